#pragma once
// The folder, open and save dialogs through which windows ask the user for a path.
// Each returns the chosen path, or "" when the user cancels; none shows a message.

#include <QString>

class QWidget;

namespace ZkGlobal {

// A folder dialog opening on initialPath, with a status line showing the selected
// path; prompt "" gives "該当のﾌｫﾙﾀﾞを選択して下さい。"; newStyle non-zero gives the
// resizable dialog.
QString BrowseFolderFrom(QWidget* owner, const QString& prompt, const QString& initialPath, int newStyle);

// A folder dialog with title as its prompt ("ﾌｫﾙﾀﾞを選択してください" when empty, and
// handed back so), opening on initialPath when one is given.
QString BrowseFolder(QWidget* owner, QString& title, const QString& initialPath);

// A folder dialog titled "ﾌｫﾙﾀﾞを選択してください".
QString SelectFolder(QWidget* owner);

}  // namespace ZkGlobal

namespace DAV_EVI {

// An open dialog for an existing file. An empty title becomes "ファイルを開く" and a
// blank initialDir the application folder, in the caller's variables too.
QString ShowOpenFileDialog(QWidget* owner, const QString& filter, QString& initialDir, QString& title);

}  // namespace DAV_EVI

namespace MduFileOperation {

// A save dialog offering defaultName, asking before an existing file is replaced.
// An empty title becomes "ファイルを保存する" and a blank initialDir the
// application folder, in the caller's variables too.
QString ShowSaveFileDialog(QWidget* owner, const QString& filter, QString& initialDir, QString& title,
                           const QString& defaultName);

// Asks where a PDF goes: a save dialog titled "PDF保存場所" offering
// "新しいﾌｧｲﾙ.pdf" in the folder of the last PDF chosen (the application folder the
// first time); a confirmed answer's folder is remembered for the next time.
QString AskPdfFileName(QWidget* owner);
// Asks where the PDF of a print job goes; a chosen file becomes the job's output
// (PdfOutputPath). False when the user cancelled; the output is then left as it was.
bool ChoosePdfOutput(QWidget* owner);

}  // namespace MduFileOperation
