/*
 * Exercises message boxes, the Japanese language setup, focus tracking and immediate window
 * display against live Qt objects. Message boxes run in two modes: scripted, where each box is
 * recorded for later inspection, and real, where a modal box opens and has to be closed from
 * inside its own event loop. The script mode, the application title and the default locale are
 * shared by the whole process, so a test that changes one sets it back at its end. The focus tests
 * need no window, as they feed hand-made events to the tracker.
 */
#include "platform/ui/focus_entry.h"
#include "platform/ui/language.h"
#include "platform/ui/message.h"
#include "platform/ui/show_now.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QFocusEvent>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QObject>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace ui_test {

namespace {

TEST(MessageTitle, BoxesWithoutATitleCarryTheApplicationsTitle)
{
    // The count of 4 and the fixed indexes below hold only if no box of an earlier test is left in
    // the record.
    ui::script::reset();
    ui::MsgBox(QStringLiteral("a"));
    ui::setApplicationTitle(QStringLiteral("カルネアン"));
    ui::MsgBox(QStringLiteral("b"), ui::vbExclamation);
    ui::MsgBox(QStringLiteral("c"), ui::vbOKOnly, QStringLiteral("致命的ｴﾗｰ"));
    ui::InputBox(QStringLiteral("d"));
    // Cleared before the checks because a failing ASSERT leaves the function at once. The expected
    // titles still hold, since the record keeps the title each box had when it was shown.
    ui::setApplicationTitle(QString());
    const auto& shown = ui::script::shown();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].title, QCoreApplication::applicationName());  // none set yet
    EXPECT_EQ(shown[1].title, QStringLiteral("カルネアン"));
    // A title given by the caller wins for that box only; the InputBox after it is back on the
    // application title.
    EXPECT_EQ(shown[2].title, QStringLiteral("致命的ｴﾗｰ"));
    EXPECT_EQ(shown[3].title, QStringLiteral("カルネアン"));
}

// A real box shows its text as given: marks that look like markup, runs of blanks
// and every kind of line break come out as typed.
TEST(MessageText, ARealBoxShowsItsTextAsGiven)
{
    // The two texts differ only in line breaks: CR LF, LF and a lone CR each come out as one LF,
    // so "\r\n\r\n" gives two.
    struct Case {
        QString prompt;
        QString shown;
    };
    const Case cases[] = {
        {QStringLiteral("Zk_Kl_Bk.lzh に 3 個のファイルを格納しました。"),
         QStringLiteral("Zk_Kl_Bk.lzh に 3 個のファイルを格納しました。")},
        {QStringLiteral("a < b & c > d <b>x</b> &amp;"), QStringLiteral("a < b & c > d <b>x</b> &amp;")},
        {QStringLiteral("【Path】：  C:\\DATA\\0012\\"), QStringLiteral("【Path】：  C:\\DATA\\0012\\")},
        {QStringLiteral("一\r\n\r\n二\n三\r四"), QStringLiteral("一\n\n二\n三\n四")},
    };
    ui::script::enable(false);
    for (const Case& c : cases) {
        QString text;
        // Queued before MsgBox because that call blocks until the box is closed. The timer fires
        // inside the box's own event loop, when the box is the active modal widget, and fills text
        // before MsgBox returns.
        QTimer::singleShot(0, [&text] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
                QTextDocument shown;
                // A rich-text label holds escaped markup, so it is rendered first; either way the
                // comparison is on what the user sees.
                if (label->textFormat() == Qt::RichText) shown.setHtml(label->text());
                else shown.setPlainText(label->text());
                text = shown.toPlainText();
            }
            // Without this click the modal loop would not end and MsgBox would not return.
            box->buttons().first()->click();
        });
        ui::MsgBox(c.prompt);
        EXPECT_EQ(text, c.shown) << c.prompt.toStdString();
    }
    ui::script::enable(true);
}

TEST(Language, QtsOwnDialogsAndDatesAreJapanese)
{
    const QLocale before;
    ASSERT_TRUE(ui::UseJapanese()) << "Qt's Japanese translations are not installed";
    EXPECT_EQ(QLocale().language(), QLocale::Japanese);
    EXPECT_EQ(QLocale().toString(QDate(2027, 1, 5), QStringLiteral("MMMM ddd")), QStringLiteral("1月 火"));
    // The standard file dialog's own captions.
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("アドレス:"));
    // translate gives back the source text when no catalogue has an entry, so being different is
    // enough to prove a translation was found.
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "&Choose"), QStringLiteral("&Choose"));
    EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    // The type column of the file list, which the shipped catalogue leaves in English.
    EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "Folder"), QStringLiteral("フォルダー"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("アドレス:"));
    EXPECT_TRUE(ui::UseJapanese());  // a second call installs nothing twice
    QLocale::setDefault(before);
}

// events and entered run in parallel and must have the same length, as both are read with one
// index.
struct FocusCase {
    const char* what;
    std::vector<std::pair<QEvent::Type, Qt::FocusReason>> events;  // on one field
    std::vector<bool> entered;                                     // answer to each
};

TEST(FocusEntry, OnlyAnEntryIntoTheFieldCounts)
{
    using E = QEvent;
    // The reason of the last focus-out decides, not that of the focus-in. ActiveWindowFocusReason
    // on the way in gives false after a box took the focus, but true when the field had been left
    // by mouse.
    const FocusCase cases[] = {
        {"first focus-in by any reason", {{E::FocusIn, Qt::ActiveWindowFocusReason}}, {true}},
        {"reactivated after a box",
         {{E::FocusIn, Qt::TabFocusReason},
          {E::FocusOut, Qt::ActiveWindowFocusReason},
          {E::FocusIn, Qt::ActiveWindowFocusReason}},
         {true, false, false}},
        {"a popup closed",
         {{E::FocusIn, Qt::MouseFocusReason}, {E::FocusOut, Qt::PopupFocusReason}, {E::FocusIn, Qt::PopupFocusReason}},
         {true, false, false}},
        {"left and entered again",
         {{E::FocusIn, Qt::TabFocusReason}, {E::FocusOut, Qt::TabFocusReason}, {E::FocusIn, Qt::BacktabFocusReason}},
         {true, false, true}},
        {"left while the window was inactive",
         {{E::FocusIn, Qt::TabFocusReason},
          {E::FocusOut, Qt::MouseFocusReason},
          {E::FocusIn, Qt::ActiveWindowFocusReason}},
         {true, false, true}},
    };
    for (const FocusCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The tracker remembers earlier events, so each case starts with a new one.
        ui::FocusEntry guard;
        QObject field;
        for (size_t i = 0; i < c.events.size(); ++i) {
            QFocusEvent event(c.events[i].first, c.events[i].second);
            EXPECT_EQ(guard.entered(&field, &event), c.entered[i]) << "event " << i;
        }
    }
    // Another field entered in between makes the return an entry again.
    ui::FocusEntry guard;
    QObject a, b;
    QFocusEvent tabIn(QEvent::FocusIn, Qt::TabFocusReason);
    QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    EXPECT_TRUE(guard.entered(&a, &tabIn));
    EXPECT_TRUE(guard.entered(&b, &tabIn));
    // Window activation counts here although it did not for a field that merely got its focus
    // back, because b was entered in between.
    EXPECT_TRUE(guard.entered(&a, &back));
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason), boxOut(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    // left is static: the reason of the focus-out alone tells leaving the field from losing focus
    // to another window.
    EXPECT_TRUE(ui::FocusEntry::left(&out));
    EXPECT_FALSE(ui::FocusEntry::left(&boxOut));
}

TEST(ShowNow, TheWindowIsOnTheScreenWhenItReturns)
{
    QWidget splash;
    splash.resize(200, 100);
    // Exposure is normally reported through the event loop, and this test runs none, so ShowNow
    // itself has to wait for it.
    ui::ShowNow(&splash);
    ASSERT_NE(splash.windowHandle(), nullptr);
    EXPECT_TRUE(splash.isVisible());
    EXPECT_TRUE(splash.windowHandle()->isExposed());
}

}  // namespace

}  // namespace ui_test
