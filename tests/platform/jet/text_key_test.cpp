// The comparison key of a text: equal exactly when the files' index calls the texts
// equal, so rows matched in memory find each other as a seek would.

#include "test_support.h"

#include "platform/jet/jet.h"
#include "platform/jet/text_key.h"

#include <QHash>

namespace text_key_test {

namespace {

class TextKey : public testsupport::PlatformTest {};

int sign(int v) { return (v > 0) - (v < 0); }

TEST_F(TextKey, EqualExactlyWhenTheIndexFindsTheOtherText)
{
    // What the index of a text field says of each pair.
    const struct {
        const char* what;
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"digits in the other width", "1-5", "１-５", true},
        {"the hyphen too", "1-5", "１－５", true},
        {"letters and digits", "A-12", "ａ－１２", true},
        {"letter case", "abc", "ABC", true},
        {"hiragana and katakana", "あいう", "アイウ", true},
        {"half-width katakana", "ｱｲｳ", "アイウ", true},
        {"vu in either kana", "ヴ", "ゔ", true},
        {"voiced mark kept", "か", "が", false},
        {"semi-voiced mark kept", "は", "ぱ", false},
        {"voiced and semi-voiced", "ば", "ぱ", false},
        {"half-width voiced", "ﾊﾞ", "パ", false},
        {"a blank in either width", "1 5", "1　5", true},
        {"a trailing blank counts", "1-5", "1-5 ", false},
        {"empty and a blank", "", " ", false},
        {"both empty", "", "", true},
        {"a longer text", "住宅", "住宅地", false},
        {"another digit", "1-5", "1-6", false},
        {"without the hyphen", "1-5", "15", false},
        {"the same text", "市川市", "市川市", true},
    };

    auto db = jet::CreateDatabase(path("keys.MDB"));
    db->CreateTable({"表", {{"キー", jet::dbText, 50, true}}, {{"IDX1", false, false, {"キー"}}}});
    auto rs = db->OpenRecordset("表", jet::dbOpenTable);
    rs->SetIndex("IDX1");
    for (const auto& c : cases) {
        const QString a = QString::fromUtf8(c.a);
        const QString b = QString::fromUtf8(c.b);
        SCOPED_TRACE(c.what);

        // The database's own word: a row keyed a, sought by b.
        rs->AddNew();
        rs->SetValue("キー", a);
        rs->Update();
        rs->Seek("=", {vb::Variant(b)});
        const bool found = !rs->NoMatch();
        rs->MoveFirst();
        rs->Delete();
        ASSERT_EQ(found, c.same);

        EXPECT_EQ(jet::TextKey(a) == jet::TextKey(b), found);
        EXPECT_EQ(sign(jet::TextKey(a).compare(jet::TextKey(b))), sign(jet::CompareText(a, b)));
        QHash<QByteArray, int> hash{{jet::TextKey(a), 1}};
        EXPECT_EQ(hash.contains(jet::TextKey(b)), found);
    }
}

// A key of several texts keeps its parts apart and matches part by part.
TEST_F(TextKey, PartsOfAKeyStayApart)
{
    auto keyOf = [](const char* x, const char* y) {
        QByteArray k;
        jet::AppendTextKey(k, QString::fromUtf8(x));
        jet::AppendTextKey(k, QString::fromUtf8(y));
        return k;
    };
    EXPECT_EQ(keyOf("市川市", "1-5"), keyOf("市川市", "１－５"));
    EXPECT_NE(keyOf("ab", "c"), keyOf("a", "bc"));
    EXPECT_NE(keyOf("", "ab"), keyOf("ab", ""));
    // A long text overflows the first room the key is given.
    const QString longText = QString(400, QChar(u'ア')) + QStringLiteral("12");
    QString otherWidth = QString(400, QChar(u'ｱ')) + QStringLiteral("１２");
    EXPECT_EQ(jet::TextKey(longText), jet::TextKey(otherWidth));
    EXPECT_NE(jet::TextKey(longText), jet::TextKey(longText.left(401)));
}

}  // namespace

}  // namespace text_key_test
