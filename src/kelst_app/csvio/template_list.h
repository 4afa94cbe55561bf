#pragma once
// The settings list ("設定リスト") of the windows that keep column templates: filling
// the list from the template folder, what choosing a template asks before it is
// read, saving and deleting with their messages, and copying a template out to a
// folder or a file in.

#include "csvio/csv_templates.h"

#include <QString>
#include <QStringList>

class QComboBox;
class QWidget;

namespace csvio {

// Empties the list and adds the folder's templates (item data 1, 2 …) with nothing
// selected; the names added.
QStringList FillTemplateList(QComboBox* list, const QString& folder);

// What a choice of `name` in the list calls for, while `loaded` names the template
// the window holds ("" for none).
enum class TemplateChoice {
    Nothing,   // a blank name, the loaded one, or "No" (loaded then names the choice)
    Read,      // read the template
    Reselect,  // "Cancel": the loaded template is to be selected again
};
// Asks "現在のデータを破棄して読み込みますか？" when another template is loaded.
TemplateChoice ChooseTemplate(const QString& name, QString& loaded);

// Why a template file is not one to read: another code page, or more than a settings
// file can be (a link to a device that never ends among them), said naming the file;
// "" when it may be read. Read within the settings files' bound.
QString TemplateFileRefusal(const QString& file);

// Deletes (mode 1) or saves (mode 2) the template of the folder with the messages
// of a blank name, a name a file cannot have, and of the automatic template, which
// is never deleted. values: the lines a save writes. False when nothing was done.
bool SaveOrDeleteTemplateFile(int mode, const QString& folder, const QString& name, const QString& automaticName,
                              const QStringList& values);

// "設定出力" (index 3) copies the listed template into a folder the user picks;
// "設定取込" (index 8) copies a file the user picks into the template folder. The
// name to select afterwards, or "" when nothing was copied (cancelled, or reported).
QString CopyTemplateFile(QWidget* owner, int index, const QString& folder, const QString& listedName);

}  // namespace csvio
