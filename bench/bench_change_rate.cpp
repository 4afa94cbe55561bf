// The prefecture run of the change-rate table: the class averages of 60
// municipalities of 3,000 sites each (site records joined to memo prices, 20 use
// classes in 15 classes), beside one grouped SQLite query per municipality over the
// same rows in plain files.

#include "bench_ratio.h"

#include "common/runtime_state.h"
#include "data/database_creators.h"
#include "platform/jet/jet.h"
#include "ranking/change_rate_averages.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdlib>
#include <string>

namespace {

constexpr int kMunicipalities = 60;
constexpr int kSites = 3000;
constexpr int kUseClasses = 20;

QTemporaryDir& tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

QString layerFolder() { return tempDir().path() + QStringLiteral("/layer/0001"); }
QString rawFolder() { return tempDir().path() + QStringLiteral("/raw"); }
QString useClass(int i) { return QStringLiteral("用途%1").arg(i % kUseClasses); }
double rate(int no, int i) { return i % 11 == 0 ? 0.0 : 95.0 + double((i * 7 + no) % 100) / 10.0; }

void exec(sqlite3* db, const std::string& sql)
{
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
}

void prepare()
{
    static bool done = false;
    if (done) return;
    done = true;
    QDir().mkpath(layerFolder());
    QDir().mkpath(rawFolder());
    for (int no = 1; no <= kMunicipalities; ++no) {
        const QString code = QStringLiteral("%1").arg(no, 3, 10, QLatin1Char('0'));
        const QString h = layerFolder() + QStringLiteral("/kl_%1_h.MDB").arg(code);
        const QString m = layerFolder() + QStringLiteral("/kl_%1_m.MDB").arg(code);
        jet::DatabasePtr slot;
        kelst::CreateSiteRecordDatabase(1, h, slot, QStringLiteral("kl_h.MDB"));
        slot.reset();
        kelst::CreateMemoPriceDatabase(1, m, slot, QStringLiteral("kl_m.MDB"));
        slot.reset();
        for (const QString& file : {h, m}) {
            auto db = jet::OpenDatabase(file);
            auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
            db->BeginTrans();
            for (int i = 0; i < kSites; ++i) {
                rs->AddNew();
                rs->SetValue(QStringLiteral("市区町村№"), double(no));
                rs->SetValue(QStringLiteral("市区町村"), QStringLiteral("市%1").arg(no));
                rs->SetValue(QStringLiteral("標準宅地番号"), QStringLiteral("中央%1").arg(i / 100));
                rs->SetValue(QStringLiteral("標準宅地番号１"), double(i % 100));
                rs->SetValue(QStringLiteral("標準宅地番号２"), 0.0);
                if (file == h) rs->SetValue(QStringLiteral("用途区分"), useClass(i));
                else rs->SetValue(QStringLiteral("率1"), rate(no, i));
                rs->Update();
            }
            db->CommitTrans();
        }
        // The same rows in plain files.
        const std::string base = (rawFolder() + QStringLiteral("/%1").arg(code)).toStdString();
        for (const std::string kind : {"h", "m"}) {
            sqlite3* db = nullptr;
            sqlite3_open((base + kind + ".db").c_str(), &db);
            exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL");
            exec(db, std::string("CREATE TABLE t(no REAL, name TEXT, site TEXT, n1 REAL, n2 REAL, ") +
                         (kind == "h" ? "use TEXT)" : "rate REAL)"));
            exec(db, "CREATE UNIQUE INDEX IDX1 ON t(no, name, site, n1, n2)");
            exec(db, "BEGIN");
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?,?,?,?,0,?)", -1, &st, nullptr);
            const std::string name = QStringLiteral("市%1").arg(no).toStdString();
            for (int i = 0; i < kSites; ++i) {
                const std::string site = QStringLiteral("中央%1").arg(i / 100).toStdString();
                const std::string use = useClass(i).toStdString();
                sqlite3_bind_double(st, 1, no);
                sqlite3_bind_text(st, 2, name.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 3, site.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_double(st, 4, i % 100);
                if (kind == "h") sqlite3_bind_text(st, 5, use.c_str(), -1, SQLITE_TRANSIENT);
                else sqlite3_bind_double(st, 5, rate(no, i));
                sqlite3_step(st);
                sqlite3_reset(st);
            }
            sqlite3_finalize(st);
            exec(db, "COMMIT");
            sqlite3_close(db);
        }
    }
}

void BM_PrefectureAverages(benchmark::State& state)
{
    prepare();
    ranking::AverageRequest request;
    for (int i = 0; i < kUseClasses; ++i) request.classes[size_t(i % ranking::kAggregationClasses)] << useClass(i);
    for (auto _ : state) {
        double sum = 0;
        for (int no = 1; no <= kMunicipalities; ++no) {
            ranking::ClassAverages out;
            if (ranking::MunicipalityAverages(layerFolder(), no, request, out) != ranking::AverageOutcome::Computed)
                std::abort();
            for (const auto& v : out) sum += v.value_or(0);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PrefectureAverages)->Unit(benchmark::kMillisecond);

void BM_PrefectureReference(benchmark::State& state)
{
    prepare();
    for (auto _ : state) {
        double sum = 0;
        for (int no = 1; no <= kMunicipalities; ++no) {
            const std::string base = (rawFolder() + QStringLiteral("/%1").arg(no, 3, 10, QLatin1Char('0'))).toStdString();
            sqlite3* db = nullptr;
            sqlite3_open((base + "h.db").c_str(), &db);
            exec(db, "ATTACH DATABASE '" + base + "m.db' AS m");
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db,
                               "SELECT h.use, avg(p.rate) FROM t AS h LEFT JOIN m.t AS p ON p.no = h.no AND p.name = h.name "
                               "AND p.site = h.site AND p.n1 = h.n1 AND p.n2 = h.n2 WHERE p.rate <> 0 GROUP BY h.use",
                               -1, &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW) sum += sqlite3_column_double(st, 1);
            sqlite3_finalize(st);
            sqlite3_close(db);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PrefectureReference)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qputenv("KELST_APP_FOLDER", (tempDir().path() + QStringLiteral("/app")).toLocal8Bit());
    kelst::State().DataFolder = tempDir().path() + QStringLiteral("/layer");
    kelst::State().CurrentDataFileNumber = 1;
    return benchratio::Run(argc, argv, {{"BM_PrefectureAverages", "BM_PrefectureReference"}});
}
