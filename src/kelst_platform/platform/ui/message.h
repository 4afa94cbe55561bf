#pragma once
// Message boxes and input boxes. Every text shown is recorded; in tests the answers
// are scripted and nothing is shown on the screen.

#include <QString>

#include <deque>
#include <vector>

class QWidget;

namespace ui {

// Buttons, icons and answers as the system's message calls name them.
enum : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton1 = 0,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
    vbSystemModal = 4096,
};

enum : int { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

// The title of boxes that give none of their own: the application's title, set once at
// start; the application's name while none is set.
void setApplicationTitle(const QString& title);
QString applicationTitle();

// Shows a message box and returns the answer (vbOK, vbYes …). An empty title shows
// the application's title.
int MsgBox(const QString& prompt, int buttons = vbOKOnly, const QString& title = QString());

// Asks for one line of text; Cancel gives "".
QString InputBox(const QString& prompt, const QString& title = QString(), const QString& defaultText = QString());

// Asks for a password, its characters hidden as they are typed; Cancel gives "". The
// record keeps the prompt only: what was typed is never recorded.
QString PasswordBox(const QString& prompt, const QString& title = QString());

// What was shown.
struct Shown {
    enum class Kind { Message, Input } kind = Kind::Message;
    QString prompt;
    QString title;
    int buttons = 0;
    int answer = 0;
    QString answerText;
};

// The scripted mode of the tests: when on, no box is shown. Each box takes the next
// queued answer; with none queued it takes the answer of its default button (an
// input box its default text).
namespace script {
void enable(bool on = true);
bool enabled();
void reset();  // clears answers and the record, keeps the mode
void answer(int result);
void answerText(const QString& text, bool ok = true);
const std::vector<Shown>& shown();
// Prompts of every message box shown so far, in order.
std::vector<QString> prompts();
}  // namespace script

// The window boxes are shown over (the active window when unset).
void setOwner(QWidget* owner);

}  // namespace ui
