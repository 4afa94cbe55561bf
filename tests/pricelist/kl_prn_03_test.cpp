// The memo-price print dialog: its municipality list and look-ups, kept options,
// print runs (PDF files per municipality, warnings, a missing form), the extraction
// print and the renumbering; the memo-price window's print command opens it.

#include "grid_cells.h"
#include "key_events.h"
#include "no_trash.h"
#include "pdf_text.h"
#include "platform/ui/message_watch.h"
#include "pricelist_fixture.h"

#include "common/settings_files.h"
#include "kit/work_windows.h"
#include "memoprice/kl_03.h"
#include "memoprice/kl_03_san.h"
#include "platform/controls/number_field.h"
#include "platform/controls/text_field.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/file_dialog.h"
#include "pricelist/kl_prn_03.h"
#include "pricelist/print_run.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QRadioButton>
#include <QToolBar>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kl_prn_03_test {

using testsupport::cellText;
using testsupport::putCellText;

namespace {

using namespace pricelistfixture;

// The third field is the subcommittee number and the fourth its name. 北区 has number 0, so its
// number cell stays empty in the dialog while the name is still shown; 南区 has number 1 and shows
// both.
const Municipality kKita{13, QStringLiteral("北区"), 0, QStringLiteral("第2分科会")};
const Municipality kMinami{14, QStringLiteral("南区"), 1, QStringLiteral("第1分科会")};

// Every test gets a dialog of its own. A test either shows it through open() and works inside the
// driver, or leaves it unshown, fills the grid with load_kl_01() and calls the print methods
// directly.
class Kl03PrintTest : public PriceListTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up before the dialog is built, and TearDown goes the other way
        // round, so the dialog lives wholly inside the fixture's lifetime.
        PriceListTest::SetUp();
        dialog = std::make_unique<kl_prn_03>();
    }
    void TearDown() override
    {
        // A test may already have reset the dialog to end its life early; resetting an empty
        // pointer again does nothing.
        dialog.reset();
        PriceListTest::TearDown();
    }
    // Opens the dialog as Disp does and runs the driver while it is shown.
    void open(const std::function<void(kl_prn_03&)>& driver)
    {
        // The driver has to be in place before Disp shows the dialog. The cast is unchecked and
        // relies on the shown widget being the dialog itself. The driver is held by reference,
        // which holds good because Disp runs inside this call.
        ui::modal::drive([&](QWidget& shown) { driver(static_cast<kl_prn_03&>(shown)); });
        dialog->Disp();
    }
    // Column comes first, then row, both counted from 1.
    QString cell(int col, int row) const { return cellText(dialog->vaSpread1, col, row); }
    // Column 1 is the tick column: "1" is ticked and "0" is what the untick button writes. The row
    // must exist, so the municipalities are loaded before this is called.
    void tick(int row) { putCellText(dialog->vaSpread1, 1, row, QStringLiteral("1")); }

    std::unique_ptr<kl_prn_03> dialog;
};

TEST_F(Kl03PrintTest, FreshDialogListsTheMunicipalitiesWithStyleFifteen)
{
    // A title entry with code 0 and no name is not listed. It stands third of four here, so the
    // grid has three rows and 南区 moves up to row 3.
    Municipality none{0, QString()};
    writeTitle({kChuo, kKita, none, kMinami}, QStringLiteral("令和"), 2);
    // The expectations sit in the driver, so a driver that never ran would let the test pass
    // without testing anything. The flag, checked after open(), catches that.
    bool checked = false;
    open([&](kl_prn_03& d) {
        EXPECT_EQ(d.vaSpread1->MaxRows(), 3);
        EXPECT_EQ(cell(2, 1), QStringLiteral("12"));
        EXPECT_EQ(cell(3, 3), QStringLiteral("南区"));
        EXPECT_EQ(cell(4, 2), QString());  // subcommittee number 0
        EXPECT_EQ(cell(5, 2), QStringLiteral("第2分科会"));
        EXPECT_TRUE(d.Option1[14]->isChecked());
        // The style is the index of the chosen button plus one: Option1[14] gives 15.
        EXPECT_EQ(d.ReportStyle(), 15);
        EXPECT_EQ(d.OutputPart(), 0);
        for (QCheckBox* c : d.Check2) EXPECT_FALSE(c->isChecked());
        EXPECT_FALSE(d.Check3->isChecked());
        EXPECT_TRUE(d.Fram_Sawami->isHidden());
        EXPECT_TRUE(d.Check1[8]->isEnabled());
        // The default time point: 1 January of the year before the valuation year.
        EXPECT_EQ(d.ImText1[0]->Text(), QStringLiteral("平成"));
        // The title says 令和2, which is 2020, so the default time point is 1 January 2019. 令和 began
        // on 1 May 2019, so that day still belongs to 平成31: the era has to come from the date, not
        // from the title's era.
        EXPECT_EQ(d.ImNumber1[1]->Value(), 31);
        // Styles 13 and 14 show the organisation frame with its default name.
        d.Option1[12]->setChecked(true);
        EXPECT_FALSE(d.Fram_Sawami->isHidden());
        EXPECT_EQ(d.ImText1[4]->Text(), QStringLiteral("社団法人　沢見県不動産鑑定士協会"));
        // Choosing the button at index 15 turns Check1[8] off and also hides the organisation
        // frame that the button at index 12 had just brought up.
        d.Option1[15]->setEnabled(true);
        d.Option1[15]->setChecked(true);
        EXPECT_FALSE(d.Check1[8]->isEnabled());
        EXPECT_TRUE(d.Fram_Sawami->isHidden());
        // Pictures of the four tabs are saved only when the variable names a folder. The result of
        // save() is not looked at, so a folder that cannot be written does not fail the test.
        if (!qEnvironmentVariableIsEmpty("KELST_SHOT")) {
            for (int tab = 0; tab < 4; ++tab) {
                d.TabTitle_Click(tab);
                d.grab().save(qEnvironmentVariable("KELST_SHOT") + QStringLiteral("/kl_prn_03_tab%1.png").arg(tab));
            }
        }
        checked = true;
    });
    EXPECT_TRUE(checked);
}

TEST_F(Kl03PrintTest, OptionsAreKeptPerDataFile)
{
    writeTitle({kChuo});
    open([&](kl_prn_03& d) {
        d.Option1[12]->setChecked(true);
        d.Option2[2]->setChecked(true);
        d.Option3[1]->setChecked(true);
        d.Option5[2]->setChecked(true);
        d.Option7[1]->setChecked(true);
        d.Option8[2]->setChecked(true);
        d.Check1[0]->setChecked(true);
        d.Check1[6]->setChecked(true);
        d.Check1[8]->setChecked(true);
        d.Check2[3]->setChecked(true);
        d.Check3->setChecked(true);
        d.Check5[1]->setChecked(true);
        d.Check6->setChecked(true);
        d.Check9[0]->setChecked(true);
        d.ImText1[2]->SetText(QStringLiteral("一枚目"));
        d.ImText1[4]->SetText(QStringLiteral("鑑定士協会"));
        d.ImNumber1[0]->SetValue(5);
        d.ImText1[0]->SetText(QStringLiteral("令和"));
        d.ImNumber1[1]->SetValue(7);
        // The dialog is left by its own command while the driver still runs. The expectations
        // after it read the ini files, and the reset below makes sure nothing can come from the
        // old dialog's memory.
        d.HandleToolbarCommand(QStringLiteral("ID_戻る"));
    });
    dialog.reset();
    // The options are split over two ini files that use the same section name. data() reads the
    // one of the data file and layout() the one of the layout, so a key written to the wrong file
    // reads as empty here.
    auto data = [&](const char* key) {
        return ZkGlobal::ReadIniString(QStringLiteral("kl_prn_03"), QString::fromUtf8(key), dataIni());
    };
    auto layout = [&](const char* key) {
        return ZkGlobal::ReadIniString(QStringLiteral("kl_prn_03"), QString::fromUtf8(key), layoutIni());
    };
    // An option group is kept as the index of its chosen button, not as the style: style 13 is
    // stored as 12.
    EXPECT_EQ(data("Option1"), QStringLiteral("12"));
    EXPECT_EQ(data("Option2"), QStringLiteral("2"));
    EXPECT_EQ(data("Option8"), QStringLiteral("2"));
    EXPECT_EQ(data("Check2_03"), QStringLiteral("1"));
    EXPECT_EQ(data("Check2_00"), QStringLiteral("0"));
    EXPECT_EQ(data("Check3"), QStringLiteral("1"));
    EXPECT_EQ(data("Check5_01"), QStringLiteral("1"));
    EXPECT_EQ(data("Check6"), QStringLiteral("1"));
    EXPECT_EQ(data("Check9_00"), QStringLiteral("1"));
    EXPECT_EQ(data("Check1_00"), QString());  // the extraction ticks are not kept
    EXPECT_EQ(layout("Check1_06"), QStringLiteral("1"));
    EXPECT_EQ(layout("Check1_08"), QStringLiteral("1"));
    EXPECT_EQ(layout("ImText1_02"), QStringLiteral("一枚目"));
    EXPECT_EQ(layout("ImText1_04"), QStringLiteral("鑑定士協会"));
    EXPECT_EQ(data("Check6"), QStringLiteral("1"));
    // The time point does not lie in the dialog's section. Era name, year and era code each have a
    // section and key of their own.
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("タイトル価格時点"), QStringLiteral("Jiten"), dataIni()),
              QStringLiteral("令和"));
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("タイトル価格年"), QStringLiteral("JitenNen"), dataIni()),
              QStringLiteral("7"));
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("タイトル価格時点№"), QStringLiteral("JitenNo"), dataIni()),
              QStringLiteral("5"));

    // A second dialog on the same files must come up as the first was left, apart from the
    // extraction ticks, which start unticked again.
    dialog = std::make_unique<kl_prn_03>();
    open([&](kl_prn_03& d) {
        EXPECT_TRUE(d.Option1[12]->isChecked());
        EXPECT_FALSE(d.Fram_Sawami->isHidden());
        EXPECT_EQ(d.ImText1[4]->Text(), QStringLiteral("鑑定士協会"));
        EXPECT_TRUE(d.Option2[2]->isChecked());
        EXPECT_TRUE(d.Option3[1]->isChecked());
        EXPECT_TRUE(d.Option5[2]->isChecked());
        EXPECT_TRUE(d.Option7[1]->isChecked());
        EXPECT_TRUE(d.Option8[2]->isChecked());
        EXPECT_FALSE(d.Check1[0]->isChecked());
        EXPECT_TRUE(d.Check1[6]->isChecked());
        EXPECT_TRUE(d.Check1[8]->isChecked());
        EXPECT_TRUE(d.Check2[3]->isChecked());
        EXPECT_TRUE(d.Check3->isChecked());
        EXPECT_TRUE(d.Check5[1]->isChecked());
        EXPECT_TRUE(d.Check6->isChecked());
        EXPECT_TRUE(d.Check9[0]->isChecked());
        EXPECT_EQ(d.ImText1[2]->Text(), QStringLiteral("一枚目"));
        // The stored time point wins over the title record.
        EXPECT_EQ(d.ImText1[0]->Text(), QStringLiteral("令和"));
        EXPECT_EQ(d.ImNumber1[1]->Value(), 7);
        EXPECT_EQ(d.ImNumber1[0]->Value(), 5);
        const pricelist::PriceListOptions o = d.Options();
        // The stored index 12 turns back into style 13, whereas the part below is the plain index
        // of the Option2 button.
        EXPECT_EQ(o.style, 13);
        EXPECT_EQ(o.part, 2);
        EXPECT_TRUE(o.studyRows);
        EXPECT_TRUE(o.style2PriceTitle);
        EXPECT_EQ(o.serial, pricelist::SerialSource::RowNumber);
        EXPECT_EQ(o.useClass, pricelist::UseClassColumn::TaxClass);
        EXPECT_TRUE(o.noOpinion);
        EXPECT_TRUE(o.typedTitle);
        EXPECT_EQ(o.typedTitle1, QStringLiteral("一枚目"));
        // The site-page options of the frame "その他" and the shape ratio.
        EXPECT_TRUE(o.baseFloorArea);
        EXPECT_FALSE(o.bothRatios);
        EXPECT_FALSE(o.noStructure);
        EXPECT_TRUE(o.shapeRatio);
        EXPECT_EQ(o.titleYear, 7);
        d.Check5[2]->setChecked(true);
        d.Option6[1]->setChecked(true);
        d.ImText1[3]->SetText(QStringLiteral("二枚目"));
        // Options() reads the controls at the moment of the call. The first result keeps its
        // values, and a second call is needed to see the three changes made just above.
        const pricelist::PriceListOptions o2 = d.Options();
        EXPECT_TRUE(o2.noStructure);
        EXPECT_FALSE(o2.shapeRatio);
        EXPECT_EQ(o2.typedTitle2, QStringLiteral("二枚目"));
    });
}

TEST_F(Kl03PrintTest, AppraiserLookUps)
{
    // The appraiser's name is written with trailing blanks on purpose; the look-up below must
    // return it without them.
    writeTitle({kChuo, kKita}, QStringLiteral("令和"), 9, QStringLiteral("鑑定一郎  "),
               {{kChuo, QStringLiteral("代表花子")}});
    // The look-up for municipality 12 runs first and the two getters then return what it found.
    // The names of the municipality come three to a line, separated by a full-width comma, so the
    // fourth starts a new line.
    dialog->ZpfGetSikuTanto2(12);
    EXPECT_EQ(dialog->TitleAppraiserName(), QStringLiteral("鑑定一郎"));
    EXPECT_EQ(dialog->MunicipalityAppraiserNames(), QStringLiteral("評価一，評価二，評価三\r\n評価四"));
    EXPECT_EQ(dialog->daihyou_get(1, QStringLiteral("第1分科会")), QStringLiteral("代表花子"));
    // Number and name must both match exactly. A full-width １ in the name finds nothing, and
    // neither does the right name under number 2; both give an empty string rather than an error.
    EXPECT_EQ(dialog->daihyou_get(1, QStringLiteral("第１分科会")), QString());
    EXPECT_EQ(dialog->daihyou_get(2, QStringLiteral("第1分科会")), QString());
}

TEST_F(Kl03PrintTest, RunToPdfWritesOneFilePerMunicipalityAndWarnsOfMissingFiles)
{
    writeTitle({kChuo, kKita, kMinami}, QStringLiteral("令和"), 9, QStringLiteral("鑑定一郎"),
               {{kChuo, QStringLiteral("代表花子")}});
    // Three cases in one run: 中央区 has both files and a short list, 北区 lacks its memo-price file,
    // and 南区 has 12 sites. The gap is in the middle so that the run has to go on past it.
    municipalityWithSites(12, QStringLiteral("中央区"), 3);
    writeSites(13, QStringLiteral("北区"), {Site{QStringLiteral("1")}});  // no memo-price file
    municipalityWithSites(14, QStringLiteral("南区"), 12);
    // Fills the grid without showing the dialog. The ticks and page cells set below need these
    // rows.
    dialog->load_kl_01();
    for (int r = 1; r <= 3; ++r) tick(r);
    dialog->Option1[11]->setChecked(true);  // style 12
    dialog->Check6->setChecked(true);
    dialog->Option2[1]->setChecked(true);
    dialog->ImText1[0]->SetText(QStringLiteral("令和"));
    dialog->ImNumber1[1]->SetValue(8);
    // With columns 6 and 7 both set to 2, the 12 sites of 南区 put out a single page, and it carries
    // the number 2.
    dialog->vaSpread1->SetText(6, 3, vb::Variant(QStringLiteral("2")));
    dialog->vaSpread1->SetText(7, 3, vb::Variant(QStringLiteral("2")));
    // This path is only the pattern for the file names. Each municipality adds its code in three
    // digits before the extension, so 12 gives list_012.pdf.
    kelst::State().PdfOutputPath = path(QStringLiteral("list.pdf"));
    // What the status line says while each finished PDF is offered for opening.
    QStringList statusAtQuestion;
    // The status line changes as the run goes on, so it has to be read while the question is up.
    // Other prompts are passed over, which leaves one entry for each of the two PDFs written.
    ui::script::onMessage([&](const ui::Shown& shown) {
        if (shown.prompt.contains(QStringLiteral("ＰＤＦファイルを作成しました。")))
            statusAtQuestion << dialog->Text1->text();
    });
    dialog->PRN_MAIN(MduPrint_V7::kPdf, 0, false);
    // The pages of a municipality are done when its PDF is offered: nothing says
    // "印刷中" any more.
    EXPECT_EQ(statusAtQuestion, (QStringList{QString(), QString()}));

    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("list_012.pdf"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("list_013.pdf"))));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("list_014.pdf"))));
    // The pattern itself is never written as a file, and after the run the shared path is the
    // pattern again. A path left at the last municipality's file would make the next run build its
    // names on that.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("list.pdf"))));
    EXPECT_EQ(kelst::State().PdfOutputPath, path(QStringLiteral("list.pdf")));
    ASSERT_EQ(pages.size(), 2u);  // 中央区 page 1; 南区 from page 2
    EXPECT_EQ(itemValue(pages[0], QStringLiteral("担当不動産鑑定士")),
              QStringLiteral("評価一，評価二，評価三\r\n評価四"));
    // The printed year is the 8 typed into the dialog, not the 9 of the title record.
    EXPECT_EQ(itemValue(pages[0], QStringLiteral("年度A")), QStringLiteral("令和8"));
    EXPECT_EQ(itemValue(pages[1], QStringLiteral("市区町村")), QStringLiteral("南区"));
    EXPECT_EQ(itemValue(pages[1], QStringLiteral("頁")), QStringLiteral("2"));
    const auto prompts = ui::script::prompts();
    EXPECT_NE(std::find(prompts.begin(), prompts.end(), QStringLiteral("北区のメモ価格ファィルが存在しません！")),
              prompts.end());
    EXPECT_EQ(
        std::count_if(prompts.begin(), prompts.end(),
                      [](const QString& p) { return p.contains(QStringLiteral("ＰＤＦファイルを作成しました。")); }),
        2);
    EXPECT_EQ(dialog->Text1->text(), QStringLiteral("印刷終了しました！"));
    EXPECT_EQ(dialog->CSMeter1->value(), 0);
    // The typed year is kept although this dialog was neither shown nor closed.
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("タイトル価格年"), QStringLiteral("JitenNen"), dataIni()),
              QStringLiteral("8"));
}

// Where no trash takes the earlier PDFs of the municipalities, one question names
// them all before the first is written: いいえ leaves both as they were and prints
// nothing; はい writes both with no second question.
TEST_F(Kl03PrintTest, ARunToPdfAsksOnceForEveryEarlierFileNoTrashTakes)
{
    writeTitle({kChuo, kMinami}, QStringLiteral("令和"), 9, QStringLiteral("鑑定一郎"), {});
    municipalityWithSites(12, QStringLiteral("中央区"), 3);
    municipalityWithSites(14, QStringLiteral("南区"), 3);
    dialog->load_kl_01();
    for (int r = 1; r <= 2; ++r) tick(r);
    dialog->Option1[11]->setChecked(true);  // style 12
    const QString chuo = path(QStringLiteral("list_012.pdf"));
    const QString minami = path(QStringLiteral("list_014.pdf"));
    // The earlier files hold known text that is no PDF. Unchanged bytes then prove that a file was
    // left alone, and a readable page count proves that it was replaced.
    ASSERT_TRUE(testsupport::writeBytes(chuo, "earlier 中央区"));
    ASSERT_TRUE(testsupport::writeBytes(minami, "earlier 南区"));
    // This object must stay in scope for both passes, since the question is expected only while no
    // trash takes the files. A failed set-up ends the test here.
    testsupport::TrashTakesNothing away(appFolder(), testsupport::NoTrash::None);
    ASSERT_TRUE(away.ok());
    const QString question = testsupport::permanentDeletionQuestion({chuo, minami});
    // いいえ has to come first: it needs the earlier files still in place to show that they are
    // untouched, and はい replaces them.
    for (const int answer : {ui::vbNo, ui::vbYes}) {
        SCOPED_TRACE(answer == ui::vbNo ? "いいえ" : "はい");
        // The rows are ticked again so that both passes start alike, whatever the run before did
        // to the ticks.
        for (int r = 1; r <= 2; ++r) tick(r);
        // The prompts of the pass before are dropped before the answer is set; otherwise the
        // question would be counted twice in the second pass.
        ui::script::reset();
        ui::script::answer(answer);
        kelst::State().PdfOutputPath = path(QStringLiteral("list.pdf"));
        dialog->PRN_MAIN(MduPrint_V7::kPdf, 0, false);
        const auto prompts = ui::script::prompts();
        EXPECT_EQ(std::count(prompts.begin(), prompts.end(), question), 1);
        // front() must not be called on an empty list, so the test stops here if nothing was said.
        ASSERT_FALSE(prompts.empty());
        EXPECT_EQ(prompts.front(), question);
        EXPECT_EQ(kelst::State().PdfOutputPath, path(QStringLiteral("list.pdf")));
        if (answer == ui::vbNo) {
            // After いいえ the question is the only prompt. After はい others may follow it, so there
            // only its count and its first place are checked.
            EXPECT_EQ(prompts.size(), 1u);
            EXPECT_EQ(testsupport::readBytes(chuo), QByteArray("earlier 中央区"));
            EXPECT_EQ(testsupport::readBytes(minami), QByteArray("earlier 南区"));
        } else {
            EXPECT_GE(testsupport::pdfPageCount(chuo), 1);
            EXPECT_GE(testsupport::pdfPageCount(minami), 1);
        }
    }
}

// A missing form stops the municipality that needs it, not the run: the next
// municipality is printed as far as it goes, and the end of the run names the
// missing form once and the municipalities it left out.
TEST_F(Kl03PrintTest, AMissingFormDoesNotEndTheRunAndIsNamedAtTheEnd)
{
    writeTitle({kChuo, kMinami});
    municipalityWithSites(12, QStringLiteral("中央区"), 3);
    municipalityWithSites(14, QStringLiteral("南区"), 3);
    // Only the form of the site pages goes. The list form stays, so each municipality can print
    // one page before it is stopped.
    QFile::remove(path(QStringLiteral("Cor_V8/kl_03_12.crf")));  // the site pages of style 1
    dialog->load_kl_01();
    tick(1);
    tick(2);
    dialog->Option1[0]->setChecked(true);
    dialog->PRN_MAIN(MduPrint_V7::kPrinter, 0, false);
    // Each municipality put out its list page before its site page found no form.
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(itemValue(pages[0], QStringLiteral("市区町村")), QStringLiteral("中央区"));
    EXPECT_EQ(itemValue(pages[1], QStringLiteral("市区町村")), QStringLiteral("南区"));
    const auto prompts = ui::script::prompts();
    ASSERT_EQ(prompts.size(), 1u);  // one message, at the end
    // Two municipalities missed the form, yet its name may stand only once in the message, while
    // both municipalities are listed after each other in print order.
    EXPECT_EQ(prompts[0].count(QStringLiteral("kl_03_12.crf")), 1);
    EXPECT_TRUE(prompts[0].contains(QStringLiteral("中央区、南区"))) << prompts[0].toStdString();

    // With the list form missing too nothing prints; both forms are named.
    pages.clear();
    ui::script::reset();
    QFile::remove(path(QStringLiteral("Cor_V8/kl_03_11.crf")));
    dialog->PRN_MAIN(MduPrint_V7::kPrinter, 0, false);
    EXPECT_TRUE(pages.empty());
    const auto again = ui::script::prompts();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_TRUE(again[0].contains(QStringLiteral("kl_03_11.crf")));
    EXPECT_FALSE(again[0].contains(QStringLiteral("kl_03_12.crf")));  // never reached
    // A run that printed nothing leaves the status line empty instead of saying that printing has
    // ended.
    EXPECT_EQ(dialog->Text1->text(), QString());
}

TEST_F(Kl03PrintTest, NothingTickedAndNoRowKind)
{
    writeTitle({kChuo});
    dialog->load_kl_01();
    dialog->PRN_MAIN(MduPrint_V7::kPrinter, 0, false);
    dialog->PRN_MAIN2(MduPrint_V7::kPrinter);
    // Neither a row kind nor a municipality is ticked at this point, but only the row kind is
    // asked for: that check comes first and ends the command.
    dialog->CSCmdBtn1_Click(5);
    EXPECT_EQ(ui::script::prompts(), (std::vector<QString>{QStringLiteral("印刷したい市区町村に印をつけて下さい。"),
                                                           QStringLiteral("印刷したい市区町村に印をつけて下さい。"),
                                                           QStringLiteral("印刷したい区分に印をつけて下さい！")}));
    // The PDF command says that nothing is ticked before asking for the file.
    ui::script::reset();
    // A path stands ready, so a file dialog that did open would be answered. The empty dialog list
    // below then shows that the command stopped before asking for one.
    ui::script::answerPath(path(QStringLiteral("price.pdf")));
    dialog->HandleToolbarCommand(QStringLiteral("ID_PDF出力"));
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("印刷したい市区町村に印をつけて下さい。")});
    EXPECT_TRUE(ui::script::dialogs().empty());
    // Both grid buttons tick only the municipalities.
    dialog->CSCmdBtn1_Click(1);
    EXPECT_EQ(cell(1, 1), QStringLiteral("1"));
    for (QCheckBox* c : dialog->Check2) EXPECT_FALSE(c->isChecked());
    // Button 3 is the counterpart for the row kinds and ticks all of them. Button 2 after it takes
    // the municipality ticks away again, writing "0" rather than emptying the cell.
    dialog->CSCmdBtn1_Click(3);
    for (QCheckBox* c : dialog->Check2) EXPECT_TRUE(c->isChecked());
    dialog->CSCmdBtn1_Click(2);
    EXPECT_EQ(cell(1, 1), QStringLiteral("0"));
}

TEST_F(Kl03PrintTest, RowKindPrintHandsTheConditionToTheStudyList)
{
    std::vector<pricelist::MunicipalityReportCall> calls;
    // The study list is replaced by a recorder, so the test sees what is handed over without
    // printing. The recorder holds a reference to the local vector and must not outlive this test.
    pricelist::OtherReports().studyPriceList = [&](const pricelist::MunicipalityReportCall& c) {
        calls.push_back(c);
        return 1;
    };
    writeTitle({kChuo, kMinami});
    municipalityWithSites(12, QStringLiteral("中央区"), 1);
    municipalityWithSites(14, QStringLiteral("南区"), 1);
    // Only 中央区 gets a study file. 南区 is ticked as well and must lead to a warning instead of a
    // call.
    writeStudy(12, QStringLiteral("中央区"), {});
    dialog->load_kl_01();
    tick(1);
    tick(2);
    dialog->Check2[0]->setChecked(true);
    dialog->Check2[8]->setChecked(true);
    dialog->CSCmdBtn1_Click(6);
    // The shared hook is emptied before the first ASSERT, because a failing ASSERT leaves the test
    // at once and would leave the recorder behind with a dangling reference.
    pricelist::OtherReports() = {};
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].style, 12);
    EXPECT_EQ(calls[0].kind, MduPrint_V7::kPreview);
    // Each ticked row kind becomes one comparison and they are joined by OR: index 0 gives
    // '●公示地同一' and index 8 '主要接点'. The text is compared exactly, blanks and brackets included.
    EXPECT_EQ(calls[0].rowKindFilter,
              QStringLiteral("(( 主テーブル.行種別='●公示地同一') OR ( 主テーブル.行種別='主要接点'))"));
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("南区の検討対象価格ファィルが存在しません！"));
}

// The review list of a 南区 site looked at once and closed as it opened: its first
// close made 南区's file, so the row-kind print finds it and hands 南区 on too.
TEST_F(Kl03PrintTest, AReviewListLookedAtOnceIsFoundByTheRowKindPrint)
{
    std::vector<pricelist::MunicipalityReportCall> calls;
    pricelist::OtherReports().studyPriceList = [&](const pricelist::MunicipalityReportCall& c) {
        calls.push_back(c);
        return 1;
    };
    writeTitle({kChuo, kMinami});
    municipalityWithSites(12, QStringLiteral("中央区"), 1);
    municipalityWithSites(14, QStringLiteral("南区"), 1);
    writeStudy(12, QStringLiteral("中央区"), {});
    {
        // The review window lives in a block of its own, so it is closed and destroyed before the
        // print looks for the file.
        kl_03_san review;
        review.Prepare({14, QStringLiteral("南区"), QStringLiteral("中央"), 1, 0});
        review.show();
        review.close();
    }
    // Whatever the review window may have said is dropped, so the check at the end looks only at
    // the prompts of the print.
    ui::script::reset();
    dialog->load_kl_01();
    tick(1);
    tick(2);
    dialog->Check2[0]->setChecked(true);
    dialog->CSCmdBtn1_Click(6);
    pricelist::OtherReports() = {};
    ASSERT_EQ(calls.size(), 2u);
    for (const QString& said : ui::script::prompts())
        EXPECT_FALSE(said.contains(QStringLiteral("検討対象価格ファィルが存在しません"))) << said.toStdString();
}

TEST_F(Kl03PrintTest, ExtractionPrintGathersKeyAndRepresentativeSites)
{
    writeTitle({kChuo, kKita, kMinami});
    // Prices are 50000 for A, 90000 for B and 70000 for C, so the highest price is neither the
    // first nor the last site. B is left out of the group file, and so can only come from its
    // price.
    writeSites(12, QStringLiteral("中央区"),
               {Site{QStringLiteral("A")}, Site{QStringLiteral("B")}, Site{QStringLiteral("C")}});
    writePrices(12, QStringLiteral("中央区"),
                {Price{QStringLiteral("A"), 0, 0, 50000}, Price{QStringLiteral("B"), 0, 0, 90000},
                 Price{QStringLiteral("C"), 0, 0, 70000}});
    Site a{QStringLiteral("A")}, c{QStringLiteral("C")};
    a.serial = 2;  // group codes: C first, then A
    c.serial = 1;
    writeGroups(12, QStringLiteral("中央区"), {{a, 3}, {c, 2}});
    writeSites(14, QStringLiteral("南区"), {Site{QStringLiteral("S")}});
    writePrices(14, QStringLiteral("南区"), {Price{QStringLiteral("S"), 0, 0, 1000}});  // no group file
    dialog->load_kl_01();
    tick(1);
    // Row 2, 北区, stays unticked and must not show up in the gathered sites or in a warning.
    tick(3);
    for (int i = 0; i < 3; ++i) dialog->Check1[i]->setChecked(true);
    dialog->PRN_MAIN2(MduPrint_V7::kPrinter);

    grid::SpreadGrid* g = dialog->vaSpread2;
    ASSERT_EQ(g->MaxRows(), 4);
    // The order is B by its price, then C and A from the group file in the order of their codes,
    // then S as the only site of 南区. S is gathered although its municipality has no group file:
    // that gives a warning but does not drop the price part.
    EXPECT_EQ(cellText(g, 3, 1), QStringLiteral("B"));  // the highest price
    EXPECT_EQ(cellText(g, 9, 1), QStringLiteral("1"));
    EXPECT_EQ(cellText(g, 3, 2), QStringLiteral("C"));
    EXPECT_EQ(cellText(g, 9, 2), QStringLiteral("2"));
    EXPECT_EQ(cellText(g, 3, 3), QStringLiteral("A"));
    EXPECT_EQ(cellText(g, 9, 3), QStringLiteral("3"));
    EXPECT_EQ(cellText(g, 3, 4), QStringLiteral("S"));
    EXPECT_EQ(cellText(g, 6, 4), QStringLiteral("4"));  // numbered across municipalities
    EXPECT_EQ(cellText(g, 11, 4), QStringLiteral("第1分科会"));
    EXPECT_EQ(ui::script::prompts(),
              std::vector<QString>{QStringLiteral("南区の標準宅地群調書ファィルが存在しません！")});
    // One job of style 2: list and site page of the four sites.
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_NE(drawn(pages[0], QStringLiteral("(基準宅地)")), nullptr);
    EXPECT_NE(drawn(pages[0], QStringLiteral("(大代表)")), nullptr);
    EXPECT_NE(drawn(pages[0], QStringLiteral("(代表)")), nullptr);
    EXPECT_NE(drawn(pages[0], QStringLiteral("南区")), nullptr);
    EXPECT_EQ(dialog->Text1->text(), QStringLiteral("印刷終了しました！"));

    // Nothing asked for: no job, the no-data warning.
    ui::script::reset();
    pages.clear();
    // The municipalities remain ticked; only the three extraction ticks go. No site is gathered
    // then, and the missing group file of 南区 is no longer mentioned because nothing asks for it.
    for (int i = 0; i < 3; ++i) dialog->Check1[i]->setChecked(false);
    dialog->PRN_MAIN2(MduPrint_V7::kPrinter);
    EXPECT_TRUE(pages.empty());
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("南区の印刷対象データは存在しません！")});
    EXPECT_EQ(dialog->Text1->text(), QString());
}

TEST_F(Kl03PrintTest, RenumberingInSiteKeyOrder)
{
    writeTitle({kChuo, kKita, kMinami});
    // Site numbers are text, so "10" sorts before "2". The three sites tell this order apart from
    // a numeric one: "10" must get 2 and "2" must get 3.
    writeSites(12, QStringLiteral("中央区"),
               {Site{QStringLiteral("1")}, Site{QStringLiteral("10")}, Site{QStringLiteral("2")}});
    // This site starts with number 9, which shows whether the cancelled command left it alone.
    writeSites(14, QStringLiteral("南区"),
               {Site{QStringLiteral("x"), 0, 0, QString(), QStringLiteral("Ｑ"), QString(), QStringLiteral("山"), 9}});
    dialog->load_kl_01();
    tick(1);
    tick(2);  // no site file: skipped
    tick(3);
    // Reads the numbers from the site file afresh on each call, sorted by site number, and closes
    // the database again before the next command writes to it.
    auto numbers = [&](double m) {
        std::vector<std::pair<QString, double>> out;
        auto db = jet::OpenDatabase(file(m, "h"));
        auto rs =
            db->OpenRecordset(QStringLiteral("SELECT * FROM 主テーブル ORDER BY 標準宅地番号"), jet::dbOpenSnapshot);
        for (; !rs->IsEOF(); rs->MoveNext())
            out.emplace_back(rs->Value(QStringLiteral("標準宅地番号")).toText(),
                             rs->Value(QStringLiteral("整理番号")).numberValue());
        db->Close();
        return out;
    };
    // The cancel serves the first click only. The second click asks again, gets the default answer
    // and goes through.
    ui::script::answer(ui::vbCancel);
    dialog->CSCmdBtn1_Click(9);
    EXPECT_EQ(numbers(14)[0].second, 9);
    dialog->CSCmdBtn1_Click(9);
    using V = std::vector<std::pair<QString, double>>;
    EXPECT_EQ(numbers(12), (V{{"1", 1}, {"10", 2}, {"2", 3}}));
    // Numbering starts again at 1 in each municipality, so the 9 of the only site here becomes 1.
    // The extraction print, by contrast, counts on across municipalities.
    EXPECT_EQ(numbers(14), (V{{"x", 1}}));
    EXPECT_EQ(dialog->Text1->text(), QStringLiteral("処理は終了しました。"));
    // Button 10 sets the numbers back to 0. The renumbering after it must give the same result
    // from zeros as it did before.
    dialog->CSCmdBtn1_Click(10);
    EXPECT_EQ(numbers(12), (V{{"1", 0}, {"10", 0}, {"2", 0}}));
    dialog->CSCmdBtn1_Click(9);
    EXPECT_EQ(numbers(12), (V{{"1", 1}, {"10", 2}, {"2", 3}}));
    EXPECT_EQ(ui::script::prompts().front(), QStringLiteral("自動的に整理番号を振っても良いですか？"));
}

TEST_F(Kl03PrintTest, TheMemoPriceWindowOpensTheDialogFromItsPrintCommand)
{
    int opened = 0;
    // A counter is registered in place of the real dialog, so the command can be tested without a
    // modal window. It refers to a local variable and is unregistered before the test ends.
    app::RegisterWorkWindow(QStringLiteral("kl_prn_03"), [&] { ++opened; });
    {
        kl_03 window;
        QAction* print = window.findChild<QAction*>(QStringLiteral("ID_メモ価格印刷"));
        ASSERT_NE(print, nullptr);
        EXPECT_TRUE(print->isEnabled());
        EXPECT_FALSE(window.findChild<QAction*>(QStringLiteral("ID_部分印刷"))->isEnabled());
        window.HandleToolbarCommand(QStringLiteral("ID_メモ価格印刷"));
        // Opening the print dialog must not mark the memo prices as changed.
        EXPECT_EQ(window.MemoPriceDirty(), 0);
    }
    app::UnregisterWorkWindow(QStringLiteral("kl_prn_03"));
    EXPECT_EQ(opened, 1);
}

TEST_F(Kl03PrintTest, EraCodesFromThePickListAndTheDefaultTimePoint)
{
    writeEraCodes({{4, QStringLiteral("平成")}, {5, QStringLiteral("令和")}});
    writeTitle({kChuo}, QStringLiteral("令和"), 9);
    open([&](kl_prn_03& d) {
        // 令和9 gives 1 January 令和8 with the code of 令和.
        EXPECT_EQ(d.ImText1[0]->Text(), QStringLiteral("令和"));
        EXPECT_EQ(d.ImNumber1[1]->Value(), 8);
        EXPECT_EQ(d.ImNumber1[0]->Value(), 5);
        // Entering the code field lists the eras; a click takes one.
        d.ImNumber1[0]->setFocus();
        // The signal is sent by hand, so the list does not depend on the window really having the
        // focus.
        Q_EMIT d.ImNumber1[0]->GotFocus();
        ASSERT_EQ(d.List1->count(), 2);
        // The code is right-aligned to five characters before the bar: four blanks and the 4.
        EXPECT_EQ(d.List1->item(0)->text(), QStringLiteral("    4|平成"));
        EXPECT_FALSE(d.List1->isHidden());
        d.List1->setCurrentRow(0);
        // The click sets both fields, code 4 and its name, and puts the list away.
        Q_EMIT d.List1->itemClicked(d.List1->item(0));
        EXPECT_TRUE(d.List1->isHidden());
        EXPECT_EQ(d.ImNumber1[0]->Value(), 4);
        EXPECT_EQ(d.ImText1[0]->Text(), QStringLiteral("平成"));
        // Enter on a typed code looks its name up; a code not in the table empties it
        // and is said.
        Q_EMIT d.ImNumber1[0]->GotFocus();
        d.ImNumber1[0]->SetValue(5);
        testsupport::key(d.ImNumber1[0], Qt::Key_Return, QStringLiteral("\r"));
        EXPECT_EQ(d.ImText1[0]->Text(), QStringLiteral("令和"));
        Q_EMIT d.ImNumber1[0]->GotFocus();
        d.ImNumber1[0]->SetValue(9);
        ui::script::reset();
        testsupport::key(d.ImNumber1[0], Qt::Key_Return, QStringLiteral("\r"));
        EXPECT_EQ(d.ImText1[0]->Text(), QString());
        EXPECT_EQ(ui::script::prompts(),
                  std::vector<QString>{QStringLiteral("和暦コード「9」は和暦マスタに登録されていません。")});
        // A known code is put back before the dialog is left, since an unknown one keeps it from
        // closing.
        d.ImNumber1[0]->SetValue(5);
        testsupport::key(d.ImNumber1[0], Qt::Key_Return, QStringLiteral("\r"));
    });
}

// The era code typed over the one shown and left by Tab, Enter, a click on the year or a
// print command right after: the era's own name is shown and is the printed time
// point. A code the era master does not hold is said, empties the name, keeps every
// print and the close from running, and nothing of it is kept.
TEST_F(Kl03PrintTest, TheEraCodeIsNamedHoweverItIsLeftAndAnUnknownOnePrintsAndKeepsNothing)
{
    writeEraCodes({{4, QStringLiteral("平成")}, {5, QStringLiteral("令和")}});
    writeTitle({kChuo}, QStringLiteral("令和"), 9);
    const QString unknown = QStringLiteral("和暦コード「9」は和暦マスタに登録されていません。");
    const QString untickedBox = QStringLiteral("印刷したい市区町村に印をつけて下さい。");
    // The time point kept by an earlier close.
    ZkGlobal::WriteIniString(QStringLiteral("タイトル価格時点№"), QStringLiteral("JitenNo"), dataIni(),
                             QStringLiteral("5"));
    ZkGlobal::WriteIniString(QStringLiteral("タイトル価格時点"), QStringLiteral("Jiten"), dataIni(),
                             QStringLiteral("令和"));
    open([&](kl_prn_03& d) {
        // Here real focus changes are tested, so the window is made active; the keys below go to
        // whatever widget has the focus.
        d.activateWindow();
        QApplication::setActiveWindow(&d);
        // Types one digit as a user would. The old code is selected first so the digit replaces
        // it, since 4 typed behind 5 would give 54. Only codes 0 to 9 work, because the key is
        // computed from Key_0. A failing ASSERT leaves just this lambda, not the test.
        auto typeCode = [&](int code) {
            d.ImNumber1[0]->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            d.ImNumber1[0]->selectAll();
            testsupport::key(d.ImNumber1[0], Qt::Key_0 + code, QString::number(code));
            ASSERT_EQ(d.ImNumber1[0]->Value(), code);
        };
        // Leaves the code field in one of four ways; any name other than the first three stands
        // for the print command, which is triggered without moving the focus first. The event
        // rounds let work that was queued by the change of focus finish before anything is
        // checked.
        auto leave = [&](const std::string& how) {
            QWidget* keys = QApplication::focusWidget();
            if (how == "Tab") testsupport::key(keys, Qt::Key_Tab);
            else if (how == "Enter") testsupport::key(keys, Qt::Key_Return, QStringLiteral("\r"));
            else if (how == "click") testsupport::clickInto(d.ImNumber1[1]);
            else d.SSActiveToolBars1->findChild<QAction*>(QStringLiteral("ID_プレビュー"))->trigger();
            for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        };
        for (const char* how : {"Tab", "Enter", "click", "command"}) {
            SCOPED_TRACE(how);
            d.List1->hide();
            // Each pass first goes back to 5 and 令和. Without that, the 平成 of the pass before would
            // still be there and the check would pass even if leaving the field did nothing.
            typeCode(5);
            leave("Tab");
            ASSERT_EQ(d.ImText1[0]->Text(), QStringLiteral("令和"));
            ui::script::reset();
            typeCode(4);
            leave(how);
            EXPECT_EQ(d.ImText1[0]->Text(), QStringLiteral("平成"));
            EXPECT_EQ(d.Options().titleEra, QStringLiteral("平成"));
            // The command ran once the era was taken (and found nothing ticked).
            EXPECT_EQ(ui::script::prompts(),
                      std::string(how) == "command" ? std::vector<QString>{untickedBox} : std::vector<QString>{});
        }

        // The whole ini file is taken as bytes once the known codes are done. Every later
        // comparison then shows a change to any key, not only to the time point.
        const QByteArray kept = testsupport::readBytes(dataIni());
        for (const char* how : {"Tab", "Enter", "click", "command"}) {
            SCOPED_TRACE(how);
            ui::script::reset();
            typeCode(9);
            leave(how);
            // Exactly one prompt is expected for each way of leaving. For the command this also
            // means that the print stopped there, as otherwise the prompt about unticked
            // municipalities would follow.
            EXPECT_EQ(ui::script::prompts(), std::vector<QString>{unknown});
            EXPECT_EQ(d.ImText1[0]->Text(), QString());
            // A print right after says it again and prints nothing; the close is refused.
            ui::script::reset();
            d.SSActiveToolBars1->findChild<QAction*>(QStringLiteral("ID_プレビュー"))->trigger();
            EXPECT_EQ(ui::script::prompts(), std::vector<QString>{unknown});
            ui::script::reset();
            // The close is tried while the code is still unknown: it repeats the message, leaves
            // the dialog visible and writes nothing.
            d.HandleToolbarCommand(QStringLiteral("ID_戻る"));
            EXPECT_EQ(ui::script::prompts(), std::vector<QString>{unknown});
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(testsupport::readBytes(dataIni()), kept);
        }
        // Ends on a known code so that the dialog can close. It differs from the stored 5, so the
        // values read afterwards must come from this close.
        typeCode(4);
        leave("Tab");
    });
    dialog.reset();
    // Closed with 平成: that time point is kept.
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("タイトル価格時点№"), QStringLiteral("JitenNo"), dataIni()),
              QStringLiteral("4"));
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("タイトル価格時点"), QStringLiteral("Jiten"), dataIni()),
              QStringLiteral("平成"));
}

TEST_F(Kl03PrintTest, BothFilesMissingGiveTwoWarningsInOrder)
{
    // 北区 gets neither file. The run checks for both before giving up on a municipality, so the
    // user learns of the two gaps at once, site file first.
    writeTitle({kKita});
    dialog->load_kl_01();
    tick(1);
    dialog->PRN_MAIN(MduPrint_V7::kPrinter, 0, false);
    EXPECT_EQ(ui::script::prompts(), (std::vector<QString>{QStringLiteral("北区の標準宅地調書ファィルが存在しません！"),
                                                           QStringLiteral("北区のメモ価格ファィルが存在しません！")}));
    EXPECT_TRUE(pages.empty());
    EXPECT_EQ(dialog->Text1->text(), QString());
}

TEST_F(Kl03PrintTest, PreviewShowsEachMunicipalityInItsOwnWindow)
{
    writeTitle({kChuo, kMinami});
    municipalityWithSites(12, QStringLiteral("中央区"), 11);
    municipalityWithSites(14, QStringLiteral("南区"), 2);
    dialog->load_kl_01();
    tick(1);
    tick(2);
    dialog->Option2[1]->setChecked(true);
    // The count runs on over the whole program, so only the difference belongs to this run: one
    // window for each municipality, not one for each page.
    const int shownBefore = ui::modal::shownCount();
    dialog->PRN_MAIN(MduPrint_V7::kPreview, 0, false);
    EXPECT_EQ(ui::modal::shownCount() - shownBefore, 2);
    // The 11 sites of 中央区 take two pages and the 2 sites of 南区 one. That makes pages[1] the second
    // page of 中央区 and pages[2] the first of 南区.
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(itemValue(pages[1], QStringLiteral("頁")), QStringLiteral("2"));
    EXPECT_EQ(itemValue(pages[2], QStringLiteral("市区町村")), QStringLiteral("南区"));
    EXPECT_EQ(dialog->Text1->text(), QStringLiteral("印刷終了しました！"));
}

}  // namespace

}  // namespace kl_prn_03_test
