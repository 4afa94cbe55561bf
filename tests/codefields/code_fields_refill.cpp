// A grid that the window fills again (another record called up through one of its code
// fields) forgets what the user changed in the rows it held: the user changes a row's
// code, calls up another record whose row there holds a pair stored before the master
// renamed it, changes something else in that row and leaves; the save runs, nothing is
// said of the pair, and what is written holds it as stored.

#include "code_fields_drive.h"

#include "key_events.h"

#include "common/grid_text.h"
#include "platform/vb/variant.h"

#include <QApplication>
#include <QFileInfo>

namespace codefields {

namespace {

// The first row of the column the user can type into; 0 none.
int FirstInputRow(const grid::SpreadGrid& g, int col)
{
    for (int row = 1; row <= g.MaxRows(); ++row)
        if (g.takesInput(col, row) && !g.model()->rowHidden(row)) return row;
    return 0;
}

// A cell of the row the user can type a text (else a number) into that is no code or
// name of a code column: the last such, as a remark is.
int OtherInputCol(const grid::SpreadGrid& g, int row, bool* text)
{
    int number = 0;
    for (int col = g.MaxCols(); col >= 1; --col) {
        if (g.model()->colHidden(col) || !g.takesInput(col, row)) continue;
        bool coded = false;
        for (QObject* child : g.children())
            if (auto* c = qobject_cast<kl_mst::CodeColumn*>(child); c && (c->CodeCol() == col || c->NameCol() == col))
                coded = true;
        if (coded) continue;
        const grid::CellStyle& s = g.model()->style(col, row);
        if (s.type == grid::kTypeEdit) {
            *text = true;
            return col;
        }
        if (number == 0 && (s.type == grid::kTypeNumber || s.type == grid::kTypeFloat)) number = col;
    }
    *text = false;
    return number;
}

}  // namespace

void Explorer::DriveRefills(QWidget* window, const QString& label, const std::vector<kl_mst::CodeField*>& fields,
                            const std::vector<kl_mst::CodeColumn*>& columns)
{
    QPointer<QWidget> alive(window);
    auto note = [&](const QString& control, const QString& how) { rows_.push_back({label, control, {}, {}, how, {}}); };
    auto fault = [&](const QString& control, const QString& what) {
        note(control, QStringLiteral("refill"));
        Fault(label, control, what);
    };
    auto callUp = [&](kl_mst::CodeField* key, double code) { CallUp(window, key->NumberControl(), code); };

    for (kl_mst::CodeField* key : fields) {
        if (!alive) return;
        QWidget* number = key->NumberControl();
        if (!NotReachedWhenShown(number).isEmpty()) continue;
        const std::map<double, QString> records = kl_mst::MasterNames(key->Master());
        if (records.size() < 2) continue;
        const double first = records.begin()->first;
        const double second = std::next(records.begin())->first;
        for (kl_mst::CodeColumn* c : columns) {
            if (!alive) return;
            grid::SpreadGrid* g = c->Grid();
            const int col = c->CodeCol();
            const QString control = GridName(g, col);
            ui::script::reset();
            callUp(key, first);
            if (!alive) return fault(control, QStringLiteral("calling up %1: the window closed").arg(first));
            const int row = FirstInputRow(*g, col);
            if (row == 0 || !g->isVisible()) continue;
            // The call-up's own questions are not the code's.
            ui::script::reset();
            const std::map<double, QString> names = kl_mst::MasterNames(c->MasterOfRow(row));
            if (names.empty()) continue;
            const double code = names.begin()->first;
            const QString stale = QStringLiteral("旧") + names.begin()->second;

            // The user changes the row's code: one the master holds, named.
            window->activateWindow();
            QApplication::setActiveWindow(window);
            g->setFocus(Qt::MouseFocusReason);
            g->SetLeftCol(std::max(1, col - 1));
            g->userMoveTo(col, row);
            if (!g->userEdit(QString::number(code))) continue;
            testsupport::key(QApplication::focusWidget() ? QApplication::focusWidget() : g, Qt::Key_Tab);
            Settle();
            if (!ui::script::prompts().empty() || c->Holding()) {
                fault(control,
                      QStringLiteral("known code %1 typed in row %2: said %3").arg(code).arg(row).arg(Prompts()));
                continue;
            }

            // Another record called up through the same field: the grid is filled again
            // when its rows change or the row's code cell is written.
            bool refilled = false;
            {
                const grid::SpreadModel* model = g->model();
                QObject watch;
                QObject::connect(model, &QAbstractItemModel::rowsRemoved, &watch, [&] { refilled = true; });
                QObject::connect(model, &QAbstractItemModel::modelReset, &watch, [&] { refilled = true; });
                QObject::connect(model, &QAbstractItemModel::dataChanged, &watch,
                                 [&](const QModelIndex& from, const QModelIndex& to) {
                                     if (from.row() <= row - 1 && to.row() >= row - 1 && from.column() <= col - 1 &&
                                         to.column() >= col - 1)
                                         refilled = true;
                                 });
                callUp(key, second);
            }
            if (!alive) return fault(control, QStringLiteral("calling up %1: the window closed").arg(second));
            if (!refilled || row > g->MaxRows() || !g->takesInput(col, row)) {
                note(control, QStringLiteral("not filled again by %1").arg(number->objectName()));
                continue;
            }

            // The row loaded holds the pair stored before the master renamed the code, in
            // the row the user changed before; the user changes something else in it.
            g->SetText(col, row, vb::Variant(QString::number(code)));
            if (c->NameCol() > 0) g->SetText(c->NameCol(), row, vb::Variant(stale));
            bool text = false;
            const int other = OtherInputCol(*g, row, &text);
            if (other == 0) {
                note(
                    control,
                    QStringLiteral("filled again by %1; no other cell in the row to change").arg(number->objectName()));
                continue;
            }
            g->setFocus(Qt::MouseFocusReason);
            g->SetLeftCol(std::max(1, other - 1));
            g->userMoveTo(other, row);
            g->userEdit(text ? QStringLiteral("変更") : QStringLiteral("1"));
            Settle();

            // Left: the save runs, nothing is said, the pair is written as stored (the
            // window, its fields and columns may be gone after).
            const bool named = c->NameCol() > 0;
            const QString keyName = number->objectName();
            files_.Take();
            ui::script::reset();
            const qsizetype faultsBefore = faults_.size();
            window->close();
            Settle();
            const QString what = QStringLiteral(
                                     "row %1 changed, %2 called up, its stored pair %3 「%4」 in that row, "
                                     "column %5 changed, the window closed: ")
                                     .arg(row)
                                     .arg(second)
                                     .arg(code)
                                     .arg(stale)
                                     .arg(other);
            if (CountContaining(QStringLiteral("一致しません")) +
                    CountContaining(QStringLiteral("登録されていません")) >
                0)
                fault(control, what + QStringLiteral("said ") + Prompts());
            if (alive && alive->isVisible()) fault(control, what + QStringLiteral("the window stays"));
            if (named && files_.ChangedHolding(stale).isEmpty())
                fault(control, what + QStringLiteral("the stored pair is not in what was written (%1)")
                                          .arg(files_.Changed().join(QStringLiteral(", "))));
            if (faults_.size() == faultsBefore)
                note(control, QStringLiteral("filled again by %1 (%2, then %3): row %4 saved with its stored pair")
                                  .arg(keyName)
                                  .arg(first)
                                  .arg(second)
                                  .arg(row));
            return;
        }
    }
}

}  // namespace codefields
