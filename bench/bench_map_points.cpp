// The map's point list for the sites ticked in the site list: 3,000, 10,000 and
// 30,000 sites of one municipality, every site of its files ticked in list order,
// each point given its site record and memo prices, beside the same rows read from
// the same files by raw SQLite.
//
// Both sides take the same steps: the title record's prefecture read, then for each
// ticked site in turn its record and its memo prices looked up by the site's key and
// kept. The program keeps them as the list's cell texts (and looks for the saved
// layer file), the reference as typed values (texts as QString, numbers as double)
// read with one prepared statement of the site-record table joined to the attached
// memo-price table.
//
// For instruction counts run one side under callgrind and collect in the timed
// function only, e.g.
//   valgrind --tool=callgrind --toggle-collect='*BuildList*' bench_map_points
//     --benchmark_filter='BM_MapPointList/3000$' --benchmark_min_time=0.01
// (one command line)

#include "bench_ratio.h"
#include "bench_raw_sqlite.h"
#include "bench_site_files.h"

#include "common/app_folder.h"
#include "common/data_file_folder.h"
#include "common/runtime_state.h"
#include "data/database_creators.h"
#include "data/table_names.h"
#include "map/map_point_list.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <map>
#include <vector>

namespace {

QTemporaryDir& tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

QString siteNumber(int i) { return QStringLiteral("中央%1").arg(i / 100); }

// Each size has a data file of its own (1, 2, 3 for 3,000, 10,000, 30,000 sites).
int dataFileOf(int sites) { return sites <= 3000 ? 1 : sites <= 10000 ? 2 : 3; }

// The ticked sites of a data file, in list order.
const std::vector<MapSiteKey>& prepare(int sites)
{
    static std::map<int, std::vector<MapSiteKey>> made;
    auto [it, fresh] = made.try_emplace(sites);
    if (!fresh) return it->second;
    app::SetFolder(tempDir().path());
    kelst::State().DataFolder = tempDir().path() + QStringLiteral("/DATA");
    const QString folder = kelst::DataFileFolder(dataFileOf(sites));
    QDir().mkpath(folder);
    {
        const QString title = folder + QStringLiteral("/kl_01.MDB");
        jet::DatabasePtr slot;
        kelst::CreateHeaderDatabase(dataFileOf(sites), title, slot);
        slot.reset();
        auto db = jet::OpenDatabase(title);
        auto rs = db->OpenRecordset(schema::kMainTable, jet::dbOpenTable);
        rs->AddNew();
        rs->SetValue(QStringLiteral("頁番号"), 1.0);
        rs->SetValue(QStringLiteral("県コード№"), 12.0);
        rs->SetValue(QStringLiteral("県コード"), QStringLiteral("千葉県"));
        rs->Update();
    }
    benchsites::MakeSiteFiles(folder, sites, siteNumber, [](char file, jet::Recordset& rs, int i) {
        if (file == 'h') {
            rs.SetValue(QStringLiteral("用途区分"), QStringLiteral("住宅"));
            rs.SetValue(QStringLiteral("所在地番"), QStringLiteral("市川一丁目%1番").arg(i));
            rs.SetValue(QStringLiteral("住居表示"), QStringLiteral("市川1-%1").arg(i));
            rs.SetValue(QStringLiteral("緯度"), 35.7 + i * 1e-5);
            rs.SetValue(QStringLiteral("経度"), 139.9 + i * 1e-5);
            rs.SetValue(QStringLiteral("所有者名"), QStringLiteral("市川太郎"));
            rs.SetValue(QStringLiteral("地積"), 150.0 + i % 50);
            rs.SetValue(QStringLiteral("道路方位"), QStringLiteral("南"));
            rs.SetValue(QStringLiteral("道路幅員"), 6.0);
            rs.SetValue(QStringLiteral("最寄駅"), QStringLiteral("市川"));
            rs.SetValue(QStringLiteral("最寄駅ｍ"), 800.0 + i % 700);
        } else if (i % 3 != 0) {
            rs.SetValue(QStringLiteral("今回標準価格A"), 100000.0 + i);
            rs.SetValue(QStringLiteral("前回標準価格B"), 99000.0 + i);
            rs.SetValue(QStringLiteral("率1"), 101.0);
            rs.SetValue(QStringLiteral("代表不動産鑑定士意見"), QStringLiteral("横ばい"));
        }
    });
    for (int i = 0; i < sites; ++i)
        it->second.push_back(MapSiteKey{QStringLiteral("201"), QStringLiteral("市川市"), siteNumber(i),
                                        QString::number(i % 100), QStringLiteral("0")});
    return it->second;
}

// Program: the list filled as the map window fills it for the site list.
__attribute__((noinline)) void BuildList(MapPointList& list, const std::vector<MapSiteKey>& sites,
                                         benchmark::State& state)
{
    if (!list.FillPointList(QStringLiteral("kl_02_0"), sites)) state.SkipWithError("fill failed");
}

void BM_MapPointList(benchmark::State& state)
{
    const int sites = int(state.range(0));
    const std::vector<MapSiteKey>& ticked = prepare(sites);
    kelst::State().CurrentDataFileNumber = dataFileOf(sites);
    MapPointList list;
    for (auto _ : state) {
        BuildList(list, ticked, state);
        if (list.MaxRows() != sites || list.GetCellText(sites, MapPointList::kColPlace).isEmpty())
            state.SkipWithError("rows");
    }
}
BENCHMARK(BM_MapPointList)->Arg(3000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);

// One point as the reference keeps it.
struct RawPoint {
    QString texts[17];
    double numbers[20] = {};
};

// Reference: the same files read with raw SQLite, one prepared lookup per ticked site.
__attribute__((noinline)) size_t RawRead(const QString& folder, const std::vector<MapSiteKey>& sites,
                                         std::vector<RawPoint>& points)
{
    points.clear();
    sqlite3* title = benchraw::open(folder + QStringLiteral("/kl_01.MDB"));
    sqlite3_stmt* t = benchraw::prepare(title, "SELECT 県コード FROM 主テーブル LIMIT 1");
    QString prefecture;
    if (sqlite3_step(t) == SQLITE_ROW) prefecture = benchraw::text(t, 0);
    sqlite3_finalize(t);
    sqlite3_close(title);

    sqlite3* db = benchraw::open(folder + QStringLiteral("/kl_201_h.MDB"));
    sqlite3_stmt* attach = benchraw::prepare(db, "ATTACH DATABASE ? AS memo");
    benchraw::bindText(attach, 1, folder + QStringLiteral("/kl_201_m.MDB"));
    sqlite3_step(attach);
    sqlite3_finalize(attach);
    sqlite3_stmt* st = benchraw::prepare(
        db,
        "SELECT h.標準宅地番号, h.所在地番, h.用途区分, h.住居表示, h.所有者名, h.近隣地域, h.道路方位, h.道路舗装, "
        "h.道路種別, h.路線名, h.最寄駅, h.最寄バス停, h.対象形状, h.対象接面関係, "
        "h.標準宅地番号１, h.標準宅地番号２, h.緯度, h.経度, h.地積, h.道路幅員, h.最寄駅ｍ, h.最寄駅直線距離ｍ, "
        "h.最寄バス停ｍ, h.最寄バス停直線距離ｍ, h.対象形状比１, h.対象形状比２, h.対象間口, h.対象奥行, "
        "m.今回標準価格A, m.前回標準価格B, m.今回鑑定価格C, m.前回鑑定価格D, m.率1, m.率2, m.代表不動産鑑定士意見 "
        "FROM 主テーブル h LEFT JOIN memo.主テーブル m ON m.市区町村№ = h.市区町村№ AND m.市区町村 = h.市区町村 AND "
        "m.標準宅地番号 = h.標準宅地番号 AND m.標準宅地番号１ = h.標準宅地番号１ AND m.標準宅地番号２ = h.標準宅地番号２ "
        "WHERE h.市区町村№ = ?1 AND h.市区町村 = ?2 AND h.標準宅地番号 = ?3 AND h.標準宅地番号１ = ?4 AND "
        "h.標準宅地番号２ = ?5");
    for (const MapSiteKey& site : sites) {
        RawPoint p;
        p.texts[0] = prefecture;
        p.texts[1] = site.municipality;
        sqlite3_bind_double(st, 1, site.municipalityNo.toDouble());
        benchraw::bindText(st, 2, site.municipality);
        benchraw::bindText(st, 3, site.siteNumber);
        sqlite3_bind_double(st, 4, site.subNumber1.toDouble());
        sqlite3_bind_double(st, 5, site.subNumber2.toDouble());
        if (sqlite3_step(st) == SQLITE_ROW) {
            // The record's fourteen texts and fourteen numbers, the memo's six prices
            // and rates and its opinion.
            for (int i = 0; i < 14; ++i) p.texts[2 + i] = benchraw::text(st, i);
            for (int i = 0; i < 20; ++i) p.numbers[i] = sqlite3_column_double(st, 14 + i);
            p.texts[16] = benchraw::text(st, 34);
        }
        sqlite3_reset(st);
        points.push_back(std::move(p));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return points.size();
}

void BM_RawMapPoints(benchmark::State& state)
{
    const int sites = int(state.range(0));
    const std::vector<MapSiteKey>& ticked = prepare(sites);
    const QString folder = kelst::DataFileFolder(dataFileOf(sites));
    std::vector<RawPoint> points;
    for (auto _ : state) {
        if (RawRead(folder, ticked, points) != size_t(sites) || points.back().texts[3].isEmpty())
            state.SkipWithError("rows");
        benchmark::DoNotOptimize(points.data());
    }
}
BENCHMARK(BM_RawMapPoints)->Arg(3000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::script::enable();
    return benchratio::Run(argc, argv,
                           {{"BM_MapPointList/3000", "BM_RawMapPoints/3000"},
                            {"BM_MapPointList/10000", "BM_RawMapPoints/10000"},
                            {"BM_MapPointList/30000", "BM_RawMapPoints/30000"}});
}
