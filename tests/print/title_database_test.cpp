/*
 * Checks the year titles, the price time point and the municipality print name against real
 * database files that the tests write first. The fixture points the shared state at a data folder
 * and a code folder, and its helpers make a file through the program's own creator, reopen it and
 * add rows. The title tests then call the printing functions on a form whose items all hold "-"
 * and compare just the items that changed. After the calls the tests also ask the engine whether
 * the file is still open, so a handle left behind by a lookup fails them.
 */
#include "test_support.h"

#include "common/runtime_state.h"
#include "data/database_creators.h"
#include "platform/jet/jet.h"
#include "platform/report/form.h"
#include "platform/vb/error.h"
#include "print/kl_print.h"

#include <QDir>
#include <QFile>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace title_database_test {

namespace {

// A name must be listed here for its item to exist on the form and to take part in the comparison.
const char* const kNames[] = {"年度A",  "年度B",  "年度C",  "年度D",     "年度E",    "年度A1",
                              "年度B1", "年度C1", "年度D1", "記載年度1", "記載年度2"};
using Values = std::map<std::string, std::string>;

// Builds the form from JSON text, one item per name, with "-" in each as the mark of an item
// nobody has written to.
std::unique_ptr<report::Form> titleForm()
{
    QString json = QStringLiteral("{\"items\": [");
    for (const char* n : kNames)
        json += QStringLiteral("{\"name\": \"%1\", \"value\": \"-\"},").arg(QString::fromUtf8(n));
    // Each item leaves a comma behind it. The last one has to go, as JSON allows none before the
    // closing bracket.
    json.chop(1);
    json += QStringLiteral("]}");
    return report::Form::fromJson(json.toUtf8());
}

// The items that no longer hold the form's own "-".
Values changed(report::Form& form)
{
    Values out;
    for (const char* n : kNames) {
        const QString v = form.item(QString::fromUtf8(n))->value();
        // Untouched items stay out of the map, so a call that writes nothing compares equal to an
        // empty Values.
        if (v != u"-") out[n] = v.toStdString();
    }
    return out;
}

// One row of the title table. The era name and the year are variants so that a case can store Null
// in either of them.
struct TitleRow {
    double page;
    vb::Variant timePoint;
    vb::Variant year;
};

// One row of a code master. The names are variants so that a code can exist with a Null print
// name.
struct CodeRow {
    double row;
    double code;
    vb::Variant name;
    vb::Variant printName;
};

// Data file 12 of the data folder DATA; code masters in CODE.
class TitleDatabase : public testsupport::AppTest {
protected:
    // The base set-up runs before the shared state is pointed at this test's folders. A failed
    // ASSERT here keeps the test body from running.
    void SetUp() override
    {
        AppTest::SetUp();
        kelst::State().DataFolder = path(QStringLiteral("DATA"));
        kelst::State().CurrentDataFileNumber = 12;
        kelst::State().CodeFolder = path(QStringLiteral("CODE"));
        // The folder name is data file number 12 padded to four digits. It has to exist before a
        // title file can be created in it.
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("DATA/0012"))));
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("CODE"))));
    }

    QString titlePath(const QString& name) const { return path(QStringLiteral("DATA/0012/") + name); }

    // A title file made by its creator, holding the rows.
    void makeTitleFile(const QString& name, const std::vector<TitleRow>& rows) const
    {
        const QString file = titlePath(name);
        {
            // The slot handed to the creator lives only in this block, so whatever it holds is
            // released before the file is opened again to add the rows.
            jet::DatabasePtr slot;
            kelst::CreateHeaderDatabase(12, file, slot);
        }
        auto db = jet::OpenDatabase(file);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"));
        for (const TitleRow& r : rows) {
            rs->AddNew();
            rs->SetValue(QStringLiteral("頁番号"), r.page);
            rs->SetValue(QStringLiteral("価格時点"), r.timePoint);
            rs->SetValue(QStringLiteral("価格年"), r.year);
            rs->Update();
        }
        rs->Close();
        db->Close();
    }

    // Works like makeTitleFile, but in the code folder and with the creator for code masters. The
    // rows have to be closed before a lookup runs, because the tests check afterwards that the
    // file is not open.
    void makeCodeMaster(const QString& name, const std::vector<CodeRow>& rows) const
    {
        const QString file = path(QStringLiteral("CODE/") + name);
        {
            jet::DatabasePtr slot;
            kl_mst::CreateCodeMasterDatabase(3, file, slot);
        }
        auto db = jet::OpenDatabase(file);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"));
        for (const CodeRow& r : rows) {
            rs->AddNew();
            rs->SetValue(QStringLiteral("行番号"), r.row);
            rs->SetValue(QStringLiteral("コード"), r.code);
            rs->SetValue(QStringLiteral("項目1"), r.name);
            rs->SetValue(QStringLiteral("項目2"), r.printName);
            rs->Update();
        }
        rs->Close();
        db->Close();
    }
};

// Runs the three users of the title record on the same file for each case. Only the row with page
// number 1 counts: the first case puts it between two others, and a file without it behaves like
// no file at all. A Null era or year stops the trend titles and the time point, while the price
// titles still print the half that is there, "令和 " or " 7".
TEST_F(TitleDatabase, TitlesAndTimePointFromTheTitleRecord)
{
    // For 令和7, which is 2025, the titles run from four years back to one year back: 1 January and
    // 1 July 2021, 1 July 2022, 1 July 2023 and 1 January 2024.
    const Values trend7 = {{"年度A", "令和3.1.1"},
                           {"年度B", "令和3.7.1"},
                           {"年度C", "令和4.7.1"},
                           {"年度D", "令和5.7.1"},
                           {"年度E", "令和6.1.1"}};
    struct Case {
        const char* label;
        const char* file;  // nullptr: no title file
        std::vector<TitleRow> rows;
        std::int16_t style;
        Values trend;
        Values price;
        std::optional<std::pair<std::string, int>> timePoint;  // empty: arguments untouched
    } cases[] = {
        {"record 1 among others, style 13",
         "kl_01.MDB",
         {{2, "平成", 30.0}, {1, "令和", 7.0}, {3, "令和", 2.0}},
         13,
         trend7,
         {{"年度A", "令和 6"},
          {"年度C", "令和 6"},
          {"年度A1", "令和 7"},
          {"年度C1", "令和 7"},
          {"記載年度1", "令和 7"},
          {"記載年度2", "令和 7"},
          {"年度B", "令和 3"},
          {"年度D", "令和 3"},
          {"年度B1", "令和 4"},
          {"年度D1", "令和 4"}},
         std::pair<std::string, int>{"令和", 7}},
        {"file name in capitals, era year 1",
         "KL_01.MDB",
         {{1, "令和", 1.0}},
         2,
         {{"年度A", "平成27.1.1"},
          {"年度B", "平成27.7.1"},
          {"年度C", "平成28.7.1"},
          {"年度D", "平成29.7.1"},
          {"年度E", "平成30.1.1"}},
         {{"年度A", "令和 元"}, {"年度C", "令和 元"}, {"年度B", "平成 28"}, {"年度D", "平成 28"}},
         std::pair<std::string, int>{"令和", 1}},
        {"year not set", "kl_01.MDB", {{1, "令和", vb::Null}}, 2, {}, {{"年度A", "令和 "}, {"年度C", "令和 "}}, {}},
        {"no era name", "kl_01.MDB", {{1, vb::Null, 7.0}}, 16, {}, {{"年度A", " 7"}}, {}},
        {"no record 1", "kl_01.MDB", {{2, "令和", 7.0}}, 2, {}, {}, {}},
        {"no title file", nullptr, {}, 2, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Both spellings are removed, since on a case-sensitive file system they are two files and
        // the one from the previous case would still be found.
        QFile::remove(titlePath(QStringLiteral("kl_01.MDB")));
        QFile::remove(titlePath(QStringLiteral("KL_01.MDB")));
        if (c.file) makeTitleFile(QString::fromUtf8(c.file), c.rows);
        // Without a title file the lower-case name still gives the open check a path to ask about.
        const QString file = titlePath(QString::fromUtf8(c.file ? c.file : "kl_01.MDB"));

        auto trend = titleForm();
        kl_print::SetTrendYearTitles(*trend);
        EXPECT_EQ(changed(*trend), c.trend);
        EXPECT_FALSE(jet::IsOpenHere(file));

        auto price = titleForm();
        // A local copy is passed so that the check below can show that the call leaves the style
        // as it was.
        std::int16_t style = c.style;
        kl_print::SetPriceYearTitles(*price, style);
        EXPECT_EQ(changed(*price), c.price);
        EXPECT_EQ(style, c.style);
        EXPECT_FALSE(jet::IsOpenHere(file));

        // Start values that no title record here contains. If they are still there after the call,
        // the arguments were not written.
        QString timePoint = QStringLiteral("前");
        std::int16_t year = -1;
        kl_print::ReadPriceTimePoint(timePoint, year);
        // An empty timePoint in the case stands for the start values, so one comparison covers
        // both the filled and the untouched outcome.
        const auto expected = c.timePoint.value_or(std::pair<std::string, int>{"前", -1});
        EXPECT_EQ(timePoint.toStdString(), expected.first);
        EXPECT_EQ(year, expected.second);
        EXPECT_FALSE(jet::IsOpenHere(file));
    }
}

// The same engine error has two outcomes: the two title functions swallow it and leave the form as
// it was, while the reader passes it on to its caller.
TEST_F(TitleDatabase, UnreadableTitleFile)
{
    // A title table without its index: the seek fails.
    const QString file = titlePath(QStringLiteral("kl_01.MDB"));
    {
        auto db = jet::CreateDatabase(file);
        jet::TableDef def;
        def.Name = QStringLiteral("主テーブル");
        // The same three columns that makeTitleFile fills, with a valid record 1. The missing
        // index is therefore the only reason for the titles to stay away.
        def.Fields = {{QStringLiteral("頁番号"), jet::dbDouble},
                      {QStringLiteral("価格時点"), jet::dbText},
                      {QStringLiteral("価格年"), jet::dbDouble}};
        db->CreateTable(def);
        db->Execute(QStringLiteral("INSERT INTO 主テーブル (頁番号, 価格時点, 価格年) VALUES (?, ?, ?)"),
                    {vb::Variant(1.0), vb::Variant("令和"), vb::Variant(7.0)});
        db->Close();
    }

    auto trend = titleForm();
    EXPECT_NO_THROW(kl_print::SetTrendYearTitles(*trend));
    EXPECT_EQ(changed(*trend), Values{});
    auto price = titleForm();
    std::int16_t style = 2;
    EXPECT_NO_THROW(kl_print::SetPriceYearTitles(*price, style));
    EXPECT_EQ(changed(*price), Values{});

    // The reader lets the engine's error through and keeps its arguments.
    QString timePoint = QStringLiteral("前");
    std::int16_t year = -1;
    try {
        kl_print::ReadPriceTimePoint(timePoint, year);
        // Reached only when the call returns normally, which would otherwise let the test pass
        // without any error.
        ADD_FAILURE() << "no error raised";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number(), jet::err::IndexNotFound);
    }
    EXPECT_EQ(timePoint, QStringLiteral("前"));
    EXPECT_EQ(year, -1);
    // The file must be closed on the error path too, after the exception has left the reader.
    EXPECT_FALSE(jet::IsOpenHere(file));
}

// The print name goes in front of the text only if the flag is not 0 and the code is found with a
// print name; otherwise the text comes back alone. Code 102 shows that the ordinary name is no
// substitute: its print name is Null, so "銀座" stays without "中央区".
TEST_F(TitleDatabase, MunicipalityPrintName)
{
    // The file name ends in 13, the prefecture used by the cases that find a name. The blanks
    // differ on purpose: half-width ones at the end are cut, a full-width one in front is kept.
    makeCodeMaster(QStringLiteral("code_313.MDB"), {{1, 101, "千代田区", "千代田区  "},
                                                    {2, 102, "中央区", vb::Null},
                                                    {3, 103, "港区", "　港区"},
                                                    {4, 104, "港南", "港南　 "}});
    struct Case {
        std::int16_t flag;
        double prefecture;
        double municipality;
        const char* text;
        const char* expected;
    } cases[] = {
        {1, 13, 101, "丸の内一丁目", "千代田区丸の内一丁目"},
        {-1, 13, 101, "", "千代田区"},
        {1, 13, 103, "芝公園", "　港区芝公園"},
        {1, 13, 104, "芝浦", "港南　芝浦"},  // a trailing full-width blank stays, the half-width one goes
        {0, 13, 101, "丸の内一丁目", "丸の内一丁目"},
        {1, 0, 101, "丸の内一丁目", "丸の内一丁目"},
        {1, 13, 0, "丸の内一丁目", "丸の内一丁目"},
        {1, 13, 999, "丸の内一丁目", "丸の内一丁目"},
        {1, 13, 102, "銀座", "銀座"},
        {1, 14, 101, "丸の内一丁目", "丸の内一丁目"},  // no code master of prefecture 14
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.flag) + " " + std::to_string(c.prefecture) + " " +
                     std::to_string(c.municipality));
        std::int16_t flag = c.flag;
        double prefecture = c.prefecture, municipality = c.municipality;
        QString text = QString::fromUtf8(c.text);
        const vb::Variant result = kl_print::LookupCodeName(flag, prefecture, municipality, text);
        // Has to hold before stringRef is read, so a failure ends the test here.
        ASSERT_TRUE(result.isString());
        EXPECT_EQ(result.stringRef(), QString::fromUtf8(c.expected));
        EXPECT_EQ(text, QString::fromUtf8(c.text));
        EXPECT_FALSE(jet::IsOpenHere(path(QStringLiteral("CODE/code_313.MDB"))));
    }
}

}  // namespace

}  // namespace title_database_test
