/*
 * Gives a site, or a whole municipality, a new key in the MDB files of the data folder. For a
 * site, ConvertSite checks that the new key is free and the old one present, copies the rows into
 * the new municipality's files when the number changes, rewrites the key in the conversion set,
 * carries the boundary pairs and writes the attributes last. For a municipality,
 * ConvertMunicipalityInDatabase renumbers one open database, while other functions list the files
 * concerned, read the stored name and test for write access. Each transaction covers one database,
 * so the order of steps decides what remains after a failure.
 */
#include "platform/outside_headers.h"

#include "rename/site_conversion.h"

#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/database_scope.h"
#include "common/file_operations.h"
#include "common/form_utilities.h"
#include "common/municipality_files.h"
#include "common/paths.h"
#include "common/stored_name.h"
#include "common/trash_question.h"
#include "common/value_conversion.h"
#include "data/database_creators.h"
#include "data/schema_version.h"
#include "data/table_names.h"
#include "platform/fs/files.h"
#include "platform/fs/path.h"
#include "platform/fs/trash_trial.h"
#include "platform/vb/conversion.h"
#include "prefecture/prefecture_build.h"
#include "rename/boundary_pair_carry.h"

#include <QDir>
#include <QFileInfo>

namespace renaming {

namespace {

constexpr kelst::StoredName kMain = schema::kMainTable;
constexpr kelst::StoredName kSub = schema::kSubTable;
constexpr kelst::StoredName kPrimary = u"IDX1";

// The key's condition over the five key fields, its values bound in order.
QString keyCondition()
{
    return QStringLiteral(
        "市区町村№ = ? AND 市区町村 = ? AND 標準宅地番号 = ? AND 標準宅地番号１ = ? AND 標準宅地番号２ = ?");
}
QString keyWhere() { return QStringLiteral(" WHERE ") + keyCondition(); }
// Rows of the first key that are not rows of the second: a new key that the database
// holds equal to the old one (the same key, or one differing in letter width or case
// only) names the site's own rows, which are never another site's to remove.
QString keyButNotWhere() { return keyWhere() + QStringLiteral(" AND NOT (") + keyCondition() + u')'; }

// The order here must match the placeholders of keyCondition and the fields of IDX1, so a change
// to one is a change to all three. A statement with two keys binds ten values, one list after the
// other.
std::vector<vb::Variant> keyValues(const kelst::SiteKey& k)
{
    return {vb::Variant(k.MunicipalityNo), vb::Variant(k.Municipality), vb::Variant(k.SiteNumber),
            vb::Variant(k.SiteNumber1), vb::Variant(k.SiteNumber2)};
}

// A table name of the file's own catalogue as an identifier; "" for a name that
// cannot be put in brackets (no table of the system has one).
QString identifier(const QString& table)
{
    if (table.contains(u']') || table.contains(u'[')) return QString();
    return u'[' + table + u']';
}

bool hasField(const jet::TableDef& def, const QString& name)
{
    const QString folded = jet::FoldName(name);
    for (const jet::Field& f : def.Fields)
        if (jet::FoldName(f.Name) == folded) return true;
    return false;
}

// The tables of the file that carry the field, in catalogue order.
QStringList tablesWith(jet::Database& db, const QString& field)
{
    QStringList out;
    // A table whose name gives no identifier is passed over, so callers may put the names returned
    // here into SQL without testing them again.
    for (const QString& t : db.TableNames())
        if (!identifier(t).isEmpty() && hasField(db.GetTableDef(t), field)) out << t;
    return out;
}

long countRows(jet::Database& db, const QString& sql, const std::vector<vb::Variant>& params)
{
    auto rs = db.OpenRecordset(sql, jet::dbOpenSnapshot, params);
    return rs->IsEOF() ? 0 : static_cast<long>(vb::Val(rs->Value(0).toText()));
}

// The value rule of a moved row: texts and memos Null → "", every other type
// through NullToNumber.
vb::Variant movedValue(const vb::Variant& v, int type)
{
    if (type == jet::dbText || type == jet::dbMemo) return DAV_EVI::NullToEmpty(v);
    return DAV_EVI::NullToNumber(v);
}

kelst::MunicipalityFileKind fileKindOf(Kind kind)
{
    switch (kind) {
    case Kind::SiteRecords: return kelst::SiteRecordFile;
    case Kind::MemoPrices: return kelst::MemoPriceFile;
    case Kind::StudyPoints: return kelst::RankingFile;
    case Kind::ItemContents: return kelst::FreeColumnFile;
    case Kind::SiteGroups: return kelst::GroupFile;
    case Kind::CorrectionRates: return kelst::CorrectionRateFile;
    }
    return kelst::SiteRecordFile;
}

// The tables of a kind that hold a site's own rows (the item contents' サブテーブル１
// belongs to the municipality and stays).
QStringList movedTables(Kind kind)
{
    if (kind == Kind::SiteRecords) return {kMain, kSub};
    return {kMain};
}

// Copies the site's rows of one table into the target (under the old key) inside
// the target's open transaction; the number of rows copied.
long copyRows(jet::Database& source, jet::Database& target, const QString& table, Kind kind, const kelst::SiteKey& key,
              const QString& rowFilter)
{
    if (!source.HasTable(table) || !target.HasTable(table)) return 0;
    auto from = source.OpenRecordset(QStringLiteral("SELECT * FROM ") + identifier(table) + keyWhere() + rowFilter,
                                     jet::dbOpenSnapshot, keyValues(key));
    if (from->IsEOF()) return 0;
    auto to = target.OpenRecordset(table, jet::dbOpenTable);
    to->SetIndex(kPrimary);
    const int fieldCount = from->FieldCount();
    std::vector<int> targetIndex(fieldCount);
    std::vector<int> types(fieldCount);
    // Fields are matched by name, not position, so the two files may order their columns
    // differently; a field the target lacks gets a negative index and is left out of the copy.
    for (int i = 0; i < fieldCount; ++i) {
        const jet::FieldInfo info = from->FieldAt(i);
        types[i] = info.Type;
        targetIndex[i] = to->FieldIndex(info.Name);
    }
    const int rowField = from->FieldIndex(QStringLiteral("行番号"));
    long copied = 0;
    for (; !from->IsEOF(); from->MoveNext()) {
        std::vector<vb::Variant> seek = keyValues(key);
        // Rows 1 to 20 of a site's study points share the five site values, so the row number
        // completes the key; without it they would land on one another.
        if (kind == Kind::StudyPoints) seek.push_back(DAV_EVI::NullToNumber(from->Value(rowField)));
        // A row already under this key is filled again rather than doubled, so a move repeated
        // after a stop before the delete ends with the same rows.
        to->SeekOrAddNew(seek);
        for (int i = 0; i < fieldCount; ++i)
            if (targetIndex[i] >= 0) to->SetValue(targetIndex[i], movedValue(from->Value(i), types[i]));
        to->Update();
        ++copied;
    }
    return copied;
}

QString missingFileText(const QString& path)
{
    return QStringLiteral("ファイル '%1' が見つかりませんでした。").arg(path);
}

}  // namespace

DataFile CurrentDataFile()
{
    const kelst::RuntimeState& s = kelst::State();
    return {kelst::CurrentDataFileFolder(), s.CurrentDataFileNumber, s.CurrentPrefectureName};
}

QString FileName(double municipalityNo, Kind kind)
{
    const QString name = kelst::MunicipalityFileName(municipalityNo, fileKindOf(kind));
    // The item contents a renumbering makes have always been spelt with a small k
    // (the memo-price window makes _K); either is found regardless of letter case.
    return kind == Kind::ItemContents ? name.left(name.size() - 5) + QStringLiteral("k.MDB") : name;
}

QString FilePath(const DataFile& data, double municipalityNo, Kind kind)
{
    return fs::resolve(ZkGlobal::AddTrailingBackslash(data.folder) + FileName(municipalityNo, kind));
}

// The new database is closed again before returning, because the callers open it afresh by path.
// Errors pass through: MoveSiteKind and ConvertSite catch them, show them and stop.
void CreateFile(const DataFile& data, const QString& path, Kind kind)
{
    jet::DatabasePtr slot;
    const QString key = QFileInfo(path).fileName();
    switch (kind) {
    case Kind::SiteRecords: kelst::CreateSiteRecordDatabase(data.number, path, slot, key); break;
    case Kind::MemoPrices: kelst::CreateMemoPriceDatabase(data.number, path, slot, key); break;
    case Kind::StudyPoints: kelst::CreateRankingDatabase(data.number, path, slot, key); break;
    case Kind::ItemContents: kelst::CreateFreeColumnDatabase(data.number, path, slot, key); break;
    case Kind::SiteGroups: kelst::CreateGroupDatabase(data.number, path, slot, key); break;
    case Kind::CorrectionRates: kelst::CreateCorrectionRateDatabase(data.number, path, slot, key); break;
    }
    DAV_EVI::CloseObjectQuietly(slot);
}

// Names are upper-cased here and in InConversionSet, so the small k of the item contents and other
// spellings on disk compare equal. ConvertSite carries the boundary pairs in a step of its own.
QStringList ConversionSet(const DataFile& data, double municipalityNo)
{
    QStringList names;
    for (Kind kind : kMoveOrder) names << FileName(municipalityNo, kind).toUpper();
    names << kelst::kContactPairsName.toUpper() << kelst::kNeighbourPricesName.toUpper();
    names << QFileInfo(kelst::PrefectureFilePath(data.folder, data.prefectureName)).fileName().toUpper();
    return names;
}

bool InConversionSet(const DataFile& data, double municipalityNo, const QString& path)
{
    return ConversionSet(data, municipalityNo).contains(QFileInfo(path).fileName().toUpper());
}

QStringList DatabaseFiles(const QString& folder)
{
    QStringList out;
    const QDir dir(fs::resolve(folder));
    // A name that merely contains .MDB is listed, X.MDB.BAK for instance; ConvertSite narrows the
    // list with InConversionSet before it opens a file.
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
        if (fi.fileName().toUpper().contains(QStringLiteral(".MDB"))) out << fi.absoluteFilePath();
    return out;
}

// Moves the site's rows of one kind without changing their key: copy and commit in the target,
// count them there, then delete and commit in the source. A stop in between leaves the rows in
// both files, never in neither. ConvertKeyInDatabase rewrites the key later.
bool MoveSiteKind(const DataFile& data, Kind kind, const kelst::SiteKey& oldKey, double newMunicipalityNo,
                  const std::function<void()>& betweenSaveAndDelete)
{
    const QString sourcePath = FilePath(data, oldKey.MunicipalityNo, kind);
    // No file of this kind means no rows to move, which counts as success.
    if (!ZkGlobal::FileExists(sourcePath)) return true;
    const QString targetPath = FilePath(data, newMunicipalityNo, kind);
    try {
        if (!ZkGlobal::FileExists(targetPath)) CreateFile(data, targetPath, kind);
    } catch (const vb::Error& e) {
        ZkGlobal::ShowFatalError(e);
        return false;
    }
    // Study points: the rows numbered 1 to 20 belong to the site.
    const QString rowFilter =
        kind == Kind::StudyPoints ? QStringLiteral(" AND 行番号 >= 1 AND 行番号 <= 20") : QString();
    return DAV_EVI::WithDatabase(sourcePath, [&](jet::Database& source) {
        return DAV_EVI::WithDatabase(targetPath, [&](jet::Database& target) {
            std::vector<std::pair<QString, long>> copied;
            {
                dbscope::Transaction t(target);
                for (const QString& table : movedTables(kind))
                    copied.emplace_back(table, copyRows(source, target, table, kind, oldKey, rowFilter));
                t.Commit();
            }
            // The hook runs when the copies are committed and the originals are still in place.
            if (betweenSaveAndDelete) betweenSaveAndDelete();
            // The source's rows go only when the target holds every one of them.
            for (const auto& [table, count] : copied) {
                if (count == 0) continue;
                const QString where = keyWhere() + rowFilter;
                // More rows than were copied are accepted, since the target may have held some
                // under this key; fewer stop the move. With 20 copied and 19 found, the throw
                // comes before the source is touched.
                if (countRows(target, QStringLiteral("SELECT COUNT(*) FROM ") + identifier(table) + where,
                              keyValues(oldKey)) < count)
                    throw vb::Error(jet::err::NoCurrentRecord, missingFileText(targetPath));
            }
            dbscope::Transaction t(source);
            for (const auto& [table, count] : copied)
                if (count > 0)
                    source.Execute(QStringLiteral("DELETE FROM ") + identifier(table) + keyWhere() + rowFilter,
                                   keyValues(oldKey), jet::dbFailOnError);
            t.Commit();
            return true;
        });
    });
}

// Works on each table that has 標準宅地番号１, which must therefore carry all five key fields. Rows
// already under the new key are deleted first to free it, then the old rows are updated, all
// tables in one transaction. The caller must have made sure that the new key belongs to no other
// site.
KeyCounts ConvertKeyInDatabase(jet::Database& db, const kelst::SiteKey& oldKey, const kelst::SiteKey& newKey)
{
    KeyCounts counts;
    const QStringList tables = tablesWith(db, QStringLiteral("標準宅地番号１"));
    if (tables.isEmpty()) return counts;
    dbscope::Transaction t(db);
    for (const QString& table : tables) {
        const QString name = identifier(table);
        std::vector<vb::Variant> others = keyValues(newKey);
        for (const vb::Variant& v : keyValues(oldKey)) others.push_back(v);
        db.Execute(QStringLiteral("DELETE FROM ") + name + keyButNotWhere(), others);
        counts.removed += db.RecordsAffected();
        const long matching =
            countRows(db, QStringLiteral("SELECT COUNT(*) FROM ") + name + keyWhere(), keyValues(oldKey));
        std::vector<vb::Variant> params = keyValues(newKey);
        for (const vb::Variant& v : keyValues(oldKey)) params.push_back(v);
        // Without fail-on-error: a row whose new key the file already holds keeps its
        // old one (it is counted below).
        db.Execute(QStringLiteral("UPDATE ") + name +
                       QStringLiteral(" SET 市区町村№ = ?, 市区町村 = ?, 標準宅地番号 = ?, 標準宅地番号１ = ?, "
                                      "標準宅地番号２ = ?") +
                       keyWhere(),
                   params);
        counts.converted += db.RecordsAffected();
        // Rows counted before the update, less the rows it changed: 3 matching and 2 changed give
        // 2 converted and 1 refused.
        counts.refused += matching - db.RecordsAffected();
    }
    t.Commit();
    return counts;
}

namespace {

bool holdsKey(jet::Database& db, const kelst::SiteKey& key)
{
    auto rs = db.OpenRecordset(kMain, jet::dbOpenTable);
    rs->SetIndex(kPrimary);
    rs->Seek(QStringLiteral("="), keyValues(key));
    return !rs->NoMatch();
}

// Whether the site record of the new key is the old key's own, as the database
// compares keys: then the new key takes nothing from another site.
bool ownKey(jet::Database& db, const kelst::SiteKey& oldKey, const kelst::SiteKey& newKey)
{
    if (oldKey.MunicipalityNo != newKey.MunicipalityNo) return false;
    std::vector<vb::Variant> both = keyValues(newKey);
    for (const vb::Variant& v : keyValues(oldKey)) both.push_back(v);
    // The database does the comparing: a row that satisfies both conditions shows that it takes
    // the two keys as equal, for instance when they differ in letter case only.
    return countRows(db,
                     QStringLiteral("SELECT COUNT(*) FROM ") + identifier(kMain) + keyWhere() +
                         QStringLiteral(" AND (") + keyCondition() + u')',
                     both) > 0;
}

// Runs after the key has been rewritten, since it seeks the new one; a record not found is passed
// over without a message. The municipality's number and name are key fields as well, so attributes
// that disagree with the key would put the row under another one.
void writeAttributes(jet::Database& db, const kelst::SiteKey& key, const SiteAttributes& a)
{
    auto rs = db.OpenRecordset(kMain, jet::dbOpenTable);
    rs->SetIndex(kPrimary);
    rs->Seek(QStringLiteral("="), keyValues(key));
    if (rs->NoMatch()) return;
    rs->Edit();
    rs->SetValue(QStringLiteral("市区町村№"), vb::Variant(a.municipalityNo));
    rs->SetValue(QStringLiteral("市区町村"), vb::Variant(a.municipality));
    rs->SetValue(QStringLiteral("標準宅地番号№"), vb::Variant(a.siteNumberNo));
    rs->SetValue(QStringLiteral("略称"), vb::Variant(a.shortName));
    rs->SetValue(QStringLiteral("整理番号"), vb::Variant(a.serialNumber));
    rs->SetValue(QStringLiteral("用途区分№"), vb::Variant(a.useNo));
    rs->SetValue(QStringLiteral("用途区分"), vb::Variant(a.use));
    rs->SetValue(QStringLiteral("分科会№"), vb::Variant(a.blockNo));
    rs->SetValue(QStringLiteral("分科会"), vb::Variant(a.block));
    rs->SetValue(QStringLiteral("担当鑑定士№"), vb::Variant(a.appraiserNo));
    rs->SetValue(QStringLiteral("担当鑑定士"), vb::Variant(a.appraiser));
    rs->Update();
}

}  // namespace

SiteResult ConvertSite(const DataFile& data, const kelst::SiteKey& oldKey, const kelst::SiteKey& newKey,
                       const SiteAttributes& attributes, const std::function<void()>& betweenSaveAndDelete,
                       bool carryPairs)
{
    // A step that fails returns result with the outcome it was constructed with; the named cases
    // and the end of the method set another.
    SiteResult result;
    const QString newSites = FilePath(data, newKey.MunicipalityNo, Kind::SiteRecords);
    try {
        if (!ZkGlobal::FileExists(newSites)) CreateFile(data, newSites, Kind::SiteRecords);
    } catch (const vb::Error& e) {
        ZkGlobal::ShowFatalError(e);
        return result;
    }
    // This test has to come before any row is moved or given its new key: ConvertKeyInDatabase
    // deletes what stands under the new key, and another site's record would go with it. A new key
    // that is only the old one in another spelling passes.
    bool exists = false;
    if (!DAV_EVI::WithDatabase(
            newSites, [&](jet::Database& db) { exists = holdsKey(db, newKey) && !ownKey(db, oldKey, newKey); }))
        return result;
    if (exists) {
        result.outcome = SiteOutcome::NewKeyExists;
        return result;
    }
    const QString oldSites = FilePath(data, oldKey.MunicipalityNo, Kind::SiteRecords);
    if (!ZkGlobal::FileExists(oldSites)) {
        result.outcome = SiteOutcome::OldFileMissing;
        return result;
    }
    bool found = false;
    // The old key is looked for while nothing has been moved, so a site that is not there ends the
    // conversion before its rows of other kinds are touched.
    if (!DAV_EVI::WithDatabase(oldSites, [&](jet::Database& db) { found = holdsKey(db, oldKey); })) return result;
    if (!found) {
        result.outcome = SiteOutcome::OldKeyMissing;
        return result;
    }
    // Within one municipality the files stay the same and no move is needed. From 101 to 102 the
    // rows go into the files of 102 still under 101, and the loop over the conversion set finds
    // them there by the old key.
    if (oldKey.MunicipalityNo != newKey.MunicipalityNo) {
        for (Kind kind : kMoveOrder)
            if (!MoveSiteKind(data, kind, oldKey, newKey.MunicipalityNo, betweenSaveAndDelete)) return result;
    }
    const QStringList files = DatabaseFiles(data.folder);
    if (files.isEmpty()) {
        result.outcome = SiteOutcome::NoFiles;
        return result;
    }
    for (const QString& path : files) {
        // Only the files of the set are opened.
        if (!InConversionSet(data, newKey.MunicipalityNo, path)) continue;
        KeyCounts counts;
        // Each file has its own transaction, so a file that fails leaves those before it with the
        // new key.
        if (!DAV_EVI::WithDatabase(path, [&](jet::Database& db) { counts = ConvertKeyInDatabase(db, oldKey, newKey); }))
            return result;
        result.refused += counts.refused;
    }
    // The boundary pairs follow the site, as its own and as a partner. A pair file that
    // cannot be written stops nothing here: the site's rows have their new key, and
    // the run names the pairs left naming the old one.
    const QString pairs = BoundaryPairsPath(data);
    // With carryPairs false, or without a pair file, pairsFailed is left as it was constructed.
    if (carryPairs && ZkGlobal::FileExists(pairs))
        result.pairsFailed =
            !DAV_EVI::WithDatabase(pairs, [&](jet::Database& db) { CarryBoundaryPairs(db, oldKey, newKey); });
    if (!DAV_EVI::WithDatabase(newSites, [&](jet::Database& db) { writeAttributes(db, newKey, attributes); }))
        return result;
    result.outcome = SiteOutcome::Converted;
    return result;
}

// Renumbers one municipality in an open database, table by table: rows of the new number are
// dropped if asked, then the own side is updated, then the partner side. A trial does all of this
// and rolls back, so its counts are those a real run would give on the same data. With
// dropTargetRows, fromNo and toNo must differ, because the rows of toNo go first.
MunicipalityCounts ConvertMunicipalityInDatabase(jet::Database& db, double fromNo, double toNo, const QString& toName,
                                                 bool trial, bool dropTargetRows, bool carryPartners)
{
    MunicipalityCounts counts;
    const QStringList tables = tablesWith(db, QStringLiteral("市区町村№"));
    if (tables.isEmpty()) return counts;
    const QString where = QStringLiteral(" WHERE 市区町村№ = ?");
    const QString partnerWhere = QStringLiteral(" WHERE 行市区町村№ = ?");
    dbscope::Transaction t(db);
    for (const QString& table : tables) {
        const jet::TableDef def = db.GetTableDef(table);
        // The update sets number and name together, so a table with the number alone is passed
        // over.
        if (!hasField(def, QStringLiteral("市区町村"))) continue;
        const bool partners = carryPartners && hasField(def, QStringLiteral("行市区町村№")) &&
                              hasField(def, QStringLiteral("行市区町村"));
        const QString name = identifier(table);
        if (dropTargetRows) {
            db.Execute(QStringLiteral("DELETE FROM ") + name + where, {vb::Variant(toNo)}, jet::dbFailOnError);
            counts.dropped += db.RecordsAffected();
            // Rows naming the new number as partner go too. This must happen before the partner
            // update, after which the rows just carried would meet the same condition. A row with
            // toNo on both sides falls to the first delete and is counted once.
            if (partners) {
                db.Execute(QStringLiteral("DELETE FROM ") + name + partnerWhere, {vb::Variant(toNo)},
                           jet::dbFailOnError);
                counts.dropped += db.RecordsAffected();
            }
        }
        const long matching =
            countRows(db, QStringLiteral("SELECT COUNT(*) FROM ") + name + where, {vb::Variant(fromNo)});
        if (matching > 0) {
            // Without fail-on-error: a row whose new key the file already holds keeps its
            // old number and name (counted).
            db.Execute(QStringLiteral("UPDATE ") + name + QStringLiteral(" SET 市区町村№ = ?, 市区町村 = ?") + where,
                       {vb::Variant(toNo), vb::Variant(toName), vb::Variant(fromNo)});
            counts.converted += db.RecordsAffected();
            counts.refused += matching - db.RecordsAffected();
        }
        // A row with fromNo on both sides is counted in converted and again in partners; one
        // refused on its own side still takes the partner's new number.
        if (partners) {
            // The partner is no part of the key: every such row takes it.
            db.Execute(QStringLiteral("UPDATE ") + name + QStringLiteral(" SET 行市区町村№ = ?, 行市区町村 = ?") +
                           partnerWhere,
                       {vb::Variant(toNo), vb::Variant(toName), vb::Variant(fromNo)}, jet::dbFailOnError);
            counts.partners += db.RecordsAffected();
        }
    }
    if (trial) t.Rollback();
    else t.Commit();
    return counts;
}

// Reads the whole contact table in IDX1 order and keeps the rows with the municipality on either
// side; a row with it on both is listed once. Without the table the list is empty.
QStringList MunicipalityContactTexts(jet::Database& contacts, double municipality)
{
    QStringList out;
    if (!contacts.HasTable(kMain)) return out;
    auto rs = contacts.OpenRecordset(kMain, jet::dbOpenTable);
    rs->SetIndex(kPrimary);
    const auto number = [&](const char16_t* field) {
        return DAV_EVI::NullToNumber(rs->Value(QString::fromUtf16(field))).numberValue();
    };
    // Builds one side of the text: the name without trailing spaces, a blank, the site number,
    // then its two numbers joined by －, so 中央区, Ａ, 1 and 2 give 中央区 Ａ1－2.
    const auto site = [&](const char16_t* name, const char16_t* site, const char16_t* first, const char16_t* second) {
        return vb::RTrim(DAV_EVI::NullToEmpty(rs->Value(QString::fromUtf16(name))).toText()) + u' ' +
               DAV_EVI::NullToEmpty(rs->Value(QString::fromUtf16(site))).toText() + DAV_EVI::NumberText(number(first)) +
               QStringLiteral("－") + DAV_EVI::NumberText(number(second));
    };
    for (; !rs->IsEOF(); rs->MoveNext()) {
        if (number(u"市区町村№") != municipality && number(u"行市区町村№") != municipality) continue;
        out << site(u"市区町村", u"標準宅地番号", u"標準宅地番号１", u"標準宅地番号２") + QStringLiteral("／") +
                   site(u"行市区町村", u"行宅地番号", u"行宅地番号１", u"行宅地番号２");
    }
    return out;
}

// Lists at most one file per kind: the old number's, or the new number's when the old one is gone,
// and nothing when neither exists. The side files follow, as far as they are present.
QStringList MunicipalityConversionSources(const DataFile& data, double fromNo, double toNo)
{
    QStringList out;
    for (Kind kind : kMunicipalityOrder) {
        const QString from = FilePath(data, fromNo, kind);
        const QString to = FilePath(data, toNo, kind);
        if (ZkGlobal::FileExists(from)) out << from;
        else if (ZkGlobal::FileExists(to)) out << to;
    }
    for (const QString& file : SideFiles(data))
        if (ZkGlobal::FileExists(file)) out << file;
    return out;
}

// Takes the first file, in kMunicipalityOrder, that yields a name, and from it the name on the
// most rows. Blank names never win: 30 blank rows, 12 with 中央区 and 3 with 中央 give 中央区. On a tie
// the name read first stays. Number 0, or no name in the files, gives an empty string.
QString StoredMunicipalityName(const DataFile& data, double municipalityNo)
{
    if (municipalityNo == 0) return QString();
    for (Kind kind : kMunicipalityOrder) {
        const QString path = FilePath(data, municipalityNo, kind);
        if (!ZkGlobal::FileExists(path)) continue;
        QString best;
        long most = 0;
        const bool read = DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
            if (!db.HasTable(kMain)) return;
            auto rs = db.OpenRecordset(QStringLiteral("SELECT 市区町村, COUNT(*) FROM ") + identifier(kMain) +
                                           QStringLiteral(" WHERE 市区町村№ = ? GROUP BY 市区町村"),
                                       jet::dbOpenSnapshot, {vb::Variant(municipalityNo)});
            for (; !rs->IsEOF(); rs->MoveNext()) {
                const long n = static_cast<long>(vb::Val(rs->Value(1).toText()));
                const QString name = vb::Trim(DAV_EVI::NullToEmpty(rs->Value(0)).toText());
                if (!name.isEmpty() && n > most) {
                    most = n;
                    best = name;
                }
            }
        });
        if (read && !best.isEmpty()) return best;
    }
    return QString();
}

// Tries a write without changing data: the delete matches no row, since 1 = 0 is false, and its
// transaction is never committed. A path that does not end in .MDB returns true untested.
bool TakesWrites(const QString& path)
{
    if (!path.endsWith(QStringLiteral(".MDB"), Qt::CaseInsensitive)) return true;
    return DAV_EVI::WithDatabase(path, [](jet::Database& db) {
        const QStringList tables = db.TableNames();
        // With no table to name in the statement nothing is tried, and opening the file is the
        // whole test.
        if (tables.isEmpty() || identifier(tables.first()).isEmpty()) return;
        dbscope::Transaction nothing(db);
        db.Execute(QStringLiteral("DELETE FROM ") + identifier(tables.first()) + QStringLiteral(" WHERE 1 = 0"));
    });
}

// Gives paths only, in a fixed order; whether the files exist is for the caller to test, as
// MunicipalityConversionSources does.
QStringList SideFiles(const DataFile& data)
{
    const QString folder = ZkGlobal::AddTrailingBackslash(data.folder);
    return {fs::resolve(folder + kelst::kContactPairsName), fs::resolve(folder + kelst::kNeighbourPricesName),
            fs::resolve(kelst::PrefectureFilePath(data.folder, data.prefectureName))};
}

}  // namespace renaming
