// SpreadGrid's program interface: addressing, cell settings, texts and values,
// combo lists, hidden rows and columns, sizes, whole-grid settings and the texts of
// the header bands. Painting is in spread_grid_paint.cpp, the user's editing,
// keys and mouse in spread_grid_input.cpp, the clipboard in spread_grid_clipboard.cpp.

#include "platform/outside_headers.h"

#include "platform/grid/spread_grid.h"

#include "platform/grid/spread_grid_internal.h"

#include <QEvent>

#include <algorithm>
#include <cmath>

namespace grid {

SpreadGrid::SpreadGrid(QWidget* parent) : QAbstractScrollArea(parent), model_(new SpreadModel(this))
{
    setFocusPolicy(Qt::StrongFocus);
    // Qt does not clear the viewport before a paint, so the painting has to cover the whole
    // exposed area itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Move events arrive even with no button held.
    viewport()->setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont f = font();
    // The families are tried in order, with the widget's previous family as the fallback where
    // neither IPA font is installed.
    f.setFamilies({QStringLiteral("IPAGothic"), QStringLiteral("IPAexGothic"), f.family()});
    setFont(f);
}

SpreadGrid::~SpreadGrid() = default;

// ---------------------------------------------------------------- addressing

SpreadGrid::Range SpreadGrid::target() const
{
    // Builds an inclusive rectangle from Col and Row, and in block mode from Col2 and Row2 as
    // well. A -1 in either corner stands for the whole axis. An address outside the grid comes
    // back with its start past its end: column 12 of 10 gives 12 to 10, which callers test for.
    Range r{col_, col_, row_, row_, false, false};
    if (blockMode_) {
        r.c2 = col2_;
        r.r2 = row2_;
    }
    r.allCols = r.c1 == -1 || r.c2 == -1;
    r.allRows = r.r1 == -1 || r.r2 == -1;
    if (r.allCols) {
        r.c1 = 1;
        r.c2 = MaxCols();
    }
    if (r.allRows) {
        r.r1 = 1;
        r.r2 = MaxRows();
    }
    // On an axis without cells the range 1 to 0 is turned round here and then clipped to 0 to 0.
    // It is not empty, so change can still set a column's style while the grid has no rows, as
    // SetupColumns does.
    if (r.c1 > r.c2) std::swap(r.c1, r.c2);
    if (r.r1 > r.r2) std::swap(r.r1, r.r2);
    r.c1 = std::max(r.c1, 0);
    r.r1 = std::max(r.r1, 0);
    r.c2 = std::min(r.c2, MaxCols());
    r.r2 = std::min(r.r2, MaxRows());
    return r;
}

// Reads follow Col and Row alone, even in block mode. A whole row is represented by its cell in
// column 1, and an address outside the grid reads the style of the whole grid.
const CellStyle& SpreadGrid::readStyle() const
{
    const int c = col_, r = row_;
    if (c == -1 && r == -1) return model_->gridStyle();
    if (r == -1) return (c >= 1 && c <= MaxCols()) ? model_->columnStyle(c) : model_->gridStyle();
    if (c == -1) return (MaxCols() >= 1 && r >= 0 && r <= MaxRows()) ? model_->style(1, r) : model_->gridStyle();
    if (c < 0 || r < 0 || c > MaxCols() || r > MaxRows()) return model_->gridStyle();
    return model_->style(c, r);
}

// The style setters go through here. Whole axes reach the model as -1, so it can tell a whole
// column from a block that happens to cover every row; the change notice gets the real bounds.
void SpreadGrid::change(const std::function<void(CellStyle&)>& f)
{
    const Range r = target();
    if (r.c1 > r.c2 || r.r1 > r.r2) return;
    model_->changeStyle(r.allCols ? -1 : r.c1, r.allCols ? -1 : r.c2, r.allRows ? -1 : r.r1, r.allRows ? -1 : r.r2, f);
    model_->notifyChanged(r.c1, r.r1, r.c2, r.r2);
    changed();
}

void SpreadGrid::changed()
{
    // While ReDraw is off nothing is repainted; SetReDraw(true) makes up for it with one repaint.
    if (redraw_) viewport()->update();
}

void SpreadGrid::SetMaxCols(int n)
{
    model_->setMaxCols(n);
    activeCol_ = std::clamp(activeCol_, 0, std::max(MaxCols(), 0));
    // std::clamp needs a lower bound not above the upper one, hence the inner max: with 2 frozen
    // columns and only 1 column the range is 3 to 3.
    leftCol_ = std::clamp(leftCol_, colsFrozen_ + 1, std::max(MaxCols(), colsFrozen_ + 1));
    updateScrollBars();
    changed();
}

void SpreadGrid::SetMaxRows(int n)
{
    // An editor in a row that is about to go is dropped, not committed, while its row still
    // exists.
    if (isEditing() && editRow_ > n) cancelEditor();
    model_->setMaxRows(n);
    if (rowHeaderAuto_) {
        // Row numbers fit their column until the program sets its width.
        const int digits = static_cast<int>(QString::number(std::max(1, MaxRows())).size());
        // 99 rows give 3.5 units, raised to the minimum of 4; 1000 rows give 5.5.
        model_->setColWidth(0, std::max(4.0, digits + 1.5));
    }
    activeRow_ = std::clamp(activeRow_, 0, std::max(MaxRows(), 0));
    // Once the grid has rows, the active cell leaves row 0, where an empty grid had put it.
    if (activeRow_ == 0 && MaxRows() > 0) activeRow_ = 1;
    topRow_ = std::clamp(topRow_, 1, std::max(MaxRows(), 1));
    // Selected rows past the new end are forgotten, so they do not come back selected when the
    // grid grows again.
    QSet<int> keep;
    for (int r : selectedRows_)
        if (r <= n) keep.insert(r);
    selectedRows_ = keep;
    updateScrollBars();
    changed();
}

// Runs one command on the addressed cell or block. The block commands read Col2 and Row2 whether
// or not block mode is on, while clearing and borders go through target and depend on it. Unknown
// codes do nothing.
void SpreadGrid::Action(int code)
{
    switch (code) {
    case kActionActiveCell: {
        if (col_ < 0 || row_ < 0 || col_ > MaxCols() || row_ > MaxRows()) return;
        // The open edit is stored before the active cell moves away from it.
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
        // One -1 makes the whole axis selected, so both ends are set to -1. Otherwise the corners
        // are kept as given, neither sorted nor clipped.
        if (selCol1_ == -1 || selCol2_ == -1) selCol1_ = selCol2_ = -1;
        if (selRow1_ == -1 || selRow2_ == -1) selRow1_ = selRow2_ = -1;
        hasSelection_ = true;
        changed();
        return;
    }
    case kActionClear:
    case kActionClearText: {
        // Both codes empty the texts only; the styles of the cells stay.
        const Range r = target();
        setTextIn(r, QString(), false);
        return;
    }
    case kActionDeleteCol:
        if (col_ >= 1 && col_ <= MaxCols()) {
            // The columns are about to shift under the editor, so it is closed without storing its
            // text.
            if (isEditing()) cancelEditor();
            model_->deleteColAt(col_);
            // The columns behind this one shift too, so the notice does not end at this column;
            // the row commands below do the same.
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
        // Local copies let the lambda capture plain values instead of the grid.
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
        if (c1 == -1 || c2 == -1) {
            c1 = 1;
            c2 = MaxCols();
        }
        if (r1 == -1 || r2 == -1) {
            r1 = 1;
            r2 = MaxRows();
        }
        // The edit is stored first, so the copied or moved block contains what the user has typed.
        if (isEditing()) commitEditor();
        if (code == kActionMoveBlock) model_->moveBlock(c1, c2, r1, r2, destCol_, destRow_);
        else model_->copyBlock(c1, c2, r1, r2, destCol_, destRow_);
        // Source and destination may lie anywhere, so the whole grid is reported as changed.
        model_->notifyChanged(0, 0, -1, -1);
        changed();
        return;
    }
    case kActionClipboardCopy: copyToClipboard(); return;
    case kActionClipboardPaste: pasteFromClipboard(false); return;
    case kActionSort: {
        std::vector<std::pair<int, int>> keys;
        for (const auto& [n, key] : sortKeys_)
            if (key.first > 0 && (key.second == 1 || key.second == 2)) keys.push_back(key);
        // Sorting moves rows, so the open edit is stored while its row number still points at the
        // right data.
        if (isEditing()) commitEditor();
        model_->sortRows(col_, col2_, row_, row2_, keys);
        model_->notifyChanged(0, 0, -1, -1);
        changed();
        return;
    }
    default: return;
    }
}

void SpreadGrid::ClearSelection()
{
    // Repaints directly instead of through changed, so the mark vanishes even while ReDraw is off.
    if (!hasSelection_) return;
    hasSelection_ = false;
    selCol1_ = selCol2_ = selRow1_ = selRow2_ = 0;
    viewport()->update();
}

// ---------------------------------------------------------------- settings

#define GRID_SETTER(Name, Type, field)                                              \
    void SpreadGrid::Set##Name(Type v)                                              \
    {                                                                               \
        change([v](CellStyle& s) { s.field = static_cast<decltype(s.field)>(v); }); \
    }

// Each setter made by the macro casts the value to the type of its style field and hands it to
// change, so one call may cover a cell, a block, a column or the whole grid.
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
    // Number cells align right, as numbers are read; a later SetHAlign still decides.
    const bool number = type == kTypeNumber || type == kTypeFloat;
    // Type and alignment change in one step. An alignment set earlier is overwritten for number
    // cells; other types leave it as it was.
    change([type, number](CellStyle& s) {
        s.type = static_cast<std::int16_t>(type);
        if (number) s.hAlign = 1;
    });
}
void SpreadGrid::SetButtonText(const QString& text)
{
    change([text](CellStyle& s) { s.buttonText = text; });
}
void SpreadGrid::SetComboList(const QString& list)
{
    // Replaces the whole list at once. SetTypeComboBoxString edits the same field item by item and
    // joins it with tabs.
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
    // The text is normalized for each cell anew, since the result may depend on the cell. The
    // model gets one notice for the whole rectangle instead of one per cell.
    if (r.c1 > r.c2 || r.r1 > r.r2) return;
    for (int row = r.r1; row <= r.r2; ++row)
        for (int c = r.c1; c <= r.c2; ++c) model_->setRaw(c, row, model_->normalized(c, row, text));
    model_->notifyChanged(r.c1, r.r1, r.c2, r.r2);
    changed();
}

// Number cells answer with the text as shown, other cells with the text as kept; Value gives the
// kept text for every type. An address of -1 reads as empty.
QString SpreadGrid::Text() const
{
    if (col_ < 0 || row_ < 0 || col_ > MaxCols() || row_ > MaxRows()) return QString();
    const CellStyle& s = model_->style(col_, row_);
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

// Takes its own address and leaves Col and Row alone. Like Value it gives the kept text, also for
// number cells.
bool SpreadGrid::GetText(int col, int row, vb::Variant& out) const
{
    if (col < 0 || row < 0 || col > MaxCols() || row > MaxRows()) {
        // The output is set on failure too, so the caller does not go on with an old value.
        out = vb::Variant(QString());
        return false;
    }
    out = vb::Variant(model_->raw(col, row));
    return true;
}

// Writes to the given address without touching Col and Row; -1 covers a whole axis. False means
// the address lies outside the grid and nothing was written.
bool SpreadGrid::SetText(int col, int row, const vb::Variant& text)
{
    if (col == -1 || row == -1) {
        Range r{col, col, row, row, col == -1, row == -1};
        if (r.allCols) {
            r.c1 = 1;
            r.c2 = MaxCols();
        }
        if (r.allRows) {
            r.r1 = 1;
            r.r2 = MaxRows();
        }
        if (r.c1 < 0 || r.r1 < 0 || r.c2 > MaxCols() || r.r2 > MaxRows()) return false;
        // In a grid without rows the range is 1 to 0: setTextIn skips it, and the call still
        // counts as done.
        setTextIn(r, text.toText(), false);
        return true;
    }
    if (col < 0 || row < 0 || col > MaxCols() || row > MaxRows()) return false;
    const CellStyle& s = model_->style(col, row);
    // Only a number meeting a number cell takes the direct way; every other pairing is written as
    // text and normalized for the cell.
    if (text.isNumber() && (s.type == kTypeFloat || s.type == kTypeNumber))
        model_->setNumber(col, row, text.numberValue());  // no detour through text
    else model_->setRaw(col, row, model_->normalized(col, row, text.toText()));
    model_->notifyChanged(col, row, col, row);
    changed();
    return true;
}

// The first value goes to column 1. Values beyond the last column are ignored, and columns without
// a value keep what they have. Row 0 is allowed, so header texts can be set this way too.
void SpreadGrid::SetRowValues(int row, const std::vector<vb::Variant>& values)
{
    if (row < 0 || row > MaxRows()) return;
    const int n = std::min<int>(static_cast<int>(values.size()), MaxCols());
    if (n <= 0) return;
    for (int c = 1; c <= n; ++c) {
        const vb::Variant& v = values[static_cast<size_t>(c - 1)];
        const CellStyle& s = model_->style(c, row);
        if (v.isNumber() && (s.type == kTypeFloat || s.type == kTypeNumber)) model_->setNumber(c, row, v.numberValue());
        else model_->setRaw(c, row, model_->normalized(c, row, v.toText()));
    }
    model_->notifyChanged(1, row, n, row);
    changed();
}

void SpreadGrid::SetRowTexts(int row, const QStringList& texts)
{
    if (row < 0 || row > MaxRows()) return;
    const int n = std::min<int>(static_cast<int>(texts.size()), MaxCols());
    // The list counts from 0 and the columns from 1.
    for (int c = 1; c <= n; ++c) model_->setRaw(c, row, model_->normalized(c, row, texts[c - 1]));
    changed();
}

// ---------------------------------------------------------------- combo

int SpreadGrid::ComboCount() const { return static_cast<int>(comboItems(readStyle().comboList).size()); }

int SpreadGrid::ComboCurSel() const
{
    if (col_ < 0 || row_ < 0 || col_ > MaxCols() || row_ > MaxRows()) return -1;
    const QString& t = model_->raw(col_, row_);
    // An empty cell means no choice, even if the list has an empty item. A text that is not in the
    // list also gives -1, and of equal items the first one counts.
    if (t.isEmpty()) return -1;
    return static_cast<int>(comboItems(readStyle().comboList).indexOf(t));
}

void SpreadGrid::SetComboCurSel(int index)
{
    const Range r = target();
    if (r.c1 > r.c2 || r.r1 > r.r2) return;
    for (int row = r.r1; row <= r.r2; ++row)
        for (int c = r.c1; c <= r.c2; ++c) {
            // Every cell looks the index up in its own list, so one call can write different texts
            // across a block. An index outside the list, such as -1, empties the cell.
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
    // With the items A and B, index 0 replaces A, while -1 or 2 appends a third item. The list is
    // taken from each style being changed, so cells with different lists keep their other items.
    change([index, item](CellStyle& s) {
        QStringList items = comboItems(s.comboList);
        if (index >= 0 && index < items.size()) items[index] = item;
        else items.append(item);
        s.comboList = items.join(u'\t');
    });
}

// ---------------------------------------------------------------- hidden, sizes

bool SpreadGrid::ColHidden() const
{
    // Only the addressed column is looked at; -1 reads as not hidden.
    if (col_ < 0 || col_ > MaxCols()) return false;
    return model_->colHidden(col_);
}

void SpreadGrid::SetColHidden(bool hidden)
{
    // Col2 counts only in block mode, and -1 stands for columns 1 to the last. The corners may
    // come in either order.
    int c1 = col_, c2 = blockMode_ ? col2_ : col_;
    if (c1 == -1 || c2 == -1) {
        c1 = 1;
        c2 = MaxCols();
    }
    if (c1 > c2) std::swap(c1, c2);
    for (int c = std::max(c1, 0); c <= std::min(c2, MaxCols()); ++c) model_->setColHidden(c, hidden);
    // Hidden columns change how far the grid can scroll.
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
    // Follows the same rules as SetColHidden, for rows.
    int r1 = row_, r2 = blockMode_ ? row2_ : row_;
    if (r1 == -1 || r2 == -1) {
        r1 = 1;
        r2 = MaxRows();
    }
    if (r1 > r2) std::swap(r1, r2);
    for (int r = std::max(r1, 0); r <= std::min(r2, MaxRows()); ++r) model_->setRowHidden(r, hidden);
    updateScrollBars();
    changed();
}

double SpreadGrid::charPixels() const
{
    // The stored widths count characters of the old grid's own font, whose character
    // cell is wider than a half-width character of the cell font: a column sized 0.85
    // units per byte of its longest text holds that text with the cell's margins. One
    // unit is three quarters of a full-width character of the grid's font.
    const double full = fontMetrics().horizontalAdvance(QChar(u'国'));
    if (full > 0) return full * 0.75;
    // A full-width character is taken as two half-width ones, so three quarters of it are one and
    // a half digits: 16 or 8 pixels both give 12. The fixed 9 keeps the result above zero, because
    // the width methods divide by it.
    const double half = fontMetrics().horizontalAdvance(u'0');
    return half > 0 ? half * 1.5 : 9.0;
}

double SpreadGrid::TextWidth() const
{
    if (col_ < 0 || row_ < 0 || col_ > MaxCols() || row_ > MaxRows()) return 0;
    const QString t = model_->displayText(col_, row_);
    if (t.isEmpty()) return 0;
    // Six pixels of margin are added before converting: a text of 54 pixels at 12 pixels a unit
    // needs 5 units.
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
    // Once the width of the row header is set by hand, SetMaxRows stops fitting it. A call with -1
    // leaves column 0 out and keeps the fitting on.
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
    // -1 sets rows 1 to the last; the header row keeps its own height.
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
    // One entry per UTF-16 unit, measured on first use, with -1 for not measured yet. The clamp
    // below keeps a measured width in 16 bits and never negative, so it cannot be taken for that
    // mark.
    if (advances_.empty()) advances_.assign(0x10000, -1);
    std::int16_t& a = advances_[ch];
    if (a < 0) a = static_cast<std::int16_t>(std::clamp(fontMetrics().horizontalAdvance(QChar(ch)), 0, 0x7FFF));
    return a;
}

int SpreadGrid::textPixels(QStringView t) const
{
    // Sum of cached character advances: exact for the grid's fixed-pitch font and
    // fast enough to measure every cell of a large column.
    int width = 0;
    for (QChar ch : t) width += charAdvance(ch.unicode());
    return width;
}

void SpreadGrid::changeEvent(QEvent* e)
{
    // The cached advances belong to the old font. charPixels asks the font anew each time and
    // needs no reset.
    if (e->type() == QEvent::FontChange) advances_.clear();
    QAbstractScrollArea::changeEvent(e);
}

// Gives the bare width of the shown text in pixels; the callers add the margin and convert to
// column units.
int SpreadGrid::cellTextPixels(int col, int row) const
{
    const CellStyle& s = model_->style(col, row);
    // A button is measured even when its cell is blank, because its style carries a text of its
    // own.
    if (model_->isBlank(col, row) && s.type != kTypeButton) return 0;
    CellTexts::Buffer buffer;
    if (row > 0 && col > 0 && (s.type == kTypeFloat || s.type == kTypeNumber)) {
        // The shown number's width from its parts, without writing it out: digits
        // share one advance in the grid's font.
        double v = 0;
        // A number cell may hold something that does not read as a number; that is measured as it
        // is kept.
        if (!model_->numberValue(col, row, &v)) return textPixels(model_->rawView(col, row, buffer));
        const int places = std::clamp<int>(s.decimalPlaces, 0, 15);
        // Half a unit of the last decimal is added so that a carry from rounding counts: 999.996
        // at two places gives 1000.001, hence four whole digits.
        const double a = std::fabs(v) + 0.5 * std::pow(10.0, -places);
        int intDigits = a < 10 ? 1 : static_cast<int>(std::floor(std::log10(a))) + 1;
        intDigits = std::max(intDigits, 1);
        int width = (intDigits + places) * charAdvance(u'0');
        if (places > 0) width += charAdvance(s.decimalChar);
        // One separator for each full group of three behind the first digit: 3 digits need none, 4
        // need one, 7 need two. So 1234.5 at two places is measured as six digits, a point and one
        // separator.
        if (s.separator) width += (intDigits - 1) / 3 * charAdvance(s.separatorChar);
        if (s.money) width += charAdvance(s.currencyChar);
        if (v < 0) width += charAdvance(u'-');
        return width;
    }
    // Texts shown as they are kept are measured where they are kept.
    const bool shownAsKept = s.type != kTypeCheck && s.type != kTypeButton && s.type != kTypeFloat &&
                             s.type != kTypeNumber && !(s.type == kTypeEdit && s.password);
    // The buffer is filled only for packed texts; pooled ones are read in place, so no string is
    // built for them.
    if (shownAsKept) return textPixels(model_->rawView(col, row, buffer));
    return textPixels(model_->displayText(col, row));
}

std::vector<double> SpreadGrid::MaxTextColWidths() const
{
    // Row by row, the order the cells are kept in.
    std::vector<int> widest(static_cast<size_t>(MaxCols()) + 1, 0);
    // Starts at row 0, so a header text can be the widest; texts of the upper header bands are not
    // measured.
    for (int r = 0; r <= MaxRows(); ++r)
        for (int c = 1; c <= MaxCols(); ++c) widest[c] = std::max(widest[c], cellTextPixels(c, r));
    std::vector<double> out(widest.size(), 0);
    // The result is indexed by column number with entry 0 unused. A column without any text gives
    // 0, not just the margin.
    for (size_t c = 1; c < widest.size(); ++c) out[c] = widest[c] == 0 ? 0 : (widest[c] + 6) / charPixels();
    return out;
}

// Measures a single column, and unlike MaxTextColWidths accepts column 0. It walks all rows on
// each call, so for many columns the other method needs only one pass.
double SpreadGrid::MaxTextColWidth(int col) const
{
    if (col < 0 || col > MaxCols()) return 0;
    int widest = 0;
    for (int r = 0; r <= MaxRows(); ++r) widest = std::max(widest, cellTextPixels(col, r));
    return widest == 0 ? 0 : (widest + 6) / charPixels();
}

// ---------------------------------------------------------------- whole grid

void SpreadGrid::SetReDraw(bool on)
{
    redraw_ = on;
    // Catches up once on what changed while drawing was off.
    if (on) {
        updateScrollBars();
        viewport()->update();
    }
}

void SpreadGrid::SetOperationMode(int mode)
{
    operationMode_ = mode;
    // The new mode is already set when the edit is stored. The text is committed, not dropped.
    if (isEditing() && mode != kModeNormal) commitEditor();
    changed();
}

void SpreadGrid::SetEditModePermanent(bool on)
{
    editPermanent_ = on;
    if (!on && isEditing()) commitEditor();
}

void SpreadGrid::SetColsFrozen(int n)
{
    colsFrozen_ = std::max(0, n);
    // Scrolling starts behind the frozen columns: with 2 of them, the left column is at least 3.
    leftCol_ = std::max(leftCol_, colsFrozen_ + 1);
    updateScrollBars();
    changed();
}

void SpreadGrid::SetLeftCol(int col)
{
    const int old = leftCol_;
    leftCol_ = std::clamp(col, colsFrozen_ + 1, std::max(MaxCols(), colsFrozen_ + 1));
    updateScrollBars();
    // Sent only when the position really moved, for example not when the clamp brings it back to
    // the old column. The scroll bars have been updated by then.
    if (old != leftCol_) emit TopLeftChange(old, topRow_, leftCol_, topRow_);
    changed();
}

void SpreadGrid::SetTopRow(int row)
{
    const int old = topRow_;
    topRow_ = std::clamp(row, 1, std::max(MaxRows(), 1));
    updateScrollBars();
    // The column is the same on both sides, since only the row moved.
    if (old != topRow_) emit TopLeftChange(leftCol_, old, leftCol_, topRow_);
    changed();
}

// Repaints even while ReDraw is off.
void SpreadGrid::Refresh() { viewport()->update(); }

void SpreadGrid::SetRowSelected(int row, bool on)
{
    // The row number is not checked against the grid; rows past the end go when SetMaxRows runs
    // next.
    if (on) selectedRows_.insert(row);
    else selectedRows_.remove(row);
    changed();
}

QList<int> SpreadGrid::SelectedRows() const
{
    QList<int> rows = selectedRows_.values();
    // The set has no order of its own, so the rows are sorted to come out from top to bottom.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// ---------------------------------------------------------------- header bands

int SpreadGrid::headerPixels() const { return rowPixels(0) * std::max(1, headerRows_); }

void SpreadGrid::SetColHeaderRows(int n)
{
    headerRows_ = std::max(1, n);
    // The lowest band is row 0 of the model, so only the bands above it are kept here: three
    // header rows need two entries. Fewer rows drop the texts past the new count.
    bandTexts_.resize(static_cast<size_t>(headerRows_ - 1));
    updateScrollBars();
    changed();
}

QString SpreadGrid::HeaderText(int col, int band) const
{
    if (band == headerRows_ - 1) return col >= 0 && col <= MaxCols() ? model_->raw(col, 0) : QString();
    if (band < 0 || band >= headerRows_ - 1) return QString();
    const auto& texts = bandTexts_[static_cast<size_t>(band)];
    // A lookup that adds nothing, so asking for a column without a text leaves the band as it was.
    auto it = texts.find(col);
    return it == texts.end() ? QString() : it->second;
}

void SpreadGrid::SetHeaderText(int col, int band, const QString& text)
{
    if (band == headerRows_ - 1) {
        // The lowest band goes into the model as given, without normalizing for the cell type.
        if (col >= 0 && col <= MaxCols()) model_->setRaw(col, 0, text);
    } else if (band >= 0 && band < headerRows_ - 1) {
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
    // The ends are exclusive: a span at column 2 with 3 columns covers 2 to 4. Where spans
    // overlap, the one added first wins.
    for (const Span& sp : spans_)
        if (col >= sp.col && col < sp.col + sp.cols && band >= sp.band && band < sp.band + sp.bands) return &sp;
    return nullptr;
}

// Sets up a grid from a table of count entries. The columns must exist before they are addressed,
// and all rows are dropped. Afterwards Col stands on the last column and Row on -1, so a caller
// has to address its cells anew.
void SetupColumns(SpreadGrid& g, const ColumnDef* defs, int count)
{
    g.SetMaxCols(count);
    g.SetMaxRows(0);
    for (int c = 1; c <= count; ++c) {
        const ColumnDef& d = defs[c - 1];
        g.SetHeaderText(c, 0, QString::fromUtf16(d.header));
        g.SetColWidth(c, d.width);
        g.SetCol(c);
        // With -1 the settings below apply to the whole column, including rows added later.
        g.SetRow(-1);
        g.SetCellType(d.type);
        if (d.type == kTypeNumber) {
            // For number columns maxLength holds the count of decimals, not a length.
            g.SetNumberDecimalPlaces(d.maxLength);
            // The limits are written without decimals, so a fraction in the table would be
            // rounded.
            g.SetNumberMin(QString::number(d.min, 'f', 0));
            g.SetNumberMax(QString::number(d.max, 'f', 0));
        } else if (d.type == kTypeEdit && d.maxLength > 0) {
            // The limit is twice the table's length: 10 allows 20. A length of 0 leaves the limit
            // untouched.
            g.SetEditMaxLength(d.maxLength * 2);
        } else if (d.type == kTypeCheck) {
            g.SetTypeCenter(true);
        }
        g.SetLock(d.locked);
    }
}

}  // namespace grid
