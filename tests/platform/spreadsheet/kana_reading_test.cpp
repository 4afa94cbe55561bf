/*
 * Checks that KanaReader turns kanji words into katakana readings and passes kana, digits, Latin
 * letters, blanks and unknown characters through unchanged. Without a usable dictionary the reader
 * reports an error and returns its input as it was.
 */
#include "test_support.h"

#include "platform/spreadsheet/kana_reading.h"

namespace kana_reading_test {

namespace {

TEST(KanaReader, KanjiWordsAreReadEverythingElseKept)
{
    spreadsheet::KanaReader reader;
    // Stops here when the dictionary does not load, since the unread text would otherwise fail
    // most cases below and hide the real cause.
    ASSERT_TRUE(reader.IsReady()) << reader.LastError().toStdString();
    const struct {
        const char16_t* text;
        const char16_t* reading;
    } cases[] = {
        {u"", u""},
        {u"神戸市中央区", u"コウベシチュウオウク"},
        {u"霞ヶ関", u"カスミガセキ"},
        {u"さいたま市", u"さいたまシ"},    // kana stays as written
        {u"１２３番地", u"１２３バンチ"},  // digits are not spelled out
        {u"ＡＢＣビル", u"ＡＢＣビル"},
        {u" 札幌  市", u" サッポロ  シ"},  // blanks between words are kept
        {u"𠮷", u"𠮷"},                    // no reading in the dictionary
    };
    for (const auto& c : cases)
        EXPECT_EQ(reader.Reading(QString::fromUtf16(c.text)), QString::fromUtf16(c.reading))
            << QString::fromUtf16(c.text).toStdString();
}

TEST(KanaReader, WithoutDictionaryNothingChanges)
{
    spreadsheet::KanaReader reader(QStringLiteral("/nonexistent/dictionary"));
    EXPECT_FALSE(reader.IsReady());
    EXPECT_FALSE(reader.LastError().isEmpty());
    // A reader that is not ready can still be called: the text survives instead of coming back
    // empty.
    EXPECT_EQ(reader.Reading(QStringLiteral("札幌市")), QStringLiteral("札幌市"));
}

}  // namespace

}  // namespace kana_reading_test
