#include "test_support.h"

#include "common/cls_date.h"
#include "common/era_text.h"

#include <QDate>

#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>

namespace era_text_test {

using testsupport::u8;

namespace {

struct FormatCase {
    const char* date;
    const char* format;
    const char* expected;
};

TEST(FormatWarekiDate, Tokens)
{
    const FormatCase cases[] = {
        // 1 May 2019 in the three forms the system stores or shows.
        {"20190501", "ggg", "令和"},
        {"2019/05/01", "ggg", "令和"},
        {"令和元年5月1日", "ggg", "令和"},
        {"20190501", "g", "R"},
        {"20190501", "ee", "01"},
        {"20190501", "eee", "元"},
        {"20190501", "e", "1"},
        {"20190501", "ggge", "令和1"},
        {"20190501", "gggeee.m.d", "令和元.5.1"},
        {"2019/05/01", "gggeee.m.d", "令和元.5.1"},
        {"令和元年5月1日", "gggeee.m.d", "令和元.5.1"},
        {"20190501", "yyyy/mm/dd", "2019/05/01"},
        {"20190501", "m", "5"},
        {"20190501", "d", "1"},
        {"2019/5/1", "yyyymmdd", "20190501"},
        {"20190430", "gggeee.m.d", "平成31.4.30"},
        {"20191231", "gggee年mm月dd日", "令和01年12月31日"},
        {"20281005", "ggge", "令和10"},
        {"20281005", "gggeee", "令和10"},
        {"201905", "gggeee.mm.dd", "令和元.05.01"},
        // Era boundaries.
        {"19890107", "gggeee", "昭和64"},
        {"19890108", "gggeee", "平成元"},
        {"19261224", "gggeee.m.d", "大正15.12.24"},
        {"19261225", "gggeee.m.d", "昭和元.12.25"},
        {"19120729", "gggeee", "明治45"},
        {"19120730", "gggeee", "大正元"},
        {"18680908", "gggeee.m.d", "明治元.9.8"},
        {"18680907", "gggeee.m.d", ".."},  // before the first era: no era, year, month or day
        {"18680907", "yyyy", "1868"},
        {"18680907", "yyyy.mm", "1868."},
        // Era texts are read back through the era table.
        {"平成31年4月30日", "yyyymmdd", "20190430"},
        {"平成31年4月30日(火)", "gggeee.m.d", "平成31.4.30"},
        // Formats: case, global removal, literals.
        {"20190501", "GGG", "令和"},
        {"20190501", "GGGEEE.M.D", "令和元.5.1"},
        {"20190501", "yyyy-(yyyy)", "2019-()"},
        {"20190501", "yyyy年YYYY", "2019年"},
        {"20190501", "yyyy g", "2019 R"},
        {"20190501", "gg", "R"},  // the second g goes with the first
        {"20190501", "ggggg", "令和R"},
        {"20190501", "mm/m", "05/5"},  // only "mm" goes with the first token
        {"20190501", "dd/d/dd", "01/1/"},
        {"20190501", "Date: d", "1at1: "},  // d is the day (every d goes with it), e the era year
        {"20190501", "X年", "x年"},         // literals come out lower-cased
        {"20190501", "yy", "yy"},
        // Empty arguments.
        {"", "ggg", ""},
        {" 20190501 ", "", " 20190501 "},
        {" 20190501 ", "yyyy", "2019"},
        // A text with "/" that is no date gives no date.
        {"2019/13/01", "yyyy.m", "."},
        {"2019/02/30", "ggg", ""},
        {"99/12/31", "gggeee", "平成11"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DAV_EVI::FormatWarekiDate(u8(c.date), u8(c.format)), u8(c.expected)) << c.date << " / " << c.format;
}

TEST(ToGregorianDate, ReadsEraTexts)
{
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"平成31年4月30日", "20190430"},
        {"H31/4/30", "20190430"},
        {"Ｈ３１／４／３０", "20190430"},
        {" 平成 31 年 4 月 30 日 ", "20190430"},
        {"令和　７年１月１日", "20250101"},
        {"令和1年5月", "20190500"},
        {"令和1年5月1日", "20190501"},
        {"令和元年5月1日", "20180501"},  // 元 is not read: the year is 0
        {"明治1年9月8日", "18680908"},
        {"M45/7/29", "19120729"},
        {"T1/7/30", "19120730"},
        {"S64.1.7", "19890000"},  // "." is no separator: the year reads 64.1
        {"平成", "19880000"},
        {"h31/4/30", ""},  // marks are capitals only
        {"2019/05/01", ""},
        {"慶応3年1月1日", ""},
        {"", ""},
        // Anything after the third separator is not part of the date.
        {"平成31年4月30日(火)", "20190430"},
        {"H31/4/30/12", "20190430"},
        {"令和2年1月1日月曜日", "20200101"},
        // A part beyond the range of any number makes no date.
        {"令和1e400年1月1日", ""},
        {"令和1年&H1FFFFFFFF月1日", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(kelst::ToGregorianDate(u8(c.text)), u8(c.expected)) << c.text;
}

TEST(EraText, FormatYmdWithSlashesAndEraYear)
{
    EXPECT_EQ(kelst::FormatYmdWithSlashes(u8("201904")), u8("2019/04"));
    EXPECT_EQ(kelst::FormatYmdWithSlashes(u8("20190430")), u8("2019/04/30"));
    EXPECT_EQ(kelst::FormatYmdWithSlashes(u8("2019")), u8("2019/"));
    EXPECT_EQ(kelst::FormatYmdWithSlashes(QString()), QString());

    const struct {
        std::int32_t year;
        const char* format;
        const char* expected;
    } years[] = {
        {1, "##", "元"}, {1, "", "元"}, {1, "00", "元"},    {12, "", "12"},  {7, "##", "7"}, {31, "##", "31"},
        {0, "##", ""},   {0, "", "0"},  {123, "##", "123"}, {7, "00", "07"}, {-3, "", "-3"},
    };
    for (const auto& y : years)
        EXPECT_EQ(kelst::FormatEraYear(y.year, u8(y.format)), u8(y.expected)) << y.year << " / " << y.format;
}

TEST(EraText, AddYearsEraText)
{
    const struct {
        const char* era;
        std::int16_t year;
        std::int16_t years;
        const char* expected;
    } cases[] = {
        {"令和", 4, -3, "平成31"},  // 1 January 2019 is still 平成
        {"令和", 1, 0, "平成31"},
        {"平成", 1, 0, "昭和64"},
        {"平成", 31, 1, "令和2"},
        {"令和", 5, -3, "令和2"},
        {"令和", 7, 1, "令和8"},
        {"平成", 30, 1, "平成31"},
        {"昭和", 2, -1, "大正15"},
        {"大正", 2, -1, "明治45"},
        {"令和", 3, -1, "令和2"},
        {"R", 4, -3, "平成31"},  // a mark names its era too
        {"令和", 0, 1, ""},
        {"", 4, 1, ""},
        {"明治", 1, -1, ""},  // 1867 lies before the first era
        // No era of that name: nothing to move.
        {"慶応", 3, 1, ""},
        {"r", 4, -3, ""},
        {"令和", -3, 0, ""},  // an era year the date text cannot hold
    };
    for (const auto& c : cases)
        EXPECT_EQ(kelst::AddYearsEraText(u8(c.era), c.year, c.years), u8(c.expected))
            << c.era << c.year << ' ' << c.years;
}

QString fromIcu(const icu::UnicodeString& s)
{
    return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length());
}

// Every day from 1873 (the first year of the Western calendar in Japan) to 2030 is
// compared with ICU's Japanese calendar: era name, mark, era year, month and day,
// and the era text read back gives the day again.
TEST(EraText, AgreesWithIcuJapaneseCalendar)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::TimeZone> utc(icu::TimeZone::createTimeZone("UTC"));
    const icu::Locale japanese("ja_JP@calendar=japanese");
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(*utc, japanese, status));
    icu::GregorianCalendar western(*utc, status);
    icu::SimpleDateFormat eraName(icu::UnicodeString(u"GGGG"), japanese, status);
    icu::SimpleDateFormat eraMark(icu::UnicodeString(u"GGGGG"), japanese, status);
    ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    eraName.setTimeZone(*utc);
    eraMark.setTimeZone(*utc);

    int compared = 0;
    int mismatches = 0;
    ClsDate date;
    for (QDate d(1873, 1, 1); d <= QDate(2030, 12, 31); d = d.addDays(1)) {
        western.clear();
        western.set(d.year(), d.month() - 1, d.day());
        const UDate t = western.getTime(status);
        calendar->setTime(t, status);
        const int icuYear = calendar->get(UCAL_YEAR, status);
        const int icuMonth = calendar->get(UCAL_MONTH, status) + 1;
        const int icuDay = calendar->get(UCAL_DATE, status);
        icu::UnicodeString name;
        icu::UnicodeString mark;
        // Formatted from the Japanese calendar already set to the day: formatting the
        // instant would copy a calendar for every call.
        icu::FieldPosition namePosition;
        icu::FieldPosition markPosition;
        eraName.format(*calendar, name, namePosition);
        eraMark.format(*calendar, mark, markPosition);
        ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);

        // The digits written directly: the calendar's text format costs more than
        // the conversions under test (the years here all have four digits).
        const QString ymd = QString::asprintf("%04d%02d%02d", d.year(), d.month(), d.day());
        const QString slashed = QString::asprintf("%04d/%02d/%02d", d.year(), d.month(), d.day());
        date.SetSeirekiDate(ymd);
        date.GetWareki();
        const QString text = DAV_EVI::FormatWarekiDate(ymd, QStringLiteral("ggge年m月d日"));
        const QString expectedText =
            fromIcu(name) + QStringLiteral("%1年%2月%3日").arg(icuYear).arg(icuMonth).arg(icuDay);
        const bool same = date.Era() == fromIcu(name) && date.EraMark() == fromIcu(mark) &&
                          date.WarekiYY() == icuYear && date.WarekiMM() == icuMonth && date.WarekiDD() == icuDay &&
                          text == expectedText &&
                          DAV_EVI::FormatWarekiDate(slashed, QStringLiteral("gggee")) ==
                              fromIcu(name) + QStringLiteral("%1").arg(icuYear, 2, 10, QChar(u'0')) &&
                          kelst::ToGregorianDate(text) == ymd;
        if (!same && ++mismatches <= 5)
            ADD_FAILURE() << ymd.toStdString() << ": ours " << date.Era().toStdString() << date.EraMark().toStdString()
                          << ' ' << date.WarekiDate().toStdString() << ' ' << text.toStdString() << ", ICU "
                          << expectedText.toStdString() << ' ' << fromIcu(mark).toStdString();
        ++compared;
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(compared, QDate(1873, 1, 1).daysTo(QDate(2030, 12, 31)) + 1);
}

}  // namespace

}  // namespace era_text_test
