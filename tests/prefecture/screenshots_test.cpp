// Pictures of the prefecture windows at the size of a small screen, for looking at:
// written into the folder named by KELST_SCREENSHOTS when it is set.

#include "kelst_build_paths.h"
#include "prefecture/kl_Ken_01.h"
#include "prefecture/kl_Ken_02.h"
#include "prefecture/kl_Ken_02_Pat.h"
#include "prefecture/kl_Ken_02_Select.h"
#include "prefecture/kl_prn_Ken_02.h"
#include "prefecture/prefecture_build.h"
#include "prefecture_fixture.h"

#include "platform/grid/spread_grid.h"

#include "platform/ui/file_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>

namespace screenshots_test {

namespace {

// Fills the fixture's folder with six wards of eight sites, builds the prefecture database from
// them, and saves a picture of each window it opens. The windows follow the user's path: the build
// window, the empty list, the filled list, its prices, an extraction and the print dialog. The
// order matters, since the database must exist before a window opens and one list object carries
// its state from picture to picture. A modal window is handled by a driver set before the command
// that opens it. The run ends by printing the extracted list to a PDF.
class PrefecturePictures : public PrefectureTest {};

// Locations of every length the summary list prints: 92 bytes in the normal type,
// longer ones in the smaller type.
QString location(int m, int s)
{
    // This location is 46 full-width characters, 92 bytes at two bytes each, the last length in
    // the normal type; the one for site 8 is 56 characters, 112 bytes, and takes the smaller type.
    if (m == 0 && s == 7)
        return QStringLiteral(
            "千代田区一番町字大手前北側地先埋立地所在地番第一千二百三十四番地の五十六ほか三筆共有地です。");
    if (m == 0 && s == 8)
        return QStringLiteral(
            "千代田区一番町字大手前北側地先埋立地所在地番第一千二百三十四番地の五十六ほか三筆共有地及び隣接する道路敷地の一部");
    return QStringLiteral("一丁目%1番%2").arg(s).arg(m + 1);
}

TEST_F(PrefecturePictures, WindowsAt1366x768)
{
    const QString out = qEnvironmentVariable("KELST_SCREENSHOTS");
    // An ordinary test run has no folder to write to, so it stops here before any data is made.
    if (out.isEmpty()) GTEST_SKIP() << "KELST_SCREENSHOTS is not set";
    QDir().mkpath(out);
    // The summary forms are copied into the folder's Cor_V8 for the print at the end; a failed
    // copy ends the test here.
    for (const QString& form : {QStringLiteral("kl_Ken_02_01.crf"), QStringLiteral("kl_Ken_02_02.crf")})
        ASSERT_TRUE(
            testsupport::writeBytes(path(QStringLiteral("Cor_V8/") + form),
                                    testsupport::readBytes(QStringLiteral(KELST_SOURCE_RESOURCES "/Cor_V8/") + form)));
    const QString wards[] = {QStringLiteral("千代田区"), QStringLiteral("中央区"), QStringLiteral("港区"),
                             QStringLiteral("新宿区"),   QStringLiteral("文京区"), QStringLiteral("台東区")};
    std::vector<std::pair<double, QString>> lines;
    // Wards take the numbers 101 to 106; the rows below use the same 101 + m, which ties them to
    // their title line.
    for (int m = 0; m < 6; ++m) lines.push_back({101.0 + m, wards[m]});
    writeTitle(QStringLiteral("東京都"), lines);
    for (int m = 0; m < 6; ++m) {
        std::vector<Values> sites, memos;
        for (int s = 1; s <= 8; ++s) {
            // The area is 120.5 + 10s, so sites run from 130.5 to 200.5. With the limit of 150 set
            // later, sites 1 and 2 (130.5 and 140.5) fall below it and site 3 (150.5) is the first
            // above.
            sites.push_back(site(101 + m, wards[m], QStringLiteral("中央"), s,
                                 {{QStringLiteral("標準宅地番号１"), double(s)},
                                  {QStringLiteral("略称"), QStringLiteral("中%1").arg(s)},
                                  {QStringLiteral("用途区分№"), 3.0},
                                  {QStringLiteral("用途区分"), QStringLiteral("普通住宅")},
                                  {QStringLiteral("所在地番"), location(m, s)},
                                  {QStringLiteral("住居表示"), QStringLiteral("一丁目%1-%2").arg(s).arg(m)},
                                  {QStringLiteral("地積"), 120.5 + s * 10},
                                  {QStringLiteral("道路方位"), QStringLiteral("南")},
                                  {QStringLiteral("道路幅員"), 6.0}}));
            // Each price row carries the same 標準宅地番号１ as its site row. The rate is a fixed 103.4,
            // which fits the first row: 301000 / 291000.
            memos.push_back(site(101 + m, wards[m], QStringLiteral("中央"), 0,
                                 {{QStringLiteral("標準宅地番号１"), double(s)},
                                  {QStringLiteral("今回標準価格A"), 300000.0 + 1000 * s + 10000 * m},
                                  {QStringLiteral("前回標準価格B"), 290000.0 + 1000 * s + 10000 * m},
                                  {QStringLiteral("率1"), 103.4}}));
        }
        addRows(101 + m, QStringLiteral("_h"), QStringLiteral("主テーブル"), sites);
        addRows(101 + m, QStringLiteral("_m"), QStringLiteral("主テーブル"), memos);
    }
    // Runs after the titles, sites and prices are written, because it builds from those files.
    kelst::BuildPrefectureDatabase(nullptr);
    // Pending events are processed before the grab so that the resized window has been laid out.
    // The ASSERT leaves just this lambda: a picture that cannot be saved fails the test, but the
    // later ones are still taken.
    auto shot = [&](QWidget* w, const QString& name) {
        w->resize(1366, 768);
        w->show();
        QCoreApplication::processEvents();
        const QImage image = w->grab().toImage();
        ASSERT_TRUE(image.save(out + u'/' + name + QStringLiteral(".png")));
    };

    kl_Ken_01 build;
    build.Disp();
    build.vaSpread1->SetText(1, 2, vb::Variant(QStringLiteral("1")));
    shot(&build, QStringLiteral("kl_Ken_01"));

    kl_Ken_02 list;
    // The list lives on the stack, so Qt must not delete it when it closes.
    list.setAttribute(Qt::WA_DeleteOnClose, false);
    // Answers are queued before the call that asks. No leaves the list empty for the first
    // picture; the Yes queued further down goes with the button that fills it.
    ui::script::answer(ui::vbNo);
    list.Disp();
    shot(&list, QStringLiteral("kl_Ken_02_empty"));
    ui::script::answer(ui::vbYes);
    list.CSCmdBtn1_Click(0);
    shot(&list, QStringLiteral("kl_Ken_02"));
    list.HandleToolbarCommand(QStringLiteral("ID_価格"));
    shot(&list, QStringLiteral("kl_Ken_02_prices"));

    // Set now, run when ID_抽出条件設定 opens the dialog below. The cast is unchecked, so no other modal
    // window may open first.
    ui::modal::drive([&](QWidget& w) {
        auto& d = static_cast<kl_Ken_02_Select&>(w);
        d.vaSpread1->SetText(6, 9, vb::Variant(QStringLiteral("以上")));
        d.vaSpread1->SetText(5, 9, vb::Variant(150.0));
        d.resize(1366, 768);
        QCoreApplication::processEvents();
        ASSERT_TRUE(d.grab().toImage().save(out + QStringLiteral("/kl_Ken_02_Select.png")));
        // A second driver, nested because the pattern window opens from inside the condition
        // dialog by the command that follows.
        ui::modal::drive([&](QWidget& p) {
            QCoreApplication::processEvents();
            ASSERT_TRUE(p.grab().toImage().save(out + QStringLiteral("/kl_Ken_02_Pat.png")));
        });
        d.HandleToolbarCommand(QStringLiteral("ID_ﾊﾟﾀｰﾝ登録"));
        d.Command1_Click(0);
    });
    list.HandleToolbarCommand(QStringLiteral("ID_抽出条件設定"));
    shot(&list, QStringLiteral("kl_Ken_02_extracted"));

    ui::modal::drive([&](QWidget& w) {
        auto& d = static_cast<kl_prn_Ken_02&>(w);
        d.ImText1[1]->setText(QStringLiteral("集計データ一覧表"));
        d.ImText1[2]->setText(QStringLiteral("地積150㎡以上"));
        d.ChkTakuchi->setChecked(true);
        QCoreApplication::processEvents();
        ASSERT_TRUE(w.grab().toImage().save(out + QStringLiteral("/kl_prn_Ken_02.png")));
        // The path and the No must both be queued before the button press, which asks for the file
        // and then puts a question.
        ui::script::answerPath(out + QStringLiteral("/summary.pdf"));
        ui::script::answer(ui::vbNo);
        d.CSCmdBtn1_Click(3);
    });
    list.HandleToolbarCommand(QStringLiteral("ID_印刷"));
}

}  // namespace

}  // namespace screenshots_test
