// The restore run: the set's pieces are copied and joined into a recorded work
// folder beside the target (common/work_records.h), the archive is checked and
// extracted there, and only then does the extracted folder take the target's place.
// The target's earlier files stay as a safety copy in restbak and go to the trash;
// any failure or cancel before the swap leaves the target as it was.

#include "platform/outside_headers.h"

#include "maintenance/KAN_BAKREST.h"

#include "common/app_folder.h"
#include "common/file_split.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "common/work_records.h"
#include "maintenance/backup_set.h"
#include "maintenance/maintenance_files.h"
#include "maintenance/restore_recovery.h"
#include "platform/archive/archive.h"
#include "platform/fs/files.h"
#include "platform/fs/path.h"
#include "platform/fs/trash_trial.h"
#include "platform/ui/message.h"
#include "platform/vb/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLineEdit>

#include <algorithm>

namespace {

using namespace kelst::maintenance;

bool renamePath(const QString& from, const QString& to) { return fs::rename(from, to); }

QString withoutSeparator(const QString& folder)
{
    QString f = QDir::cleanPath(fs::resolve(folder));
    return f;
}

// Where the kind's folder belongs: a data file's folder, or the configured folder.
bool targetAllowed(const QString& kind, const QString& target)
{
    if (kind == QStringLiteral("KL_FILE")) return IsDataFileFolder(target);
    const std::optional<kelst::backup::Kind> k = kelst::backup::KindOf(kind, 0);
    if (!k) return false;
    if (QFileInfo(withoutSeparator(target)).exists()) return IsExpectedFolder(target, k->folder);
    return !fs::isProtected(fs::resolve(target)) &&
           QDir::cleanPath(fs::resolve(target)) == QDir::cleanPath(fs::resolve(k->folder));
}

// How a set's archive reads, for the restore.
enum class Listing { Flat, Refused, Damaged, Unreadable };

// A name as the file systems the data lives on compare names: letter case and the
// width of letters and digits folded, so that two members that would land on one
// file are seen as one name.
QString foldedName(const QString& name) { return name.normalized(QString::NormalizationForm_KC).toCaseFolded(); }

// An archive whose every entry is a plain file at the top level, each under a name
// of its own: no folder, no path, no link or device, no two members that one file
// would receive. Damaged: the archive cannot be read as an archive; Unreadable: it
// could not be read at all (its library missing, the work copy not readable), which
// says nothing of the set. report says why for all but Flat (for Unreadable the why
// alone); total gets the members' length as their headers give it.
Listing flatEntries(const QString& archivePath, QString& report, qint64& total)
{
    std::vector<archive::Entry> entries;
    const archive::Result listed = archive::list(archivePath, entries);
    if (!listed.ok) {
        if (listed.libraryMissing) {
            report = QStringLiteral("圧縮ファイルを展開するライブラリを利用できません。");
            return Listing::Unreadable;
        }
        if (listed.cause != archive::Cause::Damaged) {
            report = listed.reason;
            return Listing::Unreadable;
        }
        report = listed.report;
        return Listing::Damaged;
    }
    if (entries.empty()) {
        report = QStringLiteral("書庫にファイルがありません。");
        return Listing::Refused;
    }
    QHash<QString, QString> seen;
    total = 0;
    for (const archive::Entry& e : entries) {
        if (e.folder || e.name.contains(u'/') || e.name.contains(u'\\') || e.name == QStringLiteral("..") ||
            e.name == QStringLiteral(".") || e.name.contains(u':')) {
            report =
                QStringLiteral("書庫にフォルダまたは不正な名前が含まれているため、復元しませんでした: %1").arg(e.name);
            return Listing::Refused;
        }
        // A link would write where it points, a device is no data: neither is put
        // into a data file's folder.
        if (e.link) {
            report = QStringLiteral("書庫にリンクが含まれているため、復元しませんでした（リンクは復元できません）: %1")
                         .arg(e.name);
            return Listing::Refused;
        }
        if (!e.regular) {
            report = QStringLiteral(
                         "書庫に通常のファイルでないもの（デバイスなど）が含まれているため、復元しませんでした: %1")
                         .arg(e.name);
            return Listing::Refused;
        }
        total += std::max<qint64>(0, e.size);
        const QString folded = foldedName(e.name);
        if (const auto was = seen.constFind(folded); was != seen.constEnd()) {
            report = QStringLiteral("書庫に同じ名前のファイルが複数含まれているため、復元しませんでした: %1、%2")
                         .arg(*was, e.name);
            return Listing::Refused;
        }
        seen.insert(folded, e.name);
    }
    return Listing::Flat;
}

}  // namespace

void KAN_BAKREST::RESTOR_START()
{
    const QString sourceText = ImTxtDrive[1]->text();
    if (sourceText.isEmpty()) {
        ui::MsgBox(QStringLiteral("『参照』ﾎﾞﾀﾝを押して復元元を指定してください。"), ui::vbExclamation | ui::vbOKOnly);
        return;
    }
    if (!ZkGlobal::FolderExists(sourceText)) {
        ui::MsgBox(QStringLiteral("指定先にはファイルが存在しません。『参照』ﾎﾞﾀﾝを押して復元元を指定してください。"),
                   ui::vbExclamation | ui::vbOKOnly);
        return;
    }
    DAV_EVI::SaveLastDrive(sourceText);
    const QString source = ZkGlobal::AddTrailingBackslash(sourceText);
    const QString base = ArchiveBaseName;

    auto noSet = [&] {
        ui::MsgBox(source + QStringLiteral("にはバックアップファイルは存在しないか、１枚目のディスクではありません！"),
                   ui::vbExclamation | ui::vbOKOnly);
    };
    // The whole set on the medium: under its own names, or under the names of a
    // backup that was cut off there (backup_set.h).
    const std::optional<QString> prefix = base.isEmpty() ? std::nullopt : kelst::backup::WholeSetPrefix(source, base);
    if (!prefix) {
        noSet();
        return;
    }
    const QString manifest = source + *prefix + base + QStringLiteral(".LST");
    QFile mf(fs::resolve(manifest));
    const std::int32_t count =
        (mf.open(QIODevice::ReadOnly) ? kelst::backup::ManifestPieceCount(mf.read(4096)) : std::nullopt).value_or(0);
    mf.close();
    // A set has at least one piece: a count below that names no set (nor does a
    // manifest that cannot be read).
    if (count < 1) {
        noSet();
        return;
    }
    DiskCount = count;
    // A restore cut off before settles first: its folder back, its work folder gone.
    kelst::maintenance::SettleCutOffRestores();
    // The set as the user knows it: the pieces on the medium.
    const QString setFiles = DiskCount == 1
                                 ? source + *prefix + kelst::backup::PieceName(base, 0)
                                 : source + *prefix + kelst::backup::PieceName(base, 0) + QStringLiteral("～") +
                                       *prefix + kelst::backup::PieceName(base, DiskCount - 1);
    const QString damagedSet = QStringLiteral("バックアップファイル「") + setFiles +
                               QStringLiteral("」が壊れているため、復元できませんでした。");

    auto stuckText = [](const QString& why) {
        return QStringLiteral(
                   "前回の復元前のデータに移動も削除もできないファイルがあるため、復元しませんでした。\r\n") +
               why;
    };
    auto failed = [this](const QString& detail) {
        ui::MsgBox(QStringLiteral("復元に失敗しました。") +
                       (detail.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + detail),
                   ui::vbCritical | ui::vbOKOnly);
    };
    const QString safety = RestoreSafetyFolder;
    const QString safetyExpected = ZkGlobal::AddTrailingBackslash(app::Folder()) + QStringLiteral("restbak");
    if (!targetAllowed(BackupKind, TargetFolder) ||
        QDir::cleanPath(fs::resolve(safety)) != QDir::cleanPath(fs::resolve(safetyExpected))) {
        failed(QStringLiteral("復元先のフォルダが正しくありません。\r\n") + TargetFolder);
        return;
    }

    // The work folder lies beside the target, on the same disk, so the swap is a
    // rename.
    const QString target = withoutSeparator(TargetFolder);
    const QFileInfo targetInfo(target);
    QDir().mkpath(targetInfo.path());
    // The run is recorded with its work folder before anything goes into it: a start
    // after a cut settles it from the record (maintenance/restore_recovery.h).
    kelst::work::Run run(kelst::work::Operation::Restore, target);
    if (!run) {
        failed(QStringLiteral("作業フォルダを作成できません。\r\n") + targetInfo.path());
        return;
    }
    const QString stage = ZkGlobal::AddTrailingBackslash(run.record().work);

    for (std::int32_t k = 1; k <= DiskCount; ++k) {
        const QString medium = ZkGlobal::AddTrailingBackslash(ImTxtDrive[1]->text());
        const QString ask = medium + QStringLiteral("に ") + QString::number(k) +
                            QStringLiteral("枚目のディスクをセットして[OK]をクリックして下さい。");
        if (ui::MsgBox(ask, ui::vbInformation | ui::vbOKCancel) != ui::vbOK) {
            failed(QString());
            return;
        }
        const QString pieceName = kelst::backup::PieceName(base, k - 1);
        if (!CopyWithRetry(medium + *prefix + pieceName, stage + pieceName)) return;
    }

    // Join.
    const QString archivePath = stage + base + QStringLiteral(".lzh");
    if (DiskCount == 1) {
        QFile::rename(stage + kelst::backup::PieceName(base, 0), archivePath);
    } else {
        try {
            ZkGlobal::JoinFile(archivePath, stage + kelst::backup::PieceName(base, 0));
        } catch (const vb::Error& e) {
            ArchiverOutput = e.description();
            failed(damagedSet);
            return;
        }
    }

    // A data file's set made from another data file is restored only when the user
    // says so.
    const bool dataFileSet = BackupKind == QStringLiteral("KL_FILE");
    if (dataFileSet) {
        const std::optional<kelst::backup::Origin> from = kelst::backup::ReadOrigin(archivePath, base);
        if (from && from->number != DataFileNumber) {
            const kelst::backup::Origin into{DataFileNumber, kelst::backup::DataFileTitle(DataFileNumber)};
            const QString ask = QStringLiteral("このバックアップは別のデータファイルから作成されています。\r\n\r\n") +
                                QStringLiteral("バックアップ元：") + kelst::backup::OriginText(*from) +
                                QStringLiteral("\r\n") + QStringLiteral("復元先：") + kelst::backup::OriginText(into) +
                                QStringLiteral("\r\n\r\n") + QStringLiteral("復元しても良いですか？");
            if (ui::MsgBox(ask, ui::vbExclamation | ui::vbYesNo | ui::vbDefaultButton2) != ui::vbYes) {
                ui::MsgBox(QStringLiteral("処理がｷｬﾝｾﾙされました。"), ui::vbExclamation | ui::vbOKOnly);
                return;
            }
        }
    }

    // Check and extract into the work folder.
    const QString extracted = run.record().incoming;
    ArchiverCommand = QStringLiteral("e -+ -n1 -a1 -x0 -c1 -f0 -jp1 ") + TargetFolder + base + QStringLiteral(".LZH ") +
                      TargetFolder + QStringLiteral(" *.*");
    QString report;
    qint64 needed = 0;
    switch (flatEntries(archivePath, report, needed)) {
    case Listing::Flat: break;
    case Listing::Damaged:
        // The library's own words name the work copy, not the user's file.
        ArchiverOutput = report;
        failed(damagedSet);
        return;
    case Listing::Unreadable:
        // Nothing is known of the set: it is not called damaged.
        ArchiverOutput = report;
        failed(QStringLiteral("バックアップファイル「") + setFiles + QStringLiteral("」を読み込めませんでした。\r\n") +
               report);
        return;
    case Listing::Refused:
        ArchiverOutput = report;
        failed(report);
        return;
    }
    // A disk without room for the set's files is said as such, once the set's data
    // passed its own checks; a set that fails them is damaged, whatever the room.
    auto noRoom = [&](const archive::Result& why) {
        QDir(extracted).removeRecursively();
        std::vector<archive::Entry> sound;
        setCursor(Qt::WaitCursor);
        const archive::Result checked = archive::verify(archivePath, sound);
        unsetCursor();
        if (!checked.ok) {
            ArchiverOutput = checked.report;
            failed(checked.cause == archive::Cause::Damaged
                       ? damagedSet
                       : QStringLiteral("バックアップファイル「") + setFiles +
                             QStringLiteral("」を読み込めませんでした。\r\n") + checked.reason);
            return;
        }
        qint64 total = 0;
        for (const archive::Entry& e : sound) total += e.size;
        ArchiverOutput = why.report;
        failed(QStringLiteral("復元先のディスクの空き容量が足りないため、バックアップファイル「") + setFiles +
               QStringLiteral("」を展開できませんでした（バックアップファイルに異常はありません）。\r\n") +
               NoRoomText(targetInfo.path(), total, fs::freeBytes(stage)));
    };
    if (const qint64 free = fs::freeBytes(stage); free >= 0 && free < needed) {
        noRoom(archive::Result::failure(QString(), archive::Cause::NoRoom));
        return;
    }
    setCursor(Qt::WaitCursor);
    const archive::Result unpacked = archive::extract(archivePath, extracted, QString());
    unsetCursor();
    if (!unpacked.ok) {
        ArchiverOutput = unpacked.report;
        switch (unpacked.cause) {
        case archive::Cause::NoRoom: noRoom(unpacked); return;
        case archive::Cause::Damaged: failed(damagedSet); return;
        case archive::Cause::Refused:
            failed(QStringLiteral("バックアップファイル「") + setFiles +
                   QStringLiteral("」に復元できないファイルが含まれているため、復元しませんでした。\r\n") +
                   unpacked.reason);
            return;
        default:
            failed(QStringLiteral("バックアップファイル「") + setFiles +
                   QStringLiteral("」を展開できませんでした。\r\n") +
                   (unpacked.libraryMissing ? QStringLiteral("圧縮ファイルを展開するライブラリを利用できません。")
                                            : unpacked.reason));
            return;
        }
    }
    // The origin note belongs to the set, not to the data file.
    if (dataFileSet) QFile::remove(fs::join(extracted, kelst::backup::OriginMemberName(base)));
    const QStringList restored = QDir(extracted).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    ArchiverOutput = QStringLiteral("%1 個のファイルを復元しました。").arg(restored.size());

    // The target's earlier folder and the earlier safety copy go to the trash; where
    // none can take them they go for good only when the user agrees. The user is
    // asked once in a run, before the safety copy or the target is changed: いいえ
    // leaves everything as it was.
    const bool hadTarget = QFileInfo(target).isDir();
    QDir().mkpath(fs::resolve(safety));
    QStringList earlierSafety;
    for (const QString& entry :
         QDir(fs::resolve(safety)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        earlierSafety << fs::join(fs::resolve(safety), entry);
    // Every entry of the earlier safety copy must be able to go before anything is
    // asked or moved: one that cannot is named, and nothing changes.
    if (const QString stuck = FirstStuck(earlierSafety); !stuck.isEmpty()) {
        failed(stuckText(stuck));
        return;
    }
    const bool askTarget = hadTarget && !fs::trashTakesTried(target);
    const bool askSafety = !askTarget && !earlierSafety.isEmpty() && !fs::trashTakesTried(fs::resolve(safety));
    auto cancelled = [] { ui::MsgBox(QStringLiteral("処理がｷｬﾝｾﾙされました。"), ui::vbExclamation | ui::vbOKOnly); };
    bool agreed = false;
    if (askTarget || askSafety) {
        if (!MayDeleteWithoutTrash(askTarget ? target : fs::resolve(safety))) {
            cancelled();
            return;
        }
        agreed = true;
    }
    // The earlier safety copy goes as a whole, before anything is copied over its
    // names: a trash that does not take it leads to the one question.
    QString stuck;
    switch (TrashTogether(earlierSafety, agreed, &stuck)) {
    case Disposal::Done: break;
    case Disposal::Declined: cancelled(); return;
    case Disposal::Stuck: failed(stuckText(stuck)); return;
    case Disposal::Failed:
        failed(QStringLiteral("前回の復元前のデータを削除できませんでした。\r\n") +
               QDir::toNativeSeparators(fs::resolve(safety)));
        return;
    }
    // The safety copy of the target's present files.
    for (const QString& file : OrdinaryFiles(target))
        if (!CopyWithRetry(file, fs::join(fs::resolve(safety), QFileInfo(file).fileName()))) {
            failed(QString());
            return;
        }

    // The swap: the old folder steps aside, the extracted one takes its name.
    const QString aside = run.record().aside;
    if (!run.SetStage(kelst::work::Stage::Swapping)) {
        failed(QStringLiteral("作業フォルダを作成できません。\r\n") + targetInfo.path());
        return;
    }
    if (hadTarget && !renamePath(target, aside)) {
        failed(QStringLiteral("復元先のフォルダを置き換えられません。\r\n") + target);
        return;
    }
    if (!renamePath(extracted, target)) {
        if (hadTarget) renamePath(aside, target);
        failed(QStringLiteral("復元先のフォルダを置き換えられません。\r\n") + target);
        return;
    }
    run.SetStage(kelst::work::Stage::Swapped);
    // The earlier folder goes to the trash (or, agreed above, for good); one the
    // trash did not take stays where the user sees it: the question is not asked
    // again once the target has changed.
    QString keptEarlier;
    if (hadTarget) {
        bool gone = false;
        switch (fs::moveToTrash(aside)) {
        case fs::TrashResult::Trashed:
        case fs::TrashResult::DeletedPermanently: gone = true; break;
        case fs::TrashResult::NotTaken: gone = agreed && fs::removePermanently(aside); break;
        case fs::TrashResult::Failed: break;
        }
        if (!gone) keptEarlier = TrashOrKeepVisible(aside, target, QStringLiteral("_復元前"));
    }

    if (BackupKind == QStringLiteral("KL_FILE")) File_Put(DataFileNumber);
    // Done: the record goes before the word to the user, so that a start after this
    // point has nothing to settle.
    run.Finish();
    ui::MsgBox(QStringLiteral("復元しました！\r\n\r\n") + ArchiverOutput +
                   (keptEarlier.isEmpty() ? QString()
                                          : QStringLiteral("\r\n\r\n置き換える前のデータは次の場所に残しました。\r\n") +
                                                QDir::toNativeSeparators(keptEarlier)),
               ui::vbInformation | ui::vbOKOnly);
    close();
}
