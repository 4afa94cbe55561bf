/*
 * Checks the path helpers that several namespaces offer side by side, some under the same name.
 * The first tests work on text alone, with Windows and Unix separators mixed; the later ones need
 * the disk and use folders made under the test's own path. Yes and no come back as -1 and 0. The
 * two functions for making a folder tree get separate tests, since their answers for a relative
 * path are checked in only one of them.
 */
#include "test_support.h"

#include "common/paths.h"
#include "platform/fs/files.h"
#include "platform/fs/path.h"
#include "platform/vb/error.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace paths_test {

namespace {

using Paths = testsupport::AppTest;

TEST(PathTexts, Scans)
{
    // The separator added by the code is the platform's own, so the expected texts are built with
    // it and not with a fixed character.
    const QString sep = fs::separator();
    // op picks the function in the chain of comparisons below, so a new kind of case needs a
    // branch there too.
    struct Case {
        const char* op;
        QString in;
        QString out;
    };
    // The similar helpers differ in detail. For kl_01.MDB, which has no separator, name returns
    // the whole text and namePart nothing. For C:\x\y.txt, folderPart keeps the closing separator,
    // while folder drops it. Either kind of separator counts, and the last one decides: D:\x/y\z
    // has the folder D:\x/y. For root, a lone letter is made into a drive in upper case, but
    // d:\data keeps its lower-case letter.
    const Case cases[] = {
        {"trail", QStringLiteral("C:\\data"), QStringLiteral("C:\\data") + sep},
        {"trail", QStringLiteral("C:\\data\\"), QStringLiteral("C:\\data\\")},
        {"trail", QStringLiteral("C:\\data\\ "), QStringLiteral("C:\\data\\ ")},
        {"trail", QStringLiteral("/srv/data/"), QStringLiteral("/srv/data/")},
        {"trail", QStringLiteral("/srv/data"), QStringLiteral("/srv/data") + sep},
        {"trail", QString(), sep},
        {"name", QStringLiteral("C:\\abc"), QStringLiteral("abc")},
        {"folder", QStringLiteral("C:\\abc"), QStringLiteral("C:")},
        {"name", QStringLiteral("C:\\a\\"), QString()},
        {"folder", QStringLiteral("C:\\a\\"), QStringLiteral("C:\\a")},
        {"name", QStringLiteral("\\"), QStringLiteral("\\")},
        {"folder", QStringLiteral("\\"), QString()},
        {"name", QStringLiteral("kl_01.MDB"), QStringLiteral("kl_01.MDB")},
        {"folder", QStringLiteral("kl_01.MDB"), QString()},
        {"name", QStringLiteral("/srv/DATA/0001/kl_01.MDB"), QStringLiteral("kl_01.MDB")},
        {"folder", QStringLiteral("/srv/DATA/0001/kl_01.MDB"), QStringLiteral("/srv/DATA/0001")},
        {"folder", QStringLiteral("D:\\x/y\\z"), QStringLiteral("D:\\x/y")},
        {"namePart", QStringLiteral("kl_01.MDB"), QString()},
        {"namePart", QStringLiteral("C:\\x\\y.txt"), QStringLiteral("y.txt")},
        {"folderPart", QStringLiteral("C:\\x\\y.txt"), QStringLiteral("C:\\x\\")},
        {"folderPart", QStringLiteral("/x/y.txt"), QStringLiteral("/x/")},
        {"folderPart", QStringLiteral("y.txt"), QString()},
        {"ext", QStringLiteral("archive.tar.gz"), QStringLiteral("gz")},
        {"ext", QStringLiteral("name."), QString()},
        {"ext", QStringLiteral("C:\\dir.x\\file"), QString()},
        {"ext", QStringLiteral("C:\\ver1.2\\data"), QString()},
        {"ext", QStringLiteral("README"), QStringLiteral("README")},
        {"noext", QStringLiteral("C:\\ver1.2\\data"), QStringLiteral("C:\\ver1")},
        {"noext", QStringLiteral("C:\\dir.x\\file"), QStringLiteral("C:\\dir")},
        {"noext", QStringLiteral(".profile"), QString()},
        {"noext", QStringLiteral("kl_01.MDB"), QStringLiteral("kl_01")},
        {"noext", QStringLiteral("data"), QStringLiteral("data")},
        {"root", QStringLiteral("c"), QStringLiteral("C:\\")},
        {"root", QStringLiteral("d:\\data"), QStringLiteral("d:\\")},
        {"root", QStringLiteral("C:"), QString()},
        {"root", QStringLiteral("\\\\server\\share"), QString()},
        {"root", QStringLiteral("data/x"), QString()},
    };
    for (const auto& c : cases) {
        // As a std::string the name is compared by content; two char pointers would be compared by
        // address.
        const std::string op = c.op;
        QString got;
        if (op == "trail") got = ZkGlobal::AddTrailingBackslash(c.in);
        else if (op == "name") got = MduFileOperation::GetFileName(c.in);
        else if (op == "folder") got = MduFileOperation::GetFolderName(c.in);
        else if (op == "namePart") got = MduFileOperation::GetFileNamePart(c.in);
        else if (op == "folderPart") got = DAV_EVI::GetFolderPart(c.in);
        else if (op == "ext") got = ZkGlobal::GetFileExtension(c.in);
        else if (op == "noext") {
            // Two namespaces have a RemoveExtension(), and both must give the same answer for each
            // noext case.
            got = DAV_EVI::RemoveExtension(c.in);
            EXPECT_EQ(MduFileOperation::RemoveExtension(c.in), got);
        } else if (op == "root") got = MduFileOperation::GetDriveRoot(c.in);
        EXPECT_EQ(got, c.out) << c.op << "(" << c.in.toStdString() << ")";
    }
    // The folders at the end do not exist, so the root has to come from the part of the path that
    // does. It depends on the machine and is therefore asked of QStorageInfo.
    EXPECT_EQ(MduFileOperation::GetDriveRoot(QDir::tempPath() + QStringLiteral("/no/such")),
              QStorageInfo(QDir::tempPath()).rootPath());
}

TEST(PathTexts, AnsiLengthOverflowsPast32767)
{
    // The length is in code page bytes, not characters: 2 + 2 + 1 = 5.
    EXPECT_EQ(MduFileOperation::GetAnsiLength(QStringLiteral("漢字a")), 5);
    EXPECT_EQ(MduFileOperation::GetAnsiLength(QString(32767, u'a')), 32767);
    try {
        // 16,384 characters of two bytes make 32,768, one more than a signed 16-bit number holds.
        // The text itself is only half as long, so a check on the number of characters would miss
        // it.
        MduFileOperation::GetAnsiLength(QString(16384, QChar(0x6F22)));  // 32,768 bytes
        FAIL() << "no overflow";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number(), vb::err::Overflow);
    }
}

TEST_F(Paths, ExistenceTests)
{
    ASSERT_TRUE(testsupport::writeBytes(path(QStringLiteral("DATA/kl_FILE.MDB")), "x"));
    // The expected answers are -1 or 0. One column may serve several functions: zkFile is compared
    // with two and folder with three, so these must agree with each other.
    struct Case {
        QString path;
        int zkFile, mduFile, folder;
    };
    // A file is not a folder and a folder is not a file, so no path gets -1 in both kinds of
    // column. A trailing separator still names the folder. A missing drive and an empty path are
    // plain 0, not errors.
    const Case cases[] = {
        {path(QStringLiteral("DATA/kl_FILE.MDB")), -1, -1, 0},
        {path(QStringLiteral("data\\KL_file.mdb")), -1, -1, 0},  // any spelling, either separator
        {path(QStringLiteral("DATA")), 0, 0, -1},
        {path(QStringLiteral("data/")), 0, 0, -1},
        {path(QStringLiteral("DATA/missing.MDB")), 0, 0, 0},
        {QStringLiteral("Q:\\no\\drive"), 0, 0, 0},
        {QString(), 0, 0, 0},
    };
    for (const auto& c : cases) {
        const std::string p = c.path.toStdString();
        EXPECT_EQ(ZkGlobal::FileExists(c.path), c.zkFile) << p;
        EXPECT_EQ(ZkGlobal::IsExistingFile(c.path), c.zkFile) << p;
        EXPECT_EQ(MduFileOperation::FileExists(c.path), c.mduFile) << p;
        EXPECT_EQ(ZkGlobal::FolderExists(c.path), c.folder) << p;
        EXPECT_EQ(ZkGlobal::IsDirectory(c.path), c.folder) << p;
        EXPECT_EQ(MduFileOperation::FolderExists(c.path), c.folder) << p;
    }
}

TEST_F(Paths, FolderTreeWalkingDown)
{
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("a"))));
    // f/b is a file, there to stand in the way where a folder b would be needed.
    ASSERT_TRUE(testsupport::writeBytes(path(QStringLiteral("f/b")), ""));
    struct Case {
        QString path;
        int result;
        QString mustExist;  // a folder that must be there afterwards
    };
    // The cases share one disk and run in order: the second finds a/b because the first made it,
    // and the third meets a tree that is already complete, which still counts as success.
    const Case cases[] = {
        {path(QStringLiteral("a/b/c")), -1, path(QStringLiteral("a/b/c"))},
        {path(QStringLiteral("A\\B\\d")), -1, path(QStringLiteral("a/b/d"))},  // existing levels in any spelling
        {path(QStringLiteral("a/b/c")), -1, path(QStringLiteral("a/b/c"))},    // already there
        {path(QStringLiteral("a/e/")), -1, path(QStringLiteral("a/e"))},       // a trailing separator
        {path(QStringLiteral("f/b/c")), 0, QString()},                         // a file in the way
        {QStringLiteral("Q:\\x\\y"), 0, QString()},                            // missing drive
        {QString(), 0, QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZkGlobal::CreateFolderTree(c.path), c.result) << c.path.toStdString();
        if (!c.mustExist.isEmpty()) {
            EXPECT_TRUE(QFileInfo(c.mustExist).isDir()) << c.mustExist.toStdString();
        }
    }
    EXPECT_EQ(QDir(path(QStringLiteral("a"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("b"), QStringLiteral("e")}));  // no second spelling of b
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("f/b/c"))));
    // Where Q: is an ordinary name, a careless walk down the path would leave a folder called Q:
    // in the current folder.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("Q:")));
}

TEST_F(Paths, FolderTreeClimbingUp)
{
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("a"))));
    ASSERT_TRUE(testsupport::writeBytes(path(QStringLiteral("f/b")), ""));
    // The current folder belongs to the whole process, so it is remembered here and put back after
    // the cases.
    const QString oldCwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(appFolder()));
    struct Case {
        QString path;
        int result;
    };
    // Climbing up needs an existing folder to stop at. a/rel finds a and succeeds; abc/def finds
    // none of its levels and gives 0. An existing folder is a success, an existing file of that
    // name is not.
    const Case cases[] = {
        {path(QStringLiteral("a/b/c")), -1},
        {path(QStringLiteral("A/B/d")), -1},
        {path(QStringLiteral("a")), -1},
        {QStringLiteral("abc/def"), 0},      // relative, none of its levels exists
        {QStringLiteral("a/rel"), -1},       // relative below an existing folder
        {path(QStringLiteral("f/b")), 0},    // the path is a file, not a folder
        {path(QStringLiteral("f/b/c")), 0},  // a file in the way
        {QString(), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(MduFileOperation::CreateFolderTree(c.path), c.result) << c.path.toStdString();
    // EXPECT does not leave the test on a failure, so this line is reached even when a case above
    // goes wrong.
    QDir::setCurrent(oldCwd);
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("a/b/c"))).isDir());
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("a/b/d"))).isDir());
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("a/rel"))).isDir());
    // The call that failed must not leave a part of its tree behind.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("abc"))));
    // A/B/d was made inside the existing a/b, not in a second tree with the other spelling.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("A"))));
}

}  // namespace

}  // namespace paths_test
