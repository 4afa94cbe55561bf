#include "platform/outside_headers.h"

#include "memoprice/kl_03.h"

#include "common/ClsIME.h"
#include "common/data_file_folder.h"
#include "common/dialog_kit.h"
#include "common/file_dialogs.h"
#include "common/file_operations.h"
#include "common/form_utilities.h"
#include "common/grid_helpers.h"
#include "common/grid_text.h"
#include "common/last_municipality.h"
#include "common/municipality_files.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "common/trash_question.h"
#include "kit/field_guard.h"
#include "kit/hosted_window.h"
#include "kit/work_windows.h"
#include "masters/code_pair.h"
#include "masters/code_pick_list.h"
#include "memoprice/memo_csv.h"
#include "memoprice/memo_sorting.h"
#include "memoprice/review_rows.h"
#include "platform/fs/path.h"
#include "platform/fs/save_file.h"
#include "platform/fs/trash_trial.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"

#include <QAction>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <unordered_map>

namespace {

constexpr int kColPriceA = 6;
constexpr int kColRatio1 = 10;
constexpr int kColOpinion = 12;
constexpr int kColFirstItem = 19;
constexpr int kColFirstCorrection = 39;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlue = 0xFF0000;
constexpr std::uint32_t kRed = 0x0000FF;
constexpr std::uint32_t kLight3D = 0x80000016u;  // the system's 3-D light colour

using grid::ColumnDef;

// The 44 columns of the memo grid; 19–28 get their titles from the item settings.
const ColumnDef kGridColumns[44] = {
    {u"印", grid::kTypeCheck, 2.62, false},
    {u"整理番号", grid::kTypeNumber, 5.12, true},
    {u"標準宅地", grid::kTypeEdit, 17.37, true},
    {u"番", grid::kTypeNumber, 5.12, true},
    {u"号", grid::kTypeNumber, 6.37, true},
    {u"（今回メモ）標準価格Ａ", grid::kTypeNumber, 12.25, false},
    {u"（前回）　　標準価格Ｂ", grid::kTypeNumber, 11.33, false},
    {u"（今回）メモ鑑定価格Ｃ", grid::kTypeNumber, 12.25, false},
    {u"（前回）　　鑑定価格Ｄ", grid::kTypeNumber, 11.25, false},
    {u"Ａ／Ｂ(%)", grid::kTypeFloat, 6.0, false},
    {u"Ｃ／Ｄ(%)", grid::kTypeFloat, 6.12, false},
    {u"備　考", grid::kTypeEdit, 9.83, false},
    {u"検討対象", grid::kTypeButton, 4.75, false},
    {u"分科会", grid::kTypeEdit, 8.75, true},
    {u"担当鑑定評価員", grid::kTypeEdit, 10.5, true},
    {u"所在地番", grid::kTypeEdit, 22.12, true},
    {u"用途地区", grid::kTypeEdit, 4.75, true},
    {u"課税用途地区", grid::kTypeEdit, 8.0, true},
    {u"第1項目", grid::kTypeCombo, 16.0, false},
    {u"第2項目", grid::kTypeCombo, 16.0, false},
    {u"第3項目", grid::kTypeCombo, 16.0, false},
    {u"第4項目", grid::kTypeCombo, 16.0, false},
    {u"第5項目", grid::kTypeCombo, 16.0, false},
    {u"第6項目", grid::kTypeCombo, 16.0, false},
    {u"第7項目", grid::kTypeCombo, 16.0, false},
    {u"第8項目", grid::kTypeCombo, 16.0, false},
    {u"第9項目", grid::kTypeCombo, 16.0, false},
    {u"第10項目", grid::kTypeCombo, 16.0, false},
    {u"", grid::kTypeEdit, 4.0, true},
    {u"", grid::kTypeEdit, 4.0, true},
    {u"", grid::kTypeEdit, 4.0, true},
    {u"", grid::kTypeEdit, 4.0, true},
    {u"", grid::kTypeEdit, 4.0, true},
    {u"", grid::kTypeEdit, 4.0, true},
    {u"", grid::kTypeEdit, 4.0, true},
    {u"", grid::kTypeEdit, 4.0, true},
    {u"", grid::kTypeEdit, 4.0, true},
    {u"", grid::kTypeEdit, 4.0, true},
    {u"①時点修正率", grid::kTypeFloat, 8.0, true},
    {u"①修正後価格", grid::kTypeNumber, 11.58, true},
    {u"②時点修正率", grid::kTypeFloat, 8.0, true},
    {u"②修正後価格", grid::kTypeNumber, 11.58, true},
    {u"③時点修正率", grid::kTypeFloat, 8.0, true},
    {u"③修正後価格", grid::kTypeNumber, 11.58, true},
};

bool isMethodIndex(int i) { return i == 0 || i == 2 || i == 3 || i == 9; }

}  // namespace

kl_03::kl_03(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("kl_03"));
    setWindowTitle(QStringLiteral("メモ価格入力"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(pal);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // Disabled tools stay readable on the window's grey.
    buildMenus()->setStyleSheet(QStringLiteral("QToolButton:disabled { color: #7a7a7a; }"));
    layout->addWidget(buildTopStrip());

    auto* views = new QHBoxLayout;
    views->setContentsMargins(8, 0, 8, 0);
    views->setSpacing(2);
    const char16_t* viewCaptions[] = {u"メモ価格一覧", u"項目設定", u"並替設定", u"時点修正"};
    for (int i = 0; i < 4; ++i) {
        SSCommand1[i] = new QPushButton(QString::fromUtf16(viewCaptions[i]), this);
        SSCommand1[i]->setObjectName(QStringLiteral("SSCommand1_%1").arg(i));
        SSCommand1[i]->setMinimumWidth(110);
        connect(SSCommand1[i], &QPushButton::clicked, this, [this, i] { SSCommand1_Click(i); });
        views->addWidget(SSCommand1[i]);
    }
    views->addStretch();
    layout->addLayout(views);

    SSPanel1[0] = new QWidget(this);
    SSPanel1[0]->setObjectName(QStringLiteral("SSPanel1_0"));
    auto* listPanel = new QHBoxLayout(SSPanel1[0]);
    listPanel->setContentsMargins(4, 0, 4, 0);
    vaSpread1 = new grid::SpreadGrid(SSPanel1[0]);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    setupGrid();
    listPanel->addWidget(vaSpread1, 1);
    // The rank grid is the work grid of the rank colours; the user does not see it.
    vaSpread1Rank = new grid::SpreadGrid(SSPanel1[0]);
    vaSpread1Rank->setObjectName(QStringLiteral("vaSpread1Rank"));
    vaSpread1Rank->hide();
    setupRankGrid();
    SSPanel1[1] = buildSettingsPanel();
    SSPanel1[2] = buildPatternPanel();
    setupSettingsGrids();
    for (QWidget* panel : SSPanel1) layout->addWidget(panel, 1);
    layout->addWidget(buildDetailStrip());
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    layout->addWidget(StatusBar1);

    // The municipality pick list floats over the window.
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setStyleSheet(QStringLiteral("QListWidget { background: #008080; color: white; }"));
    pickList_ = new kl_mst::CodePickList(this, ImNumber1[0], ImText1[0], List1);
    // Enter loads the municipality typed or chosen; leaving the field by Tab or a click,
    // or a command run with a new number in it, loads it the same way, so the number
    // and name shown always belong to the rows shown and to what is saved and printed.
    connect(pickList_, &kl_mst::CodePickList::enterPressed, this, [this] {
        if (!enterKeyLoaded_) ImNumber1_Enter();
    });
    connect(pickList_->Field(), &kl_mst::CodeField::taken, this, [this] { municipalityTaken(); });
    // Watched after the list and its field, so this window sees Enter before them.
    ImNumber1[0]->installEventFilter(this);

    readWindowSettings();
    connectGridEvents();
    connect(vaSpread1, &grid::SpreadGrid::Change, this, [this](int col, int row) { onChange(col, row); });
    connect(vaSpread1, &grid::SpreadGrid::ButtonClicked, this, [this](int col, int row, int) {
        if (col == 13) OpenReview(row);
    });
}

kl_03::~kl_03() = default;

std::vector<std::optional<QString>> kl_03::SiteMunicipalities() const
{
    const std::vector<int> sheetRow = sheetRowsOfGrid();
    std::vector<std::optional<QString>> out(sheetRow.size());
    for (std::size_t r = 1; r < sheetRow.size(); ++r)
        if (sheetRow[r] >= 0) out[r] = sheet_.rows[static_cast<std::size_t>(sheetRow[r])].municipality;
    return out;
}

std::vector<kl_03::MarkedRow> kl_03::MarkedRows() const
{
    std::vector<MarkedRow> rows;
    for (int r = 1; r <= vaSpread1->MaxRows(); ++r)
        if (cellText(1, r) == u"1") rows.push_back({r, cellText(3, r), cellNumber(4, r), cellNumber(5, r)});
    return rows;
}

double kl_03::EnteredMunicipalityNumber() const { return key_.number; }

void kl_03::OpenReview(int row)
{
    if (row < 1 || row > vaSpread1->MaxRows()) return;
    memoprice::ReviewSite site{key_.number, key_.name, cellText(3, row), cellNumber(4, row), cellNumber(5, row)};
    // Keyed like the site's memo-price row: by the name its site record stores.
    const int sheetRow = sheetRowsOfGrid()[static_cast<std::size_t>(row)];
    if (sheetRow >= 0) site.municipality = sheet_.rows[static_cast<std::size_t>(sheetRow)].municipality;
    app::OpenWorkWindow(QStringLiteral("kl_03_san"), site);
}

void kl_03::setupGrid()
{
    vaSpread1->SetMaxCols(kColumns);
    vaSpread1->SetMaxRows(0);
    // The price headers take three lines in their narrow columns.
    vaSpread1->SetRowHeight(0, 3 * vaSpread1->RowHeight(1));
    for (int c = 1; c <= kColumns; ++c) {
        const ColumnDef& d = kGridColumns[c - 1];
        vaSpread1->SetHeaderText(c, 0, QString::fromUtf16(d.header));
        vaSpread1->SetColWidth(c, d.width);
        vaSpread1->SetCol(c);
        vaSpread1->SetRow(-1);
        vaSpread1->SetCellType(d.type);
        if (d.type == grid::kTypeNumber) {
            vaSpread1->SetNumberDecimalPlaces(0);
            if ((c >= 6 && c <= 9) || c == 40 || c == 42 || c == 44) {
                vaSpread1->SetNumberSeparator(true);
                vaSpread1->SetNumberMin(QStringLiteral("-999999999"));
                vaSpread1->SetNumberMax(QStringLiteral("999999999"));
            }
        } else if (d.type == grid::kTypeFloat) {
            vaSpread1->SetNumberDecimalPlaces(c >= kColFirstCorrection ? 2 : 1);
            vaSpread1->SetNumberMin(QStringLiteral("-999.99"));
            vaSpread1->SetNumberMax(QStringLiteral("999.99"));
        } else if (d.type == grid::kTypeButton) {
            vaSpread1->SetButtonText(QStringLiteral("検討"));
        } else if (c == kColOpinion) {
            vaSpread1->SetEditMaxLength(40);
        } else if (d.type == grid::kTypeCombo) {
            // An item holds any text; the list offers the usual ones.
            vaSpread1->SetComboEditable(true);
        } else if (d.type == grid::kTypeCheck) {
            vaSpread1->SetTypeCenter(true);
        }
        vaSpread1->SetLock(d.locked);
        if ((c >= 2 && c <= 5)) vaSpread1->SetBackColor(0xEAEAEA);
        if ((c >= 2 && c <= 5) || (c >= 14 && c <= 18) || c == 39 || c == 41 || c == 43)
            vaSpread1->SetForeColor(0x800000);
        if (c == 10 || c == 11) vaSpread1->SetForeColor(0x000080);
        if (c >= 29 && c <= 38) vaSpread1->SetColHidden(true);
    }
}

void kl_03::Open(const QString& loadName3, int loadName4, int loadName5)
{
    Q_UNUSED(loadName3);
    Q_UNUSED(loadName4);
    Q_UNUSED(loadName5);
    auto* window = new kl_03;
    app::HostWindow(window);
    window->Disp();
}

QString kl_03::dataFileFolder() const { return kelst::CurrentDataFileFolder(); }

QString kl_03::kelstIni() const { return kelst::SettingsFilePath(dataFileFolder()); }

void kl_03::Disp()
{
    key_ = {};
    dirty_ = 0;
    List1->raise();
    SSCommand1_Click(0);
    SS_INIT();
    DAV_EVI::RestoreGridLayout(vaSpread1, QStringLiteral("kl_03"), QStringLiteral("vaSpread1"));
    SS_ColLock();
    SS_Sort();
    show();
    kelst::ReadLastMunicipality(dataFileFolder(), ImNumber1[0], ImText1[0]);
    pickList_->CheckRemembered();
    SelectOption3(0);
    SelectOption3(4);
    pickList_->FocusWithoutOpening();
    vaSpread1->SetMaxRows(0);
    vaSpread1Rank->SetMaxRows(0);
}

// --- computation ----------------------------------------------------------------

double kl_03::cellNumber(int col, int row) const { return vb::Val(cellText(col, row)); }

QString kl_03::cellText(int col, int row) const { return kelst::CellText(*vaSpread1, col, row); }

void kl_03::setNumber(int col, int row, double value)
{
    // A 0 shows as a blank cell.
    vaSpread1->SetText(col, row, value == 0 ? vb::Variant(QString()) : vb::Variant(value));
}

void kl_03::ratiosOf(int row)
{
    setNumber(kColRatio1, row, memoprice::PriceRatio(cellNumber(6, row), cellNumber(7, row)));
    setNumber(kColRatio1 + 1, row, memoprice::PriceRatio(cellNumber(8, row), cellNumber(9, row)));
}

void kl_03::correctionsOf(int row)
{
    if (options_.method == memoprice::CorrectionCalcMethod::Locked) return;
    const std::array<double, 3> rates{cellNumber(39, row), cellNumber(41, row), cellNumber(43, row)};
    const auto prices =
        memoprice::CorrectedPrices(cellNumber(kColPriceA, row), rates, options_.method, options_.rounding);
    for (int n = 0; n < 3; ++n) setNumber(40 + 2 * n, row, prices[n]);
}

void kl_03::KEISAN()
{
    const int row = vaSpread1->ActiveRow();
    if (row < 1 || row > vaSpread1->MaxRows()) return;
    ratiosOf(row);
    KEISAN_JITEN(1);
}

void kl_03::KEISAN_JITEN(int flg)
{
    if (options_.method == memoprice::CorrectionCalcMethod::Locked) return;
    const bool was = filling_;
    filling_ = true;
    if (flg == 0) {
        for (int r = 1; r <= vaSpread1->MaxRows(); ++r) correctionsOf(r);
    } else {
        const int row = vaSpread1->ActiveRow();
        if (row >= 1 && row <= vaSpread1->MaxRows()) correctionsOf(row);
    }
    filling_ = was;
}

void kl_03::ApplyCorrectionRateLock()
{
    const bool locked = options_.method == memoprice::CorrectionCalcMethod::Locked;
    for (int c : {39, 41, 43}) {
        vaSpread1->SetCol(c);
        vaSpread1->SetRow(-1);
        vaSpread1->SetLock(locked);
        vaSpread1->SetBackColor(locked ? kLight3D : kWhite);
    }
    vaSpread1->Refresh();
}

void kl_03::SelectOption3(int index)
{
    if (index < 0 || index >= static_cast<int>(Option3.size()) || !Option3[index]) return;
    Option3[index]->setChecked(true);
    if (isMethodIndex(index)) options_.method = static_cast<memoprice::CorrectionCalcMethod>(index);
    else options_.rounding = static_cast<memoprice::CorrectionRoundingOption>(index);
    ApplyCorrectionRateLock();
    KEISAN_JITEN(0);
}

void kl_03::LoadCorrectionOptions(double number)
{
    if (number == 0) return;
    const auto o = memoprice::ReadCorrectionOptions(memoprice::CorrectionSettingsPath(dataFileFolder(), number));
    SelectOption3(static_cast<int>(o.method));
    SelectOption3(static_cast<int>(o.rounding));
}

void kl_03::SaveCorrectionOptions(double number)
{
    if (number == 0) return;
    memoprice::WriteCorrectionOptions(memoprice::CorrectionSettingsPath(dataFileFolder(), number), options_);
}

// --- editing --------------------------------------------------------------------

void kl_03::onChange(int col, int row)
{
    if (filling_) return;
    // A value typed again as it was changes nothing to store.
    if (!vaSpread1->ChangeKeepsValue()) dirty_ = 1;
    if ((col >= 6 && col <= 9) || col == 39 || col == 41 || col == 43) {
        filling_ = true;
        ratiosOf(row);
        correctionsOf(row);
        filling_ = false;
    }
}

// --- load and save --------------------------------------------------------------

bool kl_03::askToSaveShown()
{
    if (key_.number == 0 || dirty_ != 1) return true;
    return pickList_->AskToSaveShown(key_.name + QStringLiteral("を保存しますか？"), [this] {
        SaveCorrectionOptions(key_.number);
        return SaveMemoPrices();
    });
}

void kl_03::municipalityTaken()
{
    // The Enter action itself settles the field, and Enter in the field runs it
    // after its look-up (into the grid, as Enter goes); a closing window loads nothing.
    if (entering_ || closing_ || pickList_->Field()->TakingOnEnter()) return;
    enterKeyLoaded_ = true;
    // The focus goes where the user moved it, not on into the grid as after Enter.
    const QScopedValueRollback<bool> leaving(leaving_, true);
    ImNumber1_Enter();
}

void kl_03::showRowsMunicipality()
{
    if (key_.number != 0) pickList_->Restore(static_cast<int>(key_.number), key_.name);
    else pickList_->Field()->SetPair(0, QString());
}

void kl_03::rememberMunicipality()
{
    // Taken quietly: the name beside a number typed and not left is its own, and a
    // number the master does not hold is not kept for the next opening.
    const QScopedValueRollback<bool> closing(closing_, true);
    if (!pickList_->Field()->Take()) return;
    kelst::WriteLastMunicipality(dataFileFolder(), ImNumber1[0], ImText1[0]);
}

void kl_03::fillGrid(const memoprice::MemoSheet& sheet)
{
    filling_ = true;
    vaSpread1->SetReDraw(false);
    vaSpread1->SetMaxRows(static_cast<int>(sheet.rows.size()));
    int r = 0;
    for (const memoprice::MemoRow& m : sheet.rows) {
        ++r;
        setNumber(2, r, m.serialNumber);
        vaSpread1->SetText(3, r, vb::Variant(m.siteNumber));
        setNumber(4, r, m.siteNumber1);
        setNumber(5, r, m.siteNumber2);
        setNumber(6, r, m.priceA);
        setNumber(7, r, m.priceB);
        setNumber(8, r, m.priceC);
        setNumber(9, r, m.priceD);
        setNumber(10, r, m.ratio1);
        setNumber(11, r, m.ratio2);
        vaSpread1->SetText(12, r, vb::Variant(m.opinion));
        vaSpread1->SetText(14, r, vb::Variant(m.bunkakai));
        vaSpread1->SetText(15, r, vb::Variant(m.appraiser));
        vaSpread1->SetText(16, r, vb::Variant(m.address));
        vaSpread1->SetText(17, r, vb::Variant(m.usage));
        vaSpread1->SetText(18, r, vb::Variant(m.spare));
        for (int n = 0; n < memoprice::kItemColumnCount; ++n)
            vaSpread1->SetText(kColFirstItem + n, r, vb::Variant(m.items[n]));
        for (int i = 0; i < 6; ++i) setNumber(kColFirstCorrection + i, r, m.corrections[i]);
    }
    fillSettingsGrids(sheet);
    vaSpread1->SetReDraw(true);
    fillRankGrid();
    filling_ = false;
}

memoprice::MemoSheet kl_03::readGrid() const
{
    memoprice::MemoSheet sheet = sheet_;
    sheet.municipalityNumber = key_.number;
    sheet.municipalityName = key_.name;
    readSettingsGrids(sheet);
    const std::vector<int> sheetRow = sheetRowsOfGrid();
    for (int r = 1; r <= vaSpread1->MaxRows(); ++r) {
        if (sheetRow[r] < 0) continue;
        memoprice::MemoRow& m = sheet.rows[static_cast<std::size_t>(sheetRow[r])];
        m.priceA = cellNumber(6, r);
        m.priceB = cellNumber(7, r);
        m.priceC = cellNumber(8, r);
        m.priceD = cellNumber(9, r);
        m.ratio1 = cellNumber(10, r);
        m.ratio2 = cellNumber(11, r);
        m.opinion = cellText(12, r);
        for (int n = 0; n < memoprice::kItemColumnCount; ++n) m.items[n] = cellText(kColFirstItem + n, r);
        for (int i = 0; i < 6; ++i) m.corrections[i] = cellNumber(kColFirstCorrection + i, r);
    }
    return sheet;
}

void kl_03::LoadMemoPrices()
{
    key_.number = ImNumber1[0]->value();
    key_.name = ImText1[0]->text();
    if (key_.number == 0) {
        ui::MsgBox(QStringLiteral("市区町村番号を入力して下さい。"), ui::vbExclamation);
        return;
    }
    vaSpread1->SetMaxRows(0);
    vaSpread1Rank->SetMaxRows(0);
    sheet_ = {};
    fillSettingsGrids(sheet_);
    sheet_.municipalityNumber = key_.number;
    sheet_.municipalityName = key_.name;
    const auto outcome = memoprice::LoadMemoSheet(dataFileFolder(), kelst::State().CurrentDataFileNumber, sheet_);
    if (outcome == memoprice::LoadOutcome::NoSiteRecords) {
        ui::MsgBox(key_.name + QStringLiteral("の標準宅地調書は存在しません！"), ui::vbExclamation);
        sheet_.rows.clear();
        StatusBar1->clearMessage();
        showFooterOf(0);
        return;
    }
    setWindowTitle(QStringLiteral("メモ価格入力 [") +
                   kelst::FindMunicipalityFile(dataFileFolder(), key_.number, kelst::SiteRecordFile) +
                   QLatin1Char(']'));
    fillGrid(sheet_);
    if (outcome == memoprice::LoadOutcome::Loaded) LoadKazeiyoto(0);
    // Other sites now stand under the cursor, which may not move (it stays on the
    // cell it had): the status line and the footer name the site it stands on now.
    ShowCellSiteInStatusBar(vaSpread1->ActiveCol(), vaSpread1->ActiveRow());
    showFooterOf(vaSpread1->ActiveRow());
}

void kl_03::showFooterOf(int row)
{
    if (row >= 1 && row <= vaSpread1->MaxRows()) {
        line_color(row, row);
        return;
    }
    // No row under the cursor: no site of the rows shown before stays named.
    for (QLineEdit* text : Text1)
        if (text) text->clear();
}

bool kl_03::SaveMemoPrices()
{
    if (key_.number == 0 && key_.name.isEmpty()) return true;
    if (vaSpread1->MaxRows() == 0) {
        ui::MsgBox(QStringLiteral("データが表示されていないので保存出来ません！"), ui::vbExclamation);
        return false;
    }
    // The name is part of every row's key: nothing is written under a name the master
    // does not give the number.
    if (!kl_mst::MunicipalityKeyAgrees(kl_mst::PickListMasterPath(0), key_.number, key_.name)) return false;
    const auto outcome = memoprice::SaveMemoSheet(dataFileFolder(), kelst::State().CurrentDataFileNumber, readGrid());
    if (outcome == memoprice::SaveOutcome::KeysMatchNothing) {
        ui::MsgBox(key_.name + QStringLiteral("のメモ価格ファイルには表示中の標準宅地と一致するデータがないため、"
                                              "保存を中止しました！"),
                   ui::vbExclamation);
        return false;
    }
    if (outcome != memoprice::SaveOutcome::Saved) return false;
    ui::MsgBox(key_.name + QStringLiteral("を保存しました！"), ui::vbInformation);
    dirty_ = 0;
    return true;
}

void kl_03::ImNumber1_Enter()
{
    const QScopedValueRollback<bool> entering(entering_, true);
    const double number = ImNumber1[0]->value();
    if (number == 0) {
        ui::MsgBox(QStringLiteral("市区町村コードを入力して下さい！"), ui::vbExclamation);
        // Back to the municipality of the rows, which stay.
        showRowsMunicipality();
        ZkGlobal::FocusFormControl(this, ImNumber1[0]);
        return;
    }
    // The list has served: it does not hang beside the question, nor stay over the
    // grid when the user goes back to the municipality shown (the grid keeps the
    // focus then, so its focus would not close the list either).
    pickList_->Close();
    // A changed number takes its name from the prefecture's municipality master; a
    // number it does not hold, or a name it does not give the number, reads nothing.
    if (!pickList_->CheckShownPair()) return;
    // The municipality shown is saved with its own options before anything of the
    // new one is read.
    if (!askToSaveShown()) {
        // Back to the municipality shown, its prices still unsaved on screen.
        pickList_->Restore(static_cast<int>(key_.number), key_.name);
        return;
    }
    dirty_ = 0;  // saved, or thrown away by the user: the next municipality starts unchanged
    if (number != key_.number && key_.number != 0) SaveCorrectionOptions(key_.number);
    LoadCorrectionOptions(number);
    LoadMemoPrices();
    if (!leaving_) vaSpread1->setFocus();
    if (vaSpread1->MaxRows() > 0) vaSpread1->userMoveTo(kColPriceA, 1);
}

void kl_03::CSCmdBtn1_Click(int index)
{
    switch (index) {
    case 0:
        ImNumber1_Enter();
        KEISAN_JITEN(0);
        SS_INIT();
        SS_Sort();
        ZkGlobal::FocusFormControl(this, vaSpread1);
        if (vaSpread1->MaxRows() > 0) vaSpread1->userMoveTo(kColPriceA, 1);
        // The sort has put other sites under the cursor: the status line names the
        // one it stands on now.
        ShowCellSiteInStatusBar(vaSpread1->ActiveCol(), vaSpread1->ActiveRow());
        ApplyCorrectionRateLock();
        break;
    case 1:
        SaveCorrectionOptions(key_.number);
        SaveMemoPrices();
        break;
    case 2: DATA_SORT(-1); break;
    case 3: EditFreeSort(); break;
    case 4:
    case 5:
        // The hide marks change; the list shows them the next time it is set up.
        for (int c = 1; c <= memoprice::kItemSettingsColumns; ++c)
            vaSpread2[0]->SetText(c, 1, vb::Variant(index == 4 ? QStringLiteral("1") : QString()));
        dirty_ = 1;
        break;
    case 6:
        EditFreeSort();
        SS_Sort();
        break;
    case 7: SS_Sort(); break;
    default: break;
    }
}

// --- commands -------------------------------------------------------------------

void kl_03::HandleToolbarCommand(const QString& id)
{
    const int rows = vaSpread1->MaxRows();
    if (id == QStringLiteral("ID_戻る")) {
        close();
    } else if (id == QStringLiteral("ID_全ＯＮ") || id == QStringLiteral("ID_全ＯＦＦ")) {
        const QString v = id == QStringLiteral("ID_全ＯＮ") ? QStringLiteral("1") : QStringLiteral("0");
        filling_ = true;
        for (int r = 1; r <= rows; ++r) vaSpread1->SetText(1, r, vb::Variant(v));
        filling_ = false;
    } else if (id == QStringLiteral("ID_再計算")) {
        if (ui::MsgBox(QStringLiteral("再計算をしても良いですか？"), ui::vbYesNo | ui::vbQuestion) != ui::vbYes) return;
        filling_ = true;
        for (int r = 1; r <= rows; ++r) ratiosOf(r);
        filling_ = false;
        KEISAN_JITEN(0);
        if (rows > 0) dirty_ = 1;
    } else if (id == QStringLiteral("ID_今回の価格を前回価格へ移動")) {
        if (rows == 0) {
            ui::MsgBox(QStringLiteral("データを呼び出してください"), ui::vbExclamation);
            return;
        }
        if (ui::MsgBox(QStringLiteral("今回の価格欄をクリアして、今回価格を前回価格に移動しても良いですか？"),
                       ui::vbYesNo | ui::vbQuestion) != ui::vbYes)
            return;
        filling_ = true;
        for (int r = 1; r <= rows; ++r) {
            vaSpread1->SetText(7, r, vb::Variant(cellText(6, r)));
            vaSpread1->SetText(6, r, vb::Variant(QString()));
            vaSpread1->SetText(9, r, vb::Variant(cellText(8, r)));
            vaSpread1->SetText(8, r, vb::Variant(QString()));
            ratiosOf(r);
            correctionsOf(r);
        }
        filling_ = false;
        dirty_ = 1;
    } else if (id == QStringLiteral("ID_価格順位変動ON")) {
        if (rows == 0) return;
        SaveCorrectionOptions(key_.number);
        if (!SaveMemoPrices()) return;
        LoadMemoPrices();
        rankColours(true);
    } else if (id == QStringLiteral("ID_価格順位変動OFF")) {
        if (rows == 0) return;
        rankColours(false);
    } else if (id == QStringLiteral("ID_メモ価格印刷") || id == QStringLiteral("ID_部分印刷")) {
        SaveCorrectionOptions(key_.number);
        if (SaveMemoPrices()) dirty_ = 0;
        // The dialog of marked sites prints this window's municipality and marks.
        if (id == QStringLiteral("ID_メモ価格印刷")) app::OpenWorkWindow(QStringLiteral("kl_prn_03"));
        else app::OpenWorkWindow(QStringLiteral("kl_prn_03_2"), QPointer<kl_03>(this));
    } else if (id == QStringLiteral("ID_CSV出力")) {
        exportCsv();
    } else if (id == QStringLiteral("ID_一覧ｺﾋﾟｰ")) {
        kelst::CopyGridToClipboard(vaSpread1);
    } else if (id == QStringLiteral("ID_複写")) {
        copyTopCellDown();
    } else if (id == QStringLiteral("ID_クリア")) {
        clearSelectedBlock();
    } else if (id == QStringLiteral("ID_課税用途区分取込")) {
        if (ui::MsgBox(QStringLiteral("現在の列に[課税用途区分]を取り込みます。\r\nよろしいですか？"),
                       ui::vbOKCancel | ui::vbQuestion | ui::vbDefaultButton2) != ui::vbOK)
            return;
        FillItemColumnFromSiteRecord(vaSpread1->ActiveCol(), QStringLiteral("予備文字"));
    }
}

void kl_03::rankColours(bool on)
{
    const int rows = vaSpread1->MaxRows();
    vaSpread1->SetReDraw(false);
    if (!on) {
        for (int r = 1; r <= rows; ++r) {
            vaSpread1->SetCol(kColPriceA);
            vaSpread1->SetRow(r);
            vaSpread1->SetBackColor(kWhite);
            vaSpread1->SetForeColor(0);
        }
        vaSpread1->SetReDraw(true);
        return;
    }
    // Ranks of B (previous) and then of A (this time), each over the rank grid sorted
    // high to low; the rank grid stays in the order of A.
    SortRankGridByPrice(2);
    AssignPriceRanks(2);
    SortRankGridByPrice(1);
    AssignPriceRanks(1);
    auto rankText = [this](int col, int row) { return kelst::CellText(*vaSpread1Rank, col, row); };
    std::unordered_map<QString, int> gridRowOf;
    for (int r = rows; r >= 1; --r)
        gridRowOf[cellText(3, r) + QChar(u'\x1f') + cellText(4, r) + QChar(u'\x1f') + cellText(5, r)] = r;
    for (int k = 1; k <= vaSpread1Rank->MaxRows(); ++k) {
        const double previous = vb::Val(rankText(8, k));
        const double current = vb::Val(rankText(7, k));
        if (previous == current || previous == 0) continue;
        const auto it =
            gridRowOf.find(rankText(2, k) + QChar(u'\x1f') + rankText(3, k) + QChar(u'\x1f') + rankText(4, k));
        if (it == gridRowOf.end()) continue;
        // Only the colours change: the site-number cells stay locked.
        vaSpread1->SetCol(kColPriceA);
        vaSpread1->SetRow(it->second);
        vaSpread1->SetBackColor(previous > current ? kBlue : kRed);
        vaSpread1->SetForeColor(kWhite);
    }
    vaSpread1->SetReDraw(true);
}

void kl_03::exportCsv()
{
    if (vaSpread1->MaxRows() == 0) {
        ui::MsgBox(QStringLiteral("出力するデータがありません！"), ui::vbExclamation);
        return;
    }
    const QString ini = kelstIni();
    const QString remembered = ZkGlobal::ReadIniString(QStringLiteral("kl_03"), QStringLiteral("CSVPath"), ini);
    const QString folder = ZkGlobal::BrowseFolderFrom(this, QString(), remembered, 1);
    if (folder.isEmpty()) return;
    const QString target = ZkGlobal::AddTrailingBackslash(folder) + QStringLiteral("メモ価格.CSV");
    // A file the user made read-only is not replaced: said before anything is asked.
    if (fs::isReadOnlyFile(fs::resolve(target))) {
        ui::MsgBox(QStringLiteral("[") + target + QStringLiteral("]は読み取り専用のため、書き換えられません。"),
                   ui::vbExclamation);
        return;
    }
    if (ZkGlobal::FileExists(target) &&
        ui::MsgBox(QStringLiteral("[") + target + QStringLiteral("]は既に存在します。\r\n上書きしてもよろしいですか？"),
                   ui::vbOKCancel | ui::vbQuestion | ui::vbDefaultButton2) != ui::vbOK)
        return;
    // The old file goes to the trash (of the file a link names, which the write goes
    // through); where no trash takes it, the question above does not say it goes for
    // good: the one question of a file lost for good follows.
    if (!kelst::MayReplaceWithoutTrash({target}, kelst::Links::WrittenThrough)) return;
    if (!fs::keepOldBeforeWriting(fs::resolve(target))) {
        ui::MsgBox(QStringLiteral("[") + target + QStringLiteral("]をごみ箱に移せないため、出力を中止しました。"),
                   ui::vbExclamation);
        return;
    }
    // Written once, in place: the old file stays whole until the new one is complete.
    fs::SaveFile out(target);
    // The lines follow the grid's order, as sorted.
    const memoprice::MemoSheet sheet = readGrid();
    const std::vector<int> sheetRow = sheetRowsOfGrid();
    std::vector<memoprice::MemoRow> rows;
    rows.reserve(sheet.rows.size());
    for (int r = 1; r <= vaSpread1->MaxRows(); ++r)
        if (sheetRow[r] >= 0) rows.push_back(sheet.rows[static_cast<std::size_t>(sheetRow[r])]);
    const QByteArray bytes = memoprice::MemoPriceCsv(rows);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        ui::MsgBox(QStringLiteral("[") + target + QStringLiteral("]に書き込めませんでした。"), ui::vbExclamation);
        return;
    }
    ZkGlobal::WriteIniString(QStringLiteral("kl_03"), QStringLiteral("CSVPath"), ini, folder);
    ui::MsgBox(QStringLiteral("完了しました！"), ui::vbInformation);
    MduFileOperation::ExploreFolder(this, folder);
}

bool kl_03::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ImNumber1[0] && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // A new Enter: its own look-up may load (the field's taken), else the list's Enter does.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) enterKeyLoaded_ = false;
    }
    if ((watched == ImText1[0] || watched == Combo1 || watched == Combo2) && event->type() == QEvent::FocusIn)
        pickList_->Close();
    if (watched == vaSpread1->viewport() && event->type() == QEvent::MouseButtonRelease &&
        (static_cast<QMouseEvent*>(event)->modifiers() & Qt::ShiftModifier))
        tickSelectedRows();
    return QWidget::eventFilter(watched, event);
}

// --- closing --------------------------------------------------------------------

void kl_03::closeEvent(QCloseEvent* event)
{
    // The save on leaving is the shown municipality's; a number typed since loads nothing.
    const QScopedValueRollback<bool> closing(closing_, true);
    app::CloseHostedWindowIf(
        event, closed_, [this] { return dirty_ != 1 || askToSaveShown(); },
        [this] {
            rememberMunicipality();
            DAV_EVI::SaveGridLayout(vaSpread1, QStringLiteral("kl_03"), QStringLiteral("vaSpread1"));
            writeWindowSettings();
            if (imeGrid_) imeGrid_->ReleaseContext();
            if (imeSettings_) imeSettings_->ReleaseContext();
        });
}
