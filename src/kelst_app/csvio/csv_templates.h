#pragma once
// Column templates of the CSV windows (CsvMappingTemplate): one INI file
// "<name>.ini" per template in a folder of the application folder, whose one section,
// named like the file, holds a line "<row>=<value>" per row of the window's grid.
// The import keeps its templates in CsvTemplate/Imp, the export in CsvTemplate/Exp.
//
// A name comes from the user's typing or from a file copied in: it becomes a file
// name, so one that could reach outside the folder or name several files is refused
// before any file is touched.

#include <QString>
#include <QStringList>

#include <vector>

namespace csvio {

enum class TemplateKind { Import, Export };

// The folder of the kind's templates, <application folder>/CsvTemplate/Imp or /Exp.
QString TemplateFolder(TemplateKind kind);

// "CSVデータ取込直前内容" and "CSVデータ出力直前内容": the window's state at its last close.
QString AutoTemplateName(TemplateKind kind);

// False for a name that is blank, holds a path separator, "..", a wildcard, a
// character file names or INI sections cannot hold (: " < > | [ ]) or a control
// character.
bool IsUsableTemplateName(const QString& name);
// The message shown when a name is refused.
QString UnusableNameMessage();

// Creates the folder when missing and lists its entries (files of any kind and
// sub-folders) without "." and "..", each without the text from its last "." on, in
// the order of the listing.
QStringList ListTemplates(const QString& folder);

// The path of the template's file.
QString TemplatePath(const QString& folder, const QString& name);

// One line of a template: the row and its value as written.
struct TemplateLine {
    int row = 0;
    QString value;
};
// The lines of the template's section in file order. Lines without "=" or whose row
// is not a whole number of 1 or more are left out. Empty when the file or section is
// missing or empty, or the name is not usable.
std::vector<TemplateLine> ReadTemplate(const QString& folder, const QString& name);

// Writes the section as the lines "1=<values[0]>", "2=<values[1]>" …, replacing what
// the section held; other sections stay. False when the name is not usable or the
// file cannot be written.
bool WriteTemplate(const QString& folder, const QString& name, const QStringList& values);

// Removes the one file <name>.ini; false when the name is not usable or nothing was
// removed.
bool DeleteTemplate(const QString& folder, const QString& name);

// The file a copy of a settings file into folder under the file name nameOrFile
// replaces, if one stands there: the caller asks the one question of a file lost for
// good about it (kelst::MayReplaceWithoutTrash) before the copy.
QString TemplateCopyTarget(const QString& folder, const QString& nameOrFile);

// Copies <name>.ini of the folder to <name>.ini in destinationFolder, replacing a
// file there (which goes to the trash first, where one takes it); false when it was
// not copied.
bool CopyTemplateOut(const QString& folder, const QString& name, const QString& destinationFolder);

// Copies the file into the folder under its own file name, replacing a template of
// that name (which goes to the trash first, where one takes it); the template's name (the file name without its extension), or "" when
// the name is not usable or the copy failed.
QString CopyTemplateIn(const QString& folder, const QString& sourceFile);

}  // namespace csvio
