/*
 * Shows and edits a spreadsheet-like grid whose texts, styles and sizes are kept in a SpreadModel.
 * Program calls work on a current column and row, or a block, which target() turns into a cell
 * range; -1 stands for a whole axis, and 0 for the header row or column. User input takes another
 * path: keys and clicks move the active cell through userMoveTo, at most one editor widget is open
 * over it, and commitEditor checks the text before userSetCell stores it and emits Change. The
 * text setters write to the model directly and emit no Change.
 */
#include "platform/grid/spread_grid.h"

#include "platform/text/cp932.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <cmath>

namespace grid {

// A plain colour holds red in its lowest byte, so 0x0000FF comes out as pure red. With the top bit
// set, the low byte picks a palette role instead; the palette is read at every call, so such
// colours follow the desktop theme. An index without a case gives the fallback.
QColor toQColor(std::uint32_t color, const QColor& fallback)
{
    if (color == kColorDefault) return fallback;
    if (color & 0x80000000u) {
        const QPalette pal = QApplication::palette();
        switch (color & 0xFFu) {
        case 0x05: return pal.color(QPalette::Base);
        case 0x08: return pal.color(QPalette::Text);
        case 0x0F: return pal.color(QPalette::Button);
        case 0x12: return pal.color(QPalette::ButtonText);
        case 0x0D: return pal.color(QPalette::Highlight);
        case 0x0E: return pal.color(QPalette::HighlightedText);
        case 0x10: return pal.color(QPalette::Dark);
        case 0x11: return pal.color(QPalette::PlaceholderText);
        default: return fallback;
        }
    }
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

namespace {

// Counts in base 26 without a zero digit, which is why col is lowered before each division. For
// 28: 27 % 26 = 1 gives B, 27 / 26 = 1 goes on, 0 gives A, so the result is AB. Zero or less gives
// an empty text.
QString columnLetters(int col)
{
    QString s;
    while (col > 0) {
        --col;
        s.prepend(QChar(u'A' + col % 26));
        col /= 26;
    }
    return s;
}

// Splitting an empty text would yield one empty item, so an empty list is answered separately and
// counts as having no items.
QStringList comboItems(const QString& list)
{
    if (list.isEmpty()) return {};
    return list.split(u'\t');
}

}  // namespace

SpreadGrid::SpreadGrid(QWidget* parent) : QAbstractScrollArea(parent), model_(new SpreadModel(this))
{
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills the whole viewport itself, so Qt does not need to erase it first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Move events are needed without a pressed button too, because mouseMoveEvent shows the resize
    // cursor over column edges.
    viewport()->setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont f = font();
    // Fixed-pitch fonts come first: column widths are counted in characters, and cellTextPixels
    // relies on all digits being equally wide.
    f.setFamilies({QStringLiteral("IPAGothic"), QStringLiteral("IPAexGothic"), f.family()});
    setFont(f);
}

SpreadGrid::~SpreadGrid() = default;

// ---------------------------------------------------------------- addressing

SpreadGrid::Range SpreadGrid::target() const
{
    Range r{col_, col_, row_, row_, false, false};
    if (blockMode_) {
        r.c2 = col2_;
        r.r2 = row2_;
    }
    // A -1 on either end widens the range to the whole axis, counted from 1. In a grid that has
    // cells, the header row and column are therefore reached only by naming 0.
    r.allCols = r.c1 == -1 || r.c2 == -1;
    r.allRows = r.r1 == -1 || r.r2 == -1;
    if (r.allCols) { r.c1 = 1; r.c2 = MaxCols(); }
    if (r.allRows) { r.r1 = 1; r.r2 = MaxRows(); }
    if (r.c1 > r.c2) std::swap(r.c1, r.c2);
    if (r.r1 > r.r2) std::swap(r.r1, r.r2);
    // Clamping comes after the swap on purpose: column 12 in a grid of 10 becomes 12 to 10, and
    // callers take a start beyond the end as an empty range. Clamping first and swapping
    // afterwards would make a valid range of it.
    r.c1 = std::max(r.c1, 0);
    r.r1 = std::max(r.r1, 0);
    r.c2 = std::min(r.c2, MaxCols());
    r.r2 = std::min(r.r2, MaxRows());
    return r;
}

// Reads at the current address and ignores the block. A whole column answers with its column
// style, a whole row with the style of its first cell, and an address outside the grid with the
// grid style, so a caller gets a valid reference in every case.
const CellStyle& SpreadGrid::readStyle() const
{
    const int c = col_, r = row_;
    if (c == -1 && r == -1) return model_->gridStyle();
    if (r == -1) return (c >= 1 && c <= MaxCols()) ? model_->columnStyle(c) : model_->gridStyle();
    if (c == -1) return (MaxCols() >= 1 && r >= 0 && r <= MaxRows()) ? model_->style(1, r) : model_->gridStyle();
    if (c < 0 || r < 0 || c > MaxCols() || r > MaxRows()) return model_->gridStyle();
    return model_->style(c, r);
}

void SpreadGrid::change(const std::function<void(CellStyle&)>& f)
{
    const Range r = target();
    if (r.c1 > r.c2 || r.r1 > r.r2) return;
    // Whole axes are handed on as -1, so the model can tell "all rows" from a block that merely
    // covers them. This works before the grid has rows: 1 to 0 is swapped and clamped to 0 to 0,
    // which does not count as empty above.
    model_->changeStyle(r.allCols ? -1 : r.c1, r.allCols ? -1 : r.c2, r.allRows ? -1 : r.r1, r.allRows ? -1 : r.r2,
                        f);
    model_->notifyChanged(r.c1, r.r1, r.c2, r.r2);
    changed();
}

void SpreadGrid::changed()
{
    // While redraw is off the repaint is skipped; SetReDraw(true) makes up for it with a full one.
    if (redraw_) viewport()->update();
}

void SpreadGrid::SetMaxCols(int n)
{
    model_->setMaxCols(n);
    activeCol_ = std::clamp(activeCol_, 0, std::max(MaxCols(), 0));
    // std::clamp requires its upper bound not to lie below the lower one, hence the max: with 2
    // columns and 3 frozen, both bounds are 4 and leftCol_ lands just past the grid.
    leftCol_ = std::clamp(leftCol_, colsFrozen_ + 1, std::max(MaxCols(), colsFrozen_ + 1));
    updateScrollBars();
    changed();
}

void SpreadGrid::SetMaxRows(int n)
{
    // An editor on a row that is about to vanish is closed without storing its text, since its
    // cell will no longer exist.
    if (isEditing() && editRow_ > n) cancelEditor();
    model_->setMaxRows(n);
    if (rowHeaderAuto_) {
        // Row numbers fit their column until the program sets its width.
        const int digits = static_cast<int>(QString::number(std::max(1, MaxRows())).size());
        // The width is in characters and leaves some room around the digits: 1000 rows need 4 +
        // 1.5 = 5.5, while 99 rows would need 3.5 and get the minimum of 4.
        model_->setColWidth(0, std::max(4.0, digits + 1.5));
    }
    activeRow_ = std::clamp(activeRow_, 0, std::max(MaxRows(), 0));
    // Row 0 is the header, so the first data row becomes active as soon as there is one.
    if (activeRow_ == 0 && MaxRows() > 0) activeRow_ = 1;
    topRow_ = std::clamp(topRow_, 1, std::max(MaxRows(), 1));
    QSet<int> keep;
    for (int r : selectedRows_)
        if (r <= n) keep.insert(r);
    selectedRows_ = keep;
    updateScrollBars();
    changed();
}

void SpreadGrid::Action(int code)
{
    switch (code) {
    case kActionActiveCell: {
        // Moves the active cell on behalf of the program: unlike userMoveTo it emits neither
        // LeaveCell nor LeaveRow, so handlers cannot refuse the move. An address outside the grid,
        // or one with -1, is ignored.
        if (col_ < 0 || row_ < 0 || col_ > MaxCols() || row_ > MaxRows()) return;
        if (isEditing()) commitEditor();
        activeCol_ = col_;
        activeRow_ = row_;
        ensureVisible(activeCol_, activeRow_);
        changed();
        return;
    }
    case kActionSelectBlock: {
        selCol1_ = col_;
        selCol2_ = col2_;
        selRow1_ = row_;
        selRow2_ = row2_;
        // A -1 on one end is copied to the other, so that painting and copying need to test only
        // the first end to recognise whole columns or rows.
        if (selCol1_ == -1 || selCol2_ == -1) selCol1_ = selCol2_ = -1;
        if (selRow1_ == -1 || selRow2_ == -1) selRow1_ = selRow2_ = -1;
        hasSelection_ = true;
        changed();
        return;
    }
    case kActionClear:
    case kActionClearText: {
        // Both codes do the same here: they empty the texts of the target range and leave its
        // styles as they are.
        const Range r = target();
        setTextIn(r, QString(), false);
        return;
    }
    case kActionDeleteCol:
        if (col_ >= 1 && col_ <= MaxCols()) {
            // The open editor remembers its cell by number. Once columns or rows shift, those
            // numbers would name another cell, so the edit is dropped before each insertion or
            // deletion.
            if (isEditing()) cancelEditor();
            model_->deleteColAt(col_);
            model_->notifyChanged(col_, 0, -1, -1);
            changed();
        }
        return;
    case kActionDeleteRow:
        if (row_ >= 1 && row_ <= MaxRows()) {
            if (isEditing()) cancelEditor();
            model_->deleteRowAt(row_);
            model_->notifyChanged(0, row_, -1, -1);
            changed();
        }
        return;
    case kActionInsertCol:
        if (col_ >= 1 && col_ <= MaxCols()) {
            if (isEditing()) cancelEditor();
            model_->insertColAt(col_);
            model_->notifyChanged(col_, 0, -1, -1);
            changed();
        }
        return;
    case kActionInsertRow:
        if (row_ >= 1 && row_ <= MaxRows()) {
            if (isEditing()) cancelEditor();
            model_->insertRowAt(row_);
            model_->notifyChanged(0, row_, -1, -1);
            changed();
        }
        return;
    case kActionSetBorder: {
        // Border settings wait in the pending fields until this action writes all three to the
        // target range. Copies go into the lambda so that it does not depend on the grid's fields
        // while it runs.
        const std::uint32_t color = pendingBorderColor_;
        const int type = pendingBorderType_, style = pendingBorderStyle_;
        change([=](CellStyle& s) {
            s.borderColor = color;
            s.borderType = static_cast<std::int16_t>(type);
            s.borderStyle = static_cast<std::int16_t>(style);
        });
        return;
    }
    case kActionCopyBlock:
    case kActionMoveBlock: {
        int c1 = col_, c2 = col2_, r1 = row_, r2 = row2_;
        if (c1 == -1 || c2 == -1) { c1 = 1; c2 = MaxCols(); }
        if (r1 == -1 || r2 == -1) { r1 = 1; r2 = MaxRows(); }
        // Text still being typed is committed before the model copies or moves anything, so the
        // block includes it and no editor stays open over a cell whose content has changed.
        if (isEditing()) commitEditor();
        if (code == kActionMoveBlock) model_->moveBlock(c1, c2, r1, r2, destCol_, destRow_);
        else model_->copyBlock(c1, c2, r1, r2, destCol_, destRow_);
        model_->notifyChanged(0, 0, -1, -1);
        changed();
        return;
    }
    case kActionClipboardCopy: copyToClipboard(); return;
    case kActionClipboardPaste: pasteFromClipboard(false); return;
    case kActionSort: {
        std::vector<std::pair<int, int>> keys;
        // A key takes part only with a positive column and an order of 1 or 2; unused key slots
        // are passed over.
        for (const auto& [n, key] : sortKeys_)
            if (key.first > 0 && (key.second == 1 || key.second == 2)) keys.push_back(key);
        // Sorting moves rows, so the open edit is stored first, while its row number still names
        // the right row.
        if (isEditing()) commitEditor();
        model_->sortRows(col_, col2_, row_, row2_, keys);
        model_->notifyChanged(0, 0, -1, -1);
        changed();
        return;
    }
    default: return;
    }
}

// ---------------------------------------------------------------- settings

#define GRID_SETTER(Name, Type, field)                                     \
    void SpreadGrid::Set##Name(Type v)                                     \
    {                                                                      \
        change([v](CellStyle& s) { s.field = static_cast<decltype(s.field)>(v); }); \
    }

// Each line expands to a setter that writes one style field over the target range through
// change(). The cast converts to the field's own type, so a setter may take int while the style
// keeps something narrower.
GRID_SETTER(Lock, bool, lock)
GRID_SETTER(ForeColor, std::uint32_t, foreColor)
GRID_SETTER(BackColor, std::uint32_t, backColor)
GRID_SETTER(HAlign, int, hAlign)
GRID_SETTER(VAlign, int, vAlign)
GRID_SETTER(ButtonTextColor, std::uint32_t, buttonTextColor)
GRID_SETTER(TypeCenter, bool, center)
GRID_SETTER(ComboEditable, bool, comboEditable)
GRID_SETTER(EditMaxLength, int, maxLength)
GRID_SETTER(EditCharSet, int, charSet)
GRID_SETTER(EditCharCase, int, charCase)
GRID_SETTER(EditMultiLine, bool, multiLine)
GRID_SETTER(EditPassword, bool, password)
GRID_SETTER(NumberSeparatorChar, char16_t, separatorChar)
GRID_SETTER(NumberCurrencyChar, char16_t, currencyChar)
GRID_SETTER(NumberDecimalChar, char16_t, decimalChar)
GRID_SETTER(NumberDecimalPlaces, int, decimalPlaces)
GRID_SETTER(NumberMoney, bool, money)
GRID_SETTER(NumberSeparator, bool, separator)
GRID_SETTER(DateCentury, bool, century)
GRID_SETTER(DateFormat, int, dateFormat)
GRID_SETTER(DateSeparator, char16_t, dateSeparator)
GRID_SETTER(StaticWordWrap, bool, wordWrap)
#undef GRID_SETTER

void SpreadGrid::SetCellType(int type)
{
    // Only the type is switched; texts already in the cells are not converted here.
    change([type](CellStyle& s) { s.type = static_cast<std::int16_t>(type); });
}
void SpreadGrid::SetButtonText(const QString& text)
{
    change([text](CellStyle& s) { s.buttonText = text; });
}
void SpreadGrid::SetComboList(const QString& list)
{
    change([list](CellStyle& s) { s.comboList = list; });
}
void SpreadGrid::SetNumberMax(const QString& v)
{
    change([v](CellStyle& s) { s.numberMax = v; });
}
void SpreadGrid::SetNumberMin(const QString& v)
{
    change([v](CellStyle& s) { s.numberMin = v; });
}
void SpreadGrid::SetDateMax(const QString& v)
{
    change([v](CellStyle& s) { s.dateMax = v; });
}
void SpreadGrid::SetDateMin(const QString& v)
{
    change([v](CellStyle& s) { s.dateMin = v; });
}

std::uint32_t SpreadGrid::ForeColor() const { return readStyle().foreColor; }
std::uint32_t SpreadGrid::BackColor() const { return readStyle().backColor; }

// ---------------------------------------------------------------- texts

void SpreadGrid::setTextIn(const Range& r, const QString& text, bool)
{
    // An empty target range ends the call before the model hears of a change.
    if (r.c1 > r.c2 || r.r1 > r.r2) return;
    for (int row = r.r1; row <= r.r2; ++row)
        for (int c = r.c1; c <= r.c2; ++c) model_->setRaw(c, row, model_->normalized(c, row, text));
    // One notification covers the whole block, so listeners are not called for each cell.
    model_->notifyChanged(r.c1, r.r1, r.c2, r.r2);
    changed();
}

QString SpreadGrid::Text() const
{
    if (col_ < 0 || row_ < 0 || col_ > MaxCols() || row_ > MaxRows()) return QString();
    const CellStyle& s = model_->style(col_, row_);
    // Numeric cells answer with the number as shown, formatted by their style. Value() returns the
    // stored text for all types, so it is the one to use when formatting would be in the way.
    if (s.type == kTypeFloat || s.type == kTypeNumber) return model_->displayText(col_, row_);
    return model_->raw(col_, row_);
}

void SpreadGrid::SetText(const QString& text) { setTextIn(target(), text, false); }

QString SpreadGrid::Value() const
{
    if (col_ < 0 || row_ < 0 || col_ > MaxCols() || row_ > MaxRows()) return QString();
    return model_->raw(col_, row_);
}

void SpreadGrid::SetValue(const vb::Variant& value) { setTextIn(target(), value.toText(), true); }

bool SpreadGrid::GetText(int col, int row, vb::Variant& out) const
{
    if (col < 0 || row < 0 || col > MaxCols() || row > MaxRows()) {
        // out is set on failure too, so a caller that ignores the result reads an empty text
        // rather than a leftover from an earlier cell.
        out = vb::Variant(QString());
        return false;
    }
    out = vb::Variant(model_->raw(col, row));
    return true;
}

bool SpreadGrid::SetText(int col, int row, const vb::Variant& text)
{
    // Here -1 means a whole row or column as it does in target(), but the address comes from the
    // arguments and the current cell stays as it was. Addresses outside the grid are refused with
    // false instead of being clipped.
    if (col == -1 || row == -1) {
        Range r{col, col, row, row, col == -1, row == -1};
        if (r.allCols) { r.c1 = 1; r.c2 = MaxCols(); }
        if (r.allRows) { r.r1 = 1; r.r2 = MaxRows(); }
        if (r.c1 < 0 || r.r1 < 0 || r.c2 > MaxCols() || r.r2 > MaxRows()) return false;
        setTextIn(r, text.toText(), false);
        return true;
    }
    if (col < 0 || row < 0 || col > MaxCols() || row > MaxRows()) return false;
    const CellStyle& s = model_->style(col, row);
    if (text.isNumber() && (s.type == kTypeFloat || s.type == kTypeNumber))
        model_->setRaw(col, row, storedNumber(s, text.numberValue()));  // no detour through text
    else
        model_->setRaw(col, row, model_->normalized(col, row, text.toText()));
    model_->notifyChanged(col, row, col, row);
    changed();
    return true;
}

void SpreadGrid::SetRowValues(int row, const std::vector<vb::Variant>& values)
{
    if (row < 0 || row > MaxRows()) return;
    // values[0] belongs to column 1. Values beyond the last column are dropped, and columns
    // without a value keep what they hold.
    const int n = std::min<int>(static_cast<int>(values.size()), MaxCols());
    if (n <= 0) return;
    for (int c = 1; c <= n; ++c) {
        const vb::Variant& v = values[static_cast<size_t>(c - 1)];
        const CellStyle& s = model_->style(c, row);
        if (v.isNumber() && (s.type == kTypeFloat || s.type == kTypeNumber))
            model_->setRaw(c, row, storedNumber(s, v.numberValue()));
        else
            model_->setRaw(c, row, model_->normalized(c, row, v.toText()));
    }
    // The row is announced once after all cells are written, not cell by cell.
    model_->notifyChanged(1, row, n, row);
    changed();
}

void SpreadGrid::SetRowTexts(int row, const QStringList& texts)
{
    if (row < 0 || row > MaxRows()) return;
    // Index 0 goes to column 1 here as well; surplus texts are ignored and a short list leaves the
    // remaining cells unchanged.
    const int n = std::min<int>(static_cast<int>(texts.size()), MaxCols());
    for (int c = 1; c <= n; ++c) model_->setRaw(c, row, model_->normalized(c, row, texts[c - 1]));
    changed();
}

// ---------------------------------------------------------------- combo

int SpreadGrid::ComboCount() const { return static_cast<int>(comboItems(readStyle().comboList).size()); }

int SpreadGrid::ComboCurSel() const
{
    if (col_ < 0 || row_ < 0 || col_ > MaxCols() || row_ > MaxRows()) return -1;
    const QString& t = model_->raw(col_, row_);
    if (t.isEmpty()) return -1;
    // No selected index is kept: it is found by looking up the cell's text in its list. The result
    // is therefore -1 for a text that is not an item, and the first position when an item occurs
    // twice.
    return static_cast<int>(comboItems(readStyle().comboList).indexOf(t));
}

void SpreadGrid::SetComboCurSel(int index)
{
    const Range r = target();
    if (r.c1 > r.c2 || r.r1 > r.r2) return;
    for (int row = r.r1; row <= r.r2; ++row)
        for (int c = r.c1; c <= r.c2; ++c) {
            // Every cell looks the index up in its own list, so one index can store different
            // texts across the range. An index outside the list, such as -1, empties the cell.
            const QStringList items = comboItems(model_->style(c, row).comboList);
            model_->setRaw(c, row, index >= 0 && index < items.size() ? items[index] : QString());
        }
    model_->notifyChanged(r.c1, r.r1, r.c2, r.r2);
    changed();
}

QString SpreadGrid::TypeComboBoxString() const
{
    const QStringList items = comboItems(readStyle().comboList);
    if (comboIndex_ >= 0 && comboIndex_ < items.size()) return items[comboIndex_];
    return QString();
}

void SpreadGrid::SetTypeComboBoxString(const QString& item)
{
    const int index = comboIndex_;
    change([index, item](CellStyle& s) {
        QStringList items = comboItems(s.comboList);
        // An index outside the list appends: with items A and B, index 1 replaces B, while index 5
        // gives three items and leaves no gap. Tabs separate the items, so a tab inside one would
        // split it at the next read.
        if (index >= 0 && index < items.size()) items[index] = item;
        else items.append(item);
        s.comboList = items.join(u'\t');
    });
}

// ---------------------------------------------------------------- hidden, sizes

bool SpreadGrid::ColHidden() const
{
    if (col_ < 0 || col_ > MaxCols()) return false;
    return model_->colHidden(col_);
}

void SpreadGrid::SetColHidden(bool hidden)
{
    // Hiding works on entire columns, so the row part of the address plays no role. The block end
    // counts only in block mode, and its two ends may come in either order.
    int c1 = col_, c2 = blockMode_ ? col2_ : col_;
    if (c1 == -1 || c2 == -1) { c1 = 1; c2 = MaxCols(); }
    if (c1 > c2) std::swap(c1, c2);
    for (int c = std::max(c1, 0); c <= std::min(c2, MaxCols()); ++c) model_->setColHidden(c, hidden);
    updateScrollBars();
    changed();
}

bool SpreadGrid::RowHidden() const
{
    if (row_ < 0 || row_ > MaxRows()) return false;
    return model_->rowHidden(row_);
}

void SpreadGrid::SetRowHidden(bool hidden)
{
    // The same rules as for columns apply: the column part of the address is ignored, and -1 on
    // either end means all rows from 1 on.
    int r1 = row_, r2 = blockMode_ ? row2_ : row_;
    if (r1 == -1 || r2 == -1) { r1 = 1; r2 = MaxRows(); }
    if (r1 > r2) std::swap(r1, r2);
    for (int r = std::max(r1, 0); r <= std::min(r2, MaxRows()); ++r) model_->setRowHidden(r, hidden);
    updateScrollBars();
    changed();
}

double SpreadGrid::charPixels() const
{
    // The width of "0" is the unit of all column widths. The fallback of 7 keeps the divisions by
    // this value from dividing by zero.
    const double w = fontMetrics().horizontalAdvance(u'0');
    return w > 0 ? w : 7.0;
}

double SpreadGrid::TextWidth() const
{
    if (col_ < 0 || row_ < 0 || col_ > MaxCols() || row_ > MaxRows()) return 0;
    const QString t = model_->displayText(col_, row_);
    if (t.isEmpty()) return 0;
    // The 6 pixels are the margins of 3 on each side that paintCell leaves around a text. A text
    // of 50 pixels with digits of 7 pixels needs (50 + 6) / 7 = 8 characters.
    return (textPixels(t) + 6) / charPixels();
}

double SpreadGrid::ColWidth(int col) const
{
    if (col < 0 || col > MaxCols()) return model_->defaultColWidth();
    return model_->colWidth(col);
}

void SpreadGrid::SetColWidth(int col, double width)
{
    width = std::max(0.0, width);
    // An explicit width for the row headings ends the automatic sizing that SetMaxRows does.
    // Setting all columns with -1 starts at 1 and so leaves the automatic width in force.
    if (col == 0) rowHeaderAuto_ = false;
    if (col == -1) {
        for (int c = 1; c <= MaxCols(); ++c) model_->setColWidth(c, width);
    } else if (col >= 0 && col <= MaxCols()) {
        model_->setColWidth(col, width);
    }
    updateScrollBars();
    changed();
}

double SpreadGrid::RowHeight(int row) const
{
    if (row < 0 || row > MaxRows()) return model_->defaultRowHeight();
    return model_->rowHeight(row);
}

void SpreadGrid::SetRowHeight(int row, double height)
{
    height = std::max(0.0, height);
    // -1 sets the data rows only; the header height has to be set through row 0.
    if (row == -1) {
        for (int r = 1; r <= MaxRows(); ++r) model_->setRowHeight(r, height);
    } else if (row >= 0 && row <= MaxRows()) {
        model_->setRowHeight(row, height);
    }
    updateScrollBars();
    changed();
}

int SpreadGrid::charAdvance(char16_t ch) const
{
    // One slot exists for each UTF-16 code unit, and -1 marks a character not measured yet.
    // Clamping to 0 to 0x7FFF makes a measured width fit the 16-bit slot and keeps it distinct
    // from that mark.
    if (advances_.empty()) advances_.assign(0x10000, -1);
    std::int16_t& a = advances_[ch];
    if (a < 0) a = static_cast<std::int16_t>(std::clamp(fontMetrics().horizontalAdvance(QChar(ch)), 0, 0x7FFF));
    return a;
}

int SpreadGrid::textPixels(const QString& t) const
{
    // Sum of cached character advances: exact for the grid's fixed-pitch font and
    // fast enough to measure every cell of a large column.
    int width = 0;
    for (QChar ch : t) width += charAdvance(ch.unicode());
    return width;
}

void SpreadGrid::changeEvent(QEvent* e)
{
    // The cached advances belong to the old font; the emptied table is filled again by charAdvance
    // when next needed.
    if (e->type() == QEvent::FontChange) advances_.clear();
    QAbstractScrollArea::changeEvent(e);
}

int SpreadGrid::cellTextPixels(int col, int row) const
{
    const CellStyle& s = model_->style(col, row);
    const QString& raw = model_->raw(col, row);
    // An empty cell takes no width. Buttons are excepted because their caption comes from the
    // style and not from the stored text.
    if (raw.isEmpty() && s.type != kTypeButton) return 0;
    if (row > 0 && col > 0 && (s.type == kTypeFloat || s.type == kTypeNumber)) {
        // The shown number's width from its parts, without writing it out: digits
        // share one advance in the grid's font.
        double v = 0;
        if (!parseNumber(s, raw, &v)) return textPixels(raw);
        const int places = std::clamp<int>(s.decimalPlaces, 0, 15);
        // Half a unit of the last place is added before the digits are counted, because rounding
        // may carry into a new digit: 9.996 with two places becomes 10.001 and counts two integer
        // digits, matching the shown 10.00.
        const double a = std::fabs(v) + 0.5 * std::pow(10.0, -places);
        int intDigits = a < 10 ? 1 : static_cast<int>(std::floor(std::log10(a))) + 1;
        intDigits = std::max(intDigits, 1);
        int width = (intDigits + places) * charAdvance(u'0');
        if (places > 0) width += charAdvance(s.decimalChar);
        // Seven integer digits have (7 - 1) / 3 = 2 separators, as in 1,234,567; three digits have
        // none.
        if (s.separator) width += (intDigits - 1) / 3 * charAdvance(s.separatorChar);
        if (s.money) width += charAdvance(s.currencyChar);
        if (v < 0) width += charAdvance(u'-');
        return width;
    }
    return textPixels(model_->displayText(col, row));
}

std::vector<double> SpreadGrid::MaxTextColWidths() const
{
    // Row by row, the order the cells are kept in.
    std::vector<int> widest(static_cast<size_t>(MaxCols()) + 1, 0);
    // Row 0 is included, so a column is at least as wide as its heading text. Column 0 is not
    // measured, and index 0 of the result stays 0.
    for (int r = 0; r <= MaxRows(); ++r)
        for (int c = 1; c <= MaxCols(); ++c) widest[c] = std::max(widest[c], cellTextPixels(c, r));
    std::vector<double> out(widest.size(), 0);
    for (size_t c = 1; c < widest.size(); ++c) out[c] = widest[c] == 0 ? 0 : (widest[c] + 6) / charPixels();
    return out;
}

double SpreadGrid::MaxTextColWidth(int col) const
{
    if (col < 0 || col > MaxCols()) return 0;
    int widest = 0;
    // Measures a single column by the same rule; column 0 is accepted here.
    for (int r = 0; r <= MaxRows(); ++r) widest = std::max(widest, cellTextPixels(col, r));
    return widest == 0 ? 0 : (widest + 6) / charPixels();
}

// ---------------------------------------------------------------- whole grid

void SpreadGrid::SetReDraw(bool on)
{
    redraw_ = on;
    // updateScrollBars returns early while redraw is off, so changes to rows and columns made in
    // the meantime reach the scroll bars only now.
    if (on) {
        updateScrollBars();
        viewport()->update();
    }
}

void SpreadGrid::SetOperationMode(int mode)
{
    operationMode_ = mode;
    // The new mode is already in force, yet the open edit can still be stored: the mode is tested
    // when an editor opens, not when it is committed.
    if (isEditing() && mode != kModeNormal) commitEditor();
    changed();
}

void SpreadGrid::SetEditModePermanent(bool on)
{
    // Switching this on opens no editor by itself; userMoveTo opens one at the next change of
    // cell. Switching it off stores what is being edited.
    editPermanent_ = on;
    if (!on && isEditing()) commitEditor();
}

void SpreadGrid::SetColsFrozen(int n)
{
    colsFrozen_ = std::max(0, n);
    // The first scrolled column must lie behind the frozen ones, or a column would be shown twice.
    leftCol_ = std::max(leftCol_, colsFrozen_ + 1);
    updateScrollBars();
    changed();
}

void SpreadGrid::SetLeftCol(int col)
{
    const int old = leftCol_;
    leftCol_ = std::clamp(col, colsFrozen_ + 1, std::max(MaxCols(), colsFrozen_ + 1));
    updateScrollBars();
    // The comparison uses the clamped value, so asking for a column beyond the limit while already
    // standing there emits nothing.
    if (old != leftCol_) emit TopLeftChange(old, topRow_, leftCol_, topRow_);
    changed();
}

void SpreadGrid::SetTopRow(int row)
{
    const int old = topRow_;
    // The top row stays at 1 even in a grid without rows, so it never refers to the header.
    topRow_ = std::clamp(row, 1, std::max(MaxRows(), 1));
    updateScrollBars();
    if (old != topRow_) emit TopLeftChange(leftCol_, old, leftCol_, topRow_);
    changed();
}

void SpreadGrid::Refresh() { viewport()->update(); }

void SpreadGrid::SetRowSelected(int row, bool on)
{
    if (on) selectedRows_.insert(row);
    else selectedRows_.remove(row);
    changed();
}

QList<int> SpreadGrid::SelectedRows() const
{
    QList<int> rows = selectedRows_.values();
    // QSet has no defined order, so the row numbers are sorted for the caller.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// ---------------------------------------------------------------- clipboard

namespace {
// A field of the clipboard text: quoted when it holds a tab, a line break or a
// quote, so that multi-line texts survive a copy and paste.
QString clipField(const QString& t)
{
    // A quote matters only at the start of a field, where clipRows takes it as the opening one. So
    // a"b goes out unchanged, while "a" becomes """a""" and reads back as it was.
    if (!t.contains(u'\t') && !t.contains(u'\n') && !t.contains(u'\r') && !t.startsWith(u'"')) return t;
    QString q = t;
    q.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

// Splits clipboard text into rows of fields, undoing clipField.
std::vector<QStringList> clipRows(const QString& text)
{
    std::vector<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false, atStart = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (quoted) {
            // Inside quotes, two quotes in a row stand for one and a single quote ends the quoted
            // part. Tabs and line breaks met before that belong to the text and separate nothing.
            if (ch == u'"') {
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += ch;
            }
            continue;
        }
        if (atStart && ch == u'"') {
            quoted = true;
            atStart = false;
            continue;
        }
        atStart = false;
        if (ch == u'\t') {
            row << field;
            field.clear();
            atStart = true;
        } else if (ch == u'\r' || ch == u'\n') {
            // A carriage return followed by a line feed is one line end; skipping the second
            // character prevents an empty row between two lines.
            if (ch == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            row << field;
            field.clear();
            rows.push_back(row);
            row.clear();
            atStart = true;
        } else {
            field += ch;
        }
    }
    // Text that does not end in a line break still has its last row pending here. After a final
    // break both are empty, so no extra blank row is produced.
    if (!field.isEmpty() || !row.isEmpty()) {
        row << field;
        rows.push_back(row);
    }
    return rows;
}
}  // namespace

void SpreadGrid::copyToClipboard()
{
    int c1 = selCol1_, c2 = selCol2_, r1 = selRow1_, r2 = selRow2_;
    // Without a selected block the active cell alone is copied.
    if (!hasSelection_) { c1 = c2 = activeCol_; r1 = r2 = activeRow_; }
    if (c1 == -1) { c1 = 1; c2 = MaxCols(); }
    if (r1 == -1) { r1 = 1; r2 = MaxRows(); }
    if (c1 > c2) std::swap(c1, c2);
    if (r1 > r2) std::swap(r1, r2);
    c1 = std::max(c1, 0);
    r1 = std::max(r1, 0);
    c2 = std::min(c2, MaxCols());
    r2 = std::min(r2, MaxRows());
    QString out;
    for (int r = r1; r <= r2; ++r) {
        for (int c = c1; c <= c2; ++c) {
            if (c > c1) out += u'\t';
            const CellStyle& s = model_->style(c, r);
            // Numbers as shown; every other cell by its stored text.
            const bool number = r > 0 && c > 0 && (s.type == kTypeFloat || s.type == kTypeNumber);
            out += clipField(number ? model_->displayText(c, r) : model_->raw(c, r));
        }
        // The last row ends with a line break as well, which clipRows reads back without adding a
        // row.
        out += QStringLiteral("\r\n");
    }
    QApplication::clipboard()->setText(out);
}

void SpreadGrid::pasteFromClipboard(bool respectLocks)
{
    const QString text = QApplication::clipboard()->text();
    if (text.isEmpty()) return;
    int c0 = hasSelection_ ? selCol1_ : activeCol_, r0 = hasSelection_ ? selRow1_ : activeRow_;
    // A whole-axis selection holds -1 and is pasted from the first column or row; headers are not
    // overwritten.
    if (c0 <= 0) c0 = 1;
    if (r0 <= 0) r0 = 1;
    const std::vector<QStringList> rows = clipRows(text);
    for (size_t i = 0; i < rows.size(); ++i) {
        const int r = r0 + static_cast<int>(i);
        // Rows and fields that reach past the edge are dropped; pasting does not enlarge the grid.
        if (r > MaxRows()) break;
        const QStringList& fields = rows[i];
        for (int j = 0; j < fields.size(); ++j) {
            const int c = c0 + j;
            if (c > MaxCols()) break;
            // A locked cell is skipped but still uses up its field, so the fields after it keep
            // their columns. Ctrl+V asks for this, while the paste action writes to locked cells
            // too.
            if (respectLocks && model_->style(c, r).lock) continue;
            model_->setRaw(c, r, model_->normalized(c, r, fields[j]));
        }
    }
    model_->notifyChanged(0, 0, -1, -1);
    changed();
}

// ---------------------------------------------------------------- geometry

int SpreadGrid::colPixels(int col) const
{
    // A hidden column counts as 0 pixels wide, which lets painting, hit testing and scrolling run
    // over it without a test of their own.
    if (model_->colHidden(col)) return 0;
    return static_cast<int>(std::lround(model_->colWidth(col) * charPixels()));
}

int SpreadGrid::rowPixels(int row) const
{
    if (model_->rowHidden(row)) return 0;
    // Row heights are in points of 1/72 inch: 12 points at 96 dpi are 12 * 96 / 72 = 16 pixels.
    return static_cast<int>(std::lround(model_->rowHeight(row) * logicalDpiY() / 72.0));
}

QRect SpreadGrid::cellRect(int col, int row) const
{
    // A null rectangle tells the caller that the cell cannot be seen: outside the grid, hidden, or
    // scrolled out of view. A cell cut off by the edge of the viewport still gets its full
    // rectangle.
    if (col < 0 || row < 0 || col > MaxCols() || row > MaxRows()) return QRect();
    const int headerW = colPixels(0), headerH = headerPixels();
    int x = 0;
    if (col == 0) {
        x = 0;
    } else if (col <= colsFrozen_) {
        x = headerW;
        for (int c = 1; c < col; ++c) x += colPixels(c);
    } else {
        // Columns between the frozen part and leftCol_ are scrolled away and have no position.
        if (col < leftCol_) return QRect();
        x = headerW;
        for (int c = 1; c <= std::min(colsFrozen_, MaxCols()); ++c) x += colPixels(c);
        for (int c = leftCol_; c < col; ++c) {
            x += colPixels(c);
            // Summing stops at the edge of the view, so a cell far to the right does not cost a
            // walk over all columns before it.
            if (x > viewport()->width()) return QRect();
        }
    }
    // With three bands of 20 pixels the header is 60 high and row 0 starts at 40.
    int y = headerH - rowPixels(0);  // row 0 is the lowest header band
    if (row > 0) {
        if (row < topRow_) return QRect();
        y = headerH;
        for (int r = topRow_; r < row; ++r) {
            y += rowPixels(r);
            if (y > viewport()->height()) return QRect();
        }
    }
    const int w = colPixels(col), h = rowPixels(row);
    if (w == 0 || h == 0) return QRect();
    return QRect(x, y, w, h);
}

bool SpreadGrid::cellAt(const QPoint& p, int* col, int* row) const
{
    // The full header height answers as row 0, whichever band was hit. Hidden columns add no width
    // and cannot be hit. Past the last column or row the result is false and the output arguments
    // stay untouched.
    const int headerW = colPixels(0), headerH = headerPixels();
    int foundCol = -1, foundRow = -1;
    if (p.x() < headerW) foundCol = 0;
    else {
        int x = headerW;
        for (int c = 1; c <= std::min(colsFrozen_, MaxCols()) && foundCol < 0; ++c) {
            x += colPixels(c);
            if (p.x() < x) foundCol = c;
        }
        // The scrolled part continues at the x where the frozen columns end, in the same layout
        // that paintEvent draws.
        for (int c = leftCol_; c <= MaxCols() && foundCol < 0 && x <= viewport()->width(); ++c) {
            x += colPixels(c);
            if (p.x() < x) foundCol = c;
        }
    }
    if (p.y() < headerH) foundRow = 0;
    else {
        int y = headerH;
        for (int r = topRow_; r <= MaxRows() && foundRow < 0 && y <= viewport()->height(); ++r) {
            y += rowPixels(r);
            if (p.y() < y) foundRow = r;
        }
    }
    if (foundCol < 0 || foundRow < 0) return false;
    *col = foundCol;
    *row = foundRow;
    return true;
}

void SpreadGrid::updateScrollBars()
{
    // Nothing is recalculated while redraw is off, so a long fill does not pay for it at every
    // step.
    if (!redraw_) return;
    const int defaultRowPx = std::max(1, static_cast<int>(std::lround(model_->defaultRowHeight() * logicalDpiY() / 72.0)));
    // The page is counted in rows of default height, so it is an estimate when rows have heights
    // of their own.
    const int page = std::max(1, (viewport()->height() - headerPixels()) / defaultRowPx);
    QScrollBar* v = verticalScrollBar();
    // Blocking the signals keeps setValue from coming back through scrollContentsBy, which would
    // change the top row again and could emit a second TopLeftChange.
    const QSignalBlocker bv(v);
    // The bar counts rows from 0 while topRow_ counts from 1. With 100 rows and a page of 20 the
    // end position is 80, which puts row 81 on top and row 100 at the bottom.
    v->setRange(0, std::max(0, MaxRows() - page));
    v->setPageStep(page);
    v->setValue(topRow_ - 1);
    QScrollBar* h = horizontalScrollBar();
    const QSignalBlocker bh(h);
    const int scrollable = std::max(0, MaxCols() - colsFrozen_);
    // Horizontally the last position brings the last column to the left edge: 10 columns with 2
    // frozen give 0 to 7, and 7 + 2 + 1 = 10.
    h->setRange(0, std::max(0, scrollable - 1));
    h->setPageStep(std::max(1, viewport()->width() / std::max(1, static_cast<int>(model_->defaultColWidth() * charPixels()))));
    h->setValue(leftCol_ - colsFrozen_ - 1);
}

void SpreadGrid::scrollContentsBy(int, int)
{
    const int oldLeft = leftCol_, oldTop = topRow_;
    // The pixel distances passed in are ignored, because the bars count rows and columns. The
    // first visible ones are read back from the bar values, reversing what updateScrollBars does.
    topRow_ = std::clamp(verticalScrollBar()->value() + 1, 1, std::max(1, MaxRows()));
    leftCol_ = std::clamp(horizontalScrollBar()->value() + colsFrozen_ + 1, colsFrozen_ + 1,
                          std::max(colsFrozen_ + 1, MaxCols()));
    if (isEditing()) {
        const QRect r = cellRect(editCol_, editRow_);
        QWidget* ed = lineEditor_ ? static_cast<QWidget*>(lineEditor_.data()) : comboEditor_.data();
        // The editor is a child widget and does not scroll with the painted cells. It is moved
        // along with its cell, or hidden while the cell is out of view.
        if (r.isNull()) ed->hide();
        else {
            ed->setGeometry(r);
            ed->show();
        }
    }
    if (oldLeft != leftCol_ || oldTop != topRow_) emit TopLeftChange(oldLeft, oldTop, leftCol_, topRow_);
    viewport()->update();
}

int SpreadGrid::nextVisibleCol(int from, int step) const
{
    // The starting column itself is examined, so callers pass the first candidate and not the
    // present column. Hidden ones are stepped over in the given direction, and -1 means the edge
    // was reached.
    for (int c = from; c >= 1 && c <= MaxCols(); c += step)
        if (!model_->colHidden(c)) return c;
    return -1;
}

int SpreadGrid::nextVisibleRow(int from, int step) const
{
    for (int r = from; r >= 1 && r <= MaxRows(); r += step)
        if (!model_->rowHidden(r)) return r;
    return -1;
}

void SpreadGrid::ensureVisible(int col, int row)
{
    // A grid not on screen yet has no size to scroll against.
    if (!isVisible()) return;
    // The old position is kept so that TopLeftChange goes out once at the end, and only if
    // something moved.
    const int oldLeft = leftCol_, oldTop = topRow_;
    const int avail = viewport()->height() - headerPixels();
    if (row >= 1 && row <= MaxRows()) {
        if (row < topRow_) topRow_ = row;
        else {
            int y = 0;
            for (int r = topRow_; r <= row; ++r) y += rowPixels(r);
            // Scrolls no further than needed: with rows of 20 pixels, room for 100 and row 1 on
            // top, row 8 needs 160, so three rows go and row 4 becomes the top. The second
            // condition stops at the target row when it is taller than the view.
            while (y > avail && topRow_ < row) {
                y -= rowPixels(topRow_);
                ++topRow_;
            }
        }
    }
    // Frozen columns are never scrolled, so only columns behind them can call for a move. The room
    // for those is what the row headings and frozen columns leave over.
    if (col > colsFrozen_ && col <= MaxCols()) {
        int frozenW = colPixels(0);
        for (int c = 1; c <= std::min(colsFrozen_, MaxCols()); ++c) frozenW += colPixels(c);
        const int availW = viewport()->width() - frozenW;
        if (col < leftCol_) leftCol_ = col;
        else {
            int x = 0;
            for (int c = leftCol_; c <= col; ++c) x += colPixels(c);
            while (x > availW && leftCol_ < col) {
                x -= colPixels(leftCol_);
                ++leftCol_;
            }
        }
    }
    updateScrollBars();
    if (oldLeft != leftCol_ || oldTop != topRow_) emit TopLeftChange(oldLeft, oldTop, leftCol_, topRow_);
}

// ---------------------------------------------------------------- painting

void SpreadGrid::paintCell(QPainter& p, int col, int row, const QRect& rect)
{
    const CellStyle& s = model_->style(col, row);
    const QPalette pal = palette();
    const bool header = row == 0 || col == 0;
    QColor bg = toQColor(s.backColor, header ? pal.color(QPalette::Button) : pal.color(QPalette::Base));
    QColor fg = toQColor(s.foreColor, pal.color(QPalette::Text));

    const bool inRowHighlight = !header && operationMode_ == kModeRowHighlight && row == activeRow_;
    const bool rowSelected = !header && selectedRows_.contains(row);
    bool inBlock = false;
    if (hasSelection_ && !header) {
        const int c1 = selCol1_ == -1 ? 1 : std::min(selCol1_, selCol2_), c2 = selCol1_ == -1 ? MaxCols() : std::max(selCol1_, selCol2_);
        const int r1 = selRow1_ == -1 ? 1 : std::min(selRow1_, selRow2_), r2 = selRow1_ == -1 ? MaxRows() : std::max(selRow1_, selRow2_);
        // A block of a single cell is not tinted; the active-cell frame marks it already.
        inBlock = col >= c1 && col <= c2 && row >= r1 && row <= r2 && !(c1 == c2 && r1 == r2);
    }
    // A highlighted or selected row overrides the cell's own colours. A selected block only mixes
    // its background halfway with the highlight colour, so the cell's colour still shows through.
    if (inRowHighlight || rowSelected) {
        bg = pal.color(QPalette::Highlight);
        fg = pal.color(QPalette::HighlightedText);
    } else if (inBlock) {
        const QColor h = pal.color(QPalette::Highlight);
        bg = QColor((bg.red() + h.red()) / 2, (bg.green() + h.green()) / 2, (bg.blue() + h.blue()) / 2);
    }
    p.fillRect(rect, bg);

    const QRect inner = rect.adjusted(3, 1, -3, -1);
    // Horizontally 1 is right, 2 is centred and other values are left; vertically 0 is top, 1 is
    // bottom and other values are centred.
    int hAlign = s.hAlign == 1 ? Qt::AlignRight : (s.hAlign == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
    int vAlign = s.vAlign == 0 ? Qt::AlignTop : (s.vAlign == 1 ? Qt::AlignBottom : Qt::AlignVCenter);

    if (header) {
        QString t = model_->raw(col, row);
        // Headings without a text of their own fall back to column letters or row numbers. These
        // are made while painting and are not stored in the model.
        if (t.isEmpty() && row == 0 && col > 0) t = columnLetters(col);
        if (t.isEmpty() && col == 0 && row > 0) t = QString::number(row);
        p.setPen(fg);
        p.drawText(inner, hAlign | vAlign | Qt::TextWordWrap, t);
    } else {
        switch (s.type) {
        case kTypeCheck: {
            QStyleOptionButton opt;
            opt.initFrom(this);
            const int box = std::min(rect.height() - 4, style()->pixelMetric(QStyle::PM_IndicatorWidth, &opt, this));
            const int x = s.center ? rect.left() + (rect.width() - box) / 2 : rect.left() + 4;
            opt.rect = QRect(x, rect.top() + (rect.height() - box) / 2, box, box);
            // Only the stored text "1" shows as checked; an empty cell and any other text show as
            // unchecked.
            opt.state = QStyle::State_Enabled | (model_->raw(col, row) == u"1" ? QStyle::State_On : QStyle::State_Off);
            style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, &p, this);
            break;
        }
        case kTypeButton: {
            QStyleOptionButton opt;
            opt.initFrom(this);
            opt.rect = rect.adjusted(1, 1, -1, -1);
            opt.text = s.buttonText;
            opt.state = QStyle::State_Enabled | QStyle::State_Raised;
            // The caption colour is looked for in three steps: the button's own text colour, then
            // the cell's text colour, then the palette.
            opt.palette.setColor(QPalette::ButtonText, toQColor(s.buttonTextColor, toQColor(s.foreColor, pal.color(QPalette::ButtonText))));
            style()->drawControl(QStyle::CE_PushButton, &opt, &p, this);
            break;
        }
        case kTypeCombo: {
            // The arrow takes at most half of a narrow cell, and the text area is shortened by the
            // same width so the two do not overlap.
            const int arrowW = std::min(16, rect.width() / 2);
            const QRect arrow(rect.right() - arrowW, rect.top() + 1, arrowW, rect.height() - 2);
            p.setPen(fg);
            p.drawText(inner.adjusted(0, 0, -arrowW, 0), hAlign | vAlign | Qt::TextSingleLine, model_->raw(col, row));
            p.fillRect(arrow, pal.color(QPalette::Button));
            QStyleOption opt;
            opt.initFrom(this);
            opt.rect = arrow.adjusted(3, 3, -3, -3);
            style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &opt, &p, this);
            break;
        }
        default: {
            const QString t = model_->displayText(col, row);
            if (!t.isEmpty()) {
                p.setPen(fg);
                int flags = hAlign | vAlign;
                if ((s.type == kTypeStatic && s.wordWrap) || (s.type == kTypeEdit && s.multiLine)) flags |= Qt::TextWordWrap;
                else flags |= Qt::TextSingleLine;
                p.save();
                // Clipping keeps a long text from running into the neighbouring cells; save and
                // restore limit the clip to this one cell.
                p.setClipRect(rect);
                p.drawText(inner, flags, t);
                p.restore();
            }
        }
        }
    }
    // Grid lines.
    p.setPen(header ? pal.color(QPalette::Dark) : QColor(0xC0, 0xC0, 0xC0));
    p.drawLine(rect.topRight(), rect.bottomRight());
    p.drawLine(rect.bottomLeft(), rect.bottomRight());
    // Cell borders are drawn after the grid lines so that they cover them. borderType is a set of
    // bits, so one cell can have several sides drawn.
    if (s.borderType != 0 && s.borderStyle != kBorderStyleNone) {
        QPen pen(toQColor(s.borderColor, Qt::black));
        pen.setStyle(s.borderStyle == kBorderStyleDash ? Qt::DashLine : (s.borderStyle == kBorderStyleDot ? Qt::DotLine : Qt::SolidLine));
        p.setPen(pen);
        if (s.borderType & kBorderLeft) p.drawLine(rect.topLeft(), rect.bottomLeft());
        if (s.borderType & kBorderRight) p.drawLine(rect.topRight(), rect.bottomRight());
        if (s.borderType & kBorderTop) p.drawLine(rect.topLeft(), rect.topRight());
        if (s.borderType & kBorderBottom) p.drawLine(rect.bottomLeft(), rect.bottomRight());
    }
}

void SpreadGrid::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    const QRect area = viewport()->rect();
    p.fillRect(area, palette().color(QPalette::Window));
    p.setFont(font());

    // Columns in view: row headings, frozen, then from the first scrolled column.
    std::vector<std::pair<int, int>> columns;  // column, x
    int x = 0;
    auto addCol = [&](int c) {
        const int w = colPixels(c);
        // Hidden columns are left out of the list, so two neighbours in it may have column numbers
        // that are not consecutive.
        if (w > 0) columns.emplace_back(c, x);
        x += w;
    };
    addCol(0);
    for (int c = 1; c <= std::min(colsFrozen_, MaxCols()); ++c) addCol(c);
    // This x marks the end of the frozen part; it places the dividing line and tells
    // paintHeaderBands where a merged heading has to be broken.
    const int frozenRight = x;
    for (int c = std::max(leftCol_, colsFrozen_ + 1); c <= MaxCols() && x < area.width(); ++c) addCol(c);

    std::vector<std::pair<int, int>> rows;
    int y = headerPixels();
    for (int r = topRow_; r <= MaxRows() && y < area.height(); ++r) {
        const int h = rowPixels(r);
        if (h > 0) rows.emplace_back(r, y);
        y += h;
    }
    for (const auto& [r, ry] : rows)
        for (const auto& [c, cx] : columns) paintCell(p, c, r, QRect(cx, ry, colPixels(c), rowPixels(r)));
    // Row 0 is not among the rows above, as topRow_ is at least 1; the headings are painted here,
    // from the same column positions.
    paintHeaderBands(p, columns, frozenRight);

    if (colsFrozen_ > 0) {
        p.setPen(QPen(palette().color(QPalette::Dark), 2));
        p.drawLine(frozenRight, 0, frozenRight, y);
    }
    // The active cell.
    if (operationMode_ != kModeRowHighlight && activeCol_ >= 1 && activeRow_ >= 1) {
        const QRect r = cellRect(activeCol_, activeRow_);
        if (!r.isNull()) {
            p.setPen(QPen(Qt::black, 2));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r.adjusted(1, 1, -1, -1));
        }
    }
}

void SpreadGrid::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    updateScrollBars();
}

QImage SpreadGrid::renderToImage()
{
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    render(&image);
    return image;
}

// ---------------------------------------------------------------- header bands

int SpreadGrid::headerPixels() const { return rowPixels(0) * std::max(1, headerRows_); }

void SpreadGrid::SetColHeaderRows(int n)
{
    headerRows_ = std::max(1, n);
    // Only the bands above the lowest are stored here, since the lowest one is row 0 of the model.
    // With three bands, bandTexts_ holds bands 0 and 1 and band 2 is row 0. Lowering the number
    // discards the surplus band texts.
    bandTexts_.resize(static_cast<size_t>(headerRows_ - 1));
    updateScrollBars();
    changed();
}

QString SpreadGrid::HeaderText(int col, int band) const
{
    if (band == headerRows_ - 1) return col >= 0 && col <= MaxCols() ? model_->raw(col, 0) : QString();
    if (band < 0 || band >= headerRows_ - 1) return QString();
    const auto& texts = bandTexts_[static_cast<size_t>(band)];
    auto it = texts.find(col);
    return it == texts.end() ? QString() : it->second;
}

void SpreadGrid::SetHeaderText(int col, int band, const QString& text)
{
    if (band == headerRows_ - 1) {
        if (col >= 0 && col <= MaxCols()) model_->setRaw(col, 0, text);
    } else if (band >= 0 && band < headerRows_ - 1) {
        // Texts of the upper bands are kept by column number without a check against MaxCols, so
        // they can be set before the columns exist.
        bandTexts_[static_cast<size_t>(band)][col] = text;
    }
    changed();
}

void SpreadGrid::AddHeaderSpan(int col, int band, int numCols, int numBands)
{
    if (numCols < 1 || numBands < 1) return;
    spans_.push_back({col, band, numCols, numBands});
    changed();
}

const SpreadGrid::Span* SpreadGrid::spanAt(int col, int band) const
{
    // Where merged areas overlap, the one added first wins.
    for (const Span& sp : spans_)
        if (col >= sp.col && col < sp.col + sp.cols && band >= sp.band && band < sp.band + sp.bands) return &sp;
    return nullptr;
}

void SpreadGrid::paintHeaderBands(QPainter& p, const std::vector<std::pair<int, int>>& columns, int frozenRight)
{
    const int bandH = rowPixels(0);
    if (bandH == 0) return;
    const int bands = std::max(1, headerRows_);
    for (int b = 0; b < bands; ++b) {
        for (size_t i = 0; i < columns.size(); ++i) {
            const auto [c, cx] = columns[i];
            if (c == 0) {
                // The corner above the row headings is painted once, over the height of all bands.
                if (b == 0) paintCell(p, 0, 0, QRect(cx, 0, colPixels(0), bandH * bands));
                continue;
            }
            const Span* sp = spanAt(c, b);
            int width = colPixels(c), height = bandH, top = b * bandH;
            if (sp) {
                // Drawn once from its top band, starting at its first column in view
                // on each side of the frozen edge; the cells it covers are skipped.
                auto inSpan = [&](int col) { return col >= sp->col && col < sp->col + sp->cols; };
                auto crossesFrozenEdge = [&](size_t j) { return colsFrozen_ > 0 && columns[j].second == frozenRight; };
                const bool continues = i > 0 && inSpan(columns[i - 1].first) && !crossesFrozenEdge(i);
                // Suppose columns 2 to 5 are merged, two columns are frozen and the view starts at
                // 4. The heading is drawn once over column 2 and again over 4 and 5, where the
                // frozen edge restarts it; column 5 continues column 4 and is skipped.
                if (sp->band != b || continues) continue;
                width = 0;
                for (size_t j = i; j < columns.size() && inSpan(columns[j].first); ++j) {
                    if (j > i && crossesFrozenEdge(j)) break;
                    width += colPixels(columns[j].first);
                }
                // A merged area reaching below the last band is cut off at the edge of the header.
                height = bandH * std::min(sp->bands, bands - b);
            }
            const QRect rect(cx, top, width, height);
            const bool bottom = b + (sp ? std::min(sp->bands, bands - b) : 1) == bands;
            const int textCol = sp ? sp->col : c;
            const int textBand = sp ? sp->band : b;
            // The text belongs to the first column of the merged area, even if that is scrolled
            // away, while colours and alignment come from the column where drawing starts. Column
            // letters replace an empty text only in unmerged cells of the lowest band.
            paintHeaderCell(p, c, rect, HeaderText(textCol, textBand), bottom && !sp);
        }
    }
}

void SpreadGrid::paintHeaderCell(QPainter& p, int col, const QRect& rect, const QString& text, bool letters)
{
    const CellStyle& s = model_->style(col, 0);
    const QPalette pal = palette();
    p.fillRect(rect, toQColor(s.backColor, pal.color(QPalette::Button)));
    QString t = text;
    if (t.isEmpty() && letters) t = columnLetters(col);
    p.setPen(toQColor(s.foreColor, pal.color(QPalette::Text)));
    const int hAlign = s.hAlign == 1 ? Qt::AlignRight : (s.hAlign == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
    p.drawText(rect.adjusted(3, 1, -3, -1), hAlign | Qt::AlignVCenter | Qt::TextWordWrap, t);
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(rect.topRight(), rect.bottomRight());
    p.drawLine(rect.bottomLeft(), rect.bottomRight());
}

// ---------------------------------------------------------------- editing

bool SpreadGrid::isEditing() const { return lineEditor_ || comboEditor_; }

bool SpreadGrid::editable(int col, int row) const
{
    // Check boxes, buttons and static cells never get an editor; the first two are operated
    // through userClickCell. Headers, locked cells and modes other than the normal one are refused
    // as well.
    if (col < 1 || row < 1 || col > MaxCols() || row > MaxRows()) return false;
    if (operationMode_ != kModeNormal) return false;
    const CellStyle& s = model_->style(col, row);
    if (s.lock) return false;
    return s.type == kTypeEdit || s.type == kTypeFloat || s.type == kTypeNumber || s.type == kTypeDate ||
           s.type == kTypeCombo;
}

void SpreadGrid::openEditor(const QString* initial)
{
    if (isEditing()) return;
    if (!editable(activeCol_, activeRow_)) return;
    // The cell is scrolled into view first, because the editor is placed on its rectangle. A cell
    // that still has none, such as one in a hidden column, gets no editor.
    ensureVisible(activeCol_, activeRow_);
    const QRect rect = cellRect(activeCol_, activeRow_);
    if (rect.isNull()) return;
    editCol_ = activeCol_;
    editRow_ = activeRow_;
    const CellStyle& s = model_->style(editCol_, editRow_);
    if (s.type == kTypeCombo) {
        auto* box = new QComboBox(viewport());
        box->addItems(comboItems(s.comboList));
        box->setEditable(s.comboEditable);
        const QString& current = model_->raw(editCol_, editRow_);
        // A stored text missing from the list leaves nothing selected. The typed starting text is
        // used only if the box is editable; with a fixed list it just opens the box.
        box->setCurrentIndex(static_cast<int>(box->findText(current, Qt::MatchExactly)));
        if (s.comboEditable) box->setEditText(initial ? *initial : current);
        box->setGeometry(rect);
        box->installEventFilter(this);
        // activated is emitted for a choice by the user and not for setCurrentIndex, so preparing
        // the box does not commit it, while picking an item does.
        connect(box, &QComboBox::activated, this, [this](int) { commitEditor(); });
        comboEditor_ = box;
        box->show();
        box->setFocus();
        return;
    }
    auto* ed = new QLineEdit(viewport());
    ed->setFrame(false);
    if (s.maxLength > 0) {
        // The limit counts code page 932 bytes: a full-width character takes two.
        ed->setMaxLength(s.maxLength);
        const int limit = s.maxLength;
        // setMaxLength counts characters, so with a limit of 5 it lets three full-width characters
        // through, which are 6 bytes; the handler cuts them back. textEdited is not emitted for
        // setText, so the correction does not call the handler again.
        connect(ed, &QLineEdit::textEdited, ed, [ed, limit](const QString& t) {
            if (text::byteLength(t) <= limit) return;
            const int pos = ed->cursorPosition();
            ed->setText(text::leftBytes(t, limit));
            ed->setCursorPosition(std::min<int>(pos, static_cast<int>(ed->text().size())));
        });
    }
    if (s.password) ed->setEchoMode(QLineEdit::Password);
    ed->setAlignment(s.hAlign == 1 ? Qt::AlignRight : (s.hAlign == 2 ? Qt::AlignHCenter : Qt::AlignLeft));
    // Editing starts from the stored text and not from the formatted one, so number formatting
    // does not get into the input.
    ed->setText(initial ? *initial : model_->raw(editCol_, editRow_));
    ed->setGeometry(rect);
    ed->installEventFilter(this);
    lineEditor_ = ed;
    ed->show();
    ed->setFocus();
    // When opened without a typed character, the whole text is selected and the next key replaces
    // it. After a typed character nothing is selected, or the second key would wipe out the first.
    if (!initial) ed->selectAll();
}

void SpreadGrid::userSetCell(int col, int row, const QString& text)
{
    const QString value = model_->normalized(col, row, text);
    // The comparison uses the normalized text, so entering the same value in another notation
    // stores nothing and emits no Change.
    if (value == model_->raw(col, row)) return;
    model_->setRaw(col, row, value);
    model_->notifyChanged(col, row, col, row);
    changed();
    emit Change(col, row);
}

bool SpreadGrid::commitEditor()
{
    // With no editor open there is nothing to refuse, so the answer is true and callers can go on
    // with their move.
    if (!isEditing()) return true;
    const int col = editCol_, row = editRow_;
    // The style is copied, not referenced: setFocus below can emit GotFocus, and a handler may
    // change the model before the checks run.
    const CellStyle s = model_->style(col, row);
    QString text;
    if (lineEditor_) {
        text = lineEditor_->text();
        // The filter goes first, so that hiding the editor does not bring its FocusOut back to
        // eventFilter. deleteLater is needed because this call may come from one of the editor's
        // own signals or events.
        lineEditor_->removeEventFilter(this);
        lineEditor_->hide();
        lineEditor_->deleteLater();
        lineEditor_ = nullptr;
    } else {
        // With a fixed list and nothing chosen, the result is an empty text.
        text = s.comboEditable ? comboEditor_->currentText()
                               : (comboEditor_->currentIndex() >= 0 ? comboEditor_->currentText() : QString());
        comboEditor_->removeEventFilter(this);
        comboEditor_->hide();
        comboEditor_->deleteLater();
        comboEditor_ = nullptr;
    }
    setFocus();
    if (s.type == kTypeEdit) {
        if (s.charCase == 0) text = text.toLower();
        else if (s.charCase == 2) text = text.toUpper();
        // Line breaks are removed before the bytes are counted, so they do not use up part of the
        // allowed length.
        if (!s.multiLine) text.remove(u'\r').remove(u'\n');
        if (s.maxLength > 0 && text::byteLength(text) > s.maxLength) text = text::leftBytes(text, s.maxLength);
    }
    if (s.type == kTypeFloat || s.type == kTypeNumber) {
        // A number outside the cell's limits, or no number, is refused.
        double v = 0;
        if (!text.trimmed().isEmpty()) {
            // The editor is already closed at this point. A refusal therefore discards the typed
            // text, keeps the old cell content and returns false, on which the Enter and Tab
            // handling stays on the cell. Blank input skips the limits and can clear a number.
            if (!parseNumber(s, text, &v)) return false;
            double bound = 0;
            // A limit that is empty or cannot be read as a number is not applied. Values equal to
            // a limit are accepted.
            if (!s.numberMax.isEmpty() && parseNumber(s, s.numberMax, &bound) && v > bound) return false;
            if (!s.numberMin.isEmpty() && parseNumber(s, s.numberMin, &bound) && v < bound) return false;
        }
    }
    if (s.type == kTypeDate && !text.trimmed().isEmpty()) {
        QDate date;
        if (!parseDate(s, text, &date) || !dateInRange(s, date)) return false;
    }
    userSetCell(col, row, text);
    return true;
}

void SpreadGrid::cancelEditor()
{
    // The model is not touched while an editor is open, so closing the widget is enough to bring
    // the old content back.
    QWidget* ed = lineEditor_ ? static_cast<QWidget*>(lineEditor_.data()) : comboEditor_.data();
    if (!ed) return;
    ed->removeEventFilter(this);
    ed->hide();
    ed->deleteLater();
    lineEditor_ = nullptr;
    comboEditor_ = nullptr;
    setFocus();
}

bool SpreadGrid::userMoveTo(int col, int row)
{
    if (col < 0 || row < 0 || col > MaxCols() || row > MaxRows()) return false;
    // Moving to the cell that is already active succeeds without any signal, so a repeated click
    // on a check box still reaches its toggle.
    if (col == activeCol_ && row == activeRow_) return true;
    // The order matters to handlers: the edit is stored first, with its Change, then LeaveCell
    // comes and, only if the row differs, LeaveRow. Either can refuse by setting cancel, and until
    // both have passed the active cell stays where it was.
    if (isEditing()) commitEditor();
    bool cancel = false;
    emit LeaveCell(activeCol_, activeRow_, col, row, cancel);
    if (cancel) return false;
    if (row != activeRow_) {
        emit LeaveRow(activeRow_, row, cancel);
        if (cancel) return false;
    }
    activeCol_ = col;
    activeRow_ = row;
    // In this mode the selection follows the active cell, so exactly one row is selected after a
    // move.
    if (operationMode_ == kModeSingleSelect) {
        selectedRows_.clear();
        selectedRows_.insert(row);
    }
    ensureVisible(col, row);
    viewport()->update();
    if (editPermanent_) openEditor(nullptr);
    return true;
}

bool SpreadGrid::userEdit(const QString& text)
{
    // Enters a text as a typing user would: an editor is opened or the open one reused, and
    // commitEditor applies the same checks as for the keyboard.
    if (!editable(activeCol_, activeRow_)) return false;
    if (!isEditing()) openEditor(&text);
    if (lineEditor_) lineEditor_->setText(text);
    else if (comboEditor_) {
        // With a fixed list only an exact item is taken; any other text selects nothing and is
        // committed as empty.
        if (comboEditor_->isEditable()) comboEditor_->setEditText(text);
        else comboEditor_->setCurrentIndex(static_cast<int>(comboEditor_->findText(text, Qt::MatchExactly)));
    }
    return commitEditor();
}

void SpreadGrid::userClickCell(int col, int row)
{
    if (col < 1 || row < 1 || col > MaxCols() || row > MaxRows()) return;
    // A move refused by a handler ends the click here: nothing is toggled and Click is not
    // emitted.
    if (!userMoveTo(col, row)) return;
    const CellStyle& s = model_->style(col, row);
    if (s.type == kTypeCheck) {
        // A check box can be toggled in every mode but read-only, unlike text cells, which
        // editable() limits to the normal mode.
        if (!s.lock && operationMode_ != kModeReadOnly) {
            const bool on = model_->raw(col, row) == u"1";
            userSetCell(col, row, on ? QStringLiteral("0") : QStringLiteral("1"));
            // The new state is stored, and Change emitted, before this signal, so a handler
            // reading the cell sees the value passed as the third argument.
            emit ButtonClicked(col, row, on ? 0 : 1);
        }
    } else if (s.type == kTypeButton) {
        if (!s.lock) emit ButtonClicked(col, row, 1);
    }
    emit Click(col, row);
}

void SpreadGrid::moveByKey(int dc, int dr)
{
    int col = activeCol_, row = activeRow_;
    if (dc != 0) {
        // The search starts beside the present column and runs on in the same direction over
        // hidden ones; at the edge the cell stays.
        const int c = nextVisibleCol(col + dc, dc > 0 ? 1 : -1);
        if (c < 0) return;
        col = c;
    }
    if (dr != 0) {
        int r = nextVisibleRow(row + dr, dr > 0 ? 1 : -1);
        if (r < 0) {
            // A single step at the edge does nothing, but a page step beyond it goes to the last
            // visible row: from row 95 of 100, a page of 20 asks for 115, and the search then runs
            // back from 100.
            if (std::abs(dr) <= 1) return;
            r = nextVisibleRow(dr > 0 ? MaxRows() : 1, dr > 0 ? -1 : 1);
            if (r < 0) return;
        }
        row = r;
    }
    userMoveTo(col, row);
}

void SpreadGrid::applyEnter()
{
    switch (enterAction_) {
    case kEnterUp: moveByKey(0, -1); break;
    case kEnterDown: moveByKey(0, 1); break;
    case kEnterLeft: moveByKey(-1, 0); break;
    case kEnterRight: moveByKey(1, 0); break;
    default: break;
    }
}

bool SpreadGrid::eventFilter(QObject* watched, QEvent* event)
{
    QWidget* ed = lineEditor_ ? static_cast<QWidget*>(lineEditor_.data()) : comboEditor_.data();
    if (ed && watched == ed && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            // A refused value ends the handling, so neither KeyPress nor the move follows.
            if (!commitEditor()) return true;
            int key = 13;
            emit KeyPress(key);
            // Handlers get the key by reference and can set it to 0 to swallow it. The value is
            // stored by then; only the move to the next cell is left out.
            if (key != 0) applyEnter();
            return true;
        }
        case Qt::Key_Escape: cancelEditor(); return true;
        case Qt::Key_Tab:
            if (commitEditor()) moveByKey(1, 0);
            return true;
        case Qt::Key_Backtab:
            if (commitEditor()) moveByKey(-1, 0);
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
            // A combo box needs these keys to step through its own items, so they are passed on to
            // it.
            if (comboEditor_) return false;
            if (commitEditor()) moveByKey(0, k->key() == Qt::Key_Up ? -1 : 1);
            return true;
        default: {
            const QString t = k->text();
            if (!t.isEmpty() && t[0].isPrint()) {
                int key = t[0].unicode();
                emit KeyPress(key);
                // Only 0 has an effect while an editor is open: the editor receives the original
                // event, so a replacement character set by a handler is not used here.
                if (key == 0) return true;
            }
            return false;
        }
        }
    }
    if (ed && watched == ed && event->type() == QEvent::FocusOut) {
        auto* f = static_cast<QFocusEvent*>(event);
        // Opening a context menu or the item list takes the focus away without ending the edit.
        // Otherwise the commit is queued until the focus has settled, and the lambda tests again,
        // since by then the editor may be closed or the grid may have the focus.
        if (f->reason() != Qt::PopupFocusReason && !(comboEditor_ && comboEditor_->view()->isVisible()))
            QMetaObject::invokeMethod(this, [this] { if (isEditing() && !hasFocus()) commitEditor(); }, Qt::QueuedConnection);
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void SpreadGrid::keyPressEvent(QKeyEvent* e)
{
    int keyCode = e->key();
    // The modifier bits add up: Shift is 1, Ctrl 2 and Alt 4, so Ctrl and Shift together give 3.
    const int shift = (e->modifiers() & Qt::ShiftModifier ? 1 : 0) | (e->modifiers() & Qt::ControlModifier ? 2 : 0) |
                      (e->modifiers() & Qt::AltModifier ? 4 : 0);
    emit KeyDown(keyCode, shift);
    // A handler stops the key by setting it to 0. Other changes have no effect, because the switch
    // below reads the event again.
    if (keyCode == 0) return;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        if (isEditing() && !commitEditor()) return;
        int key = 13;
        emit KeyPress(key);
        if (key != 0) applyEnter();
        return;
    }
    case Qt::Key_Escape:
        if (isEditing()) {
            cancelEditor();
            return;
        }
        break;
    case Qt::Key_Left: moveByKey(-1, 0); return;
    case Qt::Key_Right: moveByKey(1, 0); return;
    case Qt::Key_Up: moveByKey(0, -1); return;
    case Qt::Key_Down: moveByKey(0, 1); return;
    case Qt::Key_Tab: moveByKey(1, 0); return;
    case Qt::Key_Backtab: moveByKey(-1, 0); return;
    // The step is at least 2 because moveByKey treats a step of 1 as a single arrow move, which
    // does not jump to the last row when it would overshoot.
    case Qt::Key_PageDown: moveByKey(0, std::max(2, verticalScrollBar()->pageStep())); return;
    case Qt::Key_PageUp: moveByKey(0, -std::max(2, verticalScrollBar()->pageStep())); return;
    case Qt::Key_Home:
        // The outer max turns the -1 returned when all columns or rows are hidden into 1.
        if (ctrl) userMoveTo(std::max(1, nextVisibleCol(1, 1)), std::max(1, nextVisibleRow(1, 1)));
        else userMoveTo(std::max(1, nextVisibleCol(1, 1)), activeRow_);
        return;
    case Qt::Key_End:
        if (ctrl) userMoveTo(std::max(1, nextVisibleCol(MaxCols(), -1)), std::max(1, nextVisibleRow(MaxRows(), -1)));
        else userMoveTo(std::max(1, nextVisibleCol(MaxCols(), -1)), activeRow_);
        return;
    case Qt::Key_F2: openEditor(nullptr); return;
    case Qt::Key_Space: {
        if (activeCol_ >= 1 && activeRow_ >= 1 && activeCol_ <= MaxCols() && activeRow_ <= MaxRows()) {
            const CellStyle& s = model_->style(activeCol_, activeRow_);
            if (s.type == kTypeCheck || s.type == kTypeButton) {
                // Space presses a check box or button just like a mouse click, after KeyPress has
                // had the chance to swallow it. In other cells it falls through and is typed as a
                // character.
                int key = 32;
                emit KeyPress(key);
                if (key != 0) userClickCell(activeCol_, activeRow_);
                return;
            }
        }
        break;
    }
    default: break;
    }
    if (ctrl && e->key() == Qt::Key_C) { copyToClipboard(); return; }
    if (ctrl && e->key() == Qt::Key_V) {
        // Pasting from the keyboard is limited to the normal mode and leaves locked cells alone,
        // as it comes from the user and not from the program.
        if (operationMode_ == kModeNormal) pasteFromClipboard(true);
        return;
    }
    const QString t = e->text();
    if (!t.isEmpty() && t[0].isPrint() && !ctrl) {
        int key = t[0].unicode();
        emit KeyPress(key);
        if (key == 0) return;
        // A handler may have replaced the character, for example with its upper-case form, so the
        // editor starts with the value it left in key. That text takes the place of the old cell
        // content.
        const QString typed(QChar(static_cast<char16_t>(key)));
        openEditor(&typed);
        return;
    }
    QAbstractScrollArea::keyPressEvent(e);
}

void SpreadGrid::focusInEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusInEvent(e);
    // Focus coming back from a popup is not reported as a new arrival.
    if (e->reason() != Qt::PopupFocusReason && !isEditing()) emit GotFocus();
}

bool SpreadGrid::viewportEvent(QEvent* e) { return QAbstractScrollArea::viewportEvent(e); }

void SpreadGrid::mousePressEvent(QMouseEvent* e)
{
    setFocus(Qt::MouseFocusReason);
    const QPoint pos = e->position().toPoint();
    int col = 0, row = 0;
    if (!cellAt(pos, &col, &row)) return;
    if (e->button() == Qt::RightButton) {
        // The first argument tells the two phases of a right click apart: 1 on press, 2 on
        // release.
        emit RightClick(1, col, row, pos.x(), pos.y());
        return;
    }
    if (e->button() != Qt::LeftButton) return;
    if (row == 0 && col >= 1) {
        const QRect r = cellRect(col, 0);
        // The last four pixels of a heading are the grip: a column at x 50 and 80 wide ends at
        // pixel 129 and is grabbed from 126 on.
        if (!r.isNull() && pos.x() >= r.right() - 3) {
            resizingCol_ = col;
            resizeStartX_ = pos.x();
            resizeStartWidth_ = model_->colWidth(col);
            return;
        }
    }
    // A click on a heading is only reported; the active cell and the selection stay as they are.
    if (row == 0 || col == 0) {
        emit Click(col, row);
        return;
    }
    if (operationMode_ == kModeMultiSelect || operationMode_ == kModeExtendedSelect) {
        // Ctrl toggles the clicked row, and Shift adds everything from the anchor to it without
        // clearing other rows. A plain click leaves just this row. In all three cases the clicked
        // row becomes the next anchor.
        if (e->modifiers() & Qt::ControlModifier) SetRowSelected(row, !selectedRows_.contains(row));
        else if ((e->modifiers() & Qt::ShiftModifier) && anchorRow_ > 0) {
            for (int r = std::min(anchorRow_, row); r <= std::max(anchorRow_, row); ++r) selectedRows_.insert(r);
        } else {
            selectedRows_.clear();
            selectedRows_.insert(row);
        }
        anchorRow_ = row;
    }
    const CellStyle& s = model_->style(col, row);
    if (s.type == kTypeCheck || s.type == kTypeButton) {
        // userClickCell does the move and emits Click itself, so the rest of this handler must not
        // run for these cells.
        userClickCell(col, row);
        return;
    }
    if (!userMoveTo(col, row)) return;
    if (operationMode_ == kModeNormal) {
        // The pressed cell becomes the fixed corner of a possible drag, but it does not count as a
        // selection until the mouse reaches another cell.
        hasSelection_ = false;
        dragging_ = true;
        selCol1_ = selCol2_ = col;
        selRow1_ = selRow2_ = row;
    }
    emit Click(col, row);
    if (s.type == kTypeCombo && editable(col, row)) {
        openEditor(nullptr);
        // A single click opens the list at once. The pointer is tested because openEditor may have
        // found no place to show the editor.
        if (comboEditor_) comboEditor_->showPopup();
    }
}

void SpreadGrid::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    if (resizingCol_ > 0) {
        // The width is worked out from the position at the press, so rounding does not build up
        // over many move events. With digits of 7 pixels, dragging 21 pixels adds 3 characters.
        const double w = resizeStartWidth_ + (pos.x() - resizeStartX_) / charPixels();
        model_->setColWidth(resizingCol_, std::max(0.0, w));
        viewport()->update();
        return;
    }
    if (dragging_) {
        int col = 0, row = 0;
        if (cellAt(pos, &col, &row) && col >= 1 && row >= 1) {
            selCol2_ = col;
            selRow2_ = row;
            // Dragging back to the first cell undoes the selection.
            hasSelection_ = selCol1_ != selCol2_ || selRow1_ != selRow2_;
            viewport()->update();
        }
        return;
    }
    int col = 0, row = 0;
    if (cellAt(pos, &col, &row) && row == 0 && col >= 1) {
        const QRect r = cellRect(col, 0);
        // The cursor changes over the same four pixels in which mousePressEvent starts a resize.
        viewport()->setCursor(!r.isNull() && pos.x() >= r.right() - 3 ? Qt::SplitHCursor : Qt::ArrowCursor);
    } else {
        viewport()->unsetCursor();
    }
}

void SpreadGrid::mouseReleaseEvent(QMouseEvent* e)
{
    if (resizingCol_ > 0) {
        resizingCol_ = -1;
        // During the drag only the viewport was repainted; the scroll bars are brought up to date
        // once the width is final.
        updateScrollBars();
    }
    dragging_ = false;
    if (e->button() == Qt::RightButton) {
        int col = 0, row = 0;
        const QPoint pos = e->position().toPoint();
        if (cellAt(pos, &col, &row)) emit RightClick(2, col, row, pos.x(), pos.y());
    }
}

void SpreadGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    int col = 0, row = 0;
    if (!cellAt(e->position().toPoint(), &col, &row)) return;
    if (e->button() != Qt::LeftButton) return;
    emit DblClick(col, row);
    // The press before the double click has normally made this cell active. If a handler refused
    // that move, the active cell is still another one and no editor opens.
    if (col == activeCol_ && row == activeRow_ && editable(col, row) && !isEditing()) openEditor(nullptr);
}

}  // namespace grid
