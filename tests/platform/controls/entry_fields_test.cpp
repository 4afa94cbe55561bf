// The entry fields on their own: what a display pattern lets the user type and how
// the value is shown, the length limits in characters and in code page 932 bytes,
// and the events the windows handle.

#include "platform/controls/number_field.h"
#include "platform/controls/text_field.h"
#include "platform/text/cp932.h"
#include "test_support.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace entry_fields_test {

namespace {

using controls::NumberField;
using controls::TextField;

// Sends a single key press with no release. sendEvent delivers it synchronously and does not take
// ownership, so the event can live on the stack and its effects are visible as soon as this
// returns.
void key(QWidget* target, int k, const QString& text = QString(), Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, k, mods, text);
    QApplication::sendEvent(target, &press);
}

// Each character is a press of its own, handled before the next one is sent, so a field judges it
// against the text the earlier ones left.
void typeText(QWidget* target, const QString& text)
{
    // Qt's key codes of ASCII characters are their (upper-case) codes.
    for (QChar c : text) key(target, c.toUpper().unicode(), c);
}

TEST(NumberPatternTest, DigitsAndSeparatorOfAPattern)
{
    struct Case {
        const char* pattern;
        int whole, decimals;
        bool separator;
    };
    // Both # and 0 count as digits, and the comma only sets the separator flag:
    // "##,##0.0000000000" has 2 + 3 = 5 whole digits and 10 decimals.
    for (const Case c :
         {Case{"##0", 3, 0, false}, Case{"###", 3, 0, false}, Case{"#######0.00", 8, 2, false},
          Case{"##,##0.0000000000", 5, 10, true}, Case{"##", 2, 0, false}, Case{"#####0.0", 6, 1, false}}) {
        const auto p = controls::NumberPattern::parse(QString::fromUtf8(c.pattern));
        EXPECT_EQ(p.wholeDigits, c.whole) << c.pattern;
        EXPECT_EQ(p.decimals, c.decimals) << c.pattern;
        EXPECT_EQ(p.separator, c.separator) << c.pattern;
    }
}

TEST(NumberFieldTest, TypedTextIsCheckedAgainstDigitsAndRange)
{
    struct Case {
        const char* pattern;
        double min, max;
        const char* typed;
        bool accepted;
    };
    // Pattern and range refuse independently: "-12" passes "##0" from -999, but "-1" fails the
    // same pattern once the minimum is 0. Unfinished input such as "" or "-" has to pass, or the
    // user could never clear the field or begin a negative number.
    const Case cases[] = {
        {"##0", -999, 999, "123", true},
        {"##0", -999, 999, "1234", false},
        {"##0", -999, 999, "-12", true},
        {"##0", -999, 999, "1.5", false},
        {"##0", 0, 999, "-1", false},
        {"##0", 0, 999, "", true},
        {"#######0.00", -99999999.99, 99999999.99, "12345678.99", true},
        {"#######0.00", -99999999.99, 99999999.99, "1.999", false},
        {"#0.0", -99.9, 99.9, "-", true},
        {"##,##0.0000000000", -99999.9999999999, 99999.9999999999, "35.6812345678", true},
        {"##,##0.0000000000", -99999.9999999999, 99999.9999999999, "1,234.5", true},
        {"##,##0.0000000000", -99999.9999999999, 99999.9999999999, "123456", false},
        {"###", -999, 999, "12a", false},
        {"####", -9999, 9999, "1..", false},
    };
    // One field serves all the cases, so both the format and the range must be set anew before
    // each check.
    NumberField f;
    for (const Case& c : cases) {
        f.SetFormat(QString::fromUtf8(c.pattern));
        f.SetRange(c.min, c.max);
        EXPECT_EQ(f.AcceptsTyped(QString::fromUtf8(c.typed)), c.accepted) << c.pattern << " " << c.typed;
    }
}

TEST(NumberFieldTest, ShowsTheValueByItsPatternAndPlainWhileEditing)
{
    NumberField f;
    f.SetFormat(QStringLiteral("##,##0.0000000000"));
    f.SetRange(-99999.9999999999, 99999.9999999999);
    f.SetValue(1234.5);
    EXPECT_EQ(f.text(), QStringLiteral("1,234.5000000000"));
    // The editing text drops the thousands separator but keeps the ten decimals of the pattern.
    EXPECT_EQ(f.EditText(), QStringLiteral("1234.5000000000"));

    // "###" writes nothing for 0; a stored value beyond the pattern is kept whole.
    f.SetFormat(QStringLiteral("###"));
    f.SetValue(0);
    EXPECT_EQ(f.text(), QString());
    f.SetValue(12.345);
    EXPECT_DOUBLE_EQ(f.Value(), 12.345);
    // A new format redraws the stored value. 12.35 can appear only because "###" left 12.345
    // unrounded; a value cut to 12 would now show as 12.00.
    f.SetFormat(QStringLiteral("#######0.00"));
    EXPECT_EQ(f.text(), QStringLiteral("12.35"));
}

TEST(NumberFieldTest, ChangeFollowsEveryNewValueTypedOrSet)
{
    NumberField f;
    f.SetFormat(QStringLiteral("#######0.00"));
    f.SetRange(-99999999.99, 99999999.99);
    f.show();
    int changes = 0;
    QObject::connect(&f, &NumberField::Change, [&] { ++changes; });
    f.SetValue(0);
    EXPECT_EQ(changes, 0);  // the same value: no change
    f.setFocus();
    // With everything selected, the first typed character replaces the shown zero instead of being
    // added to it.
    f.selectAll();
    typeText(&f, QStringLiteral("12.5"));
    EXPECT_DOUBLE_EQ(f.Value(), 12.5);
    // "1", "12", "12." (still 12), "12.5".
    EXPECT_EQ(changes, 3);
    // A keystroke the pattern refuses changes nothing.
    typeText(&f, QStringLiteral("55"));
    // The first 5 gives 12.55; the second would give 12.555, three decimals where the pattern has
    // two, and is refused.
    EXPECT_DOUBLE_EQ(f.Value(), 12.55);
    typeText(&f, QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(f.Value(), 12.55);
    f.SetValue(3);
    // Three changes from "12.5", one for 12.55 and one for the 3 set here; the two refused
    // keystrokes add none.
    EXPECT_EQ(changes, 5);
}

TEST(NumberFieldTest, EnterAndTheKeypadPlusReachTheWindowFirst)
{
    NumberField f;
    f.show();
    f.setFocus();
    std::vector<int> downs, presses;
    // The key code comes by reference and the slot runs during the emit, so what it writes to k
    // gets back to the field. The code is recorded before it is cleared, otherwise downs would
    // hold 0 for the plus.
    QObject::connect(&f, &NumberField::KeyDown, [&](int& k, int) {
        downs.push_back(k);
        if (k == controls::kKeyAdd) k = 0;  // the window takes the key over
    });
    QObject::connect(&f, &NumberField::KeyPress, [&](int& k) { presses.push_back(k); });
    key(&f, Qt::Key_Return, QStringLiteral("\r"));
    // The keypad modifier is what tells this plus from the one on the main keys.
    key(&f, Qt::Key_Plus, QStringLiteral("+"), Qt::KeypadModifier);
    key(&f, Qt::Key_PageDown);
    EXPECT_EQ(downs, (std::vector<int>{13, 107, 34}));
    // Enter arrives in both events. The plus was cleared in KeyDown, so no KeyPress follows, and
    // Page Down has a KeyDown only.
    EXPECT_EQ(presses, (std::vector<int>{13}));
    EXPECT_EQ(f.Value(), 0);
}

TEST(NumberFieldTest, RequiredColourIsTheBackground)
{
    NumberField f;
    f.SetBackColor(NumberField::kRequiredColor);
    // The colour number holds blue in its third byte and red in its lowest, the reverse of the
    // usual RGB order, so 0x00FF0000 must reach the palette as pure blue.
    EXPECT_EQ(f.BackColor(), 0x00FF0000u);
    EXPECT_EQ(f.palette().color(QPalette::Base), QColor(0, 0, 255));
}

TEST(FitEditTest, CutsOnlyTheInsertedPartToTheLimit)
{
    const auto bytes = [](QStringView s) { return text::byteLength(s); };
    const auto chars = [](QStringView s) { return s.size(); };
    // limit counts code page 932 bytes when inBytes is set, otherwise UTF-16 units.
    struct Case {
        const char16_t* oldText;
        const char16_t* newText;
        int limit;
        bool inBytes;
        const char16_t* expected;
    };
    // For "abcd" to "abXYcd" with limit 5, the kept "ab" and "cd" take 4, which leaves room for X
    // alone. In bytes, 住 and a take 3 of 4, so the two bytes of 宅 do not fit and it is dropped
    // whole.
    const Case cases[] = {
        {u"ab", u"abc", 4, false, u"abc"},         // fits
        {u"abcd", u"abXYcd", 5, false, u"abXcd"},  // inserted in the middle, tail kept
        {u"住宅", u"住宅地", 4, true, u"住宅"},    // a double-byte character over the limit
        {u"住", u"住a宅", 4, true, u"住a"},        // half of 宅 would not fit
        {u"", u"北東西", 4, true, u"北東"},
        {u"abcdef", u"abc", 4, false, u"abc"},         // a removal is never refused
        {u"abcdef", u"abcdefg", 4, false, u"abcdef"},  // already over: nothing more goes in
    };
    for (const Case& c : cases) {
        // The two lambdas have different types, so one is wrapped in std::function to give the
        // conditional a common type.
        const QString result = controls::FitEdit(QString::fromUtf16(c.oldText), QString::fromUtf16(c.newText), c.limit,
                                                 c.inBytes ? std::function<qsizetype(QStringView)>(bytes) : chars);
        EXPECT_EQ(result, QString::fromUtf16(c.expected)) << QString::fromUtf16(c.newText).toStdString();
    }
}

TEST(TextFieldTest, TypedTextStaysWithinTheByteLimitAndSetTextIsKept)
{
    TextField f;
    f.SetMaxLength(4);
    f.SetLengthAsByte(true);
    f.show();
    f.setFocus();
    int changes = 0;
    QObject::connect(&f, &TextField::Change, [&] { ++changes; });
    // The four characters take 8 bytes and the limit is 4, so two remain. They go in as one edit,
    // hence a single Change.
    f.userType(QStringLiteral("道路方位"));
    EXPECT_EQ(f.Text(), QStringLiteral("道路"));
    EXPECT_EQ(f.lineEdit()->text(), QStringLiteral("道路"));
    EXPECT_EQ(changes, 1);
    // A text the program sets is not cut.
    f.SetText(QStringLiteral("北北東方向"));
    EXPECT_EQ(f.Text(), QStringLiteral("北北東方向"));
    EXPECT_EQ(changes, 2);
    f.SetText(QStringLiteral("北北東方向"));
    EXPECT_EQ(changes, 2);

    // Counting characters instead.
    f.SetText(QString());
    // The same four characters now just reach the limit of 4, though they are 8 bytes long.
    f.SetLengthAsByte(false);
    f.userType(QStringLiteral("道路方位"));
    EXPECT_EQ(f.Text(), QStringLiteral("道路方位"));
}

TEST(TextFieldTest, MultiLineFieldTakesEnterAsAMoveAndKeepsLineBreaksItWasGiven)
{
    TextField f(true);
    f.show();
    f.setFocus();
    int presses = 0;
    QObject::connect(&f, &TextField::KeyPress, [&](int& k) {
        if (k == 13) ++presses;
    });
    // QPlainTextEdit gives its line breaks back as a bare LF, so the CR LF expected below cannot
    // come from simply reading the editor.
    f.SetText(QStringLiteral("一行目\r\n二行目"));
    key(f.plainEdit(), Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(presses, 1);
    // Enter neither breaks a line nor changes the text; CR LF stays as set.
    EXPECT_EQ(f.Text(), QStringLiteral("一行目\r\n二行目"));

    f.SetMaxLength(10);
    f.SetLengthAsByte(true);
    f.SetText(QStringLiteral("abc"));
    // textCursor() returns a copy, so the move to the end takes effect only once the cursor is set
    // back.
    QTextCursor c = f.plainEdit()->textCursor();
    c.movePosition(QTextCursor::End);
    f.plainEdit()->setTextCursor(c);
    f.userType(QStringLiteral("近隣地域の状況"));
    // "abc" takes 3 bytes and 近隣地 6, making 9; the next character would make 11, so the tenth byte
    // stays unused.
    EXPECT_EQ(f.Text(), QStringLiteral("abc近隣地"));
}

}  // namespace

namespace {

TEST(EntryFieldFocusTest, WindowActivationIsNoEntryIntoTheField)
{
    controls::NumberField number;
    controls::TextField text;
    int numberIn = 0, numberOut = 0, textIn = 0, textOut = 0;
    QObject::connect(&number, &controls::NumberField::GotFocus, [&] { ++numberIn; });
    QObject::connect(&number, &controls::NumberField::LostFocus, [&] { ++numberOut; });
    QObject::connect(&text, &controls::TextField::GotFocus, [&] { ++textIn; });
    QObject::connect(&text, &controls::TextField::LostFocus, [&] { ++textOut; });
    for (Qt::FocusReason reason : {Qt::TabFocusReason, Qt::ActiveWindowFocusReason, Qt::MouseFocusReason,
                                   Qt::PopupFocusReason, Qt::OtherFocusReason}) {
        // The focus events are sent by hand, so neither field has to be shown or really hold the
        // focus.
        QFocusEvent in(QEvent::FocusIn, reason), out(QEvent::FocusOut, reason);
        QApplication::sendEvent(&number, &in);
        QApplication::sendEvent(&number, &out);
        QFocusEvent in2(QEvent::FocusIn, reason), out2(QEvent::FocusOut, reason);
        // The text field's focus events go to its inner editor, and the field has to pass them on
        // as its own signals.
        QApplication::sendEvent(text.editor(), &in2);
        QApplication::sendEvent(text.editor(), &out2);
    }
    // Of the five reasons, Tab, mouse and other count; window activation and popup are ignored on
    // the way in and on the way out, which keeps the two counts paired.
    EXPECT_EQ(numberIn, 3);
    EXPECT_EQ(numberOut, 3);
    EXPECT_EQ(textIn, 3);
    EXPECT_EQ(textOut, 3);
}

}  // namespace

}  // namespace entry_fields_test
