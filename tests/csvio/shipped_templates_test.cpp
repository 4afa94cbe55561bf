/*
 * Seeds the application folder from the shipped resources and checks two promises about the CSV
 * templates found there: an edited template survives a second seeding, and the export and import
 * templates agree with each other. The agreement is proved by a round trip. Rows go into one data
 * folder, are exported to CSV, imported into a second folder and exported again, and the two CSV
 * files must match byte for byte. Seeding has to come first in each test, because the templates
 * are read from the seeded folders.
 */
#include "csvio_fixture.h"

#include "common/app_folder.h"
#include "csvio/csv_export.h"
#include "csvio/csv_import.h"
#include "csvio/csv_templates.h"

namespace shipped_templates_test {

using csviotest::Row;

namespace {

class ShippedTemplatesTest : public csviotest::CsvTest {};

// Seeds, edits one import template, then seeds again. The second call must still report success
// while leaving the edited file as it is.
TEST_F(ShippedTemplatesTest, SeededOnceAndNeverOverwrittenOnceEdited)
{
    ASSERT_TRUE(app::SeedFromResources());
    const QString imp = appFolder() + QStringLiteral("/CsvTemplate/Imp/全項目.ini");
    ASSERT_TRUE(QFileInfo::exists(imp));
    // One entry per template line. The round trip below passes the same 104 to the CSV import.
    EXPECT_EQ(csvio::ReadTemplate(csvio::TemplateFolder(csvio::TemplateKind::Export), QStringLiteral("全項目")).size(),
              104u);
    // The edit is a much shorter file in CP932, so a restored original could not be mistaken for
    // it.
    testsupport::writeBytes(imp, text::toCp932(QStringLiteral("[全項目]\r\n1=9\r\n")));
    ASSERT_TRUE(app::SeedFromResources());
    EXPECT_EQ(text::fromCp932(testsupport::readBytes(imp)), QStringLiteral("[全項目]\r\n1=9\r\n"));
}

// What the shipped export template writes, the shipped import template reads back:
// exporting the imported data file gives the same file again.
TEST_F(ShippedTemplatesTest, ImportTemplateReadsWhatTheExportTemplateWrites)
{
    ASSERT_TRUE(app::SeedFromResources());
    makeCodeMaster(3, {{1, 101, QStringLiteral("中央区")}});
    makeTitle({{1, 101, QStringLiteral("中央区")}});
    // These five site fields start the main, sub and memo rows alike, so the three tables describe
    // one and the same site.
    Row site{{QStringLiteral("市区町村№"), vb::Variant(101.0)},
             {QStringLiteral("市区町村"), vb::Variant(QStringLiteral("中央区"))},
             {QStringLiteral("標準宅地番号"), vb::Variant(QStringLiteral("中央"))},
             {QStringLiteral("標準宅地番号１"), vb::Variant(3.0)},
             {QStringLiteral("標準宅地番号２"), vb::Variant(1.0)}};
    Row main = site;
    // Each text value holds its own field name, for example 略称の"値", so a column imported into the
    // wrong field changes the second export. The quotes make the CSV escaping part of the test.
    for (const char* f :
         {"略称",       "分科会",         "担当鑑定士",     "所在地番",      "住居表示",     "所有者名",
          "近隣地域",   "道路方位",       "道路舗装",       "道路種別",      "路線名",       "道路系統",
          "側道方位",   "側道状況",       "最寄駅",         "最寄バス停",    "圏域中心",     "商業中心",
          "幹線道路",   "上水道",         "下水道",         "都市ガス",      "公害嫌悪",     "施設名",
          "自然的状態", "地域の種別",     "土地区画",       "区域",          "用途地域",     "防火規制",
          "標準形状",   "標準接面関係",   "標準標準的使用", "対象形状",      "対象接面関係", "対象利用現況",
          "対象構造",   "対象最有効使用", "標準比準高低差", "対象比準高低差"})
        main[QString::fromUtf8(f)] = vb::Variant(QString::fromUtf8(f) + QStringLiteral("の\"値\""));
    // Counts up so that the numbers differ too: 整理番号 gets 1.25, 担当鑑定士№ 2.25, and so on to 経度 with
    // 25.25. A quarter is exact in binary, so no rounding noise enters the comparison.
    double n = 1;
    for (const char* f :
         {"整理番号",   "担当鑑定士№", "地積",           "道路幅員",     "最寄駅ｍ",   "最寄バス停ｍ", "圏域中心ｍ",
          "商業中心ｍ", "幹線道路ｍ",  "交通その他１ｍ", "指定建ぺい率", "指定容積率", "基準容積率",   "標準規模",
          "標準間口",   "標準奥行",    "対象規模",       "対象間口",     "対象奥行",   "対象形状比１", "対象形状比２",
          "対象階層Ｆ", "対象階層Ｂ",  "緯度",           "経度"})
        main[QString::fromUtf8(f)] = vb::Variant(n++ + 0.25);
    main[QStringLiteral("用途区分")] = vb::Variant(QStringLiteral("住宅"));
    main[QStringLiteral("標準高低差区分")] = vb::Variant(QStringLiteral("高低差"));
    main[QStringLiteral("標準高低差１")] = vb::Variant(0.5);
    main[QStringLiteral("標準高低差２")] = vb::Variant(1.5);
    main[QStringLiteral("標準高低差")] = vb::Variant(QStringLiteral("やや高"));
    main[QStringLiteral("対象高低差区分")] = vb::Variant(QStringLiteral("等高"));
    main[QStringLiteral("対象高低差１")] = vb::Variant(0.0);
    main[QStringLiteral("対象高低差２")] = vb::Variant(0.0);
    main[QStringLiteral("対象高低差")] = vb::Variant(QStringLiteral("低"));
    addRows(QStringLiteral("kl_101_h.MDB"), QStringLiteral("主テーブル"), {main});
    Row sub = site;
    // The line break inside the value makes one CSV record run over two lines, which the importer
    // has to read as one field.
    for (const char* f : {"街路その他", "交通その他", "環境その他", "行政その他", "標準その他", "対象その他"})
        sub[QString::fromUtf8(f)] = vb::Variant(QString::fromUtf8(f) + QStringLiteral("\r\n二行目"));
    addRows(QStringLiteral("kl_101_h.MDB"), QStringLiteral("サブテーブル"), {sub});
    Row memo = site;
    const std::pair<const char*, double> prices[] = {{"今回標準価格A", 250000},
                                                     {"前回標準価格B", 200000},
                                                     {"今回鑑定価格C", 98000},
                                                     {"前回鑑定価格D", 97000},
                                                     {"率1", 125.0},
                                                     {"率2", 101.3},
                                                     {"時点修正1価格", 99000},
                                                     {"時点修正1変動率", 97.5},
                                                     {"時点修正2価格", 98000},
                                                     {"時点修正2変動率", 102.1},
                                                     {"時点修正3価格", 97000},
                                                     {"時点修正3変動率", 99.9}};
    for (const auto& [f, v] : prices) memo[QString::fromUtf8(f)] = vb::Variant(v);
    // A comma and quotes in one value: unquoted, the comma would split the field.
    memo[QStringLiteral("代表不動産鑑定士意見")] = vb::Variant(QStringLiteral("意見, \"引用\""));
    addRows(QStringLiteral("kl_101_m.MDB"), QStringLiteral("主テーブル"), {memo});

    // Both exports use the same choices, built afresh from the shipped template, so a difference
    // in the bytes can come only from the data folder.
    auto exportAll = [&](const QString& folder, const QString& out) {
        csvio::ExportChoices c;
        c.outputFolder = out;
        c.prefectureCode = 13;
        c.allMunicipalities = true;
        for (const csvio::TemplateLine& line :
             csvio::ReadTemplate(csvio::TemplateFolder(csvio::TemplateKind::Export), QStringLiteral("全項目"))) {
            // The item number as text and its caption are appended together, so the two lists stay
            // in step.
            c.itemTexts << line.value;
            c.captions << csvio::ExportItemCaption(line.value.toInt());
        }
        EXPECT_EQ(csvio::ExportMunicipalities(c, folder), csvio::ExportOutcome::Written);
        return testsupport::readBytes(out + QStringLiteral("/101_中央区.csv"));
    };
    const QByteArray first = exportAll(folder(), path(QStringLiteral("OUT1")));

    // Into a second data file through the shipped import template.
    const QString second = path(QStringLiteral("DATA/0002"));
    QDir().mkpath(second);
    // Just kl_01.MDB is copied. The site, remark and price values in the second export therefore
    // have to come through the importer.
    QFile::copy(file(QStringLiteral("kl_01.MDB")), second + QStringLiteral("/kl_01.MDB"));
    csvio::ImportChoices choices;
    choices.municipalityFromCsv = true;
    choices.prefectureCode = 13;
    // The template's row number picks the slot in columns, and the line's value is turned into the
    // CSV column to read from.
    for (const csvio::TemplateLine& line :
         csvio::ReadTemplate(csvio::TemplateFolder(csvio::TemplateKind::Import), QStringLiteral("全項目")))
        choices.columns[static_cast<std::size_t>(line.row)] = csvio::SourceIndexOf(line.value);
    csvio::CsvImporter importer(choices, second, 2, path(QStringLiteral("CODE")));
    // The result 1 matches the single site that was exported.
    EXPECT_EQ(csvio::ImportCsvFile(path(QStringLiteral("OUT1/101_中央区.csv")), true, 104, importer), 1);

    // Compares raw bytes, so encoding, quoting, number format and line ends have to agree as well
    // as the values.
    EXPECT_EQ(exportAll(second, path(QStringLiteral("OUT2"))), first);
}

}  // namespace

}  // namespace shipped_templates_test
