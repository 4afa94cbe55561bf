#include "platform/outside_headers.h"

#include "platform/fs/path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <dirent.h>
#endif

#include <cstring>
#include <vector>

namespace fs {

QChar separator() { return QDir::separator(); }

QString toNative(const QString& path)
{
    QString out = path;
    const QChar sep = separator();
    for (QChar& ch : out)
        if (ch == u'\\' || ch == u'/') ch = sep;
    return out;
}

namespace {

[[maybe_unused]] bool isAscii(const char* s, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
    return true;
}

[[maybe_unused]] bool equalsIgnoringAsciiCase(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

// One pass over the folder's names as the system lists them (a data folder holds
// hundreds of files): names of ASCII letters are compared as bytes, others as
// texts. Of several spellings the first in code order wins.
#ifdef Q_OS_WIN
// The file system itself ignores letter case here: the names as the folder lists them.
QStringList entriesIgnoringCase(const QString& folder, const QStringList& names)
{
    QStringList match(names.size());
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& candidate : entries) {
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (candidate.compare(names[i], Qt::CaseInsensitive) != 0) continue;
            if (match[i].isEmpty() || candidate < match[i]) match[i] = candidate;
        }
    }
    return match;
}
#else
QStringList entriesIgnoringCase(const QString& folder, const QStringList& names)
{
    QStringList match(names.size());
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) return match;
    struct Wanted {
        QByteArray bytes;
        bool ascii;
    };
    std::vector<Wanted> wanted;
    for (const QString& name : names) {
        QByteArray bytes = QFile::encodeName(name);
        const bool ascii = isAscii(bytes.constData(), size_t(bytes.size()));
        wanted.push_back({std::move(bytes), ascii});
    }
    while (const dirent* e = ::readdir(dir)) {
        const char* n = e->d_name;
        if (std::strcmp(n, ".") == 0 || std::strcmp(n, "..") == 0) continue;
        const size_t len = std::strlen(n);
        const bool ascii = isAscii(n, len);
        QString decoded;
        for (size_t i = 0; i < wanted.size(); ++i) {
            const Wanted& w = wanted[i];
            QString candidate;
            if (w.ascii && ascii) {
                if (len != size_t(w.bytes.size()) || !equalsIgnoringAsciiCase(n, w.bytes.constData(), len)) continue;
                candidate = QString::fromLatin1(n, qsizetype(len));
            } else {
                if (decoded.isEmpty()) decoded = QFile::decodeName(QByteArray(n, qsizetype(len)));
                if (decoded.compare(names[qsizetype(i)], Qt::CaseInsensitive) != 0) continue;
                candidate = decoded;
            }
            QString& m = match[qsizetype(i)];
            if (m.isEmpty() || candidate < m) m = candidate;
        }
    }
    ::closedir(dir);
    return match;
}
#endif

namespace {

// The name in the folder that equals `name` regardless of letter case; empty when none.
QString entryIgnoringCase(const QString& folder, const QString& name)
{
    return entriesIgnoringCase(folder, {name}).constFirst();
}

}  // namespace

QString resolve(const QString& path)
{
    const QString native = toNative(path);
    if (native.isEmpty()) return native;
    if (QFileInfo::exists(native)) return native;

    const QChar sep = separator();
    const QStringList parts = native.split(sep);
    QString current;
    int i = 0;
    if (native.startsWith(sep)) {
        current = sep;
        i = 1;  // parts[0] is empty
    }
    bool missing = false;
    for (; i < parts.size(); ++i) {
        const QString& part = parts[i];
        if (part.isEmpty()) continue;
        QString candidate = current.isEmpty() ? part : (current.endsWith(sep) ? current + part : current + sep + part);
        if (!missing && !QFileInfo::exists(candidate) && part != u"." && part != u"..") {
            const QString match = entryIgnoringCase(current.isEmpty() ? QStringLiteral(".") : current, part);
            if (match.isEmpty()) missing = true;
            else
                candidate =
                    current.isEmpty() ? match : (current.endsWith(sep) ? current + match : current + sep + match);
        }
        current = candidate;
    }
    if (native.endsWith(sep) && !current.endsWith(sep)) current += sep;
    return current;
}

QString join(const QString& folder, const QString& name)
{
    if (folder.isEmpty()) return toNative(name);
    QString f = toNative(folder);
    if (!f.endsWith(separator())) f += separator();
    return f + toNative(name);
}

}  // namespace fs
