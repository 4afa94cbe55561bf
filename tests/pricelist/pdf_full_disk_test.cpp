// The memo-price print to PDF into a folder on a disk that runs full: a PDF whose
// pages do not reach the disk whole is not put in place, the earlier file under the
// name stays as it was, and the box says the PDF could not be made, naming it and the
// full disk; nothing says it was made or that printing ended. Played on a real small
// memory file system, with the trash of that disk working or none there.

#include "grid_cells.h"
#include "pdf_text.h"
#include "pricelist_fixture.h"
#include "small_disk.h"

#include "platform/fs/files.h"
#include "pricelist/kl_prn_03.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace pdf_full_disk_test {

using testsupport::putCellText;

namespace {

using namespace pricelistfixture;

const Municipality kMinami{14, QStringLiteral("南区"), 1, QStringLiteral("第1分科会")};

class PdfFullDiskTest : public PriceListTest {
protected:
    void SetUp() override
    {
        PriceListTest::SetUp();
        writeTitle({kChuo, kMinami}, QStringLiteral("令和"), 9, QStringLiteral("鑑定一郎"), {});
        municipalityWithSites(12, QStringLiteral("中央区"), 3);
        municipalityWithSites(14, QStringLiteral("南区"), 3);
        dialog = std::make_unique<kl_prn_03>();
        dialog->load_kl_01();
        dialog->Option1[11]->setChecked(true);  // style 12
    }
    void TearDown() override
    {
        dialog.reset();
        PriceListTest::TearDown();
    }

    // Prints the ticked municipalities (the first, or both) to PDF under chosen;
    // the boxes take their default answers (いいえ to the offer to open a PDF made),
    // after the one question of files lost for good where askedFirst.
    QStringList printToPdf(const QString& chosen, bool both, bool askedFirst = false)
    {
        for (int r = 1; r <= 2; ++r)
            putCellText(dialog->vaSpread1, 1, r, r == 1 || both ? QStringLiteral("1") : QStringLiteral("0"));
        ui::script::reset();
        if (askedFirst) ui::script::answer(ui::vbYes);
        kelst::State().PdfOutputPath = chosen;
        dialog->PRN_MAIN(MduPrint_V7::kPdf, 0, false);
        QStringList out;
        for (const QString& p : ui::script::prompts()) out << p;
        return out;
    }

    std::unique_ptr<kl_prn_03> dialog;
};

int countContaining(const QStringList& prompts, const QString& text)
{
    return static_cast<int>(
        std::count_if(prompts.begin(), prompts.end(), [&](const QString& p) { return p.contains(text); }));
}

// What the disk holds besides the filler: the names of its files, the trash's aside.
QStringList filesOn(const QString& folder)
{
    QStringList out = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    out.removeAll(QStringLiteral(".filler"));
    out.removeAll(QStringLiteral(".Trash-0"));
    return out;
}

struct Case {
    const char* name;
    bool both;       // two PDFs, one a municipality
    bool firstFits;  // room for the first PDF but not the second
    bool trash;      // the disk's own trash takes the earlier files
};

TEST_F(PdfFullDiskTest, APdfNotWrittenWholeLeavesTheEarlierFileAndSaysWhy)
{
    // The length of each PDF, as written where there is room.
    const QString roomy = path(QStringLiteral("roomy/list.pdf"));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("roomy"))));
    printToPdf(roomy, true);
    const qint64 chuoLength = QFileInfo(path(QStringLiteral("roomy/list_012.pdf"))).size();
    const qint64 minamiLength = QFileInfo(path(QStringLiteral("roomy/list_014.pdf"))).size();
    ASSERT_GT(chuoLength, 16 * 1024);
    ASSERT_GT(minamiLength, 16 * 1024);

    const Case cases[] = {
        {"one PDF, no room, the trash works", false, false, true},
        {"one PDF, no room, no trash (はい)", false, false, false},
        {"two PDFs, room for the first, the trash works", true, true, true},
        {"two PDFs, room for the first, no trash (はい)", true, true, false},
        {"two PDFs, no room for either, the trash works", true, false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = path(QStringLiteral("disk%1").arg(++n));
        ASSERT_TRUE(QDir().mkpath(folder));
        testsupport::SmallDisk disk(folder, 4 * 1024 * 1024);
        if (!disk.ok()) {
            GTEST_SKIP() << "no right to mount a memory file system";
        }
        // A medium with no trash: its top folder takes no trash folder of this user's,
        // and the home trash lies on another disk.
        if (!c.trash) {
            ASSERT_TRUE(testsupport::writeBytes(folder + QStringLiteral("/.Trash-0"), "not a folder"));
        }
        const QString chuo = folder + QStringLiteral("/list_012.pdf");
        const QString minami = folder + QStringLiteral("/list_014.pdf");
        const QString single = folder + QStringLiteral("/list.pdf");
        const QStringList earlier = c.both ? QStringList{chuo, minami} : QStringList{single};
        for (const QString& f : earlier)
            ASSERT_TRUE(testsupport::writeBytes(f, "%PDF-1.4 earlier " + f.toUtf8() + "\n%%EOF\n"));
        // Room for the first PDF and half the second, or for half the first. Where the
        // first fits, its earlier file's copy in the trash and that copy's note (a block
        // each) must fit too: a trash copy without its whole note is no copy.
        const qint64 left = c.firstFits ? chuoLength + minamiLength / 2 + 8 * 1024 : chuoLength / 2;
        ASSERT_TRUE(disk.leave(left));

        const QStringList prompts = printToPdf(single, c.both, !c.trash);
        if (!c.trash) {
            EXPECT_EQ(prompts.front(), testsupport::permanentDeletionQuestion(earlier));
        }
        const QString failed = c.firstFits ? minami : earlier.front();
        const QString box = QStringLiteral("PDFファイルを作成できません。\r\n「") + failed +
                            QStringLiteral("」\r\n\r\nディスクの空き容量が足りません。\r\n場所：") + folder +
                            QStringLiteral("\r\n空き容量：");
        ASSERT_EQ(countContaining(prompts, box), 1) << prompts.join(u'|').toStdString();
        const QString said =
            *std::find_if(prompts.begin(), prompts.end(), [&](const QString& p) { return p.contains(box); });
        EXPECT_TRUE(said.endsWith(QStringLiteral("\r\n\r\n以前のファイルはそのまま残っています。")))
            << said.toStdString();
        EXPECT_EQ(countContaining(prompts, QStringLiteral("ＰＤＦファイルを作成しました。")), c.firstFits ? 1 : 0);
        EXPECT_NE(dialog->Text1->text(), QStringLiteral("印刷終了しました！"));
        // The run stops at the PDF that failed: the box is its last word.
        EXPECT_EQ(prompts.back(), said);

        // The file that failed is the earlier one, byte for byte; a PDF that was made
        // is whole.
        EXPECT_EQ(testsupport::readBytes(failed), "%PDF-1.4 earlier " + failed.toUtf8() + "\n%%EOF\n");
        if (c.firstFits) {
            EXPECT_EQ(QFileInfo(chuo).size(), chuoLength);
            EXPECT_TRUE(testsupport::readBytes(chuo).trimmed().endsWith("%%EOF"));
            EXPECT_GE(testsupport::pdfPageCount(chuo), 1);
        } else if (c.both) {
            EXPECT_EQ(testsupport::readBytes(minami), "%PDF-1.4 earlier " + minami.toUtf8() + "\n%%EOF\n");
        }
        // Nothing half written is left on the disk.
        QStringList expected{QStringLiteral("list_012.pdf"), QStringLiteral("list_014.pdf")};
        if (!c.both) expected = QStringList{QStringLiteral("list.pdf")};
        EXPECT_EQ(filesOn(folder), expected);
        EXPECT_EQ(kelst::State().PdfOutputPath, single);
    }
}

}  // namespace

}  // namespace pdf_full_disk_test
