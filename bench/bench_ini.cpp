// Settings-file reads and writes on a file the size of a grown grid-layout file:
// 300 sections of 40 keys.

#include "platform/ini/ini.h"
#include "platform/text/cp932.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QString makeFile(const QTemporaryDir& dir)
{
    QByteArray data;
    for (int s = 0; s < 300; ++s) {
        data += text::toCp932(QStringLiteral("[kl_%1]\r\n").arg(s));
        for (int k = 0; k < 40; ++k) data += text::toCp932(QStringLiteral("列%1=%2\r\n").arg(k).arg(k * 37));
    }
    const QString path = dir.path() + QStringLiteral("/ZkKelst.ini");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(data);
    return path;
}

}  // namespace

// A window reading its keys from a file that has not changed.
static void BM_ReadCachedKey(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = makeFile(dir);
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ini::readString(path, QStringLiteral("KL_%1").arg(i % 300), QStringLiteral("列%1").arg(i % 40)));
        ++i;
    }
}
BENCHMARK(BM_ReadCachedKey);

// One key written, then read back (parses the rewritten file).
static void BM_WriteThenRead(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = makeFile(dir);
    int i = 0;
    for (auto _ : state) {
        ini::writeString(path, QStringLiteral("kl_150"), QStringLiteral("列7"), QString::number(i++));
        benchmark::DoNotOptimize(ini::readString(path, QStringLiteral("kl_150"), QStringLiteral("列7")));
    }
}
BENCHMARK(BM_WriteThenRead);

BENCHMARK_MAIN();
