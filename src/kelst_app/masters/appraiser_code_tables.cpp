#include "platform/outside_headers.h"

#include "masters/appraiser_code_tables.h"

#include "common/database_access.h"
#include "common/form_utilities.h"
#include "common/master_file_names.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "data/table_names.h"
#include "platform/fs/path.h"

#include <QFileInfo>

namespace kelst {

qint16 UpgradeAppraiserCodeTables(qint16 mode)
{
    const QString folder = ZkGlobal::AddTrailingBackslash(State().CodeFolder);
    const QString stampFile = kelst::SystemSettingsFilePath(folder);
    const QString cleared = QStringLiteral("20220111");
    for (int prefecture = 1; prefecture <= 47; ++prefecture) {
        const QString name = kelst::CodeMasterFileName(4, prefecture);
        const QString section = QFileInfo(name).completeBaseName().toUpper();  // its stamp's section: CODE_4pp
        if (mode == -1 && !(ZkGlobal::ReadIniString(section, QStringLiteral("Ver"), stampFile) < cleared)) continue;
        const QString table = fs::resolve(folder + name);
        // A failure is reported and leaves the table unstamped: the next start tries again.
        if (ZkGlobal::FileExists(table) && !DAV_EVI::WithDatabase(table, [](jet::Database& db) {
                // 項目2 and 項目3 name the creator's 項目２ and 項目３: names match whatever the digits' width.
                db.Execute(QStringLiteral("UPDATE %1 SET 項目2 = '', 項目3 = ''").arg(schema::kMainTable),
                           jet::dbFailOnError);
            }))
            continue;
        ZkGlobal::WriteIniString(section, QStringLiteral("Ver"), stampFile, cleared);
    }
    return -1;
}

}  // namespace kelst
