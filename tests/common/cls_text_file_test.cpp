/*
 * Checks ClsTextFile, which reads and writes delimited text in code page 932, and the
 * block-buffered line reader in textio. Reading tests put exact bytes on disk, open them with
 * ReadOpenText and compare columns or raw lines; writing tests compare the bytes on disk after
 * CloseText. Reads answer with a number, 0 for success, -1 for failure and -2 when nothing is left
 * or nothing was opened, while a refused value write throws vb::Error. FileReadExNonObj refills
 * the object's own column store, so ColCnt and COLDATA describe the latest read, whereas the
 * Format calls move values through an object the test supplies.
 */
#include "test_support.h"

#include "common/buffered_line_reader.h"
#include "common/cls_text_file.h"
#include "platform/text/cp932.h"
#include "platform/vb/error.h"

#include <QFile>
#include <QProcess>

#include <functional>
#include <map>
#include <optional>
#include <random>
#include <vector>

namespace cls_text_file_test {

using testsupport::u8;

namespace {

using testsupport::readBytes;
using testsupport::writeBytes;

class TextFileTest : public testsupport::AppTest {};

// ---- Splitting ----

struct SplitCase {
    const char* line;       // UTF-8, one line of the file
    const char* delimiter;  // as handed to the read
    std::vector<const char*> fields;
};

// Every case is one line of one file, read in order, each with its own delimiter.
TEST_F(TextFileTest, SplitsLinesIntoColumns)
{
    // A quote opens a run wherever it stands and closes it only before the delimiter or the line's
    // end; any other quote inside a run is data. So in ab"c|d the quote after b opens a run, the
    // bar becomes data and the single field is abc|d, while in "ab"c|d the second quote is
    // followed by c and stays.
    const std::vector<SplitCase> cases = {
        {"a|b|c", "|", {"a", "b", "c"}},
        {"\"a|b\"|c", "|", {"a|b", "c"}},
        {"", "|", {}},
        {"|", "|", {"", ""}},
        {"\"\"", "|", {}},  // nothing left once run quotes go
        {"\"\"|\"\"", "|", {"", ""}},
        {"\"a\"\"b\"", "|", {"a\"\"b"}},  // both inner quotes kept
        {"ab\"c|d", "|", {"abc|d"}},      // a mid-field quote swallows the delimiter
        {"\"ab\"c|d", "|", {"ab\"c|d"}},
        {"\"a\"b\"|c", "|", {"a\"b", "c"}},
        {"\"abc", "|", {"abc"}},  // a run never closed ends with the line
        {"a\"", "|", {"a"}},
        {"a,\"b,c\",d", "", {"a", "b,c", "d"}},  // empty delimiter is a comma
        {"a|b", ",", {"a|b"}},
        {"\"東京|都\"|ｱｲｳ|①", "|", {"東京|都", "ｱｲｳ", "①"}},
        {"”x“|\"”|，\"|，", "|", {"”x“", "”|，", "，"}},  // full-width marks pass unchanged
        // Text that looks like an internal marker is ordinary data.
        {"x()@@@@@()y|\"??@@@@@??\"|$$@@@@@$$", "|", {"x()@@@@@()y", "??@@@@@??", "$$@@@@@$$"}},
        {"a\nb|c", "|", {"a\nb", "c"}},  // a lone LF is data
        {" a |b ", "|", {" a ", "b "}},
    };
    QByteArray file;
    // One line goes into the file for each case, in table order, so the reading loop below must
    // walk the same table without skipping a case.
    for (const auto& c : cases) file += text::toCp932(u8(c.line)) + "\r\n";
    ASSERT_TRUE(writeBytes(path("split.txt"), file));

    ClsTextFile tf;
    ASSERT_TRUE(tf.ReadOpenText(path("split.txt")));
    for (const auto& c : cases) {
        // A fatal check, because after a failed read the file and the table would be out of step
        // and the later cases would fail for no reason of their own.
        ASSERT_EQ(tf.FileReadExNonObj(false, u8(c.delimiter)), 0) << c.line;
        ASSERT_EQ(tf.ColCnt(), static_cast<std::int32_t>(c.fields.size())) << c.line;
        for (std::size_t i = 0; i < c.fields.size(); ++i)
            EXPECT_EQ(tf.COLDATA(static_cast<std::int32_t>(i + 1)), vb::Variant(u8(c.fields[i])))
                << c.line << " #" << i + 1;
        // Positions just outside the columns, 0 and ColCnt + 1, give an Empty value and no error.
        // For a line without fields these are 0 and 1. A negative position is an error, as checked
        // after the loop.
        EXPECT_TRUE(tf.COLDATA(0).isEmpty());
        EXPECT_TRUE(tf.COLDATA(tf.ColCnt() + 1).isEmpty());
    }
    EXPECT_TRUE(tf.EOFText());
    EXPECT_EQ(tf.FileReadExNonObj(false, QStringLiteral("|")), -2);
    EXPECT_THROW(tf.COLDATA(-1), vb::Error);
    tf.CloseText();
}

// The split as it was first written: every quote that is data, every delimiter
// inside a run and the three full-width marks are swapped for nine-character
// markers during the scan and swapped back after the cut.
std::vector<QString> markerSplit(QString line, QChar d)
{
    // Each marker is nine characters long, which is why the scan moves p by 9 after putting one
    // in: it steps over the marker and never looks at its characters.
    const QString quote = QStringLiteral("()@@@@@()"), delim = QStringLiteral("??@@@@@??"),
                  right = QStringLiteral("$$@@@@@$$"), left = QStringLiteral("##@@@@@##"),
                  comma = QStringLiteral("!!@@@@@!!");
    bool inRun = false;
    qsizetype p = 0;
    while (p < line.size()) {
        const QChar c = line[p];
        // Opens a run even in the middle of a field, since nothing here asks what came before the
        // quote.
        if (c == u'"' && !inRun) {
            inRun = true;
            ++p;
        } else if (c == u'"' && (p + 1 == line.size() || line[p + 1] == d)) {
            // Only a quote inside a run gets this far, because the branch above takes the others.
            // Being last in the line or right before d makes it the closing one.
            inRun = false;
            ++p;
        } else if (c == u'"') {
            line.replace(p, 1, quote), p += 9;
        } else if (c == d) {
            // Inside a run the delimiter is hidden so that the later split cannot cut there;
            // outside it stays as a cutting point.
            if (inRun) line.replace(p, 1, delim), p += 9;
            else ++p;
        } else if (c == u'”') {
            line.replace(p, 1, right), p += 9;
        } else if (c == u'“') {
            line.replace(p, 1, left), p += 9;
        } else if (c == u'，') {
            line.replace(p, 1, comma), p += 9;
        } else {
            ++p;
        }
    }
    // The quotes still in the line are those that opened or closed a run, as the data quotes are
    // markers by now. Removing quotes before the scan had finished would lose the data ones too.
    line.remove(u'"');
    std::vector<QString> out;
    // QString::split gives one empty piece for an empty string, so without this return a blank
    // line, or one holding just "", would count as one field and not none.
    if (line.isEmpty()) return out;
    for (QString piece : line.split(d))
        out.push_back(piece.replace(quote, QStringLiteral("\""))
                          .replace(delim, QString(d))
                          .replace(right, QStringLiteral("”"))
                          .replace(left, QStringLiteral("“"))
                          .replace(comma, QStringLiteral("，")));
    return out;
}

// On text without those markers the one-pass split gives exactly the old results.
TEST_F(TextFileTest, SplitAgreesWithMarkerScanOnGeneratedLines)
{
    // Quotes, bars and commas are repeated to make them likelier, so that short lines often hold
    // runs and cuts. There is no CR or LF, which could break a generated line in two, and no @, so
    // no marker can arise by chance.
    const QString alphabet = QStringLiteral("\"\"\"||,,ab ”“，");
    // The fixed seed gives the same lines in each run, so a failure can be repeated. Taking rng()
    // % n keeps that true across standard libraries, whose distribution classes may differ.
    std::mt19937 rng(20251101);
    std::vector<std::pair<QString, QChar>> lines;
    for (int i = 0; i < 4000; ++i) {
        QString line;
        // Lengths run from 0 to 12, so blank lines occur as well.
        const int len = static_cast<int>(rng() % 13);
        for (int k = 0; k < len; ++k) line += alphabet[static_cast<qsizetype>(rng() % alphabet.size())];
        // Odd lines are split at the bar and even ones at the comma; the other of the two marks is
        // then plain data in that line.
        lines.emplace_back(line, i % 2 ? QChar(u'|') : QChar(u','));
    }
    QByteArray file;
    for (const auto& l : lines) file += text::toCp932(l.first) + "\r\n";
    ASSERT_TRUE(writeBytes(path("gen.txt"), file));
    ClsTextFile tf;
    ASSERT_TRUE(tf.ReadOpenText(path("gen.txt")));
    for (const auto& [line, d] : lines) {
        ASSERT_EQ(tf.FileReadExNonObj(false, QString(d)), 0);
        const std::vector<QString> expected = markerSplit(line, d);
        std::vector<QString> got;
        // Columns count from 1, unlike the vector they are collected in.
        for (std::int32_t i = 1; i <= tf.ColCnt(); ++i) got.push_back(tf.COLDATA(i).stringRef());
        ASSERT_EQ(got, expected) << line.toStdString() << " with " << QString(d).toStdString();
    }
    EXPECT_TRUE(tf.EOFText());
}

// Reads raw lines with FileReadGetLine, which does no splitting and leaves quotes and delimiters
// alone.
TEST_F(TextFileTest, LineEndsAndRawLines)
{
    // CR LF and a lone CR end lines; a lone LF does not; the last line needs no end.
    ASSERT_TRUE(writeBytes(path("ends.txt"), QByteArray("one\r\ntwo\rthree\nfour\r\r\nlast")));
    ClsTextFile tf;
    ASSERT_TRUE(tf.ReadOpenText(path("ends.txt")));
    std::vector<QString> lines;
    while (!tf.EOFText()) lines.push_back(tf.FileReadGetLine());
    // After four come CR, CR, LF. The first CR ends that line by itself, and the CR LF after it
    // ends an empty one, hence the "" before last.
    EXPECT_EQ(lines, (std::vector<QString>{"one", "two", "three\nfour", "", "last"}));
    // Past the end the result is an empty string, just as for a blank line, so a caller has to ask
    // EOFText to tell the two apart.
    EXPECT_EQ(tf.FileReadGetLine(), QString());
}

// A skipped line is consumed without being split, so the count still comes from the line before
// it.
TEST_F(TextFileTest, SkippedLineKeepsCountButNoFields)
{
    ASSERT_TRUE(writeBytes(path("skip.txt"), QByteArray("a|b|c\r\nd|e\r\n")));
    ClsTextFile tf;
    ASSERT_TRUE(tf.ReadOpenText(path("skip.txt")));
    ASSERT_EQ(tf.FileReadExNonObj(false, QStringLiteral("|")), 0);
    ASSERT_EQ(tf.FileReadExNonObj(true, QStringLiteral("|")), 0);
    // The 3 belongs to a|b|c; the skipped d|e has two fields. After a skip ColCnt therefore does
    // not show that columns can be fetched: position 1 throws although the count covers it.
    EXPECT_EQ(tf.ColCnt(), 3);
    EXPECT_TRUE(tf.COLDATA(0).isEmpty());
    EXPECT_THROW(tf.COLDATA(1), vb::Error);
    EXPECT_TRUE(tf.EOFText());
}

// ---- Opening, states and failures ----

TEST_F(TextFileTest, NewObjectAndFailedOpen)
{
    // An object that was never opened has number 0 and acts like a file at its end: EOFText is
    // true and a read gives -2. Writing to it is an error all the same.
    ClsTextFile tf;
    EXPECT_EQ(tf.FileNo(), 0);
    EXPECT_TRUE(tf.EOFText());
    EXPECT_EQ(tf.FileReadExNonObj(false, QStringLiteral("|")), -2);
    EXPECT_EQ(tf.FileReadGetLine(), QString());
    EXPECT_THROW(tf.FileWriteNonObjEx(vb::Variant("x"), false, QStringLiteral("|")), vb::Error);

    // The number and the path stay after a failed open, but no file is open under them.
    EXPECT_FALSE(tf.ReadOpenText(path("missing.txt")));
    EXPECT_NE(tf.FileNo(), 0);
    EXPECT_EQ(tf.FullPath(), path("missing.txt"));
    EXPECT_THROW(tf.EOFText(), vb::Error);
    // Here the read gives -1, not the -2 of a new object, because a number is held with no open
    // file behind it. EOFText throws in this state for the same reason.
    EXPECT_EQ(tf.FileReadExNonObj(false, QStringLiteral("|")), -1);
    EXPECT_EQ(tf.FileReadGetLine(), QString());
    EXPECT_THROW(tf.FileWriteNonObj(vb::Variant("x"), true), vb::Error);
    // Closing brings the object back to the state of a new one, even though the open had failed.
    tf.CloseText();
    EXPECT_EQ(tf.FileNo(), 0);
    EXPECT_TRUE(tf.EOFText());

    // A folder that does not exist makes the open return false; it is not created on the way.
    EXPECT_FALSE(tf.WriteOpenText(path("no/such/folder/x.txt"), true));
}

// A full disk is reported by the call that ends the line, not lost on closing.
TEST_F(TextFileTest, FullDiskIsReportedToTheWriter)
{
    if (!QFile::exists(QStringLiteral("/dev/full"))) GTEST_SKIP() << "no /dev/full";
    ClsTextFile tf;
    // Opening this device succeeds and only writing to it fails, so the error has to come out of a
    // later call.
    ASSERT_TRUE(tf.WriteOpenText(QStringLiteral("/dev/full"), true));
    EXPECT_TRUE(tf.FileWriteNonObjEx(vb::Variant("a"), false, QStringLiteral("|")));  // still in our buffer
    EXPECT_THROW(tf.FileWriteNonObjEx(vb::Variant("b"), true, QStringLiteral("|")), vb::Error);
    EXPECT_THROW(tf.FileWriteNonObj(vb::Variant("c"), true), vb::Error);
    tf.CloseText();  // never fails
    EXPECT_EQ(tf.FileNo(), 0);
}

// Checks that a name finds an existing file spelled with other capitals, and that a file opened
// for one direction refuses the other. The second argument of WriteOpenText decides between
// emptying the file (true) and appending to it (false).
TEST_F(TextFileTest, NamesResolveRegardlessOfCaseAndModesAreKeptApart)
{
    ClsTextFile w;
    ASSERT_TRUE(w.WriteOpenText(path("Data.TXT"), true));
    w.FileWriteNonObjEx(vb::Variant("a"), true, QStringLiteral("|"));
    EXPECT_THROW(w.EOFText(), vb::Error);  // not open for reading
    EXPECT_EQ(w.FileReadExNonObj(false, QStringLiteral("|")), -1);
    w.CloseText();

    // Appending to the same file under another spelling.
    ASSERT_TRUE(w.WriteOpenText(path("data.txt"), false));
    w.FileWriteNonObjEx(vb::Variant("b"), true, QStringLiteral("|"));
    w.CloseText();
    EXPECT_EQ(readBytes(path("Data.TXT")), QByteArray("\"a\"\r\n\"b\"\r\n"));
    // Appending went into Data.TXT and made no second file. This check relies on a file system
    // that tells capitals apart; on another one the path would be found.
    EXPECT_FALSE(QFile::exists(path("data.txt")));

    ClsTextFile r;
    ASSERT_TRUE(r.ReadOpenText(path("DATA.txt")));
    // FullPath returns the spelling that was passed in, not the name found on disk.
    EXPECT_EQ(r.FullPath(), path("DATA.txt"));
    EXPECT_THROW(r.FileWriteNonObjEx(vb::Variant("x"), true, QStringLiteral("|")), vb::Error);
    EXPECT_EQ(r.FileReadGetLine(), QStringLiteral("\"a\""));

    // Writing anew empties the file.
    ASSERT_TRUE(w.WriteOpenText(path("data.TXT"), true));
    w.CloseText();
    EXPECT_EQ(readBytes(path("Data.TXT")), QByteArray());
}

// Numbers belong to open files: two objects never share one at the same time, and closing gives a
// number back for the next open.
TEST_F(TextFileTest, FileNumbersAreDistinctWhileOpenAndReused)
{
    ASSERT_TRUE(writeBytes(path("n.txt"), QByteArray("x\r\n")));
    ClsTextFile a;
    ClsTextFile b;
    ASSERT_TRUE(a.ReadOpenText(path("n.txt")));
    ASSERT_TRUE(b.ReadOpenText(path("n.txt")));
    EXPECT_GT(a.FileNo(), 0);
    EXPECT_NE(a.FileNo(), b.FileNo());
    const auto first = a.FileNo();
    a.CloseText();
    ClsTextFile c;
    ASSERT_TRUE(c.ReadOpenText(path("n.txt")));
    // b still holds its own number, so c gets the one that a has just released.
    EXPECT_EQ(c.FileNo(), first);
    // Opening again closes what the object held: its number is free again.
    ASSERT_TRUE(c.ReadOpenText(path("n.txt")));
    // Getting the same number shows that the old file is closed before a new number is chosen; the
    // other order would have given a different one.
    EXPECT_EQ(c.FileNo(), first);
}

// ---- Writing ----

struct WriteCase {
    const char* name;
    // Receives an object already open on an emptied file and must not close it; the loop does that
    // before it compares the bytes.
    std::function<void(ClsTextFile&)> write;
    QByteArray bytes;
};

// The delimited form puts text in quotes and trims trailing blanks, the list form quotes but keeps
// blanks, and the print form adds no quotes at all.
TEST_F(TextFileTest, WritesTheThreeForms)
{
    const QString bar = QStringLiteral("|");
    // Trailing blanks are trimmed before line breaks and tabs are dropped, and the order shows: a
    // blank, a, a blank, CR LF and a blank first lose the last blank and then the CR LF, which
    // leaves the blank after a in place. Numbers are written without quotes, and an Empty value
    // writes nothing but its delimiter.
    const std::vector<WriteCase> cases = {
        {"text then delimiter", [&](ClsTextFile& f) { f.FileWriteNonObjEx(vb::Variant("abc"), false, bar); },
         "\"abc\"|"},
        {"text ends the line", [&](ClsTextFile& f) { f.FileWriteNonObjEx(vb::Variant("abc"), true, bar); },
         "\"abc\"\r\n"},
        {"blanks only", [&](ClsTextFile& f) { f.FileWriteNonObjEx(vb::Variant("  "), false, bar); }, "\"\"|"},
        {"empty value", [&](ClsTextFile& f) { f.FileWriteNonObjEx(vb::Variant(), false, bar); }, "|"},
        {"number", [&](ClsTextFile& f) { f.FileWriteNonObjEx(vb::Variant(12.5), false, bar); }, "12.5|"},
        {"negative long", [&](ClsTextFile& f) { f.FileWriteNonObjEx(vb::Variant(std::int32_t(-7)), true, bar); },
         "-7\r\n"},
        {"line breaks and tab dropped, trailing blank trimmed",
         [&](ClsTextFile& f) { f.FileWriteNonObjEx(vb::Variant("a\r\nb\tc\rd\ne "), true, bar); }, "\"abcde\"\r\n"},
        {"blank before a removed line end stays",
         [&](ClsTextFile& f) { f.FileWriteNonObjEx(vb::Variant(" a \r\n "), false, bar); }, "\" a \"|"},
        {"empty delimiter is a comma", [&](ClsTextFile& f) { f.FileWriteNonObjEx(vb::Variant("x"), false, QString()); },
         "\"x\","},
        {"inner quote written once", [&](ClsTextFile& f) { f.FileWriteNonObjEx(vb::Variant("a\"b"), false, bar); },
         "\"a\"b\"|"},
        // A delimiter goes out as given, in code page 932, whatever delimiter each
        // value of the line is given.
        {"delimiter of the code page, changing within the line",
         [&](ClsTextFile& f) {
             f.FileWriteNonObjEx(vb::Variant(u8("漢字")), false, u8("、。"));
             f.FileWriteNonObjEx(vb::Variant(7.5), false, bar);
             // The bar passed with 7.5 is written after it, but this value ends the line, so CR LF
             // takes the place of its delimiter and the 、 given here does not appear in the bytes.
             f.FileWriteNonObjEx(vb::Variant(u8("～")), true, u8("、"));
         },
         "\"\x8a\xbf\x8e\x9a\"\x81\x41\x81\x42"
         "7.5|\"\x81\x60\"\r\n"},
        {"lines of several values, after a refused value",
         [&](ClsTextFile& f) {
             f.FileWriteNonObjEx(vb::Variant("a"), false, bar);
             // The refused value adds neither text nor delimiter and does not disturb the pending
             // "a"|, so the next value follows directly.
             EXPECT_THROW(f.FileWriteNonObjEx(vb::Null, false, bar), vb::Error);
             f.FileWriteNonObjEx(vb::Variant(u8("ｱ")), true, bar);
             f.FileWriteNonObjEx(vb::Variant(std::int32_t(1)), false, bar);
             f.FileWriteNonObjEx(vb::Variant(std::int32_t(2)), true, bar);
         },
         "\"a\"|\"\xb1\"\r\n1|2\r\n"},
        {"list form",
         [&](ClsTextFile& f) {
             // In the list form Empty leaves nothing between its commas, while a Boolean and a
             // database null are written as the words #TRUE# and #NULL#.
             f.FileWriteNonObj(vb::Variant("a\"b "), false);
             f.FileWriteNonObj(vb::Variant(3.25), false);
             f.FileWriteNonObj(vb::Variant(), false);
             f.FileWriteNonObj(vb::Variant(true), false);
             f.FileWriteNonObj(vb::Null, true);
         },
         "\"a\"b \",3.25,,#TRUE#,#NULL#\r\n"},
        {"print form",
         [&](ClsTextFile& f) {
             // A number printed this way has a place for its sign in front and a blank behind: 5
             // gives " 5 " and -2.5 gives "-2.5 ". Text gets neither.
             f.FilePrintNonObj(vb::Variant(std::int16_t(5)), false);
             f.FilePrintNonObj(vb::Variant(-2.5), false);
             f.FilePrintNonObj(vb::Variant("x y"), true);
         },
         " 5 -2.5 x y\r\n"},
    };
    // A new object for each case keeps state from one case out of the next, and opening with true
    // empties the shared file.
    for (const auto& c : cases) {
        ClsTextFile f;
        ASSERT_TRUE(f.WriteOpenText(path("w.txt"), true)) << c.name;
        c.write(f);
        f.CloseText();
        EXPECT_EQ(readBytes(path("w.txt")), c.bytes) << c.name;
    }

    ClsTextFile f;
    ASSERT_TRUE(f.WriteOpenText(path("null.txt"), true));
    // Written out as try and catch because the error number matters here, and EXPECT_THROW checks
    // only the type.
    try {
        f.FileWriteNonObjEx(vb::Null, false, bar);
        ADD_FAILURE() << "a database null has no text";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number(), vb::err::InvalidUseOfNull);
    }
}

// Inner quotes are written as they are, so a value with a quote right before a delimiter does not
// come back whole. A change to the quoting or to the split would show up here.
TEST_F(TextFileTest, DelimitedValueWithQuoteBeforeDelimiterReadsBackAsTwoFields)
{
    ClsTextFile w;
    ASSERT_TRUE(w.WriteOpenText(path("rt.txt"), true));
    // Goes out as "x"|y". On reading, the quote after x stands before the bar and closes the run,
    // the bar cuts, and the last quote opens a run that the line's end closes.
    w.FileWriteNonObjEx(vb::Variant("x\"|y"), true, QStringLiteral("|"));
    w.FileWriteNonObj(vb::Variant("p,q"), false);
    w.FileWriteNonObj(vb::Variant("r"), true);
    w.CloseText();

    ClsTextFile r;
    ASSERT_TRUE(r.ReadOpenText(path("rt.txt")));
    ASSERT_EQ(r.FileReadExNonObj(false, QStringLiteral("|")), 0);
    EXPECT_EQ(r.ColCnt(), 2);
    EXPECT_EQ(r.COLDATA(1), vb::Variant("x"));
    EXPECT_EQ(r.COLDATA(2), vb::Variant("y"));
    // An empty delimiter means a comma on reading too, which fits the list form; the comma in
    // "p,q" is inside a run and does not cut.
    ASSERT_EQ(r.FileReadExNonObj(false, QString()), 0);
    EXPECT_EQ(r.ColCnt(), 2);
    EXPECT_EQ(r.COLDATA(1), vb::Variant("p,q"));
    EXPECT_EQ(r.COLDATA(2), vb::Variant("r"));
}

// The written bytes are code page 932 with CR LF, as iconv reads them.
TEST_F(TextFileTest, OutputIsCodePage932WithCrLf)
{
    const QString rows[][3] = {
        {u8("東京都千代田区"), u8("ｱｲｳｴｵ"), u8("①№～")},
        {u8("波\u301Cダッシュ"), u8("“引用”，"), u8("ﾃｽﾄ 12")},
    };
    ClsTextFile w;
    ASSERT_TRUE(w.WriteOpenText(path("sjis.txt"), true));
    for (const auto& row : rows)
        for (int i = 0; i < 3; ++i) w.FileWriteNonObjEx(vb::Variant(row[i]), i == 2, QStringLiteral("|"));
    w.CloseText();

    const QByteArray bytes = readBytes(path("sjis.txt"));
    // 東 is 0x93 0x8C, ｱ 0xB1, ～ 0x81 0x60; the wave dash is written as ～ too.
    EXPECT_TRUE(bytes.startsWith(QByteArray("\"\x93\x8C")));
    EXPECT_TRUE(bytes.contains(QByteArray("|\"\xB1")));
    // One pair comes from ①№～ and one from the wave dash U+301C, which shares the code of ～.
    EXPECT_EQ(bytes.count("\x81\x60"), 2);
    EXPECT_EQ(bytes.count("\r\n"), 2);
    // The same count as for CR LF, so no LF stands alone.
    EXPECT_EQ(bytes.count('\n'), 2);
    EXPECT_TRUE(bytes.endsWith("\"\r\n"));

    QProcess iconv;
    // A separate converter decodes the file, so a mistake made alike in this program's own
    // encoding and decoding cannot hide.
    iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("CP932"), QStringLiteral("-t"),
                                          QStringLiteral("UTF-8"), path("sjis.txt")});
    ASSERT_TRUE(iconv.waitForFinished());
    ASSERT_EQ(iconv.exitCode(), 0) << iconv.readAllStandardError().toStdString();
    // The second line has ～ where the input had the wave dash: the two share one code, so the
    // difference is gone once written.
    const QString expected =
        u8("\"東京都千代田区\"|\"ｱｲｳｴｵ\"|\"①№～\"\r\n\"波～ダッシュ\"|\"“引用”，\"|\"ﾃｽﾄ 12\"\r\n");
    EXPECT_EQ(QString::fromUtf8(iconv.readAllStandardOutput()), expected);

    ClsTextFile r;
    ASSERT_TRUE(r.ReadOpenText(path("sjis.txt")));
    ASSERT_EQ(r.FileReadExNonObj(false, QStringLiteral("|")), 0);
    EXPECT_EQ(r.COLDATA(3), vb::Variant(u8("①№～")));
}

// Control codes are data: a Ctrl-Z (1A), 1C and DEL (7F) in a field come back from a
// read and go out unchanged on a write.
TEST_F(TextFileTest, ControlCodesSurviveReadAndWrite)
{
    // 漢 (8A BF) makes the text go through the code-page converter.
    const QByteArray line(
        "a\x1A"
        "b|\x1C"
        "c\x7F|\x8A\xBF\x1A\r\n");
    ASSERT_TRUE(writeBytes(path("ctrl.txt"), line));
    ClsTextFile r;
    ASSERT_TRUE(r.ReadOpenText(path("ctrl.txt")));
    ASSERT_EQ(r.FileReadExNonObj(false, QStringLiteral("|")), 0);
    ASSERT_EQ(r.ColCnt(), 3);
    // The literals are broken up because a hex escape takes in all hex digits that follow it:
    // "\x1Ab" would be read as one escape and not as 1A and the letter b.
    const QString fields[] = {u8("a\x1A"
                                 "b"),
                              u8("\x1C"
                                 "c\x7F"),
                              u8("漢\x1A")};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(r.COLDATA(i + 1), vb::Variant(fields[i])) << i;
    // Had Ctrl-Z been taken as the end of the file, the line would have stopped after its first
    // letter.
    EXPECT_TRUE(r.EOFText());
    r.CloseText();

    ClsTextFile w;
    ASSERT_TRUE(w.WriteOpenText(path("ctrl_out.txt"), true));
    // The print form adds nothing around text, so the three fields should join without a gap. The
    // empty value after the loop only brings the CR LF.
    for (int i = 0; i < 3; ++i) w.FilePrintNonObj(vb::Variant(fields[i]), false);
    w.FilePrintNonObj(vb::Variant(QString()), true);
    w.CloseText();
    EXPECT_EQ(readBytes(path("ctrl_out.txt")), QByteArray("a\x1A"
                                                          "b\x1C"
                                                          "c\x7F\x8A\xBF\x1A\r\n"));
    // The delimited form goes through the converter for the whole value as well.
    ClsTextFile d;
    ASSERT_TRUE(d.WriteOpenText(path("ctrl_delimited.txt"), true));
    d.FileWriteNonObjEx(vb::Variant(u8("漢\x7F\x1C")), true, QStringLiteral("|"));
    d.CloseText();
    EXPECT_EQ(readBytes(path("ctrl_delimited.txt")), QByteArray("\"\x8A\xBF\x7F\x1C\"\r\n"));
}

// Many lines, so that writing and reading both cross their block edges: every
// field comes back as written.
TEST_F(TextFileTest, LargeFileRoundTrip)
{
    const int lines = 12000;
    // Values are worked out from line and field number, so the reading loop can compute them again
    // and nothing has to be kept. Field 2 holds the delimiter and so depends on its quotes; field
    // 3 is empty whenever n is a multiple of 13.
    auto value = [](int n, int f) -> QString {
        switch (f) {
        case 0: return QString::number(n);
        case 1: return QStringLiteral("東京都千代田区%1番地").arg(n);
        case 2: return QStringLiteral("ｱｲｳ|%1").arg(n % 7);
        default: return QString(n % 13, u'x');
        }
    };
    ClsTextFile w;
    ASSERT_TRUE(w.WriteOpenText(path("big.txt"), true));
    for (int n = 0; n < lines; ++n)
        for (int f = 0; f < 4; ++f) w.FileWriteNonObjEx(vb::Variant(value(n, f)), f == 3, QStringLiteral("|"));
    w.CloseText();
    // Guards the test itself: with a smaller file the block edges might not be reached.
    EXPECT_GT(readBytes(path("big.txt")).size(), 512 * 1024);

    ClsTextFile r;
    ASSERT_TRUE(r.ReadOpenText(path("big.txt")));
    for (int n = 0; n < lines; ++n) {
        ASSERT_EQ(r.FileReadExNonObj(false, QStringLiteral("|")), 0) << n;
        ASSERT_EQ(r.ColCnt(), 4) << n;
        for (int f = 0; f < 4; ++f) ASSERT_EQ(r.COLDATA(f + 1), vb::Variant(value(n, f))) << n << "/" << f;
    }
    EXPECT_EQ(r.FileReadExNonObj(false, QStringLiteral("|")), -2);
}

// ---- Format objects ----

// A record described by column types and titles, holding its values.
class TestFormat : public ClsTextFile::Format {
public:
    std::vector<QString> types;
    std::vector<QString> titles;
    std::map<std::int32_t, vb::Variant> values;
    int clears = 0;

    std::int32_t ItemCnt() override { return static_cast<std::int32_t>(types.size()); }
    QString ColType(std::int32_t i) override { return types.at(static_cast<std::size_t>(i - 1)); }
    // Positions count from 1, and at() throws for one outside the list. The reading tests leave
    // titles empty, so a read that asked for a title would fail there.
    QString ColTitle(std::int32_t i) override { return titles.at(static_cast<std::size_t>(i - 1)); }
    // Looking up a position that was never stored inserts an Empty value for it. Checks that
    // something is absent must therefore use count() or empty(), and come before any look-up of
    // that position.
    vb::Variant COLDATA(std::int32_t i) override { return values[i]; }
    void SetCOLDATA(std::int32_t i, const vb::Variant& v) override { values[i] = v; }
    void Clear() override
    {
        ++clears;
        values.clear();
    }
    // The names that column types are matched against. The types "Unknown" and "Text" used in the
    // tests equal none of them.
    QString DBTYPE_BYTE() override { return QStringLiteral("Byte"); }
    QString DBTYPE_BOOLEAN() override { return QStringLiteral("Boolean"); }
    QString DBTYPE_INTEGER() override { return QStringLiteral("Integer"); }
    QString DBTYPE_LONG() override { return QStringLiteral("Long"); }
    QString DBTYPE_SINGLE() override { return QStringLiteral("Single"); }
    QString DBTYPE_DOUBLE() override { return QStringLiteral("Double"); }
    QString DBTYPE_CURRENCY() override { return QStringLiteral("Currency"); }
    QString DBTYPE_DATE() override { return QStringLiteral("Date"); }
    QString DBTYPE_STRING() override { return QStringLiteral("String"); }
    QString DBTYPE_MEMO() override { return QStringLiteral("Memo"); }
};

// Offers the columns but none of the type names.
class NoTypeNames : public ClsTextFile::Format {
public:
    // Counts calls, to show that the record is cleared even when the read then fails for want of
    // the type names.
    int clears = 0;
    std::int32_t ItemCnt() override { return 1; }
    QString ColType(std::int32_t) override { return QStringLiteral("String"); }
    void SetCOLDATA(std::int32_t, const vb::Variant&) override {}
    void Clear() override { ++clears; }
};

struct ConvertCase {
    const char* type;
    const char* field;
    vb::Variant expected;
};

TEST_F(TextFileTest, ReadsIntoFormatObjectConvertingByColumnType)
{
    // Text that does not convert to a number or a date gives an Integer 0 whatever the column
    // type, as "300" does for Byte and 2024/02/30 for Date, while a Boolean falls back to false.
    // Currency counts ten-thousandths, so 1.23456 is 12345.6 units and rounds to 12346. Dates
    // count days from 30 December 1899, which makes 2024/02/29 day 45351.
    const std::vector<ConvertCase> cases = {
        {"Double", " 12.5 ", vb::Variant(12.5)},
        {"Double", "1e3", vb::Variant(1000.0)},
        {"Double", "", vb::Variant(std::int16_t(0))},
        {"Byte", "255", vb::Variant(std::uint8_t(255))},
        {"Byte", "300", vb::Variant(std::int16_t(0))},
        {"Integer", "2.5", vb::Variant(std::int16_t(2))},  // a half goes to the even neighbour
        {"Integer", "3.5", vb::Variant(std::int16_t(4))},
        {"Integer", "32768", vb::Variant(std::int16_t(0))},
        {"Integer", "abc", vb::Variant(std::int16_t(0))},
        {"Long", "-70000", vb::Variant(std::int32_t(-70000))},
        {"Single", "0.25", vb::Variant(0.25f)},
        {"Currency", "1.23456", vb::Variant(vb::Currency{12346})},
        {"Boolean", "TRUE", vb::Variant(true)},
        {"Boolean", "0", vb::Variant(false)},
        {"Boolean", "-1", vb::Variant(true)},
        {"Boolean", "maybe", vb::Variant(false)},
        {"Date", "2024/02/29", vb::Variant(vb::Date{45351})},
        {"Date", "2024/02/30", vb::Variant(std::int16_t(0))},
        {"String", "東京", vb::Variant(u8("東京"))},
        {"Memo", "", vb::Variant(QString())},
        {"Unknown", "x", vb::Variant()},
    };
    TestFormat fmt;
    QString line;
    for (const auto& c : cases) {
        // Type and field are added in the same turn, so column i + 1 of the single line belongs to
        // case i.
        fmt.types.push_back(u8(c.type));
        if (!line.isEmpty()) line += u',';
        line += u'"' + u8(c.field) + u'"';
    }
    ASSERT_TRUE(writeBytes(path("typed.txt"), text::toCp932(line) + "\r\n\r\n"));

    ClsTextFile tf;
    ASSERT_TRUE(tf.ReadOpenText(path("typed.txt")));
    // No column reaches position 99, so this value can go only if the record is cleared before the
    // new fields are stored.
    fmt.values[99] = vb::Variant("stale");
    ASSERT_EQ(tf.FileReadEx(fmt, false), 0);
    EXPECT_EQ(fmt.clears, 1);
    EXPECT_EQ(fmt.values.count(99), 0u);
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(fmt.values[static_cast<std::int32_t>(i + 1)], cases[i].expected)
            << cases[i].type << " \"" << cases[i].field << '"';
    EXPECT_EQ(tf.ColCnt(), 0);  // the column store is not touched

    // An empty line clears the record and stores nothing; then the end.
    ASSERT_EQ(tf.FileReadEx(fmt, false), 0);
    EXPECT_EQ(fmt.clears, 2);
    EXPECT_TRUE(fmt.values.empty());
    EXPECT_EQ(tf.FileReadEx(fmt, false), -2);
}

// FileRead takes as many items as the record has columns, wherever the line ends fall, unlike
// FileReadEx, which takes one line per record.
TEST_F(TextFileTest, ReadsListItemsAcrossLines)
{
    // Blanks before an item and after its closing quote are dropped, the comma in "a,b" is data,
    // and the CR LF inside the third item's quotes belongs to the value. The first read thus uses
    // up three lines and leaves only rest.
    ASSERT_TRUE(writeBytes(path("items.txt"), text::toCp932(u8("  \"a,b\" ,  12\r\n\"東\r\n京\"\r\nrest"))));
    TestFormat fmt;
    fmt.types = {"String", "Integer", "String"};
    ClsTextFile tf;
    ASSERT_TRUE(tf.ReadOpenText(path("items.txt")));
    ASSERT_EQ(tf.FileRead(fmt), 0);
    EXPECT_EQ(fmt.values[1], vb::Variant("a,b"));
    EXPECT_EQ(fmt.values[2], vb::Variant(std::int16_t(12)));
    EXPECT_EQ(fmt.values[3], vb::Variant(u8("東\r\n京")));
    // One item left but three asked: the read fails after storing what it read.
    fmt.values.clear();
    EXPECT_EQ(tf.FileRead(fmt), -1);
    EXPECT_EQ(fmt.values[1], vb::Variant("rest"));
    EXPECT_EQ(tf.FileRead(fmt), -2);
}

// Writes titles and then records in the list form, and checks that objects lacking needed members
// make a call fail by its return value and not by throwing.
TEST_F(TextFileTest, WritesFormatObjectInListForm)
{
    TestFormat fmt;
    fmt.types = {"Double", "String", "Integer", "Text"};
    fmt.titles = {"価格", "名称", "数", "備考"};
    // The column type decides the form. In the Double column blanks are skipped and reading stops
    // at 円, so " 1 234.5円" gives 1234.5; "abc" in the Integer column gives 0; an Empty value in
    // the last column writes nothing.
    fmt.values = {
        {1, vb::Variant(" 1 234.5円")}, {2, vb::Variant("名\"前")}, {3, vb::Variant("abc")}, {4, vb::Variant()}};
    ClsTextFile tf;
    ASSERT_TRUE(tf.WriteOpenText(path("fmt.txt"), true));
    EXPECT_TRUE(tf.FileTitleWrite(fmt));
    EXPECT_TRUE(tf.FileWrite(fmt));
    fmt.values[1] = vb::Null;  // a number column without a value cannot be written
    EXPECT_FALSE(tf.FileWrite(fmt));
    tf.CloseText();
    // The failed record has left no bytes behind: after the titles there is just the one good
    // record.
    EXPECT_EQ(readBytes(path("fmt.txt")),
              text::toCp932(u8("\"価格\",\"名称\",\"数\",\"備考\"\r\n1234.5,\"名\"前\",0,\r\n")));

    // An object without ItemCnt makes the whole call fail before anything is written.
    ClsTextFile::Format bare;
    ASSERT_TRUE(tf.WriteOpenText(path("bare.txt"), true));
    EXPECT_FALSE(tf.FileWrite(bare));
    EXPECT_FALSE(tf.FileTitleWrite(bare));
    tf.CloseText();
    EXPECT_EQ(readBytes(path("bare.txt")), QByteArray());

    ASSERT_TRUE(writeBytes(path("one.txt"), QByteArray("x\r\nx\r\n")));
    ASSERT_TRUE(tf.ReadOpenText(path("one.txt")));
    EXPECT_EQ(tf.FileRead(bare), -1);
    NoTypeNames noTypes;
    EXPECT_EQ(tf.FileReadEx(noTypes, false), -1);
    EXPECT_EQ(noTypes.clears, 1);
}

// ---- Block-buffered reading ----

struct BlockCase {
    QByteArray content;
    textio::BufferedLineReader::LineEnd mode;
    std::vector<QByteArray> lines;
};

// Line ends that straddle the edges of the blocks read from disk are found alike
// for every block size.
TEST_F(TextFileTest, LinesAreTheSameForEveryBlockSize)
{
    using LE = textio::BufferedLineReader::LineEnd;
    // A line end closing the file does not start another line, so CR LF twice gives two empty
    // lines and not three. With CrLfOrCr, CR CR LF CR gives three: a lone CR, a CR LF and a lone
    // CR.
    const std::vector<BlockCase> cases = {
        {"ab\r\ncd\rEF\ng\r", LE::CrLfOrCr, {"ab", "cd", "EF\ng"}},
        {"ab\r\ncd\rEF\ng\r", LE::CrLfOnly, {"ab", "cd\rEF\ng\r"}},
        {"\r\n\r\n", LE::CrLfOnly, {"", ""}},
        {"\r\r\n\r", LE::CrLfOrCr, {"", "", ""}},
        {"x", LE::CrLfOnly, {"x"}},
        {"", LE::CrLfOrCr, {}},
        {"\x93\x8C\r\n\x8B\x9E\r", LE::CrLfOnly, {"\x93\x8C", "\x8B\x9E\r"}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(writeBytes(path("blocks.bin"), c.content));
        // With a size of 1 each CR LF is cut in two, so the reader has to look into the next block
        // before it can judge a CR. The largest size holds each of these files in one block.
        for (qsizetype block : {1, 2, 3, 5, 1 << 16}) {
            textio::BufferedLineReader r(block);
            ASSERT_TRUE(r.open(path("blocks.bin")));
            std::vector<QByteArray> lines;
            QByteArray line;
            while (r.readLine(line, c.mode)) lines.push_back(line);
            EXPECT_EQ(lines, c.lines) << c.content.toStdString() << " block " << block;
            EXPECT_TRUE(r.atEnd());
        }
    }
    ASSERT_TRUE(writeBytes(path("blocks.bin"), QByteArray("one\r\ntwo\r\nthree")));
    // In blocks of two, the LF that ends the first line shares its block with the t of two.
    // readAll has to hand out that t, already fetched, before what is still on disk.
    textio::BufferedLineReader r(2);
    ASSERT_TRUE(r.open(path("blocks.bin")));
    QByteArray line;
    ASSERT_TRUE(r.readLine(line, LE::CrLfOnly));
    EXPECT_EQ(r.readAll(), QByteArray("two\r\nthree"));
}

}  // namespace

}  // namespace cls_text_file_test
