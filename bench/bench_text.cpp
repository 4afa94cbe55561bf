// Code page 932 conversion over texts the size of an exchange-file record.

#include "platform/text/cp932.h"

#include <benchmark/benchmark.h>

static void BM_ByteLengthMixed(benchmark::State& state)
{
    const QString record = QString::fromUtf8("東京都千代田区霞が関１丁目ｱｲｳ123|標準宅地|").repeated(20);
    for (auto _ : state) benchmark::DoNotOptimize(text::byteLength(record));
}
BENCHMARK(BM_ByteLengthMixed);

static void BM_RoundTrip(benchmark::State& state)
{
    const QString record = QString::fromUtf8("東京都千代田区霞が関１丁目ｱｲｳ123|標準宅地|").repeated(20);
    for (auto _ : state) benchmark::DoNotOptimize(text::fromCp932(text::toCp932(record)));
}
BENCHMARK(BM_RoundTrip);

BENCHMARK_MAIN();
