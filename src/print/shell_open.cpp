/*
 * Hands a document to a replacement function if one is set, otherwise to the desktop as a local
 * file URL, where showMode has no effect.
 */
#include "print/shell_open.h"

#include <QDesktopServices>
#include <QUrl>

namespace print_shell {

namespace {
std::function<bool(const QString&, int)>& opener()
{
    static std::function<bool(const QString&, int)> f;
    return f;
}
}  // namespace

bool OpenDocument(const QString& path, int showMode)
{
    if (opener()) return opener()(path, showMode);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void SetOpener(std::function<bool(const QString&, int)> f) { opener() = std::move(f); }

}  // namespace print_shell
