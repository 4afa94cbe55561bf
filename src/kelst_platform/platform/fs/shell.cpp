/*
 * Turns an address or an existing path into a URL and passes it to one shared hand-over, where a
 * hook, while set, answers in the desktop's place.
 */
#include "platform/outside_headers.h"

#include "platform/fs/shell.h"

#include "platform/fs/path.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QRegularExpression>

namespace fs {

namespace {

ShellHook& hook()
{
    static ShellHook h;
    return h;
}

bool handOver(ShellVerb verb, const QUrl& url)
{
    if (hook()) return hook()(verb, url);
    // The verb reaches only a hook: the desktop gets the bare URL for Open and Explore alike.
    return QDesktopServices::openUrl(url);
}

// A scheme of two or more letters: one letter before ":" is a drive.
bool isAddress(const QString& target)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(target).hasMatch();
}

}  // namespace

void setShellHook(ShellHook h) { hook() = std::move(h); }

bool shellOpen(const QString& target)
{
    if (target.isEmpty()) return false;
    // Tested before any path look-up, so an address is never checked for existence on the disk.
    if (isAddress(target)) return handOver(ShellVerb::Open, QUrl(target));
    const QFileInfo info(resolve(target));
    if (!info.exists()) return false;
    return handOver(ShellVerb::Open, QUrl::fromLocalFile(info.absoluteFilePath()));
}

bool shellExplore(const QString& folder)
{
    const QFileInfo info(resolve(folder));
    // A file, or a folder that is not there, gives false before any hook is called.
    if (folder.isEmpty() || !info.isDir()) return false;
    return handOver(ShellVerb::Explore, QUrl::fromLocalFile(info.absoluteFilePath()));
}

}  // namespace fs
