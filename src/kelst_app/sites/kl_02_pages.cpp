// The site record window (標準宅地調書), one class in four files:
//   kl_02.cpp           opening and closing, typed access to the fields, the list pane,
//                       the map and the depth check
//   kl_02_pages.cpp     building the window: command bars, list pane, key panel and the
//                       three pages with the depth table; choosing a page
//   kl_02_fields.cpp    masters and field entry: keys, focus, the pick list, command states
//   kl_02_commands.cpp  the commands of the menus, the toolbar and the buttons

#include "platform/outside_headers.h"

#include "sites/kl_02.h"

#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/form_utilities.h"
#include "common/grid_helpers.h"
#include "common/lookup_helpers.h"
#include "common/paths.h"
#include "common/settings_files.h"
#include "common/value_conversion.h"
#include "common/window_positions.h"
#include "grid/ClaSpread.h"
#include "kit/command_bars.h"
#include "kit/hosted_window.h"
#include "masters/code_lists.h"
#include "masters/frmListBox.h"
#include "masters/kl_bun.h"
#include "masters/kl_mst.h"
#include "platform/controls/number_field.h"
#include "platform/controls/text_field.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "sites/coded_fields.h"
#include "sites/depth_correction.h"
#include "sites/enter_order.h"
#include "sites/site_list.h"
#include "sites/site_record.h"
#include "sites/site_record_io.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Colours are packed with red in the lowest byte, then green, then blue. Here 0xEF is red 239,
// 0xB5 is green 181 and 0x16 is blue 22, so the hex digits read in the reverse order of a web
// colour.
constexpr std::uint32_t kTabChosen = 0x0016B5EFu;  // (239, 181, 22)
constexpr std::uint32_t kTabOther = 0x00E0E0E0u;   // (224, 224, 224)
// The position in this array is the page number. The tab buttons, the title bars and the builder
// list in BuildRecordPane use the same order, so a page must be moved in both lists at once. Each
// caption is shown twice, on the tab and on the bar above the page.
const char16_t* const kPageCaptions[kl_02::kPages] = {u"１．近隣・街路・交通", u"２．環 境 ・ 行 政",
                                                      u"３．画　地　条　件"};

// Turns a packed colour into the text a style sheet takes, lowest byte first: 0x0016B5EF gives
// "rgb(239,181,22)". The top byte is ignored.
QString rgb(std::uint32_t bgr)
{
    return QStringLiteral("rgb(%1,%2,%3)").arg(bgr & 0xFF).arg((bgr >> 8) & 0xFF).arg((bgr >> 16) & 0xFF);
}

// A label that runs a callback when clicked. Taking a std::function instead of declaring a signal
// lets the class do without Q_OBJECT, which suits a class private to one source file.
class ClickableLabel : public QLabel {
public:
    ClickableLabel(const QString& text, QWidget* parent, std::function<void()> onClick)
        : QLabel(text, parent), onClick_(std::move(onClick))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        QLabel::mouseReleaseEvent(e);
        // Only the left button counts, and a label built with an empty callback simply does
        // nothing.
        if (e->button() == Qt::LeftButton && onClick_) onClick_();
    }

private:
    std::function<void()> onClick_;
};

// Lays its controls left to right at their natural size and goes on in a new line
// where the width runs out, so that a narrow pane shows every caption whole.
class WrapLayout : public QLayout {
public:
    // The margins are set to zero because arrange() and sizeHint() work with the full rectangle
    // and do not take margins into account. Setting margins later would have no effect on the
    // arrangement.
    WrapLayout() { setContentsMargins(0, 0, 0, 0); }
    // QLayout leaves its items to the subclass, so they are deleted here. This frees the layout
    // items and not the widgets in them, which belong to their parent widget. The call is
    // qualified because virtual dispatch no longer reaches further subclasses in a destructor.
    ~WrapLayout() override
    {
        while (QLayoutItem* item = WrapLayout::takeAt(0)) delete item;
    }
    // QLayout::addWidget wraps the widget in an item and passes it here; from then on this layout
    // owns the item.
    void addItem(QLayoutItem* item) override { items_.append(item); }
    int count() const override { return static_cast<int>(items_.size()); }
    // value() gives null for an index outside the list, which is how Qt notices the end when it
    // walks through a layout.
    QLayoutItem* itemAt(int i) const override { return items_.value(i); }
    // The range is checked because QList::takeAt must not be called with a bad index. The null
    // returned for an empty list is also what ends the loop in the destructor.
    QLayoutItem* takeAt(int i) override { return i >= 0 && i < items_.size() ? items_.takeAt(i) : nullptr; }
    Qt::Orientations expandingDirections() const override { return {}; }
    // Makes the enclosing layout ask heightForWidth(), so the controls below move down when a
    // narrow pane forces a second line.
    bool hasHeightForWidth() const override { return true; }
    // A trial run that places nothing. The height of zero in the rectangle does not matter, since
    // arrange() reads only its position and width.
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect& rect) override
    {
        // The base class stores the rectangle, so geometry() stays correct; the items are placed
        // after that.
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }
    QSize sizeHint() const override
    {
        // One line when there is room for it.
        QSize size;
        for (const QLayoutItem* item : items_) {
            const QSize hint = item->sizeHint();
            // The gap is added only in front of a later item. With a gap of 4, items 60 and 80
            // wide give 60 + 4 + 80 = 144.
            size.rwidth() += hint.width() + (size.width() > 0 ? gap() : 0);
            size.setHeight(std::max(size.height(), hint.height()));
        }
        return size;
    }
    // The narrowest arrangement has one item on each line, so the largest single minimum is
    // enough. Adding the widths up would stop the pane from being made narrow.
    QSize minimumSize() const override
    {
        QSize size;
        for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
        return size;
    }

private:
    // A negative spacing means that none is available, and 4 pixels are used in its place.
    int gap() const { return spacing() >= 0 ? spacing() : 4; }
    // Walks through the items once, placing them when apply is set, and returns the height used.
    // Measuring and placing share this code so that the two cannot disagree. With width 100, gap 4
    // and items 60, 30 and 50 wide, each 20 high: the first stands at 0, the second at 64 and ends
    // at 94, the third would run from 98 to 148 and so starts a new line at y = 24. The result is
    // 44.
    int arrange(const QRect& rect, bool apply) const
    {
        int x = rect.x();
        int y = rect.y();
        int lineHeight = 0;
        for (QLayoutItem* item : items_) {
            const QSize hint = item->sizeHint();
            // The first item of a line is never wrapped. Without that test, an item wider than the
            // whole rectangle would leave an empty line above itself.
            if (x > rect.x() && x + hint.width() > rect.x() + rect.width()) {
                x = rect.x();
                y += lineHeight + gap();
                lineHeight = 0;
            }
            if (apply) item->setGeometry(QRect(QPoint(x, y), hint));
            x += hint.width() + gap();
            lineHeight = std::max(lineHeight, hint.height());
        }
        // Taking off the starting y turns a bottom edge into a height, whether the rectangle
        // starts at zero, as in heightForWidth(), or somewhere inside the pane.
        return y + lineHeight - rect.y();
    }

    QList<QLayoutItem*> items_;
};

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

// A row of controls with a stretch after them.
QHBoxLayout* row(std::initializer_list<QWidget*> widgets)
{
    // The layout is created without a parent. The caller has to add it to another layout or set it
    // on a widget, and that step is what gives it an owner.
    auto* h = new QHBoxLayout;
    h->setSpacing(4);
    for (QWidget* w : widgets) h->addWidget(w);
    // The stretch takes the spare width and keeps the controls at the left. Anything the caller
    // appends after it is pushed to the right end, which BuildKeyPanel uses for its buttons.
    h->addStretch();
    return h;
}

// A titled group of captioned rows; the rows keep their natural height and the
// room left stays below them.
class Section {
public:
    // grid_ is built on box_, so box_ must stay declared before it: members are initialised in the
    // order of their declaration. Both belong to Qt parents, so a Section can be a local variable
    // whose box lives on after it is gone.
    Section(const QString& title, QWidget* parent) : box_(new QGroupBox(title, parent)), grid_(new QGridLayout(box_))
    {
        grid_->setHorizontalSpacing(8);
        grid_->setVerticalSpacing(3);
        grid_->setContentsMargins(8, 6, 8, 6);
        // Column 0 holds the captions and keeps its natural width; column 1 with the fields takes
        // the rest.
        grid_->setColumnStretch(1, 1);
    }
    QGroupBox* box() const { return box_; }
    void add(const QString& label, std::initializer_list<QWidget*> widgets)
    {
        grid_->addWidget(caption(label, box_), row_, 0, Qt::AlignVCenter);
        grid_->addLayout(row(widgets), row_, 1);
        next();
    }
    // A long text: its sentence button stands under the caption.
    void addLong(const QString& label, QWidget* text, QWidget* button)
    {
        // Caption and button share one cell, with a stretch below, so they stay at the top beside
        // a text of several lines.
        auto* cell = new QVBoxLayout;
        cell->setSpacing(2);
        cell->addWidget(caption(label, box_));
        cell->addWidget(button, 0, Qt::AlignLeft);
        cell->addStretch();
        grid_->addLayout(cell, row_, 0);
        grid_->addLayout(row({text}), row_, 1);
        next();
    }
    // For a section that needs more than two columns. Cells placed directly do not move row_ on,
    // so a section should use either this or add() and addLong(); mixing them would put two
    // controls in the same cell.
    QGridLayout* grid() const { return grid_; }

private:
    // Takes the stretch away from the row just filled and gives it to the empty row after it.
    // After two calls of add(), rows 0 and 1 have stretch 0 and row 2 has 1, so the spare height
    // gathers at the bottom.
    void next()
    {
        grid_->setRowStretch(row_, 0);
        grid_->setRowStretch(++row_, 1);
    }

    QGroupBox* box_;
    QGridLayout* grid_;
    // The next free row, which is also the number of rows added so far.
    int row_ = 0;
};

}  // namespace

// ---- building ----

void kl_02::BuildToolbars()
{
    using kelst::SetApart;
    // Menus and toolbar name their commands by id, and each chosen command arrives at
    // HandleToolbarCommand with that id. A command offered in both places, such as ID_保存, uses the
    // same id, so it needs one branch in the handler. The ids are also what Tool() looks up, so
    // changing one here means changing it in the handler and in the lookups.
    toolBar_ = kelst::AddCommandBars(
        this,
        {{u"ﾌｧｲﾙ(&F)", SetApart({{u"戻る", u"ID_戻る"},
                                 {u"前の宅地", u"ID_前の宅地"},
                                 {u"次の宅地", u"ID_次の宅地"},
                                 {u"抽出", u"ID_抽出"},
                                 {u"保存", u"ID_保存"},
                                 {u"削除", u"ID_削除"},
                                 {u"印刷", u"ID_印刷"},
                                 {u"担当データ読込", u"ID_担当データ読込"}})},
         {u"編集(&E)", SetApart({{u"画面クリア", u"ID_画面クリア"},
                                 {u"文字列一括置換", u"ID_文字列一括置換"},
                                 {u"整理番号自動割付", u"ID_整理番号自動割付"},
                                 {u"標準宅地番号一括登録", u"ID_標準宅地番号一括登録"}})},
         {nullptr, {{}, {u"マスタ登録(&F1)", u"ID_マスタ登録"}, {}, {u"ヴァロス", u"ID_Zkヴァロス"}}}},
        SetApart({{u"戻る", u"ID_戻る"},
                  {u"一覧表示", u"ID_一覧表示"},
                  {u"一覧非表示", u"ID_一覧非表示"},
                  {u"前の宅地", u"ID_前の宅地"},
                  {u"次の宅地", u"ID_次の宅地"},
                  {u"標準宅地調書一覧入力", u"ID_標準宅地調書一覧入力"},
                  {u"画面クリア", u"ID_画面クリア"},
                  {u"抽出", u"ID_抽出"},
                  {u"保存", u"ID_保存"},
                  {u"削除", u"ID_削除"},
                  {u"印刷", u"ID_印刷"},
                  {u"担当データ読込", u"ID_担当データ読込"},
                  {u"地図表示", u"ID_地図表示"}}),
        [this](const QString& id) { HandleToolbarCommand(id); },
        {.menusInWindow = true, .menuBarName = u"SSActiveToolBars1", .toolbarName = u"ToolBar1"});
    // The lookup works only after the bars have been added, and the id must match the menu entry
    // above exactly. Tool() returns null for an unknown id, and the result is used at once.
    QAction* master = Tool(QStringLiteral("ID_マスタ登録"));
    master->setShortcut(QKeySequence(Qt::Key_F1));
    master->setVisible(false);
}

// Finds a command by object name among the direct children of the window, so an object of the same
// name deeper inside a control is not picked up. The result is null when there is no such command.
QAction* kl_02::Tool(const QString& toolId) const { return findChild<QAction*>(toolId, Qt::FindDirectChildrenOnly); }

void kl_02::BuildListPane()
{
    PanLeft = new QWidget(Spt);
    PanLeft->setObjectName(QStringLiteral("PanLeft"));
    // The pane takes whatever width it is given, however narrow.
    PanLeft->setMinimumWidth(1);
    auto* v = new QVBoxLayout(PanLeft);
    v->setContentsMargins(2, 2, 2, 2);
    v->setSpacing(2);
    // The three captions wrap to further lines when the pane is narrow, in keeping with its
    // minimum width of one pixel.
    auto* top = new WrapLayout;
    // Slot 0 is a placeholder. The labels are numbered from 1, and the same number appears in the
    // object name, in PanSearchDisp and in the argument of PanSearchDisp_Click. PanSearchDisp[0]
    // is not set here.
    const char16_t* captions[4] = {nullptr, u"　検索結果非表示", u"最新表示　", u"一覧開放　"};
    const char16_t* tips[4] = {nullptr, nullptr, u"最新の状態に再表示します。", u"一覧表示を開放します。"};
    for (int i = 1; i <= 3; ++i) {
        // The number is captured by value, so each label keeps its own after the loop has moved
        // on.
        auto* panel =
            new ClickableLabel(QString::fromUtf16(captions[i]), PanLeft, [this, i] { PanSearchDisp_Click(i); });
        panel->setObjectName(QStringLiteral("PanSearchDisp_%1").arg(i));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Raised);
        panel->setMargin(2);
        // A null entry means no tool tip, as for the first label.
        if (tips[i]) panel->setToolTip(QString::fromUtf16(tips[i]));
        PanSearchDisp[i] = panel;
        top->addWidget(panel);
    }
    v->addLayout(top);
    imTxtSearch = new controls::TextField(false, PanLeft);
    imTxtSearch->setObjectName(QStringLiteral("imTxtSearch"));
    v->addWidget(imTxtSearch);
    auto* line = new QFrame(PanLeft);
    line->setObjectName(QStringLiteral("Line2"));
    line->setFrameShape(QFrame::HLine);
    v->addWidget(line);
    spd = new grid::SpreadGrid(PanLeft);
    spd->setObjectName(QStringLiteral("spd"));
    sites::SetUpSiteListGrid(spd);
    // Only the grid has a stretch, so it takes the height that the other controls leave.
    v->addWidget(spd, 1);
    ImKanri0 = new controls::TextField(false, PanLeft);
    ImKanri0->setObjectName(QStringLiteral("ImKanri_0"));
    v->addWidget(ImKanri0);
    vaSpread2 = new grid::SpreadGrid(PanLeft);
    vaSpread2->setObjectName(QStringLiteral("vaSpread2"));
    vaSpread2->SetMaxCols(4);
    vaSpread2->SetMaxRows(7);
    v->addWidget(vaSpread2);
    // These three stay in the layout, where hidden widgets take up no room. They still exist, so
    // their pointers and object names can be used.
    imTxtSearch->hide();
    ImKanri0->hide();
    vaSpread2->hide();
    connect(spd, &grid::SpreadGrid::LeaveRow, this, [this](int, int newRow, bool& cancel) {
        // The load may itself change which row is active, so the check has to come after it. If
        // row 7 was clicked and row 5 is active after the load, cancel is set and the grid stays
        // on 5. If row 7 is active, cancel is left as it came.
        LoadListRow(newRow);
        // The row is where the loaded site now stands (or, after a refused save, the
        // row of the site still shown): the grid does not move on to the row clicked.
        if (spd->ActiveRow() != newRow) cancel = true;
    });
    // The pick list belongs to the field being entered, so it closes when the focus goes to the
    // list of sites.
    connect(spd, &grid::SpreadGrid::GotFocus, this, [this] { HidePickList(); });
    // Splitter panes stand in the order in which they are added. BuildRecordPane adds its pane in
    // the same way, so this function has to run first for the list to be on the left.
    Spt->addWidget(PanLeft);
}

// Creates one numeric field and ties it to its number. The index selects the entry with pattern
// and range, the slot in ImNumber1, the flag in typed_ and the argument of each handler. An index
// may be used only once in the window, since a second call would replace the pointer to the first
// field.
controls::NumberField* kl_02::number(int index, QWidget* parent)
{
    auto* f = new controls::NumberField(parent);
    f->setObjectName(QStringLiteral("ImNumber1_%1").arg(index));
    // The second area field has no format of its own here: it borrows the entry of field 9, the
    // area on the first page, so both show the value alike. The entry is used without a null
    // check, so an index passed to this function must have one in the table.
    const sites::FieldEntry* e = sites::NumberEntry(index == sites::kSecondAreaField ? 9 : index);
    f->SetFormat(e->pattern);
    f->SetRange(e->min, e->max);
    // The width follows the pattern plus one character, but is at least four digits, with 12
    // pixels added for the border. A pattern of 6 characters gives 7 digit widths; a pattern of 2
    // gives 3, which is raised to 4.
    const int chars = static_cast<int>(e->pattern.size()) + 1;
    f->setFixedWidth(fontMetrics().horizontalAdvance(QLatin1Char('0')) * std::max(chars, 4) + 12);
    ImNumber1[index] = f;
    // The key is passed by reference, so the handler can change it in place.
    connect(f, &controls::NumberField::KeyPress, this, [this, index](int& k) { ImNumber1_KeyPress(index, k); });
    connect(f, &controls::NumberField::Change, this, [this, index] { ImNumber1_Change(index); });
    connect(f, &controls::NumberField::GotFocus, this, [this, index] { ImNumber1_GotFocus(index); });
    // textEdited is sent for edits by the user and not when a program sets the text. The flag
    // therefore separates typed values from those filled in by code, which the Change signal alone
    // would not show.
    connect(f, &QLineEdit::textEdited, this, [this, index] { typed_[index] = true; });
    connect(f, &controls::NumberField::LostFocus, this, [this, index] { ImNumber1_LostFocus(index); });
    connect(f, &controls::NumberField::KeyDown, this,
            [this, index](int& code, int shift) { ImNumber1_KeyDown(index, code, shift); });
    return f;
}

// The counterpart of number() for text fields: the index selects the entry, the slot in ImText1
// and the handler argument, and may be used only once. Text numbers are a separate series, so
// number 19 and text 19 are different fields.
controls::TextField* kl_02::text(int index, QWidget* parent, bool multiLine)
{
    auto* f = new controls::TextField(multiLine, parent);
    f->setObjectName(QStringLiteral("ImText1_%1").arg(index));
    const sites::FieldEntry* e = sites::TextEntry(index);
    f->SetMaxLength(e->maxLength);
    // The limit counts bytes and not characters, so full-width Japanese text reaches it sooner
    // than the same number of plain digits.
    f->SetLengthAsByte(true);
    if (!multiLine) {
        // Keeps the visible width between 6 and 44 digits whatever the limit is: a limit of 2
        // still gives 6, and a limit of 100 gives 44. This affects only the display. Fields of
        // several lines get no fixed width here.
        const int chars = std::clamp(e->maxLength, 6, 44);
        f->setFixedWidth(fontMetrics().horizontalAdvance(QLatin1Char('0')) * chars + 12);
    }
    ImText1[index] = f;
    connect(f, &controls::TextField::KeyPress, this, [this, index](int& k) { ImText1_KeyPress(index, k); });
    connect(f, &controls::TextField::Change, this, [this, index] { ImText1_Change(index); });
    connect(f, &controls::TextField::GotFocus, this, [this, index] { ImText1_GotFocus(index); });
    connect(f, &controls::TextField::LostFocus, this, [this, index] { ImText1_LostFocus(index); });
    return f;
}

// Creates a button that offers sentences for a long text. The index is the button's own number and
// not that of the text beside it: button 0 stands by text 9, button 1 by text 17 and button 2 by
// text 24. CSCmdBtn2_Click has to make that translation.
QPushButton* kl_02::sentenceButton(int index, QWidget* parent)
{
    auto* b = new QPushButton(QStringLiteral("文章"), parent);
    b->setObjectName(QStringLiteral("CSCmdBtn2_%1").arg(index));
    // In a dialog, Enter pressed in a field would trigger an auto-default button. Enter is used
    // for entry here, so this is switched off.
    b->setAutoDefault(false);
    // A click leaves the focus in the field being entered, so that field does not go through its
    // LostFocus handler merely because the button was pressed.
    b->setFocusPolicy(Qt::NoFocus);
    connect(b, &QPushButton::clicked, this, [this, index] { CSCmdBtn2_Click(index); });
    CSCmdBtn2[index] = b;
    return b;
}

QWidget* kl_02::BuildKeyPanel()
{
    // PanRight is the parent, so it must exist before this function is called.
    SSPanel1 = new QFrame(PanRight);
    SSPanel1->setObjectName(QStringLiteral("SSPanel1_0"));
    SSPanel1->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(SSPanel1);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);

    grid->addWidget(caption(QStringLiteral("市区町村"), SSPanel1), 0, 0);
    // The usual pairing in this window: a number field for the code, followed by the text field
    // that goes with it.
    grid->addLayout(row({number(0, SSPanel1), text(0, SSPanel1)}), 0, 1);
    grid->addWidget(caption(QStringLiteral("標準宅地番号"), SSPanel1), 0, 2);
    auto* dash = new QLabel(QStringLiteral("－"), SSPanel1);
    auto* enterHere = new QLabel(QStringLiteral("← ここでEnter"), SSPanel1);
    enterHere->setObjectName(QStringLiteral("LabelEnter"));
    enterHere->setStyleSheet(QStringLiteral("color: rgb(192,0,0);"));
    // The site number is entered in parts: number 1 with its text, then numbers 2 and 3 joined by
    // the dash. The red hint stands directly after the last part.
    grid->addLayout(
        row({number(1, SSPanel1), text(1, SSPanel1), number(2, SSPanel1), dash, number(3, SSPanel1), enterHere}), 0, 3);

    grid->addWidget(caption(QStringLiteral("略称"), SSPanel1), 1, 0);
    grid->addLayout(row({text(2, SSPanel1)}), 1, 1);
    grid->addWidget(caption(QStringLiteral("調書様式"), SSPanel1), 1, 2);
    auto* options = new QButtonGroup(this);
    const char16_t* layouts[2] = {u"H21標準様式", u"H24標準様式"};
    for (int i = 0; i < 2; ++i) {
        Opt[i] = new QRadioButton(QString::fromUtf16(layouts[i]), SSPanel1);
        Opt[i]->setObjectName(QStringLiteral("Opt_%1").arg(i));
        Opt[i]->setFocusPolicy(Qt::NoFocus);
        // The group id equals the position in Opt, so the checked id can serve as the index of the
        // layout.
        options->addButton(Opt[i], i);
        // clicked is sent for a click by the user and not when code checks a button. Setting the
        // option from a record therefore does not run ApplySheetLayout through this connection.
        connect(Opt[i], &QRadioButton::clicked, this, [this] { ApplySheetLayout(); });
    }
    auto* layoutAndButtons = row({Opt[0], Opt[1]});

    const char16_t* captions[4] = {u"抽出", u"前の宅地", u"次の宅地", u"保存"};
    // This is the same layout under a second name. It already ends in the stretch from row(), so
    // the options stay at the left and the command buttons go to the right end.
    QHBoxLayout* buttons = layoutAndButtons;
    // These are buttons 0 to 3 of CSCmdBtn1. Number 4 is created in BuildPlaceSection and uses the
    // same click handler, so the numbers here must not run into it.
    for (int i = 0; i < 4; ++i) {
        CSCmdBtn1[i] = new QPushButton(QString::fromUtf16(captions[i]), SSPanel1);
        CSCmdBtn1[i]->setObjectName(QStringLiteral("CSCmdBtn1_%1").arg(i));
        CSCmdBtn1[i]->setAutoDefault(false);
        CSCmdBtn1[i]->setFocusPolicy(Qt::NoFocus);
        connect(CSCmdBtn1[i], &QPushButton::clicked, this, [this, i] { CSCmdBtn1_Click(i); });
        buttons->addWidget(CSCmdBtn1[i]);
    }
    grid->addLayout(buttons, 1, 3);
    grid->setColumnStretch(3, 1);
    return SSPanel1;
}

// Builds the right-hand side from top to bottom: key panel, tabs, then a scroll area in which the
// pages stand one below the other. The pages are not swapped in and out: a tab only scrolls to its
// page, so fields on the other pages still exist and can be read or filled at any time.
void kl_02::BuildRecordPane()
{
    PanRight = new QWidget(Spt);
    PanRight->setObjectName(QStringLiteral("PanRight"));
    auto* v = new QVBoxLayout(PanRight);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(BuildKeyPanel());

    TabPanel1 = new QFrame(PanRight);
    TabPanel1->setObjectName(QStringLiteral("TabPanel1"));
    auto* tabs = new QHBoxLayout(TabPanel1);
    tabs->setContentsMargins(4, 2, 4, 2);
    tabs->setSpacing(2);
    for (int i = 0; i < kPages; ++i) {
        TabTitle[i] = new QPushButton(QString::fromUtf16(kPageCaptions[i]), TabPanel1);
        TabTitle[i]->setObjectName(QStringLiteral("TabTitle_%1").arg(i));
        TabTitle[i]->setFocusPolicy(Qt::NoFocus);
        TabTitle[i]->setMinimumWidth(180);
        connect(TabTitle[i], &QPushButton::clicked, this, [this, i] { SelectPage(i); });
        tabs->addWidget(TabTitle[i]);
    }
    tabs->addStretch();
    v->addWidget(TabPanel1);

    SSScroll1 = new QScrollArea(PanRight);
    SSScroll1->setObjectName(QStringLiteral("SSScroll1"));
    // The content follows the width of the view, and the scroll bars appear when it needs more
    // room than there is.
    SSScroll1->setWidgetResizable(true);
    scrollContent_ = new QWidget;
    auto* pages = new QVBoxLayout(scrollContent_);
    pages->setContentsMargins(0, 0, 0, 0);
    pages->setSpacing(0);
    // The order must match kPageCaptions, since the same index selects the caption and the
    // builder. Wrapping the lambdas in std::function gives them a common type, so that they fit in
    // one array. Running a builder also fills the field arrays for its page.
    const std::array<std::function<QFrame*()>, kPages> builders = {
        [this] { return BuildPage1(); }, [this] { return BuildPage2(); }, [this] { return BuildPage3(); }};
    for (int i = 0; i < kPages; ++i) {
        SSPanelTab[i] = new QFrame(scrollContent_);
        SSPanelTab[i]->setObjectName(QStringLiteral("SSPanelTab_%1").arg(i));
        auto* pv = new QVBoxLayout(SSPanelTab[i]);
        pv->setContentsMargins(0, 0, 0, 8);
        pv->setSpacing(4);
        SSPanelTabTitle[i] = new QPushButton(QString::fromUtf16(kPageCaptions[i]), SSPanelTab[i]);
        SSPanelTabTitle[i]->setObjectName(QStringLiteral("SSPanelTabTitle_%1").arg(i));
        SSPanelTabTitle[i]->setFocusPolicy(Qt::NoFocus);
        SSPanelTabTitle[i]->setStyleSheet(QStringLiteral(
            "QPushButton { background: rgb(28,63,122); color: white; text-align: left; padding: 3px 10px;"
            " border: none; font-weight: bold; }"));
        // The title bar inside the scroll area does the same as the tab, so clicking it brings its
        // own page to the top.
        connect(SSPanelTabTitle[i], &QPushButton::clicked, this, [this, i] { SelectPage(i); });
        pv->addWidget(SSPanelTabTitle[i]);
        QFrame* body = builders[i]();
        // The builders return a frame without a parent. From here on the page panel owns it, along
        // with the fields created on it.
        body->setParent(SSPanelTab[i]);
        pv->addWidget(body);
        pages->addWidget(SSPanelTab[i]);
    }
    // Stands below the last page. Any height it is given lengthens the scroll range, which lets a
    // short last page be scrolled up until its title is at the top.
    scrollFiller_ = new QWidget(scrollContent_);
    scrollFiller_->setObjectName(QStringLiteral("ScrollFiller"));
    pages->addWidget(scrollFiller_);
    // The scroll area takes ownership of the content. Qt wants the layout to be on the widget
    // before this call, which is why the pages are built first.
    SSScroll1->setWidget(scrollContent_);
    v->addWidget(SSScroll1, 1);

    // This list has a parent but is in no layout, so it keeps whatever position it is given and
    // can lie over the fields. Being created after the other children of the pane, it is stacked
    // above them.
    List1 = new QListWidget(PanRight);
    List1->setObjectName(QStringLiteral("List1"));
    List1->hide();
    Spt->addWidget(PanRight);
}

QFrame* kl_02::BuildPage1()
{
    auto* page = new QFrame;
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(6, 0, 6, 0);
    auto* columns = new QHBoxLayout;

    Section basics(QStringLiteral("基本事項"), page);
    basics.add(QStringLiteral("整理番号"), {number(4, page)});
    basics.add(QStringLiteral("用途区分"), {number(5, page), text(3, page)});
    basics.add(QStringLiteral("分科会・ﾌﾞﾛｯｸ"), {number(6, page), text(4, page)});
    basics.add(QStringLiteral("担当鑑定士"), {number(7, page), text(5, page)});
    // Field numbers identify a field and do not give its place. This row is the fifth and has
    // number 84 and text 60. Renumbering to follow the screen would tie it to a different entry
    // and different handler branches.
    basics.add(QStringLiteral("課税用途区分"), {number(84, page), text(60, page)});
    basics.add(QStringLiteral("所在及び地番"), {number(8, page), text(6, page)});
    basics.add(QStringLiteral("住居表示"), {text(7, page)});
    basics.add(QStringLiteral("所有者名"), {text(8, page)});
    basics.add(QStringLiteral("地積"), {number(9, page), new QLabel(QStringLiteral("㎡"), page)});
    columns->addWidget(basics.box(), 1);

    Section street(QStringLiteral("街路条件"), page);
    street.add(QStringLiteral("道路方位"), {number(10, page), text(10, page), new QLabel(QStringLiteral("幅員"), page),
                                            number(11, page), new QLabel(QStringLiteral("ｍ"), page)});
    street.add(QStringLiteral("舗装"), {number(12, page), text(11, page)});
    street.add(QStringLiteral("種別"), {number(13, page), text(12, page)});
    street.add(QStringLiteral("路線名"), {number(14, page), text(13, page)});
    street.add(QStringLiteral("系統・連続性"), {number(15, page), text(14, page)});
    street.add(QStringLiteral("側道方位"), {number(16, page), text(15, page)});
    street.add(QStringLiteral("側道状況"), {number(17, page), text(16, page)});
    // The long text has several lines and is paired with sentence button 1. The single-line その他１
    // below it is a separate field with a code of its own.
    street.addLong(QStringLiteral("その他"), text(17, page, true), sentenceButton(1, page));
    street.add(QStringLiteral("その他１"), {number(18, page), text(18, page)});
    // 最寄幹線 is kept with the record but laid out hidden.
    auto* trunk = new QWidget(page);
    // The two fields are created although they are not shown, so ImNumber1[85] and ImText1[61] are
    // valid pointers for code that goes through the fields by number. The holder is in no layout
    // of the page and takes up no room.
    auto* th = row({number(85, trunk), text(61, trunk)});
    th->setContentsMargins(0, 0, 0, 0);
    trunk->setLayout(th);
    trunk->hide();
    columns->addWidget(street.box(), 1);
    v->addLayout(columns);

    Section area(QStringLiteral("近隣地域"), page);
    area.addLong(QStringLiteral("近隣地域の状況"), text(9, page, true), sentenceButton(0, page));
    v->addWidget(area.box());

    // Both functions append to the same layout, so the order of the calls is the order on the
    // page.
    BuildAccessSection(page, v);
    BuildPlaceSection(page, v);
    return page;
}

// 交通・接近条件 of the first page: the nearest station, bus stop, centres and trunk road.
void kl_02::BuildAccessSection(QWidget* page, QVBoxLayout* v)
{
    Section access(QStringLiteral("交通・接近条件"), page);
    // The rows need five columns, so the cells are placed directly in the grid and the row is
    // counted here instead of in the Section.
    QGridLayout* g = access.grid();
    // An empty heading creates no label. Columns 0 and 4, for the row name and the check box,
    // therefore have none.
    const char16_t* heads[] = {u"", u"名称", u"道路距離", u"直線距離", u""};
    for (int c = 0; c < 5; ++c)
        if (*heads[c]) g->addWidget(caption(QString::fromUtf16(heads[c]), page), 0, c);
    struct Line {
        const char16_t* label;
        // Indexes into three different arrays: code, road and straight are number fields, name is
        // a text field and check is a slot in Chk. For 最寄駅 this means number 19, text 19, number
        // 20 for the road distance, number 77 for the straight distance and Chk[0].
        int code, name, road, straight, check;
    };
    const Line lines[] = {
        {u"最寄駅", 19, 19, 20, 77, 0},   {u"最寄バス停", 21, 20, 22, 78, 1}, {u"圏域中心", 23, 21, 24, 79, 2},
        {u"商業中心", 25, 22, 26, 80, 3}, {u"幹線道路", 27, 23, 28, 81, 4},
    };
    // Row 0 holds the headings. The five lines take rows 1 to 5, その他 goes to 6 and その他１ to 7.
    int r = 1;
    for (const Line& l : lines) {
        g->addWidget(caption(QString::fromUtf16(l.label), page), r, 0);
        g->addLayout(row({number(l.code, page), text(l.name, page)}), r, 1);
        g->addLayout(row({number(l.road, page), new QLabel(QStringLiteral("ｍ"), page)}), r, 2);
        g->addLayout(row({number(l.straight, page), new QLabel(QStringLiteral("ｍ"), page)}), r, 3);
        Chk[l.check] = new QCheckBox(QStringLiteral("直線距離で計算する。"), page);
        Chk[l.check]->setObjectName(QStringLiteral("Chk_%1").arg(l.check));
        g->addWidget(Chk[l.check], r, 4);
        ++r;
    }
    auto* otherCell = new QVBoxLayout;
    otherCell->setSpacing(2);
    otherCell->addWidget(caption(QStringLiteral("その他"), page));
    otherCell->addWidget(sentenceButton(2, page), 0, Qt::AlignLeft);
    g->addLayout(otherCell, r, 0);
    // The long text covers columns 1 to 4. The increment takes effect after the row has been
    // passed, so the text shares a row with its caption and the next line starts below.
    g->addLayout(row({text(24, page, true)}), r++, 1, 1, 4);
    g->addWidget(caption(QStringLiteral("その他１"), page), r, 0);
    g->addLayout(row({number(29, page), text(25, page)}), r, 1);
    g->addLayout(row({number(30, page), new QLabel(QStringLiteral("ｍ"), page)}), r, 2);
    // The Section constructor gave the stretch to column 1. It is moved to the empty column 5, so
    // the columns stay close together and the spare width goes to the right.
    g->setColumnStretch(1, 0);
    g->setColumnStretch(5, 1);
    v->addWidget(access.box());
}

// 位置情報 of the first page: latitude, longitude, the confirmed flag and the map buttons.
void kl_02::BuildPlaceSection(QWidget* page, QVBoxLayout* v)
{
    Section place(QStringLiteral("位置情報"), page);
    SSCheck_T01_3 = new QCheckBox(QStringLiteral("確定フラグ"), page);
    SSCheck_T01_3->setObjectName(QStringLiteral("SSCheck_T01_3"));
    // Button 4 of the row that starts in the key panel. CSCmdBtn1_Click tells the buttons apart by
    // this number.
    CSCmdBtn1[4] = new QPushButton(QStringLiteral("ｸﾘｱ"), page);
    CSCmdBtn1[4]->setObjectName(QStringLiteral("CSCmdBtn1_4"));
    CSCmdBtn1[4]->setAutoDefault(false);
    CSCmdBtn1[4]->setFocusPolicy(Qt::NoFocus);
    connect(CSCmdBtn1[4], &QPushButton::clicked, this, [this] { CSCmdBtn1_Click(4); });
    CmdGMap6 = new QPushButton(QStringLiteral("Web地図"), page);
    CmdGMap6->setObjectName(QStringLiteral("CmdGMap_6"));
    CSCmd_MAP = new QPushButton(QStringLiteral("地図表示"), page);
    CSCmd_MAP->setObjectName(QStringLiteral("CSCmd_MAP"));
    for (QPushButton* b : {CmdGMap6, CSCmd_MAP}) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
    }
    connect(CmdGMap6, &QPushButton::clicked, this, [this] { CmdGMap_Click(); });
    connect(CSCmd_MAP, &QPushButton::clicked, this, [this] { CSCmd_MAP_Click(); });
    // Latitude is number 87 and longitude is number 88. Neither has a text field beside it.
    place.add(QStringLiteral("位置"),
              {new QLabel(QStringLiteral("緯度"), page), number(87, page), new QLabel(QStringLiteral("経度"), page),
               number(88, page), SSCheck_T01_3, CSCmdBtn1[4], CmdGMap6, CSCmd_MAP});
    v->addWidget(place.box());
}

QFrame* kl_02::BuildPage2()
{
    auto* page = new QFrame;
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(6, 0, 6, 0);
    auto* columns = new QHBoxLayout;

    Section env(QStringLiteral("環境条件"), page);
    env.add(QStringLiteral("上水道"), {number(31, page), text(26, page)});
    env.add(QStringLiteral("下水道"), {number(32, page), text(27, page)});
    env.add(QStringLiteral("都市ガス"), {number(33, page), text(28, page)});
    env.add(QStringLiteral("公害嫌悪"), {number(34, page), text(29, page)});
    env.add(QStringLiteral("施設名"), {number(35, page), text(30, page)});
    env.add(QStringLiteral("自然的状態"), {number(36, page), text(31, page)});
    env.add(QStringLiteral("地域の種別"), {number(86, page), text(62, page)});
    env.add(QStringLiteral("営業種別"), {number(37, page), text(32, page)});
    env.add(QStringLiteral("土地区画"), {number(38, page), text(33, page)});
    env.addLong(QStringLiteral("その他"), text(34, page, true), sentenceButton(3, page));
    env.add(QStringLiteral("その他１"), {number(39, page), text(35, page)});
    columns->addWidget(env.box(), 1);

    Section admin(QStringLiteral("行政的条件"), page);
    admin.add(QStringLiteral("区域"), {number(40, page), text(36, page)});
    admin.add(QStringLiteral("用途地域"), {number(41, page), text(37, page)});
    admin.add(QStringLiteral("指定建ぺい率"), {number(42, page), new QLabel(QStringLiteral("％"), page)});
    admin.add(QStringLiteral("指定容積率"), {number(43, page), new QLabel(QStringLiteral("％"), page)});
    // Two ratios share this row: number 44 is the standard one and number 82 the special one, so
    // the numbers again do not follow one another.
    admin.add(QStringLiteral("基準容積率"), {number(44, page), new QLabel(QStringLiteral("％"), page),
                                             new QLabel(QStringLiteral("特例的容積率"), page), number(82, page),
                                             new QLabel(QStringLiteral("％"), page)});
    admin.add(QStringLiteral("防火規制"), {number(45, page), text(38, page)});
    admin.addLong(QStringLiteral("その他"), text(39, page, true), sentenceButton(4, page));
    admin.add(QStringLiteral("その他１"), {number(46, page), text(40, page)});
    columns->addWidget(admin.box(), 1);
    v->addLayout(columns);
    // Keeps the two boxes at their natural height instead of letting them grow with the page.
    v->addStretch();
    return page;
}

QFrame* kl_02::BuildPage3()
{
    auto* page = new QFrame;
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(6, 0, 6, 0);
    auto* columns = new QHBoxLayout;
    // Makes a label for units and signs between fields. Each call gives a new label owned by the
    // page.
    auto unit = [page](const char16_t* t) { return new QLabel(QString::fromUtf16(t), page); };

    Section standard(QStringLiteral("標準的画地"), page);
    standard.add(QStringLiteral("規模"), {number(47, page), unit(u"㎡")});
    standard.add(QStringLiteral("間口・奥行"), {number(49, page), unit(u"ｍ ×"), number(50, page), unit(u"ｍ")});
    standard.add(QStringLiteral("形状"), {number(48, page), text(41, page)});
    standard.add(QStringLiteral("接面関係"), {number(55, page), text(44, page)});
    standard.add(QStringLiteral("高低差区分"), {number(51, page), text(42, page)});
    // Two rows carry the same caption 高低差. This one is a range from number 52 to number 53; the
    // next holds code 54 and its text 43. The right-hand box repeats this with 62 to 63, and 64
    // with text 49.
    standard.add(QStringLiteral("高低差"), {number(52, page), unit(u"ｍ ～"), number(53, page), unit(u"ｍ")});
    standard.add(QStringLiteral("高低差"), {number(54, page), text(43, page)});
    standard.add(QStringLiteral("比準高低差"), {number(75, page), text(58, page)});
    standard.add(QStringLiteral("その他１"), {number(56, page), text(46, page)});
    standard.add(QStringLiteral("標準的使用"), {number(57, page), text(47, page)});
    columns->addWidget(standard.box(), 1);

    Section subject(QStringLiteral("対象地"), page);
    subject.add(QStringLiteral("規模"), {number(58, page), unit(u"㎡")});
    subject.add(QStringLiteral("間口・奥行"), {number(59, page), unit(u"ｍ ×"), number(60, page), unit(u"ｍ")});
    // Besides the code and text of the shape, the row holds the ratio of the shape in two fields,
    // 66 and 67, with a colon between them.
    subject.add(QStringLiteral("形状"),
                {number(65, page), text(50, page), unit(u"形状比"), number(66, page), unit(u"："), number(67, page)});
    subject.add(QStringLiteral("接面関係"), {number(68, page), text(51, page)});
    subject.add(QStringLiteral("高低差区分"), {number(61, page), text(48, page)});
    subject.add(QStringLiteral("高低差"), {number(62, page), unit(u"ｍ ～"), number(63, page), unit(u"ｍ")});
    subject.add(QStringLiteral("高低差"), {number(64, page), text(49, page)});
    subject.add(QStringLiteral("比準高低差"), {number(76, page), text(59, page)});
    subject.add(QStringLiteral("その他１"), {number(69, page), text(53, page)});
    subject.add(QStringLiteral("利用現況"), {number(70, page), text(55, page)});
    // One row for the building: structure code and text, then floors above ground in number 72 and
    // below ground in number 73.
    subject.add(QStringLiteral("構造・階層"), {number(71, page), text(56, page), unit(u"地上"), number(72, page),
                                               unit(u"F 地下"), number(73, page), unit(u"B")});
    subject.add(QStringLiteral("最有効使用"), {number(74, page), text(57, page)});
    columns->addWidget(subject.box(), 1);
    v->addLayout(columns);

    Section remarks(QStringLiteral("その他の条件"), page);
    remarks.addLong(QStringLiteral("標準的画地 その他"), text(45, page, true), sentenceButton(5, page));
    remarks.addLong(QStringLiteral("対象地 その他"), text(52, page, true), sentenceButton(6, page));
    remarks.addLong(QStringLiteral("対象地 その他特記"), text(54, page, true), sentenceButton(7, page));
    // The field exists only from the line before this one, so the order matters. The size works
    // out as 542 by 31 pixels, smaller than a text of several lines would otherwise take.
    ImText1[54]->setFixedSize(8130 / 15, 465 / 15);
    auto* second = number(sites::kSecondAreaField, page);
    // The field is for display: the user cannot type in it, but code can still set its value.
    second->setEnabled(false);
    remarks.add(QStringLiteral("地積"), {second, unit(u"㎡")});
    v->addWidget(remarks.box());

    // Has to come after the layout of the page has been set, since the box is added through
    // page->layout(). Being called last puts it at the bottom.
    BuildDepthGrid(page);
    return page;
}

void kl_02::BuildDepthGrid(QWidget* page)
{
    auto* box = new QGroupBox(QStringLiteral("奥行価格補正率"), page);
    auto* h = new QHBoxLayout(box);
    auto* left = new QVBoxLayout;
    auto* heading = new QLabel(QStringLiteral("地区区分"), box);
    heading->setAlignment(Qt::AlignCenter);
    left->addWidget(heading);

    // Creates fpSpread1, so it must run before the grid is added to the layout.
    SetUpDepthTable(box);
    left->addWidget(fpSpread1);
    h->addLayout(left);

    QVBoxLayout* right = BuildDepthNotes(box);
    // The notes take the spare width; the table beside them has a fixed size.
    h->addLayout(right, 1);
    page->layout()->addWidget(box);
}

// The depth correction rates by district class, shown whole.
void kl_02::SetUpDepthTable(QWidget* box)
{
    fpSpread1 = new grid::SpreadGrid(box);
    fpSpread1->setObjectName(QStringLiteral("fpSpread1"));
    // Column 1 holds the depth band, and the classes run from kFirstClassCol to kLastClassCol.
    // Grid rows count from 1, with row 0 for the headings.
    fpSpread1->SetMaxCols(sites::depth::kLastClassCol);
    fpSpread1->SetMaxRows(sites::depth::kRows);
    fpSpread1->SetColHeaderRows(2);
    fpSpread1->SetHeaderText(1, 0, QStringLiteral("奥行距離(m)"));
    // The arguments are column, header row, columns covered and rows covered. This heading
    // therefore fills both header lines of column 1.
    fpSpread1->AddHeaderSpan(1, 0, 1, 2);
    for (int c = sites::depth::kFirstClassCol; c <= sites::depth::kLastClassCol; ++c) {
        const QString upper = sites::depth::UpperHeader(c), lower = sites::depth::LowerHeader(c);
        // A class without a lower heading has its upper one drawn over both lines. Otherwise the
        // upper line is written with SetHeaderText and the lower one with SetText at row 0.
        if (lower.isEmpty()) {
            fpSpread1->SetHeaderText(c, 0, upper);
            fpSpread1->AddHeaderSpan(c, 0, 1, 2);
        } else {
            fpSpread1->SetHeaderText(c, 0, upper);
            fpSpread1->SetText(c, 0, vb::Variant(lower));
        }
        fpSpread1->SetColWidth(c, 14);
    }
    // The first two class columns share one upper heading: the span covers two columns and one
    // line, so their lower headings remain separate.
    fpSpread1->AddHeaderSpan(sites::depth::kFirstClassCol, 0, 2, 1);
    fpSpread1->SetColWidth(0, 3);
    fpSpread1->SetColWidth(1, 15);
    // Row and column -1 select the whole grid, so the cell type and the lock set below apply to
    // every cell and the rates cannot be edited.
    fpSpread1->SetRow(-1);
    fpSpread1->SetCol(-1);
    fpSpread1->SetCellType(grid::kTypeStatic);
    fpSpread1->SetLock(true);
    fpSpread1->SetCol(-1);
    for (int c = sites::depth::kFirstClassCol; c <= sites::depth::kLastClassCol; ++c) {
        // The row is still -1 from above, so choosing a column selects it from top to bottom.
        // Column 1 with the depth bands is left out and keeps its alignment.
        fpSpread1->SetCol(c);
        fpSpread1->SetHAlign(2);
    }
    for (int r = 1; r <= sites::depth::kRows; ++r) {
        fpSpread1->SetText(1, r, vb::Variant(sites::depth::BandText(r)));
        for (int c = sites::depth::kFirstClassCol; c <= sites::depth::kLastClassCol; ++c)
            fpSpread1->SetText(c, r, vb::Variant(sites::depth::RateText(c, r)));
    }
    // The whole table shows at once: the grid takes the size of its cells.
    fpSpread1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fpSpread1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Adds up the widths from column 0, the row header, onwards. They are held in characters: at 7
    // pixels a character, column 0 takes 3 × 7 = 21, column 1 takes 105 and each class column
    // takes 98. Each column is rounded by itself before it is added.
    int width = 0;
    for (int c = 0; c <= sites::depth::kLastClassCol; ++c)
        width += static_cast<int>(std::lround(fpSpread1->ColWidth(c) * fpSpread1->charPixels()));
    // Row heights are in points and are converted by dpi / 72: a row of 12 points at 96 dpi takes
    // 16 pixels. Row 0 counts twice because the heading has two lines, which gives 32 in that
    // case.
    int height = 0;
    for (int r = 0; r <= sites::depth::kRows; ++r)
        height +=
            static_cast<int>(std::lround(fpSpread1->RowHeight(r) * fpSpread1->logicalDpiY() / 72.0)) * (r == 0 ? 2 : 1);
    // The frame is drawn on both sides, hence twice its width. The scroll bars are off, so a size
    // too small would cut off cells with no way to reach them.
    const int frame = 2 * fpSpread1->frameWidth();
    fpSpread1->setFixedSize(width + frame + 1, height + frame + 1);
}

// The tax use class, the depth warning and the conditions of the assumed sites beside
// the table; the caller lays them out.
QVBoxLayout* kl_02::BuildDepthNotes(QWidget* box)
{
    auto* right = new QVBoxLayout;
    KazeiYouto = new QLabel(QStringLiteral("課税用途："), box);
    KazeiYouto->setObjectName(QStringLiteral("KazeiYouto"));
    // font() does not give access to the label's own font, so the changed copy has to be set
    // again.
    QFont bold = KazeiYouto->font();
    bold.setBold(true);
    KazeiYouto->setFont(bold);
    right->addWidget(KazeiYouto);
    OkuyukiPanel = new QLabel(QStringLiteral("注意！"), box);
    OkuyukiPanel->setObjectName(QStringLiteral("OkuyukiPanel"));
    OkuyukiPanel->setAlignment(Qt::AlignCenter);
    OkuyukiPanel->setStyleSheet(
        QStringLiteral("background: rgb(255,0,0); color: white; font-weight: bold; padding: 6px;"));
    // The warning starts hidden and takes no room in the layout until it is shown.
    OkuyukiPanel->hide();
    right->addWidget(OkuyukiPanel);
    auto* note = new QLabel(
        QStringLiteral("※(31)奥行と「地区区分」は、課税用途区分で判断しています。（国税局：平成30年分以降用）"), box);
    note->setWordWrap(true);
    right->addWidget(note);

    auto* assumed = new QGroupBox(QStringLiteral("【想定標準宅地の画地条件】"), box);
    auto* ag = new QGridLayout(assumed);
    const char16_t* head[4] = {u"用途地区", u"間口", u"奥行", u"地積"};
    for (int c = 0; c < 4; ++c) ag->addWidget(caption(QString::fromUtf16(head[c]), assumed), 0, c);
    // These are fixed texts for reading and are not used in any calculation here. The area in each
    // row is frontage times depth, for example 12.5 × 16 = 200 and 37.5 × 40 = 1500, so a change
    // to one of the texts means changing the area with it.
    const char16_t* rows[8][4] = {
        {u"繁華街地区", u"10ｍ", u"16ｍ", u"160㎡"},      {u"高度商業地区Ⅱ", u"15ｍ", u"18ｍ", u"270㎡"},
        {u"普通商業地区", u"15ｍ", u"18ｍ", u"270㎡"},    {u"併用住宅地区", u"15ｍ", u"18ｍ", u"270㎡"},
        {u"高級住宅地区", u"15ｍ", u"20ｍ", u"300㎡"},    {u"普通住宅地区", u"12.5ｍ", u"16ｍ", u"200㎡"},
        {u"中小工場地区", u"37.5ｍ", u"40ｍ", u"1500㎡"}, {u"集団地区", u"15ｍ", u"20ｍ", u"300㎡"},
    };
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 4; ++c) ag->addWidget(caption(QString::fromUtf16(rows[r][c]), assumed), r + 1, c);
    right->addWidget(assumed);
    right->addStretch();
    return right;
}

// ---- pages ----

void kl_02::SelectPage(int index)
{
    // A number outside the pages is ignored, and the current page, the colours and the scroll
    // position stay as they are.
    if (index < 0 || index > LastPageIndex) return;
    // The list lies over the field it was opened for, and scrolling would move that field away
    // from under it. The pointer may still be null.
    if (pickList_) pickList_->hide();
    // Set before the scroll bar moves, so code that reacts to the scrolling already sees the new
    // page.
    CurrentPageIndex = index;
    for (int k = 0; k <= LastPageIndex; ++k) {
        const bool chosen = k == index;
        // The packed colour is kept beside the style sheet, so the state of a tab can be read
        // without taking the style text apart.
        tabColors_[k] = chosen ? kTabChosen : kTabOther;
        TabTitle[k]->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: black; padding: 4px 12px; }").arg(rgb(tabColors_[k])));
        QFont f = TabTitle[k]->font();
        f.setBold(chosen);
        TabTitle[k]->setFont(f);
    }
    // Carries out any layout work still pending. Without it the panel heights read below could be
    // those from before the last change, and the view would stop at the wrong place.
    scrollContent_->layout()->activate();
    // The top of a page is the sum of the heights before it. This is exact because the layout of
    // the pages has neither margins nor spacing. With pages 600 and 500 high, page 0 starts at 0,
    // page 1 at 600 and page 2 at 1100.
    int top = 0;
    for (int k = 0; k < index; ++k) top += SSPanelTab[k]->height();
    QScrollBar* bar = SSScroll1->verticalScrollBar();
    // setValue() limits its argument to the maximum, so the range is widened first; otherwise a
    // page near the end would not reach the top of the view.
    if (bar->maximum() < top) bar->setMaximum(top);
    if (bar->value() != top) bar->setValue(top);
}
