// Opening a data file of 50 municipalities whose six per-municipality files (300
// files, 1,000 sites each) all carry an old stamp: every file is rebuilt and its
// rows copied back.

#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "data/database_creators.h"
#include "data/upgrade.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace {

constexpr int kMunicipalities = 50;
constexpr int kSites = 1000;

using Creator = std::function<void(std::int32_t, const QString&, jet::DatabasePtr&, const QString&)>;

struct Kind {
    const char* suffix;
    Creator create;
};

const Kind kKinds[] = {
    {"_h", kelst::CreateSiteRecordDatabase}, {"_m", kelst::CreateMemoPriceDatabase},
    {"_s", kelst::CreateRankingDatabase},    {"_k", kelst::CreateFreeColumnDatabase},
    {"_d", kelst::CreateChangeRateDatabase}, {"_8", kelst::CreateGroupDatabase},
};

// A value for every field of a row: the key from the site number, the rest filled.
void FillRow(jet::Recordset& rs, int municipality, int site)
{
    for (int i = 0; i < rs.FieldCount(); ++i) {
        const jet::FieldInfo f = rs.FieldAt(i);
        vb::Variant v;
        if (i == 0)
            v = static_cast<double>(municipality);
        else if (i == 1)
            v = QStringLiteral("市%1").arg(municipality);
        else if (f.Name == QStringLiteral("標準宅地番号"))
            v = QStringLiteral("A");
        else if (f.Name == QStringLiteral("標準宅地番号１"))
            v = static_cast<double>(site);
        else if (f.Type == jet::dbText || f.Type == jet::dbMemo)
            v = QStringLiteral("値%1").arg(site % 97);
        else if (f.Type == jet::dbInteger)
            v = static_cast<std::int16_t>(site % 2);
        else
            v = static_cast<double>(site % 1000) + 0.5;
        rs.SetValue(i, v);
    }
}

// The data file of the benchmark, built once: every file made by its creator, filled,
// then stamped as old.
QString Fixture()
{
    static QTemporaryDir dir;
    static bool built = false;
    const QString folder = dir.path() + QStringLiteral("/DATA/0001");
    if (built) return folder;
    QDir().mkpath(folder);
    kelst::State().DataFolder = dir.path() + QStringLiteral("/DATA");
    for (int m = 1; m <= kMunicipalities; ++m) {
        for (const Kind& k : kKinds) {
            const QString name = QStringLiteral("kl_%1%2.MDB").arg(m, 3, 10, QLatin1Char('0')).arg(QLatin1String(k.suffix));
            jet::DatabasePtr slot;
            k.create(1, folder + QLatin1Char('/') + name, slot, name);
            auto db = jet::OpenDatabase(folder + QLatin1Char('/') + name);
            db->BeginTrans();
            auto rs = db->OpenRecordset(QStringLiteral("主テーブル"));
            for (int s = 1; s <= kSites; ++s) {
                rs->AddNew();
                FillRow(*rs, m, s);
                rs->Update();
            }
            rs->Close();
            db->CommitTrans();
            db->Close();
            ZkGlobal::WriteIniString(name, QStringLiteral("Ver"), folder + QStringLiteral("/Kelst.ini"), QStringLiteral("20000101"));
        }
    }
    built = true;
    return folder;
}

void CopyFolder(const QString& from, const QString& to)
{
    QDir(to).removeRecursively();
    QDir().mkpath(to);
    for (const QString& f : QDir(from).entryList(QDir::Files)) QFile::copy(from + QLatin1Char('/') + f, to + QLatin1Char('/') + f);
}

void BM_UpgradeDataFile(benchmark::State& state)
{
    const QString source = Fixture();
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
BENCHMARK(BM_UpgradeDataFile)->Unit(benchmark::kSecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
