// Reading and splitting a 50,000-line exchange-style file ("|" delimited, quoted
// code page 932 texts and plain numbers), writing one, and reading the same rows as
// CSV.

#include "common/cls_csv_reader.h"
#include "common/cls_text_file.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <vector>

namespace {

constexpr int kLines = 50000;
constexpr int kFieldsPerLine = 60;

// One value of field f in line n: texts of several kinds and numbers.
vb::Variant fieldValue(int n, int f)
{
    switch (f % 6) {
    case 0: return vb::Variant(std::int32_t(n));
    case 1: return vb::Variant(QStringLiteral("東京都千代田区霞が関%1丁目").arg(n % 9 + 1));
    case 2: return vb::Variant(QStringLiteral("ｼﾞｭｳﾀｸﾁ %1-%2").arg(n).arg(f));
    case 3: return vb::Variant(125000.5 + n);
    case 4: return vb::Variant(QStringLiteral("第一種住居地域|“準防火”，"));
    default: return vb::Variant(QString());
    }
}

// The values of 97 different lines, used in turn, so that building values does
// not weigh in the writing figure.
const std::vector<std::vector<vb::Variant>>& rows()
{
    static const std::vector<std::vector<vb::Variant>> table = [] {
        std::vector<std::vector<vb::Variant>> t(97);
        for (int n = 0; n < 97; ++n)
            for (int f = 0; f < kFieldsPerLine; ++f) t[static_cast<std::size_t>(n)].push_back(fieldValue(n, f));
        return t;
    }();
    return table;
}

void writeFile(const QString& path, const QString& delimiter)
{
    ClsTextFile tf;
    if (!tf.WriteOpenText(path, true)) throw std::runtime_error("cannot write the bench file");
    for (int n = 0; n < kLines; ++n) {
        const auto& row = rows()[static_cast<std::size_t>(n % 97)];
        for (int f = 0; f < kFieldsPerLine; ++f)
            tf.FileWriteNonObjEx(row[static_cast<std::size_t>(f)], f == kFieldsPerLine - 1, delimiter);
    }
    tf.CloseText();
}

struct BenchFiles {
    QTemporaryDir dir;
    QString exchange = dir.filePath(QStringLiteral("013_h.txt"));
    QString csv = dir.filePath(QStringLiteral("import.csv"));
    BenchFiles()
    {
        writeFile(exchange, QStringLiteral("|"));
        writeFile(csv, QStringLiteral(","));
    }
};

BenchFiles& files()
{
    static BenchFiles f;
    return f;
}

void BM_ReadAndSplitExchangeFile(benchmark::State& state)
{
    const QString path = files().exchange;
    for (auto _ : state) {
        ClsTextFile tf;
        tf.ReadOpenText(path);
        qint64 chars = 0;
        int lines = 0;
        while (tf.FileReadExNonObj(false, QStringLiteral("|")) == 0) {
            ++lines;
            for (std::int32_t i = 1; i <= tf.ColCnt(); ++i) chars += tf.COLDATA(i).stringRef().size();
        }
        tf.CloseText();
        if (lines != kLines) state.SkipWithError("wrong line count");
        benchmark::DoNotOptimize(chars);
    }
    state.SetItemsProcessed(state.iterations() * kLines);
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}
BENCHMARK(BM_ReadAndSplitExchangeFile)->Unit(benchmark::kMillisecond);

void BM_WriteExchangeFile(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    rows();
    for (auto _ : state) writeFile(path, QStringLiteral("|"));
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_WriteExchangeFile)->Unit(benchmark::kMillisecond);

void BM_CsvReadToEnd(benchmark::State& state)
{
    const QString path = files().csv;
    for (auto _ : state) {
        ClsCsvReader r;
        r.OpenStream(path);
        const auto records = r.ReadToEnd();
        if (records.size() != kLines + 1) state.SkipWithError("wrong record count");
        benchmark::DoNotOptimize(records.data());
    }
    state.SetItemsProcessed(state.iterations() * kLines);
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}
BENCHMARK(BM_CsvReadToEnd)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
