// Opening a data file of 50 municipalities whose six per-municipality files (300
// files, 1,000 sites each) all carry an old stamp: every file is rebuilt and its
// rows copied back. The files have the current layout (their stamps alone are old);
// a second data file has an older layout, its main tables one field short.
//
// Reference: raw SQLite doing the same copy: for every file a fresh file of the
// current schema (the CREATE statements of a file of that layout), the old file
// attached, and every table's rows copied with INSERT ... SELECT (naming the old
// fields where the layouts differ) in one transaction per file, on connections set
// up as the database layer sets up its own (exclusive locking, WAL,
// synchronous=NORMAL, the JAPANESE collation the indexes use).

#include "bench_ratio.h"

#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "data/database_creators.h"
#include "data/table_names.h"
#include "data/upgrade.h"
#include "platform/jet/jet_internal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <functional>
#include <memory>

namespace {

constexpr int kMunicipalities = 50;
constexpr int kSites = 1000;

using Creator = std::function<void(std::int32_t, const QString&, jet::DatabasePtr&, const QString&)>;

struct Kind {
    const char* suffix;
    Creator create;
};

const Kind kKinds[] = {
    {"_h", kelst::CreateSiteRecordDatabase},     {"_m", kelst::CreateMemoPriceDatabase},
    {"_s", kelst::CreateRankingDatabase},        {"_k", kelst::CreateFreeColumnDatabase},
    {"_d", kelst::CreateCorrectionRateDatabase}, {"_8", kelst::CreateGroupDatabase},
};

// A value for every field of a row: the key from the site number, the rest filled.
void FillRow(jet::Recordset& rs, int municipality, int site)
{
    for (int i = 0; i < rs.FieldCount(); ++i) {
        const jet::FieldInfo f = rs.FieldAt(i);
        vb::Variant v;
        if (i == 0) v = static_cast<double>(municipality);
        else if (i == 1) v = QStringLiteral("市%1").arg(municipality);
        else if (f.Name == QStringLiteral("標準宅地番号")) v = QStringLiteral("A");
        else if (f.Name == QStringLiteral("標準宅地番号１")) v = static_cast<double>(site);
        else if (f.Type == jet::dbText || f.Type == jet::dbMemo) v = QStringLiteral("値%1").arg(site % 97);
        else if (f.Type == jet::dbInteger) v = static_cast<std::int16_t>(site % 2);
        else v = static_cast<double>(site % 1000) + 0.5;
        rs.SetValue(i, v);
    }
}

// The data files of the benchmark, built once: every file made by its creator (or,
// for the older layout, with the creator's tables less the last field of the main
// table), filled, then stamped as old. A file of the current layout of each kind is
// kept beside them.
std::unique_ptr<QTemporaryDir> gFixtureDir;

QString TemplateOf(const Kind& k)
{
    const QString folder = gFixtureDir->path() + QStringLiteral("/templates");
    const QString name = QStringLiteral("kl_000%1.MDB").arg(QLatin1String(k.suffix));
    const QString path = folder + QLatin1Char('/') + name;
    if (!QFile::exists(path)) {
        QDir().mkpath(folder);
        jet::DatabasePtr slot;
        k.create(1, path, slot, name);
    }
    return path;
}

void MakeOlderLayout(const Kind& k, const QString& path)
{
    std::vector<jet::TableDef> tables;
    {
        auto current = jet::OpenDatabase(TemplateOf(k));
        for (const QString& t : current->TableNames()) tables.push_back(current->GetTableDef(t));
    }
    auto db = jet::CreateDatabase(path);
    for (jet::TableDef& t : tables) {
        if (t.Name == schema::kMainTable) {
            const QString dropped = t.Fields.back().Name;
            t.Fields.pop_back();
            std::erase_if(t.Indexes, [&](const jet::Index& ix) { return ix.Fields.contains(dropped); });
        }
        db->CreateTable(t);
    }
}

QString Fixture(bool older = false)
{
    if (!gFixtureDir) gFixtureDir = std::make_unique<QTemporaryDir>();
    static bool built[2] = {false, false};
    const QString folder = gFixtureDir->path() + (older ? QStringLiteral("/DATA/0002") : QStringLiteral("/DATA/0001"));
    if (built[older]) return folder;
    QDir().mkpath(folder);
    kelst::State().DataFolder = gFixtureDir->path() + QStringLiteral("/DATA");
    for (int m = 1; m <= kMunicipalities; ++m) {
        for (const Kind& k : kKinds) {
            const QString name =
                QStringLiteral("kl_%1%2.MDB").arg(m, 3, 10, QLatin1Char('0')).arg(QLatin1String(k.suffix));
            const QString path = folder + QLatin1Char('/') + name;
            jet::DatabasePtr slot;
            if (older) MakeOlderLayout(k, path);
            else k.create(1, path, slot, name);
            auto db = jet::OpenDatabase(path);
            db->BeginTrans();
            auto rs = db->OpenRecordset(schema::kMainTable);
            for (int s = 1; s <= kSites; ++s) {
                rs->AddNew();
                FillRow(*rs, m, s);
                rs->Update();
            }
            rs->Close();
            db->CommitTrans();
            db->Close();
            ZkGlobal::WriteIniString(name, QStringLiteral("Ver"), folder + QStringLiteral("/Kelst.ini"),
                                     QStringLiteral("20000101"));
        }
    }
    built[older] = true;
    return folder;
}

void CopyFolder(const QString& from, const QString& to)
{
    QDir(to).removeRecursively();
    QDir().mkpath(to);
    for (const QString& f : QDir(from).entryList(QDir::Files))
        QFile::copy(from + QLatin1Char('/') + f, to + QLatin1Char('/') + f);
}

void UpgradeFolder(benchmark::State& state, bool older)
{
    const QString source = Fixture(older);
    QTemporaryDir work;
    kelst::State().DataFolder = work.path();
    for (auto _ : state) {
        state.PauseTiming();
        CopyFolder(source, work.path() + QStringLiteral("/0001"));
        state.ResumeTiming();
        kelst::UpgradeFileFolderDatabases(nullptr, 1);
    }
    // Every file was rebuilt: its stamp is current.
    const QString stamp = ZkGlobal::ReadIniString(QStringLiteral("kl_050_h.MDB"), QStringLiteral("Ver"),
                                                  work.path() + QStringLiteral("/0001/Kelst.ini"));
    if (stamp != QStringLiteral("20251101")) state.SkipWithError("files were not rebuilt");
    state.counters["files"] = kMunicipalities * 6;
    state.counters["rows"] = kMunicipalities * 6 * kSites;
}

void BM_UpgradeDataFile(benchmark::State& state) { UpgradeFolder(state, false); }
BENCHMARK(BM_UpgradeDataFile)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);

void BM_UpgradeOlderLayout(benchmark::State& state) { UpgradeFolder(state, true); }
BENCHMARK(BM_UpgradeOlderLayout)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);

bool Exec(sqlite3* db, const QString& sql)
{
    return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool Attach(sqlite3* db, const QString& path, const char* schema)
{
    sqlite3_stmt* attach = nullptr;
    sqlite3_prepare_v2(db, (QByteArray("ATTACH DATABASE ?1 AS ") + schema).constData(), -1, &attach, nullptr);
    const QByteArray p = path.toUtf8();
    sqlite3_bind_text(attach, 1, p.constData(), int(p.size()), SQLITE_TRANSIENT);
    const bool ok = sqlite3_step(attach) == SQLITE_DONE;
    sqlite3_finalize(attach);
    return ok;
}

// The copy of one file into a fresh file of the schema of `layout` (a file of the
// current layout), in one transaction. Tables of one layout are copied whole
// (SQLite moves whole records); otherwise the old fields are named.
bool RawCopy(const QString& from, const QString& to, const QString& layout)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(to.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    jet::registerExtensions(db);
    bool ok = Exec(db, "PRAGMA locking_mode=EXCLUSIVE") && Exec(db, "PRAGMA journal_mode=WAL") &&
              Exec(db, "PRAGMA synchronous=NORMAL");
    const bool sameLayout = layout == from;
    ok = ok && Attach(db, from, "old") && (sameLayout || Attach(db, layout, "layout"));
    ok = ok && Exec(db, "BEGIN");
    QStringList creates, tables;
    sqlite3_stmt* schema = nullptr;
    sqlite3_prepare_v2(db,
                       sameLayout
                           ? "SELECT type, name, sql FROM old.sqlite_master WHERE sql IS NOT NULL ORDER BY rowid"
                           : "SELECT type, name, sql FROM layout.sqlite_master WHERE sql IS NOT NULL ORDER BY rowid",
                       -1, &schema, nullptr);
    while (ok && sqlite3_step(schema) == SQLITE_ROW) {
        const QString type = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(schema, 0)));
        creates << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(schema, 2)));
        if (type == u"table")
            tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(schema, 1)));
    }
    sqlite3_finalize(schema);
    for (const QString& sql : creates) ok = ok && Exec(db, sql);
    auto quote = [](const QString& name) { return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"'; };
    for (const QString& t : tables) {
        QString columns = QStringLiteral("*"), into;
        if (!sameLayout) {
            QStringList names;
            sqlite3_stmt* info = nullptr;
            sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info(?1, 'old')", -1, &info, nullptr);
            const QByteArray table = t.toUtf8();
            sqlite3_bind_text(info, 1, table.constData(), int(table.size()), SQLITE_TRANSIENT);
            while (sqlite3_step(info) == SQLITE_ROW)
                names << quote(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info, 0))));
            sqlite3_finalize(info);
            columns = names.join(u',');
            into = QStringLiteral("(%1)").arg(columns);
        }
        ok = ok && Exec(db, QStringLiteral("INSERT INTO main.%1%2 SELECT %3 FROM old.%1").arg(quote(t), into, columns));
    }
    ok = ok && Exec(db, "COMMIT") && Exec(db, "DETACH DATABASE old") &&
         (sameLayout || Exec(db, "DETACH DATABASE layout"));
    return sqlite3_close(db) == SQLITE_OK && ok;
}

void RawCopyFolder(benchmark::State& state, bool older)
{
    const QString source = Fixture(older);
    QTemporaryDir work;
    const QString from = work.path() + QStringLiteral("/0001"), to = work.path() + QStringLiteral("/fresh");
    for (auto _ : state) {
        state.PauseTiming();
        CopyFolder(source, from);
        QDir(to).removeRecursively();
        QDir().mkpath(to);
        state.ResumeTiming();
        for (const QString& f : QDir(from).entryList({QStringLiteral("*.MDB")}, QDir::Files)) {
            QString layout = from + QLatin1Char('/') + f;
            if (older)
                for (const Kind& k : kKinds)
                    if (f.endsWith(QLatin1String(k.suffix) + QStringLiteral(".MDB"))) layout = TemplateOf(k);
            if (!RawCopy(from + QLatin1Char('/') + f, to + QLatin1Char('/') + f, layout))
                state.SkipWithError("copy failed");
        }
    }
}

void BM_RawSqliteCopy(benchmark::State& state) { RawCopyFolder(state, false); }
BENCHMARK(BM_RawSqliteCopy)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);

void BM_RawSqliteCopyOlderLayout(benchmark::State& state) { RawCopyFolder(state, true); }
BENCHMARK(BM_RawSqliteCopyOlderLayout)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rc = benchratio::Run(
        argc, argv,
        {{"BM_UpgradeDataFile", "BM_RawSqliteCopy"}, {"BM_UpgradeOlderLayout", "BM_RawSqliteCopyOlderLayout"}});
    gFixtureDir.reset();
    return rc;
}
