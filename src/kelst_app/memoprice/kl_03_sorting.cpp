// Sorting the memo-price grid (quick sort, sort patterns, free sort), the column
// freeze, and the rank grid behind the rank colours.

#include "platform/outside_headers.h"

#include "memoprice/kl_03.h"

#include "common/data_file_folder.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "grid/FrmSort.h"
#include "memoprice/memo_sorting.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"

#include <QComboBox>
#include <QRadioButton>

#include <unordered_map>

namespace {

constexpr int kAscending = 1;
constexpr int kDescending = 2;
// Both the reader and the writer run to this bound, so each save replaces every pair a later read
// looks at.
constexpr int kFreeSortKeys = 100;

const QString kFreeSortSection = QStringLiteral("Sort(kl_03)");

struct FreeSortKey {
    QString title;
    bool ascending = true;
};

// Resolved on each call from the current data file folder, so the stored keys go with the data
// file in use.
QString freeSortIni() { return kelst::SystemSettingsFilePath(kelst::CurrentDataFileFolder()); }

// The stored keys in their numeric order, gaps closed.
std::vector<FreeSortKey> readFreeSortKeys()
{
    // The section is a run of name=value entries separated by NUL. Collecting them by name first
    // makes the result independent of their order in the file; a repeated name keeps its last
    // value.
    std::unordered_map<QString, QString> entries;
    const QString section = ZkGlobal::ReadIniSection(kFreeSortSection, freeSortIni());
    for (const QString& entry : section.split(QChar(u'\0'), Qt::SkipEmptyParts)) {
        const qsizetype eq = entry.indexOf(u'=');
        if (eq > 0) entries[vb::Trim(entry.left(eq))] = entry.mid(eq + 1);
    }
    std::vector<FreeSortKey> keys;
    // A missing or blank title is skipped without ending the loop: with only 項目1 and 項目3 filled,
    // the result holds two keys, and 項目3 becomes the second one.
    for (int i = 1; i <= kFreeSortKeys; ++i) {
        const auto title = entries.find(QStringLiteral("項目%1").arg(i));
        if (title == entries.end() || title->second.isEmpty()) continue;
        const auto order = entries.find(QStringLiteral("ソート順%1").arg(i));
        // Only the exact text 降順 gives descending; a missing or different order entry counts as
        // ascending.
        keys.push_back({title->second, order == entries.end() || order->second != QStringLiteral("降順")});
    }
    return keys;
}

// Quick-sort choice → first key (column, order); none for the site-number order.
std::pair<int, int> quickSortKey(const QString& text)
{
    struct Choice {
        const char16_t* text;
        int col;
        int order;
    };
    static const Choice choices[] = {
        {u"価格Ａ昇順", 6, kAscending},      {u"価格Ａ降順", 6, kDescending},     {u"価格Ｂ昇順", 7, kAscending},
        {u"価格Ｂ降順", 7, kDescending},     {u"価格Ｃ昇順", 8, kAscending},      {u"価格Ｃ降順", 8, kDescending},
        {u"価格Ｄ昇順", 9, kAscending},      {u"価格Ｄ降順", 9, kDescending},     {u"①時点価格昇順", 40, kAscending},
        {u"①時点価格降順", 40, kDescending}, {u"②時点価格昇順", 42, kAscending},  {u"②時点価格降順", 42, kDescending},
        {u"③時点価格昇順", 44, kAscending},  {u"③時点価格降順", 44, kDescending},
    };
    for (const Choice& c : choices)
        if (text == QStringView(c.text)) return {c.col, c.order};
    // Column 0 tells SS_Sort to add no key of its own, so an unlisted text also ends in
    // site-number order.
    return {0, 0};
}

// Pattern item name → display column (0: not a key).
int patternColumn(const QString& name)
{
    // Item columns start at 19, so 第1項目 gives 19 and 第3項目 gives 21.
    for (int n = 1; n <= memoprice::kItemColumnCount; ++n)
        if (name == QStringLiteral("第%1項目").arg(n)) return 18 + n;
    // The array order mirrors the grid: 今回標準価格A is column 6 and C/D column 11. Reordering the
    // names would sort by the wrong column.
    const char16_t* prices[] = {u"今回標準価格A", u"前回標準価格B", u"今回鑑定価格C", u"前回鑑定価格D", u"A/B", u"C/D"};
    for (int i = 0; i < 6; ++i)
        if (name == QStringView(prices[i])) return 6 + i;
    return 0;
}

// Each count equals the number of the last column kept in place, so 今回メモ標準Ａ freezes columns 1 to
// 6. The site number spans several columns and therefore freezes through 5.
const std::pair<const char16_t*, int> kFreezeCounts[] = {
    {u"標準宅地番号", 5},   {u"今回メモ標準Ａ", 6}, {u"前回標準価格Ｂ", 7}, {u"今回メモ鑑定Ｃ", 8},
    {u"前回鑑定価格Ｄ", 9}, {u"A/B", 10},           {u"C/D", 11},           {u"代表不動産鑑定士意見", 12}};

}  // namespace

// Sorts whole rows by the given (column, order) pairs, the first pair weighing most. All sorts of
// this grid end here; an empty list gives plain site-number order. A column already among the keys
// may be appended again, since the repeat only meets rows that are equal in it.
void kl_03::blockSort(std::vector<std::pair<int, int>> keys)
{
    // The site number closes every list: 整理番号, 標準宅地, 番, 号 ascending.
    for (int c : {2, 3, 4, 5}) keys.emplace_back(c, kAscending);
    vaSpread1->ClearSortKeys();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        vaSpread1->SetSortKey(static_cast<int>(i) + 1, keys[i].first);
        vaSpread1->SetSortKeyOrder(static_cast<int>(i) + 1, keys[i].second);
    }
    // The sort acts on the block set here, so it must span all columns; otherwise cells would part
    // from the rest of their row.
    vaSpread1->SetCol(1);
    vaSpread1->SetCol2(vaSpread1->MaxCols());
    vaSpread1->SetRow(1);
    vaSpread1->SetRow2(vaSpread1->MaxRows());
    vaSpread1->Action(grid::kActionSort);
    vaSpread1->ClearSortKeys();
    vaSpread1->Refresh();
}

void kl_03::SS_Sort()
{
    const QString text = vb::Trim(Combo2->currentText());
    if (text.isEmpty()) {
        ui::MsgBox(QStringLiteral("並替設定が選択されていません！"), ui::vbExclamation);
        return;
    }
    // Free sort has its own stored keys and preparation, so it leaves before the quick-sort table
    // is consulted.
    if (text == QStringLiteral("自由並替")) {
        DATA_SORT(4);
        return;
    }
    const auto first = quickSortKey(text);
    std::vector<std::pair<int, int>> keys;
    if (first.first != 0) keys.push_back(first);
    blockSort(std::move(keys));
}

void kl_03::SS_ColLock()
{
    const QString text = vb::Trim(Combo1->currentText());
    // Blank or unlisted text keeps this default, which holds the site number in view.
    int frozen = 5;
    for (const auto& [name, count] : kFreezeCounts)
        if (text == QStringView(name)) frozen = count;
    vaSpread1->SetColsFrozen(frozen);
}

// Pattern 1 to 3 reads its keys from the settings, 4 is the free sort, and -1 takes the pattern
// from the checked option button. Any other value, or -1 with no button checked, leaves the key
// list empty and so gives site-number order.
void kl_03::DATA_SORT(int pattern)
{
    if (pattern == -1) {
        for (int i = 0; i < 5; ++i)
            if (Option2[i]->isChecked()) pattern = i;
    }
    if (pattern == 4) {
        ApplyFreeSort();
        return;
    }
    std::vector<std::pair<int, int>> keys;
    if (pattern >= 1 && pattern <= 3) {
        // Each pattern owns two neighbouring settings columns, item name then order: pattern 2
        // reads columns 3 and 4.
        const int itemCol = 2 * pattern - 1;
        for (int r = 1; r <= memoprice::kSortPatternRows; ++r) {
            // Unused or unknown rows are passed over, so later rows move up in weight.
            const int col = patternColumn(settingsText(1, itemCol, r));
            if (col == 0) continue;
            const bool descending = vb::Trim(settingsText(1, itemCol + 1, r)) == QStringLiteral("降順");
            keys.emplace_back(PrepareSortKeyColumn(col), descending ? kDescending : kAscending);
        }
    }
    blockSort(std::move(keys));
}

// Returns the column to sort on, which may differ from the one asked for. Call it before
// blockSort, because it writes the cells the sort compares.
int kl_03::PrepareSortKeyColumn(int col)
{
    const int rows = vaSpread1->MaxRows();
    if (col >= 19 && col <= 28) {
        // Item columns sort by the place of their value in the choice list.
        const QStringList choices = itemChoices(col - 18);
        // Helper columns 29 to 38 hold the keys of items 19 to 28, so the visible item texts stay
        // unchanged. A blank item gets the key "0".
        const int key = col + 10;
        for (int r = 1; r <= rows; ++r) {
            const QString cell = cellText(col, r);
            const QString sortKey =
                vb::Trim(cell).isEmpty() ? QStringLiteral("0") : memoprice::ItemSortKey(cell, choices);
            vaSpread1->SetText(key, r, vb::Variant(sortKey));
        }
        return key;
    }
    if (col >= 6 && col <= 11) {
        // Blank prices and ratios are filled with "0" in the displayed column itself, and the
        // value stays there after the sort.
        for (int r = 1; r <= rows; ++r)
            if (vb::Trim(cellText(col, r)).isEmpty()) vaSpread1->SetText(col, r, vb::Variant(QStringLiteral("0")));
    }
    return col;
}

// Returns the first column whose header equals the title exactly, or 0 when there is none. Titles
// are what the settings store, so a renamed header no longer matches its saved key.
int kl_03::FindColumnByTitle(const QString& title) const
{
    for (int c = 1; c <= vaSpread1->MaxCols(); ++c)
        if (vaSpread1->HeaderText(c, 0) == title) return c;
    return 0;
}

void kl_03::ApplyFreeSort()
{
    std::vector<std::pair<int, int>> keys;
    for (const FreeSortKey& k : readFreeSortKeys()) {
        const int col = FindColumnByTitle(k.title);
        if (col == 0) continue;
        const int order = k.ascending ? kAscending : kDescending;
        keys.emplace_back(PrepareSortKeyColumn(col), order);
        // Columns 4 and 5 are not offered as keys of their own, so they follow column 3 in its
        // direction. Without them, a descending choice would fall back to the ascending 番 and 号
        // that blockSort appends.
        if (col == 3) {
            keys.emplace_back(4, order);
            keys.emplace_back(5, order);
        }
    }
    blockSort(std::move(keys));
}

void kl_03::EditFreeSort()
{
    QStringList candidates;
    for (int c = 1; c <= vaSpread1->MaxCols(); ++c) {
        if (c == 4 || c == 5) continue;
        vaSpread1->SetCol(c);
        vaSpread1->SetRow(-1);
        // Hidden columns, and below them button and check columns, are not offered as sort keys.
        if (vaSpread1->ColHidden()) continue;
        const int type = vaSpread1->CellType();
        if (type == grid::kTypeButton || type == grid::kTypeCheck) continue;
        candidates << vaSpread1->HeaderText(c, 0);
    }
    QStringList titles;
    QList<bool> ascending;
    for (const FreeSortKey& k : readFreeSortKeys()) {
        titles << k.title;
        ascending << k.ascending;
    }
    const auto chosen = FrmSort::Open(candidates, titles, ascending, this);
    // Cancelling leaves both the stored keys and the present row order as they are.
    if (!chosen) return;
    // All hundred pairs are written, so keys of an earlier, longer list do not linger.
    QString section;
    for (int i = 1; i <= kFreeSortKeys; ++i) {
        const bool set = i <= static_cast<int>(chosen->size());
        // Pairs beyond the chosen list get an empty title, which readFreeSortKeys skips. The NUL
        // after each entry is the separator it splits on.
        section += QStringLiteral("項目%1=").arg(i) + (set ? (*chosen)[i - 1].name : QString()) + QChar(u'\0');
        section += QStringLiteral("ソート順%1=").arg(i) +
                   (set ? ((*chosen)[i - 1].ascending ? QStringLiteral("昇順") : QStringLiteral("降順")) : QString()) +
                   QChar(u'\0');
    }
    ZkGlobal::WriteIniSection(kFreeSortSection, freeSortIni(), section);
    // Reads the section back, so it has to follow the write.
    ApplyFreeSort();
}

// --- the rank grid -----------------------------------------------------------------

void kl_03::fillRankGrid()
{
    const int rows = vaSpread1->MaxRows();
    vaSpread1Rank->SetReDraw(false);
    // Dropping to zero rows first discards the old rows, ranks included, before the new ones are
    // filled.
    vaSpread1Rank->SetMaxRows(0);
    vaSpread1Rank->SetMaxRows(rows);
    for (int r = 1; r <= rows; ++r) {
        // Columns move one to the left: the site number lands in 1 to 4, price A (6) in 5 and
        // price B (7) in 6. The two methods below rely on these places.
        for (int c = 2; c <= 7; ++c) vaSpread1Rank->SetText(c - 1, r, vb::Variant(cellText(c, r)));
    }
    vaSpread1Rank->SetReDraw(true);
}

// Kind 1 orders by price A, any other kind by price B, highest first. The block covers all
// columns, so the site number stays with its price.
void kl_03::SortRankGridByPrice(int kind)
{
    vaSpread1Rank->SetReDraw(false);
    vaSpread1Rank->ClearSortKeys();
    vaSpread1Rank->SetSortKey(1, kind == 1 ? 5 : 6);
    vaSpread1Rank->SetSortKeyOrder(1, kDescending);
    vaSpread1Rank->SetCol(1);
    vaSpread1Rank->SetCol2(vaSpread1Rank->MaxCols());
    vaSpread1Rank->SetRow(1);
    vaSpread1Rank->SetRow2(vaSpread1Rank->MaxRows());
    vaSpread1Rank->Action(grid::kActionSort);
    vaSpread1Rank->ClearSortKeys();
    vaSpread1Rank->SetReDraw(true);
}

// Ranks price A into column 7 for kind 1, otherwise price B into column 8, leaving the row order
// alone.
void kl_03::AssignPriceRanks(int kind)
{
    const int source = kind == 1 ? 5 : 6;
    const int target = kind == 1 ? 7 : 8;
    std::vector<double> prices;
    prices.reserve(static_cast<std::size_t>(vaSpread1Rank->MaxRows()));
    for (int r = 1; r <= vaSpread1Rank->MaxRows(); ++r) {
        vb::Variant v;
        vaSpread1Rank->GetText(source, r, v);
        // An empty cell still adds a 0, keeping one price per row.
        prices.push_back(v.isEmpty() || v.isNull() ? 0.0 : vb::Val(v.toText()));
    }
    // Rank r - 1 goes back to row r, so the result needs an entry for each price, in the same
    // order.
    const std::vector<int> ranks = memoprice::AssignPriceRanks(prices);
    for (int r = 1; r <= vaSpread1Rank->MaxRows(); ++r)
        vaSpread1Rank->SetText(target, r, vb::Variant(static_cast<double>(ranks[static_cast<std::size_t>(r - 1)])));
}
