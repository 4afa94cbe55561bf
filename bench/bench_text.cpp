// Code page 932 conversion over texts the size of an exchange-file record.
//
// Reference: Qt's own converter for the code page (QStringEncoder and
// QStringDecoder for "windows-31j") doing the same work: the byte length taken
// from the encoded bytes, and the round trip.

#include "bench_ratio.h"

#include "platform/text/cp932.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

const QString& record()
{
    static const QString r = QString::fromUtf8("東京都千代田区霞が関１丁目ｱｲｳ123|標準宅地|").repeated(20);
    return r;
}

void BM_ByteLengthMixed(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(text::byteLength(record()));
}
BENCHMARK(BM_ByteLengthMixed);

void BM_ByteLengthDirect(benchmark::State& state)
{
    QStringEncoder encoder("windows-31j");
    for (auto _ : state) {
        const QByteArray bytes = encoder.encode(record());
        benchmark::DoNotOptimize(bytes.size());
    }
}
BENCHMARK(BM_ByteLengthDirect);

void BM_RoundTrip(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(text::fromCp932(text::toCp932(record())));
}
BENCHMARK(BM_RoundTrip);

void BM_RoundTripDirect(benchmark::State& state)
{
    QStringEncoder encoder("windows-31j");
    QStringDecoder decoder("windows-31j");
    for (auto _ : state) {
        const QByteArray bytes = encoder.encode(record());
        const QString back = decoder.decode(bytes);
        benchmark::DoNotOptimize(back.size());
    }
}
BENCHMARK(BM_RoundTripDirect);

}  // namespace

int main(int argc, char** argv)
{
    return benchratio::Run(argc, argv,
                           {{"BM_ByteLengthMixed", "BM_ByteLengthDirect"}, {"BM_RoundTrip", "BM_RoundTripDirect"}});
}
