/*
 * Reads, writes, lists, deletes and copies the CSV windows' column templates as INI files, keeping
 * no state between calls: the caller passes the folder and the name each time. TemplatePath and
 * TemplateCopyTarget only build paths and check nothing, so the functions that read, write, delete
 * or copy test the name with IsUsableTemplateName first. What WriteTemplate stores as numbered
 * entries, ReadTemplate turns back into rows.
 */
#include "platform/outside_headers.h"

#include "csvio/csv_templates.h"

#include "common/app_folder.h"
#include "common/file_operations.h"
#include "common/paths.h"
#include "common/settings_files.h"
#include "platform/fs/files.h"
#include "platform/fs/path.h"
#include "platform/fs/trash_trial.h"
#include "platform/vb/conversion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace csvio {

// The result has no trailing backslash and is not resolved yet; the functions taking a folder add
// the one and do the other themselves.
QString TemplateFolder(TemplateKind kind)
{
    return ZkGlobal::AddTrailingBackslash(app::Folder()) + app::kCsvTemplateFolderName +
           (kind == TemplateKind::Import ? QStringLiteral("\\Imp") : QStringLiteral("\\Exp"));
}

QString AutoTemplateName(TemplateKind kind)
{
    return kind == TemplateKind::Import ? QStringLiteral("CSVデータ取込直前内容")
                                        : QStringLiteral("CSVデータ出力直前内容");
}

bool IsUsableTemplateName(const QString& name)
{
    // Two dots are refused anywhere, so "a..b" fails as well, while a single dot as in "a.b"
    // passes.
    if (vb::Trim(name).isEmpty() || name.contains(QStringLiteral(".."))) return false;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
        switch (c.unicode()) {
        case u'\\':
        case u'/':
        case u':':
        case u'*':
        case u'?':
        case u'"':
        case u'<':
        case u'>':
        case u'|':
        case u'[':
        case u']': return false;
        default: break;
        }
    }
    return true;
}

// The characters named in this text repeat the switch in IsUsableTemplateName, so a change to one
// needs the other. Blank names and control characters are refused too, though the text does not
// name them.
QString UnusableNameMessage()
{
    return QStringLiteral("設定リスト名に使用できない文字（\\ / : * ? \" < > | [ ] や ..）が含まれています。");
}

QStringList ListTemplates(const QString& folder)
{
    const QString native = fs::resolve(folder);
    if (ZkGlobal::FolderExists(native) != -1) ZkGlobal::CreateFolderTree(native);
    QStringList names;
    const QStringList entries =
        QDir(native).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    // Entries that differ only in their extension give the same name twice, and a listed name need
    // not have an .ini file behind it.
    for (const QString& e : entries) names << MduFileOperation::RemoveExtension(e);
    return names;
}

QString TemplatePath(const QString& folder, const QString& name)
{
    return fs::resolve(ZkGlobal::AddTrailingBackslash(folder) + name + QStringLiteral(".ini"));
}

std::vector<TemplateLine> ReadTemplate(const QString& folder, const QString& name)
{
    std::vector<TemplateLine> lines;
    if (!IsUsableTemplateName(name)) return lines;
    // The name serves as section and as file name, so a file renamed by hand without its section
    // reads as empty.
    const QString text = ZkGlobal::ReadIniSection(name, TemplatePath(folder, name));
    if (vb::Trim(text).isEmpty()) return lines;
    for (const QString& entry : text.split(QChar(0))) {
        const QStringList parts = entry.split(u'=');
        // An entry without "=", such as the empty piece after a closing NUL, has only one part and
        // is dropped here.
        if (parts.size() < 2) continue;
        bool whole = false;
        const int row = vb::Trim(parts[0]).toInt(&whole);
        if (!whole || row < 1) continue;
        lines.push_back({row, parts[1]});
    }
    return lines;
}

bool WriteTemplate(const QString& folder, const QString& name, const QStringList& values)
{
    if (!IsUsableTemplateName(name)) return false;
    ZkGlobal::CreateFolderTree(fs::resolve(folder));
    QString entries;
    for (int r = 0; r < values.size(); ++r) {
        if (r > 0) entries += QChar(0);
        // Rows count from 1 and entries are parted by NUL: the values "5", "" and "7" become
        // "1=5", "2=" and "3=7". An empty value keeps its entry, so ReadTemplate gives row 2 back
        // as empty.
        entries += QString::number(r + 1) + u'=' + values[r];
    }
    const QString path = TemplatePath(folder, name);
    ZkGlobal::WriteIniSection(name, path, entries);
    return QFileInfo::exists(path);
}

bool DeleteTemplate(const QString& folder, const QString& name)
{
    if (!IsUsableTemplateName(name)) return false;
    const QString path = TemplatePath(folder, name);
    // The one file, never a pattern: a name with wildcards names nothing else.
    return QFileInfo(path).isFile() && QFile::remove(path);
}

namespace {

// A settings file of the same name there goes to the trash first, as every
// replacement of the user's files keeps what it replaces; where no trash takes it,
// the caller asked whether it may go for good (TemplateCopyTarget).
bool copyKeepingTheOld(const QString& source, const QString& target)
{
    return fs::copyFile(source, target, fs::replacedOldFor(target)) == fs::FileError::None;
}

}  // namespace

QString TemplateCopyTarget(const QString& folder, const QString& nameOrFile)
{
    return fs::resolve(ZkGlobal::AddTrailingBackslash(folder) + nameOrFile);
}

bool CopyTemplateOut(const QString& folder, const QString& name, const QString& destinationFolder)
{
    if (!IsUsableTemplateName(name) || vb::Trim(destinationFolder).isEmpty()) return false;
    const QString source = TemplatePath(folder, name);
    const QString target = TemplateCopyTarget(destinationFolder, name + QStringLiteral(".ini"));
    // This has to come before the comparison below: canonicalFilePath is empty for a file that
    // does not exist, so two missing files would count as the same one.
    if (!QFileInfo(source).isFile()) return false;
    // Canonical paths also match through links. A file copied onto itself would be cleared away as
    // the old target before it could be read.
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(target).canonicalFilePath()) return false;
    return copyKeepingTheOld(source, target);
}

QString CopyTemplateIn(const QString& folder, const QString& sourceFile)
{
    const QString fileName = MduFileOperation::GetFileName(sourceFile);
    const QString name = MduFileOperation::RemoveExtension(fileName);
    // Both forms are tested because each catches what the other lets through: ".ini" leaves a
    // blank name, while "a..ini" leaves the usable name "a." but holds two dots itself.
    if (!IsUsableTemplateName(name) || !IsUsableTemplateName(fileName)) return QString();
    const QString source = fs::resolve(sourceFile);
    if (!QFileInfo(source).isFile()) return QString();
    ZkGlobal::CreateFolderTree(fs::resolve(folder));
    const QString target = TemplateCopyTarget(folder, fileName);
    // Only a file of the template folder itself, never a path the name could lead to.
    if (QFileInfo(target).absolutePath() != QFileInfo(fs::resolve(folder)).absoluteFilePath()) return QString();
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(target).canonicalFilePath()) return QString();
    return copyKeepingTheOld(source, target) ? name : QString();
}

}  // namespace csvio
