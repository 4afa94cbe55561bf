#pragma once
// The map's data under test: the six folders inside the test's application folder,
// data file 1 open with prefecture 13 (東京都) and its title record, site-record and
// memo-price files written directly, and the Map folder of the application folder.

#include "../masters/master_fixtures.h"
#include "common/app_folder.h"
#include "common/data_file_folder.h"
#include "common/runtime_state.h"
#include "data/database_creators.h"
#include "map/map_point_list.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"
#include "test_support.h"

#include <QDir>
#include <QFile>

#include <map>

namespace mapfixture {

using Fields = std::map<QString, vb::Variant>;

inline MapSiteKey Site(const QString& no, const QString& name, const QString& number,
                       const QString& sub1 = QStringLiteral("0"), const QString& sub2 = QStringLiteral("0"))
{
    return MapSiteKey{no, name, number, sub1, sub2};
}

class MapTest : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        masterfixtures::UseFoldersIn(appFolder());
        kelst::State().CurrentDataFileNumber = 1;
        kelst::State().CurrentPrefectureCode = 13;
        QDir().mkpath(folder());
        QDir().mkpath(mapFolder() + QStringLiteral("/Xml"));
        ui::script::enable();
        ui::script::reset();
        ui::modal::reset();
    }
    void TearDown() override
    {
        ui::modal::reset();
        AppTest::TearDown();
    }

    static QString folder() { return kelst::DataFileFolder(1); }
    static QString mapFolder() { return app::Folder() + QStringLiteral("/Map"); }
    static QString file(int municipality, const char* kind)
    {
        return folder() + QStringLiteral("/kl_%1_%2.MDB")
                              .arg(municipality, 3, 10, QLatin1Char('0'))
                              .arg(QString::fromLatin1(kind));
    }

    // The title record with the prefecture's name; withRecord false leaves the table empty.
    static void writeTitle(bool withRecord = true, const QString& prefecture = QStringLiteral("東京都"))
    {
        const QString f = folder() + QStringLiteral("/kl_01.MDB");
        jet::RemoveDatabaseFile(f);
        jet::DatabasePtr slot;
        kelst::CreateHeaderDatabase(1, f, slot);
        slot.reset();
        if (!withRecord) return;
        auto db = jet::OpenDatabase(f);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        rs->AddNew();
        rs->SetValue(QStringLiteral("頁番号"), 1.0);
        rs->SetValue(QStringLiteral("県コード№"), 13.0);
        rs->SetValue(QStringLiteral("県コード"), prefecture);
        rs->Update();
        rs.reset();
        db->Close();
    }

    // Adds a site's main row with the fields given (beyond the key).
    static void addSite(int no, const QString& name, const QString& number, double n1, double n2,
                        const Fields& fields = {})
    {
        addSites(no, name, {number}, n1, n2, fields);
    }
    // One main row: the site's municipality, its number and the fields given.
    static void addRow(jet::Recordset& rs, int no, const QString& name, const QString& number, double n1, double n2,
                       const Fields& fields)
    {
        rs.AddNew();
        rs.SetValue(QStringLiteral("市区町村№"), double(no));
        rs.SetValue(QStringLiteral("市区町村"), name);
        rs.SetValue(QStringLiteral("標準宅地番号"), number);
        rs.SetValue(QStringLiteral("標準宅地番号1"), n1);
        rs.SetValue(QStringLiteral("標準宅地番号2"), n2);
        for (const auto& [k, v] : fields) rs.SetValue(k, v);
        rs.Update();
    }
    // Sites of one municipality that differ only in their number, in that order, added
    // in one opening of the file.
    static void addSites(int no, const QString& name, const QStringList& numbers, double n1 = 0, double n2 = 0,
                         const Fields& fields = {})
    {
        const QString f = file(no, "h");
        if (!QFile::exists(f)) {
            jet::DatabasePtr slot;
            kelst::CreateSiteRecordDatabase(1, f, slot, QStringLiteral("kl_%1_h.MDB").arg(no, 3, 10, QLatin1Char('0')));
            slot.reset();
        }
        auto db = jet::OpenDatabase(f);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        for (const QString& number : numbers) addRow(*rs, no, name, number, n1, n2, fields);
        rs.reset();
        db->Close();
    }

    static void addMemo(int no, const QString& name, const QString& number, double n1, double n2, const Fields& fields)
    {
        const QString f = file(no, "m");
        if (!QFile::exists(f)) {
            jet::DatabasePtr slot;
            kelst::CreateMemoPriceDatabase(1, f, slot, QStringLiteral("kl_%1_m.MDB").arg(no, 3, 10, QLatin1Char('0')));
            slot.reset();
        }
        auto db = jet::OpenDatabase(f);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        addRow(*rs, no, name, number, n1, n2, fields);
        rs.reset();
        db->Close();
    }

    // A field of a site's main row as stored (Empty when there is no row).
    static vb::Variant stored(int no, const QString& name, const QString& number, double n1, double n2,
                              const QString& field)
    {
        auto db = jet::OpenDatabase(file(no, "h"));
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        rs->SetIndex(QStringLiteral("IDX1"));
        rs->Seek(QStringLiteral("="), {double(no), name, number, n1, n2});
        vb::Variant v = rs->NoMatch() ? vb::Variant() : rs->Value(field);
        rs.reset();
        db->Close();
        return v;
    }

    // A list row given by its cells (column → text); rows are appended.
    static int addRow(MapPointList& list, const std::map<int, QString>& cells)
    {
        const int row = list.MaxRows() + 1;
        list.SetMaxRows(row);
        for (const auto& [c, t] : cells) list.SetCellText(row, c, vb::Variant(t));
        return row;
    }
};

}  // namespace mapfixture
