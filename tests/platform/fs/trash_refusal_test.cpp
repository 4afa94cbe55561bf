// A trash that stands but takes nothing counts as no trash, whatever makes it refuse;
// a copy for the trash of a file a link names is a copy of that file, not of the link.

#include "no_trash.h"
#include "own_trash.h"
#include "test_support.h"

#include "platform/fs/files.h"
#include "platform/fs/save_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace trash_refusal_test {

namespace {

class TrashRefusal : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        trash_.emplace(dir_.path());
        QDir().mkpath(path("work"));
        const QString records = path("records");
        fs::setTemporaryRecordFolder([records] { return records; });
    }
    void TearDown() override
    {
        fs::setTemporaryRecordFolder({});
        trash_.reset();
    }
    QString path(const char* relative) const { return dir_.path() + u'/' + QString::fromUtf8(relative); }
    QString trash(const char* relative) const { return path("home/data/Trash/") + QString::fromUtf8(relative); }
    QStringList trashed() const { return QDir(trash("files")).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir dir_;
    std::optional<testsupport::OwnTrash> trash_;
};

// Marks an entry unchangeable while it lives (chattr, which needs the right to);
// ok false where the system does not allow it.
struct Unchangeable {
    explicit Unchangeable(const QString& entry) : entry_(entry)
    {
        ok = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), entry_}) == 0;
    }
    ~Unchangeable()
    {
        if (ok) QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), entry_});
    }
    Unchangeable(const Unchangeable&) = delete;
    Unchangeable& operator=(const Unchangeable&) = delete;
    bool ok = false;

private:
    QString entry_;
};

// Each way a trash stands and takes nothing: its files/ folder on another file
// system, or its files/ or info/ folder marked unchangeable (what even the
// administrator cannot write into). Each counts as no trash: canTrash says no, for a
// file there and for one not there yet; a move into it leaves the entry (NotTaken);
// no copy is taken, and a replacement that promised the trash goes on as where none
// is (its caller asked first), the new file under the name.
TEST_F(TrashRefusal, ATrashThatTakesNothingIsNoTrashWhateverMakesItRefuse)
{
    struct Form {
        const char* what;
        std::function<std::shared_ptr<void>()> refuse;  // null: not to be had here
    };
    const std::vector<Form> forms{
        {"files/ on another file system",
         [&]() -> std::shared_ptr<void> {
             auto away = std::make_shared<testsupport::TrashTakesNothing>(dir_.path(), testsupport::NoTrash::Refusing);
             return away->ok() ? away : nullptr;
         }},
        {"files/ marked unchangeable",
         [&]() -> std::shared_ptr<void> {
             auto mark = std::make_shared<Unchangeable>(trash("files"));
             return mark->ok ? mark : nullptr;
         }},
        {"info/ marked unchangeable",
         [&]() -> std::shared_ptr<void> {
             auto mark = std::make_shared<Unchangeable>(trash("info"));
             return mark->ok ? mark : nullptr;
         }},
    };
    int walked = 0;
    for (const Form& form : forms) {
        SCOPED_TRACE(form.what);
        QDir(trash("")).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(trash("files")) && QDir().mkpath(trash("info")));
        const QString file = path("work/kl_101_h.MDB");
        ASSERT_TRUE(testsupport::writeBytes(file, "old sites"));
        // The same trash takes it while nothing makes it refuse.
        ASSERT_TRUE(fs::canTrash(file));
        {
            const std::shared_ptr<void> refusal = form.refuse();
            if (!refusal) continue;
            ++walked;
            EXPECT_FALSE(fs::canTrash(file));
            EXPECT_FALSE(fs::canTrash(path("work/not_yet.MDB")));
            EXPECT_EQ(fs::moveToTrash(file), fs::TrashResult::NotTaken);
            EXPECT_EQ(testsupport::readBytes(file), QByteArray("old sites"));
            EXPECT_FALSE(fs::trashCopyOf(file));
            EXPECT_TRUE(fs::trashCopyBeforeWriting(file));
            const QString source = path("work/new.MDB");
            ASSERT_TRUE(testsupport::writeBytes(source, "new sites"));
            EXPECT_EQ(fs::copyFile(source, file, fs::Replaced::ToTrash), fs::FileError::None);
            EXPECT_EQ(testsupport::readBytes(file), QByteArray("new sites"));
        }
        EXPECT_TRUE(trashed().isEmpty());
        EXPECT_TRUE(QDir(trash("info")).isEmpty());
        // Taking nothing left nothing beside the file.
        EXPECT_EQ(QDir(path("work")).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{QStringLiteral("kl_101_h.MDB"), QStringLiteral("new.MDB")}));
        QDir(path("work")).removeRecursively();
        QDir().mkpath(path("work"));
    }
    if (walked == 0) GTEST_SKIP() << "no way to make a trash refuse here";
}

// A file written through a link loses the content of the file the link names: the
// copy for the trash is of that file (its content, under its name and noted as from
// its place), taken wherever the link stands, and the link stays a link.
TEST_F(TrashRefusal, ACopyForTheTrashOfALinkIsOfTheFileItNames)
{
    ASSERT_TRUE(QDir().mkpath(path("real")));
    const QString real = path("real/real.bin");
    const QString link = path("work/whole.bin");
    ASSERT_TRUE(testsupport::writeBytes(real, "old content"));
    ASSERT_TRUE(QFile::link(real, link));
    ASSERT_TRUE(fs::trashCopyBeforeWriting(link));
    EXPECT_EQ(trashed(), QStringList{QStringLiteral("real.bin")});
    EXPECT_FALSE(QFileInfo(trash("files/real.bin")).isSymLink());
    EXPECT_EQ(testsupport::readBytes(trash("files/real.bin")), QByteArray("old content"));
    const QByteArray note = testsupport::readBytes(trash("info/real.bin.trashinfo"));
    EXPECT_TRUE(note.contains("Path=" + QUrl::toPercentEncoding(real, "/"))) << note.toStdString();
    // The write then goes through the link: the file it names holds the new content.
    fs::SaveFile out(link);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_EQ(out.write("new content"), 11);
    ASSERT_TRUE(out.commit());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), real);
    EXPECT_EQ(testsupport::readBytes(real), QByteArray("new content"));
    EXPECT_EQ(testsupport::readBytes(trash("files/real.bin")), QByteArray("old content"));
    // Nothing beside the link or the file it names.
    EXPECT_EQ(QDir(path("work")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("whole.bin")});
    EXPECT_EQ(QDir(path("real")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("real.bin")});

    // A link that leads nowhere has no content to keep; with no trash, nothing is
    // kept of one that does, and the write may go on (its caller asked first).
    const QString dangling = path("work/nowhere.bin");
    ASSERT_TRUE(QFile::link(path("real/missing.bin"), dangling));
    EXPECT_FALSE(fs::trashCopyOf(dangling));
    EXPECT_TRUE(fs::trashCopyBeforeWriting(dangling));
    testsupport::TrashTakesNothing none(dir_.path(), testsupport::NoTrash::None);
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(fs::trashCopyOf(link));
    EXPECT_TRUE(fs::trashCopyBeforeWriting(link));
}

}  // namespace

}  // namespace trash_refusal_test
