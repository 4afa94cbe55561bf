/*
 * Hands documents and addresses to the desktop, and keeps splitter pane sizes in the program's ini
 * file. Saving writes both dimensions of each pane under its object name; restoring reads them
 * back and applies the one along the splitter's direction. The two share the file, key names and
 * scale, so a change to one must be made in the other.
 */
#include "platform/outside_headers.h"

#include "kit/kelst_shell_utilities.h"

#include "common/app_folder.h"
#include "common/paths.h"
#include "common/settings_files.h"
#include "platform/vb/conversion.h"

#include "platform/fs/shell.h"

#include <QDir>
#include <QRegularExpression>
#include <QSplitter>
#include <QUrl>

#include <cmath>

namespace kelst {

namespace {

// 1440 twips to the inch over 96 pixels to the inch: a 200 pixel pane is stored as 3000 and comes
// back as 200.
constexpr int kTwipsPerPixel = 15;

QString layoutFile() { return kelst::ProgramSettingsFilePath(app::Folder()); }

// "https:…", "mailto:…": a scheme of two or more letters (a drive letter is one).
bool isAddress(const QString& text)
{
    // The + asks for a second character before the colon, so "C:/a" fails and "mailto:x" matches.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(text).hasMatch();
}

double readNumber(const QString& text)
{
    // An entry that cannot be converted counts as 0, which the restore skips.
    try {
        return vb::Val(text);
    } catch (...) {
        return 0;
    }
}

}  // namespace

int OpenDocument(const QString& target)
{
    // A relative path is taken from the application folder, the working folder of the hand-over.
    QString what = target;
    // Addresses go on as given, since turning slashes or prefixing a folder would spoil them; an
    // empty target is also passed on unchanged.
    if (!what.isEmpty() && !isAddress(what)) {
        what = QString(what).replace(u'\\', u'/');
        if (QDir::isRelativePath(what)) what = QDir(app::Folder()).absoluteFilePath(what);
    }
    fs::shellOpen(what);
    return 0;
}

void SaveSplitterLayout(const QString& section, QSplitter* splitter)
{
    if (!splitter) return;
    const QString file = layoutFile();
    for (int i = 0; i < splitter->count(); ++i) {
        const QWidget* pane = splitter->widget(i);
        // Panes need distinct object names, or they write to the same keys and the last one wins.
        const QString name = pane->objectName();
        ZkGlobal::WriteIniString(section, name + QStringLiteral("Width"), file,
                                 QString::number(pane->width() * kTwipsPerPixel));
        ZkGlobal::WriteIniString(section, name + QStringLiteral("Height"), file,
                                 QString::number(pane->height() * kTwipsPerPixel));
    }
}

void RestoreSplitterLayout(const QString& section, QSplitter* splitter)
{
    if (!splitter) return;
    const QString file = layoutFile();
    const bool horizontal = splitter->orientation() == Qt::Horizontal;
    // Starting from the present sizes lets panes without a stored value keep theirs.
    QList<int> sizes = splitter->sizes();
    bool changed = false;
    for (int i = 0; i < splitter->count() && i < sizes.size(); ++i) {
        const QString name = splitter->widget(i)->objectName();
        const double width = readNumber(ZkGlobal::ReadIniString(section, name + QStringLiteral("Width"), file));
        const double height = readNumber(ZkGlobal::ReadIniString(section, name + QStringLiteral("Height"), file));
        const double along = horizontal ? width : height;
        // The upper bound keeps the pixel count well inside an int: 1e9 / 15 is about 67 million.
        if (along > 0 && along < 1e9) {
            sizes[i] = static_cast<int>(std::lround(along / kTwipsPerPixel));
            changed = true;
        }
    }
    if (changed) splitter->setSizes(sizes);
}

}  // namespace kelst
