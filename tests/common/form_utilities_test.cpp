/*
 * Exercises small helpers for forms: line-break removal, combo and list selection, the fixed lists
 * of the find dialog, and closing, centring and focusing windows. Most tests call a helper
 * directly on real Qt widgets and read the widget back. The last one instead lets a command throw
 * inside event delivery and then checks the recorded message box, the override cursor and a timer
 * that was already waiting. Widgets in the tables are put into a known state before each call, so
 * a helper that does nothing cannot pass by accident.
 */
#include "test_support.h"

#include "common/form_utilities.h"
#include "platform/ui/guarded_application.h"
#include "platform/ui/message.h"
#include "platform/vb/error.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <stdexcept>

namespace form_utilities_test {

namespace {

class FormUtilities : public testsupport::AppTest {};

TEST_F(FormUtilities, RemoveLineBreaks)
{
    // Only complete CR LF pairs go; a lone LF stays. The removal is a single pass: in "\r\r\n\n"
    // the middle pair is taken out, and the CR and LF that then meet are kept as "\r\n". Null and
    // empty variants pass through unchanged, while the number 12.5 becomes the text "12.5".
    const struct {
        vb::Variant in;
        vb::Variant out;
    } cases[] = {
        {"a\r\nb\nc\r\n", "ab\nc"},     {"", ""},       {vb::Null, vb::Null},
        {vb::Variant(), vb::Variant()}, {12.5, "12.5"}, {"\r\r\n\n", "\r\n"},
    };
    for (const auto& c : cases) {
        vb::Variant v = c.in;
        const vb::Variant r = ZkGlobal::RemoveLineBreaks(v);
        // The helper changes its argument in place and also returns the result, so both are
        // checked.
        EXPECT_EQ(v, c.out) << c.in.toText().toStdString();
        EXPECT_EQ(r, c.out);
    }
}

TEST_F(FormUtilities, ComboSelection)
{
    QComboBox box;
    box.addItem("ゼロ", 0);
    box.addItem("十二", 12);
    box.addItem("Abc", 12);
    box.addItem("ＡＢＣ", 5);
    box.setCurrentIndex(0);

    const struct {
        const char* value;
        // "12" finds index 1 although index 2 carries the same data, so the first match wins.
        // "12円" counts as its leading number 12, and "x" counts as 0 and finds the first item. An
        // empty text or an unmatched number such as 7 clears the selection.
        int index;
    } byData[] = {{"", -1}, {"12", 1}, {"12円", 1}, {"5", 3}, {"7", -1}, {"x", 0}};
    for (const auto& c : byData) {
        box.setCurrentIndex(2);
        ZkGlobal::SelectComboByItemData(&box, c.value);
        EXPECT_EQ(box.currentIndex(), c.index) << c.value;
    }
    const struct {
        const char* text;
        int index;
    } byText[] = {{"Abc", 2}, {"abc", -1}, {"ABC", -1}, {"ＡＢＣ", 3}, {"", -1}};
    for (const auto& c : byText) {
        box.setCurrentIndex(0);
        ZkGlobal::SelectComboByText(&box, c.text);
        EXPECT_EQ(box.currentIndex(), c.index) << c.text;
    }
    box.setCurrentIndex(-1);
    EXPECT_EQ(ZkGlobal::GetComboItemData(&box), 0);
    EXPECT_EQ(ZkGlobal::GetComboText(&box), QString());
    box.setCurrentIndex(1);
    EXPECT_EQ(ZkGlobal::GetComboItemData(&box), 12);
    EXPECT_EQ(ZkGlobal::GetComboText(&box), QStringLiteral("十二"));

    // The same getters accept a list widget. Without a current row they give 0 and an empty text;
    // otherwise the number comes from Qt::UserRole, the role in which a combo box keeps its item
    // data by default.
    QListWidget list;
    EXPECT_EQ(ZkGlobal::GetComboItemData(&list), 0);
    EXPECT_EQ(ZkGlobal::GetComboText(&list), QString());
    auto* item = new QListWidgetItem("項目", &list);
    item->setData(Qt::UserRole, 44);
    list.setCurrentRow(0);
    EXPECT_EQ(ZkGlobal::GetComboItemData(&list), 44);
    EXPECT_EQ(ZkGlobal::GetComboText(&list), QStringLiteral("項目"));
}

TEST_F(FormUtilities, FindDialogLists)
{
    QComboBox dir, scope;
    // This old entry must be gone after filling, which is why the count below is 2 and not 3.
    dir.addItem("old");
    ZkGlobal::FillSearchDirectionCombo(&dir);
    ZkGlobal::FillSearchScopeCombo(&scope);
    ASSERT_EQ(dir.count(), 2);
    EXPECT_EQ(dir.itemText(0), QStringLiteral("上へ"));
    EXPECT_EQ(dir.itemText(1), QStringLiteral("下へ"));
    EXPECT_EQ(dir.itemData(1).toInt(), 1);
    ASSERT_EQ(scope.count(), 2);
    EXPECT_EQ(scope.itemText(0), QStringLiteral("現在の列"));
    EXPECT_EQ(scope.itemText(1), QStringLiteral("全体"));
    EXPECT_EQ(scope.itemData(0).toInt(), 0);
    ZkGlobal::FillSearchDirectionCombo(nullptr);
}

TEST_F(FormUtilities, WindowsCloseCentreAndFocus)
{
    auto* shown = new QWidget;
    // The widget has to survive its own close so that its visibility can still be read; it is
    // deleted by hand below, together with its child.
    shown->setAttribute(Qt::WA_DeleteOnClose, false);
    shown->show();
    auto* child = new QWidget(shown);
    ZkGlobal::UnloadForm(child);  // not a top-level window: nothing happens
    EXPECT_TRUE(shown->isVisible());
    ZkGlobal::UnloadForm(shown);
    EXPECT_FALSE(shown->isVisible());
    ZkGlobal::UnloadForm(nullptr);
    delete shown;

    QWidget big;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // A window 200 pixels wider and 100 taller than the screen is centred by moving its corner
    // beyond the screen's top left, about 100 and 50 pixels out, and is not held at the edge.
    big.resize(screen.width() + 200, screen.height() + 100);
    ZkGlobal::CenterForm(&big);
    EXPECT_LT(big.frameGeometry().left(), screen.left());
    EXPECT_LT(big.frameGeometry().top(), screen.top());
    QWidget small;
    small.resize(100, 60);
    ZkGlobal::CenterForm(&small);
    // Halving both centres absorbs some rounding: 50 and 51 both give 25.
    EXPECT_EQ(small.frameGeometry().center().x() / 2, screen.center().x() / 2);

    QWidget hidden;
    ZkGlobal::SafeSetFocus(&hidden);
    ZkGlobal::SafeSetFocus(nullptr);
    ZkGlobal::FocusFormControl(nullptr, &hidden);
    EXPECT_FALSE(hidden.hasFocus());
}

// A failure no command caught reaches the event loop: it shows in the fatal-error
// box, the busy pointer is given back and the loop goes on with the next event.
TEST_F(FormUtilities, AFailureThatReachesTheEventLoopShowsTheFatalBoxAndTheProgramGoesOn)
{
    ASSERT_NE(dynamic_cast<ui::GuardedApplication*>(QCoreApplication::instance()), nullptr);
    struct Case {
        const char* what;
        std::function<void()> fail;
        // A vb::Error shows its own number, here 68. Any other standard exception in the table
        // shows as 51 with its what() text.
        long number;
        QString description;
    } cases[] = {
        {"vb::Error", [] { throw vb::Error(68, QStringLiteral("印刷を開始できません。")); }, 68,
         QStringLiteral("印刷を開始できません。")},
        {"another exception", [] { throw std::runtime_error("boom"); }, 51, QStringLiteral("boom")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Forgets the boxes of the previous case, so that exactly one is expected below.
        ui::script::reset();
        // A button whose command fails, pressed from the keyboard.
        QPushButton button(QStringLiteral("印刷"));
        QObject::connect(&button, &QPushButton::clicked, [&] {
            // Set before the failure and not restored here, so the null cursor checked below
            // proves that the failure handling gave it back.
            QApplication::setOverrideCursor(Qt::WaitCursor);
            c.fail();
        });
        button.show();
        bool later = false;
        // Queued before the key press but run only by processEvents(), so it fires only if the
        // loop still works after the failure.
        QTimer::singleShot(0, [&] { later = true; });
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QCoreApplication::sendEvent(&button, &press);
        // A push button emits clicked when Space is released, so the exception is thrown inside
        // this call, not the previous one.
        QCoreApplication::sendEvent(&button, &release);
        QCoreApplication::processEvents();
        ASSERT_EQ(ui::script::shown().size(), 1u);
        EXPECT_EQ(ui::script::shown()[0].title, QStringLiteral("致命的ｴﾗｰ"));
        EXPECT_EQ(ui::script::shown()[0].prompt, ZkGlobal::FatalErrorText(c.number, c.description));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(later);
        EXPECT_TRUE(button.isEnabled());
    }
}

}  // namespace

}  // namespace form_utilities_test
