// Zip archives written by the archive layer, checked with 7-Zip and Info-ZIP's unzip,
// and zip archives of other tools (bsdtar, Info-ZIP's zip, bytes laid out by hand)
// read back.

#include "archive_tools.h"
#include "platform/archive/archive.h"
#include "platform/text/cp932.h"
#include "zip_builder.h"

#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zip_test {

namespace {

using testsupport::readBytes;
using testsupport::writeBytes;

const QString kPassword = QStringLiteral("Kx7Qm2Vr9Tb4Lw8Zc");

class ZipTest : public testsupport::PlatformTest {
protected:
    // Writes the files under src/ and packs them into name; returns the archive path.
    QString pack(const QString& name, const std::vector<std::pair<QString, QByteArray>>& files, const QString& password)
    {
        std::vector<archive::Item> items;
        for (const auto& [file, content] : files) {
            const QString at = path(QStringLiteral("src/") + file);
            EXPECT_TRUE(writeBytes(at, content));
            items.push_back({at, file, false});
        }
        const QString zip = path(name);
        const archive::Result r = archive::writeZip(zip, items, password);
        EXPECT_TRUE(r.ok) << r.report.toStdString();
        return zip;
    }

    // 7-Zip's test of the archive: its exit code and what it printed.
    static tooltest::Run sevenZipTest(const QString& zip, const QString& password)
    {
        return tooltest::run(QStringLiteral("7z"), {QStringLiteral("t"), QStringLiteral("-p") + password, zip});
    }

    // The values of one field of 7-Zip's technical listing, one per file entry.
    static QList<QByteArray> listed(const QString& zip, const QByteArray& field)
    {
        const tooltest::Run r = tooltest::run(QStringLiteral("7z"), {QStringLiteral("l"), QStringLiteral("-slt"), zip});
        QList<QByteArray> values;
        bool entries = false;
        for (const QByteArray& line : r.out.split('\n')) {
            if (line.startsWith("----------")) entries = true;
            if (entries && line.startsWith(field + " = ")) values << line.mid(field.size() + 3).trimmed();
        }
        return values;
    }
};

TEST_F(ZipTest, ArchiveEndsAtItsEndRecordAndToolsTestItWithoutWarning)
{
    for (const QString& password : {QString(), kPassword}) {
        SCOPED_TRACE(password.toStdString());
        const QString zip = pack(QStringLiteral("one%1.zip").arg(password.size()),
                                 {{QStringLiteral("one.txt"), tooltest::records(3000, 1)}}, password);
        const QByteArray bytes = readBytes(zip);
        // A one-file archive is small, and the end record (22 bytes, no comment) is its last part.
        EXPECT_LT(bytes.size(), 2000);
        ASSERT_GE(bytes.size(), 22);
        EXPECT_EQ(bytes.mid(bytes.size() - 22, 4), QByteArray("PK\x05\x06"));

        const tooltest::Run t = sevenZipTest(zip, password);
        EXPECT_EQ(t.exitCode, 0) << t.out.toStdString();
        EXPECT_TRUE(t.out.contains("Everything is Ok")) << t.out.toStdString();
        EXPECT_FALSE(t.out.toLower().contains("warning")) << t.out.toStdString();

        const tooltest::Run u =
            tooltest::run(QStringLiteral("unzip"), {QStringLiteral("-t"), QStringLiteral("-P"), password, zip});
        EXPECT_EQ(u.exitCode, 0) << u.out.toStdString();
        EXPECT_TRUE(u.out.contains("No errors detected")) << u.out.toStdString();
    }
}

// Files larger than the writer's buffers, compressible and not, come back whole.
TEST_F(ZipTest, LargeFilesRoundTripThrough7z)
{
    const QByteArray text = tooltest::records(1100000, 2);
    const QByteArray noise = tooltest::noise(300000, 3);
    const QString zip = pack(QStringLiteral("large.zip"),
                             {{QStringLiteral("big.txt"), text}, {QStringLiteral("noise.bin"), noise}}, kPassword);
    EXPECT_LT(readBytes(zip).size(), text.size() / 2 + noise.size() + 1000);
    const QString out = path(QStringLiteral("by7z"));
    const tooltest::Run x = tooltest::run(
        QStringLiteral("7z"), {QStringLiteral("x"), QStringLiteral("-p") + kPassword, QStringLiteral("-o") + out, zip});
    ASSERT_EQ(x.exitCode, 0) << x.out.toStdString();
    EXPECT_EQ(readBytes(out + QStringLiteral("/big.txt")), text);
    EXPECT_EQ(readBytes(out + QStringLiteral("/noise.bin")), noise);
}

// An empty file is encrypted like any other: 7-Zip lists it as encrypted and its
// check refuses a wrong password; both tools unpack it with the right one.
TEST_F(ZipTest, EmptyFileWithPasswordIsEncrypted)
{
    const QString zip =
        pack(QStringLiteral("empty.zip"),
             {{QStringLiteral("empty.txt"), QByteArray()}, {QStringLiteral("full.txt"), "content"}}, kPassword);
    EXPECT_EQ(listed(zip, "Path"), (QList<QByteArray>{"empty.txt", "full.txt"}));
    EXPECT_EQ(listed(zip, "Encrypted"), (QList<QByteArray>{"+", "+"}));
    EXPECT_EQ(listed(zip, "Size"), (QList<QByteArray>{"0", "7"}));

    const tooltest::Run right = sevenZipTest(zip, kPassword);
    EXPECT_TRUE(right.out.contains("Everything is Ok")) << right.out.toStdString();
    EXPECT_FALSE(right.out.toLower().contains("warning")) << right.out.toStdString();

    // Only the empty entry in an archive of its own: a wrong password must fail there too.
    const QString alone = pack(QStringLiteral("alone.zip"), {{QStringLiteral("empty.txt"), QByteArray()}}, kPassword);
    const tooltest::Run wrong = sevenZipTest(alone, QStringLiteral("wrong-password"));
    EXPECT_NE(wrong.exitCode, 0) << wrong.out.toStdString();
    EXPECT_TRUE(wrong.out.contains("Wrong password")) << wrong.out.toStdString();

    const QString out = path(QStringLiteral("unzipped"));
    const tooltest::Run u = tooltest::run(QStringLiteral("unzip"), {QStringLiteral("-q"), QStringLiteral("-P"),
                                                                    kPassword, zip, QStringLiteral("-d"), out});
    ASSERT_EQ(u.exitCode, 0) << u.out.toStdString();
    EXPECT_TRUE(QFileInfo(out + QStringLiteral("/empty.txt")).isFile());
    EXPECT_EQ(readBytes(out + QStringLiteral("/full.txt")), QByteArray("content"));

    ASSERT_TRUE(archive::extract(zip, path(QStringLiteral("ours")), kPassword).ok);
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("ours/empty.txt"))).isFile());
    EXPECT_EQ(readBytes(path(QStringLiteral("ours/empty.txt"))), QByteArray());
    EXPECT_EQ(readBytes(path(QStringLiteral("ours/full.txt"))), QByteArray("content"));
    EXPECT_FALSE(archive::extract(zip, path(QStringLiteral("bad")), QStringLiteral("wrong-password")).ok);
}

// Adding to an archive keeps its other entries, folders and Japanese names included,
// and what comes out is still an archive without trailing bytes.
TEST_F(ZipTest, AddingKeepsEntriesAndTheArchiveStaysClean)
{
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("src/フォルダ"))));
    const QString zip =
        pack(QStringLiteral("add.zip"), {{QStringLiteral("フォルダ/標準宅地.txt"), "first"}}, kPassword);
    ASSERT_TRUE(
        archive::writeZip(zip, {{path(QStringLiteral("src/フォルダ")), QStringLiteral("フォルダ"), true}}, kPassword)
            .ok);
    ASSERT_TRUE(writeBytes(path(QStringLiteral("src/b.txt")), "second"));
    ASSERT_TRUE(
        archive::writeZip(zip, {{path(QStringLiteral("src/b.txt")), QStringLiteral("b.txt"), false}}, kPassword).ok);

    const tooltest::Run t = sevenZipTest(zip, kPassword);
    EXPECT_TRUE(t.out.contains("Everything is Ok")) << t.out.toStdString();
    EXPECT_FALSE(t.out.toLower().contains("warning")) << t.out.toStdString();
    const QString by7z = path(QStringLiteral("by7z"));
    const tooltest::Run x = tooltest::run(QStringLiteral("7z"), {QStringLiteral("x"), QStringLiteral("-p") + kPassword,
                                                                 QStringLiteral("-o") + by7z, zip});
    ASSERT_EQ(x.exitCode, 0) << x.out.toStdString();
    EXPECT_EQ(readBytes(by7z + QStringLiteral("/フォルダ/標準宅地.txt")), QByteArray("first"));
    EXPECT_EQ(readBytes(by7z + QStringLiteral("/b.txt")), QByteArray("second"));
}

// bsdtar writes the folder it packs as a "./" entry, and every name under it.
TEST_F(ZipTest, ReadsArchiveWithDotSlashEntry)
{
    ASSERT_TRUE(writeBytes(path(QStringLiteral("tree/sub/012_1.txt")), "one"));
    ASSERT_TRUE(writeBytes(path(QStringLiteral("tree/top.txt")), "top"));
    const QString zip = path(QStringLiteral("bsd.zip"));
    const tooltest::Run b = tooltest::run(
        QStringLiteral("bsdtar"),
        {QStringLiteral("--format"), QStringLiteral("zip"), QStringLiteral("-cf"), zip, QStringLiteral(".")},
        path(QStringLiteral("tree")));
    ASSERT_EQ(b.exitCode, 0) << b.out.toStdString();
    std::vector<archive::Entry> entries;
    ASSERT_TRUE(archive::list(zip, entries).ok);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front().name, QStringLiteral("./"));  // what the fixture is about

    const archive::Result r = archive::extract(zip, path(QStringLiteral("out")), QString());
    ASSERT_TRUE(r.ok) << r.report.toStdString();
    EXPECT_EQ(readBytes(path(QStringLiteral("out/sub/012_1.txt"))), QByteArray("one"));
    EXPECT_EQ(readBytes(path(QStringLiteral("out/top.txt"))), QByteArray("top"));

    const archive::Result m =
        archive::extractMember(zip, QStringLiteral("012_1.TXT"), path(QStringLiteral("member.txt")), QString());
    ASSERT_TRUE(m.ok) << m.report.toStdString();
    EXPECT_EQ(readBytes(path(QStringLiteral("member.txt"))), QByteArray("one"));
}

// Info-ZIP's zip on Linux writes UTF-8 names without the UTF-8 flag.
TEST_F(ZipTest, ReadsUnflaggedUtf8NamesOfInfoZip)
{
    ASSERT_TRUE(writeBytes(path(QStringLiteral("tree/価格.txt")), "price"));
    ASSERT_TRUE(writeBytes(path(QStringLiteral("tree/標準宅地ソ.txt")), "site"));
    const QString zip = path(QStringLiteral("info.zip"));
    const tooltest::Run z =
        tooltest::run(QStringLiteral("zip"),
                      {QStringLiteral("-q"), zip, QStringLiteral("価格.txt"), QStringLiteral("標準宅地ソ.txt")},
                      path(QStringLiteral("tree")));
    ASSERT_EQ(z.exitCode, 0) << z.out.toStdString();
    // The general-purpose flags of the first local header: no UTF-8 flag (bit 11).
    const QByteArray bytes = readBytes(zip);
    ASSERT_GT(bytes.size(), 8);
    EXPECT_EQ(static_cast<unsigned char>(bytes[7]) & 0x08, 0);

    const archive::Result r = archive::extract(zip, path(QStringLiteral("out")), QString());
    ASSERT_TRUE(r.ok) << r.report.toStdString();
    EXPECT_EQ(readBytes(path(QStringLiteral("out/価格.txt"))), QByteArray("price"));
    EXPECT_EQ(readBytes(path(QStringLiteral("out/標準宅地ソ.txt"))), QByteArray("site"));
    EXPECT_EQ(QDir(path(QStringLiteral("out"))).entryList(QDir::Files).size(), 2);
}

struct NameCase {
    const char* what;
    QByteArray raw;
    bool utf8Flag;
    const char* expected;  // UTF-8; nullptr: the archive is refused
};

// Names from Japanese Windows (code page 932, unflagged), flagged UTF-8 and unflagged
// UTF-8 are read; a name that is neither refuses the archive, naming the entry.
TEST_F(ZipTest, EntryNamesAreCodePage932OrUtf8)
{
    const NameCase cases[] = {
        {"code page 932", text::toCp932(u"標準宅地ソ.txt"), false, "標準宅地ソ.txt"},
        {"code page 932 kana", text::toCp932(u"ｶﾅ.txt"), false, "ｶﾅ.txt"},
        {"flagged UTF-8", QByteArray("価格.txt"), true, "価格.txt"},
        {"unflagged UTF-8", QByteArray("価格.txt"), false, "価格.txt"},
        {"ASCII", QByteArray("plain.txt"), false, "plain.txt"},
        {"neither", QByteArray("bad\x81\x20\xFF.txt"), false, nullptr},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QString zip = path(QStringLiteral("names.zip"));
        ASSERT_TRUE(writeBytes(zip, zipbuild::build({{"first.txt", "1"}, {c.raw, "data", c.utf8Flag, false}})));
        const QString dest = path(QStringLiteral("out"));
        QDir(dest).removeRecursively();
        const archive::Result r = archive::extract(zip, dest, QString());
        if (c.expected) {
            ASSERT_TRUE(r.ok) << r.report.toStdString();
            EXPECT_EQ(readBytes(dest + u'/' + QString::fromUtf8(c.expected)), QByteArray("data"));
        } else {
            EXPECT_FALSE(r.ok);
            EXPECT_TRUE(r.report.contains(QStringLiteral("文字コード"))) << r.report.toStdString();
            EXPECT_TRUE(r.report.contains(QStringLiteral("bad"))) << r.report.toStdString();
            EXPECT_FALSE(r.report.contains(QStringLiteral("書庫の外"))) << r.report.toStdString();
            EXPECT_FALSE(QFile::exists(dest + QStringLiteral("/first.txt")));
        }
    }
}

// What "./" is skipped for stays refused: an empty name, a file named ".", a climb.
TEST_F(ZipTest, OnlyTheDestinationItselfIsSkipped)
{
    const zipbuild::Member refused[] = {{"", "x"}, {".", "x"}, {"./../x.txt", "x"}};
    for (const zipbuild::Member& bad : refused) {
        SCOPED_TRACE(bad.name.toStdString());
        const QString zip = path(QStringLiteral("bad.zip"));
        ASSERT_TRUE(writeBytes(zip, zipbuild::build({{"./", ""}, {"good.txt", "1"}, bad})));
        const QString dest = path(QStringLiteral("out"));
        QDir(dest).removeRecursively();
        const archive::Result r = archive::extract(zip, dest, QString());
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.report.contains(QStringLiteral("書庫の外"))) << r.report.toStdString();
        EXPECT_FALSE(QFile::exists(dest + QStringLiteral("/good.txt")));
    }
}

}  // namespace

}  // namespace zip_test
