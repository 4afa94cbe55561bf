#include "platform/outside_headers.h"

#include "kit/field_guard.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace kelst {

namespace {

const char* const kLeavingProperty = "kelstLeavingButton";
const char* const kSettlesProperty = "kelstSettlesFields";

// Every guard alive, in the order they were made: a window's guards are settled in the
// order its fields were set up, which is the order the user meets them.
std::vector<FieldGuard*>& Guards()
{
    static std::vector<FieldGuard*> guards;
    return guards;
}

// The window a control belongs to for its guards: its top-level window, or the work
// window hosted in the main frame that holds it (a hosted window's button never
// settles the fields of another hosted window).
QWidget* WindowOf(QWidget* control)
{
    QWidget* w = control;
    while (w && !w->isWindow()) {
        QWidget* parent = w->parentWidget();
        if (parent && parent->inherits("QMdiSubWindow")) return w;
        w = parent;
    }
    return w;
}

// The windows whose act is running after its settle (SettledAct), innermost last.
std::vector<QWidget*>& SettledWindows()
{
    static std::vector<QWidget*> windows;
    return windows;
}

// Before a button of a window with guarded fields acts on a user's click or key, the
// window's fields are settled; a field holding what the window must not act on keeps
// the button from acting. A click on a button that takes the focus is a leave of the
// field as well: the field says it then, and the click is only swallowed.
class ButtonGate : public QObject {
public:
    static void Install()
    {
        static QPointer<ButtonGate> gate;
        if (gate || !qApp) return;
        gate = new ButtonGate(qApp);
        qApp->installEventFilter(gate);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonRelease && type != QEvent::KeyPress) return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || !button->isEnabled() || Guards().empty()) return false;
        if (type == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton || !button->isDown()) return false;
        } else {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Space && key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        }
        if (IsLeavingButton(button)) return false;
        // A command bar's button: its command settles the fields before it runs (once).
        if (auto* tool = qobject_cast<QToolButton*>(button);
            tool && tool->defaultAction() && tool->defaultAction()->property(kSettlesProperty).toBool())
            return false;
        QWidget* window = WindowOf(button);
        if (!window || SettleFields(window)) return false;
        button->setDown(false);
        return true;
    }

private:
    using QObject::QObject;
};

}  // namespace

FieldGuard::FieldGuard(QWidget* field) : QObject(field), field_(field)
{
    Guards().push_back(this);
    ButtonGate::Install();
}

FieldGuard::~FieldGuard()
{
    auto& guards = Guards();
    guards.erase(std::remove(guards.begin(), guards.end(), this), guards.end());
}

QList<FieldGuard*> FieldGuards(const QWidget* window)
{
    QList<FieldGuard*> found;
    if (!window) return found;
    for (FieldGuard* g : Guards())
        if (g->Field() && (g->Field() == window || window->isAncestorOf(g->Field()))) found.append(g);
    return found;
}

SettledAct::SettledAct(QWidget* control) : window_(WindowOf(control)) { SettledWindows().push_back(window_); }

SettledAct::~SettledAct()
{
    auto& windows = SettledWindows();
    if (const auto it = std::find(windows.rbegin(), windows.rend(), window_); it != windows.rend())
        windows.erase(std::next(it).base());
}

void MarkSettlingCommand(QObject* action) { action->setProperty(kSettlesProperty, true); }

bool SettleFields(QWidget* window)
{
    const auto& settled = SettledWindows();
    if (window && std::find(settled.begin(), settled.end(), window) != settled.end()) return true;
    // A guard's box may close the window; the guards are asked while it lives.
    const QPointer<QWidget> alive(window);
    for (const QPointer<FieldGuard>& g : [&] {
             QList<QPointer<FieldGuard>> list;
             for (FieldGuard* f : FieldGuards(window)) list.append(f);
             return list;
         }()) {
        if (!alive) return false;
        if (g && !g->Settle()) return false;
    }
    return alive;
}

bool SettleFieldsOfWindow(QWidget* control) { return SettleFields(WindowOf(control)); }

bool AnyFieldHolding(const QWidget* window)
{
    const QList<FieldGuard*> guards = FieldGuards(window);
    return std::any_of(guards.begin(), guards.end(), [](const FieldGuard* g) { return g->Holding(); });
}

bool IsLeavingCommand(const QString& toolId)
{
    static const QString ids[] = {
        QStringLiteral("ID_戻る"),
        QStringLiteral("ID_終了"),
        QStringLiteral("ID_FILE_EXIT"),
        QStringLiteral("ID_保存しないで終了"),
        QStringLiteral("ID_ﾍﾙﾌﾟ"),
        QStringLiteral("ID_HELP"),
        QStringLiteral("ID_HELP_VERSION"),
        QStringLiteral("ID_マニュアル"),
        QStringLiteral("ID_お問い合わせ"),
        QStringLiteral("ID_ﾊﾞｰｼﾞｮﾝ情報"),
        QStringLiteral("ID_カーソルの動き"),
        QStringLiteral("ID_DATA_CURSOR"),
        QStringLiteral("ID_画面の位置をリセット"),
    };
    return std::find(std::begin(ids), std::end(ids), toolId) != std::end(ids);
}

void SetLeavingButton(QWidget* button)
{
    if (button) button->setProperty(kLeavingProperty, true);
}

bool IsLeavingButton(const QWidget* button) { return button && button->property(kLeavingProperty).toBool(); }

}  // namespace kelst
