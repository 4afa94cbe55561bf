// The rules a single file kept when it was written on its own, kept by a file set of
// every kind: the saves the engine's log holds go with a file's copy, every file put
// in place keeps the mode of the file it replaces, a trash that stops taking files
// after the run's question deletes nothing, and the set's own steps reach the disk in
// order with few syncs.

#include "mount_on_itself.h"
#include "no_trash.h"
#include "own_trash.h"
#include "saved_in_log.h"
#include "test_support.h"

#include "common/work_records.h"
#include "maintenance/file_set_run.h"
#include "platform/fs/files.h"
#include "platform/fs/trash_trial.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <dlfcn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

// Every fsync of the test program, counted and named while a test listens: the sets'
// syncs are measured, not taken on trust.
namespace file_set_rules_test {
bool listening = false;
QStringList* events = nullptr;
}  // namespace file_set_rules_test

extern "C" int fsync(int fd)
{
    using Real = int (*)(int);
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "fsync"));
    if (file_set_rules_test::listening && file_set_rules_test::events) {
        char target[4096] = {};
        const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
        const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
        *file_set_rules_test::events << QStringLiteral("sync ") + QString::fromLocal8Bit(target, n > 0 ? n : 0);
    }
    return real(fd);
}

namespace file_set_rules_test {

namespace {

using kelst::maintenance::FileSetKind;
using kelst::maintenance::FileSetRun;

const FileSetKind kKinds[] = {FileSetKind::MunicipalityMerge, FileSetKind::SiteConversion, FileSetKind::CsvImport,
                              FileSetKind::ExchangeImport,    FileSetKind::MemoPriceSave,  FileSetKind::BulkDelete};

const char* nameOf(FileSetKind kind)
{
    switch (kind) {
    case FileSetKind::MunicipalityMerge: return "merge";
    case FileSetKind::SiteConversion: return "sites";
    case FileSetKind::CsvImport: return "csv";
    case FileSetKind::ExchangeImport: return "exchange";
    case FileSetKind::MemoPriceSave: return "memo";
    case FileSetKind::BulkDelete: return "delete";
    }
    return "";
}

// A mount namespace of the test program's own (mountOnItself makes it at its first
// call), so that a disk a test mounts reaches nothing outside; the mount it made to
// get there goes at once.
void ownMountNamespace()
{
    static const bool made = [] {
        const QString scratch = QDir::tempPath() + QStringLiteral("/kelst-namespace-") + QString::number(::getpid());
        QDir().mkpath(scratch);
        const bool mounted = testsupport::mountOnItself(scratch);
        if (mounted) ::umount2(QFile::encodeName(scratch).constData(), MNT_DETACH);
        QDir().rmdir(scratch);
        return mounted;
    }();
    ASSERT_TRUE(made);
}

mode_t modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

class FileSetRules : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        testsupport::AppTest::SetUp();
        trash_.emplace(appFolder());
        ASSERT_TRUE(QDir().mkpath(folder()));
        ASSERT_TRUE(QDir().mkpath(kept()));
    }
    void TearDown() override
    {
        trash_.reset();
        testsupport::AppTest::TearDown();
    }
    QString folder() const { return path(QStringLiteral("DATA/0001")); }
    QString kept() const { return path(QStringLiteral("kept")); }
    QString in(const QString& name) const { return folder() + u'/' + name; }

    // A database file of the folder with the saves of a killed run in its log.
    void makeFileWithSavesInLog(const QString& file)
    {
        {
            jet::CreateDatabase(file)->Close();
        }
        ASSERT_TRUE(testsupport::leaveSavesInLog(file));
    }

    // Anything of a run beside the folder or among the program's records.
    QStringList leftOver() const
    {
        QStringList left;
        for (const QString& name :
             QDir(path(QStringLiteral("DATA"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            if (name.startsWith(u'.')) left << name;
        left << QDir(kelst::work::RecordFolder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        return left;
    }

    std::optional<testsupport::OwnTrash> trash_;
};

// A file whose saves stand in the engine's log (a child saved and was killed): the
// copy a run of any kind works on holds them, whether it copies the file under its
// own name (Stage), under another (StageAs, the merge), or builds a new file in its
// place (the memo-price file); and no log of the earlier file is left beside the new.
TEST_F(FileSetRules, TheSavesALogHoldsGoWithTheFileIntoEveryRun)
{
    enum class How { Stage, StageAs, BuiltAnew };
    for (FileSetKind kind : kKinds)
        for (How how : {How::Stage, How::StageAs, How::BuiltAnew}) {
            SCOPED_TRACE(std::string(nameOf(kind)) + " " + std::to_string(static_cast<int>(how)));
            QDir(folder()).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(folder()));
            const QString source = in(QStringLiteral("kl_101_h.MDB"));
            const QString target =
                in(how == How::StageAs ? QStringLiteral("kl_102_h.MDB") : QStringLiteral("kl_101_h.MDB"));
            makeFileWithSavesInLog(source);
            {
                FileSetRun set(folder(), kind, false);
                ASSERT_TRUE(set);
                const QString built = set.Staging() + u'/' + QFileInfo(target).fileName();
                if (how == How::Stage) {
                    ASSERT_TRUE(set.Stage(QStringLiteral("kl_101_h.MDB")));
                }
                if (how == How::StageAs) {
                    ASSERT_TRUE(set.StageAs(QStringLiteral("kl_101_h.MDB"), QStringLiteral("kl_102_h.MDB")));
                    set.Remove(QStringLiteral("kl_101_h.MDB"));
                }
                if (how != How::BuiltAnew) {
                    // The run's own change, so that the copy replaces the file.
                    auto db = jet::OpenDatabase(built);
                    db->Execute(QStringLiteral("INSERT INTO 控え (番号, 内容) VALUES (7, '実行')"));
                    db->Close();
                } else {
                    auto db = jet::CreateDatabase(built);
                    db->Close();
                }
                ASSERT_TRUE(set.Commit());
            }
            if (how != How::BuiltAnew) {
                EXPECT_EQ(testsupport::savedRows(target), testsupport::savedRowsExpected() + QStringLiteral(" 7:実行"));
            }
            // No log of the earlier file meets the new one under its name.
            EXPECT_FALSE(QFileInfo(target + QStringLiteral("-wal")).size() > 0);
            if (how == How::StageAs) {
                EXPECT_FALSE(QFileInfo::exists(source + QStringLiteral("-wal")));
            }
            EXPECT_EQ(leftOver(), QStringList());
        }
}

// A file whose log cannot be taken in (a log that is no log of the file: the engine
// refuses it as it stands) is refused by its own name, and the run stages nothing.
TEST_F(FileSetRules, AFileWhoseLogCannotBeTakenInIsRefusedByItsName)
{
    const QString file = in(QStringLiteral("kl_101_h.MDB"));
    ASSERT_TRUE(testsupport::writeBytes(file, "not a database"));
    ASSERT_TRUE(testsupport::writeBytes(file + QStringLiteral("-wal"), QByteArray(4096, 'x')));
    ui::script::reset();
    {
        FileSetRun set(folder(), FileSetKind::CsvImport, false);
        ASSERT_TRUE(set);
        EXPECT_FALSE(set.Stage(QStringLiteral("kl_101_h.MDB")));
    }
    ASSERT_EQ(ui::script::prompts().size(), 1u);
    EXPECT_TRUE(ui::script::prompts().front().startsWith(QDir::toNativeSeparators(file) + QStringLiteral("\r\n")));
    EXPECT_EQ(testsupport::readBytes(file), QByteArray("not a database"));
    EXPECT_EQ(leftOver(), QStringList());
}

// Every file a commit puts in place keeps the mode of the file it replaces, a copy or
// a file built anew, plain or through a link (the file the link names keeps its
// mode, the link stays), in every kind of run.
TEST_F(FileSetRules, EveryFilePutInPlaceKeepsTheModeOfTheFileItReplaces)
{
    struct State {
        const char* name;
        mode_t mode;
        bool link;
    };
    const State states[] = {{"0600", 0600, false}, {"0604", 0604, false}, {"a link to a 0600 file", 0600, true}};
    ::umask(022);
    for (FileSetKind kind : kKinds)
        for (const State& state : states)
            for (bool builtAnew : {false, true}) {
                SCOPED_TRACE(std::string(nameOf(kind)) + ", " + state.name + (builtAnew ? ", built anew" : ", copied"));
                QDir(folder()).removeRecursively();
                QDir(kept()).removeRecursively();
                ASSERT_TRUE(QDir().mkpath(folder()));
                ASSERT_TRUE(QDir().mkpath(kept()));
                const QString name = QStringLiteral("kl_101_m.MDB");
                const QString file = state.link ? kept() + QStringLiteral("/memo.MDB") : in(name);
                ASSERT_TRUE(testsupport::writeBytes(file, "old"));
                ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), state.mode), 0);
                if (state.link) {
                    ASSERT_TRUE(QFile::link(file, in(name)));
                }
                {
                    FileSetRun set(folder(), kind, false);
                    ASSERT_TRUE(set);
                    if (!builtAnew) ASSERT_TRUE(set.Stage(name));
                    else QFile::remove(set.Staging() + u'/' + name);
                    ASSERT_TRUE(testsupport::writeBytes(set.Staging() + u'/' + name, "new"));
                    ASSERT_TRUE(set.Commit());
                }
                EXPECT_EQ(testsupport::readBytes(in(name)), QByteArray("new"));
                EXPECT_EQ(QFileInfo(in(name)).isSymLink(), state.link);
                EXPECT_EQ(modeOf(file), state.mode);
            }
}

// The trash stops taking files between the run's question and its commit (its files
// folder a mount of its own: the move fails across it). Nothing goes for good: each
// earlier file is kept beside the data under a name the user sees, with its bytes,
// and the run names it; the new set stands.
TEST_F(FileSetRules, ATrashThatStopsBeforeTheCommitKeepsTheEarlierFilesBesideTheData)
{
    for (FileSetKind kind : {FileSetKind::MunicipalityMerge, FileSetKind::BulkDelete}) {
        SCOPED_TRACE(nameOf(kind));
        QDir(folder()).removeRecursively();
        QDir(path(QStringLiteral("home/data/Trash"))).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder()));
        ASSERT_TRUE(testsupport::writeBytes(in(QStringLiteral("kl_101_h.MDB")), "101 old"));
        ASSERT_TRUE(testsupport::writeBytes(in(QStringLiteral("kl_102_h.MDB")), "102 old"));
        const bool deleting = kind == FileSetKind::BulkDelete;
        FileSetRun set(folder(), kind, true);
        ASSERT_TRUE(set);
        if (!deleting) {
            ASSERT_TRUE(set.StageAs(QStringLiteral("kl_101_h.MDB"), QStringLiteral("kl_102_h.MDB")));
            ASSERT_TRUE(testsupport::writeBytes(set.Staging() + QStringLiteral("/kl_102_h.MDB"), "102 new"));
        }
        set.Remove(QStringLiteral("kl_101_h.MDB"));
        if (deleting) set.Remove(QStringLiteral("kl_102_h.MDB"));
        // The question was asked with a trash that took files; now it stops.
        ASSERT_TRUE(fs::canTrash(in(QStringLiteral("kl_101_h.MDB"))));
        testsupport::TrashTakesNothing stopped(appFolder(), testsupport::NoTrash::RefusingLate);
        if (!stopped.ok()) GTEST_SKIP() << "no right to mount here";
        ASSERT_TRUE(set.Commit());
        const QString suffix = deleting ? QStringLiteral("_削除前") : QStringLiteral("_変換前");
        QStringList expected{in(QStringLiteral("kl_101_h.MDB")) + suffix, in(QStringLiteral("kl_102_h.MDB")) + suffix};
        QStringList got = set.Kept();
        got.sort();
        EXPECT_EQ(got, expected);
        EXPECT_EQ(testsupport::readBytes(expected[0]), QByteArray("101 old"));
        EXPECT_EQ(testsupport::readBytes(expected[1]), QByteArray("102 old"));
        EXPECT_FALSE(QFileInfo::exists(in(QStringLiteral("kl_101_h.MDB"))));
        if (deleting) EXPECT_FALSE(QFileInfo::exists(in(QStringLiteral("kl_102_h.MDB"))));
        else EXPECT_EQ(testsupport::readBytes(in(QStringLiteral("kl_102_h.MDB"))), QByteArray("102 new"));
        EXPECT_TRUE(stopped.nothingTaken());
        EXPECT_EQ(leftOver(), QStringList());
    }
}

// A full disk: the trash takes the file by a rename but cannot write its note. A file
// in the trash that no trash window can name or put back counts as the trash
// refusing: it is kept beside the data, said, and no empty note is left.
TEST_F(FileSetRules, ATrashNoteThatCannotBeWrittenKeepsTheFileBesideTheData)
{
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small disk needs the administrator's right";
    const QString disk = path(QStringLiteral("small"));
    ASSERT_TRUE(QDir().mkpath(disk));
    ownMountNamespace();
    ASSERT_EQ(::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=256k"), 0);
    struct Unmount {
        QByteArray at;
        ~Unmount() { ::umount2(at.constData(), MNT_DETACH); }
    } unmount{QFile::encodeName(disk)};
    const QString data = disk + QStringLiteral("/0001");
    ASSERT_TRUE(QDir().mkpath(data));
    ASSERT_TRUE(QDir().mkpath(disk + QStringLiteral("/.Trash-0/files")));
    ASSERT_TRUE(QDir().mkpath(disk + QStringLiteral("/.Trash-0/info")));
    ASSERT_TRUE(testsupport::writeBytes(data + QStringLiteral("/kl_101_h.MDB"), "101 old"));
    FileSetRun set(data, FileSetKind::BulkDelete, true);
    ASSERT_TRUE(set);
    set.Remove(QStringLiteral("kl_101_h.MDB"));
    // The disk filled to its last byte.
    {
        QFile filler(disk + QStringLiteral("/filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    ASSERT_TRUE(set.Commit());
    EXPECT_EQ(set.Kept(), QStringList{data + QStringLiteral("/kl_101_h.MDB_削除前")});
    EXPECT_EQ(testsupport::readBytes(data + QStringLiteral("/kl_101_h.MDB_削除前")), QByteArray("101 old"));
    EXPECT_EQ(QDir(disk + QStringLiteral("/.Trash-0/files")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList());
    EXPECT_EQ(QDir(disk + QStringLiteral("/.Trash-0/info")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList());
}

// A link of the data folder to a file on another file system without a trash of its
// own at its top: the question and the deed agree. The link goes itself, to the trash
// of its own folder (asked of and done there), and no trash is made on the other disk
// for it.
TEST_F(FileSetRules, ALinkGoesToTheTrashOfItsOwnFolderAsAsked)
{
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a second disk needs the administrator's right";
    const QString disk = path(QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkpath(disk));
    ownMountNamespace();
    ASSERT_EQ(::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=1m"), 0);
    struct Unmount {
        QByteArray at;
        ~Unmount() { ::umount2(at.constData(), MNT_DETACH); }
    } unmount{QFile::encodeName(disk)};
    ASSERT_TRUE(testsupport::writeBytes(disk + QStringLiteral("/site.MDB"), "site"));
    const QString link = in(QStringLiteral("kl_101_h.MDB"));
    ASSERT_TRUE(QFile::link(disk + QStringLiteral("/site.MDB"), link));
    // Asked: the trash takes the link.
    EXPECT_TRUE(fs::trashTakesTried(link));
    EXPECT_TRUE(fs::refusedByTrash({link}).isEmpty());
    // Done: the link in the trash of its folder, the file it names where it was.
    FileSetRun set(folder(), FileSetKind::BulkDelete, true);
    ASSERT_TRUE(set);
    set.Remove(QStringLiteral("kl_101_h.MDB"));
    ASSERT_TRUE(set.Commit());
    EXPECT_EQ(set.Kept(), QStringList());
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("home/data/Trash/files/kl_101_h.MDB"))).isSymLink());
    EXPECT_EQ(testsupport::readBytes(disk + QStringLiteral("/site.MDB")), QByteArray("site"));
    EXPECT_EQ(QDir(disk).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("site.MDB")});
}

// The set's own steps reach the disk in order: the record naming the plan is synced
// (file and folder) before the first file moves, the folders after the last move,
// and the syncs a commit makes do not grow with its files.
TEST_F(FileSetRules, TheRecordIsOnTheDiskBeforeTheFirstMoveAndTheFoldersAfterTheLast)
{
    QStringList log;
    events = &log;
    fs::setRenameHook([&](const QString& from, const QString& to, bool done) {
        if (done) log << QStringLiteral("rename ") + from + QStringLiteral(" -> ") + to;
    });
    auto commitOf = [&](int files) {
        QDir(folder()).removeRecursively();
        QDir().mkpath(folder());
        FileSetRun set(folder(), FileSetKind::CsvImport, false);
        for (int n = 0; n < files; ++n) {
            const QString name = QStringLiteral("kl_%1_h.MDB").arg(101 + n);
            testsupport::writeBytes(in(name), "old");
            set.Stage(name);
            testsupport::writeBytes(set.Staging() + u'/' + name, "new");
        }
        log.clear();
        listening = true;
        const bool done = set.Commit();
        listening = false;
        return done;
    };
    ASSERT_TRUE(commitOf(2));
    const QStringList twoFiles = log;
    ASSERT_TRUE(commitOf(12));
    fs::setRenameHook({});
    events = nullptr;
    const QString records = QDir(kelst::work::RecordFolder()).canonicalPath();
    const QString recordsAsNamed = kelst::work::RecordFolder();
    const QString data = QDir(folder()).canonicalPath();
    // The last write of the record before the first move into the folder, and the
    // syncs between.
    qsizetype firstMove = -1, lastMove = -1;
    for (qsizetype i = 0; i < log.size(); ++i)
        if (log[i].startsWith(QStringLiteral("rename ")) && log[i].contains(QStringLiteral(" -> ") + folder() + u'/')) {
            if (firstMove < 0) firstMove = i;
            lastMove = i;
        }
    ASSERT_GE(firstMove, 0) << log.join(u'\n').toStdString();
    qsizetype recordWritten = -1;
    for (qsizetype i = 0; i < firstMove; ++i)
        if (log[i].startsWith(QStringLiteral("rename ")) && log[i].contains(recordsAsNamed)) recordWritten = i;
    ASSERT_GE(recordWritten, 1) << log.join(u'\n').toStdString();
    EXPECT_TRUE(log[recordWritten - 1].startsWith(QStringLiteral("sync ") + records + u'/'))
        << log.join(u'\n').toStdString();
    EXPECT_TRUE(log.mid(recordWritten, firstMove - recordWritten).contains(QStringLiteral("sync ") + records))
        << log.join(u'\n').toStdString();
    EXPECT_TRUE(log.mid(lastMove).contains(QStringLiteral("sync ") + data)) << log.join(u'\n').toStdString();
    const qsizetype syncs = log.filter(QRegularExpression(QStringLiteral("^sync "))).size();
    EXPECT_EQ(syncs, twoFiles.filter(QRegularExpression(QStringLiteral("^sync "))).size())
        << log.join(u'\n').toStdString();
    EXPECT_LE(syncs, 10);
}

}  // namespace

}  // namespace file_set_rules_test
