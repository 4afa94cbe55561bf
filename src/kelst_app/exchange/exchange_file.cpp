/*
 * Holds the rules by which exchange files are named and their text is written and read. A
 * municipality number and a kind give the file's base name, a constant table gives the order of
 * the site-record fields, and the first values of a site file give its layout tag, width and
 * record count. Text and number helpers turn values into field text and back, in a strict form
 * that can fail and a lenient one that cannot; the header reader relies on the strict one. Nothing
 * here keeps changeable state, so the functions can be called in any order.
 */
#include "platform/outside_headers.h"

#include "exchange/exchange_file.h"

#include "platform/vb/conversion.h"
#include "platform/vb/variant.h"

#include <QLocale>

#include <cmath>

namespace exchange {

namespace {

// One row for each field of a site record, in file order: the row at index n describes position n
// + 1, so a row may not be moved or inserted without renumbering. Positions 140 to 145 repeat the
// names of positions 1 to 6 for the KeyCopy table, which means a name alone does not identify a
// row; the table has to be compared as well. If kSiteWidth were larger than the number of rows,
// the compiler would accept it and fill the rest with empty rows.
const std::array<SitePosition, kSiteWidth> kLayout{{
    {1, u"市区町村№", SiteTable::Main, ValueKind::Number, false},
    {2, u"市区町村", SiteTable::Main, ValueKind::Text, false},
    {3, u"標準宅地番号№", SiteTable::Main, ValueKind::Number, false},
    {4, u"標準宅地番号", SiteTable::Main, ValueKind::Text, false},
    {5, u"標準宅地番号1", SiteTable::Main, ValueKind::Number, false},
    {6, u"標準宅地番号2", SiteTable::Main, ValueKind::Number, false},
    {7, u"略称", SiteTable::Main, ValueKind::Text, false},
    {8, u"整理番号", SiteTable::Main, ValueKind::Number, false},
    {9, u"用途区分№", SiteTable::Main, ValueKind::Number, false},
    {10, u"用途区分", SiteTable::Main, ValueKind::Text, false},
    {11, u"分科会№", SiteTable::Main, ValueKind::Number, false},
    {12, u"分科会", SiteTable::Main, ValueKind::Text, false},
    {13, u"担当鑑定士№", SiteTable::Main, ValueKind::Number, false},
    {14, u"担当鑑定士", SiteTable::Main, ValueKind::Text, false},
    {15, u"所在地番№", SiteTable::Main, ValueKind::Number, false},
    {16, u"所在地番", SiteTable::Main, ValueKind::Text, false},
    {17, u"住居表示", SiteTable::Main, ValueKind::Text, false},
    {18, u"所有者名", SiteTable::Main, ValueKind::Text, false},
    {19, u"地積", SiteTable::Main, ValueKind::Number, false},
    {20, u"近隣地域", SiteTable::Main, ValueKind::Text, true},
    {21, u"道路方位№", SiteTable::Main, ValueKind::Number, false},
    {22, u"道路方位", SiteTable::Main, ValueKind::Text, false},
    {23, u"道路幅員", SiteTable::Main, ValueKind::Number, false},
    {24, u"道路舗装№", SiteTable::Main, ValueKind::Number, false},
    {25, u"道路舗装", SiteTable::Main, ValueKind::Text, false},
    {26, u"道路種別№", SiteTable::Main, ValueKind::Number, false},
    {27, u"道路種別", SiteTable::Main, ValueKind::Text, false},
    {28, u"路線名№", SiteTable::Main, ValueKind::Number, false},
    {29, u"路線名", SiteTable::Main, ValueKind::Text, false},
    {30, u"道路系統№", SiteTable::Main, ValueKind::Number, false},
    {31, u"道路系統", SiteTable::Main, ValueKind::Text, false},
    {32, u"側道方位№", SiteTable::Main, ValueKind::Number, false},
    {33, u"側道方位", SiteTable::Main, ValueKind::Text, false},
    {34, u"側道状況№", SiteTable::Main, ValueKind::Number, false},
    {35, u"側道状況", SiteTable::Main, ValueKind::Text, false},
    {36, u"街路その他", SiteTable::Sub, ValueKind::Text, true},
    {37, u"街路その他1№", SiteTable::Main, ValueKind::Number, false},
    {38, u"街路その他1", SiteTable::Main, ValueKind::Text, false},
    {39, u"最寄駅№", SiteTable::Main, ValueKind::Number, false},
    {40, u"最寄駅", SiteTable::Main, ValueKind::Text, false},
    {41, u"最寄駅m", SiteTable::Main, ValueKind::Number, false},
    {42, u"最寄バス停№", SiteTable::Main, ValueKind::Number, false},
    {43, u"最寄バス停", SiteTable::Main, ValueKind::Text, false},
    {44, u"最寄バス停m", SiteTable::Main, ValueKind::Number, false},
    {45, u"圏域中心№", SiteTable::Main, ValueKind::Number, false},
    {46, u"圏域中心", SiteTable::Main, ValueKind::Text, false},
    {47, u"圏域中心m", SiteTable::Main, ValueKind::Number, false},
    {48, u"商業中心№", SiteTable::Main, ValueKind::Number, false},
    {49, u"商業中心", SiteTable::Main, ValueKind::Text, false},
    {50, u"商業中心m", SiteTable::Main, ValueKind::Number, false},
    {51, u"幹線道路№", SiteTable::Main, ValueKind::Number, false},
    {52, u"幹線道路", SiteTable::Main, ValueKind::Text, false},
    {53, u"幹線道路m", SiteTable::Main, ValueKind::Number, false},
    {54, u"交通その他", SiteTable::Sub, ValueKind::Text, true},
    {55, u"交通その他1№", SiteTable::Main, ValueKind::Number, false},
    {56, u"交通その他1", SiteTable::Main, ValueKind::Text, false},
    {57, u"交通その他1m", SiteTable::Main, ValueKind::Number, false},
    {58, u"上水道№", SiteTable::Main, ValueKind::Number, false},
    {59, u"上水道", SiteTable::Main, ValueKind::Text, false},
    {60, u"下水道№", SiteTable::Main, ValueKind::Number, false},
    {61, u"下水道", SiteTable::Main, ValueKind::Text, false},
    {62, u"都市ガス№", SiteTable::Main, ValueKind::Number, false},
    {63, u"都市ガス", SiteTable::Main, ValueKind::Text, false},
    {64, u"公害嫌悪№", SiteTable::Main, ValueKind::Number, false},
    {65, u"公害嫌悪", SiteTable::Main, ValueKind::Text, false},
    {66, u"施設名№", SiteTable::Main, ValueKind::Number, false},
    {67, u"施設名", SiteTable::Main, ValueKind::Text, false},
    {68, u"自然的状態№", SiteTable::Main, ValueKind::Number, false},
    {69, u"自然的状態", SiteTable::Main, ValueKind::Text, false},
    {70, u"営業種別№", SiteTable::Main, ValueKind::Number, false},
    {71, u"営業種別", SiteTable::Main, ValueKind::Text, false},
    {72, u"土地区画№", SiteTable::Main, ValueKind::Number, false},
    {73, u"土地区画", SiteTable::Main, ValueKind::Text, false},
    {74, u"環境その他", SiteTable::Sub, ValueKind::Text, true},
    {75, u"環境その他1№", SiteTable::Main, ValueKind::Number, false},
    {76, u"環境その他1", SiteTable::Main, ValueKind::Text, false},
    {77, u"区域№", SiteTable::Main, ValueKind::Number, false},
    {78, u"区域", SiteTable::Main, ValueKind::Text, false},
    {79, u"用途地域№", SiteTable::Main, ValueKind::Number, false},
    {80, u"用途地域", SiteTable::Main, ValueKind::Text, false},
    {81, u"指定建ぺい率", SiteTable::Main, ValueKind::Number, false},
    {82, u"指定容積率", SiteTable::Main, ValueKind::Number, false},
    {83, u"基準容積率", SiteTable::Main, ValueKind::Number, false},
    {84, u"防火規制№", SiteTable::Main, ValueKind::Number, false},
    {85, u"防火規制", SiteTable::Main, ValueKind::Text, false},
    {86, u"行政その他", SiteTable::Sub, ValueKind::Text, true},
    {87, u"行政その他1№", SiteTable::Main, ValueKind::Number, false},
    {88, u"行政その他1", SiteTable::Main, ValueKind::Text, false},
    {89, u"標準規模", SiteTable::Main, ValueKind::Number, false},
    {90, u"標準形状№", SiteTable::Main, ValueKind::Number, false},
    {91, u"標準形状", SiteTable::Main, ValueKind::Text, false},
    {92, u"標準間口", SiteTable::Main, ValueKind::Number, false},
    {93, u"標準奥行", SiteTable::Main, ValueKind::Number, false},
    {94, u"標準高低差区分№", SiteTable::Main, ValueKind::Number, false},
    {95, u"標準高低差区分", SiteTable::Main, ValueKind::Text, false},
    {96, u"標準高低差1", SiteTable::Main, ValueKind::Number, false},
    {97, u"標準高低差2", SiteTable::Main, ValueKind::Number, false},
    {98, u"標準高低差№", SiteTable::Main, ValueKind::Number, false},
    {99, u"標準高低差", SiteTable::Main, ValueKind::Text, false},
    {100, u"標準接面関係№", SiteTable::Main, ValueKind::Number, false},
    {101, u"標準接面関係", SiteTable::Main, ValueKind::Text, false},
    {102, u"標準その他", SiteTable::Sub, ValueKind::Text, true},
    {103, u"標準その他1№", SiteTable::Main, ValueKind::Number, false},
    {104, u"標準その他1", SiteTable::Main, ValueKind::Text, false},
    {105, u"標準標準的使用№", SiteTable::Main, ValueKind::Number, false},
    {106, u"標準標準的使用", SiteTable::Main, ValueKind::Text, false},
    {107, u"対象規模", SiteTable::Main, ValueKind::Number, false},
    {108, u"対象間口", SiteTable::Main, ValueKind::Number, false},
    {109, u"対象奥行", SiteTable::Main, ValueKind::Number, false},
    {110, u"対象高低差区分№", SiteTable::Main, ValueKind::Number, false},
    {111, u"対象高低差区分", SiteTable::Main, ValueKind::Text, false},
    {112, u"対象高低差1", SiteTable::Main, ValueKind::Number, false},
    {113, u"対象高低差2", SiteTable::Main, ValueKind::Number, false},
    {114, u"対象高低差№", SiteTable::Main, ValueKind::Number, false},
    {115, u"対象高低差", SiteTable::Main, ValueKind::Text, false},
    {116, u"対象形状№", SiteTable::Main, ValueKind::Number, false},
    {117, u"対象形状", SiteTable::Main, ValueKind::Text, false},
    {118, u"対象形状比1", SiteTable::Main, ValueKind::Number, false},
    {119, u"対象形状比2", SiteTable::Main, ValueKind::Number, false},
    {120, u"対象接面関係№", SiteTable::Main, ValueKind::Number, false},
    {121, u"対象接面関係", SiteTable::Main, ValueKind::Text, false},
    {122, u"対象その他", SiteTable::Sub, ValueKind::Text, true},
    {123, u"対象その他1№", SiteTable::Main, ValueKind::Number, false},
    {124, u"対象その他1", SiteTable::Main, ValueKind::Text, false},
    {125, u"対象その他特記", SiteTable::Sub, ValueKind::Text, true},
    {126, u"対象利用現況№", SiteTable::Main, ValueKind::Number, false},
    {127, u"対象利用現況", SiteTable::Main, ValueKind::Text, false},
    {128, u"対象構造№", SiteTable::Main, ValueKind::Number, false},
    {129, u"対象構造", SiteTable::Main, ValueKind::Text, false},
    {130, u"対象階層F", SiteTable::Main, ValueKind::Number, false},
    {131, u"対象階層B", SiteTable::Main, ValueKind::Number, false},
    {132, u"対象最有効使用№", SiteTable::Main, ValueKind::Number, false},
    {133, u"対象最有効使用", SiteTable::Main, ValueKind::Text, false},
    {134, u"標準比準高低差№", SiteTable::Main, ValueKind::Number, false},
    {135, u"標準比準高低差", SiteTable::Main, ValueKind::Text, false},
    {136, u"対象比準高低差№", SiteTable::Main, ValueKind::Number, false},
    {137, u"対象比準高低差", SiteTable::Main, ValueKind::Text, false},
    {138, u"予備文字", SiteTable::Main, ValueKind::Text, true},
    {139, u"予備数字", SiteTable::Main, ValueKind::Number, false},
    {140, u"市区町村№", SiteTable::KeyCopy, ValueKind::Number, false},
    {141, u"市区町村", SiteTable::KeyCopy, ValueKind::Text, false},
    {142, u"標準宅地番号№", SiteTable::KeyCopy, ValueKind::Number, false},
    {143, u"標準宅地番号", SiteTable::KeyCopy, ValueKind::Text, false},
    {144, u"標準宅地番号1", SiteTable::KeyCopy, ValueKind::Number, false},
    {145, u"標準宅地番号2", SiteTable::KeyCopy, ValueKind::Number, false},
    {146, u"最寄駅直線距離m", SiteTable::Main, ValueKind::Number, false},
    {147, u"最寄バス停直線距離m", SiteTable::Main, ValueKind::Number, false},
    {148, u"圏域中心直線距離m", SiteTable::Main, ValueKind::Number, false},
    {149, u"商業中心直線距離m", SiteTable::Main, ValueKind::Number, false},
    {150, u"幹線道路直線距離m", SiteTable::Main, ValueKind::Number, false},
    {151, u"特例的容積率", SiteTable::Main, ValueKind::Number, false},
    {152, u"最寄幹線№", SiteTable::Main, ValueKind::Number, false},
    {153, u"最寄幹線", SiteTable::Main, ValueKind::Text, false},
    {154, u"地域の種別№", SiteTable::Main, ValueKind::Number, false},
    {155, u"地域の種別", SiteTable::Main, ValueKind::Text, false},
    {156, u"最寄駅直線印刷", SiteTable::Main, ValueKind::Number, false},
    {157, u"最寄バス停直線印刷", SiteTable::Main, ValueKind::Number, false},
    {158, u"圏域中心直線印刷", SiteTable::Main, ValueKind::Number, false},
    {159, u"商業中心直線印刷", SiteTable::Main, ValueKind::Number, false},
    {160, u"幹線道路直線印刷", SiteTable::Main, ValueKind::Number, false},
    {161, u"緯度", SiteTable::Main, ValueKind::Number, false},
    {162, u"経度", SiteTable::Main, ValueKind::Number, false},
    {163, u"確定フラグ", SiteTable::Main, ValueKind::Integer, false},
}};

}  // namespace

// The enum value is used as an index without a range check, so the letters must stand in the order
// of the Kind values and a new kind needs its letter here. The same letters appear in the pattern
// that accepts plain exchange file names.
QChar KindLetter(Kind kind)
{
    static const char16_t letters[kKindCount] = {u'h', u'm', u's', u'd', u'k'};
    return QChar(letters[static_cast<int>(kind)]);
}

// The switch has no default branch, so a compiler can warn when a Kind is added without a case.
// The return after it serves only a value outside the enumerators and gives the site-record kind.
kelst::MunicipalityFileKind FileKindOf(Kind kind)
{
    switch (kind) {
    case Kind::h: return kelst::SiteRecordFile;
    case Kind::m: return kelst::MemoPriceFile;
    case Kind::s: return kelst::RankingFile;
    case Kind::d: return kelst::CorrectionRateFile;
    case Kind::k: return kelst::FreeColumnFile;
    }
    return kelst::SiteRecordFile;
}

QString MunicipalityCode(double municipalityNumber)
{
    // Rounds to the nearest whole number, a half to the even neighbour, before the conversion: 2.5
    // gives 2 and 3.5 gives 4. A plain cast would cut 6.9999 down to 6.
    const double whole = std::nearbyint(municipalityNumber);
    // Three digits is a minimum, not a limit: 7 becomes "007", while 1234 keeps all four digits.
    return QStringLiteral("%1").arg(static_cast<qlonglong>(whole), 3, 10, QChar(u'0'));
}

// The extension is left to the caller, since the same base name serves for both the text file and
// the zip: municipality 7 and kind h give "007_h".
QString ExchangeBaseName(double municipalityNumber, Kind kind)
{
    return MunicipalityCode(municipalityNumber) + u'_' + KindLetter(kind);
}

// The current layout divides fields with "|", the previous one with a comma. Writer and reader
// must pass the same flag, or a line falls apart at the wrong places.
QString FieldSeparator(bool currentLayout) { return currentLayout ? QStringLiteral("|") : QStringLiteral(","); }

// Returns the constant table itself and not a copy, so the reference stays valid for the run of
// the program.
const std::array<SitePosition, kSiteWidth>& SiteLayout() { return kLayout; }

SiteHeader ReadSiteHeader(const QStringList& values)
{
    SiteHeader h;
    // value() gives an empty string for a missing index, so an empty list needs no test of its
    // own: it ends at the empty count below, with no error set.
    const QString first = values.value(0);
    // The tag is optional. With "H24" or another known tag the count is the second value; any
    // other first value leaves the tag empty and is itself read as the count, and the width then
    // stays at what SiteHeader starts with.
    if (first == kCurrentTag || first == QStringLiteral("H27")) {
        h.tag = first;
        h.width = kSiteWidth;
    } else if (first == QStringLiteral("H24")) {
        h.tag = first;
        h.width = kSiteWidthH24;
    }
    // Blanks around the count are dropped here because ParseNumber accepts none. For "H27", " 12 "
    // the text is "12"; for an untagged line starting with "12" it is the same.
    const QString countText = (h.tag.isEmpty() ? first : values.value(1)).trimmed();
    if (countText.isEmpty()) return h;  // no count: nothing to read
    double v = 0;
    // The whole text must be a number. Something like "12件" is refused with the text in the
    // message, rather than read as 12, so a line that is no header does not yield a record count.
    if (!ParseNumber(countText, v)) {
        h.error = 13;
        h.errorText = QStringLiteral("件数「%1」が数値ではありません。").arg(countText);
        return h;
    }
    // A whole number: a half goes to the even neighbour.
    v = std::nearbyint(v);
    // The range is tested after rounding and still on the double: "32767.4" becomes 32767 and
    // passes, "32767.5" becomes 32768 and is refused. It also keeps the conversion to an integer
    // further down within range.
    if (v > 32767 || v < -32768) {
        h.error = 6;
        h.errorText = QStringLiteral("件数 %1 が読み込める件数（32,767 件）を超えています。").arg(countText);
        return h;
    }
    // Because the value is already rounded, "-0.4" has become zero and passes as an empty file,
    // while "-1" is refused.
    if (v < 0) {
        // A negative count promises no lines: the file is broken, not empty, and
        // gets the same refusal as a count beyond what can be read.
        h.error = 6;
        h.errorText =
            QStringLiteral("1行目の件数が「%1」と負の数になっています。ファイルが壊れているため読み込めません。")
                .arg(countText);
        return h;
    }
    h.count = static_cast<std::int32_t>(v);
    return h;
}

QString PrepareText(const QString& s, QChar separator, bool* altered)
{
    if (altered) *altered = false;
    // Closing blanks are cut first, before line breaks and tabs are looked for.
    QString t = vb::RTrim(s);
    bool breaks = false;
    for (const QChar c : t)
        if (c == u'\r' || c == u'\n' || c == u'\t') {
            breaks = true;
            break;
        }
    // A line break left in the text would split the record over two lines. The characters are
    // removed without a blank in their place, so "A", a line break and "B" become "AB".
    if (breaks) {
        t.remove(QStringLiteral("\r\n"));
        t.remove(u'\r');
        t.remove(u'\n');
        t.remove(u'\t');
    }
    // A quote directly before the separator would look like the end of a quoted field, so it is
    // replaced by its full-width form: with "|" as separator, 5"|6 becomes 5＂|6. This must follow
    // the removal above, since dropping a tab can bring a quote and a separator together. The
    // caller learns of the change through "altered".
    for (qsizetype i = 0; i + 1 < t.size(); ++i) {
        if (t[i] == u'"' && t[i + 1] == separator) {
            t[i] = QChar(0xFF02);  // ＂
            if (altered) *altered = true;
        }
    }
    return t;
}

QString NumberText(double v)
{
    // Negative zero equals 0.0 and so also comes out as "0", without a sign. A value that is not a
    // number is written as "0" too, which keeps the field numeric.
    if (v == 0.0 || std::isnan(v)) return QStringLiteral("0");
    // Whole numbers and numbers whose shortest exact form has at most 15
    // significant digits already are their 15-digit form; only the others need the
    // slower rounding to 15 digits.
    if (std::fabs(v) < 1e15 && v == std::trunc(v)) return QString::number(static_cast<qlonglong>(v));
    // Gives the fewest digits that still read back as the same double. Text with an exponent is
    // not used as it stands and goes to the last line.
    const QString shortest = QString::number(v, 'g', QLocale::FloatingPointShortest);
    if (!shortest.contains(u'e')) {
        int digits = 0;
        bool leading = true;
        for (const QChar c : shortest) {
            if (!c.isDigit()) continue;
            // Zeros before the first other digit are not significant, later ones are: "0.05"
            // counts as one digit and "10.05" as four. The sum 0.1 + 0.2 gives
            // "0.30000000000000004" with 17 digits and therefore takes the slower way.
            if (leading && c == u'0') continue;
            leading = false;
            ++digits;
        }
        if (digits <= 15) return shortest;
    }
    return vb::Variant(v).toText();
}

// The lenient counterpart of ParseNumber: it reports no failure, so a caller that must tell a bad
// field from a zero needs the other function.
double ParseLeadingNumber(const QString& s)
{
    // The language's own reading of a leading number, without its radix prefixes.
    for (const QChar c : s) {
        // Blanks, tabs and line feeds are skipped only to find the first character that counts. If
        // that is "&", the result is 0, so "&H10" does not turn into 16; other text goes to Val
        // with its blanks still in place.
        if (c == u' ' || c == u'\t' || c == u'\n') continue;
        if (c == u'&') return 0;
        break;
    }
    return vb::Val(s);
}

bool ParseNumber(const QString& s, double& out)
{
    // The text is first checked by hand, character by character, and converted only afterwards.
    // That keeps out forms a converter might accept, such as "inf", "nan" or blanks around the
    // number.
    const qsizetype n = s.size();
    qsizetype i = 0;
    // Only a minus sign is allowed in front; "+5" is refused.
    if (i < n && s[i] == u'-') ++i;
    qsizetype digits = 0;
    // Compares with the plain digits 0 to 9, so full-width digits do not count. The bounds test
    // comes first, which lets the loops run up to the end of the text.
    auto isDigit = [&](qsizetype at) { return at < n && s[at] >= u'0' && s[at] <= u'9'; };
    while (isDigit(i)) ++i, ++digits;
    if (i < n && s[i] == u'.') {
        ++i;
        while (isDigit(i)) ++i, ++digits;
    }
    // Digits on both sides of the point are counted together, so ".5" and "5." get past this test
    // while "-", "." and an empty text do not.
    if (digits == 0) return false;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        if (i < n && (s[i] == u'+' || s[i] == u'-')) ++i;
        // An exponent mark needs at least one digit after it: "1e5" and "1e-5" go on, "1e" and
        // "1e+" are refused.
        if (!isDigit(i)) return false;
        while (isDigit(i)) ++i;
    }
    // Anything left over refuses the whole text, as in "12a" or "1,234".
    if (i != n) return false;
    bool ok = false;
    const double v = s.toDouble(&ok);
    // A well-formed number can still be too large for a double, such as "1e400"; it is refused
    // here rather than passed on as infinity.
    if (!ok || !std::isfinite(v)) return false;
    // Written only on success, so after a false result the caller's variable still has its earlier
    // value.
    out = v;
    return true;
}

}  // namespace exchange
