#pragma once
// The data-file folder of a benchmark program and the site files in it: a temporary
// folder holding the application folder and data file 0001, and municipalities'
// files filled as the benchmarks of the site windows fill them: n sites, site i
// numbered siteNumber(i) and i % 100, each file written in one transaction.

#include "common/runtime_state.h"
#include "data/database_creators.h"
#include "data/table_names.h"
#include "platform/jet/jet.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <functional>

namespace benchsites {

// The run's own folder, removed when the program ends.
inline QTemporaryDir& TempDir()
{
    static QTemporaryDir dir;
    return dir;
}

// Data file 0001 of the run's data folder.
inline QString LayerFolder() { return TempDir().path() + QStringLiteral("/layer/0001"); }

// Points the program at the run's application folder and at data file 0001.
inline void UseTempFolders()
{
    qputenv("KELST_APP_FOLDER", (TempDir().path() + QStringLiteral("/app")).toLocal8Bit());
    kelst::State().DataFolder = TempDir().path() + QStringLiteral("/layer");
    kelst::State().CurrentDataFileNumber = 1;
}

// A hundred sites a 標準宅地番号, told apart by 標準宅地番号１.
inline QString SiteNumber(int i) { return QStringLiteral("中央%1").arg(i / 100); }

// Fills the main table of one municipality's file with n sites; fill(recordset, i)
// sets the further fields of site i.
inline void FillSiteRows(const QString& file, int n, double municipality, const QString& name,
                         const std::function<QString(int)>& siteNumber,
                         const std::function<void(jet::Recordset&, int)>& fill)
{
    auto db = jet::OpenDatabase(file);
    auto rs = db->OpenRecordset(schema::kMainTable, jet::dbOpenTable);
    db->BeginTrans();
    for (int i = 0; i < n; ++i) {
        rs->AddNew();
        rs->SetValue(QStringLiteral("市区町村№"), municipality);
        rs->SetValue(QStringLiteral("市区町村"), name);
        rs->SetValue(QStringLiteral("標準宅地番号"), siteNumber(i));
        rs->SetValue(QStringLiteral("標準宅地番号１"), double(i % 100));
        rs->SetValue(QStringLiteral("標準宅地番号２"), 0.0);
        fill(*rs, i);
        rs->Update();
    }
    db->CommitTrans();
}

// Makes an empty site-record file h and memo-price file m, their catalogues naming
// them hName and mName.
inline void CreateSiteFiles(const QString& h, const QString& m, const QString& hName, const QString& mName)
{
    jet::DatabasePtr slot;
    kelst::CreateSiteRecordDatabase(1, h, slot, hName);
    slot.reset();
    kelst::CreateMemoPriceDatabase(1, m, slot, mName);
    slot.reset();
}

// The site-record and memo-price files of 201 市川市 in folder; fill(file, recordset,
// i) sets the further fields of site i, file being "h" or "m".
inline void MakeSiteFiles(const QString& folder, int n, const std::function<QString(int)>& siteNumber,
                          const std::function<void(char, jet::Recordset&, int)>& fill)
{
    const QString h = folder + QStringLiteral("/kl_201_h.MDB");
    const QString m = folder + QStringLiteral("/kl_201_m.MDB");
    CreateSiteFiles(h, m, QStringLiteral("kl_201_h.MDB"), QStringLiteral("kl_201_m.MDB"));
    for (const char file : {'h', 'm'})
        FillSiteRows(file == 'h' ? h : m, n, 201, QStringLiteral("市川市"), siteNumber,
                     [&](jet::Recordset& rs, int i) { fill(file, rs, i); });
}

// The site files of 201 市川市 in the run's data file as the benchmarks of the price
// windows fill them: site i with 整理番号 i, 所在地番 "市川i番", 今回標準価格A
// 100000 + i and 前回標準価格B 98000 + i; more(file, recordset, i) sets what a
// benchmark needs besides.
inline void MakePricedSiteFiles(int n, const std::function<void(char, jet::Recordset&, int)>& more)
{
    QDir().mkpath(LayerFolder());
    MakeSiteFiles(LayerFolder(), n, SiteNumber, [&](char file, jet::Recordset& rs, int i) {
        if (file == 'h') {
            rs.SetValue(QStringLiteral("整理番号"), double(i));
            rs.SetValue(QStringLiteral("所在地番"), QStringLiteral("市川%1番").arg(i));
        } else {
            rs.SetValue(QStringLiteral("今回標準価格A"), 100000.0 + i);
            rs.SetValue(QStringLiteral("前回標準価格B"), 98000.0 + i);
        }
        more(file, rs, i);
    });
}

}  // namespace benchsites
