// Whether the trash takes an entry is found by trying: a trash that passes every check
// and still refuses the move (its files/ folder a mount of its own) is found so before
// anything of the user's moves, and the trial leaves nothing behind, in the entry's
// folder, in the trash or among the names written down.

#include "no_trash.h"
#include "own_trash.h"
#include "test_support.h"

#include "platform/fs/files.h"
#include "platform/fs/trash.h"
#include "platform/fs/trash_trial.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <optional>
#include <utility>

namespace trash_trial_test {

namespace {

class TrashTrial : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        trash_.emplace(dir_.path());
        QDir().mkpath(path("work/sub"));
        const QString records = path("records");
        fs::setTemporaryRecordFolder([records] { return records; });
    }
    void TearDown() override
    {
        fs::setTrashTrialFault({});
        fs::setTemporaryRecordFolder({});
        trash_.reset();
    }
    QString path(const char* relative) const { return dir_.path() + u'/' + QString::fromUtf8(relative); }
    QStringList inTrash(const char* sub) const
    {
        return QDir(path("home/data/Trash/") + QString::fromUtf8(sub)).entryList(QDir::Files | QDir::Hidden);
    }

    QTemporaryDir dir_;
    std::optional<testsupport::OwnTrash> trash_;
};

// Each state of the trash, asked of a file, a file not there yet, and a list of both:
// the answer, the entry untouched, and nothing of the trial left anywhere.
TEST_F(TrashTrial, EachTrashIsTriedAndTheTrialLeavesNothing)
{
    const QString file = path("work/kl_201_h.MDB");
    const QString notYet = path("work/sub/later/kl_202_h.MDB");
    ASSERT_TRUE(testsupport::writeBytes(file, "東牟婁郡那智勝浦町"));
    enum class How { Takes, None, Refusing, RefusingLate, RefusingAsInjected };
    const struct {
        const char* state;
        How how;
        bool checksPass;  // what fs::canTrash says
        bool takes;
    } cases[] = {
        {"a trash that takes", How::Takes, true, true},
        {"no trash", How::None, false, false},
        {"a trash on another file system", How::Refusing, false, false},
        // A real mount where the run may mount; the injection point everywhere.
        {"a trash whose files folder is a mount of its own", How::RefusingLate, true, false},
        {"a trash refusing the move, as injected", How::RefusingAsInjected, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        std::unique_ptr<testsupport::TrashTakesNothing> away;
        if (c.how == How::None || c.how == How::Refusing || c.how == How::RefusingLate) {
            away = std::make_unique<testsupport::TrashTakesNothing>(
                dir_.path(), c.how == How::None       ? testsupport::NoTrash::None
                             : c.how == How::Refusing ? testsupport::NoTrash::Refusing
                                                      : testsupport::NoTrash::RefusingLate);
            if (!away->ok()) {
                std::fprintf(stderr, "skipped here: %s\n", c.state);
                continue;
            }
        }
        if (c.how == How::RefusingAsInjected) {
            const QString work = QDir::cleanPath(path("work"));
            fs::setTrashTrialFault([work](const QString& folder) { return folder.startsWith(work); });
        }
        EXPECT_EQ(fs::canTrash(file), c.checksPass);
        EXPECT_EQ(fs::trashTakesTried(file), c.takes);
        EXPECT_EQ(fs::trashTakesTried(notYet), c.takes);
        EXPECT_EQ(fs::refusedByTrash({file, notYet, file}), c.takes ? QStringList() : (QStringList{file, notYet}));
        EXPECT_EQ(fs::replacedOldFor(file), c.takes ? fs::Replaced::ToTrash : fs::Replaced::Dropped);
        EXPECT_EQ(testsupport::readBytes(file), QByteArray("東牟婁郡那智勝浦町"));
        EXPECT_EQ(QDir(path("work")).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("kl_201_h.MDB")});
        EXPECT_TRUE(QDir(path("work/sub")).isEmpty());
        EXPECT_TRUE(inTrash("files").isEmpty()) << inTrash("files").join(u' ').toStdString();
        EXPECT_TRUE(inTrash("info").isEmpty()) << inTrash("info").join(u' ').toStdString();
        EXPECT_TRUE(fs::writtenDownNames().isEmpty()) << fs::writtenDownNames().join(u' ').toStdString();
        fs::setTrashTrialFault({});
        away.reset();
    }
}

// The trial goes where the entry's move would go: a folder whose trial is refused is
// asked of once however many of its files are named, another folder on its own.
TEST_F(TrashTrial, EachFolderIsTriedOnce)
{
    ASSERT_TRUE(testsupport::writeBytes(path("work/a.MDB"), "a"));
    ASSERT_TRUE(testsupport::writeBytes(path("work/b.MDB"), "b"));
    ASSERT_TRUE(testsupport::writeBytes(path("work/sub/c.MDB"), "c"));
    int trials = 0;
    const QString sub = QDir::cleanPath(path("work/sub"));
    fs::setTrashTrialFault([&](const QString& folder) {
        ++trials;
        return folder == sub;
    });
    EXPECT_EQ(fs::refusedByTrash({path("work/a.MDB"), path("work/sub/c.MDB"), path("work/b.MDB")}),
              QStringList{path("work/sub/c.MDB")});
    EXPECT_EQ(trials, 2);
    EXPECT_TRUE(fs::writtenDownNames().isEmpty());
}

// A writer asks before every file it replaces: a folder is tried once for the trash
// it goes to, however often it is asked of, and tried afresh once that trash is
// another (mounted anew, another trash), once the trials are injected otherwise, and
// once the trash refused a copy its trial said it would take.
TEST_F(TrashTrial, AFolderIsTriedOncePerTrashInARun)
{
    for (const char* name : {"work/a.MDB", "work/b.MDB", "work/c.MDB", "work/sub/d.MDB"})
        ASSERT_TRUE(testsupport::writeBytes(path(name), "a"));
    int trials = 0;
    fs::setTrashTrialFault([&](const QString&) {
        ++trials;
        return false;
    });
    for (const char* name : {"work/a.MDB", "work/b.MDB", "work/c.MDB", "work/a.MDB"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(fs::replacedOldFor(path(name)), fs::Replaced::ToTrash);
        EXPECT_TRUE(fs::trashTakesTried(path(name)));
        EXPECT_TRUE(fs::keepOldBeforeWriting(path(name)));
    }
    EXPECT_EQ(trials, 1);
    EXPECT_TRUE(fs::refusedByTrash({path("work/a.MDB"), path("work/sub/d.MDB")}).isEmpty());
    EXPECT_EQ(trials, 2);

    // The trash's files folder a mount of its own: another trash, which refuses; the
    // first one back, its answer stands.
    {
        testsupport::TrashTakesNothing away(dir_.path(), testsupport::NoTrash::RefusingLate);
        if (away.ok()) {
            EXPECT_FALSE(fs::trashTakesTried(path("work/a.MDB")));
            EXPECT_FALSE(fs::trashTakesTried(path("work/b.MDB")));
            EXPECT_EQ(trials, 3);
        } else {
            std::fprintf(stderr, "skipped here: a trash mounted anew\n");
        }
    }
    const int mounted = trials;
    EXPECT_TRUE(fs::trashTakesTried(path("work/a.MDB")));
    EXPECT_EQ(trials, mounted);

    // Another trash (another home): tried there.
    {
        const testsupport::OwnTrash other(path("other"));
        EXPECT_TRUE(fs::trashTakesTried(path("work/a.MDB")));
        EXPECT_EQ(trials, mounted + 1);
    }

    // The injection set again: every folder tried afresh.
    fs::setTrashTrialFault([&](const QString&) {
        ++trials;
        return true;
    });
    EXPECT_FALSE(fs::trashTakesTried(path("work/a.MDB")));
    EXPECT_EQ(trials, mounted + 2);
    EXPECT_EQ(fs::replacedOldFor(path("work/b.MDB")), fs::Replaced::Dropped);
    EXPECT_EQ(trials, mounted + 2);
    EXPECT_TRUE(fs::writtenDownNames().isEmpty());
}

// Marks a folder unchangeable for as long as it lives (chattr, which needs the right to).
struct Unchangeable {
    explicit Unchangeable(QString folder) : folder_(std::move(folder))
    {
        ok = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder_}) == 0;
    }
    ~Unchangeable()
    {
        if (ok) QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), folder_});
    }
    Unchangeable(const Unchangeable&) = delete;
    Unchangeable& operator=(const Unchangeable&) = delete;
    QString folder_;
    bool ok = false;
};

// The trash refuses the copy of a file its trial said it takes (no copy can be made in
// the file's folder now): the write is refused, the old file stays, and the next
// question tries the folder again rather than take the answer found before.
TEST_F(TrashTrial, ATrashThatRefusesACopyAfterItsTrialIsTriedAgain)
{
    ASSERT_TRUE(testsupport::writeBytes(path("work/a.MDB"), "a"));
    int trials = 0;
    fs::setTrashTrialFault([&](const QString&) {
        ++trials;
        return false;
    });
    EXPECT_TRUE(fs::trashTakesTried(path("work/a.MDB")));
    EXPECT_EQ(trials, 1);
    {
        const Unchangeable held(path("work"));
        if (!held.ok) GTEST_SKIP() << "chattr +i is not allowed here";
        EXPECT_FALSE(fs::keepOldBeforeWriting(path("work/a.MDB")));
        EXPECT_EQ(trials, 1);
    }
    EXPECT_TRUE(fs::trashTakesTried(path("work/a.MDB")));
    EXPECT_EQ(trials, 2);
    EXPECT_EQ(testsupport::readBytes(path("work/a.MDB")), QByteArray("a"));
    EXPECT_TRUE(inTrash("files").isEmpty()) << inTrash("files").join(u' ').toStdString();
    EXPECT_TRUE(fs::writtenDownNames().isEmpty());
}

}  // namespace

}  // namespace trash_trial_test
