/*
 * Checks how the folder paths in SETFOLDER.Ini reach the shared state, and what the default writer
 * puts into that file. Each test runs in the fixture's own application folder, calls the load or
 * write function, and compares kelst::State() or the raw file bytes with strings built from
 * appFolder(). The state is global, so the table-driven test resets it and removes the file before
 * each case. Files are written and compared as CP932 bytes, because the key names are Japanese.
 */
#include "test_support.h"

#include "common/app_folder.h"
#include "common/folder_settings.h"
#include "common/runtime_state.h"
#include "platform/fs/path.h"
#include "platform/text/cp932.h"

#include <QFileInfo>

namespace folder_settings_test {

namespace {

using FolderSettings = testsupport::AppTest;

// The field order is a contract: current() and the expected values fill this struct by position,
// so swapping two fields would compare the wrong folders without a compile error.
struct Folders {
    QString root, data, master, textMaster, code, caseMaster;
};

Folders current()
{
    const auto& s = kelst::State();
    return {s.RootFolder, s.DataFolder, s.MasterFolder, s.TextMasterFolder, s.CodeFolder, s.CaseMasterFolder};
}

void expectFolders(const Folders& want, const char* name)
{
    const Folders got = current();
    EXPECT_EQ(got.root, want.root) << name;
    EXPECT_EQ(got.data, want.data) << name;
    EXPECT_EQ(got.master, want.master) << name;
    EXPECT_EQ(got.textMaster, want.textMaster) << name;
    EXPECT_EQ(got.code, want.code) << name;
    EXPECT_EQ(got.caseMaster, want.caseMaster) << name;
}

TEST_F(FolderSettings, LoadTakesStoredValuesAndDefaults)
{
    const QString a = appFolder();
    const QChar sep = fs::separator();
    const Folders defaults{
        a, a + sep + "DATA", a + sep + "MST", a + sep + "BUN", a + sep + "CODE", a + sep + "MST_KAN"};
    struct Case {
        const char* name;
        const char* file;  // nullptr: no SETFOLDER.Ini
        // 0 when there is no file and the defaults were used, -1 when a file was found, even if it
        // has no matching section.
        int result;
        Folders expected;
    };
    Folders dataOnly = defaults;
    dataOnly.data = QStringLiteral("/srv/kelst/DATA");
    Folders kept = defaults;
    // Enclosing quotes are dropped, but the blanks and the trailing backslash inside them stay,
    // and the folder need not exist. The case also spells the section in lower case, so section
    // names match regardless of case.
    kept.master = QStringLiteral(" /no/such/MST\\ ");
    kept.root = QStringLiteral("D:\\KELST\\");
    const Case cases[] = {
        {"no file", nullptr, 0, defaults},
        {"only the data folder", "[KAN_SETFOLDER]\r\nデータパス=/srv/kelst/DATA\r\n", -1, dataOnly},
        {"empty values give the defaults", "[KAN_SETFOLDER]\r\nルートパス=\r\nデータパス=\r\n", -1, defaults},
        {"other section only", "[Other]\r\nデータパス=/x\r\n", -1, defaults},
        {"values taken as written", "[kan_setfolder]\r\nマスタパス=\" /no/such/MST\\ \"\r\nルートパス=D:\\KELST\\\r\n",
         -1, kept},
    };
    const QString file = path(QStringLiteral("SETFOLDER.Ini"));
    for (const auto& c : cases) {
        QFile::remove(file);
        kelst::ResetState();
        if (c.file) {
            ASSERT_TRUE(testsupport::writeBytes(file, text::toCp932(QString::fromUtf8(c.file))));
        }
        EXPECT_EQ(DAV_EVI::LoadFolderSettings(), c.result) << c.name;
        expectFolders(c.expected, c.name);
        // Loading must not create the file as a side effect: it exists afterwards only if the case
        // wrote it.
        EXPECT_EQ(QFileInfo::exists(file), c.file != nullptr) << c.name;
    }
}

TEST_F(FolderSettings, WriteDefaultsThenLoad)
{
    // The existing file has a lower-case name. The writer has to update this file, since the bytes
    // are read back under the same name below.
    ASSERT_TRUE(testsupport::writeBytes(path(QStringLiteral("setfolder.ini")),
                                        text::toCp932(QStringLiteral("[KAN_SETFOLDER]\r\nデータパス=/old\r\n"))));
    kelst::State().DataFolder = QStringLiteral("unchanged");
    DAV_EVI::WriteDefaultFolderSettings();
    EXPECT_EQ(kelst::State().DataFolder, QStringLiteral("unchanged"));

    const QString a = appFolder();
    const QChar sep = fs::separator();
    // The data path comes first because its key was already in the file and is replaced in place;
    // the other keys are appended after it. %1 is the application folder and %2 the separator.
    const QString expectedFile =
        QStringLiteral(
            "[KAN_SETFOLDER]\r\nデータパス=%1%2DATA\r\nルートパス=%1\r\nマスタパス=%1%2MST\r\n"
            "文章マスタパス=%1%2BUN\r\n統一コードパス=%1%2CODE\r\n事例マスタパス=%1%2MST_KAN\r\n")
            .arg(a, sep);
    EXPECT_EQ(testsupport::readBytes(path(QStringLiteral("setfolder.ini"))), text::toCp932(expectedFile));

    EXPECT_EQ(DAV_EVI::LoadFolderSettings(), -1);
    expectFolders({a, a + sep + "DATA", a + sep + "MST", a + sep + "BUN", a + sep + "CODE", a + sep + "MST_KAN"},
                  "after write");
}

TEST_F(FolderSettings, ApplicationFolderAtARootGetsOneSeparator)
{
    // The root already ends in a separator, so plain joining would give "//DATA"; the expected
    // result is "/DATA".
    app::SetFolder(QStringLiteral("/"));
    EXPECT_EQ(DAV_EVI::LoadFolderSettings(), 0);
    EXPECT_EQ(kelst::State().RootFolder, QStringLiteral("/"));
    EXPECT_EQ(kelst::State().DataFolder, QStringLiteral("/DATA"));
    EXPECT_EQ(kelst::State().CaseMasterFolder, QStringLiteral("/MST_KAN"));
}

}  // namespace

}  // namespace folder_settings_test
