#pragma once
// The plain types of the archive layer. They live apart from the archive namespace
// because libarchive's own C handle is called "archive" at global scope, and the
// files that talk to libarchive must not see a namespace of that name.

#include <QString>

#include <vector>

namespace arckit {

// What a failure amounts to, so that a caller says what happened: only Damaged
// speaks of the archive's data.
enum class Cause {
    None,
    Damaged,  // the archive fails its own checks: no archive, cut short, a checksum or a length wrong
    Refused,  // an entry that is not written: a link, a device, a name leading outside
    NoRoom,   // the disk written to is full
    Other,    // anything else: the library missing, a file that cannot be read or written
};

struct Result {
    bool ok = true;
    QString report;  // why it failed, for the user; empty on success
    // The archive library could not be loaded: the failure says nothing of the
    // archive itself (a reader must not call it damaged).
    bool libraryMissing = false;
    Cause cause = Cause::None;
    QString reason;  // the report's why alone, without the archive's path

    static Result failure(const QString& report, Cause cause = Cause::Other, const QString& reason = QString())
    {
        return Result{false, report, false, cause, reason};
    }
};

// One file or folder to pack: where it is on disk and its name inside the archive
// ("/" between folders).
struct Item {
    QString path;
    QString name;
    bool folder = false;
};

struct Entry {
    QString name;
    qint64 size = 0;
    bool folder = false;
    bool encrypted = false;
    bool link = false;    // a symbolic or hard link
    bool regular = true;  // a plain file (not a folder, link, device or pipe)
};

Result collectSources(const QString& source, std::vector<Item>& items);
Result writeZip(const QString& archivePath, const std::vector<Item>& items, const QString& password);
Result writeLha(const QString& archivePath, const std::vector<Item>& items);
Result extract(const QString& archivePath, const QString& destFolder, const QString& password);
Result extractMember(const QString& archivePath, const QString& memberName, const QString& destFile,
                     const QString& password);
Result list(const QString& archivePath, std::vector<Entry>& entries);
Result verify(const QString& archivePath, std::vector<Entry>& entries);
// The reason, in Japanese, that a report gives for an error of the archive reader:
// its English message and the system's error number, never shown as they are.
QString ArchiveErrorReason(const QString& libraryMessage, int systemError);

}  // namespace arckit
