/*
 * Runs the memo price print dialog: the user ticks municipalities in vaSpread1, picks a report
 * style and options on four tab pages, and starts a run from the toolbar or a button. Disp fills
 * the grid from the title file and restores stored options; Form_Unload writes options back.
 * PRN_MAIN produces a report per ticked municipality, through the price list printer or a function
 * in OtherReports, while PRN_MAIN2 gathers selected sites of the ticked municipalities into one
 * list. kl_SEIRI renumbers site records and prints nothing. The print runs share the tick grid and
 * the appraiser names held in members.
 */
#include "pricelist/kl_prn_03.h"

#include "common/database_access.h"
#include "common/era_text.h"
#include "common/file_dialogs.h"
#include "common/lookup_helpers.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "common/value_conversion.h"
#include "masters/code_lists.h"
#include "memoprice/memo_files.h"
#include "platform/controls/number_field.h"
#include "platform/fs/path.h"
#include "platform/controls/text_field.h"
#include "platform/grid/spread_grid.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "pricelist/appraisal_price_list.h"
#include "pricelist/price_list_layout.h"
#include "pricelist/print_run.h"
#include "print/PrinterOpt.h"
#include "shell/kelst_work_files.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Section name of the stored options; changing it makes the options already stored unreachable.
const QString kSection = QStringLiteral("kl_prn_03");

// Pads the index to two digits, so key2("Check1", 6) gives Check1_06. Stored settings are found by
// this spelling, so the width must stay 2.
QString key2(const char* base, int index) { return QString::fromLatin1(base) + QStringLiteral("_%1").arg(index, 2, 10, QLatin1Char('0')); }

// Returns the index of the checked button, or -1 if none is checked. That index goes into the
// settings file, and ReportStyle adds 1 to it, so the order of the buttons in a group is part of
// the stored format.
template <std::size_t N>
int selected(const std::array<QRadioButton*, N>& group)
{
    for (std::size_t i = 0; i < N; ++i)
        if (group[i] && group[i]->isChecked()) return static_cast<int>(i);
    return -1;
}

// Reverse of selected(): an empty entry leaves the choice made in buildLayout, and a number
// outside the group, such as the -1 written when nothing was checked, is ignored. Checking an
// Option1 button this way can also fire onStyleSelected through the toggled signal.
template <std::size_t N>
void select(const std::array<QRadioButton*, N>& group, const QString& stored)
{
    if (stored.isEmpty()) return;
    const int i = static_cast<int>(vb::roundHalfEven(vb::Val(stored)));
    if (i >= 0 && i < static_cast<int>(N) && group[i]) group[i]->setChecked(true);
}

int checkValue(const QCheckBox* c) { return c && c->isChecked() ? 1 : 0; }

// Treats a nonzero stored number as ticked. An empty entry keeps the state the box already has, so
// a first start shows the defaults of buildLayout.
void restoreCheck(QCheckBox* c, const QString& stored)
{
    if (c && !stored.isEmpty()) c->setChecked(vb::Val(stored) != 0);
}

// Database fields may hold Null. This helper and numberOf replace Null before converting, so the
// readers below can take a field without testing it first.
QString textOf(const vb::Variant& v) { return vb::CStr(DAV_EVI::NullToEmpty(v)); }
double numberOf(const vb::Variant& v) { return vb::CDbl(DAV_EVI::NullToNumber(v)); }

}  // namespace

// buildLayout must come before the centring, since it sets the window size used there. On an
// available area 1920 wide starting at 0, a width of 1040 gives the left edge 0 + (1920 - 1040) /
// 2 = 440. Without a primary screen no position is set.
kl_prn_03::kl_prn_03(QWidget* parent) : QDialog(parent), kit_(this, 0)
{
    // objectName() is handed on as the report key in Options(), as callerName in PRN_MAIN and to
    // PrinterOpt::Open, so the printer settings and the reports refer to the same name.
    setObjectName(kSection);
    setWindowTitle(QStringLiteral("【メモ価格印刷】"));
    buildLayout();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->availableGeometry();
        move(s.left() + (s.width() - width()) / 2, s.top() + (s.height() - height()) / 2);
    }
}

// Saving here works because the child controls are still alive: Qt deletes them in the base class
// destructor, which runs after this body.
kl_prn_03::~kl_prn_03() { Form_Unload(); }

void kl_prn_03::Open()
{
    kl_prn_03 dialog;
    dialog.Disp();
}

void kl_prn_03::buildLayout()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->setSpacing(4);

    SSActiveToolBars1 = new QToolBar(this);
    SSActiveToolBars1->setObjectName(QStringLiteral("SSActiveToolBars1"));
    SSActiveToolBars1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The second string is both the action's object name and the command compared in
    // HandleToolbarCommand, so an id has to be changed in both places. The findChild call below
    // relies on the spreadsheet id as well.
    const std::pair<const char16_t*, const char16_t*> tools[] = {
        {u"戻る", u"ID_戻る"},       {u"印刷設定", u"ID_印刷設定"}, {u"印刷", u"ID_印刷"},
        {u"プレビュー", u"ID_プレビュー"}, {u"PDF出力", u"ID_PDF出力"}, {u"エクセル出力", u"ID_エクセル出力"}};
    for (const auto& [caption, id] : tools) {
        if (!SSActiveToolBars1->actions().isEmpty()) SSActiveToolBars1->addSeparator();
        QAction* a = SSActiveToolBars1->addAction(QString::fromUtf16(caption));
        const QString toolId = QString::fromUtf16(id);
        a->setObjectName(toolId);
        connect(a, &QAction::triggered, this, [this, toolId] { HandleToolbarCommand(toolId); });
    }
    // The spreadsheet export is another subsystem's; offered once it is there.
    SSActiveToolBars1->findChild<QAction*>(QStringLiteral("ID_エクセル出力"))
        ->setEnabled(static_cast<bool>(pricelist::OtherReports().exportPriceList));
    layout->addWidget(SSActiveToolBars1);

    auto* titlePanel = new QLabel(QStringLiteral("メモ価格印刷"), this);
    titlePanel->setObjectName(QStringLiteral("Label3"));
    titlePanel->setStyleSheet(QStringLiteral("QLabel { background: #000080; color: white; font-weight: bold; padding: 4px 8px; }"));
    layout->addWidget(titlePanel);

    auto* main = new QFrame(this);
    main->setObjectName(QStringLiteral("SSPanel1"));
    auto* mainLayout = new QHBoxLayout(main);

    // The number passed here selects the case in CSCmdBtn1_Click. It is captured by value because
    // the click handler outlives this call.
    auto makeButton = [this](int index, const QString& caption, QWidget* parent) {
        CSCmdBtn1[index] = new QPushButton(caption, parent);
        CSCmdBtn1[index]->setObjectName(QStringLiteral("CSCmdBtn1_%1").arg(index));
        connect(CSCmdBtn1[index], &QPushButton::clicked, this, [this, index] { CSCmdBtn1_Click(index); });
        return CSCmdBtn1[index];
    };

    // Left: the municipalities and the price time point.
    auto* left = new QVBoxLayout;
    auto* note = new QLabel(QStringLiteral("※印刷したい市区町村に印をつけて下さい。"), main);
    note->setObjectName(QStringLiteral("Label1_3"));
    left->addWidget(note);
    vaSpread1 = new grid::SpreadGrid(main);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    vaSpread1->SetMaxCols(7);
    vaSpread1->SetMaxRows(0);
    // Slot 0 of both arrays is filler, so that the index equals the grid's column number, 1 to 7.
    const char16_t* heads[] = {u"", u"印", u"ｺｰﾄﾞ", u"市区町村", u"コード", u"分科会", u"開始", u"終了"};
    const double widths[] = {0, 3, 5, 12, 5, 12, 5, 5};
    for (int c = 1; c <= 7; ++c) {
        vaSpread1->SetHeaderText(c, 0, QString::fromUtf16(heads[c]));
        vaSpread1->SetColWidth(c, widths[c]);
        vaSpread1->SetCol(c);
        // Row -1 addresses the whole column. The grid has no rows at this point, so type and lock
        // are set per column for the rows load_kl_01 adds.
        vaSpread1->SetRow(-1);
        vaSpread1->SetCellType(c == 1 ? grid::kTypeCheck : grid::kTypeEdit);
        // Columns 2 to 5 come from the title file and stay read-only; the tick in column 1 and the
        // page range in columns 6 and 7 are left to the user.
        vaSpread1->SetLock(c >= 2 && c <= 5);
    }
    left->addWidget(vaSpread1, 1);
    auto* ticks = new QHBoxLayout;
    ticks->addWidget(makeButton(1, QStringLiteral("全ON"), main));
    ticks->addWidget(makeButton(2, QStringLiteral("全OFF"), main));
    auto* pages = new QLabel(QStringLiteral("頁指定をしなければ、全ての宅地を印刷します。"), main);
    pages->setObjectName(QStringLiteral("Label1_0"));
    ticks->addWidget(pages, 1);
    left->addLayout(ticks);

    auto* time = new QHBoxLayout;
    auto* timeLabel = new QLabel(QStringLiteral("価格時点"), main);
    timeLabel->setObjectName(QStringLiteral("Label1_2"));
    time->addWidget(timeLabel);
    ImNumber1[0] = new controls::NumberField(main);
    ImNumber1[0]->setObjectName(QStringLiteral("ImNumber1_0"));
    ImNumber1[0]->SetFormat(QStringLiteral("##0"));
    ImNumber1[0]->SetRange(0, 999);
    ImNumber1[0]->setFixedWidth(48);
    time->addWidget(ImNumber1[0]);
    ImText1[0] = new controls::TextField(false, main);
    ImText1[0]->setObjectName(QStringLiteral("ImText1_0"));
    ImText1[0]->setFixedWidth(80);
    time->addWidget(ImText1[0]);
    ImNumber1[1] = new controls::NumberField(main);
    ImNumber1[1]->setObjectName(QStringLiteral("ImNumber1_1"));
    ImNumber1[1]->SetFormat(QStringLiteral("#0"));
    ImNumber1[1]->SetRange(0, 99);
    ImNumber1[1]->setFixedWidth(40);
    time->addWidget(ImNumber1[1]);
    auto* timeEnd = new QLabel(QStringLiteral("年１月１日"), main);
    timeEnd->setObjectName(QStringLiteral("Label1_4"));
    time->addWidget(timeEnd);
    time->addStretch();
    left->addLayout(time);
    List1 = new QListWidget(main);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setStyleSheet(QStringLiteral("QListWidget { background: #008080; color: white; }"));
    List1->hide();
    List1->setMaximumHeight(160);
    left->addWidget(List1);
    for (int i = 0; i < 2; ++i) {
        connect(ImNumber1[i], &controls::NumberField::GotFocus, this, [this, i] { numberGotFocus(i); });
        connect(ImNumber1[i], &controls::NumberField::KeyDown, this, [this, i](int& key, int) { numberKeyDown(i, key); });
    }
    connect(List1, &QListWidget::itemClicked, this, [this] { listClicked(); });

    vaSpread2 = new grid::SpreadGrid(main);
    vaSpread2->setObjectName(QStringLiteral("vaSpread2"));
    vaSpread2->SetMaxCols(11);
    vaSpread2->SetMaxRows(0);
    // Kept hidden: it is a work grid that PRN_MAIN passes to the price list printer and PRN_MAIN2
    // fills with one row per collected site.
    vaSpread2->hide();
    vaSpread3 = new grid::SpreadGrid(main);
    vaSpread3->setObjectName(QStringLiteral("vaSpread3"));
    vaSpread3->SetMaxCols(11);
    vaSpread3->SetMaxRows(0);
    vaSpread3->hide();
    mainLayout->addLayout(left, 5);

    // Right: the four tab pages, one width whichever is shown.
    auto* rightPanel = new QWidget(main);
    rightPanel->setFixedWidth(470);
    auto* right = new QVBoxLayout(rightPanel);
    right->setContentsMargins(0, 0, 0, 0);
    auto* tabs = new QHBoxLayout;
    tabs->setSpacing(2);
    const char16_t* tabCaptions[] = {u"印刷", u"検討対象", u"オプション", u"設定"};
    for (int i = 0; i < 4; ++i) {
        TabTitle[i] = new QPushButton(QString::fromUtf16(tabCaptions[i]), main);
        TabTitle[i]->setObjectName(QStringLiteral("TabTitle_%1").arg(i));
        connect(TabTitle[i], &QPushButton::clicked, this, [this, i] { TabTitle_Click(i); });
        tabs->addWidget(TabTitle[i]);
    }
    right->addLayout(tabs);
    for (int i = 0; i < 4; ++i) {
        SSPanel2[i] = new QFrame(main);
        SSPanel2[i]->setObjectName(QStringLiteral("SSPanel2_%1").arg(i));
        SSPanel2[i]->setFrameShape(QFrame::StyledPanel);
        right->addWidget(SSPanel2[i], 1);
    }

    // Builds one exclusive radio group. The captions must not outnumber the slots of the array
    // passed in. Checking the first button ensures that selected() finds a choice before a setting
    // is restored.
    auto radioGroup = [this](auto& group, QWidget* parent, std::initializer_list<const char16_t*> captions,
                             const char* name, QBoxLayout* into) {
        auto* buttons = new QButtonGroup(this);
        int i = 0;
        for (const char16_t* c : captions) {
            group[i] = new QRadioButton(QString::fromUtf16(c), parent);
            group[i]->setObjectName(QStringLiteral("%1_%2").arg(QString::fromLatin1(name)).arg(i));
            buttons->addButton(group[i], i);
            into->addWidget(group[i]);
            ++i;
        }
        group[0]->setChecked(true);
    };
    auto frame = [](const QString& caption, const char* name, QWidget* parent) {
        auto* box = new QGroupBox(caption, parent);
        box->setObjectName(QString::fromLatin1(name));
        return box;
    };
    auto check = [](const QString& caption, const QString& name, QWidget* parent) {
        auto* c = new QCheckBox(caption, parent);
        c->setObjectName(name);
        return c;
    };

    // Tab 0 "印刷".
    {
        auto* page = new QVBoxLayout(SSPanel2[0]);
        auto* f1 = frame(QStringLiteral("印刷スタイル"), "Frame1", SSPanel2[0]);
        auto* f1l = new QVBoxLayout(f1);
        f1l->setSpacing(1);
        radioGroup(Option1, f1,
                   {u"(様式１)担当鑑定メモ価格", u"(様式２)担当鑑定メモ価格一覧表", u"(様式３)分科会別鑑定メモ価格一覧表",
                    u"(様式４)全体鑑定メモ価格一覧表", u"(様式５)最終鑑定メモ価格一覧表", u"検討対象価格一覧表（全区分）",
                    u"検討対象価格一覧表（接点標準宅地）", u"鑑定価格一覧表（メモ価格用）香原県",
                    u"鑑定価格一覧表（メモ価格用）築浦県", u"鑑定価格一覧表（最終検討用）築浦県",
                    u"鑑定価格一覧表（最終価格用）香原県", u"R9鑑定評価価格一覧表(メモ価格用)",
                    u"鑑定価格一覧表（メモ価格用）沢見県", u"鑑定価格一覧表（最終価格用）沢見県",
                    u"R9鑑定評価価格一覧表(最終価格用)", u"時点修正率一覧表"},
                   "Option1", f1l);
        // This and the first button's default are set before the toggled signals are connected
        // below. onStyleSelected uses Fram_Sawami and Check1[8], which are created on later pages,
        // so it must not run while this page is being built.
        Option1[14]->setChecked(true);
        // Reports of other subsystems are offered once they are part of the program.
        const bool study = static_cast<bool>(pricelist::OtherReports().studyPriceList);
        // Buttons 5, 6 and 15 stand for styles 6, 7 and 16 in PRN_MAIN, which passes them to
        // functions in OtherReports. Disabling a button does not uncheck it, so a restored choice
        // can still be a disabled style; PRN_MAIN tests the function again before calling it.
        Option1[5]->setEnabled(study);
        Option1[6]->setEnabled(study);
        Option1[15]->setEnabled(static_cast<bool>(pricelist::OtherReports().timeCorrectionRateList));
        Check6 = check(QStringLiteral("不動産鑑定士名は、全員出力(表題入力)"), QStringLiteral("Check6"), f1);
        f1l->addWidget(Check6);
        Check9[0] = check(QStringLiteral("意見欄に鑑定士名を印刷する"), QStringLiteral("Check9_0"), f1);
        f1l->addWidget(Check9[0]);
        page->addWidget(f1);
        auto* f2 = frame(QStringLiteral("出力様式（様式１～５）"), "Frame2", SSPanel2[0]);
        auto* f2l = new QVBoxLayout(f2);
        auto* parts = new QHBoxLayout;
        radioGroup(Option2, f2, {u"両方印刷", u"（１）価格のみ", u"（２）調書のみ"}, "Option2", parts);
        f2l->addLayout(parts);
        Check3 = check(QStringLiteral("検討対象データを印刷する"), QStringLiteral("Check3"), f2);
        f2l->addWidget(Check3);
        page->addWidget(f2);
        page->addStretch();
        for (int i = 0; i < 16; ++i)
            connect(Option1[i], &QRadioButton::toggled, this, [this, i](bool on) {
                if (on) onStyleSelected(i);
            });
    }
    // Tab 1 "検討対象".
    {
        auto* page = new QVBoxLayout(SSPanel2[1]);
        auto* f7 = frame(QStringLiteral("印刷区分選択"), "Frame7", SSPanel2[1]);
        auto* f7l = new QVBoxLayout(f7);
        // The boxes are created up to kRowKindCount, while restoreOptions and Form_Unload count to
        // a fixed 9; the numbers must agree if a row kind is added.
        for (int i = 0; i < pricelist::kRowKindCount; ++i) {
            Check2[i] = check(QStringLiteral("　") + pricelist::RowKinds()[i], QStringLiteral("Check2_%1").arg(i), f7);
            f7l->addWidget(Check2[i]);
        }
        auto* b1 = new QHBoxLayout;
        b1->addWidget(makeButton(3, QStringLiteral("全ON"), f7));
        b1->addWidget(makeButton(4, QStringLiteral("全OFF"), f7));
        f7l->addLayout(b1);
        auto* b2 = new QHBoxLayout;
        b2->addWidget(makeButton(5, QStringLiteral("印刷開始"), f7));
        b2->addWidget(makeButton(6, QStringLiteral("プレビュー"), f7));
        f7l->addLayout(b2);
        const bool study = static_cast<bool>(pricelist::OtherReports().studyPriceList);
        CSCmdBtn1[5]->setEnabled(study);
        CSCmdBtn1[6]->setEnabled(study);
        page->addWidget(f7);
        page->addStretch();
    }
    // Tab 2 "オプション".
    {
        auto* page = new QGridLayout(SSPanel2[2]);
        auto* f12 = frame(QStringLiteral("時点修正一覧表の備考欄"), "Frame12", SSPanel2[2]);
        auto* f12l = new QHBoxLayout(f12);
        radioGroup(Option8, f12, {u"印刷しない", u"価格を印刷", u"備考を印刷"}, "Option8", f12l);
        page->addWidget(f12, 0, 0, 1, 2);
        auto* f9 = frame(QStringLiteral("その他"), "Frame9", SSPanel2[2]);
        auto* f9l = new QVBoxLayout(f9);
        Check1[8] = check(QStringLiteral("備考欄、意見欄を印字しない"), QStringLiteral("Check1_8"), f9);
        Check1[7] = check(QStringLiteral("(2)調書の宅地番号は半角で印刷する。"), QStringLiteral("Check1_7"), f9);
        // Hidden from the user, yet its value is still restored and saved together with Check1[6]
        // and Check1[8].
        Check1[7]->hide();
        f9l->addWidget(Check1[8]);
        const char16_t* c5[] = {u"建蔽率，容積率は両方印刷する。", u"容積率は基準を印刷する。", u"構造は印刷しない。"};
        for (int i = 0; i < 3; ++i) {
            Check5[i] = check(QString::fromUtf16(c5[i]), QStringLiteral("Check5_%1").arg(i), f9);
            f9l->addWidget(Check5[i]);
        }
        page->addWidget(f9, 1, 0, 1, 2);
        auto* f8 = frame(QStringLiteral("形状比（２調書）"), "Frame8", SSPanel2[2]);
        auto* f8l = new QHBoxLayout(f8);
        radioGroup(Option6, f8, {u"印刷する", u"印刷しない"}, "Option6", f8l);
        page->addWidget(f8, 2, 0);
        auto* f5 = frame(QStringLiteral("用途区分の印刷"), "Frame5", SSPanel2[2]);
        auto* f5l = new QVBoxLayout(f5);
        radioGroup(Option5, f5, {u"印刷する", u"印刷しない", u"課税用途区分で印刷する"}, "Option5", f5l);
        page->addWidget(f5, 2, 1, 2, 1);
        auto* f4 = frame(QStringLiteral("様式２の担当不動産鑑定士名"), "Frame4", SSPanel2[2]);
        auto* f4l = new QHBoxLayout(f4);
        radioGroup(Option4, f4, {u"印刷する", u"印刷しない"}, "Option4", f4l);
        page->addWidget(f4, 3, 0);
        auto* f3 = frame(QStringLiteral("様式２のタイトル"), "Frame3", SSPanel2[2]);
        auto* f3l = new QHBoxLayout(f3);
        radioGroup(Option3, f3, {u"通常", u"鑑定価格一覧表"}, "Option3", f3l);
        page->addWidget(f3, 4, 0);
        auto* f6 = frame(QStringLiteral("抽出印刷"), "Frame6", SSPanel2[2]);
        auto* f6l = new QVBoxLayout(f6);
        // Of the print runs, PRN_MAIN2 alone looks at these three boxes; it is started by the two
        // buttons below.
        const char16_t* c1[] = {u"基準宅地", u"大代表標準地", u"代表　　標準地"};
        for (int i = 0; i < 3; ++i) {
            Check1[i] = check(QString::fromUtf16(c1[i]), QStringLiteral("Check1_%1").arg(i), f6);
            f6l->addWidget(Check1[i]);
        }
        auto* b = new QHBoxLayout;
        b->addWidget(makeButton(7, QStringLiteral("印刷開始 様式（２）"), f6));
        b->addWidget(makeButton(8, QStringLiteral("プレビュー"), f6));
        f6l->addLayout(b);
        page->addWidget(f6, 4, 1, 2, 1);
        Check4 = check(QStringLiteral("基準宅地は､協会ファィル参照する"), QStringLiteral("Check4"), SSPanel2[2]);
        page->addWidget(Check4, 5, 0);
        page->setRowStretch(6, 1);
    }
    // Tab 3 "設定".
    {
        auto* page = new QVBoxLayout(SSPanel2[3]);
        Fram_Sawami = frame(QStringLiteral("沢見県様式用"), "Fram_Sawami", SSPanel2[3]);
        auto* fs = new QHBoxLayout(Fram_Sawami);
        auto* orgLabel = new QLabel(QStringLiteral("団体名"), Fram_Sawami);
        orgLabel->setObjectName(QStringLiteral("Label1_13"));
        fs->addWidget(orgLabel);
        ImText1[4] = new controls::TextField(false, Fram_Sawami);
        ImText1[4]->setObjectName(QStringLiteral("ImText1_4"));
        fs->addWidget(ImText1[4], 1);
        Fram_Sawami->hide();
        page->addWidget(Fram_Sawami);
        auto* f11 = frame(QStringLiteral("タイトル"), "Frame11", SSPanel2[3]);
        auto* f11l = new QGridLayout(f11);
        Check1[6] = check(QStringLiteral("下記タイトルで印刷する"), QStringLiteral("Check1_6"), f11);
        f11l->addWidget(Check1[6], 0, 0, 1, 2);
        const char16_t* titleLabels[] = {u"１枚目：", u"２枚目："};
        for (int i = 0; i < 2; ++i) {
            auto* l = new QLabel(QString::fromUtf16(titleLabels[i]), f11);
            l->setObjectName(i == 0 ? QStringLiteral("Label1_1") : QStringLiteral("Label1_5"));
            f11l->addWidget(l, i + 1, 0);
            ImText1[2 + i] = new controls::TextField(false, f11);
            ImText1[2 + i]->setObjectName(QStringLiteral("ImText1_%1").arg(2 + i));
            f11l->addWidget(ImText1[2 + i], i + 1, 1);
        }
        page->addWidget(f11);
        auto* f10 = frame(QStringLiteral("整理番号"), "Frame10", SSPanel2[3]);
        auto* f10l = new QVBoxLayout(f10);
        radioGroup(Option7, f10, {u"印刷する宅地の順番。", u"整理番号は行番号で印刷する。", u"標準宅地調書の整理番号で印刷する。"},
                   "Option7", f10l);
        auto* b = new QHBoxLayout;
        b->addWidget(makeButton(9, QStringLiteral("整理番号自動割付"), f10));
        b->addWidget(makeButton(10, QStringLiteral("整理番号自動消し"), f10));
        f10l->addLayout(b);
        page->addWidget(f10);
        page->addStretch();
    }
    mainLayout->addWidget(rightPanel);
    layout->addWidget(main, 1);

    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text1->setStyleSheet(QStringLiteral("QLineEdit { color: blue; background: #c0c0c0; }"));
    layout->addWidget(Text1);
    CSMeter1 = new QProgressBar(this);
    CSMeter1->setObjectName(QStringLiteral("CSMeter1"));
    CSMeter1->setTextVisible(true);
    CSMeter1->setMinimum(0);
    CSMeter1->setValue(0);
    layout->addWidget(CSMeter1);

    resize(1040, 720);
    TabTitle_Click(0);
}

// Adjusts the controls that depend on the style. The index is the button's, one less than the
// style number, so 12 and 13 are styles 13 and 14. The organisation name is filled in only when
// blank, so text the user typed survives switching between styles.
void kl_prn_03::onStyleSelected(int index)
{
    Fram_Sawami->hide();
    if (index == 12 || index == 13) {
        Fram_Sawami->show();
        if (ImText1[4]->Text().isEmpty()) ImText1[4]->SetText(QStringLiteral("社団法人　沢見県不動産鑑定士協会"));
    }
    Check1[8]->setEnabled(index != 15);
}

void kl_prn_03::TabTitle_Click(int index)
{
    for (int i = 0; i < 4; ++i) {
        TabTitle[i]->setStyleSheet(QStringLiteral("QPushButton { background: #e0e0e0; color: black; }"));
        SSPanel2[i]->hide();
    }
    TabTitle[index]->setStyleSheet(QStringLiteral("QPushButton { background: #efb516; color: black; }"));
    SSPanel2[index]->show();
}

// The path follows the current data file number at the moment of the call, so options belong to a
// data file. The number must stay the same between Disp and Form_Unload, or the options are saved
// to another folder than the one they were read from.
QString kl_prn_03::dataIni() const
{
    return ZkGlobal::AddTrailingBackslash(kelst::DataFileFolder(kelst::State().CurrentDataFileNumber)) +
           QStringLiteral("Kelst.ini");
}

// Second settings file in the same folder. It takes Check1_06 to Check1_08 and ImText1_02 to
// ImText1_04, while the other options go to Kelst.ini; a key must be read and written through the
// same file.
QString kl_prn_03::layoutIni() const
{
    return ZkGlobal::AddTrailingBackslash(kelst::DataFileFolder(kelst::State().CurrentDataFileNumber)) +
           QStringLiteral("ZkKelst.ini");
}

// Database with the appraisers, the municipalities and the price time point. load_kl_01 reports
// its absence to the user; the other readers return quietly.
QString kl_prn_03::titleFile() const
{
    return fs::resolve(ZkGlobal::AddTrailingBackslash(kelst::DataFileFolder(kelst::State().CurrentDataFileNumber)) +
                       QStringLiteral("kl_01.MDB"));
}

int kl_prn_03::Disp()
{
    load_kl_01();
    restoreOptions();
    List1->hide();
    TabTitle_Click(0);
    return kit_.Show();
}

void kl_prn_03::restoreOptions()
{
    const QString ini = dataIni();
    const QString layout = layoutIni();
    auto read = [&](const QString& key) { return ZkGlobal::ReadIniString(kSection, key, ini); };
    select(Option1, read(QStringLiteral("Option1")));
    select(Option2, read(QStringLiteral("Option2")));
    select(Option3, read(QStringLiteral("Option3")));
    select(Option4, read(QStringLiteral("Option4")));
    select(Option5, read(QStringLiteral("Option5")));
    select(Option6, read(QStringLiteral("Option6")));
    select(Option7, read(QStringLiteral("Option7")));
    for (int i = 0; i < 3; ++i) restoreCheck(Check1[i], read(key2("Check1", i)));
    for (int i = 0; i < 9; ++i) restoreCheck(Check2[i], read(key2("Check2", i)));
    restoreCheck(Check3, read(QStringLiteral("Check3")));
    restoreCheck(Check4, read(QStringLiteral("Check4")));
    for (int i = 0; i < 3; ++i) restoreCheck(Check5[i], read(key2("Check5", i)));
    for (int i = 6; i <= 8; ++i) restoreCheck(Check1[i], ZkGlobal::ReadIniString(kSection, key2("Check1", i), layout));
    select(Option8, read(QStringLiteral("Option8")));
    // Must follow the restore of Option1: selecting button 12 or 13 may put a default into
    // ImText1[4], and the stored text then replaces it.
    for (int i = 2; i <= 4; ++i) ImText1[i]->SetText(ZkGlobal::ReadIniString(kSection, key2("ImText1", i), layout));

    const QString code = ZkGlobal::ReadIniString(QStringLiteral("タイトル価格時点№"), QStringLiteral("JitenNo"), ini);
    const QString era = ZkGlobal::ReadIniString(QStringLiteral("タイトル価格時点"), QStringLiteral("Jiten"), ini);
    const QString year = ZkGlobal::ReadIniString(QStringLiteral("タイトル価格年"), QStringLiteral("JitenNen"), ini);
    if (!code.isEmpty()) ImNumber1[0]->SetValue(vb::Val(code));
    if (!era.isEmpty()) ImText1[0]->SetText(era);
    if (!year.isEmpty()) ImNumber1[1]->SetValue(vb::Val(year));
    // With an era code of 0, KL_01_get derives the time point from the title file. It replaces the
    // era name and the year too, even if those two were stored.
    if (ImNumber1[0]->Value() == 0) KL_01_get();

    restoreCheck(Check6, read(QStringLiteral("Check6")));
    restoreCheck(Check9[0], read(QStringLiteral("Check9_00")));
}

// Stores era code, era name and year under the keys restoreOptions reads. The print runs call it
// before printing as well, so Kelst.ini already holds the values on screen while a report is
// produced.
void kl_prn_03::writeTitleSettings()
{
    const QString ini = dataIni();
    ZkGlobal::WriteIniString(QStringLiteral("タイトル価格時点№"), QStringLiteral("JitenNo"), ini,
                             vb::Variant(ImNumber1[0]->Value()).toText());
    ZkGlobal::WriteIniString(QStringLiteral("タイトル価格時点"), QStringLiteral("Jiten"), ini, ImText1[0]->Text());
    ZkGlobal::WriteIniString(QStringLiteral("タイトル価格年"), QStringLiteral("JitenNen"), ini,
                             vb::Variant(ImNumber1[1]->Value()).toText());
}

void kl_prn_03::Form_Unload()
{
    // A false result ends the unload here and leaves both settings files untouched.
    if (!kit_.Unload()) return;
    const QString ini = dataIni();
    const QString layout = layoutIni();
    // Radio groups are written as the button index and boxes as 0 or 1, the forms that select()
    // and restoreCheck() read.
    auto write = [&](const QString& key, int v) { ZkGlobal::WriteIniString(kSection, key, ini, QString::number(v)); };
    write(QStringLiteral("Option1"), selected(Option1));
    write(QStringLiteral("Option2"), selected(Option2));
    write(QStringLiteral("Option3"), selected(Option3));
    write(QStringLiteral("Option4"), selected(Option4));
    write(QStringLiteral("Option5"), selected(Option5));
    write(QStringLiteral("Option6"), selected(Option6));
    write(QStringLiteral("Option7"), selected(Option7));
    for (int i = 0; i < 9; ++i) write(key2("Check2", i), checkValue(Check2[i]));
    write(QStringLiteral("Check3"), checkValue(Check3));
    write(QStringLiteral("Check4"), checkValue(Check4));
    for (int i = 0; i < 3; ++i) write(key2("Check5", i), checkValue(Check5[i]));
    for (int i = 6; i <= 8; ++i)
        ZkGlobal::WriteIniString(kSection, key2("Check1", i), layout, QString::number(checkValue(Check1[i])));
    write(QStringLiteral("Option8"), selected(Option8));
    for (int i = 2; i <= 4; ++i) ZkGlobal::WriteIniString(kSection, key2("ImText1", i), layout, ImText1[i]->Text());
    writeTitleSettings();
    write(QStringLiteral("Check6"), checkValue(Check6));
    write(QStringLiteral("Check9_00"), checkValue(Check9[0]));
}

// Turns the button index into the style number used by the print code: button 0 is style 1, button
// 14 is style 15. 0 means no selection, and PRN_MAIN skips it. Style 17 has no button; PRN_MAIN
// sets it for the spreadsheet export.
int kl_prn_03::ReportStyle() const
{
    const int i = selected(Option1);
    return i < 0 ? 0 : i + 1;
}

int kl_prn_03::OutputPart() const
{
    if (Option2[1]->isChecked()) return 1;
    if (Option2[2]->isChecked()) return 2;
    return 0;
}

// Collects the control states that hold for a whole run. The caller has to add what depends on the
// municipality or the kind of run: PRN_MAIN sets the names and its own style, PRN_MAIN2 fixes the
// style to 2 and sets the appraiser.
pricelist::PriceListOptions kl_prn_03::Options() const
{
    pricelist::PriceListOptions o;
    o.reportKey = objectName();
    o.style = ReportStyle();
    o.part = OutputPart();
    o.studyRows = Check3->isChecked();
    o.style2PriceTitle = Option3[1]->isChecked();
    o.style2NoAppraiser = Option4[1]->isChecked();
    o.appraiserInOpinion = Check9[0]->isChecked();
    o.serial = static_cast<pricelist::SerialSource>(selected(Option7));
    // The clamp turns a missing selection, -1, into 0 before the cast to the enumeration.
    o.useClass = static_cast<pricelist::UseClassColumn>(std::max(0, selected(Option5)));
    o.noOpinion = Check1[8]->isChecked();
    o.typedTitle = Check1[6]->isChecked();
    o.typedTitle1 = ImText1[2]->Text();
    o.organisation = ImText1[4]->Text();
    o.titleEra = ImText1[0]->Text();
    o.titleYear = static_cast<std::int16_t>(vb::roundHalfEven(ImNumber1[1]->Value()));
    return o;
}

// Gives an untouched cell the same result as blank text, so callers can compare or convert without
// testing for empty or Null.
QString kl_prn_03::cellText(int col, int row) const
{
    vb::Variant v;
    vaSpread1->GetText(col, row, v);
    return v.isEmpty() || v.isNull() ? QString() : v.toText();
}

// Counts the rows whose first cell reads exactly "1". Button 2 writes "0" and new rows have no
// value there, and both count as unticked. The print runs use the same test, so the count matches
// the rows they work on.
int kl_prn_03::tickedRows() const
{
    int n = 0;
    for (int r = 1; r <= vaSpread1->MaxRows(); ++r)
        if (cellText(1, r) == u"1") ++n;
    return n;
}

// ---- title file look-ups ----

void kl_prn_03::load_kl_01()
{
    // Rows are cleared before the checks, so a missing file or a missing main record leaves an
    // empty grid instead of the former list.
    vaSpread1->SetMaxRows(0);
    const QString path = titleFile();
    if (!ZkGlobal::FileExists(path)) {
        ui::MsgBox(QStringLiteral("初期設定を先に行ってください！"), ui::vbExclamation);
        return;
    }
    DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        auto head = db.OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        head->SetIndex(QStringLiteral("IDX1"));
        head->Seek(QStringLiteral("="), {vb::Variant(1.0)});
        if (head->NoMatch()) return;
        titleAppraiser_ = vb::RTrim(textOf(head->Value(QStringLiteral("担当不動産鑑定士"))));
        auto rs = db.OpenRecordset(QStringLiteral("SELECT * FROM サブテーブル１ WHERE 行番号 >= 1 AND 行番号 <= 150 ORDER BY 行番号"),
                                   jet::dbOpenSnapshot);
        int r = 0;
        for (; !rs->IsEOF(); rs->MoveNext()) {
            const double number = numberOf(rs->Value(QStringLiteral("市区町村№")));
            // Lines without a municipality number are passed over, and r advances only for kept
            // ones. Numbers 101, 0 and 205 therefore fill grid rows 1 and 2 without a gap.
            if (number == 0) continue;
            vaSpread1->SetMaxRows(++r);
            vaSpread1->SetText(2, r, vb::Variant(vb::Variant(number).toText()));
            vaSpread1->SetText(3, r, vb::Variant(textOf(rs->Value(QStringLiteral("市区町村")))));
            const double sub = numberOf(rs->Value(QStringLiteral("分科会№")));
            if (sub != 0) vaSpread1->SetText(4, r, vb::Variant(vb::Variant(sub).toText()));
            vaSpread1->SetText(5, r, vb::Variant(textOf(rs->Value(QStringLiteral("分科会")))));
        }
    });
}

// Proposes a price time point one year before the price year in the title file. The era is derived
// again from the Western date, because the earlier year can fall into another era: 令和 2 is 2020,
// the year before begins on 2019/01/01, and that day still belongs to 平成 31. Code and year are set
// together with the name so that the three fields agree.
void kl_prn_03::KL_01_get()
{
    const QString path = titleFile();
    if (!ZkGlobal::FileExists(path)) return;
    QString era;
    double year = 0;
    bool found = false;
    DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        auto head = db.OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        head->SetIndex(QStringLiteral("IDX1"));
        head->Seek(QStringLiteral("="), {vb::Variant(1.0)});
        // This return leaves the lambda alone; found carries the result out to the method.
        if (head->NoMatch()) return;
        found = true;
        era = vb::RTrim(textOf(head->Value(QStringLiteral("価格時点"))));
        year = numberOf(head->Value(QStringLiteral("価格年")));
    });
    if (!found) return;
    const QString western = kelst::FormatYmdWithSlashes(
        kelst::ToGregorianDate(era + QString::number(static_cast<int>(year)) + QStringLiteral("年1月1日")));
    if (western.size() != 10) return;  // no date can be formed: the fields stay
    const QString before = QStringLiteral("%1/01/01").arg(western.left(4).toInt() - 1, 4, 10, QLatin1Char('0'));
    const QString name = DAV_EVI::FormatWarekiDate(before, QStringLiteral("ggg"));
    ImText1[0]->SetText(name);
    ImNumber1[0]->SetValue(DAV_EVI::LookupCodeByName(name));
    ImNumber1[1]->SetValue(vb::Val(DAV_EVI::FormatWarekiDate(before, QStringLiteral("ee"))));
}

// Reads the names for one municipality before it is printed: the title's responsible appraiser
// into titleAppraiser_, and up to ten assessors, joined, into municipalityAppraisers_. If several
// lines carry the same number, the last one by line number wins.
void kl_prn_03::ZpfGetSikuTanto2(double siku_no)
{
    const QString path = titleFile();
    if (!ZkGlobal::FileExists(path)) return;
    DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        auto head = db.OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        head->SetIndex(QStringLiteral("IDX1"));
        head->Seek(QStringLiteral("="), {vb::Variant(1.0)});
        if (head->NoMatch()) return;
        titleAppraiser_ = vb::RTrim(textOf(head->Value(QStringLiteral("担当不動産鑑定士"))));
        auto rs = db.OpenRecordset(QStringLiteral("SELECT * FROM サブテーブル１ WHERE 行番号 >= 1 AND 行番号 <= 150 AND 市区町村№ = ? "
                                                  "ORDER BY 行番号"),
                                   jet::dbOpenSnapshot, {vb::Variant(siku_no)});
        for (; !rs->IsEOF(); rs->MoveNext()) {
            std::array<QString, 10> names;
            for (int i = 0; i < 10; ++i)
                names[i] = textOf(rs->Value(QStringLiteral("担当評価員氏名%1").arg(i + 1, 2, 10, QLatin1Char('0'))));
            municipalityAppraisers_ = pricelist::JoinAppraiserNames(names);
        }
    });
}

// Finds the representative appraiser of a subcommittee by number and name together. The first
// match ends the scan; no match or no title file gives an empty string.
QString kl_prn_03::daihyou_get(double bun_no, const QString& bun_name)
{
    const QString path = titleFile();
    if (!ZkGlobal::FileExists(path)) return QString();
    QString out;
    DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        auto rs = db.OpenRecordset(QStringLiteral("SELECT * FROM サブテーブル２ WHERE 行番号 >= 1 AND 行番号 <= 50 ORDER BY 行番号"),
                                   jet::dbOpenSnapshot);
        for (; !rs->IsEOF(); rs->MoveNext()) {
            // The name must match exactly, not by the database's folding collation.
            if (numberOf(rs->Value(QStringLiteral("分科会№"))) == bun_no &&
                textOf(rs->Value(QStringLiteral("分科会"))) == bun_name) {
                out = textOf(rs->Value(QStringLiteral("代表不動産鑑定士")));
                return;
            }
        }
    });
    return out;
}

// ---- era pick list ----

void kl_prn_03::numberGotFocus(int index)
{
    // Remembers the value on entry as text; numberKeyDown compares with it on Enter to see whether
    // the code was changed.
    ImNumber1[index]->Tag = vb::Variant(ImNumber1[index]->Value()).toText();
    List1->hide();
    // Ownership is cleared first and set again only when the list is shown. For the year field, or
    // without a code file, it stays -1, and numberKeyDown and listClicked then change no field.
    listOwner_ = -1;
    codePath_ = index == 0 ? ZkGlobal::AddTrailingBackslash(kelst::State().CodeFolder) + QStringLiteral("code_001.MDB")
                           : QString();
    if (index != 0) return;
    kl_mst::FillCodeList(List1, codePath_);
    if (!ZkGlobal::FileExists(codePath_)) return;
    listOwner_ = 0;
    List1->show();
}

void kl_prn_03::numberKeyDown(int index, int& keyCode)
{
    // listOwner_ decides here rather than the list's visibility, so paging goes on after
    // listClicked has hidden the list.
    if (listOwner_ < 0) return;
    const int count = List1->count();
    if (keyCode == controls::kKeyPageUp || keyCode == controls::kKeyPageDown) {
        if (count == 0) return;
        int i = List1->currentRow();
        // Steps by 30 entries and stops at the ends: from row 20 of 40, the two keys reach 39 and
        // 0. The new row is applied at once through listClicked.
        i = keyCode == controls::kKeyPageUp ? std::min(count - 1, i + 30) : std::max(0, i - 30);
        List1->setCurrentRow(i);
        listClicked();
        return;
    }
    // On Enter the era name is looked up by the typed code, through index IDX2, and only if the
    // code differs from the one on entry; an unchanged code leaves a name edited by hand alone.
    if (keyCode == controls::kKeyEnter && index == 0 && !codePath_.isEmpty() &&
        vb::Variant(ImNumber1[0]->Value()).toText() != ImNumber1[0]->Tag)
        ImText1[0]->SetText(kl_mst::LookupCodeName(codePath_, ImNumber1[0]->Value(), QStringLiteral("IDX2")));
}

void kl_prn_03::listClicked()
{
    List1->hide();
    const int row = List1->currentRow();
    if (row < 0 || listOwner_ != 0) return;
    // The lookup goes by position: list row 0 is key 1 of index IDX1, so the list must be in that
    // order. The return value is not used; code and name are taken from kelst::State(), which the
    // lookup is relied on to fill.
    kl_mst::LookupCodeName(codePath_, row + 1, QStringLiteral("IDX1"));
    ImNumber1[0]->SetValue(vb::CDbl(kelst::State().LookupCode));
    ImText1[0]->SetText(textOf(kelst::State().LookupName));
}

// ---- commands ----

void kl_prn_03::HandleToolbarCommand(const QString& id)
{
    if (id == u"ID_戻る") {
        close();
    } else if (id == u"ID_印刷設定") {
        PrinterOpt::Open(objectName(), this);
    } else if (id == u"ID_印刷") {
        PRN_MAIN(MduPrint_V7::kPrinter, 0, false);
    } else if (id == u"ID_プレビュー") {
        PRN_MAIN(MduPrint_V7::kPreview, 0, false);
    } else if (id == u"ID_PDF出力") {
        const QString pdf = MduFileOperation::AskPdfFileName(this);
        if (pdf.isEmpty()) return;
        // PRN_MAIN takes the path from the shared state, so it has to be stored before the call.
        // An empty answer from the file dialog ends the command before the state is touched.
        kelst::State().PdfOutputPath = pdf;
        PRN_MAIN(MduPrint_V7::kPdf, 0, false);
    } else if (id == u"ID_エクセル出力") {
        if (pricelist::OtherReports().exportPriceList) PRN_MAIN(MduPrint_V7::kPrinter, 0, true);
    }
}

// Dispatches by the number given to makeButton: 1 and 2 set the ticks of the municipalities, 3 and
// 4 those of the row kinds, 5 and 6 output the study list, 7 and 8 the extracted sites, 9 and 10
// assign or clear serial numbers.
void kl_prn_03::CSCmdBtn1_Click(int index)
{
    switch (index) {
    case 1:
    case 2:
        for (int r = 1; r <= vaSpread1->MaxRows(); ++r)
            vaSpread1->SetText(1, r, vb::Variant(index == 1 ? QStringLiteral("1") : QStringLiteral("0")));
        break;
    case 3:
    case 4:
        for (QCheckBox* c : Check2) c->setChecked(index == 3);
        break;
    case 5:
    case 6: {
        bool any = false;
        for (QCheckBox* c : Check2) any = any || c->isChecked();
        if (!any) {
            ui::MsgBox(QStringLiteral("印刷したい区分に印をつけて下さい！"), ui::vbExclamation | ui::vbOKOnly);
            return;
        }
        PRN_MAIN(index == 5 ? MduPrint_V7::kPrinter : MduPrint_V7::kPreview, 1, false);
        break;
    }
    case 7: PRN_MAIN2(MduPrint_V7::kPrinter); break;
    case 8: PRN_MAIN2(MduPrint_V7::kPreview); break;
    case 9: kl_SEIRI(0); break;
    case 10: kl_SEIRI(1); break;
    default: break;
    }
}

// Produces one report per ticked municipality. kenfg 1 selects the study list limited to the
// ticked row kinds and overrides the selected style; excelOut replaces the style by 17. A
// municipality with missing files is reported and skipped, and the run goes on with the next; a
// missing print form ends it early.
void kl_prn_03::PRN_MAIN(int nPrintKbn, int kenfg, bool excelOut)
{
    const int ticked = tickedRows();
    if (ticked == 0) {
        QApplication::beep();
        ui::MsgBox(QStringLiteral("印刷したい市区町村に印をつけて下さい。"), ui::vbExclamation);
        return;
    }
    const auto kind = static_cast<MduPrint_V7::PrintKind>(nPrintKbn);
    const int part = OutputPart();
    const QString folder = kelst::DataFileFolder(kelst::State().CurrentDataFileNumber);
    // Kept because the loop overwrites the shared path in a PDF run. The path for a municipality
    // is derived from this copy, so additions for one do not pile up in the next, and the state is
    // put back after the loop.
    const QString chosenPdf = kelst::State().PdfOutputPath;
    int pagesOut = 0;
    bool stopped = false;
    for (int r = 1; r <= vaSpread1->MaxRows() && !stopped; ++r) {
        if (cellText(1, r) != u"1") continue;
        const double number = vb::Val(cellText(2, r));
        const QString name = cellText(3, r);
        const double subNumber = vb::Val(cellText(4, r));
        const QString subName = cellText(5, r);
        std::int16_t first = static_cast<std::int16_t>(vb::Val(cellText(6, r)));
        std::int16_t last = static_cast<std::int16_t>(vb::Val(cellText(7, r)));
        // Must run before the options are filled: it refreshes titleAppraiser_ and
        // municipalityAppraisers_, used further down for this municipality.
        ZpfGetSikuTanto2(number);

        // Both files are tested before skipping, so the user learns of both gaps in one pass.
        const bool sites = ZkGlobal::FileExists(memoprice::MunicipalityFile(folder, number, u"_h"));
        const bool memos = ZkGlobal::FileExists(memoprice::MunicipalityFile(folder, number, u"_m"));
        if (!sites) ui::MsgBox(name + QStringLiteral("の標準宅地調書ファィルが存在しません！"), ui::vbExclamation);
        if (!memos) ui::MsgBox(name + QStringLiteral("のメモ価格ファィルが存在しません！"), ui::vbExclamation);
        if (!sites || !memos) {
            repaint();
            continue;
        }
        Text1->setText(QStringLiteral("ただ今、「") + name + QStringLiteral("－") + subName + QStringLiteral("」印刷中・・・"));

        int style = ReportStyle();
        if (excelOut) style = 17;
        const bool rowKinds = kenfg == 1;
        QString filter;
        if (rowKinds) {
            std::array<bool, pricelist::kRowKindCount> kinds{};
            for (int i = 0; i < pricelist::kRowKindCount; ++i) kinds[i] = Check2[i]->isChecked();
            filter = pricelist::BuildRowKindFilter(kinds);
        }
        const QString representative = daihyou_get(subNumber, subName);
        // The study reports need a third file, marked _s. It is demanded for runs by row kind and
        // for styles 6 and 7, so the other styles print without it.
        const bool study = rowKinds || style == 6 || style == 7;
        if (study && !ZkGlobal::FileExists(memoprice::MunicipalityFile(folder, number, u"_s"))) {
            ui::MsgBox(name + QStringLiteral("の検討対象価格ファィルが存在しません！"), ui::vbExclamation);
            repaint();
            continue;
        }
        // Style 0, no button checked, ends here. The upper bound is 17 although there are 16
        // buttons, because of the export; a run by row kind ignores the selected style altogether.
        if (!rowKinds && (style < 1 || style > 17)) {
            repaint();
            continue;
        }
        writeTitleSettings();
        // The last argument tells whether several municipalities are ticked, in which case one
        // path cannot serve them all.
        if (kind == MduPrint_V7::kPdf) kelst::State().PdfOutputPath = pricelist::PdfPathForMunicipality(chosenPdf, number, ticked > 1);

        if (!rowKinds && pricelist::IsPriceListStyle(style)) {
            pricelist::PriceListOptions o = Options();
            o.style = style;
            o.municipalityName = name;
            // Styles 12 and 15 are buttons 11 and 14. With Check6 ticked they print the joined
            // names of the municipality; other styles keep the name from the title even when
            // Check6 is ticked.
            o.appraiserText = (Check6->isChecked() && (style == 12 || style == 15)) ? municipalityAppraisers_ : titleAppraiser_;
            o.subcommitteeName = subName;
            o.representativeText = representative;
            const kl_print::PriceListCaller caller{vaSpread2, CSMeter1, this};
            const kl_print::PriceListOutcome out = kl_print::PrintAppraisalPriceList(caller, o, number, first, last, kind);
            pagesOut += out.pagesOut;
            // Ends the loop through its condition, so the steps after the loop still run and
            // restore the PDF path.
            stopped = out.formMissing;
        } else {
            pricelist::MunicipalityReportCall call;
            call.callerName = objectName();
            // A run by row kind passes the fixed style 12 to the study report, whatever button is
            // checked; otherwise the function gets the selected style.
            call.style = rowKinds ? 12 : style;
            call.firstPage = first;
            call.lastPage = last;
            call.municipalityNumber = number;
            call.municipalityName = name;
            call.part = part;
            call.kind = kind;
            call.rowKindFilter = filter;
            const pricelist::OtherMunicipalityReports& other = pricelist::OtherReports();
            // Stays null for a style that neither the price list printer nor OtherReports serves,
            // and the function itself may be unset. In both cases nothing is called and no pages
            // are added.
            const pricelist::MunicipalityReport* report = nullptr;
            if (rowKinds || style == 6 || style == 7) report = &other.studyPriceList;
            else if (style == 16) report = &other.timeCorrectionRateList;
            else if (style == 17) report = &other.exportPriceList;
            if (report && *report) pagesOut += (*report)(call);
        }
        repaint();
    }
    kelst::State().PdfOutputPath = chosenPdf;
    // The end of the run is announced only when something was printed.
    Text1->setText(pagesOut > 0 ? QStringLiteral("印刷終了しました！") : QString());
    CSMeter1->setValue(0);
}

// Prints one list in style 2 over the ticked municipalities, restricted to the site classes ticked
// in Check1[0] to Check1[2]. The sites are collected first and printed in a single call, so unlike
// in PRN_MAIN the row numbers run on across municipalities.
void kl_prn_03::PRN_MAIN2(int nPrintKbn)
{
    if (tickedRows() == 0) {
        QApplication::beep();
        ui::MsgBox(QStringLiteral("印刷したい市区町村に印をつけて下さい。"), ui::vbExclamation);
        return;
    }
    vaSpread2->SetMaxRows(0);
    const QString folder = kelst::DataFileFolder(kelst::State().CurrentDataFileNumber);
    std::vector<pricelist::ListSite> sites;
    QString lastName;
    // Adds one site to the vector and the same data to the hidden vaSpread2. Both numbers are
    // taken from the size before push_back: with four sites present, the new one gets rowNumber 5
    // and grid row 5.
    auto add = [&](jet::Recordset& rs, int groupClass, double subNumber, const QString& subName) {
        pricelist::ListSite s;
        s.key.MunicipalityNo = numberOf(rs.Value(QStringLiteral("市区町村№")));
        s.key.Municipality = textOf(rs.Value(QStringLiteral("市区町村")));
        s.key.SiteNumber = textOf(rs.Value(QStringLiteral("標準宅地番号")));
        s.key.SiteNumber1 = numberOf(rs.Value(QStringLiteral("標準宅地番号1")));
        s.key.SiteNumber2 = numberOf(rs.Value(QStringLiteral("標準宅地番号2")));
        s.rowNumber = static_cast<double>(sites.size() + 1);
        s.groupClass = groupClass;
        s.subcommittee = subName;
        const int row = static_cast<int>(sites.size()) + 1;
        vaSpread2->SetMaxRows(row);
        vaSpread2->SetRowValues(row, {vb::Variant(s.key.MunicipalityNo), vb::Variant(s.key.Municipality),
                                      vb::Variant(s.key.SiteNumber), vb::Variant(s.key.SiteNumber1),
                                      vb::Variant(s.key.SiteNumber2), vb::Variant(s.rowNumber), vb::Variant(),
                                      vb::Variant(), vb::Variant(static_cast<double>(groupClass)), vb::Variant(subNumber),
                                      vb::Variant(subName)});
        sites.push_back(std::move(s));
    };
    for (int r = 1; r <= vaSpread1->MaxRows(); ++r) {
        if (cellText(1, r) != u"1") continue;
        const double number = vb::Val(cellText(2, r));
        const QString name = cellText(3, r);
        const double subNumber = vb::Val(cellText(4, r));
        const QString subName = cellText(5, r);
        lastName = name;
        const QString memoPath = memoprice::MunicipalityFile(folder, number, u"_m");
        const bool hasSites = ZkGlobal::FileExists(memoprice::MunicipalityFile(folder, number, u"_h"));
        const bool hasMemos = ZkGlobal::FileExists(memoPath);
        if (!hasSites) ui::MsgBox(name + QStringLiteral("の標準宅地調書ファィルが存在しません！"), ui::vbExclamation);
        if (!hasMemos) ui::MsgBox(name + QStringLiteral("のメモ価格ファィルが存在しません！"), ui::vbExclamation);
        if (!hasSites || !hasMemos) continue;
        Text1->setText(QStringLiteral("ただ今、「") + name + QStringLiteral("－") + subName + QStringLiteral("」印刷中・・・"));
        // Only the record with the highest 今回標準価格A is wanted, so the query sorts descending and
        // just the first row is added, as class 1. An empty table adds nothing.
        if (Check1[0]->isChecked()) {
            DAV_EVI::WithDatabase(memoPath, [&](jet::Database& db) {
                auto rs = db.OpenRecordset(QStringLiteral("SELECT * From 主テーブル ORDER BY 主テーブル.今回標準価格A DESC"),
                                           jet::dbOpenSnapshot);
                if (!rs->IsEOF()) add(*rs, 1, subNumber, subName);
            });
        }
        // Class 2 belongs to Check1[1] and class 3 to Check1[2]; with both ticked either class
        // qualifies. With neither, the text stays empty and the file marked _8 is not needed.
        QString where;
        if (Check1[1]->isChecked() && Check1[2]->isChecked())
            where = QStringLiteral("(((主テーブル.群区分) = 2 Or (主テーブル.群区分) = 3))");
        else if (Check1[1]->isChecked())
            where = QStringLiteral("(((主テーブル.群区分) = 2))");
        else if (Check1[2]->isChecked())
            where = QStringLiteral("(((主テーブル.群区分) = 3))");
        if (where.isEmpty()) continue;
        const QString groupPath = memoprice::MunicipalityFile(folder, number, u"_8");
        // A site already added as class 1 stays in the list when this file is missing.
        if (!ZkGlobal::FileExists(groupPath)) {
            ui::MsgBox(name + QStringLiteral("の標準宅地群調書ファィルが存在しません！"), ui::vbExclamation);
            continue;
        }
        DAV_EVI::WithDatabase(groupPath, [&](jet::Database& db) {
            auto rs = db.OpenRecordset(QStringLiteral("SELECT * From 主テーブル Where ") + where +
                                           QStringLiteral(" ORDER BY 主テーブル.群区分コード1"),
                                       jet::dbOpenSnapshot);
            for (; !rs->IsEOF(); rs->MoveNext())
                add(*rs, static_cast<int>(numberOf(rs->Value(QStringLiteral("群区分")))), subNumber, subName);
        });
    }
    int pagesOut = 0;
    if (sites.empty()) {
        ui::MsgBox(lastName + QStringLiteral("の印刷対象データは存在しません！"), ui::vbExclamation);
    } else {
        writeTitleSettings();
        pricelist::PriceListOptions o = Options();
        // The style is fixed, so the choice on the first page has no influence here. The appraiser
        // is the one load_kl_01 or an earlier PRN_MAIN read, as this run does not call
        // ZpfGetSikuTanto2.
        o.style = 2;
        o.appraiserText = titleAppraiser_;
        const kl_print::PriceListCaller caller{nullptr, CSMeter1, this};
        pagesOut = kl_print::PrintRepresentativePriceList(caller, o, sites, static_cast<MduPrint_V7::PrintKind>(nPrintKbn))
                       .pagesOut;
    }
    Text1->setText(pagesOut > 0 ? QStringLiteral("印刷終了しました！") : QString());
    CSMeter1->setValue(0);
}

// Writes 整理番号 into the site files of the ticked municipalities after a confirmation: flg 0 assigns
// numbers, 1 clears them. It changes stored data, not just the printout. Municipalities without a
// site file are passed over without a message.
void kl_prn_03::kl_SEIRI(int flg)
{
    if (flg != 0 && flg != 1) return;
    const QString question = flg == 0 ? QStringLiteral("自動的に整理番号を振っても良いですか？")
                                      : QStringLiteral("自動的に整理番号を消しても良いですか？");
    if (ui::MsgBox(question, ui::vbOKCancel | ui::vbQuestion) != ui::vbOK) return;
    const QString folder = kelst::DataFileFolder(kelst::State().CurrentDataFileNumber);
    const int rows = vaSpread1->MaxRows();
    for (int r = 1; r <= rows; ++r) {
        if (cellText(1, r) != u"1") continue;
        const double number = vb::Val(cellText(2, r));
        const QString name = cellText(3, r);
        Text1->setText(QStringLiteral("ただ今、") + name + QStringLiteral("編集中・・・"));
        // The work does not return to the event loop in between, so the progress text is painted
        // explicitly.
        repaint();
        const QString path = memoprice::MunicipalityFile(folder, number, u"_h");
        if (!ZkGlobal::FileExists(path)) continue;
        DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
            // One transaction covers one file. An error rolls back that file and is passed on,
            // while files finished earlier keep their new numbers.
            db.BeginTrans();
            try {
                auto rs = db.OpenRecordset(QStringLiteral("SELECT * From 主テーブル  ORDER BY 市区町村№, 市区町村, 標準宅地番号, "
                                                          "標準宅地番号１, 標準宅地番号２"),
                                           jet::dbOpenDynaset);
                // Starts again for each file, and the sort order of the query decides the
                // numbering: three sites become 1, 2 and 3. Clearing walks the same records and
                // writes 0.
                double counter = 0;
                for (; !rs->IsEOF(); rs->MoveNext()) {
                    rs->Edit();
                    ++counter;
                    rs->SetValue(QStringLiteral("整理番号"), flg == 0 ? counter : 0.0);
                    rs->Update();
                }
                db.CommitTrans();
            } catch (...) {
                db.Rollback();
                throw;
            }
        });
    }
    Text1->setText(QStringLiteral("処理は終了しました。"));
    repaint();
}
