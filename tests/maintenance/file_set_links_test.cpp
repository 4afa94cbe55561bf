// A run that changes several files of a data file together, where the folder holds
// links to the files it changes (a site file kept on another disk): each file a link
// names takes its new content with the link kept, as every single-file writer writes
// through a link, and a cut at any file call still leaves the whole set old or new.

#include "cut_off.h"
#include "no_trash.h"
#include "own_trash.h"
#include "test_support.h"

#include "maintenance/file_set_run.h"
#include "platform/fs/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <map>
#include <optional>

#include <sys/stat.h>

namespace file_set_links_test {

namespace {

using kelst::maintenance::FileSetKind;
using kelst::maintenance::FileSetRun;

class FileSetLinks : public testsupport::AppTest {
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

    // The folder's names and what each stands for: a plain file, a link to a file in
    // another folder, a link to a link to one, a link to a file not there yet, and a
    // link the run removes.
    void makeFiles()
    {
        auto write = [](const QString& file, const QByteArray& bytes) {
            ASSERT_TRUE(testsupport::writeBytes(file, bytes));
            ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0604), 0);
        };
        write(in(QStringLiteral("kl_101_h.MDB")), "101 old");
        write(kept() + QStringLiteral("/site_102.MDB"), "102 old");
        ASSERT_TRUE(QFile::link(kept() + QStringLiteral("/site_102.MDB"), in(QStringLiteral("kl_102_h.MDB"))));
        write(kept() + QStringLiteral("/site_103.MDB"), "103 old");
        ASSERT_TRUE(QFile::link(kept() + QStringLiteral("/site_103.MDB"), in(QStringLiteral("between"))));
        ASSERT_TRUE(QFile::link(in(QStringLiteral("between")), in(QStringLiteral("kl_103_h.MDB"))));
        ASSERT_TRUE(QFile::link(kept() + QStringLiteral("/site_105.MDB"), in(QStringLiteral("kl_105_h.MDB"))));
        write(kept() + QStringLiteral("/site_106.MDB"), "106 old");
        ASSERT_TRUE(QFile::link(kept() + QStringLiteral("/site_106.MDB"), in(QStringLiteral("kl_106_h.MDB"))));
    }

    // Stages every file, writes each copy anew (the link to nothing: a new file) and
    // drops kl_106_h.MDB.
    bool run()
    {
        FileSetRun set(folder(), FileSetKind::CsvImport, true);
        if (!set) return false;
        for (const char* n : {"101", "102", "103", "105"}) {
            const QString name = QStringLiteral("kl_%1_h.MDB").arg(QLatin1String(n));
            if (!set.Stage(name)) return false;
            if (!testsupport::writeBytes(set.Staging() + u'/' + name, QByteArray(n) + " new")) return false;
        }
        set.Remove(QStringLiteral("kl_106_h.MDB"));
        return set.Commit();
    }

    // What a reader of the folder finds: each name's content through its link, and
    // each link's own text.
    std::map<QString, QByteArray> asRead() const
    {
        std::map<QString, QByteArray> seen;
        for (const QFileInfo& e :
             QDir(folder()).entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (e.isSymLink()) seen[e.fileName() + QStringLiteral(" ->")] = QFile::encodeName(e.symLinkTarget());
            if (e.isFile()) seen[e.fileName()] = testsupport::readBytes(e.absoluteFilePath());
        }
        return seen;
    }

    // Anything of a run beside the folder, beside the files its links name, or among
    // the program's records.
    QStringList leftOver() const
    {
        QStringList left;
        for (const QString& where : {path(QStringLiteral("DATA")), kept()})
            for (const QString& name : QDir(where).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
                if (name.startsWith(u'.')) left << where + u'/' + name;
        for (const QString& name :
             QDir(path(QStringLiteral(".work_records"))).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
            left << name;
        return left;
    }

    std::optional<testsupport::OwnTrash> trash_;
};

TEST_F(FileSetLinks, EachLinkIsWrittenThroughAndKeptAndTheEarlierFilesGoToTheTrash)
{
    makeFiles();
    const std::map<QString, QByteArray> before = asRead();
    ASSERT_TRUE(run());
    std::map<QString, QByteArray> expected = before;
    expected[QStringLiteral("kl_101_h.MDB")] = "101 new";
    expected[QStringLiteral("kl_102_h.MDB")] = "102 new";
    expected[QStringLiteral("kl_103_h.MDB")] = "103 new";
    expected[QStringLiteral("between")] = "103 new";
    expected[QStringLiteral("kl_105_h.MDB")] = "105 new";
    expected.erase(QStringLiteral("kl_106_h.MDB"));
    expected.erase(QStringLiteral("kl_106_h.MDB ->"));
    EXPECT_EQ(asRead(), expected);
    // The files the links name, with their permissions; the removed link's file stays.
    for (const char* n : {"102", "103"}) {
        const QString file = kept() + QStringLiteral("/site_%1.MDB").arg(QLatin1String(n));
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(file).constData(), &st), 0) << n;
        EXPECT_TRUE(S_ISREG(st.st_mode)) << n;
        EXPECT_EQ(st.st_mode & 0777, 0604u) << n;
    }
    EXPECT_EQ(testsupport::readBytes(kept() + QStringLiteral("/site_106.MDB")), QByteArray("106 old"));
    // The earlier content in the trash under the file's own name.
    const QString trash = path(QStringLiteral("home/data/Trash/files/"));
    EXPECT_EQ(testsupport::readBytes(trash + QStringLiteral("kl_101_h.MDB")), QByteArray("101 old"));
    EXPECT_EQ(testsupport::readBytes(trash + QStringLiteral("site_102.MDB")), QByteArray("102 old"));
    EXPECT_EQ(testsupport::readBytes(trash + QStringLiteral("site_103.MDB")), QByteArray("103 old"));
    EXPECT_TRUE(QFileInfo(trash + QStringLiteral("kl_106_h.MDB")).isSymLink());
    EXPECT_EQ(leftOver(), QStringList());
}

// A kill at every file call of the run, then the start: the folder reads all old or
// all new, every link as it was, nothing of the run left anywhere.
TEST_F(FileSetLinks, ACutAtAnyFileCallLeavesTheSetOldOrNewAfterTheNextStart)
{
    makeFiles();
    const std::map<QString, QByteArray> old = asRead();
    const QString original = path(QStringLiteral("original"));
    ASSERT_TRUE(QDir().mkpath(original));
    std::map<QString, QByteArray> fresh;
    int steps = 0;
    {
        testsupport::CutOff count(appFolder());
        count.atStep(1 << 20);
        ASSERT_TRUE(run());
        steps = count.steps();
        fresh = asRead();
    }
    ASSERT_GT(steps, 10);
    int olds = 0, news = 0;
    for (int n = 1; n <= steps; ++n) {
        SCOPED_TRACE("cut at step " + std::to_string(n));
        // Each cut begins from the files as they were.
        for (const QString& where : {folder(), kept()}) QDir(where).removeRecursively();
        QDir(path(QStringLiteral("home/data/Trash"))).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder()));
        ASSERT_TRUE(QDir().mkpath(kept()));
        makeFiles();
        {
            testsupport::CutOff cut(appFolder());
            cut.atStep(n);
            run();
            ASSERT_TRUE(cut.putBack());
        }
        ui::script::reset();
        const std::vector<kelst::maintenance::SettledFileSet> settled = kelst::maintenance::SettleFileSets();
        const std::map<QString, QByteArray> now = asRead();
        EXPECT_TRUE(now == old || now == fresh);
        olds += now == old;
        news += now == fresh;
        EXPECT_LE(settled.size(), 1u);
        if (settled.size() == 1) {
            EXPECT_EQ(settled.front().forward, now == fresh);
        }
        EXPECT_EQ(leftOver(), QStringList());
        EXPECT_EQ(testsupport::readBytes(kept() + QStringLiteral("/site_106.MDB")), QByteArray("106 old"));
    }
    EXPECT_GT(olds, 0);
    EXPECT_GT(news, 0);
}

// A link to a file on another file system: the new copy waits beside that file, so
// that it takes the name in one rename there.
TEST_F(FileSetLinks, AFileOnAnotherFileSystemTakesItsNewContentThroughTheLink)
{
    const auto elsewhere = testsupport::folderOnAnotherFileSystem(appFolder(), QStringLiteral("kelst-set-linked"));
    if (!elsewhere) GTEST_SKIP() << "no second file system here";
    const QString named = elsewhere->path() + QStringLiteral("/site_104.MDB");
    ASSERT_TRUE(testsupport::writeBytes(named, "104 old"));
    ASSERT_EQ(::chmod(QFile::encodeName(named).constData(), 0604), 0);
    ASSERT_TRUE(QFile::link(named, in(QStringLiteral("kl_104_h.MDB"))));
    {
        FileSetRun set(folder(), FileSetKind::MemoPriceSave, false);
        ASSERT_TRUE(set);
        ASSERT_TRUE(set.Stage(QStringLiteral("kl_104_h.MDB")));
        ASSERT_EQ(testsupport::readBytes(set.Staging() + QStringLiteral("/kl_104_h.MDB")), QByteArray("104 old"));
        ASSERT_TRUE(testsupport::writeBytes(set.Staging() + QStringLiteral("/kl_104_h.MDB"), "104 new"));
        ASSERT_TRUE(set.Commit());
    }
    EXPECT_TRUE(QFileInfo(in(QStringLiteral("kl_104_h.MDB"))).isSymLink());
    EXPECT_EQ(QFileInfo(in(QStringLiteral("kl_104_h.MDB"))).symLinkTarget(), named);
    EXPECT_EQ(testsupport::readBytes(named), QByteArray("104 new"));
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(named).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0604u);
    EXPECT_EQ(QDir(elsewhere->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("site_104.MDB")});
    EXPECT_EQ(leftOver(), QStringList());
}

}  // namespace

}  // namespace file_set_links_test
