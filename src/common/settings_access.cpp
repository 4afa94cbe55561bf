/*
 * Reads and writes single keys of CP932 settings files in the application folder by working on the
 * whole file as a list of lines. Both Read and Write find the section header first and then the
 * key below it. Nothing is cached, so each call loads the file again, and Write puts the complete
 * text back.
 */
#include "common/settings_access.h"

#include "common/app_folder.h"
#include "fs/path.h"
#include "text/cp932.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace settings_access {

namespace {

QString filePath(const QString& fileName) { return fs::resolve(fs::join(app::Folder(), fileName)); }

QStringList readLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QString all = text::fromCp932(f.readAll());
    all.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = all.split(u'\n');
    // The final line break leaves an empty last entry. It is dropped because Write adds a line
    // break after the last line, and the file would otherwise grow by a blank line each time.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

bool isSection(const QString& line, QString* name)
{
    const QString t = line.trimmed();
    if (!t.startsWith(u'[') || !t.endsWith(u']')) return false;
    *name = t.mid(1, t.size() - 2).trimmed();
    return true;
}

// Index of the section header, or -1.
qsizetype findSection(const QStringList& lines, const QString& section)
{
    QString name;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (isSection(lines[i], &name) && name.compare(section, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// Index of the key line within the section starting after header, or -1; end is
// set to the index after the section's last line.
qsizetype findKey(const QStringList& lines, qsizetype header, const QString& key, qsizetype* end)
{
    qsizetype i = header + 1;
    qsizetype found = -1;
    QString name;
    for (; i < lines.size(); ++i) {
        if (isSection(lines[i], &name)) break;
        const qsizetype eq = lines[i].indexOf(u'=');
        // After a match the loop still runs on to the next header, since end must be right even
        // then; the first of two equal keys wins.
        if (eq < 0 || found >= 0) continue;
        if (lines[i].left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) found = i;
    }
    *end = i;
    return found;
}

}  // namespace

QString Read(const QString& fileName, const QString& section, const QString& key)
{
    const QStringList lines = readLines(filePath(fileName));
    const qsizetype header = findSection(lines, section);
    if (header < 0) return QString();
    qsizetype end = 0;
    const qsizetype k = findKey(lines, header, key, &end);
    if (k < 0) return QString();
    // Only the first "=" divides the line, so "a=b=c" gives "b=c".
    return lines[k].mid(lines[k].indexOf(u'=') + 1).trimmed();
}

void Write(const QString& fileName, const QString& section, const QString& key, const QString& value)
{
    const QString path = filePath(fileName);
    QStringList lines = readLines(path);
    const QString entry = key + u'=' + value;
    const qsizetype header = findSection(lines, section);
    if (header < 0) {
        lines << (u'[' + section + u']') << entry;
    } else {
        qsizetype end = 0;
        const qsizetype k = findKey(lines, header, key, &end);
        // A new key goes in at end: with the header at 0, keys at 1 and 2 and the next header at
        // 3, it is inserted at 3, before that header.
        if (k >= 0)
            lines[k] = entry;
        else
            lines.insert(end, entry);
    }
    // QSaveFile writes to a temporary file and replaces the real one at commit, so a failed write
    // keeps the old settings.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return;
    f.write(text::toCp932(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    f.commit();
}

}  // namespace settings_access
