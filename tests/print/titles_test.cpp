/*
 * Checks the year titles when the era name and the year are passed in directly, so no title file
 * or shared state is involved. Each case starts with a fresh form whose items hold "-", makes one
 * call and reads the items back. The trend titles are full dates counted back from the given year,
 * and the price titles are an era and a year chosen by the style number.
 */
#include "test_support.h"

#include "platform/report/form.h"
#include "print/kl_print.h"

#include <map>

namespace titles_test {

namespace {

const char* const kNames[] = {"年度A",  "年度B",  "年度C",  "年度D",     "年度E",    "年度A1",
                              "年度B1", "年度C1", "年度D1", "記載年度1", "記載年度2"};

// Each call gets a form of its own, because a title left from an earlier call could not be told
// from a new one.
std::unique_ptr<report::Form> titleForm()
{
    QString json = QStringLiteral("{\"items\": [");
    for (const char* n : kNames)
        json += QStringLiteral("{\"name\": \"%1\", \"value\": \"-\"},").arg(QString::fromUtf8(n));
    // Takes off the comma after the last item, which would make the JSON invalid.
    json.chop(1);
    json += QStringLiteral("]}");
    return report::Form::fromJson(json.toUtf8());
}

// Every item's value after the call; "-" is the form's own.
std::map<std::string, std::string> values(report::Form& form)
{
    std::map<std::string, std::string> out;
    for (const char* n : kNames) out[n] = form.item(QString::fromUtf8(n))->value().toStdString();
    return out;
}

TEST(ReportTitles, TrendTitles)
{
    auto form = titleForm();
    kl_print::SetTrendYearTitlesFor(*form, QStringLiteral("令和"), 7);
    const auto v = values(*form);
    EXPECT_EQ(v.at("年度A"), "令和3.1.1");
    EXPECT_EQ(v.at("年度B"), "令和3.7.1");
    EXPECT_EQ(v.at("年度C"), "令和4.7.1");
    EXPECT_EQ(v.at("年度D"), "令和5.7.1");
    EXPECT_EQ(v.at("年度E"), "令和6.1.1");

    // Across an era change, and nothing at all for year 0.
    auto h = titleForm();
    // 令和3 is 2021, so the first title falls on 1 January 2017, 平成29. The fourth falls on 1 July
    // 2019, two months into the new era, whose first year is written 元 instead of 1.
    kl_print::SetTrendYearTitlesFor(*h, QStringLiteral("令和"), 3);
    EXPECT_EQ(values(*h).at("年度A"), "平成29.1.1");
    EXPECT_EQ(values(*h).at("年度D"), "令和元.7.1");
    auto none = titleForm();
    kl_print::SetTrendYearTitlesFor(*none, QStringLiteral("令和"), 0);
    EXPECT_EQ(values(*none).at("年度A"), "-");
}

TEST(ReportTitles, PriceListStyles)
{
    struct Case {
        std::int16_t style;
        std::int16_t year;
        std::map<std::string, std::string> expected;  // items not listed stay "-"
    };
    // Style 2 puts the given year in 年度A and 年度C and the year three before it in 年度B and 年度D.
    // Style 13 moves those four one year further back, to 6 and 3 for year 7, and puts 7 and 4 in
    // the items ending in 1. Earlier years are converted by their date: 令和1 less three is 2016, 平成
    // 28. With year 0 the era stands alone and no earlier year is written.
    const Case cases[] = {
        {2, 7, {{"年度A", "令和 7"}, {"年度C", "令和 7"}, {"年度B", "令和 4"}, {"年度D", "令和 4"}}},
        {1,
         7,
         {{"年度A", "令和 7"},
          {"年度C", "令和 7"},
          {"記載年度1", "令和 7"},
          {"記載年度2", "令和 7"},
          {"年度B", "令和 4"},
          {"年度D", "令和 4"}}},
        {13,
         7,
         {{"年度A", "令和 6"},
          {"年度C", "令和 6"},
          {"年度A1", "令和 7"},
          {"年度C1", "令和 7"},
          {"記載年度1", "令和 7"},
          {"記載年度2", "令和 7"},
          {"年度B", "令和 3"},
          {"年度D", "令和 3"},
          {"年度B1", "令和 4"},
          {"年度D1", "令和 4"}}},
        {16, 7, {{"年度A", "令和 7"}}},
        {2, 1, {{"年度A", "令和 元"}, {"年度C", "令和 元"}, {"年度B", "平成 28"}, {"年度D", "平成 28"}}},
        // 1 January 2019 still belongs to the previous era.
        {2, 4, {{"年度A", "令和 4"}, {"年度C", "令和 4"}, {"年度B", "平成 31"}, {"年度D", "平成 31"}}},
        {2, 2, {{"年度A", "令和 2"}, {"年度C", "令和 2"}, {"年度B", "平成 29"}, {"年度D", "平成 29"}}},
        {2, 0, {{"年度A", "令和 "}, {"年度C", "令和 "}}},
    };
    for (const Case& c : cases) {
        auto form = titleForm();
        kl_print::SetPriceYearTitlesFor(*form, c.style, QStringLiteral("令和"), c.year);
        const auto v = values(*form);
        // Goes through the full list of names and not just the expected ones, so a title written
        // to an item that the style should leave alone also fails.
        for (const char* n : kNames) {
            const auto it = c.expected.find(n);
            EXPECT_EQ(v.at(n), it == c.expected.end() ? "-" : it->second)
                << "style " << c.style << " year " << c.year << " item " << n;
        }
    }
}

}  // namespace

}  // namespace titles_test
