// Export and import of memo prices, item contents, study points and correction
// rates of a 3,000-site municipality, beside the same work done directly: the same
// files' rows read (export) or written (import) with raw SQLite, the values
// formatted and encoded, or decoded, split and converted, with Qt's plain tools, the
// file written or read with plain file I/O.

#include "bench_plain_text.h"
#include "bench_ratio.h"
#include "bench_raw_sqlite.h"

#include "common/app_folder.h"
#include "common/runtime_state.h"
#include "data/database_creators.h"
#include "data/table_names.h"
#include "exchange/memo_kind_exchange.h"
#include "exchange/site_exchange.h"
#include "platform/jet/jet.h"
#include "platform/jet/jet_internal.h"
#include "platform/ui/message.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <unordered_map>
#include <vector>

namespace {

using exchange::Kind;

// The number of sites in the list and in every kind's database. fillSites and fillKind both number
// them 1 to 3000, which lets each kind's row find its site.
constexpr int kSites = 3000;
// Setup and all four benchmarks walk this list. A kind added here also needs a case in
// Bench::create, whose default branch makes the correction-rate database.
constexpr Kind kKinds[] = {Kind::m, Kind::k, Kind::s, Kind::d};

// Adds nothing to the View base, so exports and imports run with its default behaviour.
class NoView : public exchange::View {};

// Bench fills one of these for each kind, and the benchmarks then only read it. The file at target
// is the exception: it is replaced before every import.
struct KindData {
    QString source;     // the sender's database of the kind
    QString empty;      // an empty one, copied before each import
    QString target;     // where an import writes
    QString text;       // the exported file
    QByteArray bytes;   // its bytes
    QByteArray insert;  // the raw insert of one record
    QByteArray select;  // the raw read of the record's fields
    int records = 0;    // the exported file's records
};

// Holds the files and settings shared by the benchmarks. The directory is the first member, so it
// is destroyed last, after the members that hold paths into it.
struct Bench {
    QTemporaryDir dir;
    QString sites;
    exchange::Choices choices;
    std::map<Kind, KindData> kinds;

    Bench()
    {
        // The folders and the data file number are set before any database path is asked for,
        // because MunicipalityDatabasePath is given only a municipality and a kind and has to take
        // the rest from program state.
        app::SetFolder(dir.filePath(QStringLiteral("app")));
        QDir().mkpath(app::Folder());
        kelst::State().DataFolder = dir.filePath(QStringLiteral("DATA"));
        kelst::State().CurrentDataFileNumber = 1;
        QDir().mkpath(dir.filePath(QStringLiteral("DATA/0001")));
        ui::script::enable(true);
        choices.ownDataOnly = false;

        sites = exchange::MunicipalityDatabasePath(12, Kind::h);
        jet::DatabasePtr slot;
        kelst::CreateSiteRecordDatabase(1, sites, slot, QStringLiteral("kl_012_h.MDB"));
        // The creator's handle is released before fillSites opens the same file through a
        // connection of its own.
        slot.reset();
        fillSites();
        for (Kind kind : kKinds) {
            KindData& d = kinds[kind];
            d.source = exchange::MunicipalityDatabasePath(12, kind);
            d.empty = dir.filePath(QStringLiteral("empty_%1.MDB").arg(exchange::KindLetter(kind)));
            d.target = dir.filePath(QStringLiteral("target_%1.MDB").arg(exchange::KindLetter(kind)));
            d.text = dir.filePath(exchange::ExchangeBaseName(12, kind) + QStringLiteral(".txt"));
            create(kind, d.empty);
            // The empty database is copied while it still has no rows. The copy becomes the source
            // and is filled, and the original stays empty for freshCopy.
            QFile::copy(d.empty, d.source);
            fillKind(kind, d.source);
            NoView view;
            // This export serves two later uses: it is the text both import benchmarks read, and
            // the file the reference export is compared with. It must come after fillKind and
            // before prepareRaw, which counts the records in its bytes.
            exchange::WriteKindFile(kind, sites, d.source, d.text, 12, QStringLiteral("見本市"), choices, view);
            QFile f(d.text);
            f.open(QIODevice::ReadOnly);
            d.bytes = f.readAll();
            prepareRaw(kind, d);
        }
    }

    // The handle is local and is released on return, so the file can then be copied or opened
    // again. Only the four kinds in kKinds are meant to be passed.
    static void create(Kind kind, const QString& file)
    {
        jet::DatabasePtr slot;
        switch (kind) {
        case Kind::m: kelst::CreateMemoPriceDatabase(1, file, slot, QStringLiteral("x")); break;
        case Kind::k: kelst::CreateFreeColumnDatabase(1, file, slot, QStringLiteral("x")); break;
        case Kind::s: kelst::CreateRankingDatabase(1, file, slot, QStringLiteral("x")); break;
        default: kelst::CreateCorrectionRateDatabase(1, file, slot, QStringLiteral("x")); break;
        }
    }

    void fillSites()
    {
        auto db = jet::OpenDatabase(sites);
        auto rs = db->OpenRecordset(schema::kMainTable, jet::dbOpenTable);
        db->BeginTrans();
        for (int n = 1; n <= kSites; ++n) {
            rs->AddNew();
            // The five key values, 12, 見本市, 住宅, n and 0, are the same ones fillKind writes. If
            // they differed, an export would find no row for the site.
            rs->SetValue(QStringLiteral("市区町村№"), vb::Variant(12.0));
            rs->SetValue(QStringLiteral("市区町村"), vb::Variant(QStringLiteral("見本市")));
            rs->SetValue(QStringLiteral("標準宅地番号"), vb::Variant(QStringLiteral("住宅")));
            rs->SetValue(QStringLiteral("標準宅地番号１"), vb::Variant(static_cast<double>(n)));
            rs->SetValue(QStringLiteral("標準宅地番号２"), vb::Variant(0.0));
            rs->Update();
        }
        db->CommitTrans();
        // The recordset is released before its database is closed; the same order is used in
        // fillKind and prepareRaw.
        rs.reset();
        db->Close();
    }

    // Every site has its row of the kind with every field filled; study points
    // three rows of twenty.
    static void fillKind(Kind kind, const QString& file)
    {
        const exchange::KindRecord& rec = exchange::RecordOf(kind);
        auto db = jet::OpenDatabase(file);
        auto rs = db->OpenRecordset(schema::kMainTable, jet::dbOpenTable);
        db->BeginTrans();
        for (int n = 1; n <= kSites; ++n) {
            // A kind with several lines per site gets only three rows for each, so its export also
            // covers the lines that have no stored row.
            for (int row = 1; row <= (rec.linesPerSite > 1 ? 3 : 1); ++row) {
                rs->AddNew();
                for (int i = 0; i < rec.width(); ++i) {
                    const exchange::KindField& f = rec.fields[static_cast<std::size_t>(i)];
                    vb::Variant v;
                    switch (i) {
                    case 0: v = vb::Variant(12.0); break;
                    case 1: v = vb::Variant(QStringLiteral("見本市")); break;
                    case 2: v = vb::Variant(QStringLiteral("住宅")); break;
                    case 3: v = vb::Variant(static_cast<double>(n)); break;
                    case 4: v = vb::Variant(0.0); break;
                    default:
                        // In the several-line kinds the sixth field is the row number, here 5, 10
                        // and 15. Those three lines carry values in the export, and the site's
                        // other lines are filled from its key alone.
                        if (i == 5 && rec.linesPerSite > 1) v = vb::Variant(static_cast<double>(row * 5));
                        else if (f.kind == exchange::ValueKind::Text)
                            v = vb::Variant(QStringLiteral("角地、南東向き%1").arg(i));
                        else v = vb::Variant(n * 1.25 + i);
                    }
                    rs->SetValue(QString::fromUtf16(f.name), v);
                }
                rs->Update();
            }
        }
        db->CommitTrans();
        rs.reset();
        db->Close();
    }

    // Builds the raw statements from the kind's own field list, so column i of the SELECT and
    // parameter i + 1 of the INSERT both belong to rec.fields[i]. The reference benchmarks depend
    // on that order.
    static void prepareRaw(Kind kind, KindData& d)
    {
        const exchange::KindRecord& rec = exchange::RecordOf(kind);
        auto db = jet::OpenDatabase(d.empty);
        auto rs = db->OpenRecordset(schema::kMainTable, jet::dbOpenTable);
        QByteArray cols, marks;
        for (const exchange::KindField& f : rec.fields) {
            // The name is looked up in the open table and taken as the table stores it, since raw
            // SQLite gets it in quotes and without the layer's name matching.
            cols += (cols.isEmpty() ? "" : ",") +
                    jet::quoteIdent(rs->FieldAt(rs->FieldIndex(QString::fromUtf16(f.name))).Name).toUtf8();
            marks += marks.isEmpty() ? "?" : ",?";
        }
        rs.reset();
        db->Close();
        d.insert = "INSERT INTO \"主テーブル\"(" + cols + ") VALUES (" + marks + ")";
        d.select = "SELECT " + cols + " FROM \"主テーブル\"";
        // The first line of the file is a header, so the records are one fewer than the line ends:
        // 3001 line ends mean 3000 records. BM_ImportKinds expects exactly this many to be stored.
        d.records = static_cast<int>(d.bytes.count('\n')) - 1;
    }
};

// The first benchmark to call this pays for the whole setup before its timed loop starts; the
// others get the same object.
Bench& bench()
{
    static Bench b;
    return b;
}

// QFile::copy does not overwrite, so the old target is removed first. Its -wal file goes too, so
// that changes logged by an earlier import cannot be applied to the new copy.
void freshCopy(const QString& from, const QString& to)
{
    QFile::remove(to);
    QFile::remove(to + QStringLiteral("-wal"));
    QFile::copy(from, to);
}

void BM_ExportKinds(benchmark::State& state)
{
    Bench& b = bench();
    NoView view;
    for (auto _ : state) {
        for (Kind kind : kKinds) {
            const KindData& d = b.kinds.at(kind);
            // All four kinds write to the same out.txt, each replacing the one before. The
            // comparison in BM_ExportReference uses the files from the setup instead.
            const auto r = exchange::WriteKindFile(kind, b.sites, d.source, b.dir.filePath(QStringLiteral("out.txt")),
                                                   12, QStringLiteral("見本市"), b.choices, view);
            benchmark::DoNotOptimize(r.written);
        }
    }
    // One iteration handles the four kinds but counts 3000 items, so the rate is in sites, not in
    // records or files.
    state.SetItemsProcessed(state.iterations() * kSites);
}
BENCHMARK(BM_ExportKinds)->Unit(benchmark::kMillisecond);

// A site's key in a kind's file: number, municipality, site, the two site numbers and,
// for study points, the row.
struct RawKey {
    QString site;
    // The row stays 0 for kinds whose key has five fields. The numbers are small whole values,
    // which a double holds exactly, so comparing them with == is reliable.
    double n1 = 0, n2 = 0, row = 0;
    bool operator==(const RawKey& o) const { return site == o.site && n1 == o.n1 && n2 == o.n2 && row == o.row; }
};
struct RawKeyHash {
    std::size_t operator()(const RawKey& k) const
    {
        // The different factors keep equal numbers from cancelling each other in the exclusive or,
        // as two equal site numbers would without them. Remaining collisions are settled by
        // operator==.
        return qHash(k.site) ^ (std::hash<double>()(k.n1) * 3) ^ (std::hash<double>()(k.n2) * 7) ^
               (std::hash<double>()(k.row) * 11);
    }
};
// A value as the reference keeps it.
struct RawValue {
    // Only one of the two members is filled, and the field's ValueKind tells which; the other
    // keeps its default.
    double number = 0;
    QString text;
};

// Reference: the same two files read with raw SQLite (the site list in key order,
// every row of the kind kept by its key), every line's values formatted with
// std::to_chars or trimmed and quoted, the lines encoded to code page 932 and
// written; each file must be the program's byte for byte.
void BM_ExportReference(benchmark::State& state)
{
    Bench& b = bench();
    const QString name = QStringLiteral("見本市");
    // Each kind has a file of its own here, because all four must still exist after the loop for
    // the byte comparison.
    auto outOf = [&](Kind kind) {
        return b.dir.filePath(QStringLiteral("ref_%1.txt").arg(exchange::KindLetter(kind)));
    };
    for (auto _ : state) {
        for (Kind kind : kKinds) {
            const KindData& d = b.kinds.at(kind);
            const QString out = outOf(kind);
            const exchange::KindRecord& rec = exchange::RecordOf(kind);
            struct Site {
                QString site;
                double n1, n2;
            };
            std::vector<Site> sites;
            sqlite3* db = benchraw::open(b.sites);
            // The ORDER BY sets the order of the exported lines, so it has to agree with the
            // program's for the files to match.
            sqlite3_stmt* st = benchraw::prepare(
                db,
                "SELECT 市区町村№, 市区町村, 標準宅地番号, 標準宅地番号１, 標準宅地番号２, 担当鑑定士№, 担当鑑定士 FROM 主テーブル "
                "ORDER BY 市区町村№, 市区町村, 標準宅地番号, 標準宅地番号１, 標準宅地番号２");
            while (sqlite3_step(st) == SQLITE_ROW)
                sites.push_back({benchraw::text(st, 2), sqlite3_column_double(st, 3), sqlite3_column_double(st, 4)});
            sqlite3_finalize(st);
            sqlite3_close(db);

            std::unordered_map<RawKey, std::vector<RawValue>, RawKeyHash> rows;
            db = benchraw::open(d.source);
            st = benchraw::prepare(db, d.select.constData());
            const int width = rec.width();
            while (sqlite3_step(st) == SQLITE_ROW) {
                // Rows of another municipality are passed over, so only those of number 12 with
                // this name reach the map.
                if (sqlite3_column_double(st, 0) != 12 || benchraw::text(st, 1) != name) continue;
                std::vector<RawValue> values(static_cast<std::size_t>(width));
                for (int i = 0; i < width; ++i) {
                    if (rec.fields[static_cast<std::size_t>(i)].kind == exchange::ValueKind::Text)
                        values[static_cast<std::size_t>(i)].text = benchraw::text(st, i);
                    else values[static_cast<std::size_t>(i)].number = sqlite3_column_double(st, i);
                }
                // Reading values while also passing it to std::move is sound here: the cast moves
                // nothing by itself, and the key is complete before emplace takes the vector. If a
                // key came twice, the first row would be kept.
                rows.emplace(RawKey{values[2].text, values[3].number, values[4].number,
                                    rec.keyWidth() == 6 ? values[5].number : 0},
                             std::move(values));
            }
            sqlite3_finalize(st);
            sqlite3_close(db);

            benchtext::Writer file(out);
            QString& line = file.block();
            // The header announces sites times lines per site, not the rows found, because a line
            // is written for each site and row number even when nothing is stored for it.
            line += QStringLiteral("\"VQ2027\"|") + QString::number(qint64(sites.size()) * rec.linesPerSite) +
                    QStringLiteral("\r\n");
            const std::vector<RawValue> none(static_cast<std::size_t>(width));
            for (const Site& s : sites) {
                for (int r = 1; r <= rec.linesPerSite; ++r) {
                    const auto found = rows.find(RawKey{s.site, s.n1, s.n2, rec.keyWidth() == 6 ? double(r) : 0});
                    const std::vector<RawValue>& values = found != rows.end() ? found->second : none;
                    const RawValue key[6] = {{12, {}}, {0, name}, {0, s.site}, {s.n1, {}}, {s.n2, {}}, {double(r), {}}};
                    for (int i = 0; i < width; ++i) {
                        if (i > 0) line += u'|';
                        const RawValue& v =
                            found == rows.end() && i < rec.keyWidth() ? key[i] : values[static_cast<std::size_t>(i)];
                        if (rec.fields[static_cast<std::size_t>(i)].kind == exchange::ValueKind::Text)
                            benchtext::appendQuoted(line, v.text, u'|');
                        else benchtext::appendNumber(line, v.number);
                    }
                    line += QStringLiteral("\r\n");
                }
                // Called once per site, after all of that site's lines have been added to the
                // block.
                file.lineDone();
            }
            file.close();
        }
    }
    // Each kind's file as the program wrote it when the bench was set up.
    for (Kind kind : kKinds)
        if (!benchtext::sameBytes(outOf(kind), b.kinds.at(kind).text))
            state.SkipWithError("the reference's file differs from the program's");
    state.SetItemsProcessed(state.iterations() * kSites);
}
BENCHMARK(BM_ExportReference)->Unit(benchmark::kMillisecond);

void BM_ImportKinds(benchmark::State& state)
{
    Bench& b = bench();
    NoView view;
    for (auto _ : state) {
        for (Kind kind : kKinds) {
            const KindData& d = b.kinds.at(kind);
            // Replacing the target is not part of an import, so the clock is stopped for it.
            // Without an empty target each time, later iterations would meet the rows of earlier
            // ones.
            state.PauseTiming();
            freshCopy(d.empty, d.target);
            state.ResumeTiming();
            const auto r =
                exchange::ReadKindFile(kind, d.text, d.target, b.sites, 12, QStringLiteral("見本市"), b.choices, view);
            if (r.stored != d.records) state.SkipWithError("not every record was stored");
        }
    }
    state.SetItemsProcessed(state.iterations() * kSites);
}
BENCHMARK(BM_ImportKinds)->Unit(benchmark::kMillisecond);

// Reference: the same file read, decoded from code page 932 and split with plain
// tools, numbers converted by QString::toDouble and texts trimmed, the site list
// read, the same rows inserted with raw SQLite in one transaction.
void BM_ImportReference(benchmark::State& state)
{
    Bench& b = bench();
    for (auto _ : state) {
        for (Kind kind : kKinds) {
            const KindData& d = b.kinds.at(kind);
            const exchange::KindRecord& rec = exchange::RecordOf(kind);
            state.PauseTiming();
            freshCopy(d.empty, d.target);
            state.ResumeTiming();
            const QString text = benchtext::readAll(d.text);
            const QList<QStringView> lines = benchtext::lines(text);
            sqlite3* sitesDb = benchraw::open(b.sites);
            sqlite3_stmt* list = benchraw::prepare(
                sitesDb, "SELECT 市区町村№, 市区町村, 標準宅地番号, 標準宅地番号１, 標準宅地番号２ FROM 主テーブル");
            std::vector<QString> sites;
            while (sqlite3_step(list) == SQLITE_ROW) sites.push_back(benchraw::text(list, 2));
            sqlite3_finalize(list);
            sqlite3_close(sitesDb);
            sqlite3* db = benchraw::open(d.target);
            sqlite3_stmt* insert = benchraw::prepare(db, d.insert.constData());
            // One transaction holds all rows of a kind; otherwise SQLite would commit after each
            // insert, and the commits would dominate the time.
            benchraw::exec(db, "BEGIN");
            QStringList fields;
            int stored = 0;
            for (qsizetype n = 1; n < lines.size(); ++n) {
                benchtext::splitRecord(lines[n], u'|', fields);
                // A line with too few fields is left out and not counted, so the check after the
                // loop reports it.
                if (fields.size() < rec.width()) continue;
                for (int i = 0; i < rec.width(); ++i) {
                    const QString v = benchtext::rtrim(fields[i]);
                    if (rec.fields[static_cast<std::size_t>(i)].kind == exchange::ValueKind::Text) {
                        benchraw::bindText(insert, i + 1, v);
                    } else {
                        bool ok = false;
                        const double x = v.toDouble(&ok);
                        if (!ok && !v.isEmpty()) state.SkipWithError("not a number");
                        sqlite3_bind_double(insert, i + 1, x);
                    }
                }
                if (sqlite3_step(insert) != SQLITE_DONE) state.SkipWithError("raw insert failed");
                sqlite3_reset(insert);
                ++stored;
            }
            benchraw::exec(db, "COMMIT");
            sqlite3_finalize(insert);
            sqlite3_close(db);
            // The expected count again leaves out the header line, the same rule by which
            // prepareRaw counts the records.
            if (stored != static_cast<int>(lines.size()) - 1) state.SkipWithError("not every record was stored");
        }
    }
    state.SetItemsProcessed(state.iterations() * kSites);
}
BENCHMARK(BM_ImportReference)->Unit(benchmark::kMillisecond);

}  // namespace

// In each pair the program's benchmark comes first and its reference second, under the names given
// to BENCHMARK.
int main(int argc, char** argv)
{
    return benchratio::Run(argc, argv,
                           {{"BM_ExportKinds", "BM_ExportReference"}, {"BM_ImportKinds", "BM_ImportReference"}});
}
