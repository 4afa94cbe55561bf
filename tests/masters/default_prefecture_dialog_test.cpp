#include "masters/SET_001.h"

#include "common/runtime_state.h"
#include "master_fixtures.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/modal.h"
#include "test_support.h"

#include <QFileInfo>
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

TEST_F(DefaultPrefectureDialogTest, MissingFilesAreCreatedAndATypedCodeIsSaved)
{
    ui::modal::drive([](QWidget& w) {
        auto& dialog = static_cast<SET_001&>(w);
        EXPECT_EQ(dialog.vaSpread2->DataRowCnt(), 0);
        dialog.ImNumber1->setValue(22);
    });
    SET_001 dialog;
    dialog.Disp();
    EXPECT_TRUE(QFileInfo::exists(prefectures()));
    EXPECT_EQ(stored(), QStringLiteral("22"));
    EXPECT_EQ(kelst::State().DefaultPrefectureCode, 22);
}

}  // namespace

}  // namespace default_prefecture_dialog_test
