#pragma once
// Small procedures that windows share: the fatal-error box that local error
// handlers show before they give up, line-break removal for line-oriented files,
// list and combo box helpers, focus moves that never fail, and centring a window.

#include "platform/vb/error.h"
#include "platform/vb/variant.h"

#include <QString>

class QComboBox;
class QListWidget;
class QWidget;

namespace ZkGlobal {

// The box titled "致命的ｴﾗｰ" with the error's number and description, an
// exclamation icon and OK; returns when the user closed it. A full disk where a run
// writes (MduFileOperation::WritingInto) is said as such instead, with its sizes; a
// file its folder or its own state refuses (FileStateText) is said as that, the
// place named with what the user can do, never as a fault to report to the maker.
// Within one act of the user (ui::CurrentAct) a file that cannot be opened, read or
// written is told of once: a failure that names a file whose fault the act has told
// (the same file failing again, or a read given up for it) shows nothing. The next
// act tells it again.
void ShowFatalError(const vb::Error& error);
void ShowFatalError(long number, const QString& description);

// The rule of that box for a box of a window's own about a failure: false when the
// failure names a file whose fault the act going on has told; else true, and a fault
// of a file (jet::LastFileFault) is noted as told for the rest of the act.
bool TellInThisAct(long number, const QString& description);

// While one lives, a fault of a file (jet::LastFileFault) is not shown but noted as
// told: a save made on the way out whose file refuses it is said once, by the question
// whether to go on without it, which names the cause. Any other failure is shown.
class FileFaultsToTheQuestion {
public:
    FileFaultsToTheQuestion();
    ~FileFaultsToTheQuestion();
    FileFaultsToTheQuestion(const FileFaultsToTheQuestion&) = delete;
    FileFaultsToTheQuestion& operator=(const FileFaultsToTheQuestion&) = delete;
};
// Whether a file's fault goes to that question now.
bool FileFaultsGoToTheQuestion();

// The text of that box (every line ended by CR LF).
QString FatalErrorText(long number, const QString& description);

// Where a file could not be made or written for the state of the user's folder or
// file (3051 or 3027 for a file whose folder takes no new file, jet::FolderRefusesWriting:
// without the right to write, a medium mounted read-only; 3027 for a file made
// read-only in a folder that takes writing): why, the place and what the user can do,
// every line ended by CR LF. "" for any other failure, or where file is "".
QString FileStateText(long number, const QString& file);

// Replaces a value that is neither "", Null nor Empty by its text without CR LF
// pairs; returns the value after the change.
vb::Variant RemoveLineBreaks(vb::Variant& value);

// Closes the window when it is one of the open top-level windows; never fails.
void UnloadForm(QWidget* form);

// Selection by item data (the leading number of valueText) and by exact text; the
// selection is cleared first, so a failed search leaves nothing selected. Item data
// is kept in Qt::UserRole.
void SelectComboByItemData(QComboBox* box, const QString& valueText);
void SelectComboByText(QComboBox* box, const QString& text);

// Item data and text of the selected item; 0 and "" when nothing is selected.
qint32 GetComboItemData(const QComboBox* box);
qint32 GetComboItemData(const QListWidget* box);
QString GetComboText(const QComboBox* box);
QString GetComboText(const QListWidget* box);

// Focus moves that ignore every failure (hidden, disabled, not yet shown).
void FocusFormControl(QWidget* form, QWidget* control);
void SafeSetFocus(QWidget* control);

// The two option lists of the find dialog: "上へ"(0), "下へ"(1) and "現在の列"(0), "全体"(1).
void FillSearchDirectionCombo(QComboBox* box);
void FillSearchScopeCombo(QComboBox* box);

// Puts the window in the middle of the whole screen (not the work area); a window
// larger than the screen gets a negative position.
void CenterForm(QWidget* form);

}  // namespace ZkGlobal
