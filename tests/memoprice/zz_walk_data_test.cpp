// SCRATCH (not committed): writes walk data into $WALK_DATA / $WALK_CODE.
#include "../masters/master_fixtures.h"
#include "data/database_creators.h"
#include "platform/jet/jet.h"
#include "test_support.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace zz_walk_data {
namespace {

// Makes the site file of one municipality with one residential site for each text in nums. The
// file number is padded to three digits, so 12 would give kl_012_h.MDB.
void sites(const QString& folder, double number, const QString& name, const std::vector<QString>& nums)
{
    const QString f = folder + QStringLiteral("/kl_%1_h.MDB").arg(int(number), 3, 10, QLatin1Char('0'));
    jet::DatabasePtr slot;
    kelst::CreateSiteRecordDatabase(1, f, slot, QFileInfo(f).fileName());
    // Let go before the file is opened again by its path.
    slot.reset();
    auto db = jet::OpenDatabase(f);
    auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
    double serial = 0;
    for (const QString& s : nums) {
        rs->AddNew();
        rs->SetValue(QStringLiteral("市区町村№"), number);
        rs->SetValue(QStringLiteral("市区町村"), name);
        rs->SetValue(QStringLiteral("標準宅地番号"), s);
        // Both numbers are 0, so the text alone tells the sites of a municipality apart.
        rs->SetValue(QStringLiteral("標準宅地番号１"), 0.0);
        rs->SetValue(QStringLiteral("標準宅地番号２"), 0.0);
        rs->SetValue(QStringLiteral("整理番号"), ++serial);
        rs->SetValue(QStringLiteral("用途区分"), QStringLiteral("住宅"));
        // Joins municipality and site text, as in 千代田区千代田1, which makes each row easy to recognise
        // on screen.
        rs->SetValue(QStringLiteral("所在地番"), name + s);
        rs->Update();
    }
}

// Makes the memo-price file for sites written by the function above. The municipality and the site
// text with its two zeros repeat the values used there, so that prices and sites can be matched.
void memo(const QString& folder, double number, const QString& name,
          const std::vector<std::pair<QString, double>>& rows)
{
    const QString f = folder + QStringLiteral("/kl_%1_m.MDB").arg(int(number), 3, 10, QLatin1Char('0'));
    jet::DatabasePtr slot;
    kelst::CreateMemoPriceDatabase(1, f, slot, QFileInfo(f).fileName());
    slot.reset();
    auto db = jet::OpenDatabase(f);
    auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
    for (const auto& [s, p] : rows) {
        rs->AddNew();
        rs->SetValue(QStringLiteral("市区町村№"), number);
        rs->SetValue(QStringLiteral("市区町村"), name);
        rs->SetValue(QStringLiteral("標準宅地番号"), s);
        rs->SetValue(QStringLiteral("標準宅地番号１"), 0.0);
        rs->SetValue(QStringLiteral("標準宅地番号２"), 0.0);
        rs->SetValue(QStringLiteral("今回標準価格A"), p);
        // The previous price B is set to 95 percent of the current price A: 1000000 gives 950000.
        rs->SetValue(QStringLiteral("前回標準価格B"), p * 0.95);
        rs->Update();
    }
}

// Writes a small data set for trying the program by hand and checks nothing. The code master, the
// header file and the site files have to agree on the codes and names of the three municipalities,
// so a change to one must be made in the others.
TEST(WalkData, Write)
{
    const QString data = qEnvironmentVariable("WALK_DATA");
    const QString code = qEnvironmentVariable("WALK_CODE");
    // Both folders must be named in the environment; otherwise the test is skipped before anything
    // is written, which keeps an ordinary test run from leaving files.
    if (data.isEmpty() || code.isEmpty()) GTEST_SKIP();
    masterfixtures::MakeCodeMaster(
        code + QStringLiteral("/code_313.MDB"), 3,
        {{1, 101, QStringLiteral("千代田区")}, {2, 102, QStringLiteral("中央区")}, {3, 103, QStringLiteral("港区")}});
    const QString folder = data + QStringLiteral("/0001");
    // The files below are created inside this folder, so it has to exist first.
    QDir().mkpath(folder);
    {
        // The block ends the life of the header database and its recordsets before the other files
        // are made.
        const QString f = folder + QStringLiteral("/kl_01.MDB");
        jet::DatabasePtr slot;
        kelst::CreateHeaderDatabase(1, f, slot);
        slot.reset();
        auto db = jet::OpenDatabase(f);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        rs->AddNew();
        rs->SetValue(QStringLiteral("頁番号"), 1.0);
        rs->SetValue(QStringLiteral("価格時点№"), 5.0);
        rs->SetValue(QStringLiteral("価格時点"), QStringLiteral("令和"));
        rs->SetValue(QStringLiteral("価格年"), 9.0);
        rs->SetValue(QStringLiteral("県コード№"), 13.0);
        rs->SetValue(QStringLiteral("県コード"), QStringLiteral("東京都"));
        rs->Update();
        auto sub = db->OpenRecordset(QStringLiteral("サブテーブル１"), jet::dbOpenTable);
        // Raised before each use, so the lines are numbered 1 to 3.
        double row = 0;
        // The municipalities of the data set, all put in the same 分科会.
        for (const auto& [n, name] : std::vector<std::pair<double, QString>>{
                 {101, QStringLiteral("千代田区")}, {102, QStringLiteral("中央区")}, {103, QStringLiteral("港区")}}) {
            sub->AddNew();
            sub->SetValue(QStringLiteral("行番号"), ++row);
            sub->SetValue(QStringLiteral("市区町村№"), n);
            sub->SetValue(QStringLiteral("市区町村"), name);
            sub->SetValue(QStringLiteral("分科会№"), 1.0);
            sub->SetValue(QStringLiteral("分科会"), QStringLiteral("都心"));
            sub->Update();
        }
    }
    // The three municipalities get two, one and three sites, so grids of different lengths can be
    // seen.
    sites(folder, 101, QStringLiteral("千代田区"), {QStringLiteral("千代田1"), QStringLiteral("千代田2")});
    sites(folder, 102, QStringLiteral("中央区"), {QStringLiteral("中央1")});
    sites(folder, 103, QStringLiteral("港区"), {QStringLiteral("港1"), QStringLiteral("港2"), QStringLiteral("港3")});
    // 102 gets no memo-price file on purpose of the data as written: it has a site but no prices,
    // while 101 and 103 have a price for every site.
    memo(folder, 101, QStringLiteral("千代田区"),
         {{QStringLiteral("千代田1"), 1000000}, {QStringLiteral("千代田2"), 900000}});
    memo(folder, 103, QStringLiteral("港区"),
         {{QStringLiteral("港1"), 800000}, {QStringLiteral("港2"), 700000}, {QStringLiteral("港3"), 600000}});
}

}  // namespace
}  // namespace zz_walk_data
