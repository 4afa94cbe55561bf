/*
 * Builds the requests behind the folder, open and save dialogs and hands each to
 * ui::ShowFileDialog, returning the text it gives. The folder functions all go through
 * folderDialog and differ in title, start folder and two style flags. Open and save fill a blank
 * title or start folder in the caller's own strings before building the request. The PDF question
 * runs the save dialog from a folder kept in UserSettings.ini and stores the folder of the answer
 * for the next call.
 */
#include "common/file_dialogs.h"

#include "common/app_folder.h"
#include "fs/path.h"
#include "ui/file_dialog.h"

#include <QCoreApplication>
#include <QSettings>

namespace {

using Request = ui::FileDialogRequest;

const QString kFolderTitle = QStringLiteral("ﾌｫﾙﾀﾞを選択してください");

QString folderDialog(QWidget* owner, const QString& prompt, const QString& initialPath, bool statusLine, bool newStyle)
{
    Request r;
    r.kind = Request::Kind::Folder;
    r.title = prompt;
    r.initialSelection = initialPath;
    r.initialFolder = initialPath;
    r.statusLine = statusLine;
    r.newStyle = newStyle;
    return ui::ShowFileDialog(owner, r);
}

// The remembered PDF folder lives in the per-user settings, in the section named
// after the program and the key "PDF保存場所".
QString userSettingsFile() { return fs::join(app::Folder(), QStringLiteral("UserSettings.ini")); }

// The name becomes a section name in the settings file, so an empty one is replaced to keep the
// key inside a named section.
QString programName()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("kelst") : name;
}

QString loadPdfFolder()
{
    QSettings settings(userSettingsFile(), QSettings::IniFormat);
    return settings.value(programName() + QStringLiteral("/PDF保存場所")).toString();
}

void savePdfFolder(const QString& folder)
{
    QSettings settings(userSettingsFile(), QSettings::IniFormat);
    settings.setValue(programName() + QStringLiteral("/PDF保存場所"), folder);
}

}  // namespace

namespace ZkGlobal {

QString BrowseFolderFrom(QWidget* owner, const QString& prompt, const QString& initialPath, int newStyle)
{
    const QString shown = prompt.isEmpty() ? QStringLiteral("該当のﾌｫﾙﾀﾞを選択して下さい。") : prompt;
    return folderDialog(owner, shown, initialPath, true, newStyle != 0);
}

QString BrowseFolder(QWidget* owner, QString& title, const QString& initialPath)
{
    // title is the caller's string, so the default text is still in it after the call.
    if (title.isEmpty()) title = kFolderTitle;
    return folderDialog(owner, title, initialPath, false, false);
}

QString SelectFolder(QWidget* owner) { return folderDialog(owner, kFolderTitle, QString(), false, false); }

}  // namespace ZkGlobal

namespace DAV_EVI {

QString ShowOpenFileDialog(QWidget* owner, const QString& filter, QString& initialDir, QString& title)
{
    if (title.isEmpty()) title = QStringLiteral("ファイルを開く");
    // A folder of blanks counts as missing; the caller then finds the application folder in
    // initialDir.
    if (initialDir.trimmed().isEmpty()) initialDir = app::Folder();
    Request r;
    r.kind = Request::Kind::Open;
    r.title = title;
    r.initialFolder = initialDir;
    r.filter = filter;
    r.fileMustExist = true;
    return ui::ShowFileDialog(owner, r);
}

}  // namespace DAV_EVI

namespace MduFileOperation {

QString ShowSaveFileDialog(QWidget* owner, const QString& filter, QString& initialDir, QString& title,
                           const QString& defaultName)
{
    if (title.isEmpty()) title = QStringLiteral("ファイルを保存する");
    if (initialDir.trimmed().isEmpty()) initialDir = app::Folder();
    Request r;
    r.kind = Request::Kind::Save;
    r.title = title;
    r.initialFolder = initialDir;
    r.filter = filter;
    r.defaultName = defaultName;
    r.confirmOverwrite = true;
    return ui::ShowFileDialog(owner, r);
}

QString AskPdfFileName(QWidget* owner)
{
    // Caption and pattern are parted by a null character, added as a QChar because it would end a
    // plain string.
    const QString filter = QStringLiteral("PDFﾌｧｲﾙ (*.pdf)") + QChar(0) + QStringLiteral("*.PDF");
    QString folder = loadPdfFolder();
    QString title = QStringLiteral("PDF保存場所");
    const QString answer = ShowSaveFileDialog(owner, filter, folder, title, QStringLiteral("新しいﾌｧｲﾙ.pdf"));
    // An empty answer leaves the remembered folder as it was.
    if (answer.isEmpty()) return QString();
    const QString native = fs::toNative(answer);
    // Keeps everything up to and including the last separator: "C:\out\a.pdf" stores "C:\out\".
    savePdfFolder(native.left(native.lastIndexOf(fs::separator()) + 1));
    return answer;
}

}  // namespace MduFileOperation
