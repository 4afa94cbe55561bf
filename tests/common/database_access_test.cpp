#include "test_support.h"

#include "common/database_access.h"
#include "common/form_utilities.h"
#include "common/work_records.h"
#include "cut_off.h"
#include "data/database_creators.h"
#include "data/schema_build.h"
#include "platform/fs/files.h"
#include "platform/ui/message.h"
#include "platform/ui/user_act.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sqlite3.h>

#include <algorithm>

namespace database_access_test {

namespace {

using jet::DatabasePtr;

class DatabaseAccess : public testsupport::AppTest {
protected:
    // A file with 主テーブル (site key, a Text 20 that refuses "", a default) and a
    // second table, holding three rows and one.
    QString makeFile(const QString& name)
    {
        const QString p = path(name);
        using namespace schema::build;
        schema::DatabaseSchema schema;
        schema.tables.push_back({s(u"主テーブル"),
                                 SiteKeyFields() + std::vector<schema::FieldDef>{D(u"価格", u"0")},
                                 {SiteKeyPrimary(), Idx(u"IDX2", false, {u"市区町村"})}});
        schema.tables.push_back({s(u"サブテーブル１"), {D(u"頁"), M(u"メモ")}, {Idx(u"IDX1", true, {u"頁"})}});
        DatabasePtr slot;
        schema::CreateDatabaseFromSchema(schema, p, slot);
        DAV_EVI::CloseDatabase(slot);
        auto db = jet::OpenDatabase(p);
        db->AppendField("主テーブル", {"短文", jet::dbText, 20, false, false, ""});
        db->Execute("INSERT INTO 主テーブル VALUES (201, '市川市', 'A', 1, 0, 100, 'x')", jet::dbFailOnError);
        db->Execute("INSERT INTO 主テーブル VALUES (201, '市川市', 'B', 1, 0, Null, Null)", jet::dbFailOnError);
        db->Execute(
            "INSERT INTO 主テーブル (市区町村№, 市区町村, 標準宅地番号, 標準宅地番号1, 標準宅地番号2) VALUES (202, '', 'C', 2, 1)",
            jet::dbFailOnError);
        db->Execute("INSERT INTO サブテーブル1 VALUES (1, '長い文')", jet::dbFailOnError);
        return p;
    }

    static QStringList rows(jet::Database& db, const QString& sql)
    {
        QStringList out;
        auto rs = db.OpenRecordset(sql, jet::dbOpenSnapshot);
        while (!rs->IsEOF()) {
            QStringList v;
            for (int i = 0; i < rs->FieldCount(); ++i)
                v << (rs->Value(i).isNull() ? QStringLiteral("~") : rs->Value(i).toText());
            out << v.join('|');
            rs->MoveNext();
        }
        return out;
    }

    static QString lastBoxTitle() { return ui::script::shown().empty() ? QString() : ui::script::shown().back().title; }
    static QString lastBoxText() { return ui::script::shown().empty() ? QString() : ui::script::shown().back().prompt; }
};

TEST_F(DatabaseAccess, FatalErrorBoxText)
{
    ZkGlobal::ShowFatalError(vb::Error(3049, "D"));
    ASSERT_EQ(ui::script::shown().size(), 1u);
    const ui::Shown& s = ui::script::shown().back();
    EXPECT_EQ(s.title, QStringLiteral("致命的ｴﾗｰ"));
    EXPECT_EQ(s.buttons, ui::vbExclamation | ui::vbOKOnly);
    EXPECT_EQ(
        s.prompt,
        QStringLiteral("このﾒｯｾｰｼﾞの内容を\r\nｵｽﾃﾗｿﾌﾄｳｪｱ迄ご連絡ください。\r\n\r\nｴﾗｰ番号：3049\r\nｴﾗｰ原因：D\r\n"));
    EXPECT_TRUE(ZkGlobal::FatalErrorText(-5, "x").contains(QStringLiteral("ｴﾗｰ番号：-5\r\n")));
}

TEST_F(DatabaseAccess, OpenAndCloseSlots)
{
    const QString p = makeFile("kl_01.MDB");
    DatabasePtr slot;
    EXPECT_EQ(DAV_EVI::OpenDatabase(slot, p, 1), -1);
    ASSERT_TRUE(slot && slot->IsOpen());
    EXPECT_EQ(rows(*slot, "SELECT Count(*) FROM 主テーブル"), QStringList{"3"});
    jet::RecordsetPtr rs = slot->OpenRecordset("主テーブル");
    EXPECT_EQ(DAV_EVI::CloseDatabase(slot), -1);
    EXPECT_FALSE(slot);
    EXPECT_EQ(DAV_EVI::CloseDatabase(slot), -1);  // an empty slot twice
    MduDBCom::CloseRecordset(rs);
    MduDBCom::CloseRecordset(rs);
    DAV_EVI::CloseObjectQuietly(rs);
    EXPECT_FALSE(rs);
    EXPECT_TRUE(ui::script::shown().empty());
    // The file is free again: another open works.
    EXPECT_EQ(DAV_EVI::OpenDatabase(slot, QString(p).replace("kl_01", "KL_01"), 0), -1);
}

TEST_F(DatabaseAccess, FailuresShowTheBoxAndKeepTheSlot)
{
    const QString p = makeFile("kl_01.MDB");
    DatabasePtr slot;
    ASSERT_EQ(DAV_EVI::OpenDatabase(slot, p), -1);
    jet::Database* held = slot.get();

    EXPECT_EQ(DAV_EVI::OpenDatabase(slot, path("none.MDB")), 0);
    EXPECT_EQ(slot.get(), held);
    EXPECT_EQ(lastBoxTitle(), QStringLiteral("致命的ｴﾗｰ"));
    EXPECT_TRUE(lastBoxText().contains(QStringLiteral("ｴﾗｰ番号：3024\r\n")));

    // The old Windows format: a clear message naming the file; nothing opened or written.
    QByteArray old(4096, '\0');
    old.replace(0, 19, QByteArray("\x00\x01\x00\x00Standard Jet DB", 19));
    ASSERT_TRUE(testsupport::writeBytes(path("kl_02.MDB"), old));
    EXPECT_EQ(DAV_EVI::OpenDatabase(slot, path("kl_02.MDB")), 0);
    EXPECT_TRUE(lastBoxText().contains(path("kl_02.MDB")));
    EXPECT_TRUE(lastBoxText().contains(QStringLiteral("旧形式")));
    EXPECT_EQ(testsupport::readBytes(path("kl_02.MDB")), old);
    EXPECT_EQ(QDir(appFolder()).entryList(QDir::Files).filter("kl_02").size(), 1);
    EXPECT_EQ(slot.get(), held);
}

TEST_F(DatabaseAccess, DamagedFileIsRepairedOrReported)
{
    const QString p = makeFile("kl_01.MDB");
    QByteArray bytes = testsupport::readBytes(p);
    ASSERT_GT(bytes.size(), 4096);
    // Wreck the schema page: compaction cannot save it, so the box shows and 0 comes back.
    for (int i = 100; i < 4096; ++i) bytes[i] = char(0xA5);
    ASSERT_TRUE(testsupport::writeBytes(p, bytes));
    EXPECT_EQ(DAV_EVI::IsPasswordProtected(p), -1);
    DatabasePtr slot;
    EXPECT_EQ(DAV_EVI::OpenDatabase(slot, p), 0);
    EXPECT_FALSE(slot);
    EXPECT_EQ(lastBoxTitle(), QStringLiteral("致命的ｴﾗｰ"));
    const QString text = lastBoxText();
    EXPECT_TRUE(text.contains(QStringLiteral("ｴﾗｰ番号：3049")) || text.contains(QStringLiteral("ｴﾗｰ番号：3343")))
        << text.toStdString();
    EXPECT_EQ(testsupport::readBytes(p), bytes);
    EXPECT_FALSE(QFile::exists(path("kl_01.000")));
}

// Within the program's own reads (the start) the same fault of the same unchanged
// file is told once, however often the file is opened; a file written again since is
// told of again, and a repaired file after it.
TEST_F(DatabaseAccess, AnUnrepairableFileIsToldOfOnceWhileItStaysAsItIs)
{
    const DAV_EVI::QuietRepeatedFaults quiet;
    const QString p = makeFile("code_002.MDB");
    const QByteArray sound = testsupport::readBytes(p);
    const auto boxesNaming = [&] {
        return std::count_if(ui::script::shown().begin(), ui::script::shown().end(), [&](const auto& box) {
            return box.title == QStringLiteral("致命的ｴﾗｰ") && box.prompt.contains(QFileInfo(p).fileName());
        });
    };
    const auto openFails = [&] {
        DatabasePtr slot;
        EXPECT_EQ(DAV_EVI::OpenDatabase(slot, p), 0);
        EXPECT_FALSE(slot);
    };
    const struct {
        const char* how;
        QByteArray bytes;
    } damages[] = {
        {"cut to half", sound.left(sound.size() / 2)},
        {"empty", QByteArray()},
        {"garbage", QByteArray(sound.size(), char(0x5A))},
    };
    // Each damage written at a time of its own: a file written again is not the one
    // told of before, and has its own box, once.
    const QDateTime first = QDateTime::currentDateTime().addSecs(-100);
    const auto damage = [&](const QByteArray& bytes, const QDateTime& at) {
        ASSERT_TRUE(testsupport::writeBytes(p, bytes));
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(at, QFileDevice::FileModificationTime));
    };
    long expected = 0;
    for (const auto& d : damages) {
        SCOPED_TRACE(d.how);
        damage(d.bytes, first.addSecs(++expected));
        openFails();
        openFails();
        openFails();
        EXPECT_EQ(boxesNaming(), expected);
    }
    // Mended by the user and then damaged again, the very bytes and time of the first
    // damage: the open in between showed it sound, and the new fault is told.
    ASSERT_TRUE(testsupport::writeBytes(p, sound));
    DatabasePtr slot;
    ASSERT_EQ(DAV_EVI::OpenDatabase(slot, p), -1);
    DAV_EVI::CloseDatabase(slot);
    damage(damages[0].bytes, first.addSecs(1));
    openFails();
    openFails();
    EXPECT_EQ(boxesNaming(), expected + 1);
}

// Each act of the user that opens the file is told its fault again, also after the
// start told it once: nothing the user asks for fails without a word.
TEST_F(DatabaseAccess, AnUnrepairableFileIsToldOfAtEachOpenOfTheUser)
{
    const QString p = makeFile("code_002.MDB");
    ASSERT_TRUE(testsupport::writeBytes(p, QByteArray(8192, char(0x5A))));
    const auto boxesNaming = [&] {
        return std::count_if(ui::script::shown().begin(), ui::script::shown().end(), [&](const auto& box) {
            return box.title == QStringLiteral("致命的ｴﾗｰ") && box.prompt.contains(QFileInfo(p).fileName());
        });
    };
    const auto openFails = [&] {
        DatabasePtr slot;
        EXPECT_EQ(DAV_EVI::OpenDatabase(slot, p), 0);
        EXPECT_FALSE(slot);
    };
    {
        const DAV_EVI::QuietRepeatedFaults start;
        openFails();
        openFails();
    }
    EXPECT_EQ(boxesNaming(), 1);
    openFails();
    openFails();
    openFails();
    EXPECT_EQ(boxesNaming(), 4);
}

// Within one act of the user a file's fault is told once, however often the act opens
// the file, and a failure that follows from it (a read given up, naming the file) is
// not told either; another file's fault is told. The next act tells it again; an act in
// a box the first act showed has its own, and the first goes on with what it told.
TEST_F(DatabaseAccess, WithinOneActAFileIsToldOfOnce)
{
    const QString p = makeFile("mst1_001.MDB");
    const QString other = makeFile("old_mst1_001.MDB");
    ASSERT_TRUE(testsupport::writeBytes(p, QByteArray(8192, char(0x5A))));
    ASSERT_TRUE(testsupport::writeBytes(other, QByteArray(8192, char(0x5A))));
    const auto boxesNaming = [&](const QString& file) {
        return std::count_if(ui::script::shown().begin(), ui::script::shown().end(), [&](const auto& box) {
            return box.title == QStringLiteral("致命的ｴﾗｰ") &&
                   box.prompt.contains(u'/' + QFileInfo(file).fileName() + u'\'');
        });
    };
    const auto openFails = [](const QString& file) {
        DatabasePtr slot;
        EXPECT_EQ(DAV_EVI::OpenDatabase(slot, file), 0);
    };
    const auto givenUp = [&] {
        ZkGlobal::ShowFatalError(jet::err::CannotOpenFile, QStringLiteral("データベースを開けません: ") + p);
    };
    ui::script::reset();
    {
        const ui::UserActScope act;
        openFails(p);
        givenUp();
        openFails(p);
        EXPECT_EQ(ui::script::shown().size(), 1u);
        EXPECT_EQ(boxesNaming(p), 1);
        // A file whose name holds the first one's is another file.
        openFails(other);
        EXPECT_EQ(boxesNaming(other), 1);
        {
            const ui::UserActScope inABox;
            openFails(p);
            EXPECT_EQ(boxesNaming(p), 2);
        }
        openFails(p);
        givenUp();
        EXPECT_EQ(boxesNaming(p), 2);
    }
    EXPECT_EQ(ui::script::shown().size(), 3u);
    {
        const ui::UserActScope next;
        openFails(p);
        givenUp();
    }
    EXPECT_EQ(boxesNaming(p), 3);
    EXPECT_EQ(ui::script::shown().size(), 4u);
}

TEST_F(DatabaseAccess, PasswordTest)
{
    const QString p = makeFile("kl_01.MDB");
    EXPECT_EQ(DAV_EVI::IsPasswordProtected(path("none.MDB")), 0);
    EXPECT_EQ(DAV_EVI::IsPasswordProtected(p), 0);
    EXPECT_EQ(DAV_EVI::DatabasePassword(), QString());
}

// The second process of the test below.
TEST(DatabaseAccessChild, OpenHeldFile)
{
    const QString file = qEnvironmentVariable("KELST_DB_CHILD_FILE");
    if (file.isEmpty()) GTEST_SKIP() << "runs only as the second process";
    ui::script::reset();
    DatabasePtr slot;
    const int result = DAV_EVI::OpenDatabase(slot, file);
    const bool box = !ui::script::shown().empty() && ui::script::shown().back().title == QStringLiteral("致命的ｴﾗｰ") &&
                     ui::script::shown().back().prompt.contains(QStringLiteral("ｴﾗｰ番号：3045"));
    const int inUse = DAV_EVI::IsPasswordProtected(file);
    std::_Exit(result == 0 && box && inUse == 0 && !slot ? 42 : result == -1 ? 7 : 1);
}

int runChild(const QString& file)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KELST_DB_CHILD_FILE", file);
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=DatabaseAccessChild.OpenHeldFile"});
    p.waitForFinished(60000);
    return p.exitCode();
}

TEST_F(DatabaseAccess, ExclusiveOpenShutsOutOtherProcessesButNotThisOne)
{
    const QString p = makeFile("kl_01.MDB");
    DatabasePtr first, second;
    ASSERT_EQ(DAV_EVI::OpenDatabase(first, p), -1);
    EXPECT_EQ(runChild(p), 42);
    // The same program opens it again and shares it.
    ASSERT_EQ(DAV_EVI::OpenDatabase(second, p), -1);
    second->Execute("DELETE * FROM 主テーブル WHERE 標準宅地番号 = 'C'");
    EXPECT_EQ(rows(*first, "SELECT Count(*) FROM 主テーブル"), QStringList{"2"});
    DAV_EVI::CloseDatabase(first);
    DAV_EVI::CloseDatabase(second);
    EXPECT_EQ(runChild(p), 7);  // free again: the other process opens it
}

TEST_F(DatabaseAccess, CompactionInPlace)
{
    const QString p = makeFile("kl_01.MDB");
    ASSERT_TRUE(testsupport::writeBytes(path("kl_01.000"), "someone else's"));
    EXPECT_EQ(DAV_EVI::CompactDatabase(p), -1);
    EXPECT_EQ(testsupport::readBytes(path("kl_01.000")), QByteArray("someone else's"));
    EXPECT_FALSE(QFile::exists(path("kl_01.001")));
    {
        DatabasePtr slot;
        ASSERT_EQ(DAV_EVI::OpenDatabase(slot, p), -1);
        EXPECT_EQ(rows(*slot, "SELECT 標準宅地番号, 価格 FROM 主テーブル ORDER BY 標準宅地番号"),
                  (QStringList{"A|100", "B|~", "C|0"}));
        // Held open here: not compacted, nothing changes. (Reading the bytes through
        // another descriptor would drop the process's lock, so size and time are compared.)
        const QFileInfo before(p);
        EXPECT_EQ(DAV_EVI::CompactDatabaseFile(p), 0);
        const QFileInfo after(p);
        EXPECT_EQ(after.size(), before.size());
        EXPECT_EQ(after.lastModified(), before.lastModified());
        EXPECT_FALSE(QFile::exists(path("kl_01.001")));
    }
    ASSERT_TRUE(QFile::rename(p, path("kl_03.mdb")));
    EXPECT_EQ(DAV_EVI::CompactDatabaseFile(path("kl_03.mdb")), -1);
    ASSERT_TRUE(QFile::copy(path("kl_03.mdb"), path("kl_03.txt")));
    EXPECT_EQ(DAV_EVI::CompactDatabase(path("kl_03.txt")), 0);
    EXPECT_EQ(DAV_EVI::CompactDatabase(path("none.MDB")), 0);
    EXPECT_EQ(QDir(appFolder()).entryList({"kl_03.0*"}, QDir::Files).size(), 0);
}

// The compaction's work file takes the first free "<name>.NNN" and never a file that
// stands there; its name is written down before it is made. A compaction cut off
// before its copy takes the file's name leaves the file whole, and the next start
// removes the copy by that name; the user's files (the numbered name taken, names
// that look alike) stay. A refused compaction leaves no name behind: a file the
// user puts there afterwards is not taken for the copy.
TEST_F(DatabaseAccess, ACutCompactionLeavesOnlyWhatTheStartRemoves)
{
    const QString p = makeFile("kl_01.MDB");
    const QByteArray whole = testsupport::readBytes(p);
    const QStringList own{"kl_01.000", "kl_01.MDB.000", ".kl_01.MDB.backup", "kl_01.0000", "kl_01.000-wal"};
    for (const QString& f : own) ASSERT_TRUE(testsupport::writeBytes(path(f), "the user's " + f.toUtf8()));
    {
        // The disk as the cut left it, the record of the names included: the file as
        // it was, the copy beside it.
        testsupport::CutOff cut(appFolder());
        cut.atRename(QStringLiteral("kl_01"), 1, false);
        EXPECT_EQ(DAV_EVI::CompactDatabaseFile(p), -1);
        ASSERT_TRUE(cut.putBack());
    }
    // The first numbered name that was free.
    const QString copy = path("kl_01.001");
    EXPECT_EQ(testsupport::readBytes(p), whole);
    ASSERT_TRUE(QFileInfo::exists(copy));
    ASSERT_TRUE(testsupport::writeBytes(copy + "-wal", "log"));
    // The next start.
    EXPECT_TRUE(fs::removeRecordedTemporaries().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_FALSE(QFileInfo::exists(copy + "-wal"));
    EXPECT_EQ(testsupport::readBytes(p), whole);
    for (const QString& f : own)
        EXPECT_EQ(testsupport::readBytes(path(f)), "the user's " + f.toUtf8()) << f.toStdString();

    // Refused (the file is no database): its name is not kept written down.
    ASSERT_TRUE(testsupport::writeBytes(path("kl_02.MDB"), "not a database"));
    QString why;
    EXPECT_EQ(DAV_EVI::CompactDatabaseFile(path("kl_02.MDB"), &why), 0);
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path("kl_02.000")));
    ASSERT_TRUE(testsupport::writeBytes(path("kl_02.000"), "the user's, later"));
    EXPECT_TRUE(fs::removeRecordedTemporaries().isEmpty());
    EXPECT_EQ(testsupport::readBytes(path("kl_02.000")), QByteArray("the user's, later"));
    EXPECT_TRUE(QDir(kelst::work::RecordFolder()).entryList({"temporaries-*"}, QDir::Files | QDir::Hidden).isEmpty());
}

// A compacted or rebuilt file keeps the permissions the user gave it: the engine's
// new file would be readable by all.
TEST_F(DatabaseAccess, ACompactedOrRebuiltFileKeepsItsPermissions)
{
    const QString p = makeFile("kl_01.MDB");
    const QFileDevice::Permissions mine =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
    const QFileDevice::Permissions shared = mine | QFileDevice::ReadGroup;
    for (const QFileDevice::Permissions kept : {mine, shared}) {
        ASSERT_TRUE(QFile::setPermissions(p, kept));
        EXPECT_EQ(DAV_EVI::CompactDatabaseFile(p), -1);
        EXPECT_EQ(QFile::permissions(p), kept);
        EXPECT_EQ(DAV_EVI::RebuildDatabase(appFolder(), "kl_01.MDB"), -1);
        EXPECT_EQ(QFile::permissions(p), kept);
    }
}

// A numbered work name is free only when its journal names are: a file of the
// user's named like the work file's journal ("site.000-journal", "-wal", "-shm")
// keeps its name from being used, and stays byte for byte, whether the compaction
// runs through or is cut before its copy takes the file's name.
TEST_F(DatabaseAccess, TheUsersFileNamedLikeTheWorkFilesJournalStays)
{
    int n = 0;
    for (const char* tail : {"-journal", "-wal", "-shm"}) {
        for (const bool cutOff : {false, true}) {
            SCOPED_TRACE(std::string(tail) + (cutOff ? " cut" : " whole"));
            const QString stem = QStringLiteral("site%1").arg(++n);
            const QString p = makeFile(stem + QStringLiteral(".MDB"));
            const QString own = path(stem + QStringLiteral(".000") + QString::fromLatin1(tail));
            const QByteArray bytes = QByteArray("the user's ") + tail;
            ASSERT_TRUE(testsupport::writeBytes(own, bytes));
            if (cutOff) {
                testsupport::CutOff cut(appFolder());
                cut.atRename(stem, 1, false);
                EXPECT_EQ(DAV_EVI::CompactDatabaseFile(p), -1);
                ASSERT_TRUE(cut.putBack());
                // The next start.
                EXPECT_TRUE(fs::removeRecordedTemporaries().isEmpty());
            } else {
                EXPECT_EQ(DAV_EVI::CompactDatabaseFile(p), -1);
            }
            EXPECT_EQ(testsupport::readBytes(own), bytes);
            QStringList left = QDir(appFolder()).entryList({stem + QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
            left.sort();
            EXPECT_EQ(left, (QStringList{stem + QStringLiteral(".000") + QString::fromLatin1(tail),
                                         stem + QStringLiteral(".MDB")}));
        }
    }
}

TEST_F(DatabaseAccess, RebuildCopiesEverything)
{
    const QString p = makeFile("kl_01.MDB");
    EXPECT_EQ(DAV_EVI::RebuildDatabase(appFolder(), "KL_01.mdb", 0), -1);
    EXPECT_FALSE(QFile::exists(path("bak_kl_01.MDB")));
    auto db = jet::OpenDatabase(p);
    EXPECT_EQ(db->TableNames(), (QStringList{"主テーブル", "サブテーブル１"}));
    const jet::TableDef t = db->GetTableDef("主テーブル");
    const QStringList names = {"市区町村№",      "市区町村", "標準宅地番号", "標準宅地番号１",
                               "標準宅地番号２", "価格",     "短文"};
    const int types[] = {jet::dbDouble, jet::dbText,   jet::dbText, jet::dbDouble,
                         jet::dbDouble, jet::dbDouble, jet::dbText};
    ASSERT_EQ(t.Fields.size(), size_t(names.size()));
    for (size_t i = 0; i < t.Fields.size(); ++i) {
        EXPECT_EQ(t.Fields[i].Name, names[int(i)]);
        EXPECT_EQ(t.Fields[i].Type, types[i]);
    }
    EXPECT_EQ(t.Fields[6].Size, 20);
    EXPECT_TRUE(t.Fields[6].AllowZeroLength);  // did not allow "" before
    ASSERT_EQ(t.Indexes.size(), 2u);
    EXPECT_EQ(t.Indexes[0].Name, QStringLiteral("IDX1"));
    EXPECT_TRUE(t.Indexes[0].Primary);
    EXPECT_EQ(t.Indexes[0].Fields, schema::build::SiteKeyPrimary().fields);
    EXPECT_EQ(t.Indexes[1].Name, QStringLiteral("IDX2"));
    EXPECT_FALSE(t.Indexes[1].Primary);
    EXPECT_EQ(rows(*db, "SELECT * FROM 主テーブル ORDER BY 標準宅地番号"),
              (QStringList{"201|市川市|A|1|0|100|x", "201|市川市|B|1|0|~|~", "202||C|2|1|0|~"}));
    EXPECT_EQ(rows(*db, "SELECT * FROM サブテーブル1"), QStringList{"1|長い文"});
    db->Execute(
        "INSERT INTO 主テーブル (市区町村№, 市区町村, 標準宅地番号, 標準宅地番号1, 標準宅地番号2, 短文) VALUES (1, 'a', 'b', 1, 1, '')",
        jet::dbFailOnError);
}

// A rebuild killed at any step (each open of a file, each rename): the file under
// its name is the whole old one or the whole rebuilt one, byte for byte; the next
// start leaves nothing of the rebuild's own beside it, and the user's files that look
// like a work file are there byte for byte.
TEST_F(DatabaseAccess, ARebuildCutAtAnyStepLeavesTheWholeOldFileOrTheWholeNewOne)
{
    const QStringList own{".kl_01.MDB.abcdef", ".kl_01.MDB.backup", "kl_01.MDB.new", "~kl_01.MDB", "kl_01.000"};
    const auto beside = [&] {
        QStringList there = QDir(appFolder()).entryList({"*kl_01*"}, QDir::Files | QDir::Hidden);
        there.sort();
        return there;
    };
    QStringList expected = own;
    expected << "kl_01.MDB";
    expected.sort();
    int steps = 0;
    bool sawOld = false, sawNew = false;
    for (int step = 1; step == 1 || step <= steps; ++step) {
        SCOPED_TRACE(step);
        QFile::remove(path("kl_01.MDB"));
        const QString p = makeFile("kl_01.MDB");
        for (const QString& f : own) ASSERT_TRUE(testsupport::writeBytes(path(f), "the user's " + f.toUtf8()));
        const QByteArray old = testsupport::readBytes(p);
        QByteArray rebuilt;
        {
            testsupport::CutOff cut(appFolder());
            cut.atStep(step);
            EXPECT_EQ(DAV_EVI::RebuildDatabase(appFolder(), "kl_01.MDB"), -1);
            steps = cut.steps();
            rebuilt = testsupport::readBytes(p);
            ASSERT_TRUE(cut.putBack());
        }
        ASSERT_NE(rebuilt, old);
        // The next start.
        EXPECT_TRUE(fs::removeRecordedTemporaries().isEmpty());
        const QByteArray under = testsupport::readBytes(p);
        EXPECT_TRUE(under == old || under == rebuilt) << under.size();
        sawOld = sawOld || under == old;
        sawNew = sawNew || under == rebuilt;
        EXPECT_EQ(beside(), expected);
        for (const QString& f : own)
            EXPECT_EQ(testsupport::readBytes(path(f)), "the user's " + f.toUtf8()) << f.toStdString();
        EXPECT_TRUE(fs::writtenDownNames().isEmpty());
    }
    EXPECT_GE(steps, 3);
    EXPECT_TRUE(sawOld && sawNew);
}

TEST_F(DatabaseAccess, RebuildRefusals)
{
    const QString p = makeFile("kl_01.MDB");
    const QByteArray before = testsupport::readBytes(p);
    EXPECT_EQ(DAV_EVI::RebuildDatabase("", "kl_01.MDB"), 0);
    EXPECT_EQ(DAV_EVI::RebuildDatabase(appFolder(), ""), 0);
    EXPECT_EQ(DAV_EVI::RebuildDatabase(appFolder(), "none.MDB"), 0);
    // A backup left by an earlier run may be the only good copy: kept, nothing done.
    ASSERT_TRUE(testsupport::writeBytes(path("bak_kl_01.MDB"), "earlier"));
    EXPECT_EQ(DAV_EVI::RebuildDatabase(appFolder(), "kl_01.MDB"), 0);
    EXPECT_EQ(testsupport::readBytes(path("bak_kl_01.MDB")), QByteArray("earlier"));
    EXPECT_EQ(testsupport::readBytes(p), before);
}

TEST_F(DatabaseAccess, FailingRebuildLeavesTheOriginal)
{
    const QString p = makeFile("kl_01.MDB");
    {
        // A row the definitions do not admit (written past the rules), which the copy refuses.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(p.toUtf8().constData(), &raw), SQLITE_OK);
        sqlite3_exec(raw, "PRAGMA ignore_check_constraints=ON", nullptr, nullptr, nullptr);
        const char* sql = "UPDATE \"主テーブル\" SET \"短文\" = 'abcdefghijklmnopqrstuvwxyz' WHERE rowid = 2";
        ASSERT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
    }
    const QByteArray before = testsupport::readBytes(p);
    long error = 0;
    try {
        DAV_EVI::RebuildDatabase(appFolder(), "kl_01.MDB");
    } catch (const vb::Error& e) {
        error = e.number();
    }
    EXPECT_EQ(error, jet::err::FieldTooSmall);
    EXPECT_EQ(testsupport::readBytes(p), before);
    EXPECT_FALSE(QFile::exists(path("bak_kl_01.MDB")));
    EXPECT_EQ(QDir(appFolder()).entryList(QDir::Files), QStringList{"kl_01.MDB"});
}

TEST_F(DatabaseAccess, ATableNameThatClosesTheBracketIsRefusedAndTheFileStays)
{
    const QString p = makeFile("kl_01.MDB");
    {
        auto db = jet::OpenDatabase(p);
        jet::TableDef t;
        t.Name = QStringLiteral("x] UNION SELECT 1 --");
        t.Fields = {{"値", jet::dbDouble, 8, false, false, ""}};
        db->CreateTable(t);
        db->Close();
    }
    const QByteArray before = testsupport::readBytes(p);
    QString text;
    try {
        DAV_EVI::RebuildDatabase(appFolder(), "kl_01.MDB");
    } catch (const vb::Error& e) {
        text = e.description();
    }
    EXPECT_TRUE(text.contains(QStringLiteral("x] UNION SELECT 1 --"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("「]」"))) << text.toStdString();
    EXPECT_EQ(testsupport::readBytes(p), before);
    EXPECT_EQ(QDir(appFolder()).entryList(QDir::Files), QStringList{"kl_01.MDB"});
}

}  // namespace

}  // namespace database_access_test
