/*
 * Holds the cells of a grid and turns what they store into what they show. Row 0 and column 0 are
 * the headers, so the Qt model functions reach cells one further along than their own indexes. A
 * row allocates its array of text handles and its array of style indexes on first need; a style
 * index points into a table where equal styles share one record. Text is brought to stored form by
 * normalized, written by setRaw or setNumber through store, and formatted by displayText according
 * to the cell's style. Code that overwrites a cell has to release its pooled handle, and a row's
 * arrays have to stay as long as the column list.
 */
#include "platform/outside_headers.h"

#include "platform/grid/spread_model.h"

#include <QCollator>
#include <QDate>
#include <QLocale>
#include <QMetaMethod>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace grid {

// The fields are hashed in three batches, each result seeding the next. Equal styles must hash
// equal, so a field that equality ignores must not be added here; one left out costs extra
// collisions but no wrong match.
size_t qHash(const CellStyle& s, size_t seed) noexcept
{
    size_t h = qHashMulti(seed, s.type, s.lock, s.foreColor, s.backColor, s.hAlign, s.vAlign, s.borderColor,
                          s.borderType, s.borderStyle, s.maxLength, s.charSet, s.charCase);
    h = qHashMulti(h, s.multiLine, s.password, s.decimalPlaces, s.numberMax, s.numberMin, s.money, s.separator,
                   s.separatorChar, s.currencyChar, s.decimalChar, s.century, s.dateFormat);
    return qHashMulti(h, s.dateMax, s.dateMin, s.dateSeparator, s.wordWrap, s.center, s.buttonText, s.buttonTextColor,
                      s.comboList, s.comboEditable);
}

namespace {
// Packed numbers are written with '-', digits and '.': a cell reads them as its
// number when none of its own separator or currency characters could mean
// something else in that text.
bool readsPackedNumbers(const CellStyle& s)
{
    // A character is plain when it cannot occur in the text of a packed number, so dropping or
    // replacing it in parseNumber leaves that text alone.
    auto plain = [](char16_t c) { return c != u'.' && c != u'-' && c != u'+' && (c < u'0' || c > u'9'); };
    // With '.' as separatorChar, parseNumber would skip the point and read 1.5 as 15, so such a
    // cell has to go through its text. A decimalChar of ',' passes, because parseNumber then keeps
    // '.' as it stands.
    return plain(s.separatorChar) && plain(s.currencyChar) && (s.decimalChar == u'.' || plain(s.decimalChar));
}
}  // namespace

SpreadModel::SpreadModel(QObject* parent) : QAbstractTableModel(parent)
{
    styles_.push_back(CellStyle{});
    // Record 0 is the default style and has to be entered before any intern call, since gridStyle_
    // refers to it by that number.
    index_.emplace(styles_[0], 0);
    CellStyle header;
    header.type = kTypeStatic;
    header.hAlign = 2;
    header.lock = true;
    header.backColor = kColorButtonFace;
    headerStyle_ = intern(header);
    gridStyle_ = 0;
    // The header row and header column exist from the start, so the vectors hold one entry more
    // than the row and column counts.
    rows_.push_back(blankRow());
    cols_.push_back(blankCol());
    cols_[0].width = 4.0;
    cols_[0].style = headerStyle_;
}

// Returns the index of the record equal to s, adding one if there is none. Records are not removed
// or moved to other indexes here, so an index kept in a row or column goes on meaning the same
// style.
std::uint32_t SpreadModel::intern(const CellStyle& s)
{
    auto it = index_.find(s);
    if (it != index_.end()) return it->second;
    const auto idx = static_cast<std::uint32_t>(styles_.size());
    styles_.push_back(s);
    index_.emplace(s, idx);
    return idx;
}

SpreadModel::RowData SpreadModel::blankRow() const
{
    RowData r;
    r.height = defaultRowHeight_;
    return r;
}

SpreadModel::ColData SpreadModel::blankCol() const
{
    ColData c;
    c.width = defaultColWidth_;
    c.style = gridStyle_;
    return c;
}

int SpreadModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : maxRows(); }
int SpreadModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : maxCols(); }

QVariant SpreadModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return QVariant();
    // Model index (0, 0) is cell (1, 1); the headers in row 0 and column 0 are reached through
    // headerData instead.
    const int c = index.column() + 1, r = index.row() + 1;
    if (c > maxCols() || r > maxRows()) return QVariant();
    switch (role) {
    case Qt::DisplayRole: return displayText(c, r);
    case Qt::EditRole: return raw(c, r);
    default: return QVariant();
    }
}

QVariant SpreadModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return QVariant();
    // Column titles are the texts of row 0 and row titles those of column 0, so section 0 across
    // reads cell (1, 0).
    if (orientation == Qt::Horizontal) return section + 1 <= maxCols() ? QVariant(raw(section + 1, 0)) : QVariant();
    return section + 1 <= maxRows() ? QVariant(raw(0, section + 1)) : QVariant();
}

// Gives back the row's texts but leaves the handles in place, so the row must be dropped or
// overwritten straight afterwards or they would be released twice.
void SpreadModel::releaseRow(RowData& r)
{
    if (!r.cells) return;
    for (size_t c = 0; c < width(); ++c) texts_.release(r.cells[c]);
}

// Rebuilds the pool from the handles found in rows_, rewriting each one to its place in the new
// pool. A pooled handle held anywhere else, such as in a local variable, does not carry over and
// must not be used after this.
void SpreadModel::compactTexts()
{
    CellTexts fresh;
    for (RowData& r : rows_) {
        if (!r.cells) continue;
        for (size_t c = 0; c < width(); ++c)
            if (CellTexts::isPooled(r.cells[c])) r.cells[c] = fresh.adopt(texts_, r.cells[c]);
    }
    texts_.swap(fresh);
}

void SpreadModel::setMaxCols(int n)
{
    n = std::max(0, n);
    const int old = maxCols();
    if (n == old) return;
    if (n > old) beginInsertColumns(QModelIndex(), old, n - 1);
    else beginRemoveColumns(QModelIndex(), n, old - 1);
    // Taken before cols_ is resized, because width() follows the column list while the row arrays
    // still have their old length.
    const size_t oldWidth = width();
    const size_t w = static_cast<size_t>(n) + 1;
    const size_t kept = std::min(oldWidth, w);
    // The columns change before the rows: defaultStyle below fills the new style slots and needs
    // the new columns to be there.
    cols_.resize(w, blankCol());
    for (size_t r = 0; r < rows_.size(); ++r) {
        RowData& row = rows_[r];
        if (row.cells) {
            // make_unique fills the array with zeros, so the added cells start out empty; this
            // relies on kEmpty being the zero handle.
            auto cells = std::make_unique<Handle[]>(w);
            std::copy_n(row.cells.get(), kept, cells.get());
            // Runs when the grid gets narrower: handles beyond the kept part are about to vanish
            // with the old array and give up their texts first.
            for (size_t c = kept; c < oldWidth; ++c) texts_.release(row.cells[c]);
            row.cells = std::move(cells);
        }
        if (row.styles) {
            // This array starts uninitialised, so the copy and the loop after it have to fill all
            // w slots between them.
            auto styles = std::make_unique_for_overwrite<std::uint32_t[]>(w);
            std::copy_n(row.styles.get(), kept, styles.get());
            for (size_t c = kept; c < w; ++c) styles[c] = defaultStyle(static_cast<int>(c), static_cast<int>(r));
            row.styles = std::move(styles);
        }
    }
    if (n > old) endInsertColumns();
    else endRemoveColumns();
    maybeCompact();
}

void SpreadModel::setMaxRows(int n)
{
    n = std::max(0, n);
    const int old = maxRows();
    if (n == old) return;
    if (n > old) beginInsertRows(QModelIndex(), old, n - 1);
    else beginRemoveRows(QModelIndex(), n, old - 1);
    const size_t from = rows_.size();
    // Rows that fall away release their texts before the resize destroys their handles. When the
    // grid grows, this loop does not run and the one after the resize sets the heights of the new
    // rows.
    for (size_t r = static_cast<size_t>(n) + 1; r < from; ++r) releaseRow(rows_[r]);
    rows_.resize(static_cast<size_t>(n) + 1);
    for (size_t r = from; r < rows_.size(); ++r) rows_[r].height = defaultRowHeight_;
    if (n > old) endInsertRows();
    else endRemoveRows();
    maybeCompact();
}

std::uint32_t SpreadModel::styleIndex(int col, int row) const
{
    const RowData& r = rows_[row];
    return r.styles ? r.styles[col] : defaultStyle(col, row);
}

// Allocates the row's handle array on first use. The pointer is good until the row's array is
// replaced, as setMaxCols does.
SpreadModel::Handle* SpreadModel::cellsOf(int row)
{
    RowData& r = rows_[row];
    if (!r.cells) r.cells = std::make_unique<Handle[]>(width());
    return r.cells.get();
}

// Gives the row a style array of its own, first filled with the styles it showed by default. From
// then on the row no longer follows its columns, so a change to a column's style has to be made in
// this array too, as changeStyle does.
std::uint32_t* SpreadModel::stylesOf(int row)
{
    RowData& r = rows_[row];
    if (!r.styles) {
        r.styles = std::make_unique_for_overwrite<std::uint32_t[]>(width());
        for (size_t c = 0; c < width(); ++c) r.styles[c] = defaultStyle(static_cast<int>(c), row);
    }
    return r.styles.get();
}

// Marks sit in a small list per row, created at the first mark and holding a column once. A cell
// outside the grid is ignored.
void SpreadModel::markUserChanged(int col, int row)
{
    if (col < 0 || row < 0 || col > maxCols() || row > maxRows()) return;
    RowData& r = rows_[static_cast<size_t>(row)];
    if (!r.userChanged) r.userChanged = std::make_unique<std::vector<int>>();
    if (std::find(r.userChanged->begin(), r.userChanged->end(), col) == r.userChanged->end())
        r.userChanged->push_back(col);
}

bool SpreadModel::userChanged(int col, int row) const
{
    if (col < 0 || row < 0 || col > maxCols() || row > maxRows()) return false;
    const RowData& r = rows_[static_cast<size_t>(row)];
    return r.userChanged && std::find(r.userChanged->begin(), r.userChanged->end(), col) != r.userChanged->end();
}

void SpreadModel::forgetUserChange(RowData& r, int col)
{
    if (!r.userChanged) return;
    std::erase(*r.userChanged, col);
    // Dropping the empty list brings the row back to the state of one without marks, at the cost
    // of a single null pointer.
    if (r.userChanged->empty()) r.userChanged.reset();
}

// Takes over the caller's reference to h: the cell owns it from here, and the reference the cell
// held before is given back.
void SpreadModel::store(int col, int row, Handle h)
{
    RowData& r = rows_[row];
    // Whatever the program writes is the program's, the user's change of it gone.
    forgetUserChange(r, col);
    if (!r.cells) {
        // Writing empty to a row without cells changes nothing, so the array is not allocated for
        // it.
        if (h == CellTexts::kEmpty) return;
        r.cells = std::make_unique<Handle[]>(width());
    }
    Handle& slot = r.cells[col];
    const Handle old = slot;
    // The new handle is in its cell before maybeCompact is called, since compactTexts carries over
    // just the handles it finds in the rows.
    slot = h;
    if (CellTexts::isPooled(old)) {
        texts_.release(old);
        maybeCompact();
    }
}

void SpreadModel::setRaw(int col, int row, QStringView text) { store(col, row, texts_.make(text)); }

void SpreadModel::setNumber(int col, int row, double v)
{
    const CellStyle& s = style(col, row);
    Handle h;
    // A value that makeNumber can pack needs no text of its own; any other is stored as the text
    // storedNumber writes for it.
    if (CellTexts::makeNumber(v, s.decimalPlaces, &h)) store(col, row, h);
    else setRaw(col, row, storedNumber(s, v));
}

bool SpreadModel::numberValue(int col, int row, double* out) const
{
    const Handle h = handle(col, row);
    const CellStyle& s = style(col, row);
    // The packed value is used directly when parsing its text would give the same number;
    // otherwise the text is parsed by the cell's own characters. An empty cell or text that is no
    // number gives false.
    if (CellTexts::isNumber(h) && readsPackedNumbers(s)) return CellTexts::numberValue(h, out);
    if (h == CellTexts::kEmpty) return false;
    return parseNumber(s, texts_.text(h), out);
}

void SpreadModel::setStyleIndex(int col, int row, std::uint32_t index)
{
    // Leaving early when nothing changes saves the row from getting a style array, which would cut
    // it off from its columns' styles.
    if (styleIndex(col, row) == index) return;
    stylesOf(row)[col] = index;
}

// Applies change to the styles of a block, with the bounds in the order col1, col2, row1, row2. A
// negative column bound is taken as columns 1 to the last, a negative row bound likewise. Since
// change runs once per distinct old style and its result is reused, it must depend on the record
// alone and not on which cell is being handled.
void SpreadModel::changeStyle(int col1, int col2, int row1, int row2, const std::function<void(CellStyle&)>& change)
{
    const bool allCols = col1 < 0 || col2 < 0;
    const bool allRows = row1 < 0 || row2 < 0;
    if (allCols) {
        col1 = 1;
        col2 = maxCols();
    }
    if (allRows) {
        row1 = 1;
        row2 = maxRows();
    }
    if (col1 > col2) std::swap(col1, col2);
    if (row1 > row2) std::swap(row1, row2);
    col1 = std::max(col1, 0);
    row1 = std::max(row1, 0);
    col2 = std::min(col2, maxCols());
    row2 = std::min(row2, maxRows());

    // One changed record per distinct old record: bulk changes intern rarely.
    std::unordered_map<std::uint32_t, std::uint32_t> memo;
    auto changed = [&](std::uint32_t old) {
        auto it = memo.find(old);
        if (it != memo.end()) return it->second;
        // Works on a copy, because other cells outside the block may point at the same shared
        // record.
        CellStyle s = styles_[old];
        change(s);
        const std::uint32_t idx = intern(s);
        memo.emplace(old, idx);
        return idx;
    };

    if (allRows) {
        // With all rows chosen, the columns themselves take the new style, so rows without an
        // array follow at once and rows added later do as well. If all columns are chosen too,
        // gridStyle_ changes, and with it the columns blankCol makes later.
        for (int c = col1; c <= col2; ++c) cols_[c].style = changed(cols_[c].style);
        if (allCols) gridStyle_ = changed(gridStyle_);
    }
    for (int r = row1; r <= row2; ++r) {
        RowData& row = rows_[r];
        if (!row.styles) {
            // A row without settings of its own follows its columns, which were changed above.
            if (allRows && r > 0) continue;
            // It gets settings of its own only where the change makes a difference.
            bool differs = false;
            for (int c = col1; c <= col2 && !differs; ++c) {
                const std::uint32_t was = defaultStyle(c, r);
                differs = changed(was) != was;
            }
            if (!differs) continue;
            stylesOf(r);
        }
        // Rows with an array of their own do not see the column change above and are changed cell
        // by cell.
        for (int c = col1; c <= col2; ++c) row.styles[c] = changed(row.styles[c]);
    }
}

// The number of rows stays the same: the last row drops off to make room. With 10 rows and row 3,
// the old row 10 is released and rows 3 to 9 become 4 to 10.
void SpreadModel::insertRowAt(int row)
{
    if (row < 1 || row > maxRows()) return;
    releaseRow(rows_.back());
    rows_.pop_back();
    rows_.insert(rows_.begin() + row, blankRow());
    maybeCompact();
}

// Rows below move up by one and a blank row is added at the end, so the number of rows stays the
// same.
void SpreadModel::deleteRowAt(int row)
{
    if (row < 1 || row > maxRows()) return;
    releaseRow(rows_[row]);
    rows_.erase(rows_.begin() + row);
    rows_.push_back(blankRow());
    maybeCompact();
}

void SpreadModel::insertColAt(int col)
{
    if (col < 1 || col > maxCols()) return;
    cols_.pop_back();
    cols_.insert(cols_.begin() + col, blankCol());
    const size_t w = width();
    for (size_t r = 0; r < rows_.size(); ++r) {
        RowData& row = rows_[r];
        // The marks are kept by column number, which would point at the wrong cells once the
        // columns shift.
        row.userChanged.reset();
        if (row.cells) {
            Handle* cells = row.cells.get();
            texts_.release(cells[w - 1]);
            // The ranges overlap and move right, so the copy has to run from the back. With w 5
            // and col 2, cells 2 and 3 go to 3 and 4, and the old cell 4 was released just before.
            std::copy_backward(cells + col, cells + w - 1, cells + w);
            // The handle here now lives one cell further on, so the slot is emptied without a
            // release.
            cells[col] = CellTexts::kEmpty;
        }
        if (row.styles) {
            std::uint32_t* styles = row.styles.get();
            std::copy_backward(styles + col, styles + w - 1, styles + w);
            styles[col] = r == 0 ? headerStyle_ : gridStyle_;
        }
    }
    maybeCompact();
}

void SpreadModel::deleteColAt(int col)
{
    if (col < 1 || col > maxCols()) return;
    cols_.erase(cols_.begin() + col);
    cols_.push_back(blankCol());
    const size_t w = width();
    for (size_t r = 0; r < rows_.size(); ++r) {
        RowData& row = rows_[r];
        row.userChanged.reset();
        if (row.cells) {
            Handle* cells = row.cells.get();
            texts_.release(cells[col]);
            // Moving left, a forward copy is right for the overlapping ranges. The last slot then
            // still repeats its neighbour's handle and is emptied without a release, because the
            // reference moved along.
            std::copy(cells + col + 1, cells + w, cells + col);
            cells[w - 1] = CellTexts::kEmpty;
        }
        if (row.styles) {
            std::uint32_t* styles = row.styles.get();
            std::copy(styles + col + 1, styles + w, styles + col);
            styles[w - 1] = r == 0 ? headerStyle_ : gridStyle_;
        }
    }
    maybeCompact();
}

// Copies the block first, then clears the source cells that the destination does not cover. Moving
// columns 1 to 3 to column 2 in the same row clears column 1, while 2 and 3 keep what was just
// moved into them.
void SpreadModel::moveBlock(int col1, int col2, int row1, int row2, int destCol, int destRow)
{
    copyBlock(col1, col2, row1, row2, destCol, destRow);
    if (col1 > col2) std::swap(col1, col2);
    if (row1 > row2) std::swap(row1, row2);
    const int dc = destCol - col1, dr = destRow - row1;
    for (int r = std::max(row1, 0); r <= std::min(row2, maxRows()); ++r) {
        RowData& row = rows_[r];
        for (int c = std::max(col1, 0); c <= std::min(col2, maxCols()); ++c) {
            // Cells that the block now covers keep what was moved into them.
            if (c >= col1 + dc && c <= col2 + dc && r >= row1 + dr && r <= row2 + dr) continue;
            if (row.cells) {
                texts_.release(row.cells[c]);
                row.cells[c] = CellTexts::kEmpty;
            }
            forgetUserChange(row, c);
            // In a row with its own styles the vacated cell goes back to the default for its
            // place; a row without an array shows that already.
            if (row.styles) row.styles[c] = defaultStyle(c, r);
        }
    }
    maybeCompact();
}

void SpreadModel::copyBlock(int col1, int col2, int row1, int row2, int destCol, int destRow)
{
    if (col1 > col2) std::swap(col1, col2);
    if (row1 > row2) std::swap(row1, row2);
    col1 = std::max(col1, 0);
    row1 = std::max(row1, 0);
    col2 = std::min(col2, maxCols());
    row2 = std::min(row2, maxRows());
    if (col1 > col2 || row1 > row2) return;
    struct Item {
        Handle text;
        std::uint32_t style;
    };
    // The whole block is read before anything is written, since source and destination may overlap
    // and a direct copy could read cells it had already overwritten.
    std::vector<Item> buffer;
    buffer.reserve(static_cast<size_t>(col2 - col1 + 1) * (row2 - row1 + 1));
    for (int r = row1; r <= row2; ++r)
        for (int c = col1; c <= col2; ++c) {
            const Handle h = handle(c, r);
            // The source cell keeps its own reference, so the copy needs another one. It ends up
            // in the destination cell through store, or is released below if that cell lies
            // outside the grid.
            texts_.retain(h);
            buffer.push_back({h, styleIndex(c, r)});
        }
    size_t i = 0;
    for (int r = row1; r <= row2; ++r) {
        for (int c = col1; c <= col2; ++c, ++i) {
            const int dc = destCol + (c - col1), dr = destRow + (r - row1);
            if (dc < 0 || dr < 0 || dc > maxCols() || dr > maxRows()) {
                texts_.release(buffer[i].text);
                continue;
            }
            store(dc, dr, buffer[i].text);
            setStyleIndex(dc, dr, buffer[i].style);
        }
    }
    maybeCompact();
}

// Sets a function that supplies the sort text of a column in place of its cell text; an empty
// function takes it away again.
void SpreadModel::setSortText(int col, std::function<QString(int row)> text)
{
    if (text) sortTexts_[col] = std::move(text);
    else sortTexts_.erase(col);
}

// Sorts by a list of column and direction pairs, where the first pair that tells two rows apart
// decides. Direction 2 is descending and any other value ascending. Header row 0 does not take
// part, and rows that compare equal keep their order because the sort is stable.
void SpreadModel::sortRows(int col1, int col2, int row1, int row2, const std::vector<std::pair<int, int>>& keys)
{
    if (col1 < 0 || col2 < 0) {
        col1 = 1;
        col2 = maxCols();
    }
    if (row1 < 0 || row2 < 0) {
        row1 = 1;
        row2 = maxRows();
    }
    if (col1 > col2) std::swap(col1, col2);
    if (row1 > row2) std::swap(row1, row2);
    row1 = std::max(row1, 1);
    col1 = std::max(col1, 1);
    row2 = std::min(row2, maxRows());
    col2 = std::min(col2, maxCols());
    if (row1 >= row2 || col1 > col2) return;

    const size_t n = static_cast<size_t>(row2 - row1 + 1);
    // Every key cell read once: its text, and its number where it reads as one.
    struct Key {
        QString text;
        double number = 0;
        bool isNumber = false;
    };
    struct Column {
        int dir;
        std::vector<Key> cells;
    };
    std::vector<Column> columns;
    for (const auto& [col, dir] : keys) {
        // A key column outside the grid is passed over and the remaining keys still count.
        if (col < 1 || col > maxCols()) continue;
        Column k{dir, std::vector<Key>(n)};
        const auto sortText = sortTexts_.find(col);
        for (size_t i = 0; i < n; ++i) {
            const int r = row1 + static_cast<int>(i);
            Key& key = k.cells[i];
            if (sortText != sortTexts_.end()) {
                // isNumber stays false here, so supplied texts are compared as text and "10" comes
                // before "9". Cell texts that both read as numbers are compared by value, which
                // puts 9 first.
                key.text = sortText->second(r);
                continue;
            }
            key.text = raw(col, r);
            if (!key.text.isEmpty()) key.isNumber = numberValue(col, r, &key.number);
        }
        columns.push_back(std::move(k));
    }
    std::vector<int> order(n);
    // order[i] is the offset of the old row that ends up at place i, so the sort moves small
    // integers and not the rows.
    for (size_t i = 0; i < n; ++i) order[i] = static_cast<int>(i);
    QCollator collator(QLocale(QLocale::Japanese, QLocale::Japan));
    collator.setNumericMode(false);
    auto compareCell = [&](const Key& a, const Key& b) {
        // Two empty cells are equal, and an empty one counts as greater than a filled one, which
        // puts it last.
        if (a.text.isEmpty() || b.text.isEmpty())
            return a.text.isEmpty() == b.text.isEmpty() ? 0 : (a.text.isEmpty() ? 1 : -1);
        if (a.isNumber && b.isNumber) return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
        return collator.compare(a.text, b.text);
    };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        for (const Column& k : columns) {
            const Key& ka = k.cells[static_cast<size_t>(a)];
            const Key& kb = k.cells[static_cast<size_t>(b)];
            int cmp = compareCell(ka, kb);
            // Empty cells stay at the end whatever the order.
            const bool emptyInvolved = ka.text.isEmpty() != kb.text.isEmpty();
            if (k.dir == 2 && !emptyInvolved) cmp = -cmp;
            if (cmp != 0) return cmp < 0;
        }
        return false;
    });
    if (col1 == 1 && col2 == maxCols()) {
        // Whole rows: move the row records, heights and hidden flags along.
        std::vector<RowData> moved;
        moved.reserve(n);
        // The records are moved out first, because a row's new place may still hold a row needed
        // later. The header cell in column 0, the styles and the user change marks travel with the
        // record.
        for (int i : order) moved.push_back(std::move(rows_[static_cast<size_t>(row1 + i)]));
        for (size_t i = 0; i < n; ++i) rows_[static_cast<size_t>(row1) + i] = std::move(moved[i]);
        return;
    }
    // Part of the rows: the cells of the sorted columns change places, each kept once.
    std::vector<Handle> texts(n);
    std::vector<std::uint32_t> styles(n);
    for (int c = col1; c <= col2; ++c) {
        for (size_t i = 0; i < n; ++i) {
            // The column is read completely before it is written back. The handles are just
            // rearranged within it, each ending up in one cell again, so nothing is retained or
            // released.
            texts[i] = handle(c, row1 + order[i]);
            styles[i] = styleIndex(c, row1 + order[i]);
        }
        for (size_t i = 0; i < n; ++i) {
            const int r = row1 + static_cast<int>(i);
            // Writing only on a difference spares a row without cells from getting an array just
            // to hold an empty handle.
            if (texts[i] != handle(c, r)) cellsOf(r)[c] = texts[i];
            setStyleIndex(c, r, styles[i]);
            // The cells changed places without their rows: the program's now.
            forgetUserChange(rows_[static_cast<size_t>(r)], c);
        }
    }
}

// Finds the last row with content by searching from the bottom. Text in header column 0 does not
// count, and 0 means no row has any.
int SpreadModel::dataRowCount() const
{
    for (int r = maxRows(); r >= 1; --r) {
        const RowData& row = rows_[r];
        if (!row.cells) continue;
        for (size_t c = 1; c < width(); ++c)
            if (row.cells[c] != CellTexts::kEmpty) return r;
    }
    return 0;
}

std::size_t SpreadModel::cellBytes() const
{
    // Counts reserved capacity and not just the part in use. The shared style records are not in
    // the sum.
    std::size_t bytes = rows_.capacity() * sizeof(RowData) + cols_.capacity() * sizeof(ColData) + texts_.bytes();
    for (const RowData& r : rows_) {
        if (r.cells) bytes += width() * sizeof(Handle);
        if (r.styles) bytes += width() * sizeof(std::uint32_t);
        if (r.userChanged) bytes += sizeof(std::vector<int>) + r.userChanged->capacity() * sizeof(int);
    }
    return bytes;
}

// Takes cell numbers in the order column, row, column, row. A negative start means the first and a
// negative end the last, so (-1, 3, -1, 3) reports all of row 3, which is model row 2.
void SpreadModel::notifyChanged(int col1, int row1, int col2, int row2)
{
    if (maxRows() == 0 || maxCols() == 0) return;
    // Bulk fills write millions of cells; with nobody listening there is nothing to say.
    static const QMetaMethod signal = QMetaMethod::fromSignal(&SpreadModel::dataChanged);
    if (!isSignalConnected(signal)) return;
    auto clampRow = [&](int r) { return std::clamp(r < 0 ? 1 : r, 1, maxRows()) - 1; };
    auto clampCol = [&](int c) { return std::clamp(c < 0 ? 1 : c, 1, maxCols()) - 1; };
    const int r2 = row2 < 0 ? maxRows() - 1 : clampRow(row2);
    const int c2 = col2 < 0 ? maxCols() - 1 : clampCol(col2);
    emit dataChanged(index(clampRow(row1), clampCol(col1)), index(r2, c2), {Qt::DisplayRole});
}

// Reads text as a number by the cell's own characters and writes out only on success. With ',' as
// separator, "¥1,234.50" becomes "1234.50" in the buffer and gives 1234.5.
bool parseNumber(const CellStyle& s, const QString& text, double* out)
{
    // A hand-rolled scan into a byte buffer: locale-free and without allocations,
    // since a bulk fill reads every number cell through here.
    char buf[64];
    int n = 0;
    for (QChar ch : text) {
        char16_t u = ch.unicode();
        if (u == u' ' || u == u'\t' || u == u'\u3000') continue;
        // Tested before the separator, so a character set as both counts as the decimal point.
        if (u == s.decimalChar) {
            if (n >= 63) return false;
            buf[n++] = '.';
            continue;
        }
        if (u == s.separatorChar) continue;
        if (u == s.currencyChar || u == u'\\' || u == u'\u00A5' || u == u'\uFFE5') continue;
        // Full-width digits and the other minus signs are turned into ASCII before the test that
        // rejects characters from 128 up.
        if (u >= 0xFF10 && u <= 0xFF19) u = static_cast<char16_t>(u - 0xFF10 + u'0');  // full-width digits
        if (u == 0xFF0D || u == 0x2212) u = u'-';
        if (u >= 128 || n >= 63) return false;
        buf[n++] = static_cast<char>(u);
    }
    if (n == 0) return false;
    const char* first = buf;
    // from_chars does not accept a leading plus sign, so it is stepped over.
    if (*first == '+') ++first;
    double v = 0;
    const auto [end, ec] = std::from_chars(first, buf + n, v);
    // The whole buffer has to be used, so "12a" fails instead of giving 12. The finite test is
    // needed because from_chars also reads "inf" and "nan".
    if (ec != std::errc() || end != buf + n || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

namespace {
// Already in stored form: an optional minus, digits without a leading zero, and at
// most `places` decimals not ending in 0.
bool canonicalNumber(const QString& t, int places)
{
    const qsizetype n = t.size();
    qsizetype i = 0;
    if (i < n && t[i] == u'-') ++i;
    const qsizetype digitsStart = i;
    while (i < n && t[i] >= u'0' && t[i] <= u'9') ++i;
    const qsizetype intDigits = i - digitsStart;
    if (intDigits == 0 || (intDigits > 1 && t[digitsStart] == u'0') || intDigits > 15) return false;
    if (i == n) return !(t[0] == u'-' && intDigits == 1 && t[digitsStart] == u'0');
    if (t[i] != u'.') return false;
    ++i;
    const qsizetype fracStart = i;
    while (i < n && t[i] >= u'0' && t[i] <= u'9') ++i;
    const qsizetype fracDigits = i - fracStart;
    return i == n && fracDigits > 0 && fracDigits <= places && t[n - 1] != u'0';
}
}  // namespace

namespace {
QString formatValue(const CellStyle& s, double v)
{
    // Rounds to the cell's decimals first and builds the rest from those digits, so 1234567.5 with
    // two places and a ',' separator gives "1,234,567.50".
    const int places = std::clamp<int>(s.decimalPlaces, 0, 15);
    QString digits = QString::number(std::fabs(v), 'f', places);
    QString intPart = digits, frac;
    const qsizetype dot = digits.indexOf(u'.');
    if (dot >= 0) {
        intPart = digits.left(dot);
        frac = digits.mid(dot + 1);
    }
    if (s.separator && intPart.size() > 3) {
        QString grouped;
        const qsizetype n = intPart.size();
        for (qsizetype i = 0; i < n; ++i) {
            // A separator goes before each digit that has a multiple of three digits left from
            // itself on: for seven digits, before the second and the fifth.
            if (i > 0 && (n - i) % 3 == 0) grouped += QChar(s.separatorChar);
            grouped += intPart[i];
        }
        intPart = grouped;
    }
    QString out;
    static const QRegularExpression nonZero(QStringLiteral("[1-9]"));
    // The sign depends on the rounded digits, so -0.004 with two places shows "0.00" without a
    // minus.
    const bool negative = v < 0 && digits.contains(nonZero);
    if (negative) out += u'-';
    if (s.money) out += QChar(s.currencyChar);
    out += intPart;
    if (!frac.isEmpty()) {
        out += QChar(s.decimalChar);
        out += frac;
    }
    return out;
}

// A packed number as the cell shows it, written from its digits: the same text as
// formatValue gives for its value while the shown digits stay within the 15 a
// double holds exactly; false beyond that.
bool formatPacked(const CellStyle& s, CellTexts::Handle h, QString* out)
{
    const int places = std::clamp<int>(s.decimalPlaces, 0, 15);
    const int own = CellTexts::numberPlaces(h);
    std::uint64_t m = CellTexts::numberDigits(h);
    // More decimals than the cell shows would need rounding, which is left to formatValue by
    // returning false.
    if (own > places) return false;
    // Digits are collected from the last to the first. For 12.5 the number is 125 with own 1,
    // giving 5, 2, 1 and whole 2; with two places this is written as "12", the point, "5" and a
    // filling "0". For 0.05 the 5 is padded to three digits, giving "0.05".
    char16_t digits[24];
    int n = 0;
    do {
        digits[n++] = char16_t(u'0' + m % 10);
        m /= 10;
    } while (m != 0);
    while (n < own + 1) digits[n++] = u'0';  // a leading zero before the decimals
    const int whole = n - own;
    if (whole + places > 15) return false;
    char16_t buf[64];
    int k = 0;
    if (CellTexts::numberNegative(h) && CellTexts::numberDigits(h) != 0) buf[k++] = u'-';
    if (s.money) buf[k++] = s.currencyChar;
    for (int i = 0; i < whole; ++i) {
        if (s.separator && i > 0 && (whole - i) % 3 == 0) buf[k++] = s.separatorChar;
        buf[k++] = digits[n - 1 - i];
    }
    if (places > 0) {
        buf[k++] = s.decimalChar;
        for (int i = 0; i < own; ++i) buf[k++] = digits[own - 1 - i];
        for (int i = own; i < places; ++i) buf[k++] = u'0';
    }
    *out = QString(reinterpret_cast<const QChar*>(buf), k);
    return true;
}

}  // namespace

QString formatNumber(const CellStyle& s, const QString& raw)
{
    double v = 0;
    // Text that does not read as a number is shown as it is.
    if (!parseNumber(s, raw, &v)) return raw;
    return formatValue(s, v);
}

QString SpreadModel::displayText(int col, int row) const
{
    const Handle h = handle(col, row);
    const CellStyle& s = style(col, row);
    switch (s.type) {
    case kTypeFloat:
    case kTypeNumber: {
        if (h == CellTexts::kEmpty) return QString();
        double v = 0;
        if (CellTexts::isNumber(h) && readsPackedNumbers(s)) {
            QString shown;
            // The quick way from the packed digits comes first; formatValue takes over where it
            // declines.
            if (formatPacked(s, h, &shown)) return shown;
            if (CellTexts::numberValue(h, &v)) return formatValue(s, v);
        }
        return formatNumber(s, texts_.text(h));
    }
    case kTypeCheck: return QString();
    case kTypeButton: return s.buttonText;
    case kTypeEdit:
        // Shows one star per character, so the length of the text can still be seen but not the
        // text.
        if (s.password) return QString(texts_.text(h).size(), u'*');
        return texts_.text(h);
    default: return texts_.text(h);
    }
}

// Writes a value rounded to the cell's decimals in stored form, with '.' as the point whatever
// decimalChar is and without separators or trailing zeros.
QString storedNumber(const CellStyle& s, double v)
{
    const int places = std::clamp<int>(s.decimalPlaces, 0, 15);
    static const double scales[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double scaled = std::round(v * scales[places]);
    // Below 2^52 the rounded value is a whole number of the last decimal place and
    // the nearest double to it lies within half a place, so its digits are those of
    // that whole number: write them directly instead of through the general
    // double-to-text conversion (a bulk fill stores millions of numbers).
    if (std::fabs(scaled) < 4503599627370496.0) {
        std::int64_t n = static_cast<std::int64_t>(scaled);
        if (n == 0) return QStringLiteral("0");
        const bool negative = n < 0;
        std::uint64_t u = negative ? std::uint64_t(-n) : std::uint64_t(n);
        char16_t buf[40];
        // The text is built backwards from the end of the buffer. With two places 1234.5 is scaled
        // to 123450; one zero is dropped, leaving 12345 with one decimal, which is written as
        // "1234.5".
        char16_t* end = buf + sizeof buf / sizeof buf[0];
        char16_t* p = end;
        int frac = places;
        // Trailing zeros of the decimals are not written.
        while (frac > 0 && u % 10 == 0) {
            u /= 10;
            --frac;
        }
        for (int i = 0; i < frac; ++i) {
            *--p = char16_t(u'0' + u % 10);
            u /= 10;
        }
        if (frac > 0) *--p = u'.';
        // Runs at least once, so a value below 1 gets its leading zero: 0.05 is scaled to 5, uses
        // both decimals and comes out as "0.05".
        do {
            *--p = char16_t(u'0' + u % 10);
            u /= 10;
        } while (u != 0);
        if (negative) *--p = u'-';
        return QString(reinterpret_cast<const QChar*>(p), end - p);
    }
    double rounded = scaled / scales[places];
    if (rounded == 0) rounded = 0;  // no "-0"
    QString out = QString::number(rounded, 'f', places);
    // Zeros may be cut only when there is a point; without decimals they belong to the whole
    // number.
    if (out.contains(u'.')) {
        while (out.endsWith(u'0')) out.chop(1);
        if (out.endsWith(u'.')) out.chop(1);
    }
    return out;
}

// Splits the text into groups of digits at any other character, so "2024/1/5" and "2024年1月5日" both
// give three parts. A leading separator or two in a row fail, while one at the end is accepted.
bool parseDate(const CellStyle& s, const QString& text, QDate* out)
{
    QString digits;
    QList<int> parts;
    QString current;
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    for (QChar ch : t) {
        if (ch.isDigit()) current += QChar(u'0' + ch.digitValue());
        else {
            if (current.isEmpty()) return false;
            parts << current.toInt();
            current.clear();
        }
    }
    if (!current.isEmpty()) parts << current.toInt();
    int y = 0, m = 0, d = 0;
    // Eight digits in a row are year, month and day whatever dateFormat says: 20240105 splits into
    // 2024, 1 and 5.
    if (parts.size() == 1 && current.size() == 8) {
        y = parts[0] / 10000;
        m = parts[0] / 100 % 100;
        d = parts[0] % 100;
    } else if (parts.size() == 3) {
        switch (s.dateFormat) {
        case 1:
            m = parts[0];
            d = parts[1];
            y = parts[2];
            break;
        case 2:
            d = parts[0];
            m = parts[1];
            y = parts[2];
            break;
        default:
            y = parts[0];
            m = parts[1];
            d = parts[2];
            break;
        }
        // Two-digit years up to 49 fall in the 2000s and from 50 in the 1900s, so 49 is 2049 and
        // 50 is 1950.
        if (y < 100) y += y < 50 ? 2000 : 1900;
    } else {
        return false;
    }
    const QDate date(y, m, d);
    // QDate rejects days that do not exist, such as 30 February, and out is then left untouched.
    if (!date.isValid()) return false;
    *out = date;
    return true;
}

// Month and day are padded to two digits. With '/' as separator and century set, 5 January 2024
// gives "01/05/2024" in format 1, "05/01/2024" in format 2 and "2024/01/05" otherwise.
QString storedDate(const CellStyle& s, const QDate& date)
{
    const QString sep(QChar(s.dateSeparator));
    const QString year = s.century ? QStringLiteral("%1").arg(date.year(), 4, 10, QChar(u'0'))
                                   : QStringLiteral("%1").arg(date.year() % 100, 2, 10, QChar(u'0'));
    const QString month = QStringLiteral("%1").arg(date.month(), 2, 10, QChar(u'0'));
    const QString day = QStringLiteral("%1").arg(date.day(), 2, 10, QChar(u'0'));
    switch (s.dateFormat) {
    case 1: return month + sep + day + sep + year;
    case 2: return day + sep + month + sep + year;
    default: return year + sep + month + sep + day;
    }
}

// Both limits are inclusive, and one that does not read as yyyyMMdd sets no bound. normalized does
// not make this check, so a date outside the range still gets its stored form there.
bool dateInRange(const CellStyle& s, const QDate& date)
{
    const QDate min = QDate::fromString(s.dateMin, QStringLiteral("yyyyMMdd"));
    const QDate max = QDate::fromString(s.dateMax, QStringLiteral("yyyyMMdd"));
    return (!min.isValid() || date >= min) && (!max.isValid() || date <= max);
}

// Returns the form in which text should be stored in this cell, without writing it. What comes
// back depends on the cell's type at the time of the call.
QString SpreadModel::normalized(int col, int row, const QString& text) const
{
    const CellStyle& s = style(col, row);
    switch (s.type) {
    case kTypeFloat:
    case kTypeNumber: {
        const int placesWanted = std::clamp<int>(s.decimalPlaces, 0, 15);
        if (canonicalNumber(text, placesWanted)) return text;
        if (text.trimmed().isEmpty()) return QString();
        double v = 0;
        // Unlike a date cell, a number cell does not keep text it cannot read; the result is
        // empty.
        if (!parseNumber(s, text, &v)) return QString();
        return storedNumber(s, v);
    }
    case kTypeDate: {
        // A text that reads as a date takes the cell's form; any other text stays.
        QDate date;
        return parseDate(s, text, &date) ? storedDate(s, date) : text;
    }
    case kTypeCheck: {
        const QString t = text.trimmed();
        if (t.isEmpty()) return QString();
        if (t.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0) return QStringLiteral("1");
        if (t.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0) return QStringLiteral("0");
        bool ok = false;
        const double v = t.toDouble(&ok);
        // A check cell comes down to "1", "0" or empty: any number other than zero counts as
        // checked, and text that is neither a number nor True gives "0".
        return ok && v != 0 ? QStringLiteral("1") : QStringLiteral("0");
    }
    default: return text;
    }
}

}  // namespace grid
