// Zip archives of the exchange, checked with 7z as the independent tool.

#include "common/zip_archives.h"

#include "platform/archive/archive.h"

#include "archive_tools.h"
#include "platform/text/cp932.h"
#include "platform/ui/message.h"
#include "test_support.h"
#include "zip_builder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdint>

namespace zip_archives_test {

namespace {

using testsupport::readBytes;
using testsupport::writeBytes;

// The settings test at the end writes this same value into ZkSystem.ini as a literal and compares
// it with this constant, so the two have to change together.
const QString kPassword = QStringLiteral("Kx8Cm9Tc6Am4Gy4Ea");  // 17 letters and digits

// Sources, archives and extracted folders get names relative to the test's own folder. The helpers
// build a known set of files, compare folders with it byte for byte and count the message boxes.
class ZipArchiveTest : public testsupport::AppTest {
protected:
    // A small exchange folder: two files, one with a Japanese name, and a subfolder.
    std::map<QString, QByteArray> makeSource(const QString& folder)
    {
        const std::map<QString, QByteArray> files = {
            {QStringLiteral("012_1.txt"), tooltest::records(40000, 1)},
            {QStringLiteral("標準宅地.txt"), tooltest::records(7000, 2)},
            {QStringLiteral("sub/012_2.txt"), tooltest::noise(3000, 3)},
        };
        // No folder is made here, so writeBytes has to create the source folder and its "sub".
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this method
        // returns the map.
        for (const auto& [name, content] : files) EXPECT_TRUE(writeBytes(fs(folder + u'/' + name), content));
        return files;
    }

    QString fs(const QString& relative) const { return path(relative); }

    // Compares just the names in the map: a surplus file in the folder goes unnoticed.
    void expectFiles(const QString& folder, const std::map<QString, QByteArray>& files)
    {
        for (const auto& [name, content] : files)
            EXPECT_EQ(readBytes(fs(folder + u'/' + name)), content) << name.toStdString();
    }

    // The count runs on over the whole test until ui::script::reset(), so a later check sees the
    // earlier boxes as well.
    static int boxes() { return static_cast<int>(ui::script::prompts().size()); }

    // The "key = value" lines of 7z's technical listing for every file entry.
    static QList<QByteArray> slt(const QString& zip, const QString& field)
    {
        // No password is needed, since a zip's directory is not encrypted. The exit code is not
        // looked at: a failed listing gives too few values, which the caller's count check
        // catches.
        const tooltest::Run r = tooltest::run(QStringLiteral("7z"), {QStringLiteral("l"), QStringLiteral("-slt"), zip});
        QList<QByteArray> values;
        QByteArray folderFlag;
        for (const QByteArray& line : r.out.split('\n')) {
            // Relies on 7z printing "Folder" before the fields asked for; the flag then holds for
            // the rest of that entry.
            if (line.startsWith("Folder = ")) folderFlag = line.mid(9).trimmed();
            // The 3 is the length of " = ": for "Encrypted" the value starts at 9 + 3 = 12. Field
            // names have to be ASCII, as the size counts characters while the line is bytes.
            if (line.startsWith(field.toUtf8() + " = ") && folderFlag != "+")
                values << line.mid(field.size() + 3).trimmed();
            // A blank line ends an entry. Without the reset, the flag of a folder would also drop
            // a following entry that prints no "Folder" line.
            if (line.trimmed().isEmpty()) folderFlag.clear();
        }
        return values;
    }
};

TEST_F(ZipArchiveTest, PackedArchiveOpensIn7zAndRoundTrips)
{
    struct Case {
        QString password;
        bool encrypted;
    };
    // An empty password means a plain archive. The last password holds a blank and a double quote,
    // the characters that quoting on a command line has to carry through.
    const Case cases[] = {{kPassword, true}, {QString(), false}, {QStringLiteral("pass word\"1"), true}};
    // Numbers the folders and the archive of each case. Sharing one archive would mix the cases,
    // because packing into an existing zip keeps its other entries.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password.toStdString());
        const QString src = QStringLiteral("src%1").arg(n);
        const auto files = makeSource(src);
        // A folder with a blank in its name, and "\" as the stored paths write it.
        const QString zip = fs(QStringLiteral("out %1/012.zip").arg(n));
        QDir().mkpath(QFileInfo(zip).path());
        ASSERT_TRUE(DAV_EVI::CreateZipArchive(fs(src) + QStringLiteral("\\*"), zip, c.password));
        EXPECT_EQ(boxes(), 0);

        const QList<QByteArray> enc = slt(zip, QStringLiteral("Encrypted"));
        const QList<QByteArray> method = slt(zip, QStringLiteral("Method"));
        // Three files, the entry of the subfolder being left out by slt. The loop reads method[i]
        // by the same index, so both listings must give one value per file.
        ASSERT_EQ(enc.size(), 3);
        for (int i = 0; i < enc.size(); ++i) {
            EXPECT_EQ(enc[i], c.encrypted ? "+" : "-");
            // Either method will do: content that does not shrink may be stored as it is.
            EXPECT_TRUE(method[i].contains("Deflate") || method[i].contains("Store")) << method[i].toStdString();
            // 7z names the cipher in the method, so this also tells the traditional encryption
            // from AES, which "Encrypted" alone would not.
            EXPECT_EQ(method[i].contains("ZipCrypto"), c.encrypted) << method[i].toStdString();
        }

        const QString by7z = fs(QStringLiteral("by7z%1").arg(n));
        // 7z unpacks first: a mistake shared by our writer and our reader would still pass a round
        // trip through our own code alone.
        const tooltest::Run x =
            tooltest::run(QStringLiteral("7z"),
                          {QStringLiteral("x"), QStringLiteral("-p") + c.password, QStringLiteral("-o") + by7z, zip});
        ASSERT_EQ(x.exitCode, 0) << x.out.toStdString();
        expectFiles(QStringLiteral("by7z%1").arg(n), files);

        // Our own extraction, into a folder given with a trailing "\" as stored paths write it.
        ASSERT_TRUE(DAV_EVI::ExtractArchive(fs(QStringLiteral("back%1").arg(n)) + u'\\', zip, c.password));
        expectFiles(QStringLiteral("back%1").arg(n), files);
        EXPECT_EQ(boxes(), 0);
        ++n;
    }
}

TEST_F(ZipArchiveTest, ReadsArchivesOf7zWithTraditionalAndAesEncryption)
{
    const auto files = makeSource(QStringLiteral("src"));
    // mid(5) below cuts off "-mem=", which leaves "ZipCrypto" and "AES256" to name the archive and
    // the folder of each pass.
    const QStringList methods = {QStringLiteral("-mem=ZipCrypto"), QStringLiteral("-mem=AES256")};
    for (const QString& m : methods) {
        SCOPED_TRACE(m.toStdString());
        const QString zip = fs(QStringLiteral("7z%1.zip").arg(m.mid(5)));
        // Runs inside src and packs ".", so the stored names carry no "src/" in front and match
        // the map. The zip lies outside that folder and cannot pack itself.
        const tooltest::Run a = tooltest::run(QStringLiteral("7z"),
                                              {QStringLiteral("a"), QStringLiteral("-tzip"), m,
                                               QStringLiteral("-p") + kPassword, zip, QStringLiteral(".")},
                                              fs(QStringLiteral("src")));
        ASSERT_EQ(a.exitCode, 0) << a.out.toStdString();
        const QString dest = QStringLiteral("x%1").arg(m.mid(5));
        ASSERT_TRUE(DAV_EVI::ExtractArchive(fs(dest), zip, kPassword));
        expectFiles(dest, files);
    }
    EXPECT_EQ(boxes(), 0);
}

TEST_F(ZipArchiveTest, ExtractArchiveAlsoUnpacksLha)
{
    const auto files = makeSource(QStringLiteral("src"));
    std::vector<archive::Item> items;
    ASSERT_TRUE(archive::collectSources(fs(QStringLiteral("src/*")), items).ok);
    const QString lzh = fs(QStringLiteral("bundle.lzh"));
    // Written by our own LHA writer, so this shows that writer and reader agree, not that another
    // tool can read the file.
    ASSERT_TRUE(archive::writeLha(lzh, items).ok);
    ASSERT_TRUE(DAV_EVI::ExtractArchive(fs(QStringLiteral("x")), lzh, QString()));
    expectFiles(QStringLiteral("x"), files);
}

TEST_F(ZipArchiveTest, WrongPasswordGivesOneReadableReport)
{
    makeSource(QStringLiteral("src"));
    const QString zip = fs(QStringLiteral("a.zip"));
    ASSERT_TRUE(DAV_EVI::CreateZipArchive(fs(QStringLiteral("src/*")), zip, kPassword));
    for (const QString& wrong : {QStringLiteral("Wrong1234567890ab"), QString()}) {
        // Clears the box of the previous pass; the count of one and front() below would otherwise
        // refer to it.
        ui::script::reset();
        EXPECT_FALSE(DAV_EVI::ExtractArchive(fs(QStringLiteral("x")), zip, wrong));
        ASSERT_EQ(boxes(), 1);
        const ui::Shown& box = ui::script::shown().front();
        // Just the word is matched: by chance a wrong password can pass the check byte and bring
        // the other report, which contains the word too.
        EXPECT_TRUE(box.prompt.contains(QStringLiteral("パスワード"))) << box.prompt.toStdString();
        EXPECT_EQ(box.buttons, ui::vbOKOnly);
    }
}

// A wrong password that passes the one-byte check of the first encrypted entry of
// the zip at path: the key schedule of the traditional zip encryption run over its
// encryption header, candidates tried in a fixed order. Empty when none of them does.
QString collidingPassword(const QByteArray& zip, const QString& right)
{
    // The first local header of an encrypted file: its time's high byte is the check
    // byte (the CRC follows the data), its encryption header follows the name.
    qsizetype at = 0;
    // Steps on by one byte after an unencrypted entry. The bound of 30 is the fixed part of a
    // local header, so the fields read below lie inside the data.
    for (;; ++at) {
        at = zip.indexOf(QByteArray("PK\x03\x04", 4), at);
        if (at < 0 || at + 30 > zip.size()) return QString();
        if (static_cast<unsigned char>(zip[at + 6]) & 1) break;
    }
    // Little-endian: the bytes 34 12 give 0x1234. The casts keep bytes from 0x80 up from being
    // sign-extended.
    const auto u16 = [&](qsizetype i) {
        return static_cast<unsigned>(static_cast<unsigned char>(zip[i]) |
                                     (static_cast<unsigned char>(zip[i + 1]) << 8));
    };
    // Holds for entries whose CRC follows the data; for others the check byte is the high byte of
    // the CRC.
    const unsigned char check = static_cast<unsigned char>(u16(at + 10) >> 8);
    // The extra field lies between name and encryption header, hence both lengths. With
    // "012_1.txt" at offset 0 and no extra field the header starts at 30 + 9 + 0 = 39.
    const QByteArray head = zip.mid(at + 30 + u16(at + 26) + u16(at + 28), 12);
    // One byte of CRC-32 without the inversion at start and end, as the cipher needs it; a
    // ready-made CRC function that inverts would give other keys.
    const auto crcStep = [](std::uint32_t crc, unsigned char b) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        return crc;
    };
    // About one candidate in 256 passes a one-byte check, so the search normally ends after a few
    // hundred tries.
    for (int i = 0; i < 1000000; ++i) {
        const QString candidate = QStringLiteral("Wrong%1").arg(i);
        if (candidate == right) continue;
        // The format's starting keys, set anew for each candidate because update changes them.
        std::uint32_t k0 = 0x12345678u, k1 = 0x23456789u, k2 = 0x34567890u;
        // The order matters: k1 takes the low byte of the new k0, and k2 the top byte of the new
        // k1. The arithmetic has to wrap at 32 bits.
        const auto update = [&](unsigned char plain) {
            k0 = crcStep(k0, plain);
            k1 = (k1 + (k0 & 0xFF)) * 134775813u + 1;
            k2 = crcStep(k2, static_cast<unsigned char>(k1 >> 24));
        };
        for (char c : candidate.toUtf8()) update(static_cast<unsigned char>(c));
        unsigned char plain = 0;
        for (char c : head) {
            // The key stream byte comes from the low half of k2. The product stays within 32 bits,
            // as t is at most 0xFFFF. The keys then advance with the decrypted byte, not the
            // encrypted one.
            const std::uint32_t t = (k2 & 0xFFFFu) | 2u;
            plain = static_cast<unsigned char>(c) ^ static_cast<unsigned char>((t * (t ^ 1)) >> 8);
            update(plain);
        }
        // After the loop plain holds the last of the 12 header bytes, the one that is checked; the
        // earlier ones only stir the keys.
        if (plain == check) return candidate;
    }
    return QString();
}

TEST_F(ZipArchiveTest, WrongPasswordThatPassesTheCheckByteIsNotCalledDamagedOnly)
{
    makeSource(QStringLiteral("src"));
    const QString zip = fs(QStringLiteral("a.zip"));
    ASSERT_TRUE(DAV_EVI::CreateZipArchive(fs(QStringLiteral("src/*")), zip, kPassword));
    // Has to be searched in this very archive: which passwords collide depends on its encryption
    // header.
    const QString wrong = collidingPassword(readBytes(zip), kPassword);
    ASSERT_FALSE(wrong.isEmpty());
    // Through each reader of the data: the extraction, one member, the check.
    EXPECT_FALSE(DAV_EVI::ExtractArchive(fs(QStringLiteral("x")), zip, wrong));
    ASSERT_EQ(boxes(), 1);
    const QString prompt = ui::script::shown().front().prompt;
    EXPECT_TRUE(prompt.contains(QStringLiteral("パスワードが正しくないか、書庫のデータが壊れています。")))
        << prompt.toStdString();
    // Data decrypted with the wrong keys must not stay behind under the file's name.
    EXPECT_FALSE(QFileInfo::exists(fs(QStringLiteral("x/012_1.txt"))));

    // The password is known to pass for the first encrypted entry alone. Another member may
    // already fail at its own check byte, so only the word common to both reports is expected.
    for (const char* member : {"012_1.txt", "標準宅地.txt"}) {
        const archive::Result one =
            archive::extractMember(zip, QString::fromUtf8(member), fs(QStringLiteral("one.txt")), wrong);
        EXPECT_FALSE(one.ok);
        EXPECT_TRUE(one.report.contains(QStringLiteral("パスワード"))) << one.report.toStdString();
    }
    // The right password still reads it whole.
    ASSERT_TRUE(DAV_EVI::ExtractArchive(fs(QStringLiteral("y")), zip, kPassword));
    // Still the one box from the first extraction: extractMember answers through its Result, and
    // the good extraction shows nothing.
    EXPECT_EQ(boxes(), 1);
}

TEST_F(ZipArchiveTest, MissingArchiveOrSourceFails)
{
    EXPECT_FALSE(DAV_EVI::ExtractArchive(fs(QStringLiteral("x")), QString(), kPassword));
    EXPECT_FALSE(DAV_EVI::ExtractArchive(fs(QStringLiteral("x")), fs(QStringLiteral("none.zip")), kPassword));
    EXPECT_EQ(boxes(), 0);  // no archiver ran

    // Unlike a missing archive, a pattern that matches no file does bring a box, and no empty zip
    // is left behind.
    EXPECT_FALSE(
        DAV_EVI::CreateZipArchive(fs(QStringLiteral("nothing/*.txt")), fs(QStringLiteral("a.zip")), kPassword));
    EXPECT_EQ(boxes(), 1);
    EXPECT_FALSE(QFile::exists(fs(QStringLiteral("a.zip"))));
}

TEST_F(ZipArchiveTest, ExtractionReplacesExistingFilesAndAddingKeepsOtherEntries)
{
    writeBytes(fs(QStringLiteral("one.txt")), "first");
    writeBytes(fs(QStringLiteral("two.txt")), "second");
    const QString zip = fs(QStringLiteral("a.zip"));
    ASSERT_TRUE(DAV_EVI::CreateZipArchive(fs(QStringLiteral("one.txt")), zip, kPassword));
    ASSERT_TRUE(DAV_EVI::CreateZipArchive(fs(QStringLiteral("two.txt")), zip, kPassword));

    // Longer than "first" on purpose: overwriting without truncating would leave "firstontent that
    // is longer".
    writeBytes(fs(QStringLiteral("x/one.txt")), "old content that is longer");
    ASSERT_TRUE(DAV_EVI::ExtractArchive(fs(QStringLiteral("x")), zip, kPassword));
    EXPECT_EQ(readBytes(fs(QStringLiteral("x/one.txt"))), "first");
    EXPECT_EQ(readBytes(fs(QStringLiteral("x/two.txt"))), "second");
    EXPECT_EQ(boxes(), 0);
}

TEST_F(ZipArchiveTest, AcceptsCodePage932NamesWithoutUtf8Flag)
{
    const QString zip = fs(QStringLiteral("cp.zip"));
    // In code page 932 the second byte of "ソ" is 0x5C, the backslash. Treating backslashes as
    // separators before decoding would split the name. The second member sets the UTF-8 flag, so
    // both kinds stand in one archive.
    ASSERT_TRUE(writeBytes(zip, zipbuild::build({{text::toCp932(u"標準宅地ソ.txt"), "sjis", false, false},
                                                 {QStringLiteral("価格.txt").toUtf8(), "utf8", true, false}})));
    ASSERT_TRUE(DAV_EVI::ExtractArchive(fs(QStringLiteral("x")), zip, QString()));
    EXPECT_EQ(readBytes(fs(QStringLiteral("x/標準宅地ソ.txt"))), "sjis");
    EXPECT_EQ(readBytes(fs(QStringLiteral("x/価格.txt"))), "utf8");
}

TEST_F(ZipArchiveTest, RefusesEntriesThatLeaveTheDestination)
{
    struct Case {
        const char* what;
        zipbuild::Member bad;
    };
    // From in/dest both parent steps lead to in/evil.txt: the second goes down into sub and then
    // up twice. The link's content, /etc, is its target.
    const Case cases[] = {
        {"parent step", {"../evil.txt", "x"}},   {"parent step with backslash", {"sub\\..\\..\\evil.txt", "x"}},
        {"absolute", {"/tmp/evil.txt", "x"}},    {"drive letter", {"C:/evil.txt", "x"}},
        {"link", {"link", "/etc", false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::script::reset();
        const QString zip = fs(QStringLiteral("evil.zip"));
        // A harmless entry first: it must not be written either.
        ASSERT_TRUE(writeBytes(zip, zipbuild::build({{"good.txt", "fine"}, c.bad})));
        const QString dest = fs(QStringLiteral("in/dest"));
        // Starts each case with no destination, so a file found afterwards can only come from this
        // extraction.
        QDir(fs(QStringLiteral("in"))).removeRecursively();
        EXPECT_FALSE(DAV_EVI::ExtractArchive(dest, zip, QString()));
        EXPECT_EQ(boxes(), 1);
        EXPECT_FALSE(QFile::exists(fs(QStringLiteral("in/evil.txt"))));
        EXPECT_FALSE(QFile::exists(dest + QStringLiteral("/good.txt")));
        // Asks about the link itself; an existence check would follow it to its target.
        EXPECT_FALSE(QFileInfo(dest + QStringLiteral("/link")).isSymLink());
    }
}

TEST_F(ZipArchiveTest, QuoteArgumentDoublesQuotes)
{
    // A backslash is no escape here: the trailing one stays single in front of the closing quote,
    // and only quotes are doubled. An empty argument still gives a pair of quotes and so keeps its
    // place.
    EXPECT_EQ(DAV_EVI::QuoteArgument(QStringLiteral("C:\\a b\\")), QStringLiteral("\"C:\\a b\\\""));
    EXPECT_EQ(DAV_EVI::QuoteArgument(QStringLiteral("say \"hi\"")), QStringLiteral("\"say \"\"hi\"\"\""));
    EXPECT_EQ(DAV_EVI::QuoteArgument(QString()), QStringLiteral("\"\""));
}

TEST_F(ZipArchiveTest, CommandLineTheArchiverCannotReadIsReported)
{
    // The 7z type and the delete command are valid for 7z itself but refused here, each with a box
    // of its own.
    EXPECT_EQ(DAV_EVI::RunSevenZip(QStringLiteral("a -t7z \"a.7z\" \"b\"")), 7);
    EXPECT_EQ(DAV_EVI::RunSevenZip(QStringLiteral("d \"a.zip\"")), 7);
    EXPECT_EQ(boxes(), 2);
    // The password of a command line never reaches the box.
    ui::script::reset();
    // The type is refused again so that a box appears. The switch stays visible in it with its
    // value masked, for the capital -P too.
    EXPECT_EQ(DAV_EVI::RunSevenZip(QStringLiteral("a -t7z -P") + kPassword + QStringLiteral(" \"a.7z\" \"b\"")), 7);
    ASSERT_EQ(ui::script::prompts().size(), 1u);
    EXPECT_FALSE(ui::script::prompts()[0].contains(kPassword));
    EXPECT_TRUE(ui::script::prompts()[0].contains(QStringLiteral("-P***")));
}

TEST_F(ZipArchiveTest, ArchivePasswordComesFromSystemSettings)
{
    // Asked before the file exists, which gives an empty password; the second answer then shows
    // that the first was not kept.
    EXPECT_EQ(DAV_EVI::ArchivePassword(), QString());
    // Two sections hold a password key: the one under [archive] counts, and the blanks around its
    // "=" are not part of the value.
    ASSERT_TRUE(
        writeBytes(path(QStringLiteral("ZkSystem.ini")),
                   text::toCp932(u"[SpreadDirect]\r\nPassword=no\r\n[archive]\r\npassword = Kx8Cm9Tc6Am4Gy4Ea\r\n")));
    EXPECT_EQ(DAV_EVI::ArchivePassword(), kPassword);
}

}  // namespace

}  // namespace zip_archives_test
