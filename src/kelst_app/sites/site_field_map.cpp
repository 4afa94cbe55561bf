/*
 * Holds one static table that ties the controls of a site record to their database columns, with
 * the limits and pairing of each, and answers questions from it. The table is built on the first
 * call of FieldMap() and stays unchanged; the number and text lookups index into it with pointers,
 * so they rely on its elements never moving. Record comparison walks the same table and leaves out
 * the entries flagged as key. Key extraction and the check for existing number fields use fixed
 * indexes instead, so a change to the table's indexes or key flags has to be carried over to them
 * by hand.
 */
#include "platform/outside_headers.h"

#include "sites/site_field_map.h"

namespace sites {

namespace {

// Builds the entry for a numeric control. Code rows and plain quantities both come through here; a
// code row names the text control that shows its label in paired, while a quantity passes -1. The
// text length limit is not set and keeps the header's default.
FieldEntry N(int index, const char16_t* field, Table table, Kind kind, bool key, int paired, const char16_t* pattern,
             double min, double max, bool identity)
{
    // The braces fill only the leading members; those not assigned below keep their defaults from
    // the header. fromUtf16 without a length reads up to the terminating zero, which the u""
    // literals supply.
    FieldEntry e{Control::Number, index, QString::fromUtf16(field), table, kind};
    e.key = key;
    // Index in the other control family, not in this one: number 5 (用途区分№) has paired 3, and text
    // 3 (用途区分) has paired 5. Both rows must be edited together or the link works in one direction
    // only.
    e.paired = paired;
    e.pattern = QString::fromUtf16(pattern);
    // The limits follow the digits of the pattern, so the two belong together: "##0.0" goes with 0
    // to 999.9, and "#######0.00" with 0 to 99999999.99. The height difference rows, such as
    // number 52, also admit negatives, from -99.9 to 99.9. Nothing in this helper enforces the
    // range; it is only recorded.
    e.min = min;
    e.max = max;
    // Set on rows that are not part of the record key: the short name, the reference number, and
    // the code and name pairs for use category, subcommittee and appraiser.
    e.identity = identity;
    return e;
}

// Builds the entry for a text control. Here paired is the index of the number control holding the
// code, or -1 for free text such as 略称. Pattern, min and max are not set and keep the header's
// defaults.
FieldEntry T(int index, const char16_t* field, Table table, Kind kind, bool key, int paired, int maxLength,
             bool identity)
{
    FieldEntry e{Control::Text, index, QString::fromUtf16(field), table, kind};
    e.key = key;
    e.paired = paired;
    // Differs widely by column, from 4 for 用途区分 to 264 for the long text 対象その他, so it has to be
    // given row by row.
    e.maxLength = maxLength;
    e.identity = identity;
    return e;
}

// Builds the entry for a check box. These have their own index range starting at 0, so check 0,
// number 0 and text 0 are three different fields, and an index means nothing without its control
// type.
FieldEntry C(int index, const char16_t* field)
{
    return FieldEntry{Control::Check, index, QString::fromUtf16(field), Table::Main, Kind::Check};
}

// The confirmed flag is a single value and not an array slot, so its index of 0 is only a filler.
// It cannot collide with number 0 or text 0 because the lookups filter on the control type first.
FieldEntry Confirmed(const char16_t* field)
{
    return FieldEntry{Control::Confirmed, 0, QString::fromUtf16(field), Table::Main, Kind::Check};
}

// Lists the rows. Within one control type an index must occur once, since byIndex() would let a
// later row replace an earlier one. Numbers run from 0 to 88 without 83, and texts from 0 to 62
// without a gap.
std::vector<FieldEntry> build()
{
    // Rows are not sorted by index: number 85 stands between 18 and 19, for instance. Pairing goes
    // by index and not by column name, as 予備文字 (text 60) and 予備数字 (number 84) show, which do not
    // share a name with № added. The 緯度 and 経度 rows keep ten decimals; with five digits before the
    // point that makes 15 significant digits, which is what a double can reliably carry.
    return {
        N(0, u"市区町村№", Table::Main, Kind::Code, true, 0, u"##0", 0, 999, false),
        T(0, u"市区町村", Table::Main, Kind::Name, true, 0, 20, false),
        N(1, u"標準宅地番号№", Table::Main, Kind::Code, false, 1, u"###", 0, 999, false),
        T(1, u"標準宅地番号", Table::Main, Kind::Name, true, 1, 40, false),
        N(2, u"標準宅地番号1", Table::Main, Kind::Number, true, -1, u"###0", 0, 9999, false),
        N(3, u"標準宅地番号2", Table::Main, Kind::Number, true, -1, u"#####0", 0, 999999, false),
        T(2, u"略称", Table::Main, Kind::Text, false, -1, 10, true),
        N(4, u"整理番号", Table::Main, Kind::Number, false, -1, u"######", 0, 999999, true),
        N(5, u"用途区分№", Table::Main, Kind::Code, false, 3, u"#0", 0, 99, true),
        T(3, u"用途区分", Table::Main, Kind::Name, false, 5, 4, true),
        N(6, u"分科会№", Table::Main, Kind::Code, false, 4, u"##0", 0, 999, true),
        T(4, u"分科会", Table::Main, Kind::Name, false, 6, 16, true),
        N(7, u"担当鑑定士№", Table::Main, Kind::Code, false, 5, u"####0", 0, 99999, true),
        T(5, u"担当鑑定士", Table::Main, Kind::Name, false, 7, 20, true),
        N(8, u"所在地番№", Table::Main, Kind::Code, false, 6, u"###", 0, 999, false),
        T(6, u"所在地番", Table::Main, Kind::Name, false, 8, 160, false),
        T(7, u"住居表示", Table::Main, Kind::Text, false, -1, 40, false),
        T(8, u"所有者名", Table::Main, Kind::Text, false, -1, 50, false),
        N(9, u"地積", Table::Main, Kind::Number, false, -1, u"#######0.00", 0, 99999999.99, false),
        T(9, u"近隣地域", Table::Main, Kind::Text, false, -1, 160, false),
        N(10, u"道路方位№", Table::Main, Kind::Code, false, 10, u"###", 0, 999, false),
        T(10, u"道路方位", Table::Main, Kind::Name, false, 10, 4, false),
        N(11, u"道路幅員", Table::Main, Kind::Number, false, -1, u"##0.0", 0, 999.9, false),
        N(12, u"道路舗装№", Table::Main, Kind::Code, false, 11, u"###", 0, 999, false),
        T(11, u"道路舗装", Table::Main, Kind::Name, false, 12, 24, false),
        N(13, u"道路種別№", Table::Main, Kind::Code, false, 12, u"###", 0, 999, false),
        T(12, u"道路種別", Table::Main, Kind::Name, false, 13, 24, false),
        N(14, u"路線名№", Table::Main, Kind::Code, false, 13, u"###", 0, 999, false),
        T(13, u"路線名", Table::Main, Kind::Name, false, 14, 30, false),
        N(15, u"道路系統№", Table::Main, Kind::Code, false, 14, u"###", 0, 999, false),
        T(14, u"道路系統", Table::Main, Kind::Name, false, 15, 24, false),
        N(16, u"側道方位№", Table::Main, Kind::Code, false, 15, u"###", 0, 999, false),
        T(15, u"側道方位", Table::Main, Kind::Name, false, 16, 4, false),
        N(17, u"側道状況№", Table::Main, Kind::Code, false, 16, u"###", 0, 999, false),
        T(16, u"側道状況", Table::Main, Kind::Name, false, 17, 24, false),
        N(18, u"街路その他1№", Table::Main, Kind::Code, false, 18, u"###", 0, 999, false),
        T(18, u"街路その他1", Table::Main, Kind::Name, false, 18, 24, false),
        N(85, u"最寄幹線№", Table::Main, Kind::Code, false, 61, u"###", 0, 999, false),
        T(61, u"最寄幹線", Table::Main, Kind::Name, false, 85, 40, false),
        C(0, u"最寄駅直線印刷"),
        C(1, u"最寄バス停直線印刷"),
        C(2, u"圏域中心直線印刷"),
        C(3, u"商業中心直線印刷"),
        C(4, u"幹線道路直線印刷"),
        N(19, u"最寄駅№", Table::Main, Kind::Code, false, 19, u"###", 0, 999, false),
        T(19, u"最寄駅", Table::Main, Kind::Name, false, 19, 40, false),
        N(20, u"最寄駅m", Table::Main, Kind::Number, false, -1, u"#####0.0", 0, 999999.9, false),
        N(21, u"最寄バス停№", Table::Main, Kind::Code, false, 20, u"###", 0, 999, false),
        T(20, u"最寄バス停", Table::Main, Kind::Name, false, 21, 24, false),
        N(22, u"最寄バス停m", Table::Main, Kind::Number, false, -1, u"#####0.0", 0, 999999.9, false),
        N(23, u"圏域中心№", Table::Main, Kind::Code, false, 21, u"###", 0, 999, false),
        T(21, u"圏域中心", Table::Main, Kind::Name, false, 23, 24, false),
        N(24, u"圏域中心m", Table::Main, Kind::Number, false, -1, u"#####0.0", 0, 999999.9, false),
        N(25, u"商業中心№", Table::Main, Kind::Code, false, 22, u"###", 0, 999, false),
        T(22, u"商業中心", Table::Main, Kind::Name, false, 25, 24, false),
        N(26, u"商業中心m", Table::Main, Kind::Number, false, -1, u"#####0.0", 0, 999999.9, false),
        N(27, u"幹線道路№", Table::Main, Kind::Code, false, 23, u"###", 0, 999, false),
        T(23, u"幹線道路", Table::Main, Kind::Name, false, 27, 24, false),
        N(28, u"幹線道路m", Table::Main, Kind::Number, false, -1, u"#####0.0", 0, 999999.9, false),
        N(29, u"交通その他1№", Table::Main, Kind::Code, false, 25, u"###", 0, 999, false),
        T(25, u"交通その他1", Table::Main, Kind::Name, false, 29, 24, false),
        N(30, u"交通その他1m", Table::Main, Kind::Number, false, -1, u"#####0.0", 0, 999999.9, false),
        N(31, u"上水道№", Table::Main, Kind::Code, false, 26, u"###", 0, 999, false),
        T(26, u"上水道", Table::Main, Kind::Name, false, 31, 24, false),
        N(32, u"下水道№", Table::Main, Kind::Code, false, 27, u"###", 0, 999, false),
        T(27, u"下水道", Table::Main, Kind::Name, false, 32, 24, false),
        N(33, u"都市ガス№", Table::Main, Kind::Code, false, 28, u"###", 0, 999, false),
        T(28, u"都市ガス", Table::Main, Kind::Name, false, 33, 24, false),
        N(34, u"公害嫌悪№", Table::Main, Kind::Code, false, 29, u"###", 0, 999, false),
        T(29, u"公害嫌悪", Table::Main, Kind::Name, false, 34, 24, false),
        N(35, u"施設名№", Table::Main, Kind::Code, false, 30, u"###", 0, 999, false),
        T(30, u"施設名", Table::Main, Kind::Name, false, 35, 24, false),
        N(36, u"自然的状態№", Table::Main, Kind::Code, false, 31, u"###", 0, 999, false),
        T(31, u"自然的状態", Table::Main, Kind::Name, false, 36, 24, false),
        N(86, u"地域の種別№", Table::Main, Kind::Code, false, 62, u"###", 0, 999, false),
        T(62, u"地域の種別", Table::Main, Kind::Name, false, 86, 24, false),
        N(37, u"営業種別№", Table::Main, Kind::Code, false, 32, u"###", 0, 999, false),
        T(32, u"営業種別", Table::Main, Kind::Name, false, 37, 24, false),
        N(38, u"土地区画№", Table::Main, Kind::Code, false, 33, u"###", 0, 999, false),
        T(33, u"土地区画", Table::Main, Kind::Name, false, 38, 24, false),
        N(39, u"環境その他1№", Table::Main, Kind::Code, false, 35, u"###", 0, 999, false),
        T(35, u"環境その他1", Table::Main, Kind::Name, false, 39, 24, false),
        N(40, u"区域№", Table::Main, Kind::Code, false, 36, u"###", 0, 999, false),
        T(36, u"区域", Table::Main, Kind::Name, false, 40, 24, false),
        N(41, u"用途地域№", Table::Main, Kind::Code, false, 37, u"###", 0, 999, false),
        T(37, u"用途地域", Table::Main, Kind::Name, false, 41, 24, false),
        N(42, u"指定建ぺい率", Table::Main, Kind::Number, false, -1, u"####", 0, 9999, false),
        N(43, u"指定容積率", Table::Main, Kind::Number, false, -1, u"####", 0, 9999, false),
        N(44, u"基準容積率", Table::Main, Kind::Number, false, -1, u"####", 0, 9999, false),
        N(45, u"防火規制№", Table::Main, Kind::Code, false, 38, u"###", 0, 999, false),
        T(38, u"防火規制", Table::Main, Kind::Name, false, 45, 24, false),
        N(46, u"行政その他1№", Table::Main, Kind::Code, false, 40, u"###", 0, 999, false),
        T(40, u"行政その他1", Table::Main, Kind::Name, false, 46, 24, false),
        N(47, u"標準規模", Table::Main, Kind::Number, false, -1, u"#######0.00", 0, 99999999.99, false),
        N(48, u"標準形状№", Table::Main, Kind::Code, false, 41, u"###", 0, 999, false),
        T(41, u"標準形状", Table::Main, Kind::Name, false, 48, 16, false),
        N(49, u"標準間口", Table::Main, Kind::Number, false, -1, u"###0.0", 0, 9999.9, false),
        N(50, u"標準奥行", Table::Main, Kind::Number, false, -1, u"###0.0", 0, 9999.9, false),
        N(51, u"標準高低差区分№", Table::Main, Kind::Code, false, 42, u"###", 0, 999, false),
        T(42, u"標準高低差区分", Table::Main, Kind::Name, false, 51, 8, false),
        N(52, u"標準高低差1", Table::Main, Kind::Number, false, -1, u"#0.0", -99.9, 99.9, false),
        N(53, u"標準高低差2", Table::Main, Kind::Number, false, -1, u"#0.0", -99.9, 99.9, false),
        N(54, u"標準高低差№", Table::Main, Kind::Code, false, 43, u"###", 0, 999, false),
        T(43, u"標準高低差", Table::Main, Kind::Name, false, 54, 8, false),
        N(55, u"標準接面関係№", Table::Main, Kind::Code, false, 44, u"###", 0, 999, false),
        T(44, u"標準接面関係", Table::Main, Kind::Name, false, 55, 16, false),
        N(56, u"標準その他1№", Table::Main, Kind::Code, false, 46, u"###", 0, 999, false),
        T(46, u"標準その他1", Table::Main, Kind::Name, false, 56, 16, false),
        N(57, u"標準標準的使用№", Table::Main, Kind::Code, false, 47, u"###", 0, 999, false),
        T(47, u"標準標準的使用", Table::Main, Kind::Name, false, 57, 54, false),
        N(58, u"対象規模", Table::Main, Kind::Number, false, -1, u"#######0.00", 0, 99999999.99, false),
        N(59, u"対象間口", Table::Main, Kind::Number, false, -1, u"###0.0", 0, 9999.9, false),
        N(60, u"対象奥行", Table::Main, Kind::Number, false, -1, u"###0.0", 0, 9999.9, false),
        N(61, u"対象高低差区分№", Table::Main, Kind::Code, false, 48, u"###", 0, 999, false),
        T(48, u"対象高低差区分", Table::Main, Kind::Name, false, 61, 8, false),
        N(62, u"対象高低差1", Table::Main, Kind::Number, false, -1, u"#0.0", -99.9, 99.9, false),
        N(63, u"対象高低差2", Table::Main, Kind::Number, false, -1, u"#0.0", -99.9, 99.9, false),
        N(64, u"対象高低差№", Table::Main, Kind::Code, false, 49, u"###", 0, 999, false),
        T(49, u"対象高低差", Table::Main, Kind::Name, false, 64, 8, false),
        N(65, u"対象形状№", Table::Main, Kind::Code, false, 50, u"###", 0, 999, false),
        T(50, u"対象形状", Table::Main, Kind::Name, false, 65, 16, false),
        N(66, u"対象形状比1", Table::Main, Kind::Number, false, -1, u"#0.0", 0, 99.9, false),
        N(67, u"対象形状比2", Table::Main, Kind::Number, false, -1, u"#0.0", 0, 99.9, false),
        N(68, u"対象接面関係№", Table::Main, Kind::Code, false, 51, u"###", 0, 999, false),
        T(51, u"対象接面関係", Table::Main, Kind::Name, false, 68, 16, false),
        N(69, u"対象その他1№", Table::Main, Kind::Code, false, 53, u"###", 0, 999, false),
        T(53, u"対象その他1", Table::Main, Kind::Name, false, 69, 16, false),
        N(70, u"対象利用現況№", Table::Main, Kind::Code, false, 55, u"###", 0, 999, false),
        T(55, u"対象利用現況", Table::Main, Kind::Name, false, 70, 40, false),
        N(71, u"対象構造№", Table::Main, Kind::Code, false, 56, u"###", 0, 999, false),
        T(56, u"対象構造", Table::Main, Kind::Name, false, 71, 6, false),
        N(72, u"対象階層F", Table::Main, Kind::Number, false, -1, u"##", 0, 99, false),
        N(73, u"対象階層B", Table::Main, Kind::Number, false, -1, u"##", 0, 99, false),
        N(74, u"対象最有効使用№", Table::Main, Kind::Code, false, 57, u"###", 0, 999, false),
        T(57, u"対象最有効使用", Table::Main, Kind::Name, false, 74, 54, false),
        N(75, u"標準比準高低差№", Table::Main, Kind::Code, false, 58, u"###", 0, 999, false),
        T(58, u"標準比準高低差", Table::Main, Kind::Name, false, 75, 16, false),
        N(76, u"対象比準高低差№", Table::Main, Kind::Code, false, 59, u"###", 0, 999, false),
        T(59, u"対象比準高低差", Table::Main, Kind::Name, false, 76, 16, false),
        T(60, u"予備文字", Table::Main, Kind::Name, false, 84, 24, false),
        N(84, u"予備数字", Table::Main, Kind::Code, false, 60, u"###", 0, 999, false),
        N(77, u"最寄駅直線距離m", Table::Main, Kind::Number, false, -1, u"#####0.0", 0, 999999.9, false),
        N(78, u"最寄バス停直線距離m", Table::Main, Kind::Number, false, -1, u"#####0.0", 0, 999999.9, false),
        N(79, u"圏域中心直線距離m", Table::Main, Kind::Number, false, -1, u"#####0.0", 0, 999999.9, false),
        N(80, u"商業中心直線距離m", Table::Main, Kind::Number, false, -1, u"#####0.0", 0, 999999.9, false),
        N(81, u"幹線道路直線距離m", Table::Main, Kind::Number, false, -1, u"#####0.0", 0, 999999.9, false),
        T(17, u"街路その他", Table::Sub, Kind::LongText, false, -1, 120, false),
        T(24, u"交通その他", Table::Sub, Kind::LongText, false, -1, 120, false),
        T(34, u"環境その他", Table::Sub, Kind::LongText, false, -1, 120, false),
        T(39, u"行政その他", Table::Sub, Kind::LongText, false, -1, 156, false),
        T(45, u"標準その他", Table::Sub, Kind::LongText, false, -1, 156, false),
        T(52, u"対象その他", Table::Sub, Kind::LongText, false, -1, 264, false),
        T(54, u"対象その他特記", Table::Sub, Kind::LongText, false, -1, 156, false),
        N(82, u"特例的容積率", Table::Main, Kind::Number, false, -1, u"####", 0, 9999, false),
        Confirmed(u"確定フラグ"),
        N(87, u"緯度", Table::Main, Kind::Number, false, -1, u"##,##0.0000000000", -99999.9999999999, 99999.9999999999,
          false),
        N(88, u"経度", Table::Main, Kind::Number, false, -1, u"##,##0.0000000000", -99999.9999999999, 99999.9999999999,
          false),
    };
}

// Turns the table into an array addressed by control index, for one control type. Inside this
// template N is the slot count and hides the helper function N() above.
template <int N>
std::array<const FieldEntry*, N> byIndex(Control control)
{
    // The empty braces set every slot to null, so an index without a row, such as number 83, reads
    // as null and not as garbage.
    std::array<const FieldEntry*, N> out{};
    // The loop variable must stay a reference: the addresses stored below point into the static
    // table, and a copy would leave them dangling. The write is unchecked, so the slot count has
    // to exceed the highest index in use, which means at least 89 for numbers and 63 for texts.
    for (const FieldEntry& e : FieldMap())
        if (e.control == control) out[e.index] = &e;
    return out;
}

}  // namespace

// Returns the shared table by reference. Entry pointers taken from it stay valid because the
// vector is const and never grows.
const std::vector<FieldEntry>& FieldMap()
{
    // Initialised once on the first call, and the language makes that step thread-safe. build()
    // must not call FieldMap() or the lookups, because that would re-enter this initialisation
    // while it is still running.
    static const std::vector<FieldEntry> map = build();
    return map;
}

// Returns null both for an index outside the slots and for a slot without a row, so callers have
// to test the result. A paired value of -1 can be passed straight in and gives null, meaning no
// partner.
const FieldEntry* NumberEntry(int index)
{
    // Filled on the first call, which also triggers building the table if nobody has asked for it
    // yet. Later calls are a plain array access.
    static const auto entries = byIndex<kNumberSlots>(Control::Number);
    return index >= 0 && index < kNumberSlots ? entries[index] : nullptr;
}

// Text counterpart of NumberEntry(), with the same null results. To go from a code to its label,
// pass the number entry's paired value: number 85 gives 61, and TextEntry(61) is 最寄幹線.
const FieldEntry* TextEntry(int index)
{
    static const auto entries = byIndex<kTextSlots>(Control::Text);
    return index >= 0 && index < kTextSlots ? entries[index] : nullptr;
}

// Works from fixed bounds without consulting the table: 0 and 88 give true, 83 and -1 are outside
// the first condition. kSecondAreaField is accepted in addition to that range. A new number row
// above 88 needs the bound raised here too.
bool NumberFieldExists(int index) { return (index >= 0 && index <= 88 && index != 83) || index == kSecondAreaField; }

// Copies the five values that identify a record. They are the same positions that carry key = true
// in build(), but the flags are not read here, so both places must agree.
kelst::SiteKey KeyOf(const SiteRecordValues& values)
{
    kelst::SiteKey key;
    key.MunicipalityNo = values.numbers[0];
    key.Municipality = values.texts[0];
    // The key takes the text at index 1. Its paired code, numbers[1], is not a key field, so it is
    // left out here and is compared as ordinary content by SameRecordButKey().
    key.SiteNumber = values.texts[1];
    key.SiteNumber1 = values.numbers[2];
    key.SiteNumber2 = values.numbers[3];
    return key;
}

// Tells whether two records hold the same content when their keys are disregarded. Records that
// differ only in numbers[0] count as equal, while a difference in numbers[1] makes them unequal.
// Only fields with a row in the table are looked at, and long texts of the sub table count like
// the rest.
bool SameRecordButKey(const SiteRecordValues& a, const SiteRecordValues& b)
{
    for (const FieldEntry& e : FieldMap()) {
        // Skipping by flag means that marking another row as key also removes it from this
        // comparison.
        if (e.key) continue;
        // The control type selects which array the index applies to. A new control type needs its
        // own case, otherwise its fields would pass as equal.
        switch (e.control) {
        case Control::Number:
            // Uses the value type's own inequality with no tolerance, so any difference it reports
            // is enough to end the walk.
            if (a.numbers[e.index] != b.numbers[e.index]) return false;
            break;
        case Control::Text:
            if (a.texts[e.index] != b.texts[e.index]) return false;
            break;
        case Control::Check:
            if (a.checks[e.index] != b.checks[e.index]) return false;
            break;
        case Control::Confirmed:
            // Compared directly, since this flag has no array and the entry's index is unused.
            if (a.confirmed != b.confirmed) return false;
            break;
        }
    }
    // Reached only when no compared field differed.
    return true;
}

}  // namespace sites
