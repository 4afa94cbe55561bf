// Finding what the code-field test drives: the windows a window opens, the code fields
// of each, and the controls that take a code without being a code field.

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
#include <QFileInfo>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace codefields {

// Opens one window of the application at a time, examines every window and dialog that results,
// and records what it found in rows_ and faults_. Windows reach Examine by two paths: the modal
// handler set by Arm, which runs while open() or a command is still under way, and the loop over
// NewWindows afterwards. Examine collects the window's guards, searches for look-alike controls,
// drives the fields and then runs the owner's commands, whose dialogs come back through the
// handler. The snapshot in before_ must be taken before opening, since both the search for new
// windows and the final clean-up are measured against it.
void Explorer::Open(const QString& name, const std::function<bool()>& open, bool showsNoWindow)
{
    before_.clear();
    for (QWidget* w : QApplication::topLevelWidgets()) before_.insert(w);
    examinedInOpen_ = 0;
    context_ = name;
    ui::modal::reset();
    // Must come before open(), because a dialog shown inside that call is examined by the handler
    // before the call returns.
    Arm();
    if (!open()) Fault(name, QString(), QStringLiteral("the registry did not open it"));
    QCoreApplication::processEvents();
    for (QWidget* w : NewWindows()) {
        const QString cls = QString::fromLatin1(w->metaObject()->className());
        // Windows the handler already examined are skipped. The first one examined in this opening
        // takes the plain name and later ones add their class, as in "name › SomeDialog".
        if (!examined_.count(w)) Examine(w, examinedInOpen_ == 0 ? name : name + QStringLiteral(" › ") + cls);
    }
    if (examinedInOpen_ == 0 && !showsNoWindow) Fault(name, QString(), QStringLiteral("opened no window to examine"));
    // A row is kept even when showsNoWindow suppresses the fault, so the table still lists the
    // entry.
    if (examinedInOpen_ == 0) rows_.push_back({name, QStringLiteral("(no window of its own)"), {}, {}, {}, {}});
    CloseAll();
}

// Reads reachedDialogs_, which builds up over successive Open calls and is not cleared by
// CloseAll. Call it after every owner has been opened, or dialogs still to come are reported as
// not shown.
void Explorer::CheckNestedDialogs()
{
    for (const NestedDialog& n : nested_)
        if (!reachedDialogs_.count(QString::fromUtf8(n.dialog)))
            Fault(QString::fromUtf8(n.owner) + QStringLiteral(" › ") + QString::fromUtf8(n.dialog), QString(),
                  QStringLiteral("not shown by its owner's command %1").arg(QString::fromUtf8(n.command)));
}

QString Explorer::Table() const
{
    QString t = QStringLiteral("| window | control | kind | master | found as | result |\n|---|---|---|---|---|---|\n");
    // The six values go into a single arg call, which substitutes them in one pass, so a control
    // name or fault text holding "%1" is not expanded again.
    for (const Row& r : rows_)
        t += QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 |\n")
                 .arg(r.window, r.control, r.kind, r.master, r.how,
                      r.faults.isEmpty() ? QStringLiteral("ok")
                                         : QStringLiteral("FAILS: ") + r.faults.join(QStringLiteral("; ")));
    return t;
}

// Only visible windows count, and menus, popups, tool tips and splash screens are passed over,
// since they are not windows to examine. CloseAll makes its own list instead, because it must also
// remove the hidden ones.
std::vector<QWidget*> Explorer::NewWindows() const
{
    std::vector<QWidget*> found;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (before_.count(w) || !w->isVisible() || qobject_cast<QMenu*>(w)) continue;
        const Qt::WindowType type = w->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen) continue;
        found.push_back(w);
    }
    return found;
}

void Explorer::Arm()
{
    ui::modal::drive([this](QWidget& dialog) {
        // The handler is set again before anything else, so that a dialog opened while this one is
        // being examined reaches it too.
        Arm();
        const QString cls = QString::fromLatin1(dialog.metaObject()->className());
        // While a field is driven a dialog is an unwanted side effect: its class is noted, but it
        // neither counts as reached nor is examined.
        if (driving_) {
            dialogsWhileDriving_ << cls;
            return;
        }
        // Recorded before the early return below, so a class already examined elsewhere still
        // counts as reached through its owner.
        reachedDialogs_.insert(cls);
        // examined_ holds the windows of the current opening, whereas examinedClasses_ lasts for
        // the whole run, so a dialog class shown by several owners is examined once.
        if (examined_.count(&dialog) || examinedClasses_.count(cls)) return;
        Examine(&dialog, examinedInOpen_ == 0 ? context_ : context_ + QStringLiteral(" › ") + cls);
    });
}

void Explorer::CloseAll()
{
    driving_ = false;
    ui::modal::reset();
    // Deleting windows and running their pending events can release or bring up others, so the
    // list is built afresh in each round; the fixed number of rounds keeps this from going on
    // without end.
    for (int round = 0; round < 3; ++round) {
        // Only windows no other new window owns: an owned one (a dialog's child
        // dialog, a tool bar's overflow menu) goes with its owner, and deleting it
        // first leaves the owner holding a dangling pointer to it.
        std::set<QWidget*> opened;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!before_.count(w)) opened.insert(w);
        const auto ownedByAnotherOpened = [&opened](QWidget* w) {
            return w->parentWidget() && opened.count(w->parentWidget()->window()) > 0;
        };
        // Guarded pointers, because deleting one window may destroy another one in this list.
        std::vector<QPointer<QWidget>> left;
        for (QWidget* w : opened)
            if (!ownedByAnotherOpened(w)) left.emplace_back(w);
        for (const QPointer<QWidget>& w : left)
            if (w) delete w.data();
        // Objects released with deleteLater may stay alive through processEvents when no event
        // loop has been re-entered, so their deletion is forced here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // The pointers refer to deleted widgets by now, and a later window could be given the same
    // address and be taken for examined.
    examined_.clear();
    ui::script::reset();
    // State and files are put back last, after the windows are gone, so that anything written
    // while they were destroyed is undone as well.
    kelst::State() = pristineState_;
    pristine_.Restore();
}

// Can be entered again from within itself: a nested command shows a dialog, whose handler calls
// this for the dialog. The window is therefore marked and counted first, before any event runs, so
// that it is not examined twice and the dialog gets a label of its own.
void Explorer::Examine(QWidget* window, const QString& label)
{
    examined_.insert(window);
    examinedClasses_.insert(QString::fromLatin1(window->metaObject()->className()));
    ++examinedInOpen_;
    // Driving a field may close the window; this pointer then turns null and the loops below stop
    // before touching its guards.
    QPointer<QWidget> alive(window);
    window->activateWindow();
    QApplication::setActiveWindow(window);
    LayOutAllPages(window);
    QCoreApplication::processEvents();

    std::vector<kl_mst::CodeField*> fields;
    std::vector<kl_mst::CodeColumn*> columns;
    for (kelst::FieldGuard* g : kelst::FieldGuards(window)) {
        if (auto* f = qobject_cast<kl_mst::CodeField*>(g)) fields.push_back(f);
        if (auto* c = qobject_cast<kl_mst::CodeColumn*>(g)) columns.push_back(c);
    }
    if (qEnvironmentVariableIsSet("KELST_CODEFIELDS_DUMP")) Dump(window, label);
    // The special walks exclude one another, in this order: stored keys, stored pairs, refills.
    // Each returns early, so the search for look-alikes and the nested commands belong to the
    // ordinary walk. A storedKey_ of 0 means that walk is off.
    if (storedKey_ != 0) {
        DriveStoredKeys(window, label, fields);
        return;
    }
    if (storedPairs_) {
        rows_.push_back({label,
                         QStringLiteral("(stored pairs)"),
                         {},
                         {},
                         QStringLiteral("%1 fields, %2 columns").arg(fields.size()).arg(columns.size()),
                         {}});
        DriveStoredPairs(window, label, fields, columns);
        return;
    }
    if (refills_) {
        rows_.push_back({label,
                         QStringLiteral("(refills)"),
                         {},
                         {},
                         QStringLiteral("%1 fields, %2 columns").arg(fields.size()).arg(columns.size()),
                         {}});
        DriveRefills(window, label, fields, columns);
        return;
    }
    // Searched before any driving, because a control can be recognised by the code and name it
    // shows now, and typing would change them. Candidates hold only text, so they can be reported
    // even if the window has closed meanwhile.
    const std::vector<Candidate> candidates = FindCandidates(window, fields, columns);
    const size_t firstRow = rows_.size();

    for (kl_mst::CodeField* f : fields) {
        if (!alive) break;
        DriveField(window, label, f);
    }
    for (kl_mst::CodeColumn* c : columns) {
        if (!alive) break;
        DriveColumn(window, label, c);
    }
    for (const Candidate& c : candidates) {
        Row row{label, c.name, c.kind, QString(), c.why, {}};
        // A left-out control keeps its row, with the reason in place of how it was found, and
        // raises no fault.
        if (const LeftOut* l = LeftOutOf(label, c.name)) {
            row.how = QStringLiteral("left out: ") + QString::fromUtf8(l->reason);
        } else {
            row.faults << QStringLiteral("takes a code but is not the code field (%1)").arg(c.why);
            faults_ << QStringLiteral("%1: %2 takes a code but is not the code field (%3)").arg(label, c.name, c.why);
        }
        rows_.push_back(row);
    }
    if (rows_.size() == firstRow) rows_.push_back({label, QStringLiteral("(no code field)"), {}, {}, {}, {}});
    // Run last, once the window's own fields are done, since these commands open further dialogs.
    if (alive) RunNestedCommands(window, label);
}

void Explorer::RunNestedCommands(QWidget* window, const QString& label)
{
    const QString cls = QString::fromLatin1(window->metaObject()->className());
    for (const NestedDialog& n : nested_) {
        // The owner may be given as a class name or as the label the window is examined under.
        if (QString::fromUtf8(n.owner) != cls && QString::fromUtf8(n.owner) != label) continue;
        if (reachedDialogs_.count(QString::fromUtf8(n.dialog))) continue;
        const QString saved = context_;
        // The handler labels a dialog from context_, so it holds this owner's label while the
        // command runs: owner "A" gives "A › SomeDialog". It is put back afterwards for the
        // caller's own level.
        context_ = label;
        ui::script::reset();
        if (!RunCommandNamed(window, QString::fromUtf8(n.command)))
            Fault(label, QString(), QStringLiteral("has no command %1").arg(QString::fromUtf8(n.command)));
        QCoreApplication::processEvents();
        context_ = saved;
    }
}

// True means only that the command exists: a disabled action or button ignores the call and still
// returns true. Whether the dialog appeared is settled by CheckNestedDialogs. Actions are tried
// before buttons, so an action wins where both bear the id.
bool Explorer::RunCommandNamed(QWidget* window, const QString& id)
{
    for (QAction* a : window->findChildren<QAction*>())
        if (a->objectName() == id) {
            a->trigger();
            return true;
        }
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->objectName() == id) {
            b->click();
            return true;
        }
    return false;
}

void Explorer::Dump(QWidget* window, const QString& label)
{
    QString out = QStringLiteral("=== %1 (%2) \"%3\"\n")
                      .arg(label, QString::fromLatin1(window->metaObject()->className()), window->windowTitle());
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // findChildren also descends into child windows, so controls that belong to another window
        // are dropped.
        if (w->window() != window || (!IsNumberControl(w) && !IsTextControl(w))) continue;
        QWidget* right = RightNeighbour(w, window);
        out +=
            QStringLiteral("  %1 %2 label「%3」 value「%4」 right「%5」%6%7%8\n")
                .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), LabelOf(w, window), TextOf(w),
                     right ? TextOf(right) : QString(), w->isVisibleTo(window) ? QString() : QStringLiteral(" hidden"),
                     ReadOnly(w) ? QStringLiteral(" read-only") : QString(),
                     w->isEnabled() ? QString() : QStringLiteral(" disabled"));
    }
    for (grid::SpreadGrid* g : window->findChildren<grid::SpreadGrid*>()) {
        // Columns count from 1. An input column 3 headed "X" prints as "[3 X in]".
        out += QStringLiteral("  grid %1 rows %2:").arg(g->objectName()).arg(g->MaxRows());
        for (int col = 1; col <= g->MaxCols(); ++col)
            out += QStringLiteral(" [%1 %2%3%4]")
                       .arg(col)
                       .arg(Heading(*g, col))
                       .arg(ColumnTakesInput(*g, col) ? QStringLiteral(" in") : QString())
                       .arg(g->model()->colHidden(col) ? QStringLiteral(" hidden") : QString());
        out += u'\n';
    }
    out += QStringLiteral("  commands:");
    for (QAction* a : window->findChildren<QAction*>())
        if (a->objectName().startsWith(QStringLiteral("ID_"))) out += u' ' + a->objectName();
    // Check boxes and radio buttons are buttons to Qt as well, but they hold a value rather than
    // run a command.
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (!qobject_cast<QCheckBox*>(b) && !qobject_cast<QRadioButton*>(b) && b->window() == window)
            out += QStringLiteral(" [%1 %2]").arg(b->objectName(), Plain(b->text()));
    out += u'\n';
    fprintf(stderr, "%s", out.toUtf8().constData());
}

bool Explorer::KnownPair(double code, const QString& name) const
{
    // Zero and a blank name are what an unfilled field shows, so they prove nothing. Otherwise the
    // code and the trimmed name must agree within the same master; a code from one and a name from
    // another do not match.
    if (code == 0 || name.trimmed().isEmpty()) return false;
    for (const auto& m : masters_) {
        const auto it = m.find(code);
        if (it != m.end() && it->second == name.trimmed()) return true;
    }
    return false;
}

std::vector<Explorer::Candidate> Explorer::FindCandidates(QWidget* window,
                                                          const std::vector<kl_mst::CodeField*>& fields,
                                                          const std::vector<kl_mst::CodeColumn*>& columns) const
{
    std::set<const QWidget*> covered;
    for (kl_mst::CodeField* f : fields) {
        covered.insert(f->NumberControl());
        if (f->NameControl()) covered.insert(f->NameControl());
    }
    std::vector<Candidate> found;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (covered.count(w) || w->window() != window) continue;
        const bool number = IsNumberControl(w);
        if (!number && !IsTextControl(w)) continue;
        if (ReadOnly(w)) continue;
        // A control can be built from inner widgets, such as the editor inside a number field;
        // those inside a covered control are part of it and must not be reported separately.
        bool coveredAncestor = false;
        for (const QWidget* c : covered)
            if (c->isAncestorOf(w)) coveredAncestor = true;
        if (coveredAncestor) continue;
        const QString label = LabelOf(w, window);
        QWidget* right = RightNeighbour(w, window);
        const QString kind = KindWord(label);
        QString why;
        // A number control needs only one hint in its label, a word for code or a kind, while a
        // text control needs both. Where the label does not decide, the contents may: a value of
        // 13 beside the very name a master gives to 13 marks the control whatever its label.
        if (number && (SaysCode(label) || !kind.isEmpty())) why = QStringLiteral("number labelled 「%1」").arg(label);
        else if (!number && SaysCode(label) && !kind.isEmpty()) why = QStringLiteral("text labelled 「%1」").arg(label);
        else if (right && KnownPair(NumberIn(w), TextOf(right)))
            why =
                QStringLiteral("%1 beside its master's name 「%2」").arg(TextOf(w).trimmed(), TextOf(right).trimmed());
        if (why.isEmpty()) continue;
        found.push_back(
            {w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName(), kind,
             why});
    }
    for (grid::SpreadGrid* g : window->findChildren<grid::SpreadGrid*>()) {
        if (g->window() != window) continue;
        std::set<int> coveredCols;
        for (kl_mst::CodeColumn* c : columns)
            if (c->Grid() == g) {
                coveredCols.insert(c->CodeCol());
                coveredCols.insert(c->NameCol());
            }
        for (int col = 1; col <= g->MaxCols(); ++col) {
            if (coveredCols.count(col) || g->model()->colHidden(col) || !ColumnTakesInput(*g, col)) continue;
            const QString heading = Heading(*g, col);
            const QString next = col < g->MaxCols() ? Heading(*g, col + 1) : QString();
            // The kind may stand only in the next heading, as when a bare code column is followed
            // by the column for its name. The last column has no neighbour and relies on its own
            // heading.
            const QString kind = KindWord(heading).isEmpty() ? KindWord(next) : KindWord(heading);
            QString why;
            if (SaysCode(heading) && !kind.isEmpty())
                why = QStringLiteral("column headed 「%1」 (next 「%2」)").arg(heading, next);
            else if (!KindWord(heading).isEmpty() && SaysNumber(heading))
                why = QStringLiteral("column headed 「%1」").arg(heading);
            else
                for (int row = 1; row <= std::min(g->MaxRows(), 20) && col < g->MaxCols(); ++row) {
                    bool ok = false;
                    // A blank or non-numeric cell fails the conversion and is passed over. One
                    // matching row among the first 20 is enough, and the search stops there.
                    const double code = kelst::CellText(*g, col, row).toDouble(&ok);
                    if (ok && KnownPair(code, kelst::CellText(*g, col + 1, row))) {
                        why = QStringLiteral("column of codes beside their masters' names (row %1)").arg(row);
                        break;
                    }
                }
            if (why.isEmpty()) continue;
            found.push_back({GridName(g, col), kind, why});
        }
    }
    return found;
}

QString Explorer::Heading(const grid::SpreadGrid& g, int col)
{
    QStringList parts;
    // Bands with no text are left out, so a heading of "A" over "B" becomes "A/B" and "A" over a
    // blank stays "A".
    for (int band = 0; band < g.ColHeaderRows(); ++band)
        if (const QString t = Plain(g.HeaderText(col, band)); !t.isEmpty()) parts << t;
    return parts.join(u'/');
}

// Left-out entries are compared with the start of this text, so changing its form breaks them. An
// entry that runs up to the bracket fixes the column: "g 列1「" matches column 1 and not column 12.
QString Explorer::GridName(const grid::SpreadGrid* g, int col)
{
    return QStringLiteral("%1 列%2「%3」").arg(g->objectName()).arg(col).arg(Heading(*g, col));
}

bool Explorer::ColumnTakesInput(const grid::SpreadGrid& g, int col)
{
    if (g.OperationMode() != grid::kModeNormal) return false;
    // Where there are rows, the cells decide: one of the first five taking input is enough, and
    // the column style is not consulted. The style serves only for an empty grid, which has no
    // cell to ask.
    if (g.MaxRows() >= 1) {
        for (int row = 1; row <= std::min(g.MaxRows(), 5); ++row)
            if (g.takesInput(col, row)) return true;
        return false;
    }
    const grid::CellStyle& s = g.model()->columnStyle(col);
    return !s.lock && (s.type == grid::kTypeEdit || s.type == grid::kTypeNumber || s.type == grid::kTypeFloat);
}

// The window must match exactly, the control only by its beginning, and the first matching entry
// wins. The result points into leftOut_ and is null when nothing matches.
const LeftOut* Explorer::LeftOutOf(const QString& window, const QString& control) const
{
    for (const LeftOut& l : leftOut_)
        if (QString::fromUtf8(l.window) == window && control.startsWith(QString::fromUtf8(l.control))) return &l;
    return nullptr;
}

}  // namespace codefields
