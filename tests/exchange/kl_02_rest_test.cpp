// The site-record file reader window: listing a previous-layout file, marking a
// site and importing it over an existing one through the overwrite question, and
// the frame-closed question that skips the site.

#include "exchange/kl_02_rest.h"
#include "code_master.h"
#include "common/data_file_folder.h"
#include "common/settings_files.h"
#include "data/database_creators.h"
#include "exchange/exchange_archives.h"
#include "exchange_fixture.h"
#include "grid_cells.h"
#include "key_events.h"
#include "kit/msg1.h"
#include "masters/code_pair.h"
#include "memory_bound.h"
#include "pick_list_checks.h"
#include "platform/fs/file_error_text.h"
#include "platform/fs/files.h"
#include "platform/fs/path.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/modal.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include <sys/resource.h>
#include <csignal>
#include <optional>

namespace kl_02_rest_test {

using testsupport::cellText;

using namespace exchangetest;

namespace {

class Kl02RestTest : public ExchangeTest {
protected:
    QString in() const { return path(QStringLiteral("in")); }

    void writeSiteFile(const QString& count = QStringLiteral("2"))
    {
        QDir().mkpath(in());
        QStringList lines{QStringLiteral("\"H27\",") + count};
        for (const auto& [site, n1] : {std::pair{QStringLiteral("東町"), 1}, std::pair{QStringLiteral("西町"), 0}}) {
            auto v = keyValues(site, n1, 0, 163);
            v[7] = QStringLiteral("新");
            v[16] = QStringLiteral("本町1,2\r\n番地");
            lines << recordLine(v, 163, u',');
        }
        ASSERT_TRUE(writeText(in() + QStringLiteral("/012_h.txt"), lines));
    }
};

TEST_F(Kl02RestTest, ListsMarksAndImportsOverAnExistingSite)
{
    writeSiteFile();
    Site old;
    old.site = QStringLiteral("西町");
    old.n1 = 0;
    old.main = {{QStringLiteral("略称"), vb::Variant(QStringLiteral("旧"))}};
    addSites(siteDb(), {old});

    kl_02_rest w;
    w.ImNumber1[0]->setValue(12);
    w.ImText1[0]->setText(QStringLiteral("テスト市"));
    w.FD_Path->setText(in());
    w.LOAD_DATA();
    EXPECT_EQ(ui::script::prompts(), (std::vector<QString>{QStringLiteral("「") + in() +
                                                               QStringLiteral("」フォルダより読み込んでも良いですか？"),
                                                           QStringLiteral("2件のデータを表示しました！")}));
    EXPECT_EQ(w.ListedLayoutTag(), QStringLiteral("H27"));
    ASSERT_EQ(w.vaSpread1->MaxRows(), 2);
    EXPECT_EQ(cellText(w.vaSpread1, 2, 1), QStringLiteral("東町"));
    EXPECT_EQ(cellText(w.vaSpread1, 3, 1), QStringLiteral("1"));
    EXPECT_EQ(cellText(w.vaSpread1, 3, 2), QString());  // 0 shows empty
    EXPECT_EQ(cellText(w.vaSpread1, 7, 2), QStringLiteral("本町1,2\r\n番地"));

    // Only the last row marked: the question names it, すべて上書き overwrites it.
    w.vaSpread1->SetText(1, 2, vb::Variant(QStringLiteral("1")));
    QString asked;
    ui::modal::drive([&](QWidget& box) {
        asked = dynamic_cast<msg1&>(box).Label1();
        dynamic_cast<msg1&>(box).Command1_Click(2);
    });
    w.cnv_main();
    EXPECT_EQ(asked, QStringLiteral("西町0－は既に存在しています。上書きしても良いですか？"));
    EXPECT_EQ(rowCount(siteDb(), QStringLiteral("主テーブル")), 1);
    EXPECT_EQ(
        row(siteDb(), QStringLiteral("主テーブル"), QStringLiteral("西町"), 0, 0)[QStringLiteral("略称")].toText(),
        QStringLiteral("新"));
    EXPECT_EQ(cellText(w.vaSpread1, 1, 2), QStringLiteral("0"));
    EXPECT_EQ(w.ImText2[1]->text(), QStringLiteral("終了しました。"));

    // Marked again and the question closed by its frame: the site stays as it is.
    QFile::remove(siteDb());
    addSites(siteDb(), {old});
    w.vaSpread1->SetText(1, 2, vb::Variant(QStringLiteral("1")));
    ui::modal::drive([](QWidget& box) { box.close(); });
    w.cnv_main();
    EXPECT_EQ(
        row(siteDb(), QStringLiteral("主テーブル"), QStringLiteral("西町"), 0, 0)[QStringLiteral("略称")].toText(),
        QStringLiteral("旧"));

    const QString shot = path(QStringLiteral("kl_02_rest.png"));
    w.show();
    EXPECT_TRUE(w.grab().toImage().save(shot));
    if (!qEnvironmentVariableIsEmpty("KELST_SCREENSHOTS"))
        QFile::copy(shot, qEnvironmentVariable("KELST_SCREENSHOTS") + QStringLiteral("/kl_02_rest.png"));
}

// An import onto a disk that fills under it names the full disk, what the file
// brings and what is free, not an error number. The disk is played by a limit on a
// file's length and the free space the hook answers for the data file's folder.
TEST_F(Kl02RestTest, AnImportOntoAFullDiskNamesIt)
{
    QDir().mkpath(in());
    QStringList lines{QStringLiteral("\"H27\",400")};
    for (int i = 1; i <= 400; ++i) {
        auto v = keyValues(QStringLiteral("東町"), i, 0, 163);
        v[16] = QStringLiteral("本町%1番地　").arg(i).repeated(8);
        lines << recordLine(v, 163, u',');
    }
    ASSERT_TRUE(writeText(in() + QStringLiteral("/012_h.txt"), lines));
    const qint64 bringing = QFileInfo(in() + QStringLiteral("/012_h.txt")).size();
    addSites(siteDb(), {});
    const QByteArray before = testsupport::readBytes(siteDb());
    kl_02_rest w;
    w.ImNumber1[0]->setValue(12);
    w.ImText1[0]->setText(QStringLiteral("テスト市"));
    w.FD_Path->setText(in());
    w.LOAD_DATA();
    ASSERT_EQ(w.vaSpread1->MaxRows(), 400);
    for (int r = 1; r <= 400; ++r) w.vaSpread1->SetText(1, r, vb::Variant(QStringLiteral("1")));
    ui::script::reset();
    ui::script::answer(ui::vbCancel);

    const QString data = QDir::cleanPath(fs::resolve(kelst::CurrentDataFileFolder()));
    constexpr qint64 room = 40 * 1024;
    fs::setFreeBytesHook([&](const QString& folder) -> std::optional<qint64> {
        if (folder == data || folder.startsWith(data + u'/')) return room;
        return std::nullopt;
    });
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = static_cast<rlim_t>(before.size() + room);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    w.cnv_main();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    fs::setFreeBytesHook({});

    const auto& shown = ui::script::shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, QStringLiteral("オープンエラー"));
    EXPECT_EQ(shown[0].prompt, QStringLiteral("ディスクの空き容量が足りません。\r\n場所：") +
                                   QDir::toNativeSeparators(data) + QStringLiteral("\r\n必要な容量：") +
                                   fs::SizeText(bringing) +
                                   QStringLiteral("\r\n空き容量：40,960 バイト\r\n\r\n 継続しますか？"));
    // Nothing of the failed import is kept.
    EXPECT_EQ(rowCount(siteDb(), QStringLiteral("主テーブル")), 0);
}

TEST_F(Kl02RestTest, NothingMarkedOrNoMunicipalityStopsWithItsMessage)
{
    kl_02_rest w;
    w.cnv_main();
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("取り込みたい宅地にチェックして下さい！")});
    ui::script::reset();
    w.LOAD_DATA();
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("市区町村を選択して下さい！")});
}

// The municipality pick list of the code master, Enter's look-up, and the range
// of marks a Shift-release sets.
TEST_F(Kl02RestTest, PickListEnterAndShiftRange)
{
    kelst::State().CurrentPrefectureCode = 13;
    const QString master = kelst::State().CodeFolder + QStringLiteral("/code_313.MDB");
    {
        jet::DatabasePtr db;
        kl_mst::CreateCodeMasterDatabase(3, master, db);
        db = jet::OpenDatabase(master);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        for (int i = 1; i <= 30; ++i) {
            rs->AddNew();
            rs->SetValue(QStringLiteral("行番号"), static_cast<double>(i));
            rs->SetValue(QStringLiteral("コード"), static_cast<double>(200 + i));
            rs->SetValue(QStringLiteral("項目1"), QStringLiteral("区%1").arg(i));
            rs->Update();
        }
    }
    kl_02_rest w;
    w.show();
    w.ImNumber1_GotFocus();
    ASSERT_EQ(w.List1->count(), 30);
    EXPECT_FALSE(w.List1->isHidden());
    w.ImNumber1_KeyDown(34);  // PageDown with nothing selected: the first entry
    EXPECT_EQ(w.List1->currentRow(), 0);
    w.ImNumber1_KeyDown(33);  // PageUp: 25 further on
    EXPECT_EQ(w.List1->currentRow(), 25);
    w.ImNumber1_KeyDown(33);  // and no further than the last
    EXPECT_EQ(w.List1->currentRow(), 29);
    w.List1_DblClick(2);
    EXPECT_TRUE(w.List1->isHidden());
    EXPECT_EQ(w.ImNumber1[0]->value(), 202);
    EXPECT_EQ(w.ImText1[0]->text(), QStringLiteral("区2"));
    w.ImNumber1[0]->setValue(205);
    w.ImNumber1_Enter();
    EXPECT_EQ(w.ImText1[0]->text(), QStringLiteral("区5"));
    w.ImNumber1[0]->setValue(999);
    w.ImNumber1_Enter();
    EXPECT_EQ(w.ImText1[0]->text(), QString());

    w.vaSpread1->SetMaxRows(5);
    for (int r = 1; r <= 5; ++r) w.vaSpread1->SetText(1, r, vb::Variant(QStringLiteral("0")));
    w.vaSpread1->SetText(1, 3, vb::Variant(QStringLiteral("1")));
    w.vaSpread1->SetCol(1);
    w.vaSpread1->SetRow(4);
    w.vaSpread1->Action(grid::kActionActiveCell);
    bool cancel = false;
    emit w.vaSpread1->LeaveRow(4, 2, cancel);  // upward: nothing
    w.vaSpread1_MouseUp(1);
    EXPECT_EQ(cellText(w.vaSpread1, 1, 2), QStringLiteral("0"));
    emit w.vaSpread1->LeaveRow(2, 4, cancel);
    w.vaSpread1_MouseUp(0);  // without Shift: nothing
    EXPECT_EQ(cellText(w.vaSpread1, 1, 2), QStringLiteral("0"));
    w.vaSpread1_MouseUp(1);
    for (int r = 1; r <= 5; ++r)
        EXPECT_EQ(cellText(w.vaSpread1, 1, r), r >= 2 && r <= 4 ? QStringLiteral("1") : QStringLiteral("0")) << r;
}

// The municipality list opens when the user goes into the code field, near it and
// over no field, button or cell; a double click on a cell of the site list closes
// it and leaves the municipality as it was.
TEST_F(Kl02RestTest, TheMunicipalityListOpensAtItsFieldOverNoControlAndAClickElsewhereClosesIt)
{
    kelst::State().CurrentPrefectureCode = 30;
    std::vector<std::tuple<double, double, QString>> towns;
    for (int i = 1; i <= 30; ++i) towns.emplace_back(i, 360 + i, QStringLiteral("東牟婁郡那智勝浦町%1").arg(i));
    testsupport::WriteCodeMaster(3, kelst::State().CodeFolder + QStringLiteral("/code_330.MDB"), towns);
    kl_02_rest w;
    w.ImNumber1[0]->setValue(362);
    w.ImText1[0]->setText(QStringLiteral("東牟婁郡那智勝浦町2"));
    w.vaSpread1->SetMaxRows(12);
    for (int r = 1; r <= 12; ++r) w.vaSpread1->SetText(2, r, vb::Variant(QStringLiteral("東町%1").arg(r)));
    w.show();
    w.activateWindow();
    QCoreApplication::processEvents();
    // The window opens with the focus in the field and no list; the user's way into the
    // field opens it.
    EXPECT_EQ(QApplication::focusWidget(), w.ImNumber1[0]);
    EXPECT_FALSE(w.List1->isVisible());
    w.FD_Path->setFocus(Qt::TabFocusReason);
    w.ImNumber1[0]->setFocus(Qt::BacktabFocusReason);
    QCoreApplication::processEvents();
    ASSERT_TRUE(w.List1->isVisible());
    EXPECT_EQ(testsupport::ControlsUnderList(&w, w.List1, {w.ImNumber1[0], w.ImText1[0]}), QStringList{});
    EXPECT_LE(testsupport::GapToField(&w, w.List1, testsupport::RectIn(&w, w.ImNumber1[0])), 400);
    EXPECT_GE(w.List1->height(), 5 * w.List1->sizeHintForRow(0));
    w.List1->setCurrentRow(3);
    const QPoint cell = testsupport::CellMiddle(&w, w.vaSpread1, 2, 2);
    ASSERT_FALSE(w.List1->geometry().contains(cell));
    testsupport::ClickAt(&w, cell, true);
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.List1->isVisible());
    EXPECT_EQ(w.ImNumber1[0]->value(), 362);
    EXPECT_EQ(w.ImText1[0]->text(), QStringLiteral("東牟婁郡那智勝浦町2"));

    // A code typed and left by Tab: named, and the list goes with the field left.
    w.ImNumber1[0]->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    ASSERT_TRUE(w.List1->isVisible());
    w.ImNumber1[0]->clear();
    for (const QChar d : QStringLiteral("365"))
        testsupport::key(w.ImNumber1[0], Qt::Key_0 + d.digitValue(), QString(d));
    testsupport::key(w.ImNumber1[0], Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), w.ImText1[0]);
    EXPECT_EQ(w.ImText1[0]->text(), QStringLiteral("東牟婁郡那智勝浦町5"));
    EXPECT_FALSE(w.List1->isVisible());
}

// An unknown number left by Tab is said and the user taken back to it; that return
// is the window's, and the list opens again only when the user goes into the field.
// A command clicked right after such a number says it once and reads nothing.
TEST_F(Kl02RestTest, AfterAnUnknownNumberTheFocusComesBackWithoutTheList)
{
    kelst::State().CurrentPrefectureCode = 30;
    testsupport::WriteCodeMaster(3, kelst::State().CodeFolder + QStringLiteral("/code_330.MDB"),
                                 {{1, 361, QStringLiteral("東牟婁郡那智勝浦町")}, {2, 362, QStringLiteral("串本町")}});
    writeSiteFile();
    kl_02_rest w;
    w.ImNumber1[0]->setValue(361);
    w.ImText1[0]->setText(QStringLiteral("東牟婁郡那智勝浦町"));
    w.FD_Path->setText(in());
    w.show();
    w.activateWindow();
    QCoreApplication::processEvents();
    auto typeUnknown = [&] {
        // A click into the field: the press takes the focus there (where it is not yet).
        w.ImNumber1[0]->setFocus(Qt::MouseFocusReason);
        testsupport::ClickAt(&w, testsupport::RectIn(&w, w.ImNumber1[0]).center());
        QCoreApplication::processEvents();
        ASSERT_TRUE(w.List1->isVisible());
        w.ImNumber1[0]->clear();
        for (const QChar d : QStringLiteral("999"))
            testsupport::key(w.ImNumber1[0], Qt::Key_0 + d.digitValue(), QString(d));
    };
    typeUnknown();
    testsupport::key(w.ImNumber1[0], Qt::Key_Tab);
    QCoreApplication::processEvents();
    const QString said = kl_mst::UnknownCodeText(kl_mst::CodeKind::Municipality, 999);
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{said});
    EXPECT_EQ(QApplication::focusWidget(), w.ImNumber1[0]);
    EXPECT_FALSE(w.List1->isVisible());
    EXPECT_EQ(w.ImText1[0]->text(), QString());
    // The user's own way into the field opens it again.
    testsupport::key(w.ImNumber1[0], Qt::Key_Tab);
    QCoreApplication::processEvents();
    ui::script::reset();
    typeUnknown();

    // 表示 clicked at once: one box, nothing listed.
    ui::script::reset();
    testsupport::click(w.CSCmdBtn1[0]);
    QCoreApplication::processEvents();
    ASSERT_EQ(ui::script::prompts().size(), 1u);
    EXPECT_TRUE(ui::script::prompts().front().startsWith(said)) << ui::script::prompts().front().toStdString();
    EXPECT_EQ(w.vaSpread1->MaxRows(), 0);
}

// The count on line 1 is the file's word: the list holds the records the file holds,
// however many it claims. An honest count lists them and says so; a count one past
// them, or one no file of records can hold, lists what is there and says the file
// ended early, within a bounded memory and time.
TEST_F(Kl02RestTest, TheListHoldsTheRecordsTheFileHoldsWhateverItsCountClaims)
{
    struct Case {
        const char* count;
        bool ended;  // the file ends before the count
    } cases[] = {{"2", false}, {"3", true}, {"2147483647", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        writeSiteFile(QString::fromUtf8(c.count));
        const testsupport::BoundedRun run = testsupport::runWithinMemory(
            [&] {
                kl_02_rest w;
                w.ImNumber1[0]->setValue(12);
                w.ImText1[0]->setText(QStringLiteral("テスト市"));
                w.FD_Path->setText(in());
                ui::script::reset();
                w.LOAD_DATA();
                const std::vector<QString> prompts = ui::script::prompts();
                return QString::number(w.vaSpread1->MaxRows()) + u'|' + cellText(w.vaSpread1, 2, 2) + u'|' +
                       QString::number(prompts.size()) + u'|' + prompts.back();
            },
            64 * 1024 * 1024, 60);
        ASSERT_TRUE(run.finished) << run.how.toStdString();
        const QStringList got = run.result.split(u'|');
        ASSERT_EQ(got.size(), 4);
        EXPECT_EQ(got[0], QStringLiteral("2"));
        EXPECT_EQ(got[1], QStringLiteral("西町"));
        EXPECT_EQ(got[2], QStringLiteral("2"));
        // A file that ends early says so instead of the count.
        EXPECT_EQ(got[3] == QStringLiteral("2件のデータを表示しました！"), !c.ended) << got[3].toStdString();
    }
}

}  // namespace

namespace {

// The reader remembers the municipality it closes on, but never a number the master
// does not hold: the next opening shows the last municipality taken.
TEST_F(Kl02RestTest, ANumberTheMasterDoesNotHoldIsNotRemembered)
{
    kelst::State().CurrentPrefectureCode = 30;
    testsupport::WriteCodeMaster(3, kelst::State().CodeFolder + QStringLiteral("/code_330.MDB"),
                                 {{1, 361, QStringLiteral("東牟婁郡那智勝浦町")}, {2, 362, QStringLiteral("串本町")}});
    const QString ini = kelst::SettingsFilePath(exchange::DataFileFolder());
    ZkGlobal::WriteIniString(QStringLiteral("SikuNo"), QStringLiteral("Path"), ini, QStringLiteral("361"));
    ZkGlobal::WriteIniString(QStringLiteral("SikuMei"), QStringLiteral("Path"), ini,
                             QStringLiteral("東牟婁郡那智勝浦町"));
    struct Case {
        int typed;
        const char* remembered;
        const char16_t* name;
    } cases[] = {{999, "361", u"東牟婁郡那智勝浦町"}, {362, "362", u"串本町"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ui::modal::drive([&c](QWidget& box) {
            auto& w = static_cast<kl_02_rest&>(box);
            w.ImNumber1[0]->setValue(c.typed);
            w.CSCmdBtn1[4]->click();  // 閉じる
        });
        kl_02_rest::Open();
        EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("SikuNo"), QStringLiteral("Path"), ini),
                  QString::fromUtf8(c.remembered));
        EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("SikuMei"), QStringLiteral("Path"), ini),
                  QString::fromUtf16(c.name));
    }
}

}  // namespace

}  // namespace kl_02_rest_test
