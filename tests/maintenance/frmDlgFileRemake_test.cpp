// The rebuild dialog: files keep their names as found and their layout exactly,
// the rows stay, and every folder visited carries the rebuild stamp.

#include "cut_off.h"
#include "maintenance_fixture.h"

#include "common/settings_files.h"
#include "data/schema.h"
#include "maintenance/frmDlgFileRemake.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace frmDlgFileRemake_test {

namespace {

using maintfixture::MaintenanceTest;

// Puts data file 2 on disk for the rebuild to work on: its rows in the list, a site-record file
// and a file of no known kind in a sub-folder. The tests then take the same path: PrepareDialog
// fills the dialog, an answer is queued, Cmd_Click(0) runs the rebuild, and the files are opened
// again to see what became of them. The counts in the tests rest on this set-up, so another
// database file added here would change the "3個" messages.
class RebuildTest : public MaintenanceTest {
protected:
    void SetUp() override
    {
        MaintenanceTest::SetUp();
        makeDataFile(2, QStringLiteral("二番"), QStringLiteral("令和"), 7, QString());
        auto db = jet::OpenDatabase(listFile());
        db->Execute(QStringLiteral(
            "INSERT INTO 主テーブル (行番号, 和暦, 年, タイトル, 担当不動産鑑定士) VALUES (2, '令和', 7, '二番', '')"));
        // Row 3 has an empty title and must not be offered: the list test expects two entries, the
        // second being row 2, so an untitled row let in would break the count.
        db->Execute(QStringLiteral(
            "INSERT INTO 主テーブル (行番号, 和暦, 年, タイトル, 担当不動産鑑定士) VALUES (3, '', 0, '', '')"));
        db->Close();

        // A site-record file under a lower-case name, with two rows.
        jet::DatabasePtr slot;
        kelst::CreateSiteRecordDatabase(2, folderOf(2) + QStringLiteral("/kl_101_h.MDB"), slot,
                                        QStringLiteral("kl_101_h.MDB"));
        // The slot is let go before the same file is opened again by its path for the rows.
        slot.reset();
        auto sites = jet::OpenDatabase(folderOf(2) + QStringLiteral("/kl_101_h.MDB"));
        sites->Execute(QStringLiteral(
            "INSERT INTO 主テーブル (市区町村№, 市区町村, 標準宅地番号, 標準宅地番号１, 標準宅地番号２) VALUES (101, '港区', '1', 0, 0)"));
        sites->Execute(QStringLiteral(
            "INSERT INTO 主テーブル (市区町村№, 市区町村, 標準宅地番号, 標準宅地番号１, 標準宅地番号２) VALUES (101, '港区', '2', 0, 0)"));
        sites->Close();

        // A file of no known kind in a sub-folder: a default, a required field and a
        // unique index of its own.
        QDir().mkpath(folderOf(2) + QStringLiteral("/sub"));
        auto own = jet::CreateDatabase(folderOf(2) + QStringLiteral("/sub/Extra.mdb"));
        jet::TableDef def;
        def.Name = QStringLiteral("T");
        jet::Field a;
        a.Name = QStringLiteral("No");
        a.Type = jet::dbDouble;
        a.Required = true;
        jet::Field b;
        b.Name = QStringLiteral("Memo");
        b.Type = jet::dbText;
        b.Size = 20;
        // The default is an expression, so the quotes belong to it: the text stored in a row is なし
        // without them.
        b.DefaultValue = QStringLiteral("\"なし\"");
        def.Fields = {a, b};
        jet::Index ix;
        ix.Name = QStringLiteral("ByNo");
        ix.Unique = true;
        ix.Fields = {QStringLiteral("No")};
        def.Indexes = {ix};
        own->CreateTable(def);
        // Only No is given, so Memo is filled from the default. The row (7, なし) is what the
        // cut-off test looks for in a rebuilt file.
        own->Execute(QStringLiteral("INSERT INTO T (No) VALUES (7)"));
        own->Close();
        // The open data file is the one PrepareDialog chooses in the list, which is why the tests
        // need not pick a row themselves.
        kelst::State().CurrentDataFileNumber = 2;
    }
};

TEST_F(RebuildTest, TheDataFileListOffersTitledRowsAndChoosesTheOpenOne)
{
    frmDlgFileRemake w;
    w.PrepareDialog();
    ASSERT_EQ(w.Combo1->count(), 2);
    // Made from list row 2: number 2 padded to four digits, the title, then era and year in
    // full-width brackets.
    EXPECT_EQ(w.Combo1->itemText(1), QStringLiteral("0002 二番［令和7年］"));
    EXPECT_EQ(w.Combo1->currentIndex(), 1);
    // The first kind is ticked from the start. The tests that rebuild data file 2 rely on this and
    // set no tick of their own.
    EXPECT_TRUE(w.Check1[0]->isChecked());
}

TEST_F(RebuildTest, FilesKeepNamesLayoutsAndRowsAndFoldersAreStamped)
{
    // The layout is copied out before the run, and the database is opened only for this statement,
    // so the test holds no handle of its own on the file while it is rebuilt.
    const jet::TableDef before =
        jet::OpenDatabase(folderOf(2) + QStringLiteral("/sub/Extra.mdb"))->GetTableDef(QStringLiteral("T"));
    frmDlgFileRemake w;
    w.PrepareDialog();
    // The answer has to be queued before the click, because the question is asked inside
    // Cmd_Click; with nothing queued it takes its default, Cancel.
    ui::script::answer(ui::vbOK);
    w.Cmd_Click(0);
    EXPECT_EQ(w.ResultCode(), 1);
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("3個のファイルを再作成しました！"));

    // The names are read from the folder listing because letter case is the point here: an
    // existence check could accept either spelling on a file system that ignores case.
    const QStringList names = namesIn(folderOf(2));
    EXPECT_TRUE(names.contains(QStringLiteral("kl_101_h.MDB"))) << names.join(u',').toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("kl_01.MDB")));
    EXPECT_FALSE(names.contains(QStringLiteral("KL_101_H.MDB")));

    // The site-record file: the creator's layout, every field and index, and its rows.
    auto sites = jet::OpenDatabase(folderOf(2) + QStringLiteral("/kl_101_h.MDB"));
    const jet::TableDef main = sites->GetTableDef(QStringLiteral("主テーブル"));
    const schema::TableDef& layout = schema::SiteRecord().tables[0];
    // The sizes must match before the loop, which indexes both lists with the same i.
    ASSERT_EQ(main.Fields.size(), layout.fields.size());
    for (size_t i = 0; i < layout.fields.size(); ++i) {
        EXPECT_EQ(main.Fields[i].Name, layout.fields[i].name);
        EXPECT_EQ(main.Fields[i].Required, layout.fields[i].required) << layout.fields[i].name.toStdString();
        EXPECT_EQ(main.Fields[i].AllowZeroLength, layout.fields[i].allowZeroLength)
            << layout.fields[i].name.toStdString();
    }
    ASSERT_EQ(main.Indexes.size(), layout.indexes.size());
    EXPECT_TRUE(main.Indexes[0].Primary);
    auto rs = sites->OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM 主テーブル"), jet::dbOpenSnapshot);
    EXPECT_EQ(rs->Value(0).numberValue(), 2);
    rs.reset();
    sites->Close();

    // The file of no known kind keeps its own definitions exactly.
    auto own = jet::OpenDatabase(folderOf(2) + QStringLiteral("/sub/Extra.mdb"));
    const jet::TableDef after = own->GetTableDef(QStringLiteral("T"));
    ASSERT_EQ(after.Fields.size(), 2u);
    EXPECT_EQ(after.Fields[0].Required, before.Fields[0].Required);
    // Checked as a plain value too: comparing with the earlier definition alone would also pass if
    // the flag had been missing on both sides.
    EXPECT_TRUE(after.Fields[0].Required);
    EXPECT_EQ(after.Fields[1].DefaultValue, before.Fields[1].DefaultValue);
    EXPECT_EQ(after.Fields[1].AllowZeroLength, before.Fields[1].AllowZeroLength);
    ASSERT_EQ(after.Indexes.size(), 1u);
    EXPECT_TRUE(after.Indexes[0].Unique);
    // A new row without Memo shows that the copied default still works in the rebuilt file and is
    // not merely listed in its definition.
    own->Execute(QStringLiteral("INSERT INTO T (No) VALUES (8)"));
    auto fresh = own->OpenRecordset(QStringLiteral("SELECT Memo FROM T WHERE No = 8"), jet::dbOpenSnapshot);
    EXPECT_EQ(fresh->Value(0).toText(), QStringLiteral("なし"));
    fresh.reset();
    // No = 7 came over with the old row, so a second 7 must hit the unique index; dbFailOnError
    // turns that failure into the error expected here.
    EXPECT_THROW(own->Execute(QStringLiteral("INSERT INTO T (No) VALUES (7)"), jet::dbFailOnError), vb::Error);
    own->Close();

    // Both folders carry the stamp.
    for (const QString& f : {folderOf(2), folderOf(2) + QStringLiteral("/sub")})
        EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("ReMake"), QStringLiteral("Data"),
                                          f + QStringLiteral("/ZkSystem.ini")),
                  QStringLiteral("202500110001"))
            << f.toStdString();
}

// The boundary file carries one marker row with its stamp: a rebuild copies it and
// adds none of its own beside it.
TEST_F(RebuildTest, TheBoundaryFileKeepsItsOneMarkerRow)
{
    const QString border = folderOf(2) + QStringLiteral("/kl_ken_03.mdb");
    jet::DatabasePtr slot;
    kelst::CreateBorderAdjustmentDatabase(2, border, slot, QStringLiteral("kl_ken_03.MDB"), 0);
    slot.reset();
    {
        auto db = jet::OpenDatabase(border);
        // The marker gets the same value as the folder stamp, so the check below turns on the
        // number of rows: a marker added by the rebuild would make two entries in the list, even
        // with an equal value.
        db->Execute(QStringLiteral("UPDATE T_VAR SET F_VAR = '202500110001'"));
        db->Close();
    }
    frmDlgFileRemake w;
    w.PrepareDialog();
    ui::script::answer(ui::vbOK);
    w.Cmd_Click(0);
    ASSERT_EQ(w.ResultCode(), 1);
    auto db = jet::OpenDatabase(border);
    QStringList marks;
    auto rs = db->OpenRecordset(QStringLiteral("SELECT F_VAR FROM T_VAR"), jet::dbOpenSnapshot);
    for (; !rs->IsEOF(); rs->MoveNext()) marks << rs->Value(0).toText();
    rs.reset();
    db->Close();
    EXPECT_EQ(marks, QStringList{QStringLiteral("202500110001")});
}

TEST_F(RebuildTest, NoKindTickedOrCancelRebuildsNothing)
{
    frmDlgFileRemake w;
    w.PrepareDialog();
    w.Check1[0]->setChecked(false);
    w.Cmd_Click(0);
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("対象の種類にチェックをつけてください！")});
    // The result code is 1 here as well, although nothing was rebuilt, so the code alone does not
    // show that a run took place; the other tests look at messages or files too.
    EXPECT_EQ(w.ResultCode(), 1);

    // Clears the message about the missing tick, so that the count of one below is the question
    // alone.
    ui::script::reset();
    w.Check1[0]->setChecked(true);
    ui::script::answer(ui::vbCancel);
    w.Cmd_Click(0);
    EXPECT_EQ(ui::script::prompts().size(), 1u);
    // A cancelled run must not stamp the folder, since the stamp marks it as visited by a rebuild.
    EXPECT_FALSE(QFileInfo::exists(folderOf(2) + QStringLiteral("/ZkSystem.ini")));
}

TEST_F(RebuildTest, AMissingFolderIsNamedAndAnEmptyOneIsStamped)
{
    QDir(path(QStringLiteral("CODE"))).removeRecursively();
    frmDlgFileRemake w;
    w.PrepareDialog();
    // With the data files unticked, only the two folders chosen below are visited, and the run
    // finds no file to rebuild.
    w.Check1[0]->setChecked(false);
    w.Check1[4]->setChecked(true);
    w.Check1[6]->setChecked(true);
    ui::script::answer(ui::vbOK);
    w.Cmd_Click(0);
    const auto prompts = ui::script::prompts();
    // The question itself comes first, then the missing folder, then the closing message. The
    // missing folder does not stop the run: BUN is still visited and stamped although it gives no
    // file to rebuild.
    ASSERT_EQ(prompts.size(), 3u);
    EXPECT_EQ(prompts[1], path(QStringLiteral("CODE")) + QStringLiteral("が有効ではないか存在しません！"));
    EXPECT_EQ(prompts[2], QStringLiteral("再作成するファイルはありません！"));
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("ReMake"), QStringLiteral("BUN"),
                                      path(QStringLiteral("BUN/ZkSystem.ini"))),
              QStringLiteral("202500110001"));
}

TEST_F(RebuildTest, ATableNameThatClosesTheBracketIsRefusedAndTheFileStays)
{
    const QString extra = folderOf(2) + QStringLiteral("/sub/Extra.mdb");
    {
        auto own = jet::OpenDatabase(extra);
        jet::TableDef t;
        // Put between brackets in a statement, this name gives [T] WHERE 0 --], which reads the
        // real table T, finds no rows and comments out the rest. A copy made that way could lose
        // rows without an error, so the file has to be refused.
        t.Name = QStringLiteral("T] WHERE 0 --");
        t.Fields = {{QStringLiteral("No"), jet::dbDouble, 8, false, false, QString()}};
        own->CreateTable(t);
        own->Close();
    }
    // Taken after the table is added and the database closed, so the comparison covers the file
    // exactly as the rebuild finds it.
    const QByteArray before = testsupport::readBytes(extra);
    frmDlgFileRemake w;
    w.PrepareDialog();
    ui::script::answer(ui::vbOK);
    w.Cmd_Click(0);
    bool named = false;
    // Some message must contain the table's name; which one, and its wording, are left open.
    for (const QString& p : ui::script::prompts()) named = named || p.contains(QStringLiteral("T] WHERE 0 --"));
    EXPECT_TRUE(named);
    EXPECT_EQ(testsupport::readBytes(extra), before);
    EXPECT_FALSE(QFileInfo::exists(folderOf(2) + QStringLiteral("/sub/bak_Extra.mdb")));
}

// A file of no known kind rebuilt from its own definitions, killed at any step (each
// open of a file, each rename): the file under its name is the whole old one byte for
// byte or a whole rebuilt one with every row; the next start leaves nothing of the
// rebuild's own beside it and the user's look-alike files as they were.
TEST_F(RebuildTest, AFileCutAtAnyStepOfItsRebuildIsTheWholeOldOneOrAWholeNewOne)
{
    const QString sub = folderOf(2) + QStringLiteral("/sub");
    const QString extra = sub + QStringLiteral("/Extra.mdb");
    const QByteArray old = testsupport::readBytes(extra);
    // The user's own files, named much like temporaries or backups. A clean-up going by the look
    // of a name would take them, so their presence and their bytes are both checked after each
    // cut.
    const QStringList own{QStringLiteral(".Extra.mdb.abcdef"), QStringLiteral("Extra.mdb.new"),
                          QStringLiteral("~Extra.mdb")};
    QStringList expected = own;
    expected << QStringLiteral("Extra.mdb");
    expected.sort();
    const auto beside = [&] {
        // Hidden files are included because one of the look-alikes begins with a dot; a leftover
        // with Extra in its name, hidden or not, would show up in the list.
        QStringList there = QDir(sub).entryList({QStringLiteral("*Extra*")}, QDir::Files | QDir::Hidden);
        there.sort();
        return there;
    };
    int steps = 0;
    bool sawOld = false, sawNew = false;
    // The first pass runs while steps is still 0; after that the bound is the count the latest run
    // reported. If that count is 8, the cuts fall at steps 1 to 8.
    for (int step = 1; step == 1 || step <= steps; ++step) {
        SCOPED_TRACE(step);
        // Each pass starts again from the old bytes, since the pass before may have left a rebuilt
        // file under the name.
        ASSERT_TRUE(testsupport::writeBytes(extra, old));
        for (const QString& f : own) ASSERT_TRUE(testsupport::writeBytes(sub + u'/' + f, "the user's " + f.toUtf8()));
        {
            // The cut and the dialog live only in this block, so both are gone before the next
            // start is played below.
            testsupport::CutOff cut(appFolder());
            cut.atStep(step);
            frmDlgFileRemake w;
            w.PrepareDialog();
            ui::script::reset();
            ui::script::answer(ui::vbOK);
            w.Cmd_Click(0);
            steps = cut.steps();
            ASSERT_TRUE(cut.putBack());
        }
        // The next start.
        EXPECT_TRUE(fs::removeRecordedTemporaries().isEmpty());
        EXPECT_EQ(beside(), expected);
        const QByteArray under = testsupport::readBytes(extra);
        sawOld = sawOld || under == old;
        sawNew = sawNew || under != old;
        // Bytes that differ from the old ones are accepted only as a complete rebuild: the file
        // must open and hold exactly the one row, 7 and なし. A half-written file fails here.
        if (under != old) {
            auto db = jet::OpenDatabase(extra);
            auto rs = db->OpenRecordset(QStringLiteral("SELECT No, Memo FROM T"), jet::dbOpenSnapshot);
            ASSERT_FALSE(rs->IsEOF());
            EXPECT_EQ(rs->Value(0).numberValue(), 7);
            EXPECT_EQ(rs->Value(1).toText(), QStringLiteral("なし"));
            rs->MoveNext();
            EXPECT_TRUE(rs->IsEOF());
            rs.reset();
            db->Close();
        }
        for (const QString& f : own)
            EXPECT_EQ(testsupport::readBytes(sub + u'/' + f), "the user's " + f.toUtf8()) << f.toStdString();
        EXPECT_TRUE(fs::writtenDownNames().isEmpty());
    }
    // Guards the loop itself: a run reporting too few steps would end it early and leave cuts
    // untried.
    EXPECT_GE(steps, 3);
    // Both outcomes must have occurred, or the cuts all fell on one side of the moment the new
    // file takes over the name.
    EXPECT_TRUE(sawOld && sawNew);
}

TEST_F(RebuildTest, EnterOnEitherQuestionCancelsAndAnAnsweredRunEndsOnAFullMeter)
{
    const QString stamp = folderOf(2) + QStringLiteral("/ZkSystem.ini");
    const QByteArray before = testsupport::readBytes(folderOf(2) + QStringLiteral("/kl_101_h.MDB"));
    frmDlgFileRemake w;
    w.PrepareDialog();
    w.show();
    // No answer queued: each question takes its default button, as Enter does.
    w.Cmd[0]->click();
    ASSERT_EQ(ui::script::shown().size(), 1u);
    EXPECT_EQ(ui::script::shown().front().answer, ui::vbCancel);
    EXPECT_FALSE(QFileInfo::exists(stamp));
    EXPECT_EQ(testsupport::readBytes(folderOf(2) + QStringLiteral("/kl_101_h.MDB")), before);

    // The folder run's question: Enter leaves the folder alone as well.
    ui::script::reset();
    w.imTxt1->setText(folderOf(2));
    w.RebuildTypedFolder();
    ASSERT_EQ(ui::script::shown().size(), 1u);
    EXPECT_TRUE(ui::script::shown().front().prompt.endsWith(QStringLiteral("よろしいですか？")));
    EXPECT_EQ(ui::script::shown().front().answer, ui::vbCancel);
    // The same bytes as before either question: neither Cancel may have touched the file.
    EXPECT_EQ(testsupport::readBytes(folderOf(2) + QStringLiteral("/kl_101_h.MDB")), before);

    // OK chosen: the run rebuilds and its meter stays full at the end.
    ui::script::reset();
    ui::script::answer(ui::vbOK);
    w.show();
    w.Cmd[0]->click();
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("3個のファイルを再作成しました！"));
    EXPECT_TRUE(QFileInfo::exists(stamp));
    // A meter standing at 0 of 0 would pass the equality below, so the maximum must first be above
    // zero.
    EXPECT_GT(w.CSMeter1->maximum(), 0);
    EXPECT_EQ(w.CSMeter1->value(), w.CSMeter1->maximum());
}

}  // namespace

}  // namespace frmDlgFileRemake_test
