#include "platform/outside_headers.h"

#include "maintenance/restore_recovery.h"

#include "common/runtime_state.h"
#include "maintenance/file_set_run.h"
#include "maintenance/maintenance_files.h"
#include "platform/fs/files.h"
#include "platform/fs/path.h"
#include "platform/ui/message.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kelst::maintenance {

namespace {

using work::Operation;
using work::Record;
using work::Stage;

bool isDir(const QString& path)
{
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink();
}

bool isFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink();
}

// Anything at all in a folder, hidden entries too.
bool holdsAnyEntry(const QString& folder)
{
    return !QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty();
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

struct Words {
    ReplacementKind kind;
    QString earlierSuffix;  // the earlier copy kept beside the target
    QString newSuffix;      // the new copy kept beside the target
    QString workSuffix;     // the work folder kept beside the target
};

Words wordsOf(Operation o)
{
    switch (o) {
    case Operation::Restore:
        return {ReplacementKind::Restore, QStringLiteral("_復元前"), QStringLiteral("_復元分"),
                QStringLiteral("_復元作業")};
    case Operation::DataFileCopy:
        return {ReplacementKind::DataFileCopy, QStringLiteral("_複写前"), QStringLiteral("_複写分"),
                QStringLiteral("_複写作業")};
    case Operation::Conversion:
    case Operation::FileSet:  // settled apart (file_set_run.h)
        return {ReplacementKind::Conversion, QStringLiteral("_変換前"), QStringLiteral("_変換分"),
                QStringLiteral("_変換作業")};
    }
    return {};
}

// The earlier copy after a finished swap goes to the trash, as a finished run sends
// it; where none can take it, it stays under a name the user sees.
void disposeEarlier(const QString& aside, const QString& target, const QString& suffix, SettledRestore& s)
{
    const QString kept = TrashOrKeepVisible(aside, target, suffix);
    if (!kept.isEmpty()) s.kept << kept;
}

// Both copies kept under names the user sees; false when one of them could not move.
bool keepBoth(const Record& r, const Words& w, SettledRestore& s)
{
    s.as = SettledAs::Both;
    s.kept << r.target;
    bool moved = true;
    // A conversion's earlier file already stands under its own visible name.
    const bool asideVisible = r.operation == Operation::Conversion;
    if (asideVisible) s.kept << r.aside;
    for (const auto& [from, suffix] :
         {std::pair{asideVisible ? QString() : r.aside, w.earlierSuffix}, std::pair{r.incoming, w.newSuffix}}) {
        if (from.isEmpty() || !QFileInfo::exists(from)) continue;
        const QString to = visibleName(r.target, suffix);
        if (fs::rename(from, to)) s.kept << to;
        else moved = false;
    }
    return moved;
}

// One recorded run brought to a whole copy; nullopt when it must wait for a later
// start (a rename that did not succeed).
std::optional<SettledRestore> settle(const Record& r)
{
    const Words w = wordsOf(r.operation);
    SettledRestore s{r.target, false, SettledAs::Untouched, w.kind, {}, {}};
    const bool folders = r.operation != Operation::Conversion;
    auto there = [folders](const QString& p) { return !p.isEmpty() && (folders ? isDir(p) : isFile(p)); };
    const bool asideThere = there(r.aside);
    const bool incomingThere = there(r.incoming);
    const bool targetThere = folders ? standsWithContent(r.target, asideThere) : there(r.target);
    switch (r.stage) {
    case Stage::Preparing:
    case Stage::Undoing: break;  // nothing renamed yet: the target is as it was (a file set's alone walks back)
    case Stage::Swapping:
        if (!asideThere) {
            // The target never stepped aside: the new copy either still waits or
            // took the place of a target there was none of (or, for a conversion
            // without a kept file, replaced it in one rename).
            if (!incomingThere && targetThere) s.as = SettledAs::New;
        } else if (!targetThere) {
            // Between the two renames: the earlier copy comes back.
            if (!fs::rename(r.aside, r.target)) return std::nullopt;
            s.broughtBack = true;
            s.as = SettledAs::Earlier;
        } else if (incomingThere) {
            // The target stands again beside both copies: something made it after
            // the cut. None of them is known to be whole.
            if (!keepBoth(r, w, s)) return std::nullopt;
        } else {
            s.as = SettledAs::New;
        }
        break;
    case Stage::Swapped: s.as = SettledAs::New; break;
    }
    if (s.as == SettledAs::New && asideThere && r.operation != Operation::Conversion) {
        // A copy keeps the target's sub-folders that the run had not moved yet.
        if (r.operation == Operation::DataFileCopy)
            for (const QFileInfo& sub : QDir(r.aside).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
                const QString into = QDir(r.target).filePath(sub.fileName());
                if (!QFileInfo::exists(into)) fs::rename(sub.absoluteFilePath(), into);
            }
        disposeEarlier(r.aside, r.target, w.earlierSuffix, s);
    }
    // What is left in the work folder (pieces, the joined archive, a new copy that
    // never took the target's place) are the run's own copies: to the trash, or kept
    // where the user sees them. The temporary files a cut left in it went before
    // (fs::removeRecordedTemporaries); whatever else it holds, hidden or not, is the
    // run's too.
    if (isDir(r.work)) {
        if (!holdsAnyEntry(r.work)) QDir().rmdir(r.work);
        else if (const QString kept = TrashOrKeepVisible(r.work, r.target, w.workSuffix); !kept.isEmpty())
            s.workKept << kept;
    }
    // The record goes only once its work folder has: a folder under its hidden name
    // is never left without the record that leads to it.
    if (!QFileInfo::exists(r.work) && !QFileInfo(r.work).isSymLink()) work::Forget(r);
    return s;
}

}  // namespace

QString TrashOrKeepVisible(const QString& path, const QString& target, const QString& suffix)
{
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) return QString();
    if (fs::canTrash(path) && fs::moveToTrash(path) == fs::TrashResult::Trashed) return QString();
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) return QString();
    const QString keep = visibleName(target, suffix);
    return fs::rename(path, keep) ? keep : path;
}

std::vector<SettledRestore> SettleUnfinished(std::optional<work::Operation> only)
{
    std::vector<SettledRestore> settled;
    for (const Record& r : work::Unfinished()) {
        if (only && r.operation != *only) continue;
        if (r.operation == Operation::FileSet) continue;  // several files: SettleFileSets
        if (std::optional<SettledRestore> s = settle(r)) settled.push_back(*s);
    }
    return settled;
}

QString SettledText(const SettledRestore& s)
{
    const QString where = QDir::toNativeSeparators(s.target);
    QString text;
    switch (s.kind) {
    case ReplacementKind::Restore:
        switch (s.as) {
        case SettledAs::Earlier:
            text = QStringLiteral("前回の復元が途中で終わっていたため、復元前のフォルダを元に戻しました。\r\n") +
                   where + QStringLiteral("\r\n\r\nもう一度、復元を行ってください。");
            break;
        case SettledAs::Untouched:
            text = QStringLiteral(
                       "前回の復元が途中で終わっていました。復元先のフォルダは復元前のまま変更していません。\r\n") +
                   where + QStringLiteral("\r\n\r\nもう一度、復元を行ってください。");
            break;
        case SettledAs::New:
            text = QStringLiteral(
                       "前回の復元は、フォルダの置き換えまで終わっていました。復元したデータをそのまま使います。\r\n") +
                   where;
            break;
        case SettledAs::Both: break;
        }
        break;
    case ReplacementKind::DataFileCopy:
        switch (s.as) {
        case SettledAs::Earlier:
            text = QStringLiteral("前回のデータの複写が途中で終わっていたため、複写先のデータを元に戻しました。\r\n") +
                   where + QStringLiteral("\r\n\r\nもう一度、複写を行ってください。");
            break;
        case SettledAs::Untouched:
            text =
                QStringLiteral(
                    "前回のデータの複写が途中で終わっていました。複写先のデータは複写前のまま変更していません。\r\n") +
                where + QStringLiteral("\r\n\r\nもう一度、複写を行ってください。");
            break;
        case SettledAs::New:
            text =
                QStringLiteral(
                    "前回のデータの複写は、フォルダの置き換えまで終わっていました。複写したデータをそのまま使います。\r\n") +
                where;
            break;
        case SettledAs::Both: break;
        }
        break;
    case ReplacementKind::Conversion:
        switch (s.as) {
        case SettledAs::Earlier:
            text = QStringLiteral("前回の変換が途中で終わっていたため、変換前のファイルを元に戻しました。\r\n") +
                   where + QStringLiteral("\r\n\r\n開くときに、もう一度変換してください。");
            break;
        case SettledAs::Untouched:
            text = QStringLiteral("前回の変換が途中で終わっていました。ファイルは変換前のまま変更していません。\r\n") +
                   where;
            break;
        case SettledAs::New:
            text =
                QStringLiteral(
                    "前回の変換は、ファイルの置き換えまで終わっていました。変換したファイルをそのまま使います。\r\n") +
                where;
            break;
        case SettledAs::Both: break;
        }
        break;
    }
    auto places = [](const QStringList& paths) {
        QStringList out;
        for (const QString& k : paths) out << QDir::toNativeSeparators(k);
        return out.join(QStringLiteral("\r\n"));
    };
    if (s.as == SettledAs::Both) {
        const QString what = s.kind == ReplacementKind::Restore        ? QStringLiteral("復元")
                             : s.kind == ReplacementKind::DataFileCopy ? QStringLiteral("データの複写")
                                                                       : QStringLiteral("変換");
        const QString which =
            s.kind == ReplacementKind::Conversion ? QStringLiteral("ファイル") : QStringLiteral("フォルダ");
        text = QStringLiteral("前回の") + what + QStringLiteral("が途中で終わっていました。どちらの") + which +
               QStringLiteral("が完全か判断できないため、両方を残しました。\r\n") + places(s.kept) +
               QStringLiteral("\r\n\r\n内容を確認してください。");
    } else if (!s.kept.isEmpty()) {
        text += QStringLiteral("\r\n\r\n置き換える前のデータは次の場所に残しました。\r\n") + places(s.kept);
    }
    if (!s.workKept.isEmpty())
        text += QStringLiteral("\r\n\r\n作業中のファイルは次の場所に残しました。\r\n") + places(s.workKept);
    return text;
}

namespace {

void tell(const std::vector<SettledRestore>& settled)
{
    for (const SettledRestore& s : settled) {
        const bool warn = s.as != SettledAs::New || !s.kept.isEmpty() || !s.workKept.isEmpty();
        ui::MsgBox(SettledText(s), (warn ? ui::vbExclamation : ui::vbInformation) | ui::vbOKOnly);
    }
}

}  // namespace

void SettleCutOffRestores()
{
    fs::removeRecordedTemporaries();
    tell(SettleUnfinished(work::Operation::Restore));
}

namespace {

// The configured folder the start makes anew when it is missing, and whether it
// fills it with the shipped masters.
struct MadeAtStart {
    bool made = false;
    bool masters = false;
};

MadeAtStart madeAtStart(const QString& target)
{
    const kelst::RuntimeState& st = kelst::State();
    const QString here = QDir::cleanPath(target);
    auto same = [&](const QString& configured) {
        return !configured.trimmed().isEmpty() && QDir::cleanPath(fs::resolve(configured)) == here;
    };
    if (same(st.MasterFolder) || same(st.TextMasterFolder) || same(st.CodeFolder)) return {true, true};
    if (same(st.RootFolder) || same(st.DataFolder) || same(st.CaseMasterFolder)) return {true, false};
    return {};
}

}  // namespace

QString UnreadableRecordText(const work::UnreadableRecord& r)
{
    if (r.work.isEmpty())
        return QStringLiteral(
                   "前回の作業の記録を読み取れませんでした。記録に当たる作業フォルダも見つからないため、"
                   "この記録は削除しました。\r\n") +
               QDir::toNativeSeparators(r.file);
    const QString crlf = QStringLiteral("\r\n");
    const bool conversion = r.operation == work::Operation::Conversion;
    const bool targetThere = QFileInfo::exists(r.target) || QFileInfo(r.target).isSymLink();
    // What stands on disk: the target or its absence, what the work folder holds and,
    // for a conversion, the earlier file kept beside the target.
    QString text = QStringLiteral(
                       "前回の作業の記録を読み取れなかったため、途中で終わった作業を元に戻せませんでした。\r\n\r\n"
                       "対象：") +
                   QDir::toNativeSeparators(r.target) +
                   (targetThere ? QString() : QStringLiteral("（見つかりません）")) + crlf +
                   QStringLiteral("作業フォルダ：") + QDir::toNativeSeparators(r.work);
    const QStringList inside =
        QDir(r.work).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    text += crlf + QStringLiteral("作業フォルダの中：") +
            (inside.isEmpty() ? QStringLiteral("（何もありません）") : inside.join(QStringLiteral("、")));
    if (conversion) {
        const QFileInfo t(r.target);
        QStringList kept;
        for (const QString& name : QDir(t.absolutePath())
                                       .entryList({t.fileName() + QStringLiteral(".old*")},
                                                  QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
            kept << QDir::toNativeSeparators(QDir(t.absolutePath()).filePath(name));
        if (!kept.isEmpty()) text += crlf + QStringLiteral("変換前のファイル：") + kept.join(QStringLiteral("、"));
        text += crlf + crlf +
                QStringLiteral(
                    "作業フォルダには変換したファイルが残っていることがあります。"
                    "どれもそのままにしてありますので、内容を確認してください。");
    } else {
        text += crlf + crlf +
                QStringLiteral(
                    "作業フォルダに作業前のデータが残っていることがあります。"
                    "どちらもそのままにしてありますので、内容を確認してください。");
        // A missing configured folder is made anew by this start: the user's own
        // stays in the work folder, beside the new one.
        const MadeAtStart made = targetThere ? MadeAtStart{} : madeAtStart(r.target);
        if (made.made) {
            const QString earlier = QDir(r.work).filePath(QFileInfo(r.target).fileName());
            text += crlf + crlf +
                    (made.masters
                         ? QStringLiteral(
                               "対象のフォルダがないため、このあと標準のマスタを入れた新しいフォルダを作成します。")
                         : QStringLiteral("対象のフォルダがないため、このあと新しいフォルダを作成します。"));
            if (QFileInfo(earlier).isDir())
                text += crlf + QStringLiteral("これまでのフォルダは次の場所に残っています。") + crlf +
                        QDir::toNativeSeparators(earlier);
        }
    }
    return text;
}

void SettleCutOffReplacements()
{
    // The temporary files a cut left (a copy's, a settings file's, a backup's), by
    // the names written down before they were made: first, so that a work folder
    // holding nothing else can go.
    fs::removeRecordedTemporaries();
    tell(SettleUnfinished());
    // Each said before its record goes.
    SettleFileSets([](const SettledFileSet& s) {
        const bool plain = s.as == SettledFileSet::As::Done && s.forward && s.kept.isEmpty();
        ui::MsgBox(SettledFileSetText(s), (plain ? ui::vbInformation : ui::vbExclamation) | ui::vbOKOnly);
    });
    // A record that cannot be read settles nothing: what it would have named is
    // left where it lies, and the user is told where.
    for (const work::UnreadableRecord& r : work::Unreadable()) {
        ui::MsgBox(UnreadableRecordText(r), ui::vbExclamation | ui::vbOKOnly);
        if (r.work.isEmpty()) QFile::remove(r.file);
    }
}

}  // namespace kelst::maintenance
