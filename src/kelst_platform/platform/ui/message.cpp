#include "platform/outside_headers.h"

#include "platform/ui/message.h"
#include "platform/ui/message_watch.h"

#include "platform/ui/file_dialog.h"
#include "platform/ui/input_method.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace ui {

namespace {

struct ScriptState {
    bool enabled = false;
    std::deque<int> answers;
    std::deque<std::pair<QString, bool>> texts;
    std::vector<Shown> shown;
    std::function<void(const Shown&)> onMessage;
};

ScriptState& state()
{
    static ScriptState s;
    return s;
}

QPointer<QWidget>& owner()
{
    static QPointer<QWidget> w;
    return w;
}

QString& appTitle()
{
    static QString title;
    return title;
}

QString titleOrDefault(const QString& title)
{
    if (!title.isEmpty()) return title;
    return applicationTitle();
}

int defaultAnswer(int buttons)
{
    const int set = buttons & 0x0F;
    const int def = (buttons & 0x0F00) >> 8;  // 0, 1, 2
    static const int answers[6][3] = {
        {vbOK, vbOK, vbOK},      {vbOK, vbCancel, vbCancel}, {vbAbort, vbRetry, vbIgnore},
        {vbYes, vbNo, vbCancel}, {vbYes, vbNo, vbNo},        {vbRetry, vbCancel, vbCancel},
    };
    if (set < 0 || set > 5) return vbOK;
    return answers[set][def > 2 ? 0 : def];
}

// The box's text, laid out with room between its lines. The Japanese font's line
// box is its ascent and descent with no gap, and at the usual size an underscore
// lies in its last pixel row: "Zk_Kl_Bk.lzh" showed its underscores against the top
// of the next line, and on the last line against the label's edge. A quarter line
// more below each line keeps underscores and descenders under their own line. The
// text is escaped; its line breaks and runs of blanks stay as they are.
QString boxText(const QString& prompt)
{
    QString text = prompt;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text = text.toHtmlEscaped();
    text.replace(u'\n', QStringLiteral("<br>"));
    return QStringLiteral("<p style=\"white-space: pre-wrap; line-height: 125%;\">") + text + QStringLiteral("</p>");
}

// A message box that gives its text the height the text needs at the width the box
// settles on, from before its first frame. The box picks its own width and height as
// it shows; its grid then lays the text out again in a pass that starts from the
// text's unwrapped height, and a text that wraps (a long question, a long path) was
// given a line less for a moment. The text's height at the box's width is made the
// label's least height, so no pass gives it fewer lines than it has. The label is
// measured where the box's grid puts it at the width the box is fixed at: the box's
// own geometry may still be the unwrapped one the display has not yet taken. And it
// is measured again whenever its text may need more room than it has: a later width,
// or a font or style that comes while the box is up (the desktop's font settings
// arriving after the program started), which made the text a line longer in a box
// fixed for the older font and cut its last line for good.
class WholeTextBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        if (auto* label = textLabel()) label->installEventFilter(this);
        fitText();
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QMessageBox::resizeEvent(event);
        fitIfCut();
    }
    void changeEvent(QEvent* event) override
    {
        QMessageBox::changeEvent(event);
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) fitLater();
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == textLabel()) {
            switch (event->type()) {
            case QEvent::FontChange:
            case QEvent::StyleChange:
            case QEvent::LayoutRequest: fitLater(); break;
            case QEvent::Resize: fitIfCut(); break;
            default: break;
            }
        }
        return QMessageBox::eventFilter(watched, event);
    }

private:
    QLabel* textLabel() const { return findChild<QLabel*>(QStringLiteral("qt_msgbox_label")); }

    // After the change has gone through the box's own handling of it.
    void fitLater()
    {
        if (fitPending_ || !isVisible()) return;
        fitPending_ = true;
        QTimer::singleShot(0, this, [this] {
            fitPending_ = false;
            fitText();
        });
    }

    void fitIfCut()
    {
        QLabel* label = textLabel();
        if (!fitting_ && isVisible() && label && label->hasHeightForWidth() &&
            label->heightForWidth(label->width()) > label->height())
            fitText();
    }

    void fitText()
    {
        QLabel* label = textLabel();
        if (!label || !layout() || fitting_) return;
        fitting_ = true;
        // The width the box was fixed at as it showed.
        const int boxWidth = minimumWidth() > 0 && minimumWidth() == maximumWidth() ? minimumWidth() : width();
        label->setMinimumHeight(0);
        layout()->invalidate();
        layout()->setGeometry(QRect(0, 0, boxWidth, std::max(height(), minimumHeight())));
        const int whole =
            label->hasHeightForWidth() ? label->heightForWidth(label->width()) : label->sizeHint().height();
        if (whole > 0) {
            label->setMinimumHeight(whole);
            layout()->invalidate();
            const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(boxWidth)
                                                             : layout()->totalMinimumSize().height();
            setFixedSize(boxWidth, height);
            layout()->setGeometry(QRect(0, 0, boxWidth, height));
        }
        fitting_ = false;
    }

    bool fitting_ = false;
    bool fitPending_ = false;
};

QWidget* parentWidget()
{
    if (owner()) return owner();
    return QApplication::activeWindow();
}

}  // namespace

void setApplicationTitle(const QString& title) { appTitle() = title; }

QString applicationTitle() { return appTitle().isEmpty() ? QCoreApplication::applicationName() : appTitle(); }

int MsgBox(const QString& prompt, int buttons, const QString& title)
{
    Shown record;
    record.kind = Shown::Kind::Message;
    record.prompt = prompt;
    record.title = titleOrDefault(title);
    record.buttons = buttons;

    ScriptState& s = state();
    if (s.enabled) {
        int answer = defaultAnswer(buttons);
        if (!s.answers.empty()) {
            answer = s.answers.front();
            s.answers.pop_front();
        }
        record.answer = answer;
        s.shown.push_back(record);
        if (s.onMessage) s.onMessage(record);
        return answer;
    }

    WholeTextBox box(parentWidget());
    box.setWindowTitle(record.title);
    box.setTextFormat(Qt::RichText);
    box.setText(boxText(prompt));
    switch (buttons & 0x70) {
    case vbCritical: box.setIcon(QMessageBox::Critical); break;
    case vbQuestion: box.setIcon(QMessageBox::Question); break;
    case vbExclamation: box.setIcon(QMessageBox::Warning); break;
    case vbInformation: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    struct B {
        int answer;
        QString caption;
        QMessageBox::ButtonRole role;
    };
    std::vector<B> set;
    switch (buttons & 0x0F) {
    case vbOKCancel:
        set = {{vbOK, "OK", QMessageBox::AcceptRole}, {vbCancel, "キャンセル", QMessageBox::RejectRole}};
        break;
    case vbAbortRetryIgnore:
        set = {{vbAbort, "中止(&A)", QMessageBox::RejectRole},
               {vbRetry, "再試行(&R)", QMessageBox::AcceptRole},
               {vbIgnore, "無視(&I)", QMessageBox::AcceptRole}};
        break;
    case vbYesNoCancel:
        set = {{vbYes, "はい(&Y)", QMessageBox::YesRole},
               {vbNo, "いいえ(&N)", QMessageBox::NoRole},
               {vbCancel, "キャンセル", QMessageBox::RejectRole}};
        break;
    case vbYesNo: set = {{vbYes, "はい(&Y)", QMessageBox::YesRole}, {vbNo, "いいえ(&N)", QMessageBox::NoRole}}; break;
    case vbRetryCancel:
        set = {{vbRetry, "再試行(&R)", QMessageBox::AcceptRole}, {vbCancel, "キャンセル", QMessageBox::RejectRole}};
        break;
    default: set = {{vbOK, "OK", QMessageBox::AcceptRole}}; break;
    }
    std::vector<QAbstractButton*> made;
    for (const B& b : set) made.push_back(box.addButton(b.caption, b.role));
    const int def = (buttons & 0x0F00) >> 8;
    if (def < static_cast<int>(made.size())) box.setDefaultButton(static_cast<QPushButton*>(made[def]));
    box.exec();
    int answer = set.back().answer;
    for (size_t i = 0; i < made.size(); ++i)
        if (box.clickedButton() == made[i]) answer = set[i].answer;
    record.answer = answer;
    s.shown.push_back(record);
    return answer;
}

QString InputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    Shown record;
    record.kind = Shown::Kind::Input;
    record.prompt = prompt;
    record.title = titleOrDefault(title);
    ScriptState& s = state();
    QString result;
    bool ok = true;
    if (s.enabled) {
        result = defaultText;
        if (!s.texts.empty()) {
            result = s.texts.front().first;
            ok = s.texts.front().second;
            s.texts.pop_front();
        }
    } else {
        result = QInputDialog::getText(parentWidget(), record.title, prompt, QLineEdit::Normal, defaultText, &ok);
    }
    if (!ok) result.clear();
    record.answer = ok ? vbOK : vbCancel;
    record.answerText = result;
    s.shown.push_back(record);
    return result;
}

QString PasswordBox(const QString& prompt, const QString& title)
{
    Shown record;
    record.kind = Shown::Kind::Input;
    record.prompt = prompt;
    record.title = titleOrDefault(title);
    ScriptState& s = state();
    QString result;
    bool ok = true;
    if (s.enabled) {
        if (!s.texts.empty()) {
            result = s.texts.front().first;
            ok = s.texts.front().second;
            s.texts.pop_front();
        }
    } else {
        result = QInputDialog::getText(parentWidget(), record.title, prompt, QLineEdit::Password, QString(), &ok);
    }
    if (!ok) result.clear();
    record.answer = ok ? vbOK : vbCancel;
    s.shown.push_back(record);
    return result;
}

namespace script {
void enable(bool on) { state().enabled = on; }
bool enabled() { return state().enabled; }
void reset()
{
    state().answers.clear();
    state().texts.clear();
    state().shown.clear();
    state().onMessage = nullptr;
    resetDialogs();
    resetInputMethodLog();
}
void answer(int result) { state().answers.push_back(result); }
void answerText(const QString& text, bool ok) { state().texts.emplace_back(text, ok); }
void onMessage(std::function<void(const Shown&)> hook) { state().onMessage = std::move(hook); }
const std::vector<Shown>& shown() { return state().shown; }
std::vector<QString> prompts()
{
    std::vector<QString> out;
    for (const Shown& r : state().shown)
        if (r.kind == Shown::Kind::Message) out.push_back(r.prompt);
    return out;
}
}  // namespace script

void setOwner(QWidget* w) { owner() = w; }

}  // namespace ui
