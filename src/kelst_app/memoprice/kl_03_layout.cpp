// The memo-price window's controls: menus and toolbar, the municipality strip with
// the sort and freeze choices, the view buttons and their panels, the settings
// grids, the detail strip, the pick list and the window settings it keeps.

#include "platform/outside_headers.h"

#include "memoprice/kl_03.h"

#include "common/dialog_kit.h"
#include "common/form_utilities.h"
#include "common/grid_helpers.h"
#include "common/grid_text.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "kit/command_bars.h"
#include "kit/work_windows.h"
#include "masters/code_pick_list.h"
#include "platform/grid/spread_grid.h"
#include "platform/vb/conversion.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Builds the window's controls, switches its views and carries settings between controls, sheet
// and ini file. The build functions store each widget in its member array under its control index.
// buildTopStrip makes all eight CSCmdBtn1 buttons and so must run before buildSettingsPanel and
// buildPatternPanel, which place four of them; those two create the grids that setupSettingsGrids
// then shapes. Item settings and sort patterns pass through fillSettingsGrids and
// readSettingsGrids, and SS_INIT applies the item settings to the price grid whenever a list view
// opens. The cursor, pattern, freeze and quick-sort choices are kept in the ini file instead.
struct OptionDef {
    // Slot in Option3 and id in the button group. The tables stand in display order, so it differs
    // from the position.
    int index;
    const char16_t* caption;
};
// Both tables fill the one array Option3, so no index may occur twice. Index 1 is in neither, and
// buildSettingsPanel leaves Option3[1] null.
const OptionDef kMethodButtons[] = {{0, u"ロックする（規定値）"},
                                    {3, u"修正率を相乗積にしない"},
                                    {2, u"修正率を相乗積にする"},
                                    {9, u"標準価格×各修正率"}};
const OptionDef kRoundingButtons[] = {{7, u"②以降下2桁切捨(相乗)"},
                                      {6, u"修正率下4桁切捨、価格1桁切捨(相乗)"},
                                      {5, u"切り捨て"},
                                      {4, u"四捨五入"},
                                      {8, u"1円四捨五入10円表示(相乗)"},
                                      {10, u"1 円表示(切捨)"}};

// The ini file stores the chosen text itself, so a renamed entry no longer matches a stored
// choice, while a changed order does no harm.
const char16_t* const kFreezeChoices[] = {
    u"標準宅地番号", u"今回メモ標準Ａ",      u"前回標準価格Ｂ", u"今回メモ鑑定Ｃ", u"前回鑑定価格Ｄ", u"A/B",
    u"C/D",          u"代表不動産鑑定士意見"};
// The last entry is compared as text in buildTopStrip and readWindowSettings to enable
// CSCmdBtn1[6]; the spellings must stay equal.
const char16_t* const kQuickSortChoices[] = {u"標準宅地番号",  u"価格Ａ昇順",    u"価格Ａ降順",    u"価格Ｂ昇順",
                                             u"価格Ｂ降順",    u"価格Ｃ昇順",    u"価格Ｃ降順",    u"価格Ｄ昇順",
                                             u"価格Ｄ降順",    u"①時点価格昇順", u"①時点価格降順", u"②時点価格昇順",
                                             u"②時点価格降順", u"③時点価格昇順", u"③時点価格降順", u"自由並替"};

constexpr std::uint32_t kViewButton = 0xE0E0E0;
constexpr std::uint32_t kViewChosen = 0x16B5EF;

// Colours hold blue in the high byte and red in the low one: 0x16B5EF has red EF, green B5 and
// blue 16 and becomes #efb516.
QString cssColour(std::uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF).name(); }

// Writes the two words that readsTrue accepts, so a stored choice reads back the same.
QString trueFalse(bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); }

// The option texts are read as booleans ("True", "-1", "1" select; "False", "0" clear).
bool readsTrue(const QString& text)
{
    const QString t = vb::Trim(text);
    if (t.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0) return true;
    if (t.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0) return false;
    // Reached by numbers and other texts. The words are tested first because Val finds no number
    // in "True" and would give 0.
    return vb::Val(t) != 0;
}

QLabel* hint(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    // Wrapping keeps a long note from dictating the width of the panel.
    l->setWordWrap(true);
    return l;
}

}  // namespace

// The command ids serve as object names of the actions. The search covers all descendants of the
// window and gives null when nothing matches, so it works only after the menus are built.
QAction* kl_03::Tool(const QString& id) const { return findChild<QAction*>(id); }

// Menu, toolbar and pop-up commands all end in HandleToolbarCommand with their id. The tooltips
// and the print states come after AddCommandBars, since Tool can find an action only once it
// exists.
QToolBar* kl_03::buildMenus()
{
    using kelst::SetApart;
    // An id is not always the caption with a prefix: 価格順位色ON has the id ID_価格順位変動ON, and the id of
    // 一覧コピー is written in half-width kana.
    QToolBar* tools = kelst::AddCommandBars(
        this,
        {{u"ファイル(&F)", SetApart({{u"メモ価格印刷", u"ID_メモ価格印刷"},
                                     {u"部分印刷", u"ID_部分印刷"},
                                     {u"CSV出力", u"ID_CSV出力"},
                                     {u"戻る", u"ID_戻る"}})},
         {u"編集(&E)",
          SetApart({{u"全ＯＮ", u"ID_全ＯＮ"}, {u"全ＯＦＦ", u"ID_全ＯＦＦ"}, {u"一覧コピー", u"ID_一覧ｺﾋﾟｰ"}})}},
        SetApart({{u"戻る", u"ID_戻る"},
                  {u"全ＯＮ", u"ID_全ＯＮ"},
                  {u"全ＯＦＦ", u"ID_全ＯＦＦ"},
                  {u"メモ価格印刷", u"ID_メモ価格印刷"},
                  {u"部分印刷", u"ID_部分印刷"},
                  {u"今回の価格を前回価格へ移動", u"ID_今回の価格を前回価格へ移動"},
                  {u"再計算", u"ID_再計算"},
                  {u"価格順位色ON", u"ID_価格順位変動ON"},
                  {u"価格順位色OFF", u"ID_価格順位変動OFF"}}),
        [this](const QString& id) { HandleToolbarCommand(id); }, {.layoutMenuBar = true, .menuBarName = u"MenuBar"});
    Tool(QStringLiteral("ID_価格順位変動ON"))
        ->setToolTip(QStringLiteral("前回より順位が上がった場合は背景色を【青】 下がった場合は【赤】で表示します。"));
    Tool(QStringLiteral("ID_価格順位変動OFF"))->setToolTip(QStringLiteral("背景色を【白】に戻します"));
    // A print dialog that is not part of the program is offered disabled.
    printAll_ = Tool(QStringLiteral("ID_メモ価格印刷"));
    printMarked_ = Tool(QStringLiteral("ID_部分印刷"));
    printAll_->setEnabled(app::IsWorkWindowAvailable(QStringLiteral("kl_prn_03")));
    printMarked_->setEnabled(app::IsWorkWindowAvailable(QStringLiteral("kl_prn_03_2")));

    // PrepareGridPopup later switches クリア and 課税用途区分取込 by column. 複写 is left enabled, and
    // copyTopCellDown itself turns down a locked cell.
    PopUp = new QMenu(this);
    PopUp->setObjectName(QStringLiteral("ID_PopUp"));
    kelst::FillCommandMenu(
        PopUp,
        SetApart({{u"複写", u"ID_複写"}, {u"クリア", u"ID_クリア"}, {u"課税用途区分取込", u"ID_課税用途区分取込"}}),
        [this](const QString& id) { HandleToolbarCommand(id); });
    return tools;
}

QWidget* kl_03::buildTopStrip()
{
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("SSPanel2_0"));
    auto* top = new QHBoxLayout(strip);
    top->setContentsMargins(8, 2, 8, 2);
    top->addWidget(new QLabel(QStringLiteral("市区町村"), strip));
    ImNumber1[0] = new QSpinBox(strip);
    ImNumber1[0]->setObjectName(QStringLiteral("ImNumber1_0"));
    ImNumber1[0]->setRange(0, 999);  // 0 stands for "not entered"; 1–999 are numbers
    ImNumber1[0]->setButtonSymbols(QAbstractSpinBox::NoButtons);
    ImNumber1[0]->setMaximumWidth(50);
    top->addWidget(ImNumber1[0]);
    ImText1[0] = new QLineEdit(strip);
    ImText1[0]->setObjectName(QStringLiteral("ImText1_0"));
    ImText1[0]->setFixedWidth(140);
    ImText1[0]->installEventFilter(this);
    top->addWidget(ImText1[0]);
    // The position of a caption is the index CSCmdBtn1_Click receives, so the order is fixed.
    const char16_t* captions[] = {u"呼出",       u"保存",        u"並換開始",     u"自由並替設定(&H)...",
                                  u"非表示全On", u"非表示全Off", u"自由並替設定", u"並替開始"};
    for (int i = 0; i < 8; ++i) {
        // Made for all three places at once: 0, 1, 6 and 7 go into this strip, 2 and 3 into the
        // pattern panel, 4 and 5 into the settings panel. The window is only their first parent;
        // the layout that takes a button moves it to its own widget.
        CSCmdBtn1[i] = new QPushButton(QString::fromUtf16(captions[i]), this);
        CSCmdBtn1[i]->setObjectName(QStringLiteral("CSCmdBtn1_%1").arg(i));
        connect(CSCmdBtn1[i], &QPushButton::clicked, this, [this, i] { CSCmdBtn1_Click(i); });
    }
    top->addWidget(CSCmdBtn1[0]);
    top->addWidget(CSCmdBtn1[1]);

    auto* sortFrame = new QGroupBox(QStringLiteral("並替設定"), strip);
    sortFrame->setObjectName(QStringLiteral("Frame4"));
    auto* sortRow = new QHBoxLayout(sortFrame);
    sortRow->setContentsMargins(4, 0, 4, 2);
    Combo2 = new QComboBox(sortFrame);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    for (const char16_t* c : kQuickSortChoices) Combo2->addItem(QString::fromUtf16(c));
    Combo2->installEventFilter(this);
    sortRow->addWidget(Combo2);
    sortRow->addWidget(CSCmdBtn1[6]);
    sortRow->addWidget(CSCmdBtn1[7]);
    // This signal also fires when code changes the entry, so the free-sort button follows a
    // restored choice as well as a click.
    connect(Combo2, &QComboBox::currentTextChanged, this,
            [this](const QString& t) { CSCmdBtn1[6]->setEnabled(t == QStringLiteral("自由並替")); });
    // The entries were added before the connection, so the signal for the first one went unheard
    // and the starting state is set by hand.
    CSCmdBtn1[6]->setEnabled(false);
    top->addWidget(sortFrame);

    auto* freezeFrame = new QGroupBox(QStringLiteral("固定列設定"), strip);
    freezeFrame->setObjectName(QStringLiteral("Frame3"));
    auto* freezeRow = new QHBoxLayout(freezeFrame);
    freezeRow->setContentsMargins(4, 0, 4, 2);
    Combo1 = new QComboBox(freezeFrame);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    for (const char16_t* c : kFreezeChoices) Combo1->addItem(QString::fromUtf16(c));
    Combo1->installEventFilter(this);
    // activated reports only choices made by the user, so restoring the stored entry in
    // readWindowSettings does not run SS_ColLock through this connection.
    connect(Combo1, &QComboBox::activated, this, [this] { SS_ColLock(); });
    freezeRow->addWidget(Combo1);
    top->addWidget(freezeFrame);

    auto* cursorFrame = new QGroupBox(QStringLiteral("ｶｰｿﾙの動き"), strip);
    cursorFrame->setObjectName(QStringLiteral("Frame1"));
    auto* cursorRow = new QHBoxLayout(cursorFrame);
    cursorRow->setContentsMargins(4, 0, 4, 2);
    auto* cursorGroup = new QButtonGroup(cursorFrame);
    const char16_t* moves[] = {u"今回・前回", u"→向き", u"↓向き"};
    for (int i = 0; i < 3; ++i) {
        Option1[i] = new QRadioButton(QString::fromUtf16(moves[i]), cursorFrame);
        Option1[i]->setObjectName(QStringLiteral("Option1_%1").arg(i));
        cursorGroup->addButton(Option1[i], i);
        cursorRow->addWidget(Option1[i]);
    }
    // readWindowSettings only ever checks buttons, so one must be checked beforehand; it stays
    // when nothing is stored.
    Option1[0]->setChecked(true);
    // Only a click arrives here, not setChecked. Focus goes back to the grid, so that typing can
    // go on at once.
    connect(cursorGroup, &QButtonGroup::idClicked, this, [this] {
        vaSpread1->viewport()->update();
        vaSpread1->setFocus();
    });
    top->addWidget(cursorFrame);

    auto* legend = new QGridLayout;
    legend->setSpacing(1);
    auto legendLabel = [&](const char16_t* text, std::uint32_t back, std::uint32_t fore) {
        auto* l = new QLabel(QString::fromUtf16(text), strip);
        l->setAlignment(Qt::AlignCenter);
        l->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; padding: 0 4px; }")
                             .arg(cssColour(back), cssColour(fore)));
        return l;
    };
    legend->addWidget(new QLabel(QStringLiteral("※価格順位色"), strip), 0, 0, 1, 3);
    // The colour values have blue in the high byte: 0xFF0000 shows as blue for a risen rank,
    // 0x0000FF as red for a fallen one.
    legend->addWidget(legendLabel(u"順位上昇", 0xFF0000, 0xFFFFFF), 1, 0);
    legend->addWidget(legendLabel(u"順位下降", 0x0000FF, 0xFFFFFF), 1, 1);
    legend->addWidget(legendLabel(u"順位同じ", 0xFFFFFF, 0), 1, 2);
    top->addLayout(legend);
    top->addStretch();
    return strip;
}

QWidget* kl_03::buildDetailStrip()
{
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("SSPanel2_1"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(8, 0, 8, 0);
    const std::pair<const char16_t*, int> fields[] = {
        {u"所在地番", 0}, {u"用途区分", 1}, {u"分科会名", 2}, {u"担当鑑定評価員", 3}};
    // Indexed by the number paired with each caption, which is also the Text1 index: 用途区分 with
    // number 1 is 100 wide.
    const int widths[] = {320, 100, 160, 160};
    for (const auto& [caption, i] : fields) {
        row->addWidget(new QLabel(QString::fromUtf16(caption), strip));
        Text1[i] = new QLineEdit(strip);
        Text1[i]->setObjectName(QStringLiteral("Text1_%1").arg(i));
        Text1[i]->setReadOnly(true);
        // Keeps the fields out of the Tab order and away from clicks; line_color is what fills
        // them.
        Text1[i]->setFocusPolicy(Qt::NoFocus);
        Text1[i]->setStyleSheet(QStringLiteral("QLineEdit { background: #e0e0e0; }"));
        Text1[i]->setFixedWidth(widths[i]);
        row->addWidget(Text1[i]);
    }
    row->addStretch();
    return strip;
}

QWidget* kl_03::buildSettingsPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("SSPanel1_1"));
    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(8, 0, 8, 0);
    // A generic lambda, because the two tables differ in length. Each call makes its own button
    // group, so a calculation method and a rounding can be checked side by side.
    auto group = [&](const QString& title, const QString& name, const auto& defs) {
        auto* box = new QGroupBox(title, panel);
        box->setObjectName(name);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(6, 0, 6, 2);
        auto* buttonsGroup = new QButtonGroup(box);
        for (const OptionDef& d : defs) {
            auto* b = new QRadioButton(QString::fromUtf16(d.caption), box);
            b->setObjectName(QStringLiteral("Option3_%1").arg(d.index));
            Option3[d.index] = b;
            // The id is the table's index, not the position: the second method button reports 3 to
            // SelectOption3.
            buttonsGroup->addButton(b, d.index);
            row->addWidget(b);
        }
        connect(buttonsGroup, &QButtonGroup::idClicked, this, [this](int id) { SelectOption3(id); });
        row->addStretch();
        return box;
    };
    auto* method = group(QStringLiteral("時点修正　補正後価格の計算方法"), QStringLiteral("Frame15_1"), kMethodButtons);
    auto* formulas = new QVBoxLayout;
    formulas->addWidget(new QLabel(QStringLiteral("補正後価格=標準価格×修正率1×修正率2"), method));
    formulas->addWidget(new QLabel(QStringLiteral("補正後価格=前回補正後価格×今回修正率"), method));
    // The box already ends in a stretch, so the formulas land at its right edge. The cast holds
    // because group gives each box a QHBoxLayout.
    static_cast<QHBoxLayout*>(method->layout())->addLayout(formulas);
    col->addWidget(method);
    col->addWidget(
        group(QStringLiteral("時点修正　補正後価格の端数処理"), QStringLiteral("Frame15_0"), kRoundingButtons));
    col->addWidget(
        hint(QStringLiteral("※トラヴィオを利用し、オプション書式の時点修正率を転送する場合は●ロックする（規定値）"
                            "にしてください。"),
             panel));

    auto* hideRow = new QHBoxLayout;
    // Made by buildTopStrip; adding them here moves them into this panel.
    hideRow->addWidget(CSCmdBtn1[4]);
    hideRow->addWidget(CSCmdBtn1[5]);
    hideRow->addWidget(
        hint(QStringLiteral("※メモ価格一覧で下記タイトル列を非表示にする場合は、[非表示全On]にしてください。"), panel),
        1);
    col->addLayout(hideRow);
    col->addWidget(
        hint(QStringLiteral("※タイトル行で”課税用途区分”を選択すると、課税用途区分が表示されます。"), panel));
    vaSpread2[0] = new grid::SpreadGrid(panel);
    vaSpread2[0]->setObjectName(QStringLiteral("vaSpread2_0"));
    // With the only stretch factor in the column, the grid takes the height the other rows leave.
    col->addWidget(vaSpread2[0], 1);
    return panel;
}

QWidget* kl_03::buildPatternPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("SSPanel1_2"));
    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(8, 0, 8, 0);
    auto* frame = new QGroupBox(QStringLiteral("並替パターン選択"), panel);
    frame->setObjectName(QStringLiteral("Frame2"));
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(6, 0, 6, 2);
    auto* patterns = new QButtonGroup(frame);
    const char16_t* names[] = {u"整理番号", u"Ａパターン", u"Ｂパターン", u"Ｃパターン", u"自由並替"};
    for (int i = 0; i < 5; ++i) {
        Option2[i] = new QRadioButton(QString::fromUtf16(names[i]), frame);
        Option2[i]->setObjectName(QStringLiteral("Option2_%1").arg(i));
        patterns->addButton(Option2[i], i);
        row->addWidget(Option2[i]);
    }
    // Keeps exactly one of the two buttons enabled: 2 starts a pattern sort, 3 belongs to the free
    // sort.
    auto follow = [this] {
        const bool free = Option2[4]->isChecked();
        CSCmdBtn1[2]->setEnabled(!free);
        CSCmdBtn1[3]->setEnabled(free);
    };
    // Connected before the first setChecked, so that call already sets both buttons. toggled also
    // fires for changes made in code, which covers the choice readWindowSettings restores.
    for (QRadioButton* b : Option2) connect(b, &QRadioButton::toggled, this, follow);
    Option2[0]->setChecked(true);
    row->addWidget(CSCmdBtn1[2]);
    row->addWidget(CSCmdBtn1[3]);
    row->addWidget(new QLabel(QStringLiteral("※A～Cパターンは[項目設定]の順に並び替えます。"), frame));
    row->addStretch();
    col->addWidget(frame);
    vaSpread2[1] = new grid::SpreadGrid(panel);
    vaSpread2[1]->setObjectName(QStringLiteral("vaSpread2_1"));
    col->addWidget(vaSpread2[1], 1);
    return panel;
}

void kl_03::setupSettingsGrids()
{
    // Row 1 holds the hidden flag, row 2 the title and the rows from 3 on the choices of an item;
    // each column is one item.
    grid::SpreadGrid* items = vaSpread2[0];
    items->SetMaxCols(memoprice::kItemSettingsColumns);
    items->SetMaxRows(memoprice::kItemSettingsRows);
    items->SetColWidth(0, 8);
    items->SetText(0, 1, vb::Variant(QStringLiteral("非表示")));
    items->SetText(0, 2, vb::Variant(QStringLiteral("タイトル")));
    // The labels count the choices, not the rows: row 3 is labelled 1.
    for (int r = 3; r <= memoprice::kItemSettingsRows; ++r) items->SetText(0, r, vb::Variant(QString::number(r - 2)));
    for (int c = 1; c <= memoprice::kItemSettingsColumns; ++c) {
        items->SetHeaderText(c, 0, QStringLiteral("第%1項目").arg(c));
        items->SetColWidth(c, 16);
    }
    // -1 stands for all columns or all rows. The edit type first covers the whole grid, and rows 1
    // and 2 then get their own types; the other way round it would overwrite them.
    items->SetCol(-1);
    items->SetRow(-1);
    items->SetCellType(grid::kTypeEdit);
    items->SetEditMaxLength(30);
    items->SetRow(1);
    items->SetCellType(grid::kTypeCheck);
    items->SetTypeCenter(true);
    items->SetRow(2);
    items->SetCellType(grid::kTypeCombo);
    // The list offers the one title the code treats specially, and an editable cell still takes
    // other titles.
    items->SetComboEditable(true);
    items->SetComboList(QStringLiteral("課税用途区分"));
    // Items start out hidden: SS_INIT hides a column whose flag reads 1.
    for (int c = 1; c <= memoprice::kItemSettingsColumns; ++c) items->SetText(c, 1, vb::Variant(QStringLiteral("1")));

    grid::SpreadGrid* patterns = vaSpread2[1];
    patterns->SetMaxCols(memoprice::kSortPatternColumns);
    patterns->SetMaxRows(memoprice::kSortPatternRows);
    const char16_t* heads[] = {u"Ａパターン", u"昇順降順", u"Bパターン", u"昇順降順", u"Cパターン", u"昇順降順"};
    QString keys;
    // Offers the ten items by their numbers, not by the titles given in the item settings,
    // followed by the four prices and the two ratios.
    for (int n = 1; n <= memoprice::kItemColumnCount; ++n) keys += QStringLiteral("第%1項目\t").arg(n);
    keys += QStringLiteral("今回標準価格A\t前回標準価格B\t今回鑑定価格C\t前回鑑定価格D\tA/B\tC/D");
    for (int c = 1; c <= memoprice::kSortPatternColumns; ++c) {
        patterns->SetHeaderText(c, 0, QString::fromUtf16(heads[c - 1]));
        // Odd columns hold a sort key and even ones its direction, so columns 1 and 2 make pattern
        // A and 5 and 6 pattern C.
        patterns->SetColWidth(c, c % 2 == 1 ? 16 : 9);
        patterns->SetCol(c);
        patterns->SetRow(-1);
        patterns->SetCellType(grid::kTypeCombo);
        // The leading tab gives an empty first entry, with which a key or direction can be taken
        // out again.
        patterns->SetComboList(c % 2 == 1 ? QStringLiteral("\t") + keys : QStringLiteral("\t昇順\t降順"));
    }
}

// The first four columns, the serial number and the three parts of the site number, are locked;
// the prices and ranks in 5 to 8 are not. Column 2 is the only text column. The grid starts
// without rows.
void kl_03::setupRankGrid()
{
    vaSpread1Rank->SetMaxCols(8);
    vaSpread1Rank->SetMaxRows(0);
    const char16_t* heads[] = {
        u"整理番号", u"標準宅地", u"番", u"号", u"（今回メモ）標準価格Ａ", u"（前回）　　標準価格Ｂ",
        u"今回順位", u"前回順位"};
    for (int c = 1; c <= 8; ++c) {
        vaSpread1Rank->SetHeaderText(c, 0, QString::fromUtf16(heads[c - 1]));
        vaSpread1Rank->SetCol(c);
        vaSpread1Rank->SetRow(-1);
        vaSpread1Rank->SetCellType(c == 2 ? grid::kTypeEdit : grid::kTypeNumber);
        vaSpread1Rank->SetLock(c <= 4);
    }
}

// --- views ------------------------------------------------------------------------

void kl_03::SSCommand1_Click(int index)
{
    if (index < 0 || index > 3) return;
    pickList_->Close();
    for (int i = 0; i < 4; ++i) {
        SSCommand1[i]->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: black; padding: 3px 10px; }")
                                         .arg(cssColour(kViewButton)));
        // Four buttons share three panels: view 3 uses panel 0, as view 0 does. The chosen panel
        // is shown after the loop, because the pass for button 3 hides panel 0 again.
        SSPanel1[i == 3 ? 0 : i]->hide();
    }
    SSCommand1[index]->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: black; padding: 3px 10px; }").arg(cssColour(kViewChosen)));
    SSPanel1[index == 3 ? 0 : index]->show();
    if (index == 0 || index == 3) {
        // Applied at each return to the list, since the item settings may have been edited in the
        // meantime.
        SS_INIT();
        // The two list views differ only in where the grid is scrolled: to the prices from column
        // 6 or to the time-point columns from 39.
        vaSpread1->SetLeftCol(index == 0 ? 6 : 39);
    }
}

void kl_03::SS_INIT()
{
    grid::SpreadGrid* items = vaSpread2[0];
    for (int n = 1; n <= memoprice::kItemColumnCount; ++n) {
        // Item 1 stands in grid column 19 and item 10 in column 28.
        const int col = 18 + n;
        vaSpread1->SetCol(col);
        vaSpread1->SetRow(-1);
        // With row -1 the flag applies to the whole column. An empty flag reads as 0 and shows the
        // column.
        vaSpread1->SetColHidden(vb::Val(settingsText(0, n, 1)) == 1);
        const QString title = settingsText(0, n, 2);
        vaSpread1->SetHeaderText(col, 0, title.isEmpty() ? QStringLiteral("第%1項目").arg(n) : title);
        QString list;
        for (int r = 3; r <= items->MaxRows(); ++r) {
            const QString choice = settingsText(0, n, r);
            // Blank rows are skipped. Each choice brings its own tab in front, so a filled list
            // begins with an empty entry that can clear the cell.
            if (!vb::Trim(choice).isEmpty()) list += QLatin1Char('\t') + choice;
        }
        vaSpread1->SetCol(col);
        vaSpread1->SetRow(-1);
        vaSpread1->SetComboList(list);
    }
}

QString kl_03::settingsText(int index, int col, int row) const { return kelst::CellText(*vaSpread2[index], col, row); }

// Keeps blank rows, unlike the list built in SS_INIT, so the position always tells the settings
// row: position 0 is row 3.
QStringList kl_03::itemChoices(int item) const
{
    QStringList choices;
    for (int r = 3; r <= vaSpread2[0]->MaxRows(); ++r) choices << settingsText(0, item, r);
    return choices;
}

// The sheet arrays count from 0 with the row first, the grid from 1 with the column first:
// itemSettings[1][4] goes to column 5, row 2. filling_ is not set here; a caller whose fill must
// not count as an edit sets it around the call.
void kl_03::fillSettingsGrids(const memoprice::MemoSheet& sheet)
{
    for (int r = 1; r <= memoprice::kItemSettingsRows; ++r)
        for (int c = 1; c <= memoprice::kItemSettingsColumns; ++c)
            vaSpread2[0]->SetText(c, r, vb::Variant(sheet.itemSettings[r - 1][c - 1]));
    for (int r = 1; r <= memoprice::kSortPatternRows; ++r)
        for (int c = 1; c <= memoprice::kSortPatternColumns; ++c)
            vaSpread2[1]->SetText(c, r, vb::Variant(sheet.sortPatterns[r - 1][c - 1]));
}

// Counterpart of fillSettingsGrids with the same shift of indexes. It overwrites the two settings
// tables of the given sheet and leaves its rows alone.
void kl_03::readSettingsGrids(memoprice::MemoSheet& sheet) const
{
    for (int r = 1; r <= memoprice::kItemSettingsRows; ++r)
        for (int c = 1; c <= memoprice::kItemSettingsColumns; ++c) {
            const QString t = settingsText(0, c, r);
            // The hidden flag is brought to "1" or empty, so a cell reading "0" is stored as
            // empty; titles and choices pass unchanged.
            sheet.itemSettings[r - 1][c - 1] = r == 1 ? (vb::Val(t) == 1 ? QStringLiteral("1") : QString()) : t;
        }
    for (int r = 1; r <= memoprice::kSortPatternRows; ++r)
        for (int c = 1; c <= memoprice::kSortPatternColumns; ++c)
            sheet.sortPatterns[r - 1][c - 1] = settingsText(1, c, r);
}

// Copies four texts of row2 into the detail strip; row1 is only tested for 0. The grid columns do
// not follow the Text1 order: 16 and 17 come first, then 14 and 15.
void kl_03::line_color(int row1, int row2)
{
    // Without a usable row the strip keeps the texts it had.
    if (row1 == 0 || row2 == 0 || row2 > vaSpread1->MaxRows()) return;
    Text1[0]->setText(cellText(16, row2));
    Text1[1]->setText(cellText(17, row2));
    Text1[2]->setText(cellText(14, row2));
    Text1[3]->setText(cellText(15, row2));
}

// --- municipality pick list ------------------------------------------------------

QString kl_03::mst_name(int index) const { return kl_mst::PickListMasterPath(index); }

QString kl_03::PickListFile() const { return pickList_->MasterPath(); }

int kl_03::PickListOwner() const { return pickList_->Owner(); }

// --- window settings -------------------------------------------------------------

void kl_03::readWindowSettings()
{
    const QString ini = kelstIni();
    const QString section = QStringLiteral("KL_03");
    for (int i = 0; i < 3; ++i) {
        const QString v = ZkGlobal::ReadIniString(section, QStringLiteral("Option1(%1)").arg(i), ini);
        // A stored False is not applied: the groups are exclusive, so checking one button clears
        // the others. Were several stored as true, the last would win.
        if (!v.isEmpty() && readsTrue(v)) Option1[i]->setChecked(true);
    }
    for (int i = 0; i < 5; ++i) {
        const QString v = ZkGlobal::ReadIniString(section, QStringLiteral("Option2(%1)").arg(i), ini);
        if (!v.isEmpty() && readsTrue(v)) Option2[i]->setChecked(true);
    }
    const QString freeze = ZkGlobal::ReadIniString(section, QStringLiteral("Combo1"), ini);
    // A text that is not in the list leaves the current entry.
    if (!freeze.isEmpty()) Combo1->setCurrentText(freeze);
    const QString quick = ZkGlobal::ReadIniString(section, QStringLiteral("Combo2"), ini);
    Combo2->setCurrentText(quick.isEmpty() ? QStringLiteral("標準宅地番号") : quick);
    // No signal comes when the entry stays the same, so the button is set directly as well.
    CSCmdBtn1[6]->setEnabled(Combo2->currentText() == QStringLiteral("自由並替"));
}

// Section and key names must match readWindowSettings. Every button of a group is written, not
// just the checked one, so the previous choice is replaced by False and a single True remains.
void kl_03::writeWindowSettings()
{
    const QString ini = kelstIni();
    const QString section = QStringLiteral("KL_03");
    for (int i = 0; i < 3; ++i)
        ZkGlobal::WriteIniString(section, QStringLiteral("Option1(%1)").arg(i), ini,
                                 trueFalse(Option1[i]->isChecked()));
    for (int i = 0; i < 5; ++i)
        ZkGlobal::WriteIniString(section, QStringLiteral("Option2(%1)").arg(i), ini,
                                 trueFalse(Option2[i]->isChecked()));
    ZkGlobal::WriteIniString(section, QStringLiteral("Combo1"), ini, Combo1->currentText());
    ZkGlobal::WriteIniString(section, QStringLiteral("Combo2"), ini, Combo2->currentText());
}
