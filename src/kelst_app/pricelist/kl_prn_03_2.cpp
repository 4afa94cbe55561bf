/*
 * Prints memo-price reports for just the sites marked in the memo-price window's grid. Open builds
 * the dialog on the stack, Disp restores the kept options and shows it, and a toolbar command
 * reaches PRN_MAIN through printRun. PRN_MAIN looks the window's municipality up afresh, turns the
 * marked rows into site keys, and hands them either to a report registered in OtherReports or to
 * the price list printer. The options go back to the settings files in Form_Unload, which the
 * destructor also calls.
 */
#include "platform/outside_headers.h"

#include "pricelist/kl_prn_03_2.h"

#include "common/data_file_folder.h"
#include "common/municipality_files.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "common/stored_name.h"
#include "memoprice/kl_03.h"
#include "platform/controls/text_field.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "pricelist/appraisal_price_list.h"
#include "pricelist/print_run.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The base class makes this the object name, and with it the settings section and the key handed
// to the reports. Changing the text would orphan the choices already kept under it.
constexpr kelst::StoredName kMemoListPrintSection = u"kl_prn_03_2";

}  // namespace

kl_prn_03_2::kl_prn_03_2(kl_03* memoWindow, QWidget* parent)
    : MemoPrintDialog(kMemoListPrintSection, parent), memo_(memoWindow)
{
    buildLayout();
    // Follows buildLayout because that ends with adjustSize; centring earlier would work from a
    // size that still changes.
    centre();
}

// The controls are children of the dialog and are deleted by the QObject base later than this
// body, so their states can still be read and saved here.
kl_prn_03_2::~kl_prn_03_2() { Form_Unload(); }

// The window may be null or go away: memo_ is a QPointer, and the code treats a null one as no
// marked rows and municipality 0.
void kl_prn_03_2::Open(QPointer<kl_03> memoWindow)
{
    kl_prn_03_2 dialog(memoWindow.data());
    dialog.Disp();
}

void kl_prn_03_2::buildLayout()
{
    QBoxLayout* layout = startLayout(false);

    auto* main = new QWidget(this);
    main->setObjectName(QStringLiteral("SSPanel1"));
    auto* panels = new QHBoxLayout(main);

    // Left: the styles, the parts and the price time point.
    auto* left = new QVBoxLayout;
    auto* f1 = makeFrame(QStringLiteral("印刷スタイル"), "Frame1", main);
    auto* f1l = new QVBoxLayout(f1);
    f1l->setSpacing(1);
    // The buttons are made in index order and laid out below in another. The index, not the
    // position, is what gets stored and what ReportStyle adds one to: the button shown first,
    // index 11, is style 12.
    for (int i = 0; i < 16; ++i) makeStyleButton(i, f1);
    Check6 = makeCheck(QStringLiteral("不動産鑑定士名は、全員出力(表題入力)"), QStringLiteral("Check6"), f1);
    f1l->addWidget(Option1[11]);
    f1l->addWidget(Option1[14]);
    auto* underR9 = new QHBoxLayout;  // the option of the two styles above
    underR9->addSpacing(20);
    underR9->addWidget(Check6);
    f1l->addLayout(underR9);
    for (int i : {0, 1, 2, 3, 4, 5, 6, 15, 7, 10, 8, 9, 12, 13}) f1l->addWidget(Option1[i]);
    // The study-object lists are not offered here; only a kept choice reaches them.
    Option1[5]->hide();
    Option1[6]->hide();
    // Only the starting choice, index 14 for style 15; a stored Option1 value replaces it in
    // restoreSharedOptions.
    Option1[14]->setChecked(true);
    // The correction-rate list is another subsystem's; offered once it is there.
    Option1[15]->setEnabled(static_cast<bool>(pricelist::OtherReports().timeCorrectionRateList));
    auto* organisation = new QHBoxLayout;
    auto* orgLabel = new QLabel(QStringLiteral("団体名"), f1);
    orgLabel->setObjectName(QStringLiteral("Label1_13"));
    organisation->addWidget(orgLabel);
    organisation->addSpacing(6);
    organisation->addWidget(makeOrganisationField(f1), 1);
    f1l->addLayout(organisation);
    Check9[0] = makeCheck(QStringLiteral("意見欄に鑑定士名を印刷する"), QStringLiteral("Check9_0"), f1);
    f1l->addWidget(Check9[0]);
    left->addWidget(f1);
    left->addWidget(makePartFrame(QStringLiteral("出力様式"), main));
    addTimePoint(left, main);
    left->addStretch();
    panels->addLayout(left);
    // Connected after the default style is checked: Disp_Init touches Option5 and Check1[8], which
    // are created further down, so an earlier signal would reach null pointers.
    for (int i = 0; i < 16; ++i)
        connect(Option1[i], &QRadioButton::toggled, this, [this](bool on) {
            // A change of style toggles two buttons, the old one off and the new one on; acting on
            // the latter alone runs Disp_Init once.
            if (on) Disp_Init();
        });

    // Right: the options of the lists.
    auto* right = new QGridLayout;
    right->addWidget(makeTitleFrame(main), 0, 0, 1, 2);
    right->addWidget(makeStyle2TitleFrame(main), 1, 0);
    right->addWidget(makeStyle2AppraiserFrame(main), 1, 1);
    right->addWidget(makeUseClassFrame(main), 2, 0);
    right->addWidget(makeShapeRatioFrame(main), 2, 1, Qt::AlignTop);
    right->addWidget(makeSerialFrame(main), 3, 0, 1, 2);
    // Check2 belongs to this class, but the base keeps its address so that Options can read the
    // three boxes.
    right->addWidget(makeOtherFrame("Check2", Check2, main), 4, 0, 1, 2);
    right->addWidget(makeRateRemarksFrame(main), 5, 0, 1, 2);
    right->setRowStretch(6, 1);
    panels->addLayout(right, 1);
    makeWorkGrid(main);
    layout->addWidget(main, 1);
    addStatusLine(layout);
    adjustSize();
}

void kl_prn_03_2::Disp()
{
    restoreSharedOptions();
    for (int i = 0; i < 3; ++i) restoreCheck(Check2[i], indexedKey("Check2", i));
    // Needed although the toggled signal also calls it. With Option1 stored as 15 and Option5 as
    // 2, the signal disables Option5[2] first and the later restore checks it all the same; this
    // call then moves the choice to Option5[0].
    Disp_Init();
    // Empty covers both a name never stored and one the user cleared, so a cleared name is filled
    // in again at the next opening.
    if (ImText1[4]->Text().isEmpty()) ImText1[4]->SetText(pricelist::DefaultOrganisationName());
    List1->hide();
    kit_.Show();
}

void kl_prn_03_2::Disp_Init()
{
    const bool rateList = Option1[15]->isChecked();
    // The choice moves away before its button is disabled, so a disabled use class is not left
    // selected. Going back to another style enables the button but does not bring the former
    // choice back.
    if (rateList && Option5[2]->isChecked()) Option5[0]->setChecked(true);
    Option5[2]->setEnabled(!rateList);
    Check1[8]->setEnabled(!rateList);
}

void kl_prn_03_2::Form_Unload()
{
    // The options are written only when Unload reports true, which matters because the destructor
    // calls this as well.
    if (!kit_.Unload()) return;
    saveSharedOptions();
    for (int i = 0; i < 3; ++i) writeOption(indexedKey("Check2", i), Check2[i]->isChecked() ? 1 : 0);
}

void kl_prn_03_2::load_kl_01()
{
    // Reset first, so a missing title file leaves number 0, which PRN_MAIN takes as nothing to
    // print, instead of the previous run's municipality.
    municipality_ = {};
    const QString path = titleFile();
    if (!ZkGlobal::FileExists(path)) {
        ui::MsgBox(QStringLiteral("初期設定を先に行ってください！"), ui::vbExclamation);
        return;
    }
    municipality_ = pricelist::LookUpTitleMunicipality(path, memo_ ? memo_->EnteredMunicipalityNumber() : 0.0);
}

int kl_prn_03_2::markedRows() const { return memo_ ? static_cast<int>(memo_->MarkedRows().size()) : 0; }

bool kl_prn_03_2::saidNothingTicked()
{
    if (markedRows() != 0) return false;
    QApplication::beep();
    ui::MsgBox(QStringLiteral("印刷したい標準宅地に印をつけて下さい。"), ui::vbExclamation);
    return true;
}

void kl_prn_03_2::PRN_MAIN(int nPrintKbn)
{
    // This also covers a vanished memo-price window: markedRows is then 0 and the run stops before
    // memo_ is dereferenced below.
    if (saidNothingTicked()) return;
    const int part = OutputPart();
    load_kl_01();
    const pricelist::TitleMunicipality m = municipality_;
    // Number 0 stands for a missing title file, a missing title record or a municipality the title
    // file does not list. The status line has not been touched yet, so endRun is not needed.
    if (m.number == 0) return;

    int pagesOut = 0;
    if (municipalityFilesExist(m.number, m.name)) {
        showPrinting(m.name, m.subName);
        const int style = ReportStyle();
        const QString representative = daihyou_get(m.subNumber, m.subName);
        const auto kind = static_cast<MduPrint_V7::PrintKind>(nPrintKbn);
        // The marked sites are found under the names the memo-price window keyed
        // their prices by, which may differ from the title record's name.
        const std::vector<std::optional<QString>> stored = memo_->SiteMunicipalities();
        // The list is indexed by grid row. A row past its end, or one without a stored name, falls
        // back to the title record's name.
        const kl_print::RowMunicipality keyedName = [&stored, name = m.name](int row) {
            const auto r = static_cast<std::size_t>(row);
            return r < stored.size() && stored[r] ? *stored[r] : name;
        };
        std::vector<pricelist::ListSite> marked;
        for (const kl_03::MarkedRow& r : memo_->MarkedRows()) {
            pricelist::ListSite& s = marked.emplace_back();
            s.key = {m.number, keyedName(r.row), r.siteNumber, r.siteNumber1, r.siteNumber2};
            s.rowNumber = r.row;
        }
        // ReportStyle is 0 when no style is chosen; then nothing is written here and neither
        // branch below prints.
        if (style >= 1 && style <= 16) writeTitleSettings();
        if (style == 6 || style == 7 || style == 16) {
            const QString folder = kelst::CurrentDataFileFolder();
            const bool study = style != 16;
            // Only the two study-object lists need the ranking file; style 16 goes on without this
            // test.
            if (study && !ZkGlobal::FileExists(kelst::FindMunicipalityFile(folder, m.number, kelst::RankingFile))) {
                ui::MsgBox(m.name + QStringLiteral("の検討対象価格ファィルが存在しません！"), ui::vbExclamation);
            } else {
                const pricelist::MunicipalityReport& report =
                    study ? pricelist::OtherReports().studyPriceList : pricelist::OtherReports().timeCorrectionRateList;
                pricelist::MunicipalityReportCall call = reportCall(style, m.number, m.name, part, nPrintKbn);
                call.sites = marked;
                // A report that is not registered leaves pagesOut at 0, so endRun clears the line
                // without announcing a finished print.
                if (report) pagesOut = report(call);
            }
        } else if (style >= 1 && style <= 15) {
            // Check6 counts for styles 12 and 15 only, where it replaces the title record's single
            // appraiser with the municipality's joined names.
            appraiserText_ = (style == 12 || style == 15) && Check6->isChecked() ? m.appraisers : m.titleAppraiser;
            pricelist::PriceListOptions o = Options();
            o.municipalityName = m.name;
            o.appraiserText = appraiserText_;
            o.subcommitteeName = m.subName;
            o.representativeText = representative;
            std::int16_t first = 0, last = 0;
            pagesOut =
                kl_print::PrintAppraisalPriceListOfSites({vaSpread2, CSMeter1, this}, o, marked, first, last, kind)
                    .pagesOut;
        }
    }
    repaint();
    // Also reached when a file was missing; pagesOut is then 0 and the status line and meter are
    // simply cleared.
    endRun(pagesOut);
}
