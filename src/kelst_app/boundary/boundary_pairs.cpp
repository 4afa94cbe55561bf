/*
 * Keeps the file of boundary pairs and the value rules for showing them. PrepareBoundaryFile
 * brings the file up to the program's mark, LoadPairs reads the pairs of one municipality, and
 * SavePairs replaces them as a whole. A row with an empty site A stands for the site named above
 * it, and the continuation classes work that out from the rows fed to them in order, remembering
 * the last site per prefecture and municipality. The remaining functions turn numbers and cell
 * values into rates, ratios and fitted texts.
 */
#include "platform/outside_headers.h"

#include "boundary/boundary_pairs.h"

#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/database_scope.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/value_conversion.h"
#include "data/database_creators.h"
#include "data/field_patches.h"
#include "data/schema_version.h"
#include "data/table_names.h"
#include "platform/text/cp932.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"

#include <algorithm>
#include <tuple>

namespace boundary {

namespace {

const QString kTable = schema::kMainTable;
const QString kFileKey = kelst::kBoundaryPairsName;

// Reads the mark from the first row of the marker table. No row, a Null mark or an engine error
// all count as not current, which sends the file through the upgrade. A mark above this program's
// stamp counts as current, so a file from a later program keeps its mark.
bool markIsCurrent(jet::Database& db)
{
    try {
        auto rs = db.OpenRecordset(QStringLiteral("SELECT * FROM %1").arg(schema::kMarkerTable), jet::dbOpenSnapshot);
        if (rs->IsEOF()) return false;
        const vb::Variant v = rs->Value(QStringLiteral("F_VAR"));
        return !v.isNull() && v.toText() >= stamps::ProgramSchemaStamp();
    } catch (const vb::Error&) {
        return false;
    }
}

}  // namespace

bool SiteA::isEmpty() const { return vb::RTrim(site).isEmpty() && site1 == 0 && site2 == 0; }

SiteA SiteAContinuation::Resolve(double prefectureCode, double municipality, const SiteA& stored)
{
    // The first access to a group creates an empty site, which is what a row with nothing named
    // above it gets. Rows X, empty, Y, empty resolve to X, X, Y, Y.
    SiteA& last = last_[{prefectureCode, municipality}];
    if (stored.isEmpty()) return last;
    last = stored;
    return stored;
}

SiteA KeptContinuation::Take(double prefectureCode, double municipality, const SiteA& stored, bool kept)
{
    Named& named = named_[{prefectureCode, municipality}];
    if (!stored.isEmpty()) {
        named = {stored, kept};
        return stored;
    }
    // Just one case changes a row: it is kept, its own site A is empty, and the row that named the
    // site was left out. With X left out and two empty rows kept, the first takes X and the second
    // stays empty, because it now continues the first.
    if (!kept || named.kept || named.site.isEmpty()) return stored;
    // The rows under it continue it now.
    named.kept = true;
    return named.site;
}

bool HoldsPartnerOrRemark(const PairRecord& p)
{
    auto holds = [](const vb::Variant& v) {
        // Null, Empty, blanks and the exact text "0" count as nothing, so a partner number of 0
        // does not make a row a pair.
        return !v.isNull() && !v.isEmpty() && !vb::RTrim(v.toText()).isEmpty() && v.toText() != u"0";
    };
    return holds(p.municipalityB) || holds(p.siteB) || holds(p.site1B) || holds(p.site2B) || holds(p.remark);
}

void NameContinuedSites(std::vector<PairRecord>& rows)
{
    // Sorting pointers gives the reading order without moving the caller's rows, whose order stays
    // as it was.
    std::vector<PairRecord*> order;
    order.reserve(rows.size());
    for (PairRecord& p : rows) order.push_back(&p);
    std::stable_sort(order.begin(), order.end(), [](const PairRecord* x, const PairRecord* y) {
        return std::tie(x->prefectureCode, x->municipalityA, x->row) <
               std::tie(y->prefectureCode, y->municipalityA, y->row);
    });
    SiteAContinuation above;
    for (PairRecord* p : order) {
        // Resolved before the check below, since a row that names a site but has no partner yet
        // still names it for the rows under it.
        const SiteA a = above.Resolve(p->prefectureCode, p->municipalityA, {p->siteA, p->site1A, p->site2A});
        if (!HoldsPartnerOrRemark(*p)) continue;
        p->siteA = a.site;
        p->site1A = a.site1;
        p->site2A = a.site2;
    }
}

QString BoundaryFilePath()
{
    return ZkGlobal::AddTrailingBackslash(kelst::CurrentDataFileFolder()) + kelst::kBoundaryPairsName;
}

// Works in steps that each find out what the file still lacks, so a file left partway by an error
// is picked up again on the next call. A file already at the current mark is left after the checks
// alone.
void PrepareBoundaryFile(const QString& path)
{
    const int number = kelst::State().CurrentDataFileNumber;
    if (!ZkGlobal::FileExists(path)) {
        jet::DatabasePtr slot;
        kelst::CreateBorderAdjustmentDatabase(number, path, slot, kFileKey, 0);
    }
    bool hasMarker = false;
    {
        auto db = jet::OpenDatabase(path);
        hasMarker = db->HasTable(schema::kMarkerTable);
    }
    if (!hasMarker) {
        jet::DatabasePtr slot;
        kelst::CreateBorderAdjustmentDatabase(number, path, slot, kFileKey, -1);
        DAV_EVI::CloseObjectQuietly(slot);
    }
    bool current = false;
    {
        auto db = jet::OpenDatabase(path);
        current = markIsCurrent(*db);
    }
    if (current) return;
    // The field comes before the mark: if adding it fails, the old mark stays and the next call
    // tries again.
    kelst::AddMarkField(path);
    auto db = jet::OpenDatabase(path);
    db->Execute(QStringLiteral("UPDATE %1 SET F_VAR = ?").arg(schema::kMarkerTable),
                {vb::Variant(stamps::ProgramSchemaStamp())});
}

// Gives site A as stored, so a row that continues another comes back with an empty one.
// namesNoSite has no column and is false in each record loaded.
std::vector<PairRecord> LoadPairs(jet::Database& db, double prefectureCode, double municipality)
{
    std::vector<PairRecord> pairs;
    auto rs = db.OpenRecordset(
        QStringLiteral("SELECT * FROM %1 WHERE 県コード = ? AND 市町村№A = ? ORDER BY 行番号").arg(schema::kMainTable),
        jet::dbOpenSnapshot, {vb::Variant(prefectureCode), vb::Variant(municipality)});
    auto number = [&](const char16_t* f) { return vb::CDbl(DAV_EVI::NullToNumber(rs->Value(QString::fromUtf16(f)))); };
    auto text = [&](const char16_t* f) { return DAV_EVI::NullToEmpty(rs->Value(QString::fromUtf16(f))).toText(); };
    // Side B, the remark and the tick keep Null as Null, while number turns it into 0 and text
    // into "".
    auto raw = [&](const char16_t* f) { return rs->Value(QString::fromUtf16(f)); };
    for (; !rs->IsEOF(); rs->MoveNext()) {
        PairRecord p;
        p.mark = raw(u"印");
        p.prefectureCode = number(u"県コード");
        p.prefectureName = text(u"県名");
        p.row = number(u"行番号");
        p.municipalityA = number(u"市町村№A");
        p.municipalityNameA = text(u"市町村A");
        p.siteA = text(u"標準宅地番号A");
        p.site1A = number(u"標準宅地番号1A");
        p.site2A = number(u"標準宅地番号2A");
        p.municipalityB = raw(u"市町村№B");
        p.municipalityNameB = raw(u"市町村B");
        p.siteB = raw(u"標準宅地番号B");
        p.site1B = raw(u"標準宅地番号1B");
        p.site2B = raw(u"標準宅地番号2B");
        p.remark = raw(u"備考");
        pairs.push_back(std::move(p));
    }
    return pairs;
}

// Takes the rows by value because it reorders and fills them before writing. Each row must carry
// the municipality number passed in: the delete goes by the parameter, the insert by the record,
// and a row with another number would not be replaced by the next save of this group.
void SavePairs(jet::Database& db, double prefectureCode, const QString& prefectureName, double municipality,
               std::vector<PairRecord> rows)
{
    // An empty cell comes as Empty; the file keeps it as Null.
    auto stored = [](const vb::Variant& v) { return v.isEmpty() ? vb::Variant::null() : v; };
    // Rows meant to name no site move to the front, where no site stands above them. Given X, a
    // marked empty row and a plain empty row, the marked one is stored first and stays empty, then
    // X, then the plain row with X filled in.
    std::stable_partition(rows.begin(), rows.end(), [](const PairRecord& p) {
        return p.namesNoSite && SiteA{p.siteA, p.site1A, p.site2A}.isEmpty();
    });
    // The rows are one list, in the order given: each continued row names its site.
    SiteAContinuation above;
    for (PairRecord& p : rows) {
        // The constant key 0, 0 makes all rows one group, whatever prefecture or municipality they
        // hold.
        const SiteA a = above.Resolve(0, 0, {p.siteA, p.site1A, p.site2A});
        if (!HoldsPartnerOrRemark(p)) continue;
        p.siteA = a.site;
        p.site1A = a.site1;
        p.site2A = a.site2;
    }
    // The delete and the inserts share this transaction, so the old pairs give way to the new ones
    // at Commit and not before.
    dbscope::Transaction transaction(db);
    db.Execute(QStringLiteral("DELETE FROM %1 WHERE 県コード = ? AND 市町村№A = ?").arg(schema::kMainTable),
               {vb::Variant(prefectureCode), vb::Variant(municipality)}, jet::dbFailOnError);
    auto rs = db.OpenRecordset(kTable, jet::dbOpenTable);
    double line = 0;
    for (PairRecord& p : rows) {
        rs->AddNew();
        rs->SetValue(QStringLiteral("印"), stored(p.mark));
        // Numbered afresh from 1 in the final order; the row value of the record is not used. Rows
        // without partner or remark are written too and take a number.
        rs->SetValue(QStringLiteral("行番号"), ++line);
        rs->SetValue(QStringLiteral("県コード"), prefectureCode);
        rs->SetValue(QStringLiteral("県名"), prefectureName);
        rs->SetValue(QStringLiteral("市町村№A"), p.municipalityA);
        rs->SetValue(QStringLiteral("市町村A"), p.municipalityNameA);
        rs->SetValue(QStringLiteral("標準宅地番号A"), p.siteA);
        rs->SetValue(QStringLiteral("標準宅地番号1A"), p.site1A);
        rs->SetValue(QStringLiteral("標準宅地番号2A"), p.site2A);
        rs->SetValue(QStringLiteral("市町村№B"), stored(p.municipalityB));
        rs->SetValue(QStringLiteral("市町村B"), stored(p.municipalityNameB));
        rs->SetValue(QStringLiteral("標準宅地番号B"), stored(p.siteB));
        rs->SetValue(QStringLiteral("標準宅地番号1B"), stored(p.site1B));
        rs->SetValue(QStringLiteral("標準宅地番号2B"), stored(p.site2B));
        rs->SetValue(QStringLiteral("備考"), stored(p.remark));
        rs->Update();
    }
    transaction.Commit();
}

QString FormatChangeRate(std::int32_t current, std::int32_t previous)
{
    if (current == 0 || previous == 0) return QStringLiteral("---");
    // The cast keeps the division from being done in whole numbers. 110000 against 100000 gives
    // 10.000000000000009 here, which the text step brings to 10, shown as "10.0".
    double r = (static_cast<double>(current) / previous - 1) * 100;
    // Through its text, as the rate has always been taken: fifteen digits.
    r = vb::CDbl(vb::Variant(vb::CStr(vb::Variant(r))));
    r = CALCLIB::RoundValue(r, 1, -1);
    return vb::Format(vb::Variant(r), u"##,###0.0");
}

QString FormatChangeRatePercent(std::int32_t current, std::int32_t previous)
{
    const QString rate = FormatChangeRate(current, previous);
    return rate == u"---" ? rate : rate + u'%';
}

vb::Variant Ratio(double numerator, double denominator)
{
    // A zero denominator gives Empty rather than 0, so that a missing base differs from a ratio of
    // 0. 1 against 3 gives 33.3.
    if (denominator == 0) return vb::Variant();
    return vb::Variant(CALCLIB::RoundValue(numerator / denominator * 100, 1, -1));
}

QString FitTextRightBytes(const QString& text, std::int32_t maxBytes, bool padToWidth)
{
    QString result;
    // Lengthens the tail one character at a time and keeps the last one that fit. "A漢字" with 3
    // bytes: 字 takes 2, 漢字 would take 4, so 字 remains and, with padToWidth, gets a blank in front.
    // The result is also empty when not even the last character fits.
    for (qsizetype i = 1; i <= text.size(); ++i) {
        if (DAV_EVI::GetTrimmedByteLength(QStringView(text).right(i)) > maxBytes) {
            result = text.right(i - 1);
            break;
        }
    }
    if (padToWidth && DAV_EVI::GetTrimmedByteLength(result) == maxBytes - 1) result.prepend(u' ');
    return result;
}

double TextToDouble(const QString& text)
{
    try {
        return vb::CDbl(vb::Variant(text));
    } catch (const vb::Error&) {
        ui::MsgBox(QStringLiteral("入力可能な桁数を超えてます。"), ui::vbCritical);
        return 0;
    }
}

bool IsBlankListKey(const QString& key)
{
    if (key.isEmpty()) return true;
    // Keys with letters in them (a site number like "A-1") are real keys, not numbers.
    bool number = true;
    try {
        vb::CDbl(vb::Variant(key));
    } catch (const vb::Error& e) {
        // A type mismatch means letters, and the key is kept. Any other error, such as overflow,
        // leaves it counted as a number.
        number = e.number() != vb::err::TypeMismatch;
    }
    // The order matters: TextToDouble shows a message on failure, so it must not be reached for a
    // key like "A-1". "0" is blank, "12" is not.
    return number && TextToDouble(key) == 0;
}

QString VariantToText(const vb::Variant& v) { return v.isNull() || v.isEmpty() ? QString() : v.toText(); }

// 2.5 becomes 2 and 3.5 becomes 4.
std::int32_t WholePrice(double value) { return vb::CLng(vb::Variant(value)); }

}  // namespace boundary
