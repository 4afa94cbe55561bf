// The bulk grid of a 3,000-site municipality: loading every site (main and sub
// table) into the 172-column grid, and saving every row as changed; beside the same
// rows read from the program's own file (by type, every row kept), and written to
// that same file in one transaction, by raw SQLite with prepared statements.

#include "bench_ratio.h"
#include "bench_raw_sqlite.h"
#include "bench_site_files.h"

#include "common/data_file_folder.h"
#include "common/runtime_state.h"
#include "data/table_names.h"
#include "platform/grid/spread_grid.h"
#include "platform/jet/jet.h"
#include "platform/jet/jet_internal.h"
#include "platform/ui/message.h"
#include "sites/bulk_grid.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QHash>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

namespace bulk = sites::bulk;

// Row count of both tables in the test file. The load and save checks compare against it, so a
// short file or a lost row ends a benchmark with an error instead of a flattering time.
constexpr int kSites = 3000;

// The folder is made at the first call and removed when the program exits, so the benchmarks share
// one data file and run in sequence on what the earlier ones left in it.
QTemporaryDir& tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

// A hundred sites in a row share one text, and i % 100 in 標準宅地番号１ tells them apart: site 257 is
// 中央2 with number 57. Both parts are needed for a unique key.
QString siteNumber(int i) { return QStringLiteral("中央%1").arg(i / 100); }

bool isKey(int col) { return col >= bulk::kKeyFirst && col <= bulk::kKeyLast; }

// The columns with a field of 主テーブル beyond the key, and of サブテーブル.
std::vector<int> mainColumns()
{
    // An empty field name marks a grid column with no table field behind it. Key columns are left
    // out because value() would write test data over the site's own key.
    std::vector<int> cols;
    for (int c = 1; c <= bulk::kColumns; ++c) {
        const bulk::Column& col = bulk::ColumnAt(c);
        if (col.field[0] != 0 && !col.sub && !isKey(c)) cols.push_back(c);
    }
    return cols;
}
std::vector<int> subColumns()
{
    std::vector<int> cols;
    for (int c = 1; c <= bulk::kColumns; ++c)
        if (bulk::ColumnAt(c).sub) cols.push_back(c);
    return cols;
}
QString fieldOf(int c) { return QString::fromUtf16(bulk::ColumnAt(c).field); }

// Site i's value of column c.
vb::Variant value(int c, int i)
{
    // The value depends on column and site alone, so the raw save can make again what the file was
    // filled with. For site 120, text column 20 gives 値20の9, a check cell 0, a cell with decimals
    // 20.5 and another number 4. The text test comes first, so decimals count for number cells
    // only.
    const bulk::Column& col = bulk::ColumnAt(c);
    if (col.cell == bulk::Cell::Text) return vb::Variant(QStringLiteral("値%1の%2").arg(c).arg(i % 37));
    if (col.cell == bulk::Cell::Check) return vb::Variant(double(i % 2));
    if (col.decimals > 0) return vb::Variant(double(i % 50) + 0.5);
    return vb::Variant(double(i % 9 + 1));
}

// Builds the shared file once per process. Each benchmark calls it first, since a filter on the
// command line can leave any of them to run alone.
void prepareLayer()
{
    static bool done = false;
    if (done) return;
    done = true;
    kelst::State().DataFolder = tempDir().path() + QStringLiteral("/DATA");
    kelst::State().CurrentDataFileNumber = 1;
    const QString folder = kelst::DataFileFolder(1);
    QDir().mkpath(folder);
    const std::vector<int> cols = mainColumns();
    // The callback runs for each file and site, and just the 'h' file, the one the benchmarks
    // open, gets the column values. Passing siteNumber here gives the main rows the same site
    // texts as the sub rows below.
    benchsites::MakeSiteFiles(folder, kSites, siteNumber, [&](char file, jet::Recordset& rs, int i) {
        if (file != 'h') return;
        for (int c : cols) rs.SetValue(fieldOf(c), value(c, i));
    });
    auto db = jet::OpenDatabase(folder + QStringLiteral("/kl_201_h.MDB"));
    auto rs = db->OpenRecordset(schema::kSubTable, jet::dbOpenTable);
    // One transaction takes in all the inserts, so the setup does not pay for a commit per row.
    db->BeginTrans();
    for (int i = 0; i < kSites; ++i) {
        rs->AddNew();
        // These five fields must equal the main row's key, because the raw load joins the two
        // tables on them. 201 and 市川市 are also what the loads select by.
        rs->SetValue(QStringLiteral("市区町村№"), 201.0);
        rs->SetValue(QStringLiteral("市区町村"), QStringLiteral("市川市"));
        rs->SetValue(QStringLiteral("標準宅地番号"), siteNumber(i));
        rs->SetValue(QStringLiteral("標準宅地番号１"), double(i % 100));
        rs->SetValue(QStringLiteral("標準宅地番号２"), 0.0);
        for (int c : subColumns()) rs->SetValue(fieldOf(c), value(c, i));
        rs->Update();
    }
    db->CommitTrans();
}

void BM_BulkGridLoad(benchmark::State& state)
{
    prepareLayer();
    // The grid outlives the iterations, so from the second pass on a load replaces rows already
    // there. Opening and closing the database are inside the timing, as they are in the raw load.
    grid::SpreadGrid g;
    for (auto _ : state) {
        auto db = jet::OpenDatabase(kelst::DataFileFolder(1) + QStringLiteral("/kl_201_h.MDB"));
        const int rows = bulk::LoadRows(*db, g, 201, QStringLiteral("市川市"));
        db->Close();
        if (rows != kSites) state.SkipWithError("row count");
        benchmark::DoNotOptimize(g.MaxRows());
    }
}
BENCHMARK(BM_BulkGridLoad)->Unit(benchmark::kMillisecond);

// A cell as the reference keeps it: a REAL as a double, a TEXT as a QString.
struct RawCell {
    // Only the member that fits the stored type is filled. A NULL leaves both at their defaults, 0
    // and an empty text.
    double number = 0;
    QString text;
};

// A site's key as the file stores it.
struct RawKey {
    double no = 0;
    QString name, site;
    double n1 = 0, n2 = 0;
    // The doubles are compared exactly, which works because both sides are read from stored values
    // and none is computed.
    bool operator==(const RawKey& o) const
    {
        return no == o.no && name == o.name && site == o.site && n1 == o.n1 && n2 == o.n2;
    }
};
struct RawKeyHash {
    std::size_t operator()(const RawKey& k) const
    {
        // The differing factors keep equal parts from cancelling out in the exclusive or: without
        // them, n1 equal to n2 would add nothing to the hash.
        return std::hash<double>()(k.no) ^ (qHash(k.name) * 3) ^ (qHash(k.site) * 7) ^
               (std::hash<double>()(k.n1) * 11) ^ (std::hash<double>()(k.n2) * 13);
    }
};

// The positions in at follow the order of RawKey's members: municipality number, municipality
// name, site text, then the two site numbers.
RawKey rawKey(sqlite3_stmt* st, const int at[5])
{
    return {sqlite3_column_double(st, at[0]), benchraw::text(st, at[1]), benchraw::text(st, at[2]),
            sqlite3_column_double(st, at[3]), sqlite3_column_double(st, at[4])};
}

// The column of a statement by name; -1 when it has none.
int columnOf(sqlite3_stmt* st, const char* name)
{
    // Names are compared byte for byte as UTF-8, so a full-width digit such as １ does not match a
    // plain 1.
    for (int k = 0; k < sqlite3_column_count(st); ++k)
        if (std::strcmp(sqlite3_column_name(st, k), name) == 0) return k;
    return -1;
}

// Reference: the file the program reads, read with raw SQLite by type, as the load
// reads it: the municipality's sub rows by key, the count, then every main row in
// the load's order with its sub texts, every row kept.
void BM_RawLoad(benchmark::State& state)
{
    prepareLayer();
    const QString path = kelst::DataFileFolder(1) + QStringLiteral("/kl_201_h.MDB");
    const char* keyNames[5] = {"市区町村№", "市区町村", "標準宅地番号", "標準宅地番号１", "標準宅地番号２"};
    for (auto _ : state) {
        sqlite3* db = benchraw::open(path);
        // The map is built and freed within each pass, so the cost of joining the sub table counts
        // in the reference time.
        std::unordered_map<RawKey, std::vector<QString>, RawKeyHash> subs;
        sqlite3_stmt* st = benchraw::prepare(db, "SELECT * FROM サブテーブル WHERE 市区町村№ = ? AND 市区町村 = ?");
        sqlite3_bind_double(st, 1, 201);
        sqlite3_bind_text(st, 2, "市川市", -1, SQLITE_STATIC);
        // Positions are looked up once per statement, before the first step, so that the row loop
        // does no name searches.
        int keyAt[5];
        for (int k = 0; k < 5; ++k) keyAt[k] = columnOf(st, keyNames[k]);
        std::vector<int> subTexts;
        for (int c : subColumns()) subTexts.push_back(columnOf(st, fieldOf(c).toUtf8().constData()));
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<QString> texts;
            texts.reserve(subTexts.size());
            // A missing column still adds an empty text, which keeps the texts in step with
            // subTexts and with their places in the finished row.
            for (int k : subTexts) texts.push_back(k < 0 ? QString() : benchraw::text(st, k));
            // If two sub rows had the same key, emplace would keep the first and drop the later
            // one.
            subs.emplace(rawKey(st, keyAt), std::move(texts));
        }
        sqlite3_finalize(st);
        // The count sizes the row vector before the read and is checked against the rows read
        // afterwards.
        st = benchraw::prepare(db, "SELECT COUNT(*) FROM 主テーブル WHERE 市区町村№ = ? AND 市区町村 = ?");
        sqlite3_bind_double(st, 1, 201);
        sqlite3_bind_text(st, 2, "市川市", -1, SQLITE_STATIC);
        sqlite3_step(st);
        const int count = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        st = benchraw::prepare(
            db,
            "SELECT * FROM 主テーブル WHERE 市区町村№ = ? AND 市区町村 = ? ORDER BY 市区町村№, 市区町村, "
            "整理番号, 標準宅地番号, 標準宅地番号１, 標準宅地番号２");
        sqlite3_bind_double(st, 1, 201);
        sqlite3_bind_text(st, 2, "市川市", -1, SQLITE_STATIC);
        // The positions are looked up again because the main table has its own column order; those
        // found for the sub table do not apply here.
        for (int k = 0; k < 5; ++k) keyAt[k] = columnOf(st, keyNames[k]);
        std::vector<std::vector<RawCell>> rows;
        rows.reserve(size_t(count));
        const int n = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            // A row holds the n main columns first and the sub texts after them, so sub text k
            // sits at n + k. A site with no sub row keeps empty texts there.
            std::vector<RawCell> row(static_cast<size_t>(n) + subTexts.size());
            for (int k = 0; k < n; ++k) {
                // The stored type of each value decides, not the column's declared one. Integers
                // take the default branch and are read as doubles too.
                switch (sqlite3_column_type(st, k)) {
                case SQLITE_TEXT: row[size_t(k)].text = benchraw::text(st, k); break;
                case SQLITE_NULL: break;
                default: row[size_t(k)].number = sqlite3_column_double(st, k);
                }
            }
            const auto sub = subs.find(rawKey(st, keyAt));
            if (sub != subs.end())
                for (size_t k = 0; k < sub->second.size(); ++k) row[static_cast<size_t>(n) + k].text = sub->second[k];
            rows.push_back(std::move(row));
        }
        sqlite3_finalize(st);
        // The statements are finalized first, since sqlite3_close refuses to close a connection
        // that still has open ones.
        sqlite3_close(db);
        if (rows.size() != size_t(kSites) || count != kSites) state.SkipWithError("row count");
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_RawLoad)->Unit(benchmark::kMillisecond);

// The grid is loaded and its rows are marked before the timing starts, so a pass measures opening
// the file, saving and closing.
void BM_BulkGridSave(benchmark::State& state)
{
    prepareLayer();
    grid::SpreadGrid g;
    const QString path = kelst::DataFileFolder(1) + QStringLiteral("/kl_201_h.MDB");
    {
        auto db = jet::OpenDatabase(path);
        bulk::LoadRows(*db, g, 201, QStringLiteral("市川市"));
        db->Close();
    }
    // Grid rows count from 1. The mark makes every row one to save, and as it is set only here,
    // the check in the loop expects it to hold for each pass.
    for (int r = 1; r <= g.MaxRows(); ++r) g.SetText(bulk::kChanged, r, vb::Variant(QStringLiteral("1")));
    for (auto _ : state) {
        auto db = jet::OpenDatabase(path);
        const bulk::SaveOutcome outcome = bulk::SaveChangedRows(*db, g);
        db->Close();
        if (outcome.written != kSites) state.SkipWithError("rows written");
    }
}
BENCHMARK(BM_BulkGridSave)->Unit(benchmark::kMillisecond);

// A value the save reference writes, made before its timing: a number or UTF-8 text.
struct RawValue {
    // With text false the number is bound and utf8 is ignored; with text true it is the other way
    // round.
    bool text = false;
    double number = 0;
    QByteArray utf8;
};

void bindRaw(sqlite3_stmt* st, int at, const RawValue& v)
{
    // SQLITE_STATIC tells SQLite not to copy the text, so the value must stay alive and unchanged
    // until the statement has run. The length is in bytes: 市川市 is 9, not 3.
    if (v.text) sqlite3_bind_text(st, at, v.utf8.constData(), int(v.utf8.size()), SQLITE_STATIC);
    else sqlite3_bind_double(st, at, v.number);
}

// Reference: the program's own file (its JAPANESE collation, IDX1 and IDX2 kept up
// by SQLite), every site's saved columns written with raw SQLite in one transaction,
// as the save writes them: the main row updated by its key, the sub row updated or,
// when it has none, inserted. The values are the grid's, made before the timing as
// plain numbers and texts.
void BM_RawSave(benchmark::State& state)
{
    prepareLayer();
    const QString path = kelst::DataFileFolder(1) + QStringLiteral("/kl_201_h.MDB");
    // The saved columns by table, under their stored names.
    std::vector<int> mainSaved, subSaved;
    // Each name list runs parallel to its column list: entry k of both belongs to the same
    // parameter, so they must be extended together.
    std::vector<QByteArray> mainNames, subNames, keyNames;
    {
        auto db = jet::OpenDatabase(path);
        auto main = db->OpenRecordset(schema::kMainTable, jet::dbOpenTable);
        auto sub = db->OpenRecordset(schema::kSubTable, jet::dbOpenTable);
        for (const char* k : {"市区町村№", "市区町村", "標準宅地番号", "標準宅地番号１", "標準宅地番号２"})
            keyNames.push_back(jet::quoteIdent(main->FieldAt(main->FieldIndex(QString::fromUtf8(k))).Name).toUtf8());
        for (int c = 1; c <= bulk::kColumns; ++c) {
            const bulk::Column& col = bulk::ColumnAt(c);
            if (!col.saved || col.field[0] == 0) continue;
            jet::Recordset& rs = col.sub ? *sub : *main;
            const int at = rs.FieldIndex(fieldOf(c));
            // A column the table does not have is left out of both lists, so the SQL never names
            // an unknown field.
            if (at < 0) continue;
            (col.sub ? subSaved : mainSaved).push_back(c);
            (col.sub ? subNames : mainNames).push_back(jet::quoteIdent(rs.FieldAt(at).Name).toUtf8());
        }
        // The recordsets are released before the database they were opened from is closed.
        main.reset();
        sub.reset();
        db->Close();
    }
    auto valueOf = [](int c, int i) {
        const bulk::Column& col = bulk::ColumnAt(c);
        // The key columns hold the site's key (標準宅地番号№ 0, as the file has it).
        const vb::Variant v = c == 13   ? vb::Variant(201.0)
                              : c == 14 ? vb::Variant(QStringLiteral("市川市"))
                              : c == 15 ? vb::Variant(0.0)
                              : c == 16 ? vb::Variant(siteNumber(i))
                              : c == 17 ? vb::Variant(double(i % 100))
                              : c == 18 ? vb::Variant(0.0)
                                        : value(c, i);
        RawValue r;
        // The grid's cell type chooses between binding text and binding a number.
        if (col.cell == bulk::Cell::Text) {
            r.text = true;
            r.utf8 = v.toText().toUtf8();
        } else {
            r.number = v.numberValue();
        }
        return r;
    };
    struct RawRow {
        RawValue key[5];
        std::vector<RawValue> main, sub;
    };
    // All rows are converted before the timing and live until the function ends, which the
    // uncopied text bindings rely on.
    std::vector<RawRow> rows(kSites);
    for (int i = 0; i < kSites; ++i) {
        RawRow& r = rows[size_t(i)];
        r.key[0].number = 201;
        r.key[1] = {true, 0, QByteArray("市川市")};
        r.key[2] = {true, 0, siteNumber(i).toUtf8()};
        r.key[3].number = i % 100;
        r.key[4].number = 0;
        for (int c : mainSaved) r.main.push_back(valueOf(c, i));
        for (int c : subSaved) r.sub.push_back(valueOf(c, i));
    }
    // The key takes parameters ?1 to ?5 in every statement. The explicit numbers allow this even
    // though WHERE stands after SET in the text.
    QByteArray where = " WHERE ";
    for (size_t k = 0; k < 5; ++k)
        where += (k ? " AND " : "") + keyNames[k] + " = ?" + QByteArray::number(qsizetype(k + 1));
    // The values start at ?6: two names a and b give SET a = ?6, b = ?7, followed by the shared
    // WHERE.
    auto update = [&](const char* table, const std::vector<QByteArray>& names) {
        QByteArray sql = QByteArray("UPDATE ") + table + " SET ";
        for (size_t k = 0; k < names.size(); ++k)
            sql += (k ? ", " : "") + names[k] + " = ?" + QByteArray::number(qsizetype(k + 6));
        return sql + where;
    };
    const QByteArray updateMain = update("主テーブル", mainNames), updateSub = update("サブテーブル", subNames);
    // The insert numbers its parameters like the updates, key first and values from ?6, so k = 5
    // is subNames[0]. The same binding loops therefore serve all three statements.
    QByteArray insertSub = "INSERT INTO サブテーブル(", marks;
    for (size_t k = 0; k < 5 + subNames.size(); ++k) {
        insertSub += (k ? ", " : "") + (k < 5 ? keyNames[k] : subNames[k - 5]);
        marks += (k ? ", ?" : "?") + QByteArray::number(qsizetype(k + 1));
    }
    insertSub += ") VALUES(" + marks + ")";
    for (auto _ : state) {
        sqlite3* db = benchraw::open(path);
        sqlite3_stmt* sm = benchraw::prepare(db, updateMain.constData());
        sqlite3_stmt* ss = benchraw::prepare(db, updateSub.constData());
        sqlite3_stmt* si = benchraw::prepare(db, insertSub.constData());
        // Without the explicit transaction SQLite would commit after each statement, and the
        // reference would mostly time those commits.
        benchraw::exec(db, "BEGIN");
        int written = 0;
        for (const RawRow& r : rows) {
            for (int k = 0; k < 5; ++k) bindRaw(sm, k + 1, r.key[k]);
            for (size_t k = 0; k < r.main.size(); ++k) bindRaw(sm, int(k + 6), r.main[k]);
            if (sqlite3_step(sm) != SQLITE_DONE) state.SkipWithError("raw update failed");
            // A statement must be reset before it can be bound again for the next site; the reset
            // does not clear its bindings, but each site binds them all anew.
            sqlite3_reset(sm);
            // SQLite counts a matched row as changed even when the new values equal the old, so
            // repeated passes still count every site. Zero means no main row has this key, and its
            // sub row is then left alone.
            if (sqlite3_changes(db) == 0) continue;
            ++written;
            for (int k = 0; k < 5; ++k) bindRaw(ss, k + 1, r.key[k]);
            for (size_t k = 0; k < r.sub.size(); ++k) bindRaw(ss, int(k + 6), r.sub[k]);
            if (sqlite3_step(ss) != SQLITE_DONE) state.SkipWithError("raw update failed");
            sqlite3_reset(ss);
            // A changed row means the sub row existed and the site is done. The setup gives each
            // site a sub row, so the insert below serves only a key without one.
            if (sqlite3_changes(db) > 0) continue;
            for (int k = 0; k < 5; ++k) bindRaw(si, k + 1, r.key[k]);
            for (size_t k = 0; k < r.sub.size(); ++k) bindRaw(si, int(k + 6), r.sub[k]);
            if (sqlite3_step(si) != SQLITE_DONE) state.SkipWithError("raw insert failed");
            sqlite3_reset(si);
        }
        benchraw::exec(db, "COMMIT");
        sqlite3_finalize(sm);
        sqlite3_finalize(ss);
        sqlite3_finalize(si);
        sqlite3_close(db);
        if (written != kSites) state.SkipWithError("rows written");
    }
}
BENCHMARK(BM_RawSave)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // This must be set before QApplication is made, which picks its platform then. A value already
    // in the environment is kept, so the benchmark can also run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::script::enable();
    // Each pair names the program's benchmark first and its raw SQLite reference second. The names
    // must match the registered functions, so renaming one means changing it here too.
    return benchratio::Run(argc, argv, {{"BM_BulkGridLoad", "BM_RawLoad"}, {"BM_BulkGridSave", "BM_RawSave"}});
}
