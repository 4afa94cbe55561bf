// The rules of field entry on their own: the Enter chain and its page switches,
// the masters of the coded fields, and the depth-correction check.

#include "sites/coded_fields.h"
#include "sites/depth_correction.h"
#include "sites/enter_order.h"
#include "sites/site_field_map.h"
#include "sites_fixture.h"

#include <set>

namespace entry_rules_test {

namespace {

using sites::FieldRef;

std::string name(FieldRef f)
{
    if (f.kind == FieldRef::None) return "none";
    return (f.kind == FieldRef::Number ? "N" : "T") + std::to_string(f.index);
}

TEST(EnterOrderTest, WithEveryCodeFilledEnterWalksTheChainAndSwitchesPagesTwice)
{
    const auto filled = [](int) { return 1.0; };
    std::vector<FieldRef> walked{FieldRef::N(0)};
    std::vector<std::pair<std::string, int>> switches;
    for (FieldRef f = FieldRef::N(0);;) {
        const sites::EnterMove m = sites::NextOnEnter(f, 13, filled);
        if (m.page >= 0) switches.emplace_back(name(f), m.page);
        if (!m.next.valid()) break;
        walked.push_back(m.next);
        f = m.next;
        ASSERT_LT(walked.size(), 200u);
    }
    EXPECT_EQ(walked, sites::EnterChain());
    EXPECT_EQ(walked.back(), FieldRef::N(88));
    EXPECT_EQ(switches, (std::vector<std::pair<std::string, int>>{{"N30", 1}, {"N46", 2}}));
    EXPECT_EQ(sites::EnterChain().size(), 97u);
}

TEST(EnterOrderTest, CodeFieldsPassThroughTheirNameOnlyWithoutACode)
{
    struct Case {
        FieldRef from;
        double value;  // of the number field moved from (0 = no code)
        int key;
        FieldRef next;
        int page;
    };
    using F = FieldRef;
    const Case cases[] = {
        {F::N(5), 0, 13, F::T(3), -1},    // 用途区分№ at 0 → 用途区分
        {F::T(3), 0, 13, F::N(6), -1},    // … → 分科会№
        {F::N(5), 3, 13, F::N(6), -1},    // a code: straight on
        {F::N(17), 0, 13, F::T(16), -1},  // 側道状況№ → 側道状況 → 街路その他
        {F::T(16), 0, 13, F::T(17), -1},  {F::N(76), 0, 13, F::T(59), -1},  // 対象比準高低差№ → its name → 対象その他
        {F::T(59), 0, 13, F::T(52), -1},  {F::N(0), 0, 13, F::T(0), -1},
        {F::T(0), 0, 13, F::N(1), -1},    {F::N(1), 0, 13, F::T(1), -1},
        {F::T(1), 0, 13, F::N(2), -1},    {F::N(84), 0, 13, F::T(60), -1},  // 課税用途区分 → its text → 所在地番№
        {F::T(60), 0, 13, F::N(8), -1},   {F::N(8), 5, 13, F::T(6), -1},  // 所在地番№ always to 所在地番
        {F::N(8), 0, 13, F::T(6), -1},    {F::N(3), 5, 13, F::T(2), -1},
        {F::N(37), 4, 13, F::N(38), -1},                                    // 営業種別, off the chain
        {F::T(32), 0, 13, F::N(38), -1},  {F::N(82), 0, 13, F::N(45), -1},  // 特例的容積率 → 防火規制№
        {F::N(88), 1, 13, F{}, -1},                                         // 経度: the focus stays
        {F::N(30), 0, 13, F::N(31), 1},                                     // page 2 before 上水道№
        {F::N(46), 2, 13, F::N(47), 2},                                     // page 3 before 標準規模
        {F::N(46), 0, 13, F::T(40), -1},  {F::T(40), 0, 13, F::N(47), 2},
        {F::N(10), 5, 107, F::T(10), -1},  // keypad plus: to the name whatever the code
        {F::N(0), 5, 107, F::N(1), -1},    // … but not for the code masters and 用途区分
        {F::N(5), 5, 107, F::N(6), -1},   {F::N(7), 5, 107, F::N(84), -1},
        {F::N(9), 0, 13, F::T(9), -1},  // not a code field: on the chain
    };
    for (const Case& c : cases) {
        const sites::EnterMove m = sites::NextOnEnter(c.from, c.key, [&](int) { return c.value; });
        EXPECT_EQ(name(m.next), name(c.next)) << name(c.from) << " value " << c.value << " key " << c.key;
        EXPECT_EQ(m.page, c.page) << name(c.from);
    }
}

TEST(EnterOrderTest, EveryNumberFieldIsOnTheChainOrKnownToStandOff)
{
    std::set<int> onChain;
    for (FieldRef f : sites::EnterChain())
        if (f.kind == FieldRef::Number) onChain.insert(f.index);
    for (int i = 0; i < sites::kNumberSlots; ++i) {
        if (!sites::NumberFieldExists(i)) continue;
        const bool offChain = i == 37 || i == 82 || i == 85 || i == 116;
        EXPECT_NE(onChain.count(i) == 1, offChain) << i;
    }
}

TEST(CodedFieldsTest, MasterFilesAndNameFields)
{
    kelst::ResetState();
    kelst::State().CodeFolder = QStringLiteral("/c");
    kelst::State().MasterFolder = QStringLiteral("/m");
    kelst::State().CurrentPrefectureCode = 13;
    EXPECT_EQ(sites::MasterPathOf(7), QStringLiteral("/c/code_413.MDB"));
    EXPECT_EQ(sites::MasterPathOf(6), QStringLiteral("/c/code_513.MDB"));
    kelst::State().CurrentPrefectureCode = 9;
    EXPECT_EQ(sites::MasterPathOf(0), QStringLiteral("/c/code_309.MDB"));
    EXPECT_EQ(sites::MasterPathOf(16), sites::MasterPathOf(10));
    EXPECT_EQ(sites::MasterPathOf(10), QStringLiteral("/m/mst1_004.MDB"));
    EXPECT_EQ(sites::MasterPathOf(84), QStringLiteral("/m/mst1_044.MDB"));
    EXPECT_EQ(sites::MasterPathOf(75), QString());
    EXPECT_EQ(sites::NameFieldOf(75), 58);
    EXPECT_EQ(sites::MasterPathOf(2), QString());
    EXPECT_FALSE(sites::NameFieldOf(2).has_value());
    EXPECT_EQ(sites::NameFieldOf(0), 0);
    kelst::State().CurrentPrefectureCode = 0;
    EXPECT_EQ(sites::MasterPathOf(0), QStringLiteral("/c/code_300.MDB"));
    // Masters 039 to 043 back no field.
    for (const sites::CodedField& f : sites::CodedFields()) EXPECT_TRUE(f.numberMaster < 39 || f.numberMaster > 43);
    kelst::ResetState();
}

TEST(DepthCheckTest, ClassAndDepthChooseTheCellAndThePanel)
{
    struct Case {
        const char16_t* cls;
        double depth;
        int col, row;
        bool rowHighlight, panel;
    };
    const Case cases[] = {
        {u"普通住宅地区", 16, 6, 8, false, false},  // 1.00
        {u"普通住宅地区", 25, 6, 10, false, true},  // 0.97
        {u"家内工業地区", 25, 6, 10, false, true},
        {u"併用住宅地区", 33, 5, 12, false, true},  // as 普通商業地区: 0.97
        {u"大工場地区", 150, 8, 29, false, false},
        {u"高度商業地区Ⅰ", 44, 2, 15, false, false},
        {u"高度商業地区Ⅰ", 43.99, 2, 14, false, true},  // 0.99
        {u"繁華街地区", 5.995, 4, 0, false, false},     // between bands: the column header only
        {u"", 20, 0, 9, true, false},                   // no class: the depth row as a whole
        {u"高級住宅地区", 20, 0, 9, true, false},       // not a class of the table
        {u"繁華街地区", 30, 4, 11, false, true},        // 0.98
        {u"中小工場地区", 30, 7, 11, false, false},
        {u"普通住宅地区", 0, 6, 1, false, true},  // 0 and an empty field fall below 4 m
        {u"普通住宅地区", 4, 6, 2, false, true},
        {u"普通住宅地区", 5.99, 6, 2, false, true},
        {u"普通住宅地区", 100, 6, 29, false, true},
        {u"普通住宅地区", 99.99, 6, 28, false, true},
    };
    for (const Case& c : cases) {
        const auto m = sites::depth::Check(QString::fromUtf16(c.cls), c.depth);
        SCOPED_TRACE(QString::fromUtf16(c.cls).toStdString() + " " + std::to_string(c.depth));
        EXPECT_EQ(m.col, c.col);
        EXPECT_EQ(m.row, c.row);
        EXPECT_EQ(m.rowHighlight, c.rowHighlight);
        EXPECT_EQ(m.showPanel, c.panel);
    }
    EXPECT_EQ(sites::depth::RateText(6, 10), QStringLiteral("0.97"));
    EXPECT_EQ(sites::depth::RateText(8, 29), QStringLiteral("1.00"));
    EXPECT_EQ(sites::depth::BandText(2), QStringLiteral("4以上 6未満"));
    // The resting bands of 1.00 rates, each exactly where the rates are 1.00 in the
    // column's run.
    EXPECT_EQ(sites::depth::RestingColor(2, 14), sites::depth::kWhite);
    EXPECT_EQ(sites::depth::RestingColor(2, 15), sites::depth::kBandColor);
    EXPECT_EQ(sites::depth::RestingColor(2, 26), sites::depth::kBandColor);
    EXPECT_EQ(sites::depth::RestingColor(2, 27), sites::depth::kWhite);
    EXPECT_EQ(sites::depth::RestingColor(8, 29), sites::depth::kBandColor);
    for (int c = 2; c <= 8; ++c)
        for (int r = 1; r <= 29; ++r)
            if (sites::depth::RestingColor(c, r) == sites::depth::kBandColor) {
                EXPECT_EQ(sites::depth::Rate(c, r), 1.0) << c << "," << r;
            }
}

}  // namespace

}  // namespace entry_rules_test
