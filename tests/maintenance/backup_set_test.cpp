// The backup set's own rules: the manifest's bytes, how a reader takes the piece
// count, the room a destination needs, and the kinds of set.

#include "maintenance_fixture.h"

#include "maintenance/backup_set.h"

#include <QProcess>

namespace backup_set_test {

namespace {

using namespace kelst::backup;

// Calls the backup set's functions directly on small hand-worked inputs and compares what they
// return. The writer ManifestBytes is held to exact bytes, then to an outside iconv process, and
// last to the reader ManifestPieceCount, which must get back the count the writer put in. RoomFor
// and KindOf stand apart from these; KindOf builds its folders from the paths in the shared
// kelst::State(), so its test sets them before the first call.
TEST(BackupManifest, FourCrLfLinesInCodePage932)
{
    // Written by hand from the layout: "FileType = ラドミアバックアップファイル" in
    // code page 932.
    QByteArray expected = "AppTitle = kelst\r\nAppVersion = 2025.11.1\r\nFileType = ";
    // Raw hex keeps the expected bytes independent of this source file's encoding and of the
    // conversion being tested.
    expected += QByteArray::fromHex("83898368837E8341836F8362834E834183628376837483408343838B");
    expected += "\r\nBackUpDiskCount = 1\r\n";
    EXPECT_EQ(ManifestBytes(QStringLiteral("kelst"), QStringLiteral("2025.11.1"), 1), expected);
    EXPECT_TRUE(
        ManifestBytes(QStringLiteral("kelst"), QStringLiteral("1.2.30"), 12).contains("AppVersion = 1.2.30\r\n"));
    EXPECT_TRUE(
        ManifestBytes(QStringLiteral("kelst"), QStringLiteral("1.2.30"), 12).endsWith("BackUpDiskCount = 12\r\n"));
}

TEST(BackupManifest, IconvReadsTheFileTypeLine)
{
    const QByteArray bytes = ManifestBytes(QStringLiteral("kelst"), QStringLiteral("2025.11.1"), 1);
    QProcess p;
    p.start(QStringLiteral("iconv"),
            {QStringLiteral("-f"), QStringLiteral("CP932"), QStringLiteral("-t"), QStringLiteral("UTF-8")});
    // iconv must be installed where the tests run: without it the test fails here, it is not
    // skipped.
    ASSERT_TRUE(p.waitForStarted());
    p.write(bytes);
    // iconv reads its input to the end, so with the channel left open it would keep waiting and
    // waitForFinished would time out.
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished());
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput())
                    .contains(QStringLiteral("FileType = ラドミアバックアップファイル\r\n")));
}

TEST(BackupManifest, ReaderTakesTheNumberAfterTheFirstEqualsOfLineFour)
{
    struct Case {
        const char* fourth;
        // Empty means the line has no equals sign to read after; 0 means there is one but no
        // number follows it.
        std::optional<std::int32_t> count;
    };
    // The name before the sign is not checked and a second sign ends the number, hence 2 for "A =
    // 2 = 5". Fractions round half to even: 2.5 gives 2, 3.5 gives 4.
    const Case cases[] = {
        {"BackUpDiskCount = 1", 1},
        {"BackUpDiskCount =3", 3},
        {"BackUpDiskCount 3", std::nullopt},
        {"BackUpDiskCount = x", 0},
        {"BackUpDiskCount =   7 pieces", 7},
        {"BackUpDiskCount = 2.5", 2},
        {"BackUpDiskCount = 3.5", 4},
        {"A = 2 = 5", 2},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const QByteArray bytes = QByteArray("AppTitle = a\r\nAppVersion = 1\r\nFileType = t\r\n") + c.fourth + "\r\n";
        EXPECT_EQ(ManifestPieceCount(bytes), c.count) << c.fourth;
    }
    // Lines 1 to 3 are not examined; lines may end in LF alone.
    EXPECT_EQ(ManifestPieceCount("x\ny\nz\nBackUpDiskCount = 2\n"), 2);
    // Fewer than four lines: no manifest.
    EXPECT_EQ(ManifestPieceCount("AppTitle = a\r\nAppVersion = 1\r\nBackUpDiskCount = 1\r\n"), std::nullopt);
    EXPECT_EQ(ManifestPieceCount(ManifestBytes(QStringLiteral("kelst"), QStringLiteral("2025.11.1"), 1)), 1);
}

TEST(BackupRoom, PieceSizeIsNineTenthsOfTheFreeSpaceAndMustExceedTheArchive)
{
    struct Case {
        std::int64_t archive;
        double free;
        bool fits;
        std::int64_t neededMB;
    };
    // With 5,500,000 free the piece is 4,950,000, so an archive of 4,949,999 fits by one byte. The
    // 0 in the fitting rows is a filler that is never compared.
    const Case cases[] = {
        {5000000, 5500000, false, 6},                    // piece 4,950,000 < archive; 4.77 MB → 5, plus 1
        {4950000, 5500000, false, 6},                    // piece equal to the archive is not enough
        {4949999, 5500000, true, 0},  {0, 0, false, 1},  // nothing measurable: never fits
        {100, 1000, true, 0},
    };
    for (const Case& c : cases) {
        const Room r = RoomFor(c.archive, c.free);
        EXPECT_EQ(r.fits, c.fits) << c.archive << " " << c.free;
        if (!c.fits) {
            EXPECT_EQ(r.neededMB, c.neededMB) << c.archive;
        }
    }
    EXPECT_EQ(RoomFor(1048576 * 2 + 524288, 0).neededMB, 3);  // 2.5 → 2 (half to even) + 1
    EXPECT_EQ(RoomFor(1048576 * 3 + 524288, 0).neededMB, 5);  // 3.5 → 4 + 1
    EXPECT_DOUBLE_EQ(RoomFor(5000000, 5500000).pieceSize, 4950000.0);
}

TEST(BackupKinds, FolderBaseNameAndCaptionByKind)
{
    kelst::State().DataFolder = QStringLiteral("/d/DATA");
    kelst::State().MasterFolder = QStringLiteral("/d/MST");
    // The number 12 is padded to four digits in this folder; the same 12 passed for MST below
    // leaves no trace in its path.
    const auto file = KindOf(QStringLiteral("KL_FILE"), 12);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->folder, QStringLiteral("/d/DATA/0012/"));
    EXPECT_EQ(file->baseName, QStringLiteral("Zk_Kl_Bk"));
    const auto mst = KindOf(QStringLiteral("MST"), 12);
    ASSERT_TRUE(mst);
    EXPECT_EQ(mst->folder, QStringLiteral("/d/MST/"));
    EXPECT_EQ(mst->baseName, QStringLiteral("Zk_Kl_Mst_Bk"));
    EXPECT_EQ(mst->caption, QStringLiteral("事例マスタ"));
    EXPECT_EQ(KindOf(QStringLiteral("CODE"), 0)->caption, QStringLiteral("国土交通省　事例コード"));
    EXPECT_EQ(KindOf(QStringLiteral("CODE_VQ"), 0)->baseName, QStringLiteral("Zk_Kl_CODEKL_Bk"));
    EXPECT_FALSE(KindOf(QStringLiteral("OTHER"), 1));
    EXPECT_EQ(PieceName(QStringLiteral("Zk_Kl_Bk"), 0), QStringLiteral("Zk_Kl_Bk.000"));
    EXPECT_EQ(PieceName(QStringLiteral("Zk_Kl_Bk"), 12), QStringLiteral("Zk_Kl_Bk.012"));
}

}  // namespace

}  // namespace backup_set_test
