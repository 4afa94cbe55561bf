// Pairs stored before the master renamed or dropped their codes, shown by the window with
// nothing typed: the settle every save, step, clear and close asks first lets them by, the
// window closes on them, nothing is said of them, and they stay as they were shown, which
// is what the window writes.

#include "code_fields_drive.h"

#include "common/grid_text.h"
#include "kit/field_guard.h"
#include "platform/vb/variant.h"

#include <QApplication>
#include <QFileInfo>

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
};

QString StaleName(const QString& name) { return QStringLiteral("旧") + name; }

// A code the master does not hold that the field can show.
double DroppedCode(const std::map<double, QString>& names, const std::function<bool(double)>& fits)
{
    for (double u : {999.0, 99.0, 9999.0, 98.0, 9.0, 99999.0, 8.0})
        if (!names.count(u) && fits(u)) return u;
    return 0;
}

}  // namespace

void Explorer::DriveStoredPairs(QWidget* window, const QString& label, const std::vector<kl_mst::CodeField*>& fields,
                                const std::vector<kl_mst::CodeColumn*>& columns)
{
    QPointer<QWidget> alive(window);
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
            int r = 0;
            for (int i = 1; i <= g->MaxRows() && r == 0; ++i)
                if (g->takesInput(c->CodeCol(), i) && !g->model()->rowHidden(i)) r = i;
            if (r == 0) continue;
            const std::map<double, QString> names = kl_mst::MasterNames(c->MasterOfRow(r));
            if (names.empty()) continue;
            const auto& style = g->model()->style(c->CodeCol(), r);
            // A closed list of the master's items shows no other code.
            if (style.type == grid::kTypeCombo && !style.comboEditable) continue;
            StoredPair p;
            p.column = c;
            p.row = r;
            p.control = GridName(g, c->CodeCol());
            p.code = dropped ? DroppedCode(names,
                                           [&](double u) {
                                               const QString text = QString::number(u);
                                               return g->model()->normalized(c->CodeCol(), r, text) == text;
                                           })
                             : names.begin()->first;
            if (p.code == 0) continue;
            p.name =
                c->NameCol() > 0 ? (dropped ? QStringLiteral("旧名称") : StaleName(names.begin()->second)) : QString();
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
    }
    if (!any || !alive) return;
    // The close with the dropped pairs shown: the window goes, nothing said of them.
    show(true);
    ui::script::reset();
    window->close();
    Settle();
    if (saidOfCode() > 0) fault(QString(), QStringLiteral("closed with dropped stored pairs: said %1").arg(Prompts()));
    if (alive && alive->isVisible()) fault(QString(), QStringLiteral("closed with dropped stored pairs: it stays"));
}

}  // namespace codefields
