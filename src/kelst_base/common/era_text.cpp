#include "platform/outside_headers.h"

#include "common/era_text.h"

#include "common/cls_date.h"
#include "platform/text/strconv.h"
#include "platform/vb/conversion.h"
#include "platform/vb/error.h"

#include <QDate>
#include <QStringList>

#include <optional>

namespace {

bool allDigits(const QString& s, qsizetype maxLength)
{
    if (s.isEmpty() || s.size() > maxLength) return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9') return false;
    return true;
}

// A date written year/month/day (or year/month, the first day of the month), as a
// date entry is read: one- and two-digit years fall in 1930–2029. Anything that is
// not a real calendar date between the years 100 and 9999 gives nothing.
std::optional<QDate> readSlashDate(const QString& text)
{
    const QStringList parts = text.split(u'/');
    if (parts.size() != 2 && parts.size() != 3) return std::nullopt;
    QString y = vb::Trim(parts[0]);
    QString m = vb::Trim(parts[1]);
    QString d = parts.size() == 3 ? vb::Trim(parts[2]) : QStringLiteral("1");
    if (!allDigits(y, 4) || !allDigits(m, 2) || !allDigits(d, 2)) return std::nullopt;
    if (parts.size() == 2 && y.size() < 3) return std::nullopt;  // month/day without a year is no stored date
    int year = y.toInt();
    if (y.size() <= 2) year += year < 30 ? 2000 : 1900;
    if (year < 100 || year > 9999) return std::nullopt;
    const QDate date(year, m.toInt(), d.toInt());
    if (!date.isValid()) return std::nullopt;
    return date;
}

QString eightDigits(const QDate& d) { return d.toString(QStringLiteral("yyyyMMdd")); }

// The piece a token appends: nothing for a zero part.
QString numberOrNothing(std::int32_t v, int digits)
{
    return v == 0 ? QString() : vb::Format(vb::Variant(v), QString(digits, u'0'));
}

}  // namespace

namespace DAV_EVI {

QString FormatWarekiDate(const QString& dateText, const QString& format)
{
    if (dateText.isEmpty()) return {};
    if (format.isEmpty()) return dateText;

    QString fmt = format.toLower();
    QString text = vb::Trim(dateText);
    text.replace(QStringLiteral("元年"), QStringLiteral("1年"));

    ClsDate date;
    if (date.IsWareki(text)) text = kelst::ToGregorianDate(text);
    if (text.contains(u'/')) {
        // A text with "/" that is no calendar date gives no date at all rather than
        // a date made of its digits.
        const auto d = readSlashDate(text);
        text = d ? eightDigits(*d) : QString();
    }
    text.remove(u'/');
    date.SetSeirekiDate(text);
    date.GetWareki();

    const std::int32_t eraYear = date.WarekiYY();
    QString out;
    struct Token {
        QStringView name;
        QString piece;
    };
    // Tested in this order: longer tokens before their shorter forms.
    const Token tokens[] = {
        {u"ggg", date.Era()},
        {u"g", date.EraMark()},
        {u"eee", eraYear == 1 ? QStringLiteral("元") : numberOrNothing(eraYear, 1)},
        {u"ee", numberOrNothing(eraYear, 2)},
        {u"e", numberOrNothing(eraYear, 1)},
        {u"yyyy", numberOrNothing(date.SeirekiYYYY(), 2)},
        {u"mm", numberOrNothing(date.WarekiMM(), 2)},
        {u"m", numberOrNothing(date.WarekiMM(), 1)},
        {u"dd", numberOrNothing(date.WarekiDD(), 2)},
        {u"d", numberOrNothing(date.WarekiDD(), 1)},
    };
    while (!fmt.isEmpty()) {
        bool matched = false;
        for (const Token& t : tokens) {
            if (!fmt.startsWith(t.name)) continue;
            out += t.piece;
            fmt.remove(t.name.toString());  // every occurrence, not only the head
            matched = true;
            break;
        }
        if (!matched) {
            out += fmt[0];
            fmt.remove(0, 1);
        }
    }
    return out;
}

}  // namespace DAV_EVI

namespace kelst {

QString ToGregorianDate(const QString& eraDateText)
{
    QString text = text::StrConv(vb::Trim(eraDateText), text::vbNarrow);
    text.remove(u' ');  // full-width blanks are half-width by now and go too

    ClsDate date;
    QString eraName;
    for (std::int32_t i = 1; i <= date.TBLCnt(); ++i) {
        const QString name = date.EraTBL(i);
        const QString mark = date.EraMarkTBL(i);
        if (!name.isEmpty() && text.startsWith(name)) {
            eraName = name;
            text.remove(0, name.size());
            break;
        }
        if (!mark.isEmpty() && text.startsWith(mark)) {
            eraName = name;
            text.remove(0, mark.size());
            break;
        }
    }
    if (eraName.isEmpty()) return {};

    // Year, month and day; what follows the third separator (a weekday after 日)
    // is not part of the date.
    QString parts[3];
    int index = 0;
    for (QChar c : text) {
        if (c == u'年' || c == u'月' || c == u'日' || c == u'/') {
            if (++index == 3) break;
            continue;
        }
        parts[index].append(c);
    }
    QString wareki;
    try {
        for (const QString& p : parts) wareki += vb::Format(vb::Variant(vb::Val(p)), u"00");
    } catch (const vb::Error&) {
        return {};  // a part too large for any number is no date
    }

    date.SetEra(eraName);
    date.SetWarekiDate(wareki);
    date.GetSeireki();
    return date.SeirekiDate();
}

QString FormatYmdWithSlashes(const QString& digits)
{
    if (digits.isEmpty()) return {};
    QString out = digits.left(4) + u'/' + digits.mid(4, 2);
    if (digits.size() == 8) out += u'/' + digits.mid(6, 2);
    return out;
}

QString FormatEraYear(std::int32_t year, const QString& format)
{
    if (year == 1) return QStringLiteral("元");
    if (format.isEmpty()) return QString::number(year);
    return vb::Format(vb::Variant(year), format);
}

QString AddYearsEraText(const QString& eraName, std::int16_t eraYear, std::int16_t years)
{
    if (eraYear == 0 || eraName.isEmpty()) return {};
    const QString western = ToGregorianDate(eraName + QString::number(eraYear) + QStringLiteral("年1月1日"));
    if (western.isEmpty()) return {};  // no such era: nothing to move
    const auto start = readSlashDate(FormatYmdWithSlashes(western));
    if (!start) return {};  // an era year the date text cannot hold
    const QDate moved = start->addYears(years);
    if (!moved.isValid() || moved.year() < 100 || moved.year() > 9999) return {};
    const QString movedText = moved.toString(QStringLiteral("yyyy/MM/dd"));
    return DAV_EVI::FormatWarekiDate(movedText, QStringLiteral("ggg")) +
           DAV_EVI::FormatWarekiDate(movedText, QStringLiteral("eee"));
}

}  // namespace kelst
