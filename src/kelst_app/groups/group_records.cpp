/*
 * Loads the group list of a municipality, derives classes and codes from its marks, and stores
 * them again. ReadGroupList takes the rows from the site-record file, then looks each one up in
 * the memo-price and group files under the same five-part key that WriteGroupFile stores by. Marks
 * are the editable form of a class: MarkOf produces them, ClassOfMarks reduces them to a number,
 * and AssignGroupCodes numbers the rows by their marks and order. File access runs inside
 * DAV_EVI::WithDatabase, whose false answer becomes Failed or false here.
 */
#include "platform/outside_headers.h"

#include "groups/group_records.h"

#include "common/database_access.h"
#include "common/database_scope.h"
#include "common/municipality_files.h"
#include "common/paths.h"
#include "common/site_match_key.h"
#include "common/value_conversion.h"
#include "data/database_creators.h"
#include "data/table_names.h"
#include "platform/jet/jet.h"
#include "platform/vb/conversion.h"
#include "platform/vb/number_text.h"

#include <QFileInfo>

namespace groups {

namespace {

const QString kMainTable = schema::kMainTable;
const QString kIdx1 = QStringLiteral("IDX1");

double number(const vb::Variant& v) { return vb::CDbl(DAV_EVI::NullToNumber(v)); }
QString text(const vb::Variant& v) { return vb::CStr(DAV_EVI::NullToEmpty(v)); }

QString digits(double value, int width) { return vb::FormatZeros(value, width); }

// The parts must stay in the field order of the index IDX1, which Seek compares them with. Reading
// and saving both build their keys here, so a stored row is found again only under the same
// municipality number and name.
std::vector<vb::Variant> keyOf(double municipality, const QString& name, const QString& site, double n1, double n2)
{
    return {vb::Variant(municipality), vb::Variant(name), vb::Variant(site), vb::Variant(n1), vb::Variant(n2)};
}

}  // namespace

QString MarkOf(int groupClass)
{
    switch (groupClass) {
    case kGroupKeySite: return QStringLiteral("★");
    case kLargeRepresentativeSite: return QStringLiteral("●");
    case kRepresentativeSite: return QStringLiteral("◎");
    case kGroupMemberSite: return QStringLiteral("○");
    default: return QString();
    }
}

int ClassOfMarks(const Marks& marks)
{
    int found = kNoGroup;
    // Later columns overwrite earlier ones, so "★" in column 1 with "○" in column 4 gives 4. A
    // mark standing in another class's column does not count.
    for (int c = 1; c <= 4; ++c)
        if (marks[c - 1] == MarkOf(c)) found = c;
    return found;
}

std::vector<QString> AssignGroupCodes(const std::vector<Marks>& rows)
{
    std::vector<QString> codes;
    codes.reserve(rows.size());
    // One running ordinal per level; a row raises its own and resets those below it. The marks ★,
    // ●, ○, ○, ● give 001000000000, 001001000000, 001001000001, 001001000002 and 001002000000.
    int c1 = 0, c2 = 0, c3 = 0, c4 = 0;
    // Pads to three digits but does not cut: 7 becomes 007, while 1000 takes four digits and
    // lengthens the code.
    auto f = [](int n) { return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')); };
    const QString zeros = QStringLiteral("000");
    for (const Marks& m : rows) {
        if (m[0] == MarkOf(kGroupKeySite)) {
            ++c1;
            c2 = c3 = c4 = 0;
            codes.push_back(f(c1) + zeros + zeros + zeros);
        } else if (m[1] == MarkOf(kLargeRepresentativeSite)) {
            ++c2;
            c3 = c4 = 0;
            codes.push_back(f(c1) + f(c2) + zeros + zeros);
        } else if (m[2] == MarkOf(kRepresentativeSite)) {
            ++c3;
            c4 = 0;
            codes.push_back(f(c1) + f(c2) + f(c3) + zeros);
        } else if (m[3] == MarkOf(kGroupMemberSite)) {
            ++c4;
            codes.push_back(f(c1) + f(c2) + f(c3) + f(c4));
        } else {
            // An unmarked row still gets an entry, so codes[i] belongs to rows[i]; the counters
            // run on unchanged past it.
            codes.push_back(QString());
        }
    }
    return codes;
}

QString GroupFilePath(const QString& dataFileFolder, double number)
{
    return kelst::FindMunicipalityFile(dataFileFolder, number, kelst::GroupFile);
}

ListOutcome ReadGroupList(const QString& folder, double municipality, const QString& name,
                          std::vector<GroupListRow>& rows)
{
    rows.clear();
    const QString sitePath = kelst::FindMunicipalityFile(folder, municipality, kelst::SiteRecordFile);
    if (!ZkGlobal::FileExists(sitePath)) return ListOutcome::NoSiteRecords;
    const bool sitesRead = DAV_EVI::WithDatabase(sitePath, [&](jet::Database& db) {
        auto rs = db.OpenRecordset(kMainTable, jet::dbOpenTable);
        // The index sets the order in which the loop below meets the records, and with it the
        // order of the list.
        rs->SetIndex(kIdx1);
        const int fNo = rs->FieldIndex(QStringLiteral("標準宅地番号"));
        const int fNo1 = rs->FieldIndex(QStringLiteral("標準宅地番号1"));
        const int fNo2 = rs->FieldIndex(QStringLiteral("標準宅地番号2"));
        const int fSerial = rs->FieldIndex(QStringLiteral("整理番号"));
        const int fUse = rs->FieldIndex(QStringLiteral("用途区分"));
        const int fLocation = rs->FieldIndex(QStringLiteral("所在地番"));
        const int fAppraiser = rs->FieldIndex(QStringLiteral("担当鑑定士"));
        const int fUseNo = rs->FieldIndex(QStringLiteral("用途区分№"));
        // A column the table lacks has a negative index; it yields a default Variant instead of an
        // access outside the row.
        auto at = [](const std::vector<vb::Variant>& v, int i) { return i < 0 ? vb::Variant() : v[i]; };
        if (rs->RecordCount() > 0) rs->MoveFirst();
        for (; !rs->IsEOF(); rs->MoveNext()) {
            const auto& v = rs->Values();
            GroupListRow row;
            row.siteNumber = text(at(v, fNo));
            row.siteNumber1 = vb::Val(text(at(v, fNo1)));
            row.siteNumber2 = vb::Val(text(at(v, fNo2)));
            const double serial = number(at(v, fSerial));
            // The serial number leads the key, padded to four digits (12 as 0012), so it weighs
            // before the site number when keys are compared as text.
            row.orderKey = kelst::ShownSiteOrderText(
                digits(serial, 4) + kelst::SiteOrderText(row.siteNumber, number(at(v, fNo1)), number(at(v, fNo2))));
            row.useClass = text(at(v, fUse));
            row.location = text(at(v, fLocation));
            row.appraiser = text(at(v, fAppraiser));
            row.useClassNumber = number(at(v, fUseNo));
            rows.push_back(std::move(row));
        }
    });
    if (!sitesRead) return ListOutcome::Failed;

    const QString memoPath = kelst::FindMunicipalityFile(folder, municipality, kelst::MemoPriceFile);
    // Unlike the site records, this file may be absent: the rows then simply carry no price.
    if (ZkGlobal::FileExists(memoPath)) {
        const bool ok = DAV_EVI::WithDatabase(memoPath, [&](jet::Database& db) {
            auto rs = db.OpenRecordset(kMainTable, jet::dbOpenTable);
            rs->SetIndex(kIdx1);
            const int fA = rs->FieldIndex(QStringLiteral("今回標準価格A"));
            for (GroupListRow& row : rows) {
                rs->Seek(QStringLiteral("="),
                         keyOf(municipality, name, row.siteNumber, row.siteNumber1, row.siteNumber2));
                // Leaves price unset, which differs from a price of 0; a matched row gets a number
                // even when the price column is missing.
                if (rs->NoMatch()) continue;
                row.price = fA < 0 ? 0.0 : vb::Val(text(rs->Values()[fA]));
            }
        });
        // The rows already hold the sites at this point, so a caller has to go by the outcome and
        // not by whether rows is empty.
        if (!ok) return ListOutcome::Failed;
    }

    const QString groupPath = GroupFilePath(folder, municipality);
    if (ZkGlobal::FileExists(groupPath)) {
        const bool ok = DAV_EVI::WithDatabase(groupPath, [&](jet::Database& db) {
            auto rs = db.OpenRecordset(kMainTable, jet::dbOpenTable);
            rs->SetIndex(kIdx1);
            const int fClass = rs->FieldIndex(QStringLiteral("群区分"));
            const int fCode = rs->FieldIndex(QStringLiteral("群区分コード1"));
            for (GroupListRow& row : rows) {
                rs->Seek(QStringLiteral("="),
                         keyOf(municipality, name, row.siteNumber, row.siteNumber1, row.siteNumber2));
                if (rs->NoMatch()) continue;
                const auto& v = rs->Values();
                const int cls = static_cast<int>(number(v[fClass]));
                // The range test protects the array index: class 3 fills marks[2], while 0 or 5
                // marks nothing. The stored code is taken over in either case.
                if (cls >= 1 && cls <= 4) row.marks[cls - 1] = MarkOf(cls);
                row.code = text(v[fCode]);
            }
        });
        if (!ok) return ListOutcome::Failed;
    }
    return ListOutcome::Listed;
}

bool WriteGroupFile(const QString& folder, int dataFileNumber, double municipality, const QString& name,
                    const std::vector<GroupSaveRow>& rows)
{
    const QString path = GroupFilePath(folder, municipality);
    // Must be asked before MakeIfMissing, after which the file exists in both cases and the
    // clean-up at the end could not tell them apart.
    const bool existed = ZkGlobal::FileExists(path);
    if (!kelst::MakeIfMissing(path, [&](jet::DatabasePtr& slot) {
            kelst::CreateGroupDatabase(dataFileNumber, path, slot, QFileInfo(path).fileName());
        }))
        return false;
    // Every row goes in one transaction: the rows stored so far stay until the new
    // ones are all written.
    const bool saved = DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        dbscope::Transaction transaction(db);
        // Empties the whole table, whatever municipality name the rows were stored under, so sites
        // no longer listed do not linger.
        db.Execute(QStringLiteral("DELETE %1.* FROM %1").arg(schema::kMainTable));
        auto rs = db.OpenRecordset(kMainTable, jet::dbOpenTable);
        rs->SetIndex(kIdx1);
        const int fLine = rs->FieldIndex(QStringLiteral("行番号"));
        const int fClass = rs->FieldIndex(QStringLiteral("群区分"));
        const int fCode1 = rs->FieldIndex(QStringLiteral("群区分コード1"));
        const int fCode2 = rs->FieldIndex(QStringLiteral("群区分コード2"));
        const int fCode3 = rs->FieldIndex(QStringLiteral("群区分コード3"));
        double line = 0;
        for (const GroupSaveRow& row : rows) {
            rs->SeekOrAddNew(keyOf(municipality, name, row.siteNumber, row.siteNumber1, row.siteNumber2));
            // Counts list rows, not stored records: if rows 1 and 3 are the same site, the second
            // pass overwrites the first and the lines kept are 2 and 3.
            rs->SetValue(fLine, ++line);
            rs->SetValue(fClass, static_cast<double>(row.groupClass));
            rs->SetValue(fCode1, row.code);
            rs->SetValue(fCode2, QString());
            rs->SetValue(fCode3, QString());
            rs->Update();
        }
        // Reached only when each row has been written; an exception on the way skips it.
        transaction.Commit();
    });
    // Removes only a file this call created; one that was there before is kept with its rows.
    if (!saved && !existed) jet::RemoveDatabaseFile(path);
    return saved;
}

}  // namespace groups
