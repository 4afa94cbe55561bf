#include "test_support.h"

#include "platform/text/cp932.h"

#include <QProcess>

#include <unicode/uchar.h>

namespace cp932_test {

namespace {

struct LengthCase {
    const char* text;
    qsizetype bytes;
};

TEST(Cp932, ByteLengths)
{
    const LengthCase cases[] = {
        {"abc", 3}, {"ｱｲｳ", 3}, {"漢字", 4}, {"①", 2},    {"№", 2},
        {"～", 2},  {"〜", 2},  {"", 0},     {"a漢ｱ", 4}, {"\xF0\x9F\x98\x80", 1},  // emoji becomes "?"
    };
    for (const auto& c : cases) EXPECT_EQ(text::byteLength(QString::fromUtf8(c.text)), c.bytes) << c.text;
}

TEST(Cp932, MapsLinuxCodePointsBeforeEncoding)
{
    // U+301C (wave dash) is written as the 932 full-width tilde 0x8160.
    EXPECT_EQ(text::toCp932(u"\u301C"), QByteArray("\x81\x60"));
    EXPECT_EQ(text::toCp932(u"\u2212"), QByteArray("\x81\x7C"));
    EXPECT_EQ(text::fromCp932(QByteArray("\x81\x60")), QString::fromUtf16(u"\uFF5E"));
    EXPECT_EQ(text::toCp932(u"\u00A2\u00A3\u00AC"), QByteArray("\x81\x91\x81\x92\x81\xCA"));
}

struct SliceCase {
    const char* text;
    qsizetype start;
    qsizetype length;
    const char* expected;
};

TEST(Cp932, SlicesNeverLeaveHalfACharacter)
{
    const SliceCase cases[] = {
        {"漢字表", 3, 4, "字表"},  // the second and third kanji
        {"漢字表", 7, 2, ""},      // past the last byte
        {"漢字表", 5, 10, "表"},   // runs past the end
        {"漢字表", 2, 2, ""},      // starts and ends inside characters
        {"漢字表", 2, 4, "字"},    // starts on a trail byte: the cut character is left out
        {"ab漢c", 2, 2, "b"},      // ends inside a kanji
        {"ab漢c", 3, 3, "漢c"},   {"ｱｲｳ", 2, 1, "ｲ"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text::midBytes(QString::fromUtf8(c.text), c.start, c.length), QString::fromUtf8(c.expected))
            << c.text << " " << c.start << " " << c.length;
    EXPECT_EQ(text::leftBytes(u"漢字", 3), QString::fromUtf16(u"漢"));
}

// Every double-byte code of the 932 lead-byte ranges decodes and encodes as iconv's
// CP932 does.
TEST(Cp932, AgreesWithIconvOnEveryDoubleByteCode)
{
    QByteArray all;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead >= 0xA0 && lead <= 0xDF) continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F) continue;
            all.append(static_cast<char>(lead));
            all.append(static_cast<char>(trail));
            all.append('\n');
        }
    }
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"), {QStringLiteral("-c"), QStringLiteral("-f"), QStringLiteral("CP932"),
                                          QStringLiteral("-t"), QStringLiteral("UTF-8")});
    ASSERT_TRUE(iconv.waitForStarted());
    iconv.write(all);
    iconv.closeWriteChannel();
    ASSERT_TRUE(iconv.waitForFinished());
    const QList<QByteArray> lines = QString::fromUtf8(iconv.readAllStandardOutput()).toUtf8().split('\n');
    const QList<QByteArray> codes = all.split('\n');
    ASSERT_GE(lines.size(), codes.size() - 1);
    int compared = 0;
    for (qsizetype i = 0; i + 1 < codes.size(); ++i) {
        const QString expected = QString::fromUtf8(lines[i]);
        // A code iconv does not map is dropped (-c), and its trail byte may then read
        // as a single-byte character on its own.
        if (expected.size() != 1) continue;
        const char16_t u = expected[0].unicode();
        if (u < 0x80 || (u >= 0xFF61 && u <= 0xFF9F)) continue;
        EXPECT_EQ(text::fromCp932(codes[i]), expected)
            << std::hex << int(uchar(codes[i][0])) << int(uchar(codes[i][1]));
        // Duplicated codes (NEC and IBM extensions) encode to one of them, which decodes alike.
        EXPECT_EQ(text::fromCp932(text::toCp932(expected)), expected);
        ++compared;
    }
    EXPECT_GT(compared, 7000);
}

// Bytes 00-7F are U+0000-U+007F both ways, the control codes 1A, 1C and 7F included,
// one at a time and all together.
TEST(Cp932, EverySingleByteBelow80RoundTrips)
{
    QByteArray all;
    QString allText;
    for (int b = 0; b < 0x80; ++b) {
        const QByteArray byte(1, static_cast<char>(b));
        const QString ch(QChar(static_cast<char16_t>(b)));
        EXPECT_EQ(text::fromCp932(byte), ch) << std::hex << b;
        EXPECT_EQ(text::toCp932(ch), byte) << std::hex << b;
        all.append(byte);
        allText.append(ch);
    }
    EXPECT_EQ(text::fromCp932(all), allText);
    EXPECT_EQ(text::toCp932(allText), all);
    // Beside double-byte characters, whose trail bytes may lie in 40-7E.
    const QString mixed = QString::fromUtf16(u"\u001A\u6F22\u001C\u8868\u007F");  // 漢 = 8A BF, 表 = 95 5C
    EXPECT_EQ(text::toCp932(mixed), QByteArray("\x1A\x8A\xBF\x1C\x95\x5C\x7F"));
    EXPECT_EQ(text::fromCp932(QByteArray("\x1A\x8A\xBF\x1C\x95\x5C\x7F")), mixed);
}

TEST(Cp932, SingleBytePlacesAsWindowsMapsThem)
{
    EXPECT_EQ(text::toCp932(u"\u0080"), QByteArray("\x80"));
    EXPECT_EQ(text::fromCp932(QByteArray("a\x80"
                                         "b")),
              QString::fromUtf16(u"a\u0080b"));
    EXPECT_EQ(text::byteLength(u"\u0080"), 1);
    // A private-use code point the Windows table does not have.
    EXPECT_EQ(text::toCp932(u"\uF86F"), QByteArray("?"));
    // Other bytes that are no character still read as U+FFFD.
    EXPECT_EQ(text::fromCp932(QByteArray("\xA0\xFD")), QString::fromUtf16(u"\uFFFD\uFFFD"));
}

// Every character the code page lacks becomes one "?", the default-ignorable ones
// (soft hyphen, zero-width and direction marks, variation selectors, byte-order mark …)
// as much as the others.
TEST(Cp932, EveryUnmappableCharacterBecomesOneQuestionMark)
{
    int ignorables = 0;
    for (char32_t u = 0; u <= 0xFFFF; ++u) {
        if (u >= 0xD800 && u <= 0xDFFF) continue;
        if (!u_hasBinaryProperty(static_cast<UChar32>(u), UCHAR_DEFAULT_IGNORABLE_CODE_POINT)) continue;
        const QString ch(QChar(static_cast<char16_t>(u)));
        EXPECT_EQ(text::toCp932(ch), QByteArray("?")) << std::hex << int(u);
        EXPECT_EQ(text::byteLength(ch), 1) << std::hex << int(u);
        ++ignorables;
    }
    EXPECT_GT(ignorables, 60);
    const char16_t named[] = {0x00AD, 0x200B, 0x200F, 0x202A, 0x202E, 0x2060, 0x206F, 0xFEFF, 0xFE00, 0xFE0F};
    for (char16_t u : named) EXPECT_EQ(text::toCp932(QString(QChar(u))), QByteArray("?")) << std::hex << int(u);
    EXPECT_EQ(text::toCp932(u"a\u200Bb\uFEFFc"), QByteArray("a?b?c"));
    EXPECT_EQ(text::byteLength(u"\u6F22\u00AD"), 3);
    // Outside the byte-length fast path too: an unpaired surrogate and a character
    // beyond the BMP are one "?" each.
    EXPECT_EQ(text::toCp932(QString(QChar(0xD800)) + QLatin1Char('x')), QByteArray("?x"));
    EXPECT_EQ(text::toCp932(QString::fromUtf8("\xF0\x9F\x98\x80\xE2\x80\x8B")), QByteArray("??"));
}

// Each character has its bytes whatever stands around it: every character of the BMP
// in one text encodes as the characters one by one, each also beside a character
// beyond the BMP (one "?"), which takes the text another way through the encoder.
TEST(Cp932, EveryCharacterHasItsBytesWhateverStandsAroundIt)
{
    QString all;
    QByteArray oneByOne;
    const QString beyond = QString::fromUtf8("\xF0\x9F\x98\x80");
    for (char32_t u = 0; u <= 0xFFFF; ++u) {
        if (u >= 0xD800 && u <= 0xDFFF) continue;
        const QString ch(QChar(static_cast<char16_t>(u)));
        const QByteArray alone = text::toCp932(ch);
        ASSERT_TRUE(alone.size() == 1 || alone.size() == 2) << std::hex << int(u);
        ASSERT_EQ(text::toCp932(ch + beyond), alone + '?') << std::hex << int(u);
        all += ch;
        oneByOne += alone;
    }
    EXPECT_EQ(text::toCp932(all), oneByOne);
    EXPECT_EQ(text::byteLength(all), oneByOne.size());
}

}  // namespace

}  // namespace cp932_test
