/*
 * Ranks one municipality's sites, picked by use class or by abbreviation, by price and change
 * rate, and prints the marked ones. Loading fills sites_, while rows_ holds their ranking records
 * in display order and marks_ the ticks by site; the source index of a row leads to its entry in
 * both. Calculating and sorting work on rows_ and then rewrite the list from it. Ticks live in the
 * grid until takeMarks copies them, so that has to happen while the grid and rows_ still have the
 * same order. The municipality and the grid layout are restored in Disp and saved on closing.
 */
#include "ranking/kl_10.h"

#include "common/ClsIME.h"
#include "common/command_bars.h"
#include "common/database_access.h"
#include "common/file_dialogs.h"
#include "common/form_utilities.h"
#include "common/grid_helpers.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "common/value_conversion.h"
#include "masters/code_pick_list.h"
#include "masters/master_files.h"
#include "memoprice/memo_files.h"
#include "neighbour/list_grids.h"
#include "platform/fs/path.h"
#include "platform/grid/spread_grid.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "print/MduPrint_V7.h"
#include "ranking/aggregation_fields.h"
#include "ranking/ranking_grids.h"
#include "shell/kelst_work_files.h"
#include "shell/kl_main.h"
#include "shell/work_windows.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using neighbour::CellText;

// Captions, cell types and widths of the ranking list, in column order. An entry beyond kColumns
// does not compile, but a missing one goes unnoticed by the compiler, so the table and the column
// constants have to be changed together.
const ranking::ListColumnHead kListColumns[kl_10::kColumns] = {
    {u"印", grid::kTypeCheck, 2.87},
    {u"前回順位", grid::kTypeNumber, 4.75},
    {u"標準宅地", grid::kTypeEdit, 17.37},
    {u"番", grid::kTypeNumber, 5.12},
    {u"号", grid::kTypeNumber, 6.12},
    {u"所在地番", grid::kTypeEdit, 15.38},
    {u"用途", grid::kTypeEdit, 4.5},
    {u"今回　　　標準価格Ａ", grid::kTypeNumber, 11},
    {u"前回　　　　標準価格Ｂ", grid::kTypeNumber, 11},
    {u"今回　　　鑑定価格Ｃ", grid::kTypeNumber, 11},
    {u"前回　　　　鑑定価格Ｄ", grid::kTypeNumber, 11},
    {u"Ａ/Ｂ (%)", grid::kTypeFloat, 5},
    {u"Ｃ/Ｄ (%)", grid::kTypeFloat, 5},
    {u"分科会", grid::kTypeEdit, 8.75},
    {u"担当鑑定評価員", grid::kTypeEdit, 13.58},
    {u"キー1", grid::kTypeEdit, 19.75},
    {u"キー2", grid::kTypeEdit, 9.08},
    {u"全体並替", grid::kTypeNumber, 5},
    {u"用途並替", grid::kTypeNumber, 5},
};

}  // namespace

// Builds the widgets and connects them; the data comes later in Disp. The pick list is given the
// number field, the name field and List1, so these three are created before it.
kl_10::kl_10(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("kl_10"));
    setWindowTitle(QStringLiteral("項目別価格・変動率順位表"));
    // Qt deletes the window once a close is accepted, so no one else may delete it or keep a plain
    // pointer to it after that.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    SSActiveToolBars1 = kelst::AddCommandBars(this, {{u"ﾌｧｲﾙ(&F)",
                                                {{u"部分印刷", u"ID_部分印刷"},
                                                 {u"プレビュー", u"ID_プレビュー"},
                                                 {u"PDF出力", u"ID_PDF出力"},
                                                 {},
                                                 {u"戻る", u"ID_戻る"}}},
                                               {u"編集(&E)",
                                                {{u"全ON", u"ID_全ON"},
                                                 {u"全OFF", u"ID_全OFF"},
                                                 {},
                                                 {u"用途区分全ON", u"ID_用途区分全ON"},
                                                 {u"用途区分全OFF", u"ID_用途区分全OFF"}}},
                                               {u"ツール(&T)", {{u"所在地並替", u"ID_所在地並替"}, {}, {u"一覧ｺﾋﾟｰ", u"ID_一覧ｺﾋﾟｰ"}}}},
                                              {{u"戻る", u"ID_戻る"},
                                               {},
                                               {u"全ON", u"ID_全ON"},
                                               {u"全OFF", u"ID_全OFF"},
                                               {},
                                               {u"部分印刷", u"ID_部分印刷"},
                                               {u"プレビュー", u"ID_プレビュー"},
                                               {u"PDF出力", u"ID_PDF出力"},
                                               {},
                                               {u"用途区分全ON", u"ID_用途区分全ON"},
                                               {u"用途区分全OFF", u"ID_用途区分全OFF"}},
                                              [this](const QString& tool) { HandleToolbarCommand(tool); });

    auto* top = new QHBoxLayout;
    top->setContentsMargins(8, 4, 8, 2);
    auto* choice = new QVBoxLayout;
    auto* municipality = new QHBoxLayout;
    municipality->addWidget(new QLabel(QStringLiteral("市区町村"), this));
    ImNumber1[0] = new QSpinBox(this);
    ImNumber1[0]->setObjectName(QStringLiteral("ImNumber1_0"));
    ImNumber1[0]->setRange(0, 999);
    ImNumber1[0]->setButtonSymbols(QAbstractSpinBox::NoButtons);
    ImNumber1[0]->setFixedWidth(60);
    ImNumber1[0]->installEventFilter(this);
    municipality->addWidget(ImNumber1[0]);
    ImText1[0] = new QLineEdit(this);
    ImText1[0]->setObjectName(QStringLiteral("ImText1_0"));
    ImText1[0]->setFixedWidth(160);
    municipality->addWidget(ImText1[0]);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setFont(QFont(QStringLiteral("ＭＳ ゴシック"), 10));
    List1->setStyleSheet(QStringLiteral("QListWidget { background: #008080; color: yellow; }"));
    PickList = new kl_mst::CodePickList(this, ImNumber1[0], ImText1[0], List1);
    connect(PickList, &kl_mst::CodePickList::enterPressed, this, [this] { ImNumber1_Enter(); });
    // A chosen municipality moves on to "計算"; focus back into the number field would
    // open the list again.
    connect(PickList, &kl_mst::CodePickList::chosen, this, [this] {
        // The button is created further down, which is fine because the lambda reads the member
        // only when a choice is made. The casts give both branches of the conditional one common
        // type.
        ZkGlobal::FocusFormControl(this, ImNumber1[0]->value() != 0 ? static_cast<QWidget*>(CSCmdBtn1[0])
                                                                    : static_cast<QWidget*>(ImText1[0]));
    });
    municipality->addStretch();
    choice->addLayout(municipality);
    auto* mode = new QHBoxLayout;
    auto* frame = new QGroupBox(QStringLiteral("計算方法"), this);
    auto* frameRow = new QHBoxLayout(frame);
    // Both buttons have the frame as parent, and Qt lets only one radio button per parent be
    // checked; LoadTable10 therefore needs to look at Option1[1] alone.
    Option1[0] = new QRadioButton(QStringLiteral("用途"), frame);
    Option1[1] = new QRadioButton(QStringLiteral("略称"), frame);
    for (int i = 0; i < 2; ++i) {
        Option1[size_t(i)]->setObjectName(QStringLiteral("Option1_%1").arg(i));
        frameRow->addWidget(Option1[size_t(i)]);
    }
    Option1[0]->setChecked(true);
    mode->addWidget(frame);
    auto* abbreviation = new QVBoxLayout;
    abbreviation->addWidget(new QLabel(QStringLiteral("略　称"), this));
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    Combo1->setMinimumWidth(120);
    Combo1->installEventFilter(this);
    abbreviation->addWidget(Combo1);
    mode->addLayout(abbreviation);
    CSCmdBtn1[0] = new QPushButton(QStringLiteral("計算"), this);
    CSCmdBtn1[0]->setObjectName(QStringLiteral("CSCmdBtn1_0"));
    CSCmdBtn1[0]->setMinimumHeight(40);
    connect(CSCmdBtn1[0], &QPushButton::clicked, this, [this] { CSCmdBtn1_Click(0); });
    mode->addWidget(CSCmdBtn1[0]);
    choice->addLayout(mode);
    top->addLayout(choice);
    vaSpread3 = new grid::SpreadGrid(this);
    vaSpread3->setObjectName(QStringLiteral("vaSpread3"));
    top->addWidget(vaSpread3, 1);
    layout->addLayout(top);

    vaSpread1 = new grid::SpreadGrid(this);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    layout->addWidget(vaSpread1, 1);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(8, 0, 4, 4);
    auto* details = new QVBoxLayout;
    const char16_t* labels[3] = {u"所在地番", u"用途区分", u"分科会名"};
    // There are four lines but only three labels; the fourth line, where line_color puts the
    // appraiser, gets an empty label, and the test on i keeps the read inside the array.
    for (int i = 0; i < 4; ++i) {
        Text1[size_t(i)] = new QLineEdit(this);
        Text1[size_t(i)]->setObjectName(QStringLiteral("Text1_%1").arg(i));
        Text1[size_t(i)]->setReadOnly(true);
        Text1[size_t(i)]->setFocusPolicy(Qt::NoFocus);
        auto* line = new QHBoxLayout;
        auto* label = new QLabel(i < 3 ? QString::fromUtf16(labels[i]) : QString(), this);
        label->setFixedWidth(60);
        line->addWidget(label);
        line->addWidget(Text1[size_t(i)]);
        details->addLayout(line);
    }
    Check1[3] = new QCheckBox(QStringLiteral("並替をタイトルに印字する"), this);
    Check1[3]->setObjectName(QStringLiteral("Check1_3"));
    details->addWidget(Check1[3]);
    Label2[2] = new QLabel(this);
    Label2[2]->setObjectName(QStringLiteral("Label2_2"));
    QFont bold = Label2[2]->font();
    bold.setBold(true);
    bold.setPointSize(12);
    Label2[2]->setFont(bold);
    details->addWidget(Label2[2]);
    bottom->addLayout(details, 1);
    vaSpread2 = new grid::SpreadGrid(this);
    vaSpread2->setObjectName(QStringLiteral("vaSpread2"));
    bottom->addWidget(vaSpread2, 2);
    layout->addLayout(bottom);
    ranking::SetupRankList(vaSpread1, kListColumns, kColBunkakai - 1);
    setupStatistics();

    connect(vaSpread1, &grid::SpreadGrid::Click, this, [this](int col, int row) { vaSpread1_Click(col, row); });
    // The row pair is stored even when both rows are equal, since vaSpread1_MouseUp uses it later
    // as the range to mark.
    connect(vaSpread1, &grid::SpreadGrid::LeaveRow, this, [this](int row, int newRow, bool&) {
        rowLeft_ = row;
        rowEntered_ = newRow;
        if (row != newRow) line_color(row, newRow);
    });
    // Only columns 2 to 8 are passed on as sort columns; DATA_SORT itself checks the row of the
    // button.
    connect(vaSpread2, &grid::SpreadGrid::ButtonClicked, this, [this](int col, int row, int) {
        if (col >= 2 && col <= 8) DATA_SORT(col, row);
    });
    for (grid::SpreadGrid* g : {vaSpread1, vaSpread2, vaSpread3})
        connect(g, &grid::SpreadGrid::GotFocus, this, [this] {
            if (ime_) ime_->SetIMEMode(false);
        });
    // Qt delivers mouse events over the cells to the viewport and not to the grid widget, so the
    // filter for the Shift marking has to sit there.
    vaSpread1->viewport()->installEventFilter(this);
}

kl_10::~kl_10() = default;

// Lays out the two statistics grids. The use-class grid has one column per class: the tick in row
// 1, the name in row 2, and maximum, minimum and average in rows 3 to 5. It starts with the full
// limit of columns, and load_mst_02 cuts it to the classes that exist.
void kl_10::setupStatistics()
{
    ranking::SetupStatisticsGrid(vaSpread2);
    vaSpread3->SetMaxCols(kUseClassLimit);
    vaSpread3->SetMaxRows(5);
    const char16_t* rows[5] = {u"印", u"用途", u"最大値", u"最小値", u"平均値"};
    for (int r = 1; r <= 5; ++r) vaSpread3->SetText(0, r, vb::Variant(QString::fromUtf16(rows[r - 1])));
    // The columns are headed by their use class in row 2, not by letters.
    for (int c = 1; c <= kUseClassLimit; ++c) vaSpread3->SetHeaderText(c, 0, QStringLiteral(" "));
    vaSpread3->SetColWidth(-1, 8);
    vaSpread3->SetColWidth(0, 6);
    for (int r = 1; r <= 5; ++r) {
        vaSpread3->SetCol(-1);
        vaSpread3->SetRow(r);
        // Column -1 addresses the whole row. Only the tick row can be edited; names and results
        // are written by the code.
        vaSpread3->SetLock(r != 1);
        if (r == 1) {
            vaSpread3->SetCellType(grid::kTypeCheck);
            vaSpread3->SetTypeCenter(true);
        } else if (r >= 3) {
            vaSpread3->SetCellType(grid::kTypeNumber);
            vaSpread3->SetNumberDecimalPlaces(0);
            vaSpread3->SetNumberSeparator(true);
            vaSpread3->SetNumberMax(QStringLiteral("999999999"));
        }
    }
    // The heights follow the font so that the rows fit without scrolling: with a font height of 16
    // a row takes 24 pixels, giving 24 * 9 + 6 = 222 for vaSpread2 and 24 * 7 + 6 = 174 for
    // vaSpread3.
    const int rowPixels = vaSpread2->fontMetrics().height() + 8;
    vaSpread2->setFixedHeight(rowPixels * 9 + 6);
    vaSpread3->setFixedHeight(rowPixels * 7 + 6);
}

void kl_10::Open()
{
    auto* window = new kl_10;
    app::HostWindow(window);
    window->showMaximized();
    window->Disp();
}

QString kl_10::dataFileFolder() const { return kelst::DataFileFolder(kelst::State().CurrentDataFileNumber); }

// Fills the window from the data file's Kelst.ini and the use-class master. The era name and year
// are read before ZpfGetShukeiKomoku because the captions it sets are built from them.
void kl_10::Disp()
{
    ime_ = std::make_unique<ClsIME>();
    for (grid::SpreadGrid* g : {vaSpread1, vaSpread2, vaSpread3}) ime_->SetContext(g);
    const QString ini = ZkGlobal::AddTrailingBackslash(dataFileFolder()) + QStringLiteral("Kelst.ini");
    // The stored number is limited before the cast so that it fits the field's range: 1200 becomes
    // 999, and a missing entry reads as 0, which stands for no municipality.
    ImNumber1[0]->setValue(int(std::clamp(vb::Val(ZkGlobal::ReadIniString(QStringLiteral("SikuNo"), QStringLiteral("Path"), ini)), 0.0, 999.0)));
    ImText1[0]->setText(ZkGlobal::ReadIniString(QStringLiteral("SikuMei"), QStringLiteral("Path"), ini));
    TitleEraName = ZkGlobal::ReadIniString(QStringLiteral("タイトル価格時点"), QStringLiteral("Jiten"), ini);
    TitleEraYear = std::int16_t(vb::Val(ZkGlobal::ReadIniString(QStringLiteral("タイトル価格年"), QStringLiteral("JitenNen"), ini)));
    ZpfGetShukeiKomoku();
    Combo1->clear();
    Combo1->setCurrentText(QString());
    load_mst_02();
    vaSpread1->SetMaxRows(0);
    DAV_EVI::RestoreGridLayout(vaSpread1, objectName(), QStringLiteral("vaSpread1"));
    // Ticks are set up to the current last column, so load_mst_02 must have fixed the number of
    // columns first. All use classes start ticked.
    setUseClassTicks(QStringLiteral("1"));
    show();
    ZkGlobal::FocusFormControl(this, ImNumber1[0]);
}

// Takes the aggregation item of the data file and puts it into the captions. The member is set
// before the two prefix methods are called, since both read it; without an item it stays at
// "今回標準価格".
void kl_10::ZpfGetShukeiKomoku()
{
    CachedAggregationItem = QStringLiteral("今回標準価格");
    const QString item = kelst::ReadAggregationItem(dataFileFolder());
    if (item.isEmpty()) return;  // no title file: the captions stay as designed
    CachedAggregationItem = item;
    ranking::ShowAggregationItem(vaSpread1, vaSpread2, item, GetPriceCaptionPrefix(), GetBasePriceCaptionPrefix());
}

QString kl_10::GetPriceCaptionPrefix() const
{
    return kelst::PriceCaptionPrefix(CachedAggregationItem, TitleEraName, TitleEraYear);
}

QString kl_10::GetBasePriceCaptionPrefix() const
{
    return kelst::BasePriceCaptionPrefix(CachedAggregationItem, TitleEraName, TitleEraYear);
}

// The grid is widened to the limit before writing and then cut to the number of names, so a
// repeated call also works after an earlier cut. With 12 names, names[0] to names[11] go to
// columns 1 to 12 and the grid ends at 12.
void kl_10::load_mst_02()
{
    const QStringList names = ranking::UseClassNames(kUseClassLimit);
    vaSpread3->SetMaxCols(kUseClassLimit);
    for (int c = 1; c <= names.size(); ++c) vaSpread3->SetText(c, 2, vb::Variant(names[c - 1]));
    vaSpread3->SetMaxCols(int(names.size()));
}

void kl_10::setUseClassTicks(const QString& value)
{
    for (int c = 1; c <= vaSpread3->MaxCols(); ++c) vaSpread3->SetText(c, 1, vb::Variant(value));
}

// Rebuilds the abbreviation list for the municipality in the number field; eventFilter calls it
// when Combo1 gets the focus. With number 0 it returns before touching the old list, whereas a
// missing "_h" file leaves the list empty.
void kl_10::load_riyaku()
{
    const double number = ImNumber1[0]->value();
    if (number == 0) {
        ui::MsgBox(QStringLiteral("市区町村コードを入力して下さい。"), ui::vbExclamation);
        return;
    }
    // Holds back the signals of Combo1 until the method returns, so clearing and refilling do not
    // look like choices by the user.
    const QSignalBlocker blocker(Combo1);
    Combo1->clear();
    Combo1->setCurrentText(QString());
    if (!ZkGlobal::FileExists(memoprice::MunicipalityFile(dataFileFolder(), number, u"_h"))) {
        ui::MsgBox(ImText1[0]->text() + QStringLiteral("の標準宅地調書は存在しません！"), ui::vbExclamation);
        return;
    }
    Combo1->addItems(ranking::Abbreviations(dataFileFolder(), number));
    // Qt selects the first item when items are added to an empty combo box, so the selection and
    // the text are cleared again to leave the choice open.
    Combo1->setCurrentIndex(-1);
    Combo1->setCurrentText(QString());
}

// Loads the sites that match the chosen mode and replaces sites_, marks_ and rows_ together, since
// their indexes belong together. The sites are read into a local vector first, so the NoNumber
// outcome leaves the previous list untouched. Old ticks are dropped, as they belonged to the
// earlier sites.
void kl_10::LoadTable10()
{
    const ranking::RankFields fields{kelst::GetAggregatePriceField(), kelst::GetAggregateBasePriceField(),
                                     kelst::GetAggregateRateField(), kelst::GetAggregateBaseRateField()};
    ranking::ItemChoice choice;
    choice.byAbbreviation = Option1[1]->isChecked();
    choice.abbreviation = Combo1->currentText();
    for (int c = 1; c <= vaSpread3->MaxCols(); ++c)
        if (CellText(*vaSpread3, c, 1) == u"1") choice.useClasses << CellText(*vaSpread3, c, 2);
    std::vector<ranking::RankSite> sites;
    const auto outcome =
        ranking::LoadItemSites(dataFileFolder(), ImNumber1[0]->value(), ImText1[0]->text(), choice, fields, sites);
    if (outcome == ranking::SitesOutcome::NoNumber) return;
    sites_ = std::move(sites);
    marks_.assign(sites_.size(), QString());
    rows_.clear();
    for (size_t i = 0; i < sites_.size(); ++i) {
        rows_.push_back(sites_[i].rank);
        // The index is stored before any sorting and stays with the row: the third site keeps
        // source 2 wherever it is shown, and so finds sites_[2] and marks_[2].
        rows_.back().source = int(i);
    }
    showRows(ranking::SortScope::WithinUseClass);
    // No ranks have been computed yet, so the rank column is blanked; KEISAN follows in both
    // callers.
    for (int r = 1; r <= vaSpread1->MaxRows(); ++r) vaSpread1->SetText(kColRank, r, vb::Variant(QString()));
}

// Copies the ticks from the grid into marks_ by site. Grid row r is taken to show rows_[r - 1], so
// it has to run before rows_ is reordered: if row 1 shows the site with source 4, its tick goes to
// marks_[4].
void kl_10::takeMarks()
{
    for (int r = 1; r <= vaSpread1->MaxRows() && r <= int(rows_.size()); ++r)
        marks_[size_t(rows_[size_t(r - 1)].source)] = CellText(*vaSpread1, kColMark, r);
}

void kl_10::showRows(ranking::SortScope scope)
{
    const ranking::ListColumns columns{0, kColBunkakai, kColAppraiser, kColSiteKey, kColUseClassKey, kColWholeRank,
                                       kColClassRank, kColumns};
    ranking::ShowRankRows(vaSpread1, columns, sites_, rows_, marks_, scope);
}

// Computes the ranks and statistics and shows the list again. The ticks are taken first, because
// the rewrite at the end fills the list from marks_ and would otherwise lose ticks set since the
// last display.
void kl_10::KEISAN()
{
    takeMarks();
    QStringList classes;
    // Blank names are kept in the list as well, so that entry c - 1 of the classes and of
    // byUseClass always belongs to grid column c.
    for (int c = 1; c <= vaSpread3->MaxCols(); ++c) classes << vb::RTrim(CellText(*vaSpread3, c, 2));
    const ranking::RankingResult result = ranking::ComputeRanking(rows_, classes);
    ranking::WriteWholeStatistics(vaSpread2, result.whole);
    for (int c = 1; c <= vaSpread3->MaxCols(); ++c) {
        const auto& s = result.byUseClass[size_t(c - 1)];
        const double shown[3] = {s ? s->maximum : 0, s ? s->minimum : 0, s ? s->average : 0};
        // A class without a result gets empty cells rather than zeros. Otherwise column 3 shows
        // byUseClass[2], with the maximum in row 3, the minimum in row 4 and the average in row 5.
        for (int r = 3; r <= 5; ++r) vaSpread3->SetText(c, r, s ? vb::Variant(shown[r - 3]) : vb::Variant(QString()));
    }
    Label2[2]->setText(result.caption);
    showRows(ranking::SortScope::WithinUseClass);
}

// Reacts only to buttons in rows 4 to 7 of the statistics grid. SortRows reorders rows_ and
// returns the caption of the order, which is why the ticks are read from the grid before it.
void kl_10::DATA_SORT(int column, int buttonRow)
{
    if (buttonRow < 4 || buttonRow > 7) return;
    takeMarks();
    const ranking::SortChoice choice{column, buttonRow};
    Label2[2]->setText(ranking::SortRows(rows_, choice));
    showRows(choice.scope());
}

// Shows the details of the entered row, Row2, in the four read-only fields; no colour is changed.
// Row1 only matters when it is 0, as row 0 is the heading and not a site.
void kl_10::line_color(int Row1, int Row2)
{
    if (Row1 == 0 || Row2 == 0) return;
    Text1[0]->setText(CellText(*vaSpread1, kColAddress, Row2));
    Text1[1]->setText(CellText(*vaSpread1, kColUseClass, Row2));
    Text1[2]->setText(CellText(*vaSpread1, kColBunkakai, Row2));
    Text1[3]->setText(CellText(*vaSpread1, kColAppraiser, Row2));
}

void kl_10::CSCmdBtn1_Click(int index)
{
    if (index != 0) return;
    LoadTable10();
    KEISAN();
    // Writes the rank within the use class into the rank column. It relies on KEISAN having just
    // shown rows_ in its present order, one entry per grid row.
    for (int r = 1; r <= vaSpread1->MaxRows(); ++r)
        vaSpread1->SetText(kColRank, r, vb::Variant(ranking::ShownRank(rows_[size_t(r - 1)], ranking::SortScope::WithinUseClass)));
    vaSpread1->setFocus();
}

// The typed number is looked up before loading, because LoadTable10 reads both the number and the
// name field. The cursor ends on the use class of the first row.
void kl_10::ImNumber1_Enter()
{
    PickList->LookUpTypedNumber();
    LoadTable10();
    KEISAN();
    vaSpread1->setFocus();
    vaSpread1->SetCol(kColUseClass);
    vaSpread1->SetRow(1);
    vaSpread1->Action(grid::kActionActiveCell);
}

// Row 0 is the heading and is ignored. Anything other than "1", including an empty cell, counts as
// unmarked and becomes "1".
void kl_10::vaSpread1_Click(int col, int row)
{
    if (row == 0 || col != kColMark) return;
    vaSpread1->SetText(kColMark, row,
                       vb::Variant(CellText(*vaSpread1, kColMark, row) == u"1" ? QStringLiteral("0") : QStringLiteral("1")));
}

// Marks the range left behind by the last row change. Going from row 3 to row 7 marks 3 to 7,
// while going upwards from 7 to 3 marks nothing. The limits keep the heading and rows past the end
// out, which matters when the list has become shorter since.
void kl_10::vaSpread1_MouseUp(int shift)
{
    if (shift != 1 || rowLeft_ > rowEntered_) return;
    for (int r = std::max(rowLeft_, 1); r <= std::min(rowEntered_, vaSpread1->MaxRows()); ++r)
        if (CellText(*vaSpread1, kColMark, r) != u"1") vaSpread1->SetText(kColMark, r, vb::Variant(QStringLiteral("1")));
    update();
}

void kl_10::HandleToolbarCommand(const QString& toolId)
{
    if (toolId == u"ID_戻る") {
        close();
    } else if (toolId == u"ID_部分印刷" || toolId == u"ID_プレビュー" || toolId == u"ID_PDF出力") {
        // Checked before the PDF dialog, so no output file is asked for when there is nothing to
        // print.
        if (neighbour::MarkedRows(*vaSpread1).count == 0) {
            QApplication::beep();
            ui::MsgBox(QStringLiteral("印刷したい宅地に印をつけて下さい。"), ui::vbExclamation);
            return;
        }
        int kind = toolId == u"ID_部分印刷" ? MduPrint_V7::kPrinter : MduPrint_V7::kPreview;
        if (toolId == u"ID_PDF出力") {
            if (!MduFileOperation::ChoosePdfOutput(this)) return;
            kind = MduPrint_V7::kPdf;
        }
        KL_10_prn(kind);
    } else if (toolId == u"ID_全ON" || toolId == u"ID_全OFF") {
        neighbour::MarkAll(*vaSpread1, toolId == u"ID_全ON");
    } else if (toolId == u"ID_用途区分全ON" || toolId == u"ID_用途区分全OFF") {
        // This changes the ticks only; the list keeps its sites until the next load reads them.
        setUseClassTicks(toolId == u"ID_用途区分全ON" ? QStringLiteral("1") : QStringLiteral("0"));
    } else if (toolId == u"ID_所在地並替") {
        // Rows move with their shown rank; the caption stays.
        takeMarks();
        std::vector<QString> shown;
        // The shown ranks exist only in the grid, so they are saved before showRows writes the
        // column anew.
        for (int r = 1; r <= vaSpread1->MaxRows(); ++r) shown.push_back(CellText(*vaSpread1, kColRank, r));
        std::vector<size_t> order(rows_.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        // Sorts indexes instead of rows so that one order can be applied to both rows_ and the
        // saved ranks: order {2, 0, 1} brings the third row and its rank to the top. Addresses are
        // compared by character code, so "10" comes before "2"; equal addresses follow
        // siteOrderKey, and full ties keep their present order.
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            const QString& x = sites_[size_t(rows_[a].source)].address;
            const QString& y = sites_[size_t(rows_[b].source)].address;
            if (const int k = x.compare(y)) return k < 0;
            return rows_[a].siteOrderKey < rows_[b].siteOrderKey;
        });
        std::vector<ranking::RankRow> sorted;
        std::vector<QString> ranks;
        for (size_t i : order) {
            sorted.push_back(rows_[i]);
            ranks.push_back(i < shown.size() ? shown[i] : QString());
        }
        rows_ = std::move(sorted);
        showRows(ranking::SortScope::WithinUseClass);
        for (int r = 1; r <= int(ranks.size()); ++r) vaSpread1->SetText(kColRank, r, vb::Variant(ranks[size_t(r - 1)]));
    } else if (toolId == u"ID_一覧ｺﾋﾟｰ") {
        kelst::CopyGridToClipboard(vaSpread1);
    }
}

bool kl_10::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Combo1 && event->type() == QEvent::FocusIn) {
        load_riyaku();
    } else if (watched == vaSpread1->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto mods = static_cast<QMouseEvent*>(event)->modifiers();
        // Shift has to be the only modifier: with Ctrl and Shift held the value passed is 0 and
        // nothing is marked. The event still goes on to the base class, so the grid's own handling
        // is not cut off.
        vaSpread1_MouseUp(mods == Qt::ShiftModifier ? 1 : 0);
    }
    return QWidget::eventFilter(watched, event);
}

// Saves the municipality and the grid layout under the same keys Disp reads, then returns to the
// main window unless the whole program is ending.
void kl_10::closeEvent(QCloseEvent* event)
{
    // A further close event after the first is just accepted; without this flag it would save
    // again and open the main window a second time.
    if (closed_) {
        event->accept();
        return;
    }
    closed_ = true;
    const bool ending = app::ProgramEnding();
    const QString ini = ZkGlobal::AddTrailingBackslash(dataFileFolder()) + QStringLiteral("Kelst.ini");
    ZkGlobal::WriteIniString(QStringLiteral("SikuNo"), QStringLiteral("Path"), ini, QString::number(ImNumber1[0]->value()));
    ZkGlobal::WriteIniString(QStringLiteral("SikuMei"), QStringLiteral("Path"), ini, ImText1[0]->text());
    DAV_EVI::SaveGridLayout(vaSpread1, objectName(), QStringLiteral("vaSpread1"));
    if (ime_) ime_->ReleaseContext();
    event->accept();
    if (!ending) kl_main::Open();
}
