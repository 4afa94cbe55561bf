#include "test_support.h"

#include "common/buffered_line_reader.h"
#include "common/cls_csv_reader.h"
#include "platform/text/cp932.h"
#include "platform/vb/error.h"

#include <QFile>

#include <functional>
#include <optional>
#include <vector>

namespace cls_csv_reader_test {

using testsupport::u8;

namespace {

using testsupport::writeBytes;

std::vector<QString> texts(std::initializer_list<const char*> list)
{
    std::vector<QString> out;
    for (const char* s : list) out.push_back(u8(s));
    return out;
}

class CsvReaderTest : public testsupport::AppTest {
protected:
    // Writes the text in code page 932 and opens a reader on it.
    void open(ClsCsvReader& r, const QString& content, const QString& name = QStringLiteral("in.csv"))
    {
        ASSERT_TRUE(writeBytes(path(name), text::toCp932(content)));
        ASSERT_TRUE(r.OpenStream(path(name)));
    }
};

void expectFormatError(const std::function<void()>& f, const char* what)
{
    try {
        f();
        ADD_FAILURE() << "no format error: " << what;
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number(), 5) << what;
        EXPECT_EQ(e.description(), u8("書式が不正です。")) << what;
    }
}

struct RecordCase {
    const char* input;  // the whole file
    bool ignoreError;
    std::optional<std::vector<QString>> fields;  // none: a format error
};

// Every transition of the state machine, read with ReadLine.
TEST_F(CsvReaderTest, StateTable)
{
    const std::vector<RecordCase> cases = {
        {"a,b,c", false, texts({"a", "b", "c"})},
        {"a,,c", false, texts({"a", "", "c"})},
        {"a,", false, texts({"a", ""})},
        {"\r\n", false, texts({""})},
        {"\"a,b\",c", false, texts({"a,b", "c"})},
        {"\"a\"\"b\"", false, texts({"a\"b"})},
        {"a,\"\",b", false, texts({"a", "", "b"})},
        {"a,\"\"", false, texts({"a", ""})},          // two quotes at the very end: empty, as before a comma
        {"\"\"\"a\"", false, texts({"\"a"})},         // doubled quote right after the opening one
        {"\"\"x,y", false, texts({"x", "y"})},        // text after an empty quoted run goes on unquoted
        {"ab\"cd\",e", false, texts({"abcd", "e"})},  // a mid-field quote opens a run
        {"\"a\"x", false, std::nullopt},
        {"\"a\"xyz", true, texts({"ayz"})},  // with the switch the offending character is dropped
        {"\"a\"x,\"b\"", true, texts({"a", "b"})},
        {"a,b\rc", false, texts({"a", "b"})},  // a CR outside quotes ends the record
        {"\"a\rb\",c\rd", false, texts({"a\rb", "c"})},
        {"a\nb,\"c\nd\"", false, texts({"a\nb", "c\nd"})},  // LF is an ordinary character
        {"\"東京,都\",ｱｲｳ,①～", false, texts({"東京,都", "ｱｲｳ", "①～"})},
        {"\"a\"\"", false, std::nullopt},  // the file ends inside a quoted field
        {"\"a\"\"", true, texts({"a\""})},
        {"x,\"open\r\nmore", true, texts({"x", "open\r\nmore"})},
    };
    for (const auto& c : cases) {
        ClsCsvReader r;
        open(r, u8(c.input));
        r.SetIgnoreError(c.ignoreError);
        if (!c.fields) {
            expectFormatError([&] { r.ReadLine(); }, c.input);
            continue;
        }
        const auto rec = r.ReadLine();
        ASSERT_TRUE(rec.has_value()) << c.input;
        EXPECT_EQ(rec->Fields(), *c.fields) << c.input;
    }
}

TEST_F(CsvReaderTest, QuotedFieldRunsAcrossLines)
{
    ClsCsvReader r;
    open(r, u8("\"a\r\nb\",c\r\n\"x\r\n\r\n\"\"y\"\"\",\"東\r\n京\"\r\nlast\r\n"));
    const auto first = r.ReadLine();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Fields(), texts({"a\r\nb", "c"}));
    const auto second = r.ReadLine();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->Fields(), texts({"x\r\n\r\n\"y\"", "東\r\n京"}));
    EXPECT_FALSE(r.EndOfStream());
    const auto third = r.ReadLine();
    ASSERT_TRUE(third);
    EXPECT_EQ(third->Fields(), texts({"last"}));
    // At the end ReadLine says so instead of failing.
    EXPECT_TRUE(r.EndOfStream());
    EXPECT_FALSE(r.ReadLine().has_value());
    EXPECT_FALSE(r.ReadLine().has_value());
}

TEST_F(CsvReaderTest, ReadToEnd)
{
    {
        ClsCsvReader r;
        open(r, u8("a,b\r\nc,d\r\n"));
        const auto all = r.ReadToEnd();
        ASSERT_EQ(all.size(), 3u);
        EXPECT_EQ(all[0].Fields(), texts({"a", "b"}));
        EXPECT_EQ(all[1].Fields(), texts({"c", "d"}));
        EXPECT_EQ(all[2].Fields(), texts({""}));
        EXPECT_TRUE(r.EndOfStream());
    }
    {
        // Lines are cut at CR LF only: a lone CR ends the record and the rest of the line.
        ClsCsvReader r;
        open(r, u8("h1,h2\r\n\"q\r\nq\",\"東\"\r\na\rb,c\nd"));
        ASSERT_TRUE(r.ReadLine());  // the first record, as the import lists its columns
        const auto rest = r.ReadToEnd();
        ASSERT_EQ(rest.size(), 2u);
        EXPECT_EQ(rest[0].Fields(), texts({"q\r\nq", "東"}));
        EXPECT_EQ(rest[1].Fields(), texts({"a"}));
    }
    {
        // A quoted field that never closes is reported, not dropped.
        ClsCsvReader r;
        open(r, u8("a,b\r\n\"never,\r\nclosed"));
        expectFormatError([&] { r.ReadToEnd(); }, "unclosed at the end");
        ClsCsvReader lenient;
        open(lenient, u8("a,b\r\n\"never,\r\nclosed"), QStringLiteral("lenient.csv"));
        lenient.SetIgnoreError(true);
        const auto all = lenient.ReadToEnd();
        ASSERT_EQ(all.size(), 2u);
        EXPECT_EQ(all[1].Fields(), texts({"never,\r\nclosed"}));
    }
    {
        ClsCsvReader r;
        open(r, u8("a\r\n\"b\"c\r\nd"));
        expectFormatError([&] { r.ReadToEnd(); }, "text after a closing quote");
    }
    {
        ClsCsvReader r;
        open(r, QString());
        EXPECT_TRUE(r.ReadToEnd().empty());
        EXPECT_FALSE(r.ReadLine().has_value());
    }
}

TEST_F(CsvReaderTest, OverlongRecordIsAFormatError)
{
    const QString limit(ClsCsvReader::MaxRecordLength, u'x');
    {
        ClsCsvReader r;
        open(r,
             limit + QStringLiteral(",\r\n") + limit.left(ClsCsvReader::MaxRecordLength - 1) + QStringLiteral("y\r\n"));
        // 32,768 characters with the comma: too long.
        expectFormatError([&] { r.ReadLine(); }, "32,768 characters");
        // The next line holds exactly the limit.
        const auto rec = r.ReadLine();
        ASSERT_TRUE(rec);
        EXPECT_EQ(rec->Item(1).size(), ClsCsvReader::MaxRecordLength);
    }
    {
        // Lines joined inside a quoted field count together.
        const QString half(20000, u'h');
        ClsCsvReader r;
        open(r, u'"' + half + QStringLiteral("\r\n") + half + QStringLiteral("\"\r\n"));
        expectFormatError([&] { r.ReadLine(); }, "joined lines");
        ClsCsvReader lenient;
        open(lenient, u'"' + half + QStringLiteral("\r\n") + half + QStringLiteral("\"\r\n"),
             QStringLiteral("lenient.csv"));
        lenient.SetIgnoreError(true);
        const auto all = lenient.ReadToEnd();
        ASSERT_EQ(all.size(), 2u);
        EXPECT_EQ(all[0].Item(1), half + QStringLiteral("\r\n") + half);
    }
    {
        ClsCsvReader r;
        open(r, limit.left(ClsCsvReader::MaxRecordLength - 2) + QStringLiteral(",z"));
        const auto all = r.ReadToEnd();
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0].Item(2), QStringLiteral("z"));
    }
}

// A file of a few megabytes that holds no CR (zeros, or lines cut at LF alone) has
// no record end: the read is a format error once a line outruns the longest record,
// and no more of the file than that has been read.
TEST_F(CsvReaderTest, AFileWithoutCrIsAFormatErrorOnceALineOutrunsTheLongestRecord)
{
    constexpr qsizetype kSize = 4 * 1024 * 1024;
    QByteArray lfOnly;
    lfOnly.reserve(kSize);
    while (lfOnly.size() < kSize) lfOnly += "101,A-1,一丁目\n";
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {{"zeros", QByteArray(kSize, '\0')}, {"LF line ends", lfOnly}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = path(QStringLiteral("no-cr.csv"));
        ASSERT_TRUE(writeBytes(file, c.bytes));
        ClsCsvReader line;
        ASSERT_TRUE(line.OpenStream(file));
        expectFormatError([&] { line.ReadLine(); }, "ReadLine");
        ClsCsvReader all;
        ASSERT_TRUE(all.OpenStream(file));
        expectFormatError([&] { all.ReadToEnd(); }, "ReadToEnd");
        // The reader under them stops at the bound: the rest of the file is unread.
        const qsizetype bound = 2 * (ClsCsvReader::MaxRecordLength + 1);
        textio::BufferedLineReader reader(64 * 1024);
        ASSERT_TRUE(reader.open(file));
        QByteArray got;
        ASSERT_TRUE(reader.readLine(got, textio::BufferedLineReader::LineEnd::CrLfOnly, bound));
        EXPECT_TRUE(reader.overlong());
        EXPECT_EQ(got, c.bytes.left(bound + 1));
        EXPECT_EQ(reader.readAll().size(), c.bytes.size() - (bound + 1));
    }
    // A line of exactly the bound is read whole; one byte more is not.
    for (const qsizetype extra : {0, 1}) {
        const QString file = path(QStringLiteral("edge.csv"));
        ASSERT_TRUE(writeBytes(file, QByteArray(100 + extra, 'x') + "\r\nnext"));
        textio::BufferedLineReader reader(7);
        ASSERT_TRUE(reader.open(file));
        QByteArray got;
        ASSERT_TRUE(reader.readLine(got, textio::BufferedLineReader::LineEnd::CrLfOnly, 100));
        EXPECT_EQ(reader.overlong(), extra == 1);
        EXPECT_EQ(got.size(), 100 + extra);
    }
}

// Which files are said to end their lines in LF alone: only those with a LF and no
// CR LF near their start; a LF inside a quoted field of a CR LF file is data.
TEST_F(CsvReaderTest, LinesEndingInLfAloneAreToldFromCrLfFiles)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        bool lfOnly;
    };
    const Case cases[] = {
        {"LF", "a,b\nc,d\n", true},
        {"CR LF", "a,b\r\nc,d\r\n", false},
        {"LF inside a quoted field", "\"a\nb\",c\r\nd,e\r\n", false},
        {"no line end", "a,b", false},
        {"zeros", QByteArray(200000, '\0'), false},
        {"empty", QByteArray(), false},
    };
    for (const Case& c : cases) {
        const QString file = path(QStringLiteral("ends.csv"));
        ASSERT_TRUE(writeBytes(file, c.bytes));
        EXPECT_EQ(ClsCsvReader::LinesEndInLfOnly(file), c.lfOnly) << c.what;
    }
    EXPECT_FALSE(ClsCsvReader::LinesEndInLfOnly(path(QStringLiteral("missing.csv"))));
}

TEST_F(CsvReaderTest, HeaderNamesFieldsByPosition)
{
    ClsCsvReader r;
    open(r, u8("id,Name,住所\r\n1,abc,東京\r\n2,d\r\n3,e,f,g\r\n"));
    EXPECT_FALSE(r.HasHeader());
    const auto header = r.ReadHeader();
    ASSERT_TRUE(header);
    EXPECT_TRUE(r.HasHeader());
    EXPECT_FALSE(header->HasKey(QStringLiteral("id")));  // the header itself has no keys

    const auto rec = r.ReadLine();
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->Item(QStringLiteral("name")), QStringLiteral("abc"));
    EXPECT_EQ(rec->Item(QStringLiteral("NAME")), QStringLiteral("abc"));
    EXPECT_EQ(rec->Item(u8("住所")), u8("東京"));
    EXPECT_EQ(rec->Item(1), QStringLiteral("1"));
    EXPECT_THROW(rec->Item(QStringLiteral("missing")), vb::Error);
    EXPECT_THROW(rec->Item(4), vb::Error);

    const auto shorter = r.ReadLine();
    ASSERT_TRUE(shorter);
    EXPECT_EQ(shorter->Count(), 2);
    EXPECT_FALSE(shorter->HasKey(u8("住所")));
    // More fields than the header names.
    EXPECT_THROW(r.ReadLine(), vb::Error);
}

TEST_F(CsvReaderTest, RepeatedHeaderNameAndSecondHeader)
{
    {
        ClsCsvReader r;
        open(r, u8("a,A\r\n1,2\r\n"));
        ASSERT_TRUE(r.ReadHeader());
        try {
            r.ReadLine();
            ADD_FAILURE() << "a key used twice";
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.number(), 457);
        }
    }
    {
        // A second header is read keyed by the first, then takes its place.
        ClsCsvReader r;
        open(r, u8("a,b\r\nx,y\r\n1,2\r\n"));
        ASSERT_TRUE(r.ReadHeader());
        const auto second = r.ReadHeader();
        ASSERT_TRUE(second);
        EXPECT_EQ(second->Item(QStringLiteral("b")), QStringLiteral("y"));
        const auto rec = r.ReadLine();
        ASSERT_TRUE(rec);
        EXPECT_EQ(rec->Item(QStringLiteral("Y")), QStringLiteral("2"));
        EXPECT_FALSE(rec->HasKey(QStringLiteral("a")));
    }
}

// A Ctrl-Z (and the other control codes the IBM tables move) is field data, quoted or not.
TEST_F(CsvReaderTest, ControlCodesAreData)
{
    ASSERT_TRUE(writeBytes(path("ctrl.csv"), QByteArray("a\x1A,\"\x1C\x7F\",\x8A\xBF\x1A\r\nz\r\n")));
    ClsCsvReader r;
    ASSERT_TRUE(r.OpenStream(path("ctrl.csv")));
    const std::vector<ClsCsvReader::Record> all = r.ReadToEnd();
    ASSERT_EQ(all.size(), 3u);  // the last line end opens an empty record
    EXPECT_EQ(all[0].Fields(), texts({"a\x1A", "\x1C\x7F", "漢\x1A"}));
    EXPECT_EQ(all[1].Fields(), texts({"z"}));
}

TEST_F(CsvReaderTest, StreamLifecycle)
{
    ClsCsvReader r;
    EXPECT_EQ(r.FilePath(), QString());
    EXPECT_FALSE(r.IgnoreError());
    EXPECT_THROW(r.EndOfStream(), vb::Error);
    EXPECT_THROW(r.ReadLine(), vb::Error);

    EXPECT_FALSE(r.OpenStream(path("missing.csv")));
    EXPECT_EQ(r.FilePath(), path("missing.csv"));
    EXPECT_FALSE(QFile::exists(path("missing.csv")));

    // Found regardless of letter case.
    ASSERT_TRUE(writeBytes(path("Import.CSV"), QByteArray("1,2\r\n")));
    ASSERT_TRUE(r.OpenStream(path("import.csv")));
    EXPECT_EQ(r.FilePath(), path("import.csv"));
    ASSERT_TRUE(writeBytes(path("other.csv"), QByteArray("3\r\n")));
    ASSERT_TRUE(r.OpenStream(path("other.csv")));  // replaces the stream held
    const auto rec = r.ReadLine();
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->Fields(), texts({"3"}));

    r.CloseStream();
    r.CloseStream();
    EXPECT_THROW(r.ReadLine(), vb::Error);
    EXPECT_THROW(r.ReadToEnd(), vb::Error);
    // A failed open closes what was held.
    ASSERT_TRUE(r.OpenStream(path("other.csv")));
    EXPECT_FALSE(r.OpenStream(path("missing.csv")));
    EXPECT_THROW(r.EndOfStream(), vb::Error);
}

}  // namespace

}  // namespace cls_csv_reader_test
