// Writes pictures of the boxes a user meets where a written file is not put in place
// or an earlier one is replaced, for looking at them by eye: the memo-price print's
// PDF on a disk that runs full under it (the scene of tests/pricelist: a small memory
// file system with last time's PDF on it; needs the right to mount), and a mail
// bundle copied over the one on the desktop where no trash takes the earlier file
// (the question of replacing it, then the one question of a file lost for good).
//
//   writer_box_pictures <folder>
//
// Writes writer_box_1.png … into the folder, each box answered by its default
// button; says how many it wrote and fails when it was fewer than three.

#include "grid_cells.h"
#include "no_trash.h"
#include "pricelist_fixture.h"
#include "small_disk.h"

#include "common/file_operations.h"
#include "pricelist/kl_prn_03.h"

#include "platform/ui/guarded_application.h"
#include "platform/ui/message.h"

#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace writer_box_pictures {

namespace {

using namespace pricelistfixture;

class Scene final : public PriceListTest {
public:
    // The pictures written into `out`, or -1 when the scene could not be built.
    int write(const QString& out)
    {
        SetUp();
        if (HasFatalFailure()) return -1;
        writeTitle({kChuo}, QStringLiteral("令和"), 9, QStringLiteral("鑑定一郎"), {});
        municipalityWithSites(12, QStringLiteral("中央区"), 3);
        kl_prn_03 dialog;
        dialog.load_kl_01();
        dialog.Option1[11]->setChecked(true);  // style 12
        testsupport::putCellText(dialog.vaSpread1, 1, 1, QStringLiteral("1"));
        const QString medium = path(QStringLiteral("usb"));
        QDir().mkpath(medium);
        testsupport::SmallDisk disk(medium, 1024 * 1024);
        if (!disk.ok()) return -1;
        const QString pdf = medium + QStringLiteral("/list.pdf");
        testsupport::writeBytes(pdf, "%PDF-1.4 last time's\n%%EOF\n");
        disk.leave(8 * 1024);

        ui::script::enable(false);
        int shot = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            box->grab().save(out + QStringLiteral("/writer_box_%1.png").arg(++shot));
            if (QPushButton* yes = box->defaultButton()) yes->click();
        });
        timer.start(300);
        kelst::State().PdfOutputPath = pdf;
        dialog.PRN_MAIN(MduPrint_V7::kPdf, 0, false);

        // A bundle over the one on the desktop, no trash there: はい twice.
        const QString desktop = path(QStringLiteral("Desktop"));
        QDir().mkpath(desktop);
        const QString bundle = desktop + QStringLiteral("/メモ価格_40_全て.lzh");
        testsupport::writeBytes(bundle, "a colleague's bundle");
        testsupport::writeBytes(path(QStringLiteral("new.lzh")), "this run's bundle");
        {
            testsupport::TrashTakesNothing away(appFolder(), testsupport::NoTrash::None);
            DAV_EVI::CopyFileWithPrompt(path(QStringLiteral("new.lzh")), bundle, -1);
        }
        timer.stop();
        ui::script::enable(true);
        TearDown();
        return shot;
    }

private:
    void TestBody() override {}
};

}  // namespace

}  // namespace writer_box_pictures

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // As in the tests: the per-user folders (the trash with them) lie in a folder of
    // this run's own, never the home of whoever runs it.
    QTemporaryDir home;
    if (!home.isValid()) return 2;
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qputenv(name, home.path().toLocal8Bit());
    ui::GuardedApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kelst"));
    if (argc != 2) {
        std::fprintf(stderr, "usage: writer_box_pictures <folder>\n");
        return 2;
    }
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "writer_box_pictures: cannot make %s\n", argv[1]);
        return 1;
    }
    writer_box_pictures::Scene scene;
    const int shots = scene.write(out);
    std::printf("%d pictures in %s\n", shots < 0 ? 0 : shots, qPrintable(out));
    return shots >= 3 ? 0 : 1;
}
