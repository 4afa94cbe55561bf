/*
 * Builds or refreshes a prefecture file from the files of its municipalities.
 * BuildPrefectureDatabase takes the prefecture text and the municipality list from the title file,
 * creates the target if it does not exist, and passes the open target to FillPrefectureFile, which
 * merges one municipality after another and prunes once at the end. The prune has to follow the
 * merges, because a memo price or item content can bring in a row for a site that the site records
 * no longer hold. The transaction opened by the prune does not cover the merges.
 */
#include "platform/outside_headers.h"

#include "prefecture/prefecture_build.h"

#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/database_scope.h"
#include "common/municipality_files.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/value_conversion.h"
#include "data/database_creators.h"
#include "data/table_names.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"

#include <memory>
#include <set>

namespace kelst {

// Leaving characters out can bring two dots together, so the dots are dealt with after the loop.
// They shrink by repeated passes: "a...b" becomes "a..b", then "a.b". A text made up only of
// dropped characters gives an empty stem.
QString PrefectureFileStem(const QString& prefectureText)
{
    QString stem;
    stem.reserve(prefectureText.size());
    for (const QChar ch : prefectureText) {
        if (ch == u'/' || ch == u'\\' || ch == u':' || ch.category() == QChar::Other_Control) continue;
        stem += ch;
    }
    while (stem.contains(QStringLiteral(".."))) stem.replace(QStringLiteral(".."), QStringLiteral("."));
    return stem;
}

QString PrefectureFilePath(const QString& folder, const QString& prefectureText)
{
    return ZkGlobal::AddTrailingBackslash(folder) + QStringLiteral("kl_") + PrefectureFileStem(prefectureText) +
           QStringLiteral(".mdb");
}

void BuildPrefectureDatabase(const std::function<void(const QString&)>& showProgress)
{
    const int dataFile = State().CurrentDataFileNumber;
    const QString folder = DataFileFolder(dataFile);
    const QString titlePath = kelst::TitleFilePath(folder);
    if (!ZkGlobal::FileExists(titlePath)) {
        ui::MsgBox(QStringLiteral("初期設定を先に行ってください！"), ui::vbExclamation);
        return;
    }
    // Each WithDatabase closes its file however the block ends, and a failure inside
    // is shown in the fatal-error box there.
    DAV_EVI::WithDatabase(titlePath, [&](jet::Database& title) {
        QString prefectureText;
        {
            auto rs = title.OpenRecordset(schema::kMainTable, jet::dbOpenTable);
            rs->SetIndex(QStringLiteral("IDX1"));
            rs->Seek(QStringLiteral("="), {vb::Variant(1.0)});
            // Leaves only the inner function: nothing is built, but the closing empty progress
            // text is still sent.
            if (rs->NoMatch()) return;
            prefectureText = vb::RTrim(DAV_EVI::NullToEmpty(rs->Value(QStringLiteral("県コード"))).toText());
        }
        const std::vector<prefecture::Municipality> list = prefecture::TitleMunicipalities(title);
        const QString target = PrefectureFilePath(folder, prefectureText);
        if (!ZkGlobal::FileExists(target)) {
            // Lives only in this block, so the new file is no longer held through it when the same
            // path is opened below.
            jet::DatabasePtr slot;
            CreatePrefectureDatabase(
                dataFile, target, slot,
                QStringLiteral("kl_") + PrefectureFileStem(prefectureText) + QStringLiteral(".MDB"));
        }
        DAV_EVI::WithDatabase(target, [&](jet::Database& db) {
            // The title's list serves as both merged and known, so the rows of a municipality
            // taken out of the title are dropped. An empty list drops every row.
            prefecture::FillPrefectureFile(
                db, folder, list, &list,
                [&](std::size_t i) {
                    if (showProgress) showProgress(prefecture::ProgressText(list[i]));
                },
                nullptr);
        });
    });
    if (showProgress) showProgress(QString());
}

}  // namespace kelst

namespace prefecture {

std::vector<Municipality> TitleMunicipalities(jet::Database& title)
{
    std::vector<Municipality> list;
    auto rs = title.OpenRecordset(schema::kSubTable1, jet::dbOpenTable);
    rs->SetIndex(QStringLiteral("IDX1"));
    // Lines are sought one by one, so gaps are passed over and the result keeps line order, not
    // number order. A number standing on two lines is listed twice; the sets in PruneVanishedSites
    // reduce it to one.
    for (int line = 1; line <= 150; ++line) {
        rs->Seek(QStringLiteral("="), {vb::Variant(static_cast<double>(line))});
        if (rs->NoMatch()) continue;
        const double number = vb::CDbl(DAV_EVI::NullToNumber(rs->Value(QStringLiteral("市区町村№"))));
        if (number == 0) continue;
        list.push_back({number, DAV_EVI::NullToEmpty(rs->Value(QStringLiteral("市区町村"))).toText()});
    }
    return list;
}

QString ProgressText(const Municipality& m)
{
    return QStringLiteral("ただ今、") + vb::Format(vb::Variant(m.number), QStringLiteral("000")) + u' ' + m.name +
           QStringLiteral("　作成中・・・");
}

void MergeMunicipality(jet::Database& target, const QString& folder, double number)
{
    struct Source {
        kelst::MunicipalityFileKind kind;
        std::vector<QString> tables;
    };
    // The site records' main rows come before their sub-table rows, so each
    // sub-table row finds its site's row.
    const Source sources[] = {
        {kelst::SiteRecordFile, {schema::kMainTable, schema::kSubTable}},
        {kelst::MemoPriceFile, {schema::kMainTable}},
        {kelst::FreeColumnFile, {schema::kMainTable}},
    };
    // Main and sub-table rows alike land in the target's main table, so one name serves all the
    // merges.
    const QString main = schema::kMainTable;
    for (const Source& s : sources) {
        const QString path = kelst::FindMunicipalityFile(folder, number, s.kind);
        if (!ZkGlobal::FileExists(path)) continue;
        for (const QString& table : s.tables) target.MergeTable(main, path, table);
    }
}

long PruneVanishedSites(jet::Database& target, const QString& folder, const std::vector<Municipality>& merged,
                        const std::vector<Municipality>* known)
{
    // These stand in the field order of IDX1, since their values go to Seek as its key. The
    // municipality number must stay first: key[0] decides when to change source files.
    static const QString kKeys[] = {QStringLiteral("市区町村№"), QStringLiteral("市区町村"),
                                    QStringLiteral("標準宅地番号"), QStringLiteral("標準宅地番号１"),
                                    QStringLiteral("標準宅地番号２")};
    std::set<double> mergedNumbers, knownNumbers;
    for (const Municipality& m : merged) mergedNumbers.insert(m.number);
    if (known)
        for (const Municipality& m : *known) knownNumbers.insert(m.number);

    // The rows go by municipality (the key's first field), so each site-record file
    // is opened once and every row is a seek in it.
    jet::DatabasePtr sourceDb;
    std::unique_ptr<jet::Recordset> sites;
    double openNumber = 0;
    bool opened = false;
    // With merged {12} and known {12, 13}, rows of 12 are sought in their site-record file, rows
    // of 13 stay and rows of 14 go. With known null, the rows of 14 stay too.
    enum class Rule { Keep, Drop, Seek } rule = Rule::Keep;
    auto closeSource = [&] {
        // The recordset goes before the database it was opened from.
        sites.reset();
        if (sourceDb) DAV_EVI::CloseDatabase(sourceDb);
    };
    long deleted = 0;
    dbscope::Transaction transaction(target);
    try {
        auto rs = target.OpenRecordset(schema::kMainTable, jet::dbOpenTable);
        rs->SetIndex(QStringLiteral("IDX1"));
        if (rs->RecordCount() > 0) rs->MoveFirst();
        while (!rs->IsEOF()) {
            std::vector<vb::Variant> key;
            for (const QString& f : kKeys) key.push_back(rs->Value(f));
            const double number = vb::CDbl(DAV_EVI::NullToNumber(key[0]));
            // openNumber starts at 0, so without the opened flag a first row numbered 0 would pass
            // as already decided and miss the check against known.
            if (!opened || number != openNumber) {
                closeSource();
                opened = true;
                openNumber = number;
                rule = Rule::Keep;
                if (known && knownNumbers.count(number) == 0) {
                    rule = Rule::Drop;
                } else if (mergedNumbers.count(number) != 0) {
                    // A file that is missing or does not open tells nothing: its rows stay.
                    const QString path = kelst::FindMunicipalityFile(folder, number, kelst::SiteRecordFile);
                    if (ZkGlobal::FileExists(path)) {
                        DAV_EVI::OpenDatabase(sourceDb, path);
                        if (sourceDb) {
                            sites = sourceDb->OpenRecordset(schema::kMainTable, jet::dbOpenTable);
                            sites->SetIndex(QStringLiteral("IDX1"));
                            rule = Rule::Seek;
                        }
                    }
                }
            }
            bool keep = rule == Rule::Keep;
            if (rule == Rule::Seek) {
                sites->Seek(QStringLiteral("="), key);
                keep = !sites->NoMatch();
            }
            if (!keep) {
                // Deleting does not step on by itself; the MoveNext below leaves the deleted row
                // for the next one.
                rs->Delete();
                ++deleted;
            }
            rs->MoveNext();
        }
        rs.reset();
        closeSource();
        transaction.Commit();
    } catch (...) {
        // The source file closes before the transaction is undone.
        closeSource();
        throw;
    }
    return deleted;
}

void FillPrefectureFile(jet::Database& target, const QString& folder, const std::vector<Municipality>& merge,
                        const std::vector<Municipality>* known, const std::function<void(std::size_t)>& before,
                        const std::function<void(std::size_t)>& after)
{
    // An error in a merge leaves the loop and skips the prune, so no rows are pruned after a run
    // that did not finish.
    for (std::size_t i = 0; i < merge.size(); ++i) {
        if (before) before(i);
        MergeMunicipality(target, folder, merge[i].number);
        if (after) after(i);
    }
    PruneVanishedSites(target, folder, merge, known);
}

}  // namespace prefecture
