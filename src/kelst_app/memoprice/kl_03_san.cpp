/*
 * Edits the review rows of one site in a grid and writes them back when the window closes. Prepare
 * puts the site key into the fields at the top first, because loading, saving and the close check
 * all build their key from those fields. From then on the grid holds the working copy of the rows,
 * and loadedRows_ is the snapshot that tells closeEvent whether anything changed. Entering a cell
 * sets masterPath_ and listColumn_, on which a click in the pick list relies. Leaving a
 * municipality code may also name the point anew, depending on the code remembered when the cell
 * was entered.
 */
#include "platform/outside_headers.h"

#include "memoprice/kl_03_san.h"

#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/form_utilities.h"
#include "common/grid_text.h"
#include "common/master_file_names.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/value_conversion.h"
#include "data/table_names.h"
#include "kit/command_bars.h"
#include "kit/field_guard.h"
#include "kit/hosted_window.h"
#include "masters/code_field.h"
#include "masters/code_lists.h"
#include "masters/command_actions.h"
#include "masters/kl_mst.h"
#include "masters/pick_list_placement.h"
#include "memoprice/published_prices.h"
#include "platform/controls/number_field.h"
#include "platform/controls/text_field.h"
#include "platform/grid/spread_grid.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Grid columns count from 1, so column c is described by kGridColumns[c - 1]. Column 1, the check
// box, has no constant here: readRows skips it, so a tick is neither saved nor counted as a
// change.
constexpr int kColKind = 2;
constexpr int kColPrefectureCode = 3;
constexpr int kColPrefecture = 4;
constexpr int kColMunicipalityCode = 5;
constexpr int kColMunicipality = 6;
constexpr int kColPoint = 7;
constexpr int kColPoint1 = 8;
constexpr int kColPoint2 = 9;
constexpr int kColPrice = 10;
constexpr int kColRank = 11;
constexpr double kRowHeight = 12.0;
// Applied to all rows after an insert or delete. The grid's minimum size was worked out with
// kRowHeight, so the slightly lower rows still fit.
constexpr double kRowHeightAfterEdit = 11.59;

using grid::ColumnDef;

// Number cells take whole numbers of their range, text cells as many characters as
// their maxLength.
const ColumnDef kGridColumns[kl_03_san::kColumns] = {
    {u"印", grid::kTypeCheck, 2.62},
    {u"区　　分", grid::kTypeCombo, 10.37},
    {u"県", grid::kTypeNumber, 3.0, false, 0, -99, 99},
    {u"県　名", grid::kTypeEdit, 6.75, false, 8},
    {u"市区町村", grid::kTypeNumber, 4.25, false, 0, -999, 999},
    {u"市区町村名", grid::kTypeEdit, 9.36, false, 20},
    {u"宅   地", grid::kTypeEdit, 11.0, false, 40},
    {u"番", grid::kTypeNumber, 4.12, false, 0, -9999, 9999},
    {u"号", grid::kTypeNumber, 5.5, false, 0, -999999, 999999},
    {u"価　格", grid::kTypeNumber, 8.58, false, 0, -999999999, 999999999},
    {u"ランク", grid::kTypeCombo, 5.25},
};

// The chosen text itself, not its position, becomes the kind of the row and goes into the point
// and price look-ups. Rewording an entry therefore also changes what is stored and compared.
const char16_t* const kKinds[] = {u"●公示地同一", u"○公示地状類", u"■基準地同一", u"□基準地状類", u"▲相続税同一",
                                  u"△相続税状類", u"内近接接点",  u"外近接接点",  u"主要接点"};

QString codeMaster(const QString& name) { return ZkGlobal::AddTrailingBackslash(kelst::State().CodeFolder) + name; }

// Reads the code that the last look-up left in the shared state, so call it right after the
// look-up it belongs to. Empty, Null and 0 all give an empty text, which leaves the cell blank;
// 13.0 gives "13" without decimals.
QString lookupCodeText()
{
    const vb::Variant& code = kelst::State().LookupCode;
    const double n = code.isEmpty() || code.isNull() ? 0.0 : code.numberValue();
    return n == 0 ? QString() : QString::number(n, 'f', 0);
}

// The range runs from -max to max, and the width is measured for the given number of digits in the
// field's own font, plus 14 pixels around them.
controls::NumberField* numberField(QWidget* parent, int index, const QString& format, double max, int chars)
{
    auto* f = new controls::NumberField(parent);
    f->setObjectName(QStringLiteral("ImNumber1_%1").arg(index));
    f->SetFormat(format);
    f->SetRange(-max, max);
    f->setFixedWidth(f->fontMetrics().horizontalAdvance(QLatin1Char('0')) * chars + 14);
    return f;
}

}  // namespace

// buildBody creates vaSpread1, so it has to run before the code columns, the pick list, the sizing
// and the input context, which all use the grid.
kl_03_san::kl_03_san(QWidget* parent) : QDialog(parent), kit_(this, 0)
{
    setObjectName(QStringLiteral("kl_03_san"));
    setWindowTitle(QStringLiteral("検討対象価格一覧表"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 6);
    outer->setSpacing(4);
    buildCommandBars();
    buildKeyRow(outer);
    buildBody(outer);
    // The code columns see a cell left before the pick list follows the cell entered.
    buildCodeColumns();
    buildPickList();
    sizeGrid();
    resize(sizeHint());
    ime_.SetContext(vaSpread1);
}

void kl_03_san::buildCommandBars()
{
    // The ids are the link to HandleToolbarCommand, which compares them as whole strings. An id
    // changed here must change there too, or its command does nothing.
    kelst::AddCommandBars(
        this,
        {{u"ﾌｧｲﾙ(&F)", {{u"戻る", u"ID_戻る"}}}, {u"編集(&E)", {{u"行挿入", u"ID_行挿入"}, {u"行削除", u"ID_行削除"}}}},
        {{u"戻る", u"ID_戻る"}, {}, {u"行挿入", u"ID_行挿入"}, {u"行削除", u"ID_行削除"}},
        [this](const QString& command) { HandleToolbarCommand(command); }, {.layoutMenuBar = true});
}

void kl_03_san::buildKeyRow(QVBoxLayout* outer)
{
    // The site key: shown, not edited (the rows belong to the memo grid's site).
    auto* key = new QHBoxLayout;
    key->setContentsMargins(8, 0, 8, 0);
    key->addWidget(new QLabel(QStringLiteral("市区町村"), this));
    ImNumber1[0] = numberField(this, 0, QStringLiteral("##0"), 999, 4);
    key->addWidget(ImNumber1[0]);
    ImText1[0] = new controls::TextField(false, this);
    ImText1[0]->setObjectName(QStringLiteral("ImText1_0"));
    ImText1[0]->setFixedWidth(fontMetrics().horizontalAdvance(QLatin1Char('0')) * 20 + 12);
    key->addWidget(ImText1[0]);
    key->addSpacing(16);
    key->addWidget(new QLabel(QStringLiteral("標準宅地番号"), this));
    ImText1[1] = new controls::TextField(false, this);
    ImText1[1]->setObjectName(QStringLiteral("ImText1_1"));
    ImText1[1]->setFixedWidth(fontMetrics().horizontalAdvance(QLatin1Char('0')) * 20 + 12);
    key->addWidget(ImText1[1]);
    ImNumber1[1] = numberField(this, 1, QStringLiteral("###0"), 9999, 5);
    key->addWidget(ImNumber1[1]);
    key->addWidget(new QLabel(QStringLiteral("－"), this));
    ImNumber1[2] = numberField(this, 2, QStringLiteral("#####0"), 999999, 7);
    key->addWidget(ImNumber1[2]);
    key->addSpacing(24);
    ImNumber1[3] = numberField(this, 3, QStringLiteral("###0"), 9999, 5);
    // Replaces the range of -9999 to 9999 set by numberField, so that a year cannot be negative.
    ImNumber1[3]->SetRange(0, 9999);
    key->addWidget(ImNumber1[3]);
    key->addWidget(new QLabel(QStringLiteral("年価格参照中"), this));
    key->addStretch();
    outer->addLayout(key);
    // Stops before index 3 on purpose: the reference year stays open to typing, and GridEnter
    // reads it afresh for each price look-up.
    for (int i = 0; i < 3; ++i) ImNumber1[i]->setReadOnly(true);
    for (controls::TextField* t : ImText1) t->SetReadOnly(true);
}

// The grid and the legend of the ranks beside it.
void kl_03_san::buildBody(QVBoxLayout* outer)
{
    auto* body = new QHBoxLayout;
    body->setContentsMargins(8, 0, 8, 0);
    vaSpread1 = new grid::SpreadGrid(this);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    setupGrid();
    body->addWidget(vaSpread1, 1);

    auto* legend = new QVBoxLayout;
    auto label = [this](const char16_t* text) {
        auto* l = new QLabel(QString::fromUtf16(text), this);
        return l;
    };
    legend->addWidget(label(u"検討　ランク"));
    legend->addWidget(label(u"Ａ：特に検討を要する地点"));
    legend->addWidget(label(u"Ｂ：参考程度とする地点"));
    legend->addSpacing(16);
    legend->addWidget(label(u"※　内近接接点・・・ブロック内の近接接点"));
    for (const char16_t* t : {u"外近接接点・・・ブロック外の近接接点", u"▲相続税同一・・・相続税標準地と同一地点",
                              u"△相続税状類・・・相続税標準地と同一状類"}) {
        QLabel* l = label(t);
        // Indents these lines by the width of the mark and space that open the line above, so
        // their texts line up under it.
        l->setIndent(fontMetrics().horizontalAdvance(QStringLiteral("※　")));
        legend->addWidget(l);
    }
    legend->addStretch();
    body->addSpacing(8);
    body->addLayout(legend);
    outer->addLayout(body, 1);
}

// The prefecture and municipality codes of the rows, each named by its master the
// moment its cell is left; the municipality master is the one of the row's prefecture.
void kl_03_san::buildCodeColumns()
{
    prefectures_ = new kl_mst::CodeColumn(
        kl_mst::CodeKind::Prefecture, [] { return kl_mst::CodeMasterOf(kl_mst::CodeKind::Prefecture); }, vaSpread1,
        kColPrefectureCode, kColPrefecture);
    // The path is asked for by row and not fixed here, because each row may name a different
    // prefecture and so need a different master.
    municipalities_ =
        new kl_mst::CodeColumn(kl_mst::CodeKind::Municipality,
                               kl_mst::CodeColumn::RowMasterPath([this](int row) { return MunicipalityMaster(row); }),
                               vaSpread1, kColMunicipalityCode, kColMunicipality);
    connect(municipalities_, &kl_mst::CodeColumn::taken, this,
            [this](int row, double code) { municipalityTaken(row, code); });
    // A code typed, the one the cell held as well, names the point anew when it is
    // taken, however the cell is left (Enter, Tab, a click).
    connect(vaSpread1, &grid::SpreadGrid::Change, this, [this](int col, int row) {
        // Rows count from 1, so 0 matches no row. The test in municipalityTaken then fails and the
        // point is looked up even when the same code was typed again.
        if (col == kColMunicipalityCode && row == codeRowEntered_) codeRowEntered_ = 0;
    });
}

// The floating pick list and what the grid does with it.
void kl_03_san::buildPickList()
{
    // A child of the window that is in no layout, so it can float over the grid at whatever cell
    // is entered.
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    QFont listFont(QStringLiteral("IPAGothic"));
    listFont.setPointSizeF(9.75);
    List1->setFont(listFont);
    List1->setStyleSheet(QStringLiteral("QListWidget { background: rgb(0,128,128); color: yellow; }"));
    // Without this a click on the list would take the focus from the grid, and the cell being
    // filled would count as left before List1_Click has written to it.
    List1->setFocusPolicy(Qt::NoFocus);
    List1->hide();
    connect(List1, &QListWidget::itemClicked, this, [this] { List1_Click(); });

    connect(vaSpread1, &grid::SpreadGrid::GotFocus, this, [this] { ime_.SetIMEMode(false); });
    // Qt calls directly connected slots in the order they were connected. The code columns were
    // built earlier, so they have already judged the cell being left and may have set cancel by
    // the time this runs.
    connect(vaSpread1, &grid::SpreadGrid::LeaveCell, this, [this](int, int, int newCol, int newRow, bool& cancel) {
        // A code its master does not hold keeps the user at it.
        if (!cancel) LeaveCell(newCol, newRow);
    });
    // The key is passed by reference; setting it to 0 uses up the Enter here, since GridEnter
    // chooses the next cell itself.
    connect(vaSpread1, &grid::SpreadGrid::KeyPress, this, [this](int& key) {
        if (key != 13) return;
        key = 0;
        GridEnter();
    });
}

void kl_03_san::sizeGrid()
{
    // The grid shows its eleven columns and twenty rows whole, the legend beside it.
    const double chars = vaSpread1->charPixels();
    int gridWidth = 2 * vaSpread1->frameWidth() + vaSpread1->verticalScrollBar()->sizeHint().width() + 4;
    // Starts at 0 to include the row header. Each column is rounded up on its own, so the sum
    // cannot fall short of the columns drawn.
    for (int c = 0; c <= kColumns; ++c) gridWidth += static_cast<int>(std::ceil(vaSpread1->ColWidth(c) * chars));
    double points = 0;
    for (int r = 0; r <= memoprice::kReviewRowCount; ++r) points += vaSpread1->RowHeight(r);
    // Row heights are in points, 72 to the inch. With a header of 21.14 and twenty rows of 12 the
    // sum is 261.14 points, which at 96 dpi is 348.19 and rounds up to 349 pixels before the frame
    // and scroll bar are added.
    const int gridHeight = static_cast<int>(std::ceil(points * vaSpread1->logicalDpiY() / 72.0)) +
                           2 * vaSpread1->frameWidth() + vaSpread1->horizontalScrollBar()->sizeHint().height() + 4;
    vaSpread1->setMinimumSize(gridWidth, gridHeight);
    // Equal minimum and maximum widths fix the width of the grid. A larger window gives it more
    // height only, and the extra width goes to the legend side.
    vaSpread1->setMaximumWidth(gridWidth);
}

kl_03_san::~kl_03_san() = default;

// Cell settings go to the block chosen by SetCol and SetRow, and row -1 stands for the whole
// column. Column and row must therefore be set before the type, and the type before the limits
// that belong to it.
void kl_03_san::setupGrid()
{
    grid::SpreadGrid& g = *vaSpread1;
    g.SetMaxCols(kColumns);
    g.SetMaxRows(memoprice::kReviewRowCount);
    g.SetColWidth(0, 4.0);
    g.SetRowHeight(0, 21.14);
    g.SetRowHeight(-1, kRowHeight);
    for (int c = 1; c <= kColumns; ++c) {
        const ColumnDef& d = kGridColumns[c - 1];
        g.SetText(c, 0, vb::Variant(QString::fromUtf16(d.header)));
        g.SetColWidth(c, d.width);
        g.SetCol(c);
        g.SetRow(-1);
        g.SetCellType(d.type);
        if (d.type == grid::kTypeNumber) {
            g.SetNumberDecimalPlaces(0);
            g.SetNumberMin(QString::number(d.min, 'f', 0));
            g.SetNumberMax(QString::number(d.max, 'f', 0));
            // Only the price is grouped with separators; codes and point numbers are shown as
            // plain digits.
            g.SetNumberSeparator(c == kColPrice);
        } else if (d.type == grid::kTypeEdit) {
            g.SetEditMaxLength(d.maxLength);
        } else if (d.type == grid::kTypeCheck) {
            g.SetTypeCenter(true);
        }
    }
}

// The window lives on the stack and is destroyed as soon as Disp returns, so no pointer to it or
// to its widgets may be kept beyond this call.
void kl_03_san::Open(const memoprice::ReviewSite& site)
{
    kl_03_san window;
    window.Disp(site);
}

// Fills the window without showing it. The five key fields must be set before LoadRankingTable,
// which finds its rows through Site() and so through these fields.
void kl_03_san::Prepare(const memoprice::ReviewSite& site)
{
    ImNumber1[0]->SetValue(site.municipalityNumber);
    ImText1[0]->SetText(site.municipality);
    ImText1[1]->SetText(site.siteNumber);
    ImNumber1[1]->SetValue(site.siteNumber1);
    ImNumber1[2]->SetValue(site.siteNumber2);
    LoadRankingTable();
    kl_01_load();
    QString kinds;
    for (const char16_t* k : kKinds)
        kinds += (kinds.isEmpty() ? QString() : QStringLiteral("\t")) + QString::fromUtf16(k);
    vaSpread1->SetCol(kColKind);
    vaSpread1->SetRow(-1);
    vaSpread1->SetComboList(kinds);
    vaSpread1->SetCol(kColRank);
    // The row is still -1 from the kind column, so changing the column alone gives the two ranks
    // to every row.
    vaSpread1->SetComboList(QStringLiteral("Ａ\tＢ"));
    vaSpread1->SetCol(kColKind);
    vaSpread1->SetRow(1);
    vaSpread1->Action(grid::kActionActiveCell);
}

void kl_03_san::Disp(const memoprice::ReviewSite& site)
{
    Prepare(site);
    ZkGlobal::CenterForm(this);
    // The list overlaps its sibling widgets, so it is put on top of them; otherwise the grid could
    // cover it.
    List1->raise();
    kit_.Show();
}

// The values are given by position, so their order here has to follow the order of the members of
// ReviewSite.
memoprice::ReviewSite kl_03_san::Site() const
{
    return {ImNumber1[0]->Value(), ImText1[0]->Text(), ImText1[1]->Text(), ImNumber1[1]->Value(),
            ImNumber1[2]->Value()};
}

double kl_03_san::ReferenceYear() const { return ImNumber1[3]->Value(); }

QAction* kl_03_san::action(const QString& id) const { return findChild<QAction*>(id, Qt::FindDirectChildrenOnly); }

// --- cells ----------------------------------------------------------------------

QString kl_03_san::cellText(int col, int row) const { return kelst::CellText(*vaSpread1, col, row); }

// A blank cell reads as 0. Together with setNumber this makes blank and 0 the same thing for
// codes, numbers and prices.
double kl_03_san::cellNumber(int col, int row) const { return vb::Val(cellText(col, row)); }

void kl_03_san::setNumber(int col, int row, double value)
{
    // A 0 shows as a blank cell.
    vaSpread1->SetText(col, row, value == 0 ? vb::Variant(QString()) : vb::Variant(value));
}

// Returns all rows, blank ones included, with grid row n at index n - 1. The position is kept, so
// moving a row without altering it still counts as a change against loadedRows_.
memoprice::ReviewRows kl_03_san::readRows() const
{
    memoprice::ReviewRows rows;
    for (int n = 1; n <= memoprice::kReviewRowCount; ++n) {
        memoprice::ReviewRow& r = rows[n - 1];
        r.kind = cellText(kColKind, n);
        r.prefectureCode = cellNumber(kColPrefectureCode, n);
        r.prefecture = cellText(kColPrefecture, n);
        r.municipalityCode = cellNumber(kColMunicipalityCode, n);
        r.municipality = cellText(kColMunicipality, n);
        r.pointNumber = cellText(kColPoint, n);
        r.pointNumber1 = cellNumber(kColPoint1, n);
        r.pointNumber2 = cellNumber(kColPoint2, n);
        r.price = cellNumber(kColPrice, n);
        r.rank = cellText(kColRank, n);
    }
    return rows;
}

void kl_03_san::showRows(const memoprice::ReviewRows& rows)
{
    // Drawing is held back while the cells are filled, and must be turned on again at the end or
    // the grid would stay as it was.
    vaSpread1->SetReDraw(false);
    for (int n = 1; n <= memoprice::kReviewRowCount; ++n) {
        const memoprice::ReviewRow& r = rows[n - 1];
        vaSpread1->SetText(kColKind, n, vb::Variant(r.kind));
        setNumber(kColPrefectureCode, n, r.prefectureCode);
        vaSpread1->SetText(kColPrefecture, n, vb::Variant(r.prefecture));
        setNumber(kColMunicipalityCode, n, r.municipalityCode);
        vaSpread1->SetText(kColMunicipality, n, vb::Variant(r.municipality));
        vaSpread1->SetText(kColPoint, n, vb::Variant(r.pointNumber));
        setNumber(kColPoint1, n, r.pointNumber1);
        setNumber(kColPoint2, n, r.pointNumber2);
        setNumber(kColPrice, n, r.price);
        vaSpread1->SetText(kColRank, n, vb::Variant(r.rank));
    }
    vaSpread1->SetReDraw(true);
}

// --- load and save --------------------------------------------------------------

void kl_03_san::LoadRankingTable()
{
    const QString folder = kelst::CurrentDataFileFolder();
    showRows(memoprice::LoadReviewRows(folder, Site()));
    // The snapshot is read back from the grid and not taken from the loaded rows. If a cell holds
    // a value in a slightly different form than the file, that difference is then not mistaken for
    // an edit.
    loadedRows_ = readRows();
}

bool kl_03_san::SaveRankingTable()
{
    const int number = kelst::State().CurrentDataFileNumber;
    const memoprice::ReviewRows rows = readRows();
    if (!memoprice::SaveReviewRows(kelst::DataFileFolder(number), number, Site(), rows)) return false;
    // Updated only after the write has succeeded. After a failed one the rows still count as
    // changed, and the next close tries again.
    loadedRows_ = rows;
    return true;
}

// Proposes the reference year from the title file. With no file, no record under key 1, or a sum
// of 0, the field keeps what it has.
void kl_03_san::kl_01_load()
{
    const QString path = kelst::TitleFilePath(kelst::CurrentDataFileFolder());
    if (!ZkGlobal::FileExists(path)) return;
    double year = 0;
    DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        auto rs = db.OpenRecordset(schema::kMainTable, jet::dbOpenTable);
        rs->SetIndex(QStringLiteral("IDX1"));
        rs->Seek(QStringLiteral("="), {vb::Variant(1.0)});
        // Leaves only the lambda; year is then still 0 and the test at the end skips the field.
        if (rs->NoMatch()) return;
        year = vb::CDbl(DAV_EVI::NullToNumber(rs->Value(QStringLiteral("価格時点№")))) +
               vb::CDbl(DAV_EVI::NullToNumber(rs->Value(QStringLiteral("価格年"))));
    });
    // The two fields are added and 2 is taken off: 2000 and 24 make 2024, so the field shows 2022.
    // A Null counts as 0 in the sum.
    if (year != 0) ImNumber1[3]->SetValue(year - 2);
}

// --- pick lists and look-ups ----------------------------------------------------

void kl_03_san::mst_name(int index, int row)
{
    masterPath_.clear();
    if (index == 100 + kColPrefectureCode) masterPath_ = codeMaster(kelst::CodeMasterFileName(2));
    else if (index == 100 + kColMunicipalityCode) masterPath_ = MunicipalityMaster(row);
}

// The prefecture is read from the row at each call, so a code changed there takes effect on the
// next look-up. A blank one counts as 0.
QString kl_03_san::MunicipalityMaster(int row) const
{
    const int prefecture = static_cast<int>(cellNumber(kColPrefectureCode, row));
    return codeMaster(kelst::CodeMasterFileName(3, prefecture));
}

// Names the point only when the code differs from the one remembered on entry. Passing through row
// 3 with 101 unchanged keeps its point text, while changing it to 102 replaces that text. The new
// pair is remembered, so the same code taken twice is looked up once.
void kl_03_san::municipalityTaken(int row, double code)
{
    if (row == codeRowEntered_ && code == codeEntered_) return;
    codeRowEntered_ = row;
    codeEntered_ = code;
    vaSpread1->SetText(kColPoint, row,
                       vb::Variant(kl_mst::LookupPointCodeName(MunicipalityMaster(row), code, QStringLiteral("IDX2"),
                                                               cellText(kColKind, row))));
}

// Despite the name, the arguments are the cell being entered. With -1 there is none: the list is
// hidden, and masterPath_ and listColumn_ stay as they were.
void kl_03_san::LeaveCell(int newCol, int newRow)
{
    List1->hide();
    if (newCol == -1) return;
    if (newCol == kColMunicipalityCode && newRow >= 1) {
        // Overwrites the row and code that municipalityTaken compares with. The cell being left
        // must be dealt with before this, which the order of the connections ensures.
        codeRowEntered_ = newRow;
        codeEntered_ = cellNumber(kColMunicipalityCode, newRow);
    }
    listColumn_ = kNoList;
    mst_name(newCol + 100, newRow);
    if (newCol == kColPrefectureCode || newCol == kColMunicipalityCode) {
        kl_mst::FillCodeList(List1, masterPath_);
        listColumn_ = newCol;
    }
    // A master file that does not exist shows no list at all, rather than an empty box over the
    // grid.
    if (listColumn_ != kNoList && ZkGlobal::FileExists(masterPath_)) {
        // At the code cell and its name, over no cell the user enters.
        const QRect size = app::TwipsRect(0, 0, 2000, 5000);
        kl_mst::ShowPickListAtCell(List1, vaSpread1, newCol, newRow, true, size.width(), size.height());
    }
}

void kl_03_san::List1_Click()
{
    // currentRow counts from 0 and is -1 when nothing is chosen, so n is 0 in that case and the
    // click is ignored. The third line gives 3, and this position, not a code, is what the look-up
    // below receives.
    const int n = List1->currentRow() + 1;
    List1->hide();
    if (n <= 0) return;
    const int row = vaSpread1->ActiveRow();
    if (row < 1 || row > vaSpread1->MaxRows()) return;
    // Goes by the column the list was filled for, since that decides which master masterPath_
    // names.
    if (listColumn_ == kColPrefectureCode) {
        const QString name = kl_mst::LookupCodeName(masterPath_, n, QStringLiteral("IDX1"));
        vaSpread1->SetText(kColPrefecture, row, vb::Variant(name));
        // Must follow LookupCodeName, because the code is read from the shared state and not from
        // its return value.
        vaSpread1->SetText(kColPrefectureCode, row, vb::Variant(lookupCodeText()));
    } else if (listColumn_ == kColMunicipalityCode) {
        const QString name = kl_mst::LookupCodeName(masterPath_, n, QStringLiteral("IDX1"));
        vaSpread1->SetText(kColMunicipality, row, vb::Variant(name));
        vaSpread1->SetText(kColMunicipalityCode, row, vb::Variant(lookupCodeText()));
        // Reads the municipality cell written just above, so the order matters. The point is named
        // at every pick, without the comparison made in municipalityTaken.
        vaSpread1->SetText(kColPoint, row,
                           vb::Variant(kl_mst::LookupPointCodeName(masterPath_, cellNumber(kColMunicipalityCode, row),
                                                                   QStringLiteral("IDX2"), cellText(kColKind, row))));
    }
}

void kl_03_san::GridEnter()
{
    const int col = vaSpread1->ActiveCol();
    const int row = vaSpread1->ActiveRow();
    if (row < 1 || row > vaSpread1->MaxRows()) return;

    // Enter on the last part of the point number is the moment when everything the price look-up
    // needs can be in the row.
    if (col == kColPoint2) {
        const QString kind = cellText(kColKind, row);
        if (kelst::IsPublishedPriceKind(kind)) {
            const double price = kelst::LookupPublishedPrice(
                ReferenceYear(), kind, cellNumber(kColPrefectureCode, row), cellNumber(kColMunicipalityCode, row),
                cellText(kColPoint, row), cellNumber(kColPoint1, row), cellNumber(kColPoint2, row));
            // A result of 0 leaves the price cell alone, so a price already typed is not wiped.
            if (price != 0) setNumber(kColPrice, row, price);
            vaSpread1->Refresh();
        }
    }

    mst_name(col + 100, row);
    if (col == kColPrefectureCode || col == kColMunicipalityCode) {
        // The code typed is named by its master; one the master does not hold is said,
        // and the user stays at it.
        kl_mst::CodeColumn* column = col == kColPrefectureCode ? prefectures_ : municipalities_;
        // A municipality taken names the point anew (its taken signal), also for the code
        // the cell had when entered. A row the user did not change takes nothing: its
        // pair and point stand as stored, though the master renamed or dropped the code.
        if (col == kColMunicipalityCode) codeRowEntered_ = 0;
        if (!column->TakeRow(row)) {
            kl_mst::SayUnknownCode(column->Kind(), cellNumber(col, row));
            return;
        }
    }

    // Usually one column to the right. The code columns skip the name beside them, which the
    // master fills: 3 goes to 5 and 5 to 7. From the rank, column 11, it goes to column 2 of the
    // next row; in row 20 that becomes column 2 of the same row.
    int nextCol = col + 1;
    int nextRow = row;
    if (col == kColPrefectureCode) nextCol = kColMunicipalityCode;
    else if (col == kColMunicipalityCode) nextCol = kColPoint;
    else if (col >= kColRank) nextCol = kColKind, nextRow = row + 1;
    // The last row has no next row: Enter stays on it.
    if (nextRow > vaSpread1->MaxRows()) nextRow = vaSpread1->MaxRows();
    vaSpread1->SetCol(nextCol);
    vaSpread1->SetRow(nextRow);
    vaSpread1->Action(grid::kActionActiveCell);
    // Brings the pick list and the remembered code in line with the cell now active. The position
    // is asked of the grid, so it is where the grid really ended up and not just where it was
    // sent.
    LeaveCell(vaSpread1->ActiveCol(), vaSpread1->ActiveRow());
}

// --- commands -------------------------------------------------------------------

void kl_03_san::HandleToolbarCommand(const QString& toolId)
{
    // Goes through close() so that closeEvent can save the rows or keep the window open.
    if (toolId == QStringLiteral("ID_戻る")) close();
    else if (toolId == QStringLiteral("ID_行挿入")) insertRow();
    else if (toolId == QStringLiteral("ID_行削除")) deleteRow();
}

void kl_03_san::insertRow()
{
    const int n = vaSpread1->ActiveRow();
    if (n < 1) return;
    // The insert pushes the last row out of the twenty: refused while it holds a point.
    if (!kl_mst::ConfirmRowInsert(n, !readRows().back().isBlank())) return;
    vaSpread1->SetRow(n);
    vaSpread1->Action(grid::kActionInsertRow);
    vaSpread1->SetRowHeight(-1, kRowHeightAfterEdit);
}

// Changes the grid only, as insertRow does. The file keeps its rows until the window is closed and
// the difference from loadedRows_ is saved.
void kl_03_san::deleteRow()
{
    const int n = vaSpread1->ActiveRow();
    if (n < 1) return;
    if (ui::MsgBox(QString::number(n) + QStringLiteral("行目を削除しても良いですか？"),
                   ui::vbQuestion | ui::vbOKCancel) != ui::vbOK)
        return;
    vaSpread1->SetRow(n);
    vaSpread1->Action(grid::kActionDeleteRow);
    vaSpread1->SetRowHeight(-1, kRowHeightAfterEdit);
}

// --- closing --------------------------------------------------------------------

void kl_03_san::closeEvent(QCloseEvent* event)
{
    // A close writes the rows the user changed: not while a code typed is one its
    // master does not hold, or stands beside a name typed that is not its own; the box
    // says which, and the list stays. Stored rows the master renamed or dropped since
    // are written as they are. Rows left as they were loaded are not written again
    // once the municipality has its file: the first close makes it, and the price
    // lists that print review rows then find it. No municipality, no file to make.
    if (!kit_.Unloaded() && !kelst::SettleFields(this)) {
        event->ignore();
        return;
    }
    const auto unchanged = [this] {
        const memoprice::ReviewSite site = Site();
        return readRows() == loadedRows_ &&
               (site.municipalityNumber == 0 || memoprice::ReviewFileExists(kelst::CurrentDataFileFolder(), site));
    };
    // A file that cannot take the rows asks before they are lost.
    if (!kit_.Unloaded() && !unchanged() && !app::SaveOnLeaving(windowTitle(), [this] { return SaveRankingTable(); })) {
        event->ignore();
        return;
    }
    if (kit_.Unload()) ime_.ReleaseContext();
    event->accept();
    // Ends the dialog directly. The base class closeEvent would call reject(), which here calls
    // close() and would lead back into this method.
    QDialog::done(QDialog::Rejected);
}

// Escape arrives here in a QDialog. Sending it through close() gives it the same checks and saving
// as the close button.
void kl_03_san::reject() { close(); }
