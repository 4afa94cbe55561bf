#include "platform/outside_headers.h"

#include "sites/site_record.h"

#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/form_utilities.h"
#include "common/municipality_files.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "data/database_creators.h"
#include "kit/hosted_window.h"
#include "masters/code_field.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "sites/kl_02.h"
#include "sites/site_record_io.h"

#include <QApplication>

namespace kelst {

namespace {

const QString kNoMunicipality = QStringLiteral("市区町村コードを入力して下さい！");

// Creates the municipality's site-record file when it is missing; false when it
// is still missing afterwards (the failure was shown).
bool ensureSiteFile(const QString& path, double municipalityNo)
{
    if (ZkGlobal::FileExists(path)) return true;
    jet::DatabasePtr slot;
    try {
        CreateSiteRecordDatabase(State().CurrentDataFileNumber, path, slot,
                                 kelst::MunicipalityFileName(municipalityNo, kelst::SiteRecordFile));
    } catch (const vb::Error& e) {
        ZkGlobal::ShowFatalError(e);
    }
    DAV_EVI::CloseDatabase(slot);
    return ZkGlobal::FileExists(path);
}

QString missingRecordQuestion(const SiteKey& key)
{
    return vb::Format(vb::Variant(key.MunicipalityNo), u"###") + key.Municipality + key.SiteNumber +
           vb::Format(vb::Variant(key.SiteNumber1), u"####") + QStringLiteral("－") +
           vb::Format(vb::Variant(key.SiteNumber2), u"####") +
           QStringLiteral("のデータは存在しません！　このデータを編集しますか？");
}

QString dataFileSettings() { return kelst::SettingsFilePath(CurrentDataFileFolder()); }

double leadingNumber(const QString& text)
{
    try {
        return vb::Val(text);
    } catch (const vb::Error&) {
        return 0;
    }
}

}  // namespace

namespace {

enum class SaveOutcome { NothingToSave, Written, Refused };

// The record shown as its file holds it (loaded or written last): a record unchanged
// since needs no write, so a file that may be read but not written lets the user look
// through its records and only an edit asks to be saved. Its key is CurrentSiteKey,
// never the key fields: the commands that leave the record (the next site, a key
// typed, a row of the list) put the next key there before the record left is saved.
struct ShownAsStored {
    SiteKey key;
    sites::SiteRecordValues values;
    bool known = false;
};

ShownAsStored& shownAsStored()
{
    static ShownAsStored shown;
    return shown;
}

void rememberShownAsStored(const SiteKey& key, const kl_02& window)
{
    shownAsStored() = {key, window.RecordValues(), true};
}

bool unchangedSinceStored(const SiteKey& key, const kl_02& window)
{
    const ShownAsStored& shown = shownAsStored();
    return shown.known && shown.key == key && sites::SameRecordButKey(shown.values, window.RecordValues());
}

SaveOutcome saveSiteRecord(int copyMode, bool evenUnchanged)
{
    RuntimeState& state = State();
    if (state.SiteBatchImportActive == 1) return SaveOutcome::NothingToSave;
    const SiteKey key = state.CurrentSiteKey;
    if (!key.HasSiteNumber()) return SaveOutcome::NothingToSave;
    if (key.MunicipalityNo == 0) {
        // A key without a municipality can never be written; holding the window on
        // it would leave the user no way out.
        ui::MsgBox(kNoMunicipality, ui::vbExclamation | ui::vbOKOnly);
        return SaveOutcome::NothingToSave;
    }
    kl_02* window = kl_02::Loaded();
    if (!window) return SaveOutcome::NothingToSave;
    if (!evenUnchanged && unchangedSinceStored(key, *window)) return SaveOutcome::NothingToSave;
    // What is written carries only codes their masters hold, each beside the name its
    // master gives it: a field holding another is said, and nothing is written. The
    // record is written under the key it was called up with: a municipality typed since
    // in the key field is no part of the save and never stops it.
    if (!kl_mst::SettleFieldsButKey(window, window->CodeFieldOf(0))) return SaveOutcome::Refused;
    const bool copy = copyMode == -1;
    const sites::SiteRecordValues values = window->RecordValues();
    // A text that does not fit its field is named to the user, in the words of the
    // window, before anything is written.
    const QString overlong = sites::OverlongTextField(key, values, copy);
    if (!overlong.isEmpty()) {
        ui::MsgBox(QStringLiteral("「") + overlong + QStringLiteral("」の文字数が") +
                       QString::number(sites::TextFieldSize(overlong)) +
                       QStringLiteral("文字を超えているため、保存できません。"),
                   ui::vbExclamation | ui::vbOKOnly);
        return SaveOutcome::Refused;
    }
    const QString path = sites::SiteRecordPath(key.MunicipalityNo);
    if (!ensureSiteFile(path, key.MunicipalityNo)) return SaveOutcome::Refused;
    const bool written =
        DAV_EVI::WithDatabase(path, [&](jet::Database& db) { sites::WriteSiteRecord(db, key, values, copy); });
    if (!written) return SaveOutcome::Refused;
    // In copy mode the identity fields stay as stored: what the file holds is not known.
    if (!copy) rememberShownAsStored(key, *window);
    return SaveOutcome::Written;
}

}  // namespace

bool SaveSiteRecord(int copyMode) { return saveSiteRecord(copyMode, true) == SaveOutcome::Written; }

namespace {

// The user went on without saving the record shown: its edits are dropped, and the
// window shows it as stored again, so that nothing on screen looks kept that is not.
// The key fields stay as the command that goes on left them (the next site's key).
// A record that cannot be read back holds nothing from now on.
void dropShownEdits()
{
    RuntimeState& state = State();
    kl_02* window = kl_02::Loaded();
    const SiteKey key = state.CurrentSiteKey;
    if (!window || !key.HasSiteNumber()) return;
    const QString path = sites::SiteRecordPath(key.MunicipalityNo);
    sites::SiteRecordValues values;
    const bool found = ZkGlobal::FileExists(path) && DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
                           return sites::ReadSiteRecord(db, key, values);
                       });
    if (found) {
        const SiteKey typed = window->KeyFields();
        window->ShowRecordValues(values);
        window->SetKeyFields(typed);
        rememberShownAsStored(key, *window);
    } else {
        state.CurrentSiteKey = SiteKey{};
    }
}

}  // namespace

bool SaveSiteRecordBeforeLeaving(int copyMode)
{
    const SiteKey key = State().CurrentSiteKey;
    const QString what = QStringLiteral("標準宅地「%1 %2 %3-%4」")
                             .arg(key.Municipality, key.SiteNumber)
                             .arg(key.SiteNumber1)
                             .arg(key.SiteNumber2);
    // A file that cannot be written never holds the user on the record.
    bool written = false;
    if (!app::SaveOrLeaveUnsaved(what, [copyMode, &written] {
            written = saveSiteRecord(copyMode, false) != SaveOutcome::Refused;
            return written;
        }))
        return false;
    if (!written) dropShownEdits();
    return true;
}

bool LoadSiteRecord()
{
    RuntimeState& state = State();
    kl_02* window = kl_02::Loaded();
    if (!window || state.SiteBatchImportActive == 1) return true;
    if (state.SiteAutoSaveSuppressed == 0 && !SaveSiteRecordBeforeLeaving(0)) {
        // The edits stay: the key fields show the record they belong to again.
        window->SetKeyFields(state.CurrentSiteKey);
        return false;
    }
    const SiteKey previous = state.CurrentSiteKey;
    SiteKey key = window->KeyFields();
    key.Municipality = vb::RTrim(key.Municipality);
    key.SiteNumber = vb::RTrim(key.SiteNumber);
    state.CurrentSiteKey = key;
    if (!key.HasSiteNumber()) return true;

    const QString path = sites::SiteRecordPath(key.MunicipalityNo);
    const bool exists = ensureSiteFile(path, key.MunicipalityNo);
    window->ShowRecordFile(path);

    bool found = false;
    sites::SiteRecordValues values;
    if (exists && !DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
            found = sites::ReadSiteRecord(db, key, values) ||
                    (sites::FindSiteStoredUnderAnotherName(db, key) && sites::ReadSiteRecord(db, key, values));
        })) {
        // The file could not be read (the box said why, as it does each time the key
        // is entered): the record never loaded holds nothing, and nothing of it is
        // ever written. The window stays with the record it showed, whose key comes back;
        // without one, the municipality typed stays for the next site to be typed.
        state.CurrentSiteKey = previous;
        SiteKey shown = previous;
        if (!previous.HasSiteNumber()) {
            shown = SiteKey{};
            shown.MunicipalityNo = key.MunicipalityNo;
            shown.Municipality = key.Municipality;
        }
        window->SetKeyFields(shown);
        return false;
    }
    if (found) {
        // Found under its stored municipality name: the record is saved back under it.
        if (!(key == state.CurrentSiteKey)) {
            state.CurrentSiteKey = key;
            window->SetKeyFields(key);
        }
        window->ShowRecordValues(values);
        rememberShownAsStored(key, *window);
        return true;
    }
    shownAsStored().known = false;
    if (exists) QApplication::beep();
    const int answer = ui::MsgBox(missingRecordQuestion(key), ui::vbYesNoCancel | ui::vbQuestion);
    if (answer == ui::vbNo) {
        ClearSiteEntryForm(1);
    } else if (answer == ui::vbCancel) {
        state.CurrentSiteKey = previous;
        window->SetKeyFields(previous);
    }
    return true;
}

void ClearSiteEntryForm(int keepKey)
{
    kl_02* window = kl_02::Loaded();
    if (!window) return;
    if (keepKey == 0) State().CurrentSiteKey = SiteKey{};
    window->ClearEntry(keepKey != 0);

    const QString settings = dataFileSettings();
    const QString number = ZkGlobal::ReadIniString(QStringLiteral("SikuNo"), QStringLiteral("Path"), settings);
    const QString name = ZkGlobal::ReadIniString(QStringLiteral("SikuMei"), QStringLiteral("Path"), settings);
    window->FillEmptyMunicipality(leadingNumber(number), name);
}

bool RenumberSites()
{
    kl_02* window = kl_02::Loaded();
    const double municipalityNo = window ? window->MunicipalityNumber() : 0;
    if (municipalityNo == 0) {
        ui::MsgBox(QStringLiteral("市区町村コードを入力してください！"), ui::vbExclamation | ui::vbOKOnly);
        return false;
    }
    const QString path = sites::SiteRecordPath(municipalityNo);
    if (!ZkGlobal::FileExists(path)) return false;
    int count = 0;
    if (!DAV_EVI::WithDatabase(path, [&](jet::Database& db) { count = sites::RenumberSiteFile(db); })) return false;
    ui::MsgBox(QStringLiteral("全部で、") + vb::Format(vb::Variant(static_cast<std::int32_t>(count)), u"######") +
                   QStringLiteral("番まで番号を設定しました。"),
               ui::vbInformation | ui::vbOKOnly);
    return true;
}

void MoveToAdjacentSite(const QString& direction, double municipalityNo, const QString& municipality,
                        const QString& siteNumber, double siteNumber1, double siteNumber2)
{
    if (!SaveSiteRecordBeforeLeaving(0)) return;
    kl_02* window = kl_02::Loaded();
    if (!window) return;
    const QString path = sites::SiteRecordPath(window->MunicipalityNumber());
    if (!ZkGlobal::FileExists(path)) return;
    SiteKey key;
    key.MunicipalityNo = municipalityNo;
    key.Municipality = municipality;
    key.SiteNumber = siteNumber;
    key.SiteNumber1 = siteNumber1;
    key.SiteNumber2 = siteNumber2;
    sites::AdjacentSite found;
    if (!DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
            found = sites::FindAdjacentSite(db, key, direction == QStringLiteral("next"));
        }))
        return;
    switch (found.step) {
    case sites::AdjacentStep::AtFirst:
        ui::MsgBox(QStringLiteral("この標準宅地が最初のデータです"), ui::vbInformation | ui::vbOKOnly);
        return;
    case sites::AdjacentStep::AtLast:
        ui::MsgBox(QStringLiteral("この標準宅地が最後のデータです"), ui::vbInformation | ui::vbOKOnly);
        return;
    case sites::AdjacentStep::Moved: break;
    }
    window->SetKeyFields(found.key);
    LoadSiteRecord();
}

}  // namespace kelst
