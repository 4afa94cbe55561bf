/*
 * Turns one source path, plain or with a wildcard in its last part, into the list of files and
 * folders to pack. A folder is listed before its contents, and names inside the archive start at
 * the chosen file or folder, not at the disk's root. Symbolic links are left out at each level, so
 * one pointing back to a parent cannot make the walk recurse forever. Items are appended to what
 * the caller's list already holds.
 */
#include "platform/outside_headers.h"

#include "platform/archive/types.h"
#include "platform/fs/path.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace arckit {

namespace {

QFileInfoList childrenOf(const QString& folder)
{
    QDir dir(folder);
    QFileInfoList list =
        dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    list.erase(std::remove_if(list.begin(), list.end(), [](const QFileInfo& fi) { return fi.isSymLink(); }),
               list.end());
    return list;
}

void addTree(const QString& path, const QString& name, std::vector<Item>& items)
{
    // The folder gets an item of its own, so an empty one is packed too.
    items.push_back(Item{path, name, true});
    for (const QFileInfo& fi : childrenOf(path)) {
        const QString child = name + u'/' + fi.fileName();
        if (fi.isDir()) addTree(fi.filePath(), child, items);
        else if (fi.isFile()) items.push_back(Item{fi.filePath(), child, false});
    }
}

Result missing(const QString& source)
{
    return Result::failure(QStringLiteral("圧縮するファイルが見つかりません。\n%1").arg(source));
}

}  // namespace

Result collectSources(const QString& source, std::vector<Item>& items)
{
    // Without trailing separators "a/b/" yields the name "b" rather than an empty one; a lone
    // separator stays, as it is the root.
    QString native = fs::toNative(source);
    while (native.size() > 1 && native.endsWith(fs::separator())) native.chop(1);
    const qsizetype cut = native.lastIndexOf(fs::separator());
    const QString last = cut >= 0 ? native.mid(cut + 1) : native;
    const bool wildcard = last.contains(u'*') || last.contains(u'?');

    if (!wildcard) {
        const QFileInfo fi(fs::resolve(native));
        if (fi.isSymLink() || !fi.exists()) return missing(source);
        if (fi.isDir()) addTree(fi.filePath(), fi.fileName(), items);
        else items.push_back(Item{fi.filePath(), fi.fileName(), false});
        return Result{};
    }

    const QString folder = cut > 0 ? native.left(cut) : (cut == 0 ? QString(fs::separator()) : QStringLiteral("."));
    const QFileInfo dirInfo(fs::resolve(folder));
    if (!dirInfo.isDir()) return missing(source);
    // "*.*" names every entry, as "*" does, also those without a full stop.
    const QString pattern = last == QStringLiteral("*.*") ? QStringLiteral("*") : last;
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern),
                                QRegularExpression::CaseInsensitiveOption);
    bool any = false;
    // The pattern is tested on direct children only; a matching folder is taken whole, whatever
    // its contents are called.
    for (const QFileInfo& fi : childrenOf(dirInfo.filePath())) {
        if (!re.match(fi.fileName()).hasMatch()) continue;
        any = true;
        if (fi.isDir()) addTree(fi.filePath(), fi.fileName(), items);
        else if (fi.isFile()) items.push_back(Item{fi.filePath(), fi.fileName(), false});
    }
    if (!any) return missing(source);
    return Result{};
}

}  // namespace arckit
