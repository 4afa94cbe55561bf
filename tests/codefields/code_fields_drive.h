#pragma once
// The explorer of the code-field test: opens a window, finds its code fields (and the
// controls that look like code fields without being one), drives each as the user
// does and keeps the table of what it found with the faults.

#include "grid_cells.h"
#include "key_events.h"

#include "common/form_utilities.h"
#include "common/grid_text.h"
#include "common/master_file_names.h"
#include "common/runtime_state.h"
#include "kit/field_guard.h"
#include "masters/code_field.h"
#include "masters/code_pair.h"
#include "platform/controls/number_field.h"
#include "platform/controls/text_field.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"
#include "platform/vb/variant.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace codefields {

// ---- the files of the application folder ----------------------------------------------

// Every file under the folder with its bytes; the stamp and size tell a file that may
// have changed from one that cannot have (its bytes are then compared).
class Files {
public:
    struct File {
        qint64 size = 0;
        qint64 stamp = 0;
        QByteArray bytes;
    };

    static std::map<QString, File> Read(const QString& root, bool withBytes)
    {
        std::map<QString, File> files;
        QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The trash and the window places are not data (a place is kept on every close).
            if (path.contains(QStringLiteral("/home/"))) continue;
            const QFileInfo info(path);
            File f;
            f.size = info.size();
            struct stat st {};
            if (::stat(QFile::encodeName(path).constData(), &st) == 0)
                f.stamp = static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
            if (withBytes) f.bytes = testsupport::readBytes(path);
            files.emplace(QDir(root).relativeFilePath(path), std::move(f));
        }
        return files;
    }

    explicit Files(QString root) : root_(std::move(root)) { Take(); }

    // The files as they are now become the ones compared against.
    void Take() { files_ = Read(root_, true); }

    // The files that differ from those taken, byte for byte (added and removed ones too).
    QStringList Changed() const
    {
        QStringList changed;
        const std::map<QString, File> now = Read(root_, false);
        for (const auto& [name, f] : now) {
            const auto was = files_.find(name);
            if (was == files_.end()) {
                changed << name + QStringLiteral(" (made)");
                continue;
            }
            if (f.size == was->second.size && f.stamp == was->second.stamp &&
                testsupport::readBytes(root_ + u'/' + name) == was->second.bytes)
                continue;
            if (testsupport::readBytes(root_ + u'/' + name) != was->second.bytes) changed << name;
        }
        for (const auto& [name, f] : files_)
            if (!now.count(name)) changed << name + QStringLiteral(" (removed)");
        return changed;
    }

    // Puts the files back as they were taken.
    void Restore() const
    {
        const std::map<QString, File> now = Read(root_, false);
        for (const auto& [name, f] : now)
            if (!files_.count(name)) QFile::remove(root_ + u'/' + name);
        for (const auto& [name, f] : files_) {
            const QString path = root_ + u'/' + name;
            if (QFileInfo::exists(path) && testsupport::readBytes(path) == f.bytes) continue;
            QDir().mkpath(QFileInfo(path).absolutePath());
            testsupport::writeBytes(path, f.bytes);
        }
    }

private:
    QString root_;
    std::map<QString, File> files_;
};

// ---- words --------------------------------------------------------------------------

inline QString Plain(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    text.remove(u' ');
    text.remove(u'　');
    text.remove(u'&');
    return text;
}

// What says a control takes a code: the word for a code, and the words of what the
// masters name (a municipality, a prefecture, an appraiser, an era, a block).
inline bool SaysCode(const QString& text)
{
    return text.contains(QStringLiteral("コード")) || text.contains(QStringLiteral("ｺｰﾄﾞ"));
}
inline QString KindWord(const QString& text)
{
    static const char16_t* words[] = {u"市区町村", u"市町村", u"県",     u"鑑定士",   u"評価員", u"和暦",
                                      u"元号",     u"年号",   u"分科会", u"ブロック", u"ﾌﾞﾛｯｸ"};
    for (const char16_t* w : words)
        if (text.contains(QString::fromUtf16(w))) return QString::fromUtf16(w);
    return QString();
}
inline bool SaysNumber(const QString& text)
{
    return text.contains(u'№') || text.contains(QStringLiteral("NO")) || text.contains(QStringLiteral("No")) ||
           text.contains(QStringLiteral("ＮＯ")) || text.contains(QStringLiteral("番号"));
}

inline QString KindName(kl_mst::CodeKind kind)
{
    switch (kind) {
    case kl_mst::CodeKind::Municipality: return QStringLiteral("市区町村");
    case kl_mst::CodeKind::Prefecture: return QStringLiteral("県");
    case kl_mst::CodeKind::Era: return QStringLiteral("和暦");
    case kl_mst::CodeKind::Appraiser: return QStringLiteral("鑑定士");
    case kl_mst::CodeKind::Block: return QStringLiteral("ブロック");
    }
    return QString();
}

// ---- controls -----------------------------------------------------------------------

inline QString TextOf(const QWidget* w)
{
    if (!w) return QString();
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
    if (auto* t = qobject_cast<const controls::TextField*>(w)) return t->Text();
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(w)) return s->text();
    return QString();
}

// A control the user types a number into.
inline bool IsNumberControl(const QWidget* w)
{
    return qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const controls::NumberField*>(w);
}

// A control the user types a text into (a text field as a whole, not its editor).
inline bool IsTextControl(const QWidget* w)
{
    if (qobject_cast<const controls::TextField*>(w)) return true;
    auto* e = qobject_cast<const QLineEdit*>(w);
    if (!e || qobject_cast<const controls::NumberField*>(w)) return false;
    for (QWidget* p = e->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<QComboBox*>(p) || qobject_cast<grid::SpreadGrid*>(p) ||
            qobject_cast<controls::TextField*>(p))
            return false;
    return true;
}

inline bool IsInputControl(const QWidget* w)
{
    return IsNumberControl(w) || IsTextControl(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const grid::SpreadGrid*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QTextEdit*>(w);
}

inline bool ReadOnly(const QWidget* w)
{
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->isReadOnly();
    if (auto* t = qobject_cast<const controls::TextField*>(w)) return !t->lineEdit() || t->lineEdit()->isReadOnly();
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(w)) return s->isReadOnly();
    return false;
}

// Shows the tab page (and stacked page) holding the control.
inline void ShowPageOf(QWidget* control)
{
    for (QWidget *child = control, *p = control->parentWidget(); p; child = p, p = p->parentWidget()) {
        if (auto* stack = qobject_cast<QStackedWidget*>(p)) {
            if (stack->indexOf(child) >= 0 && stack->currentWidget() != child) {
                if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget())) tabs->setCurrentWidget(child);
                else stack->setCurrentWidget(child);
            }
        }
    }
    QCoreApplication::processEvents();
}

// Every page of every tab is laid out once, so that each label and control has its
// place (a page never shown has none); the pages first shown come back.
inline void LayOutAllPages(QWidget* window)
{
    for (QStackedWidget* stack : window->findChildren<QStackedWidget*>()) {
        const int current = stack->currentIndex();
        auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget());
        for (int i = 0; i < stack->count(); ++i) {
            if (tabs) tabs->setCurrentIndex(i);
            else stack->setCurrentIndex(i);
            QCoreApplication::processEvents();
        }
        if (tabs) tabs->setCurrentIndex(current);
        else stack->setCurrentIndex(current);
        QCoreApplication::processEvents();
    }
}

inline QRect RectIn(const QWidget* w, const QWidget* window)
{
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

// The label of a control: a label whose buddy it is, else the nearest label on its
// left on the same line with no other control between, else the label right above it.
inline QString LabelOf(QWidget* control, QWidget* window)
{
    const QList<QLabel*> labels = window->findChildren<QLabel*>();
    for (QLabel* l : labels)
        if (l->buddy() == control) return Plain(l->text());
    const QRect c = RectIn(control, window);
    QLabel* left = nullptr;
    int leftGap = 301;
    QLabel* above = nullptr;
    int aboveGap = 31;
    for (QLabel* l : labels) {
        if (Plain(l->text()).isEmpty() || l->window() != control->window()) continue;
        const QRect r = RectIn(l, window);
        if (r.isEmpty()) continue;
        const bool sameLine = r.top() < c.bottom() && r.bottom() > c.top();
        if (sameLine && r.right() <= c.left() + 2 && c.left() - r.right() < leftGap) {
            left = l;
            leftGap = c.left() - r.right();
        }
        const bool overColumn = r.left() < c.right() && r.right() > c.left();
        if (overColumn && r.bottom() <= c.top() + 2 && c.top() - r.bottom() < aboveGap) {
            above = l;
            aboveGap = c.top() - r.bottom();
        }
    }
    if (left) {
        // Another control between the label and this one: the label is that one's.
        const QRect lr = RectIn(left, window);
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (w == control || !IsInputControl(w) || w->isAncestorOf(control) || control->isAncestorOf(w)) continue;
            const QRect r = RectIn(w, window);
            if (r.isEmpty() || !(r.top() < c.bottom() && r.bottom() > c.top())) continue;
            if (r.left() >= lr.right() - 2 && r.right() <= c.left() + 2) {
                left = nullptr;
                break;
            }
        }
    }
    if (left) return Plain(left->text());
    if (above) return Plain(above->text());
    return QString();
}

// The control right of a number on its line (where its name is shown).
inline QWidget* RightNeighbour(QWidget* control, QWidget* window)
{
    const QRect c = RectIn(control, window);
    QWidget* best = nullptr;
    int gap = 41;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w == control || control->isAncestorOf(w) || w->isAncestorOf(control)) continue;
        if (!IsTextControl(w) && !qobject_cast<QLabel*>(w)) continue;
        const QRect r = RectIn(w, window);
        if (r.isEmpty() || !(r.top() < c.bottom() && r.bottom() > c.top())) continue;
        if (r.left() >= c.right() - 2 && r.left() - c.right() < gap) {
            best = w;
            gap = r.left() - c.right();
        }
    }
    return best;
}

inline double NumberIn(const QWidget* w)
{
    if (auto* s = qobject_cast<const QSpinBox*>(w)) return s->value();
    if (auto* d = qobject_cast<const QDoubleSpinBox*>(w)) return d->value();
    if (auto* n = qobject_cast<const controls::NumberField*>(w)) return n->Value();
    bool ok = false;
    const double v = TextOf(w).trimmed().toDouble(&ok);
    return ok ? v : 0;
}

// ---- the explorer -------------------------------------------------------------------

// A field left out of the rule: its window, its control (or grid and column) and why.
struct LeftOut {
    const char* window;
    const char* control;
    const char* reason;
};

// An owner's command that shows a dialog only that window opens.
struct NestedDialog {
    const char* owner;    // the window (or dialog class) that shows it
    const char* command;  // tool id of its command, or object name of its button
    const char* dialog;   // the class of the dialog shown
};

class Explorer {
public:
    struct Row {
        QString window;
        QString control;
        QString kind;
        QString master;
        QString how;
        QStringList faults;
    };

    Explorer(const QString& appFolder, std::vector<LeftOut> leftOut, std::vector<NestedDialog> nested)
        : files_(appFolder), pristine_(appFolder), leftOut_(std::move(leftOut)), nested_(std::move(nested))
    {
        pristineState_ = kelst::State();
        const kelst::RuntimeState& st = kelst::State();
        for (const QString& m :
             {kelst::CodeMasterFilePath(st.CodeFolder, 1), kelst::CodeMasterFilePath(st.CodeFolder, 2),
              kelst::CodeMasterFilePath(st.CodeFolder, 3, st.CurrentPrefectureCode),
              kelst::CodeMasterFilePath(st.CodeFolder, 4, st.CurrentPrefectureCode),
              kelst::CodeMasterFilePath(st.CodeFolder, 5, st.CurrentPrefectureCode)})
            masters_.push_back(kl_mst::MasterNames(m));
    }

    // Opens the named window with open (false: the registry refused) and examines
    // every window and dialog it shows; then everything it left open goes, and the
    // files and the shared state are put back.
    void Open(const QString& name, const std::function<bool()>& open, bool showsNoWindow = false)
    {
        before_.clear();
        for (QWidget* w : QApplication::topLevelWidgets()) before_.insert(w);
        examinedInOpen_ = 0;
        context_ = name;
        ui::modal::reset();
        Arm();
        if (!open()) Fault(name, QString(), QStringLiteral("the registry did not open it"));
        QCoreApplication::processEvents();
        for (QWidget* w : NewWindows()) {
            const QString cls = QString::fromLatin1(w->metaObject()->className());
            if (!examined_.count(w)) Examine(w, examinedInOpen_ == 0 ? name : name + QStringLiteral(" › ") + cls);
        }
        if (examinedInOpen_ == 0 && !showsNoWindow)
            Fault(name, QString(), QStringLiteral("opened no window to examine"));
        if (examinedInOpen_ == 0) rows_.push_back({name, QStringLiteral("(no window of its own)"), {}, {}, {}, {}});
        CloseAll();
    }

    // Each dialog only another window shows was reached through its owner's command.
    void CheckNestedDialogs()
    {
        for (const NestedDialog& n : nested_)
            if (!reachedDialogs_.count(QString::fromUtf8(n.dialog)))
                Fault(QString::fromUtf8(n.owner) + QStringLiteral(" › ") + QString::fromUtf8(n.dialog), QString(),
                      QStringLiteral("not shown by its owner's command %1").arg(QString::fromUtf8(n.command)));
    }

    const std::vector<Row>& Rows() const { return rows_; }
    const QStringList& Faults() const { return faults_; }

    QString Table() const
    {
        QString t =
            QStringLiteral("| window | control | kind | master | found as | result |\n|---|---|---|---|---|---|\n");
        for (const Row& r : rows_)
            t += QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 |\n")
                     .arg(r.window, r.control, r.kind, r.master, r.how,
                          r.faults.isEmpty() ? QStringLiteral("ok")
                                             : QStringLiteral("FAILS: ") + r.faults.join(QStringLiteral("; ")));
        return t;
    }

private:
    // ---- windows ----

    // The top-level windows shown since the window was opened.
    std::vector<QWidget*> NewWindows() const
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

    // Every dialog shown from now on goes to the examiner (each class once); a dialog
    // shown while a field is driven is only noted (a command that should not have run).
    void Arm()
    {
        ui::modal::drive([this](QWidget& dialog) {
            Arm();
            const QString cls = QString::fromLatin1(dialog.metaObject()->className());
            if (driving_) {
                dialogsWhileDriving_ << cls;
                return;
            }
            reachedDialogs_.insert(cls);
            if (examined_.count(&dialog) || examinedClasses_.count(cls)) return;
            Examine(&dialog, examinedInOpen_ == 0 ? context_ : context_ + QStringLiteral(" › ") + cls);
        });
    }

    void CloseAll()
    {
        driving_ = false;
        ui::modal::reset();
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
            std::vector<QPointer<QWidget>> left;
            for (QWidget* w : opened)
                if (!ownedByAnotherOpened(w)) left.emplace_back(w);
            for (const QPointer<QWidget>& w : left)
                if (w) delete w.data();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
        examined_.clear();
        ui::script::reset();
        kelst::State() = pristineState_;
        pristine_.Restore();
    }

    // ---- one window ----

    void Examine(QWidget* window, const QString& label)
    {
        examined_.insert(window);
        examinedClasses_.insert(QString::fromLatin1(window->metaObject()->className()));
        ++examinedInOpen_;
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
            if (const LeftOut* l = LeftOutOf(label, c.name)) {
                row.how = QStringLiteral("left out: ") + QString::fromUtf8(l->reason);
            } else {
                row.faults << QStringLiteral("takes a code but is not the code field (%1)").arg(c.why);
                faults_
                    << QStringLiteral("%1: %2 takes a code but is not the code field (%3)").arg(label, c.name, c.why);
            }
            rows_.push_back(row);
        }
        if (rows_.size() == firstRow) rows_.push_back({label, QStringLiteral("(no code field)"), {}, {}, {}, {}});
        if (alive) RunNestedCommands(window, label);
    }

    void RunNestedCommands(QWidget* window, const QString& label)
    {
        const QString cls = QString::fromLatin1(window->metaObject()->className());
        for (const NestedDialog& n : nested_) {
            if (QString::fromUtf8(n.owner) != cls && QString::fromUtf8(n.owner) != label) continue;
            if (reachedDialogs_.count(QString::fromUtf8(n.dialog))) continue;
            const QString saved = context_;
            context_ = label;
            ui::script::reset();
            if (!RunCommandNamed(window, QString::fromUtf8(n.command)))
                Fault(label, QString(), QStringLiteral("has no command %1").arg(QString::fromUtf8(n.command)));
            QCoreApplication::processEvents();
            context_ = saved;
        }
    }

    static bool RunCommandNamed(QWidget* window, const QString& id)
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

    // Every input control with its label, and every grid column with its heading (to
    // see what the search below looks at).
    static void Dump(QWidget* window, const QString& label)
    {
        QString out = QStringLiteral("=== %1 (%2) \"%3\"\n")
                          .arg(label, QString::fromLatin1(window->metaObject()->className()), window->windowTitle());
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (w->window() != window || (!IsNumberControl(w) && !IsTextControl(w))) continue;
            QWidget* right = RightNeighbour(w, window);
            out += QStringLiteral("  %1 %2 label「%3」 value「%4」 right「%5」%6%7%8\n")
                       .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), LabelOf(w, window),
                            TextOf(w), right ? TextOf(right) : QString(),
                            w->isVisibleTo(window) ? QString() : QStringLiteral(" hidden"),
                            ReadOnly(w) ? QStringLiteral(" read-only") : QString(),
                            w->isEnabled() ? QString() : QStringLiteral(" disabled"));
        }
        for (grid::SpreadGrid* g : window->findChildren<grid::SpreadGrid*>()) {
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
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
            if (!qobject_cast<QCheckBox*>(b) && !qobject_cast<QRadioButton*>(b) && b->window() == window)
                out += QStringLiteral(" [%1 %2]").arg(b->objectName(), Plain(b->text()));
        out += u'\n';
        fprintf(stderr, "%s", out.toUtf8().constData());
    }

    // ---- looking without the code field ----

    struct Candidate {
        QString name;
        QString kind;
        QString why;
    };

    bool KnownPair(double code, const QString& name) const
    {
        if (code == 0 || name.trimmed().isEmpty()) return false;
        for (const auto& m : masters_) {
            const auto it = m.find(code);
            if (it != m.end() && it->second == name.trimmed()) return true;
        }
        return false;
    }

    std::vector<Candidate> FindCandidates(QWidget* window, const std::vector<kl_mst::CodeField*>& fields,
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
            bool coveredAncestor = false;
            for (const QWidget* c : covered)
                if (c->isAncestorOf(w)) coveredAncestor = true;
            if (coveredAncestor) continue;
            const QString label = LabelOf(w, window);
            QWidget* right = RightNeighbour(w, window);
            const QString kind = KindWord(label);
            QString why;
            if (number && (SaysCode(label) || !kind.isEmpty()))
                why = QStringLiteral("number labelled 「%1」").arg(label);
            else if (!number && SaysCode(label) && !kind.isEmpty())
                why = QStringLiteral("text labelled 「%1」").arg(label);
            else if (right && KnownPair(NumberIn(w), TextOf(right)))
                why = QStringLiteral("%1 beside its master's name 「%2」")
                          .arg(TextOf(w).trimmed(), TextOf(right).trimmed());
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
                const QString kind = KindWord(heading).isEmpty() ? KindWord(next) : KindWord(heading);
                QString why;
                if (SaysCode(heading) && !kind.isEmpty())
                    why = QStringLiteral("column headed 「%1」 (next 「%2」)").arg(heading, next);
                else if (!KindWord(heading).isEmpty() && SaysNumber(heading))
                    why = QStringLiteral("column headed 「%1」").arg(heading);
                else
                    for (int row = 1; row <= std::min(g->MaxRows(), 20) && col < g->MaxCols(); ++row) {
                        bool ok = false;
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

    static QString Heading(const grid::SpreadGrid& g, int col)
    {
        QStringList parts;
        for (int band = 0; band < g.ColHeaderRows(); ++band)
            if (const QString t = Plain(g.HeaderText(col, band)); !t.isEmpty()) parts << t;
        return parts.join(u'/');
    }

    static QString GridName(const grid::SpreadGrid* g, int col)
    {
        return QStringLiteral("%1 列%2「%3」").arg(g->objectName()).arg(col).arg(Heading(*g, col));
    }

    static bool ColumnTakesInput(const grid::SpreadGrid& g, int col)
    {
        if (g.OperationMode() != grid::kModeNormal) return false;
        if (g.MaxRows() >= 1) {
            for (int row = 1; row <= std::min(g.MaxRows(), 5); ++row)
                if (g.takesInput(col, row)) return true;
            return false;
        }
        const grid::CellStyle& s = g.model()->columnStyle(col);
        return !s.lock && (s.type == grid::kTypeEdit || s.type == grid::kTypeNumber || s.type == grid::kTypeFloat);
    }

    const LeftOut* LeftOutOf(const QString& window, const QString& control) const
    {
        for (const LeftOut& l : leftOut_)
            if (QString::fromUtf8(l.window) == window && control.startsWith(QString::fromUtf8(l.control))) return &l;
        return nullptr;
    }

    // ---- driving ----

    void Fault(const QString& window, const QString& control, const QString& what)
    {
        faults_ << (control.isEmpty() ? window + QStringLiteral(": ") + what
                                      : window + QStringLiteral(": ") + control + QStringLiteral(": ") + what);
        if (!rows_.empty() && rows_.back().window == window && rows_.back().control == control)
            rows_.back().faults << what;
        else if (control.isEmpty()) rows_.push_back({window, QStringLiteral("(window)"), {}, {}, {}, {what}});
    }

    // A command of the window to run right after a code is typed: the one that acts on
    // what the fields hold (save, print, read …) before any other; a tool-bar command
    // if the window has one, else a button.
    struct Command {
        QPointer<QAction> action;
        QPointer<QAbstractButton> button;
        QString caption;
        explicit operator bool() const { return action || button; }
        void Run() const
        {
            if (action) action->trigger();
            else if (button) testsupport::clickInto(button);
        }
    };

    // A command run right after an unknown code is held: it says the code's box, once,
    // and nothing else.
    template <typename Fault>
    void CommandSaysOnce(const Command& command, const QString& unknownBox, const QString& what, Fault& fault)
    {
        if (!command) return;
        ui::script::reset();
        command.Run();
        Settle();
        if (Count(unknownBox) != 1 || ui::script::prompts().size() != 1)
            fault(what + QStringLiteral("then the command said ") + Prompts());
    }

    static int Rank(const QString& caption)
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

    static Command ChooseCommand(QWidget* window)
    {
        Command best;
        int bestRank = 1000;
        for (QAction* a : window->findChildren<QAction*>()) {
            const QString id = a->objectName();
            if (!id.startsWith(QStringLiteral("ID_")) || kelst::IsLeavingCommand(id) || !a->isEnabled() || a->menu())
                continue;
            const int rank = Rank(a->text() + id);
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
            if (auto* t = qobject_cast<QToolButton*>(b); t && t->defaultAction()) continue;
            const QString caption = Plain(b->text());
            static const char16_t* leaving[] = {u"戻る", u"閉じる", u"キャンセル", u"終了", u"中止"};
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

    // Another control of the window to click (not a code field's): a text or number
    // field, a list, a grid.
    static QWidget* OtherControl(QWidget* window, const std::set<const QWidget*>& codeControls)
    {
        QWidget* fallback = nullptr;
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (!w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::ClickFocus) || w->window() != window)
                continue;
            if (!IsTextControl(w) && !IsNumberControl(w) && !qobject_cast<QPlainTextEdit*>(w) &&
                !qobject_cast<QTextEdit*>(w))
                continue;
            bool code = false;
            for (const QWidget* c : codeControls)
                if (c == w || c->isAncestorOf(w) || w->isAncestorOf(c)) code = true;
            if (code) continue;
            if (!ReadOnly(w)) return w;
            if (!fallback) fallback = w;
        }
        return fallback;
    }

    static std::set<const QWidget*> CodeControls(QWidget* window)
    {
        std::set<const QWidget*> controls;
        for (kelst::FieldGuard* g : kelst::FieldGuards(window)) {
            controls.insert(g->Field());
            if (auto* f = qobject_cast<kl_mst::CodeField*>(g); f && f->NameControl()) controls.insert(f->NameControl());
        }
        return controls;
    }

    static void Settle()
    {
        for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
    }

    static bool Typeable(QWidget* control, double code)
    {
        if (auto* s = qobject_cast<QSpinBox*>(control)) return code >= s->minimum() && code <= s->maximum();
        if (auto* n = qobject_cast<controls::NumberField*>(control)) {
            const controls::NumberPattern p = controls::NumberPattern::parse(n->Format());
            if (p.wholeDigits > 0 && code >= std::pow(10.0, p.wholeDigits)) return false;
            if (n->MaxValue() > n->MinValue() && (code < n->MinValue() || code > n->MaxValue())) return false;
            return true;
        }
        if (auto* t = qobject_cast<controls::TextField*>(control))
            return t->lineEdit() && QString::number(code).size() <= t->lineEdit()->maxLength();
        if (auto* e = qobject_cast<QLineEdit*>(control)) return QString::number(code).size() <= e->maxLength();
        return true;
    }

    static void TypeCode(QWidget* number, double code)
    {
        number->window()->activateWindow();
        QApplication::setActiveWindow(number->window());
        number->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        if (auto* s = qobject_cast<QAbstractSpinBox*>(number)) s->clear();
        else if (auto* t = qobject_cast<controls::TextField*>(number)) t->lineEdit()->clear();
        else if (auto* e = qobject_cast<QLineEdit*>(number)) e->clear();
        const QString digits = QString::number(code, 'f', 0);
        for (QChar d : digits) {
            QWidget* keys = QApplication::focusWidget();
            if (!keys) keys = number;
            testsupport::key(keys, Qt::Key_0 + d.digitValue(), QString(d));
        }
    }

    // ClickOut: a grid's code typed into its cell's open editor, then a click on a
    // control outside the grid.
    enum class Leave { Tab, Enter, Click, Command, ClickOut };
    static QString LeaveName(Leave l)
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

    // What the user's last step left behind that must not be: a window shown, a box
    // other than the one expected, a file written, the window gone.
    struct Watch {
        int modal = ui::modal::shownCount();
        size_t windows = 0;
    };

    int Count(const QString& text) const
    {
        int n = 0;
        for (const QString& p : ui::script::prompts()) n += p == text;
        return n;
    }
    static int CountContaining(const QString& text)
    {
        int n = 0;
        for (const QString& p : ui::script::prompts()) n += p.contains(text);
        return n;
    }
    static QString Prompts()
    {
        QStringList all;
        for (const QString& p : ui::script::prompts()) all << QStringLiteral("「") + p + QStringLiteral("」");
        return all.isEmpty() ? QStringLiteral("no box") : all.join(u' ');
    }

    QStringList NothingRan(const QPointer<QWidget>& window, int modal, size_t windows) const
    {
        QStringList wrong;
        if (!window) wrong << QStringLiteral("the window closed");
        if (ui::modal::shownCount() != modal || !dialogsWhileDriving_.isEmpty())
            wrong << QStringLiteral("a dialog was shown (%1)").arg(dialogsWhileDriving_.join(u','));
        if (NewWindows().size() > windows) wrong << QStringLiteral("a window was opened");
        if (const QStringList changed = files_.Changed(); !changed.isEmpty())
            wrong << QStringLiteral("files written: ") + changed.join(QStringLiteral(", "));
        return wrong;
    }

    void DriveField(QWidget* window, const QString& label, kl_mst::CodeField* f)
    {
        QWidget* number = f->NumberControl();
        QWidget* name = f->NameControl();
        const QString master = f->Master();
        Row row{
            label, number->objectName(), KindName(f->Kind()), QFileInfo(master).fileName(), QStringLiteral("CodeField"),
            {}};
        rows_.push_back(row);
        const QString control = row.control;
        auto fault = [&](const QString& what) { Fault(label, control, what); };

        ShowPageOf(number);
        if (!number->isVisible() || !number->isEnabled()) {
            rows_.back().how += QStringLiteral(" (not driven: ") +
                                (number->isVisible() ? QStringLiteral("disabled") : QStringLiteral("hidden")) +
                                QStringLiteral(" when the window opens)");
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

        auto reset = [&] {
            driving_ = true;
            f->SetPair(a, nameA);
            Settle();
            ui::script::reset();
            dialogsWhileDriving_.clear();
        };
        auto leave = [&](Leave how) {
            QWidget* keys = QApplication::focusWidget() ? QApplication::focusWidget() : number;
            switch (how) {
            case Leave::Tab: testsupport::key(keys, Qt::Key_Tab); break;
            case Leave::Enter: testsupport::key(keys, Qt::Key_Return, QStringLiteral("\r")); break;
            case Leave::Click:
                if (otherAlive) testsupport::clickInto(otherAlive);
                break;
            case Leave::Command: command.Run(); break;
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
            if (CountContaining(QStringLiteral("登録されていません")) +
                    CountContaining(QStringLiteral("一致しません")) >
                0)
                fault(what + QStringLiteral("said ") + Prompts());
            if (f->Holding() || f->TakenCode() != b) fault(what + QStringLiteral("not taken"));
        }
        if (!alive) return;

        // An unknown code, left each way and followed by the command, or the command
        // right after it: said once each time, the name emptied, the user back at the
        // field, held, and nothing run or written.
        reset();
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
            if (Count(unknownBox) != 1 || ui::script::prompts().size() != 1)
                fault(what + QStringLiteral("said ") + Prompts() + QStringLiteral(", not once 「") + unknownBox +
                      QStringLiteral("」"));
            if (name && !TextOf(name).trimmed().isEmpty())
                fault(what + QStringLiteral("name 「%1」 still shown").arg(TextOf(name)));
            QWidget* focus = QApplication::focusWidget();
            if (!focus || (focus != number && !number->isAncestorOf(focus)))
                fault(what + QStringLiteral("the focus is on %1, not back at the field")
                                 .arg(focus ? focus->objectName() : QStringLiteral("nothing")));
            if (!f->Holding()) fault(what + QStringLiteral("not held"));
            if (how != Leave::Command) CommandSaysOnce(command, unknownBox, what, fault);
            for (const QString& w : NothingRan(alive, watch.modal, watch.windows)) fault(what + w);
            files_.Restore();
        }
        if (!alive) return;

        // A name beside the code that is not its name (typed or pasted where the user
        // can type the name): the command says so and runs nothing.
        const bool nameTyped = name && !ReadOnly(name) && name->isEnabled() &&
                               (qobject_cast<QLineEdit*>(name) || qobject_cast<controls::TextField*>(name));
        if (nameTyped && command) {
            reset();
            const Watch watch{ui::modal::shownCount(), NewWindows().size()};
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
        if (alive) reset();
        driving_ = false;
        ui::script::reset();
    }

    void DriveColumn(QWidget* window, const QString& label, kl_mst::CodeColumn* c)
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
        const QString codeWas = kelst::CellText(*g, col, r);
        const QString nameWas = nameCol > 0 ? kelst::CellText(*g, nameCol, r) : QString();
        // The cell a click goes to: the next one on the row the user can reach.
        int otherCol = 0;
        for (int i = 1; i <= g->MaxCols() && otherCol == 0; ++i)
            if (i != col && i != nameCol && !g->model()->colHidden(i) && g->takesInput(i, r)) otherCol = i;
        if (otherCol == 0 && nameCol > 0) otherCol = nameCol;
        // A control outside the grid to click.
        QPointer<QWidget> outside = OtherControl(window, CodeControls(window));

        auto reset = [&] {
            driving_ = true;
            if (g->isEditing()) g->finishEditing();
            g->SetText(col, r, vb::Variant(QString::number(a)));
            if (nameCol > 0) g->SetText(nameCol, r, vb::Variant(nameA));
            Settle();
            ui::script::reset();
            dialogsWhileDriving_.clear();
        };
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
                testsupport::key(QApplication::focusWidget() ? QApplication::focusWidget() : g,
                                 Qt::Key_0 + d.digitValue(), QString(d));
        };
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
                fault(what +
                      QStringLiteral("name shown 「%1」, not 「%2」").arg(kelst::CellText(*g, nameCol, r), nameB));
            if (CountContaining(QStringLiteral("登録されていません")) +
                    CountContaining(QStringLiteral("一致しません")) >
                0)
                fault(what + QStringLiteral("said ") + Prompts());
        }
        if (!alive) return;

        reset();
        files_.Take();
        std::vector<Leave> unknownLeaves = leaves;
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

        if (strict && nameCol > 0 && command) {
            reset();
            const Watch watch{ui::modal::shownCount(), NewWindows().size()};
            g->SetText(nameCol, r, vb::Variant(nameB));
            command.Run();
            Settle();
            const QString what = QStringLiteral("code %1 beside the name 「%2」, then the command: ").arg(a).arg(nameB);
            if (CountContaining(QStringLiteral("一致しません")) != 1 || ui::script::prompts().size() != 1)
                fault(what + QStringLiteral("said ") + Prompts());
            for (const QString& w : NothingRan(alive, watch.modal, watch.windows)) fault(what + w);
            files_.Restore();
        }
        if (alive) {
            if (g->isEditing()) g->finishEditing();
            g->SetText(col, r, vb::Variant(codeWas));
            if (nameCol > 0) g->SetText(nameCol, r, vb::Variant(nameWas));
            Settle();
        }
        driving_ = false;
        ui::script::reset();
    }

    Files files_;
    Files pristine_;
    kelst::RuntimeState pristineState_;
    std::vector<LeftOut> leftOut_;
    std::vector<NestedDialog> nested_;
    std::vector<std::map<double, QString>> masters_;

    std::set<QWidget*> before_;
    std::set<QWidget*> examined_;
    std::set<QString> examinedClasses_;
    std::set<QString> reachedDialogs_;
    QString context_;
    int examinedInOpen_ = 0;
    bool driving_ = false;
    QStringList dialogsWhileDriving_;
    std::vector<Row> rows_;
    QStringList faults_;
};

}  // namespace codefields
