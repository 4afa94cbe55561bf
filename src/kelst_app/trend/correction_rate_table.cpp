// The load and save of the trend table between the window and the files.

#include "platform/outside_headers.h"

#include "trend/kl_04.h"

#include "common/data_file_folder.h"
#include "common/form_utilities.h"
#include "common/runtime_state.h"
#include "kit/hosted_window.h"
#include "masters/code_pair.h"
#include "masters/code_pick_list.h"
#include "platform/grid/spread_grid.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"

#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace kelst {

void LoadCorrectionRateTable(kl_04& w)
{
    CorrectionRateKeyState& key = w.CorrectionRateKey;
    if (!AskToSaveCorrectionRates(w)) {
        // Back to the municipality shown, its edits still on screen.
        w.ShowTableMunicipality();
        return;
    }
    w.CorrectionRateDirty = 0;  // saved, or thrown away by the user
    key.number = w.ImNumber1[0]->value();
    key.name = w.ImText1[0]->text();
    if (key.number == 0) {
        ui::MsgBox(QStringLiteral("市区町村番号を入力して下さい。"), ui::vbExclamation);
        return;
    }
    w.vaSpread1->SetMaxRows(0);
    // The figures of the rows replaced go with them; 呼出 and edits compute them anew.
    w.ClearStatistics();
    // So do the facts of the row the cursor stood on.
    for (QLineEdit* fact : w.Text1) fact->clear();
    trend::TrendTable table;
    const auto outcome = trend::LoadTrendTable(CurrentDataFileFolder(), key.number, key.name, table);
    if (outcome == trend::LoadOutcome::NoSiteRecords) {
        ui::MsgBox(w.ImText1[0]->text() + QStringLiteral("の標準宅地調書は存在しません！"), ui::vbExclamation);
        return;
    }
    if (outcome == trend::LoadOutcome::Failed) return;
    w.FillRows(table);
    // The cursor starts on the first row: its facts are shown, whether the focus goes
    // into the grid (Enter, 呼出) or stays where the user moved it (Tab, a click).
    w.line_color(1, 1);
    w.Jitenkeisan->setText(table.method);
    w.Hasuu->setText(table.rounding);
}

bool AskToSaveCorrectionRates(kl_04& w)
{
    if (w.CorrectionRateKey.number == 0 || w.CorrectionRateDirty != 1) return true;
    return w.MunicipalityPickList()->AskToSaveShown(w.CorrectionRateKey.name + QStringLiteral("を保存しますか？"),
                                                    [&w] { return SaveCorrectionRateTable(w, 0); });
}

bool SaveCorrectionRateTable(kl_04& w, std::int16_t quiet)
{
    const CorrectionRateKeyState& key = w.CorrectionRateKey;
    if (key.number == 0 && key.name.isEmpty()) return false;
    if (w.vaSpread1->MaxRows() == 0) {
        ui::MsgBox(QStringLiteral("データが表示されていないので保存出来ません！"), ui::vbExclamation);
        return false;
    }
    if (key.number == 0) {
        ui::MsgBox(QStringLiteral("市区町村番号を入力して下さい。"), ui::vbExclamation);
        return false;
    }
    // The name is part of every row's key: rows are never written under a name the
    // master does not give the number.
    if (!kl_mst::MunicipalityKeyAgrees(kl_mst::PickListMasterPath(0), key.number, key.name,
                                       w.MunicipalityPickList()->Field()->StoredNames()))
        return false;
    const int dataFile = State().CurrentDataFileNumber;
    const unsigned long long faults = jet::FileFaultCount();
    if (!trend::SaveTrendTable(DataFileFolder(dataFile), dataFile, key.number, key.name, w.ReadRows())) {
        // The engine's error was shown; the stored rates are those of the last save. On
        // the way out a file that refused them is said by the question that follows.
        if (!(ZkGlobal::FileFaultsGoToTheQuestion() && jet::FileFaultCount() != faults))
            ui::MsgBox(
                key.name + QStringLiteral("の時点修正率を保存できませんでした。保存済みの内容は変更していません。"),
                ui::vbExclamation);
        return false;
    }
    if (quiet == 0) ui::MsgBox(key.name + QStringLiteral("を保存しました！"), ui::vbInformation);
    w.CorrectionRateDirty = 0;
    return true;
}

}  // namespace kelst
