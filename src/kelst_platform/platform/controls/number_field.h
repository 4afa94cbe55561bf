#pragma once
// NumberField: the number entry field of the work windows. A display pattern in
// digit placeholders ("##0", "#######0.00", "##,##0.0000000000") gives how the value
// is shown while the field is not being edited and how many whole and decimal
// digits the user may type; a smallest and a largest value bound what is typed.
// Values the program sets are kept as they are (no rounding, no range check), so a
// value read from a file goes back unchanged.
//
// The events follow the windows' naming: GotFocus and LostFocus (once per entry
// into and exit from the field; the window losing and regaining activation, as
// around a message box, raises neither), KeyDown (with the
// key codes the windows test: 13 Enter, 33/34 Page Up/Down, 107 the plus key of the
// numeric keypad) before KeyPress (13 for Enter), and Change whenever the value
// changes, as the user types or as the program sets it. A handler that sets the key
// to 0 takes the key over.

#include <QLineEdit>

#include <cstdint>

namespace controls {

// Key codes the windows test.
enum KeyCode : int { kKeyEnter = 13, kKeyPageUp = 33, kKeyPageDown = 34, kKeyAdd = 107 };

// The window key code of a key event (its Qt key for keys without a window code).
int WindowKeyCode(const class QKeyEvent& e);

// What a display pattern allows: digits before and after the decimal point and
// whether thousands separators are written.
struct NumberPattern {
    int wholeDigits = 0;
    int decimals = 0;
    bool separator = false;

    static NumberPattern parse(const QString& pattern);
};

class NumberField : public QLineEdit {
    Q_OBJECT
public:
    // The background colour that marks a field the user must fill.
    static constexpr std::uint32_t kRequiredColor = 0x00FF0000u;

    explicit NumberField(QWidget* parent = nullptr);
    ~NumberField() override;

    QString Format() const { return pattern_; }
    void SetFormat(const QString& pattern);
    double MinValue() const { return min_; }
    double MaxValue() const { return max_; }
    void SetRange(double minValue, double maxValue);

    double Value() const { return value_; }
    // Shows the value; Change follows when it differs from the one shown.
    void SetValue(double value);

    // The value as the display pattern writes it.
    QString DisplayText() const;
    // The value as the field shows it for editing (the pattern without separators).
    QString EditText() const;

    // Free text the window keeps with the field (the value on entry).
    QString Tag;

    // 0x00BBGGRR colours.
    std::uint32_t BackColor() const { return backColor_; }
    void SetBackColor(std::uint32_t bgr);
    std::uint32_t ForeColor() const { return foreColor_; }
    void SetForeColor(std::uint32_t bgr);

    // Whether typed text is acceptable (the validator's rule), for tests and callers.
    bool AcceptsTyped(const QString& text) const;

signals:
    void GotFocus();
    void LostFocus();
    void KeyDown(int& keyCode, int shift);
    void KeyPress(int& keyAscii);
    void Change();

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    void onEdited(const QString& text);
    void showValue();
    void applyColors();

    QString pattern_ = QStringLiteral("##0");
    NumberPattern digits_;
    double min_ = -999;
    double max_ = 999;
    double value_ = 0;
    bool editing_ = false;
    std::uint32_t backColor_ = 0x00FFFFFFu;
    std::uint32_t foreColor_ = 0x00000000u;
};

}  // namespace controls
