// Change rates, ratios, fitting texts, and the pair file's version mark.

#include "boundary/boundary_pairs.h"

#include "boundary_fixture.h"

#include "data/schema_version.h"
#include "platform/vb/conversion.h"

namespace boundary_pairs_test {

namespace {

// Checks the figures shown for a pair of prices: the change rate with one decimal, the ratio in
// percent, and the whole price.
TEST(BoundaryValues, ChangeRatesAndRatios)
{
    struct Rate {
        std::int32_t current, previous;
        const char* grid;
        const char* printed;
    };
    // The rate is current / previous - 1 in percent: 2350000 against 100000 is 23.5 times, thus
    // 2,250.0 with a thousands separator. 100250 gives 0.25 and shows 0.3, so this half goes up,
    // unlike the halves of WholePrice below. A price of 0 on either side gives "---", since there
    // is nothing to compare.
    const Rate rates[] = {
        {105000, 100000, "5.0", "5.0%"}, {95000, 100000, "-5.0", "-5.0%"},
        {100250, 100000, "0.3", "0.3%"}, {0, 100000, "---", "---"},
        {100000, 0, "---", "---"},       {110, 100, "10.0", "10.0%"},
        {100, 100, "0.0", "0.0%"},       {2350000, 100000, "2,250.0", "2,250.0%"},
    };
    for (const Rate& r : rates) {
        EXPECT_EQ(boundary::FormatChangeRate(r.current, r.previous), QString::fromUtf8(r.grid)) << r.current;
        EXPECT_EQ(boundary::FormatChangeRatePercent(r.current, r.previous), QString::fromUtf8(r.printed)) << r.current;
    }
    struct Ratio {
        double a, b;
        vb::Variant expected;
    };
    // The ratio is a / b * 100 with one decimal: 100050 / 100000 is 100.05 and becomes 100.1. A
    // zero numerator is a real 0.0, while a zero divisor yields an empty value.
    const Ratio ratios[] = {
        {120000, 100000, vb::Variant(120.0)}, {0, 100000, vb::Variant(0.0)}, {100000, 0, vb::Variant()},
        {100050, 100000, vb::Variant(100.1)}, {1, 3, vb::Variant(33.3)},
    };
    for (const Ratio& r : ratios) {
        const vb::Variant q = boundary::Ratio(r.a, r.b);
        // Emptiness is compared on its own first, so that an empty result cannot pass for the
        // number 0.
        EXPECT_EQ(q.isEmpty(), r.expected.isEmpty()) << r.a << "/" << r.b;
        if (!q.isEmpty()) {
            EXPECT_DOUBLE_EQ(vb::CDbl(q), vb::CDbl(r.expected)) << r.a << "/" << r.b;
        }
    }
    EXPECT_EQ(boundary::WholePrice(100.5), 100);  // halves go to the even number
    EXPECT_EQ(boundary::WholePrice(101.5), 102);
}

// Takes the rightmost bytes of a text, counting a full-width character as two.
TEST(BoundaryValues, FitTextRightBytes)
{
    struct Case {
        QString text;
        int width;
        QString expected;
    };
    // "    345" has 7 bytes, and its last 5 are "  345". "ああ" has 4, so a width of 3 cuts the
    // first あ in half and a space stands in for the remaining byte. A text shorter than the width,
    // such as "12" for 5, gives an empty result and is not padded.
    const Case cases[] = {
        {QStringLiteral("    345"), 5, QStringLiteral("  345")},
        {QStringLiteral("ああ"), 3, QStringLiteral(" あ")},
        {QStringLiteral("12"), 5, QString()},
        {QStringLiteral("     12"), 5, QStringLiteral("   12")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(boundary::FitTextRightBytes(c.text, c.width, true), c.expected) << c.text.toStdString();
    // With false the halved character is dropped without a space, leaving a result one byte
    // narrower than asked.
    EXPECT_EQ(boundary::FitTextRightBytes(QStringLiteral("ああ"), 3, false), QStringLiteral("あ"));
}

using ListKeyTest = BoundaryTest;

// Pick-list keys: empty or a number reading 0 is kept nowhere; a number too long for
// a double is told and reads as 0; keys with letters are real keys and never told.
TEST_F(ListKeyTest, BlankKeysAndTheTooManyDigitsMessage)
{
    // A 1 followed by 400 nines is near 2E400, far above the largest double of about 1.8E308.
    const QString tooLong = QStringLiteral("1") + QString(400, u'9');
    struct Case {
        QString key;
        bool blank;
        bool told;
    };
    const Case cases[] = {
        {QString(), true, false},
        {QStringLiteral("0"), true, false},
        {QStringLiteral("101"), false, false},
        {QStringLiteral("101A"), false, false},
        {QStringLiteral("101A'1"), false, false},
        {tooLong, true, true},
        {QStringLiteral("1010"), false, false},
    };
    for (const Case& c : cases) {
        // Clears the recorded messages, so the count below belongs to this key alone.
        ui::script::reset();
        EXPECT_EQ(boundary::IsBlankListKey(c.key), c.blank) << c.key.left(10).toStdString();
        // ASSERT and not EXPECT: without a message, reading shown()[0] below would go past the
        // end.
        ASSERT_EQ(ui::script::shown().size(), c.told ? 1u : 0u) << c.key.left(10).toStdString();
        if (c.told) {
            EXPECT_EQ(ui::script::shown()[0].prompt, QStringLiteral("入力可能な桁数を超えてます。"));
            EXPECT_EQ(ui::script::shown()[0].buttons, ui::vbCritical);
        }
    }
    ui::script::reset();
    EXPECT_EQ(boundary::TextToDouble(QStringLiteral("12.5")), 12.5);
    EXPECT_TRUE(ui::script::shown().empty());
    // TextToDouble does report letters, with the same message as for too many digits, and returns
    // 0; IsBlankListKey accepts "101A" silently.
    EXPECT_EQ(boundary::TextToDouble(QStringLiteral("1２a")), 0.0);
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("入力可能な桁数を超えてます。")});
}

// Adds ways to look into the pair file and to write one in the older layout, so that
// PrepareBoundaryFile can be tried on a missing, an unmarked and an outdated file.
class PairFileTest : public BoundaryTest {
protected:
    QString mark()
    {
        auto db = jet::OpenDatabase(pairFile());
        auto rs = db->OpenRecordset(QStringLiteral("SELECT F_VAR FROM T_VAR"), jet::dbOpenSnapshot);
        return rs->IsEOF() ? QStringLiteral("<none>") : rs->Value(0).toText();
    }
    bool hasMarkField()
    {
        auto db = jet::OpenDatabase(pairFile());
        for (const jet::Field& f : db->GetTableDef(QStringLiteral("主テーブル")).Fields)
            if (f.Name == u"印") return true;
        return false;
    }
    // The pair file as an older program left it: no 印, and T_VAR only when asked.
    void writeOldFile(bool withMarker)
    {
        // Only the three key fields are created, with one row (13, 101, 1) that gives a later
        // check something to find.
        auto db = jet::CreateDatabase(pairFile());
        jet::TableDef t;
        t.Name = QStringLiteral("主テーブル");
        for (const char16_t* f : {u"県コード", u"市町村№A", u"行番号"})
            t.Fields.push_back({QString::fromUtf16(f), jet::dbDouble});
        t.Indexes.push_back({QStringLiteral("IDX1"),
                             true,
                             true,
                             {QStringLiteral("県コード"), QStringLiteral("市町村№A"), QStringLiteral("行番号")}});
        db->CreateTable(t);
        db->Execute(QStringLiteral("INSERT INTO 主テーブル (県コード, 市町村№A, 行番号) VALUES (13, 101, 1)"));
        // The mark '0' stands for a file that has a version but not the current one.
        if (withMarker) {
            db->CreateTable({QStringLiteral("T_VAR"), {{QStringLiteral("F_VAR"), jet::dbText}}, {}});
            db->Execute(QStringLiteral("INSERT INTO T_VAR (F_VAR) VALUES ('0')"));
        }
    }
};

TEST_F(PairFileTest, NewFileIsCreatedWithTheCurrentMark)
{
    // SetUp makes no pair file, so this call has to create it, mark and 印 field included.
    boundary::PrepareBoundaryFile(pairFile());
    EXPECT_EQ(mark(), stamps::ProgramSchemaStamp());
    EXPECT_TRUE(hasMarkField());
}

TEST_F(PairFileTest, FileWithoutMarkerGainsItAndIsRaised)
{
    writeOldFile(false);
    boundary::PrepareBoundaryFile(pairFile());
    EXPECT_EQ(mark(), stamps::ProgramSchemaStamp());
    EXPECT_TRUE(hasMarkField());
    auto db = jet::OpenDatabase(pairFile());
    // The old row must still be there: raising the file may extend the table but not replace it
    // with an empty one.
    EXPECT_EQ(db->OpenRecordset(QStringLiteral("SELECT * FROM 主テーブル"), jet::dbOpenSnapshot)->IsEOF(), false);
}

TEST_F(PairFileTest, MarkerZeroAddsTheMarkFieldOnce)
{
    writeOldFile(true);
    // Confirms the starting state; without it, the check after the call would not prove that the
    // call added the field.
    EXPECT_FALSE(hasMarkField());
    boundary::PrepareBoundaryFile(pairFile());
    EXPECT_TRUE(hasMarkField());
    EXPECT_EQ(mark(), stamps::ProgramSchemaStamp());
    boundary::PrepareBoundaryFile(pairFile());  // current now: nothing more happens
    EXPECT_EQ(mark(), stamps::ProgramSchemaStamp());
}

}  // namespace

}  // namespace boundary_pairs_test
