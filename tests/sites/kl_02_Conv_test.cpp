// Bulk replacement of a factor's text: the caption-to-field mapping, the listing of
// the distinct texts, chained replacements, apostrophes, the code left alone, only
// the shown municipality touched, and a grid bound to the factor it lists.

#include "grid_cells.h"
#include "sites_fixture.h"

#include "masters/master_files.h"
#include "sites/kl_02_Conv.h"

#include <QComboBox>

namespace kl_02_Conv_test {

using testsupport::cellText;

namespace {

using namespace sitesfixture;

// Fixture for the replacement dialog's tests. Its helpers write sites with a paving text and code,
// pick a caption, fill in replacements and read the stored text back, so a test drives the dialog
// between two looks at the stored data.
class ReplacementTest : public SitesTest {
protected:
    void SetUp() override
    {
        SitesTest::SetUp();
        ui::script::enable();
        // Starting from a reset script lets the tests read prompts()[0] as their own first prompt
        // and compare the whole prompt list.
        ui::script::reset();
        // LOAD_DATA and StartRun take no site argument, so this key decides which municipality
        // they work on: 201. The site number matters less, as most tests store no site "A".
        kelst::State().CurrentSiteKey = site(QStringLiteral("A"));
        // Item 3 is blank on purpose. It must not be offered as a choice, yet 砂利 must keep its
        // number 4 rather than move up to 3.
        masterfixtures::MakeNumberMaster(kl_mst::NumberMasterPath(5), {{1, QStringLiteral("舗装"), {}},
                                                                       {2, QStringLiteral("未舗装"), {}},
                                                                       {3, QString(), {}},
                                                                       {4, QStringLiteral("砂利"), {}}});
    }
    // The municipality's name follows from its number, so keys built with the same arguments
    // always agree: 201 gives 中央区, any other number 北区.
    static kelst::SiteKey site(const QString& number, double municipality = 201)
    {
        return Key(municipality, municipality == 201 ? QStringLiteral("中央区") : QStringLiteral("北区"), number);
    }
    // Text and code are stored as given, with no check against the master. A test can therefore
    // start from a code that does not belong to the text and see whether a run changes it.
    static void addPaving(const QString& number, const QString& paving, double code = 1, double municipality = 201)
    {
        addSite(site(number, municipality),
                {{QStringLiteral("道路舗装"), vb::Variant(paving)}, {QStringLiteral("道路舗装№"), vb::Variant(code)}});
    }
    static QString paving(const QString& number, double municipality = 201)
    {
        return stored(site(number, municipality), QStringLiteral("道路舗装")).toText();
    }
    // Needs Set_Combo first: a QComboBox that is not editable ignores a text that is none of its
    // entries.
    static void choose(kl_02_Conv& d, const QString& caption) { d.Combo1->setCurrentText(caption); }
    // Rows count from 1. Column 1 holds the listed text and column 2 its replacement; a row whose
    // column 2 stays empty converts nothing.
    static void setAfter(kl_02_Conv& d, int row, const QString& text)
    {
        d.vaSpread1->SetText(2, row, vb::Variant(text));
    }
};

TEST_F(ReplacementTest, CaptionsMapToTheirFields)
{
    // Some captions end in another one, such as 標準画地高低差 and 高低差, so the whole caption has to
    // match. The brackets count too: 地域の種別(商) has a field with half-width brackets, but gives an
    // empty name with full-width ones.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"舗装の有無", u"道路舗装"},
        {u"街路その他", u"街路その他1"},
        {u"地域の種別(商)", u"地域の種別"},
        {u"標準画地高低差", u"標準比準高低差"},
        {u"対象地画地その他", u"対象その他1"},
        {u"方位", u"道路方位"},
        {u"高低差", u"比準高低差"},
        {u"画地その他", u"その他1"},
        {u"地域の種別（商）", u""},
        {u"", u""},
    };
    for (const auto& [caption, field] : cases)
        EXPECT_EQ(kelst::MapFactorNameToField(QString::fromUtf16(caption)), QString::fromUtf16(field))
            << QString::fromUtf16(caption).toStdString();
    kl_02_Conv d;
    d.Set_Combo();
    EXPECT_EQ(d.Combo1->count(), 25);
    EXPECT_EQ(d.Combo1->itemText(0), QStringLiteral("舗装の有無"));
    EXPECT_EQ(d.Combo1->itemText(24), QStringLiteral("対象地画地その他"));
    // Filling the list selects nothing, which the prompt for a missing choice in the next test
    // relies on.
    EXPECT_EQ(d.Combo1->currentIndex(), -1);
    EXPECT_EQ(kl_02_Conv::FactorMaster(QStringLiteral("地域の種別(商)")), 46);
}

TEST_F(ReplacementTest, ListsTheDistinctTextsAndTheMastersItems)
{
    addPaving(QStringLiteral("A"), QStringLiteral("未舗装"));
    addPaving(QStringLiteral("B"), QStringLiteral("舗装"));
    addPaving(QStringLiteral("C"), QStringLiteral("舗装"));
    addPaving(QStringLiteral("D"), QString());
    kl_02_Conv d;
    d.Set_Combo();
    d.LOAD_DATA();
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("項目を選択して下さい！"));
    choose(d, QStringLiteral("舗装の有無"));
    d.LOAD_DATA();
    ASSERT_EQ(d.vaSpread1->MaxRows(), 2);
    // Four sites give two rows: 舗装 occurs twice but is listed once, and D's empty text is left
    // out. Sorting both texts keeps the check independent of the row order.
    QStringList listed{cellText(d.vaSpread1, 1, 1), cellText(d.vaSpread1, 1, 2)};
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"未舗装", "舗装"}));
    EXPECT_EQ(cellText(d.vaSpread1, 2, 1), QString());
    EXPECT_EQ(d.ListedFactor(), QStringLiteral("舗装の有無"));
    // ComboList reads the cell chosen by SetCol and SetRow, so both must be set before it.
    d.vaSpread1->SetCol(2);
    d.vaSpread1->SetRow(1);
    EXPECT_EQ(d.vaSpread1->ComboList(), QStringLiteral("舗装\t未舗装\t砂利"));
    // Another factor empties the list: its texts are not that factor's.
    choose(d, QStringLiteral("上水道"));
    EXPECT_EQ(d.vaSpread1->MaxRows(), 0);
    EXPECT_EQ(d.ListedFactor(), QString());
    // The answer is Yes, so a refusal cannot be what keeps site A's text; only the emptied grid
    // can.
    ui::script::answer(ui::vbYes);
    d.StartRun();
    EXPECT_EQ(paving(QStringLiteral("A")), QStringLiteral("未舗装"));
}

TEST_F(ReplacementTest, ChainedPairsSeeTheEarlierOnesAndTheCodeFollowsTheText)
{
    addPaving(QStringLiteral("1"), QStringLiteral("A"), 4);
    addPaving(QStringLiteral("2"), QStringLiteral("B"), 5);
    addPaving(QStringLiteral("3"), QStringLiteral("C"), 6);
    // Same text and code as site 1 but in municipality 202, so a run reaching beyond the current
    // municipality would show here.
    addPaving(QStringLiteral("9"), QStringLiteral("A"), 4, 202);
    kl_02_Conv d;
    d.Set_Combo();
    choose(d, QStringLiteral("舗装の有無"));
    d.LOAD_DATA();
    ASSERT_EQ(d.vaSpread1->MaxRows(), 3);
    // Rows A, B, C: A→B, then B→C: every A or B ends as C.
    setAfter(d, 1, QStringLiteral("B"));
    // Pairs run in row order on the stored data. Row 1 turns site 1 into B, then row 2 turns sites
    // 1 and 2 into C. If each pair looked at the original texts instead, site 1 would stop at B.
    setAfter(d, 2, QStringLiteral("C"));
    ui::script::answer(ui::vbYes);
    d.StartRun();
    EXPECT_EQ(ui::script::prompts()[0],
              QStringLiteral("「変換前データ」を入力している「変換後データへ」\r\n一括変換しても良いですか？\r\n"));
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("変換作業が終了しました！"));
    EXPECT_EQ(paving(QStringLiteral("1")), QStringLiteral("C"));
    EXPECT_EQ(paving(QStringLiteral("2")), QStringLiteral("C"));
    EXPECT_EQ(paving(QStringLiteral("3")), QStringLiteral("C"));
    // The code partner follows its text: "C" is no item of the master, so no code;
    // another municipality's file is untouched.
    EXPECT_EQ(stored(site(QStringLiteral("1")), QStringLiteral("道路舗装№")).numberValue(), 0);
    EXPECT_EQ(stored(site(QStringLiteral("9"), 202), QStringLiteral("道路舗装№")).numberValue(), 4);
    EXPECT_EQ(paving(QStringLiteral("9"), 202), QStringLiteral("A"));
    // A→B then B→A ends in A.
    addPaving(QStringLiteral("4"), QStringLiteral("A"), 4);
    d.LOAD_DATA();
    ASSERT_EQ(d.vaSpread1->MaxRows(), 2);  // A, C
    setAfter(d, 1, QStringLiteral("C"));   // A→C
    // This is no swap: row 1 makes all four sites C, then row 2 turns all four into A.
    setAfter(d, 2, QStringLiteral("A"));   // C→A
    ui::script::answer(ui::vbYes);
    d.StartRun();
    for (const char* n : {"1", "2", "3", "4"}) EXPECT_EQ(paving(QString::fromUtf8(n)), QStringLiteral("A")) << n;
    // Refused at the question: nothing runs.
    d.LOAD_DATA();
    // Every site in 201 holds A by now, so the list has a single row and Z would replace them all.
    setAfter(d, 1, QStringLiteral("Z"));
    ui::script::answer(ui::vbNo);
    d.StartRun();
    EXPECT_EQ(paving(QStringLiteral("1")), QStringLiteral("A"));
}

TEST_F(ReplacementTest, ApostrophesAreTextNotStatement)
{
    addPaving(QStringLiteral("1"), QStringLiteral("O'Hara"));
    // Pasted unescaped into a quoted condition, this text would close the literal and add a test
    // that is true for every row, so site 3 would become 砂利 as well.
    addPaving(QStringLiteral("2"), QStringLiteral("x' OR '1'='1"));
    addPaving(QStringLiteral("3"), QStringLiteral("舗装"));
    kl_02_Conv d;
    d.Set_Combo();
    choose(d, QStringLiteral("舗装の有無"));
    d.LOAD_DATA();
    ASSERT_EQ(d.vaSpread1->MaxRows(), 3);
    // Rows are found by their text, as the listing order of these values is not what is tested.
    // The replacement O'Neil's carries apostrophes too, so both the searched and the written value
    // are covered.
    for (int r = 1; r <= 3; ++r) {
        if (cellText(d.vaSpread1, 1, r) == u"O'Hara") setAfter(d, r, QStringLiteral("O'Neil's"));
        if (cellText(d.vaSpread1, 1, r) == u"x' OR '1'='1") setAfter(d, r, QStringLiteral("砂利"));
    }
    ui::script::answer(ui::vbYes);
    d.StartRun();
    EXPECT_EQ(paving(QStringLiteral("1")), QStringLiteral("O'Neil's"));
    EXPECT_EQ(paving(QStringLiteral("2")), QStringLiteral("砂利"));
    EXPECT_EQ(paving(QStringLiteral("3")), QStringLiteral("舗装"));
    // 砂利 is row 4 of the master: the site's code says 砂利 too; an untouched site
    // keeps its code.
    EXPECT_EQ(stored(site(QStringLiteral("2")), QStringLiteral("道路舗装№")).numberValue(), 4);
    EXPECT_EQ(stored(site(QStringLiteral("3")), QStringLiteral("道路舗装№")).numberValue(), 1);
}

TEST_F(ReplacementTest, NothingToListLeavesAnEmptyGrid)
{
    kl_02_Conv d;
    d.Set_Combo();
    choose(d, QStringLiteral("舗装の有無"));
    d.LOAD_DATA();  // no file
    EXPECT_EQ(d.vaSpread1->MaxRows(), 0);
    // Listing a municipality that has no file must not create one.
    EXPECT_FALSE(QFile::exists(siteFile(201)));
    addPaving(QStringLiteral("1"), QString());
    d.LOAD_DATA();  // only empty texts
    EXPECT_EQ(d.vaSpread1->MaxRows(), 0);
    // From here on there is no current site, and listing must cope with that without a prompt.
    kelst::State().CurrentSiteKey = kelst::SiteKey{};
    d.LOAD_DATA();
    ui::script::answer(ui::vbYes);
    d.StartRun();
    // Comparing the whole list shows that the three listings raised no prompt, and that a
    // confirmed run with nothing to convert ends without the completion message.
    EXPECT_EQ(ui::script::prompts(),
              std::vector<QString>{QStringLiteral(
                  "「変換前データ」を入力している「変換後データへ」\r\n一括変換しても良いですか？\r\n")});
}

}  // namespace

}  // namespace kl_02_Conv_test
