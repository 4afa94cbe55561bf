// The program started, as an ordinary user, with folders of its application folder
// that take no new file (mode 555): the data folder (the data-file list), the code
// folder, the open data file's folder, and all of them (an application folder copied
// to a read-only medium). The user is told once, naming every such folder, the data
// file opens on the main menu, and the program ends; no box asks the user to report
// a fault to the maker and no file changes. Each state runs in a program of its own
// (a run tells each folder once).

#include "code_fields_data.h"
#include "code_fields_fixture.h"

#include "as_ordinary_user.h"

#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/runtime_state.h"
#include "data/database_creators.h"
#include "shell/MDI.h"
#include "shell/kelst_startup.h"
#include "shell/kl_main.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

namespace read_only_start_test {

namespace {

constexpr QFileDevice::Permissions kFolderWritable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFileDevice::Permissions kFolderReadOnly = QFile::ReadOwner | QFile::ExeOwner;

enum Which { Data = 1, Code = 2, DataFile = 4 };

class ReadOnlyStartTest : public codefields::WindowsTest {
protected:
    void TearDown() override
    {
        for (const QString& f : readOnly_) QFile::setPermissions(f, kFolderWritable);
        MDI::SetCommandLine(QString());
        WindowsTest::TearDown();
    }

    // Every file of the application folder with its bytes.
    std::map<QString, QByteArray> files() const
    {
        std::map<QString, QByteArray> out;
        QDirIterator it(appFolder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString p = it.next();
            out[p] = testsupport::readBytes(p);
        }
        return out;
    }

    // The program's start on data file 1 and its end, as the user ends it: what was
    // said at the start and at the end.
    static std::pair<std::vector<QString>, std::vector<QString>> startAndEnd()
    {
        MDI::SetCommandLine(QStringLiteral("1"));
        ui::script::reset();
        kelst::Main();
        QCoreApplication::processEvents();
        MDI* frame = MDI::instance();
        EXPECT_NE(frame, nullptr);
        if (!frame) return {};
        // The data file opened on the main menu.
        EXPECT_NE(kl_main::Loaded(), nullptr);
        EXPECT_EQ(kelst::State().CurrentDataFileNumber, 1);
        const std::vector<QString> atStart = ui::script::prompts();
        frame->SetDispCloseMsg(false);
        ui::script::reset();
        QPointer<MDI> watch(frame);
        frame->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(watch.isNull());
        return {atStart, ui::script::prompts()};
    }

    void start(int which)
    {
        const kelst::RuntimeState& st = kelst::State();
        // Prefecture 40 is the default one (no question at the start), and the program
        // has run here before with every folder writable, as in the folder it was
        // copied from: its files are of the current layout.
        {
            const QString settings = st.MasterFolder + QStringLiteral("/SET_001.MDB");
            if (!QFileInfo::exists(settings)) {
                jet::DatabasePtr slot;
                kl_mst::CreateSettingsDatabase(1, settings, slot);
            }
            auto db = jet::OpenDatabase(settings);
            db->Execute(QStringLiteral("DELETE FROM 設定事項 WHERE 行番号 = 0"));
            db->Execute(QStringLiteral("INSERT INTO 設定事項 (行番号, 内容) VALUES (0, 40)"));
            db->Close();
        }
        {
            const auto [atStart, atEnd] = startAndEnd();
            QString all;
            for (const QString& p : atStart) all += p + QStringLiteral("\n--\n");
            ASSERT_TRUE(atStart.empty() && atEnd.empty()) << all.toStdString();
        }
        if (which & Data) readOnly_ << QDir::cleanPath(st.DataFolder);
        if (which & Code) readOnly_ << QDir::cleanPath(st.CodeFolder);
        if (which & DataFile) readOnly_ << QDir::cleanPath(kelst::DataFileFolder(1));
        for (const QString& f : readOnly_) ASSERT_TRUE(QFile::setPermissions(f, kFolderReadOnly)) << f.toStdString();
        const auto before = files();

        const auto [atStart, atEnd] = startAndEnd();

        // One notice at the start, naming each folder that takes no new file; nothing
        // else, then or at the end.
        QString all;
        for (const QString& p : atStart) all += p + QStringLiteral("\n--\n");
        ASSERT_EQ(atStart.size(), 1u) << all.toStdString();
        const QString notice = atStart.front();
        EXPECT_TRUE(
            notice.startsWith(QStringLiteral("フォルダに書き込めないため、データは読み取り専用で開きます。\r\n"
                                             "表示と印刷はできますが、変更は保存できません。")))
            << notice.toStdString();
        EXPECT_EQ(notice.count(QStringLiteral("【Path】： ")), readOnly_.size()) << notice.toStdString();
        for (const QString& f : readOnly_)
            EXPECT_TRUE(
                notice.contains(QStringLiteral("【Path】： ") + QDir::toNativeSeparators(f) + QStringLiteral("\r\n")) ||
                notice.endsWith(QStringLiteral("【Path】： ") + QDir::toNativeSeparators(f)))
                << f.toStdString() << "\n"
                << notice.toStdString();
        QString end;
        for (const QString& p : atEnd) end += p + QStringLiteral("\n--\n");
        EXPECT_TRUE(atEnd.empty()) << end.toStdString();
        for (const ui::Shown& s : ui::script::shown()) EXPECT_NE(s.title, QStringLiteral("致命的ｴﾗｰ"));

        // Nothing in a folder that takes no new file changed.
        const auto after = files();
        for (const auto& [path, bytes] : before) {
            bool inReadOnly = false;
            for (const QString& f : readOnly_) inReadOnly |= QFileInfo(path).absolutePath() == f;
            if (!inReadOnly) continue;
            const auto it = after.find(path);
            ASSERT_NE(it, after.end()) << path.toStdString();
            EXPECT_EQ(it->second, bytes) << path.toStdString();
        }
    }

    QStringList readOnly_;
};

TEST_F(ReadOnlyStartTest, TheDataFolder)
{
    if (testsupport::RunAgainAsOrdinaryUser()) return;
    start(Data);
}

TEST_F(ReadOnlyStartTest, TheCodeFolder)
{
    if (testsupport::RunAgainAsOrdinaryUser()) return;
    start(Code);
}

TEST_F(ReadOnlyStartTest, TheDataFilesFolder)
{
    if (testsupport::RunAgainAsOrdinaryUser()) return;
    start(DataFile);
}

TEST_F(ReadOnlyStartTest, TheWholeApplicationFolder)
{
    if (testsupport::RunAgainAsOrdinaryUser()) return;
    start(Data | Code | DataFile);
}

}  // namespace

}  // namespace read_only_start_test
