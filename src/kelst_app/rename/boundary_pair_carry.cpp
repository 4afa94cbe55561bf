#include "platform/outside_headers.h"

#include "rename/boundary_pair_carry.h"

#include "boundary/boundary_pairs.h"
#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/database_scope.h"
#include "common/form_utilities.h"
#include "common/paths.h"
#include "common/stored_name.h"
#include "common/value_conversion.h"
#include "data/table_names.h"
#include "platform/fs/path.h"
#include "platform/jet/text_key.h"
#include "platform/vb/conversion.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace renaming {

namespace {

constexpr kelst::StoredName kPairTable = schema::kMainTable;

// One side of a pair as stored.
struct PairSide {
    vb::Variant number;  // 市町村№A/B (Null on an empty side B)
    vb::Variant name;
    vb::Variant site;
    vb::Variant site1;
    vb::Variant site2;
    bool changed = false;
};

struct PairRow {
    vb::Variant prefecture;  // 県コード
    vb::Variant row;         // 行番号
    vb::Variant storedA;     // 市町村№A as stored: with 県コード and 行番号 the row's key
    PairSide a, b;
    vb::Variant newRow;  // 行番号 after the carry
};

const char16_t* const kPairSideFields[2][5] = {
    {u"市町村№A", u"市町村A", u"標準宅地番号A", u"標準宅地番号1A", u"標準宅地番号2A"},
    {u"市町村№B", u"市町村B", u"標準宅地番号B", u"標準宅地番号1B", u"標準宅地番号2B"},
};

double pairNumber(const vb::Variant& v) { return DAV_EVI::NullToNumber(v).numberValue(); }
QString pairText(const vb::Variant& v) { return DAV_EVI::NullToEmpty(v).toText(); }

// A site as the database compares keys: the number and the three parts of the site
// number (the municipality's name is not part of it).
QByteArray pairSiteKey(double municipality, const QString& site, double first, double second)
{
    QByteArray key;
    jet::AppendNumberKey(key, municipality);
    jet::AppendTextKey(key, site);
    jet::AppendNumberKey(key, first);
    jet::AppendNumberKey(key, second);
    return key;
}
QByteArray pairSiteKey(const PairSide& s)
{
    return pairSiteKey(pairNumber(s.number), pairText(s.site), pairNumber(s.site1), pairNumber(s.site2));
}
QByteArray pairSiteKey(const kelst::SiteKey& k)
{
    return pairSiteKey(k.MunicipalityNo, k.SiteNumber, k.SiteNumber1, k.SiteNumber2);
}

std::vector<PairRow> readPairRows(jet::Database& db)
{
    std::vector<PairRow> rows;
    if (!db.HasTable(kPairTable)) return rows;
    auto rs = db.OpenRecordset(kPairTable, jet::dbOpenTable);
    rs->SetIndex(QStringLiteral("IDX1"));
    for (; !rs->IsEOF(); rs->MoveNext()) {
        PairRow r;
        r.prefecture = rs->Value(QStringLiteral("県コード"));
        r.row = r.newRow = rs->Value(QStringLiteral("行番号"));
        PairSide* sides[2] = {&r.a, &r.b};
        for (int s = 0; s < 2; ++s) {
            vb::Variant* values[5] = {&sides[s]->number, &sides[s]->name, &sides[s]->site, &sides[s]->site1,
                                      &sides[s]->site2};
            for (int f = 0; f < 5; ++f) *values[f] = rs->Value(QString::fromUtf16(kPairSideFields[s][f]));
        }
        r.storedA = r.a.number;
        rows.push_back(std::move(r));
    }
    return rows;
}

// A pair continuing the row above it: its site A names no site of its own.
bool emptySiteA(const PairRow& r);

// A side A that moves into another municipality goes after that municipality's pairs
// (行番号 is unique within the prefecture's municipality), in the order it had. A moved
// row that continued no row (site A empty, no row above it naming one) would come to
// continue that municipality's last pair there: it goes before them, and they move
// down by as many rows, so that it names no site as before and theirs stay theirs.
void renumberMovedPairs(std::vector<PairRow>& rows)
{
    using Group = std::pair<double, double>;
    const auto movesOut = [](const PairRow& r) {
        return r.a.changed && pairNumber(r.a.number) != pairNumber(r.storedA);
    };
    std::map<Group, double> first, last;
    std::map<Group, bool> named;
    std::map<Group, int> leading;  // moved rows that continue no row, by the group they go to
    std::vector<bool> continuesNone(rows.size(), false);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const PairRow& r = rows[i];
        const Group stored{pairNumber(r.prefecture), pairNumber(r.storedA)};
        const double row = pairNumber(r.row);
        first.try_emplace(stored, row);
        first[stored] = std::min(first[stored], row);
        last[stored] = std::max(last[stored], row);
        if (!emptySiteA(r)) named[stored] = true;
        else if (!named[stored]) continuesNone[i] = true;
    }
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (continuesNone[i] && movesOut(rows[i]))
            ++leading[{pairNumber(rows[i].prefecture), pairNumber(rows[i].a.number)}];
    // The rows that stay where such rows go move down, after them.
    for (PairRow& r : rows) {
        const Group stored{pairNumber(r.prefecture), pairNumber(r.storedA)};
        const auto shift = leading.find(stored);
        if (shift == leading.end() || movesOut(r)) continue;
        r.newRow = vb::Variant(pairNumber(r.row) + shift->second);
    }
    std::map<Group, double> front;
    for (auto& [group, count] : leading) {
        front[group] = first.count(group) ? first[group] : 1;
        if (last.count(group)) last[group] += count;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        PairRow& r = rows[i];
        if (!movesOut(r)) continue;
        const Group to{pairNumber(r.prefecture), pairNumber(r.a.number)};
        if (continuesNone[i] && last.count(to) && front.count(to)) r.newRow = vb::Variant(front[to]++);
        else r.newRow = vb::Variant(++last[to]);
    }
}

// Writes the sides changed, and the rows given another 行番号, in one transaction; the
// number of sides written. Rows moving down go first, the lowest last, so that no row
// takes a 行番号 another still holds.
long writeChangedPairs(jet::Database& db, const std::vector<PairRow>& rows)
{
    long sides = 0;
    std::vector<const PairRow*> order;
    for (const PairRow& r : rows)
        if (r.a.changed || r.b.changed || pairNumber(r.newRow) != pairNumber(r.row)) order.push_back(&r);
    const auto movesDown = [](const PairRow* r) {
        return !r->a.changed && pairNumber(r->newRow) != pairNumber(r->row);
    };
    std::stable_sort(order.begin(), order.end(), [&](const PairRow* x, const PairRow* y) {
        if (movesDown(x) != movesDown(y)) return movesDown(x);
        return movesDown(x) && pairNumber(x->row) > pairNumber(y->row);
    });
    dbscope::Transaction t(db);
    for (const PairRow* r : order) {
        QString set;
        std::vector<vb::Variant> params;
        for (int s = 0; s < 2; ++s) {
            const PairSide& side = s == 0 ? r->a : r->b;
            if (!side.changed) continue;
            ++sides;
            const vb::Variant* values[5] = {&side.number, &side.name, &side.site, &side.site1, &side.site2};
            for (int f = 0; f < 5; ++f) {
                set += QString::fromUtf16(kPairSideFields[s][f]) + QStringLiteral(" = ?, ");
                params.push_back(*values[f]);
            }
        }
        set += QStringLiteral("行番号 = ?");
        params.push_back(r->newRow);
        for (const vb::Variant& v : {r->prefecture, r->storedA, r->row}) params.push_back(v);
        db.Execute(QStringLiteral("UPDATE [%1] SET %2 WHERE 県コード = ? AND 市町村№A = ? AND 行番号 = ?")
                       .arg(QString(kPairTable), set),
                   params, jet::dbFailOnError);
    }
    t.Commit();
    return sides;
}

// A pair continuing the row above it: its site A names no site of its own.
bool emptySiteA(const PairRow& r)
{
    return boundary::SiteA{pairText(r.a.site), pairNumber(r.a.site1), pairNumber(r.a.site2)}.isEmpty();
}

// Two rows of the same prefecture's municipality as stored (the rows a continued row
// may continue).
bool sameMunicipality(const PairRow& x, const PairRow& y)
{
    return pairNumber(x.prefecture) == pairNumber(y.prefecture) && pairNumber(x.storedA) == pairNumber(y.storedA);
}

QString pairSiteText(const PairSide& s)
{
    auto part = [](const vb::Variant& v) { return DAV_EVI::NumberText(pairNumber(v)); };
    return vb::RTrim(pairText(s.name)) + u' ' + pairText(s.site) + part(s.site1) + QStringLiteral("－") + part(s.site2);
}

bool emptyPairSide(const PairSide& s)
{
    return pairNumber(s.number) == 0 ||
           (vb::Trim(pairText(s.site)).isEmpty() && pairNumber(s.site1) == 0 && pairNumber(s.site2) == 0);
}

}  // namespace

QString BoundaryPairsPath(const DataFile& data)
{
    return fs::resolve(ZkGlobal::AddTrailingBackslash(data.folder) + kelst::kBoundaryPairsName);
}

long CarryBoundaryPairs(jet::Database& pairs, const kelst::SiteKey& oldKey, const kelst::SiteKey& newKey)
{
    std::vector<PairRow> rows = readPairRows(pairs);
    const QByteArray old = pairSiteKey(oldKey);
    auto takeNewKey = [&](PairSide& s) {
        s.number = vb::Variant(newKey.MunicipalityNo);
        s.name = vb::Variant(newKey.Municipality);
        s.site = vb::Variant(newKey.SiteNumber);
        s.site1 = vb::Variant(newKey.SiteNumber1);
        s.site2 = vb::Variant(newKey.SiteNumber2);
        s.changed = true;
    };
    // The rows under a pair whose site A moves into another municipality that continue
    // it (site A empty) stand for the same site: they name it themselves and go with it,
    // in their order, so that none comes to continue another site.
    const PairRow* moving = nullptr;
    for (PairRow& r : rows) {
        const bool continues = moving && emptySiteA(r) && sameMunicipality(r, *moving);
        if (continues || pairSiteKey(r.a) == old) takeNewKey(r.a);
        if (pairSiteKey(r.b) == old) takeNewKey(r.b);
        if (!continues) moving = r.a.changed && pairNumber(r.a.number) != pairNumber(r.storedA) ? &r : nullptr;
    }
    renumberMovedPairs(rows);
    return writeChangedPairs(pairs, rows);
}

long CarryBoundaryPairs(jet::Database& pairs, double fromNo, double toNo, const QString& toName)
{
    std::vector<PairRow> rows = readPairRows(pairs);
    for (PairRow& r : rows) {
        for (PairSide* s : {&r.a, &r.b}) {
            if (s->number.isNull() || pairNumber(s->number) != fromNo) continue;
            s->number = vb::Variant(toNo);
            s->name = vb::Variant(toName);
            s->changed = true;
        }
    }
    renumberMovedPairs(rows);
    return writeChangedPairs(pairs, rows);
}

namespace {

bool ofMunicipality(const PairRow& r, double municipality)
{
    return pairNumber(r.storedA) == municipality || (!r.b.number.isNull() && pairNumber(r.b.number) == municipality);
}

}  // namespace

long CountMunicipalityPairs(jet::Database& pairs, double municipality)
{
    const std::vector<PairRow> rows = readPairRows(pairs);
    return static_cast<long>(
        std::count_if(rows.begin(), rows.end(), [&](const PairRow& r) { return ofMunicipality(r, municipality); }));
}

QStringList MunicipalityPairTexts(jet::Database& pairs, double municipality)
{
    QStringList out;
    const PairRow* above = nullptr;  // the nearest row naming a site A
    for (const PairRow& r : readPairRows(pairs)) {
        const bool continues = emptySiteA(r) && above && sameMunicipality(r, *above);
        if (!emptySiteA(r) || !continues) above = emptySiteA(r) ? nullptr : &r;
        if (!ofMunicipality(r, municipality)) continue;
        PairSide a = r.a;
        if (continues) {
            a.site = above->a.site;
            a.site1 = above->a.site1;
            a.site2 = above->a.site2;
        }
        out << pairSiteText(a) + QStringLiteral("／") + pairSiteText(r.b);
    }
    return out;
}

long RemoveMunicipalityPairs(jet::Database& pairs, double municipality)
{
    const std::vector<PairRow> rows = readPairRows(pairs);
    long removed = 0;
    dbscope::Transaction t(pairs);
    boundary::KeptContinuation continuation;
    for (const PairRow& r : rows) {
        const bool gone = ofMunicipality(r, municipality);
        const std::vector<vb::Variant> key{r.prefecture, r.storedA, r.row};
        const boundary::SiteA stored{pairText(r.a.site), pairNumber(r.a.site1), pairNumber(r.a.site2)};
        const boundary::SiteA a = continuation.Take(pairNumber(r.prefecture), pairNumber(r.storedA), stored, !gone);
        if (gone) {
            pairs.Execute(QStringLiteral("DELETE FROM [%1] WHERE 県コード = ? AND 市町村№A = ? AND 行番号 = ?")
                              .arg(QString(kPairTable)),
                          key, jet::dbFailOnError);
            ++removed;
        } else if (a != stored) {
            // It continued a row that is gone: it names that row's site itself.
            std::vector<vb::Variant> params{vb::Variant(a.site), vb::Variant(a.site1), vb::Variant(a.site2)};
            params.insert(params.end(), key.begin(), key.end());
            pairs.Execute(QStringLiteral("UPDATE [%1] SET 標準宅地番号A = ?, 標準宅地番号1A = ?, 標準宅地番号2A = ? "
                                         "WHERE 県コード = ? AND 市町村№A = ? AND 行番号 = ?")
                              .arg(QString(kPairTable)),
                          params, jet::dbFailOnError);
        }
    }
    t.Commit();
    return removed;
}

QStringList PairsNamingGoneSites(const DataFile& data, jet::Database& pairs, const std::vector<double>& municipalities)
{
    const std::set<double> wanted(municipalities.begin(), municipalities.end());
    // The sites each municipality's site-record file holds, read once.
    std::map<double, std::set<QByteArray>> held;
    for (double m : wanted) {
        std::set<QByteArray>& sites = held[m];
        const QString path = FilePath(data, m, Kind::SiteRecords);
        if (!ZkGlobal::FileExists(path)) continue;
        DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
            auto rs = db.OpenRecordset(QStringLiteral("SELECT 市区町村№, 標準宅地番号, 標準宅地番号１, 標準宅地番号２ "
                                                      "FROM [%1] WHERE 市区町村№ = ?")
                                           .arg(QString(kPairTable)),
                                       jet::dbOpenSnapshot, {vb::Variant(m)});
            for (; !rs->IsEOF(); rs->MoveNext())
                sites.insert(pairSiteKey(pairNumber(rs->Value(0)), pairText(rs->Value(1)), pairNumber(rs->Value(2)),
                                         pairNumber(rs->Value(3))));
        });
    }
    QStringList gone;
    // Side A is the site the row stands for, as every reader takes it: a row continuing
    // the one above (site A empty) names that row's site, and one continuing none names
    // no site at all.
    boundary::SiteAContinuation above;
    for (const PairRow& r : readPairRows(pairs)) {
        PairSide a = r.a;
        const boundary::SiteA site = above.Resolve(pairNumber(r.prefecture), pairNumber(r.storedA),
                                                   {pairText(a.site), pairNumber(a.site1), pairNumber(a.site2)});
        a.site = vb::Variant(site.site);
        a.site1 = vb::Variant(site.site1);
        a.site2 = vb::Variant(site.site2);
        bool missing = wanted.count(pairNumber(a.number)) && site.isEmpty();
        for (const PairSide* s : {static_cast<const PairSide*>(&a), &r.b}) {
            if (emptyPairSide(*s) || !wanted.count(pairNumber(s->number))) continue;
            if (!held[pairNumber(s->number)].count(pairSiteKey(*s))) missing = true;
        }
        if (missing) gone << pairSiteText(a) + QStringLiteral("／") + pairSiteText(r.b);
    }
    return gone;
}

QStringList PairsNamingGoneSites(const DataFile& data, const std::vector<double>& municipalities)
{
    const QString path = BoundaryPairsPath(data);
    if (!ZkGlobal::FileExists(path)) return {};
    QStringList gone;
    DAV_EVI::WithDatabase(path, [&](jet::Database& db) { gone = PairsNamingGoneSites(data, db, municipalities); });
    return gone;
}

QString GonePairsText(const QStringList& pairs)
{
    if (pairs.isEmpty()) return QString();
    constexpr int kShown = 10;  // the box stays on a 768-pixel screen
    QString text = QStringLiteral("次の市町村境界の組は、存在しない標準宅地を指しています。\r\n") +
                   pairs.mid(0, kShown).join(QStringLiteral("\r\n"));
    if (pairs.size() > kShown) text += QStringLiteral("\r\nほか%1件").arg(pairs.size() - kShown);
    return text;
}

}  // namespace renaming
