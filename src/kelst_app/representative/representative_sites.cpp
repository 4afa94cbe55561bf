/*
 * Reads the municipalities of a data folder and gathers the sites of the marked ones into rows for
 * a list. ReadMunicipalities supplies the municipalities; LoadSites walks through those marked,
 * picks a key site and the representatives of the site groups as the options ask, and completes
 * each through MunicipalityTables::row. A missing file is reported in a message box and loading
 * goes on with what remains, so the result may be shorter than the choice. Nothing is kept between
 * calls: files are opened and closed per municipality.
 */
#include "platform/outside_headers.h"

#include "representative/representative_sites.h"

#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/municipality_files.h"
#include "common/paths.h"
#include "common/value_conversion.h"
#include "data/table_names.h"
#include "platform/fs/path.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "platform/vb/error.h"
#include "print/keyed_table.h"

namespace representative {

namespace {

QString recordText(const vb::Variant& v) { return vb::CStr(DAV_EVI::NullToEmpty(v)); }
double recordNumber(const vb::Variant& v) { return vb::CDbl(DAV_EVI::NullToNumber(v)); }

QString fileIn(const QString& folder, const QString& name)
{
    return fs::resolve(ZkGlobal::AddTrailingBackslash(folder) + name);
}

void warn(const QString& text) { ui::MsgBox(text, ui::vbExclamation | ui::vbOKOnly); }

// Key sites come from no group record, so they carry this fixed code where other rows have their
// 群区分コード1.
const QString kKeySiteCode = QStringLiteral("000000000000");

// The record that chose a site, read into the fields a listed row needs.
struct Source {
    double number = 0;
    QString name;
    QString site;
    double n1 = 0;
    double n2 = 0;
};

Source sourceOf(const jet::Recordset& rs, bool baseSiteFields)
{
    Source s;
    s.number = recordNumber(rs.Value(QStringLiteral("市区町村№")));
    s.name = recordText(rs.Value(QStringLiteral("市区町村")));
    // The base-site file has the same three columns under another stem: 基準宅地番号, 基準宅地番号1 and
    // 基準宅地番号2 in place of 標準宅地番号 and so on. The recordset must already stand on a record.
    const QString prefix = baseSiteFields ? QStringLiteral("基準宅地番号") : QStringLiteral("標準宅地番号");
    s.site = recordText(rs.Value(prefix));
    s.n1 = recordNumber(rs.Value(prefix + QStringLiteral("1")));
    s.n2 = recordNumber(rs.Value(prefix + QStringLiteral("2")));
    return s;
}

// The site-record and memo-price tables of one municipality, open on IDX1 while its
// rows are listed.
struct MunicipalityTables {
    kl_print::KeyedTable sites;
    kl_print::KeyedTable memos;

    // A row is returned even if neither table knows the site: it then has the number, name and
    // group data from the arguments, and the other fields keep their defaults.
    ListedSite row(const Source& s, int groupClass, const QString& code, const QString& block)
    {
        ListedSite r;
        r.municipalityNumber = s.number;
        r.municipality = s.name;
        r.siteNumber = s.site;
        r.number1 = s.n1;
        r.number2 = s.n2;
        r.groupClass = groupClass;
        r.groupCode = code;
        r.block = block;
        const std::vector<vb::Variant> key{vb::Variant(s.number), vb::Variant(s.name), vb::Variant(s.site),
                                           vb::Variant(s.n1), vb::Variant(s.n2)};
        if (sites.seek(key)) {
            r.location = recordText(sites.value(QStringLiteral("所在地番")));
            r.useClass = recordText(sites.value(QStringLiteral("用途区分")));
            // The site's own subcommittee replaces the municipality's passed in block, even when
            // the field in the record is empty.
            r.block = recordText(sites.value(QStringLiteral("分科会")));
            r.appraiser = recordText(sites.value(QStringLiteral("担当鑑定士")));
        }
        if (memos.seek(key)) r.price = recordNumber(memos.value(QStringLiteral("今回標準価格A")));
        return r;
    }
};

}  // namespace

QString GroupClassText(int groupClass)
{
    switch (groupClass) {
    case 1: return QStringLiteral("基準地");
    case 2: return QStringLiteral("大代表");
    case 3: return QStringLiteral("代表");
    default: return QString();
    }
}

int GroupClassOfText(const QString& text)
{
    // The reverse of GroupClassText. The text must match exactly, and 0 stands for no class.
    for (int c = 1; c <= 3; ++c)
        if (text == GroupClassText(c)) return c;
    return 0;
}

TitleMunicipalities ReadMunicipalities(const QString& dataFileFolder)
{
    TitleMunicipalities out;
    const QString path = fileIn(dataFileFolder, kelst::kTitleFileName);
    out.fileFound = ZkGlobal::FileExists(path);
    // fileFound tells a missing title file apart from one that is there but lists no municipality.
    if (!out.fileFound) return out;
    DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        auto head = db.OpenRecordset(schema::kMainTable, jet::dbOpenTable);
        head->SetIndex(QStringLiteral("IDX1"));
        head->Seek(QStringLiteral("="), {vb::Variant(1.0)});
        // Without head record 1 the entries are not read; the caller then gets fileFound true and
        // no rows.
        if (head->NoMatch()) return;
        auto rs = db.OpenRecordset(schema::kSubTable1, jet::dbOpenTable);
        rs->SetIndex(QStringLiteral("IDX1"));
        // The entries are sought one number at a time, so gaps are passed over, the rows come out
        // in ascending order, and an entry above 150 is not read.
        for (int i = 1; i <= 150; ++i) {
            rs->Seek(QStringLiteral("="), {vb::Variant(double(i))});
            if (rs->NoMatch()) continue;
            Municipality m;
            m.number = recordNumber(rs->Value(QStringLiteral("市区町村№")));
            // An entry whose number is 0 or Null names no municipality and is left out.
            if (m.number == 0) continue;
            m.name = recordText(rs->Value(QStringLiteral("市区町村")));
            m.blockNumber = recordNumber(rs->Value(QStringLiteral("分科会№")));
            m.block = recordText(rs->Value(QStringLiteral("分科会")));
            out.rows.push_back(std::move(m));
        }
    });
    return out;
}

std::vector<ListedSite> LoadSites(const QString& dataFileFolder, const std::vector<Municipality>& municipalities,
                                  const LoadOptions& options)
{
    std::vector<ListedSite> rows;
    for (const Municipality& m : municipalities) {
        if (!m.marked) continue;
        const QString sitePath = kelst::FindMunicipalityFile(dataFileFolder, m.number, kelst::SiteRecordFile);
        const QString memoPath = kelst::FindMunicipalityFile(dataFileFolder, m.number, kelst::MemoPriceFile);
        // Both files are checked before the municipality is skipped, so the user hears of both in
        // one run.
        bool missing = false;
        if (!ZkGlobal::FileExists(sitePath)) {
            warn(m.name + QStringLiteral("の標準宅地調書ファィルが存在しません！"));
            missing = true;
        }
        if (!ZkGlobal::FileExists(memoPath)) {
            warn(m.name + QStringLiteral("のメモ価格ファィルが存在しません！"));
            missing = true;
        }
        if (missing) continue;

        MunicipalityTables tables;
        tables.sites.open(sitePath);
        tables.memos.open(memoPath);

        // The key site comes from one of two sources: the memo prices of the municipality, or the
        // base-site file of the whole folder.
        if (options.keySite && !options.keySiteFromBaseFile) {
            // The highest price of the municipality; sites without a price are not
            // left out, so a municipality priced all at 0 still has a key site.
            if (tables.memos.db) try {
                    // The first record of the descending order is the one taken; an empty table
                    // gives no key site. If the query fails, the error is swallowed and the groups
                    // below are still loaded.
                    auto rs = tables.memos.db->OpenRecordset(
                        QStringLiteral("SELECT * From %1 ORDER BY %1.今回標準価格A DESC").arg(schema::kMainTable),
                        jet::dbOpenSnapshot);
                    if (!rs->IsEOF()) rows.push_back(tables.row(sourceOf(*rs, false), 1, kKeySiteCode, m.block));
                } catch (const vb::Error&) {
                }
        } else if (options.keySite) {
            const QString basePath = fileIn(dataFileFolder, kelst::kBenchmarkSitesName);
            if (!ZkGlobal::FileExists(basePath)) {
                warn(QStringLiteral("基準宅地ファィルが存在しません！"));
            } else {
                kl_print::KeyedTable base;
                base.open(basePath);
                // The base-site file is shared by the municipalities and is sought by number and
                // name together. One without an entry gets no key site, and no message.
                if (base.seek({vb::Variant(m.number), vb::Variant(m.name)}))
                    rows.push_back(tables.row(sourceOf(*base.rs, true), 1, kKeySiteCode, m.block));
                base.close();
            }
        }

        if (options.largeRepresentatives || options.representatives) {
            const QString groupPath = kelst::FindMunicipalityFile(dataFileFolder, m.number, kelst::GroupFile);
            if (!ZkGlobal::FileExists(groupPath)) {
                warn(m.name + QStringLiteral("の標準宅地群調書ファィルが存在しません！"));
            } else {
                QString where;
                if (options.largeRepresentatives && options.representatives)
                    where = QStringLiteral("(((%1.群区分) = 2 Or (%1.群区分) = 3))").arg(schema::kMainTable);
                else if (options.largeRepresentatives)
                    where = QStringLiteral("(((%1.群区分) = 2))").arg(schema::kMainTable);
                else where = QStringLiteral("(((%1.群区分) = 3))").arg(schema::kMainTable);
                DAV_EVI::WithDatabase(groupPath, [&](jet::Database& db) {
                    // Each arg fills only the literal it is attached to; the condition in between
                    // already has its table name.
                    auto rs =
                        db.OpenRecordset(QStringLiteral("SELECT * From %1 Where ").arg(schema::kMainTable) + where +
                                             QStringLiteral(" ORDER BY %1.群区分コード1").arg(schema::kMainTable),
                                         jet::dbOpenSnapshot);
                    // Group rows follow the key site of the same municipality, ordered by group
                    // code. Duplicates are kept: a key site that also represents a group appears
                    // again with class 2 or 3.
                    for (; !rs->IsEOF(); rs->MoveNext())
                        rows.push_back(tables.row(sourceOf(*rs, false),
                                                  static_cast<int>(recordNumber(rs->Value(QStringLiteral("群区分")))),
                                                  recordText(rs->Value(QStringLiteral("群区分コード1"))), m.block));
                });
            }
        }
        // The tables stay open until here because row() reads them for key sites and group sites
        // alike.
        tables.sites.close();
        tables.memos.close();
    }
    return rows;
}

}  // namespace representative
