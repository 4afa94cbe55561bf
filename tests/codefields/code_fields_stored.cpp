// Pairs stored before the master renamed or dropped their codes, shown by the window with
// nothing typed: the settle every save, step, clear and close asks first lets them by;
// Enter, F2 then Esc or Enter, a double click and a cell passed through on a stored row of
// a grid take nothing; the window closes on them, nothing is said of them, and they stay
// as they were shown, which is what the window writes. The code a stored row shows typed
// again (its keys, then Enter or Tab) or pasted again is the user's, and looked up: a
// renamed one takes the master's name, a dropped one is said.

#include "code_fields_drive.h"

#include "grid_cells.h"
#include "key_events.h"

#include "common/grid_text.h"
#include "common/settings_files.h"
#include "kit/field_guard.h"
#include "masters/code_pair.h"
#include "platform/vb/variant.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileInfo>
#include <QKeyEvent>
#include <QRadioButton>

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace codefields {

namespace {

// The pair a stale record holds in one field or column, and where it is shown.
struct StoredPair {
    kl_mst::CodeField* field = nullptr;
    kl_mst::CodeColumn* column = nullptr;
    int row = 0;
    double code = 0;
    QString name;
    QString control;
    // The master's name of the code ("" for one it dropped).
    QString masterName;
};

QString StaleName(const QString& name) { return QStringLiteral("旧") + name; }

// What the user does on a stored row of a grid without changing it.
enum class Act { Enter, F2Esc, F2Enter, DoubleClick, PassThrough };

// The code a stored row shows given again by the user.
enum class Again { TypedEnter, TypedTab, Pasted };

QString AgainName(Again again)
{
    switch (again) {
    case Again::TypedEnter: return QStringLiteral("its code typed again, Enter");
    case Again::TypedTab: return QStringLiteral("its code typed again, Tab");
    case Again::Pasted: return QStringLiteral("its code pasted again");
    }
    return QString();
}

QString ActName(Act act)
{
    switch (act) {
    case Act::Enter: return QStringLiteral("Enter");
    case Act::F2Esc: return QStringLiteral("F2 then Esc");
    case Act::F2Enter: return QStringLiteral("F2 then Enter");
    case Act::DoubleClick: return QStringLiteral("a double click then Enter");
    case Act::PassThrough: return QStringLiteral("the cell passed through");
    }
    return QString();
}

// A code the master does not hold that the field can show.
double DroppedCode(const std::map<double, QString>& names, const std::function<bool(double)>& fits)
{
    for (double u : {999.0, 99.0, 9999.0, 98.0, 9.0, 99999.0, 8.0})
        if (!names.count(u) && fits(u)) return u;
    return 0;
}

// The first row of the column that can show a stored pair (one the user can type into);
// 0 none.
int StoredRow(const kl_mst::CodeColumn* c)
{
    const grid::SpreadGrid* g = c->Grid();
    for (int i = 1; i <= g->MaxRows(); ++i)
        if (g->takesInput(c->CodeCol(), i) && !g->model()->rowHidden(i)) return i;
    return 0;
}

// The button of the window that calls its record up, where Enter in the key goes on to
// none: the first shown by the words of a call-up.
QAbstractButton* CallUpButton(QWidget* window)
{
    for (const char16_t* word : {u"呼出", u"表示", u"読込"})
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
            if (b->window() == window && b->isVisible() && b->isEnabled() && !qobject_cast<QCheckBox*>(b) &&
                !qobject_cast<QRadioButton*>(b) && Plain(b->text()).contains(QString::fromUtf16(word)))
                return b;
    return nullptr;
}

}  // namespace

QString Explorer::FillGrids(QWidget* window, const std::vector<kl_mst::CodeColumn*>& columns)
{
    QPointer<QWidget> alive(window);
    const auto filled = [&] {
        return std::all_of(columns.begin(), columns.end(),
                           [](const kl_mst::CodeColumn* c) { return c->Grid()->isVisible() && StoredRow(c) != 0; });
    };
    for (kl_mst::CodeColumn* c : columns) ShowPageOf(c->Grid());
    const kelst::RuntimeState& st = kelst::State();
    const QString municipalities = kelst::CodeMasterFilePath(st.CodeFolder, 3, st.CurrentPrefectureCode);
    for (kelst::FieldGuard* key : kelst::FieldGuards(window)) {
        if (qobject_cast<kl_mst::CodeColumn*>(key)) continue;
        auto* field = qobject_cast<kl_mst::CodeField*>(key);
        QWidget* number = field ? field->NumberControl() : key->Field();
        if (!number || (!field && !IsNumberControl(number)) || !number->isVisible() || !number->isEnabled()) continue;
        // A key that is no code field reads a municipality's stored data by its number.
        const std::map<double, QString> records = kl_mst::MasterNames(field ? field->Master() : municipalities);
        if (records.empty()) continue;
        const double code = records.begin()->first;
        CallUp(window, number, code);
        if (!alive) return QString();
        QString how = QStringLiteral("%1 called up by %2").arg(code).arg(number->objectName());
        if (!filled())
            if (QAbstractButton* button = CallUpButton(window)) {
                how += QStringLiteral(" and 「%1」").arg(Plain(button->text()));
                testsupport::clickInto(button);
                Settle();
            }
        if (!alive) return QString();
        if (filled()) return how;
    }
    return QString();
}

void Explorer::CheckStoredNotDriven()
{
    for (const LeftOut& l : storedNotDriven_)
        if (!storedNotDrivenMet_.count(QString::fromUtf8(l.window) + u'|' + QString::fromUtf8(l.control)))
            Fault(QString::fromUtf8(l.window), QString::fromUtf8(l.control),
                  QStringLiteral("left out of the stored-pair walk, but no such code column was found"));
}

void Explorer::DriveStoredPairs(QWidget* window, const QString& label, const std::vector<kl_mst::CodeField*>& fields,
                                const std::vector<kl_mst::CodeColumn*>& columns)
{
    QPointer<QWidget> alive(window);
    // A grid that shows no row to hold a stored pair until a record is called up is
    // filled first, as the user fills it.
    std::vector<kl_mst::CodeColumn*> empty;
    for (kl_mst::CodeColumn* c : columns)
        if (StoredRow(c) == 0 || !c->Grid()->isVisible()) empty.push_back(c);
    if (!empty.empty()) {
        const QString how = FillGrids(window, empty);
        if (!alive)
            return Fault(label, QString(), QStringLiteral("calling up the rows of its grids: the window closed"));
        if (!how.isEmpty()) rows_.push_back({label, QStringLiteral("(grids filled)"), {}, {}, how, {}});
        ui::script::reset();
        dialogsWhileDriving_.clear();
    }
    // Why a column shows no stored pair; the columns whose stored pairs were driven.
    std::map<const kl_mst::CodeColumn*, QString> notShown;
    std::set<const kl_mst::CodeColumn*> driven;
    // The pairs of every field and column at once, as a record stored with them shows
    // them: renamed (the master's code under a name it no longer gives) or dropped.
    auto show = [&](bool dropped) {
        std::vector<StoredPair> pairs;
        for (kl_mst::CodeField* f : fields) {
            const std::map<double, QString> names = kl_mst::MasterNames(f->Master());
            if (names.empty()) continue;
            StoredPair p;
            p.field = f;
            p.control = f->NumberControl()->objectName();
            p.code = dropped ? DroppedCode(names, [&](double u) { return Typeable(f->NumberControl(), u); })
                             : names.begin()->first;
            if (p.code == 0) continue;
            p.name = dropped ? QStringLiteral("旧名称") : StaleName(names.begin()->second);
            if (!f->NameControl()) p.name.clear();
            f->SetPair(p.code, p.name);
            pairs.push_back(p);
        }
        for (kl_mst::CodeColumn* c : columns) {
            grid::SpreadGrid* g = c->Grid();
            const int r = StoredRow(c);
            if (r == 0) {
                notShown[c] = QStringLiteral("no row to show a stored pair in, nothing the window calls up fills one");
                continue;
            }
            const std::map<double, QString> names = kl_mst::MasterNames(c->MasterOfRow(r));
            if (names.empty()) {
                notShown[c] = QStringLiteral("its master %1 names nothing").arg(c->MasterOfRow(r));
                continue;
            }
            const auto& style = g->model()->style(c->CodeCol(), r);
            // A closed list of the master's items shows no other code.
            if (style.type == grid::kTypeCombo && !style.comboEditable) {
                notShown[c] = QStringLiteral("a closed list of the master's items");
                continue;
            }
            StoredPair p;
            p.column = c;
            p.row = r;
            p.control = GridName(g, c->CodeCol());
            // A code the cell takes as typed as well (within its length and range), so
            // that the user can type it again.
            p.code = dropped ? DroppedCode(names,
                                           [&](double u) {
                                               const QString text = QString::number(u);
                                               if (style.maxLength > 0 && text.size() > style.maxLength) return false;
                                               if (!style.numberMax.isEmpty() && u > style.numberMax.toDouble())
                                                   return false;
                                               return g->model()->normalized(c->CodeCol(), r, text) == text;
                                           })
                             : names.begin()->first;
            if (p.code == 0) {
                notShown[c] = QStringLiteral("no code the master dropped fits the cell");
                continue;
            }
            if (!dropped) p.masterName = names.begin()->second;
            // Each column's own name, to be found in what the window writes.
            p.name = c->NameCol() > 0 ? (dropped ? QStringLiteral("旧名称%1").arg(pairs.size() + 1)
                                                 : StaleName(names.begin()->second))
                                      : QString();
            if (g->isEditing()) g->finishEditing();
            g->SetText(c->CodeCol(), r, vb::Variant(QString::number(p.code)));
            if (c->NameCol() > 0) g->SetText(c->NameCol(), r, vb::Variant(p.name));
            pairs.push_back(p);
        }
        Settle();
        ui::script::reset();
        dialogsWhileDriving_.clear();
        return pairs;
    };
    auto saidOfCode = [] {
        return CountContaining(QStringLiteral("登録されていません")) + CountContaining(QStringLiteral("一致しません"));
    };
    auto stillShown = [](const StoredPair& p) {
        if (p.field)
            return p.field->Value() == p.code && (p.name.isEmpty() || p.field->ShownName().trimmed() == p.name);
        grid::SpreadGrid* g = p.column->Grid();
        return kelst::CellText(*g, p.column->CodeCol(), p.row).toDouble() == p.code &&
               (p.column->NameCol() <= 0 || kelst::CellText(*g, p.column->NameCol(), p.row).trimmed() == p.name);
    };
    auto fault = [&](const QString& control, const QString& what) {
        rows_.push_back({label, control, {}, {}, QStringLiteral("stored pair"), {}});
        Fault(label, control, what);
    };

    // The pairs found not kept, each told once.
    std::set<QString> lost;
    // Each act on the code cell of each stored row of a grid, the cell entered first from
    // another: nothing taken, said, held or shown, every pair as stored.
    auto act = [&](const StoredPair& p, Act how, const std::vector<StoredPair>& pairs, const QString& kind) {
        grid::SpreadGrid* g = p.column->Grid();
        const int col = p.column->CodeCol();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        if (g->isEditing()) g->finishEditing();
        g->setFocus(Qt::MouseFocusReason);
        g->SetLeftCol(std::max(1, col - 1));
        g->userMoveTo(col, p.row);
        Settle();
        if (g->ActiveCol() != col || g->ActiveRow() != p.row) {
            fault(p.control, QStringLiteral("%1 stored pair: its cell cannot be entered").arg(kind));
            return;
        }
        ui::script::reset();
        dialogsWhileDriving_.clear();
        driving_ = true;
        const Watch watch{ui::modal::shownCount(), NewWindows().size()};
        auto keys = [g] { return QApplication::focusWidget() ? QApplication::focusWidget() : g; };
        switch (how) {
        case Act::Enter: testsupport::key(keys(), Qt::Key_Return, QStringLiteral("\r")); break;
        case Act::F2Esc:
            testsupport::key(keys(), Qt::Key_F2);
            testsupport::key(keys(), Qt::Key_Escape);
            break;
        case Act::F2Enter:
            testsupport::key(keys(), Qt::Key_F2);
            testsupport::key(keys(), Qt::Key_Return, QStringLiteral("\r"));
            break;
        case Act::DoubleClick:
            if (!g->cellRect(col, p.row).isNull()) testsupport::doubleClickCell(*g, col, p.row);
            Settle();
            testsupport::key(keys(), Qt::Key_Return, QStringLiteral("\r"));
            break;
        case Act::PassThrough:
            testsupport::key(keys(), Qt::Key_Tab);
            Settle();
            if (p.column->NameCol() > 0 && g->takesInput(p.column->NameCol(), p.row)) {
                g->userMoveTo(p.column->NameCol(), p.row);
                testsupport::key(keys(), Qt::Key_Tab);
            }
            break;
        }
        Settle();
        driving_ = false;
        const QString what =
            QStringLiteral("%1 stored pair %2 「%3」, %4: ").arg(kind).arg(p.code).arg(p.name, ActName(how));
        if (!alive) return fault(p.control, what + QStringLiteral("the window closed"));
        // The one box a step may bring is the notice of a missing master for the pick list
        // of the cell it goes on to (a municipality whose stored prefecture has none).
        for (const QString& box : ui::script::prompts())
            if (box != QStringLiteral("対象のファイルが存在しません！")) {
                fault(p.control, what + QStringLiteral("said ") + Prompts());
                break;
            }
        for (const StoredPair& q : pairs)
            if (!stillShown(q) && lost.insert(kind + q.control).second)
                fault(q.control,
                      what + QStringLiteral("%1 「%2」 not kept as stored (now %3 「%4」)")
                                 .arg(q.code)
                                 .arg(q.name)
                                 .arg(q.column ? kelst::CellText(*q.column->Grid(), q.column->CodeCol(), q.row)
                                               : QString::number(q.field->Value()))
                                 .arg(q.column ? (q.column->NameCol() > 0
                                                      ? kelst::CellText(*q.column->Grid(), q.column->NameCol(), q.row)
                                                      : QString())
                                               : q.field->ShownName()));
        if (p.column->Holding()) fault(p.control, what + QStringLiteral("held"));
        const QStringList wrong = NothingRan(alive, watch.modal, watch.windows);
        for (const QString& w : wrong) fault(p.control, what + w);
        if (!wrong.isEmpty()) files_.Restore();
    };
    const Act acts[] = {Act::Enter, Act::F2Esc, Act::F2Enter, Act::DoubleClick, Act::PassThrough};

    // The code of a stored row given again by the user: looked up as any code typed, the
    // same one the row shows as well. A renamed code is taken (the column's taken, the
    // master's name beside it), nothing said; a dropped one is said once. The row is then
    // shown as stored again for the acts that follow.
    auto again = [&](const StoredPair& p, Again how, const QString& kind) {
        grid::SpreadGrid* g = p.column->Grid();
        const int col = p.column->CodeCol();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        if (g->isEditing()) g->finishEditing();
        g->setFocus(Qt::MouseFocusReason);
        g->SetLeftCol(std::max(1, col - 1));
        g->userMoveTo(col, p.row);
        Settle();
        if (g->ActiveCol() != col || g->ActiveRow() != p.row)
            return fault(p.control, QStringLiteral("%1 stored pair: its cell cannot be entered").arg(kind));
        ui::script::reset();
        dialogsWhileDriving_.clear();
        driving_ = true;
        const Watch watch{ui::modal::shownCount(), NewWindows().size()};
        std::vector<std::pair<int, double>> taken;
        const QMetaObject::Connection seen = QObject::connect(
            p.column, &kl_mst::CodeColumn::taken, [&taken](int row, double code) { taken.emplace_back(row, code); });
        auto keys = [g] { return QApplication::focusWidget() ? QApplication::focusWidget() : g; };
        const QString digits = QString::number(p.code, 'f', 0);
        switch (how) {
        case Again::TypedEnter:
        case Again::TypedTab:
            for (QChar d : digits) testsupport::key(keys(), Qt::Key_0 + d.digitValue(), QString(d));
            if (how == Again::TypedEnter) testsupport::key(keys(), Qt::Key_Return, QStringLiteral("\r"));
            else testsupport::key(keys(), Qt::Key_Tab);
            break;
        case Again::Pasted:
            QApplication::clipboard()->setText(digits);
            for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent ctrlV(type, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
                QApplication::sendEvent(g, &ctrlV);
            }
            break;
        }
        Settle();
        QObject::disconnect(seen);
        driving_ = false;
        const bool dropped = p.masterName.isEmpty();
        const QString what =
            QStringLiteral("%1 stored pair %2 「%3」, %4: ").arg(kind).arg(p.code).arg(p.name, AgainName(how));
        if (!alive) return fault(p.control, what + QStringLiteral("the window closed"));
        if (dropped) {
            const QString box = kl_mst::UnknownCodeText(p.column->Kind(), p.code);
            if (Count(box) != 1 || ui::script::prompts().size() != 1)
                fault(p.control, what + QStringLiteral("said ") + Prompts() + QStringLiteral(", not once 「") + box +
                                     QStringLiteral("」"));
        } else {
            if (std::find(taken.begin(), taken.end(), std::pair<int, double>{p.row, p.code}) == taken.end())
                fault(p.control, what + QStringLiteral("not looked up"));
            if (p.column->NameCol() > 0 &&
                kelst::CellText(*g, p.column->NameCol(), p.row).trimmed() != p.masterName.trimmed())
                fault(p.control, what + QStringLiteral("name shown 「%1」, not the master's 「%2」")
                                            .arg(kelst::CellText(*g, p.column->NameCol(), p.row), p.masterName));
            if (saidOfCode() > 0) fault(p.control, what + QStringLiteral("said ") + Prompts());
            if (p.column->Holding()) fault(p.control, what + QStringLiteral("held"));
            const QStringList wrong = NothingRan(alive, watch.modal, watch.windows);
            for (const QString& w : wrong) fault(p.control, what + w);
        }
        files_.Restore();
        // Shown as stored again: the program's write, no longer the user's.
        if (g->isEditing()) g->finishEditing();
        g->SetText(col, p.row, vb::Variant(QString::number(p.code)));
        if (p.column->NameCol() > 0) g->SetText(p.column->NameCol(), p.row, vb::Variant(p.name));
        Settle();
        ui::script::reset();
        dialogsWhileDriving_.clear();
    };

    bool any = false;
    for (bool dropped : {false, true}) {
        if (!alive) return;
        const QString kind = dropped ? QStringLiteral("dropped") : QStringLiteral("renamed");
        const std::vector<StoredPair> pairs = show(dropped);
        if (pairs.empty()) continue;
        any = true;
        // The settle every save, step, clear and close asks first.
        if (!kelst::SettleFields(window))
            fault(QString(), QStringLiteral("%1 stored pairs: the fields refuse (%2)").arg(kind, Prompts()));
        else if (saidOfCode() > 0)
            fault(QString(), QStringLiteral("%1 stored pairs: the settle said %2").arg(kind, Prompts()));
        for (const StoredPair& p : pairs) {
            if (p.field && p.field->Holding()) fault(p.control, kind + QStringLiteral(" stored pair held"));
            if (p.column && p.column->Holding()) fault(p.control, kind + QStringLiteral(" stored pair held"));
            if (!stillShown(p))
                fault(p.control,
                      QStringLiteral("%1 stored pair %2 「%3」 not kept as stored").arg(kind).arg(p.code).arg(p.name));
        }
        files_.Take();
        for (const StoredPair& p : pairs) {
            if (!p.column) continue;
            driven.insert(p.column);
            for (Act how : acts) {
                if (!alive) return;
                act(p, how, pairs, kind);
            }
            for (Again how : {Again::TypedEnter, Again::TypedTab, Again::Pasted}) {
                if (!alive) return;
                again(p, how, kind);
            }
            if (!dropped)
                rows_.push_back({label,
                                 p.control,
                                 KindName(p.column->Kind()),
                                 QFileInfo(p.column->MasterOfRow(p.row)).fileName(),
                                 QStringLiteral("stored pair: Enter, F2+Esc, F2+Enter, double click, passed through; "
                                                "its code typed again (Enter, Tab) and pasted again"),
                                 {}});
        }
    }
    if (!alive) return;
    // Every code column found is driven, or left out by name with why.
    for (const kl_mst::CodeColumn* c : columns) {
        if (driven.count(c)) continue;
        const QString control = GridName(c->Grid(), c->CodeCol());
        const auto left = std::find_if(storedNotDriven_.begin(), storedNotDriven_.end(), [&](const LeftOut& l) {
            return QString::fromUtf8(l.window) == label && control.startsWith(QString::fromUtf8(l.control));
        });
        if (left == storedNotDriven_.end()) {
            fault(control, QStringLiteral("found but no stored pair driven: %1").arg(notShown[c]));
            continue;
        }
        storedNotDrivenMet_.insert(label + u'|' + QString::fromUtf8(left->control));
        rows_.push_back({label,
                         control,
                         KindName(c->Kind()),
                         QFileInfo(c->Master()).fileName(),
                         QStringLiteral("stored pair not driven: ") + QString::fromUtf8(left->reason),
                         {}});
    }
    if (!any) return;
    // The close with the dropped pairs shown, after the acts above: the window goes,
    // nothing said of them, and what it writes holds each grid's pair as stored.
    const std::vector<StoredPair> pairs = show(true);
    files_.Take();
    for (const StoredPair& p : pairs)
        if (p.column)
            for (Act how : acts)
                if (alive) act(p, how, pairs, QStringLiteral("dropped"));
    if (!alive) return;
    files_.Take();
    ui::script::reset();
    window->close();
    Settle();
    if (saidOfCode() > 0) fault(QString(), QStringLiteral("closed with dropped stored pairs: said %1").arg(Prompts()));
    if (alive && alive->isVisible()) fault(QString(), QStringLiteral("closed with dropped stored pairs: it stays"));
    // The program's settings (a grid's layout, the way Enter goes) kept on every close are
    // no records of the window.
    const QString settings = QFileInfo(kelst::ProgramSettingsFilePath(QStringLiteral("."))).fileName();
    QStringList written = files_.Changed();
    written.removeIf([&](const QString& name) {
        return QFileInfo(QString(name).remove(QStringLiteral(" (made)"))).fileName() == settings;
    });
    for (const StoredPair& p : pairs) {
        if (!p.column || p.name.isEmpty()) continue;
        if (written.isEmpty()) {
            rows_.push_back({label, p.control, {}, {}, QStringLiteral("stored pair: nothing written on close"), {}});
            continue;
        }
        if (files_.ChangedHolding(p.name).isEmpty())
            fault(p.control, QStringLiteral("closed: the dropped stored pair %1 「%2」 is not in what was written (%3)")
                                 .arg(p.code)
                                 .arg(p.name, written.join(QStringLiteral(", "))));
        else rows_.push_back({label, p.control, {}, {}, QStringLiteral("stored pair written back on close"), {}});
    }
}

}  // namespace codefields
