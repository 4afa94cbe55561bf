/*
 * Moves the configured folders between the INI file and the shared run-time state. One table ties
 * an INI key to its default subfolder and its state member, and both loading and writing walk that
 * table, so another folder needs just another row. Loading fills the state, with a default
 * wherever the file gives no value; writing puts the defaults into the file, so they take effect
 * in a running program after the next load.
 */
#include "platform/outside_headers.h"

#include "common/folder_settings.h"

#include "common/app_folder.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "common/stored_name.h"

#include <QString>

namespace {

struct FolderKey {
    const char16_t* key;
    const kelst::StoredName* subfolder;  // nullptr: the application folder itself
    // A pointer to a member rather than to a value, so the table stays constant and is applied to
    // the object kelst::State() returns.
    QString kelst::RuntimeState::*member;
};

// In the order in which they are read and written.
const FolderKey kFolders[] = {
    {u"ルートパス", nullptr, &kelst::RuntimeState::RootFolder},
    {u"データパス", &kelst::kDefaultDataFolderName, &kelst::RuntimeState::DataFolder},
    {u"マスタパス", &kelst::kDefaultMasterFolderName, &kelst::RuntimeState::MasterFolder},
    {u"文章マスタパス", &kelst::kDefaultSentenceMasterFolderName, &kelst::RuntimeState::TextMasterFolder},
    {u"統一コードパス", &kelst::kDefaultCodeFolderName, &kelst::RuntimeState::CodeFolder},
    {u"事例マスタパス", &kelst::kDefaultCaseMasterFolderName, &kelst::RuntimeState::CaseMasterFolder},
};

constexpr kelst::StoredName kSection = u"KAN_SETFOLDER";

QString settingsPath() { return kelst::FolderSettingsFilePath(app::Folder()); }

QString defaultFolder(const FolderKey& f)
{
    if (!f.subfolder) return app::Folder();
    return ZkGlobal::AddTrailingBackslash(app::Folder()) + QString(*f.subfolder);
}

}  // namespace

namespace DAV_EVI {

int LoadFolderSettings()
{
    const QString file = settingsPath();
    // Handed back as the result and not used to skip the loop: without the file the reads come
    // back empty and the defaults fill the state.
    const int exists = ZkGlobal::FileExists(file);
    kelst::RuntimeState& state = kelst::State();
    for (const FolderKey& f : kFolders) {
        // A stored value is taken exactly as written.
        const QString value = ZkGlobal::ReadIniString(kSection, QString::fromUtf16(f.key), file);
        state.*f.member = value.isEmpty() ? defaultFolder(f) : value;
    }
    return exists;
}

void WriteDefaultFolderSettings()
{
    const QString file = settingsPath();
    for (const FolderKey& f : kFolders)
        ZkGlobal::WriteIniString(kSection, QString::fromUtf16(f.key), file, defaultFolder(f));
}

}  // namespace DAV_EVI
