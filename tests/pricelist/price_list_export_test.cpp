// The price list written into a spreadsheet, read back by openpyxl: the values of a
// site's row, the price headings of the time point, the site-number variants, the
// table's lines for 1, 9, 10 and 12 sites, the options, and what a cancelled save or
// an empty municipality leaves; the memo-price print dialog's command runs it for
// every ticked municipality.

#include "no_trash.h"
#include "own_trash.h"
#include "pricelist_fixture.h"
#include "xlsx_reader.h"

#include "common/settings_files.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/file_dialog.h"
#include "pricelist/kl_prn_03.h"
#include "pricelist/price_list_export.h"
#include "pricelist/print_run.h"
#include "print/print_job_state.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QProgressBar>
#include <QRadioButton>
#include <QToolBar>

#include <gtest/gtest.h>

#include <optional>

namespace price_list_export_test {

namespace {

using namespace pricelistfixture;
using pricelist::SerialSource;
using pricelist::UseClassColumn;

const Municipality kChuo{12, QStringLiteral("中央区"), 1, QStringLiteral("第1分科会"), {}};
const Municipality kKita{13, QStringLiteral("北区"), 0, QStringLiteral("第2分科会"), {}};

class PriceListExportTest : public PriceListTest {
protected:
    void SetUp() override
    {
        PriceListTest::SetUp();
        if (!testsupport::OpenpyxlAvailable()) GTEST_SKIP() << "python3-openpyxl is not installed";
    }
    void timePoint(const QString& era, const QString& year)
    {
        ZkGlobal::WriteIniString(QStringLiteral("タイトル価格時点"), QStringLiteral("Jiten"), dataIni(), era);
        ZkGlobal::WriteIniString(QStringLiteral("タイトル価格年"), QStringLiteral("JitenNen"), dataIni(), year);
    }
    // Exports municipality 12 and saves it as out.xlsx; the result of the export.
    int exportChuo(UseClassColumn useClass = UseClassColumn::Print, SerialSource serial = SerialSource::Position)
    {
        ui::script::answerPath(out());
        kl_print::PriceListExportCaller caller;
        caller.workGrid = &grid;
        caller.meter = &meter;
        caller.useClass = useClass;
        caller.serial = serial;
        return kl_print::ExportAppraisalPriceList(caller, 12, QStringLiteral("中央区"));
    }
    QString out() const { return path(QStringLiteral("out.xlsx")); }
    testsupport::XlsxSheet read() const { return testsupport::XlsxSheet(out(), QStringLiteral("様式")); }
    static QString at(const char* column, int row) { return QString::fromLatin1(column) + QString::number(row); }

    grid::SpreadGrid grid;
    QProgressBar meter;
};

TEST_F(PriceListExportTest, ASitesRowCarriesItsRecordAndPrices)
{
    timePoint(QStringLiteral("令和"), QStringLiteral("4"));
    Site s{QStringLiteral("中央"),
           7,
           0,
           QStringLiteral("本町一丁目1番2"),
           QStringLiteral("住宅"),
           QStringLiteral("併用"),
           QStringLiteral("鑑定太郎"),
           5};
    s.fields = {
        {QStringLiteral("道路幅員"), vb::Variant(6.0)},
        {QStringLiteral("道路舗装"), vb::Variant(QStringLiteral("舗装"))},
        {QStringLiteral("道路種別"), vb::Variant(QStringLiteral("市道"))},
        {QStringLiteral("道路系統"), vb::Variant(QStringLiteral("準幹線"))},
        {QStringLiteral("最寄駅"), vb::Variant(QStringLiteral("三宮"))},
        {QStringLiteral("最寄駅m"), vb::Variant(1250.0)},
        {QStringLiteral("最寄バス停"), vb::Variant(QStringLiteral("本町"))},
        {QStringLiteral("最寄バス停m"), vb::Variant(0.0)},
        {QStringLiteral("上水道"), vb::Variant(QStringLiteral("有"))},
        {QStringLiteral("下水道"), vb::Variant(QStringLiteral("無"))},
        {QStringLiteral("都市ガス"), vb::Variant(QStringLiteral("有"))},
        {QStringLiteral("区域"), vb::Variant(QStringLiteral("市街化区域"))},
        {QStringLiteral("用途地域"), vb::Variant(QStringLiteral("１住"))},
        {QStringLiteral("指定建ぺい率"), vb::Variant(60.0)},
        {QStringLiteral("指定容積率"), vb::Variant(1000.0)},
        {QStringLiteral("標準規模"), vb::Variant(165.5)},
        {QStringLiteral("標準形状"), vb::Variant(QStringLiteral("長方形"))},
        {QStringLiteral("標準間口"), vb::Variant(10.5)},
        {QStringLiteral("標準奥行"), vb::Variant(0.0)},
        {QStringLiteral("標準高低差区分"), vb::Variant(QStringLiteral("高低差"))},
        {QStringLiteral("標準高低差1"), vb::Variant(1.0)},
        {QStringLiteral("標準高低差2"), vb::Variant(2.5)},
        {QStringLiteral("標準高低差"), vb::Variant(QStringLiteral("高"))},
        {QStringLiteral("標準接面関係"), vb::Variant(QStringLiteral("中間画地"))},
        {QStringLiteral("標準標準的使用"), vb::Variant(QStringLiteral("戸建住宅"))},
        {QStringLiteral("対象規模"), vb::Variant(1234.5)},
        {QStringLiteral("対象形状"), vb::Variant(QStringLiteral("台形"))},
        {QStringLiteral("対象間口"), vb::Variant(12.0)},
        {QStringLiteral("対象奥行"), vb::Variant(20.25)},
        {QStringLiteral("対象高低差区分"), vb::Variant(QStringLiteral("等高"))},
        {QStringLiteral("対象接面関係"), vb::Variant(QStringLiteral("角地"))},
        {QStringLiteral("対象利用現況"), vb::Variant(QStringLiteral("住宅"))},
        {QStringLiteral("対象最有効使用"), vb::Variant(QStringLiteral("戸建住宅地"))},
    };
    writeSites(12, QStringLiteral("中央区"), {s});
    writePrices(
        12, QStringLiteral("中央区"),
        {Price{QStringLiteral("中央"), 7, 0, 120000, 118000, 121000, 119000, 101.7, 101.6, QStringLiteral("横ばい")}});

    ASSERT_EQ(exportChuo(), 1);
    const auto x = read();
    ASSERT_TRUE(x.ok()) << x.error().toStdString();
    const std::vector<std::pair<const char*, QJsonValue>> expected = {
        {"A6", 1},
        {"B6", QStringLiteral("中央\n7")},
        {"C6", QStringLiteral("本町一丁目1番2")},
        {"D6", QStringLiteral("住宅")},
        {"E6", 120000},
        {"F6", 118000},
        {"G6", 121000},
        {"H6", 119000},
        {"I6", 101.7},
        {"J6", 101.6},
        {"K6", QStringLiteral("横ばい")},
        {"L6", QStringLiteral("6ｍ")},
        {"M6", QStringLiteral("舗装")},
        {"N6", QStringLiteral("市道")},
        {"O6", QStringLiteral("準幹線")},
        {"P6", QStringLiteral("三宮\n1.25 ㎞")},
        {"Q6", QStringLiteral("本町\n")},  // a distance of 0: nothing after the line break
        // (The sheet's line break within a cell stands for the CR LF written.)
        {"R6", QStringLiteral("有")},
        {"S6", QStringLiteral("無")},
        {"T6", QStringLiteral("有")},
        {"U6", QStringLiteral("市街化区域")},
        {"V6", QStringLiteral("１住")},
        {"W6", QStringLiteral("60")},
        {"X6", QStringLiteral("1,000")},
        {"Y6", QStringLiteral("165.50")},
        {"Z6", QStringLiteral("長方形")},
        {"AA6", QStringLiteral("10.5")},
        {"AC6", QStringLiteral("高低差 ( 1 ～ 2.5 m 高)")},
        {"AD6", QStringLiteral("中間画地")},
        {"AE6", QStringLiteral("戸建住宅")},
        {"AF6", QStringLiteral("1,234.50")},
        {"AG6", QStringLiteral("台形")},
        {"AH6", QStringLiteral("12")},
        {"AI6", QStringLiteral("20.25")},
        {"AJ6", QStringLiteral("等高")},
        {"AK6", QStringLiteral("角地")},
        {"AL6", QStringLiteral("住宅")},
        {"AM6", QStringLiteral("戸建住宅地")},
        {"AN6", QStringLiteral("中央\n7")},
        {"AO6", 1},
        {"AP6", QStringLiteral("鑑定太郎")},
        // The price headings pair A and C with the time point, B and D with three
        // years before it, in that date's own era.
        {"E5", QStringLiteral("令和4年1月1日\nA")},
        {"F5", QStringLiteral("平成31年1月1日\nB")},
        {"G5", QStringLiteral("令和4年1月1日\nC")},
        {"H5", QStringLiteral("平成31年1月1日\nD")},
        // The template's own headings stay.
        {"A1", QStringLiteral("鑑定評価価格一覧表")},
        {"K3", QStringLiteral("代表不動産鑑定士意見")},
    };
    for (const auto& [ref, value] : expected) EXPECT_EQ(x.value(QString::fromLatin1(ref)), value) << ref;
    EXPECT_TRUE(x.value(QStringLiteral("AB6")).isNull());  // 標準奥行 0
    EXPECT_EQ(x.sheetNames(), QStringList{QStringLiteral("様式")});
    EXPECT_EQ(x.selection(), QStringLiteral("A1"));
    EXPECT_EQ(x.page("orientation"), QStringLiteral("landscape"));
    EXPECT_EQ(x.page("titles"), QStringLiteral("$1:$5"));
    EXPECT_TRUE(x.merged().contains(QStringLiteral("E3:H4")));

    // The save dialog offered the municipality's file.
    ASSERT_FALSE(ui::script::dialogs().empty());
    const ui::FileDialogRequest& asked = ui::script::dialogs().back();
    EXPECT_EQ(asked.defaultName, QStringLiteral("中央区_鑑定評価価格一覧表.xlsx"));
    EXPECT_TRUE(asked.filter.contains(QStringLiteral("*.xlsx")));
    // The work grid holds the site's key and running number; the meter stands at n.
    vb::Variant v;
    grid.GetText(3, 1, v);
    EXPECT_EQ(v.toText(), QStringLiteral("中央"));
    grid.GetText(6, 1, v);
    EXPECT_EQ(v.toText(), QStringLiteral("1"));
    EXPECT_EQ(meter.value(), 1);
}

TEST_F(PriceListExportTest, WithoutAYearTheTemplatesHeadingsStay)
{
    for (const QString& year : {QString(), QStringLiteral("0"), QStringLiteral("abc")}) {
        timePoint(QStringLiteral("令和"), year);
        municipalityWithSites(12, QStringLiteral("中央区"), 1);
        ASSERT_EQ(exportChuo(), 1);
        const auto x = read();
        ASSERT_TRUE(x.ok()) << x.error().toStdString();
        EXPECT_EQ(x.text(QStringLiteral("E5")), QStringLiteral("今回標準価格\nA")) << year.toStdString();
        EXPECT_EQ(x.text(QStringLiteral("H5")), QStringLiteral("前回鑑定価格\nD")) << year.toStdString();
    }
}

TEST_F(PriceListExportTest, SiteNumberVariantsAndNumberOptions)
{
    timePoint(QStringLiteral("令和"), QStringLiteral("4"));
    // Listed by 整理番号: the three variants of the site number.
    writeSites(12, QStringLiteral("中央区"),
               {Site{QString(), 0, 25, {}, QStringLiteral("Ｑ"), {}, {}, 1},
                Site{QStringLiteral("東"), 12, 3, {}, QStringLiteral("Ｑ"), QStringLiteral("商業"), {}, 2},
                Site{QStringLiteral("東"), 0, 3, {}, QStringLiteral("Ｑ"), {}, {}, 0}});
    writePrices(12, QStringLiteral("中央区"), {});
    ASSERT_EQ(exportChuo(UseClassColumn::TaxClass, SerialSource::SiteRecord), 1);
    auto x = read();
    ASSERT_TRUE(x.ok()) << x.error().toStdString();
    // 整理番号 0 sorts first.
    EXPECT_EQ(x.text(QStringLiteral("B6")), QStringLiteral("東 － 3"));
    EXPECT_EQ(x.text(QStringLiteral("B7")), QStringLiteral("２５"));
    EXPECT_EQ(x.text(QStringLiteral("B8")), QStringLiteral("東\n12 － 3"));
    for (int row : {6, 7, 8}) EXPECT_EQ(x.value(at("AN", row)), x.value(at("B", row))) << row;
    // Option 2: the record's 整理番号, 0 when it has none.
    EXPECT_EQ(x.value(QStringLiteral("A6")).toDouble(), 0);
    EXPECT_EQ(x.value(QStringLiteral("A8")).toDouble(), 2);
    EXPECT_EQ(x.value(QStringLiteral("AO7")).toDouble(), 1);
    // The taxation use class.
    EXPECT_EQ(x.text(QStringLiteral("D8")), QStringLiteral("商業"));
    // No memo prices: E to K stay empty.
    EXPECT_TRUE(x.value(QStringLiteral("E6")).isNull());
    EXPECT_TRUE(x.value(QStringLiteral("K8")).isNull());

    ASSERT_EQ(exportChuo(UseClassColumn::Omit, SerialSource::None), 1);
    x = read();
    ASSERT_TRUE(x.ok()) << x.error().toStdString();
    for (int row : {6, 7, 8}) {
        EXPECT_TRUE(x.value(at("D", row)).isNull()) << row;
        EXPECT_TRUE(x.value(at("A", row)).isNull()) << row;
        EXPECT_TRUE(x.value(at("AO", row)).isNull()) << row;
    }
}

TEST_F(PriceListExportTest, TheTablesLinesFollowTheNumberOfSites)
{
    struct Case {
        int n;
        int last;
    };
    for (const Case c : {Case{1, 6}, Case{9, 14}, Case{10, 15}, Case{12, 17}}) {
        SCOPED_TRACE(c.n);
        municipalityWithSites(12, QStringLiteral("中央区"), c.n);
        ASSERT_EQ(exportChuo(), 1);
        const auto x = read();
        ASSERT_TRUE(x.ok()) << x.error().toStdString();
        EXPECT_EQ(x.value(at("A", c.last)).toDouble(), c.n);
        EXPECT_FALSE(x.hasCell(at("A", c.last + 1)) && !x.value(at("A", c.last + 1)).isNull());
        // Hairlines between the columns A to AO and between the rows, a thin line
        // between K and L.
        EXPECT_EQ(x.right(at("A", c.last)), QStringLiteral("hair"));
        EXPECT_EQ(x.left(at("AO", c.last)), QStringLiteral("hair"));
        EXPECT_EQ(x.right(at("K", c.last)), QStringLiteral("thin"));
        EXPECT_EQ(x.left(at("L", 6)), QStringLiteral("thin"));
        EXPECT_EQ(x.right(at("J", c.last)), QStringLiteral("hair"));
        if (c.n > 1) {
            EXPECT_EQ(x.bottom(at("C", c.last - 1)), QStringLiteral("hair"));
            EXPECT_EQ(x.top(at("C", c.last)), QStringLiteral("hair"));
        }
        // From ten sites on the export closes the table with a thin bottom line;
        // below that the template's own first page ends on row 15.
        const QString bottom = x.bottom(at("C", c.last));
        if (c.n >= 10) {
            EXPECT_EQ(bottom, QStringLiteral("thin"));
            EXPECT_EQ(x.bottom(at("AO", c.last)), QStringLiteral("thin"));
        } else {
            EXPECT_EQ(bottom, QStringLiteral("hair"));
            EXPECT_EQ(x.bottom(QStringLiteral("C15")), QStringLiteral("thin"));
        }
        if (c.n == 12) {
            // Row 15 is an inner row now; rows 16 and 17 took row 6's format.
            EXPECT_EQ(x.bottom(QStringLiteral("C15")), QStringLiteral("hair"));
            for (int row : {16, 17}) {
                EXPECT_TRUE(x.cell(at("C", row)).value(QStringLiteral("wrap")).toBool()) << row;
                EXPECT_EQ(x.cell(at("E", row)).value(QStringLiteral("nf")).toString(), QStringLiteral("#,##0")) << row;
                EXPECT_EQ(x.height(row), x.height(6)) << row;
            }
            EXPECT_FALSE(x.hasCell(QStringLiteral("C18")));
        }
    }
}

TEST_F(PriceListExportTest, ACancelledSaveWritesNothingAndNoSitesNoWorkbook)
{
    municipalityWithSites(12, QStringLiteral("中央区"), 3);
    ui::script::cancelDialog();
    kl_print::PriceListExportCaller caller;
    EXPECT_EQ(kl_print::ExportAppraisalPriceList(caller, 12, QStringLiteral("中央区")), 0);
    EXPECT_EQ(ui::script::dialogs().size(), 1u);
    EXPECT_TRUE(ui::script::shown().empty());
    QDirIterator files(appFolder(), {QStringLiteral("*.xlsx")}, QDir::Files, QDirIterator::Subdirectories);
    EXPECT_FALSE(files.hasNext());

    // A municipality without sites: a warning, no save dialog.
    writeSites(13, QStringLiteral("北区"), {});
    writePrices(13, QStringLiteral("北区"), {});
    EXPECT_EQ(kl_print::ExportAppraisalPriceList(caller, 13, QStringLiteral("北区")), 0);
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("北区の印刷対象データは存在しません！")});
    EXPECT_EQ(ui::script::dialogs().size(), 1u);
}

// A workbook saved over an earlier one keeps it in the trash; where no trash takes it
// the one question of a file lost for good follows the save dialog, whose question
// does not say so: はい replaces it, いいえ saves nothing and leaves it.
TEST_F(PriceListExportTest, AWorkbookSavedOverAnEarlierOneKeepsIt)
{
    municipalityWithSites(12, QStringLiteral("中央区"), 3);
    struct Case {
        const char* name;
        bool trash;
        int answer;
        bool saved;
    };
    const Case cases[] = {
        {"the trash takes it", true, ui::vbYes, true},
        {"no trash, はい", false, ui::vbYes, true},
        {"no trash, いいえ", false, ui::vbNo, false},
    };
    const testsupport::OwnTrash trash(appFolder());
    const QString trashed = path(QStringLiteral("home/data/Trash/files/out.xlsx"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(trashed);
        ASSERT_TRUE(testsupport::writeBytes(out(), "last year's workbook"));
        std::optional<testsupport::TrashTakesNothing> away;
        if (!c.trash) {
            away.emplace(appFolder(), testsupport::NoTrash::None);
            ASSERT_TRUE(away->ok());
        }
        ui::script::reset();
        ui::script::answer(c.answer);
        EXPECT_EQ(exportChuo(), c.saved ? 1 : 0);
        const auto prompts = ui::script::prompts();
        if (c.trash) {
            EXPECT_TRUE(prompts.empty());
        } else {
            EXPECT_EQ(prompts, std::vector<QString>{testsupport::permanentDeletionQuestion({out()})});
        }
        EXPECT_EQ(testsupport::readBytes(out()) == "last year's workbook", !c.saved);
        if (c.saved) {
            EXPECT_TRUE(read().ok()) << read().error().toStdString();
        }
        EXPECT_EQ(QFileInfo::exists(trashed), c.trash);
        if (c.trash) {
            EXPECT_EQ(testsupport::readBytes(trashed), QByteArray("last year's workbook"));
        }
    }
}

TEST_F(PriceListExportTest, TheDialogsCommandExportsEveryTickedMunicipality)
{
    pricelist::InstallPriceListExport();
    writeTitle({kChuo, kKita}, QStringLiteral("令和"), 4);
    municipalityWithSites(12, QStringLiteral("中央区"), 2);
    municipalityWithSites(13, QStringLiteral("北区"), 3);
    // A print job of an earlier run that failed (a PDF that could not be made) is no
    // job of this export's: it goes on to every municipality.
    kelst::State().PdfOutputPath.clear();
    MduPrint_V7::BeginPrint(MduPrint_V7::kPdf);
    ASSERT_TRUE(MduPrint_V7::JobFailed());
    ui::script::reset();
    ui::script::cancelDialog();  // the first municipality is not saved
    const QString kita = path(QStringLiteral("北区.xlsx"));
    ui::script::answerPath(kita);
    {
        kl_prn_03 dialog;
        ui::modal::drive([&](QWidget& shown) {
            auto& d = static_cast<kl_prn_03&>(shown);
            d.vaSpread1->SetText(1, 1, vb::Variant(QStringLiteral("1")));
            d.vaSpread1->SetText(1, 2, vb::Variant(QStringLiteral("1")));
            d.Option7[2]->setChecked(true);
            QAction* command = d.SSActiveToolBars1->findChild<QAction*>(QStringLiteral("ID_エクセル出力"));
            ASSERT_NE(command, nullptr);
            EXPECT_TRUE(command->isEnabled());
            command->trigger();
            EXPECT_EQ(d.vaSpread2->MaxRows(), 3);  // the last municipality's sites
        });
        dialog.Disp();
    }
    pricelist::OtherReports() = {};
    EXPECT_EQ(ui::script::dialogs().size(), 2u);
    const testsupport::XlsxSheet x(kita, QStringLiteral("様式"));
    ASSERT_TRUE(x.ok()) << x.error().toStdString();
    EXPECT_EQ(x.text(QStringLiteral("B8")), QStringLiteral("中央\n3"));
    EXPECT_EQ(x.value(QStringLiteral("E8")).toDouble(), 3000);
    EXPECT_EQ(x.value(QStringLiteral("A8")).toDouble(), 0);  // option 2: the record's 整理番号
    EXPECT_TRUE(x.text(QStringLiteral("E5")).endsWith(QStringLiteral("年1月1日\nA")));
}

}  // namespace

}  // namespace price_list_export_test
