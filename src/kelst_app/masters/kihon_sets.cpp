/*
 * Builds master databases from tab-separated text files, one .MDB for each .tsv in three set
 * folders. Build walks the folders, build turns one file into one database, and create picks the
 * kind of database from the file's name. The first failure ends the run, its text kept in
 * problem() or taken from the database error; an empty result means success. Databases finished
 * before a failure stay on disk.
 */
#include "platform/outside_headers.h"

#include "masters/kihon_sets.h"

#include "common/app_folder.h"
#include "common/database_scope.h"
#include "common/master_file_names.h"
#include "data/database_creators.h"
#include "data/table_names.h"
#include "data/upgrade_routing.h"
#include "platform/fs/path.h"
#include "platform/fs/wildcard.h"
#include "platform/jet/jet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

// The first problem met; every later one is dropped.
QString& problem()
{
    // Outlives a single run, so Build has to clear it first. Each thread has its own text.
    static thread_local QString text;
    return text;
}

void fail(const QString& text)
{
    if (problem().isEmpty()) problem() = text;
}

// Creates the empty database of the master the file name stands for.
bool create(const QString& name, const QString& path)
{
    jet::DatabasePtr slot;
    // The patterns are matched against a database file name, while the name passed in has lost its
    // extension.
    const QString file = name + QStringLiteral(".MDB");
    if (fs::fileWildcardMatch(file, kelst::CodeMasterPattern())) {
        const int kind = upgrade::CodeMasterKind(file);
        kl_mst::CreateCodeMasterDatabase(static_cast<std::int16_t>(kind), path, slot);
    } else if (fs::fileWildcardMatch(file, kelst::NumberMasterPattern())) {
        std::int16_t size = 255;
        kl_mst::CreateNumberMasterDatabase(size, path, slot);
    } else if (fs::fileWildcardMatch(file, kelst::SentenceMasterPattern())) {
        kelst::CreateTextMasterDatabase(2, 0, path, slot);
    } else {
        return false;
    }
    return true;
}

bool build(const QString& tsvPath, const QString& mdbPath)
{
    QFile in(tsvPath);
    if (!in.open(QIODevice::ReadOnly)) {
        fail(tsvPath + QStringLiteral(": cannot be read"));
        return false;
    }
    QStringList lines = QString::fromUtf8(in.readAll()).split(u'\n');
    // Text ending in a newline splits into one empty piece too many. Only that one is dropped; a
    // further blank line counts as a record. A carriage return is not removed and would stay in
    // the last field.
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    if (lines.isEmpty()) {
        fail(tsvPath + QStringLiteral(": no header"));
        return false;
    }
    const QStringList header = lines.takeFirst().split(u'\t');
    // The old database goes before the name is checked, so a later failure does not bring it back.
    jet::RemoveDatabaseFile(mdbPath);
    const QString name = QFileInfo(tsvPath).completeBaseName();
    if (!create(name, mdbPath)) {
        fail(tsvPath + QStringLiteral(": not the name of a master"));
        return false;
    }
    jet::DatabasePtr db = jet::OpenDatabase(mdbPath);
    const QString table = schema::kMainTable;
    const jet::TableDef def = db->GetTableDef(table);
    std::vector<int> types;
    for (const QString& field : header) {
        // -1 marks a column the table does not have. types ends up parallel to header, which the
        // row loop relies on when it indexes both by c.
        int type = -1;
        for (const jet::Field& f : def.Fields)
            if (jet::FoldName(f.Name) == jet::FoldName(field)) type = f.Type;
        if (type < 0) {
            fail(tsvPath + QStringLiteral(": no field ") + field);
            return false;
        }
        types.push_back(type);
    }
    dbscope::Transaction transaction(*db);
    jet::RecordsetPtr rs = db->OpenRecordset(table, jet::dbOpenTable);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split(u'\t');
        if (fields.size() != header.size()) {
            fail(QStringLiteral("%1: line %2 has %3 fields").arg(tsvPath).arg(i + 2).arg(fields.size()));
            transaction.Rollback();
            return false;
        }
        rs->AddNew();
        for (qsizetype c = 0; c < fields.size(); ++c) {
            // An empty field is stored as Null in a column of any type, not as an empty text or 0.
            if (fields[c].isEmpty()) {
                rs->SetValue(header[c], vb::Null);
            } else if (types[c] == jet::dbText || types[c] == jet::dbMemo) {
                rs->SetValue(header[c], vb::Variant(fields[c]));
            } else {
                bool ok = false;
                // Every type but text and memo is read as a number with a decimal point: 1.5
                // passes, while 1,5 or a written date stops the build.
                const double number = fields[c].toDouble(&ok);
                if (!ok) {
                    fail(QStringLiteral("%1: line %2: not a number: %3").arg(tsvPath).arg(i + 2).arg(fields[c]));
                    transaction.Rollback();
                    return false;
                }
                rs->SetValue(header[c], vb::Variant(number));
            }
        }
        rs->Update();
    }
    rs->Close();
    transaction.Commit();
    db->Close();
    return true;
}

}  // namespace

namespace kihon_sets {

// Stops at the first problem and returns its text. The count reaches built only when everything
// succeeded.
QString Build(const QString& tsvFolder, const QString& outputFolder, int* built)
{
    problem().clear();
    int count = 0;
    const QDir source(tsvFolder);
    const QDir target(outputFolder);
    for (const QString set : {app::kSentenceSetName, app::kCodeSetName, app::kNumberSetName}) {
        const QDir from(source.filePath(set));
        if (!QDir().mkpath(target.filePath(set))) return target.filePath(set) + QStringLiteral(": cannot be made");
        // A set folder that does not exist gives no files and no error. Sorting by name fixes
        // which problem is met first.
        for (const QString& file : from.entryList({QStringLiteral("*.tsv")}, QDir::Files, QDir::Name)) {
            const QString mdb =
                fs::join(target.filePath(set), QFileInfo(file).completeBaseName() + QStringLiteral(".MDB"));
            try {
                // build calls fail before each return of false, so this text is never empty and
                // cannot be mistaken for success.
                if (!build(from.filePath(file), mdb)) return problem();
            } catch (const vb::Error& e) {
                return from.filePath(file) + QStringLiteral(": ") + e.description();
            }
            ++count;
        }
    }
    if (built) *built = count;
    return QString();
}

}  // namespace kihon_sets
