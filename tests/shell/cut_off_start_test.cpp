// The start after a run that replaced a folder or a file by two renames was cut
// off: every run the program recorded is brought back to a whole copy, and the user
// is told, before the start creates or fills any configured folder. What no record
// names is the user's own and stays as it is, whatever its name.

#include "kit/work_windows.h"
#include "shell/MDI.h"
#include "shell/kelst_startup.h"

#include "common/folder_settings.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "common/work_records.h"
#include "cut_off.h"
#include "data/database_creators.h"
#include "data/jet_conversion.h"
#include "data_file_fixture.h"
#include "old_edition.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <optional>

namespace cut_off_start_test {

namespace work = kelst::work;

void place(const QString& at, bool file, const QByteArray& bytes)
{
    if (file) {
        ASSERT_TRUE(testsupport::writeBytes(at, bytes));
        return;
    }
    ASSERT_TRUE(QDir().mkpath(at));
    ASSERT_TRUE(testsupport::writeBytes(at + QStringLiteral("/user.dat"), bytes));
}

QByteArray held(const QString& at, bool file)
{
    return testsupport::readBytes(file ? at : at + QStringLiteral("/user.dat"));
}

class CutOffStartTest : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        trash_.emplace(appFolder());
        DAV_EVI::LoadFolderSettings();
        app::RegisterWorkWindow(QStringLiteral("kl_file"), [](int) {});
        MDI::SetCommandLine(QString());
    }
    void TearDown() override
    {
        app::UnregisterWorkWindow(QStringLiteral("kl_file"));
        trash_.reset();
        AppTest::TearDown();
    }
    // The program's start, as main makes it, and the frame closed again.
    void start()
    {
        kelst::Main();
        MDI* frame = MDI::instance();
        ASSERT_NE(frame, nullptr);
        frame->SetDispCloseMsg(false);
        QPointer<MDI> watch(frame);
        frame->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::optional<testsupport::OwnTrash> trash_;
};

// A run of each kind as a kill between its two renames leaves it: recorded, the
// target stepped aside, the new copy waiting in the work folder.
work::Record cutBetween(work::Operation op, const QString& target, bool file, const QByteArray& what,
                        const QString& keptAs = QString())
{
    std::optional<work::Record> r = work::Begin(op, target, keptAs);
    EXPECT_TRUE(r.has_value());
    if (!r) return {};
    place(r->incoming, file, QByteArray("new ") + what);
    EXPECT_TRUE(work::SetStage(*r, work::Stage::Swapping));
    EXPECT_TRUE(QDir().rename(target, r->aside));
    return *r;
}

// Folders and files that look like a cut-off run's but that no run recorded: the
// user's own. The start leaves every one as it is and says nothing of them; no data
// file is made out of them.
TEST_F(CutOffStartTest, WhatNoRunRecordedIsLeftAsItIsWhateverItsName)
{
    const char* entries[][2] = {
        {"DATA/.0005.restore-Ab12Cd/0005/user.dat", "own 1"},
        {"DATA/.0005.restore-Ab12Cd/extracted/user.dat", "own 2"},
        {".MST.restore-Ef34Gh/MST/user.dat", "own 3"},
        {".CODE_VQ.restore-x/user.dat", "own 4"},
        {"DATA/.copying_0006/user.dat", "own 5"},
        {"DATA/.replaced_0006/user.dat", "own 6"},
        {"DATA/.replaced_0007/user.dat", "own 7"},
        {"DATA/0001/~conv_kl_101_m.MDB", "own 8"},
        {"DATA/0001/kl_101_m.MDB.old", "own 9"},
        {"DATA/~conv_kl_FILE.MDB", "own 10"},
        {"DATA/.0008.copy-Zz99Yy/copied/user.dat", "own 11"},
        // Names that rebuilds, saves and imports once built under or set the old
        // file aside as, and a temporary file's form with a word or a date.
        {"DATA/kl_FILE.MDB.new", "own 12"},
        {"DATA/~kl_FILE_new.MDB", "own 13"},
        {"DATA/.kl_FILE.MDB.backup", "own 14"},
        {"DATA/0001/~kl_101_m.MDB", "own 15"},
        {"DATA/0001/~old_kl_101_m.MDB", "own 16"},
        {"DATA/0001/.kl_101_m.MDB.202412", "own 17"},
        {"DATA/0001/kl_101_8.new.MDB", "own 18"},
        {"DATA/0001/.kl_101_m.MDB.before-journal", "own 19"},
    };
    for (const auto& [at, bytes] : entries) ASSERT_TRUE(testsupport::writeBytes(path(QString::fromUtf8(at)), bytes));
    ASSERT_TRUE(testsupport::writeBytes(path("DATA/0001/kl_101_m.MDB"), "own file"));
    start();
    for (const auto& [at, bytes] : entries)
        EXPECT_EQ(testsupport::readBytes(path(QString::fromUtf8(at))), QByteArray(bytes)) << at;
    EXPECT_EQ(testsupport::readBytes(path("DATA/0001/kl_101_m.MDB")), QByteArray("own file"));
    EXPECT_FALSE(QFileInfo::exists(path("DATA/0006")));
    EXPECT_FALSE(QFileInfo::exists(path("DATA/0007")));
    for (const QString& p : ui::script::prompts())
        EXPECT_FALSE(p.contains(QStringLiteral("前回の"))) << p.toStdString();
}

// A kill between the two renames of each kind, wherever the run replaced: the
// target is missing, the earlier copy stands aside, the new one waits. The start
// brings the earlier copy back under the target's name and says so; nothing of the
// cut-off run is left, and the new copy went to the trash.
TEST_F(CutOffStartTest, EveryKindCutOffBetweenItsRenamesGetsItsEarlierCopyBack)
{
    struct Layout {
        const char* what;
        work::Operation op;
        QString target;
        bool file;
    };
    const Layout layouts[] = {
        {"data file restore", work::Operation::Restore, path("DATA/0005"), false},
        {"masters restore", work::Operation::Restore, path("MST"), false},
        {"sentence masters restore", work::Operation::Restore, path("BUN"), false},
        {"code masters restore", work::Operation::Restore, path("CODE"), false},
        {"case masters restore", work::Operation::Restore, path("MST_KAN"), false},
        {"memo sentences restore", work::Operation::Restore, path("BUN_VQ"), false},
        {"data-file copy", work::Operation::DataFileCopy, path("DATA/0006"), false},
        {"conversion in a data file", work::Operation::Conversion, path("DATA/0001/kl_101_m.MDB"), true},
        {"conversion of the data-file list", work::Operation::Conversion, path("DATA/kl_FILE.MDB"), true},
        {"conversion among the memo codes", work::Operation::Conversion, path("CODE_VQ/code_vq.MDB"), true},
        {"conversion among the memo masters", work::Operation::Conversion, path("MST_VQ/mst_vq.MDB"), true},
    };
    // The list the start opens is a sound one: only the settling is looked at here.
    std::vector<work::Record> records;
    for (const Layout& l : layouts) {
        if (QFileInfo(l.target).fileName() == QStringLiteral("kl_FILE.MDB")) {
            jet::DatabasePtr slot;
            kelst::CreateFileListDatabase(QStringLiteral("kl_file"), l.target, slot);
            slot.reset();
        } else place(l.target, l.file, QByteArray("earlier ") + l.what);
        records.push_back(
            cutBetween(l.op, l.target, l.file, l.what, l.file ? l.target + QStringLiteral(".old") : QString()));
    }
    const QByteArray list = testsupport::readBytes(path("DATA/kl_FILE.MDB.old"));
    start();
    const std::vector<QString> prompts = ui::script::prompts();
    for (size_t i = 0; i < std::size(layouts); ++i) {
        const Layout& l = layouts[i];
        SCOPED_TRACE(l.what);
        if (QFileInfo(l.target).fileName() == QStringLiteral("kl_FILE.MDB")) {
            EXPECT_EQ(testsupport::readBytes(l.target), list);
        } else EXPECT_EQ(held(l.target, l.file), QByteArray("earlier ") + l.what);
        EXPECT_FALSE(QFileInfo::exists(records[i].aside));
        EXPECT_FALSE(QFileInfo::exists(records[i].work));
        EXPECT_EQ(held(appFolder() + QStringLiteral("/home/data/Trash/files/") + QFileInfo(records[i].work).fileName() +
                           u'/' + QFileInfo(records[i].incoming).fileName(),
                       l.file),
                  QByteArray("new ") + l.what);
        const QString where = QDir::toNativeSeparators(QDir::cleanPath(l.target));
        EXPECT_EQ(std::count_if(prompts.begin(), prompts.end(),
                                [&](const QString& p) {
                                    return p.contains(where + QStringLiteral("\r\n")) &&
                                           p.contains(QStringLiteral("元に戻しました"));
                                }),
                  1);
    }
    EXPECT_TRUE(work::Unfinished().empty());
}

// A settings file of the application folder cut in its write (the program's
// settings, the window positions): the temporary file it filled stands hidden
// beside it. The next start removes it by its written-down name; the user's files
// that look like it stay as they are.
TEST_F(CutOffStartTest, ASettingsFileCutInItsWriteLeavesNothingHidden)
{
    const QString files[] = {QString(kelst::kProgramSettingsFileName), QString(kelst::kWindowPositionsFileName)};
    QStringList lookAlikes;
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const QString file = appFolder() + u'/' + name;
        ASSERT_TRUE(testsupport::writeBytes(file, "[前回]\r\n値=old\r\n"));
        for (const char* tail : {"backup", "before", "202412"}) {
            lookAlikes << appFolder() + QStringLiteral("/.") + name + u'.' + QString::fromUtf8(tail);
            ASSERT_TRUE(testsupport::writeBytes(lookAlikes.back(), "the user's"));
        }
        testsupport::CutOff cut(appFolder());
        cut.atRename(name, 1, false);
        ZkGlobal::WriteIniString(QStringLiteral("前回"), QStringLiteral("値"), file, QStringLiteral("new"));
        ASSERT_TRUE(cut.taken());
        ASSERT_TRUE(cut.putBack());
        EXPECT_EQ(testsupport::readBytes(file), QByteArray("[前回]\r\n値=old\r\n"));
        // The cut's temporary file beside the user's look-alikes.
        EXPECT_EQ(QDir(appFolder()).entryList({u'.' + name + QStringLiteral(".*")}, QDir::Files | QDir::Hidden).size(),
                  4);
    }
    start();
    for (const QString& name : files) {
        QStringList expected;
        for (const QString& own : lookAlikes)
            if (QFileInfo(own).fileName().startsWith(u'.' + name + u'.')) expected << QFileInfo(own).fileName();
        expected.sort();
        QStringList there =
            QDir(appFolder()).entryList({u'.' + name + QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
        there.sort();
        EXPECT_EQ(there, expected) << name.toStdString();
    }
    for (const QString& own : lookAlikes) EXPECT_EQ(testsupport::readBytes(own), QByteArray("the user's"));
}

// Cut off after both renames: the new copy stays and the earlier one goes to the
// trash. Where the target stands again beside both copies (something made it after
// the cut), which copy is whole cannot be told: all are kept where the user sees
// them, and the box says where.
TEST_F(CutOffStartTest, AfterTheSwapTheNewCopyStaysAndAnUnclearStateKeepsBoth)
{
    place(path("DATA/0008"), false, "earlier copy");
    work::Record copy = cutBetween(work::Operation::DataFileCopy, path("DATA/0008"), false, "copy");
    ASSERT_TRUE(QDir().rename(copy.incoming, path("DATA/0008")));
    place(path("DATA/0007"), false, "earlier restore");
    cutBetween(work::Operation::Restore, path("DATA/0007"), false, "restore");
    place(path("DATA/0007"), false, "made after the cut");
    start();
    EXPECT_EQ(held(path("DATA/0008"), false), QByteArray("new copy"));
    EXPECT_FALSE(QFileInfo::exists(copy.work));
    EXPECT_EQ(testsupport::readBytes(appFolder() + QStringLiteral("/home/data/Trash/files/0008/user.dat")),
              QByteArray("earlier copy"));
    EXPECT_EQ(held(path("DATA/0007"), false), QByteArray("made after the cut"));
    EXPECT_EQ(held(path("DATA/0007_復元前"), false), QByteArray("earlier restore"));
    EXPECT_EQ(held(path("DATA/0007_復元分"), false), QByteArray("new restore"));
    const std::vector<QString> prompts = ui::script::prompts();
    const QString both =
        QStringLiteral(
            "前回の復元が途中で終わっていました。どちらのフォルダが完全か判断できないため、両方を残しました。\r\n") +
        QStringList{QDir::toNativeSeparators(QDir::cleanPath(path("DATA/0007"))),
                    QDir::toNativeSeparators(QDir::cleanPath(path("DATA/0007_復元前"))),
                    QDir::toNativeSeparators(QDir::cleanPath(path("DATA/0007_復元分")))}
            .join(QStringLiteral("\r\n")) +
        QStringLiteral("\r\n\r\n内容を確認してください。");
    EXPECT_EQ(std::count(prompts.begin(), prompts.end(), both), 1);
    EXPECT_EQ(
        std::count(
            prompts.begin(), prompts.end(),
            QStringLiteral(
                "前回のデータの複写は、フォルダの置き換えまで終わっていました。複写したデータをそのまま使います。\r\n") +
                QDir::toNativeSeparators(QDir::cleanPath(path("DATA/0008")))),
        1);
}

// Where no trash can take what the start would send there, nothing goes for good:
// the earlier copy and the run's work folder stay under names the user sees, and
// the box lists them.
TEST_F(CutOffStartTest, WithoutATrashWhatWouldGoThereStaysUnderAVisibleNameAndIsListed)
{
    place(path("DATA/0009"), false, "earlier copy");
    work::Record copy = cutBetween(work::Operation::DataFileCopy, path("DATA/0009"), false, "copy");
    ASSERT_TRUE(QDir().rename(copy.incoming, path("DATA/0009")));
    ASSERT_TRUE(testsupport::writeBytes(copy.work + QStringLiteral("/left.dat"), "work copy"));
    ASSERT_TRUE(testsupport::writeBytes(path("blocked"), "x"));
    qputenv("XDG_DATA_HOME", path("blocked/data").toLocal8Bit());
    start();
    EXPECT_EQ(held(path("DATA/0009"), false), QByteArray("new copy"));
    EXPECT_EQ(held(path("DATA/0009_複写前"), false), QByteArray("earlier copy"));
    EXPECT_EQ(testsupport::readBytes(path("DATA/0009_複写作業/left.dat")), QByteArray("work copy"));
    const QString expected =
        QStringLiteral(
            "前回のデータの複写は、フォルダの置き換えまで終わっていました。複写したデータをそのまま使います。\r\n") +
        QDir::toNativeSeparators(path("DATA/0009")) +
        QStringLiteral("\r\n\r\n置き換える前のデータは次の場所に残しました。\r\n") +
        QDir::toNativeSeparators(path("DATA/0009_複写前")) +
        QStringLiteral("\r\n\r\n作業中のファイルは次の場所に残しました。\r\n") +
        QDir::toNativeSeparators(path("DATA/0009_複写作業"));
    const std::vector<QString> prompts = ui::script::prompts();
    EXPECT_EQ(std::count(prompts.begin(), prompts.end(), expected), 1);
    EXPECT_TRUE(work::Unfinished().empty());
}

// A record that cannot be read (empty, or cut short by a damaged disk) settles
// nothing: the start says so, names the target and where the work folder with the
// earlier copy lies, and leaves both as they are. A record's temporary file that a
// cut left in the record folder goes.
TEST_F(CutOffStartTest, AnUnreadableRecordIsToldWithItsTargetAndWorkFolderLeftAsTheyAre)
{
    struct Case {
        const char* what;
        int keep;  // bytes of the record kept
    };
    for (const Case& c : {Case{"empty", 0}, Case{"cut at a half", -2}}) {
        SCOPED_TRACE(c.what);
        ui::script::reset();
        const QString target = path("DATA/0005");
        QDir(target).removeRecursively();
        place(target, false, "earlier restore");
        const work::Record r = cutBetween(work::Operation::Restore, target, false, "restore");
        const QByteArray whole = testsupport::readBytes(r.file);
        ASSERT_TRUE(testsupport::writeBytes(r.file, c.keep == 0 ? QByteArray() : whole.left(whole.size() / 2)));
        const QString temporary = r.file + QStringLiteral(".Ab12Cd");
        ASSERT_TRUE(testsupport::writeBytes(temporary, whole));
        start();
        const std::vector<QString> prompts = ui::script::prompts();
        const QString told =
            QStringLiteral(
                "前回の作業の記録を読み取れなかったため、途中で終わった作業を元に戻せませんでした。\r\n\r\n対象：") +
            QDir::toNativeSeparators(QDir::cleanPath(target)) + QStringLiteral("（見つかりません）\r\n作業フォルダ：") +
            QDir::toNativeSeparators(r.work) + QStringLiteral("\r\n作業フォルダの中：0005、extracted") +
            QStringLiteral(
                "\r\n\r\n作業フォルダに作業前のデータが残っていることがあります。"
                "どちらもそのままにしてありますので、内容を確認してください。");
        EXPECT_EQ(std::count(prompts.begin(), prompts.end(), told), 1);
        // Both left for the user, the record too (the next start says it again).
        EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_EQ(held(r.aside, false), QByteArray("earlier restore"));
        EXPECT_EQ(held(r.incoming, false), QByteArray("new restore"));
        EXPECT_TRUE(QFileInfo::exists(r.file));
        EXPECT_FALSE(QFileInfo::exists(temporary));
        // Once the user has put the folder back, the record names nothing any more:
        // said once more, and removed.
        ASSERT_TRUE(QDir().rename(r.aside, target));
        ASSERT_TRUE(QDir(r.work).removeRecursively());
        ui::script::reset();
        start();
        const std::vector<QString> again = ui::script::prompts();
        EXPECT_EQ(std::count_if(again.begin(), again.end(),
                                [](const QString& p) {
                                    return p.startsWith(QStringLiteral("前回の作業の記録を読み取れませんでした。"));
                                }),
                  1);
        EXPECT_FALSE(QFileInfo::exists(r.file));
        EXPECT_EQ(held(target, false), QByteArray("earlier restore"));
    }
}

// A conversion among the memo codes (the application's CODE_VQ) cut off before or
// between its renames, its record then emptied: the start finds the work folder by
// the record's tag and says what stands on disk (the file or that it is missing,
// what the work folder holds, the earlier file kept beside it). Nothing is deleted,
// and the record stays, so that the next start says it again.
TEST_F(CutOffStartTest, AnUnreadableRecordOfAConversionSaysWhatIsOnDisk)
{
    const QString codes = path("CODE_VQ/code_vq.MDB");
    const QString native = QDir::toNativeSeparators(codes);
    struct Case {
        const char* what;
        bool between;
    };
    for (const Case& c : {Case{"before the renames", false}, Case{"between the renames", true}}) {
        SCOPED_TRACE(c.what);
        QDir(path("CODE_VQ")).removeRecursively();
        QDir(work::RecordFolder()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(path("CODE_VQ")));
        ASSERT_TRUE(QFile::copy(testsupport::jetFixture(QStringLiteral("DateTestDatabase.mdb")), codes));
        QFile(codes).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        {
            testsupport::CutOff cut(appFolder());
            cut.atRename(QStringLiteral("code_vq.MDB"), 1, c.between);
            ASSERT_TRUE(kelst::jetconv::ConvertInPlace(codes).ok);
            ASSERT_TRUE(cut.taken());
            ASSERT_TRUE(cut.putBack());
        }
        const std::vector<work::Record> records = work::Unfinished();
        ASSERT_EQ(records.size(), 1u);
        const work::Record r = records[0];
        ASSERT_TRUE(testsupport::writeBytes(r.file, QByteArray()));
        const QString told =
            QStringLiteral(
                "前回の作業の記録を読み取れなかったため、途中で終わった作業を元に戻せませんでした。\r\n\r\n対象：") +
            native + (c.between ? QStringLiteral("（見つかりません）") : QString()) +
            QStringLiteral("\r\n作業フォルダ：") + QDir::toNativeSeparators(r.work) +
            QStringLiteral("\r\n作業フォルダの中：code_vq.MDB") +
            (c.between ? QStringLiteral("\r\n変換前のファイル：") + native + QStringLiteral(".old") : QString()) +
            QStringLiteral(
                "\r\n\r\n作業フォルダには変換したファイルが残っていることがあります。"
                "どれもそのままにしてありますので、内容を確認してください。");
        for (int run = 0; run < 2; ++run) {
            ui::script::reset();
            start();
            const std::vector<QString> prompts = ui::script::prompts();
            EXPECT_EQ(std::count(prompts.begin(), prompts.end(), told), 1) << "start " << run;
            for (const QString& p : prompts)
                EXPECT_FALSE(p.startsWith(QStringLiteral("前回の作業の記録を読み取れませんでした。")))
                    << p.toStdString();
            EXPECT_TRUE(QFileInfo::exists(r.incoming));
            EXPECT_EQ(QFileInfo::exists(codes), !c.between);
            EXPECT_EQ(QFileInfo::exists(codes + QStringLiteral(".old")), c.between);
            EXPECT_TRUE(QFileInfo::exists(r.file));
        }
    }
}

// A restore of the masters' folder cut off between its renames, its record then
// emptied: the user's own masters wait in the work folder while the start makes a
// new folder of the shipped masters; the start says both.
TEST_F(CutOffStartTest, AnUnreadableRecordOfAMastersRestoreSaysTheStartMakesANewFolder)
{
    const QString masters = QDir::cleanPath(kelst::State().MasterFolder);
    place(masters, false, "the user's masters");
    const work::Record r = cutBetween(work::Operation::Restore, masters, false, "restore");
    ASSERT_TRUE(testsupport::writeBytes(r.file, QByteArray("{\"operation\": \"rest")));
    ui::script::reset();
    start();
    const std::vector<QString> prompts = ui::script::prompts();
    const QString told =
        QStringLiteral(
            "前回の作業の記録を読み取れなかったため、途中で終わった作業を元に戻せませんでした。\r\n\r\n対象：") +
        QDir::toNativeSeparators(masters) + QStringLiteral("（見つかりません）\r\n作業フォルダ：") +
        QDir::toNativeSeparators(r.work) + QStringLiteral("\r\n作業フォルダの中：") + QFileInfo(masters).fileName() +
        QStringLiteral(
            "、extracted\r\n\r\n作業フォルダに作業前のデータが残っていることがあります。"
            "どちらもそのままにしてありますので、内容を確認してください。\r\n\r\n"
            "対象のフォルダがないため、このあと標準のマスタを入れた新しいフォルダを作成します。\r\n"
            "これまでのフォルダは次の場所に残っています。\r\n") +
        QDir::toNativeSeparators(r.aside);
    EXPECT_EQ(std::count(prompts.begin(), prompts.end(), told), 1)
        << (prompts.empty() ? std::string() : prompts.front().toStdString());
    EXPECT_TRUE(QFileInfo(masters).isDir());
    EXPECT_EQ(held(r.aside, false), QByteArray("the user's masters"));
    EXPECT_TRUE(QFileInfo::exists(r.file));
}

// The data folder's own list and a file among the application's memo codes,
// converted in place and cut off between their renames: the start brings each old
// file back under its name, says so, and makes no new empty list beside it.
TEST_F(CutOffStartTest, AConversionInPlaceCutOffBetweenItsRenamesIsSettledWhereverItRan)
{
    const QString list = path("DATA/kl_FILE.MDB");
    const QString codes = path("CODE_VQ/code_vq.MDB");
    // The old list holds the list's own table (the sample file's table has no place
    // in a list, which the conversion refuses).
    oldedition::FakeReader reader;
    jetread::Database oldList;
    oldList.engineVersion = 4;
    oldList.tables.push_back(oldedition::tableOf(schema::FileList().tables[0]));
    oldedition::addRow(oldList.tables[0], {{QStringLiteral("行番号"), vb::Variant(1.0)},
                                           {QStringLiteral("タイトル"), vb::Variant(QStringLiteral("旧データ"))}});
    reader.put(list, oldList);
    std::map<QString, QByteArray> old;
    for (const QString& target : {list, codes}) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(target).path()));
        ASSERT_TRUE(QFile::copy(testsupport::jetFixture(QStringLiteral("DateTestDatabase.mdb")), target));
        QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        old[target] = testsupport::readBytes(target);
        testsupport::CutOff cut(appFolder());
        cut.atRename(QFileInfo(target).fileName(), 1, true);
        ASSERT_TRUE(kelst::jetconv::ConvertInPlace(target).ok);
        ASSERT_TRUE(cut.taken());
        ASSERT_TRUE(cut.putBack());
        ASSERT_FALSE(QFileInfo::exists(target));
    }
    ui::script::reset();
    ui::script::answer(ui::vbOK);
    ui::script::answer(ui::vbOK);
    ui::script::answer(ui::vbNo);  // should the start offer to convert the list again: not now
    start();
    const std::vector<QString> prompts = ui::script::prompts();
    ASSERT_GE(prompts.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const QString& target = i == 0 ? list : codes;
        SCOPED_TRACE(target.toStdString());
        EXPECT_EQ(testsupport::readBytes(target), old[target]);
        EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".old")));
        EXPECT_EQ(prompts[i],
                  QStringLiteral("前回の変換が途中で終わっていたため、変換前のファイルを元に戻しました。\r\n") +
                      QDir::toNativeSeparators(target) +
                      QStringLiteral("\r\n\r\n開くときに、もう一度変換してください。"));
        for (const QString& name :
             QDir(QFileInfo(target).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            EXPECT_FALSE(name.startsWith(QStringLiteral("~conv_")) || name.contains(QStringLiteral(".convert-")))
                << name.toStdString();
    }
}

}  // namespace cut_off_start_test
