#include "webmap/web_map_records.h"

#include "webmap_fixture.h"

#include "masters/stored_pairs.h"
#include "platform/text/cp932.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace web_map_records_test {

namespace {

TEST(BuildLocationText, EightCasesAndTheirEdges)
{
    struct Case {
        const char* text;
        const char* first;
        const char* second;
        const char* expected;
    } cases[] = {
        {"中央", "12", "3", "中央 12-3"},
        {"中央", "12", "0", "中央 12"},
        {"中央", "0", "3", "中央-3"},
        {"中央", "0", "0", "中央"},
        {"", "12", "3", "12-3"},
        {"", "12", "0", "12"},
        {"", "0", "3", "3"},
        {"", "0", "0", ""},
        // Edges: blanks, decimal texts, numbers longer than their patterns.
        {"   ", "0", "3", "3"},
        {"中央 ", "0", "0", "中央"},
        {"中央  ", "12", "0", "中央 12"},
        {" 中央", "0", "0", " 中央"},
        {"中央\u3000", "0", "0", "中央\u3000"},
        {"", "12.0", "0", "12"},
        {"", "123456", "1234567", "123456-1234567"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + std::string("|") + c.first + "|" + c.second);
        EXPECT_EQ(webmap::BuildLocationText(QString::fromUtf8(c.text), QString::fromUtf8(c.first),
                                            QString::fromUtf8(c.second)),
                  QString::fromUtf8(c.expected));
    }
}

// Only a quote the reader would take for the end of the field becomes full-width: one
// directly before the separator or a line end. A quote elsewhere reads as it is.
TEST(WebMapQuoting, AQuoteBeforeTheSeparatorOrALineEndBecomesFullWidthAndOtherTextKeepsItsBytes)
{
    const std::pair<const char*, const char*> cases[] = {
        {"A\"B", "\"A\"B\""},         {"\"株\"", "\"\"株\"\""}, {"A\",B", "\"A＂,B\""},
        {"A\"\r\nB", "\"A＂\r\nB\""}, {"A\"\nB", "\"A＂\nB\""}, {"\",\",", "\"＂,＂,\""},
    };
    for (const auto& [value, written] : cases)
        EXPECT_EQ(webmap::Quoted(QString::fromUtf8(value)), QString::fromUtf8(written)) << value;
    EXPECT_EQ(webmap::Quoted(QStringLiteral("中央区 1-2,3")), QStringLiteral("\"中央区 1-2,3\""));
    EXPECT_EQ(webmap::Quoted(QString()), QStringLiteral("\"\""));
    // The full-width quote has its own code page 932 form.
    EXPECT_EQ(text::toCp932(QStringLiteral("＂")), QByteArray("\xFA\x57"));
}

class WebMapRecordTest : public WebMapTest {
protected:
    // The line of the first site of municipality 7 in key order.
    QString lineOfFirstSite(bool withMemo, std::optional<int> year)
    {
        QString line;
        auto db = jet::OpenDatabase(municipalityFile(7, QStringLiteral("_h")));
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        rs->SetIndex(QStringLiteral("IDX1"));
        webmap::MemoPrices memo(withMemo ? municipalityFile(7, QStringLiteral("_m")) : QString());
        const webmap::UseClassCodes classes(kl_mst::NumberMasterPath(2));
        line = webmap::WebMapRecordLine(*rs, memo.Find(*rs), 13, webmap::SiteLocationText(*rs),
                                        classes.CodeOf(rs->Value(QStringLiteral("用途区分")).toText()), year);
        return line;
    }

    void writeSite()
    {
        writeUseClasses({{2, QStringLiteral("住宅地")}, {4, QStringLiteral("商業地")}, {5, QStringLiteral("住宅地")}});
        addRows(7, QStringLiteral("_h"),
                {site(7, QStringLiteral("中央区"), QStringLiteral("中央"), 12, 3,
                      {{QStringLiteral("略称"), QStringLiteral("中央12")},
                       {QStringLiteral("用途区分"), QStringLiteral("住宅地")},
                       {QStringLiteral("担当鑑定士№"), 3.0},
                       {QStringLiteral("担当鑑定士"), QStringLiteral("山田")},
                       {QStringLiteral("所有者名"), QStringLiteral("A\"B")},
                       {QStringLiteral("地積"), 165.5},
                       {QStringLiteral("近隣地域"), QStringLiteral("北側\r\n住宅\r地")},
                       {QStringLiteral("道路幅員"), 6.5},
                       {QStringLiteral("最寄駅"), QStringLiteral("東京")},
                       {QStringLiteral("最寄駅ｍ"), 1200.0},
                       {QStringLiteral("指定建ぺい率"), 60.0},
                       {QStringLiteral("指定容積率"), 200.0},
                       {QStringLiteral("予備文字"), QStringLiteral("x\r\ny")},
                       {QStringLiteral("緯度"), 35.681382},
                       {QStringLiteral("経度"), 139.766084}})});
    }
};

// The record written by hand from the layout table, item by item: items 1-134 from
// the site row, the memo-absent block 135-149 and the title year as item 150.
TEST_F(WebMapRecordTest, GoldenLineWithoutMemoPrices)
{
    writeSite();
    const QString expected = QStringLiteral(
        // 1-10
        "\"13\",\"7\",\"中央区\",\"0\",\"中央\",\"12\",\"3\",\"中央12\",\"0\",\"0\","
        // 11-20
        "\"住宅地\",\"0\",\"\",\"3\",\"山田\",\"0\",\"\",\"\",\"A\"B\",\"165.5\","
        // 21-30
        "\"北側住宅\r地\",\"0\",\"\",\"6.5\",\"0\",\"\",\"0\",\"\",\"0\",\"\","
        // 31-40
        "\"0\",\"\",\"0\",\"\",\"0\",\"\",\"0\",\"\",\"0\",\"東京\","
        // 41-50
        "\"1200\",\"0\",\"\",\"0\",\"0\",\"\",\"0\",\"0\",\"\",\"0\","
        // 51-60
        "\"0\",\"\",\"0\",\"0\",\"\",\"0\",\"0\",\"\",\"0\",\"\","
        // 61-70
        "\"0\",\"\",\"0\",\"\",\"0\",\"\",\"0\",\"\",\"0\",\"\","
        // 71-80
        "\"0\",\"\",\"0\",\"\",\"0\",\"\",\"0\",\"\",\"60\",\"200\","
        // 81-90
        "\"0\",\"0\",\"\",\"0\",\"\",\"0\",\"0\",\"\",\"0\",\"0\","
        // 91-100
        "\"0\",\"\",\"0\",\"0\",\"0\",\"\",\"0\",\"\",\"0\",\"\","
        // 101-110
        "\"0\",\"\",\"0\",\"0\",\"0\",\"0\",\"\",\"0\",\"0\",\"0\","
        // 111-120
        "\"\",\"0\",\"\",\"0\",\"0\",\"0\",\"\",\"0\",\"\",\"0\","
        // 121-130
        "\"\",\"0\",\"\",\"0\",\"0\",\"0\",\"\",\"0\",\"\",\"0\","
        // 131-140
        "\"\",\"xy\",\"35.681382\",\"139.766084\",\"0\",\"0\",\"0\",\"0\",\"0\",\"0\","
        // 141-150
        "\"\",\"中央 12-3\",\"5\",\"0\",\"0\",\"0\",\"0\",\"0\",\"0\",\"2027\"\r\n");
    const QString line = lineOfFirstSite(false, 2027);
    EXPECT_EQ(line, expected);
    EXPECT_EQ(items(line).size(), 150);
    // The upload form ends after item 149.
    const QString upload = lineOfFirstSite(false, std::nullopt);
    EXPECT_EQ(upload, expected.left(expected.size() - QStringLiteral(",\"2027\"\r\n").size()) + QStringLiteral("\r\n"));
    EXPECT_EQ(items(upload).size(), 149);
}

TEST_F(WebMapRecordTest, MemoPartFromTheMemoRowKeepsItsLineBreaks)
{
    writeSite();
    addRows(7, QStringLiteral("_m"),
            {{{QStringLiteral("市区町村№"), 7.0},
              {QStringLiteral("市区町村"), QStringLiteral("中央区")},
              {QStringLiteral("標準宅地番号"), QStringLiteral("中央")},
              {QStringLiteral("標準宅地番号１"), 12.0},
              {QStringLiteral("標準宅地番号２"), 3.0},
              {QStringLiteral("今回標準価格A"), 1200000.0},
              {QStringLiteral("前回標準価格B"), 1150000.0},
              {QStringLiteral("率1"), 104.3},
              {QStringLiteral("代表不動産鑑定士意見"), QStringLiteral("意見\r\n二行目")},
              {QStringLiteral("時点修正1価格"), 1190000.0},
              {QStringLiteral("時点修正3変動率"), -1.5}}});
    const QStringList got = items(lineOfFirstSite(true, 2027));
    ASSERT_EQ(got.size(), 150);
    const QStringList tail = got.mid(134);
    EXPECT_EQ(tail, (QStringList{"1200000", "1150000", "0", "0", "104.3", "0", "意見\r\n二行目", "中央 12-3", "5",
                                 "1190000", "0", "0", "0", "0", "-1.5", "2027"}));
}

TEST_F(WebMapRecordTest, UseClassCodeIsTheLargestMatchingRowAndZeroWithoutMatch)
{
    writeUseClasses(
        {{2, QStringLiteral("住宅地")}, {4, QString()}, {5, QStringLiteral("住宅地")}, {9, QStringLiteral("工業地")}});
    const webmap::UseClassCodes classes(kl_mst::NumberMasterPath(2));
    EXPECT_EQ(classes.CodeOf(QStringLiteral("住宅地")), 5);
    EXPECT_EQ(classes.CodeOf(QStringLiteral("工業地")), 9);
    EXPECT_EQ(classes.CodeOf(QStringLiteral("農地")), 0);
    EXPECT_EQ(classes.CodeOf(QString()), 4);
    EXPECT_EQ(webmap::UseClassCodes(path(QStringLiteral("none.MDB"))).CodeOf(QStringLiteral("住宅地")), 0);
}

class NeighbourPairTest : public WebMapTest {
protected:
    // The sites the municipality's site file holds (a pair's site A must name one).
    void sites(double municipality, const std::vector<std::tuple<QString, double, double>>& keys)
    {
        std::vector<Values> rows;
        for (const auto& [number, first, second] : keys)
            rows.push_back(site(municipality, QStringLiteral("中央区"), number, first, second));
        addRows(municipality, QStringLiteral("_h"), rows);
    }
};

TEST_F(NeighbourPairTest, CarryForwardPerSidePrefectureFilterAndClosingField)
{
    const vb::Variant null = vb::Null;
    writePairs({
        {13, 7, 1, QStringLiteral("中央"), 12.0, 3.0, 8.0, QStringLiteral("東"), 1.0, 0.0},
        // Side A empty: the last side-A text; side B has its own.
        {13, 7, 2, QString(), 0.0, 0.0, 8.0, QString(), 0.0, 5.0},
        // Side B empty: the last side-B text, side A its own; Nulls read as 0.
        {13, 7, 3, QStringLiteral("  "), null, 4.0, 8.0, null, null, null},
        // Another prefecture, and a municipality that is only side B here.
        {14, 7, 4, QStringLiteral("他県"), 1.0, 0.0, 8.0, QStringLiteral("他"), 1.0, 0.0},
        {13, 8, 1, QStringLiteral("東"), 1.0, 0.0, 7.0, QStringLiteral("中央"), 12.0, 3.0},
    });
    sites(7, {{QStringLiteral("中央"), 12, 3}, {QString(), 0, 4}});
    sites(8, {{QStringLiteral("東"), 1, 0}});
    auto db = jet::OpenDatabase(file(QStringLiteral("kl_ken_03.MDB")));
    const QStringList seven = webmap::NeighbourPairLines(*db, 13, 7, QStringLiteral("2027"));
    EXPECT_EQ(seven, (QStringList{"\"13\",\"7\",\"中央 12-3\",\"13\",\"8\",\"東 1\",\"2027\"\r\n",
                                  "\"13\",\"7\",\"中央 12-3\",\"13\",\"8\",\"5\",\"2027\"\r\n",
                                  "\"13\",\"7\",\"4\",\"13\",\"8\",\"5\",\"2027\"\r\n"}));
    // The all-pairs upload form has six fields; the per-appraiser form closes with the code.
    const QStringList six = webmap::NeighbourPairLines(*db, 13, 7, std::nullopt);
    ASSERT_EQ(six.size(), 3);
    EXPECT_EQ(six[0], QStringLiteral("\"13\",\"7\",\"中央 12-3\",\"13\",\"8\",\"東 1\"\r\n"));
    EXPECT_EQ(items(six[2]).size(), 6);
    EXPECT_EQ(items(webmap::NeighbourPairLines(*db, 13, 7, QStringLiteral("0"))[1]).size(), 7);
    // Nothing is carried into another municipality's lines.
    EXPECT_EQ(webmap::NeighbourPairLines(*db, 13, 8, std::nullopt),
              QStringList{"\"13\",\"8\",\"東 1\",\"13\",\"7\",\"中央 12-3\"\r\n"});
    EXPECT_TRUE(webmap::NeighbourPairLines(*db, 13, 9, std::nullopt).isEmpty());
    EXPECT_TRUE(webmap::HasNeighbourPair(*db, 13, 7));
    EXPECT_TRUE(webmap::HasNeighbourPair(*db, 14, 7));
    EXPECT_FALSE(webmap::HasNeighbourPair(*db, 13, 9));
    EXPECT_FALSE(webmap::HasNeighbourPair(*db, 14, 8));
}

// A pair whose partner (or own) municipality code the service cannot key on is never
// written; the list before sending names it as left out, as it names a site record with
// such a code. The rows under it that continue it (site A empty) still name its site:
// the receiver never reads a continued row under the row before the one left out.
TEST_F(NeighbourPairTest, APairTheServiceCannotKeyIsLeftOutAndNamed)
{
    const vb::Variant null = vb::Null;
    const QString first = QStringLiteral("\"13\",\"7\",\"中央 1\",\"13\",\"8\",\"東 1\"\r\n");
    const QString ofTheLeftOut = QStringLiteral("\"13\",\"7\",\"欠 3\",\"13\",\"8\",\"外 5\"\r\n");
    const struct Case {
        const char* what;
        vb::Variant sideA, sideB;  // the left-out row's 市町村№A and 市町村№B
        QString siteA;             // its 標準宅地番号A ("" continues the row above)
        QString why;
        QString named;   // its site A as the list names it
        QString fourth;  // the line of the row under it, which continues it
    } cases[] = {
        {"no partner", 7.0, null, QStringLiteral("欠"), QStringLiteral("市区町村コードがありません"),
         QStringLiteral("欠3"), ofTheLeftOut},
        {"partner 0", 7.0, 0.0, QStringLiteral("欠"),
         QStringLiteral("市区町村コード「0」は001～999の3桁ではありません"), QStringLiteral("欠3"), ofTheLeftOut},
        {"partner of four digits", 7.0, 1007.0, QStringLiteral("欠"),
         QStringLiteral("市区町村コード「1007」は001～999の3桁ではありません"), QStringLiteral("欠3"), ofTheLeftOut},
        {"partner not whole", 7.0, 8.5, QStringLiteral("欠"),
         QStringLiteral("市区町村コード「8.5」は001～999の3桁ではありません"), QStringLiteral("欠3"), ofTheLeftOut},
        // Itself a continued row: named by the site it continues; the row under it
        // continues the same site.
        {"a continued row with partner 0", 7.0, 0.0, QString(),
         QStringLiteral("市区町村コード「0」は001～999の3桁ではありません"), QStringLiteral("中央1"),
         QStringLiteral("\"13\",\"7\",\"中央 1\",\"13\",\"8\",\"外 5\"\r\n")},
        // Another municipality's pair (it comes after 7's rows): row 4 continues row 2.
        {"own not whole", 7.25, 8.0, QStringLiteral("欠"),
         QStringLiteral("市区町村コード「7.25」は001～999の3桁ではありません"), QStringLiteral("欠3"), first},
    };
    sites(7, {{QStringLiteral("中央"), 1, 0}, {QStringLiteral("欠"), 3, 0}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        jet::RemoveDatabaseFile(file(QStringLiteral("kl_ken_03.MDB")));
        writePairs({
            {13, 7, 1, QStringLiteral("中央"), 1.0, 0.0, 8.0, QStringLiteral("東"), 1.0, 0.0},
            {13, 7, 2, QString(), 0.0, 0.0, 8.0, QString(), 0.0, 0.0},
            {13, c.sideA.numberValue(), 3, c.siteA, c.siteA.isEmpty() ? 0.0 : 3.0, 0.0, c.sideB, QStringLiteral("外"),
             5.0, 0.0},
            // Empty on both sides: it continues row 3 where that row is 7's.
            {13, 7, 4, QString(), 0.0, 0.0, 8.0, QString(), 0.0, 0.0},
        });
        auto db = jet::OpenDatabase(file(QStringLiteral("kl_ken_03.MDB")));
        db->Execute(QStringLiteral("UPDATE 主テーブル SET 市町村A = ?, 市町村B = ?"),
                    {vb::Variant(QStringLiteral("中央区")), vb::Variant(QStringLiteral("港区"))});
        EXPECT_EQ(webmap::NeighbourPairLines(*db, 13, 7, std::nullopt), (QStringList{first, first, c.fourth}));
        kl_mst::StoredPairList list;
        webmap::AddNeighbourPairs(list, *db, 13, {7});
        EXPECT_TRUE(list.Lines().isEmpty()) << list.Lines().join(u'\n').toStdString();
        EXPECT_EQ(list.LeftOut(), QStringList{QStringLiteral("隣接地 中央区 ") + c.named +
                                              QStringLiteral("－0／港区 外5－0：") + c.why});
    }
}

// A row whose site A is empty continues the row above; one that has no row above naming
// a site (the first of its municipality's rows, after another prefecture's rows too)
// stands for no site, and so does one whose site A names no site of its municipality's
// site file (half a key, a site gone). It is never written, and the list before sending
// names it as left out, as it names a partner the service cannot key; the rows under it
// that continue it stand for no site either.
TEST_F(NeighbourPairTest, APairThatNamesNoSiteAIsLeftOutAndNamed)
{
    const QString named = QStringLiteral("\"13\",\"7\",\"中央 1\",\"13\",\"8\",\"外 5\"\r\n");
    const QString why = QStringLiteral("：標準宅地番号がありません");
    const QString none = QStringLiteral("：標準宅地番号に当たる標準宅地がありません");
    const struct Case {
        const char* what;
        std::vector<Pair> rows;
        QStringList lines;
        QStringList left;
    } cases[] = {
        {"the municipality's first row",
         {{13, 7, 1, QString(), 0.0, 0.0, 8.0, QStringLiteral("東"), 1.0, 0.0},
          {13, 7, 2, QStringLiteral("中央"), 1.0, 0.0, 8.0, QStringLiteral("外"), 5.0, 0.0}},
         {named},
         {QStringLiteral("隣接地 中央区 0－0／港区 東1－0") + why}},
        {"the first of its prefecture's rows, after another prefecture's",
         {{12, 7, 1, QStringLiteral("中央"), 1.0, 0.0, 8.0, QStringLiteral("西"), 1.0, 0.0},
          {13, 7, 1, QString(), 0.0, 0.0, 8.0, QStringLiteral("東"), 1.0, 0.0},
          {13, 7, 2, QStringLiteral("中央"), 1.0, 0.0, 8.0, QStringLiteral("外"), 5.0, 0.0}},
         {named},
         {QStringLiteral("隣接地 中央区 0－0／港区 東1－0") + why}},
        {"a row continuing it",
         {{13, 7, 1, QString(), 0.0, 0.0, 8.0, QStringLiteral("東"), 1.0, 0.0},
          {13, 7, 2, QStringLiteral("  "), 0.0, 0.0, 8.0, QStringLiteral("東"), 2.0, 0.0},
          {13, 7, 3, QStringLiteral("中央"), 1.0, 0.0, 8.0, QStringLiteral("外"), 5.0, 0.0}},
         {named},
         {QStringLiteral("隣接地 中央区 0－0／港区 東1－0") + why,
          QStringLiteral("隣接地 中央区 0－0／港区 東2－0") + why}},
        {"half a key (the text without its 番), and a row continuing it",
         {{13, 7, 1, QStringLiteral("中央"), 0.0, 0.0, 8.0, QStringLiteral("東"), 1.0, 0.0},
          {13, 7, 2, QString(), 0.0, 0.0, 8.0, QStringLiteral("東"), 2.0, 0.0},
          {13, 7, 3, QStringLiteral("中央"), 1.0, 0.0, 8.0, QStringLiteral("外"), 5.0, 0.0}},
         {named},
         {QStringLiteral("隣接地 中央区 中央0－0／港区 東1－0") + none,
          QStringLiteral("隣接地 中央区 中央0－0／港区 東2－0") + none}},
        {"a site the site file no longer holds",
         {{13, 7, 1, QStringLiteral("中央"), 9.0, 9.0, 8.0, QStringLiteral("東"), 1.0, 0.0},
          {13, 7, 2, QStringLiteral("中央"), 1.0, 0.0, 8.0, QStringLiteral("外"), 5.0, 0.0}},
         {named},
         {QStringLiteral("隣接地 中央区 中央9－9／港区 東1－0") + none}},
    };
    sites(7, {{QStringLiteral("中央"), 1, 0}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        jet::RemoveDatabaseFile(file(QStringLiteral("kl_ken_03.MDB")));
        writePairs(c.rows);
        auto db = jet::OpenDatabase(file(QStringLiteral("kl_ken_03.MDB")));
        db->Execute(QStringLiteral("UPDATE 主テーブル SET 市町村A = ?, 市町村B = ?"),
                    {vb::Variant(QStringLiteral("中央区")), vb::Variant(QStringLiteral("港区"))});
        EXPECT_EQ(webmap::NeighbourPairLines(*db, 13, 7, std::nullopt), c.lines);
        kl_mst::StoredPairList list;
        webmap::AddNeighbourPairs(list, *db, 13, {7});
        EXPECT_EQ(list.LeftOut(), c.left);
    }
}

TEST_F(WebMapTest, WriteTextFileIsCp932AndLeavesNothingWhenItFails)
{
    const QString p = path(QStringLiteral("out.csv"));
    ASSERT_TRUE(webmap::WriteTextFile(p, QStringLiteral("\"中央＂区\",\"～\"\r\n")));
    EXPECT_EQ(readWithIconv(p), QStringLiteral("\"中央＂区\",\"～\"\r\n"));
    QString error;
    EXPECT_FALSE(webmap::WriteTextFile(path(QStringLiteral("missing/folder/out.csv")), QStringLiteral("x"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("missing/folder/out.csv"))));
}

}  // namespace

}  // namespace web_map_records_test
