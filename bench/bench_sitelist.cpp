// The site list of a 3,000-site municipality with its memo-price column, searched
// into the list grid, beside the same rows and prices read by raw SQLite with one
// join of the site-record table and the memo-price table (attached), in list order.

#include "bench_ratio.h"
#include "bench_site_files.h"

#include "common/runtime_state.h"
#include "data/database_creators.h"
#include "platform/grid/spread_grid.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "common/data_file_folder.h"
#include "sites/site_list.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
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

QString rawFolder() { return tempDir().path() + QStringLiteral("/raw"); }

QString siteNumber(int i) { return QStringLiteral("中央%1").arg(i / 100); }

void prepareLayer()
{
    static bool done = false;
    if (done) return;
    done = true;
    kelst::State().DataFolder = tempDir().path() + QStringLiteral("/DATA");
    kelst::State().CurrentDataFileNumber = 1;
    const QString folder = kelst::DataFileFolder(1);
    QDir().mkpath(folder);
    benchsites::MakeSiteFiles(folder, kSites, siteNumber, [](char file, jet::Recordset& rs, int i) {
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

void exec(sqlite3* db, const std::string& sql)
{
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
}

const char* kMainColumns =
    "市区町村 TEXT, 整理番号 REAL, 標準宅地番号 TEXT, 標準宅地番号1 REAL, 標準宅地番号2 REAL, 略称 TEXT, "
    "用途区分 TEXT, 予備文字 TEXT, 分科会 TEXT, 担当鑑定士 TEXT, 所在地番 TEXT, 市区町村№ REAL, 住居表示 TEXT, "
    "確定フラグ INTEGER, 緯度 REAL, 経度 REAL";

// The reference's two files, made once.
bool makeRawFiles()
{
    QDir().mkpath(rawFolder());
    const std::string folder = rawFolder().toStdString();
    sqlite3* h = nullptr;
    sqlite3_open((folder + "/h.db").c_str(), &h);
    exec(h, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL");
    exec(h, std::string("CREATE TABLE t(") + kMainColumns + ")");
    exec(h, "CREATE UNIQUE INDEX IDX1 ON t(市区町村№, 市区町村, 標準宅地番号, 標準宅地番号1, 標準宅地番号2)");
    sqlite3* m = nullptr;
    sqlite3_open((folder + "/m.db").c_str(), &m);
    exec(m, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL");
    exec(m, "CREATE TABLE t(市区町村№ REAL, 市区町村 TEXT, 標準宅地番号 TEXT, 標準宅地番号1 REAL, 標準宅地番号2 REAL, "
            "今回標準価格A REAL)");
    exec(m, "CREATE UNIQUE INDEX IDX1 ON t(市区町村№, 市区町村, 標準宅地番号, 標準宅地番号1, 標準宅地番号2)");
    exec(h, "BEGIN");
    exec(m, "BEGIN");
    sqlite3_stmt* sh = nullptr;
    sqlite3_prepare_v2(h,
                       "INSERT INTO t VALUES('市川市', ?, ?, ?, 0, ?, '住宅', NULL, '東部', '鑑定太郎', ?, 201, ?, NULL, "
                       "?, ?)",
                       -1, &sh, nullptr);
    sqlite3_stmt* sm = nullptr;
    sqlite3_prepare_v2(m, "INSERT INTO t VALUES(201, '市川市', ?, ?, 0, ?)", -1, &sm, nullptr);
    for (int i = 0; i < kSites; ++i) {
        const std::string site = siteNumber(i).toStdString();
        sqlite3_bind_double(sh, 1, i);
        sqlite3_bind_text(sh, 2, site.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(sh, 3, i % 100);
        sqlite3_bind_text(sh, 4, QStringLiteral("市川%1").arg(i).toStdString().c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(sh, 5, QStringLiteral("市川一丁目%1番").arg(i).toStdString().c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(sh, 6, QStringLiteral("市川1-%1").arg(i).toStdString().c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(sh, 7, 35.7 + i * 1e-5);
        sqlite3_bind_double(sh, 8, 139.9 + i * 1e-5);
        sqlite3_step(sh);
        sqlite3_reset(sh);
        sqlite3_bind_text(sm, 1, site.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(sm, 2, i % 100);
        if (i % 3 != 0) sqlite3_bind_double(sm, 3, 100000.0 + i);
        else sqlite3_bind_null(sm, 3);
        sqlite3_step(sm);
        sqlite3_reset(sm);
    }
    sqlite3_finalize(sh);
    sqlite3_finalize(sm);
    exec(h, "COMMIT");
    exec(m, "COMMIT");
    sqlite3_close(h);
    sqlite3_close(m);
    return true;
}

void prepareRaw()
{
    static const bool made = makeRawFiles();
    (void)made;
}

void BM_SiteListSearch(benchmark::State& state)
{
    prepareLayer();
    grid::SpreadGrid g;
    sites::SetUpSiteListGrid(&g);
    for (auto _ : state) {
        if (!sites::FillSiteList(&g, 201)) state.SkipWithError("search failed");
        if (g.MaxRows() != kSites) state.SkipWithError("row count");
        benchmark::DoNotOptimize(g.MaxRows());
    }
}
BENCHMARK(BM_SiteListSearch)->Unit(benchmark::kMillisecond);

// One row of the list as the reference reads it.
struct RawRow {
    std::string texts[10];
    double numbers[7] = {};
};

void BM_RawJoin(benchmark::State& state)
{
    prepareRaw();
    const std::string folder = rawFolder().toStdString();
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open((folder + "/h.db").c_str(), &db);
        exec(db, "ATTACH DATABASE '" + folder + "/m.db' AS memo");
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(
            db,
            "SELECT h.市区町村, h.整理番号, h.標準宅地番号, h.標準宅地番号1, h.標準宅地番号2, h.略称, h.用途区分, "
            "h.予備文字, h.分科会, h.担当鑑定士, h.所在地番, h.市区町村№, h.住居表示, h.確定フラグ, h.緯度, h.経度, "
            "m.今回標準価格A FROM t h LEFT JOIN memo.t m ON m.市区町村№ = h.市区町村№ AND m.市区町村 = h.市区町村 AND "
            "m.標準宅地番号 = h.標準宅地番号 AND m.標準宅地番号1 = h.標準宅地番号1 AND m.標準宅地番号2 = h.標準宅地番号2 "
            "WHERE h.市区町村№ = ? ORDER BY h.市区町村№, h.市区町村, h.整理番号, h.標準宅地番号, h.標準宅地番号1, "
            "h.標準宅地番号2",
            -1, &st, nullptr);
        sqlite3_bind_double(st, 1, 201);
        std::vector<RawRow> rows;
        while (sqlite3_step(st) == SQLITE_ROW) {
            RawRow r;
            const int textCols[10] = {0, 2, 5, 6, 7, 8, 9, 10, 12, 1};
            for (int i = 0; i < 10; ++i) {
                const unsigned char* t = sqlite3_column_text(st, textCols[i]);
                if (t) r.texts[i] = reinterpret_cast<const char*>(t);
            }
            const int numberCols[7] = {3, 4, 11, 13, 14, 15, 16};
            for (int i = 0; i < 7; ++i) r.numbers[i] = sqlite3_column_double(st, numberCols[i]);
            rows.push_back(std::move(r));
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        if (rows.size() != size_t(kSites)) state.SkipWithError("row count");
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_RawJoin)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::script::enable();
    return benchratio::Run(argc, argv, {{"BM_SiteListSearch", "BM_RawJoin"}});
}
