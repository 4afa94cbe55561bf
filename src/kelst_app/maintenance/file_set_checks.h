#pragma once
// What a run that changes several files of one folder together (file_set_run.h) finds
// out before it begins: a file of the set the user made read-only, and the room its
// copies need.
//
// The run works on copies of the files that keep their files' permissions, so a file
// the user may not write would refuse the run's first write into its copy half way
// through, in the run's work folder. The runs name such a file once, as the user
// knows it, before they read or write anything.

#include "common/form_utilities.h"
#include "platform/fs/file_error_text.h"
#include "platform/fs/files.h"
#include "platform/fs/path.h"
#include "platform/fs/write_permission.h"
#include "platform/jet/jet.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <algorithm>

namespace kelst::maintenance {

// The first of the files (full paths, each followed through its links; one not there
// is passed over) whose permissions refuse this user's writes, as the folder spells
// it; "" when every one takes them. A file the system marks unchangeable is left to
// the commit, which finds it before anything moves.
inline QString FileRefusingWrites(const QStringList& paths)
{
    for (const QString& path : paths) {
        const QString p = fs::resolve(path);
        if (fs::permissionsRefuseWrites(p)) return p;
    }
    return QString();
}

// The database's own refusal of a write into that file, naming it:
// "'<file>': データベースまたはオブジェクトは読み取り専用なので、更新できません。"
inline QString RefusedWriteText(const QString& path)
{
    return u'\'' + QDir::toNativeSeparators(QDir::cleanPath(path)) +
           QStringLiteral("': データベースまたはオブジェクトは読み取り専用なので、更新できません。");
}

// The refusal of the first such file in the fatal-error box, as a write into it would
// say it, and false; true when every file takes writes.
inline bool FilesTakeWrites(const QStringList& paths)
{
    const QString refused = FileRefusingWrites(paths);
    if (refused.isEmpty()) return true;
    ZkGlobal::ShowFatalError(jet::err::NotUpdatable, RefusedWriteText(refused));
    return false;
}

// The same for a file a run would remove: "<file>：読み取り専用に設定されています。"
inline QString RefusedRemovalText(const QString& path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(path)) + QStringLiteral("：読み取り専用に設定されています。");
}

// The room the copies of the files need in the run's work folder beside the folder,
// told before they are made.
struct StagingRoom {
    QString place;       // where the work folder is made
    qint64 needed = 0;   // the files' bytes
    qint64 largest = 0;  // the largest file's
    qint64 free = -1;    // free there before the copies; -1 unknown
};
inline StagingRoom RoomToStage(const QString& folder, const QStringList& paths)
{
    StagingRoom room;
    room.place = QFileInfo(QDir::cleanPath(fs::resolve(folder))).absolutePath();
    for (const QString& path : paths) {
        const QFileInfo file(fs::resolve(path));
        if (!file.isFile()) continue;
        room.needed += file.size();
        room.largest = std::max(room.largest, file.size());
    }
    room.free = fs::freeBytes(room.place);
    return room;
}

// Why copies the room was told for could not be made, where that is the disk's room:
// the lines of fs::NoRoomText (the place, what the copies need, what was free), after
// an empty line. "" when the room was enough and still is.
inline QString StagingFailureCause(const StagingRoom& room)
{
    // Too little before the copies, or, after those that were made, too little for one
    // more (the engine's pages and the system's blocks take more than the bytes).
    const qint64 now = fs::freeBytes(room.place);
    const bool noRoom = (room.free >= 0 && room.free < room.needed) || (now >= 0 && now < room.largest);
    if (!noRoom) return QString();
    return QStringLiteral("\r\n\r\n") + fs::NoRoomText(room.place, room.needed, room.free);
}

}  // namespace kelst::maintenance
