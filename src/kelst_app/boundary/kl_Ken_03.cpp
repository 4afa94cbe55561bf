#include "boundary/kl_Ken_03.h"

#include "boundary/boundary_pairs.h"
#include "boundary/boundary_sites.h"
#include "boundary/kl_ken_03_fd.h"
#include "boundary/kl_prn_Ken_03.h"
#include "common/database_access.h"
#include "common/form_utilities.h"
#include "common/grid_helpers.h"
#include "common/grid_text.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "common/value_conversion.h"
#include "grid/ClaSpread.h"
#include "grid/FrmSort.h"
#include "grid/title_sort.h"
#include "masters/code_lists.h"
#include "masters/master_files.h"
#include "platform/grid/spread_grid.h"
#include "platform/text/cp932.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "prefecture/prefecture_build.h"
#include "kit/kelst_shell_utilities.h"
#include "common/data_file_folder.h"
#include "kit/hosted_window.h"
#include "kit/work_windows.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

constexpr std::uint32_t kPaleCyan = 0xFFFFC0;  // &HBBGGRR
constexpr std::uint32_t kBlue = 0xFF0000;
constexpr std::uint32_t kRed = 0x0000FF;
constexpr std::uint32_t kButtonFace = 0xF0F0F0;
const QString kSortSection = QStringLiteral("Sort(kl_Ken_03)");

enum Kind { Text, Float, Check, Button };
struct Column {
    const char16_t* title;
    Kind kind;
    double width;
    bool shown;
    bool editable;
    int decimals = 0;
    bool separator = false;
    const char* min = "0";
    const char* max = "99999999999";
};

const Column kColumnDefs[kl_Ken_03::kColumns] = {
    {u"変更", Float, 2, false, false, 0, false, "0", "9"},
    {u"入力済", Float, 3, false, false, 0, false, "0", "9"},
    {u"印", Check, 3, true, false},
    {u" ", Button, 4, true, true},
    {u"(A)市町村ｺｰﾄﾞ", Float, 4, false, false},
    {u"市町村名", Text, 6, false, false},
    {u"(A)標準宅地", Text, 17, true, true},
    {u"番", Float, 4, true, true},
    {u"号", Float, 5, true, true},
    {u"(A)所在・地番", Text, 30, false, false},
    {u"(A)今回標準価格(円/㎡)", Float, 8, true, false, 0, true},
    {u"(A)前回標準価格(円/㎡)", Float, 8, true, false, 0, true},
    {u"(A)変動率(%)", Float, 5, true, false, 1, false, "-999", "999"},
    {u" ", Button, 4, true, true},
    {u"(B)県ｺｰﾄﾞ", Float, 4, false, false},
    {u"県名", Text, 5, false, false},
    {u"(B)市町村ｺｰﾄﾞ", Float, 4, true, true},
    {u"市町村名", Text, 7, true, false},
    {u"(B)標準宅地", Text, 17, true, true},
    {u"番", Float, 4, true, true},
    {u"号", Float, 5, true, true},
    {u"(B)所在・地番", Text, 30, false, false},
    {u"(B)今回標準価格(円/㎡)", Float, 8, true, false, 0, true},
    {u"(B)前回標準価格(円/㎡)", Float, 8, true, false, 0, true},
    {u"(B)変動率(%)", Float, 5, true, false, 1, false, "-999", "999"},
    {u"今回対比 A/B×100(%)", Float, 5, true, false, 1, false, "-999", "999"},
    {u"前回対比 A/B×100(%)", Float, 5, true, false, 1, false, "-999", "999"},
    {u"備考", Text, 10, true, true},
    {u"用途区分(A)", Text, 10, false, false},
    {u"課税用途区分(A)", Text, 12, false, false},
    {u"地積(A)", Float, 10, false, false, 2, true},
    {u"形状(A)", Text, 10, false, false},
    {u"前面道路の幅員(A)", Float, 10, false, false, 1, true},
    {u"前面道路の種類(A)", Text, 10, false, false},
    {u"標準宅地の利用の現況(A)", Text, 10, false, false},
    {u"構造(A)", Text, 10, false, false},
    {u"鉄道その他の主要な交通施設(A)", Text, 10, false, false},
    {u"鉄道その他の主要な交通施設との距離(A)", Float, 10, false, false, 1, true},
    {u"都市計画法その他法令の制限で主要なもの(区域)(A)", Text, 10, false, false},
    {u"都市計画法その他法令の制限で主要なもの(防火)(A)", Text, 10, false, false},
    {u"用途区分(B)", Text, 10, false, false},
    {u"課税用途区分(B)", Text, 12, false, false},
    {u"地積(B)", Float, 10, false, false, 2, true},
    {u"形状(B)", Text, 10, false, false},
    {u"前面道路の幅員(B)", Float, 10, false, false, 1, true},
    {u"前面道路の種類(B)", Text, 10, false, false},
    {u"標準宅地の利用の現況(B)", Text, 10, false, false},
    {u"構造(B)", Text, 10, false, false},
    {u"鉄道その他の主要な交通施設(B)", Text, 10, false, false},
    {u"鉄道その他の主要な交通施設との距離(B)", Float, 10, false, false, 1, true},
    {u"都市計画法その他法令の制限で主要なもの(区域)(B)", Text, 10, false, false},
    {u"都市計画法その他法令の制限で主要なもの(防火)(B)", Text, 10, false, false},
    {u"分科会(A)", Text, 10, false, false},
    {u"担当鑑定士(A)", Text, 10, false, false},
    {u"分科会(B)", Text, 10, false, false},
    {u"担当鑑定士(B)", Text, 10, false, false},
};

// The detail panel: field index → grid column.
constexpr int kPanelColumns[10] = {10, 22, 29, 41, 53, 55, 54, 56, 30, 42};

}  // namespace

kl_Ken_03::kl_Ken_03(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("kl_Ken_03"));
    setWindowTitle(QStringLiteral("市町村境界付近の価格調整一覧表"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto tool = [this](QWidget* owner, const QString& caption, const QString& id) {
        auto* a = new QAction(caption, owner);
        a->setObjectName(id);
        connect(a, &QAction::triggered, this, [this, id] { HandleToolbarCommand(id); });
        return a;
    };
    auto* bar = new QMenuBar(this);
    bar->setNativeMenuBar(false);
    QMenu* file = bar->addMenu(QStringLiteral("ﾌｧｲﾙ(&F)"));
    file->addAction(tool(file, QStringLiteral("保存しないで終了"), QStringLiteral("ID_保存しないで終了")));
    file->addSeparator();
    file->addAction(tool(file, QStringLiteral("一括印刷"), QStringLiteral("ID_印刷")));
    file->addAction(tool(file, QStringLiteral("部分印刷"), QStringLiteral("ID_部分印刷")));
    file->addSeparator();
    file->addAction(tool(file, QStringLiteral("戻る"), QStringLiteral("ID_戻る")));
    QMenu* edit = bar->addMenu(QStringLiteral("編集(&E)"));
    edit->addAction(tool(edit, QStringLiteral("全On"), QStringLiteral("ID_全On")));
    edit->addAction(tool(edit, QStringLiteral("全Off"), QStringLiteral("ID_全Off")));
    edit->addSeparator();
    edit->addAction(tool(edit, QStringLiteral("行削除"), QStringLiteral("ID_行削除")));
    edit->addAction(tool(edit, QStringLiteral("行挿入"), QStringLiteral("ID_行挿入")));
    edit->addSeparator();
    edit->addAction(tool(edit, QStringLiteral("並替"), QStringLiteral("ID_並替")));
    edit->addSeparator();
    edit->addAction(tool(edit, QStringLiteral("一覧ｺﾋﾟｰ"), QStringLiteral("ID_一覧ｺﾋﾟｰ")));
    layout->addWidget(bar);

    auto* tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("SSActiveToolBars1"));
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const std::pair<const char16_t*, const char16_t*> toolDefs[] = {
        {u"戻る", u"ID_戻る"},     {nullptr, nullptr},       {u"一括印刷", u"ID_印刷"}, {nullptr, nullptr},
        {u"部分印刷", u"ID_部分印刷"}, {nullptr, nullptr},   {u"全On", u"ID_全On"},     {u"全Off", u"ID_全Off"},
        {nullptr, nullptr},        {u"行挿入", u"ID_行挿入"}, {u"行削除", u"ID_行削除"}, {nullptr, nullptr},
        {u"並替", u"ID_並替"},     {u"データ授受", u"ID_データ授受"}};
    for (const auto& [caption, id] : toolDefs) {
        if (!caption) tools->addSeparator();
        else tools->addAction(tool(tools, QString::fromUtf16(caption), QString::fromUtf16(id)));
    }
    layout->addWidget(tools);

    PopUp = new QMenu(QStringLiteral("PopUp"), this);
    PopUp->setObjectName(QStringLiteral("ID_PopUp"));
    PopUp->addAction(tool(PopUp, QStringLiteral("記憶"), QStringLiteral("ID_記憶")));
    PopUp->addSeparator();
    PopUp->addAction(tool(PopUp, QStringLiteral("貼り付け"), QStringLiteral("ID_貼り付け")));
    PopUp->addSeparator();
    PopUp->addAction(tool(PopUp, QStringLiteral("クリア"), QStringLiteral("ID_クリア")));

    auto* head = new QWidget(this);
    head->setObjectName(QStringLiteral("SSPanel1_0"));
    auto* headLayout = new QGridLayout(head);
    headLayout->setContentsMargins(8, 4, 8, 4);
    headLayout->addWidget(new QLabel(QStringLiteral("市町村名"), head), 0, 0);
    ImNumber1_0 = new QLineEdit(head);
    ImNumber1_0->setObjectName(QStringLiteral("ImNumber1_0"));
    ImNumber1_0->setMaximumWidth(60);
    ImNumber1_0->setAlignment(Qt::AlignRight);
    ImNumber1_0->installEventFilter(this);
    headLayout->addWidget(ImNumber1_0, 0, 1);
    ImText1_0 = new QLineEdit(head);
    ImText1_0->setObjectName(QStringLiteral("ImText1_0"));
    ImText1_0->setMaximumWidth(160);
    ImText1_0->installEventFilter(this);
    headLayout->addWidget(ImText1_0, 0, 2);
    CSCmdBtn1_0 = new QPushButton(QStringLiteral("呼出"), head);
    CSCmdBtn1_0->setObjectName(QStringLiteral("CSCmdBtn1_0"));
    connect(CSCmdBtn1_0, &QPushButton::clicked, this, [this] { CSCmdBtn1_Click(); });
    headLayout->addWidget(CSCmdBtn1_0, 0, 3);
    LblFileName = new QLabel(QStringLiteral("ﾌｧｲﾙ名"), head);
    LblFileName->setObjectName(QStringLiteral("LblFileName"));
    headLayout->addWidget(LblFileName, 0, 4);
    headLayout->setColumnStretch(4, 1);
    LblLineCount = new QLabel(QStringLiteral("表示件数："), head);
    LblLineCount->setObjectName(QStringLiteral("LblLineCount"));
    headLayout->addWidget(LblLineCount, 0, 5);
    LblShi = new QLabel(head);
    LblShi->setObjectName(QStringLiteral("LblShi"));
    LblShi->setStyleSheet(QStringLiteral("background: #404040; color: #80ff80; font-weight: bold; font-size: 14pt;"));
    LblShi->setMinimumHeight(28);
    headLayout->addWidget(LblShi, 1, 0, 1, 6);
    layout->addWidget(head);
    connect(ImNumber1_0, &QLineEdit::textChanged, this, [this] {
        ImText1_0->setText(LookupMunicipalityName(vb::Val(ImNumber1_0->text())));
    });
    connect(ImNumber1_0, &QLineEdit::returnPressed, this, [this] { CSCmdBtn1_0->setFocus(); });

    PanelMsg = new QLabel(
        QStringLiteral("【県全体集計ファイル参照】　　「市町村名」を入力し、「市町村呼出」ボタンをクリックしてください。"), this);
    PanelMsg->setObjectName(QStringLiteral("PanelMsg"));
    PanelMsg->setAlignment(Qt::AlignCenter);
    PanelMsg->setFrameShape(QFrame::Panel);
    PanelMsg->setFrameShadow(QFrame::Sunken);
    layout->addWidget(PanelMsg, 1);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("Spt"));
    auto* upper = new QSplitter(Qt::Horizontal, split);
    vaSpread1 = new grid::SpreadGrid(upper);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    List = new QListWidget(upper);
    List->setObjectName(QStringLiteral("List"));
    const QString listStyle = QStringLiteral("background: rgb(0,128,128); color: yellow; font-family: 'IPAGothic';");
    List->setStyleSheet(listStyle);
    upper->addWidget(vaSpread1);
    upper->addWidget(List);
    upper->setStretchFactor(0, 1);
    upper->setSizes({1000, 260});
    auto* panel = new QWidget(split);
    panel->setObjectName(QStringLiteral("Panel_1"));
    auto* panelLayout = new QGridLayout(panel);
    panelLayout->setContentsMargins(8, 4, 8, 4);
    panelLayout->addWidget(new QLabel(QStringLiteral("A：市町境界付近の標準宅地"), panel), 0, 0, 1, 6);
    const char16_t* captions[] = {u"所在地番", u"用途区分", u"分科会名", u"担当鑑定評価員", u"課税用途区分"};
    for (int side = 0; side < 2; ++side) {
        const int line = side == 0 ? 1 : 3;
        panelLayout->addWidget(new QLabel(side == 0 ? QStringLiteral("A") : QStringLiteral("B"), panel), line, 0);
        for (int k = 0; k < 5; ++k) {
            auto* caption = new QLabel(QString::fromUtf16(captions[k]), panel);
            panelLayout->addWidget(caption, line, 1 + 2 * k);
            QLineEdit*& f = imTxt[static_cast<size_t>(2 * k + side)];
            f = new QLineEdit(panel);
            f->setObjectName(QStringLiteral("imTxt_%1").arg(2 * k + side));
            f->setReadOnly(true);
            f->installEventFilter(this);
            panelLayout->addWidget(f, line, 2 + 2 * k);
        }
    }
    panelLayout->addWidget(new QLabel(QStringLiteral("B：比較対象とした他市町の標準宅地"), panel), 2, 0, 1, 6);
    split->addWidget(upper);
    split->addWidget(panel);
    split->setStretchFactor(0, 1);
    layout->addWidget(split, 1);
    split->hide();
    Spt = split;

    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setStyleSheet(listStyle);
    List1->hide();
    // The floating list belongs to the number field: it goes when the focus leaves both.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && now != ImNumber1_0 && now != List1) List1->hide();
    });
    for (QListWidget* l : {List, List1}) {
        connect(l, &QListWidget::itemDoubleClicked, this, [this, l] { ApplyListPick(l); });
        l->installEventFilter(this);
    }

    SBar = new QStatusBar(this);
    SBar->setObjectName(QStringLiteral("SBar"));
    SBar->setSizeGripEnabled(false);
    layout->addWidget(SBar);

    wrapper_ = new ClaSpread;
    wrapper_->StartObject(vaSpread1);
    SetupBoundaryGrid();

    connect(vaSpread1, &grid::SpreadGrid::Change, this, [this](int col, int row) {
        if (!filling_) CellChanged(col, row);
    });
    connect(vaSpread1, &grid::SpreadGrid::ButtonClicked, this, [this](int col, int row, int) { buttonClicked(col, row); });
    connect(vaSpread1, &grid::SpreadGrid::Click, this, [this](int col, int row) { markClicked(col, row); });
    connect(vaSpread1, &grid::SpreadGrid::LeaveCell, this,
            [this](int col, int row, int newCol, int newRow, bool&) { leaveCell(col, row, newCol, newRow); });
    connect(vaSpread1, &grid::SpreadGrid::LeaveRow, this, [this](int row, int newRow, bool&) {
        LastLeftRow = row;
        LastEnteredRow = newRow;
        if (row > 0) ShowRowStatus(row);
    });
    connect(vaSpread1, &grid::SpreadGrid::RightClick, this, [this](int clickType, int col, int row, int x, int y) {
        if (clickType != 1 || row < 1 || col < 19) return;
        PopUp->popup(vaSpread1->viewport()->mapToGlobal(QPoint(x, y)));
    });
    connect(vaSpread1, &grid::SpreadGrid::MouseUp, this, [this](int, int shift, int, int) {
        if (shift != 1 || vaSpread1->ActiveCol() != 3 || LastLeftRow < 1) return;
        for (int r = LastLeftRow; r <= LastEnteredRow && r <= vaSpread1->MaxRows(); ++r)
            if (cell(3, r) == u"0" || cell(3, r).isEmpty()) {
                setCell(3, r, vb::Variant(QStringLiteral("1")));
                setCell(1, r, vb::Variant(1.0));
                BoundaryDirty = -1;
            }
    });
    connect(vaSpread1, &grid::SpreadGrid::GotFocus, this, [this] {
        List->clear();
        leaveCell(vaSpread1->ActiveCol(), vaSpread1->ActiveRow(), vaSpread1->ActiveCol(), vaSpread1->ActiveRow());
    });
}

kl_Ken_03::~kl_Ken_03()
{
    if (wrapper_) wrapper_->EndObject();
    delete wrapper_;
}

void kl_Ken_03::Open()
{
    auto* window = new kl_Ken_03;
    app::HostWindow(window);
    window->Disp();
}

QString kl_Ken_03::dataFileFolder() const
{
    return kelst::CurrentDataFileFolder();
}

void kl_Ken_03::Disp()
{
    BoundaryDirty = 0;
    kelst::RestoreSplitterLayout(QStringLiteral("kl_Ken_03"), static_cast<QSplitter*>(Spt));
    DAV_EVI::RestoreGridLayout(vaSpread1, QStringLiteral("kl_Ken_03"), QStringLiteral("vaSpread1"));
    const QString title = ZkGlobal::AddTrailingBackslash(dataFileFolder()) + QStringLiteral("kl_01.MDB");
    if (ZkGlobal::FileExists(title)) {
        DAV_EVI::WithDatabase(title, [&](jet::Database& db) {
            auto rs = db.OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
            rs->SetIndex(QStringLiteral("IDX1"));
            rs->Seek(QStringLiteral("="), {vb::Variant(1.0)});
            if (rs->NoMatch()) return;
            BoundaryPrefectureCode = vb::CDbl(DAV_EVI::NullToNumber(rs->Value(QStringLiteral("県コード№"))));
            BoundaryPrefectureName = vb::RTrim(DAV_EVI::NullToEmpty(rs->Value(QStringLiteral("県コード"))).toText());
        });
    }
    LblFileName->setText(boundary::PrefectureFilePath(BoundaryPrefectureName));
    show();
    CSCmdBtn1_0->setFocus();
    if (ui::MsgBox(QStringLiteral("県全体集計ファイルを作成しますか？\r\n前回作成後から変更がない場合、作成する必要はありません。"),
                   ui::vbYesNo | ui::vbQuestion) == ui::vbYes)
        kelst::BuildPrefectureDatabase([this](const QString& text) {
            SBar->showMessage(text);
            SBar->repaint();
        });
    // The number field's focus opens its municipality list; that waits until the
    // window has been drawn, so nothing (nor a word about a missing list) comes first.
    QTimer::singleShot(0, this, [this] {
        if (closed_) return;
        displayed_ = true;
        // The field may hold the focus already (the frame gave it while hosting): its
        // list opens now, as a fresh entry would open it.
        if (ImNumber1_0->hasFocus()) ShowPickList(List1, 1, QString(), 0);
        else ImNumber1_0->setFocus();
    });
}

void kl_Ken_03::SetupBoundaryGrid()
{
    grid::SpreadGrid& g = *vaSpread1;
    g.SetReDraw(false);
    g.SetMaxCols(kColumns);
    g.SetMaxRows(0);
    g.SetColWidth(0, 6);
    g.SetRowHeight(0, 50);
    g.SetColsFrozen(13);
    g.SetEditEnterAction(grid::kEnterRight);
    for (int c = 1; c <= kColumns; ++c) {
        const Column& d = kColumnDefs[c - 1];
        g.SetHeaderText(c, 0, QString::fromUtf16(d.title));
        g.SetColWidth(c, d.width);
        g.SetCol(c);
        g.SetRow(-1);
        switch (d.kind) {
        case Text:
            g.SetCellType(grid::kTypeEdit);
            g.SetEditMaxLength(80);
            break;
        case Float:
            g.SetCellType(grid::kTypeFloat);
            g.SetNumberDecimalPlaces(d.decimals);
            g.SetNumberMin(QString::fromLatin1(d.min));
            g.SetNumberMax(QString::fromLatin1(d.max));
            g.SetNumberSeparator(d.separator);
            g.SetNumberSeparatorChar(u',');
            g.SetNumberDecimalChar(u'.');
            g.SetHAlign(1);
            break;
        case Check:
            g.SetCellType(grid::kTypeCheck);
            g.SetTypeCenter(true);
            break;
        case Button:
            g.SetCellType(grid::kTypeButton);
            g.SetButtonText(QStringLiteral("複写"));
            g.SetTypeCenter(true);
            break;
        }
        // The mark is the window's to toggle; the grid does not.
        g.SetLock(!d.editable);
        g.SetColHidden(!d.shown);
        std::uint32_t back = 0xFFFFFF, fore = 0x000000;
        if (c >= 5 && c <= 13) back = kPaleCyan;
        if (c == 4 || c == 14) back = kButtonFace;
        if ((c >= 11 && c <= 13) || (c >= 23 && c <= 25)) fore = kBlue;
        if (c == 26 || c == 27) fore = kRed;
        g.SetBackColor(back);
        g.SetForeColor(fore);
    }
    for (int c : {17, 26}) {
        g.SetCol(c);
        g.SetRow(-1);
        g.SetBorderType(1);  // left edge
        g.SetBorderColor(0x000000);
        g.SetBorderStyle(1);
        g.Action(grid::kActionSetBorder);
    }
    g.SetReDraw(true);
}

void kl_Ken_03::ClearMunicipality()
{
    vaSpread1->SetMaxRows(0);
    ShownMunicipalityNumber = 0;
    ShownMunicipalityName.clear();
    ImNumber1_0->setText(QStringLiteral("0"));
    ImText1_0->clear();
    LblShi->clear();
    showMessagePanel();
    LblLineCount->setText(QStringLiteral("表示件数："));
}

void kl_Ken_03::showMunicipality()
{
    PanelMsg->hide();
    Spt->show();
}

void kl_Ken_03::showMessagePanel()
{
    Spt->hide();
    PanelMsg->show();
}

// --- cells ------------------------------------------------------------------------

QString kl_Ken_03::cell(int col, int row) const { return kelst::CellText(*vaSpread1, col, row); }

double kl_Ken_03::number(int col, int row) const
{
    return vb::CDbl(DAV_EVI::NullToNumber(vb::Variant(cell(col, row))));
}

void kl_Ken_03::setCell(int col, int row, const vb::Variant& value)
{
    const bool was = filling_;
    filling_ = true;
    vaSpread1->SetText(col, row, value);
    filling_ = was;
}

void kl_Ken_03::setRateCell(int col, int row, const QString& rate)
{
    // A number cell cannot hold "---": that cell shows it as a centred text until
    // the next rate that is a number.
    if (rate == u"---") {
        wrapper_->SetupCellTypeLabel(col, row, rate, false, 2, 2);
        return;
    }
    wrapper_->SetupCellTypeFloat(col, row, 1, QStringLiteral("999"), QStringLiteral("-999"), 1, false, false);
    vaSpread1->SetText(col, row, vb::Variant(rate));
}

void kl_Ken_03::setCopyButtons(int row, bool buttons)
{
    if (row < 1 || row > vaSpread1->MaxRows()) return;
    for (int c : {4, 14}) {
        if (buttons) wrapper_->SetupCellTypeButton(c, row, true, QStringLiteral("複写"));
        else wrapper_->SetupCellTypeLabel(c, row, QStringLiteral(" "), true, 2, 2);
    }
}

// --- storage ----------------------------------------------------------------------

void kl_Ken_03::CSCmdBtn1_Click()
{
    List1->hide();
    if (SaveBoundaryPairs(true)) LoadBoundaryPairs(true);
}

void kl_Ken_03::LoadBoundaryPairs(bool ask)
{
    vaSpread1->SetMaxRows(0);
    bool confirmed = true;
    if (ImText1_0->text().isEmpty()) {
        ClearMunicipality();
        confirmed = false;
    } else if (ask) {
        confirmed = ui::MsgBox(ImText1_0->text() + QStringLiteral("のﾃﾞｰﾀを呼び出しても良いですか？"),
                               ui::vbYesNo | ui::vbQuestion) == ui::vbYes;
    }
    if (confirmed) {
        const QString path = boundary::BoundaryFilePath();
        ShownMunicipalityNumber = vb::Val(ImNumber1_0->text());
        ShownMunicipalityName = ImText1_0->text();
        std::vector<boundary::PairRecord> pairs;
        try {
            boundary::PrepareBoundaryFile(path);
        } catch (const vb::Error&) {
            // A file that could not be brought up to date is read as it is.
        }
        DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
            pairs = boundary::LoadPairs(db, BoundaryPrefectureCode, ShownMunicipalityNumber);
        });
        vaSpread1->SetReDraw(false);
        filling_ = true;
        vaSpread1->SetMaxRows(static_cast<int>(pairs.size()));
        int r = 0;
        for (const boundary::PairRecord& p : pairs) {
            ++r;
            auto nonZero = [](double v) { return v != 0 ? vb::Variant(v) : vb::Variant(); };
            auto numberOrEmpty = [](const vb::Variant& v) {
                const double d = vb::CDbl(DAV_EVI::NullToNumber(v));
                return v.isNull() ? vb::Variant() : vb::Variant(d);
            };
            vaSpread1->SetText(5, r, vb::Variant(p.municipalityA));
            vaSpread1->SetText(6, r, vb::Variant(p.municipalityNameA));
            vaSpread1->SetText(7, r, vb::Variant(p.siteA));
            vaSpread1->SetText(8, r, nonZero(p.site1A));
            vaSpread1->SetText(9, r, nonZero(p.site2A));
            vaSpread1->SetText(17, r, numberOrEmpty(p.municipalityB));
            vaSpread1->SetText(18, r, vb::Variant(boundary::VariantToText(p.municipalityNameB)));
            vaSpread1->SetText(19, r, vb::Variant(boundary::VariantToText(p.siteB)));
            vaSpread1->SetText(20, r, nonZero(vb::CDbl(DAV_EVI::NullToNumber(p.site1B))));
            vaSpread1->SetText(21, r, nonZero(vb::CDbl(DAV_EVI::NullToNumber(p.site2B))));
            vaSpread1->SetText(28, r, vb::Variant(boundary::VariantToText(p.remark)));
            vaSpread1->SetText(3, r, vb::Variant(QStringLiteral("0")));
        }
        filling_ = false;
        for (int row = 1; row <= r; ++row) {
            FetchSiteDetails(row, SideA);
            FetchSiteDetails(row, SideB);
            ComputeRowRatios(row);
        }
        setCopyButtons(1, false);
        vaSpread1->SetReDraw(true);
        LblShi->setText(QStringLiteral("　現在表示中の市町村：　コード ") +
                        DAV_EVI::NumberText(ShownMunicipalityNumber) + QStringLiteral("　市町村名 ") +
                        ShownMunicipalityName);
        showMunicipality();
        vaSpread1->setFocus();
    } else {
        showMessagePanel();
        LblShi->clear();
    }
    AppendEntryRow();
    BoundaryDirty = 0;
}

bool kl_Ken_03::SaveBoundaryPairs(bool ask)
{
    if (BoundaryDirty != 0 && ShownMunicipalityNumber != 0) {
        if (ask) {
            // はい saves, いいえ throws the edits away, キャンセル goes back to them
            // (there is nothing to go back to while the program ends).
            const int buttons = (app::ProgramEnding() ? ui::vbYesNo : ui::vbYesNoCancel) | ui::vbQuestion;
            const int answer = ui::MsgBox(ShownMunicipalityName + QStringLiteral("のﾃﾞｰﾀを保存しますか？"), buttons);
            if (answer == ui::vbCancel) return false;
            if (answer != ui::vbYes) {
                BoundaryDirty = 0;
                return true;
            }
        }
        std::vector<boundary::PairRecord> rows;
        for (int r = 1; r < vaSpread1->MaxRows(); ++r) {
            boundary::PairRecord p;
            vb::Variant v;
            auto raw = [&](int c) {
                vaSpread1->GetText(c, r, v);
                return v;
            };
            p.mark = vb::Variant(number(3, r));
            // Side A belongs to the shown municipality, whatever the number field holds now.
            p.municipalityA = ShownMunicipalityNumber;
            p.municipalityNameA = cell(6, r);
            p.siteA = cell(7, r);
            p.site1A = number(8, r);
            p.site2A = number(9, r);
            // An empty cell of side B or of the remark is stored without a value.
            auto blank = [&](int c) { return cell(c, r).isEmpty(); };
            p.municipalityB = blank(17) ? vb::Variant() : vb::Variant(number(17, r));
            p.municipalityNameB = blank(18) ? vb::Variant() : raw(18);
            p.siteB = blank(19) ? vb::Variant() : raw(19);
            p.site1B = blank(20) ? vb::Variant() : vb::Variant(number(20, r));
            p.site2B = blank(21) ? vb::Variant() : vb::Variant(number(21, r));
            p.remark = blank(28) ? vb::Variant() : raw(28);
            rows.push_back(std::move(p));
        }
        const QString path = boundary::BoundaryFilePath();
        try {
            boundary::PrepareBoundaryFile(path);
        } catch (const vb::Error& e) {
            ZkGlobal::ShowFatalError(e);
            return false;
        }
        const bool saved = DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
            boundary::SavePairs(db, BoundaryPrefectureCode, BoundaryPrefectureName, ShownMunicipalityNumber,
                                std::move(rows));
        });
        if (!saved) return false;
    }
    BoundaryDirty = 0;
    return true;
}

// --- site details -----------------------------------------------------------------

void kl_Ken_03::FetchSiteDetails(int row, Side side)
{
    const QString path = boundary::PrefectureFilePath(BoundaryPrefectureName);
    if (!ZkGlobal::FileExists(path)) {
        ui::MsgBox(QStringLiteral("対象のファイルが存在しません！"), ui::vbExclamation);
        return;
    }
    // The shown municipality is side A's, not the number being typed in the field.
    const double municipality = side == SideA ? ShownMunicipalityNumber : number(17, row);
    const int key = side == SideA ? 7 : 19;
    std::optional<boundary::SiteDetails> site;
    const bool read = DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        site = boundary::FindSite(db, municipality, cell(key, row), number(key + 1, row), number(key + 2, row));
    });
    if (!read) return;
    const bool wasFilling = filling_;
    filling_ = true;
    const std::vector<int> cleared =
        side == SideA ? std::vector<int>{10, 11, 12, 13, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 53, 54}
                      : std::vector<int>{22, 23, 24, 25, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 55, 56};
    for (int c : cleared) vaSpread1->SetText(c, row, vb::Variant(QString()));
    if (side == SideA) {
        if (!site) vaSpread1->SetText(5, row, vb::Variant(ShownMunicipalityNumber));
        vaSpread1->SetText(6, row, vb::Variant(ShownMunicipalityName));
    }
    if (site) {
        const int base = side == SideA ? 10 : 22;
        const int detail = side == SideA ? 29 : 41;
        const int staff = side == SideA ? 53 : 55;
        auto nonZero = [](double v) { return v != 0 ? vb::Variant(v) : vb::Variant(QString()); };
        vaSpread1->SetText(base, row, vb::Variant(site->location));
        vaSpread1->SetText(base + 1, row, nonZero(site->current));
        vaSpread1->SetText(base + 2, row, nonZero(site->previous));
        setRateCell(base + 3, row,
                    boundary::FormatChangeRate(boundary::WholePrice(site->current), boundary::WholePrice(site->previous)));
        vaSpread1->SetText(detail, row, vb::Variant(site->useClass));
        vaSpread1->SetText(detail + 1, row, vb::Variant(site->taxUseClass));
        vaSpread1->SetText(detail + 2, row, nonZero(site->area));
        vaSpread1->SetText(detail + 3, row, vb::Variant(site->shape));
        vaSpread1->SetText(detail + 4, row, nonZero(site->roadWidth));
        vaSpread1->SetText(detail + 5, row, vb::Variant(site->roadKind));
        vaSpread1->SetText(detail + 6, row, vb::Variant(site->currentUse));
        vaSpread1->SetText(detail + 7, row, vb::Variant(site->structure));
        vaSpread1->SetText(detail + 11, row, vb::Variant(site->fire));
        vaSpread1->SetText(staff, row, vb::Variant(site->subcommittee));
        vaSpread1->SetText(staff + 1, row, vb::Variant(site->appraiser));
    }
    filling_ = wasFilling;
    ShowDetailPanel(row);
}

void kl_Ken_03::ComputeRowRatios(int row)
{
    const bool wasFilling = filling_;
    filling_ = true;
    const std::pair<int, std::pair<int, int>> targets[] = {{26, {11, 23}}, {27, {12, 24}}};
    for (const auto& [target, cols] : targets) {
        const vb::Variant q = boundary::Ratio(number(cols.first, row), number(cols.second, row));
        vaSpread1->SetText(target, row, q.isEmpty() ? vb::Variant(QString()) : q);
    }
    filling_ = wasFilling;
}

void kl_Ken_03::ShowDetailPanel(int row)
{
    for (size_t i = 0; i < imTxt.size(); ++i)
        imTxt[i]->setText(row >= 1 && row <= vaSpread1->MaxRows() ? cell(kPanelColumns[i], row) : QString());
}

void kl_Ken_03::ShowRowStatus(int row)
{
    if (row < 1 || row > vaSpread1->MaxRows()) return;
    auto part = [&](int col) {
        const double v = number(col, row);
        return v == 0 ? QString() : DAV_EVI::NumberText(v);
    };
    QString site = cell(7, row) + part(8);
    const QString second = part(9);
    SBar->showMessage(QStringLiteral("【") + site + u'-' + second + QStringLiteral("】 ") + cell(10, row));
    const bool entry = row == vaSpread1->MaxRows();
    LblLineCount->setText(QStringLiteral("表示件数：") + (entry ? QString() : QString::number(row)) +
                          QStringLiteral(" ／　") + QString::number(vaSpread1->MaxRows() - 1));
}

QString kl_Ken_03::LookupMunicipalityName(double code) const
{
    return kl_mst::LookupCodeName(kl_mst::CodeMasterPath(3, static_cast<std::int32_t>(BoundaryPrefectureCode)), code,
                                  QStringLiteral("IDX2"));
}

// --- grid events ------------------------------------------------------------------

void kl_Ken_03::CellChanged(int col, int row)
{
    if (row < 1 || row > vaSpread1->MaxRows()) return;
    const bool wasFilling = filling_;
    filling_ = true;
    vaSpread1->SetText(1, row, vb::Variant(1.0));
    BoundaryDirty = -1;
    vaSpread1->SetText(5, row, vb::Variant(ShownMunicipalityNumber));
    vaSpread1->SetText(6, row, vb::Variant(ShownMunicipalityName));
    if (col == 17) vaSpread1->SetText(18, row, vb::Variant(LookupMunicipalityName(number(17, row))));
    filling_ = wasFilling;
    if (col >= 5 && col <= 9) FetchSiteDetails(row, SideA);
    if (col >= 17 && col <= 21) FetchSiteDetails(row, SideB);
    ComputeRowRatios(row);
    if (row == vaSpread1->MaxRows()) AppendEntryRow();
}

void kl_Ken_03::buttonClicked(int col, int row)
{
    if (row <= 1 || (col != 4 && col != 14)) return;
    const std::vector<int> copied = col == 4 ? std::vector<int>{5, 7, 8, 9} : std::vector<int>{15, 17, 19, 20, 21};
    const bool wasFilling = filling_;
    filling_ = true;
    for (int c : copied) {
        vb::Variant v;
        vaSpread1->GetText(c, row - 1, v);
        vaSpread1->SetText(c, row, v);
    }
    filling_ = wasFilling;
    CellChanged(col == 4 ? 5 : 17, row);
}

void kl_Ken_03::markClicked(int col, int row)
{
    if (row == 0 || col != 3 || row > vaSpread1->MaxRows()) return;
    setCell(3, row, vb::Variant(cell(3, row) == u"1" ? QStringLiteral("0") : QStringLiteral("1")));
    BoundaryDirty = -1;
    setCell(1, row, vb::Variant(1.0));
}

void kl_Ken_03::leaveCell(int, int row, int newCol, int newRow)
{
    LastEnteredRow = newRow;
    if (row <= 0 && newRow <= 0) return;
    ShowRowStatus(newRow);
    if (newCol == -1) return;
    List->clear();
    // Side A's lists offer the sites of the shown municipality, the one its sites are
    // fetched from, not a number typed into the field and not yet loaded.
    const QString shown = DAV_EVI::NumberText(ShownMunicipalityNumber);
    switch (newCol) {
    case 7: ShowPickList(List, 2, shown, SideA); break;
    case 8: ShowPickList(List, 3, shown + cell(7, newRow), SideA); break;
    case 9: ShowPickList(List, 4, shown + cell(7, newRow) + DAV_EVI::NumberText(number(8, newRow)), SideA); break;
    case 17: ShowPickList(List, 1, QString(), 0); break;
    case 19: ShowPickList(List, 2, DAV_EVI::NumberText(number(17, newRow)), SideB); break;
    case 20: ShowPickList(List, 3, DAV_EVI::NumberText(number(17, newRow)) + cell(19, newRow), SideB); break;
    case 21:
        ShowPickList(
            List, 4,
            DAV_EVI::NumberText(number(17, newRow)) + cell(19, newRow) + DAV_EVI::NumberText(number(20, newRow)),
            SideB);
        break;
    default: List1->hide(); break;
    }
    ShowDetailPanel(newRow);
}

// --- pick lists -------------------------------------------------------------------

void kl_Ken_03::ShowPickList(QListWidget* list, int kind, const QString& key, int side)
{
    pickOwner_ = list == List1 ? static_cast<QWidget*>(ImNumber1_0) : static_cast<QWidget*>(vaSpread1);
    bool cached = false;
    for (const CacheEntry& e : cache_)
        if (e.kind == kind && e.key == key) {
            list->clear();
            list->addItems(e.items);
            pickItemWidth_ = e.width;
            cached = true;
            break;
        }
    bool filled = cached;
    if (!cached) filled = kind == 1 ? fillMunicipalityList(list) : fillSiteNumberList(list, kind, key, side);
    if (list == List1) {
        // A list that could not be filled is not shown as an empty box.
        if (!filled || list->count() == 0) {
            List1->hide();
            return;
        }
        const QPoint below = ImNumber1_0->mapTo(this, QPoint(0, ImNumber1_0->height()));
        List1->setGeometry(below.x(), below.y(), 167, 400);
        List1->show();
        List1->raise();
    }
}

bool kl_Ken_03::fillMunicipalityList(QListWidget* list)
{
    const QString path = kl_mst::CodeMasterPath(3, static_cast<std::int32_t>(BoundaryPrefectureCode));
    if (!ZkGlobal::FileExists(path)) {
        ui::MsgBox(QStringLiteral("対象のファイルが存在しません！"), ui::vbExclamation);
        return false;
    }
    list->clear();
    pickItemWidth_ = 5;
    QStringList items;
    DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        auto rs = db.OpenRecordset(QStringLiteral("SELECT * FROM 主テーブル ORDER BY コード"), jet::dbOpenSnapshot);
        for (; !rs->IsEOF(); rs->MoveNext()) {
            const QString name = DAV_EVI::NullToEmpty(rs->Value(QStringLiteral("項目1"))).toText();
            if (vb::Trim(name).isEmpty()) continue;
            const QString code = QStringLiteral("     ") +
                                 vb::Format(DAV_EVI::NullToNumber(rs->Value(QStringLiteral("コード"))), u"####0");
            items << code.right(5) + QStringLiteral(" | ") + name;
        }
    });
    list->addItems(items);
    if (!items.isEmpty()) cache_.push_back({items, 1, QString(), 5});
    return true;
}

bool kl_Ken_03::fillSiteNumberList(QListWidget* list, int kind, const QString& key, int side)
{
    const QString path = boundary::PrefectureFilePath(BoundaryPrefectureName);
    if (!ZkGlobal::FileExists(path)) {
        ui::MsgBox(QStringLiteral("対象のファイルが存在しません！"), ui::vbExclamation);
        return false;
    }
    const int row = LastEnteredRow;
    const double m = side == SideA ? ShownMunicipalityNumber : number(17, row);
    const QString t = cell(side == SideA ? 7 : 19, row);
    const double n = number(side == SideA ? 8 : 20, row);
    QString sql;
    std::vector<vb::Variant> params{vb::Variant(m)};
    QString field;
    if (kind == 2) {
        field = QStringLiteral("標準宅地番号");
        sql = QStringLiteral("SELECT 市区町村№, 標準宅地番号, 所在地番 FROM 主テーブル WHERE 市区町村№ = ? AND 標準宅地番号 <> '' "
                             "GROUP BY 市区町村№, 標準宅地番号, 所在地番 ORDER BY 市区町村№, 標準宅地番号");
    } else if (kind == 3) {
        field = QStringLiteral("標準宅地番号１");
        sql = QStringLiteral("SELECT 市区町村№, 標準宅地番号, 標準宅地番号１, 所在地番 FROM 主テーブル WHERE 市区町村№ = ? AND "
                             "標準宅地番号 = ? AND 標準宅地番号１ <> 0 GROUP BY 市区町村№, 標準宅地番号, 標準宅地番号１, 所在地番 "
                             "ORDER BY 市区町村№, 標準宅地番号, 標準宅地番号１");
        params.push_back(vb::Variant(t));
    } else if (kind == 4) {
        field = QStringLiteral("標準宅地番号２");
        sql = QStringLiteral("SELECT 市区町村№, 標準宅地番号, 標準宅地番号１, 標準宅地番号２, 所在地番 FROM 主テーブル WHERE "
                             "市区町村№ = ? AND 標準宅地番号 = ? AND 標準宅地番号１ = ? AND 標準宅地番号２ <> 0 GROUP BY 市区町村№, "
                             "標準宅地番号, 標準宅地番号１, 標準宅地番号２, 所在地番 ORDER BY 市区町村№, 標準宅地番号, "
                             "標準宅地番号１, 標準宅地番号２");
        params.push_back(vb::Variant(t));
        params.push_back(vb::Variant(n));
    } else {
        return false;
    }
    QStringList items;
    int width = 0;
    const bool read = DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        auto rs = db.OpenRecordset(sql, jet::dbOpenSnapshot, params);
        std::vector<std::pair<QString, QString>> rows;
        for (; !rs->IsEOF(); rs->MoveNext()) {
            const vb::Variant v = DAV_EVI::NullToEmpty(rs->Value(field));
            const QString value = kind == 2 ? v.toText() : vb::Format(vb::Variant(vb::CDbl(DAV_EVI::NullToNumber(v))), u"####0");
            width = std::max(width, DAV_EVI::GetTrimmedByteLength(value));
            rows.emplace_back(value, DAV_EVI::NullToEmpty(rs->Value(QStringLiteral("所在地番"))).toText());
        }
        width += 2;
        for (const auto& [value, location] : rows) {
            const QString left =
                kind == 2 ? value : boundary::FitTextRightBytes(QString(width, u' ') + value, width, true);
            items << left + QStringLiteral(" | ") + location;
        }
    });
    if (!read) return false;
    list->clear();
    list->addItems(items);
    pickItemWidth_ = width;
    if (!boundary::IsBlankListKey(key) && !items.isEmpty()) cache_.push_back({items, kind, key, width});
    return true;
}

void kl_Ken_03::ApplyListPick(QListWidget* list)
{
    // The owner is taken before the pick: the cursor's move to the next part of the
    // key fills the list for that part and makes the grid its owner again, and that
    // owner must stay for the next pick.
    QWidget* const owner = std::exchange(pickOwner_, nullptr);
    if (!owner) return;
    const QString item = list->currentItem() ? list->currentItem()->text() : QString();
    const qsizetype bar = item.indexOf(QStringLiteral(" | "));
    const QString left = bar < 0 ? item : item.left(bar);
    if (owner == ImNumber1_0) {
        ImNumber1_0->setText(vb::Trim(item.left(5)));
    } else if (owner == vaSpread1) {
        const int row = vaSpread1->ActiveRow();
        const int col = vaSpread1->ActiveCol();
        BoundaryDirty = -1;
        switch (col) {
        case 7:
        case 8:
        case 9:
        case 19:
        case 20:
        case 21: {
            const bool numeric = col != 7 && col != 19;
            setCell(col, row, numeric && !vb::Trim(left).isEmpty() ? vb::Variant(vb::Val(left)) : vb::Variant(vb::Trim(left)));
            const int next = col == 9 ? 11 : col == 21 ? 23 : col + 1;
            finishPick(col <= 9 ? SideA : SideB, next);
            break;
        }
        case 17:
            setCell(17, row, vb::Trim(item.left(5)).isEmpty() ? vb::Variant(QString()) : vb::Variant(vb::Val(item.left(5))));
            setCell(18, row, vb::Variant(vb::Trim(item.mid(pickItemWidth_ + 3))));
            finishPick(SideB, 19);
            break;
        default: break;
        }
    }
    // A municipality taken from the list goes on to "呼出": the focus falling back into
    // the number field when the list hides would open the list again.
    if (owner == ImNumber1_0 && List1->hasFocus()) CSCmdBtn1_0->setFocus();
    List1->hide();
}

void kl_Ken_03::finishPick(Side side, int nextColumn)
{
    const int row = vaSpread1->ActiveRow();
    setCell(1, row, vb::Variant(1.0));
    setCell(5, row, vb::Variant(ShownMunicipalityNumber));
    FetchSiteDetails(row, side);
    ComputeRowRatios(row);
    // Entering the next column fills the list for it.
    vaSpread1->userMoveTo(nextColumn, row);
    if (row == vaSpread1->MaxRows()) AppendEntryRow();
    vaSpread1->setFocus();
}

// --- rows -------------------------------------------------------------------------

void kl_Ken_03::AppendEntryRow()
{
    const int n = vaSpread1->MaxRows() + 1;
    vaSpread1->SetMaxRows(n);
    setCopyButtons(n, n > 1);
    setCell(3, n, vb::Variant(QStringLiteral("0")));
    setCell(0, n, vb::Variant(QStringLiteral("*")));
    if (n >= 2) setCell(0, n - 1, vb::Variant(QString::number(n - 1)));
}

void kl_Ken_03::NumberRowHeaders()
{
    int k = 0;
    grid::SpreadGrid& g = *vaSpread1;
    for (int r = 1; r <= g.MaxRows(); ++r) {
        g.SetCol(-1);
        g.SetRow(r);
        if (g.RowHidden()) continue;
        setCell(0, r, vb::Variant(QString::number(++k)));
    }
    for (int r = g.MaxRows(); r >= 1; --r) {
        g.SetCol(-1);
        g.SetRow(r);
        if (g.RowHidden()) continue;
        setCell(0, r, vb::Variant(QStringLiteral("*")));
        break;
    }
}

void kl_Ken_03::InsertPairRow()
{
    const int r = std::max(1, vaSpread1->ActiveRow());
    wrapper_->InsertRow(r, 1);
    setCopyButtons(r, r > 1);
    if (r == 1) setCopyButtons(2, true);
    setCell(3, r, vb::Variant(QStringLiteral("0")));
    ShowDetailPanel(r);
    BoundaryDirty = -1;
    setCell(1, r, vb::Variant(1.0));
    setCell(5, r, vb::Variant(ShownMunicipalityNumber));
    setCell(6, r, vb::Variant(ShownMunicipalityName));
    NumberRowHeaders();
}

bool kl_Ken_03::HasMarkedRows() const
{
    for (int r = 1; r <= vaSpread1->MaxRows(); ++r)
        if (cell(3, r) == u"1") return true;
    return false;
}

void kl_Ken_03::DeleteMarkedRows()
{
    if (ui::MsgBox(QStringLiteral("削除しますか？"), ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2) != ui::vbYes)
        return;
    BoundaryDirty = -1;
    for (int r = vaSpread1->MaxRows() - 1; r >= 1; --r) {
        if (cell(3, r) != u"1") continue;
        wrapper_->DeleteRow(r, 1);
        if (r == 1) setCopyButtons(1, false);
    }
    ShowDetailPanel(vaSpread1->ActiveRow());
}

void kl_Ken_03::SortRows()
{
    const QString ini = ZkGlobal::AddTrailingBackslash(dataFileFolder()) + QStringLiteral("ZkSystem.ini");
    QStringList items;
    for (int c = 4; c <= vaSpread1->MaxCols(); ++c) {
        vaSpread1->SetCol(c);
        vaSpread1->SetRow(-1);
        if (!vaSpread1->ColHidden()) items << vaSpread1->HeaderText(c, 0);
    }
    QStringList names;
    QList<bool> ascending;
    FrmSort::SplitKeys(FrmSort::ReadStoredKeys(kSortSection, ini), names, ascending);
    if (!FrmSort::ChooseStoredKeys(items, kSortSection, ini, names, ascending, this)) return;
    ApplySortKeys(names, ascending);
}

void kl_Ken_03::ApplySortKeys(const QStringList& titles, const QList<bool>& ascending)
{
    // The new row at the end ("*") stays last.
    int last = vaSpread1->MaxRows();
    if (last >= 1 && cell(0, last) == u"*") --last;
    grid_sort::SortRowsByTitles(*vaSpread1, last, titles, ascending);
}

void kl_Ken_03::RestoreCopyButtons()
{
    vaSpread1->SetReDraw(false);
    for (int r = 1; r <= vaSpread1->MaxRows(); ++r) setCopyButtons(r, r > 1);
    vaSpread1->SetReDraw(true);
}

// --- commands ---------------------------------------------------------------------

void kl_Ken_03::blockCommand(const QString& id)
{
    grid::SpreadGrid& g = *vaSpread1;
    if (g.SelectedBlockCount() == 0) return;
    const int c1 = g.SelBlockCol(), c2 = g.SelBlockCol2(), r1 = g.SelBlockRow(), r2 = g.SelBlockRow2();
    if (id == u"ID_記憶") {
        g.SetCol(c1);
        g.SetCol2(c2);
        g.SetRow(r1);
        g.SetRow2(r2);
        g.Action(grid::kActionClipboardCopy);
        return;
    }
    if (id == u"ID_クリア") {
        if (ui::MsgBox(QStringLiteral("指定した範囲の内容をクリアしても良いですか？"), ui::vbOKCancel) != ui::vbOK) return;
        filling_ = true;
        g.SetBlockMode(true);
        g.SetCol(c1);
        g.SetCol2(c2);
        g.SetRow(r1);
        g.SetRow2(r2);
        g.Action(grid::kActionClearText);
        g.SetBlockMode(false);
        filling_ = false;
    } else {
        filling_ = true;
        for (int r = r1; r <= r2; ++r) {
            g.SetCol(c1);
            g.SetCol2(c2);
            g.SetRow(r);
            g.SetRow2(r);
            g.Action(grid::kActionSelectBlock);
            g.Action(grid::kActionClipboardPaste);
        }
        filling_ = false;
    }
    // Clearing and pasting are edits of every row they touched: each side whose key
    // the block reached is fetched again, then the ratios.
    for (int r = std::max(1, r1); r <= r2 && r <= g.MaxRows(); ++r) {
        const bool sideA = c1 <= 9 && c2 >= 5;
        const bool sideB = c1 <= 21 && c2 >= 17;
        CellChanged(sideA ? std::max(c1, 5) : sideB ? std::max(c1, 17) : c1, r);
        if (sideA && sideB) {
            FetchSiteDetails(r, SideB);
            ComputeRowRatios(r);
        }
    }
}

void kl_Ken_03::HandleToolbarCommand(const QString& id)
{
    auto info = [](const char16_t* text) { ui::MsgBox(QString::fromUtf16(text), ui::vbInformation); };
    if (id == u"ID_戻る") {
        if (!SaveBoundaryPairs(true)) return;
        closing_ = true;
        close();
    } else if (id == u"ID_保存しないで終了") {
        if (ui::MsgBox(QStringLiteral("保存しないで終了しても良いですか？"), ui::vbYesNo | ui::vbQuestion) != ui::vbYes) return;
        closing_ = true;
        close();
    } else if (id == u"ID_全On" || id == u"ID_全Off") {
        const QString v = id == u"ID_全On" ? QStringLiteral("1") : QStringLiteral("0");
        for (int r = 1; r <= vaSpread1->MaxRows(); ++r) {
            setCell(3, r, vb::Variant(v));
            setCell(1, r, vb::Variant(1.0));
        }
        BoundaryDirty = -1;
    } else if (id == u"ID_クリア" || id == u"ID_記憶" || id == u"ID_貼り付け") {
        blockCommand(id);
    } else if (id == u"ID_並替") {
        SortRows();
        RestoreCopyButtons();
        NumberRowHeaders();
        BoundaryDirty = -1;
    } else if (id == u"ID_印刷") {
        if (SaveBoundaryPairs(false)) kl_prn_Ken_03::Open(kl_prn_Ken_03::PRINT_KBN_ALL, 0);
    } else if (id == u"ID_部分印刷") {
        if (vaSpread1->MaxRows() == 0) return info(u"市町村を抽出してください。");
        if (!HasMarkedRows()) return info(u"印刷したい宅地に、印をつけてください。");
        if (SaveBoundaryPairs(false))
            kl_prn_Ken_03::Open(kl_prn_Ken_03::PRINT_KBN_SELECT, static_cast<std::int32_t>(ShownMunicipalityNumber));
    } else if (id == u"ID_行削除") {
        if (HasMarkedRows()) DeleteMarkedRows();
        else info(u"削除したい宅地に、印をつけてください。");
        NumberRowHeaders();
    } else if (id == u"ID_行挿入") {
        InsertPairRow();
        NumberRowHeaders();
    } else if (id == u"ID_データ授受") {
        SaveBoundaryPairs(false);
        kl_ken_03_fd::Open();
        if (ShownMunicipalityNumber != 0) LoadBoundaryPairs(false);
    } else if (id == u"ID_一覧ｺﾋﾟｰ") {
        kelst::CopyGridToClipboard(vaSpread1);
    }
}

bool kl_Ken_03::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == ImNumber1_0) {
            if (!displayed_) return QWidget::eventFilter(watched, event);
            List->clear();
            ShowPickList(List1, 1, QString(), 0);
        } else if (watched == ImText1_0 || std::find(imTxt.begin(), imTxt.end(), watched) != imTxt.end()) {
            List1->hide();
            List->clear();
        }
    } else if (event->type() == QEvent::KeyPress && (watched == List || watched == List1)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ApplyListPick(static_cast<QListWidget*>(watched));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void kl_Ken_03::closeEvent(QCloseEvent* event)
{
    if (closed_) {
        event->accept();
        return;
    }
    const bool ending = app::ProgramEnding();
    if (!closing_) {
        // A close of the frame or of the program: unsaved pairs are asked about.
        const bool saved = SaveBoundaryPairs(true);
        if (!saved && !ending) {
            event->ignore();
            return;
        }
    }
    closed_ = true;
    kelst::SaveSplitterLayout(QStringLiteral("kl_Ken_03"), static_cast<QSplitter*>(Spt));
    DAV_EVI::SaveGridLayout(vaSpread1, QStringLiteral("kl_Ken_03"), QStringLiteral("vaSpread1"));
    event->accept();
    if (!ending) app::ShowMainMenu();
}
