#include "platform/outside_headers.h"

#include "masters/code_field.h"

#include "common/database_access.h"
#include "common/database_scope.h"
#include "common/form_utilities.h"
#include "common/grid_text.h"
#include "common/master_file_names.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/value_conversion.h"
#include "data/table_names.h"
#include "masters/code_pair.h"
#include "platform/controls/number_field.h"
#include "platform/controls/text_field.h"
#include "platform/controls/typed_spin_box.h"
#include "platform/grid/spread_grid.h"
#include "platform/grid/user_paste.h"
#include "platform/ui/focus_entry.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "platform/vb/variant.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>

namespace kl_mst {

namespace {

QString CodeText(double code) { return vb::Variant(code).toText(); }

// The box for a name beside a code that is not the master's name of it.
QString MismatchText(CodeKind kind, double code, const QString& name, const QString& found)
{
    // The kind's words as the unknown-code box has them ("市区町村コード", "市区町村マスタ").
    const QString unknown = UnknownCodeText(kind, code);
    const QString codeWord = unknown.left(unknown.indexOf(QStringLiteral("「")));
    const QString masterWord = codeWord.left(codeWord.size() - 3) + QStringLiteral("マスタ");
    return codeWord + QStringLiteral("「") + CodeText(code) + QStringLiteral("」と名称「") + name +
           QStringLiteral("」が") + masterWord + QStringLiteral("と一致しません（") + masterWord +
           QStringLiteral("の名称は「") + found + QStringLiteral("」）。");
}

QLineEdit* EditorOf(QWidget* control)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit;
    if (auto* text = qobject_cast<controls::TextField*>(control)) return text->lineEdit();
    if (auto* spin = qobject_cast<QSpinBox*>(control)) return spin->findChild<QLineEdit*>();
    return nullptr;
}

}  // namespace

QString CodeMasterOf(CodeKind kind)
{
    const kelst::RuntimeState& st = kelst::State();
    switch (kind) {
    case CodeKind::Era: return kelst::CodeMasterFilePath(st.CodeFolder, 1);
    case CodeKind::Prefecture: return kelst::CodeMasterFilePath(st.CodeFolder, 2);
    case CodeKind::Municipality: return kelst::CodeMasterFilePath(st.CodeFolder, 3, st.CurrentPrefectureCode);
    case CodeKind::Appraiser: return kelst::CodeMasterFilePath(st.CodeFolder, 4, st.CurrentPrefectureCode);
    case CodeKind::Block: break;
    }
    return QString();
}

std::map<double, QString> MasterNames(const QString& master)
{
    std::map<double, QString> names;
    if (master.isEmpty() || !ZkGlobal::FileExists(master)) return names;
    dbscope::ScopedDatabase db;
    if (!db.Open(master)) return names;
    auto rs = db->OpenRecordset(schema::kMainTable, jet::dbOpenTable);
    for (; !rs->IsEOF(); rs->MoveNext()) {
        const QString name = vb::Trim(vb::CStr(DAV_EVI::NullToEmpty(rs->Value(QStringLiteral("項目1")))));
        if (name.isEmpty()) continue;
        names.emplace(vb::CDbl(DAV_EVI::NullToNumber(rs->Value(QStringLiteral("コード")))), name);
    }
    return names;
}

bool StoredPairsAgree(CodeKind kind, const QString& master, const std::vector<std::pair<double, QString>>& pairs)
{
    if (master.isEmpty() || !ZkGlobal::FileExists(master)) return true;
    const std::map<double, QString> names = MasterNames(master);
    for (const auto& [code, name] : pairs) {
        if (code == 0) continue;
        const auto found = names.find(code);
        QString message;
        if (found == names.end()) message = UnknownCodeText(kind, code);
        else if (found->second != vb::Trim(name)) message = MismatchText(kind, code, vb::Trim(name), found->second);
        else continue;
        ui::MsgBox(message + QStringLiteral("\r\n処理を中止しました。"), ui::vbExclamation | ui::vbOKOnly);
        return false;
    }
    return true;
}

bool SettleFieldsButKey(QWidget* window, const kelst::FieldGuard* key)
{
    for (kelst::FieldGuard* guard : kelst::FieldGuards(window))
        if (guard != key && !guard->Settle()) return false;
    return true;
}

// ---- CodeField -------------------------------------------------------------------------

CodeField::CodeField(CodeKind kind, MasterPath master, QWidget* number, QWidget* name,
                     std::function<void(const QString&)> showName)
    : kelst::FieldGuard(number), kind_(kind), master_(std::move(master)), name_(name), showName_(std::move(showName))
{
    setObjectName(QStringLiteral("CodeField"));
    taken_ = Value();
    // A code changes only by what is typed: a wheel or step would show another code
    // with nothing looked up.
    if (auto* spin = qobject_cast<QSpinBox*>(number)) controls::StepOnlyByTyping(spin);
    shownCode_ = taken_;
    known_ = taken_;
    shownName_ = vb::Trim(ShownName());
    takenName_ = shownName_;
    number->installEventFilter(this);
    QLineEdit* edit = EditorOf(number);
    if (edit && edit != number) edit->installEventFilter(this);
    // Only the user's typing (or paste) edits the text: the program's own values do not.
    if (edit)
        connect(edit, &QLineEdit::textEdited, this, [this] {
            typed_ = true;
            typedSinceTake_ = true;
        });
}

CodeField* CodeField::Of(const QWidget* number)
{
    if (!number) return nullptr;
    for (QObject* child : number->children())
        if (auto* f = qobject_cast<CodeField*>(child)) return f;
    return nullptr;
}

double CodeField::Value() const
{
    QWidget* number = Field();
    if (auto* spin = qobject_cast<QSpinBox*>(number)) {
        // The text typed is the value even before the spin box has read it.
        spin->interpretText();
        return spin->value();
    }
    if (auto* field = qobject_cast<controls::NumberField*>(number)) return field->Value();
    if (auto* text = qobject_cast<controls::TextField*>(number)) return vb::Val(text->Text());
    if (auto* edit = qobject_cast<QLineEdit*>(number)) return vb::Val(edit->text());
    return 0;
}

QString CodeField::ShownName() const
{
    if (auto* edit = qobject_cast<QLineEdit*>(name_)) return edit->text();
    if (auto* text = qobject_cast<controls::TextField*>(name_)) return text->Text();
    if (auto* label = qobject_cast<QLabel*>(name_)) return label->text();
    return QString();
}

void CodeField::showName(const QString& name)
{
    if (auto* edit = qobject_cast<QLineEdit*>(name_)) edit->setText(name);
    else if (auto* text = qobject_cast<controls::TextField*>(name_)) text->SetText(name);
    else if (auto* label = qobject_cast<QLabel*>(name_)) label->setText(name);
    if (showName_) showName_(name);
}

bool CodeField::nameTyped() const
{
    // A name the user can type or paste beside the code must be the code's; a name the
    // window only shows is the master's already.
    if (auto* edit = qobject_cast<QLineEdit*>(name_)) return !edit->isReadOnly() && edit->isEnabled();
    if (auto* text = qobject_cast<controls::TextField*>(name_))
        return text->isEnabled() && text->lineEdit() && !text->lineEdit()->isReadOnly();
    return false;
}

bool CodeField::asShown() const { return !typed_ && Value() == shownCode_ && vb::Trim(ShownName()) == shownName_; }

void CodeField::SetPair(double code, const QString& name)
{
    taken_ = code;
    unknown_ = false;
    pending_ = false;
    typed_ = false;
    typedSinceTake_ = false;
    QWidget* number = Field();
    if (auto* spin = qobject_cast<QSpinBox*>(number)) spin->setValue(static_cast<int>(code));
    else if (auto* field = qobject_cast<controls::NumberField*>(number)) field->SetValue(code);
    else if (auto* text = qobject_cast<controls::TextField*>(number))
        text->SetText(code == 0 ? QString() : CodeText(code));
    else if (auto* edit = qobject_cast<QLineEdit*>(number)) edit->setText(code == 0 ? QString() : CodeText(code));
    showName(name);
    takenName_ = vb::Trim(ShownName());
    shownCode_ = Value();
    known_ = shownCode_;
    shownName_ = takenName_;
}

void CodeField::ShowChoice(double code, const QString& name)
{
    const double taken = taken_;
    const QString takenName = takenName_;
    const bool unknown = unknown_;
    SetPair(code, name);
    // Still the code last taken: the choice is taken as a typed code is.
    taken_ = taken;
    takenName_ = takenName;
    unknown_ = unknown;
    choiceShown_ = true;
    typed_ = true;
    typedSinceTake_ = true;
}

void CodeField::SetCheckedPair(double code, const QString& name)
{
    SetPair(code, name);
    // A code the master no longer holds stands as remembered, not held.
    if (code == 0) return;
    const std::optional<QString> found = MasterNameOf(Master(), codeOf(code));
    if (!found || found->isEmpty()) return;
    showName(*found);
    takenName_ = vb::Trim(ShownName());
    shownName_ = takenName_;
}

std::optional<QString> CodeField::NameOf(double code) const
{
    std::optional<QString> found = MasterNameOf(Master(), code);
    if (found && found->isEmpty() && storedName_) found = storedName_(code);
    return found;
}

void CodeField::MasterChanged()
{
    const double code = Value();
    if (code == 0) return;
    const std::optional<QString> found = NameOf(codeOf(code));
    // Without the master the name shown stands.
    if (!found) return;
    taken_ = code;
    choiceShown_ = false;
    showName(*found);
    takenName_ = vb::Trim(ShownName());
    unknown_ = found->isEmpty();
    if (!unknown_) known_ = code;
    if (unknown_) sayLater();
}

bool CodeField::Take()
{
    const double code = Value();
    // A name only shown beside the code that is not the master's name of it (the
    // program showed another pair in between): looked up again.
    const bool nameStale = code != 0 && name_ && (!nameTyped() || choiceShown_) && vb::Trim(ShownName()) != takenName_;
    choiceShown_ = false;
    // A code typed again (even the one shown) is looked up again.
    const bool typedAgain = typedSinceTake_;
    typedSinceTake_ = false;
    if (!typedAgain && code == taken_ && !unknown_ && !nameStale) return true;
    if (!typedAgain && code == taken_ && unknown_) return false;
    if (code == 0) {
        showName(QString());
        takenName_.clear();
        taken_ = 0;
        known_ = 0;
        unknown_ = false;
        emit taken(0);
        return true;
    }
    const std::optional<QString> found = NameOf(codeOf(code));
    if (found && found->isEmpty()) {
        // Not taken: the name of the code last taken goes, so no name stands beside a
        // number it does not belong to; taken_ stays, so the next look-up asks again.
        showName(QString());
        taken_ = code;
        unknown_ = true;
        return false;
    }
    if (found) showName(*found);
    const bool again = code == taken_;
    taken_ = code;
    known_ = code;
    takenName_ = vb::Trim(ShownName());
    unknown_ = false;
    if (!again) emit taken(code);
    return true;
}

bool CodeField::Holding() const
{
    if (unknown_) return true;
    const double code = Value();
    if (code == taken_) return false;
    const std::optional<QString> found = NameOf(codeOf(code));
    return found && found->isEmpty() && code != 0;
}

bool CodeField::ReachesWhileHeld(const QWidget* control) const
{
    return control && std::any_of(reachable_.begin(), reachable_.end(), [control](const QPointer<QWidget>& r) {
               return r && (r == control || r->isAncestorOf(control));
           });
}

void CodeField::sayNow()
{
    pending_ = false;
    settling_ = true;
    said_ = Value();
    saidOnce_ = true;
    inputSinceSaid_ = false;
    SayUnknownCode(kind_, codeOf(said_));
    settling_ = false;
    backToField();
}

void CodeField::backToField()
{
    QWidget* number = Field();
    if (!number->isVisible() || !number->isEnabled()) return;
    ZkGlobal::FocusFormControl(number->window(), number);
    if (QLineEdit* edit = EditorOf(number)) edit->selectAll();
}

void CodeField::sayLater()
{
    if (pending_) return;
    // Said once the focus has moved on (a box in the middle of the focus change would
    // take the focus from the control being entered), or by the command or button the
    // user clicked, before it runs, whichever comes first.
    pending_ = true;
    QTimer::singleShot(0, this, [this] {
        if (!pending_) return;
        pending_ = false;
        // A window that went (a cancelled dialog) has nothing to put right.
        if (!Field()->isVisible()) return;
        sayNow();
    });
}

bool CodeField::Settle()
{
    if (settling_) return false;
    if (!Take()) {
        sayNow();
        return false;
    }
    const double code = codeOf(Value());
    if (Value() == 0) return true;
    // The pair the window showed, untouched: it stands as stored, whatever the master
    // says of it now.
    if (asShown()) return true;
    // The pair as the last look-up named it: nothing changed since, nothing to read.
    if (!unknown_ && Value() == taken_ && vb::Trim(ShownName()) == takenName_) return true;
    const std::optional<QString> found = NameOf(code);
    if (!found) return true;
    if (found->isEmpty()) {
        unknown_ = true;
        sayNow();
        return false;
    }
    const QString shown = vb::Trim(ShownName());
    if (*found == shown) return true;
    if (!nameTyped() && name_) {
        // A name only shown follows the master.
        showName(*found);
        return true;
    }
    if (!name_) return true;
    settling_ = true;
    ui::MsgBox(MismatchText(kind_, code, shown, *found), ui::vbExclamation | ui::vbOKOnly);
    settling_ = false;
    backToField();
    return false;
}

bool CodeField::eventFilter(QObject* watched, QEvent* event)
{
    if (settling_) return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::InputMethod: inputSinceSaid_ = true; break;
    default: break;
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            onEnter_ = true;
            const bool known = Take();
            onEnter_ = false;
            if (!known) {
                // The window's own Enter action does not run for a code not taken.
                sayNow();
                return true;
            }
        }
    } else if (event->type() == QEvent::FocusOut && ui::FocusEntry::left(event)) {
        // The focus taken by the window itself (not by Tab, a click or a shortcut)
        // right after the box, with nothing typed since: the user has heard of this
        // number; it stays held, and a command says it again.
        const bool movedByWindow = static_cast<QFocusEvent*>(event)->reason() == Qt::OtherFocusReason;
        const bool heard = saidOnce_ && !inputSinceSaid_ && Value() == said_ && movedByWindow;
        // The user going (by a click, or back by Shift+Tab) to put it right where it is set
        // or where its master hangs: nothing said, the field still holds.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const bool toPutRight = (reason == Qt::MouseFocusReason || reason == Qt::BacktabFocusReason) &&
                                ReachesWhileHeld(QApplication::focusWidget());
        if (!Take() && !heard && !toPutRight) sayLater();
    }
    return QObject::eventFilter(watched, event);
}

// ---- CodeColumn ------------------------------------------------------------------------

CodeColumn::CodeColumn(CodeKind kind, MasterPath master, grid::SpreadGrid* grid, int codeCol, int nameCol, Mode mode)
    : CodeColumn(
          kind, [master = std::move(master)](int) { return master ? master() : QString(); }, grid, codeCol, nameCol,
          mode)
{}

CodeColumn::CodeColumn(CodeKind kind, RowMasterPath master, grid::SpreadGrid* grid, int codeCol, int nameCol, Mode mode)
    : kelst::FieldGuard(grid), kind_(kind), master_(std::move(master)), codeCol_(codeCol), nameCol_(nameCol),
      mode_(mode)
{
    setObjectName(QStringLiteral("CodeColumn"));
    // Only a code the user typed is taken when its cell is left: a cell passed through
    // keeps what it holds (a name typed by hand beside no code among them).
    connect(grid, &grid::SpreadGrid::Change, this, [this](int col, int row) {
        if (filling_) return;
        if (col == codeCol_) edited_.insert(row, kelst::CellText(*Grid(), codeCol_, row));
        // What the grid tells as changed is the user's (the grid marks its own edits; a
        // change told otherwise is marked here). The grid forgets the mark when the
        // program writes the cell or sets its rows anew: a window loading other rows.
        if (col == codeCol_ || (nameCol_ > 0 && col == nameCol_)) Grid()->MarkUserChanged(col, row);
    });
    connect(grid, &grid::SpreadGrid::LeaveCell, this, [this](int col, int row, int newCol, int newRow, bool& cancel) {
        leaveCell(col, row, newCol, newRow, cancel);
    });
    // A paste into the selected cells is typing that leaves nothing: its codes are
    // looked up at once (a code pasted again as well).
    connect(&grid::UserPastes::Instance(), &grid::UserPastes::pasted, this,
            [this](grid::SpreadGrid* into, int col, int row, int col2, int row2) {
                if (into != Field()) return;
                if (filling_ || codeCol_ < col || codeCol_ > col2) return;
                grid::SpreadGrid& g = *Grid();
                int firstUnknown = 0;
                double unknownCode = 0;
                for (int r = std::max(row, 1); r <= row2 && r <= g.MaxRows(); ++r) {
                    // A code pasted over the same code is typed again: the user's, looked up.
                    g.MarkUserChanged(codeCol_, r);
                    if (lookUpRow(r)) {
                        edited_.remove(r);
                        continue;
                    }
                    // Held as typed (a Strict column says it again when the cell is left or a
                    // command asks); a column that only says it lets it stand.
                    if (mode_ == Mode::Strict) edited_.insert(r, kelst::CellText(g, codeCol_, r));
                    else edited_.remove(r);
                    if (firstUnknown == 0) {
                        firstUnknown = r;
                        unknownCode = vb::Val(kelst::CellText(g, codeCol_, r));
                    }
                }
                if (firstUnknown == 0 || pending_) return;
                pending_ = true;
                // Said once the paste has settled; the user is then at the code.
                QTimer::singleShot(0, this, [this, firstUnknown, unknownCode] {
                    if (!pending_) return;
                    pending_ = false;
                    grid::SpreadGrid* g = Grid();
                    if (!g->isVisible()) return;
                    SayUnknownCode(kind_, unknownCode);
                    if (firstUnknown <= g->MaxRows()) g->userMoveTo(codeCol_, firstUnknown);
                });
            });
    // Tab or a click out of the grid (from the grid or its cell editor to another
    // control of the same window) leaves the cell as well, though no other cell of the
    // grid is entered. A box or another window taking the focus leaves nothing.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Nothing while the grid goes away (its own focus passing on as it is destroyed).
        auto* g = qobject_cast<grid::SpreadGrid*>(Field());
        if (!g) return;
        if (!old || !now || !(old == g || g->isAncestorOf(old))) return;
        if (now == g || g->isAncestorOf(now) || now->window() != g->window()) return;
        const int row = g->ActiveRow();
        if (g->ActiveCol() != codeCol_ || row < 1) return;
        // The editor going away within its own commit (hidden) moves the focus too: that
        // commit is the grid's to finish. The user clicking away from the open editor
        // leaves the cell with what was typed in it: the typing is put in the cell first.
        if (g->isEditing() && (old == g || !old->isVisible() || !g->finishEditing())) return;
        bool cancel = false;
        leaveCell(codeCol_, row, 0, 0, cancel);
    });
}

grid::SpreadGrid* CodeColumn::Grid() const { return static_cast<grid::SpreadGrid*>(Field()); }

bool CodeColumn::typedAt(int row)
{
    const auto typed = edited_.constFind(row);
    if (typed == edited_.constEnd()) return false;
    // The program wrote the cell since (a row reloaded, the same code among them, or a
    // code put back): not what the user typed.
    if (Grid()->UserChanged(codeCol_, row) && *typed == kelst::CellText(*Grid(), codeCol_, row)) return true;
    edited_.remove(row);
    return false;
}

bool CodeColumn::changedAt(int row) const
{
    const grid::SpreadGrid& g = *Grid();
    return g.UserChanged(codeCol_, row) || (nameCol_ > 0 && g.UserChanged(nameCol_, row));
}

QString CodeColumn::Master() const { return MasterOfRow(Grid()->ActiveRow()); }

QString CodeColumn::MasterOfRow(int row) const { return master_ ? master_(row) : QString(); }

CodeColumn* CodeColumn::Of(const grid::SpreadGrid* grid, int col)
{
    if (!grid) return nullptr;
    for (QObject* child : grid->children())
        if (auto* c = qobject_cast<CodeColumn*>(child); c && c->codeCol_ == col) return c;
    return nullptr;
}

bool CodeColumn::TakeRow(int row)
{
    // Enter, a double click or F2 on a row the user did not change takes nothing: its
    // pair stands as the window showed it, though the master renamed or dropped its code.
    if (row < 1 || row > Grid()->MaxRows() || !changedAt(row)) return true;
    return lookUpRow(row);
}

bool CodeColumn::lookUpRow(int row)
{
    grid::SpreadGrid& g = *Grid();
    const double code = vb::Val(kelst::CellText(g, codeCol_, row));
    const std::optional<QString> found =
        code == 0 ? std::optional<QString>(QString()) : MasterNameOf(MasterOfRow(row), code);
    // Without the master the name typed beside the code stands.
    if (!found) return true;
    const bool known = code == 0 || !found->isEmpty();
    // A partner the master lacks keeps the name the user typed for it.
    const bool keepTyped = !known && mode_ == Mode::SayOnly;
    if (nameCol_ > 0 && !keepTyped && kelst::CellText(g, nameCol_, row) != *found) {
        filling_ = true;
        g.SetText(nameCol_, row, vb::Variant(*found));
        filling_ = false;
    }
    if (known) emit taken(row, code);
    return known;
}

void CodeColumn::leaveCell(int col, int row, int newCol, int newRow, bool& cancel)
{
    Q_UNUSED(newCol);
    Q_UNUSED(newRow);
    if (filling_ || col != codeCol_ || row < 1 || !typedAt(row)) return;
    if (lookUpRow(row)) {
        edited_.remove(row);
        return;
    }
    const double code = vb::Val(kelst::CellText(*Grid(), codeCol_, row));
    // A code held is said again at the next leave; one only said, once.
    if (mode_ == Mode::Strict) cancel = true;
    else edited_.remove(row);
    if (pending_) return;
    pending_ = true;
    // Said once the grid has settled; then the user is taken back to the code.
    QTimer::singleShot(0, this, [this, row, code] {
        if (!pending_) return;
        pending_ = false;
        grid::SpreadGrid* g = Grid();
        if (!g->isVisible()) return;
        SayUnknownCode(kind_, code);
        if (row <= g->MaxRows()) g->userMoveTo(codeCol_, row);
        // Left by Tab or a click out of the grid: back to the code to put it right.
        if (mode_ == Mode::Strict && !g->hasFocus() && !g->isAncestorOf(QApplication::focusWidget())) g->setFocus();
    });
}

int CodeColumn::firstBadRow(QString* message) const
{
    if (mode_ == Mode::SayOnly) return 0;
    const grid::SpreadGrid& g = *Grid();
    // Each master is read once (rows may name their codes from different masters); a
    // row without a master keeps the name typed beside its code.
    std::map<QString, std::optional<std::map<double, QString>>> masters;
    for (int row = 1; row <= g.MaxRows(); ++row) {
        // A stored pair the user did not change stands as stored.
        if (!changedAt(row) || (held_ && !held_(row))) continue;
        const double code = vb::Val(kelst::CellText(g, codeCol_, row));
        if (code == 0) continue;
        const QString master = MasterOfRow(row);
        auto known = masters.find(master);
        if (known == masters.end()) {
            std::optional<std::map<double, QString>> read;
            if (!master.isEmpty() && ZkGlobal::FileExists(master)) read = MasterNames(master);
            known = masters.emplace(master, std::move(read)).first;
        }
        if (!known->second) continue;
        const std::map<double, QString>& names = *known->second;
        const auto found = names.find(code);
        if (found == names.end()) {
            if (message) *message = UnknownCodeText(kind_, code);
            return row;
        }
        if (nameCol_ <= 0) continue;
        const QString shown = vb::Trim(kelst::CellText(g, nameCol_, row));
        if (shown == found->second) continue;
        if (message) *message = MismatchText(kind_, code, shown, found->second);
        return row;
    }
    return 0;
}

bool CodeColumn::Holding() const { return firstBadRow(nullptr) != 0; }

bool CodeColumn::Settle()
{
    grid::SpreadGrid* g = Grid();
    if (g->isEditing() && !g->finishEditing()) return false;
    if (g->ActiveCol() == codeCol_ && g->ActiveRow() >= 1 && typedAt(g->ActiveRow()) && lookUpRow(g->ActiveRow()))
        edited_.remove(g->ActiveRow());
    QString message;
    const int row = firstBadRow(&message);
    if (row == 0) return true;
    pending_ = false;
    ui::MsgBox(message, ui::vbExclamation | ui::vbOKOnly);
    if (g->isVisible()) g->userMoveTo(codeCol_, row);
    return false;
}

}  // namespace kl_mst
