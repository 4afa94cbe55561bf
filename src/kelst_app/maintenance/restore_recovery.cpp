#include "maintenance/restore_recovery.h"

#include "common/app_folder.h"
#include "common/runtime_state.h"
#include "maintenance/backup_set.h"
#include "maintenance/maintenance_files.h"
#include "platform/fs/files.h"
#include "platform/fs/path.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace kelst::maintenance {

namespace {

const QString kMark = QStringLiteral(".restore-");
const QString kCopying = QStringLiteral(".copying_");
const QString kReplaced = QStringLiteral(".replaced_");
const QString kConverting = QStringLiteral("~conv_");

// The target a staging folder belongs to: ".<name>.restore-XXXXXX" in parent.
QString targetOf(const QString& parent, const QString& stagingName)
{
    const qsizetype at = stagingName.lastIndexOf(kMark);
    if (!stagingName.startsWith(u'.') || at <= 1) return QString();
    return QDir(parent).filePath(stagingName.mid(1, at - 1));
}

bool isDir(const QString& path)
{
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink();
}

// A target folder that holds nothing is no copy of anything: it goes, so that the
// earlier copy can take its place (a start of an earlier edition made it).
bool standsWithContent(const QString& target, bool asideThere)
{
    if (!isDir(target)) return false;
    if (asideThere && !HoldsAnything(target) && QDir().rmdir(target)) return false;
    return true;
}

// A free name beside the target, seen by the user: target + suffix, then a number.
QString visibleName(const QString& target, const QString& suffix)
{
    QString candidate = target + suffix;
    for (int n = 2; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++n)
        candidate = target + suffix + QString::number(n);
    return candidate;
}

// The earlier copy after a finished swap goes to the trash, as a finished run sends
// it; where none can take it and the user keeps it, it stays under a name the user
// sees.
void disposeEarlier(const QString& aside, const QString& target, const QString& suffix, SettledRestore& s)
{
    if (TrashEntry(aside)) return;
    const QString keep = visibleName(target, suffix);
    if (fs::rename(aside, keep)) s.kept << keep;
    else s.kept << aside;
}

// Both copies kept under names the user sees; false when one of them could not move.
bool keepBoth(const QString& target, const QString& earlier, const QString& earlierSuffix, const QString& other,
              const QString& otherSuffix, SettledRestore& s)
{
    s.as = SettledAs::Both;
    s.kept << target;
    bool moved = true;
    for (const auto& [from, suffix] : {std::pair{earlier, earlierSuffix}, std::pair{other, otherSuffix}}) {
        if (from.isEmpty() || !QFileInfo::exists(from)) continue;
        const QString to = visibleName(target, suffix);
        if (fs::rename(from, to)) s.kept << to;
        else moved = false;
    }
    return moved;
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
            const QString extracted = QDir(staging.absoluteFilePath()).filePath(QStringLiteral("extracted"));
            SettledRestore s{target, false, SettledAs::Untouched, ReplacementKind::Restore, {}};
            const bool asideThere = isDir(aside);
            const bool targetThere = standsWithContent(target, asideThere);
            if (!targetThere && asideThere) {
                // Cut off between the two renames: the earlier folder comes back.
                s.broughtBack = fs::rename(aside, target);
                if (!s.broughtBack) continue;  // left for a later start to try again
                s.as = SettledAs::Earlier;
            } else if (asideThere && isDir(extracted)) {
                // The target stands again beside both copies: something made it after
                // the cut. None of them is known to be whole.
                if (!keepBoth(target, aside, QStringLiteral("_復元前"), extracted, QStringLiteral("_復元分"), s)) continue;
            } else if (asideThere) {
                // Cut off after the swap: the restored files stay.
                s.as = SettledAs::New;
                disposeEarlier(aside, target, QStringLiteral("_復元前"), s);
            }
            // Pieces, the joined archive and an extraction that never took the
            // target's place: work copies of the set, which the medium still holds.
            QDir(staging.absoluteFilePath()).removeRecursively();
            settled.push_back(s);
        }
    }
    return settled;
}

std::vector<SettledRestore> SettleCutOffCopies(const QString& dataFolderArg)
{
    std::vector<SettledRestore> settled;
    if (dataFolderArg.trimmed().isEmpty()) return settled;
    const QString folder = QDir::cleanPath(fs::resolve(dataFolderArg));
    if (!isDir(folder) || fs::isProtected(folder)) return settled;
    QStringList names;
    for (const QFileInfo& e : QDir(folder).entryInfoList({kCopying + u'*', kReplaced + u'*'},
                                                         QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
        if (e.isSymLink()) continue;
        const QString name = e.fileName().mid(e.fileName().startsWith(kCopying) ? kCopying.size() : kReplaced.size());
        if (!name.isEmpty() && !names.contains(name)) names << name;
    }
    for (const QString& name : names) {
        const QString target = QDir(folder).filePath(name);
        const QString incoming = QDir(folder).filePath(kCopying + name);
        const QString aside = QDir(folder).filePath(kReplaced + name);
        SettledRestore s{target, false, SettledAs::Untouched, ReplacementKind::DataFileCopy, {}};
        const bool asideThere = isDir(aside);
        const bool incomingThere = isDir(incoming);
        const bool targetThere = standsWithContent(target, asideThere);
        if (!targetThere && asideThere) {
            // Between the renames: the data file as it was before the copy.
            s.broughtBack = fs::rename(aside, target);
            if (!s.broughtBack) continue;
            s.as = SettledAs::Earlier;
        } else if (asideThere && incomingThere) {
            if (!keepBoth(target, aside, QStringLiteral("_複写前"), QString(), QString(), s)) continue;
        } else if (asideThere) {
            // After the swap: the copy stays with the sub-folders it had not taken yet;
            // the replaced files go to the trash.
            s.as = SettledAs::New;
            for (const QFileInfo& sub : QDir(aside).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
                const QString into = QDir(target).filePath(sub.fileName());
                if (!QFileInfo::exists(into)) fs::rename(sub.absoluteFilePath(), into);
            }
            disposeEarlier(aside, target, QStringLiteral("_複写前"), s);
        }
        // The copy that never took the data file's place: the source still holds it.
        if (isDir(incoming)) fs::removePermanently(incoming);
        settled.push_back(s);
    }
    return settled;
}

std::vector<SettledRestore> SettleCutOffConversions(const QStringList& folders)
{
    std::vector<SettledRestore> settled;
    static const QRegularExpression companion(QStringLiteral("-(wal|shm|journal)$"), QRegularExpression::CaseInsensitiveOption);
    QStringList seen;
    for (const QString& folderArg : folders) {
        if (folderArg.trimmed().isEmpty()) continue;
        const QString folder = QDir::cleanPath(fs::resolve(folderArg));
        if (seen.contains(folder) || !isDir(folder)) continue;
        seen << folder;
        const QDir dir(folder);
        for (const QFileInfo& building : dir.entryInfoList({kConverting + u'*'}, QDir::Files | QDir::Hidden | QDir::System)) {
            if (building.fileName().contains(companion)) continue;
            const QString name = building.fileName().mid(kConverting.size());
            if (name.isEmpty()) continue;
            const QString target = dir.filePath(name);
            // The old file set aside last: the newest of <name>.old, .old2 …
            QString earlier;
            QDateTime newest;
            static const QRegularExpression oldSuffix(QStringLiteral("^\\.old[0-9]*$"));
            for (const QFileInfo& o : dir.entryInfoList({name + QStringLiteral(".old*")}, QDir::Files | QDir::Hidden | QDir::System)) {
                if (!o.fileName().mid(name.size()).contains(oldSuffix)) continue;
                if (earlier.isEmpty() || o.metadataChangeTime() > newest) {
                    earlier = o.absoluteFilePath();
                    newest = o.metadataChangeTime();
                }
            }
            SettledRestore s{target, false, SettledAs::Untouched, ReplacementKind::Conversion, {}};
            const bool targetThere = QFileInfo::exists(target);
            if (!targetThere && earlier.isEmpty()) continue;  // nothing known to settle it against
            if (!targetThere) {
                // Between the renames: the old file comes back; the next open offers
                // the conversion again.
                s.broughtBack = fs::rename(earlier, target);
                if (!s.broughtBack) continue;
                s.as = SettledAs::Earlier;
            }
            // The file under construction never took the name.
            jet::RemoveDatabaseFile(building.absoluteFilePath());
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
    if (!st.CaseMasterFolder.trimmed().isEmpty())
        parents << QFileInfo(QDir::cleanPath(fs::resolve(st.CaseMasterFolder))).path();
    return parents;
}

QStringList ConversionFolders()
{
    const RuntimeState& st = State();
    QStringList folders{st.MasterFolder, st.TextMasterFolder, st.CodeFolder, st.CaseMasterFolder};
    if (!st.DataFolder.trimmed().isEmpty()) {
        const QString data = fs::resolve(st.DataFolder);
        static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
        for (const QFileInfo& e : QDir(data).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (!e.isSymLink() && e.fileName().contains(fourDigits)) folders << e.absoluteFilePath();
    }
    return folders;
}

QString SettledText(const SettledRestore& s)
{
    const QString where = QDir::toNativeSeparators(s.target);
    QString text;
    switch (s.kind) {
    case ReplacementKind::Restore:
        switch (s.as) {
        case SettledAs::Earlier:
            text = QStringLiteral("前回の復元が途中で終わっていたため、復元前のフォルダを元に戻しました。\r\n") + where +
                   QStringLiteral("\r\n\r\nもう一度、復元を行ってください。");
            break;
        case SettledAs::Untouched:
            text = QStringLiteral("前回の復元が途中で終わっていました。復元先のフォルダは復元前のまま変更していません。\r\n") +
                   where + QStringLiteral("\r\n\r\nもう一度、復元を行ってください。");
            break;
        case SettledAs::New:
            text = QStringLiteral("前回の復元は、フォルダの置き換えまで終わっていました。復元したデータをそのまま使います。\r\n") + where;
            break;
        case SettledAs::Both: break;
        }
        break;
    case ReplacementKind::DataFileCopy:
        switch (s.as) {
        case SettledAs::Earlier:
            text = QStringLiteral("前回のデータの複写が途中で終わっていたため、複写先のデータを元に戻しました。\r\n") + where +
                   QStringLiteral("\r\n\r\nもう一度、複写を行ってください。");
            break;
        case SettledAs::Untouched:
            text = QStringLiteral("前回のデータの複写が途中で終わっていました。複写先のデータは複写前のまま変更していません。\r\n") +
                   where + QStringLiteral("\r\n\r\nもう一度、複写を行ってください。");
            break;
        case SettledAs::New:
            text = QStringLiteral("前回のデータの複写は、フォルダの置き換えまで終わっていました。複写したデータをそのまま使います。\r\n") +
                   where;
            break;
        case SettledAs::Both: break;
        }
        break;
    case ReplacementKind::Conversion:
        text = s.as == SettledAs::Earlier
                   ? QStringLiteral("前回の変換が途中で終わっていたため、変換前のファイルを元に戻しました。\r\n") + where +
                         QStringLiteral("\r\n\r\n開くときに、もう一度変換してください。")
                   : QStringLiteral("前回の変換が途中で終わっていました。ファイルは変換前のまま変更していません。\r\n") + where;
        break;
    }
    if (s.as == SettledAs::Both) {
        QStringList places;
        for (const QString& k : s.kept) places << QDir::toNativeSeparators(k);
        const QString what = s.kind == ReplacementKind::Restore ? QStringLiteral("復元") : QStringLiteral("データの複写");
        text = QStringLiteral("前回の") + what +
               QStringLiteral("が途中で終わっていました。どちらのフォルダが完全か判断できないため、両方を残しました。\r\n") +
               places.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\n内容を確認してください。");
    } else if (!s.kept.isEmpty()) {
        QStringList places;
        for (const QString& k : s.kept) places << QDir::toNativeSeparators(k);
        text += QStringLiteral("\r\n\r\n置き換える前のデータは次の場所に残しました。\r\n") + places.join(QStringLiteral("\r\n"));
    }
    return text;
}

namespace {

void tell(const std::vector<SettledRestore>& settled)
{
    for (const SettledRestore& s : settled) {
        const bool warn = s.as != SettledAs::New || !s.kept.isEmpty();
        ui::MsgBox(SettledText(s), (warn ? ui::vbExclamation : ui::vbInformation) | ui::vbOKOnly);
    }
}

}  // namespace

void SettleCutOffRestores() { tell(SettleCutOffRestores(RestoreParents())); }

void SettleCutOffReplacements()
{
    tell(SettleCutOffRestores(RestoreParents()));
    tell(SettleCutOffCopies(State().DataFolder));
    tell(SettleCutOffConversions(ConversionFolders()));
}

}  // namespace kelst::maintenance
