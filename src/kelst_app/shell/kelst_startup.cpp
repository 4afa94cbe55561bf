#include "platform/outside_headers.h"

#include "shell/kelst_startup.h"

#include "common/app_folder.h"
#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/file_operations.h"
#include "common/folder_settings.h"
#include "common/form_utilities.h"
#include "common/master_file_names.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "common/stored_name.h"
#include "common/value_conversion.h"
#include "data/schema_version.h"
#include "data/upgrade.h"
#include "maintenance/restore_recovery.h"
#include "masters/appraiser_code_tables.h"
#include "masters/kl_st.h"
#include "masters/master_remake.h"
#include "masters/sentence_masters.h"
#include "platform/fs/files.h"
#include "platform/fs/path.h"
#include "platform/fs/wildcard.h"
#include "platform/ui/message.h"
#include "platform/ui/show_now.h"
#include "platform/vb/conversion.h"
#include "shell/MDI.h"
#include "shell/kelst_work_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProgressBar>
#include <QStringList>

#include <vector>

namespace kelst {

namespace {

QString crLf() { return QStringLiteral("\r\n"); }
constexpr kelst::StoredName kVersionSection = u"ﾊﾞｰｼﾞｮﾝ";

struct ConfiguredFolder {
    const char16_t* key;
    QString RuntimeState::*member;
};

const ConfiguredFolder kFolders[] = {
    {u"ルートパス", &RuntimeState::RootFolder},     {u"データパス", &RuntimeState::DataFolder},
    {u"マスタパス", &RuntimeState::MasterFolder},   {u"文章マスタパス", &RuntimeState::TextMasterFolder},
    {u"統一コードパス", &RuntimeState::CodeFolder}, {u"事例マスタパス", &RuntimeState::CaseMasterFolder},
};

QString settingsFile() { return kelst::FolderSettingsFilePath(app::Folder()); }

// Keeps the folders in force before the defaults replace them, so the user can
// find what was set.
void backUpFolderSettings()
{
    const QString file = settingsFile();
    for (const ConfiguredFolder& f : kFolders)
        ZkGlobal::WriteIniString(QStringLiteral("KAN_SETFOLDER_BAK"), QString::fromUtf16(f.key), file,
                                 State().*f.member);
}

struct Threshold {
    QString set;
    const char16_t* olderThan;
    QStringList patterns;
};

// Built on first use, never while the program starts: the names come from another
// file's functions.
const std::vector<Threshold>& thresholds()
{
    static const std::vector<Threshold> table = {
        {app::kCodeSetName, u"200700100001", {kelst::CodeMasterPattern(3), kelst::CodeMasterPattern(4)}},
        {app::kCodeSetName, u"201300100001", {kelst::CodeMasterFileName(4, 8), kelst::CodeMasterFileName(5, 8)}},
        {app::kCodeSetName, u"201900040001", {kelst::CodeMasterFileName(1)}},
        {app::kCodeSetName, u"202200010011", {kelst::CodeMasterPattern(3)}},
        {app::kCodeSetName, u"202500050009", {kelst::CodeMasterFileName(4, 38)}},
        {app::kCodeSetName, u"202500050014", {kelst::CodeMasterFileName(1)}},
        {app::kNumberSetName, u"202500070030", {kelst::NumberMasterFileName(27)}},
    };
    return table;
}

// The names of the .MDB files of a set folder, by name.
QStringList sourceDatabases(const QString& folder)
{
    QStringList files;
    for (const QFileInfo& f :
         QDir(folder).entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        if (ZkGlobal::GetFileExtension(f.fileName()).toUpper() == u"MDB") files << f.fileName();
    }
    return files;
}

// The shipped name spelt as the set spells it.
QString shippedName(const QStringList& shipped, const QString& name)
{
    for (const QString& s : shipped)
        if (s.compare(name, Qt::CaseInsensitive) == 0) return s;
    return name;
}

bool sameContent(const QString& a, const QString& b)
{
    QFile one(a), two(b);
    if (one.size() != two.size() || !one.open(QIODevice::ReadOnly) || !two.open(QIODevice::ReadOnly)) return false;
    while (!one.atEnd()) {
        const QByteArray chunk = one.read(1 << 16);
        if (chunk != two.read(chunk.size())) return false;
    }
    return true;
}

// What became of the target's files that the shipped set replaces.
struct ReplacedFiles {
    QStringList trashed;   // names whose earlier file is in the trash
    QStringList keptAs;    // the earlier file stays beside it under this name
    QStringList notMoved;  // could not be moved aside: still there, not replaced
};

// Makes way in the target for the shipped files that replace the ones the patterns
// name. The user's file goes to the trash, or where no trash takes it, stays under
// a visible name; nothing is deleted for good. A file the shipped set holds no
// copy of is not taken away, for nothing would come in its place (the shipped code
// set need not hold every prefecture's tables): it keeps its rows and is brought to
// the current layout where it is.
ReplacedFiles replaceByShippedSet(const QString& source, const QString& target, const QStringList& patterns)
{
    ReplacedFiles out;
    const QStringList shipped = sourceDatabases(source);
    QStringList seen;
    for (const QString& pattern : patterns) {
        for (const QString& entry : fs::matchingEntries(ZkGlobal::AddTrailingBackslash(target) + pattern, true)) {
            const QString name = QFileInfo(entry).fileName();
            if (seen.contains(name, Qt::CaseInsensitive)) continue;
            seen << name;
            if (!shipped.contains(name, Qt::CaseInsensitive)) {
                if (UpgradeDatabaseFile(nullptr, -1, name, stamps::ProgramSchemaStamp(), target) == -1)
                    stamps::StampCurrentLayout(entry);
                continue;
            }
            // The shipped file itself (put there by a run that could not finish) is
            // not replaced by itself.
            if (sameContent(entry, QDir(source).filePath(shippedName(shipped, name)))) continue;
            const QString kept = maintenance::TrashOrKeepVisible(entry, entry, QStringLiteral(".old"));
            if (kept == entry || QFileInfo::exists(entry)) {
                out.notMoved << name;
                continue;
            }
            if (kept.isEmpty()) out.trashed << name;
            else out.keptAs << QDir::toNativeSeparators(kept);
        }
    }
    return out;
}

QString targetFolderOf(const QString& setName)
{
    auto is = [&setName](const QString& set) { return setName.compare(set, Qt::CaseInsensitive) == 0; };
    if (is(app::kSentenceSetName)) return State().TextMasterFolder;
    if (is(app::kCodeSetName)) return State().CodeFolder;
    if (is(app::kNumberSetName)) return State().MasterFolder;
    return QString();
}

}  // namespace

void Main()
{
    // The start reads some files many times: a damaged one is told of once.
    const DAV_EVI::QuietRepeatedFaults quiet;
    kl_st& splash = kl_st::instance();
    ui::ShowNow(&splash);
    DAV_EVI::LoadFolderSettings();
    PrepareDataFolders();
    DAV_EVI::UpgradeSentenceMasters();
    splash.close();
    // Shift counts at the moment the splash has closed, not before.
    const bool maximise = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
    auto* frame = new MDI;
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->Disp(maximise);
}

int CreateConfiguredFolders()
{
    int result = -1;
    for (const ConfiguredFolder& f : kFolders) {
        const QString folder = State().*f.member;
        if (ZkGlobal::FolderExists(folder)) continue;
        if (!MduFileOperation::CreateFolderTree(folder)) result = 0;
    }
    return result;
}

void PrepareDataFolders()
{
    // A restore, data-file copy or conversion cut off by a crash is settled before
    // anything creates or fills a configured folder: a folder made here would stand
    // where the cut-off run's earlier copy has to come back.
    maintenance::SettleCutOffReplacements();
    if (!CreateConfiguredFolders()) {
        ui::MsgBox(QStringLiteral("設定されているフォルダが作成できません。") + crLf() +
                       QStringLiteral("規定値に戻します。") + crLf() +
                       QStringLiteral("元の設定は %1 の [KAN_SETFOLDER_BAK] に残しました。")
                           .arg(kelst::kFolderSettingsFileName),
                   ui::vbCritical);
        backUpFolderSettings();
        DAV_EVI::WriteDefaultFolderSettings();
        DAV_EVI::LoadFolderSettings();
        CreateConfiguredFolders();
    }
    // The shared databases to their layouts; a file that is not there is left to
    // its creator.
    UpgradeDatabaseFile(nullptr, 0, kelst::kFileListName, QStringLiteral("20040825"));
    for (int n = 1; n <= 43; ++n)
        UpgradeDatabaseFile(nullptr, -1, kelst::NumberMasterFileName(n).toUpper(), QStringLiteral("20040825"));
    for (int n = 1; n <= 8; ++n)
        UpgradeDatabaseFile(nullptr, -2, kelst::SentenceMasterFileName(n), QStringLiteral("20071205"));
    InstallMasters(&kl_st::instance());
    UpgradeMasters2025();
    UpgradeAppraiserCodeTables(-1);
    PurgeWorkFilesOnce();
}

void InstallMasters(kl_st* progress)
{
    const QString kihon =
        fs::resolve(fs::toNative(ZkGlobal::AddTrailingBackslash(app::Folder()) + app::kBaseMastersFolderName));
    if (!ZkGlobal::FolderExists(kihon)) {
        ui::MsgBox(QStringLiteral("『") + kihon + QStringLiteral("』") + QStringLiteral("が存在しません。") + crLf() +
                       QStringLiteral("H18年以降のカルネアンがインストールされていません。") + crLf() +
                       QStringLiteral("これ以上動作できませんので処理を終了します。"),
                   ui::vbExclamation);
        return;
    }
    if (InstallMasterFolder(kihon, app::kSentenceSetName, progress) != -1) return;
    if (InstallMasterFolder(kihon, app::kCodeSetName, progress) != -1) return;
    InstallMasterFolder(kihon, app::kNumberSetName, progress);
}

int InstallMasterFolder(const QString& kihonFolder, const QString& setName, kl_st* progress)
{
    const QString stamp = stamps::ProgramStamp();
    const QString source = fs::resolve(ZkGlobal::AddTrailingBackslash(kihonFolder) + setName);
    if (!ZkGlobal::FolderExists(source)) {
        ui::MsgBox(QStringLiteral("『") + source + QStringLiteral("』") + QStringLiteral("が存在しません。") + crLf() +
                       QStringLiteral("H27年以降のカルネアンがインストールされていません。") + crLf() +
                       QStringLiteral("これ以上動作できませんので処理を終了してください。"),
                   ui::vbExclamation);
        return 0;
    }
    const QString target = targetFolderOf(setName);
    if (target.isEmpty() || (!ZkGlobal::FolderExists(target) && !ZkGlobal::CreateFolderTree(target))) {
        ui::MsgBox(QStringLiteral("『") + target + QStringLiteral("』") + QStringLiteral("の作成に失敗しました。") +
                       crLf() + QStringLiteral("パソコンを再起動してもう一度実行してみてください。") + crLf() +
                       QStringLiteral("これ以上動作できませんので処理を終了してください。"),
                   ui::vbExclamation);
        return 0;
    }
    // A set without database files (its files not yet built) has nothing to replace
    // the obsolete files with: nothing is deleted and nothing stamped.
    if (sourceDatabases(source).isEmpty()) return -1;
    const QString stampFile = fs::resolve(kelst::SystemSettingsFilePath(target));
    QString installed;
    const bool fresh = !ZkGlobal::FileExists(stampFile);
    if (!fresh) {
        // Read as a number and written back as text: a missing key becomes "0".
        double value = 0;
        try {
            value = vb::Val(ZkGlobal::ReadIniString(kVersionSection, setName, stampFile));
        } catch (...) {
            value = 0;
        }
        installed = vb::CStr(vb::Variant(value));
        if (installed == stamp) return -1;
    }
    // The files a newer shipped set takes the place of: in a folder never installed
    // into its municipality tables, then those of every threshold the installed
    // stamp is below.
    QStringList patterns;
    if (fresh) {
        if (setName.compare(app::kCodeSetName, Qt::CaseInsensitive) == 0) patterns << kelst::CodeMasterPattern(3);
        // A fresh copy needs no remake.
        ZkGlobal::WriteIniString(kMasterRemakeSection, setName, stampFile, kFreshMasterRemakeStamp);
    }
    for (const Threshold& t : thresholds()) {
        if (setName.compare(t.set, Qt::CaseInsensitive) != 0) continue;
        if (!(installed < QString::fromUtf16(t.olderThan))) continue;
        for (const QString& pattern : t.patterns) patterns << pattern;
    }
    const ReplacedFiles replaced = replaceByShippedSet(source, target, patterns);
    QStringList failed = CopyMasterFiles(source, target, progress);
    failed << replaced.notMoved;
    if (!replaced.trashed.isEmpty() || !replaced.keptAs.isEmpty()) {
        QString text = QStringLiteral("『") + target + QStringLiteral("』") +
                       QStringLiteral("のファイルを、新しい基本マスタに置き換えました。");
        if (!replaced.trashed.isEmpty())
            text += crLf() + crLf() + QStringLiteral("置き換える前の次のファイルは、ごみ箱に移しました。") + crLf() +
                    replaced.trashed.join(crLf());
        if (!replaced.keptAs.isEmpty())
            text += crLf() + crLf() + QStringLiteral("置き換える前のファイルは、次の名前で残しました。") + crLf() +
                    replaced.keptAs.join(crLf());
        ui::MsgBox(text, ui::vbInformation);
    }
    if (!failed.isEmpty()) {
        // Not stamped: the next start tries again.
        ui::MsgBox(QStringLiteral("『") + target + QStringLiteral("』") +
                       QStringLiteral("へ次のファイルをコピーできませんでした。") + crLf() + failed.join(crLf()) +
                       crLf() + QStringLiteral("次回の起動時にもう一度コピーします。"),
                   ui::vbExclamation);
        return 0;
    }
    ZkGlobal::WriteIniString(kVersionSection, setName, stampFile, stamp);
    return -1;
}

QStringList CopyMasterFiles(const QString& sourceFolder, const QString& targetFolder, kl_st* progress)
{
    const QDir source(sourceFolder);
    const QStringList files = sourceDatabases(sourceFolder);
    QStringList failed;
    const int n = static_cast<int>(files.size());
    for (int i = 0; i < n; ++i) {
        const QString name = files[i];
        const QString target = fs::resolve(ZkGlobal::AddTrailingBackslash(targetFolder) + name);
        if (!QFileInfo::exists(target)) {
            if (ZkGlobal::CopyFile(source.filePath(name), target)) {
                QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ReadGroup | QFileDevice::ReadOther);
                // The shipped files are made in the current layout: stamped, no later
                // start rebuilds them.
                stamps::StampCurrentLayout(target);
            } else {
                failed << name;
            }
        }
        if (progress)
            progress->DispMsg(QStringLiteral("只今準備中です・・・") + QStringLiteral("(") + name +
                              QStringLiteral(":") + QString::number(i + 1) + QStringLiteral("/") + QString::number(n) +
                              QStringLiteral(")"));
    }
    return failed;
}

}  // namespace kelst
