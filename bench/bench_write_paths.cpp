// Every path by which the program writes a file through a temporary beside it, in a
// data folder of 30 and 3,000 files, with the record folder set as the program sets
// it; each against the same write done plainly in the same folder, and against
// itself in the folder of 30. The cost of a write should not depend on how many
// files stand beside its target.
//
//   GeneralWrite    fs::writeFileReplacing over a file that stands
//   FirstWrite      fs::writeFileReplacing of a name not there yet (the backup's
//                   list), removed again after each write
//   DatabaseWriter  fs::nameTemporaryFor, the file filled by its writer (a plain
//                   write here, in place of the engine's), fs::replaceFile (the
//                   upgrade, the memo save, the list rebuild, the group import, the
//                   workbook, the database copy)
//   SettingsWrite   ini::writeString of one key of a settings file of 4 KiB
//   TrashAnswer     fs::replacedOldFor of a file a trash of the benchmark's own
//                   takes: what a writer asks before it replaces a file
//
// References, the same steps done plainly: a temporary made beside the target,
// filled, put on the disk (fsync), renamed over the target and the rename put on
// the disk (fsync of the folder), as the program's own writes do. PlainFirstWrite
// does the same to a new name and removes it; PlainSettingsWrite reads the file,
// changes the line and writes it so. PlainNoSync leaves out the two syncs: against
// it GeneralWrite shows what putting a user's save on the disk costs (run with
// TMPDIR on a disk, not in memory, where a sync costs nothing).
//
// Writes of 4 KiB, a settings file's size, the same bytes on both sides of a ratio,
// built before the timing. The runs are interleaved. bench/README.md gives the
// figures and what sets the floor of each ratio.

#include "bench_ratio.h"

#include "platform/fs/files.h"
#include "platform/fs/trash_trial.h"
#include "platform/ini/ini.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

std::unique_ptr<QTemporaryDir> gDir;

// The folders of the benchmark, one for each count of files, built once.
QString Folder(int files)
{
    static std::map<int, QString> made;
    if (!gDir) gDir = std::make_unique<QTemporaryDir>();
    if (auto it = made.find(files); it != made.end()) return it->second;
    const QString folder = gDir->path() + QStringLiteral("/DATA%1").arg(files);
    QDir().mkpath(folder);
    // A data folder's files: six per municipality.
    static const char* const kinds[] = {"h", "m", "s", "k", "d", "8"};
    for (int i = 0; i < files; ++i) {
        QFile f(folder + QStringLiteral("/kl_%1_%2.MDB").arg(i / 6 + 1, 3, 10, QLatin1Char('0')).arg(kinds[i % 6]));
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(64, 'x'));
    }
    made[files] = folder;
    return folder;
}

// A settings file of 4 KiB, the i-th version of it, from a few built once: made
// inside the timed loop, the content would cost each side of a ratio more than a
// write does (about 500,000 instructions, ten times the program's own work beside a
// plain write) and hide what a path costs.
const QByteArray& Contents(int i)
{
    static const std::vector<QByteArray> versions = [] {
        std::vector<QByteArray> out;
        for (int v = 0; v < 16; ++v) {
            QByteArray bytes = "[kl_001_h.MDB]\r\nVer=" + QByteArray::number(v) + "\r\n";
            while (bytes.size() < 4096) bytes += "Column" + QByteArray::number(bytes.size()) + "=120\r\n";
            out.push_back(bytes);
        }
        return out;
    }();
    return versions[std::size_t(i) % versions.size()];
}

// Sets the record folder for a run of the program's writes.
struct Records {
    Records()
    {
        const QString records = gDir->path() + QStringLiteral("/records");
        fs::setTemporaryRecordFolder([records] { return records; });
    }
    ~Records() { fs::setTemporaryRecordFolder({}); }
};

// No temporary left in the folder (the benchmarks share it), no name written down.
void Check(benchmark::State& state, const QString& folder)
{
    if (!fs::writtenDownNames().isEmpty() ||
        !QDir(folder).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden).isEmpty())
        state.SkipWithError("something was left beside the target");
}

void BM_GeneralWrite(benchmark::State& state)
{
    const QString folder = Folder(int(state.range(0)));
    Records records;
    const QString target = folder + QStringLiteral("/Kelst.ini");
    int i = 0;
    for (auto _ : state)
        if (!fs::writeFileReplacing(target, Contents(i++))) state.SkipWithError("write failed");
    Check(state, folder);
}
BENCHMARK(BM_GeneralWrite)->Arg(30)->Arg(3000)->Repetitions(7);

void BM_FirstWrite(benchmark::State& state)
{
    const QString folder = Folder(int(state.range(0)));
    Records records;
    const QString target = folder + QStringLiteral("/Zk_Kl_Bk.LST");
    int i = 0;
    for (auto _ : state) {
        if (!fs::writeFileReplacing(target, Contents(i++))) state.SkipWithError("write failed");
        if (!QFile::remove(target)) state.SkipWithError("remove failed");
    }
    Check(state, folder);
}
BENCHMARK(BM_FirstWrite)->Arg(30)->Arg(3000)->Repetitions(7);

void BM_DatabaseWriter(benchmark::State& state)
{
    const QString folder = Folder(int(state.range(0)));
    Records records;
    const QString target = folder + QStringLiteral("/kl_001_K.MDB");
    int i = 0;
    for (auto _ : state) {
        const QString building = fs::nameTemporaryFor(target);
        QFile f(building);
        const QByteArray& bytes = Contents(i++);
        if (building.isEmpty() || !f.open(QIODevice::WriteOnly | QIODevice::NewOnly) || f.write(bytes) != bytes.size())
            state.SkipWithError("write failed");
        f.close();
        if (!fs::replaceFile(building, target)) state.SkipWithError("replace failed");
    }
    Check(state, folder);
}
BENCHMARK(BM_DatabaseWriter)->Arg(30)->Arg(3000)->Repetitions(7);

void BM_SettingsWrite(benchmark::State& state)
{
    const QString folder = Folder(int(state.range(0)));
    Records records;
    const QString target = folder + QStringLiteral("/Columns.ini");
    {
        QFile f(target);
        f.open(QIODevice::WriteOnly);
        f.write(Contents(0));
    }
    int i = 0;
    for (auto _ : state)
        if (!ini::writeString(target, QStringLiteral("kl_001_h.MDB"), QStringLiteral("Ver"), QString::number(++i)))
            state.SkipWithError("write failed");
    Check(state, folder);
}
BENCHMARK(BM_SettingsWrite)->Arg(30)->Arg(3000)->Repetitions(7);

// What a writer asks before it replaces a file (fs::replacedOldFor: does the trash
// take the old file?) with a trash of the benchmark's own that takes it: the trash is
// tried by moving a small file of its own in and out, once for the folder in a run.
void BM_TrashAnswer(benchmark::State& state)
{
    const QString folder = Folder(int(state.range(0)));
    Records records;
    const QByteArray home = qgetenv("HOME"), data = qgetenv("XDG_DATA_HOME");
    const QString own = gDir->path() + QStringLiteral("/home");
    QDir().mkpath(own + QStringLiteral("/data"));
    qputenv("HOME", own.toLocal8Bit());
    qputenv("XDG_DATA_HOME", (own + QStringLiteral("/data")).toLocal8Bit());
    const QString target = folder + QStringLiteral("/kl_001_h.MDB");
    for (auto _ : state)
        if (fs::replacedOldFor(target) != fs::Replaced::ToTrash) state.SkipWithError("the trash did not take it");
    qputenv("HOME", home);
    if (data.isEmpty()) qunsetenv("XDG_DATA_HOME");
    else qputenv("XDG_DATA_HOME", data);
    Check(state, folder);
}
BENCHMARK(BM_TrashAnswer)->Arg(30)->Arg(3000)->Repetitions(7);

// The plain write: made beside the target, filled, synced, renamed, the folder synced.
bool PlainWrite(const QString& folder, const QString& target, const QByteArray& bytes, int i, bool sync)
{
    const QByteArray temporary =
        QFile::encodeName(folder + QStringLiteral("/.plain.%1").arg(i % 1000, 6, 10, QLatin1Char('0')));
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    if (sync) ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    ok = ok && std::rename(temporary.constData(), QFile::encodeName(target).constData()) == 0;
    if (sync) {
        const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ok = dir >= 0 && ::fsync(dir) == 0 && ok;
        if (dir >= 0) ::close(dir);
    }
    return ok;
}

void BM_Plain(benchmark::State& state)
{
    const QString folder = Folder(int(state.range(0)));
    const QString target = folder + QStringLiteral("/Plain.ini");
    int i = 0;
    for (auto _ : state) {
        const bool ok = PlainWrite(folder, target, Contents(i), i, true);
        ++i;
        if (!ok) state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_Plain)->Arg(30)->Arg(3000)->Repetitions(7);

void BM_PlainNoSync(benchmark::State& state)
{
    const QString folder = Folder(int(state.range(0)));
    const QString target = folder + QStringLiteral("/Plain.ini");
    int i = 0;
    for (auto _ : state) {
        const bool ok = PlainWrite(folder, target, Contents(i), i, false);
        ++i;
        if (!ok) state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_PlainNoSync)->Arg(30)->Arg(3000)->Repetitions(7);

void BM_PlainFirstWrite(benchmark::State& state)
{
    const QString folder = Folder(int(state.range(0)));
    const QString target = folder + QStringLiteral("/Plain.LST");
    int i = 0;
    for (auto _ : state) {
        const bool ok = PlainWrite(folder, target, Contents(i), i, true);
        ++i;
        if (!ok || !QFile::remove(target)) state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_PlainFirstWrite)->Arg(30)->Arg(3000)->Repetitions(7);

void BM_PlainSettingsWrite(benchmark::State& state)
{
    const QString folder = Folder(int(state.range(0)));
    const QString target = folder + QStringLiteral("/PlainColumns.ini");
    {
        QFile f(target);
        f.open(QIODevice::WriteOnly);
        f.write(Contents(0));
    }
    int i = 0;
    for (auto _ : state) {
        QFile in(target);
        if (!in.open(QIODevice::ReadOnly)) state.SkipWithError("read failed");
        QByteArray bytes = in.readAll();
        in.close();
        const qsizetype at = bytes.indexOf("Ver=") + 4;
        bytes.replace(at, bytes.indexOf('\r', at) - at, QByteArray::number(++i));
        if (!PlainWrite(folder, target, bytes, i, true)) state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_PlainSettingsWrite)->Arg(30)->Arg(3000)->Repetitions(7);

}  // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    static char interleaved[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleaved);
    int count = int(args.size());
    Contents(0);
    const int rc = benchratio::Run(count, args.data(),
                                   {
                                       {"BM_GeneralWrite/3000", "BM_GeneralWrite/30"},
                                       {"BM_GeneralWrite/3000", "BM_Plain/3000"},
                                       {"BM_FirstWrite/3000", "BM_FirstWrite/30"},
                                       {"BM_FirstWrite/3000", "BM_PlainFirstWrite/3000"},
                                       {"BM_DatabaseWriter/3000", "BM_DatabaseWriter/30"},
                                       {"BM_DatabaseWriter/3000", "BM_Plain/3000"},
                                       {"BM_SettingsWrite/3000", "BM_SettingsWrite/30"},
                                       {"BM_SettingsWrite/3000", "BM_PlainSettingsWrite/3000"},
                                       {"BM_TrashAnswer/3000", "BM_TrashAnswer/30"},
                                       {"BM_TrashAnswer/3000", "BM_Plain/3000"},
                                       {"BM_Plain/3000", "BM_Plain/30"},
                                       {"BM_GeneralWrite/30", "BM_PlainNoSync/30"},
                                       {"BM_Plain/30", "BM_PlainNoSync/30"},
                                   });
    gDir.reset();
    return rc;
}
