#include "platform/outside_headers.h"

#include "memoprice/memo_files.h"

#include "common/database_access.h"
#include "common/database_scope.h"
#include "common/municipality_files.h"
#include "common/paths.h"
#include "common/site_match_key.h"
#include "common/stored_name.h"
#include "common/value_conversion.h"
#include "data/database_creators.h"
#include "data/table_names.h"
#include "maintenance/file_set_checks.h"
#include "maintenance/file_set_run.h"
#include "platform/fs/files.h"
#include "platform/fs/path.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "platform/vb/error.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace memoprice {

namespace {

constexpr kelst::StoredName kMainTable = schema::kMainTable;
constexpr kelst::StoredName kCellTable = schema::kSubTable1;
constexpr kelst::StoredName kIdx1 = u"IDX1";

double number(const vb::Variant& v) { return vb::CDbl(DAV_EVI::NullToNumber(v)); }

QString text(const vb::Variant& v) { return vb::CStr(DAV_EVI::NullToEmpty(v)); }

std::vector<vb::Variant> siteKey(double municipalityNumber, const MemoRow& row)
{
    return {vb::Variant(municipalityNumber), vb::Variant(row.municipality), vb::Variant(row.siteNumber),
            vb::Variant(row.siteNumber1), vb::Variant(row.siteNumber2)};
}

bool hasMemoData(const MemoRow& r)
{
    if (r.priceA != 0 || r.priceB != 0 || r.priceC != 0 || r.priceD != 0 || r.ratio1 != 0 || r.ratio2 != 0 ||
        !r.opinion.isEmpty())
        return true;
    for (double c : r.corrections)
        if (c != 0) return true;
    return false;
}

const std::array<QString, 6>& correctionFields()
{
    static const std::array<QString, 6> names{QStringLiteral("時点修正1変動率"), QStringLiteral("時点修正1価格"),
                                              QStringLiteral("時点修正2変動率"), QStringLiteral("時点修正2価格"),
                                              QStringLiteral("時点修正3変動率"), QStringLiteral("時点修正3価格")};
    return names;
}

QString itemField(int n) { return QStringLiteral("第") + QString::number(n) + QStringLiteral("項目"); }

bool readSites(const QString& path, MemoSheet& sheet)
{
    return DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        // Every record in the list's order; only the fields the sheet shows are read.
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT 市区町村, 標準宅地番号, 標準宅地番号1, 標準宅地番号2, 整理番号, 分科会, "
                           "担当鑑定士, 所在地番, 用途区分, 予備文字 From %1  ORDER BY 市区町村№, "
                           "市区町村, 整理番号, 標準宅地番号, 標準宅地番号１, 標準宅地番号２")
                .arg(schema::kMainTable),
            jet::dbOpenForwardOnly);
        while (!rs->IsEOF()) {
            const auto& v = rs->Values();
            MemoRow row;
            row.municipality = text(v[0]);
            row.siteNumber = text(v[1]);
            row.siteNumber1 = number(v[2]);
            row.siteNumber2 = number(v[3]);
            row.serialNumber = number(v[4]);
            row.bunkakai = text(v[5]);
            row.appraiser = text(v[6]);
            row.address = text(v[7]);
            row.usage = text(v[8]);
            row.spare = text(v[9]);
            sheet.rows.push_back(std::move(row));
            rs->MoveNext();
        }
    });
}

bool readPrices(const QString& path, MemoSheet& sheet)
{
    return DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        auto rs = db.OpenRecordset(kMainTable, jet::dbOpenTable);
        rs->SetIndex(kIdx1);
        // Fields by position: one name look-up per field, not per row.
        const int fA = rs->FieldIndex(QStringLiteral("今回標準価格A"));
        const int fB = rs->FieldIndex(QStringLiteral("前回標準価格B"));
        const int fC = rs->FieldIndex(QStringLiteral("今回鑑定価格C"));
        const int fD = rs->FieldIndex(QStringLiteral("前回鑑定価格D"));
        const int fR1 = rs->FieldIndex(QStringLiteral("率1"));
        const int fR2 = rs->FieldIndex(QStringLiteral("率2"));
        const int fOp = rs->FieldIndex(QStringLiteral("代表不動産鑑定士意見"));
        std::array<int, 6> fT{};
        for (int i = 0; i < 6; ++i) fT[i] = rs->FieldIndex(correctionFields()[i]);
        for (MemoRow& row : sheet.rows) {
            rs->Seek(QStringLiteral("="), siteKey(sheet.municipalityNumber, row));
            if (rs->NoMatch()) continue;
            const auto& v = rs->Values();
            row.priceA = number(v[fA]);
            row.priceB = number(v[fB]);
            row.priceC = number(v[fC]);
            row.priceD = number(v[fD]);
            row.ratio1 = number(v[fR1]);
            row.ratio2 = number(v[fR2]);
            row.opinion = text(v[fOp]);
            for (int i = 0; i < 6; ++i) row.corrections[i] = number(v[fT[i]]);
        }
    });
}

bool readItems(const QString& path, MemoSheet& sheet)
{
    return DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        auto rs = db.OpenRecordset(kMainTable, jet::dbOpenTable);
        rs->SetIndex(kIdx1);
        std::array<int, kItemColumnCount> fItem{};
        for (int n = 1; n <= kItemColumnCount; ++n) fItem[n - 1] = rs->FieldIndex(itemField(n));
        for (MemoRow& row : sheet.rows) {
            rs->Seek(QStringLiteral("="), siteKey(sheet.municipalityNumber, row));
            if (rs->NoMatch()) continue;
            const auto& v = rs->Values();
            for (int n = 0; n < kItemColumnCount; ++n) row.items[n] = text(v[fItem[n]]);
        }
        // The settings cells are the window's own: keyed by the name it shows.
        auto cells = db.OpenRecordset(kCellTable, jet::dbOpenTable);
        cells->SetIndex(kIdx1);
        const int fNumber = cells->FieldIndex(QStringLiteral("値数値"));
        const int fText = cells->FieldIndex(QStringLiteral("値文字"));
        auto seekCell = [&](int ss, int r, int c) {
            cells->Seek(QStringLiteral("="),
                        {vb::Variant(sheet.municipalityNumber), vb::Variant(sheet.municipalityName),
                         vb::Variant(static_cast<double>(ss)), vb::Variant(static_cast<double>(r)),
                         vb::Variant(static_cast<double>(c))});
            return !cells->NoMatch();
        };
        for (int r = 1; r <= kItemSettingsRows; ++r)
            for (int c = 1; c <= kItemSettingsColumns; ++c) {
                if (!seekCell(0, r, c)) continue;
                if (r == 1)
                    sheet.itemSettings[0][c - 1] = number(cells->Value(fNumber)) != 0 ? QStringLiteral("1") : QString();
                else sheet.itemSettings[r - 1][c - 1] = text(cells->Value(fText));
            }
        for (int r = 1; r <= kSortPatternRows; ++r)
            for (int c = 1; c <= kSortPatternColumns; ++c)
                if (seekCell(1, r, c)) sheet.sortPatterns[r - 1][c - 1] = text(cells->Value(fText));
    });
}

}  // namespace

LoadOutcome LoadMemoSheet(const QString& folder, int dataFileNumber, MemoSheet& sheet)
{
    sheet.rows.clear();
    sheet.itemSettings = {};
    sheet.sortPatterns = {};
    const QString sitePath = kelst::FindMunicipalityFile(folder, sheet.municipalityNumber, kelst::SiteRecordFile);
    if (!ZkGlobal::FileExists(sitePath)) return LoadOutcome::NoSiteRecords;
    if (!readSites(sitePath, sheet)) return LoadOutcome::Failed;
    const QString memoPath = kelst::FindMunicipalityFile(folder, sheet.municipalityNumber, kelst::MemoPriceFile);
    if (!ZkGlobal::FileExists(memoPath)) return LoadOutcome::SitesOnly;
    if (!readPrices(memoPath, sheet)) return LoadOutcome::Failed;
    const QString itemPath = kelst::FindMunicipalityFile(folder, sheet.municipalityNumber, kelst::FreeColumnFile);
    if (ZkGlobal::FileExists(itemPath)) {
        if (!readItems(itemPath, sheet)) return LoadOutcome::Failed;
    } else if (!jet::FolderRefusesWriting(itemPath)) {
        // Made for the saves to come; the prices show without it, so a file that cannot
        // be made (said) stops nothing, and where the folder takes no new file nothing
        // is tried: the user views what is stored.
        kelst::MakeIfMissing(itemPath, [&](jet::DatabasePtr& slot) {
            kelst::CreateFreeColumnDatabase(
                dataFileNumber, itemPath, slot,
                kelst::MunicipalityFileName(sheet.municipalityNumber, kelst::FreeColumnFile).toUpper());
        });
    }
    return LoadOutcome::Loaded;
}

namespace {

// Whether the memo-price file holds rows and none of them is a listed site's.
bool rowsMatchNothing(const QString& memoPath, const MemoSheet& sheet, bool& failed)
{
    // Keys compared as the files compare them: a row keyed in the other width is the
    // listed site's own.
    const auto keyOf = [&](const QString& name, const QString& site, double n1, double n2) {
        return kelst::MatchKey({sheet.municipalityNumber, name, site, n1, n2});
    };
    QSet<QByteArray> listed;
    for (const MemoRow& r : sheet.rows)
        listed.insert(keyOf(r.municipality, r.siteNumber, r.siteNumber1, r.siteNumber2));
    bool anyRow = false;
    bool anyMatch = false;
    failed = !DAV_EVI::WithDatabase(memoPath, [&](jet::Database& db) {
        auto rs = db.OpenRecordset(QStringLiteral("SELECT 市区町村, 標準宅地番号, 標準宅地番号１, 標準宅地番号２ FROM "
                                                  "%1 WHERE 市区町村№ = ?")
                                       .arg(schema::kMainTable),
                                   jet::dbOpenSnapshot, {vb::Variant(sheet.municipalityNumber)});
        for (; !rs->IsEOF() && !anyMatch; rs->MoveNext()) {
            anyRow = true;
            const auto& v = rs->Values();
            anyMatch = listed.contains(keyOf(text(v[0]), text(v[1]), number(v[2]), number(v[3])));
        }
    });
    return anyRow && !anyMatch;
}

// The five key fields of a table keyed by the site, by position.
std::array<int, 5> siteKeyFields(const jet::Recordset& rs)
{
    return {rs.FieldIndex(QStringLiteral("市区町村№")), rs.FieldIndex(QStringLiteral("市区町村")),
            rs.FieldIndex(QStringLiteral("標準宅地番号")), rs.FieldIndex(QStringLiteral("標準宅地番号１")),
            rs.FieldIndex(QStringLiteral("標準宅地番号２"))};
}

// Adds the record of the key, or edits the one an earlier row of the same key added,
// so that the later row's values win. The tables written here start empty, so the
// insert comes first and the seek follows only the insert the key index refused.
template <class Fill>
void writeKeyed(jet::Recordset& rs, const std::array<int, 5>& keyFields, const std::vector<vb::Variant>& key,
                Fill&& fill)
{
    rs.AddNew();
    for (size_t i = 0; i < keyFields.size(); ++i) rs.SetValue(keyFields[i], key[i]);
    fill();
    try {
        rs.Update();
        return;
    } catch (const vb::Error& e) {
        if (e.number() != jet::err::DuplicateKey) throw;
    }
    rs.CancelUpdate();
    rs.SeekOrAddNew(key);
    fill();
    rs.Update();
}

bool writePrices(jet::Database& db, const MemoSheet& sheet)
{
    auto rs = db.OpenRecordset(kMainTable, jet::dbOpenTable);
    rs->SetIndex(kIdx1);
    const auto keyFields = siteKeyFields(*rs);
    const std::array<int, 7> f{rs->FieldIndex(QStringLiteral("今回標準価格A")),
                               rs->FieldIndex(QStringLiteral("前回標準価格B")),
                               rs->FieldIndex(QStringLiteral("今回鑑定価格C")),
                               rs->FieldIndex(QStringLiteral("前回鑑定価格D")),
                               rs->FieldIndex(QStringLiteral("率1")),
                               rs->FieldIndex(QStringLiteral("率2")),
                               rs->FieldIndex(QStringLiteral("代表不動産鑑定士意見"))};
    std::array<int, 6> fT{};
    for (int i = 0; i < 6; ++i) fT[i] = rs->FieldIndex(correctionFields()[i]);
    for (const MemoRow& row : sheet.rows) {
        writeKeyed(*rs, keyFields, siteKey(sheet.municipalityNumber, row), [&] {
            rs->SetValue(f[0], row.priceA);
            rs->SetValue(f[1], row.priceB);
            rs->SetValue(f[2], row.priceC);
            rs->SetValue(f[3], row.priceD);
            rs->SetValue(f[4], row.ratio1);
            rs->SetValue(f[5], row.ratio2);
            rs->SetValue(f[6], row.opinion);
            for (int i = 0; i < 6; ++i) rs->SetValue(fT[i], row.corrections[i]);
        });
    }
    return true;
}

bool writeItems(jet::Database& db, const MemoSheet& sheet)
{
    auto rs = db.OpenRecordset(kMainTable, jet::dbOpenTable);
    rs->SetIndex(kIdx1);
    db.Execute(QStringLiteral("DELETE %1.* FROM %1").arg(schema::kMainTable));
    const auto keyFields = siteKeyFields(*rs);
    std::array<int, kItemColumnCount> fItem{};
    for (int n = 1; n <= kItemColumnCount; ++n) fItem[n - 1] = rs->FieldIndex(itemField(n));
    for (const MemoRow& row : sheet.rows) {
        writeKeyed(*rs, keyFields, siteKey(sheet.municipalityNumber, row), [&] {
            for (int n = 0; n < kItemColumnCount; ++n) rs->SetValue(fItem[n], row.items[n]);
        });
    }
    // The settings cells are kept and written over in place.
    auto cells = db.OpenRecordset(kCellTable, jet::dbOpenTable);
    cells->SetIndex(kIdx1);
    const int fNumber = cells->FieldIndex(QStringLiteral("値数値"));
    const int fText = cells->FieldIndex(QStringLiteral("値文字"));
    auto writeCell = [&](int ss, int r, int c, double value, const QString& textValue) {
        cells->SeekOrAddNew({vb::Variant(sheet.municipalityNumber), vb::Variant(sheet.municipalityName),
                             vb::Variant(static_cast<double>(ss)), vb::Variant(static_cast<double>(r)),
                             vb::Variant(static_cast<double>(c))});
        cells->SetValue(fNumber, value);
        cells->SetValue(fText, textValue);
        cells->Update();
    };
    for (int r = 1; r <= kItemSettingsRows; ++r)
        for (int c = 1; c <= kItemSettingsColumns; ++c) {
            const QString& cell = sheet.itemSettings[r - 1][c - 1];
            if (r == 1) writeCell(0, r, c, vb::Val(cell), QString());
            else writeCell(0, r, c, 0.0, cell);
        }
    for (int r = 1; r <= kSortPatternRows; ++r)
        for (int c = 1; c <= kSortPatternColumns; ++c) writeCell(1, r, c, 0.0, sheet.sortPatterns[r - 1][c - 1]);
    return true;
}

// Runs fn inside one transaction; a failure rolls it back and passes the error on.
template <class Fn>
bool inTransaction(jet::Database& db, Fn&& fn)
{
    dbscope::Transaction transaction(db);
    fn(db);
    transaction.Commit();
    return true;
}

// Whether the file takes writes. The save does not write into the old file but puts
// a new one in its place; the place goes only to a file the user could have written
// into, and a file the system will not let us write is named read-only, as a write
// into it names it (nothing is written: the transaction is undone).
bool takesWrites(const QString& path)
{
    return DAV_EVI::WithDatabase(path, [](jet::Database& db) {
        dbscope::Transaction nothing(db);
        db.Execute(QStringLiteral("DELETE FROM %1 WHERE 1 = 0").arg(schema::kMainTable));
    });
}

}  // namespace

SaveOutcome SaveMemoSheet(const QString& folder, int dataFileNumber, const MemoSheet& sheet)
{
    const QString memoPath = kelst::FindMunicipalityFile(folder, sheet.municipalityNumber, kelst::MemoPriceFile);
    const QString itemPath = kelst::FindMunicipalityFile(folder, sheet.municipalityNumber, kelst::FreeColumnFile);
    // Both files are built in the run's work folder with their permissions: one the
    // user made read-only is named once, as the user knows it, before anything.
    if (!kelst::maintenance::FilesTakeWrites({memoPath, itemPath})) return SaveOutcome::Failed;
    if (ZkGlobal::FileExists(memoPath)) {
        bool blank = true;
        for (const MemoRow& r : sheet.rows)
            if (hasMemoData(r)) blank = false;
        bool failed = false;
        const bool nothing = rowsMatchNothing(memoPath, sheet, failed);
        if (failed || !takesWrites(memoPath)) return SaveOutcome::Failed;
        if (nothing && blank) return SaveOutcome::KeysMatchNothing;
    }
    // A log still beside the memo-price file once it was opened and closed above is
    // one another window of the program holds open, writing: the new file must not
    // take the name under it. Saves a cut left in either file's log are taken into
    // the file by the run itself (FileSetRun: the item file before its copy), so the
    // item file's copy holds every saved row.
    if (QFileInfo::exists(memoPath + QStringLiteral("-wal"))) {
        ui::MsgBox(QFileInfo(memoPath).fileName() +
                       QStringLiteral(" に書き込み途中のログが残っているため、保存できませんでした。"),
                   ui::vbExclamation | ui::vbOKOnly);
        return SaveOutcome::Failed;
    }

    // The memo-price file and the item file are one unit: both are built in the
    // run's work folder beside the data file's folder (the memo-price file anew, the
    // item file from a copy, its settings cells of other names kept), and take their
    // places together under one recorded plan. A cut before the plan leaves both old,
    // one after it both new, and the next start says which. The earlier files go for
    // good, as the replacement and the write in place left nothing of them.
    kelst::maintenance::FileSetRun run(folder, kelst::maintenance::FileSetKind::MemoPriceSave,
                                       /*trashEarlier=*/false);
    const QString memoName = QFileInfo(memoPath).fileName();
    const QString itemName = QFileInfo(itemPath).fileName();
    if (!run || !run.Stage(itemName)) {
        ui::MsgBox(memoName + QStringLiteral(" の作業用のファイルを作成できないため、保存できませんでした。"),
                   ui::vbExclamation | ui::vbOKOnly);
        return SaveOutcome::Failed;
    }
    const QString memoBuilt = fs::join(run.Staging(), memoName);
    const QString itemBuilt = fs::join(run.Staging(), itemName);
    {
        jet::DatabasePtr slot;
        kelst::CreateMemoPriceDatabase(dataFileNumber, memoBuilt, slot,
                                       kelst::MunicipalityFileName(sheet.municipalityNumber, kelst::MemoPriceFile));
        DAV_EVI::CloseObjectQuietly(slot);
    }
    if (!QFileInfo::exists(itemBuilt)) {
        jet::DatabasePtr slot;
        kelst::CreateFreeColumnDatabase(
            dataFileNumber, itemBuilt, slot,
            kelst::MunicipalityFileName(sheet.municipalityNumber, kelst::FreeColumnFile).toUpper());
        DAV_EVI::CloseObjectQuietly(slot);
    }
    bool ok = false;
    try {
        ok = DAV_EVI::WithDatabase(memoBuilt,
                                   [&](jet::Database& db) {
                                       return inTransaction(db, [&](jet::Database& d) { writePrices(d, sheet); });
                                   }) &&
             DAV_EVI::WithDatabase(itemBuilt, [&](jet::Database& db) {
                 return inTransaction(db, [&](jet::Database& d) { writeItems(d, sheet); });
             });
    } catch (...) {
        ok = false;
    }
    if (!ok) return SaveOutcome::Failed;  // the run is rolled back: both files as they were
    // The engine's index of each closed file is no file of the set; the old memo-price
    // file's goes as before its replacement.
    for (const QString& built : {memoBuilt, itemBuilt}) QFile::remove(built + QStringLiteral("-shm"));
    QFile::remove(memoPath + QStringLiteral("-shm"));
    if (!run.Commit()) {
        ui::MsgBox(run.UnfinishedText().isEmpty()
                       ? memoName + QStringLiteral(" を置き換えられなかったため、保存できませんでした。")
                       : run.UnfinishedText(),
                   ui::vbExclamation | ui::vbOKOnly);
        return SaveOutcome::Failed;
    }
    return SaveOutcome::Saved;
}

}  // namespace memoprice
