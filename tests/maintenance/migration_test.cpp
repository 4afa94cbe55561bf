// The migration from the earlier edition's installation: its list of data files,
// a data file whose databases arrive in the system's own files with their rows and
// stamps, the list row written, the refusals, and a damaged old file reported while
// the run and the program go on.

#include "cut_off.h"
#include "maintenance_fixture.h"
#include "no_trash.h"
#include "old_edition.h"

#include "data/schema.h"
#include "data/schema_version.h"
#include "maintenance/KAN_BAKREST.h"
#include "maintenance/restore_recovery.h"
#include "platform/fs/path.h"
#include "platform/ini/ini.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <optional>

namespace migration_test {

namespace {

using maintfixture::MaintenanceTest;

class MigrationTest : public MaintenanceTest {
protected:
    void SetUp() override
    {
        MaintenanceTest::SetUp();
        old = path(QStringLiteral("oldsys"));
        QDir().mkpath(old + QStringLiteral("/data/0002"));

        // The old list: row 0 (bookkeeping), a titled row, a row with neither title
        // nor year, a row with a title and year 0.
        jetread::Database list;
        list.engineVersion = 4;
        list.tables.push_back(oldedition::tableOf(schema::FileList().tables[0]));
        auto row = [&](double n, const char* era, double year, const char* title) {
            oldedition::addRow(list.tables[0], {{QStringLiteral("行番号"), vb::Variant(n)},
                                                {QStringLiteral("和暦"), vb::Variant(QString::fromUtf8(era))},
                                                {QStringLiteral("年"), vb::Variant(year)},
                                                {QStringLiteral("タイトル"), vb::Variant(QString::fromUtf8(title))}});
        };
        row(2, "平成", 26, "旧データ");
        row(0, "", 0, " 2");
        row(4, "", 0, "");
        row(7, "平成", 0, "年なし");
        putOld(QStringLiteral("data/kl_file.MDB"), list);

        // Data file 2: its title record and one municipality's site records.
        jetread::Database header;
        header.tables.push_back(oldedition::tableOf(schema::Header().tables[0]));
        oldedition::addRow(header.tables[0],
                           {{QStringLiteral("頁番号"), vb::Variant(1.0)},
                            {QStringLiteral("タイトル"), vb::Variant(QStringLiteral("旧データ"))},
                            {QStringLiteral("価格時点"), vb::Variant(QStringLiteral("平成"))},
                            {QStringLiteral("価格年"), vb::Variant(26.0)},
                            {QStringLiteral("担当不動産鑑定士"), vb::Variant(QStringLiteral("旧 鑑定士"))}});
        putOld(QStringLiteral("data/0002/KL_01.MDB"), header);
        jetread::Database sites;
        sites.tables.push_back(oldedition::tableOf(schema::SiteRecord().tables[0], {QStringLiteral("予備文字")}));
        for (const char16_t* no : {u"1", u"2", u"3"})
            oldedition::addRow(sites.tables[0], {{QStringLiteral("市区町村№"), vb::Variant(101.0)},
                                                 {QStringLiteral("市区町村"), vb::Variant(QStringLiteral("中央区"))},
                                                 {QStringLiteral("標準宅地番号"), vb::Variant(QString::fromUtf16(no))},
                                                 {QStringLiteral("標準宅地番号１"), vb::Variant(0.0)},
                                                 {QStringLiteral("標準宅地番号２"), vb::Variant(0.0)}});
        putOld(QStringLiteral("data/0002/KL_101_H.MDB"), sites);
        // The old settings of the data file, with the old stamps.
        testsupport::writeBytes(old + QStringLiteral("/data/0002/Kelst.ini"),
                                "[KL_01.MDB]\r\nVer=20040825\r\n[KL_101_H.MDB]\r\nVer=20040825\r\n");
        // A public sample file of the old engine, read by the real reader.
        QFile::copy(testsupport::jetFixture(QStringLiteral("DateTestDatabase.mdb")),
                    old + QStringLiteral("/data/0002/DateTest.mdb"));
    }

    void putOld(const QString& relative, const jetread::Database& db)
    {
        const QString file = old + u'/' + relative;
        QDir().mkpath(QFileInfo(file).path());
        oldedition::writeMarker(file);
        reader.put(file, db);
    }

    KAN_BAKREST& window(int row)
    {
        w = std::make_unique<KAN_BAKREST>();
        w->Prepare(QStringLiteral("移行ツール"), QStringLiteral("KL_FILE"), row);
        w->ImTxtPath->setText(old);
        return *w;
    }

    QString old;
    oldedition::FakeReader reader;
    std::unique_ptr<KAN_BAKREST> w;
};

TEST_F(MigrationTest, TheOldListOffersTitledRowsOnly)
{
    KAN_BAKREST& k = window(5);
    QStringList items;
    for (int i = 0; i < k.Combo1->count(); ++i)
        items << k.Combo1->itemText(i) + u'=' + k.Combo1->itemData(i).toString();
    EXPECT_EQ(items, (QStringList{QStringLiteral("（ファイルを選択してください）=0"),
                                  QStringLiteral("0002 旧データ［平成26年］=2"), QStringLiteral("0007 年なし=7")}));
    EXPECT_EQ(k.Combo1->currentIndex(), 0);
    // An installation without a list: the placeholder only.
    k.ImTxtPath->setText(path(QStringLiteral("nothing")));
    EXPECT_EQ(k.Combo1->count(), 1);
}

// A sound folder of this system chosen as the earlier edition: the user reads that
// it is this system's folder, not that its list is damaged; nothing is offered.
TEST_F(MigrationTest, AFolderOfThisSystemIsSaidToBeOneAndNotDamaged)
{
    KAN_BAKREST& k = window(5);
    ui::script::reset();
    // The application folder holds this system's data folder and its list.
    const QString own = QFileInfo(dataFolder()).path();
    ASSERT_EQ(QFileInfo(dataFolder()).fileName().compare(QStringLiteral("data"), Qt::CaseInsensitive), 0);
    ASSERT_TRUE(QFileInfo::exists(listFile()));
    k.ImTxtPath->setText(own);
    EXPECT_EQ(ui::script::prompts(),
              std::vector<QString>{QStringLiteral("「") + QDir::toNativeSeparators(own) +
                                   QStringLiteral("」は旧システムのフォルダではなく、このシステムのフォルダです。\r\n"
                                                  "旧システムのインストールフォルダを指定してください。")});
    EXPECT_EQ(k.Combo1->count(), 1);
}

TEST_F(MigrationTest, ADataFileArrivesInTheSystemsOwnFilesAndTheListRowIsWritten)
{
    KAN_BAKREST& k = window(5);
    k.KanDataCheck->setChecked(true);
    k.Combo1->setCurrentIndex(1);
    ui::script::answer(ui::vbOK);
    k.IKOU_START();
    const std::vector<QString> prompts = ui::script::prompts();
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[0], QStringLiteral("旧 2行目のデーターを5行目にデーターを移行しても良いですか？"));
    EXPECT_EQ(prompts[1], QStringLiteral("移行処理は終了しました。\r\n\r\n"));

    const QString target = folderOf(5);
    EXPECT_FALSE(jet::HasForeignSignature(target + QStringLiteral("/KL_01.MDB")));
    auto sites = jet::OpenDatabase(target + QStringLiteral("/KL_101_H.MDB"));
    auto rs =
        sites->OpenRecordset(QStringLiteral("SELECT * FROM 主テーブル ORDER BY 標準宅地番号"), jet::dbOpenSnapshot);
    QStringList keys;
    for (; !rs->IsEOF(); rs->MoveNext())
        keys << rs->Value(QStringLiteral("市区町村")).toText() + rs->Value(QStringLiteral("標準宅地番号")).toText();
    EXPECT_EQ(keys, (QStringList{QStringLiteral("中央区1"), QStringLiteral("中央区2"), QStringLiteral("中央区3")}));
    EXPECT_TRUE(sites->GetTableDef(QStringLiteral("主テーブル")).Fields.size() ==
                schema::SiteRecord().tables[0].fields.size());
    rs.reset();
    sites->Close();
    // The sample file keeps its dates.
    auto sample = jet::OpenDatabase(target + QStringLiteral("/DateTest.mdb"));
    auto dates =
        sample->OpenRecordset(QStringLiteral("SELECT DateCol FROM DateTest WHERE IDCol = 1"), jet::dbOpenSnapshot);
    EXPECT_EQ(dates->Value(0).dateValue().day(), QDate(2021, 12, 2));
    dates.reset();
    sample->Close();

    // The converted files carry the current stamps, not the old ones of the copied
    // settings file.
    const QString ini = target + QStringLiteral("/Kelst.ini");
    EXPECT_EQ(ini::readString(ini, QStringLiteral("KL_01.MDB"), QStringLiteral("Ver")), stamps::ProgramSchemaStamp());
    EXPECT_EQ(ini::readString(ini, QStringLiteral("KL_101_H.MDB"), QStringLiteral("Ver")),
              stamps::ProgramSchemaStamp());

    EXPECT_EQ(listRow(5), QStringLiteral("平成|26|旧データ|旧 鑑定士"));
    EXPECT_EQ(k.LblMsg->text(), QStringLiteral("移行しました。"));
}

TEST_F(MigrationTest, ANonEmptyTargetIsRefusedAndNoMasterStepRuns)
{
    makeDataFile(5, QStringLiteral("今のデータ"), QStringLiteral("令和"), 7, QString());
    QDir().mkpath(old + QStringLiteral("/MST"));
    testsupport::writeBytes(old + QStringLiteral("/MST/mst1_001.MDB"), "x");
    KAN_BAKREST& k = window(5);
    k.KanDataCheck->setChecked(true);
    k.Combo1->setCurrentIndex(1);
    k.KanMstCheck[0]->setChecked(true);
    k.IKOU_START();
    ASSERT_EQ(ui::script::prompts().size(), 1u);
    EXPECT_EQ(
        ui::script::prompts()[0],
        QStringLiteral(
            "復元先には既にデータが入っています。\r\n以下のいずれかの方法をとって復元しなおしてください。処理を中断します。\r\n\r\n"
            "1.データが入っていない場所を復元先とする。\r\n2.現在指定の行を [ﾃﾞｰﾀ削除] する。"));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("MST/mst1_001.MDB"))));
}

// Nothing ticked is nothing to migrate: said so, and no run is reported as done.
TEST_F(MigrationTest, NothingTickedIsSaidSo)
{
    KAN_BAKREST& k = window(5);
    k.KanDataCheck->setChecked(false);
    for (QCheckBox* tick : k.KanMstCheck) tick->setChecked(false);
    k.IKOU_START();
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("移行する項目にチェックを入れてください。")});
}

TEST_F(MigrationTest, ThePlaceholderOrAMissingMasterFolderEndTheRun)
{
    KAN_BAKREST& k = window(5);
    k.KanDataCheck->setChecked(true);  // the placeholder: folder 0000 does not exist
    k.IKOU_START();
    ASSERT_EQ(ui::script::prompts().size(), 1u);
    EXPECT_EQ(ui::script::prompts()[0], QStringLiteral("読込元が指定されていないか、正しくありません。"));

    ui::script::reset();
    k.KanDataCheck->setChecked(false);
    k.KanMstCheck[3]->setChecked(true);  // templates: a missing sub-folder is skipped
    QDir().mkpath(old + QStringLiteral("/CsvTemplate/Exp"));
    testsupport::writeBytes(old + QStringLiteral("/CsvTemplate/Exp/a.ini"), "[a]\r\n");
    k.IKOU_START();
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("移行処理は終了しました。\r\n\r\n")});
    EXPECT_EQ(testsupport::readBytes(appFolder() + QStringLiteral("/CsvTemplate/Exp/a.ini")), QByteArray("[a]\r\n"));

    ui::script::reset();
    k.KanMstCheck[0]->setChecked(true);  // no MST folder in the old installation
    k.IKOU_START();
    EXPECT_EQ(ui::script::prompts(),
              std::vector<QString>{QStringLiteral("読込元が指定されていないか、正しくありません。")});
}

// A settings file of the user's that a migrated one replaces goes to the trash; where
// no trash takes it, one question names it before the first copy: いいえ migrates
// nothing, はい replaces it.
TEST_F(MigrationTest, AFileTheMigrationReplacesIsKeptOrAskedOf)
{
    KAN_BAKREST& k = window(5);
    k.KanDataCheck->setChecked(false);
    k.KanMstCheck[3]->setChecked(true);
    QDir().mkpath(old + QStringLiteral("/CsvTemplate/Exp"));
    testsupport::writeBytes(old + QStringLiteral("/CsvTemplate/Exp/a.ini"), "[old edition]\r\n");
    const QString mine = appFolder() + QStringLiteral("/CsvTemplate/Exp/a.ini");
    const QString trashed = path(QStringLiteral("home/data/Trash/files/a.ini"));
    const QString done = QStringLiteral("移行処理は終了しました。\r\n\r\n");
    struct Case {
        const char* name;
        bool trash;
        int answer;
        std::vector<QString> prompts;
        QByteArray after;
    };
    const QString question = testsupport::permanentDeletionQuestion({fs::resolve(mine)});
    const Case cases[] = {
        {"the trash takes it", true, ui::vbYes, {done}, "[old edition]\r\n"},
        {"no trash, いいえ", false, ui::vbNo, {question, QStringLiteral("処理がｷｬﾝｾﾙされました。")}, "[mine]\r\n"},
        {"no trash, はい", false, ui::vbYes, {question, done}, "[old edition]\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(trashed);
        ASSERT_TRUE(testsupport::writeBytes(mine, "[mine]\r\n"));
        std::optional<testsupport::TrashTakesNothing> away;
        if (!c.trash) {
            away.emplace(appFolder(), testsupport::NoTrash::None);
            ASSERT_TRUE(away->ok());
        }
        ui::script::reset();
        ui::script::answer(c.answer);
        k.IKOU_START();
        EXPECT_EQ(ui::script::prompts(), c.prompts);
        EXPECT_EQ(testsupport::readBytes(mine), c.after);
        EXPECT_EQ(QFileInfo::exists(trashed), c.trash);
        if (c.trash) {
            EXPECT_EQ(testsupport::readBytes(trashed), QByteArray("[mine]\r\n"));
        }
    }
}

TEST_F(MigrationTest, ADamagedOldFileIsReportedTheRunGoesOnAndTheEndCountsIt)
{
    const QByteArray whole = testsupport::readBytes(testsupport::jetFixture(QStringLiteral("nwind.mdb")));
    testsupport::writeBytes(old + QStringLiteral("/data/0002/kl_opt1.MDB"), whole.left(300000));
    KAN_BAKREST& k = window(6);
    k.KanDataCheck->setChecked(true);
    k.Combo1->setCurrentIndex(1);
    ui::script::answer(ui::vbOK);
    k.IKOU_START();
    const std::vector<QString> prompts = ui::script::prompts();
    ASSERT_EQ(prompts.size(), 3u);
    EXPECT_TRUE(prompts[1].contains(QStringLiteral("kl_opt1.MDB を新しい形式に変換できませんでした。")))
        << prompts[1].toStdString();
    // The end says how many did not arrive, never that all went well.
    EXPECT_EQ(prompts[2], QStringLiteral("移行処理は終了しましたが、1件のファイルを移行できませんでした。"));
    EXPECT_FALSE(QFileInfo::exists(folderOf(6) + QStringLiteral("/kl_opt1.MDB")));
    // The other files arrived all the same.
    EXPECT_TRUE(QFileInfo::exists(folderOf(6) + QStringLiteral("/KL_101_H.MDB")));
    EXPECT_EQ(listRow(6), QStringLiteral("平成|26|旧データ|旧 鑑定士"));
}

// A file named as a database that is neither of the old engine nor the system's own
// (random bytes, no signature) is named and counted, and the working file of the
// same name stays as it was; the master step runs on without a fatal error.
TEST_F(MigrationTest, AFileOfNeitherDatabaseKindReplacesNothing)
{
    const QString working = fs::join(kelst::State().TextMasterFolder, QStringLiteral("BUN_002.MDB"));
    QDir().mkpath(kelst::State().TextMasterFolder);
    if (!QFileInfo::exists(working)) {
        auto db = jet::CreateDatabase(working);
        db->Execute(QStringLiteral("CREATE TABLE 主テーブル (行番号 DOUBLE, 文章 TEXT(255))"));
        db->Close();
    }
    const QByteArray before = testsupport::readBytes(working);
    QByteArray noise(4096, '\0');
    for (int i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 131 + 7) % 251);
    QDir().mkpath(old + QStringLiteral("/BUN"));
    testsupport::writeBytes(old + QStringLiteral("/BUN/BUN_002.MDB"), noise);
    // A data file's damaged file the same way.
    testsupport::writeBytes(old + QStringLiteral("/data/0002/kl_opt2.MDB"), noise);

    KAN_BAKREST& k = window(6);
    k.KanDataCheck->setChecked(true);
    k.Combo1->setCurrentIndex(1);
    k.KanMstCheck[1]->setChecked(true);
    ui::script::answer(ui::vbOK);
    k.IKOU_START();
    const std::vector<QString> prompts = ui::script::prompts();
    ASSERT_FALSE(prompts.empty());
    QString all;
    for (const QString& p : prompts) all += p + u'\n';
    EXPECT_TRUE(all.contains(QStringLiteral("BUN_002.MDB はデータベースとして読み込めないため、移行しませんでした。")))
        << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("kl_opt2.MDB はデータベースとして読み込めないため、移行しませんでした。")))
        << all.toStdString();
    EXPECT_EQ(prompts.back(), QStringLiteral("移行処理は終了しましたが、2件のファイルを移行できませんでした。"));
    for (const auto& box : ui::script::shown())
        EXPECT_NE(box.title, QStringLiteral("致命的ｴﾗｰ")) << box.prompt.toStdString();
    EXPECT_EQ(testsupport::readBytes(working), before);
    EXPECT_EQ(k.LblMsg->text(), QStringLiteral("1件のファイルを移行できませんでした。"));
    EXPECT_FALSE(QFileInfo::exists(folderOf(6) + QStringLiteral("/kl_opt2.MDB")));
    EXPECT_TRUE(QFileInfo::exists(folderOf(6) + QStringLiteral("/KL_101_H.MDB")));
}

// The code step puts the installed era table in place of the one the old folder
// brought. Files of the user's in the code folder that look like its work file (the
// fixed name it once copied under, a six-letter word or a date after the name) stay
// byte for byte; a run cut off before the installed copy takes the table's name
// leaves the code folder as it was (the old folder's table, not a database, was
// not brought), and the next start removes the copy by the name written down for it.
TEST_F(MigrationTest, TheCodeStepPutsTheInstalledCodeTableInPlaceAndTouchesNoLookAlike)
{
    QDir().mkpath(old + QStringLiteral("/CODE"));
    testsupport::writeBytes(old + QStringLiteral("/CODE/code_001.mdb"), "old table");
    {
        // The old prefecture's code table, a database of the system's own kind.
        auto table = jet::CreateDatabase(old + QStringLiteral("/CODE/code_240.mdb"));
        table->Execute(QStringLiteral("CREATE TABLE 主テーブル (コード DOUBLE, 名称 TEXT(50))"));
        table->Execute(QStringLiteral("INSERT INTO 主テーブル (コード, 名称) VALUES (1, '旧県')"));
        table->Close();
    }
    const QByteArray oldPrefecture = testsupport::readBytes(old + QStringLiteral("/CODE/code_240.mdb"));
    QDir().mkpath(appFolder() + QStringLiteral("/Kihon/Code"));
    testsupport::writeBytes(appFolder() + QStringLiteral("/Kihon/Code/code_001.MDB"), "installed");
    const QStringList lookAlikes{"~code_001.mdb", ".code_001.mdb.backup", ".code_001.mdb.before",
                                 ".code_001.mdb.202412"};
    struct Case {
        const char* what;
        bool cut;
        const char* table;  // code_001.mdb afterwards; none: not there
    } cases[] = {{"whole run", false, "installed"}, {"cut before the installed copy takes the name", true, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(path(QStringLiteral("CODE"))).removeRecursively();
        QDir().mkpath(path(QStringLiteral("CODE")));
        for (const QString& own : lookAlikes)
            ASSERT_TRUE(testsupport::writeBytes(path(QStringLiteral("CODE/")) + own, "the user's " + own.toUtf8()));
        {
            std::optional<testsupport::CutOff> cut;
            if (c.cut) {
                cut.emplace(appFolder());
                cut->atRename(QStringLiteral("code_001"), 1, false, path(QStringLiteral("CODE")));
            }
            KAN_BAKREST& k = window(5);
            k.KanMstCheck[2]->setChecked(true);
            k.IKOU_START();
            w.reset();
            if (cut) {
                ASSERT_TRUE(cut->taken());
                ASSERT_TRUE(cut->putBack());
                // The installed copy stands beside the old table, under its hidden name.
                QStringList hidden = namesIn(path(QStringLiteral("CODE"))).filter(QStringLiteral(".code_001.mdb."));
                for (const QString& own : lookAlikes) hidden.removeAll(own);
                EXPECT_EQ(hidden.size(), 1) << hidden.join(u' ').toStdString();
                // The next start.
                kelst::maintenance::SettleCutOffReplacements();
            }
        }
        if (c.table) {
            EXPECT_EQ(testsupport::readBytes(path(QStringLiteral("CODE/code_001.mdb"))), QByteArray(c.table));
        } else {
            EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("CODE/code_001.mdb"))));
        }
        EXPECT_EQ(testsupport::readBytes(path(QStringLiteral("CODE/code_240.mdb"))), oldPrefecture);
        for (const QString& own : lookAlikes)
            EXPECT_EQ(testsupport::readBytes(path(QStringLiteral("CODE/")) + own), "the user's " + own.toUtf8())
                << own.toStdString();
        // Of the table's name, nothing else. (The cut may also have left the logs of
        // a table open at that moment: not this step's.)
        QStringList expected = lookAlikes;
        if (c.table) expected << QStringLiteral("code_001.mdb");
        expected.sort();
        EXPECT_EQ(namesIn(path(QStringLiteral("CODE"))).filter(QStringLiteral("code_001")), expected);
        if (!c.cut) {
            EXPECT_EQ(namesIn(path(QStringLiteral("CODE"))).filter(QStringLiteral("code_240")),
                      QStringList{QStringLiteral("code_240.mdb")});
        }
    }
}

// The installed code table put in place of the code folder's own, cut off at each
// step: inside the copy and before the rename the folder's table stands whole (its
// engine logs go before the rename, so that none of them is ever taken for the new
// table's), after it the installed one; never none. The next start removes what the
// cut left, by the name written down for it.
TEST_F(MigrationTest, TheCodeTableReinstallCutOffLeavesTheOldTableOrTheInstalledOne)
{
    QDir().mkpath(old + QStringLiteral("/CODE"));
    QDir().mkpath(appFolder() + QStringLiteral("/Kihon/Code"));
    testsupport::writeBytes(appFolder() + QStringLiteral("/Kihon/Code/code_001.MDB"), "installed");
    struct Case {
        const char* what;
        int step;  // 0 inside the copy, 1 before the rename, 2 after it
        const char* table;
        bool logs;
    } cases[] = {{"inside the copy", 0, "current table", true},
                 {"before the rename", 1, "current table", false},
                 {"after the rename", 2, "installed", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(path(QStringLiteral("CODE"))).removeRecursively();
        QDir().mkpath(path(QStringLiteral("CODE")));
        ASSERT_TRUE(testsupport::writeBytes(path(QStringLiteral("CODE/code_001.mdb")), "current table"));
        ASSERT_TRUE(testsupport::writeBytes(path(QStringLiteral("CODE/code_001.mdb-wal")), "log"));
        ASSERT_TRUE(testsupport::writeBytes(path(QStringLiteral("CODE/code_001.mdb-shm")), "index"));
        {
            testsupport::CutOff cut(appFolder());
            if (c.step == 0) cut.atCopy(QStringLiteral("code_001"), 1);
            else cut.atRename(QStringLiteral("code_001"), 1, c.step == 2, path(QStringLiteral("CODE")));
            KAN_BAKREST& k = window(5);
            k.KanMstCheck[2]->setChecked(true);
            k.IKOU_START();
            w.reset();
            ASSERT_TRUE(cut.taken());
            ASSERT_TRUE(cut.putBack());
        }
        kelst::maintenance::SettleCutOffReplacements();  // the next start
        EXPECT_EQ(testsupport::readBytes(path(QStringLiteral("CODE/code_001.mdb"))), QByteArray(c.table));
        QStringList expected{QStringLiteral("code_001.mdb")};
        if (c.logs) expected << QStringLiteral("code_001.mdb-shm") << QStringLiteral("code_001.mdb-wal");
        EXPECT_EQ(namesIn(path(QStringLiteral("CODE"))).filter(QStringLiteral("code_001")), expected);
    }
}

}  // namespace

}  // namespace migration_test
