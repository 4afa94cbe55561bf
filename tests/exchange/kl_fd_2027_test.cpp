// The data-exchange window: what it lists and offers when it opens, what it keeps
// when it closes, and a run started from its buttons.

#include "exchange/kl_fd_2027.h"
#include "grid_cells.h"
#include "key_events.h"
#include "kit/field_guard.h"
#include "kit/work_windows.h"
#include "masters/code_field.h"
#include "program_windows.h"
#include "shell/kl_main.h"

#include <QApplication>
#include "../masters/master_fixtures.h"
#include "exchange_fixture.h"
#include "platform/grid/spread_grid.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolBar>

#include "common/settings_files.h"

namespace kl_fd_2027_test {

using testsupport::cellText;

using namespace exchangetest;

namespace {

// The window with its buttons' state noted whenever a run shows a status.
class WatchedWindow : public kl_fd_2027 {
public:
    void SetStatus(const QString& text) override
    {
        kl_fd_2027::SetStatus(text);
        if (Running()) {
            commandsDuringRun.push_back(CSCmdBtn1[0]->isEnabled() || CSCmdBtn1[1]->isEnabled() ||
                                        SSActiveToolBars1->isEnabled() || vaSpread1->isEnabled());
            pickListDuringRun.push_back(List1->isVisible());
        }
    }
    std::vector<bool> commandsDuringRun;
    std::vector<bool> pickListDuringRun;
};

class KlFd2027Test : public ExchangeTest {
protected:
    void SetUp() override
    {
        ExchangeTest::SetUp();
        // Row 2 is empty: the municipality of row 3 takes the next free grid row.
        writeTitle();
    }

    QString dataIni() const { return path(QStringLiteral("DATA/0001/Kelst.ini")); }

    // A site of municipality 12 and an empty medium folder, whose path comes back.
    QString siteAndMedium()
    {
        Site s;
        addSites(siteDb(12), {s});
        const QString dest = path(QStringLiteral("usb"));
        QDir().mkpath(dest);
        return dest;
    }
    // The window set for exporting every data of the first municipality to dest.
    static void chooseExport(kl_fd_2027& w, const QString& dest)
    {
        w.Option1_Click(0);
        w.FD_Path->setText(dest);
        w.vaSpread1->userClickCell(1, 1);
    }
};

TEST_F(KlFd2027Test, OpensWithTheMunicipalitiesAndTheInitialChoices)
{
    kl_fd_2027 w;
    w.resize(1366, 768);
    w.Disp();
    ASSERT_EQ(w.vaSpread1->MaxRows(), 2);
    EXPECT_EQ(cellText(w.vaSpread1, 2, 1), QStringLiteral("12"));
    EXPECT_EQ(cellText(w.vaSpread1, 3, 1), QStringLiteral("テスト市"));
    EXPECT_EQ(cellText(w.vaSpread1, 4, 1), QStringLiteral("3"));
    EXPECT_EQ(cellText(w.vaSpread1, 5, 1), QStringLiteral("東部"));
    EXPECT_EQ(cellText(w.vaSpread1, 2, 2), QStringLiteral("7"));
    EXPECT_EQ(cellText(w.vaSpread1, 4, 2), QString());
    EXPECT_EQ(cellText(w.vaSpread1, 1, 1), QStringLiteral("0"));
    EXPECT_EQ(w.ImNumber1[0]->value(), 13);
    EXPECT_EQ(w.ImText1[0]->text(), QStringLiteral("東京都"));
    EXPECT_EQ(w.ImNumber1[1]->value(), 42);
    EXPECT_EQ(w.ImText1[1]->text(), QStringLiteral("山田"));
    EXPECT_TRUE(w.Option1[1]->isChecked());
    EXPECT_TRUE(w.Opt[0]->isChecked());
    EXPECT_TRUE(w.FD_Path->text().isEmpty());
    // 標準宅地調書 and メモ価格 are ticked on opening, the other kinds are not.
    for (int i = 0; i < exchange::kKindCount; ++i) {
        EXPECT_TRUE(w.Check1[i]->isEnabled()) << i;
        EXPECT_EQ(w.Check1[i]->isChecked(), i <= 1) << i;
    }
    w.CSCmdBtn1_Click(4);  // 全選択
    for (int i = 0; i < exchange::kKindCount; ++i) EXPECT_TRUE(w.Check1[i]->isChecked()) << i;
    w.CSCmdBtn1_Click(5);
    for (int i = 0; i < exchange::kKindCount; ++i) EXPECT_FALSE(w.Check1[i]->isChecked()) << i;
    EXPECT_EQ(w.GetFieldSeparator(), QStringLiteral("|"));
    w.Opt_Click(1);
    EXPECT_EQ(w.GetFieldSeparator(), QStringLiteral(","));
    // The previous layout writes every kind.
    EXPECT_TRUE(w.CSCmdBtn1[0]->isEnabled());
    EXPECT_TRUE(w.CSCmdBtn1[1]->isEnabled());
    for (int i = 1; i < exchange::kKindCount; ++i) EXPECT_TRUE(w.Check1[i]->isEnabled()) << i;

    const QString shot = path(QStringLiteral("kl_fd_2027.png"));
    w.show();
    EXPECT_TRUE(w.grab().toImage().save(shot));
    if (!qEnvironmentVariableIsEmpty("KELST_SCREENSHOTS"))
        QFile::copy(shot, qEnvironmentVariable("KELST_SCREENSHOTS") + QStringLiteral("/kl_fd_2027.png"));
}

TEST_F(KlFd2027Test, KeepsPlaceDataChoiceAndTicksBetweenOpenings)
{
    ZkGlobal::WriteIniString(QStringLiteral("kl_fd_2027"), QStringLiteral("TaishoDat"), dataIni(), QStringLiteral("0"));
    ZkGlobal::WriteIniString(QStringLiteral("kl_fd_2027"), QStringLiteral("Siku007"), dataIni(), QStringLiteral("1"));
    ZkGlobal::WriteIniString(QStringLiteral("FD"), QStringLiteral("Path"), appFolder() + QStringLiteral("/Kelst.ini"),
                             QStringLiteral("/media/usb"));
    {
        auto* w = new kl_fd_2027;
        w->Disp();
        EXPECT_TRUE(w->Option1[0]->isChecked());
        EXPECT_EQ(w->FD_Path->text(), QStringLiteral("/media/usb"));
        EXPECT_EQ(cellText(w->vaSpread1, 1, 1), QStringLiteral("0"));
        EXPECT_EQ(cellText(w->vaSpread1, 1, 2), QStringLiteral("1"));
        w->vaSpread1->userClickCell(1, 1);  // tick 12
        w->vaSpread1->userClickCell(1, 2);  // untick 7
        w->Option1_Click(1);
        w->FD_Path->setText(QStringLiteral("/elsewhere"));
        w->HandleToolbarCommand(QStringLiteral("ID_戻る"));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("kl_fd_2027"), QStringLiteral("TaishoDat"), dataIni()),
              QStringLiteral("1"));
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("kl_fd_2027"), QStringLiteral("Siku012"), dataIni()),
              QStringLiteral("1"));
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("kl_fd_2027"), QStringLiteral("Siku007"), dataIni()),
              QStringLiteral("0"));
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("FD"), QStringLiteral("Path"),
                                      appFolder() + QStringLiteral("/Kelst.ini")),
              QStringLiteral("/elsewhere"));
}

TEST_F(KlFd2027Test, ExportFromTheButtonsHoldsTheCommandsAndClearsTheTick)
{
    const QString dest = siteAndMedium();
    WatchedWindow w;
    w.Disp();
    chooseExport(w, dest);
    w.CSCmdBtn1_Click(0);
    EXPECT_EQ(ui::script::prompts().front(), QStringLiteral("全てのデータを、指定した場所に複写しても良いですか？"));
    EXPECT_TRUE(QFileInfo::exists(dest + QStringLiteral("/012_h.zip")));
    EXPECT_EQ(cellText(w.vaSpread1, 1, 1), QStringLiteral("0"));
    EXPECT_EQ(w.Text1->text(), QStringLiteral("処理は終了しました。"));
    ASSERT_FALSE(w.commandsDuringRun.empty());
    for (bool enabled : w.commandsDuringRun) EXPECT_FALSE(enabled);
    EXPECT_TRUE(w.CSCmdBtn1[0]->isEnabled());

    // Own data without an appraiser name: nothing runs.
    ui::script::reset();
    w.Option1_Click(1);
    w.ImText1[1]->setText(QStringLiteral("   "));
    w.CSCmdBtn1_Click(0);
    EXPECT_EQ(ui::script::prompts(),
              std::vector<QString>{QStringLiteral("複写したい担当不動産鑑定士の名前を入力して下さい！")});

    // An empty place asks for the folder, and the run ends there.
    ui::script::reset();
    w.Option1_Click(0);
    w.FD_Path->clear();
    w.vaSpread1->userClickCell(1, 1);
    ui::script::answerPath(dest);
    w.CSCmdBtn1_Click(0);
    EXPECT_EQ(w.FD_Path->text(), dest);
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("場所を指定してください。"));
}

// The buttons are disabled while a run works, which moves the focus on to the
// prefecture field: that is not the user going there, so its pick list stays closed,
// and the focus goes back to the button when the run ends.
TEST_F(KlFd2027Test, ARunFromAShownWindowLeavesThePickListClosed)
{
    masterfixtures::MakeCodeMaster(kelst::State().CodeFolder + QStringLiteral("/code_002.MDB"), 2,
                                   {{1, 1, QStringLiteral("北海道")}, {13, 13, QStringLiteral("東京都")}});
    const QString dest = siteAndMedium();
    WatchedWindow w;
    w.Disp();
    w.show();
    w.activateWindow();
    chooseExport(w, dest);
    w.CSCmdBtn1[0]->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), w.CSCmdBtn1[0]);

    w.CSCmdBtn1[0]->click();
    EXPECT_TRUE(QFileInfo::exists(dest + QStringLiteral("/012_h.zip")));
    ASSERT_FALSE(w.pickListDuringRun.empty());
    for (bool shown : w.pickListDuringRun) EXPECT_FALSE(shown);
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.List1->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), w.CSCmdBtn1[0]);

    // Going to the prefecture field still opens its list.
    w.ImNumber1[0]->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.List1->isVisible());
}

TEST_F(KlFd2027Test, AnAppraiserCodeLeftByTabOrClickBringsItsName)
{
    masterfixtures::MakeCodeMaster(kelst::State().CodeFolder + QStringLiteral("/code_413.MDB"), 4,
                                   {{1, 42, QStringLiteral("山田")}, {2, 7, QStringLiteral("鈴木")}});
    kl_fd_2027 w;
    w.Disp();
    w.show();
    w.activateWindow();
    QCoreApplication::processEvents();
    ASSERT_EQ(w.ImText1[1]->text(), QStringLiteral("山田"));
    struct Case {
        bool tab;
        int typed;
        const char16_t* name;
    } cases[] = {{true, 7, u"鈴木"}, {false, 42, u"山田"}, {true, 99, u""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        w.ImNumber1[1]->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), w.ImNumber1[1]);
        ASSERT_TRUE(w.List1->isVisible());
        w.ImNumber1[1]->setValue(c.typed);
        if (c.tab) {
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QApplication::sendEvent(w.ImNumber1[1], &tab);
        } else {
            w.FD_Path->setFocus(Qt::MouseFocusReason);
        }
        ASSERT_NE(QApplication::focusWidget(), w.ImNumber1[1]);
        EXPECT_EQ(w.ImText1[1]->text(), QString::fromUtf16(c.name));
        EXPECT_FALSE(w.List1->isVisible());
    }
}

}  // namespace

namespace {

TEST_F(KlFd2027Test, MainMenuCommandOpensTheWindowByName)
{
    app::RegisterProgramWindows();
    ASSERT_TRUE(app::IsWorkWindowAvailable(QStringLiteral("kl_fd_2027")));
    EXPECT_EQ(kl_main::ButtonWindow(4), QStringLiteral("kl_fd_2027"));
    ASSERT_TRUE(app::OpenWorkWindow(QStringLiteral("kl_fd_2027")));
    kl_fd_2027* opened = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<kl_fd_2027*>(w)) opened = f;
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->vaSpread1->MaxRows(), 2);
    delete opened;
}

}  // namespace

namespace {

// A code typed into a field of the shown window and the field left as `how` says:
// "Tab", "Enter" or "click" (into the path field).
void typeAndLeave(kl_fd_2027& w, QSpinBox* field, const char* digits, const char* how)
{
    field->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    field->clear();
    testsupport::typeDigits(field, QString::fromUtf8(digits));
    if (QByteArray(how) == "Tab") testsupport::key(field, Qt::Key_Tab);
    else if (QByteArray(how) == "Enter") testsupport::key(field, Qt::Key_Return, QStringLiteral("\r"));
    else testsupport::clickInto(w.FD_Path);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// The prefecture and appraiser codes, however they are left (Tab, Enter, a click
// elsewhere): a code the master holds brings its name; one it does not hold is said
// once, the user is kept at it and its name goes, and 作成 clicked right after says it
// once and writes nothing. An appraiser name pasted beside another appraiser's code is
// refused: the data is never picked by a name that is not the code's.
TEST_F(KlFd2027Test, AnUnknownCodeOrAPastedNameRunsNothing)
{
    masterfixtures::MakeCodeMaster(kelst::State().CodeFolder + QStringLiteral("/code_002.MDB"), 2,
                                   {{1, 13, QStringLiteral("東京都")}, {2, 14, QStringLiteral("神奈川県")}});
    masterfixtures::MakeCodeMaster(
        kelst::State().CodeFolder + QStringLiteral("/code_413.MDB"), 4,
        {{1, 42, QStringLiteral("山田")}, {2, 2, QStringLiteral("鈴木花子")}, {3, 9, QStringLiteral("佐藤")}});
    // The appraisers of the prefecture typed: Enter in the prefecture goes on into the
    // appraiser field, whose master is that prefecture's; it holds the appraiser shown,
    // so only the prefecture's own code is said here.
    masterfixtures::MakeCodeMaster(kelst::State().CodeFolder + QStringLiteral("/code_414.MDB"), 4,
                                   {{1, 5, QStringLiteral("横浜一郎")}, {2, 42, QStringLiteral("山田")}});
    const QString dest = siteAndMedium();
    struct Code {
        int field;
        const char* known;
        const char16_t* name;
        const char16_t* said;
    } codes[] = {{0, "14", u"神奈川県", u"県コード「99」は県マスタに登録されていません。"},
                 {1, "9", u"佐藤", u"鑑定評価員コード「99」は鑑定評価員マスタに登録されていません。"}};
    for (const Code& c : codes) {
        for (const char* how : {"Tab", "Enter", "click"}) {
            SCOPED_TRACE(testing::Message() << "field " << c.field << " " << how);
            kl_fd_2027 w;
            w.Disp();
            chooseExport(w, dest);
            w.show();
            w.activateWindow();
            QApplication::setActiveWindow(&w);
            QCoreApplication::processEvents();
            ui::script::reset();
            QSpinBox* code = w.ImNumber1[c.field];
            typeAndLeave(w, code, c.known, how);
            EXPECT_EQ(w.ImText1[c.field]->text(), QString::fromUtf16(c.name));
            EXPECT_TRUE(ui::script::prompts().empty());

            typeAndLeave(w, code, "99", how);
            EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QString::fromUtf16(c.said)});
            EXPECT_EQ(w.ImText1[c.field]->text(), QString());
            EXPECT_TRUE(QApplication::focusWidget() == code || code->isAncestorOf(QApplication::focusWidget()));

            ui::script::reset();
            testsupport::click(w.CSCmdBtn1[0]);
            for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
            EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QString::fromUtf16(c.said)});
            EXPECT_TRUE(QDir(dest).entryList(QDir::Files).isEmpty());
            EXPECT_EQ(cellText(w.vaSpread1, 1, 1), QStringLiteral("1"));
        }
    }

    // 鈴木花子 (whose code is 2) pasted beside code 9: said, and nothing picked by her name.
    kl_fd_2027 w;
    w.Disp();
    chooseExport(w, dest);
    w.Option1_Click(1);
    w.CodeFieldOf(1)->SetPair(9, QStringLiteral("佐藤"));
    w.ImText1[1]->setText(QStringLiteral("鈴木花子"));
    ui::script::reset();
    w.CSCmdBtn1_Click(0);
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral(
                                         "鑑定評価員コード「9」と名称「鈴木花子」が鑑定評価員マスタと一致しません"
                                         "（鑑定評価員マスタの名称は「佐藤」）。")});
    EXPECT_TRUE(QDir(dest).entryList(QDir::Files).isEmpty());
}

// The appraiser field's master is the prefecture's: another prefecture taken, however
// its code is left, looks the appraiser shown up again. A code the new master does not
// hold is said at once (its name does not just go), the user is taken to it, and 作成
// says it again and writes nothing.
TEST_F(KlFd2027Test, AnAppraiserTheNewPrefectureDoesNotHoldIsSaidAtOnce)
{
    masterfixtures::MakeCodeMaster(kelst::State().CodeFolder + QStringLiteral("/code_002.MDB"), 2,
                                   {{1, 13, QStringLiteral("東京都")}, {2, 14, QStringLiteral("神奈川県")}});
    masterfixtures::MakeCodeMaster(kelst::State().CodeFolder + QStringLiteral("/code_413.MDB"), 4,
                                   {{1, 42, QStringLiteral("山田")}});
    masterfixtures::MakeCodeMaster(kelst::State().CodeFolder + QStringLiteral("/code_414.MDB"), 4,
                                   {{1, 5, QStringLiteral("横浜一郎")}});
    const QString dest = siteAndMedium();
    const std::vector<QString> said{QStringLiteral("鑑定評価員コード「42」は鑑定評価員マスタに登録されていません。")};
    for (const char* how : {"Tab", "Enter", "click"}) {
        SCOPED_TRACE(how);
        kl_fd_2027 w;
        w.Disp();
        chooseExport(w, dest);
        w.Option1_Click(1);
        w.show();
        w.activateWindow();
        QApplication::setActiveWindow(&w);
        QCoreApplication::processEvents();
        ASSERT_EQ(w.ImNumber1[1]->value(), 42);
        ASSERT_EQ(w.ImText1[1]->text(), QStringLiteral("山田"));
        ui::script::reset();
        typeAndLeave(w, w.ImNumber1[0], "14", how);
        EXPECT_EQ(w.ImText1[0]->text(), QStringLiteral("神奈川県"));
        EXPECT_EQ(ui::script::prompts(), said);
        EXPECT_EQ(w.ImText1[1]->text(), QString());
        EXPECT_EQ(QApplication::focusWidget(), w.ImNumber1[1]);

        ui::script::reset();
        testsupport::click(w.CSCmdBtn1[0]);
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        EXPECT_EQ(ui::script::prompts(), said);
        EXPECT_TRUE(QDir(dest).entryList(QDir::Files).isEmpty());

        // The prefecture that made it unknown stays reachable: a click there says
        // nothing, and the prefecture put back names the appraiser again.
        ui::script::reset();
        testsupport::clickInto(w.ImNumber1[0]);
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        EXPECT_TRUE(ui::script::prompts().empty());
        QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(focus == w.ImNumber1[0] || w.ImNumber1[0]->isAncestorOf(focus));
        typeAndLeave(w, w.ImNumber1[0], "13", "Tab");
        EXPECT_TRUE(ui::script::prompts().empty());
        EXPECT_EQ(w.ImText1[1]->text(), QStringLiteral("山田"));
        EXPECT_TRUE(kelst::SettleFields(&w));
        typeAndLeave(w, w.ImNumber1[0], "14", "Tab");
        EXPECT_EQ(ui::script::prompts(), said);

        // One of the new prefecture's appraisers is taken as any code is.
        ui::script::reset();
        QSpinBox* appraiser = w.ImNumber1[1];
        appraiser->clear();
        testsupport::key(appraiser, Qt::Key_5, QStringLiteral("5"));
        testsupport::key(appraiser, Qt::Key_Tab);
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        EXPECT_TRUE(ui::script::prompts().empty());
        EXPECT_EQ(w.ImText1[1]->text(), QStringLiteral("横浜一郎"));
        EXPECT_TRUE(kelst::SettleFields(&w));
    }
}

}  // namespace

}  // namespace kl_fd_2027_test
