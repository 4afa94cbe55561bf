/*
 * Looks a site up through the table's index, first under the municipality name asked for and then
 * under the other names stored for the same number. Those names come from a grouping query that
 * runs only when the first try fails, and its result is kept in the object for later seeks. The
 * database and the recordset are held by reference, so both must outlive the object.
 */
#include "platform/outside_headers.h"

#include "common/site_seek.h"

#include "platform/jet/text_key.h"

namespace kelst {

SiteSeek::SiteSeek(jet::Database& db, jet::Recordset& table, QString tableName)
    : db_(db), table_(table), tableName_(std::move(tableName))
{
    // Each seek passes its five values in the order of this index, so the recordset must stay on
    // it while the object is in use.
    table_.SetIndex(QStringLiteral("IDX1"));
}

bool SiteSeek::seek(const SiteKey& key)
{
    // One try under a given name; the other four key values stay those asked for. On success the
    // recordset is left on the row found, which is why the search stops at the first hit.
    const auto at = [this, &key](const QString& name) {
        table_.Seek(QStringLiteral("="),
                    {vb::Variant(key.MunicipalityNo), vb::Variant(name), vb::Variant(key.SiteNumber),
                     vb::Variant(key.SiteNumber1), vb::Variant(key.SiteNumber2)});
        return !table_.NoMatch();
    };
    if (!key.Municipality.isEmpty() && at(key.Municipality)) return true;
    // Names equal as the index compares them were tried already.
    const QByteArray asked = jet::TextKey(key.Municipality);
    for (const QString& name : namesOf(key.MunicipalityNo))
        if (jet::TextKey(name) != asked && at(name)) return true;
    return false;
}

const QStringList& SiteSeek::namesOf(double municipality)
{
    auto it = names_.find(municipality);
    // An empty list is remembered as well, so a number without names is not queried again.
    if (it != names_.end()) return it->second;
    QStringList names;
    auto rs = db_.OpenRecordset(QStringLiteral("SELECT 市区町村 FROM [") + tableName_ +
                                    QStringLiteral("] WHERE 市区町村№ = ? GROUP BY 市区町村 ORDER BY 市区町村"),
                                jet::dbOpenForwardOnly, {vb::Variant(municipality)});
    for (; !rs->IsEOF(); rs->MoveNext()) {
        const vb::Variant v = rs->Value(QStringLiteral("市区町村"));
        if (v.isString()) names << v.toText();
    }
    // References to the elements of a std::map stay valid when others are added, so the list
    // returned can be used while further numbers are read.
    return names_.emplace(municipality, std::move(names)).first->second;
}

}  // namespace kelst
