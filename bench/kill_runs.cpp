// Runs that replace a folder or a file by renames, killed at chosen points: before
// the first rename, between the two, and after the last. The driver
// (kill_runs.sh) prepares a folder, starts one run that kills itself at the chosen
// rename, then starts the program as a user would (the start-up that main makes)
// and checks every folder and file. Not a benchmark: a tool run by hand.
//
//   kill_runs <kind>-prepare <dir> [n|fixture]   the folders before the run
//   kill_runs <kind>-run <dir> <point>           the run, killed at the point:
//                                                none, beforeN, afterN (the N-th
//                                                rename), box (while the word that
//                                                the run is done waits for OK),
//                                                copyN (inside the N-th file copy,
//                                                its data written, before it takes
//                                                its name), recordN (before the N-th
//                                                write of the run's record takes
//                                                its name)
//   kill_runs <kind>-check <dir> [n]             the start, then every file checked
// Kinds: restore (data file 5), restore-mst (the masters), copy (data file 3 onto
// data file 5, which holds a file of its own), convert (an old-edition database
// converted in place), convert-list (the data folder's own list converted in place),
// backup (data file 5 backed up onto a medium that holds an earlier set; checked by
// a restore from the medium, then a second backup that must leave no temporary
// copy behind), own (the user's own folders and files named like a
// run's work, and no run: checked to be left alone), upgrade (a site file of n rows
// brought to its layout; one rename; checked by the next open).
// merge (municipality 101 merged onto 102, both with site and memo files, 102 with
// boundary pairs and prefecture rows), sites (sites of 101 renumbered and moved to
// 103): kill_runs_sets.cpp; csv (a CSV import of three municipalities through the
// shipped template, kill_runs_csv.cpp), exchange (kill_runs_exchange.cpp: two
// towns' site records and memo prices read from a place into a data file that holds
// one of them), memo (kill_runs_memo.cpp) and delete (every kind of the bulk delete
// ticked on the merge's data file with a file of each kind: kill_runs_delete.cpp)
// likewise; their kill points are stepN (the N-th rename, before or
// after it, or database open of the run) and copyN, counted by <kind>-count, and
// their check takes the dump of a whole run (<kind>-dump after a run to none).
// memo (the memo prices of 201 saved with its item file): kill_runs_memo.cpp, its
// points and check those of merge and sites.
// A check prints one line and exits 0 when every file is whole, 1 when it is not.

#include "kill_runs_sets.h"

#include "common/app_folder.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "common/work_records.h"
#include "data/database_creators.h"
#include "data/jet_conversion.h"
#include "data/schema.h"
#include "data/table_names.h"
#include "data/upgrade.h"
#include "kit/work_windows.h"
#include "maintenance/KAN_BAKREST.h"
#include "maintenance/KAN_COPY.h"
#include "maintenance/backup_set.h"
#include "maintenance/restore_recovery.h"
#include "platform/archive/archive.h"
#include "platform/fs/files.h"
#include "platform/jet/jet.h"
#include "platform/ui/guarded_application.h"
#include "platform/ui/message.h"
#include "platform/ui/message_watch.h"
#include "shell/MDI.h"
#include "shell/kelst_startup.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLineEdit>

#include <csignal>
#include <cstdio>

#include <unistd.h>

namespace {

const QString kSiteFile = QStringLiteral("kl_012_h.MDB");

// The application folder is dir itself, so that the start finds the folders where
// its default settings put them. Only a preparation makes them: a start or a run
// finds them as the run before left them.
void useFolders(const QString& dir, bool make)
{
    app::SetFolder(dir);
    // As main does: every temporary file is written down before it is made.
    kelst::work::RecordTemporaries(true);
    kelst::ResetState();
    kelst::RuntimeState& st = kelst::State();
    st.DataFolder = dir + QStringLiteral("/DATA");
    st.MasterFolder = dir + QStringLiteral("/MST");
    st.TextMasterFolder = dir + QStringLiteral("/BUN");
    st.CodeFolder = dir + QStringLiteral("/CODE");
    st.CaseMasterFolder = dir + QStringLiteral("/MST_KAN");
    if (make)
        for (const char* d : {"DATA/0001", "DATA/0005", "MST", "BUN", "CODE", "MST_KAN"})
            QDir().mkpath(dir + u'/' + QString::fromLatin1(d));
}

QString dataFile(const QString& dir) { return dir + QStringLiteral("/DATA/0001/") + kSiteFile; }

long rowsIn(const QString& path)
{
    try {
        auto db = jet::OpenDatabase(path, false, true);
        auto rs =
            db->OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM %1").arg(schema::kMainTable), jet::dbOpenSnapshot);
        const long n = static_cast<long>(rs->Value(0).numberValue());
        rs.reset();
        db->Close();
        return n;
    } catch (const vb::Error&) {
        return -1;
    }
}

int upgradePrepare(const QString& dir, int rows)
{
    auto db = jet::CreateDatabase(dataFile(dir));
    jet::TableDef def;
    def.Name = schema::kMainTable;
    const std::pair<const char*, int> fields[] = {{"市区町村№", jet::dbDouble},     {"市区町村", jet::dbText},
                                                  {"標準宅地番号", jet::dbText},    {"標準宅地番号1", jet::dbDouble},
                                                  {"標準宅地番号2", jet::dbDouble}, {"略称", jet::dbText}};
    for (const auto& [name, type] : fields) {
        jet::Field f;
        f.Name = QString::fromUtf8(name);
        f.Type = type;
        f.Size = type == jet::dbText ? 50 : 0;
        f.AllowZeroLength = true;
        def.Fields.push_back(f);
    }
    jet::Index ix;
    ix.Name = QStringLiteral("IDX1");
    ix.Primary = ix.Unique = true;
    ix.Fields = {QStringLiteral("市区町村№"), QStringLiteral("市区町村"), QStringLiteral("標準宅地番号"),
                 QStringLiteral("標準宅地番号1"), QStringLiteral("標準宅地番号2")};
    def.Indexes.push_back(ix);
    db->CreateTable(def);
    auto rs = db->OpenRecordset(def.Name);
    db->BeginTrans();
    for (int i = 1; i <= rows; ++i) {
        rs->AddNew();
        rs->SetValue(0, vb::Variant(12.0));
        rs->SetValue(1, vb::Variant(QStringLiteral("中央区")));
        rs->SetValue(2, vb::Variant(QStringLiteral("住宅")));
        rs->SetValue(3, vb::Variant(double(i)));
        rs->SetValue(4, vb::Variant(0.0));
        rs->SetValue(5, vb::Variant(QStringLiteral("地点%1").arg(i)));
        rs->Update();
    }
    db->CommitTrans();
    rs.reset();
    db->Close();
    ZkGlobal::WriteIniString(kSiteFile, QStringLiteral("Ver"), dir + QStringLiteral("/DATA/0001/Kelst.ini"),
                             QStringLiteral("20120101"));
    return 0;
}

int upgradeRun() { return kelst::UpgradeDatabaseFile(nullptr, 1, kSiteFile, QStringLiteral("20130704")) == -1 ? 0 : 1; }

int upgradeCheck(const QString& dir, int rows)
{
    const long found = rowsIn(dataFile(dir));
    const QStringList names = QDir(dir + QStringLiteral("/DATA/0001")).entryList(QDir::Files);
    kelst::UpgradeDatabaseFile(nullptr, 1, kSiteFile, QStringLiteral("20130704"));
    const long after = rowsIn(dataFile(dir));
    const bool whole = found == rows && after == rows;
    std::printf("%s found=%ld after-next-open=%ld files=%s\n", whole ? "OK" : "LOST", found, after,
                names.join(u',').toUtf8().constData());
    return whole ? 0 : 1;
}

// The files of a folder with a digest of each: one text to compare.
QString digestOf(const QString& folder, const QStringList& filter = {QStringLiteral("*.dat")})
{
    QStringList out;
    for (const QFileInfo& f : QDir(folder).entryInfoList(filter, QDir::Files | QDir::Hidden, QDir::Name)) {
        QFile file(f.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("unreadable");
        out << f.fileName() + u'=' +
                   QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex());
    }
    return out.join(u';');
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Where each kind replaces: the target and the name the kill looks for in a rename.
QString targetOf(const QString& dir, const QString& kind)
{
    if (kind == u"restore-mst") return dir + QStringLiteral("/MST");
    if (kind == u"convert") return dir + QStringLiteral("/DATA/0001/kl_opt8.MDB");
    if (kind == u"convert-list") return dir + QStringLiteral("/DATA/kl_FILE.MDB");
    return dir + QStringLiteral("/DATA/0005");
}

bool isConversion(const QString& kind) { return kind == u"convert" || kind == u"convert-list"; }

int restorePrepare(const QString& dir, const QString& kind, int kb)
{
    const QString target = targetOf(dir, kind);
    const QString setFolder = dir + QStringLiteral("/set");
    QDir().mkpath(setFolder);
    QDir().mkpath(target);
    for (int i = 0; i < 4; ++i) {
        QByteArray old(kb * 1024, char('a' + i));
        if (!writeFile(target + QStringLiteral("/old%1.dat").arg(i), old)) return 2;
        QByteArray fresh(kb * 1024, char('A' + i));
        for (int k = 0; k < fresh.size(); k += 97) fresh[k] = char(k * 31);
        if (!writeFile(setFolder + QStringLiteral("/new%1.dat").arg(i), fresh)) return 2;
    }
    std::vector<archive::Item> items;
    for (const QFileInfo& f : QDir(setFolder).entryInfoList(QDir::Files, QDir::Name))
        items.push_back({f.absoluteFilePath(), f.fileName(), false});
    const QString medium = dir + QStringLiteral("/medium");
    QDir().mkpath(medium);
    const QString base = kind == u"restore-mst" ? QStringLiteral("Zk_Kl_Mst_Bk") : QStringLiteral("Zk_Kl_Bk");
    if (!archive::writeLha(medium + u'/' + base + QStringLiteral(".000"), items).ok) return 2;
    if (!writeFile(medium + u'/' + base + QStringLiteral(".LST"), kelst::backup::ManifestBytes(1))) return 2;
    writeFile(dir + QStringLiteral("/before.txt"), digestOf(target).toUtf8());
    writeFile(dir + QStringLiteral("/expected.txt"), digestOf(setFolder).toUtf8());
    return 0;
}

int copyPrepare(const QString& dir)
{
    const QString source = dir + QStringLiteral("/DATA/0003");
    const QString target = targetOf(dir, QStringLiteral("copy"));
    QDir().mkpath(source);
    QDir().mkpath(target);
    if (!writeFile(source + QStringLiteral("/shared.dat"), QByteArray(200000, 'S')) ||
        !writeFile(source + QStringLiteral("/source.dat"), QByteArray(200000, 's')) ||
        !writeFile(target + QStringLiteral("/shared.dat"), QByteArray(200000, 'D')) ||
        !writeFile(target + QStringLiteral("/only.dat"), QByteArray(200000, 'o')))
        return 2;
    writeFile(dir + QStringLiteral("/before.txt"), digestOf(target).toUtf8());
    // After the copy: the source's files and the file only the destination held.
    const QString expected = dir + QStringLiteral("/expected");
    QDir().mkpath(expected);
    QFile::copy(source + QStringLiteral("/shared.dat"), expected + QStringLiteral("/shared.dat"));
    QFile::copy(source + QStringLiteral("/source.dat"), expected + QStringLiteral("/source.dat"));
    QFile::copy(target + QStringLiteral("/only.dat"), expected + QStringLiteral("/only.dat"));
    writeFile(dir + QStringLiteral("/expected.txt"), digestOf(expected).toUtf8());
    return 0;
}

int convertPrepare(const QString& dir, const QString& kind, const QString& fixture)
{
    const QString target = targetOf(dir, kind);
    if (!QFile::copy(fixture, target)) return 2;
    QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    writeFile(dir + QStringLiteral("/before.txt"),
              digestOf(QFileInfo(target).path(), {QFileInfo(target).fileName()}).toUtf8());
    return 0;
}

// The shipped master sets the start installs, each of one small database, so that a
// start finds what an installation holds.
void shipSets(const QString& dir)
{
    for (const char* file : {"Kihon/Bun/BUN_001.MDB", "Kihon/Code/code_001.MDB", "Kihon/Mst/mst1_001.MDB"}) {
        const QString path = dir + u'/' + QString::fromLatin1(file);
        QDir().mkpath(QFileInfo(path).path());
        auto db = jet::CreateDatabase(path, QStringLiteral(";LANGID=0x0411;CP=932;COUNTRY=0"));
        jet::TableDef t;
        t.Name = schema::kMainTable;
        t.Fields.push_back({QStringLiteral("行番号"), jet::dbDouble});
        t.Fields.push_back({QStringLiteral("項目１"), jet::dbText, 255, true});
        t.Indexes = {{QStringLiteral("IDX1"), true, true, {QStringLiteral("行番号")}}};
        db->CreateTable(t);
        db->Close();
    }
}

// Kills this process at the chosen rename of the run (before1, after1, after2 …;
// with within, only renames into that folder count) or at the word that the run
// is done (box).
void killAt(const QString& point, const QString& name, const QString& within = QString())
{
    if (point == u"none") return;
    if (point == u"box") {
        ui::script::onMessage([](const ui::Shown& shown) {
            if (shown.prompt.startsWith(QStringLiteral("復元しました！")) ||
                shown.prompt.startsWith(QStringLiteral("複写が完了しました！")) ||
                shown.prompt.startsWith(QStringLiteral("バックアップしました。")))
                ::kill(::getpid(), SIGKILL);
        });
        return;
    }
    static int before = 0, after = 0, copies = 0, records = 0;
    if (point.startsWith(u"copy")) {
        // Every copy of the run counts, wherever it writes.
        fs::setCopyHook([point, name](const QString&, const QString& target) {
            if (!QFileInfo(target).fileName().contains(name)) return;
            if (point == QStringLiteral("copy%1").arg(++copies)) ::kill(::getpid(), SIGKILL);
        });
        return;
    }
    if (point.startsWith(u"record")) {
        fs::setRenameHook([point](const QString&, const QString& to, bool done) {
            if (done || QFileInfo(to).absolutePath() != QDir::cleanPath(kelst::work::RecordFolder())) return;
            if (point == QStringLiteral("record%1").arg(++records)) ::kill(::getpid(), SIGKILL);
        });
        return;
    }
    fs::setRenameHook([point, name, within](const QString& from, const QString& to, bool done) {
        if (!QFileInfo(from).fileName().contains(name) && !QFileInfo(to).fileName().contains(name)) return;
        if (!within.isEmpty() && QFileInfo(to).absolutePath() != within) return;
        const int n = done ? ++after : ++before;
        if (point == (done ? QStringLiteral("after%1") : QStringLiteral("before%1")).arg(n))
            ::kill(::getpid(), SIGKILL);
    });
}

// The list of the earlier edition as its reader hands it over: the list's table
// with two rows.
jetread::Database oldList()
{
    jetread::Database db;
    db.engineVersion = 4;
    const schema::TableDef& layout = schema::FileList().tables[0];
    jetread::Table t;
    t.name = layout.name;
    for (const schema::FieldDef& f : layout.fields)
        t.columns.push_back({f.name, f.type, f.type == schema::Text ? f.size : 0});
    for (const schema::IndexDef& ix : layout.indexes) t.indexes.push_back({ix.name, ix.primary, ix.unique, ix.fields});
    for (int row = 1; row <= 2; ++row) {
        std::vector<vb::Variant> values(t.columns.size(), vb::Variant::null());
        for (size_t i = 0; i < t.columns.size(); ++i)
            if (t.columns[i].name == QStringLiteral("行番号")) values[i] = vb::Variant(double(row));
            else if (t.columns[i].name == QStringLiteral("タイトル"))
                values[i] = vb::Variant(QStringLiteral("旧データ%1").arg(row));
        t.rows.push_back(values);
    }
    db.tables.push_back(t);
    return db;
}

int run(const QString& dir, const QString& kind, const QString& point)
{
    ui::script::enable(true);
    if (kind == u"backup") {
        killAt(point, QStringLiteral("Zk_Kl_Bk"), dir + QStringLiteral("/medium"));
        KAN_BAKREST w;
        w.Prepare(QStringLiteral("バックアップ"), QStringLiteral("KL_FILE"), 5);
        w.ImTxtDrive[0]->setText(dir + QStringLiteral("/medium"));
        w.COPY_START();
        return 0;
    }
    killAt(point, QFileInfo(targetOf(dir, kind)).fileName());
    if (kind == u"restore" || kind == u"restore-mst") {
        KAN_BAKREST w;
        if (kind == u"restore") w.Prepare(QStringLiteral("復 元"), QStringLiteral("KL_FILE"), 5);
        else w.Prepare(QStringLiteral("復 元"), QStringLiteral("MST"), 0);
        w.ImTxtDrive[1]->setText(dir + QStringLiteral("/medium"));
        w.RESTOR_START();
    } else if (kind == u"copy") {
        KAN_COPY w;
        w.Prepare(QStringLiteral("メモ価格"), 3, 5);
        w.Command1_Click(0);
    } else if (isConversion(kind)) {
        // The data folder's list takes only the list's own table: its old file is
        // one of that table (the sample file's tables have no place in a list).
        if (kind == u"convert-list")
            kelst::jetconv::SetReader([](const QString&, jetread::Database& out) {
                out = oldList();
                return jetread::Result{};
            });
        kelst::jetconv::ConvertInPlace(targetOf(dir, kind));
    }
    return 0;
}

// The program's start as main makes it, every box answered with its default.
QStringList startProgram()
{
    ui::script::reset();
    app::RegisterWorkWindow(QStringLiteral("kl_file"), [](int) {});
    MDI::SetCommandLine(QString());
    kelst::Main();
    if (MDI* frame = MDI::instance()) {
        frame->SetDispCloseMsg(false);
        frame->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QStringList shown;
    for (const QString& p : ui::script::prompts())
        shown << QString(p).replace(QStringLiteral("\r\n"), QStringLiteral(" / "));
    return shown;
}

// Everything a cut-off run of any kind leaves beside its target, and the records of
// runs the start did not settle.
QStringList leftovers(const QString& dir)
{
    QStringList found;
    for (const QString& folder : {dir, dir + QStringLiteral("/DATA"), dir + QStringLiteral("/DATA/0001")})
        for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            if (name.contains(QStringLiteral(".restore-")) || name.contains(QStringLiteral(".copy-")) ||
                name.contains(QStringLiteral(".convert-")) || name.startsWith(QStringLiteral("~conv_")) ||
                name.contains(QStringLiteral("_復元")) || name.contains(QStringLiteral("_複写")) ||
                name.contains(QStringLiteral("_変換")))
                found << name;
    const QString records = dir + QStringLiteral("/.work_records/");
    for (const QString& name : QDir(records).entryList(QDir::Files | QDir::Hidden)) {
        // A running program's list of temporaries whose names were all taken out
        // (blanked) names nothing: no record is left in it.
        if (name.startsWith(QStringLiteral("temporaries-")) && readText(records + name).trimmed().isEmpty()) continue;
        found << QStringLiteral(".work_records/") + name;
    }
    return found;
}

// The user's own folders and files, named as a run's work was named, and no run.
const char* const kOwnEntries[] = {"DATA/.0005.restore-Ab12Cd/0005/own.dat",
                                   "DATA/.0005.restore-Ab12Cd/extracted/own.dat",
                                   "DATA/.copying_0006/own.dat",
                                   "DATA/.replaced_0007/own.dat",
                                   "DATA/0001/~conv_kl_opt8.MDB",
                                   "DATA/0001/kl_opt8.MDB.old",
                                   ".MST.restore-Qr90St/MST/own.dat",
                                   "DATA/~conv_kl_FILE.MDB"};

int ownPrepare(const QString& dir)
{
    for (const char* entry : kOwnEntries) {
        const QString at = dir + u'/' + QString::fromUtf8(entry);
        QDir().mkpath(QFileInfo(at).path());
        if (!writeFile(at, QByteArray("own ") + entry)) return 2;
    }
    return 0;
}

int ownCheck(const QString& dir)
{
    const QStringList shown = startProgram();
    QStringList changed;
    for (const char* entry : kOwnEntries)
        if (QFile(dir + u'/' + QString::fromUtf8(entry)).open(QIODevice::ReadOnly) &&
            readText(dir + u'/' + QString::fromUtf8(entry)) == QString::fromUtf8(QByteArray("own ") + entry))
            continue;
        else changed << QString::fromUtf8(entry);
    for (const char* made : {"DATA/0006", "DATA/0007"})
        if (QFileInfo::exists(dir + u'/' + QString::fromLatin1(made)))
            changed << QStringLiteral("made ") + QString::fromLatin1(made);
    bool told = false;
    for (const QString& p : shown) told = told || p.contains(QStringLiteral("前回の"));
    const bool whole = changed.isEmpty() && !told;
    std::printf("%s changed=[%s] boxes=[%s]\n", whole ? "OK" : "LOST", changed.join(u',').toUtf8().constData(),
                shown.join(QStringLiteral(" | ")).toUtf8().constData());
    return whole ? 0 : 1;
}

// The earlier set on the medium: data file 5 as it was, backed up by hand.
int backupPrepare(const QString& dir)
{
    if (restorePrepare(dir, QStringLiteral("restore"), 64) != 0) return 2;
    const QString medium = dir + QStringLiteral("/medium");
    // The set the preparation made holds the new files; the earlier set on the
    // medium holds data file 5 as it is now, the new one will hold one file more.
    std::vector<archive::Item> items;
    const QString target = targetOf(dir, QStringLiteral("backup"));
    for (const QFileInfo& f : QDir(target).entryInfoList({QStringLiteral("*.dat")}, QDir::Files, QDir::Name))
        items.push_back({f.absoluteFilePath(), f.fileName(), false});
    if (!archive::writeLha(medium + QStringLiteral("/Zk_Kl_Bk.000"), items).ok) return 2;
    writeFile(dir + QStringLiteral("/before.txt"), digestOf(target).toUtf8());
    if (!writeFile(target + QStringLiteral("/added.dat"), QByteArray(50000, 'n'))) return 2;
    writeFile(dir + QStringLiteral("/expected.txt"), digestOf(target).toUtf8());
    return 0;
}

// The start, then a restore from the medium into data file 4: it must find a whole
// set, the earlier one or the new one, and ask for no missing file.
int backupCheck(const QString& dir)
{
    const QStringList started = startProgram();
    ui::script::reset();
    ui::script::onMessage([](const ui::Shown& s) {
        if (s.title == QStringLiteral("オープンエラー")) ui::script::answer(ui::vbCancel);
    });
    KAN_BAKREST w;
    w.Prepare(QStringLiteral("復 元"), QStringLiteral("KL_FILE"), 4);
    w.ImTxtDrive[1]->setText(dir + QStringLiteral("/medium"));
    ui::script::answer(ui::vbOK);
    ui::script::answer(ui::vbYes);
    w.RESTOR_START();
    QStringList shown;
    for (const QString& p : ui::script::prompts())
        shown << QString(p).replace(QStringLiteral("\r\n"), QStringLiteral(" / "));
    const QString now = digestOf(dir + QStringLiteral("/DATA/0004"));
    const bool old = now == readText(dir + QStringLiteral("/before.txt"));
    const bool fresh = now == readText(dir + QStringLiteral("/expected.txt"));
    // A second backup onto the same medium: nothing a cut-off copy left stays there
    // or in the data file's folder.
    ui::script::reset();
    {
        KAN_BAKREST again;
        again.Prepare(QStringLiteral("バックアップ"), QStringLiteral("KL_FILE"), 5);
        again.ImTxtDrive[0]->setText(dir + QStringLiteral("/medium"));
        again.COPY_START();
    }
    const QStringList onMedium = QDir(dir + QStringLiteral("/medium")).entryList(QDir::Files | QDir::Hidden);
    QStringList temporaries;
    for (const QString& folder : {dir + QStringLiteral("/medium"), dir + QStringLiteral("/DATA/0005")})
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            if ((name.startsWith(u'.') && name.contains(QStringLiteral("Zk_Kl_Bk"))) ||
                name.startsWith(QStringLiteral("~Zk_Kl_Bk.LST.")))
                temporaries << name;
    const bool whole = (old || fresh) && temporaries.isEmpty();
    std::printf("%s set=%s medium=[%s] temporaries=[%s] start=[%s] restore=[%s]\n", whole ? "OK" : "LOST",
                old     ? "earlier"
                : fresh ? "new"
                        : "none",
                onMedium.join(u',').toUtf8().constData(), temporaries.join(u',').toUtf8().constData(),
                started.join(QStringLiteral(" | ")).toUtf8().constData(),
                shown.join(QStringLiteral(" | ")).toUtf8().constData());
    return whole ? 0 : 1;
}

int check(const QString& dir, const QString& kind)
{
    const QString target = targetOf(dir, kind);
    const bool missingBefore = !QFileInfo::exists(target);
    const QStringList shown = startProgram();
    QString state;
    bool whole = false;
    if (isConversion(kind)) {
        const QString folder = QFileInfo(target).path();
        const QString now = digestOf(folder, {QFileInfo(target).fileName()});
        const QString kept = digestOf(folder, {QFileInfo(target).fileName() + QStringLiteral(".old")})
                                 .replace(QStringLiteral(".old="), QStringLiteral("="));
        const QString before = readText(dir + QStringLiteral("/before.txt"));
        if (now == before && !QFileInfo::exists(target + QStringLiteral(".old"))) {
            state = QStringLiteral("earlier");
            whole = jet::HasForeignSignature(target);
        } else if (kept == before && QFileInfo::exists(target) && !jet::HasForeignSignature(target)) {
            state = QStringLiteral("converted");
            try {
                auto db = jet::OpenDatabase(target, false, true);
                auto rs = db->OpenRecordset(
                    QStringLiteral("SELECT COUNT(*) FROM ") +
                        (kind == u"convert" ? QStringLiteral("DateTest") : QStringLiteral("主テーブル")),
                    jet::dbOpenSnapshot);
                // The list made from the sample file has its own table, empty.
                whole = rs->Value(0).numberValue() > (kind == u"convert" ? 0 : -1);
                rs.reset();
                db->Close();
            } catch (const vb::Error&) {
                whole = false;
            }
        } else {
            state = QStringLiteral("mixed");
        }
    } else {
        const QString now = digestOf(target);
        const bool old = now == readText(dir + QStringLiteral("/before.txt"));
        const bool fresh = now == readText(dir + QStringLiteral("/expected.txt"));
        state = old ? QStringLiteral("earlier") : fresh ? QStringLiteral("new") : QStringLiteral("mixed");
        whole = QFileInfo(target).isDir() && (old || fresh);
    }
    const QStringList left = leftovers(dir);
    whole = whole && left.isEmpty();
    std::printf("%s target-missing-after-kill=%d state=%s left=[%s] boxes=[%s]\n", whole ? "OK" : "LOST",
                missingBefore ? 1 : 0, state.toUtf8().constData(), left.join(u',').toUtf8().constData(),
                shown.join(QStringLiteral(" | ")).toUtf8().constData());
    return whole ? 0 : 1;
}

}  // namespace

QStringList startProgramForSets() { return startProgram(); }

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::GuardedApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kelst"));
    QApplication::setQuitOnLastWindowClosed(false);
    ui::script::enable(true);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: kill_runs <kind>-<prepare|run|check> <dir> [n|point|fixture]\n");
        return 2;
    }
    const QString mode = args[1];
    const QString dir = QDir(args[2]).absolutePath();
    const QString extra = args.size() > 3 ? args[3] : QString();
    const qsizetype dash = mode.lastIndexOf(u'-');
    const QString kind = mode.left(dash), step = mode.mid(dash + 1);
    useFolders(dir, step == u"prepare");
    if (killsets::IsSetKind(kind)) {
        if (step == u"prepare") {
            shipSets(dir);
            return killsets::Prepare(dir, kind);
        }
        if (step == u"run") return killsets::Run(dir, kind, extra.isEmpty() ? QStringLiteral("none") : extra);
        if (step == u"count") return killsets::Count(dir, kind);
        if (step == u"dump") return killsets::Dump(dir);
        if (step == u"check") return killsets::Check(dir, kind, extra);
    } else if (kind == u"upgrade") {
        if (step == u"prepare") return upgradePrepare(dir, extra.toInt());
        if (step == u"run") {
            killAt(extra.isEmpty() ? QStringLiteral("none") : extra, kSiteFile);
            return upgradeRun();
        }
        if (step == u"check") return upgradeCheck(dir, extra.toInt());
    } else if (kind == u"own") {
        if (step == u"prepare") {
            shipSets(dir);
            return ownPrepare(dir);
        }
        if (step == u"run") return 0;
        if (step == u"check") return ownCheck(dir);
    } else if (kind == u"backup") {
        if (step == u"prepare") {
            shipSets(dir);
            return backupPrepare(dir);
        }
        if (step == u"run") return run(dir, kind, extra.isEmpty() ? QStringLiteral("none") : extra);
        if (step == u"check") return backupCheck(dir);
    } else if (kind == u"restore" || kind == u"restore-mst" || kind == u"copy" || isConversion(kind)) {
        if (step == u"prepare") {
            shipSets(dir);
            if (kind == u"copy") return copyPrepare(dir);
            if (isConversion(kind)) return convertPrepare(dir, kind, extra);
            return restorePrepare(dir, kind, extra.isEmpty() ? 256 : extra.toInt());
        }
        if (step == u"run") return run(dir, kind, extra.isEmpty() ? QStringLiteral("none") : extra);
        if (step == u"check") return check(dir, kind);
    }
    std::fprintf(stderr, "unknown mode\n");
    return 2;
}
