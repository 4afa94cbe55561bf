// Load, computation and save of the trend table of a 3,000-site municipality beside
// the same reads and writes done on the same files with raw SQLite prepared
// statements: the site list in
// site order, one keyed look-up per site in the memo prices and in the correction
// rates, the computation of every row, and the replacement of the correction-rate
// rows in one transaction.

#include "bench_ratio.h"
#include "bench_raw_sqlite.h"
#include "bench_site_files.h"

#include "common/runtime_state.h"
#include "data/database_creators.h"
#include "data/table_names.h"
#include "platform/jet/jet.h"
#include "trend/trend_computation.h"
#include "trend/trend_storage.h"

#include <QCoreApplication>
#include <QDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Times one update of a municipality's trend table in two ways over the same three files: through
// the program's load, row computation and save, and through hand-written SQLite statements. The
// site files must be built before either side runs, since both open them by fixed names and abort
// or fail without their rows. Each pass replaces the correction-rate rows but writes the rates
// back as read, so the next pass finds the same inputs. After its timing, the reference runs the
// program's path once and compares rows and stored file, so the ratio is between two sides that
// give equal results.
constexpr int kSites = 3000;

using benchsites::LayerFolder;
using benchsites::SiteNumber;

// The layer, made once before the benchmarks run.
void prepareLayer()
{
    // Only the 'h' file gets the use text, because the reference reads that column from there and
    // carries it into the correction-rate rows.
    benchsites::MakePricedSiteFiles(kSites, [](char file, jet::Recordset& rs, int) {
        if (file == 'h') rs.SetValue(QStringLiteral("用途区分"), QStringLiteral("住宅"));
    });
    const QString d = LayerFolder() + QStringLiteral("/kl_201_d.MDB");
    jet::DatabasePtr slot;
    kelst::CreateCorrectionRateDatabase(1, d, slot, QStringLiteral("kl_201_d.MDB"));
    // The hold on the new database is dropped before the same path is handed on to be filled.
    slot.reset();
    benchsites::FillSiteRows(d, kSites, 201, QStringLiteral("市川市"), SiteNumber, [](jet::Recordset& rs, int) {
        rs.SetValue(QStringLiteral("変動率B"), 101.5);
        rs.SetValue(QStringLiteral("変動率C"), 99.5);
        rs.SetValue(QStringLiteral("変動率D"), 100.5);
    });
}

// The program's load, computation and save; each side's timed work is a function of
// its own, so a profiler can count its instructions alone.
[[gnu::noinline]] trend::TrendTable programTrend(const QString& folder)
{
    trend::TrendTable table;
    if (trend::LoadTrendTable(folder, 201, QStringLiteral("市川市"), table) != trend::LoadOutcome::Loaded) std::abort();
    // Method and rounding come from the loaded table, while rawTrend fixes ChainProduct and no
    // truncation. Data that selects anything else here makes the comparison in BM_TrendReference
    // fail.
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
    if (!trend::SaveTrendTable(folder, 1, 201, QStringLiteral("市川市"), table.rows)) std::abort();
    return table;
}

void BM_TrendLoadComputeSave(benchmark::State& state)
{
    for (auto _ : state) {
        const trend::TrendTable table = programTrend(LayerFolder());
        benchmark::DoNotOptimize(table.rows.size());
    }
}
BENCHMARK(BM_TrendLoadComputeSave)->Unit(benchmark::kMillisecond);

// The slots of v are indexed by the trend::k constants and also bound in plain order 0 to 9 on
// insert, so the order of those constants must match the column list of the INSERT. Slots that no
// look-up fills stay 0.
struct RawRow {
    QString site, bunkakai, appraiser, address, use;
    double serial = 0, n1 = 0, n2 = 0;
    double v[10] = {};
};

const char* const kKeyWhere =
    " WHERE 市区町村№ = 201 AND 市区町村 = '市川市' AND 標準宅地番号 = ?1 AND 標準宅地番号１ = ?2 AND 標準宅地番号２ = ?3";

// Reference: the program's three files read and written with raw SQLite.
[[gnu::noinline]] std::vector<RawRow> rawTrend(const QString& folder)
{
    // Rows are later compared with the program's by index, so this ORDER BY has to give the same
    // order as the program's load.
    std::vector<RawRow> rows;
    sqlite3* h = benchraw::open(folder + QStringLiteral("/kl_201_h.MDB"));
    sqlite3_stmt* st = benchraw::prepare(
        h,
        "SELECT 整理番号, 標準宅地番号, 標準宅地番号１, 標準宅地番号２, 分科会, 担当鑑定士, 所在地番, 用途区分 FROM 主テーブル "
        "ORDER BY 市区町村№, 市区町村, 整理番号, 標準宅地番号, 標準宅地番号１, 標準宅地番号２");
    while (sqlite3_step(st) == SQLITE_ROW) {
        RawRow r;
        r.serial = sqlite3_column_double(st, 0);
        r.site = benchraw::text(st, 1);
        r.n1 = sqlite3_column_double(st, 2);
        r.n2 = sqlite3_column_double(st, 3);
        r.bunkakai = benchraw::text(st, 4);
        r.appraiser = benchraw::text(st, 5);
        r.address = benchraw::text(st, 6);
        r.use = benchraw::text(st, 7);
        rows.push_back(std::move(r));
    }
    sqlite3_finalize(st);
    sqlite3_close(h);

    // Prepares one statement per file and reuses it for every site. It is kept in the outer st,
    // which the take callbacks read their columns from. The reset is needed before the next site's
    // key can be bound; a site without a row leaves its slots as they were.
    auto lookUp = [&](const char* file, const std::string& fields, auto&& take) {
        sqlite3* db = benchraw::open(folder + QString::fromUtf8(file));
        st = benchraw::prepare(db, ("SELECT " + fields + " FROM 主テーブル" + kKeyWhere).c_str());
        for (RawRow& r : rows) {
            benchraw::bindText(st, 1, r.site);
            sqlite3_bind_double(st, 2, r.n1);
            sqlite3_bind_double(st, 3, r.n2);
            if (sqlite3_step(st) == SQLITE_ROW) take(r);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
    };
    // The letters cross here: the previous price, column B of the memo file, becomes price A of
    // the trend, and the current price, column A, becomes price E.
    lookUp("/kl_201_m.MDB", "前回標準価格B, 今回標準価格A", [&](RawRow& r) {
        r.v[trend::kPriceA] = sqlite3_column_double(st, 0);
        r.v[trend::kPriceE] = sqlite3_column_double(st, 1);
    });
    lookUp("/kl_201_d.MDB", "変動率B, 価格B, 変動率C, 価格C, 変動率D, 価格D, 変動率E, 上昇率", [&](RawRow& r) {
        // Gives the slot for each selected column in order, so column 7, 上昇率, lands in kRatioEA.
        // Prices A and E are absent because the memo file has supplied them.
        const int at[8] = {trend::kRateB, trend::kPriceB, trend::kRateC,   trend::kPriceC,
                           trend::kRateD, trend::kPriceD, trend::kRatioED, trend::kRatioEA};
        for (int i = 0; i < 8; ++i) r.v[at[i]] = sqlite3_column_double(st, i);
    });
    for (RawRow& r : rows) {
        const auto out = trend::ComputeRow(
            {r.v[trend::kPriceA], r.v[trend::kRateB], r.v[trend::kRateC], r.v[trend::kRateD], r.v[trend::kPriceE]},
            trend::Method::ChainProduct, false);
        r.v[trend::kPriceB] = out.priceB;
        r.v[trend::kPriceC] = out.priceC;
        r.v[trend::kPriceD] = out.priceD;
        r.v[trend::kRatioED] = out.ratioED;
        r.v[trend::kRatioEA] = out.ratioEA;
    }

    sqlite3* d = benchraw::open(folder + QStringLiteral("/kl_201_d.MDB"));
    // One transaction covers the delete and all inserts. Without it each insert would commit by
    // itself, which would dominate the time, and an abort midway would leave the table partly
    // filled.
    benchraw::exec(d, "BEGIN");
    benchraw::exec(d, "DELETE FROM 主テーブル");
    st = benchraw::prepare(
        d,
        "INSERT OR REPLACE INTO 主テーブル(市区町村№, 市区町村, 標準宅地番号, 標準宅地番号１, 標準宅地番号２, "
        "用途, 価格A, 変動率B, 価格B, 変動率C, 価格C, 変動率D, 価格D, 変動率E, 価格E, 上昇率) "
        "VALUES(201, '市川市', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (const RawRow& r : rows) {
        benchraw::bindText(st, 1, r.site);
        sqlite3_bind_double(st, 2, r.n1);
        sqlite3_bind_double(st, 3, r.n2);
        benchraw::bindText(st, 4, r.use);
        // Parameters 1 to 4 hold the site key and the use, so slot 0 goes to parameter 5 (価格A) and
        // slot 9 to parameter 14 (上昇率).
        for (int i = 0; i < 10; ++i) sqlite3_bind_double(st, 5 + i, r.v[i]);
        if (sqlite3_step(st) != SQLITE_DONE) std::abort();
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    benchraw::exec(d, "COMMIT");
    sqlite3_close(d);
    return rows;
}

// Every stored row of the correction-rate file in key order, each value with its
// stored type, one text a row.
std::vector<QString> storedRates(const QString& folder)
{
    std::vector<QString> out;
    sqlite3* d = benchraw::open(folder + QStringLiteral("/kl_201_d.MDB"));
    sqlite3_stmt* st = benchraw::prepare(
        d, "SELECT * FROM 主テーブル ORDER BY 市区町村№, 市区町村, 標準宅地番号, 標準宅地番号１, 標準宅地番号２");
    while (sqlite3_step(st) == SQLITE_ROW) {
        QString row;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            // The type code keeps equal-looking values apart: an integer 100 gives "1:100|" and a
            // double 100 gives "2:100|". Seventeen significant digits are enough to tell any two
            // different doubles apart.
            row += QString::number(sqlite3_column_type(st, c)) + u':';
            row += sqlite3_column_type(st, c) == SQLITE_FLOAT ? QString::number(sqlite3_column_double(st, c), 'g', 17)
                                                              : benchraw::text(st, c);
            row += u'|';
        }
        out.push_back(row);
    }
    sqlite3_finalize(st);
    sqlite3_close(d);
    return out;
}

void BM_TrendReference(benchmark::State& state)
{
    const QString folder = LayerFolder();
    // Declared outside the loop so that the last pass's rows are still there for the comparison.
    std::vector<RawRow> rows;
    for (auto _ : state) {
        rows = rawTrend(folder);
        benchmark::DoNotOptimize(rows.size());
    }
    // The reference's rows and stored file against the program's, each made afresh.
    const std::vector<QString> referenceFile = storedRates(folder);
    const trend::TrendTable table = programTrend(folder);
    bool same = table.rows.size() == rows.size();
    // A difference in size leaves same false, so the loop never indexes past the shorter list.
    // Doubles are compared exactly, without tolerance.
    for (size_t i = 0; same && i < rows.size(); ++i) {
        const trend::TrendSite& s = table.rows[i];
        const RawRow& r = rows[i];
        same = s.serial == r.serial && s.siteNumber == r.site && s.siteNumber1 == r.n1 && s.siteNumber2 == r.n2 &&
               s.bunkakai == r.bunkakai && s.appraiser == r.appraiser && s.address == r.address && s.usage == r.use &&
               std::equal(std::begin(r.v), std::end(r.v), s.values.begin());
    }
    // The second storedRates call reads the file as the program has just saved it. The check
    // against kSites keeps two equally empty or short files from passing as a match.
    if (!same || referenceFile.size() != size_t(kSites) || storedRates(folder) != referenceFile)
        state.SkipWithError("the reference's rows or file differ from the program's");
}
BENCHMARK(BM_TrendReference)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The folders are set first, since prepareLayer writes into LayerFolder().
    benchsites::UseTempFolders();
    prepareLayer();
    return benchratio::Run(argc, argv, {{"BM_TrendLoadComputeSave", "BM_TrendReference"}});
}
