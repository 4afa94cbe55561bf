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
