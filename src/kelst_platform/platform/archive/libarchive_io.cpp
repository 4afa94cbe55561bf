// Zip writing (our own stream, fed from files and from the archive being added to)
// and the reading of zip and LHA archives through libarchive.

#include "platform/outside_headers.h"

#include "platform/archive/types.h"
#include "platform/archive/zip_stream.h"
#include "platform/fs/path.h"
#include "platform/fs/save_file.h"
#include "platform/text/cp932.h"
#include "platform/ui/missing_library.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

#include <archive.h>
#include <archive_entry.h>
#include <locale.h>

#include <cerrno>

#include <memory>

namespace arckit {

namespace {

// libarchive converts entry names through the thread's character type; under the
// "C" locale a Japanese name cannot be converted at all. Holds C.UTF-8 for the
// calling thread while alive. (On Windows the library converts through the system's
// code pages instead, and there is nothing to hold.)
class Utf8Locale {
public:
#ifdef _WIN32
    Utf8Locale() {}
#else
    Utf8Locale() : mine_(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr)))
    {
        if (mine_) previous_ = uselocale(mine_);
    }
    ~Utf8Locale()
    {
        if (mine_) {
            uselocale(previous_);
            freelocale(mine_);
        }
    }
#endif
    Utf8Locale(const Utf8Locale&) = delete;
    Utf8Locale& operator=(const Utf8Locale&) = delete;

#ifndef _WIN32
private:
    locale_t mine_;
    locale_t previous_ = nullptr;
#endif
};

// Made by openReader, once the library is known to be there.
struct Reader {
    struct archive* a = nullptr;
    bool libraryMissing = false;  // openReader found no library to read with
    ~Reader()
    {
        if (a) archive_read_free(a);
    }
};

QByteArray nativeBytes(const QString& path) { return QFile::encodeName(path); }

QString errorText(struct archive* a)
{
    const char* s = archive_error_string(a);
    return s ? QString::fromUtf8(s) : QString();
}

}  // namespace

namespace {

// Why a call failed, in Japanese, and what that amounts to.
struct Why {
    QString text;
    Cause cause = Cause::Other;
};

// What libarchive's last error amounts to. The library's own English words never
// reach the user: every message it gives falls into one of these.
Why classify(const QString& raw, int systemError)
{
    const auto has = [&raw](const char* word) { return raw.contains(QLatin1String(word), Qt::CaseInsensitive); };
    if (has("assphrase") || has("password") || has("decrypt"))
        return {QStringLiteral("パスワードが正しくないか、指定されていません。")};
    if (has("Unrecognized archive format"))
        return {QStringLiteral("書庫の形式を認識できません（書庫のファイルでないか、壊れています）。"), Cause::Damaged};
    if (has("Truncated") || has("Premature end") || has("unexpected end") || has("EOF"))
        return {QStringLiteral("書庫が途中で切れています（複写が途中で終わったおそれがあります）。"), Cause::Damaged};
    if (has("CRC") || has("checksum") || has("wrong size") || has("damaged") || has("corrupt") || has("invalid") ||
        has("bad ") || has("inconsistent") || has("mismatch") || has("decompress") || has("inflate") || has("zlib") ||
        has("header"))
        return {QStringLiteral("書庫のデータが壊れています。元の書庫をもう一度受け取ってください。"), Cause::Damaged};
    if (has("not supported") || has("Unsupported"))
        return {QStringLiteral("この書庫の圧縮方式または暗号方式には対応していません。")};
    switch (systemError) {
    case ENOENT: return {QStringLiteral("書庫のファイルが見つかりません。")};
    case EACCES:
    case EPERM: return {QStringLiteral("書庫のファイルを読み書きする権限がありません。")};
    case ENOSPC: return {QStringLiteral("ディスクの空きが足りません。"), Cause::NoRoom};
    default: break;
    }
    return {QStringLiteral("書庫を読み書きできません。")};
}

}  // namespace

QString ArchiveErrorReason(const QString& raw, int systemError) { return classify(raw, systemError).text; }

namespace {

Why reasonOf(struct archive* a) { return classify(errorText(a), archive_errno(a)); }

// True when the file begins with an LHA header: its method id ("-lh5-", "-lz4-" …)
// stands at the third byte.
bool startsAsLha(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = f.read(7);
    return head.size() == 7 && head[2] == '-' && head[3] == 'l' && head[6] == '-';
}

bool openReader(Reader& r, const QString& path, const QString& password, Why& why)
{
    why = Why{};
    if (!ui::LibraryReady(fs::Library::Archive, &why.text)) {
        r.libraryMissing = true;
        return false;
    }
    r.a = archive_read_new();
    if (!r.a) {
        why.text = QStringLiteral("書庫を読む準備ができませんでした。");
        return false;
    }
    // An LHA archive that stores a zip member holds the zip's directory near its
    // end, where the zip reader looks for it: such a file is read as LHA only.
    const bool lhaOnly = startsAsLha(path);
    if (!lhaOnly) archive_read_support_format_zip(r.a);
    archive_read_support_format_lha(r.a);
    // LHA names come from Japanese Windows: code page 932. Zip names are read as
    // raw bytes and decoded by entryName.
    archive_read_set_options(r.a, "lha:hdrcharset=CP932");
    if (!password.isEmpty()) archive_read_add_passphrase(r.a, password.toUtf8().constData());
    if (archive_read_open_filename(r.a, nativeBytes(path).constData(), 1 << 16) != ARCHIVE_OK) {
        why = reasonOf(r.a);
        return false;
    }
    return true;
}

bool validUtf8(QByteArrayView raw, QString& out)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    out = utf8.decode(raw);
    return !utf8.hasError();
}

bool validCp932(QByteArrayView raw, QString& out)
{
    // Every code page 932 character decodes to something other than U+FFFD.
    out = text::fromCp932(raw);
    return !out.contains(QChar(0xFFFD));
}

// The name of entry e. A zip name is valid UTF-8 when the UTF-8 flag is set, and
// so is the unflagged name Info-ZIP writes on Linux; an unflagged name from
// Japanese Windows is code page 932 and almost never valid UTF-8, while a UTF-8
// Japanese name usually is valid code page 932 too. So a name that is valid UTF-8
// is read as UTF-8, any other as code page 932. False, with the name as well as
// it reads, when it is neither.
bool entryName(struct archive* a, struct archive_entry* e, QString& name)
{
    if ((archive_format(a) & ARCHIVE_FORMAT_BASE_MASK) != ARCHIVE_FORMAT_ZIP) {
        if (const char* u = archive_entry_pathname_utf8(e)) name = QString::fromUtf8(u);
        else if (const char* raw = archive_entry_pathname(e)) name = text::fromCp932(QByteArrayView(raw));
        else name.clear();
        return true;
    }
    const char* p = archive_entry_pathname(e);
    const QByteArrayView raw(p ? p : "");
    if (validUtf8(raw, name) || validCp932(raw, name)) return true;
    name = QString::fromUtf8(raw);
    return false;
}

// Where an entry goes inside the destination.
enum class Place {
    Inside,   // steps hold the way there
    Here,     // the destination itself ("./"): harmless, skipped
    Outside,  // absolute, a drive letter, a ".." step, a colon, or no name at all
};

Place placeOf(const QString& name, bool folder, QStringList& steps)
{
    QString s = name;
    s.replace(u'\\', u'/');
    if (s.isEmpty() || s.startsWith(u'/')) return Place::Outside;
    if (s.contains(QChar(0))) return Place::Outside;
    steps.clear();
    for (const QString& part : s.split(u'/', Qt::SkipEmptyParts)) {
        if (part == QStringLiteral("..") || part.contains(u':')) return Place::Outside;
        if (part == QStringLiteral(".")) continue;
        steps << part;
    }
    if (!steps.isEmpty()) return Place::Inside;
    return folder ? Place::Here : Place::Outside;
}

bool kindAllowed(struct archive_entry* e)
{
    if (archive_entry_hardlink(e) || archive_entry_symlink(e)) return false;
    const auto type = archive_entry_filetype(e);
    return type == AE_IFREG || type == AE_IFDIR;
}

Result readFailure(const QString& path, const QString& reason, Cause cause = Cause::Other)
{
    return Result::failure(QStringLiteral("書庫の展開に失敗しました。\n%1\n書庫: %2").arg(reason, path), cause, reason);
}

// The reader's error, with what follows it in the report (the entry's name).
Result readFailure(const QString& path, const Why& why, const QString& more = QString())
{
    return readFailure(path, why.text + more, why.cause);
}

// A reader that could not be opened: the library may be what is missing.
Result openFailure(const Reader& r, const QString& path, const Why& why)
{
    Result out = readFailure(path, why);
    out.libraryMissing = r.libraryMissing;
    return out;
}

// Creates the folders of steps under root one by one, refusing any that is a link.
bool makeFolders(const QString& root, const QStringList& steps, QString& at)
{
    at = root;
    for (const QString& step : steps) {
        at = fs::resolve(fs::join(at, step));
        const QFileInfo fi(at);
        if (fi.isSymLink()) return false;
        if (!fi.exists() && !QDir().mkdir(at)) return false;
        if (!QFileInfo(at).isDir()) return false;
    }
    return true;
}

}  // namespace

Result writeZip(const QString& archivePath, const std::vector<Item>& items, const QString& password)
{
    Utf8Locale utf8;
    const QString target = fs::resolve(archivePath);
    fs::SaveFile out(target);
    // A write that failed for want of room says so, whatever step it failed in.
    auto fail = [&](const QString& reason) {
        const bool noRoom = out.outOfRoom();
        return Result::failure(
            QStringLiteral("書庫の作成に失敗しました。\n%1\n書庫: %2")
                .arg(noRoom ? QStringLiteral("書庫を作成するディスクの空き容量が足りません。") : reason, target),
            noRoom ? Cause::NoRoom : Cause::Other);
    };
    if (items.empty()) return fail(QStringLiteral("圧縮するファイルがありません。"));

    if (!out.open(QIODevice::WriteOnly)) return fail(QStringLiteral("書庫ファイルを作成できません。"));
    ZipStream zip(out, password.toUtf8());

    QSet<QString> replaced;
    for (const Item& it : items) replaced.insert((it.folder ? it.name + u'/' : it.name).toCaseFolded());

    std::vector<char> buf(1 << 16);
    // An existing archive keeps what the new items do not replace.
    if (QFileInfo(target).isFile()) {
        Reader r;
        Why why;
        if (!openReader(r, target, password, why)) return fail(why.text);
        struct archive_entry* e = nullptr;
        for (;;) {
            const int rc = archive_read_next_header(r.a, &e);
            if (rc == ARCHIVE_EOF) break;
            if (rc < ARCHIVE_WARN) return fail(reasonOf(r.a).text);
            QString name;
            if (!entryName(r.a, e, name))
                return fail(QStringLiteral("ファイル名の文字コードを読み取れません: %1").arg(name));
            const bool folder = archive_entry_filetype(e) == AE_IFDIR;
            QStringList steps;
            if (placeOf(name, folder, steps) == Place::Here) continue;
            if (folder && name.endsWith(u'/')) name.chop(1);
            if (replaced.contains((folder ? name + u'/' : name).toCaseFolded())) continue;
            const std::int64_t mtime = archive_entry_mtime(e);
            if (folder) {
                if (!zip.addFolder(name, mtime)) return fail(zip.error());
                continue;
            }
            if (!zip.beginFile(name, mtime)) return fail(zip.error());
            for (;;) {
                const la_ssize_t n = archive_read_data(r.a, buf.data(), buf.size());
                if (n < 0) return fail(reasonOf(r.a).text);
                if (n == 0) break;
                if (!zip.write(buf.data(), n)) return fail(zip.error());
            }
        }
    }

    for (const Item& it : items) {
        const QFileInfo fi(it.path);
        const std::int64_t mtime = fi.lastModified().toSecsSinceEpoch();
        if (it.folder) {
            if (!zip.addFolder(it.name, mtime)) return fail(zip.error());
            continue;
        }
        QFile in(it.path);
        if (!in.open(QIODevice::ReadOnly)) return fail(QStringLiteral("ファイルを読めません: %1").arg(it.path));
        if (!zip.beginFile(it.name, mtime)) return fail(zip.error());
        for (;;) {
            const qint64 n = in.read(buf.data(), static_cast<qint64>(buf.size()));
            if (n < 0) return fail(QStringLiteral("ファイルを読めません: %1").arg(it.path));
            if (n == 0) break;
            if (!zip.write(buf.data(), n)) return fail(zip.error());
        }
    }
    if (!zip.finish()) return fail(zip.error());
    if (!out.commit())
        return fail(QStringLiteral("書庫ファイルを書き込めません（ディスクの空きを確かめてください）。"));
    return Result{};
}

namespace {

// Names entry e and finds its steps inside the destination; a failure, naming the
// entry, when it refuses the whole archive: a kind not extracted, a place outside,
// a name that is neither UTF-8 nor code page 932. skip is set for the destination
// itself ("./", which bsdtar writes).
Result placeEntry(struct archive* a, struct archive_entry* e, const QString& path, QString& name, QStringList& steps,
                  bool& skip)
{
    skip = false;
    if (!entryName(a, e, name))
        return readFailure(path,
                           QStringLiteral("ファイル名の文字コードを読み取れないため、展開しませんでした: %1").arg(name),
                           Cause::Refused);
    const bool folder = archive_entry_filetype(e) == AE_IFDIR;
    const Place place = kindAllowed(e) ? placeOf(name, folder, steps) : Place::Outside;
    if (place == Place::Outside)
        return readFailure(
            path,
            QStringLiteral("書庫の外を指すファイル名またはリンクが含まれているため、展開しませんでした: %1").arg(name),
            Cause::Refused);
    skip = place == Place::Here;
    return Result{};
}

// Reads every entry header of the archive at path and refuses the archive when any
// entry is of a kind not extracted or names a place outside the destination. `seen`
// gets each entry (but the skipped "./"), its name's steps and its index.
template <class Seen>
Result checkEntries(const QString& path, const QString& password, Seen seen)
{
    Reader r;
    Why why;
    if (!openReader(r, path, password, why)) return openFailure(r, path, why);
    struct archive_entry* e = nullptr;
    for (int i = 0;; ++i) {
        const int rc = archive_read_next_header(r.a, &e);
        if (rc == ARCHIVE_EOF) break;
        if (rc < ARCHIVE_WARN) return readFailure(path, reasonOf(r.a));
        QString name;
        QStringList steps;
        bool skip = false;
        if (Result placed = placeEntry(r.a, e, path, name, steps, skip); !placed.ok) return placed;
        if (!skip) seen(e, steps, i);
    }
    return Result{};
}

// Makes way for writing file: a link there is removed (replaced itself, never its
// target); a folder there refuses the write.
Result clearTarget(const QString& path, const QString& file)
{
    const QFileInfo existing(file);
    if (existing.isSymLink()) QFile::remove(file);
    else if (existing.isDir())
        return readFailure(path, QStringLiteral("同じ名前のフォルダがあるため書き込めません: %1").arg(file));
    return Result{};
}

// An entry whose data ran to another length than its header gives is damaged,
// whatever its checksum says: the checksum covers only what is there.
bool lengthDisagrees(struct archive_entry* e, qint64 total)
{
    return archive_entry_size_is_set(e) && archive_entry_size(e) != total;
}

// Traditional zip encryption checks a password with one byte of its header, so a
// wrong password passes 1 time in 256 and the entry's data then fails its checks as
// a damaged entry would: for an encrypted entry the reader cannot tell the two apart.
QString encryptedDataReason()
{
    return QStringLiteral(
        "パスワードが正しくないか、書庫のデータが壊れています。パスワードを確かめ、正しければ元の書庫をもう一度受け取ってください。");
}

// Why the data of entry e could not be read.
Why dataReason(struct archive* a, struct archive_entry* e)
{
    const Why why = reasonOf(a);
    if (!archive_entry_is_encrypted(e) || why.cause != Cause::Damaged) return why;
    return {encryptedDataReason(), Cause::Damaged};
}

Result lengthFailure(const QString& path, struct archive_entry* e, const QString& name)
{
    if (archive_entry_is_encrypted(e))
        return readFailure(path, encryptedDataReason() + QStringLiteral("\nファイル: %1").arg(name), Cause::Damaged);
    return readFailure(
        path,
        QStringLiteral("書庫のデータが壊れています（ファイルの大きさが見出しと一致しません）。\nファイル: %1")
            .arg(name),
        Cause::Damaged);
}

// A file of the destination that could not be written: a full disk says so.
Result writeFailure(const QString& path, const fs::SaveFile& out, const QString& file)
{
    if (out.outOfRoom())
        return readFailure(path, QStringLiteral("展開先のディスクの空き容量が足りません: %1").arg(file), Cause::NoRoom);
    return readFailure(path, QStringLiteral("ファイルを書き込めません: %1").arg(file));
}

// Writes the data of the entry r stands at into file, whole or not at all; name is
// the entry's name for the message when the archive cannot be read.
Result writeEntryData(Reader& r, struct archive_entry* e, const QString& path, const QString& file, const QString& name,
                      std::vector<char>& buf)
{
    fs::SaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return readFailure(path, QStringLiteral("ファイルを書き込めません: %1").arg(file));
    qint64 total = 0;
    for (;;) {
        const la_ssize_t n = archive_read_data(r.a, buf.data(), buf.size());
        if (n < 0) {
            out.cancelWriting();
            return readFailure(path, dataReason(r.a, e), QStringLiteral("\nファイル: %1").arg(name));
        }
        if (n == 0) break;
        total += n;
        if (out.write(buf.data(), n) != n) {
            const Result failed = writeFailure(path, out, file);
            out.cancelWriting();
            return failed;
        }
    }
    if (lengthDisagrees(e, total)) {
        out.cancelWriting();
        return lengthFailure(path, e, name);
    }
    if (!out.commit()) return writeFailure(path, out, file);
    return Result{};
}

}  // namespace

Result list(const QString& archivePath, std::vector<Entry>& entries)
{
    Utf8Locale utf8;
    const QString path = fs::resolve(archivePath);
    Reader r;
    Why why;
    if (!openReader(r, path, QString(), why)) return openFailure(r, path, why);
    struct archive_entry* e = nullptr;
    for (;;) {
        const int rc = archive_read_next_header(r.a, &e);
        if (rc == ARCHIVE_EOF) break;
        if (rc < ARCHIVE_WARN) return readFailure(path, reasonOf(r.a));
        Entry out;
        entryName(r.a, e, out.name);  // an unreadable name is listed as well as it reads
        out.size = archive_entry_size(e);
        out.folder = archive_entry_filetype(e) == AE_IFDIR;
        out.link = archive_entry_symlink(e) != nullptr || archive_entry_hardlink(e) != nullptr;
        out.regular = archive_entry_filetype(e) == AE_IFREG && !out.link;
        out.encrypted = archive_entry_is_encrypted(e);
        entries.push_back(out);
    }
    return Result{};
}

Result verify(const QString& archivePath, std::vector<Entry>& entries)
{
    Utf8Locale utf8;
    const QString path = fs::resolve(archivePath);
    Reader r;
    Why why;
    if (!openReader(r, path, QString(), why)) return openFailure(r, path, why);
    struct archive_entry* e = nullptr;
    std::vector<char> buf(1 << 16);
    for (;;) {
        const int rc = archive_read_next_header(r.a, &e);
        if (rc == ARCHIVE_EOF) break;
        if (rc < ARCHIVE_WARN) return readFailure(path, reasonOf(r.a));
        Entry out;
        if (!entryName(r.a, e, out.name))
            return readFailure(path, QStringLiteral("ファイル名を読み取れません: %1").arg(out.name));
        out.folder = archive_entry_filetype(e) == AE_IFDIR;
        out.encrypted = archive_entry_is_encrypted(e);
        qint64 total = 0;
        for (;;) {
            const la_ssize_t n = archive_read_data(r.a, buf.data(), buf.size());
            if (n < 0) return readFailure(path, dataReason(r.a, e), QStringLiteral("\nファイル: %1").arg(out.name));
            if (n == 0) break;
            total += n;
        }
        if (lengthDisagrees(e, total)) return lengthFailure(path, e, out.name);
        out.size = total;
        entries.push_back(out);
    }
    return Result{};
}

Result extract(const QString& archivePath, const QString& destFolder, const QString& password)
{
    Utf8Locale utf8;
    const QString path = fs::resolve(archivePath);
    if (!QFileInfo(path).isFile()) return readFailure(path, QStringLiteral("書庫ファイルが見つかりません。"));

    // First pass: every entry must stay inside the destination, or nothing is written.
    if (Result checked = checkEntries(path, password, [](struct archive_entry*, const QStringList&, int) {});
        !checked.ok)
        return checked;

    const QString root = fs::resolve(destFolder);
    if (!QFileInfo(root).isDir() && !QDir().mkpath(root))
        return readFailure(path, QStringLiteral("展開先フォルダを作成できません: %1").arg(root));

    Reader r;
    Why why;
    if (!openReader(r, path, password, why)) return openFailure(r, path, why);
    struct archive_entry* e = nullptr;
    std::vector<char> buf(1 << 16);
    for (;;) {
        const int rc = archive_read_next_header(r.a, &e);
        if (rc == ARCHIVE_EOF) break;
        if (rc < ARCHIVE_WARN) return readFailure(path, reasonOf(r.a));
        QString name;
        QStringList steps;
        bool skip = false;
        if (Result placed = placeEntry(r.a, e, path, name, steps, skip); !placed.ok) return placed;
        if (skip) continue;
        const bool folder = archive_entry_filetype(e) == AE_IFDIR;
        const QString leaf = folder ? QString() : steps.takeLast();
        QString at;
        if (!makeFolders(root, steps, at))
            return readFailure(path, QStringLiteral("展開先にフォルダを作成できません: %1").arg(name));
        if (folder) continue;

        const QString file = fs::resolve(fs::join(at, leaf));
        if (Result cleared = clearTarget(path, file); !cleared.ok) return cleared;
        if (Result written = writeEntryData(r, e, path, file, name, buf); !written.ok) return written;
        if (archive_entry_mtime_is_set(e)) {
            QFile done(file);
            if (done.open(QIODevice::ReadWrite))
                done.setFileTime(QDateTime::fromSecsSinceEpoch(archive_entry_mtime(e)),
                                 QFileDevice::FileModificationTime);
        }
    }
    return Result{};
}

Result extractMember(const QString& archivePath, const QString& memberName, const QString& destFile,
                     const QString& password)
{
    Utf8Locale utf8;
    const QString path = fs::resolve(archivePath);
    if (!QFileInfo(path).isFile()) return readFailure(path, QStringLiteral("書庫ファイルが見つかりません。"));

    // First pass: every entry must be harmless, and the member must be there.
    int wanted = -1;
    if (Result checked = checkEntries(path, password,
                                      [&](struct archive_entry* e, const QStringList& steps, int i) {
                                          if (wanted < 0 && archive_entry_filetype(e) == AE_IFREG &&
                                              steps.last().compare(memberName, Qt::CaseInsensitive) == 0)
                                              wanted = i;
                                      });
        !checked.ok)
        return checked;
    if (wanted < 0) return readFailure(path, QStringLiteral("書庫に %1 がありません。").arg(memberName));

    const QString file = fs::resolve(destFile);
    if (Result cleared = clearTarget(path, file); !cleared.ok) return cleared;

    Reader r;
    Why why;
    if (!openReader(r, path, password, why)) return openFailure(r, path, why);
    struct archive_entry* e = nullptr;
    for (int i = 0; i < wanted; ++i) {
        if (archive_read_next_header(r.a, &e) < ARCHIVE_WARN) return readFailure(path, reasonOf(r.a));
    }
    if (archive_read_next_header(r.a, &e) < ARCHIVE_WARN) return readFailure(path, reasonOf(r.a));
    std::vector<char> buf(1 << 16);
    return writeEntryData(r, e, path, file, memberName, buf);
}

}  // namespace arckit
