#pragma once
// A backup set: the contents of one folder packed into one LHA archive, carried as
// numbered pieces <base>.000, .001 … (one per medium) with a four-line manifest
// <base>.LST beside the first piece. The kinds of set, the manifest's bytes and how
// a reader takes its piece count, and the room a destination must have.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace kelst::backup {

// A kind of set: the folder it packs (ending in a separator), the base name of its
// files and the caption shown in place of the row sentence ("" for the data file).
struct Kind {
    QString name;
    QString folder;
    QString baseName;
    QString caption;
};

// The kind of that name for data file dataFileNumber (KL_FILE only); nullopt for a
// name that is no kind.
std::optional<Kind> KindOf(const QString& kindName, std::int32_t dataFileNumber);

// The manifest: four lines in code page 932, each ended by CR LF.
QByteArray ManifestBytes(const QString& appTitle, const QString& appVersion, std::int32_t pieceCount);
// The manifest this program writes: its title and version, and the count.
QByteArray ManifestBytes(std::int32_t pieceCount);

// The piece count a manifest gives: the number after the first "=" of its fourth
// line (leading blanks skipped, reading up to the first character that is not part
// of a number, 0 when there is none, rounded to a whole number). nullopt when the
// bytes hold fewer than four lines or the fourth has no "=".
std::optional<std::int32_t> ManifestPieceCount(const QByteArray& bytes);

// Whether an archive of archiveLength bytes fits a destination with freeBytes free:
// the piece size is 0.9 times the free space and must exceed the archive. When it
// does not, neededMB is the archive in MB rounded half to even, plus 1.
struct Room {
    bool fits = false;
    double pieceSize = 0;
    std::int64_t neededMB = 0;
};
Room RoomFor(std::int64_t archiveLength, double freeBytes);

// The name of piece k (counting from 0): <base>.NNN.
QString PieceName(const QString& baseName, int k);

// A backup never leaves a medium without a whole set: the new set is written under
// names that begin with NewSetPrefix(), the set already there steps aside under
// names that begin with EarlierSetPrefix(), the new set takes the set's own names
// and only then does the earlier set leave. A set is whole on a medium when its
// manifest and its first piece stand there under one prefix.
QString NewSetPrefix();
QString EarlierSetPrefix();
// The prefix of the whole set a restore takes from folder: the set's own names
// first, then the new set of a backup cut off, then the set it had set aside;
// nullopt when none is whole.
std::optional<QString> WholeSetPrefix(const QString& folder, const QString& baseName);

// The data file a set was made from. A data-file set carries it in its archive as
// the member <base>.INF (an INI file, section [Backup], keys DataFileNumber and
// Title); the set's own files and manifest are unchanged, and a folder's own
// <base>.* files are never packed, so the member never travels twice.
struct Origin {
    std::int32_t number = 0;
    QString title;
};
QString OriginMemberName(const QString& baseName);
// The title of data file n as its title record holds it; "" when none.
QString DataFileTitle(std::int32_t number);
// Writes the origin file; false when it could not be written.
bool WriteOrigin(const QString& path, const Origin& origin);
// The origin an archive carries; nullopt for an archive without one (a set of
// another kind, or made before sets carried it) or one that cannot be read.
std::optional<Origin> ReadOrigin(const QString& archivePath, const QString& baseName);
// "5行目「タイトル」".
QString OriginText(const Origin& origin);

}  // namespace kelst::backup
