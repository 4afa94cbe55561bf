// A whole-file write through a temporary file beside its target (fs::writeFileReplacing:
// the temporary's name written down, the file filled, then renamed over the target,
// its name forgotten), in a data folder of 30, 300 and 3,000 files, with the record
// folder set as the program sets it. The cost of one write should not depend on how
// many files stand beside its target.
//
// Reference: the same write done plainly on the same folders: a temporary file
// beside the target made, filled and renamed over the target. The runs of the two
// are interleaved.

#include "bench_ratio.h"

#include "platform/fs/files.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

// The folders of the benchmark, one for each count of files, built once, and the
// record folder beside them.
std::unique_ptr<QTemporaryDir> gDir;

QString Folder(int files)
{
    static std::map<int, QString> made;
    if (!gDir) gDir = std::make_unique<QTemporaryDir>();
    if (auto it = made.find(files); it != made.end()) return it->second;
    const QString folder = gDir->path() + QStringLiteral("/DATA%1").arg(files);
    QDir().mkpath(folder);
    // A data folder's files: six per municipality, and the settings file written.
    static const char* const kinds[] = {"h", "m", "s", "k", "d", "8"};
    for (int i = 0; i < files; ++i) {
        QFile f(folder + QStringLiteral("/kl_%1_%2.MDB").arg(i / 6 + 1, 3, 10, QLatin1Char('0')).arg(kinds[i % 6]));
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(64, 'x'));
    }
    made[files] = folder;
    return folder;
}

// What each write writes: a settings file of a few kilobytes.
QByteArray Contents(int i)
{
    QByteArray out = "[kl_001_h.MDB]\r\nVer=" + QByteArray::number(i) + "\r\n";
    while (out.size() < 4096) out += "Column" + QByteArray::number(out.size()) + "=120\r\n";
    return out;
}

void BM_WriteThroughTemporary(benchmark::State& state)
{
    const QString folder = Folder(int(state.range(0)));
    const QString records = gDir->path() + QStringLiteral("/records");
    fs::setTemporaryRecordFolder([records] { return records; });
    const QString target = folder + QStringLiteral("/Kelst.ini");
    int i = 0;
    for (auto _ : state)
        if (!fs::writeFileReplacing(target, Contents(i++))) state.SkipWithError("write failed");
    fs::setTemporaryRecordFolder({});
    if (!fs::writtenDownNames().isEmpty() ||
        QDir(folder).entryList(QDir::Files | QDir::Hidden).size() != state.range(0) + 1)
        state.SkipWithError("something was left beside the target");
}
BENCHMARK(BM_WriteThroughTemporary)->Arg(30)->Arg(300)->Arg(3000)->Repetitions(9);

void BM_PlainWriteAndRename(benchmark::State& state)
{
    const QString folder = Folder(int(state.range(0)));
    const QString target = folder + QStringLiteral("/Kelst.ini");
    const QByteArray to = QFile::encodeName(target);
    int i = 0;
    for (auto _ : state) {
        const QString temporary = folder + QStringLiteral("/.Kelst.ini.%1").arg(i % 1000, 6, 10, QLatin1Char('0'));
        QFile f(temporary);
        const QByteArray bytes = Contents(i++);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly) || f.write(bytes) != bytes.size() || !f.flush())
            state.SkipWithError("write failed");
        f.close();
        if (std::rename(QFile::encodeName(temporary).constData(), to.constData()) != 0)
            state.SkipWithError("rename failed");
    }
}
BENCHMARK(BM_PlainWriteAndRename)->Arg(30)->Arg(300)->Arg(3000)->Repetitions(9);

}  // namespace

int main(int argc, char** argv)
{
    // The runs of the benchmarks interleaved, so that a stretch of load falls on both
    // sides of a ratio; a flag on the command line still decides.
    std::vector<char*> args(argv, argv + argc);
    static char interleaved[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleaved);
    int count = int(args.size());
    const int rc = benchratio::Run(count, args.data(),
                                   {{"BM_WriteThroughTemporary/3000", "BM_WriteThroughTemporary/30"},
                                    {"BM_WriteThroughTemporary/300", "BM_WriteThroughTemporary/30"},
                                    {"BM_WriteThroughTemporary/30", "BM_PlainWriteAndRename/30"},
                                    {"BM_WriteThroughTemporary/3000", "BM_PlainWriteAndRename/3000"},
                                    {"BM_PlainWriteAndRename/3000", "BM_PlainWriteAndRename/30"}});
    gDir.reset();
    return rc;
}
