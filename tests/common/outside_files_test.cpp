/*
 * Checks that files from outside the program are read within fixed bounds and turned down with a
 * text that says why. The fixture makes inputs that have no end or are very large, and
 * runWithinMemory() does the reading under a memory limit and hands the answer back as a string.
 * The tests go from the plain bounded read through the code page check and the byte reader to the
 * text-file class and the settings file. Most refusals are paired with an input that still reads,
 * so that a reader refusing everything would fail too.
 */
#include "memory_bound.h"
#include "test_support.h"

#include "common/buffered_line_reader.h"
#include "common/cls_text_file.h"
#include "common/text_code_page.h"
#include "platform/fs/bounded_read.h"
#include "platform/ini/ini.h"
#include "platform/text/cp932.h"

#include <QFile>

#include <vector>

namespace outside_files_test {

namespace {

using testsupport::runWithinMemory;
using testsupport::writeBytes;

constexpr qint64 kMiB = 1024 * 1024;

// Supplies two inputs that need different defences: a device that reports no useful size and never
// ends, and a file whose size is large although its bytes cost nothing to make.
class OutsideFilesTest : public testsupport::AppTest {
protected:
    // A link to /dev/zero: a file with no size that never ends.
    QString zeroLink(const QString& name) const
    {
        const QString link = path(name);
        // A fatal ASSERT can only be used in a function returning void, so these helpers use
        // EXPECT and return the path in either case.
        EXPECT_TRUE(QFile::link(QStringLiteral("/dev/zero"), link));
        return link;
    }
    // A file of `size` zero bytes that takes no room on the disk.
    QString sparse(const QString& name, qint64 size) const
    {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // Growing a new file this way fills it with zeros. The QFile closes itself when the
        // function returns.
        EXPECT_TRUE(f.resize(size));
        return f.fileName();
    }
};

// The bound of the test itself: work that takes more than the bound is stopped, in
// either form of the build, and work that takes less finishes with its answer.
TEST_F(OutsideFilesTest, TheMemoryBoundStopsWorkThatPassesIt)
{
    const testsupport::BoundedRun greedy = runWithinMemory(
        [] {
            QByteArray grown;
            // One array grows to 64 MiB, four times the bound, though each piece alone would fit.
            for (int i = 0; i < 64; ++i) grown.append(QByteArray(kMiB, 'x'));
            return QString::number(grown.size());
        },
        16 * kMiB);
    EXPECT_TRUE(greedy.overBound);
    EXPECT_FALSE(greedy.finished);
    const testsupport::BoundedRun modest =
        runWithinMemory([] { return QString::number(QByteArray(4 * kMiB, 'x').count('x')); }, 16 * kMiB);
    ASSERT_TRUE(modest.finished);
    // The answer is counted from the buffer, so 4,194,304 comes back only if all 4 MiB were really
    // filled and read.
    EXPECT_EQ(modest.result, QString::number(4 * kMiB));
}

TEST_F(OutsideFilesTest, ABoundedReadReadsAtMostTheBoundAndOneByte)
{
    ASSERT_TRUE(writeBytes(path(QStringLiteral("exact.txt")), QByteArray(100, 'a')));
    // The limit is inclusive: 100 bytes pass a limit of 100 and are refused at 99. The one byte
    // read beyond the limit is what tells a file that just fits from one that is too large.
    const fs::BoundedRead exact = fs::readBounded(path(QStringLiteral("exact.txt")), 100);
    EXPECT_EQ(exact.status, fs::BoundedRead::Status::Read);
    EXPECT_EQ(exact.bytes, QByteArray(100, 'a'));
    const fs::BoundedRead over = fs::readBounded(path(QStringLiteral("exact.txt")), 99);
    EXPECT_EQ(over.status, fs::BoundedRead::Status::TooLarge);
    // A refused read hands over no partial content that a caller might take for the whole file.
    EXPECT_TRUE(over.bytes.isEmpty());
    EXPECT_EQ(fs::readBounded(path(QStringLiteral("missing.txt")), 10).status, fs::BoundedRead::Status::NotOpened);
    ASSERT_TRUE(writeBytes(path(QStringLiteral("empty.txt")), QByteArray()));
    // An empty file under a limit of 0 is a successful read, not a failure and not an overflow.
    EXPECT_EQ(fs::readBounded(path(QStringLiteral("empty.txt")), 0).status, fs::BoundedRead::Status::Read);

    // A device has no size to trust, a large file a size past the bound: both are
    // refused within the bound.
    const QString zero = zeroLink(QStringLiteral("zero.txt"));
    const QString large = sparse(QStringLiteral("large.txt"), 256 * kMiB);
    for (const QString& file : {zero, large}) {
        // The answer travels as text, so the status is turned into a number and compared as one.
        // The 48 MiB allowed leave room for a read of 8 MiB but not for loading the 256 MiB file.
        const testsupport::BoundedRun run = runWithinMemory(
            [&] { return QString::number(static_cast<int>(fs::readBounded(file, 8 * kMiB).status)); }, 48 * kMiB, 30);
        ASSERT_TRUE(run.finished) << file.toStdString();
        EXPECT_EQ(run.result, QString::number(static_cast<int>(fs::BoundedRead::Status::TooLarge)));
    }
    EXPECT_EQ(fs::tooLargeText(QStringLiteral("C:/a.txt"), 10, QStringLiteral("理由。")),
              QStringLiteral("ファイル「C:/a.txt」は 10 バイトを超えるため、読み込みません。\r\n理由。"));
}

// One head of a file and the fault expected for it. accepted is a set of bits naming the line ends
// the caller's reader can handle, so the same bytes may be a fault for one caller and not for
// another.
struct FaultCase {
    const char* what;
    QByteArray head;
    unsigned accepted;
    textio::TextFault fault;
};

TEST_F(OutsideFilesTest, TheHeadOfAFileTellsItsCodePageAndLineEnds)
{
    using textio::TextFault;
    const unsigned crLf = textio::kCrLf;
    const unsigned any = textio::kCrLf | textio::kCr | textio::kLf;
    // The last line holds half-width katakana, which are single bytes above 0x7F in code page 932,
    // beside the two-byte characters of the other lines.
    const QByteArray sjis = text::toCp932(u"番号,所在\r\nA-1,一丁目\r\nｱｲｳ,半角\r\n");
    const QByteArray utf8 = QStringLiteral("番号,所在\r\nA-1,一丁目\r\n").toUtf8();
    QByteArray utf16le("\xFF\xFE", 2), utf16be("\xFE\xFF", 2);
    // Each UTF-16 unit is written out by hand in both byte orders. The comma, U+002C, becomes 2C
    // 00 in little-endian and 00 2C in big-endian. The length given with each mark keeps it at
    // exactly two bytes.
    for (const QChar c : QStringLiteral("番号,所在\r\n")) {
        utf16le.append(static_cast<char>(c.unicode() & 0xFF)).append(static_cast<char>(c.unicode() >> 8));
        utf16be.append(static_cast<char>(c.unicode() >> 8)).append(static_cast<char>(c.unicode() & 0xFF));
    }
    // Latin letters with accents are two bytes in UTF-8: valid code page 932 pairs too,
    // so they decide nothing.
    const QByteArray twoByteUtf8 = QStringLiteral("café\r\n").toUtf8();
    // A head can end in the middle of a character: E4 B8 begins a three-byte sequence, and its
    // missing third byte must not speak against UTF-8. CR only and LF only are faults just where
    // accepted lacks that line end, and a single CR LF in the head is enough to rule out CR only.
    // Text without a line end, an empty head and zero bytes give no fault.
    const std::vector<FaultCase> cases = {
        {"code page 932 with CR LF", sjis, crLf, TextFault::None},
        {"UTF-8 with a byte-order mark", QByteArray("\xEF\xBB\xBF") + utf8, crLf, TextFault::Utf8Bom},
        {"UTF-8 without one", utf8, crLf, TextFault::Utf8},
        {"UTF-8 without one, any line end", QStringLiteral("所在\n").toUtf8(), any, TextFault::Utf8},
        {"UTF-8 cut inside a character by the head", utf8 + QByteArray("\xE4\xB8"), crLf, TextFault::Utf8},
        {"UTF-8 of two-byte letters only", twoByteUtf8, crLf, TextFault::None},
        {"UTF-16 little-endian", utf16le, crLf, TextFault::Utf16Le},
        {"UTF-16 big-endian", utf16be, crLf, TextFault::Utf16Be},
        {"CR only", text::toCp932(u"番号,所在\rA-1,一丁目\r"), crLf, TextFault::CrOnly},
        {"CR only where a lone CR ends a line", text::toCp932(u"番号\rA-1\r"), crLf | textio::kCr, TextFault::None},
        {"LF only", text::toCp932(u"番号,所在\nA-1,一丁目\n"), crLf, TextFault::LfOnly},
        {"LF only where LF ends a line", text::toCp932(u"番号\nA-1\n"), crLf | textio::kLf, TextFault::None},
        {"CR LF with a lone CR inside a quoted field", text::toCp932(u"\"a\rb\",c\r\n"), crLf, TextFault::None},
        {"a single line without a line end", text::toCp932(u"番号,所在"), crLf, TextFault::None},
        {"nothing", QByteArray(), crLf, TextFault::None},
        {"zero bytes", QByteArray(4096, '\0'), crLf, TextFault::None},
    };
    for (const FaultCase& c : cases) EXPECT_EQ(textio::codePageFault(c.head, c.accepted), c.fault) << c.what;

    ASSERT_TRUE(writeBytes(path(QStringLiteral("u8.csv")), QByteArray("\xEF\xBB\xBF") + utf8));
    EXPECT_EQ(textio::checkCodePage932(path(QStringLiteral("u8.csv")), crLf, QStringLiteral("CSVファイル")),
              QStringLiteral("CSVファイル「") + path(QStringLiteral("u8.csv")) +
                  QStringLiteral("」は、文字コードが UTF-8（BOM 付き）です。シフトJISではありません。\r\n"
                                 "シフトJIS（コードページ 932）で保存し直してから、もう一度取り込んでください。"));
    // Without a mark the box names the first line in UTF-8, wherever in the head it is.
    const struct {
        QByteArray bytes;
        int line;
    } named[] = {
        {utf8, 1},
        {QByteArray("no,name\r\n203,kurume\r\n") + QStringLiteral("203,東牟婁郡那智勝浦町\r\n").toUtf8(), 3},
        {QByteArray("no,name\r\n") + QStringLiteral("216,小郡市").toUtf8(), 2},
    };
    for (const auto& c : named) {
        ASSERT_TRUE(writeBytes(path(QStringLiteral("u8.csv")), c.bytes));
        // arg() belongs to the last literal alone and is applied before the joining, so a percent
        // sign in the path would not be taken for a placeholder.
        EXPECT_EQ(textio::checkCodePage932(path(QStringLiteral("u8.csv")), crLf, QStringLiteral("CSVファイル")),
                  QStringLiteral("CSVファイル「") + path(QStringLiteral("u8.csv")) +
                      QStringLiteral("」の%1行目は、文字コードが UTF-8 です。シフトJISではありません。\r\n"
                                     "シフトJIS（コードページ 932）で保存し直してから、もう一度取り込んでください。")
                          .arg(c.line))
            << c.line;
    }
    ASSERT_TRUE(writeBytes(path(QStringLiteral("ok.csv")), sjis));
    // An empty text means that nothing is wrong.
    EXPECT_EQ(textio::checkCodePage932(path(QStringLiteral("ok.csv")), crLf, QStringLiteral("CSVファイル")), QString());
    // A device is read no further than the head.
    const QString zero = zeroLink(QStringLiteral("zero.csv"));
    // The head of the device is all zero bytes, which give no fault, so the answer is empty.
    // Reading on in search of an end would run into the memory limit.
    const testsupport::BoundedRun run = runWithinMemory(
        [&] { return textio::checkCodePage932(zero, crLf, QStringLiteral("CSVファイル")); }, 16 * kMiB, 30);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.result, QString());
}

TEST_F(OutsideFilesTest, AReadUpToAStopByteHoldsNoMoreThanItsLimit)
{
    textio::BufferedLineReader r(4);
    r.openBytes(QByteArray("abc,defghij\r\nk"));
    QByteArray got;
    // The stop byte is left unread: after abc the comma is still there for getByte().
    ASSERT_TRUE(r.readUntil(got, ",\r", 10));
    EXPECT_EQ(got, QByteArray("abc"));
    EXPECT_FALSE(r.overlong());
    EXPECT_EQ(r.getByte(), ',');
    got.clear();
    // With a limit of 3, four bytes of defghij are taken, the limit and one more. The extra byte
    // shows that the field is too long, and overlong() reports it.
    ASSERT_TRUE(r.readUntil(got, ",\r", 3));
    EXPECT_EQ(got, QByteArray("defg"));
    EXPECT_TRUE(r.overlong());
    QByteArray dropped;
    // Reading goes on after defg. With false as the last argument, hij is passed over without
    // being stored, so the reader gets to the CR and can carry on with the next line.
    ASSERT_TRUE(r.readUntil(dropped, ",\r", 10, false));
    EXPECT_TRUE(dropped.isEmpty());
    EXPECT_EQ(r.getByte(), '\r');
    EXPECT_EQ(r.getByte(), '\n');
    got.clear();
    // The end of the data also ends a field: k is returned although no comma follows. Only the
    // next call, with nothing left to read, answers false.
    ASSERT_TRUE(r.readUntil(got, ",", 10));
    EXPECT_EQ(got, QByteArray("k"));
    EXPECT_FALSE(r.readUntil(got, ",", 10));
}

// The text-file class reads the exchange files and the map-output source: a line
// no record can be ends the read, named, within the memory of one such line.
TEST_F(OutsideFilesTest, ALineNoRecordCanBeEndsATextFileRead)
{
    const QString zero = zeroLink(QStringLiteral("zero.txt"));
    QFile large(path(QStringLiteral("large.txt")));
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    // One good line stands before the zeros, so this file must give a record first and be refused
    // at the second line, while the device is refused at once.
    large.write("head\r\n");
    ASSERT_TRUE(large.resize(64 * kMiB));
    large.close();
    for (const QString& file : {zero, large.fileName()}) {
        const testsupport::BoundedRun run = runWithinMemory(
            [&] {
                ClsTextFile tf;
                if (!tf.ReadOpenText(file)) return QStringLiteral("not opened");
                QStringList out;
                while (!tf.EOFText()) out << QString::number(tf.FileReadExNonObj(false, QStringLiteral(",")));
                // The statuses are joined with spaces, followed by a bar and the refusal text. A
                // single -1 at the end also proves that EOFText() turns true after a refusal;
                // otherwise the loop would go on.
                return out.join(u' ') + u'|' + tf.Refusal();
            },
            48 * kMiB, 30);
        ASSERT_TRUE(run.finished) << file.toStdString();
        const QString expected =
            (file == zero ? QStringLiteral("-1|") : QStringLiteral("0 -1|")) + QStringLiteral("ファイル「") + file +
            QStringLiteral("」には ") + QString::number(ClsTextFile::kMaxLineBytes) +
            QStringLiteral(" バイトを超える行があり、この形式のファイルではないため、読み込みません。");
        EXPECT_EQ(run.result, expected);
    }
    // A line within the bound still reads.
    ASSERT_TRUE(writeBytes(path(QStringLiteral("wide.txt")), QByteArray(1 * kMiB, 'a') + "\r\nb\r\n"));
    // Columns are counted from 1, and a line without a comma is one column. The short second line
    // shows that the long one was consumed exactly up to its line end.
    ClsTextFile tf;
    ASSERT_TRUE(tf.ReadOpenText(path(QStringLiteral("wide.txt"))));
    ASSERT_EQ(tf.FileReadExNonObj(false, QStringLiteral(",")), 0);
    EXPECT_EQ(tf.COLDATA(1).toText().size(), kMiB);
    ASSERT_EQ(tf.FileReadExNonObj(false, QStringLiteral(",")), 0);
    EXPECT_EQ(tf.COLDATA(1).toText(), QStringLiteral("b"));
    EXPECT_TRUE(tf.Refusal().isEmpty());
}

// A settings file (a template the user copies in among them) larger than any such
// file reads as one that cannot be read, within the memory of the bound.
TEST_F(OutsideFilesTest, ASettingsFilePastItsBoundIsNotRead)
{
    QFile big(path(QStringLiteral("big.ini")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // The key stands at the very start, so a reader that took just the first part of the file
    // would find v. An empty answer therefore proves that none of it was used.
    big.write("[A]\r\nk=v\r\n");
    ASSERT_TRUE(big.resize(ini::kFileLimit * 4));
    big.close();
    // The memory allowed is three times the file limit and the file is four times that limit, so
    // loading it whole would already pass the bound.
    const testsupport::BoundedRun run = runWithinMemory(
        [&] {
            // Writing has to be refused along with reading: a file rewritten from content that was
            // not read would lose what it held. The unchanged size below confirms this.
            return ini::readString(big.fileName(), QStringLiteral("A"), QStringLiteral("k")) + u'|' +
                   (ini::writeString(big.fileName(), QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("w"))
                        ? QStringLiteral("written")
                        : QStringLiteral("kept"));
        },
        ini::kFileLimit * 3, 30);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.result, QStringLiteral("|kept"));
    EXPECT_EQ(QFileInfo(big.fileName()).size(), ini::kFileLimit * 4);
    ASSERT_TRUE(writeBytes(path(QStringLiteral("small.ini")), "[A]\r\nk=v\r\n"));
    EXPECT_EQ(ini::readString(path(QStringLiteral("small.ini")), QStringLiteral("A"), QStringLiteral("k")),
              QStringLiteral("v"));
}

// The first line in UTF-8 is found by its number whatever pieces the bytes come in:
// a CR LF cut between two pieces ends one line, a lone CR or LF one each, the last
// line without an end counts, and code page 932 lines are passed over.
TEST_F(OutsideFilesTest, TheFirstLineInUtf8IsFoundByItsNumberAcrossPieces)
{
    const QByteArray sjis = text::toCp932(QStringLiteral("宇都宮市,上三川町"));
    const QByteArray utf8 = QStringLiteral("宇都宮市,上三川町").toUtf8();
    struct Case {
        const char* what;
        std::vector<QByteArray> pieces;
        // Counted from 1; 0 means that no line in UTF-8 was found.
        qint64 line;
    };
    const std::vector<Case> cases = {
        {"none", {sjis + "\r\n" + sjis + "\r\n"}, 0},
        {"the last line without an end", {sjis + "\r\n" + sjis + "\r\n" + utf8}, 3},
        {"CR LF cut between pieces", {sjis + "\r", "\n" + utf8 + "\r\n"}, 2},
        {"a lone CR, then a lone LF", {sjis + "\r" + sjis + "\n", utf8}, 3},
        {"a blank line between", {sjis + "\r\n\r\n", utf8, "\r\n"}, 3},
        {"a line cut inside a character", {sjis + "\r\n" + utf8.left(4), utf8.mid(4) + "\r\n"}, 2},
        {"ASCII only", {"12,34\r\nab\n"}, 0},
        {"a character given a byte at a time", {sjis + "\n", utf8.left(1), utf8.mid(1, 1), utf8.mid(2) + "\n"}, 2},
        {"a sequence broken in the next piece", {utf8.left(2), "A" + sjis + "\r\n"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The finder carries its line count and any unfinished character from one piece to the
        // next, so each case needs a new one.
        textio::Utf8LineFinder finder;
        QByteArray whole;
        for (const QByteArray& piece : c.pieces) {
            finder.take(piece);
            whole += piece;
        }
        // end() follows the last piece and comes before found() is asked. The joined pieces then
        // go through firstUtf8Line(), which must give the same number as the piecewise search.
        finder.end();
        EXPECT_EQ(finder.found(), c.line);
        EXPECT_EQ(textio::firstUtf8Line(whole), c.line);
    }
}

// A text file read line by line refuses the first line in UTF-8 past its head,
// naming it; as long a file in code page 932 reads to its end.
TEST_F(OutsideFilesTest, ATextFileReadRefusesALineInUtf8PastItsHead)
{
    // Each line is 7 bytes in code page 932: 2 + 1 + 2 and the CR LF. Repeating it once for every
    // 6 bytes of the head makes the text longer than the head. If the head were 6,000 bytes, there
    // would be 1,000 lines and 7,000 bytes, so the line added below lies outside it.
    const QByteArray head = text::toCp932(QStringLiteral("一,二\r\n")).repeated(textio::kCodePageHeadBytes / 6);
    const qint64 headLines = textio::kCodePageHeadBytes / 6;
    for (const bool utf8 : {true, false}) {
        SCOPED_TRACE(utf8 ? "UTF-8" : "code page 932");
        const QString file = path(QStringLiteral("late.txt"));
        const QString last = QStringLiteral("三,四\r\n");
        ASSERT_TRUE(testsupport::writeBytes(file, head + (utf8 ? last.toUtf8() : text::toCp932(last))));
        ClsTextFile text;
        ASSERT_TRUE(text.ReadOpenText(file));
        qint64 read = 0;
        std::int16_t status = 0;
        while ((status = text.FileReadExNonObj(false, QStringLiteral(","))) == 0) ++read;
        if (utf8) {
            // All the lines before the bad one are delivered as records first. The refusal is -1,
            // and its text names the line after them, headLines + 1.
            EXPECT_EQ(status, -1);
            EXPECT_EQ(read, headLines);
            EXPECT_EQ(text.Refusal(), textio::codePageFaultText(textio::TextFault::Utf8, QStringLiteral("ファイル"),
                                                                file, headLines + 1));
        } else {
            // The normal end of the file is -2, apart from the -1 of a refusal. The columns of the
            // last record are still readable after it.
            EXPECT_EQ(status, -2);
            EXPECT_EQ(read, headLines + 1);
            EXPECT_EQ(text.COLDATA(1).toText(), QStringLiteral("三"));
            EXPECT_TRUE(text.Refusal().isEmpty());
        }
        // The next round writes the same file again, so it is closed first.
        text.CloseText();
    }
}

}  // namespace

}  // namespace outside_files_test
