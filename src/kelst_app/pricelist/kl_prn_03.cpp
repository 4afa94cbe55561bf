/*
 * Dialog that prints price lists for the municipalities ticked in a grid, and assigns or clears
 * the 整理番号 of their site records. Disp fills vaSpread1 from the title file and restores the saved
 * options; unloading writes options back. The commands lead to PRN_MAIN, which works municipality
 * by municipality, to PRN_MAIN2, which gathers extracted sites of all ticked ones into one list,
 * or to kl_SEIRI, which edits the files. These three read vaSpread1 by column number, so its
 * column order is a contract with load_kl_01. The appraiser names are members, loaded before the
 * print options that use them are built.
 */
#include "platform/outside_headers.h"

#include "data/table_names.h"
#include "pricelist/kl_prn_03.h"
#include "print/MduPrint_V7.h"
#include "print/print_job_state.h"

#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/database_scope.h"
#include "common/grid_text.h"
#include "common/municipality_files.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/trash_question.h"
#include "common/value_conversion.h"
#include "platform/controls/text_field.h"
#include "platform/grid/spread_grid.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "pricelist/appraisal_price_list.h"
#include "pricelist/price_list_layout.h"
#include "pricelist/print_run.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QVBoxLayout>

#include <optional>

namespace {

// Section name given to the base dialog, under which this dialog's options are kept apart from
// those of others; changing it would lose sight of the saved values.
constexpr kelst::StoredName kMemoPrintSection = u"kl_prn_03";

QString textOf(const vb::Variant& v) { return vb::CStr(DAV_EVI::NullToEmpty(v)); }
double numberOf(const vb::Variant& v) { return vb::CDbl(DAV_EVI::NullToNumber(v)); }

}  // namespace

// The layout is built before centring because buildLayout sets the window's size.
kl_prn_03::kl_prn_03(QWidget* parent) : MemoPrintDialog(kMemoPrintSection, parent)
{
    buildLayout();
    centre();
}

// The options are read from the check boxes, which are child widgets. Qt deletes children in the
// base class destructor, after this body, so they still exist here.
kl_prn_03::~kl_prn_03() { Form_Unload(); }

// The dialog lives on the stack: when Disp returns it is destroyed, and the destructor runs
// Form_Unload.
void kl_prn_03::Open()
{
    kl_prn_03 dialog;
    dialog.Disp();
}

// Creates the widgets once, in an order that matters in places: the toolbar before its action is
// looked up, the default style before the style handler is connected, and each array element
// before another method indexes it.
void kl_prn_03::buildLayout()
{
    // Has to come first: the toolbar used just below must exist with its export action, since the
    // result of findChild is used without a test.
    QBoxLayout* layout = startLayout(true);
    // The spreadsheet export is another subsystem's; offered once it is there.
    SSActiveToolBars1->findChild<QAction*>(QStringLiteral("ID_エクセル出力"))
        ->setEnabled(static_cast<bool>(pricelist::OtherReports().exportPriceList));

    auto* titlePanel = new QLabel(QStringLiteral("メモ価格印刷"), this);
    titlePanel->setObjectName(QStringLiteral("Label3"));
    titlePanel->setStyleSheet(
        QStringLiteral("QLabel { background: #000080; color: white; font-weight: bold; padding: 4px 8px; }"));
    layout->addWidget(titlePanel);

    auto* main = new QFrame(this);
    main->setObjectName(QStringLiteral("SSPanel1"));
    auto* mainLayout = new QHBoxLayout(main);

    // Creates button index, stores it in CSCmdBtn1 and routes its click to CSCmdBtn1_Click. The
    // index is captured by value because the click comes long after this call has ended. The
    // numbers given here must match the cases of that switch.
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
    // Entry 0 of both tables is a filler, so that the index equals the grid's column number, which
    // starts at 1.
    const char16_t* heads[] = {u"", u"印", u"ｺｰﾄﾞ", u"市区町村", u"コード", u"分科会", u"開始", u"終了"};
    const double widths[] = {0, 3, 5, 12, 5, 12, 5, 5};
    for (int c = 1; c <= 7; ++c) {
        vaSpread1->SetHeaderText(c, 0, QString::fromUtf16(heads[c]));
        vaSpread1->SetColWidth(c, widths[c]);
        vaSpread1->SetCol(c);
        // Row -1 addresses the whole column, so the type and lock also hold for rows added later
        // by load_kl_01.
        vaSpread1->SetRow(-1);
        vaSpread1->SetCellType(c == 1 ? grid::kTypeCheck : grid::kTypeEdit);
        // Columns 2 to 5 come from the title file and are locked; the user can change the tick in
        // column 1 and the first and last page in columns 6 and 7.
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
    addTimePoint(left, main);

    makeWorkGrid(main);
    vaSpread3 = new grid::SpreadGrid(main);
    vaSpread3->setObjectName(QStringLiteral("vaSpread3"));
    vaSpread3->SetMaxCols(11);
    vaSpread3->SetMaxRows(0);
    vaSpread3->hide();
    mainLayout->addLayout(left, 5);

    // Right: the four tab pages, one width whichever is shown.
    auto* rightPanel = new QWidget(main);
    // A fixed width keeps the municipality grid from changing size when a wider or narrower tab
    // page is shown.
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
    // All four pages sit in the same layout. A hidden widget takes no room in a Qt layout, so the
    // one page that TabTitle_Click shows fills the place.
    for (int i = 0; i < 4; ++i) {
        SSPanel2[i] = new QFrame(main);
        SSPanel2[i]->setObjectName(QStringLiteral("SSPanel2_%1").arg(i));
        SSPanel2[i]->setFrameShape(QFrame::StyledPanel);
        right->addWidget(SSPanel2[i], 1);
    }

    // Tab 0 "印刷".
    {
        auto* page = new QVBoxLayout(SSPanel2[0]);
        auto* f1 = makeFrame(QStringLiteral("印刷スタイル"), "Frame1", SSPanel2[0]);
        auto* f1l = new QVBoxLayout(f1);
        f1l->setSpacing(1);
        for (int i = 0; i < 16; ++i) {
            makeStyleButton(i, f1);
            f1l->addWidget(Option1[i]);
        }
        // Set before the toggled signals are connected further down: onStyleSelected uses
        // Fram_Sawami, which is not created until the last tab is built.
        Option1[14]->setChecked(true);
        // Reports of other subsystems are offered once they are part of the program.
        const bool study = static_cast<bool>(pricelist::OtherReports().studyPriceList);
        // Indexes 5, 6 and 15 are the buttons whose reports PRN_MAIN takes from OtherReports as
        // styles 6, 7 and 16.
        Option1[5]->setEnabled(study);
        Option1[6]->setEnabled(study);
        Option1[15]->setEnabled(static_cast<bool>(pricelist::OtherReports().timeCorrectionRateList));
        Check6 = makeCheck(QStringLiteral("不動産鑑定士名は、全員出力(表題入力)"), QStringLiteral("Check6"), f1);
        f1l->addWidget(Check6);
        Check9[0] = makeCheck(QStringLiteral("意見欄に鑑定士名を印刷する"), QStringLiteral("Check9_0"), f1);
        f1l->addWidget(Check9[0]);
        page->addWidget(f1);
        page->addWidget(makePartFrame(QStringLiteral("出力様式（様式１～５）"), SSPanel2[0]));
        page->addStretch();
        // toggled fires both for the button going off and for the one going on; the test on the
        // flag makes one change of style call the handler once.
        for (int i = 0; i < 16; ++i)
            connect(Option1[i], &QRadioButton::toggled, this, [this, i](bool on) {
                if (on) onStyleSelected(i);
            });
    }
    // Tab 1 "検討対象".
    {
        auto* page = new QVBoxLayout(SSPanel2[1]);
        auto* f7 = makeFrame(QStringLiteral("印刷区分選択"), "Frame7", SSPanel2[1]);
        auto* f7l = new QVBoxLayout(f7);
        // One box for each row kind, in the order of RowKinds, since PRN_MAIN passes the boxes to
        // the filter by the same index. restoreOptions and Form_Unload loop over a literal 9, so a
        // new kind has to be added there too.
        for (int i = 0; i < pricelist::kRowKindCount; ++i) {
            Check2[i] =
                makeCheck(QStringLiteral("　") + pricelist::RowKinds()[i], QStringLiteral("Check2_%1").arg(i), f7);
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
        // Both buttons print by row kind, and for that PRN_MAIN has no report other than
        // studyPriceList.
        CSCmdBtn1[5]->setEnabled(study);
        CSCmdBtn1[6]->setEnabled(study);
        page->addWidget(f7);
        page->addStretch();
    }
    // Tab 2 "オプション".
    {
        auto* page = new QGridLayout(SSPanel2[2]);
        page->addWidget(makeRateRemarksFrame(SSPanel2[2]), 0, 0, 1, 2);
        page->addWidget(makeOtherFrame("Check5", Check5, SSPanel2[2]), 1, 0, 1, 2);
        page->addWidget(makeShapeRatioFrame(SSPanel2[2]), 2, 0);
        page->addWidget(makeUseClassFrame(SSPanel2[2]), 2, 1, 2, 1);
        page->addWidget(makeStyle2AppraiserFrame(SSPanel2[2]), 3, 0);
        page->addWidget(makeStyle2TitleFrame(SSPanel2[2]), 4, 0);
        auto* f6 = makeFrame(QStringLiteral("抽出印刷"), "Frame6", SSPanel2[2]);
        auto* f6l = new QVBoxLayout(f6);
        const char16_t* c1[] = {u"基準宅地", u"大代表標準地", u"代表　　標準地"};
        // Box 0 picks the key site from the memo-price file, boxes 1 and 2 the records of 群区分 2
        // and 3 from the group file; PRN_MAIN2 relies on this order.
        for (int i = 0; i < 3; ++i) {
            Check1[i] = makeCheck(QString::fromUtf16(c1[i]), QStringLiteral("Check1_%1").arg(i), f6);
            f6l->addWidget(Check1[i]);
        }
        auto* b = new QHBoxLayout;
        b->addWidget(makeButton(7, QStringLiteral("印刷開始 様式（２）"), f6));
        b->addWidget(makeButton(8, QStringLiteral("プレビュー"), f6));
        f6l->addLayout(b);
        page->addWidget(f6, 4, 1, 2, 1);
        Check4 = makeCheck(QStringLiteral("基準宅地は､協会ファィル参照する"), QStringLiteral("Check4"), SSPanel2[2]);
        page->addWidget(Check4, 5, 0);
        page->setRowStretch(6, 1);
    }
    // Tab 3 "設定".
    {
        auto* page = new QVBoxLayout(SSPanel2[3]);
        Fram_Sawami = makeFrame(QStringLiteral("沢見県様式用"), "Fram_Sawami", SSPanel2[3]);
        auto* fs = new QHBoxLayout(Fram_Sawami);
        auto* orgLabel = new QLabel(QStringLiteral("団体名"), Fram_Sawami);
        orgLabel->setObjectName(QStringLiteral("Label1_13"));
        fs->addWidget(orgLabel);
        fs->addWidget(makeOrganisationField(Fram_Sawami), 1);
        // Hidden until onStyleSelected meets one of the two styles that use the organisation name.
        Fram_Sawami->hide();
        page->addWidget(Fram_Sawami);
        page->addWidget(makeTitleFrame(SSPanel2[3]));
        auto* f10 = makeSerialFrame(SSPanel2[3]);
        auto* b = new QHBoxLayout;
        b->addWidget(makeButton(9, QStringLiteral("整理番号自動割付"), f10));
        b->addWidget(makeButton(10, QStringLiteral("整理番号自動消し"), f10));
        // The cast is unchecked and depends on makeSerialFrame giving its frame a box layout; with
        // a grid or form layout there, this line would have to change too.
        static_cast<QBoxLayout*>(f10->layout())->addLayout(b);
        page->addWidget(f10);
        page->addStretch();
    }
    mainLayout->addWidget(rightPanel);
    layout->addWidget(main, 1);
    addStatusLine(layout);

    resize(1040, 720);
    TabTitle_Click(0);
}

// Shows the organisation field for style indexes 12 and 13 only. It is hidden first, so leaving
// those styles needs no case of its own.
void kl_prn_03::onStyleSelected(int index)
{
    Fram_Sawami->hide();
    if (index == 12 || index == 13) {
        Fram_Sawami->show();
        // The default is filled in only when the field is empty, so a name the user typed or a
        // restored one is kept.
        if (ImText1[4]->Text().isEmpty()) ImText1[4]->SetText(pricelist::DefaultOrganisationName());
    }
    Check1[8]->setEnabled(index != 15);
}

// Takes an index from 0 to 3. Every page is hidden and every title greyed before the chosen one is
// shown, so the method needs no record of the previous tab and may be called again with the same
// index.
void kl_prn_03::TabTitle_Click(int index)
{
    for (int i = 0; i < 4; ++i) {
        TabTitle[i]->setStyleSheet(QStringLiteral("QPushButton { background: #e0e0e0; color: black; }"));
        SSPanel2[i]->hide();
    }
    TabTitle[index]->setStyleSheet(QStringLiteral("QPushButton { background: #efb516; color: black; }"));
    SSPanel2[index]->show();
}

// Loads the municipalities first and the options after them, then shows the window and returns the
// result of kit_.Show(). The widgets already exist from the constructor, which both loading steps
// need.
int kl_prn_03::Disp()
{
    load_kl_01();
    restoreOptions();
    List1->hide();
    TabTitle_Click(0);
    return kit_.Show();
}

// The shared options come from the base class; the boxes restored here use the keys made by
// indexedKey, which must be the same as those written in Form_Unload.
void kl_prn_03::restoreOptions()
{
    restoreSharedOptions();
    for (int i = 0; i < 3; ++i) restoreCheck(Check1[i], indexedKey("Check1", i));
    for (int i = 0; i < 9; ++i) restoreCheck(Check2[i], indexedKey("Check2", i));
    restoreCheck(Check4, QStringLiteral("Check4"));
    for (int i = 0; i < 3; ++i) restoreCheck(Check5[i], indexedKey("Check5", i));
}

void kl_prn_03::Form_Unload()
{
    // When Unload returns false nothing is saved, so the destructor can call this method
    // regardless of whether the window has been unloaded before.
    if (!kit_.Unload()) return;
    saveSharedOptions();
    // Boxes are stored as 1 or 0 under keys numbered from 0, one key a box.
    for (int i = 0; i < 9; ++i) writeOption(indexedKey("Check2", i), Check2[i]->isChecked() ? 1 : 0);
    writeOption(QStringLiteral("Check4"), Check4->isChecked() ? 1 : 0);
    for (int i = 0; i < 3; ++i) writeOption(indexedKey("Check5", i), Check5[i]->isChecked() ? 1 : 0);
}

// Cells are always read as text; number columns are turned back with vb::Val, which gives 0 for a
// blank cell.
QString kl_prn_03::cellText(int col, int row) const { return kelst::CellText(*vaSpread1, col, row); }

// Counts the rows ticked at this moment. PRN_MAIN uses the number both to refuse an empty run and
// to decide whether PDF names must differ by municipality.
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
    vaSpread1->SetMaxRows(0);
    const QString path = titleFile();
    if (!ZkGlobal::FileExists(path)) {
        ui::MsgBox(QStringLiteral("初期設定を先に行ってください！"), ui::vbExclamation);
        return;
    }
    DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        auto head = db.OpenRecordset(schema::kMainTable, jet::dbOpenTable);
        // DAO allows Seek only on a table-type recordset with its index already chosen, hence
        // dbOpenTable and this call before the Seek.
        head->SetIndex(QStringLiteral("IDX1"));
        head->Seek(QStringLiteral("="), {vb::Variant(1.0)});
        // Leaves only the lambda, so the database is still closed by WithDatabase; the grid stays
        // empty.
        if (head->NoMatch()) return;
        titleAppraiser_ = vb::RTrim(textOf(head->Value(QStringLiteral("担当不動産鑑定士"))));
        auto rs =
            db.OpenRecordset(QStringLiteral("SELECT * FROM %1 WHERE 行番号 >= 1 AND 行番号 <= 150 ORDER BY 行番号")
                                 .arg(schema::kSubTable1),
                             jet::dbOpenSnapshot);
        int r = 0;
        for (; !rs->IsEOF(); rs->MoveNext()) {
            const double number = numberOf(rs->Value(QStringLiteral("市区町村№")));
            // Number 0 marks an unused line. r advances only for lines kept, so numbers 101, 0,
            // 103 on 行番号 1 to 3 fill grid rows 1 and 2, and a grid row must not be taken for a
            // 行番号.
            if (number == 0) continue;
            vaSpread1->SetMaxRows(++r);
            vaSpread1->SetText(2, r, vb::Variant(vb::Variant(number).toText()));
            vaSpread1->SetText(3, r, vb::Variant(textOf(rs->Value(QStringLiteral("市区町村")))));
            const double sub = numberOf(rs->Value(QStringLiteral("分科会№")));
            // A subcommittee number of 0 is left blank in the grid, and Val reads the blank back
            // as 0.
            if (sub != 0) vaSpread1->SetText(4, r, vb::Variant(vb::Variant(sub).toText()));
            vaSpread1->SetText(5, r, vb::Variant(textOf(rs->Value(QStringLiteral("分科会")))));
        }
    });
}

// Fetches the appraiser names for one municipality ahead of its printing. Without a title file or
// title record the members stay as they were, so the name read by load_kl_01 still serves.
void kl_prn_03::ZpfGetSikuTanto2(double siku_no)
{
    const QString path = titleFile();
    if (!ZkGlobal::FileExists(path)) return;
    const pricelist::TitleMunicipality m = pricelist::LookUpTitleMunicipality(path, siku_no);
    if (!m.titleRecord) return;
    titleAppraiser_ = m.titleAppraiser;
    if (m.number != 0) municipalityAppraisers_ = m.appraisers;
}

// ---- commands ----

void kl_prn_03::HandleToolbarCommand(const QString& id)
{
    if (id == u"ID_エクセル出力") {
        if (pricelist::OtherReports().exportPriceList) PRN_MAIN(MduPrint_V7::kPrinter, 0, true);
        return;
    }
    MemoPrintDialog::HandleToolbarCommand(id);
}

// The numbers are those given to makeButton and mostly come in pairs: ticks on and off (1, 2), row
// kinds on and off (3, 4), print and preview by row kind (5, 6), print and preview of extracted
// sites (7, 8), assign and clear 整理番号 (9, 10).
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
        // Without a ticked row kind the run is refused here, before PRN_MAIN builds a filter from
        // the same boxes.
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

// Returns true when nothing is ticked and the user has been told, so the caller just returns.
bool kl_prn_03::saidNothingTicked()
{
    if (tickedRows() != 0) return false;
    QApplication::beep();
    ui::MsgBox(QStringLiteral("印刷したい市区町村に印をつけて下さい。"), ui::vbExclamation);
    return true;
}

// Prints the ticked municipalities one after another. kenfg 1 prints by the row kinds ticked in
// Check2 and ignores the style buttons; otherwise the style decides, and excelOut replaces it with
// 17. Price list styles go to PrintAppraisalPriceList, the others to a function from OtherReports.
// A municipality with a missing file is passed over, while a failed job ends the run.
void kl_prn_03::PRN_MAIN(int nPrintKbn, int kenfg, bool excelOut)
{
    if (saidNothingTicked()) return;
    const int ticked = tickedRows();
    const auto kind = static_cast<MduPrint_V7::PrintKind>(nPrintKbn);
    const int part = OutputPart();
    const QString folder = kelst::CurrentDataFileFolder();
    // Kept because the loop overwrites PdfOutputPath for each municipality. Each name is derived
    // from this copy, so the second one does not build on the first, and the copy is put back at
    // the end.
    const QString chosenPdf = kelst::State().PdfOutputPath;
    // One PDF a ticked municipality: where no trash takes the earlier ones, one
    // question names them all before the first is written, and the jobs ask no more.
    std::optional<MduPrint_V7::PdfReplacementAsked> asked;
    if (kind == MduPrint_V7::kPdf) {
        QStringList pdfs;
        for (int r = 1; r <= vaSpread1->MaxRows(); ++r)
            if (cellText(1, r) == u"1")
                pdfs << pricelist::PdfPathForMunicipality(chosenPdf, vb::Val(cellText(2, r)), ticked > 1);
        // A refusal returns before PdfOutputPath or any file has been touched.
        if (!kelst::MayReplaceWithoutTrash(pdfs, kelst::Links::WrittenThrough)) return;
        // Held in the optional declared outside this block so that it lasts until the method
        // returns and covers every job of the loop; an object local to the block would be gone
        // before the first one.
        asked.emplace();
    }
    int pagesOut = 0;
    bool jobFailed = false;
    // A missing form stops only the municipality that needs it; the run names the
    // missing forms and the municipalities left out at its end.
    MduPrint_V7::MissingForms missing;
    QStringList leftOut;
    for (int r = 1; r <= vaSpread1->MaxRows(); ++r) {
        if (cellText(1, r) != u"1") continue;
        const double number = vb::Val(cellText(2, r));
        const QString name = cellText(3, r);
        const double subNumber = vb::Val(cellText(4, r));
        const QString subName = cellText(5, r);
        // Read afresh for each row, because the print routine adjusts both values in place. Blank
        // cells give 0 and 0, which stands for every page.
        std::int16_t first = static_cast<std::int16_t>(vb::Val(cellText(6, r)));
        std::int16_t last = static_cast<std::int16_t>(vb::Val(cellText(7, r)));
        // Has to run before the options are built, as they take titleAppraiser_ and
        // municipalityAppraisers_ from it.
        ZpfGetSikuTanto2(number);

        if (!municipalityFilesExist(number, name)) {
            repaint();
            continue;
        }
        showPrinting(name, subName);

        int style = ReportStyle();
        if (excelOut) style = 17;
        // A run by row kinds needs the filter and no style; without it the filter stays empty.
        const bool rowKinds = kenfg == 1;
        QString filter;
        if (rowKinds) {
            std::array<bool, pricelist::kRowKindCount> kinds{};
            for (int i = 0; i < pricelist::kRowKindCount; ++i) kinds[i] = Check2[i]->isChecked();
            filter = pricelist::BuildRowKindFilter(kinds);
        }
        const QString representative = daihyou_get(subNumber, subName);
        // Styles 6 and 7 and the row-kind print work on the ranking file, so its absence is
        // reported here and only this municipality is skipped.
        const bool study = rowKinds || style == 6 || style == 7;
        if (study && !ZkGlobal::FileExists(kelst::FindMunicipalityFile(folder, number, kelst::RankingFile))) {
            ui::MsgBox(name + QStringLiteral("の検討対象価格ファィルが存在しません！"), ui::vbExclamation);
            repaint();
            continue;
        }
        // Styles outside 1 to 17 have no report. The row-kind print is exempt because it does not
        // use the style.
        if (!rowKinds && (style < 1 || style > 17)) {
            repaint();
            continue;
        }
        writeTitleSettings();
        if (kind == MduPrint_V7::kPdf)
            kelst::State().PdfOutputPath = pricelist::PdfPathForMunicipality(chosenPdf, number, ticked > 1);

        // Comparing the count before and after the report shows whether this municipality met a
        // missing form, even when the same form was already missed by an earlier one.
        const int missesBefore = missing.misses();
        if (!rowKinds && pricelist::IsPriceListStyle(style)) {
            pricelist::PriceListOptions o = Options();
            o.style = style;
            o.municipalityName = name;
            // The full list of the municipality's appraisers is used only with Check6 on and style
            // 12 or 15; in every other case it is the single name from the title record.
            o.appraiserText =
                (Check6->isChecked() && (style == 12 || style == 15)) ? municipalityAppraisers_ : titleAppraiser_;
            o.subcommitteeName = subName;
            o.representativeText = representative;
            const kl_print::PriceListCaller caller{vaSpread2, CSMeter1, this};
            const kl_print::PriceListOutcome out =
                kl_print::PrintAppraisalPriceList(caller, o, number, first, last, kind);
            pagesOut += out.pagesOut;
        } else {
            // Reports outside the price list get everything in one call record. A row-kind print
            // is passed as 12 whatever style button is chosen, together with its filter.
            pricelist::MunicipalityReportCall call = reportCall(rowKinds ? 12 : style, number, name, part, nPrintKbn);
            call.firstPage = first;
            call.lastPage = last;
            call.rowKindFilter = filter;
            const pricelist::OtherMunicipalityReports& other = pricelist::OtherReports();
            const pricelist::MunicipalityReport* report = nullptr;
            if (rowKinds || style == 6 || style == 7) report = &other.studyPriceList;
            else if (style == 16) report = &other.timeCorrectionRateList;
            else if (style == 17) report = &other.exportPriceList;
            // Both tests are needed: report is null for a style without an entry, and the function
            // it points to is empty when that report is not offered. Either way nothing is added
            // to the page count.
            if (report && *report) pagesOut += (*report)(call);
        }
        // Recorded before the failure check, so the municipality is still named when its job also
        // ends the run.
        if (missing.misses() != missesBefore) leftOut << name;
        repaint();
        // A job that could not start, or whose PDF was not written whole, ends the
        // run: the next one would fail the same way. A workbook export begins no job,
        // and a job that failed before the run is none of its own.
        if (!excelOut && MduPrint_V7::JobFailed()) {
            jobFailed = true;
            break;
        }
    }
    // Reached after a break as well, so the user's chosen path is back in the shared state however
    // the loop ended.
    kelst::State().PdfOutputPath = chosenPdf;
    endRun(pagesOut, jobFailed);
    if (!missing.paths().isEmpty()) {
        const QString crlf = QStringLiteral("\r\n");
        ui::MsgBox(QStringLiteral("帳票ファイルがありません。") + crlf + missing.paths().join(crlf) + crlf + crlf +
                       QStringLiteral("印刷されなかった市区町村：") + leftOut.join(QStringLiteral("、")),
                   ui::vbExclamation);
    }
}

// Gathers the extracted sites of all ticked municipalities into one list and prints it in style 2
// as a single job. For each municipality the key site comes first, followed by its group records,
// and the running number continues from one municipality to the next.
void kl_prn_03::PRN_MAIN2(int nPrintKbn)
{
    if (tickedRows() == 0) {
        QApplication::beep();
        ui::MsgBox(QStringLiteral("印刷したい市区町村に印をつけて下さい。"), ui::vbExclamation);
        return;
    }
    vaSpread2->SetMaxRows(0);
    const QString folder = kelst::CurrentDataFileFolder();
    std::vector<pricelist::ListSite> sites;
    QString lastName;
    // Appends one record to sites and to vaSpread2 at the same row. Columns 1 to 6 match those of
    // the ordinary price list, 7 and 8 stay blank, and 9 to 11 take the group class and the
    // subcommittee's number and name.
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
        // The cells are filled from s before it is moved into the vector; after the move its
        // strings could no longer be relied on.
        vaSpread2->SetRowValues(
            row, {vb::Variant(s.key.MunicipalityNo), vb::Variant(s.key.Municipality), vb::Variant(s.key.SiteNumber),
                  vb::Variant(s.key.SiteNumber1), vb::Variant(s.key.SiteNumber2), vb::Variant(s.rowNumber),
                  vb::Variant(), vb::Variant(), vb::Variant(static_cast<double>(groupClass)), vb::Variant(subNumber),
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
        const QString memoPath = kelst::FindMunicipalityFile(folder, number, kelst::MemoPriceFile);
        if (!municipalityFilesExist(number, name)) continue;
        showPrinting(name, subName);
        if (Check1[0]->isChecked()) {
            DAV_EVI::WithDatabase(memoPath, [&](jet::Database& db) {
                auto rs = db.OpenRecordset(
                    QStringLiteral("SELECT * From %1 ORDER BY %1.今回標準価格A DESC").arg(schema::kMainTable),
                    jet::dbOpenSnapshot);
                // With prices sorted downwards the first record is the highest: of 98000, 120000
                // and 105000 only the site at 120000 is added, as class 1. An empty file adds
                // nothing.
                if (!rs->IsEOF()) add(*rs, 1, subNumber, subName);
            });
        }
        // Boxes 1 and 2 select 群区分 2 and 3; both together become an Or. With neither ticked the
        // text stays empty and the group file is not opened, so its absence is not reported
        // either.
        QString where;
        if (Check1[1]->isChecked() && Check1[2]->isChecked())
            where = QStringLiteral("(((%1.群区分) = 2 Or (%1.群区分) = 3))").arg(schema::kMainTable);
        else if (Check1[1]->isChecked()) where = QStringLiteral("(((%1.群区分) = 2))").arg(schema::kMainTable);
        else if (Check1[2]->isChecked()) where = QStringLiteral("(((%1.群区分) = 3))").arg(schema::kMainTable);
        if (where.isEmpty()) continue;
        const QString groupPath = kelst::FindMunicipalityFile(folder, number, kelst::GroupFile);
        if (!ZkGlobal::FileExists(groupPath)) {
            ui::MsgBox(name + QStringLiteral("の標準宅地群調書ファィルが存在しません！"), ui::vbExclamation);
            continue;
        }
        DAV_EVI::WithDatabase(groupPath, [&](jet::Database& db) {
            auto rs = db.OpenRecordset(QStringLiteral("SELECT * From %1 Where ").arg(schema::kMainTable) + where +
                                           QStringLiteral(" ORDER BY %1.群区分コード1").arg(schema::kMainTable),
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
        o.style = 2;
        o.appraiserText = titleAppraiser_;
        // No work grid is passed, as vaSpread2 has already been filled while the sites were
        // gathered.
        const kl_print::PriceListCaller caller{nullptr, CSMeter1, this};
        pagesOut =
            kl_print::PrintRepresentativePriceList(caller, o, sites, static_cast<MduPrint_V7::PrintKind>(nPrintKbn))
                .pagesOut;
    }
    // Called with 0 pages too when no site was found, so the run is closed in the same way on both
    // paths.
    endRun(pagesOut);
}

// Writes 整理番号 into the site-record files of the ticked municipalities: flg 0 numbers the records
// from 1, flg 1 sets them all to 0. ReadMunicipalitySites sorts by this field ahead of the site
// number, so the numbers fix the print order, and after clearing the site number decides again.
void kl_prn_03::kl_SEIRI(int flg)
{
    if (flg != 0 && flg != 1) return;
    const QString question = flg == 0 ? QStringLiteral("自動的に整理番号を振っても良いですか？")
                                      : QStringLiteral("自動的に整理番号を消しても良いですか？");
    // The files are changed directly, so any answer but OK leaves before the first one is opened.
    if (ui::MsgBox(question, ui::vbOKCancel | ui::vbQuestion) != ui::vbOK) return;
    const QString folder = kelst::CurrentDataFileFolder();
    const int rows = vaSpread1->MaxRows();
    for (int r = 1; r <= rows; ++r) {
        if (cellText(1, r) != u"1") continue;
        const double number = vb::Val(cellText(2, r));
        const QString name = cellText(3, r);
        Text1->setText(QStringLiteral("ただ今、") + name + QStringLiteral("編集中・・・"));
        repaint();
        const QString path = kelst::FindMunicipalityFile(folder, number, kelst::SiteRecordFile);
        // A municipality without a site-record file is passed over without a message and the run
        // goes on.
        if (!ZkGlobal::FileExists(path)) continue;
        DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
            // One transaction covers the file, and Commit comes after the last record, so the
            // numbering is committed as a whole and not record by record.
            dbscope::Transaction transaction(db);
            // Sorted by site number and not by 整理番号, the field being rewritten, so earlier numbers
            // have no influence on the new ones. An editable dynaset is needed here, where the
            // reading routines use a snapshot.
            auto rs = db.OpenRecordset(QStringLiteral("SELECT * From %1  ORDER BY 市区町村№, 市区町村, 標準宅地番号, "
                                                      "標準宅地番号１, 標準宅地番号２")
                                           .arg(schema::kMainTable),
                                       jet::dbOpenDynaset);
            // Starts again for each file: three sites in one municipality get 1, 2, 3, and the
            // next municipality begins at 1.
            double counter = 0;
            for (; !rs->IsEOF(); rs->MoveNext()) {
                // DAO requires Edit before a field is set and Update before moving on; a change
                // without Update is lost at MoveNext.
                rs->Edit();
                ++counter;
                rs->SetValue(QStringLiteral("整理番号"), flg == 0 ? counter : 0.0);
                rs->Update();
            }
            transaction.Commit();
        });
    }
    Text1->setText(QStringLiteral("処理は終了しました。"));
    repaint();
}
