// Writes pictures of the conversion window's boxes as the user sees them, for looking
// at them by eye: the question that 那珂川市's boundary pairs go, the question before
// rows of a municipality would stay behind, the end with what was converted and the
// pairs that went, and the two words of the next start on a merge and on a CSV
// import cut part way. The
// scene is the tests' own (tests/rename/stale_municipality_fixture.h): 203 久留米市
// renamed 新久留米市 in the master, 222 那珂川市 added, with a neighbour row of each and
// a boundary pair of 那珂川市; ① 203, ② 222.
//
//   rename_box_pictures <folder>
//
// Writes Kl_Rename_box_1.png … into the folder, each box answered by its default
// button (はい, OK); says how many it wrote and fails when it was not eight.

#include "stale_municipality_fixture.h"

#include "common/data_file_folder.h"
#include "maintenance/file_set_run.h"

#include "platform/ui/guarded_application.h"
#include "platform/ui/message.h"

#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

namespace rename_box_pictures {

namespace {

using namespace stalefixture;

class Scene final : public StaleMunicipalityTest {
public:
    // The pictures written into `out`, or -1 when the scene could not be built.
    int write(const QString& out)
    {
        SetUp();
        if (HasFatalFailure()) return -1;
        master({{1, 203, QStringLiteral("新久留米市")}, {2, 222, kNakagawa}});
        addRowTo(folder() + u'/' + kelst::kNeighbourPricesName, kMain, Key(222, kNakagawa, QStringLiteral("A"), 1, 0));
        addPairs({{1, Key(222, kNakagawa, QStringLiteral("Ａ"), 1, 0),
                   Key(203, QStringLiteral("久留米市"), QStringLiteral("Ｂ"), 12, 3)}});
        open();
        typeCode(17, 13, QStringLiteral("203"));
        typeCode(18, 14, QStringLiteral("222"));
        ui::script::enable(false);
        int shot = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            box->grab().save(out + QStringLiteral("/Kl_Rename_box_%1.png").arg(++shot));
            if (QPushButton* yes = box->defaultButton()) yes->click();
        });
        timer.start(200);
        testsupport::click(w->CSCmdBtn1[5]);  // ③変換開始
        // The next start's word on a merge cut before and after its files began to
        // take their places, as the start shows it.
        for (const auto kind :
             {kelst::maintenance::FileSetKind::MunicipalityMerge, kelst::maintenance::FileSetKind::CsvImport})
            for (const bool forward : {false, true}) {
                kelst::maintenance::SettledFileSet settled;
                settled.folder = folder();
                settled.kind = kind;
                settled.forward = forward;
                ui::MsgBox(kelst::maintenance::SettledFileSetText(settled),
                           (forward ? ui::vbInformation : ui::vbExclamation) | ui::vbOKOnly);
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

}  // namespace rename_box_pictures

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::GuardedApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kelst"));
    if (argc != 2) {
        std::fprintf(stderr, "usage: rename_box_pictures <folder>\n");
        return 2;
    }
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "rename_box_pictures: cannot make %s\n", argv[1]);
        return 1;
    }
    rename_box_pictures::Scene scene;
    const int shots = scene.write(out);
    std::printf("%d pictures in %s\n", shots < 0 ? 0 : shots, qPrintable(out));
    return shots == 8 ? 0 : 1;
}
