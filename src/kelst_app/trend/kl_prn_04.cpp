/*
 * Lets the user tick municipalities and prints their correction trend tables to printer, preview
 * or PDF. The list is filled from the title file before the dialog shows, and the buttons then
 * start one of two runs. A full run goes through the ticked rows and prints each municipality's
 * table within its page range. An extract run first collects sites of the chosen classes into a
 * hidden grid, then prints that grid in one call. Both runs re-read the list cells as they stand,
 * skip municipalities whose files are missing, and finish by resetting the progress line and
 * meter.
 */
#include "platform/outside_headers.h"

#include "trend/kl_prn_04.h"

#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/file_dialogs.h"
#include "common/form_utilities.h"
#include "common/municipality_files.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/value_conversion.h"
#include "data/table_names.h"
#include "kit/command_bars.h"
#include "platform/fs/path.h"
#include "platform/grid/spread_grid.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "print/PrinterOpt.h"
#include "print/print_job_state.h"
#include "print/print_progress.h"
#include "trend/trend_reports.h"
#include "trend/trend_storage.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kClosed = 2;

// Looked up again on each call; a run keeps its own copy, so all its files come from one folder
// even if the current one changes meanwhile.
QString folder() { return kelst::CurrentDataFileFolder(); }

// A Null or Empty cell comes back as an empty string, so callers can compare it with "1" or take
// its number without testing first.
QString cellOf(const grid::SpreadGrid& g, int col, int row)
{
    vb::Variant v;
    g.GetText(col, row, v);
    return v.isNull() || v.isEmpty() ? QString() : v.toText();
}

// A typed page number as a 16-bit whole number (a half to the even number).
std::int16_t pageNumber(const QString& text)
{
    // nearbyint follows the default rounding mode: 2.5 gives 2 and 3.5 gives 4. An empty cell
    // gives 0.
    const double v = std::nearbyint(vb::Val(text));
    // The clamp must come before the cast, because converting a double outside the 16-bit range is
    // undefined. A page cell takes six characters, so 999999 can be typed and becomes 32767.
    return static_cast<std::int16_t>(std::clamp(v, double(std::numeric_limits<std::int16_t>::min()),
                                                double(std::numeric_limits<std::int16_t>::max())));
}

}  // namespace

// A copy of one row of vaSpread1, taken when readRow runs; changing it does not touch the grid.
struct kl_prn_04::ListRow {
    bool ticked = false;
    double number = 0;
    QString name;
    double bunkakaiNumber = 0;
    QString bunkakai;
    // An empty page cell reads as 0, so a row without a page range hands 0 and 0 to
    // PrintTrendTable.
    std::int16_t fromPage = 0;
    std::int16_t toPage = 0;
};

// Builds the widgets only; the municipality list is loaded by Disp. All eight buttons are created
// before the sections because they are spread over three of them: 1 and 2 beside the hint, 0, 4
// and 7 under the grid, 3, 5 and 6 in the extract box.
kl_prn_04::kl_prn_04(QWidget* parent) : QDialog(parent), kit_(this, kClosed)
{
    // HandleToolbarCommand passes this name to PrinterOpt, so renaming the dialog also changes the
    // name its print settings are opened under.
    setObjectName(QStringLiteral("kl_prn_04"));
    setWindowTitle(QStringLiteral("【時点修正率推移表印刷】"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);

    // Menu and toolbar send the same ID strings to HandleToolbarCommand, which compares them
    // literally; a changed ID has to be changed there too.
    kelst::AddCommandBars(this, {{u"ﾌｧｲﾙ(&F)", {{u"印刷設定", u"ID_印刷設定"}, {u"戻る", u"ID_戻る"}}}},
                          {{u"戻る", u"ID_戻る"}, {u"印刷設定", u"ID_印刷設定"}},
                          [this](const QString& toolId) { HandleToolbarCommand(toolId); });

    auto* title = new QLabel(QStringLiteral("時点修正率推移表印刷"), this);
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 0, 10, 0);
    // The position of a caption is the index CSCmdBtn1_Click switches on, so reordering the
    // captions would leave buttons doing something other than they say.
    const char16_t* captions[8] = {u"印刷開始",   u"全ON",       u"全OFF",   u"印 刷 開 始",
                                   u"プレビュー", u"プレビュー", u"PDF出力", u"PDF出力"};
    for (int i = 0; i < 8; ++i) {
        CSCmdBtn1[i] = new QPushButton(QString::fromUtf16(captions[i]), this);
        CSCmdBtn1[i]->setObjectName(QStringLiteral("CSCmdBtn1_%1").arg(i));
        // The index is captured by value, since the loop variable is gone by the time a button is
        // clicked.
        connect(CSCmdBtn1[i], &QPushButton::clicked, this, [this, i] { CSCmdBtn1_Click(i); });
    }
    auto* marks = new QHBoxLayout;
    auto* hint = new QVBoxLayout;
    hint->addWidget(new QLabel(QStringLiteral("※　印刷したい市区町村に印をつけて下さい。"), this));
    hint->addWidget(new QLabel(QStringLiteral("頁指定をしなければ、全ての宅地を印刷します。"), this));
    marks->addLayout(hint);
    marks->addStretch();
    marks->addWidget(CSCmdBtn1[1]);
    marks->addWidget(CSCmdBtn1[2]);
    body->addLayout(marks);

    // Creates vaSpread1, so it has to run before the grid is added to the layout.
    SetUpMunicipalityGrid();
    body->addWidget(vaSpread1, 1);

    auto* full = new QHBoxLayout;
    full->addStretch();
    for (int i : {0, 4, 7}) full->addWidget(CSCmdBtn1[i]);
    body->addLayout(full);

    BuildExtractBox(body);

    // Shows which municipality is being worked on; the runs also hand it to the print code through
    // SetProgressLine. It takes no focus or typing.
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text1->setFocusPolicy(Qt::NoFocus);
    Text1->setStyleSheet(QStringLiteral("QLineEdit { background: #c0c0c0; color: blue; }"));
    body->addWidget(Text1);
    CSMeter1 = new QProgressBar(this);
    CSMeter1->setObjectName(QStringLiteral("CSMeter1"));
    CSMeter1->setRange(0, 100);
    CSMeter1->setValue(0);
    body->addWidget(CSMeter1);
    layout->addLayout(body, 1);

    // This grid joins no layout and stays hidden: it only carries sites from gather to the extract
    // print.
    SetUpSiteList();

    // 10,000 twips high, centred on the screen.
    resize(600, app::TwipsToPixels(10000));
    ZkGlobal::CenterForm(this);
}

// The municipalities to print with their page ranges.
void kl_prn_04::SetUpMunicipalityGrid()
{
    vaSpread1 = new grid::SpreadGrid(this);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    vaSpread1->SetMaxCols(7);
    vaSpread1->SetMaxRows(0);
    const char16_t* heads[7] = {u"印", u"ｺｰﾄﾞ", u"市区町村", u"コード", u"分科会", u"開始", u"終了"};
    const double widths[7] = {2.6, 5, 14, 5, 14, 5, 5};
    for (int c = 1; c <= 7; ++c) {
        vaSpread1->SetHeaderText(c, 0, QString::fromUtf16(heads[c - 1]));
        vaSpread1->SetColWidth(c, widths[c - 1]);
        // SetCol and SetRow choose what the following format calls act on, so they come first. The
        // grid has no rows yet, and row -1 addresses the column as a whole.
        vaSpread1->SetCol(c);
        vaSpread1->SetRow(-1);
        // Page cells keep the text as typed; a run reads the number it begins with.
        vaSpread1->SetCellType(c == 1 ? grid::kTypeCheck : grid::kTypeEdit);
        // The user ticks and types the pages; the municipality columns come from the title file.
        vaSpread1->SetLock(c >= 2 && c <= 5);
        if (c == 2 || c == 4) vaSpread1->SetHAlign(1);
        if (c >= 6) {
            vaSpread1->SetHAlign(1);
            vaSpread1->SetEditMaxLength(6);
        }
    }
}

// The classes of sites an extract prints, with its buttons.
void kl_prn_04::BuildExtractBox(QVBoxLayout* body)
{
    auto* extract = new QGroupBox(QStringLiteral("抽出印刷"), this);
    auto* ex = new QHBoxLayout(extract);
    // The order is fixed by gather: box 0 takes a site from the memo price file, box 1 selects 群区分
    // 2 and box 2 selects 群区分 3.
    const char16_t* classes[3] = {u"基準宅地", u"大代表標準地", u"代表　　標準地"};
    auto* boxes = new QVBoxLayout;
    for (int i = 0; i < 3; ++i) {
        Check1[i] = new QCheckBox(QString::fromUtf16(classes[i]), extract);
        Check1[i]->setObjectName(QStringLiteral("Check1_%1").arg(i));
        boxes->addWidget(Check1[i]);
    }
    ex->addLayout(boxes);
    ex->addStretch();
    for (int i : {3, 5, 6}) ex->addWidget(CSCmdBtn1[i]);
    body->addWidget(extract);
}

// The hidden list of the sites a run prints.
void kl_prn_04::SetUpSiteList()
{
    vaSpread2 = new grid::SpreadGrid(this);
    vaSpread2->setObjectName(QStringLiteral("vaSpread2"));
    vaSpread2->SetMaxCols(11);
    vaSpread2->SetMaxRows(0);
    // appendSite fills these columns by position, and the print code receives the grid through the
    // dialog, so the order must be kept. Columns 6, 7, 8 and 10 are left as empty text there.
    const char16_t* listHeads[11] = {u"市区町村", u"市区町村名", u"宅地",   u"番",       u"号",      u"行番号",
                                     u"区分",     u"",           u"基大代", u"分科会NO", u"分科会名"};
    for (int c = 1; c <= 11; ++c) vaSpread2->SetHeaderText(c, 0, QString::fromUtf16(listHeads[c - 1]));
    vaSpread2->hide();
}

kl_prn_04::~kl_prn_04() = default;

// The dialog lives on the stack and is destroyed as soon as Disp returns.
void kl_prn_04::Open(QWidget* parent)
{
    kl_prn_04 dialog(parent);
    dialog.Disp();
}

// The list is loaded before the dialog appears, so the message about a missing title file comes
// first, followed by an empty list.
void kl_prn_04::Disp()
{
    load_kl_01();
    kit_.Show();
}

void kl_prn_04::load_kl_01()
{
    // Emptied before the file is looked for: if loading stops early, no old rows remain to be
    // ticked.
    vaSpread1->SetMaxRows(0);
    const QString path = fs::resolve(kelst::TitleFilePath(folder()));
    if (!ZkGlobal::FileExists(path)) {
        ui::MsgBox(QStringLiteral("初期設定を先に行ってください！"), ui::vbExclamation);
        return;
    }
    DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        auto head = db.OpenRecordset(schema::kMainTable, jet::dbOpenTable);
        head->SetIndex(QStringLiteral("IDX1"));
        // Without the main record under key 1 the list stays empty, whatever the sub table holds.
        head->Seek(QStringLiteral("="), {vb::Variant(1.0)});
        if (head->NoMatch()) return;
        auto rs = db.OpenRecordset(schema::kSubTable1, jet::dbOpenTable);
        rs->SetIndex(QStringLiteral("IDX1"));
        int row = 0;
        // Entries are sought by number, so the rows follow that order and gaps close up: entries 1
        // and 3 become rows 1 and 2. An entry numbered above 150 would not be listed.
        for (int no = 1; no <= 150; ++no) {
            rs->Seek(QStringLiteral("="), {vb::Variant(static_cast<double>(no))});
            if (rs->NoMatch()) continue;
            const double number = vb::CDbl(DAV_EVI::NullToNumber(rs->Value(QStringLiteral("市区町村№"))));
            const double bunkakai = vb::CDbl(DAV_EVI::NullToNumber(rs->Value(QStringLiteral("分科会№"))));
            // An entry is listed only when both its municipality number and its 分科会 number are
            // set.
            if (number == 0 || bunkakai == 0) continue;
            vaSpread1->SetMaxRows(++row);
            // Seven values in column order. The mark starts as empty text, which readRow takes as
            // not ticked, and the page cells start empty, which it takes as 0.
            vaSpread1->SetRowValues(row,
                                    {vb::Variant(QString()), vb::Variant(number),
                                     vb::Variant(vb::CStr(DAV_EVI::NullToEmpty(rs->Value(QStringLiteral("市区町村"))))),
                                     vb::Variant(bunkakai),
                                     vb::Variant(vb::CStr(DAV_EVI::NullToEmpty(rs->Value(QStringLiteral("分科会"))))),
                                     vb::Variant(QString()), vb::Variant(QString())});
        }
    });
}

// Uses the column order set up in SetUpMunicipalityGrid. Only the text "1" counts as ticked; "0"
// and an empty cell both do not.
kl_prn_04::ListRow kl_prn_04::readRow(int row) const
{
    ListRow r;
    r.ticked = cellOf(*vaSpread1, 1, row) == u"1";
    r.number = vb::Val(cellOf(*vaSpread1, 2, row));
    r.name = cellOf(*vaSpread1, 3, row);
    r.bunkakaiNumber = vb::Val(cellOf(*vaSpread1, 4, row));
    r.bunkakai = cellOf(*vaSpread1, 5, row);
    r.fromPage = pageNumber(cellOf(*vaSpread1, 6, row));
    r.toPage = pageNumber(cellOf(*vaSpread1, 7, row));
    return r;
}

// Counts ticks alone, whether or not the files exist; missing files are reported later,
// municipality by municipality.
int kl_prn_04::tickedCount() const
{
    int n = 0;
    for (int r = 1; r <= vaSpread1->MaxRows(); ++r)
        if (readRow(r).ticked) ++n;
    return n;
}

// Called last in both runs, after the print calls, because its text depends on whether the job
// failed.
void kl_prn_04::finishRun()
{
    // A job that could not start has said why in its box; nothing was printed.
    Text1->setText(MduPrint_V7::JobFailed() ? QString() : QStringLiteral("印刷終了しました！"));
    CSMeter1->setValue(0);
}

// For printer and preview no job is begun here, and PrintTrendTable is told so by its last
// argument, true. For PDF that argument is false and this method brackets all the tables with one
// BeginPrint and EndPrint.
void kl_prn_04::PRN_MAIN(MduPrint_V7::PrintKind nPrintKbn)
{
    if (tickedCount() == 0) {
        QApplication::beep();
        ui::MsgBox(QStringLiteral("印刷したい市区町村に印をつけて下さい。"), ui::vbExclamation);
        return;
    }
    const QString dataFolder = folder();
    // A PDF run writes every municipality into the one file asked for at the start.
    const bool oneJob = nPrintKbn == MduPrint_V7::kPdf;
    bool begun = false;
    for (int r = 1; r <= vaSpread1->MaxRows(); ++r) {
        const ListRow row = readRow(r);
        if (!row.ticked) continue;
        bool skip = false;
        // Both files are looked for even when the first is missing, so the user hears of each.
        // Only this municipality is skipped.
        if (!ZkGlobal::FileExists(kelst::FindMunicipalityFile(dataFolder, row.number, kelst::SiteRecordFile))) {
            ui::MsgBox(row.name + QStringLiteral("の標準宅地調書ファィルが存在しません！"), ui::vbExclamation);
            skip = true;
        }
        if (!ZkGlobal::FileExists(kelst::FindMunicipalityFile(dataFolder, row.number, kelst::CorrectionRateFile))) {
            ui::MsgBox(row.name + QStringLiteral("の上昇率ファィルが存在しません！"), ui::vbExclamation);
            skip = true;
        }
        if (!skip) {
            Text1->setText(QStringLiteral("ただ今、「") + row.name + QStringLiteral("－") + row.bunkakai +
                           QStringLiteral("」印刷中・・・"));
            MduPrint_V7::SetProgressLine(Text1);
            // Begun at the first municipality that has its files, so a PDF run where all are
            // skipped starts no job. With three ticked rows and the first skipped, the second
            // begins the job and the third joins it.
            if (oneJob && !begun) {
                MduPrint_V7::BeginPrint(nPrintKbn);
                begun = true;
            }
            if (!kl_print::PrintTrendTable(*this, row.fromPage, row.toPage, row.number, row.name, row.bunkakai,
                                           nPrintKbn, !oneJob)) {
                // The form file is missing: the job has ended with its message.
                begun = false;
                break;
            }
        }
        // Draws at once instead of waiting for the event loop, which this method does not return
        // to between municipalities.
        repaint();
        // A job that could not start ends the run: the next one would fail the same way.
        if (MduPrint_V7::JobFailed()) break;
    }
    // Also reached when a failed job broke the loop, so a PDF job begun here is still ended.
    if (begun) MduPrint_V7::EndPrint(nPrintKbn);
    finishRun();
}

// Reads five fields by name from the current record. It serves both the memo price file and the
// group file, so the main tables of both need those fields. The 分科会 name comes from the dialog's
// row, not from the record.
void kl_prn_04::appendSite(const jet::Recordset& rs, int classCode, const QString& bunkakai)
{
    const int row = vaSpread2->MaxRows() + 1;
    vaSpread2->SetMaxRows(row);
    auto number = [&](const char16_t* f) {
        return vb::Variant(vb::CDbl(DAV_EVI::NullToNumber(rs.Value(QString::fromUtf16(f)))));
    };
    auto text = [&](const char16_t* f) {
        return vb::Variant(vb::CStr(DAV_EVI::NullToEmpty(rs.Value(QString::fromUtf16(f)))));
    };
    // One entry for each grid column, index 0 being column 1; those not assigned below stay empty
    // text.
    std::vector<vb::Variant> values(11, vb::Variant(QString()));
    values[0] = number(u"市区町村№");
    values[1] = text(u"市区町村");
    values[2] = text(u"標準宅地番号");
    values[3] = number(u"標準宅地番号1");
    values[4] = number(u"標準宅地番号2");
    values[8] = vb::Variant(static_cast<double>(classCode));
    values[10] = vb::Variant(bunkakai);
    vaSpread2->SetRowValues(row, values);
}

// Adds the sites of one municipality to the end of vaSpread2, 基準宅地 first and the group sites after
// it. A missing group file is reported here, and a 基準宅地 already added stays.
void kl_prn_04::gather(const ListRow& row, QStringList& withoutData)
{
    const QString dataFolder = folder();
    const int before = vaSpread2->MaxRows();
    if (Check1[0]->isChecked()) {
        DAV_EVI::WithDatabase(
            kelst::FindMunicipalityFile(dataFolder, row.number, kelst::MemoPriceFile), [&](jet::Database& db) {
                auto rs = db.OpenRecordset(
                    QStringLiteral("SELECT * From %1 ORDER BY %1.今回標準価格A DESC").arg(schema::kMainTable),
                    jet::dbOpenSnapshot);
                // Takes the first record only. The query sorts by 今回標準価格A descending, so this is
                // the site with the highest such price.
                if (!rs->IsEOF()) appendSite(*rs, 1, row.bunkakai);
            });
    }
    const bool large = Check1[1]->isChecked(), plain = Check1[2]->isChecked();
    if (large || plain) {
        const QString groups = kelst::FindMunicipalityFile(dataFolder, row.number, kelst::GroupFile);
        if (!ZkGlobal::FileExists(groups)) {
            ui::MsgBox(row.name + QStringLiteral("の標準宅地群調書ファィルが存在しません！"), ui::vbExclamation);
        } else {
            // Both boxes select 群区分 2 or 3, one box only its own value; the enclosing if rules out
            // neither being ticked.
            const QString where = large && plain
                                      ? QStringLiteral("((%1.群区分) = 2 Or (%1.群区分) = 3)").arg(schema::kMainTable)
                                  : large ? QStringLiteral("((%1.群区分) = 2)").arg(schema::kMainTable)
                                          : QStringLiteral("((%1.群区分) = 3)").arg(schema::kMainTable);
            DAV_EVI::WithDatabase(groups, [&](jet::Database& db) {
                auto rs = db.OpenRecordset(QStringLiteral("SELECT * From %1 Where (").arg(schema::kMainTable) + where +
                                               QStringLiteral(") ORDER BY %1.群区分コード1").arg(schema::kMainTable),
                                           jet::dbOpenSnapshot);
                // The sort is on 群区分コード1 alone, so with both boxes ticked the two classes can
                // alternate; the class is therefore taken from each record.
                for (; !rs->IsEOF(); rs->MoveNext())
                    appendSite(*rs,
                               static_cast<int>(vb::CDbl(DAV_EVI::NullToNumber(rs->Value(QStringLiteral("群区分"))))),
                               row.bunkakai);
            });
        }
    }
    // Compared with the count on entry, since earlier municipalities may already have rows. With
    // no class box ticked nothing is added and the name is noted as well.
    if (vaSpread2->MaxRows() == before) withoutData << row.name;
}

// Collects first and prints afterwards, so the sites of all ticked municipalities go into a single
// print call. The page cells play no part here.
void kl_prn_04::PRN_MAIN2(MduPrint_V7::PrintKind nPrintKbn)
{
    if (tickedCount() == 0) {
        QApplication::beep();
        ui::MsgBox(QStringLiteral("印刷したい市区町村に印をつけて下さい。"), ui::vbExclamation);
        return;
    }
    for (int r = 1; r <= vaSpread2->MaxRows(); ++r)
        for (int c = 1; c <= vaSpread2->MaxCols(); ++c) vaSpread2->SetText(c, r, vb::Variant(QString()));
    // Starts the list afresh; otherwise a second run would print the sites of the first again.
    vaSpread2->SetMaxRows(0);
    const QString dataFolder = folder();
    QStringList withoutData;
    for (int r = 1; r <= vaSpread1->MaxRows(); ++r) {
        const ListRow row = readRow(r);
        if (!row.ticked) continue;
        bool skip = false;
        const std::pair<kelst::MunicipalityFileKind, const char16_t*> files[3] = {
            {kelst::SiteRecordFile, u"の標準宅地調書ファィルが存在しません！"},
            {kelst::MemoPriceFile, u"のメモ価格ファィルが存在しません！"},
            {kelst::CorrectionRateFile, u"の上昇率ファィルが存在しません！"}};
        // Each missing file gets its own message, and one is enough to leave the municipality out.
        // The memo price file is required whichever classes are ticked, while the group file is
        // looked for only in gather.
        for (const auto& [kind, message] : files) {
            if (ZkGlobal::FileExists(kelst::FindMunicipalityFile(dataFolder, row.number, kind))) continue;
            ui::MsgBox(row.name + QString::fromUtf16(message), ui::vbExclamation);
            skip = true;
        }
        if (skip) continue;
        Text1->setText(QStringLiteral("ただ今、「") + row.name + QStringLiteral("－") + row.bunkakai +
                       QStringLiteral("」印刷中・・・"));
        MduPrint_V7::SetProgressLine(Text1);
        gather(row, withoutData);
    }
    // The names without data are reported only when no site was collected at all. If one
    // municipality gives 0 sites and another 5, the five are printed and no message appears.
    if (vaSpread2->MaxRows() > 0) kl_print::PrintRepresentativeTrendTable(*this, nPrintKbn);
    else if (!withoutData.isEmpty())
        ui::MsgBox(withoutData.join(QStringLiteral("、")) + QStringLiteral("の印刷対象データは存在しません！"),
                   ui::vbExclamation);
    finishRun();
}

// The path is left in the shared state and the run is started only if it is not empty. A cancelled
// question replaces any earlier path with an empty one.
bool kl_prn_04::askPdf()
{
    kelst::State().PdfOutputPath = MduFileOperation::AskPdfFileName(this);
    return !kelst::State().PdfOutputPath.isEmpty();
}

void kl_prn_04::CSCmdBtn1_Click(int index)
{
    switch (index) {
    case 0: PRN_MAIN(MduPrint_V7::kPrinter); break;
    case 4: PRN_MAIN(MduPrint_V7::kPreview); break;
    case 7:
        if (askPdf()) PRN_MAIN(MduPrint_V7::kPdf);
        break;
    case 3: PRN_MAIN2(MduPrint_V7::kPrinter); break;
    case 5: PRN_MAIN2(MduPrint_V7::kPreview); break;
    case 6:
        if (askPdf()) PRN_MAIN2(MduPrint_V7::kPdf);
        break;
    case 1:
    case 2:
        // Writes "1" for button 1 and "0" for button 2 into every mark cell; typed page ranges are
        // kept.
        for (int r = 1; r <= vaSpread1->MaxRows(); ++r)
            vaSpread1->SetText(1, r, vb::Variant(index == 1 ? QStringLiteral("1") : QStringLiteral("0")));
        break;
    default: break;
    }
}

void kl_prn_04::HandleToolbarCommand(const QString& toolId)
{
    if (toolId == u"ID_印刷設定") PrinterOpt::Open(objectName(), this);
    else if (toolId == u"ID_戻る") kit_.Finish(kClosed);
}

void kl_prn_04::closeEvent(QCloseEvent* event)
{
    kit_.Unload();
    QDialog::closeEvent(event);
}
