/*
 * Moves a code master between its database file and the maintenance grid, and digests its stored
 * rows so that two states can be compared. One column table per kind drives the layout, the loads,
 * the save and the digest, so a field added there reaches all of them. Grid column 1 is the code
 * and the items follow from column 2. Both loads lay the grid out before they put rows in it,
 * while the save takes the grid as it stands.
 */
#include "platform/outside_headers.h"

#include "masters/code_master_grid.h"

#include "common/app_folder.h"
#include "common/database_access.h"
#include "common/database_scope.h"
#include "common/master_file_names.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/value_conversion.h"
#include "data/database_creators.h"
#include "data/table_names.h"
#include "masters/command_actions.h"
#include "masters/numbered_rows.h"
#include "platform/fs/path.h"
#include "platform/grid/spread_grid.h"
#include "platform/vb/conversion.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace kl_mst {

namespace {

// One item column: its caption, the database field behind it and its edit limits. bytes sets both
// the longest input and, times 0.85, the column width.
struct ItemColumn {
    const char16_t* caption;
    const char16_t* field;
    int bytes;
    bool hidden;
    bool digitsOnly;
};

// Item columns of each kind, from grid column 2.
std::vector<ItemColumn> itemColumns(int kind)
{
    // The order is the grid order: entry i goes to column i + 2. Hidden columns are still loaded
    // and saved, so the values behind them survive a save.
    switch (kind) {
    case 1: return {{u"項目", u"項目1", 4, false, false}};
    case 2: return {{u"項目", u"項目1", 8, false, false}};
    case 3:
        return {{u"項目", u"項目1", 20, false, false},
                {u"印刷内容", u"項目2", 30, false, false},
                {u"標準地番号", u"項目3", 20, false, false},
                {u"基準地番号", u"項目4", 20, false, false}};
    case 4:
        return {{u"鑑定評価員", u"項目1", 20, false, false},
                {u"ＴＥＬ", u"項目2", 12, true, true},
                {u"住所", u"項目3", 60, true, false}};
    case 5: return {{u"項目", u"項目1", 16, false, false}};
    default: return {};
    }
}

// The item fields a kind reads and writes, by grid column from 2 (kinds outside 1
// to 5 know 項目1 only).
std::vector<QString> itemFields(int kind)
{
    std::vector<QString> out;
    for (const ItemColumn& c : itemColumns(kind)) out.push_back(QString::fromUtf16(c.field));
    if (out.empty()) out.push_back(QStringLiteral("項目1"));
    return out;
}

void openOrThrow(jet::DatabasePtr& db, const QString& path)
{
    // A failed open shows as an empty db; it is turned into an exception here so that the callers
    // need no check of their own.
    DAV_EVI::OpenDatabase(db, path);
    if (!db) throw vb::Error(jet::err::CannotOpenFile, QStringLiteral("データベースを開けません: %1").arg(path));
}

void putRow(grid::SpreadGrid& g, int row, const jet::Recordset& rs, const std::vector<QString>& fields)
{
    const double code = vb::CDbl(DAV_EVI::NullToNumber(rs.Value(QStringLiteral("コード"))));
    // Code 0 leaves the cell blank. The save writes a blank cell as null, which is read as 0 again
    // at the next load.
    if (code != 0) g.SetText(1, row, vb::Variant(code));
    // The column limit matters for a kind without item columns, where the layout leaves the grid's
    // size alone and column 2 may not exist.
    for (size_t i = 0; i < fields.size() && static_cast<int>(i) + 2 <= g.MaxCols(); ++i)
        g.SetText(static_cast<int>(i) + 2, row, DAV_EVI::NullToEmpty(rs.Value(fields[i])));
}

}  // namespace

// Bounds the grid's rows and the rows CodeMasterRowsDigest reads, so the digest covers what the
// grid can show.
int CodeMasterRowCount(int kind)
{
    switch (kind) {
    case 1: return 10;
    case 2: return 50;
    case 3:
    case 4: return 500;
    case 5: return 50;
    default: return 0;
    }
}

QString BaseCodeMasterPath(int kind, int prefectureCode)
{
    return fs::join(fs::join(fs::join(app::Folder(), app::kBaseMastersFolderName), app::kCodeSetName),
                    kelst::CodeMasterFileName(kind, prefectureCode));
}

void SetUpCodeMasterGrid(grid::SpreadGrid& g, int kind)
{
    // The redraw setting found here is put back at the end, so a caller that had it off keeps it
    // off.
    const bool redraw = g.ReDraw();
    g.SetReDraw(false);
    g.SetBlockMode(false);
    g.SetText(-1, -1, vb::Variant(QString()));
    g.SetCol(-1);
    g.SetRow(-1);
    // With column and row at -1 this reaches the whole grid: columns hidden for kind 4 show again
    // when the same grid is laid out for another kind.
    g.SetColHidden(false);

    // The columns exist before they are set up: a grid that starts with none
    // would drop the code column's caption, type and width.
    const std::vector<ItemColumn> items = itemColumns(kind);
    if (!items.empty()) {
        g.SetMaxCols(1 + static_cast<int>(items.size()));
        g.SetMaxRows(CodeMasterRowCount(kind));
    }
    g.SetText(1, 0, vb::Variant(QStringLiteral("ｺｰﾄﾞ")));
    g.SetCol(1);
    g.SetRow(-1);
    g.SetCellType(grid::kTypeNumber);
    g.SetNumberMin(QStringLiteral("0"));
    g.SetNumberMax(QStringLiteral("99999"));
    g.SetNumberDecimalPlaces(0);
    g.SetNumberSeparator(false);
    g.SetHAlign(1);
    g.SetColWidth(1, 5);

    if (!items.empty()) {
        for (size_t i = 0; i < items.size(); ++i) {
            const int col = static_cast<int>(i) + 2;
            const ItemColumn& c = items[i];
            g.SetText(col, 0, vb::Variant(QString::fromUtf16(c.caption)));
            g.SetCol(col);
            g.SetRow(-1);
            g.SetCellType(grid::kTypeEdit);
            g.SetEditMultiLine(false);
            g.SetEditMaxLength(c.bytes);
            g.SetEditCharSet(c.digitsOnly ? 3 : 6);
            // A field of 20 bytes gets a width of 17.
            g.SetColWidth(col, 0.85 * c.bytes);
            g.SetColHidden(c.hidden);
        }
    }
    g.SetText(-1, -1, vb::Variant(QString()));
    g.SetRowHeight(-1, kl_mst::kMasterRowHeight);
    g.SetReDraw(redraw);
}

QString LoadCodeMasterGrid(grid::SpreadGrid& g, int kind, int prefectureCode, int source)
{
    // The code-folder file is ensured even when the base set is the one to be loaded.
    EnsureCodeMasterFile(static_cast<std::int16_t>(kind), prefectureCode);
    QString path = CodeMasterPath(static_cast<std::int16_t>(kind), prefectureCode);
    if (source == -1) {
        path = fs::resolve(BaseCodeMasterPath(static_cast<std::int16_t>(kind), prefectureCode));
        if (!QFileInfo(path).isFile())
            throw vb::Error(jet::err::FileNotFound, QStringLiteral("ファイルが見つかりません: %1").arg(path));
        // The owner's read and write rights are added to those the file has; no other right is
        // taken away.
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
    }
    jet::DatabasePtr db;
    // Opened before the grid is touched, so a file that does not open leaves the rows on screen.
    openOrThrow(db, path);
    FillGridFrom(g, db, [&] {
        auto rs = db->OpenRecordset(schema::kMainTable, jet::dbOpenTable);
        rs->SetIndex(QStringLiteral("IDX1"));
        SetUpCodeMasterGrid(g, kind);
        // SetUpCodeMasterGrid has put redraw back as it found it, so it is turned off again for
        // the rows.
        g.SetReDraw(false);
        const std::vector<QString> fields = itemFields(kind);
        // The callback reads rs at its current record, so it must not move the recordset itself.
        ReadNumberedRows(*rs, g.MaxRows(), [&](int row) { putRow(g, row, *rs, fields); });
    });
    return path;
}

void LoadCodeMasterGridByCode(grid::SpreadGrid& g, int kind, int prefectureCode)
{
    EnsureCodeMasterFile(static_cast<std::int16_t>(kind), prefectureCode);
    const QString path = CodeMasterPath(static_cast<std::int16_t>(kind), prefectureCode);
    jet::DatabasePtr db;
    openOrThrow(db, path);
    FillGridFrom(g, db, [&] {
        SetUpCodeMasterGrid(g, kind);
        g.SetReDraw(false);
        auto rs = db->OpenRecordset(schema::kMainTable, jet::dbOpenTable);
        rs->SetIndex(QStringLiteral("IDX2"));
        const std::vector<QString> fields = itemFields(kind);
        int row = 0;
        if (rs->RecordCount() > 0) rs->MoveFirst();
        while (!rs->IsEOF() && row < g.MaxRows()) {
            const double code = vb::CDbl(DAV_EVI::NullToNumber(rs->Value(QStringLiteral("コード"))));
            const QString name = vb::RTrim(vb::CStr(DAV_EVI::NullToEmpty(rs->Value(QStringLiteral("項目1")))));
            // The grid row advances only for a record that is kept: records with codes 0 (no
            // name), 5 and 7 fill rows 1 and 2. Grid rows therefore need not match the stored 行番号,
            // and a SaveCodeMasterGrid after this load stores the rows under their new numbers.
            if (!(code == 0 && name.isEmpty())) putRow(g, ++row, *rs, fields);
            rs->MoveNext();
        }
    });
}

void SaveCodeMasterGrid(const grid::SpreadGrid& g, int kind, int prefectureCode)
{
    const QString path = CodeMasterPath(static_cast<std::int16_t>(kind), prefectureCode);
    jet::DatabasePtr db;
    // Only a missing file is created; an existing one goes straight to the open below.
    if (!ZkGlobal::FileExists(path)) CreateCodeMasterDatabase(static_cast<std::int16_t>(kind), path, db);
    openOrThrow(db, path);
    const std::vector<QString> fields = itemFields(kind);
    // Runs for each grid row, blank ones included, so a row the user emptied is emptied in the
    // master too.
    WriteNumberedRows(db, g.MaxRows(), [&](jet::Recordset& rs, int i) {
        const QString code = vb::Trim(g.model()->raw(1, i));
        // Null keeps an empty code cell apart from a typed 0, which is stored as the number 0.
        rs.SetValue(QStringLiteral("コード"), code.isEmpty() ? vb::Variant::null() : vb::Variant(vb::Val(code)));
        for (size_t f = 0; f < fields.size(); ++f) {
            const int col = static_cast<int>(f) + 2;
            // A field whose column the grid lacks is written as an empty string.
            rs.SetValue(fields[f], vb::Variant(col <= g.MaxCols() ? g.model()->raw(col, i) : QString()));
        }
    });
}

QByteArray CodeMasterRowsDigest(int kind, int prefectureCode)
{
    const QString path = CodeMasterPath(static_cast<std::int16_t>(kind), prefectureCode);
    // A missing file gives the digest of no rows, so it compares equal to a master holding only
    // blank rows.
    if (!ZkGlobal::FileExists(path)) return NoCodeMasterRows();
    jet::DatabasePtr db;
    openOrThrow(db, path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const int rows = CodeMasterRowCount(kind);
    const std::vector<QString> fields = itemFields(kind);
    // Takes the database over, so it is released on return and on an exception alike. rs is
    // declared later and so is destroyed first.
    const dbscope::ScopedDatabase handle(std::move(db));
    auto rs = handle->OpenRecordset(schema::kMainTable, jet::dbOpenTable);
    rs->SetIndex(QStringLiteral("IDX1"));
    // A kind outside 1 to 5 has a row count of 0; one row is read for it instead.
    ReadNumberedRows(*rs, rows > 0 ? rows : 1, [&](int row) {
        const double code = vb::CDbl(DAV_EVI::NullToNumber(rs->Value(QStringLiteral("コード"))));
        QStringList items;
        bool holds = code != 0;
        for (const QString& f : fields) {
            items << vb::CStr(DAV_EVI::NullToEmpty(rs->Value(f)));
            holds = holds || !items.back().isEmpty();
        }
        // Blank rows add nothing to the hash, so padding a master with them does not change its
        // digest.
        if (!holds) return;
        // Row 2 with code 13 and one item A adds "2", "13" and "A", parted by tabs and ended by a
        // line feed. The row number is part of it, so the same pair moved to another row changes
        // the digest. The items are filled in last, so a "%1" inside a name is not taken for a
        // placeholder.
        hash.addData(QStringLiteral("%1\t%2\t%3\n").arg(row).arg(code).arg(items.join(u'\t')).toUtf8());
    });
    return hash.result();
}

// The hash of no data, which is what CodeMasterRowsDigest arrives at when every row was skipped;
// both must use the same algorithm for the comparison to hold.
QByteArray NoCodeMasterRows() { return QCryptographicHash::hash(QByteArray(), QCryptographicHash::Sha256); }

}  // namespace kl_mst
