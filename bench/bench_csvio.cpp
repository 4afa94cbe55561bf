// CSV import of a 10,000-record file and CSV export of a 3,000-site municipality,
// beside the same work done directly: the import beside the same file parsed by the
// CSV reader alone plus the same rows inserted with raw SQLite prepared statements in
// one transaction per file; the export beside the same rows read with raw SQLite (one
// keyed look-up of the sub row and the memo price per site) and the same bytes
// written with plain file I/O.

#include "bench_ratio.h"

#include "common/app_folder.h"
#include "common/cls_csv_reader.h"
#include "common/runtime_state.h"
#include "csvio/csv_export.h"
#include "csvio/csv_import.h"
#include "data/database_creators.h"
#include "platform/jet/jet.h"
#include "platform/jet/jet_internal.h"
#include "platform/text/cp932.h"
#include "platform/ui/message.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int kRecords = 10000;
constexpr int kSites = 3000;

// Items of the import and the CSV columns (from 1) that feed them.
const std::vector<std::pair<int, int>> kImportItems = {{1, 1},   {3, 2},   {4, 3},   {5, 4},   {6, 5},   {8, 6},
                                                       {12, 7},  {15, 8},  {26, 9},  {27, 10}, {25, 11}, {84, 12},
                                                       {85, 13}, {86, 14}, {87, 15}, {92, 16}};
// The export's columns: key, texts and numbers of the site, the sub texts, the memo prices.
const std::vector<int> kExportItems = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 16, 19, 26, 27, 28, 37,
                                       47, 48, 49, 50, 51, 85, 86, 87, 88, 91, 92, 93, 94, 95, 100, 101, 102};

void removeDatabase(const QString& file)
{
    for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(file + QString::fromUtf8(suffix));
}

sqlite3* openRaw(const QString& p)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(p.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    jet::registerExtensions(db);
    sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr,
                 nullptr);
    return db;
}

struct Bench {
    QTemporaryDir dir;
    QString importFolder, exportFolder, emptyH, emptyM, csv, outFolder;
    QByteArray exported;

    Bench()
    {
        app::SetFolder(dir.filePath(QStringLiteral("app")));
        QDir().mkpath(app::Folder());
        ui::script::enable(true);
        kelst::State().DataFolder = dir.filePath(QStringLiteral("DATA"));
        kelst::State().CodeFolder = dir.filePath(QStringLiteral("CODE"));
        kelst::State().CurrentDataFileNumber = 1;
        importFolder = dir.filePath(QStringLiteral("DATA/0001"));
        exportFolder = dir.filePath(QStringLiteral("DATA/0002"));
        outFolder = dir.filePath(QStringLiteral("OUT"));
        for (const QString& f : {importFolder, exportFolder, kelst::State().CodeFolder}) QDir().mkpath(f);
        jet::DatabasePtr slot;
        const QString master = kelst::State().CodeFolder + QStringLiteral("/code_313.MDB");
        kl_mst::CreateCodeMasterDatabase(3, master, slot);
        slot.reset();
        {
            auto db = jet::OpenDatabase(master);
            auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
            rs->AddNew();
            rs->SetValue(QStringLiteral("行番号"), 1.0);
            rs->SetValue(QStringLiteral("コード"), 101.0);
            rs->SetValue(QStringLiteral("項目1"), QStringLiteral("中央区"));
            rs->Update();
        }
        for (const QString& folder : {importFolder, exportFolder}) makeTitle(folder);
        emptyH = dir.filePath(QStringLiteral("empty_h.MDB"));
        emptyM = dir.filePath(QStringLiteral("empty_m.MDB"));
        kelst::CreateSiteRecordDatabase(1, emptyH, slot, QStringLiteral("kl_101_h.MDB"));
        slot.reset();
        kelst::CreateMemoPriceDatabase(1, emptyM, slot, QStringLiteral("kl_101_m.MDB"));
        slot.reset();
        makeCsv();
        makeSites();
    }

    static void makeTitle(const QString& folder)
    {
        jet::DatabasePtr slot;
        kelst::CreateHeaderDatabase(1, folder + QStringLiteral("/kl_01.MDB"), slot);
        slot.reset();
        auto db = jet::OpenDatabase(folder + QStringLiteral("/kl_01.MDB"));
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        rs->AddNew();
        rs->SetValue(QStringLiteral("頁番号"), 1.0);
        rs->SetValue(QStringLiteral("県コード№"), 13.0);
        rs->Update();
        auto rows = db->OpenRecordset(QStringLiteral("サブテーブル１"), jet::dbOpenTable);
        rows->AddNew();
        rows->SetValue(QStringLiteral("行番号"), 1.0);
        rows->SetValue(QStringLiteral("市区町村№"), 101.0);
        rows->SetValue(QStringLiteral("市区町村"), QStringLiteral("中央区"));
        rows->Update();
    }

    void makeCsv()
    {
        csv = dir.filePath(QStringLiteral("in.csv"));
        QString text = QStringLiteral("市区町村,番号,番号1,番号2,略称,用途,所在,地積,最寄駅,距離,街路,緯度,経度,A,B,意見\r\n");
        for (int i = 0; i < kRecords; ++i)
            text += QStringLiteral("101,中央%1,%2,0,略%3,住宅地,中央一丁目%3番,\"1,%4.5\",東京駅,%5,\"角地,南東\",35.68%6,139.76%6,%7,%8,\"意見 %3\"\r\n")
                        .arg(i / 100)
                        .arg(i % 100)
                        .arg(i)
                        .arg(i % 1000, 3, 10, QLatin1Char('0'))
                        .arg(i % 2000)
                        .arg(i % 100)
                        .arg(250000 + i)
                        .arg(240000 + i);
        QFile f(csv);
        f.open(QIODevice::WriteOnly);
        f.write(text::toCp932(text));
    }

    // The export's municipality: sites with their sub rows and memo prices.
    void makeSites()
    {
        QFile::copy(emptyH, exportFolder + QStringLiteral("/kl_101_h.MDB"));
        QFile::copy(emptyM, exportFolder + QStringLiteral("/kl_101_m.MDB"));
        for (const char* kind : {"h", "m"}) {
            auto db = jet::OpenDatabase(exportFolder + QStringLiteral("/kl_101_") + QString::fromUtf8(kind) + QStringLiteral(".MDB"));
            auto main = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
            jet::RecordsetPtr sub;
            if (*kind == 'h') sub = db->OpenRecordset(QStringLiteral("サブテーブル"), jet::dbOpenTable);
            db->BeginTrans();
            for (int i = 0; i < kSites; ++i) {
                auto key = [&](jet::Recordset& rs) {
                    rs.AddNew();
                    rs.SetValue(QStringLiteral("市区町村№"), 101.0);
                    rs.SetValue(QStringLiteral("市区町村"), QStringLiteral("中央区"));
                    rs.SetValue(QStringLiteral("標準宅地番号"), QStringLiteral("中央%1").arg(i / 100));
                    rs.SetValue(QStringLiteral("標準宅地番号１"), double(i % 100));
                    rs.SetValue(QStringLiteral("標準宅地番号２"), 0.0);
                };
                key(*main);
                if (*kind == 'h') {
                    main->SetValue(QStringLiteral("整理番号"), double(kSites - i));
                    for (const char* f : {"略称", "用途区分", "分科会", "担当鑑定士", "所在地番", "住居表示", "所有者名", "最寄駅", "区域", "用途地域"})
                        main->SetValue(QString::fromUtf8(f), QString::fromUtf8(f) + QString::number(i));
                    for (const char* f : {"地積", "道路幅員", "最寄駅ｍ", "指定建ぺい率", "指定容積率", "緯度", "経度"})
                        main->SetValue(QString::fromUtf8(f), 100.25 + i);
                    key(*sub);
                    for (const char* f : {"街路その他", "交通その他", "環境その他"})
                        sub->SetValue(QString::fromUtf8(f), QString::fromUtf8(f) + QStringLiteral("\"引用\"") + QString::number(i));
                    sub->Update();
                } else {
                    for (const char* f : {"今回標準価格A", "前回標準価格B", "率1", "率2", "時点修正1変動率", "時点修正1価格"})
                        main->SetValue(QString::fromUtf8(f), 100.5 + i);
                    main->SetValue(QStringLiteral("代表不動産鑑定士意見"), QStringLiteral("意見%1").arg(i));
                }
                main->Update();
            }
            db->CommitTrans();
        }
    }

    void freshImportFiles()
    {
        for (const char* kind : {"h", "m"}) {
            const QString target = importFolder + QStringLiteral("/kl_101_") + QString::fromUtf8(kind) + QStringLiteral(".MDB");
            removeDatabase(target);
            QFile::copy(*kind == 'h' ? emptyH : emptyM, target);
        }
    }

    csvio::ExportChoices exportChoices() const
    {
        csvio::ExportChoices c;
        c.outputFolder = outFolder;
        c.prefectureCode = 13;
        c.allMunicipalities = true;
        for (int item : kExportItems) {
            c.itemTexts << QString::number(item);
            c.captions << csvio::ExportItemCaption(item);
        }
        return c;
    }
};

Bench& bench()
{
    static Bench b;
    return b;
}

void BM_ImportCsv(benchmark::State& state)
{
    Bench& b = bench();
    csvio::ImportChoices choices;
    choices.municipalityFromCsv = true;
    choices.prefectureCode = 13;
    for (const auto& [item, column] : kImportItems) choices.columns[static_cast<std::size_t>(item)] = column - 1;
    for (auto _ : state) {
        state.PauseTiming();
        b.freshImportFiles();
        state.ResumeTiming();
        csvio::CsvImporter importer(choices, b.importFolder, 1, kelst::State().CodeFolder);
        if (csvio::ImportCsvFile(b.csv, true, 16, importer) != kRecords) state.SkipWithError("not every record was imported");
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_ImportCsv)->Unit(benchmark::kMillisecond);

// The file parsed by the CSV reader alone; the same fields, converted as the import
// converts them, inserted with raw SQL into the same files in one transaction each.
void BM_ImportReference(benchmark::State& state)
{
    Bench& b = bench();
    const char* mainSql =
        "INSERT INTO \"主テーブル\"(\"市区町村№\",\"市区町村\",\"標準宅地番号№\",\"標準宅地番号\",\"標準宅地番号１\",\"標準宅地番号２\","
        "\"略称\",\"整理番号\",\"用途区分\",\"所在地番\",\"地積\",\"最寄駅\",\"最寄駅ｍ\",\"緯度\",\"経度\",\"確定フラグ\") "
        "VALUES (?,?,0,?,?,?,?,0,?,?,?,?,?,?,?,0)";
    const char* subSql =
        "INSERT INTO \"サブテーブル\"(\"市区町村№\",\"市区町村\",\"標準宅地番号\",\"標準宅地番号１\",\"標準宅地番号２\",\"街路その他\") "
        "VALUES (?,?,?,?,?,?)";
    const char* memoSql =
        "INSERT INTO \"主テーブル\"(\"市区町村№\",\"市区町村\",\"標準宅地番号\",\"標準宅地番号１\",\"標準宅地番号２\",\"今回標準価格A\","
        "\"前回標準価格B\",\"率1\",\"代表不動産鑑定士意見\") VALUES (?,?,?,?,?,?,?,?,?)";
    auto number = [](const QString& s) { return QString(s).remove(u',').toDouble(); };
    for (auto _ : state) {
        state.PauseTiming();
        b.freshImportFiles();
        state.ResumeTiming();
        ClsCsvReader reader;
        reader.OpenStream(b.csv);
        const std::vector<ClsCsvReader::Record> records = reader.ReadToEnd();
        reader.CloseStream();
        sqlite3* h = openRaw(b.importFolder + QStringLiteral("/kl_101_h.MDB"));
        sqlite3* m = openRaw(b.importFolder + QStringLiteral("/kl_101_m.MDB"));
        sqlite3_stmt *main = nullptr, *sub = nullptr, *memo = nullptr;
        sqlite3_prepare_v2(h, mainSql, -1, &main, nullptr);
        sqlite3_prepare_v2(h, subSql, -1, &sub, nullptr);
        sqlite3_prepare_v2(m, memoSql, -1, &memo, nullptr);
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_exec(m, "BEGIN", nullptr, nullptr, nullptr);
        const QByteArray name = QStringLiteral("中央区").toUtf8();
        for (std::size_t r = 1; r < records.size(); ++r) {
            const ClsCsvReader::Record& rec = records[r];
            if (rec.Count() != 16) continue;
            auto text = [&](int col) { return rec.Item(col).trimmed().toUtf8(); };
            const QByteArray site = text(2), abbreviation = text(5), usage = text(6).left(6), address = text(7),
                             station = text(9), street = text(11), opinion = text(16);
            auto key = [&](sqlite3_stmt* st) {
                sqlite3_bind_double(st, 1, number(rec.Item(1)));
                sqlite3_bind_text(st, 2, name.constData(), static_cast<int>(name.size()), SQLITE_STATIC);
                sqlite3_bind_text(st, 3, site.constData(), static_cast<int>(site.size()), SQLITE_STATIC);
                sqlite3_bind_double(st, 4, number(rec.Item(3)));
                sqlite3_bind_double(st, 5, number(rec.Item(4)));
            };
            key(main);
            sqlite3_bind_text(main, 6, abbreviation.constData(), static_cast<int>(abbreviation.size()), SQLITE_STATIC);
            sqlite3_bind_text(main, 7, usage.constData(), static_cast<int>(usage.size()), SQLITE_STATIC);
            sqlite3_bind_text(main, 8, address.constData(), static_cast<int>(address.size()), SQLITE_STATIC);
            sqlite3_bind_double(main, 9, number(rec.Item(8)));
            sqlite3_bind_text(main, 10, station.constData(), static_cast<int>(station.size()), SQLITE_STATIC);
            sqlite3_bind_double(main, 11, number(rec.Item(10)));
            sqlite3_bind_double(main, 12, number(rec.Item(12)));
            sqlite3_bind_double(main, 13, number(rec.Item(13)));
            if (sqlite3_step(main) != SQLITE_DONE) state.SkipWithError("raw insert failed");
            sqlite3_reset(main);
            key(sub);
            sqlite3_bind_text(sub, 6, street.constData(), static_cast<int>(street.size()), SQLITE_STATIC);
            if (sqlite3_step(sub) != SQLITE_DONE) state.SkipWithError("raw insert failed");
            sqlite3_reset(sub);
            key(memo);
            const double a = number(rec.Item(14)), bb = number(rec.Item(15));
            sqlite3_bind_double(memo, 6, a);
            sqlite3_bind_double(memo, 7, bb);
            sqlite3_bind_double(memo, 8, a / bb * 100);
            sqlite3_bind_text(memo, 9, opinion.constData(), static_cast<int>(opinion.size()), SQLITE_STATIC);
            if (sqlite3_step(memo) != SQLITE_DONE) state.SkipWithError("raw insert failed");
            sqlite3_reset(memo);
        }
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_exec(m, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_finalize(main);
        sqlite3_finalize(sub);
        sqlite3_finalize(memo);
        sqlite3_close(h);
        sqlite3_close(m);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_ImportReference)->Unit(benchmark::kMillisecond);

void BM_ExportCsv(benchmark::State& state)
{
    Bench& b = bench();
    const csvio::ExportChoices choices = b.exportChoices();
    for (auto _ : state) {
        if (csvio::ExportMunicipalities(choices, b.exportFolder) != csvio::ExportOutcome::Written)
            state.SkipWithError("nothing written");
    }
    QFile f(b.outFolder + QStringLiteral("/101_中央区.csv"));
    f.open(QIODevice::ReadOnly);
    b.exported = f.readAll();
    state.SetItemsProcessed(state.iterations() * kSites);
}
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond);

// The sites in the export's order with every value taken, each sub row and memo price
// by its key; then the same bytes written line by line.
void BM_ExportReference(benchmark::State& state)
{
    Bench& b = bench();
    if (b.exported.isEmpty()) csvio::ExportMunicipalities(b.exportChoices(), b.exportFolder);
    QFile exported(b.outFolder + QStringLiteral("/101_中央区.csv"));
    exported.open(QIODevice::ReadOnly);
    const QList<QByteArray> lines = exported.readAll().split('\n');
    const QByteArray out = b.dir.filePath(QStringLiteral("ref.csv")).toUtf8();
    const char* keyed = "WHERE \"市区町村№\"=?1 AND \"市区町村\"=?2 AND \"標準宅地番号\"=?3 AND \"標準宅地番号１\"=?4 AND \"標準宅地番号２\"=?5";
    for (auto _ : state) {
        sqlite3* h = openRaw(b.exportFolder + QStringLiteral("/kl_101_h.MDB"));
        sqlite3* m = openRaw(b.exportFolder + QStringLiteral("/kl_101_m.MDB"));
        sqlite3_stmt *main = nullptr, *sub = nullptr, *memo = nullptr;
        sqlite3_prepare_v2(h,
                           "SELECT * FROM \"主テーブル\" WHERE \"市区町村№\"=101 AND \"市区町村\"='中央区' ORDER BY \"市区町村№\","
                           "\"整理番号\",\"標準宅地番号\",\"標準宅地番号１\",\"標準宅地番号２\"",
                           -1, &main, nullptr);
        sqlite3_prepare_v2(h, (QByteArray("SELECT * FROM \"サブテーブル\" ") + keyed).constData(), -1, &sub, nullptr);
        sqlite3_prepare_v2(m, (QByteArray("SELECT * FROM \"主テーブル\" ") + keyed).constData(), -1, &memo, nullptr);
        std::size_t total = 0;
        while (sqlite3_step(main) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(main); ++i) total += static_cast<std::size_t>(sqlite3_column_bytes(main, i));
            for (sqlite3_stmt* st : {sub, memo}) {
                sqlite3_bind_double(st, 1, sqlite3_column_double(main, 0));
                sqlite3_bind_text(st, 2, reinterpret_cast<const char*>(sqlite3_column_text(main, 1)), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 3, reinterpret_cast<const char*>(sqlite3_column_text(main, 3)), -1, SQLITE_TRANSIENT);
                sqlite3_bind_double(st, 4, sqlite3_column_double(main, 4));
                sqlite3_bind_double(st, 5, sqlite3_column_double(main, 5));
                if (sqlite3_step(st) == SQLITE_ROW)
                    for (int i = 0; i < sqlite3_column_count(st); ++i) total += static_cast<std::size_t>(sqlite3_column_bytes(st, i));
                sqlite3_reset(st);
            }
        }
        sqlite3_finalize(main);
        sqlite3_finalize(sub);
        sqlite3_finalize(memo);
        sqlite3_close(h);
        sqlite3_close(m);
        std::FILE* f = std::fopen(out.constData(), "wb");
        for (const QByteArray& line : lines) {
            std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), f);
            std::fputc('\n', f);
        }
        std::fclose(f);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kSites);
}
BENCHMARK(BM_ExportReference)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return benchratio::Run(argc, argv, {{"BM_ImportCsv", "BM_ImportReference"}, {"BM_ExportCsv", "BM_ExportReference"}});
}
