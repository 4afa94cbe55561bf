/*
 * Creates empty database files from schema descriptions and, for some kinds, records a version
 * stamp. A creator picks its schema and passes it to CreateDatabaseFromSchema, which builds the
 * tables in one transaction and puts the open database into the caller's slot; the creator then
 * closes it. Where a stamp is due it is written last, after the close, so a creation that throws
 * does not reach it. MakeIfMissing wraps a creator for callers that want true or false instead of
 * an engine error.
 */
#include "platform/outside_headers.h"

#include "data/database_creators.h"

#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/database_scope.h"
#include "common/form_utilities.h"
#include "common/paths.h"
#include "data/schema_version.h"
#include "data/table_names.h"

#include <QFileInfo>

namespace schema {

namespace {

jet::Field ToJet(const FieldDef& f)
{
    jet::Field out;
    out.Name = f.name;
    out.Type = f.type;
    // Only Text carries its length to the engine; a size of 16 left on a number field would be
    // passed on as 0.
    out.Size = f.type == Text ? f.size : 0;
    out.AllowZeroLength = f.allowZeroLength;
    out.Required = f.required;
    out.DefaultValue = f.defaultValue;
    return out;
}

jet::Index ToJet(const IndexDef& x)
{
    jet::Index out;
    out.Name = x.name;
    out.Primary = x.primary;
    // A primary index is made unique as well, so a schema that sets only the primary flag still
    // gets both.
    out.Unique = x.unique || x.primary;
    out.Fields = x.fields;
    return out;
}

jet::TableDef ToJet(const TableDef& t)
{
    jet::TableDef out;
    out.Name = t.name;
    for (const FieldDef& f : t.fields) out.Fields.push_back(ToJet(f));
    for (const IndexDef& x : t.indexes) out.Indexes.push_back(ToJet(x));
    return out;
}

}  // namespace

void CreateDatabaseFromSchema(const DatabaseSchema& schema, const QString& fullPath, jet::DatabasePtr& slot)
{
    // A layout that cannot be built is refused before a file exists.
    const QString fault = Check(schema);
    if (!fault.isEmpty()) throw vb::Error(jet::err::ItemNotFound, fault);

    // This call must stay outside the try block. When the engine refuses because a file already
    // stands at the path, the cleanup below would otherwise delete that existing file.
    jet::DatabasePtr db = jet::CreateDatabase(fullPath, kCreationLocale);
    try {
        // All tables or none: a failure part-way leaves no half-built file.
        db->BeginTrans();
        for (const TableDef& t : schema.tables) db->CreateTable(ToJet(t));
        db->CommitTrans();
    } catch (...) {
        // The new database is closed before its file is removed. The slot has not been touched
        // yet, so after a failure it still holds whatever the caller had in it.
        db->Close();
        jet::RemoveDatabaseFile(fullPath);
        throw;
    }
    // The slot's former database is closed only once the new one is complete and committed.
    DAV_EVI::CloseDatabase(slot);
    slot = std::move(db);
}

}  // namespace schema

namespace kelst {

namespace {

// Builds the file and closes it, leaving the closed database in the slot.
void CreateAndClose(const schema::DatabaseSchema& schema, const QString& fullPath, jet::DatabasePtr& slot)
{
    schema::CreateDatabaseFromSchema(schema, fullPath, slot);
    // The slot stays non-null after this, so a filled slot does not mean an open database; IsOpen
    // has to be asked.
    slot->Close();
}

void CreateStamped(const schema::DatabaseSchema& schema, std::int32_t dataFileNumber, const QString& fullPath,
                   jet::DatabasePtr& slot, const QString& versionKey)
{
    CreateAndClose(schema, fullPath, slot);
    WriteDatabaseVersion(dataFileNumber, versionKey);
}

}  // namespace

std::array<jet::DatabasePtr, 11>& DatabaseSlots()
{
    // Built on the first call and kept until the program ends. Callers get a reference, so a
    // database one of them puts in a slot is seen by the next.
    static std::array<jet::DatabasePtr, 11> shared;
    return shared;
}

void CreateFileListDatabase(const QString& /*layoutKey*/, const QString& fullPath, jet::DatabasePtr& slot)
{
    CreateAndClose(schema::FileList(), fullPath, slot);
}

void CreateHeaderDatabase(std::int32_t dataFileNumber, const QString& fullPath, jet::DatabasePtr& slot)
{
    CreateStamped(schema::Header(), dataFileNumber, fullPath, slot, kelst::kTitleFileName.toUpper());
}

void CreateSiteRecordDatabase(std::int32_t n, const QString& fullPath, jet::DatabasePtr& slot, const QString& key)
{
    CreateStamped(schema::SiteRecord(), n, fullPath, slot, key);
}

void CreateMemoPriceDatabase(std::int32_t n, const QString& fullPath, jet::DatabasePtr& slot, const QString& key)
{
    CreateStamped(schema::MemoPrice(), n, fullPath, slot, key);
}

void CreateRankingDatabase(std::int32_t n, const QString& fullPath, jet::DatabasePtr& slot, const QString& key)
{
    CreateStamped(schema::Ranking(), n, fullPath, slot, key);
}

void CreatePublishedPriceDatabase(const QString& fullPath, jet::DatabasePtr& slot)
{
    CreateAndClose(schema::PublishedPrices(), fullPath, slot);
}

void CreateFreeColumnDatabase(std::int32_t n, const QString& fullPath, jet::DatabasePtr& slot, const QString& key)
{
    // Does not go through CreateStamped, which would leave a closed database in the slot. Here the
    // slot is empty on return and must not be dereferenced.
    schema::CreateDatabaseFromSchema(schema::FreeColumn(), fullPath, slot);
    DAV_EVI::CloseDatabase(slot);
    WriteDatabaseVersion(n, key);
}

void CreateCorrectionRateDatabase(std::int32_t n, const QString& fullPath, jet::DatabasePtr& slot, const QString& key)
{
    CreateStamped(schema::CorrectionRate(), n, fullPath, slot, key);
}

void CreateGroupDatabase(std::int32_t n, const QString& fullPath, jet::DatabasePtr& slot, const QString& key)
{
    CreateStamped(schema::Group(), n, fullPath, slot, key);
}

void CreateTable05Database(std::int32_t n, const QString& fullPath, jet::DatabasePtr& slot, const QString& key)
{
    // The same layout serves the creators of tables 05, 07 and 072, which differ only in the path
    // and key they are given; a change to GridCellStore reaches all three.
    CreateStamped(schema::GridCellStore(), n, fullPath, slot, key);
}

void CreateTable07Database(std::int32_t n, const QString& fullPath, jet::DatabasePtr& slot, const QString& key)
{
    CreateStamped(schema::GridCellStore(), n, fullPath, slot, key);
}

void CreateTable072Database(std::int32_t n, const QString& fullPath, jet::DatabasePtr& slot, const QString& key)
{
    CreateStamped(schema::GridCellStore(), n, fullPath, slot, key);
}

void CreateOpt1Database(std::int32_t n, const QString& fullPath, jet::DatabasePtr& slot, const QString& key)
{
    CreateStamped(schema::Opt1(), n, fullPath, slot, key);
}

void CreateOpt2Database(std::int32_t n, const QString& fullPath, jet::DatabasePtr& slot, const QString& key)
{
    CreateStamped(schema::Opt2(), n, fullPath, slot, key);
}

void CreateOpt3Database(std::int32_t n, const QString& fullPath, jet::DatabasePtr& slot, const QString& key)
{
    CreateStamped(schema::Opt3(), n, fullPath, slot, key);
}

// Works in two steps: it gets an open database into the slot, by opening the existing file or by
// building a new one, then adds the marker table and its row the same way for both. The stamp
// follows in both cases, so completing an older file also writes its version entry.
void CreateBorderAdjustmentDatabase(std::int32_t n, const QString& fullPath, jet::DatabasePtr& slot, const QString& key,
                                    std::int16_t openExisting)
{
    schema::DatabaseSchema withMarker = schema::BorderAdjustment();
    withMarker.tables.push_back(schema::BorderMarkerTable());
    // Tells the cleanup whose file it is: one made here is removed after a failure, one that was
    // there before is only closed and kept.
    bool created = false;
    if (openExisting == -1) {
        // The existing file only lacks T_VAR: an open that fails leaves the slot as
        // it was, and the next step raises.
        DAV_EVI::OpenDatabase(slot, fullPath);
        if (!slot || !slot->IsOpen())
            throw vb::Error(jet::err::ObjectClosed, QStringLiteral("オブジェクトは閉じられています。"));
    } else {
        schema::CreateDatabaseFromSchema(schema::BorderAdjustment(), fullPath, slot);
        created = true;
    }
    try {
        // Lives inside the try block, so it is destroyed before slot->Close() runs, on success as
        // well as in the handler.
        dbscope::Transaction transaction(*slot);
        jet::TableDef marker;
        marker.Name = schema::BorderMarkerTable().name;
        for (const schema::FieldDef& f : schema::BorderMarkerTable().fields) marker.Fields.push_back(schema::ToJet(f));
        slot->CreateTable(marker);
        // Shares the transaction with the table, so the table is not committed without its row.
        // kMarkerTable has to be the name that BorderMarkerTable() gives, or the insert finds no
        // table.
        slot->Execute(QStringLiteral("INSERT INTO %1 (F_VAR) VALUES (0)").arg(schema::kMarkerTable));
        transaction.Commit();
    } catch (...) {
        slot->Close();
        if (created) jet::RemoveDatabaseFile(fullPath);
        throw;
    }
    slot->Close();
    WriteDatabaseVersion(n, key);
}

void CreatePrefectureDatabase(std::int32_t n, const QString& fullPath, jet::DatabasePtr& slot, const QString& key)
{
    CreateStamped(schema::Prefecture(), n, fullPath, slot, key);
}

void CreatePrintPatternDatabase(std::int32_t n, const QString& fullPath, jet::DatabasePtr& slot, const QString& key)
{
    CreateStamped(schema::PrintPattern(), n, fullPath, slot, key);
}

bool MakeIfMissing(const QString& path, const std::function<void(jet::DatabasePtr& slot)>& make)
{
    if (ZkGlobal::FileExists(path)) return true;
    // The creator works on a slot of its own, so the shared slots keep their databases.
    jet::DatabasePtr slot;
    try {
        make(slot);
    } catch (const vb::Error& e) {
        // Only vb::Error is turned into false; another kind of exception passes on to the caller.
        // The database is closed before the box appears, so it is not held open while the user
        // reads.
        DAV_EVI::CloseObjectQuietly(slot);
        ZkGlobal::ShowFatalError(e);
        return false;
    }
    DAV_EVI::CloseObjectQuietly(slot);
    // Looks for the file again instead of relying on a normal return from make.
    // CreateSettingsDatabase, for example, returns without an error for a kind that has no layout,
    // and the answer is then false with no box shown.
    return ZkGlobal::FileExists(path) != 0;
}

void CreateTextMasterDatabase(std::int16_t mode, std::int16_t textSize, const QString& fullPath, jet::DatabasePtr& slot)
{
    CreateAndClose(schema::TextMaster(mode, textSize), fullPath, slot);
}

}  // namespace kelst

namespace kl_mst {

void CreateSettingsDatabase(std::int16_t kind, const QString& fullPath, jet::DatabasePtr& slot)
{
    const auto layout = schema::SettingsMaster(kind);
    if (layout) schema::CreateDatabaseFromSchema(*layout, fullPath, slot);
    // Runs in both cases: it closes the database just made or, for a kind without a layout, the
    // one the caller brought in.
    DAV_EVI::CloseDatabase(slot);
}

void CreateNumberMasterDatabase(std::int16_t& size, const QString& fullPath, jet::DatabasePtr& slot)
{
    // Overwrites the caller's variable before the layout is built: a 50 passed in comes back as
    // 255, even when the creation then throws.
    size = 255;
    schema::CreateDatabaseFromSchema(schema::NumberMaster(size), fullPath, slot);
    slot->Close();
}

void CreateCodeMasterDatabase(std::int16_t kind, const QString& fullPath, jet::DatabasePtr& slot)
{
    // A kind that Check refuses throws before CreateDatabase, so no file appears, the slot keeps
    // its content and the Close below is not reached.
    schema::CreateDatabaseFromSchema(schema::CodeMaster(kind), fullPath, slot);
    slot->Close();
}

}  // namespace kl_mst
