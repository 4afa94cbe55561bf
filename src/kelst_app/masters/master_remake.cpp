/*
 * Brings the master folder up to date in two steps: masters 11 to 16 are upgraded where present,
 * then each MDB file of the folder is rebuilt and compacted. A stamp in the folder's settings file
 * decides whether the second step runs and is rewritten after it, so a later call with a version
 * no higher than that stamp returns 0 without touching a file.
 */
#include "platform/outside_headers.h"

#include "masters/master_remake.h"

#include "common/database_access.h"
#include "common/file_operations.h"
#include "common/master_file_names.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "data/schema_version.h"
#include "data/upgrade.h"
#include "masters/kl_st.h"
#include "platform/fs/path.h"
#include "platform/fs/wildcard.h"
#include "platform/ui/message.h"
#include "platform/vb/error.h"

#include <QDir>
#include <QFileInfo>
#include <QProgressBar>
#include <QStringList>

namespace kelst {

namespace {

QString crLf() { return QStringLiteral("\r\n"); }

}  // namespace

void UpgradeMasters2025(kl_st*)
{
    for (int n = 11; n <= 16; ++n) {
        const QString name = kelst::NumberMasterFileName(n);
        if (ZkGlobal::FileExists(fs::resolve(ZkGlobal::AddTrailingBackslash(State().MasterFolder) + name)))
            UpgradeDatabaseFile(nullptr, -1, name, QStringLiteral("20251001"));
    }
    // Follows the upgrades so that the remake works on the upgraded files. A folder already
    // stamped with this value or a higher one is left as it is.
    RemakeMasterFolder(kFreshMasterRemakeStamp, QStringLiteral("2"));
}

qint16 RemakeMasterFolder(const QString& version, const QString& kind)
{
    if (version.isEmpty()) return 0;
    if (kind != u"2") {
        ui::MsgBox(QStringLiteral("フォルダを指定してください。"), ui::vbExclamation);
        return 0;
    }
    const QString folder = ZkGlobal::AddTrailingBackslash(State().MasterFolder);
    const QString key = QStringLiteral("Mst");
    if (!ZkGlobal::FolderExists(folder)) {
        ui::MsgBox(folder + QStringLiteral("が有効ではないか存在しません！"), ui::vbExclamation);
        return 0;
    }
    const QString stampFile = fs::resolve(kelst::SystemSettingsFilePath(folder));
    // Without the settings file there is no stamp to compare, and nothing is remade.
    if (!ZkGlobal::FileExists(stampFile)) return 0;
    // This compares texts, not numbers, so stamps must have equal length to rank properly: "9"
    // would count as later than "10".
    if (ZkGlobal::ReadIniString(kMasterRemakeSection, key, stampFile) >= version) return 0;

    kl_st& splash = kl_st::instance();
    QProgressBar* meter = splash.CSMeter1();
    // The listing is taken once before the loop, so files that appear in the folder during the
    // rebuilds are not visited.
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    // The range counts files of every type, as the meter also steps for those skipped below. The
    // extra ten keep it short of the end: 30 files stop at 30 of 40.
    meter->setRange(0, static_cast<int>(files.size()) + 10);
    meter->setValue(0);
    qint16 count = 0;
    QStringList failed;
    for (const QFileInfo& file : files) {
        if (meter->value() < meter->maximum()) meter->setValue(meter->value() + 1);
        const QString upper = file.fileName().toUpper();
        if (!fs::fileWildcardMatch(upper, u"*.MDB")) continue;
        splash.DispMsg(QStringLiteral("[") + upper + QStringLiteral("]を再作成しています..."));
        bool remade = false;
        try {
            // The rebuild works beside the original and puts it back when it fails.
            if (DAV_EVI::RebuildDatabase(folder, file.fileName()) == -1)
                remade = DAV_EVI::CompactDatabase(file.absoluteFilePath()) == -1;
        } catch (const vb::Error&) {
            remade = false;
        }
        if (remade) ++count;
        else failed << file.fileName();
    }
    if (!failed.isEmpty()) {
        ui::MsgBox(QStringLiteral("次のマスタを再作成できませんでした。元のファイルはそのまま残っています。") + crLf() +
                       failed.join(crLf()),
                   ui::vbExclamation);
    }
    // Written once the loop is through, also when some files failed, so those are not tried again
    // for the same version.
    ZkGlobal::WriteIniString(kMasterRemakeSection, key, stampFile, stamps::ProgramStamp());
    return count;
}
}  // namespace kelst
