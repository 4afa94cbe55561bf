// The user at the grid: the cell editors, the Enter key's direction, keys, focus
// and the mouse (selection, column resizing, clicks on check boxes and buttons).

#include "platform/outside_headers.h"

#include "platform/grid/spread_grid.h"

#include "platform/grid/spread_grid_internal.h"
#include "platform/text/cp932.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QValidator>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace grid {

namespace {

// The shift state the grid's events pass: 1 Shift, 2 Ctrl, 4 Alt, added together.
int shiftState(Qt::KeyboardModifiers m)
{
    // Ctrl and Shift held together give 1 + 2 = 3.
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

// What may be typed into a number cell: digits (also full-width), blanks, the
// cell's decimal point, separators and currency signs, and one sign in front. A
// letter is refused as it is typed rather than lost when the cell is left.
bool numberTypingAllowed(const CellStyle& s, const QString& text)
{
    // Set by the first character that is not a blank. A sign is accepted only before that, so "
    // -5" passes, while "5-" is refused at the minus.
    bool seenNonBlank = false;
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        // Blanks, the full-width one included, do not count as content, so a sign may still follow
        // them.
        if (u == u' ' || u == u'\t' || u == u'\u3000') continue;
        // The full-width minus (U+FF0D) and the mathematical minus (U+2212) count as signs beside
        // the ASCII ones.
        const bool sign = u == u'-' || u == u'+' || u == 0xFF0D || u == 0x2212;
        // The backslash goes with the two yen signs because Japanese fonts and code pages commonly
        // show that code as a yen sign.
        const bool ok = (u >= u'0' && u <= u'9') || (u >= 0xFF10 && u <= 0xFF19) || u == s.decimalChar ||
                        u == s.separatorChar || u == s.currencyChar || u == u'\\' || u == 0x00A5 || u == 0xFFE5 ||
                        (sign && !seenNonBlank);
        if (!ok) return false;
        seenNonBlank = true;
    }
    // An empty text or a lone "-" passes as well, since the text is tested at each stage of
    // typing. Whether it forms a number within the limits is decided in commitEditor.
    return true;
}

// Keeps refused characters out of a number cell's line editor: QLineEdit drops an edit for which
// the validator answers Invalid. Half-typed numbers are answered with Acceptable, so nothing may
// rely on this class for a complete number.
class NumberTypingValidator : public QValidator {
public:
    // The parent owns the validator; openEditor passes the line editor, so both go together.
    NumberTypingValidator(const CellStyle& style, QObject* parent) : QValidator(parent), style_(style) {}
    State validate(QString& input, int&) const override
    {
        return numberTypingAllowed(style_, input) ? Acceptable : Invalid;
    }

private:
    // Held by value, so the validator does not depend on the model's style staying in place while
    // the editor is open.
    CellStyle style_;
};

bool isNumberCell(const CellStyle& s) { return s.type == kTypeFloat || s.type == kTypeNumber; }

}  // namespace

// ---------------------------------------------------------------- editing

bool SpreadGrid::isEditing() const { return lineEditor_ || comboEditor_; }

// The range is tested first, so the model is asked only about data cells that exist; row 0 and
// column 0 are headings. Check boxes and buttons have no editor and give false here: userClickCell
// handles them.
bool SpreadGrid::editable(int col, int row) const
{
    if (col < 1 || row < 1 || col > MaxCols() || row > MaxRows()) return false;
    if (operationMode_ != kModeNormal) return false;
    const CellStyle& s = model_->style(col, row);
    if (s.lock) return false;
    return s.type == kTypeEdit || s.type == kTypeFloat || s.type == kTypeNumber || s.type == kTypeDate ||
           s.type == kTypeCombo;
}

// Wider than editable: check boxes and buttons count too, and for these two neither the lock nor
// the operation mode is looked at.
bool SpreadGrid::takesInput(int col, int row) const
{
    if (col < 1 || row < 1 || col > MaxCols() || row > MaxRows()) return false;
    const int type = model_->style(col, row).type;
    return type == kTypeCheck || type == kTypeButton || editable(col, row);
}

// Puts a line edit or a combo box over the active cell. A null initial edits the stored text;
// otherwise the editor starts with the given text in its place. At most one editor is open, held
// in lineEditor_ or comboEditor_, and commitEditor or cancelEditor takes it down. The call does
// nothing when the cell is not editable.
void SpreadGrid::openEditor(const QString* initial)
{
    if (isEditing()) return;
    if (!editable(activeCol_, activeRow_)) return;
    // Must come before cellRect, which gives a null rectangle for a cell scrolled out of view.
    ensureVisible(activeCol_, activeRow_);
    const QRect rect = cellRect(activeCol_, activeRow_);
    if (rect.isNull()) return;
    // The edited cell is remembered apart from the active one, because commitEditor writes to the
    // cell the editor was opened on.
    editCol_ = activeCol_;
    editRow_ = activeRow_;
    // Opened by a key typed into the cell: the text begins with what was typed.
    editorTyped_ = initial != nullptr;
    const CellStyle& s = model_->style(editCol_, editRow_);
    if (s.type == kTypeCombo) {
        // A child of the viewport, so the coordinates from cellRect fit it directly.
        auto* box = new QComboBox(viewport());
        box->addItems(comboItems(s.comboList));
        box->setEditable(s.comboEditable);
        // The list opens as wide as its longest item, whatever the column's width.
        box->view()->setTextElideMode(Qt::ElideNone);
        // The hint for the items does not cover the frame on both sides or a scroll bar, so their
        // widths are added.
        box->view()->setMinimumWidth(box->view()->sizeHintForColumn(0) + 2 * box->view()->frameWidth() +
                                     box->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
        const QString& current = model_->raw(editCol_, editRow_);
        // A stored text that is not in the list gives index -1, which leaves the box with no item
        // chosen.
        box->setCurrentIndex(static_cast<int>(box->findText(current, Qt::MatchExactly)));
        // After setCurrentIndex, which would overwrite the edit text with the chosen item's.
        if (s.comboEditable) box->setEditText(initial ? *initial : current);
        box->setGeometry(rect);
        box->installEventFilter(this);
        // This signal comes from a choice by the user, not from setCurrentIndex above. A choice
        // ends the edit at once and counts as typed, so picking the value the cell already has
        // still raises Change.
        connect(box, &QComboBox::activated, this, [this](int) {
            editorTyped_ = true;
            commitEditor();
        });
        // A box that is not editable has no line edit, and lineEdit() is then null.
        if (QLineEdit* line = box->lineEdit())
            connect(line, &QLineEdit::textEdited, this, [this] { editorTyped_ = true; });
        comboEditor_ = box;
        // Watches the whole application for presses outside the grid while the editor is open.
        // commitEditor and cancelEditor must each remove it again.
        qApp->installEventFilter(this);
        box->show();
        box->setFocus();
        return;
    }
    auto* ed = new QLineEdit(viewport());
    ed->setFrame(false);
    // textEdited comes from the user's edits, not from setText, so filling in the start text below
    // does not count as typing.
    connect(ed, &QLineEdit::textEdited, this, [this] { editorTyped_ = true; });
    const QString startText = initial ? *initial : model_->raw(editCol_, editRow_);
    if (s.maxLength > 0) {
        // The limit counts code page 932 bytes: a full-width character takes two. It
        // holds back what is typed or pasted past it; a text that came in longer (from
        // a file or another window) is shown and kept whole, it only cannot grow.
        ed->setMaxLength(std::max<int>(s.maxLength, static_cast<int>(startText.size())));
        const int limit = s.maxLength;
        // The last accepted text, shared with the handler so that it can be updated from one edit
        // to the next. It is freed with the connection when the editor is destroyed.
        auto last = std::make_shared<QString>(startText);
        connect(ed, &QLineEdit::textEdited, ed, [ed, limit, last](const QString& t) {
            // The allowance shrinks with the text until it reaches the limit: with a limit of 10
            // and a text of 14 bytes, deleting two bytes makes 12 the new ceiling.
            const qsizetype allowed = std::max<qsizetype>(limit, text::byteLength(*last));
            if (text::byteLength(t) <= allowed) {
                *last = t;
                return;
            }
            // The cursor stands after what was just inserted, so the insertion is the stretch of
            // "added" characters in front of it.
            const int pos = ed->cursorPosition();
            const qsizetype added = t.size() - last->size();
            QString kept = *last;
            int cursor = static_cast<int>(std::min<qsizetype>(pos, last->size()));
            // Taking the stretch out again must give the last text. With a limit of 6, "xyz" put
            // into "ABCD" after the B gives "ABxyzCD", pos 5, added 3: "AB" + "CD" matches, two
            // bytes are free, and "ABxyCD" is kept with the cursor at 4. An edit that fails this
            // test, such as one replacing a selection, is taken back whole.
            if (added > 0 && pos >= added && t.left(pos - added) + t.mid(pos) == *last) {
                // Of an insertion, as much as fits goes in where it was made.
                const qsizetype at = pos - added;
                const QString fitted =
                    text::leftBytes(QStringView(t).mid(at, added), allowed - text::byteLength(*last));
                kept = last->left(at) + fitted + last->mid(at);
                cursor = static_cast<int>(at + fitted.size());
            }
            *last = kept;
            // setText does not raise textEdited, so this handler is not entered again. It does
            // move the cursor to the end, hence the next line.
            ed->setText(kept);
            ed->setCursorPosition(cursor);
        });
    }
    if (s.password) ed->setEchoMode(QLineEdit::Password);
    if (isNumberCell(s)) ed->setValidator(new NumberTypingValidator(s, ed));
    // 1 is right, 2 is centred and the rest left, the same reading as in paintCell, so the text
    // does not jump when the editor opens.
    ed->setAlignment(s.hAlign == 1 ? Qt::AlignRight : (s.hAlign == 2 ? Qt::AlignHCenter : Qt::AlignLeft));
    ed->setText(startText);
    ed->setGeometry(rect);
    ed->installEventFilter(this);
    lineEditor_ = ed;
    qApp->installEventFilter(this);
    ed->show();
    ed->setFocus();
    // Opened without a typed key, the first key replaces the old text. After a typed key nothing
    // is selected, or the second key would replace the first.
    if (!initial) ed->selectAll();
}

// Stores a value on the user's behalf and reports it. The text is normalized before it is
// compared, so another spelling of the stored value counts as the same. Same and not typed does
// nothing; same but typed marks the cell and raises Change without writing to the model.
void SpreadGrid::userSetCell(int col, int row, const QString& text, bool typed)
{
    const QString value = model_->normalized(col, row, text);
    const bool same = value == model_->raw(col, row);
    if (same && !typed) return;
    if (!same) model_->setRaw(col, row, value);
    model_->markUserChanged(col, row);
    if (!same) {
        // The model's listeners hear of the new value before Change goes out, so a handler of
        // Change finds everything up to date.
        model_->notifyChanged(col, row, col, row);
        changed();
    }
    // Tells handlers of Change whether the value stayed the same. The previous flag is put back
    // afterwards, since a handler may itself cause another user change and so nest these calls.
    const bool keeps = std::exchange(changeKeepsValue_, same);
    emit Change(col, row);
    changeKeepsValue_ = keeps;
}

// Closes the editor and stores its text. True means that nothing was open or the value was taken.
// False means a number or date was refused; the editor is closed by then all the same, and the
// cell keeps its stored text.
bool SpreadGrid::commitEditor()
{
    if (!isEditing()) return true;
    qApp->removeEventFilter(this);
    // Copied out, because a handler called further down may open another editor and overwrite the
    // members.
    const int col = editCol_, row = editRow_;
    const CellStyle s = model_->style(col, row);
    // The user gone on to another control of the window (a click, the commit then
    // following the editor's focus out): the focus stays there. Otherwise (Enter, a
    // command, a box over the window) it comes back to the grid from the editor.
    QWidget* const focused = QApplication::focusWidget();
    // No focus at all, or focus in another window such as a message box, does not count as having
    // gone on.
    const bool userWentOn = focused && focused != this && !isAncestorOf(focused) && focused->window() == window();
    QString text;
    const bool typed = editorTyped_;
    editorTyped_ = false;
    if (lineEditor_) {
        text = lineEditor_->text();
        // The filter comes off before hide, which takes the focus away and would otherwise queue
        // another commit through eventFilter. deleteLater is needed because this can run inside
        // one of the editor's own signals or events.
        lineEditor_->removeEventFilter(this);
        lineEditor_->hide();
        lineEditor_->deleteLater();
        lineEditor_ = nullptr;
    } else {
        text = s.comboEditable ? comboEditor_->currentText()
                               : (comboEditor_->currentIndex() >= 0 ? comboEditor_->currentText() : QString());
        comboEditor_->removeEventFilter(this);
        comboEditor_->hide();
        comboEditor_->deleteLater();
        comboEditor_ = nullptr;
    }
    // Comes after the editor members are cleared, because focusInEvent raises no GotFocus while
    // isEditing is true.
    if (!userWentOn) setFocus();
    if (s.type == kTypeEdit) {
        // 0 turns the text to lower case and 2 to upper case; other values leave it as typed.
        if (s.charCase == 0) text = text.toLower();
        else if (s.charCase == 2) text = text.toUpper();
        if (!s.multiLine) text.remove(u'\r').remove(u'\n');
        // A stored text already past the limit is not cut by being edited.
        const qsizetype allowed = std::max<qsizetype>(s.maxLength, text::byteLength(model_->raw(col, row)));
        // The cut is made here again for texts that did not pass the editor's own handler, such as
        // those userEdit sets.
        if (s.maxLength > 0 && text::byteLength(text) > allowed) text = text::leftBytes(text, allowed);
    }
    if (s.type == kTypeFloat || s.type == kTypeNumber) {
        // A number outside the cell's limits, or no number, is refused.
        double v = 0;
        // A blank text skips the limits, so a number cell can be emptied even when it has a
        // minimum.
        if (!text.trimmed().isEmpty()) {
            if (!parseNumber(s, text, &v)) return false;
            double bound = 0;
            // An empty or unreadable bound sets no limit, and the bounds themselves are allowed:
            // with a maximum of 99, 99 is taken and 100 refused.
            if (!s.numberMax.isEmpty() && parseNumber(s, s.numberMax, &bound) && v > bound) return false;
            if (!s.numberMin.isEmpty() && parseNumber(s, s.numberMin, &bound) && v < bound) return false;
        }
    }
    if (s.type == kTypeDate && !text.trimmed().isEmpty()) {
        QDate date;
        if (!parseDate(s, text, &date) || !dateInRange(s, date)) return false;
    }
    userSetCell(col, row, text, typed);
    return true;
}

// Takes the editor down as commitEditor does, but without reading its text, so the cell and its
// changed mark stay as they were. Here too the filters come off before hide, or the loss of focus
// would queue a commit.
void SpreadGrid::cancelEditor()
{
    QWidget* ed = lineEditor_ ? static_cast<QWidget*>(lineEditor_.data()) : comboEditor_.data();
    if (!ed) return;
    qApp->removeEventFilter(this);
    ed->removeEventFilter(this);
    ed->hide();
    ed->deleteLater();
    lineEditor_ = nullptr;
    comboEditor_ = nullptr;
    editorTyped_ = false;
    setFocus();
}

// The way the user's keys and clicks change the active cell. An open edit is committed first, then
// LeaveCell and, for another row, LeaveRow may each veto the move; the position changes only after
// both. Row 0 and column 0 are accepted. False means out of range or vetoed.
bool SpreadGrid::userMoveTo(int col, int row)
{
    if (col < 0 || row < 0 || col > MaxCols() || row > MaxRows()) return false;
    // Staying put succeeds without raising events or closing an open editor.
    if (col == activeCol_ && row == activeRow_) return true;
    // The move goes on whether or not the value is taken. LeaveCell is raised afterwards, so its
    // handlers read the cell as it was stored.
    if (isEditing()) commitEditor();
    bool cancel = false;
    emit LeaveCell(activeCol_, activeRow_, col, row, cancel);
    if (cancel) return false;
    if (row != activeRow_) {
        emit LeaveRow(activeRow_, row, cancel);
        if (cancel) return false;
    }
    activeCol_ = col;
    activeRow_ = row;
    if (operationMode_ == kModeSingleSelect) {
        selectedRows_.clear();
        selectedRows_.insert(row);
    }
    ensureVisible(col, row);
    viewport()->update();
    // In this mode each cell arrived at gets its editor at once; openEditor passes over those that
    // cannot be edited.
    if (editPermanent_) openEditor(nullptr);
    return true;
}

// Enters a text as if the user had typed it and pressed on: through the editor and commitEditor,
// so that case, length, number and date rules all apply. The result is commitEditor's, false for a
// refused value.
bool SpreadGrid::userEdit(const QString& text)
{
    if (!editable(activeCol_, activeRow_)) return false;
    if (!isEditing()) openEditor(&text);
    // What is given is what the user typed, the cell's own text as well.
    editorTyped_ = true;
    if (lineEditor_) lineEditor_->setText(text);
    else if (comboEditor_) {
        // A fixed list takes only its own items: a text not found gives index -1, which
        // commitEditor reads as empty.
        if (comboEditor_->isEditable()) comboEditor_->setEditText(text);
        else comboEditor_->setCurrentIndex(static_cast<int>(comboEditor_->findText(text, Qt::MatchExactly)));
    }
    return commitEditor();
}

// What a left click on a data cell does. A vetoed move ends it, so a check box does not flip when
// the active cell may not be left. For a check box the order is Change, ButtonClicked, then Click.
void SpreadGrid::userClickCell(int col, int row)
{
    if (col < 1 || row < 1 || col > MaxCols() || row > MaxRows()) return;
    if (!userMoveTo(col, row)) return;
    const CellStyle& s = model_->style(col, row);
    if (s.type == kTypeCheck) {
        if (!s.lock && operationMode_ != kModeReadOnly) {
            // Any stored text other than "1" counts as off, so an empty cell turns to "1" at the
            // first click.
            const bool on = model_->raw(col, row) == u"1";
            userSetCell(col, row, on ? QStringLiteral("0") : QStringLiteral("1"), true);
            emit ButtonClicked(col, row, on ? 0 : 1);
        }
    } else if (s.type == kTypeButton) {
        if (!s.lock) emit ButtonClicked(col, row, 1);
    }
    emit Click(col, row);
}

// Moves by the given steps, passing over hidden columns and rows. With column 4 hidden, one step
// right from 3 lands on 5. When a single step finds nothing further, Advance is raised and the
// active cell stays.
void SpreadGrid::moveByKey(int dc, int dr)
{
    int col = activeCol_, row = activeRow_;
    if (dc != 0) {
        const int c = nextVisibleCol(col + dc, dc > 0 ? 1 : -1);
        if (c < 0) {
            emit Advance(dc > 0);
            return;
        }
        col = c;
    }
    if (dr != 0) {
        int r = nextVisibleRow(row + dr, dr > 0 ? 1 : -1);
        if (r < 0) {
            // A page step past the end goes to the last visible row instead. With 100 rows, a step
            // of 20 from row 95 asks for 115, finds none, and the search runs back from 100.
            if (std::abs(dr) <= 1) {
                emit Advance(dr > 0);
                return;
            }
            r = nextVisibleRow(dr > 0 ? MaxRows() : 1, dr > 0 ? -1 : 1);
            if (r < 0) return;
        }
        row = r;
    }
    userMoveTo(col, row);
}

void SpreadGrid::applyEnter()
{
    switch (enterAction_) {
    case kEnterUp: moveByKey(0, -1); break;
    case kEnterDown: moveByKey(0, 1); break;
    case kEnterLeft: moveByKey(-1, 0); break;
    case kEnterRight: moveByKey(1, 0); break;
    default: break;
    }
}

// Serves two installations: on the application, for presses outside the grid, and on the editor,
// for its keys and loss of focus. Returning true swallows the event; false lets it go on to its
// widget.
bool SpreadGrid::eventFilter(QObject* watched, QEvent* event)
{
    QWidget* ed = lineEditor_ ? static_cast<QWidget*>(lineEditor_.data()) : comboEditor_.data();
    // A press outside the grid while a cell is being edited ends the edit first, as
    // leaving the cell would: a tool bar or menu takes no focus, and its command
    // would otherwise read the cell without what was typed into it.
    if (ed && event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        // Climbs the parents of the pressed widget. A combo box's drop-down list is a window of
        // its own but still a descendant of the box, so a press in it counts as inside.
        bool inside = false;
        for (auto* w = static_cast<QWidget*>(watched); w && !inside; w = w->parentWidget()) inside = w == this;
        if (!inside) commitEditor();
        return false;
    }
    if (ed && watched == ed && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            // After a refused value Enter does nothing more: neither KeyPress nor the move
            // follows.
            if (!commitEditor()) return true;
            // Passed by reference: a handler that sets it to 0 stops the move.
            int key = 13;
            emit KeyPress(key);
            if (key != 0) applyEnter();
            return true;
        }
        case Qt::Key_Escape: cancelEditor(); return true;
        case Qt::Key_Tab:
            // Taken here because Qt would otherwise use Tab to move the focus to another widget.
            if (commitEditor()) moveByKey(1, 0);
            return true;
        case Qt::Key_Backtab:
            if (commitEditor()) moveByKey(-1, 0);
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
            // In a combo box the arrows walk through its own list.
            if (comboEditor_) return false;
            if (commitEditor()) moveByKey(0, k->key() == Qt::Key_Up ? -1 : 1);
            return true;
        default: {
            const QString t = k->text();
            if (!t.isEmpty() && t[0].isPrint()) {
                int key = t[0].unicode();
                emit KeyPress(key);
                if (key == 0) return true;
            }
            return false;
        }
        }
    }
    if (ed && watched == ed && event->type() == QEvent::FocusOut) {
        auto* f = static_cast<QFocusEvent*>(event);
        // Opening a drop-down list or a menu takes the focus without the user leaving the cell.
        // Otherwise the commit is queued, so that it runs once the new focus is settled, which
        // commitEditor looks at.
        if (f->reason() != Qt::PopupFocusReason && !(comboEditor_ && comboEditor_->view()->isVisible()))
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // By now another path may have closed the editor, or the focus may have come
                    // to the grid itself; neither needs a commit.
                    if (isEditing() && !hasFocus()) commitEditor();
                },
                Qt::QueuedConnection);
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

// KeyDown is raised first for every key; then come the keys that move or act, then copy and paste,
// and last a printable character, which opens the editor. What is left goes to the base class.
void SpreadGrid::keyPressEvent(QKeyEvent* e)
{
    int keyCode = e->key();
    const int shift = shiftState(e->modifiers());
    emit KeyDown(keyCode, shift);
    // Setting the code to 0 swallows the key. Another code has no effect, since the switch reads
    // the event's own key.
    if (keyCode == 0) return;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        if (isEditing() && !commitEditor()) return;
        int key = 13;
        emit KeyPress(key);
        if (key != 0) applyEnter();
        return;
    }
    case Qt::Key_Escape:
        // With nothing to cancel, Escape goes on to the base class, so that the surrounding window
        // can react to it.
        if (isEditing()) {
            cancelEditor();
            return;
        }
        break;
    case Qt::Key_Left: moveByKey(-1, 0); return;
    case Qt::Key_Right: moveByKey(1, 0); return;
    case Qt::Key_Up: moveByKey(0, -1); return;
    case Qt::Key_Down: moveByKey(0, 1); return;
    case Qt::Key_Tab: moveByKey(1, 0); return;
    case Qt::Key_Backtab: moveByKey(-1, 0); return;
    // At least 2, because moveByKey treats a step of 1 past the end as leaving the grid and raises
    // Advance.
    case Qt::Key_PageDown: moveByKey(0, std::max(2, verticalScrollBar()->pageStep())); return;
    case Qt::Key_PageUp: moveByKey(0, -std::max(2, verticalScrollBar()->pageStep())); return;
    case Qt::Key_Home:
        // With everything hidden the search gives -1, which max turns into 1.
        if (ctrl) userMoveTo(std::max(1, nextVisibleCol(1, 1)), std::max(1, nextVisibleRow(1, 1)));
        else userMoveTo(std::max(1, nextVisibleCol(1, 1)), activeRow_);
        return;
    case Qt::Key_End:
        if (ctrl) userMoveTo(std::max(1, nextVisibleCol(MaxCols(), -1)), std::max(1, nextVisibleRow(MaxRows(), -1)));
        else userMoveTo(std::max(1, nextVisibleCol(MaxCols(), -1)), activeRow_);
        return;
    case Qt::Key_F2: openEditor(nullptr); return;
    // On a check box or button the space bar acts as a click. On other cells it falls through and
    // is typed as a character.
    case Qt::Key_Space: {
        if (activeCol_ >= 1 && activeRow_ >= 1 && activeCol_ <= MaxCols() && activeRow_ <= MaxRows()) {
            const CellStyle& s = model_->style(activeCol_, activeRow_);
            if (s.type == kTypeCheck || s.type == kTypeButton) {
                int key = 32;
                emit KeyPress(key);
                if (key != 0) userClickCell(activeCol_, activeRow_);
                return;
            }
        }
        break;
    }
    default: break;
    }
    if (ctrl && e->key() == Qt::Key_C) {
        copyToClipboard();
        return;
    }
    if (ctrl && e->key() == Qt::Key_V) {
        if (operationMode_ == kModeNormal) pasteFromClipboard(true);
        return;
    }
    const QString t = e->text();
    if (!t.isEmpty() && t[0].isPrint() && !ctrl) {
        int key = t[0].unicode();
        emit KeyPress(key);
        if (key == 0) return;
        // Built from the code the handlers of KeyPress left, so they can replace the character,
        // for example with its upper case.
        const QString typed(QChar(static_cast<char16_t>(key)));
        // The editor's validator judges later edits, not the text it is opened with, so the first
        // character is tested here. A refused key leaves the editor closed.
        if (editable(activeCol_, activeRow_) && isNumberCell(model_->style(activeCol_, activeRow_)) &&
            !numberTypingAllowed(model_->style(activeCol_, activeRow_), typed))
            return;
        openEditor(&typed);
        return;
    }
    QAbstractScrollArea::keyPressEvent(e);
}

void SpreadGrid::focusInEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusInEvent(e);
    // Once per entry: not again when the window comes back from a message box.
    if (focusEntry_.entered(this, e) && !isEditing()) emit GotFocus();
}

void SpreadGrid::focusOutEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusOutEvent(e);
    focusEntry_.entered(this, e);
}

bool SpreadGrid::viewportEvent(QEvent* e) { return QAbstractScrollArea::viewportEvent(e); }

// The cases are tried in turn, and most of them end the handling: right button, a column's edge,
// headings, row selection, check boxes and buttons, then the plain cell, where a block may begin.
void SpreadGrid::mousePressEvent(QMouseEvent* e)
{
    setFocus(Qt::MouseFocusReason);
    const QPoint pos = e->position().toPoint();
    int col = 0, row = 0;
    if (!cellAt(pos, &col, &row)) return;
    if (e->button() == Qt::RightButton) {
        emit RightClick(1, col, row, pos.x(), pos.y());
        return;
    }
    if (e->button() != Qt::LeftButton) return;
    if (row == 0 && col >= 1) {
        const QRect r = cellRect(col, 0);
        // The last four pixels of a heading grip its edge: for a column at x 100 and 80 wide,
        // right() is 179 and the strip runs from 176 to 179. mouseMoveEvent shows the cursor by
        // the same test.
        if (!r.isNull() && pos.x() >= r.right() - 3) {
            resizingCol_ = col;
            resizeStartX_ = pos.x();
            resizeStartWidth_ = model_->colWidth(col);
            return;
        }
    }
    if (row == 0 || col == 0) {
        emit Click(col, row);
        return;
    }
    if (operationMode_ == kModeMultiSelect || operationMode_ == kModeExtendedSelect) {
        if (e->modifiers() & Qt::ControlModifier) SetRowSelected(row, !selectedRows_.contains(row));
        else if ((e->modifiers() & Qt::ShiftModifier) && anchorRow_ > 0) {
            // Shift adds the rows from the anchor to this one and removes none. The anchor then
            // moves to the clicked row: after 3 and Shift on 6, rows 3 to 6 are selected and the
            // next range starts at 6.
            for (int r = std::min(anchorRow_, row); r <= std::max(anchorRow_, row); ++r) selectedRows_.insert(r);
        } else {
            selectedRows_.clear();
            selectedRows_.insert(row);
        }
        anchorRow_ = row;
    }
    const CellStyle& s = model_->style(col, row);
    // userClickCell raises Click itself, and returning here keeps a check box or button from
    // starting a block.
    if (s.type == kTypeCheck || s.type == kTypeButton) {
        userClickCell(col, row);
        return;
    }
    if (!userMoveTo(col, row)) return;
    if (operationMode_ == kModeNormal) {
        // The press sets both corners to this cell. There is no selection until mouseMoveEvent
        // reaches another cell.
        hasSelection_ = false;
        dragging_ = true;
        selCol1_ = selCol2_ = col;
        selRow1_ = selRow2_ = row;
    }
    emit Click(col, row);
    if (s.type == kTypeCombo && editable(col, row)) {
        openEditor(nullptr);
        // The editor may not have opened, so the pointer is tested.
        if (comboEditor_) comboEditor_->showPopup();
    }
}

void SpreadGrid::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    if (resizingCol_ > 0) {
        // Reckoned from the width and position at the press, so rounding does not add up over the
        // moves. Pixels are turned into the model's units: at 8 pixels a unit, a width of 10
        // dragged by 16 pixels becomes 12.
        const double w = resizeStartWidth_ + (pos.x() - resizeStartX_) / charPixels();
        model_->setColWidth(resizingCol_, std::max(0.0, w));
        viewport()->update();
        return;
    }
    if (dragging_) {
        int col = 0, row = 0;
        // Over the headings or outside the cells the block keeps its last corner.
        if (cellAt(pos, &col, &row) && col >= 1 && row >= 1) {
            selCol2_ = col;
            selRow2_ = row;
            // Dragging back to the first cell ends the selection again.
            hasSelection_ = selCol1_ != selCol2_ || selRow1_ != selRow2_;
            viewport()->update();
        }
        return;
    }
    int col = 0, row = 0;
    if (cellAt(pos, &col, &row) && row == 0 && col >= 1) {
        const QRect r = cellRect(col, 0);
        viewport()->setCursor(!r.isNull() && pos.x() >= r.right() - 3 ? Qt::SplitHCursor : Qt::ArrowCursor);
    } else {
        viewport()->unsetCursor();
    }
}

void SpreadGrid::mouseReleaseEvent(QMouseEvent* e)
{
    if (resizingCol_ > 0) {
        resizingCol_ = -1;
        updateScrollBars();
    }
    // Cleared before the signal, so a handler of BlockSelected does not find the drag still
    // running. The corners are put in order there because a drag may go up or to the left.
    const bool dragged = dragging_;
    dragging_ = false;
    if (dragged && hasSelection_ && e->button() == Qt::LeftButton)
        emit BlockSelected(std::min(selCol1_, selCol2_), std::min(selRow1_, selRow2_), std::max(selCol1_, selCol2_),
                           std::max(selRow1_, selRow2_));
    if (e->button() == Qt::RightButton) {
        int col = 0, row = 0;
        const QPoint pos = e->position().toPoint();
        if (cellAt(pos, &col, &row)) emit RightClick(2, col, row, pos.x(), pos.y());
    }
    // Left, right and middle pass 1, 2 and 4; other buttons raise no MouseUp.
    const int button = e->button() == Qt::LeftButton     ? 1
                       : e->button() == Qt::RightButton  ? 2
                       : e->button() == Qt::MiddleButton ? 4
                                                         : 0;
    if (button != 0) {
        const QPoint pos = e->position().toPoint();
        emit MouseUp(button, shiftState(e->modifiers()), pos.x(), pos.y());
    }
}

void SpreadGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    int col = 0, row = 0;
    if (!cellAt(e->position().toPoint(), &col, &row)) return;
    if (e->button() != Qt::LeftButton) return;
    emit DblClick(col, row);
    // The cell need not be the active one: the first press may have been vetoed, or a handler of
    // DblClick may have moved on. No editor opens then.
    if (col == activeCol_ && row == activeRow_ && editable(col, row) && !isEditing()) openEditor(nullptr);
}

}  // namespace grid
