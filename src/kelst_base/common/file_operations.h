#pragma once
// Copying, deleting and renaming files, counting them, free disk space, and handing
// files and folders to the desktop. Yes/no results are -1 and 0.

#include <QString>

class QWidget;

namespace MduFileOperation {

// Flags of the file operations.
inline constexpr int FlagSilent = 4;           // no progress window
inline constexpr int FlagNoConfirmation = 16;  // no questions
inline constexpr int FlagAllowUndo = 64;       // deleted items go to the trash

// Result codes of the file operations.
inline constexpr int ResultOk = 0;
inline constexpr int ResultNotFound = 2;      // nothing at the source path
inline constexpr int ResultPathNotFound = 3;  // the target's folder is missing
inline constexpr int ResultAccessDenied = 5;
inline constexpr int ResultDiskFull = 0x70;
inline constexpr int ResultFailed = 0x402;  // any other failure
// The delete asked for the trash, but no trash could take the items (removable
// media and the like, or a trash the move into failed): they are deleted permanently.
inline constexpr int ResultDeletedPermanently = 0x10001;

// Copies a file, a folder or the entries a wildcard pattern names. A target that is
// a folder (or any target of a pattern) receives the entries under their names;
// existing files are replaced. The result code, 0 when everything was copied.
int CopyFiles(const QString& source, const QString& target, int flags);

// Deletes the file, folder or entries a wildcard pattern names; into the trash with
// FlagAllowUndo. 0 when done as asked, ResultDeletedPermanently when the trash
// could not take them, another code when something is left.
int DeleteFiles(const QString& path, int flags);

// Renames (moves) a file or folder; an existing target file is replaced.
int RenameFiles(const QString& source, const QString& target, int flags);

// The number of files in the folder whose upper-cased name matches the pattern
// (the system's pattern rules; "" counts every file); recurse -1 includes subfolders.
qint32 CountMatchingFiles(const QString& folder, int recurse, const QString& pattern);

// Shows the folder in the desktop's file manager.
void ExploreFolder(QWidget* owner, const QString& folder);

// Opens the file (or address) with the desktop's application for it; above 32 on
// success, 2 when the file is not there, 31 when nothing could open it.
int OpenWithShell(QWidget* owner, const QString& file, int showCommand);

// Free bytes of the drive that holds the path; 0 when they cannot be told.
double GetDiskFreeSpace(const QString& path);

// The box after a failed step on a file or medium: a beep, then the prompt with
// OK and Cancel and the question icon, titled "オープンエラー". True for OK (try the
// step again).
bool AskOpenError(const QString& prompt);
// Where a run writes and about how much it brings there (the file it reads in; 0
// when not known before), for as long as the object stands: a failed write on a
// full disk is then named as such, wherever the error is said (OpenErrorReason).
// The innermost one stands.
class WritingInto {
public:
    WritingInto(const QString& folder, qint64 bringing);
    ~WritingInto();
    WritingInto(const WritingInto&) = delete;
    WritingInto& operator=(const WritingInto&) = delete;

private:
    const WritingInto* outer_;
    QString folder_;
    qint64 bringing_;
    friend QString NoRoomReason(long errorNumber);
};

// Whether a failed write into folder was for want of room: its error says so (61
// disk full, 3026 not enough space on disk), or the disk there has less room left
// than what the write brings. A missing medium (71) never is.
bool IsNoRoom(long errorNumber, const QString& folder, qint64 bringing);

// Where a run writes (WritingInto) and the error is for want of room there: the
// lines that say so, with the place, what is needed (where it is more than is
// free) and what is free (fs::NoRoomText). Otherwise "".
QString NoRoomReason(long errorNumber);

// What went wrong, as that box says it: "ディスクがセットされていません！" for a
// missing medium (71), a full disk where the run writes named with its sizes
// (NoRoomReason), else "エラー番号 n が発生しました。".
QString OpenErrorReason(long errorNumber);
// AskOpenError with the reason followed by " 継続しますか？". A detail, when given,
// says what is wrong on a line of its own between them.
bool AskContinueAfterError(long errorNumber, const QString& detail = QString());

// The questions before an exchange writes into or reads from a folder the user
// chose: the folder named as it is, without a trailing separator.
QString CopyToFolderQuestion(const QString& folder);
QString ReadFromFolderQuestion(const QString& folder);

}  // namespace MduFileOperation

namespace ZkGlobal {

// Copies one file, replacing an existing target; -1 when copied, 0 on any failure.
int CopyFile(const QString& source, const QString& target);

// Deletes every file the path or pattern ("*" and "?" in the last element) names;
// never a folder. Failures (nothing matches, a read-only file) are ignored.
void DeleteFiles(const QString& pattern);
void KillFiles(const QString& pattern);

// CopyFiles without questions: -1 when copied, 0 otherwise (and at once when
// either text is empty).
int ShellCopyFiles(const QString& source, const QString& target);

}  // namespace ZkGlobal

namespace DAV_EVI {

// As ZkGlobal::DeleteFiles.
void DeleteFileQuietly(const QString& pattern);

// Copies one file, asking before it replaces an existing target when askOverwrite
// is -1, and offering to try again after a failure (the box names the target). -1
// when copied, 0 when not. The file replaced goes to the trash first; where no trash
// takes it, a copy that asked before replacing asks the one question of a file lost
// for good too (kelst::MayReplaceWithoutTrash), and one that asked nothing replaces
// it for good, its caller having asked. A trash that should take it and does not
// leaves it, and nothing is copied.
int CopyFileWithPrompt(const QString& source, const QString& target, int askOverwrite);

}  // namespace DAV_EVI

namespace GLOBAL {

// -1 when the free bytes of the drive are not more than the file's length; 0 when
// they are. A drive whose free space cannot be told counts as short.
int IsDiskSpaceShort(const QString& driveRoot, const QString& filePath);

}  // namespace GLOBAL
