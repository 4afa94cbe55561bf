// CSV import of a 10,000-record file and CSV export of a 3,000-site municipality,
// beside the same work done directly: the import beside the same file decoded and
// split with plain tools plus the same rows inserted with raw SQLite prepared
// statements in one transaction per file; the export beside the same files' rows read
// with raw SQLite in one join (site rows, their sub rows and memo prices), the values
// formatted, quoted and put into code page 932 through a table, and written at once.

#include "bench_plain_text.h"
#include "bench_ratio.h"
#include "bench_raw_sqlite.h"

#include "common/app_folder.h"
#include "common/runtime_state.h"
#include "csvio/csv_export.h"
#include "csvio/csv_import.h"
#include "data/database_creators.h"
#include "data/table_names.h"
#include "platform/jet/jet.h"
#include "platform/jet/jet_internal.h"
#include "platform/text/cp932.h"
#include "platform/ui/message.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Record i has the site key (i / 100, i % 100), so the 10,000 records have distinct keys, from 中央0
// with 0 to 中央99 with 99.
constexpr int kRecords = 10000;
constexpr int kSites = 3000;

// Items of the import and the CSV columns (from 1) that feed them.
const std::vector<std::pair<int, int>> kImportItems = {{1, 1},   {3, 2},   {4, 3},   {5, 4},   {6, 5},   {8, 6},
                                                       {12, 7},  {15, 8},  {26, 9},  {27, 10}, {25, 11}, {84, 12},
                                                       {85, 13}, {86, 14}, {87, 15}, {92, 16}};
// The export's columns: key, texts and numbers of the site, the sub texts, the memo prices.
const std::vector<int> kExportItems = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 16, 19,  26,  27, 28,
                                       37, 47, 48, 49, 50, 51, 85, 86, 87, 88, 91, 92, 93, 94, 95, 100, 101, 102};

// SQLite keeps recent changes in the -wal file and its index in -shm. If these stayed behind, a
// new database copied to the same name could be opened with the old one's log. Removing a name
// that does not exist merely returns false, which is ignored here.
void removeDatabase(const QString& file)
{
    for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(file + QString::fromUtf8(suffix));
}

// The data shared by the four benchmarks, kept in one temporary folder that is deleted with this
// object. DATA/0001 receives the imports and DATA/0002 holds the filled municipality for the
// exports, so importing never changes what is exported. The empty databases are templates: they
// are copied, not written to, after their creation.
struct Bench {
    QTemporaryDir dir;
    QString importFolder, exportFolder, emptyH, emptyM, csv, outFolder;

    // The order matters: the folders must exist before databases are created in them, and
    // makeSites copies the empty templates, so these come before it.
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
            // The block closes the code master once its row is stored. The row pairs 101 with 中央区;
            // the CSV carries only the number, and the reference import writes the same name
            // itself.
            auto db = jet::OpenDatabase(master);
            auto rs = db->OpenRecordset(schema::kMainTable, jet::dbOpenTable);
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
        // The template is released before anything copies it, since a copy of a database that is
        // still open can miss changes that are only in its -wal file.
        slot.reset();
        kelst::CreateMemoPriceDatabase(1, emptyM, slot, QStringLiteral("kl_101_m.MDB"));
        slot.reset();
        makeCsv();
        makeSites();
    }

    // Gives a data folder its title database: prefecture 13 and a list with the single
    // municipality 101. The export reference reads this list to learn which site files to open, so
    // the number must agree with the kl_101 file names.
    static void makeTitle(const QString& folder)
    {
        jet::DatabasePtr slot;
        kelst::CreateHeaderDatabase(1, folder + QStringLiteral("/kl_01.MDB"), slot);
        slot.reset();
        auto db = jet::OpenDatabase(folder + QStringLiteral("/kl_01.MDB"));
        auto rs = db->OpenRecordset(schema::kMainTable, jet::dbOpenTable);
        rs->AddNew();
        rs->SetValue(QStringLiteral("頁番号"), 1.0);
        rs->SetValue(QStringLiteral("県コード№"), 13.0);
        rs->Update();
        auto rows = db->OpenRecordset(schema::kSubTable1, jet::dbOpenTable);
        rows->AddNew();
        rows->SetValue(QStringLiteral("行番号"), 1.0);
        rows->SetValue(QStringLiteral("市区町村№"), 101.0);
        rows->SetValue(QStringLiteral("市区町村"), QStringLiteral("中央区"));
        rows->Update();
    }

    // Writes a caption line and kRecords lines of 16 fields. Some quoted fields contain commas, so
    // splitting at each comma would give too many fields. Record 1234 has the site key 中央12, 34,
    // 0, the area "1,234.5" and the latitude 35.6834.
    void makeCsv()
    {
        csv = dir.filePath(QStringLiteral("in.csv"));
        QString text =
            QStringLiteral("市区町村,番号,番号1,番号2,略称,用途,所在,地積,最寄駅,距離,街路,緯度,経度,A,B,意見\r\n");
        for (int i = 0; i < kRecords; ++i)
            text +=
                QStringLiteral(
                    "101,中央%1,%2,0,略%3,住宅地,中央一丁目%3番,\"1,%4.5\",東京駅,%5,\"角地,南東\",35.68%6,139.76%6,%7,%8,\"意見 %3\"\r\n")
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
        // The text is encoded as code page 932, so both imports have to decode it.
        f.write(text::toCp932(text));
    }

    // The export's municipality: sites with their sub rows and memo prices.
    void makeSites()
    {
        QFile::copy(emptyH, exportFolder + QStringLiteral("/kl_101_h.MDB"));
        QFile::copy(emptyM, exportFolder + QStringLiteral("/kl_101_m.MDB"));
        // The h file takes the site rows and their sub rows, the m file the memo prices. Each is
        // filled in one transaction, which spares a commit per row.
        for (const char* kind : {"h", "m"}) {
            auto db = jet::OpenDatabase(exportFolder + QStringLiteral("/kl_101_") + QString::fromUtf8(kind) +
                                        QStringLiteral(".MDB"));
            auto main = db->OpenRecordset(schema::kMainTable, jet::dbOpenTable);
            jet::RecordsetPtr sub;
            if (*kind == 'h') sub = db->OpenRecordset(schema::kSubTable, jet::dbOpenTable);
            db->BeginTrans();
            for (int i = 0; i < kSites; ++i) {
                // Starts a new row and sets its five key fields. Main, sub and memo rows of site i
                // all go through here, so the joins on these fields find exactly one partner each;
                // site 1234 gets 中央12, 34 and 0.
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
                    // The numbers run against the order of insertion: the first site gets 3000 and
                    // the last gets 1. Rows returned as they were inserted would therefore be in
                    // the wrong order for the export, which sorts by this field.
                    main->SetValue(QStringLiteral("整理番号"), double(kSites - i));
                    for (const char* f : {"略称", "用途区分", "分科会", "担当鑑定士", "所在地番", "住居表示",
                                          "所有者名", "最寄駅", "区域", "用途地域"})
                        main->SetValue(QString::fromUtf8(f), QString::fromUtf8(f) + QString::number(i));
                    for (const char* f : {"地積", "道路幅員", "最寄駅ｍ", "指定建ぺい率", "指定容積率", "緯度", "経度"})
                        main->SetValue(QString::fromUtf8(f), 100.25 + i);
                    key(*sub);
                    // These texts contain double quotes, which a quoted CSV field has to write
                    // doubled, so the final comparison of the two files covers escaping too.
                    for (const char* f : {"街路その他", "交通その他", "環境その他"})
                        sub->SetValue(QString::fromUtf8(f),
                                      QString::fromUtf8(f) + QStringLiteral("\"引用\"") + QString::number(i));
                    sub->Update();
                } else {
                    // The values start at 100.5, so a rate shown less 100 begins at 0.5.
                    for (const char* f :
                         {"今回標準価格A", "前回標準価格B", "率1", "率2", "時点修正1変動率", "時点修正1価格"})
                        main->SetValue(QString::fromUtf8(f), 100.5 + i);
                    main->SetValue(QStringLiteral("代表不動産鑑定士意見"), QStringLiteral("意見%1").arg(i));
                }
                main->Update();
            }
            db->CommitTrans();
        }
    }

    // Puts the import folder back to empty databases, so that each iteration inserts into the same
    // starting state instead of adding to the rows of the one before. Both import benchmarks call
    // it with the timer paused.
    void freshImportFiles()
    {
        for (const char* kind : {"h", "m"}) {
            const QString target =
                importFolder + QStringLiteral("/kl_101_") + QString::fromUtf8(kind) + QStringLiteral(".MDB");
            // QFile::copy does not overwrite an existing file, so the old database has to go
            // first.
            removeDatabase(target);
            QFile::copy(*kind == 'h' ? emptyH : emptyM, target);
        }
    }

    // The item texts and captions are parallel lists in the order of kExportItems. The reference
    // writes its header from the same captions, so a change to the item list reaches both exports.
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

// Built on the first call and not at program start. The benchmarks call it before their loops, so
// the setup is not timed, whichever of them runs first.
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
    // The table counts CSV columns from 1, the choices from 0: the pair {84, 12} stores 11 under
    // item 84.
    for (const auto& [item, column] : kImportItems) choices.columns[static_cast<std::size_t>(item)] = column - 1;
    for (auto _ : state) {
        state.PauseTiming();
        b.freshImportFiles();
        state.ResumeTiming();
        // The importer is created and destroyed within the timed part, so the work of its
        // constructor and destructor counts, and it is gone before the next iteration replaces the
        // files.
        csvio::CsvImporter importer(choices, b.importFolder, 1, kelst::State().CodeFolder);
        // The count is checked so that an import that stops early or skips records is reported as
        // an error and not as a good time.
        if (csvio::ImportCsvFile(b.csv, true, 16, importer) != kRecords)
            state.SkipWithError("not every record was imported");
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_ImportCsv)->Unit(benchmark::kMillisecond);

// Reference: the file read, decoded from code page 932 and split as CSV with plain
// tools; the same fields, converted as the import converts them, inserted with raw
// SQLite into the same files in one transaction each.
void BM_ImportReference(benchmark::State& state)
{
    Bench& b = bench();
    // The literal zeros fill 標準宅地番号№, 整理番号 and 確定フラグ, which have no CSV column, leaving 13
    // parameters. In all three statements parameters 1 to 5 are the site key in the same order,
    // which lets one lambda bind it for each.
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
        const QString text = benchtext::readAll(b.csv);
        const QList<QStringView> lines = benchtext::lines(text);
        sqlite3* h = benchraw::open(b.importFolder + QStringLiteral("/kl_101_h.MDB"));
        sqlite3* m = benchraw::open(b.importFolder + QStringLiteral("/kl_101_m.MDB"));
        sqlite3_stmt* main = benchraw::prepare(h, mainSql);
        sqlite3_stmt* sub = benchraw::prepare(h, subSql);
        sqlite3_stmt* memo = benchraw::prepare(m, memoSql);
        // Each file has its own connection and so needs its own transaction. Without them SQLite
        // would commit after each insert, and the commits would outweigh the rest of the work.
        benchraw::exec(h, "BEGIN");
        benchraw::exec(m, "BEGIN");
        const QString name = QStringLiteral("中央区");
        QStringList rec;
        for (qsizetype r = 1; r < lines.size(); ++r) {
            benchtext::splitCsv(lines[r], rec);
            // Lines without exactly 16 fields are passed over, which also keeps the item lambda
            // within the list.
            if (rec.size() != 16) continue;
            // Takes column numbers from 1, as in kImportItems, and trims the field. It reads rec,
            // which is refilled for each line, so it must be used only after the split.
            auto item = [&](int col) { return rec[col - 1].trimmed(); };
            const QString site = item(2);
            auto key = [&](sqlite3_stmt* st) {
                sqlite3_bind_double(st, 1, number(item(1)));
                benchraw::bindText(st, 2, name);
                benchraw::bindText(st, 3, site);
                sqlite3_bind_double(st, 4, number(item(3)));
                sqlite3_bind_double(st, 5, number(item(4)));
            };
            key(main);
            benchraw::bindText(main, 6, item(5));
            // Cuts the use class to six characters; 住宅地 has three and stays whole.
            benchraw::bindText(main, 7, item(6).left(6));
            benchraw::bindText(main, 8, item(7));
            sqlite3_bind_double(main, 9, number(item(8)));
            benchraw::bindText(main, 10, item(9));
            sqlite3_bind_double(main, 11, number(item(10)));
            sqlite3_bind_double(main, 12, number(item(12)));
            sqlite3_bind_double(main, 13, number(item(13)));
            if (sqlite3_step(main) != SQLITE_DONE) state.SkipWithError("raw insert failed");
            // A stepped statement must be reset before new values can be bound. Its old bindings
            // survive the reset, but each parameter is bound again for the next record.
            sqlite3_reset(main);
            // CSV column 11 goes to the sub table and not to the site row, so the key is repeated
            // there for the later join.
            key(sub);
            benchraw::bindText(sub, 6, item(11));
            if (sqlite3_step(sub) != SQLITE_DONE) state.SkipWithError("raw insert failed");
            sqlite3_reset(sub);
            key(memo);
            // Columns 14 and 15 also yield the rate, current price over previous price in percent.
            // Record 0 has 250000 and 240000, which gives about 104.17. The previous price in this
            // data is at least 240000, so the division is never by zero.
            const double a = number(item(14)), bb = number(item(15));
            sqlite3_bind_double(memo, 6, a);
            sqlite3_bind_double(memo, 7, bb);
            sqlite3_bind_double(memo, 8, a / bb * 100);
            benchraw::bindText(memo, 9, item(16));
            if (sqlite3_step(memo) != SQLITE_DONE) state.SkipWithError("raw insert failed");
            sqlite3_reset(memo);
        }
        benchraw::exec(h, "COMMIT");
        benchraw::exec(m, "COMMIT");
        // Statements are finalized before their connection is closed, because sqlite3_close
        // refuses to close while any remain. This cleanup is inside the timed part.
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
    // Built once outside the loop, so assembling the item lists and captions is not timed.
    const csvio::ExportChoices choices = b.exportChoices();
    for (auto _ : state) {
        // An outcome other than Written marks the run as failed, so an export that produced
        // nothing gives no time.
        if (csvio::ExportMunicipalities(choices, b.exportFolder) != csvio::ExportOutcome::Written)
            state.SkipWithError("nothing written");
    }
    state.SetItemsProcessed(state.iterations() * kSites);
}
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond);

// A stored value as the CSV shows it, quoted, in code page 932: a text as it
// stands, a number with at most 15 significant digits, Null as nothing; the change
// items show the rate less 100 with one decimal.
void appendValue(std::string& out, const benchtext::Cp932Table& cp932, sqlite3_stmt* st, int col, bool change)
{
    // Null and ordinary texts are finished inside the switch. Numbers, and texts in a change
    // column, go on to the number formatting below.
    switch (sqlite3_column_type(st, col)) {
    case SQLITE_NULL: out += "\"\""; return;
    case SQLITE_TEXT: {
        const auto* text = sqlite3_column_text(st, col);
        // The byte count is asked for after the text, since fetching the text may convert the
        // value and change its length.
        const int n = sqlite3_column_bytes(st, col);
        if (!change) {
            out += '"';
            cp932.appendQuotedUtf8(out, text, n);
            out += '"';
            return;
        }
        // An empty or all-blank text in a change column is written as an empty field; all_of is
        // also true for zero characters. Other text is read as a number further down.
        if (std::all_of(text, text + n, [](unsigned char c) { return c == ' '; })) {
            out += "\"\"";
            return;
        }
        break;
    }
    default: break;
    }
    double v = sqlite3_column_double(st, col);
    char buffer[48];
    const char* end;
    if (change) {
        // Zero stays zero and is written as 0.0, where subtracting would give -100.0. A rate of
        // 101.5 becomes 1.5, and 98.3 becomes -1.7.
        if (v != 0) v -= 100;
        end = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 1).ptr;
    } else {
        end = benchtext::numberChars(buffer, buffer + sizeof buffer, v);
    }
    out += '"';
    // to_chars writes no terminating null, so the length comes from the returned end pointer.
    out.append(buffer, end - buffer);
    out += '"';
}

// The reference's timed work, a function of its own so a profiler can count its
// instructions alone: the files of every municipality of the title written.
[[gnu::noinline]] void writeReferenceFiles(Bench& b, const benchtext::Cp932Table& cp932, const QByteArray& sql,
                                           const std::vector<bool>& change, const QStringList& captions,
                                           std::string& out)
{
    // The prefecture code is the first export item and not a column of the query, so it is put in
    // front of each row as a constant.
    const char* const prefecture = "\"13\"";
    sqlite3* title = benchraw::open(b.exportFolder + QStringLiteral("/kl_01.MDB"));
    sqlite3_stmt* rows = benchraw::prepare(
        title, "SELECT 市区町村№, 市区町村 FROM サブテーブル１ WHERE 行番号 BETWEEN 1 AND 150 ORDER BY 行番号");
    // The list is read completely and the title closed before the site files are opened. Lines
    // with the number 0 are left out, and so are Null ones, since SQLite returns 0 for them.
    std::vector<std::pair<double, QString>> municipalities;
    while (sqlite3_step(rows) == SQLITE_ROW)
        if (sqlite3_column_double(rows, 0) != 0)
            municipalities.emplace_back(sqlite3_column_double(rows, 0), benchraw::text(rows, 1));
    sqlite3_finalize(rows);
    sqlite3_close(title);
    for (const auto& [number, name] : municipalities) {
        const QString code = QStringLiteral("%1").arg(qint64(number), 3, 10, QLatin1Char('0'));
        sqlite3* h = benchraw::open(b.exportFolder + QStringLiteral("/kl_%1_h.MDB").arg(code));
        // The query names its memo table through the schema memo, so the file must be attached
        // under that name before the query is prepared.
        sqlite3_stmt* attach = benchraw::prepare(h, "ATTACH DATABASE ? AS memo");
        benchraw::bindText(attach, 1, b.exportFolder + QStringLiteral("/kl_%1_m.MDB").arg(code));
        if (sqlite3_step(attach) != SQLITE_DONE) std::abort();
        sqlite3_finalize(attach);
        sqlite3_stmt* st = benchraw::prepare(h, sql.constData());
        sqlite3_bind_double(st, 1, number);
        benchraw::bindText(st, 2, name);
        // Empties the buffer without giving up its memory, so later files need no new allocation
        // unless they are larger.
        out.resize(0);
        // The captions include the prefecture column, so the header has one field more than the
        // query has columns.
        for (qsizetype i = 0; i < captions.size(); ++i) {
            if (i > 0) out += ',';
            out += '"';
            cp932.appendQuotedUtf16(out, captions[i]);
            out += '"';
        }
        out += "\r\n";
        while (sqlite3_step(st) == SQLITE_ROW) {
            out += prefecture;
            // The flags correspond one to one to the query's columns, so their number also sets
            // how many columns are read.
            for (int c = 0; c < int(change.size()); ++c) {
                out += ',';
                appendValue(out, cp932, st, c, change[size_t(c)]);
            }
            out += "\r\n";
        }
        sqlite3_finalize(st);
        sqlite3_close(h);
        // Goes to the fixture's own folder and not to the export's output folder, so it cannot
        // overwrite the file it is compared with.
        QFile file(b.dir.filePath(QStringLiteral("ref_%1.csv").arg(code)));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(out.data(), qint64(out.size())) != qint64(out.size()))
            std::abort();
    }
}

// Reference: the title's municipalities, then for each one joined read with raw
// SQLite (the site rows in the export's order, each with its sub row and memo price
// by the site key, the memo-price file attached, only the exported columns), every
// value formatted with std::to_chars, quoted and put into code page 932 through a
// table into one buffer, and the file written with one write; checked afterwards
// to be the program's file byte for byte.
void BM_ExportReference(benchmark::State& state)
{
    Bench& b = bench();
    // The exported columns under their stored names, from the table each comes from.
    QByteArray selected;
    std::vector<bool> change;  // per exported column from the second: a change item
    {
        // The databases are opened here only to look up column names. The block closes them before
        // the timed loop opens the same files with raw SQLite.
        auto h = jet::OpenDatabase(b.exportFolder + QStringLiteral("/kl_101_h.MDB"));
        auto m = jet::OpenDatabase(b.exportFolder + QStringLiteral("/kl_101_m.MDB"));
        auto main = h->OpenRecordset(schema::kMainTable, jet::dbOpenTable);
        auto sub = h->OpenRecordset(schema::kSubTable, jet::dbOpenTable);
        auto memo = m->OpenRecordset(schema::kMainTable, jet::dbOpenTable);
        for (int item : kExportItems) {
            // Item 1 is the prefecture code, which writeReferenceFiles adds itself.
            if (item == 1) continue;
            const csvio::ExportSource source = csvio::ExportItemSource(item);
            jet::Recordset& rs = source == csvio::ExportSource::Sub    ? *sub
                                 : source == csvio::ExportSource::Memo ? *memo
                                                                       : *main;
            // The item's field name is looked up in the table it comes from, and the name found
            // there is quoted for the SQL, so the query uses the table's own spelling.
            const QByteArray stored =
                jet::quoteIdent(rs.FieldAt(rs.FieldIndex(csvio::GetItemFieldName(item))).Name).toUtf8();
            if (!selected.isEmpty()) selected += ", ";
            // The prefix must match the aliases in the query below: h for site rows, s for sub
            // rows and p for memo prices. The main and memo tables have the same name, so only the
            // alias tells their columns apart.
            selected += source == csvio::ExportSource::Sub ? "s." : source == csvio::ExportSource::Memo ? "p." : "h.";
            selected += stored;
            // Must add one flag for each selected column, or the later columns would be formatted
            // by the wrong rule. Of the exported items, 100, 101 and 102 fall into this range.
            change.push_back(item >= 100 && item <= 104);
        }
    }
    // Builds the join condition over all five key fields for one alias. Leaving one out could
    // match a site with rows of others and multiply the output lines.
    auto onKey = [](const char* t) {
        return QByteArray(" ON ") + t + ".市区町村№ = h.市区町村№ AND " + t + ".市区町村 = h.市区町村 AND " + t +
               ".標準宅地番号 = h.標準宅地番号 AND " + t + ".標準宅地番号１ = h.標準宅地番号１ AND " + t +
               ".標準宅地番号２ = h.標準宅地番号２";
    };
    // The left joins keep a site that has no sub or memo row, with its fields written empty.
    // Parameters ?1 and ?2 are the municipality's number and name. The sort ends with the site
    // key, so sites with equal 整理番号 still come in a fixed order.
    const QByteArray sql =
        "SELECT " + selected + " FROM 主テーブル h LEFT JOIN サブテーブル s" + onKey("s") +
        " LEFT JOIN memo.主テーブル p" + onKey("p") +
        " WHERE h.市区町村№ = ?1 AND h.市区町村 = ?2 ORDER BY h.市区町村№, h.整理番号, h.標準宅地番号, "
        "h.標準宅地番号１, h.標準宅地番号２";
    const QStringList captions = b.exportChoices().captions;
    const benchtext::Cp932Table cp932;
    std::string out;  // keeps its memory from file to file
    for (auto _ : state) writeReferenceFiles(b, cp932, sql, change, captions, out);
    // The program's file written afresh, then the two compared.
    const QString programFile =
        b.outFolder + QStringLiteral("/") + csvio::ExportFileName(101, QStringLiteral("中央区"));
    // With the old file gone, an earlier export cannot stand in for this one in the comparison.
    // All this happens after the loop, when the timer has stopped.
    QFile::remove(programFile);
    // The comparison runs only if the export succeeded. A difference marks the reference as
    // failed, since its time would then be for other work than the program's.
    if (csvio::ExportMunicipalities(b.exportChoices(), b.exportFolder) != csvio::ExportOutcome::Written ||
        !benchtext::sameBytes(b.dir.filePath(QStringLiteral("ref_101.csv")), programFile))
        state.SkipWithError("the reference's file differs from the program's");
    state.SetItemsProcessed(state.iterations() * kSites);
}
BENCHMARK(BM_ExportReference)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Each pair names the program's benchmark first and its reference second. The strings have to
    // equal the registered function names, so renaming a function means changing them here too.
    return benchratio::Run(argc, argv,
                           {{"BM_ImportCsv", "BM_ImportReference"}, {"BM_ExportCsv", "BM_ExportReference"}});
}
