// The list of stored pairs about to leave the program: a record whose code the
// receiving side cannot take is left out and named once, apart from the stale ones.

#include "masters/stored_pairs.h"

#include "code_master.h"
#include "masters_fixture.h"

#include "masters/code_field.h"
#include "masters/master_files.h"
#include "platform/ui/message.h"

namespace stored_pairs_test {

namespace {

using masters_test::MastersTest;

TEST(MunicipalityCodeFault, OnlyAWholeNumberFrom1To999Passes)
{
    const QString word = QStringLiteral("市区町村コード");
    const struct Case {
        const char* stored;
        double code;
        bool passes;
    } cases[] = {
        {"1", 1, true},  {"999", 999, true},    {" 401 ", 401, true}, {"", 0, false},      {"  ", 0, false},
        {"0", 0, false}, {"1000", 1000, false}, {"-1", -1, false},    {"7.5", 7.5, false}, {"abc", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const QString fault = kl_mst::MunicipalityCodeFault(QString::fromUtf8(c.stored), c.code, word);
        EXPECT_EQ(fault.isEmpty(), c.passes) << fault.toStdString();
    }
    EXPECT_EQ(kl_mst::MunicipalityCodeFault(QString(), 0, word), QStringLiteral("市区町村コードがありません"));
    EXPECT_EQ(kl_mst::MunicipalityCodeFault(QStringLiteral("1000"), 1000, word),
              QStringLiteral("市区町村コード「1000」は001～999の3桁ではありません"));
}

// A code item written as the code's digits, at least so many, holds any whole number
// of 0 or more (a wider one whole, an empty field as 0); nothing else.
TEST(CodeDigitsFault, AWholeNumberOfAnyWidthOrNothingPasses)
{
    const QString word = QStringLiteral("市区町村コード");
    const struct Case {
        const char* stored;
        bool passes;
    } cases[] = {
        {"1", true},  {"401", true}, {"40131", true}, {" 1000 ", true},  {"0", true},      {"", true},
        {"  ", true}, {"-1", false}, {"7.5", false},  {"北九州", false}, {"12abc", false}, {"-0.5", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const QString fault = kl_mst::CodeDigitsFault(QString::fromUtf8(c.stored), word);
        EXPECT_EQ(fault.isEmpty(), c.passes) << fault.toStdString();
    }
    EXPECT_EQ(kl_mst::CodeDigitsFault(QStringLiteral(" -401 "), word),
              QStringLiteral("市区町村コード「-401」は0以上の整数ではありません"));
}

// The box lists at most ten records: ten of one part when it has one part, five of each
// when it has both; the rest of a part is counted after it as "ほかN件". Asked without a
// screen: the box's text as the scripted boxes keep it.
TEST_F(MastersTest, TheBoxListsTenRecordsOfOnePartFiveOfEachOfTwoAndCountsTheRest)
{
    const QString master = kl_mst::CodeMasterPath(3, 40);
    testsupport::WriteCodeMaster(3, master, {{1, 7, QStringLiteral("中央区")}});
    const struct Case {
        int stale, left;
        int staleShown, leftShown;  // the records each part lists
    } cases[] = {
        {10, 0, 10, 0}, {11, 0, 10, 0}, {0, 10, 0, 10}, {0, 14, 0, 10},
        {5, 5, 5, 5},   {6, 14, 5, 5},  {3, 12, 3, 5},  {14, 1, 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stale << " stale, " << c.left << " left out");
        kl_mst::StoredPairList list;
        for (int n = 1; n <= c.stale; ++n)
            list.Add(kl_mst::CodeKind::Municipality, master, 7, QStringLiteral("旧中央区"),
                     QStringLiteral("旧%1").arg(n));
        for (int n = 1; n <= c.left; ++n) list.Leave(QStringLiteral("欠%1").arg(n), QStringLiteral("理由"));
        ui::script::reset();
        ui::script::answer(ui::vbNo);
        EXPECT_FALSE(list.AskToSend(QStringLiteral("送信")));
        ASSERT_EQ(ui::script::shown().size(), 1u);
        const QString box = ui::script::shown()[0].prompt;
        EXPECT_EQ(ui::script::shown()[0].buttons, ui::vbQuestion | ui::vbYesNo);
        // Heading, list, heading, list, question: the parts apart by an empty line.
        QStringList parts = box.split(QStringLiteral("\r\n\r\n"));
        auto takePart = [&](const QString& heading, const QString& mark, int records, int shown) {
            if (records == 0) {
                EXPECT_FALSE(box.contains(heading)) << box.toStdString();
                return;
            }
            ASSERT_GE(parts.size(), 2);
            EXPECT_EQ(parts.takeFirst(), heading);
            QStringList lines = parts.takeFirst().split(QStringLiteral("\r\n"));
            if (records > shown) {
                EXPECT_EQ(lines.takeLast(), QStringLiteral("ほか%1件").arg(records - shown));
            }
            ASSERT_EQ(lines.size(), shown) << box.toStdString();
            for (int n = 1; n <= shown; ++n)
                EXPECT_TRUE(lines[n - 1].startsWith(mark + QString::number(n) + QStringLiteral("：")))
                    << lines[n - 1].toStdString();
        };
        takePart(QStringLiteral("次のデータのコードと名称は、現在のマスタと一致しません。"), QStringLiteral("旧"),
                 c.stale, c.staleShown);
        takePart(QStringLiteral("次のデータは、受け付けられないコードを含むため送信しません。"), QStringLiteral("欠"),
                 c.left, c.leftShown);
        EXPECT_EQ(parts,
                  QStringList{(c.stale ? QStringLiteral("登録されているとおりに") : QStringLiteral("ほかのデータを")) +
                              QStringLiteral("送信しますか？\r\n（「いいえ」で送信を中止します。）")});
        EXPECT_EQ(box.count(QStringLiteral("ほか")) - (c.stale ? 0 : 1),
                  (c.stale > c.staleShown ? 1 : 0) + (c.left > c.leftShown ? 1 : 0));
    }
}

// A record named stale and then found unsendable is named once, as left out; a record
// left out is not named stale after. With only records left out the box asks whether
// the others go.
TEST_F(MastersTest, ARecordLeftOutIsNamedOnceAndNeverAsStale)
{
    const QString master = kl_mst::CodeMasterPath(3, 40);
    testsupport::WriteCodeMaster(3, master, {{1, 7, QStringLiteral("中央区")}});
    kl_mst::StoredPairList list;
    list.Add(kl_mst::CodeKind::Municipality, master, 7, QStringLiteral("旧中央区"), QStringLiteral("甲"));
    list.Leave(QStringLiteral("甲"), QStringLiteral("理由一"));
    list.Leave(QStringLiteral("乙"), QStringLiteral("理由二"));
    list.Add(kl_mst::CodeKind::Municipality, master, 7, QStringLiteral("旧中央区"), QStringLiteral("乙"));
    list.Leave(QStringLiteral("乙"), QStringLiteral("理由三"));
    EXPECT_TRUE(list.Empty());
    EXPECT_EQ(list.LeftOut(), (QStringList{QStringLiteral("甲：理由一"), QStringLiteral("乙：理由二")}));
    ui::script::reset();
    ui::script::answer(ui::vbNo);
    EXPECT_FALSE(list.AskToSend(QStringLiteral("送信")));
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral(
                                         "次のデータは、受け付けられないコードを含むため送信しません。\r\n\r\n"
                                         "甲：理由一\r\n乙：理由二\r\n\r\n"
                                         "ほかのデータを送信しますか？\r\n（「いいえ」で送信を中止します。）")});
    ui::script::reset();
    kl_mst::StoredPairList none;
    EXPECT_TRUE(none.AskToSend(QStringLiteral("送信")));
    EXPECT_TRUE(ui::script::prompts().empty());
}

}  // namespace

}  // namespace stored_pairs_test
