// Load, recompute and save of the memo prices of a 3,000-site municipality beside
// the same reads and writes done with raw SQLite prepared statements: the site list
// in key order, one keyed look-up of the memo price and of the item row per site and
// one per settings cell, the corrections, and for the save the scan of the old
// memo-price keys, the rebuild of the memo-price file and the refill of the item
// file, each write in one transaction.

#include "bench_site_files.h"
#include "common/runtime_state.h"
#include "data/database_creators.h"
#include "memoprice/memo_computation.h"
#include "memoprice/memo_files.h"
#include "platform/jet/jet.h"
#include "bench_ratio.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <string>
#include <vector>

namespace {

constexpr int kSites = 3000;

QTemporaryDir& tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

QString layerFolder()
{
    return tempDir().path() + QStringLiteral("/layer/0001");
}

QString rawFolder()
{
    return tempDir().path() + QStringLiteral("/raw");
}

QString siteNumber(int i)
{
    return QStringLiteral("中央%1").arg(i / 100);
}

void prepareLayer()
{
    static bool done = false;
    if (done) return;
    done = true;
    QDir().mkpath(layerFolder());
    benchsites::MakeSiteFiles(layerFolder(), kSites, siteNumber, [](char file, jet::Recordset& rs, int i) {
        if (file == 'h') {
            rs.SetValue(QStringLiteral("整理番号"), double(i));
            rs.SetValue(QStringLiteral("所在地番"), QStringLiteral("市川%1番").arg(i));
        } else {
            rs.SetValue(QStringLiteral("今回標準価格A"), 100000.0 + i);
            rs.SetValue(QStringLiteral("前回標準価格B"), 98000.0 + i);
            rs.SetValue(QStringLiteral("時点修正1変動率"), 101.5);
        }
    });
}

void exec(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
}

void prepareRaw()
{
    static bool done = false;
    if (done) return;
    done = true;
    QDir().mkpath(rawFolder());
    const std::string folder = rawFolder().toStdString();
    for (const char* kind : {"h", "m"}) {
        sqlite3* db = nullptr;
        sqlite3_open((folder + "/" + kind + ".db").c_str(), &db);
        exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL");
        exec(db, std::string(kind) == "h"
                     ? "CREATE TABLE t(no REAL, name TEXT, site TEXT, n1 REAL, n2 REAL, serial REAL, addr TEXT, "
                       "bunka TEXT, appr TEXT, usage TEXT, spare TEXT)"
                     : "CREATE TABLE t(no REAL, name TEXT, site TEXT, n1 REAL, n2 REAL, a REAL, b REAL, c REAL, d REAL, "
                       "r1 REAL, r2 REAL, op TEXT, t1r REAL, t1 REAL, t2r REAL, t2 REAL, t3r REAL, t3 REAL)");
        exec(db, "CREATE UNIQUE INDEX IDX1 ON t(no, name, site, n1, n2)");
        exec(db, "BEGIN");
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db,
                           std::string(kind) == "h" ? "INSERT INTO t(no,name,site,n1,n2,serial,addr) VALUES(201,'市川市',?,?,0,?,?)"
                                                    : "INSERT INTO t(no,name,site,n1,n2,a,b,t1r) VALUES(201,'市川市',?,?,0,?,?,101.5)",
                           -1, &st, nullptr);
        for (int i = 0; i < kSites; ++i) {
            const std::string site = siteNumber(i).toStdString();
            sqlite3_bind_text(st, 1, site.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(st, 2, i % 100);
            if (std::string(kind) == "h") {
                sqlite3_bind_double(st, 3, i);
                sqlite3_bind_text(st, 4, ("市川" + std::to_string(i)).c_str(), -1, SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_double(st, 3, 100000.0 + i);
                sqlite3_bind_double(st, 4, 98000.0 + i);
            }
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        exec(db, "COMMIT");
        sqlite3_close(db);
    }
    sqlite3* k = nullptr;
    sqlite3_open((folder + "/k.db").c_str(), &k);
    exec(k, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL");
    std::string items = "CREATE TABLE t(no REAL, name TEXT, site TEXT, n1 REAL, n2 REAL";
    for (int n = 1; n <= 10; ++n) items += ", i" + std::to_string(n) + " TEXT";
    exec(k, (items + ")").c_str());
    exec(k, "CREATE UNIQUE INDEX IDX1 ON t(no, name, site, n1, n2)");
    exec(k, "CREATE TABLE c(no REAL, name TEXT, ss REAL, r REAL, col REAL, v REAL, s TEXT)");
    exec(k, "CREATE UNIQUE INDEX CIDX ON c(no, name, ss, r, col)");
    sqlite3_close(k);
}

struct RawRow {
    std::string name, site, addr, bunka, appr, usage, spare, op;
    double n1 = 0, n2 = 0, serial = 0, a = 0, b = 0, c = 0, d = 0, r1 = 0, r2 = 0;
    double t[6] = {};
    std::string items[10];
};

std::string columnText(sqlite3_stmt* st, int i)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
    return p ? std::string(p) : std::string();
}

void BM_MemoSheetLoadRecomputeSave(benchmark::State& state)
{
    prepareLayer();
    for (auto _ : state) {
        memoprice::MemoSheet sheet;
        sheet.municipalityNumber = 201;
        sheet.municipalityName = QStringLiteral("市川市");
        memoprice::LoadMemoSheet(layerFolder(), 1, sheet);
        for (memoprice::MemoRow& r : sheet.rows) {
            r.ratio1 = memoprice::PriceRatio(r.priceA, r.priceB);
            const auto p = memoprice::CorrectedPrices(r.priceA, {r.corrections[0], r.corrections[2], r.corrections[4]},
                                                      memoprice::CorrectionCalcMethod::ChainProduct,
                                                      memoprice::CorrectionRoundingOption::RoundThreeSignificant);
            r.corrections[1] = p[0];
            r.corrections[3] = p[1];
            r.corrections[5] = p[2];
        }
        if (memoprice::SaveMemoSheet(layerFolder(), 1, sheet) != memoprice::SaveOutcome::Saved) std::abort();
        benchmark::DoNotOptimize(sheet.rows.size());
    }
}
BENCHMARK(BM_MemoSheetLoadRecomputeSave)->Unit(benchmark::kMillisecond);

void BM_RawSqlite(benchmark::State& state)
{
    prepareRaw();
    const std::string folder = rawFolder().toStdString();
    for (auto _ : state) {
        std::vector<RawRow> rows;
        sqlite3* h = nullptr;
        sqlite3_open((folder + "/h.db").c_str(), &h);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h,
                           "SELECT name, site, n1, n2, serial, bunka, appr, addr, usage, spare FROM t "
                           "ORDER BY no, name, serial, site, n1, n2",
                           -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            RawRow r;
            r.name = columnText(st, 0);
            r.site = columnText(st, 1);
            r.n1 = sqlite3_column_double(st, 2);
            r.n2 = sqlite3_column_double(st, 3);
            r.serial = sqlite3_column_double(st, 4);
            r.bunka = columnText(st, 5);
            r.appr = columnText(st, 6);
            r.addr = columnText(st, 7);
            r.usage = columnText(st, 8);
            r.spare = columnText(st, 9);
            rows.push_back(std::move(r));
        }
        sqlite3_finalize(st);
        sqlite3_close(h);

        sqlite3* m = nullptr;
        sqlite3_open((folder + "/m.db").c_str(), &m);
        sqlite3_prepare_v2(m, "SELECT a,b,c,d,r1,r2,op,t1r,t1,t2r,t2,t3r,t3 FROM t WHERE no=201 AND name=? AND site=? AND n1=? AND n2=?",
                           -1, &st, nullptr);
        for (RawRow& r : rows) {
            sqlite3_bind_text(st, 1, r.name.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 2, r.site.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_double(st, 3, r.n1);
            sqlite3_bind_double(st, 4, r.n2);
            if (sqlite3_step(st) == SQLITE_ROW) {
                r.a = sqlite3_column_double(st, 0);
                r.b = sqlite3_column_double(st, 1);
                r.c = sqlite3_column_double(st, 2);
                r.d = sqlite3_column_double(st, 3);
                r.r1 = sqlite3_column_double(st, 4);
                r.r2 = sqlite3_column_double(st, 5);
                r.op = columnText(st, 6);
                for (int i = 0; i < 6; ++i) r.t[i] = sqlite3_column_double(st, 7 + i);
            }
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_close(m);

        // The item row of every site and the 380 settings cells.
        sqlite3* ki = nullptr;
        sqlite3_open((folder + "/k.db").c_str(), &ki);
        sqlite3_prepare_v2(ki, "SELECT i1,i2,i3,i4,i5,i6,i7,i8,i9,i10 FROM t WHERE no=201 AND name=? AND site=? AND n1=? AND n2=?",
                           -1, &st, nullptr);
        for (RawRow& r : rows) {
            sqlite3_bind_text(st, 1, r.name.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 2, r.site.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_double(st, 3, r.n1);
            sqlite3_bind_double(st, 4, r.n2);
            if (sqlite3_step(st) == SQLITE_ROW)
                for (int i = 0; i < 10; ++i) r.items[i] = columnText(st, i);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        std::vector<std::string> cells;
        sqlite3_prepare_v2(ki, "SELECT v, s FROM c WHERE no=201 AND name='市川市' AND ss=? AND r=? AND col=?", -1, &st, nullptr);
        for (int ss = 0; ss < 2; ++ss)
            for (int row = 1; row <= (ss == 0 ? 32 : 10); ++row)
                for (int col = 1; col <= (ss == 0 ? 10 : 6); ++col) {
                    sqlite3_bind_double(st, 1, ss);
                    sqlite3_bind_double(st, 2, row);
                    sqlite3_bind_double(st, 3, col);
                    if (sqlite3_step(st) == SQLITE_ROW) cells.push_back(columnText(st, 1));
                    sqlite3_reset(st);
                }
        sqlite3_finalize(st);
        sqlite3_close(ki);

        for (RawRow& r : rows) {
            r.r1 = memoprice::PriceRatio(r.a, r.b);
            const auto p = memoprice::CorrectedPrices(r.a, {r.t[0], r.t[2], r.t[4]},
                                                      memoprice::CorrectionCalcMethod::ChainProduct,
                                                      memoprice::CorrectionRoundingOption::RoundThreeSignificant);
            r.t[1] = p[0];
            r.t[3] = p[1];
            r.t[5] = p[2];
        }

        // The keys of the old memo-price file, read before it is replaced.
        sqlite3* old = nullptr;
        sqlite3_open((folder + "/m.db").c_str(), &old);
        sqlite3_prepare_v2(old, "SELECT name, site, n1, n2 FROM t WHERE no=201", -1, &st, nullptr);
        std::size_t keys = 0;
        while (sqlite3_step(st) == SQLITE_ROW) keys += columnText(st, 1).size();
        sqlite3_finalize(st);
        sqlite3_close(old);
        benchmark::DoNotOptimize(keys);

        // Rebuild of the memo-price file beside the old one, then the swap.
        const std::string fresh = folder + "/m_new.db";
        QFile::remove(QString::fromStdString(fresh));
        sqlite3* n = nullptr;
        sqlite3_open(fresh.c_str(), &n);
        exec(n, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL");
        exec(n, "CREATE TABLE t(no REAL, name TEXT, site TEXT, n1 REAL, n2 REAL, a REAL, b REAL, c REAL, d REAL, "
                "r1 REAL, r2 REAL, op TEXT, t1r REAL, t1 REAL, t2r REAL, t2 REAL, t3r REAL, t3 REAL)");
        exec(n, "CREATE UNIQUE INDEX IDX1 ON t(no, name, site, n1, n2)");
        exec(n, "BEGIN");
        sqlite3_prepare_v2(n, "INSERT OR REPLACE INTO t VALUES(201,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", -1, &st, nullptr);
        for (const RawRow& r : rows) {
            sqlite3_bind_text(st, 1, r.name.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 2, r.site.c_str(), -1, SQLITE_STATIC);
            const double v[] = {r.n1, r.n2, r.a, r.b, r.c, r.d, r.r1, r.r2};
            for (int i = 0; i < 8; ++i) sqlite3_bind_double(st, 3 + i, v[i]);
            sqlite3_bind_text(st, 11, r.op.c_str(), -1, SQLITE_STATIC);
            for (int i = 0; i < 6; ++i) sqlite3_bind_double(st, 12 + i, r.t[i]);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        exec(n, "COMMIT");
        sqlite3_close(n);
        QFile::remove(QString::fromStdString(folder + "/m.db"));
        QFile::remove(QString::fromStdString(folder + "/m.db-wal"));
        QFile::remove(QString::fromStdString(fresh + "-wal"));
        QFile::remove(QString::fromStdString(fresh + "-shm"));
        QFile::rename(QString::fromStdString(fresh), QString::fromStdString(folder + "/m.db"));

        // Refill of the item file and its 380 settings cells.
        sqlite3* k = nullptr;
        sqlite3_open((folder + "/k.db").c_str(), &k);
        exec(k, "BEGIN");
        exec(k, "DELETE FROM t");
        sqlite3_prepare_v2(k, "INSERT OR REPLACE INTO t VALUES(201,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", -1, &st, nullptr);
        for (const RawRow& r : rows) {
            sqlite3_bind_text(st, 1, r.name.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 2, r.site.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_double(st, 3, r.n1);
            sqlite3_bind_double(st, 4, r.n2);
            for (int i = 0; i < 10; ++i) sqlite3_bind_text(st, 5 + i, r.items[i].c_str(), -1, SQLITE_STATIC);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_prepare_v2(k, "INSERT OR REPLACE INTO c VALUES(201,'市川市',?,?,?,0,'')", -1, &st, nullptr);
        for (int ss = 0; ss < 2; ++ss)
            for (int row = 1; row <= (ss == 0 ? 32 : 10); ++row)
                for (int col = 1; col <= (ss == 0 ? 10 : 6); ++col) {
                    sqlite3_bind_double(st, 1, ss);
                    sqlite3_bind_double(st, 2, row);
                    sqlite3_bind_double(st, 3, col);
                    sqlite3_step(st);
                    sqlite3_reset(st);
                }
        sqlite3_finalize(st);
        exec(k, "COMMIT");
        sqlite3_close(k);
        benchmark::DoNotOptimize(rows.size());
    }
}
BENCHMARK(BM_RawSqlite)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qputenv("KELST_APP_FOLDER", (tempDir().path() + QStringLiteral("/app")).toLocal8Bit());
    kelst::State().DataFolder = tempDir().path() + QStringLiteral("/layer");
    kelst::State().CurrentDataFileNumber = 1;
    return benchratio::Run(argc, argv, {{"BM_MemoSheetLoadRecomputeSave", "BM_RawSqlite"}});
}
