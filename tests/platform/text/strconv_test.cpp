#include "test_support.h"

#include "platform/text/strconv.h"
#include "platform/vb/error.h"

#include <QSet>

namespace strconv_test {

using testsupport::u8;

namespace {

using namespace text;

struct Case {
    const char* in;
    int conversion;
    const char* out;
};

TEST(StrConv, Table)
{
    const Case cases[] = {
        {"abc Def", vbUpperCase, "ABC DEF"},
        {"ABC Def", vbLowerCase, "abc def"},
        {"hello wORLD\tx", vbProperCase, "Hello World\tX"},
        {"o'neil-smith", vbProperCase, "O'neil-smith"},
        {"ａｂｃ", vbUpperCase, "ＡＢＣ"},
        {"ab 1!~", vbWide, "ａｂ　１！～"},
        {"ｶﾞﾊﾟｳﾞｱﾝ", vbWide, "ガパヴアン"},
        {"ﾃﾞｰﾀ", vbWide, "データ"},
        {"ｶﾟ", vbWide, "カ゜"},  // ka takes no semi-voiced mark
        {"ｱﾞ", vbWide, "ア゛"},
        {"ﾞ", vbWide, "゛"},
        {"｡｢｣､･ｰ", vbWide, "。「」、・ー"},
        {"漢字あ", vbWide, "漢字あ"},
        {"ガパヴアン", vbNarrow, "ｶﾞﾊﾟｳﾞｱﾝ"},
        {"データ", vbNarrow, "ﾃﾞｰﾀ"},
        {"ＡＢ１　！＂", vbNarrow, "AB1 !\""},
        {"。「」、・ー゛゜", vbNarrow, "｡｢｣､･ｰﾞﾟ"},
        {"あ漢ヵヶヮ", vbNarrow, "あ漢ヵヶヮ"},  // no half-width forms
        {"ひらがなゞ", vbKatakana, "ヒラガナヾ"},
        {"カタカナヴヽ", vbHiragana, "かたかなヴゝ"},
        {"が", vbNarrow + vbKatakana, "ｶﾞ"},
        {"ｶﾞ", vbWide + vbHiragana, "が"},
        {"abc", vbWide + vbUpperCase, "ＡＢＣ"},
        {"ａｂｃ", vbNarrow + vbUpperCase, "ABC"},
        {"", vbWide, ""},
        {"abc", 0, "abc"},
    };
    for (const auto& c : cases) EXPECT_EQ(StrConv(u8(c.in), c.conversion), u8(c.out)) << c.in << " / " << c.conversion;
}

TEST(StrConv, ConflictingOrUnknownCodesAreErrors)
{
    for (int code : {vbWide + vbNarrow, vbKatakana + vbHiragana, 64, 128, -1}) {
        long number = 0;
        try {
            StrConv(u"a", code);
        } catch (const vb::Error& e) {
            number = e.number();
        }
        EXPECT_EQ(number, vb::err::InvalidProcedureCall) << code;
    }
}

// Unicode compatibility normalisation (NFKC) maps every full-width ASCII form and every
// half-width katakana to the other width; widening must agree with it character by
// character, and for each letter followed by a voiced or semi-voiced mark. NFKC writes a
// mark that does not join as a combining mark, widening as the spacing one.
TEST(StrConv, WideningAgreesWithCompatibilityNormalisation)
{
    auto kanaOf = [](char16_t half) { return half == 0xFF66 ? char16_t(0x30F2) : char16_t(0x30EF); };
    auto nfkcAsWide = [](const QString& s) {
        QString n = s.normalized(QString::NormalizationForm_KC);
        n.replace(QChar(0x3099), QChar(0x309B));
        n.replace(QChar(0x309A), QChar(0x309C));
        return n;
    };
    for (char16_t c = 0x20; c <= 0x7E; ++c) {
        const QString w = StrConv(QString(QChar(c)), vbWide);
        EXPECT_EQ(w.size(), 1);
        EXPECT_NE(w, QString(QChar(c)));
        EXPECT_EQ(w.normalized(QString::NormalizationForm_KC), QString(QChar(c))) << int(c);
    }
    for (char16_t c = 0xFF61; c <= 0xFF9F; ++c) {
        const QString one(QChar{c});
        EXPECT_EQ(StrConv(one, vbWide), nfkcAsWide(one)) << int(c);
        for (char16_t mark : {char16_t(0xFF9E), char16_t(0xFF9F)}) {
            const QString two = one + QChar(mark);
            // ヺ and ヷ are missing from code page 932: ｦﾞ and ﾜﾞ stay letter and mark.
            if (mark == 0xFF9E && (c == 0xFF66 || c == 0xFF9C)) {
                EXPECT_EQ(StrConv(two, vbWide), QString(QChar(kanaOf(c))) + QChar(0x309B));
                continue;
            }
            EXPECT_EQ(StrConv(two, vbWide), nfkcAsWide(two)) << int(c) << "+" << int(mark);
        }
    }
}

// Narrowing takes every full-width katakana that has a half-width form there and back.
TEST(StrConv, NarrowingIsTheReverseOfWidening)
{
    const QSet<char16_t> noHalfForm = {0x30EE, 0x30F0, 0x30F1, 0x30F5, 0x30F6, 0x30F7, 0x30F8, 0x30F9, 0x30FA};
    for (char16_t c = 0x30A1; c <= 0x30FC; ++c) {
        const QString k(QChar{c});
        const QString n = StrConv(k, vbNarrow);
        if (noHalfForm.contains(c)) {
            EXPECT_EQ(n, k) << int(c);
            continue;
        }
        EXPECT_GE(n.size(), 1);
        for (QChar h : n) EXPECT_TRUE(h.unicode() >= 0xFF61 && h.unicode() <= 0xFF9F) << int(c);
        EXPECT_EQ(StrConv(n, vbWide), k) << int(c);
    }
    for (char16_t c = 0xFF01; c <= 0xFF5E; ++c)
        EXPECT_EQ(StrConv(QString(QChar{c}), vbNarrow), QString(QChar(char16_t(c - 0xFF01 + 0x21)))) << int(c);
}

}  // namespace

}  // namespace strconv_test
