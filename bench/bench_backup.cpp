// Backup of a 50 MB data file into a backup set and its restore, through the
// backup and restore window's runs, beside an independent LHA tool doing the same
// work on the same folder: compression with jlha (the Java LHA archiver, when it
// is installed; otherwise 7z's zip at its default level stands in) and extraction
// with lhasa, each tool's start (the same tool listing a small archive) taken off
// its timings.

#include "bench_ratio.h"

#include "common/runtime_state.h"
#include "maintenance/KAN_BAKREST.h"
#include "platform/ui/message.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

// Site-record-like tables, as the data files hold them.
void makeDatabase(const QString& path, int rows, std::uint32_t seed)
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
                 "CREATE TABLE 主テーブル (市区町村№ REAL, 市区町村 TEXT, 標準宅地番号 TEXT, 標準宅地番号１ REAL,"
                 " 標準宅地番号２ REAL, 所在地 TEXT, 用途地区 TEXT, 価格 REAL, 前年価格 REAL, 変動率 REAL, 備考 TEXT);"
                 "CREATE INDEX IDX1 ON 主テーブル (市区町村№, 市区町村, 標準宅地番号, 標準宅地番号１, 標準宅地番号２);",
                 nullptr, nullptr, nullptr);
    static const char* towns[] = {"千代田区霞が関", "中央区日本橋", "港区芝公園", "新宿区西新宿", "文京区本郷"};
    static const char* zones[] = {"第一種低層住居専用地域", "近隣商業地域", "商業地域", "準工業地域"};
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO 主テーブル VALUES (?,?,?,?,?,?,?,?,?,?,?)", -1, &st, nullptr);
    std::uint32_t x = seed;
    auto next = [&]() {
        x = x * 1664525u + 1013904223u;
        return x >> 8;
    };
    for (int r = 0; r < rows; ++r) {
        const int town = static_cast<int>(next() % 5);
        const std::string place = std::string(towns[town]) + std::to_string(next() % 9 + 1) + "丁目" +
                                  std::to_string(next() % 40 + 1) + "番" + std::to_string(next() % 20 + 1);
        const double price = static_cast<double>((next() % 4000 + 50) * 100);
        const std::string key = std::to_string(r / 7 + 1);
        sqlite3_bind_double(st, 1, 100 + town);
        sqlite3_bind_text(st, 2, towns[town], -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 3, key.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 4, r % 7);
        sqlite3_bind_double(st, 5, 0);
        sqlite3_bind_text(st, 6, place.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 7, zones[next() % 4], -1, SQLITE_STATIC);
        sqlite3_bind_double(st, 8, price);
        sqlite3_bind_double(st, 9, price * (0.95 + (next() % 100) / 1000.0));
        sqlite3_bind_double(st, 10, static_cast<double>(next() % 2000) / 10.0 - 100.0);
        sqlite3_bind_text(st, 11, (next() % 3) ? "" : "角地", -1, SQLITE_STATIC);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

struct Setup {
    QTemporaryDir dir;
    QString data, source, medium, work;
    qint64 bytes = 0;
    QStringList names;
    QList<qint64> sizes;

    Setup()
    {
        data = dir.path() + QStringLiteral("/DATA");
        source = data + QStringLiteral("/0001");
        medium = dir.path() + QStringLiteral("/medium");
        work = dir.path() + QStringLiteral("/work");
        for (const QString& f : {source, medium, work, dir.path() + QStringLiteral("/trash")}) QDir().mkpath(f);
        qputenv("XDG_DATA_HOME", (dir.path() + QStringLiteral("/trash")).toLocal8Bit());
        std::uint32_t seed = 1;
        for (int i = 0; bytes < 50LL * 1024 * 1024; ++i) {
            const QString name = QStringLiteral("kl_%1_h.MDB").arg(100 + i);
            makeDatabase(source + u'/' + name, 30000, seed++);
            sizes << QFileInfo(source + u'/' + name).size();
            bytes += sizes.back();
            names << name;
        }
        kelst::State().DataFolder = data;
        kelst::State().MasterFolder = dir.path() + QStringLiteral("/MST");
        ui::script::enable(true);
    }
};

Setup& setup()
{
    static Setup s;
    return s;
}

bool run(const QString& program, const QStringList& args, const QString& workDir)
{
    QProcess p;
    p.setWorkingDirectory(workDir);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(program, args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool hasJlha() { return !QStandardPaths::findExecutable(QStringLiteral("jlha")).isEmpty(); }

// The last box a run showed, for the error of a run that did not finish.
std::string lastPrompt()
{
    const std::vector<QString> prompts = ui::script::prompts();
    return prompts.empty() ? std::string("no box shown") : prompts.back().toStdString();
}

// One backup of data file 1 onto the medium, through the window's run.
bool backUp(const Setup& s)
{
    ui::script::reset();
    KAN_BAKREST w;
    w.Prepare(QStringLiteral("バックアップ"), QStringLiteral("KL_FILE"), 1);
    w.ImTxtDrive[0]->setText(s.medium);
    w.COPY_START();
    return w.IsUnloaded();
}

// The set on the medium: made (untimed) when this run has not made it yet, so the
// restore and its reference also run on their own.
bool ensureSet(const Setup& s) { return QFileInfo::exists(s.medium + QStringLiteral("/Zk_Kl_Bk.LST")) || backUp(s); }

void BM_BackupRun(benchmark::State& state)
{
    Setup& s = setup();
    for (auto _ : state)
        if (!backUp(s)) state.SkipWithError(("backup did not finish: " + lastPrompt()).c_str());
    state.counters["input_bytes"] = static_cast<double>(s.bytes);
    state.counters["set_bytes"] = static_cast<double>(QFileInfo(s.medium + QStringLiteral("/Zk_Kl_Bk.000")).size());
    state.SetBytesProcessed(state.iterations() * s.bytes);
}
BENCHMARK(BM_BackupRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The restore a user makes: data file 1's set back into data file 1, over its
// present files (which go to the safety copy and the trash). A set restored into
// another data file would stop at the question about it.
void BM_RestoreRun(benchmark::State& state)
{
    Setup& s = setup();
    if (!ensureSet(s)) {
        state.SkipWithError(("no set to restore: " + lastPrompt()).c_str());
        return;
    }
    for (auto _ : state) {
        ui::script::reset();
        KAN_BAKREST w;
        w.Prepare(QStringLiteral("復 元"), QStringLiteral("KL_FILE"), 1);
        w.ImTxtDrive[1]->setText(s.medium);
        w.RESTOR_START();
        if (!w.IsUnloaded()) state.SkipWithError(("restore did not finish: " + lastPrompt()).c_str());
    }
    // The data files are back whole.
    for (int i = 0; i < s.names.size(); ++i)
        if (QFileInfo(s.source + u'/' + s.names[i]).size() != s.sizes[i]) {
            state.SkipWithError(("restored file differs: " + s.names[i].toStdString()).c_str());
            break;
        }
    state.SetBytesProcessed(state.iterations() * s.bytes);
}
BENCHMARK(BM_RestoreRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// How long the tool takes to start and stop: the same program listing a small
// archive, taken off each timing of the reference, so that the reference times its
// packing (or unpacking) and not the start of its runtime.
double startSeconds(const QString& program, const QStringList& args, const QString& workDir)
{
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        run(program, args, workDir);
        best = std::min(best, t.nsecsElapsed() / 1e9);
    }
    return best;
}

// The reference compression of the same folder, the tool's start taken off.
void BM_ReferenceCompress(benchmark::State& state)
{
    Setup& s = setup();
    const bool jlha = hasJlha();
    const QString out = s.work + (jlha ? QStringLiteral("/ref.lzh") : QStringLiteral("/ref.zip"));
    const QString small = s.work + (jlha ? QStringLiteral("/small.lzh") : QStringLiteral("/small.zip"));
    QFile::remove(small);
    {
        QFile f(s.work + QStringLiteral("/small.txt"));
        f.open(QIODevice::WriteOnly);
        f.write("small");
    }
    const QStringList smallArgs = {QStringLiteral("small.txt")};
    if (jlha) run(QStringLiteral("jlha"), QStringList{QStringLiteral("c"), small} + smallArgs, s.work);
    else
        run(QStringLiteral("7z"),
            QStringList{QStringLiteral("a"), QStringLiteral("-tzip"), QStringLiteral("-bd"), small} + smallArgs,
            s.work);
    const double start = jlha ? startSeconds(QStringLiteral("jlha"), {QStringLiteral("l"), small}, s.work)
                              : startSeconds(QStringLiteral("7z"), {QStringLiteral("l"), small}, s.work);
    for (auto _ : state) {
        QFile::remove(out);
        QElapsedTimer t;
        t.start();
        const bool ok =
            jlha ? run(QStringLiteral("jlha"), QStringList{QStringLiteral("c"), out} + s.names, s.source)
                 : run(QStringLiteral("7z"),
                       QStringList{QStringLiteral("a"), QStringLiteral("-tzip"), QStringLiteral("-bd"), out} + s.names,
                       s.source);
        state.SetIterationTime(std::max(0.0, t.nsecsElapsed() / 1e9 - start));
        if (!ok) state.SkipWithError("the reference tool failed");
    }
    state.SetLabel(jlha ? "jlha" : "7z zip (no independent LHA compressor)");
    state.counters["archive_bytes"] = static_cast<double>(QFileInfo(out).size());
    state.counters["start_ms"] = start * 1e3;
    state.SetBytesProcessed(state.iterations() * s.bytes);
}
BENCHMARK(BM_ReferenceCompress)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

// The reference extraction: lhasa on the set's archive, its start taken off.
void BM_ReferenceLhasaExtract(benchmark::State& state)
{
    Setup& s = setup();
    // The set's one piece is its whole archive.
    const QString archive = s.work + QStringLiteral("/Zk_Kl_Bk.lzh");
    QFile::remove(archive);
    if (!ensureSet(s) || !QFile::copy(s.medium + QStringLiteral("/Zk_Kl_Bk.000"), archive)) {
        state.SkipWithError("no set to extract");
        return;
    }
    const QString out = s.work + QStringLiteral("/lhasa-out");
    const double start = startSeconds(QStringLiteral("lhasa"), {QStringLiteral("l"), archive}, s.work);
    for (auto _ : state) {
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        QElapsedTimer t;
        t.start();
        const bool ok = run(QStringLiteral("lhasa"), {QStringLiteral("xqw=") + out, archive}, s.work);
        state.SetIterationTime(std::max(0.0, t.nsecsElapsed() / 1e9 - start));
        if (!ok) state.SkipWithError("lhasa failed");
    }
    state.counters["start_ms"] = start * 1e3;
    state.SetBytesProcessed(state.iterations() * s.bytes);
}
BENCHMARK(BM_ReferenceLhasaExtract)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return benchratio::Run(argc, argv,
                           {{"BM_BackupRun", "BM_ReferenceCompress"}, {"BM_RestoreRun", "BM_ReferenceLhasaExtract"}});
}
