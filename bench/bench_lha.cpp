// -lh5- packing of a 50 MB folder of database files, beside the zip tool at its
// strongest setting (7z a -tzip -mx9) on the same folder, the reference. The
// archive sizes are reported as counters; the worst case of the match search (a
// four-letter alphabet) is measured alone.

#include "bench_ratio.h"

#include "platform/archive/archive.h"
#include "platform/archive/lh5.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// Site-record-like tables: municipality and site numbers, place names, zoning
// texts, prices and rates, with an index on the key, as the data files hold them.
void makeDatabase(const QString& path, int rows, std::uint32_t seed)
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    // The file is built from nothing for this run, so it needs no rollback journal and no waiting
    // for the disk. With the journal off, a failed transaction could not be rolled back.
    sqlite3_exec(db,
                 "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
                 "CREATE TABLE 主テーブル (市区町村№ REAL, 市区町村 TEXT, 標準宅地番号 TEXT, 標準宅地番号１ REAL,"
                 " 標準宅地番号２ REAL, 所在地 TEXT, 用途地区 TEXT, 価格 REAL, 前年価格 REAL, 変動率 REAL,"
                 " 備考 TEXT, 緯度 REAL, 経度 REAL);"
                 "CREATE INDEX IDX1 ON 主テーブル (市区町村№, 市区町村, 標準宅地番号, 標準宅地番号１, 標準宅地番号２);",
                 nullptr, nullptr, nullptr);
    // The sizes of these three lists, 10, 5 and 6, are repeated as the divisors of next() below; a
    // list that changes length needs its divisor changed too.
    static const char* towns[] = {"千代田区霞が関", "中央区日本橋", "港区芝公園", "新宿区西新宿", "文京区本郷",
                                  "台東区上野",     "墨田区両国",   "江東区豊洲", "品川区大井",   "目黒区中目黒"};
    static const char* zones[] = {"第一種低層住居専用地域", "第二種中高層住居専用地域", "近隣商業地域", "商業地域",
                                  "準工業地域"};
    static const char* notes[] = {"", "角地", "二方路", "不整形地", "私道に接する", "都市計画道路予定地"};
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO 主テーブル VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)", -1, &st, nullptr);
    std::uint32_t x = seed;
    // The state wraps at 32 bits, and the shift drops the low eight bits, which repeat after short
    // periods in a generator of this form. Equal seeds give equal sequences of numbers.
    auto next = [&]() {
        x = x * 1664525u + 1013904223u;
        return x >> 8;
    };
    for (int r = 0; r < rows; ++r) {
        const int town = static_cast<int>(next() % 10);
        const std::string place = std::string(towns[town]) + std::to_string(next() % 9 + 1) + "丁目" +
                                  std::to_string(next() % 40 + 1) + "番" + std::to_string(next() % 20 + 1);
        const double price = static_cast<double>((next() % 4000 + 50) * 100);
        sqlite3_bind_double(st, 1, 100 + town);
        sqlite3_bind_text(st, 2, towns[town], -1, SQLITE_STATIC);
        // Seven rows share a site number and differ in the next field: rows 0 to 6 are site "1"
        // with 0 to 6, and row 7 is site "2" with 0.
        const std::string key = std::to_string(r / 7 + 1);
        // SQLite copies this text because the string ends with the loop pass while its binding
        // stays on the statement. The town, zone and note texts are static and can be bound
        // without a copy.
        sqlite3_bind_text(st, 3, key.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 4, r % 7);
        sqlite3_bind_double(st, 5, 0);
        sqlite3_bind_text(st, 6, place.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 7, zones[next() % 5], -1, SQLITE_STATIC);
        sqlite3_bind_double(st, 8, price);
        // The previous price is 0.95 to 1.049 times the current one, in steps of a thousandth.
        sqlite3_bind_double(st, 9, price * (0.95 + (next() % 100) / 1000.0));
        sqlite3_bind_double(st, 10, static_cast<double>(next() % 2000) / 10.0 - 100.0);
        sqlite3_bind_text(st, 11, notes[next() % 6], -1, SQLITE_STATIC);
        sqlite3_bind_double(st, 12, 35.6 + (next() % 100000) / 1e6);
        sqlite3_bind_double(st, 13, 139.7 + (next() % 100000) / 1e6);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Owns the input that both folder benchmarks pack. The archives are written beside the data
// folder, not in it, so an earlier result never becomes input.
struct Folder {
    QTemporaryDir dir;
    QString data;
    qint64 bytes = 0;

    Folder()
    {
        data = dir.path() + QStringLiteral("/data");
        QDir().mkpath(data);
        std::uint32_t seed = 1;
        // Files are added until their sizes reach 50 MiB, so the total passes the limit by less
        // than one file. Names start at kl_100_h.MDB, and each file has its own seed, so their
        // contents differ.
        for (int i = 0; bytes < 50LL * 1024 * 1024; ++i) {
            const QString file = data + QStringLiteral("/kl_%1_h.MDB").arg(100 + i);
            makeDatabase(file, 30000, seed++);
            bytes += QFileInfo(file).size();
        }
    }
};

// The first call builds the databases; both benchmarks call it before their timed loops, so that
// work is not measured.
Folder& folder()
{
    static Folder f;
    return f;
}

void BM_Lh5Folder(benchmark::State& state)
{
    Folder& f = folder();
    const QString out = f.dir.path() + QStringLiteral("/out.lzh");
    for (auto _ : state) {
        QFile::remove(out);
        // The source list is collected again in each iteration, so the time includes finding the
        // files, as the zip tool's time does.
        std::vector<archive::Item> items;
        archive::collectSources(f.data + QStringLiteral("/*"), items);
        const archive::Result r = archive::writeLha(out, items);
        if (!r.ok) state.SkipWithError(r.report.toStdString().c_str());
    }
    state.counters["input_bytes"] = static_cast<double>(f.bytes);
    state.counters["archive_bytes"] = static_cast<double>(QFileInfo(out).size());
    state.SetBytesProcessed(state.iterations() * f.bytes);
}
BENCHMARK(BM_Lh5Folder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_ZipToolMx9Folder(benchmark::State& state)
{
    Folder& f = folder();
    const QString out = f.dir.path() + QStringLiteral("/out.zip");
    for (auto _ : state) {
        // The tool's "a" command updates an archive that is already there, so the old one is
        // removed to make each iteration pack everything.
        QFile::remove(out);
        QProcess p;
        p.setWorkingDirectory(f.data);
        p.start(QStringLiteral("7z"), {QStringLiteral("a"), QStringLiteral("-tzip"), QStringLiteral("-mx9"),
                                       QStringLiteral("-bd"), out, QStringLiteral(".")});
        // Passing -1 waits without a time limit; the default limit of 30 seconds could end the
        // wait before a slow run is done.
        p.waitForFinished(-1);
        if (p.exitCode() != 0) state.SkipWithError("7z failed");
    }
    state.counters["input_bytes"] = static_cast<double>(f.bytes);
    state.counters["archive_bytes"] = static_cast<double>(QFileInfo(out).size());
    state.SetBytesProcessed(state.iterations() * f.bytes);
}
// The packing runs in a child process, whose processor time is not counted for this one, so both
// folder benchmarks are measured by wall clock.
BENCHMARK(BM_ZipToolMx9Folder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// Text over a four-letter alphabet: short matches everywhere, the worst case of
// the match search.
void BM_Lh5SmallAlphabet(benchmark::State& state)
{
    std::vector<std::uint8_t> data(8 << 20);
    std::uint32_t x = 7;
    for (auto& b : data) {
        x = x * 1664525u + 1013904223u;
        // The top two bits choose the letter. The first state is 7 * 1664525 + 1013904223 =
        // 1025555898, which is below 2^30, so the first byte is 'A'.
        b = "ACGT"[x >> 30];
    }
    std::int64_t packed = 0;
    // The sink drops the packed bytes and reports success, which keeps file writing out of this
    // measurement.
    const archive::ByteSink sink = [](const std::uint8_t*, std::size_t) { return true; };
    for (auto _ : state) packed = archive::lh5Compress(data.data(), data.size(), sink, data.size());
    state.counters["archive_bytes"] = static_cast<double>(packed);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.size()));
}
BENCHMARK(BM_Lh5SmallAlphabet)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

// BM_Lh5SmallAlphabet has no reference and so is not in the pair list.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return benchratio::Run(argc, argv, {{"BM_Lh5Folder", "BM_ZipToolMx9Folder"}});
}
