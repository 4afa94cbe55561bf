/*
 * Runs the modal window that lists standard land sites by a filter and lets the user mark rows and
 * act on them. The filter page yields a SiteFilter, FillSiteList fills the grid from it, and
 * listed_ keeps the filter last listed; refills, deletions, number clearing and bulk copies go by
 * listed_ and the marked rows, not by what was typed since. Code boxes, name boxes and one shared
 * pick list are tied together by index, with listOwner_ naming the box the list serves. A
 * double-click hands the row's key to the calling site-record window and hides this one.
 */
#include "platform/outside_headers.h"

#include "sites/kl_02_0.h"

#include <set>

#include "common/app_folder.h"
#include "common/database_access.h"
#include "common/database_scope.h"
#include "common/form_utilities.h"
#include "common/grid_helpers.h"
#include "common/lookup_helpers.h"
#include "common/paths.h"
#include "common/settings_files.h"
#include "data/table_names.h"
#include "kit/command_bars.h"
#include "kit/field_guard.h"
#include "kit/work_windows.h"
#include "masters/code_field.h"
#include "masters/code_lists.h"
#include "masters/code_pair.h"
#include "masters/kl_mst.h"
#include "masters/master_files.h"
#include "masters/pick_list_placement.h"
#include "platform/controls/number_field.h"
#include "platform/controls/text_field.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"
#include "platform/vb/conversion.h"
#include "print/MduPrint_V7.h"
#include "records/sheet_request.h"
#include "records/site_record_sheet.h"
#include "sites/kl_02.h"
#include "sites/site_record.h"
#include "sites/site_record_io.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Backs Loaded(): the constructor stores the window here and the destructor takes it out again, so
// the pointer is null while no list window exists.
kl_02_0*& loadedListWindow()
{
    static kl_02_0* window = nullptr;
    return window;
}

constexpr std::uint32_t kChosenTabBack = 0x0016B5EFu;  // (239, 181, 22)
constexpr std::uint32_t kOtherTabBack = 0x00E0E0E0u;   // (224, 224, 224)
// Restoring and saving the grid layout both use this section and prefix; changing either cuts the
// window off from layouts already stored.
const QString kLayoutSection = QStringLiteral("kl_02_0");
const QString kLayoutPrefix = QStringLiteral("vaSpread1");
const QString kNeedMarks = QStringLiteral("該当するデータに『印』をつけてください。");
const QString kNeedMunicipality = QStringLiteral("市区町村コードを入力して下さい！");

// Takes the low byte as the first component, so 0x0016B5EF gives EF = 239, then B5 = 181, then 16
// = 22. A value written in the usual RRGGBB order would come out with its first and last
// components swapped.
QString styleColor(std::uint32_t bgr)
{
    return QStringLiteral("styleColor(%1,%2,%3)").arg(bgr & 0xFF).arg((bgr >> 8) & 0xFF).arg((bgr >> 16) & 0xFF);
}

// The design widths of the text boxes in twips, by text box index.
constexpr int kTextWidths[sites::SiteFilter::kTexts] = {1185, 2190, 555, 1980, 1980, 5445, 2640};

// The code box that leads to each text box and back (code box → text box).
constexpr std::pair<int, int> kPairs[] = {{0, 0}, {1, 1}, {4, 2}, {5, 3}, {6, 4}, {7, 5}, {8, 6}};

// These three indexes must agree with kCodeBoxes and with the code master cases of mst_name. They
// decide which loader fills the pick list for a box.
bool isCodeMasterBox(int i) { return i == 0 || i == 5 || i == 6; }

// The code master of a code box: its kind and the digit of its file (code_<k><pp>).
struct CodeBox {
    int index;
    kl_mst::CodeKind kind;
    std::int16_t master;
};
constexpr CodeBox kCodeBoxes[] = {
    {0, kl_mst::CodeKind::Municipality, 3}, {5, kl_mst::CodeKind::Block, 5}, {6, kl_mst::CodeKind::Appraiser, 4}};
// Boxes 2 and 3 are in neither group: they have no master, so they get no pick list and no name
// lookup.
bool isNumberMasterBox(int i) { return i == 1 || i == 4 || i == 7 || i == 8; }

// Builds the line that names a site in messages. The municipality number and name stand together
// without a space: 101, "A", "B", 5 and 2 give "101A B 5－2". A municipality number of zero still
// shows as "0".
QString keyLine(const kelst::SiteKey& k)
{
    return vb::Format(vb::Variant(k.MunicipalityNo), QStringLiteral("##0")) + k.Municipality + u' ' + k.SiteNumber +
           u' ' + vb::CStr(vb::Variant(k.SiteNumber1)) + QStringLiteral("－") + vb::CStr(vb::Variant(k.SiteNumber2));
}

// Key parts for Seek on IDX1. Seek matches values to index fields by position, so the order here
// must stay that of the index.
std::vector<vb::Variant> keyValues(const kelst::SiteKey& k)
{
    return {vb::Variant(k.MunicipalityNo), vb::Variant(k.Municipality), vb::Variant(k.SiteNumber),
            vb::Variant(k.SiteNumber1), vb::Variant(k.SiteNumber2)};
}

// The list as the record sheets read their window: its name, the layout of the
// site-record window, and no check boxes of its own.
class ListSheetForm : public records::SheetForm {
public:
    // Keeps only a reference, so the adapter must not outlive the list window;
    // vaSpread1_RightClick makes one on the stack for a single print.
    explicit ListSheetForm(const kl_02_0& list) : list_(list) {}
    QString Name() const override { return QStringLiteral("kl_02_0"); }
    int Youshiki() const override { return list_.Youshiki(); }
    int YOUSHIKI_H21() const override { return kl_02_0::YOUSHIKI_H21(); }
    int YOUSHIKI_H23() const override { return kl_02_0::YOUSHIKI_H23(); }
    std::optional<int> CheckValue(int) const override { return std::nullopt; }

private:
    const kl_02_0& list_;
};

}  // namespace

// The build order matters: the code fields bind to boxes that BuildFilterPage creates, and the
// closing SSCommand1_Click touches the pick list, both tab buttons and both pages, so all of them
// must exist by then.
kl_02_0::kl_02_0(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("kl_02_0"));
    setWindowTitle(QStringLiteral("標準宅地調書一覧"));
    setStyleSheet(QStringLiteral("kl_02_0 { background: styleColor(192,192,192); }"));
    loadedListWindow() = this;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    BuildToolbars();

    auto* tabs = new QHBoxLayout;
    tabs->setContentsMargins(2, 2, 2, 0);
    tabs->setSpacing(4);
    const char16_t* captions[2] = {u"　抽出条件", u"　 データ一覧"};
    // Building index 1 first puts the data list tab left of the filter tab, while the index still
    // equals the page it opens.
    for (int i : {1, 0}) {
        SSCommand1[i] = new QPushButton(QString::fromUtf16(captions[i]), this);
        SSCommand1[i]->setObjectName(QStringLiteral("SSCommand1_%1").arg(i));
        // Sizes carried in twips are divided by 15 to get pixels at 96 dpi: 2505 / 15 = 167 wide
        // and 510 / 15 = 34 high.
        SSCommand1[i]->setFixedSize(2505 / 15, 510 / 15);
        // A QDialog lets Enter press an auto-default button. Here Enter moves between the filter
        // fields, so the buttons must not claim it.
        SSCommand1[i]->setAutoDefault(false);
        connect(SSCommand1[i], &QPushButton::clicked, this, [this, i] { SSCommand1_Click(i); });
        tabs->addWidget(SSCommand1[i]);
    }
    tabs->addStretch();
    layout->addLayout(tabs);

    BuildFilterPage();
    BuildCodeFields();
    BuildListPage();
    // Both pages share the layout with the same stretch. SSCommand1_Click hides one of them, and a
    // hidden widget takes no room, so the visible page fills the space.
    layout->addWidget(SSPanel1[0], 1);
    layout->addWidget(SSPanel1[1], 1);

    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    QFont mono(QStringLiteral("IPAGothic"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPointSize(9);
    List1->setFont(mono);
    List1->setStyleSheet(QStringLiteral("QListWidget { background: styleColor(0,128,128); color: white; }"));
    List1->hide();
    // The list never takes the focus: the code box keeps it while the user picks.
    List1->setFocusPolicy(Qt::NoFocus);
    connect(List1, &QListWidget::itemDoubleClicked, this, [this] { List1_DblClick(); });

    BuildProgressPanel();
    resize(1366, 768);
    DAV_EVI::DisableSpinButtons(this);
    SSCommand1_Click(1);
}

kl_02_0::~kl_02_0()
{
    // Saves the grid layout while the grid still exists. After Disp has run this does nothing,
    // because Unload works only once.
    Unload();
    // Clears the pointer only if it still names this window, so a list window created later stays
    // registered.
    if (loadedListWindow() == this) loadedListWindow() = nullptr;
    // The child widgets are destroyed in the QWidget destructor, after this class's members are
    // gone. Cutting their connections first keeps a late focus or row signal from running a
    // handler on a half-destroyed window.
    for (QObject* child : findChildren<QObject*>()) child->disconnect(this);
}

kl_02_0* kl_02_0::Loaded() { return loadedListWindow(); }

void kl_02_0::Open(int copyMode)
{
    // Without a loaded site-record window there is nothing to take the municipality from or hand a
    // site to, so no list opens.
    kl_02* caller = kl_02::Loaded();
    if (!caller) return;
    // The window lives on the stack: it is destroyed as soon as Disp returns from its modal run.
    kl_02_0 window(caller);
    window.Disp(caller, copyMode != 0);
}

// ---- building ----

void kl_02_0::BuildToolbars()
{
    // The ids double as the keys HandleToolbarCommand compares against, so a renamed id must
    // change in both places; an id without a branch there does nothing.
    toolBar_ =
        kelst::AddCommandBars(this,
                              {{u"ﾌｧｲﾙ(&F)", {{u"印刷", u"ID_印刷"}, {}, {u"戻る", u"ID_戻る"}}},
                               {u"編集(&E)",
                                {{u"全ＯＮ", u"ID_全ＯＮ"},
                                 {u"全ＯＦＦ", u"ID_全ＯＦＦ"},
                                 {u"今回メモ標準価格が入っていない宅地ON", u"ID_今回メモON"},
                                 {},
                                 {u"ﾃﾞｰﾀ削除", u"ID_ﾃﾞｰﾀ削除"},
                                 {},
                                 {u"整理番号クリア", u"ID_整理番号クリア"},
                                 // The bulk copy stands on no bar; the edit menu offers it.
                                 {},
                                 {u"一括複写", u"ID_一括複写"}}}},
                              kelst::SetApart({{u"戻る", u"ID_戻る"},
                                               {u"全ＯＮ", u"ID_全ＯＮ"},
                                               {u"全ＯＦＦ", u"ID_全ＯＦＦ"},
                                               {u"選択の反転", u"ID_選択の反転"},
                                               {u"印刷", u"ID_印刷"},
                                               {u"一覧コピー", u"ID_一覧コピー"},
                                               {u"ﾃﾞｰﾀ削除", u"ID_ﾃﾞｰﾀ削除"},
                                               {u"整理番号クリア", u"ID_整理番号クリア"},
                                               {u"緯度経度取得", u"ID_緯度経度取得"},
                                               {u"地図表示", u"ID_地図表示"}}),
                              [this](const QString& id) { HandleToolbarCommand(id); },
                              {.menusInWindow = true, .menuBarName = u"SSActiveToolBars1", .toolbarName = u"ToolBar1"});
    // A command whose window is not in the program yet reads as unavailable.
    toolBar_->setStyleSheet(QStringLiteral("QToolButton:disabled { color: #8c8c8c; }"));
    // The record sheets, the map and the geocoding are windows of their own; their
    // commands wait until those are part of the program.
    Tool(QStringLiteral("ID_印刷"))->setEnabled(app::IsWorkWindowAvailable(QStringLiteral("kl_prn_02")));
    Tool(QStringLiteral("ID_地図表示"))->setEnabled(app::IsWorkWindowAvailable(QStringLiteral("FrmMapDisp")));
}

// Finds a command by the object name of an action that is a direct child of the window. Returns
// null when there is none, and HandleToolbarCommand lets such an id pass its enabled check.
QAction* kl_02_0::Tool(const QString& toolId) const { return findChild<QAction*>(toolId, Qt::FindDirectChildrenOnly); }

void kl_02_0::BuildFilterPage()
{
    auto* page = new QFrame(this);
    page->setObjectName(QStringLiteral("SSPanel1_0"));
    page->setFrameShape(QFrame::StyledPanel);
    SSPanel1[0] = page;
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(16, 12, 16, 12);
    auto* hint = new QLabel(QStringLiteral("※抽出する条件を入力して下さい！"), page);
    v->addWidget(hint);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    const int charWidth = fontMetrics().horizontalAdvance(QLatin1Char('0'));

    // Makes one numeric box with its signals. The index is captured by value, as the connected
    // handlers run long after this lambda's own arguments are gone.
    auto number = [&](int i, int digits) {
        auto* f = new controls::NumberField(page);
        f->setObjectName(QStringLiteral("ImNumber1_%1").arg(i));
        // Three digits give the format "##0" and the range 0 to 999; six give "#####0" and 0 to
        // 999999. Zero stays visible, and the rest of the window reads it as "no code entered".
        f->SetFormat(QString(digits - 1, u'#') + u'0');
        f->SetRange(0, std::pow(10.0, digits) - 1);
        f->setFixedWidth(charWidth * (digits + 2) + 12);
        ImNumber1[i] = f;
        connect(f, &controls::NumberField::GotFocus, this, [this, i] { ImNumber1_GotFocus(i); });
        connect(f, &controls::NumberField::KeyDown, this, [this, i](int& k, int) { ImNumber1_KeyDown(i, k); });
        // The key code goes through by reference: the handler sets it to 0 to swallow Enter.
        connect(f, &controls::NumberField::KeyPress, this, [this, i](int& k) { ImNumber1_KeyPress(i, k); });
        connect(f, &controls::NumberField::LostFocus, this, [this, i] { ImNumber1_LostFocus(i); });
        return f;
    };
    auto text = [&](int j) {
        auto* f = new controls::TextField(false, page);
        f->setObjectName(QStringLiteral("ImText1_%1").arg(j));
        // The limit counts bytes, not characters, because of SetLengthAsByte below, so double-byte
        // text reaches it with fewer characters.
        f->SetMaxLength(j == 5 ? 120 : 40);
        f->SetLengthAsByte(true);
        // The design width gives way to ten digit widths when the font is large: box 2 has only
        // 555 / 15 = 37 pixels by design.
        f->setFixedWidth(std::max(kTextWidths[j] / 15, charWidth * 10));
        ImText1[j] = f;
        connect(f, &controls::TextField::GotFocus, this, [this, j] { ImText1_GotFocus(j); });
        connect(f, &controls::TextField::KeyPress, this, [this, j](int& k) { ImText1_KeyPress(j, k); });
        return f;
    };
    auto rowOf = [&](int r, const QString& label, std::initializer_list<QWidget*> widgets) {
        grid->addWidget(new QLabel(label, page), r, 0);
        auto* h = new QHBoxLayout;
        h->setSpacing(4);
        for (QWidget* w : widgets) h->addWidget(w);
        h->addStretch();
        grid->addLayout(h, r, 1);
    };
    // The braces are evaluated left to right and Qt's default tab order follows creation, so Tab
    // walks the boxes as displayed. The rows do not follow the indexes: box 8 comes right after
    // box 4, and kl_SetFocus keeps the same path for Enter.
    rowOf(0, QStringLiteral("市区町村"), {number(0, 3), text(0)});
    rowOf(1, QStringLiteral("標準宅地番号"),
          {number(1, 3), text(1), number(2, 4), new QLabel(QStringLiteral("－"), page), number(3, 6)});
    rowOf(2, QStringLiteral("用途区分(比準表)"), {number(4, 3), text(2)});
    rowOf(3, QStringLiteral("課税用途区分"), {number(8, 3), text(6)});
    rowOf(4, QStringLiteral("分科会"), {number(5, 5), text(3)});
    rowOf(5, QStringLiteral("担当鑑定評価員"), {number(6, 5), text(4)});
    rowOf(6, QStringLiteral("所在及び地番"), {number(7, 3), text(5)});
    grid->setColumnStretch(1, 1);
    v->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    const char16_t* captions[2] = {u"抽出開始", u"閉じる"};
    for (int i = 0; i < 2; ++i) {
        CSCmdBtn1[i] = new QPushButton(QString::fromUtf16(captions[i]), page);
        if (i == 1) kelst::SetLeavingButton(CSCmdBtn1[i]);
        CSCmdBtn1[i]->setObjectName(QStringLiteral("CSCmdBtn1_%1").arg(i));
        CSCmdBtn1[i]->setAutoDefault(false);
        CSCmdBtn1[i]->setMinimumWidth(120);
        connect(CSCmdBtn1[i], &QPushButton::clicked, this, [this, i] { CSCmdBtn1_Click(i); });
        buttons->addWidget(CSCmdBtn1[i]);
    }
    buttons->addStretch();
    v->addSpacing(12);
    v->addLayout(buttons);
    v->addStretch();
}

void kl_02_0::BuildListPage()
{
    auto* page = new QFrame(this);
    page->setObjectName(QStringLiteral("SSPanel1_1"));
    SSPanel1[1] = page;
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(2, 2, 2, 2);
    v->setSpacing(2);
    auto* hint = new QLabel(QStringLiteral("※呼び出したい宅地をﾀﾌﾞﾙｸﾘｯｸしてください！"), page);
    v->addWidget(hint, 0, Qt::AlignRight);
    vaSpread1 = new grid::SpreadGrid(page);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    sites::SetUpSiteListGrid(vaSpread1);
    v->addWidget(vaSpread1, 1);
    // Mouse events of a scrolling view arrive at its viewport, not at the view itself, so the
    // filter has to sit there to see the button release.
    vaSpread1->viewport()->installEventFilter(this);
    connect(vaSpread1, &grid::SpreadGrid::DblClick, this, [this](int c, int r) { vaSpread1_DblClick(c, r); });
    // The third argument would let a handler influence the row change; it is ignored, and the
    // handler only notes the two rows.
    connect(vaSpread1, &grid::SpreadGrid::LeaveRow, this,
            [this](int row, int newRow, bool&) { vaSpread1_LeaveRow(row, newRow); });
    connect(vaSpread1, &grid::SpreadGrid::RightClick, this, [this](int type, int c, int r, int, int) {
        if (type == 1) vaSpread1_RightClick(c, r);
    });
    connect(vaSpread1, &grid::SpreadGrid::GotFocus, this, [this] { List1->hide(); });
}

bool kl_02_0::eventFilter(QObject* watched, QEvent* event)
{
    // Only observes the release. The event goes on to the base class below, so the grid still gets
    // it.
    if (watched == vaSpread1->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* e = static_cast<QMouseEvent*>(event);
        const Qt::KeyboardModifiers m = e->modifiers();
        // Packs the modifiers as Visual Basic does: Shift 1, Ctrl 2, Alt 4. Shift with Ctrl gives
        // 3, which vaSpread1_MouseUp does not accept as a plain Shift.
        const int shift =
            (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
        // The grid takes the release first (its block ends there); the marks follow.
        QMetaObject::invokeMethod(
            this, [this, shift] { vaSpread1_MouseUp(shift); }, Qt::QueuedConnection);
    }
    return QDialog::eventFilter(watched, event);
}

void kl_02_0::BuildCodeFields()
{
    // Only boxes 0, 5 and 6 get a CodeField. Elsewhere a null entry in codeFields_ sends Enter,
    // leaving and picking down the simpler path through LookUpChangedCode and SetValue.
    for (const CodeBox& box : kCodeBoxes) {
        // Copied so that the lambda holds its own value. The path itself is worked out at each
        // call, so it follows the prefecture current at that moment.
        const std::int16_t master = box.master;
        // The dereference relies on kPairs having an entry for each box in kCodeBoxes; a new code
        // box needs a line in both tables.
        codeFields_[box.index] = new kl_mst::CodeField(
            box.kind, [master] { return kl_mst::CodeMasterPath(master, kelst::State().CurrentPrefectureCode); },
            ImNumber1[box.index], ImText1[*KL_ListInNo(box.index)]);
    }
    // The municipality whose sites are listed: one merged away is still listed by the
    // number its sites were stored under, with the name they carry.
    codeFields_[0]->TakeStoredNames(&kl_mst::StoredMunicipalityName);
}

kl_mst::CodeField* kl_02_0::CodeFieldOf(int index) const
{
    // An index outside the number boxes gives null, just as a box without a code field does.
    return index >= 0 && index < sites::SiteFilter::kNumbers ? codeFields_[index] : nullptr;
}

// ---- opening and closing ----

void kl_02_0::Disp(kl_02* obFrm, bool bCopySpd)
{
    // Everything the first search needs is set before it runs: the caller, the grid layout and the
    // caller's municipality in box 0.
    caller_ = obFrm;
    copyMode_ = bCopySpd;
    DAV_EVI::RestoreGridLayout(vaSpread1, kLayoutSection, kLayoutPrefix);
    SSCommand1_Click(1);
    if (caller_) codeFields_[0]->SetPair(caller_->MunicipalityNumber(), caller_->MunicipalityName());
    // Emptied first, so that a search that stops early, for instance because the municipality has
    // no file, shows no rows.
    vaSpread1->SetMaxRows(0);
    // Runs the same path as the search button. With municipality 0 it reports this and switches to
    // the filter page, and the window then opens there.
    CSCmdBtn1_Click(0);
    setWindowState(windowState() | Qt::WindowMaximized);
    ui::ShowModal(this);
    // Saves the column layout once the modal run has ended, with whatever the user changed in it.
    Unload();
}

void kl_02_0::Unload()
{
    // Called from both Disp and the destructor; the flag makes the second call do nothing.
    if (unloaded_) return;
    unloaded_ = true;
    DAV_EVI::SaveGridLayout(vaSpread1, kLayoutSection, kLayoutPrefix);
}

void kl_02_0::closeEvent(QCloseEvent* event) { QDialog::closeEvent(event); }

bool kl_02_0::CheckMunicipality()
{
    // Zero means that no municipality is entered, and without its number there is no record file
    // to open.
    if (ImNumber1[0]->Value() != 0) return true;
    ui::MsgBox(kNeedMunicipality, ui::vbExclamation | ui::vbOKOnly);
    // The filter page has to be showing before the focus moves, as a box on a hidden page cannot
    // take it.
    SSCommand1_Click(0);
    ZkGlobal::FocusFormControl(this, ImNumber1[0]);
    return false;
}

void kl_02_0::CSCmdBtn1_Click(int index)
{
    List1->hide();
    if (!CheckMunicipality()) return;
    if (index == 0) {
        // The search reads the codes as their masters name them: a code box holding a
        // code its master does not hold is said, and nothing is searched.
        if (!kelst::SettleFields(this)) return;
        // The list page comes up before the grid gets the focus; the focus then also closes any
        // pick list through the grid's GotFocus signal.
        SSCommand1_Click(1);
        ZkGlobal::FocusFormControl(this, vaSpread1);
        Kensaku();
    } else {
        hide();
    }
}

void kl_02_0::SSCommand1_Click(int index)
{
    List1->hide();
    // Page 0 is the filter and page 1 the list. keyPressEvent reads this to decide what Escape
    // does.
    page_ = index;
    for (int i = 0; i < 2; ++i) {
        const bool chosen = i == index;
        SSCommand1[i]->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: black; }")
                                         .arg(styleColor(chosen ? kChosenTabBack : kOtherTabBack)));
        SSPanel1[i]->setVisible(chosen);
    }
}

// ---- search ----

sites::SiteFilter kl_02_0::Filter() const
{
    // Takes a copy of all the boxes as they stand now, so later typing does not alter a filter
    // already in use.
    sites::SiteFilter f;
    for (int i = 0; i < sites::SiteFilter::kNumbers; ++i) f.number[i] = ImNumber1[i]->Value();
    for (int j = 0; j < sites::SiteFilter::kTexts; ++j) f.text[j] = ImText1[j]->Text();
    return f;
}

void kl_02_0::Kensaku()
{
    const sites::SiteFilter filter = Filter();
    const double municipality = filter.number[0];
    // Each municipality has its own record file. When it is absent, the grid, the title and
    // listed_ all stay as they were.
    if (!ZkGlobal::FileExists(sites::SiteRecordPath(municipality))) {
        ui::MsgBox(QStringLiteral("データが存在しません！"), ui::vbExclamation | ui::vbOKOnly);
        return;
    }
    setWindowTitle(QStringLiteral("標準宅地調書一覧") + QStringLiteral(" [") + sites::SiteRecordPath(municipality) +
                   u']');
    // listed_ changes only after a successful fill, so it keeps describing the rows in the grid.
    // Deletions and copies open their file by it.
    if (sites::FillSiteList(vaSpread1, municipality, filter)) listed_ = filter;
}

void kl_02_0::Refill()
{
    // Uses the filter of the last listing, not the boxes: if the user listed municipality 101 and
    // has since typed 102, the rows of 101 are read again. Zero means nothing has been listed, and
    // the grid is left alone.
    const double municipality = listed_.number[0];
    if (municipality == 0) return;
    sites::FillSiteList(vaSpread1, municipality, listed_);
}

void kl_02_0::mst_name(int index)
{
    // Cleared first, so a box without a master, such as 2 or 3, leaves an empty path;
    // LookUpChangedCode tests for that.
    masterPath_.clear();
    const int pref = kelst::State().CurrentPrefectureCode;
    switch (index) {
    case 0: masterPath_ = kl_mst::CodeMasterPath(3, pref); break;
    case 5: masterPath_ = kl_mst::CodeMasterPath(5, pref); break;
    case 6: masterPath_ = kl_mst::CodeMasterPath(4, pref); break;
    case 1: masterPath_ = kl_mst::NumberMasterPath(1); break;
    case 4: masterPath_ = kl_mst::NumberMasterPath(2); break;
    case 7: masterPath_ = kl_mst::NumberMasterPath(3); break;
    case 8: masterPath_ = kl_mst::NumberMasterPath(44); break;
    default: break;
    }
}

std::optional<int> kl_02_0::KL_ListInNo(int index)
{
    // Maps a number box to its name box, for example 4 to 2 and 8 to 6. Boxes 2 and 3 have no
    // partner and give nullopt.
    for (const auto& [code, text] : kPairs)
        if (code == index) return text;
    return std::nullopt;
}

void kl_02_0::ImNumber1_GotFocus(int index)
{
    // Remembers the value on entry as text. LookUpChangedCode compares against it on leaving to
    // see whether the number changed.
    ImNumber1[index]->Tag = vb::CStr(vb::Variant(ImNumber1[index]->Value()));
    List1->hide();
    // Ownership is dropped before it is decided anew, so a box without a master cannot inherit the
    // list of the box visited before it.
    listOwner_ = -1;
    masterPath_.clear();
    mst_name(index);
    if (isCodeMasterBox(index)) {
        kl_mst::FillCodeList(List1, masterPath_);
        listOwner_ = index;
    } else if (isNumberMasterBox(index)) {
        kl_mst::FillNumberMasterList(List1, masterPath_);
        listOwner_ = index;
    }
    // With no master file there is nothing to pick from, so the list stays hidden although the box
    // may already own it.
    if (listOwner_ == -1 || !ZkGlobal::FileExists(masterPath_)) {
        List1->hide();
        return;
    }
    // Safe to dereference here: only boxes that own a list get this far, and each of them has an
    // entry in kPairs.
    const int text = *KL_ListInNo(index);
    const int textWidth = kTextWidths[text];
    // Widths in twips with a floor of 3200: box 2 at 555 gives 3200 / 15 = 213 pixels, while box 5
    // at 5445 gives 6245 / 15 = 416.
    const int width = textWidth < 3200 ? 3200 : textWidth + 800;
    // At the row it serves, right of the filter fields so that it covers none of them.
    kl_mst::ShowPickListBeside(List1, ImNumber1[index], ImText1[text], width / 15, 5000 / 15, true, ImText1[5]);
}

void kl_02_0::ImNumber1_KeyDown(int, int keyCode)
{
    if (listOwner_ == -1 || List1->count() == 0) return;
    // currentRow() is -1 while nothing is selected, so counting starts from row 0. The check above
    // guarantees at least one line, which keeps count() - 1 a valid row.
    const int current = std::max(0, List1->currentRow());
    if (keyCode == controls::kKeyPageUp) List1->setCurrentRow(std::min(List1->count() - 1, current + 26));
    else if (keyCode == controls::kKeyPageDown) List1->setCurrentRow(std::max(0, current - 26));
}

void kl_02_0::ImNumber1_KeyPress(int index, int& keyAscii)
{
    // 13 is Enter; other keys go on to the field untouched. Setting the code to 0 marks the key as
    // used up.
    if (keyAscii != 13) return;
    keyAscii = 0;
    if (kl_mst::CodeField* code = codeFields_[index]) {
        // Enter at the keyboard has been taken by the field itself; the window's own
        // calls take the code here, and the user stays at a code the master lacks.
        if (!code->Take()) {
            code->Settle();
            return;
        }
    } else {
        // The lookup has to finish before the focus moves: the next box's GotFocus gives the list
        // a new owner, and the lookup would then refuse to run.
        LookUpChangedCode(index);
    }
    kl_SetFocus(QStringLiteral("ImNumber1"), index, 13);
}

void kl_02_0::ImNumber1_LostFocus(int index)
{
    // Tab or a click away takes a changed code's name as Enter does, so that the
    // search never pairs a new code with the old name.
    LookUpChangedCode(index);
}

void kl_02_0::LookUpChangedCode(int index)
{
    // A box with a CodeField settles its own name, so only the number master boxes go on from
    // here.
    if (codeFields_[index]) return;
    mst_name(index);
    const double value = ImNumber1[index]->Value();
    // Looks nothing up when the list belongs to another box, when the box has no master, or when
    // the value is the one noted on entry. Entered with 12 and left with 12 keeps the name; left
    // with 15 reads a new one.
    if (listOwner_ != index || masterPath_.isEmpty() || vb::CStr(vb::Variant(value)) == ImNumber1[index]->Tag) return;
    const std::optional<int> text = KL_ListInNo(index);
    QString name;
    if (isCodeMasterBox(index)) name = kl_mst::LookupCodeName(masterPath_, value, QStringLiteral("IDX2"));
    else if (isNumberMasterBox(index)) name = kl_mst::LookupNumberMasterItem(masterPath_, value);
    // The lookup result replaces the old name even when it is empty, so a name never stays beside
    // a number it does not belong to.
    if (text) ImText1[*text]->SetText(name);
    // The name now belongs to this number: leaving the field again looks up nothing.
    ImNumber1[index]->Tag = vb::CStr(vb::Variant(value));
}

void kl_02_0::keyPressEvent(QKeyEvent* event)
{
    // Escape on the filter page only closes the pick list: what the user has typed
    // there stays, and so does the window.
    if (event->key() == Qt::Key_Escape && page_ == 0) {
        List1->hide();
        event->accept();
        return;
    }
    // On the list page Escape keeps QDialog's own meaning and dismisses the window.
    QDialog::keyPressEvent(event);
}

void kl_02_0::ImText1_GotFocus(int) { List1->hide(); }

void kl_02_0::ImText1_KeyPress(int index, int& keyAscii)
{
    if (keyAscii != 13) return;
    keyAscii = 0;
    kl_SetFocus(QStringLiteral("ImText1"), index, 13);
}

void kl_02_0::List1_DblClick()
{
    // A null item or an owner of -1 means there is no line or no box to fill, and the double-click
    // then only hides the list.
    QListWidgetItem* item = List1->currentItem();
    List1->hide();
    if (!item || listOwner_ == -1) return;
    // The line itself carries its code (or item number) before "|": the pick takes
    // that, whatever gaps the master has.
    const QString name = kl_mst::ParseCodeListItem(item->text());
    // The name is returned by the parse, but the code comes through the shared LookupCode, so it
    // is read at once, before another lookup can overwrite it.
    const double code = kelst::State().LookupCode.numberValue();
    // Kept in a local because moving the focus runs ImNumber1_GotFocus, which resets listOwner_.
    const int owner = listOwner_;
    if (kl_mst::CodeField* field = codeFields_[owner]) {
        // The line is the master's own: its code and name are taken as they stand.
        field->SetPair(code, name);
    } else {
        ImNumber1[owner]->SetValue(code);
        if (const std::optional<int> text = KL_ListInNo(owner)) ImText1[*text]->SetText(name);
    }
    // Notes the picked code as the known value, so that leaving the box does not look its name up
    // again.
    ImNumber1[owner]->Tag = vb::CStr(vb::Variant(code));
    kl_SetFocus(QStringLiteral("ImNumber1"), owner, 13);
}

// Moves the focus on Enter along the displayed rows: boxes 0, 1, 2, 3, 4, 8, 5, 6, 7 and then the
// search button.
void kl_02_0::kl_SetFocus(const QString& controlName, int index, int keyCode)
{
    if (keyCode != 13) return;
    QWidget* next = nullptr;
    // A number of 0 sends the user to the name box, where the text can be typed instead. Any other
    // number already has its name, so the name box is skipped: 0 in box 4 leads to text box 2,
    // while 12 leads to box 8.
    auto zeroOr = [this](int i, QWidget* whenZero, QWidget* otherwise) {
        return ImNumber1[i]->Value() == 0 ? whenZero : otherwise;
    };
    if (controlName == QStringLiteral("ImNumber1")) {
        switch (index) {
        case 0: next = zeroOr(0, ImText1[0], ImNumber1[1]); break;
        case 1: next = zeroOr(1, ImText1[1], ImNumber1[2]); break;
        case 2: next = ImNumber1[3]; break;
        case 3: next = ImNumber1[4]; break;
        case 4: next = zeroOr(4, ImText1[2], ImNumber1[8]); break;
        case 8: next = zeroOr(8, ImText1[6], ImNumber1[5]); break;
        case 5: next = zeroOr(5, ImText1[3], ImNumber1[6]); break;
        case 6: next = zeroOr(6, ImText1[4], ImNumber1[7]); break;
        case 7: next = zeroOr(7, ImText1[5], CSCmdBtn1[0]); break;
        default: break;
        }
    } else if (controlName == QStringLiteral("ImText1")) {
        switch (index) {
        case 0: next = ImNumber1[1]; break;
        case 1: next = ImNumber1[2]; break;
        case 2: next = ImNumber1[8]; break;
        case 6: next = ImNumber1[5]; break;
        case 3: next = ImNumber1[6]; break;
        case 4: next = ImNumber1[7]; break;
        case 5: next = CSCmdBtn1[0]; break;
        default: break;
        }
    }
    if (next) ZkGlobal::FocusFormControl(this, next);
}

// ---- marks ----

bool kl_02_0::IsMarked(int row) const
{
    // Only the text "1" counts as marked; "0" and an empty cell both read as unmarked.
    vb::Variant v;
    vaSpread1->GetText(sites::kListMark, row, v);
    return v.toText() == QStringLiteral("1");
}

void kl_02_0::SetMark(int row, bool on)
{
    vaSpread1->SetText(sites::kListMark, row, vb::Variant(on ? QStringLiteral("1") : QStringLiteral("0")));
}

int kl_02_0::MarkedCount() const
{
    int n = 0;
    // Data rows count from 1; row 0 is the heading line, so the loops over marks start at 1.
    for (int r = 1; r <= vaSpread1->MaxRows(); ++r)
        if (IsMarked(r)) ++n;
    return n;
}

std::vector<kelst::SiteKey> kl_02_0::MarkedSites() const
{
    // Returns keys rather than row numbers, so the result stays valid after the grid is filled
    // again.
    std::vector<kelst::SiteKey> keys;
    for (int r = 1; r <= vaSpread1->MaxRows(); ++r)
        if (IsMarked(r)) keys.push_back(sites::SiteListRowKey(vaSpread1, r));
    return keys;
}

// The layout is chosen in the site-record window. Without a caller this gives 0.
int kl_02_0::Youshiki() const { return caller_ ? caller_->Youshiki() : 0; }

void kl_02_0::vaSpread1_LeaveRow(int row, int newRow)
{
    // Noted for the Shift+click that may follow: by the time the mouse button is released, the
    // grid knows only its new row.
    rowLeft_ = row;
    rowEntered_ = newRow;
}

void kl_02_0::vaSpread1_MouseUp(int shift)
{
    // Marks a run of rows when the click ends in the mark column with Shift alone held. Leaving
    // row 4 for row 9 marks rows 4 to 9. The bounds keep the heading row and rows past the end out
    // of the loop.
    if (vaSpread1->ActiveCol() != sites::kListMark || shift != 1) return;
    // An empty mark cell reads as not marked, like "0".
    for (int r = std::max(1, rowLeft_); r <= rowEntered_ && r <= vaSpread1->MaxRows(); ++r)
        if (!IsMarked(r)) SetMark(r, true);
}

void kl_02_0::vaSpread1_DblClick(int, int row)
{
    // Rejects the heading row and a click below the last row; without a caller there is no window
    // to receive the site.
    if (row < 1 || row > vaSpread1->MaxRows() || !caller_) return;
    // The filter handed over with the site carries only codes their masters hold.
    if (copyMode_ && !kelst::SettleFields(this)) return;
    // LoadSiteRecord is passed no key, so the key fields and the flag that holds back automatic
    // saving are set before it runs.
    caller_->SetKeyFields(sites::SiteListRowKey(vaSpread1, row));
    kelst::State().SiteAutoSaveSuppressed = 1;
    kelst::LoadSiteRecord();
    // Opened in copy mode, the list also hands its filter to the caller, resets the stored search
    // method to "0" and has the caller redisplay its search.
    if (copyMode_) {
        caller_->SetHandOverFilter(Filter());
        ZkGlobal::WriteIniString(QStringLiteral("標準宅地_検索"), QStringLiteral("検索方法"),
                                 kelst::ProgramSettingsFilePath(app::Folder()), QStringLiteral("0"));
        caller_->ZpfSearchReDisp(0, QString());
    }
    hide();
}

void kl_02_0::vaSpread1_RightClick(int col, int row)
{
    // A right-click on a row's mark previews that one site's record sheet, in the
    // layout chosen in the site-record window and with the municipality name before
    // the location.
    if (col != sites::kListMark || row < 1 || row > vaSpread1->MaxRows()) return;
    // Only these two layouts have a preview from here; with another one chosen, the click does
    // nothing.
    if (Youshiki() != YOUSHIKI_H21() && Youshiki() != YOUSHIKI_H23()) return;
    const kelst::SiteKey key = sites::SiteListRowKey(vaSpread1, row);
    const ListSheetForm form(*this);
    // BeginPrint and EndPrint bracket the sheet and must both name the same target, here the
    // preview.
    MduPrint_V7::BeginPrint(MduPrint_V7::kPreview);
    kl_print::PrintSiteRecordByLayout(form, key.MunicipalityNo, key.Municipality, key.SiteNumber, key.SiteNumber1,
                                      key.SiteNumber2, 1, MduPrint_V7::kPreview);
    MduPrint_V7::EndPrint(MduPrint_V7::kPreview);
}

// ---- commands ----

void kl_02_0::HandleToolbarCommand(const QString& id)
{
    List1->hide();
    // The bars ask the fields before a command; a call of the window's own asks here.
    if (!kelst::IsLeavingCommand(id) && !kelst::SettleFields(this)) return;
    // Stops a disabled command even when the call comes from the window's own code and not from a
    // button.
    if (QAction* a = Tool(id); a && !a->isEnabled()) return;
    // These commands act on marked rows and are refused with a message when there are none. Map
    // display and geocoding are not in this list and have their own handling below.
    static const QStringList needMarks = {QStringLiteral("ID_印刷"), QStringLiteral("ID_ﾃﾞｰﾀ削除"),
                                          QStringLiteral("ID_整理番号クリア"), QStringLiteral("ID_一括複写")};
    if (needMarks.contains(id) && !HasMarkedRows()) {
        ui::MsgBox(kNeedMarks, ui::vbExclamation | ui::vbOKOnly);
        return;
    }
    const int rows = vaSpread1->MaxRows();
    if (id == QStringLiteral("ID_戻る")) {
        hide();
    } else if (id == QStringLiteral("ID_全ＯＮ")) {
        for (int r = 1; r <= rows; ++r) SetMark(r, true);
    } else if (id == QStringLiteral("ID_全ＯＦＦ")) {
        for (int r = 1; r <= rows; ++r) SetMark(r, false);
    } else if (id == QStringLiteral("ID_選択の反転")) {
        DAV_EVI::SetGridCheckColumn(vaSpread1, 3, sites::kListMark);
    } else if (id == QStringLiteral("ID_今回メモON")) {
        for (int r = 1; r <= rows; ++r) {
            vb::Variant price;
            vaSpread1->GetText(sites::kListPrice, r, price);
            // Starts at 0 and stays 0 if the text cannot be read as a number. An empty, unreadable
            // or "0" price therefore marks the row, while "52000" unmarks it, whatever the mark
            // was before.
            double value = 0;
            try {
                value = vb::Val(price.toText());
            } catch (const vb::Error&) {
            }
            SetMark(r, value == 0);
        }
    } else if (id == QStringLiteral("ID_印刷")) {
        // Passes the keys of the marked sites as they are now, so later changes to the marks do
        // not alter the request.
        app::OpenWorkWindow(QStringLiteral("kl_prn_02"), records::SheetRequest{{}, Youshiki(), true, MarkedSites()});
    } else if (id == QStringLiteral("ID_ﾃﾞｰﾀ削除")) {
        QApplication::beep();
        if (ui::MsgBox(QStringLiteral("印欄にチェックの入っているデータを削除しても良いですか？"),
                       ui::vbQuestion | ui::vbYesNo) != ui::vbYes)
            return;
        DATA_DEL();
        // DATA_DEL leaves the deleted rows in the grid; reading the list again removes them.
        Refill();
    } else if (id == QStringLiteral("ID_整理番号クリア")) {
        SEIRINO_Cla();
    } else if (id == QStringLiteral("ID_一括複写")) {
        ALL_COPY();
    } else if (id == QStringLiteral("ID_一覧コピー")) {
        CopyListForExcel();
    } else if (id == QStringLiteral("ID_地図表示")) {
        if (HasMarkedRows()) DAV_EVI::ShowMapDisplay(this, 0, -1);
    } else if (id == QStringLiteral("ID_緯度経度取得")) {
        // While a run is under way, a second request is dropped before the question is asked.
        if (running_) return;
        const QString hint =
            QStringLiteral("地図確定を行っていないポイントのみ、緯度経度を取得します。") + QStringLiteral("\r\n\r\n") +
            QStringLiteral("※「住居表示」の無いポイントは、正しく取得されません。") + QStringLiteral("\r\n") +
            QStringLiteral("　取得後に、地図表示にて目視し「ポイント移動」を") + QStringLiteral("\r\n") +
            QStringLiteral("　行ってください。") + QStringLiteral("\r\n\r\n");
        if (ui::MsgBox(hint, ui::vbYesNo) != ui::vbNo) GeocodeMarkedSites();
    }
}

void kl_02_0::CopyListForExcel()
{
    if (vaSpread1->MaxRows() <= 0) {
        ui::MsgBox(QStringLiteral("データがありません。"), ui::vbExclamation | ui::vbOKOnly);
        return;
    }
    // The selection is made in normal mode, so the grid's own mode is saved here and put back
    // after the copy.
    const int mode = vaSpread1->OperationMode();
    vaSpread1->SetOperationMode(grid::kModeNormal);
    // The block runs from column 2 to the last one and from row 0 to the end, so the headings are
    // copied along with the data and column 1 is left out.
    vaSpread1->SetCol(2);
    vaSpread1->SetRow(0);
    vaSpread1->SetCol2(vaSpread1->MaxCols());
    vaSpread1->SetRow2(vaSpread1->MaxRows());
    vaSpread1->Action(grid::kActionSelectBlock);
    vaSpread1->Action(grid::kActionClipboardCopy);
    vaSpread1->SetOperationMode(mode);
    ui::MsgBox(QStringLiteral("予めエクセルを起動しておきます。\r\n"
                              "OKボタンで、内容が記憶されますので\r\n"
                              "エクセルの貼り付けたいセルにて\r\n"
                              "右ボタンで貼付けを行ってください。\r\n"),
               ui::vbInformation | ui::vbOKOnly);
}

bool kl_02_0::WithListedFile(const std::function<void(jet::Database&)>& work)
{
    // Opens the file of the listed municipality, which is the one the grid rows came from, even if
    // box 0 now holds another number.
    const QString path = sites::SiteRecordPath(listed_.number[0]);
    if (!ZkGlobal::FileExists(path)) {
        ui::MsgBox(QStringLiteral("データが存在しません！"), ui::vbExclamation | ui::vbOKOnly);
        return false;
    }
    return DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        // The whole batch is one transaction. Commit is reached only when the work returns
        // normally, so an exception partway skips it.
        dbscope::Transaction transaction(db);
        work(db);
        transaction.Commit();
    });
}

void kl_02_0::ReportMissing(const std::vector<kelst::SiteKey>& missing)
{
    if (missing.empty()) return;
    QString text = QStringLiteral("次の標準宅地はデータが見つからないため、処理しませんでした。\r\n");
    // Names at most ten sites and counts the rest: 13 missing sites give ten lines followed by
    // "ほか3件".
    const size_t shown = std::min<size_t>(missing.size(), 10);
    for (size_t i = 0; i < shown; ++i) text += keyLine(missing[i]) + QStringLiteral("\r\n");
    if (missing.size() > shown) text += QStringLiteral("ほか%1件\r\n").arg(missing.size() - shown);
    ui::MsgBox(text, ui::vbExclamation | ui::vbOKOnly);
}

void kl_02_0::DATA_DEL()
{
    if (listed_.number[0] == 0) {
        ui::MsgBox(kNeedMunicipality, ui::vbExclamation | ui::vbOKOnly);
        return;
    }
    // Collects the marked rows first, because the same list is needed again to clear the marks
    // once the file work has succeeded.
    std::vector<int> rows;
    for (int r = 1; r <= vaSpread1->MaxRows(); ++r)
        if (IsMarked(r)) rows.push_back(r);
    std::vector<kelst::SiteKey> missing;
    const bool done = WithListedFile([&](jet::Database& db) {
        // Seek works only on a table-type recordset with a current index, hence dbOpenTable here
        // and SetIndex before the loop.
        auto main = db.OpenRecordset(schema::kMainTable, jet::dbOpenTable);
        auto sub = db.OpenRecordset(schema::kSubTable, jet::dbOpenTable);
        main->SetIndex(QStringLiteral("IDX1"));
        sub->SetIndex(QStringLiteral("IDX1"));
        for (int r : rows) {
            const kelst::SiteKey key = sites::SiteListRowKey(vaSpread1, r);
            main->Seek(QStringLiteral("="), keyValues(key));
            if (main->NoMatch()) missing.push_back(key);
            else main->Delete();
            // The sub record is looked for even when the main one is missing, so a leftover is
            // removed too. Only a missing main record is reported to the user.
            sub->Seek(QStringLiteral("="), keyValues(key));
            if (!sub->NoMatch()) sub->Delete();
        }
    });
    // On failure the marks stay as they are, so the user can repeat the command without choosing
    // the rows again.
    if (!done) return;
    for (int r : rows) SetMark(r, false);
    // The site-record window shows no site now, so no later save writes a deleted
    // site back.
    kelst::ClearSiteEntryForm(0);
    ReportMissing(missing);
}

void kl_02_0::SEIRINO_Cla()
{
    if (ui::MsgBox(QStringLiteral("印のついている標準地の整理番号を全てクリアしても良いですか？"),
                   ui::vbQuestion | ui::vbYesNo) != ui::vbYes)
        return;
    if (listed_.number[0] == 0) {
        ui::MsgBox(kNeedMunicipality, ui::vbExclamation | ui::vbOKOnly);
        return;
    }
    std::vector<int> rows;
    for (int r = 1; r <= vaSpread1->MaxRows(); ++r)
        if (IsMarked(r)) rows.push_back(r);
    std::vector<kelst::SiteKey> missing;
    const bool done = WithListedFile([&](jet::Database& db) {
        auto main = db.OpenRecordset(schema::kMainTable, jet::dbOpenTable);
        main->SetIndex(QStringLiteral("IDX1"));
        for (int r : rows) {
            const kelst::SiteKey key = sites::SiteListRowKey(vaSpread1, r);
            main->Seek(QStringLiteral("="), keyValues(key));
            if (main->NoMatch()) {
                // A site no longer in the file is noted for the message at the end, and the rest
                // of the batch goes on.
                missing.push_back(key);
                continue;
            }
            // A changed field reaches the table only between Edit and Update; leaving out Update
            // would drop the new value without a message.
            main->Edit();
            main->SetValue(QStringLiteral("整理番号"), vb::Variant(0.0));
            main->Update();
        }
    });
    if (!done) return;
    for (int r : rows) SetMark(r, false);
    // Empties the entry form as after a deletion, so that a record loaded earlier with its old
    // number is not saved over the cleared one.
    kelst::ClearSiteEntryForm(0);
    ReportMissing(missing);
    // Reads the list again so that the grid shows the cleared numbers.
    Refill();
}

void kl_02_0::ALL_COPY()
{
    if (!caller_) return;
    const kelst::SiteKey source = caller_->KeyFields();
    // The source needs both a municipality number and a name, and below that at least one part of
    // the site number. An empty text with 0 and 0 is refused as "no site called up", while an
    // empty text with 5 and 0 passes.
    if (source.MunicipalityNo == 0 || source.Municipality.isEmpty()) {
        ui::MsgBox(QStringLiteral("複写元のデータは、市区町村が正しく入力されていません。"),
                   ui::vbInformation | ui::vbOKOnly);
        return;
    }
    if (source.SiteNumber.isEmpty() && source.SiteNumber1 == 0 && source.SiteNumber2 == 0) {
        ui::MsgBox(QStringLiteral("先に、複写元のデータを呼び出してください。"), ui::vbInformation | ui::vbOKOnly);
        return;
    }
    const QString question = QStringLiteral("現在表示している") + QStringLiteral("\r\n") + keyLine(source) +
                             QStringLiteral("の標準宅地の内容を") + QStringLiteral("\r\n") +
                             QStringLiteral("印のついている標準宅地に複写しても良いですか？");
    if (ui::MsgBox(question, ui::vbQuestion | ui::vbYesNo) != ui::vbYes) return;
    if (listed_.number[0] == 0) {
        ui::MsgBox(kNeedMunicipality, ui::vbExclamation | ui::vbOKOnly);
        return;
    }
    // Which marked sites still exist: a site deleted since the list was made is not
    // written again as a new site without its own identity.
    std::vector<int> rows;
    for (int r = 1; r <= vaSpread1->MaxRows(); ++r)
        if (IsMarked(r)) rows.push_back(r);
    // Runs parallel to rows: present[i] tells whether the site of rows[i] was found in the file.
    std::vector<bool> present(rows.size(), false);
    // This pass only reads, so it needs no transaction. It ends before the first save, and the
    // loop below relies on its answers.
    const bool read = DAV_EVI::WithDatabase(sites::SiteRecordPath(listed_.number[0]), [&](jet::Database& db) {
        auto main = db.OpenRecordset(schema::kMainTable, jet::dbOpenTable);
        main->SetIndex(QStringLiteral("IDX1"));
        for (size_t i = 0; i < rows.size(); ++i) {
            main->Seek(QStringLiteral("="), keyValues(sites::SiteListRowKey(vaSpread1, rows[i])));
            present[i] = !main->NoMatch();
        }
    });
    if (!read) return;
    // The loop points the shared CurrentSiteKey at each target in turn. The user's own site is
    // kept here and put back afterwards, or the program would go on with the last target as its
    // current site.
    const kelst::SiteKey remembered = kelst::State().CurrentSiteKey;
    std::vector<kelst::SiteKey> missing;
    // A site whose save was refused keeps its mark, so the user sees what is left
    // to copy.
    auto keyText = [](const kelst::SiteKey& k) {
        // The separators keep neighbouring parts apart: 1 and 23 give "1|23", 12 and 3 give
        // "12|3", where plain joining would make "123" of both.
        return QStringLiteral("%1|%2|%3|%4|%5")
            .arg(k.MunicipalityNo)
            .arg(k.Municipality, k.SiteNumber)
            .arg(k.SiteNumber1)
            .arg(k.SiteNumber2);
    };
    // Refused sites are remembered by key and not by row, as the refill may place them on
    // different rows.
    std::set<QString> refused;
    for (size_t i = 0; i < rows.size(); ++i) {
        const kelst::SiteKey target = sites::SiteListRowKey(vaSpread1, rows[i]);
        if (!present[i]) {
            missing.push_back(target);
            continue;
        }
        // SaveSiteRecord is given no target key, so the shared key has to name the target before
        // the call.
        kelst::State().CurrentSiteKey = target;
        // Each site is saved by its own call, so a refusal affects that site alone and the copies
        // already made remain.
        if (kelst::SaveSiteRecord(-1)) SetMark(rows[i], false);
        else refused.insert(keyText(target));
        // Repaints after each site, so the marks disappear as the copying goes on.
        vaSpread1->viewport()->update();
    }
    kelst::State().CurrentSiteKey = remembered;
    ReportMissing(missing);
    Refill();
    if (refused.empty()) return;
    // The refill lists every row unmarked: the refused sites get their marks back.
    for (int r = 1; r <= vaSpread1->MaxRows(); ++r)
        if (refused.count(keyText(sites::SiteListRowKey(vaSpread1, r))) != 0) SetMark(r, true);
    vaSpread1->viewport()->update();
    ui::MsgBox(QStringLiteral("%1件の標準宅地は複写できませんでした。印を付けたままにしています。").arg(refused.size()),
               ui::vbExclamation | ui::vbOKOnly);
}
