#pragma once
// ClaSpread: the wrapper through which list windows drive their grid. One instance
// serves one grid, bound with StartObject and released with EndObject.
//
// Column and row arguments are positions (from 1; row 0 the headings, column 0 the
// row headings) or codes: -1 every column/row (handed to the grid as it is), -2 the
// active column/row, -3 the last one, -4 (CellHidden only) leave that axis alone.
// Which member resolves which code is listed at each member. Members that change a
// single setting run with the grid's block mode switched off and put it back
// afterwards, so a window may keep a block selected and still set one cell.
//
// A cell member called with no grid bound throws vb::Error 91.

#include "platform/grid/spread_grid.h"
#include "platform/vb/variant.h"

#include <QPointer>

namespace ClaSpreadCodes {
constexpr int kEvery = -1;
constexpr int kActive = -2;
constexpr int kLast = -3;
constexpr int kSkip = -4;
}  // namespace ClaSpreadCodes

class ClaSpread {
public:
    ClaSpread() = default;
    ~ClaSpread();
    ClaSpread(const ClaSpread&) = delete;
    ClaSpread& operator=(const ClaSpread&) = delete;

    // The bound grid, for the settings the wrapper does not cover.
    grid::SpreadGrid* spd = nullptr;

    void StartObject(grid::SpreadGrid* obSheet);
    void EndObject();
    bool CheckSpd() const { return bound_; }

    // -3, -2. nMode 1 changes the count as well.
    void DeleteCol(int lnCol, int nMode);
    void DeleteRow(int lnRow, int nMode);
    void InsertCol(int lnCol, int nMode);
    void InsertRow(int lnRow, int nMode);
    void MoveActiveCell(int lnCol, int lnRow);
    void MoveActiveCol(int lnCol);
    void MoveActiveRow(int lnRow);
    // nMode 0 moves, any other value copies.
    void MoveColData(int lnDstCol, int lnSrcCol, int nMode);
    void MoveRowData(int lnDstRow, int lnSrcRow, int nMode);
    void CopyColData(int lnDstCol, int lnSrcCol);
    void ChangeRowData(int lnDstRow, int lnSrcRow);

    bool CellLock(int lnCol, int lnRow);
    void SetCellLock(int lnCol, int lnRow, bool bLock);
    std::uint32_t CellForeColor(int lnCol, int lnRow);
    void SetCellForeColor(int lnCol, int lnRow, std::uint32_t lnColor);
    std::uint32_t CellBackColor(int lnCol, int lnRow);
    void SetCellBackColor(int lnCol, int lnRow, std::uint32_t lnColor);
    vb::Variant CellText(int lnCol, int lnRow);
    void SetCellText(int lnCol, int lnRow, const vb::Variant& vText);
    vb::Variant CellValue(int lnCol, int lnRow);
    void SetCellValue(int lnCol, int lnRow, const vb::Variant& vValue);
    QString CellCboData(int lnCol, int lnRow);
    void SetCellCboData(int lnCol, int lnRow, const QString& szValue);
    QString CellCboSelValue(int lnCol, int lnRow, int lnIndex);
    void SetCellCboSelValue(int lnCol, int lnRow, int lnIndex, const QString& szValue);
    int CellCboSelIndex(int lnCol, int lnRow);
    void SetCellCboSelIndex(int lnCol, int lnRow, int lnIndex);
    int CellAlign(int lnCol, int lnRow);
    void SetCellAlign(int lnCol, int lnRow, int nAlign);
    int ColWidth(int lnCol);
    void SetColWidth(int lnCol, int lnWidth);
    int RowHeight(int lnRow);
    void SetRowHeight(int lnRow, int lnHeight);
    // -2 and -4 only.
    bool CellHidden(int lnCol, int lnRow);
    void SetCellHidden(int lnCol, int lnRow, bool bHidden);
    bool HiddenActive() const { return hiddenActive_; }
    void SetHiddenActive(bool on) { hiddenActive_ = on; }
    void SetCellBorderColor(int lnCol, int lnRow, std::uint32_t lnColor);
    void SetCellBorderType(int lnCol, int lnRow, int nType);
    void SetCellBorderStyle(int lnCol, int lnRow, int nStyle);
    // No code is resolved.
    int CellType(int lnCol, int lnRow);

    // Cell-type set-ups; -3 only.
    void SetupCellTypeEdit(int lnCol, int lnRow, int nAlign, int nLength, int nSet, int nCase, bool bMultiLine);
    void SetupCellTypeFloat(int lnCol, int lnRow, int nAlign, const QString& szMax, const QString& szMin, int nPlaces,
                            bool bMoney, bool bSeparator);
    void SetupCellTypeCheck(int lnCol, int lnRow, bool bCenter);
    void SetupCellTypeDate(int lnCol, int lnRow, int nAlign, bool bCentury, int nFormat, const QString& szSeparator);
    void SetupCellTypeButton(int lnCol, int lnRow, bool bCenter, const QString& szText);
    void SetupCellTypeComboBox(int lnCol, int lnRow, bool bEdit);
    void SetupCellTypeLabel(int lnCol, int lnRow, const QString& szText, bool bWordWrap, int nHAlign, int nVAlign);
    void SetupCellTypeNumber(int lnCol, int lnRow, int nAlign, const QString& szMax, const QString& szMin, int nPlaces,
                             bool bMoney, bool bSeparator);
    // Column: -3, -2; row as given. dWidth -1 widens the column to the cell's text.
    void SetupCellMaxWidth(int lnCol, int lnRow, double dWidth);

private:
    grid::SpreadGrid& g();
    int resolveCol(int code);
    int resolveRow(int code);
    void address(int col, int row);  // resolves -3 and -2
    template <class F>
    void isolated(F f);

    QPointer<grid::SpreadGrid> grid_;
    bool hiddenActive_ = false;
    bool bound_ = false;
};
