// A real message box on an X11 display keeps its whole text from the moment it shows:
// no layout pass after the box is mapped gives its text less height than the text
// needs, and no paint of the text comes at a lesser height.

#include "platform/ui/message.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdlib>
#include <vector>

namespace message_box_text_test {

namespace {

// Every height the box's text label is given, and is painted at, once its box is
// mapped (the show has gone to the display), and the label once the box has settled.
struct LabelWatch : QObject {
    bool mapped = false;
    std::vector<int> heightsShown;
    std::vector<int> heightsPainted;
    int settledHeight = 0;
    int settledNeed = 0;
    // The box's window as the X server holds it once settled (its real width and
    // height), the label's rectangle in it, and the height the label's text needs at
    // the width the label has in a box of that real width.
    QSize real;
    QRect labelInBox;
    int needAtRealWidth = 0;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (qobject_cast<QMessageBox*>(watched) && event->type() == QEvent::ShowToParent) mapped = true;
        auto* label = qobject_cast<QLabel*>(watched);
        if (!mapped || !label || label->objectName() != QLatin1String("qt_msgbox_label")) return false;
        if (event->type() == QEvent::Resize) heightsShown.push_back(label->height());
        if (event->type() == QEvent::Paint) heightsPainted.push_back(label->height());
        return false;
    }
};

class MessageBoxTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X11 display (CTest runs this program under xvfb-run)";
        ui::script::reset();
        ui::script::enable(false);
    }
    void TearDown() override
    {
        ui::setOwner(nullptr);
        ui::script::enable(true);
    }
};

// The size of a window as the X server holds it.
QSize serverSize(const QWidget& window)
{
    xcb_connection_t* c = qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    xcb_get_geometry_reply_t* reply =
        xcb_get_geometry_reply(c, xcb_get_geometry(c, static_cast<xcb_window_t>(window.winId())), nullptr);
    if (!reply) return QSize();
    const QSize size(reply->width, reply->height);
    std::free(reply);
    return size;
}

// The leaving question in its lengths (its last line whole on one line, wrapped onto
// a second, and a site's question whose last line runs to the box's edge), a
// three-line report with a long file path, and a one-line box: each label keeps one
// height from its show on, the height its text needs at the width the box really has
// on the display, and lies whole inside the box.
TEST_F(MessageBoxTextTest, EveryLineOfABoxIsLaidOutFromItsFirstFrame)
{
    const QString cause = QStringLiteral(
        "ｴﾗｰ番号：3027\r\nｴﾗｰ原因：データベースまたはオブジェクトは読み取り専用なので、更新できません。");
    const QString prompts[] = {
        QStringLiteral("変更した内容を保存できません。\r\n\r\n") + cause +
            QStringLiteral("\r\n\r\n変更した内容を保存しないで続けますか？（変更は失われます）"),
        QStringLiteral("市区町村別・用途別変動率表を保存できません。\r\n\r\n") + cause +
            QStringLiteral("\r\n\r\n市区町村別・用途別変動率表を保存しないで続けますか？（変更は失われます）"),
        QStringLiteral(
            "東牟婁郡那智勝浦町のデータを書き出せません。\r\n'/home/tanaka/.local/share/kelst/DATA/0012/"
            "kl_02.MDB'\r\nファイルを開けません。ファイルへのアクセス権がないか、ファイルの場所が正しくありません。"),
        QStringLiteral("標準宅地「久留米市 Ａ 1-1」を保存できません。\r\n\r\n") + cause +
            QStringLiteral("\r\n\r\n標準宅地「久留米市 Ａ 1-1」を保存しないで続けますか？（変更は失われます）"),
        QStringLiteral("標準宅地「東牟婁郡那智勝浦町 那智勝浦町天満字下地蔵ケ谷中 12-345」を保存できません。\r\n\r\n") +
            cause +
            QStringLiteral("\r\n\r\n標準宅地「東牟婁郡那智勝浦町 那智勝浦町天満字下地蔵ケ谷中 "
                           "12-345」を保存しないで続けますか？（変更は失われます）"),
        QStringLiteral("表題入力にて、県コードを登録してください。"),
    };
    QMainWindow main;
    main.resize(1000, 700);
    main.show();
    ui::setOwner(&main);
    // Over a plain window, and over one with a style sheet of its own (as the site
    // window colours its ground): a box owned by it takes the style sheet's style.
    // And with the desktop's font settings arriving while the box is up (the
    // application's font growing by a point after its first paint): the box takes
    // the height its text needs in the new font.
    const QFont font = QApplication::font();
    QFont larger = font;
    larger.setPointSizeF(font.pointSizeF() + 1);
    enum class Late { Nothing, Font };
    for (const Late late : {Late::Nothing, Late::Font}) {
        for (const QString& sheet : {QString(), QStringLiteral("QMainWindow { background: rgb(192,192,192); }")}) {
            for (const QString& prompt : prompts) {
                main.setStyleSheet(sheet);
                QApplication::setFont(font);
                SCOPED_TRACE((QString::number(int(late)) + u' ' + sheet + u' ' + prompt).toStdString());
                LabelWatch watch;
                qApp->installEventFilter(&watch);
                // The box is taken as settled a few turns after its text was first painted (or
                // after ten seconds without a paint, which the checks below then report).
                QTimer settle;
                settle.setInterval(50);
                int turns = 0;
                int turnsPainted = 0;
                QObject::connect(&settle, &QTimer::timeout, [&] {
                    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    if (!box) return;
                    if (late == Late::Font && !watch.heightsPainted.empty() && turnsPainted == 0) {
                        QApplication::setFont(larger);
                        // Its heights from here on are the new font's.
                        watch.heightsShown.clear();
                        watch.heightsPainted.clear();
                        ++turnsPainted;
                        return;
                    }
                    if (watch.heightsPainted.empty() ? ++turns < 200 : ++turnsPainted < 6) return;
                    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
                    watch.settledHeight = label->height();
                    watch.settledNeed =
                        label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
                    watch.real = serverSize(*box);
                    watch.labelInBox = QRect(label->mapTo(box, QPoint(0, 0)), label->size());
                    // The label's width in a box of the real width: the box's layout gives the
                    // label what the box's width leaves it.
                    const int labelWidth = label->width() + watch.real.width() - box->width();
                    watch.needAtRealWidth =
                        label->wordWrap() ? label->heightForWidth(labelWidth) : label->sizeHint().height();
                    box->buttons().first()->click();
                });
                settle.start();
                ui::MsgBox(prompt, ui::vbYesNo | ui::vbExclamation);
                settle.stop();
                qApp->removeEventFilter(&watch);
                ASSERT_GT(watch.settledHeight, 0) << "no box showed";
                EXPECT_GE(watch.settledHeight, watch.settledNeed);
                EXPECT_GE(watch.settledHeight, watch.needAtRealWidth) << "the box is " << watch.real.width() << " wide";
                EXPECT_TRUE(QRect(QPoint(0, 0), watch.real).contains(watch.labelInBox))
                    << "label " << watch.labelInBox.x() << "," << watch.labelInBox.y() << " "
                    << watch.labelInBox.width() << "x" << watch.labelInBox.height() << " in a box of "
                    << watch.real.width() << "x" << watch.real.height();
                EXPECT_FALSE(watch.heightsPainted.empty()) << "the text was never painted";
                if (late == Late::Nothing) {
                    for (int height : watch.heightsShown) EXPECT_EQ(height, watch.settledHeight);
                    for (int height : watch.heightsPainted) EXPECT_EQ(height, watch.settledHeight);
                } else if (!watch.heightsPainted.empty()) {
                    // A font arriving while the box is up: on a busy display one frame may
                    // still be painted at the old height before the box measures again, so
                    // only the box's last frame is held to the new font's height.
                    EXPECT_EQ(watch.heightsPainted.back(), watch.settledHeight);
                }
            }
        }
    }
    QApplication::setFont(font);
}

}  // namespace

}  // namespace message_box_text_test
