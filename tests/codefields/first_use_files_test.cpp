// The windows that make a file of the data file on their first use (a table's first
// close, a first save), as an ordinary user over the code-field data set, in the
// states next to one another: the data file's folder taking no new file (mode 555)
// with the file absent, the folder writable with the file absent, and the folder
// taking no new file with the file present. Where the file cannot be made, the close
// goes the way of a refused save: the leaving question names the folder and what the
// user can do, いいえ keeps the window, はい leaves it and the main menu comes back,
// nothing is made and no box asks the user to report a fault to the maker. Where it
// can, the first close makes it as before. Beside them: the memo prices shown without
// their item file in such a folder, and the bulk delete's words for it.

#include "code_fields_data.h"
#include "code_fields_fixture.h"

#include "as_ordinary_user.h"

#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/municipality_files.h"
#include "groups/kl_08.h"
#include "kit/work_windows.h"
#include "maintenance/KL_DEL.h"
#include "memoprice/kl_03.h"
#include "memoprice/kl_03_san.h"
#include "memoprice/review_rows.h"
#include "neighbour/kl_opt1.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"
#include "shell/kl_main.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <vector>

namespace first_use_files_test {

namespace {

constexpr QFileDevice::Permissions kFolderWritable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFileDevice::Permissions kFolderReadOnly = QFile::ReadOwner | QFile::ExeOwner;

QString dataFolder() { return kelst::DataFileFolder(1); }

// The shown window of the class (a hosted window, or a dialog shown modally).
QWidget* shownWindow(const char* className)
{
    for (QWidget* w : QApplication::allWidgets())
        if (w->isVisible() && QLatin1String(w->metaObject()->className()) == QLatin1String(className)) return w;
    return nullptr;
}

void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// What was said, without the one notice that the folder opens read-only (told once a
// run, at whichever window first read a file of it).
std::vector<QString> said()
{
    std::vector<QString> out;
    for (const QString& p : ui::script::prompts())
        if (!p.startsWith(QStringLiteral("フォルダに書き込めないため、データは読み取り専用で開きます。")))
            out.push_back(p);
    return out;
}

QString joined(const std::vector<QString>& texts)
{
    QString out;
    for (const QString& t : texts) out += t + QStringLiteral("\n--\n");
    return out;
}

// No box of a folder's state asks the user to report a fault to the maker.
void expectNoMakerBox()
{
    for (const ui::Shown& s : ui::script::shown()) {
        EXPECT_NE(s.title, QStringLiteral("致命的ｴﾗｰ")) << s.prompt.toStdString();
        EXPECT_FALSE(s.prompt.contains(QStringLiteral("ｵｽﾃﾗｿﾌﾄｳｪｱ迄ご連絡ください"))) << s.prompt.toStdString();
    }
}

// The leaving question where the folder takes no new file: the folder named with what
// the user can do, then whether to go on without saving what.
bool isFolderQuestion(const QString& p)
{
    return p.contains(
               QStringLiteral("を保存できません。\r\nフォルダに書き込めないため、ファイルを作成・変更できません。")) &&
           p.contains(QStringLiteral("【Path】： ") + QDir::toNativeSeparators(QDir::cleanPath(dataFolder()))) &&
           p.contains(QStringLiteral(
               "フォルダへの書き込みを許可するか、データを書き込めるフォルダに移してから行ってください。")) &&
           p.endsWith(QStringLiteral("を保存しないで続けますか？（変更は失われます）"));
}

struct FirstUse {
    const char* window;
    // The file the window makes, in the data file's folder.
    const char* file;
    // Opens the window as the main menu (or its owner) does.
    std::function<void()> open;
    // What the user changes in it (none: left as it opened), each round another change.
    std::function<void(QWidget*, int round)> edit;
    // Leaves it as the user does; the answers to the boxes before the leaving question.
    std::function<void(QWidget*)> leave;
    std::vector<int> answersBefore;
};

void clickLeave(QWidget* w) { w->close(); }

// The window's first check box clicked: its mark turned over.
void flip(QWidget* w, int)
{
    auto* box = w->findChild<QAbstractButton*>(QStringLiteral("Check1_0"));
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isCheckable());
    box->click();
    settle();
}

void editCell(QWidget* w, const char* gridName, int col, int row, const QString& text)
{
    auto* g = w->findChild<grid::SpreadGrid*>(QString::fromLatin1(gridName));
    ASSERT_NE(g, nullptr) << gridName;
    ASSERT_GE(g->MaxRows(), row);
    ASSERT_TRUE(g->userMoveTo(col, row));
    ASSERT_TRUE(g->userEdit(text));
    settle();
}

const std::vector<FirstUse>& Windows()
{
    static const std::vector<FirstUse> windows = {
        // The ranking tables: their first close makes the file, the table only looked at.
        {"kl_05", "kl_05.MDB", [] { app::OpenWorkWindow(QStringLiteral("kl_05")); }, nullptr, clickLeave, {}},
        // These store a table the user changed: a choice of which sites to rank turned over.
        {"kl_07", "kl_07.MDB", [] { app::OpenWorkWindow(QStringLiteral("kl_07")); }, flip, clickLeave, {}},
        {"kl_072", "kl_072.MDB", [] { app::OpenWorkWindow(QStringLiteral("kl_072")); }, flip, clickLeave, {}},
        // The groups: a site made the key site, left by 戻る and saved (はい).
        {"kl_08",
         "kl_203_8.MDB",
         [] { app::OpenWorkWindow(QStringLiteral("kl_08")); },
         [](QWidget* w, int round) {
             auto* groups = static_cast<kl_08*>(w);
             groups->CSCmdBtn1[0]->click();
             settle();
             ASSERT_GE(groups->vaSpread1->MaxRows(), 2);
             groups->vaSpread1->setFocus(Qt::MouseFocusReason);
             ASSERT_TRUE(groups->vaSpread1->userMoveTo(5, 1 + round % 2));
             groups->HandleToolbarCommand(QStringLiteral("ID_1.基準地に設定"));
             settle();
         },
         [](QWidget* w) { static_cast<kl_08*>(w)->HandleToolbarCommand(QStringLiteral("ID_戻る")); },
         {ui::vbYes}},
        // The pairs of a municipality called up, a partner's site changed.
        {"kl_opt1",
         "kl_opt1.MDB",
         [] { app::OpenWorkWindow(QStringLiteral("kl_opt1")); },
         [](QWidget* w, int round) {
             auto* pairs = static_cast<kl_opt1*>(w);
             pairs->CSCmdBtn1[0]->click();
             settle();
             editCell(w, "vaSpread2", 2, 1, QString(QChar(u'C' + round)));
         },
         clickLeave,
         {}},
        // The base sites: a municipality's base site given another number.
        {"kl_opt2",
         "kl_opt2.MDB",
         [] { app::OpenWorkWindow(QStringLiteral("kl_opt2")); },
         [](QWidget* w, int round) { editCell(w, "vaSpread1", 3, 1, QString(QChar(u'A' + round))); },
         clickLeave,
         {}},
    };
    return windows;
}

class FirstUseFilesTest : public codefields::WindowsTest {
protected:
    void TearDown() override
    {
        QFile::setPermissions(dataFolder(), kFolderWritable);
        dropMenu();
        WindowsTest::TearDown();
    }
    static void dropMenu()
    {
        if (kl_main* menu = kl_main::Loaded()) delete menu;
        settle();
    }
};

enum class Folder { TakesNoNewFile, Writable };

TEST_F(FirstUseFilesTest, AFolderThatTakesNoNewFileLeavesTheFirstCloseAQuestionAndTheMenu)
{
    if (testsupport::RunAgainAsOrdinaryUser()) return;
    QString table =
        QStringLiteral("| window | folder | file | said | left | menu | file after |\n|---|---|---|---|---|---|---|\n");
    for (const FirstUse& u : Windows()) {
        const QString file = dataFolder() + u'/' + QString::fromLatin1(u.file);
        ASSERT_FALSE(QFileInfo::exists(file)) << u.file;
        const struct {
            const char* state;
            Folder folder;
            bool present;
        } states[] = {
            {"555, file absent", Folder::TakesNoNewFile, false},
            {"writable, file absent", Folder::Writable, false},
            {"555, file present", Folder::TakesNoNewFile, true},
        };
        int round = 0;
        for (const auto& s : states) {
            SCOPED_TRACE(std::string(u.window) + ", " + s.state);
            ASSERT_EQ(QFileInfo::exists(file), s.present);
            ASSERT_TRUE(
                QFile::setPermissions(dataFolder(), s.folder == Folder::Writable ? kFolderWritable : kFolderReadOnly));
            dropMenu();
            ui::script::reset();
            u.open();
            settle();
            QPointer<QWidget> w = shownWindow(u.window);
            ASSERT_NE(w, nullptr);
            if (u.edit) u.edit(w, round++);
            ui::script::reset();
            const QByteArray before = s.present ? testsupport::readBytes(file) : QByteArray();
            const bool asks = s.folder == Folder::TakesNoNewFile && (!s.present || u.edit);
            // First いいえ where the question comes: the window stays with what it holds.
            if (asks) {
                for (const int a : u.answersBefore) ui::script::answer(a);
                ui::script::answer(ui::vbNo);
                u.leave(w);
                settle();
                ASSERT_FALSE(said().empty());
                EXPECT_TRUE(isFolderQuestion(said().back())) << joined(said()).toStdString();
                EXPECT_FALSE(w.isNull());
                EXPECT_TRUE(w && w->isVisible());
                EXPECT_EQ(kl_main::Loaded(), nullptr);
                ui::script::reset();
            }
            for (const int a : u.answersBefore) ui::script::answer(a);
            ui::script::answer(ui::vbYes);
            u.leave(w);
            settle();
            const std::vector<QString> told = said();
            if (asks) {
                ASSERT_FALSE(told.empty());
                EXPECT_TRUE(isFolderQuestion(told.back())) << joined(told).toStdString();
            } else if (!u.edit) {
                EXPECT_TRUE(told.empty()) << joined(told).toStdString();
            }
            expectNoMakerBox();
            EXPECT_TRUE(w.isNull() || !w->isVisible());
            EXPECT_NE(kl_main::Loaded(), nullptr);
            // Made only where the folder takes it; a present file as it was where it does not.
            EXPECT_EQ(QFileInfo::exists(file), s.present || s.folder == Folder::Writable);
            if (s.present) {
                EXPECT_EQ(testsupport::readBytes(file), before);
            }
            table +=
                QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 | %7 |\n")
                    .arg(QString::fromLatin1(u.window), s.folder == Folder::Writable ? "writable" : "555",
                         s.present ? "present" : "absent",
                         told.empty() ? QStringLiteral("nothing")
                                      : QString(told.back()).replace(QStringLiteral("\r\n"), QStringLiteral(" / ")),
                         w.isNull() || !w->isVisible() ? "yes" : "no", kl_main::Loaded() ? "back" : "none",
                         QFileInfo::exists(file) ? "present" : "absent");
            if (w) delete w.data();
            settle();
        }
        ASSERT_TRUE(QFile::setPermissions(dataFolder(), kFolderWritable));
    }
    std::cout << table.toStdString() << std::flush;
}

// The review list of a site, its first save making the municipality's review file: a
// modal dialog, left by its close.
TEST_F(FirstUseFilesTest, TheReviewListsFirstCloseOverAFolderThatTakesNoNewFileAsks)
{
    if (testsupport::RunAgainAsOrdinaryUser()) return;
    const QString file = dataFolder() + QStringLiteral("/kl_203_s.MDB");
    ASSERT_FALSE(QFileInfo::exists(file));
    ASSERT_TRUE(QFile::setPermissions(dataFolder(), kFolderReadOnly));
    memoprice::ReviewSite site;
    site.municipalityNumber = 203;
    site.municipality = QStringLiteral("久留米市");
    site.siteNumber = QStringLiteral("1");
    site.siteNumber1 = 1;
    std::vector<QString> first, second;
    bool stayed = false;
    ui::script::reset();
    ui::modal::drive([&](QWidget& dialog) {
        editCell(&dialog, "vaSpread1", 10, 1, QStringLiteral("12345"));
        ui::script::reset();
        ui::script::answer(ui::vbNo);
        dialog.close();
        settle();
        first = said();
        stayed = dialog.isVisible();
        ui::script::reset();
        ui::script::answer(ui::vbYes);
        dialog.close();
        settle();
        second = said();
    });
    app::OpenWorkWindow(QStringLiteral("kl_03_san"), site);
    settle();
    ASSERT_EQ(first.size(), 1u) << joined(first).toStdString();
    EXPECT_TRUE(isFolderQuestion(first[0])) << first[0].toStdString();
    EXPECT_TRUE(stayed);
    ASSERT_EQ(second.size(), 1u) << joined(second).toStdString();
    EXPECT_TRUE(isFolderQuestion(second[0])) << second[0].toStdString();
    expectNoMakerBox();
    EXPECT_EQ(shownWindow("kl_03_san"), nullptr);
    EXPECT_FALSE(QFileInfo::exists(file));
}

// The memo prices of a municipality whose item file was never made, in a folder that
// takes no new file: they are shown, at each call-up, and nothing is said.
TEST_F(FirstUseFilesTest, MemoPricesShowWithoutTheirItemFileWhereNoneCanBeMade)
{
    if (testsupport::RunAgainAsOrdinaryUser()) return;
    const QString items = dataFolder() + QStringLiteral("/kl_203_K.MDB");
    ASSERT_FALSE(QFileInfo::exists(items));
    for (const Folder folder : {Folder::TakesNoNewFile, Folder::Writable}) {
        SCOPED_TRACE(folder == Folder::Writable ? "writable" : "555");
        ASSERT_TRUE(
            QFile::setPermissions(dataFolder(), folder == Folder::Writable ? kFolderWritable : kFolderReadOnly));
        QFile::remove(items);
        app::OpenWorkWindow(QStringLiteral("kl_03"), QString(), 0, 0);
        settle();
        auto* memo = static_cast<kl_03*>(shownWindow("kl_03"));
        ASSERT_NE(memo, nullptr);
        for (int callUp = 0; callUp < 2; ++callUp) {
            ui::script::reset();
            memo->CSCmdBtn1_Click(0);
            settle();
            EXPECT_TRUE(said().empty()) << joined(said()).toStdString();
            EXPECT_EQ(memo->vaSpread1->DataRowCnt(), 2);
        }
        // Made for the saves to come only where the folder takes it.
        EXPECT_EQ(QFileInfo::exists(items), folder == Folder::Writable);
        ui::script::reset();
        memo->close();
        settle();
        expectNoMakerBox();
        if (QWidget* left = shownWindow("kl_03")) delete left;
        settle();
    }
}

// The bulk delete over a data file's folder that takes no writing, with a trash that
// works: the window and the run say the folder, not the trash, and nothing goes.
TEST_F(FirstUseFilesTest, TheBulkDeleteSaysTheFolderCannotBeWrittenNotTheTrash)
{
    if (testsupport::RunAgainAsOrdinaryUser()) return;
    const QString title = dataFolder() + QStringLiteral("/kl_01.MDB");
    for (const Folder folder : {Folder::TakesNoNewFile, Folder::Writable}) {
        SCOPED_TRACE(folder == Folder::Writable ? "writable" : "555");
        ASSERT_TRUE(
            QFile::setPermissions(dataFolder(), folder == Folder::Writable ? kFolderWritable : kFolderReadOnly));
        KL_DEL window;
        const QString label = window.Label2_1->text();
        if (folder == Folder::Writable) {
            EXPECT_EQ(label, QStringLiteral("削除したデータはごみ箱へ移動します。"));
            continue;
        }
        EXPECT_EQ(label, QStringLiteral("フォルダに書き込めないため、データは削除できません。"));
        window.Command2_Click(7);
        ui::script::reset();
        window.cmdGetAll_Click();
        EXPECT_EQ(
            ui::script::prompts(),
            std::vector<QString>{QStringLiteral("フォルダに書き込めないため、データは削除できません。\r\n【Path】： ") +
                                 QDir::toNativeSeparators(QDir::cleanPath(dataFolder())) +
                                 QStringLiteral("\r\nフォルダへの書き込みを許可してから行ってください。")});
        EXPECT_TRUE(QFileInfo::exists(title));
    }
}

}  // namespace

}  // namespace first_use_files_test
