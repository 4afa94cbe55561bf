// Export and import of the site records of a 3,000-site municipality, beside the
// same work done directly: the same file's rows read (export) or written (import)
// with raw SQLite, the values formatted and encoded, or decoded, split and
// converted, with Qt's plain tools, the file written or read with plain file I/O.

#include "bench_plain_text.h"
#include "bench_ratio.h"
#include "bench_raw_sqlite.h"

#include "common/app_folder.h"
#include "common/runtime_state.h"
#include "data/database_creators.h"
#include "data/table_names.h"
#include "exchange/exchange_file.h"
#include "exchange/site_exchange.h"
#include "platform/jet/jet.h"
#include "platform/jet/jet_internal.h"
#include "platform/ui/message.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <vector>

namespace {

// The number of sites is used three ways: fill() writes this many, the items-per-second figures
// are scaled by it, and both imports must store this many or the run is marked as failed.
constexpr int kSites = 3000;

// Overrides nothing, so the timed calls run with whatever the base class does by default.
class NoView : public exchange::View {};

// The fixture the four benchmarks share. After construction source, empty and text stay as they
// are; target is replaced before each import. Both column lists have one entry per layout entry,
// so an index into the layout is also an index into them.
struct Bench {
    QTemporaryDir dir;
    QString source;  // kl_012_h.MDB with the sites
    QString empty;   // an empty site-record file, copied before each import
    QString target;  // where an import writes
    QString text;    // the exported file
    exchange::Choices choices;
    // Stored column names by record position ("" where the position has none in that
    // table), for the raw statements.
    std::vector<QByteArray> mainColumns, subColumns;

    // The steps depend on each other: the application folder and the state are set before the
    // database path is asked for, the empty database is made before it is copied to source, source
    // is filled before it is exported to text. QFile::copy creates no folders, so the data folder
    // is made beforehand.
    Bench()
    {
        app::SetFolder(dir.filePath(QStringLiteral("app")));
        QDir().mkpath(app::Folder());
        kelst::State().DataFolder = dir.filePath(QStringLiteral("DATA"));
        kelst::State().CurrentDataFileNumber = 1;
        QDir().mkpath(dir.filePath(QStringLiteral("DATA/0001")));
        ui::script::enable(true);
        choices.ownDataOnly = false;
        choices.kinds[0] = true;

        source = exchange::MunicipalityDatabasePath(12, exchange::Kind::h);
        empty = dir.filePath(QStringLiteral("empty.MDB"));
        target = dir.filePath(QStringLiteral("target.MDB"));
        text = dir.filePath(QStringLiteral("012_h.txt"));
        jet::DatabasePtr slot;
        kelst::CreateSiteRecordDatabase(1, empty, slot, QStringLiteral("empty.MDB"));
        // The handle is released before the copy, because QFile::copy takes this one file and
        // would miss anything an open connection still held in a side file.
        slot.reset();
        QFile::copy(empty, source);
        fill();
        NoView view;
        // This export runs once, outside any timing. Its result is the input of both imports and
        // the file the export reference is compared with.
        exchange::WriteSiteRecordFile(source, text, 12, QStringLiteral("見本市"), choices, view);
        prepareRaw();
    }

    // Every field filled, as a site of a working data file is.
    void fill()
    {
        // Writes one main and one sub row per site, all inside one transaction so that the rows
        // are not committed one by one.
        auto db = jet::OpenDatabase(source);
        auto main = db->OpenRecordset(schema::kMainTable, jet::dbOpenTable);
        auto sub = db->OpenRecordset(schema::kSubTable, jet::dbOpenTable);
        db->BeginTrans();
        for (int n = 1; n <= kSites; ++n) {
            main->AddNew();
            sub->AddNew();
            for (const exchange::SitePosition& p : exchange::SiteLayout()) {
                const QString field = QString::fromUtf16(p.field);
                vb::Variant v;
                switch (p.position) {
                case 1: v = vb::Variant(12.0); break;
                case 2: v = vb::Variant(QStringLiteral("見本市")); break;
                case 4: v = vb::Variant(QStringLiteral("住宅")); break;
                // The running number, 1 to 3000, tells the sites apart in the leading positions.
                case 5: v = vb::Variant(static_cast<double>(n)); break;
                case 6: v = vb::Variant(0.0); break;
                // Numbers vary by site and position: site 2 at position 10 gets 2 * 1.25 + 10 =
                // 12.5. The results are multiples of 0.25, which a double holds exactly.
                default:
                    if (p.kind == exchange::ValueKind::Text)
                        v = vb::Variant(QStringLiteral("第一種低層住居専用地域%1").arg(p.position));
                    else if (p.kind == exchange::ValueKind::Integer) v = vb::Variant(std::int16_t(1));
                    else v = vb::Variant(n * 1.25 + p.position);
                }
                // A key copy has no column of its own; its value is the one already stored at the
                // key's position.
                if (p.table == exchange::SiteTable::KeyCopy) continue;
                if (p.table == exchange::SiteTable::Sub) sub->SetValue(field, v);
                else main->SetValue(field, v);
                // Positions 1, 2, 4, 5 and 6 are stored in the sub table as well, which lets the
                // two tables be joined. prepareRaw() repeats this condition, so the two must
                // change together.
                if (p.position <= 6 && p.position != 3) sub->SetValue(field, v);
            }
            main->Update();
            sub->Update();
        }
        db->CommitTrans();
        main.reset();
        sub.reset();
        db->Close();
    }

    // Looks each layout field up in the empty database, which has the same tables as source, and
    // keeps its name as stored there, quoted for use in SQL text.
    void prepareRaw()
    {
        auto db = jet::OpenDatabase(empty);
        auto main = db->OpenRecordset(schema::kMainTable, jet::dbOpenTable);
        auto sub = db->OpenRecordset(schema::kSubTable, jet::dbOpenTable);
        for (const exchange::SitePosition& p : exchange::SiteLayout()) {
            const QString field = QString::fromUtf16(p.field);
            // The same rule as in fill(): the leading positions except 3 count as sub columns too,
            // so they can have a name in both lists. Key copies get an empty name in both.
            const bool inSub = p.table == exchange::SiteTable::Sub || (p.position <= 6 && p.position != 3);
            mainColumns.push_back(p.table == exchange::SiteTable::Main
                                      ? jet::quoteIdent(main->FieldAt(main->FieldIndex(field)).Name).toUtf8()
                                      : QByteArray());
            subColumns.push_back(inSub ? jet::quoteIdent(sub->FieldAt(sub->FieldIndex(field)).Name).toUtf8()
                                       : QByteArray());
        }
        main.reset();
        sub.reset();
        db->Close();
    }

    // QFile::copy does not overwrite an existing file, so the old target has to go first. Its
    // write-ahead log goes too, since SQLite could otherwise take a leftover log as belonging to
    // the new file.
    void freshTarget()
    {
        QFile::remove(target);
        QFile::remove(target + QStringLiteral("-wal"));
        QFile::copy(empty, target);
    }
};

// Built on the first call and kept until the program exits. The benchmarks call it before their
// timed loops, so the setup does not count in any result.
Bench& bench()
{
    static Bench b;
    return b;
}

void BM_ExportSites(benchmark::State& state)
{
    Bench& b = bench();
    NoView view;
    // A file apart from b.text, which the imports and the comparison still need unchanged.
    const QString out = b.dir.filePath(QStringLiteral("out.txt"));
    for (auto _ : state) {
        const auto r = exchange::WriteSiteRecordFile(b.source, out, 12, QStringLiteral("見本市"), b.choices, view);
        benchmark::DoNotOptimize(r.written);
    }
    state.SetItemsProcessed(state.iterations() * kSites);
}
BENCHMARK(BM_ExportSites)->Unit(benchmark::kMillisecond);

// Reference: the same file's two tables read with raw SQLite in one join, in key
// order, every value formatted (numbers by std::to_chars, texts trimmed and
// quoted), the lines encoded to code page 932 and written; the file must be the
// program's byte for byte.
void BM_ExportReference(benchmark::State& state)
{
    Bench& b = bench();
    const QString out = b.dir.filePath(QStringLiteral("ref.txt"));
    const auto& layout = exchange::SiteLayout();
    // The select list by record position; the key copies read the key's columns.
    QByteArray select;
    // Maps a layout index to a column of the query result, counted from 0 as the sqlite3_column
    // functions do.
    std::vector<int> columnOf(layout.size());
    int columns = 0;
    for (std::size_t i = 0; i < layout.size(); ++i) {
        const exchange::SitePosition& p = layout[i];
        if (p.table == exchange::SiteTable::KeyCopy) {
            // The difference is a layout index, not a position: position 141 gives index 1, the
            // entry of position 2. The key entries must come earlier in the layout, so that their
            // columns are already known here.
            columnOf[i] = columnOf[static_cast<std::size_t>(p.position - 140)];
            continue;
        }
        select += (columns == 0 ? "" : ",") + QByteArray(p.table == exchange::SiteTable::Sub ? "s." : "m.") +
                  (p.table == exchange::SiteTable::Sub ? b.subColumns[i] : b.mainColumns[i]);
        columnOf[i] = columns++;
    }
    QByteArray on, order;
    // Key positions count from 1 and the lists from 0, hence k - 1. The same keys make both the
    // join condition and the sort order.
    for (int k : exchange::kSiteKeyPositions) {
        const QByteArray& f = b.mainColumns[static_cast<std::size_t>(k - 1)];
        on += QByteArray(on.isEmpty() ? "" : " AND ") + "m." + f + " = s." + f;
        order += QByteArray(order.isEmpty() ? "" : ",") + "m." + f;
    }
    // The left join keeps a main row that has no sub row, so the lines agree with the count taken
    // from the main table as long as a key occurs at most once in the sub table.
    const QByteArray sql = "SELECT " + select + " FROM \"主テーブル\" AS m LEFT JOIN \"サブテーブル\" AS s ON (" + on +
                           ") ORDER BY " + order;
    for (auto _ : state) {
        sqlite3* db = benchraw::open(b.source);
        // The count stands in the file's first line, before the records, and a running SELECT does
        // not tell its number of rows in advance.
        sqlite3_stmt* count = benchraw::prepare(db, "SELECT COUNT(*) FROM \"主テーブル\"");
        sqlite3_step(count);
        const int rows = sqlite3_column_int(count, 0);
        sqlite3_finalize(count);
        sqlite3_stmt* st = benchraw::prepare(db, sql.constData());
        benchtext::Writer file(out);
        // Taken by reference: the header and the records are appended to the writer's own block,
        // not to a copy.
        QString& line = file.block();
        line += QStringLiteral("\"VQ2027\"|") + QString::number(rows) + QStringLiteral("\r\n");
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (std::size_t i = 0; i < layout.size(); ++i) {
                if (i > 0) line += u'|';
                const int c = columnOf[i];
                if (layout[i].kind == exchange::ValueKind::Text)
                    benchtext::appendQuoted(line, benchraw::text(st, c), u'|');
                else benchtext::appendNumber(line, sqlite3_column_double(st, c));
            }
            line += QStringLiteral("\r\n");
            file.lineDone();
        }
        // Statements are finalized before the close, because sqlite3_close refuses a connection
        // that still has one.
        sqlite3_finalize(st);
        sqlite3_close(db);
        // Closing belongs to the timed work, and the comparison after the loop needs the finished
        // file.
        file.close();
    }
    // The program's file of the same sites, written when the bench was set up.
    if (!benchtext::sameBytes(out, b.text)) state.SkipWithError("the reference's file differs from the program's");
    state.SetItemsProcessed(state.iterations() * kSites);
}
BENCHMARK(BM_ExportReference)->Unit(benchmark::kMillisecond);

void BM_ImportSites(benchmark::State& state)
{
    Bench& b = bench();
    NoView view;
    for (auto _ : state) {
        // Replacing the target is not part of the import, so the clock stands still. Without a
        // fresh file, a second round would meet the rows of the first.
        state.PauseTiming();
        b.freshTarget();
        state.ResumeTiming();
        const auto r = exchange::ReadSiteRecordFile(b.text, b.target, 12, QStringLiteral("見本市"), b.choices, view);
        // An import that drops records would look fast, so a wrong count invalidates the result.
        if (r.stored != kSites) state.SkipWithError("not every site was stored");
    }
    state.SetItemsProcessed(state.iterations() * kSites);
}
BENCHMARK(BM_ImportSites)->Unit(benchmark::kMillisecond);

// Reference: the same file read, decoded from code page 932 and split with plain
// tools, numbers converted by QString::toDouble and texts trimmed, the same rows
// inserted with raw SQLite in one transaction.
void BM_ImportReference(benchmark::State& state)
{
    Bench& b = bench();
    const auto& layout = exchange::SiteLayout();
    QByteArray mainCols, mainMarks, subCols, subMarks;
    // The layout indexes behind the placeholders, in the same order as the column names: the first
    // "?" takes the field at mainAt[0], the second the one at mainAt[1]. A position stored in both
    // tables appears in both lists.
    std::vector<std::size_t> mainAt, subAt;
    for (std::size_t i = 0; i < b.mainColumns.size(); ++i) {
        if (!b.mainColumns[i].isEmpty()) {
            mainCols += (mainAt.empty() ? "" : ",") + b.mainColumns[i];
            mainMarks += mainAt.empty() ? "?" : ",?";
            mainAt.push_back(i);
        }
        if (!b.subColumns[i].isEmpty()) {
            subCols += (subAt.empty() ? "" : ",") + b.subColumns[i];
            subMarks += subAt.empty() ? "?" : ",?";
            subAt.push_back(i);
        }
    }
    const QByteArray mainSql = "INSERT INTO \"主テーブル\"(" + mainCols + ") VALUES (" + mainMarks + ")";
    const QByteArray subSql = "INSERT INTO \"サブテーブル\"(" + subCols + ") VALUES (" + subMarks + ")";
    auto bind = [&](sqlite3_stmt* st, int at, const QString& value, std::size_t position) {
        if (layout[position].kind == exchange::ValueKind::Text) {
            benchraw::bindText(st, at, value);
            return;
        }
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (!ok && !value.isEmpty()) state.SkipWithError("not a number");
        sqlite3_bind_double(st, at, v);
    };
    for (auto _ : state) {
        state.PauseTiming();
        b.freshTarget();
        state.ResumeTiming();
        const QString text = benchtext::readAll(b.text);
        // The lines are views into text, which must therefore outlive them.
        const QList<QStringView> lines = benchtext::lines(text);
        sqlite3* db = benchraw::open(b.target);
        sqlite3_stmt* main = benchraw::prepare(db, mainSql.constData());
        sqlite3_stmt* sub = benchraw::prepare(db, subSql.constData());
        // One transaction for all records; otherwise SQLite would commit after each insert.
        benchraw::exec(db, "BEGIN");
        QStringList fields;
        int stored = 0;
        for (qsizetype n = 1; n < lines.size(); ++n) {
            benchtext::splitRecord(lines[n], u'|', fields);
            // Guards the indexing below against a line with too few fields. A record lost this way
            // shows up in the count check after the commit.
            if (fields.size() < exchange::kSiteWidth) continue;
            for (QString& f : fields) f = benchtext::rtrim(f);
            // SQLite numbers parameters from 1, whereas i indexes the fields from 0, field 0 being
            // position 1.
            int k = 1;
            for (std::size_t i : mainAt) bind(main, k++, fields[qsizetype(i)], i);
            if (sqlite3_step(main) != SQLITE_DONE) state.SkipWithError("raw insert failed");
            // A stepped statement must be reset before it can be bound again. Old bindings survive
            // the reset, but the next record overwrites all of them.
            sqlite3_reset(main);
            k = 1;
            for (std::size_t i : subAt) bind(sub, k++, fields[qsizetype(i)], i);
            if (sqlite3_step(sub) != SQLITE_DONE) state.SkipWithError("raw insert failed");
            sqlite3_reset(sub);
            ++stored;
        }
        benchraw::exec(db, "COMMIT");
        sqlite3_finalize(main);
        sqlite3_finalize(sub);
        sqlite3_close(db);
        if (stored != kSites) state.SkipWithError("not every site was stored");
    }
    state.SetItemsProcessed(state.iterations() * kSites);
}
BENCHMARK(BM_ImportReference)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Each pair names the program's benchmark first and its reference second. The names are those
    // of the registered functions, so renaming a function means changing it here too.
    return benchratio::Run(argc, argv,
                           {{"BM_ExportSites", "BM_ExportReference"}, {"BM_ImportSites", "BM_ImportReference"}});
}
