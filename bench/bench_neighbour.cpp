// The site list of the standard-site price list window (3,000 sites: the site
// records in order, the volume, memo-price and group files each read once and
// matched to the sites, the price sort) and the bulk refresh of 1,000 contact-point pairs (both
// sides looked up in their site-record and memo-price files, every pair rewritten
// in one transaction), each beside the same work done with raw SQLite on the same
// files.

#include "bench_ratio.h"
#include "bench_raw_sqlite.h"
#include "bench_site_files.h"

#include "common/data_file_folder.h"
#include "common/runtime_state.h"
#include "data/database_creators.h"
#include "data/table_names.h"
#include "neighbour/side_tables.h"
#include "platform/jet/jet.h"
#include "platform/vb/variant.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// The pairs are built from site indexes i * 3 and i * 2, so 1,000 pairs reach up to index 2997 on
// the first side and 1998 on the second. More pairs without more sites would ask for sites that
// were never made.
constexpr int kSites = 3000;
constexpr int kPairs = 1000;

using benchsites::LayerFolder;
using benchsites::SiteNumber;
// Any number other than 201 gets the second name, which is enough for the two municipalities used
// here.
QString name(int municipality) { return municipality == 201 ? QStringLiteral("市川市") : QStringLiteral("船橋市"); }

// FillSiteRows walks the sites and this callback adds the fields that differ by kind; anything but
// "h", "m" and "8" is filled as the volume file. The values come from the index alone, so each run
// has the same data.
void fillLayerFile(const QString& path, int municipality, const QString& kind)
{
    benchsites::FillSiteRows(
        path, kSites, municipality, name(municipality), SiteNumber, [&](jet::Recordset& rs, int i) {
            if (kind == u"h") {
                rs.SetValue(QStringLiteral("整理番号"), double(i));
                rs.SetValue(QStringLiteral("所在地番"), QStringLiteral("本町%1番").arg(i));
                rs.SetValue(QStringLiteral("担当鑑定士"), QStringLiteral("佐藤"));
                rs.SetValue(QStringLiteral("分科会"), QStringLiteral("東部"));
            } else if (kind == u"m") {
                // Multiplying by 37 spreads the prices out of site order, which gives the price
                // sort real work: index 135 gets 104995 and index 136 gets 100032. As 37 and 5000
                // share no factor, 3,000 successive indexes all get different prices.
                rs.SetValue(QStringLiteral("今回標準価格A"), 100000.0 + (i * 37) % 5000);
                rs.SetValue(QStringLiteral("今回鑑定価格C"), 99000.0 + i);
            } else if (kind == u"8") {
                rs.SetValue(QStringLiteral("行番号"), double(i + 1));
                // Runs through 1, 2, 3, 4. Classes 1 to 3 earn a mark in the list and 4 does not,
                // so both cases occur.
                rs.SetValue(QStringLiteral("群区分"), double(i % 4 + 1));
                // Padded with zeros to twelve digits, so 42 becomes 000000000042 and comparing the
                // codes as text agrees with their number order.
                rs.SetValue(QStringLiteral("群区分コード1"), QStringLiteral("%1").arg(i, 12, 10, QLatin1Char('0')));
            } else {
                // Gives 0, 1 and 2 in turn. The zero exercises the rule that a site without a
                // volume number is listed under volume 1.
                rs.SetValue(QStringLiteral("分冊"), double(i % 3));
            }
        });
}

// Site-record and memo-price files are made for both municipalities, because the pairs run from
// 201 to 202. The group and volume files are filled for 201 alone, the one municipality the list
// benchmarks read.
void prepare()
{
    QDir().mkpath(LayerFolder());
    for (int m : {201, 202}) {
        const QString h = LayerFolder() + QStringLiteral("/kl_%1_h.MDB").arg(m);
        const QString p = LayerFolder() + QStringLiteral("/kl_%1_m.MDB").arg(m);
        benchsites::CreateSiteFiles(h, p, QStringLiteral("kl_h.MDB"), QStringLiteral("kl_m.MDB"));
        fillLayerFile(h, m, QStringLiteral("h"));
        fillLayerFile(p, m, QStringLiteral("m"));
    }
    const QString g = LayerFolder() + QStringLiteral("/kl_201_8.MDB");
    const QString v = LayerFolder() + QStringLiteral("/kl_opt3.MDB");
    const QString pairs = LayerFolder() + QStringLiteral("/kl_opt1.MDB");
    jet::DatabasePtr slot;
    kelst::CreateGroupDatabase(1, g, slot, QStringLiteral("kl_8.MDB"));
    // Lets go of the database just made before the slot is handed to the next creator. The last
    // reset likewise comes before the files are opened again by path to be filled.
    slot.reset();
    kelst::CreateOpt3Database(1, v, slot, kelst::kNeighbourPricesName);
    slot.reset();
    kelst::CreateOpt1Database(1, pairs, slot, kelst::kContactPairsName);
    slot.reset();
    fillLayerFile(g, 201, QStringLiteral("8"));
    fillLayerFile(v, 201, QStringLiteral("v"));
    auto db = jet::OpenDatabase(pairs);
    auto rs = db->OpenRecordset(schema::kMainTable, jet::dbOpenTable);
    // One transaction for the 1,000 new rows, so they are not committed one by one.
    db->BeginTrans();
    for (int i = 0; i < kPairs; ++i) {
        rs->AddNew();
        rs->SetValue(QStringLiteral("市区町村№"), 201.0);
        rs->SetValue(QStringLiteral("市区町村"), name(201));
        // Pair 50, for example, joins site index 150 of 201, with first number 150 % 100 = 50, to
        // site index 100 of 202, with first number 0. These parts must equal the key stored with
        // the site, or the refresh would find no record for that side.
        rs->SetValue(QStringLiteral("標準宅地番号"), SiteNumber(i * 3));
        rs->SetValue(QStringLiteral("標準宅地番号１"), double((i * 3) % 100));
        rs->SetValue(QStringLiteral("標準宅地番号２"), 0.0);
        rs->SetValue(QStringLiteral("行番号"), double(i + 1));
        rs->SetValue(QStringLiteral("行市区町村№"), 202.0);
        rs->SetValue(QStringLiteral("行市区町村"), name(202));
        rs->SetValue(QStringLiteral("行宅地番号"), SiteNumber(i * 2));
        rs->SetValue(QStringLiteral("行宅地番号１"), double((i * 2) % 100));
        rs->SetValue(QStringLiteral("行宅地番号２"), 0.0);
        rs->Update();
    }
    db->CommitTrans();
    db->Close();
}

// A list of any other length than kSites ends the run, so the time of an incomplete read is never
// reported.
void BM_SiteList(benchmark::State& state)
{
    for (auto _ : state) {
        const neighbour::SiteList list = neighbour::ReadSiteList(LayerFolder(), 1, 201, name(201));
        if (list.lines.size() != kSites) std::abort();
        benchmark::DoNotOptimize(list.lines.data());
    }
}
BENCHMARK(BM_SiteList)->Unit(benchmark::kMillisecond);

// The starting values are what a site shows when a side file has no row for it: volume 1, class 0,
// no code and prices of zero.
struct RawSite {
    QString site, loc, use, app, code;
    double n1 = 0, n2 = 0, serial = 0, price = 0, appraisal = 0, volume = 1, cls = 0;
};

// All five key parts are parameters here, the municipality included, since a pair's two sides lie
// in different municipalities.
const char* const kKeyWhere =
    "WHERE 市区町村№ = ?1 AND 市区町村 = ?2 AND 標準宅地番号 = ?3 AND 標準宅地番号１ = ?4 AND 標準宅地番号２ = ?5";

void bindKey(sqlite3_stmt* st, double no, const QString& name, const QString& site, double n1, double n2)
{
    sqlite3_bind_double(st, 1, no);
    benchraw::bindText(st, 2, name);
    benchraw::bindText(st, 3, site);
    sqlite3_bind_double(st, 4, n1);
    sqlite3_bind_double(st, 5, n2);
}

// Reference (a function of its own, so a profiler can count its instructions alone):
// the program's files read with raw SQLite: the site records in order, each side
// file (volumes, memo prices, groups) read once for the municipality and its rows
// matched to the sites in a hash by the collation's key, the price sort.
[[gnu::noinline]] std::vector<RawSite> rawSiteList(const QString& f, const QString& name201)
{
    // rows and keys run in parallel: keys[i] is the look-up key of rows[i]. The sort moves only
    // rows, so it has to wait until the last side file has been matched.
    std::vector<RawSite> rows;
    std::vector<std::string> keys;
    sqlite3* h = benchraw::open(f + QStringLiteral("/kl_201_h.MDB"));
    sqlite3_stmt* st = benchraw::prepare(
        h,
        "SELECT 整理番号, 標準宅地番号, 標準宅地番号１, 標準宅地番号２, 所在地番, 用途区分, 担当鑑定士 FROM 主テーブル "
        "ORDER BY 市区町村№, 市区町村, 整理番号, 標準宅地番号, 標準宅地番号１, 標準宅地番号２");
    while (sqlite3_step(st) == SQLITE_ROW) {
        RawSite r;
        r.serial = sqlite3_column_double(st, 0);
        r.site = benchraw::text(st, 1);
        r.n1 = sqlite3_column_double(st, 2);
        r.n2 = sqlite3_column_double(st, 3);
        r.loc = benchraw::text(st, 4);
        r.use = benchraw::text(st, 5);
        r.app = benchraw::text(st, 6);
        // The key is built while r still holds its strings, before they are moved into rows.
        keys.push_back(benchraw::siteKey(r.site, r.n1, r.n2));
        rows.push_back(std::move(r));
    }
    sqlite3_finalize(st);
    sqlite3_close(h);
    // fields must name exactly two columns. They follow the three key columns and are read as
    // columns 3 and 4; the volume file has one value to give, so a constant 0 fills the second
    // place.
    struct Side {
        const char* file;
        const char* fields;
    };
    // The files are told apart below by a character of their name: place 4 is 'o' only in
    // /kl_opt3.MDB, and place 8 is '8' only in /kl_201_8.MDB. What matches neither is handled as
    // the memo-price file, so a renamed or added file needs these tests looked at.
    for (const Side& side : {Side{"/kl_opt3.MDB", "分冊, 0"}, Side{"/kl_201_m.MDB", "今回標準価格A, 今回鑑定価格C"},
                             Side{"/kl_201_8.MDB", "群区分, 群区分コード1"}}) {
        sqlite3* d = benchraw::open(f + QString::fromUtf8(side.file));
        st = benchraw::prepare(d, (std::string("SELECT 標準宅地番号, 標準宅地番号１, 標準宅地番号２, ") + side.fields +
                                   " FROM 主テーブル WHERE 市区町村№ = ?1 AND 市区町村 = ?2")
                                      .c_str());
        sqlite3_bind_double(st, 1, 201);
        benchraw::bindText(st, 2, name201);
        // The row of each key (the index is unique on it): where its values are.
        struct Values {
            double a = 0, b = 0;
            QString code;
        };
        std::unordered_map<std::string, Values> byKey;
        byKey.reserve(rows.size());
        while (sqlite3_step(st) == SQLITE_ROW) {
            // SQLite hands back a null as 0 or as no text, so a row with a null key part could
            // otherwise pass for a site whose number really is 0.
            if (sqlite3_column_type(st, 0) == SQLITE_NULL || sqlite3_column_type(st, 1) == SQLITE_NULL ||
                sqlite3_column_type(st, 2) == SQLITE_NULL)
                continue;
            Values v{sqlite3_column_double(st, 3), sqlite3_column_double(st, 4), {}};
            if (side.file[8] == '8') v.code = benchraw::text(st, 4);
            // try_emplace keeps the first row met for a key and ignores a later one.
            byKey.try_emplace(benchraw::siteKey(st, 0), std::move(v));
        }
        sqlite3_finalize(st);
        sqlite3_close(d);
        for (size_t i = 0; i < rows.size(); ++i) {
            const auto found = byKey.find(keys[i]);
            // A site without a row in this file keeps the starting values of RawSite.
            if (found == byKey.end()) continue;
            RawSite& r = rows[i];
            const Values& v = found->second;
            if (side.file[4] == 'o') {
                // A stored 0 counts as no volume and leaves the 1 in place.
                if (v.a != 0) r.volume = v.a;
            } else if (side.file[8] == '8') {
                r.cls = v.a;
                r.code = v.code;
            } else {
                r.price = v.a;
                r.appraisal = v.b;
            }
        }
    }
    // Highest price first, then the lower serial number, then the code. Rows equal in all three
    // keep the order of the site records, because the sort is stable.
    std::stable_sort(rows.begin(), rows.end(), [](const RawSite& a, const RawSite& b) {
        if (a.price != b.price) return a.price > b.price;
        if (a.serial != b.serial) return a.serial < b.serial;
        return a.code < b.code;
    });
    return rows;
}

// A cell as the program's list holds it: a number 0 shows empty.
QString shownText(double v) { return v == 0 ? QString() : vb::Variant(v).toText(); }

// Whether the reference's rows are the program's list, line by line.
bool sameList(const std::vector<RawSite>& rows, const neighbour::SiteList& list)
{
    // The lengths are compared first, so the loop can index both lists with the same i.
    if (rows.size() != list.lines.size()) return false;
    for (size_t i = 0; i < rows.size(); ++i) {
        const RawSite& r = rows[i];
        const neighbour::SiteLine& l = list.lines[i];
        // The mark depends on the place after sorting: the first line, which has the highest
        // price, gets 基 whatever its class. Other lines get 主 for classes 1 to 3 and nothing
        // otherwise.
        const QString mark = i == 0                     ? QStringLiteral("基")
                             : r.cls >= 1 && r.cls <= 3 ? QStringLiteral("主")
                                                        : QString();
        // Runs in step with columns below. The volume goes round shownText, so it would be
        // compared as a number even if it were 0, whereas the other numbers show empty at zero.
        const QString want[] = {shownText(r.serial),
                                r.site,
                                shownText(r.n1),
                                shownText(r.n2),
                                r.loc,
                                r.use,
                                shownText(r.price),
                                shownText(r.appraisal),
                                r.app,
                                vb::Variant(r.volume).toText(),
                                r.code,
                                mark};
        // Places in the program's line, one for each entry of want. Column 13 is left out and so
        // is not compared.
        const int columns[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14};
        for (int c = 0; c < 12; ++c)
            if (l[size_t(columns[c])].toText() != want[c]) return false;
    }
    return true;
}

// rows lives outside the loop so that the last iteration's result can be checked once the timing
// is over. A difference marks the benchmark as failed, which keeps a ratio against a reference
// doing other work from passing unnoticed.
void BM_SiteListRawSqlite(benchmark::State& state)
{
    const QString f = LayerFolder();
    const QString name201 = name(201);
    std::vector<RawSite> rows;
    for (auto _ : state) {
        rows = rawSiteList(f, name201);
        benchmark::DoNotOptimize(rows.data());
    }
    if (!sameList(rows, neighbour::ReadSiteList(f, 1, 201, name201)))
        state.SkipWithError("the reference's rows differ from the program's list");
}
BENCHMARK(BM_SiteListRawSqlite)->Unit(benchmark::kMillisecond);

// Each iteration rewrites the same pairs from site files it leaves with the same data, so
// repeating it does not change the amount of work.
void BM_PairRefresh(benchmark::State& state)
{
    for (auto _ : state) {
        if (neighbour::RefreshPairs(LayerFolder(), 1, {201}) != neighbour::RefreshOutcome::Refreshed) std::abort();
    }
}
BENCHMARK(BM_PairRefresh)->Unit(benchmark::kMillisecond);

// A statement of the reference: its head, then the site key's condition. Appended,
// not added with +: GCC 12 warns of a bound it cannot see in the inlined operator+.
std::string siteQuery(const char* head)
{
    std::string sql(head);
    // The condition starts directly with WHERE, so head has to end in a space.
    sql.append(kKeyWhere);
    return sql;
}

void BM_PairRefreshRawSqlite(benchmark::State& state)
{
    const QString f = LayerFolder();
    for (auto _ : state) {
        sqlite3* pr = benchraw::open(f + QStringLiteral("/kl_opt1.MDB"));
        sqlite3* h[2] = {};
        sqlite3* m[2] = {};
        sqlite3_stmt* sh[2] = {};
        sqlite3_stmt* sm[2] = {};
        // Index 0 stands for 201 and index 1 for 202. The four look-up statements stay prepared
        // for the whole pass, and a pair only binds and steps them.
        for (int k = 0; k < 2; ++k) {
            h[k] = benchraw::open(f + QStringLiteral("/kl_%1_h.MDB").arg(201 + k));
            m[k] = benchraw::open(f + QStringLiteral("/kl_%1_m.MDB").arg(201 + k));
            sh[k] = benchraw::prepare(h[k], siteQuery("SELECT 担当鑑定士, 用途区分, 分科会 FROM 主テーブル ").c_str());
            sm[k] = benchraw::prepare(m[k], siteQuery("SELECT 今回標準価格A FROM 主テーブル ").c_str());
        }
        benchraw::exec(pr, "BEGIN");
        // The rows are updated while this SELECT is still stepping through the same table. That
        // works because UPDATE finds its row by rowid and leaves the municipality number alone, so
        // a change cannot move a row within the condition being read.
        sqlite3_stmt* sel = benchraw::prepare(
            pr,
            "SELECT rowid, 市区町村№, 市区町村, 標準宅地番号, 標準宅地番号１, 標準宅地番号２, 行市区町村№, 行市区町村, "
            "行宅地番号, 行宅地番号１, 行宅地番号２, 内外区分 FROM 主テーブル WHERE 市区町村№ IN (201)");
        sqlite3_stmt* upd = benchraw::prepare(
            pr,
            "UPDATE 主テーブル SET 担当者Ａ=?, 用途区分=?, 価格Ａ=?, 分科会Ａ=?, 担当者Ｂ=?, 価格Ｂ=?, 分科会Ｂ=?, 格差率=?, "
            "内外区分=? WHERE rowid=?");
        while (sqlite3_step(sel) == SQLITE_ROW) {
            QString app[2], use[2], sub[2];
            double price[2] = {0, 0};
            for (int side = 0; side < 2; ++side) {
                // The two sides occupy five columns each after the rowid: 1 to 5 for the first and
                // 6 to 10 for the second. Column 11 is the stored 内外区分.
                const int at = 1 + side * 5;
                const double no = sqlite3_column_double(sel, at);
                // Any number but 201 is looked up in the files of 202, which fits the pairs
                // prepare() writes.
                const int k = no == 201 ? 0 : 1;
                for (sqlite3_stmt* st : {sh[k], sm[k]})
                    bindKey(st, no, benchraw::text(sel, at + 1), benchraw::text(sel, at + 2),
                            sqlite3_column_double(sel, at + 3), sqlite3_column_double(sel, at + 4));
                // A site that isn't found leaves its strings empty and its price 0, and the ratio
                // and the 内外区分 below both allow for that.
                if (sqlite3_step(sh[k]) == SQLITE_ROW) {
                    app[side] = benchraw::text(sh[k], 0);
                    use[side] = benchraw::text(sh[k], 1);
                    sub[side] = benchraw::text(sh[k], 2);
                }
                if (sqlite3_step(sm[k]) == SQLITE_ROW) price[side] = sqlite3_column_double(sm[k], 0);
                // Both are reset even when no row came back, because the next side may use the
                // same statements and cannot bind to them before that.
                sqlite3_reset(sh[k]);
                sqlite3_reset(sm[k]);
            }
            benchraw::bindText(upd, 1, app[0]);
            benchraw::bindText(upd, 2, use[0]);
            sqlite3_bind_double(upd, 3, price[0]);
            benchraw::bindText(upd, 4, sub[0]);
            benchraw::bindText(upd, 5, app[1]);
            sqlite3_bind_double(upd, 6, price[1]);
            benchraw::bindText(upd, 7, sub[1]);
            // The first price as a percentage of the second, rounded to one decimal by adding a
            // half and cutting off: 100550 against 103700 gives 969.62, then 970.12, then 970,
            // stored as 97.0. A second price of 0 stores 0 instead of dividing by it.
            sqlite3_bind_double(upd, 8,
                                price[1] != 0 ? static_cast<long long>(price[0] / price[1] * 1000 + 0.5) / 10.0 : 0);
            // If either side has no 分科会, the value already stored is kept. Otherwise equal names
            // give 内 and different ones 外.
            const QString cls = sub[0].isEmpty() || sub[1].isEmpty() ? benchraw::text(sel, 11)
                                : sub[0] == sub[1]                   ? QStringLiteral("内")
                                                                     : QStringLiteral("外");
            benchraw::bindText(upd, 9, cls);
            sqlite3_bind_int64(upd, 10, sqlite3_column_int64(sel, 0));
            if (sqlite3_step(upd) != SQLITE_DONE) std::abort();
            sqlite3_reset(upd);
        }
        // Both statements are finished with before the COMMIT, and the look-up statements before
        // their connections close, since sqlite3_close refuses while a statement is open.
        sqlite3_finalize(sel);
        sqlite3_finalize(upd);
        benchraw::exec(pr, "COMMIT");
        for (int k = 0; k < 2; ++k) {
            sqlite3_finalize(sh[k]);
            sqlite3_finalize(sm[k]);
            sqlite3_close(h[k]);
            sqlite3_close(m[k]);
        }
        sqlite3_close(pr);
    }
}
BENCHMARK(BM_PairRefreshRawSqlite)->Unit(benchmark::kMillisecond);

}  // namespace

// prepare() has to follow the switch of folders and come before Run, as the benchmarks only open
// files and create none. Each pair of names puts a program benchmark before its raw reference and
// must match the registered function names.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchsites::UseTempFolders();
    prepare();
    return benchratio::Run(argc, argv,
                           {{"BM_SiteList", "BM_SiteListRawSqlite"}, {"BM_PairRefresh", "BM_PairRefreshRawSqlite"}});
}
