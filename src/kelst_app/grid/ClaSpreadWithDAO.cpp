/*
 * Drives the grid held in Spread: formats and fills blocks of cells, reads and sums them, moves
 * rows, writes a grid out as CSV and fills the grid from a query run on obDB. Cell access is
 * stateful: SetCol and SetRow address a cell and the next call acts on it, so even a read leaves
 * the grid addressed elsewhere. The block setters share one helper, in which an end column or row
 * of 0 means the last one. Without a grid, the row insert, delete and move methods throw, while
 * the others that work on Spread return quietly with an empty, zero or Null result. FileOut works
 * on the grid passed to it instead.
 */
#include "platform/outside_headers.h"

#include "grid/ClaSpreadWithDAO.h"

#include "common/paths.h"
#include "common/trash_question.h"
#include "platform/fs/path.h"
#include "platform/fs/save_file.h"
#include "platform/fs/trash_trial.h"
#include "platform/jet/jet.h"
#include "platform/text/cp932.h"
#include "platform/ui/common_dialog.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "platform/vb/error.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>

namespace {
vb::Variant NullToDefault(const vb::Variant& v, const vb::Variant& def) { return v.isNull() ? def : v; }
}  // namespace

// Used by the methods that change the row structure, which report a missing grid as error 91
// instead of returning quietly.
grid::SpreadGrid& ClaSpreadWithDAO::grid()
{
    if (!Spread) throw vb::Error(91, QStringLiteral("Object variable or With block variable not set"));
    return *Spread;
}

// Applies set once to the whole rectangle from (Col, Row) to (col2, Row2) by means of block mode.
// Spread is dereferenced unchecked, so each caller tests it first.
template <class F>
void ClaSpreadWithDAO::block(int Col, int Row, int col2, int Row2, F set)
{
    grid::SpreadGrid& g = *Spread;
    g.SetBlockMode(true);
    g.SetCol(Col);
    g.SetRow(Row);
    // On a grid of 8 columns and 20 rows, a call with (2, 3, 0, 0) covers columns 2 to 8 and rows
    // 3 to 20.
    g.SetCol2(col2 == 0 ? g.MaxCols() : col2);
    g.SetRow2(Row2 == 0 ? g.MaxRows() : Row2);
    set(g);
    // Block mode ends switched off whatever it was before, so the single-cell methods that follow
    // address one cell again.
    g.SetBlockMode(false);
}

// Fits one column to its widest text, or every column when Col is 0.
void ClaSpreadWithDAO::ColWidthOptimaize(int Col)
{
    if (!Spread) return;
    auto fit = [&](int c) {
        Spread->SetColWidth(c, 99999);
        Spread->SetColWidth(c, Spread->MaxTextColWidth(c));
    };
    if (Col != 0) {
        fit(Col);
        return;
    }
    // Every column: the widest texts are measured in one pass over the rows.
    const std::vector<double> widths = Spread->MaxTextColWidths();
    for (int c = 1; c <= Spread->MaxCols(); ++c) {
        Spread->SetColWidth(c, 99999);
        // widths is indexed by column number, not from 0 for the first column, so it must hold at
        // least MaxCols() + 1 entries.
        Spread->SetColWidth(c, widths[static_cast<size_t>(c)]);
    }
}

// Blanks each cell of the column that repeats the text above it, so a run shows its text only
// once: A, A, A, B becomes A, empty, empty, B. The repeated texts are really removed from the
// grid, so later reads and sums no longer find them.
void ClaSpreadWithDAO::NoOverlap(int Col)
{
    if (!Spread) return;
    QString remembered;
    for (int r = 1; r <= Spread->MaxRows(); ++r) {
        Spread->SetCol(Col);
        Spread->SetRow(r);
        const QString t = Spread->Text();
        // The comparison is with the last text kept, not with the cell above, which may just have
        // been blanked. An empty cell between two equal texts resets the memory, so A, empty, A
        // stays as it is.
        if (r >= 2 && t == remembered) Spread->SetText(QString());
        else remembered = t;
    }
}

void ClaSpreadWithDAO::CellLock(int Col, int Row, int col2, int Row2)
{
    if (!Spread) return;
    block(Col, Row, col2, Row2, [](grid::SpreadGrid& g) { g.SetLock(true); });
}

void ClaSpreadWithDAO::CellUnLock(int Col, int Row, int col2, int Row2)
{
    if (!Spread) return;
    block(Col, Row, col2, Row2, [](grid::SpreadGrid& g) { g.SetLock(false); });
}

QString ClaSpreadWithDAO::GetText(int Col, int Row)
{
    if (!Spread) return QString();
    Spread->SetCol(Col);
    Spread->SetRow(Row);
    return Spread->Text();
}

double ClaSpreadWithDAO::GetValue(int Col, int Row)
{
    if (!Spread) return 0;
    Spread->SetCol(Col);
    Spread->SetRow(Row);
    try {
        // The value is read as a leading number; an error raised in the conversion counts as 0, so
        // callers cannot tell a bad cell from a real zero.
        return vb::Val(Spread->Value());
    } catch (const vb::Error&) {
        return 0;
    }
}

void ClaSpreadWithDAO::SetText(int Col, int Row, int col2, int Row2, const vb::Variant& vVal)
{
    if (!Spread || Spread->MaxCols() == 0 || Spread->MaxRows() == 0) return;
    // Converted once before the block is opened, so the same text goes to the whole rectangle.
    const QString text = vVal.toText();
    block(Col, Row, col2, Row2, [&](grid::SpreadGrid& g) { g.SetText(text); });
}

void ClaSpreadWithDAO::SetValue(int Col, int Row, int col2, int Row2, const vb::Variant& vVal)
{
    if (!Spread || Spread->MaxCols() == 0 || Spread->MaxRows() == 0) return;
    // A Null is stored as 0 here, whereas SetActiveCellVal hands the value over unchanged.
    const vb::Variant v = NullToDefault(vVal, vb::Variant(0));
    block(Col, Row, col2, Row2, [&](grid::SpreadGrid& g) { g.SetValue(v); });
}

void ClaSpreadWithDAO::SetActiveCellVal(const vb::Variant& vVal)
{
    if (!Spread || Spread->MaxCols() == 0 || Spread->MaxRows() == 0) return;
    // With no active cell the position is 0 or less, which would address headings or a whole
    // column or row instead of a cell.
    if (Spread->ActiveCol() <= 0 || Spread->ActiveRow() <= 0) return;
    Spread->SetCol(Spread->ActiveCol());
    Spread->SetRow(Spread->ActiveRow());
    Spread->SetValue(vVal);
}

namespace {

// Adds up addend(g) over the cells of the block from (col, row) to (col2, row2), each
// addressed in turn; 0 for col2 or row2 means up to the last column or row.
template <class Addend>
double sumOver(grid::SpreadGrid& g, int col, int row, int col2, int row2, Addend addend)
{
    // An end before its start, such as col 5 with col2 3, runs no loop and gives 0. After a sum
    // the grid stays addressed at the last cell visited.
    const int lastCol = col2 == 0 ? g.MaxCols() : col2;
    const int lastRow = row2 == 0 ? g.MaxRows() : row2;
    double sum = 0;
    for (int c = col; c <= lastCol; ++c)
        for (int r = row; r <= lastRow; ++r) {
            g.SetCol(c);
            g.SetRow(r);
            sum += addend(g);
        }
    return sum;
}

}  // namespace

// Sums the stored values, negative numbers and fractions included; cells that are empty or not
// numeric add nothing. GetBlockSum2 differs in that it reads the displayed text and takes whole
// numbers only.
double ClaSpreadWithDAO::GetBlockSum(int Col, int Row, int col2, int Row2)
{
    if (!Spread || Spread->MaxCols() == 0 || Spread->MaxRows() == 0) return 0;
    return sumOver(*Spread, Col, Row, col2, Row2, [](grid::SpreadGrid& g) {
        const QString v = g.Value();
        if (v.isEmpty()) return 0.0;
        return vb::IsNumeric(vb::Variant(v)) ? vb::CDbl(vb::Variant(v)) : 0.0;
    });
}

double ClaSpreadWithDAO::GetBlockSum2(int Col, int Row, int col2, int Row2)
{
    if (!Spread || Spread->MaxCols() == 0 || Spread->MaxRows() == 0) return 0;
    return sumOver(*Spread, Col, Row, col2, Row2, [](grid::SpreadGrid& g) -> double {
        try {
            // The leading 0 turns an empty cell into a valid number and spoils a negative one: an
            // empty text becomes "0", "12" becomes "012" and counts 12, and "-5" becomes "0-5",
            // which fails to convert and adds nothing.
            return vb::CLng(vb::Variant(QStringLiteral("0") + g.Text()));
        } catch (const vb::Error&) {
            // A word, a negative number or one beyond the range adds nothing.
            return 0;
        }
    });
}

// Returns Null when there is no grid, no cell or no active row, so callers can tell that from an
// empty cell. Col is not checked against the grid.
vb::Variant ClaSpreadWithDAO::GetActiveRowVal(int Col)
{
    if (!Spread || Spread->MaxCols() == 0 || Spread->MaxRows() == 0 || Spread->ActiveRow() <= 0) return vb::Null;
    Spread->SetCol(Col);
    Spread->SetRow(Spread->ActiveRow());
    return vb::Variant(Spread->Value());
}

vb::Variant ClaSpreadWithDAO::GetActiveCellVal()
{
    if (!Spread || Spread->MaxCols() == 0 || Spread->MaxRows() == 0) return vb::Null;
    if (Spread->ActiveCol() <= 0 || Spread->ActiveRow() <= 0) return vb::Null;
    Spread->SetCol(Spread->ActiveCol());
    Spread->SetRow(Spread->ActiveRow());
    return vb::Variant(Spread->Value());
}

// Makes a cell the active one. With FuzzyFlg the position is pulled into the grid: on 10 columns
// and 5 rows, (12, 0) activates (10, 1). Without it a position outside the grid is ignored and the
// active cell stays.
void ClaSpreadWithDAO::Activate(int Col, int Row, bool FuzzyFlg)
{
    if (!Spread || Spread->MaxCols() == 0 || Spread->MaxRows() == 0) return;
    if (FuzzyFlg) {
        if (Col <= 0) Col = 1;
        if (Row <= 0) Row = 1;
        Col = std::min(Col, Spread->MaxCols());
        Row = std::min(Row, Spread->MaxRows());
    } else if (Col <= 0 || Col > Spread->MaxCols() || Row <= 0 || Row > Spread->MaxRows()) {
        return;
    }
    Spread->SetCol(Col);
    Spread->SetRow(Row);
    Spread->Action(grid::kActionActiveCell);
}

void ClaSpreadWithDAO::SetBackColor(int Col, int Row, int col2, int Row2, std::uint32_t RGB)
{
    if (!Spread) return;
    block(Col, Row, col2, Row2, [&](grid::SpreadGrid& g) { g.SetBackColor(RGB); });
}

void ClaSpreadWithDAO::SetHAlign(int Col, int Row, int col2, int Row2, int Align)
{
    if (!Spread) return;
    block(Col, Row, col2, Row2, [&](grid::SpreadGrid& g) {
        // Align uses its own numbering, mapped to the grid's as 1 to 1, 2 to 0 and 3 to 2. Passing
        // it straight through would give the wrong alignment for 2 and 3; any other value leaves
        // the cells as they are.
        switch (Align) {
        case 1: g.SetHAlign(1); break;
        case 2: g.SetHAlign(0); break;
        case 3: g.SetHAlign(2); break;
        default: break;
        }
    });
}

// Inserts an empty row at Row, pushing that row and those below it down; 0 stands for the active
// row. A row past the end is ignored, so this cannot append after the last row.
void ClaSpreadWithDAO::InsertRow(int Row)
{
    grid::SpreadGrid& g = grid();
    if (Row == 0) Row = g.ActiveRow();
    if (Row > g.MaxRows() || Row < 0) return;
    // The grid must grow first, so that the last row has somewhere to go when the rows shift down.
    g.SetMaxRows(g.MaxRows() + 1);
    g.SetRow(Row);
    // Column -1 addresses the whole row.
    g.SetCol(-1);
    g.Action(grid::kActionInsertRow);
}

void ClaSpreadWithDAO::DeleteRow(int Row)
{
    grid::SpreadGrid& g = grid();
    if (Row == 0) Row = g.ActiveRow();
    if (Row > g.MaxRows() || Row < 0) return;
    g.SetRow(Row);
    g.SetCol(-1);
    g.Action(grid::kActionDeleteRow);
    // Shrinking comes after the deletion, when the rows below have moved up and the spare row is
    // at the bottom; done first, it would cut off the last row of data.
    g.SetMaxRows(g.MaxRows() - 1);
}

// Swaps a row with the one above by copying it into a new row and deleting the original. With Row
// 3, InsertRow(2) pushes old row 2 to 3 and old row 3 to 4; row 4 is copied to row 2, then
// deleted. The copy travels through the clipboard, replacing what was there.
void ClaSpreadWithDAO::MoveUpRow(int Row)
{
    grid::SpreadGrid& g = grid();
    if (Row == 0) Row = g.ActiveRow();
    // Row 1 has nothing above it. The limit also keeps Row - 1 at 1 or more, since InsertRow would
    // take 0 as the active row.
    if (Row > g.MaxRows() || Row < 2) return;
    const bool redraw = g.ReDraw();
    g.SetReDraw(false);
    const int activeCol = g.ActiveCol();
    // This extra row is taken off again near the end, while InsertRow and DeleteRow balance each
    // other, so the row count ends as it began.
    g.SetMaxRows(g.MaxRows() + 1);
    InsertRow(Row - 1);
    g.SetBlockMode(true);
    g.SetCol(-1);
    g.SetCol2(-1);
    g.SetRow(Row + 1);
    g.SetRow2(Row + 1);
    g.Action(grid::kActionSelectBlock);
    g.Action(grid::kActionClipboardCopy);
    g.SetRow(Row - 1);
    g.SetRow2(Row - 1);
    g.Action(grid::kActionSelectBlock);
    g.Action(grid::kActionClipboardPaste);
    g.SetBlockMode(false);
    // The original sits one below its old place because of the insertion above it.
    DeleteRow(Row + 1);
    g.SetMaxRows(g.MaxRows() - 1);
    // The active cell follows the moved row and keeps its column, so repeated calls with Row 0
    // carry the same row further up.
    g.SetCol(activeCol);
    g.SetRow(Row - 1);
    g.Action(grid::kActionActiveCell);
    g.SetReDraw(redraw);
}

// Moves a row down by lifting the row below over it. With Row 2, InsertRow(2) pushes old row 2 to
// 3 and old row 3 to 4; row 4 is copied to row 2 and deleted, leaving the moved row at 3.
void ClaSpreadWithDAO::MoveDownRow(int Row)
{
    grid::SpreadGrid& g = grid();
    if (Row == 0) Row = g.ActiveRow();
    if (Row >= g.MaxRows() || Row <= 0) return;
    const bool redraw = g.ReDraw();
    g.SetReDraw(false);
    const int activeCol = g.ActiveCol();
    g.SetMaxRows(g.MaxRows() + 1);
    InsertRow(Row);
    g.SetBlockMode(true);
    g.SetCol(-1);
    g.SetCol2(-1);
    g.SetRow(Row + 2);
    g.SetRow2(Row + 2);
    g.Action(grid::kActionSelectBlock);
    g.Action(grid::kActionClipboardCopy);
    g.SetRow(Row);
    g.SetRow2(Row);
    g.Action(grid::kActionSelectBlock);
    g.Action(grid::kActionClipboardPaste);
    g.SetBlockMode(false);
    DeleteRow(Row + 2);
    g.SetMaxRows(g.MaxRows() - 1);
    g.SetCol(activeCol);
    g.SetRow(Row + 1);
    g.Action(grid::kActionActiveCell);
    g.SetReDraw(redraw);
}

// ---------------------------------------------------------------- CSV

namespace {
QString quoted(const QString& text)
{
    QString q = text;
    // Inner quotes are doubled, as CSV requires: 5" pipe becomes "5"" pipe".
    q.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + q + u'"';
}
}  // namespace

// Builds one CSV record without its line end. Row 0 is the heading line: szHed, when given,
// replaces the grid's headings and is used verbatim, so it must already be in CSV form.
QString ClaSpreadWithDAO::CsvLine(grid::SpreadGrid& g, int row, const QString& szHed)
{
    const int cols = g.MaxCols();
    if (cols == 0) return QString();
    QString line;
    if (row == 0 && !szHed.isEmpty()) {
        line = szHed;
    } else {
        for (int c = 1; c <= cols; ++c) {
            if (c > 1) line += u',';
            g.SetCol(c);
            g.SetRow(row);
            if (row == 0) line += quoted(g.Text());
            else if (g.CellType() == grid::kTypeEdit) line += quoted(g.Text());
            else line += g.Value();
        }
    }
    // Line breaks inside a cell are reduced to LF, so that CR LF occurs only where FileOut ends a
    // record.
    line.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return line;
}

void ClaSpreadWithDAO::FileOut(grid::SpreadGrid* obSpd, ui::CommonDialog& obDialog, const QString& szFilePath,
                               const QString& szHed)
{
    if (!obSpd) return;
    QString path;
    try {
        // Makes a cancelled dialog raise an error, which the catch below turns into a quiet
        // return.
        obDialog.CancelError = true;
        obDialog.Filter = QStringLiteral("CSVファイル (*.csv)|*.*");
        obDialog.FilterIndex = 1;
        obDialog.FileName = szFilePath;
        obDialog.ShowSave();
        path = obDialog.FileName;
    } catch (const vb::Error&) {
        return;
    }
    if (path.isEmpty()) return;
    // FileExists reports in the Visual Basic manner, with -1 for true.
    if (ZkGlobal::FileExists(path) == -1) {
        const int answer = ui::MsgBox(QStringLiteral("指定したファイルはすでに存在します。上書きしてよろしいですか？"),
                                      ui::vbOKCancel | ui::vbQuestion, QStringLiteral("上書き確認"));
        if (answer == ui::vbCancel) return;
    }
    // A file there (through a link: the file it names, the link kept) is replaced
    // whole, a copy of it in the trash first and its permissions kept; where no trash
    // takes it, the one question of a file lost for good follows the one above. A
    // device (no file with content of its own) is written as it stands.
    const QFileInfo there(path);
    const bool device = there.exists() && !there.isFile() && !there.isDir();
    if (!device) {
        if (!kelst::MayReplaceWithoutTrash({path}, kelst::Links::WrittenThrough)) return;
        if (!fs::keepOldBeforeWriting(fs::resolve(path))) {
            ui::MsgBox(
                QStringLiteral("ファイルをごみ箱に移せないため、出力を中止しました。") + QStringLiteral("\r\n") + path,
                ui::vbCritical | ui::vbOKOnly, QStringLiteral("エラー"));
            return;
        }
    }
    std::unique_ptr<QFile> file;
    // Points into the object owned by file and stays null for a device; the closing steps use it
    // to tell the two cases apart.
    fs::SaveFile* saved = nullptr;
    if (device) {
        file = std::make_unique<QFile>(path);
    } else {
        auto made = std::make_unique<fs::SaveFile>(fs::resolve(path));
        saved = made.get();
        file = std::move(made);
    }
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ui::MsgBox(QStringLiteral("ファイルが作れませんでした"), ui::vbCritical | ui::vbOKOnly,
                   QStringLiteral("エラー"));
        return;
    }
    // A line that cannot be written ends the output and is reported; the end box
    // is shown only for a complete file, which alone takes the earlier one's place.
    bool written = true;
    const int rows = obSpd->MaxRows();
    // Starts at the heading row 0, so a grid of 3 rows gives 4 records.
    for (int i = 0; i <= rows && written; ++i) {
        QByteArray bytes = text::toCp932(CsvLine(*obSpd, i, szHed));
        bytes += "\r\n";
        written = file->write(bytes) == bytes.size();
    }
    if (saved) {
        if (!written) saved->cancelWriting();
        // commit() stands left of the && so that it is called even after a failed write; swapping
        // the operands would skip it.
        written = saved->commit() && written;
    } else {
        // Buffered bytes may fail only when they are pushed out, so the result is settled after
        // the flush, the close and a last look at the error state.
        if (written) written = file->flush();
        file->close();
        if (written && file->error() != QFileDevice::NoError) written = false;
    }
    if (!written) {
        ui::MsgBox(QStringLiteral("ファイルに書き込めませんでした") + QStringLiteral("\r\n") + path,
                   ui::vbCritical | ui::vbOKOnly, QStringLiteral("エラー"));
        return;
    }
    ui::MsgBox(QStringLiteral("ファイルを出力しました") + QStringLiteral("\r\n") + QStringLiteral("ファイル名は ") +
                   path + QStringLiteral(" です"),
               ui::vbOKOnly, QStringLiteral("ファイル出力終了"));
}

// ---------------------------------------------------------------- filling from a query

namespace {
bool numericField(int type)
{
    switch (type) {
    case jet::dbCurrency:
    case jet::dbDouble:
    case jet::dbFloat:
    case jet::dbInteger:
    case jet::dbLong:
    case jet::dbNumeric:
    case jet::dbSingle:
    case 17: return true;
    default: return false;
    }
}

// Characters 2 and 3 of a field name, read as a leading number.
int placesOf(const QString& name)
{
    try {
        // A field named N02Price yields "02" and so 2 places; letters in that position give 0.
        return std::clamp(static_cast<int>(vb::Val(name.mid(1, 2))), 0, 15);
    } catch (const vb::Error&) {
        return 0;
    }
}
}  // namespace

// Fills the grid from a query and returns the number of rows shown. The rows are cleared first, so
// a missing database, a failed query or an empty result leaves no old rows behind; in these cases
// the columns and headings stay as they were.
int ClaSpreadWithDAO::ListSqlRecord(const QString& szSQL, bool ColWidthOptimize)
{
    if (!Spread) return 0;
    grid::SpreadGrid& g = *Spread;
    g.SetMaxRows(0);
    if (szSQL.isEmpty() || !obDB) return 0;
    jet::RecordsetPtr rs;
    try {
        // The rows go into the grid as the query gives them: a list of a whole
        // prefecture is never held a second time in the recordset.
        rs = obDB->OpenRecordset(szSQL, jet::dbOpenForwardOnly);
        if (!rs || rs->IsEOF()) return 0;
    } catch (const vb::Error&) {
        return 0;
    }
    const int n = rs->FieldCount();
    const bool redraw = g.ReDraw();
    g.SetReDraw(false);
    g.SetMaxCols(n);
    g.Refresh();

    std::vector<jet::FieldInfo> fields;
    for (int k = 0; k < n; ++k) fields.push_back(rs->FieldAt(k));
    // The first three characters of a field name are a prefix, of which placesOf reads the second
    // and third, so the heading starts at the fourth: N02Price shows as Price.
    for (int k = 0; k < n; ++k) g.SetText(k + 1, 0, vb::Variant(fields[k].Name.mid(3)));
    // Every row of a column gets the same cell type, so the type is set on the
    // whole column at once instead of cell by cell (outside any block the window
    // keeps).
    const bool blockMode = g.BlockMode();
    g.SetBlockMode(false);
    auto setColumnType = [&](int k, int type) {
        g.SetCol(k + 1);
        g.SetRow(-1);
        if (numericField(type)) {
            g.SetNumberDecimalPlaces(placesOf(fields[k].Name));
            g.SetCellType(grid::kTypeFloat);
        } else {
            g.SetCellType(grid::kTypeEdit);
            g.SetEditMaxLength(9999);
        }
    };
    // A column of values no table names is typed by its first value that is not
    // Null; until then it holds only empty cells, which read the same either way.
    std::vector<int> untyped;
    // The grid has no rows yet, so the types set here have to hold for the rows added while
    // reading. Columns of type 0 start as text.
    for (int k = 0; k < n; ++k) {
        setColumnType(k, fields[k].Type == 0 ? jet::dbText : fields[k].Type);
        if (fields[k].Type == 0) untyped.push_back(k);
    }
    int r = 0;
    bool complete = true;
    try {
        while (!rs->IsEOF()) {
            ++r;
            // Rows are added ahead in growing steps; those left over go at the end.
            if (r > g.MaxRows()) g.SetMaxRows(g.MaxRows() + std::clamp(g.MaxRows(), 256, 65536));
            for (auto it = untyped.begin(); it != untyped.end();) {
                const int type = rs->FieldAt(*it).Type;
                if (type == 0) {
                    ++it;
                    continue;
                }
                // Only a numeric type needs a change, since the column was set up as text; either
                // way it is settled and leaves the list.
                if (numericField(type)) setColumnType(*it, type);
                it = untyped.erase(it);
            }
            // A Null value stores as an empty text.
            g.SetRowValues(r, rs->Values());
            rs->MoveNext();
        }
    } catch (const vb::Error&) {
        // A query that fails part-way shows nothing, as one that fails at once.
        complete = false;
    }
    // Restored on the failure path too, because the catch above does not return.
    g.SetBlockMode(blockMode);
    try {
        rs->Close();
    } catch (const vb::Error&) {
    }
    rs.reset();
    // Cuts the rows added ahead, or all rows after a failure. This has to precede the width
    // fitting, which then measures only the rows that are kept.
    g.SetMaxRows(complete ? r : 0);
    if (!complete) r = 0;
    if (ColWidthOptimize) ColWidthOptimaize(0);
    g.SetReDraw(redraw);
    return r;
}
