#include "platform/outside_headers.h"

#include "platform/ini/ini.h"

#include "platform/fs/bounded_read.h"
#include "platform/fs/files.h"
#include "platform/fs/path.h"
#include "platform/text/cp932.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ini {

namespace {

// ---- parsed form -----------------------------------------------------------------

struct Entry {
    QByteArray key;    // trimmed, as spelled in the file
    QByteArray value;  // trimmed, quotes kept
    bool hasEquals = false;
    int line = 0;
};

struct Section {
    int head = 0;      // line of "[name]"
    int lastLine = 0;  // last non-blank line of the section (the head when it is empty)
    std::vector<Entry> entries;
    QHash<QString, int> keyIndex;  // folded key -> first entry of that key
};

struct Document {
    std::vector<QByteArray> lines;  // raw, each with its own line end (the last may have none)
    std::vector<Section> sections;
    QHash<QString, int> sectionIndex;  // folded name -> first section of that name
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// Blanks are single-byte and never the second byte of a double-byte character, so
// trimming the raw bytes is safe.
QByteArray trimBlanks(const QByteArray& b)
{
    qsizetype from = 0, to = b.size();
    while (from < to && isBlank(b[from])) ++from;
    while (to > from && isBlank(b[to - 1])) --to;
    return b.mid(from, to - from);
}

// The bytes before the first NUL: all a reader of a C string sees.
QByteArray untilNul(const QByteArray& b)
{
    const qsizetype nul = b.indexOf('\0');
    return nul < 0 ? b : b.left(nul);
}

QByteArray withoutLineEnd(const QByteArray& raw)
{
    qsizetype n = raw.size();
    while (n > 0 && (raw[n - 1] == '\n' || raw[n - 1] == '\r')) --n;
    return raw.left(n);
}

bool hasLineEnd(const QByteArray& raw) { return raw.endsWith('\n') || raw.endsWith('\r'); }

// Names match without regard to ASCII letter case only: Japanese names (and
// full-width letters) match exactly.
QString fold(const QString& name)
{
    QString out = name;
    for (QChar& ch : out)
        if (ch >= u'A' && ch <= u'Z') ch = QChar(ch.unicode() + 32);
    return out;
}

// Most names are plain ASCII: those skip the code page decoder.
QString decode(const QByteArray& bytes)
{
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return text::fromCp932(bytes);
    return QString::fromLatin1(bytes);
}

QString foldBytes(const QByteArray& name) { return fold(decode(name)); }

std::vector<QByteArray> splitLines(const QByteArray& data)
{
    std::vector<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype n = data.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = data[i];
        if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < n && data[i + 1] == '\n') ++i;
            lines.push_back(data.mid(start, i + 1 - start));
            start = i + 1;
        }
    }
    if (start < n) lines.push_back(data.mid(start));
    return lines;
}

void parse(Document& doc)
{
    doc.sections.clear();
    doc.sectionIndex.clear();
    Section* current = nullptr;
    for (int i = 0; i < int(doc.lines.size()); ++i) {
        const QByteArray content = trimBlanks(withoutLineEnd(doc.lines[size_t(i)]));
        if (content.isEmpty()) continue;
        if (content.startsWith('[')) {
            // "]" can be the second byte of a double-byte character: look for it in
            // the decoded text.
            const QString decoded = decode(content);
            const qsizetype close = decoded.lastIndexOf(u']');
            if (close > 0) {
                const QString name = decoded.mid(1, close - 1).trimmed();
                doc.sections.push_back(Section{i, i, {}, {}});
                const QString key = fold(name);
                if (!doc.sectionIndex.contains(key)) doc.sectionIndex.insert(key, int(doc.sections.size()) - 1);
                current = &doc.sections.back();
                continue;
            }
        }
        if (!current) continue;  // lines before the first section belong to none
        current->lastLine = i;
        if (content.startsWith(';')) continue;  // comment
        Entry e;
        e.line = i;
        const qsizetype eq = content.indexOf('=');
        if (eq < 0) {
            e.key = content;
        } else {
            e.key = trimBlanks(content.left(eq));
            e.value = trimBlanks(content.mid(eq + 1));
            e.hasEquals = true;
        }
        const QString key = foldBytes(e.key);
        current->entries.push_back(std::move(e));
        if (!current->keyIndex.contains(key)) current->keyIndex.insert(key, int(current->entries.size()) - 1);
    }
}

const Section* findSection(const Document& doc, const QString& section)
{
    const auto it = doc.sectionIndex.constFind(fold(section));
    return it == doc.sectionIndex.cend() ? nullptr : &doc.sections[size_t(*it)];
}

const Entry* findEntry(const Section& sec, const QString& key)
{
    const auto it = sec.keyIndex.constFind(fold(key));
    return it == sec.keyIndex.cend() ? nullptr : &sec.entries[size_t(*it)];
}

// ---- cache -----------------------------------------------------------------------

// The modification time and size that tell whether a cached copy is still the file,
// and whether a plain file stands there at all.
struct Stamp {
    qint64 mtime = 0;
    qint64 size = 0;
    bool regular = false;
};

struct Cached {
    Stamp stamp;
    std::shared_ptr<const Document> doc;
};

std::mutex cacheMutex;
QHash<QString, Cached>& cache()
{
    static QHash<QString, Cached> c;
    return c;
}

[[maybe_unused]] std::filesystem::path toFsPath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// The stamp of the file at a path, asked of the disk once: regular false where no
// plain file stands there (nothing, a folder, a link that leads nowhere); nothing
// when a plain file stands there whose time or size cannot be read.
std::optional<Stamp> stampOf(const QString& path)
{
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return Stamp{};
    return Stamp{qint64(st.st_mtim.tv_sec) * 1000000000 + qint64(st.st_mtim.tv_nsec), qint64(st.st_size), true};
#else
    std::error_code ec;
    const auto p = toFsPath(path);
    if (!std::filesystem::is_regular_file(p, ec)) return Stamp{};
    const auto mtime = std::filesystem::last_write_time(p, ec);
    const auto size = ec ? 0 : std::filesystem::file_size(p, ec);
    if (ec) return std::nullopt;
    return Stamp{qint64(mtime.time_since_epoch().count()), qint64(size), true};
#endif
}

std::shared_ptr<const Document> emptyDocument()
{
    static const auto empty = std::make_shared<const Document>();
    return empty;
}

// The parsed file at a resolved path; an empty document when there is none, and
// nothing when the file is there but cannot be read (so that no write replaces a
// file it could not read).
std::shared_ptr<const Document> load(const QString& resolved, const std::optional<Stamp>& stamp)
{
    if (stamp && !stamp->regular) {
        std::lock_guard lock(cacheMutex);
        cache().remove(resolved);
        return emptyDocument();
    }
    if (!stamp) return nullptr;
    {
        std::lock_guard lock(cacheMutex);
        const auto it = cache().constFind(resolved);
        if (it != cache().cend() && it->stamp.mtime == stamp->mtime && it->stamp.size == stamp->size) return it->doc;
    }
    fs::BoundedRead read = fs::readBounded(resolved, kFileLimit);
    if (read.status != fs::BoundedRead::Status::Read) return nullptr;
    auto doc = std::make_shared<Document>();
    doc->lines = splitLines(read.bytes);
    parse(*doc);
    std::shared_ptr<const Document> result = doc;
    std::lock_guard lock(cacheMutex);
    cache().insert(resolved, Cached{*stamp, result});
    return result;
}

std::shared_ptr<const Document> load(const QString& resolved) { return load(resolved, stampOf(resolved)); }

// A settings file for writing: found as the look-ups find it (fs::resolve), its
// stamp and what the cache holds of it; the disk asked once where it stands as spelt.
struct Found {
    QString resolved;
    std::optional<Stamp> stamp;
    std::shared_ptr<const Document> doc;
};

Found locate(const QString& path)
{
    Found out;
    const QString native = fs::toNative(path);
    out.stamp = stampOf(native);
    if (out.stamp && out.stamp->regular) {
        out.resolved = native;
    } else {
        out.resolved = fs::resolve(path);
        out.stamp = stampOf(out.resolved);
    }
    out.doc = load(out.resolved, out.stamp);
    return out;
}

void forget(const QString& resolved)
{
    std::lock_guard lock(cacheMutex);
    cache().remove(resolved);
}

// The document to change for a write: the one loaded itself where nobody else holds
// it once the cache lets go of it (a run of writes to one file then changes one
// line of it, not a copy of every line), a copy otherwise.
std::shared_ptr<Document> toChange(std::shared_ptr<const Document> doc, const QString& resolved)
{
    std::lock_guard lock(cacheMutex);
    const auto it = cache().find(resolved);
    if (it != cache().end() && it->doc == doc) cache().erase(it);
    // Every document is made as a changeable one (parsed); the empty one is shared.
    if (doc.use_count() == 1 && doc != emptyDocument()) return std::const_pointer_cast<Document>(std::move(doc));
    return std::make_shared<Document>(*doc);
}

// ---- writing ---------------------------------------------------------------------

// A line break inside a name or value would split it into lines of its own (and
// could plant other keys); it is written as a blank.
QByteArray encodeField(const QString& s)
{
    QByteArray b = text::toCp932(s);
    for (char& c : b)
        if (c == '\r' || c == '\n') c = ' ';
    return b;
}

void ensureLineEnd(QByteArray& raw)
{
    if (!hasLineEnd(raw)) raw += "\r\n";
}

// Writes the bytes to a temporary file beside the target and moves it over the
// target in one step (fs::writeFileReplacing: the temporary's name written down
// before it is made, so a cut leaves nothing the next start cannot find; the file
// made, filled and renamed without being opened twice). A file there must be a
// plain one this user may write, and where none stands its folder must be there;
// plainFile: a plain file stood there as loaded, and only whether this user may
// write it is left to ask.
bool replaceFile(const QString& resolved, const QByteArray& data, bool plainFile)
{
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(resolved);
    struct stat st {};
    if (plainFile) {
        if (::access(name.constData(), W_OK) != 0) return false;
    } else if (::stat(name.constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode) || ::access(name.constData(), W_OK) != 0) return false;
    } else if (!QFileInfo(QFileInfo(resolved).absolutePath()).isDir()) {
        return false;
    }
#else
    Q_UNUSED(plainFile);
    const QFileInfo target(resolved);
    if (!QFileInfo(target.absolutePath()).isDir()) return false;
    if (target.exists() && (!target.isFile() || !target.isWritable())) return false;
#endif
    // Settings files may hold passwords: a new one is for its owner's eyes only.
    return fs::writeFileReplacing(resolved, data, fs::Secrecy::Secret);
}

QByteArray joinLines(const std::vector<QByteArray>& lines)
{
    qsizetype total = 0;
    for (const auto& l : lines) total += l.size();
    QByteArray out;
    out.reserve(total);
    for (const auto& l : lines) out += l;
    return out;
}

// Writes the document and keeps it as the cached copy of the new file, so that a
// run of writes to one file does not read and parse it again each time.
bool save(const Found& found, std::shared_ptr<Document> doc)
{
    const QString& resolved = found.resolved;
    forget(resolved);
    if (!replaceFile(resolved, joinLines(doc->lines), found.stamp && found.stamp->regular)) return false;
    const auto stamp = stampOf(resolved);
    if (!stamp || !stamp->regular) return true;
    std::lock_guard lock(cacheMutex);
    cache().insert(resolved, Cached{*stamp, std::move(doc)});
    return true;
}

std::shared_ptr<Document> parsed(std::vector<QByteArray> lines)
{
    auto doc = std::make_shared<Document>();
    doc->lines = std::move(lines);
    parse(*doc);
    return doc;
}

QByteArray sectionHead(const QString& section) { return '[' + encodeField(section) + "]\r\n"; }

}  // namespace

std::optional<QString> find(const QString& path, const QString& section, const QString& key, qsizetype limit)
{
    if (path.isEmpty()) return std::nullopt;
    const auto doc = load(fs::resolve(path));
    const Section* sec = doc ? findSection(*doc, section) : nullptr;
    if (!sec) return std::nullopt;
    const Entry* e = findEntry(*sec, key);
    // A line without "=" names no value: the caller's default, as in Windows.
    if (!e || !e->hasEquals) return std::nullopt;
    QByteArray v = untilNul(e->value);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.mid(1, v.size() - 2);
    return text::fromCp932(text::cutBytes(v, limit));
}

QString readString(const QString& path, const QString& section, const QString& key)
{
    return find(path, section, key).value_or(QString());
}

QString readSection(const QString& path, const QString& section)
{
    if (path.isEmpty()) return QString();
    const auto doc = load(fs::resolve(path));
    const Section* sec = doc ? findSection(*doc, section) : nullptr;
    if (!sec) return QString();
    QByteArray all;
    bool first = true;
    for (const Entry& e : sec->entries) {
        // NUL separates the entries here, so one inside an entry (a damaged file)
        // would split it and could turn its rest into a section head when written
        // back: the entry ends there, as it does for every reader of its value.
        const QByteArray entry = untilNul(e.hasEquals ? e.key + '=' + e.value : e.key);
        if (entry.isEmpty()) continue;
        if (!first) all += '\0';
        all += entry;
        first = false;
    }
    // The reader's buffer also holds the two closing NULs.
    const qsizetype room = kSectionLimit - 2;
    if (all.size() > room) {
        all = text::cutBytes(all, room);
        while (all.endsWith('\0')) all.chop(1);
    }
    QStringList parts;
    for (const QByteArray& chunk : all.split('\0')) parts << text::fromCp932(chunk);
    return parts.join(QChar(u'\0'));
}

bool writeString(const QString& path, const QString& section, const QString& key, const QString& value)
{
    if (path.isEmpty()) return false;
    Found found = locate(path);
    auto doc = std::move(found.doc);
    if (!doc) return false;
    const QByteArray newValue = encodeField(value);
    const Section* sec = findSection(*doc, section);
    const Entry* e = sec ? findEntry(*sec, key) : nullptr;
    if (e) {
        // Only one line changes: the parsed form is updated in place of a new parse.
        // The key keeps the spelling it has in the file.
        const size_t s = size_t(sec - doc->sections.data());
        const size_t i = size_t(e - sec->entries.data());
        auto next = toChange(std::move(doc), found.resolved);
        Entry& changed = next->sections[s].entries[i];
        next->lines[size_t(changed.line)] = changed.key + '=' + newValue + "\r\n";
        changed.value = trimBlanks(newValue);
        changed.hasEquals = true;
        return save(found, std::move(next));
    }
    std::vector<QByteArray> lines = doc->lines;
    if (!sec) {
        if (!lines.empty()) ensureLineEnd(lines.back());
        lines.push_back(sectionHead(section));
        lines.push_back(encodeField(key) + '=' + newValue + "\r\n");
    } else {
        ensureLineEnd(lines[size_t(sec->lastLine)]);
        lines.insert(lines.begin() + sec->lastLine + 1, encodeField(key) + '=' + newValue + "\r\n");
    }
    return save(found, parsed(std::move(lines)));
}

bool writeSection(const QString& path, const QString& section, const QString& entries)
{
    if (path.isEmpty()) return false;
    const Found found = locate(path);
    const auto& doc = found.doc;
    if (!doc) return false;
    std::vector<QByteArray> body;
    for (const QString& entry : entries.split(QChar(u'\0'), Qt::SkipEmptyParts))
        body.push_back(encodeField(entry) + "\r\n");
    std::vector<QByteArray> lines = doc->lines;
    const Section* sec = findSection(*doc, section);
    if (!sec) {
        if (!lines.empty()) ensureLineEnd(lines.back());
        lines.push_back(sectionHead(section));
        lines.insert(lines.end(), body.begin(), body.end());
    } else {
        ensureLineEnd(lines[size_t(sec->head)]);
        const auto from = lines.begin() + sec->head + 1;
        const auto to = lines.begin() + sec->lastLine + 1;
        lines.insert(lines.erase(from, to), body.begin(), body.end());
    }
    return save(found, parsed(std::move(lines)));
}

void clearCache()
{
    std::lock_guard lock(cacheMutex);
    cache().clear();
}

}  // namespace ini
