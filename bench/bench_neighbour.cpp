// The site list of the standard-site price list window (3,000 sites: the site
// records in order, one keyed look-up each in the volume, memo-price and group
// files, the price sort) and the bulk refresh of 1,000 contact-point pairs (both
// sides looked up in their site-record and memo-price files, every pair rewritten
// in one transaction), each beside the same work done with raw SQLite.

#include "bench_ratio.h"

#include "common/runtime_state.h"
#include "data/database_creators.h"
#include "neighbour/side_tables.h"
#include "platform/jet/jet.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kSites = 3000;
constexpr int kPairs = 1000;

QTemporaryDir& tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

QString layerFolder() { return tempDir().path() + QStringLiteral("/layer/0001"); }
std::string rawFolder() { return (tempDir().path() + QStringLiteral("/raw")).toStdString(); }

QString siteNumber(int i) { return QStringLiteral("中央%1").arg(i / 100); }
QString name(int municipality) { return municipality == 201 ? QStringLiteral("市川市") : QStringLiteral("船橋市"); }

void exec(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
}

void fillLayerFile(const QString& path, int municipality, const QString& kind)
{
    auto db = jet::OpenDatabase(path);
    auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
    db->BeginTrans();
    for (int i = 0; i < kSites; ++i) {
        rs->AddNew();
        rs->SetValue(QStringLiteral("市区町村№"), double(municipality));
        rs->SetValue(QStringLiteral("市区町村"), name(municipality));
        rs->SetValue(QStringLiteral("標準宅地番号"), siteNumber(i));
        rs->SetValue(QStringLiteral("標準宅地番号１"), double(i % 100));
        rs->SetValue(QStringLiteral("標準宅地番号２"), 0.0);
        if (kind == u"h") {
            rs->SetValue(QStringLiteral("整理番号"), double(i));
            rs->SetValue(QStringLiteral("所在地番"), QStringLiteral("本町%1番").arg(i));
            rs->SetValue(QStringLiteral("担当鑑定士"), QStringLiteral("佐藤"));
            rs->SetValue(QStringLiteral("分科会"), QStringLiteral("東部"));
        } else if (kind == u"m") {
            rs->SetValue(QStringLiteral("今回標準価格A"), 100000.0 + (i * 37) % 5000);
            rs->SetValue(QStringLiteral("今回鑑定価格C"), 99000.0 + i);
        } else if (kind == u"8") {
            rs->SetValue(QStringLiteral("行番号"), double(i + 1));
            rs->SetValue(QStringLiteral("群区分"), double(i % 4 + 1));
            rs->SetValue(QStringLiteral("群区分コード1"), QStringLiteral("%1").arg(i, 12, 10, QLatin1Char('0')));
        } else {
            rs->SetValue(QStringLiteral("分冊"), double(i % 3));
        }
        rs->Update();
    }
    db->CommitTrans();
}

void prepare()
{
    QDir().mkpath(layerFolder());
    QDir().mkpath(QString::fromStdString(rawFolder()));
    for (int m : {201, 202}) {
        const QString h = layerFolder() + QStringLiteral("/kl_%1_h.MDB").arg(m);
        const QString p = layerFolder() + QStringLiteral("/kl_%1_m.MDB").arg(m);
        jet::DatabasePtr slot;
        kelst::CreateSiteRecordDatabase(1, h, slot, QStringLiteral("kl_h.MDB"));
        slot.reset();
        kelst::CreateMemoPriceDatabase(1, p, slot, QStringLiteral("kl_m.MDB"));
        slot.reset();
        fillLayerFile(h, m, QStringLiteral("h"));
        fillLayerFile(p, m, QStringLiteral("m"));
    }
    const QString g = layerFolder() + QStringLiteral("/kl_201_8.MDB");
    const QString v = layerFolder() + QStringLiteral("/kl_opt3.MDB");
    const QString pairs = layerFolder() + QStringLiteral("/kl_opt1.MDB");
    jet::DatabasePtr slot;
    kelst::CreateGroupDatabase(1, g, slot, QStringLiteral("kl_8.MDB"));
    slot.reset();
    kelst::CreateOpt3Database(1, v, slot, QStringLiteral("kl_opt3.MDB"));
    slot.reset();
    kelst::CreateOpt1Database(1, pairs, slot, QStringLiteral("kl_opt1.MDB"));
    slot.reset();
    fillLayerFile(g, 201, QStringLiteral("8"));
    fillLayerFile(v, 201, QStringLiteral("v"));
    auto db = jet::OpenDatabase(pairs);
    auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
    db->BeginTrans();
    for (int i = 0; i < kPairs; ++i) {
        rs->AddNew();
        rs->SetValue(QStringLiteral("市区町村№"), 201.0);
        rs->SetValue(QStringLiteral("市区町村"), name(201));
        rs->SetValue(QStringLiteral("標準宅地番号"), siteNumber(i * 3));
        rs->SetValue(QStringLiteral("標準宅地番号１"), double((i * 3) % 100));
        rs->SetValue(QStringLiteral("標準宅地番号２"), 0.0);
        rs->SetValue(QStringLiteral("行番号"), double(i + 1));
        rs->SetValue(QStringLiteral("行市区町村№"), 202.0);
        rs->SetValue(QStringLiteral("行市区町村"), name(202));
        rs->SetValue(QStringLiteral("行宅地番号"), siteNumber(i * 2));
        rs->SetValue(QStringLiteral("行宅地番号１"), double((i * 2) % 100));
        rs->SetValue(QStringLiteral("行宅地番号２"), 0.0);
        rs->Update();
    }
    db->CommitTrans();
    db->Close();

    // The raw files: one table each, keyed as the layer's primary indexes.
    const std::string f = rawFolder();
    auto open = [&](const std::string& file) {
        sqlite3* r = nullptr;
        sqlite3_open((f + "/" + file).c_str(), &r);
        exec(r, "PRAGMA journal_mode=WAL");
        exec(r, "PRAGMA synchronous=NORMAL");
        return r;
    };
    for (int m : {201, 202}) {
        sqlite3* h = open("h" + std::to_string(m) + ".db");
        exec(h, "CREATE TABLE t(no REAL, name TEXT, site TEXT, n1 REAL, n2 REAL, serial REAL, loc TEXT, app TEXT, use TEXT, "
                "sub TEXT, PRIMARY KEY(no, name, site, n1, n2))");
        sqlite3* p = open("m" + std::to_string(m) + ".db");
        exec(p, "CREATE TABLE t(no REAL, name TEXT, site TEXT, n1 REAL, n2 REAL, a REAL, c REAL, PRIMARY KEY(no, name, site, n1, n2))");
        exec(h, "BEGIN");
        exec(p, "BEGIN");
        sqlite3_stmt* sh = nullptr;
        sqlite3_stmt* sp = nullptr;
        sqlite3_prepare_v2(h, "INSERT INTO t VALUES(?,?,?,?,0,?,?,'佐藤','住宅','東部')", -1, &sh, nullptr);
        sqlite3_prepare_v2(p, "INSERT INTO t VALUES(?,?,?,?,0,?,?)", -1, &sp, nullptr);
        const std::string nm = name(m).toStdString();
        for (int i = 0; i < kSites; ++i) {
            const std::string s = siteNumber(i).toStdString();
            for (sqlite3_stmt* st : {sh, sp}) {
                sqlite3_bind_double(st, 1, m);
                sqlite3_bind_text(st, 2, nm.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 3, s.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_double(st, 4, i % 100);
            }
            sqlite3_bind_double(sh, 5, i);
            sqlite3_bind_text(sh, 6, ("本町" + std::to_string(i)).c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(sp, 5, 100000.0 + (i * 37) % 5000);
            sqlite3_bind_double(sp, 6, 99000.0 + i);
            sqlite3_step(sh);
            sqlite3_reset(sh);
            sqlite3_step(sp);
            sqlite3_reset(sp);
        }
        sqlite3_finalize(sh);
        sqlite3_finalize(sp);
        exec(h, "COMMIT");
        exec(p, "COMMIT");
        sqlite3_close(h);
        sqlite3_close(p);
    }
    sqlite3* g8 = open("g.db");
    exec(g8, "CREATE TABLE t(no REAL, name TEXT, site TEXT, n1 REAL, n2 REAL, cls REAL, code TEXT, PRIMARY KEY(no, name, site, n1, n2))");
    sqlite3* vol = open("v.db");
    exec(vol, "CREATE TABLE t(no REAL, name TEXT, site TEXT, n1 REAL, n2 REAL, vol REAL, PRIMARY KEY(no, name, site, n1, n2))");
    exec(g8, "BEGIN");
    exec(vol, "BEGIN");
    for (int i = 0; i < kSites; ++i) {
        const std::string s = siteNumber(i).toStdString();
        const std::string k = "201,'市川市','" + s + "'," + std::to_string(i % 100) + ",0";
        exec(g8, ("INSERT INTO t VALUES(" + k + "," + std::to_string(i % 4 + 1) + ",'" + std::to_string(i) + "')").c_str());
        exec(vol, ("INSERT INTO t VALUES(" + k + "," + std::to_string(i % 3) + ")").c_str());
    }
    exec(g8, "COMMIT");
    exec(vol, "COMMIT");
    sqlite3_close(g8);
    sqlite3_close(vol);
    sqlite3* pr = open("pairs.db");
    exec(pr, "CREATE TABLE t(line INTEGER PRIMARY KEY, no REAL, name TEXT, site TEXT, n1 REAL, bno REAL, bname TEXT, bsite TEXT, "
             "bn1 REAL, appA TEXT, use TEXT, priceA REAL, subA TEXT, appB TEXT, priceB REAL, subB TEXT, ratio REAL, cls TEXT)");
    exec(pr, "BEGIN");
    for (int i = 0; i < kPairs; ++i)
        exec(pr, ("INSERT INTO t(line,no,name,site,n1,bno,bname,bsite,bn1,cls) VALUES(" + std::to_string(i + 1) +
                  ",201,'市川市','" + siteNumber(i * 3).toStdString() + "'," + std::to_string((i * 3) % 100) +
                  ",202,'船橋市','" + siteNumber(i * 2).toStdString() + "'," + std::to_string((i * 2) % 100) + ",'')")
                     .c_str());
    exec(pr, "COMMIT");
    sqlite3_close(pr);
}

void BM_SiteList(benchmark::State& state)
{
    for (auto _ : state) {
        const neighbour::SiteList list = neighbour::ReadSiteList(layerFolder(), 1, 201, name(201));
        if (list.lines.size() != kSites) std::abort();
        benchmark::DoNotOptimize(list.lines.data());
    }
}
BENCHMARK(BM_SiteList)->Unit(benchmark::kMillisecond);

struct RawSite {
    std::string site;
    double n1 = 0, serial = 0, price = 0, appraisal = 0, volume = 1, cls = 0;
    std::string loc, code;
};

void BM_SiteListRawSqlite(benchmark::State& state)
{
    const std::string f = rawFolder();
    for (auto _ : state) {
        std::vector<RawSite> rows;
        sqlite3* h = nullptr;
        sqlite3_open((f + "/h201.db").c_str(), &h);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, "SELECT site, n1, serial, loc FROM t ORDER BY no, name, serial, site, n1, n2", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            RawSite r;
            r.site = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            r.n1 = sqlite3_column_double(st, 1);
            r.serial = sqlite3_column_double(st, 2);
            r.loc = reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
            rows.push_back(std::move(r));
        }
        sqlite3_finalize(st);
        sqlite3_close(h);
        for (const char* file : {"/v.db", "/m201.db", "/g.db"}) {
            sqlite3* d = nullptr;
            sqlite3_open((f + file).c_str(), &d);
            const std::string what = std::string(file) == "/v.db" ? "vol, 0" : std::string(file) == "/g.db" ? "cls, code" : "a, c";
            sqlite3_prepare_v2(d, ("SELECT " + what + " FROM t WHERE no=201 AND name='市川市' AND site=? AND n1=? AND n2=0").c_str(),
                               -1, &st, nullptr);
            for (RawSite& r : rows) {
                sqlite3_bind_text(st, 1, r.site.c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_double(st, 2, r.n1);
                if (sqlite3_step(st) == SQLITE_ROW) {
                    if (std::string(file) == "/v.db") {
                        r.volume = sqlite3_column_double(st, 0);
                    } else if (std::string(file) == "/g.db") {
                        r.cls = sqlite3_column_double(st, 0);
                        r.code = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
                    } else {
                        r.price = sqlite3_column_double(st, 0);
                        r.appraisal = sqlite3_column_double(st, 1);
                    }
                }
                sqlite3_reset(st);
            }
            sqlite3_finalize(st);
            sqlite3_close(d);
        }
        std::stable_sort(rows.begin(), rows.end(), [](const RawSite& a, const RawSite& b) {
            if (a.price != b.price) return a.price > b.price;
            if (a.serial != b.serial) return a.serial < b.serial;
            return a.code < b.code;
        });
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_SiteListRawSqlite)->Unit(benchmark::kMillisecond);

void BM_PairRefresh(benchmark::State& state)
{
    for (auto _ : state) {
        if (neighbour::RefreshPairs(layerFolder(), 1, {201}) != neighbour::RefreshOutcome::Refreshed) std::abort();
    }
}
BENCHMARK(BM_PairRefresh)->Unit(benchmark::kMillisecond);

void BM_PairRefreshRawSqlite(benchmark::State& state)
{
    const std::string f = rawFolder();
    for (auto _ : state) {
        sqlite3* pr = nullptr;
        sqlite3_open((f + "/pairs.db").c_str(), &pr);
        sqlite3* h[2] = {};
        sqlite3* m[2] = {};
        sqlite3_stmt* sh[2] = {};
        sqlite3_stmt* sm[2] = {};
        for (int k = 0; k < 2; ++k) {
            sqlite3_open((f + "/h" + std::to_string(201 + k) + ".db").c_str(), &h[k]);
            sqlite3_open((f + "/m" + std::to_string(201 + k) + ".db").c_str(), &m[k]);
            sqlite3_prepare_v2(h[k], "SELECT app, use, sub FROM t WHERE no=? AND name=? AND site=? AND n1=? AND n2=0", -1, &sh[k], nullptr);
            sqlite3_prepare_v2(m[k], "SELECT a FROM t WHERE no=? AND name=? AND site=? AND n1=? AND n2=0", -1, &sm[k], nullptr);
        }
        exec(pr, "BEGIN");
        sqlite3_stmt* sel = nullptr;
        sqlite3_stmt* upd = nullptr;
        sqlite3_prepare_v2(pr, "SELECT line, no, name, site, n1, bno, bname, bsite, bn1 FROM t WHERE no IN (201)", -1, &sel, nullptr);
        sqlite3_prepare_v2(pr, "UPDATE t SET appA=?, use=?, priceA=?, subA=?, appB=?, priceB=?, subB=?, ratio=?, cls=? WHERE line=?",
                           -1, &upd, nullptr);
        while (sqlite3_step(sel) == SQLITE_ROW) {
            std::string app[2], use[2], sub[2];
            double price[2] = {0, 0};
            for (int side = 0; side < 2; ++side) {
                const double no = sqlite3_column_double(sel, 1 + side * 4);
                const int k = no == 201 ? 0 : 1;
                for (sqlite3_stmt* st : {sh[k], sm[k]}) {
                    sqlite3_bind_double(st, 1, no);
                    sqlite3_bind_text(st, 2, reinterpret_cast<const char*>(sqlite3_column_text(sel, 2 + side * 4)), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_text(st, 3, reinterpret_cast<const char*>(sqlite3_column_text(sel, 3 + side * 4)), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_double(st, 4, sqlite3_column_double(sel, 4 + side * 4));
                }
                if (sqlite3_step(sh[k]) == SQLITE_ROW) {
                    app[side] = reinterpret_cast<const char*>(sqlite3_column_text(sh[k], 0));
                    use[side] = reinterpret_cast<const char*>(sqlite3_column_text(sh[k], 1));
                    sub[side] = reinterpret_cast<const char*>(sqlite3_column_text(sh[k], 2));
                }
                if (sqlite3_step(sm[k]) == SQLITE_ROW) price[side] = sqlite3_column_double(sm[k], 0);
                sqlite3_reset(sh[k]);
                sqlite3_reset(sm[k]);
            }
            sqlite3_bind_text(upd, 1, app[0].c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(upd, 2, use[0].c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(upd, 3, price[0]);
            sqlite3_bind_text(upd, 4, sub[0].c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(upd, 5, app[1].c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(upd, 6, price[1]);
            sqlite3_bind_text(upd, 7, sub[1].c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(upd, 8, price[1] != 0 ? static_cast<long long>(price[0] / price[1] * 1000 + 0.5) / 10.0 : 0);
            sqlite3_bind_text(upd, 9, sub[0] == sub[1] ? "内" : "外", -1, SQLITE_STATIC);
            sqlite3_bind_int64(upd, 10, sqlite3_column_int64(sel, 0));
            sqlite3_step(upd);
            sqlite3_reset(upd);
        }
        sqlite3_finalize(sel);
        sqlite3_finalize(upd);
        exec(pr, "COMMIT");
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

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qputenv("KELST_APP_FOLDER", (tempDir().path() + QStringLiteral("/app")).toLocal8Bit());
    kelst::State().DataFolder = tempDir().path() + QStringLiteral("/layer");
    kelst::State().CurrentDataFileNumber = 1;
    prepare();
    return benchratio::Run(argc, argv,
                           {{"BM_SiteList", "BM_SiteListRawSqlite"}, {"BM_PairRefresh", "BM_PairRefreshRawSqlite"}});
}
