// A data file's folder the user cannot write into, its files writable or not, its
// files read-only in a folder the user writes, and a medium mounted read-only: the
// data file opens and the main menu comes back as often as the user returns to it,
// the user told once that the folder cannot be written where it cannot, and nothing
// else; the title record's save names its file read-only and changes nothing.
// Run as an ordinary user: permission bits do not bind the administrator.

#include "as_ordinary_user.h"
#include "shell_fixture.h"

#include "common/database_access.h"
#include "data/database_creators.h"
#include "platform/jet/open_observer.h"

#include <QLineEdit>
#include <QSpinBox>

#include <algorithm>

namespace unwritable_data_folder_test {

namespace {

constexpr QFileDevice::Permissions kFolderWritable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFileDevice::Permissions kFolderReadOnly = QFile::ReadOwner | QFile::ExeOwner;
constexpr QFileDevice::Permissions kFileWritable = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFileDevice::Permissions kFileReadOnly = QFile::ReadOwner;

class UnwritableDataFolderTest : public shellfixture::ShellTest {
protected:
    void TearDown() override
    {
        jet::SetFileConditions({});
        ShellTest::TearDown();
    }
    // Data file n's title file with its title record (prefecture 13, so that the menu
    // opens without sending the user to the title record).
    void makeTitle(int n)
    {
        const QString folder = folderOf(n);
        QDir().mkpath(folder);
        jet::DatabasePtr slot;
        kelst::CreateHeaderDatabase(n, folder + "/kl_01.MDB", slot);
        slot.reset();
        auto db = jet::OpenDatabase(folder + "/kl_01.MDB");
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        rs->AddNew();
        rs->SetValue(QStringLiteral("頁番号"), vb::Variant(1.0));
        rs->SetValue(QStringLiteral("県コード№"), vb::Variant(30.0));
        rs->SetValue(QStringLiteral("県コード"), vb::Variant(QStringLiteral("和歌山県")));
        rs->SetValue(QStringLiteral("タイトル"), vb::Variant(QStringLiteral("東牟婁郡那智勝浦町")));
        rs->SetValue(QStringLiteral("価格時点№"), vb::Variant(5.0));
        rs->SetValue(QStringLiteral("価格時点"), vb::Variant(QStringLiteral("令和")));
        rs->SetValue(QStringLiteral("価格年"), vb::Variant(9.0));
        rs->Update();
        rs.reset();
        db->Close();
    }
    static long said(const QString& text)
    {
        const std::vector<QString> p = ui::script::prompts();
        return std::count_if(p.begin(), p.end(), [&](const QString& s) { return s.contains(text); });
    }
    static QString allSaid()
    {
        QString out;
        for (const QString& s : ui::script::prompts()) out += s + QStringLiteral("\n--\n");
        return out;
    }
};

TEST_F(UnwritableDataFolderTest, EachStateOpensTellsOnceWhereTheFolderRefusesAndTheSaveNamesTheFile)
{
    if (testsupport::RunAgainAsOrdinaryUser()) return;
    const struct {
        const char* state;
        int number;
        QFileDevice::Permissions folder, file;
        bool medium;  // the medium mounted read-only (the engine's file layer hands it so)
        long told;    // how often the folder is said to take no writing
    } cases[] = {
        {"folder read-only, files writable", 11, kFolderReadOnly, kFileWritable, false, 1},
        {"folder writable, files read-only", 12, kFolderWritable, kFileReadOnly, false, 0},
        {"folder and files read-only", 13, kFolderReadOnly, kFileReadOnly, false, 1},
        {"medium mounted read-only", 14, kFolderWritable, kFileWritable, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        kelst::State().CurrentDataFileNumber = c.number;
        makeTitle(c.number);
        const QString folder = folderOf(c.number);
        const QString title = folder + QStringLiteral("/kl_01.MDB");
        ASSERT_TRUE(QFile::setPermissions(title, c.file));
        ASSERT_TRUE(QFile::setPermissions(folder, c.folder));
        if (c.medium) {
            const QString in = QFileInfo(folder).absoluteFilePath() + u'/';
            jet::SetFileConditions([in](const QString& p) {
                return p.startsWith(in) ? jet::FileCondition::ReadOnlyMedium : jet::FileCondition::AsIs;
            });
        }
        const QByteArray bytes = testsupport::readBytes(title);
        ui::script::reset();
        // The data file opened, and two returns to the main menu.
        for (int shown = 0; shown < 3; ++shown) {
            closeAll();
            kl_main::Open();
            ASSERT_NE(kl_main::Loaded(), nullptr);
            EXPECT_EQ(kl_main::Loaded()->TitleLine(0),
                      QStringLiteral("№ %1 ： 東牟婁郡那智勝浦町").arg(c.number, 4, 10, QChar(u'0')));
            // The windows after the menu find their code lists by it.
            EXPECT_EQ(kelst::State().CurrentPrefectureCode, 30);
        }
        EXPECT_EQ(said(DAV_EVI::UnwritableFolderText(folder)), c.told) << allSaid().toStdString();
        EXPECT_EQ(long(ui::script::prompts().size()), c.told) << allSaid().toStdString();

        // The title record's save.
        closeAll();
        ui::script::reset();
        {
            kl_01 w;
            w.Disp();
            w.ImText1[2]->setText(QStringLiteral("東牟婁郡那智勝浦町（二）"));
            EXPECT_FALSE(w.kl_01_save());
        }
        // Said once, naming the file read-only (the engine's 3027), and nothing else.
        ASSERT_EQ(ui::script::prompts().size(), 1u) << allSaid().toStdString();
        EXPECT_EQ(said(QStringLiteral("ｴﾗｰ番号：3027")), 1) << allSaid().toStdString();
        EXPECT_EQ(
            said(title + QStringLiteral("': データベースまたはオブジェクトは読み取り専用なので、更新できません。")), 1)
            << allSaid().toStdString();
        EXPECT_EQ(testsupport::readBytes(title), bytes);
        jet::SetFileConditions({});
        QFile::setPermissions(folder, kFolderWritable);
        closeAll();
    }
}

}  // namespace

}  // namespace unwritable_data_folder_test
