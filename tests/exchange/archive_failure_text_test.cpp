// A damaged exchange archive is told in Japanese: what the damage amounts to, never
// the archive library's own English.

#include "exchange_fixture.h"

#include "common/settings_files.h"
#include "exchange/exchange_archives.h"
#include "platform/archive/archive.h"

#include <QRegularExpression>

namespace archive_failure_text_test {

using namespace exchangetest;

// The box's text without the lines that name a path: what is left is the system's
// own wording.
QString wordingOf(const QString& prompt)
{
    // Runs of CR and LF count as one break, so blank lines vanish. A path always has a slash,
    // which is how its line is recognised and dropped.
    QStringList kept;
    for (const QString& line : prompt.split(QRegularExpression(QStringLiteral("[\r\n]+"))))
        if (!line.contains(u'/')) kept << line;
    // The file name is cut out too, with or without its ending, because its Latin letters would
    // trip the search for English made on the result.
    return kept.join(u'\n').remove(QRegularExpression(QStringLiteral("012_h(\\.txt|\\.zip)?")));
}

class ArchiveFailureTextTest : public ExchangeTest {
protected:
    void SetUp() override
    {
        ExchangeTest::SetUp();
        // The export takes its zip password from this key, so it has to be in the ini before
        // goodArchive packs anything.
        ZkGlobal::WriteIniString(QStringLiteral("Archive"), QStringLiteral("Password"),
                                 path(QStringLiteral("ZkSystem.ini")), QStringLiteral("Zx81Pq47Lm29Rt05K"));
    }

    // A good exchange archive <place>/012_h.zip, as the export writes it.
    QByteArray goodArchive(const QString& place)
    {
        // EXPECT instead of ASSERT, since ASSERT can only leave a function that returns void and
        // this one returns the bytes.
        EXPECT_TRUE(exchange::PrepareWorkFolder());
        QByteArray text = text::toCp932(QStringLiteral("\"VQ2027\"|0\r\n"));
        // The 200 numbered lines give the zip enough compressed data for the test to cut and flip
        // bytes well inside it.
        for (int i = 0; i < 200; ++i) text += text::toCp932(QStringLiteral("一行の記録 %1\r\n").arg(i));
        testsupport::writeBytes(exchange::WorkFolder() + QStringLiteral("/012_h.txt"), text);
        RecordingView view;
        EXPECT_TRUE(exchange::ZipToDestination(exchange::WorkFolder(), place, QStringLiteral("012_h"), 1, view));
        return testsupport::readBytes(place + QStringLiteral("/012_h.zip"));
    }
};

TEST_F(ArchiveFailureTextTest, ADamagedArchiveIsToldInJapanese)
{
    const QString place = path(QStringLiteral("medium"));
    QDir().mkpath(place);
    const QByteArray good = goodArchive(place);
    ASSERT_GT(good.size(), 100);

    // The uncompressed size as the central directory records it, one byte more.
    QByteArray wrongSize = good;
    // The central directory comes after the member data, so searching from the end avoids a chance
    // match of the signature within that data. The uncompressed size starts at byte 24 of the
    // entry, lowest byte first.
    const int central = wrongSize.lastIndexOf(QByteArray("PK\x01\x02", 4));
    ASSERT_GT(central, 0);
    wrongSize[central + 24] = static_cast<char>(wrongSize[central + 24] + 1);
    const int local = wrongSize.indexOf(QByteArray("PK\x03\x04", 4));
    // The local header keeps the same size at byte 22, and it is changed as well so that both
    // records disagree with the real data.
    wrongSize[local + 22] = static_cast<char>(wrongSize[local + 22] + 1);

    QByteArray flipped = good;
    // Starting at 60 spares the 30-byte local header and the nine-byte name behind it, so the file
    // still begins like a zip. XOR with a value other than zero changes every byte it touches.
    for (int i = 60; i < flipped.size() / 2; i += 7) flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);

    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"not an archive", QByteArray("This is not an archive at all, only a line of text.\r\n").repeated(20)},
        {"cut in the middle", good.left(good.size() / 2)},
        {"a size that does not match", wrongSize},
        {"damaged data", flipped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(testsupport::writeBytes(place + QStringLiteral("/012_h.zip"), c.bytes));
        // Clears the boxes of the case before, so the count below is for this archive alone.
        ui::script::reset();
        RecordingView view;
        EXPECT_FALSE(exchange::UnzipFromSource(place, QStringLiteral("012_h"), view));
        // One box per failure; it is an ASSERT because the next line reads element 0.
        ASSERT_EQ(ui::script::prompts().size(), 1u);
        const QString prompt = ui::script::prompts()[0];
        EXPECT_TRUE(prompt.startsWith(QStringLiteral("圧縮ファイルを読み込めませんでした。"))) << prompt.toStdString();
        const QString wording = wordingOf(prompt);
        // A single Latin letter left here means that library text reached the user.
        EXPECT_FALSE(wording.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << prompt.toStdString();
    }
}

// The reasons the archive layer gives for the library's messages, each in Japanese.
TEST_F(ArchiveFailureTextTest, EveryLibraryMessageHasAJapaneseReason)
{
    // The empty message is in the list as well: a failure without any text must still get a
    // reason.
    for (const char* message :
         {"Unrecognized archive format", "ZIP uncompressed data is wrong size (read 10, expected 11)",
          "Truncated ZIP file data", "ZIP bad CRC: 0x1 should be 0x2", "Incorrect passphrase", "Damaged tar archive",
          "Encryption is not supported", "Failed to open 'x'", ""}) {
        const QString reason = archive::ArchiveErrorReason(QString::fromUtf8(message), 0);
        EXPECT_FALSE(reason.isEmpty()) << message;
        EXPECT_FALSE(reason.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))))
            << message << " → " << reason.toStdString();
    }
}

}  // namespace archive_failure_text_test
