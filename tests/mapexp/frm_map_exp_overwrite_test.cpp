// The map export written over an earlier file: a cut at the rename leaves the
// earlier file or the new one; a file that is a link is written through and the
// trash keeps the old content of what it names; where no trash takes the earlier
// file, it goes only after the one question of a file lost for good.

#include "frm_map_exp_fixture.h"

#include "common/trash_question.h"
#include "cut_off.h"
#include "masters/code_pair.h"
#include "no_trash.h"
#include "platform/fs/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>

namespace frm_map_exp_overwrite_test {

namespace {

using frmmapexptest::FrmMapExpTest;

// The CSV written over an earlier one and cut off at the step that gives the new file
// its name: before it the earlier file stands whole, after it the new one; the next
// start removes what the cut left, by the name written down for it.
TEST_F(FrmMapExpTest, AnOverwriteCutOffLeavesTheEarlierFileOrTheNew)
{
    makeCodeMaster(4, {{1, 123, QStringLiteral("鑑定 花子")}}, 40);
    const QString output = prepareRun();
    window->ItemGrid.SetCellValue(3, 62, vb::Variant(QString()));
    window->Opt_Hyokain[1]->click();
    window->Opt_Taisho[1]->setChecked(true);
    window->ImNumber1[4]->SetValue(123);
    QDir().mkpath(path(QStringLiteral("out")));
    for (const bool after : {false, true}) {
        SCOPED_TRACE(after ? "after the rename" : "before the rename");
        ASSERT_TRUE(testsupport::writeBytes(output, "earlier csv"));
        ui::script::reset();
        ui::script::answer(ui::vbOK);
        ui::script::answer(ui::vbNo);
        {
            testsupport::CutOff cut(appFolder());
            cut.atRename(QStringLiteral("R07SO_400000123.CSV"), 1, after, path(QStringLiteral("out")));
            window->Cmd[6]->click();
            ASSERT_TRUE(cut.taken());
            ASSERT_TRUE(cut.putBack());
        }
        ASSERT_EQ(ui::script::shown().size(), 2u);
        fs::removeRecordedTemporaries();  // the next start
        const QByteArray now = testsupport::readBytes(output);
        if (after) {
            const QStringList lines = text::fromCp932(now).split(QStringLiteral("\r\n"));
            ASSERT_EQ(lines.size(), 3);
            EXPECT_TRUE(lines[1].endsWith(QStringLiteral(",123,\"鑑定 花子\",1"))) << lines[1].toStdString();
        } else {
            EXPECT_EQ(now, QByteArray("earlier csv"));
        }
        EXPECT_EQ(QDir(path(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("R07SO_400000123.CSV")});
    }
}

// The run ready to write for appraiser 123 over an output file that is there.
void readyForAppraiser123(FrmMapExp& window)
{
    window.ItemGrid.SetCellValue(3, 62, vb::Variant(QString()));
    window.Opt_Hyokain[1]->click();
    window.Opt_Taisho[1]->setChecked(true);
    window.ImNumber1[4]->SetValue(123);
}

// An output file that is a link: after the overwrite question and OK the file it
// names holds the new output, the link stays, and the trash holds the old content of
// that file; where no trash takes it (none there, or one that refuses), the one
// question of a file lost for good follows, naming the link: いいえ keeps every byte
// and writes nothing, はい writes.
TEST_F(FrmMapExpTest, AnOutputFileThatIsALinkKeepsWhatItNames)
{
    makeCodeMaster(4, {{1, 123, QStringLiteral("鑑定 花子")}}, 40);
    const QString output = prepareRun();
    readyForAppraiser123(*window);
    QDir().mkpath(path(QStringLiteral("out")));
    QDir().mkpath(path(QStringLiteral("kept")));
    const QString real = path(QStringLiteral("kept/map.csv"));
    ASSERT_TRUE(testsupport::writeBytes(real, "earlier csv"));
    ASSERT_TRUE(QFile::link(real, output));
    const QString overwrite =
        QStringLiteral("CSVファイル[") + output + QStringLiteral("]がすでに存在します。上書きしてもよろしいですか？");
    // answers: to the questions before the run; written: whether the run wrote.
    auto run = [&](std::vector<int> answers, bool written) {
        ui::script::reset();
        for (const int a : answers) ui::script::answer(a);
        if (written) ui::script::answer(ui::vbNo);  // no upload
        window->Cmd[6]->click();
        ASSERT_EQ(ui::script::shown().size(), answers.size() + (written ? 1 : 0));
        EXPECT_EQ(ui::script::shown()[0].prompt, overwrite);
        if (answers.size() > 1) {
            EXPECT_EQ(ui::script::shown()[1].prompt, kelst::PermanentDeletionQuestion({output}));
        }
        if (written) {
            EXPECT_TRUE(ui::script::shown().back().prompt.startsWith(QStringLiteral("[1]件のデータを出力しました！")));
        }
        EXPECT_TRUE(QFileInfo(output).isSymLink());
        EXPECT_EQ(QFileInfo(output).symLinkTarget(), real);
        if (written) {
            EXPECT_EQ(readCp932(real).split(QStringLiteral("\r\n")).size(), 3);
        } else {
            EXPECT_EQ(testsupport::readBytes(real), QByteArray("earlier csv"));
        }
        EXPECT_EQ(QDir(path(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList{QFileInfo(output).fileName()});
    };
    run({ui::vbOK}, true);
    EXPECT_EQ(testsupport::readBytes(path(QStringLiteral("home/data/Trash/files/map.csv"))), QByteArray("earlier csv"));
    for (const testsupport::NoTrash how :
         {testsupport::NoTrash::None, testsupport::NoTrash::Refusing, testsupport::NoTrash::RefusingLate}) {
        SCOPED_TRACE(testsupport::NameOf(how));
        ASSERT_TRUE(testsupport::writeBytes(real, "earlier csv"));
        testsupport::TrashTakesNothing away(appFolder(), how);
        if (!away.ok()) continue;
        run({ui::vbOK, ui::vbNo}, false);
        run({ui::vbOK, ui::vbYes}, true);
        EXPECT_TRUE(away.nothingTaken());
    }
}

}  // namespace

}  // namespace frm_map_exp_overwrite_test
