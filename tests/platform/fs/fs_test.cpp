#include "no_trash.h"
#include "own_trash.h"
#include "test_support.h"

#include "platform/archive/archive.h"
#include "platform/fs/files.h"
#include "platform/fs/path.h"
#include "platform/fs/process.h"
#include "platform/fs/save_file.h"
#include "platform/fs/shell.h"
#include "platform/fs/wildcard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>
#include <optional>
#include <vector>

#include <unistd.h>

namespace fs_test {

namespace {

TEST(Wildcard, LikeRules)
{
    struct Case {
        const char* text;
        const char* pattern;
        bool match;
    };
    const Case cases[] = {
        {"KL_012_H.MDB", "*.MDB", true},
        {"kl_012_h.mdb", "*.MDB", false},  // letters compare exactly
        {"ABC", "A?C", true},
        {"AC", "A?C", false},
        {"A1C", "A#C", true},
        {"AXC", "A#C", false},
        {"B", "[A-C]", true},
        {"D", "[A-C]", false},
        {"D", "[!A-C]", true},
        {"-", "[!A-C]", true},
        {"X", "[XYZ]", true},
        {"[A", "[A", true},  // "[" without "]" stands for itself
        {"", "*", true},
        {"", "?", false},
        {"/DATA/0001/SUB", "*/DATA/0001*", true},
        {"AAB", "*AB", true},  // backtracking past a first partial match
        {"ABAB", "*AB*AB", true},
        {"ABA", "*AB*AB", false},
        {"漢字.MDB", "??.MDB", true},
        {"ｱ", "[ｱ-ﾝ]", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fs::likeMatch(QString::fromUtf8(c.text), QString::fromUtf8(c.pattern)), c.match)
            << c.text << " like " << c.pattern;
}

TEST(Wildcard, FileSystemRules)
{
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    };
    const Case cases[] = {
        {"kl_012_h.mdb", "*.MDB", true},
        {"Kelst.ini", "kelst.*", true},
        {"README", "*.*", true},
        {"a#1", "a#1", true},
        {"a51", "a#1", false},
        {"kl_012_h.mdb", "KL_???_H.MDB", true},
        {"kl_01.mdb", "KL_???_H.MDB", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fs::fileWildcardMatch(QString::fromUtf8(c.name), QString::fromUtf8(c.pattern)), c.match)
            << c.name << " ~ " << c.pattern;
    EXPECT_TRUE(fs::hasWildcard(u"a*b"));
    EXPECT_FALSE(fs::hasWildcard(u"a#b"));
}

// Runs with a home folder and data folder of its own, so that the trash of the
// test lies inside its temporary folder and nothing reaches the real home.
class FsFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        trash_.emplace(dir_.path());
    }
    void TearDown() override { trash_.reset(); }
    QString path(const char* relative) const { return dir_.path() + u'/' + QString::fromUtf8(relative); }

    QTemporaryDir dir_;
    std::optional<testsupport::OwnTrash> trash_;
};

TEST_F(FsFiles, TrashTakesFilesAndFolders)
{
    ASSERT_TRUE(testsupport::writeBytes(path("work/a.txt"), "a"));
    ASSERT_TRUE(testsupport::writeBytes(path("work/sub/b.txt"), "b"));
    EXPECT_EQ(fs::moveToTrash(path("WORK/A.TXT")), fs::TrashResult::Trashed);
    EXPECT_EQ(fs::moveToTrash(path("work/sub")), fs::TrashResult::Trashed);
    EXPECT_FALSE(QFileInfo::exists(path("work/a.txt")));
    EXPECT_FALSE(QFileInfo::exists(path("work/sub")));
    EXPECT_EQ(testsupport::readBytes(path("home/data/Trash/files/a.txt")), QByteArray("a"));
    EXPECT_EQ(testsupport::readBytes(path("home/data/Trash/files/sub/b.txt")), QByteArray("b"));
    EXPECT_EQ(fs::moveToTrash(path("work/missing.txt")), fs::TrashResult::Failed);
}

TEST_F(FsFiles, WithoutATrashTheDeleteIsPermanentAndSaysSo)
{
    // The data folder cannot be made: a plain file stands in its way.
    ASSERT_TRUE(testsupport::writeBytes(path("home/blocker"), ""));
    qputenv("XDG_DATA_HOME", path("home/blocker/data").toLocal8Bit());
    ASSERT_TRUE(testsupport::writeBytes(path("work/a.txt"), "a"));
    ASSERT_TRUE(testsupport::writeBytes(path("work/sub/b.txt"), "b"));
    const QString cwd = QDir::currentPath();
    const QStringList before = QDir(cwd).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    EXPECT_EQ(fs::moveToTrash(path("work/a.txt")), fs::TrashResult::DeletedPermanently);
    EXPECT_EQ(fs::moveToTrash(path("work/sub")), fs::TrashResult::DeletedPermanently);
    EXPECT_FALSE(QFileInfo::exists(path("work/a.txt")));
    EXPECT_FALSE(QFileInfo::exists(path("work/sub")));
    // Nothing went into the working folder instead.
    EXPECT_EQ(QDir(cwd).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

// A trash that is there but cannot take the entry (its files/ on another file
// system) deletes nothing, and counts as no trash: the caller asks first, as where
// no trash is.
TEST_F(FsFiles, ATrashThatFailsToTakeAnEntryLeavesItInPlace)
{
    const auto elsewhere = testsupport::folderOnAnotherFileSystem(dir_.path(), QStringLiteral("kelst-trash"));
    if (!elsewhere) GTEST_SKIP() << "no second file system for the trash's files";
    ASSERT_TRUE(QDir().mkpath(path("home/data/Trash/info")));
    ASSERT_TRUE(QFile::link(elsewhere->path(), path("home/data/Trash/files")));
    ASSERT_TRUE(testsupport::writeBytes(path("work/a.txt"), "a"));
    ASSERT_TRUE(testsupport::writeBytes(path("work/sub/b.txt"), "b"));
    EXPECT_FALSE(fs::canTrash(path("work/a.txt")));
    EXPECT_EQ(fs::moveToTrash(path("work/a.txt")), fs::TrashResult::NotTaken);
    EXPECT_EQ(fs::moveToTrash(path("work/sub")), fs::TrashResult::NotTaken);
    EXPECT_EQ(testsupport::readBytes(path("work/a.txt")), QByteArray("a"));
    EXPECT_EQ(testsupport::readBytes(path("work/sub/b.txt")), QByteArray("b"));
    EXPECT_TRUE(QDir(elsewhere->path()).isEmpty());
}

// What a start needs to tell a running program's files, and the user's own, from the
// rest.
// Marks a file unchangeable for as long as it lives (chattr, which needs the right
// to do so); ok false where the system refuses.
struct Unchangeable {
    explicit Unchangeable(const QString& file) : file_(file)
    {
        ok = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), file_}) == 0;
    }
    ~Unchangeable()
    {
        if (ok) QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), file_});
    }
    Unchangeable(const Unchangeable&) = delete;
    Unchangeable& operator=(const Unchangeable&) = delete;
    bool ok = false;

private:
    QString file_;
};

// An entry that can be neither moved nor deleted is known before anything moves,
// named with why; the trash is not blamed for it (Failed, not NotTaken), and it
// stays where it was. A folder holding one cannot go either.
TEST_F(FsFiles, AnEntryThatCannotGoIsNamedBeforeAnythingMoves)
{
    ASSERT_TRUE(testsupport::writeBytes(path("keep/stuck.MDB"), "stuck"));
    ASSERT_TRUE(testsupport::writeBytes(path("keep/free.MDB"), "free"));
    Unchangeable mark(path("keep/stuck.MDB"));
    if (!mark.ok) GTEST_SKIP() << "chattr +i is not allowed here";
    const QString why = fs::whyStuck(path("keep/stuck.MDB"));
    EXPECT_EQ(why, QDir::toNativeSeparators(path("keep/stuck.MDB")) +
                       QStringLiteral("：変更も削除もできないように設定されています。"));
    EXPECT_EQ(fs::whyStuck(path("keep/free.MDB")), QString());
    EXPECT_EQ(fs::whyStuck(path("keep/none.MDB")), QString());
    EXPECT_EQ(fs::whyStuck(path("keep")), why);
    EXPECT_EQ(fs::moveToTrash(path("keep/stuck.MDB")), fs::TrashResult::Failed);
    EXPECT_EQ(testsupport::readBytes(path("keep/stuck.MDB")), QByteArray("stuck"));
    // What the trash takes it gives back, its note gone.
    QString there;
    ASSERT_EQ(fs::moveToTrash(path("keep/free.MDB"), &there), fs::TrashResult::Trashed);
    EXPECT_FALSE(QFileInfo::exists(path("keep/free.MDB")));
    EXPECT_TRUE(fs::putBackFromTrash(there, path("keep/free.MDB")));
    EXPECT_EQ(testsupport::readBytes(path("keep/free.MDB")), QByteArray("free"));
    EXPECT_TRUE(QDir(path("home/data/Trash/files")).isEmpty());
    EXPECT_TRUE(QDir(path("home/data/Trash/info")).isEmpty());
}

TEST_F(FsFiles, RunningProcessesAndTheUsersOwnEntries)
{
    EXPECT_TRUE(fs::processRuns(QCoreApplication::applicationPid()));
    QProcess ended;
    ended.start(QStringLiteral("true"), QStringList());
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 pid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    EXPECT_FALSE(fs::processRuns(pid));
    EXPECT_FALSE(fs::processRuns(0));
    ASSERT_TRUE(testsupport::writeBytes(path("mine.txt"), "m"));
    EXPECT_TRUE(fs::ownedByCurrentUser(path("mine.txt")));
    EXPECT_FALSE(fs::ownedByCurrentUser(path("missing.txt")));
    // Another user's entry (only an administrator can make one here).
    ASSERT_TRUE(testsupport::writeBytes(path("theirs.txt"), "t"));
    if (::chown(QFile::encodeName(path("theirs.txt")).constData(), 65534, 65534) == 0) {
        EXPECT_FALSE(fs::ownedByCurrentUser(path("theirs.txt")));
    }
}

TEST_F(FsFiles, TheRootAndWhatLiesDirectlyInItAreNeverDeleted)
{
    struct Case {
        QString path;
        bool isProtected;
    };
    const Case cases[] = {
        {QStringLiteral("/"), true},           {QStringLiteral("/etc"), true},        {QStringLiteral("\\usr"), true},
        {QStringLiteral("/tmp/../etc"), true}, {QStringLiteral("/usr/share"), false}, {path("work/a.txt"), false},
    };
    for (const auto& c : cases) EXPECT_EQ(fs::isProtected(c.path), c.isProtected) << c.path.toStdString();
    EXPECT_FALSE(fs::removePermanently(QStringLiteral("/kelst-no-such-entry")));
    EXPECT_EQ(fs::moveToTrash(QStringLiteral("/")), fs::TrashResult::Failed);
}

TEST_F(FsFiles, CopyReplacesAndReportsWhyItFailed)
{
    ASSERT_TRUE(testsupport::writeBytes(path("src.txt"), "new"));
    ASSERT_TRUE(testsupport::writeBytes(path("dst/Target.txt"), "old"));
    ASSERT_TRUE(QDir().mkpath(path("dst/folder")));
    struct Case {
        const char* source;
        const char* target;
        fs::FileError error;
    };
    const Case cases[] = {
        {"SRC.TXT", "dst/target.txt", fs::FileError::None},
        {"missing.txt", "dst/x.txt", fs::FileError::SourceMissing},
        {"src.txt", "nofolder/x.txt", fs::FileError::PathMissing},
        {"src.txt", "dst/folder", fs::FileError::TargetIsFolder},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fs::copyFile(path(c.source), path(c.target)), c.error) << c.source << " " << c.target;
    EXPECT_EQ(testsupport::readBytes(path("dst/Target.txt")), QByteArray("new"));
    EXPECT_EQ(QDir(path("dst")).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Target.txt")});
}

// The record of temporary files as it stands at a moment, to be put back as a
// kill at that moment leaves it (a run that goes on forgets its names).
class RecordAtCut {
public:
    void take()
    {
        held_.clear();
        const QString folder = recordFolder();
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            held_.emplace_back(QDir(folder).filePath(name), testsupport::readBytes(QDir(folder).filePath(name)));
    }
    void putBack() const
    {
        const QString folder = recordFolder();
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(QDir(folder).filePath(name));
        for (const auto& [file, bytes] : held_) EXPECT_TRUE(testsupport::writeBytes(file, bytes));
    }
    static QString& recordFolder()
    {
        static QString folder;
        return folder;
    }

private:
    std::vector<std::pair<QString, QByteArray>> held_;
};

// A kill inside a copy, as the copy hook lets a test make it: the temporary file
// with the data in it, never renamed, and the record as it was then.
QString copyCutOff(const QString& source, const QString& target)
{
    QString temporary;
    QByteArray inside;
    RecordAtCut record;
    fs::setCopyHook([&](const QString& t, const QString&) {
        temporary = t;
        inside = testsupport::readBytes(t);
        record.take();
    });
    EXPECT_EQ(fs::copyFile(source, target), fs::FileError::None);
    fs::setCopyHook({});
    EXPECT_FALSE(temporary.isEmpty());
    EXPECT_TRUE(testsupport::writeBytes(temporary, inside));
    record.putBack();
    return temporary;
}

// What a copy or a whole-file write cut off leaves beside its target is removed by
// the name written down before the temporary file was made, and nothing else is:
// names that look alike (a six-letter word or a six-digit date after the target's
// name, hidden or not) stay. A name stays written down while its folder is away (a
// medium taken out) and goes once its file has.
TEST_F(FsFiles, OnlyTheTemporaryFilesWrittenDownAreRemoved)
{
    const QString records = path("records");
    RecordAtCut::recordFolder() = records;
    fs::setTemporaryRecordFolder([records] { return records; });
    ASSERT_TRUE(testsupport::writeBytes(path("piece"), QByteArray(100000, 'p')));
    const char* alike[] = {"~Zk_Kl_Bk.000.backup",  ".~Zk_Kl_Bk.000.mine01", "~Zk_Kl_Bk.LST.backup",
                           ".Zk_Kl_Bk.000.backup",  ".~Zk_Kl_Bk.000.before", ".~Zk_Kl_Bk.000.202412",
                           ".~Zk_Kl_Bk.LST.202412", "~Zk_Kl_Bk.000.before"};
    for (const char* name : alike)
        ASSERT_TRUE(testsupport::writeBytes(path("medium/") + QString::fromUtf8(name), "the user's"));
    const QString piece = copyCutOff(path("piece"), path("medium/~Zk_Kl_Bk.000"));
    EXPECT_TRUE(QFileInfo(piece).fileName().startsWith(QStringLiteral(".~Zk_Kl_Bk.000.")));
    EXPECT_EQ(QFileInfo(piece).size(), 100000);
    ASSERT_TRUE(QDir().mkpath(path("data")));
    const QString other = copyCutOff(path("piece"), path("data/Zk_Kl_Bk.000"));

    // Another target's temporary file is not this one's.
    fs::removeCutOffCopies(path("medium/~Zk_Kl_Bk.LST"));
    EXPECT_TRUE(QFileInfo::exists(piece));
    fs::removeCutOffCopies(path("medium/~zk_kl_bk.000"));
    EXPECT_FALSE(QFileInfo::exists(piece));
    EXPECT_TRUE(QFileInfo::exists(other));
    for (const char* name : alike)
        EXPECT_EQ(testsupport::readBytes(path("medium/") + QString::fromUtf8(name)), QByteArray("the user's")) << name;

    // The data folder away: its name stays written down until it is back.
    ASSERT_TRUE(QDir().rename(path("data"), path("away")));
    EXPECT_TRUE(fs::removeRecordedTemporaries().isEmpty());
    ASSERT_TRUE(QDir().rename(path("away"), path("data")));
    EXPECT_TRUE(QFileInfo::exists(other));
    EXPECT_TRUE(fs::removeRecordedTemporaries().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(other));
    // Every name gone with its file, and the finished copies' names with them.
    EXPECT_TRUE(QDir(records).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // A whole-file write leaves nothing beside its target, and a file no name was
    // written down for stays, whatever its name.
    ASSERT_TRUE(fs::writeFileReplacing(path("medium/~Zk_Kl_Bk.LST"), "manifest"));
    EXPECT_EQ(testsupport::readBytes(path("medium/~Zk_Kl_Bk.LST")), QByteArray("manifest"));
    fs::setTemporaryRecordFolder({});
    const QString unrecorded = copyCutOff(path("piece"), path("medium/~Zk_Kl_Bk.000"));
    fs::setTemporaryRecordFolder([records] { return records; });
    fs::removeCutOffCopies(path("medium/~Zk_Kl_Bk.000"));
    fs::removeRecordedTemporaries();
    EXPECT_TRUE(QFileInfo::exists(unrecorded));
    fs::setTemporaryRecordFolder({});
    QStringList expected{QStringLiteral("~Zk_Kl_Bk.000"), QStringLiteral("~Zk_Kl_Bk.LST"),
                         QFileInfo(unrecorded).fileName()};
    for (const char* name : alike) expected << QString::fromUtf8(name);
    expected.sort();
    QStringList there = QDir(path("medium")).entryList(QDir::Files | QDir::Hidden);
    there.sort();
    EXPECT_EQ(there, expected);
}

// A writer stopped before its commit, as a kill stops it: the temporary file it
// filled stands beside the target as it was the moment before its rename. Runs the
// writer and leaves that file behind; its full path.
QString cutBeforeCommit(const QString& target, const std::function<void()>& write)
{
    const QString prefix = u'.' + QFileInfo(target).fileName() + u'.';
    QString temporary;
    QByteArray inside;
    RecordAtCut record;
    fs::setRenameHook([&](const QString& from, const QString& to, bool done) {
        if (done || to != target || !QFileInfo(from).fileName().startsWith(prefix)) return;
        temporary = from;
        inside = testsupport::readBytes(from);
        record.take();
    });
    write();
    fs::setRenameHook({});
    EXPECT_FALSE(temporary.isEmpty());
    EXPECT_TRUE(testsupport::writeBytes(temporary, inside));
    record.putBack();
    return temporary;
}

// Every writer that replaces a file whole (a saved file, the LHA and ZIP archive
// writers) makes its temporary file with its name written down first: what a cut
// leaves is removed at the next start, and the user's files that look like it stay.
TEST_F(FsFiles, WhatAWriterCutBeforeItsCommitLeftIsRemovedAndLookAlikesStay)
{
    const QString records = path("records");
    RecordAtCut::recordFolder() = records;
    fs::setTemporaryRecordFolder([records] { return records; });
    ASSERT_TRUE(testsupport::writeBytes(path("in/site.csv"), QByteArray(5000, 's')));
    const std::vector<archive::Item> items{{path("in/site.csv"), QStringLiteral("site.csv"), false}};
    struct Writer {
        const char* what;
        QString target;
        std::function<void(const QString&)> write;
    };
    const Writer writers[] = {
        {"saved file", path("out/map.txt"),
         [](const QString& t) {
             fs::SaveFile f(t);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             ASSERT_EQ(f.write("new map"), 7);
             ASSERT_TRUE(f.commit());
         }},
        {"LHA archive", path("out/sites.lzh"), [&](const QString& t) { EXPECT_TRUE(archive::writeLha(t, items).ok); }},
        {"ZIP archive", path("out/sites.zip"),
         [&](const QString& t) { EXPECT_TRUE(archive::writeZip(t, items, QString()).ok); }},
    };
    QStringList lookAlikes;
    QStringList cut;
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.what);
        const QString name = QFileInfo(w.target).fileName();
        for (const char* tail : {"backup", "before", "202412"}) {
            lookAlikes << path("out/.") + name + u'.' + QString::fromUtf8(tail);
            ASSERT_TRUE(testsupport::writeBytes(lookAlikes.back(), "the user's"));
        }
        const QString left = cutBeforeCommit(w.target, [&] { w.write(w.target); });
        EXPECT_TRUE(QFileInfo(left).fileName().startsWith(u'.' + name + u'.'));
        EXPECT_GT(QFileInfo(left).size(), 0);
        cut << left;
    }

    // The next start.
    EXPECT_TRUE(fs::removeRecordedTemporaries().isEmpty());
    for (const QString& left : cut) EXPECT_FALSE(QFileInfo::exists(left)) << left.toStdString();
    for (const QString& own : lookAlikes)
        EXPECT_EQ(testsupport::readBytes(own), QByteArray("the user's")) << own.toStdString();
    EXPECT_EQ(testsupport::readBytes(path("out/map.txt")), QByteArray("new map"));
    EXPECT_TRUE(QDir(records).entryList(QDir::Files | QDir::Hidden).isEmpty());
    fs::setTemporaryRecordFolder({});
}

// A name for a file the writer makes itself (a database and the journals its engine
// keeps beside it): written down before it is handed out, free, of a temporary
// file's form. What a cut leaves under it, journals included, goes at the next start;
// the target's own journals and the user's files that look alike stay.
TEST_F(FsFiles, ANamedTemporaryGoesWithItsJournalsAndNothingElseDoes)
{
    const QString records = path("records");
    fs::setTemporaryRecordFolder([records] { return records; });
    const QString target = path("data/kl_FILE.MDB");
    ASSERT_TRUE(testsupport::writeBytes(target, "the list"));
    QStringList own{target + "-wal", target + "-journal", target + ".new", path("data/~kl_FILE.MDB")};
    for (const char* tail : {"backup", "before", "202412"}) {
        own << path("data/.kl_FILE.MDB.") + QString::fromUtf8(tail);
        own << own.back() + "-wal";
    }
    for (const QString& f : own) ASSERT_TRUE(testsupport::writeBytes(f, "the user's"));

    const QString named = fs::nameTemporaryFor(target);
    ASSERT_FALSE(named.isEmpty());
    EXPECT_EQ(QFileInfo(named).absolutePath(), path("data"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\.kl_FILE\\.MDB\\.[A-Za-z0-9]{6}$"))
                    .match(QFileInfo(named).fileName())
                    .hasMatch())
        << named.toStdString();
    EXPECT_FALSE(QFileInfo::exists(named));
    EXPECT_NE(fs::nameTemporaryFor(target), named);

    // What a cut leaves: the file and each of its journals.
    const QStringList left{named, named + "-journal", named + "-wal", named + "-shm"};
    for (const QString& f : left) ASSERT_TRUE(testsupport::writeBytes(f, "half built"));
    EXPECT_TRUE(fs::removeRecordedTemporaries().isEmpty());
    for (const QString& f : left) EXPECT_FALSE(QFileInfo::exists(f)) << f.toStdString();
    for (const QString& f : own) EXPECT_EQ(testsupport::readBytes(f), QByteArray("the user's")) << f.toStdString();
    EXPECT_EQ(testsupport::readBytes(target), QByteArray("the list"));
    EXPECT_TRUE(QDir(records).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // A journal of a name left alone (its file gone already) still goes.
    const QString again = fs::nameTemporaryFor(target);
    ASSERT_TRUE(testsupport::writeBytes(again + "-wal", "log"));
    EXPECT_TRUE(fs::removeRecordedTemporaries().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(again + "-wal"));

    // No folder for the writer to make its file in: no name, none written down.
    errno = 0;
    EXPECT_TRUE(fs::nameTemporaryFor(path("nowhere/kl_FILE.MDB")).isEmpty());
    EXPECT_EQ(errno, ENOENT);
    EXPECT_TRUE(fs::writtenDownNames().isEmpty());
    fs::setTemporaryRecordFolder({});
}

// A saved file is the old one until its commit: dropped or cancelled, it leaves the
// target as it was and nothing beside it; committed, it replaces the target and keeps
// its permissions.
TEST_F(FsFiles, ASavedFileReplacesItsTargetOnlyOnCommit)
{
    const QString target = path("out/list.txt");
    ASSERT_TRUE(testsupport::writeBytes(target, "old"));
    ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const auto beside = [&] { return QDir(path("out")).entryList(QDir::Files | QDir::Hidden); };
    {
        fs::SaveFile dropped(target);
        ASSERT_TRUE(dropped.open(QIODevice::WriteOnly));
        dropped.write("dropped");
        EXPECT_EQ(beside().size(), 2);
    }
    EXPECT_EQ(testsupport::readBytes(target), QByteArray("old"));
    EXPECT_EQ(beside(), QStringList{QStringLiteral("list.txt")});
    {
        fs::SaveFile cancelled(target);
        ASSERT_TRUE(cancelled.open(QIODevice::WriteOnly));
        cancelled.write("cancelled");
        cancelled.cancelWriting();
        EXPECT_FALSE(cancelled.commit());
    }
    EXPECT_EQ(testsupport::readBytes(target), QByteArray("old"));
    EXPECT_EQ(beside(), QStringList{QStringLiteral("list.txt")});
    fs::SaveFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::WriteOnly));
    saved.write("new");
    ASSERT_TRUE(saved.commit());
    EXPECT_EQ(testsupport::readBytes(target), QByteArray("new"));
    const QFileDevice::Permissions others =
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    EXPECT_TRUE(QFile::permissions(target).testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_FALSE(QFile::permissions(target) & others);
    EXPECT_EQ(beside(), QStringList{QStringLiteral("list.txt")});
    // A folder is never a target.
    fs::SaveFile folder(path("out"));
    EXPECT_FALSE(folder.open(QIODevice::WriteOnly));
}

TEST_F(FsFiles, RenameTakesThePathsAsGiven)
{
    ASSERT_TRUE(testsupport::writeBytes(path("r/a.txt"), "a"));
    ASSERT_TRUE(testsupport::writeBytes(path("r/b.txt"), "b"));
    ASSERT_TRUE(testsupport::writeBytes(path("r/full/x.txt"), "x"));
    ASSERT_TRUE(QDir().mkpath(path("r/empty")));
    // A new spelling of the same name is a rename.
    EXPECT_TRUE(fs::rename(path("r/a.txt"), path("r/A.TXT")));
    EXPECT_EQ(QDir(path("r")).entryList(QDir::Files), (QStringList{"A.TXT", "b.txt"}));
    // A file at the target is replaced in one step.
    EXPECT_TRUE(fs::rename(path("r/A.TXT"), path("r/b.txt")));
    EXPECT_EQ(testsupport::readBytes(path("r/b.txt")), QByteArray("a"));
    EXPECT_FALSE(QFileInfo::exists(path("r/A.TXT")));
    // A folder takes the place of an empty folder only.
    EXPECT_FALSE(fs::rename(path("r/full"), path("r/other/full")));
    EXPECT_TRUE(fs::rename(path("r/full"), path("r/empty")));
    EXPECT_EQ(testsupport::readBytes(path("r/empty/x.txt")), QByteArray("x"));
    ASSERT_TRUE(testsupport::writeBytes(path("r/full/y.txt"), "y"));
    EXPECT_FALSE(fs::rename(path("r/full"), path("r/empty")));
    EXPECT_FALSE(fs::rename(path("r/missing.txt"), path("r/c.txt")));
}

TEST_F(FsFiles, MoveFileNeverReplaces)
{
    ASSERT_TRUE(testsupport::writeBytes(path("m/a.txt"), "a"));
    ASSERT_TRUE(testsupport::writeBytes(path("m/b.txt"), "b"));
    EXPECT_FALSE(fs::moveFile(path("m/a.txt"), path("m/b.txt")));
    EXPECT_EQ(testsupport::readBytes(path("m/a.txt")), QByteArray("a"));
    EXPECT_EQ(testsupport::readBytes(path("m/b.txt")), QByteArray("b"));
    EXPECT_TRUE(fs::moveFile(path("m/a.txt"), path("m/c.txt")));
    EXPECT_FALSE(QFileInfo::exists(path("m/a.txt")));
    EXPECT_EQ(testsupport::readBytes(path("m/c.txt")), QByteArray("a"));
    EXPECT_FALSE(fs::moveFile(path("m/missing.txt"), path("m/d.txt")));

    // Onto another file system the file is copied and the source removed.
    const auto elsewhere = testsupport::folderOnAnotherFileSystem(dir_.path(), QStringLiteral("kelst-fs"));
    if (!elsewhere) GTEST_SKIP() << "no second file system to move to";
    const QString across = elsewhere->path() + QStringLiteral("/c.txt");
    EXPECT_TRUE(fs::moveFile(path("m/c.txt"), across));
    EXPECT_FALSE(QFileInfo::exists(path("m/c.txt")));
    EXPECT_EQ(testsupport::readBytes(across), QByteArray("a"));
}

TEST_F(FsFiles, ReplaceFolderSwapsInWhatWasFilledOrNothing)
{
    const auto names = [](const QString& folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    };
    const auto fillWith = [](const QStringList& files) {
        return [files](const QString& staging) {
            for (const QString& f : files)
                if (!testsupport::writeBytes(staging + u'/' + f, f.toUtf8())) return false;
            return true;
        };
    };
    ASSERT_TRUE(testsupport::writeBytes(path("d/0008/old.txt"), "old"));
    ASSERT_TRUE(testsupport::writeBytes(path("d/0008/sub/keep.txt"), "keep"));
    // Left over from an interrupted run: cleared before the fill.
    ASSERT_TRUE(testsupport::writeBytes(path("d/.copying_0008/stale.txt"), "stale"));

    // A failed fill leaves the target as it was and no staging folder.
    EXPECT_FALSE(fs::replaceFolder(
        path("D/0008"),
        [](const QString& staging) {
            testsupport::writeBytes(staging + QStringLiteral("/half.txt"), "half");
            return false;
        },
        true));
    EXPECT_EQ(names(path("d")), QStringList{"0008"});
    EXPECT_EQ(names(path("d/0008")), (QStringList{"old.txt", "sub"}));

    EXPECT_TRUE(fs::replaceFolder(path("d/0008"), fillWith({"a.txt", "b.txt"}), true));
    EXPECT_EQ(names(path("d")), QStringList{"0008"});
    EXPECT_EQ(names(path("d/0008")), (QStringList{"a.txt", "b.txt", "sub"}));
    EXPECT_EQ(testsupport::readBytes(path("d/0008/sub/keep.txt")), QByteArray("keep"));

    EXPECT_TRUE(fs::replaceFolder(path("d/0008"), fillWith({"c.txt"}), false));
    EXPECT_EQ(names(path("d/0008")), QStringList{"c.txt"});

    // A target that is not there yet is made.
    EXPECT_TRUE(fs::replaceFolder(path("d/0009"), fillWith({"n.txt"}), true));
    EXPECT_EQ(names(path("d")), (QStringList{"0008", "0009"}));
    EXPECT_EQ(names(path("d/0009")), QStringList{"n.txt"});

    // The old folder of a run cut off after its first rename is the only copy of that
    // data: it is never deleted here, and nothing is replaced while it stands. Once
    // the new folder stands, the old one goes where the caller sends it.
    ASSERT_TRUE(testsupport::writeBytes(path("d/.replaced_0009/only.txt"), "only copy"));
    EXPECT_FALSE(fs::replaceFolder(path("d/0009"), fillWith({"x.txt"}), true));
    EXPECT_EQ(testsupport::readBytes(path("d/.replaced_0009/only.txt")), QByteArray("only copy"));
    EXPECT_EQ(names(path("d/0009")), QStringList{"n.txt"});
    ASSERT_TRUE(QDir().rename(path("d/.replaced_0009"), path("kept")));
    QString disposed;
    EXPECT_TRUE(fs::replaceFolder(path("d/0009"), fillWith({"y.txt"}), true, [&](const QString& previous) {
        disposed = testsupport::readBytes(previous + QStringLiteral("/n.txt"));
        QDir(previous).removeRecursively();
    }));
    EXPECT_EQ(disposed, QStringLiteral("n.txt"));
    EXPECT_EQ(names(path("d/0009")), QStringList{"y.txt"});
}

// A disk with less room than the file: the copy is not begun and says why, and the
// target already there stays as it was; with room enough the same copy is made.
TEST_F(FsFiles, ACopyThatDoesNotFitSaysTheDiskIsFull)
{
    ASSERT_TRUE(testsupport::writeBytes(path("src.bin"), QByteArray(5000, 's')));
    ASSERT_TRUE(testsupport::writeBytes(path("small/target.bin"), "old"));
    const QString small = path("small");
    qint64 room = 4999;
    QStringList asked;
    fs::setFreeBytesHook([&](const QString& folder) -> std::optional<qint64> {
        asked << folder;
        if (folder == small) return room;
        return std::nullopt;
    });
    EXPECT_EQ(fs::freeBytes(path("small/not/yet")), 4999);
    EXPECT_EQ(fs::copyFile(path("src.bin"), path("small/target.bin")), fs::FileError::DiskFull);
    EXPECT_EQ(testsupport::readBytes(path("small/target.bin")), QByteArray("old"));
    EXPECT_EQ(QDir(small).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("target.bin")});
    // Another folder is answered by the disk itself.
    EXPECT_EQ(fs::copyFile(path("src.bin"), path("elsewhere.bin")), fs::FileError::None);
    room = 5000;
    EXPECT_EQ(fs::copyFile(path("src.bin"), path("small/target.bin")), fs::FileError::None);
    fs::setFreeBytesHook({});
    EXPECT_EQ(testsupport::readBytes(path("small/target.bin")), QByteArray(5000, 's'));
    EXPECT_TRUE(asked.contains(small));
}

TEST_F(FsFiles, FreeBytesOfTheFileSystemHoldingThePath)
{
    const qint64 free = fs::freeBytes(path("not/yet/made.txt"));
    // What this user may write: the administrator's reserve is not free for us.
    const qint64 expected = QStorageInfo(dir_.path()).bytesAvailable();
    EXPECT_GT(free, 0);
    EXPECT_LT(std::llabs(free - expected), 64LL * 1024 * 1024);
    EXPECT_EQ(fs::freeBytes(QStringLiteral("Q:\\no\\drive")), -1);
    EXPECT_EQ(fs::mountRoot(path("not/yet")), QStorageInfo(dir_.path()).rootPath());
}

TEST_F(FsFiles, MatchingEntries)
{
    ASSERT_TRUE(testsupport::writeBytes(path("m/KL_012_H.MDB"), ""));
    ASSERT_TRUE(testsupport::writeBytes(path("m/kl_013_h.mdb"), ""));
    ASSERT_TRUE(testsupport::writeBytes(path("m/kl_01.MDB"), ""));
    ASSERT_TRUE(QDir().mkpath(path("m/kl_999_h.mdb.d")));
    EXPECT_EQ(fs::matchingEntries(path("M/kl_???_h.mdb"), true),
              (QStringList{path("m/KL_012_H.MDB"), path("m/kl_013_h.mdb")}));
    EXPECT_EQ(fs::matchingEntries(path("m\\*.d"), false), QStringList{path("m/kl_999_h.mdb.d")});
    EXPECT_EQ(fs::matchingEntries(path("m/*.d"), true), QStringList());
    EXPECT_EQ(fs::matchingEntries(path("m/KL_01.mdb"), true), QStringList{path("m/kl_01.MDB")});
    EXPECT_EQ(fs::matchingEntries(path("m/none.mdb"), true), QStringList());
}

TEST_F(FsFiles, PathsResolveRegardlessOfLetterCase)
{
    for (const char* f : {"r/Data/KL_012_H.MDB", "r/Data/ＡＢＣ.txt", "r/Data/Twice.txt", "r/Data/twice.txt"})
        ASSERT_TRUE(testsupport::writeBytes(path(f), ""));
    const struct {
        const char* given;
        const char* found;
    } cases[] = {
        {"r/Data/KL_012_H.MDB", "r/Data/KL_012_H.MDB"},
        {"R/DATA/kl_012_h.mdb", "r/Data/KL_012_H.MDB"},
        {"r/data/ａｂｃ.TXT", "r/Data/ＡＢＣ.txt"},              // full-width letters have a case too
        {"r/data/TWICE.TXT", "r/Data/Twice.txt"},                // of two spellings, the first in code order
        {"r/data/kl_012_h.mdb.bak", "r/Data/kl_012_h.mdb.bak"},  // a new file keeps its own spelling
        {"r/DATA/New/x.MDB", "r/Data/New/x.MDB"},                // and so does everything under a missing folder
        {"r/DATA/", "r/Data/"},
    };
    for (const auto& c : cases) EXPECT_EQ(fs::resolve(path(c.given)), path(c.found)) << c.given;
}

// A folder's names, once looked in, follow every change another program makes in
// it: a spelling made, renamed or removed after the first look-up, a name moved in,
// and another folder put in the folder's place are all seen by the next one.
TEST_F(FsFiles, LookUpsInAFolderFollowEveryChangeMadeInIt)
{
    ASSERT_TRUE(QDir().mkpath(path("d")));
    ASSERT_TRUE(QDir().mkpath(path("other")));
    const QString wanted = path("d/kelst.ini");
    const auto shell = [&](const QString& command) {
        QProcess p;
        p.setWorkingDirectory(dir_.path());
        p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
        ASSERT_TRUE(p.waitForFinished(10000));
        ASSERT_EQ(p.exitCode(), 0) << command.toStdString();
    };
    EXPECT_EQ(fs::resolve(wanted), wanted);
    const struct {
        const char* change;
        const char* found;
    } steps[] = {
        {"touch d/KELST.INI", "d/KELST.INI"},
        {"mv d/KELST.INI d/Kelst.Ini", "d/Kelst.Ini"},
        {"rm d/Kelst.Ini", "d/kelst.ini"},
        {"touch other/KELST.ini && mv other/KELST.ini d/", "d/KELST.ini"},
        {"mv d d.old && mkdir d && touch d/KeLsT.ini", "d/KeLsT.ini"},
        {"mv d.old/KELST.ini d/KELST.INI.-journal && rm d/KeLsT.ini", "d/kelst.ini"},
    };
    for (const auto& step : steps) {
        shell(QString::fromUtf8(step.change));
        EXPECT_EQ(fs::resolve(wanted), path(step.found)) << step.change;
    }
    // The journal's other spelling is seen by the look-up of a name's four names.
    EXPECT_FALSE(fs::nameIsFree(path("d/kelst.ini.")));
    EXPECT_TRUE(fs::nameIsFree(wanted));
}

// A file's copies in the trash and the entries moved there are told apart one way:
// the first under its own name, the next ones "-0001", "-0002" …, each noted as
// from the file's own path.
TEST_F(FsFiles, CopiesAndMovedEntriesOfOneNameAreToldApartOneWayInTheTrash)
{
    const QString file = path("data/kl_201_h.MDB");
    ASSERT_TRUE(testsupport::writeBytes(file, "first"));
    ASSERT_TRUE(fs::trashCopyOf(file));
    // Written as the program writes (a copy in the trash may be a second name of the
    // file: a write in place would change it too).
    ASSERT_TRUE(fs::writeFileReplacing(file, "second"));
    ASSERT_TRUE(fs::trashCopyOf(file));
    ASSERT_EQ(fs::moveToTrash(file), fs::TrashResult::Trashed);
    ASSERT_TRUE(fs::writeFileReplacing(file, "fourth"));
    ASSERT_TRUE(fs::trashCopyOf(file));
    const QString files = path("home/data/Trash/files/");
    const QStringList names{QStringLiteral("kl_201_h.MDB"), QStringLiteral("kl_201_h.MDB-0001"),
                            QStringLiteral("kl_201_h.MDB-0002"), QStringLiteral("kl_201_h.MDB-0003")};
    EXPECT_EQ(QDir(files).entryList(QDir::Files | QDir::Hidden, QDir::Name), names);
    const QByteArrayList contents{"first", "second", "second", "fourth"};
    for (qsizetype i = 0; i < names.size(); ++i) {
        EXPECT_EQ(testsupport::readBytes(files + names[i]), contents[i]) << names[i].toStdString();
        const QByteArray note = testsupport::readBytes(path("home/data/Trash/info/") + names[i] + ".trashinfo");
        EXPECT_TRUE(note.contains("Path=" + QUrl::toPercentEncoding(file, "/") + '\n')) << note.toStdString();
    }
}

TEST(Shell, RequestsGoThroughTheHook)
{
    QTemporaryDir dir;
    ASSERT_TRUE(testsupport::writeBytes(dir.path() + QStringLiteral("/Doc.pdf"), "%PDF"));
    std::vector<std::pair<fs::ShellVerb, QUrl>> seen;
    bool accept = true;
    fs::setShellHook([&](fs::ShellVerb verb, const QUrl& url) {
        seen.emplace_back(verb, url);
        return accept;
    });
    EXPECT_TRUE(fs::shellOpen(dir.path() + QStringLiteral("/doc.PDF")));
    EXPECT_TRUE(fs::shellOpen(QStringLiteral("https://example.org/a?b=1")));
    EXPECT_TRUE(fs::shellExplore(dir.path()));
    EXPECT_FALSE(fs::shellOpen(dir.path() + QStringLiteral("/missing.pdf")));  // never handed over
    EXPECT_FALSE(fs::shellExplore(dir.path() + QStringLiteral("/Doc.pdf")));   // not a folder
    accept = false;
    EXPECT_FALSE(fs::shellOpen(QStringLiteral("mailto:a@example.org")));
    fs::setShellHook({});

    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].first, fs::ShellVerb::Open);
    EXPECT_EQ(seen[0].second, QUrl::fromLocalFile(dir.path() + QStringLiteral("/Doc.pdf")));
    EXPECT_EQ(seen[1].second, QUrl(QStringLiteral("https://example.org/a?b=1")));
    EXPECT_EQ(seen[2].first, fs::ShellVerb::Explore);
    EXPECT_EQ(seen[2].second, QUrl::fromLocalFile(dir.path()));
    EXPECT_EQ(seen[3].second, QUrl(QStringLiteral("mailto:a@example.org")));
}

}  // namespace

}  // namespace fs_test
