// Reading and splitting a 50,000-line exchange-style file ("|" delimited, quoted
// code page 932 texts and plain numbers), writing one, and reading the same rows as
// CSV.
//
// Reference: the same work done with plain file I/O: the whole file read at once,
// decoded with QStringDecoder ("windows-31j"), cut into lines and into fields at the
// delimiter outside quotes (the CSV rows kept, as the reader keeps them); and the
// same lines built as texts (numbers by std::to_chars), encoded with
// QStringEncoder and written through one QFile in blocks, the file checked byte for
// byte against the program's.

#include "bench_plain_text.h"
#include "bench_ratio.h"

#include "common/cls_csv_reader.h"
#include "common/cls_text_file.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <charconv>
#include <utility>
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

// The lines of a file read directly, each cut into its fields: quotes open and
// close a run, the delimiter cuts outside runs. Calls take(fields) for every line.
template <class Take>
int readDirect(const QString& path, QChar delimiter, Take take)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QString text = QStringDecoder("windows-31j").decode(f.readAll());
    int lines = 0;
    QStringList fields;
    qsizetype p = 0;
    const qsizetype n = text.size();
    while (p < n) {
        qsizetype end = text.indexOf(u'\n', p);
        if (end < 0) end = n;
        qsizetype stop = end > p && text[end - 1] == u'\r' ? end - 1 : end;
        fields.clear();
        QString current;
        bool inRun = false;
        for (qsizetype i = p; i < stop; ++i) {
            const QChar c = text[i];
            if (c == u'"' && (!inRun || i + 1 == stop || text[i + 1] == delimiter)) inRun = !inRun;
            else if (c == delimiter && !inRun) fields << std::exchange(current, QString());
            else current += c;
        }
        fields << current;
        take(fields);
        ++lines;
        p = end + 1;
    }
    return lines;
}

void BM_ReadAndSplitDirect(benchmark::State& state)
{
    const QString path = files().exchange;
    for (auto _ : state) {
        qint64 chars = 0;
        const int lines = readDirect(path, u'|', [&](const QStringList& fields) {
            for (const QString& f : fields) chars += f.size();
        });
        if (lines != kLines) state.SkipWithError("wrong line count");
        benchmark::DoNotOptimize(chars);
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_ReadAndSplitDirect)->Unit(benchmark::kMillisecond);

void BM_WriteExchangeFile(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    rows();
    for (auto _ : state) writeFile(path, QStringLiteral("|"));
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_WriteExchangeFile)->Unit(benchmark::kMillisecond);

// A value of the reference's rows: a text, a whole number or a double.
struct PlainValue {
    enum { Text, Whole, Double } kind;
    QString text;
    double number = 0;
};

// The same rows as plain values, made once like the program's.
const std::vector<std::vector<PlainValue>>& plainRows()
{
    static const std::vector<std::vector<PlainValue>> table = [] {
        std::vector<std::vector<PlainValue>> t;
        for (const auto& row : rows()) {
            std::vector<PlainValue> r;
            for (const vb::Variant& v : row) {
                if (v.isString()) r.push_back({PlainValue::Text, v.stringRef(), 0});
                else if (v.type() == vb::VarType::Long) r.push_back({PlainValue::Whole, {}, v.numberValue()});
                else r.push_back({PlainValue::Double, {}, v.numberValue()});
            }
            t.push_back(std::move(r));
        }
        return t;
    }();
    return table;
}

void BM_WriteDirect(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    plainRows();
    for (auto _ : state) {
        benchtext::Writer file(path);
        QString& line = file.block();
        for (int n = 0; n < kLines; ++n) {
            const auto& row = plainRows()[static_cast<std::size_t>(n % 97)];
            for (int fi = 0; fi < kFieldsPerLine; ++fi) {
                const PlainValue& v = row[static_cast<std::size_t>(fi)];
                if (fi > 0) line += u'|';
                if (v.kind == PlainValue::Text) {
                    QStringView t = v.text;
                    while (!t.isEmpty() && t.back() == u' ') t.chop(1);
                    line += u'"';
                    qsizetype from = 0;
                    for (qsizetype i = 0; i < t.size(); ++i) {
                        const char16_t c = t[i].unicode();
                        if (c != u'\r' && c != u'\n' && c != u'\t') continue;
                        line += t.sliced(from, i - from);
                        from = i + 1;
                    }
                    line += t.sliced(from);
                    line += u'"';
                } else if (v.kind == PlainValue::Whole) {
                    char digits[24];
                    const char* end =
                        std::to_chars(digits, digits + sizeof digits, static_cast<long long>(v.number)).ptr;
                    line += QLatin1StringView(digits, end - digits);
                } else {
                    benchtext::appendNumber(line, v.number);
                }
            }
            line += QStringLiteral("\r\n");
            file.lineDone();
        }
        file.close();
    }
    // The program's file of the same lines.
    if (!benchtext::sameBytes(path, files().exchange))
        state.SkipWithError("the reference's file differs from the program's");
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_WriteDirect)->Unit(benchmark::kMillisecond);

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

void BM_CsvReadDirect(benchmark::State& state)
{
    const QString path = files().csv;
    for (auto _ : state) {
        std::vector<QStringList> records;
        readDirect(path, u',', [&](const QStringList& fields) { records.push_back(fields); });
        if (records.size() != kLines) state.SkipWithError("wrong record count");
        benchmark::DoNotOptimize(records.data());
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_CsvReadDirect)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return benchratio::Run(argc, argv,
                           {{"BM_ReadAndSplitExchangeFile", "BM_ReadAndSplitDirect"},
                            {"BM_WriteExchangeFile", "BM_WriteDirect"},
                            {"BM_CsvReadToEnd", "BM_CsvReadDirect"}});
}
