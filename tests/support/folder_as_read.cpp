/*
 * Turns a folder into text that two reads can be compared by. FolderAsRead goes through the files
 * and hands each .MDB to DatabaseAsRead, which queries the tables jet names and renders their rows
 * as lines.
 */
#include "folder_as_read.h"

#include "platform/jet/jet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace testsupport {

QStringList DatabaseAsRead(const QString& path, bool readOnly)
{
    QStringList lines;
    auto db = jet::OpenDatabase(path, !readOnly, readOnly);
    for (const QString& table : db->TableNames()) {
        QStringList rows;
        auto rs = db->OpenRecordset(QStringLiteral("SELECT * FROM [") + table + u']', jet::dbOpenSnapshot);
        for (; !rs->IsEOF(); rs->MoveNext()) {
            QStringList values;
            for (int i = 0; i < rs->FieldCount(); ++i) values << rs->Value(i).toText();
            rows << values.join(u'|');
        }
        rs.reset();
        // The SELECT has no ORDER BY and so promises no row order; sorting makes two reads of
        // equal rows give equal lines.
        rows.sort();
        lines << table + u':' << rows;
    }
    db->Close();
    return lines;
}

std::map<QString, QStringList> FolderAsRead(const QString& folder)
{
    std::map<QString, QStringList> out;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        QStringList& lines = out[f.fileName()];
        if (!f.fileName().endsWith(QStringLiteral(".MDB"), Qt::CaseInsensitive)) {
            QFile file(f.absoluteFilePath());
            // One string whatever its line count; a file that does not open gives an empty one.
            lines << QString::fromUtf8(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
            continue;
        }
        lines << DatabaseAsRead(f.absoluteFilePath());
    }
    return out;
}

}  // namespace testsupport
