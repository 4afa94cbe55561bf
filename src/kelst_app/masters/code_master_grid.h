#pragma once
// The code masters in the maintenance grid: the layout of each kind (eras,
// prefectures, and per prefecture municipalities, appraisers, subcommittees), the
// load of a master into the grid (from the code folder or from the base set under
// the application folder), the load in code order, and the save back. Grid row k is
// the master row with 行番号 k.

#include "masters/master_files.h"

#include <QByteArray>
#include <QString>

namespace grid {
class SpreadGrid;
}

namespace kl_mst {

// Rows the grid offers for a kind: 10, 50, 500, 500, 50; 0 for any other kind.
int CodeMasterRowCount(int kind);

// The file name of a kind (kelst::CodeMasterFileName) in the base set Kihon/Code of
// the application folder; the code-folder path is CodeMasterPath (master_files.h).
QString BaseCodeMasterPath(int kind, int prefectureCode);

// Lays the grid out for the kind and clears it. Other kinds than 1 to 5 change
// neither the size of the grid nor its item columns.
void SetUpCodeMasterGrid(grid::SpreadGrid& g, int kind);

// Ensures the code-folder file, then loads the master (the base set when source is
// -1, made writable first; else the code folder) in 行番号 order. Returns the path
// loaded. A base-set file that is missing, or a file that does not open, raises
// vb::Error and leaves the grid as it was.
QString LoadCodeMasterGrid(grid::SpreadGrid& g, int kind, int prefectureCode, int source);

// Loads the code-folder master in コード order into rows 1, 2, 3 …; a row with code
// 0 and no name is left out.
void LoadCodeMasterGridByCode(grid::SpreadGrid& g, int kind, int prefectureCode);

// Writes every grid row i as the row 行番号 i of the code-folder master (created
// when missing), in one transaction: a failure leaves the stored rows as they were.
// An empty code cell is stored as no value. Rows numbered above the grid's row count
// are left alone.
void SaveCodeMasterGrid(const grid::SpreadGrid& g, int kind, int prefectureCode);

// What the code-folder master holds in the rows and fields the grid of its kind
// shows, as one digest: equal digests, equal rows. Rows without a code and without
// items count for nothing, so a missing file, an empty one and one of blank rows
// give NoCodeMasterRows(). A file that does not open raises vb::Error.
QByteArray CodeMasterRowsDigest(int kind, int prefectureCode);
QByteArray NoCodeMasterRows();

}  // namespace kl_mst
