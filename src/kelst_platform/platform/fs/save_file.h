#pragma once
// A file written whole or not at all, as QSaveFile writes one, through a temporary
// file made by makeTemporaryFor: the temporary's name is written down before the
// file is made, so that what a cut (a kill, a power loss) leaves of a write is
// removed at the next start, and a file that merely looks like a temporary one is
// never touched. open() makes the temporary beside the target (write-only modes
// only); commit() gives it the target's name; a write neither committed nor
// cancelled goes with the object.

#include "platform/fs/files.h"

#include <QFile>
#include <QString>

namespace fs {

class SaveFile : public QFile {
public:
    explicit SaveFile(const QString& target);
    ~SaveFile() override;
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;

    // False, errorString saying so, where a file stands at the target that this user
    // may not write (made read-only): it is not replaced.
    bool open(OpenMode mode) override;
    // Closes the temporary and puts it in the target's place, keeping the target's
    // permissions; false when anything written failed, the write was cancelled or the
    // rename failed (the target is then as it was, and the temporary is gone).
    bool commit();
    // Drops what was written: a later commit() gives false.
    void cancelWriting();
    // Where no temporary can be made beside the target (some shares refuse new
    // files), open() may write the target itself; what a failed write leaves of it is
    // then the caller's to remove.
    void setDirectWriteFallback(bool on) { directFallback_ = on; }
    // Whether open() fell back to writing the target itself.
    bool writesDirect() const { return direct_; }
    // The file this write replaces (fileName() is the temporary's while open).
    QString targetName() const { return target_; }
    // A file that holds a secret: a new one is for its owner's eyes only.
    void setSecret(bool on) { secrecy_ = on ? Secrecy::Secret : Secrecy::Plain; }
    // Whether the write failed for want of room on the disk: a full disk's own error,
    // or a temporary that had grown to the room there was when it was opened. Asked
    // after a failed write or commit (the answer is kept once the temporary is gone).
    bool outOfRoom() const;

private:
    void dropTemporary();
    // What a disk reports free and what a file can still take differ by a few
    // blocks and what the file system keeps of its own.
    static constexpr qint64 kRoomSlack = 256 * 1024;

    QString target_;
    QString temporary_;
    bool cancelled_ = false;
    bool directFallback_ = false;
    bool direct_ = false;
    bool outOfRoom_ = false;
    qint64 roomAtOpen_ = -1;
    Secrecy secrecy_ = Secrecy::Plain;
};

}  // namespace fs
