/*
 * Loads one municipality's sites with their prices into a grid, sorts them, stores their volume
 * numbers and prints the list for the marked municipalities. The input panel works on vaSpread2,
 * the print panel on the municipality list in vaSpread1. Printing uses the input panel's own path:
 * for each marked row it sets the municipality fields, calls LoadOpt3Table and DATA_SORT, then
 * fills page forms from vaSpread2. Opt3Municipality holds which municipality the grid shows and
 * whether it was changed; loading, printing and closing consult it before rows are replaced or
 * lost.
 */
#include "platform/outside_headers.h"

#include "neighbour/kl_opt3.h"

#include "common/dialog_kit.h"
#include "common/era_text.h"
#include "common/form_utilities.h"
#include "common/last_municipality.h"
#include "common/municipality_files.h"
#include "common/paper_settings.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "common/site_match_key.h"
#include "masters/code_pick_list.h"
#include "neighbour/list_grids.h"
#include "neighbour/price_list.h"
#include "neighbour/side_tables.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "print/MduPrint_V7.h"
#include "print/cell_text.h"
#include "print/kl_Ctl.h"
#include "print/print_job_state.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

using grid::ColumnDef;
using neighbour::CellText;

namespace {

// The order is fixed by the column numbers used below: 3, 4 and 5 identify a site, 8 and 9 are the
// prices, 11 is the volume that gets saved, and 2, 12 and 13 serve as sort keys. Moving a column
// means changing those numbers and the order of the lines that ReadSiteList delivers.
const ColumnDef kSiteColumns[neighbour::kSiteColumns] = {
    {u"印", grid::kTypeCheck, 2.6, false, 0, 0, 0},
    {u"整理番号", grid::kTypeNumber, 7, true, 0, -9999, 9999},
    {u"標準宅地", grid::kTypeEdit, 8, true, 40, 0, 0},
    {u"番", grid::kTypeNumber, 5, true, 0, -9999, 9999},
    {u"号", grid::kTypeNumber, 5, true, 0, -999999, 999999},
    {u"所在地番", grid::kTypeEdit, 20, true, 60, 0, 0},
    {u"用途地区", grid::kTypeEdit, 6, true, 4, 0, 0},
    {u"標 準 価 格", grid::kTypeNumber, 11, false, 0, 0, 999999999999.0},
    {u"鑑定評価額", grid::kTypeNumber, 11, false, 0, 0, 999999999999.0},
    {u"担当鑑定評価員", grid::kTypeEdit, 12, true, 20, 0, 0},
    {u"分冊", grid::kTypeNumber, 4, false, 0, -999, 999},
    {u"群コード", grid::kTypeEdit, 13, false, 50, 0, 0},
    {u"キー", grid::kTypeEdit, 14, false, 0, 0, 0},
    {u"区分", grid::kTypeEdit, 4, false, 4, 0, 0},
};

// Columns 2 and 3 name the municipality for printing and numbering; columns 5 and 6 hold the page
// range that kl_opt3_prn passes to PageRange.
const ColumnDef kPageRangeColumns[6] = {
    {u"印", grid::kTypeCheck, 2.6, false, 0, 0, 0},           {u"ｺｰﾄﾞ", grid::kTypeNumber, 5, true, 0, -999, 999},
    {u"市区町村", grid::kTypeEdit, 13, true, 20, 0, 0},       {u"分科会", grid::kTypeEdit, 10, false, 20, 0, 0},
    {u"開始頁", grid::kTypeNumber, 5, false, 0, -9999, 9999}, {u"終了頁", grid::kTypeNumber, 5, false, 0, -9999, 9999},
};

QRadioButton* radio(QWidget* parent, const char16_t* caption, const QString& name)
{
    auto* r = new QRadioButton(QString::fromUtf16(caption), parent);
    r->setObjectName(name);
    return r;
}

// The orders of the list and of the print.
const char16_t* const kOrders[] = {u"整理番号順", u"標準宅地番号順", u"群調書順"};

}  // namespace

// One state for the whole program, not one per window. It outlives a closed window, which is why
// Disp resets it.
Opt3MunicipalityState& Opt3Municipality()
{
    static Opt3MunicipalityState state;
    return state;
}

kl_opt3::kl_opt3(QWidget* parent) : MunicipalityPanelWindow(parent)
{
    setObjectName(QStringLiteral("kl_opt3"));
    setWindowTitle(QStringLiteral("標準宅地価格一覧表"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    addCommands({{u"戻る", u"ID_戻る"},
                 {u"整理番号自動割付", u"ID_整理番号自動割付"},
                 {u"整理番号自動取消", u"ID_整理番号自動取消"}},
                1);

    layout->addLayout(neighbour::MakeTabButtons(this, SSCommand1, [this](int i) { SSCommand1_Click(i); }));

    buildInputPanel(layout);
    buildPrintPanel(layout);

    makePickList(&neighbour::Opt3Path);
    // After a choice the focus moves on to the load button. If the number is 0, it goes to the
    // name field instead, since the name is then still to be typed.
    connect(pickList_, &kl_mst::CodePickList::chosen, this, [this] {
        ZkGlobal::FocusFormControl(this, ImNumber1[0]->value() == 0 ? static_cast<QWidget*>(ImText1[0]) : CSCmdBtn1[0]);
    });

    // The lists keep a pointer to the flag. It stays valid because the state is static and Disp
    // assigns new contents in place.
    connectLists(&Opt3Municipality().changed);
}

void kl_opt3::buildInputPanel(QVBoxLayout* layout)
{
    // Input panel.
    makePanel(0);
    auto* input = new QVBoxLayout(SSPanel1[0]);
    auto* top = new QHBoxLayout;
    addMunicipalityFields(top, SSPanel1[0]);
    top->addWidget(makeButton(0, u"呼出", SSPanel1[0]));
    top->addWidget(makeButton(1, u"保存", SSPanel1[0]));
    auto* sortFrame = new QGroupBox(QStringLiteral("並替"), SSPanel1[0]);
    auto* sortRow = new QHBoxLayout(sortFrame);
    for (int i = 0; i < 3; ++i) {
        Option1[i] = radio(sortFrame, kOrders[i], QStringLiteral("Option1_%1").arg(i));
        sortRow->addWidget(Option1[i]);
    }
    top->addWidget(sortFrame);
    top->addWidget(makeButton(5, u"表　示", SSPanel1[0]));
    top->addStretch();
    input->addLayout(top);
    vaSpread2 = new grid::SpreadGrid(SSPanel1[0]);
    vaSpread2->setObjectName(QStringLiteral("vaSpread2"));
    grid::SetupColumns(*vaSpread2, kSiteColumns, neighbour::kSiteColumns);
    // The key column shows the site's text run into its numbers; it sorts them apart.
    kelst::SortSiteOrderColumn(*vaSpread2, 13, 3, 4, 5);
    // Thousands separators for the two price columns; row -1 applies the setting to the whole
    // column.
    for (int c : {8, 9}) {
        vaSpread2->SetCol(c);
        vaSpread2->SetRow(-1);
        vaSpread2->SetNumberSeparator(true);
    }
    input->addWidget(vaSpread2, 1);
    layout->addWidget(SSPanel1[0], 1);
}

void kl_opt3::buildPrintPanel(QVBoxLayout* layout)
{
    // Print panel.
    makePanel(1);
    auto* print = new QHBoxLayout(SSPanel1[1]);
    auto* left = new QVBoxLayout;
    QHBoxLayout* blockRow = makeBlockRow();
    blockRow->addWidget(makeButton(2, u"全ON", SSPanel1[1]));
    blockRow->addWidget(makeButton(3, u"全OFF", SSPanel1[1]));
    blockRow->addStretch();
    left->addLayout(blockRow);
    makeMunicipalityList(kPageRangeColumns, 6, 7800);
    left->addWidget(vaSpread1, 1);
    print->addLayout(left);
    auto* right = new QVBoxLayout;
    auto* orderFrame = new QGroupBox(QStringLiteral("印刷形式"), SSPanel1[1]);
    auto* orderRow = new QVBoxLayout(orderFrame);
    for (int i = 0; i < 3; ++i) {
        Option2[i] = radio(orderFrame, kOrders[i], QStringLiteral("Option2_%1").arg(i));
        orderRow->addWidget(Option2[i]);
    }
    right->addWidget(orderFrame);
    auto* styleFrame = new QGroupBox(QStringLiteral("印刷様式"), SSPanel1[1]);
    auto* styleRows = new QVBoxLayout(styleFrame);
    // The four radio buttons below share one parent, where Qt would let just one of them be
    // checked. Two groups keep style and orientation as separate choices.
    auto* styles = new QButtonGroup(this);
    Option3[0] = radio(styleFrame, u"標準価格のみ", QStringLiteral("Option3_0"));
    Option3[1] = radio(styleFrame, u"標準価格＋鑑定価格", QStringLiteral("Option3_1"));
    styles->addButton(Option3[0]);
    styles->addButton(Option3[1]);
    styleRows->addWidget(Option3[0]);
    styleRows->addWidget(Option3[1]);
    auto* orientRow = new QHBoxLayout;
    auto* orients = new QButtonGroup(this);
    // The indexes follow the stored setting, 0 for landscape and 1 for portrait, while portrait is
    // placed first on the screen.
    Option4[1] = radio(styleFrame, u"縦", QStringLiteral("Option4_1"));
    Option4[0] = radio(styleFrame, u"横", QStringLiteral("Option4_0"));
    orients->addButton(Option4[0]);
    orients->addButton(Option4[1]);
    orientRow->addSpacing(20);
    orientRow->addWidget(Option4[1]);
    orientRow->addWidget(Option4[0]);
    orientRow->addStretch();
    styleRows->addLayout(orientRow);
    right->addWidget(styleFrame);
    for (int i = 0; i < 2; ++i)
        connect(Option3[i], &QRadioButton::toggled, this, [this](bool) {
            // The orientation can be chosen just for the style with both prices. The state is read
            // from Option3[1] instead of the signal's argument, because the two buttons report
            // opposite values for the same switch.
            Option4[0]->setEnabled(Option3[1]->isChecked());
            Option4[1]->setEnabled(Option3[1]->isChecked());
        });
    Check1 = new QCheckBox(QStringLiteral("分冊を印刷しない"), SSPanel1[1]);
    Check1->setObjectName(QStringLiteral("Check1"));
    right->addWidget(Check1);
    addPrintControls(right);
    print->addLayout(right, 1);
    layout->addWidget(SSPanel1[1], 1);
}

kl_opt3::~kl_opt3() = default;

void kl_opt3::Open() { Host(new kl_opt3); }

void kl_opt3::Disp()
{
    // Clears what an earlier window left behind, before anything here can consult the number or
    // the changed flag.
    Opt3Municipality() = {};
    SSCommand1_Click(0);
    Option1[0]->setChecked(true);
    Option2[0]->setChecked(true);
    kelst::ReadLastMunicipality(dataFileFolder(), ImNumber1[0], ImText1[0]);
    pickList_->CheckRemembered();
    const QString ini = kelstIni();
    // Only a stored "0" selects the style with the standard price alone. A missing or different
    // entry gives the style with both prices.
    const bool standardOnly =
        ZkGlobal::ReadIniString(QStringLiteral("印刷様式"), QStringLiteral("Option3"), ini) == u"0";
    Option3[standardOnly ? 0 : 1]->setChecked(true);
    Option4[0]->setEnabled(!standardOnly);
    Option4[1]->setEnabled(!standardOnly);
    // Read the same way: "0" is landscape, and anything else, a missing entry included, is
    // portrait.
    const bool landscape = ZkGlobal::ReadIniString(QStringLiteral("印刷向き"), QStringLiteral("Option4"), ini) == u"0";
    Option4[landscape ? 0 : 1]->setChecked(true);
    load_kl_01();
    vaSpread2->SetMaxRows(0);
    show();
}

void kl_opt3::load_kl_01()
{
    const neighbour::TitleLists title = neighbour::ReadTitleLists(dataFileFolder());
    if (!showMunicipalities(title)) return;
    // The offset of -1 gives the year before the title's year; kl_opt3_prn puts this text into the
    // heading of each page. Without a title record the earlier text stays.
    if (title.titleFound)
        PreviousYearEraText = kelst::AddYearsEraText(title.eraName, static_cast<std::int16_t>(title.eraYear),
                                                     static_cast<std::int16_t>(-1));
}

// --- load, save, sort ---------------------------------------------------------------

void kl_opt3::LoadOpt3Table(bool print)
{
    // Replaces the grid's rows with those of the municipality in the fields. In a print run the
    // argument to takeMunicipality is reversed, as kl_opt3_prn has already offered unsaved rows
    // for saving, and the message about a missing group file is left out.
    Opt3MunicipalityState& m = Opt3Municipality();
    if (!takeMunicipality(m, !print, [this] { return SaveOpt3Table(); })) return;
    grid::SpreadGrid& g = *vaSpread2;
    // filling_ is raised around each change the program itself makes to the rows and lowered again
    // before a message box opens.
    filling_ = true;
    g.SetMaxRows(0);
    filling_ = false;
    const neighbour::SiteList list =
        neighbour::ReadSiteList(dataFileFolder(), kelst::State().CurrentDataFileNumber, m.number, m.name);
    // Without the site file there is nothing to list and the grid stays empty. A missing memo
    // price or group file is merely reported, and the sites are still shown.
    if (!list.siteFileFound) {
        ui::MsgBox(m.name + QStringLiteral("の標準宅地調書は存在しません！"), ui::vbExclamation);
        return;
    }
    if (!list.memoFileFound)
        ui::MsgBox(m.name + QStringLiteral("のメモ価格ファイルが存在しません!"), ui::vbExclamation);
    if (!list.groupFileFound && !print)
        ui::MsgBox(m.name + QStringLiteral("の群調書のファイルが存在しません!"), ui::vbExclamation);
    filling_ = true;
    g.SetReDraw(false);
    g.SetMaxRows(static_cast<int>(list.lines.size()));
    int r = 0;
    // Slot 0 of a line is unused, so slot 1 goes to column 1.
    for (const neighbour::SiteLine& line : list.lines)
        g.SetRowValues(++r, std::vector<vb::Variant>(line.begin() + 1, line.end()));
    g.SetReDraw(true);
    filling_ = false;
    // Reset after the fill, so that the flag stands for edits made since this load.
    m.changed = 0;
    // Pairs of column and order. Entry 0 is a filler that lets the index equal the key number 1 to
    // 3. DATA_SORT replaces the first one or two keys and uses the others as they stand.
    sortKeys_ = {{{0, 0}, {8, 2}, {2, 1}, {12, 1}}};
}

// Writes the volume numbers in column 11, each with the three parts that identify its site; prices
// and the other columns are not handed over. A blank volume becomes 0 through Val. The changed
// flag is cleared only after a successful write, so after a failure the rows still count as
// unsaved.
bool kl_opt3::SaveOpt3Table()
{
    Opt3MunicipalityState& m = Opt3Municipality();
    if (!canSave(m)) return false;
    std::vector<neighbour::VolumeLine> lines;
    for (int r = 1; r <= vaSpread2->DataRowCnt(); ++r)
        lines.push_back({CellText(*vaSpread2, 3, r), vb::Val(CellText(*vaSpread2, 4, r)),
                         vb::Val(CellText(*vaSpread2, 5, r)), vb::Val(CellText(*vaSpread2, 11, r))});
    if (!neighbour::WriteVolumes(dataFileFolder(), kelst::State().CurrentDataFileNumber, m.number, m.name, lines))
        return false;
    ui::MsgBox(m.name + QStringLiteral("を保存しました！"), ui::vbInformation);
    m.changed = 0;
    return true;
}

void kl_opt3::DATA_SORT()
{
    // The chosen order sets the leading keys. Straight after a load, the first order gives columns
    // 2, 13 and 12: sites with equal reference numbers are then ordered by site key, and after
    // that by group code.
    if (Option1[0]->isChecked()) {
        sortKeys_[1] = {2, 1};
        sortKeys_[2] = {13, 1};
    } else if (Option1[1]->isChecked()) {
        sortKeys_[1] = {13, 1};
    } else if (Option1[2]->isChecked()) {
        sortKeys_[1] = {12, 1};
    }
    grid::SpreadGrid& g = *vaSpread2;
    // Fewer than two rows need no sort, but the keys set above are kept for the next one.
    if (g.MaxRows() < 2) return;
    filling_ = true;
    // The block spans each column, so a row moves as a whole; a narrower block would tear a site
    // from its prices.
    g.SetCol(1);
    g.SetCol2(g.MaxCols());
    g.SetRow(1);
    g.SetRow2(g.MaxRows());
    g.ClearSortKeys();
    for (int k = 1; k <= 3; ++k) {
        // Column 0 marks an unused key.
        if (sortKeys_[k].first == 0) continue;
        g.SetSortKey(k, sortKeys_[k].first);
        g.SetSortKeyOrder(k, sortKeys_[k].second);
    }
    g.Action(grid::kActionSort);
    filling_ = false;
}

void kl_opt3::vq_SEIRI(std::int16_t flag)
{
    // Brings up the tab with the municipality list first, so that the user sees which rows are
    // marked before answering the question.
    SSCommand1_Click(1);
    const QString q = flag == 0 ? QStringLiteral("自動的に整理番号を振っても良いですか？")
                                : QStringLiteral("自動的に整理番号を消しても良いですか？");
    if (ui::MsgBox(q, ui::vbOKCancel | ui::vbQuestion) != ui::vbOK) return;
    for (int r : neighbour::MarkedRows(*vaSpread1).rows) {
        status(QStringLiteral("ただ今、") + CellText(*vaSpread1, 3, r) + QStringLiteral("編集中・・・"));
        // Works on the files of each marked municipality, not on the grid. Flag 0 assigns the
        // numbers and flag 1 removes them.
        neighbour::NumberSites(dataFileFolder(), vb::Val(CellText(*vaSpread1, 2, r)), flag == 1);
    }
    status(QStringLiteral("処理は終了しました。"));
}

// --- the printed list -----------------------------------------------------------------

void kl_opt3::kl_opt3_prn(std::int16_t kind)
{
    // The same numbering as Option1 and kOrders: 0 by reference number, 1 by site number, 2 by
    // group record.
    const int order = Option2[1]->isChecked() ? 1 : Option2[2]->isChecked() ? 2 : 0;
    const QString folder = dataFileFolder();
    // Printing loads each marked municipality into the entry grid: unsaved rows are
    // offered for saving first, and going back prints nothing.
    if (!askToSave(Opt3Municipality(), [this] { return SaveOpt3Table(); })) return;
    if (!ZkGlobal::FileExists(neighbour::Opt3Path(folder))) {
        ui::MsgBox(QStringLiteral("標準宅地価格一覧表が存在しません！"), ui::vbExclamation);
        return;
    }
    MduPrint_V7::BeginPrint(kind);
    QString paper;
    std::int16_t zoom = 100;
    ZkGlobal::GetPaperScale(QStringLiteral("kl_opt3"), paper, zoom);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor on every way out of the method, including the return in the middle of
    // the page loop.
    struct CursorBack {
        ~CursorBack() { QApplication::restoreOverrideCursor(); }
    } cursorBack;
    for (int r : neighbour::MarkedRows(*vaSpread1).rows) {
        const double number = vb::Val(CellText(*vaSpread1, 2, r));
        const QString name = CellText(*vaSpread1, 3, r);
        // The checks set a flag instead of leaving at once, so each missing file of a municipality
        // is named before the run goes on to the next one.
        bool skip = false;
        if (!ZkGlobal::FileExists(kelst::FindMunicipalityFile(folder, number, kelst::SiteRecordFile))) {
            ui::MsgBox(name + QStringLiteral("の標準宅地調書は存在しません！"), ui::vbExclamation);
            skip = true;
        }
        if (!ZkGlobal::FileExists(kelst::FindMunicipalityFile(folder, number, kelst::MemoPriceFile))) {
            ui::MsgBox(name + QStringLiteral("のメモ価格ファイルが存在しません!"), ui::vbExclamation);
            skip = true;
        }
        // The group file is required just for the order by group record; the other two orders
        // print without it.
        if (order == 2 && !ZkGlobal::FileExists(kelst::FindMunicipalityFile(folder, number, kelst::GroupFile))) {
            ui::MsgBox(name + QStringLiteral("の群調書のファイルが存在しません!"), ui::vbExclamation);
            skip = true;
        }
        if (skip) continue;
        status(QStringLiteral("ただ今、") + name + QStringLiteral("印刷中・・・"));
        // The municipality printed is the one the fields name.
        pickList_->Field()->SetPair(number, name);
        // Loads from the fields set just above, so after the run the input panel shows the last
        // municipality loaded.
        LoadOpt3Table(true);
        // DATA_SORT reads the input panel's choice, so the print order has to be copied there
        // first. The input panel keeps that order afterwards.
        Option1[order]->setChecked(true);
        DATA_SORT();
        const int n = vaSpread2->MaxRows();
        // An empty site list stops the run; the pages put out so far end the job.
        if (n == 0) break;
        const bool printVolume = !Check1->isChecked();
        // The number of lines on a page depends on style and orientation. PageRange and the row
        // index below must use the same figure, or pages would repeat or skip sites.
        const int rows = neighbour::LayoutFor(Option3[1]->isChecked(), Option4[1]->isChecked()).rows;
        const auto [first, last] =
            neighbour::PageRange(n, rows, vb::Val(CellText(*vaSpread1, 5, r)), vb::Val(CellText(*vaSpread1, 6, r)));
        for (int p = first; p <= last; ++p) {
            const neighbour::PriceListLayout layout =
                neighbour::LayoutFor(Option3[1]->isChecked(), Option4[1]->isChecked());
            // Each page gets a form of its own, so a short last page does not carry lines over
            // from the page before.
            std::unique_ptr<report::Form> form = MduPrint_V7::LoadPageForm(layout.form, kind);
            if (!form) return;  // the job is abandoned and the missing form named
            MduPrint_V7::SetupPage(kl_Ctl::Load().CrDraw1, *form, paper, layout.orientation, layout.margin,
                                   layout.margin, 0, true, kind, zoom);
            // Items are looked up by name, and a form without this one is printed without a page
            // number. Page 3 reads "Ｐ．3".
            if (report::Item* item = form->item(QStringLiteral("頁")))
                item->setValue(QStringLiteral("Ｐ．") + vb::Format(vb::Variant(static_cast<double>(p)), u"####"));
            MduPrint_V7::SetNameItemInHead(*form, QStringLiteral("市区町村"), name);
            if (report::Item* item = form->item(QStringLiteral("年度")))
                item->setValue(neighbour::PriceListYearTitle(PreviousYearEraText, layout));
            for (int k = 1; k <= rows; ++k) {
                // Grid row for line k of page p. With 30 lines a page, page 2 starts at row 31;
                // with 45 sites it ends after k = 15, since k = 16 gives row 46.
                const int i = (p - 1) * rows + k;
                if (i > n) break;
                // Fifteen slots for 14 columns: slot 0 is unused so that the index equals the
                // column number.
                std::array<vb::Variant, 15> cells;
                for (int c = 1; c <= neighbour::kSiteColumns; ++c) cells[c] = vb::Variant(CellText(*vaSpread2, c, i));
                neighbour::PrintPriceListRow(*form, layout, k, i, cells, printVolume);
            }
            MduPrint_V7::NextPage(*form, kind);
        }
    }
    // A job that could not start has said so in its box; it did not finish.
    status(MduPrint_V7::JobFailed() ? QString() : QStringLiteral("印刷は終了しました。"));
    MduPrint_V7::EndPrint(kind);
}

// --- buttons and toolbar ----------------------------------------------------------------

void kl_opt3::HandleToolbarCommand(const QString& id)
{
    if (id == u"ID_戻る") close();
    else if (id == u"ID_整理番号自動割付") vq_SEIRI(0);
    else if (id == u"ID_整理番号自動取消") vq_SEIRI(1);
}

void kl_opt3::CSCmdBtn1_Click(int index)
{
    // The numbers are those given to makeButton when the panels were built. 4 and 12 run the same
    // print method, to the printer or to the preview.
    switch (index) {
    case 0:
        LoadOpt3Table(false);
        // Sorts at once by the order chosen on the panel. If the load brought no rows, this merely
        // sets the keys.
        DATA_SORT();
        vaSpread2->setFocus();
        vaSpread2->SetCol(10);
        vaSpread2->SetRow(1);
        vaSpread2->Action(grid::kActionActiveCell);
        break;
    case 1: SaveOpt3Table(); break;
    case 5: DATA_SORT(); break;
    case 2: neighbour::MarkAll(*vaSpread1, true); break;
    case 3: neighbour::MarkAll(*vaSpread1, false); break;
    case 4: kl_opt3_prn(MduPrint_V7::kPrinter); break;
    case 12: kl_opt3_prn(MduPrint_V7::kPreview); break;
    default: break;
    }
}

// --- municipality field ---------------------------------------------------------------

QString kl_opt3::mst_name(int index) const { return index == 0 ? kl_mst::PickListMasterPath(0) : QString(); }

void kl_opt3::ImNumber1_GotFocus() { pickList_->Open(); }

// Enter in the number field loads like the load button, but leaves the rows in the order they were
// read and puts the cursor in the mark column.
void kl_opt3::ImNumber1_Enter()
{
    pickList_->Hide();
    if (!CheckShownMunicipality()) return;
    LoadOpt3Table(false);
    vaSpread2->setFocus();
    vaSpread2->SetCol(1);
    vaSpread2->SetRow(1);
    vaSpread2->Action(grid::kActionActiveCell);
}

void kl_opt3::List1_DblClick() { pickList_->Choose(); }

// Stores the print style and orientation under the keys that Disp reads at the next opening. "0"
// must keep meaning button 0, as Disp tests for exactly that text.
void kl_opt3::keepOnClose()
{
    const QString ini = kelstIni();
    ZkGlobal::WriteIniString(QStringLiteral("印刷様式"), QStringLiteral("Option3"), ini,
                             Option3[0]->isChecked() ? QStringLiteral("0") : QStringLiteral("1"));
    ZkGlobal::WriteIniString(QStringLiteral("印刷向き"), QStringLiteral("Option4"), ini,
                             Option4[0]->isChecked() ? QStringLiteral("0") : QStringLiteral("1"));
}

// Uses the same question as printing does; a false result means the user went back or the rows
// could not be saved.
bool kl_opt3::mayClose()
{
    return askToSave(Opt3Municipality(), [this] { return SaveOpt3Table(); });
}
