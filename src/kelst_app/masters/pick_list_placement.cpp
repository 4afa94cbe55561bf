#include "platform/outside_headers.h"

#include "masters/pick_list_placement.h"

#include "platform/grid/spread_grid.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabBar>
#include <QTextEdit>
#include <QToolBar>

#include <algorithm>
#include <optional>

namespace kl_mst {

namespace {

constexpr int kGap = 2;
// Farther than this from its field (in pixels) a list is no longer at it.
constexpr int kFarFromField = 400;

bool IsInputField(const QWidget* w)
{
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return !e->isReadOnly();
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(w)) return !s->isReadOnly();
    if (auto* t = qobject_cast<const QTextEdit*>(w)) return !t->isReadOnly();
    if (auto* t = qobject_cast<const QPlainTextEdit*>(w)) return !t->isReadOnly();
    return qobject_cast<const QComboBox*>(w) != nullptr;
}

// A part of a grid or list (its editor, its scroll bars) counts with its owner.
bool InsideView(const QWidget* w, const QWidget* area)
{
    for (const QWidget* p = w->parentWidget(); p && p != area; p = p->parentWidget())
        if (qobject_cast<const grid::SpreadGrid*>(p) || qobject_cast<const QAbstractItemView*>(p)) return true;
    return false;
}

QRect InArea(const QWidget* w, const QWidget* area, QRect r) { return r.translated(w->mapTo(area, QPoint(0, 0))); }

// The grid's parts the user works with: all of its headers and cells (strict), or
// only the columns whose cells take input; its scroll bars either way.
void AddGrid(std::vector<QRect>& out, const grid::SpreadGrid* g, const QWidget* area, bool strict)
{
    const QRect cells = g->cellsArea();
    const QWidget* view = g->viewport();
    if (strict) {
        if (!cells.isEmpty()) out.push_back(InArea(view, area, cells));
    } else {
        const int row = std::max(1, g->TopRow());
        for (int c = 1; c <= g->MaxCols(); ++c) {
            const QRect head = g->cellRect(c, 0);
            if (head.isNull()) {
                if (c >= g->LeftCol() && c > g->ColsFrozen()) break;
                continue;
            }
            if (g->takesInput(c, row))
                out.push_back(InArea(view, area, QRect(head.left(), 0, head.width(), cells.height())));
        }
    }
    for (const QScrollBar* bar : {g->horizontalScrollBar(), g->verticalScrollBar()})
        if (bar->isVisibleTo(area)) out.push_back(InArea(bar, area, bar->rect()));
}

std::vector<QRect> ControlsOf(const QWidget* area, const QWidget* list, const std::vector<const QWidget*>& own,
                              bool strict)
{
    std::vector<QRect> out;
    auto isOwn = [&](const QWidget* w) {
        for (const QWidget* mine : own)
            if (mine && (w == mine || mine->isAncestorOf(w) || w->isAncestorOf(mine))) return true;
        return false;
    };
    for (const QWidget* w : area->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(area) || (list && (w == list || list->isAncestorOf(w))) || isOwn(w) || InsideView(w, area))
            continue;
        if (auto* g = qobject_cast<const grid::SpreadGrid*>(w)) {
            AddGrid(out, g, area, strict);
            continue;
        }
        // The line of a spin box or combo box is its box's.
        if (qobject_cast<const QLineEdit*>(w) && w->parentWidget() &&
            (qobject_cast<const QAbstractSpinBox*>(w->parentWidget()) ||
             qobject_cast<const QComboBox*>(w->parentWidget())))
            continue;
        const bool control = qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QAbstractButton*>(w) ||
                             IsInputField(w) || qobject_cast<const QMenuBar*>(w) || qobject_cast<const QToolBar*>(w) ||
                             qobject_cast<const QTabBar*>(w) || qobject_cast<const QAbstractSlider*>(w);
        if (control) out.push_back(InArea(w, area, w->rect()));
    }
    return out;
}

int Distance(const QRect& r, const QRect& anchor)
{
    const int dx = std::max(0, std::max(anchor.left() - r.right(), r.left() - anchor.right()) - 1);
    const int dy = std::max(0, std::max(anchor.top() - r.bottom(), r.top() - anchor.bottom()) - 1);
    return dx + dy;
}

// The free place nearest the anchor: for each left edge worth trying (the anchor's,
// the preferred one's, just past each control), the runs of free height in that
// column, and in each the place closest to the anchor; a place shorter or narrower
// than asked counts as farther by what it lacks.
std::optional<QRect> NearestFree(const QRect& bounds, const QRect& anchor, const QRect& preferred, QSize minSize,
                                 const std::vector<QRect>& obstacles)
{
    std::optional<QRect> best;
    int bestScore = 0;
    std::vector<int> widths{std::min(preferred.width(), bounds.width())};
    if (minSize.width() < widths.front()) widths.push_back(std::max(1, minSize.width()));
    const int wantedHeight = std::min(preferred.height(), bounds.height());
    const int minHeight = std::max(1, std::min(minSize.height(), wantedHeight));
    for (const int w : widths) {
        std::vector<int> xs{anchor.left(), preferred.left(),      anchor.right() + 1 + kGap, anchor.left() - w - kGap,
                            bounds.left(), bounds.right() - w + 1};
        for (const QRect& o : obstacles) {
            xs.push_back(o.right() + 1 + kGap);
            xs.push_back(o.left() - kGap - w);
        }
        std::vector<int> tried;
        for (int x : xs) {
            x = std::clamp(x, bounds.left(), std::max(bounds.left(), bounds.right() - w + 1));
            if (std::find(tried.begin(), tried.end(), x) != tried.end()) continue;
            tried.push_back(x);
            std::vector<std::pair<int, int>> taken;
            for (const QRect& o : obstacles)
                if (o.right() >= x && o.left() < x + w) taken.emplace_back(o.top() - kGap, o.bottom() + kGap);
            if (anchor.right() >= x && anchor.left() < x + w) taken.emplace_back(anchor.top(), anchor.bottom());
            std::sort(taken.begin(), taken.end());
            int from = bounds.top();
            auto consider = [&](int top, int bottom) {
                const int room = bottom - top + 1;
                if (room < minHeight) return;
                const int h = std::min(wantedHeight, room);
                for (int at : {anchor.bottom() + 1, anchor.top() - h, anchor.top(), preferred.top()}) {
                    const QRect r(x, std::clamp(at, top, bottom - h + 1), w, h);
                    const int score = Distance(r, anchor) + (wantedHeight - h) + (widths.front() - w);
                    if (!best || score < bestScore) {
                        best = r;
                        bestScore = score;
                    }
                }
            };
            for (const auto& [top, bottom] : taken) {
                if (top > from) consider(from, top - 1);
                from = std::max(from, bottom + 1);
            }
            if (from <= bounds.bottom()) consider(from, bounds.bottom());
        }
    }
    return best;
}

bool Free(const QRect& r, const std::vector<QRect>& obstacles)
{
    return std::none_of(obstacles.begin(), obstacles.end(), [&](const QRect& o) { return o.intersects(r); });
}

// The height that shows every item of the list and no more.
int ItemsHeight(const QListWidget* list)
{
    const int row = std::max(1, list->sizeHintForRow(0));
    return row * static_cast<int>(list->count()) + 2 * list->frameWidth() + 2;
}

// The width that shows the longest line of the list whole (a long master measured on
// its first lines), with room for the vertical scroll bar when withBar.
int ReadableWidth(const QListWidget* list, bool withBar)
{
    int longest = 0;
    const QFontMetrics metrics(list->font());
    for (int i = 0; i < std::min(200, static_cast<int>(list->count())); ++i) {
        // Lines are padded with blanks to the master's width.
        QString line = list->item(i)->text();
        while (line.endsWith(u' ') || line.endsWith(u'\u3000')) line.chop(1);
        longest = std::max(longest, metrics.horizontalAdvance(line));
    }
    const int bar = withBar ? list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
    return longest + 8 + 2 * list->frameWidth() + 2 + bar;
}

// Closes a shown list at a press outside it (CloseOnClickOutside).
class OutsideClick : public QObject {
public:
    static constexpr const char* kName = "pickListOutsideClick";

    explicit OutsideClick(QWidget* list) : QObject(list), list_(list)
    {
        setObjectName(QString::fromLatin1(kName));
        list->installEventFilter(this);
    }

    void set(const std::vector<QWidget*>& keep, std::function<void()> close)
    {
        keep_.assign(keep.begin(), keep.end());
        close_ = std::move(close);
        if (list_->isVisible()) qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == list_) {
            // Only a shown list listens to the whole program.
            if (event->type() == QEvent::Show) qApp->installEventFilter(this);
            else if (event->type() == QEvent::Hide) qApp->removeEventFilter(this);
            return false;
        }
        const QEvent::Type type = event->type();
        if ((type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick) || !watched->isWidgetType() ||
            !list_->isVisible())
            return false;
        const auto* w = static_cast<QWidget*>(watched);
        if (w == list_ || list_->isAncestorOf(w)) return false;
        for (const QPointer<QWidget>& k : keep_)
            if (k && (k == w || k->isAncestorOf(w))) return false;
        if (close_) close_();
        else list_->hide();
        return false;
    }

private:
    QWidget* list_;
    std::vector<QPointer<QWidget>> keep_;
    std::function<void()> close_;
};

// Keeps a list beside the field (or grid cell) it was shown for: every move or
// resize of the field or of a widget between it and the list's parent places the
// list again.
class BesideField : public QObject {
public:
    static constexpr const char* kName = "pickListBesideField";

    explicit BesideField(QListWidget* list) : QObject(list), list_(list) { setObjectName(QString::fromLatin1(kName)); }

    void follow(QWidget* field, QWidget* name, QSize size, bool toTheRight, QWidget* clearOf,
                std::optional<QPoint> askedOffset = std::nullopt)
    {
        forget();
        toTheRight_ = toTheRight;
        clearOf_ = clearOf;
        askedOffset_ = askedOffset;
        field_ = field;
        name_ = name;
        size_ = size;
        const QWidget* area = list_->parentWidget();
        for (QWidget* w = field; w && w != area; w = w->parentWidget()) watch(w);
        if (name) watch(name);
        place();
        CloseOnClickOutside(list_, {field});
    }

    // The cell (col, row) of a grid, with the cell of its name to its right when
    // withName. A cell scrolled out of view takes its list along.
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
        CloseOnClickOutside(list_, {});
    }

    void place()
    {
        QWidget* area = list_->parentWidget();
        if (!area) return;
        // As wide as its longest line where the area allows: a narrower list would hide
        // the ends of the names behind a horizontal scroll bar that also takes a line.
        const QSize size(
            std::max(size_.width(), std::min(ReadableWidth(list_, ItemsHeight(list_) > size_.height()), area->width())),
            size_.height());
        const QSize least = FewLinesSize(list_, size);
        if (grid_) {
            QRect cell = grid_->cellRect(col_, row_);
            if (cell.isNull() || !area->isAncestorOf(grid_)) {
                list_->hide();
                return;
            }
            if (withName_) cell |= grid_->cellRect(col_ + 1, row_);
            const QPoint gridAt = grid_->mapTo(area, QPoint(0, 0));
            const QRect anchor(grid_->viewport()->mapTo(grid_, cell.topLeft()), cell.size());
            // Clear of every grid where there is room; else inside its own grid below
            // or above the cell, where the user is at work.
            const QRect inGrid =
                PickListBelowOrAbove(anchor, grid_->size(), size.width(), size.height()).translated(gridAt);
            list_->setGeometry(PlaceClearOf(area, list_, anchor.translated(gridAt), inGrid, least, {}, false));
            return;
        }
        if (!field_) return;
        if (askedOffset_) {
            QRect anchor(field_->mapTo(area, QPoint(0, 0)), field_->size());
            if (name_ && area->isAncestorOf(name_)) anchor |= QRect(name_->mapTo(area, QPoint(0, 0)), name_->size());
            const QRect asked(field_->mapTo(area, *askedOffset_), size);
            list_->setGeometry(PlaceClearOf(area, list_, anchor, asked, least, {field_, name_}));
            return;
        }
        list_->setGeometry(
            PickListBeside(area, field_, name_, size.width(), size.height(), toTheRight_, clearOf_, least, list_));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        Q_UNUSED(watched);
        if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && list_->isVisible()) place();
        return false;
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

    QListWidget* list_;
    QPointer<QWidget> field_;
    QPointer<QWidget> name_;
    QSize size_;
    bool toTheRight_ = false;
    QPointer<QWidget> clearOf_;
    std::optional<QPoint> askedOffset_;
    QPointer<grid::SpreadGrid> grid_;
    int col_ = 0;
    int row_ = 0;
    bool withName_ = false;
    std::vector<QPointer<QWidget>> watched_;
    std::vector<QMetaObject::Connection> connections_;
};

// Shows the list placed: its lines are laid out again at the place, so that scroll
// bars left from where it stood when filled or coloured (a restyle lays the lines out
// at the old, smaller place) go when the lines fit.
void ShowPlaced(QListWidget* list)
{
    list->raise();
    list->show();
    list->doItemsLayout();
}

BesideField* FollowerOf(QListWidget* list)
{
    // The follower is no meta-object class of its own: it is found by its name.
    auto* follower = static_cast<BesideField*>(
        list->findChild<QObject*>(QString::fromLatin1(BesideField::kName), Qt::FindDirectChildrenOnly));
    return follower ? follower : new BesideField(list);
}

}  // namespace

QRect PlaceClearOf(const QWidget* area, const QWidget* list, const QRect& anchor, const QRect& preferred, QSize minSize,
                   const std::vector<const QWidget*>& own, bool overCellsWithoutInput)
{
    if (!area || preferred.isEmpty()) return preferred;
    // A window that opens a list as it opens has its layouts still waiting to run:
    // until they have, its fields stand at their first places (the corners of their
    // boxes) and a list would be put over where they are about to be.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QRect bounds = area->rect();
    // First clear of every grid, then clear of the grid cells that take input. A place
    // clear of every grid but across the window from the field is no longer at it: a
    // place at the field over cells that take no input is taken before it.
    std::optional<QRect> clearOfGrids;
    for (const bool strict : {true, false}) {
        if (!strict && !overCellsWithoutInput) break;
        const std::vector<QRect> obstacles = ControlsOf(area, list, own, strict);
        if (bounds.contains(preferred) && preferred.height() >= minSize.height() && Free(preferred, obstacles) &&
            !preferred.intersects(anchor))
            return preferred;
        const std::optional<QRect> found = NearestFree(bounds, anchor, preferred, minSize, obstacles);
        if (strict) {
            if (found && Distance(*found, anchor) <= kFarFromField) return *found;
            clearOfGrids = found;
            continue;
        }
        if (found && (!clearOfGrids || Distance(*found, anchor) < Distance(*clearOfGrids, anchor))) return *found;
    }
    return clearOfGrids ? *clearOfGrids : preferred;
}

QSize FewLinesSize(const QListWidget* list, QSize wanted)
{
    if (!list) return wanted;
    const int row = std::max(1, list->sizeHintForRow(0));
    const int frame = 2 * list->frameWidth() + 2;
    const int lines = std::min(5, std::max(1, static_cast<int>(list->count())));
    const int readable = list->count() > 0 ? ReadableWidth(list, list->count() > 5) : wanted.width();
    return {std::min(wanted.width(), std::max(readable, 60)), std::min(wanted.height(), row * lines + frame)};
}

void CloseOnClickOutside(QWidget* list, const std::vector<QWidget*>& keep, std::function<void()> close)
{
    if (!list) return;
    auto* watcher = static_cast<OutsideClick*>(
        list->findChild<QObject*>(QString::fromLatin1(OutsideClick::kName), Qt::FindDirectChildrenOnly));
    if (!watcher) watcher = new OutsideClick(list);
    watcher->set(keep, std::move(close));
}

QRect PickListBeside(const QWidget* area, const QWidget* field, const QWidget* name, int width, int height,
                     bool toTheRight, const QWidget* clearOf, QSize minSize, const QWidget* list)
{
    if (!area || !field || !area->isAncestorOf(field)) return {};
    QRect anchor(field->mapTo(area, QPoint(0, 0)), field->size());
    if (name && area->isAncestorOf(name)) anchor |= QRect(name->mapTo(area, QPoint(0, 0)), name->size());
    height = std::max(1, height);
    QRect asked;
    if (toTheRight) {
        const int areaHeight = area->height();
        const int h = std::min(height, std::max(1, areaHeight));
        const int top = std::max(0, std::min(anchor.top(), areaHeight - h));
        int right = anchor.right() + 1;
        if (clearOf && area->isAncestorOf(clearOf))
            right = std::max(right, clearOf->mapTo(area, QPoint(clearOf->width(), 0)).x() + 4);
        asked = QRect(std::max(0, std::min(right, area->width() - width)), top, width, h);
    } else {
        asked = PickListBelowOrAbove(anchor, area->size(), width, height);
    }
    const QSize least = minSize.isValid() ? minSize.boundedTo(QSize(width, height)) : QSize(width, height);
    return PlaceClearOf(area, list, anchor, asked, least, {field, name});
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
    ShowPlaced(list);
    return true;
}

bool ShowPickListAt(QListWidget* list, QWidget* field, QWidget* name, const QRect& preferred)
{
    if (!list) return false;
    if (list->count() == 0 || !field || !list->parentWidget() || !list->parentWidget()->isAncestorOf(field)) {
        list->hide();
        return false;
    }
    const QPoint offset = field->mapFrom(list->parentWidget(), preferred.topLeft());
    FollowerOf(list)->follow(field, name, QSize(preferred.width(), std::min(preferred.height(), ItemsHeight(list))),
                             false, nullptr, offset);
    ShowPlaced(list);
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
    height = std::min(height, ItemsHeight(list));
    list->raise();
    list->show();
    FollowerOf(list)->followCell(grid, col, row, withName, QSize(width, height));
    if (list->isVisible()) list->doItemsLayout();
    return list->isVisible();
}

}  // namespace kl_mst
