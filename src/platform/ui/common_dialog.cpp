/*
 * Runs an open or save dialog from the fields of a CommonDialog and puts the chosen path back into
 * FileName. Both entry points lead to show, which takes its answer from a queue in scripted mode
 * and from a QFileDialog otherwise. Either way a cancel is an empty optional, handled in one place
 * at the end. The queue and the record of requests are static, so all CommonDialog objects share
 * them.
 */
#include "ui/common_dialog.h"

#include "ui/message.h"
#include "vb/error.h"

#include <QApplication>
#include <QFileDialog>
#include <QStringList>

#include <deque>
#include <optional>

namespace ui {

namespace {
struct DialogScript {
    std::deque<std::optional<QString>> answers;  // nullopt: cancel
    std::vector<CommonDialog::Asked> asked;
};
DialogScript& scriptState()
{
    static DialogScript s;
    return s;
}

// "text|pattern|text|pattern" as the file dialog's filter list.
QStringList qtFilters(const QString& filter)
{
    QStringList out;
    const QStringList parts = filter.split(u'|');
    // Stops before a last text that has no pattern. "Text|*.txt;*.csv|All|*.*" becomes "Text
    // (*.txt *.csv)" and "All (*)"; an empty filter gives an empty list.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString pattern = parts[i + 1];
        pattern.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        pattern.replace(u';', u' ');
        out << parts[i] + QStringLiteral(" (") + pattern + u')';
    }
    return out;
}
}  // namespace

void CommonDialog::scriptAnswer(const QString& path) { scriptState().answers.emplace_back(path); }
void CommonDialog::scriptCancel() { scriptState().answers.emplace_back(std::nullopt); }
void CommonDialog::scriptReset()
{
    scriptState().answers.clear();
    scriptState().asked.clear();
}
const std::vector<CommonDialog::Asked>& CommonDialog::scriptAsked() { return scriptState().asked; }

void CommonDialog::ShowSave() { show(true); }
void CommonDialog::ShowOpen() { show(false); }

void CommonDialog::show(bool save)
{
    std::optional<QString> chosen;
    if (script::enabled()) {
        DialogScript& s = scriptState();
        // Recorded before FileName is overwritten, so the record holds the name proposed by the
        // caller. With no answer queued, the request counts as cancelled.
        s.asked.push_back({save, FileName, Filter});
        if (!s.answers.empty()) {
            chosen = s.answers.front();
            s.answers.pop_front();
        }
    } else {
        const QStringList filters = qtFilters(Filter);
        QFileDialog dlg(owner_ ? owner_ : QApplication::activeWindow(), DialogTitle, FileName);
        dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        // The caller asks about replacing a file itself.
        dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
        if (!filters.isEmpty()) {
            dlg.setNameFilters(filters);
            // FilterIndex counts from 1; a value outside the list leaves the dialog's own default.
            if (FilterIndex >= 1 && FilterIndex <= filters.size()) dlg.selectNameFilter(filters[FilterIndex - 1]);
        }
        if (!FileName.isEmpty()) dlg.selectFile(FileName);
        if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty()) chosen = dlg.selectedFiles().first();
    }
    // Reached by a rejected dialog, a queued cancel and an empty queue alike.
    if (!chosen) {
        if (CancelError) throw vb::Error(kCancelError, QStringLiteral("Cancel was selected."));
        return;
    }
    FileName = *chosen;
}

}  // namespace ui
