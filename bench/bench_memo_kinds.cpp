// Export and import of memo prices, item contents, study points and correction
// rates of a 3,000-site municipality, beside the same work done directly: the same
// rows read (export) or written (import) with raw SQLite, and the same bytes written
// or read with plain file I/O.

#include "bench_ratio.h"

#include "common/app_folder.h"
#include "common/runtime_state.h"
#include "data/database_creators.h"
#include "exchange/memo_kind_exchange.h"
#include "exchange/site_exchange.h"
#include "platform/jet/jet.h"
#include "platform/jet/jet_internal.h"
#include "platform/text/cp932.h"
#include "platform/ui/message.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <vector>

namespace {

using exchange::Kind;

constexpr int kSites = 3000;
constexpr Kind kKinds[] = {Kind::m, Kind::k, Kind::s, Kind::d};

class NoView : public exchange::View {};

struct KindData {
    QString source;   // the sender's database of the kind
    QString empty;    // an empty one, copied before each import
    QString target;   // where an import writes
    QString text;     // the exported file
    QByteArray bytes; // its bytes
    QByteArray insert;                            // the raw insert of one record
    std::vector<std::vector<QByteArray>> records; // every record's values, UTF-8
};

struct Bench {
    QTemporaryDir dir;
    QString sites;
    exchange::Choices choices;
    std::map<Kind, KindData> kinds;

    Bench()
    {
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
        slot.reset();
        fillSites();
        for (Kind kind : kKinds) {
            KindData& d = kinds[kind];
            d.source = exchange::MunicipalityDatabasePath(12, kind);
            d.empty = dir.filePath(QStringLiteral("empty_%1.MDB").arg(exchange::KindLetter(kind)));
            d.target = dir.filePath(QStringLiteral("target_%1.MDB").arg(exchange::KindLetter(kind)));
            d.text = dir.filePath(exchange::ExchangeBaseName(12, kind) + QStringLiteral(".txt"));
            create(kind, d.empty);
            QFile::copy(d.empty, d.source);
            fillKind(kind, d.source);
            NoView view;
            exchange::WriteKindFile(kind, sites, d.source, d.text, 12, QStringLiteral("見本市"), choices, view);
            QFile f(d.text);
            f.open(QIODevice::ReadOnly);
            d.bytes = f.readAll();
            prepareRaw(kind, d);
        }
    }

    static void create(Kind kind, const QString& file)
    {
        jet::DatabasePtr slot;
        switch (kind) {
        case Kind::m: kelst::CreateMemoPriceDatabase(1, file, slot, QStringLiteral("x")); break;
        case Kind::k: kelst::CreateFreeColumnDatabase(1, file, slot, QStringLiteral("x")); break;
        case Kind::s: kelst::CreateRankingDatabase(1, file, slot, QStringLiteral("x")); break;
        default: kelst::CreateChangeRateDatabase(1, file, slot, QStringLiteral("x")); break;
        }
    }

    void fillSites()
    {
        auto db = jet::OpenDatabase(sites);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        db->BeginTrans();
        for (int n = 1; n <= kSites; ++n) {
            rs->AddNew();
            rs->SetValue(QStringLiteral("市区町村№"), vb::Variant(12.0));
            rs->SetValue(QStringLiteral("市区町村"), vb::Variant(QStringLiteral("見本市")));
            rs->SetValue(QStringLiteral("標準宅地番号"), vb::Variant(QStringLiteral("住宅")));
            rs->SetValue(QStringLiteral("標準宅地番号１"), vb::Variant(static_cast<double>(n)));
            rs->SetValue(QStringLiteral("標準宅地番号２"), vb::Variant(0.0));
            rs->Update();
        }
        db->CommitTrans();
        rs.reset();
        db->Close();
    }

    // Every site has its row of the kind with every field filled; study points
    // three rows of twenty.
    static void fillKind(Kind kind, const QString& file)
    {
        const exchange::KindRecord& rec = exchange::RecordOf(kind);
        auto db = jet::OpenDatabase(file);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        db->BeginTrans();
        for (int n = 1; n <= kSites; ++n) {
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
                        if (i == 5 && rec.linesPerSite > 1) v = vb::Variant(static_cast<double>(row * 5));
                        else if (f.kind == exchange::ValueKind::Text) v = vb::Variant(QStringLiteral("角地、南東向き%1").arg(i));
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

    static void prepareRaw(Kind kind, KindData& d)
    {
        const exchange::KindRecord& rec = exchange::RecordOf(kind);
        auto db = jet::OpenDatabase(d.empty);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        QByteArray cols, marks;
        for (const exchange::KindField& f : rec.fields) {
            cols += (cols.isEmpty() ? "" : ",") + jet::quoteIdent(rs->FieldAt(rs->FieldIndex(QString::fromUtf16(f.name))).Name).toUtf8();
            marks += marks.isEmpty() ? "?" : ",?";
        }
        rs.reset();
        db->Close();
        d.insert = "INSERT INTO \"主テーブル\"(" + cols + ") VALUES (" + marks + ")";
        const QStringList lines = text::fromCp932(d.bytes).split(QStringLiteral("\r\n"));
        for (qsizetype i = 1; i < lines.size(); ++i) {
            if (lines[i].isEmpty()) continue;
            std::vector<QByteArray> values;
            for (QString v : lines[i].split(u'|')) {
                if (v.startsWith(u'"')) v = v.mid(1, v.size() - 2);
                values.push_back(v.toUtf8());
            }
            d.records.push_back(std::move(values));
        }
    }
};

Bench& bench()
{
    static Bench b;
    return b;
}

sqlite3* openRaw(const QString& p)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(p.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    jet::registerExtensions(db);
    sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr,
                 nullptr);
    return db;
}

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
            const auto r = exchange::WriteKindFile(kind, b.sites, d.source, b.dir.filePath(QStringLiteral("out.txt")), 12,
                                                   QStringLiteral("見本市"), b.choices, view);
            benchmark::DoNotOptimize(r.written);
        }
    }
    state.SetItemsProcessed(state.iterations() * kSites);
}
BENCHMARK(BM_ExportKinds)->Unit(benchmark::kMillisecond);

// The site list and every row of each kind read with raw SQL, every value taken;
// then the same bytes written line by line.
void BM_ExportReference(benchmark::State& state)
{
    Bench& b = bench();
    const QByteArray out = b.dir.filePath(QStringLiteral("ref.txt")).toUtf8();
    for (auto _ : state) {
        for (Kind kind : kKinds) {
            const KindData& d = b.kinds.at(kind);
            std::size_t total = 0;
            for (const QString& file : {b.sites, d.source}) {
                sqlite3* db = openRaw(file);
                sqlite3_stmt* st = nullptr;
                sqlite3_prepare_v2(db,
                                   file == b.sites ? "SELECT * FROM \"主テーブル\" ORDER BY \"市区町村№\",\"市区町村\","
                                                     "\"標準宅地番号\",\"標準宅地番号１\",\"標準宅地番号２\""
                                                   : "SELECT * FROM \"主テーブル\"",
                                   -1, &st, nullptr);
                while (sqlite3_step(st) == SQLITE_ROW)
                    for (int i = 0; i < sqlite3_column_count(st); ++i) {
                        benchmark::DoNotOptimize(sqlite3_column_text(st, i));
                        total += static_cast<std::size_t>(sqlite3_column_bytes(st, i));
                    }
                sqlite3_finalize(st);
                sqlite3_close(db);
            }
            std::FILE* f = std::fopen(out.constData(), "wb");
            for (const QByteArray& line : d.bytes.split('\n')) {
                std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), f);
                std::fputc('\n', f);
            }
            std::fclose(f);
            benchmark::DoNotOptimize(total);
        }
    }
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
            state.PauseTiming();
            freshCopy(d.empty, d.target);
            state.ResumeTiming();
            const auto r = exchange::ReadKindFile(kind, d.text, d.target, b.sites, 12, QStringLiteral("見本市"),
                                                  b.choices, view);
            if (r.stored != static_cast<int>(d.records.size())) state.SkipWithError("not every record was stored");
        }
    }
    state.SetItemsProcessed(state.iterations() * kSites);
}
BENCHMARK(BM_ImportKinds)->Unit(benchmark::kMillisecond);

// The same bytes read with plain file I/O, the site list read, the same rows
// inserted with raw SQL in one transaction.
void BM_ImportReference(benchmark::State& state)
{
    Bench& b = bench();
    for (auto _ : state) {
        for (Kind kind : kKinds) {
            const KindData& d = b.kinds.at(kind);
            state.PauseTiming();
            freshCopy(d.empty, d.target);
            state.ResumeTiming();
            std::FILE* f = std::fopen(d.text.toUtf8().constData(), "rb");
            std::vector<char> buf(static_cast<std::size_t>(d.bytes.size()));
            benchmark::DoNotOptimize(std::fread(buf.data(), 1, buf.size(), f));
            std::fclose(f);
            sqlite3* sitesDb = openRaw(b.sites);
            sqlite3_stmt* list = nullptr;
            sqlite3_prepare_v2(sitesDb, "SELECT \"市区町村№\",\"市区町村\",\"標準宅地番号\",\"標準宅地番号１\",\"標準宅地番号２\" FROM \"主テーブル\"",
                               -1, &list, nullptr);
            while (sqlite3_step(list) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_text(list, 2));
            sqlite3_finalize(list);
            sqlite3_close(sitesDb);
            sqlite3* db = openRaw(d.target);
            sqlite3_stmt* insert = nullptr;
            sqlite3_prepare_v2(db, d.insert.constData(), -1, &insert, nullptr);
            sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            for (const auto& rec : d.records) {
                int k = 1;
                for (const QByteArray& v : rec)
                    sqlite3_bind_text(insert, k++, v.constData(), static_cast<int>(v.size()), SQLITE_STATIC);
                if (sqlite3_step(insert) != SQLITE_DONE) state.SkipWithError("raw insert failed");
                sqlite3_reset(insert);
            }
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_finalize(insert);
            sqlite3_close(db);
        }
    }
    state.SetItemsProcessed(state.iterations() * kSites);
}
BENCHMARK(BM_ImportReference)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return benchratio::Run(argc, argv,
                           {{"BM_ExportKinds", "BM_ExportReference"}, {"BM_ImportKinds", "BM_ImportReference"}});
}
