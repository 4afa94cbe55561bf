// Settings-file reads and writes on a file the size of a grown grid-layout file:
// 300 sections of 40 keys.
//
// Reference: the same work done with plain file I/O and a hash: a cached read
// checks the file's time and size and looks the key up in sections parsed once; a
// write reads the file, replaces the key's line, writes a temporary file and moves
// it over the old one, and the read after it parses the new file again.

#include "bench_ratio.h"

#include "platform/ini/ini.h"
#include "platform/text/cp932.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <cstdio>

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

// A settings file parsed directly: sections and keys by their lower-case names.
using Sections = QHash<QString, QHash<QString, QString>>;

Sections parseDirect(const QString& path)
{
    QFile f(path);
    Sections out;
    if (!f.open(QIODevice::ReadOnly)) return out;
    const QString text = QStringDecoder("windows-31j").decode(f.readAll());
    QHash<QString, QString>* section = nullptr;
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r')) line.chop(1);
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = &out[line.mid(1, line.size() - 2).toString().toLower()];
        } else if (section) {
            const qsizetype eq = line.indexOf(u'=');
            if (eq > 0) section->insert(line.left(eq).toString().toLower(), line.mid(eq + 1).toString());
        }
    }
    return out;
}

}  // namespace

// A window reading its keys from a file that has not changed.
static void BM_ReadCachedKey(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = makeFile(dir);
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            ini::readString(path, QStringLiteral("KL_%1").arg(i % 300), QStringLiteral("列%1").arg(i % 40)));
        ++i;
    }
}
BENCHMARK(BM_ReadCachedKey);

static void BM_ReadCachedKeyDirect(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = makeFile(dir);
    const Sections sections = parseDirect(path);
    const QFileInfo first(path);
    const QDateTime time = first.lastModified();
    const qint64 size = first.size();
    int i = 0;
    for (auto _ : state) {
        const QFileInfo now(path);
        if (now.lastModified() != time || now.size() != size) state.SkipWithError("the file changed");
        benchmark::DoNotOptimize(
            sections.value(QStringLiteral("kl_%1").arg(i % 300)).value(QStringLiteral("列%1").arg(i % 40)));
        ++i;
    }
}
BENCHMARK(BM_ReadCachedKeyDirect);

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

static void BM_WriteThenReadDirect(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = makeFile(dir);
    const QString temp = path + QStringLiteral(".new");
    const QByteArray head = text::toCp932(QStringLiteral("[kl_150]\r\n"));
    const QByteArray key = text::toCp932(QStringLiteral("列7="));
    int i = 0;
    for (auto _ : state) {
        QFile in(path);
        in.open(QIODevice::ReadOnly);
        QByteArray data = in.readAll();
        in.close();
        const qsizetype section = data.indexOf(head);
        const qsizetype at = data.indexOf("\n" + key, section) + 1;
        const qsizetype end = data.indexOf("\r\n", at);
        data.replace(at, end - at, key + QByteArray::number(i++));
        QFile out(temp);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(data);
        out.close();
        std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData());
        benchmark::DoNotOptimize(parseDirect(path).value(QStringLiteral("kl_150")).value(QStringLiteral("列7")));
    }
}
BENCHMARK(BM_WriteThenReadDirect);

int main(int argc, char** argv)
{
    return benchratio::Run(
        argc, argv, {{"BM_ReadCachedKey", "BM_ReadCachedKeyDirect"}, {"BM_WriteThenRead", "BM_WriteThenReadDirect"}});
}
