// The site-order keys the lists sort by: compared as text, plainly (the program's own
// sorts) or as a list grid compares its cells, two sites order by 整理番号, then their
// text, then their numbers; a text never runs into its numbers so that "本町" with
// 999999 would sort after "本町1" with 1. A list shows a key without the tab that
// orders it and sorts it, shown or stored either way, in the one form.

#include "grid_cells.h"

#include "common/site_match_key.h"
#include "platform/grid/spread_grid.h"
#include "platform/vb/number_text.h"
#include "platform/vb/variant.h"
#include "trend/trend_storage.h"

#include <QCollator>
#include <QLocale>

#include <gtest/gtest.h>

namespace site_order_keys_test {

struct Site {
    double serial;
    const char* text;
    double n1, n2;
};

struct Pair {
    const char* what;
    Site first, second;  // first orders before second
};

const Pair kPairs[] = {
    {"a text before a longer one it starts, whatever the numbers", {0, "本町", 999999, 0}, {0, "本町1", 1, 0}},
    {"the same with the second number", {0, "本町", 1, 999999}, {0, "本町1", 999999, 0}},
    {"a text before one going on with a full-width digit", {0, "本町", 999999, 999999}, {0, "本町１", 1, 0}},
    {"a text before one going on with a blank and a digit", {0, "本町", 999999, 0}, {0, "本町 1", 0, 0}},
    {"a text before one going on with a full-width blank", {0, "本町", 999999, 0}, {0, "本町　", 0, 0}},
    {"numbers within one text: 1 before 11", {0, "本町1", 1, 0}, {0, "本町1", 11, 0}},
    {"numbers within one text: 11 before 999999", {0, "本町1", 11, 0}, {0, "本町1", 999999, 0}},
    {"the second number within one text and first number", {0, "本町", 5, 1}, {0, "本町", 5, 11}},
    {"no number before a number", {0, "本町", 0, 0}, {0, "本町", 0, 1}},
    {"an empty text before any text", {0, "", 999999, 999999}, {0, "1", 0, 0}},
    {"an empty text: numbers alone", {0, "", 1, 0}, {0, "", 11, 0}},
    {"texts differing before their end", {0, "本町1", 999999, 0}, {0, "本町2", 1, 0}},
    {"整理番号 first", {1, "本町1", 999999, 0}, {2, "本町", 1, 0}},
};

QString trendKey(const Site& s) { return trend::SiteOrderKey(s.serial, QString::fromUtf8(s.text), s.n1, s.n2); }

// The key of the lists over several municipalities, as they build it: 整理番号 and the
// municipality number before the site's part.
QString blockKey(const Site& s)
{
    return QStringLiteral("%1%2").arg(qlonglong(s.serial), 4, 10, QLatin1Char('0')).arg(40, 4, 10, QLatin1Char('0')) +
           kelst::SiteOrderText(QString::fromUtf8(s.text), s.n1, s.n2);
}

// As a list grid sorts a column of these keys (its own comparison).
QStringList gridOrder(const QStringList& keys)
{
    grid::SpreadGrid g;
    g.SetMaxCols(1);
    g.SetMaxRows(int(keys.size()));
    for (int r = 1; r <= int(keys.size()); ++r) g.SetText(1, r, vb::Variant(keys[r - 1]));
    g.SetCol(1);
    g.SetRow(1);
    g.SetCol2(1);
    g.SetRow2(int(keys.size()));
    g.ClearSortKeys();
    g.SetSortKey(1, 1);
    g.SetSortKeyOrder(1, 1);
    g.Action(grid::kActionSort);
    return testsupport::columnTexts(g, 1);
}

TEST(SiteOrderKeys, SitesOrderByTextThenNumbersPlainlyAndInAListGrid)
{
    for (const Pair& p : kPairs) {
        SCOPED_TRACE(p.what);
        // The serial decides only in the keys that carry it.
        if (p.first.serial == p.second.serial) {
            const QString a = kelst::SiteOrderText(QString::fromUtf8(p.first.text), p.first.n1, p.first.n2);
            const QString b = kelst::SiteOrderText(QString::fromUtf8(p.second.text), p.second.n1, p.second.n2);
            EXPECT_LT(a, b);
            EXPECT_EQ(gridOrder({b, a}), (QStringList{a, b}));
        }
        for (auto key : {&trendKey, &blockKey}) {
            const QString a = key(p.first), b = key(p.second);
            EXPECT_LT(a, b) << a.toStdString() << " / " << b.toStdString();
            EXPECT_EQ(gridOrder({b, a}), (QStringList{a, b}));
        }
    }
    // The numbers still show zero-padded after the text.
    EXPECT_EQ(trend::SiteOrderKey(12, QStringLiteral("中央-3"), 5, 0), QStringLiteral("0012中央-3\t000005000000"));
}

// A list shows a key as the layout has it, its site's text run into its numbers, and
// still orders the sites apart: the grid sorts the column by the site's own columns.
TEST(SiteOrderKeys, AKeyColumnShowsTheLayoutsTextAndSortsAsTheSitesOrder)
{
    for (const Pair& p : kPairs) {
        SCOPED_TRACE(p.what);
        grid::SpreadGrid g;
        g.SetMaxCols(4);
        g.SetMaxRows(2);
        kelst::SortSiteOrderColumn(g, 4, 1, 2, 3);
        // The second site first; the key as the list shows it.
        const Site* rows[] = {&p.second, &p.first};
        for (int r = 1; r <= 2; ++r) {
            const Site& s = *rows[r - 1];
            g.SetText(1, r, vb::Variant(QString::fromUtf8(s.text)));
            g.SetText(2, r, vb::Variant(s.n1));
            g.SetText(3, r, vb::Variant(s.n2));
            g.SetText(4, r, vb::Variant(kelst::ShownSiteOrderText(blockKey(s))));
        }
        const QString shownFirst = kelst::ShownSiteOrderText(blockKey(p.first));
        EXPECT_FALSE(shownFirst.contains(u'\t'));
        EXPECT_EQ(shownFirst, QStringLiteral("%1%2")
                                      .arg(qlonglong(p.first.serial), 4, 10, QLatin1Char('0'))
                                      .arg(40, 4, 10, QLatin1Char('0')) +
                                  QString::fromUtf8(p.first.text) + vb::FormatZeros(p.first.n1, 6) +
                                  vb::FormatZeros(p.first.n2, 6));
        g.SetCol(1);
        g.SetRow(1);
        g.SetCol2(4);
        g.SetRow2(2);
        g.ClearSortKeys();
        g.SetSortKey(1, 4);
        g.SetSortKeyOrder(1, 1);
        g.Action(grid::kActionSort);
        EXPECT_EQ(testsupport::columnTexts(g, 4),
                  (QStringList{shownFirst, kelst::ShownSiteOrderText(blockKey(p.second))}));
        // A key stored with the tab sorts the same way.
        g.SetText(4, 1, vb::Variant(blockKey(p.second)));
        g.SetText(4, 2, vb::Variant(blockKey(p.first)));
        for (int c = 1; c <= 3; ++c) {
            vb::Variant a, b;
            g.GetText(c, 1, a);
            g.GetText(c, 2, b);
            g.SetText(c, 1, b);
            g.SetText(c, 2, a);
        }
        g.Action(grid::kActionSort);
        EXPECT_EQ(testsupport::columnTexts(g, 4), (QStringList{blockKey(p.first), blockKey(p.second)}));
    }
}

// A key as a list shows or stores it (the text run into its numbers) or as it was
// stored with the tab sorts in the one form, given the site of its row.
TEST(SiteOrderKeys, AKeyShownOrStoredEitherWaySortsInOneForm)
{
    struct Case {
        const char* what;
        QString saved;
        Site site;
        QString sorted;
    } cases[] = {
        {"a key as shown",
         QStringLiteral("00120040本町999999000000"),
         {0, "本町", 999999, 0},
         QStringLiteral("00120040本町\t999999000000")},
        {"a key as shown whose text ends in a digit",
         QStringLiteral("00120040本町1000001000000"),
         {0, "本町1", 1, 0},
         QStringLiteral("00120040本町1\t000001000000")},
        {"an empty text",
         QStringLiteral("00000040000001000005"),
         {0, "", 1, 5},
         QStringLiteral("00000040\t000001000005")},
        {"a 整理番号 of five digits",
         QStringLiteral("123450040本町000001000000"),
         {0, "本町", 1, 0},
         QStringLiteral("123450040本町\t000001000000")},
        {"no prefix (the price list's key)",
         QStringLiteral("本町000001000000"),
         {0, "本町", 1, 0},
         QStringLiteral("本町\t000001000000")},
        {"a key stored with the tab stays",
         QStringLiteral("00120040本町\t999999000000"),
         {0, "本町", 999999, 0},
         QStringLiteral("00120040本町\t999999000000")},
        {"a key of another site stays",
         QStringLiteral("00120040北町000001000000"),
         {0, "本町", 1, 0},
         QStringLiteral("00120040北町000001000000")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(kelst::SiteOrderSortText(c.saved, QString::fromUtf8(c.site.text), c.site.n1, c.site.n2), c.sorted);
        EXPECT_EQ(kelst::ShownSiteOrderText(c.sorted), QString(c.sorted).remove(u'\t'));
    }
    // A key as shown orders with a key built today as the two sites do.
    const QString shown =
        kelst::SiteOrderSortText(QStringLiteral("00000040本町999999000000"), QStringLiteral("本町"), 999999, 0);
    EXPECT_LT(shown, blockKey({0, "本町1", 1, 0}));
}

}  // namespace site_order_keys_test
