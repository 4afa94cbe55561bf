// Load, computation and save of the trend table of a 3,000-site municipality beside
// the same reads and writes done with raw SQLite prepared statements: the site list in
// site order, one keyed look-up per site in the memo prices and in the correction
// rates, the computation of every row, and the replacement of the correction-rate
// rows in one transaction.

#include "bench_ratio.h"

#include "common/runtime_state.h"
#include "data/database_creators.h"
#include "platform/jet/jet.h"
#include "trend/trend_computation.h"
#include "trend/trend_storage.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kSites = 3000;

QTemporaryDir& tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

QString layerFolder() { return tempDir().path() + QStringLiteral("/layer/0001"); }
QString rawFolder() { return tempDir().path() + QStringLiteral("/raw"); }
QString siteNumber(int i) { return QStringLiteral("中央%1").arg(i / 100); }

void prepareLayer()
{
    static bool done = false;
    if (done) return;
    done = true;
    QDir().mkpath(layerFolder());
    const QString h = layerFolder() + QStringLiteral("/kl_201_h.MDB");
    const QString m = layerFolder() + QStringLiteral("/kl_201_m.MDB");
    const QString d = layerFolder() + QStringLiteral("/kl_201_d.MDB");
    jet::DatabasePtr slot;
    kelst::CreateSiteRecordDatabase(1, h, slot, QStringLiteral("kl_201_h.MDB"));
    slot.reset();
    kelst::CreateMemoPriceDatabase(1, m, slot, QStringLiteral("kl_201_m.MDB"));
    slot.reset();
    kelst::CreateChangeRateDatabase(1, d, slot, QStringLiteral("kl_201_d.MDB"));
    slot.reset();
    for (const QString& file : {h, m, d}) {
        auto db = jet::OpenDatabase(file);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        db->BeginTrans();
        for (int i = 0; i < kSites; ++i) {
            rs->AddNew();
            rs->SetValue(QStringLiteral("市区町村№"), 201.0);
            rs->SetValue(QStringLiteral("市区町村"), QStringLiteral("市川市"));
            rs->SetValue(QStringLiteral("標準宅地番号"), siteNumber(i));
            rs->SetValue(QStringLiteral("標準宅地番号１"), double(i % 100));
            rs->SetValue(QStringLiteral("標準宅地番号２"), 0.0);
            if (file == h) {
                rs->SetValue(QStringLiteral("整理番号"), double(i));
                rs->SetValue(QStringLiteral("所在地番"), QStringLiteral("市川%1番").arg(i));
                rs->SetValue(QStringLiteral("用途区分"), QStringLiteral("住宅"));
            } else if (file == m) {
                rs->SetValue(QStringLiteral("今回標準価格A"), 100000.0 + i);
                rs->SetValue(QStringLiteral("前回標準価格B"), 98000.0 + i);
            } else {
                rs->SetValue(QStringLiteral("変動率B"), 101.5);
                rs->SetValue(QStringLiteral("変動率C"), 99.5);
                rs->SetValue(QStringLiteral("変動率D"), 100.5);
            }
            rs->Update();
        }
        db->CommitTrans();
    }
}

void exec(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
}

const char* const kKey = "no REAL, name TEXT, site TEXT, n1 REAL, n2 REAL";

void prepareRaw()
{
    static bool done = false;
    if (done) return;
    done = true;
    QDir().mkpath(rawFolder());
    const std::string folder = rawFolder().toStdString();
    for (const std::string kind : {"h", "m", "d"}) {
        sqlite3* db = nullptr;
        sqlite3_open((folder + "/" + kind + ".db").c_str(), &db);
        exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL");
        const std::string columns = kind == "h"   ? ", serial REAL, bunka TEXT, appr TEXT, addr TEXT, use TEXT"
                                    : kind == "m" ? ", ea REAL, pb REAL"
                                                  : ", use TEXT, a REAL, rb REAL, b REAL, rc REAL, c REAL, rd REAL, d "
                                                    "REAL, re REAL, e REAL, rise REAL";
        exec(db, ("CREATE TABLE t(" + std::string(kKey) + columns + ")").c_str());
        exec(db, "CREATE UNIQUE INDEX IDX1 ON t(no, name, site, n1, n2)");
        exec(db, "BEGIN");
        sqlite3_stmt* st = nullptr;
        const char* insert = kind == "h"   ? "INSERT INTO t(no,name,site,n1,n2,serial,addr,use) VALUES(201,'市川市',?,?,0,?,?,'住宅')"
                             : kind == "m" ? "INSERT INTO t(no,name,site,n1,n2,ea,pb) VALUES(201,'市川市',?,?,0,?,?)"
                                           : "INSERT INTO t(no,name,site,n1,n2,rb,rc,rd) VALUES(201,'市川市',?,?,0,101.5,99.5,100.5)";
        sqlite3_prepare_v2(db, insert, -1, &st, nullptr);
        for (int i = 0; i < kSites; ++i) {
            const std::string site = siteNumber(i).toStdString();
            sqlite3_bind_text(st, 1, site.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(st, 2, i % 100);
            if (kind == "h") {
                sqlite3_bind_double(st, 3, i);
                sqlite3_bind_text(st, 4, ("市川" + std::to_string(i)).c_str(), -1, SQLITE_TRANSIENT);
            } else if (kind == "m") {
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
}

void BM_TrendLoadComputeSave(benchmark::State& state)
{
    prepareLayer();
    for (auto _ : state) {
        trend::TrendTable table;
        if (trend::LoadTrendTable(layerFolder(), 201, QStringLiteral("市川市"), table) != trend::LoadOutcome::Loaded)
            std::abort();
        const trend::Method method = trend::MethodOf(table.method);
        const bool truncate = trend::TruncatesFor(table.rounding);
        for (trend::TrendSite& s : table.rows) {
            const auto out = trend::ComputeRow({s.values[trend::kPriceA], s.values[trend::kRateB], s.values[trend::kRateC],
                                                s.values[trend::kRateD], s.values[trend::kPriceE]},
                                               method, truncate);
            s.values[trend::kPriceB] = out.priceB;
            s.values[trend::kPriceC] = out.priceC;
            s.values[trend::kPriceD] = out.priceD;
            s.values[trend::kRatioED] = out.ratioED;
            s.values[trend::kRatioEA] = out.ratioEA;
        }
        if (!trend::SaveTrendTable(layerFolder(), 1, 201, QStringLiteral("市川市"), table.rows)) std::abort();
        benchmark::DoNotOptimize(table.rows.size());
    }
}
BENCHMARK(BM_TrendLoadComputeSave)->Unit(benchmark::kMillisecond);

struct RawRow {
    std::string site, use;
    double n1 = 0;
    double v[10] = {};
};

void BM_TrendReference(benchmark::State& state)
{
    prepareRaw();
    const std::string folder = rawFolder().toStdString();
    for (auto _ : state) {
        std::vector<RawRow> rows;
        sqlite3* h = nullptr;
        sqlite3_open((folder + "/h.db").c_str(), &h);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, "SELECT site, n1, use FROM t ORDER BY no, name, serial, site, n1, n2", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            RawRow r;
            r.site = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            r.n1 = sqlite3_column_double(st, 1);
            r.use = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
            rows.push_back(std::move(r));
        }
        sqlite3_finalize(st);
        sqlite3_close(h);

        auto lookUp = [&](const char* file, const char* sql, auto&& take) {
            sqlite3* db = nullptr;
            sqlite3_open((folder + file).c_str(), &db);
            sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
            for (RawRow& r : rows) {
                sqlite3_bind_text(st, 1, r.site.c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_double(st, 2, r.n1);
                if (sqlite3_step(st) == SQLITE_ROW) take(r);
                sqlite3_reset(st);
            }
            sqlite3_finalize(st);
            sqlite3_close(db);
        };
        lookUp("/m.db", "SELECT pb, ea FROM t WHERE no=201 AND name='市川市' AND site=? AND n1=? AND n2=0", [&](RawRow& r) {
            r.v[trend::kPriceA] = sqlite3_column_double(st, 0);
            r.v[trend::kPriceE] = sqlite3_column_double(st, 1);
        });
        lookUp("/d.db", "SELECT rb, b, rc, c, rd, d, re, rise FROM t WHERE no=201 AND name='市川市' AND site=? AND n1=? AND n2=0",
               [&](RawRow& r) {
                   const int at[8] = {trend::kRateB,  trend::kPriceB, trend::kRateC,   trend::kPriceC,
                                      trend::kRateD,  trend::kPriceD, trend::kRatioED, trend::kRatioEA};
                   for (int i = 0; i < 8; ++i) r.v[at[i]] = sqlite3_column_double(st, i);
               });
        for (RawRow& r : rows) {
            const auto out = trend::ComputeRow({r.v[trend::kPriceA], r.v[trend::kRateB], r.v[trend::kRateC],
                                                r.v[trend::kRateD], r.v[trend::kPriceE]},
                                               trend::Method::ChainProduct, false);
            r.v[trend::kPriceB] = out.priceB;
            r.v[trend::kPriceC] = out.priceC;
            r.v[trend::kPriceD] = out.priceD;
            r.v[trend::kRatioED] = out.ratioED;
            r.v[trend::kRatioEA] = out.ratioEA;
        }

        sqlite3* d = nullptr;
        sqlite3_open((folder + "/d.db").c_str(), &d);
        exec(d, "BEGIN");
        exec(d, "DELETE FROM t");
        sqlite3_prepare_v2(d, "INSERT OR REPLACE INTO t VALUES(201,'市川市',?,?,0,?,?,?,?,?,?,?,?,?,?,?)", -1, &st, nullptr);
        for (const RawRow& r : rows) {
            sqlite3_bind_text(st, 1, r.site.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_double(st, 2, r.n1);
            sqlite3_bind_text(st, 3, r.use.c_str(), -1, SQLITE_STATIC);
            for (int i = 0; i < 10; ++i) sqlite3_bind_double(st, 4 + i, r.v[i]);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        exec(d, "COMMIT");
        sqlite3_close(d);
        benchmark::DoNotOptimize(rows.size());
    }
}
BENCHMARK(BM_TrendReference)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qputenv("KELST_APP_FOLDER", (tempDir().path() + QStringLiteral("/app")).toLocal8Bit());
    kelst::State().DataFolder = tempDir().path() + QStringLiteral("/layer");
    kelst::State().CurrentDataFileNumber = 1;
    return benchratio::Run(argc, argv, {{"BM_TrendLoadComputeSave", "BM_TrendReference"}});
}
