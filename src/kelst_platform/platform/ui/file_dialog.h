#pragma once
// Folder, open and save dialogs. In tests the answers are scripted: each dialog
// takes the next queued answer (a path, or a cancel; with none queued it is
// cancelled) and every dialog asked for is recorded with its request.

#include <QString>
#include <QStringList>

#include <vector>

class QWidget;

namespace ui {

struct FileDialogRequest {
    enum class Kind { Folder, Open, Save };
    Kind kind = Kind::Open;
    QString title;             // the window title, or the prompt above a folder tree
    QString initialFolder;     // where the dialog opens; "" leaves it to the platform
    QString initialSelection;  // folder dialogs: the folder selected at the start
    QString filter;            // pairs of a description and a pattern, separated by NUL or "|"
    QString defaultName;       // open and save dialogs: the name offered
    int filterIndex = 1;       // the filter pair selected at the start, from 1
    bool fileMustExist = false;
    bool confirmOverwrite = false;
    bool statusLine = false;  // folder dialogs: show the selected path
    bool newStyle = false;    // folder dialogs: the resizable style with a new-folder button
};

// Shows the dialog modally over owner (the active window when null); the chosen
// path, or "" when the user cancels.
QString ShowFileDialog(QWidget* owner, const FileDialogRequest& request);

// The filter as name filters of the dialog: "description (patterns)" per pair.
// Every pattern is offered in its lower- and upper-case spelling too, so that a
// filter for "*.PDF" also shows "report.pdf".
QStringList NameFilters(const QString& filter);

namespace script {
// The next dialog returns path (an empty path is a cancel).
void answerPath(const QString& path);
// The next dialog is cancelled.
void cancelDialog();
// Every dialog asked for, in order.
const std::vector<FileDialogRequest>& dialogs();
// Clears answers and record (called by script::reset).
void resetDialogs();
}  // namespace script

}  // namespace ui
