// The old-layout reader (exchange::old_layout::Reader: values cut where they stand in
// a buffered read, each line's bytes checked for UTF-8 as they pass) over a site file
// of 2,000 records of 139 values, texts of code page 932 and numbers.
//
// Reference: the same work done plainly on the whole file: read at once, each line
// checked for UTF-8 (textio::firstUtf8Line), cut at its commas and line ends (a
// quoted value up to its closing quote) and each value decoded from code page 932.

#include "bench_ratio.h"

#include "common/text_code_page.h"
#include "exchange/old_layout.h"
#include "platform/text/cp932.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

std::unique_ptr<QTemporaryDir> gDir;
constexpr int kRecords = 2000;
constexpr int kValues = 139;

QString File()
{
    static QString made;
    if (!made.isEmpty()) return made;
    gDir = std::make_unique<QTemporaryDir>();
    made = gDir->path() + QStringLiteral("/site.csv");
    const QByteArray town = text::toCp932(QStringLiteral("\"東牟婁郡那智勝浦町\""));
    QByteArray all;
    for (int r = 0; r < kRecords; ++r) {
        for (int v = 0; v < kValues; ++v) {
            if (v) all += ',';
            all += v % 3 == 0 ? town : QByteArray::number(123456789 + r * kValues + v);
        }
        all += "\r\n";
    }
    QFile f(made);
    f.open(QIODevice::WriteOnly);
    f.write(all);
    return made;
}

void BM_OldLayoutReader(benchmark::State& state)
{
    const QString file = File();
    for (auto _ : state) {
        exchange::old_layout::Reader r;
        if (!r.Open(file)) state.SkipWithError("open failed");
        qsizetype n = 0;
        while (!r.AtEnd()) {
            benchmark::DoNotOptimize(r.Next());
            ++n;
        }
        if (n != qsizetype(kRecords) * kValues) state.SkipWithError("values lost");
    }
}
BENCHMARK(BM_OldLayoutReader)->Repetitions(7)->Unit(benchmark::kMillisecond);

void BM_PlainWholeFileRead(benchmark::State& state)
{
    const QString file = File();
    for (auto _ : state) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) state.SkipWithError("open failed");
        const QByteArray all = f.readAll();
        if (textio::firstUtf8Line(all) != 0) state.SkipWithError("taken for UTF-8");
        qsizetype n = 0;
        qsizetype at = 0;
        while (at < all.size()) {
            qsizetype end;
            QByteArrayView value;
            if (all[at] == '"') {
                const qsizetype close = all.indexOf('"', at + 1);
                value = QByteArrayView(all).sliced(at + 1, close - at - 1);
                end = close + 1;
            } else {
                end = at;
                while (end < all.size() && all[end] != ',' && all[end] != '\r' && all[end] != '\n') ++end;
                value = QByteArrayView(all).sliced(at, end - at);
            }
            benchmark::DoNotOptimize(text::fromCp932(value));
            ++n;
            if (end < all.size() && all[end] == '\r' && end + 1 < all.size() && all[end + 1] == '\n') ++end;
            at = end + 1;
        }
        if (n != qsizetype(kRecords) * kValues) state.SkipWithError("values lost");
    }
}
BENCHMARK(BM_PlainWholeFileRead)->Repetitions(7)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    static char interleaved[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleaved);
    int count = int(args.size());
    const int rc = benchratio::Run(count, args.data(), {{"BM_OldLayoutReader", "BM_PlainWholeFileRead"}});
    gDir.reset();
    return rc;
}
