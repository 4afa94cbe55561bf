// LHA archives written by our encoder, checked by lhasa and by libarchive's bsdtar,
// and LHA archives from elsewhere read back.

#include "archive_tools.h"
#include "platform/archive/archive.h"
#include "platform/archive/lh5.h"
#include "platform/text/cp932.h"

#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <map>

namespace lha_test {

namespace {

using testsupport::readBytes;
using testsupport::writeBytes;

// One list of samples serves both ways: pack writes it out and archives it, then expectTree holds
// the extracted files against the same list.
struct Sample {
    QString name;  // inside the archive
    QByteArray content;
    // Given without the dashes, which the listing test adds. Only that test reads the field, so
    // lists for other tests may leave it as "".
    const char* method;  // what lhasa's listing must show
};

// The mix makes the encoder choose between storing and compressing: noise, an empty file and a
// single byte must end up as lh0, repetitive data as lh5.
std::vector<Sample> samples()
{
    // The length of 256 matters because a level-2 header starts with its 16-bit size, low byte
    // first. 256 is 0x0100, so its first byte would be 0, which readers take for the end of the
    // archive. The name has 218 + 4 = 222 bytes; changing its length loses this case.
    return {
        {QStringLiteral("records.txt"), tooltest::records(200000, 1), "lh5"},
        {QStringLiteral("標準宅地ソ表.txt"), tooltest::records(30000, 2), "lh5"},  // ソ ends in byte 0x5C
        {QStringLiteral("ｶﾅ名.dat"), tooltest::noise(5000, 3), "lh0"},
        {QStringLiteral("空.txt"), QByteArray(), "lh0"},
        {QStringLiteral("big.mdb"), tooltest::records(1100000, 4) + tooltest::noise(300000, 5), "lh5"},
        {QStringLiteral("one.txt"), QByteArray("x"), "lh0"},
        {QStringLiteral("zeros.bin"), QByteArray(70000, '\0'), "lh5"},
        {QStringLiteral("sub/下の階.txt"), tooltest::records(9000, 6), "lh5"},
        // A name of 222 bytes makes the plain header exactly 256 bytes long.
        {QString(218, u'n') + QStringLiteral(".txt"), tooltest::records(4000, 8), "lh5"},
    };
}

// Every test here works below path(), so the sources, the archive and the extracted trees of one
// test lie side by side under fixed names.
class LhaTest : public testsupport::PlatformTest {
protected:
    // Writes the samples to disk and packs them; returns the archive path.
    QString pack(const std::vector<Sample>& list)
    {
        // The items keep the order of the list. Tests that compare a listing with the samples by
        // index depend on that.
        std::vector<archive::Item> items;
        for (const Sample& s : list) {
            const QString file = path(QStringLiteral("src/") + s.name);
            // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and
            // cannot be used in a function that returns a QString. The path is therefore returned
            // even after a failure.
            EXPECT_TRUE(writeBytes(file, s.content));
            // The same relative name is used on disk and in the archive. The last value is true
            // for a folder and false for a file.
            items.push_back({file, s.name, false});
        }
        // The archive name is fixed, so a second pack in one test would aim at the same file.
        const QString lzh = path(QStringLiteral("out.lzh"));
        const archive::Result r = archive::writeLha(lzh, items);
        EXPECT_TRUE(r.ok) << r.report.toStdString();
        return lzh;
    }

    // The keys of got are file names as raw bytes, and those depend on who extracted them: a tool
    // may leave the code page 932 bytes of the header or write UTF-8. Either spelling is accepted.
    // A failed ASSERT ends only this helper, not the test that called it.
    static void expectTree(const std::map<std::string, QByteArray>& got, const std::vector<Sample>& list)
    {
        // With the counts equal and every sample found by its own name, an unexpected extra file
        // fails the comparison as surely as a missing one.
        ASSERT_EQ(got.size(), list.size());
        for (const Sample& s : list) {
            const std::string key = text::toCp932(s.name).toStdString();
            const std::string utf8 = s.name.toStdString();
            auto it = got.find(key);
            // For an ASCII name such as records.txt both spellings are the same bytes, so this
            // second search matters only for Japanese names.
            if (it == got.end()) it = got.find(utf8);
            ASSERT_NE(it, got.end()) << "missing " << utf8;
            EXPECT_EQ(it->second, s.content) << utf8;
        }
    }
};

TEST_F(LhaTest, LhasaListsTestsAndExtractsEveryFileByteExact)
{
    const std::vector<Sample> list = samples();
    const QString lzh = pack(list);

    const tooltest::Run test = tooltest::run(QStringLiteral("lha"), {QStringLiteral("t"), lzh});
    EXPECT_EQ(test.exitCode, 0) << test.out.toStdString();

    // lhasa shows non-ASCII names as "?": its listing is matched to the samples by order.
    const tooltest::Run verbose = tooltest::run(QStringLiteral("lha"), {QStringLiteral("v"), lzh});
    ASSERT_EQ(verbose.exitCode, 0) << verbose.out.toStdString();
    const QList<QByteArray> parts = verbose.out.split('\n');
    QList<QByteArray> rows;
    // Only member rows carry a method such as -lh5-; the heading and the totals are dropped by
    // this filter.
    for (const QByteArray& line : parts)
        if (line.contains("-lh")) rows << line;
    // This has to stop the test on a mismatch, because the loop below indexes rows with the
    // positions of list.
    ASSERT_EQ(rows.size(), static_cast<qsizetype>(list.size())) << verbose.out.toStdString();
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_TRUE(rows[i].contains(QByteArray("-") + list[i].method + "-"))
            << list[i].name.toStdString() << ": " << rows[i].toStdString();
        EXPECT_TRUE(rows[i].contains(QByteArray::number(list[i].content.size()))) << rows[i].toStdString();
    }
    // The first header is of level 2.
    EXPECT_EQ(readBytes(lzh).at(20), 2);

    const QString outDir = path(QStringLiteral("lhasa"));
    // lhasa unpacks into its working folder, which is the last argument of run, so the folder must
    // exist before the tool starts.
    QDir().mkpath(outDir);
    const tooltest::Run x = tooltest::run(QStringLiteral("lha"), {QStringLiteral("xf"), lzh}, outDir);
    ASSERT_EQ(x.exitCode, 0) << x.out.toStdString();
    expectTree(tooltest::rawTree(outDir), list);
    tooltest::removeTree(outDir);
}

TEST_F(LhaTest, LibarchiveExtractsEveryFileByteExact)
{
    const std::vector<Sample> list = samples();
    const QString lzh = pack(list);

    const QString outDir = path(QStringLiteral("bsdtar"));
    QDir().mkpath(outDir);
    // The names in the headers are code page 932 bytes; hdrcharset tells libarchive to decode them
    // as such. The folder given to -C must already exist.
    const tooltest::Run x =
        tooltest::run(QStringLiteral("bsdtar"),
                      {QStringLiteral("-x"), QStringLiteral("--options"), QStringLiteral("hdrcharset=CP932"),
                       QStringLiteral("-f"), lzh, QStringLiteral("-C"), outDir});
    ASSERT_EQ(x.exitCode, 0) << x.out.toStdString();
    expectTree(tooltest::rawTree(outDir), list);

    // Our own reader (libarchive underneath) gives the same files under their names.
    const QString ours = path(QStringLiteral("ours"));
    const archive::Result r = archive::extract(lzh, ours, QString());
    ASSERT_TRUE(r.ok) << r.report.toStdString();
    expectTree(tooltest::rawTree(ours), list);
}

TEST_F(LhaTest, ManyFilesRoundTrip)
{
    std::vector<Sample> list;
    // Names run from 000_ファイル.txt to 299_ファイル.txt. Every seventh file is noise, starting with
    // number 0, and the others ask for records of growing size, from 50 + 37 = 87 for number 1 to
    // 50 + 299 * 37 = 11113 for number 299.
    for (int i = 0; i < 300; ++i)
        list.push_back({QStringLiteral("%1_ファイル.txt").arg(i, 3, 10, QLatin1Char('0')),
                        i % 7 == 0 ? tooltest::noise(100 + i, i) : tooltest::records(50 + i * 37, i), ""});
    const QString lzh = pack(list);

    const tooltest::Run test = tooltest::run(QStringLiteral("lha"), {QStringLiteral("t"), lzh});
    EXPECT_EQ(test.exitCode, 0) << test.out.toStdString();
    const QString outDir = path(QStringLiteral("x"));
    QDir().mkpath(outDir);
    ASSERT_EQ(tooltest::run(QStringLiteral("lha"), {QStringLiteral("xf"), lzh}, outDir).exitCode, 0);
    expectTree(tooltest::rawTree(outDir), list);
    tooltest::removeTree(outDir);

    std::vector<archive::Entry> entries;
    ASSERT_TRUE(archive::list(lzh, entries).ok);
    // Guards the index below, which also shows that entries are listed in the order they were
    // packed.
    ASSERT_EQ(entries.size(), list.size());
    EXPECT_EQ(entries[123].name, list[123].name);
}

TEST_F(LhaTest, FolderPackedWholeKeepsItsTree)
{
    writeBytes(path(QStringLiteral("src/bk/kl_01.MDB")), tooltest::records(20000, 1));
    writeBytes(path(QStringLiteral("src/bk/0001/kl_012_h.MDB")), tooltest::records(30000, 2));
    QDir().mkpath(path(QStringLiteral("src/bk/empty")));
    std::vector<archive::Item> items;
    ASSERT_TRUE(archive::collectSources(path(QStringLiteral("src\\BK")), items).ok);  // found whatever the case
    // The five are the folder bk itself, its subfolders 0001 and empty, and the two MDB files.
    ASSERT_EQ(items.size(), 5u);
    const QString lzh = path(QStringLiteral("bk.lzh"));
    ASSERT_TRUE(archive::writeLha(lzh, items).ok);

    const QString outDir = path(QStringLiteral("x"));
    QDir().mkpath(outDir);
    const tooltest::Run x = tooltest::run(QStringLiteral("lha"), {QStringLiteral("xf"), lzh}, outDir);
    ASSERT_EQ(x.exitCode, 0) << x.out.toStdString();
    // The tree comes out as bk although BK was asked for, so the archive carries the spelling
    // found on disk.
    EXPECT_EQ(readBytes(path(QStringLiteral("x/bk/0001/kl_012_h.MDB"))), tooltest::records(30000, 2));
    EXPECT_EQ(readBytes(path(QStringLiteral("x/bk/kl_01.MDB"))), tooltest::records(20000, 1));
    // No file lies in this folder, so it can only come back if the archive holds an entry for the
    // folder itself.
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("x/bk/empty"))).isDir());
}

// Data whose statistics change in every block, long runs, and all byte values:
// the Huffman tables of each block must follow.
TEST_F(LhaTest, CompressorSurvivesHardShapes)
{
    QByteArray mixed;
    for (int i = 0; i < 40; ++i) {
        // Runs grow from 3000 to 6900 bytes, and the letter starts again at 'a' when i reaches 26.
        mixed += QByteArray(3000 + i * 100, static_cast<char>('a' + i % 26));
        mixed += tooltest::noise(2000, i);
        for (int b = 0; b < 256; ++b) mixed += static_cast<char>(b);
        mixed += tooltest::records(5000, i);
    }
    QByteArray ramp;
    // The counter is 64 bits wide because the square of 299999 is about 9 * 10^10, beyond 32 bits.
    // The cast keeps the low eight bits, so the values change slowly at first and ever faster
    // later on.
    for (qint64 i = 0; i < 300000; ++i) ramp += static_cast<char>((i * i) >> 7);
    const std::vector<Sample> list = {
        {QStringLiteral("mixed.bin"), mixed, "lh5"},
        {QStringLiteral("ramp.bin"), ramp, "lh5"},
        {QStringLiteral("abab.txt"), QByteArray("ab").repeated(100000), "lh5"},
    };
    const QString lzh = pack(list);
    const tooltest::Run test = tooltest::run(QStringLiteral("lha"), {QStringLiteral("t"), lzh});
    EXPECT_EQ(test.exitCode, 0) << test.out.toStdString();
    const QString outDir = path(QStringLiteral("x"));
    QDir().mkpath(outDir);
    ASSERT_EQ(tooltest::run(QStringLiteral("lha"), {QStringLiteral("xf"), lzh}, outDir).exitCode, 0);
    expectTree(tooltest::rawTree(outDir), list);
    tooltest::removeTree(outDir);
}

// A match that runs to the last byte, followed by the search one byte later: the
// compressor must not look past the end of its input (the buffers here are exactly
// as long as the data, so the sanitizer sees any stray read).
TEST_F(LhaTest, MatchesRunningToTheEndStayInsideTheInput)
{
    std::vector<Sample> list;
    // Three bytes is the shortest match LHA can encode, so the lengths start there. For k = 3 the
    // file is 9 bytes and the buffer below 6, its second half a match at distance 3 that ends on
    // the last byte.
    for (int k = 3; k < 70; ++k) {
        const QByteArray half = tooltest::noise(k, k);
        list.push_back({QStringLiteral("tail%1.bin").arg(k), half + half + half, ""});
        // A QByteArray keeps a zero byte after its data, which would hide a read one past the end.
        // The vector holds just the two halves.
        std::vector<std::uint8_t> exact(half.size() * 2);
        std::memcpy(exact.data(), half.constData(), half.size());
        std::memcpy(exact.data() + half.size(), half.constData(), half.size());
        const archive::ByteSink sink = [](const std::uint8_t*, std::size_t) { return true; };
        // Only the reads matter here, so output and result are dropped. The limit of twice the
        // input leaves room for output longer than the data.
        archive::lh5Compress(exact.data(), exact.size(), sink, exact.size() * 2);
    }
    const QString lzh = pack(list);
    const QString outDir = path(QStringLiteral("x"));
    QDir().mkpath(outDir);
    ASSERT_EQ(tooltest::run(QStringLiteral("lha"), {QStringLiteral("xf"), lzh}, outDir).exitCode, 0);
    expectTree(tooltest::rawTree(outDir), list);
}

TEST(Lh5Compressor, ShrinksRepetitiveDataAndGivesUpOnNoise)
{
    const QByteArray text = tooltest::records(200000, 9);
    QByteArray out;
    // The sink appends to out by reference, so the packed bytes gather there across calls, and the
    // same sink serves both runs once out is cleared.
    const archive::ByteSink sink = [&](const std::uint8_t* p, std::size_t n) {
        out.append(reinterpret_cast<const char*>(p), static_cast<qsizetype>(n));
        return true;
    };
    // The last argument caps the output. With size - 1 a result counts only if it is at least one
    // byte shorter than the input; otherwise the compressor returns -1, as the noise below shows.
    const std::int64_t packed = archive::lh5Compress(reinterpret_cast<const std::uint8_t*>(text.constData()),
                                                     static_cast<size_t>(text.size()), sink, text.size() - 1);
    EXPECT_EQ(packed, out.size());
    EXPECT_GT(packed, 0);
    EXPECT_LT(packed, text.size() / 4);

    const QByteArray random = tooltest::noise(100000, 1);
    out.clear();
    EXPECT_EQ(archive::lh5Compress(reinterpret_cast<const std::uint8_t*>(random.constData()),
                                   static_cast<size_t>(random.size()), sink, random.size() - 1),
              -1);
}

TEST(Lh5Compressor, Crc16MatchesTheKnownCheckValue)
{
    // The check value of CRC-16/ARC over "123456789".
    EXPECT_EQ(archive::crc16(0, "123456789", 9), 0xBB3D);
}

// A level-1 archive with a stored member and a code page 932 name, laid out byte
// by byte as older archivers wrote it.
QByteArray handMadeLevel1(const QByteArray& name, const QByteArray& data)
{
    QByteArray h;
    h += '\0';  // header size, set below
    h += '\0';  // header checksum, set below
    h += "-lh0-";
    // Low byte first: 3000 is 0x0BB8 and becomes B8 0B 00 00.
    auto le32 = [](quint32 v) {
        QByteArray b(4, '\0');
        for (int i = 0; i < 4; ++i) b[i] = static_cast<char>(v >> (8 * i));
        return b;
    };
    h += le32(static_cast<quint32>(data.size()));  // packed size; no extensions follow
    h += le32(static_cast<quint32>(data.size()));
    h += le32(0x5A8C6000);  // MS-DOS date and time
    h += '\x20';
    h += '\x01';  // level 1
    // The length counts bytes, not characters: 宅地.TXT is 8 in code page 932, two for each kanji.
    h += static_cast<char>(name.size());
    h += name;
    // Taken over the unpacked data, which for a stored member is also what the archive holds. The
    // low byte goes first.
    const quint16 crc = archive::crc16(0, data.constData(), static_cast<size_t>(data.size()));
    h += static_cast<char>(crc & 0xFF);
    h += static_cast<char>(crc >> 8);
    h += 'M';
    h += '\0';
    h += '\0';  // no extension
    // The size leaves out its own byte and the checksum. The fixed fields make 27 bytes, so an
    // 8-byte name gives 35 - 2 = 33. It must fit in one byte, which limits names to 230 bytes.
    h[0] = static_cast<char>(h.size() - 2);
    // The sum covers everything after the first two bytes, so it has to be taken once all other
    // fields are in place.
    unsigned sum = 0;
    for (int i = 2; i < h.size(); ++i) sum += static_cast<unsigned char>(h[i]);
    h[1] = static_cast<char>(sum & 0xFF);
    // The closing zero stands where the next header's size would be and marks the end of the
    // archive.
    return h + data + QByteArray(1, '\0');
}

TEST_F(LhaTest, ReadsArchiveBuiltByHand)
{
    const QByteArray data = tooltest::records(3000, 7);
    const QString lzh = path(QStringLiteral("hand.lzh"));
    ASSERT_TRUE(writeBytes(lzh, handMadeLevel1(text::toCp932(u"宅地.TXT"), data)));
    // The independent tool agrees that the hand-made archive is sound.
    EXPECT_EQ(tooltest::run(QStringLiteral("lha"), {QStringLiteral("t"), lzh}).exitCode, 0);

    const archive::Result r = archive::extract(lzh, path(QStringLiteral("x")), QString());
    ASSERT_TRUE(r.ok) << r.report.toStdString();
    EXPECT_EQ(readBytes(path(QStringLiteral("x/宅地.TXT"))), data);
}

TEST_F(LhaTest, RefusesHeaderPointingOutsideTheDestination)
{
    const QString lzh = path(QStringLiteral("evil.lzh"));
    // Sizes, checksum and CRC are all correct for this member, so the name is what sets it apart
    // from the archive that is read above.
    ASSERT_TRUE(writeBytes(lzh, handMadeLevel1("../evil.txt", "boom")));
    // The destination lies one level down so that ../evil.txt would land at in/evil.txt, still
    // inside the test's own folder, where the last check looks for it.
    const QString dest = path(QStringLiteral("in/dest"));
    const archive::Result r = archive::extract(lzh, dest, QString());
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.report.contains(QStringLiteral("../evil.txt"))) << r.report.toStdString();
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("in/evil.txt"))));
}

}  // namespace

}  // namespace lha_test
