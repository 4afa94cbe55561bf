// A start with a damaged file among those it reads: the data-file list (brought to
// its layout first, then shown), the default prefecture's settings master and the
// prefecture code master (read when the list loads and again when it is first
// activated). The file's fault is told in one box, however often the start opens it.

#include "shell_fixture.h"

#include "data/database_creators.h"
#include "shell/MDI.h"
#include "shell/kelst_startup.h"

#include <algorithm>

namespace damaged_start_test {

namespace {

enum class Damage { CutToHalf, Emptied, Garbage };

struct Case {
    const char* what;
    QString relative;  // under the application folder
    Damage damage;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class DamagedStartTest : public shellfixture::ShellTest, public ::testing::WithParamInterface<Case> {
protected:
    void TearDown() override
    {
        MDI::SetCommandLine(QString());
        ShellTest::TearDown();
    }
    // The sound file of the case, as an installation holds it.
    void makeSound(const QString& file)
    {
        const QString name = QFileInfo(file).fileName();
        if (name == QStringLiteral("kl_FILE.MDB")) {
            makeList({{1, QStringLiteral("令和"), 5, QStringLiteral("一の地区"), QString()}});
            // A list of an earlier edition: the start's upgrade opens it before the window does.
            QFile::remove(dataFolder() + QStringLiteral("/Kelst.ini"));
        } else if (name == QStringLiteral("SET_001.MDB")) {
            jet::DatabasePtr slot;
            kl_mst::CreateSettingsDatabase(1, file, slot);
            slot.reset();
        } else {
            masterfixtures::MakeCodeMaster(file, 2, {{1, 13, QStringLiteral("東京都")}});
        }
    }
    static QByteArray damaged(const QByteArray& sound, Damage d)
    {
        switch (d) {
        case Damage::CutToHalf: return sound.left(sound.size() / 2);
        case Damage::Emptied: return QByteArray();
        case Damage::Garbage: break;
        }
        return QByteArray(sound.size(), char(0x5A));
    }
    // The program's start as main makes it; the frame closed again.
    void start()
    {
        kelst::Main();
        MDI* frame = MDI::instance();
        ASSERT_NE(frame, nullptr);
        frame->SetDispCloseMsg(false);
        frame->close();
        flush();
    }
};

TEST_P(DamagedStartTest, TheFileIsToldOfInOneBox)
{
    const Case& c = GetParam();
    const QString file = path(c.relative);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    makeSound(file);
    const QByteArray bytes = damaged(testsupport::readBytes(file), c.damage);
    ASSERT_TRUE(testsupport::writeBytes(file, bytes));

    start();

    const std::vector<QString> prompts = ui::script::prompts();
    const QString name = QFileInfo(file).fileName();
    // The fault's own box; a question after a save the file refused names it too, and
    // is not a repeat of it.
    const auto& shown = ui::script::shown();
    const auto told = std::count_if(shown.begin(), shown.end(), [&](const auto& box) {
        const QString& p = box.prompt;
        return box.title == QStringLiteral("致命的ｴﾗｰ") && p.contains(name) &&
               (p.contains(QStringLiteral("ｴﾗｰ番号：3049")) || p.contains(QStringLiteral("ｴﾗｰ番号：3343")));
    });
    EXPECT_EQ(told, 1) << QStringList(prompts.begin(), prompts.end()).join(QStringLiteral("\n----\n")).toStdString();
    // Told of, the file is left as the user has it.
    EXPECT_EQ(testsupport::readBytes(file), bytes);
}

const Case kCases[] = {
    {"list cut to half", QStringLiteral("DATA/kl_FILE.MDB"), Damage::CutToHalf},
    {"list emptied", QStringLiteral("DATA/kl_FILE.MDB"), Damage::Emptied},
    {"list overwritten", QStringLiteral("DATA/kl_FILE.MDB"), Damage::Garbage},
    {"settings master cut to half", QStringLiteral("MST/SET_001.MDB"), Damage::CutToHalf},
    {"settings master emptied", QStringLiteral("MST/SET_001.MDB"), Damage::Emptied},
    {"settings master overwritten", QStringLiteral("MST/SET_001.MDB"), Damage::Garbage},
    {"prefecture master cut to half", QStringLiteral("CODE/code_002.MDB"), Damage::CutToHalf},
    {"prefecture master emptied", QStringLiteral("CODE/code_002.MDB"), Damage::Emptied},
    {"prefecture master overwritten", QStringLiteral("CODE/code_002.MDB"), Damage::Garbage},
};

INSTANTIATE_TEST_SUITE_P(EachFileAndDamage, DamagedStartTest, ::testing::ValuesIn(kCases));

}  // namespace

}  // namespace damaged_start_test
