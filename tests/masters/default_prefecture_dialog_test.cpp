#include "masters/SET_001.h"

#include "common/runtime_state.h"
#include "grid_cells.h"
#include "key_events.h"
#include "master_fixtures.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"
#include "test_support.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QSpinBox>

namespace default_prefecture_dialog_test {

namespace {

class DefaultPrefectureDialogTest : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        masterfixtures::UseFoldersIn(appFolder());
        ui::modal::reset();
    }
    void TearDown() override
    {
        ui::modal::reset();
        AppTest::TearDown();
    }
    QString settings() const { return kelst::State().MasterFolder + "/SET_001.MDB"; }
    QString prefectures() const { return kelst::State().CodeFolder + "/code_002.MDB"; }

    // The stored code; "none" without row 0.
    QString stored() const
    {
        auto db = jet::OpenDatabase(settings());
        auto rs = db->OpenRecordset(QStringLiteral("SELECT 内容 FROM 設定事項 WHERE 行番号 = 0"), jet::dbOpenSnapshot);
        const QString out = rs->IsEOF() ? QStringLiteral("none") : rs->Value(0).toText();
        rs.reset();
        db->Close();
        return out;
    }

    void store(double code)
    {
        jet::DatabasePtr slot;
        kl_mst::CreateSettingsDatabase(1, settings(), slot);
        auto db = jet::OpenDatabase(settings());
        db->Execute(QStringLiteral("INSERT INTO 設定事項 (行番号, 内容) VALUES (0, ?)"), {vb::Variant(code)});
        db->Close();
    }
};

TEST_F(DefaultPrefectureDialogTest, StoredCodeSelectsTheRowHoldingIt)
{
    // Row numbers that are not the codes: the code decides, not the row.
    masterfixtures::MakeCodeMaster(
        prefectures(), 2,
        {{1, 1, QStringLiteral("北海道")}, {2, 13, QStringLiteral("東京都")}, {13, 40, QStringLiteral("福岡県")}});
    struct Case {
        double code;
        int row;
    } cases[] = {{13, 2}, {40, 13}, {0, 1}, {51, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        QFile::remove(settings());
        store(c.code);
        int activeRow = -1, shown = -1;
        ui::modal::drive([&](QWidget& w) {
            auto& dialog = static_cast<SET_001&>(w);
            activeRow = dialog.vaSpread2->ActiveRow();
            shown = dialog.ImNumber1->value();
        });
        SET_001 dialog;
        dialog.Disp();
        EXPECT_EQ(activeRow, c.row);
        EXPECT_EQ(shown, static_cast<int>(c.code));
        EXPECT_EQ(stored(), QString::number(c.code));
    }
}

TEST_F(DefaultPrefectureDialogTest, DoubleClickStoresTheRowsCode)
{
    masterfixtures::MakeCodeMaster(prefectures(), 2,
                                   {{1, 1, QStringLiteral("北海道")}, {2, 13, QStringLiteral("東京都")}});
    ui::modal::drive([](QWidget& w) {
        auto& dialog = static_cast<SET_001&>(w);
        EXPECT_EQ(dialog.ImNumber1->value(), 0);  // nothing stored yet
        dialog.vaSpread2_DblClick(2, 2);
        EXPECT_EQ(dialog.ImNumber1->value(), 13);
        dialog.vaSpread2_DblClick(1, 30);  // an empty row names nothing
        EXPECT_EQ(dialog.ImNumber1->value(), 13);
        dialog.HandleToolbarCommand(QStringLiteral("ID_戻る"));
    });
    SET_001 dialog;
    dialog.Disp();
    EXPECT_TRUE(QFileInfo::exists(settings()));
    EXPECT_EQ(stored(), QStringLiteral("13"));
    EXPECT_EQ(kelst::State().DefaultPrefectureCode, 13);
}

// The wheel over the code box, with the focus in it or not, steps nothing: 戻る then
// stores the code shown when the dialog opened.
TEST_F(DefaultPrefectureDialogTest, TheWheelStepsNoCodeAndTheCloseStoresTheOneShown)
{
    masterfixtures::MakeCodeMaster(
        prefectures(), 2,
        {{1, 39, QStringLiteral("高知県")}, {2, 40, QStringLiteral("福岡県")}, {3, 41, QStringLiteral("佐賀県")}});
    store(40);
    std::vector<int> shown;
    ui::modal::drive([&](QWidget& w) {
        auto& dialog = static_cast<SET_001&>(w);
        for (int notches : {1, 2, -1, -3}) {
            if (notches < 0) dialog.ImNumber1->setFocus(Qt::MouseFocusReason);
            testsupport::wheel(dialog.ImNumber1, notches);
            QCoreApplication::processEvents();
            shown.push_back(dialog.ImNumber1->value());
        }
        dialog.HandleToolbarCommand(QStringLiteral("ID_戻る"));
    });
    SET_001 dialog;
    dialog.Disp();
    EXPECT_EQ(shown, (std::vector<int>{40, 40, 40, 40}));
    EXPECT_TRUE(ui::script::prompts().empty());
    // The code shown is the one stored: nothing is written, it stays.
    EXPECT_EQ(stored(), QStringLiteral("40"));
}

// With no prefecture master, opening makes an empty one: it holds no code, so a code
// typed is said and not stored (the dialog stays), and 0 is.
TEST_F(DefaultPrefectureDialogTest, MissingFilesAreCreatedAndACodeTheEmptyMasterLacksIsNotSaved)
{
    bool stayed = false;
    ui::modal::drive([&](QWidget& w) {
        auto& dialog = static_cast<SET_001&>(w);
        EXPECT_EQ(dialog.vaSpread2->DataRowCnt(), 0);
        dialog.ImNumber1->setValue(22);
        dialog.HandleToolbarCommand(QStringLiteral("ID_戻る"));
        stayed = dialog.isVisible();
        dialog.ImNumber1->setValue(0);
        dialog.HandleToolbarCommand(QStringLiteral("ID_戻る"));
    });
    SET_001 dialog;
    dialog.Disp();
    EXPECT_TRUE(QFileInfo::exists(prefectures()));
    EXPECT_TRUE(stayed);
    EXPECT_EQ(ui::script::prompts(),
              std::vector<QString>{QStringLiteral("県コード「22」は県マスタに登録されていません。")});
    // 0, as the dialog opened on it, stores nothing.
    EXPECT_EQ(stored(), QStringLiteral("none"));
    EXPECT_EQ(kelst::State().DefaultPrefectureCode, 0);
}

QByteArray Bytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A code the prefecture master does not hold, typed and left (Tab) or typed and the
// dialog closed at once, is said each time and never stored: the dialog stays, the
// settings file is untouched, and a code put right is stored.
TEST_F(DefaultPrefectureDialogTest, ACodeThePrefectureMasterDoesNotHoldIsSaidAndNeverStored)
{
    masterfixtures::MakeCodeMaster(prefectures(), 2,
                                   {{1, 1, QStringLiteral("北海道")}, {2, 13, QStringLiteral("東京都")}});
    const QString unknown = QStringLiteral("県コード「999」は県マスタに登録されていません。");
    struct Case {
        const char* how;
        int boxes;  // said when the box is left, and again when the dialog is closed
    } cases[] = {{"Tab", 2}, {"close", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        QFile::remove(settings());
        store(13);
        kelst::State().DefaultPrefectureCode = 13;
        const QByteArray before = Bytes(settings());
        ui::script::reset();
        bool stayed = false, backAtTheBox = false;
        QString storedMeanwhile;
        QByteArray bytesMeanwhile;
        ui::modal::drive([&](QWidget& w) {
            auto& dialog = static_cast<SET_001&>(w);
            dialog.activateWindow();
            QApplication::setActiveWindow(&dialog);
            auto type = [&](const QString& digits) {
                dialog.ImNumber1->setFocus(Qt::MouseFocusReason);
                QCoreApplication::processEvents();
                dialog.ImNumber1->clear();
                for (QChar d : digits) testsupport::key(dialog.ImNumber1, Qt::Key_0 + d.digitValue(), QString(d));
            };
            type(QStringLiteral("999"));
            if (QByteArray(c.how) == "Tab") {
                testsupport::key(QApplication::focusWidget(), Qt::Key_Tab);
                for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
                backAtTheBox = dialog.ImNumber1->hasFocus();
            }
            dialog.HandleToolbarCommand(QStringLiteral("ID_戻る"));
            stayed = dialog.isVisible();
            storedMeanwhile = stored();
            bytesMeanwhile = Bytes(settings());
            type(QStringLiteral("1"));
            dialog.HandleToolbarCommand(QStringLiteral("ID_戻る"));
        });
        SET_001 dialog;
        dialog.Disp();
        EXPECT_TRUE(stayed);
        if (QByteArray(c.how) == "Tab") {
            EXPECT_TRUE(backAtTheBox);
        }
        int said = 0;
        for (const QString& p : ui::script::prompts()) said += p == unknown;
        EXPECT_EQ(said, c.boxes);
        EXPECT_EQ(ui::script::prompts().size(), static_cast<std::size_t>(c.boxes));
        EXPECT_EQ(storedMeanwhile, QStringLiteral("13"));
        EXPECT_EQ(bytesMeanwhile, before);
        EXPECT_EQ(stored(), QStringLiteral("1"));
        EXPECT_EQ(kelst::State().DefaultPrefectureCode, 1);
    }
}

// With a code the prefecture master does not hold in the box, the list that sets the
// box stays reachable: a double click on a prefecture says nothing more, puts its code
// in the box, and 戻る stores it.
TEST_F(DefaultPrefectureDialogTest, AHeldCodeIsPutRightByDoubleClickingAPrefecture)
{
    masterfixtures::MakeCodeMaster(prefectures(), 2,
                                   {{1, 1, QStringLiteral("北海道")}, {2, 13, QStringLiteral("東京都")}});
    store(13);
    size_t saidWhenLeft = 0, saidAfterList = 0;
    int codeAfterList = -1;
    ui::modal::drive([&](QWidget& w) {
        auto& dialog = static_cast<SET_001&>(w);
        dialog.activateWindow();
        QApplication::setActiveWindow(&dialog);
        dialog.ImNumber1->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        dialog.ImNumber1->clear();
        testsupport::typeDigits(dialog.ImNumber1, QStringLiteral("999"));
        testsupport::key(QApplication::focusWidget(), Qt::Key_Tab);
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        saidWhenLeft = ui::script::prompts().size();
        int row = 0;
        for (int r = 1; r <= dialog.vaSpread2->MaxRows() && row == 0; ++r)
            if (testsupport::cellText(dialog.vaSpread2, 1, r).trimmed() == QStringLiteral("1")) row = r;
        ASSERT_GT(row, 0);
        const QPointF at = dialog.vaSpread2->cellRect(1, row).center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                  QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, at, dialog.vaSpread2->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(dialog.vaSpread2->viewport(), &e);
            QCoreApplication::processEvents();
        }
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        saidAfterList = ui::script::prompts().size();
        codeAfterList = dialog.ImNumber1->value();
        dialog.HandleToolbarCommand(QStringLiteral("ID_戻る"));
    });
    SET_001 dialog;
    dialog.Disp();
    EXPECT_EQ(saidWhenLeft, 1u);
    EXPECT_EQ(saidAfterList, 1u);
    EXPECT_EQ(codeAfterList, 1);
    EXPECT_EQ(stored(), QStringLiteral("1"));
}

}  // namespace

}  // namespace default_prefecture_dialog_test
