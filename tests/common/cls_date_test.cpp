/*
 * Checks the conversion of dates between western text and Japanese era text, done by ClsDate
 * through a table of eras kept in order of start date. The object holds both dates, the era name
 * and the mark: a caller sets the input, runs GetWareki or GetSeireki, and reads the result from
 * the same object. Stale values are therefore set first in the conversion tests, to show that they
 * are overwritten. Other tests move, add or clear eras and follow the effect on lookups,
 * conversions and text detection. The last ones fill a grid cell, through a recording double, and
 * a QComboBox with the era names in table order.
 */
#include "test_support.h"

#include "common/cls_date.h"
#include "platform/grid/combo_cell_access.h"
#include "platform/vb/error.h"

#include <QComboBox>

#include <map>
#include <utility>
#include <vector>

namespace cls_date_test {

using testsupport::u8;

namespace {

// The era date is year, month and day run together, the year padded to at least two digits: 010908
// is year 1, month 9, day 8. Three empty results mean that no era applies.
struct WarekiCase {
    const char* seireki;
    const char* era;
    const char* mark;
    const char* wareki;
};

// The era is the last one starting on or before the date, and its year is the western year minus
// the start year plus 1. So 19890107 gives 1989 - 1926 + 1 = 64, and one day later 平成 begins at
// 01. Year 2 starts on January 1, however short year 1 was: 18681231 is 01 and 18690101 is 02.
TEST(ClsDate, WesternToEraAcrossEraBoundaries)
{
    const WarekiCase cases[] = {
        {"18680907", "", "", ""},
        {"18000101", "", "", ""},
        {"18680908", "明治", "M", "010908"},
        {"18681231", "明治", "M", "011231"},
        {"18690101", "明治", "M", "020101"},
        {"19120101", "明治", "M", "450101"},
        {"19120729", "明治", "M", "450729"},
        {"19120730", "大正", "T", "010730"},
        {"19261224", "大正", "T", "151224"},
        {"19261225", "昭和", "S", "011225"},
        {"19890107", "昭和", "S", "640107"},
        {"19890108", "平成", "H", "010108"},
        {"19900101", "平成", "H", "020101"},
        {"20190430", "平成", "H", "310430"},
        {"20190501", "令和", "R", "010501"},
        {"20200101", "令和", "R", "020101"},
        {"201905", "令和", "R", "010501"},  // yyyymm reads as the first of the month
        {"198901", "昭和", "S", "640101"},
        {"2019/05/01", "", "", ""},  // reads as the number 2019
        {"", "", "", ""},
        {"abc", "", "", ""},
        {"21171231", "令和", "R", "991231"},
        {"21180101", "令和", "R", "1000101"},  // no upper limit on the last era
    };
    // One object serves all the rows, so a value left by one conversion could reach the next.
    ClsDate d;
    for (const auto& c : cases) {
        // Leftovers of a previous conversion must not survive.
        d.SetEra(u8("昭和"));
        d.SetEraMark(u8("S"));
        d.SetWarekiDate(u8("999999"));
        d.SetSeirekiDate(u8(c.seireki));
        d.GetWareki();
        EXPECT_EQ(d.Era(), u8(c.era)) << c.seireki;
        EXPECT_EQ(d.EraMark(), u8(c.mark)) << c.seireki;
        EXPECT_EQ(d.WarekiDate(), u8(c.wareki)) << c.seireki;
    }
}

// The western year is the era's start year plus the era year minus 1: 平成 31 gives 1989 + 31 - 1 =
// 2019. Month and day are carried over, and a date of four characters gets day 01. The era is
// looked up by its full name, and an unknown one gives an empty date.
TEST(ClsDate, EraToWestern)
{
    const struct {
        const char* era;
        const char* wareki;
        const char* seireki;
    } cases[] = {
        {"平成", "310430", "20190430"},
        {"平成", "3104", "20190401"},
        {"平成", "320101", "20200101"},  // past the era's end: not checked
        {"令和", "010101", "20190101"},  // before the era's start: not checked
        {"明治", "010908", "18680908"},
        {"昭和", "640107", "19890107"},
        {"大正", "150101", "19260101"},
        {"H", "310430", ""},  // a mark is not an era name
        {"", "310430", ""},
        {"慶応", "030101", ""},
    };
    ClsDate d;
    for (const auto& c : cases) {
        // Rows that expect an empty result pass only if GetSeireki clears this value.
        d.SetSeirekiDate(u8("12345678"));
        d.SetEra(u8(c.era));
        d.SetWarekiDate(u8(c.wareki));
        d.GetSeireki();
        EXPECT_EQ(d.SeirekiDate(), u8(c.seireki)) << c.era << c.wareki;
    }
}

// With easy set, the mark and dots replace the era name and the 年月日 signs. With sup set, leading
// zeros go, and space then puts a blank where each zero stood, so month 12 gets none. With wide
// set, digits and blanks are full-width.
TEST(ClsDate, GetWarekiExForms)
{
    const struct {
        const char* seireki;
        bool wide, easy, sup, space;
        const char* expected;
    } cases[] = {
        {"20190501", false, false, true, false, "令和1年5月1日"},
        {"20190501", false, false, false, false, "令和01年05月01日"},
        {"20190501", false, true, true, false, "R1.5.1"},
        {"20190501", false, true, false, false, "R01.05.01"},
        {"20190501", false, false, true, true, "令和 1年 5月 1日"},
        {"20190501", true, false, true, false, "令和１年５月１日"},
        {"20190501", true, false, true, true, "令和　１年　５月　１日"},
        {"20190430", false, true, true, false, "H31.4.30"},
        {"19891231", false, false, true, true, "平成 1年12月31日"},
        {"18680907", false, false, true, false, ""},
        {"21180101", false, false, true, false, "令和"},  // a 7-character era date has no form
    };
    for (const auto& c : cases) {
        ClsDate d;
        EXPECT_EQ(d.GetWarekiEx(u8(c.seireki), c.wide, c.easy, c.sup, c.space), u8(c.expected))
            << c.seireki << ' ' << c.wide << c.easy << c.sup << c.space;
        // The call also stores its argument as the object's western date, so it replaces one set
        // earlier.
        EXPECT_EQ(d.SeirekiDate(), u8(c.seireki));
    }
}

// Era and date come from the arguments, not from the object's own fields. The last four characters
// are month and day and what precedes them is the year, so 20190501 gives 2019 even under YYMMDD.
// YYMM leaves the day out. When the date or format is not accepted, the mark alone comes back.
TEST(ClsDate, ChangeEasyWareki)
{
    const struct {
        const char* era;
        const char* wareki;
        bool sup;
        const char* format;
        const char* expected;
    } cases[] = {
        {"平成", "310430", true, "YYMMDD", "H31.4.30"},
        {"平成", "310430", false, "YYMMDD", "H31.04.30"},
        {"平成", "310430", false, "YYMM", "H31.04"},
        {"平成", "310430", true, "YYMM", "H31.4"},
        {"令和", "20190501", true, "YYYYMMDD", "R2019.5.1"},
        {"令和", "20190501", true, "YYMMDD", "R2019.5.1"},  // the year's width follows the text
        {"令和", "1000101", true, "YYMMDD", "R"},           // seven characters: no date
        {"令和", "010501", true, "yymmdd", "R"},            // format names are exact
        {"慶応", "030101", true, "YYMMDD", "3.1.1"},        // unknown era: no mark
    };
    ClsDate d;
    for (const auto& c : cases)
        EXPECT_EQ(d.ChangeEasyWareki(u8(c.era), u8(c.wareki), c.sup, u8(c.format)), u8(c.expected))
            << c.era << c.wareki << c.format;
}

// Positions count from 1, and the Dec readers run from the newest era back, so EraTBLDec(1) is
// EraTBL(5).
TEST(ClsDate, TableReaders)
{
    ClsDate d;
    EXPECT_EQ(d.TBLCnt(), 5);
    EXPECT_EQ(d.EraTBL(1), u8("明治"));
    EXPECT_EQ(d.EraTBL(5), u8("令和"));
    EXPECT_EQ(d.EraTBLDec(1), u8("令和"));
    EXPECT_EQ(d.EraTBLDec(5), u8("明治"));
    EXPECT_EQ(d.EraMarkTBL(4), u8("H"));
    EXPECT_EQ(d.StartDateTBL(3), 19261225);
    // Zero and positions past the end give an empty text or 0; a negative position throws instead.
    for (int i : {0, 6, 100}) {
        EXPECT_EQ(d.EraTBL(i), QString()) << i;
        EXPECT_EQ(d.EraTBLDec(i), QString()) << i;
        EXPECT_EQ(d.EraMarkTBL(i), QString()) << i;
        EXPECT_EQ(d.StartDateTBL(i), 0) << i;
    }
    EXPECT_EQ(d.EraTBLSpdCboString(), u8("明治\t大正\t昭和\t平成\t令和"));
    EXPECT_EQ(d.EraTBLSpdCboStringDec(), u8("令和\t平成\t昭和\t大正\t明治"));
    EXPECT_EQ(d.DATE_FMT_YYYYMMDD(), u8("YYYYMMDD"));
    EXPECT_EQ(d.DATE_FMT_YYMMDD(), u8("YYMMDD"));
    EXPECT_EQ(d.DATE_FMT_YYMM(), u8("YYMM"));

    // Caught by hand because EXPECT_THROW would check the type but not the error number.
    try {
        d.EraTBL(-1);
        FAIL() << "negative index accepted";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number(), vb::err::SubscriptOutOfRange);
    }
    EXPECT_THROW(d.EraTBLDec(-1), vb::Error);
    EXPECT_THROW(d.EraMarkTBL(-2), vb::Error);
    EXPECT_THROW(d.StartDateTBL(-1), vb::Error);
}

// The table is put back in order after each new start date, so an era's position may change and
// should not be kept across SetEraStartDate.
TEST(ClsDate, SettingStartDatesResortsTheTable)
{
    ClsDate d;
    EXPECT_EQ(d.EraStartDate(u8("平成")), 19890108);
    // The lookup takes names only; a mark gives 0, just as an unknown era does.
    EXPECT_EQ(d.EraStartDate(u8("H")), 0);
    EXPECT_EQ(d.EraStartDate(u8("慶応")), 0);

    // An existing era moves; only its start date changes.
    d.SetEraStartDate(u8("平成"), 20300101);
    EXPECT_EQ(d.TBLCnt(), 5);
    EXPECT_EQ(d.EraTBLSpdCboString(), u8("明治\t大正\t昭和\t令和\t平成"));
    EXPECT_EQ(d.EraMarkTBL(5), u8("H"));
    EXPECT_EQ(d.StartDateTBL(4), 20190501);

    // A new era is added with an empty mark and sorted into place.
    d.SetEraStartDate(u8("慶応"), 18650407);
    EXPECT_EQ(d.TBLCnt(), 6);
    EXPECT_EQ(d.EraTBL(1), u8("慶応"));
    EXPECT_EQ(d.EraMarkTBL(1), QString());
    EXPECT_EQ(d.EraStartDate(u8("慶応")), 18650407);

    // The added era takes part in conversions at once: 1867 - 1865 + 1 = 3. Its mark stays empty
    // because SetEraStartDate takes none.
    d.SetSeirekiDate(u8("18670101"));
    d.GetWareki();
    EXPECT_EQ(d.Era(), u8("慶応"));
    EXPECT_EQ(d.EraMark(), QString());
    EXPECT_EQ(d.WarekiDate(), u8("030101"));
    d.SetSeirekiDate(u8("20300101"));
    d.GetWareki();
    EXPECT_EQ(d.Era(), u8("平成"));
    EXPECT_EQ(d.WarekiDate(), u8("010101"));
    // With 平成 moved to 2030, the day before its new start still belongs to 令和: 2029 - 2019 + 1 =
    // 11.
    d.SetSeirekiDate(u8("20291231"));
    d.GetWareki();
    EXPECT_EQ(d.Era(), u8("令和"));
    EXPECT_EQ(d.WarekiDate(), u8("111231"));
}

// A name or mark found anywhere in the text is enough, so "TEST" counts as an era date because of
// its T. Case matters, which is why "h31.4.30" does not. IsSeireki is the plain opposite and
// checks no date: it is true even for an empty text.
TEST(ClsDate, IsWarekiFindsNamesAndMarks)
{
    const struct {
        const char* text;
        bool wareki;
    } cases[] = {
        {"平成31年", true},    {"H31.4.30", true},  {"TEST", true}, {"x令和", true},
        {"2019/05/01", false}, {"h31.4.30", false}, {"", false},    {"慶応3年", false},
    };
    ClsDate d;
    for (const auto& c : cases) {
        EXPECT_EQ(d.IsWareki(u8(c.text)), c.wareki) << c.text;
        EXPECT_EQ(d.IsSeireki(u8(c.text)), !c.wareki) << c.text;
    }

    // An era added without a mark: its empty mark is no match for every text.
    d.SetEraStartDate(u8("慶応"), 18650407);
    EXPECT_FALSE(d.IsWareki(u8("2019/05/01")));
    EXPECT_TRUE(d.IsSeireki(u8("20190501")));
    EXPECT_TRUE(d.IsWareki(u8("慶応3年")));
}

// A new ClsDate starts with five eras and Clear removes them all. Conversions then give empty
// results and raise no error.
TEST(ClsDate, ClearedTableConvertsNothing)
{
    ClsDate d;
    d.Clear();
    EXPECT_EQ(d.TBLCnt(), 0);
    EXPECT_EQ(d.EraTBL(1), QString());
    EXPECT_EQ(d.EraTBLSpdCboString(), QString());
    d.SetSeirekiDate(u8("20190501"));
    d.GetWareki();
    EXPECT_EQ(d.Era(), QString());
    EXPECT_EQ(d.WarekiDate(), QString());
    d.SetEra(u8("令和"));
    d.SetWarekiDate(u8("010501"));
    d.GetSeireki();
    EXPECT_EQ(d.SeirekiDate(), QString());
    EXPECT_FALSE(d.IsWareki(u8("令和1年")));
}

// Parts are read at fixed positions, and a part the text does not reach reads as 0.
TEST(ClsDate, DatePartsReadAndWriteByPosition)
{
    ClsDate d;
    d.SetSeirekiDate(u8("20190501"));
    d.SetWarekiDate(u8("310430"));
    EXPECT_EQ(d.SeirekiYYYY(), 2019);
    EXPECT_EQ(d.SeirekiMM(), 5);
    EXPECT_EQ(d.SeirekiDD(), 1);
    EXPECT_EQ(d.WarekiYY(), 31);
    EXPECT_EQ(d.WarekiMM(), 4);
    EXPECT_EQ(d.WarekiDD(), 30);

    d.SetSeirekiDate(u8("2019"));
    d.SetWarekiDate(QString());
    EXPECT_EQ(d.SeirekiYYYY(), 2019);
    EXPECT_EQ(d.SeirekiMM(), 0);
    EXPECT_EQ(d.SeirekiDD(), 0);
    EXPECT_EQ(d.WarekiYY(), 0);

    // Writing a part keeps the others only if the date has its full length, eight characters for
    // western and six for era dates. Anything shorter is first replaced by zeros: month 7 written
    // to "2019" gives 00000700, and the year is lost.
    const struct {
        void (ClsDate::*set)(std::int32_t);
        bool western;
        const char* before;
        std::int32_t value;
        const char* after;
    } writes[] = {
        {&ClsDate::SetSeirekiYYYY, true, "20190501", 2020, "20200501"},
        {&ClsDate::SetSeirekiMM, true, "20190501", 12, "20191201"},
        {&ClsDate::SetSeirekiDD, true, "20190501", 9, "20190509"},
        {&ClsDate::SetSeirekiYYYY, true, "", 2020, "20200000"},
        {&ClsDate::SetSeirekiMM, true, "2019", 7, "00000700"},
        {&ClsDate::SetSeirekiDD, true, "201905", 3, "00000003"},
        {&ClsDate::SetWarekiYY, false, "310430", 1, "010430"},
        {&ClsDate::SetWarekiMM, false, "310430", 5, "310530"},
        {&ClsDate::SetWarekiDD, false, "3104", 5, "000005"},
        {&ClsDate::SetWarekiYY, false, "", 31, "310000"},
    };
    for (const auto& w : writes) {
        ClsDate x;
        if (w.western) x.SetSeirekiDate(u8(w.before));
        else x.SetWarekiDate(u8(w.before));
        (x.*w.set)(w.value);
        EXPECT_EQ(w.western ? x.SeirekiDate() : x.WarekiDate(), u8(w.after)) << w.before << ' ' << w.value;
    }
}

// A grid double that keeps the item list of every combo cell it is asked to fill,
// addressing cells the way the grid does (Col and Row select the cell the item
// properties act on).
class RecordingComboGrid : public grid::ComboCellAccess {
public:
    void SetCol(int col) override { col_ = col; }
    void SetRow(int row) override { row_ = row; }
    void SetTypeComboBoxIndex(int index) override { index_ = index; }
    void SetTypeComboBoxString(const QString& item) override
    {
        // Thrown before the item is stored, so a failAt_ of 2 leaves exactly two items.
        if (failAt_ >= 0 && appended_ == failAt_) throw vb::Error(13, QStringLiteral("型が一致しません。"));
        // The caller must set the index to -1 before each item, since an append moves it away
        // again. A failed ASSERT leaves only this method, and the item is not recorded.
        ASSERT_EQ(index_, -1) << "item set without choosing to append";
        lists_[{col_, row_}].push_back(item);
        ++appended_;
        index_ = 0;  // the grid moves the index onto the new item
    }

    std::map<std::pair<int, int>, std::vector<QString>> lists_;
    // Number of items accepted before the failure, counted over all cells together; a negative
    // value means no failure.
    int failAt_ = -1;

private:
    int col_ = 0;
    int row_ = 0;
    int index_ = 0;
    int appended_ = 0;
};

TEST(ClsDate, FillsAGridComboCellWithTheEraNames)
{
    RecordingComboGrid grid;
    // An item already in the cell must survive, as the fill appends and does not clear.
    grid.lists_[{3, 7}] = {u8("既存")};
    ClsDate d;
    d.Cbo_Mst_SpdSet(&grid, 3, 7);
    ASSERT_EQ(grid.lists_.size(), 1u);  // no other cell touched
    const std::vector<QString> expected = {u8("既存"), u8("明治"), u8("大正"), u8("昭和"), u8("平成"), u8("令和")};
    const auto& filled = grid.lists_[std::make_pair(3, 7)];
    EXPECT_EQ(filled, expected);

    // A grid that fails part-way keeps what was appended; the caller sees no error.
    RecordingComboGrid failing;
    failing.failAt_ = 2;
    EXPECT_NO_THROW(d.Cbo_Mst_SpdSet(&failing, 1, 1));
    const std::vector<QString> firstTwo = {u8("明治"), u8("大正")};
    const auto& partial = failing.lists_[std::make_pair(1, 1)];
    EXPECT_EQ(partial, firstTwo);

    // A null grid is accepted and nothing is thrown.
    EXPECT_NO_THROW(d.Cbo_Mst_SpdSet(nullptr, 1, 1));
}

TEST(ClsDate, FillsAComboBoxWithTheEraNames)
{
    QComboBox box;
    box.addItem(u8("既存"));
    ClsDate d;
    // Added last but with the earliest start date, so it must come first among the eras, right
    // after the item the box already held.
    d.SetEraStartDate(u8("慶応"), 18650407);
    d.Cbo_Mst_Set(&box);
    QStringList items;
    for (int i = 0; i < box.count(); ++i) items << box.itemText(i);
    EXPECT_EQ(items.join(u','), u8("既存,慶応,明治,大正,昭和,平成,令和"));
    EXPECT_NO_THROW(d.Cbo_Mst_Set(nullptr));
}

}  // namespace

}  // namespace cls_date_test
