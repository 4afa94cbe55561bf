/*
 * Wraps a spreadsheet grid so that callers can name a cell by column and row, or by codes such as
 * kActive and kLast, instead of setting the grid's own position first. Most methods turn the codes
 * into numbers, write them to the grid's current column and row, and then read or set a property
 * there. That position is state shared by all calls: it is left where the last call put it, so a
 * sequence of calls must not count on it. A grid has to be attached with StartObject before use,
 * and the wrapper does not own it.
 */
#include "platform/outside_headers.h"

#include "grid/ClaSpread.h"

#include "platform/vb/error.h"

#include <algorithm>
#include <cmath>

using namespace ClaSpreadCodes;

ClaSpread::~ClaSpread() { EndObject(); }

// Attaches a grid, replacing an earlier one without touching it. The caller keeps ownership and
// must keep the grid alive until EndObject or the next StartObject. hiddenActive_ starts as false
// for each grid.
void ClaSpread::StartObject(grid::SpreadGrid* obSheet)
{
    spd = obSheet;
    grid_ = obSheet;
    hiddenActive_ = false;
    bound_ = true;
}

// Only forgets the pointers and deletes nothing. Calling it twice does no harm, which matters
// because the destructor calls it again.
void ClaSpread::EndObject()
{
    spd = nullptr;
    grid_ = nullptr;
    hiddenActive_ = false;
}

// The way the methods reach the grid: using the wrapper before StartObject or after EndObject
// raises error 91 here instead of following a null pointer.
grid::SpreadGrid& ClaSpread::g()
{
    if (!grid_) throw vb::Error(91, QStringLiteral("Object variable or With block variable not set"));
    return *grid_;
}

// Only the two codes are translated. Any other number, 0 included, passes through without a check
// against the grid's size. kLast is the count at the moment of the call, so it changes once a
// column is inserted or deleted.
int ClaSpread::resolveCol(int code)
{
    if (code == kActive) return g().ActiveCol();
    if (code == kLast) return g().MaxCols();
    return code;
}

int ClaSpread::resolveRow(int code)
{
    if (code == kActive) return g().ActiveRow();
    if (code == kLast) return g().MaxRows();
    return code;
}

// Moves the grid's current position, not the active cell the user sees; that takes
// kActionActiveCell as well.
void ClaSpread::address(int col, int row)
{
    g().SetCol(resolveCol(col));
    g().SetRow(resolveRow(row));
}

// Runs f with block mode off, so that its settings go to the one addressed cell and not to a block
// the caller has set up, and then puts the mode back. The cell must be addressed beforehand.
template <class F>
void ClaSpread::isolated(F f)
{
    const bool block = g().BlockMode();
    g().SetBlockMode(false);
    f();
    g().SetBlockMode(block);
}

// ---------------------------------------------------------------- rows and columns

void ClaSpread::DeleteCol(int lnCol, int nMode)
{
    if (g().MaxCols() == 0) return;
    g().SetCol(resolveCol(lnCol));
    g().Action(grid::kActionDeleteCol);
    // The delete action closes the gap but leaves the number of columns as it is. Mode 1 also
    // takes away the empty column this leaves at the end.
    if (nMode == 1) g().SetMaxCols(g().MaxCols() - 1);
}

void ClaSpread::DeleteRow(int lnRow, int nMode)
{
    if (g().MaxRows() == 0) return;
    g().SetRow(resolveRow(lnRow));
    g().Action(grid::kActionDeleteRow);
    if (nMode == 1) g().SetMaxRows(g().MaxRows() - 1);
}

void ClaSpread::InsertCol(int lnCol, int nMode)
{
    // The grid is enlarged before the insertion, so the last column has somewhere to move to. It
    // also means that kLast is resolved against the new size: in a grid of 5 columns it names
    // column 6.
    if (nMode == 1) g().SetMaxCols(g().MaxCols() + 1);
    g().SetCol(resolveCol(lnCol));
    g().Action(grid::kActionInsertCol);
}

void ClaSpread::InsertRow(int lnRow, int nMode)
{
    // Enlarged first for the same reason as in InsertCol; with mode 1, kLast is the row just
    // added.
    if (nMode == 1) g().SetMaxRows(g().MaxRows() + 1);
    g().SetRow(resolveRow(lnRow));
    g().Action(grid::kActionInsertRow);
}

void ClaSpread::MoveActiveCell(int lnCol, int lnRow)
{
    address(lnCol, lnRow);
    g().Action(grid::kActionActiveCell);
}

// The action uses both the current column and the current row, so the row is set too; otherwise
// the one left by an earlier call would be used.
void ClaSpread::MoveActiveCol(int lnCol)
{
    g().SetCol(resolveCol(lnCol));
    g().SetRow(g().ActiveRow());
    g().Action(grid::kActionActiveCell);
}

void ClaSpread::MoveActiveRow(int lnRow)
{
    g().SetCol(g().ActiveCol());
    g().SetRow(resolveRow(lnRow));
    g().Action(grid::kActionActiveCell);
}

namespace {
// Carries a cell's value and its fore and back colours to another cell.
void copyCellData(ClaSpread& s, int dstCol, int dstRow, int srcCol, int srcRow)
{
    // The value is read by the type of the source cell and written by the type of the target cell.
    // The cell type itself, the alignment and the lock are not carried over.
    s.SetCellValue(dstCol, dstRow, s.CellValue(srcCol, srcRow));
    s.SetCellForeColor(dstCol, dstRow, s.CellForeColor(srcCol, srcRow));
    s.SetCellBackColor(dstCol, dstRow, s.CellBackColor(srcCol, srcRow));
}
}  // namespace

// Inserts a blank column at the target, copies the source into it and, with mode 0, deletes the
// source. With 5 columns, target 2 and source 4, the insertion pushes the source to 5; column 5 is
// copied to 2 and then deleted, which leaves 5 columns again.
void ClaSpread::MoveColData(int lnDstCol, int lnSrcCol, int nMode)
{
    if (g().MaxCols() == 0) return;
    // The last column is taken before the insertion: resolved afterwards it would
    // already name the shifted column, and the shift below would miss it.
    const int lastBefore = g().MaxCols();
    InsertCol(lnDstCol, 1);
    int src = lnSrcCol == kLast ? lastBefore : resolveCol(lnSrcCol);
    // Resolved after the insertion, as InsertCol did itself: with 5 columns before, kLast is 6 in
    // both places, the new column at the end.
    const int dst = resolveCol(lnDstCol);
    if (dst < src) ++src;
    const int rows = g().MaxRows();
    // Starts at row 1, so the contents of row 0 are not copied.
    for (int r = 1; r <= rows; ++r) {
        copyCellData(*this, dst, r, src, r);
    }
    if (nMode == 0) DeleteCol(src, 1);
}

void ClaSpread::MoveRowData(int lnDstRow, int lnSrcRow, int nMode)
{
    if (g().MaxRows() == 0) return;
    const int lastBefore = g().MaxRows();
    InsertRow(lnDstRow, 1);
    // The same as for columns: with 10 rows, target 3 and source kLast, the source is taken as 10
    // and becomes 11 after the shift.
    int src = lnSrcRow == kLast ? lastBefore : resolveRow(lnSrcRow);
    const int dst = resolveRow(lnDstRow);
    if (dst < src) ++src;
    const int cols = g().MaxCols();
    for (int c = 1; c <= cols; ++c) {
        copyCellData(*this, c, dst, c, src);
    }
    if (nMode == 0) DeleteRow(src, 1);
}

// Overwrites the target column in place; unlike MoveColData it inserts nothing, so the columns to
// its right stay where they are.
void ClaSpread::CopyColData(int lnDstCol, int lnSrcCol)
{
    if (g().MaxCols() == 0) return;
    const int src = resolveCol(lnSrcCol);
    const int dst = resolveCol(lnDstCol);
    g().SetCol(src);
    // The block begins at row 0, so that row is copied along with the data.
    g().SetRow(0);
    g().SetCol2(src);
    g().SetRow2(g().MaxRows());
    g().SetDestCol(dst);
    g().SetDestRow(0);
    g().Action(grid::kActionCopyBlock);
    // Uses the grid's own width, a double, and not this class's ColWidth, which would round it to
    // a whole number.
    g().SetColWidth(dst, g().ColWidth(src));
    const int rows = g().MaxRows();
    for (int r = 1; r <= rows; ++r) {
        // Lock, alignment and colours are set cell by cell after the block copy, from row 1 on.
        // Each of these calls moves the current position, so the block's coordinates are no longer
        // set afterwards.
        SetCellLock(dst, r, CellLock(src, r));
        SetCellAlign(dst, r, CellAlign(src, r));
        SetCellForeColor(dst, r, CellForeColor(src, r));
        SetCellBackColor(dst, r, CellBackColor(src, r));
    }
}

// Exchanges two rows by way of a temporary extra row. For target 2 and source 5, the blank row
// goes in at 2, the old row 2 moves to 3 and the source to 6. Row 6 is copied to 2, row 3 to 6,
// and row 3 is deleted, so the old rows 5 and 2 end in each other's places.
void ClaSpread::ChangeRowData(int lnDstRow, int lnSrcRow)
{
    if (g().MaxRows() == 0) return;
    // Both codes are resolved before the insertion, so kLast means the last row as the caller saw
    // it.
    int src = resolveRow(lnSrcRow);
    const int dst = resolveRow(lnDstRow);
    // Exchanging a row with itself must stop here, because the steps below take the source and the
    // target for different rows.
    if (src == dst) return;
    InsertRow(dst, 1);
    if (dst < src) ++src;
    const int cols = g().MaxCols();
    for (int c = 1; c <= cols; ++c) {
        copyCellData(*this, c, dst, c, src);
        copyCellData(*this, c, src, c, dst + 1);
    }
    DeleteRow(dst + 1, 1);
}

// ---------------------------------------------------------------- single settings

bool ClaSpread::CellLock(int lnCol, int lnRow)
{
    address(lnCol, lnRow);
    bool v = false;
    isolated([&] { v = g().Lock(); });
    return v;
}

void ClaSpread::SetCellLock(int lnCol, int lnRow, bool bLock)
{
    address(lnCol, lnRow);
    isolated([&] { g().SetLock(bLock); });
}

std::uint32_t ClaSpread::CellForeColor(int lnCol, int lnRow)
{
    address(lnCol, lnRow);
    std::uint32_t v = 0;
    isolated([&] { v = g().ForeColor(); });
    return v;
}

void ClaSpread::SetCellForeColor(int lnCol, int lnRow, std::uint32_t lnColor)
{
    address(lnCol, lnRow);
    isolated([&] {
        // The caption of a button has a text colour of its own, so the call is redirected by the
        // type of the cell.
        if (g().CellType() == grid::kTypeButton) g().SetButtonTextColor(lnColor);
        else g().SetForeColor(lnColor);
    });
}

std::uint32_t ClaSpread::CellBackColor(int lnCol, int lnRow)
{
    address(lnCol, lnRow);
    std::uint32_t v = 0;
    isolated([&] { v = g().BackColor(); });
    return v;
}

void ClaSpread::SetCellBackColor(int lnCol, int lnRow, std::uint32_t lnColor)
{
    address(lnCol, lnRow);
    isolated([&] { g().SetBackColor(lnColor); });
}

vb::Variant ClaSpread::CellText(int lnCol, int lnRow)
{
    address(lnCol, lnRow);
    return vb::Variant(g().Text());
}

void ClaSpread::SetCellText(int lnCol, int lnRow, const vb::Variant& vText)
{
    address(lnCol, lnRow);
    g().SetText(vText.toText());
}

// What counts as the value depends on the cell type: the caption for a button, the state for a
// check box and the text for the rest. copyCellData relies on this and SetCellValue using the same
// division.
vb::Variant ClaSpread::CellValue(int lnCol, int lnRow)
{
    address(lnCol, lnRow);
    switch (g().CellType()) {
    case grid::kTypeButton: return vb::Variant(g().ButtonText());
    case grid::kTypeCheck: return vb::Variant(g().Value());
    default: {
        vb::Variant out;
        // This form of GetText takes its coordinates as arguments, so they are read back from the
        // grid, where address has already put the resolved numbers.
        g().GetText(g().Col(), g().Row(), out);
        return out;
    }
    }
}

void ClaSpread::SetCellValue(int lnCol, int lnRow, const vb::Variant& vValue)
{
    address(lnCol, lnRow);
    switch (g().CellType()) {
    case grid::kTypeButton: g().SetButtonText(vValue.toText()); return;
    case grid::kTypeCheck: g().SetValue(vValue); return;
    // The value is turned into text first, so a number reaches an ordinary cell as its text form.
    default: g().SetText(g().Col(), g().Row(), vb::Variant(vValue.toText())); return;
    }
}

QString ClaSpread::CellCboData(int lnCol, int lnRow)
{
    address(lnCol, lnRow);
    return g().ComboList();
}

void ClaSpread::SetCellCboData(int lnCol, int lnRow, const QString& szValue)
{
    address(lnCol, lnRow);
    g().SetComboList(szValue);
}

QString ClaSpread::CellCboSelValue(int lnCol, int lnRow, int lnIndex)
{
    address(lnCol, lnRow);
    // -2 reads the item the grid's list index already points to, and -1 stands for no selection
    // and gives an empty text. Any other index is set first and stays set after the call.
    if (lnIndex == -2) return g().TypeComboBoxString();
    if (lnIndex == -1) return QString();
    g().SetTypeComboBoxIndex(lnIndex);
    return g().TypeComboBoxString();
}

// Selects the item whose text equals szValue exactly, letter case included; the index parameter is
// not used. The selection is cleared first, so a text missing from the list leaves nothing
// selected, and of equal items the first is taken.
void ClaSpread::SetCellCboSelValue(int lnCol, int lnRow, int, const QString& szValue)
{
    address(lnCol, lnRow);
    g().SetComboCurSel(-1);
    const int count = g().ComboCount();
    for (int i = 0; i < count; ++i) {
        g().SetTypeComboBoxIndex(i);
        if (g().TypeComboBoxString() == szValue) {
            g().SetComboCurSel(i);
            break;
        }
    }
}

int ClaSpread::CellCboSelIndex(int lnCol, int lnRow)
{
    address(lnCol, lnRow);
    return g().ComboCurSel();
}

void ClaSpread::SetCellCboSelIndex(int lnCol, int lnRow, int lnIndex)
{
    address(lnCol, lnRow);
    g().SetComboCurSel(lnIndex);
}

int ClaSpread::CellAlign(int lnCol, int lnRow)
{
    address(lnCol, lnRow);
    int v = 0;
    isolated([&] { v = g().HAlign(); });
    return v;
}

void ClaSpread::SetCellAlign(int lnCol, int lnRow, int nAlign)
{
    address(lnCol, lnRow);
    isolated([&] { g().SetHAlign(nAlign); });
}

int ClaSpread::ColWidth(int lnCol)
{
    // Rounded to the nearest whole number, ties to even.
    return static_cast<int>(std::nearbyint(g().ColWidth(resolveCol(lnCol))));
}

void ClaSpread::SetColWidth(int lnCol, int lnWidth)
{
    g().SetColWidth(resolveCol(lnCol), static_cast<double>(lnWidth));
}

// Rounded like the column width, ties to even: 12.5 gives 12 and 13.5 gives 14. Reading a height
// and setting it again can therefore change it slightly.
int ClaSpread::RowHeight(int lnRow) { return static_cast<int>(std::nearbyint(g().RowHeight(resolveRow(lnRow)))); }

void ClaSpread::SetRowHeight(int lnRow, int lnHeight)
{
    g().SetRowHeight(resolveRow(lnRow), static_cast<double>(lnHeight));
}

// kSkip leaves out the column or the row. When both are given, the row's answer is the one
// returned; when both are skipped, the result is false. Of the other codes only kActive is
// translated.
bool ClaSpread::CellHidden(int lnCol, int lnRow)
{
    bool result = false;
    if (lnCol != kSkip) {
        g().SetCol(lnCol == kActive ? g().ActiveCol() : lnCol);
        result = g().ColHidden();
    }
    if (lnRow != kSkip) {
        g().SetRow(lnRow == kActive ? g().ActiveRow() : lnRow);
        result = g().RowHidden();
    }
    return result;
}

namespace {
// Where the active cell goes when its column (or row) is hidden: the first visible
// one from `from` onwards, else the nearest visible one scanning back from the far
// end; -1 when none is visible. `hidden(i)` addresses line i and says if it is hidden.
template <class Hidden>
int firstVisible(int from, int last, Hidden hidden)
{
    for (int i = from; i <= last; ++i)
        if (!hidden(i)) return i;
    for (int i = std::max(from, last); i >= 0; --i)
        if (!hidden(i)) return i;
    return -1;
}
}  // namespace

void ClaSpread::SetCellHidden(int lnCol, int lnRow, bool bHidden)
{
    grid::SpreadGrid& s = g();
    if (lnCol != kSkip) {
        const int col = lnCol == kActive ? s.ActiveCol() : lnCol;
        s.SetCol(col);
        s.SetColHidden(bHidden);
        if (bHidden && hiddenActive_) {
            // The column is already hidden at this point, so a search that starts at it passes
            // over it. The search moves the grid's current column as it goes, which is why the
            // position is set anew before the action.
            const int found = firstVisible(col, s.MaxCols(), [&s](int i) {
                s.SetCol(i);
                return s.ColHidden();
            });
            if (found >= 0) {
                s.SetCol(found);
                s.SetRow(s.ActiveRow());
                s.Action(grid::kActionActiveCell);
            }
        }
    }
    if (lnRow != kSkip) {
        const int row = lnRow == kActive ? s.ActiveRow() : lnRow;
        s.SetRow(row);
        s.SetRowHidden(bHidden);
        if (bHidden && hiddenActive_) {
            const int found = firstVisible(row, s.MaxRows(), [&s](int i) {
                s.SetRow(i);
                return s.RowHidden();
            });
            if (found >= 0) {
                // When a column was hidden in the same call, the active cell may just have moved;
                // ActiveCol gives its new column, so that move is kept.
                s.SetCol(s.ActiveCol());
                s.SetRow(found);
                s.Action(grid::kActionActiveCell);
            }
        }
    }
}

void ClaSpread::SetCellBorderColor(int lnCol, int lnRow, std::uint32_t lnColor)
{
    address(lnCol, lnRow);
    // The colour is only a property of the grid until the border action applies it to the cell, so
    // the two belong together. The type and style setters below work the same way.
    isolated([&] {
        g().SetBorderColor(lnColor);
        g().Action(grid::kActionSetBorder);
    });
}

void ClaSpread::SetCellBorderType(int lnCol, int lnRow, int nType)
{
    address(lnCol, lnRow);
    isolated([&] {
        g().SetBorderType(nType);
        g().Action(grid::kActionSetBorder);
    });
}

void ClaSpread::SetCellBorderStyle(int lnCol, int lnRow, int nStyle)
{
    address(lnCol, lnRow);
    isolated([&] {
        g().SetBorderStyle(nStyle);
        g().Action(grid::kActionSetBorder);
    });
}

int ClaSpread::CellType(int lnCol, int lnRow)
{
    // The numbers go to the grid untranslated, so callers must pass real coordinates and not
    // kActive or kLast.
    g().SetCol(lnCol);
    g().SetRow(lnRow);
    return g().CellType();
}

// ---------------------------------------------------------------- set-ups

namespace {
// Translates kLast alone. The set-up methods use it in place of resolveCol and resolveRow, so
// kActive is not turned into a number for them.
int lastOr(int code, int last) { return code == kLast ? last : code; }
}  // namespace

// Works only inside a method whose parameters are called lnCol and lnRow. The last line has no
// semicolon, so the place of use supplies it.
#define SETUP_ADDRESS()                       \
    g().SetCol(lastOr(lnCol, g().MaxCols())); \
    g().SetRow(lastOr(lnRow, g().MaxRows()))

void ClaSpread::SetupCellTypeEdit(int lnCol, int lnRow, int nAlign, int nLength, int nSet, int nCase, bool bMultiLine)
{
    SETUP_ADDRESS();
    isolated([&] {
        // The type comes first, since the settings after it belong to an edit cell; the other
        // set-ups keep the same order.
        g().SetCellType(grid::kTypeEdit);
        g().SetEditMultiLine(bMultiLine);
        g().SetEditPassword(false);
        g().SetEditCharCase(nCase);
        g().SetEditCharSet(nSet);
        g().SetEditMaxLength(nLength);
        g().SetHAlign(nAlign);
    });
}

void ClaSpread::SetupCellTypeFloat(int lnCol, int lnRow, int nAlign, const QString& szMax, const QString& szMin,
                                   int nPlaces, bool bMoney, bool bSeparator)
{
    SETUP_ADDRESS();
    isolated([&] {
        g().SetCellType(grid::kTypeFloat);
        g().SetNumberSeparatorChar(u',');
        // A backslash, which Japanese fonts for code page 932 commonly show as a yen sign.
        g().SetNumberCurrencyChar(u'\\');
        g().SetNumberDecimalChar(u'.');
        g().SetNumberDecimalPlaces(nPlaces);
        g().SetNumberMax(szMax);
        g().SetNumberMin(szMin);
        g().SetNumberMoney(bMoney);
        g().SetNumberSeparator(bSeparator);
        g().SetHAlign(nAlign);
    });
}

void ClaSpread::SetupCellTypeCheck(int lnCol, int lnRow, bool bCenter)
{
    SETUP_ADDRESS();
    isolated([&] {
        g().SetCellType(grid::kTypeCheck);
        g().SetTypeCenter(bCenter);
    });
}

void ClaSpread::SetupCellTypeDate(int lnCol, int lnRow, int nAlign, bool bCentury, int nFormat,
                                  const QString& szSeparator)
{
    SETUP_ADDRESS();
    isolated([&] {
        g().SetCellType(grid::kTypeDate);
        g().SetDateCentury(bCentury);
        g().SetDateFormat(nFormat);
        // The permitted range of dates is fixed here and cannot be set by the caller.
        g().SetDateMax(QStringLiteral("20871231"));
        g().SetDateMin(QStringLiteral("19120729"));
        if (szSeparator.isEmpty())
            throw vb::Error(vb::err::InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"));
        // Only the first character counts, and only when its code is below 0x100: "-" is used as
        // it is, while a full-width slash, U+FF0F, falls back to the plain one.
        g().SetDateSeparator(szSeparator.at(0).unicode() < 0x100 ? szSeparator.at(0).unicode() : u'/');
        g().SetHAlign(nAlign);
    });
}

void ClaSpread::SetupCellTypeButton(int lnCol, int lnRow, bool bCenter, const QString& szText)
{
    SETUP_ADDRESS();
    isolated([&] {
        g().SetCellType(grid::kTypeButton);
        g().SetTypeCenter(bCenter);
    });
    // Set after the block above, when block mode is back to what the caller had, and after the
    // type, since the caption belongs to a button.
    g().SetButtonText(szText);
}

void ClaSpread::SetupCellTypeComboBox(int lnCol, int lnRow, bool bEdit)
{
    SETUP_ADDRESS();
    isolated([&] {
        g().SetCellType(grid::kTypeCombo);
        g().SetComboEditable(bEdit);
    });
}

void ClaSpread::SetupCellTypeLabel(int lnCol, int lnRow, const QString& szText, bool bWordWrap, int nHAlign,
                                   int nVAlign)
{
    SETUP_ADDRESS();
    isolated([&] {
        g().SetCellType(grid::kTypeStatic);
        g().SetStaticWordWrap(bWordWrap);
        g().SetHAlign(nHAlign);
        g().SetVAlign(nVAlign);
        g().SetText(szText);
    });
}

// Takes the same parameters as SetupCellTypeFloat, but the money flag is ignored, and the currency
// and thousands characters are not set here.
void ClaSpread::SetupCellTypeNumber(int lnCol, int lnRow, int nAlign, const QString& szMax, const QString& szMin,
                                    int nPlaces, bool, bool bSeparator)
{
    SETUP_ADDRESS();
    isolated([&] {
        g().SetCellType(grid::kTypeNumber);
        g().SetNumberDecimalChar(u'.');
        g().SetNumberDecimalPlaces(nPlaces);
        g().SetNumberMax(szMax);
        g().SetNumberMin(szMin);
        g().SetNumberSeparator(bSeparator);
        g().SetHAlign(nAlign);
    });
}
#undef SETUP_ADDRESS

// A width of -1 fits the column to the text of the given cell, but only ever widens it: with a
// column of 10, a text of 8 changes nothing and a text of 12 sets 12. Any other width is set as it
// is, even when it makes the column narrower. The row is passed on untranslated.
void ClaSpread::SetupCellMaxWidth(int lnCol, int lnRow, double dWidth)
{
    const int col = resolveCol(lnCol);
    g().SetCol(col);
    g().SetRow(lnRow);
    double width = dWidth;
    if (dWidth == -1) {
        width = g().TextWidth();
        if (g().ColWidth(col) >= width) return;
    }
    g().SetColWidth(col, width);
}
