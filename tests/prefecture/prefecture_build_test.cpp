#include "prefecture/prefecture_build.h"

#include "cut_off.h"
#include "no_trash.h"
#include "prefecture/kl_Ken_01.h"
#include "prefecture_fixture.h"

#include "platform/grid/spread_grid.h"
#include "platform/vb/conversion.h"

#include <QLabel>
#include <QLineEdit>

namespace prefecture_build_test {

namespace {

class BuildTest : public PrefectureTest {
protected:
    void SetUp() override
    {
        PrefectureTest::SetUp();
        writeTitle(QStringLiteral("東京都"),
                   {{101, QStringLiteral("千代田区")}, {0, QString()}, {102, QStringLiteral("中央区")}});
        addRows(101, QStringLiteral("_h"), QStringLiteral("主テーブル"),
                {site(101, QStringLiteral("千代田区"), QStringLiteral("A"), 1,
                      {{QStringLiteral("所在地番"), QStringLiteral("一番町1")}}),
                 site(101, QStringLiteral("千代田区"), QStringLiteral("B"), 2)});
        addRows(101, QStringLiteral("_h"), QStringLiteral("サブテーブル"),
                {site(101, QStringLiteral("千代田区"), QStringLiteral("A"), 0,
                      {{QStringLiteral("街路その他"), QStringLiteral("角地")}})});
        addRows(101, QStringLiteral("_m"), QStringLiteral("主テーブル"),
                {site(101, QStringLiteral("千代田区"), QStringLiteral("A"), 0,
                      {{QStringLiteral("今回標準価格A"), 500000.0}}),
                 // A memo price whose site has no record.
                 site(101, QStringLiteral("千代田区"), QStringLiteral("Z"), 0,
                      {{QStringLiteral("今回標準価格A"), 70000.0}})});
        addRows(102, QStringLiteral("_k"), QStringLiteral("主テーブル"),
                {site(102, QStringLiteral("中央区"), QStringLiteral("C"), 0,
                      {{QStringLiteral("第1項目"), QStringLiteral("メモ")}})});
    }
    QString target() const { return file(QStringLiteral("kl_東京都.mdb")); }

    // The site numbers of a prefecture file's rows, in order.
    static QStringList siteNumbers(const QString& file)
    {
        QStringList sites;
        auto db = jet::OpenDatabase(file);
        auto rs = db->OpenRecordset(QStringLiteral("SELECT 標準宅地番号 FROM 主テーブル ORDER BY 標準宅地番号"),
                                    jet::dbOpenSnapshot);
        for (; !rs->IsEOF(); rs->MoveNext()) sites << rs->Value(QStringLiteral("標準宅地番号")).toText();
        return sites;
    }
    // Site B deleted in the site-record window: its record goes, its memo row stays
    // until the memo window saves the municipality.
    void deleteSiteRecordOfB()
    {
        auto db = jet::OpenDatabase(municipalityFile(101, QStringLiteral("_h")));
        db->Execute(QStringLiteral("DELETE FROM 主テーブル WHERE 標準宅地番号 = 'B'"));
        db->Execute(QStringLiteral("DELETE FROM サブテーブル WHERE 標準宅地番号 = 'B'"));
    }
    void addMemoRowOfB()
    {
        addRows(101, QStringLiteral("_m"), QStringLiteral("主テーブル"),
                {site(101, QStringLiteral("千代田区"), QStringLiteral("B"), 0,
                      {{QStringLiteral("今回標準価格A"), 300000.0}})});
    }

    vb::Variant valueOf(const QString& siteNumber, const QString& field)
    {
        auto db = jet::OpenDatabase(target());
        auto rs = db->OpenRecordset(QStringLiteral("SELECT * FROM 主テーブル WHERE 標準宅地番号 = ?"),
                                    jet::dbOpenSnapshot, {vb::Variant(siteNumber)});
        EXPECT_FALSE(rs->IsEOF()) << siteNumber.toStdString();
        return rs->IsEOF() ? vb::Variant() : rs->Value(field);
    }
};

TEST_F(BuildTest, TwoRunsGiveTheSameContent)
{
    std::vector<QString> progress;
    kelst::BuildPrefectureDatabase([&](const QString& t) { progress.push_back(t); });
    const QStringList first = dump(target());
    ASSERT_EQ(first.size(), 3);  // A, B of 101 and C of 102
    kelst::BuildPrefectureDatabase(nullptr);
    EXPECT_EQ(dump(target()), first);
    ASSERT_EQ(progress.size(), 3u);
    EXPECT_EQ(progress[0], QStringLiteral("ただ今、101 千代田区　作成中・・・"));
    EXPECT_EQ(progress[2], QString());
    EXPECT_TRUE(ui::script::prompts().empty());
}

TEST_F(BuildTest, SubTableTextsAndMemoPricesLandOnTheSitesRow)
{
    kelst::BuildPrefectureDatabase(nullptr);
    EXPECT_EQ(valueOf(QStringLiteral("A"), QStringLiteral("街路その他")).toText(), QStringLiteral("角地"));
    EXPECT_EQ(valueOf(QStringLiteral("A"), QStringLiteral("所在地番")).toText(), QStringLiteral("一番町1"));
    EXPECT_EQ(vb::CDbl(valueOf(QStringLiteral("A"), QStringLiteral("今回標準価格A"))), 500000.0);
    EXPECT_EQ(valueOf(QStringLiteral("C"), QStringLiteral("第1項目")).toText(), QStringLiteral("メモ"));
    // A site without memo prices keeps Null there.
    EXPECT_TRUE(valueOf(QStringLiteral("B"), QStringLiteral("今回標準価格A")).isNull());
}

// A municipality without a site-record file: its item contents make rows of their
// own. Where the site-record file is there but lacks the site, the memo row is one
// left behind by a deleted site and makes no row.
TEST_F(BuildTest, ItemOnlySiteOfAMunicipalityWithoutSiteRecordsBecomesARowOfItsOwn)
{
    kelst::BuildPrefectureDatabase(nullptr);
    EXPECT_EQ(valueOf(QStringLiteral("C"), QStringLiteral("第1項目")).toText(), QStringLiteral("メモ"));
    EXPECT_TRUE(valueOf(QStringLiteral("C"), QStringLiteral("所在地番")).isNull());
    EXPECT_TRUE(valueOf(QStringLiteral("C"), QStringLiteral("整理番号")).isNull());
    // The creator's default stands where the source says nothing.
    EXPECT_EQ(vb::CDbl(valueOf(QStringLiteral("C"), QStringLiteral("入力済"))), 0.0);
    EXPECT_FALSE(siteNumbers(target()).contains(QStringLiteral("Z")));
}

// Built, a site deleted and a municipality taken out of the title, built again: the
// file holds what the municipalities hold now, its other rows updated. A site is gone
// when its site record is: a memo row left behind keeps no row.
TEST_F(BuildTest, ARebuildDropsDeletedSitesAndMunicipalitiesNoLongerInTheTitle)
{
    addMemoRowOfB();
    kelst::BuildPrefectureDatabase(nullptr);
    ASSERT_EQ(siteNumbers(target()), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    deleteSiteRecordOfB();
    {
        auto db = jet::OpenDatabase(municipalityFile(101, QStringLiteral("_h")));
        db->Execute(QStringLiteral("UPDATE 主テーブル SET 所在地番 = '二番町2' WHERE 標準宅地番号 = 'A'"));
    }
    kelst::BuildPrefectureDatabase(nullptr);
    // B is gone with its site record, Z never had one; C stays, its municipality has
    // no site-record file to tell.
    EXPECT_EQ(siteNumbers(target()), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
    EXPECT_EQ(valueOf(QStringLiteral("A"), QStringLiteral("所在地番")).toText(), QStringLiteral("二番町2"));

    // 中央区 leaves the title: its row goes, though its file is still there.
    writeTitle(QStringLiteral("東京都"), {{101, QStringLiteral("千代田区")}});
    kelst::BuildPrefectureDatabase(nullptr);
    EXPECT_EQ(siteNumbers(target()), QStringList{QStringLiteral("A")});
    EXPECT_TRUE(ui::script::prompts().empty());
}

// The aggregation window builds the same way: merged into an existing file (No to
// the question), the ticked municipality loses its deleted site; a municipality not
// ticked keeps its rows.
TEST_F(BuildTest, WindowMergeDropsADeletedSiteAndKeepsUntickedMunicipalities)
{
    addMemoRowOfB();
    kl_Ken_01 window;
    window.Disp();
    ASSERT_EQ(window.vaSpread1->MaxRows(), 2);
    const QString other = file(QStringLiteral("other.mdb"));
    window.ImText1_0->setText(other);
    window.CSCmdBtn1_Click(1);  // tick all
    ui::script::answer(ui::vbYes);
    window.CSCmdBtn1_Click(0);
    ASSERT_EQ(siteNumbers(other), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));

    deleteSiteRecordOfB();
    // 中央区's item row is changed in the file but 中央区 is not ticked.
    {
        auto db = jet::OpenDatabase(municipalityFile(102, QStringLiteral("_k")));
        db->Execute(QStringLiteral("DELETE FROM 主テーブル"));
    }
    window.vaSpread1->SetText(1, 1, vb::Variant(QStringLiteral("1")));
    ui::script::answer(ui::vbYes);
    ui::script::answer(ui::vbNo);
    window.CSCmdBtn1_Click(0);
    EXPECT_EQ(siteNumbers(other), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
    EXPECT_EQ(window.MsgLabel->text(), QStringLiteral("処理は終了しました。"));
}

// With no municipality ticked the window says so at once, before it asks to make the
// file, and builds nothing; with one ticked it asks first.
TEST_F(BuildTest, NothingTickedIsSaidBeforeTheQuestion)
{
    kl_Ken_01 window;
    window.Disp();
    ASSERT_EQ(window.vaSpread1->MaxRows(), 2);
    const QString other = file(QStringLiteral("other.mdb"));
    window.ImText1_0->setText(other);
    const QString question = QStringLiteral("選択した市区町村で、「") + window.KenName->text() +
                             QStringLiteral("」のファイルを作成します。");
    for (const bool ticked : {false, true}) {
        ui::script::reset();
        window.CSCmdBtn1_Click(ticked ? 1 : 2);  // tick all, or none
        ui::script::answer(ui::vbNo);
        window.CSCmdBtn1_Click(0);
        EXPECT_EQ(ui::script::prompts(),
                  std::vector<QString>{ticked ? question : QStringLiteral("作成したい市区町村に印をつけて下さい。")});
        EXPECT_FALSE(QFileInfo::exists(other));
    }
}

// A file made anew over an existing one (Yes to the question), killed at any step
// (each open of a file, each rename): the file under its name is the whole old one
// or the whole new one, byte for byte; the next start leaves nothing of the window's
// own beside it and the user's look-alike files as they were. Run through, the old
// file is in the trash.
TEST_F(BuildTest, AFileMadeAnewCutAtAnyStepIsTheWholeOldOneOrTheWholeNewOne)
{
    testsupport::OwnTrash trash(appFolder());
    const QString other = file(QStringLiteral("other.mdb"));
    const QStringList own{QStringLiteral(".other.mdb.abcdef"), QStringLiteral("other.mdb.new"),
                          QStringLiteral("~other.mdb")};
    for (const QString& f : own) ASSERT_TRUE(testsupport::writeBytes(file(f), "the user's " + f.toUtf8()));
    const auto beside = [&] {
        QStringList there = QDir(folder()).entryList({QStringLiteral("*other.mdb*")}, QDir::Files | QDir::Hidden);
        there.sort();
        return there;
    };
    QStringList expected = own;
    expected << QStringLiteral("other.mdb");
    expected.sort();
    kl_Ken_01 window;
    window.Disp();
    window.ImText1_0->setText(other);
    // The old file: 101's sites alone.
    window.vaSpread1->SetText(1, 1, vb::Variant(QStringLiteral("1")));
    ui::script::answer(ui::vbYes);
    window.CSCmdBtn1_Click(0);
    const QByteArray old = testsupport::readBytes(other);
    ASSERT_EQ(siteNumbers(other), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    int steps = 0;
    bool sawOld = false, sawNew = false;
    for (int step = 1; step == 1 || step <= steps; ++step) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(testsupport::writeBytes(other, old));
        QDir(appFolder() + QStringLiteral("/home/data/Trash")).removeRecursively();
        // Made anew with 102's alone.
        window.vaSpread1->SetText(1, 2, vb::Variant(QStringLiteral("1")));
        QByteArray made;
        {
            testsupport::CutOff cut(appFolder());
            cut.atStep(step);
            ui::script::reset();
            ui::script::answer(ui::vbYes);
            ui::script::answer(ui::vbYes);
            window.CSCmdBtn1_Click(0);
            steps = cut.steps();
            made = testsupport::readBytes(other);
            ASSERT_TRUE(cut.putBack());
        }
        // The next start.
        EXPECT_TRUE(fs::removeRecordedTemporaries().isEmpty());
        const QByteArray under = testsupport::readBytes(other);
        EXPECT_TRUE(under == old || under == made) << under.size();
        sawOld = sawOld || under == old;
        sawNew = sawNew || under == made;
        EXPECT_EQ(beside(), expected);
        for (const QString& f : own)
            EXPECT_EQ(testsupport::readBytes(file(f)), "the user's " + f.toUtf8()) << f.toStdString();
        EXPECT_TRUE(fs::writtenDownNames().isEmpty());
    }
    EXPECT_GE(steps, 3);
    EXPECT_TRUE(sawOld && sawNew);
    // Run through: the new file holds 102's site, the old one is in the trash.
    ASSERT_TRUE(testsupport::writeBytes(other, old));
    window.vaSpread1->SetText(1, 2, vb::Variant(QStringLiteral("1")));
    ui::script::reset();
    ui::script::answer(ui::vbYes);
    ui::script::answer(ui::vbYes);
    window.CSCmdBtn1_Click(0);
    EXPECT_EQ(siteNumbers(other), QStringList{QStringLiteral("C")});
    EXPECT_EQ(testsupport::readBytes(appFolder() + QStringLiteral("/home/data/Trash/files/other.mdb")), old);
    EXPECT_EQ(window.MsgLabel->text(), QStringLiteral("処理は終了しました。"));
}

// Made anew where no trash can take the old file: one question names it before
// anything is built; いいえ leaves it byte for byte and builds nothing, はい replaces it.
TEST_F(BuildTest, AFileMadeAnewWhereNoTrashCanTakeTheOldOneIsAskedAboutFirst)
{
    testsupport::OwnTrash trash(appFolder());
    const QString other = file(QStringLiteral("other.mdb"));
    kl_Ken_01 window;
    window.Disp();
    window.ImText1_0->setText(other);
    window.vaSpread1->SetText(1, 1, vb::Variant(QStringLiteral("1")));
    ui::script::answer(ui::vbYes);
    window.CSCmdBtn1_Click(0);
    const QByteArray old = testsupport::readBytes(other);
    ASSERT_FALSE(old.isEmpty());
    const QString question = testsupport::permanentDeletionQuestion({QFileInfo(other).absoluteFilePath()});
    const QString saved = appFolder() + QStringLiteral("/other-before.mdb");
    ASSERT_TRUE(QFile::copy(other, saved));
    for (const auto& [how, answer] :
         {std::pair{testsupport::NoTrash::None, ui::vbNo}, std::pair{testsupport::NoTrash::None, ui::vbYes},
          std::pair{testsupport::NoTrash::Refusing, ui::vbNo}, std::pair{testsupport::NoTrash::Refusing, ui::vbYes},
          std::pair{testsupport::NoTrash::RefusingLate, ui::vbNo},
          std::pair{testsupport::NoTrash::RefusingLate, ui::vbYes}}) {
        SCOPED_TRACE(testsupport::NameOf(how));
        SCOPED_TRACE(answer == ui::vbNo ? "no" : "yes");
        QFile::remove(other);
        ASSERT_TRUE(QFile::copy(saved, other));
        testsupport::TrashTakesNothing away(appFolder(), how);
        if (!away.ok()) continue;
        window.vaSpread1->SetText(1, 2, vb::Variant(QStringLiteral("1")));
        ui::script::reset();
        ui::script::answer(ui::vbYes);  // make it
        ui::script::answer(ui::vbYes);  // 新規作成しますか？
        ui::script::answer(answer);     // for good?
        window.CSCmdBtn1_Click(0);
        const std::vector<QString> p = ui::script::prompts();
        EXPECT_EQ(std::count(p.begin(), p.end(), question), 1);
        if (answer == ui::vbNo) {
            EXPECT_EQ(testsupport::readBytes(other), old);
            EXPECT_NE(window.MsgLabel->text(), QStringLiteral("処理は終了しました。"));
        } else {
            EXPECT_EQ(siteNumbers(other), QStringList{QStringLiteral("C")});
            EXPECT_EQ(window.MsgLabel->text(), QStringLiteral("処理は終了しました。"));
        }
        EXPECT_TRUE(away.nothingTaken());
    }
}

TEST_F(BuildTest, MissingTitleIsReportedAndBuildsNothing)
{
    QFile::remove(file(QStringLiteral("kl_01.MDB")));
    kelst::BuildPrefectureDatabase(nullptr);
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("初期設定を先に行ってください！")});
    EXPECT_FALSE(QFileInfo::exists(target()));
}

TEST_F(BuildTest, AFailureReleasesEveryFile)
{
    // A site-record file whose sub-table is missing fails the merge.
    {
        auto db = jet::OpenDatabase(municipalityFile(101, QStringLiteral("_h")));
        db->DeleteTable(QStringLiteral("サブテーブル"));
    }
    kelst::BuildPrefectureDatabase(nullptr);
    ASSERT_FALSE(ui::script::shown().empty());
    EXPECT_EQ(ui::script::shown().back().title, QStringLiteral("致命的ｴﾗｰ"));
    EXPECT_FALSE(jet::IsOpenHere(target()));
    EXPECT_FALSE(jet::IsOpenHere(file(QStringLiteral("kl_01.MDB"))));
    EXPECT_FALSE(jet::IsOpenHere(municipalityFile(101, QStringLiteral("_h"))));
}

TEST(PrefectureFileName, StaysInTheFolder)
{
    struct Case {
        QString text, stem;
    };
    const Case cases[] = {
        {QStringLiteral("東京都"), QStringLiteral("東京都")}, {QStringLiteral("../../etc/x"), QStringLiteral(".etcx")},
        {QStringLiteral("..\\都"), QStringLiteral(".都")},    {QStringLiteral("a..b"), QStringLiteral("a.b")},
        {QStringLiteral("県\t\n名"), QStringLiteral("県名")}, {QString(), QString()},
    };
    for (const Case& c : cases) {
        const QString stem = kelst::PrefectureFileStem(c.text);
        EXPECT_EQ(stem, c.stem) << c.text.toStdString();
        EXPECT_FALSE(stem.contains(u'/') || stem.contains(u'\\') || stem.contains(QStringLiteral("..")));
    }
    EXPECT_EQ(kelst::PrefectureFilePath(QStringLiteral("/d/0001"), QStringLiteral("東京都")),
              QStringLiteral("/d/0001/kl_東京都.mdb"));
}

TEST_F(BuildTest, APrefectureCodeWithASeparatorBuildsInsideTheFolder)
{
    QFile::remove(file(QStringLiteral("kl_01.MDB")));
    writeTitle(QStringLiteral("../外"), {{101, QStringLiteral("千代田区")}});
    kelst::BuildPrefectureDatabase(nullptr);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("data/kl_外.mdb"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("data/0001/kl_../外.mdb"))));
    EXPECT_TRUE(QFileInfo::exists(file(QStringLiteral("kl_.外.mdb"))));
}

TEST_F(BuildTest, WindowBuildsTheTickedMunicipalitiesAndClearsTheirTicks)
{
    kl_Ken_01 window;
    window.Disp();
    ASSERT_EQ(window.vaSpread1->MaxRows(), 2);  // the empty title line leaves no gap
    EXPECT_EQ(window.KenName->text(), QStringLiteral("東京都"));
    const QString other = file(QStringLiteral("other.mdb"));
    window.ImText1_0->setText(other);
    window.Make_Data();
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("作成したい市区町村に印をつけて下さい。"));
    window.vaSpread1->SetText(1, 2, vb::Variant(QStringLiteral("1")));
    ui::script::answer(ui::vbYes);
    window.CSCmdBtn1_Click(0);
    const QStringList rows = dump(other);
    ASSERT_EQ(rows.size(), 1);  // only 102's item row
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("102|中央区|")));
    vb::Variant tick;
    window.vaSpread1->GetText(1, 2, tick);
    EXPECT_EQ(tick.toText(), QStringLiteral("0"));
    EXPECT_EQ(window.MsgLabel->text(), QStringLiteral("処理は終了しました。"));
    // An existing target asked about and kept (No) gains the rows merged into it.
    window.vaSpread1->SetText(1, 1, vb::Variant(QStringLiteral("1")));
    ui::script::answer(ui::vbYes);
    ui::script::answer(ui::vbNo);
    window.CSCmdBtn1_Click(0);
    // A and B of 101 (its memo row Z has no site record) beside 102's C.
    EXPECT_EQ(dump(other).size(), 3);
}

}  // namespace

}  // namespace prefecture_build_test
