// The prefecture run of the change-rate table: the class averages of 60
// municipalities of 3,000 sites each (site records joined to memo prices, 20 use
// classes in 15 classes), beside one grouped raw SQLite query per municipality over
// the same files.

#include "bench_ratio.h"
#include "bench_raw_sqlite.h"
#include "bench_site_files.h"

#include "common/runtime_state.h"
#include "data/database_creators.h"
#include "data/table_names.h"
#include "platform/jet/jet.h"
#include "ranking/change_rate_averages.h"

#include <QCoreApplication>
#include <QDir>

#include <sqlite3.h>

#include <cstdlib>
#include <string>

namespace {

// Municipality numbers run from 1 to this value and are zero-padded to three digits in the file
// names, so 7 becomes 007.
constexpr int kMunicipalities = 60;
constexpr int kSites = 3000;
constexpr int kUseClasses = 20;

using benchsites::LayerFolder;
using benchsites::SiteNumber;

// Stored rows and the request both take their texts from here, so they match exactly. The texts
// repeat every 20: i = 23 gives 用途3.
QString useClass(int i) { return QStringLiteral("用途%1").arg(i % kUseClasses); }
// Multiples of 11 get 0, which the reference query leaves out; the others lie between 95.0 and
// 104.9. For no = 1 and i = 3 the remainder is 22, so the rate is 97.2.
double rate(int no, int i) { return i % 11 == 0 ? 0.0 : 95.0 + double((i * 7 + no) % 100) / 10.0; }

// Both benchmarks call this before their timed loops. The static flag makes the first call build
// the files and later calls return at once, so both read the same data.
void prepare()
{
    static bool done = false;
    if (done) return;
    done = true;
    QDir().mkpath(LayerFolder());
    for (int no = 1; no <= kMunicipalities; ++no) {
        const QString code = QStringLiteral("%1").arg(no, 3, 10, QLatin1Char('0'));
        const QString h = LayerFolder() + QStringLiteral("/kl_%1_h.MDB").arg(code);
        const QString m = LayerFolder() + QStringLiteral("/kl_%1_m.MDB").arg(code);
        benchsites::CreateSiteFiles(h, m, QStringLiteral("kl_h.MDB"), QStringLiteral("kl_m.MDB"));
        for (const QString& file : {h, m})
            benchsites::FillSiteRows(file, kSites, no, QStringLiteral("市%1").arg(no), SiteNumber,
                                     [&](jet::Recordset& rs, int i) {
                                         // The same callback fills both files: the h file receives
                                         // the use class, the m file the rate.
                                         if (file == h) rs.SetValue(QStringLiteral("用途区分"), useClass(i));
                                         else rs.SetValue(QStringLiteral("率1"), rate(no, i));
                                     });
    }
}

void BM_PrefectureAverages(benchmark::State& state)
{
    prepare();
    ranking::AverageRequest request;
    // The index wraps around the aggregation classes. With 15 of them, use classes 0 and 15 share
    // class 0, and classes 5 to 14 hold one text each.
    for (int i = 0; i < kUseClasses; ++i) request.classes[size_t(i % ranking::kAggregationClasses)] << useClass(i);
    for (auto _ : state) {
        double sum = 0;
        for (int no = 1; no <= kMunicipalities; ++no) {
            ranking::ClassAverages out;
            // Stopping here keeps a municipality that was not computed from passing as a fast run.
            if (ranking::MunicipalityAverages(LayerFolder(), no, request, out) != ranking::AverageOutcome::Computed)
                std::abort();
            // A class without an average adds 0 to the sum.
            for (const auto& v : out) sum += v.value_or(0);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PrefectureAverages)->Unit(benchmark::kMillisecond);

// Reference: the program's files of each municipality read with raw SQLite, the
// memo-price file attached, one grouped query over the site-key join.
void BM_PrefectureReference(benchmark::State& state)
{
    prepare();
    for (auto _ : state) {
        double sum = 0;
        for (int no = 1; no <= kMunicipalities; ++no) {
            const QString code = QStringLiteral("%1").arg(no, 3, 10, QLatin1Char('0'));
            sqlite3* db = benchraw::open(LayerFolder() + QStringLiteral("/kl_%1_h.MDB").arg(code));
            sqlite3_stmt* attach = benchraw::prepare(db, "ATTACH DATABASE ? AS m");
            benchraw::bindText(attach, 1, LayerFolder() + QStringLiteral("/kl_%1_m.MDB").arg(code));
            sqlite3_step(attach);
            sqlite3_finalize(attach);
            // A site without a memo row has a Null rate, and Null <> 0 is not true in SQL, so the
            // WHERE drops it together with the zero rates.
            sqlite3_stmt* st = benchraw::prepare(
                db,
                "SELECT h.用途区分, avg(p.率1) FROM 主テーブル AS h LEFT JOIN m.主テーブル AS p ON p.市区町村№ = h.市区町村№ "
                "AND p.市区町村 = h.市区町村 AND p.標準宅地番号 = h.標準宅地番号 AND p.標準宅地番号１ = h.標準宅地番号１ AND "
                "p.標準宅地番号２ = h.標準宅地番号２ WHERE p.率1 <> 0 GROUP BY h.用途区分");
            while (sqlite3_step(st) == SQLITE_ROW) sum += sqlite3_column_double(st, 1);
            sqlite3_finalize(st);
            // Closing also detaches m, so each municipality pays for opening both its files.
            sqlite3_close(db);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PrefectureReference)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // The temporary folders are set up before Run, because the benchmarks build and read their
    // files under LayerFolder.
    QCoreApplication app(argc, argv);
    benchsites::UseTempFolders();
    return benchratio::Run(argc, argv, {{"BM_PrefectureAverages", "BM_PrefectureReference"}});
}
