/*
 * Runs a floating list that lies over the owner's window and hands a picked line back through
 * ListEnter. GET_MST records the master, lets StyleFor set numbers, caption and colours, has
 * Refill choose a fill, and calls ShowForm only while the list is hidden. ShowForm and SetPos turn
 * widget geometry into twips, let PlaceBeside compute the place, then watch the anchor so that the
 * list moves with it. The kind, path and number of the master last listed live in the state behind
 * kl_mst::PickList(), which this class reads but mostly does not set.
 */
#include "platform/outside_headers.h"

#include "masters/frmListBox.h"

#include "common/database_access.h"
#include "common/master_file_names.h"
#include "common/paths.h"
#include "kit/work_windows.h"
#include "masters/code_lists.h"
#include "masters/master_list_filler.h"
#include "masters/pick_list_placement.h"
#include "platform/controls/text_field.h"
#include "platform/fs/wildcard.h"
#include "platform/grid/spread_grid.h"
#include "platform/vb/conversion.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace pick_list {

// Pure arithmetic in twips, with no widget touched. A control at 1000, 500 that is 1200 wide and
// 300 high, list below, nothing wanted, on a screen of 15000 by 10000, gives left 1000, top 800,
// width 2500, height 3240.
Place PlaceBeside(const PlaceRequest& r)
{
    int left = r.originLeft;
    int top = r.originTop;
    if (r.grid) {
        left += r.cellX;
        top += r.cellY;
        if (r.right) left += r.cellWidth;
        else top += r.cellHeight;
    } else {
        if (r.right) left += r.controlWidth;
        else top += r.controlHeight;
    }
    int width = r.currentWidth;
    int height = r.currentHeight;
    // A wanted size of 0 leaves the default. The floor of 2500 comes last, so a wanted width of
    // 1000 still gives 2500. With topLeftOnly none of this runs and the current size passes
    // through, even below the floor.
    if (!r.topLeftOnly) {
        height = 3240;
        width = r.grid ? r.cellWidth : (r.controlWidth > 1900 ? r.controlWidth : 1900);
        if (r.wantedHeight != 0) height = r.wantedHeight;
        if (r.wantedWidth != 0) width = r.wantedWidth;
        width = std::max(width, 2500);
        height = std::max(height, 2500);
    }
    // Near the foot of the screen the list goes above its anchor.
    if (r.grid) {
        // With the list below a 300 high cell, top 9000 already includes that height. On a screen
        // of 11000, 9000 + 3240 runs over, so top becomes 9000 - 3240 - 300 - 200 = 5260 and the
        // list ends 200 above the cell.
        if (top + height > r.screenHeight) top = top - height - r.cellHeight - 200;
    } else if (r.controlHeight + top > r.screenHeight - 3000) {
        // Here the test is a fixed zone of 3000 at the foot, whatever the list's height. Screen
        // 11000, control height 300, top 7800: 8100 exceeds 8000, so top becomes 7800 - 3240 - 300
        // - 80 = 4180.
        top = top - height - r.controlHeight - 80;
    }
    if (left + width > r.screenWidth) left = r.screenWidth - width;
    return Place{left, top, width, height};
}

// The result jumps at the limit: 1799 gives 1900, while 1800 gives 2000. The 200 added is the
// width that resizeEvent later takes off for the list area.
int WidthFor(int w) { return w + 100 < 1900 ? 1900 : w + 200; }

// With a strip of 915, h = 1584 totals 2499 and gives 2500, while h = 1585 totals 2500 and gives
// 2800.
int HeightFor(int h, int bottomStripHeight)
{
    return h + bottomStripHeight < 2500 ? 2500 : h + bottomStripHeight + 300;
}

}  // namespace pick_list

namespace {

// Heights of the parts of the list, in twips: the title strip above the list, the
// strip of buttons below it, and the margin around the list.
constexpr int kTitleTwips = 285;
constexpr int kBottomTwips = 915;
constexpr int kMarginTwips = 45;

// The lowest byte is red, the reverse of the usual web order: 0x00800000 becomes rgb(0,0,128), a
// dark blue.
QString rgbText(std::uint32_t bgr)
{
    return QStringLiteral("rgb(%1,%2,%3)").arg(bgr & 0xFF).arg((bgr >> 8) & 0xFF).arg((bgr >> 16) & 0xFF);
}

QToolButton* smallButton(QWidget* parent, const QString& objectName, const QString& text, const QString& tip)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(objectName);
    b->setText(text);
    b->setToolTip(tip);
    // Without this a click on the button would take the focus from the entry field.
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRaise(false);
    return b;
}

}  // namespace

// The parent is the owner's top-level window at this moment. The owner itself is kept as well,
// because its window can change later and FollowOwner has to look it up again.
frmListBox::frmListBox(QWidget* owner) : QFrame(owner ? owner->window() : nullptr), owner_(owner)
{
    setObjectName(QStringLiteral("frmListBox"));
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
    // An explicit hide keeps Qt from showing the panel together with its parent window; it waits
    // for ShowForm.
    hide();

    title_ = new QLabel(QStringLiteral("リスト"), this);
    title_->setObjectName(QStringLiteral("Caption"));
    title_->setStyleSheet(QStringLiteral("background: rgb(28,63,122); color: white; padding-left: 4px;"));

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("List1"));
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    QFont f = list_->font();
    f.setFamilies({QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans Mono CJK JP"), QStringLiteral("monospace")});
    f.setPointSize(9);
    list_->setFont(f);
    // Mouse events of an item view arrive at its viewport and key events at the view itself, so
    // eventFilter has to be installed on both.
    list_->viewport()->installEventFilter(this);
    list_->installEventFilter(this);
    connect(list_, &QListWidget::itemClicked, this, [this] { Pick(); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { Pick(); });

    // The strip below the list: the master button and the kana filter's caption on
    // one line, the filter text and its two buttons across the width below them.
    picBottom = new QFrame(this);
    picBottom->setObjectName(QStringLiteral("picBottom"));
    auto* bottom = new QGridLayout(picBottom);
    bottom->setContentsMargins(3, 3, 3, 3);
    bottom->setHorizontalSpacing(4);
    bottom->setVerticalSpacing(2);
    cmdShowMst = smallButton(picBottom, QStringLiteral("cmdShowMst"), QString(), QStringLiteral("マスタ表示"));
    cmdShowMst->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    cmdShowMst->setFixedSize(25, 25);
    connect(cmdShowMst, &QToolButton::clicked, this, [this] { cmdShowMst_Click(); });
    bottom->addWidget(cmdShowMst, 0, 0, Qt::AlignLeft | Qt::AlignTop);

    panFillter = new QFrame(picBottom);
    panFillter->setObjectName(QStringLiteral("panFillter"));
    auto* filter = new QGridLayout(panFillter);
    filter->setContentsMargins(0, 0, 0, 0);
    filter->setHorizontalSpacing(2);
    filter->setVerticalSpacing(2);
    auto* label = new QLabel(QStringLiteral("カナ検索"), panFillter);
    label->setObjectName(QStringLiteral("Label1"));
    filter->addWidget(label, 0, 0, 1, 3, Qt::AlignLeft | Qt::AlignVCenter);
    ImText1_0 = new controls::TextField(false, panFillter);
    ImText1_0->setObjectName(QStringLiteral("ImText1_0"));
    ImText1_0->setMinimumWidth(40);
    filter->addWidget(ImText1_0, 1, 0);
    cmdFillter[1] =
        smallButton(panFillter, QStringLiteral("cmdFillter_1"), QStringLiteral("抽出"), QStringLiteral("抽出"));
    cmdFillter[0] = smallButton(panFillter, QStringLiteral("cmdFillter_0"), QStringLiteral("解除"),
                                QStringLiteral("抽出解除（全表示）"));
    filter->addWidget(cmdFillter[1], 1, 1);
    filter->addWidget(cmdFillter[0], 1, 2);
    filter->setColumnStretch(0, 1);
    for (int i = 0; i < 2; ++i) connect(cmdFillter[i], &QToolButton::clicked, this, [this, i] { cmdFillter_Click(i); });
    panFillter->hide();
    // The caption stands beside the master button; the text and buttons take the
    // strip's whole width below it.
    bottom->addWidget(panFillter, 0, 0, 2, 2);
    // The filter panel starts in the same grid cell as the 25 pixel master button. This height
    // keeps the filter text below the button, and the indent of 30 starts the caption to its
    // right.
    label->setMinimumHeight(25);
    label->setIndent(30);
    // The panel was made after the button and so would lie on top of it and cover it.
    cmdShowMst->raise();
    LblMsg = new QLabel(QStringLiteral("※入力した文字をダブルクリックするとリストに追加されます"), picBottom);
    LblMsg->setObjectName(QStringLiteral("LblMsg"));
    LblMsg->setWordWrap(true);
    LblMsg->hide();
    // This overlaps the filter panel's cells, so code that shows the filter for masters 11 to 16
    // hides the message in the same step.
    bottom->addWidget(LblMsg, 0, 1, 2, 1);
    bottom->setColumnStretch(1, 1);
    bottom->setRowStretch(1, 1);

    // The window that loads the list starts it on a code list.
    kl_mst::PickList().PickListKind = 0;
    ApplyListColors();
    // wanted_ is left invalid here, so the first SetPos that only moves the list takes the size as
    // it stands and records it.
    SetSizeTwips(2500, 2500);
}

frmListBox::~frmListBox() = default;

// Once the owner is destroyed the pointer reads null, and the present parent serves as the screen.
QWidget* frmListBox::screen() const { return owner_ ? owner_->window() : parentWidget(); }

void frmListBox::FollowOwner()
{
    QWidget* top = screen();
    if (!top || top == parentWidget()) return;
    // Qt hides a widget when its parent changes, and its old position means nothing in the new
    // one. FollowOwner therefore has to run before placing and showing.
    setParent(top);
}

// At 96 dpi a pixel is 15 twips, so 2500 twips become 167 pixels, which read back as 2505: sizes
// do not survive the round trip exactly. The lower bound of 1 avoids a division by zero.
double frmListBox::TwipsPerPixel() const { return 1440.0 / std::max(1, logicalDpiX()); }

int frmListBox::WidthTwips() const { return static_cast<int>(std::lround(width() * TwipsPerPixel())); }
int frmListBox::HeightTwips() const { return static_cast<int>(std::lround(height() * TwipsPerPixel())); }
int frmListBox::LeftTwips() const { return static_cast<int>(std::lround(x() * TwipsPerPixel())); }
int frmListBox::TopTwips() const { return static_cast<int>(std::lround(y() * TwipsPerPixel())); }

void frmListBox::SetSizeTwips(int width, int height)
{
    const double tpp = TwipsPerPixel();
    resize(static_cast<int>(std::lround(width / tpp)), static_cast<int>(std::lround(height / tpp)));
}

void frmListBox::MoveTwips(int left, int top)
{
    const double tpp = TwipsPerPixel();
    move(static_cast<int>(std::lround(left / tpp)), static_cast<int>(std::lround(top / tpp)));
}

// ---- fills' view ----

void frmListBox::Clear(const QString& szCaption)
{
    title_->setText(szCaption.isEmpty() ? QStringLiteral("リスト") : szCaption);
    list_->clear();
}

QString frmListBox::Caption() const { return title_->text(); }

void frmListBox::SetFilterPanelVisible(bool visible)
{
    // Hiding the filter that holds the focus would pass the focus to any next control.
    if (!visible) ReturnFocus(panFillter);
    panFillter->setVisible(visible);
}
void frmListBox::SetMessageVisible(bool visible) { LblMsg->setVisible(visible); }
QString frmListBox::FilterText() const { return ImText1_0->Text(); }

void frmListBox::SetMstButtomEnablead()
{
    // The kind decides the master button: 1, 3 and 4 enable it, any other value disables it.
    const std::int32_t kind = kl_mst::PickList().PickListKind;
    cmdShowMst->setEnabled(kind == 1 || kind == 3 || kind == 4);
    // Emptying the text here means a filter typed earlier is gone whenever ShowForm gets as far as
    // calling this.
    ImText1_0->SetText(QString());
    if (MasterNo >= 11 && MasterNo <= 16) {
        panFillter->show();
        LblMsg->hide();
    }
}

void frmListBox::AddItem(const QString& szText)
{
    // The button goes off even when the text is empty and no line is added.
    cmdShowMst->setEnabled(false);
    if (!szText.isEmpty()) list_->addItem(szText);
}

// ---- colours ----

void frmListBox::SetListBackColor(std::uint32_t bgr)
{
    listBack_ = bgr;
    ApplyListColors();
}

void frmListBox::SetListForeColor(std::uint32_t bgr)
{
    listFore_ = bgr;
    ApplyListColors();
}

void frmListBox::ApplyListColors()
{
    // The list's background colour is used twice: the selected line shows it as text colour on
    // white. Changing listBack_ or listFore_ has no visible effect until this runs.
    list_->setStyleSheet(QStringLiteral("QListWidget { background: %1; color: %2; }"
                                        " QListWidget::item:selected { background: rgb(255,255,255); color: %1; }")
                             .arg(rgbText(listBack_), rgbText(listFore_)));
}

// ---- placing ----

void frmListBox::SetPos(QWidget* ctl, bool blnRight, int& Col, int& Row, int& wd, int& hi, bool bTopLeftOnly)
{
    FollowOwner();
    QWidget* area = screen();
    // A control outside the owner's window cannot be mapped to it; the list then stays where it is
    // and Col and Row are not written back.
    if (!ctl || !area || !area->isAncestorOf(ctl)) return;
    const double tpp = TwipsPerPixel();
    auto twips = [tpp](int px) { return static_cast<int>(std::lround(px * tpp)); };
    pick_list::PlaceRequest r;
    const QPoint origin = ctl->mapTo(area, QPoint(0, 0));
    r.originLeft = twips(origin.x());
    r.originTop = twips(origin.y());
    if (auto* g = qobject_cast<grid::SpreadGrid*>(ctl)) {
        if (Col <= 0) Col = g->ActiveCol();
        if (Row <= 0) Row = g->ActiveRow();
        const QRect cell = g->cellRect(Col, Row);
        // The cell's rectangle counts from the viewport, so it is mapped to the grid to take in
        // whatever offset the viewport has there.
        const QPoint at = g->viewport()->mapTo(g, cell.topLeft());
        r.grid = true;
        r.cellX = twips(at.x());
        r.cellY = twips(at.y());
        r.cellWidth = twips(cell.width());
        r.cellHeight = twips(cell.height());
    } else {
        r.controlWidth = twips(ctl->width());
        r.controlHeight = twips(ctl->height());
    }
    r.right = blnRight;
    r.wantedWidth = wd;
    r.wantedHeight = hi;
    r.topLeftOnly = bTopLeftOnly;
    r.currentWidth = WidthTwips();
    r.currentHeight = HeightTwips();
    r.screenWidth = twips(area->width());
    r.screenHeight = twips(area->height());
    // A place taken short of the room asked for is no size to ask for again.
    if (bTopLeftOnly && wanted_.isValid()) {
        r.currentWidth = twips(wanted_.width());
        r.currentHeight = twips(wanted_.height());
    }
    const pick_list::Place p = pick_list::PlaceBeside(r);
    if (!bTopLeftOnly) SetSizeTwips(p.width, p.height);
    MoveTwips(p.left, p.top);
    // Taken before the list is cut to the free room below, so wanted_ holds the full size. Later
    // moves start again from it and a cut is not carried along.
    if (!bTopLeftOnly || !wanted_.isValid()) wanted_ = size();
    // The list lies over no field, button or grid: a click aimed at one lands there
    // and never picks from the list.
    QRect anchor(origin, ctl->size());
    if (r.grid)
        anchor = QRect(
            origin + QPoint(static_cast<int>(std::lround(r.cellX / tpp)), static_cast<int>(std::lround(r.cellY / tpp))),
            QSize(static_cast<int>(std::lround(r.cellWidth / tpp)), static_cast<int>(std::lround(r.cellHeight / tpp))));
    // For a grid only the active cell is the anchor, and the grid itself is not named as the
    // control, since the list has to lie over part of it.
    const QRect cleared =
        kl_mst::PlaceClearOf(area, this, anchor, QRect(pos(), wanted_), LeastSize(), {r.grid ? nullptr : ctl});
    if (cleared != geometry()) setGeometry(cleared);
    // When eventFilter is placing the list again the anchor is unchanged, so the chain of watched
    // widgets is left alone while one of their events is being handled.
    if (!replacing_) FollowAnchor(ctl, blnRight, Col, Row);
}

void frmListBox::FollowAnchor(QWidget* ctl, bool right, int col, int row)
{
    // The old chain is released first, or widgets of an earlier field would go on sending their
    // moves here. Entries whose widget was destroyed read null and are skipped.
    for (const QPointer<QWidget>& w : anchorChain_)
        if (w) w->removeEventFilter(this);
    anchorChain_.clear();
    anchor_ = ctl;
    anchorRight_ = right;
    anchorCol_ = col;
    anchorRow_ = row;
    const QWidget* area = screen();
    // Watches the control and each parent up to, but not including, the screen: a scrolled page
    // moves while the control's own position in it stays the same.
    for (QWidget* w = ctl; w && w != area; w = w->parentWidget()) {
        w->installEventFilter(this);
        anchorChain_.emplace_back(w);
    }
}

bool frmListBox::InAnchorChain(const QObject* watched) const
{
    for (const QPointer<QWidget>& w : anchorChain_)
        if (w == watched) return true;
    return false;
}

void frmListBox::ScreenLeft(QWidget* window, int x)
{
    if (!window || !screen()) return;
    // Whole twips per pixel and whole division, unlike the rounding elsewhere: at 96 dpi an x of
    // 1000 gives 66 pixels. The window has to lie within screen() for mapTo to work.
    const int perPixel = std::max(1, static_cast<int>(TwipsPerPixel()));
    move(window->mapTo(screen(), QPoint(x / perPixel, 0)).x(), this->y());
}

void frmListBox::ScreenTop(QWidget* window, int y)
{
    if (!window || !screen()) return;
    const int perPixel = std::max(1, static_cast<int>(TwipsPerPixel()));
    move(this->x(), window->mapTo(screen(), QPoint(0, y / perPixel)).y());
}

void frmListBox::ScreenWidth(int w)
{
    // Only the width is new; the height goes through twips and back. A w of 3000 asks for 3200
    // twips, 213 pixels at 96 dpi.
    SetSizeTwips(pick_list::WidthFor(w), HeightTwips());
    wanted_ = size();
}

void frmListBox::ScreenHeight(int h)
{
    SetSizeTwips(WidthTwips(), pick_list::HeightFor(h, kBottomTwips));
    wanted_ = size();
}

QSize frmListBox::LeastSize() const
{
    // Five lines of the list (all when fewer) above the strip of buttons.
    const double tpp = TwipsPerPixel();
    auto px = [tpp](int twips) { return static_cast<int>(std::lround(twips / tpp)); };
    const QSize lines = kl_mst::FewLinesSize(list_, QSize(wanted_.width(), wanted_.height()));
    // The width is at least what the lines need, and at least 2500 twips unless less was wanted.
    // The height never exceeds the wanted one.
    return {std::max(lines.width() + px(200), std::min(wanted_.width(), px(2500))),
            std::min(wanted_.height(), lines.height() + px(kBottomTwips) + px(380))};
}

void frmListBox::ShowForm(bool bSetPos)
{
    FollowOwner();
    QPointer<QWidget> focused = QApplication::focusWidget();
    // A focus inside the list itself, in the kana filter, is no anchor; the list keeps its place
    // and field_ keeps the earlier field.
    if (bSetPos && focused && screen() && screen()->isAncestorOf(focused) && !isAncestorOf(focused)) {
        // Zero for column and row makes SetPos take the active cell when the focused control is a
        // grid.
        int col = 0, row = 0, wd = 0, hi = 0;
        SetPos(focused, false, col, row, wd, hi, true);
    }
    if (focused && !isAncestorOf(focused)) field_ = focused;
    // A master without items offers nothing to pick: no list.
    if (list_->count() == 0) {
        hide();
        return;
    }
    // A missing master may have hidden the list itself; showing the window shows it.
    list_->show();
    show();
    raise();
    // Showing never moves the focus; should the platform move it, it goes back.
    if (focused && QApplication::focusWidget() != focused) focused->setFocus();
    // A click anywhere but on the list and its field closes it without a pick.
    kl_mst::CloseOnClickOutside(this, {field_.data()}, [this] { HideReturningFocus(); });
    SetMstButtomEnablead();
}

// ---- picking ----

void frmListBox::Pick()
{
    // With no current line the first one counts as picked. An empty list still raises ListEnter,
    // with an empty line.
    if (list_->count() > 0 && !list_->currentItem()) list_->setCurrentRow(0);
    const QString line = list_->currentItem() ? vb::RTrim(list_->currentItem()->text()) : QString();
    // Hidden before the signal, so a receiver finds the focus back in the field and may show the
    // list again itself.
    HideReturningFocus();
    emit ListEnter(line);
}

bool frmListBox::eventFilter(QObject* watched, QEvent* e)
{
    // The event is not consumed: the watched widget still has to handle its own move or resize.
    // Placing moves only the list, which is not in the chain, so this does not call itself.
    if ((e->type() == QEvent::Move || e->type() == QEvent::Resize) && isVisible() && anchor_ &&
        InAnchorChain(watched)) {
        int col = anchorCol_, row = anchorRow_, wd = 0, hi = 0;
        replacing_ = true;
        SetPos(anchor_, anchorRight_, col, row, wd, hi, true);
        replacing_ = false;
    }
    if (watched == list_->viewport() && e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
        HideReturningFocus();
        return true;
    }
    if (watched == list_ && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Pick();
            return true;
        }
    }
    return QFrame::eventFilter(watched, e);
}

void frmListBox::ReturnFocus(QWidget* part)
{
    QWidget* focused = QApplication::focusWidget();
    // Nothing happens when the focus lies outside the part, or when the field is gone, hidden or
    // disabled.
    if (focused && part->isAncestorOf(focused) && field_ && field_->isVisible() && field_->isEnabled())
        field_->setFocus();
}

void frmListBox::HideReturningFocus()
{
    ReturnFocus(this);
    hide();
}

// ---- refilling ----

void frmListBox::Refill()
{
    const kl_mst::PickListState& state = kl_mst::PickList();
    // The path in the shared state is tried first; ListDbName counts only when that path names no
    // number master. The leading * accepts any folder before the file name.
    if (fs::fileWildcardMatch(state.PickListMasterPath.toLower(), QStringLiteral("*") + kelst::NumberMasterPattern())) {
        kl_mst::FillNumberMasterList(*this, state.PickListMasterPath);
        return;
    }
    if (fs::fileWildcardMatch(ListDbName.toLower(), QStringLiteral("*") + kelst::CodeMasterPattern())) {
        kl_mst::FillCodeList(list_, ListDbName);
        return;
    }
    // A hidden list over a master that is not there stays as it is (the styling the
    // master's name gave it): a missing file is said only for a list the user sees.
    if (!isVisible() && !ZkGlobal::FileExists(ListDbName)) return;
    DAV_EVI::FillMasterList(*this, ListDbName, ListType, ListByte, QString(), QString(), QString(), 0);
}

void frmListBox::cmdFillter_Click(int index)
{
    // The text is not handed to Refill: a fill can read it through FilterText(), so it has to be
    // emptied first.
    if (index == 0) ImText1_0->SetText(QString());
    Refill();
}

void frmListBox::cmdShowMst_Click()
{
    const kl_mst::PickListState& state = kl_mst::PickList();
    if (state.PickListKind != 1) return;
    // Copied before the window opens, so the refill uses the same master even if the shared path
    // changes meanwhile.
    const QString path = state.PickListMasterPath;
    double number = 0;
    try {
        number = vb::Val(state.PickListMasterNumber);
    } catch (const vb::Error&) {
    }
    app::OpenWorkWindow(QStringLiteral("kl_mst1"), static_cast<int>(number));
    kl_mst::FillNumberMasterList(*this, path);
}

void frmListBox::GET_MST(const QString& DBNAME, std::int16_t LISTTYPE, std::int16_t LISTBYTE)
{
    ListDbName = DBNAME;
    ListType = LISTTYPE;
    ListByte = LISTBYTE;
    ImText1_0->SetText(QString());
    // Styling comes before filling, because StyleFor resets caption, filter and message, which a
    // fill can set again through the window. A list already visible is refilled in place.
    StyleFor();
    Refill();
    if (!isVisible()) ShowForm(true);
}

void frmListBox::StyleFor()
{
    if (ListDbName.isEmpty()) return;
    MasterNo = 0;
    MasterSubNo = 0;
    // Either separator may end the folder. With neither, the index is -1 and the whole name is
    // taken.
    const qsizetype slash = std::max(ListDbName.lastIndexOf(u'\\'), ListDbName.lastIndexOf(u'/'));
    const QString file = ListDbName.mid(slash + 1);
    listFore_ = 0x00FFFFFFu;
    LblMsg->hide();
    panFillter->hide();
    auto number = [](const QString& digits) {
        try {
            return static_cast<std::int32_t>(vb::Val(digits));
        } catch (const vb::Error&) {
            return 0;
        }
    };
    if (file.left(4).toLower() == QStringLiteral("mst_")) {
        // Three digits follow the prefix, and two more follow a separator: mst_005_12 gives number
        // 5 and sub-number 12. Digits that cannot be converted count as 0.
        MasterNo = number(file.mid(4, 3));
        if (MasterNo >= 3 && MasterNo <= 7) MasterSubNo = number(file.mid(8, 2));
        if (MasterNo < 8) {
            MasterClass = 1;
            title_->setText(QStringLiteral("県別マスタ"));
            listBack_ = 0x00808000u;
        } else {
            MasterClass = 2;
            // Numbers from 8 on start again at 1, so mst_018 becomes 11 and gets the kana filter.
            // MasterNo is therefore ambiguous without MasterClass: mst_001 and mst_008 both give
            // 1.
            MasterNo -= 7;
            title_->setText(QStringLiteral("マスタ"));
            listBack_ = 0x00800000u;
            LblMsg->show();
        }
        cmdShowMst->setEnabled(true);
        if (MasterNo >= 11 && MasterNo <= 16) {
            panFillter->show();
            LblMsg->hide();
        }
    } else {
        MasterClass = 0;
        title_->setText(QStringLiteral("統一コード"));
        cmdShowMst->setEnabled(false);
        listBack_ = 0x00808000u;
    }
    struct Special {
        std::int16_t type;
        const char16_t* caption;
    };
    static const Special specials[] = {
        {1000, u"直接法マスタ"}, {1010, u"取引宅地マスタ"}, {1020, u"取引林地マスタ"}, {2010, u"直接マスタ"},
        {2020, u"間接マスタ"},   {2050, u"賃貸マスタ"},     {3010, u"造成マスタ"},
    };
    // Runs after the file name has been judged, so a listed type overrides its caption and button.
    // Only type 1000 also changes the colours.
    for (const Special& s : specials) {
        if (s.type != ListType) continue;
        cmdShowMst->setEnabled(false);
        title_->setText(QString::fromUtf16(s.caption));
        if (s.type == 1000) {
            listBack_ = 0x0080FFFFu;  // light yellow (255, 255, 128)
            listFore_ = 0x00000000u;
        }
    }
    ApplyListColors();
}

// ---- layout ----

void frmListBox::resizeEvent(QResizeEvent* e)
{
    QFrame::resizeEvent(e);
    const double tpp = TwipsPerPixel();
    auto px = [tpp](int twips) { return static_cast<int>(std::lround(twips / tpp)); };
    const int w = width(), h = height();
    title_->setGeometry(0, 0, w, px(kTitleTwips));
    const int bottom = px(kBottomTwips);
    picBottom->setGeometry(0, h - bottom, w, bottom);
    const int listWidth = std::max(0, w - px(200));
    const int listHeight = std::max(0, h - bottom - px(380));
    list_->setGeometry(px(kMarginTwips), px(kTitleTwips) + px(kMarginTwips), listWidth, listHeight);
}
