// Reading the ministry CD's code lists from code page 932 text.

#include "masters/ministry_cd_lists.h"
#include "platform/text/cp932.h"
#include "test_support.h"

namespace cd_lists_test {

using namespace kl_code0_lists;

namespace {

// The readers take code page 932 bytes, so each literal is encoded here before it is passed in.
QByteArray sjis(const QString& s) { return text::toCp932(s); }

std::vector<QStringList> rows(std::initializer_list<QStringList> r) { return std::vector<QStringList>(r); }

// A line yields a row only with at least 8 fields and a nonzero code. The name comes from the
// sixth field, or from the fifth when the sixth is empty; the full name joins the two.
TEST(CdListsTest, MunicipalitiesFollowTheLineRules)
{
    const QString list = QStringLiteral(
        "\"09\",\"201\",\"x\",\"y\",\"宇都宮市\",\"\",\"宇都宮\",\"宇都宮\"\r\n"
        "09,000,x,y,県計,,a,b\r\n"  // code 0: no row
        "09,202,x,y,足利市\r\n"     // 5 fields: skipped
        "09,203,x,y,足利市,,a\r\n"  // 7 fields: skipped
        "\"09\",\"301\",\"x\",\"y\",\"河内郡\",\"上三川町  \",\"上三川\",\"上三川\",\"extra\"\r\n"
        "09,\"3,02\",x,y,芳賀郡,益子町,益子,益子\r\n");  // a quoted comma splits too
    const ReadResult r = ReadMunicipalities(sjis(list), 9, QStringLiteral("栃木県"));
    ASSERT_EQ(r.status, ReadStatus::Ok);
    // The quoted comma moves every later field one place along: "3,02" gives code 3, y lands in
    // the fifth field and 芳賀郡 in the sixth, hence y芳賀郡. The last two columns are the eighth field
    // and then the seventh, which only this row tells apart.
    const auto expected = rows({
        {"201", "宇都宮市", "宇都宮市", "宇都宮", "宇都宮"},
        {"301", "上三川町", "河内郡上三川町", "上三川", "上三川"},
        {"3", "芳賀郡", "y芳賀郡", "益子", "益子町"},
        {"900", "栃木県", "", "栃木", "栃木"},
    });
    ASSERT_EQ(r.rows.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(r.rows[i], expected[i]) << i;
}

// The short name drops the last character, 東京都 to 東京, but 北海道 stays whole.
TEST(CdListsTest, ClosingRowCarriesTheShortName)
{
    struct Case {
        const char* first;
        double code;
        const char* name;
        const char* shortName;
    } cases[] = {
        {"13", 13, "東京都", "東京"}, {"1", 1, "北海道", "北海道"}, {"26", 26, "京都府", "京都"},
        {"27", 27, "大阪府", "大阪"}, {"40", 40, "福岡県", "福岡"}, {"9", 9, "栃木県", "栃木"},
    };
    for (const Case& c : cases) {
        // The prefecture is matched as a number: "9" here and "09" in the other tests both match
        // 9.
        const QString list = QString::fromUtf8(c.first) + QStringLiteral(",101,a,b,中央区,,p,q\r\n");
        const ReadResult r = ReadMunicipalities(sjis(list), c.code, QString::fromUtf8(c.name));
        ASSERT_EQ(r.status, ReadStatus::Ok) << c.first;
        // One list row plus the closing row; stopping here on any other size keeps the index below
        // in range.
        ASSERT_EQ(r.rows.size(), 2u);
        EXPECT_EQ(r.rows[1], (QStringList{"900", QString::fromUtf8(c.name), "", QString::fromUtf8(c.shortName),
                                          QString::fromUtf8(c.shortName)}))
            << c.first;
    }
}

// A line end separates fields just as a comma does, so e and f are the tenth and eleventh fields
// of the first record. The blank last line starts no third record.
TEST(CdListsTest, AssessorRecordsSpanLinesAndAreTrimmedAndCut)
{
    const QString longName = QString(60, QChar(u'長'));
    // 14 fields a record, broken over lines anywhere.
    const QString list = QStringLiteral(
                             "  0012  ,09,a,b,\"山田　太郎\",c,\"028-111-2222\",d,\"宇都宮市本町1\",e\r\n"
                             "f,g,h,i\r\n"
                             "0013,09,a,b,") +
                         longName + QStringLiteral(",c\r\n\"0285\",d,\"小山市, 駅前\",e,f,g,h,i\r\n\r\n");
    const ReadResult r = ReadAssessors(sjis(list), 9);
    ASSERT_EQ(r.status, ReadStatus::Ok);
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.rows[0], (QStringList{"0012", "山田　太郎", "028-111-2222", "宇都宮市本町1"}));
    // Unlike in the municipality list, a quoted comma stays inside its field. The name of 60
    // characters is cut to 50.
    EXPECT_EQ(r.rows[1], (QStringList{"0013", QString(50, QChar(u'長')), "0285", "小山市, 駅前"}));
}

TEST(CdListsTest, SubcommitteesTakeCodeAndName)
{
    const QString longName = QStringLiteral("第") + QString(55, QChar(u'一')) + QStringLiteral("分科会");
    const QString list = QStringLiteral("09,\"01\",x,\"県央   \"\r\n09,2,x,") + longName + QStringLiteral("\r\n");
    const ReadResult r = ReadSubcommittees(sjis(list), 9);
    ASSERT_EQ(r.status, ReadStatus::Ok);
    ASSERT_EQ(r.rows.size(), 2u);
    // The code is read as a number, so "01" becomes 1, while an assessor's 0012 keeps its zeros.
    EXPECT_EQ(r.rows[0], (QStringList{"1", "県央"}));
    EXPECT_EQ(r.rows[1], (QStringList{"2", longName.left(50)}));
}

// The prefecture stands second in an assessor record and first in the other lists. A record that
// stops after 3 of its 14 fields fails the whole read, so even the complete record before it is
// not returned.
TEST(CdListsTest, EmptyForeignAndBrokenLists)
{
    struct Case {
        const char* name;
        int kind;
        QString text;
        ReadStatus status;
    } cases[] = {
        {"empty municipalities", 3, QString(), ReadStatus::Empty},
        {"empty assessors", 4, QString(), ReadStatus::Empty},
        {"other prefecture's municipalities", 3, QStringLiteral("13,101,a,b,千代田区,,p,q\r\n"),
         ReadStatus::OtherPrefecture},
        {"other prefecture's assessors", 4, QStringLiteral("1,13,a,b,n,c,t,d,ad,e,f,g,h,i\r\n"),
         ReadStatus::OtherPrefecture},
        {"other prefecture's subcommittees", 5, QStringLiteral("13,1,x,n\r\n"), ReadStatus::OtherPrefecture},
        {"assessor list ending inside a record", 4, QStringLiteral("1,09,a,b,n,c,t,d,ad,e,f,g,h,i\r\n2,09,a\r\n"),
         ReadStatus::Failed},
    };
    for (const Case& c : cases) {
        const QByteArray bytes = sjis(c.text);
        const ReadResult r = c.kind == 3   ? ReadMunicipalities(bytes, 9, QStringLiteral("栃木県"))
                             : c.kind == 4 ? ReadAssessors(bytes, 9)
                                           : ReadSubcommittees(bytes, 9);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_TRUE(r.rows.empty()) << c.name;
    }
}

TEST(CdListsTest, FieldSplitting)
{
    // The comma before the line end leaves an empty third field, and the closing line end adds
    // none.
    EXPECT_EQ(SplitFields(QStringLiteral(" a , \"b,c\" ,\r\nd,\"e\r\nf\"\r\n")),
              (QStringList{"a", "b,c", "", "d", "e\r\nf"}));
    // Without a line end, a final comma still opens one last empty field.
    EXPECT_EQ(SplitFields(QStringLiteral("a,")), (QStringList{"a", ""}));
}

}  // namespace

}  // namespace cd_lists_test
