/*
 * Builds one municipality's trend table out of up to four database files and writes the rows back
 * to one of them. LoadTrendTable first fixes the row list from the site records; prices and rates
 * are then sought for those rows by the five-part key that keyOf builds, so a stored price or rate
 * without a site does not appear. The present flags tell a stored value from a 0 left by default.
 * SaveTrendTable empties the correction-rate file before it writes, so it must be given every row
 * that is to be kept and not just the changed ones.
 */
#include "platform/outside_headers.h"

#include "trend/trend_storage.h"

#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/database_scope.h"
#include "common/form_utilities.h"
#include "common/municipality_files.h"
#include "common/paths.h"
#include "common/stored_name.h"
#include "common/value_conversion.h"
#include "data/database_creators.h"
#include "data/field_patches.h"
#include "data/table_names.h"
#include "platform/fs/path.h"
#include "platform/jet/jet.h"
#include "platform/jet/text_key.h"
#include "platform/vb/conversion.h"
#include "platform/vb/number_text.h"

#include <QSet>

#include <cmath>

namespace trend {

namespace {

constexpr kelst::StoredName kMainTable = schema::kMainTable;
constexpr kelst::StoredName kIdx1 = u"IDX1";
// SaveTrendTable pairs these names with the values of keyOf by position, so the two lists must
// change together.
const char16_t* const kKeyFields[5] = {u"市区町村№", u"市区町村", u"標準宅地番号", u"標準宅地番号１",
                                       u"標準宅地番号２"};

// The stored fields of the values, in ValueIndex order.
const std::array<QString, kValueColumns>& valueFields()
{
    // Built on the first call and shared afterwards. A name's position is its ValueIndex:
    // reordering the list would read and store values under the wrong field.
    static const std::array<QString, kValueColumns> names{
        QStringLiteral("価格A"), QStringLiteral("変動率B"), QStringLiteral("価格B"), QStringLiteral("変動率C"),
        QStringLiteral("価格C"), QStringLiteral("変動率D"), QStringLiteral("価格D"), QStringLiteral("変動率E"),
        QStringLiteral("価格E"), QStringLiteral("上昇率")};
    return names;
}

// The values the correction-rate file gives back to the table: the rates and the
// computed columns; price A and price E always come from the memo prices.
constexpr std::array<int, 8> kStoredRateValues{kRateB, kPriceB, kRateC, kPriceC, kRateD, kPriceD, kRatioED, kRatioEA};

// A Null field becomes 0 here and can no longer be told from a stored 0, so readRates tests for
// Null before it calls this.
double number(const vb::Variant& v) { return vb::CDbl(DAV_EVI::NullToNumber(v)); }
QString text(const vb::Variant& v) { return vb::CStr(DAV_EVI::NullToEmpty(v)); }

// Rounds to the nearest whole number, halves away from zero, and fills with zeros on the left:
// 12.5 at width 4 gives "0013". A number with more digits than the width is not cut, it lengthens
// the key.
QString padded(double v, int width)
{
    return QStringLiteral("%1").arg(static_cast<qlonglong>(std::llround(v)), width, 10, QLatin1Char('0'));
}

// The number and name are the caller's, not those of the site record: a price or rate stored under
// another spelling of the municipality's name does not match.
std::vector<vb::Variant> keyOf(double number, const QString& name, const TrendSite& site)
{
    return {vb::Variant(number), vb::Variant(name), vb::Variant(site.siteNumber), vb::Variant(site.siteNumber1),
            vb::Variant(site.siteNumber2)};
}

bool readSites(const QString& path, TrendTable& table)
{
    return DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        // Only the fields the table shows, read row by row.
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT 整理番号, 標準宅地番号, 標準宅地番号1, 標準宅地番号2, 分科会, 担当鑑定士, "
                           "所在地番, 用途区分 From %1  ORDER BY 市区町村№, 市区町村, 整理番号, "
                           "標準宅地番号, 標準宅地番号１, 標準宅地番号２")
                .arg(schema::kMainTable),
            jet::dbOpenForwardOnly);
        for (; !rs->IsEOF(); rs->MoveNext()) {
            const auto& v = rs->Values();
            // Positions follow the SELECT list, 0 for 整理番号 up to 7 for 用途区分. A field added in the
            // middle of the query shifts the ones after it.
            auto at = [&](int i) -> const vb::Variant& { return v[size_t(i)]; };
            TrendSite s;
            s.serial = number(at(0));
            s.siteNumber = text(at(1));
            s.siteNumber1 = number(at(2));
            s.siteNumber2 = number(at(3));
            s.bunkakai = text(at(4));
            s.appraiser = text(at(5));
            s.address = text(at(6));
            s.usage = text(at(7));
            s.orderKey = SiteOrderKey(s.serial, s.siteNumber, s.siteNumber1, s.siteNumber2);
            table.rows.push_back(std::move(s));
        }
    });
}

// Completes rows that readSites has already made. A site without a memo record keeps its zeros and
// its false flags; that is no failure.
bool readPrices(const QString& path, double no, const QString& name, TrendTable& table)
{
    return DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        dbscope::ReadTransaction reading(db);  // one for the seeks of every site
        auto rs = db.OpenRecordset(kMainTable, jet::dbOpenTable);
        rs->SetIndex(kIdx1);
        const int fA = rs->FieldIndex(QStringLiteral("前回標準価格B"));
        const int fE = rs->FieldIndex(QStringLiteral("今回標準価格A"));
        QStringList used;
        // A negative index means the file lacks the field. It is then left out of the seek fields
        // and gives 0 below.
        for (int i : {fA, fE})
            if (i >= 0) used << rs->FieldAt(i).Name;
        rs->SetSeekFields(used);
        for (TrendSite& s : table.rows) {
            rs->Seek(QStringLiteral("="), keyOf(no, name, s));
            if (rs->NoMatch()) continue;
            s.values[kPriceA] = fA < 0 ? 0 : number(rs->Value(fA));
            s.values[kPriceE] = fE < 0 ? 0 : number(rs->Value(fE));
            // Finding the record is enough for both flags, even where a price was Null or its
            // field absent and the value is therefore 0.
            s.present[kPriceA] = s.present[kPriceE] = true;
        }
    });
}

bool readRates(const QString& path, double no, const QString& name, TrendTable& table)
{
    return DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        dbscope::ReadTransaction reading(db);  // one for the seeks of every site
        auto rs = db.OpenRecordset(kMainTable, jet::dbOpenTable);
        rs->SetIndex(kIdx1);
        // Indexed by ValueIndex, not by position in kStoredRateValues. The entries of price A and
        // price E stay 0 and are not used, as both loops run over kStoredRateValues.
        std::array<int, kValueColumns> f{};
        QStringList used;
        for (int i : kStoredRateValues) {
            f[i] = rs->FieldIndex(valueFields()[i]);
            if (f[i] >= 0) used << valueFields()[i];
        }
        rs->SetSeekFields(used);
        for (TrendSite& s : table.rows) {
            rs->Seek(QStringLiteral("="), keyOf(no, name, s));
            if (rs->NoMatch()) continue;
            for (int i : kStoredRateValues) {
                // Unlike a missing price field in readPrices, a missing rate field leaves both the
                // value and its flag untouched.
                if (f[i] < 0) continue;
                const vb::Variant v = rs->Value(f[i]);
                // Rows written before 変動率E existed hold Null there: the cell stays empty.
                if (i == kRatioED && v.isNull()) continue;
                s.values[i] = number(v);
                s.present[i] = true;
            }
        }
    });
}

}  // namespace

// Serial 3, text "5-1" and numbers 2 and 0 give "0003", "5-1", a tab, "000002" and "000000" in one
// string. The zero padding is what makes a text comparison order 3 before 12.
QString SiteOrderKey(double serial, const QString& siteNumber, double siteNumber1, double siteNumber2)
{
    QString key;
    key.reserve(siteNumber.size() + 16);
    // The whole numbers the keys hold are written directly; anything else rounds.
    auto append = [&key](double v, int width) {
        if (!vb::AppendZeroPadded(key, v, width)) key += padded(v, width);
    };
    append(serial, 4);
    // The site's text, then a tab before its numbers, as kelst::SiteOrderText: a text
    // orders before a longer one it starts, whatever their numbers.
    key += siteNumber;
    key += u'\t';
    append(siteNumber1, 6);
    append(siteNumber2, 6);
    return key;
}

void ReadCalculationChoice(const QString& folder, double no, QString& method, QString& rounding)
{
    // Set before the first early return, so a missing title file or a municipality without a row
    // still leaves a usable choice.
    method = QStringLiteral("相乗積にする");
    rounding = QStringLiteral("四捨五入");
    const QString path = fs::resolve(kelst::TitleFilePath(folder));
    if (!ZkGlobal::FileExists(path)) return;
    kelst::UpgradeHeaderDatabase(path);
    DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        auto rs = db.OpenRecordset(schema::kSubTable1, jet::dbOpenTable);
        rs->SetIndex(kIdx1);
        for (int row = 1; row <= 150; ++row) {
            rs->Seek(QStringLiteral("="), {vb::Variant(static_cast<double>(row))});
            // NoMatch is tested first so that no field is read without a current record. A gap in
            // the row numbers is passed over and does not end the search.
            if (rs->NoMatch() || number(rs->Value(QStringLiteral("市区町村№"))) != no) continue;
            const vb::Variant m = rs->Value(QStringLiteral("時点修正率計算方法"));
            // A stored method is taken as it stands and only Null gives the default. The rounding
            // is narrowed to two values: anything but 切り捨て, Null included, becomes 四捨五入.
            method = m.isNull() ? QStringLiteral("相乗積にする") : text(m);
            rounding = text(rs->Value(QStringLiteral("端数処理"))) == u"切り捨て" ? QStringLiteral("切り捨て")
                                                                                  : QStringLiteral("四捨五入");
            return;
        }
    });
}

// The sites come first because the later steps only fill in rows that exist. After Failed the
// table may hold part of the data, so only Loaded stands for a complete one.
LoadOutcome LoadTrendTable(const QString& folder, double no, const QString& name, TrendTable& table)
{
    table.rows.clear();
    const QString sitePath = kelst::FindMunicipalityFile(folder, no, kelst::SiteRecordFile);
    if (!ZkGlobal::FileExists(sitePath)) return LoadOutcome::NoSiteRecords;
    if (!readSites(sitePath, table)) return LoadOutcome::Failed;
    const QString memoPath = kelst::FindMunicipalityFile(folder, no, kelst::MemoPriceFile);
    // A missing price file is no failure: the condition stops at its first half and the sites go
    // on without prices.
    if (ZkGlobal::FileExists(memoPath) && !readPrices(memoPath, no, name, table)) return LoadOutcome::Failed;
    const QString ratePath = kelst::FindMunicipalityFile(folder, no, kelst::CorrectionRateFile);
    if (ZkGlobal::FileExists(ratePath)) {
        // Has to come before readRates, which looks up the index of 変動率E once and skips the value
        // if the field is absent.
        kelst::AddCorrectionRateEField(ratePath);
        if (!readRates(ratePath, no, name, table)) return LoadOutcome::Failed;
    }
    ReadCalculationChoice(folder, no, table.method, table.rounding);
    return LoadOutcome::Loaded;
}

bool SaveTrendTable(const QString& folder, int dataFileNumber, double no, const QString& name,
                    const std::vector<TrendSite>& rows)
{
    const QString path = kelst::FindMunicipalityFile(folder, no, kelst::CorrectionRateFile);
    // This preparation lies outside the transaction below: a file created here stays even when
    // writing its rows fails. Its errors are caught and reported here because it also runs outside
    // WithDatabase.
    try {
        if (ZkGlobal::FileExists(path)) {
            kelst::AddCorrectionRateEField(path);
        } else {
            jet::DatabasePtr slot;
            kelst::CreateCorrectionRateDatabase(dataFileNumber, path, slot,
                                                kelst::MunicipalityFileName(no, kelst::CorrectionRateFile));
            // Closes the handle that the creation left in the slot before the same file is opened
            // again for the rows.
            DAV_EVI::CloseObjectQuietly(slot);
        }
    } catch (const vb::Error& e) {
        ZkGlobal::ShowFatalError(e);
        return false;
    }
    // The old rows go and the new ones come in one transaction: a failure part-way
    // rolls back to the rates stored before.
    return DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        dbscope::Transaction transaction(db);
        db.Execute(QStringLiteral("DELETE * FROM %1").arg(schema::kMainTable));
        auto rs = db.OpenRecordset(kMainTable, jet::dbOpenTable);
        rs->SetIndex(kIdx1);
        const int fUse = rs->FieldIndex(QStringLiteral("用途"));
        std::array<int, kValueColumns> f{};
        for (int i = 0; i < kValueColumns; ++i) f[i] = rs->FieldIndex(valueFields()[i]);
        std::array<int, 5> fKey{};
        for (int i = 0; i < 5; ++i) fKey[i] = rs->FieldIndex(QString::fromUtf16(kKeyFields[i]));
        // The keys written so far, as the index compares them: the table was emptied
        // above, so only a key met before can have a record to overwrite.
        QSet<QByteArray> written;
        written.reserve(qsizetype(rows.size()));
        for (const TrendSite& s : rows) {
            const std::vector<vb::Variant> key = keyOf(no, name, s);
            // Must be put together from the same five parts as keyOf. If the two differed, a
            // repeated key could take the AddNew branch, or a new one the overwriting branch.
            QByteArray indexKey;
            jet::AppendNumberKey(indexKey, no);
            jet::AppendTextKey(indexKey, name);
            jet::AppendTextKey(indexKey, s.siteNumber);
            jet::AppendNumberKey(indexKey, s.siteNumber1);
            jet::AppendNumberKey(indexKey, s.siteNumber2);
            if (written.contains(indexKey)) {
                // A row that repeats an earlier row's key overwrites its record.
                rs->SeekOrAddNew(key);
            } else {
                written.insert(indexKey);
                rs->AddNew();
                // Only a new record needs its key fields set; an overwritten one was found by
                // them.
                for (int i = 0; i < 5; ++i) rs->SetValue(fKey[i], key[size_t(i)]);
            }
            rs->SetValue(fUse, s.usage);
            // Writes all ten values without asking the present flags. A 変動率E that was Null and is
            // still 0 is stored as 0, and the next load counts it as present.
            for (int i = 0; i < kValueColumns; ++i) rs->SetValue(f[i], s.values[i]);
            rs->Update();
        }
        rs->Close();
        transaction.Commit();
    });
}

}  // namespace trend
