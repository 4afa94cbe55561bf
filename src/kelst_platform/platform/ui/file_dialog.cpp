/*
 * Turns a FileDialogRequest into a chosen path, from a queue of scripted answers or from a real
 * QFileDialog. ShowFileDialog records the request first in either case, then takes the front
 * answer while scripting is enabled or hands over to showReal. showReal sets the dialog up by
 * kind, gives it the filters NameFilters builds and runs it modally, with widenForJapanese
 * adjusting the widths once its event loop runs. The queue and the record live in one
 * function-local static, which the script functions share.
 */
#include "platform/outside_headers.h"

#include "platform/ui/file_dialog.h"

#include "platform/ui/message.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <QWidget>

#include <algorithm>
#include <deque>

namespace ui {

namespace {

// An empty string in answers stands for a cancel. The record in shown grows with real dialogs too,
// until resetDialogs clears it.
struct DialogScript {
    std::deque<QString> answers;
    std::vector<FileDialogRequest> shown;
};

DialogScript& dialogState()
{
    static DialogScript s;
    return s;
}

// Qt's own dialog sizes its side bar and its type column for Latin words; the
// Japanese ones ("コンピュータ", "フォルダー") would be cut. Widen both once shown.
void widenForJapanese(QFileDialog& dlg)
{
    // These are object names inside Qt's own dialog; where a child is missing the lookup gives
    // null and its step is skipped.
    auto* splitter = dlg.findChild<QSplitter*>(QStringLiteral("splitter"));
    auto* sidebar = dlg.findChild<QListView*>(QStringLiteral("sidebar"));
    if (splitter && sidebar && splitter->count() >= 2) {
        const int wanted = sidebar->sizeHintForColumn(0) + 2 * sidebar->frameWidth() +
                           sidebar->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8;
        QList<int> sizes = splitter->sizes();
        if (sizes[0] < wanted) {
            const int total = sizes[0] + sizes[1];
            // The side bar gets at most half of the two panes: with sizes 100 and 500 and 400
            // wanted, both end at 300. Their sum stays the same.
            sizes[0] = std::min(wanted, total / 2);
            sizes[1] = total - sizes[0];
            splitter->setSizes(sizes);
        }
    }
    if (auto* list = dlg.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = list->header();
        const QFontMetrics fm(list->font());
        constexpr int typeColumn = 2;
        if (header->count() > typeColumn) {
            // The same context and source text that MissingTexts in language.cpp answers, so the
            // width measured is that of the translated word.
            const QString widest = QCoreApplication::translate("QAbstractFileIconProvider", "Folder");
            const int wanted =
                std::max(fm.horizontalAdvance(widest), header->sectionSizeHint(typeColumn)) + 2 * fm.averageCharWidth();
            if (header->sectionSize(typeColumn) < wanted) header->resizeSection(typeColumn, wanted);
        }
        // The date column keeps its whole text: the name column gives up room first,
        // then the dialog grows.
        constexpr int dateColumn = 3;
        if (header->count() > dateColumn) {
            const int dateWanted = fm.horizontalAdvance(QStringLiteral("0000/00/00 00:00")) + 2 * fm.averageCharWidth();
            if (header->sectionSize(dateColumn) < dateWanted) header->resizeSection(dateColumn, dateWanted);
            int used = 0;
            for (int c = 0; c < header->count(); ++c)
                if (!header->isSectionHidden(c)) used += header->sectionSize(c);
            int excess = used - list->viewport()->width();
            if (excess > 0) {
                const int minName = 12 * fm.averageCharWidth();
                // With an excess of 100, a name column of 150 and minName 96, the column gives 54
                // and the dialog grows by the other 46. A column already narrower than minName
                // gives nothing.
                const int give = std::clamp(header->sectionSize(0) - minName, 0, excess);
                header->resizeSection(0, header->sectionSize(0) - give);
                excess -= give;
            }
            if (excess > 0) dlg.resize(dlg.width() + excess, dlg.height());
        }
    }
}

QString showReal(QWidget* owner, const FileDialogRequest& r)
{
    QFileDialog dlg(owner ? owner : QApplication::activeWindow(), r.title, r.initialFolder);
    switch (r.kind) {
    case FileDialogRequest::Kind::Folder:
        dlg.setFileMode(QFileDialog::Directory);
        dlg.setOption(QFileDialog::ShowDirsOnly, true);
        if (!r.initialSelection.isEmpty()) {
            // Replaces the initialFolder handed to the constructor, so a start selection wins over
            // it.
            dlg.setDirectory(r.initialSelection);
            dlg.selectFile(r.initialSelection);
        }
        if (r.statusLine) {
            // A line under the dialog shows the path of the folder selected.
            dlg.setOption(QFileDialog::DontUseNativeDialog, true);
            // The native dialog has to be off before this: the label needs the grid layout of Qt's
            // own widget dialog. With any other layout the line is left out.
            if (auto* grid = qobject_cast<QGridLayout*>(dlg.layout())) {
                auto* status = new QLabel(QDir::toNativeSeparators(r.initialSelection), &dlg);
                grid->addWidget(status, grid->rowCount(), 0, 1, -1);
                const auto show = [status](const QString& p) {
                    if (!p.isEmpty()) status->setText(QDir::toNativeSeparators(p));
                };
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
            // filterIndex counts from 1 and the list from 0, so 2 picks filters[1]. A value out of
            // range, such as 0, leaves the dialog's own choice.
            if (r.filterIndex >= 1 && r.filterIndex <= filters.size()) dlg.selectNameFilter(filters[r.filterIndex - 1]);
        }
    }
    // The zero timer fires inside exec's event loop, since the widths can only be measured and
    // changed sensibly once the dialog is up.
    QTimer::singleShot(0, &dlg, [&dlg] { widenForJapanese(dlg); });
    if (dlg.exec() != QDialog::Accepted) return QString();
    const QStringList chosen = dlg.selectedFiles();
    return chosen.isEmpty() ? QString() : QDir::toNativeSeparators(chosen.first());
}

}  // namespace

QStringList NameFilters(const QString& filter)
{
    QString normalized = filter;
    normalized.replace(QChar(0), u'|');
    // A filter that ends in separators, such as "Text|*.txt||", leaves two empty parts at the end;
    // unless removed they would form an empty pair.
    QStringList parts = normalized.split(u'|');
    while (!parts.isEmpty() && parts.last().isEmpty()) parts.removeLast();
    QStringList out;
    // Traced: "Images (*.jpg)|*.jpg;*.PNG" becomes "Images (*.jpg *.JPG *.PNG *.png)". A last
    // description without a pattern is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
            for (const QString& v : {p.trimmed(), p.trimmed().toLower(), p.trimmed().toUpper()})
                if (!patterns.contains(v)) patterns << v;
        }
        QString description = parts[i];
        // A description that already names its patterns in brackets keeps only the
        // words before them; the dialog shows the real patterns.
        const qsizetype open = description.lastIndexOf(u'(');
        // The test for more than 0 keeps a description that is nothing but brackets, which would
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
void cancelDialog() { dialogState().answers.push_back(QString()); }
// Refers to the live record: later dialogs and resetDialogs show through it, so copy what must
// outlast them.
const std::vector<FileDialogRequest>& dialogs() { return dialogState().shown; }
void resetDialogs()
{
    dialogState().answers.clear();
    dialogState().shown.clear();
}
}  // namespace script

}  // namespace ui
