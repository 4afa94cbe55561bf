#include "platform/outside_headers.h"

#include "platform/text/strconv.h"

#include "platform/vb/error.h"

#include <array>

namespace text {

namespace {

// Full-width forms of the half-width katakana block U+FF61–U+FF9F, in order.
constexpr std::array<char16_t, 63> kWideOfHalfKana = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2,                          // ｡｢｣､･ｦ
    0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5, 0x30E7, 0x30C3,  // ｧｨｩｪｫｬｭｮｯ
    0x30FC,                                                                  // ｰ
    0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA,                                  // ｱｲｳｴｵ
    0x30AB, 0x30AD, 0x30AF, 0x30B1, 0x30B3,                                  // ｶｷｸｹｺ
    0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD,                                  // ｻｼｽｾｿ
    0x30BF, 0x30C1, 0x30C4, 0x30C6, 0x30C8,                                  // ﾀﾁﾂﾃﾄ
    0x30CA, 0x30CB, 0x30CC, 0x30CD, 0x30CE,                                  // ﾅﾆﾇﾈﾉ
    0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB,                                  // ﾊﾋﾌﾍﾎ
    0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2,                                  // ﾏﾐﾑﾒﾓ
    0x30E4, 0x30E6, 0x30E8,                                                  // ﾔﾕﾖ
    0x30E9, 0x30EA, 0x30EB, 0x30EC, 0x30ED,                                  // ﾗﾘﾙﾚﾛ
    0x30EF, 0x30F3,                                                          // ﾜﾝ
    0x309B, 0x309C,                                                          // ﾞﾟ
};

constexpr char16_t kHalfVoiced = 0xFF9E;
constexpr char16_t kHalfSemiVoiced = 0xFF9F;

// Katakana that take the voiced mark as the next code point: カ … ト and ハ … ホ,
// the letters at even distance from カ (or the odd ones from ツ on).
bool takesVoicedMark(char16_t k)
{
    if (k >= 0x30AB && k <= 0x30C1) return (k - 0x30AB) % 2 == 0;  // カ … チ
    if (k >= 0x30C4 && k <= 0x30C8) return (k - 0x30C4) % 2 == 0;  // ツ テ ト
    if (k >= 0x30CF && k <= 0x30DB) return (k - 0x30CF) % 3 == 0;  // ハ ヒ フ ヘ ホ
    return k == 0x30A6;                                            // ウ → ヴ
}

bool takesSemiVoicedMark(char16_t k) { return k >= 0x30CF && k <= 0x30DB && (k - 0x30CF) % 3 == 0; }

char16_t voiced(char16_t k) { return k == 0x30A6 ? char16_t(0x30F4) : char16_t(k + 1); }

// The half-width form of a full-width katakana or sign: base and mark (0 for none);
// base 0 when it has no half-width form.
std::pair<char16_t, char16_t> narrowKana(char16_t c)
{
    for (std::size_t i = 0; i < kWideOfHalfKana.size(); ++i)
        if (kWideOfHalfKana[i] == c) return {char16_t(0xFF61 + i), 0};
    if (c == 0x30F4) return {char16_t(0xFF73), kHalfVoiced};  // ヴ
    // A voiced letter is its plain letter plus one (or plus two for the semi-voiced).
    for (std::size_t i = 0; i < kWideOfHalfKana.size(); ++i) {
        const char16_t k = kWideOfHalfKana[i];
        if (k != 0x30A6 && takesVoicedMark(k) && voiced(k) == c) return {char16_t(0xFF61 + i), kHalfVoiced};
        if (takesSemiVoicedMark(k) && k + 2 == c) return {char16_t(0xFF61 + i), kHalfSemiVoiced};
    }
    return {0, 0};
}

QString widen(QStringView s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c == 0x20) {
            out += QChar(0x3000);
        } else if (c >= 0x21 && c <= 0x7E) {
            out += QChar(char16_t(c - 0x21 + 0xFF01));
        } else if (c >= 0xFF61 && c <= 0xFF9F) {
            const char16_t k = kWideOfHalfKana[c - 0xFF61];
            const char16_t next = i + 1 < s.size() ? s[i + 1].unicode() : 0;
            if (next == kHalfVoiced && takesVoicedMark(k)) {
                out += QChar(voiced(k));
                ++i;
            } else if (next == kHalfSemiVoiced && takesSemiVoicedMark(k)) {
                out += QChar(char16_t(k + 2));
                ++i;
            } else {
                out += QChar(k);
            }
        } else {
            out += QChar(c);
        }
    }
    return out;
}

QString narrow(QStringView s)
{
    QString out;
    out.reserve(s.size());
    for (QChar ch : s) {
        const char16_t c = ch.unicode();
        if (c == 0x3000) {
            out += u' ';
        } else if (c >= 0xFF01 && c <= 0xFF5E) {
            out += QChar(char16_t(c - 0xFF01 + 0x21));
        } else if ((c >= 0x3001 && c <= 0x300D) || (c >= 0x309B && c <= 0x309C) || (c >= 0x30A1 && c <= 0x30FC)) {
            const auto [base, mark] = narrowKana(c);
            if (base == 0) {
                out += ch;
            } else {
                out += QChar(base);
                if (mark) out += QChar(mark);
            }
        } else {
            out += ch;
        }
    }
    return out;
}

// Hiragana ぁ … ゖ and the iteration marks ゝゞ sit 0x60 below their katakana.
QString toKatakana(QStringView s)
{
    QString out = s.toString();
    for (QChar& ch : out) {
        const char16_t c = ch.unicode();
        if ((c >= 0x3041 && c <= 0x3096) || c == 0x309D || c == 0x309E) ch = QChar(char16_t(c + 0x60));
    }
    return out;
}

QString toHiragana(QStringView s)
{
    QString out = s.toString();
    for (QChar& ch : out) {
        const char16_t c = ch.unicode();
        // ヴ, ヵ and ヶ stay: their hiragana forms are missing from code page 932.
        if ((c >= 0x30A1 && c <= 0x30F3) || c == 0x30FD || c == 0x30FE) ch = QChar(char16_t(c - 0x60));
    }
    return out;
}

QString properCase(QStringView s)
{
    QString out = s.toString().toLower();
    bool wordStart = true;
    for (QChar& ch : out) {
        if (ch.isSpace() || ch.unicode() == 0) {
            wordStart = true;
        } else {
            if (wordStart) ch = ch.toUpper();
            wordStart = false;
        }
    }
    return out;
}

}  // namespace

QString StrConv(QStringView s, int conversion)
{
    constexpr int known = vbProperCase | vbWide | vbNarrow | vbKatakana | vbHiragana;
    if ((conversion & ~known) != 0 || (conversion & vbWide && conversion & vbNarrow) ||
        (conversion & vbKatakana && conversion & vbHiragana))
        vb::raise(vb::err::InvalidProcedureCall);

    QString out = s.toString();
    switch (conversion & vbProperCase) {
    case vbUpperCase: out = out.toUpper(); break;
    case vbLowerCase: out = out.toLower(); break;
    case vbProperCase: out = properCase(out); break;
    default: break;
    }
    if (conversion & vbKatakana) out = toKatakana(out);
    if (conversion & vbWide) out = widen(out);
    if (conversion & vbNarrow) out = narrow(out);
    if (conversion & vbHiragana) out = toHiragana(out);
    return out;
}

}  // namespace text
