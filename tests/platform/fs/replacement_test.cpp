// A file replaced by a new one: the old keeps its name until the new one takes it
// in one rename, a copy of the old in the trash where one is wanted; the new file
// gets the permissions a new file of the user's gets; the record of temporary files
// holds only what a cut may leave; a full disk under a write is told as such.

#include "own_trash.h"
#include "test_support.h"

#include "platform/archive/archive.h"
#include "platform/fs/files.h"
#include "platform/fs/save_file.h"
#include "platform/ini/ini.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUrl>

#include <cerrno>
#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>

namespace replacement_test {

namespace {

// A home and a trash of its own, and a record folder for the temporary files.
class Replacement : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        QDir().mkpath(path("work"));
        trash_.emplace(dir_.path());
        const QString records = path("records");
        fs::setTemporaryRecordFolder([records] { return records; });
    }
    void TearDown() override
    {
        fs::setTemporaryRecordFolder({});
        fs::setRenameHook({});
        fs::setFreeBytesHook({});
        trash_.reset();
    }
    QString path(const char* relative) const { return dir_.path() + u'/' + QString::fromUtf8(relative); }
    QString trashed(const QString& name) const { return path("home/data/Trash/files/") + name; }
    // The record's lists that name anything: a list whose every name was taken out
    // (blanked where it stood) names nothing.
    QStringList recordFiles() const
    {
        QStringList out;
        for (const QString& list : QDir(path("records")).entryList(QDir::Files | QDir::Hidden))
            if (!testsupport::readBytes(path("records/") + list).trimmed().isEmpty()) out << list;
        return out;
    }

    QTemporaryDir dir_;
    std::optional<testsupport::OwnTrash> trash_;
};

// The old file under its name at the moment the new one is renamed over it, a copy
// of it already in the trash under the target's name and noted as from there.
TEST_F(Replacement, TheOldKeepsItsNameUntilTheNewTakesItAndACopyIsInTheTrashFirst)
{
    const QString target = path("work/kl_FILE.MDB");
    ASSERT_TRUE(testsupport::writeBytes(target, "old list"));
    const QString fresh = fs::makeTemporaryFor(target);
    ASSERT_FALSE(fresh.isEmpty());
    ASSERT_TRUE(testsupport::writeBytes(fresh, "new list"));
    QByteArray atRename, inTrash;
    QStringList namesAtRename;
    fs::setRenameHook([&](const QString& from, const QString& to, bool done) {
        if (done || to != target) return;
        atRename = testsupport::readBytes(target);
        inTrash = testsupport::readBytes(trashed(QStringLiteral("kl_FILE.MDB")));
        namesAtRename = fs::writtenDownNames();
        EXPECT_EQ(from, fresh);
    });
    ASSERT_TRUE(fs::replaceFile(fresh, target, fs::Replaced::ToTrash));
    fs::setRenameHook({});
    EXPECT_EQ(atRename, QByteArray("old list"));
    EXPECT_EQ(inTrash, QByteArray("old list"));
    // A cut at the rename leaves the new file's name for the next start.
    EXPECT_EQ(namesAtRename, QStringList{fresh});
    EXPECT_EQ(testsupport::readBytes(target), QByteArray("new list"));
    EXPECT_EQ(testsupport::readBytes(trashed(QStringLiteral("kl_FILE.MDB"))), QByteArray("old list"));
    const QByteArray note = testsupport::readBytes(path("home/data/Trash/info/kl_FILE.MDB.trashinfo"));
    EXPECT_TRUE(note.contains("Path=" + QUrl::toPercentEncoding(target, "/"))) << note.toStdString();
    // Nothing hidden is left beside the list, and nothing is left written down.
    EXPECT_EQ(QDir(path("work")).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kl_FILE.MDB")});
    EXPECT_TRUE(fs::writtenDownNames().isEmpty());

    // Dropped: no copy in the trash; the trash's earlier copy is as it was.
    const QString again = fs::makeTemporaryFor(target);
    ASSERT_TRUE(testsupport::writeBytes(again, "third"));
    ASSERT_TRUE(fs::replaceFile(again, target));
    EXPECT_EQ(QDir(path("home/data/Trash/files")).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("kl_FILE.MDB")});
    EXPECT_EQ(testsupport::readBytes(target), QByteArray("third"));
}

// A name is free only when the journal names beside it are: a file of the user's
// called like a work file's journal keeps the name from being used.
TEST_F(Replacement, ANameIsFreeOnlyWithItsJournalNames)
{
    const QString name = path("work/site.001");
    EXPECT_TRUE(fs::nameIsFree(name));
    for (const char* tail : {"", "-journal", "-wal", "-shm"}) {
        SCOPED_TRACE(tail);
        const QString own = name + QString::fromUtf8(tail);
        ASSERT_TRUE(testsupport::writeBytes(own, "the user's"));
        EXPECT_FALSE(fs::nameIsFree(name));
        EXPECT_FALSE(fs::nameIsFree(path("work/SITE.001")));
        ASSERT_TRUE(QFile::remove(own));
        ASSERT_TRUE(QFile::link(path("work/nowhere"), own));
        EXPECT_FALSE(fs::nameIsFree(name));
        ASSERT_TRUE(QFile::remove(own));
    }
    EXPECT_TRUE(fs::nameIsFree(name));
}

// A name is free of every spelling of itself and of its three journal names, and of
// nothing else: what stands beside it under a name one letter away, or in another
// folder, leaves it free. The folder may be given in another spelling.
TEST_F(Replacement, ANameIsFreeOfEverySpellingOfItsFourNamesAndOfNothingElse)
{
    enum class Stands { File, Link, Folder };
    struct Case {
        const char* stands;  // under work/
        Stands as;
        const char* asked;  // under the test folder
        bool free;
    };
    const Case cases[] = {
        {"site.001", Stands::File, "work/site.001", false},
        {"site.001", Stands::File, "work/SITE.001", false},
        {"site.001", Stands::File, "WORK/Site.001", false},
        {"SITE.001-WAL", Stands::File, "work/site.001", false},
        {"Site.001-Journal", Stands::File, "work/site.001", false},
        {"site.001-SHM", Stands::Link, "work/site.001", false},
        {"site.001-journal", Stands::Folder, "work/site.001", false},
        {"SITE.001", Stands::Folder, "work/site.001", false},
        {"site.001-wal", Stands::File, "work/SITE.001", false},
        // Neighbours that are none of the four names.
        {"site.001.bak", Stands::File, "work/site.001", true},
        {"site.0010", Stands::File, "work/site.001", true},
        {"site.001-wal2", Stands::File, "work/site.001", true},
        {".site.001", Stands::File, "work/site.001", true},
        {"site.001-", Stands::File, "work/site.001", true},
        {"site.001", Stands::File, "other/site.001", true},
        {"site.001", Stands::File, "missing/site.001", true},
    };
    ASSERT_TRUE(QDir().mkpath(path("other")));
    EXPECT_TRUE(fs::nameIsFree(path("work/site.001")));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stands) + " / " + c.asked);
        const QString there = path("work/") + QString::fromUtf8(c.stands);
        switch (c.as) {
        case Stands::File: ASSERT_TRUE(testsupport::writeBytes(there, "the user's")); break;
        case Stands::Link: ASSERT_TRUE(QFile::link(path("work/nowhere"), there)); break;
        case Stands::Folder: ASSERT_TRUE(QDir().mkpath(there)); break;
        }
        EXPECT_EQ(fs::nameIsFree(path(c.asked)), c.free);
        if (c.as == Stands::Folder) ASSERT_TRUE(QDir().rmdir(there));
        else ASSERT_TRUE(QFile::remove(there));
        EXPECT_TRUE(fs::nameIsFree(path(c.asked)));
    }
}

// The six letters of a temporary name are drawn until the name is free. A file's
// temporary stands under its name from the moment it is made until it takes the
// target's name or goes, and everything done with it goes by that spelling: a
// name whose other spelling stands is taken, and that other file is never touched,
// whether the write ends, is given up or is cut off and the start clears up after
// it. A database's name is looked up by the program's letter-case look-up while its
// file is not made yet: no other spelling of it may stand.
TEST_F(Replacement, ATemporaryNameIsDrawnUntilFreeAndAnotherSpellingBesideItStays)
{
    const QString target = path("work/kl_FILE.MDB");
    ASSERT_TRUE(testsupport::writeBytes(target, "old"));
    // The user's files: one at a journal name of the first draw, as spelt; one of
    // another spelling of the second draw and of its journal.
    const QStringList own{path("work/.kl_FILE.MDB.aaaaaa-wal"), path("work/.KL_file.mdb.BBBBBB"),
                          path("work/.kl_file.MDB.bbbbbb-Journal")};
    for (const QString& f : own) ASSERT_TRUE(testsupport::writeBytes(f, "the user's"));
    QStringList draws;
    const auto drawing = [&draws](QStringList letters) {
        fs::setTemporaryLettersHook([&draws, letters]() mutable {
            const QString next = letters.isEmpty() ? QStringLiteral("zzzzzz") : letters.takeFirst();
            draws << next;
            return next;
        });
    };
    const QString prefix = path("work/.kl_FILE.MDB.");

    drawing({QStringLiteral("aaaaaa"), QStringLiteral("bbbbbb")});
    const QString made = fs::makeTemporaryFor(target);
    EXPECT_EQ(made, prefix + QStringLiteral("bbbbbb"));
    EXPECT_EQ(draws, (QStringList{QStringLiteral("aaaaaa"), QStringLiteral("bbbbbb")}));
    // Cut off with the file half written: the next start removes it by its name.
    ASSERT_TRUE(testsupport::writeBytes(made, "half"));
    ASSERT_TRUE(testsupport::writeBytes(made + "-journal", "half"));
    EXPECT_TRUE(fs::removeRecordedTemporaries().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(made));
    EXPECT_FALSE(QFileInfo::exists(made + "-journal"));

    // A whole write and a given-up write through the same name.
    drawing({QStringLiteral("bbbbbb")});
    ASSERT_TRUE(fs::writeFileReplacing(target, "new"));
    EXPECT_EQ(testsupport::readBytes(target), QByteArray("new"));
    drawing({QStringLiteral("bbbbbb")});
    fs::SaveFile dropped(target);
    ASSERT_TRUE(dropped.open(QIODevice::WriteOnly));
    dropped.cancelWriting();
    EXPECT_FALSE(dropped.commit());
    EXPECT_EQ(testsupport::readBytes(target), QByteArray("new"));

    // A database's name passes over the other spelling too.
    draws.clear();
    drawing({QStringLiteral("aaaaaa"), QStringLiteral("bbbbbb"), QStringLiteral("BBBBBB"), QStringLiteral("cccccc")});
    const QString named = fs::nameTemporaryFor(target);
    EXPECT_EQ(named, prefix + QStringLiteral("cccccc"));
    EXPECT_EQ(draws.size(), 4);
    EXPECT_FALSE(QFileInfo::exists(named));
    fs::removeWrittenDown(named);

    // Every draw taken: no name.
    drawing({});
    draws.clear();
    ASSERT_TRUE(testsupport::writeBytes(prefix + QStringLiteral("zzzzzz"), "the user's"));
    EXPECT_TRUE(fs::makeTemporaryFor(target).isEmpty());
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(draws.size(), 50);
    fs::setTemporaryLettersHook({});

    for (const QString& f : own) EXPECT_EQ(testsupport::readBytes(f), QByteArray("the user's")) << f.toStdString();
    EXPECT_EQ(testsupport::readBytes(prefix + QStringLiteral("zzzzzz")), QByteArray("the user's"));
    EXPECT_TRUE(fs::writtenDownNames().isEmpty()) << fs::writtenDownNames().join(u' ').toStdString();
    QStringList there = QDir(path("work")).entryList(QDir::Files | QDir::Hidden);
    QStringList expected{QStringLiteral("kl_FILE.MDB"), QStringLiteral(".kl_FILE.MDB.zzzzzz")};
    for (const QString& f : own) expected << QFileInfo(f).fileName();
    there.sort();
    expected.sort();
    EXPECT_EQ(there, expected);
}

// Files written through a hidden temporary get what a new file of the user's gets
// (the file-creation mask), a settings file, which may hold a password, its owner's
// eyes only; a file there already keeps its own. A copy takes nothing of its
// source's permissions.
TEST_F(Replacement, ANewFileGetsTheUsersPermissionsUnlessItHoldsASecret)
{
    const QString source = path("source.txt");
    ASSERT_TRUE(testsupport::writeBytes(source, "x"));
    ASSERT_TRUE(QFile::setPermissions(source, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                  QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                                  QFileDevice::ExeOther));
    struct Writer {
        const char* what;
        std::function<bool(const QString&)> write;
        bool secret;
    };
    const std::vector<Writer> writers{
        {"saved file",
         [](const QString& t) {
             fs::SaveFile f(t);
             return f.open(QIODevice::WriteOnly) && f.write("x") == 1 && f.commit();
         },
         false},
        {"whole-file write", [](const QString& t) { return fs::writeFileReplacing(t, "x"); }, false},
        {"copy", [&](const QString& t) { return fs::copyFile(source, t) == fs::FileError::None; }, false},
        {"copy keeping the old in the trash",
         [&](const QString& t) { return fs::copyFile(source, t, fs::Replaced::ToTrash) == fs::FileError::None; },
         false},
        {"settings file",
         [](const QString& t) {
             return ini::writeString(t, QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("v"));
         },
         true},
    };
    const mode_t before = ::umask(022);
    for (const mode_t mask : {mode_t(022), mode_t(077), mode_t(002)}) {
        ::umask(mask);
        for (const Writer& w : writers) {
            SCOPED_TRACE(std::string(w.what) + " umask " + std::to_string(mask));
            const QString target = path("work/") + QString::fromUtf8(w.what) + QString::number(mask);
            ASSERT_TRUE(w.write(target));
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, w.secret ? 0600u : (0666u & ~mask));
            // Written again over a file whose permissions the user chose.
            ASSERT_TRUE(QFile::setPermissions(
                target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
            ASSERT_TRUE(w.write(target));
            ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0640u);
        }
    }
    ::umask(before);
}

// Every writer through a temporary asks what stands at its target once and acts on
// it: nothing (a new file's permissions), a file of the user's (its permissions
// kept, the same bytes written again too), another spelling of the name (that file
// replaced, no second one made), a folder or a link to one (refused, nothing left
// beside it). Whatever happened, nothing is left hidden beside the target and
// nothing written down.
TEST_F(Replacement, WhatStandsAtTheTargetDecidesWhatTheWriteDoes)
{
    struct Writer {
        const char* what;
        std::function<bool(const QString& target, const QByteArray& bytes)> write;
    };
    const QString source = path("source.bin");
    const std::vector<Writer> writers{
        {"whole-file write", [](const QString& t, const QByteArray& b) { return fs::writeFileReplacing(t, b); }},
        {"replacement",
         [](const QString& t, const QByteArray& b) {
             const QString made = fs::makeTemporaryFor(t);
             return !made.isEmpty() && testsupport::writeBytes(made, b) && fs::replaceFile(made, t);
         }},
        {"saved file",
         [](const QString& t, const QByteArray& b) {
             fs::SaveFile f(t);
             return f.open(QIODevice::WriteOnly) && f.write(b) == b.size() && f.commit();
         }},
        {"copy",
         [&](const QString& t, const QByteArray& b) {
             return testsupport::writeBytes(source, b) && fs::copyFile(source, t) == fs::FileError::None;
         }},
    };
    enum class Stands { Nothing, UsersFile, SameBytes, OtherSpelling, Folder, LinkToFolder };
    const mode_t before = ::umask(022);
    for (const Writer& w : writers) {
        for (const Stands stands : {Stands::Nothing, Stands::UsersFile, Stands::SameBytes, Stands::OtherSpelling,
                                    Stands::Folder, Stands::LinkToFolder}) {
            SCOPED_TRACE(std::string(w.what) + " over state " + std::to_string(int(stands)));
            const QString folder = path("work/") + QString::number(int(stands)) + QString::fromUtf8(w.what);
            ASSERT_TRUE(QDir().mkpath(folder));
            const QString target = folder + QStringLiteral("/kl_001_h.txt");
            const QString spelt = folder + QStringLiteral("/KL_001_H.TXT");
            switch (stands) {
            case Stands::Nothing: break;
            case Stands::UsersFile:
            case Stands::SameBytes:
            case Stands::OtherSpelling:
                ASSERT_TRUE(testsupport::writeBytes(target, stands == Stands::SameBytes ? "new" : "old"));
                ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0604), 0);
                break;
            case Stands::Folder: ASSERT_TRUE(QDir().mkpath(target)); break;
            case Stands::LinkToFolder:
                ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/elsewhere")));
                ASSERT_TRUE(QFile::link(folder + QStringLiteral("/elsewhere"), target));
                break;
            }
            const bool refused = stands == Stands::Folder || stands == Stands::LinkToFolder;
            EXPECT_EQ(w.write(stands == Stands::OtherSpelling ? spelt : target, "new"), !refused);
            QStringList expected{QStringLiteral("kl_001_h.txt")};
            if (stands == Stands::LinkToFolder) expected << QStringLiteral("elsewhere");
            expected.sort();
            EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
                      expected);
            EXPECT_TRUE(fs::writtenDownNames().isEmpty()) << fs::writtenDownNames().join(u' ').toStdString();
            if (refused) {
                EXPECT_TRUE(QFileInfo(target).isDir());
                EXPECT_EQ(QFileInfo(target).isSymLink(), stands == Stands::LinkToFolder);
                continue;
            }
            EXPECT_EQ(testsupport::readBytes(target), QByteArray("new"));
            struct stat st {};
            ASSERT_EQ(::lstat(QFile::encodeName(target).constData(), &st), 0);
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(st.st_mode & 0777, stands == Stands::Nothing ? 0644u : 0604u);
        }
    }
    ::umask(before);
    EXPECT_TRUE(recordFiles().isEmpty()) << recordFiles().join(u' ').toStdString();
}

// A name taken out of the run's list is blanked where it stands, with the list kept
// for the next write: the list then names nothing, a file of the user's put at the
// name later is never taken for a temporary (nor one whose line a cut left blanked
// in part), and the next start removes the list.
TEST_F(Replacement, ANameTakenOutIsBlankedAndTheListThenNamesNothing)
{
    ASSERT_TRUE(fs::writeFileReplacing(path("work/Kelst.ini"), "whole"));
    const QString named = fs::nameTemporaryFor(path("work/db.MDB"));
    ASSERT_TRUE(testsupport::writeBytes(named, "db"));
    ASSERT_TRUE(fs::replaceFile(named, path("work/db.MDB")));
    const QStringList lists = QDir(path("records")).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(lists.size(), 1);
    const QByteArray left = testsupport::readBytes(path("records/") + lists.constFirst());
    EXPECT_EQ(left.count('\n'), 2);
    EXPECT_TRUE(left.trimmed().isEmpty()) << left.toStdString();
    EXPECT_TRUE(fs::writtenDownNames().isEmpty());

    // The user's files at the name taken out, and at a name of a line blanked in part.
    ASSERT_TRUE(testsupport::writeBytes(named, "the user's"));
    const QString cut = path("work/.kl_01.MDB.abcdef");
    ASSERT_TRUE(testsupport::writeBytes(cut, "the user's"));
    ASSERT_TRUE(
        testsupport::writeBytes(path("records/temporaries-cutshort.txt"), "      " + cut.toUtf8().mid(6) + '\n'));
    EXPECT_TRUE(fs::writtenDownNames().isEmpty());
    EXPECT_TRUE(fs::removeRecordedTemporaries().isEmpty());
    EXPECT_EQ(testsupport::readBytes(named), QByteArray("the user's"));
    EXPECT_EQ(testsupport::readBytes(cut), QByteArray("the user's"));
    EXPECT_TRUE(QDir(path("records")).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // The next write makes the list anew and takes its name out again.
    ASSERT_TRUE(fs::writeFileReplacing(path("work/Kelst.ini"), "again"));
    EXPECT_TRUE(fs::writtenDownNames().isEmpty());
    EXPECT_EQ(testsupport::readBytes(path("work/Kelst.ini")), QByteArray("again"));
}

// A file another writer puts beside a temporary under one of its journal names while
// the temporary is being written is that writer's: once the temporary has its
// target's name, the file stays as it was.
TEST_F(Replacement, AFileBesideATemporaryThatItsWriterDidNotMakeStays)
{
    const QString target = path("work/Kelst.ini");
    ASSERT_TRUE(testsupport::writeBytes(target, "old"));
    const QString source = path("source.ini");
    ASSERT_TRUE(testsupport::writeBytes(source, "copied"));
    QStringList besides;
    const auto putBeside = [&](const QString& temporary) {
        const QString other = temporary + QStringLiteral("-journal");
        EXPECT_TRUE(testsupport::writeBytes(other, "another writer's"));
        besides << other;
    };
    fs::setRenameHook([&](const QString& from, const QString& to, bool done) {
        if (!done && to == target) putBeside(from);
    });
    ASSERT_TRUE(fs::writeFileReplacing(target, "whole"));
    fs::setRenameHook({});
    fs::setCopyHook([&](const QString& temporary, const QString&) { putBeside(temporary); });
    ASSERT_EQ(fs::copyFile(source, target), fs::FileError::None);
    fs::setCopyHook({});
    ASSERT_EQ(besides.size(), 2);
    for (const QString& other : besides)
        EXPECT_EQ(testsupport::readBytes(other), QByteArray("another writer's")) << other.toStdString();
    EXPECT_EQ(testsupport::readBytes(target), QByteArray("copied"));
    EXPECT_TRUE(fs::writtenDownNames().isEmpty());
}

// A writer forgets its temporary's name as soon as it has its target's name or is
// gone: after many writes of every kind the record holds nothing; names written
// inside a folder the program made and removed go with the folder.
TEST_F(Replacement, AfterManyWritesTheRecordHoldsNothing)
{
    const QString source = path("source.txt");
    ASSERT_TRUE(testsupport::writeBytes(source, "source"));
    for (int i = 0; i < 40; ++i) {
        fs::SaveFile f(path("work/saved.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("saved");
        ASSERT_TRUE(f.commit());
        ASSERT_TRUE(fs::writeFileReplacing(path("work/whole.txt"), "whole"));
        ASSERT_EQ(fs::copyFile(source, path("work/copy.txt")), fs::FileError::None);
        ASSERT_TRUE(
            ini::writeString(path("work/settings.ini"), QStringLiteral("s"), QStringLiteral("k"), QString::number(i)));
        // A write given up.
        fs::SaveFile dropped(path("work/dropped.txt"));
        ASSERT_TRUE(dropped.open(QIODevice::WriteOnly));
        dropped.cancelWriting();
        EXPECT_FALSE(dropped.commit());
        // A database's work name, made by its writer and given its target's name.
        const QString named = fs::nameTemporaryFor(path("work/db.MDB"));
        ASSERT_TRUE(testsupport::writeBytes(named, "db"));
        ASSERT_TRUE(fs::replaceFile(named, path("work/db.MDB")));
    }
    EXPECT_TRUE(fs::writtenDownNames().isEmpty()) << fs::writtenDownNames().join(u' ').toStdString();
    EXPECT_TRUE(recordFiles().isEmpty()) << recordFiles().join(u' ').toStdString();

    // Inside a folder of the program's own: a temporary left there (as a cut would
    // leave it) is forgotten once the program removes the folder.
    ASSERT_TRUE(QDir().mkpath(path("work/own")));
    const QString inside = fs::makeTemporaryFor(path("work/own/origin.txt"));
    ASSERT_FALSE(inside.isEmpty());
    EXPECT_EQ(fs::writtenDownNames(), QStringList{inside});
    ASSERT_TRUE(fs::removePermanently(path("work/own")));
    EXPECT_TRUE(fs::writtenDownNames().isEmpty());
    EXPECT_TRUE(recordFiles().isEmpty());
}

// A writer done with its name takes it out of the record whatever else the record
// holds: other names of the run still in use, its list taken over by another run's
// start, a line the run did not write, a name whose folder went away.
TEST_F(Replacement, AWriterDoneWithItsNameTakesItOutWhateverElseTheRecordHolds)
{
    const auto made = [this](const char* target) {
        const QString t = fs::makeTemporaryFor(path(target));
        EXPECT_FALSE(t.isEmpty()) << target;
        return t;
    };
    const auto sorted = [](QStringList names) {
        names.sort();
        return names;
    };
    // Three in use at once, done with in another order than made.
    const QString first = made("work/a.txt"), second = made("work/b.txt"), third = made("work/c.txt");
    EXPECT_EQ(fs::writtenDownNames(), (QStringList{first, second, third}));
    fs::removeWrittenDown(second);
    EXPECT_EQ(fs::writtenDownNames(), (QStringList{first, third}));
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_TRUE(QFileInfo::exists(first));
    fs::removeWrittenDown(first);
    EXPECT_EQ(fs::writtenDownNames(), QStringList{third});
    fs::removeWrittenDown(third);
    EXPECT_TRUE(fs::writtenDownNames().isEmpty());
    EXPECT_TRUE(recordFiles().isEmpty());
    // The same name done with again: nothing to do.
    fs::removeWrittenDown(third);
    EXPECT_TRUE(recordFiles().isEmpty());

    // The run's list taken over by another run's start, which keeps its names in a
    // list of its own; the run writes on into its own.
    const QString taken = made("work/d.txt");
    ASSERT_EQ(recordFiles().size(), 1);
    ASSERT_TRUE(QFile::rename(path("records/") + recordFiles().constFirst(), path("records/temporaries-zzzzzzzz.txt")));
    const QString later = made("work/e.txt");
    fs::removeWrittenDown(later);
    EXPECT_EQ(fs::writtenDownNames(), QStringList{taken});
    fs::removeWrittenDown(taken);
    EXPECT_TRUE(fs::writtenDownNames().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(taken));

    // A line the run did not write, added to its list: kept.
    const QString own = made("work/f.txt");
    const QString foreign = path("work/.g.txt.abcdef");
    ASSERT_TRUE(testsupport::writeBytes(foreign, "another writer's"));
    {
        ASSERT_EQ(recordFiles().size(), 1);
        QFile list(path("records/") + recordFiles().constFirst());
        ASSERT_TRUE(list.open(QIODevice::WriteOnly | QIODevice::Append));
        list.write(foreign.toUtf8() + '\n');
    }
    fs::removeWrittenDown(own);
    EXPECT_EQ(fs::writtenDownNames(), QStringList{foreign});
    EXPECT_TRUE(QFileInfo::exists(foreign));
    fs::removeWrittenDown(foreign);

    // A name whose folder went away stays written down beside the others.
    ASSERT_TRUE(QDir().mkpath(path("medium")));
    const QString away = made("medium/h.txt");
    const QString here = made("work/i.txt");
    ASSERT_TRUE(QDir(path("medium")).removeRecursively());
    fs::removeWrittenDown(away);
    EXPECT_EQ(sorted(fs::writtenDownNames()), sorted({away, here}));
    fs::removeWrittenDown(here);
    EXPECT_EQ(fs::writtenDownNames(), QStringList{away});
    EXPECT_FALSE(QFileInfo::exists(here));
}

// The record keeps at most 500 names over all its lists: beyond them the names of
// temporaries whose folder is gone (a medium taken out) are let go, the oldest first,
// while the names of temporaries whose folder is there (a writer's file in use, one
// still to be removed) are never lost, however many dead names come after them.
TEST_F(Replacement, TheRecordIsBoundedByForgettingDeadNamesOnly)
{
    constexpr int kBound = 500;
    // Live: a file made and standing, and a name a database writer has yet to make.
    const QString made = fs::makeTemporaryFor(path("work/live.txt"));
    ASSERT_FALSE(made.isEmpty());
    const QString named = fs::nameTemporaryFor(path("work/live.MDB"));
    ASSERT_FALSE(named.isEmpty());
    // Dead: names in a folder that is not there.
    const auto writeDead = [this](int from, int count) {
        QStringList out;
        for (int i = from; i < from + count; ++i) {
            const QString name = path("gone/") + QStringLiteral("f%1.000").arg(i, 4, 10, QChar(u'0'));
            EXPECT_TRUE(fs::writeDownTemporary(name));
            out << name;
        }
        return out;
    };
    const QStringList dead = writeDead(0, 600);
    const QString late = fs::makeTemporaryFor(path("work/late.txt"));
    ASSERT_FALSE(late.isEmpty());
    ASSERT_EQ(fs::writtenDownNames().size(), 603);

    // Any settling of the record keeps it to the bound: a writer done with another name.
    fs::removeWrittenDown(path("work/.other.txt.abcdef"));
    QStringList names = fs::writtenDownNames();
    EXPECT_EQ(names.size(), kBound);
    for (const QString& live : {made, named, late}) EXPECT_TRUE(names.contains(live)) << live.toStdString();
    // The oldest dead names went, the newest stay.
    EXPECT_FALSE(names.contains(dead.first()));
    EXPECT_FALSE(names.contains(dead[102]));
    EXPECT_TRUE(names.contains(dead[103]));
    EXPECT_TRUE(names.contains(dead.last()));

    // More dead names, in a list of their own: the record as a whole stays bounded.
    const QStringList more = writeDead(600, 600);
    ASSERT_GT(recordFiles().size(), 1);
    fs::removeWrittenDown(path("work/.other.txt.abcdef"));
    names = fs::writtenDownNames();
    EXPECT_EQ(names.size(), kBound);
    for (const QString& live : {made, named, late}) EXPECT_TRUE(names.contains(live)) << live.toStdString();
    EXPECT_TRUE(QFileInfo::exists(made));
    EXPECT_TRUE(QFileInfo::exists(late));

    // Live names alone beyond the bound are all kept: none is let go for the bound.
    QStringList lives{made, named, late};
    for (int i = 0; i < kBound; ++i) {
        const QString name = path("work/") + QStringLiteral("k%1.000").arg(i, 4, 10, QChar(u'0'));
        ASSERT_TRUE(fs::writeDownTemporary(name));
        lives << name;
    }
    fs::removeWrittenDown(path("work/.other.txt.abcdef"));
    names = fs::writtenDownNames();
    for (const QString& live : lives) EXPECT_TRUE(names.contains(live)) << live.toStdString();
    EXPECT_EQ(names.size(), lives.size());
}

// The start settles every name whose folder it sees and keeps the others for a
// later start, each folder looked at once for all its names, across all the lists:
// a folder spelt otherwise than one that stands is another folder, a file where a
// folder should be is no folder, and a folder that comes back has its names settled.
TEST_F(Replacement, TheStartSettlesTheNamesOfTheFoldersItSeesAndKeepsTheOthers)
{
    ASSERT_TRUE(QDir().mkpath(path("data")));
    ASSERT_TRUE(testsupport::writeBytes(path("plain"), "a file"));
    struct Name {
        const char* name;
        bool fileStands;  // a file stands under the name once its folder does
    };
    const std::vector<std::vector<Name>> lists{
        {{"gone/x/.f.txt.aaaaaa", true}, {"data/.f.txt.bbbbbb", true}, {"DATA/.f.txt.cccccc", true}},
        {{"gone/x/.g.txt.dddddd", false}, {"data/.g.txt.eeeeee", true}, {"plain/.h.txt.ffffff", false}},
        {{"gone/x/.k.txt.gggggg", true}, {"data/.k.txt.hhhhhh", false}},
    };
    ASSERT_TRUE(QDir().mkpath(path("records")));
    for (size_t l = 0; l < lists.size(); ++l) {
        QByteArray text;
        for (const Name& n : lists[l]) {
            text += path(n.name).toUtf8() + '\n';
            if (n.fileStands && QFileInfo(QFileInfo(path(n.name)).path()).isDir()) {
                ASSERT_TRUE(testsupport::writeBytes(path(n.name), "left by a cut"));
            }
        }
        ASSERT_TRUE(testsupport::writeBytes(path("records/temporaries-list000%1.txt").arg(l), text));
    }
    const auto kept = [] {
        QStringList names = fs::writtenDownNames();
        names.sort();
        return names;
    };
    const auto keptOf = [this](std::initializer_list<const char*> names) {
        QStringList out;
        for (const char* n : names) out << path(n);
        out.sort();
        return out;
    };

    EXPECT_TRUE(fs::removeRecordedTemporaries().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path("data/.f.txt.bbbbbb")));
    EXPECT_FALSE(QFileInfo::exists(path("data/.g.txt.eeeeee")));
    EXPECT_EQ(kept(), keptOf({"gone/x/.f.txt.aaaaaa", "DATA/.f.txt.cccccc", "gone/x/.g.txt.dddddd",
                              "plain/.h.txt.ffffff", "gone/x/.k.txt.gggggg"}));
    EXPECT_EQ(testsupport::readBytes(path("plain")), QByteArray("a file"));

    // The medium back, with what the cut left on it.
    ASSERT_TRUE(testsupport::writeBytes(path("gone/x/.f.txt.aaaaaa"), "left by a cut"));
    ASSERT_TRUE(testsupport::writeBytes(path("gone/x/.k.txt.gggggg"), "left by a cut"));
    ASSERT_TRUE(testsupport::writeBytes(path("gone/x/.f.txt.aaaaab"), "the user's"));
    EXPECT_TRUE(fs::removeRecordedTemporaries().isEmpty());
    EXPECT_EQ(kept(), keptOf({"DATA/.f.txt.cccccc", "plain/.h.txt.ffffff"}));
    EXPECT_EQ(QDir(path("gone/x")).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral(".f.txt.aaaaab")});

    ASSERT_TRUE(testsupport::writeBytes(path("DATA/.f.txt.cccccc"), "left by a cut"));
    EXPECT_TRUE(fs::removeRecordedTemporaries().isEmpty());
    EXPECT_EQ(kept(), keptOf({"plain/.h.txt.ffffff"}));
    EXPECT_FALSE(QFileInfo::exists(path("DATA/.f.txt.cccccc")));
}

// A full disk under an archive's write is said as such, whichever way the write
// failed: the writer asks before the temporary file is gone. The disk is played by
// a limit on the file's length and the free space answered by the hook.
TEST_F(Replacement, AFullDiskUnderAnArchiveWriteIsToldAsSuch)
{
    QByteArray noise(600 * 1024, '\0');
    for (char& c : noise) c = static_cast<char>(QRandomGenerator::global()->bounded(256));
    ASSERT_TRUE(testsupport::writeBytes(path("in/site.bin"), noise));
    const std::vector<archive::Item> items{{path("in/site.bin"), QStringLiteral("site.bin"), false}};
    constexpr qint64 room = 200 * 1024;
    fs::setFreeBytesHook([](const QString&) -> std::optional<qint64> { return room; });
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = room;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const archive::Result lha = archive::writeLha(path("work/sites.lzh"), items);
    const archive::Result zip = archive::writeZip(path("work/sites.zip"), items, QString());
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_FALSE(lha.ok);
    EXPECT_EQ(lha.cause, archive::Cause::NoRoom) << lha.report.toStdString();
    EXPECT_FALSE(zip.ok);
    EXPECT_EQ(zip.cause, archive::Cause::NoRoom) << zip.report.toStdString();
    // Nothing is left of either.
    EXPECT_TRUE(QDir(path("work")).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(fs::writtenDownNames().isEmpty());

    // With room, a write that fails for another cause is not called a full disk.
    fs::setFreeBytesHook([](const QString&) -> std::optional<qint64> { return 1LL << 40; });
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::signal(SIGXFSZ, SIG_IGN);
    const archive::Result other = archive::writeLha(path("work/sites.lzh"), items);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_FALSE(other.ok);
    EXPECT_NE(other.cause, archive::Cause::NoRoom);
}

}  // namespace

}  // namespace replacement_test
