#include "maintenance/restore_recovery.h"

#include "common/app_folder.h"
#include "common/runtime_state.h"
#include "maintenance/backup_set.h"
#include "platform/fs/files.h"
#include "platform/fs/path.h"
#include "platform/ui/message.h"

#include <QDir>
#include <QFileInfo>

namespace kelst::maintenance {

namespace {

const QString kMark = QStringLiteral(".restore-");

// The target a staging folder belongs to: ".<name>.restore-XXXXXX" in parent.
QString targetOf(const QString& parent, const QString& stagingName)
{
    const qsizetype at = stagingName.lastIndexOf(kMark);
    if (!stagingName.startsWith(u'.') || at <= 1) return QString();
    return QDir(parent).filePath(stagingName.mid(1, at - 1));
}

}  // namespace

std::vector<SettledRestore> SettleCutOffRestores(const QStringList& parents)
{
    std::vector<SettledRestore> settled;
    QStringList seen;
    for (const QString& parentArg : parents) {
        if (parentArg.isEmpty()) continue;
        const QString parent = QDir::cleanPath(fs::resolve(parentArg));
        if (seen.contains(parent) || !QFileInfo(parent).isDir()) continue;
        seen << parent;
        const QFileInfoList found =
            QDir(parent).entryInfoList({QStringLiteral(".*") + kMark + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QFileInfo& staging : found) {
            if (staging.isSymLink()) continue;
            const QString target = targetOf(parent, staging.fileName());
            if (target.isEmpty()) continue;
            const QString aside = QDir(staging.absoluteFilePath()).filePath(QFileInfo(target).fileName());
            SettledRestore s{target, false};
            if (!QFileInfo::exists(target) && QFileInfo(aside).isDir()) {
                // Cut off between the two renames: the earlier folder comes back.
                s.broughtBack = fs::rename(aside, target);
                if (!s.broughtBack) continue;  // left for a later start to try again
            }
            // Cut off after the swap: the restored files stay, the earlier ones go
            // to the trash as a finished restore sends them.
            if (QFileInfo(aside).isDir()) fs::moveToTrash(aside);
            QDir(staging.absoluteFilePath()).removeRecursively();
            settled.push_back(s);
        }
    }
    return settled;
}

QStringList RestoreParents()
{
    QStringList parents;
    const RuntimeState& st = State();
    parents << st.DataFolder;
    for (const char* kind : {"MST", "BUN", "CODE", "CODE_VQ", "MST_VQ", "BUN_VQ"}) {
        const std::optional<backup::Kind> k = backup::KindOf(QString::fromLatin1(kind), 0);
        if (!k || k->folder.isEmpty()) continue;
        parents << QFileInfo(QDir::cleanPath(fs::resolve(k->folder))).path();
    }
    return parents;
}

void SettleCutOffRestores()
{
    for (const SettledRestore& s : SettleCutOffRestores(RestoreParents())) {
        if (!s.broughtBack) continue;
        ui::MsgBox(QStringLiteral("前回の復元が途中で終わっていたため、復元前のフォルダを元に戻しました。\r\n") +
                       QDir::toNativeSeparators(s.target) + QStringLiteral("\r\n\r\nもう一度、復元を行ってください。"),
                   ui::vbExclamation | ui::vbOKOnly);
    }
}

}  // namespace kelst::maintenance
