/*
 * Carries out file operations through the fs layer and turns its results into the numbers and
 * message boxes the callers work with. CopyFiles, DeleteFiles and KillFiles first expand their
 * pattern into a list of entries, then act on these one by one. Messages about a failed step are
 * built in layers: AskContinueAfterError takes its text from OpenErrorReason, which first asks
 * NoRoomReason whether the disk is full. That answer depends on the innermost WritingInto alive,
 * the one state kept between calls, so the object must still stand when the error is worded.
 * CopyFileWithPrompt stays outside this chain, with its own error numbers, texts and retry loop.
 */
#include "platform/outside_headers.h"

#include "common/file_operations.h"

#include "common/paths.h"
#include "common/trash_question.h"
#include "platform/fs/file_error_text.h"
#include "platform/fs/files.h"
#include "platform/fs/path.h"
#include "platform/fs/shell.h"
#include "platform/fs/trash_trial.h"
#include "platform/fs/wildcard.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "platform/vb/error.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// The errors that say a disk is full: the system's own and the database engine's.
constexpr long kDiskFull = 61;
constexpr long kNotEnoughSpaceOnDisk = 3026;

int resultOf(fs::FileError e)
{
    switch (e) {
    case fs::FileError::None: return MduFileOperation::ResultOk;
    case fs::FileError::SourceMissing: return MduFileOperation::ResultNotFound;
    case fs::FileError::PathMissing: return MduFileOperation::ResultPathNotFound;
    case fs::FileError::AccessDenied:
    case fs::FileError::TargetIsFolder: return MduFileOperation::ResultAccessDenied;
    case fs::FileError::DiskFull: return MduFileOperation::ResultDiskFull;
    // A device error, a medium that is not ready and any unclassified failure share this code;
    // CopyFiles callers cannot tell them apart.
    default: return MduFileOperation::ResultFailed;
    }
}

// Without a separator lastIndexOf gives -1, so mid(0) returns the whole text; a path ending in a
// separator gives "".
QString lastElement(const QString& path)
{
    const QString native = fs::toNative(path);
    return native.mid(native.lastIndexOf(fs::separator()) + 1);
}

// Compares canonical paths, so two spellings or a link and its target count as one entry. The
// canonical path of something missing is empty; the check for that keeps two missing paths from
// passing as the same.
bool sameEntry(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// The error numbers of a failed copy, as the copy prompt tells them apart.
long errorNumberOf(fs::FileError e)
{
    switch (e) {
    case fs::FileError::None: return 0;
    case fs::FileError::SourceMissing: return vb::err::FileNotFound;
    case fs::FileError::PathMissing: return vb::err::PathNotFound;
    case fs::FileError::AccessDenied: return vb::err::PermissionDenied;
    case fs::FileError::TargetIsFolder: return vb::err::PathFileAccess;
    case fs::FileError::DiskFull: return 61;
    case fs::FileError::DeviceError: return vb::err::DeviceIO;
    case fs::FileError::NotReady: return vb::err::DiskNotReady;
    case fs::FileError::Other: break;
    }
    // Unclassified failures end up here too. retryText has a text for this number, so they offer
    // another try instead of ending the copy.
    return vb::err::PathFileAccess;
}

// Words the failures that end a copy at once: file not found and 61 are the numbers errorNumberOf
// yields for which retryText has no text.
QString descriptionOf(long number)
{
    switch (number) {
    case vb::err::FileNotFound: return QStringLiteral("ファイルが見つかりません。");
    case 61: return QStringLiteral("ディスクがいっぱいです。");
    default: return QStringLiteral("アプリケーション定義またはオブジェクト定義のエラーです。");
    }
}

// The failures after which the user may try again, with what they are told.
QString retryText(long number)
{
    const QString crlf = QStringLiteral("\r\n");
    switch (number) {
    case vb::err::DeviceIO:
        return QStringLiteral("デバイス I/O エラーです。") + crlf + crlf + QStringLiteral("下記の可能性があります。") +
               crlf + crlf + QStringLiteral("1.フロッピー自体が破損している可能性があります。") + crlf +
               QStringLiteral("　フロッピーを取り替えて、もう一度行ってみてください。") + crlf +
               QStringLiteral("2.フロッピードライブ自体が破損している可能性があります。") + crlf;
    case vb::err::FileAlreadyExists:
        return QStringLiteral("既に同名のファイルが存在しています。") + crlf +
               QStringLiteral("上書きしても良い場合は継続してください。");
    case vb::err::DeviceUnavailable: return QStringLiteral("デバイスが準備されていません。");
    case vb::err::PermissionDenied:
        return QStringLiteral("書き込みできません。") + crlf + QStringLiteral("書込禁止にしている可能性があります。");
    case vb::err::DiskNotReady:
        return QStringLiteral("ディスクが準備されていません。") + crlf +
               QStringLiteral("フロッピーが挿入されていない可能性があります。");
    case vb::err::PathFileAccess: return QStringLiteral("パス名が無効です。");
    case vb::err::PathNotFound: return QStringLiteral("パスが見つかりません。");
    // The empty text is a signal, not a missing message: CopyFileWithPrompt takes it to mean that
    // trying again is not offered.
    default: return QString();
    }
}

}  // namespace

namespace MduFileOperation {

// Stops at the first entry that fails and returns its code; entries copied before it stay at the
// target.
int CopyFiles(const QString& source, const QString& target, int)
{
    if (source.isEmpty() || target.isEmpty()) return ResultFailed;
    const QStringList sources = fs::matchingEntries(source, false);
    if (sources.isEmpty()) return ResultNotFound;
    // Wildcards count only in the last element. It is the form of the source that decides, so a
    // pattern matching a single file is still treated as many.
    const bool many = fs::hasWildcard(lastElement(source));
    const QString to = fs::resolve(target);
    // Only a pattern gets its missing target folder made, with any missing parents. For a single
    // source a missing target is taken as the new name.
    if (many && !QFileInfo(to).exists() && !QDir().mkpath(to)) return ResultPathNotFound;
    // Must come after mkpath, so that a folder just made counts. With "a.txt" and an existing
    // folder "out" the destination is "out/a.txt"; without that folder it is a file called "out".
    const bool intoFolder = QFileInfo(to).isDir();
    for (const QString& s : sources) {
        const QString dest = intoFolder ? fs::join(to, QFileInfo(s).fileName()) : to;
        // Refuses to copy an entry onto itself, as when the target is the folder the source
        // already lies in.
        if (sameEntry(s, dest)) return ResultFailed;
        const fs::FileError e = fs::copyTree(s, dest);
        if (e != fs::FileError::None) return resultOf(e);
    }
    return ResultOk;
}

// Goes through every entry even after a failure, so one locked file does not keep the others from
// being deleted.
int DeleteFiles(const QString& path, int flags)
{
    if (path.isEmpty()) return ResultFailed;
    const QStringList entries = fs::matchingEntries(path, false);
    if (entries.isEmpty()) return ResultNotFound;
    bool permanent = false, failed = false;
    for (const QString& e : entries) {
        if (flags & FlagAllowUndo) {
            switch (fs::moveToTrash(e)) {
            case fs::TrashResult::Trashed: break;
            case fs::TrashResult::DeletedPermanently: permanent = true; break;
            // A trash that did not take it stands for no trash: deleted for good, as
            // the flags ask without a question.
            case fs::TrashResult::NotTaken:
                if (fs::removePermanently(e)) permanent = true;
                else failed = true;
                break;
            case fs::TrashResult::Failed: failed = true; break;
            }
        } else if (!fs::removePermanently(e)) {
            // Success on this path is not noted as permanent: without FlagAllowUndo a deletion for
            // good is what was asked, and the result stays ResultOk.
            failed = true;
        }
    }
    // Something left behind outranks something lost for good: when both happened, the caller hears
    // only of the failure.
    if (failed) return ResultAccessDenied;
    return permanent ? ResultDeletedPermanently : ResultOk;
}

int RenameFiles(const QString& source, const QString& target, int)
{
    if (source.isEmpty() || target.isEmpty()) return ResultFailed;
    const QString from = fs::resolve(source);
    const QFileInfo src(from);
    // exists() follows links and is false for a link whose target is gone; the second test lets
    // such a link be renamed as well.
    if (!src.exists() && !src.isSymLink()) return ResultNotFound;
    // Resolving may lead back to the source itself when only the spelling differs. In that case
    // the new last element is taken from target as the caller wrote it and joined to the source's
    // folder. A file is otherwise not moved into an existing folder: the target must be the full
    // new name.
    QString to = fs::resolve(target);
    // A new spelling of the same name renames in place.
    if (sameEntry(from, to)) to = fs::join(QFileInfo(from).absolutePath(), lastElement(target));
    else if (QFileInfo(to).isDir() && !src.isDir()) return ResultAccessDenied;
    // The target's parent folder has to exist already; it is not created here, unlike the target
    // of a pattern in CopyFiles.
    if (!QFileInfo(QFileInfo(to).absolutePath()).isDir()) return ResultPathNotFound;
    return fs::rename(from, to) ? ResultOk : ResultAccessDenied;
}

// Adds up the files of this folder and, through a call of itself for each subfolder, those below.
// Three matching files here and two in a subfolder give 5. Only the file name is upper-cased
// before the comparison; the pattern is used as given.
qint32 CountMatchingFiles(const QString& folder, int recurse, const QString& pattern)
{
    if (folder.isEmpty() || FolderExists(folder) != -1) return 0;
    const QString dir = fs::resolve(folder);
    qint32 count = 0;
    if (recurse == -1) {
        const QString within = u'*' + jet::LikeLiteral(fs::toNative(folder).toUpper()) + u'*';
        // Hidden and system folders are included. Links are left out, so a link pointing back up
        // the tree cannot make the recursion endless.
        const QStringList subs =
            QDir(dir).entryList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot | QDir::NoSymLinks);
        for (const QString& name : subs) {
            const QString sub = fs::join(dir, name);
            if (fs::likeMatch(sub.toUpper(), within)) count += CountMatchingFiles(sub, recurse, pattern);
        }
    }
    const QStringList files = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
    if (pattern.isEmpty()) return count + qint32(files.size());
    for (const QString& name : files)
        if (fs::likeMatch(name.toUpper(), pattern)) ++count;
    return count;
}

void ExploreFolder(QWidget*, const QString& folder) { fs::shellExplore(folder); }

int OpenWithShell(QWidget*, const QString& file, int)
{
    if (fs::shellOpen(file)) return 42;
    // The path is looked up only after opening has failed, so an address that is no file gets its
    // try first. If that fails, it reports 2 as well, since nothing exists under it on disk.
    return file.isEmpty() || !QFileInfo(fs::resolve(file)).exists() ? 2 : 31;
}

double GetDiskFreeSpace(const QString& path)
{
    const QString root = GetDriveRoot(path);
    if (root.isEmpty()) return 0;
    const qint64 free = fs::freeBytes(root);
    // A negative count means the free space could not be told.
    return free < 0 ? 0 : double(free);
}

bool AskOpenError(const QString& prompt)
{
    QApplication::beep();
    return ui::MsgBox(prompt, ui::vbOKCancel | ui::vbQuestion, QStringLiteral("オープンエラー")) == ui::vbOK;
}

namespace {
// Returns the pointer by reference, so the constructor and destructor of WritingInto can set it.
// It is one pointer for the whole program, not one per thread.
const WritingInto*& innermostWrite()
{
    static const WritingInto* current = nullptr;
    return current;
}
}  // namespace

// Puts this object in front of the one that stood before and remembers that one. With A outside
// and B inside, B is current until it ends, then A, then none. The objects must therefore end in
// the reverse order of their making, as local variables do.
WritingInto::WritingInto(const QString& folder, qint64 bringing)
    : outer_(innermostWrite()), folder_(folder), bringing_(bringing)
{
    innermostWrite() = this;
}

WritingInto::~WritingInto() { innermostWrite() = outer_; }

// The order matters: a missing medium is ruled out before the free space is looked at. Any other
// error counts as a full disk if the room is too small: 500 bytes free and 800 to bring gives
// true. With bringing 0, or free space that cannot be told, only the error number decides.
bool IsNoRoom(long errorNumber, const QString& folder, qint64 bringing)
{
    if (errorNumber == vb::err::DiskNotReady) return false;
    if (errorNumber == kDiskFull || errorNumber == kNotEnoughSpaceOnDisk) return true;
    const qint64 free = fs::freeBytes(folder);
    return free >= 0 && free < bringing;
}

// Gives "" when no WritingInto stands. The needed size is passed on only if it exceeds the free
// space: 800 against 500 free is named, 800 against 900 is handed over as -1.
QString NoRoomReason(long errorNumber)
{
    const WritingInto* w = innermostWrite();
    if (!w || !IsNoRoom(errorNumber, w->folder_, w->bringing_)) return QString();
    const QString folder = QDir::cleanPath(fs::resolve(w->folder_));
    const qint64 free = fs::freeBytes(folder);
    // What the write brings is said as needed only where it is more than is free:
    // the engine needs room of its own beyond it, which nobody can tell beforehand.
    return fs::NoRoomText(folder, free >= 0 && w->bringing_ > free ? w->bringing_ : -1, free);
}

QString OpenErrorReason(long errorNumber)
{
    // The full-disk text ends with a blank line to set it apart from the question that follows;
    // the short texts below run straight into it.
    if (const QString full = NoRoomReason(errorNumber); !full.isEmpty()) return full + QStringLiteral("\r\n\r\n");
    return errorNumber == vb::err::DiskNotReady ? QStringLiteral("ディスクがセットされていません！")
                                                : QStringLiteral("エラー番号 %1が発生しました。").arg(errorNumber);
}

bool AskContinueAfterError(long errorNumber, const QString& detail)
{
    const QString reason =
        detail.isEmpty() ? OpenErrorReason(errorNumber)
                         : OpenErrorReason(errorNumber) + QStringLiteral("\r\n") + detail + QStringLiteral("\r\n\r\n");
    return AskOpenError(reason + QStringLiteral(" 継続しますか？"));
}

namespace {
QString folderInBrackets(const QString& folder)
{
    // Trailing separators are cut in a loop, so several go at once, but the last character always
    // stays: the root "/" is still shown as 「/」.
    QString shown = QDir::toNativeSeparators(folder);
    while (shown.size() > 1 && (shown.endsWith(u'/') || shown.endsWith(u'\\'))) shown.chop(1);
    return QStringLiteral("「") + shown + QStringLiteral("」");
}
}  // namespace

QString CopyToFolderQuestion(const QString& folder)
{
    return folderInBrackets(folder) + QStringLiteral("フォルダに複写しても良いですか？");
}

QString ReadFromFolderQuestion(const QString& folder)
{
    return folderInBrackets(folder) + QStringLiteral("フォルダより読み込んでも良いですか？");
}

}  // namespace MduFileOperation

namespace ZkGlobal {

int CopyFile(const QString& source, const QString& target)
{
    if (source.isEmpty() || target.isEmpty()) return 0;
    return fs::copyFile(source, target) == fs::FileError::None ? -1 : 0;
}

void KillFiles(const QString& pattern)
{
    if (pattern.isEmpty()) return;
    // The true limits the matches to files, so a folder whose name fits the pattern is left alone.
    // What is deleted here does not go to the trash.
    for (const QString& file : fs::matchingEntries(pattern, true)) {
        // A read-only file stays, as it does on the system the files come from.
        if (!(QFile::permissions(file) & QFileDevice::WriteOwner)) continue;
        fs::removePermanently(file);
    }
}

void DeleteFiles(const QString& pattern) { KillFiles(pattern); }

int ShellCopyFiles(const QString& source, const QString& target)
{
    if (source.isEmpty() || target.isEmpty()) return 0;
    return MduFileOperation::CopyFiles(source, target, MduFileOperation::FlagNoConfirmation) == 0 ? -1 : 0;
}

}  // namespace ZkGlobal

namespace DAV_EVI {

void DeleteFileQuietly(const QString& pattern) { ZkGlobal::KillFiles(pattern); }

// Each pass asks what must be asked, tries the copy and then returns, or starts over when the user
// wants another try. A pass has a fixed order: the overwrite question, the question of a loss
// without trash, the copy, the trash refusal, then the other errors.
int CopyFileWithPrompt(const QString& source, const QString& target, int askOverwrite)
{
    const QString crlf = QStringLiteral("\r\n");
    // Shows the message of a copy the user called off and yields 0, so a refused question can end
    // the function with a single return.
    auto stop = [] {
        ui::MsgBox(QStringLiteral(" 処理は中断します。"), ui::vbCritical, QStringLiteral("複写中止"));
        return 0;
    };
    for (;;) {
        // Looked up anew in each pass, as the target may have come or gone since the last try. A
        // retry therefore asks the overwrite question again if the file is there.
        const bool there = ZkGlobal::FileExists(target) == -1;
        if (askOverwrite == -1 && there) {
            const int answer = ui::MsgBox(QStringLiteral("既に同名のファイルが存在しています。") + crlf +
                                              QStringLiteral("上書きしても良いですか？"),
                                          ui::vbQuestion | ui::vbYesNo, QStringLiteral("複写確認"));
            if (answer == ui::vbNo) return stop();
        }
        // The file replaced goes to the trash, as every replacement of the user's
        // files keeps what it replaces. Where no trash takes it, the one question of a
        // file lost for good follows the question of replacing it (上書き alone does
        // not say so), and いいえ leaves it; a caller that asks nothing asked first.
        const fs::Replaced old = fs::replacedOldFor(target);
        if (askOverwrite == -1 && there && old == fs::Replaced::Dropped && !kelst::MayReplaceWithoutTrash({target}))
            return stop();
        const fs::FileError e = fs::copyFile(source, target, old);
        const long number = errorNumberOf(e);
        if (number == 0) return -1;
        // A trash that should have taken the earlier file and did not leaves it as it
        // was; the copy is not made.
        if (const QString cause = kelst::TrashRefusalCause(e, old, target); !cause.isEmpty()) {
            ui::MsgBox(
                QStringLiteral("「") + QDir::toNativeSeparators(target) + QStringLiteral("」") + crlf + crlf + cause,
                ui::vbCritical, QStringLiteral("複写エラー"));
            return 0;
        }
        const QString text = retryText(number);
        // A full disk ends here, for example: errorNumberOf gives 61, retryText has nothing for
        // it, and the user is told with the text of descriptionOf without being offered another
        // try.
        if (text.isEmpty()) {
            ui::MsgBox(descriptionOf(number) + crlf + QStringLiteral("が発生しました。"), ui::vbCritical,
                       QStringLiteral("複写エラー"));
            return 0;
        }
        // The box names the file the copy was to replace or make.
        if (ui::MsgBox(QStringLiteral("「") + QDir::toNativeSeparators(target) + QStringLiteral("」") + crlf + crlf +
                           text + crlf + crlf + QStringLiteral(" 継続しますか？"),
                       ui::vbQuestion | ui::vbYesNo, QStringLiteral("複写エラー")) != ui::vbYes) {
            ui::MsgBox(QStringLiteral(" 正常に複写できませんでした。"), ui::vbCritical, QStringLiteral("複写エラー"));
            return 0;
        }
    }
}

}  // namespace DAV_EVI

namespace GLOBAL {

// Equal counts as short: 1000 bytes free for a file of 1000 gives -1, 1001 gives 0. Unknown free
// space is negative and raised to 0, which is short even for an empty file. A missing file has
// size 0, so it is short only where nothing is free.
int IsDiskSpaceShort(const QString& driveRoot, const QString& filePath)
{
    const qint64 free = std::max<qint64>(0, fs::freeBytes(driveRoot));
    const qint64 length = QFileInfo(fs::resolve(filePath)).size();
    return free <= length ? -1 : 0;
}

}  // namespace GLOBAL
