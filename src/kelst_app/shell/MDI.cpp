#include "platform/outside_headers.h"

#include "shell/MDI.h"

#include "common/window_positions.h"

#include "common/app_folder.h"
#include "common/paths.h"
#include "common/settings_files.h"
#include "kit/work_windows.h"
#include "platform/ui/message.h"
#include "platform/ui/show_now.h"
#include "platform/vb/conversion.h"
#include "shell/MduFtpVer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QSessionManager>
#include <QStackedWidget>

#include <climits>
#include <cmath>

namespace {

MDI*& current()
{
    static MDI* frame = nullptr;
    return frame;
}

QString& commandLineOverride()
{
    static QString text;
    return text;
}

bool& commandLineSet()
{
    static bool set = false;
    return set;
}

}  // namespace

MDI::MDI(QWidget* parent) : QMainWindow(parent), stack_(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("MDI"));
    setWindowTitle(QStringLiteral("カルネアン"));
    setCentralWidget(stack_);
    // A hosted window fills the frame and has no title bar of its own: its caption
    // shows in the frame's, as a maximised child window's does.
    connect(stack_, &QStackedWidget::currentChanged, this, [this] {
        const QWidget* w = stack_->currentWidget();
        const QString caption = w ? w->windowTitle() : QString();
        setWindowTitle(caption.isEmpty() ? QStringLiteral("カルネアン")
                                         : QStringLiteral("カルネアン - [%1]").arg(caption));
    });
    resize(1024, 768);
    current() = this;
    // The window kit hosts windows here from now on.
    app::SetMainFrame(this);
    // The desktop's session ending ends the program as closing the frame does: a window
    // that would not go (a refused save) calls the session's end off.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        if (!EndForSession(manager.allowsInteraction())) manager.cancel();
        manager.release();
    });
}

MDI::~MDI()
{
    if (current() == this) {
        current() = nullptr;
        app::SetMainFrame(nullptr);
    }
    // Windows still hosted go with the frame's children, after this frame's members:
    // their going (and the stack's page change) must not reach back into the frame.
    stack_->disconnect(this);
    for (const QPointer<QWidget>& w : windows_)
        if (w) disconnect(w, nullptr, this, nullptr);
}

MDI* MDI::instance() { return current(); }

void MDI::BringForward()
{
    raise();
    activateWindow();
}

void MDI::Disp(bool bWindowMax)
{
    maximise_ = bWindowMax;
    if (!loaded_) LoadPlace();
    // On the screen before the file list opens: its first question (no default
    // prefecture yet) shows over the frame, not over an empty desktop.
    ui::ShowNow(this, maximise_ || windowState().testFlag(Qt::WindowMaximized));
    // Only now does the window system tell the frame around the restored place.
    MduWnd::SettleRestoredPlace(this);
    KeepOnScreen();
    OpenFileListFromCommandLine();
    MduFtpVer::CheckLatestVersion(1);
}

// The frame's load step: once per run. Without a saved place (or when asked to)
// the frame opens maximised.
void MDI::LoadPlace()
{
    loaded_ = true;
    dispCloseMsg_ = true;
    if (!ZkGlobal::FileExists(MduWnd::WindowPosFile()) || maximise_) {
        setWindowState(Qt::WindowMaximized);
        return;
    }
    MduWnd::RestoreFormPosition(this);
}

void MDI::SavePlace() { MduWnd::SaveFormPosition(this); }

int MDI::DataFileNumberFromCommandLine(const QString& commandLine)
{
    if (commandLine.isEmpty()) return 0;
    const QString first = commandLine.split(u' ').front();
    double value = 0;
    try {
        value = vb::Val(first);
    } catch (...) {
        return 0;
    }
    const double rounded = std::nearbyint(value);  // the default rounding: a half to even
    if (!std::isfinite(rounded) || rounded > INT_MAX || rounded < INT_MIN) return 0;
    return static_cast<int>(rounded);
}

QString MDI::CommandLine()
{
    if (commandLineSet()) return commandLineOverride();
    QStringList args = QCoreApplication::arguments();
    if (!args.isEmpty()) args.removeFirst();
    return args.join(u' ');
}

void MDI::SetCommandLine(const QString& commandLine)
{
    commandLineOverride() = commandLine;
    commandLineSet() = true;
}

void MDI::OpenFileListFromCommandLine()
{
    app::OpenWorkWindow(QStringLiteral("kl_file"), DataFileNumberFromCommandLine(CommandLine()));
}

void MDI::owari(qint16& Cancel, qint16 UnloadMode)
{
    if (!dispCloseMsg_) return;
    if (ui::MsgBox(QStringLiteral("カルネアンを終了しても良いですか？"), ui::vbQuestion | ui::vbYesNo) != ui::vbYes)
        Cancel = -1;
}

void MDI::Host(QWidget* window)
{
    if (!window) return;
    if (stack_->indexOf(window) < 0) {
        stack_->addWidget(window);
        windows_.emplace_back(window);
        connect(window, &QObject::destroyed, this, [this](QObject* gone) {
            // A widget says it is destroyed before its guards are cleared: the window
            // going is still in the list and would be brought forward again, giving
            // the focus back to its fields while it is half gone.
            std::erase_if(windows_, [gone](const QPointer<QWidget>& w) { return w.isNull() || w.data() == gone; });
            // While the program ends, the window below is not brought up for its turn.
            if (!windows_.empty() && !ended_) stack_->setCurrentWidget(windows_.back());
        });
    }
    stack_->setCurrentWidget(window);
    window->show();
    // The frame takes the window's minimum size now, not at the next layout pass.
    if (layout()) layout()->activate();
    KeepOnScreen();
}

void MDI::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    KeepOnScreen();
}

void MDI::KeepOnScreen()
{
    // A maximised frame already fills its screen. Moving it, even by the few pixels
    // a frame reported before its title bar was known seems to be off, takes it out
    // of the maximised state, and it would be kept so.
    if (!isVisible() || isFullScreen() || isMaximized() || isMinimized()) return;
    const QScreen* on = screen();
    if (!on) return;
    const QRect room = on->availableGeometry();
    const QRect frame = frameGeometry();
    // Frame and title bar included, the frame is never larger than the room; a hosted
    // window's minimum size may still keep it so.
    const QRect fitted = MduWnd::FitIntoArea(frame, room);
    if (fitted.size() != frame.size()) resize(size() - (frame.size() - fitted.size()));
    // Where the frame goes, not by how much: the window system may report the frame
    // before it has carried out an earlier move.
    if (fitted.topLeft() != frame.topLeft()) move(fitted.topLeft());
}

void MDI::GrowToHold(QWidget* window)
{
    if (!window || !isVisible() || isFullScreen() || isMaximized() || isMinimized()) return;
    window->ensurePolished();
    if (window->layout()) window->layout()->activate();
    if (layout()) layout()->activate();
    const QSize missing = (window->sizeHint() - stack_->size()).expandedTo(QSize(0, 0));
    if (missing.width() == 0 && missing.height() == 0) return;
    resize(size() + missing);
    KeepOnScreen();
}

QWidget* MDI::CurrentWindow() const { return stack_->currentWidget(); }

std::vector<QWidget*> MDI::Windows() const
{
    std::vector<QWidget*> out;
    for (const auto& w : windows_)
        if (w) out.push_back(w);
    return out;
}

void MDI::closeEvent(QCloseEvent* event)
{
    // The place is kept before the question, so it is kept also when the user stays.
    SavePlace();
    qint16 cancel = 0;
    owari(cancel, 0);
    if (cancel != 0 || !UnloadWindows()) {
        event->ignore();
        return;
    }
    event->accept();
    QCoreApplication::quit();
}

bool MDI::UnloadWindows()
{
    // The windows learn while they unload that the program is ending.
    ended_ = true;
    // The windows beside the frame first (each saves what it keeps as its close does),
    // then every hosted window, the latest first, with its own unload handling.
    std::vector<QPointer<QWidget>> order;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && !w->isModal() && w->testAttribute(Qt::WA_DeleteOnClose) &&
            (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog))
            order.emplace_back(w);
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) order.push_back(*it);
    for (const QPointer<QWidget>& w : order) {
        if (!w) continue;
        if (!w->close()) {
            // A window that would not go (a save the user asked for was refused) calls
            // the end off: the program stays, with that window and its field in front.
            ended_ = false;
            if (stack_->indexOf(w) >= 0) stack_->setCurrentWidget(w);
            else w->raise();
            return false;
        }
        std::erase(windows_, w);
        // The focus leaves the window while it is whole: a field that reacts to losing
        // it (a code field takes its code) must not do so in the window's destructor,
        // on a window half gone.
        if (QWidget* focus = QApplication::focusWidget(); focus && w->isAncestorOf(focus)) focus->clearFocus();
        if (!w) continue;
        delete w.data();
    }
    windows_.clear();
    return true;
}

bool MDI::EndForSession(bool mayAsk)
{
    // Without leave to ask, nothing can be put to the user: the program is left as it
    // is for the session to end.
    if (!mayAsk) return true;
    if (ended_) return true;
    // A dialog or box still open is a command at work, on the stack of the window that
    // opened it: nothing under it can be unloaded. The end is called off with the dialog
    // in front, for the user to finish first.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
        return false;
    }
    return close();
}
