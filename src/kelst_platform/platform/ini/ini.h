#pragma once
// Settings files of the INI kind, read and written the way the system's existing
// files are laid out: code page 932, CR LF, no byte-order mark.
//
// - Section and key names match without regard to ASCII letter case; Japanese names
//   match exactly. The file name is found regardless of letter case (fs::resolve).
// - A missing file, section or key and an empty value all read as "". A line
//   without "=" in a section is no key: reading it gives the caller's default
//   (writing that key gives the line its value).
// - A NUL byte in a line (a damaged file) ends its key or value there.
// - The empty key name is an ordinary key ("=value").
// - Blanks around keys and values are trimmed on read; a value wholly enclosed in a
//   pair of quotes (double or single) loses them.
// - The first of duplicate sections or keys wins, for reading and for writing.
// - A new section goes at the end of the file, a new key at the end of its section;
//   every other line is kept byte for byte.
// - A write goes to a temporary file in the same folder that then replaces the old
//   file, so a crash leaves either the old or the new file, never half of one.
// - Parsed files are cached by modification time and size; a write through this
//   layer drops the cached copy of that file.

#include <QString>

#include <optional>

namespace ini {

// A value read back keeps at most this many bytes (the reader's 255-byte buffer less
// its terminator), never ending in half a character.
inline constexpr qsizetype kValueLimit = 254;
// A section read back fits a buffer of this many bytes, its two closing NULs included.
inline constexpr qsizetype kSectionLimit = 32765;
// A settings file larger than this is not read (it reads as one that cannot be read:
// defaults for reads, no write replaces it). The program's settings files and the
// templates a user copies in are some kilobytes.
inline constexpr qint64 kFileLimit = 16LL * 1024 * 1024;

// The value of section/key, cut to `limit` bytes; nullopt when the key is not stored
// (missing file, section or key, or a line without "="). A key stored with an empty
// value gives "".
std::optional<QString> find(const QString& path, const QString& section, const QString& key,
                            qsizetype limit = kValueLimit);

// The value of section/key cut to kValueLimit bytes; "" when missing.
QString readString(const QString& path, const QString& section, const QString& key);

// Every entry of the section as key=value, entries separated by one NUL character,
// without a closing NUL; "" when the section is missing or empty. Cut to fit
// kSectionLimit, never leaving half a character.
QString readSection(const QString& path, const QString& section);

// Writes section/key = value, creating the file, section or key as needed. False
// when the file cannot be written (missing or read-only folder, full disk).
bool writeString(const QString& path, const QString& section, const QString& key, const QString& value);

// Replaces every entry of the section by the entries of `entries` (key=value texts
// separated by NUL, as readSection gives them). False when the file cannot be written.
bool writeSection(const QString& path, const QString& section, const QString& entries);

// Forgets every cached file (tests).
void clearCache();

}  // namespace ini
