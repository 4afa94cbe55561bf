#pragma once
// The writing of one map-information file: the source CSV is read line by line
// (its first line is its header and is skipped, blank lines are skipped), and
// each source record that passes the appraiser filter becomes one line of the 63
// items, numbered from 1. The file is written whole or not at all: a file that
// cannot be created or written leaves no file behind.

#include "common/cls_text_file.h"
#include "mapexp/map_info.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>

namespace fs {
class SaveFile;
}

namespace kl_mst {
class StoredPairList;
}

namespace mapexp {

// What a run reads from the window, as it stood when the run started.
struct RunChoices {
    QString sourcePath;
    QString outputPath;
    bool titleLine = true;               // "１行目に項目名を出力する"
    bool limitToAppraiser = false;       // "評価員を限定"
    double appraiserCode = 0;            // its appraiser
    bool appraiserNameFromCode = false;  // "ｺｰﾄﾞから取得"
    double eraCode = 0;                  // the year before the era's first year
    double eraYear = 0;
    double prefectureCode = 0;
    QString prefectureName;
    // Item n → the source field that feeds it (1 = first), 0 when none.
    std::array<std::int32_t, kItemCount + 1> columns{};
    // The title line's names, item 1 first.
    QStringList itemNames;
    QString codeFolder;
};

enum class RunStatus {
    Written,       // the file is there, with `records` record lines
    CannotCreate,  // the output file could not be created; nothing written
    Failed,        // reading or writing failed on the way; no file was left
};

struct RunResult {
    RunStatus status = RunStatus::Written;
    std::int32_t records = 0;
    QString refusal;  // why the source is no file to read, naming it (the run then Failed)
};

class MapInfoRun {
public:
    explicit MapInfoRun(const RunChoices& choices);
    ~MapInfoRun();
    MapInfoRun(const MapInfoRun&) = delete;
    MapInfoRun& operator=(const MapInfoRun&) = delete;

    // The whole run: opens the source, creates the output, writes every line.
    RunResult Run();

    // Reads the source records the run would write and adds their stored codes (the
    // municipality, the appraiser with its name unless the name comes from the code) to
    // pairs, each record named by its place among the records read; a record whose
    // municipality code MunicipalityFault names is left out. False when the source
    // cannot be read to its end.
    bool AddStoredPairs(kl_mst::StoredPairList& pairs);
    // Why the source read last was refused part way (a line no record can be, a line
    // in UTF-8), naming it; "" when it was not.
    QString Refusal() const;

    // The source field mapped onto a destination row, of the current line: as a
    // number (0 for an unmapped row, an empty field or a text that is not a
    // number), and as text ("" for an unmapped row), untrimmed.
    double Get_Data9(int row) const;
    QString Get_Data(int row) const;

    // Why the current record's municipality code (item 4) cannot be written as the
    // digits of the code item (at least three, a wider code whole); empty when it can.
    // Such a record is not written.
    QString MunicipalityFault() const;

private:
    // Reads the next source line the run writes (skipping blank lines and those of
    // other appraisers); false at the end. Raises when the source stops half way.
    bool NextRecord();
    void WriteTitleLine();
    // Items 2 … 63 of the current source line (item 1 is written just before).
    void WriteRecordLine();
    void WriteNumberField(double value, bool last = false);
    void WriteCodeField(double value, int digits, bool last = false);
    void WriteTextField(const QString& text, bool last = false);
    // Items 9 and 10 from the municipality code master.
    void WriteMunicipalityNames(double prefectureCode, double municipalityCode);
    QString AppraiserName(double code);
    void EndField(bool last);
    // Hands the finished lines to the file in large blocks.
    bool Flush(bool force);

    RunChoices choices_;
    ClsTextFile source_;
    std::unique_ptr<fs::SaveFile> output_;
    QString line_;
    QByteArray pending_;
    bool writeFailed_ = false;
    QString appraiserMaster_;
    // Look-ups of the run, so that a code master is read once per code.
    QHash<qint64, QString> municipalityNames_;
    QHash<qint64, QString> appraiserNames_;
};

// The source column named in a mapping cell: the cell's leading number, rounded;
// 0 for an empty cell, a text without a number or a number below 1.
std::int32_t SourceColumnOf(const QString& cellText);

}  // namespace mapexp
