/*
 * Tests the free functions behind the map-information export: the output file name, the rules that
 * turn source values into written ones, the codes, the field texts, the reading of source numbers,
 * the item catalogue and the address of the import page. Most tests run a table of inputs and
 * expected results through one loop and stream the input into the failure message, so a failing
 * row can be told from the rest. State beyond a single call matters in two places: the number test
 * changes the process-wide locale and puts it back, and the import page test rewrites a settings
 * file between calls.
 */
#include "mapexp_fixture.h"

#include "common/app_folder.h"
#include "mapexp/map_info.h"
#include "webmap/webmap_service.h"

#include <QLocale>

#include <clocale>
#include <cstring>

namespace map_info_test {

namespace {

using namespace mapexp;

class MapInfoTest : public mapexptest::MapExpTest {};

TEST_F(MapInfoTest, OutputFileName)
{
    // The numbers are doubles because OutputFileName is called with doubles, although whole
    // numbers are used throughout.
    struct Case {
        const char* era;
        double year, prefecture, creator;
        const char* name;
    };
    // The name is the era's letter, the year in at least two digits, "SO_", the prefecture in two
    // digits, a fixed "00", the creator in at least five digits and ".CSV". So 令和 7, 40 and 123
    // give R07, SO_, 40, 00 and 00123. The creator 1234567 follows the same "00" uncut, which
    // makes 40001234567. An empty result stands for an incomplete name, and the era must match
    // exactly: a trailing blank is enough to lose it.
    const Case cases[] = {
        {"令和", 7, 40, 123, "R07SO_400000123.CSV"},
        {"平成", 31, 1, 5, "H31SO_010000005.CSV"},
        {"昭和", 64, 13, 99999, "S64SO_130099999.CSV"},
        // Wider numbers are written in full.
        {"令和", 7, 40, 1234567, "R07SO_40001234567.CSV"},
        {"令和", 100, 40, 1, "R100SO_400000001.CSV"},
        // Incomplete: another era, or a number 0.
        {"大正", 7, 40, 123, ""},
        {"明治", 7, 40, 123, ""},
        {"", 7, 40, 123, ""},
        {"令和 ", 7, 40, 123, ""},
        {"令和", 0, 40, 123, ""},
        {"令和", 7, 0, 123, ""},
        {"令和", 7, 40, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OutputFileName(QString::fromUtf8(c.era), c.year, c.prefecture, c.creator), QString::fromUtf8(c.name))
            << c.era << ' ' << c.year << ' ' << c.prefecture << ' ' << c.creator;
}

TEST_F(MapInfoTest, ValueRules)
{
    using Rule = QString (*)(const QString&);
    struct Case {
        Rule rule;
        const char* in;
        const char* out;
    };
    // A value a rule does not know becomes empty instead of passing through. Matching is exact, so
    // "有 " with a blank is not "有"; only the area class drops ordinary blanks around the value.
    // Some rules translate: "有" becomes the name of the utility, and the proximity codes 2 and 3
    // become words. A result is not always valid input: "準都計" gives "「準都計」", which the same rule
    // turns into an empty text, so a value must not be normalised twice.
    const Case cases[] = {
        {NormaliseShape, "ほぼ長方形", "ほぼ長方形"},
        {NormaliseShape, "不整形", "不整形"},
        {NormaliseShape, "不整形地", ""},
        {NormaliseShape, "正方形 ", ""},
        {NormaliseRoadKind, "区画街路", "区画街路"},
        {NormaliseRoadKind, "道道", "道道"},
        {NormaliseRoadKind, "農道", ""},
        {NormalisePaving, "未舗装", "未舗装"},
        {NormalisePaving, "舗装", ""},
        {NormaliseSideRoad, "三方路地", "三方路"},
        {NormaliseSideRoad, "四方路地", "四方路"},
        {NormaliseSideRoad, "背面道", "背面道"},
        {NormaliseSideRoad, "角地", ""},
        {NormaliseGas, "有", "ガス"},
        {NormaliseGas, "有 ", ""},
        {NormaliseGas, "無", ""},
        {NormaliseWater, "有", "水道"},
        {NormaliseWater, "水道", ""},
        {NormaliseSewer, "有", "下水道"},
        {NormaliseSewer, "", ""},
        {NormaliseProximity, "2", "近接"},
        {NormaliseProximity, "3", "接面"},
        {NormaliseProximity, "0", ""},
        {NormaliseProximity, "近接", ""},
        {NormaliseZoning, "１低専", "１低専"},
        {NormaliseZoning, "準住居", "準住居"},
        {NormaliseZoning, "1低専", ""},
        {NormaliseZoning, "指定無", ""},
        {NormaliseFireZone, "準防火地域", "準防火"},
        {NormaliseFireZone, "防火", "防火"},
        {NormaliseFireZone, "防火地域", ""},
        {NormaliseAreaClass, "市街化", ""},
        {NormaliseAreaClass, "市街化調整", "「調区」"},
        {NormaliseAreaClass, " 都計外 ", "「都計外」"},
        {NormaliseAreaClass, "都市計画区域外", "「都計外」"},
        {NormaliseAreaClass, "準都計", "「準都計」"},
        {NormaliseAreaClass, "（都）", "（都）"},
        {NormaliseAreaClass, "「調区」", "「調区」"},
        {NormaliseAreaClass, "「準都計」", ""},
        {NormaliseAreaClass, "「都計外」", ""},
        // A full-width blank is part of the value.
        {NormaliseAreaClass, "都計外　", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.rule(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST_F(MapInfoTest, AreaClassAndRegionCodes)
{
    // The code is looked up from the written form, brackets included, that NormaliseAreaClass
    // returns, not from the word in the source. Empty text has the code 0.
    EXPECT_EQ(GetAreaClassCode(QString()), 0);
    EXPECT_EQ(GetAreaClassCode(QStringLiteral("（都）")), 2);
    EXPECT_EQ(GetAreaClassCode(QStringLiteral("「調区」")), 3);
    EXPECT_EQ(GetAreaClassCode(QStringLiteral("「準都計」")), 8);
    EXPECT_EQ(GetAreaClassCode(QStringLiteral("「都計外」")), 9);
    // Both steps chained: 市街化 normalises to an empty text, so it ends at code 0 like a missing
    // value.
    EXPECT_EQ(GetAreaClassCode(NormaliseAreaClass(QStringLiteral("市街化"))), 0);

    // Prefectures 11 to 14 form region 1, 26 to 29 region 2, and 21, 23 and 24 region 3. The
    // others tried here give 9, including 0 and also 22 and 25, which lie next to members of a
    // region, so a plain range check over 21 to 29 would be wrong.
    const std::pair<double, int> regions[] = {{11, 1}, {12, 1}, {13, 1}, {14, 1}, {26, 2}, {27, 2},
                                              {28, 2}, {29, 2}, {21, 3}, {23, 3}, {24, 3}, {22, 9},
                                              {25, 9}, {10, 9}, {15, 9}, {40, 9}, {0, 9},  {47, 9}};
    for (const auto& [prefecture, region] : regions) EXPECT_EQ(GetRegionCode(prefecture), region) << prefecture;
}

TEST_F(MapInfoTest, WrittenForms)
{
    // Numbers keep at most 15 significant digits and never use an exponent. That hides binary
    // rounding: 0.1 + 0.2 is stored as slightly more than 0.3 but is written "0.3", and two thirds
    // ends in a rounded 7.
    const std::pair<double, const char*> numbers[] = {{0, "0"},
                                                      {2025, "2025"},
                                                      {-3, "-3"},
                                                      {35.681382, "35.681382"},
                                                      {139.766084, "139.766084"},
                                                      {0.5, "0.5"},
                                                      {-0.25, "-0.25"},
                                                      {1200.5, "1200.5"},
                                                      {1234567, "1234567"},
                                                      {0.1 + 0.2, "0.3"},
                                                      {1e20, "100000000000000000000"},
                                                      {1.5e-12, "0.0000000000015"},
                                                      {2.0 / 3.0, "0.666666666666667"}};
    for (const auto& [v, text] : numbers) EXPECT_EQ(NumberFieldText(v), QString::fromUtf8(text)) << text;

    // The second argument is a least width, filled with zeros on the left. 5 in width 2 becomes
    // 05, while 12345 in width 3 is not cut. The quotes belong to the result.
    EXPECT_EQ(CodeFieldText(5, 2), QStringLiteral("\"05\""));
    EXPECT_EQ(CodeFieldText(0, 1), QStringLiteral("\"0\""));
    EXPECT_EQ(CodeFieldText(0, 3), QStringLiteral("\"000\""));
    EXPECT_EQ(CodeFieldText(401, 3), QStringLiteral("\"401\""));
    EXPECT_EQ(CodeFieldText(12345, 3), QStringLiteral("\"12345\""));

    // Text that is empty once its trailing blanks are gone gives a wholly empty field, without
    // even the quotes.
    EXPECT_EQ(TextFieldText(QString()), QString());
    EXPECT_EQ(TextFieldText(QStringLiteral("   ")), QString());
    EXPECT_EQ(TextFieldText(QStringLiteral("北  ")), QStringLiteral("\"北\""));
    // A full-width blank stays; a leading blank stays.
    EXPECT_EQ(TextFieldText(QStringLiteral(" 北　")), QStringLiteral("\" 北　\""));
    // Only the pair CR LF is taken out; a lone CR or a lone LF stays inside the quotes.
    EXPECT_EQ(TextFieldText(QStringLiteral("一\r\n二\r三\n")), QStringLiteral("\"一二\r三\n\""));
    EXPECT_EQ(TextFieldText(QStringLiteral("a, b")), QStringLiteral("\"a, b\""));
    // Only a quote before the separator or a line end becomes full-width.
    EXPECT_EQ(TextFieldText(QStringLiteral("7\"号地\"")), QStringLiteral("\"7\"号地\"\""));
    EXPECT_EQ(TextFieldText(QStringLiteral("7\",号地")), QStringLiteral("\"7＂,号地\""));
    EXPECT_EQ(TextFieldText(QStringLiteral("7\"\r号地")), QStringLiteral("\"7＂\r号地\""));
}

TEST_F(MapInfoTest, SourceNumbersReadTheSameInEveryLanguage)
{
    // A German desktop writes "3,5" for three and a half; the source's "." still is
    // the decimal point.
    const QLocale before;
    // QLocale::setDefault holds for the whole process, so the default saved above has to be put
    // back at the end or later tests would run in German.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The C library has a numeric locale of its own, apart from Qt's. setlocale returns null where
    // the German locale is not installed; the test then goes on with only Qt's default changed.
    const char* set = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    // Commas are dropped wherever they stand, as digit grouping, so "3,5" reads as 35 and not as
    // three and a half. Blanks around the number do not count. Text that is not a number as a
    // whole gives 0, even when it starts with digits, as "12abc" does.
    const std::pair<const char*, double> cases[] = {{"35.681382", 35.681382},
                                                    {" 130.5 ", 130.5},
                                                    {"00123", 123},
                                                    {"-3", -3},
                                                    {"1,234", 1234},
                                                    {"1,234.5", 1234.5},
                                                    {"1e3", 1000},
                                                    {"", 0},
                                                    {" ", 0},
                                                    {"有", 0},
                                                    {"12abc", 0},
                                                    {"近接", 0},
                                                    {"3,5", 35}};
    for (const auto& [text, value] : cases) EXPECT_DOUBLE_EQ(SourceNumber(QString::fromUtf8(text)), value) << text;
    if (set) std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(before);
}

TEST_F(MapInfoTest, CatalogueNamesAndMarks)
{
    // Items are numbered from 1, and a number outside the catalogue, such as 0 or 64, gives an
    // empty name.
    EXPECT_EQ(ItemName(1), QStringLiteral("ID"));
    EXPECT_EQ(ItemName(36), QStringLiteral("近接区分"));
    EXPECT_EQ(ItemName(63), QStringLiteral("フラグ"));
    EXPECT_EQ(ItemName(0), QString());
    EXPECT_EQ(ItemName(64), QString());
    std::vector<int> required;
    int shown = 0;
    for (int i = 1; i <= kItemCount; ++i) {
        if (ItemRequired(i)) required.push_back(i);
        if (!ItemHidden(i)) ++shown;
    }
    // The loop collects in ascending order, so this comparison fails for an extra required item as
    // well as for a missing one.
    EXPECT_EQ(required, (std::vector<int>{4, 9, 11, 57, 58, 61, 62}));
    EXPECT_EQ(shown, 34);
    EXPECT_TRUE(ItemHidden(1));
    EXPECT_TRUE(ItemHidden(46));
    EXPECT_FALSE(ItemHidden(45));
}

// The data-import page the export offers after a run is the web map service's one setting.
TEST_F(MapInfoTest, ImportLoginPageIsASetting)
{
    const QString ini = path(QStringLiteral("ZkSystem.ini"));
    EXPECT_EQ(webmap::ImportPageUrl(2), QString());
    struct Case {
        const char* base;
        const char* address;
    };
    const Case cases[] = {
        {"https://map.example.jp/svc", "https://map.example.jp/svc/DoVez2027/ZeVedImportLogin.html?type=2"},
        {"https://map.example.jp/svc/", "https://map.example.jp/svc/DoVez2027/ZeVedImportLogin.html?type=2"},
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080/DoVez2027/ZeVedImportLogin.html?type=2"},
        {"file:///etc/", ""},
        {"javascript:alert(1)", ""},
        {"map.example.jp", ""},
    };
    for (const Case& c : cases) {
        // The file is written anew for each row, so the address has to follow the setting as it
        // stands at the call; a value kept from the first read would fail the next rows. A base
        // with or without a final slash gives the same address, and one that is not http or https
        // gives none.
        testsupport::writeBytes(ini, QByteArray("[Maker]\r\nWebMapServiceUrl=") + c.base + "\r\n");
        EXPECT_EQ(webmap::ImportPageUrl(2), QString::fromUtf8(c.address)) << c.base;
    }
}

}  // namespace

}  // namespace map_info_test
