// Driving one code field or grid code column as the user does, and what each step must
// and must not leave behind.

#include "code_fields_drive.h"

#include "grid_cells.h"
#include "key_events.h"

#include "common/form_utilities.h"
#include "common/grid_text.h"
#include "kit/field_guard.h"
#include "platform/controls/number_field.h"
#include "platform/controls/text_field.h"
#include "platform/vb/variant.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace codefields {

// Joins window, control and text into one entry such as "window: control: what" for the flat fault
// list. The text also goes onto the newest row when window and control both match, so a drive
// pushes its row before it reports. A fault without a control gets a row named "(window)".
void Explorer::Fault(const QString& window, const QString& control, const QString& what)
{
    faults_ << (control.isEmpty() ? window + QStringLiteral(": ") + what
                                  : window + QStringLiteral(": ") + control + QStringLiteral(": ") + what);
    // Just the last row is compared. A second fault on the same window without a control finds
    // "(window)" there, not an empty name, and so adds another row.
    if (!rows_.empty() && rows_.back().window == window && rows_.back().control == control) rows_.back().faults << what;
    else if (control.isEmpty()) rows_.push_back({window, QStringLiteral("(window)"), {}, {}, {}, {what}});
}

// Gives a caption its place in the word list, where lower is preferred. List order decides, not
// the position in the caption: one holding both 印刷 (2) and 登録 (1) ranks 1. A caption with none of
// the sixteen words ranks 16.
int Explorer::Rank(const QString& caption)
{
    static const char16_t* words[] = {u"保存", u"登録", u"印刷", u"PDF",  u"作成", u"実行", u"出力", u"書込",
                                      u"呼出", u"読込", u"計算", u"抽出", u"OK",   u"ＯＫ", u"開始", u"決定"};
    int rank = 0;
    for (const char16_t* w : words) {
        if (caption.contains(QString::fromUtf16(w))) return rank;
        ++rank;
    }
    return rank;
}

// Picks the command that the unknown code tests will try to run. Menu and toolbar actions come
// first and push buttons are looked at only when no action qualifies. The result is empty when
// neither search finds one.
Explorer::Command Explorer::ChooseCommand(QWidget* window)
{
    Command best;
    // Starts above 16, the rank for no match, so an action or button with an unlisted caption can
    // still be chosen when nothing better exists.
    int bestRank = 1000;
    for (QAction* a : window->findChildren<QAction*>()) {
        const QString id = a->objectName();
        // A leaving command would close the window under test, and an action that opens a submenu
        // runs nothing itself.
        if (!id.startsWith(QStringLiteral("ID_")) || kelst::IsLeavingCommand(id) || !a->isEnabled() || a->menu())
            continue;
        const int rank = Rank(a->text() + id);
        // The strict comparison keeps the first one found among equals, so the choice follows the
        // order of findChildren.
        if (rank < bestRank) {
            best.action = a;
            best.caption = id;
            bestRank = rank;
        }
    }
    if (best) return best;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b) || !b->isVisible() || !b->isEnabled())
            continue;
        // A tool button with a default action stands for that action, so it is not taken as a
        // button in its own right.
        if (auto* t = qobject_cast<QToolButton*>(b); t && t->defaultAction()) continue;
        const QString caption = Plain(b->text());
        static const char16_t* leaving[] = {u"戻る", u"閉じる", u"キャンセル", u"終了", u"中止"};
        // Leaving words match anywhere in the caption, so 保存して終了 is passed over although it also
        // holds 保存.
        if (caption.isEmpty() || b->property("kelstLeavingButton").toBool() ||
            std::any_of(std::begin(leaving), std::end(leaving),
                        [&](const char16_t* w) { return caption.contains(QString::fromUtf16(w)); }))
            continue;
        const int rank = Rank(caption);
        if (rank < bestRank) {
            best.button = b;
            best.caption = caption;
            bestRank = rank;
        }
    }
    return best;
}

// Finds a neutral text or number control to click, one that is no part of a code and its name. The
// first writable one wins; failing that the first read-only one, and nullptr when there is
// neither.
QWidget* Explorer::OtherControl(QWidget* window, const std::set<const QWidget*>& codeControls)
{
    QWidget* fallback = nullptr;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Requires click focus, since the click is meant to take the focus out of the code field.
        // Controls belonging to a different top-level window are left out.
        if (!w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::ClickFocus) || w->window() != window)
            continue;
        if (!IsTextControl(w) && !IsNumberControl(w) && !qobject_cast<QPlainTextEdit*>(w) &&
            !qobject_cast<QTextEdit*>(w))
            continue;
        bool code = false;
        // Kinship is tested both ways, because a candidate may be the inner editor of a composite
        // code control or a container around one.
        for (const QWidget* c : codeControls)
            if (c == w || c->isAncestorOf(w) || w->isAncestorOf(c)) code = true;
        if (code) continue;
        if (!ReadOnly(w)) return w;
        if (!fallback) fallback = w;
    }
    return fallback;
}

// Gathers the field behind each guard in the window and, for a code field, its name control too.
// OtherControl gets this set so that its click does not land on half of a code and name pair.
std::set<const QWidget*> Explorer::CodeControls(QWidget* window)
{
    std::set<const QWidget*> controls;
    for (kelst::FieldGuard* g : kelst::FieldGuards(window)) {
        controls.insert(g->Field());
        if (auto* f = qobject_cast<kl_mst::CodeField*>(g); f && f->NameControl()) controls.insert(f->NameControl());
    }
    return controls;
}

// Lets work queued by one pass run in a later one before the results are read. The four passes are
// a fixed bound and do not wait for timers that are not yet due.
void Explorer::Settle()
{
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
}

// Tells whether the control has room for the code, so that the test does not type one that would
// be cut or refused. Kinds of control not listed here are taken to accept it.
bool Explorer::Typeable(QWidget* control, double code)
{
    if (auto* s = qobject_cast<QSpinBox*>(control)) return code >= s->minimum() && code <= s->maximum();
    if (auto* n = qobject_cast<controls::NumberField*>(control)) {
        const controls::NumberPattern p = controls::NumberPattern::parse(n->Format());
        // With two whole digits the limit is 10^2 = 100, so 99 passes and 999 does not. A pattern
        // with no whole digits sets no limit here.
        if (p.wholeDigits > 0 && code >= std::pow(10.0, p.wholeDigits)) return false;
        // The range counts only when the maximum lies above the minimum; equal bounds are read as
        // no range set.
        if (n->MaxValue() > n->MinValue() && (code < n->MinValue() || code > n->MaxValue())) return false;
        return true;
    }
    if (auto* t = qobject_cast<controls::TextField*>(control))
        return t->lineEdit() && QString::number(code).size() <= t->lineEdit()->maxLength();
    if (auto* e = qobject_cast<QLineEdit*>(control)) return QString::number(code).size() <= e->maxLength();
    return true;
}

// Types the code as single key presses into the focused field, after emptying it. It does not
// leave the field, so the caller decides how that happens. Codes must be whole and not negative,
// since each character becomes a digit key.
void Explorer::TypeCode(QWidget* number, double code)
{
    // The window is made active and events are run before typing, because the keys are sent to
    // whichever widget holds the focus.
    number->window()->activateWindow();
    QApplication::setActiveWindow(number->window());
    number->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    // The old code is cleared first; otherwise typing 2 after a shown 1 could give 12.
    if (auto* s = qobject_cast<QAbstractSpinBox*>(number)) s->clear();
    else if (auto* t = qobject_cast<controls::TextField*>(number)) t->lineEdit()->clear();
    else if (auto* e = qobject_cast<QLineEdit*>(number)) e->clear();
    // Fixed notation without decimals keeps exponents and points out of the keys: 99999 gives
    // exactly five digits.
    const QString digits = QString::number(code, 'f', 0);
    for (QChar d : digits) {
        // The focus is asked for again at each digit, as handling one key may move it to an inner
        // editor.
        QWidget* keys = QApplication::focusWidget();
        if (!keys) keys = number;
        testsupport::key(keys, Qt::Key_0 + d.digitValue(), QString(d));
    }
}

// Calls up a record the way a user does: type the code, press Enter, then press the button the
// focus has moved to, if there is one.
void Explorer::CallUp(QWidget* window, QWidget* number, double code)
{
    // Enter may close and delete the window, so it is watched through a QPointer and checked
    // before it is used again.
    QPointer<QWidget> alive(window);
    TypeCode(number, code);
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : number;
    testsupport::key(focus, Qt::Key_Return, QStringLiteral("\r"));
    Settle();
    if (!alive) return;
    // Clicks only an enabled button of this same window. If Enter leaves the focus in another
    // field, or a different window has it, nothing is pressed.
    if (auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        button && button->window() == window && button->isEnabled())
        testsupport::clickInto(button);
    Settle();
}

QString Explorer::LeaveName(Leave l)
{
    switch (l) {
    case Leave::Tab: return QStringLiteral("Tab");
    case Leave::Enter: return QStringLiteral("Enter");
    case Leave::Click: return QStringLiteral("a click elsewhere");
    case Leave::Command: return QStringLiteral("the command");
    case Leave::ClickOut: return QStringLiteral("a click out of the grid from the open editor");
    }
    return QString();
}

// Counts the boxes whose whole text equals the given one, among those recorded since the script
// was last reset. Callers pair it with the total number of prompts to rule out additional boxes.
int Explorer::Count(const QString& text) const
{
    int n = 0;
    for (const QString& p : ui::script::prompts()) n += p == text;
    return n;
}

// Counts boxes holding the fragment, one per box however often it occurs there. It serves messages
// whose full wording varies with the code or name.
int Explorer::CountContaining(const QString& text)
{
    int n = 0;
    for (const QString& p : ui::script::prompts()) n += p.contains(text);
    return n;
}

QString Explorer::Prompts()
{
    QStringList all;
    for (const QString& p : ui::script::prompts()) all << QStringLiteral("「") + p + QStringLiteral("」");
    return all.isEmpty() ? QStringLiteral("no box") : all.join(u' ');
}

// Compares the present state with counts the caller took just before the act and returns one text
// per difference. An empty list means that nothing ran. The caller must take both counts after its
// reset, or dialogs from the preparation would be blamed on the act.
QStringList Explorer::NothingRan(const QPointer<QWidget>& window, int modal, size_t windows) const
{
    QStringList wrong;
    if (!window) wrong << QStringLiteral("the window closed");
    // Either sign is enough: a changed count of modal dialogs, or a dialog name noted during the
    // drive. The names may be empty when only the count moved.
    if (ui::modal::shownCount() != modal || !dialogsWhileDriving_.isEmpty())
        wrong << QStringLiteral("a dialog was shown (%1)").arg(dialogsWhileDriving_.join(u','));
    // Only growth counts, so a window that went away since the count was taken is not reported
    // here.
    if (NewWindows().size() > windows) wrong << QStringLiteral("a window was opened");
    if (const QStringList changed = files_.Changed(); !changed.isEmpty())
        wrong << QStringLiteral("files written: ") + changed.join(QStringLiteral(", "));
    return wrong;
}

// Takes one code field through known codes, the wheel, unknown codes, clicks into other code
// controls and a mismatched name. Its row is pushed first, so that faults and notes in "how" land
// on it. Each step starts from the same known pair and checks that the window survived the act
// before it touches the field again.
void Explorer::DriveField(QWidget* window, const QString& label, kl_mst::CodeField* f)
{
    QWidget* number = f->NumberControl();
    QWidget* name = f->NameControl();
    const QString master = f->Master();
    Row row{label, number->objectName(), KindName(f->Kind()), QFileInfo(master).fileName(), QStringLiteral("CodeField"),
            {}};
    rows_.push_back(row);
    const QString control = row.control;
    auto fault = [&](const QString& what) { Fault(label, control, what); };

    // A field the user cannot reach when the window opens is noted in the row and is not counted
    // as a fault.
    if (const QString why = NotReachedWhenShown(number); !why.isEmpty()) {
        rows_.back().how += why;
        return;
    }
    const std::map<double, QString> names = kl_mst::MasterNames(master);
    // Two codes are needed: one to stand in the field beforehand and a different one to type, so
    // that taking it makes a visible change.
    if (names.size() < 2)
        return fault(QStringLiteral("its master %1 holds fewer than two codes in the test's data").arg(master));
    // The map is ordered by code, so a master with 1, 2 and 5 gives a = 1 and b = 2.
    const double a = names.begin()->first;
    const QString nameA = names.begin()->second;
    const double b = std::next(names.begin())->first;
    const QString nameB = std::next(names.begin())->second;
    double unknown = 0;
    // The first candidate that the master lacks and the field can hold is used. If 999 is
    // registered, or the field has two digits, the search goes on to 99. Zero means none found,
    // which is why it is no candidate.
    for (double u : {999.0, 99.0, 9999.0, 98.0, 9.0, 99999.0, 8.0})
        if (!names.count(u) && Typeable(number, u)) {
            unknown = u;
            break;
        }
    if (unknown == 0) return fault(QStringLiteral("no unknown code fits the field"));
    const QString unknownBox = kl_mst::UnknownCodeText(f->Kind(), unknown);
    QPointer<QWidget> alive(window);
    std::set<const QWidget*> codeControls = CodeControls(window);
    QWidget* other = OtherControl(window, codeControls);
    const Command command = ChooseCommand(window);
    if (command) rows_.back().how += QStringLiteral(", command ") + command.caption;
    if (!other) rows_.back().how += QStringLiteral(", nothing else to click");
    QPointer<QWidget> otherAlive(other);

    // Puts the field back on pair a before a step. Prompts and dialog names are cleared after
    // settling, so whatever setting the pair brought up is not charged to the step.
    auto reset = [&] {
        driving_ = true;
        f->SetPair(a, nameA);
        Settle();
        ui::script::reset();
        dialogsWhileDriving_.clear();
    };
    auto leave = [&](Leave how) {
        // Keys go to the focused widget, which may be an editor inside the number control rather
        // than the control itself.
        QWidget* keys = QApplication::focusWidget() ? QApplication::focusWidget() : number;
        switch (how) {
        case Leave::Tab: testsupport::key(keys, Qt::Key_Tab); break;
        case Leave::Enter: testsupport::key(keys, Qt::Key_Return, QStringLiteral("\r")); break;
        case Leave::Click:
            if (otherAlive) testsupport::clickInto(otherAlive);
            break;
        case Leave::Command: command.Run(); break;
        // Leaving an open cell editor concerns grids alone, so a plain field has nothing to do
        // here.
        case Leave::ClickOut: break;
        }
    };
    std::vector<Leave> leaves = {Leave::Tab, Leave::Enter};
    if (other) leaves.push_back(Leave::Click);

    // A known code, left each way: its name shown, nothing said, taken.
    for (Leave how : leaves) {
        if (!alive) return;
        reset();
        TypeCode(number, b);
        // Checked before leaving the field. If the digits do not read back as the code, the other
        // ways of leaving would fail for the same reason, so the loop ends.
        if (f->Value() != b) {
            fault(QStringLiteral("%1 typed reads %2").arg(b).arg(f->Value()));
            break;
        }
        leave(how);
        Settle();
        if (!alive) return fault(QStringLiteral("known code left by %1: the window closed").arg(LeaveName(how)));
        const QString what = QStringLiteral("known code %1 left by %2: ").arg(b).arg(LeaveName(how));
        if (name && TextOf(name).trimmed() != nameB)
            fault(what + QStringLiteral("name shown 「%1」, not 「%2」").arg(TextOf(name), nameB));
        // Only the "not registered" and "does not match" messages are faults for a known code.
        // Other boxes are let through at this point.
        if (CountContaining(QStringLiteral("登録されていません")) + CountContaining(QStringLiteral("一致しません")) > 0)
            fault(what + QStringLiteral("said ") + Prompts());
        // The name alone does not prove acceptance: the field must also have stopped holding and
        // report b as its taken code.
        if (f->Holding() || f->TakenCode() != b) fault(what + QStringLiteral("not taken"));
    }
    if (!alive) return;

    // The wheel over the field, the focus elsewhere and then in it: a code changes only
    // by what is typed, so the code taken stays with its name, nothing is looked up,
    // said or written.
    {
        reset();
        files_.Take();
        const Watch watch{ui::modal::shownCount(), NewWindows().size()};
        // The two turns differ in size on purpose of the check: +1 and -2 leave a net -1, so a
        // field that follows the wheel ends off its code, whereas +1 and -1 could cancel out. The
        // second turn has the field focused.
        for (int notches : {1, -2}) {
            if (notches < 0) number->setFocus(Qt::MouseFocusReason);
            testsupport::wheel(number, notches);
            Settle();
            if (!alive) return fault(QStringLiteral("the wheel over the field: the window closed"));
        }
        const QString what = QStringLiteral("the wheel over the field: ");
        if (f->Value() != a) fault(what + QStringLiteral("the code shown is %1, not %2").arg(f->Value()).arg(a));
        if (name && TextOf(name).trimmed() != nameA)
            fault(what + QStringLiteral("name shown 「%1」, not 「%2」").arg(TextOf(name), nameA));
        if (!ui::script::prompts().empty()) fault(what + QStringLiteral("said ") + Prompts());
        if (f->Holding()) fault(what + QStringLiteral("held"));
        for (const QString& w : NothingRan(alive, watch.modal, watch.windows)) fault(what + w);
        files_.Restore();
        rows_.back().how += QStringLiteral(", wheel");
    }
    if (!alive) return;

    // An unknown code, left each way and followed by the command, or the command
    // right after it: said once each time, the name emptied, the user back at the
    // field, held, and nothing run or written.
    reset();
    // The files are taken once for the whole loop and restored after each way of leaving, so one
    // failure does not show up again in the next.
    files_.Take();
    std::vector<Leave> unknownLeaves = leaves;
    if (command) unknownLeaves.push_back(Leave::Command);
    for (Leave how : unknownLeaves) {
        if (!alive) return;
        reset();
        const Watch watch{ui::modal::shownCount(), NewWindows().size()};
        TypeCode(number, unknown);
        leave(how);
        Settle();
        if (!alive) return fault(QStringLiteral("unknown code left by %1: the window closed").arg(LeaveName(how)));
        const QString what = QStringLiteral("unknown code %1 left by %2: ").arg(unknown).arg(LeaveName(how));
        // Both conditions are needed: the expected box came exactly once, and no other box came
        // with it.
        if (Count(unknownBox) != 1 || ui::script::prompts().size() != 1)
            fault(what + QStringLiteral("said ") + Prompts() + QStringLiteral(", not once 「") + unknownBox +
                  QStringLiteral("」"));
        if (name && !TextOf(name).trimmed().isEmpty())
            fault(what + QStringLiteral("name 「%1」 still shown").arg(TextOf(name)));
        QWidget* focus = QApplication::focusWidget();
        // Focus on a child of the number control counts as back at the field, since a composite
        // control passes it to its inner editor.
        if (!focus || (focus != number && !number->isAncestorOf(focus)))
            fault(what + QStringLiteral("the focus is on %1, not back at the field")
                             .arg(focus ? focus->objectName() : QStringLiteral("nothing")));
        if (!f->Holding()) fault(what + QStringLiteral("not held"));
        // Runs after the box count above, so a box brought by the command is not mixed with the
        // one from leaving. It is skipped when the command was itself the way of leaving.
        if (how != Leave::Command) CommandSaysOnce(command, unknownBox, what, fault);
        for (const QString& w : NothingRan(alive, watch.modal, watch.windows)) fault(what + w);
        files_.Restore();
    }
    if (!alive) return;

    // An unknown code, then a click straight into another code field or code grid (whose
    // list may hang on this code): one act, one box. None where the click goes to put the
    // code right (a control that sets this field or the field its master hangs on).
    struct Target {
        QPointer<QWidget> control;
        QPointer<grid::SpreadGrid> grid;
        int col = 0;
    };
    std::vector<Target> targets;
    for (kelst::FieldGuard* g : kelst::FieldGuards(window)) {
        if (g == f || !g->Field()->isVisible() || !g->Field()->isEnabled()) continue;
        // A code field is clicked on its number control. A grid is entered once, at the first of
        // its code columns found, even if it has several.
        if (auto* other = qobject_cast<kl_mst::CodeField*>(g)) targets.push_back({other->NumberControl(), {}, 0});
        else if (auto* column = qobject_cast<kl_mst::CodeColumn*>(g))
            if (std::none_of(targets.begin(), targets.end(), [&](const Target& t) { return t.grid == column->Grid(); }))
                targets.push_back({column->Grid(), column->Grid(), column->CodeCol()});
    }
    for (const Target& t : targets) {
        if (!alive) return;
        if (!t.control || !t.control->isVisible()) continue;
        reset();
        const Watch watch{ui::modal::shownCount(), NewWindows().size()};
        TypeCode(number, unknown);
        // The column is scrolled to the left edge so that its first row can be clicked. Without
        // rows, or with no visible rectangle for that cell, the grid as a whole is clicked.
        if (t.grid && t.grid->MaxRows() >= 1) {
            t.grid->SetLeftCol(t.col);
            if (!t.grid->cellRect(t.col, 1).isNull()) testsupport::clickCell(*t.grid, t.col, 1);
            else testsupport::clickInto(t.control);
        } else {
            testsupport::clickInto(t.control);
        }
        Settle();
        if (!alive)
            return fault(QStringLiteral("unknown code, then a click into another code field: the window closed"));
        // Decides what to expect: no box if the clicked control is one the user may go to while
        // the code is held, otherwise the unknown code box exactly once.
        const bool toPutRight = f->ReachesWhileHeld(t.control);
        const QString what =
            QStringLiteral("unknown code %1, then a click into %2: ").arg(unknown).arg(t.control->objectName());
        if (toPutRight ? !ui::script::prompts().empty() : (Count(unknownBox) != 1 || ui::script::prompts().size() != 1))
            fault(what + QStringLiteral("said ") + Prompts() +
                  (toPutRight ? QString() : QStringLiteral(", not once 「") + unknownBox + QStringLiteral("」")));
        for (const QString& w : NothingRan(alive, watch.modal, watch.windows)) fault(what + w);
        files_.Restore();
    }
    if (!alive) return;
    if (!targets.empty())
        rows_.back().how += QStringLiteral(", clicked into %1 other code controls").arg(targets.size());

    // A name beside the code that is not its name (typed or pasted where the user
    // can type the name): the command says so and runs nothing.
    const bool nameTyped = name && !ReadOnly(name) && name->isEnabled() &&
                           (qobject_cast<QLineEdit*>(name) || qobject_cast<controls::TextField*>(name));
    if (nameTyped && command) {
        reset();
        const Watch watch{ui::modal::shownCount(), NewWindows().size()};
        // The name of b is put beside code a, for example the name of code 2 beside code 1. It is
        // a real name in the master, so only a comparison with the code can reject it.
        if (auto* e = qobject_cast<QLineEdit*>(name)) e->setText(nameB);
        else static_cast<controls::TextField*>(name)->SetText(nameB);
        command.Run();
        Settle();
        const QString what = QStringLiteral("code %1 beside the name 「%2」, then the command: ").arg(a).arg(nameB);
        if (CountContaining(QStringLiteral("一致しません")) != 1 || ui::script::prompts().size() != 1)
            fault(what + QStringLiteral("said ") + Prompts());
        for (const QString& w : NothingRan(alive, watch.modal, watch.windows)) fault(what + w);
        files_.Restore();
        rows_.back().how += QStringLiteral(", name typed");
    }
    // The field is left on pair a rather than on what it held before the drive. The last script
    // reset keeps this field's boxes out of later counts.
    if (alive) reset();
    driving_ = false;
    ui::script::reset();
}

// Does for a grid column what DriveField does for a field, on one row, with paste as an additional
// way in. A column that is not strict is checked only for its messages; being held, the emptied
// name, the kept cell and nothing having run are asked of strict columns.
void Explorer::DriveColumn(QWidget* window, const QString& label, kl_mst::CodeColumn* c)
{
    grid::SpreadGrid* g = c->Grid();
    const QString master = c->Master();
    const int col = c->CodeCol();
    const int nameCol = c->NameCol();
    const bool strict = c->GetMode() == kl_mst::CodeColumn::Mode::Strict;
    Row row{label,
            GridName(g, col),
            KindName(c->Kind()),
            QFileInfo(master).fileName(),
            strict ? QStringLiteral("CodeColumn") : QStringLiteral("CodeColumn (says only)"),
            {}};
    rows_.push_back(row);
    const QString control = row.control;
    auto fault = [&](const QString& what) { Fault(label, control, what); };

    ShowPageOf(g);
    int r = 0;
    // Rows count from 1, so r = 0 can mean not found. The first visible row whose code cell takes
    // input is used throughout.
    for (int i = 1; i <= g->MaxRows() && r == 0; ++i)
        if (g->takesInput(col, i) && !g->model()->rowHidden(i)) r = i;
    if (r == 0 || !g->isVisible()) {
        rows_.back().how += QStringLiteral(" (not driven: no row to type into when the window opens)");
        return;
    }
    const std::map<double, QString> names = kl_mst::MasterNames(master);
    if (names.size() < 2)
        return fault(QStringLiteral("its master %1 holds fewer than two codes in the test's data").arg(master));
    const double a = names.begin()->first;
    const QString nameA = names.begin()->second;
    const double b = std::next(names.begin())->first;
    const QString nameB = std::next(names.begin())->second;
    double unknown = 0;
    // A code the cell takes as typed (a cell of two digits cannot hold 999).
    const auto& cellStyle = g->model()->style(col, r);
    // The code must survive the cell unchanged. A maximum length of 2 rejects 999 but lets 99
    // through, and text that the model would rewrite is rejected too. A zero length or empty
    // maximum means no such limit.
    auto fits = [&](double u) {
        const QString text = QString::number(u);
        if (cellStyle.maxLength > 0 && text.size() > cellStyle.maxLength) return false;
        if (!cellStyle.numberMax.isEmpty() && u > cellStyle.numberMax.toDouble()) return false;
        return g->model()->normalized(col, r, text) == text;
    };
    for (double u : {999.0, 99.0, 9999.0, 98.0, 9.0})
        if (!names.count(u) && fits(u)) {
            unknown = u;
            break;
        }
    const QString unknownBox = kl_mst::UnknownCodeText(c->Kind(), unknown);
    QPointer<QWidget> alive(window);
    const Command command = ChooseCommand(window);
    if (command) rows_.back().how += QStringLiteral(", command ") + command.caption;
    // The row's own code and name are kept here, before the first reset overwrites them, and put
    // back at the end.
    const QString codeWas = kelst::CellText(*g, col, r);
    const QString nameWas = nameCol > 0 ? kelst::CellText(*g, nameCol, r) : QString();
    // The cell a click goes to: the next one on the row the user can reach.
    int otherCol = 0;
    for (int i = 1; i <= g->MaxCols() && otherCol == 0; ++i)
        if (i != col && i != nameCol && !g->model()->colHidden(i) && g->takesInput(i, r)) otherCol = i;
    // The name cell is the last resort for the click, when no other visible cell on the row takes
    // input.
    if (otherCol == 0 && nameCol > 0) otherCol = nameCol;
    // A control outside the grid to click.
    QPointer<QWidget> outside = OtherControl(window, CodeControls(window));

    auto reset = [&] {
        driving_ = true;
        // An open editor is finished first, so the code and name set below are the last values
        // written. The name follows the code and thus stands even if setting the code changes it.
        if (g->isEditing()) g->finishEditing();
        g->SetText(col, r, vb::Variant(QString::number(a)));
        if (nameCol > 0) g->SetText(nameCol, r, vb::Variant(nameA));
        Settle();
        ui::script::reset();
        dialogsWhileDriving_.clear();
    };
    // Enters the code through the grid's own user calls, without sending single digit keys as
    // typeKeys does.
    auto type = [&](double code) {
        g->setFocus(Qt::MouseFocusReason);
        g->userMoveTo(col, r);
        g->userEdit(QString::number(code));
    };
    // The digits typed as keys: the cell's editor opens on the first and stays open.
    auto typeKeys = [&](double code) {
        g->setFocus(Qt::MouseFocusReason);
        g->userMoveTo(col, r);
        for (QChar d : QString::number(code, 'f', 0))
            testsupport::key(QApplication::focusWidget() ? QApplication::focusWidget() : g, Qt::Key_0 + d.digitValue(),
                             QString(d));
    };
    // Clicking out from an open editor needs the editor still open, so that case types real keys.
    auto typeFor = [&](Leave how, double code) {
        if (how == Leave::ClickOut) typeKeys(code);
        else type(code);
    };
    auto leave = [&](Leave how) {
        switch (how) {
        // The keys go where the user's keys go: the cell's editor while one is open.
        case Leave::Tab:
            testsupport::key(QApplication::focusWidget() ? QApplication::focusWidget() : g, Qt::Key_Tab);
            break;
        case Leave::Enter:
            testsupport::key(QApplication::focusWidget() ? QApplication::focusWidget() : g, Qt::Key_Return,
                             QStringLiteral("\r"));
            break;
        case Leave::Click:
            // Scrolls to the lower of the two columns, so the target is not hidden to the left:
            // code column 5 and target 3 scroll to 3. The lower bound is 1, the first column.
            g->SetLeftCol(std::max(1, std::min(col, otherCol)));
            testsupport::clickCell(*g, otherCol, r);
            break;
        case Leave::Command: command.Run(); break;
        case Leave::ClickOut:
            if (outside) testsupport::clickInto(outside);
            break;
        }
    };
    std::vector<Leave> leaves = {Leave::Tab, Leave::Enter};
    if (otherCol > 0) leaves.push_back(Leave::Click);
    // A cell whose typing opens an editor (not a closed list) can be left from it.
    if (outside && cellStyle.type != grid::kTypeCombo) leaves.push_back(Leave::ClickOut);

    for (Leave how : leaves) {
        if (!alive) return;
        reset();
        typeFor(how, b);
        // Read before leaving, because leaving is expected to close the editor and the answer
        // would be lost.
        const bool editing = g->isEditing();
        leave(how);
        Settle();
        if (!alive) return fault(QStringLiteral("known code left by %1: the window closed").arg(LeaveName(how)));
        const QString what = QStringLiteral("known code %1 left by %2: ").arg(b).arg(LeaveName(how));
        if (how == Leave::ClickOut && !editing) fault(what + QStringLiteral("typing opened no editor"));
        if (how == Leave::ClickOut && outside && QApplication::focusWidget() != outside)
            fault(what + QStringLiteral("the focus is on %1, not on the control clicked")
                             .arg(QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                              : QStringLiteral("nothing")));
        if (nameCol > 0 && kelst::CellText(*g, nameCol, r).trimmed() != nameB)
            fault(what + QStringLiteral("name shown 「%1」, not 「%2」").arg(kelst::CellText(*g, nameCol, r), nameB));
        if (CountContaining(QStringLiteral("登録されていません")) + CountContaining(QStringLiteral("一致しません")) > 0)
            fault(what + QStringLiteral("said ") + Prompts());
    }
    if (!alive) return;

    reset();
    files_.Take();
    std::vector<Leave> unknownLeaves = leaves;
    // The command is tried straight after typing only on a strict column, since one that merely
    // says the code is unknown is not required to stop it.
    if (command && strict) unknownLeaves.push_back(Leave::Command);
    // A closed list of the master's items: no code but its items can be chosen.
    if (cellStyle.type == grid::kTypeCombo && !cellStyle.comboEditable) {
        rows_.back().how += QStringLiteral(" (a closed list of the master's items: no other code can be chosen)");
        unknownLeaves.clear();
    }
    for (Leave how : unknownLeaves) {
        if (!alive) return;
        reset();
        const Watch watch{ui::modal::shownCount(), NewWindows().size()};
        typeFor(how, unknown);
        leave(how);
        Settle();
        if (!alive) return fault(QStringLiteral("unknown code left by %1: the window closed").arg(LeaveName(how)));
        const QString what = QStringLiteral("unknown code %1 left by %2: ").arg(unknown).arg(LeaveName(how));
        if (Count(unknownBox) != 1 || ui::script::prompts().size() != 1)
            fault(what + QStringLiteral("said ") + Prompts() + QStringLiteral(", not once 「") + unknownBox +
                  QStringLiteral("」"));
        if (strict) {
            if (g->ActiveCol() != col || g->ActiveRow() != r) fault(what + QStringLiteral("the cell was left"));
            QWidget* focus = QApplication::focusWidget();
            // Focus on the grid or on an editor inside it both count as back at the grid.
            if (how == Leave::ClickOut && focus != g && !g->isAncestorOf(focus))
                fault(what + QStringLiteral("the focus is on %1, not back at the grid")
                                 .arg(focus ? focus->objectName() : QStringLiteral("nothing")));
            if (nameCol > 0 && !kelst::CellText(*g, nameCol, r).trimmed().isEmpty())
                fault(what + QStringLiteral("name 「%1」 still shown").arg(kelst::CellText(*g, nameCol, r)));
            if (!c->Holding()) fault(what + QStringLiteral("not held"));
            if (how != Leave::Command) CommandSaysOnce(command, unknownBox, what, fault);
            for (const QString& w : NothingRan(alive, watch.modal, watch.windows)) fault(what + w);
        }
        files_.Restore();
    }
    if (!alive) return;

    // A code pasted into the selected cell (Ctrl+V, no editor open) is a typed code: a
    // known one named at once; an unknown one said once with the user at it, and held
    // (a column that only says it: said once), nothing run or written.
    if (unknown != 0 && (cellStyle.type != grid::kTypeCombo || cellStyle.comboEditable)) {
        files_.Take();
        bool pasteTaken = true;
        for (const double code : {b, unknown}) {
            if (!alive) return;
            reset();
            const Watch watch{ui::modal::shownCount(), NewWindows().size()};
            g->setFocus(Qt::MouseFocusReason);
            g->userMoveTo(col, r);
            QApplication::clipboard()->setText(QString::number(code));
            // The key events go to the grid itself rather than to the focused widget, as the paste
            // is meant for the selected cell. The text is the control character that Ctrl+V
            // produces.
            for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent ctrlV(type, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
                QApplication::sendEvent(g, &ctrlV);
            }
            Settle();
            if (!alive) return fault(QStringLiteral("code %1 pasted: the window closed").arg(code));
            // If the cell does not show the pasted code, the grid is taken to have no paste. That
            // is noted in the row, not reported as a fault, and the unknown code is not tried.
            if (kelst::CellText(*g, col, r) != QString::number(code)) {
                pasteTaken = false;
                break;
            }
            const bool known = code == b;
            const QString what = QStringLiteral("%1 code %2 pasted into the selected cell: ")
                                     .arg(known ? QStringLiteral("known") : QStringLiteral("unknown"))
                                     .arg(code);
            if (known) {
                if (nameCol > 0 && kelst::CellText(*g, nameCol, r).trimmed() != nameB)
                    fault(what +
                          QStringLiteral("name shown 「%1」, not 「%2」").arg(kelst::CellText(*g, nameCol, r), nameB));
                if (CountContaining(QStringLiteral("登録されていません")) +
                        CountContaining(QStringLiteral("一致しません")) >
                    0)
                    fault(what + QStringLiteral("said ") + Prompts());
            } else {
                if (Count(unknownBox) != 1 || ui::script::prompts().size() != 1)
                    fault(what + QStringLiteral("said ") + Prompts() + QStringLiteral(", not once 「") + unknownBox +
                          QStringLiteral("」"));
                if (strict) {
                    if (g->ActiveCol() != col || g->ActiveRow() != r) fault(what + QStringLiteral("the cell was left"));
                    if (nameCol > 0 && !kelst::CellText(*g, nameCol, r).trimmed().isEmpty())
                        fault(what + QStringLiteral("name 「%1」 still shown").arg(kelst::CellText(*g, nameCol, r)));
                    if (!c->Holding()) fault(what + QStringLiteral("not held"));
                    CommandSaysOnce(command, unknownBox, what, fault);
                    for (const QString& w : NothingRan(alive, watch.modal, watch.windows)) fault(what + w);
                }
            }
            files_.Restore();
        }
        if (!alive) return;
        rows_.back().how += pasteTaken ? QStringLiteral(", paste") : QStringLiteral(" (the grid takes no paste)");
    }
    if (!alive) return;

    // A name typed beside the code that is not its name (where the user can type one).
    if (strict && nameCol > 0 && command && g->takesInput(nameCol, r)) {
        reset();
        const Watch watch{ui::modal::shownCount(), NewWindows().size()};
        // Both calls report whether the grid accepted them. A refusal is a fault, since takesInput
        // has just said that the cell can be typed into.
        if (!g->userMoveTo(nameCol, r) || !g->userEdit(nameB)) fault(QStringLiteral("the name cell takes no typing"));
        // Commits the name before the command runs, so the comparison sees the typed name and not
        // one still in the editor.
        if (g->isEditing()) g->finishEditing();
        command.Run();
        Settle();
        const QString what = QStringLiteral("code %1 beside the name 「%2」, then the command: ").arg(a).arg(nameB);
        if (CountContaining(QStringLiteral("一致しません")) != 1 || ui::script::prompts().size() != 1)
            fault(what + QStringLiteral("said ") + Prompts());
        for (const QString& w : NothingRan(alive, watch.modal, watch.windows)) fault(what + w);
        files_.Restore();
    }
    // Puts back the row's original code and name, finishing an open editor first so that it cannot
    // write over them. Prompts caused by this are dropped by the reset below.
    if (alive) {
        if (g->isEditing()) g->finishEditing();
        g->SetText(col, r, vb::Variant(codeWas));
        if (nameCol > 0) g->SetText(nameCol, r, vb::Variant(nameWas));
        Settle();
    }
    driving_ = false;
    ui::script::reset();
}

}  // namespace codefields
