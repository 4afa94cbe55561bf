/*
 * Asks the user for folders and file names: each function fills a ui::FileDialogRequest, passes it
 * to ui::ShowFileDialog and hands back its answer unchanged. Empty titles and start folders get
 * defaults first; where they come in by non-const reference, the default is written into the
 * caller's variable. The PDF functions build on the save dialog, keeping the chosen folder as a
 * setting for the next call and the chosen name in the shared run state.
 */
#include "platform/outside_headers.h"

#include "common/file_dialogs.h"

#include "common/app_folder.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "platform/ui/file_dialog.h"
#include "platform/vb/conversion.h"

namespace {

using Request = ui::FileDialogRequest;

QString folderTitle() { return QStringLiteral("ﾌｫﾙﾀﾞを選択してください"); }

// initialPath serves both as the folder to start in and as the entry selected at first.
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

// The remembered PDF folder: a per-user value in the section named after the program.
constexpr kelst::StoredName kPdfKey = u"PDF保存場所";

}  // namespace

namespace ZkGlobal {

// An empty prompt gets the default text; any non-zero newStyle, -1 as well as 1, asks for the new
// style.
QString BrowseFolderFrom(QWidget* owner, const QString& prompt, const QString& initialPath, int newStyle)
{
    const QString shown = prompt.isEmpty() ? QStringLiteral("該当のﾌｫﾙﾀﾞを選択して下さい。") : prompt;
    return folderDialog(owner, shown, initialPath, true, newStyle != 0);
}

QString BrowseFolder(QWidget* owner, QString& title, const QString& initialPath)
{
    if (title.isEmpty()) title = folderTitle();
    return folderDialog(owner, title, initialPath, false, false);
}

QString SelectFolder(QWidget* owner) { return folderDialog(owner, folderTitle(), QString(), false, false); }

}  // namespace ZkGlobal

namespace DAV_EVI {

QString ShowOpenFileDialog(QWidget* owner, const QString& filter, QString& initialDir, QString& title)
{
    if (title.isEmpty()) title = QStringLiteral("ファイルを開く");
    // Trimmed for the test only, so a folder of nothing but blanks also falls back to the
    // application folder.
    if (vb::Trim(initialDir).isEmpty()) initialDir = app::Folder();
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
    if (vb::Trim(initialDir).isEmpty()) initialDir = app::Folder();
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
    const QString filter = QStringLiteral("PDFﾌｧｲﾙ (*.pdf)") + QChar(0) + QStringLiteral("*.PDF");
    // With nothing stored yet this is empty, and ShowSaveFileDialog then starts in the application
    // folder.
    QString folder = GetAppSetting(ApplicationName(), kPdfKey, QString());
    QString title = QStringLiteral("PDF保存場所");
    const QString answer = ShowSaveFileDialog(owner, filter, folder, title, QStringLiteral("新しいﾌｧｲﾙ.pdf"));
    // Leaving before the save keeps the remembered folder as it was when no name was chosen.
    if (answer.isEmpty()) return QString();
    // The folder part keeps its trailing separator.
    SaveAppSetting(ApplicationName(), kPdfKey, answer.left(answer.size() - GetFileNamePart(answer).size()));
    return answer;
}

bool ChoosePdfOutput(QWidget* owner)
{
    const QString file = AskPdfFileName(owner);
    // PdfOutputPath still holds its earlier value here, so callers must go by the false answer.
    if (file.isEmpty()) return false;
    kelst::State().PdfOutputPath = file;
    return true;
}

}  // namespace MduFileOperation
