#pragma once
// The site-record window under test: folders inside the test's application folder,
// data file 1 open with prefecture 13, site-record files written directly into
// its folder, and every window the test left open removed afterwards.

#include "../masters/master_fixtures.h"
#include "common/data_file_folder.h"
#include "common/runtime_state.h"
#include "data/database_creators.h"
#include "data/schema_version.h"
#include "platform/controls/number_field.h"
#include "platform/controls/text_field.h"
#include "platform/grid/spread_grid.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"
#include "shell/kl_main.h"
#include "sites/kl_02.h"
#include "sites/site_field_map.h"
#include "test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPointer>

#include <map>

namespace sitesfixture {

using Fields = std::map<QString, vb::Variant>;

inline kelst::SiteKey Key(double no, const QString& name, const QString& site, double n1 = 0, double n2 = 0)
{
    kelst::SiteKey k;
    k.MunicipalityNo = no;
    k.Municipality = name;
    k.SiteNumber = site;
    k.SiteNumber1 = n1;
    k.SiteNumber2 = n2;
    return k;
}

class SitesTest : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        masterfixtures::UseFoldersIn(appFolder());
        kelst::State().CurrentDataFileNumber = 1;
        kelst::State().CurrentPrefectureCode = 13;
        QDir().mkpath(folder());
        // The masters of the two required codes an installation always has: the
        // prefecture's municipalities and the use classes.
        masterfixtures::MakeCodeMaster(kelst::State().CodeFolder + QStringLiteral("/code_313.MDB"), 3,
                                       {{1, 201, QStringLiteral("中央区")}, {2, 202, QStringLiteral("北区")}});
        masterfixtures::MakeNumberMaster(kelst::State().MasterFolder + QStringLiteral("/mst1_002.MDB"),
                                         {{1, QStringLiteral("住宅地")}, {3, QStringLiteral("商業地")}});
        ui::modal::reset();
    }
    void TearDown() override
    {
        closeAll();
        ui::modal::reset();
        AppTest::TearDown();
    }

    static void flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    static void closeAll()
    {
        flush();
        std::vector<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<kl_02*>(w) || qobject_cast<kl_main*>(w)) windows.emplace_back(w);
        for (const QPointer<QWidget>& w : windows)
            if (w) delete w.data();
        flush();
    }

    static QString folder() { return kelst::DataFileFolder(1); }
    static QString siteFile(int municipality)
    {
        return folder() + QStringLiteral("/kl_%1_h.MDB").arg(municipality, 3, 10, QChar(u'0'));
    }
    static QString settingsFile() { return folder() + QStringLiteral("/Kelst.ini"); }

    // A site-record file made by the program's creator (full-width field names).
    // Made once per program and copied after, stamped as the creator stamps it.
    static void makeSiteFile(int municipality)
    {
        if (QFile::exists(siteFile(municipality))) return;
        const QString name = QStringLiteral("kl_%1_h.MDB").arg(municipality, 3, 10, QChar(u'0'));
        masterfixtures::MadeOnce(QStringLiteral("site records"), siteFile(municipality), [&] {
            jet::DatabasePtr slot;
            kelst::CreateSiteRecordDatabase(1, siteFile(municipality), slot, name);
        });
        int dataFile = 1;
        kelst::WriteDatabaseVersion(dataFile, name);
    }

    // Adds the site's rows: main fields beyond the key as given; a サブテーブル row
    // only when sub is true.
    static void addSite(const kelst::SiteKey& key, const Fields& main = {}, bool sub = true,
                        const Fields& subFields = {})
    {
        const int municipality = static_cast<int>(key.MunicipalityNo);
        makeSiteFile(municipality);
        auto db = jet::OpenDatabase(siteFile(municipality));
        auto put = [&](const QString& table, const Fields& fields) {
            auto rs = db->OpenRecordset(table, jet::dbOpenTable);
            rs->AddNew();
            rs->SetValue(QStringLiteral("市区町村№"), key.MunicipalityNo);
            rs->SetValue(QStringLiteral("市区町村"), key.Municipality);
            rs->SetValue(QStringLiteral("標準宅地番号"), key.SiteNumber);
            rs->SetValue(QStringLiteral("標準宅地番号1"), key.SiteNumber1);
            rs->SetValue(QStringLiteral("標準宅地番号2"), key.SiteNumber2);
            for (const auto& [name, value] : fields) rs->SetValue(name, value);
            rs->Update();
        };
        put(QStringLiteral("主テーブル"), main);
        if (sub) put(QStringLiteral("サブテーブル"), subFields);
        db->Close();
    }

    // The stored value of a field of the site's row (Empty when there is no row).
    static vb::Variant stored(const kelst::SiteKey& key, const QString& field,
                              const QString& table = QStringLiteral("主テーブル"))
    {
        const int municipality = static_cast<int>(key.MunicipalityNo);
        if (!QFile::exists(siteFile(municipality))) return {};
        auto db = jet::OpenDatabase(siteFile(municipality));
        auto rs = db->OpenRecordset(table, jet::dbOpenTable);
        rs->SetIndex(QStringLiteral("IDX1"));
        rs->Seek(QStringLiteral("="),
                 {key.MunicipalityNo, key.Municipality, key.SiteNumber, key.SiteNumber1, key.SiteNumber2});
        vb::Variant v = rs->NoMatch() ? vb::Variant() : rs->Value(field);
        rs.reset();
        db->Close();
        return v;
    }

    static long rowCount(int municipality, const QString& table = QStringLiteral("主テーブル"))
    {
        auto db = jet::OpenDatabase(siteFile(municipality));
        auto rs = db->OpenRecordset(QStringLiteral("SELECT * FROM ") + table, jet::dbOpenSnapshot);
        long n = 0;
        for (; !rs->IsEOF(); rs->MoveNext()) ++n;
        rs.reset();
        db->Close();
        return n;
    }

    // The window opened as the main menu opens it, at the size of a small screen.
    static kl_02* open()
    {
        auto* w = new kl_02;
        w->resize(1366, 768);
        w->Disp();
        w->activateWindow();
        QCoreApplication::processEvents();
        return w;
    }

    // Types the key into the key fields and presses Enter on the last one.
    static void enterKey(kl_02* w, const kelst::SiteKey& key)
    {
        w->SetKeyFields(key);
        int enter = 13;
        w->ImNumber1_KeyPress(3, enter);
    }

    static QWidget* focused() { return QApplication::focusWidget(); }
    static bool hasFocus(QWidget* w)
    {
        QWidget* f = QApplication::focusWidget();
        return f && (f == w || w->isAncestorOf(f));
    }
};

}  // namespace sitesfixture
