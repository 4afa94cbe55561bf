/*
 * Copies the control's fields into a request, runs it through ShowFileDialog and stores the chosen
 * path back in FileName, for opening and saving alike.
 */
#include "platform/outside_headers.h"

#include "platform/ui/common_dialog.h"

#include "platform/ui/file_dialog.h"
#include "platform/vb/error.h"

namespace ui {

void CommonDialog::ShowSave() { show(true); }
void CommonDialog::ShowOpen() { show(false); }

void CommonDialog::show(bool save)
{
    FileDialogRequest request;
    request.kind = save ? FileDialogRequest::Kind::Save : FileDialogRequest::Kind::Open;
    request.title = DialogTitle;
    request.filter = Filter;
    request.filterIndex = FilterIndex;
    request.defaultName = FileName;
    request.fileMustExist = !save;
    // The caller asks about replacing a file itself.
    request.confirmOverwrite = false;
    const QString chosen = ShowFileDialog(owner_, request);
    if (chosen.isEmpty()) {
        if (CancelError) throw vb::Error(kCancelError, QStringLiteral("Cancel was selected."));
        return;
    }
    // This path is also the defaultName of the next call, unless the caller changes FileName in
    // between.
    FileName = chosen;
}

}  // namespace ui
