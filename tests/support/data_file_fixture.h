#pragma once
// What the fixtures of several test folders share: a test with data file 0001 open,
// what they write into a data file and read back (the title file kl_01.MDB, a
// municipality file row by row, the rows of a query as text lines), and the trash of
// the test's own that the files it replaces or deletes go to.

#include "../masters/master_fixtures.h"
#include "own_trash.h"
#include "test_support.h"

#include "common/data_file_folder.h"
#include "common/runtime_state.h"
#include "data/database_creators.h"
#include "data/schema_version.h"
#include "platform/jet/jet.h"
#include "platform/ui/modal.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace testsupport {

// A test with data file 0001 open in an application folder of its own: the data
// folder <app>/data (or the name a fixture gives) in the run-time state, data file 1
// the current one and its folder made; the modal windows' script is reset after the
// test.
class DataFileTest : public AppTest {
protected:
    explicit DataFileTest(QString dataFolderName = QStringLiteral("data")) : dataFolderName_(std::move(dataFolderName))
    {}

    void SetUp() override
    {
        AppTest::SetUp();
        if (HasFatalFailure()) return;
        kelst::State().DataFolder = path(dataFolderName_);
        kelst::State().CurrentDataFileNumber = 1;
        QDir().mkpath(folder());
    }
    void TearDown() override
    {
        ui::modal::reset();
        AppTest::TearDown();
    }

    // The code masters' folder <app>/<name>, in the run-time state and made.
    void useCodeFolder(const QString& name = QStringLiteral("code"))
    {
        kelst::State().CodeFolder = path(name);
        QDir().mkpath(kelst::State().CodeFolder);
    }

    // The data file's folder, a file in it, its title file, and the file of a kind of
    // a municipality (kl_012_h.MDB for municipality 12, kind h).
    QString folder() const { return path(dataFolderName_ + QStringLiteral("/0001")); }
    QString file(const QString& name) const { return folder() + u'/' + name; }
    QString titleFile() const { return file(QStringLiteral("kl_01.MDB")); }
    QString file(double municipality, const QString& kind) const
    {
        return file(
            QStringLiteral("kl_%1_%2.MDB").arg(static_cast<int>(municipality), 3, 10, QLatin1Char('0')).arg(kind));
    }

private:
    QString dataFolderName_;
};

// A file of data file 1 that create makes with its creator, which stamps it under key:
// made for real the first time the program asks for the recipe and copied from those
// bytes after (masterfixtures::MadeOnce), a copy stamped under key as the creator
// stamps the file it makes.
inline void CreatedOnce(const QString& recipe, const QString& path, const QString& key,
                        const std::function<void()>& create)
{
    bool made = false;
    masterfixtures::MadeOnce(recipe, path, [&] {
        create();
        made = true;
    });
    if (made) return;
    int dataFile = 1;
    kelst::WriteDatabaseVersion(dataFile, key);
}

// A new title file at path: the title row (頁番号 1) with the prefecture's name and
// code and the price time point, and the municipalities on lines 1, 2, … of
// サブテーブル１ (a number 0 leaves a line without a municipality).
inline void WriteTitleFile(const QString& path, const QString& prefecture, double prefectureCode, const QString& era,
                           double year, const std::vector<std::pair<double, QString>>& municipalities)
{
    CreatedOnce(QStringLiteral("title"), path, kelst::kTitleFileName.toUpper(), [&] {
        jet::DatabasePtr slot;
        kelst::CreateHeaderDatabase(1, path, slot);
    });
    auto db = jet::OpenDatabase(path);
    auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
    rs->AddNew();
    rs->SetValue(QStringLiteral("頁番号"), 1.0);
    rs->SetValue(QStringLiteral("県コード"), prefecture);
    rs->SetValue(QStringLiteral("県コード№"), prefectureCode);
    rs->SetValue(QStringLiteral("価格時点"), era);
    rs->SetValue(QStringLiteral("価格年"), year);
    rs->Update();
    auto sub = db->OpenRecordset(QStringLiteral("サブテーブル１"), jet::dbOpenTable);
    double line = 0;
    for (const auto& [number, name] : municipalities) {
        sub->AddNew();
        sub->SetValue(QStringLiteral("行番号"), ++line);
        sub->SetValue(QStringLiteral("市区町村№"), number);
        sub->SetValue(QStringLiteral("市区町村"), name);
        sub->Update();
    }
}

// The site number and its two parts of the record being written.
inline void SetSiteNumber(jet::Recordset& rs, const QString& site, double n1, double n2)
{
    rs.SetValue(QStringLiteral("標準宅地番号"), site);
    rs.SetValue(QStringLiteral("標準宅地番号１"), n1);
    rs.SetValue(QStringLiteral("標準宅地番号２"), n2);
}

using CreateMunicipalityFile = void (*)(std::int32_t, const QString&, jet::DatabasePtr&, const QString&);

// The municipality file at path made by its creator, as CreatedOnce makes it.
inline void CreateMunicipalityFileOnce(const QString& path, CreateMunicipalityFile create)
{
    const QString key = QFileInfo(path).fileName();
    CreatedOnce(QStringLiteral("municipality file by %1").arg(reinterpret_cast<quintptr>(create)), path, key, [&] {
        jet::DatabasePtr slot;
        create(1, path, slot, key);
    });
}

// The municipality file at path made anew by its creator, with one row of its
// 主テーブル per item: the municipality's number and name, then what fill(recordset,
// item) sets.
template <class Row, class Fill>
void WriteMunicipalityRows(const QString& path, CreateMunicipalityFile create, double number, const QString& name,
                           const std::vector<Row>& rows, Fill fill)
{
    jet::RemoveDatabaseFile(path);
    CreateMunicipalityFileOnce(path, create);
    auto db = jet::OpenDatabase(path);
    auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
    for (const Row& row : rows) {
        rs->AddNew();
        rs->SetValue(QStringLiteral("市区町村№"), number);
        rs->SetValue(QStringLiteral("市区町村"), name);
        fill(*rs, row);
        rs->Update();
    }
}

// The rows of a query on the file, each as its values joined by "|" (Null as
// "<null>").
inline QStringList QueryLines(const QString& path, const QString& sql)
{
    QStringList lines;
    auto db = jet::OpenDatabase(path);
    auto rs = db->OpenRecordset(sql, jet::dbOpenSnapshot);
    for (; !rs->IsEOF(); rs->MoveNext()) {
        QStringList cells;
        for (int i = 0; i < rs->FieldCount(); ++i) {
            const vb::Variant v = rs->Value(i);
            cells << (v.isNull() ? QStringLiteral("<null>") : v.toText());
        }
        lines << cells.join(u'|');
    }
    return lines;
}

}  // namespace testsupport
