// Export and import of the site records of a 3,000-site municipality, beside the
// same work done directly: the same rows read (export) or written (import) with raw
// SQLite, and the same bytes written or read with plain file I/O.

#include "bench_ratio.h"

#include "common/app_folder.h"
#include "common/runtime_state.h"
#include "data/database_creators.h"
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

constexpr int kSites = 3000;

class NoView : public exchange::View {};

struct Bench {
    QTemporaryDir dir;
    QString source;     // kl_012_h.MDB with the sites
    QString empty;      // an empty site-record file, copied before each import
    QString target;     // where an import writes
    QString text;       // the exported file
    QByteArray bytes;   // its bytes
    exchange::Choices choices;
    // Stored column names by record position ("" where the position has none in that
    // table) and every record's values, for the raw inserts.
    std::vector<QByteArray> mainColumns, subColumns;
    std::vector<std::vector<QByteArray>> records;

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
        slot.reset();
        QFile::copy(empty, source);
        fill();
        NoView view;
        exchange::WriteSiteRecordFile(source, text, 12, QStringLiteral("見本市"), choices, view);
        QFile f(text);
        f.open(QIODevice::ReadOnly);
        bytes = f.readAll();
        prepareRaw();
    }

    // Every field filled, as a site of a working data file is.
    void fill()
    {
        auto db = jet::OpenDatabase(source);
        auto main = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        auto sub = db->OpenRecordset(QStringLiteral("サブテーブル"), jet::dbOpenTable);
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
                case 5: v = vb::Variant(static_cast<double>(n)); break;
                case 6: v = vb::Variant(0.0); break;
                default:
                    if (p.kind == exchange::ValueKind::Text)
                        v = vb::Variant(QStringLiteral("第一種低層住居専用地域%1").arg(p.position));
                    else if (p.kind == exchange::ValueKind::Integer)
                        v = vb::Variant(std::int16_t(1));
                    else
                        v = vb::Variant(n * 1.25 + p.position);
                }
                if (p.table == exchange::SiteTable::KeyCopy) continue;
                if (p.table == exchange::SiteTable::Sub) sub->SetValue(field, v);
                else main->SetValue(field, v);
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

    void prepareRaw()
    {
        auto db = jet::OpenDatabase(empty);
        auto main = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        auto sub = db->OpenRecordset(QStringLiteral("サブテーブル"), jet::dbOpenTable);
        for (const exchange::SitePosition& p : exchange::SiteLayout()) {
            const QString field = QString::fromUtf16(p.field);
            const bool inSub = p.table == exchange::SiteTable::Sub || (p.position <= 6 && p.position != 3);
            mainColumns.push_back(p.table == exchange::SiteTable::Main
                                      ? jet::quoteIdent(main->FieldAt(main->FieldIndex(field)).Name).toUtf8()
                                      : QByteArray());
            subColumns.push_back(inSub ? jet::quoteIdent(sub->FieldAt(sub->FieldIndex(field)).Name).toUtf8() : QByteArray());
        }
        main.reset();
        sub.reset();
        db->Close();
        splitRecords();
    }

    // The records of the exported file, split at every "|" outside quotes.
    void splitRecords()
    {
        const QList<QByteArray> lines = bytes.split('\n');
        for (qsizetype i = 1; i < lines.size(); ++i) {
            if (lines[i].isEmpty()) continue;
            std::vector<QByteArray> values;
            QByteArray cur;
            bool quoted = false;
            for (char c : lines[i].trimmed()) {
                if (c == '"') quoted = !quoted;
                else if (c == '|' && !quoted) {
                    values.push_back(cur);
                    cur.clear();
                } else
                    cur += c;
            }
            values.push_back(cur);
            records.push_back(std::move(values));
        }
    }

    void freshTarget()
    {
        QFile::remove(target);
        QFile::remove(target + QStringLiteral("-wal"));
        QFile::copy(empty, target);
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

void BM_ExportSites(benchmark::State& state)
{
    Bench& b = bench();
    NoView view;
    const QString out = b.dir.filePath(QStringLiteral("out.txt"));
    for (auto _ : state) {
        const auto r = exchange::WriteSiteRecordFile(b.source, out, 12, QStringLiteral("見本市"), b.choices, view);
        benchmark::DoNotOptimize(r.written);
    }
    state.SetItemsProcessed(state.iterations() * kSites);
}
BENCHMARK(BM_ExportSites)->Unit(benchmark::kMillisecond);

// Both tables read with raw SQL, each sub row by its key, every value taken; then
// the same bytes written line by line.
void BM_ExportReference(benchmark::State& state)
{
    Bench& b = bench();
    const QByteArray out = b.dir.filePath(QStringLiteral("ref.txt")).toUtf8();
    const QList<QByteArray> lines = b.bytes.split('\n');
    for (auto _ : state) {
        sqlite3* db = openRaw(b.source);
        sqlite3_stmt* main = nullptr;
        sqlite3_stmt* sub = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT * FROM \"主テーブル\" ORDER BY \"市区町村№\",\"市区町村\",\"標準宅地番号\","
                           "\"標準宅地番号１\",\"標準宅地番号２\"",
                           -1, &main, nullptr);
        sqlite3_prepare_v2(db,
                           "SELECT * FROM \"サブテーブル\" WHERE \"市区町村№\"=?1 AND \"市区町村\"=?2 AND "
                           "\"標準宅地番号\"=?3 AND \"標準宅地番号１\"=?4 AND \"標準宅地番号２\"=?5",
                           -1, &sub, nullptr);
        std::size_t total = 0;
        while (sqlite3_step(main) == SQLITE_ROW) {
            const int n = sqlite3_column_count(main);
            for (int i = 0; i < n; ++i) total += static_cast<std::size_t>(sqlite3_column_bytes(main, i));
            sqlite3_bind_double(sub, 1, sqlite3_column_double(main, 0));
            sqlite3_bind_text(sub, 2, reinterpret_cast<const char*>(sqlite3_column_text(main, 1)), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(sub, 3, reinterpret_cast<const char*>(sqlite3_column_text(main, 3)), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(sub, 4, sqlite3_column_double(main, 4));
            sqlite3_bind_double(sub, 5, sqlite3_column_double(main, 5));
            if (sqlite3_step(sub) == SQLITE_ROW)
                for (int i = 0; i < sqlite3_column_count(sub); ++i) total += static_cast<std::size_t>(sqlite3_column_bytes(sub, i));
            sqlite3_reset(sub);
        }
        sqlite3_finalize(main);
        sqlite3_finalize(sub);
        sqlite3_close(db);
        std::FILE* f = std::fopen(out.constData(), "wb");
        for (const QByteArray& line : lines) {
            std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), f);
            std::fputc('\n', f);
        }
        std::fclose(f);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kSites);
}
BENCHMARK(BM_ExportReference)->Unit(benchmark::kMillisecond);

void BM_ImportSites(benchmark::State& state)
{
    Bench& b = bench();
    NoView view;
    for (auto _ : state) {
        state.PauseTiming();
        b.freshTarget();
        state.ResumeTiming();
        const auto r = exchange::ReadSiteRecordFile(b.text, b.target, 12, QStringLiteral("見本市"), b.choices, view);
        if (r.stored != kSites) state.SkipWithError("not every site was stored");
    }
    state.SetItemsProcessed(state.iterations() * kSites);
}
BENCHMARK(BM_ImportSites)->Unit(benchmark::kMillisecond);

// The same bytes read with plain file I/O, the same rows inserted with raw SQL in
// one transaction.
void BM_ImportReference(benchmark::State& state)
{
    Bench& b = bench();
    QByteArray mainCols, mainMarks, subCols, subMarks;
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
    const QByteArray in = b.text.toUtf8();
    for (auto _ : state) {
        state.PauseTiming();
        b.freshTarget();
        state.ResumeTiming();
        std::FILE* f = std::fopen(in.constData(), "rb");
        std::vector<char> buf(static_cast<std::size_t>(b.bytes.size()));
        benchmark::DoNotOptimize(std::fread(buf.data(), 1, buf.size(), f));
        std::fclose(f);
        sqlite3* db = openRaw(b.target);
        sqlite3_stmt* main = nullptr;
        sqlite3_stmt* sub = nullptr;
        sqlite3_prepare_v2(db, mainSql.constData(), -1, &main, nullptr);
        sqlite3_prepare_v2(db, subSql.constData(), -1, &sub, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (const auto& rec : b.records) {
            int k = 1;
            for (std::size_t i : mainAt) sqlite3_bind_text(main, k++, rec[i].constData(), static_cast<int>(rec[i].size()), SQLITE_STATIC);
            if (sqlite3_step(main) != SQLITE_DONE) state.SkipWithError("raw insert failed");
            sqlite3_reset(main);
            k = 1;
            for (std::size_t i : subAt) sqlite3_bind_text(sub, k++, rec[i].constData(), static_cast<int>(rec[i].size()), SQLITE_STATIC);
            if (sqlite3_step(sub) != SQLITE_DONE) state.SkipWithError("raw insert failed");
            sqlite3_reset(sub);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_finalize(main);
        sqlite3_finalize(sub);
        sqlite3_close(db);
    }
    state.SetItemsProcessed(state.iterations() * kSites);
}
BENCHMARK(BM_ImportReference)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return benchratio::Run(argc, argv,
                           {{"BM_ExportSites", "BM_ExportReference"}, {"BM_ImportSites", "BM_ImportReference"}});
}
