#pragma once
// The data set every window of the code-field test opens on: the program's start on
// an empty application folder (its folders and the shipped masters), prefecture 40
// with its municipality, appraiser and block masters, and data file 1 holding a title
// record, site records, memo prices and a last municipality worked on, so that each
// window opens with its fields filled.

#include "../masters/master_fixtures.h"
#include "data_file_fixture.h"
#include "kelst_build_paths.h"

#include "boundary/boundary_pairs.h"
#include "common/data_file_folder.h"
#include "common/folder_settings.h"
#include "common/master_file_names.h"
#include "common/municipality_files.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "data/database_creators.h"
#include "masters/kihon_sets.h"
#include "platform/jet/jet.h"
#include "shell/kelst_startup.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QString>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace codefieldsdata {

constexpr int kPrefecture = 40;

struct Coded {
    double code;
    const char16_t* name;
};

// Two codes of every master a code field of a window looks in (the eras and the
// prefectures come from the shipped set).
inline const std::vector<Coded> kMunicipalities = {{203, u"久留米市"}, {216, u"小郡市"}, {217, u"筑紫野市"}};
inline const std::vector<Coded> kAppraisers = {{1, u"山田　太郎"}, {2, u"鈴木　花子"}};
inline const std::vector<Coded> kBlocks = {{1, u"都心"}, {2, u"郊外"}};

inline std::vector<masterfixtures::CodeRow> Rows(const std::vector<Coded>& codes)
{
    std::vector<masterfixtures::CodeRow> rows;
    double line = 0;
    for (const Coded& c : codes) rows.push_back({++line, c.code, QString::fromUtf16(c.name)});
    return rows;
}

inline void Put(jet::Recordset& rs, const std::map<QString, vb::Variant>& values)
{
    rs.AddNew();
    for (const auto& [field, value] : values) rs.SetValue(field, value);
    rs.Update();
}

// A municipality file of a kind made by its creator, with rows of its main table
// (and the key of each in its sub table).
inline void MunicipalityFile(const QString& folder, double municipality, kelst::MunicipalityFileKind kind,
                             void (*create)(std::int32_t, const QString&, jet::DatabasePtr&, const QString&),
                             const std::vector<std::map<QString, vb::Variant>>& rows, bool subTable = false)
{
    const QString path = kelst::MunicipalityFilePath(folder, municipality, kind);
    jet::DatabasePtr slot;
    create(1, path, slot, kelst::MunicipalityFileName(municipality, kind));
    slot.reset();
    auto db = jet::OpenDatabase(path);
    auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
    for (const auto& row : rows) Put(*rs, row);
    rs.reset();
    if (subTable) {
        auto sub = db->OpenRecordset(QStringLiteral("サブテーブル"), jet::dbOpenTable);
        for (const auto& row : rows) {
            std::map<QString, vb::Variant> key;
            for (const char16_t* f : {u"市区町村№", u"市区町村", u"標準宅地番号", u"標準宅地番号１", u"標準宅地番号２"})
                key[QString::fromUtf16(f)] = row.at(QString::fromUtf16(f));
            Put(*sub, key);
        }
    }
    db->Close();
}

// The key of a site in a municipality file's row.
inline std::map<QString, vb::Variant> SiteRow(double municipality, const char16_t* name, const char* site, double n1,
                                              std::map<QString, vb::Variant> more = {})
{
    more[QStringLiteral("市区町村№")] = municipality;
    more[QStringLiteral("市区町村")] = QString::fromUtf16(name);
    more[QStringLiteral("標準宅地番号")] = QString::fromLatin1(site);
    more[QStringLiteral("標準宅地番号１")] = n1;
    more[QStringLiteral("標準宅地番号２")] = 0.0;
    return more;
}

// A municipality merged away: the master no longer holds 219, the data file still holds
// its sites and memo prices under 219 大野城市.
inline const Coded kMergedAway = {219, u"大野城市"};

// The rows of the municipality merged away, in data file 1 (after Make).
inline void StoreMergedAway()
{
    const QString folder = kelst::DataFileFolder(1);
    auto site = [&](const char* number, double n1) {
        return SiteRow(kMergedAway.code, kMergedAway.name, number, n1,
                       {{QStringLiteral("分科会№"), 1.0},
                        {QStringLiteral("分科会"), QStringLiteral("都心")},
                        {QStringLiteral("担当鑑定士№"), 1.0},
                        {QStringLiteral("担当鑑定士"), QStringLiteral("山田　太郎")}});
    };
    MunicipalityFile(folder, kMergedAway.code, kelst::SiteRecordFile, &kelst::CreateSiteRecordDatabase,
                     {site("1", 1), site("2", 2)}, true);
    MunicipalityFile(
        folder, kMergedAway.code, kelst::MemoPriceFile, &kelst::CreateMemoPriceDatabase,
        {SiteRow(kMergedAway.code, kMergedAway.name, "1", 1), SiteRow(kMergedAway.code, kMergedAway.name, "2", 2)});
}

// The program's state over the data set: data file 1 open, of prefecture 40.
inline void SetState()
{
    kelst::RuntimeState& st = kelst::State();
    st.CurrentDataFileNumber = 1;
    st.CurrentPrefectureCode = kPrefecture;
    st.CurrentPrefectureName = QStringLiteral("福岡県");
}

// Builds the data set in the application folder app (the test's own folder).
inline void Build(const QString& app)
{
    // The program's start: folders by their defaults, the shipped masters installed.
    QString problem = kihon_sets::Build(QStringLiteral(KELST_SOURCE_RESOURCES) + QStringLiteral("/Kihon"),
                                        app + QStringLiteral("/Kihon"));
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    DAV_EVI::LoadFolderSettings();
    kelst::PrepareDataFolders();
    kelst::RuntimeState& st = kelst::State();
    ASSERT_FALSE(st.CodeFolder.isEmpty());

    // The same masters for the prefectures a window's own prefecture field is driven
    // through (a code of the shipped set, the first two) and for none chosen yet (0):
    // the fields that hang on it are driven over masters with codes in them as well.
    for (const int prefecture : {kPrefecture, 0, 1, 2}) {
        masterfixtures::MakeCodeMaster(kelst::CodeMasterFilePath(st.CodeFolder, 3, prefecture), 3,
                                       Rows(kMunicipalities));
        masterfixtures::MakeCodeMaster(kelst::CodeMasterFilePath(st.CodeFolder, 4, prefecture), 4, Rows(kAppraisers));
        masterfixtures::MakeCodeMaster(kelst::CodeMasterFilePath(st.CodeFolder, 5, prefecture), 5, Rows(kBlocks));
    }

    // Data file 1, open, of prefecture 40.
    SetState();
    const QString folder = kelst::DataFileFolder(1);
    QDir().mkpath(folder);
    {
        const QString list = st.DataFolder + QStringLiteral("/kl_FILE.MDB");
        QFile::remove(list);
        jet::DatabasePtr slot;
        kelst::CreateFileListDatabase(QStringLiteral("kl_file"), list, slot);
        slot.reset();
        auto db = jet::OpenDatabase(list);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        Put(*rs, {{QStringLiteral("行番号"), 1.0},
                  {QStringLiteral("和暦"), QStringLiteral("令和")},
                  {QStringLiteral("年"), 7.0},
                  {QStringLiteral("タイトル"), QStringLiteral("福岡県固定資産評価")},
                  {QStringLiteral("担当不動産鑑定士"), QStringLiteral("山田　太郎")}});
        rs.reset();
        db->Close();
    }

    // The title record: 令和 7, the prefecture, the appraiser, two municipalities in
    // blocks with their appraisers, and the blocks with their representatives.
    const QString title = folder + QStringLiteral("/kl_01.MDB");
    testsupport::WriteTitleFile(title, QStringLiteral("福岡県"), kPrefecture, QStringLiteral("令和"), 7,
                                {{203, QStringLiteral("久留米市")}, {216, QStringLiteral("小郡市")}});
    {
        auto db = jet::OpenDatabase(title);
        db->Execute(
            QStringLiteral("UPDATE 主テーブル SET 価格時点№ = 2018, タイトル = '福岡県固定資産評価', "
                           "担当不動産鑑定士№ = 1, 担当不動産鑑定士 = '山田　太郎'"));
        db->Execute(
            QStringLiteral("UPDATE サブテーブル１ SET 分科会№ = 1, 分科会 = '都心', 担当評価員№01 = 1, "
                           "担当評価員氏名01 = '山田　太郎' WHERE 市区町村№ = 203"));
        db->Execute(
            QStringLiteral("UPDATE サブテーブル１ SET 分科会№ = 2, 分科会 = '郊外', 担当評価員№01 = 2, "
                           "担当評価員氏名01 = '鈴木　花子' WHERE 市区町村№ = 216"));
        auto blocks = db->OpenRecordset(QStringLiteral("サブテーブル２"), jet::dbOpenTable);
        Put(*blocks, {{QStringLiteral("行番号"), 1.0},
                      {QStringLiteral("分科会№"), 1.0},
                      {QStringLiteral("分科会"), QStringLiteral("都心")},
                      {QStringLiteral("代表不動産鑑定士№"), 1.0},
                      {QStringLiteral("代表不動産鑑定士"), QStringLiteral("山田　太郎")}});
        Put(*blocks, {{QStringLiteral("行番号"), 2.0},
                      {QStringLiteral("分科会№"), 2.0},
                      {QStringLiteral("分科会"), QStringLiteral("郊外")},
                      {QStringLiteral("代表不動産鑑定士№"), 2.0},
                      {QStringLiteral("代表不動産鑑定士"), QStringLiteral("鈴木　花子")}});
        blocks.reset();
        db->Close();
    }

    // Two sites of 久留米市 and one of 小郡市, with their blocks and appraisers.
    auto site = [](double m, const char16_t* name, const char* number, double n1, double block,
                   const char16_t* blockName, double appraiser, const char16_t* appraiserName) {
        return SiteRow(m, name, number, n1,
                       {{QStringLiteral("分科会№"), block},
                        {QStringLiteral("分科会"), QString::fromUtf16(blockName)},
                        {QStringLiteral("担当鑑定士№"), appraiser},
                        {QStringLiteral("担当鑑定士"), QString::fromUtf16(appraiserName)}});
    };
    MunicipalityFile(folder, 203, kelst::SiteRecordFile, &kelst::CreateSiteRecordDatabase,
                     {site(203, u"久留米市", "1", 1, 1, u"都心", 1, u"山田　太郎"),
                      site(203, u"久留米市", "2", 2, 1, u"都心", 2, u"鈴木　花子")},
                     true);
    MunicipalityFile(folder, 216, kelst::SiteRecordFile, &kelst::CreateSiteRecordDatabase,
                     {site(216, u"小郡市", "1", 1, 2, u"郊外", 2, u"鈴木　花子")}, true);
    MunicipalityFile(folder, 203, kelst::MemoPriceFile, &kelst::CreateMemoPriceDatabase,
                     {SiteRow(203, u"久留米市", "1", 1), SiteRow(203, u"久留米市", "2", 2)});
    MunicipalityFile(folder, 216, kelst::MemoPriceFile, &kelst::CreateMemoPriceDatabase,
                     {SiteRow(216, u"小郡市", "1", 1)});

    // The boundary pairs of both: each site against the other municipality's.
    {
        const QString pairs = boundary::BoundaryFilePath();
        boundary::PrepareBoundaryFile(pairs);
        auto db = jet::OpenDatabase(pairs);
        for (const auto& [a, nameA, b, nameB] :
             {std::tuple{203.0, u"久留米市", 216.0, u"小郡市"}, std::tuple{216.0, u"小郡市", 203.0, u"久留米市"}}) {
            boundary::PairRecord p;
            p.municipalityA = a;
            p.municipalityNameA = QString::fromUtf16(nameA);
            p.siteA = QStringLiteral("1");
            p.site1A = 1;
            p.municipalityB = vb::Variant(b);
            p.municipalityNameB = vb::Variant(QString::fromUtf16(nameB));
            p.siteB = vb::Variant(QStringLiteral("1"));
            p.site1B = vb::Variant(1.0);
            p.site2B = vb::Variant(0.0);
            p.remark = vb::Variant(QString());
            boundary::SavePairs(*db, kPrefecture, QStringLiteral("福岡県"), a, {p});
        }
        db->Close();
    }

    // 久留米市 the last municipality worked on, 令和 7 the title's time point.
    const QString ini = folder + QStringLiteral("/Kelst.ini");
    ZkGlobal::WriteIniString(QStringLiteral("SikuNo"), QStringLiteral("Path"), ini, QStringLiteral("203"));
    ZkGlobal::WriteIniString(QStringLiteral("SikuMei"), QStringLiteral("Path"), ini, QStringLiteral("久留米市"));
}

// The data set in the application folder app: built in the first test, and copied from
// that build into each later one (a build gives the same bytes each time, and no file of
// it names the folder it was built in), the program's state set as the build sets it.
inline void Make(const QString& app)
{
    struct Made {
        QStringList folders;
        std::map<QString, QByteArray> files;
    };
    static std::optional<Made> made;
    if (!made) {
        Build(app);
        if (::testing::Test::HasFatalFailure()) return;
        Made m;
        QDirIterator it(app, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString name = QDir(app).relativeFilePath(path);
            if (it.fileInfo().isDir()) m.folders << name;
            else m.files[name] = testsupport::readBytes(path);
        }
        made = std::move(m);
        return;
    }
    for (const QString& folder : made->folders) ASSERT_TRUE(QDir().mkpath(app + u'/' + folder)) << folder.toStdString();
    for (const auto& [name, bytes] : made->files)
        ASSERT_TRUE(testsupport::writeBytes(app + u'/' + name, bytes)) << name.toStdString();
    DAV_EVI::LoadFolderSettings();
    kelst::PrepareDataFolders();
    ASSERT_FALSE(kelst::State().CodeFolder.isEmpty());
    SetState();
}

}  // namespace codefieldsdata
