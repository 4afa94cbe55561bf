/*
 * Prepares the files that boundary tests work on and offers helpers to add to them. SetUp writes
 * the title, the code master and the prefecture file, but leaves the pair file to the code under
 * test or to the test itself. Tests then call addSite or addSiteRecord to place sites, run the
 * boundary code, and read its result through storedPairs. The helpers open the databases anew on
 * each call and share no open handle.
 */
#pragma once
// A data file 0001 of the prefecture 東京都 (code 13) with its title, the
// municipality code master, and a prefecture file whose sites the boundary pairs
// name.

#include "data_file_fixture.h"
#include "test_support.h"

#include "common/municipality_files.h"
#include "common/runtime_state.h"
#include "data/database_creators.h"
#include "masters/master_files.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"

#include <QDir>
#include <QFileInfo>

#include <map>
#include <utility>
#include <vector>

class BoundaryTest : public testsupport::DataFileTest {
protected:
    using Values = std::map<QString, vb::Variant>;

    // The municipalities of the title, in line order.
    std::vector<std::pair<double, QString>> titleMunicipalities{
        {101, QStringLiteral("千代田区")}, {102, QStringLiteral("中央区")}, {103, QStringLiteral("港区")}};

    // The base SetUp and useCodeFolder come before any file is written, because the paths used
    // below depend on the folders they arrange.
    void SetUp() override
    {
        DataFileTest::SetUp();
        useCodeFolder();
        writeTitle();
        writeCodeMaster(
            {{101, QStringLiteral("千代田区")}, {102, QStringLiteral("中央区")}, {103, QStringLiteral("港区")}});
        testsupport::CreatedOnce(QStringLiteral("prefecture"), prefectureFile(), QStringLiteral("kl_東京都.MDB"), [&] {
            jet::DatabasePtr slot;
            kelst::CreatePrefectureDatabase(1, prefectureFile(), slot, QStringLiteral("kl_東京都.MDB"));
        });
    }
    QString prefectureFile() const { return file(QStringLiteral("kl_東京都.mdb")); }
    QString pairFile() const { return file(QStringLiteral("kl_ken_03.mdb")); }

    // Title of prefecture 13 for 令和 6, with the lines taken from titleMunicipalities; a test that
    // alters that list has to call this again for the file to follow.
    void writeTitle()
    {
        testsupport::WriteTitleFile(titleFile(), QStringLiteral("東京都"), 13, QStringLiteral("令和"), 6,
                                    titleMunicipalities);
    }

    // Appends the rows to the master and does not clear it. 行番号 starts at 1 on each call, so the
    // three rows from SetUp get 1, 2 and 3.
    void writeCodeMaster(const std::vector<std::pair<double, QString>>& rows)
    {
        // The file must exist before OpenDatabase can open it.
        kl_mst::EnsureCodeMasterFile(3, 13);
        auto db = jet::OpenDatabase(kl_mst::CodeMasterPath(3, 13));
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        double line = 0;
        for (const auto& [code, name] : rows) {
            rs->AddNew();
            rs->SetValue(QStringLiteral("行番号"), ++line);
            rs->SetValue(QStringLiteral("コード"), code);
            rs->SetValue(QStringLiteral("項目１"), name);
            rs->Update();
        }
    }

    // A site of the prefecture file, and of its municipality's site file (which the
    // pairs going out of the program are held against).
    void addSite(double municipality, const QString& name, const QString& site, double n1, double n2, Values more = {})
    {
        // Goes first and is harmless for a site already held, whereas the prefecture row below is
        // added on every call without looking for a duplicate.
        addSiteRecord(municipality, name, site, n1, n2);
        // The key fields are set last and therefore win over entries of the same name in more. The
        // map is a copy, so the caller's own stays unchanged.
        more[QStringLiteral("市区町村№")] = municipality;
        more[QStringLiteral("市区町村")] = name;
        more[QStringLiteral("標準宅地番号")] = site;
        more[QStringLiteral("標準宅地番号１")] = n1;
        more[QStringLiteral("標準宅地番号２")] = n2;
        auto db = jet::OpenDatabase(prefectureFile());
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        rs->AddNew();
        for (const auto& [field, value] : more) rs->SetValue(field, value);
        rs->Update();
    }

    // A site of the municipality's site file alone (once: a site it holds is left).
    void addSiteRecord(double municipality, const QString& name, const QString& site, double n1, double n2)
    {
        const QString path = kelst::MunicipalityFilePath(folder(), municipality, kelst::SiteRecordFile);
        // The municipality's file is created with its first site; later sites go into the same
        // file.
        if (!QFileInfo::exists(path)) {
            jet::DatabasePtr slot;
            kelst::CreateSiteRecordDatabase(1, path, slot, QFileInfo(path).fileName());
        }
        auto db = jet::OpenDatabase(path);
        {
            // All five key fields must agree for a site to count as held; another 標準宅地番号２ alone
            // makes it a new one. The inner block ends the snapshot before the table is opened for
            // adding.
            auto held = db->OpenRecordset(
                QStringLiteral("SELECT * FROM 主テーブル WHERE 市区町村№ = ? AND 市区町村 = ? "
                               "AND 標準宅地番号 = ? AND 標準宅地番号１ = ? AND 標準宅地番号２ = ?"),
                jet::dbOpenSnapshot,
                {vb::Variant(municipality), vb::Variant(name), vb::Variant(site), vb::Variant(n1), vb::Variant(n2)});
            if (!held->IsEOF()) return;
        }
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        rs->AddNew();
        rs->SetValue(QStringLiteral("市区町村№"), municipality);
        rs->SetValue(QStringLiteral("市区町村"), name);
        rs->SetValue(QStringLiteral("標準宅地番号"), site);
        rs->SetValue(QStringLiteral("標準宅地番号１"), n1);
        rs->SetValue(QStringLiteral("標準宅地番号２"), n2);
        // The new row is stored only by Update; the values set since AddNew would otherwise be
        // lost.
        rs->Update();
    }

    // Stored pairs as text lines, in key order.
    QStringList storedPairs(const QString& where = QStringLiteral("1 = 1"))
    {
        // The condition is pasted into the statement as it stands, so it has to be complete SQL.
        // The default 1 = 1 selects every pair. The fixed ORDER BY lets a test compare the lines
        // by position.
        return testsupport::QueryLines(
            pairFile(), QStringLiteral("SELECT 県コード, 市町村№A, 行番号, 標準宅地番号A, 標準宅地番号1A, 市町村№B, "
                                       "標準宅地番号B, 標準宅地番号1B, 備考, 印 FROM 主テーブル WHERE ") +
                            where + QStringLiteral(" ORDER BY 県コード, 市町村№A, 行番号"));
    }
};
