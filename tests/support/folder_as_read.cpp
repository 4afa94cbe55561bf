#include "folder_as_read.h"

#include "test_support.h"

#include "platform/jet/jet.h"

#include <QDir>
#include <QFileInfo>

namespace testsupport {

std::map<QString, QStringList> FolderAsRead(const QString& folder)
{
    std::map<QString, QStringList> out;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        QStringList& lines = out[f.fileName()];
        if (!f.fileName().endsWith(QStringLiteral(".MDB"), Qt::CaseInsensitive)) {
            lines << QString::fromUtf8(readBytes(f.absoluteFilePath()));
            continue;
        }
        auto db = jet::OpenDatabase(f.absoluteFilePath());
        for (const QString& table : db->TableNames()) {
            QStringList rows;
            auto rs = db->OpenRecordset(QStringLiteral("SELECT * FROM [") + table + u']', jet::dbOpenSnapshot);
            for (; !rs->IsEOF(); rs->MoveNext()) {
                QStringList values;
                for (int i = 0; i < rs->FieldCount(); ++i) values << rs->Value(i).toText();
                rows << values.join(u'|');
            }
            rs.reset();
            rows.sort();
            lines << table + u':' << rows;
        }
        db->Close();
    }
    return out;
}

}  // namespace testsupport
