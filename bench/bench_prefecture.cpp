// The prefecture file of a data file of 60 municipalities with 3,000 sites each
// (180,000 sites; every municipality with its site records, their sub-table, memo
// prices and item contents), and the prefecture list loaded whole from it.
//
// References, each the same work done directly:
//   - the build against raw SQLite merging the same rows into an empty prefecture
//     file: for every municipality file ATTACH, then INSERT … SELECT … ON CONFLICT
//     DO UPDATE of each table on the site key, on a connection set up as the
//     database layer sets up its own (exclusive locking, WAL, synchronous=NORMAL, the
//     JAPANESE collation the key index uses). The program's timing includes creating
//     the file; the reference's file is made before its timing.
//   - the whole-list load into the 171-column grid (with its statistics and layout)
//     against raw SQLite reading the same rows in the same order, each value by its
//     stored type, every cell kept as text in a plain grid.

#include "bench_ratio.h"

#include "common/runtime_state.h"
#include "data/database_creators.h"
#include "data/table_names.h"
#include "platform/grid/spread_grid.h"
#include "platform/jet/jet.h"
#include "platform/jet/jet_internal.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "prefecture/kl_Ken_02.h"
#include "prefecture/prefecture_build.h"
#include "prefecture/prefecture_list.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace {

// A smaller data file when KELST_BENCH_SMALL is set, to try the program out.
const int kMunicipalities = qEnvironmentVariableIsSet("KELST_BENCH_SMALL") ? 3 : 60;
const int kSites = qEnvironmentVariableIsSet("KELST_BENCH_SMALL") ? 100 : 3000;

struct Data {
    QTemporaryDir dir;
    QString folder;
    QString target;
};

QString fileOf(const QString& folder, int m, const char* suffix)
{
    return folder + QStringLiteral("/kl_%1%2.MDB").arg(m, 3, 10, QLatin1Char('0')).arg(QLatin1String(suffix));
}

// A value for every field of a row: the key from the site number, the rest filled.
void FillRow(jet::Recordset& rs, int site)
{
    for (int i = 0; i < rs.FieldCount(); ++i) {
        const jet::FieldInfo f = rs.FieldAt(i);
        vb::Variant v;
        if (i == 0) v = 1.0;
        else if (i == 1) v = QStringLiteral("市1");
        else if (f.Name == QStringLiteral("標準宅地番号")) v = QStringLiteral("宅%1").arg(site);
        else if (f.Name == QStringLiteral("標準宅地番号１") || f.Name == QStringLiteral("標準宅地番号２")) v = 0.0;
        else if (f.Type == jet::dbText || f.Type == jet::dbMemo) v = QStringLiteral("値%1").arg(site % 97);
        else if (f.Type == jet::dbInteger) v = static_cast<std::int16_t>(site % 2);
        else v = static_cast<double>(site % 1000) + 0.5;
        rs.SetValue(i, v);
    }
}

Data& data()
{
    static std::unique_ptr<Data> d = [] {
        auto p = std::make_unique<Data>();
        p->folder = p->dir.path() + QStringLiteral("/0001");
        QDir().mkpath(p->folder);
        kelst::State().DataFolder = p->dir.path();
        kelst::State().CurrentDataFileNumber = 1;
        // The title.
        {
            const QString title = p->folder + QStringLiteral("/kl_01.MDB");
            jet::DatabasePtr slot;
            kelst::CreateHeaderDatabase(1, title, slot);
            slot.reset();
            auto db = jet::OpenDatabase(title);
            db->BeginTrans();
            auto rs = db->OpenRecordset(schema::kMainTable, jet::dbOpenTable);
            rs->AddNew();
            rs->SetValue(QStringLiteral("頁番号"), 1.0);
            rs->SetValue(QStringLiteral("県コード"), QStringLiteral("東京都"));
            rs->Update();
            auto sub = db->OpenRecordset(schema::kSubTable1, jet::dbOpenTable);
            for (int m = 1; m <= kMunicipalities; ++m) {
                sub->AddNew();
                sub->SetValue(QStringLiteral("行番号"), static_cast<double>(m));
                sub->SetValue(QStringLiteral("市区町村№"), static_cast<double>(m));
                sub->SetValue(QStringLiteral("市区町村"), QStringLiteral("市%1").arg(m));
                sub->Update();
            }
            db->CommitTrans();
        }
        // Municipality 1 written row by row, the others copied from it with their own key.
        struct Kind {
            const char* suffix;
            std::function<void(std::int32_t, const QString&, jet::DatabasePtr&, const QString&)> create;
            std::vector<const char*> tables;
        };
        const Kind kinds[] = {{"_h", kelst::CreateSiteRecordDatabase, {"主テーブル", "サブテーブル"}},
                              {"_m", kelst::CreateMemoPriceDatabase, {"主テーブル"}},
                              {"_k", kelst::CreateFreeColumnDatabase, {"主テーブル"}}};
        for (const Kind& k : kinds) {
            const QString first = fileOf(p->folder, 1, k.suffix);
            jet::DatabasePtr slot;
            k.create(1, first, slot, QStringLiteral("x"));
            slot.reset();
            auto db = jet::OpenDatabase(first);
            db->BeginTrans();
            for (const char* t : k.tables) {
                auto rs = db->OpenRecordset(QString::fromUtf8(t), jet::dbOpenTable);
                for (int s = 1; s <= kSites; ++s) {
                    rs->AddNew();
                    FillRow(*rs, s);
                    rs->Update();
                }
            }
            db->CommitTrans();
            db->Close();
            for (int m = 2; m <= kMunicipalities; ++m) {
                const QString other = fileOf(p->folder, m, k.suffix);
                QFile::copy(first, other);
                auto o = jet::OpenDatabase(other);
                for (const char* t : k.tables)
                    o->Execute(QStringLiteral("UPDATE %1 SET 市区町村№ = ?, 市区町村 = ?").arg(QString::fromUtf8(t)),
                               {vb::Variant(static_cast<double>(m)), vb::Variant(QStringLiteral("市%1").arg(m))});
            }
        }
        p->target = p->folder + QStringLiteral("/kl_東京都.mdb");
        return p;
    }();
    return *d;
}

void BM_BuildPrefectureFile(benchmark::State& state)
{
    Data& d = data();
    for (auto _ : state) {
        state.PauseTiming();
        jet::RemoveDatabaseFile(d.target);
        state.ResumeTiming();
        kelst::BuildPrefectureDatabase(nullptr);
    }
    auto db = jet::OpenDatabase(d.target);
    auto rs = db->OpenRecordset(QStringLiteral("SELECT Count(*) FROM %1").arg(schema::kMainTable), jet::dbOpenSnapshot);
    if (vb::CDbl(rs->Value(0)) != kMunicipalities * kSites) {
        for (const QString& p : ui::script::prompts()) std::fprintf(stderr, "%s\n", qPrintable(p));
        std::fprintf(stderr, "%g rows\n", vb::CDbl(rs->Value(0)));
        state.SkipWithError("the build missed rows");
    }
}
BENCHMARK(BM_BuildPrefectureFile)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

bool Exec(sqlite3* db, const QString& sql)
{
    return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

void BM_BuildRawSqlite(benchmark::State& state)
{
    Data& d = data();
    const QString target = d.folder + QStringLiteral("/raw.mdb");
    const QString keys = QStringLiteral("市区町村№,市区町村,標準宅地番号,標準宅地番号１,標準宅地番号２");
    for (auto _ : state) {
        state.PauseTiming();
        jet::RemoveDatabaseFile(target);
        {
            jet::DatabasePtr slot;
            kelst::CreatePrefectureDatabase(1, target, slot, QStringLiteral("raw"));
        }
        state.ResumeTiming();
        sqlite3* db = nullptr;
        sqlite3_open_v2(target.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        jet::registerExtensions(db);
        bool ok = Exec(db, "PRAGMA locking_mode=EXCLUSIVE") && Exec(db, "PRAGMA journal_mode=WAL") &&
                  Exec(db, "PRAGMA synchronous=NORMAL");
        for (int m = 1; m <= kMunicipalities && ok; ++m) {
            for (const char* suffix : {"_h", "_m", "_k"}) {
                ok = ok && Exec(db, QStringLiteral("ATTACH DATABASE '%1' AS src").arg(fileOf(d.folder, m, suffix)));
                const QStringList tables = suffix == QLatin1String("_h")
                                               ? QStringList{schema::kMainTable, schema::kSubTable}
                                               : QStringList{schema::kMainTable};
                for (const QString& t : tables) {
                    QStringList cols, set;
                    sqlite3_stmt* info = nullptr;
                    sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info(?1, 'src')", -1, &info, nullptr);
                    const QByteArray tn = t.toUtf8();
                    sqlite3_bind_text(info, 1, tn.constData(), int(tn.size()), SQLITE_TRANSIENT);
                    while (sqlite3_step(info) == SQLITE_ROW) {
                        const QString c = QStringLiteral("\"%1\"").arg(
                            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info, 0))));
                        cols << c;
                        set << c + QStringLiteral(" = excluded.") + c;
                    }
                    sqlite3_finalize(info);
                    ok =
                        ok && Exec(db, QStringLiteral("INSERT INTO 主テーブル(%1) SELECT %1 FROM src.\"%2\" WHERE true "
                                                      "ON CONFLICT(%3) DO UPDATE SET %4")
                                           .arg(cols.join(u','), t, keys, set.join(u',')));
                }
                ok = ok && Exec(db, QStringLiteral("DETACH DATABASE src"));
            }
        }
        sqlite3_close(db);
        if (!ok) state.SkipWithError("the raw merge failed");
    }
}
BENCHMARK(BM_BuildRawSqlite)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// The program's load of the whole list: the window, its layout, statistics and rows.
void BM_LoadWholeList(benchmark::State& state)
{
    Data& d = data();
    if (!QFile::exists(d.target)) kelst::BuildPrefectureDatabase(nullptr);
    prefecture::Extraction whole;
    whole.kind = prefecture::Extraction::Kind::Whole;
    for (auto _ : state) {
        state.PauseTiming();
        auto w = std::make_unique<kl_Ken_02>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->ImText1_0->setText(QStringLiteral("東京都"));
        state.ResumeTiming();
        w->LoadList(whole);
        if (w->vaSpread1->MaxRows() != kMunicipalities * kSites) {
            state.SkipWithError("the list missed rows");
            break;
        }
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadWholeList)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// Reference: the same rows read with raw SQLite in the list's order and every one
// kept in a plain grid of texts, sized by a count first as the list is: each cell's
// text (a stored text as it is, a number written by std::to_chars) appended to one
// store of UTF-8 bytes, the cell's end kept beside it.
void BM_ReadRowsRawSqlite(benchmark::State& state)
{
    Data& d = data();
    if (!QFile::exists(d.target)) kelst::BuildPrefectureDatabase(nullptr);
    sqlite3* db = nullptr;
    sqlite3_open_v2(d.target.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    jet::registerExtensions(db);
    const QByteArray sql =
        (QStringLiteral("SELECT * FROM %1").arg(schema::kMainTable) + prefecture::ListOrder()).toUtf8();
    for (auto _ : state) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM 主テーブル", -1, &s, nullptr);
        sqlite3_step(s);
        const qsizetype count = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
        sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &s, nullptr);
        const int n = sqlite3_column_count(s);
        std::vector<std::uint32_t> cellEnds;
        cellEnds.reserve(size_t(count) * size_t(n));
        QByteArray cells;
        cells.reserve(count * n * 4);
        int rows = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            for (int k = 0; k < n; ++k) {
                switch (sqlite3_column_type(s, k)) {
                case SQLITE_TEXT:
                    cells.append(reinterpret_cast<const char*>(sqlite3_column_text(s, k)), sqlite3_column_bytes(s, k));
                    break;
                case SQLITE_NULL: break;
                default: {
                    char buffer[32];
                    const char* end = std::to_chars(buffer, buffer + sizeof buffer, sqlite3_column_double(s, k)).ptr;
                    cells.append(buffer, end - buffer);
                }
                }
                cellEnds.push_back(std::uint32_t(cells.size()));
            }
            ++rows;
        }
        sqlite3_finalize(s);
        if (rows != kMunicipalities * kSites) state.SkipWithError("the query missed rows");
        benchmark::DoNotOptimize(cells.data());
        benchmark::DoNotOptimize(cellEnds.data());
    }
    sqlite3_close(db);
}
BENCHMARK(BM_ReadRowsRawSqlite)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::script::enable();
    return benchratio::Run(
        argc, argv, {{"BM_BuildPrefectureFile", "BM_BuildRawSqlite"}, {"BM_LoadWholeList", "BM_ReadRowsRawSqlite"}});
}
