#pragma once
// A data file for the rankings over several municipalities: the use-class master
// (住宅, 商業, 工業), a title record with three municipalities in two blocks, and
// per municipality its site records with use-class numbers and its memo prices.

#include "../trend/trend_fixture.h"
#include "kelst_build_paths.h"

#include "grid_cells.h"
#include "masters/master_files.h"
#include "platform/grid/spread_grid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <optional>

namespace ranklist {

using testsupport::cellText;
using testsupport::clickCell;
using testsupport::columnTexts;

struct Priced {
    QString site;
    QString usage;
    std::optional<double> price;  // 今回標準価格A; empty: Null
    double rate = 0;              // 率1
    double serial = 0;
    QString address{};  // empty: <municipality>町<site>
};

class RankListTest : public trendfixture::TrendTest {
protected:
    void SetUp() override
    {
        TrendTest::SetUp();
        kelst::State().MasterFolder = path(QStringLiteral("mst"));
        QDir().mkpath(kelst::State().MasterFolder);
        kl_mst::EnsureNumberMasterFile(2);
        auto db = jet::OpenDatabase(kl_mst::NumberMasterPath(2));
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        const std::pair<double, const char*> items[] = {{1, "住宅"}, {2, "商業"}, {3, ""}, {4, "工業"}};
        for (const auto& [n, t] : items) {
            rs->AddNew();
            rs->SetValue(QStringLiteral("行番号"), n);
            rs->SetValue(QStringLiteral("項目"), QString::fromUtf8(t));
            rs->Update();
        }
        rs.reset();
        db.reset();
        // Line 2 of the title is empty: the list packs the municipalities.
        makeTitle({{1, 1, QStringLiteral("中央市"), 1, QStringLiteral("東ブロック")},
                   {3, 2, QStringLiteral("北町"), 1, QStringLiteral("東ブロック")},
                   {4, 3, QStringLiteral("南村"), 2, QStringLiteral("西ブロック")}});
        auto title = jet::OpenDatabase(titleFile());
        auto blocks = title->OpenRecordset(QStringLiteral("サブテーブル２"), jet::dbOpenTable);
        int row = 0;
        for (const char* b : {"空ブロック", "東ブロック", "西ブロック"}) {
            blocks->AddNew();
            blocks->SetValue(QStringLiteral("行番号"), double(++row));
            blocks->SetValue(QStringLiteral("分科会"), QString::fromUtf8(b));
            blocks->Update();
        }
    }

    static double usageNumber(const QString& usage)
    {
        return usage == u"住宅" ? 1 : usage == u"商業" ? 2 : usage == u"工業" ? 4 : 9;
    }

    // Site records and memo prices of one municipality.
    void addPriced(double number, const QString& name, const std::vector<Priced>& rows)
    {
        std::vector<trendfixture::Site> sites;
        for (const Priced& p : rows) {
            trendfixture::Site s;
            s.number = p.site;
            s.serial = p.serial;
            s.usage = p.usage;
            s.address = p.address.isEmpty() ? QStringLiteral("%1町%2").arg(name, p.site) : p.address;
            s.appraiser = QStringLiteral("鑑定") + p.site;
            s.bunkakai = QStringLiteral("第%1分科会").arg(number);
            sites.push_back(s);
        }
        addSites(number, name, sites);
        {
            auto db = jet::OpenDatabase(file(number, QStringLiteral("h")));
            db->BeginTrans();
            for (const Priced& p : rows)
                db->Execute(QStringLiteral("UPDATE 主テーブル SET 用途区分№ = ? WHERE 標準宅地番号 = ?"),
                            {vb::Variant(usageNumber(p.usage)), vb::Variant(p.site)});
            db->CommitTrans();
        }
        auto db = openOrCreate(number, QStringLiteral("m"), &kelst::CreateMemoPriceDatabase);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        for (const Priced& p : rows) {
            addKeyed(*rs, number, name, p.site);
            if (p.price) rs->SetValue(QStringLiteral("今回標準価格A"), *p.price);
            rs->SetValue(QStringLiteral("率1"), p.rate);
            rs->Update();
        }
    }

    // A key pressed on the grid as the user presses it.
    static void pressKey(grid::SpreadGrid* g, int key, const QString& typed = {})
    {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, typed);
        QApplication::sendEvent(g, &e);
    }
    // The marks (column 1) of a freshly computed ranking list as the user sets them:
    // a click on a mark turns it over once, so does Space on it, a click elsewhere
    // leaves it, and a Shift click marks the run from the row left down to the row
    // clicked, empty marks included.
    static void expectMarksFollowTheUser(grid::SpreadGrid* g)
    {
        ASSERT_GE(g->MaxRows(), 7);
        for (int r = 1; r <= g->MaxRows(); ++r)
            ASSERT_EQ(cellText(g, 1, r), QString()) << "row " << r << " of a fresh list";
        clickCell(g, 1, 2);
        EXPECT_EQ(cellText(g, 1, 2), QStringLiteral("1"));
        clickCell(g, 1, 2);
        EXPECT_EQ(cellText(g, 1, 2), QStringLiteral("0"));
        clickCell(g, 3, 3);
        EXPECT_EQ(cellText(g, 1, 3), QString());
        pressKey(g, Qt::Key_Home);
        ASSERT_EQ(g->ActiveCol(), 1);
        pressKey(g, Qt::Key_Space, QStringLiteral(" "));
        EXPECT_EQ(cellText(g, 1, 3), QStringLiteral("1"));
        pressKey(g, Qt::Key_Space, QStringLiteral(" "));
        EXPECT_EQ(cellText(g, 1, 3), QStringLiteral("0"));
        clickCell(g, 3, 4);
        clickCell(g, 3, 6, Qt::ShiftModifier);
        EXPECT_EQ(columnTexts(g, 1).mid(0, 7), (QStringList{"", "0", "0", "1", "1", "1", ""}));
    }
    void installForm(const char* name)
    {
        const QString n = QString::fromUtf8(name);
        ASSERT_TRUE(testsupport::writeBytes(
            path(QStringLiteral("Cor_V8/") + n),
            testsupport::readBytes(QStringLiteral(KELST_SOURCE_RESOURCES) + QStringLiteral("/Cor_V8/") + n)));
    }
};

}  // namespace ranklist
