// The backup run: the folder packed into one LHA archive, read back, and written
// with its manifest onto the destination, each file first under a temporary name,
// so that the set already there stays until the new one stands under the set's
// names.

#include "platform/outside_headers.h"

#include "maintenance/KAN_BAKREST.h"

#include "common/file_operations.h"
#include "common/paths.h"
#include "common/settings_files.h"
#include "maintenance/backup_set.h"
#include "maintenance/maintenance_files.h"
#include "platform/archive/archive.h"
#include "platform/fs/files.h"
#include "platform/fs/path.h"
#include "platform/fs/trash_trial.h"
#include "platform/ui/message.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QTemporaryDir>

#include <algorithm>

namespace {

using namespace kelst::maintenance;

QString bytesText(qint64 n) { return QLocale(QLocale::Japanese).toString(n); }

double freeOf(const QString& folder)
{
    const qint64 n = fs::freeBytes(folder);
    return n < 0 ? 0.0 : static_cast<double>(n);
}

// Packs the ordinary files directly in folder (the set's own files aside) into
// archive and reads it back. 0 when done; the report goes to output.
// A file given as origin goes in too, under its own name.
int Pack(const QString& folder, const QString& archivePath, const QString& baseName, QString& output,
         const QString& origin = QString())
{
    std::vector<archive::Item> items;
    qint64 total = 0;
    const QString ownPrefix = baseName + QStringLiteral(".");
    for (const QString& file : OrdinaryFiles(folder)) {
        const QFileInfo fi(file);
        if (fi.fileName().startsWith(ownPrefix, Qt::CaseInsensitive)) continue;
        items.push_back({file, fi.fileName(), false});
        total += fi.size();
    }
    if (!origin.isEmpty()) items.push_back({origin, QFileInfo(origin).fileName(), false});
    const archive::Result written = archive::writeLha(archivePath, items);
    if (!written.ok) {
        output = written.report;
        // A full disk is said with what the files come to (what the archive may take
        // at most) and what is free.
        if (written.cause == archive::Cause::NoRoom)
            output = QStringLiteral("書庫を作成できませんでした。\r\n") +
                     NoRoomText(QFileInfo(fs::resolve(archivePath)).absolutePath(), total, fs::freeBytes(archivePath));
        return 1;
    }
    // Read back: every entry's CRC, and the same files at the same sizes.
    std::vector<archive::Entry> entries;
    const archive::Result read = archive::verify(archivePath, entries);
    bool same = read.ok && entries.size() == items.size();
    for (size_t i = 0; same && i < items.size(); ++i)
        same = entries[i].name == items[i].name && entries[i].size == QFileInfo(items[i].path).size();
    if (!same) {
        // The archive was made and is being read back: no word of unpacking.
        if (read.ok) output = QStringLiteral("作成した書庫を読み返したところ、内容が一致しませんでした。");
        else if (read.libraryMissing)
            output = QStringLiteral(
                "作成した書庫を読み返して確かめることができませんでした。\r\n"
                "圧縮ファイルを展開するライブラリを利用できません。");
        else output = QStringLiteral("作成した書庫を読み返したところ、読み取れませんでした。\r\n") + read.reason;
        return 2;
    }
    // The note of the set's origin is no file of the folder: the count is of the
    // folder's files, as a restore of the set counts them.
    const std::size_t folderFiles = items.size() - (origin.isEmpty() ? 0 : 1);
    output = QStringLiteral("%1 に %2 個のファイルを格納しました。\r\n（%3 バイト → %4 バイト）")
                 .arg(QFileInfo(archivePath).fileName())
                 .arg(folderFiles)
                 .arg(bytesText(total), bytesText(QFileInfo(archivePath).size()));
    return 0;
}

bool writeWithRetry(const QString& path, const QByteArray& bytes)
{
    for (;;) {
        if (fs::writeFileReplacing(path, bytes)) return true;
        // Trying again helps once the user made room: said with the sizes.
        const QString folder = QFileInfo(fs::resolve(path)).absolutePath();
        const qint64 free = fs::freeBytes(folder);
        if (free >= 0 && free < bytes.size()) {
            if (!MduFileOperation::AskOpenError(NoRoomText(folder, bytes.size(), free) +
                                                QStringLiteral("\r\n\r\n 継続しますか？")))
                return false;
            continue;
        }
        if (!AskRetry(ErrorNumberOf(fs::FileError::Other))) return false;
    }
}

// One rename, replacing what stands at to in the same step.
bool renameWithRetry(const QString& from, const QString& to)
{
    for (;;) {
        if (fs::rename(from, to)) return true;
        if (!AskRetry(ErrorNumberOf(fs::FileError::AccessDenied))) return false;
    }
}

// What the copy of one piece onto the medium at d deletes (or sends to the trash)
// before and after it writes: files under the new set's names that no run of now
// wrote (a backup cut off before left them, or someone put them there), the set
// there under the set's own names, and a set an earlier run put aside.
struct MediumLeaving {
    QStringList leftBefore;
    QStringList present;
    QStringList setAside;
    QStringList all() const { return leftBefore + present + setAside; }
};

MediumLeaving mediumLeaving(const QString& d, const QString& base, const QString& pieceName)
{
    const QString newPrefix = d + kelst::backup::NewSetPrefix() + base + QStringLiteral(".");
    MediumLeaving out;
    for (const QString& there : {newPrefix + pieceName.mid(base.size() + 1), newPrefix + QStringLiteral("LST")})
        if (QFileInfo::exists(there) || QFileInfo(there).isSymLink()) out.leftBefore << there;
    out.present = fs::matchingEntries(d + base + QStringLiteral(".*"), true);
    out.setAside = fs::matchingEntries(d + kelst::backup::EarlierSetPrefix() + base + QStringLiteral(".*"), true);
    return out;
}

// The run's own work files beside the data: the archive it packs and the copy of it
// that goes to the medium. They are the program's, never the user's: copies of what
// the medium gets, or what a run cut off left. They go for good when the run ends,
// however it ends, and a run finds none of an earlier one left to ask about.
class WorkFiles {
public:
    explicit WorkFiles(QStringList files) : files_(std::move(files)) { removeAll(); }
    ~WorkFiles() { removeAll(); }
    WorkFiles(const WorkFiles&) = delete;
    WorkFiles& operator=(const WorkFiles&) = delete;

private:
    void removeAll()
    {
        for (const QString& f : files_) {
            const QString at = fs::resolve(f);
            if (QFileInfo(at).isFile()) fs::removePermanently(at);
        }
    }
    QStringList files_;
};

}  // namespace

void KAN_BAKREST::COPY_START()
{
    const QString destination = ImTxtDrive[0]->text();
    if (destination.isEmpty()) {
        ui::MsgBox(QStringLiteral("『参照』ﾎﾞﾀﾝを押してﾊﾞｯｸｱｯﾌﾟ先を指定してください。"),
                   ui::vbExclamation | ui::vbOKOnly);
        return;
    }
    MediumFolder = destination;
    auto missing = [](const QString& path) {
        ui::MsgBox(
            QStringLiteral(
                "ﾊﾞｯｸｱｯﾌﾟ対象ﾌｧｲﾙが存在しません。\r\n画面を閉じてﾊﾞｯｸｱｯﾌﾟする行を選択しなおしてください。\r\n【Path】： ") +
                path,
            ui::vbExclamation | ui::vbOKOnly);
    };
    if (TargetFolder.isEmpty() || !ZkGlobal::FolderExists(TargetFolder)) {
        missing(TargetFolder);
        return;
    }
    // A destination that is no folder is said before anything is packed: trying
    // again cannot make it.
    if (!ZkGlobal::FolderExists(ZkGlobal::AddTrailingBackslash(destination))) {
        ui::MsgBox(QStringLiteral("ﾊﾞｯｸｱｯﾌﾟ先のフォルダが存在しません。\r\n"
                                  "『参照』ﾎﾞﾀﾝを押してﾊﾞｯｸｱｯﾌﾟ先を指定してください。\r\n【Path】： ") +
                       destination,
                   ui::vbExclamation | ui::vbOKOnly);
        return;
    }
    const QString base = ArchiveBaseName;
    const QString archivePath = TargetFolder + base + QStringLiteral(".lzh");
    const WorkFiles work({archivePath, TargetFolder + kelst::backup::PieceName(base, 0)});
    // One backup is one act: every file it would delete goes into one question,
    // asked before any of them goes where no trash can take one of them: other files
    // under the set's name beside the data, and on the medium what the new set
    // replaces (backup_set.h). いいえ leaves every one and the backup does not start.
    const QString workFiles = TargetFolder + base + QStringLiteral(".*");
    const QString medium = ZkGlobal::AddTrailingBackslash(destination);
    agreedForGood_.clear();
    {
        const QStringList leaving =
            fs::matchingEntries(workFiles, true) + mediumLeaving(medium, base, kelst::backup::PieceName(base, 0)).all();
        if (!MayDeleteWithoutTrash(leaving)) {
            ui::MsgBox(QStringLiteral("処理がｷｬﾝｾﾙされました。"), ui::vbExclamation | ui::vbOKOnly);
            return;
        }
        for (const QString& file : leaving) agreedForGood_ << fs::resolve(file);
    }
    if (!TrashFiles(workFiles, WithoutTrash::Agreed)) {
        ui::MsgBox(QStringLiteral("処理がｷｬﾝｾﾙされました。"), ui::vbExclamation | ui::vbOKOnly);
        return;
    }
    SetStatus(QStringLiteral("ただ今、ファイルの最適化中・・・"));
    SetStatus(QString());

    ArchiverCommand =
        QStringLiteral("a -n1 -d1 ") + archivePath + QStringLiteral(" ") + TargetFolder + QStringLiteral("*.*");
    // A data file's set names the data file it was made from.
    const bool dataFileSet = BackupKind == QStringLiteral("KL_FILE");
    const kelst::backup::Origin origin{DataFileNumber, kelst::backup::DataFileTitle(DataFileNumber)};
    QTemporaryDir originFolder;
    QString originFile;
    if (dataFileSet && originFolder.isValid()) {
        originFile = originFolder.filePath(kelst::backup::OriginMemberName(base));
        if (!kelst::backup::WriteOrigin(originFile, origin)) originFile.clear();
    }
    setCursor(Qt::WaitCursor);
    const int packed = Pack(TargetFolder, archivePath, base, ArchiverOutput, originFile);
    unsetCursor();
    if (!ZkGlobal::FileExists(archivePath)) {
        if (packed != 0)
            ui::MsgBox(QStringLiteral("バックアップに失敗しました。\r\n\r\n") + ArchiverOutput,
                       ui::vbCritical | ui::vbOKOnly);
        else missing(archivePath);
        return;
    }
    if (packed != 0) {
        // An archive that does not read back never reaches the destination (the
        // work files go with the run).
        ui::MsgBox(QStringLiteral("バックアップに失敗しました。\r\n\r\n") + ArchiverOutput,
                   ui::vbCritical | ui::vbOKOnly);
        return;
    }

    const QString d = ZkGlobal::AddTrailingBackslash(MediumFolder);
    // The folder was there before the packing: gone now, its medium was taken out.
    while (!ZkGlobal::FolderExists(d))
        if (!AskRetry(ErrorNumberOf(fs::FileError::NotReady))) return;
    const qint64 length = QFileInfo(fs::resolve(archivePath)).size();
    const kelst::backup::Room room = kelst::backup::RoomFor(length, freeOf(d));
    if (!room.fits) {
        ui::MsgBox(
            QStringLiteral("バックアップ先のドライブの空き容量が足りません。\r\n【 %1MB 】以上の容量が必要です。\r\n")
                .arg(room.neededMB),
            ui::vbCritical | ui::vbOKOnly);
        return;
    }
    // A set of another data file at the destination is not replaced without asking.
    if (dataFileSet && ZkGlobal::FileExists(d + base + QStringLiteral(".LST")) &&
        ZkGlobal::FileExists(d + kelst::backup::PieceName(base, 0))) {
        const std::optional<kelst::backup::Origin> there =
            kelst::backup::ReadOrigin(fs::resolve(d + kelst::backup::PieceName(base, 0)), base);
        if (there && there->number != origin.number) {
            const QString ask =
                QStringLiteral("バックアップ先には別のデータファイルのバックアップがあります。\r\n\r\n") +
                QStringLiteral("バックアップ先：") + kelst::backup::OriginText(*there) + QStringLiteral("\r\n") +
                QStringLiteral("今回：") + kelst::backup::OriginText(origin) + QStringLiteral("\r\n\r\n") +
                QStringLiteral("上書きしても良いですか？");
            if (ui::MsgBox(ask, ui::vbExclamation | ui::vbYesNo | ui::vbDefaultButton2) != ui::vbYes) {
                ui::MsgBox(QStringLiteral("処理がｷｬﾝｾﾙされました。"), ui::vbExclamation | ui::vbOKOnly);
                return;
            }
        }
    }
    // A backup cut off while copying left its temporary copy of the piece beside it.
    fs::removeCutOffCopies(TargetFolder + kelst::backup::PieceName(base, 0));
    if (!CopyWithRetry(archivePath, TargetFolder + kelst::backup::PieceName(base, 0))) return;
    const std::int32_t count = 1;
    CSMeter1->setRange(0, count);
    CSMeter1->setValue(0);

    QString trimmed = destination;
    while (trimmed.endsWith(u' ')) trimmed.chop(1);
    DAV_EVI::SaveLastDrive(trimmed);

    if (!PieceCopyToMedia(TargetFolder, count, d)) return;
    unsetCursor();
    ui::MsgBox(QStringLiteral("バックアップしました。\r\n\r\n") + ArchiverOutput, ui::vbInformation | ui::vbOKOnly);
    CSMeter1->setValue(0);
    SetStatus(QString());
    close();
}

bool KAN_BAKREST::PieceCopyToMedia(const QString& pieceFolder, std::int32_t count, const QString& d)
{
    const QString base = ArchiveBaseName;
    for (std::int32_t i = 1; i <= count; ++i) {
        if (i > 1) {
            const QString ask = d + QStringLiteral("に\r\n\r\n") + QString::number(i) + QStringLiteral("枚目\r\n\r\n") +
                                QStringLiteral("のディスクをセットして[OK]をクリックして下さい。\r\n") +
                                QStringLiteral("処理を中断する場合は[ｷｬﾝｾﾙ]をクリックして下さい。");
            if (ui::MsgBox(ask, ui::vbQuestion | ui::vbOKCancel) != ui::vbOK) {
                ui::MsgBox(QStringLiteral("処理がｷｬﾝｾﾙされました。"), ui::vbExclamation | ui::vbOKOnly);
                return false;
            }
        }
        repaint();
        SetStatus(QStringLiteral("%1枚中 %2 枚目を %3 ﾄﾞﾗｲﾌﾞにｺﾋﾟｰしています．．．").arg(count).arg(i).arg(d));
        const QString pieceName = kelst::backup::PieceName(base, i - 1);
        const QString piece = fs::resolve(pieceFolder + pieceName);
        const qint64 length = QFileInfo(piece).size();
        const QByteArray manifest = kelst::backup::ManifestBytes(count);
        const qint64 needed = length + (i == 1 ? manifest.size() : 0);
        // A backup cut off while writing to this medium left its temporary copies
        // beside the new set's names, up to a whole piece: they go before the room
        // is measured. Only names made of the set's own temporary names.
        const QString newSet = d + kelst::backup::NewSetPrefix() + base + QStringLiteral(".");
        for (;;) {
            if (ZkGlobal::FolderExists(d)) {
                fs::removeCutOffCopies(newSet + pieceName.mid(base.size() + 1));
                if (i == 1) fs::removeCutOffCopies(newSet + QStringLiteral("LST"));
            }
            while (!ZkGlobal::FolderExists(d))
                if (!AskRetry(ErrorNumberOf(fs::FileError::NotReady))) return false;
            if (freeOf(d) >= static_cast<double>(needed)) break;
            const QString ask =
                d + QStringLiteral(
                        "ドライブの空き容量が足りません。\r\n別のディスクを挿入して[OK]ボタンをクリックして下さい。");
            if (ui::MsgBox(ask, ui::vbExclamation | ui::vbOKCancel) != ui::vbOK) return false;
        }

        // The new files go beside the old set under temporary names, the manifest
        // last, so that they make a whole set once it stands; the old set steps
        // aside, the new one takes the set's names, and only then does the old set
        // leave for the trash. A restore takes whichever whole set stands
        // (backup_set.h), wherever a cut leaves the medium.
        const QString newPrefix = d + kelst::backup::NewSetPrefix() + base + QStringLiteral(".");
        const QString earlierPrefix = d + kelst::backup::EarlierSetPrefix() + base + QStringLiteral(".");
        const QString tempPiece = newPrefix + pieceName.mid(base.size() + 1);
        const QString tempManifest = newPrefix + QStringLiteral("LST");
        // Files already under the new set's names are not this run's (a backup cut
        // off before left them, or someone put them there): they go to the trash
        // before anything is written, never written over or deleted for good
        // unasked, and what this run removes below is only what it wrote. The run's
        // first question named what stood here then; a file it did not name (another
        // medium put in since) is asked of now, before any goes.
        const MediumLeaving leaving = mediumLeaving(d, base, pieceName);
        const QStringList& leftBefore = leaving.leftBefore;
        const QStringList& present = leaving.present;
        const QStringList& setAside = leaving.setAside;
        QStringList unasked;
        for (const QString& file : leaving.all())
            if (!agreedForGood_.contains(fs::resolve(file))) unasked << file;
        if (!MayDeleteWithoutTrash(unasked)) {
            ui::MsgBox(QStringLiteral("処理がｷｬﾝｾﾙされました。"), ui::vbExclamation | ui::vbOKOnly);
            return false;
        }
        for (const QString& there : leftBefore) {
            if (!TrashEntry(there, WithoutTrash::Agreed)) {
                ui::MsgBox(QStringLiteral("処理がｷｬﾝｾﾙされました。"), ui::vbExclamation | ui::vbOKOnly);
                return false;
            }
        }
        auto dropTemps = [&] {
            QFile::remove(tempPiece);
            QFile::remove(tempManifest);
        };
        bool copied = false;
        while (!copied) {
            if (!CopyWithRetry(piece, tempPiece)) {
                dropTemps();
                return false;
            }
            copied = QFileInfo(tempPiece).size() == length;
            if (!copied && !AskRetry(ErrorNumberOf(fs::FileError::DeviceError))) {
                dropTemps();
                return false;
            }
        }
        if (i == 1 && !writeWithRetry(tempManifest, manifest)) {
            dropTemps();
            return false;
        }
        // The set there steps aside, its manifest first. Files of it that make no
        // whole set (a backup cut off before) go to the trash instead; a set aside by
        // such a backup stays aside only while nothing better stands.
        const bool presentWhole = kelst::backup::WholeSetPrefix(d, base) == QString();
        bool stepped = true;
        QStringList keptInTrash;
        if (presentWhole) {
            // What the trash keeps of the set there carries the set's own names, the
            // names a restore looks for when the user puts it back: a copy of each
            // file goes to the trash before it steps aside (where no trash takes it,
            // the user agreed to its loss above). A trash that should take it and
            // does not leaves the set as it stands.
            for (const QString& old : present) {
                if (fs::keepOldBeforeWriting(old)) continue;
                dropTemps();
                ui::MsgBox(QStringLiteral("「") + QDir::toNativeSeparators(old) + QStringLiteral("」\r\n\r\n") +
                               QStringLiteral("元のファイルをごみ箱に移せません。\r\n\r\n処理がｷｬﾝｾﾙされました。"),
                           ui::vbExclamation | ui::vbOKOnly);
                return false;
            }
            for (const QString& old : setAside) TrashEntry(old, WithoutTrash::Agreed);
            QStringList ordered = present;
            std::stable_partition(ordered.begin(), ordered.end(), [](const QString& f) {
                return f.endsWith(QStringLiteral(".LST"), Qt::CaseInsensitive);
            });
            for (const QString& old : ordered) {
                const QString aside = earlierPrefix + QFileInfo(old).fileName().mid(base.size() + 1);
                stepped = renameWithRetry(old, aside) && stepped;
                keptInTrash << fs::resolve(aside);
            }
        } else {
            for (const QString& old : present) TrashEntry(old, WithoutTrash::Agreed);
        }
        if (!stepped) {
            dropTemps();
            return false;
        }
        // The new set takes the set's names, its manifest last.
        if (!renameWithRetry(tempPiece, d + pieceName) ||
            (i == 1 && !renameWithRetry(tempManifest, d + base + QStringLiteral(".LST")))) {
            return false;
        }
        // The set that stepped aside is in the trash under its own names already;
        // anything else aside (a set an earlier run left there) goes there now.
        for (const QString& old : fs::matchingEntries(earlierPrefix + u'*', true)) {
            if (keptInTrash.contains(fs::resolve(old))) fs::removePermanently(old);
            else TrashEntry(old, WithoutTrash::Agreed);
        }
        CSMeter1->setValue(CSMeter1->value() + 1);
    }
    return true;
}
