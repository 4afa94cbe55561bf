// The input-method switch of grid windows: bind, switch, release once.

#include "common/ClsIME.h"

#include "platform/ui/input_method.h"
#include "platform/ui/message.h"
#include "test_support.h"

#include <QLineEdit>

#include <memory>

namespace input_method_test {

namespace {

using Kind = ui::script::InputMethodCall::Kind;

// Counts the recorded calls of one kind; each comparison adds 0 or 1.
int count(Kind kind)
{
    int n = 0;
    for (const auto& c : ui::script::inputMethodCalls()) n += c.kind == kind;
    return n;
}

class InputMethodTest : public testsupport::AppTest {};

TEST_F(InputMethodTest, ReleaseHappensOnceAndStopsSwitching)
{
    QLineEdit grid;
    {
        // The inner scope makes the destructor run before the calls are counted.
        ClsIME ime;
        EXPECT_TRUE(ime.SetContext(&grid));
        EXPECT_TRUE(ime.SetIMEMode(false));
        EXPECT_TRUE(ime.ReleaseContext());
        // A second release still reports success but must not reach the platform, so only one
        // Release is recorded. After it, switching returns false and no Open is recorded.
        EXPECT_TRUE(ime.ReleaseContext());
        EXPECT_FALSE(ime.SetIMEMode(true));
    }  // destruction after an explicit release does not release again
    EXPECT_EQ(count(Kind::Get), 1);
    EXPECT_EQ(count(Kind::Close), 1);
    EXPECT_EQ(count(Kind::Open), 0);
    EXPECT_EQ(count(Kind::Release), 1);
}

TEST_F(InputMethodTest, DestructionReleasesABoundContext)
{
    QLineEdit grid;
    auto ime = std::make_unique<ClsIME>();
    ime->SetContext(&grid);
    ime.reset();
    ASSERT_EQ(count(Kind::Release), 1);
    // The release must name the widget that was bound, not merely happen.
    EXPECT_EQ(ui::script::inputMethodCalls().back().widget, &grid);
}

TEST_F(InputMethodTest, BindingAgainAfterReleaseSwitchesAgain)
{
    QLineEdit grid;
    ClsIME ime;
    ime.SetContext(&grid);
    ime.ReleaseContext();
    EXPECT_TRUE(ime.SetContext(&grid));
    EXPECT_TRUE(ime.SetIMEMode(false));
    EXPECT_EQ(count(Kind::Close), 1);
}

TEST_F(InputMethodTest, NumberGridGetsLatinHintsAndOpeningGivesThemBack)
{
    QLineEdit grid;
    // A hint of the window's own, to show that switching adds to the existing hints and later
    // restores exactly these.
    grid.setInputMethodHints(Qt::ImhNoAutoUppercase);
    ClsIME ime;
    ime.SetContext(&grid);
    ime.SetIMEMode(false);
    EXPECT_TRUE(grid.inputMethodHints().testFlag(Qt::ImhPreferLatin));
    EXPECT_TRUE(grid.inputMethodHints().testFlag(Qt::ImhPreferNumbers));
    EXPECT_TRUE(grid.inputMethodHints().testFlag(Qt::ImhNoAutoUppercase));
    ime.SetIMEMode(false);  // twice changes nothing more
    // The original hints must have been kept from the first close only. Had the second close
    // stored the current ones, the Latin and number hints would remain here.
    ime.SetIMEMode(true);
    EXPECT_EQ(grid.inputMethodHints(), Qt::InputMethodHints(Qt::ImhNoAutoUppercase));
    // Opening a text grid that was never closed leaves its hints alone.
    QLineEdit text;
    ClsIME other;
    other.SetContext(&text);
    EXPECT_TRUE(other.SetIMEMode(true));
    EXPECT_EQ(text.inputMethodHints(), Qt::InputMethodHints(Qt::ImhNone));
}

TEST_F(InputMethodTest, WindowGoneBeforeReleaseIsHarmless)
{
    // Held by pointer so that the widget can be destroyed while the object is still bound to it;
    // both calls below must then still return true.
    auto grid = std::make_unique<QLineEdit>();
    ClsIME ime;
    ime.SetContext(grid.get());
    grid.reset();
    EXPECT_TRUE(ime.SetIMEMode(false));
    EXPECT_TRUE(ime.ReleaseContext());
}

}  // namespace

}  // namespace input_method_test
