#include "platform/outside_headers.h"

#include "exchange/old_layout_exports.h"

#include "common/database_access.h"
#include "common/file_operations.h"
#include "common/paths.h"
#include "common/stored_name.h"
#include "common/trash_question.h"
#include "common/value_conversion.h"
#include "data/table_names.h"
#include "exchange/exchange_archives.h"
#include "exchange/exchange_file.h"
#include "exchange/exchange_rows.h"
#include "exchange/old_layout.h"
#include "exchange/site_exchange.h"
#include "platform/fs/files.h"
#include "platform/fs/path.h"
#include "platform/fs/trash_trial.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "platform/vb/error.h"

#include <QApplication>
#include <QFileInfo>

#include <vector>

namespace exchange {

namespace {

using old_layout::Writer;

constexpr kelst::StoredName kOldMainTable = schema::kMainTable;
constexpr kelst::StoredName kOldSubTable = schema::kSubTable;
// openTable sets this index on each table it opens, so the values of a Seek key must stand in the
// order of the index's fields.
constexpr kelst::StoredName kExportIndex = u"IDX1";

void warnExport(const QString& text) { ui::MsgBox(text, ui::vbExclamation | ui::vbOKOnly); }

// Builds the name a site carries in warnings: the trimmed text runs straight into the first
// number, and a hyphen precedes the second, so "A " with 5 and 1 gives A5-1. Null parts count as
// "" and 0.
QString siteLabel(const vb::Variant& number, const vb::Variant& n1, const vb::Variant& n2)
{
    return vb::RTrim(DAV_EVI::NullToEmpty(number).toText()) + NumberText(DAV_EVI::NullToNumber(n1).numberValue()) +
           u'-' + NumberText(DAV_EVI::NullToNumber(n2).numberValue());
}

// Names the sites whose texts had a quote replaced.
void warnAltered(const QString& municipality, const QStringList& sites)
{
    // Both exports call this after the copy, so the message only informs and stops nothing.
    if (sites.isEmpty()) return;
    warnExport(QStringLiteral("「") + municipality +
               QStringLiteral("」の次の標準宅地は、文字の中の「\"」を全角の「＂」に置き換えて作成しました。\n") +
               sites.join(QStringLiteral("\n")));
}

// The name depends on the municipality and kind alone: a repeated export overwrites its own
// earlier working copy, and the copy in the exchange folder carries the same file name.
QString workCopyPath(double municipalityNumber, Kind kind)
{
    return ZkGlobal::AddTrailingBackslash(DataFileFolder()) + ExchangeBaseName(municipalityNumber, kind) +
           QStringLiteral(".txt");
}

// Closes what an export holds, also when it leaves by an error: the run's retry
// starts the export again and needs both closed.
struct Held {
    Writer writer;
    jet::RecordsetPtr a, b;
    jet::DatabasePtr db1, db2;
    // Recordsets are released before the databases they were opened from. The writer is left to
    // its own destructor, which closes the file but swallows a failed write; an export that
    // succeeds therefore has to go through close().
    ~Held()
    {
        a.reset();
        b.reset();
        DAV_EVI::CloseDatabase(db1);
        DAV_EVI::CloseDatabase(db2);
    }
    void close()
    {
        // Closing hands the last block to the file and raises when a write failed, so an
        // incomplete file does not go on to placeCopy. If it raises, the steps below are made up
        // for by the destructor.
        writer.Close();
        a.reset();
        b.reset();
        DAV_EVI::CloseDatabase(db1);
        DAV_EVI::CloseDatabase(db2);
    }
};

jet::RecordsetPtr openTable(jet::DatabasePtr& db, const QString& path, const QString& table)
{
    // An already open database is used again, so several tables of one file share a connection;
    // otherwise db is filled here and stays with the caller, who closes it.
    if (!db) DAV_EVI::OpenDatabase(db, path);
    if (!db) throw vb::Error(jet::err::FileNotFound, QStringLiteral("[%1]が開けません。").arg(path));
    jet::RecordsetPtr rs = db->OpenRecordset(table, jet::dbOpenTable);
    rs->SetIndex(kExportIndex);
    return rs;
}

// Back to the first row; an empty table has none to go to.
void rewind(jet::Recordset& rs)
{
    if (rs.RecordCount() > 0) rs.MoveFirst();
}

// The older file in the place goes to the trash first; where none can take it the
// run asked before it began.
void placeCopy(const QString& work, const QString& folder)
{
    // The empty prompt makes a full disk end in a warning instead of a question for another disk.
    CopyToExchangePlace(work, folder, QString(), fs::Replaced::ToTrash);
}

// ---------------------------------------------------------------- kind h

Outcome exportSites(double number, const QString& name, const Choices& c, const QString& folder, View& view)
{
    view.SetStatus(QStringLiteral("ただ今、「") + name + QStringLiteral("」標準宅地調書複写中・・・"));
    const QString dbPath = MunicipalityDatabasePath(number, Kind::h);
    Held held;
    // Both tables lie in the same file and share db1. The main table is walked row by row while
    // the sub table is moved only by Seek, so the two positions do not disturb each other.
    held.a = openTable(held.db1, dbPath, kOldMainTable);
    held.b = openTable(held.db1, dbPath, kOldSubTable);
    jet::Recordset& main = *held.a;
    jet::Recordset& sub = *held.b;

    const auto& layout = SiteLayout();
    // column[p - 1] holds the field index of position p. The names are looked up once here, and
    // the record loop then reads by index.
    std::array<int, kSiteWidth> column{};
    column.fill(-1);
    for (const SitePosition& p : layout) {
        // A repeated key position has no column of its own. WriteSiteRecord asks for it as p -
        // 139, so the -1 left here is not read.
        if (p.table == SiteTable::KeyCopy) continue;
        const QString f = QString::fromUtf16(p.field);
        column[static_cast<std::size_t>(p.position - 1)] = FieldOf(p.table == SiteTable::Sub ? sub : main, f);
    }
    // Positions 13 and 14 hold the pair of values that IsOwnSite compares with the choices; the
    // array index is one lower.
    const auto numberAt = static_cast<std::size_t>(column[12]);
    const auto nameAt = static_cast<std::size_t>(column[13]);

    // The count line counts exactly the records that the row test lets through.
    long rows = 0;
    long count = 0;
    for (rewind(main); !main.IsEOF(); main.MoveNext()) {
        ++rows;
        const auto& v = main.Values();
        if (!c.ownDataOnly || IsOwnSite(v[numberAt], v[nameAt], c)) ++count;
    }
    // Checked before the writer is opened, so an export without own sites leaves an earlier
    // working copy untouched. Without the own-data choice an empty table still gives a file, with
    // count 0.
    if (c.ownDataOnly && count == 0) {
        held.close();
        warnExport(name + QStringLiteral(" の標準宅地調書で") + vb::RTrim(c.appraiserName) +
                   QStringLiteral(" 鑑定士のデータは有りませんでした。"));
        return Outcome::NotWritten;
    }

    const QString work = workCopyPath(number, Kind::h);
    held.writer.Open(work);
    old_layout::WriteSiteHeader(held.writer, c.form, count);
    view.SetMeterRange(static_cast<int>(rows));
    long written = 0;
    QStringList altered;
    // Starts with a cleared mark, so that a mark found after a record belongs to that record
    // alone.
    held.writer.TakeAltered();
    std::vector<vb::Variant> key(5);
    for (rewind(main); !main.IsEOF(); main.MoveNext()) {
        const std::vector<vb::Variant>& values = main.Values();
        if (c.ownDataOnly && !IsOwnSite(values[numberAt], values[nameAt], c)) continue;
        // The long texts belong to the sub row of the same key, wherever it stands.
        for (std::size_t k = 0; k < 5; ++k)
            key[k] = values[static_cast<std::size_t>(column[static_cast<std::size_t>(kSiteKeyPositions[k] - 1)])];
        sub.Seek(QStringLiteral("="), key);
        // A site without a sub row is still written in full width: its sub positions go out as
        // Null, which the writer turns into "" or 0.
        const bool hasSub = !sub.NoMatch();
        // Called for each position up to the width of the chosen edition, so an untagged record
        // ends at 139 and an H24 record at 160. For position 142 the writer asks for p = 3, and
        // column[2] supplies the repeated key value.
        old_layout::WriteSiteRecord(held.writer, c.form, [&](int p) -> vb::Variant {
            const SitePosition& pos = layout[static_cast<std::size_t>(p - 1)];
            const int at = column[static_cast<std::size_t>(p - 1)];
            if (pos.table == SiteTable::Sub) return hasSub ? sub.Value(at) : vb::Variant::null();
            return values[static_cast<std::size_t>(at)];
        });
        // Taking the mark after each record ties a replaced quote to its site; key still holds
        // that site's values.
        if (held.writer.TakeAltered()) altered << siteLabel(key[2], key[3], key[4]);
        ++written;
        view.SetMeterPosition(static_cast<int>(written));
    }
    view.SetMeterPosition(0);
    // The working copy has to be complete on disk before it is copied, so everything is closed
    // first and a write failure surfaces here.
    held.close();
    placeCopy(work, folder);
    warnAltered(name, altered);
    return Outcome::Done;
}

// ---------------------------------------------------------------- kinds m, k, s, d

struct Value {
    const char16_t* field;
    // Chooses between Writer::Text, which puts the value in quotes, and Writer::Number, which
    // writes it bare and turns Null into 0.
    bool text;
};

struct KindSpec {
    const char16_t* status;  // after the municipality name
    const char16_t* noRows;  // after the municipality name
    const char16_t* tail;    // after the appraiser name
    int rowsPerSite;
    // The order here is the order in the file. Positions 1 to 5 are the key fields, which
    // exportKind writes itself.
    std::vector<Value> values;  // positions 6 onwards
};

const KindSpec& specOf(Kind kind)
{
    static const KindSpec m{u"」メモ価格複写中・・・",
                            u"のメモ価格で ",
                            u" 鑑定士のデータは有りませんでした。",
                            1,
                            {{u"今回標準価格A", false},
                             {u"前回標準価格B", false},
                             {u"今回鑑定価格C", false},
                             {u"前回鑑定価格D", false},
                             {u"率1", false},
                             {u"率2", false},
                             {u"代表不動産鑑定士意見", true},
                             // rate before price, for each of the three corrections
                             {u"時点修正1変動率", false},
                             {u"時点修正1価格", false},
                             {u"時点修正2変動率", false},
                             {u"時点修正2価格", false},
                             {u"時点修正3変動率", false},
                             {u"時点修正3価格", false}}};
    static const KindSpec k{u"」項目内容複写中・・・",
                            u"のメモ価格で ",
                            u" 鑑定士のデータは有りませんでした。",
                            1,
                            {{u"第1項目", true},
                             {u"第2項目", true},
                             {u"第3項目", true},
                             {u"第4項目", true},
                             {u"第5項目", true},
                             {u"第6項目", true},
                             {u"第7項目", true},
                             {u"第8項目", true},
                             {u"第9項目", true},
                             {u"第10項目", true}}};
    // Each site takes 20 records, found or not. The row number has to stay the first value,
    // because exportKind fills in index 0 when a row is absent.
    static const KindSpec s{u"」検討対象地点複写中・・・",
                            u"の検討対象地点で ",
                            u" 鑑定士のデータは有りませんでした。",
                            20,
                            {{u"行番号", false},
                             {u"行種別", true},
                             {u"行県コード№", false},
                             {u"行県コード", true},
                             {u"行市区町村№", false},
                             {u"行市区町村", true},
                             {u"行宅地番号", true},
                             {u"行宅地番号1", false},
                             {u"行宅地番号2", false},
                             {u"行価格", false},
                             {u"行ランク", true}}};
    static const KindSpec d{u"」時点修正率推移表複写中・・・",
                            u"の時点修正率推移表で ",
                            u" 鑑定士のデータ有りませんでした。",
                            1,
                            {{u"用途", true},
                             {u"価格A", false},
                             {u"変動率B", false},
                             {u"価格B", false},
                             {u"変動率C", false},
                             {u"価格C", false},
                             {u"変動率D", false},
                             {u"価格D", false},
                             {u"変動率E", false},
                             {u"価格E", false},
                             {u"上昇率", false}}};
    switch (kind) {
    case Kind::m: return m;
    case Kind::k: return k;
    case Kind::s: return s;
    // The default serves kind d; kind h does not come here, since ExportOldLayout sends it to
    // exportSites.
    default: return d;
    }
}

// Used for the first five values of every record. The Seek key in exportKind is filled in this
// same order, so a change here has to be matched there.
const char16_t* const kKeyFields[5] = {u"市区町村№", u"市区町村", u"標準宅地番号", u"標準宅地番号1", u"標準宅地番号2"};

// Walks the sites of the kind h database and looks each one up in the kind's own table. A site
// that has no row there still gets a record with default values, and rows whose site is not in the
// kind h database are not exported.
Outcome exportKind(Kind kind, double number, const QString& name, const Choices& c, const QString& folder, View& view)
{
    const KindSpec& spec = specOf(kind);
    view.SetStatus(QStringLiteral("ただ今、「") + name + QString::fromUtf16(spec.status));
    const QString kindPath = MunicipalityDatabasePath(number, kind);
    // Kind k alone answers a missing database with a message and no file; for the other kinds
    // openTable raises an error, which leads to the retry question.
    if (kind == Kind::k && ZkGlobal::FileExists(kindPath) != -1) {
        warnExport(QStringLiteral("項目内用は存在しませんでした。"));
        return Outcome::NotWritten;
    }
    Held held;
    held.a = openTable(held.db1, kindPath, kOldMainTable);
    // The sites come from another file than the kind's table, hence the second database.
    held.b = openTable(held.db2, MunicipalityDatabasePath(number, Kind::h), kOldMainTable);
    jet::Recordset& table = *held.a;
    jet::Recordset& sites = *held.b;

    std::array<int, 5> tableKey{};
    for (std::size_t i = 0; i < 5; ++i) tableKey[i] = FieldOf(table, QString::fromUtf16(kKeyFields[i]));
    std::vector<int> tableValue;
    // Runs parallel to spec.values: index i means the same field in both, which the write loop
    // relies on.
    for (const Value& v : spec.values) tableValue.push_back(FieldOf(table, QString::fromUtf16(v.field)));
    const int siteNumber = FieldOf(sites, QStringLiteral("標準宅地番号"));
    const int siteNumber1 = FieldOf(sites, QStringLiteral("標準宅地番号1"));
    const int siteNumber2 = FieldOf(sites, QStringLiteral("標準宅地番号2"));
    const int appraiserNumber = FieldOf(sites, QStringLiteral("担当鑑定士№"));
    const int appraiserName = FieldOf(sites, QStringLiteral("担当鑑定士"));

    long count = 0;
    for (rewind(sites); !sites.IsEOF(); sites.MoveNext()) {
        const auto& v = sites.Values();
        if (!c.ownDataOnly || IsOwnSiteQueried(v[static_cast<std::size_t>(appraiserNumber)],
                                               v[static_cast<std::size_t>(appraiserName)], c))
            ++count;
    }
    // Leaves before the writer is opened, so no file is created or emptied when none of the sites
    // is the appraiser's own.
    if (c.ownDataOnly && count == 0) {
        held.close();
        warnExport(name + QString::fromUtf16(spec.noRows) + vb::RTrim(c.appraiserName) + QString::fromUtf16(spec.tail));
        return Outcome::NotWritten;
    }

    // The form "H24" ends a memo-price record after the opinion.
    const std::size_t valueCount =
        kind == Kind::m && c.form == old_layout::Edition::H24 ? std::size_t{7} : spec.values.size();
    const QString work = workCopyPath(number, kind);
    held.writer.Open(work);
    Writer& w = held.writer;
    // The line counts records, not sites: 3 sites of kind s give 60. This holds because the loop
    // below writes rowsPerSite records for every chosen site, whether the table has them or not.
    old_layout::WriteCountLine(w, count * spec.rowsPerSite);
    view.SetMeterRange(static_cast<int>(count));
    long done = 0;
    QStringList altered;
    w.TakeAltered();
    std::vector<vb::Variant> key(spec.rowsPerSite > 1 ? 6 : 5);
    // The first two key parts come from the caller and stay the same for the whole run; only the
    // site and row parts change in the loop.
    key[0] = vb::Variant(number);
    key[1] = vb::Variant(name);
    for (rewind(sites); !sites.IsEOF(); sites.MoveNext()) {
        const auto& site = sites.Values();
        if (c.ownDataOnly && !IsOwnSiteQueried(site[static_cast<std::size_t>(appraiserNumber)],
                                               site[static_cast<std::size_t>(appraiserName)], c))
            continue;
        const vb::Variant siteText = site[static_cast<std::size_t>(siteNumber)];
        // Null becomes "" and, below, Null numbers become 0, so the key is always complete. The
        // same values are written out when no row is found.
        key[2] = siteText.isNull() ? vb::Variant(QString()) : siteText;
        key[3] = vb::Variant(DAV_EVI::NullToNumber(site[static_cast<std::size_t>(siteNumber1)]).numberValue());
        key[4] = vb::Variant(DAV_EVI::NullToNumber(site[static_cast<std::size_t>(siteNumber2)]).numberValue());
        for (int r = 1; r <= spec.rowsPerSite; ++r) {
            if (spec.rowsPerSite > 1) key[5] = vb::Variant(static_cast<double>(r));
            table.Seek(QStringLiteral("="), key);
            if (!table.NoMatch()) {
                const auto& row = table.Values();
                // For a row that is found, the key fields too are taken from the row as stored and
                // not from the search key.
                w.Number(row[static_cast<std::size_t>(tableKey[0])]);
                w.Text(row[static_cast<std::size_t>(tableKey[1])]);
                w.Text(row[static_cast<std::size_t>(tableKey[2])]);
                w.Number(row[static_cast<std::size_t>(tableKey[3])]);
                w.Number(row[static_cast<std::size_t>(tableKey[4])]);
                for (std::size_t i = 0; i < valueCount; ++i) {
                    const vb::Variant& v = row[static_cast<std::size_t>(tableValue[i])];
                    if (spec.values[i].text) w.Text(v);
                    else w.Number(v);
                }
            } else {
                // Stands in for an absent row: the key values identify the site, and the rest goes
                // out as empty texts and zeros, so the record keeps its full width and the
                // following values stay in their positions.
                w.Number(number);
                w.Text(name);
                w.Text(key[2]);
                w.Number(key[3]);
                w.Number(key[4]);
                for (std::size_t i = 0; i < valueCount; ++i) {
                    // A numbered row keeps its number even when absent: for kind s with r = 7 the
                    // first value is 7 and the other numbers are 0.
                    if (spec.values[i].text) w.Text(QString());
                    else w.Number(spec.rowsPerSite > 1 && i == 0 ? static_cast<double>(r) : 0.0);  // 行番号
                }
            }
            w.EndRecord();
        }
        // Taken once after all rows of the site, so a site of 20 records is named only once in the
        // warning.
        if (w.TakeAltered()) altered << siteLabel(key[2], key[3], key[4]);
        ++done;
        view.SetMeterPosition(static_cast<int>(done));
    }
    view.SetMeterPosition(0);
    held.close();
    placeCopy(work, folder);
    warnAltered(name, altered);
    return Outcome::Done;
}

// Turns a failed copy into a vb::Error. The number matters as much as the text: ExportOldLayout
// builds its question from the number, and for kind k uses the description only where the number
// has no reason of its own.
[[noreturn]] void copyFailed(fs::FileError e, const QString& target)
{
    switch (e) {
    case fs::FileError::NotReady:
        throw vb::Error(vb::err::DiskNotReady, QStringLiteral("ディスクがセットされていません！"));
    case fs::FileError::DiskFull: throw vb::Error(61, QStringLiteral("ディスクの空き容量が不足しています。"));
    case fs::FileError::PathMissing:
        throw vb::Error(vb::err::PathNotFound, QStringLiteral("[%1]のフォルダが有りません。").arg(target));
    case fs::FileError::AccessDenied:
        throw vb::Error(vb::err::PermissionDenied, QStringLiteral("[%1]に書き込めません。").arg(target));
    default: throw vb::Error(vb::err::PathFileAccess, QStringLiteral("[%1]に複写できません。").arg(target));
    }
}

}  // namespace

// Copies the file under its own name into the folder, choosing by the free space whether the older
// file can stay until the copy is complete. The loop repeats only after the user has answered OK
// to the prompt for another disk.
PlaceCopy CopyToExchangePlace(const QString& file, const QString& folder, const QString& anotherDiskPrompt,
                              fs::Replaced old)
{
    const QString source = fs::resolve(file);
    const QString target = fs::resolve(ZkGlobal::AddTrailingBackslash(folder) + QFileInfo(source).fileName());
    for (;;) {
        // Built anew in each round, because a QFileInfo caches what it has read and the disk may
        // have been changed after the prompt.
        const QFileInfo targetInfo(target);
        // The exchange folder may be the data file folder itself, and the file would then replace
        // itself. Canonical paths also see through links. They are empty for missing files, hence
        // the test that the target exists.
        if (targetInfo.exists() && targetInfo.canonicalFilePath() == QFileInfo(source).canonicalFilePath())
            return PlaceCopy::SameFile;
        const qint64 size = QFileInfo(source).size();
        // What the trash keeps stays on this disk: only an older file that goes for
        // good makes room. Whether the trash takes it is found by trying: the run
        // asked before it began where it does not.
        const fs::Replaced kept = old == fs::Replaced::ToTrash ? fs::replacedOldFor(target) : old;
        const bool olderGoes = kept == fs::Replaced::Dropped;
        // Counts only space that deleting the older file gives back. An older file kept in the
        // trash, or no file at all, adds 0.
        const qint64 older = targetInfo.isFile() && olderGoes ? targetInfo.size() : 0;
        const qint64 free = fs::freeBytes(fs::resolve(folder));
        if (free >= 0 && free > size) {
            // Room beside the older file: it stays until the copy is complete.
            const fs::FileError e = fs::copyFile(source, target, kept);
            // Tested before the general failure, so that a refusal by the trash is reported with
            // its cause instead of a bare copy error.
            if (const QString cause = kelst::TrashRefusalCause(e, kept, target); !cause.isEmpty())
                throw vb::Error(vb::err::PathFileAccess, QStringLiteral("[%1]に複写できません。").arg(target) + cause);
            if (e != fs::FileError::None) copyFailed(e, target);
            return PlaceCopy::Copied;
        }
        // With a file of 100 bytes, 60 free and an older file of 50, the first test fails but 110
        // is enough here. The comparison is strict: a total of exactly 100 is not taken as room.
        if (free >= 0 && free + older > size) {
            // Room only once the older file is gone.
            if (!fs::removePermanently(target)) copyFailed(fs::FileError::AccessDenied, target);
            const fs::FileError e = fs::copyFile(source, target);
            if (e != fs::FileError::None) copyFailed(e, target);
            return PlaceCopy::Copied;
        }
        // Without a prompt there is no second try: the user is warned and the caller gets NoRoom.
        if (anotherDiskPrompt.isEmpty()) {
            warnExport(QStringLiteral("ディスクの容量が足りません！別のディスクに複写して下さい。"));
            return PlaceCopy::NoRoom;
        }
        if (ui::MsgBox(anotherDiskPrompt, ui::vbExclamation | ui::vbOKCancel) != ui::vbOK) return PlaceCopy::Cancelled;
    }
}

Outcome ExportOldLayout(Kind kind, double municipalityNumber, const QString& municipalityName, const Choices& choices,
                        const QString& exchangeFolder, View& view)
{
    // Errors of kind h are not caught here and reach the caller, unlike those of the other kinds.
    if (kind == Kind::h) return exportSites(municipalityNumber, municipalityName, choices, exchangeFolder, view);
    // These four answer their own failures: OK runs the export again, Cancel gives
    // it up and the run goes on with the next kind.
    for (;;) {
        // Each try starts from nothing: Held has closed everything by the time the handler runs,
        // and opening the writer empties the half-written file. Only vb::Error leads to the
        // question; other exceptions pass through.
        try {
            return exportKind(kind, municipalityNumber, municipalityName, choices, exchangeFolder, view);
        } catch (const vb::Error& e) {
            QString message = MduFileOperation::OpenErrorReason(e.number());
            // Kind k shows the error number and description instead, except for a drive that is
            // not ready or an error that NoRoomReason has a text for; those keep the message
            // chosen above.
            if (kind == Kind::k && e.number() != vb::err::DiskNotReady &&
                MduFileOperation::NoRoomReason(e.number()).isEmpty())
                message = QStringLiteral("エラー番号%1が発生しました。\r\n\r\nエラー内容：").arg(e.number()) +
                          e.description() + QStringLiteral("\r\n\r\n");
            if (!MduFileOperation::AskOpenError(message + QStringLiteral(" 継続しますか？"))) return Outcome::Failed;
        }
    }
}

}  // namespace exchange
