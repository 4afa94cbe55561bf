#include "platform/outside_headers.h"

#include "kelst_build_paths.h"
#include "platform/jetread/jetread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <cstdlib>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif
#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#ifndef KELST_JETREAD_BUILD_PATH
#define KELST_JETREAD_BUILD_PATH ""
#endif

namespace jetread {

namespace {

QString& toolOverride()
{
    static QString path;
    return path;
}

int& timeLimit()
{
    static int ms = 0;  // 0: scaled to the file's size
    return ms;
}

qint64& memoryLimit()
{
    static qint64 bytes = 0;  // 0: scaled to the file's size
    return bytes;
}

// A sound file is read in well under a second a megabyte; a damaged one can send
// the library round in circles, so the reader gets seconds, not minutes.
int timeLimitFor(qint64 fileSize)
{
    if (timeLimit() > 0) return timeLimit();
    const qint64 ms = 5000 + fileSize / 1024;  // 5 s and 1 s a megabyte
    return static_cast<int>(std::min<qint64>(ms, 300000));
}

// The reader streams its rows: it needs its libraries and a few pages, not the
// file many times over. A damaged file that makes it grow without end stops here.
qint64 memoryLimitFor(qint64 fileSize)
{
    if (memoryLimit() > 0) return memoryLimit();
    return std::min<qint64>(256LL * 1024 * 1024 + 8 * fileSize, 8LL * 1024 * 1024 * 1024);
}

// What the reader writes is the file's content once, with its text spelled out; far
// more than that is the library repeating itself.
qint64 outputLimitFor(qint64 fileSize) { return 64LL * 1024 * 1024 + 16 * fileSize; }

// Type codes of the reader's output (libmdb's), as the engine's codes.
enum : int {
    kBool = 1,
    kByte = 2,
    kInt = 3,
    kLong = 4,
    kMoney = 5,
    kFloat = 6,
    kDouble = 7,
    kDate = 8,
    kText = 10,
    kMemo = 12,
    kRepId = 15,
    kNumeric = 16
};

QString unescape(QByteArrayView field)
{
    if (!field.contains('\\')) return QString::fromUtf8(field);
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c != '\\' || i + 1 >= field.size()) {
            out += c;
            continue;
        }
        const char n = field[++i];
        switch (n) {
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        default: out += n; break;
        }
    }
    return QString::fromUtf8(out);
}

vb::Variant valueOf(QByteArrayView field, int type)
{
    if (field == QByteArrayView("\\N")) return vb::Variant::null();
    bool ok = false;
    switch (type) {
    case kBool: return vb::Variant(static_cast<std::int16_t>(field == QByteArrayView("0") ? 0 : -1));
    case kByte:
    case kInt:
    case kLong: {
        const qlonglong v = field.toByteArray().toLongLong(&ok);
        return ok ? vb::Variant(static_cast<std::int32_t>(v)) : vb::Variant::null();
    }
    case kMoney:
    case kFloat:
    case kDouble:
    case kNumeric: {
        const double d = field.toByteArray().toDouble(&ok);
        return ok ? vb::Variant(d) : vb::Variant::null();
    }
    case kDate: {
        const double d = field.toByteArray().toDouble(&ok);
        return ok ? vb::Variant(vb::Date{d}) : vb::Variant::null();
    }
    case kText:
    case kMemo:
    case kRepId: return vb::Variant(unescape(field));
    default: return vb::Variant::null();
    }
}

QList<QByteArrayView> splitFields(QByteArrayView line)
{
    QList<QByteArrayView> out;
    qsizetype from = 0;
    for (;;) {
        const qsizetype tab = line.indexOf('\t', from);
        if (tab < 0) {
            out.append(line.sliced(from));
            return out;
        }
        out.append(line.sliced(from, tab - from));
        from = tab + 1;
    }
}

int engineType(int type)
{
    switch (type) {
    case kNumeric: return 20;  // decimal
    default: return type;
    }
}

#ifdef Q_OS_WIN
// The reader's limits on Windows: a job object that holds its memory and its
// processor time; the job ends the reader when it closes.
class ReaderJob {
public:
    ReaderJob(qint64 memory, qint64 cpuSeconds)
    {
        job_ = ::CreateJobObjectW(nullptr, nullptr);
        if (!job_) return;
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags =
            JOB_OBJECT_LIMIT_PROCESS_MEMORY | JOB_OBJECT_LIMIT_PROCESS_TIME | JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        limits.ProcessMemoryLimit = static_cast<SIZE_T>(memory);
        // Processor time in units of 100 nanoseconds.
        limits.BasicLimitInformation.PerProcessUserTimeLimit.QuadPart = cpuSeconds * 10000000LL;
        ::SetInformationJobObject(job_, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    }
    ~ReaderJob()
    {
        if (job_) ::CloseHandle(job_);
    }
    ReaderJob(const ReaderJob&) = delete;
    ReaderJob& operator=(const ReaderJob&) = delete;

    // Puts the started reader into the job.
    void hold(qint64 pid)
    {
        if (!job_) return;
        HANDLE process = ::OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid));
        if (!process) return;
        ::AssignProcessToJobObject(job_, process);
        ::CloseHandle(process);
    }

private:
    HANDLE job_ = nullptr;
};
#endif

QString failureText(const QString& path, const QString& reason)
{
    return QStringLiteral("以前の版のデータベースを読み取れませんでした。\n%1\nファイル: %2").arg(reason, path);
}

// Runs the reader and parses what it wrote.
Result run(const QStringList& args, const QString& path, Database& out, bool listOnly, QStringList* names)
{
    if (!QFileInfo(path).isFile()) return {false, failureText(path, QStringLiteral("ファイルが見つかりません。"))};
    const QString tool = ToolPath();
    if (tool.isEmpty() || !QFileInfo(tool).isExecutable())
        return {false, failureText(path, QStringLiteral("読み取りプログラム kelst-jetread が見つかりません。"))};

    const qint64 fileSize = QFileInfo(path).size();
    const int allowedMs = timeLimitFor(fileSize);
    const qint64 memory = memoryLimitFor(fileSize);
    const qint64 outputLimit = outputLimitFor(fileSize);
    QProcess p;
    p.setProgram(tool);
    p.setArguments(args);
#ifdef Q_OS_UNIX
    // Set in the child before the reader starts: its address space, and its
    // processor time as a second stop should the clock below be held up.
    const rlim_t cpuSeconds = static_cast<rlim_t>(allowedMs / 1000 + 1);
    p.setChildProcessModifier([memory, cpuSeconds] {
        const rlimit space{static_cast<rlim_t>(memory), static_cast<rlim_t>(memory)};
        setrlimit(RLIMIT_AS, &space);
        const rlimit cpu{cpuSeconds, cpuSeconds + 1};
        setrlimit(RLIMIT_CPU, &cpu);
    });
#endif
#ifdef Q_OS_WIN
    // The same two limits through a job object the reader joins once started.
    ReaderJob job(memory, allowedMs / 1000 + 1);
#endif
    p.start();
    if (!p.waitForStarted(10000))
        return {false, failureText(path, QStringLiteral("読み取りプログラムを起動できません。"))};
#ifdef Q_OS_WIN
    job.hold(p.processId());
#endif
    p.closeWriteChannel();
    QElapsedTimer clock;
    clock.start();
    auto stop = [&p] {
        p.kill();
        p.waitForFinished(5000);
    };
    while (p.state() != QProcess::NotRunning) {
        const qint64 left = allowedMs - clock.elapsed();
        if (left <= 0) {
            stop();
            return {false,
                    failureText(path,
                                QStringLiteral(
                                    "ファイルが壊れている可能性があります（読み取りが時間内に終わりませんでした）。"))};
        }
        p.waitForFinished(static_cast<int>(std::min<qint64>(left, 200)));
        if (p.bytesAvailable() > outputLimit) {
            stop();
            return {false,
                    failureText(
                        path, QStringLiteral("ファイルが壊れている可能性があります（読み取り結果が大きすぎます）。"))};
        }
    }
    const QByteArray data = p.readAllStandardOutput();
    if (p.exitStatus() != QProcess::NormalExit)
        return {false,
                failureText(path,
                            QStringLiteral("ファイルが壊れている可能性があります（読み取り中に異常終了しました）。"))};
    // The library notes every page it cannot read on standard error and goes on
    // with what it has: a file it complains about is not read whole. Its notes are
    // the library's own English and mean nothing to the user; the box says what
    // they amount to.
    const bool complained = !p.readAllStandardError().trimmed().isEmpty();
    if (p.exitCode() != 0 || complained)
        return {false, failureText(path, QStringLiteral("ファイルが壊れているか、対応していない形式です。"))};

    bool begun = false, complete = false;
    Table* table = nullptr;
    qsizetype at = 0;
    while (at < data.size()) {
        qsizetype end = data.indexOf('\n', at);
        if (end < 0) end = data.size();
        const QByteArrayView line(data.constData() + at, end - at);
        at = end + 1;
        if (line.isEmpty()) continue;
        const QList<QByteArrayView> f = splitFields(line);
        const QByteArrayView tag = f[0];
        if (tag == QByteArrayView("K")) {
            begun = f.size() >= 3 && f[1] == QByteArrayView("jetread") && f[2] == QByteArrayView("1");
        } else if (!begun) {
            continue;
        } else if (tag == QByteArrayView("V") && f.size() >= 2) {
            out.engineVersion = f[1].toByteArray().toInt();
        } else if (tag == QByteArrayView("T") && f.size() >= 2) {
            if (listOnly) {
                if (names) names->append(unescape(f[1]));
                continue;
            }
            out.tables.emplace_back();
            table = &out.tables.back();
            table->name = unescape(f[1]);
        } else if (tag == QByteArrayView("C") && table && f.size() >= 4) {
            Column c;
            c.name = unescape(f[1]);
            const int raw = f[2].toByteArray().toInt();
            c.type = engineType(raw);
            const int size = f[3].toByteArray().toInt();
            c.size = raw == kText ? (out.engineVersion >= 4 ? size / 2 : size) : 0;
            table->columns.push_back(c);
        } else if (tag == QByteArrayView("I") && table && f.size() >= 4) {
            Index ix;
            ix.name = unescape(f[1]);
            ix.primary = f[2] == QByteArrayView("1");
            ix.unique = f[3] == QByteArrayView("1") || ix.primary;
            for (qsizetype i = 4; i < f.size(); ++i) ix.fields << unescape(f[i]);
            if (!ix.fields.isEmpty()) table->indexes.push_back(ix);
        } else if (tag == QByteArrayView("R") && table) {
            const size_t n = table->columns.size();
            if (static_cast<size_t>(f.size()) != n + 1) break;
            std::vector<vb::Variant> row;
            row.reserve(n);
            for (size_t i = 0; i < n; ++i)
                row.push_back(valueOf(f[static_cast<qsizetype>(i) + 1], table->columns[i].type));
            table->rows.push_back(std::move(row));
        } else if (tag == QByteArrayView("E")) {
            // A table that holds more rows than arrived, or whose page map names
            // pages that are none of its own, lost rows on the way: a damaged file.
            if (table && f.size() >= 5) {
                bool okRead = false, okHeld = false, okSkipped = false;
                const qint64 read = f[2].toByteArray().toLongLong(&okRead);
                const qint64 held = f[3].toByteArray().toLongLong(&okHeld);
                const qint64 skipped = f[4].toByteArray().toLongLong(&okSkipped);
                if (okRead && okHeld && okSkipped && (read < held || skipped > 0)) {
                    const QString name = table->name;
                    out.tables.clear();
                    if (names) names->clear();
                    const QString why =
                        read < held
                            ? QStringLiteral(
                                  "ファイルが壊れているため、表「%1」の %2 行のうち %3 行しか読み取れませんでした。")
                                  .arg(name)
                                  .arg(held)
                                  .arg(read)
                            : QStringLiteral(
                                  "ファイルが壊れているため、表「%1」の一部（%2 ページ）を読み取れませんでした。")
                                  .arg(name)
                                  .arg(skipped);
                    return {false, failureText(path, why)};
                }
            }
            table = nullptr;
        } else if (tag == QByteArrayView("Z")) {
            complete = true;
            break;
        }
    }
    if (!complete) {
        out.tables.clear();
        if (names) names->clear();
        return {false, failureText(path, QStringLiteral("読み取り結果が途中で切れています。"))};
    }
    return {};
}

}  // namespace

int Table::columnIndex(const QString& columnName) const
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(columnName, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

const Table* Database::table(const QString& tableName) const
{
    for (const Table& t : tables)
        if (t.name.compare(tableName, Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

Result ReadDatabase(const QString& path, Database& out, const QStringList& tables)
{
    out = Database{};
    QStringList args{QStringLiteral("dump"), path};
    args += tables;
    return run(args, path, out, false, nullptr);
}

Result ListTables(const QString& path, QStringList& names)
{
    names.clear();
    Database ignored;
    return run({QStringLiteral("list"), path}, path, ignored, true, &names);
}

QString ToolPath()
{
    if (!toolOverride().isEmpty()) return toolOverride();
    const QString fromEnv = qEnvironmentVariable("KELST_JETREAD");
    if (!fromEnv.isEmpty()) return fromEnv;
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/kelst-jetread");
        if (QFileInfo(beside).isExecutable()) return beside;
    }
    return QStringLiteral(KELST_JETREAD_BUILD_PATH);
}

void SetToolPath(const QString& path) { toolOverride() = path; }

void SetTimeLimit(int milliseconds) { timeLimit() = std::max(milliseconds, 0); }

void SetMemoryLimit(qint64 bytes) { memoryLimit() = std::max<qint64>(bytes, 0); }

int TimeLimitFor(qint64 fileSize) { return timeLimitFor(fileSize); }

}  // namespace jetread
