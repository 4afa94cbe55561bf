// The site record window (標準宅地調書), one class in four files:
//   kl_02.cpp           opening and closing, typed access to the fields, the list pane,
//                       the map and the depth check
//   kl_02_pages.cpp     building the window: command bars, list pane, key panel and the
//                       three pages with the depth table; choosing a page
//   kl_02_fields.cpp    masters and field entry: keys, focus, the pick list, command states
//   kl_02_commands.cpp  the commands of the menus, the toolbar and the buttons

#include "platform/outside_headers.h"

#include "sites/kl_02.h"

#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/form_utilities.h"
#include "common/grid_helpers.h"
#include "common/lookup_helpers.h"
#include "common/master_file_names.h"
#include "common/paths.h"
#include "common/settings_files.h"
#include "common/value_conversion.h"
#include "common/window_positions.h"
#include "grid/ClaSpread.h"
#include "kit/field_guard.h"
#include "kit/hosted_window.h"
#include "kit/work_windows.h"
#include "masters/code_lists.h"
#include "masters/frmListBox.h"
#include "masters/kl_bun.h"
#include "masters/kl_mst.h"
#include "platform/controls/number_field.h"
#include "platform/controls/text_field.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "records/sheet_request.h"
#include "sites/coded_fields.h"
#include "sites/depth_correction.h"
#include "sites/enter_order.h"
#include "sites/site_list.h"
#include "sites/site_record.h"
#include "sites/site_record_io.h"

#include <cmath>

namespace {

// The sentence buttons: master, longest sentence, field.
struct SentenceButton {
    int master;  // BUN_<nnn>
    std::int16_t maxLength;
    std::int16_t field;
};
const SentenceButton kSentenceButtons[8] = {
    {1, 160, 9}, {2, 120, 17}, {3, 120, 24}, {4, 120, 34}, {5, 156, 39}, {6, 156, 45}, {7, 264, 52}, {8, 156, 54},
};

}  // namespace

// ---- commands ----

void kl_02::ClearWindow()
{
    kelst::ClearSiteEntryForm(0);
    SelectPage(0);
    ZkGlobal::FocusFormControl(this, ImNumber1[0]);
    ZpfSearchReDisp(0, QString());
}

void kl_02::HandleToolbarCommand(const QString& toolId)
{
    // A command acts on what the fields hold: a code the master does not hold is said
    // and nothing runs (the bars ask the fields first; a call of the window's own asks
    // here). Every command leaves the record shown: it is saved first, and a refused
    // save keeps the record and runs no command.
    if (!kelst::IsLeavingCommand(toolId) && !kelst::SettleFields(this)) return;
    TakeFocusedCode();
    // The save and the close save the record themselves: saved first, a file that
    // cannot be written would be said, and asked about, twice.
    if (toolId != QStringLiteral("ID_保存") && toolId != QStringLiteral("ID_戻る") &&
        !kelst::SaveSiteRecordBeforeLeaving(0))
        return;
    const kelst::SiteKey typed = KeyFields();
    if (toolId == QStringLiteral("ID_戻る")) {
        close();
    } else if (toolId == QStringLiteral("ID_前の宅地")) {
        CSCmdBtn1_Click(1);
    } else if (toolId == QStringLiteral("ID_次の宅地")) {
        CSCmdBtn1_Click(2);
    } else if (toolId == QStringLiteral("ID_抽出")) {
        CSCmdBtn1_Click(0);
    } else if (toolId == QStringLiteral("ID_保存")) {
        CSCmdBtn1_Click(3);
    } else if (toolId == QStringLiteral("ID_削除")) {
        // The site shown is the one deleted, whatever has been typed into the key
        // fields since; the question names it when the two differ.
        const kelst::SiteKey shown = kelst::State().CurrentSiteKey;
        if (!shown.HasSiteNumber()) return;
        kelst::SiteKey typedKey = typed;
        typedKey.Municipality = vb::RTrim(typedKey.Municipality);
        typedKey.SiteNumber = vb::RTrim(typedKey.SiteNumber);
        QString question = QStringLiteral("現在表示している標準宅地を削除しても良いですか？");
        if (!(typedKey == shown))
            question += QStringLiteral("\r\n（") + vb::Format(vb::Variant(shown.MunicipalityNo), u"###") +
                        shown.Municipality + shown.SiteNumber + vb::Format(vb::Variant(shown.SiteNumber1), u"####") +
                        QStringLiteral("－") + vb::Format(vb::Variant(shown.SiteNumber2), u"####") +
                        QStringLiteral("）");
        if (ui::MsgBox(question, ui::vbQuestion | ui::vbYesNo) != ui::vbYes) return;
        DATA_DEL();
        ZpfSearchReDisp(0, QString());
        LoadListRow(spd->ActiveRow());
        RefreshMapWindow();
    } else if (toolId == QStringLiteral("ID_印刷")) {
        app::OpenWorkWindow(QStringLiteral("kl_prn_02"), records::SheetRequest{typed, Youshiki(), false, {}});
    } else if (toolId == QStringLiteral("ID_画面クリア")) {
        if (ui::MsgBox(QStringLiteral("画面をクリアしても良いですか？"), ui::vbQuestion | ui::vbOKCancel) == ui::vbOK)
            ClearWindow();
    } else if (toolId == QStringLiteral("ID_担当データ読込")) {
        app::OpenWorkWindow(QStringLiteral("kl_02_rest"));
        ZpfSearchReDisp(-1, QString());
    } else if (toolId == QStringLiteral("ID_マスタ登録")) {
        if (CurrentFieldIndex != -1) MasterItemKey(CurrentFieldIndex);
    } else if (toolId == QStringLiteral("ID_一覧表示")) {
        DispList = 0;
        SetListPaneOpen(true);
        Tool(QStringLiteral("ID_一覧表示"))->setVisible(false);
        Tool(QStringLiteral("ID_一覧非表示"))->setVisible(true);
    } else if (toolId == QStringLiteral("ID_一覧非表示")) {
        DispList = 1;
        SetListPaneOpen(false);
        Tool(QStringLiteral("ID_一覧表示"))->setVisible(true);
        Tool(QStringLiteral("ID_一覧非表示"))->setVisible(false);
    } else if (toolId == QStringLiteral("ID_地図表示")) {
        app::OpenWorkWindow(QStringLiteral("FrmMapDisp"), QStringLiteral("kl_02"), 0);
    } else if (toolId == QStringLiteral("ID_文字列一括置換")) {
        app::OpenWorkWindow(QStringLiteral("kl_02_Conv"));
        ReloadShownSite();
    } else if (toolId == QStringLiteral("ID_標準宅地番号一括登録")) {
        if (typed.MunicipalityNo == 0) {
            ui::MsgBox(QStringLiteral("市区町村コードを入力して下さい！"), ui::vbExclamation | ui::vbOKOnly);
            return;
        }
        app::OpenWorkWindow(QStringLiteral("kl_02_IK"), typed.MunicipalityNo, typed.Municipality);
        RefreshMapWindow();
        ZpfSearchReDisp(0, QString());
    } else if (toolId == QStringLiteral("ID_標準宅地調書一覧入力")) {
        app::OpenWorkWindow(QStringLiteral("kl_02_Hyo"), typed.MunicipalityNo, typed.Municipality);
        ReloadShownSite();
    } else if (toolId == QStringLiteral("ID_Zkヴァロス")) {
        OpenValosMap();
    } else if (toolId == QStringLiteral("ID_整理番号自動割付")) {
        if (ui::MsgBox(QStringLiteral("整理番号を自動的に割り付けても良いですか？"), ui::vbQuestion | ui::vbOKCancel) !=
            ui::vbOK)
            return;
        kelst::RenumberSites();
        ClearWindow();
    }
}

void kl_02::ReloadShownSite()
{
    kelst::State().SiteAutoSaveSuppressed = 1;
    kelst::LoadSiteRecord();
    RefreshMapWindow();
    kelst::State().SiteAutoSaveSuppressed = 0;
}

void kl_02::DATA_DEL()
{
    const kelst::SiteKey key = kelst::State().CurrentSiteKey;
    WorkFilePath = sites::SiteRecordPath(key.MunicipalityNo);
    if (ZkGlobal::FileExists(WorkFilePath) &&
        !DAV_EVI::WithDatabase(WorkFilePath, [&](jet::Database& db) { sites::DeleteSiteRecord(db, key); }))
        return;  // shown in the fatal-error box; the record stays on the window
    kelst::ClearSiteEntryForm(0);
    ShowCode(0, key.MunicipalityNo, key.Municipality);
}

void kl_02::CSCmdBtn1_Click(int index)
{
    // A button clicked by the user has asked the fields already; a click of the
    // program's own asks here.
    if (!kelst::SettleFields(this)) return;
    TakeFocusedCode();
    if (index != 0 && ImNumber1[0]->Value() == 0) {
        ui::MsgBox(QStringLiteral("市区町村コードを入力して下さい！"), ui::vbExclamation | ui::vbOKOnly);
        ZkGlobal::FocusFormControl(this, ImNumber1[0]);
        return;
    }
    switch (index) {
    case 0:
        if (!kelst::SaveSiteRecordBeforeLeaving(0)) return;
        app::OpenWorkWindow(QStringLiteral("kl_02_0"), -1);
        RefreshMapWindow();
        kelst::State().SiteAutoSaveSuppressed = 0;
        ZpfSearchReDisp(-1, QString());
        UpdateListPane();
        break;
    case 1:
    case 2:
        if (spd->MaxRows() > 0) {
            StepListRow(index);
        } else {
            const kelst::SiteKey key = KeyFields();
            kelst::MoveToAdjacentSite(index == 1 ? QStringLiteral("prev") : QStringLiteral("next"), key.MunicipalityNo,
                                      vb::RTrim(key.Municipality), vb::RTrim(key.SiteNumber), key.SiteNumber1,
                                      key.SiteNumber2);
        }
        RefreshMapWindow();
        break;
    case 3:
        if (kelst::SaveSiteRecord(0)) RefreshListRows();
        break;
    case 4: ClearPosition(); break;
    default: break;
    }
}

void kl_02::CSCmdBtn2_Click(int index)
{
    if (index < 0 || index >= 8) return;
    const SentenceButton& b = kSentenceButtons[index];
    controls::TextField* field = ImText1[b.field];
    SentencePick pick;
    pick.MasterName = kelst::SentenceMasterName(b.master);
    pick.MaxLength = b.maxLength;
    pick.Caller = this;
    pick.FieldIndex = b.field;
    pick.CurrentText = field->Text();
    pick.FieldWidth = std::lround(field->width() * TwipsPerPixel());
    pick.FieldHeight = std::lround(field->height() * TwipsPerPixel());
    app::OpenWorkWindow(QStringLiteral("kl_bun"), pick);
}

void kl_02::CSCmd_MAP_Click()
{
    if (!kelst::SaveSiteRecordBeforeLeaving(0)) return;
    app::OpenWorkWindow(QStringLiteral("FrmMapDisp"), QStringLiteral("kl_02"), 0);
}

void kl_02::CmdGMap_Click()
{
    if (Latitude() == 0 || Longitude() == 0) {
        ui::MsgBox(QStringLiteral("対象地の緯度経度を取得してください。"), ui::vbInformation | ui::vbOKOnly);
        return;
    }
    app::OpenWorkWindow(QStringLiteral("mduPointMap"), ImNumber1[87]->DisplayText(), ImNumber1[88]->DisplayText(),
                        QString(), QString(), QString());
}
