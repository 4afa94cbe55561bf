#include "masters/code_pick_list.h"

#include "common/dialog_kit.h"
#include "common/form_utilities.h"
#include "common/master_file_names.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "masters/code_lists.h"
#include "masters/kl_mst.h"
#include "masters/pick_list_placement.h"
#include "platform/grid/spread_grid.h"

#include <QAbstractButton>
#include <QTextEdit>
#include <QPlainTextEdit>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QScrollBar>
#include <QSpinBox>

#include <algorithm>
#include <vector>

namespace kl_mst {

namespace {

// Keeps a list beside the field it was shown for: every move or resize of the field
// or of a widget between it and the list's parent places the list again.
class BesideField : public QObject {
public:
    static constexpr const char* kName = "pickListBesideField";

    explicit BesideField(QWidget* list) : QObject(list), list_(list) { setObjectName(QString::fromLatin1(kName)); }

    void follow(QWidget* field, QWidget* name, QSize size, bool toTheRight, QWidget* clearOf)
    {
        toTheRight_ = toTheRight;
        clearOf_ = clearOf;
        forget();
        field_ = field;
        name_ = name;
        size_ = size;
        const QWidget* area = list_->parentWidget();
        for (QWidget* w = field; w && w != area; w = w->parentWidget()) watch(w);
        if (name) watch(name);
        place();
    }

    // The cell (col, row) of a grid, with the cell of its name to its right when
    // withName: the list goes below them or above, and follows them when the grid
    // scrolls or moves. A cell scrolled out of view takes its list along.
    void followCell(grid::SpreadGrid* grid, int col, int row, bool withName, QSize size)
    {
        forget();
        grid_ = grid;
        col_ = col;
        row_ = row;
        withName_ = withName;
        size_ = size;
        const QWidget* area = list_->parentWidget();
        for (QWidget* w = grid; w && w != area; w = w->parentWidget()) watch(w);
        for (QScrollBar* bar : {grid->horizontalScrollBar(), grid->verticalScrollBar()})
            connections_.push_back(connect(bar, &QScrollBar::valueChanged, this, [this] {
                if (list_->isVisible()) place();
            }));
        place();
    }

    void place()
    {
        QWidget* area = list_->parentWidget();
        if (!area) return;
        if (grid_) {
            QRect cell = grid_->cellRect(col_, row_);
            if (cell.isNull() || !area->isAncestorOf(grid_)) {
                list_->hide();
                return;
            }
            if (withName_) cell |= grid_->cellRect(col_ + 1, row_);
            // Inside the grid, so that it covers none of the fields and buttons
            // around it.
            const QPoint gridAt = grid_->mapTo(area, QPoint(0, 0));
            const QRect anchor(grid_->viewport()->mapTo(grid_, cell.topLeft()), cell.size());
            list_->setGeometry(
                PickListBelowOrAbove(anchor, grid_->size(), size_.width(), size_.height()).translated(gridAt));
            return;
        }
        if (!field_) return;
        list_->setGeometry(
            PickListBeside(area, field_, name_, size_.width(), size_.height(), toTheRight_, clearOf_));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && list_->isVisible()) place();
        return QObject::eventFilter(watched, event);
    }

private:
    void watch(QWidget* w)
    {
        w->installEventFilter(this);
        watched_.emplace_back(w);
    }

    void forget()
    {
        for (const QPointer<QWidget>& w : watched_)
            if (w) w->removeEventFilter(this);
        watched_.clear();
        for (const QMetaObject::Connection& c : connections_) disconnect(c);
        connections_.clear();
        field_ = nullptr;
        name_ = nullptr;
        grid_ = nullptr;
    }

    QWidget* list_;
    QPointer<QWidget> field_;
    QPointer<QWidget> name_;
    QSize size_;
    bool toTheRight_ = false;
    QPointer<QWidget> clearOf_;
    QPointer<grid::SpreadGrid> grid_;
    int col_ = 0;
    int row_ = 0;
    bool withName_ = false;
    std::vector<QPointer<QWidget>> watched_;
    std::vector<QMetaObject::Connection> connections_;
};

BesideField* FollowerOf(QListWidget* list)
{
    // The follower is no meta-object class of its own: it is found by its name.
    auto* follower = static_cast<BesideField*>(
        list->findChild<QObject*>(QString::fromLatin1(BesideField::kName), Qt::FindDirectChildrenOnly));
    return follower ? follower : new BesideField(list);
}

// The height that shows every item of the list and no more.
int ItemsHeight(const QListWidget* list)
{
    const int row = std::max(1, list->sizeHintForRow(0));
    return row * static_cast<int>(list->count()) + 2 * list->frameWidth() + 2;
}

bool IsInputField(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w);
}

bool InsideGrid(const QWidget* w, const QWidget* area)
{
    for (const QWidget* p = w->parentWidget(); p && p != area; p = p->parentWidget())
        if (qobject_cast<const grid::SpreadGrid*>(p)) return true;
    return false;
}

}  // namespace

// Buttons take no focus from the field being filled, so the user reaches for them
// while its list is open, and a click aimed at another field must land in that field,
// never in the list: the list ends short of a button or field below its own field
// (or, when it opened above the field, begins past one above), as long as a few lines
// remain; otherwise it ends left of one whose left edge it runs over, as long as its
// codes and names stay readable. A field that neither way clears moves the list on
// to the field's right where the area has room, else cuts the list short of it.
QRect ClearOfControls(const QWidget* area, QRect place, const QRect& anchor, const QWidget* field, const QWidget* name)
{
    constexpr int kFewLines = 72;
    constexpr int kReadable = 120;
    constexpr int kGap = 2;
    if (!area) return place;
    struct Obstacle {
        QRect at;
        bool input;
    };
    std::vector<Obstacle> obstacles;
    auto own = [&](const QWidget* w) {
        for (const QWidget* mine : {field, name})
            if (mine && (w == mine || mine->isAncestorOf(w) || w->isAncestorOf(mine))) return true;
        return false;
    };
    for (const QWidget* w : area->findChildren<QWidget*>()) {
        const bool button = qobject_cast<const QAbstractButton*>(w) != nullptr;
        const bool input = !button && IsInputField(w);
        if ((!button && !input) || !w->isVisibleTo(area) || own(w) || InsideGrid(w, area)) continue;
        // The line of a spin box or combo box is its box's.
        if (input && qobject_cast<const QLineEdit*>(w) && w->parentWidget() && IsInputField(w->parentWidget())) continue;
        obstacles.push_back({QRect(w->mapTo(area, QPoint(0, 0)), w->size()), input});
    }
    auto clear = [&](QRect& p, const QRect& at) {
        if (p.bottom() < anchor.top()) {
            if (p.bottom() - (at.bottom() + kGap) + 1 >= kFewLines) {
                p.setTop(at.bottom() + kGap);
                return true;
            }
        } else if (at.top() > anchor.bottom()) {
            if (at.top() - kGap - p.top() >= kFewLines) {
                p.setBottom(at.top() - kGap - 1);
                return true;
            }
        }
        if (at.left() > p.left() && at.left() - kGap - p.left() >= kReadable) {
            p.setRight(at.left() - kGap - 1);
            return true;
        }
        return false;
    };
    for (int pass = 0; pass < 8; ++pass) {
        bool moved = false;
        for (const Obstacle& o : obstacles) {
            if (!o.at.intersects(place) || clear(place, o.at) || !o.input) continue;
            const QRect beyond = place.translated(o.at.right() + kGap + 1 - place.left(), 0);
            if (beyond.right() < area->width()) {
                place = beyond;
                moved = true;
                break;
            }
            // No room: short of the field, however few lines remain.
            if (o.at.top() > place.top()) place.setBottom(std::max(place.top(), o.at.top() - kGap - 1));
            else place.setTop(std::min(place.bottom(), o.at.bottom() + kGap));
        }
        if (!moved) break;
    }
    return place;
}

QRect PickListBeside(const QWidget* area, const QWidget* field, const QWidget* name, int width, int height,
                     bool toTheRight, const QWidget* clearOf)
{
    if (!area || !field || !area->isAncestorOf(field)) return {};
    QRect anchor(field->mapTo(area, QPoint(0, 0)), field->size());
    if (name && area->isAncestorOf(name)) anchor |= QRect(name->mapTo(area, QPoint(0, 0)), name->size());
    const int areaHeight = area->height();
    height = std::max(1, height);
    if (toTheRight) {
        height = std::min(height, std::max(1, areaHeight));
        const int top = std::max(0, std::min(anchor.top(), areaHeight - height));
        int right = anchor.right() + 1;
        if (clearOf && area->isAncestorOf(clearOf))
            right = std::max(right, clearOf->mapTo(area, QPoint(clearOf->width(), 0)).x() + 4);
        const int left = std::max(0, std::min(right, area->width() - width));
        return ClearOfControls(area, QRect(left, top, width, height), anchor, field, name);
    }
    return ClearOfControls(area, PickListBelowOrAbove(anchor, area->size(), width, height), anchor, field, name);
}

QRect PickListBelowOrAbove(const QRect& anchor, QSize area, int width, int height)
{
    height = std::max(1, height);
    const int below = area.height() - anchor.bottom() - 1;
    const int above = anchor.top();
    int top = anchor.bottom() + 1;
    if (below < height && above > below) {
        height = std::min(height, above);
        top = anchor.top() - height;
    } else {
        height = std::min(height, std::max(1, below));
    }
    int left = anchor.left();
    if (left + width > area.width()) left = std::max(0, area.width() - width);
    return QRect(left, top, width, height);
}

bool ShowPickListBeside(QListWidget* list, QWidget* field, QWidget* name, int width, int height, bool toTheRight,
                        QWidget* clearOf)
{
    if (!list) return false;
    if (list->count() == 0 || !field) {
        list->hide();
        return false;
    }
    FollowerOf(list)->follow(field, name, QSize(width, std::min(height, ItemsHeight(list))), toTheRight, clearOf);
    list->raise();
    list->show();
    return true;
}

bool ShowPickListAtCell(QListWidget* list, grid::SpreadGrid* grid, int col, int row, bool withName, int width,
                        int height)
{
    if (!list) return false;
    if (list->count() == 0 || !grid || grid->cellRect(col, row).isNull()) {
        list->hide();
        return false;
    }
    // No taller than its items: a list over the grid hides the cells below it, and
    // a click there would land in the list.
    height = std::min(height, ItemsHeight(list));
    list->raise();
    list->show();
    FollowerOf(list)->followCell(grid, col, row, withName, QSize(width, height));
    return list->isVisible();
}

QString PickListMasterPath(int index)
{
    if (index != 0 && index != 1) return QString();
    const kelst::RuntimeState& st = kelst::State();
    return kelst::CodeMasterFilePath(st.CodeFolder, index == 0 ? 3 : 4, st.CurrentPrefectureCode);
}

CodePickList::CodePickList(QWidget* window, QSpinBox* number, QLineEdit* name, QListWidget* list)
    : QObject(window), window_(window), number_(number), name_(name), list_(list)
{
    list_->hide();
    // The list never takes the focus: the user goes on typing in the number field, and
    // leaving that field is leaving the list.
    list_->setFocusPolicy(Qt::NoFocus);
    number_->installEventFilter(this);
    name_->installEventFilter(this);
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { Choose(); });
}

void CodePickList::Open()
{
    enteredNumber_ = number_->value();
    list_->hide();
    owner_ = -1;
    masterPath_ = PickListMasterPath(0);
    FillCodeList(list_, masterPath_);
    owner_ = 0;
    if (!ZkGlobal::FileExists(masterPath_)) return;
    if (placement_) {
        if (list_->count() == 0) return;
        QRect place = placement_();
        place.setHeight(std::min(place.height(), ItemsHeight(list_)));
        list_->setGeometry(place);
        list_->raise();
        list_->show();
        return;
    }
    const QRect place = defaultPlacement();
    ShowPickListBeside(list_, number_, name_, place.width(), place.height());
}

QRect CodePickList::defaultPlacement() const
{
    // Beside the number field the user entered and its name field: 3200 twips wide
    // or 800 wider than a wider name field, at most 7000 twips high.
    const int nameTwips = name_->width() * 15;
    const int width = app::TwipsToPixels(nameTwips < 3200 ? 3200 : nameTwips + 800);
    return PickListBeside(window_, number_, name_, width, app::TwipsToPixels(7000));
}

void CodePickList::FocusWithoutOpening()
{
    quiet_ = true;
    ZkGlobal::FocusFormControl(window_, number_);
    quiet_ = false;
}

void CodePickList::Hide() { list_->hide(); }

void CodePickList::Close()
{
    list_->hide();
    owner_ = -1;
}

void CodePickList::PageKey(int keyCode)
{
    if (owner_ == -1 || list_->count() == 0) return;
    // From no choice (-1) Page Up lands on the 25th entry.
    const int at = list_->currentRow();
    if (keyCode == 33) list_->setCurrentRow(std::min(at + 25, list_->count() - 1));
    else if (keyCode == 34) list_->setCurrentRow(std::max(at - 25, 0));
}

void CodePickList::Choose()
{
    const QListWidgetItem* line = list_->currentItem();
    const bool take = owner_ == 0 && line;
    const QString lineText = line ? line->text() : QString();
    // Hiding the list while it has the focus hands the focus back to the number
    // field; that return is no entry into the field and must not refill and reopen
    // the list under the choice.
    hiding_ = true;
    list_->hide();
    hiding_ = false;
    if (!take) return;
    const QString lineName = ParseCodeListItem(lineText);
    const double code = kelst::State().LookupCode.numberValue();
    const QString found = LookupCodeName(masterPath_, code, QStringLiteral("IDX2"));
    number_->setValue(static_cast<int>(code));
    name_->setText(found.isEmpty() ? lineName : found);
    enteredNumber_ = number_->value();
    emit chosen();
}

bool CodePickList::LookUpTypedNumber()
{
    const int number = number_->value();
    const bool lookUp =
        owner_ != -1 && !masterPath_.isEmpty() && number != enteredNumber_ && ZkGlobal::FileExists(masterPath_);
    // Without the master the typed name stands.
    if (lookUp) name_->setText(LookupCodeName(masterPath_, number, QStringLiteral("IDX2")));
    enteredNumber_ = number;
    return lookUp;
}

void CodePickList::Restore(int number, const QString& name)
{
    number_->setValue(number);
    name_->setText(name);
    enteredNumber_ = number;
    masterPath_ = PickListMasterPath(0);
    owner_ = 0;
}

bool CodePickList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == number_) {
        // Only the user's entry into the field opens the list: not the focus coming
        // back after a message box or with the window, nor the window's own first focus.
        if (focusEntry_.enteredByUser(watched, event)) {
            if (!hiding_ && !quiet_) Open();
        } else if (ui::FocusEntry::left(event)) {
            // Moved on to another control: the list it served would only cover what
            // the user goes to next.
            Hide();
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                emit enterPressed();
                return true;
            }
            if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
                PageKey(key == Qt::Key_PageUp ? 33 : 34);
                return true;
            }
        }
    } else if (watched == name_ && event->type() == QEvent::FocusIn) {
        list_->hide();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace kl_mst
