#pragma once
// What a run over several files of a data file leaves behind: the bytes of every file
// of a folder, what of the run stands beside the folder (its work folders) or among
// the program's records, and the box a read-only file is refused with.

#include "common/form_utilities.h"
#include "common/work_records.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <map>

#include <sys/stat.h>

namespace testsupport {

// Each file of the folder (hidden ones too) by name, with its bytes.
inline std::map<QString, QByteArray> folderBytes(const QString& folder)
{
    std::map<QString, QByteArray> out;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        out[name] = readBytes(folder + u'/' + name);
    return out;
}

// The work folders of runs beside the data file's folder and the records of runs.
inline QStringList runLeftovers(const QString& dataFolder)
{
    QStringList out = QDir(dataFolder).entryList({QStringLiteral(".*.set-*")}, QDir::AllEntries | QDir::Hidden);
    out << QDir(kelst::work::RecordFolder()).entryList({QStringLiteral("run-*")}, QDir::Files | QDir::Hidden);
    return out;
}

// The box of a write a read-only file refuses: the file's state, its place and what
// the user can do, then the engine's number and words naming the file.
inline QString readOnlyBox(const QString& file)
{
    const QString place = QDir::toNativeSeparators(QDir::cleanPath(file));
    return QStringLiteral("ファイルが読み取り専用のため、変更できません。\r\n【Path】： ") + place +
           QStringLiteral(
               "\r\nファイルの読み取り専用を解除してから行ってください。\r\n\r\nｴﾗｰ番号：3027\r\nｴﾗｰ原因：'") +
           place + QStringLiteral("': データベースまたはオブジェクトは読み取り専用なので、更新できません。\r\n");
}

// A file made read-only by its mode for as long as this lives (0444), then 0644.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(QString file) : file_(std::move(file))
    {
        ok = ::chmod(QFile::encodeName(file_).constData(), 0444) == 0;
    }
    ~ReadOnlyFile()
    {
        if (ok) ::chmod(QFile::encodeName(file_).constData(), 0644);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    bool ok = false;

private:
    QString file_;
};

}  // namespace testsupport
