// The database layer beside raw SQLite prepared statements doing the same work in
// one transaction: 10,000 added rows of 152 fields, 10,000 seeks on the five-field
// key, and a 50,000-row query read into memory.

#include "bench_ratio.h"

#include "data/table_names.h"
#include "platform/jet/jet.h"
#include "platform/jet/jet_internal.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <vector>

namespace {

// The five key fields take positions 0 to 4; the other 147 fill positions 5 to 151. wideTable,
// valueOf and the raw INSERT count positions the same way, so the layout has to change in all of
// them together.
constexpr int kFields = 152;
constexpr int kRows = 10000;
constexpr int kSnapshotRows = 50000;

// The directory is created on the first call and removed with its files when the program ends, so
// a path made from it is good only during this run.
QTemporaryDir& tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

// 主テーブル: the five key fields, then Double and Text 255 fields in turn.
jet::TableDef wideTable()
{
    jet::TableDef t;
    t.Name = schema::kMainTable;
    t.Fields = {{"市区町村№", jet::dbDouble},
                {"市区町村", jet::dbText, 255, true},
                {"標準宅地番号", jet::dbText, 255, true},
                {"標準宅地番号１", jet::dbDouble},
                {"標準宅地番号２", jet::dbDouble}};
    // Odd positions become Double and even ones Text. valueOf picks its value by the same parity,
    // so position 7 is the number 数値7 and position 8 the text 文字8.
    for (int i = 5; i < kFields; ++i) {
        if (i % 2) t.Fields.push_back({QStringLiteral("数値%1").arg(i), jet::dbDouble});
        else t.Fields.push_back({QStringLiteral("文字%1").arg(i), jet::dbText, 255, true});
    }
    t.Indexes = {{"IDX1", true, false, {"市区町村№", "市区町村", "標準宅地番号", "標準宅地番号１", "標準宅地番号２"}}};
    return t;
}

// The row is split over two key fields to keep keys unique: row 1234 gives "A12" and 34, and field
// 5 gets 1234 * 1.5 + 5 = 1856. The even fields from 6 on depend on the field alone, so their text
// repeats in every row.
vb::Variant valueOf(int row, int field)
{
    switch (field) {
    case 0: return 201.0;
    case 1: return QStringLiteral("市川市");
    case 2: return QStringLiteral("A%1").arg(row / 100);
    case 3: return double(row % 100);
    case 4: return 0.0;
    default:
        if (field % 2) return double(row) * 1.5 + field;
        return QStringLiteral("東京都千代田区霞が関%1丁目").arg(field);
    }
}

// The -wal file goes together with the database, because SQLite could otherwise take a leftover
// log as belonging to the new file of the same name.
QString freshPath(const char* name)
{
    const QString p = tempDir().path() + "/" + name;
    QFile::remove(p);
    QFile::remove(p + "-wal");
    return p;
}

QString createEmpty(const char* name)
{
    const QString p = freshPath(name);
    auto db = jet::CreateDatabase(p);
    db->CreateTable(wideTable());
    return p;
}

// The file must already exist, since the open flags do not include creation; createEmpty makes it.
// The caller owns the connection and closes it with sqlite3_close after finalizing its statements.
sqlite3* openRaw(const QString& p)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(p.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    jet::registerExtensions(db);
    // Exclusive locking comes before the switch to WAL, so SQLite can keep the log's index in its
    // own memory rather than in a shared-memory file.
    sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr,
                 nullptr, nullptr);
    return db;
}

// The rows go in as one transaction, matching the single BEGIN and COMMIT of BM_RawInsert. The
// recordset is declared after the database and is therefore released before it.
void fillWithLayer(const QString& p, int rows)
{
    auto db = jet::OpenDatabase(p);
    db->BeginTrans();
    auto rs = db->OpenRecordset("主テーブル");
    for (int r = 0; r < rows; ++r) {
        rs->AddNew();
        for (int f = 0; f < kFields; ++f) rs->SetValue(f, valueOf(r, f));
        rs->Update();
    }
    db->CommitTrans();
}

void BM_LayerAddNew(benchmark::State& state)
{
    for (auto _ : state) {
        // Creating the empty table is kept out of the measured time. Opening the file, building
        // the values, inserting and committing are inside it, as they are in BM_RawInsert.
        state.PauseTiming();
        const QString p = createEmpty("layer_add.MDB");
        state.ResumeTiming();
        fillWithLayer(p, kRows);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_LayerAddNew)->Unit(benchmark::kMillisecond);

void BM_RawInsert(benchmark::State& state)
{
    QStringList names, params;
    const jet::TableDef t = wideTable();
    for (int f = 0; f < kFields; ++f) {
        names << jet::quoteIdent(t.Fields[size_t(f)].Name);
        // Parameters are numbered from 1, so field f binds to f + 1: the first field is ?1 and the
        // last ?152. Names and parameters are collected in one loop to keep their order equal.
        params << QStringLiteral("?%1").arg(f + 1);
    }
    const QByteArray sql =
        QStringLiteral("INSERT INTO \"主テーブル\"(%1) VALUES (%2)").arg(names.join(','), params.join(',')).toUtf8();
    for (auto _ : state) {
        state.PauseTiming();
        const QString p = createEmpty("raw_add.MDB");
        state.ResumeTiming();
        sqlite3* db = openRaw(p);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (int r = 0; r < kRows; ++r) {
            for (int f = 0; f < kFields; ++f) jet::bindValue(s, f + 1, valueOf(r, f));
            if (sqlite3_step(s) != SQLITE_DONE) state.SkipWithError("insert failed");
            // A stepped statement must be reset before its parameters can be bound again; without
            // this the next row's binds would be refused.
            sqlite3_reset(s);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_finalize(s);
        sqlite3_close(db);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RawInsert)->Unit(benchmark::kMillisecond);

// The file is built once, by whichever seek benchmark asks first, and before that benchmark's
// timed loop. Both then read the same rows, so neither may change them.
const QString& seekFile()
{
    static const QString p = [] {
        const QString path = createEmpty("seek.MDB");
        fillWithLayer(path, kRows);
        return path;
    }();
    return p;
}

void BM_LayerSeek(benchmark::State& state)
{
    const QString p = seekFile();
    auto db = jet::OpenDatabase(p);
    auto rs = db->OpenRecordset("主テーブル");
    rs->SetIndex("IDX1");
    double sum = 0;
    for (auto _ : state) {
        for (int r = 0; r < kRows; ++r) {
            // 7919 shares no factor with 10,000, so one pass reaches each row once, in scattered
            // order. For r = 1, k is 7919 and the key is "A79", 19; for r = 2, k is 5838 and the
            // key is "A58", 38.
            const int k = (r * 7919) % kRows;
            rs->Seek("=", {201.0, QStringLiteral("市川市"), QStringLiteral("A%1").arg(k / 100), double(k % 100), 0.0});
            if (rs->NoMatch()) state.SkipWithError("no match");
            sum += rs->Value(7).numberValue();
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_LayerSeek)->Unit(benchmark::kMillisecond);

void BM_RawSeek(benchmark::State& state)
{
    const QString p = seekFile();
    sqlite3* db = openRaw(p);
    sqlite3_stmt* s = nullptr;
    const QByteArray sql = QByteArrayLiteral(
        "SELECT * FROM \"主テーブル\" WHERE \"市区町村№\" = ?1 AND \"市区町村\" = ?2 AND \"標準宅地番号\" = ?3 AND "
        "\"標準宅地番号１\" = ?4 AND \"標準宅地番号２\" = ?5");
    sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr);
    double sum = 0;
    for (auto _ : state) {
        // One transaction spans the whole pass; without it each lookup would open and end a read
        // transaction of its own.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (int r = 0; r < kRows; ++r) {
            const int k = (r * 7919) % kRows;
            jet::bindValue(s, 1, 201.0);
            jet::bindValue(s, 2, QStringLiteral("市川市"));
            jet::bindValue(s, 3, QStringLiteral("A%1").arg(k / 100));
            jet::bindValue(s, 4, double(k % 100));
            jet::bindValue(s, 5, 0.0);
            if (sqlite3_step(s) != SQLITE_ROW) state.SkipWithError("no match");
            // The row as values, the way a recordset holds it.
            std::vector<vb::Variant> row(size_t(sqlite3_column_count(s)));
            for (int c = 0; c < int(row.size()); ++c)
                row[size_t(c)] = jet::columnValue(s, c, c % 2 ? jet::dbDouble : jet::dbText);
            sum += row[7].numberValue();
            sqlite3_reset(s);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RawSeek)->Unit(benchmark::kMillisecond);

const QString& snapshotFile()
{
    static const QString p = [] {
        const QString path = createEmpty("snapshot.MDB");
        fillWithLayer(path, kSnapshotRows);
        return path;
    }();
    return p;
}

// This text goes through the layer, which has to match the bare names and the half-width 1 and 2
// to the stored fields. SQLite gets the raw query directly, so BM_RawSnapshot writes the stored
// full-width names in quotes.
const char* kSnapshotSql =
    "SELECT 市区町村№, 市区町村, 標準宅地番号, 標準宅地番号1, 標準宅地番号2, 数値5, 文字6, 数値7, 文字8, 数値9 FROM 主テーブル "
    "ORDER BY 市区町村№, 市区町村, 標準宅地番号, 標準宅地番号1, 標準宅地番号2";

void BM_LayerSnapshot(benchmark::State& state)
{
    const QString p = snapshotFile();
    auto db = jet::OpenDatabase(p);
    for (auto _ : state) {
        auto rs = db->OpenRecordset(QString::fromUtf8(kSnapshotSql), jet::dbOpenSnapshot);
        if (rs->RecordCount() != kSnapshotRows) state.SkipWithError("row count");
        benchmark::DoNotOptimize(rs.get());
    }
    state.SetItemsProcessed(state.iterations() * kSnapshotRows);
}
BENCHMARK(BM_LayerSnapshot)->Unit(benchmark::kMillisecond);

void BM_RawSnapshot(benchmark::State& state)
{
    const QString p = snapshotFile();
    sqlite3* db = openRaw(p);
    const QByteArray sql = QByteArrayLiteral(
        "SELECT \"市区町村№\", \"市区町村\", \"標準宅地番号\", \"標準宅地番号１\", \"標準宅地番号２\", \"数値5\", \"文字6\", \"数値7\", "
        "\"文字8\", \"数値9\" FROM \"主テーブル\" ORDER BY \"市区町村№\", \"市区町村\", \"標準宅地番号\", \"標準宅地番号１\", "
        "\"標準宅地番号２\"");
    // The types follow the column order of the SELECT above, entry c describing column c. A column
    // added or moved there needs the same change here and in the row width of 10.
    const int types[] = {jet::dbDouble, jet::dbText, jet::dbText,   jet::dbDouble, jet::dbDouble,
                         jet::dbDouble, jet::dbText, jet::dbDouble, jet::dbText,   jet::dbDouble};
    for (auto _ : state) {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* s = nullptr;
        // The statement is prepared anew in each iteration, because the layer's side also starts
        // from the SQL text every time it opens its recordset.
        sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr);
        std::vector<std::vector<vb::Variant>> rows;
        while (sqlite3_step(s) == SQLITE_ROW) {
            std::vector<vb::Variant> row(10);
            for (int c = 0; c < 10; ++c) row[size_t(c)] = jet::columnValue(s, c, types[c]);
            rows.push_back(std::move(row));
        }
        sqlite3_finalize(s);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        if (rows.size() != size_t(kSnapshotRows)) state.SkipWithError("row count");
        benchmark::DoNotOptimize(rows.data());
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kSnapshotRows);
}
BENCHMARK(BM_RawSnapshot)->Unit(benchmark::kMillisecond);

}  // namespace

// Each pair puts the layer's benchmark first and its raw SQLite counterpart second. The names are
// plain strings and must be spelled as the functions registered with BENCHMARK.
int main(int argc, char** argv)
{
    return benchratio::Run(
        argc, argv,
        {{"BM_LayerAddNew", "BM_RawInsert"}, {"BM_LayerSeek", "BM_RawSeek"}, {"BM_LayerSnapshot", "BM_RawSnapshot"}});
}
