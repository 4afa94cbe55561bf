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

#include "bench_ratio.h"
#include "kelst_build_paths.h"

#include "common/app_folder.h"
#include "common/runtime_state.h"
#include "platform/ui/message.h"
#include "program_windows.h"
#include "shell/MDI.h"
#include "shell/kelst_startup.h"

#include <QApplication>
#include <QDateTime>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <memory>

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
    app::RegisterProgramWindows();
    const int rc =
        benchratio::Run(argc, argv, {{"BM_SecondStart", "BM_LaterStart"}, {"BM_FirstStart", "BM_LaterStart"}});
    std::map<QString, int> shown;
    for (const QString& prompt : ui::script::prompts()) ++shown[prompt];
    for (const auto& [prompt, times] : shown)
        std::printf("message shown %d times: %s\n", times,
                    qPrintable(QString(prompt).replace(QStringLiteral("\r\n"), QStringLiteral(" "))));
    return rc;
}
