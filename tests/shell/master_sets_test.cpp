// The rows of the shipped master sets: well formed, within the masters' widths,
// and consistent with the rules the windows apply to them.

#include "common/cls_date.h"
#include "kelst_build_paths.h"
#include "platform/text/cp932.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include "common/folder_settings.h"
#include "masters/kihon_sets.h"
#include "masters/sentence_masters.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "shell/kelst_startup.h"

namespace master_sets_test {

namespace {

// One parsed file. rows leaves out the header, and problem keeps only the last fault found. Rows
// can be present together with a problem, and a row may then be shorter than the header, so a test
// that indexes fields looks at problem too.
struct Table {
    QStringList header;
    std::vector<QStringList> rows;
    QString problem;  // empty when the file is well formed
};

// Reads the whole file as UTF-8 and splits it by hand, so that faults in the line ends show
// instead of being smoothed over. Only an unreadable file or one without a header returns early;
// other faults are noted and reading goes on.
Table readTable(const QString& path)
{
    Table t;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        t.problem = "cannot be read";
        return t;
    }
    const QByteArray bytes = f.readAll();
    // Lines are cut at the line feed alone, so a carriage return would stay attached to the last
    // field of its row.
    if (bytes.contains('\r')) t.problem = "carriage return in the file";
    QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    // Text that ends in a line feed splits into one more, empty piece: "a\nb\n" gives "a", "b" and
    // "". That piece is removed below. An empty file gives a single empty piece, passes this check
    // and is then reported as having no header.
    if (lines.isEmpty() || !lines.back().isEmpty()) t.problem = "last line without its end";
    lines.removeLast();
    if (lines.isEmpty()) {
        t.problem = "no header";
        return t;
    }
    t.header = lines.front().split(u'\t');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split(u'\t');
        if (fields.size() != t.header.size())
            t.problem = QStringLiteral("line %1 has %2 fields").arg(i + 1).arg(fields.size());
        t.rows.push_back(fields);
    }
    return t;
}

QString kihon() { return QStringLiteral(KELST_SOURCE_RESOURCES) + QStringLiteral("/Kihon"); }

// Rows numbered 1, 2, 3 … in order.
void expectNumbered(const Table& t, const QString& name)
{
    // Compared as text, so "01" or a number with a space beside it fails too.
    for (size_t i = 0; i < t.rows.size(); ++i) EXPECT_EQ(t.rows[i][0], QString::number(i + 1)) << name.toStdString();
}

TEST(MasterSets, NumberMastersFitTheirWidths)
{
    // Item width of each master in code page 932 bytes, as the maintenance window offers it.
    const int widths[46] = {20, 4,  60, 4,  24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24,
                            24, 24, 24, 24, 24, 24, 16, 8,  8,  16, 16, 54, 16, 30, 6,  30, 20, 20, 20, 16, 24, 24, 24};
    const QStringList files = QDir(kihon() + "/Mst").entryList({"*.tsv"}, QDir::Files, QDir::Name);
    // The exact count together with the name check in the loop proves that the files are 001 to
    // 046 and that no other .tsv file lies among them.
    ASSERT_EQ(files.size(), 46);
    for (int n = 1; n <= 46; ++n) {
        const QString name = QStringLiteral("mst1_%1.tsv").arg(n, 3, 10, QLatin1Char('0'));
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(files.contains(name));
        const Table t = readTable(kihon() + "/Mst/" + name);
        EXPECT_TRUE(t.problem.isEmpty()) << t.problem.toStdString();
        EXPECT_EQ(t.header, (QStringList{"行番号", "項目", "項目２"}));
        expectNumbered(t, name);
        // Declared inside the loop: an item may occur in two masters, but not twice in one.
        QStringList seen;
        for (const QStringList& row : t.rows) {
            EXPECT_FALSE(row[1].trimmed().isEmpty());  // a blank item would end the pick lists early
            // Counted in bytes, not characters: a kanji takes two, so a width of 24 holds twelve
            // of them. Masters count from 1 and the array from 0, hence n - 1.
            EXPECT_LE(text::byteLength(row[1]), widths[n - 1]) << row[1].toStdString();
            // A character that the code page lacks cannot survive the way there and back, so the
            // comparison finds it.
            EXPECT_EQ(text::fromCp932(text::toCp932(row[1])), row[1])
                << "not in code page 932: " << row[1].toStdString();
            EXPECT_FALSE(seen.contains(row[1])) << "twice: " << row[1].toStdString();
            seen << row[1];
        }
    }
}

TEST(MasterSets, EraCodesGiveTheWesternYear)
{
    const Table t = readTable(kihon() + "/Code/code_001.tsv");
    ASSERT_TRUE(t.problem.isEmpty()) << t.problem.toStdString();
    EXPECT_EQ(t.header, (QStringList{"行番号", "コード", "項目１"}));
    expectNumbered(t, "code_001");
    ClsDate eras;
    // Ties the file to the era table in ClsDate: an era added to only one of them fails here.
    ASSERT_EQ(static_cast<int>(t.rows.size()), eras.TBLCnt());
    for (const QStringList& row : t.rows) {
        SCOPED_TRACE(row[2].toStdString());
        // The date is one number, year first, so dividing by 10000 drops month and day. For 平成,
        // 19890108 gives 1989, which is its code 1988 plus 1.
        const int start = eras.EraStartDate(row[2]);
        ASSERT_NE(start, 0) << "not an era";
        // The first year of an era is year 1: code + 1 is the year the era began.
        EXPECT_EQ(row[1].toInt() + 1, start / 10000);
    }
    // The title year of 令和9 is 2027.
    EXPECT_EQ(t.rows.back()[2], QStringLiteral("令和"));
    // Needs 令和 to be the last row: 2018 + 9 = 2027. A later era appended to the file means
    // changing these two lines.
    EXPECT_EQ(t.rows.back()[1].toInt() + 9, 2027);
}

TEST(MasterSets, PrefecturesByTheirCodes)
{
    const Table t = readTable(kihon() + "/Code/code_002.tsv");
    ASSERT_TRUE(t.problem.isEmpty()) << t.problem.toStdString();
    // Must stop the test on failure, because the known names below are looked up by position, up
    // to index 46.
    ASSERT_EQ(t.rows.size(), 47u);
    expectNumbered(t, "code_002");
    // Row number and code agree, which is what lets code - 1 serve as the index of a prefecture's
    // row.
    for (const QStringList& row : t.rows) EXPECT_EQ(row[0], row[1]);
    const std::pair<int, const char*> known[] = {{1, "北海道"},  {13, "東京都"}, {26, "京都府"},
                                                 {27, "大阪府"}, {40, "福岡県"}, {47, "沖縄県"}};
    for (const auto& [code, name] : known) EXPECT_EQ(t.rows[code - 1][2], QString::fromUtf8(name));
    for (const QStringList& row : t.rows) {
        const QString n = row[2];
        EXPECT_TRUE(n.endsWith(u'県') || n.endsWith(u'都') || n.endsWith(u'府') || n == u"北海道") << n.toStdString();
    }
}

// An empty master still needs its file with a complete header line; only the data rows are absent.
TEST(MasterSets, SentenceMastersShipEmpty)
{
    for (int n = 1; n <= 8; ++n) {
        const QString name = QStringLiteral("BUN_%1.tsv").arg(n, 3, 10, QLatin1Char('0'));
        const Table t = readTable(kihon() + "/Bun/" + name);
        EXPECT_TRUE(t.problem.isEmpty()) << name.toStdString() << ": " << t.problem.toStdString();
        EXPECT_EQ(t.header, (QStringList{"行番号", "タイトル", "内容"}));
        EXPECT_TRUE(t.rows.empty()) << name.toStdString();
    }
}

}  // namespace

namespace {

// Runs a query and gives each record as its fields joined by "|". Null becomes "<null>", so it can
// be told from empty text, and a query without records gives an empty list.
QStringList rowsOf(const QString& path, const QString& sql)
{
    jet::DatabasePtr db = jet::OpenDatabase(path);
    auto rs = db->OpenRecordset(sql, jet::dbOpenSnapshot);
    QStringList out;
    while (!rs->IsEOF()) {
        QStringList fields;
        for (int i = 0; i < rs->FieldCount(); ++i)
            fields << (rs->Value(i).isNull() ? QStringLiteral("<null>") : rs->Value(i).toText());
        out << fields.join(u'|');
        rs->MoveNext();
    }
    return out;
}

class KihonBuildTest : public testsupport::AppTest {};

TEST_F(KihonBuildTest, ShippedRowsBecomeDatabasesThatStartUpInstalls)
{
    int built = 0;
    ASSERT_EQ(kihon_sets::Build(kihon(), path("Kihon"), &built), QString());
    // Two code masters, 46 item masters and 8 sentence masters.
    EXPECT_EQ(built, 2 + 46 + 8);
    // The source header writes 項目１ with a full-width digit, while the database column is queried
    // as 項目1 with a half-width one.
    EXPECT_EQ(rowsOf(path("Kihon/Code/code_001.MDB"), "SELECT 行番号, コード, 項目1 FROM 主テーブル ORDER BY 行番号"),
              (QStringList{"1|1867|明治", "2|1911|大正", "3|1925|昭和", "4|1988|平成", "5|2018|令和"}));
    EXPECT_EQ(rowsOf(path("Kihon/Code/code_002.MDB"), "SELECT コード, 項目1 FROM 主テーブル WHERE 行番号 = 40"),
              QStringList{"40|福岡県"});
    // The second item has no text in these rows and is expected as Null, not as an empty string.
    EXPECT_EQ(rowsOf(path("Kihon/Mst/mst1_028.MDB"), "SELECT 行番号, 項目, 項目2 FROM 主テーブル ORDER BY 行番号"),
              (QStringList{"1|防火地域|<null>", "2|準防火地域|<null>"}));
    // A source with a header and no rows must still give a database with its table, or this query
    // would have nothing to open.
    EXPECT_TRUE(rowsOf(path("Kihon/Mst/mst1_001.MDB"), "SELECT * FROM 主テーブル").isEmpty());
    EXPECT_TRUE(rowsOf(path("Kihon/Bun/BUN_008.MDB"), "SELECT * FROM 主テーブル").isEmpty());

    // Installed at start-up, without a message.
    DAV_EVI::LoadFolderSettings();
    // Start-up finds the set built above in the Kihon folder. The queries below read the installed
    // databases in MST, CODE and BUN, not the built ones.
    kelst::PrepareDataFolders();
    DAV_EVI::UpgradeSentenceMasters();
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{});
    EXPECT_EQ(rowsOf(path("MST/mst1_030.MDB"), "SELECT 項目 FROM 主テーブル WHERE 行番号 = 7"), QStringList{"不整形"});
    EXPECT_EQ(rowsOf(path("CODE/code_001.MDB"), "SELECT コード FROM 主テーブル WHERE 項目1 = '令和'"),
              QStringList{"2018"});
    EXPECT_TRUE(QFileInfo::exists(path("BUN/BUN_001.MDB")));
}

TEST_F(KihonBuildTest, MalformedRowsAreRefused)
{
    // file is relative to the source folder, and content is written byte for byte as that file.
    struct Case {
        const char* name;
        const char* file;
        const char* content;
        const char* problem;  // a part of the message
    } cases[] = {
        {"field count", "Mst/mst1_001.tsv", "行番号\t項目\t項目２\n1\tx\n", "line 2 has 2 fields"},
        {"unknown field", "Mst/mst1_001.tsv", "行番号\t名前\n1\tx\n", "no field 名前"},
        {"not a number", "Code/code_001.tsv", "行番号\tコード\t項目１\n1\t18x\t明治\n", "not a number: 18x"},
        {"not a master", "Mst/other.tsv", "行番号\n", "not the name of a master"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case holds just the one bad file, so the message cannot stem from
        // the case before.
        QTemporaryDir source;
        ASSERT_TRUE(testsupport::writeBytes(source.filePath(c.file), QByteArray(c.content)));
        // Build returns its message as text, and an empty one means success, so a source wrongly
        // accepted fails the check below.
        const QString problem = kihon_sets::Build(source.path(), path("out"));
        EXPECT_TRUE(problem.contains(QString::fromUtf8(c.problem))) << problem.toStdString();
    }
}

}  // namespace

}  // namespace master_sets_test
