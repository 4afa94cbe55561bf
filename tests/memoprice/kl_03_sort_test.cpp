// The memo-price window, part of three (map in kl_03_test.cpp): sorting, the
// column freeze and the rank view.

#include "kl_03_window_fixture.h"

namespace kl_03_sort_test {

namespace {

using kl_03_window_fixture::Kl03Test;
using testsupport::sendKeyTo;

class Kl03SortTest : public Kl03Test {
protected:
    void SetUp() override
    {
        // The base set-up comes first: loadSaved and the typing below work through the window it
        // prepares.
        Kl03Test::SetUp();
        // Site A has two sub-numbers and B and C have none, so the site text alone can't order the
        // rows; the number after it must count too.
        loadSaved({{QStringLiteral("A"), 1, 0, 1},
                   {QStringLiteral("A"), 2, 0, 2},
                   {QStringLiteral("B"), 0, 0, 3},
                   {QStringLiteral("C"), 0, 0, 4}});
        // Rows by 整理番号: A1, A2, B, C.
        const char* a[] = {"200", "100", "300", ""};
        // Three equal values and one smaller one, so a sort by this price has to settle a tie
        // among A1, A2 and C.
        const char* b[] = {"10", "10", "5", "10"};
        for (int r = 1; r <= 4; ++r) {
            type(6, r, QString::fromUtf8(a[r - 1]));
            type(7, r, QString::fromUtf8(b[r - 1]));
        }
        // Column 40 gets a value in C's row alone, so an ascending sort on it must bring C to the
        // top.
        window->vaSpread1->SetText(40, 4, vb::Variant(500.0));
    }
    // Reads the rows from top to bottom as site text plus sub-number, such as "A2". B and C show
    // no sub-number, so they read as plain "B" and "C".
    QStringList order()
    {
        QStringList out;
        for (int r = 1; r <= window->vaSpread1->MaxRows(); ++r) out << cell(3, r) + cell(4, r);
        return out;
    }
};

TEST_F(Kl03SortTest, QuickSortPutsTheChosenPriceFirstAndTheSiteNumberLast)
{
    // The cases run one after another on the same grid, each starting from the order the last one
    // left. A row without a price goes last in either direction: C ends both price A sorts.
    const std::pair<const char*, QStringList> cases[] = {
        {"標準宅地番号", {"A1", "A2", "B", "C"}},
        {"価格Ａ昇順", {"A2", "A1", "B", "C"}},  // the row without a price last
        {"価格Ａ降順", {"B", "A1", "A2", "C"}},
        {"価格Ｂ降順", {"A1", "A2", "C", "B"}},  // equal prices in site-number order
        {"①時点価格昇順", {"C", "A1", "A2", "B"}},
    };
    for (const auto& [choice, expected] : cases) {
        window->Combo2->setCurrentText(QString::fromUtf8(choice));
        window->CSCmdBtn1_Click(7);
        EXPECT_EQ(order(), expected) << choice;
    }
    EXPECT_EQ(window->MemoPriceDirty(), 1);  // from the typing; sorting changes nothing
    // A combo box that isn't editable ignores a text missing from its list, so it is made editable
    // to hold the single space. That blank counts as no choice and brings the prompt instead of a
    // sort.
    window->Combo2->setEditable(true);
    window->Combo2->setCurrentText(QStringLiteral(" "));
    window->SS_Sort();
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("並替設定が選択されていません！"));
}

TEST_F(Kl03SortTest, SortedRowsAreSavedWithTheirOwnSites)
{
    window->Combo2->setCurrentText(QStringLiteral("価格Ａ降順"));
    window->SS_Sort();
    ASSERT_EQ(order(), (QStringList{"B", "A1", "A2", "C"}));
    // Row 1 is B at this point and row 4 is C. A save that went by row position would hand B's
    // text to A1 on reload; it has to follow the site and turn up in row 3.
    type(12, 1, QStringLiteral("Ｂの意見"));
    type(8, 4, QStringLiteral("777"));
    window->CSCmdBtn1_Click(1);
    enter(12, QStringLiteral("中央区"));  // load order: 整理番号
    EXPECT_EQ(order(), (QStringList{"A1", "A2", "B", "C"}));
    EXPECT_EQ(column(12), (QStringList{"", "", "Ｂの意見", ""}));
    EXPECT_EQ(column(8), (QStringList{"", "", "", "777"}));
    // The earlier prices must not follow the sorted positions either, which would read back as
    // 300, 200, 100 and blank.
    EXPECT_EQ(column(6), (QStringList{"200", "100", "300", ""}));
}

TEST_F(Kl03SortTest, PatternsSortItemsByTheirChoiceOrderAndPricesWithBlanksAsZero)
{
    // Settings sheet 0 has one column per item, with the choices from row 3 down. So 住宅 is the
    // first choice of item 1 and 商業 the second.
    setSetting(0, 1, 3, QStringLiteral("住宅"));
    setSetting(0, 1, 4, QStringLiteral("商業"));
    const char* items[] = {"商業", "", "工業", " 住宅"};
    for (int r = 1; r <= 4; ++r) type(19, r, QString::fromUtf8(items[r - 1]));
    // Settings sheet 1 uses two columns per pattern, the key and its direction, and one row per
    // key level. Pattern 1 is columns 1 and 2, pattern 2 columns 3 and 4, pattern 3 columns 5 and
    // 6.
    setSetting(1, 1, 1, QStringLiteral("第1項目"));
    setSetting(1, 3, 1, QStringLiteral("今回標準価格A"));
    setSetting(1, 4, 1, QStringLiteral("降順"));
    setSetting(1, 5, 2, QStringLiteral("前回鑑定価格D"));  // row 1 empty: skipped
    setSetting(1, 5, 3, QStringLiteral("第99項目"));       // unknown: skipped
    setSetting(1, 6, 3, QStringLiteral("降順"));

    window->Option2[1]->setChecked(true);
    window->CSCmdBtn1_Click(2);
    // Blank first, then the choices in list order, then other texts.
    EXPECT_EQ(order(), (QStringList{"A2", "C", "A1", "B"}));
    // Column 29 holds the text compared: "0" for a blank, the two-digit settings row of a listed
    // choice, or the text itself. " 住宅" still matches row 3, so spaces around it don't count. Two
    // digits keep a choice in row 10 behind one in row 3.
    EXPECT_EQ(column(29), (QStringList{"0", "03", "04", "工業"}));

    window->DATA_SORT(2);
    // Price A descending: 300, 200, 100, then C's blank counted as 0.
    EXPECT_EQ(order(), (QStringList{"B", "A1", "A2", "C"}));
    EXPECT_EQ(cell(6, 4), QStringLiteral("0"));  // the blank price A became 0

    // C is still in row 4 here. Its D is 1 against 0 for the three blanks, and pattern 3 gives no
    // direction for that key, so it sorts ascending and C comes last. B moves back behind A2
    // because ties go by site number, not by the order before the sort.
    type(9, 4, QStringLiteral("1"));  // D of C
    window->DATA_SORT(3);
    EXPECT_EQ(order(), (QStringList{"A1", "A2", "B", "C"}));
    // 整理番号 and no choice give the site-number order.
    window->Combo2->setCurrentText(QStringLiteral("価格Ａ降順"));
    // A price sort goes first, so that the site-number order checked next comes from DATA_SORT and
    // isn't just left over.
    window->SS_Sort();
    window->DATA_SORT(0);
    EXPECT_EQ(order(), (QStringList{"A1", "A2", "B", "C"}));
    window->Option2[0]->setChecked(true);
    window->SS_Sort();
    window->DATA_SORT(-1);
    EXPECT_EQ(order(), (QStringList{"A1", "A2", "B", "C"}));
}

TEST_F(Kl03SortTest, FreeSortKeysWithGapsAndTheSiteNumberTextWithItsNumbers)
{
    // Price B descending leaves A1, A2 and C tied at 10 ahead of B at 5. The empty second key and
    // the fourth, which names no column, are passed over. The third, descending, settles the tie
    // as C, A2, A1: the sub-number turns round together with the site text.
    const std::pair<const char*, const char*> stored[] = {{"項目1", "（前回）　　標準価格Ｂ"},
                                                          {"ソート順1", "降順"},
                                                          {"項目2", ""},
                                                          {"ソート順2", "昇順"},
                                                          {"項目3", "標準宅地"},
                                                          {"ソート順3", "降順"},
                                                          {"項目4", "もうない列"}};
    for (const auto& [key, value] : stored)
        ZkGlobal::WriteIniString(QStringLiteral("Sort(kl_03)"), QString::fromUtf8(key),
                                 folder() + QStringLiteral("/ZkSystem.ini"), QString::fromUtf8(value));
    // A hidden key column still sorts.
    window->vaSpread1->SetCol(7);
    // Row -1 addresses the whole column, as hiding needs.
    window->vaSpread1->SetRow(-1);
    window->vaSpread1->SetColHidden(true);
    window->Combo2->setCurrentText(QStringLiteral("自由並替"));
    // The button for editing the keys must be enabled while the free sort is chosen.
    EXPECT_TRUE(window->CSCmdBtn1[6]->isEnabled());
    window->SS_Sort();
    EXPECT_EQ(order(), (QStringList{"C", "A2", "A1", "B"}));
    // Without stored keys: the site-number order alone.
    ZkGlobal::WriteIniSection(QStringLiteral("Sort(kl_03)"), folder() + QStringLiteral("/ZkSystem.ini"), QString());
    window->ApplyFreeSort();
    EXPECT_EQ(order(), (QStringList{"A1", "A2", "B", "C"}));
}

TEST_F(Kl03SortTest, FreeSortDialogStoresAllHundredPairsOnOkAndNothingOnCancel)
{
    const QString ini = folder() + QStringLiteral("/ZkSystem.ini");
    // The steps are handed over before EditFreeSort opens the dialog, since the modal call returns
    // only once the dialog has closed. The cast to a reference throws if some other window
    // appears.
    ui::modal::drive([](QWidget& w) {
        auto& d = dynamic_cast<FrmSort&>(w);
        QStringList offered;
        for (int i = 0; i < d.Lst0->count(); ++i) offered << d.Lst0->item(i)->text();
        EXPECT_TRUE(offered.contains(QStringLiteral("標準宅地")));
        EXPECT_TRUE(offered.contains(QStringLiteral("備　考")));
        for (const char* left : {"印", "番", "号", "検討対象", ""})
            EXPECT_FALSE(offered.contains(QString::fromUtf8(left))) << left;
        d.Lst0->setCurrentItem(d.Lst0->findItems(QStringLiteral("（今回メモ）標準価格Ａ"), Qt::MatchExactly).first());
        d.CsCmd[1]->click();
        d.Lve0->setCurrentItem(d.Lve0->topLevelItem(0));
        // Setting the current item in code doesn't emit itemClicked, so the signal is sent by hand
        // to let the dialog take up the row before the direction is chosen.
        emit d.Lve0->itemClicked(d.Lve0->topLevelItem(0), 0);
        d.Opt[1]->click();
        d.cmdOK->click();
    });
    window->EditFreeSort();
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("Sort(kl_03)"), QStringLiteral("項目1"), ini),
              QStringLiteral("（今回メモ）標準価格Ａ"));
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("Sort(kl_03)"), QStringLiteral("ソート順1"), ini),
              QStringLiteral("降順"));
    const QString section = ZkGlobal::ReadIniSection(QStringLiteral("Sort(kl_03)"), ini);
    // Entries are separated by NUL characters, and skipping empty parts drops the piece after the
    // last one. 100 keys with 100 directions make 200 entries, though one pair alone was filled
    // in.
    EXPECT_EQ(section.split(QChar(u'\0'), Qt::SkipEmptyParts).size(), 200);
    EXPECT_TRUE(section.contains(QStringLiteral("項目100=")));
    EXPECT_EQ(order(), (QStringList{"B", "A1", "A2", "C"}));  // applied at once

    // The bytes are taken before the choice changes, so the comparison covers the quick sort as
    // well as the cancelled dialog. Sorting by site number first makes an unwanted use of the
    // stored keys visible, as they would put B on top.
    const QByteArray before = testsupport::readBytes(ini);
    window->Combo2->setCurrentText(QStringLiteral("標準宅地番号"));
    window->SS_Sort();
    ui::modal::drive([](QWidget& w) { dynamic_cast<FrmSort&>(w).cmdCancel->click(); });
    window->EditFreeSort();
    EXPECT_EQ(testsupport::readBytes(ini), before);
    EXPECT_EQ(order(), (QStringList{"A1", "A2", "B", "C"}));  // not sorted
}

TEST_F(Kl03SortTest, ColumnFreezeFollowsTheChoice)
{
    const std::pair<const char*, int> cases[] = {{"標準宅地番号", 5},   {"今回メモ標準Ａ", 6},
                                                 {"前回鑑定価格Ｄ", 9}, {"A/B", 10},
                                                 {"C/D", 11},           {"代表不動産鑑定士意見", 12}};
    // Freezing counts columns from the left edge, so the expected number is also that of the last
    // frozen column: price A is column 6, and choosing it keeps columns 1 to 6 in place.
    for (const auto& [choice, frozen] : cases) {
        window->Combo1->setCurrentText(QString::fromUtf8(choice));
        window->SS_ColLock();
        EXPECT_EQ(window->vaSpread1->ColsFrozen(), frozen) << choice;
    }
}

TEST_F(Kl03SortTest, RankViewRanksEqualPricesAlikeAndColoursChangesWithKeysStillLocked)
{
    // By site, A1 goes from 100 to 300, A2 from 300 to 200, B stays at 200, and C has a price now
    // but none before.
    const char* a[] = {"300", "200", "200", "100"};
    const char* b[] = {"100", "300", "200", ""};
    for (int r = 1; r <= 4; ++r) {
        type(6, r, QString::fromUtf8(a[r - 1]));
        type(7, r, QString::fromUtf8(b[r - 1]));
    }
    window->Combo2->setCurrentText(QStringLiteral("価格Ａ昇順"));
    // Ascending by price A puts C on top and A1 at the bottom, so the ranks and the later reload
    // can't pass by relying on the order shown.
    window->SS_Sort();
    window->HandleToolbarCommand(QStringLiteral("ID_価格順位変動ON"));
    // Switching the view on leaves no unsaved change, although prices were typed just before.
    EXPECT_EQ(window->MemoPriceDirty(), 0);
    grid::SpreadGrid* rank = window->vaSpread1Rank;
    ASSERT_EQ(rank->MaxRows(), 4);
    QStringList current, previous, sites;
    for (int r = 1; r <= 4; ++r) {
        vb::Variant v;
        rank->GetText(7, r, v);
        current << v.toText();
        rank->GetText(8, r, v);
        previous << v.toText();
        rank->GetText(2, r, v);
        sites << v.toText();
    }
    // A rank is one more than the number of higher prices: the two prices of 200 share rank 2, and
    // 100 comes fourth, with no rank 3. A missing price has rank 0, as C shows in the previous
    // ranks.
    EXPECT_EQ(current, (QStringList{"1", "2", "2", "4"}));
    EXPECT_EQ(sites, (QStringList{"A", "A", "B", "C"}));
    EXPECT_EQ(previous, (QStringList{"3", "1", "2", "0"}));
    // Reloaded in 整理番号 order: A1 rose (blue), A2 fell (red), B and C unchanged.
    ASSERT_EQ(order(), (QStringList{"A1", "A2", "B", "C"}));
    grid::SpreadGrid* g = window->vaSpread1;
    // The grid reads a property from the cell set by SetCol and SetRow, so both must be set before
    // BackColor.
    auto back = [&](int row) {
        g->SetCol(6);
        g->SetRow(row);
        return g->BackColor();
    };
    // Colours keep blue in the high byte and red in the low one, so 0xFF0000 is blue. A1 went from
    // rank 3 to 1 and A2 from 1 to 2.
    EXPECT_EQ(back(1), 0xFF0000u);
    EXPECT_EQ(back(2), 0x0000FFu);
    EXPECT_NE(back(3), 0xFF0000u);
    EXPECT_NE(back(3), 0x0000FFu);
    // C has rank 4 now and 0 before. The 0 means no earlier price, so the larger number must not
    // be painted as a fall.
    EXPECT_NE(back(4), 0x0000FFu);
    // Colouring must leave the site columns locked.
    for (int r = 1; r <= 4; ++r)
        for (int c : {2, 3, 4, 5}) EXPECT_TRUE(locked(g, c, r)) << c << "," << r;
    for (int c : {1, 2, 3, 4}) EXPECT_TRUE(locked(rank, c, 1));

    window->HandleToolbarCommand(QStringLiteral("ID_価格順位変動OFF"));
    // Switching the view off has to set the two coloured cells back to white.
    EXPECT_EQ(back(1), 0xFFFFFFu);
    EXPECT_EQ(back(2), 0xFFFFFFu);
}

}  // namespace

}  // namespace kl_03_sort_test
