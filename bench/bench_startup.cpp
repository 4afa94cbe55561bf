// Starting the program on an application folder: what main does before the event
// loop (the shipped resources seeded, the folders prepared, the masters installed
// and brought to their layouts, the frame and the data-file list shown), then the
// frame closed again.
//
// Reference: a later start on the same folder. The first start on an empty folder
// copies and builds everything; every start after it finds each file current, so
// the second start should take no longer than the third.
//
// Each timed start is preceded, untimed, by the starts before it on a fresh folder.
// After the run the files each start wrote are listed (BM_WhatEachStartWrites).
//
// A later start whose record of temporary files holds as many names as it keeps
// (500), all in folders of a medium taken out, is measured against a later start
// with an empty record (the same files written just before it, outside the record): the names cannot be settled while their medium is away, and
// looking at them should cost the start next to nothing. The two run 15 times each,
// their runs interleaved: a start is short against what the machine's other work
// does to it.

#include "bench_ratio.h"
#include "kelst_build_paths.h"

#include "common/app_folder.h"
#include "common/runtime_state.h"
#include "common/work_records.h"
#include "platform/ui/message.h"
#include "program_windows.h"
#include "shell/MDI.h"
#include "shell/kelst_startup.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

void Start()
{
    app::SeedFromResources();
    app::SeedFromResources(QStringLiteral(KELST_GENERATED_RESOURCE_DIR));
    kelst::ResetState();
    MDI::SetCommandLine(QString());
    kelst::Main();
    if (MDI* frame = MDI::instance()) {
        frame->SetDispCloseMsg(false);
        frame->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// A fresh application folder with `before` starts already made on it.
std::unique_ptr<QTemporaryDir> Prepared(int before)
{
    auto dir = std::make_unique<QTemporaryDir>();
    app::SetFolder(dir->path());
    for (int i = 0; i < before; ++i) Start();
    return dir;
}

void TimedStart(benchmark::State& state, int before)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto dir = Prepared(before);
        state.ResumeTiming();
        Start();
        state.PauseTiming();
        dir.reset();
        state.ResumeTiming();
    }
}

void BM_FirstStart(benchmark::State& state) { TimedStart(state, 0); }
BENCHMARK(BM_FirstStart)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

void BM_SecondStart(benchmark::State& state) { TimedStart(state, 1); }
BENCHMARK(BM_SecondStart)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

void BM_LaterStart(benchmark::State& state) { TimedStart(state, 2); }
BENCHMARK(BM_LaterStart)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

// The record as runs cut off while writing onto a medium leave it once the medium is
// gone: 20 lists of 25 names each, in four folders of the medium. For the reference
// the same files are written where the record is not (intoRecord false): the disk
// has the same writes to carry out under either start.
void WriteNamesOfAGoneMedium(const QString& appFolder, bool intoRecord)
{
    const QString records = intoRecord ? kelst::work::RecordFolder() : appFolder + QStringLiteral("/notes");
    QDir().mkpath(records);
    const QString medium = appFolder + QStringLiteral("/media/USB_DISK");
    for (int list = 0; list < 20; ++list) {
        QFile f(records + QStringLiteral("/temporaries-gone%1.txt").arg(list, 4, 10, QLatin1Char('0')));
        f.open(QIODevice::WriteOnly);
        for (int n = 0; n < 25; ++n) {
            const int i = list * 25 + n;
            f.write(QStringLiteral("%1/DATA/%2/.kl_%3_h.MDB.%4\n")
                        .arg(medium)
                        .arg(i % 4 + 1, 4, 10, QLatin1Char('0'))
                        .arg(i % 300 + 1, 3, 10, QLatin1Char('0'))
                        .arg(i, 6, 36, QLatin1Char('0'))
                        .toUtf8());
        }
    }
}

// The names the record holds, over all its lists.
int KeptNames()
{
    const QDir records(kelst::work::RecordFolder());
    int names = 0;
    for (const QString& list : records.entryList({QStringLiteral("temporaries-*.txt")}, QDir::Files)) {
        QFile f(records.filePath(list));
        if (f.open(QIODevice::ReadOnly)) names += int(f.readAll().count('\n'));
    }
    return names;
}

void LaterStartBeside(benchmark::State& state, bool intoRecord)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto dir = Prepared(2);
        WriteNamesOfAGoneMedium(dir->path(), intoRecord);
        state.ResumeTiming();
        Start();
        state.PauseTiming();
        if (KeptNames() != (intoRecord ? 500 : 0)) state.SkipWithError("the record is not what the start was given");
        dir.reset();
        state.ResumeTiming();
    }
}

void BM_LaterStartWithNamesOfAGoneMedium(benchmark::State& state) { LaterStartBeside(state, true); }
BENCHMARK(BM_LaterStartWithNamesOfAGoneMedium)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(15);

void BM_LaterStartWithAnEmptyRecord(benchmark::State& state) { LaterStartBeside(state, false); }
BENCHMARK(BM_LaterStartWithAnEmptyRecord)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(15);

// Modification times of every file under the folder.
std::map<QString, QDateTime> Times(const QString& folder)
{
    std::map<QString, QDateTime> out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        out[f.mid(folder.size() + 1)] = QFileInfo(f).lastModified();
    }
    return out;
}

// Not timed: the files that the second and third starts write, printed.
void BM_WhatEachStartWrites(benchmark::State& state)
{
    for (auto _ : state) {
        auto dir = Prepared(1);
        for (int start = 2; start <= 3; ++start) {
            const auto before = Times(dir->path());
            Start();
            int written = 0;
            for (const auto& [name, time] : Times(dir->path())) {
                const auto it = before.find(name);
                if (it != before.end() && it->second == time) continue;
                std::printf("start %d writes %s\n", start, qPrintable(name));
                ++written;
            }
            state.counters[start == 2 ? "second_writes" : "third_writes"] = written;
        }
    }
}
BENCHMARK(BM_WhatEachStartWrites)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // Message boxes are answered by their defaults instead of waiting for a user,
    // and listed: a start that asks anything is not the start measured.
    ui::script::enable();
    // As the program's own start does: every temporary file is written down first,
    // and the start settles the record.
    kelst::work::RecordTemporaries(true);
    app::RegisterProgramWindows();
    // The runs of the benchmarks interleaved, so that a stretch of load falls on both
    // sides of a ratio; a flag on the command line still decides.
    std::vector<char*> args(argv, argv + argc);
    static char interleaved[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleaved);
    int count = int(args.size());
    const int rc = benchratio::Run(count, args.data(),
                                   {{"BM_SecondStart", "BM_LaterStart"},
                                    {"BM_FirstStart", "BM_LaterStart"},
                                    {"BM_LaterStartWithNamesOfAGoneMedium", "BM_LaterStartWithAnEmptyRecord"}});
    std::map<QString, int> shown;
    for (const QString& prompt : ui::script::prompts()) ++shown[prompt];
    for (const auto& [prompt, times] : shown)
        std::printf("message shown %d times: %s\n", times,
                    qPrintable(QString(prompt).replace(QStringLiteral("\r\n"), QStringLiteral(" "))));
    return rc;
}
