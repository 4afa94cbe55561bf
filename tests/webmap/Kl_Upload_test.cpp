// The upload window: its run against an FTP server on 127.0.0.1, the text files it
// writes, the upload stamp, and what a failure leaves.

#include "webmap/Kl_Upload.h"

#include "webmap_fixture.h"

#include "code_master.h"
#include "local_ftp_server.h"
#include "local_servers.h"
#include "no_trash.h"

#include "common/app_folder.h"
#include "common/settings_files.h"
#include "masters/code_pair.h"
#include "masters/master_files.h"
#include "platform/fs/path.h"
#include "platform/grid/spread_grid.h"
#include "platform/secrets/secret_store.h"
#include "shell/kl_main.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace Kl_Upload_test {

namespace {

// The name serves three times: as the account the test server accepts, as the User setting, and
// inside the secret store's key, "upload/" + user + "@" + host. The tests build that key by hand,
// so it has to match what the window looks up or the run would ask for a password.
const QString kUser = QStringLiteral("zkvmap");
// Having one constant for the server, the secret store and the typed answers lets
// FailuresAreShownAndRecordNoUpload search the shown texts for it.
const QString kPassword = QStringLiteral("Qz8rT4wYp2L");

// Fixture for runs of the window against a local server. The tests share no window, but within one
// test the two ini files, the secret store and the scripted boxes carry over from run to run, so a
// later run can depend on what an earlier one left.
class UploadTest : public WebMapTest {
protected:
    void SetUp() override
    {
        WebMapTest::SetUp();
        writeUseClasses({{2, QStringLiteral("住宅地")}});
    }
    // The window goes first, so that it never outlives the main window or whatever the base class
    // clears away. Deleting the result of Loaded() is harmless when it is null.
    void TearDown() override
    {
        window.reset();
        delete kl_main::Loaded();
        WebMapTest::TearDown();
    }

    // Holds the connection settings. The upload stamp lives in another file, ZkKelst.ini, so
    // changing a setting here cannot disturb what stamp() reads.
    QString systemIni() const { return app::Folder() + QStringLiteral("/ZkSystem.ini"); }
    // WriteIniString takes the file before the value, unlike the order of the parameters here. An
    // empty value is how the TLS test expresses "no setting".
    void setUpload(const QString& key, const QString& value)
    {
        ZkGlobal::WriteIniString(QStringLiteral("Upload"), key, systemIni(), value);
    }
    // Writes the full set of connection settings, so calling it again undoes what an earlier case
    // changed in Port, SiteFolder or Tls. The window reads the settings at each run, which is why
    // a test may point an open window at a second server.
    void pointAt(const testsupport::LocalFtpServer& server)
    {
        setUpload(QStringLiteral("Host"), QStringLiteral("127.0.0.1"));
        setUpload(QStringLiteral("Port"), QString::number(server.port()));
        setUpload(QStringLiteral("User"), kUser);
        // The test server speaks plain FTP: the user chose "off" for that host.
        setUpload(QStringLiteral("Tls"), QStringLiteral("off"));
        setUpload(QStringLiteral("SiteFolder"), QStringLiteral("/public_html/ZkVmap/data"));
        setUpload(QStringLiteral("PairFolder"), QStringLiteral("/public_html/ZkVmap/n_data"));
        // The server starts without these folders. The names carry no leading slash here, while
        // the settings above and the paths in stored() do.
        server.makeFolder(QStringLiteral("public_html/ZkVmap/data"));
        server.makeFolder(QStringLiteral("public_html/ZkVmap/n_data"));
    }
    // Gives each call a fresh window, with nothing ticked yet. The prefecture's name stays the
    // same whatever code is passed, so the tests that use prefecture 13 or 40 cannot draw
    // conclusions from it.
    void open(int prefecture, int role, const std::vector<Kl_Upload::Row>& rows)
    {
        // The new window is built before the assignment destroys the one an earlier pass left, so
        // for a moment both exist.
        window = std::make_unique<Kl_Upload>();
        // The unique_ptr owns the window. With delete-on-close left on, closing it would free it
        // once and the pointer would free it a second time.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->resize(1366, 768);
        Kl_Upload::Setup setup;
        setup.prefectureCode = prefecture;
        setup.prefectureName = QStringLiteral("福岡県");
        setup.role = role;
        setup.rows = rows;
        // Prepare() hands over the prefecture, role and rows, and Disp() then fills the window
        // from them, so the order matters.
        window->Prepare(setup);
        window->Disp();
    }
    // Buttons are known by index: 5 ticks the rows, 6 clears the ticks, and 0 starts the upload
    // just as Upload_Start(0) does.
    void tickAll() { window->CSCmdBtn1_Click(5); }
    // Gives an empty string while no upload has been recorded, so isEmpty() means "never stamped".
    // Tests that need to see a stamp left alone write an old one first.
    QString stamp() const
    {
        return ZkGlobal::ReadIniString(QStringLiteral("ｱｯﾌﾟﾛｰﾄﾞ日付"), QStringLiteral("日付"),
                                       app::Folder() + QStringLiteral("/ZkKelst.ini"));
    }
    // Every text the user was shown.
    static QString everythingShown()
    {
        // Joins the prompt, the title and the typed answer of each box. It doubles as the failure
        // message of many checks, so an unexpected box shows its text in the test's output.
        QString all;
        for (const ui::Shown& s : ui::script::shown()) all += s.prompt + s.title + s.answerText;
        return all;
    }

    // Null until open() is called. Tests call the window's own methods and read its widgets
    // directly.
    std::unique_ptr<Kl_Upload> window;
};

// A macro and not a function, because ASSERT_TRUE returns from the function it stands in: inside a
// helper it would leave just the helper, and the test would go on without a server.
#define REQUIRE_SERVER(server) \
    ASSERT_TRUE(server.running()) << "the FTP test server did not start: " << server.failure().toStdString()

// The plain case for role 1. Prefecture 1 and municipality 7 give 01007.txt, two digits and then
// three, and the pair file takes the same name with n_ in front.
TEST_F(UploadTest, MunicipalityRowsPutTheSiteAndPairFilesAndStampTheUpload)
{
    testsupport::LocalFtpServer server(kUser, kPassword);
    REQUIRE_SERVER(server);
    pointAt(server);
    // With the password already stored, the run has nothing to ask, and the check for no prompts
    // below can hold.
    secrets::write(QStringLiteral("upload/") + kUser + QStringLiteral("@127.0.0.1"), kPassword);
    addRows(7, QStringLiteral("_h"),
            {site(1, QStringLiteral("東区"), QStringLiteral("東"), 1, 0, {{QStringLiteral("市区町村№"), 7.0}}),
             site(7, QStringLiteral("東区"), QStringLiteral("東"), 2, 0,
                  {{QStringLiteral("所有者名"), QStringLiteral("\"株\"")}})});
    // The second pair belongs to prefecture 2, so it must not reach the file. The first becomes "東
    // 1" on its own side and just "3" on the partner's, because the partner has no name there; the
    // trailing 0.0 of each side leaves no trace.
    writePairs({{1, 7, 1, QStringLiteral("東"), 1.0, 0.0, 8.0, QString(), 3.0, 0.0},
                {2, 7, 2, QStringLiteral("他"), 1.0, 0.0, 8.0, QString(), 3.0, 0.0}});
    open(1, 1, {{7, QStringLiteral("東区")}});
    // No stamp has been written yet, so there is no date to show. The label appears after the run,
    // with the same text the ini file holds.
    EXPECT_FALSE(window->lblDate->isVisible());
    tickAll();
    window->Upload_Start(0);

    EXPECT_TRUE(ui::script::prompts().empty()) << everythingShown().toStdString();
    EXPECT_EQ(server.stored(),
              (QStringList{"/public_html/ZkVmap/data/01007.txt", "/public_html/ZkVmap/n_data/n_01007.txt"}));
    // TYPE A is FTP's text mode, in which line ends may be converted on the way. Comparing the
    // bytes shows that a file written with CRLF reaches the server unchanged.
    const QByteArray local = testsupport::readBytes(file(QStringLiteral("01007.txt")));
    EXPECT_EQ(server.received(QStringLiteral("public_html/ZkVmap/data/01007.txt")), local);
    const QStringList lines =
        readWithIconv(file(QStringLiteral("01007.txt"))).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    // A site line has a fixed count of items, however few fields were filled in. Its prefecture is
    // padded to "01", while the pair file below writes a bare "1".
    EXPECT_EQ(items(lines[0]).size(), 149);
    EXPECT_EQ(items(lines[0])[0], QStringLiteral("01"));
    EXPECT_EQ(items(lines[1])[18], QStringLiteral("\"株\""));  // quotes no reader mistakes stay
    EXPECT_EQ(readWithIconv(file(QStringLiteral("n_01007.txt"))),
              QStringLiteral("\"1\",\"7\",\"東 1\",\"1\",\"8\",\"3\"\r\n"));
    EXPECT_TRUE(server.log().contains(QStringLiteral("TYPE A")));
    EXPECT_EQ(window->Text1->text(), QStringLiteral("アップロード終了しました！"));
    EXPECT_FALSE(stamp().isEmpty());
    EXPECT_EQ(window->lblDate->text(), stamp());
    // isVisible() is true for a child widget only while the window itself is on show, so this also
    // depends on open() having displayed it.
    EXPECT_TRUE(window->lblDate->isVisible());
    EXPECT_TRUE(window->lblUpload4->isVisible());
}

// A site stored under a name the master has since replaced, and a pair partner the
// master no longer holds: named once, before anything is sent; いいえ sends nothing,
// はい sends the records as stored.
TEST_F(UploadTest, StoredPairsTheMastersNoLongerGiveAreNamedOnceBeforeSending)
{
    testsupport::LocalFtpServer server(kUser, kPassword);
    REQUIRE_SERVER(server);
    pointAt(server);
    secrets::write(QStringLiteral("upload/") + kUser + QStringLiteral("@127.0.0.1"), kPassword);
    useCodeFolder();
    // The master knows code 7 under a new name and does not hold code 8 at all. That makes the
    // site stale by its name and the pair stale by its partner.
    testsupport::WriteCodeMaster(3, kl_mst::CodeMasterPath(3, 1), {{1, 7, QStringLiteral("新東区")}});
    addRows(7, QStringLiteral("_h"), {site(7, QStringLiteral("東区"), QStringLiteral("東"), 1, 0)});
    writePairs({{1, 7, 1, QStringLiteral("東"), 1.0, 0.0, 8.0, QString(), 3.0, 0.0}});
    // いいえ has to come first. Its checks expect no file, no stamp and an empty server, and the はい
    // pass leaves all three behind on the same folder and server.
    for (int answer : {ui::vbNo, ui::vbYes}) {
        SCOPED_TRACE(answer);
        open(1, 1, {{7, QStringLiteral("東区")}});
        tickAll();
        // Clearing after open() and tickAll() leaves just the boxes of the run itself to be
        // counted.
        ui::script::reset();
        ui::script::answer(answer);
        window->Upload_Start(0);
        const auto prompts = ui::script::prompts();
        ASSERT_EQ(prompts.size(), 1u) << everythingShown().toStdString();
        // A site is named by municipality, name, number and branch: 東区, 東, 1 and 0 read 東区 東1－0.
        // Both the stored name and the master's are given, so the user can tell which one is out
        // of date.
        EXPECT_TRUE(prompts[0].contains(
            QStringLiteral("東区 東1－0：市区町村コード「7」の名称「東区」（マスタの名称は「新東区」）")))
            << prompts[0].toStdString();
        // The pair is one record, named once (side A's name first, partner 8 unknown).
        EXPECT_EQ(prompts[0].count(QStringLiteral("隣接地 ")), 1) << prompts[0].toStdString();
        EXPECT_TRUE(prompts[0].endsWith(
            QStringLiteral("登録されているとおりに送信しますか？\r\n（「いいえ」で送信を中止します。）")));
        if (answer == ui::vbNo) {
            EXPECT_TRUE(server.stored().isEmpty());
            // The local file is missing too, which shows that the question comes before writing
            // and not just before sending.
            EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("01007.txt"))));
            EXPECT_TRUE(stamp().isEmpty());
        } else {
            EXPECT_EQ(server.stored(),
                      (QStringList{"/public_html/ZkVmap/data/01007.txt", "/public_html/ZkVmap/n_data/n_01007.txt"}));
            EXPECT_EQ(readWithIconv(file(QStringLiteral("n_01007.txt"))),
                      QStringLiteral("\"1\",\"7\",\"東 1\",\"1\",\"8\",\"3\"\r\n"));
        }
    }
}

// A site whose municipality number does not fit the three digits the service keys it
// on is never sent: the one box before sending names it as left out beside the site
// stored under a replaced name; いいえ sends nothing, はい sends the rest (the stale
// site as stored).
TEST_F(UploadTest, CodesTheServiceCannotTakeAreLeftOutAndNamedWithTheStalePairs)
{
    testsupport::LocalFtpServer server(kUser, kPassword);
    REQUIRE_SERVER(server);
    pointAt(server);
    secrets::write(QStringLiteral("upload/") + kUser + QStringLiteral("@127.0.0.1"), kPassword);
    useCodeFolder();
    testsupport::WriteCodeMaster(3, kl_mst::CodeMasterPath(3, 1),
                                 {{1, 7, QStringLiteral("東区")}, {2, 8, QStringLiteral("西区")}});
    // All three are filed under municipality 7, yet the last holds code 1007 in its own record.
    // The code therefore has to be checked on each record, not just on the municipality that was
    // ticked.
    addRows(7, QStringLiteral("_h"),
            {site(7, QStringLiteral("東区"), QStringLiteral("良"), 1, 0),
             site(7, QStringLiteral("旧東区"), QStringLiteral("旧"), 2, 0),
             site(1007, QStringLiteral("東区"), QStringLiteral("欠"), 3, 0)});
    // A pair whose partner holds such a code is left out the same way.
    writePairs({{1, 7, 1, QStringLiteral("良"), 1.0, 0.0, 8.0, QStringLiteral("西"), 3.0, 0.0},
                {1, 7, 2, QStringLiteral("良"), 1.0, 0.0, 0.0, QStringLiteral("外"), 5.0, 0.0}});
    {
        // Gives both pairs names that agree with the master, so the good pair is not reported as
        // stale and the other is named as 東区 良1－0／西区 外5－0. The block lets go of the database
        // before the window opens the file.
        auto db = jet::OpenDatabase(file(QStringLiteral("kl_ken_03.MDB")));
        db->Execute(QStringLiteral("UPDATE 主テーブル SET 市町村A = ?, 市町村B = ?"),
                    {vb::Variant(QStringLiteral("東区")), vb::Variant(QStringLiteral("西区"))});
    }
    for (int answer : {ui::vbNo, ui::vbYes}) {
        SCOPED_TRACE(answer);
        open(1, 1, {{7, QStringLiteral("東区")}});
        tickAll();
        ui::script::reset();
        ui::script::answer(answer);
        // Goes through the button itself, so the connection from the click to the upload is tested
        // as well.
        window->CSCmdBtn1[0]->click();
        const auto prompts = ui::script::prompts();
        ASSERT_EQ(prompts.size(), 1u) << everythingShown().toStdString();
        // The whole text is compared, which fixes the order of the parts: stale records, then
        // those left out, then one question for both. 1007 fails for having four digits and 0 for
        // being under 001.
        EXPECT_EQ(
            prompts[0],
            QStringLiteral("次のデータのコードと名称は、現在のマスタと一致しません。\r\n\r\n"
                           "旧東区 旧2－0：市区町村コード「7」の名称「旧東区」（マスタの名称は「東区」）\r\n\r\n"
                           "次のデータは、受け付けられないコードを含むため送信しません。\r\n\r\n"
                           "東区 欠3－0：市区町村コード「1007」は001～999の3桁ではありません\r\n"
                           "隣接地 東区 良1－0／西区 外5－0：市区町村コード「0」は001～999の3桁ではありません\r\n\r\n"
                           "登録されているとおりに送信しますか？\r\n（「いいえ」で送信を中止します。）"));
        if (answer == ui::vbNo) {
            EXPECT_TRUE(server.stored().isEmpty());
            EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("01007.txt"))));
            EXPECT_TRUE(stamp().isEmpty());
            continue;
        }
        EXPECT_EQ(server.stored(),
                  (QStringList{"/public_html/ZkVmap/data/01007.txt", "/public_html/ZkVmap/n_data/n_01007.txt"}));
        EXPECT_EQ(server.received(QStringLiteral("public_html/ZkVmap/data/01007.txt")),
                  testsupport::readBytes(file(QStringLiteral("01007.txt"))));
        const QStringList local =
            readWithIconv(file(QStringLiteral("01007.txt"))).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // Three sites were stored and two are written: the stale one is sent on はい, while the one
        // with code 1007 stays out whatever the answer.
        ASSERT_EQ(local.size(), 2);
        // SiteKey order: the stored name 旧東区 sorts first.
        EXPECT_EQ(items(local[0])[4], QStringLiteral("旧"));
        EXPECT_EQ(items(local[0])[2], QStringLiteral("旧東区"));  // as stored
        EXPECT_EQ(items(local[1])[4], QStringLiteral("良"));
        EXPECT_EQ(readWithIconv(file(QStringLiteral("n_01007.txt"))),
                  QStringLiteral("\"1\",\"7\",\"良 1\",\"1\",\"8\",\"西 3\"\r\n"));
    }
}

// A listed municipality whose number the service cannot key on (its number is part of
// every file's name) gets no file, in either role: the box names it as left out and the
// others are sent.
TEST_F(UploadTest, AMunicipalityTheServiceCannotKeyGetsNoFileAndIsNamed)
{
    testsupport::LocalFtpServer server(kUser, kPassword);
    REQUIRE_SERVER(server);
    pointAt(server);
    secrets::write(QStringLiteral("upload/") + kUser + QStringLiteral("@127.0.0.1"), kPassword);
    // Role 2 picks sites by appraiser number. Giving both sites number 3, the same as in the rows
    // below, makes sure that 7 has something to send and that 1007 is missing because of its code
    // and not for want of sites.
    const Values appraiser{{QStringLiteral("担当鑑定士№"), 3.0}};
    addRows(7, QStringLiteral("_h"), {site(7, QStringLiteral("東区"), QStringLiteral("東"), 1, 0, appraiser)});
    addRows(1007, QStringLiteral("_h"), {site(1007, QStringLiteral("遠方町"), QStringLiteral("遠"), 1, 0, appraiser)});
    writePairs({{1, 7, 1, QStringLiteral("東"), 1.0, 0.0, 8.0, QString(), 3.0, 0.0},
                {1, 1007, 1, QStringLiteral("遠"), 1.0, 0.0, 7.0, QString(), 1.0, 0.0}});
    for (int role : {1, 2}) {
        SCOPED_TRACE(role);
        // One server takes both passes and stored() keeps growing, so the count taken here marks
        // where this pass begins.
        const qsizetype before = server.stored().size();
        if (role == 1) open(1, 1, {{7, QStringLiteral("東区")}, {1007, QStringLiteral("遠方町")}});
        else
            open(1, 2,
                 {{7, QStringLiteral("東区"), 3, QString(), QStringLiteral("市区町村幹事")},
                  {1007, QStringLiteral("遠方町"), 3, QString(), QStringLiteral("市区町村幹事")}});
        tickAll();
        ui::script::reset();
        ui::script::answer(ui::vbYes);
        window->Upload_Start(0);
        ASSERT_FALSE(ui::script::prompts().empty());
        // The municipality is named once, and its site and pair are not listed again under it.
        // With nothing stale in the list, the question asks about the other data and not about
        // sending records as they are stored.
        EXPECT_EQ(ui::script::prompts()[0],
                  QStringLiteral("次のデータは、受け付けられないコードを含むため送信しません。\r\n\r\n"
                                 "市区町村 1007 遠方町：市区町村コード「1007」は001～999の3桁ではありません"
                                 "\r\n\r\nほかのデータを送信しますか？\r\n（「いいえ」で送信を中止します。）"));
        const QStringList sent = server.stored().mid(before);
        EXPECT_FALSE(sent.isEmpty()) << everythingShown().toStdString();
        // Prefecture 01 followed by 1007 would give 011007 in either role's file name. A proper
        // name such as 01007.txt or 0100700003.txt does not contain that run of digits.
        for (const QString& name : sent) EXPECT_FALSE(name.contains(QStringLiteral("011007"))) << name.toStdString();
    }
}

// No server is started and pointAt() is never called, so Host stays unset. The run must stop
// before it writes the local file.
TEST_F(UploadTest, NothingIsSentWhileTheHostIsNotSet)
{
    addRows(7, QStringLiteral("_h"), {site(7, QStringLiteral("東区"), QStringLiteral("東"), 1, 0)});
    open(1, 1, {{7, QStringLiteral("東区")}});
    tickAll();
    window->Upload_Start(0);
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("アップロード先が設定されていません。")});
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("01007.txt"))));
    EXPECT_TRUE(stamp().isEmpty());
    // Nothing ticked: the warning, and nothing else.
    ui::script::reset();
    // The host is still unset here, yet the message is about the ticks alone. The check for ticked
    // rows therefore comes ahead of the check for the host.
    window->CSCmdBtn1_Click(6);
    window->Upload_Start(0);
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("選択されたデータが有りません。")});
}

// One way for a transfer to fail. Each case sets one flag, so a message can be traced to a single
// cause.
struct FailureCase {
    const char* name;
    // The port is swapped for a free one, where no server answers.
    bool unreachable;
    // SiteFolder names a folder that pointAt() never made on the server.
    bool badFolder;
    bool missingLocal;
    // The start of the expected box, in UTF-8. It is converted with fromUtf8() before comparing,
    // and the box must be longer than this.
    const char* message;
};

// A failed transfer is shown and records no upload; the password never appears in
// anything shown.
TEST_F(UploadTest, FailuresAreShownAndRecordNoUpload)
{
    const FailureCase cases[] = {
        {"unreachable host", true, false, false, "FTPサーバへ接続できませんでした。"},
        {"bad folder", false, true, false, "ディレクトリの移動に失敗しました。"},
        {"missing local file", false, false, true, "ファイルの転送に失敗しました。"},
    };
    testsupport::LocalFtpServer server(kUser, kPassword);
    REQUIRE_SERVER(server);
    addRows(7, QStringLiteral("_h"), {site(7, QStringLiteral("東区"), QStringLiteral("東"), 1, 0)});
    // Without pairs the run has a single file to send, so one failure gives one message and the
    // count below can be exact.
    writePairs({});
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts back the port or folder that the previous case spoiled. The new memory store does
        // the same for the password, so each case starts by being asked for it.
        pointAt(server);
        secrets::useMemoryStore();
        if (c.unreachable) setUpload(QStringLiteral("Port"), QString::number(testsupport::freeLocalPort()));
        if (c.badFolder) setUpload(QStringLiteral("SiteFolder"), QStringLiteral("/public_html/nowhere"));
        if (c.missingLocal) {
            // The local file disappears between writing and sending.
            MduFtpVer::SetTransfer(
                [](const ftp::Account& a, const QString& local, const QString& folder, const QString& name) {
                    QFile::remove(local);
                    return ftp::putFileKeepingEventsRunning(a, local, folder, name);
                });
        }
        ui::script::reset();
        ui::script::answerText(kPassword);  // typed once when asked
        open(1, 1, {{7, QStringLiteral("東区")}});
        tickAll();
        window->Upload_Start(0);
        // Cleared before the checks, because a failing ASSERT leaves the test at once and would
        // otherwise carry the replacement into later tests.
        MduFtpVer::SetTransfer({});
        const auto prompts = ui::script::prompts();
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_TRUE(prompts[0].startsWith(QString::fromUtf8(c.message))) << prompts[0].toStdString();
        EXPECT_GT(prompts[0].size(), QString::fromUtf8(c.message).size());  // the code follows
        // shown() holds the password box as well as the message, whereas prompts() leaves input
        // boxes out. That is why the same run counts two here and one above.
        ASSERT_EQ(ui::script::shown().size(), 2u);                          // the password was asked for first
        EXPECT_EQ(ui::script::shown()[0].kind, ui::Shown::Kind::Input);
        EXPECT_TRUE(stamp().isEmpty());
        EXPECT_FALSE(window->lblDate->isVisible());
        EXPECT_NE(window->Text1->text(), QStringLiteral("アップロード終了しました！"));
        // The record of the password box is searched along with the messages, so the typed text
        // must not be kept there either.
        EXPECT_FALSE(everythingShown().contains(kPassword));
        EXPECT_FALSE(server.has(QStringLiteral("public_html/ZkVmap/data/01007.txt")));
    }
}

// Three runs in one window: a wrong password, the right one, then none typed. The rows are ticked
// once at the start, and the ticks outlast both a failed run and a successful one.
TEST_F(UploadTest, ARefusedPasswordIsForgottenAndAskedAgainNextRun)
{
    testsupport::LocalFtpServer server(kUser, kPassword);
    REQUIRE_SERVER(server);
    pointAt(server);
    addRows(7, QStringLiteral("_h"), {site(7, QStringLiteral("東区"), QStringLiteral("東"), 1, 0)});
    writePairs({});
    open(1, 1, {{7, QStringLiteral("東区")}});
    tickAll();
    ui::script::answerText(QStringLiteral("wrong-one"));
    window->Upload_Start(0);
    EXPECT_TRUE(ui::script::prompts().back().startsWith(QStringLiteral("FTPサーバへ接続できませんでした。")));
    // Checked straight after the refusal. If the wrong password stayed in the store, the next run
    // would use it again without asking and fail in the same way.
    EXPECT_FALSE(secrets::read(QStringLiteral("upload/") + kUser + QStringLiteral("@127.0.0.1")).found());
    ui::script::reset();
    ui::script::answerText(kPassword);
    window->Upload_Start(0);
    EXPECT_TRUE(ui::script::prompts().empty());
    ASSERT_EQ(ui::script::shown().size(), 1u);  // asked once, then it went through
    EXPECT_EQ(window->Text1->text(), QStringLiteral("アップロード終了しました！"));
    // The password is found in the store after the run that succeeded with it, which is what lets
    // the third run go without a box.
    EXPECT_EQ(secrets::read(QStringLiteral("upload/") + kUser + QStringLiteral("@127.0.0.1")).secret, kPassword);
    // A later run takes the stored password without asking.
    ui::script::reset();
    window->Upload_Start(0);
    EXPECT_TRUE(ui::script::shown().empty());
}

// A password the user declines stops the run: said once, whatever the number of
// municipalities and files ticked, and nothing is sent.
TEST_F(UploadTest, ADeclinedPasswordIsSaidOnceARun)
{
    testsupport::LocalFtpServer server(kUser, kPassword);
    REQUIRE_SERVER(server);
    pointAt(server);
    addRows(7, QStringLiteral("_h"), {site(7, QStringLiteral("東区"), QStringLiteral("東"), 1, 0)});
    addRows(8, QStringLiteral("_h"), {site(8, QStringLiteral("西区"), QStringLiteral("西"), 1, 0)});
    // Each municipality gets a pair, so four files are due. That gives the declined run four
    // occasions on which it could have asked or complained again.
    writePairs({{1, 7, 1, QStringLiteral("東"), 1.0, 0.0, 8.0, QString(), 3.0, 0.0},
                {1, 8, 2, QStringLiteral("西"), 1.0, 0.0, 7.0, QString(), 1.0, 0.0}});
    open(1, 1, {{7, QStringLiteral("東区")}, {8, QStringLiteral("西区")}});
    tickAll();
    // The false stands for a box that was cancelled, as opposed to one confirmed with an empty
    // text.
    ui::script::answerText(QString(), false);
    window->Upload_Start(0);
    ASSERT_EQ(ui::script::shown().size(), 2u) << everythingShown().toStdString();
    EXPECT_EQ(ui::script::shown()[0].kind, ui::Shown::Kind::Input);
    EXPECT_EQ(ui::script::prompts(),
              std::vector<QString>{QStringLiteral("パスワードが入力されなかったため、アップロードを中止しました。")});
    EXPECT_TRUE(server.stored().isEmpty());
    EXPECT_NE(window->Text1->text(), QStringLiteral("アップロード終了しました！"));
    EXPECT_TRUE(stamp().isEmpty());
    // The next run asks again.
    ui::script::reset();
    ui::script::answerText(kPassword);
    window->Upload_Start(0);
    EXPECT_TRUE(ui::script::prompts().empty()) << everythingShown().toStdString();
    // Two municipalities with a site file and a pair file each make four, which confirms that the
    // declined run really had that much to send.
    EXPECT_EQ(server.stored().size(), 4);
}

// Prefecture 40 uploads per appraiser: one file for each appraiser number, in
// ascending order; a file that fails leaves the others uploaded and the stamp as
// it was.
TEST_F(UploadTest, AllAppraisersOfAMunicipalityGoInAscendingOrderAndOneFailureKeepsTheStamp)
{
    // The third argument is the one file name this server refuses. It is the middle of the three,
    // so the run must go on past a failure to reach the last.
    testsupport::LocalFtpServer server(kUser, kPassword, QStringLiteral("4000700012.txt"));
    REQUIRE_SERVER(server);
    pointAt(server);
    secrets::write(QStringLiteral("upload/") + kUser + QStringLiteral("@127.0.0.1"), kPassword);
    // The numbers are stored out of order and 12 appears twice. Sorted as numbers they run 3, 12,
    // 12345, where plain text order would put 3 last. Padded to five digits after 40 and 007 they
    // give 4000700003, 4000700012 and 4000712345.
    addRows(7, QStringLiteral("_h"),
            {site(7, QStringLiteral("東区"), QStringLiteral("東"), 1, 0, {{QStringLiteral("担当鑑定士№"), 12345.0}}),
             site(7, QStringLiteral("東区"), QStringLiteral("東"), 2, 0, {{QStringLiteral("担当鑑定士№"), 12.0}}),
             site(7, QStringLiteral("東区"), QStringLiteral("東"), 3, 0, {{QStringLiteral("担当鑑定士№"), 3.0}}),
             site(7, QStringLiteral("東区"), QStringLiteral("東"), 4, 0, {{QStringLiteral("担当鑑定士№"), 12.0}})});
    // The one row names appraiser 12, yet files for 3 and 12345 are expected too. In this mode the
    // row stands for its municipality and its own code does not narrow the choice.
    open(40, 2, {{7, QStringLiteral("東区"), 12, QStringLiteral("評価 一郎"), QStringLiteral("一般評価員")}});
    EXPECT_EQ(window->UploadMode, 2);
    // An old stamp makes "left as it was" testable; with none, a stamp that was never written and
    // one that was wiped would look the same.
    ZkGlobal::WriteIniString(QStringLiteral("ｱｯﾌﾟﾛｰﾄﾞ日付"), QStringLiteral("日付"),
                             app::Folder() + QStringLiteral("/ZkKelst.ini"), QStringLiteral("2026/01/05 9:30:00"));
    tickAll();
    window->Upload_Start(0);
    EXPECT_EQ(server.stored(),
              (QStringList{"/public_html/ZkVmap/data/4000700003.txt", "/public_html/ZkVmap/data/4000712345.txt"}));
    // The refused file exists locally as well, since a failure in sending does not remove what was
    // written.
    for (const char* name : {"4000700003.txt", "4000700012.txt", "4000712345.txt"})
        EXPECT_TRUE(QFileInfo::exists(file(QString::fromUtf8(name)))) << name;
    // Both sites of appraiser 12 share one file, one line each.
    EXPECT_EQ(readWithIconv(file(QStringLiteral("4000700012.txt"))).count(QStringLiteral("\r\n")), 2);
    const auto prompts = ui::script::prompts();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_TRUE(prompts[0].startsWith(QStringLiteral("ファイルの転送に失敗しました。")));
    EXPECT_EQ(stamp(), QStringLiteral("2026/01/05 9:30:00"));

    // Without the refusal every file goes, and the upload is stamped.
    testsupport::LocalFtpServer good(kUser, kPassword);
    REQUIRE_SERVER(good);
    // Changes the port under the open window. The ticks remain, so the next run repeats the same
    // three files against the new server.
    pointAt(good);
    ui::script::reset();
    window->Upload_Start(0);
    EXPECT_EQ(good.stored(),
              (QStringList{"/public_html/ZkVmap/data/4000700003.txt", "/public_html/ZkVmap/data/4000700012.txt",
                           "/public_html/ZkVmap/data/4000712345.txt"}));
    EXPECT_NE(stamp(), QStringLiteral("2026/01/05 9:30:00"));
}

// Role 2 outside prefecture 40: the row's appraiser code picks the sites, and a
// ticked pair cell sends the pairs with the code closing every line.
TEST_F(UploadTest, OneAppraiserCodeAndItsPairFile)
{
    testsupport::LocalFtpServer server(kUser, kPassword);
    REQUIRE_SERVER(server);
    pointAt(server);
    secrets::write(QStringLiteral("upload/") + kUser + QStringLiteral("@127.0.0.1"), kPassword);
    addRows(5, QStringLiteral("_h"),
            {site(5, QStringLiteral("北区"), QStringLiteral("北"), 1, 0, {{QStringLiteral("担当鑑定士№"), 123.0}}),
             site(5, QStringLiteral("北区"), QStringLiteral("北"), 2, 0, {{QStringLiteral("担当鑑定士№"), 7.0}})});
    writePairs({{13, 5, 1, QStringLiteral("北"), 1.0, 0.0, 6.0, QStringLiteral("南"), 2.0, 0.0}});
    // Two rows for the same municipality, told apart by appraiser. No site carries 99, which sets
    // up the second half of the test.
    open(13, 2,
         {{5, QStringLiteral("北区"), 123, QStringLiteral("評価 一郎"), QStringLiteral("市区町村幹事")},
          {5, QStringLiteral("北区"), 99, QStringLiteral("評価 二郎"), QStringLiteral("一般評価員")}});
    EXPECT_EQ(window->UploadMode, 1);
    // Button 8 sees to the pair cells, and the site cell of row 1 is then set by hand. Row 2 is
    // not ticked for its sites, so appraiser 99 plays no part in this run.
    window->CSCmdBtn1_Click(8);
    window->vaSpread1->SetText(1, 1, vb::Variant(QStringLiteral("1")));
    window->Upload_Start(0);
    EXPECT_EQ(server.stored(),
              (QStringList{"/public_html/ZkVmap/data/1300500123.txt", "/public_html/ZkVmap/n_data/n_1300500123.txt"}));
    // The pair line has the six items of the role 1 file and then the appraiser code, unpadded,
    // although the file name pads it to 00123.
    EXPECT_EQ(readWithIconv(file(QStringLiteral("n_1300500123.txt"))),
              QStringLiteral("\"13\",\"5\",\"北 1\",\"13\",\"6\",\"南 2\",\"123\"\r\n"));
    // Two sites are stored for municipality 5, and the one of appraiser 7 has to be filtered out.
    EXPECT_EQ(readWithIconv(file(QStringLiteral("1300500123.txt"))).count(QStringLiteral("\r\n")), 1);

    // A code without sites: the message, no file, nothing sent.
    ui::script::reset();
    // Clears row 1 first, so the run covers just the row without sites. The server still holding
    // two files at the end then means that nothing was added.
    window->CSCmdBtn1_Click(6);
    window->vaSpread1->SetText(1, 2, vb::Variant(QStringLiteral("1")));
    window->Upload_Start(0);
    EXPECT_EQ(
        ui::script::prompts(),
        std::vector<QString>{QStringLiteral("市区町村 5 には評価員コード 99 の標準宅地調書が存在しませんでした。")});
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("1300500099.txt"))));
    EXPECT_EQ(server.stored().size(), 2);
}

TEST_F(UploadTest, OpensWithTheDataFilesPrefectureAndMunicipalities)
{
    // Holds a trailing blank in the prefecture's name and an empty entry between two real ones.
    // DataFileSetup() trims the first and skips the second, so three entries give two rows and 港区
    // moves up to index 1.
    writeTitle(13, QStringLiteral("東京都 "), 3,
               {{7, QStringLiteral("中央区")}, {0, QString()}, {8, QStringLiteral("港区")}});
    const Kl_Upload::Setup setup = Kl_Upload::DataFileSetup();
    EXPECT_EQ(setup.prefectureCode, 13);
    EXPECT_EQ(setup.prefectureName, QStringLiteral("東京都"));
    EXPECT_EQ(setup.role, 1);
    ASSERT_EQ(setup.rows.size(), 2u);
    EXPECT_EQ(setup.rows[1].municipality, 8);
    EXPECT_EQ(setup.rows[1].municipalityName, QStringLiteral("港区"));
    open(setup.prefectureCode, setup.role, setup.rows);
    window->vaSpread1->SetCol(4);
    // Row -1 addresses the column as a whole, so this asks whether column 4 is hidden and not
    // whether one cell is. Its button, 8, must be hidden along with it.
    window->vaSpread1->SetRow(-1);
    EXPECT_TRUE(window->vaSpread1->ColHidden());
    EXPECT_FALSE(window->CSCmdBtn1[8]->isVisible());
}

TEST_F(UploadTest, PictureAt1366x768)
{
    // Makes a picture for a person to look at; the one thing checked is that it could be saved.
    // Without the variable the test is skipped, not failed.
    const QString dir = qEnvironmentVariable("KELST_SCREENSHOTS");
    if (dir.isEmpty()) GTEST_SKIP() << "KELST_SCREENSHOTS is not set";
    QDir().mkpath(dir);
    ZkGlobal::WriteIniString(QStringLiteral("ｱｯﾌﾟﾛｰﾄﾞ日付"), QStringLiteral("日付"),
                             app::Folder() + QStringLiteral("/ZkKelst.ini"), QStringLiteral("2026/12/14 9:30:00"));
    open(40, 2,
         {{7, QStringLiteral("東区"), 12, QStringLiteral("評価 一郎"), QStringLiteral("市区町村幹事")},
          {7, QStringLiteral("東区"), 3, QStringLiteral("評価 二郎"), QStringLiteral("一般評価員")}});
    window->show();
    // Lets pending layout and paint events run, so the picture shows the finished window.
    QApplication::processEvents();
    ASSERT_TRUE(window->grab().toImage().save(dir + QStringLiteral("/Kl_Upload.png")));
}

// The box before sending with more records than it lists, read as the scripted boxes
// keep it: five of each part, in the order met, the other nine of each counted; no file
// is written or sent after いいえ.
TEST_F(UploadTest, TheBoxOfALongListNamesFiveOfEachPartAndCountsTheRest)
{
    testsupport::LocalFtpServer server(kUser, kPassword);
    REQUIRE_SERVER(server);
    pointAt(server);
    secrets::write(QStringLiteral("upload/") + kUser + QStringLiteral("@127.0.0.1"), kPassword);
    useCodeFolder();
    testsupport::WriteCodeMaster(3, kl_mst::CodeMasterPath(3, 1), {{1, 7, QStringLiteral("東区")}});
    // One good site comes first, so there is something to send and the empty server at the end is
    // due to いいえ.
    std::vector<Values> sites{site(7, QStringLiteral("東区"), QStringLiteral("東"), 1, 0)};
    for (int n = 1; n <= 14; ++n) {
        sites.push_back(site(7, QStringLiteral("旧東区"), QStringLiteral("東"), 100 + n, 12));
        // Odd rounds use 1007 and even ones 0, so both kinds of unusable code turn up among the
        // five that are listed. Fourteen rounds give fourteen records for each part, and 14 − 5
        // leaves the nine that are counted.
        sites.push_back(site(n % 2 ? 1007 : 0, QStringLiteral("東区"), QStringLiteral("東"), 200 + n, 3));
    }
    addRows(7, QStringLiteral("_h"), sites);
    writePairs({});
    open(1, 1, {{7, QStringLiteral("東区")}});
    tickAll();
    ui::script::reset();
    ui::script::answer(ui::vbNo);
    window->CSCmdBtn1[0]->click();
    ASSERT_EQ(ui::script::shown().size(), 1u) << everythingShown().toStdString();
    QStringList stale, left;
    // Builds the expected lines for rounds 1 to 5: sites 101 to 105 with branch 12 are stale, and
    // 201 to 205 with branch 3 are left out, their codes alternating 1007, 0, 1007, 0, 1007.
    for (int n = 1; n <= 5; ++n) {
        stale << QStringLiteral("旧東区 東%1－12：市区町村コード「7」の名称「旧東区」（マスタの名称は「東区」）")
                     .arg(100 + n);
        left << QStringLiteral("東区 東%1－3：市区町村コード「%2」は001～999の3桁ではありません")
                    .arg(200 + n)
                    .arg(n % 2 ? 1007 : 0);
    }
    EXPECT_EQ(
        ui::script::shown()[0].prompt,
        QStringLiteral("次のデータのコードと名称は、現在のマスタと一致しません。\r\n\r\n") +
            stale.join(QStringLiteral("\r\n")) +
            QStringLiteral("\r\nほか9件\r\n\r\n次のデータは、受け付けられないコードを含むため送信しません。\r\n\r\n") +
            left.join(QStringLiteral("\r\n")) +
            QStringLiteral(
                "\r\nほか9件\r\n\r\n登録されているとおりに送信しますか？\r\n（「いいえ」で送信を中止します。）"));
    EXPECT_TRUE(server.stored().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("01007.txt"))));
}

// The box before sending, shown for real with more records than it lists: on the screen
// whole, both parts with their count of the rest.
TEST_F(UploadTest, TheBoxOfALongListAt1366x768)
{
    const QString dir = qEnvironmentVariable("KELST_SCREENSHOTS");
    if (dir.isEmpty()) GTEST_SKIP() << "KELST_SCREENSHOTS is not set";
    QDir().mkpath(dir);
    testsupport::LocalFtpServer server(kUser, kPassword);
    REQUIRE_SERVER(server);
    pointAt(server);
    secrets::write(QStringLiteral("upload/") + kUser + QStringLiteral("@127.0.0.1"), kPassword);
    useCodeFolder();
    testsupport::WriteCodeMaster(3, kl_mst::CodeMasterPath(3, 1), {{1, 7, QStringLiteral("東区")}});
    std::vector<Values> sites{site(7, QStringLiteral("東区"), QStringLiteral("東"), 1, 0)};
    for (int n = 1; n <= 14; ++n) {
        sites.push_back(site(7, QStringLiteral("旧東区"), QStringLiteral("東"), 100 + n, 12));
        sites.push_back(site(n % 2 ? 1007 : 0, QStringLiteral("東区"), QStringLiteral("東"), 200 + n, 3));
    }
    addRows(7, QStringLiteral("_h"), sites);
    writePairs({});
    open(1, 1, {{7, QStringLiteral("東区")}});
    window->show();
    tickAll();
    // Filled in by the timer's function while the box is open. A box that never appeared leaves
    // the rectangle null, which the first check after the click reports.
    QRect box, screen;
    // Turns the scripted answers off, so a real message box opens and waits for a click.
    ui::script::enable(false);
    ui::script::reset();
    // Must be set up before the click below, which does not return until the box is closed. The
    // timer fires inside the box's own event loop, and the delay gives the box time to be drawn.
    QTimer::singleShot(1500, [&] {
        QWidget* shown = QApplication::activeModalWidget();
        if (!shown) return;
        QApplication::processEvents();
        // The frame is measured, title bar included, and compared with the part of the screen that
        // panels leave free. Measuring the contents alone could pass with an edge off the screen.
        box = shown->frameGeometry();
        screen = shown->screen()->availableGeometry();
        shown->grab().save(dir + QStringLiteral("/stored_pairs_box.png"));
        // Captures the whole screen with ImageMagick's import, since grab() draws just the widget
        // and would not show where it sits.
        QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                     dir + QStringLiteral("/stored_pairs_screen.png")});
        // いいえ, or whatever the box offers when it is another.
        for (QPushButton* b : shown->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("いいえ(&N)") || b->text() == QStringLiteral("OK")) b->click();
    });
    window->CSCmdBtn1[0]->click();
    // Switched back before any check can leave the test, so later tests do not open real boxes and
    // wait on them.
    ui::script::enable(true);
    ASSERT_FALSE(box.isNull()) << "no box was shown";
    EXPECT_TRUE(server.stored().isEmpty());
    const auto prompts = ui::script::prompts();
    ASSERT_EQ(prompts.size(), 1u);
    // Five of each part listed, the other nine of each counted.
    EXPECT_EQ(prompts[0].count(QStringLiteral("ほか9件")), 2) << prompts[0].toStdString();
    EXPECT_EQ(prompts[0].count(QStringLiteral("旧東区 東")), 5);
    // The 2 matters: a stale line such as 旧東区 東101－12 also contains 東区 東1, but none contains 東区
    // 東2, which matches sites 201 to 205 alone.
    EXPECT_EQ(prompts[0].count(QStringLiteral("東区 東2")), 5);
    EXPECT_TRUE(screen.contains(box)) << box.width() << "x" << box.height();
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("01007.txt"))));
}

// A host that refuses TLS: by default nothing is sent; with "try" the user is asked
// in a box that says the password would go unprotected, and only Yes sends it.
TEST_F(UploadTest, APasswordGoesUnprotectedOnlyWhenTheUserSaysSo)
{
    testsupport::LocalFtpServer server(kUser, kPassword);
    REQUIRE_SERVER(server);
    pointAt(server);
    secrets::write(QStringLiteral("upload/") + kUser + QStringLiteral("@127.0.0.1"), kPassword);
    addRows(7, QStringLiteral("_h"), {site(7, QStringLiteral("東区"), QStringLiteral("東"), 1, 0)});
    writePairs({});
    open(1, 1, {{7, QStringLiteral("東区")}});
    tickAll();

    // No setting: TLS is required.
    setUpload(QStringLiteral("Tls"), QString());
    window->Upload_Start(0);
    ASSERT_FALSE(ui::script::prompts().empty());
    EXPECT_TRUE(ui::script::prompts().back().startsWith(
        QStringLiteral("アップロード先は暗号化（TLS）での接続に対応していないため、送信しませんでした。")))
        << everythingShown().toStdString();
    EXPECT_TRUE(server.stored().isEmpty());
    // The server's log would show a PASS command if the password had been sent at all, so this
    // proves more than an empty folder does. The log runs on across the runs, and the same check
    // after the second covers both.
    EXPECT_FALSE(server.log().contains(QStringLiteral("PASS"))) << server.log().toStdString();
    EXPECT_TRUE(stamp().isEmpty());

    // "try", and the user says No (the box's default).
    setUpload(QStringLiteral("Tls"), QStringLiteral("try"));
    ui::script::reset();
    window->Upload_Start(0);
    const auto& asked = ui::script::shown();
    ASSERT_GE(asked.size(), 2u);
    EXPECT_TRUE(asked[0].prompt.contains(QStringLiteral("暗号化されずに送られ"))) << asked[0].prompt.toStdString();
    // The low three bits hold the set of buttons and higher bits the icon and default. With the
    // usual Visual Basic values, 4 + 48 + 256 = 308, and 308 & 7 gives 4, which is vbYesNo.
    EXPECT_EQ(asked[0].buttons & 7, ui::vbYesNo);
    EXPECT_EQ(asked[0].buttons & ui::vbDefaultButton2, ui::vbDefaultButton2);
    // No answer was scripted for this run, so the box took its default, and that default must be
    // No.
    EXPECT_EQ(asked[0].answer, ui::vbNo);
    EXPECT_EQ(ui::script::prompts().back(),
              QStringLiteral("暗号化（TLS）で接続できないため、アップロードを中止しました。"));
    EXPECT_FALSE(server.log().contains(QStringLiteral("PASS"))) << server.log().toStdString();
    EXPECT_TRUE(server.stored().isEmpty());

    // "try", and Yes: asked once for the run, then both files go.
    ui::script::reset();
    ui::script::answer(ui::vbYes);
    window->Upload_Start(0);
    // Counts the question itself and not the boxes, since asking again for a second connection is
    // what must not happen.
    int questions = 0;
    for (const QString& p : ui::script::prompts())
        questions += p.contains(QStringLiteral("暗号化せずに送信しますか")) ? 1 : 0;
    EXPECT_EQ(questions, 1);
    EXPECT_TRUE(server.log().contains(QStringLiteral("PASS"))) << server.log().toStdString();
    EXPECT_TRUE(server.stored().contains(QStringLiteral("/public_html/ZkVmap/data/01007.txt")))
        << server.stored().join(u',').toStdString();
    EXPECT_EQ(window->Text1->text(), QStringLiteral("アップロード終了しました！"));
}

// The files a run writes anew, or removes with nothing left to write, in the data
// file's folder go to the trash. Where no trash takes them (none there, or one that
// takes nothing) one question names them all before anything is written: いいえ
// leaves every file and sends nothing; はい writes and sends, the trash given nothing.
TEST_F(UploadTest, WhereNoTrashTakesTheOlderFilesOneQuestionNamesThemFirst)
{
    secrets::write(QStringLiteral("upload/") + kUser + QStringLiteral("@127.0.0.1"), kPassword);
    // One kind of run, with the older files sorted by what should become of them. The replaced
    // files followed by the removed ones is also the order in which the question must name them.
    struct Case {
        const char* what;
        int prefecture, role;
        std::vector<Kl_Upload::Row> rows;
        QStringList replaced;  // written anew
        QStringList removed;   // nothing to write: goes
        QStringList kept;      // not the run's
    };
    const std::vector<Case> cases = {
        {"a municipality without pairs",
         1,
         1,
         {{7, QStringLiteral("東区")}},
         {QStringLiteral("01007.txt")},
         {QStringLiteral("n_01007.txt")},
         {QStringLiteral("01008.txt")}},
        {"every appraiser of a municipality",
         40,
         2,
         {{7, QStringLiteral("東区"), 12, QStringLiteral("評価 一郎"), QStringLiteral("一般評価員")}},
         {QStringLiteral("4000700003.txt"), QStringLiteral("4000700012.txt")},
         {},
         {QStringLiteral("4000700099.txt")}},
    };
    // Appraiser 12 is stored before 3, while the expected names run 3, then 12. No pairs are
    // written, so the first case has nothing to put into n_01007.txt.
    addRows(7, QStringLiteral("_h"),
            {site(7, QStringLiteral("東区"), QStringLiteral("東"), 1, 0, {{QStringLiteral("担当鑑定士№"), 12.0}}),
             site(7, QStringLiteral("東区"), QStringLiteral("東"), 2, 0, {{QStringLiteral("担当鑑定士№"), 3.0}})});
    for (const Case& c : cases) {
        for (const testsupport::NoTrash how :
             {testsupport::NoTrash::None, testsupport::NoTrash::Refusing, testsupport::NoTrash::RefusingLate}) {
            SCOPED_TRACE(std::string(c.what) + ", " + testsupport::NameOf(how));
            // Full paths are needed, because the expected question is built from them and compared
            // as a whole.
            QStringList named;
            for (const QString& f : c.replaced + c.removed) named << fs::resolve(file(f));
            // Written again for each way of having no trash, since the はい pass before it replaced
            // or removed them. The text "earlier" is what tells an untouched file from a new one.
            for (const QString& f : c.replaced + c.removed + c.kept)
                ASSERT_TRUE(testsupport::writeBytes(file(f), "earlier"));
            testsupport::TrashTakesNothing away(appFolder(), how);
            // Where this way of having no trash cannot be set up on the machine, the combination
            // is passed over.
            if (!away.ok()) continue;
            open(c.prefecture, c.role, c.rows);
            tickAll();
            // いいえ comes first because it must leave the files as they were, which gives はい the
            // same older files to ask about. Each answer gets its own server, so stored() starts
            // out empty.
            for (const bool yes : {false, true}) {
                testsupport::LocalFtpServer server(kUser, kPassword);
                REQUIRE_SERVER(server);
                pointAt(server);
                ui::script::reset();
                ui::script::answer(yes ? ui::vbYes : ui::vbNo);
                window->Upload_Start(0);
                const auto prompts = ui::script::prompts();
                ASSERT_FALSE(prompts.empty());
                // The first box has to be this question, word for word, so nothing is asked or
                // reported ahead of it. The kept files are missing from the list and must survive
                // either answer.
                EXPECT_EQ(prompts[0], testsupport::permanentDeletionQuestion(named));
                for (const QString& f : c.kept) EXPECT_EQ(testsupport::readBytes(file(f)), QByteArray("earlier"));
                if (!yes) {
                    EXPECT_EQ(prompts.size(), 1u);
                    for (const QString& f : c.replaced + c.removed)
                        EXPECT_EQ(testsupport::readBytes(file(f)), QByteArray("earlier")) << f.toStdString();
                    EXPECT_TRUE(server.stored().isEmpty());
                    continue;
                }
                for (const QString& f : c.replaced) {
                    EXPECT_NE(testsupport::readBytes(file(f)), QByteArray("earlier")) << f.toStdString();
                    EXPECT_TRUE(server.stored().contains(QStringLiteral("/public_html/ZkVmap/data/") + f));
                }
                for (const QString& f : c.removed) EXPECT_FALSE(QFileInfo::exists(file(f))) << f.toStdString();
                EXPECT_TRUE(away.nothingTaken());
            }
            // Destroys the window while the trash is still out of reach; away is declared earlier
            // in the same block and ends after this.
            window.reset();
        }
    }
}

}  // namespace

}  // namespace Kl_Upload_test
