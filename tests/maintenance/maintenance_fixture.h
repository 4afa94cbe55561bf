#pragma once
// The maintenance windows under test: the configured folders inside the test's
// application folder, a trash of its own, a data-file list and data files with a
// title record and some files.

#include "../masters/master_fixtures.h"
#include "data_file_fixture.h"
#include "test_support.h"

#include "common/runtime_state.h"
#include "data/database_creators.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <map>
#include <optional>

namespace maintfixture {

class MaintenanceTest : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        trash_.emplace(appFolder());
        masterfixtures::UseFoldersIn(appFolder());
        jet::DatabasePtr slot;
        kelst::CreateFileListDatabase(QStringLiteral("kl_file"), listFile(), slot);
        slot.reset();
        ui::modal::reset();
    }
    void TearDown() override
    {
        ui::modal::reset();
        trash_.reset();
        AppTest::TearDown();
    }

    static QString dataFolder() { return kelst::State().DataFolder; }
    static QString listFile() { return dataFolder() + QStringLiteral("/kl_FILE.MDB"); }
    static QString folderOf(int n) { return dataFolder() + QStringLiteral("/%1").arg(n, 4, 10, QChar(u'0')); }

    // A data file: its title record (row 1) and the files given, name → bytes.
    static void makeDataFile(int n, const QString& title, const QString& era, double year, const QString& appraiser,
                             const std::map<QString, QByteArray>& files = {})
    {
        QDir().mkpath(folderOf(n));
        jet::DatabasePtr slot;
        kelst::CreateHeaderDatabase(n, folderOf(n) + QStringLiteral("/kl_01.MDB"), slot);
        slot.reset();
        auto db = jet::OpenDatabase(folderOf(n) + QStringLiteral("/kl_01.MDB"));
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        rs->AddNew();
        rs->SetValue(QStringLiteral("頁番号"), vb::Variant(1.0));
        rs->SetValue(QStringLiteral("タイトル"), vb::Variant(title));
        rs->SetValue(QStringLiteral("価格時点"), vb::Variant(era));
        rs->SetValue(QStringLiteral("価格年"), vb::Variant(year));
        rs->SetValue(QStringLiteral("担当不動産鑑定士"), vb::Variant(appraiser));
        rs->Update();
        rs.reset();
        db->Close();
        for (const auto& [name, bytes] : files) testsupport::writeBytes(folderOf(n) + u'/' + name, bytes);
    }

    // The list row as "era|year|title|appraiser"; "" when the row is missing.
    static QString listRow(int n)
    {
        auto db = jet::OpenDatabase(listFile());
        auto rs =
            db->OpenRecordset(QStringLiteral("SELECT * FROM 主テーブル WHERE 行番号 = %1").arg(n), jet::dbOpenSnapshot);
        if (rs->IsEOF()) return QString();
        return QStringList{rs->Value(QStringLiteral("和暦")).toText(), rs->Value(QStringLiteral("年")).toText(),
                           rs->Value(QStringLiteral("タイトル")).toText(),
                           rs->Value(QStringLiteral("担当不動産鑑定士")).toText()}
            .join(u'|');
    }

    // Names of the files of a folder, sorted.
    static QStringList namesIn(const QString& folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    // Every file of a folder with its bytes.
    static std::map<QString, QByteArray> contentsOf(const QString& folder)
    {
        std::map<QString, QByteArray> out;
        for (const QString& name : namesIn(folder)) out[name] = testsupport::readBytes(folder + u'/' + name);
        return out;
    }

private:
    std::optional<testsupport::OwnTrash> trash_;
};

}  // namespace maintfixture
