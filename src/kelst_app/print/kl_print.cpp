#include "platform/outside_headers.h"

#include "print/kl_print.h"

#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/era_text.h"
#include "common/lookup_helpers.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/value_conversion.h"
#include "data/table_names.h"
#include "platform/fs/path.h"
#include "platform/jet/jet.h"
#include "platform/report/form.h"
#include "platform/report/render.h"
#include "platform/text/cp932.h"
#include "platform/vb/conversion.h"
#include "platform/vb/error.h"
#include "print/MduPrint_V7.h"
#include "print/PRINT_V7.h"
#include "print/cell_text.h"

#include <algorithm>
#include <array>
#include <climits>

namespace kl_print {

bool& PrintJobOpen()
{
    static bool open = false;
    return open;
}

using print_format::formatNumber;
using print_format::numberOf;
using print_format::toWide;

namespace {

QString sixDigits(double v) { return vb::Trim(formatNumber(v, QStringLiteral("######"))); }

// The decimal text of a number as the system writes it (12, 12.5).
QString plain(double v) { return vb::Variant(v).toText(); }

struct CellLayout {
    int line1;        // text line
    int aloneRow;     // text alone, both numbers 0 (centre flag off)
    int aloneCentre;  // the same with the centre flag −1
    int line2;        // numbers
    int firstEdge;    // first number right-aligned to x + this
    int secondEdge;   // " － " and the second number right-aligned to x + this
    int secondAlone;  // second number alone, row
    int wideBox;      // box of a two-line text
    int textTop;      // where a text over the numbers may start a second line; -1: one line only
};

// A site cell of a list row has the height over its numbers for a second line of text
// at the floor.
constexpr CellLayout kCell{250, 250, 500, 650, 1000, 2300, 500, 3500, 40};

// The lowest horizontal rule of the page at or above y that runs over part of the
// columns left to right; INT_MIN when there is none.
int ruleAbove(const report::Form& form, int left, int right, int y)
{
    int found = INT_MIN;
    for (const int ruleY : MduPrint_V7::RulesAcross(form, left, right))
        if (ruleY <= y && ruleY > found) found = ruleY;
    return found;
}

// A two-line text keeps this far under the rule over its row.
constexpr int kUnderRule = 30;

void drawCell(report::Form& form, const CellLayout& c, double x, double y, const QString& rawText, double first,
              double second, bool centre)
{
    using MduPrint_V7::PrintAlignedText;
    const QString text = vb::RTrim(rawText);
    const auto ix = static_cast<std::int32_t>(x);
    const auto iy = static_cast<std::int32_t>(y);
    // The first number in the cell up to its edge, the second between the two edges:
    // long numbers are set narrower in their own part and never run into each other.
    auto numbers = [&] {
        if (first != 0) PrintAlignedText(form, ix, iy + c.line2, c.firstEdge, 0, 2, plain(first));
        if (second != 0)
            PrintAlignedText(form, ix + c.firstEdge, iy + c.line2, c.secondEdge - c.firstEdge, 0, 2,
                             QStringLiteral(" － ") + sixDigits(second));
    };
    // The text over the numbers: on its line while one line holds it; otherwise, where
    // the cell has the height, on the lines above the numbers before any of it is cut.
    // Without numbers the text has their line too.
    auto overNumbers = [&](int width, bool numbered = true) {
        if (c.textTop >= 0 && report::lineWidth(text, form.font()) > width) {
            // The lines are broken at the width the page leaves the cell between its rules,
            // the narrowest of it from the first line to the last.
            const report::PageCells cells(form);
            int left = ix, right = ix + width;
            for (const int lineY : {c.textTop, c.line1, c.line2 - 20 - report::kFloorHeight}) {
                report::TextBox line;
                line.x = ix;
                line.y = iy + lineY;
                line.w = width;
                line.font = form.font();
                const report::TextBox column = cells.boxFor(line);
                left = std::max(left, column.x);
                right = std::min(right, column.x + column.w);
            }
            // The lines start under the rule over the row: a report whose y lies above its
            // row's rule (the trend tables) keeps them off the row before.
            const int rule = ruleAbove(form, left, right, iy + c.line1);
            const int top = rule == INT_MIN ? iy + c.textTop : std::max(iy + c.textTop, rule + kUnderRule);
            const int bottom = numbered ? iy + c.line2 - 20 : iy + c.line2 + form.font().height;
            const MduPrint_V7::CellBox cell{left, right - left, top, bottom - top};
            MduPrint_V7::PrintCellText(form, cell, iy + c.line1, MduPrint_V7::CellText{text, {}},
                                       MduPrint_V7::OneLine::Smaller);
        } else {
            PrintAlignedText(form, ix, iy + c.line1, width, 0, 1, text);
        }
    };
    // The numbers first, so that a text given its row's height sees where they stand.
    if (!text.isEmpty() && first != 0 && second != 0) {
        numbers();
        overNumbers(3500);
        return;
    }
    if (text.isEmpty() && first == 0 && second != 0) {
        PrintAlignedText(form, ix, iy + c.secondAlone, 3500, 0, 1, toWide(sixDigits(second)));
        return;
    }
    numbers();
    if (text::byteLength(text) > 20) {
        // A long text: over the numbers where there are any, otherwise in their line too;
        // one line, or the cell's lines in one lettering where they set it larger.
        overNumbers(c.wideBox, first != 0 || second != 0);
    } else {
        const int row = (first == 0 && second == 0) ? (centre ? c.aloneCentre : c.aloneRow) : c.line1;
        PrintAlignedText(form, ix, iy + row, 3500, 0, 1, text);
    }
}

void setItem(report::Form& form, const char16_t* name, const QString& value)
{
    if (report::Item* it = form.item(QString::fromUtf16(name))) it->setValue(value);
}

// 1 January of the price year moved by years, as yyyy/mm/dd; "" when the time
// point names no date.
QString januaryOf(const QString& timePoint, std::int16_t year, int years)
{
    const QString g = kelst::FormatYmdWithSlashes(
        kelst::ToGregorianDate(timePoint + QString::number(year) + QStringLiteral("年1月1日")));
    if (g.size() != 10) return QString();
    return QStringLiteral("%1/01/01").arg(g.left(4).toInt() + years, 4, 10, QLatin1Char('0'));
}

// "令和 3": era name, a blank and the era year ("元" for 1).
QString yearLabel(const QString& date)
{
    if (date.isEmpty()) return QString();
    const int eraYear = DAV_EVI::FormatWarekiDate(date, QStringLiteral("ee")).toInt();
    return DAV_EVI::FormatWarekiDate(date, QStringLiteral("ggg")) + u' ' +
           kelst::FormatEraYear(eraYear, QStringLiteral("##"));
}

// kl_01.MDB in the folder of the open data file.
QString titleFile()
{
    const kelst::RuntimeState& st = kelst::State();
    return fs::resolve(fs::toNative(kelst::TitleFilePath(kelst::DataFileFolder(st.CurrentDataFileNumber))));
}

// The title record's era name and year: false when the file has no record 1.
// Every database error is thrown; the file is closed again in every case.
bool readTitleRecord(const QString& file, QString& timePoint, double& year)
{
    jet::DatabasePtr db;
    // The open failure itself was shown by the fatal-error box; the caller learns of
    // it as a failure that names the file, which the act that told the fault does not
    // tell again.
    if (DAV_EVI::OpenDatabase(db, file) != -1 || !db)
        throw vb::Error(jet::err::CannotOpenFile, QStringLiteral("データベースを開けません: %1").arg(file));
    struct Closer {
        jet::DatabasePtr& db;
        ~Closer() { DAV_EVI::CloseDatabase(db); }
    } closer{db};
    jet::RecordsetPtr rs = db->OpenRecordset(schema::kMainTable, jet::dbOpenTable);
    rs->SetIndex(QStringLiteral("IDX1"));
    rs->Seek(QStringLiteral("="), {vb::Variant(1.0)});
    if (rs->NoMatch()) {
        rs->Close();
        return false;
    }
    timePoint = DAV_EVI::NullToEmpty(rs->Value(QStringLiteral("価格時点"))).toText();
    year = vb::CDbl(DAV_EVI::NullToNumber(rs->Value(QStringLiteral("価格年"))));
    rs->Close();
    return true;
}

// The title record for the year titles: false when the file or the record is
// missing or cannot be read.
bool titleRecordForTitles(QString& timePoint, std::int16_t& year)
{
    try {
        const QString file = titleFile();
        if (ZkGlobal::FileExists(file) != -1) return false;
        double y = 0;
        if (!readTitleRecord(file, timePoint, y)) return false;
        year = vb::CInt(vb::Variant(y));
        return true;
    } catch (const vb::Error&) {
        return false;
    }
}

}  // namespace

void SetTrendYearTitles(report::Form& form)
{
    QString timePoint;
    std::int16_t year = 0;
    if (!titleRecordForTitles(timePoint, year) || year == 0) return;
    SetTrendYearTitlesFor(form, timePoint, year);
}

void SetPriceYearTitles(report::Form& form, std::int16_t& style)
{
    QString timePoint;
    std::int16_t year = 0;
    if (!titleRecordForTitles(timePoint, year)) return;
    SetPriceYearTitlesFor(form, style, timePoint, year);
}

void ReadPriceTimePoint(QString& timePoint, std::int16_t& year)
{
    const QString file = titleFile();
    if (ZkGlobal::FileExists(file) != -1) return;
    QString t;
    double y = 0;
    if (!readTitleRecord(file, t, y)) return;
    if (y == 0 || t.isEmpty()) return;
    const std::int16_t whole = vb::CInt(vb::Variant(y));
    timePoint = t;
    year = whole;
}

vb::Variant LookupCodeName(std::int16_t& flag, double& prefectureCode, double& municipalityCode, QString& text)
{
    if (flag == 0 || prefectureCode == 0 || municipalityCode == 0) return vb::Variant(text);
    // A prefecture code that names no file of the code folder leaves the text alone.
    if (!(prefectureCode > -100 && prefectureCode < 1000)) return vb::Variant(text);
    const int prefecture = static_cast<int>(vb::roundHalfEven(prefectureCode));
    return vb::Variant(vb::RTrim(DAV_EVI::LookupCodeItem(prefecture, municipalityCode, QStringLiteral("項目2"))) +
                       text);
}

std::array<QString, 5> TrendYearTexts(const QString& timePoint, std::int16_t year)
{
    std::array<QString, 5> out;
    if (year == 0) return out;
    const QString jan4 = januaryOf(timePoint, year, -4);
    if (jan4.isEmpty()) return out;
    const QString jan3 = januaryOf(timePoint, year, -3);
    const QString jan2 = januaryOf(timePoint, year, -2);
    const QString jan1 = januaryOf(timePoint, year, -1);
    auto july = [](const QString& jan) { return jan.left(5) + QStringLiteral("07/01"); };
    const QString fmt = QStringLiteral("gggeee.m.d");
    out = {DAV_EVI::FormatWarekiDate(jan4, fmt), DAV_EVI::FormatWarekiDate(july(jan4), fmt),
           DAV_EVI::FormatWarekiDate(july(jan3), fmt), DAV_EVI::FormatWarekiDate(july(jan2), fmt),
           DAV_EVI::FormatWarekiDate(jan1, fmt)};
    return out;
}

void SetTrendYearTitlesFor(report::Form& form, const QString& timePoint, std::int16_t year)
{
    const std::array<QString, 5> texts = TrendYearTexts(timePoint, year);
    if (texts[0].isEmpty()) return;
    const char16_t* names[5] = {u"年度A", u"年度B", u"年度C", u"年度D", u"年度E"};
    for (int i = 0; i < 5; ++i) setItem(form, names[i], texts[i]);
}

void SetPriceYearTitlesFor(report::Form& form, std::int16_t style, const QString& timePoint, std::int16_t year)
{
    const QString l0 = timePoint + u' ' + (year == 0 ? QString() : kelst::FormatEraYear(year, QStringLiteral("##")));
    auto earlier = [&](int years) { return year == 0 ? QString() : yearLabel(januaryOf(timePoint, year, -years)); };
    switch (style) {
    case 1:
    case 8:
        for (const char16_t* n : {u"年度A", u"年度C", u"記載年度1", u"記載年度2"}) setItem(form, n, l0);
        break;
    case 13:
    case 14: {
        const QString g1 = earlier(1);
        if (!g1.isEmpty()) {
            setItem(form, u"年度A", g1);
            setItem(form, u"年度C", g1);
        }
        for (const char16_t* n : {u"年度A1", u"年度C1", u"記載年度1", u"記載年度2"}) setItem(form, n, l0);
        break;
    }
    case 16: setItem(form, u"年度A", l0); break;
    default:
        setItem(form, u"年度A", l0);
        setItem(form, u"年度C", l0);
        break;
    }
    if (year == 0 || style == 16) return;
    if (style == 13 || style == 14) {
        const QString g4 = earlier(4), g3 = earlier(3);
        if (!g4.isEmpty()) {
            setItem(form, u"年度B", g4);
            setItem(form, u"年度D", g4);
        }
        if (!g3.isEmpty()) {
            setItem(form, u"年度B1", g3);
            setItem(form, u"年度D1", g3);
        }
    } else {
        const QString g3 = earlier(3);
        if (!g3.isEmpty()) {
            setItem(form, u"年度B", g3);
            setItem(form, u"年度D", g3);
        }
    }
}

QString FormatHeightDifference(const vb::Variant& kind, const vb::Variant& from, const vb::Variant& to,
                               const vb::Variant& suffix)
{
    const QString k = kind.isNull() ? QString() : kind.toText();
    const QString s = suffix.isNull() ? QString() : suffix.toText();
    if (vb::RTrim(k) != u"高低差") return vb::Trim(k) + vb::Trim(s);
    if (from.isNull() || to.isNull()) return QString();
    QString format = QStringLiteral("0.#");
    QString f1 = format;
    const QString a = PRINT_V7::FormatNumber(from, f1);
    QString f2 = format;
    const QString b = PRINT_V7::FormatNumber(to, f2);
    const bool fromZero = print_format::isZero(from);
    const bool toZero = print_format::isZero(to);
    const QString kt = vb::Trim(k);
    if (!fromZero && !toZero)
        return kt + QStringLiteral(" ( ") + a + QStringLiteral(" ～ ") + b + QStringLiteral(" m ") + s + u')';
    if (!fromZero) return kt + QStringLiteral(" ( ") + a + QStringLiteral(" m ") + s + u')';
    if (!toZero) return kt + QStringLiteral(" ( 0.0 ～ ") + b + QStringLiteral(" m  ") + s + u')';
    return kt;
}

QString FormatNumberTrim(double& value)
{
    if (value == 0) return QString();
    QString s = formatNumber(value, QStringLiteral("###,###,###.##"));
    if (s.endsWith(u'.')) s.chop(1);
    if (s.startsWith(u'.')) s.prepend(u'0');
    return s;
}

QString FormatDistance(double& metres)
{
    if (metres == 0) return QString();
    if (metres < 50) return QStringLiteral("至　近");
    if (metres >= 1000) {
        metres /= 1000;
        return FormatNumberTrim(metres) + QStringLiteral(" ㎞");
    }
    return FormatNumberTrim(metres) + QStringLiteral(" ｍ");
}

QString FormatSiteNumber(report::Form*, const QString& text, double& first, double& second)
{
    const QString t = vb::RTrim(text);
    const QString a = sixDigits(first);
    const QString b = sixDigits(second);
    if (!t.isEmpty() && first != 0 && second != 0) return t + a + QStringLiteral("－") + b;
    if (t.isEmpty() && first == 0 && second != 0) return toWide(b);
    QString out = t;
    if (first != 0) out += a;
    if (second != 0) out += QStringLiteral("－") + b;
    return out;
}

void SetSiteNumberItems(report::Form& form, QString& text, double& first, double& second)
{
    const bool hasText = !vb::RTrim(text).isEmpty();
    const bool hasFirst = first != 0, hasSecond = second != 0;
    if (hasText && hasFirst && hasSecond) {
        setItem(form, u"宅地1", text);
        setItem(form, u"宅地2", plain(first));
        setItem(form, u"宅地3", QStringLiteral(" － ") + sixDigits(second));
    } else if (!hasText && !hasFirst && hasSecond) {
        setItem(form, u"宅地4", toWide(sixDigits(second)));
    } else if (!hasText && hasFirst && hasSecond) {
        setItem(form, u"宅地4",
                formatNumber(first, QStringLiteral("####")) + QStringLiteral(" － ") + sixDigits(second));
    } else {
        setItem(form, u"宅地1", text);
        if (hasFirst) setItem(form, u"宅地2", plain(first));
        if (hasSecond) setItem(form, u"宅地3", QStringLiteral(" － ") + sixDigits(second));
    }
}

void PrintSiteNumberCell(report::Form& form, double x, double y, const QString& text, double first, double second,
                         const vb::Variant&, std::int16_t centreFlag)
{
    drawCell(form, kCell, x, y, text, first, second, centreFlag == -1);
}

MduPrint_V7::CellText SiteNumberText(const QString& text, const QString& printed)
{
    const QString t = vb::RTrim(text);
    if (t.isEmpty() || !printed.startsWith(t)) return {QString(), printed};
    QString number = printed.mid(t.size());
    if (number.startsWith(QStringLiteral("\r\n"))) number.remove(0, 2);
    return {t, number, !vb::Trim(number).isEmpty()};
}

MduPrint_V7::CellText SiteNumberText(const QString& text, double first, double second)
{
    return SiteNumberText(text, FormatSiteNumber(nullptr, text, first, second));
}

}  // namespace kl_print
