// The data-file upgrade and the restore, killed at random moments: the driver
// (kill_runs.sh) prepares a folder, starts one run, kills it after a random time and
// checks what the next start finds. Not a benchmark: a tool run by hand.
//
//   kill_runs upgrade-prepare <dir> <rows>   an old-layout site file of <rows> sites
//   kill_runs upgrade-run <dir>              the upgrade of that file
//   kill_runs upgrade-check <dir> <rows>     what the next open finds, then its upgrade
//   kill_runs restore-prepare <dir> <kb>     data file 5 and a backup set of other files
//   kill_runs restore-run <dir>              the restore of that set into data file 5
//   kill_runs restore-check <dir>            what the next start finds
// A check prints one line and exits 0 when the data is whole, 1 when it is not.

#include "common/app_folder.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "data/database_creators.h"
#include "data/upgrade.h"
#include "maintenance/KAN_BAKREST.h"
#include "maintenance/backup_set.h"
#include "maintenance/restore_recovery.h"
#include "platform/archive/archive.h"
#include "platform/jet/jet.h"
#include "platform/ui/guarded_application.h"
#include "platform/ui/message.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLineEdit>

#include <cstdio>

namespace {

const QString kSiteFile = QStringLiteral("kl_012_h.MDB");

void useFolders(const QString& dir)
{
    app::SetFolder(dir + QStringLiteral("/app"));
    QDir().mkpath(dir + QStringLiteral("/app"));
    kelst::ResetState();
    kelst::RuntimeState& st = kelst::State();
    st.DataFolder = dir + QStringLiteral("/DATA");
    st.MasterFolder = dir + QStringLiteral("/MST");
    st.TextMasterFolder = dir + QStringLiteral("/BUN");
    st.CodeFolder = dir + QStringLiteral("/CODE");
    for (const char* d : {"DATA/0001", "DATA/0005", "MST", "BUN", "CODE"}) QDir().mkpath(dir + u'/' + QString::fromLatin1(d));
}

QString dataFile(const QString& dir) { return dir + QStringLiteral("/DATA/0001/") + kSiteFile; }

long rowsIn(const QString& path)
{
    try {
        auto db = jet::OpenDatabase(path, false, true);
        auto rs = db->OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM 主テーブル"), jet::dbOpenSnapshot);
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
    def.Name = QStringLiteral("主テーブル");
    const std::pair<const char*, int> fields[] = {{"市区町村№", jet::dbDouble}, {"市区町村", jet::dbText}, {"標準宅地番号", jet::dbText},
                                                  {"標準宅地番号1", jet::dbDouble}, {"標準宅地番号2", jet::dbDouble}, {"略称", jet::dbText}};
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
    ix.Fields = {QStringLiteral("市区町村№"), QStringLiteral("市区町村"), QStringLiteral("標準宅地番号"), QStringLiteral("標準宅地番号1"),
                 QStringLiteral("標準宅地番号2")};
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
    ZkGlobal::WriteIniString(kSiteFile, QStringLiteral("Ver"), dir + QStringLiteral("/DATA/0001/Kelst.ini"), QStringLiteral("20120101"));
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
QString digestOf(const QString& folder)
{
    QStringList out;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files, QDir::Name)) {
        QFile file(f.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("unreadable");
        out << f.fileName() + u'=' + QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex());
    }
    return out.join(u';');
}

int restorePrepare(const QString& dir, int kb)
{
    const QString target = dir + QStringLiteral("/DATA/0005");
    const QString setFolder = dir + QStringLiteral("/set");
    QDir().mkpath(setFolder);
    for (int i = 0; i < 4; ++i) {
        QByteArray old(kb * 1024, char('a' + i));
        QFile o(target + QStringLiteral("/old%1.dat").arg(i));
        if (!o.open(QIODevice::WriteOnly) || o.write(old) != old.size()) return 2;
        QByteArray fresh(kb * 1024, char('A' + i));
        for (int k = 0; k < fresh.size(); k += 97) fresh[k] = char(k * 31);
        QFile n(setFolder + QStringLiteral("/new%1.dat").arg(i));
        if (!n.open(QIODevice::WriteOnly) || n.write(fresh) != fresh.size()) return 2;
    }
    std::vector<archive::Item> items;
    for (const QFileInfo& f : QDir(setFolder).entryInfoList(QDir::Files, QDir::Name)) items.push_back({f.absoluteFilePath(), f.fileName(), false});
    const QString medium = dir + QStringLiteral("/medium");
    QDir().mkpath(medium);
    if (!archive::writeLha(medium + QStringLiteral("/Zk_Kl_Bk.000"), items).ok) return 2;
    QFile lst(medium + QStringLiteral("/Zk_Kl_Bk.LST"));
    if (!lst.open(QIODevice::WriteOnly)) return 2;
    lst.write(kelst::backup::ManifestBytes(1));
    lst.close();
    QFile before(dir + QStringLiteral("/before.txt"));
    before.open(QIODevice::WriteOnly);
    before.write(digestOf(target).toUtf8());
    QFile expected(dir + QStringLiteral("/expected.txt"));
    expected.open(QIODevice::WriteOnly);
    expected.write(digestOf(setFolder).toUtf8());
    return 0;
}

int restoreRun(const QString& dir)
{
    ui::script::enable(true);
    KAN_BAKREST w;
    w.Prepare(QStringLiteral("復 元"), QStringLiteral("KL_FILE"), 5);
    w.ImTxtDrive[1]->setText(dir + QStringLiteral("/medium"));
    w.RESTOR_START();
    return 0;
}

QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

int restoreCheck(const QString& dir)
{
    const QString target = dir + QStringLiteral("/DATA/0005");
    const bool missingBefore = !QFileInfo(target).isDir();
    const int staging = int(QDir(dir + QStringLiteral("/DATA")).entryList({QStringLiteral(".*.restore-*")}, QDir::Dirs | QDir::Hidden).size());
    const auto settled = kelst::maintenance::SettleCutOffRestores(kelst::maintenance::RestoreParents());
    const QString now = digestOf(target);
    const bool old = now == readText(dir + QStringLiteral("/before.txt"));
    const bool restored = now == readText(dir + QStringLiteral("/expected.txt"));
    const int left = int(QDir(dir + QStringLiteral("/DATA")).entryList({QStringLiteral(".*.restore-*")}, QDir::Dirs | QDir::Hidden).size());
    const bool whole = QFileInfo(target).isDir() && (old || restored) && left == 0;
    std::printf("%s target-missing-before=%d staging-before=%d settled=%d state=%s staging-after=%d\n", whole ? "OK" : "LOST",
                missingBefore ? 1 : 0, staging, int(settled.size()), old ? "earlier" : restored ? "restored" : "mixed", left);
    return whole ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::GuardedApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kelst"));
    ui::script::enable(true);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: kill_runs <mode> <dir> [n]\n");
        return 2;
    }
    const QString mode = args[1];
    const QString dir = QDir(args[2]).absolutePath();
    const int n = args.size() > 3 ? args[3].toInt() : 0;
    useFolders(dir);
    if (mode == u"upgrade-prepare") return upgradePrepare(dir, n);
    if (mode == u"upgrade-run") return upgradeRun();
    if (mode == u"upgrade-check") return upgradeCheck(dir, n);
    if (mode == u"restore-prepare") return restorePrepare(dir, n);
    if (mode == u"restore-run") return restoreRun(dir);
    if (mode == u"restore-check") return restoreCheck(dir);
    std::fprintf(stderr, "unknown mode\n");
    return 2;
}
