// The print dialog of the sites marked in the memo-price window: its options kept in
// its own section, the enabling by style, the look-up of the window's municipality,
// and the print runs of the marked sites (price lists, the reports of other
// subsystems, warnings); the memo-price window's partial print command opens it.

#include "pricelist_fixture.h"

#include "common/settings_files.h"
#include "kit/work_windows.h"
#include "masters/code_field.h"
#include "memoprice/kl_03.h"
#include "pdf_text.h"
#include "pick_list_checks.h"
#include "platform/controls/number_field.h"
#include "platform/controls/text_field.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/file_dialog.h"
#include "pricelist/kl_prn_03_2.h"
#include "pricelist/print_run.h"

#include <QAction>
#include <QCheckBox>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace kl_prn_03_2_test {

namespace {

using namespace pricelistfixture;

// Checks the print dialog for the sites marked in the memo-price window, from its opening state to
// the pages it prints. The fixture keeps one memo-price window and a dialog that points to it; a
// test writes title, site and price files, shows a municipality in the window, marks rows, and
// then prints through a toolbar command or PRN_MAIN. Results are read from the recorded pages, the
// dialog's work grid and status text, the scripted prompts and the ini files. Styles that belong
// to other subsystems go to the shared OtherReports hooks, which the tests replace with recorders.
const Municipality kKita{13, QStringLiteral("北区"), 2, QStringLiteral("第2分科会")};

class MarkedPrintTest : public PriceListTest {
protected:
    // The window is made after the base set-up and before any dialog, because the dialog's
    // constructor takes a pointer to it.
    void SetUp() override
    {
        PriceListTest::SetUp();
        memo = std::make_unique<kl_03>();
    }
    // The dialog goes before the window it points to. The hooks are shared by the whole program
    // and may hold references to a test's local vectors, which are gone by now, so they are
    // emptied before the next test.
    void TearDown() override
    {
        dialog.reset();
        memo.reset();
        pricelist::OtherReports() = {};
        PriceListTest::TearDown();
    }
    // On a second call the new dialog is built before the old one is destroyed. A test that checks
    // kept options therefore resets the dialog itself first.
    void makeDialog() { dialog = std::make_unique<kl_prn_03_2>(memo.get()); }
    // Opens the dialog as Disp does and runs the driver while it is shown.
    void open(const std::function<void(kl_prn_03_2&)>& driver)
    {
        // The driver must be in place before Disp, which shows the dialog modally. Because it runs
        // inside that call, holding it by reference is enough.
        makeDialog();
        ui::modal::drive([&](QWidget& shown) { driver(static_cast<kl_prn_03_2&>(shown)); });
        dialog->Disp();
    }
    // The memo-price window shows the municipality with n rows, 中央 n+1-r on row r;
    // the rows in marked carry the print mark.
    void showInMemoWindow(double number, const QString& name, int n, const std::vector<int>& marked)
    {
        // Calling up the municipality comes first because it fills the grid itself; the rows
        // written below then replace what it put there.
        enterMunicipality(*memo, number, name);
        grid::SpreadGrid* g = memo->vaSpread1;
        g->SetMaxRows(n);
        // Numbers run against the rows so that a mix-up of the two shows: with n = 6, row 2 holds
        // site 5 and row 5 holds site 2. Column 1 is the mark, 3 and 4 the site's text and number,
        // and 5 the sub-number.
        for (int r = 1; r <= n; ++r) {
            g->SetText(1, r, vb::Variant(QString()));
            g->SetText(3, r, vb::Variant(QStringLiteral("中央")));
            g->SetText(4, r, vb::Variant(QString::number(n + 1 - r)));
            g->SetText(5, r, vb::Variant(QStringLiteral("0")));
        }
        // The order inside marked has no effect on the grid: {5, 2} and {2, 5} mark the same rows.
        for (int r : marked) g->SetText(1, r, vb::Variant(QStringLiteral("1")));
    }
    // The memo-price window calls up the municipality as Enter in its field does: the
    // dialog prints for the municipality whose rows the window shows, never for a number
    // merely standing in the field. What the call-up says (a municipality without site
    // records) is not the print's.
    static void enterMunicipality(kl_03& window, double number, const QString& name)
    {
        // Number and name are set as a pair first, then Enter makes the window take them over as
        // the municipality it shows.
        kl_mst::CodeField::Of(window.ImNumber1[0])->SetPair(number, name);
        window.ImNumber1_Enter();
        // A failure here leaves just this helper, not the test that called it, though the test is
        // still marked as failed.
        ASSERT_EQ(window.EnteredMunicipalityNumber(), number);
        // Clears the call-up's prompts, so that tests can compare the whole prompt list with what
        // the print alone says.
        ui::script::reset();
    }
    // Reads a choice kept in the data ini. A key that was not written reads as an empty string,
    // the same as one kept empty.
    QString option(const char* key) const
    {
        return ZkGlobal::ReadIniString(QStringLiteral("kl_prn_03_2"), QString::fromUtf8(key), dataIni());
    }
    // The same section name in the layout ini, which holds the typed titles and the Check1 boxes.
    QString layoutOption(const char* key) const
    {
        return ZkGlobal::ReadIniString(QStringLiteral("kl_prn_03_2"), QString::fromUtf8(key), layoutIni());
    }
    // Every site-number cell drawn on a list page, top to bottom.
    static std::vector<QString> listed(const report::RecordedPage& page)
    {
        std::vector<QString> out;
        // A list page has ten rows. Rows without a site come back as empty strings, so a test can
        // see where the list ends.
        for (int row = 1; row <= 10; ++row) out.push_back(itemValue(page, QStringLiteral("所在%1").arg(row)));
        return out;
    }

    // Declared before the dialog, so it is also destroyed after it if the members are torn down
    // without TearDown.
    std::unique_ptr<kl_03> memo;
    std::unique_ptr<kl_prn_03_2> dialog;
};

TEST_F(MarkedPrintTest, FreshDialogDefaultsAndEnablingByStyle)
{
    // The hook has to be there before the dialog is built, or the rate-list style would be
    // disabled.
    pricelist::OtherReports().timeCorrectionRateList = [](const pricelist::MunicipalityReportCall&) { return 0; };
    writeTitle({kChuo}, QStringLiteral("令和"), 2);
    bool checked = false;
    open([&](kl_prn_03_2& d) {
        // The button index is the style number less one: index 14 is style 15.
        EXPECT_TRUE(d.Option1[14]->isChecked());
        EXPECT_EQ(d.ReportStyle(), 15);
        EXPECT_EQ(d.OutputPart(), 0);
        EXPECT_TRUE(d.Option1[5]->isHidden());
        EXPECT_TRUE(d.Option1[6]->isHidden());
        EXPECT_FALSE(d.Option1[15]->isHidden());
        EXPECT_FALSE(d.ImText1[4]->isHidden());
        EXPECT_EQ(d.ImText1[4]->Text(), QStringLiteral("社団法人　沢見県不動産鑑定士協会"));
        EXPECT_TRUE(d.List1->isHidden());
        EXPECT_EQ(d.windowTitle(), QStringLiteral("【メモ価格印刷】"));
        // The dialog has no Excel output command.
        EXPECT_EQ(d.SSActiveToolBars1->findChild<QAction*>(QStringLiteral("ID_エクセル出力")), nullptr);
        // 令和2 gives 1 January 2019, which falls in 平成.
        EXPECT_EQ(d.ImText1[0]->Text(), QStringLiteral("平成"));
        // 平成 began in 1989, so 2019 is its year 2019 - 1988 = 31; 令和 starts only in May of that
        // year.
        EXPECT_EQ(d.ImNumber1[1]->Value(), 31);
        for (QCheckBox* c : d.Check2) EXPECT_FALSE(c->isChecked());

        // The correction-rate list cannot print by tax use class; another style can again.
        d.Option5[2]->setChecked(true);
        // click() also sends the clicked signal, as a user's press does, where setChecked() sends
        // just toggled.
        d.Option1[15]->click();
        EXPECT_TRUE(d.Option5[0]->isChecked());
        EXPECT_FALSE(d.Option5[2]->isEnabled());
        EXPECT_FALSE(d.Check1[8]->isEnabled());
        d.Option1[3]->click();
        EXPECT_TRUE(d.Option5[2]->isEnabled());
        EXPECT_TRUE(d.Check1[8]->isEnabled());
        // Leaving the rate list enables the tax use class again but does not choose it again: the
        // fallback stays selected.
        EXPECT_TRUE(d.Option5[0]->isChecked());

        // Runs just when a picture folder is given. The default style is chosen again first, so
        // that the picture shows the opening state, and the frame must fit the primary screen.
        if (!qEnvironmentVariableIsEmpty("KELST_SHOT")) {
            d.Option1[14]->click();
            const QRect screen = QGuiApplication::primaryScreen()->geometry();
            EXPECT_LE(d.frameGeometry().width(), screen.width());
            EXPECT_LE(d.frameGeometry().height(), screen.height());
            d.grab().save(qEnvironmentVariable("KELST_SHOT") + QStringLiteral("/kl_prn_03_2.png"));
        }
        checked = true;
    });
    // Without this the test would pass even if the driver, and with it every check above, had not
    // run.
    EXPECT_TRUE(checked);
}

TEST_F(MarkedPrintTest, WithoutTheRateListItsStyleIsNotOffered)
{
    // No hook is set here, as TearDown empties them. The dialog is built but not shown: the style
    // is already disabled by the constructor.
    writeTitle({kChuo});
    makeDialog();
    EXPECT_FALSE(dialog->Option1[15]->isEnabled());
}

TEST_F(MarkedPrintTest, OptionsAreKeptInTheDialogsOwnSection)
{
    writeTitle({kChuo});
    open([&](kl_prn_03_2& d) {
        // One choice other than the default is made in each group, so that a value read back
        // cannot be the default by chance.
        d.Option1[12]->setChecked(true);
        d.Option2[1]->setChecked(true);
        d.Option3[1]->setChecked(true);
        d.Option4[1]->setChecked(true);
        d.Option5[1]->setChecked(true);
        d.Option6[1]->setChecked(true);
        d.Option7[2]->setChecked(true);
        d.Option8[1]->setChecked(true);
        d.Check2[0]->setChecked(true);
        d.Check2[2]->setChecked(true);
        d.Check1[6]->setChecked(true);
        d.Check3->setChecked(true);
        d.Check6->setChecked(true);
        d.ImText1[3]->SetText(QStringLiteral("二枚目"));
        d.ImText1[4]->SetText(QString());  // emptied: the default returns at the next opening
        // Leaves by the dialog's own command, as a user does; without it the modal call in open
        // would not end.
        d.HandleToolbarCommand(QStringLiteral("ID_戻る"));
    });
    // The first dialog is gone before the files are read, so the checks see what was written and
    // not what it still holds.
    dialog.reset();
    // Groups are kept as the index of the chosen button, so 12 here stands for style 13.
    EXPECT_EQ(option("Option1"), QStringLiteral("12"));
    EXPECT_EQ(option("Option2"), QStringLiteral("1"));
    EXPECT_EQ(option("Option4"), QStringLiteral("1"));
    EXPECT_EQ(option("Option7"), QStringLiteral("2"));
    EXPECT_EQ(option("Option8"), QStringLiteral("1"));
    EXPECT_EQ(option("Check2_00"), QStringLiteral("1"));
    // A cleared box is written as 0, whereas Check2_03 and Check5_00, which read as empty, are not
    // written by this dialog.
    EXPECT_EQ(option("Check2_01"), QStringLiteral("0"));
    EXPECT_EQ(option("Check2_02"), QStringLiteral("1"));
    EXPECT_EQ(option("Check2_03"), QString());
    EXPECT_EQ(option("Check5_00"), QString());
    EXPECT_EQ(option("Check3"), QStringLiteral("1"));
    EXPECT_EQ(option("Check6"), QStringLiteral("1"));
    EXPECT_EQ(option("Check9_00"), QStringLiteral("0"));
    EXPECT_EQ(layoutOption("Check1_06"), QStringLiteral("1"));
    EXPECT_EQ(layoutOption("Check1_08"), QStringLiteral("0"));
    EXPECT_EQ(layoutOption("ImText1_03"), QStringLiteral("二枚目"));
    EXPECT_EQ(layoutOption("ImText1_04"), QString());
    // The dialog of whole municipalities keeps its own.
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("kl_prn_03"), QStringLiteral("Option1"), dataIni()), QString());

    // A new dialog reads the files back. The title emptied before shows its default text again,
    // while the typed second title is kept.
    open([&](kl_prn_03_2& d) {
        EXPECT_TRUE(d.Option1[12]->isChecked());
        EXPECT_EQ(d.ImText1[4]->Text(), QStringLiteral("社団法人　沢見県不動産鑑定士協会"));
        EXPECT_TRUE(d.Check2[0]->isChecked());
        EXPECT_FALSE(d.Check2[1]->isChecked());
        EXPECT_TRUE(d.Check2[2]->isChecked());
        // The options handed to the print run count in their own way: style is the button index
        // plus one (12 gives 13), while part and the rate remarks are the index itself.
        const pricelist::PriceListOptions o = d.Options();
        EXPECT_EQ(o.reportKey, QStringLiteral("kl_prn_03_2"));
        EXPECT_EQ(o.style, 13);
        EXPECT_EQ(o.part, 1);
        EXPECT_TRUE(o.bothRatios);
        EXPECT_FALSE(o.baseFloorArea);
        EXPECT_TRUE(o.noStructure);
        EXPECT_FALSE(o.shapeRatio);
        EXPECT_TRUE(o.style2PriceTitle);
        EXPECT_TRUE(o.style2NoAppraiser);
        EXPECT_EQ(o.useClass, pricelist::UseClassColumn::Omit);
        EXPECT_EQ(o.serial, pricelist::SerialSource::SiteRecord);
        EXPECT_TRUE(o.typedTitle);
        EXPECT_EQ(o.typedTitle2, QStringLiteral("二枚目"));
        EXPECT_TRUE(o.studyRows);
        EXPECT_EQ(d.RateRemarks(), 1);
    });
}

TEST_F(MarkedPrintTest, AKeptRateListChoiceFallsBackFromTheTaxUseClass)
{
    pricelist::OtherReports().timeCorrectionRateList = [](const pricelist::MunicipalityReportCall&) { return 0; };
    writeTitle({kChuo});
    // This pair cannot be left by clicking, because choosing the rate list moves the tax use class
    // away. Written straight into the ini, it shows that opening the dialog applies the same rule
    // as a click.
    ZkGlobal::WriteIniString(QStringLiteral("kl_prn_03_2"), QStringLiteral("Option1"), dataIni(), QStringLiteral("15"));
    ZkGlobal::WriteIniString(QStringLiteral("kl_prn_03_2"), QStringLiteral("Option5"), dataIni(), QStringLiteral("2"));
    open([&](kl_prn_03_2& d) {
        EXPECT_TRUE(d.Option1[15]->isChecked());
        EXPECT_TRUE(d.Option5[0]->isChecked());
        EXPECT_FALSE(d.Option5[2]->isEnabled());
    });
}

TEST_F(MarkedPrintTest, LookUpOfTheMemoWindowsMunicipality)
{
    Municipality ten = kChuo;
    ten.evaluators.clear();
    // Ten evaluators fill three lines of three and leave one over, which shows both the separator
    // inside a line and the line break between groups.
    for (int i = 1; i <= 10; ++i) ten.evaluators.push_back(QStringLiteral("評%1").arg(i));
    Municipality later = kKita;
    later.number = 12;  // a later row of the same number replaces the first
    later.evaluators = {QStringLiteral("単独")};
    // The trailing blanks after the appraiser's name must be gone when it is read back below.
    writeTitle({ten, kKita}, QStringLiteral("令和"), 9, QStringLiteral("鑑定一郎  "));
    makeDialog();
    showInMemoWindow(12, QStringLiteral("中央区"), 1, {});
    // Called directly, without a print, to see what it takes from the title file for the number
    // the window shows.
    dialog->load_kl_01();
    EXPECT_EQ(dialog->Municipality().number, 12);
    EXPECT_EQ(dialog->Municipality().name, QStringLiteral("中央区"));
    EXPECT_EQ(dialog->Municipality().subName, QStringLiteral("第1分科会"));
    EXPECT_EQ(dialog->Municipality().titleAppraiser, QStringLiteral("鑑定一郎"));
    EXPECT_EQ(dialog->Municipality().appraiserCount, 10);
    EXPECT_EQ(dialog->Municipality().appraisers,
              QStringLiteral("評1，評2，評3\r\n評4，評5，評6\r\n評7，評8，評9\r\n評10"));

    // The title file is rewritten while the window still shows 12 中央区. The look-up goes by number
    // alone, so it returns 北区, the name on the last row numbered 12.
    writeTitle({ten, kKita, later});
    dialog->load_kl_01();
    EXPECT_EQ(dialog->Municipality().name, QStringLiteral("北区"));
    EXPECT_EQ(dialog->Municipality().appraisers, QStringLiteral("単独"));

    // A municipality the title file does not list clears the state.
    showInMemoWindow(40, QStringLiteral("西区"), 1, {});
    // The state from the look-up before must not survive, or a print would go out under the wrong
    // municipality. An unlisted number says nothing, unlike the missing file below.
    dialog->load_kl_01();
    EXPECT_EQ(dialog->Municipality().number, 0);
    EXPECT_EQ(dialog->Municipality().name, QString());
    EXPECT_TRUE(ui::script::prompts().empty());

    // Without the title file the look-up tells the user to do the initial setup.
    QFile::remove(folder() + QStringLiteral("/kl_01.MDB"));
    dialog->load_kl_01();
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("初期設定を先に行ってください！")});
}

TEST_F(MarkedPrintTest, TwoMarkedRowsPrintExactlyThoseSitesInGridOrderAsOneJob)
{
    writeTitle({kChuo}, QStringLiteral("令和"), 9, QStringLiteral("鑑定一郎"), {{kChuo, QStringLiteral("代表花子")}});
    municipalityWithSites(12, QStringLiteral("中央区"), 6);
    makeDialog();
    // With six rows numbered backwards, row 2 is site 5 and row 5 is site 2. The marks are given
    // as {5, 2}, yet the print must follow the grid: site 5 first.
    showInMemoWindow(12, QStringLiteral("中央区"), 6, {5, 2});  // rows 2 and 5: sites 5 and 2
    dialog->Option1[11]->setChecked(true);                      // style 12
    dialog->Check6->setChecked(true);
    // Only list pages are printed, so two sites make a single page.
    dialog->Option2[1]->setChecked(true);
    dialog->ImText1[0]->SetText(QStringLiteral("令和"));
    dialog->ImNumber1[0]->SetValue(5);
    dialog->ImNumber1[1]->SetValue(8);
    // The counter runs on over the whole program, so the test compares it before and after.
    const int shownBefore = ui::modal::shownCount();
    dialog->HandleToolbarCommand(QStringLiteral("ID_プレビュー"));
    EXPECT_EQ(ui::modal::shownCount() - shownBefore, 1);  // one preview

    ASSERT_EQ(pages.size(), 1u);
    const std::vector<QString> rows = listed(pages[0]);
    // Both sites have the same location text, so the page shows that there are two of them but not
    // their order; the work grid below shows that.
    EXPECT_EQ(rows[0], QStringLiteral("本町中央"));
    EXPECT_EQ(rows[1], QStringLiteral("本町中央"));
    EXPECT_EQ(rows[2], QString());
    // The work grid holds one row for each marked site: column 4 has the site number and column 6
    // its row in the memo-price window. Its second row is site 2, taken from grid row 5.
    grid::SpreadGrid* work = dialog->vaSpread2;
    ASSERT_EQ(work->MaxRows(), 2);
    vb::Variant v;
    work->GetText(4, 1, v);
    EXPECT_EQ(v.toText(), QStringLiteral("5"));
    work->GetText(4, 2, v);
    EXPECT_EQ(v.toText(), QStringLiteral("2"));
    work->GetText(6, 2, v);
    EXPECT_EQ(v.toText(), QStringLiteral("5"));  // the grid row
    EXPECT_EQ(itemValue(pages[0], QStringLiteral("担当不動産鑑定士")),
              QStringLiteral("評価一，評価二，評価三\r\n評価四"));
    EXPECT_EQ(itemValue(pages[0], QStringLiteral("市区町村")), QStringLiteral("中央区"));
    // Put together from the era name and the year typed in the dialog above.
    EXPECT_EQ(itemValue(pages[0], QStringLiteral("年度A")), QStringLiteral("令和8"));
    EXPECT_EQ(dialog->AppraiserText(), QStringLiteral("評価一，評価二，評価三\r\n評価四"));
    EXPECT_EQ(dialog->Text1->text(), QStringLiteral("印刷終了しました！"));
    // The meter is back at zero after the run.
    EXPECT_EQ(dialog->CSMeter1->value(), 0);
    // The typed era number and year go into sections of their own, not into the dialog's section.
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("タイトル価格時点№"), QStringLiteral("JitenNo"), dataIni()),
              QStringLiteral("5"));
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("タイトル価格年"), QStringLiteral("JitenNen"), dataIni()),
              QStringLiteral("8"));

    // Other styles print the title record's appraiser whatever Check6 says.
    struct Case {
        int index;
        const char16_t* appraiser;
    };
    // The cases hold button indexes, so they are styles 15, 2 and 13. Style 15 prints the
    // evaluators, three to a line; the other two print the appraiser of the title record.
    for (const Case& c : {Case{14, u"評価一，評価二，評価三\r\n評価四"}, Case{1, u"鑑定一郎"}, Case{12, u"鑑定一郎"}}) {
        SCOPED_TRACE(c.index);
        // Recorded pages pile up over several prints; clearing them makes the last check speak for
        // this style alone.
        pages.clear();
        dialog->Option1[c.index]->setChecked(true);
        dialog->PRN_MAIN(MduPrint_V7::kPrinter);
        EXPECT_EQ(dialog->AppraiserText(), QString::fromUtf16(c.appraiser));
        EXPECT_FALSE(pages.empty());
    }
}

TEST_F(MarkedPrintTest, NothingMarkedOrNothingToLookUpPrintsNothing)
{
    writeTitle({kChuo});
    municipalityWithSites(12, QStringLiteral("中央区"), 3);
    makeDialog();
    showInMemoWindow(12, QStringLiteral("中央区"), 3, {});
    dialog->PRN_MAIN(MduPrint_V7::kPrinter);
    // The whole list is compared, so a second message would fail too.
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("印刷したい標準宅地に印をつけて下さい。")});
    EXPECT_TRUE(pages.empty());
    // The PDF command says it before asking for the file.
    ui::script::reset();
    // A path is ready in case the question comes; the empty dialog list below shows that it was
    // not asked.
    ui::script::answerPath(path(QStringLiteral("marked.pdf")));
    dialog->HandleToolbarCommand(QStringLiteral("ID_PDF出力"));
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("印刷したい標準宅地に印をつけて下さい。")});
    EXPECT_TRUE(ui::script::dialogs().empty());
    EXPECT_TRUE(pages.empty());

    // A municipality the title file does not list: no print, no word, status untouched.
    ui::script::reset();
    // Row 1 is marked here, so the missing title entry is the sole reason why nothing prints.
    showInMemoWindow(40, QStringLiteral("西区"), 3, {1});
    // A text left from before shows that this silent return does not touch the status line.
    dialog->Text1->setText(QStringLiteral("前の表示"));
    dialog->PRN_MAIN(MduPrint_V7::kPrinter);
    EXPECT_TRUE(ui::script::prompts().empty());
    EXPECT_TRUE(pages.empty());
    EXPECT_EQ(dialog->Text1->text(), QStringLiteral("前の表示"));
}

TEST_F(MarkedPrintTest, AMissingFileIsNamedAndNothingIsAnnounced)
{
    writeTitle({kChuo});
    // The row is marked and the municipality is listed, so the run gets as far as looking for the
    // price file, which was not written.
    writeSites(12, QStringLiteral("中央区"), {Site{QStringLiteral("中央"), 1}});  // no memo-price file
    makeDialog();
    showInMemoWindow(12, QStringLiteral("中央区"), 1, {1});
    dialog->PRN_MAIN(MduPrint_V7::kPrinter);
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("中央区のメモ価格ファィルが存在しません！")});
    EXPECT_TRUE(pages.empty());
    // No word of a finished print, and the meter stays at zero.
    EXPECT_EQ(dialog->Text1->text(), QString());
    EXPECT_EQ(dialog->CSMeter1->value(), 0);
}

// The title record names the municipality "中央区" while its site records, and so the
// memo prices the memo-price window saved, carry "中央": the marked sites print with
// their site data and prices, found under the name the window keyed them by.
TEST_F(MarkedPrintTest, MarkedSitesAreFoundUnderTheNameTheMemoWindowKeyedThemBy)
{
    std::vector<pricelist::MunicipalityReportCall> rate;
    pricelist::OtherReports().timeCorrectionRateList = [&](const pricelist::MunicipalityReportCall& c) {
        rate.push_back(c);
        return 1;
    };
    writeTitle({kChuo});  // 12 中央区
    const QString stored = QStringLiteral("中央");
    // Three sites with different locations and prices, so that each can be told from the others on
    // the page; the second one stays unmarked.
    writeSites(12, stored,
               {Site{QStringLiteral("本郷"), 1, 0, QStringLiteral("本郷一丁目1番1")},
                Site{QStringLiteral("本郷"), 2, 0, QStringLiteral("本郷二丁目2番2")},
                Site{QStringLiteral("本郷"), 3, 0, QStringLiteral("本郷三丁目3番3")}});
    writePrices(12, stored,
                {Price{QStringLiteral("本郷"), 1, 0, 123000}, Price{QStringLiteral("本郷"), 2, 0, 234000},
                 Price{QStringLiteral("本郷"), 3, 0, 345000}});
    // The fixture's unique_ptr owns the window, so Qt must not delete it on closing.
    memo->setAttribute(Qt::WA_DeleteOnClose, false);
    memo->Disp();
    memo->ImNumber1[0]->setValue(12);
    memo->ImText1[0]->setText(QStringLiteral("中央区"));
    // Here the window fills its own grid from the site records, where the other tests write the
    // rows by hand. That is how its rows come to be keyed by the stored name.
    memo->ImNumber1_Enter();
    grid::SpreadGrid* g = memo->vaSpread1;
    ASSERT_EQ(g->MaxRows(), 3);
    vb::Variant v;
    // The row order is left to the window, so sites 1 and 3 are searched for by the number in
    // column 4. Zero means not found, and the asserts below stop the test before a mark goes to a
    // wrong row.
    int rowOfSite3 = 0, rowOfSite1 = 0;
    for (int r = 1; r <= 3; ++r) {
        g->GetText(4, r, v);
        if (v.toText() == u"3") rowOfSite3 = r;
        if (v.toText() == u"1") rowOfSite1 = r;
    }
    ASSERT_NE(rowOfSite3, 0);
    ASSERT_NE(rowOfSite1, 0);
    g->SetText(1, rowOfSite3, vb::Variant(QStringLiteral("1")));
    g->SetText(1, rowOfSite1, vb::Variant(QStringLiteral("1")));

    makeDialog();
    dialog->Option1[0]->setChecked(true);  // style 1
    dialog->Option2[1]->setChecked(true);  // list pages only
    dialog->PRN_MAIN(MduPrint_V7::kPrinter);
    ASSERT_EQ(pages.size(), 1u);
    const std::vector<QString> rows = listed(pages[0]);
    // The print follows the grid, so the expected order comes from where the two sites were found.
    const bool site1First = rowOfSite1 < rowOfSite3;
    EXPECT_EQ(rows[0], site1First ? QStringLiteral("本郷一丁目1番1") : QStringLiteral("本郷三丁目3番3"));
    EXPECT_EQ(rows[1], site1First ? QStringLiteral("本郷三丁目3番3") : QStringLiteral("本郷一丁目1番1"));
    EXPECT_NE(drawn(pages[0], QStringLiteral("123,000")), nullptr);
    EXPECT_NE(drawn(pages[0], QStringLiteral("345,000")), nullptr);
    EXPECT_EQ(drawn(pages[0], QStringLiteral("234,000")), nullptr);  // not marked
    EXPECT_EQ(itemValue(pages[0], QStringLiteral("市区町村")),
              QStringLiteral("中央区"));  // the header keeps the title's name
    vb::Variant keyed;
    // Column 2 of the work grid is the municipality name used to find the records: 中央 from the
    // site records, although the page header above says 中央区.
    dialog->vaSpread2->GetText(2, 1, keyed);
    EXPECT_EQ(keyed.toText(), stored);

    // The correction-rate list gets the marked sites under the same name.
    dialog->Option1[15]->setChecked(true);
    // A second print from the same dialog with the same marks; this style goes to the hook and not
    // to the recorded pages.
    dialog->PRN_MAIN(MduPrint_V7::kPrinter);
    ASSERT_EQ(rate.size(), 1u);
    ASSERT_EQ(rate[0].sites.size(), 2u);
    for (const pricelist::ListSite& s : rate[0].sites) EXPECT_EQ(s.key.Municipality, stored);
}

TEST_F(MarkedPrintTest, RateListAndStudyListsGetTheMarkedSites)
{
    // The recorders keep a copy of each call, so what was handed over can be checked after the
    // print is done.
    std::vector<pricelist::MunicipalityReportCall> rate, study;
    pricelist::OtherReports().timeCorrectionRateList = [&](const pricelist::MunicipalityReportCall& c) {
        rate.push_back(c);
        return 1;
    };
    pricelist::OtherReports().studyPriceList = [&](const pricelist::MunicipalityReportCall& c) {
        study.push_back(c);
        return 2;
    };
    writeTitle({kChuo});
    municipalityWithSites(12, QStringLiteral("中央区"), 4);
    makeDialog();
    // With four rows numbered backwards, row 1 is site 4 and row 4 is site 1; they reach the hook
    // in that order.
    showInMemoWindow(12, QStringLiteral("中央区"), 4, {4, 1});
    dialog->Option1[15]->setChecked(true);
    // Index 2 in this group and in Option2 below arrives unchanged as rateRemarks and part.
    dialog->Option8[2]->setChecked(true);
    dialog->Option2[2]->setChecked(true);
    dialog->PRN_MAIN(MduPrint_V7::kPreview);
    ASSERT_EQ(rate.size(), 1u);
    const pricelist::MunicipalityReportCall& c = rate[0];
    EXPECT_EQ(c.callerName, QStringLiteral("kl_prn_03_2"));
    // Button index 15 plus one.
    EXPECT_EQ(c.style, 16);
    EXPECT_EQ(c.firstPage, 0);
    EXPECT_EQ(c.lastPage, 0);
    EXPECT_EQ(c.municipalityNumber, 12);
    EXPECT_EQ(c.municipalityName, QStringLiteral("中央区"));
    EXPECT_EQ(c.part, 2);
    EXPECT_EQ(c.kind, MduPrint_V7::kPreview);
    EXPECT_EQ(c.rateRemarks, 2);
    // The report of the other subsystem works in this dialog's grid and moves this dialog's meter,
    // so it gets pointers to both.
    EXPECT_EQ(c.caller.workGrid, dialog->vaSpread2);
    EXPECT_EQ(c.caller.meter, dialog->CSMeter1);
    ASSERT_EQ(c.sites.size(), 2u);
    EXPECT_EQ(c.sites[0].key.SiteNumber1, 4);  // grid row 1
    EXPECT_EQ(c.sites[0].rowNumber, 1);
    EXPECT_EQ(c.sites[1].key.SiteNumber1, 1);  // grid row 4
    EXPECT_EQ(c.sites[1].key.Municipality, QStringLiteral("中央区"));
    EXPECT_EQ(dialog->Text1->text(), QStringLiteral("印刷終了しました！"));
    // The dialog draws nothing itself when a hook does the print, yet it still reports the end and
    // keeps the price year.
    EXPECT_TRUE(pages.empty());
    EXPECT_FALSE(
        ZkGlobal::ReadIniString(QStringLiteral("タイトル価格年"), QStringLiteral("JitenNen"), dataIni()).isEmpty());

    // Styles 6 and 7 need the study file.
    dialog->Option1[5]->setChecked(true);
    dialog->PRN_MAIN(MduPrint_V7::kPrinter);
    EXPECT_TRUE(study.empty());
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("中央区の検討対象価格ファィルが存在しません！"));
    // The finish message of the rate-list run must be gone, or a failed print would look like a
    // finished one.
    EXPECT_EQ(dialog->Text1->text(), QString());
    // An empty study file is enough: the sites still come from the marks.
    writeStudy(12, QStringLiteral("中央区"), {});
    dialog->Option1[6]->setChecked(true);
    dialog->PRN_MAIN(MduPrint_V7::kPrinter);
    ASSERT_EQ(study.size(), 1u);
    EXPECT_EQ(study[0].style, 7);
    EXPECT_EQ(study[0].sites.size(), 2u);
    // Still the one call from before: the study styles do not reach the rate-list hook.
    EXPECT_EQ(rate.size(), 1u);
}

TEST_F(MarkedPrintTest, PdfOfTheMarkedSitesReadBack)
{
    writeTitle({kChuo});
    municipalityWithSites(12, QStringLiteral("中央区"), 12);
    makeDialog();
    std::vector<int> marked;
    // Marks rows 2 to 12, eleven sites, one more than the ten rows of a list page.
    for (int r = 1; r <= 11; ++r) marked.push_back(r + 1);
    showInMemoWindow(12, QStringLiteral("中央区"), 12, marked);
    dialog->Option1[14]->setChecked(true);
    const QString pdf = path(QStringLiteral("marked.pdf"));
    // Both answers must be queued before the command, which asks for the file first and about
    // looking at it after the print.
    ui::script::answerPath(pdf);
    ui::script::answer(ui::vbNo);  // no look at the file
    dialog->HandleToolbarCommand(QStringLiteral("ID_PDF出力"));
    // Eleven sites: list and site pages 1 and 2.
    ASSERT_EQ(testsupport::pdfPageCount(pdf), 4);
    const auto words = testsupport::pdfWords(pdf);
    EXPECT_NE(testsupport::findWord(words, QStringLiteral("中央区")), nullptr);
    EXPECT_EQ(dialog->Text1->text(), QStringLiteral("印刷終了しました！"));

    if (!qEnvironmentVariableIsEmpty("KELST_SHOT")) {
        const QString out = qEnvironmentVariable("KELST_SHOT");
        // Styles 6, 7 and 16 are left out because they print through the OtherReports hooks, which
        // are not set in this test.
        for (int style : {1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, 14, 15}) {
            dialog->Option1[style - 1]->setChecked(true);
            // PRN_MAIN takes the path from the shared state, so no file question comes up as it
            // does with the toolbar command.
            kelst::State().PdfOutputPath = out + QStringLiteral("/kl_prn_03_2_style%1.pdf").arg(style);
            ui::script::answer(ui::vbNo);
            dialog->PRN_MAIN(MduPrint_V7::kPdf);
        }
    }
}

TEST_F(MarkedPrintTest, CancelledPdfQuestionPrintsNothing)
{
    writeTitle({kChuo});
    municipalityWithSites(12, QStringLiteral("中央区"), 2);
    makeDialog();
    showInMemoWindow(12, QStringLiteral("中央区"), 2, {1});
    // A row is marked, so the run does reach the file question; cancelling it must leave no page
    // and no finish message.
    ui::script::cancelDialog();
    dialog->HandleToolbarCommand(QStringLiteral("ID_PDF出力"));
    EXPECT_TRUE(pages.empty());
    EXPECT_EQ(dialog->Text1->text(), QString());
}

TEST_F(MarkedPrintTest, PageKeysJumpThirtyErasAndStopAtTheEnds)
{
    std::vector<std::pair<double, QString>> eras;
    // Forty eras make rows 0 to 39, enough for one full jump of thirty and a second one cut short
    // at the end.
    for (int i = 1; i <= 40; ++i) eras.emplace_back(i, QStringLiteral("元号%1").arg(i));
    writeEraCodes(eras);
    writeTitle({kChuo});
    makeDialog();
    // The signal is sent by hand since the dialog is not shown; it is what fills the list.
    Q_EMIT dialog->ImNumber1[0]->GotFocus();
    ASSERT_EQ(dialog->List1->count(), 40);
    dialog->List1->setCurrentRow(0);
    struct Step {
        int key;
        int row;
    };
    // Page Up moves towards the end of the list: 0 + 30 = 30, then 60 is held at 39. Page Down
    // goes back: 39 - 30 = 9, then -21 is held at 0.
    for (const Step s : {Step{controls::kKeyPageUp, 30}, Step{controls::kKeyPageUp, 39},
                         Step{controls::kKeyPageDown, 9}, Step{controls::kKeyPageDown, 0}}) {
        int key = s.key;
        Q_EMIT dialog->ImNumber1[0]->KeyDown(key, 0);
        EXPECT_EQ(dialog->List1->currentRow(), s.row);
    }
    // Moving in the list also fills the fields: back on row 0 they hold era 1 and its name.
    EXPECT_EQ(dialog->ImNumber1[0]->Value(), 1);
    EXPECT_EQ(dialog->ImText1[0]->Text(), QStringLiteral("元号1"));
    if (!qEnvironmentVariableIsEmpty("KELST_SHOT")) {
        dialog->show();
        Q_EMIT dialog->ImNumber1[0]->GotFocus();
        EXPECT_FALSE(dialog->List1->isHidden());
        EXPECT_LE(dialog->List1->geometry().bottom(), dialog->height());
        dialog->grab().save(qEnvironmentVariable("KELST_SHOT") + QStringLiteral("/kl_prn_03_2_list.png"));
    }
}

// The era list opens near its field when the user goes there, over no field or
// button, with five lines; a double click on the dialog beside it closes it and
// leaves the era as it was.
TEST_F(MarkedPrintTest, TheEraListOpensAtItsFieldOverNoControlAndAClickElsewhereClosesIt)
{
    std::vector<std::pair<double, QString>> eras;
    for (int i = 1; i <= 12; ++i) eras.emplace_back(i, QStringLiteral("元号%1").arg(i));
    writeEraCodes(eras);
    writeTitle({kChuo});
    makeDialog();
    // Real focus needs a window that is shown and active, and the events must be processed before
    // the focus is moved.
    dialog->show();
    dialog->activateWindow();
    QCoreApplication::processEvents();
    const double era = dialog->ImNumber1[0]->Value();
    const QString name = dialog->ImText1[0]->Text();
    // The list has to open through the focus change itself, not through a signal sent by the test.
    dialog->ImNumber1[0]->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    ASSERT_TRUE(dialog->List1->isVisible());
    // The era's own number and name fields are passed along as the ones the list belongs to; no
    // other control may lie under it.
    EXPECT_EQ(testsupport::ControlsUnderList(dialog.get(), dialog->List1, {dialog->ImNumber1[0], dialog->ImText1[0]}),
              QStringList{});
    EXPECT_LE(
        testsupport::GapToField(dialog.get(), dialog->List1, testsupport::RectIn(dialog.get(), dialog->ImNumber1[0])),
        400);
    // Tall enough for five of the twelve lines.
    EXPECT_GE(dialog->List1->height(), 5 * dialog->List1->sizeHintForRow(0));
    // Moves the list to another era without confirming it, so that a closing click which took the
    // current row over would change the fields and fail below.
    dialog->List1->setCurrentRow(3);
    // A spot of the dialog with no control, off the list.
    QPoint ground(-1, -1);
    // Searches from the bottom up in steps of 7 pixels. Both loops end at the first free spot, as
    // x is then no longer negative; if there is none, the assert below stops the test before it
    // clicks.
    for (int y = dialog->height() - 10; y > 0 && ground.x() < 0; y -= 7)
        for (int x = 10; x < dialog->width() - 10 && ground.x() < 0; x += 7)
            if (!dialog->List1->geometry().contains(QPoint(x, y)) &&
                !testsupport::ControlAt(dialog.get(), dialog->List1, QPoint(x, y)))
                ground = QPoint(x, y);
    ASSERT_GE(ground.x(), 0);
    testsupport::ClickAt(dialog.get(), ground, true);
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialog->List1->isVisible());
    EXPECT_EQ(dialog->ImNumber1[0]->Value(), era);
    EXPECT_EQ(dialog->ImText1[0]->Text(), name);
}

TEST_F(MarkedPrintTest, TheMemoPriceWindowsPartialPrintOpensTheDialogOverItself)
{
    writeTitle({kChuo});
    municipalityWithSites(12, QStringLiteral("中央区"), 3);
    // The memo-price window opens the dialog by this name, so it has to be registered before the
    // command and taken out again after the window is gone.
    app::RegisterWorkWindow(QStringLiteral("kl_prn_03_2"), &kl_prn_03_2::Open);
    {
        kl_03 window;
        QAction* partial = window.findChild<QAction*>(QStringLiteral("ID_部分印刷"));
        ASSERT_NE(partial, nullptr);
        // Calls the municipality up before the rows are written, for the call-up fills the grid.
        // Here row and site number are the same, and just row 3 is marked.
        enterMunicipality(window, 12, QStringLiteral("中央区"));
        window.vaSpread1->SetMaxRows(3);
        for (int r = 1; r <= 3; ++r) {
            window.vaSpread1->SetText(3, r, vb::Variant(QStringLiteral("中央")));
            window.vaSpread1->SetText(4, r, vb::Variant(QString::number(r)));
        }
        window.vaSpread1->SetText(1, 3, vb::Variant(QStringLiteral("1")));
        bool shown = false;
        ui::modal::drive([&](QWidget& w) {
            // The checked cast throws if the command opens a window of another kind.
            auto& d = dynamic_cast<kl_prn_03_2&>(w);
            d.Option1[0]->setChecked(true);
            d.Option2[1]->setChecked(true);
            // Prints while the dialog is open over the window; going back then keeps the options
            // and ends the modal call.
            d.HandleToolbarCommand(QStringLiteral("ID_印刷"));
            shown = true;
            d.HandleToolbarCommand(QStringLiteral("ID_戻る"));
        });
        // The driver above must already be set, since this call returns only after the dialog is
        // closed.
        window.HandleToolbarCommand(QStringLiteral("ID_部分印刷"));
        EXPECT_TRUE(shown);
    }
    app::UnregisterWorkWindow(QStringLiteral("kl_prn_03_2"));
    ASSERT_EQ(pages.size(), 1u);
    // One marked site gives one filled row, and the second row of the list stays empty.
    EXPECT_EQ(itemValue(pages[0], QStringLiteral("所在1")), QStringLiteral("本町中央"));
    EXPECT_EQ(itemValue(pages[0], QStringLiteral("所在2")), QString());
    // Style 1 is kept as index 0, which shows that a dialog opened this way saves into the same
    // section.
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("kl_prn_03_2"), QStringLiteral("Option1"), dataIni()),
              QStringLiteral("0"));
}

}  // namespace

}  // namespace kl_prn_03_2_test
