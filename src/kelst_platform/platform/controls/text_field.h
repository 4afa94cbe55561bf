#pragma once
// TextField: the text entry field of the work windows, on one line or on several.
// The longest text the user may type is counted in characters or, when
// LengthAsByte is set, in code page 932 bytes; what the user types or pastes beyond
// it is cut (never half a character), whatever stands around the insertion stays.
// Texts the program sets are kept as they are.
//
// Events as the number field's (number_field.h): GotFocus, LostFocus, KeyDown,
// KeyPress (13 for Enter; Enter never breaks a line) and Change, which follows
// every change of the text, typed or set.

#include <QFrame>

#include <cstdint>
#include <functional>

class QLineEdit;
class QPlainTextEdit;

namespace controls {

// The text after an edit turned oldText into newText, with the inserted part cut
// so that the whole stays within limit (as length counts it). An edit that only
// removes, or that fits, comes back unchanged.
QString FitEdit(const QString& oldText, const QString& newText, int limit,
                const std::function<qsizetype(QStringView)>& length);

class TextField : public QFrame {
    Q_OBJECT
public:
    static constexpr std::uint32_t kRequiredColor = 0x00FF0000u;

    explicit TextField(bool multiLine = false, QWidget* parent = nullptr);
    ~TextField() override;

    bool MultiLine() const { return plain_ != nullptr; }

    QString Text() const;
    // Change follows when the text differs from the one shown.
    void SetText(const QString& text);

    // 0: no limit.
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int n) { maxLength_ = n; }
    bool LengthAsByte() const { return lengthAsByte_; }
    void SetLengthAsByte(bool on) { lengthAsByte_ = on; }
    // The length of a text as this field counts it.
    qsizetype LengthOf(QStringView text) const;

    QString Tag;

    std::uint32_t BackColor() const { return backColor_; }
    void SetBackColor(std::uint32_t bgr);
    std::uint32_t ForeColor() const { return foreColor_; }
    void SetForeColor(std::uint32_t bgr);

    void SetReadOnly(bool on);

    // The editor inside (one of the two is set).
    QLineEdit* lineEdit() const { return line_; }
    QPlainTextEdit* plainEdit() const { return plain_; }
    QWidget* editor() const;

    // Typing as the user does: the text replaces the selection at the cursor and
    // is cut to the limit (tests and scripted input).
    void userType(const QString& text);

signals:
    void GotFocus();
    void LostFocus();
    void KeyDown(int& keyCode, int shift);
    void KeyPress(int& keyAscii);
    void Change();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onUserEdit();
    void applyColors();

    QLineEdit* line_ = nullptr;
    QPlainTextEdit* plain_ = nullptr;
    QString shown_;
    int maxLength_ = 0;
    bool lengthAsByte_ = false;
    bool setting_ = false;
    std::uint32_t backColor_ = 0x00FFFFFFu;
    std::uint32_t foreColor_ = 0x00000000u;
};

}  // namespace controls
