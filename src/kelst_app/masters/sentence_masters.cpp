/*
 * Brings older sentence masters up to date: it goes through the files of the text-master folder in
 * name order, picks the masters by file name and opens each one to look for the position field. A
 * master without it gets the field, the listing index and the row numbers inside one transaction,
 * so these steps take effect together at the commit.
 */
#include "platform/outside_headers.h"

#include "masters/sentence_masters.h"

#include "common/database_access.h"
#include "common/database_scope.h"
#include "common/form_utilities.h"
#include "common/master_file_names.h"
#include "common/runtime_state.h"
#include "common/stored_name.h"
#include "data/table_names.h"
#include "platform/fs/wildcard.h"

#include <QDir>
#include <QFileInfo>

namespace DAV_EVI {

namespace {

constexpr kelst::StoredName kTable = schema::kMainTable;
constexpr kelst::StoredName kPosition = u"行番号";

bool isSentenceMaster(const QString& fileName)
{
    // Both patterns are tried on the upper-cased name, so vqbn_01.mdb is matched as VQBN_01.MDB.
    const QString upper = fileName.toUpper();
    return fs::fileWildcardMatch(upper, kelst::SentenceMasterPattern()) || fs::fileWildcardMatch(upper, u"VQBN_*.MDB");
}

// Adds the position field and its index and numbers the rows, all in one step.
void addPositions(jet::Database& db)
{
    dbscope::Transaction transaction(db);
    jet::Field position;
    position.Name = kPosition;
    position.Type = jet::dbDouble;
    db.AppendField(kTable, position);
    jet::Index listing;
    listing.Name = QStringLiteral("IDX2");
    listing.Fields = {kPosition, QStringLiteral("タイトル")};
    db.AppendIndex(kTable, listing);
    jet::RecordsetPtr rs = db.OpenRecordset(kTable, jet::dbOpenTable);
    // IDX1 does not contain the field just added, so writing 行番号 cannot move a record during the
    // walk; under IDX2, which starts with that field, it could.
    rs->SetIndex(QStringLiteral("IDX1"));
    double number = 0;
    if (!rs->IsEOF()) rs->MoveFirst();
    while (!rs->IsEOF()) {
        rs->Edit();
        rs->SetValue(kPosition, vb::Variant(++number));
        rs->Update();
        rs->MoveNext();
    }
    rs->Close();
    transaction.Commit();
}

}  // namespace

void UpgradeSentenceMasters()
{
    const QString folder = kelst::State().TextMasterFolder;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& file : files) {
        if (!isSentenceMaster(file.fileName())) continue;
        WithDatabase(file.absoluteFilePath(), [](jet::Database& db) {
            // Only the exact name counts: a field that merely folds to it is another field.
            bool present = false;
            for (const jet::Field& f : db.GetTableDef(kTable).Fields)
                if (f.Name == kPosition) present = true;
            // The field alone marks a master as done, so another run keeps the numbers it already
            // holds.
            if (!present) addPositions(db);
        });
    }
}

}  // namespace DAV_EVI
