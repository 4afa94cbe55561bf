// Sets a restore refuses or asks about: damaged, unreadable without the archive
// library, holding a link, two members of one name or a hostile path, or made from
// another data file.

#include "kan_bakrest_fixture.h"

#include "maintenance/backup_set.h"
#include "platform/archive/archive.h"
#include "platform/fs/on_demand_library.h"
#include "zip_builder.h"

#include <algorithm>

namespace KAN_BAKREST_refusal_test {

namespace {

using bakrestfixture::BakRestTest;
using bakrestfixture::RestoreTest;

// A sound set whose archive cannot be read because the archive library is missing
// is not called damaged: the box says that the library is not there.
TEST_F(RestoreTest, AMissingArchiveLibraryIsNotCalledDamage)
{
    fs::setLibraryFile(fs::Library::Archive, path(QStringLiteral("nowhere/libarchive.so.13")));
    KAN_BAKREST w;
    ui::script::answer(ui::vbOK);   // the medium
    ui::script::answer(ui::vbYes);  // a set of data file 3 into data file 5
    restore(w);
    fs::setLibraryFile(fs::Library::Archive, QString());
    const auto p = ui::script::prompts();
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p.back(), QStringLiteral("復元に失敗しました。\r\n\r\nバックアップファイル「") + dest +
                            QStringLiteral("/Zk_Kl_Bk.000」を読み込めませんでした。\r\n"
                                           "圧縮ファイルを展開するライブラリを利用できません。"));
    for (const QString& shown : p) EXPECT_FALSE(shown.contains(QStringLiteral("壊れている"))) << shown.toStdString();
    expectTargetUnchanged();
    // With the library back the same set restores.
    ui::script::reset();
    KAN_BAKREST again;
    ui::script::answer(ui::vbOK);
    ui::script::answer(ui::vbYes);
    restore(again);
    ASSERT_FALSE(ui::script::prompts().empty());
    EXPECT_TRUE(ui::script::prompts().back().startsWith(QStringLiteral("復元しました！")));
    EXPECT_EQ(contentsOf(folderOf(5)), setFile);
}

// A set holding a link is refused naming the member and why; it is not damaged.
TEST_F(RestoreTest, ASetWithALinkIsRefusedNamingTheMember)
{
    // An archive laid out byte by byte, holding a symbolic link beside a file.
    ASSERT_TRUE(testsupport::writeBytes(
        path(QStringLiteral("link.lzh")),
        zipbuild::build({{"kl_01.MDB", QByteArray(100, 'k')}, {"pointer", "/etc/passwd", false, true}})));
    std::vector<archive::Entry> entries;
    ASSERT_TRUE(archive::list(path(QStringLiteral("link.lzh")), entries).ok);
    ASSERT_TRUE(std::any_of(entries.begin(), entries.end(), [](const archive::Entry& e) { return e.link; }));
    QFile::remove(dest + QStringLiteral("/Zk_Kl_Bk.000"));
    ASSERT_TRUE(QFile::copy(path(QStringLiteral("link.lzh")), dest + QStringLiteral("/Zk_Kl_Bk.000")));
    KAN_BAKREST w;
    ui::script::answer(ui::vbOK);
    restore(w);
    ASSERT_FALSE(ui::script::prompts().empty());
    EXPECT_EQ(ui::script::prompts().back(),
              QStringLiteral("復元に失敗しました。\r\n\r\n書庫にリンクが含まれているため、復元しませんでした"
                             "（リンクは復元できません）: pointer"));
    expectTargetUnchanged();
}

// A set holding two members that one file would receive (the same name, in another
// letter case or width) is refused before anything is replaced.
TEST_F(RestoreTest, ASetWithTwoMembersOfOneNameIsRefused)
{
    const QString real = path(QStringLiteral("real.MDB"));
    const QString shorter = path(QStringLiteral("short.MDB"));
    ASSERT_TRUE(testsupport::writeBytes(real, QByteArray(2000, 'r')));
    ASSERT_TRUE(testsupport::writeBytes(shorter, QByteArray(23, 's')));
    for (const QString& second :
         {QStringLiteral("kl_01.MDB"), QStringLiteral("KL_01.mdb"), QStringLiteral("ｋｌ_０１.MDB")}) {
        SCOPED_TRACE(second.toStdString());
        const QString lzh = path(QStringLiteral("twice.lzh"));
        QFile::remove(lzh);
        ASSERT_TRUE(archive::writeLha(lzh, {{real, QStringLiteral("kl_01.MDB"), false}, {shorter, second, false}}).ok);
        QFile::remove(dest + QStringLiteral("/Zk_Kl_Bk.000"));
        ASSERT_TRUE(QFile::copy(lzh, dest + QStringLiteral("/Zk_Kl_Bk.000")));
        ui::script::reset();
        KAN_BAKREST w;
        restore(w);
        ASSERT_FALSE(ui::script::prompts().empty());
        EXPECT_EQ(ui::script::prompts().back(),
                  QStringLiteral("復元に失敗しました。\r\n\r\n書庫に同じ名前のファイルが複数含まれているため、"
                                 "復元しませんでした: kl_01.MDB、") +
                      second);
        expectTargetUnchanged();
        EXPECT_FALSE(QFileInfo::exists(appFolder() + QStringLiteral("/restbak/kl_01.MDB")));
    }
}

// A set carries the data file it was made from: restoring it into another one says
// so (number and title of both) and asks; いいえ leaves the target as it was. Into
// its own data file it goes without the question.
TEST_F(RestoreTest, ASetOfAnotherDataFileIsRestoredOnlyWhenTheUserSaysSo)
{
    {
        KAN_BAKREST w;
        ui::script::answer(ui::vbOK);
        ui::script::answer(ui::vbNo);
        restore(w);
        const std::vector<QString> prompts = ui::script::prompts();
        ASSERT_GE(prompts.size(), 2u);
        EXPECT_EQ(prompts[1], QStringLiteral("このバックアップは別のデータファイルから作成されています。\r\n\r\n"
                                             "バックアップ元：3行目「令和七年度 標準宅地」\r\n"
                                             "復元先：5行目「前のデータ」\r\n\r\n復元しても良いですか？"));
        EXPECT_EQ(prompts.back(), QStringLiteral("処理がｷｬﾝｾﾙされました。"));
        expectTargetUnchanged();
    }
    ui::script::reset();
    KAN_BAKREST own;
    own.Prepare(QStringLiteral("復 元"), QStringLiteral("KL_FILE"), 3);
    own.ImTxtDrive[1]->setText(dest);
    own.RESTOR_START();
    for (const QString& p : ui::script::prompts())
        EXPECT_FALSE(p.contains(QStringLiteral("別のデータファイル"))) << p.toStdString();
    EXPECT_TRUE(ui::script::prompts().back().startsWith(QStringLiteral("復元しました！")));
    EXPECT_FALSE(QFileInfo::exists(folderOf(3) + QStringLiteral("/Zk_Kl_Bk.INF")));
}

// A backup over a set of another data file says so and asks; いいえ keeps the set
// that was there.
TEST_F(RestoreTest, ABackupOverTheSetOfAnotherDataFileAsksFirst)
{
    const auto setBefore = contentsOf(dest);
    KAN_BAKREST w;
    w.Prepare(QStringLiteral("バックアップ"), QStringLiteral("KL_FILE"), 5);
    w.ImTxtDrive[0]->setText(dest);
    ui::script::answer(ui::vbNo);
    w.COPY_START();
    const std::vector<QString> prompts = ui::script::prompts();
    ASSERT_FALSE(prompts.empty());
    EXPECT_EQ(prompts[0], QStringLiteral("バックアップ先には別のデータファイルのバックアップがあります。\r\n\r\n"
                                         "バックアップ先：3行目「令和七年度 標準宅地」\r\n"
                                         "今回：5行目「前のデータ」\r\n\r\n上書きしても良いですか？"));
    EXPECT_EQ(contentsOf(dest), setBefore);

    // はい replaces it with the set of data file 5.
    ui::script::reset();
    ui::script::answer(ui::vbYes);
    KAN_BAKREST again;
    again.Prepare(QStringLiteral("バックアップ"), QStringLiteral("KL_FILE"), 5);
    again.ImTxtDrive[0]->setText(dest);
    again.COPY_START();
    EXPECT_TRUE(ui::script::prompts().back().startsWith(QStringLiteral("バックアップしました。")));
    const auto origin = kelst::backup::ReadOrigin(dest + QStringLiteral("/Zk_Kl_Bk.000"), QStringLiteral("Zk_Kl_Bk"));
    ASSERT_TRUE(origin.has_value());
    EXPECT_EQ(origin->number, 5);
    EXPECT_EQ(origin->title, QStringLiteral("前のデータ"));
}

// A set cut short on its medium: the user reads in Japanese that the backup file,
// named as it lies on the medium, is damaged; no work copy is named.
TEST_F(RestoreTest, ATruncatedSetIsNamedAsADamagedBackupFile)
{
    const QByteArray piece = testsupport::readBytes(dest + QStringLiteral("/Zk_Kl_Bk.000"));
    testsupport::writeBytes(dest + QStringLiteral("/Zk_Kl_Bk.000"), piece.left(piece.size() * 2 / 3));
    KAN_BAKREST w;
    restore(w);
    const QString shown = ui::script::prompts().back();
    EXPECT_EQ(shown, damagedText());
    EXPECT_FALSE(shown.contains(QStringLiteral(".restore-")));
    for (const char* english : {"Truncated", "needed", "bytes", "available"})
        EXPECT_FALSE(shown.contains(QString::fromLatin1(english), Qt::CaseInsensitive)) << english;
    expectTargetUnchanged();
}

TEST_F(RestoreTest, AHostileArchiveIsRefused)
{
    const QString payload = path(QStringLiteral("payload.txt"));
    testsupport::writeBytes(payload, "x");
    for (const QString& name : {QStringLiteral("../escaped.txt"), QStringLiteral("sub/inner.txt")}) {
        const QString lzh = path(QStringLiteral("hostile.lzh"));
        QFile::remove(lzh);
        ASSERT_TRUE(archive::writeLha(lzh, {{payload, QStringLiteral("kl_01.MDB"), false}, {payload, name, false}}).ok);
        QFile::remove(dest + QStringLiteral("/Zk_Kl_Bk.000"));
        QFile::copy(lzh, dest + QStringLiteral("/Zk_Kl_Bk.000"));
        ui::script::reset();
        KAN_BAKREST w;
        restore(w);
        EXPECT_TRUE(ui::script::prompts().back().startsWith(QStringLiteral("復元に失敗しました。")))
            << name.toStdString();
        expectTargetUnchanged();
        EXPECT_FALSE(QFileInfo::exists(dataFolder() + QStringLiteral("/escaped.txt")));
        EXPECT_FALSE(QFileInfo::exists(folderOf(5) + QStringLiteral("/sub")));
    }
}

}  // namespace

}  // namespace KAN_BAKREST_refusal_test
