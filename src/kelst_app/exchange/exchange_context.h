#pragma once
// What the exchange runs and their per-kind procedures take from the data-exchange
// window, and what they show on it. The window fills the choices from its controls
// before a run; the procedures never reach into its controls.

#include "exchange/exchange_file.h"
#include "exchange/old_layout.h"

#include <QString>

#include <array>
#include <vector>

namespace exchange {

struct MunicipalityRow {
    double number = 0;
    QString name;
    bool ticked = false;
};

struct Choices {
    std::vector<MunicipalityRow> municipalities;  // the grid's rows, top to bottom
    std::array<bool, kKindCount> kinds{};         // h, m, s, d, k
    bool ownDataOnly = true;                      // "担当データのみ"
    double prefectureCode = 0;
    double appraiserNumber = 0;
    QString appraiserName;  // as the field holds it
    // The name the prefecture's appraiser master gives appraiserNumber now; "" when the
    // master does not hold the number (or is missing). IsOwnAppraiser reads it.
    QString appraiserMasterName;
    bool currentLayout = true;  // "2027形式"; false: "旧形式(TXT)"
    QString place;              // the folder typed in the window
    // The earlier exchange window: the previous layout only, with the record form
    // of the site records and memo prices chosen ("H27" or "H24"); its import takes
    // the form of each site-record file it reads.
    bool legacy = false;
    old_layout::Edition form = old_layout::Edition::H27;
    // The bundle on the desktop an import by mail reads; its files are named in it,
    // never by the work copies unpacked from it. Empty when the place is read.
    QString bundle;

    bool kind(Kind k) const { return kinds[static_cast<std::size_t>(k)]; }
};

// The window's status line, progress meter and municipality ticks.
class View {
public:
    virtual ~View() = default;
    virtual void SetStatus(const QString& text) { (void)text; }
    // Switches the meter to the range 0 … maximum.
    virtual void SetMeterRange(int maximum) { (void)maximum; }
    virtual void SetMeterPosition(int position) { (void)position; }
    // The run has finished the municipality of this row.
    virtual void Untick(int row) { (void)row; }
    // The folder choice of the window ("参照").
    virtual void BrowseForPlace() {}
    // The record form of the site-record file just read (the earlier window shows it).
    virtual void SetForm(old_layout::Edition form) { (void)form; }
};

// How one per-kind procedure ended.
enum class Outcome {
    Done,         // written or read
    NotWritten,   // nothing to do, the user has been told (no own data, missing file)
    Failed,       // the user has been told what failed
    Interrupted,  // the user chose Cancel in the error box
};

}  // namespace exchange
