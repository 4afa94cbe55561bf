// The site list of a municipality of 3,000 and of 30,000 sites with its memo-price
// column, searched into the list grid, beside the same rows and prices read from the
// same files by raw SQLite with one join of the site-record table and the
// memo-price table (attached), in list order.

#include "bench_ratio.h"
#include "bench_raw_sqlite.h"
#include "bench_site_files.h"

#include "common/data_file_folder.h"
#include "common/runtime_state.h"
#include "data/database_creators.h"
#include "platform/grid/spread_grid.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "sites/site_list.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <set>
#include <string>
#include <vector>

namespace {

QTemporaryDir& tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

QString siteNumber(int i) { return QStringLiteral("中央%1").arg(i / 100); }

// The data file of a municipality of n sites: data file 1 holds 3,000 sites, 2 holds
// 30,000.
int dataFileOf(int sites) { return sites <= 3000 ? 1 : 2; }

void prepareLayer(int sites)
{
    static std::set<int> done;
    if (!done.insert(sites).second) return;
    kelst::State().DataFolder = tempDir().path() + QStringLiteral("/DATA");
    const QString folder = kelst::DataFileFolder(dataFileOf(sites));
    QDir().mkpath(folder);
    benchsites::MakeSiteFiles(folder, sites, siteNumber, [](char file, jet::Recordset& rs, int i) {
        if (file == 'h') {
            rs.SetValue(QStringLiteral("整理番号"), double(i));
            rs.SetValue(QStringLiteral("略称"), QStringLiteral("市川%1").arg(i));
            rs.SetValue(QStringLiteral("用途区分"), QStringLiteral("住宅"));
            rs.SetValue(QStringLiteral("分科会"), QStringLiteral("東部"));
            rs.SetValue(QStringLiteral("担当鑑定士"), QStringLiteral("鑑定太郎"));
            rs.SetValue(QStringLiteral("所在地番"), QStringLiteral("市川一丁目%1番").arg(i));
            rs.SetValue(QStringLiteral("住居表示"), QStringLiteral("市川1-%1").arg(i));
            rs.SetValue(QStringLiteral("緯度"), 35.7 + i * 1e-5);
            rs.SetValue(QStringLiteral("経度"), 139.9 + i * 1e-5);
        } else if (i % 3 != 0) {
            rs.SetValue(QStringLiteral("今回標準価格A"), 100000.0 + i);
        }
    });
}

void BM_SiteListSearch(benchmark::State& state)
{
    const int sites = int(state.range(0));
    prepareLayer(sites);
    kelst::State().CurrentDataFileNumber = dataFileOf(sites);
    grid::SpreadGrid g;
    sites::SetUpSiteListGrid(&g);
    for (auto _ : state) {
        if (!sites::FillSiteList(&g, 201)) state.SkipWithError("search failed");
        if (g.MaxRows() != sites) state.SkipWithError("row count");
        benchmark::DoNotOptimize(g.MaxRows());
    }
}
BENCHMARK(BM_SiteListSearch)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond);

// One row of the list as the reference reads it: texts as QString, numbers as double.
struct RawRow {
    QString texts[8];
    double numbers[8] = {};
};

// Reference: the program's two files read with raw SQLite in one join (the
// memo-price file attached), in list order, every row kept.
void BM_RawJoin(benchmark::State& state)
{
    const int sites = int(state.range(0));
    prepareLayer(sites);
    const QString folder = kelst::DataFileFolder(dataFileOf(sites));
    for (auto _ : state) {
        sqlite3* db = benchraw::open(folder + QStringLiteral("/kl_201_h.MDB"));
        sqlite3_stmt* attach = benchraw::prepare(db, "ATTACH DATABASE ? AS memo");
        benchraw::bindText(attach, 1, folder + QStringLiteral("/kl_201_m.MDB"));
        sqlite3_step(attach);
        sqlite3_finalize(attach);
        sqlite3_stmt* st = benchraw::prepare(
            db,
            "SELECT h.市区町村, h.整理番号, h.標準宅地番号, h.標準宅地番号１, h.標準宅地番号２, h.略称, h.用途区分, "
            "h.予備文字, h.分科会, h.担当鑑定士, h.所在地番, h.市区町村№, h.住居表示, h.確定フラグ, h.緯度, h.経度, "
            "m.今回標準価格A FROM 主テーブル h LEFT JOIN memo.主テーブル m ON m.市区町村№ = h.市区町村№ AND "
            "m.市区町村 = h.市区町村 AND m.標準宅地番号 = h.標準宅地番号 AND m.標準宅地番号１ = h.標準宅地番号１ AND "
            "m.標準宅地番号２ = h.標準宅地番号２ WHERE h.市区町村№ = ? ORDER BY h.市区町村№, h.市区町村, h.整理番号, "
            "h.標準宅地番号, h.標準宅地番号１, h.標準宅地番号２");
        sqlite3_bind_double(st, 1, 201);
        std::vector<RawRow> rows;
        while (sqlite3_step(st) == SQLITE_ROW) {
            RawRow r;
            const int textCols[8] = {0, 2, 5, 6, 7, 8, 9, 10};
            for (int i = 0; i < 8; ++i) r.texts[i] = benchraw::text(st, textCols[i]);
            const int numberCols[8] = {1, 3, 4, 11, 13, 14, 15, 16};
            for (int i = 0; i < 8; ++i) r.numbers[i] = sqlite3_column_double(st, numberCols[i]);
            rows.push_back(std::move(r));
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        if (rows.size() != size_t(sites)) state.SkipWithError("row count");
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_RawJoin)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::script::enable();
    return benchratio::Run(
        argc, argv, {{"BM_SiteListSearch/3000", "BM_RawJoin/3000"}, {"BM_SiteListSearch/30000", "BM_RawJoin/30000"}});
}
