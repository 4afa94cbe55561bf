// The pair exchange file: its bytes, written by hand from the layout; import and
// export through the exchange dialog, and what a failure leaves behind.

#include "boundary/pair_exchange.h"
#include "boundary/kl_ken_03_fd.h"
#include "grid_cells.h"

#include "boundary_fixture.h"
#include "no_trash.h"

#include "common/file_operations.h"
#include "platform/fs/files.h"
#include "platform/fs/path.h"
#include "platform/grid/spread_grid.h"
#include "platform/text/cp932.h"

#include <QFile>
#include <QLineEdit>
#include <QProcess>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace pair_exchange_test {

using testsupport::cellText;

namespace {

class ExchangeTest : public BoundaryTest {
protected:
    void SetUp() override
    {
        titleMunicipalities = {{7, QStringLiteral("北町")}, {8, QStringLiteral("南町")}};
        BoundaryTest::SetUp();
        trash_.emplace(appFolder());
        boundary::PrepareBoundaryFile(pairFile());
        QDir().mkpath(place());
    }
    void TearDown() override
    {
        trash_.reset();
        BoundaryTest::TearDown();
    }
    QString place() const { return path(QStringLiteral("media")); }

    void addPair(double row, const QString& siteA, double n1, double n2, const vb::Variant& numberB,
                 const vb::Variant& nameB, const vb::Variant& siteB, const vb::Variant& n1B, const vb::Variant& remark,
                 double municipality = 7, const QString& name = QStringLiteral("北町"), bool held = true)
    {
        // The site A named is one of the municipality's sites, unless told otherwise.
        if (held && !SiteAOf(siteA, n1, n2).isEmpty()) addSiteRecord(municipality, name, siteA, n1, n2);
        auto db = jet::OpenDatabase(pairFile());
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        rs->AddNew();
        rs->SetValue(QStringLiteral("印"), 1.0);
        rs->SetValue(QStringLiteral("県コード"), 13.0);
        rs->SetValue(QStringLiteral("県名"), QStringLiteral("東京都"));
        rs->SetValue(QStringLiteral("行番号"), row);
        rs->SetValue(QStringLiteral("市町村№A"), municipality);
        rs->SetValue(QStringLiteral("市町村A"), name);
        rs->SetValue(QStringLiteral("標準宅地番号A"), siteA);
        rs->SetValue(QStringLiteral("標準宅地番号1A"), n1);
        rs->SetValue(QStringLiteral("標準宅地番号2A"), n2);
        rs->SetValue(QStringLiteral("市町村№B"), numberB);
        rs->SetValue(QStringLiteral("市町村B"), nameB);
        rs->SetValue(QStringLiteral("標準宅地番号B"), siteB);
        rs->SetValue(QStringLiteral("標準宅地番号1B"), n1B);
        rs->SetValue(QStringLiteral("備考"), remark);
        rs->Update();
    }
    void addThreePairs()
    {
        addPair(1, QStringLiteral("中1"), 1, 0, 8.0, QStringLiteral("南町"), QStringLiteral("南2"), 3.0,
                QStringLiteral("角地"));
        addPair(2, QStringLiteral("中2"), 0, 0, vb::Variant::null(), vb::Variant::null(), vb::Variant::null(),
                vb::Variant::null(), vb::Variant::null());
        addPair(3, QStringLiteral("A'1"), 2, 1, 8.0, QStringLiteral("南町"), QStringLiteral("S"), 0.0, QString());
    }
    // The dialog with the place set and the first municipality (7) ticked.
    std::unique_ptr<kl_ken_03_fd> dialog()
    {
        auto d = std::make_unique<kl_ken_03_fd>();
        d->load_kl_01();
        d->FD_Path->setText(place());
        d->vaSpread1->SetText(1, 1, vb::Variant(QStringLiteral("1")));
        return d;
    }
    static boundary::SiteA SiteAOf(const QString& site, double n1, double n2) { return {site, n1, n2}; }
    QString tick(kl_ken_03_fd& d, int row) { return cellText(d.vaSpread1, 1, row); }
    // Written by hand from the layout: count line, then 14 values a record.
    static QByteArray golden()
    {
        return text::toCp932(
            QStringLiteral("3\r\n"
                           "13,\"東京都\",1,7,\"北町\",\"中1\",1,0,8,\"南町\",\"南2\",3,0,\"角地\"\r\n"
                           "13,\"東京都\",2,7,\"北町\",\"中2\",0,0,0,\"\",\"\",0,0,\"\"\r\n"
                           "13,\"東京都\",3,7,\"北町\",\"A'1\",2,1,8,\"南町\",\"S\",0,0,\"\"\r\n"));
    }

private:
    std::optional<testsupport::OwnTrash> trash_;
};

TEST(ExchangeNames, ThreeDigitsOrMore)
{
    EXPECT_EQ(boundary::ExchangeFileName(7), QStringLiteral("kl_ken_03_007.txt"));
    EXPECT_EQ(boundary::ExchangeFileName(201), QStringLiteral("kl_ken_03_201.txt"));
    EXPECT_EQ(boundary::ExchangeFileName(1234), QStringLiteral("kl_ken_03_1234.txt"));
}

// The list shows each municipality's subcommittee number and name; a number of 0
// leaves its column empty.
TEST_F(ExchangeTest, TheListShowsTheSubcommittee)
{
    {
        auto db = jet::OpenDatabase(file(QStringLiteral("kl_01.MDB")));
        db->Execute(QStringLiteral("UPDATE サブテーブル１ SET 分科会№ = 3, 分科会 = ? WHERE 市区町村№ = 7"),
                    {vb::Variant(QStringLiteral("東部"))});
        db->Execute(QStringLiteral("UPDATE サブテーブル１ SET 分科会№ = 0, 分科会 = ? WHERE 市区町村№ = 8"),
                    {vb::Variant(QStringLiteral("未定"))});
    }
    auto d = dialog();
    ASSERT_EQ(d->vaSpread1->MaxRows(), 2);
    EXPECT_EQ(cellText(d->vaSpread1, 2, 1), QStringLiteral("7"));
    EXPECT_EQ(cellText(d->vaSpread1, 3, 1), QStringLiteral("北町"));
    EXPECT_EQ(cellText(d->vaSpread1, 4, 1), QStringLiteral("3"));
    EXPECT_EQ(cellText(d->vaSpread1, 5, 1), QStringLiteral("東部"));
    EXPECT_EQ(cellText(d->vaSpread1, 4, 2), QString());
    EXPECT_EQ(cellText(d->vaSpread1, 5, 2), QStringLiteral("未定"));
}

TEST_F(ExchangeTest, ExportWritesTheLayoutByteForByte)
{
    addThreePairs();
    auto d = dialog();
    ui::script::answer(ui::vbOK);
    d->COPY_START();
    const QString written = place() + QStringLiteral("/kl_ken_03_007.txt");
    EXPECT_EQ(testsupport::readBytes(written), golden());
    EXPECT_EQ(testsupport::readBytes(file(QStringLiteral("kl_ken_03_007.txt"))), golden());  // the work copy
    EXPECT_EQ(tick(*d, 1), QStringLiteral("0"));
    EXPECT_EQ(d->Text1->text(), QStringLiteral("処理は終了しました。"));
    // An independent reader takes it as code page 932.
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("CP932"), QStringLiteral("-t"),
                                          QStringLiteral("UTF-8"), written});
    ASSERT_TRUE(iconv.waitForFinished());
    EXPECT_EQ(iconv.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(iconv.readAllStandardOutput()).contains(QStringLiteral("\"北町\",\"A'1\",2,1")));
}

TEST_F(ExchangeTest, QuotesAndBreaksInTextsAreAlteredAndReported)
{
    addPair(1, QStringLiteral("中1"), 1, 0, 8.0, QStringLiteral("南町"), QStringLiteral("南2"), 3.0,
            QStringLiteral("\"角\"地\r\n二行目"));
    auto d = dialog();
    ui::script::answer(ui::vbOK);
    d->COPY_START();
    const QString text = text::fromCp932(testsupport::readBytes(place() + QStringLiteral("/kl_ken_03_007.txt")));
    EXPECT_TRUE(text.endsWith(QStringLiteral(",\"＂角＂地二行目\"\r\n"))) << text.toStdString();
    bool told = false;
    for (const QString& p : ui::script::prompts()) told = told || p.contains(QStringLiteral("1件目"));
    EXPECT_TRUE(told);
}

TEST_F(ExchangeTest, AFullMediumKeepsTheOldFile)
{
    addThreePairs();
    const QString destination = place() + QStringLiteral("/kl_ken_03_007.txt");
    ASSERT_TRUE(testsupport::writeBytes(destination, QByteArray("old")));
    auto d = dialog();
    d->spaceShort = [](const QString&, const QString&) { return true; };
    ui::script::answer(ui::vbOK);
    d->COPY_START();
    EXPECT_EQ(testsupport::readBytes(destination), QByteArray("old"));
    EXPECT_EQ(ui::script::prompts().back(),
              QStringLiteral("ディスクの容量が足りません！別のディスクに複写して下さい。"));
}

// Where no trash can keep the older files of the place (none there, or one that
// stands but takes nothing), one question names those the export would replace
// before anything is written: いいえ leaves the place byte for byte and the ticks
// set, as the question of the place does; はい writes over them. A municipality
// without pairs writes no file, and its older file is not named.
TEST_F(ExchangeTest, WithoutATrashTheFilesTheExportReplacesAreAskedForFirst)
{
    addThreePairs();
    const QString seven = place() + QStringLiteral("/kl_ken_03_007.txt");
    const QString eight = place() + QStringLiteral("/kl_ken_03_008.txt");
    const QString placeQuestion = MduFileOperation::CopyToFolderQuestion(place());
    const QString permanent = testsupport::permanentDeletionQuestion({fs::resolve(seven)});
    for (const testsupport::NoTrash how :
         {testsupport::NoTrash::None, testsupport::NoTrash::Refusing, testsupport::NoTrash::RefusingLate}) {
        SCOPED_TRACE(testsupport::NameOf(how));
        ASSERT_TRUE(testsupport::writeBytes(seven, "older pairs of 北町"));
        ASSERT_TRUE(testsupport::writeBytes(eight, "older pairs of 南町"));
        QFile::remove(file(QStringLiteral("kl_ken_03_007.txt")));  // the work copy of the walk before
        testsupport::TrashTakesNothing away(appFolder(), how);
        if (!away.ok()) continue;
        ui::script::reset();
        auto d = dialog();
        d->vaSpread1->SetText(1, 2, vb::Variant(QStringLiteral("1")));
        ui::script::answer(ui::vbOK);
        ui::script::answer(ui::vbNo);
        d->COPY_START();
        EXPECT_EQ(ui::script::prompts(), (std::vector<QString>{placeQuestion, permanent}));
        EXPECT_EQ(testsupport::readBytes(seven), QByteArray("older pairs of 北町"));
        EXPECT_EQ(testsupport::readBytes(eight), QByteArray("older pairs of 南町"));
        EXPECT_EQ(QDir(place()).entryList(QDir::Files | QDir::Hidden).size(), 2);
        EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("kl_ken_03_007.txt"))));
        EXPECT_EQ(tick(*d, 1), QStringLiteral("1"));
        EXPECT_EQ(tick(*d, 2), QStringLiteral("1"));
        EXPECT_EQ(d->Text1->text(), QString());

        ui::script::reset();
        ui::script::answer(ui::vbOK);
        ui::script::answer(ui::vbYes);
        d->COPY_START();
        EXPECT_EQ(ui::script::prompts(), (std::vector<QString>{placeQuestion, permanent,
                                                               QStringLiteral("南町 のデータは有りませんでした。")}));
        EXPECT_EQ(testsupport::readBytes(seven), golden());
        EXPECT_EQ(testsupport::readBytes(eight), QByteArray("older pairs of 南町"));
        EXPECT_EQ(d->Text1->text(), QStringLiteral("処理は終了しました。"));
        EXPECT_TRUE(away.nothingTaken());
    }
}

// Where the trash can take it, the older file of the place is in the trash byte for
// byte once the export has written over it, and nothing more is asked.
TEST_F(ExchangeTest, TheOlderFileOfThePlaceGoesToTheTrash)
{
    addThreePairs();
    const QString seven = place() + QStringLiteral("/kl_ken_03_007.txt");
    ASSERT_TRUE(testsupport::writeBytes(seven, "older pairs of 北町"));
    auto d = dialog();
    ui::script::answer(ui::vbOK);
    d->COPY_START();
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{MduFileOperation::CopyToFolderQuestion(place())});
    EXPECT_EQ(testsupport::readBytes(seven), golden());
    EXPECT_EQ(testsupport::readBytes(path(QStringLiteral("home/data/Trash/files/kl_ken_03_007.txt"))),
              QByteArray("older pairs of 北町"));
}

// The work copy in the data file's folder holds the earlier copy whole until the new
// one takes its name, so a cut leaves the one or the other. It is the program's own
// where the place is elsewhere (no copy of it in the trash); where the place is the
// data file's folder itself it is the file of the place: its earlier content goes to
// the trash once, or, with no trash, after the one question (いいえ keeps it).
TEST_F(ExchangeTest, TheWorkCopyIsReplacedWholeAndIsTheFileOfThePlaceWhenThePlaceIsTheDataFolder)
{
    addThreePairs();
    const QString work = file(QStringLiteral("kl_ken_03_007.txt"));
    const QString trashed = path(QStringLiteral("home/data/Trash/files/kl_ken_03_007.txt"));
    struct Case {
        const char* name;
        bool placeIsDataFolder;
        std::optional<testsupport::NoTrash> noTrash;
        int answer;  // to the question of the files going for good; 0: none asked
        QByteArray expected, inTrash;
    };
    const QByteArray earlier("earlier pairs of 北町");
    const Case cases[] = {
        {"place elsewhere", false, std::nullopt, 0, golden(), {}},
        {"place is the data folder", true, std::nullopt, 0, golden(), earlier},
        {"data folder, no trash, いいえ", true, testsupport::NoTrash::None, ui::vbNo, earlier, {}},
        {"data folder, no trash, はい", true, testsupport::NoTrash::None, ui::vbYes, golden(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(trashed);
        ASSERT_TRUE(testsupport::writeBytes(work, earlier));
        std::optional<testsupport::TrashTakesNothing> away;
        if (c.noTrash) away.emplace(appFolder(), *c.noTrash);
        ui::script::reset();
        auto d = dialog();
        if (c.placeIsDataFolder) d->FD_Path->setText(folder());
        std::optional<QByteArray> atRename;
        fs::setRenameHook([&](const QString&, const QString& to, bool done) {
            if (!done && QFileInfo(to).fileName() == QFileInfo(work).fileName() && !atRename)
                atRename = testsupport::readBytes(work);
        });
        ui::script::answer(ui::vbOK);
        if (c.answer) ui::script::answer(c.answer);
        d->COPY_START();
        fs::setRenameHook({});
        EXPECT_EQ(ui::script::prompts().size(), c.answer ? 2u : 1u);
        EXPECT_EQ(testsupport::readBytes(work), c.expected);
        if (c.expected == golden()) {
            ASSERT_TRUE(atRename.has_value());
            EXPECT_EQ(*atRename, earlier);
        }
        EXPECT_EQ(QFileInfo::exists(trashed), !c.inTrash.isEmpty());
        if (!c.inTrash.isEmpty()) {
            EXPECT_EQ(testsupport::readBytes(trashed), c.inTrash);
            EXPECT_EQ(QDir(path(QStringLiteral("home/data/Trash/files"))).entryList(QDir::Files).size(), 1);
        }
        if (!c.placeIsDataFolder) {
            EXPECT_EQ(testsupport::readBytes(place() + QStringLiteral("/kl_ken_03_007.txt")), golden());
        }
    }
}

// Every row goes into the file with the site A it stands for written: a row continuing
// the row above (site A empty or blank) carries that row's site, whether the file holds
// that row or leaves it out (stored under another name). A row whose site A names no
// site of the municipality (continuing none, half a key) stays out of the file and is
// named with why, and so does a row continuing it.
TEST_F(ExchangeTest, EveryRowCarriesTheSiteItStandsForInTheFile)
{
    const vb::Variant none = vb::Variant::null();
    addPair(1, QString(), 0, 0, 8.0, QStringLiteral("南町"), QStringLiteral("南"), 1.0, none);  // continues none
    addPair(2, QStringLiteral("中1"), 1, 0, 8.0, QStringLiteral("南町"), QStringLiteral("南2"), 0.0, none);
    addPair(3, QString(), 0, 0, 8.0, QStringLiteral("南町"), QStringLiteral("南3"), 0.0, none);
    addPair(4, QStringLiteral("旧"), 9, 2, 8.0, QStringLiteral("南町"), QStringLiteral("南4"), 0.0, none, 7,
            QStringLiteral("旧北町"));
    addPair(5, QString(), 0, 0, 8.0, QStringLiteral("南町"), QStringLiteral("南5"), 0.0, none);
    addPair(6, QStringLiteral("  "), 0, 0, 8.0, QStringLiteral("南町"), QStringLiteral("南6"), 0.0, none);
    addPair(7, QStringLiteral("中7"), 0, 0, 8.0, QStringLiteral("南町"), QStringLiteral("南7"), 0.0, none);
    addPair(8, QStringLiteral("中"), 0, 0, 8.0, QStringLiteral("南町"), QStringLiteral("南"), 8.0, none, 7,
            QStringLiteral("北町"), false);  // half a key: no site of 北町
    addPair(9, QString(), 0, 0, 8.0, QStringLiteral("南町"), QStringLiteral("南"), 9.0, none);
    auto db = jet::OpenDatabase(pairFile());
    QStringList got;
    std::vector<std::pair<QString, QString>> leftOut;
    for (const boundary::PairRecord& p : boundary::ExportedPairs(*db, 7, QStringLiteral("北町"), &leftOut))
        got << QStringLiteral("%1|%2|%3|%4|%5")
                   .arg(p.row)
                   .arg(p.siteA)
                   .arg(p.site1A)
                   .arg(p.site2A)
                   .arg(boundary::VariantToText(p.siteB));
    EXPECT_EQ(got, (QStringList{QStringLiteral("2|中1|1|0|南2"), QStringLiteral("3|中1|1|0|南3"),
                                QStringLiteral("5|旧|9|2|南5"), QStringLiteral("6|旧|9|2|南6"),
                                QStringLiteral("7|中7|0|0|南7")}));
    const QString noSite = QStringLiteral("標準宅地番号に当たる標準宅地がありません");
    EXPECT_EQ(leftOut,
              (std::vector<std::pair<QString, QString>>{
                  {QStringLiteral("隣接地 北町 0－0／南町 南1－0"), QStringLiteral("標準宅地番号がありません")},
                  {QStringLiteral("隣接地 北町 中0－0／南町 南8－0"), noSite},
                  {QStringLiteral("隣接地 北町 中0－0／南町 南9－0"), noSite}}));
    // The row the file leaves out goes into the file of its own name.
    EXPECT_EQ(boundary::ExportedPairs(*db, 7, QStringLiteral("旧北町")).size(), 1u);
}

// The export names the rows it leaves out before anything is written: はい writes the
// others, いいえ writes nothing.
TEST_F(ExchangeTest, TheExportNamesTheRowsItLeavesOutFirst)
{
    addThreePairs();
    addPair(4, QStringLiteral("中"), 0, 0, 8.0, QStringLiteral("南町"), QStringLiteral("南"), 4.0, QString(), 7,
            QStringLiteral("北町"), false);
    const QString seven = place() + QStringLiteral("/kl_ken_03_007.txt");
    for (const int answer : {ui::vbNo, ui::vbYes}) {
        SCOPED_TRACE(answer);
        ui::script::reset();
        auto d = dialog();
        ui::script::answer(ui::vbOK);
        ui::script::answer(answer);
        d->COPY_START();
        ASSERT_EQ(ui::script::prompts().size(), 2u);
        EXPECT_TRUE(ui::script::prompts()[1].startsWith(
            QStringLiteral("次のデータは、受け付けられないコードを含むため複写しません。\r\n\r\n")))
            << ui::script::prompts()[1].toStdString();
        EXPECT_TRUE(ui::script::prompts()[1].contains(
            QStringLiteral("隣接地 北町 中0－0／南町 南4－0：標準宅地番号に当たる標準宅地がありません")))
            << ui::script::prompts()[1].toStdString();
        if (answer == ui::vbNo) EXPECT_FALSE(QFileInfo::exists(seven));
        else EXPECT_EQ(testsupport::readBytes(seven), golden());
    }
}

// A colleague's rows that continue the row above (site A empty) are stored as every row
// is, with the site they stand for written, whatever order the file holds them in; a
// row that continues none (the first of its prefecture's rows) stays empty.
TEST_F(ExchangeTest, ImportedRowsAreStoredWithTheSiteTheyStandFor)
{
    ASSERT_TRUE(testsupport::writeBytes(
        place() + QStringLiteral("/kl_ken_03_007.txt"),
        text::toCp932(QStringLiteral("4\r\n"
                                     "13,\"東京都\",2,7,\"北町\",\"\",0,0,8,\"南町\",\"南3\",0,0,\"\"\r\n"
                                     "13,\"東京都\",1,7,\"北町\",\"中1\",1,0,8,\"南町\",\"南2\",3,0,\"\"\r\n"
                                     "14,\"神奈川県\",1,7,\"北町\",\"\",0,0,8,\"南町\",\"南5\",0,0,\"\"\r\n"
                                     "13,\"東京都\",3,7,\"北町\",\"\",0,0,8,\"南町\",\"南4\",0,0,\"\"\r\n"))));
    auto d = dialog();
    ui::script::answer(ui::vbOK);
    d->rest_start();
    EXPECT_EQ(
        storedPairs(QStringLiteral("市町村№A = 7")),
        (QStringList{QStringLiteral("13|7|1|中1|1|8|南2|3||<null>"), QStringLiteral("13|7|2|中1|1|8|南3|0||<null>"),
                     QStringLiteral("13|7|3|中1|1|8|南4|0||<null>"), QStringLiteral("14|7|1||0|8|南5|0||<null>")}));
}

TEST_F(ExchangeTest, ImportReplacesTheMunicipalitysPairs)
{
    addPair(5, QStringLiteral("旧"), 0, 0, 8.0, QStringLiteral("南町"), QStringLiteral("旧B"), 0.0, QString());
    addPair(1, QStringLiteral("他"), 0, 0, 7.0, QStringLiteral("北町"), QStringLiteral("x"), 0.0, QString(), 8,
            QStringLiteral("南町"));
    QByteArray bytes = golden();
    // A blank line, and a record of another municipality.
    bytes += text::toCp932(QStringLiteral("\r\n13,\"東京都\",9,8,\"南町\",\"他2\",0,0,0,\"\",\"\",0,0,\"\"\r\n"));
    ASSERT_TRUE(testsupport::writeBytes(place() + QStringLiteral("/kl_ken_03_007.txt"), bytes));
    auto d = dialog();
    ui::script::answer(ui::vbOK);
    d->rest_start();
    EXPECT_EQ(storedPairs(QStringLiteral("市町村№A = 7")),
              (QStringList{QStringLiteral("13|7|1|中1|1|8|南2|3|角地|<null>"),
                           QStringLiteral("13|7|2|中2|0|0||0||<null>"), QStringLiteral("13|7|3|A'1|2|8|S|0||<null>")}));
    EXPECT_EQ(storedPairs(QStringLiteral("市町村№A = 8")).size(), 1);  // the other municipality's rows stay
    bool told = false;
    for (const QString& p : ui::script::prompts()) told = told || p.contains(QStringLiteral("他の市町村のデータ 1 件"));
    EXPECT_TRUE(told);
    EXPECT_EQ(tick(*d, 1), QStringLiteral("0"));
}

TEST_F(ExchangeTest, AnImportThatFailsKeepsTheOldRows)
{
    addThreePairs();
    const QStringList before = storedPairs();
    struct Case {
        const char* name;
        QString text;
    };
    const Case cases[] = {
        // The second record repeats the first one's key: storing it fails.
        {"duplicate key", QStringLiteral("2\r\n13,\"東京都\",1,7,\"北町\",\"新\",0,0,0,\"\",\"\",0,0,\"\"\r\n"
                                         "13,\"東京都\",1,7,\"北町\",\"新2\",0,0,0,\"\",\"\",0,0,\"\"\r\n")},
        {"short record", QStringLiteral("1\r\n13,\"東京都\",1,7,\"北町\",\"新\",0,0\r\n")},
        {"number", QStringLiteral("1\r\n13,\"東京都\",X,7,\"北町\",\"新\",0,0,0,\"\",\"\",0,0,\"\"\r\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(testsupport::writeBytes(place() + QStringLiteral("/kl_ken_03_007.txt"), text::toCp932(c.text)));
        auto d = dialog();
        ui::script::reset();
        ui::script::answer(ui::vbOK);      // read
        ui::script::answer(ui::vbCancel);  // the error question, when one comes
        d->rest_start();
        EXPECT_EQ(storedPairs(), before);
    }
}

// What line 1 says does not matter: a file is read by its records. One larger than a
// municipality's pairs can make is refused naming the file chosen, and the rows
// stored stay as they were.
TEST_F(ExchangeTest, AnImportTakesTheFilesRecordsAndRefusesAFilePastTheBoundByName)
{
    const QString file = place() + QStringLiteral("/kl_ken_03_007.txt");
    const QByteArray records = golden().mid(golden().indexOf('\n') + 1);
    const QStringList three{QStringLiteral("13|7|1|中1|1|8|南2|3|角地|<null>"),
                            QStringLiteral("13|7|2|中2|0|0||0||<null>"), QStringLiteral("13|7|3|A'1|2|8|S|0||<null>")};
    struct Case {
        const char* what;
        QByteArray line1;
        qint64 size;   // grown to this (sparse) when larger than the file
        int copies;    // of the three records
        QString said;  // after "北町のデータを読み込めません。"; empty: read
    };
    const std::vector<Case> cases = {
        {"count too low", "1", 0, 1, QString()},
        {"count absurd", "2147483647", 0, 1, QString()},
        {"more records than a municipality has", "3", 0, boundary::kMostPairRecords / 3 + 1,
         QStringLiteral("ファイル「") + file +
             QStringLiteral(
                 "」の記録は 32767 件を超えるため、読み込みません。\r\n1つの市町村の組は 32767 件までです。")},
        {"larger than the largest pair file", "2147483647", boundary::kLargestPairFile + 1, 1,
         QStringLiteral("ファイル「") + file + QStringLiteral("」は ") + QString::number(boundary::kLargestPairFile) +
             QStringLiteral(" バイトを超えるため、読み込みません。\r\n1つの市町村の組は 32767 件までです。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rows of earlier, not the file's.
        {
            auto db = jet::OpenDatabase(pairFile());
            db->Execute(QStringLiteral("DELETE FROM 主テーブル"));
        }
        addPair(5, QStringLiteral("旧"), 0, 0, 8.0, QStringLiteral("南町"), QStringLiteral("旧B"), 0.0, QString());
        const QStringList before = storedPairs();
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.line1 + "\r\n" + records.repeated(c.copies));
            if (c.size > f.size()) {
                ASSERT_TRUE(f.resize(c.size));
            }
        }
        auto d = dialog();
        ui::script::reset();
        ui::script::answer(ui::vbOK);
        d->rest_start();
        if (c.said.isEmpty()) {
            EXPECT_EQ(storedPairs(), three);
        } else {
            EXPECT_EQ(storedPairs(), before);
            const std::vector<QString> shown = ui::script::prompts();
            EXPECT_NE(std::find(shown.begin(), shown.end(), QStringLiteral("北町のデータを読み込めません。") + c.said),
                      shown.end());
        }
    }
}

}  // namespace

}  // namespace pair_exchange_test
