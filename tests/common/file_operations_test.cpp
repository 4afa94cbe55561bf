/*
 * Checks copying, deleting, renaming, counting and shell hand-over of files, and the message boxes
 * that go with them, against real files in a temporary folder. Each test lays out its files, calls
 * the function and compares its return code with what is then on disk, in the trash and in the
 * record of boxes shown. Answers to boxes are queued before the call, and the prompts are read
 * back after it. The shell and the free disk space are replaced by hooks that capture a test's
 * local variables, so they have to be taken out again before those variables are gone.
 */
#include "no_trash.h"
#include "own_trash.h"
#include "test_support.h"

#include "common/file_operations.h"
#include "platform/fs/files.h"
#include "platform/fs/path.h"
#include "platform/fs/shell.h"
#include "platform/ui/message.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>
#include <vector>

namespace file_operations_test {

namespace {

// The trash of these tests lies in their own temporary folder: the home and data
// folders point into it.
class FileOperations : public testsupport::AppTest {
protected:
    // The trash is built on appFolder(), so the base class is set up first here and torn down last
    // in TearDown().
    void SetUp() override
    {
        testsupport::AppTest::SetUp();
        trash_.emplace(appFolder());
    }
    void TearDown() override
    {
        trash_.reset();
        // An empty hook replaces the one a test may have set. That one holds references to the
        // test's locals, so a later shell call through it would touch variables that no longer
        // exist.
        fs::setShellHook({});
        testsupport::AppTest::TearDown();
    }
    // Lists hidden entries and folders too, so a leftover beside the expected files makes a
    // comparison fail. QDir sorts by name ignoring case by default, and the expected lists are
    // written in that order.
    QStringList names(const QString& folder) const
    {
        return QDir(path(folder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // Optional so that it can be built after the base class's SetUp() and destroyed before its
    // TearDown().
    std::optional<testsupport::OwnTrash> trash_;
};

TEST_F(FileOperations, CopyFileReplacesAndDeleteFilesTakesFilesOnly)
{
    ASSERT_TRUE(testsupport::writeBytes(path(QStringLiteral("src.MDB")), "new"));
    ASSERT_TRUE(testsupport::writeBytes(path(QStringLiteral("out/kl_01.MDB")), "old"));
    // Source and target are spelled in another case, and the target with a backslash; both must
    // still find the files on disk. The result is -1 for success and 0 for failure.
    EXPECT_EQ(ZkGlobal::CopyFile(path(QStringLiteral("SRC.mdb")), path(QStringLiteral("out\\KL_01.mdb"))), -1);
    EXPECT_EQ(testsupport::readBytes(path(QStringLiteral("out/kl_01.MDB"))), QByteArray("new"));
    // The replaced file keeps its spelling on disk, and no second KL_01.mdb appears beside it.
    EXPECT_EQ(names(QStringLiteral("out")), QStringList{QStringLiteral("kl_01.MDB")});
    EXPECT_EQ(ZkGlobal::CopyFile(path(QStringLiteral("missing")), path(QStringLiteral("out/x"))), 0);
    // A target in a folder that does not exist is a failure, just like the missing source above.
    EXPECT_EQ(ZkGlobal::CopyFile(path(QStringLiteral("src.MDB")), path(QStringLiteral("nofolder/x"))), 0);

    ASSERT_TRUE(testsupport::writeBytes(path(QStringLiteral("w/a.txt")), ""));
    ASSERT_TRUE(testsupport::writeBytes(path(QStringLiteral("w/B.TXT")), ""));
    ASSERT_TRUE(testsupport::writeBytes(path(QStringLiteral("w/locked.txt")), ""));
    ASSERT_TRUE(testsupport::writeBytes(path(QStringLiteral("w/keep.dat")), ""));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("w/dir.txt"))));
    // On Unix, removing a file depends on the rights of its folder, not on its own. That
    // locked.txt survives therefore shows that DeleteFiles itself respects the read-only state.
    QFile::setPermissions(path(QStringLiteral("w/locked.txt")), QFileDevice::ReadOwner);
    // Four entries match the pattern: a.txt, B.TXT, locked.txt and dir.txt. Only the first two go,
    // since the third is read-only and the fourth is a folder.
    ZkGlobal::DeleteFiles(path(QStringLiteral("W/*.txt")));
    EXPECT_EQ(names(QStringLiteral("w")),
              (QStringList{QStringLiteral("dir.txt"), QStringLiteral("keep.dat"), QStringLiteral("locked.txt")}));
    DAV_EVI::DeleteFileQuietly(path(QStringLiteral("w/KEEP.DAT")));
    DAV_EVI::DeleteFileQuietly(path(QStringLiteral("w/none.*")));   // nothing matches: no error
    DAV_EVI::DeleteFileQuietly(path(QStringLiteral("w/dir.txt")));  // never a folder
    EXPECT_EQ(names(QStringLiteral("w")), (QStringList{QStringLiteral("dir.txt"), QStringLiteral("locked.txt")}));
}

TEST_F(FileOperations, ShellCopyRenameAndDelete)
{
    using namespace MduFileOperation;
    ASSERT_TRUE(testsupport::writeBytes(path(QStringLiteral("s/012_1.txt")), "1"));
    ASSERT_TRUE(testsupport::writeBytes(path(QStringLiteral("s/012_2.txt")), "2"));
    ASSERT_TRUE(testsupport::writeBytes(path(QStringLiteral("s/sub/inner.txt")), "i"));
    ASSERT_TRUE(testsupport::writeBytes(path(QStringLiteral("t/012_1.txt")), "old"));

    // The pattern matches whatever the case, and the "old" t/012_1.txt is replaced without a
    // question because of FlagNoConfirmation.
    EXPECT_EQ(CopyFiles(path(QStringLiteral("S/*.TXT")), path(QStringLiteral("t")), FlagNoConfirmation), ResultOk);
    EXPECT_EQ(testsupport::readBytes(path(QStringLiteral("t/012_1.txt"))), QByteArray("1"));
    // With a pattern as the source, a target that does not exist yet is made as a folder, and both
    // files land in it.
    EXPECT_EQ(CopyFiles(path(QStringLiteral("s/*.txt")), path(QStringLiteral("new")), FlagNoConfirmation), ResultOk);
    EXPECT_EQ(names(QStringLiteral("new")), (QStringList{QStringLiteral("012_1.txt"), QStringLiteral("012_2.txt")}));
    // A folder copied to an existing folder goes inside it under its own name, with its
    // subfolders: s becomes t/s.
    EXPECT_EQ(CopyFiles(path(QStringLiteral("s")), path(QStringLiteral("t")), FlagNoConfirmation), ResultOk);
    EXPECT_EQ(testsupport::readBytes(path(QStringLiteral("t/s/sub/inner.txt"))), QByteArray("i"));
    // With one file as the source, a target that does not exist is taken as the new file's name,
    // unlike the pattern case above.
    EXPECT_EQ(CopyFiles(path(QStringLiteral("s/012_2.txt")), path(QStringLiteral("t/copy.txt")), FlagNoConfirmation),
              ResultOk);
    EXPECT_EQ(testsupport::readBytes(path(QStringLiteral("t/copy.txt"))), QByteArray("2"));
    // Failures report failure.
    EXPECT_EQ(CopyFiles(path(QStringLiteral("s/none.txt")), path(QStringLiteral("t")), FlagNoConfirmation),
              ResultNotFound);
    // Here x and x/y are both missing. The result differs from ResultNotFound, so a caller can
    // tell a bad target from a missing source.
    EXPECT_EQ(CopyFiles(path(QStringLiteral("s/012_2.txt")), path(QStringLiteral("x/y/z.txt")), FlagNoConfirmation),
              ResultPathNotFound);
    // ShellCopyFiles reports only -1 or 0, so an empty source and a source that matches nothing
    // look the same to its caller.
    EXPECT_EQ(ZkGlobal::ShellCopyFiles(QString(), path(QStringLiteral("t"))), 0);
    EXPECT_EQ(ZkGlobal::ShellCopyFiles(path(QStringLiteral("s/none.txt")), path(QStringLiteral("t"))), 0);
    EXPECT_EQ(ZkGlobal::ShellCopyFiles(path(QStringLiteral("s/012_1.txt")), path(QStringLiteral("t/again.txt"))), -1);

    EXPECT_EQ(
        RenameFiles(path(QStringLiteral("t/copy.txt")), path(QStringLiteral("t/renamed.txt")), FlagNoConfirmation),
        ResultOk);
    // Only the case changes. A lookup that ignores case finds the source itself under the new
    // name, and that must not count as a clash.
    EXPECT_EQ(
        RenameFiles(path(QStringLiteral("t/renamed.txt")), path(QStringLiteral("t/RENAMED.TXT")), FlagNoConfirmation),
        ResultOk);
    EXPECT_EQ(RenameFiles(path(QStringLiteral("t/missing")), path(QStringLiteral("t/x")), FlagNoConfirmation),
              ResultNotFound);
    // contains() compares case exactly, so these two lines prove that the spelling on disk really
    // changed.
    EXPECT_TRUE(names(QStringLiteral("t")).contains(QStringLiteral("RENAMED.TXT")));
    EXPECT_FALSE(names(QStringLiteral("t")).contains(QStringLiteral("renamed.txt")));

    // Work areas are cleared for good; the user's files go to the trash.
    EXPECT_EQ(DeleteFiles(path(QStringLiteral("new/*.*")), FlagNoConfirmation | FlagSilent), ResultOk);
    EXPECT_EQ(names(QStringLiteral("new")), QStringList());
    EXPECT_EQ(DeleteFiles(path(QStringLiteral("t/s")), FlagNoConfirmation | FlagAllowUndo), ResultOk);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("t/s"))));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("home/data/Trash/files/s/sub/inner.txt"))).isFile());
    EXPECT_EQ(DeleteFiles(path(QStringLiteral("t/none*")), FlagNoConfirmation | FlagAllowUndo), ResultNotFound);
}

TEST_F(FileOperations, DeleteWithoutATrashSaysItWasPermanent)
{
    // A plain file stands where the data folder's parent would be, so no folder can be made below
    // it and the trash has nowhere to live.
    ASSERT_TRUE(testsupport::writeBytes(path(QStringLiteral("home/blocker")), ""));
    qputenv("XDG_DATA_HOME", path(QStringLiteral("home/blocker/data")).toLocal8Bit());
    ASSERT_TRUE(testsupport::writeBytes(path(QStringLiteral("usb/a.txt")), ""));
    ASSERT_TRUE(testsupport::writeBytes(path(QStringLiteral("usb/b.txt")), ""));
    // The files are deleted all the same, but the result is not ResultOk, so the caller can tell
    // the user that they cannot be brought back.
    EXPECT_EQ(MduFileOperation::DeleteFiles(path(QStringLiteral("usb/*.txt")), 80),
              MduFileOperation::ResultDeletedPermanently);
    EXPECT_EQ(names(QStringLiteral("usb")), QStringList());
}

TEST_F(FileOperations, CountMatchingFiles)
{
    // Three files lie directly in d#1 and three below it. The # in the folder's name is also the
    // pattern sign for a digit, so the counts hold only if the folder is taken literally.
    for (const char* f : {"d#1/kl_01.MDB", "d#1/kl_012_h.mdb", "d#1/readme.txt", "d#1/0001/kl_01.MDB",
                          "d#1/0001/x/y.MDB", "d#1/0002/z.txt"})
        ASSERT_TRUE(testsupport::writeBytes(path(QString::fromUtf8(f)), ""));
    // recurse is -1 to count in subfolders as well and 0 for the folder alone; count is the
    // expected number.
    struct Case {
        QString folder;
        int recurse;
        const char* pattern;
        qint32 count;
    };
    // For *.MDB the folder alone gives kl_01.MDB and kl_012_h.mdb, so 2; the subfolders add
    // 0001/kl_01.MDB and 0001/x/y.MDB, so 4. An empty pattern counts every file, 3 or 6. In
    // KL_###_H.MDB each # stands for one digit, which fits only kl_012_h.mdb. A missing or empty
    // folder gives 0, not an error.
    const Case cases[] = {
        {path(QStringLiteral("d#1")), 0, "*.MDB", 2},
        {path(QStringLiteral("d#1")), -1, "*.MDB", 4},
        {path(QStringLiteral("D#1")), -1, "*.MDB", 4},  // any spelling of the folder
        {path(QStringLiteral("d#1")), -1, "", 6},
        {path(QStringLiteral("d#1")), 0, "", 3},
        {path(QStringLiteral("d#1")), -1, "*.mdb", 0},  // names are upper-cased, the pattern is not
        {path(QStringLiteral("d#1")), -1, "KL_###_H.MDB", 1},
        {path(QStringLiteral("missing")), -1, "*.MDB", 0},
        {QString(), -1, "*.MDB", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MduFileOperation::CountMatchingFiles(c.folder, c.recurse, QString::fromUtf8(c.pattern)), c.count)
            << c.folder.toStdString() << " " << c.recurse << " " << c.pattern;
}

TEST_F(FileOperations, ShellHandOverAndFreeSpace)
{
    ASSERT_TRUE(testsupport::writeBytes(path(QStringLiteral("report.pdf")), "%PDF"));
    std::vector<std::pair<fs::ShellVerb, QUrl>> seen;
    bool accept = true;
    // Records each request instead of opening anything. accept is captured by reference, so
    // changing it later changes the answer to the next request.
    fs::setShellHook([&](fs::ShellVerb verb, const QUrl& url) {
        seen.emplace_back(verb, url);
        return accept;
    });
    // The results follow the Windows ShellExecute convention: above 32 is success, 2 a file not
    // found, 31 no program for the file.
    EXPECT_GT(MduFileOperation::OpenWithShell(nullptr, path(QStringLiteral("REPORT.pdf")), 1), 32);
    EXPECT_EQ(MduFileOperation::OpenWithShell(nullptr, path(QStringLiteral("none.pdf")), 1), 2);
    MduFileOperation::ExploreFolder(nullptr, appFolder());
    accept = false;
    EXPECT_EQ(MduFileOperation::OpenWithShell(nullptr, path(QStringLiteral("report.pdf")), 1), 31);
    // Four calls leave three records: the missing none.pdf is turned down before the shell is
    // asked. This is an ASSERT because the next lines index into seen.
    ASSERT_EQ(seen.size(), 3u);
    // The file was asked for as REPORT.pdf, but the shell receives the spelling found on disk.
    EXPECT_EQ(seen[0], std::make_pair(fs::ShellVerb::Open, QUrl::fromLocalFile(path(QStringLiteral("report.pdf")))));
    EXPECT_EQ(seen[1], std::make_pair(fs::ShellVerb::Explore, QUrl::fromLocalFile(appFolder())));

    // The path of a file will do as well as that of a folder. A drive that cannot be found counts
    // as having 0 bytes free.
    EXPECT_GT(MduFileOperation::GetDiskFreeSpace(path(QStringLiteral("report.pdf"))), 0.0);
    EXPECT_EQ(MduFileOperation::GetDiskFreeSpace(QStringLiteral("Q:\\no\\drive")), 0.0);
    EXPECT_EQ(GLOBAL::IsDiskSpaceShort(appFolder(), path(QStringLiteral("report.pdf"))), 0);
    // -1 means too little room, which is also the answer for a drive that does not exist.
    EXPECT_EQ(GLOBAL::IsDiskSpaceShort(QStringLiteral("Q:\\"), path(QStringLiteral("report.pdf"))), -1);
}

// One row for the test below: the state before the copy, the answers queued for the boxes, and the
// expected result, box texts, box titles and target content.
struct PromptCase {
    const char* name;
    bool targetExists;
    const char* target;  // relative to the application folder
    const char* source;
    // -1 asks before an existing target is replaced, 0 replaces it without asking. Error boxes
    // appear in either case.
    int ask;
    std::vector<int> answers;
    int result;
    std::vector<QString> prompts;
    std::vector<QString> titles;
    QByteArray targetAfter;  // empty: not checked
};

TEST_F(FileOperations, CopyFileWithPromptAnswers)
{
    const QString crlf = QStringLiteral("\r\n");
    const QString overwrite =
        QStringLiteral("既に同名のファイルが存在しています。") + crlf + QStringLiteral("上書きしても良いですか？");
    // A failure's box names the file the copy was to make.
    const QString pathMissing = QStringLiteral("「") + path(QStringLiteral("nofolder/out.txt")) + QStringLiteral("」") +
                                crlf + crlf + QStringLiteral("パスが見つかりません。") + crlf + crlf +
                                QStringLiteral(" 継続しますか？");
    const QString failed = QStringLiteral(" 正常に複写できませんでした。");
    // Yes in an error box tries the copy again, so Yes then No on the missing folder shows the
    // same box twice, followed by the closing failure box. A missing source gets a single box and
    // no retry, so that row queues no answers.
    const PromptCase cases[] = {
        {"new target", false, "t/out.txt", "src.txt", -1, {}, -1, {}, {}, "new"},
        {"existing target, No",
         true,
         "t/out.txt",
         "src.txt",
         -1,
         {ui::vbNo},
         0,
         {overwrite, QStringLiteral(" 処理は中断します。")},
         {QStringLiteral("複写確認"), QStringLiteral("複写中止")},
         "old"},
        {"existing target, Yes",
         true,
         "t/out.txt",
         "src.txt",
         -1,
         {ui::vbYes},
         -1,
         {overwrite},
         {QStringLiteral("複写確認")},
         "new"},
        {"existing target, no question asked", true, "t/out.txt", "src.txt", 0, {}, -1, {}, {}, "new"},
        {"missing folder, Yes then No",
         false,
         "nofolder/out.txt",
         "src.txt",
         -1,
         {ui::vbYes, ui::vbNo},
         0,
         {pathMissing, pathMissing, failed},
         {QStringLiteral("複写エラー"), QStringLiteral("複写エラー"), QStringLiteral("複写エラー")},
         ""},
        {"target is a folder",
         false,
         "t/folder",
         "src.txt",
         0,
         {ui::vbNo},
         0,
         {QStringLiteral("「") + path(QStringLiteral("t/folder")) + QStringLiteral("」") + crlf + crlf +
              QStringLiteral("パス名が無効です。") + crlf + crlf + QStringLiteral(" 継続しますか？"),
          failed},
         {QStringLiteral("複写エラー"), QStringLiteral("複写エラー")},
         ""},
        {"missing source",
         false,
         "t/out.txt",
         "none.txt",
         -1,
         {},
         0,
         {QStringLiteral("ファイルが見つかりません。") + crlf + QStringLiteral("が発生しました。")},
         {QStringLiteral("複写エラー")},
         ""},
    };
    ASSERT_TRUE(testsupport::writeBytes(path(QStringLiteral("src.txt")), "new"));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("t/folder"))));
    for (const auto& c : cases) {
        // Earlier rows leave t/out.txt behind, so it is removed first and written again only for
        // rows that need an existing target.
        QFile::remove(path(QStringLiteral("t/out.txt")));
        if (c.targetExists) {
            ASSERT_TRUE(testsupport::writeBytes(path(QStringLiteral("t/out.txt")), "old"));
        }
        // Clears the answers and boxes of the row before. It has to come before the new answers
        // are queued, or they would be lost.
        ui::script::reset();
        for (int a : c.answers) ui::script::answer(a);
        EXPECT_EQ(
            DAV_EVI::CopyFileWithPrompt(path(QString::fromUtf8(c.source)), path(QString::fromUtf8(c.target)), c.ask),
            c.result)
            << c.name;
        // The whole list is compared, so one box too many fails the row just as a missing one
        // does.
        EXPECT_EQ(ui::script::prompts(), c.prompts) << c.name;
        std::vector<QString> titles;
        for (const auto& s : ui::script::shown()) titles.push_back(s.title);
        EXPECT_EQ(titles, c.titles) << c.name;
        if (!c.targetAfter.isEmpty()) {
            EXPECT_EQ(testsupport::readBytes(path(QString::fromUtf8(c.target))), c.targetAfter) << c.name;
        }
    }
    // Question boxes ask Yes/No; the closing boxes carry the stop icon.
    ui::script::reset();
    ASSERT_TRUE(testsupport::writeBytes(path(QStringLiteral("t/out.txt")), "old"));
    ui::script::answer(ui::vbNo);
    DAV_EVI::CopyFileWithPrompt(path(QStringLiteral("src.txt")), path(QStringLiteral("t/out.txt")), -1);
    // Answering No shows two boxes, the question and then the notice that the copy stops. The size
    // is asserted because both are indexed below.
    ASSERT_EQ(ui::script::shown().size(), 2u);
    EXPECT_EQ(ui::script::shown()[0].buttons, ui::vbQuestion | ui::vbYesNo);
    EXPECT_EQ(ui::script::shown()[1].buttons, ui::vbCritical);
}

// A copy over a file of the user's keeps what it replaces: the earlier file goes to
// the trash; where no trash takes it, the question of replacing it is followed by the
// one question of a file lost for good, whose いいえ leaves it. A copy that asks
// nothing (its caller asked) still keeps it where a trash takes it.
TEST_F(FileOperations, CopyFileWithPromptKeepsTheFileItReplaces)
{
    // trash says whether a trash takes files in this row, lossAsked whether the question about a
    // permanent loss is expected, after what the target then holds, and inTrash whether the old
    // file lies in the trash.
    struct Case {
        const char* name;
        bool trash;
        int ask;
        std::vector<int> answers;
        int result;
        bool lossAsked;
        QByteArray after;
        bool inTrash;
    };
    const QString target = path(QStringLiteral("desk/bundle.lzh"));
    const QString crlf = QStringLiteral("\r\n");
    const QString overwrite =
        QStringLiteral("既に同名のファイルが存在しています。") + crlf + QStringLiteral("上書きしても良いですか？");
    const Case cases[] = {
        {"trash, はい", true, -1, {ui::vbYes}, -1, false, "new", true},
        {"no trash, はい, はい", false, -1, {ui::vbYes, ui::vbYes}, -1, true, "new", false},
        {"no trash, はい, いいえ", false, -1, {ui::vbYes, ui::vbNo}, 0, true, "old", false},
        {"trash, nothing asked", true, 0, {}, -1, false, "new", true},
        {"no trash, nothing asked", false, 0, {}, -1, false, "new", false},
    };
    ASSERT_TRUE(testsupport::writeBytes(path(QStringLiteral("src.lzh")), "new"));
    const QString trashed = path(QStringLiteral("home/data/Trash/files/bundle.lzh"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A trashed file leaves its content under files and a record under info. Both go, so that
        // the next row's file can take the plain name bundle.lzh again, which the check below
        // looks for.
        QFile::remove(trashed);
        QFile::remove(path(QStringLiteral("home/data/Trash/info/bundle.lzh.trashinfo")));
        ASSERT_TRUE(testsupport::writeBytes(target, "old"));
        // Lives until the end of this pass, so a row without a trash does not affect the next one.
        std::optional<testsupport::TrashTakesNothing> away;
        if (!c.trash) {
            away.emplace(appFolder(), testsupport::NoTrash::None);
            ASSERT_TRUE(away->ok());
        }
        ui::script::reset();
        for (int a : c.answers) ui::script::answer(a);
        EXPECT_EQ(DAV_EVI::CopyFileWithPrompt(path(QStringLiteral("src.lzh")), target, c.ask), c.result);
        // The expected boxes follow from the row. For "no trash, はい, いいえ" they are the overwrite
        // question, the loss question and the closing notice, in that order.
        std::vector<QString> prompts;
        if (c.ask == -1) prompts.push_back(overwrite);
        if (c.lossAsked) prompts.push_back(testsupport::permanentDeletionQuestion({target}));
        if (c.result == 0) prompts.push_back(QStringLiteral(" 処理は中断します。"));
        EXPECT_EQ(ui::script::prompts(), prompts);
        EXPECT_EQ(testsupport::readBytes(target), c.after);
        EXPECT_EQ(QFileInfo::exists(trashed), c.inTrash);
        if (c.inTrash) {
            EXPECT_EQ(testsupport::readBytes(trashed), QByteArray("old"));
        }
    }
}

// The error box names a full disk where a run writes: by the error's own number,
// or where the disk has less room left than what the run brings; with the sizes it
// knows. Elsewhere, and for a missing medium, the number is said as it was.
TEST_F(FileOperations, AFullDiskWhereARunWritesIsNamedWithItsSizes)
{
    const QString folder = path(QStringLiteral("data"));
    QDir().mkpath(folder);
    // The box shows the folder resolved, cleaned and with native separators, so the expected text
    // is built in the same way.
    const QString at = QDir::toNativeSeparators(QDir::cleanPath(fs::resolve(folder)));
    qint64 free = 0;
    // Reports the current value of free for whatever path is asked, so each row sets its own free
    // space through that variable.
    fs::setFreeBytesHook([&](const QString&) -> std::optional<qint64> { return free; });
    const QString head = QStringLiteral("ディスクの空き容量が足りません。\r\n場所：") + at;
    // error is the number to explain, bringing the bytes the run is to write, free the bytes left
    // on the disk, and writing whether a run is registered at all.
    struct Case {
        long error;
        qint64 bringing;
        qint64 free;
        bool writing;
        QString reason;
    };
    const std::vector<Case> cases{
        // The engine's full disk, the system's: named; what is brought said only where
        // it is more than is free.
        {3026, 1000, 5000, true, head + QStringLiteral("\r\n空き容量：5,000 バイト\r\n\r\n")},
        {61, 9000, 5000, true, head + QStringLiteral("\r\n必要な容量：9,000 バイト\r\n空き容量：5,000 バイト\r\n\r\n")},
        // Any failed write with less room than it brings.
        {3075, 9000, 5000, true,
         head + QStringLiteral("\r\n必要な容量：9,000 バイト\r\n空き容量：5,000 バイト\r\n\r\n")},
        // Room enough: the error as it is.
        {3075, 1000, 5000, true, QStringLiteral("エラー番号 3075が発生しました。")},
        {71, 9000, 5000, true, QStringLiteral("ディスクがセットされていません！")},
        // No run writing: nothing to name.
        {3026, 9000, 5000, false, QStringLiteral("エラー番号 3026が発生しました。")},
    };
    for (const Case& c : cases) {
        free = c.free;
        // A run counts as writing for as long as its WritingInto object lives. The optional leaves
        // it out for the row without a run and ends it with each pass.
        std::optional<MduFileOperation::WritingInto> writing;
        if (c.writing) writing.emplace(folder, c.bringing);
        EXPECT_EQ(MduFileOperation::OpenErrorReason(c.error), c.reason) << c.error << " " << c.bringing;
    }
    // The innermost run stands, and the outer one again once it is over.
    free = 5000;
    {
        const MduFileOperation::WritingInto outer(folder, 9000);
        {
            // The inner run brings 10 bytes into 5,000 free, so error 3075 is given as it is. Once
            // it ends, the outer run's 9,000 bytes count again and the full disk is named.
            const MduFileOperation::WritingInto inner(folder, 10);
            EXPECT_EQ(MduFileOperation::OpenErrorReason(3075), QStringLiteral("エラー番号 3075が発生しました。"));
        }
        EXPECT_TRUE(MduFileOperation::OpenErrorReason(3075).startsWith(head));
    }
    // The hook refers to the local variable free, and TearDown() clears only the shell hook, so it
    // has to be removed here.
    fs::setFreeBytesHook({});
}

}  // namespace

}  // namespace file_operations_test
