// Load, recompute and save of the memo prices of a 3,000-site municipality beside
// the same reads and writes done on the same files with raw SQLite prepared
// statements: the site list in key order, one keyed look-up of the memo price and of the item row per site and
// one per settings cell, the corrections, and for the save the scan of the old
// memo-price keys, the rebuild of the memo-price file and the refill of the item
// file, each write in one transaction.

#include "bench_ratio.h"
#include "bench_raw_sqlite.h"
#include "bench_site_files.h"

#include "common/runtime_state.h"
#include "data/database_creators.h"
#include "memoprice/memo_computation.h"
#include "memoprice/memo_files.h"
#include "platform/jet/jet.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <string>
#include <vector>

namespace {

// Both benchmarks work on one set of files made with this count, so changing it scales the
// program's side and the raw side alike. The settings cells don't depend on it.
constexpr int kSites = 3000;

using benchsites::LayerFolder;

// The layer, made once before the benchmarks run.
void prepareLayer()
{
    // The callback gets the letter of the file being filled and acts only on 'm', where it sets
    // the first correction's rate to 101.5. It sets neither the second nor the third rate.
    benchsites::MakePricedSiteFiles(kSites, [](char file, jet::Recordset& rs, int) {
        if (file == 'm') rs.SetValue(QStringLiteral("時点修正1変動率"), 101.5);
    });
    // The item file, as the first load makes it.
    jet::DatabasePtr slot;
    // Made here so that neither benchmark pays for its creation. The raw side also relies on it,
    // because it opens this path and prepares statements on its tables without creating them.
    kelst::CreateFreeColumnDatabase(1, LayerFolder() + QStringLiteral("/kl_201_K.MDB"), slot,
                                    QStringLiteral("KL_201_K.MDB"));
}

// Each iteration loads into a new sheet and saves to the same files, so from the second one on it
// reads what the one before wrote. The recomputation starts from the loaded price and rates and
// overwrites only derived values, which keeps the work alike from one iteration to the next.
void BM_MemoSheetLoadRecomputeSave(benchmark::State& state)
{
    for (auto _ : state) {
        memoprice::MemoSheet sheet;
        sheet.municipalityNumber = 201;
        sheet.municipalityName = QStringLiteral("市川市");
        memoprice::LoadMemoSheet(LayerFolder(), 1, sheet);
        for (memoprice::MemoRow& r : sheet.rows) {
            r.ratio1 = memoprice::PriceRatio(r.priceA, r.priceB);
            // The corrections alternate rate and price: even places hold the three rates that go
            // in, odd places the three prices that come out. The result p[0], p[1], p[2] therefore
            // lands in places 1, 3 and 5, the same order as the columns in kCorrections.
            const auto p = memoprice::CorrectedPrices(r.priceA, {r.corrections[0], r.corrections[2], r.corrections[4]},
                                                      memoprice::CorrectionCalcMethod::ChainProduct,
                                                      memoprice::CorrectionRoundingOption::RoundThreeSignificant);
            r.corrections[1] = p[0];
            r.corrections[3] = p[1];
            r.corrections[5] = p[2];
        }
        // A save that did not go through stops the whole run, because its time would otherwise be
        // counted as that of a full save.
        if (memoprice::SaveMemoSheet(LayerFolder(), 1, sheet) != memoprice::SaveOutcome::Saved) std::abort();
        benchmark::DoNotOptimize(sheet.rows.size());
    }
}
BENCHMARK(BM_MemoSheetLoadRecomputeSave)->Unit(benchmark::kMillisecond);

// One site gathered from three files: the site record, the memo-price row and the item row. The
// numbers start at zero and the strings empty, so a site without a memo-price or item row keeps
// those values and is still written back with them. The six values of t follow kCorrections, rate
// before price.
struct RawRow {
    QString name, site, addr, bunka, appr, usage, spare, op;
    double n1 = 0, n2 = 0, serial = 0, a = 0, b = 0, c = 0, d = 0, r1 = 0, r2 = 0;
    double t[6] = {};
    QString items[10];
};

// The municipality is a literal here, so the four numbered parameters are exactly what bindKey
// fills. Statements that use this condition must leave ?1 to ?4 to it.
const char* const kKeyWhere =
    " WHERE 市区町村№ = 201 AND 市区町村 = ?1 AND 標準宅地番号 = ?2 AND 標準宅地番号１ = ?3 AND 標準宅地番号２ = ?4";
const char* const kCorrections =
    "時点修正1変動率, 時点修正1価格, 時点修正2変動率, 時点修正2価格, 時点修正3変動率, 時点修正3価格";

// Serves the look-ups and the INSERTs alike: in the latter the plain ? marks are numbered from 1
// and the first four are the same key parts in the same order. Whatever else an INSERT binds
// starts at 5.
void bindKey(sqlite3_stmt* st, const RawRow& r)
{
    benchraw::bindText(st, 1, r.name);
    benchraw::bindText(st, 2, r.site);
    sqlite3_bind_double(st, 3, r.n1);
    sqlite3_bind_double(st, 4, r.n2);
}

// SQLite may keep a -wal and a -shm file beside a database. They go with it, since a leftover log
// must not be met by a new database of the same name. A file that isn't there is no error: the
// result of the removal is ignored.
void removeFile(const QString& path)
{
    for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(path + QString::fromUtf8(suffix));
}

// Reference: the program's files read and written with raw SQLite, the memo-price
// file rebuilt beside the old one (its tables and catalogue made from the old
// file's definitions) and put in its place.
void BM_RawSqlite(benchmark::State& state)
{
    const QString folder = LayerFolder();
    const QString memoPath = folder + QStringLiteral("/kl_201_m.MDB");
    for (auto _ : state) {
        std::vector<RawRow> rows;
        sqlite3* h = benchraw::open(folder + QStringLiteral("/kl_201_h.MDB"));
        // This order becomes the order of rows, and the look-ups, the recomputation and both
        // refills follow it.
        sqlite3_stmt* st = benchraw::prepare(
            h,
            "SELECT 市区町村, 標準宅地番号, 標準宅地番号１, 標準宅地番号２, 整理番号, 分科会, 担当鑑定士, 所在地番, 用途区分, "
            "予備文字 FROM 主テーブル ORDER BY 市区町村№, 市区町村, 整理番号, 標準宅地番号, 標準宅地番号１, 標準宅地番号２");
        while (sqlite3_step(st) == SQLITE_ROW) {
            RawRow r;
            r.name = benchraw::text(st, 0);
            r.site = benchraw::text(st, 1);
            r.n1 = sqlite3_column_double(st, 2);
            r.n2 = sqlite3_column_double(st, 3);
            r.serial = sqlite3_column_double(st, 4);
            r.bunka = benchraw::text(st, 5);
            r.appr = benchraw::text(st, 6);
            r.addr = benchraw::text(st, 7);
            r.usage = benchraw::text(st, 8);
            r.spare = benchraw::text(st, 9);
            rows.push_back(std::move(r));
        }
        sqlite3_finalize(st);
        sqlite3_close(h);

        sqlite3* m = benchraw::open(memoPath);
        // Seven columns come before the corrections, so these are read from column 7 on. Adding a
        // column in front means moving that offset too.
        st = benchraw::prepare(
            m, (std::string("SELECT 今回標準価格A, 前回標準価格B, 今回鑑定価格C, 前回鑑定価格D, 率1, 率2, "
                            "代表不動産鑑定士意見, ") +
                kCorrections + " FROM 主テーブル" + kKeyWhere)
                   .c_str());
        for (RawRow& r : rows) {
            bindKey(st, r);
            if (sqlite3_step(st) == SQLITE_ROW) {
                r.a = sqlite3_column_double(st, 0);
                r.b = sqlite3_column_double(st, 1);
                r.c = sqlite3_column_double(st, 2);
                r.d = sqlite3_column_double(st, 3);
                r.r1 = sqlite3_column_double(st, 4);
                r.r2 = sqlite3_column_double(st, 5);
                r.op = benchraw::text(st, 6);
                for (int i = 0; i < 6; ++i) r.t[i] = sqlite3_column_double(st, 7 + i);
            }
            // Needed before the next bindKey: SQLite refuses to bind to a statement that has been
            // stepped and not reset. Preparing once and resetting per site also keeps SQL parsing
            // out of the per-site cost.
            sqlite3_reset(st);
        }
        // Statements are finalized before their connection is closed, because sqlite3_close
        // refuses to close while one is still open.
        sqlite3_finalize(st);
        sqlite3_close(m);

        // The item row of every site and the 380 settings cells.
        sqlite3* ki = benchraw::open(folder + QStringLiteral("/kl_201_K.MDB"));
        std::string items = "SELECT ";
        // Only the first name goes without a comma, giving 第1項目, 第2項目 and so on up to 第10項目.
        for (int n = 1; n <= 10; ++n) items += (n > 1 ? ", 第" : "第") + std::to_string(n) + "項目";
        st = benchraw::prepare(ki, (items + " FROM 主テーブル" + kKeyWhere).c_str());
        for (RawRow& r : rows) {
            bindKey(st, r);
            if (sqlite3_step(st) == SQLITE_ROW)
                for (int i = 0; i < 10; ++i) r.items[i] = benchraw::text(st, i);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        std::vector<QString> cells;
        st = benchraw::prepare(
            ki,
            "SELECT 値数値, 値文字 FROM サブテーブル１ WHERE 市区町村№ = 201 AND 市区町村 = '市川市' AND "
            "SS番号 = ? AND 行番号 = ? AND 列番号 = ?");
        // Number 0 has 32 rows of 10 columns and number 1 has 10 rows of 6, so 320 + 60 = 380
        // look-ups. The refill below walks the same bounds, and the two have to change together.
        for (int ss = 0; ss < 2; ++ss)
            for (int row = 1; row <= (ss == 0 ? 32 : 10); ++row)
                for (int col = 1; col <= (ss == 0 ? 10 : 6); ++col) {
                    sqlite3_bind_double(st, 1, ss);
                    sqlite3_bind_double(st, 2, row);
                    sqlite3_bind_double(st, 3, col);
                    if (sqlite3_step(st) == SQLITE_ROW) cells.push_back(benchraw::text(st, 1));
                    sqlite3_reset(st);
                }
        sqlite3_finalize(st);
        sqlite3_close(ki);

        // The arithmetic goes through the program's own functions with the same method and
        // rounding, so it weighs the same on both sides and the difference left is in reading and
        // writing.
        for (RawRow& r : rows) {
            r.r1 = memoprice::PriceRatio(r.a, r.b);
            const auto p =
                memoprice::CorrectedPrices(r.a, {r.t[0], r.t[2], r.t[4]}, memoprice::CorrectionCalcMethod::ChainProduct,
                                           memoprice::CorrectionRoundingOption::RoundThreeSignificant);
            r.t[1] = p[0];
            r.t[3] = p[1];
            r.t[5] = p[2];
        }

        // The keys of the old memo-price file, read before it is replaced.
        sqlite3* old = benchraw::open(memoPath);
        st = benchraw::prepare(
            old, "SELECT 市区町村, 標準宅地番号, 標準宅地番号１, 標準宅地番号２ FROM 主テーブル WHERE 市区町村№ = 201");
        // Adding up the byte lengths makes the scan fetch a key column of each row, and the sum is
        // handed to DoNotOptimize so that it counts as used.
        std::size_t keys = 0;
        while (sqlite3_step(st) == SQLITE_ROW) keys += std::size_t(sqlite3_column_bytes(st, 1));
        sqlite3_finalize(st);
        sqlite3_close(old);
        benchmark::DoNotOptimize(keys);

        // Rebuild of the memo-price file beside the old one, then the swap.
        const QString fresh = folder + QStringLiteral("/~kl_201_m.MDB");
        // sqlite3_open would open a file left from an interrupted run instead of starting an empty
        // one, and the table definitions run below would then fail on tables that already exist.
        removeFile(fresh);
        sqlite3* n = nullptr;
        if (sqlite3_open(fresh.toUtf8().constData(), &n) != SQLITE_OK) std::abort();
        // A collation belongs to one connection. It has to be registered before the copied
        // definitions run, as one that names JAPANESE could not be carried out without it.
        sqlite3_create_collation(n, "JAPANESE", SQLITE_UTF8, nullptr, benchraw::compareJapanese);
        // With exclusive locking set before the first access in WAL mode, SQLite keeps the log's
        // index in memory instead of in a -shm file. NORMAL leaves out the sync at each commit and
        // syncs at checkpoints.
        benchraw::exec(n, "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL");
        // The path is bound as a parameter, so a quote character in the folder name needs no
        // escaping.
        st = benchraw::prepare(n, "ATTACH DATABASE ? AS o");
        benchraw::bindText(st, 1, memoPath);
        sqlite3_step(st);
        sqlite3_finalize(st);
        benchraw::exec(n, "BEGIN");
        std::vector<std::string> definitions;
        // Descending order of type puts 'table' before 'index', so a table exists when its indexes
        // are made. Indexes that SQLite creates by itself for a constraint have a null sql and are
        // left out; they come back with their table.
        st = benchraw::prepare(n, "SELECT sql FROM o.sqlite_master WHERE sql IS NOT NULL ORDER BY type DESC");
        // The definitions are collected first and run afterwards, so no SELECT is still open on
        // the old file's schema while the new one's is being changed.
        while (sqlite3_step(st) == SQLITE_ROW)
            definitions.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        for (const std::string& sql : definitions) benchraw::exec(n, sql.c_str());
        // SELECT * relies on both tables having the same columns in the same order, which holds
        // because the new ones were just made from the old file's own definitions.
        benchraw::exec(n, "INSERT INTO kelst_fields SELECT * FROM o.kelst_fields");
        benchraw::exec(n, "INSERT INTO kelst_indexes SELECT * FROM o.kelst_indexes");
        benchraw::exec(n, "COMMIT");
        // Comes after the COMMIT, since SQLite won't detach a database that the open transaction
        // has read. The old file's site rows are not copied through o: they are written from rows
        // below.
        benchraw::exec(n, "DETACH DATABASE o");
        benchraw::exec(n, "BEGIN");
        // Seventeen parameters follow the literal 201: the key in 1 to 4, the prices and ratios in
        // 5 to 10, the opinion text in 11 and the corrections in 12 to 17. The bindings in the
        // loop count on this column order.
        st = benchraw::prepare(
            n, (std::string("INSERT OR REPLACE INTO 主テーブル(市区町村№, 市区町村, 標準宅地番号, 標準宅地番号１, "
                            "標準宅地番号２, 今回標準価格A, 前回標準価格B, 今回鑑定価格C, 前回鑑定価格D, 率1, 率2, "
                            "代表不動産鑑定士意見, ") +
                kCorrections + ") VALUES(201,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
                   .c_str());
        for (const RawRow& r : rows) {
            bindKey(st, r);
            const double v[] = {r.a, r.b, r.c, r.d, r.r1, r.r2};
            for (int i = 0; i < 6; ++i) sqlite3_bind_double(st, 5 + i, v[i]);
            benchraw::bindText(st, 11, r.op);
            for (int i = 0; i < 6; ++i) sqlite3_bind_double(st, 12 + i, r.t[i]);
            if (sqlite3_step(st) != SQLITE_DONE) std::abort();
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        benchraw::exec(n, "COMMIT");
        // Closing the last connection moves the log's content into the database file and removes
        // the log. This must come before the renaming, which carries over the main file alone.
        sqlite3_close(n);
        const QString oldPath = folder + QStringLiteral("/~old_kl_201_m.MDB");
        removeFile(oldPath);
        // QFile::rename does not overwrite, so the old file has to leave the name before the new
        // one can take it. Its log files are removed in between, or they would end up beside a
        // database they don't belong to. The old data is deleted last, once the new file has been
        // moved.
        QFile::rename(memoPath, oldPath);
        QFile::remove(memoPath + QStringLiteral("-wal"));
        QFile::remove(memoPath + QStringLiteral("-shm"));
        QFile::rename(fresh, memoPath);
        QFile::remove(fresh + QStringLiteral("-shm"));
        removeFile(oldPath);

        // Refill of the item file and its 380 settings cells.
        sqlite3* k = benchraw::open(folder + QStringLiteral("/kl_201_K.MDB"));
        // Unlike the memo-price file, this one is refilled in place. The deletion and both refills
        // share a transaction, so they are committed together and not row by row.
        benchraw::exec(k, "BEGIN");
        benchraw::exec(k, "DELETE FROM 主テーブル");
        std::string insertItems =
            "INSERT OR REPLACE INTO 主テーブル(市区町村№, 市区町村, 標準宅地番号, 標準宅地番号１, 標準宅地番号２";
        for (int i = 1; i <= 10; ++i) insertItems += ", 第" + std::to_string(i) + "項目";
        // Fourteen parameters: the key in 1 to 4 and the ten items in 5 to 14.
        st = benchraw::prepare(k, (insertItems + ") VALUES(201,?,?,?,?,?,?,?,?,?,?,?,?,?,?)").c_str());
        for (const RawRow& r : rows) {
            bindKey(st, r);
            for (int i = 0; i < 10; ++i) benchraw::bindText(st, 5 + i, r.items[i]);
            if (sqlite3_step(st) != SQLITE_DONE) std::abort();
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        // Each cell is written with 0 and an empty text. The settings table is not emptied
        // beforehand, so OR REPLACE is what lets a cell already there under the same unique key be
        // written again.
        st = benchraw::prepare(
            k,
            "INSERT OR REPLACE INTO サブテーブル１(市区町村№, 市区町村, SS番号, 行番号, 列番号, 値数値, 値文字) "
            "VALUES(201,'市川市',?,?,?,0,'')");
        for (int ss = 0; ss < 2; ++ss)
            for (int row = 1; row <= (ss == 0 ? 32 : 10); ++row)
                for (int col = 1; col <= (ss == 0 ? 10 : 6); ++col) {
                    sqlite3_bind_double(st, 1, ss);
                    sqlite3_bind_double(st, 2, row);
                    sqlite3_bind_double(st, 3, col);
                    if (sqlite3_step(st) != SQLITE_DONE) std::abort();
                    sqlite3_reset(st);
                }
        sqlite3_finalize(st);
        benchraw::exec(k, "COMMIT");
        sqlite3_close(k);
        benchmark::DoNotOptimize(rows.size());
    }
}
BENCHMARK(BM_RawSqlite)->Unit(benchmark::kMillisecond);

}  // namespace

// The order matters: the folders are switched before the layer is made, and the layer exists
// before a benchmark opens it. The two names given to Run must stay equal to those of the
// registered functions, program first and reference second.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchsites::UseTempFolders();
    prepareLayer();
    return benchratio::Run(argc, argv, {{"BM_MemoSheetLoadRecomputeSave", "BM_RawSqlite"}});
}
