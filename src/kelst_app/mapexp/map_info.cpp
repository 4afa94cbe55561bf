/*
 * Holds the table of the map file's items and the rules that turn the values of a source record
 * into written fields. SourceNumber and the Normalise functions read a source field, and the
 * FieldText functions give a field its written form. A word that a Normalise rule does not know
 * becomes an empty string, which TextFieldText writes as an empty field without quotes.
 * GetAreaClassCode reads the result of NormaliseAreaClass, so that call has to come first. The
 * functions share no state apart from the constant table.
 */
#include "platform/outside_headers.h"

#include "mapexp/map_info.h"

#include "platform/vb/conversion.h"
#include "platform/vb/error.h"

#include <cmath>
#include <initializer_list>

namespace mapexp {

namespace {

// No row of the table sets both flags: an item that has to be mapped needs a row the user can see.
struct Item {
    const char16_t* name;
    bool hidden;
    bool required;
};

// The map file's items in line order; the row of the mapping grid is the item's number.
constexpr Item kItems[kItemCount] = {
    {u"ID", true, false},
    {u"対象年 (西暦)", true, false},
    {u"都道府県コード", true, false},
    {u"市区町村コード", false, true},
    {u"用途区分", true, false},
    {u"連番", true, false},
    {u"指定標準地", true, false},
    {u"都道府県名", true, false},
    {u"市・郡名", false, true},
    {u"区・町・村名", true, false},
    {u"標準地名", false, true},
    {u"住居表示", false, false},
    {u"所在並びに地番", false, false},
    {u"当年価格", false, false},
    {u"前年価格", false, false},
    {u"対前年変動率（％）", false, false},
    {u"地積", false, false},
    {u"形状区分", false, false},
    {u"間口", false, false},
    {u"奥行", false, false},
    {u"標準的使用", false, false},
    {u"構造", false, false},
    {u"地上", false, false},
    {u"地下", false, false},
    {u"前面道路区分", false, false},
    {u"前面道路の方位区分", true, false},
    {u"前面道路の幅員", false, false},
    {u"前面道路の駅前区分", true, false},
    {u"前面道路の舗装状況", true, false},
    {u"側道方位区分", true, false},
    {u"側道区分", true, false},
    {u"ガス", false, false},
    {u"水道", false, false},
    {u"下水", false, false},
    {u"最寄り駅名", false, false},
    {u"近接区分", true, false},
    {u"最寄り駅迄の道路距離", false, false},
    {u"法規制用途区分", false, false},
    {u"高度地区", true, false},
    {u"防火・準防火", false, false},
    {u"建ペイ率", false, false},
    {u"容積率", false, false},
    {u"森林法 (予備)", true, false},
    {u"公園法", true, false},
    {u"区域区分", false, false},
    {u"区域区分コード", true, false},
    {u"対象年 (和暦)", true, false},
    {u"共通地点区分", true, false},
    {u"半年前都道府県コード", true, false},
    {u"半年前市区町村コード", true, false},
    {u"半年前用途区分", true, false},
    {u"半年前連番", true, false},
    {u"対半年前変動率（％）", true, false},
    {u"利用の現況", false, false},
    {u"周辺の土地の利用の現況", false, false},
    {u"圏域コード", true, false},
    {u"緯度", false, true},
    {u"経度", false, true},
    {u"分科会コード", true, false},
    {u"分科会名", true, false},
    {u"評価員コード", false, true},
    {u"評価員名", false, true},
    {u"フラグ", true, false},
};

// Items count from 1 and the array from 0, so the look-ups below ask this before they read
// kItems[item - 1]. Item 0 or 64 then gives "" or false instead of a read outside the table.
bool inCatalogue(int item) { return item >= 1 && item <= kItemCount; }

// The value itself when it is one of the words, else "".
QString keepListed(const QString& value, std::initializer_list<const char16_t*> words)
{
    // The comparison is exact, so a blank at either end or a half-width digit for a full-width one
    // is enough to miss.
    for (const char16_t* w : words)
        if (value == QStringView(w)) return value;
    return QString();
}

// At least one 0 stays in the pattern even when digits is 0 or less. With digits 3 the pattern is
// "000" and 7 becomes "007".
QString zeroPadded(double value, int digits)
{
    // Formatting pads on the left and never cuts a wider number.
    return vb::Format(vb::Variant(value), QString(std::max(digits, 1), u'0'));
}

}  // namespace

QString ItemName(int item) { return inCatalogue(item) ? QString::fromUtf16(kItems[item - 1].name) : QString(); }

bool ItemHidden(int item) { return inCatalogue(item) && kItems[item - 1].hidden; }

bool ItemRequired(int item) { return inCatalogue(item) && kItems[item - 1].required; }

QString OutputFileName(const QString& eraName, double eraYear, double prefectureCode, double creatorCode)
{
    QString letter;
    if (eraName == QStringLiteral("令和")) letter = QStringLiteral("R");
    else if (eraName == QStringLiteral("平成")) letter = QStringLiteral("H");
    else if (eraName == QStringLiteral("昭和")) letter = QStringLiteral("S");
    else return QString();
    // A 0 would otherwise be padded into a name that looks complete, such as one starting with
    // "R00SO_".
    if (eraYear == 0 || prefectureCode == 0 || creatorCode == 0) return QString();
    // For 令和 7, prefecture 40 and creator 123 the parts are "R", "07", "SO_", "40", "00", "00123"
    // and ".CSV". The widths are minimums, so a creator of six digits makes the name longer.
    return letter + zeroPadded(eraYear, 2) + QStringLiteral("SO_") + zeroPadded(prefectureCode, 2) +
           QStringLiteral("00") + zeroPadded(creatorCode, 5) + QStringLiteral(".CSV");
}

QString NumberFieldText(double value)
{
    // Negative zero compares equal to 0 and is caught here too. NaN has no decimal form, so it is
    // written as 0.
    if (value == 0 || std::isnan(value)) return QStringLiteral("0");
    QString text = vb::Variant(value).toText();
    if (!text.contains(u'E')) return text;
    // Magnitudes the system's own text writes with an exponent: the same 15 digits
    // spelt out.
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    // The decimals are chosen to give 15 significant digits. For 1.5E-7 the exponent is -7, so 21
    // decimals are written and the trimming below leaves 0.00000015. For 1E+20 the count would be
    // negative and is held at 0.
    text = QString::number(value, 'f', std::max(0, 14 - exponent));
    // Zeros are cut only behind a decimal point; without this test 1E+20 would lose the zeros that
    // make up its size.
    if (text.contains(u'.')) {
        while (text.endsWith(u'0')) text.chop(1);
        if (text.endsWith(u'.')) text.chop(1);
    }
    return text;
}

// A 0 is padded like any other value and not left empty: with digits 2 it is written as "00" in
// quotes.
QString CodeFieldText(double value, int digits) { return u'"' + zeroPadded(value, digits) + u'"'; }

QString TextFieldText(const QString& value)
{
    // Trimmed before the test for empty, so that a text of blanks gives an empty field and not a
    // quoted one.
    QString text = vb::RTrim(value);
    if (text.isEmpty()) return QString();
    // The pairs have to go before the quotes are looked at, because removing one can bring a quote
    // next to a comma: a", CR LF, ,b becomes a",b and the quote is then replaced.
    text = RemoveLineBreaks(text);
    // Only a quote the reader would take for the end of the field is replaced: one
    // directly before the separator or a line end. Any other quote reads as it is.
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text[i] == u'"' && (text[i + 1] == u',' || text[i + 1] == u'\r' || text[i + 1] == u'\n')) text[i] = u'＂';
    return u'"' + text + u'"';
}

double SourceNumber(const QString& field)
{
    if (field.isEmpty()) return 0;
    try {
        // A text that is not a number raises, and the catch turns that into 0 so that one bad
        // field does not end the run. The caller cannot tell this 0 from a real one and has to
        // look at the text where that matters.
        return vb::CDbl(vb::Variant(field));
    } catch (const vb::Error&) {
        return 0;
    }
}

QString RemoveLineBreaks(const QString& text)
{
    QString out = text;
    // Nothing takes the place of the pair: A, CR LF, B becomes AB.
    out.remove(QStringLiteral("\r\n"));
    return out;
}

QString NormaliseShape(const QString& value)
{
    return keepListed(value, {u"正方形", u"ほぼ正方形", u"長方形", u"ほぼ長方形", u"台形", u"ほぼ台形", u"不整形"});
}

QString NormaliseRoadKind(const QString& value)
{
    return keepListed(value, {u"国道", u"都道", u"道道", u"府道", u"県道", u"市道", u"区道", u"町道", u"村道", u"私道",
                              u"区画街路", u"道路"});
}

// Only "unpaved" is kept, so a paved road and an unknown word both give an empty field.
QString NormalisePaving(const QString& value) { return keepListed(value, {u"未舗装"}); }

QString NormaliseSideRoad(const QString& value)
{
    // These two source words are shortened before the list is asked, as the list holds just the
    // short forms and would drop them.
    if (value == QStringLiteral("三方路地")) return QStringLiteral("三方路");
    if (value == QStringLiteral("四方路地")) return QStringLiteral("四方路");
    return keepListed(value, {u"側道", u"三方路", u"四方路", u"背面道"});
}

QString NormaliseGas(const QString& value)
{
    return value == QStringLiteral("有") ? QStringLiteral("ガス") : QString();
}

QString NormaliseWater(const QString& value)
{
    return value == QStringLiteral("有") ? QStringLiteral("水道") : QString();
}

// The written word is 下水道, longer than the item's own name 下水.
QString NormaliseSewer(const QString& value)
{
    return value == QStringLiteral("有") ? QStringLiteral("下水道") : QString();
}

QString NormaliseProximity(const QString& value)
{
    // The value is compared as text, so the caller has to pass the plain digit; "2.0" would give
    // "".
    if (value == QStringLiteral("2")) return QStringLiteral("近接");
    if (value == QStringLiteral("3")) return QStringLiteral("接面");
    return QString();
}

QString NormaliseZoning(const QString& value)
{
    // "指定無" (no zoning) is written as an empty field, like any word not listed.
    return keepListed(value, {u"近商", u"商業", u"工専", u"工業", u"準工", u"１低専", u"２低専", u"１中専", u"２中専",
                              u"１住居", u"２住居", u"準住居", u"住専", u"住居", u"１住専", u"２住専"});
}

QString NormaliseFireZone(const QString& value)
{
    if (value == QStringLiteral("準防火地域")) return QStringLiteral("準防火");
    return keepListed(value, {u"防火", u"準防火"});
}

QString NormaliseAreaClass(const QString& value)
{
    // For example " 市街化調整 " is trimmed, becomes 「調区」 here and then code 3 in GetAreaClassCode.
    const QString v = vb::Trim(value);
    if (v == QStringLiteral("市街化調整")) return QStringLiteral("「調区」");
    if (v == QStringLiteral("準都計")) return QStringLiteral("「準都計」");
    if (v == QStringLiteral("都計外") || v == QStringLiteral("都市計画区域外")) return QStringLiteral("「都計外」");
    // "市街化" (urbanisation area) is written as an empty field.
    return keepListed(v, {u"（都）", u"「調区」"});
}

double GetAreaClassCode(const QString& normalisedAreaClass)
{
    // The bracketed words are the ones compared, so a raw 市街化調整 would give 0.
    const QString v = vb::Trim(normalisedAreaClass);
    if (v == QStringLiteral("（都）")) return 2;
    if (v == QStringLiteral("「調区」")) return 3;
    if (v == QStringLiteral("「準都計」")) return 8;
    if (v == QStringLiteral("「都計外」")) return 9;
    return 0;
}

std::int16_t GetRegionCode(double prefectureCode)
{
    // Halves go to the even number, so 13.5 and 14.5 both count as 14. The value has to fit an
    // int.
    const int code = static_cast<int>(vb::roundHalfEven(prefectureCode));
    switch (code) {
    case 11:
    case 12:
    case 13:
    case 14: return 1;
    case 26:
    case 27:
    case 28:
    case 29: return 2;
    case 21:
    case 23:
    case 24: return 3;
    // Prefectures 22 and 25 lie between listed ones and still end here.
    default: return 9;
    }
}

}  // namespace mapexp
