// What the upload window says of itself and of a failed transfer: its caption, and a
// refusal box whose sentence ends where it ends, the transfer's code apart from it.

#include "key_events.h"
#include "webmap/Kl_Upload.h"

#include "webmap_fixture.h"

#include "common/app_folder.h"
#include "common/settings_files.h"
#include "platform/secrets/secret_store.h"
#include "shell/kl_main.h"
#include "webmap/upload_transfer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>

namespace upload_boxes_test {

using testsupport::click;
using testsupport::key;

// Fixture that drives the real upload window against a written ini file, a secret store held in
// memory and a replaceable transfer function, so a test picks the transfer's outcome and reads the
// box it leads to.
class UploadBoxesTest : public WebMapTest {
protected:
    void SetUp() override
    {
        WebMapTest::SetUp();
        writeUseClasses({{2, QStringLiteral("住宅地")}});
        const QString ini = app::Folder() + QStringLiteral("/ZkSystem.ini");
        for (const auto& [key, value] :
             {std::pair{"Host", "127.0.0.1"}, std::pair{"Port", "21"}, std::pair{"User", "zkvmap"},
              std::pair{"Tls", "off"}, std::pair{"SiteFolder", "/public_html/ZkVmap/data"},
              std::pair{"PairFolder", "/public_html/ZkVmap/n_data"}})
            ZkGlobal::WriteIniString(QStringLiteral("Upload"), QString::fromUtf8(key), ini, QString::fromUtf8(value));
        secrets::useMemoryStore();
        // The entry name repeats the User and Host written above as user@host, so a change to
        // either has to be made here too.
        secrets::write(QStringLiteral("upload/zkvmap@127.0.0.1"), QStringLiteral("Qz8rT4wYp2L"));
    }
    void TearDown() override
    {
        // The last transfer set by a test holds a reference to a local of that test, which is gone
        // by now, so it is dropped first.
        MduFtpVer::SetTransfer({});
        window.reset();
        delete kl_main::Loaded();
        WebMapTest::TearDown();
    }

    void open()
    {
        window = std::make_unique<Kl_Upload>();
        // The unique_ptr owns the window; if Qt also deleted it on close, reset() would delete it
        // a second time.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        Kl_Upload::Setup setup;
        setup.prefectureCode = 1;
        setup.prefectureName = QStringLiteral("北海道");
        setup.role = 1;
        // Municipality 7 is the one the refusal test writes its site row for; the two numbers must
        // agree.
        setup.rows = {{7, QStringLiteral("東区")}};
        window->Prepare(setup);
        window->Disp();
    }
    void press(int button) { upload_boxes_test::click(window->CSCmdBtn1[button]); }

    std::unique_ptr<Kl_Upload> window;
};

TEST_F(UploadBoxesTest, TheWindowIsCaptionedInJapanese)
{
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("ファイルアップロード"));
}

// Each refusal ends its sentence; the transfer's code follows on a line of its own.
TEST_F(UploadBoxesTest, TheTransferCodeStandsApartFromTheSentence)
{
    struct Case {
        const char* name;
        ftp::PutResult::Failure failure;
        // Separates the first two cases, which share Failure::Connect but expect different
        // sentences.
        bool tlsRefused;
        int code;
        QString expected;
    };
    const Case cases[] = {
        {"TLS refused", ftp::PutResult::Failure::Connect, true, 64,
         QStringLiteral(
             "アップロード先は暗号化（TLS）での接続に対応していないため、送信しませんでした。\r\n\r\n（エラーコード：64）")},
        {"no connection", ftp::PutResult::Failure::Connect, false, 7,
         QStringLiteral("FTPサーバへ接続できませんでした。\r\n\r\n（エラーコード：7）")},
        {"folder", ftp::PutResult::Failure::Folder, false, 9,
         QStringLiteral("ディレクトリの移動に失敗しました。\r\n\r\n（エラーコード：9）")},
        {"transfer", ftp::PutResult::Failure::Transfer, false, 25,
         QStringLiteral("ファイルの転送に失敗しました。\r\n\r\n（エラーコード：25）")},
    };
    addRows(7, QStringLiteral("_h"), {site(7, QStringLiteral("東区"), QStringLiteral("東"), 1, 0)});
    writePairs({});
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaced on every pass and ignores its arguments. Capturing by reference works because
        // cases outlives the loop's button presses.
        MduFtpVer::SetTransfer([&c](const ftp::Account&, const QString&, const QString&, const QString&) {
            ftp::PutResult r;
            r.failure = c.failure;
            r.tlsRefused = c.tlsRefused;
            r.code = c.code;
            return r;
        });
        // The window is reused across cases, so earlier prompts are cleared; otherwise front()
        // could still be the first case's box.
        ui::script::reset();
        press(5);  // 全ON
        press(0);  // アップロード開始
        const auto prompts = ui::script::prompts();
        // Stops the test here, since front() on an empty list is undefined.
        ASSERT_FALSE(prompts.empty());
        // Only the first prompt is compared; later ones are not checked.
        EXPECT_EQ(prompts.front(), c.expected);
    }
}

}  // namespace upload_boxes_test
