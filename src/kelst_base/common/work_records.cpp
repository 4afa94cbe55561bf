#include "platform/outside_headers.h"

#include "common/work_records.h"

#include "common/app_folder.h"
#include "common/runtime_state.h"
#include "platform/fs/files.h"
#include "platform/fs/path.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>

namespace kelst::work {

namespace {

const char* operationName(Operation o)
{
    switch (o) {
    case Operation::Restore: return "restore";
    case Operation::DataFileCopy: return "copy";
    case Operation::Conversion: return "convert";
    case Operation::FileSet: return "set";
    }
    return "";
}

const char* stageName(Stage s)
{
    switch (s) {
    case Stage::Preparing: return "preparing";
    case Stage::Swapping: return "swapping";
    case Stage::Swapped: return "swapped";
    case Stage::Undoing: return "undoing";
    }
    return "";
}

std::optional<Operation> operationOf(const QString& name)
{
    for (Operation o : {Operation::Restore, Operation::DataFileCopy, Operation::Conversion, Operation::FileSet})
        if (name == QLatin1String(operationName(o))) return o;
    return std::nullopt;
}

std::optional<Stage> stageOf(const QString& name)
{
    for (Stage s : {Stage::Preparing, Stage::Swapping, Stage::Swapped, Stage::Undoing})
        if (name == QLatin1String(stageName(s))) return s;
    return std::nullopt;
}

// Lower-case letters only: a tag never holds a digit run or a name a tool looks
// for in a rename (a data file's number, a set's name).
QString randomTag(int length)
{
    QString tag;
    for (int i = 0; i < length; ++i) tag += QChar(u'a' + QRandomGenerator::global()->bounded(26));
    return tag;
}

constexpr int kTagLength = 8;

// The record of a run: "run-<tag>.json", the tag the one of its work folder (an
// earlier version named it by the time it began).
const QRegularExpression& recordName()
{
    static const QRegularExpression re(QStringLiteral("^(?:run|\\d+)-([a-zA-Z0-9]+)\\.json$"));
    return re;
}

// A record's temporary file: "<record>.json.<six letters or digits>".
const QRegularExpression& recordTemporary()
{
    static const QRegularExpression re(QStringLiteral("^(?:run|\\d+)-[a-zA-Z0-9]+\\.json\\.[a-zA-Z0-9]{6}$"));
    return re;
}

bool write(const Record& r, qint64 begun)
{
    QJsonObject o;
    o.insert(QStringLiteral("operation"), QLatin1String(operationName(r.operation)));
    o.insert(QStringLiteral("target"), r.target);
    o.insert(QStringLiteral("work"), r.work);
    o.insert(QStringLiteral("incoming"), r.incoming);
    o.insert(QStringLiteral("aside"), r.aside);
    o.insert(QStringLiteral("stage"), QLatin1String(stageName(r.stage)));
    o.insert(QStringLiteral("begun"), begun);
    if (r.operation == Operation::FileSet) {
        o.insert(QStringLiteral("run"), r.run);
        o.insert(QStringLiteral("replaced"), QJsonArray::fromStringList(r.replaced));
        o.insert(QStringLiteral("removed"), QJsonArray::fromStringList(r.removed));
        o.insert(QStringLiteral("trash"), r.trashEarlier);
    }
    // Written beside and renamed into place: a record is whole or as it was. A cut
    // before the rename leaves the temporary file, which the next start removes.
    const QByteArray bytes = QJsonDocument(o).toJson();
    QString temporary;
    for (int attempt = 0; attempt < 20 && temporary.isEmpty(); ++attempt) {
        const QString candidate = r.file + u'.' + randomTag(6);
        if (!QFileInfo::exists(candidate)) temporary = candidate;
    }
    if (temporary.isEmpty()) return false;
    QFile f(temporary);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
    const bool written = f.write(bytes) == bytes.size() && f.flush();
    f.close();
    // On the disk before it takes the name, and the name with it, before the run goes
    // on: a power cut never leaves a move of the run without the record that names it.
    if (written && fs::putOnDisk(temporary) && fs::rename(temporary, r.file)) {
        fs::putOnDisk(QFileInfo(r.file).absolutePath());
        return true;
    }
    QFile::remove(temporary);
    return false;
}

struct Read {
    Record record;
    qint64 begun = 0;
};

std::optional<Read> read(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QJsonObject o = QJsonDocument::fromJson(f.read(1 << 16)).object();
    const std::optional<Operation> op = operationOf(o.value(QStringLiteral("operation")).toString());
    const std::optional<Stage> stage = stageOf(o.value(QStringLiteral("stage")).toString());
    Read r;
    r.record.file = file;
    r.record.target = o.value(QStringLiteral("target")).toString();
    r.record.work = o.value(QStringLiteral("work")).toString();
    r.record.incoming = o.value(QStringLiteral("incoming")).toString();
    r.record.aside = o.value(QStringLiteral("aside")).toString();
    r.begun = static_cast<qint64>(o.value(QStringLiteral("begun")).toDouble());
    r.record.run = o.value(QStringLiteral("run")).toString();
    for (const QJsonValue& v : o.value(QStringLiteral("replaced")).toArray()) r.record.replaced << v.toString();
    for (const QJsonValue& v : o.value(QStringLiteral("removed")).toArray()) r.record.removed << v.toString();
    r.record.trashEarlier = o.value(QStringLiteral("trash")).toBool();
    // A plan names files of its folder only.
    for (const QStringList* names : {&r.record.replaced, &r.record.removed})
        for (const QString& name : *names)
            if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name == u"." || name == u"..")
                return std::nullopt;
    // A record names its work folder beside its target and the new copy inside it;
    // one that does not is none of this program's.
    if (!op || !stage || r.record.target.isEmpty() || r.record.work.isEmpty()) return std::nullopt;
    const QFileInfo target(r.record.target), work(r.record.work);
    if (!target.isAbsolute() || work.absolutePath() != target.absolutePath() ||
        QFileInfo(r.record.incoming).absolutePath() != r.record.work)
        return std::nullopt;
    r.record.operation = *op;
    r.record.stage = *stage;
    return r;
}

qint64 begunOf(const Record& r)
{
    const std::optional<Read> was = read(r.file);
    return was ? was->begun : QDateTime::currentMSecsSinceEpoch();
}

bool holdsEntry(const QString& folder, const QString& path)
{
    if (path.isEmpty() || QFileInfo(path).absolutePath() != folder) return false;
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

}  // namespace

QString RecordFolder() { return fs::join(app::Folder(), QStringLiteral(".work_records")); }

void RecordTemporaries(bool on)
{
    if (on) fs::setTemporaryRecordFolder([] { return RecordFolder(); });
    else fs::setTemporaryRecordFolder({});
}

std::optional<Record> Begin(Operation operation, const QString& targetArg, const QString& keptAs, const QString& run)
{
    const QString target = QDir::cleanPath(QFileInfo(fs::resolve(targetArg)).absoluteFilePath());
    const QFileInfo info(target);
    const QString parent = info.absolutePath();
    if (!QDir().mkpath(RecordFolder()) || !QFileInfo(parent).isDir()) return std::nullopt;
    static const char* tags[] = {".restore-", ".copy-", ".convert-", ".set-"};
    const qint64 begun = QDateTime::currentMSecsSinceEpoch();
    for (int attempt = 0; attempt < 20; ++attempt) {
        Record r;
        r.operation = operation;
        r.target = target;
        r.run = run;
        const QString tag = randomTag(kTagLength);
        r.work = fs::join(
            parent, QStringLiteral(".") + info.fileName() + QLatin1String(tags[static_cast<int>(operation)]) + tag);
        if (QFileInfo::exists(r.work) || QFileInfo(r.work).isSymLink()) continue;
        switch (operation) {
        case Operation::Restore:
            r.incoming = fs::join(r.work, QStringLiteral("extracted"));
            r.aside = fs::join(r.work, info.fileName());
            break;
        case Operation::DataFileCopy:
            r.incoming = fs::join(r.work, QStringLiteral("copied"));
            r.aside = fs::join(r.work, info.fileName());
            break;
        case Operation::Conversion:
            r.incoming = fs::join(r.work, info.fileName());
            r.aside = keptAs.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(keptAs).absoluteFilePath());
            break;
        case Operation::FileSet:
            r.incoming = fs::join(r.work, QStringLiteral("new"));
            r.aside = fs::join(r.work, QStringLiteral("old"));
            break;
        }
        // The record shares the work folder's tag: one that cannot be read still
        // leads to its work folder.
        r.file = fs::join(RecordFolder(), QStringLiteral("run-%1.json").arg(tag));
        if (QFileInfo::exists(r.file)) continue;
        // The record first: a work folder is never there without the record that
        // names it.
        if (!write(r, begun)) return std::nullopt;
        if (QDir().mkdir(r.work)) return r;
        QFile::remove(r.file);
        if (!QFileInfo(parent).isDir()) return std::nullopt;
    }
    return std::nullopt;
}

bool SetStage(Record& record, Stage stage)
{
    const Stage before = record.stage;
    record.stage = stage;
    if (write(record, begunOf(record))) return true;
    record.stage = before;
    return false;
}

bool Finish(const Record& record)
{
    // A file set's earlier files are disposed of by the run before it finishes.
    if (record.operation != Operation::FileSet && holdsEntry(record.work, record.aside)) return false;
    if (QFileInfo(record.work).isDir() && !QFileInfo(record.work).isSymLink() && !fs::removePermanently(record.work))
        return false;
    Forget(record);
    return true;
}

void Forget(const Record& record) { QFile::remove(record.file); }

std::vector<Record> Unfinished()
{
    std::vector<Read> found;
    const QDir dir(RecordFolder());
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Hidden))
        if (recordTemporary().match(f.fileName()).hasMatch()) QFile::remove(f.absoluteFilePath());
    for (const QFileInfo& f : dir.entryInfoList({QStringLiteral("*.json")}, QDir::Files | QDir::Hidden))
        if (std::optional<Read> r = read(f.absoluteFilePath())) found.push_back(*r);
    std::stable_sort(found.begin(), found.end(), [](const Read& a, const Read& b) { return a.begun < b.begun; });
    std::vector<Record> out;
    for (const Read& r : found) out.push_back(r.record);
    return out;
}

std::vector<UnreadableRecord> Unreadable()
{
    std::vector<UnreadableRecord> out;
    const QDir dir(RecordFolder());
    QStringList tags;
    for (const QFileInfo& f : dir.entryInfoList({QStringLiteral("*.json")}, QDir::Files | QDir::Hidden, QDir::Name)) {
        if (read(f.absoluteFilePath())) continue;
        const QRegularExpressionMatch m = recordName().match(f.fileName());
        out.push_back({f.absoluteFilePath(), QString(), QString(), std::nullopt});
        tags << (m.hasMatch() ? m.captured(1) : QString());
    }
    if (out.empty()) return out;
    // Where runs make their work folders: in the application folder and each folder
    // of it (a restore or conversion of the memo masters runs in their folders there),
    // beside the folders the settings name and in them, in the data folder (its list,
    // its data files) and in each data file's folder.
    const RuntimeState& st = State();
    QStringList places{app::Folder()};
    for (const QFileInfo& sub : QDir(app::Folder()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (!sub.isSymLink()) places << sub.absoluteFilePath();
    for (const QString& configured :
         {st.RootFolder, st.DataFolder, st.MasterFolder, st.TextMasterFolder, st.CodeFolder, st.CaseMasterFolder}) {
        if (configured.trimmed().isEmpty()) continue;
        const QString folder = QDir::cleanPath(fs::resolve(configured));
        places << folder << QFileInfo(folder).absolutePath();
    }
    if (!st.DataFolder.trimmed().isEmpty())
        for (const QFileInfo& sub : QDir(fs::resolve(st.DataFolder)).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
            places << sub.absoluteFilePath();
    places.removeDuplicates();
    static const QRegularExpression workName(QStringLiteral("^\\.(.+)\\.(restore|copy|convert|set)-([a-zA-Z0-9]+)$"));
    for (const QString& place : places) {
        for (const QFileInfo& e : QDir(place).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            const QRegularExpressionMatch m = workName.match(e.fileName());
            if (!m.hasMatch()) continue;
            for (size_t i = 0; i < out.size(); ++i) {
                if (tags[static_cast<qsizetype>(i)].isEmpty() || m.captured(3) != tags[static_cast<qsizetype>(i)] ||
                    !out[i].work.isEmpty())
                    continue;
                out[i].work = e.absoluteFilePath();
                out[i].target = fs::join(place, m.captured(1));
                out[i].operation = operationOf(m.captured(2));
            }
        }
    }
    return out;
}

Run::Run(Operation operation, const QString& target, const QString& keptAs) : record_(Begin(operation, target, keptAs))
{}

Run::~Run() { Finish(); }

bool Run::Finish()
{
    if (!record_) return true;
    const bool done = work::Finish(*record_);
    record_.reset();
    return done;
}

}  // namespace kelst::work
