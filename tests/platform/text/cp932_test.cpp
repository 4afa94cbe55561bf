#include "test_support.h"

#include "platform/text/cp932.h"

#include <QProcess>

namespace {

struct LengthCase {
    const char* text;
    qsizetype bytes;
};

TEST(Cp932, ByteLengths)
{
    const LengthCase cases[] = {
        {"abc", 3},   {"ｱｲｳ", 3},  {"漢字", 4}, {"①", 2},  {"№", 2},
        {"～", 2},    {"〜", 2},   {"", 0},     {"a漢ｱ", 4}, {"\xF0\x9F\x98\x80", 1},  // emoji becomes "?"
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
        {"ab漢c", 3, 3, "漢c"},
        {"ｱｲｳ", 2, 1, "ｲ"},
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
        EXPECT_EQ(text::fromCp932(codes[i]), expected) << std::hex << int(uchar(codes[i][0])) << int(uchar(codes[i][1]));
        // Duplicated codes (NEC and IBM extensions) encode to one of them, which decodes alike.
        EXPECT_EQ(text::fromCp932(text::toCp932(expected)), expected);
        ++compared;
    }
    EXPECT_GT(compared, 7000);
}

}  // namespace
