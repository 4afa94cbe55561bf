#pragma once
// ClaSpreadWithDAO: a grid filled from a query, with block operations, row moves
// and a CSV writer. Spread is the grid the members work on and obDB the open
// database of ListSqlRecord; the caller sets both and keeps them. FileOut writes
// any grid.
//
// Blocks run from (Col, Row) to (col2, Row2), both included; col2 0 is the last
// column and Row2 0 the last row.

#include "platform/grid/spread_grid.h"
#include "platform/vb/variant.h"

namespace jet {
class Database;
}
namespace ui {
class CommonDialog;
}

class ClaSpreadWithDAO {
public:
    grid::SpreadGrid* Spread = nullptr;
    jet::Database* obDB = nullptr;

    // Fills the grid from the query; the number of rows filled.
    int ListSqlRecord(const QString& szSQL, bool ColWidthOptimize);
    // Fits column Col, or every column when Col is 0.
    void ColWidthOptimaize(int Col);
    // Blanks texts that repeat the one above in column Col.
    void NoOverlap(int Col);
    void CellLock(int Col, int Row, int col2, int Row2);
    void CellUnLock(int Col, int Row, int col2, int Row2);
    QString GetText(int Col, int Row);
    double GetValue(int Col, int Row);
    void SetText(int Col, int Row, int col2, int Row2, const vb::Variant& vVal);
    void SetValue(int Col, int Row, int col2, int Row2, const vb::Variant& vVal);
    void SetActiveCellVal(const vb::Variant& vVal);
    double GetBlockSum(int Col, int Row, int col2, int Row2);
    double GetBlockSum2(int Col, int Row, int col2, int Row2);
    vb::Variant GetActiveRowVal(int Col);
    vb::Variant GetActiveCellVal();
    void Activate(int Col, int Row, bool FuzzyFlg);
    void SetBackColor(int Col, int Row, int col2, int Row2, std::uint32_t RGB);
    // Align 1 left, 2 right, 3 centre.
    void SetHAlign(int Col, int Row, int col2, int Row2, int Align);
    // Row 0 is the active row. These four pass grid failures to the caller.
    void InsertRow(int Row);
    void DeleteRow(int Row);
    void MoveUpRow(int Row);
    void MoveDownRow(int Row);

    // Writes obSpd to a CSV file chosen in the save dialog (code page 932, CR LF,
    // edit cells quoted, header line szHed when given).
    void FileOut(grid::SpreadGrid* obSpd, ui::CommonDialog& obDialog, const QString& szFilePath, const QString& szHed);

    // One line of the CSV file for grid row i (without its CR LF).
    static QString CsvLine(grid::SpreadGrid& g, int row, const QString& szHed);

private:
    template <class F>
    void block(int Col, int Row, int col2, int Row2, F set);
    grid::SpreadGrid& grid();
};
