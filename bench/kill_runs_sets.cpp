#include "kill_runs_sets.h"

#include "folder_as_read.h"
#include "kill_runs_delete.h"
#include "kill_runs_exchange.h"

#include "common/runtime_state.h"
#include "common/work_records.h"
#include "data/database_creators.h"
#include "kit/field_guard.h"
#include "platform/controls/number_field.h"
#include "platform/controls/text_field.h"
#include "platform/fs/files.h"
#include "platform/grid/spread_grid.h"
#include "platform/jet/jet.h"
#include "platform/jet/open_observer.h"
#include "platform/ui/message.h"
#include "platform/ui/message_watch.h"
#include "prefecture/prefecture_build.h"
#include "rename/Kl_Rename.h"
#include "rename/boundary_pair_carry.h"
#include "rename/site_conversion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <cstdio>

#include <unistd.h>

QStringList startProgramForSets();  // kill_runs.cpp
namespace killmemo {                // kill_runs_memo.cpp: the memo-price save
int Prepare(const QString& dir);
int Run(const QString& dir, const QString& point);
int Count(const QString& dir);
}  // namespace killmemo

namespace killsets {

namespace {

constexpr int kSourceSites = 40;
constexpr int kTargetSites = 20;

QString folder() { return renaming::CurrentDataFile().folder; }

void openDataFile()
{
    kelst::RuntimeState& s = kelst::State();
    s.CurrentDataFileNumber = 1;
    s.CurrentPrefectureCode = 13;
    s.CurrentPrefectureName = QStringLiteral("東京都");
}

kelst::SiteKey key(double n, const QString& m, double b1) { return {n, m, QStringLiteral("Ａ"), b1, 0}; }

void writeRows(const QString& path, const QString& table, const std::vector<kelst::SiteKey>& keys)
{
    auto db = jet::OpenDatabase(path);
    auto rs = db->OpenRecordset(table, jet::dbOpenTable);
    db->BeginTrans();
    for (const kelst::SiteKey& k : keys) {
        rs->AddNew();
        rs->SetValue(QStringLiteral("市区町村№"), vb::Variant(k.MunicipalityNo));
        rs->SetValue(QStringLiteral("市区町村"), vb::Variant(k.Municipality));
        rs->SetValue(QStringLiteral("標準宅地番号"), vb::Variant(k.SiteNumber));
        rs->SetValue(QStringLiteral("標準宅地番号１"), vb::Variant(k.SiteNumber1));
        rs->SetValue(QStringLiteral("標準宅地番号２"), vb::Variant(k.SiteNumber2));
        rs->Update();
    }
    db->CommitTrans();
    rs.reset();
    db->Close();
}

void addSites(double n, const QString& m, int count, std::vector<kelst::SiteKey>& all)
{
    const renaming::DataFile data = renaming::CurrentDataFile();
    std::vector<kelst::SiteKey> keys;
    for (int i = 1; i <= count; ++i) keys.push_back(key(n, m, i));
    for (renaming::Kind kind : {renaming::Kind::SiteRecords, renaming::Kind::MemoPrices}) {
        const QString path = renaming::FilePath(data, n, kind);
        renaming::CreateFile(data, path, kind);
        writeRows(path, QStringLiteral("主テーブル"), keys);
        if (kind == renaming::Kind::SiteRecords) writeRows(path, QStringLiteral("サブテーブル"), keys);
    }
    all.insert(all.end(), keys.begin(), keys.end());
}

void addPair(jet::Recordset& rs, double row, const kelst::SiteKey& a, const kelst::SiteKey& b)
{
    rs.AddNew();
    rs.SetValue(QStringLiteral("県コード"), vb::Variant(13.0));
    rs.SetValue(QStringLiteral("行番号"), vb::Variant(row));
    const kelst::SiteKey* sides[2] = {&a, &b};
    for (int s = 0; s < 2; ++s) {
        const QString x = s == 0 ? QStringLiteral("A") : QStringLiteral("B");
        rs.SetValue(QStringLiteral("市町村№") + x, vb::Variant(sides[s]->MunicipalityNo));
        rs.SetValue(QStringLiteral("市町村") + x, vb::Variant(sides[s]->Municipality));
        rs.SetValue(QStringLiteral("標準宅地番号") + x, vb::Variant(sides[s]->SiteNumber));
        rs.SetValue(QStringLiteral("標準宅地番号1") + x, vb::Variant(sides[s]->SiteNumber1));
        rs.SetValue(QStringLiteral("標準宅地番号2") + x, vb::Variant(sides[s]->SiteNumber2));
    }
    rs.Update();
}

// The database engine's own files beside a database that was open when the process
// was killed (its write-ahead log and index): the engine takes them up at the next
// open of that database; they are no file of the run's.
bool engineFile(const QString& name)
{
    return name.endsWith(QStringLiteral("-wal")) || name.endsWith(QStringLiteral("-shm")) ||
           name.endsWith(QStringLiteral("-journal"));
}

QString dumpText(const QString& at)
{
    QStringList out;
    for (const QFileInfo& f :
         QDir(at).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
        if (engineFile(f.fileName())) continue;
        out << QStringLiteral("== ") + f.fileName();
        if (!f.fileName().endsWith(QStringLiteral(".MDB"), Qt::CaseInsensitive)) {
            QFile file(f.absoluteFilePath());
            if (file.open(QIODevice::ReadOnly)) out << QString::fromUtf8(file.readAll());
            continue;
        }
        try {
            out << testsupport::DatabaseAsRead(f.absoluteFilePath(), true);
        } catch (const vb::Error&) {
            out << QStringLiteral("unreadable");
        }
    }
    return out.join(u'\n');
}

void killAtPoint(const QString& point)
{
    if (point == u"none") return;
    if (point == u"box") {
        ui::script::onMessage([](const ui::Shown& shown) {
            if (shown.prompt.contains(QStringLiteral("】に変換が終了しました。")) ||
                shown.prompt.startsWith(QStringLiteral("処理は終了しました。")) ||
                shown.prompt.startsWith(QStringLiteral("CSV取込が完了しました。")) ||
                shown.prompt.startsWith(QStringLiteral("取込を完了しました！")) ||
                shown.prompt == QStringLiteral("完了しました！"))
                ::kill(::getpid(), SIGKILL);
        });
        return;
    }
    static int steps = 0, copies = 0;
    if (point.startsWith(u"copy")) {
        fs::setCopyHook([point](const QString&, const QString&) {
            if (point == QStringLiteral("copy%1").arg(++copies)) ::kill(::getpid(), SIGKILL);
        });
        return;
    }
    fs::setRenameHook([point](const QString&, const QString&, bool) {
        if (point == QStringLiteral("step%1").arg(++steps)) ::kill(::getpid(), SIGKILL);
    });
    jet::SetOpenObserver([point](const QString&) {
        if (point == QStringLiteral("step%1").arg(++steps)) ::kill(::getpid(), SIGKILL);
    });
}

void drive(const QString& kind)
{
    if (kind == u"csv") return DriveCsv();
    if (killexchange::IsKind(kind)) return killexchange::Drive();
    if (kind == u"delete") return killdelete::Drive();
    auto* w = new Kl_Rename;
    if (kind == u"merge") {
        for (int i = 0; i < 4; ++i) ui::script::answer(ui::vbOK);
        w->SSCommand1_Click(2);
        w->ImNumber1[17]->SetValue(101);
        w->GuardOf(17)->Settle();
        w->ImText1[13]->SetText(QStringLiteral("千代田区"));
        w->ImNumber1[18]->SetValue(102);
        w->GuardOf(18)->Settle();
        w->ImText1[14]->SetText(QStringLiteral("中央区"));
        w->CSCmdBtn1_Click(5);
    } else {
        // Every fifth site of 千代田区 renumbered, every seventh moved to 港区.
        w->ImNumber1[16]->SetValue(101);
        w->CSCmdBtn1_Click(2);
        for (int r = 1; r <= w->vaSpread1[1]->MaxRows(); ++r) {
            const int n = w->Cell(1, 6, r).toInt();
            const auto set = [&](int col, const QString& text) {
                w->vaSpread1[1]->SetText(col, r, vb::Variant(text));
                w->vaSpread1_Change(1, col, r);
            };
            if (n % 7 == 0) {
                set(2, QStringLiteral("103"));
                set(3, QStringLiteral("港区"));
            } else if (n % 5 == 0) {
                set(6, QString::number(n + 100));
            }
        }
        ui::script::answer(ui::vbYes);
        w->CSCmdBtn1_Click(3);
    }
    delete w;
}

}  // namespace

bool IsSetKind(const QString& kind)
{
    return kind == u"merge" || kind == u"sites" || kind == u"csv" || kind == u"memo" || kind == u"delete" ||
           killexchange::IsKind(kind);
}

QString DumpText(const QString& folder) { return dumpText(folder); }

int Prepare(const QString& dir, const QString& kind)
{
    if (kind == u"memo") return killmemo::Prepare(dir);
    if (kind == u"delete") return killdelete::Prepare(dir);
    openDataFile();
    if (kind == u"csv") return PrepareCsv(dir);
    if (killexchange::IsKind(kind)) return killexchange::Prepare(dir, dumpText);
    std::vector<kelst::SiteKey> all;
    addSites(101, QStringLiteral("千代田区"), kSourceSites, all);
    addSites(102, QStringLiteral("中央区"), kTargetSites, all);
    addSites(103, QStringLiteral("港区"), 1, all);
    const renaming::DataFile data = renaming::CurrentDataFile();
    jet::DatabasePtr slot;
    kelst::CreateBorderAdjustmentDatabase(1, renaming::BoundaryPairsPath(data), slot, QStringLiteral("kl_ken_03.MDB"),
                                          0);
    slot.reset();
    {
        auto db = jet::OpenDatabase(renaming::BoundaryPairsPath(data));
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        const kelst::SiteKey port = key(103, QStringLiteral("港区"), 1);
        addPair(*rs, 1, key(101, QStringLiteral("千代田区"), 1), port);
        addPair(*rs, 2, key(101, QStringLiteral("千代田区"), 7), key(102, QStringLiteral("中央区"), 2));
        addPair(*rs, 1, key(102, QStringLiteral("中央区"), 1), port);
        addPair(*rs, 1, port, key(102, QStringLiteral("中央区"), 3));
        addPair(*rs, 2, port, key(101, QStringLiteral("千代田区"), 14));
        rs.reset();
        db->Close();
    }
    const QString opt3 = folder() + QStringLiteral("/kl_opt3.MDB");
    kelst::CreateOpt3Database(1, opt3, slot, QStringLiteral("kl_opt3.MDB"));
    slot.reset();
    writeRows(opt3, QStringLiteral("主テーブル"), {key(101, QStringLiteral("千代田区"), 1)});
    const QString prefecture = kelst::PrefectureFilePath(folder(), QStringLiteral("東京都"));
    kelst::CreatePrefectureDatabase(1, prefecture, slot, QFileInfo(prefecture).fileName());
    slot.reset();
    writeRows(prefecture, QStringLiteral("主テーブル"), all);
    QFile before(dir + QStringLiteral("/before.txt"));
    return before.open(QIODevice::WriteOnly) && before.write(dumpText(folder()).toUtf8()) >= 0 ? 0 : 2;
}

int Run(const QString& dir, const QString& kind, const QString& point)
{
    if (kind == u"memo") return killmemo::Run(dir, point);
    openDataFile();
    ui::script::enable(true);
    killAtPoint(point);
    drive(kind);
    return 0;
}

int Count(const QString& dir, const QString& kind)
{
    if (kind == u"memo") return killmemo::Count(dir);
    openDataFile();
    ui::script::enable(true);
    int steps = 0, copies = 0;
    fs::setRenameHook([&](const QString&, const QString&, bool) { ++steps; });
    jet::SetOpenObserver([&](const QString&) { ++steps; });
    fs::setCopyHook([&](const QString&, const QString&) { ++copies; });
    drive(kind);
    std::printf("steps=%d copies=%d\n", steps, copies);
    return 0;
}

QString FolderText() { return dumpText(folder()); }

int Dump(const QString&)
{
    openDataFile();
    std::printf("%s", dumpText(folder()).toUtf8().constData());
    return 0;
}

int Check(const QString& dir, const QString& kind, const QString& expectedFile)
{
    const QStringList shown = startProgramForSets();
    openDataFile();
    const QString now = dumpText(folder());
    auto read = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    const bool old = now == read(dir + QStringLiteral("/before.txt"));
    const bool fresh = now == read(expectedFile);
    QStringList left;
    for (const QString& name :
         QDir(kelst::State().DataFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        if (name.contains(QStringLiteral(".set-"))) left << name;
    for (const QString& name : QDir(folder()).entryList(QDir::Files | QDir::Hidden))
        if (name.startsWith(u'.')) left << name;
    for (const QString& name : QDir(kelst::work::RecordFolder()).entryList(QDir::Files | QDir::Hidden)) {
        // The checking program's own list of temporaries, its names all taken out
        // (blanked), names nothing: no record is left in it.
        if (name.startsWith(QStringLiteral("temporaries-")) &&
            read(QDir(kelst::work::RecordFolder()).filePath(name)).trimmed().isEmpty())
            continue;
        left << QStringLiteral(".work_records/") + name;
    }
    QStringList engine;
    for (const QString& name : QDir(folder()).entryList(QDir::Files | QDir::Hidden))
        if (engineFile(name)) engine << name;
    // The start says once what it did, naming the run that was cut.
    const QString run = kind == u"csv"               ? QStringLiteral("前回のCSV取込")
                        : killexchange::IsKind(kind) ? QStringLiteral("前回のデータ授受の取込")
                        : kind == u"sites"           ? QStringLiteral("前回の標準宅地番号の変換")
                        : kind == u"memo"            ? QStringLiteral("前回のメモ価格の保存")
                        : kind == u"delete"          ? QStringLiteral("前回の一括削除")
                        : kind == u"merge"           ? QStringLiteral("前回の市区町村一括変換")
                                                     : QString();
    int told = 0;
    bool named = true;
    for (const QString& box : shown)
        if (box.startsWith(QStringLiteral("前回の"))) {
            ++told;
            named = named && (run.isEmpty() || box.startsWith(run));
        }
    const bool whole = (old || fresh) && left.isEmpty() && told <= 1 && named;
    std::printf("%s state=%s left=[%s] engine=[%s] boxes=[%s]\n", whole ? "OK" : "LOST",
                old     ? "old"
                : fresh ? "new"
                        : "half",
                left.join(u',').toUtf8().constData(), engine.join(u',').toUtf8().constData(),
                shown.join(QStringLiteral(" | ")).toUtf8().constData());
    return whole ? 0 : 1;
}

}  // namespace killsets
