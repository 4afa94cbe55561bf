/*
 * Exports the site records and neighbour pairs of the ticked municipalities as CSV files for
 * upload to the web map. Disp restores the stored folder and option, and Data_Load fills the grid
 * and the prefecture and appraiser members, which later go into the file names and queries.
 * Data_Make runs in a fixed order: it checks the input, asks its questions about stored pairs and
 * files to be replaced, and only then lets Make_Data and Make_Neighbor_Data write. Those two
 * report back through DataCreated and writeFailed_, which decide whether the upload page is
 * offered. Closing the window stores the folder and option again.
 */
#include "platform/outside_headers.h"

#include "webmap/Kl_MakeData.h"

#include "common/app_folder.h"
#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/file_dialogs.h"
#include "common/file_operations.h"
#include "common/grid_helpers.h"
#include "common/municipality_files.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "common/trash_question.h"
#include "common/value_conversion.h"
#include "data/table_names.h"
#include "kit/command_bars.h"
#include "kit/hosted_window.h"
#include "kit/work_windows.h"
#include "masters/master_files.h"
#include "masters/stored_pairs.h"
#include "neighbour/list_grids.h"
#include "platform/grid/spread_grid.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "webmap/web_map_records.h"
#include "webmap/webmap_service.h"
#include "webmap/window_parts.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QVBoxLayout>

namespace {

// Disp reads this section and closeEvent writes it; under another name the folder and option
// stored so far would no longer be found.
const QString kSection = QStringLiteral("Kl_MakeData");

QString kelstIni() { return kelst::SettingsFilePath(app::Folder()); }

QString dataFileFolder() { return kelst::CurrentDataFileFolder(); }

QString inDataFile(const QString& name) { return ZkGlobal::AddTrailingBackslash(dataFileFolder()) + name; }

QString textOf(const vb::Variant& v) { return DAV_EVI::NullToEmpty(v).toText(); }

// The file of a municipality in the output folder: the prefix ("" for the sites,
// "n_" for the neighbour pairs), the prefecture in two digits, the municipality in
// three and the appraiser in five, ".csv".
QString outputFile(const QString& folder, const QString& prefix, int prefecture, int municipality, int appraiser)
{
    // Prefecture 13, municipality 101 and appraiser 42 give "1310100042.csv", and with the prefix
    // "n_1310100042.csv". A number wider than its field is not cut, so the name would grow longer.
    return ZkGlobal::AddTrailingBackslash(folder) + prefix +
           QStringLiteral("%1%2%3.csv")
               .arg(prefecture, 2, 10, QLatin1Char('0'))
               .arg(municipality, 3, 10, QLatin1Char('0'))
               .arg(appraiser, 5, 10, QLatin1Char('0'));
}

}  // namespace

// Only builds the widgets. Nothing is read from the files until Disp runs.
Kl_MakeData::Kl_MakeData(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Kl_MakeData"));
    setWindowTitle(QStringLiteral("データ作成"));
    // The window frees itself on closing, which is why Open can create it without keeping a
    // pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // HandleToolbarCommand compares these IDs as text, so a change here needs the same change
    // there.
    kelst::AddToolbar(this, kelst::SetApart({{u"戻る", u"ID_戻る"}, {u"ｱｯﾌﾟﾛｰﾄﾞｻｲﾄ起動", u"ID_ｱｯﾌﾟﾛｰﾄﾞｻｲﾄ起動"}}),
                      [this](const QString& toolId) { HandleToolbarCommand(toolId); });
    BuildTopPanel(layout);
    BuildMiddlePanel(layout);
    BuildBottomPanel(layout);
}

void Kl_MakeData::BuildTopPanel(QVBoxLayout* layout)
{
    // Top panel: title and prefecture.
    auto* top = new QHBoxLayout;
    top->setContentsMargins(12, 6, 12, 6);
    auto* title = new QLabel(QStringLiteral("ZeVedデータ作成"), this);
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    title->setFont(big);
    top->addWidget(title);
    top->addSpacing(40);
    // Placeholder texts: Data_Load replaces them, and they stay when the title file cannot supply
    // a prefecture.
    lblKenNo = new QLabel(QStringLiteral("県"), this);
    lblKenNo->setObjectName(QStringLiteral("lblKenNo"));
    lblKenName = new QLabel(QStringLiteral("(未選択)"), this);
    lblKenName->setObjectName(QStringLiteral("lblKenName"));
    top->addWidget(lblKenNo);
    top->addWidget(new QLabel(QStringLiteral("："), this));
    top->addWidget(lblKenName);
    top->addStretch();
    layout->addLayout(top);
}

void Kl_MakeData::BuildMiddlePanel(QVBoxLayout* layout)
{
    // Middle panel: appraiser, option, folder, tick buttons and the grid.
    auto* middle = new QVBoxLayout;
    middle->setContentsMargins(12, 6, 12, 6);
    auto* line1 = new QHBoxLayout;
    line1->addWidget(new QLabel(QStringLiteral("担当不動産鑑定士"), this));
    lblKanteishiNo = new QLabel(this);
    lblKanteishiNo->setObjectName(QStringLiteral("lblKanteishiNo"));
    lblKanteishiName = new QLabel(this);
    lblKanteishiName->setObjectName(QStringLiteral("lblKanteishiName"));
    line1->addSpacing(12);
    line1->addWidget(lblKanteishiNo);
    line1->addSpacing(8);
    line1->addWidget(lblKanteishiName);
    line1->addStretch();
    auto* frame = new QGroupBox(QStringLiteral("対象データ"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* frameLayout = new QHBoxLayout(frame);
    // The position is the meaning used everywhere else: 0 limits the site file to the appraiser's
    // own records, 1 takes all of them. The ini file stores the same 0 or 1.
    const char16_t* options[] = {u"担当データのみ", u"全データ"};
    for (int i = 0; i < 2; ++i) {
        Option1[i] = new QRadioButton(QString::fromUtf16(options[i]), frame);
        Option1[i]->setObjectName(QStringLiteral("Option1_%1").arg(i));
        Option1[i]->setAutoFillBackground(true);
        connect(Option1[i], &QRadioButton::clicked, this, [this, i] { Option1_Click(i); });
        frameLayout->addWidget(Option1[i]);
    }
    line1->addWidget(frame);
    middle->addLayout(line1);

    auto* line2 = new QHBoxLayout;
    line2->addWidget(new QLabel(QStringLiteral("作成場所"), this));
    TXT_Path = new QLineEdit(this);
    TXT_Path->setObjectName(QStringLiteral("TXT_Path"));
    line2->addWidget(TXT_Path, 1);
    line2->addWidget(makeButton(7, QStringLiteral("参照")));
    middle->addLayout(line2);

    auto* line3 = new QHBoxLayout;
    line3->addWidget(makeButton(5, QStringLiteral("全ON")));
    line3->addWidget(makeButton(6, QStringLiteral("全OFF")));
    line3->addStretch();
    line3->addWidget(new QLabel(QStringLiteral("ブロック指定"), this));
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    Combo1->setMinimumWidth(180);
    // The signal comes both when a block is picked from the list and when its name is typed, so
    // one handler serves both.
    connect(Combo1, &QComboBox::editTextChanged, this, [this] { Combo1_Change(); });
    line3->addWidget(Combo1);
    line3->addStretch();
    line3->addWidget(makeButton(8, QStringLiteral("隣接地全ON")));
    line3->addWidget(makeButton(9, QStringLiteral("隣接地全OFF")));
    middle->addLayout(line3);

    // Creates vaSpread1 and therefore has to come before the line that puts the grid into the
    // layout.
    SetUpMunicipalityGrid();
    middle->addWidget(vaSpread1, 1);
    layout->addLayout(middle, 1);
}

// The municipalities and blocks with the tick of each and whether its neighbour pairs are made.
void Kl_MakeData::SetUpMunicipalityGrid()
{
    vaSpread1 = new grid::SpreadGrid(this);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    // The other methods address these columns by number: 1 the tick, 2 the municipality code, 3
    // its name, 4 the block number, 5 the block name, 6 the neighbour tick. A column put in
    // between means changing the numbers there and the order of the values in Data_Load.
    static const kelst::TickListColumn columns[] = {
        {u"印", 4, grid::kTypeCheck},    {u"ｺｰﾄﾞ", 6, grid::kTypeNumber},   {u"市区町村", 20, grid::kTypeEdit},
        {u"ｺｰﾄﾞ", 6, grid::kTypeNumber}, {u"ﾌﾞﾛｯｸ名", 20, grid::kTypeEdit}, {u"隣接地作成", 10, grid::kTypeCheck}};
    kelst::SetupTickList(vaSpread1, columns);
    // The second tick, whether the municipality's neighbour pairs are made, is the user's too.
    vaSpread1->SetCol(6);
    // Row -1 addresses the whole column, so the settings below do not have to be repeated for each
    // row.
    vaSpread1->SetRow(-1);
    vaSpread1->SetTypeCenter(true);
    vaSpread1->SetLock(false);
}

void Kl_MakeData::BuildBottomPanel(QVBoxLayout* layout)
{
    // Bottom panel: file names, start button, status and meter.
    auto* bottom = new QGridLayout;
    bottom->setContentsMargins(12, 6, 12, 6);
    auto* hint = new QVBoxLayout;
    hint->addWidget(new QLabel(QStringLiteral("※作成されるファイル名"), this));
    hint->addWidget(new QLabel(QStringLiteral("メモ価格データ ： 県コード+市区町村コード+評価員コード.csv"), this));
    hint->addWidget(new QLabel(QStringLiteral("隣接地データ　 ： n_ 県コード+市区町村コード+評価員コード.csv"), this));
    bottom->addLayout(hint, 0, 0);
    QPushButton* start = makeButton(0, QStringLiteral("作成開始"));
    start->setMinimumSize(160, 44);
    bottom->addWidget(start, 0, 1, Qt::AlignRight | Qt::AlignVCenter);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text1->setStyleSheet(QStringLiteral("background: #C0C0C0;"));
    bottom->addWidget(Text1, 1, 0, 1, 2);
    CSMeter1 = new QProgressBar(this);
    CSMeter1->setObjectName(QStringLiteral("CSMeter1"));
    // A range of 0 to 0 would make the bar show an endless busy movement; 0 to 1 with the value 0
    // keeps it empty until a run starts.
    CSMeter1->setRange(0, 1);
    CSMeter1->setValue(0);
    bottom->addWidget(CSMeter1, 2, 0, 1, 2);
    bottom->setColumnStretch(0, 1);
    layout->addLayout(bottom);
}

// The index is both the button's place in CSCmdBtn1 and the case that CSCmdBtn1_Click carries out,
// so a new button needs a free number and a case of its own.
QPushButton* Kl_MakeData::makeButton(int index, const QString& caption)
{
    CSCmdBtn1[index] = new QPushButton(caption, this);
    CSCmdBtn1[index]->setObjectName(QStringLiteral("CSCmdBtn1_%1").arg(index));
    connect(CSCmdBtn1[index], &QPushButton::clicked, this, [this, index] { CSCmdBtn1_Click(index); });
    return CSCmdBtn1[index];
}

Kl_MakeData::~Kl_MakeData() = default;

// The window is hosted before Disp, which loads the data, possibly with messages, and shows it.
void Kl_MakeData::Open()
{
    auto* window = new Kl_MakeData;
    app::HostWindow(window);
    window->Disp();
}

void Kl_MakeData::Disp()
{
    TXT_Path->setText(ZkGlobal::ReadIniString(kSection, QStringLiteral("TXT_Path"), kelstIni()));
    const double target =
        DAV_EVI::NullToNumber(vb::Variant(ZkGlobal::ReadIniString(kSection, QStringLiteral("対象"), kelstIni())))
            .numberValue();
    // Any number other than 0 counts as 1, so an odd value in the ini file cannot reach beyond the
    // two buttons.
    const int chosen = target == 0 ? 0 : 1;
    Option1[chosen]->setChecked(true);
    // Setting the button checked from code does not raise its clicked signal, so the colouring is
    // called by hand.
    Option1_Click(chosen);
    // May end early with a message, for instance when the title file is missing. The window is
    // shown all the same, only without its rows.
    Data_Load();
    show();
}

QString Kl_MakeData::titlePath() const { return inDataFile(kelst::kTitleFileName); }

// Checks from the outside in, first the files, then a municipality number, then the header record.
// Each failure tells the user what to enter first and leaves the members, labels and grid below it
// unfilled.
void Kl_MakeData::Data_Load()
{
    // The master is not read here. Make_Data takes the use-class codes from it, so its absence is
    // reported before the user has ticked anything.
    if (!ZkGlobal::FileExists(kl_mst::NumberMasterPath(2))) {
        ui::MsgBox(QStringLiteral("用途区分マスタが登録されていません！"), ui::vbExclamation,
                   QStringLiteral("ファイルアップロード"));
        return;
    }
    if (!ZkGlobal::FileExists(titlePath())) {
        ui::MsgBox(QStringLiteral("表題入力を先に行ってください！"), ui::vbInformation);
        return;
    }
    DAV_EVI::WithDatabase(titlePath(), [&](jet::Database& db) {
        auto set =
            db.OpenRecordset(QStringLiteral("SELECT 市区町村№ FROM %1 WHERE 市区町村№ <> 0").arg(schema::kSubTable1),
                             jet::dbOpenSnapshot);
        if (set->IsEOF()) {
            ui::MsgBox(QStringLiteral("表題の市区町村コードを設定して下さい！"), ui::vbInformation);
            // Leaves only the lambda: BlankNeighbourCells after it still runs.
            return;
        }
        auto head = db.OpenRecordset(schema::kMainTable, jet::dbOpenTable);
        head->SetIndex(QStringLiteral("IDX1"));
        // The prefecture and the appraiser are taken from the single record with the key 1.
        head->Seek(QStringLiteral("="), {vb::Variant(1.0)});
        if (head->NoMatch()) {
            ui::MsgBox(QStringLiteral("表題入力を先に行ってください！"), ui::vbExclamation,
                       QStringLiteral("ファイル作成"));
            return;
        }
        PrefectureCode = vb::CInt(DAV_EVI::NullToNumber(head->Value(QStringLiteral("県コード№"))));
        PrefectureName = vb::RTrim(textOf(head->Value(QStringLiteral("県コード"))));
        // Null becomes 0, and an appraiser number of 0 switches the filter 担当データのみ off in
        // Data_Make and Make_Data, so that all sites are then taken.
        AppraiserNo = vb::CLng(DAV_EVI::NullToNumber(head->Value(QStringLiteral("担当不動産鑑定士№"))));
        AppraiserName = vb::RTrim(textOf(head->Value(QStringLiteral("担当不動産鑑定士"))));
        lblKenNo->setText(QString::number(PrefectureCode));
        lblKenName->setText(PrefectureName);
        lblKanteishiNo->setText(QString::number(AppraiserNo));
        lblKanteishiName->setText(AppraiserName);

        vaSpread1->SetMaxRows(0);
        auto lines = db.OpenRecordset(schema::kSubTable1, jet::dbOpenTable);
        lines->SetIndex(QStringLiteral("IDX1"));
        std::vector<std::vector<vb::Variant>> rows;
        // Seeking line by line gives the rows in the order of the title form and passes over gaps.
        for (int line = 1; line <= 150; ++line) {
            lines->Seek(QStringLiteral("="), {vb::Variant(static_cast<double>(line))});
            if (lines->NoMatch()) continue;
            const double number = DAV_EVI::NullToNumber(lines->Value(QStringLiteral("市区町村№"))).numberValue();
            if (number == 0) continue;
            const double block = DAV_EVI::NullToNumber(lines->Value(QStringLiteral("分科会№"))).numberValue();
            // One value for each grid column, in column order. Both ticks start off, and a block
            // number of 0 is shown as an empty cell.
            rows.push_back({vb::Variant(QStringLiteral("0")), vb::Variant(number),
                            vb::Variant(textOf(lines->Value(QStringLiteral("市区町村")))),
                            block != 0 ? vb::Variant(block) : vb::Variant(),
                            vb::Variant(textOf(lines->Value(QStringLiteral("分科会")))),
                            vb::Variant(QStringLiteral("0"))});
        }
        vaSpread1->SetMaxRows(static_cast<int>(rows.size()));
        // The vector counts from 0 and the grid from 1.
        for (int r = 0; r < static_cast<int>(rows.size()); ++r) vaSpread1->SetRowValues(r + 1, rows[r]);

        // Filling the list changes the edit text, which would call Combo1_Change and set ticks as
        // if the user had chosen a block.
        Combo1->blockSignals(true);
        Combo1->clear();
        auto blocks = db.OpenRecordset(schema::kSubTable2, jet::dbOpenTable);
        blocks->SetIndex(QStringLiteral("IDX1"));
        for (int line = 1; line <= 50; ++line) {
            blocks->Seek(QStringLiteral("="), {vb::Variant(static_cast<double>(line))});
            if (blocks->NoMatch()) continue;
            const QString name = textOf(blocks->Value(QStringLiteral("分科会")));
            if (!vb::RTrim(name).isEmpty()) Combo1->addItem(name);
        }
        // The first item added to an empty combo box becomes the current one by itself. Index and
        // text are reset so that no block looks chosen when the window opens.
        Combo1->setCurrentIndex(-1);
        Combo1->setEditText(QString());
        Combo1->blockSignals(false);
    });
    BlankNeighbourCells();
}

// Turns the neighbour tick of a municipality without stored pairs into an empty text cell, so that
// no tick box is offered where there is nothing to write. Runs after Data_Load has filled the
// rows, as it takes each municipality's code from column 2.
void Kl_MakeData::BlankNeighbourCells()
{
    auto blank = [this](int row) {
        vaSpread1->SetCol(6);
        vaSpread1->SetRow(row);
        vaSpread1->SetCellType(grid::kTypeStatic);
        vaSpread1->SetStaticWordWrap(true);
        vaSpread1->SetHAlign(2);
        vaSpread1->SetVAlign(2);
        vaSpread1->SetText(QString());
    };
    const QString pairs = inDataFile(kelst::kBoundaryPairsName);
    if (!ZkGlobal::FileExists(pairs)) {
        // Without the pairs file no municipality can have pairs, so every row loses its tick box.
        for (int r = 1; r <= vaSpread1->MaxRows(); ++r) blank(r);
        return;
    }
    // The rows are collected during the read and changed once it is over. If the read fails
    // part-way, just the rows found so far are blanked.
    std::vector<int> without;
    DAV_EVI::WithDatabase(pairs, [&](jet::Database& db) {
        for (int r = 1; r <= vaSpread1->MaxRows(); ++r)
            if (!webmap::HasNeighbourPair(db, PrefectureCode,
                                          static_cast<int>(vb::Val(neighbour::CellText(*vaSpread1, 2, r)))))
                without.push_back(r);
    });
    for (int r : without) blank(r);
}

// Only colours the two buttons. The choice itself is read from isChecked when a run starts or the
// window closes.
void Kl_MakeData::Option1_Click(int index)
{
    for (int i = 0; i < 2; ++i)
        Option1[i]->setStyleSheet(i == index ? QStringLiteral("color: #FFFFFF; background: #C00000;")
                                             : QStringLiteral("color: #000000;"));
}

// Runs at each change of the text, so while a name is being typed the ticks follow it, and a part
// that equals no block name clears them all. Each row is set anew, which also overwrites ticks
// made by hand. An empty text changes nothing.
void Kl_MakeData::Combo1_Change()
{
    const QString block = vb::RTrim(Combo1->currentText());
    if (block.isEmpty()) return;
    for (int r = 1; r <= vaSpread1->MaxRows(); ++r)
        vaSpread1->SetText(
            1, r,
            vb::Variant(vb::RTrim(neighbour::CellText(*vaSpread1, 5, r)) == block ? QStringLiteral("1")
                                                                                  : QStringLiteral("0")));
    vaSpread1->update();
}

void Kl_MakeData::CSCmdBtn1_Click(int index)
{
    switch (index) {
    case 0: Data_Make(); break;
    case 5:
    // Cases 5 and 6 share the call: the comparison gives true for 全ON and false for 全OFF. Cases 8
    // and 9 do the same for column 6.
    case 6: webmap::SetTicks(*vaSpread1, 1, index == 5); break;
    case 7: {
        const QString chosen = ZkGlobal::BrowseFolderFrom(this, QString(), TXT_Path->text(), 0);
        // An empty answer means that no folder was chosen; the path typed before is then kept.
        if (!chosen.isEmpty()) TXT_Path->setText(chosen);
        break;
    }
    case 8:
    case 9: webmap::SetTicks(*vaSpread1, 6, index == 8); break;
    default: break;
    }
}

// Returns -1 for yes and 0 for no, so the result is to be compared with 0 and not with 1. A tick
// in either column is enough, as the pair files can be made without the site files.
int Kl_MakeData::HasTickedRow() const
{
    for (int col : {1, 6})
        for (int r = 1; r <= vaSpread1->MaxRows(); ++r)
            if (neighbour::CellText(*vaSpread1, col, r) == u"1") return -1;
    return 0;
}

// Everything that can stop the run, from a missing folder to a database that will not read, comes
// before the first call of a writer. A stop therefore leaves the output folder as it was.
void Kl_MakeData::Data_Make()
{
    // The window can start several runs, so the flags of the one before must not decide about this
    // one.
    DataCreated = false;
    writeFailed_ = false;
    const QString folder = TXT_Path->text();
    if (folder.isEmpty()) {
        ui::MsgBox(QStringLiteral("出力場所を設定してください。"), ui::vbExclamation, QStringLiteral("データ作成"));
        Text1->clear();
        return;
    }
    if (HasTickedRow() == 0) {
        ui::MsgBox(QStringLiteral(
                       "選択されたデータが有りません。\r\n\r\n作する市区町村の「印」欄にチェックを入れてください\r\n"),
                   ui::vbExclamation, QStringLiteral("データ作成"));
        Text1->clear();
        return;
    }
    if (ui::MsgBox(kelst::State().TitleYearText +
                       QStringLiteral("年度の 「ＺｋＭａｐデータ（ＣＳＶ）」を\r\n作成して良いですか？"),
                   ui::vbYesNo) != ui::vbYes)
        return;
    auto text = [this](int col, int row) { return neighbour::CellText(*vaSpread1, col, row); };
    // Takes the number from the code column. Rows whose code the service cannot use are kept out
    // by ticked below.
    auto number = [&](int row) { return static_cast<int>(vb::Val(text(2, row))); };
    const int rows = vaSpread1->MaxRows();
    // The site and pair files carry the stored pairs of their records: those the masters
    // no longer give are named once, before any file of the run is written, and the
    // user sends them as stored or stops.
    kl_mst::StoredPairList stale;
    // A municipality whose number the service cannot key on gets no file (the number is
    // part of the file's name): it is named as left out with the records.
    std::vector<char> keyed(static_cast<std::size_t>(rows) + 1, 0);
    for (int r = 1; r <= rows; ++r) {
        if (text(1, r) != u"1" && text(6, r) != u"1") continue;
        const QString fault = webmap::MunicipalityFault(vb::Variant(text(2, r)));
        keyed[static_cast<std::size_t>(r)] = fault.isEmpty();
        if (!fault.isEmpty()) stale.Leave(QStringLiteral("市区町村 ") + text(2, r) + u' ' + text(3, r), fault);
    }
    // From here on a tick counts only together with a usable number, so a row left out above stays
    // out of the gathering, the file list and the writing alike.
    auto ticked = [&](int col, int row) { return text(col, row) == u"1" && keyed[static_cast<std::size_t>(row)]; };
    std::vector<int> pairMunicipalities;
    for (int r = 1; r <= rows; ++r)
        if (ticked(6, r)) pairMunicipalities.push_back(number(r));
    const bool anyPair = !pairMunicipalities.empty();
    // The same condition as in Make_Data. The two must agree, or the question would name records
    // the file does not hold, or miss some that it does.
    const bool appraiserOnly = Option1[0]->isChecked() && AppraiserNo != 0;
    for (int r = 1; r <= rows; ++r) {
        if (!ticked(1, r)) continue;
        const QString sites = kelst::MunicipalityFilePath(dataFileFolder(), number(r), kelst::SiteRecordFile);
        // Passed over without a word here, because Make_Data tells the user about the missing site
        // records.
        if (!ZkGlobal::FileExists(sites)) continue;
        const bool read = DAV_EVI::WithDatabase(sites, [&](jet::Database& db) {
            webmap::AddSitePairs(stale, db, PrefectureCode, [&](const jet::Recordset& site) {
                return !appraiserOnly ||
                       DAV_EVI::NullToNumber(site.Value(QStringLiteral("担当鑑定士№"))).numberValue() == AppraiserNo;
            });
        });
        // A municipality that cannot be read ends the whole run while no file has been touched
        // yet.
        if (!read) {
            Text1->clear();
            return;
        }
    }
    // A missing pairs file is not reported at this point; the message comes at the writing step
    // below.
    if (anyPair && ZkGlobal::FileExists(inDataFile(kelst::kBoundaryPairsName))) {
        const bool read = DAV_EVI::WithDatabase(inDataFile(kelst::kBoundaryPairsName), [&](jet::Database& db) {
            webmap::AddNeighbourPairs(stale, db, PrefectureCode, pairMunicipalities);
        });
        if (!read) {
            Text1->clear();
            return;
        }
    }
    if (!stale.AskToSend(QStringLiteral("出力"))) {
        Text1->clear();
        return;
    }
    // Each file of the run replaces, or without anything to write removes, an older
    // one of its name, which goes to the trash: where no trash can take them, one
    // question names them all before anything is written, and いいえ ends the run as
    // the question before it does.
    {
        // Without the pairs file Make_Neighbor_Data is not called, so its files must not be named
        // in the question.
        const bool pairsMade = anyPair && ZkGlobal::FileExists(inDataFile(kelst::kBoundaryPairsName));
        QStringList targets;
        for (int r = 1; r <= rows; ++r) {
            // Built with the same arguments the writers pass to outputFile. A difference would ask
            // about one file and replace another.
            if (ticked(1, r)) targets << outputFile(folder, QString(), PrefectureCode, number(r), AppraiserNo);
            if (pairsMade && ticked(6, r))
                targets << outputFile(folder, QStringLiteral("n_"), PrefectureCode, number(r), AppraiserNo);
        }
        if (!kelst::MayReplaceWithoutTrash(targets, kelst::Links::WrittenThrough)) {
            Text1->clear();
            return;
        }
    }
    // The site files of all municipalities come before the first pair file. A failure in one
    // municipality does not stop the next, it is only remembered in writeFailed_.
    for (int r = 1; r <= rows; ++r)
        if (ticked(1, r)) Make_Data(number(r), text(3, r), folder);
    if (anyPair) {
        if (!ZkGlobal::FileExists(inDataFile(kelst::kBoundaryPairsName))) {
            ui::MsgBox(QStringLiteral("隣接地データは存在しませんでした。"), ui::vbOKOnly);
        } else {
            for (int r = 1; r <= rows; ++r)
                if (ticked(6, r)) Make_Neighbor_Data(number(r), text(3, r), folder);
        }
    }
    // The work is over before anything is said about it.
    Text1->clear();
    // writeFailed_ is not reset within a run, so one failed read or write is enough to withhold
    // the offer, whatever was written after it.
    if (DataCreated && !writeFailed_) {
        const QString done = QStringLiteral(
            "データ作成が完了しました。\r\n\r\n引き続き、「ＺｋＭａｐデータ（ＣＳＶ）」をアップロードします。\r\n\r\n"
            "ｱｯﾌﾟﾛｰﾄﾞｻｲﾄを起動しても良いですか？\r\n\r\n※初めてサイトを起動した場合、「アドオンの実行」が\r\n"
            "  求められます。\r\n\r\n　ｱｯﾌﾟﾛｰﾄﾞ後、権限設定によりデータの更新が行われます。\r\n\r\n\r\n\r\n");
        if (ui::MsgBox(done, ui::vbQuestion | ui::vbYesNo, QStringLiteral("データ作成")) == ui::vbYes)
            webmap::OpenImportPage(4);
    }
    Text1->clear();
}

// Collects the lines of all records in one text and writes it in a single step at the end, so a
// read that breaks off does not leave half a file.
void Kl_MakeData::Make_Data(int intSikuNo, const QString& szSikuName, const QString& szPath)
{
    if (!ZkGlobal::FolderExists(szPath)) ZkGlobal::CreateFolderTree(szPath);
    const QString file = outputFile(szPath, QString(), PrefectureCode, intSikuNo, AppraiserNo);
    // Stands ahead of the early returns on purpose: an older file of this name is also dealt with
    // when the run finds nothing to write.
    webmap::RemadeFile remade(file);
    Text1->setText(QStringLiteral("ただ今、データ作成中・・・・"));
    // Paints at once. The loop below does not return to the event loop, so an ordinary update
    // could show the text only after the work.
    Text1->repaint();
    const QString sitesPath = kelst::MunicipalityFilePath(dataFileFolder(), intSikuNo, kelst::SiteRecordFile);
    if (!ZkGlobal::FileExists(sitesPath)) {
        ui::MsgBox(
            QString::number(intSikuNo) + u' ' + szSikuName + QStringLiteral(" の標準宅地調書が存在しませんでした。"),
            ui::vbOKOnly);
        Text1->clear();
        return;
    }
    // With the appraiser's number at 0 the filter would find nothing useful, so the option is then
    // ignored and all sites are taken.
    const bool appraiserOnly = Option1[0]->isChecked() && AppraiserNo != 0;
    const webmap::UseClassCodes useClasses(kl_mst::NumberMasterPath(2));
    QString content;
    bool lacksCoordinates = false;
    bool noSite = false;
    const bool read = DAV_EVI::WithDatabase(sitesPath, [&](jet::Database& db) {
        std::unique_ptr<jet::Recordset> rs;
        if (appraiserOnly) {
            // The one arg call fills both places of the table name; the appraiser's number goes in
            // as the parameter of the query.
            rs = db.OpenRecordset(QStringLiteral("SELECT * From %1 WHERE %1.担当鑑定士№ = ?").arg(schema::kMainTable),
                                  jet::dbOpenSnapshot, {vb::Variant(static_cast<double>(AppraiserNo))});
            if (rs->IsEOF()) {
                // Only the filtered query reports a lack of sites this way. Without the filter an
                // empty table goes on with an empty text.
                noSite = true;
                return;
            }
        } else {
            rs = db.OpenRecordset(QStringLiteral("SELECT * From %1 ORDER BY %1.担当鑑定士№ ").arg(schema::kMainTable),
                                  jet::dbOpenSnapshot);
        }
        if (!rs->IsEOF()) {
            // A snapshot counts only the records visited so far, so it is run to the end once to
            // get the full count for the meter. On an empty set MoveLast would fail, hence the
            // test before it.
            rs->MoveLast();
            rs->MoveFirst();
        }
        const int count = static_cast<int>(rs->RecordCount());
        // With no records the range would be 0 to 0, which the bar shows as an endless busy
        // movement.
        CSMeter1->setRange(0, std::max(1, count));
        CSMeter1->setValue(0);
        webmap::MemoPrices memo(kelst::MunicipalityFilePath(dataFileFolder(), intSikuNo, kelst::MemoPriceFile));
        int done = 0;
        for (; !rs->IsEOF(); rs->MoveNext()) {
            // Counted before the check below, so that the meter also reaches its end when sites
            // are left out.
            webmap::StepMeter(CSMeter1, ++done);
            // Named before the run as left out: never written.
            if (!webmap::SiteFault(*rs).isEmpty()) continue;
            const QString location = webmap::SiteLocationText(*rs);
            const int useClass = useClasses.CodeOf(textOf(rs->Value(QStringLiteral("用途区分"))));
            content += webmap::WebMapRecordLine(*rs, memo.Find(*rs), PrefectureCode, location, useClass,
                                                kelst::State().TitleYear);
            // A Null coordinate counts as 0, and one of the two is enough. The record has already
            // been added: the flag leads to a message and does not hold the site back.
            if (DAV_EVI::NullToNumber(rs->Value(QStringLiteral("緯度"))).numberValue() == 0 ||
                DAV_EVI::NullToNumber(rs->Value(QStringLiteral("経度"))).numberValue() == 0)
                lacksCoordinates = true;
        }
    });
    // This municipality's reading is done: what follows only reports on it.
    Text1->clear();
    // Not a failure: writeFailed_ stays as it is, so the files of other municipalities can still
    // lead to the upload offer.
    if (noSite) {
        ui::MsgBox(QString::number(intSikuNo) + u' ' + szSikuName + QStringLiteral(" には評価員コード ") +
                       QString::number(AppraiserNo) + QStringLiteral(" の標準宅地調書が存在しませんでした。"),
                   ui::vbOKOnly);
        Text1->clear();
        return;
    }
    // A database that could not be read has been reported; no file is written from
    // what was read of it.
    if (!read) {
        writeFailed_ = true;
        return;
    }
    QString error;
    if (!remade.write(content, &error)) {
        writeFailed_ = true;
        ui::MsgBox(QStringLiteral("ファイルを作成できませんでした。\r\n") + file + QStringLiteral("\r\n") + error,
                   ui::vbExclamation | ui::vbOKOnly);
        return;
    }
    DataCreated = true;
    if (lacksCoordinates) {
        // The file just written stays in the folder although the flag is taken back; the message
        // asks the user to enter the coordinates.
        DataCreated = false;
        ui::MsgBox(QStringLiteral("（") + QString::number(intSikuNo) + u' ' + szSikuName + QStringLiteral("）\r\n") +
                       QStringLiteral("緯度経度が、未設定の標準宅地が存在します。\r\n\r\n") +
                       QStringLiteral("標準宅地調書画面にて、緯度経度を指定してください。\r\n\r\n") +
                       QStringLiteral("※確認方法\r\n") +
                       QStringLiteral("　標準宅地調書画面にて、[抽出]ボタンを押下し\r\n") +
                       QStringLiteral("　データ一覧を表示してください。\r\n") +
                       QStringLiteral("　一覧表の一番左列に緯度経度が一覧表示されます。\r\n"),
                   ui::vbInformation | ui::vbOKOnly);
    }
}

// The pairs are chosen by prefecture and municipality alone. The option 担当データのみ has no effect
// here, and the appraiser's number appears only in the file name.
void Kl_MakeData::Make_Neighbor_Data(int intSikuNo, const QString& szSikuName, const QString& szPath)
{
    const QString file = outputFile(szPath, QStringLiteral("n_"), PrefectureCode, intSikuNo, AppraiserNo);
    webmap::RemadeFile remade(file);
    const QString pairs = inDataFile(kelst::kBoundaryPairsName);
    // No message, because Data_Make tests for the same file first and reports its absence once for
    // the whole run.
    if (!ZkGlobal::FileExists(pairs)) return;
    QStringList lines;
    const bool read = DAV_EVI::WithDatabase(pairs, [&](jet::Database& db) {
        lines = webmap::NeighbourPairLines(db, PrefectureCode, intSikuNo, QString::number(kelst::State().TitleYear));
    });
    if (!read) {
        writeFailed_ = true;
        return;
    }
    // Having no pairs is reported but is no failure, so neither flag changes.
    if (lines.isEmpty()) {
        ui::MsgBox(
            QString::number(intSikuNo) + u' ' + szSikuName + QStringLiteral(" の隣接データが存在しませんでした。"),
            ui::vbOKOnly);
        return;
    }
    // Only the pair files ticked: the site writer, which makes the folder, has not run.
    if (!ZkGlobal::FolderExists(szPath)) ZkGlobal::CreateFolderTree(szPath);
    QString error;
    // Joined without a separator, so each line has to bring its own line end.
    if (!remade.write(lines.join(QString()), &error)) {
        writeFailed_ = true;
        ui::MsgBox(QStringLiteral("ファイルを作成できませんでした。\r\n") + file + QStringLiteral("\r\n") + error,
                   ui::vbExclamation | ui::vbOKOnly);
        return;
    }
    DataCreated = true;
}

// Answers the IDs given to the toolbar in the constructor; any other ID does nothing. The upload
// page opens here without a run having been made.
void Kl_MakeData::HandleToolbarCommand(const QString& toolId)
{
    if (toolId == QStringLiteral("ID_戻る")) close();
    else if (toolId == QStringLiteral("ID_ｱｯﾌﾟﾛｰﾄﾞｻｲﾄ起動")) webmap::OpenImportPage(4);
}

void Kl_MakeData::closeEvent(QCloseEvent* event)
{
    // Hands the saving over as a callback. The folder is stored as it stands in the box, without a
    // test that it exists, and the option as the 0 or 1 that Disp reads back.
    app::CloseHostedWindow(event, closed_, [this] {
        ZkGlobal::WriteIniString(kSection, QStringLiteral("TXT_Path"), kelstIni(), TXT_Path->text());
        ZkGlobal::WriteIniString(kSection, QStringLiteral("対象"), kelstIni(),
                                 Option1[0]->isChecked() ? QStringLiteral("0") : QStringLiteral("1"));
    });
}
