// The box that ends a backup, shown for real in the Japanese font a user's desktop
// has: the underscores of "Zk_Kl_Bk.lzh" stay under their own line, and no text
// touches the edge of the box's label.

#include "maintenance_fixture.h"

#include "archive_tools.h"
#include "key_events.h"
#include "maintenance/KAN_BAKREST.h"
#include "platform/ui/message.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <optional>
#include <vector>

namespace backup_box_text_test {

namespace {

using maintfixture::MaintenanceTest;

struct Band {
    int first;
    int last;
};

// The runs of rows of the label that hold ink, top to bottom.
std::vector<Band> inkBands(const QImage& image)
{
    const int background = qGray(image.pixel(image.width() - 1, image.height() / 2));
    std::vector<Band> bands;
    for (int y = 0; y < image.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < image.width() && !ink; ++x) ink = qGray(image.pixel(x, y)) < background - 40;
        if (!ink) continue;
        if (!bands.empty() && bands.back().last == y - 1) bands.back().last = y;
        else bands.push_back({y, y});
    }
    return bands;
}

struct SeenBox {
    QString text;
    int labelHeight = 0;
    std::vector<Band> bands;
};

class BackupBoxTextTest : public MaintenanceTest {
protected:
    void SetUp() override
    {
        MaintenanceTest::SetUp();
        makeDataFile(3, QStringLiteral("令和七年度 標準宅地"), QStringLiteral("令和"), 7, QStringLiteral("鑑定 太郎"),
                     {{QStringLiteral("kl_101_h.MDB"), tooltest::records(2000, 1)}});
        dest = path(QStringLiteral("medium"));
        QDir().mkpath(dest);
        savedFont = QApplication::font();
        QFont ipa(QStringLiteral("IPAGothic"), 9);
        QApplication::setFont(ipa);
        ui::script::enable(false);
    }
    void TearDown() override
    {
        ui::script::enable(true);
        QApplication::setFont(savedFont);
        MaintenanceTest::TearDown();
    }

    // Answers the first real box that comes up: its label as drawn, then OK.
    void watchForBox()
    {
        auto* timer = new QTimer(qApp);
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            timer->stop();
            timer->deleteLater();
            if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
                seen = SeenBox{label->text(), label->height(), inkBands(label->grab().toImage())};
            }
            if (!box->buttons().isEmpty()) box->buttons().first()->click();
        });
        timer->start();
    }

    QString dest;
    QFont savedFont;
    std::optional<SeenBox> seen;
};

TEST_F(BackupBoxTextTest, TheArchiveNameKeepsItsUnderscoresUnderItsOwnLine)
{
    if (!QFontInfo(QApplication::font()).family().contains(QStringLiteral("IPA")))
        GTEST_SKIP() << "the IPA Gothic font is not installed";
    KAN_BAKREST w;
    w.Prepare(QStringLiteral("バックアップ"), QStringLiteral("KL_FILE"), 3);
    w.show();
    w.ImTxtDrive[0]->clear();
    w.ImTxtDrive[0]->setFocus();
    for (const QChar c : dest) testsupport::key(w.ImTxtDrive[0], 0, QString(c));
    watchForBox();
    testsupport::click(w.Command1[0]);

    ASSERT_TRUE(seen.has_value()) << "no box was shown";
    ASSERT_TRUE(seen->text.contains(QStringLiteral("Zk_Kl_Bk.lzh"))) << seen->text.toStdString();
    ASSERT_TRUE(QFileInfo::exists(dest + QStringLiteral("/Zk_Kl_Bk.000")));
    const std::vector<Band>& bands = seen->bands;
    // バックアップしました。, Zk_Kl_Bk.lzh's line (its underscores below its letters,
    // drawn apart from them or not, as the font's hinting puts them), the byte counts.
    ASSERT_GE(bands.size(), 3u);
    // Between one line's lowest ink (the underscores) and the next line's highest
    // there are at least two clear rows, so that the underscores read as part of
    // their own line and not as a stroke over the next one.
    for (size_t i = 1; i < bands.size(); ++i)
        EXPECT_GE(bands[i].first - bands[i - 1].last - 1, 2)
            << "ink rows " << bands[i - 1].first << "-" << bands[i - 1].last << " and " << bands[i].first << "-"
            << bands[i].last;
    // The last line's descenders end inside the label, a row clear of its edge.
    EXPECT_LT(bands.back().last, seen->labelHeight - 1);
}

}  // namespace

}  // namespace backup_box_text_test
