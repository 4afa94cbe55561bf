/*
 * Shows a folder, open or save dialog as described by a FileDialogRequest and returns the chosen
 * path, with an empty string for a cancel. ShowFileDialog records each request, then answers from
 * a queue in scripted mode or builds a QFileDialog. The queue and the record live in one static
 * object that the script functions fill, read and clear.
 */
#include "platform/ui/file_dialog.h"

#include "platform/ui/message.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QWidget>

#include <deque>

namespace ui {

namespace {

struct DialogScript {
    std::deque<QString> answers;
    std::vector<FileDialogRequest> shown;
};

DialogScript& dialogState()
{
    static DialogScript s;
    return s;
}

// Without an owner the active window becomes the parent. The path comes back with native
// separators, whereas a scripted answer is returned just as it was queued.
QString showReal(QWidget* owner, const FileDialogRequest& r)
{
    QFileDialog dlg(owner ? owner : QApplication::activeWindow(), r.title, r.initialFolder);
    switch (r.kind) {
    case FileDialogRequest::Kind::Folder:
        dlg.setFileMode(QFileDialog::Directory);
        dlg.setOption(QFileDialog::ShowDirsOnly, true);
        if (!r.initialSelection.isEmpty()) {
            // Replaces the initialFolder given to the constructor, so a preselected folder wins
            // over it.
            dlg.setDirectory(r.initialSelection);
            dlg.selectFile(r.initialSelection);
        }
        if (r.statusLine) {
            // A line under the dialog shows the path of the folder selected.
            dlg.setOption(QFileDialog::DontUseNativeDialog, true);
            // The label goes into the grid of Qt's own dialog, which is why the native one is
            // turned off. If the layout is not a grid, the dialog simply appears without the line.
            if (auto* grid = qobject_cast<QGridLayout*>(dlg.layout())) {
                auto* status = new QLabel(QDir::toNativeSeparators(r.initialSelection), &dlg);
                // Adds a new last row; the column span of -1 stretches the label to the right
                // edge.
                grid->addWidget(status, grid->rowCount(), 0, 1, -1);
                const auto show = [status](const QString& p) {
                    if (!p.isEmpty()) status->setText(QDir::toNativeSeparators(p));
                };
                // Passing status as the context object ends the connection when the label is
                // destroyed with the dialog.
                QObject::connect(&dlg, &QFileDialog::currentChanged, status, show);
                QObject::connect(&dlg, &QFileDialog::directoryEntered, status, show);
            }
        }
        break;
    case FileDialogRequest::Kind::Open:
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setFileMode(r.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        if (!r.defaultName.isEmpty()) dlg.selectFile(r.defaultName);
        break;
    case FileDialogRequest::Kind::Save:
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        dlg.setOption(QFileDialog::DontConfirmOverwrite, !r.confirmOverwrite);
        if (!r.defaultName.isEmpty()) dlg.selectFile(r.defaultName);
        break;
    }
    if (r.kind != FileDialogRequest::Kind::Folder) {
        const QStringList filters = NameFilters(r.filter);
        if (!filters.isEmpty()) {
            dlg.setNameFilters(filters);
            if (r.filterIndex >= 1 && r.filterIndex <= filters.size()) dlg.selectNameFilter(filters[r.filterIndex - 1]);
        }
    }
    if (dlg.exec() != QDialog::Accepted) return QString();
    const QStringList chosen = dlg.selectedFiles();
    return chosen.isEmpty() ? QString() : QDir::toNativeSeparators(chosen.first());
}

}  // namespace

QStringList NameFilters(const QString& filter)
{
    QString normalized = filter;
    normalized.replace(QChar(0), u'|');
    // A list ending in two NULs splits into empty parts at the end. They are removed below, as
    // they would otherwise form a pair of their own and add an entry " ()".
    QStringList parts = normalized.split(u'|');
    while (!parts.isEmpty() && parts.last().isEmpty()) parts.removeLast();
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
            // Adds the pattern as written, in lower case and in upper case, so that a
            // case-sensitive match finds these spellings too. Duplicates are skipped: "*.*"
            // appears once.
            for (const QString& v : {p.trimmed(), p.trimmed().toLower(), p.trimmed().toUpper()})
                if (!patterns.contains(v)) patterns << v;
        }
        QString description = parts[i];
        // A description that already names its patterns in brackets keeps only the
        // words before them; the dialog shows the real patterns.
        const qsizetype open = description.lastIndexOf(u'(');
        // open > 0 keeps a description that consists only of a bracketed part, which would
        // otherwise become empty.
        if (open > 0 && description.endsWith(u')')) description = description.left(open).trimmed();
        out << description + QStringLiteral(" (") + patterns.join(u' ') + u')';
    }
    return out;
}

QString ShowFileDialog(QWidget* owner, const FileDialogRequest& request)
{
    DialogScript& s = dialogState();
    if (script::enabled()) {
        s.shown.push_back(request);
        // An empty queue acts as a cancel, so a script without answers does not wait for a user.
        if (s.answers.empty()) return QString();
        const QString answer = s.answers.front();
        s.answers.pop_front();
        return answer;
    }
    s.shown.push_back(request);
    return showReal(owner, request);
}

namespace script {
void answerPath(const QString& path) { dialogState().answers.push_back(path); }
// An empty string is what ShowFileDialog returns for a cancel, so queuing an empty path through
// answerPath has the same effect.
void cancelDialog() { dialogState().answers.push_back(QString()); }
// Refers to the live record: later dialogs add to it and resetDialogs empties it.
const std::vector<FileDialogRequest>& dialogs() { return dialogState().shown; }
void resetDialogs()
{
    dialogState().answers.clear();
    dialogState().shown.clear();
}
}  // namespace script

}  // namespace ui
