// Whether the trash takes an entry is found by trying: a trash that passes every check
// and still refuses the move (its files/ folder a mount of its own) is found so before
// anything of the user's moves, and the trial leaves nothing behind, in the entry's
// folder, in the trash or among the names written down.

#include "no_trash.h"
#include "own_trash.h"
#include "test_support.h"

#include "platform/fs/files.h"
#include "platform/fs/trash_trial.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>
#include <optional>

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

}  // namespace

}  // namespace trash_trial_test
