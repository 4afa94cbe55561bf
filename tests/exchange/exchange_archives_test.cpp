// The work folder, the exchange zips and the mail bundle: what independent tools
// read of our archives, what we read of theirs, and archives that try to write
// outside the folder they are unpacked into.

#include "exchange/exchange_archives.h"
#include "archive_tools.h"
#include "common/settings_files.h"
#include "cut_off.h"
#include "exchange_fixture.h"
#include "platform/archive/archive.h"
#include "platform/archive/lh5.h"
#include "platform/fs/files.h"

#include <QDateTime>

namespace exchange_archives_test {

using namespace exchangetest;

namespace {

// Written to the ini by SetUp and also handed to the external tools, so both sides of each
// exchange use the same password.
const QString kPassword = QStringLiteral("Zx39Uw17Pl15Ui30A");

// An LHA archive laid out by hand from the format, headers of level 0 or 1 and
// members stored (-lh0-) or given already compressed data.
struct LhaMember {
    QByteArray name;  // as stored (code page 932, "\" or "/" between folders)
    QByteArray data;  // the bytes stored
    QByteArray method = "-lh0-";
    qint64 originalSize = -1;    // -1: the size of data
    std::uint16_t crc = 0;       // of the original bytes; set for -lh0- members
    std::uint16_t unixMode = 0;  // level 1: a UNIX mode in an extended header (0: none)
};

// Appends the lowest bytes of v, low byte first, as LHA headers store numbers: 0x5A2B6000 in four
// bytes becomes 00 60 2B 5A.
void put(QByteArray& b, qint64 v, int bytes)
{
    for (int i = 0; i < bytes; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Builds each member as a base header, an optional extended header and the data, then closes the
// archive. Nothing is validated, so tests can give names, sizes and modes that a normal archiver
// would not write. The one-byte header size limits names to a little over 200 bytes.
QByteArray handMadeLha(const std::vector<LhaMember>& members, int level)
{
    QByteArray out;
    // Taken by copy, because the size and CRC are filled in below and the caller's member should
    // stay as it was.
    for (LhaMember m : members) {
        // A size set by the caller is kept even if it contradicts the data, which the oversized
        // bundle test relies on.
        if (m.originalSize < 0) m.originalSize = m.data.size();
        // Only stored members can have their CRC worked out here. For -lh5- the data is
        // compressed, so the caller must supply the CRC of the unpacked bytes.
        if (m.method == "-lh0-") m.crc = archive::crc16(0, m.data.constData(), static_cast<std::size_t>(m.data.size()));
        QByteArray h;
        // This byte and the next are placeholders, filled in once the whole base header is laid
        // out.
        h += '\0';  // header size
        h += '\0';  // checksum
        h += m.method;
        // Level 1: one extended header of the UNIX mode (type, mode, next size 0).
        const int extSize = level == 1 && m.unixMode != 0 ? 5 : 0;
        // At level 1 this field counts the extended headers together with the data, so a mode
        // header adds its 5 bytes: 1 for the type, 2 for the mode, 2 for the next size.
        put(h, m.data.size() + extSize, 4);
        put(h, m.originalSize, 4);
        put(h, 0x5A2B6000, 4);  // an MS-DOS time stamp
        h += '\x20';
        // The level lands at offset 20 (2 + 5 + 4 + 4 + 4 + 1), the same place the bundle test
        // looks at in our own archives.
        h += static_cast<char>(level);
        h += static_cast<char>(m.name.size());
        h += m.name;
        put(h, m.crc, 2);
        if (level == 1) {
            // The system the member claims to come from: UNIX if it carries a mode, otherwise
            // MS-DOS.
            h += m.unixMode != 0 ? 'U' : 'M';
            put(h, extSize, 2);  // the size of the first extended header
        }
        // The size leaves out itself and the checksum byte. For the nine-character name 012_h.txt
        // that is 31 at level 0 and 34 at level 1, which has three more bytes.
        h[0] = static_cast<char>(h.size() - 2);
        // The checksum is the sum of everything after the first two bytes, modulo 256, so it must
        // be taken after the last field is appended.
        unsigned sum = 0;
        for (int i = 2; i < h.size(); ++i) sum += static_cast<unsigned char>(h[i]);
        h[1] = static_cast<char>(sum & 0xFF);
        out += h;
        // The extended header lies behind the base header, so neither the size byte nor the
        // checksum covers it. Its closing zero says that no further extended header follows.
        if (extSize > 0) {
            out += '\x50';
            put(out, m.unixMode, 2);
            put(out, 0, 2);
        }
        out += m.data;
    }
    // A header size of zero marks the end of the archive.
    out += '\0';
    return out;
}

class ExchangeArchivesTest : public ExchangeTest {
protected:
    void SetUp() override
    {
        ExchangeTest::SetUp();
        // Must be in place before a test packs or unpacks a zip, as the exchange code reads its
        // password from this ini.
        ZkGlobal::WriteIniString(QStringLiteral("Archive"), QStringLiteral("Password"),
                                 path(QStringLiteral("ZkSystem.ini")), kPassword);
    }

    // The exact bytes each round trip must give back, in code page 932 with CR LF.
    QByteArray content() const { return text::toCp932(QStringLiteral("\"VQ2027\"|0\r\n")); }

    // <ccc>_h.txt in the work folder, packed into <dest>/012_h.zip.
    bool zipOne(const QString& dest)
    {
        // Preparing the folder also empties it, so nothing from an earlier call in the same test
        // gets into the zip.
        if (!exchange::PrepareWorkFolder()) return false;
        testsupport::writeBytes(fs_join(exchange::WorkFolder(), QStringLiteral("012_h.txt")), content());
        RecordingView view;
        return exchange::ZipToDestination(exchange::WorkFolder(), dest, QStringLiteral("012_h"), 1, view);
    }

    static QString fs_join(const QString& a, const QString& b) { return a + u'/' + b; }

    // Looks through titles as well as texts of all boxes shown so far, to prove that a secret was
    // never put on screen.
    bool noMessageHolds(const QString& secret) const
    {
        for (const ui::Shown& s : ui::script::shown())
            if (s.prompt.contains(secret) || s.title.contains(secret)) return false;
        return true;
    }
};

TEST_F(ExchangeArchivesTest, ZipHoldsOneEncryptedMemberThatUnzipAnd7zOpen)
{
    const QString dest = path(QStringLiteral("dest"));
    QDir().mkpath(dest);
    ASSERT_TRUE(zipOne(dest));
    const QString zip = dest + QStringLiteral("/012_h.zip");
    ASSERT_TRUE(QFileInfo::exists(zip));

    std::vector<archive::Entry> entries;
    // No password is passed: in a zip the member names and the encryption flag can be read without
    // one.
    ASSERT_TRUE(archive::list(zip, entries).ok);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, QStringLiteral("012_h.txt"));
    EXPECT_TRUE(entries[0].encrypted);

    // With -p unzip writes the member to standard output, so the captured output can be compared
    // byte for byte.
    const auto unzipped =
        tooltest::run(QStringLiteral("unzip"), {QStringLiteral("-P"), kPassword, QStringLiteral("-p"), zip});
    EXPECT_EQ(unzipped.exitCode, 0);
    EXPECT_EQ(unzipped.out, content());
    const auto sevenZip = tooltest::run(
        QStringLiteral("7z"), {QStringLiteral("x"), QStringLiteral("-p") + kPassword, QStringLiteral("-so"), zip});
    EXPECT_EQ(sevenZip.exitCode, 0);
    EXPECT_EQ(sevenZip.out, content());
    // Shows that the password matters. Only the output is compared, so the test does not depend on
    // which exit code unzip picks for a wrong password.
    const auto wrong = tooltest::run(QStringLiteral("unzip"),
                                     {QStringLiteral("-P"), QStringLiteral("wrong"), QStringLiteral("-p"), zip});
    EXPECT_NE(wrong.out, content());
    EXPECT_TRUE(noMessageHolds(kPassword));
}

TEST_F(ExchangeArchivesTest, ReadsTraditionalAndAesZipsOfOtherArchiversTakingOnlyTheMember)
{
    const QString src = path(QStringLiteral("src"));
    QDir().mkpath(src + QStringLiteral("/deep"));
    // The wanted member lies in a folder and has an unwanted neighbour, so the test covers both
    // flattening and selection.
    testsupport::writeBytes(src + QStringLiteral("/deep/012_h.txt"), content());
    testsupport::writeBytes(src + QStringLiteral("/other.txt"), QByteArray("not wanted"));
    const QString place = path(QStringLiteral("place"));
    QDir().mkpath(place);
    for (const QString& method : {QStringLiteral("-mem=ZipCrypto"), QStringLiteral("-mem=AES256")}) {
        // The 7z command a adds to an archive that already exists, so the zip of the first method
        // has to go before the second is made.
        QFile::remove(place + QStringLiteral("/012_h.zip"));
        const auto made =
            tooltest::run(QStringLiteral("7z"),
                          {QStringLiteral("a"), QStringLiteral("-tzip"), method, QStringLiteral("-p") + kPassword,
                           place + QStringLiteral("/012_h.zip"), QStringLiteral("deep"), QStringLiteral("other.txt")},
                          src);
        ASSERT_EQ(made.exitCode, 0) << made.out.toStdString();
        RecordingView view;
        ASSERT_TRUE(exchange::UnzipFromSource(place, QStringLiteral("012_h"), view)) << method.toStdString();
        // The whole folder is listed, which would reveal a left-over deep folder or other.txt as
        // well as a missing member.
        const QStringList inWork = QDir(exchange::WorkFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        EXPECT_EQ(inWork, QStringList{QStringLiteral("012_h.txt")}) << method.toStdString();
        EXPECT_EQ(testsupport::readBytes(exchange::WorkFolder() + QStringLiteral("/012_h.txt")), content());
    }
    // Success is silent for both encryption methods.
    EXPECT_TRUE(ui::script::shown().empty());
}

TEST_F(ExchangeArchivesTest, HostileZipWritesNothingOutsideTheWorkFolder)
{
    const QString place = path(QStringLiteral("place"));
    QDir().mkpath(place);
    const QString payload = path(QStringLiteral("payload.txt"));
    testsupport::writeBytes(payload, QByteArray("evil"));
    testsupport::writeBytes(path(QStringLiteral("good.txt")), content());
    // A name that climbs out, beside the member the reader wants.
    ASSERT_TRUE(archive::writeZip(place + QStringLiteral("/012_h.zip"),
                                  {archive::Item{path(QStringLiteral("good.txt")), QStringLiteral("012_h.txt"), false},
                                   archive::Item{payload, QStringLiteral("../../evil.txt"), false}},
                                  kPassword)
                    .ok);
    RecordingView view;
    // One bad name refuses the whole archive, although the member asked for is sound.
    EXPECT_FALSE(exchange::UnzipFromSource(place, QStringLiteral("012_h"), view));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("evil.txt"))));
    EXPECT_FALSE(QFileInfo::exists(appFolder() + QStringLiteral("/../evil.txt")));
    // The good member must not stay behind either: after a refusal the work folder is empty.
    EXPECT_TRUE(QDir(exchange::WorkFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    ASSERT_EQ(ui::script::prompts().size(), 1u);
    EXPECT_TRUE(ui::script::prompts()[0].startsWith(QStringLiteral("圧縮ファイルを読み込めませんでした。")));

    // A link among the entries refuses the archive too.
    const QString linkDir = path(QStringLiteral("links"));
    QDir().mkpath(linkDir);
    testsupport::writeBytes(linkDir + QStringLiteral("/012_h.txt"), content());
    ASSERT_TRUE(QFile::link(QStringLiteral("/etc/passwd"), linkDir + QStringLiteral("/pw")));
    // Removed first, otherwise 7z would add to the zip with the climbing name and the refusal
    // would prove nothing about links.
    QFile::remove(place + QStringLiteral("/012_h.zip"));
    // The switch -snl stores pw as a link; without it 7z would follow the link and pack the
    // target's content as a plain file.
    const auto made =
        tooltest::run(QStringLiteral("7z"),
                      {QStringLiteral("a"), QStringLiteral("-tzip"), QStringLiteral("-snl"),
                       place + QStringLiteral("/012_h.zip"), QStringLiteral("012_h.txt"), QStringLiteral("pw")},
                      linkDir);
    ASSERT_EQ(made.exitCode, 0) << made.out.toStdString();
    EXPECT_FALSE(exchange::UnzipFromSource(place, QStringLiteral("012_h"), view));
    EXPECT_TRUE(QDir(exchange::WorkFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(ExchangeArchivesTest, MissingArchiveNamesItsPathAndKeepsTheWorkFolder)
{
    ASSERT_TRUE(exchange::PrepareWorkFolder());
    // A marker that shows whether the work folder was emptied. The archive must be found before
    // anything in there is cleared.
    testsupport::writeBytes(exchange::WorkFolder() + QStringLiteral("/keep.txt"), QByteArray("x"));
    RecordingView view;
    const QString place = path(QStringLiteral("nowhere"));
    EXPECT_FALSE(exchange::UnzipFromSource(place, QStringLiteral("012_h"), view));
    ASSERT_EQ(ui::script::prompts().size(), 1u);
    // The box text is checked in two parts, leaving out the folder between them because it differs
    // from run to run.
    EXPECT_TRUE(ui::script::prompts()[0].startsWith(QStringLiteral("指定先には[")));
    EXPECT_TRUE(ui::script::prompts()[0].contains(QStringLiteral("012_h.zip]が存在しません。")));
    EXPECT_TRUE(QFileInfo::exists(exchange::WorkFolder() + QStringLiteral("/keep.txt")));
}

TEST_F(ExchangeArchivesTest, WorkFolderIsEmptiedOnlyWhenItIsOurOwn)
{
    ASSERT_TRUE(exchange::PrepareWorkFolder());
    // A nested file beside a plain one, so that emptying has to go down into subfolders.
    QDir().mkpath(exchange::WorkFolder() + QStringLiteral("/sub"));
    testsupport::writeBytes(exchange::WorkFolder() + QStringLiteral("/sub/a.txt"), QByteArray("x"));
    testsupport::writeBytes(exchange::WorkFolder() + QStringLiteral("/b.txt"), QByteArray("x"));
    ASSERT_TRUE(exchange::PrepareWorkFolder());
    EXPECT_TRUE(QDir(exchange::WorkFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());

    // Any other folder is refused, whatever it holds.
    const QString elsewhere = path(QStringLiteral("elsewhere"));
    testsupport::writeBytes(elsewhere + QStringLiteral("/precious.txt"), QByteArray("x"));
    // The refusal is reported as false and nothing is deleted; an empty path is treated the same
    // way.
    EXPECT_FALSE(exchange::PurgeOwnFolder(elsewhere));
    EXPECT_FALSE(exchange::PurgeOwnFolder(QString()));
    EXPECT_TRUE(QFileInfo::exists(elsewhere + QStringLiteral("/precious.txt")));

    // A work folder that is a link to another folder is not ours to empty.
    QDir(exchange::WorkFolder()).removeRecursively();
    ASSERT_TRUE(QFile::link(elsewhere, exchange::WorkFolder()));
    EXPECT_FALSE(exchange::PrepareWorkFolder());
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("作業フォルダが作成できないので作業を続行できません。"));
    // Emptying through the link would have deleted this file, which lies in the link's target.
    EXPECT_TRUE(QFileInfo::exists(elsewhere + QStringLiteral("/precious.txt")));
}

TEST_F(ExchangeArchivesTest, BundleNameKeepsEveryCharacterButPathAndForbiddenOnes)
{
    exchange::Choices c;
    c.prefectureCode = 9;
    c.appraiserNumber = 123;
    // The slash and the eight characters from the colon to the bar each become one underscore. The
    // space, the full-width letter and the closing dot stay. Codes are padded with zeros: 9 to 09
    // and 123 to 00123.
    c.appraiserName = QStringLiteral("山田/太郎:\\*?\"<>| Ａ.");
    EXPECT_EQ(exchange::BundleName(c), QStringLiteral("メモ価格_09_00123山田_太郎________ Ａ."));
    c.appraiserName = QStringLiteral("ABC");
    c.prefectureCode = 1;
    c.appraiserNumber = 42;
    EXPECT_EQ(exchange::BundleName(c), QStringLiteral("メモ価格_01_00042ABC"));
    // Without the restriction to own data, the number and name give way to 全て and only the
    // prefecture code stays.
    c.ownDataOnly = false;
    EXPECT_EQ(exchange::BundleName(c), QStringLiteral("メモ価格_01_全て"));
}

TEST_F(ExchangeArchivesTest, BundleIsLevelTwoWithZipsStoredAndLhasaExtractsIt)
{
    const QString folder = path(QStringLiteral("DATA/0001/メモ価格_01_全て"));
    QDir().mkpath(folder);
    const QString dest = path(QStringLiteral("zips"));
    QDir().mkpath(dest);
    ASSERT_TRUE(zipOne(dest));
    // The same zip under a three-digit and a four-digit name gives the bundle two members whose
    // content is known.
    ASSERT_TRUE(QFile::copy(dest + QStringLiteral("/012_h.zip"), folder + QStringLiteral("/012_h.zip")));
    ASSERT_TRUE(QFile::copy(dest + QStringLiteral("/012_h.zip"), folder + QStringLiteral("/1201_h.zip")));
    QString archivePath;
    ASSERT_TRUE(exchange::PackBundle(folder, QStringLiteral("メモ価格_01_全て"), archivePath));
    const QByteArray bytes = testsupport::readBytes(archivePath);
    ASSERT_GT(bytes.size(), 24);
    EXPECT_EQ(bytes[20], '\x02');  // header level 2

    const auto listed = tooltest::run(QStringLiteral("lha"), {QStringLiteral("v"), archivePath});
    EXPECT_EQ(listed.exitCode, 0);
    // Both members must be stored: an encrypted zip hardly shrinks, so compressing it again gains
    // nothing.
    EXPECT_EQ(listed.out.count("-lh0-"), 2) << listed.out.toStdString();
    EXPECT_FALSE(listed.out.contains("/"));  // flat names
    const QString out = path(QStringLiteral("lhasa-out"));
    QDir().mkpath(out);
    EXPECT_EQ(tooltest::run(QStringLiteral("lha"), {QStringLiteral("xq"), archivePath}, out).exitCode, 0);
    // Lhasa is an independent reader, so equal bytes here show that the headers, sizes and data of
    // the bundle follow the format.
    EXPECT_EQ(testsupport::readBytes(out + QStringLiteral("/1201_h.zip")),
              testsupport::readBytes(dest + QStringLiteral("/012_h.zip")));
    // The bundle must not have packed itself along with the zips.
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/メモ価格_01_全て.lzh")));
}

TEST_F(ExchangeArchivesTest, BundlesOfEveryHeaderLevelAndMethodUnpackFlat)
{
    // Not a real zip: unpacking a bundle has to hand over the member's bytes without opening them.
    const QByteArray zipBytes = QByteArray("PK\x03\x04 pretend zip bytes");
    const QByteArray text = text::toCp932(QStringLiteral("\"H27\",0\r\n"));
    // -lh5- data as our writer compresses it, re-wrapped below in older headers.
    const QString plain = path(QStringLiteral("plain.txt"));
    QByteArray repetitive;
    // Repetition makes the text compress well, so that the writer chooses -lh5-, as asserted
    // below.
    for (int i = 0; i < 200; ++i) repetitive += "012|\"テスト\"|1|2|3\r\n";
    testsupport::writeBytes(plain, repetitive);
    const QString l2 = path(QStringLiteral("l2.lzh"));
    ASSERT_TRUE(archive::writeLha(l2, {archive::Item{plain, QStringLiteral("012_h.txt"), false}}).ok);
    const QByteArray level2 = testsupport::readBytes(l2);
    ASSERT_EQ(level2.mid(2, 5), QByteArray("-lh5-"));
    // A level 2 header begins with its total size in two bytes, low byte first, and the compressed
    // data starts right after it.
    const int headerSize = static_cast<unsigned char>(level2[0]) | (static_cast<unsigned char>(level2[1]) << 8);
    // The compressed size begins at byte 7, behind the method. Three of its four bytes are enough
    // below 16 MB, far more than this text needs.
    const int packed =
        static_cast<int>(static_cast<unsigned char>(level2[7]) | (static_cast<unsigned char>(level2[8]) << 8) |
                         (static_cast<unsigned char>(level2[9]) << 16));
    // The size and CRC describe the unpacked text, while the data is the compressed slice cut out
    // of the level 2 archive.
    LhaMember lh5{QByteArray("012_h.txt"), level2.mid(headerSize, packed), QByteArray("-lh5-"), repetitive.size(),
                  archive::crc16(0, repetitive.constData(), static_cast<std::size_t>(repetitive.size()))};

    for (int level : {0, 1}) {
        const QString bundle = desktop() + QStringLiteral("/b%1.lzh").arg(level);
        testsupport::writeBytes(
            bundle,
            handMadeLha({{QByteArray("sub\\012_m.zip"), zipBytes}, {QByteArray("001_h.txt"), text}, lh5}, level));
        // 999_h.zip is asked for but not in the bundle, and that is no failure: the call succeeds
        // with the members it finds.
        ASSERT_TRUE(exchange::UnpackBundle(bundle, exchange::BundleTempFolder(),
                                           {QStringLiteral("012_m.zip"), QStringLiteral("001_h.txt"),
                                            QStringLiteral("012_h.txt"), QStringLiteral("999_h.zip")}))
            << level;
        const QString tmp = exchange::BundleTempFolder();
        // Stored as sub\012_m.zip, yet it arrives without its folder. Without the strict flag a
        // folder in the name is dropped, not refused.
        EXPECT_EQ(testsupport::readBytes(tmp + QStringLiteral("/012_m.zip")), zipBytes) << level;
        EXPECT_EQ(testsupport::readBytes(tmp + QStringLiteral("/001_h.txt")), text) << level;
        EXPECT_EQ(testsupport::readBytes(tmp + QStringLiteral("/012_h.txt")), repetitive) << level;
        EXPECT_FALSE(QFileInfo::exists(tmp + QStringLiteral("/sub"))) << level;
    }
}

TEST_F(ExchangeArchivesTest, HostileOrOversizedBundleIsRefusedWhole)
{
    const QString tmp = exchange::BundleTempFolder();
    const QByteArray ok = QByteArray("fine");
    const QString climbing = desktop() + QStringLiteral("/climb.lzh");
    // The sound member comes first, so a reader that wrote files as it went would leave 012_h.zip
    // behind before meeting the climbing name.
    testsupport::writeBytes(climbing,
                            handMadeLha({{QByteArray("012_h.zip"), ok}, {QByteArray("..\\..\\012_m.zip"), ok}}, 0));
    EXPECT_FALSE(exchange::UnpackBundle(climbing, tmp, {QStringLiteral("012_h.zip"), QStringLiteral("012_m.zip")}));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("012_m.zip"))));
    EXPECT_FALSE(QFileInfo::exists(appFolder() + QStringLiteral("/../012_m.zip")));
    EXPECT_TRUE(QDir(tmp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());

    const QString absolute = desktop() + QStringLiteral("/abs.lzh");
    testsupport::writeBytes(absolute, handMadeLha({{QByteArray("/tmp/012_h.zip"), ok}}, 1));
    // An absolute name is refused, even though its last part is a file that was asked for.
    EXPECT_FALSE(exchange::UnpackBundle(absolute, tmp, {QStringLiteral("012_h.zip")}));
    EXPECT_TRUE(QDir(tmp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());

    // A header that claims more than any exchange file holds.
    const QString huge = desktop() + QStringLiteral("/huge.lzh");
    LhaMember big{QByteArray("012_h.zip"), ok};
    // One byte over the limit, with only four bytes of real data, so the refusal must go by the
    // size the header claims. The header field holds 32 bits, so the limit has to stay below that
    // for this case to work.
    big.originalSize = exchange::kMaxMemberBytes + 1;
    testsupport::writeBytes(huge, handMadeLha({big}, 0));
    EXPECT_FALSE(exchange::UnpackBundle(huge, tmp, {QStringLiteral("012_h.zip")}));
    EXPECT_TRUE(QDir(tmp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    // The user is told that the size is the reason, not just that reading failed.
    EXPECT_TRUE(ui::script::prompts().back().contains(QStringLiteral("大きすぎる")));
}

// The earlier window takes nothing but plain exchange files from a bundle: a
// member with a folder, an absolute or climbing name, or a link refuses it whole.
TEST_F(ExchangeArchivesTest, StrictBundleTakesOnlyPlainExchangeFiles)
{
    const QByteArray ok = QByteArray("1\r\n");
    const QString tmp = exchange::BundleTempFolder();
    // Both names are asked for in every case, so each refusal comes from how a member is stored
    // and not from a missing request.
    const QStringList wanted{QStringLiteral("012_h.txt"), QStringLiteral("012_m.txt")};
    struct Case {
        const char* what;
        std::vector<LhaMember> members;
    };
    // LHA stores a symbolic link as a -lhd- member without data, its name and target joined by a
    // bar.
    LhaMember link{QByteArray("012_m.txt|/etc/passwd"), QByteArray(), QByteArray("-lhd-")};
    // Octal 0120000 marks a symbolic link and 0777 is its permissions. The mode is written only at
    // level 1, which is why the cases below use that level.
    link.unixMode = 0120777;
    const std::vector<Case> cases = {
        {"climbing", {{QByteArray("012_h.txt"), ok}, {QByteArray("../x"), ok}}},
        {"absolute", {{QByteArray("012_h.txt"), ok}, {QByteArray("/x"), ok}}},
        {"folder", {{QByteArray("012_h.txt"), ok}, {QByteArray("dir/x"), ok}}},
        {"folder of an exchange file", {{QByteArray("dir\\012_m.txt"), ok}}},
        {"other name", {{QByteArray("012_h.txt"), ok}, {QByteArray("readme.txt"), ok}}},
        {"link", {{QByteArray("012_h.txt"), ok}, link}},
    };
    for (const Case& c : cases) {
        const QString bundle = desktop() + QStringLiteral("/strict.lzh");
        testsupport::writeBytes(bundle, handMadeLha(c.members, 1));
        // Makes sure that the last box read below belongs to this case.
        ui::script::reset();
        // The last argument turns strict mode on. The lenient call accepts a folder before an
        // exchange file, as in the test of header levels, while here the same kind of name is
        // refused.
        EXPECT_FALSE(exchange::UnpackBundle(bundle, tmp, wanted, true)) << c.what;
        EXPECT_TRUE(QDir(tmp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty()) << c.what;
        ASSERT_FALSE(ui::script::prompts().empty()) << c.what;
        EXPECT_TRUE(ui::script::prompts().back().startsWith(
            QStringLiteral("デスクトップの圧縮ファイルを読み込めませんでした。")))
            << c.what;
    }
    // Plain exchange files come out flat into a folder of the user's alone.
    const QString bundle = desktop() + QStringLiteral("/plain.lzh");
    // The second name is in capitals but is matched without regard to case and written under the
    // spelling asked for, 012_m.txt.
    testsupport::writeBytes(bundle, handMadeLha({{QByteArray("012_h.txt"), ok}, {QByteArray("012_M.TXT"), ok}}, 1));
    ASSERT_TRUE(exchange::UnpackBundle(bundle, tmp, wanted, true));
    EXPECT_EQ(testsupport::readBytes(tmp + QStringLiteral("/012_h.txt")), ok);
    EXPECT_EQ(testsupport::readBytes(tmp + QStringLiteral("/012_m.txt")), ok);
    // Masks out the read and write bits of group and others; none of them may be set.
    EXPECT_EQ(
        QFileInfo(tmp).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
        QFile::Permissions());
    exchange::RemoveBundleTempFolder();
    EXPECT_FALSE(QFileInfo::exists(tmp));

    for (const char* name : {"012_h.txt", "1201_k.TXT"})
        EXPECT_TRUE(exchange::IsPlainExchangeFileName(QString::fromLatin1(name)));
    // Each name breaks one rule: too few digits, a letter that is not used, another ending, a
    // folder in front, and an extra ending behind .txt.
    for (const char* name : {"12_h.txt", "012_x.txt", "012_h.zip", "a/012_h.txt", "012_h.txt.lzh"})
        EXPECT_FALSE(exchange::IsPlainExchangeFileName(QString::fromLatin1(name))) << name;
}

// The zip copied to the destination, once per disk, cut off inside a copy (its data
// in a temporary beside the zip): the zip there is the earlier one inside the first
// copy and the new one inside the second, never none; the next start removes what
// the cut left, by the name written down for it.
TEST_F(ExchangeArchivesTest, ACopyCutOffLeavesTheEarlierZipOrTheNew)
{
    const QString dest = path(QStringLiteral("dest"));
    QDir().mkpath(dest);
    const QString zip = dest + QStringLiteral("/012_h.zip");
    // Two copies are made in each pass; the number says which of them is cut off.
    for (const int copy : {1, 2}) {
        SCOPED_TRACE(copy);
        // Written again in each pass, because the first pass could otherwise decide what the
        // second one finds as the earlier zip.
        ASSERT_TRUE(testsupport::writeBytes(zip, "earlier zip"));
        ASSERT_TRUE(exchange::PrepareWorkFolder());
        testsupport::writeBytes(fs_join(exchange::WorkFolder(), QStringLiteral("012_h.txt")), content());
        {
            testsupport::CutOff cut(appFolder());
            cut.atCopy(QStringLiteral("012_h.zip"), copy);
            RecordingView view;
            // The call itself runs through both copies and succeeds. The state at the cut is
            // brought back afterwards by putBack, which is why the first pass can still find the
            // earlier zip.
            EXPECT_TRUE(exchange::ZipToDestination(exchange::WorkFolder(), dest, QStringLiteral("012_h"), 2, view));
            ASSERT_TRUE(cut.taken());
            ASSERT_TRUE(cut.putBack());
        }
        // Has to come after putBack, as the temporary and the record of its name belong to the
        // state that was brought back.
        fs::removeRecordedTemporaries();  // the next start
        if (copy == 1) EXPECT_EQ(testsupport::readBytes(zip), QByteArray("earlier zip"));
        else
            EXPECT_EQ(testsupport::readBytes(zip),
                      testsupport::readBytes(fs_join(exchange::WorkFolder(), "012_h.zip")));
        // Hidden files are listed too, so a temporary with a leading dot would not go unnoticed.
        EXPECT_EQ(QDir(dest).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("012_h.zip")});
    }
}

}  // namespace

}  // namespace exchange_archives_test
