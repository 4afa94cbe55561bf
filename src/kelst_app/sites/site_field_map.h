#pragma once
// The site-record field map: which entry control of the site-record window shows
// which field of the municipality's site-record file kl_<ccc>_h.MDB, of what kind,
// and what it accepts. The load fills the controls in the map's order, the clear
// resets them and the save writes them back through the same map, so the three
// never disagree.
//
// Field names are written with half-width digits and letters (標準宅地番号1, 最寄駅m);
// the file's creator spells them full-width, and the database layer takes both as
// one name.

#include "common/runtime_state.h"

#include <QString>

#include <array>
#include <vector>

namespace sites {

// The window's control arrays: number fields ImNumber1(i), text fields ImText1(j),
// the five check boxes Chk(k) "直線距離で計算する。" and the check box "確定フラグ".
enum class Control { Number, Text, Check, Confirmed };
enum class Table { Main, Sub };
enum class Kind { Code, Name, Number, Text, LongText, Check };

struct FieldEntry {
    Control control;
    int index;
    QString field;
    Table table;
    Kind kind;
    bool key = false;   // one of the five SiteKey fields
    int paired = -1;    // the other control of a code and its name
    QString pattern{};  // number fields: display and entry pattern
    double min = 0, max = 0;
    int maxLength = 0;      // text fields: the longest text typed (code page 932 bytes)
    bool identity = false;  // kept as stored by a save in copy mode
};

// The 157 bound controls in load order.
const std::vector<FieldEntry>& FieldMap();

// The map's entry of a control; nullptr when the control is not bound.
const FieldEntry* NumberEntry(int index);
const FieldEntry* TextEntry(int index);

// Indexes of the window's controls.
constexpr int kNumberSlots = 117;  // ImNumber1 0–82, 84–88 and 116
constexpr int kTextSlots = 63;     // ImText1 0–62
constexpr int kCheckSlots = 5;
constexpr int kSecondAreaField = 116;  // repeats 地積 (ImNumber1(9)), not bound

// Whether ImNumber1(index) exists in the window.
bool NumberFieldExists(int index);

// The values of the bound controls, as the save reads them and the load sets them.
struct SiteRecordValues {
    std::array<double, kNumberSlots> numbers{};
    std::array<QString, kTextSlots> texts;
    std::array<int, kCheckSlots> checks{};
    int confirmed = 0;  // 0 clear, 1 ticked, 2 greyed

    bool operator==(const SiteRecordValues&) const = default;
};

// The key that the key controls of the values hold (texts as they stand).
kelst::SiteKey KeyOf(const SiteRecordValues& values);

// Whether the two hold the same record apart from its key: every bound control but
// the five key fields, which a save never writes from the values (it writes the key
// the record was called up with) and which the commands that leave a record set to
// the next key before the record left is saved.
bool SameRecordButKey(const SiteRecordValues& a, const SiteRecordValues& b);

}  // namespace sites
