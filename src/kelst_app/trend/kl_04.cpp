/*
 * Shows the price trend of one municipality's standard sites in a grid, recomputes prices and
 * ratios from the rates typed in, and sums the value columns up in a second grid.
 * LoadCorrectionRateTable takes the municipality from the entry fields and fills the grid through
 * FillRows, KEISAN computes the rows, and the save collects them again through ReadRows. The
 * window keeps no other copy of the rows, so computations parse cell texts and write their results
 * back into cells. CorrectionRateKey names the municipality last loaded, which can differ from the
 * entry fields, and CorrectionRateDirty tells of unsaved edits. The flags entering_, leaving_,
 * closing_ and enterKeyLoaded_ keep one Enter, Tab or close from loading twice or at the wrong
 * moment.
 */
#include "platform/outside_headers.h"

#include "trend/kl_04.h"

#include "common/ClsIME.h"
#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/era_text.h"
#include "common/file_dialogs.h"
#include "common/form_utilities.h"
#include "common/grid_helpers.h"
#include "common/grid_text.h"
#include "common/last_municipality.h"
#include "common/municipality_files.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "common/value_conversion.h"
#include "data/table_names.h"
#include "kit/command_bars.h"
#include "kit/hosted_window.h"
#include "masters/code_pick_list.h"
#include "platform/fs/path.h"
#include "platform/grid/spread_grid.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "print/kl_print.h"
#include "trend/kl_prn_04.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kKeyBack = 0xEAEAEA;
constexpr std::uint32_t kSiteFore = 0x800000;
constexpr std::uint32_t kComputedFore = 0x000080;

using grid::ColumnDef;

// The trend table: marks, the site, the values A to 上昇率 and the site facts.
const ColumnDef kGridColumns[kl_04::kColumns] = {
    {u"印", grid::kTypeCheck, 2.62, false},
    {u"整理番号", grid::kTypeNumber, 6.5, true},
    {u"標準宅地", grid::kTypeEdit, 12.0, true},
    {u"番", grid::kTypeNumber, 4.5, true},
    {u"号", grid::kTypeNumber, 4.5, true},
    {u" 前回価格Ａ", grid::kTypeNumber, 10.5, true},
    {u"修正率Ｂ", grid::kTypeFloat, 7.5, false},
    {u"Ｂ価格", grid::kTypeNumber, 10.5, true},
    {u"修正率Ｃ", grid::kTypeFloat, 7.5, false},
    {u"Ｃ価格", grid::kTypeNumber, 10.5, true},
    {u"修正率Ｄ", grid::kTypeFloat, 7.5, false},
    {u"Ｄ価格", grid::kTypeNumber, 10.5, true},
    {u"E/D", grid::kTypeFloat, 6.5, true},
    {u"今回ﾒﾓ価格　Ｅ", grid::kTypeNumber, 12.0, true},
    {u"変動率Ｅ", grid::kTypeFloat, 7.5, true},
    {u"分科会", grid::kTypeEdit, 10.0, true},
    {u"担当鑑定評価員", grid::kTypeEdit, 12.0, true},
    {u"所在地番", grid::kTypeEdit, 22.0, true},
    {u"用途地区", grid::kTypeEdit, 8.0, true},
    {u"キー", grid::kTypeEdit, 20.0, true},
};

// Entry c - 1 heads statistics column c. Entry 0 belongs to the caption column, whose header
// setupStatistics sets apart as a space.
const char16_t* const kStatisticsHeads[11] = {u"",         u"前回価格Ａ",     u"変動率Ｂ", u"Ｂ価格",
                                              u"変動率Ｃ", u"Ｃ価格",         u"変動率Ｄ", u"Ｄ価格",
                                              u"E/D",      u"今回ﾒﾓ価格　Ｅ", u"上昇率Ｅ"};
// The last two captions are alike; the 昇順 and 降順 buttons in those rows tell them apart.
const char16_t* const kStatisticsRows[5] = {u"最  大  値", u"最  小  値", u"平  均  値", u"並       替",
                                            u"並       替"};

// The columns the user types rates into. setupGrid gives them two decimals and the other Float
// columns one.
bool isRateColumn(int col) { return col == kl_04::kColRateB || col == kl_04::kColRateC || col == kl_04::kColRateD; }

}  // namespace

// The order of the steps matters: buildEntryRow creates the entry fields and buttons that the
// layout at the bottom and the pick list use, and connectGrids needs all three grids and List1. No
// municipality is read or loaded here; Disp does the reading.
kl_04::kl_04(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("kl_04"));
    setWindowTitle(QStringLiteral("時点修正率推移表"));
    // The window deletes itself once closed, so a pointer kept to it is not valid after that.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    addCommands();

    buildEntryRow(layout);
    buildTimePoints(layout);

    vaSpread1 = new grid::SpreadGrid(this);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    setupGrid();
    layout->addWidget(vaSpread1, 1);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(4, 0, 4, 4);
    vaSpread2 = new grid::SpreadGrid(this);
    vaSpread2->setObjectName(QStringLiteral("vaSpread2"));
    setupStatistics();
    bottom->addWidget(vaSpread2, 1);
    auto* side = new QVBoxLayout;
    // Created with the other buttons in buildEntryRow but placed here, beside the statistics it
    // recomputes.
    side->addWidget(CSCmdBtn1[2]);
    side->addStretch();
    bottom->addLayout(side);
    layout->addLayout(bottom);

    // Hidden work list of runBatch: column 2 takes the municipality number and column 3 its name,
    // for up to 150 rows.
    vaSpread3 = new grid::SpreadGrid(this);
    vaSpread3->setObjectName(QStringLiteral("vaSpread3"));
    vaSpread3->SetMaxCols(3);
    vaSpread3->SetMaxRows(150);
    vaSpread3->hide();

    // The pick list of municipalities floats over the window.
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setStyleSheet(QStringLiteral("QListWidget { background: #008080; color: yellow; }"));
    pickList_ = new kl_mst::CodePickList(this, ImNumber1[0], ImText1[0], List1);
    // A municipality merged away is reached by its trend rows too.
    pickList_->TakeOwnRows({[](double n) {
                                // The folder is looked up at the call and not when the window is
                                // built, so the lambda follows a change of the current data file.
                                return kelst::FindMunicipalityFile(kelst::CurrentDataFileFolder(), n,
                                                                   kelst::CorrectionRateFile);
                            },
                            QStringLiteral("市区町村№"),
                            QStringLiteral("市区町村"),
                            QString(),
                            {}});
    // Enter loads the municipality typed or chosen; leaving the field by Tab or a click,
    // or a command run with a new number in it, loads it the same way, so the number
    // and name shown always belong to the table shown and to what is saved and printed.
    connect(pickList_, &kl_mst::CodePickList::enterPressed, this, [this] {
        // One Enter can arrive twice, as the field's taken signal and as this one. eventFilter
        // clears the flag when the key goes down and municipalityTaken sets it when it loads, so
        // the table is loaded once for each Enter.
        if (!enterKeyLoaded_) ImNumber1_Enter();
    });
    connect(pickList_->Field(), &kl_mst::CodeField::taken, this, [this] { municipalityTaken(); });
    // Watched after the list and its field, so this window sees Enter before them.
    ImNumber1[0]->installEventFilter(this);
    // Choosing from the list moves the focus: to the name field while the number is 0, otherwise
    // to 呼出.
    connect(pickList_, &kl_mst::CodePickList::chosen, this, [this] {
        ZkGlobal::FocusFormControl(this, ImNumber1[0]->value() == 0 ? static_cast<QWidget*>(ImText1[0]) : CSCmdBtn1[0]);
    });

    connectGrids();
}

void kl_04::buildEntryRow(QVBoxLayout* layout)
{
    // Municipality entry and the facts of the current row.
    auto* top = new QGridLayout;
    top->setContentsMargins(8, 4, 8, 2);
    top->setHorizontalSpacing(6);
    top->addWidget(new QLabel(QStringLiteral("市区町村"), this), 0, 0);
    ImNumber1[0] = new QSpinBox(this);
    ImNumber1[0]->setObjectName(QStringLiteral("ImNumber1_0"));
    // 0 stands for no municipality; ImNumber1_Enter refuses it and puts the table's own number
    // back.
    ImNumber1[0]->setRange(0, 999);
    ImNumber1[0]->setButtonSymbols(QAbstractSpinBox::NoButtons);
    ImNumber1[0]->setFixedWidth(60);
    top->addWidget(ImNumber1[0], 0, 1);
    ImText1[0] = new QLineEdit(this);
    ImText1[0]->setObjectName(QStringLiteral("ImText1_0"));
    ImText1[0]->setFixedWidth(180);
    top->addWidget(ImText1[0], 0, 2);
    // The position in this array is the index CSCmdBtn1_Click branches on: 0 loads, 1 saves, 2
    // recomputes the statistics. Reordering the captions without that method would swap the
    // actions.
    const char16_t* buttons[] = {u"呼出", u"保存", u"MAX,MIN,AVE再計算"};
    for (int i = 0; i < 3; ++i) {
        CSCmdBtn1[i] = new QPushButton(QString::fromUtf16(buttons[i]), this);
        CSCmdBtn1[i]->setObjectName(QStringLiteral("CSCmdBtn1_%1").arg(i));
        connect(CSCmdBtn1[i], &QPushButton::clicked, this, [this, i] { CSCmdBtn1_Click(i); });
    }
    top->addWidget(CSCmdBtn1[0], 0, 3);
    top->addWidget(CSCmdBtn1[1], 0, 4);
    const char16_t* factCaptions[] = {u"所在地番", u"用途区分", u"分科会名"};
    // Four fields share three captions: Text1[2] and Text1[3] stand side by side under 分科会名.
    // line_color fills them with the address, the usage, the 分科会 and the appraiser, in that order.
    for (int i = 0; i < 4; ++i) {
        Text1[i] = new QLineEdit(this);
        Text1[i]->setObjectName(QStringLiteral("Text1_%1").arg(i));
        Text1[i]->setReadOnly(true);
        Text1[i]->setFocusPolicy(Qt::NoFocus);
    }
    top->addWidget(new QLabel(QString::fromUtf16(factCaptions[0]), this), 0, 6);
    top->addWidget(Text1[0], 0, 7, 1, 3);
    top->addWidget(new QLabel(QString::fromUtf16(factCaptions[1]), this), 1, 6);
    top->addWidget(Text1[1], 1, 7);
    top->addWidget(new QLabel(QString::fromUtf16(factCaptions[2]), this), 1, 8);
    auto* bunka = new QHBoxLayout;
    bunka->addWidget(Text1[2]);
    bunka->addWidget(Text1[3]);
    top->addLayout(bunka, 1, 9);
    top->setColumnStretch(5, 1);
    top->setColumnStretch(9, 1);
    layout->addLayout(top);
}

void kl_04::buildTimePoints(QVBoxLayout* layout)
{
    // The method, the rounding and the dates of the time points.
    auto* times = new QFrame(this);
    times->setFrameShape(QFrame::StyledPanel);
    auto* timeRow = new QHBoxLayout(times);
    timeRow->setContentsMargins(8, 2, 8, 2);
    // Index 5 is the caption of the row; indexes 0 to 4 are the labels of the time points A to E
    // created below.
    Label3[5] = new QLabel(QStringLiteral("価格時点"), times);
    timeRow->addWidget(Label3[5]);
    // The texts of Jitenkeisan and Hasuu are more than display: computeRows derives the method and
    // the rounding from them. The texts given here hold until a load replaces them with those of
    // the table.
    Jitenkeisan = new QLabel(QStringLiteral("相乗積にする"), times);
    Jitenkeisan->setObjectName(QStringLiteral("Jitenkeisan"));
    Hasuu = new QLabel(QStringLiteral("四捨五入"), times);
    Hasuu->setObjectName(QStringLiteral("Hasuu"));
    for (QLabel* l : {Jitenkeisan, Hasuu}) {
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setMinimumWidth(130);
        l->setAlignment(Qt::AlignCenter);
        timeRow->addWidget(l);
    }
    for (int i = 0; i < 5; ++i) {
        // QChar(u'A' + i) gives A for 0 up to E for 4. load_kl_01 later writes the same prefix
        // followed by the date text.
        Label3[i] = new QLabel(QStringLiteral("(%1) ").arg(QChar(u'A' + i)), times);
        Label3[i]->setObjectName(QStringLiteral("Label3_%1").arg(i));
        Label3[i]->setMinimumWidth(120);
        timeRow->addSpacing(12);
        timeRow->addWidget(Label3[i]);
    }
    timeRow->addStretch();
    auto* eCaption = new QLabel(QStringLiteral("今回ﾒﾓ価格E：基準年度-1年（評価 価格時点）"), times);
    timeRow->addWidget(eCaption);
    layout->addWidget(times);
}

void kl_04::connectGrids()
{
    connect(vaSpread1, &grid::SpreadGrid::Change, this, [this](int col, int row) { onChange(col, row); });
    // 13 is the Enter key; it computes the row the cursor stands on.
    connect(vaSpread1, &grid::SpreadGrid::KeyPress, this, [this](int& key) {
        if (key == 13) KEISAN(1);
    });
    connect(vaSpread1, &grid::SpreadGrid::GotFocus, this, [this] {
        // ime_ is empty until Disp creates it, and the grid may receive the focus without it.
        if (ime_) ime_->SetIMEMode(false);
        List1->hide();
        line_color(vaSpread1->ActiveRow(), vaSpread1->ActiveRow());
    });
    connect(vaSpread1, &grid::SpreadGrid::LeaveRow, this, [this](int row, int newRow, bool&) {
        // The two rows are remembered for vaSpread1_MouseUp, which marks the range between them
        // when the button is released with Shift held.
        rowLeft_ = row;
        rowEntered_ = newRow;
        if (row != newRow) line_color(row, newRow);
    });
    connect(vaSpread2, &grid::SpreadGrid::ButtonClicked, this, [this](int col, int row, int) {
        // The sort buttons fill rows 4 and 5 of columns 2 to 11; clicks elsewhere in the
        // statistics are ignored.
        if (col >= 2 && col <= 11 && (row == 4 || row == 5)) DATA_SORT(col, row);
    });
    for (grid::SpreadGrid* g : {vaSpread2, vaSpread3})
        connect(g, &grid::SpreadGrid::GotFocus, this, [this] {
            if (ime_) ime_->SetIMEMode(false);
        });
    // Both objects are watched because the key release is looked for on the grid itself and the
    // mouse release on its viewport.
    vaSpread1->installEventFilter(this);
    vaSpread1->viewport()->installEventFilter(this);
}

kl_04::~kl_04() = default;

// The ids are matched by their text in HandleToolbarCommand, and its chain of tests has no final
// else: an id spelled differently there leaves its menu entry and button without effect.
void kl_04::addCommands()
{
    SSActiveToolBars1 = kelst::AddCommandBars(this,
                                              {{u"ﾌｧｲﾙ(&F)",
                                                {{u"時点修正率推移表印刷", u"ID_時点修正率推移表印刷"},
                                                 {},
                                                 {u"部分印刷", u"ID_部分印刷"},
                                                 {u"部分印刷プレビュー", u"ID_部分印刷プレビュー"},
                                                 {u"部分印刷PDF出力", u"ID_部分印刷PDF出力"},
                                                 {},
                                                 {u"戻る", u"ID_戻る"}}},
                                               {u"編集(&E)", {{u"全ON", u"ID_全ON"}, {}, {u"全OFF", u"ID_全OFF"}}},
                                               {u"ツール(&T)",
                                                {{u"標準宅地番号順並替", u"ID_標準宅地番号順並替"},
                                                 {},
                                                 {u"全市区町村一括計算", u"ID_全市区町村一括計算"},
                                                 {},
                                                 {u"一覧ｺﾋﾟｰ", u"ID_一覧ｺﾋﾟｰ"}}}},
                                              {{u"戻る", u"ID_戻る"},
                                               {},
                                               {u"全ON", u"ID_全ON"},
                                               {},
                                               {u"全OFF", u"ID_全OFF"},
                                               {},
                                               {u"時点修正率推移表印刷", u"ID_時点修正率推移表印刷"},
                                               {},
                                               {u"部分印刷", u"ID_部分印刷"},
                                               {u"部分印刷プレビュー", u"ID_部分印刷プレビュー"},
                                               {},
                                               {u"部分印刷PDF出力", u"ID_部分印刷PDF出力"}},
                                              [this](const QString& tool) { HandleToolbarCommand(tool); });
}

void kl_04::setupGrid()
{
    vaSpread1->SetMaxCols(kColumns);
    // The table starts without rows. The column settings below are made with row -1, which means
    // the whole column, so rows that FillRows adds later take them too.
    vaSpread1->SetMaxRows(0);
    vaSpread1->SetRowHeight(0, 2 * vaSpread1->RowHeight(1));
    for (int c = 1; c <= kColumns; ++c) {
        // The constants kColMark, kColSerial and so on count from 1 and have to follow the order
        // of kGridColumns, which counts from 0; hence c - 1.
        const ColumnDef& d = kGridColumns[c - 1];
        vaSpread1->SetHeaderText(c, 0, QString::fromUtf16(d.header));
        vaSpread1->SetColWidth(c, d.width);
        vaSpread1->SetCol(c);
        vaSpread1->SetRow(-1);
        vaSpread1->SetCellType(d.type);
        if (d.type == grid::kTypeNumber) {
            vaSpread1->SetNumberDecimalPlaces(0);
            // The thousands separator starts at the first price column; the order number and the
            // site numbers before it are shown plain.
            vaSpread1->SetNumberSeparator(c >= kColPriceA);
            vaSpread1->SetNumberMin(QStringLiteral("-999999999"));
            vaSpread1->SetNumberMax(QStringLiteral("999999999"));
        } else if (d.type == grid::kTypeFloat) {
            // The typed rates keep two decimals, as in 12.34; the ratios E/D and 変動率Ｅ show one.
            // Neither kind takes a negative number.
            vaSpread1->SetNumberDecimalPlaces(isRateColumn(c) ? 2 : 1);
            vaSpread1->SetNumberMin(QStringLiteral("0"));
            vaSpread1->SetNumberMax(QStringLiteral("999.99"));
        }
        vaSpread1->SetLock(d.locked);
        if (c >= kColSerial && c <= kColSite2) {
            vaSpread1->SetBackColor(kKeyBack);
            vaSpread1->SetForeColor(kSiteFore);
        }
        if (c == kColPriceB || c == kColPriceC || c == kColPriceD || c == kColRatioED || c == kColRatioEA)
            vaSpread1->SetForeColor(kComputedFore);
    }
    // Hidden but still filled: 標準宅地番号順並替 sorts by this column, and ReadRows hands it back for
    // saving.
    vaSpread1->SetCol(kColOrderKey);
    vaSpread1->SetRow(-1);
    vaSpread1->SetColHidden(true);
    // The columns up to the second site number stay in place while the values scroll sideways.
    vaSpread1->SetColsFrozen(kColSite2);
    vaSpread1->SetEditEnterAction(grid::kEnterRight);
}

void kl_04::setupStatistics()
{
    vaSpread2->SetMaxCols(11);
    vaSpread2->SetMaxRows(5);
    // Everything is locked first, column 0 included; the button cells are unlocked again further
    // down, as they could not be pressed otherwise.
    for (int c = 0; c <= 11; ++c) {
        vaSpread2->SetCol(c);
        vaSpread2->SetRow(-1);
        vaSpread2->SetLock(true);
    }
    // Each statistics column stands under the trend column it sums up.
    double siteWidth = 0;
    // The caption column is as wide as the columns from the mark to the second site number
    // together: 2.62 + 6.5 + 12.0 + 4.5 + 4.5 = 30.12.
    for (int c = kColMark; c <= kColSite2; ++c) siteWidth += kGridColumns[c - 1].width;
    vaSpread2->SetColWidth(1, siteWidth);
    vaSpread2->SetHeaderText(1, 0, QStringLiteral(" "));
    for (int c = 2; c <= 11; ++c) {
        vaSpread2->SetHeaderText(c, 0, QString::fromUtf16(kStatisticsHeads[c - 1]));
        // Statistics column c stands under trend column c + 4, which is entry c + 3 of the array:
        // column 2 takes the 10.5 of 前回価格Ａ and column 11 the 7.5 of 変動率Ｅ. DATA_SORT relies on the
        // same offset of 4.
        vaSpread2->SetColWidth(c, kGridColumns[c + 3].width);
        for (int r = 1; r <= 3; ++r) {
            vaSpread2->SetCol(c);
            vaSpread2->SetRow(r);
            // Prices and rates alternate from column 2 on, so an even column is a price without
            // decimals and an odd one a rate with one.
            const bool price = c % 2 == 0;
            vaSpread2->SetCellType(price ? grid::kTypeNumber : grid::kTypeFloat);
            vaSpread2->SetNumberDecimalPlaces(price ? 0 : 1);
            vaSpread2->SetNumberSeparator(price);
            vaSpread2->SetNumberMax(QStringLiteral("9999999999"));
        }
        for (int r = 4; r <= 5; ++r) {
            vaSpread2->SetCol(c);
            vaSpread2->SetRow(r);
            vaSpread2->SetCellType(grid::kTypeButton);
            vaSpread2->SetButtonText(r == 4 ? QStringLiteral("昇順") : QStringLiteral("降順"));
            vaSpread2->SetLock(false);
        }
    }
    for (int r = 1; r <= 5; ++r) vaSpread2->SetText(1, r, vb::Variant(QString::fromUtf16(kStatisticsRows[r - 1])));
    vaSpread2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    vaSpread2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Six rows are the header and the five rows of the grid. With a font height of 16 a row takes
    // 24 pixels and the grid 24 * 6 + 6 = 150, so it shows whole without the scroll bars switched
    // off above.
    const int rowPixels = vaSpread2->fontMetrics().height() + 8;
    vaSpread2->setFixedHeight(rowPixels * 6 + 6);
}

// Ownership of the new window goes with the call; the window frees itself on closing.
void kl_04::Open() { app::HostMaximised(new kl_04); }

QString kl_04::dataFileFolder() const { return kelst::CurrentDataFileFolder(); }

void kl_04::Disp()
{
    // Key and dirty flag are reset together: while the key is 0, AskToSaveCorrectionRates asks
    // nothing and ShowTableMunicipality empties the entry fields.
    CorrectionRateKey = {};
    CorrectionRateDirty = 0;
    ime_ = std::make_unique<ClsIME>();
    for (grid::SpreadGrid* g : {vaSpread1, vaSpread2, vaSpread3}) ime_->SetContext(g);
    // The municipality remembered from the last closing is put into the entry fields, but its
    // table is not loaded by this call.
    kelst::ReadLastMunicipality(dataFileFolder(), ImNumber1[0], ImText1[0]);
    pickList_->CheckRemembered();
    load_kl_01();
    vaSpread1->SetMaxRows(0);
    DAV_EVI::RestoreGridLayout(vaSpread1, objectName(), QStringLiteral("vaSpread1"));
    show();
    pickList_->FocusWithoutOpening();
}

void kl_04::load_kl_01()
{
    vaSpread1->SetMaxRows(0);
    const QString path = fs::resolve(kelst::TitleFilePath(dataFileFolder()));
    // Without the title file there are no dates to read: the user is told, and the labels stay
    // with their bare letters.
    if (!ZkGlobal::FileExists(path)) {
        ui::MsgBox(QStringLiteral("初期設定を先に行ってください！"), ui::vbExclamation);
        return;
    }
    QString timePoint;
    std::int16_t year = 0;
    try {
        kl_print::ReadPriceTimePoint(timePoint, year);
    } catch (const vb::Error& e) {
        ZkGlobal::ShowFatalError(e);
        // After a failed read the labels keep their old texts, and the window can still be used.
        return;
    }
    const auto texts = kl_print::TrendYearTexts(timePoint, year);
    for (int i = 0; i < 5; ++i) Label3[i]->setText(QStringLiteral("(%1) ").arg(QChar(u'A' + i)) + texts[i]);
}

// --- cells ----------------------------------------------------------------------

QString kl_04::cellText(int col, int row) const { return kelst::CellText(*vaSpread1, col, row); }

// An empty cell gives 0, because Val of an empty text is 0. An empty value and a 0 are therefore
// the same to the computations and to ReadRows.
double kl_04::cellNumber(int col, int row) const { return vb::Val(cellText(col, row)); }

void kl_04::setNumber(int col, int row, double value)
{
    // A 0 shows as an empty cell, which every computation reads as 0 again.
    vaSpread1->SetText(col, row, value == 0 ? vb::Variant(QString()) : vb::Variant(value));
}

// The rows come in their order on screen, so a sort changes the order they are handed on in. Marks
// are left out, as they are no data of the table.
std::vector<trend::TrendSite> kl_04::ReadRows() const
{
    std::vector<trend::TrendSite> rows;
    rows.reserve(static_cast<std::size_t>(vaSpread1->MaxRows()));
    for (int r = 1; r <= vaSpread1->MaxRows(); ++r) {
        trend::TrendSite s;
        s.serial = cellNumber(kColSerial, r);
        s.siteNumber = cellText(kColSite, r);
        s.siteNumber1 = cellNumber(kColSite1, r);
        s.siteNumber2 = cellNumber(kColSite2, r);
        // The value columns stand side by side from kColPriceA on, in the order of
        // TrendSite::values. A column put between them would shift what is read here and written
        // in FillRows.
        for (int i = 0; i < trend::kValueColumns; ++i) s.values[i] = cellNumber(kColPriceA + i, r);
        s.bunkakai = cellText(kColBunkakai, r);
        s.appraiser = cellText(kColAppraiser, r);
        s.address = cellText(kColAddress, r);
        s.usage = cellText(kColUsage, r);
        s.orderKey = cellText(kColOrderKey, r);
        rows.push_back(std::move(s));
    }
    return rows;
}

void kl_04::FillRows(const trend::TrendTable& table)
{
    // Redrawing is held back while the rows are filled and has to be switched on again at the end,
    // or the grid would stay as it was.
    vaSpread1->SetReDraw(false);
    vaSpread1->SetMaxRows(static_cast<int>(table.rows.size()));
    int r = 0;
    for (const trend::TrendSite& s : table.rows) {
        ++r;
        // SetRowValues takes the whole row at once, with column c at position c - 1. The mark
        // starts as "0", so a load clears earlier marks.
        std::vector<vb::Variant> values(kColumns);
        values[kColMark - 1] = vb::Variant(QStringLiteral("0"));
        auto numberOrEmpty = [](double v) { return v == 0 ? vb::Variant(QString()) : vb::Variant(v); };
        values[kColSerial - 1] = numberOrEmpty(s.serial);
        values[kColSite - 1] = vb::Variant(s.siteNumber);
        values[kColSite1 - 1] = numberOrEmpty(s.siteNumber1);
        values[kColSite2 - 1] = numberOrEmpty(s.siteNumber2);
        // A value that is not present and a value of 0 both show as an empty cell.
        for (int i = 0; i < trend::kValueColumns; ++i)
            values[kColPriceA - 1 + i] = s.present[i] ? numberOrEmpty(s.values[i]) : vb::Variant(QString());
        values[kColBunkakai - 1] = vb::Variant(s.bunkakai);
        values[kColAppraiser - 1] = vb::Variant(s.appraiser);
        values[kColAddress - 1] = vb::Variant(s.address);
        values[kColUsage - 1] = vb::Variant(s.usage);
        values[kColOrderKey - 1] = vb::Variant(s.orderKey);
        vaSpread1->SetRowValues(r, values);
    }
    vaSpread1->SetReDraw(true);
}

// --- computation ----------------------------------------------------------------

void kl_04::KEISAN(int linefg)
{
    // linefg 1 computes the row of the cursor; any other value computes the whole table. The
    // statistics are not touched, so a caller that needs them runs keisan2 afterwards.
    if (linefg == 1) computeRows(vaSpread1->ActiveRow(), vaSpread1->ActiveRow());
    else computeRows(1, vaSpread1->MaxRows());
}

void kl_04::computeRows(int first, int last)
{
    const bool truncate = trend::TruncatesFor(Hasuu->text());
    // Guards against a cursor row outside the table. For an empty table KEISAN(0) asks for rows 1
    // to 0, which passes this test and runs the loop no times.
    if (first < 1 || last > vaSpread1->MaxRows()) return;
    for (int r = first; r <= last; ++r) {
        trend::RowInputs in;
        in.priceA = cellNumber(kColPriceA, r);
        in.rateB = cellNumber(kColRateB, r);
        in.rateC = cellNumber(kColRateC, r);
        in.rateD = cellNumber(kColRateD, r);
        in.priceE = cellNumber(kColPriceE, r);
        // The price A, the three rates and the price E go in; the prices B to D and both ratios
        // come out and overwrite their cells. The inputs are not written, so computing a row again
        // starts from the same figures.
        const trend::RowOutputs out = trend::ComputeRow(in, trend::MethodOf(Jitenkeisan->text()), truncate);
        setNumber(kColPriceB, r, out.priceB);
        setNumber(kColPriceC, r, out.priceC);
        setNumber(kColPriceD, r, out.priceD);
        setNumber(kColRatioEA, r, out.ratioEA);
        setNumber(kColRatioED, r, out.ratioED);
    }
}

// Reads the cells as they stand, so rows have to be computed before it is called. Enter in the
// municipality field does not call it: the statistics stay empty after such a load until an edit,
// 呼出 or the recompute button fills them.
void kl_04::keisan2()
{
    std::vector<trend::ValueRow> rows;
    rows.reserve(static_cast<std::size_t>(vaSpread1->MaxRows()));
    for (int r = 1; r <= vaSpread1->MaxRows(); ++r) {
        trend::ValueRow v{};
        for (int i = 0; i < trend::kValueColumns; ++i) v[i] = cellNumber(kColPriceA + i, r);
        rows.push_back(v);
    }
    const auto stats = trend::ComputeStatistics(rows);
    for (int i = 0; i < trend::kValueColumns; ++i) {
        // Value column 0, the price A, belongs to statistics column 2, since column 1 holds the
        // captions; hence i + 2.
        vaSpread2->SetText(i + 2, 1, vb::Variant(stats[i].maximum));
        vaSpread2->SetText(i + 2, 2, vb::Variant(stats[i].minimum));
        vaSpread2->SetText(i + 2, 3, vb::Variant(stats[i].average));
    }
}

// --- editing --------------------------------------------------------------------

void kl_04::onChange(int col, int row)
{
    // Ticking a mark changes no data of the table.
    if (col == kColMark) return;
    // A value typed again as it was changes nothing to store.
    if (!vaSpread1->ChangeKeepsValue()) CorrectionRateDirty = 1;
    // The row comes first, because the statistics read the prices written into it.
    computeRows(row, row);
    keisan2();
}

// Shows the facts of the row entered, Row2, above the table; no colour is changed. Row1 counts
// only as a test against 0, which is why the focus handler can pass the same row twice. A Row2
// past the end leaves the old facts standing.
void kl_04::line_color(int Row1, int Row2)
{
    if (Row1 == 0 || Row2 == 0 || Row2 > vaSpread1->MaxRows()) return;
    Text1[0]->setText(cellText(kColAddress, Row2));
    Text1[1]->setText(cellText(kColUsage, Row2));
    Text1[2]->setText(cellText(kColBunkakai, Row2));
    Text1[3]->setText(cellText(kColAppraiser, Row2));
}

void kl_04::vaSpread1_MouseUp(int shift)
{
    // Works downwards only: moving from row 3 to row 7 with Shift in the mark column marks rows 3
    // to 7, while moving from 7 to 3 marks nothing. The rows come from the last LeaveRow, so they
    // are limited to the present table below.
    if (shift != 1 || vaSpread1->ActiveCol() != kColMark || rowLeft_ > rowEntered_) return;
    for (int r = std::max(rowLeft_, 1); r <= std::min(rowEntered_, vaSpread1->MaxRows()); ++r)
        if (cellText(kColMark, r) != u"1") vaSpread1->SetText(kColMark, r, vb::Variant(QStringLiteral("1")));
}

void kl_04::setMarks(const QString& value)
{
    // "1" is a ticked mark and "0" an empty one, the same texts vaSpread1_MouseUp compares with
    // and FillRows starts from.
    for (int r = 1; r <= vaSpread1->MaxRows(); ++r) vaSpread1->SetText(kColMark, r, vb::Variant(value));
}

void kl_04::sortRows(const std::vector<std::pair<int, int>>& keys)
{
    // Whole rows move, marks included.
    if (vaSpread1->MaxRows() < 2) return;
    // The block to sort runs from cell 1,1 to the last column and row, hidden key column included,
    // so the cells of a site stay together.
    vaSpread1->SetCol(1);
    vaSpread1->SetRow(1);
    vaSpread1->SetCol2(vaSpread1->MaxCols());
    vaSpread1->SetRow2(vaSpread1->MaxRows());
    // Keys of an earlier sort are dropped first; a former second key would otherwise still count
    // in a sort with a single one.
    vaSpread1->ClearSortKeys();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // Sort keys count from 1, and the first pair of the list weighs most. The second half of
        // the pair is the direction, 1 ascending and 2 descending.
        vaSpread1->SetSortKey(static_cast<int>(i) + 1, keys[i].first);
        vaSpread1->SetSortKeyOrder(static_cast<int>(i) + 1, keys[i].second);
    }
    vaSpread1->Action(grid::kActionSort);
    vaSpread1->Refresh();
}

// Statistics column 2 plus 4 is trend column 6, the price A. The button in row 4 sorts ascending
// and the one in row 5 descending; rows with equal values follow 用途地区 in ascending order.
void kl_04::DATA_SORT(int retuno, int gyouno) { sortRows({{retuno + 4, gyouno == 4 ? 1 : 2}, {kColUsage, 1}}); }

// --- municipality entry ---------------------------------------------------------

QString kl_04::mst_name(int Index) const { return kl_mst::PickListMasterPath(Index); }

void kl_04::ImNumber1_GotFocus() { pickList_->Open(); }

void kl_04::ImNumber1_KeyDown(int keyCode)
{
    // The pick list is given the Windows key codes, 33 for PageUp and 34 for PageDown, in place of
    // Qt's; other keys pass as Qt numbers them.
    pickList_->PageKey(keyCode == Qt::Key_PageUp ? 33 : keyCode == Qt::Key_PageDown ? 34 : keyCode);
}

void kl_04::ShowMunicipality(double number, const QString& name) { pickList_->Field()->SetPair(number, name); }

// Puts the entry fields back in step with the table on screen after a load was refused. Without a
// loaded table they go to 0 and an empty name.
void kl_04::ShowTableMunicipality()
{
    if (CorrectionRateKey.number != 0)
        pickList_->Restore(static_cast<int>(CorrectionRateKey.number), CorrectionRateKey.name);
    else ShowMunicipality(0, QString());
}

void kl_04::ClearStatistics()
{
    // Rows 4 and 5 are left alone, since they hold the sort buttons.
    for (int c = 2; c <= 11; ++c)
        for (int r = 1; r <= 3; ++r) vaSpread2->SetText(c, r, vb::Variant(QString()));
}

void kl_04::municipalityTaken()
{
    // The Enter action itself settles the field, and Enter in the field runs it
    // after its look-up (into the grid, as Enter goes); a closing window loads nothing.
    if (entering_ || closing_ || pickList_->Field()->TakingOnEnter()) return;
    // Set before the load, so that the pick list's enterPressed for the same key finds it and does
    // not load again.
    enterKeyLoaded_ = true;
    // The focus goes where the user moved it, not on into the table as after Enter.
    const QScopedValueRollback<bool> leaving(leaving_, true);
    ImNumber1_Enter();
}

void kl_04::rememberMunicipality()
{
    // Taken quietly: the name beside a number typed and not left is its own, and a
    // number the master does not hold is not kept for the next opening.
    const QScopedValueRollback<bool> closing(closing_, true);
    // When the field does not settle, nothing is written and the municipality remembered earlier
    // stays.
    if (!pickList_->Field()->Take()) return;
    kelst::WriteLastMunicipality(dataFileFolder(), ImNumber1[0], ImText1[0]);
}

void kl_04::ImNumber1_Enter()
{
    // While this is set, municipalityTaken returns at once, so settling the field during the check
    // below cannot start a second load. The rollback restores the flag on each return.
    const QScopedValueRollback<bool> entering(entering_, true);
    const double number = ImNumber1[0]->value();
    if (number == 0) {
        ui::MsgBox(QStringLiteral("市区町村コードを入力して下さい！"), ui::vbExclamation);
        // Back to the municipality of the table, which stays.
        ShowTableMunicipality();
        ZkGlobal::FocusFormControl(this, ImNumber1[0]);
        return;
    }
    pickList_->Hide();
    // A pair that does not pass the check loads nothing, and the table on screen stays.
    if (!pickList_->CheckShownPair()) return;
    kelst::LoadCorrectionRateTable(*this);
    // Runs whatever the load did: after a refusal it recomputes the rows still on screen, and for
    // an emptied table it does nothing.
    KEISAN(0);
    // After Tab or a click the focus stays where the user put it, but the cursor still moves to
    // the first row below.
    if (!leaving_) vaSpread1->setFocus();
    if (vaSpread1->MaxRows() > 0) vaSpread1->userMoveTo(kColRateB, 1);
}

void kl_04::List1_DblClick() { pickList_->Choose(); }

// --- commands -------------------------------------------------------------------

void kl_04::loadAndCompute()
{
    // The load brings the method and rounding texts as well as the rows, so computing has to
    // follow it.
    kelst::LoadCorrectionRateTable(*this);
    KEISAN(0);
}

void kl_04::CSCmdBtn1_Click(int index)
{
    if (index == 0) {
        // Same guard as in ImNumber1_Enter: checking the pair may settle the field, which must not
        // load on its own here.
        const QScopedValueRollback<bool> entering(entering_, true);
        List1->hide();
        if (!pickList_->CheckShownPair()) return;
        loadAndCompute();
        vaSpread1->setFocus();
        // 呼出 puts the cursor on the rate D, while Enter in the municipality field puts it on the
        // rate B.
        if (vaSpread1->MaxRows() > 0) vaSpread1->userMoveTo(kColRateD, 1);
        // Comes after loadAndCompute, because the statistics are taken from the computed cells.
        keisan2();
    } else if (index == 1) {
        kelst::SaveCorrectionRateTable(*this, 0);
    } else if (index == 2) {
        keisan2();
    }
}

void kl_04::HandleToolbarCommand(const QString& id)
{
    if (id == u"ID_戻る") {
        close();
    } else if (id == u"ID_全ON") {
        setMarks(QStringLiteral("1"));
    } else if (id == u"ID_全OFF") {
        setMarks(QStringLiteral("0"));
    } else if (id == u"ID_時点修正率推移表印刷") {
        kl_prn_04::Open(this);
    } else if (id == u"ID_部分印刷") {
        kl_04_prn(MduPrint_V7::kPrinter);
    } else if (id == u"ID_部分印刷プレビュー") {
        kl_04_prn(MduPrint_V7::kPreview);
    } else if (id == u"ID_部分印刷PDF出力") {
        // Nothing marked is said before the file is asked for.
        if (saidNoneMarked()) return;
        // kl_04_prn is given just the kind of output; the path travels through the shared State
        // and has to be there before the call. An empty path ends the command without printing.
        kelst::State().PdfOutputPath = MduFileOperation::AskPdfFileName(this);
        if (!kelst::State().PdfOutputPath.isEmpty()) kl_04_prn(MduPrint_V7::kPdf);
    } else if (id == u"ID_標準宅地番号順並替") {
        // Sorts by the hidden key column; the typed rates move with their rows and need no new
        // computation.
        sortRows({{kColOrderKey, 1}});
    } else if (id == u"ID_全市区町村一括計算") {
        runBatch();
    } else if (id == u"ID_一覧ｺﾋﾟｰ") {
        kelst::CopyGridToClipboard(vaSpread1);
    }
}

void kl_04::runBatch()
{
    if (ui::MsgBox(QStringLiteral("全市区町村の一括計算を開始しても良いですか？"), ui::vbOKCancel | ui::vbQuestion) !=
        ui::vbOK)
        return;
    // Edits on screen are offered for saving once, before the batch replaces them;
    // going back runs no batch.
    if (!kelst::AskToSaveCorrectionRates(*this)) return;
    List1->hide();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // An earlier run may have cut the list to its last used row, so the cells it still has are
    // emptied before it is stretched to 150 rows again.
    for (int r = 1; r <= vaSpread3->MaxRows(); ++r)
        for (int c = 1; c <= vaSpread3->MaxCols(); ++c) vaSpread3->SetText(c, r, vb::Variant(QString()));
    vaSpread3->SetMaxRows(150);
    const QString title = fs::resolve(kelst::TitleFilePath(dataFileFolder()));
    if (!ZkGlobal::FileExists(title)) {
        // Each way out after the wait cursor was set has to take it off again, as Qt stacks
        // override cursors.
        QApplication::restoreOverrideCursor();
        return;
    }
    int lastRow = 0;
    DAV_EVI::WithDatabase(title, [&](jet::Database& db) {
        auto rs = db.OpenRecordset(schema::kSubTable1, jet::dbOpenTable);
        rs->SetIndex(QStringLiteral("IDX1"));
        for (int row = 1; row <= 150; ++row) {
            rs->Seek(QStringLiteral("="), {vb::Variant(static_cast<double>(row))});
            // A row number not stored leaves its line in the work list empty, and the search goes
            // on to the next.
            if (rs->NoMatch()) continue;
            const double no = vb::CDbl(DAV_EVI::NullToNumber(rs->Value(QStringLiteral("市区町村№"))));
            // A 0 is left as an empty cell, so the trimming below can take a row without number
            // and name as empty.
            if (no != 0) vaSpread3->SetText(2, row, vb::Variant(no));
            vaSpread3->SetText(3, row,
                               vb::Variant(vb::CStr(DAV_EVI::NullToEmpty(rs->Value(QStringLiteral("市区町村"))))));
            lastRow = row;
        }
    });
    // The work list ends at its last row holding data.
    while (lastRow > 0) {
        vb::Variant no, name;
        vaSpread3->GetText(2, lastRow, no);
        vaSpread3->GetText(3, lastRow, name);
        // If the rows up to 12 exist but 11 and 12 hold neither number nor name, the loop stops at
        // 10. Should no row hold data it ends at 0, and the batch goes straight to its closing
        // message.
        if (!no.toText().isEmpty() || !name.toText().isEmpty()) break;
        --lastRow;
    }
    vaSpread3->SetMaxRows(lastRow);
    for (int r = 1; r <= lastRow; ++r) {
        vb::Variant no, name;
        vaSpread3->GetText(2, r, no);
        vaSpread3->GetText(3, r, name);
        const double number = vb::Val(no.toText());
        // The load takes its municipality from the entry fields, so they are set first.
        ShowMunicipality(number, name.toText());
        // The loop does not return to the event loop between municipalities; repaint draws at once
        // and lets the user follow the progress.
        repaint();
        // Keeps the load from asking about the previous municipality if its save failed; the
        // user's own edits were offered for saving before the loop.
        CorrectionRateDirty = 0;
        kelst::LoadCorrectionRateTable(*this);
        // Without a site-record file there is nothing to compute or store, and the batch goes on
        // with the next municipality.
        if (ZkGlobal::FileExists(kelst::FindMunicipalityFile(dataFileFolder(), number, kelst::SiteRecordFile))) {
            KEISAN(0);
            // The 1 holds back the message of success; a failed save is still reported.
            kelst::SaveCorrectionRateTable(*this, 1);
        }
    }
    QApplication::restoreOverrideCursor();
    repaint();
    ui::MsgBox(QStringLiteral("処理は終了しました。"), ui::vbInformation);
}

// --- events ---------------------------------------------------------------------

bool kl_04::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ImNumber1[0] && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // A new Enter: its own look-up may load (the field's taken), else the list's Enter does.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) enterKeyLoaded_ = false;
    }
    if (watched == vaSpread1 && event->type() == QEvent::KeyRelease) {
        // Any key released in the table recomputes the row of the cursor, without setting the
        // dirty flag; that is left to onChange.
        KEISAN(1);
    } else if (watched == vaSpread1->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto mods = static_cast<QMouseEvent*>(event)->modifiers();
        // Shift has to be the one modifier held: together with Ctrl it arrives as 0 and marks
        // nothing.
        vaSpread1_MouseUp(mods == Qt::ShiftModifier ? 1 : 0);
    }
    // The base class answers false, so the watched events still reach the grid and the number
    // field.
    return QWidget::eventFilter(watched, event);
}

void kl_04::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Keeps an open pick list above the other widgets after they were laid out anew.
    if (List1->isVisible()) List1->raise();
}

void kl_04::closeEvent(QCloseEvent* event)
{
    // The save on leaving is the shown table's; a number typed since loads nothing.
    const QScopedValueRollback<bool> closing(closing_, true);
    // The first function asks about unsaved edits and its answer decides whether the window may
    // close; the second holds the work of leaving.
    app::CloseHostedWindowIf(
        event, closed_, [this] { return kelst::AskToSaveCorrectionRates(*this); },
        [this] {
            rememberMunicipality();
            // Uses the same window and grid names as RestoreGridLayout in Disp; changed in one
            // place alone, the saved layout would not be found again.
            DAV_EVI::SaveGridLayout(vaSpread1, objectName(), QStringLiteral("vaSpread1"));
            // ime_ is empty if Disp was not run before the window closes.
            if (ime_) ime_->ReleaseContext();
        });
}
