#include "platform/outside_headers.h"

#include "data/upgrade.h"

#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/database_scope.h"
#include "common/form_utilities.h"
#include "common/paths.h"
#include "common/settings_files.h"
#include "data/database_creators.h"
#include "data/jet_conversion.h"
#include "data/schema_version.h"
#include "data/upgrade_routing.h"
#include "platform/fs/files.h"
#include "platform/fs/path.h"
#include "platform/ui/message.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <vector>

namespace upgrade {

bool CreateOfKind(const Route& route, std::int32_t selector, const QString& path, const QString& name,
                  jet::DatabasePtr& slot)
{
    using namespace kelst;
    switch (route.kind) {
    case Kind::FileList: CreateFileListDatabase(QStringLiteral("kl_file"), path, slot); return true;
    case Kind::Header: CreateHeaderDatabase(selector, path, slot); return true;
    case Kind::SiteRecord: CreateSiteRecordDatabase(selector, path, slot, name); return true;
    case Kind::MemoPrice: CreateMemoPriceDatabase(selector, path, slot, name); return true;
    case Kind::FreeColumn: CreateFreeColumnDatabase(selector, path, slot, name); return true;
    case Kind::Ranking: CreateRankingDatabase(selector, path, slot, name); return true;
    case Kind::CorrectionRate: CreateCorrectionRateDatabase(selector, path, slot, name); return true;
    case Kind::Table05: CreateTable05Database(selector, path, slot, name); return true;
    case Kind::Table07: CreateTable07Database(selector, path, slot, name); return true;
    case Kind::Table072: CreateTable072Database(selector, path, slot, name); return true;
    case Kind::Group: CreateGroupDatabase(selector, path, slot, name); return true;
    case Kind::Opt1: CreateOpt1Database(selector, path, slot, name); return true;
    case Kind::Opt2: CreateOpt2Database(selector, path, slot, name); return true;
    case Kind::Opt3: CreateOpt3Database(selector, path, slot, name); return true;
    case Kind::BorderAdjustment: CreateBorderAdjustmentDatabase(selector, path, slot, name, 0); return true;
    case Kind::Prefecture: CreatePrefectureDatabase(selector, path, slot, name); return true;
    case Kind::SettingsMaster: kl_mst::CreateSettingsDatabase(1, path, slot); return true;
    case Kind::NumberMaster: {
        std::int16_t size = 255;
        kl_mst::CreateNumberMasterDatabase(size, path, slot);
        return true;
    }
    case Kind::CodeMaster:
        kl_mst::CreateCodeMasterDatabase(static_cast<std::int16_t>(route.codeKind), path, slot);
        return true;
    case Kind::TextMaster: CreateTextMasterDatabase(2, 0, path, slot); return true;
    case Kind::Unknown: break;
    }
    return false;
}

}  // namespace upgrade

namespace kelst {

namespace {

using upgrade::Kind;

std::function<void(const char*)>& StepHook()
{
    static std::function<void(const char*)> hook;
    return hook;
}

void Step(const char* name)
{
    if (StepHook()) StepHook()(name);
}

// Opens a file of the rebuild; a failure shows the fatal-error box.
bool OpenForRebuild(jet::DatabasePtr& slot, const QString& path)
{
    try {
        Step("open");
        slot = jet::OpenDatabase(path, true, false);
        return true;
    } catch (const vb::Error& e) {
        ZkGlobal::ShowFatalError(e.number(), e.description());
        return false;
    }
}

bool CallCreator(const upgrade::Route& route, std::int32_t selector, const QString& path, const QString& name,
                 jet::DatabasePtr& slot)
{
    return upgrade::CreateOfKind(route, selector, path, name, slot);
}

// Writes the stamp the creator of the kind writes after making a file.
void StampAsCreator(const upgrade::Route& route, std::int32_t selector, const QString& name)
{
    switch (route.kind) {
    case Kind::Header: WriteDatabaseVersion(selector, kelst::kTitleFileName.toUpper()); break;
    case Kind::SiteRecord:
    case Kind::MemoPrice:
    case Kind::FreeColumn:
    case Kind::Ranking:
    case Kind::CorrectionRate:
    case Kind::Table05:
    case Kind::Table07:
    case Kind::Table072:
    case Kind::Group:
    case Kind::Opt1:
    case Kind::Opt2:
    case Kind::Opt3:
    case Kind::BorderAdjustment:
    case Kind::Prefecture: WriteDatabaseVersion(selector, name); break;
    default: break;
    }
}

// Makes the new empty file of the routed kind at path, as its creator does. A
// folder holds hundreds of files of a few kinds: each kind is made once by its
// creator into a folder of this run and copied from there. The creator's stamp is
// left out when the rebuild writes the same stamp once the rows are in: until then
// a half-copied file keeps its old stamp.
void CreateByKind(const upgrade::Route& route, std::int32_t selector, const QString& path, const QString& name,
                  jet::DatabasePtr& slot, bool stampLater)
{
    static QTemporaryDir templates;
    static QHash<QString, QString> made;  // kind -> empty file of that kind
    const QString key = QStringLiteral("%1_%2").arg(static_cast<int>(route.kind)).arg(route.codeKind);
    auto it = made.find(key);
    if (it == made.end() || !QFileInfo::exists(*it)) {
        if (!templates.isValid()) {
            CallCreator(route, selector, path, name, slot);
            return;
        }
        const QString file = templates.filePath(key + QStringLiteral(".MDB"));
        jet::RemoveDatabaseFile(file);
        const QString stampFolder = stamps::DatabaseVersionFolder(selector);
        const std::optional<QString> stampBefore = stamps::ReadStamp(stampFolder, name);
        CallCreator(route, selector, file, name, slot);
        if (slot) slot->Close();
        if (stampLater) stamps::RestoreStamp(stampFolder, name, stampBefore);
        it = made.insert(key, file);
    }
    if (!QFile::copy(*it, fs::resolve(path)))
        throw vb::Error(jet::err::CannotOpenFile, QStringLiteral("'%1' を作成できませんでした。").arg(path));
    if (!stampLater) StampAsCreator(route, selector, name);
}

// Errors of one row that refuse that row alone: the copy goes on without it.
bool RowRefused(long number)
{
    return number == jet::err::DuplicateKey || number == jet::err::NullInIndex || number == jet::err::NullNotAllowed ||
           number == jet::err::ZeroLength;
}

bool IsTextType(int t) { return t == jet::dbText || t == jet::dbMemo; }

bool IsPlainNumber(int t)
{
    return t == jet::dbDouble || t == jet::dbSingle || t == jet::dbInteger || t == jet::dbLong || t == jet::dbByte;
}

// One old table to copy: its name in the backup, how statements of the new file's
// connection name its rows ("[view]" or "schema.[table]"), and its fields.
struct SourceTable {
    QString name;
    QString from;
    std::vector<jet::Field> fields;
};

// The copy of one table row by row: each old field sets the new field of the same
// folded name; a value the new field cannot take is left out, a row the new table
// refuses is dropped.
void CopyRowByRow(jet::Database& to, const SourceTable& source, const jet::TableDef& target)
{
    auto src = to.OpenRecordset(QStringLiteral("SELECT * FROM %1").arg(source.from), jet::dbOpenSnapshot);
    auto dst = to.OpenRecordset(target.Name, jet::dbOpenTable);
    // Where each old field goes, found once per table.
    const int count = src->FieldCount();
    std::vector<int> into(static_cast<size_t>(count), -1);
    std::vector<bool> takesEmpty(static_cast<size_t>(count), true);
    for (int i = 0; i < count; ++i) {
        const int j = dst->FieldIndex(src->FieldAt(i).Name);
        into[static_cast<size_t>(i)] = j;
        if (j >= 0) {
            const jet::Field& f = target.Fields[static_cast<size_t>(j)];
            takesEmpty[static_cast<size_t>(i)] = f.AllowZeroLength || !IsTextType(f.Type);
        }
    }
    for (; !src->IsEOF(); src->MoveNext()) {
        dst->AddNew();
        for (int i = 0; i < count; ++i) {
            const int j = into[static_cast<size_t>(i)];
            if (j < 0) continue;
            const vb::Variant v = src->Value(i);
            if (v.isNull()) continue;
            if (v.isString() && v.stringRef().isEmpty() && !takesEmpty[static_cast<size_t>(i)]) continue;
            try {
                dst->SetValue(j, v);
            } catch (const vb::Error&) {
                // The new field cannot take it: it keeps what a new row gets.
            }
        }
        try {
            dst->Update();
        } catch (const vb::Error& e) {
            dst->CancelUpdate();
            if (!RowRefused(e.number())) throw;
        }
    }
}

// The same copy as one statement, when every old field has the kind of its new field:
// a Null takes the new field's default as an added row would, and "" stays out of a
// field that refuses it. Empty when the statement could differ from the row-by-row
// copy (a text feeding a number or the other way round, a default that is no number).
QString CopyStatement(const SourceTable& source, const jet::TableDef& target)
{
    QStringList into, from;
    for (const jet::Field& old : source.fields) {
        const QString key = jet::FoldName(old.Name);
        const jet::Field* f = nullptr;
        for (const jet::Field& n : target.Fields)
            if (jet::FoldName(n.Name) == key) f = &n;
        if (!f) continue;
        QString expr = QStringLiteral("[%1]").arg(old.Name);
        if (IsTextType(f->Type)) {
            if (!IsTextType(old.Type)) return QString();
            if (!f->AllowZeroLength) expr = QStringLiteral("NULLIF(%1, '')").arg(expr);
        } else if (f->Type == jet::dbDouble) {
            if (!IsPlainNumber(old.Type)) return QString();
        } else if (f->Type != old.Type) {
            return QString();
        }
        if (!f->DefaultValue.isEmpty()) {
            bool number = false;
            const double d = f->DefaultValue.trimmed().toDouble(&number);
            if (!number || IsTextType(f->Type)) return QString();
            expr = QStringLiteral("COALESCE(%1, %2)").arg(expr, QString::number(d, 'g', 17));
        }
        into << QStringLiteral("[%1]").arg(f->Name);
        from << expr;
    }
    if (into.isEmpty()) return QString();
    return QStringLiteral("INSERT INTO [%1] (%2) SELECT %3 FROM %4")
        .arg(target.Name, into.join(QStringLiteral(", ")), from.join(QStringLiteral(", ")), source.from);
}

// Whether the old table has the new table's fields exactly: the same names in the
// same order, with the same kind, size and rules.
bool SameLayout(const SourceTable& source, const jet::TableDef& target)
{
    if (source.name != target.Name || source.fields.size() != target.Fields.size()) return false;
    for (size_t i = 0; i < source.fields.size(); ++i) {
        const jet::Field& a = source.fields[i];
        const jet::Field& b = target.Fields[i];
        if (a.Name != b.Name || a.Type != b.Type || a.Size != b.Size || a.AllowZeroLength != b.AllowZeroLength ||
            a.Required != b.Required || a.DefaultValue != b.DefaultValue)
            return false;
    }
    return true;
}

// The copy of a table of the current layout (a file whose stamp alone is old): whole
// records, which SQLite moves without reading each value when it reads them from a
// table of the same layout in a file attached for writing, and only when the old
// rows hold nothing the field-by-field copy would change (a Null where the new field
// has a default, "" where it refuses one). False when that does not hold or the
// statement is refused; it then leaves nothing behind.
bool CopyWholeRecords(jet::Database& to, const SourceTable& source, const jet::TableDef& target)
{
    if (!SameLayout(source, target)) return false;
    try {
        QStringList changed;
        for (const jet::Field& f : target.Fields) {
            if (!f.DefaultValue.isEmpty()) changed << QStringLiteral("[%1] IS NULL").arg(f.Name);
            if (IsTextType(f.Type) && !f.AllowZeroLength) changed << QStringLiteral("[%1] = ''").arg(f.Name);
        }
        if (!changed.isEmpty()) {
            auto rs = to.OpenRecordset(QStringLiteral("SELECT TOP 1 1 FROM %1 WHERE %2")
                                           .arg(source.from, changed.join(QStringLiteral(" OR "))),
                                       jet::dbOpenForwardOnly);
            if (!rs->IsEOF()) return false;
        }
        to.Execute(QStringLiteral("INSERT INTO [%1] SELECT * FROM %2").arg(target.Name, source.from),
                   jet::dbFailOnError);
        return true;
    } catch (const vb::Error&) {
        return false;
    }
}

// Copies the rows of every old table into the new file in one transaction: whole
// records when the table's layout is unchanged, otherwise a table in one statement
// when its rows all fit, otherwise (or when that statement is refused) row by row.
// A table the old file has holds its rows alone: the rows a creator puts in a new
// file (a marker's first row) give way to them. Any failure beyond a refused row or
// value raises, and nothing is kept.
void CopyRows(const std::vector<SourceTable>& sources, jet::Database& to)
{
    dbscope::Transaction transaction(to);
    for (const SourceTable& source : sources) {
        const jet::TableDef target = to.GetTableDef(source.name);
        to.Execute(QStringLiteral("DELETE FROM [%1]").arg(target.Name), jet::dbFailOnError);
        bool done = CopyWholeRecords(to, source, target);
        const QString statement = done ? QString() : CopyStatement(source, target);
        if (!statement.isEmpty()) {
            try {
                to.Execute(statement, jet::dbFailOnError);
                done = true;
            } catch (const vb::Error&) {
                // Some row or value does not fit: the statement left nothing behind.
            }
        }
        if (!done) CopyRowByRow(to, source, target);
    }
    transaction.Commit();
}

// The rows of every table of a file; -1 when it cannot be read.
qint64 RowsIn(const QString& path)
{
    try {
        jet::DatabasePtr db = jet::OpenDatabase(path, false, true);
        qint64 rows = 0;
        for (const QString& table : db->TableNames()) {
            if (table.contains(u']')) continue;
            auto rs = db->OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM [%1]").arg(table), jet::dbOpenSnapshot);
            rows += static_cast<qint64>(rs->Value(0).numberValue());
        }
        db->Close();
        return rows;
    } catch (const vb::Error&) {
        return -1;
    }
}

// A free name beside the file for a copy set aside: name + suffix, then + a number.
QString AsideName(const QString& path, const QString& suffix)
{
    QString candidate = path + suffix;
    for (int n = 2; QFileInfo::exists(fs::resolve(candidate)); ++n) candidate = path + suffix + QString::number(n);
    return candidate;
}

void ReportFailure(const QString& name, const QString& reason, bool restored)
{
    QString text = name + QStringLiteral(" を新しい形式に変換できませんでした。\r\n");
    text += restored ? QStringLiteral("元のファイルはそのまま残しました。")
                     : QStringLiteral("元のファイルは Bak") + name + QStringLiteral(" として残っています。");
    if (!reason.isEmpty()) text += QStringLiteral("\r\n\r\n") + reason;
    ui::MsgBox(text, ui::vbExclamation | ui::vbOKOnly);
}

}  // namespace

int UpgradeDatabaseFile(UpgradeProgressWindow* progressWindow, std::int32_t selector, const QString& fileName,
                        const QString& requiredDate, const QString& folderArg)
{
    const QString folder = folderArg.isEmpty() ? stamps::SelectorFolder(selector) : folderArg;
    const QString path = ZkGlobal::AddTrailingBackslash(folder) + fileName;
    const QString backupName = QStringLiteral("Bak") + fileName;
    const QString backupPath = ZkGlobal::AddTrailingBackslash(folder) + backupName;

    if (upgrade::IsBackupName(fileName) || fileName.right(3).toUpper() != QStringLiteral("MDB")) return 0;

    // A backup left by an interrupted rebuild is the only sure copy: bring it back
    // when the file itself is missing, otherwise keep it and say so.
    const bool fileThere = ZkGlobal::FileExists(path) != 0;
    const bool backupThere = ZkGlobal::FileExists(backupPath) != 0;
    if (!fileThere) {
        if (!backupThere) return 0;
        if (!jet::RenameDatabaseFile(backupPath, path)) {
            ReportFailure(fileName, backupName + QStringLiteral(" を元の名前に戻せませんでした。"), false);
            return 0;
        }
    } else if (backupThere) {
        // An earlier edition built the new file under the final name and left the
        // old one as the backup until the copy was done: cut off in between, the
        // file is empty and the backup holds the rows. The one with the data wins;
        // nothing is deleted.
        if (RowsIn(path) <= 0 && RowsIn(backupPath) > 0) {
            const QString aside = AsideName(path, QStringLiteral(".empty"));
            if (!jet::RenameDatabaseFile(path, aside) || !jet::RenameDatabaseFile(backupPath, path)) {
                ReportFailure(fileName, backupName + QStringLiteral(" を元の名前に戻せませんでした。"), false);
                return 0;
            }
            ui::MsgBox(fileName + QStringLiteral(" にデータが無く、") + backupName +
                           QStringLiteral(" にデータが有ったため、") + backupName + QStringLiteral(" を ") + fileName +
                           QStringLiteral(" に戻しました。\r\nデータの無いファイルは ") + QFileInfo(aside).fileName() +
                           QStringLiteral(" として残しています。"),
                       ui::vbInformation | ui::vbOKOnly);
        } else {
            ui::MsgBox(backupName + QStringLiteral(" が残っているため、") + fileName +
                           QStringLiteral(" を新しい形式に変換しませんでした。\r\n") + backupName +
                           QStringLiteral(" を確認してから、不要であれば削除してください。"),
                       ui::vbExclamation | ui::vbOKOnly);
            return 0;
        }
    }

    if (!requiredDate.isEmpty()) {
        if (stamps::IsSchemaUpToDate(stamps::ReadDatabaseVersion(folder, fileName), requiredDate)) return 0;
    }

    if (progressWindow) {
        const int left = (progressWindow->Width() - progressWindow->PanelWidth()) / 2;
        const int top = (progressWindow->Height() - progressWindow->PanelHeight()) / 2 - kUpgradePanelRaise;
        progressWindow->SetPanelPosition(left, top);
        progressWindow->SetFileNameLabel(fileName);
        progressWindow->SetPanelVisible(true);
        progressWindow->Repaint();
    }

    // Trial open: a file that cannot be opened has been reported and stays as it is.
    // Its tables are read here, for the copy into the new file.
    std::vector<SourceTable> sources;
    {
        jet::DatabasePtr trial;
        const int opened = DAV_EVI::OpenDatabase(trial, path);
        if (opened) {
            try {
                for (const QString& table : trial->TableNames())
                    sources.push_back({table, QString(), trial->GetTableDef(table).Fields});
            } catch (const vb::Error& e) {
                ZkGlobal::ShowFatalError(e.number(), e.description());
                DAV_EVI::CloseDatabase(trial);
                return 0;
            }
        }
        DAV_EVI::CloseDatabase(trial);
        if (!opened) return 0;
    }

    const upgrade::Route route = upgrade::RouteFor(fileName, folder);
    if (route.kind == Kind::Unknown) return 0;

    const std::optional<QString> oldStamp = stamps::ReadStamp(folder, fileName);
    const QString source = fs::resolve(path);
    if (QFileInfo::exists(source + QStringLiteral("-wal"))) {
        // Rows the old file has not taken in yet: it is left for an open to settle.
        ReportFailure(fileName, QStringLiteral("書き込み途中のログが残っています。"), true);
        return 0;
    }
    // The new file is built beside the old one under a hidden temporary name, written
    // down before the file is made, and put in its place in one step once its rows
    // are committed: whenever the run is cut off, the file under the name is whole
    // (old or new), and the next start removes what was being built by that name.
    // A file of the user's that merely looks like it is never touched.
    const QString building = fs::nameTemporaryFor(source);
    if (building.isEmpty()) {
        ReportFailure(fileName, QStringLiteral("作業用のファイルを作成できませんでした。"), true);
        return 0;
    }

    jet::DatabasePtr& slot = DatabaseSlots()[1];
    jet::DatabasePtr fresh;
    // On failure the file being built goes; the old one never left its place and
    // gets its old stamp back.
    auto putBack = [&](const QString& reason, bool reported) {
        DAV_EVI::CloseDatabase(fresh);
        if (slot) slot->Close();
        jet::RemoveDatabaseFile(building);
        stamps::RestoreStamp(folder, fileName, oldStamp);
        if (!reported) ReportFailure(fileName, reason, true);
        return 0;
    };
    auto describe = [](const vb::Error& e) {
        return QStringLiteral("ｴﾗｰ番号：%1\r\nｴﾗｰ原因：%2").arg(e.number()).arg(e.description());
    };

    try {
        const bool stampLater = fs::resolve(stamps::DatabaseVersionFolder(selector)) == fs::resolve(folder);
        CreateByKind(route, selector, building, fileName, slot, stampLater);
        if (slot) slot->Close();
        Step("created");
    } catch (const vb::Error& e) {
        return putBack(describe(e), false);
    }

    // The new file's connection reads each table of the old file that it also has.
    // When every one of them has its current layout, the old file is attached (the
    // one way SQLite copies whole records between files); otherwise each table is
    // linked through a view, all views sharing one read-only attachment.
    if (!OpenForRebuild(fresh, building)) return putBack(QString(), true);
    bool attached = false;
    try {
        std::vector<SourceTable> present;
        bool sameLayouts = true;
        for (const SourceTable& table : sources) {
            if (!fresh->HasTable(table.name)) continue;
            present.push_back(table);
            sameLayouts = sameLayouts && SameLayout(table, fresh->GetTableDef(table.name));
        }
        if (!present.empty()) Step("open");
        if (sameLayouts && !present.empty()) {
            fresh->Execute(QStringLiteral("ATTACH DATABASE ? AS kelst_old"), {vb::Variant(source)});
            attached = true;
            for (SourceTable& table : present) table.from = QStringLiteral("kelst_old.[%1]").arg(table.name);
        } else {
            for (size_t i = 0; i < present.size(); ++i) {
                const QString view = QStringLiteral("kelst_old_%1").arg(i + 1);
                fresh->LinkTable(view, source, present[i].name);
                present[i].from = u'[' + view + u']';
            }
        }
        CopyRows(present, *fresh);
        if (attached) fresh->Execute(QStringLiteral("DETACH DATABASE kelst_old"));
        Step("copied");
    } catch (const vb::Error& e) {
        return putBack(describe(e), false);
    }
    DAV_EVI::CloseDatabase(fresh);
    try {
        Step("replace");
    } catch (const vb::Error& e) {
        return putBack(describe(e), false);
    }
    // The committed file takes the old one's place in one step.
    QFile::remove(source + QStringLiteral("-shm"));
    if (!fs::replaceFile(building, source)) return putBack(QStringLiteral("ファイル名を変更できませんでした。"), false);
    QFile::remove(building + QStringLiteral("-shm"));

    ZkGlobal::WriteIniString(fileName, QStringLiteral("Ver"), stamps::KelstIniOf(folder), stamps::ProgramSchemaStamp());
    return -1;
}

void UpgradeFileFolderDatabases(UpgradeProgressWindow* progressWindow, std::int32_t dataFileNumber)
{
    const QString folder = fs::resolve(stamps::DatabaseVersionFolder(dataFileNumber));
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    // Files of the earlier edition: one question for the whole data file; those not
    // converted are left as they are.
    QStringList foreign;
    for (const QString& name : names)
        if (upgrade::RequiredDateInDataFile(name) && jet::HasForeignSignature(fs::join(folder, name))) foreign << name;
    QStringList skipped;
    if (!foreign.isEmpty()) {
        const QString question = QStringLiteral(
                                     "このデータには以前の版のデータベースが %1 個あります。\r\n"
                                     "新しい形式に変換しますか？\r\n\r\n"
                                     "（元のファイルは名前の後に .old を付けて残ります。）")
                                     .arg(foreign.size());
        if (ui::MsgBox(question, ui::vbQuestion | ui::vbYesNo) == ui::vbYes) {
            QStringList failures;
            for (const QString& name : foreign) {
                const jetconv::Outcome done = jetconv::ConvertInPlace(fs::join(folder, name));
                if (!done.ok) {
                    failures << done.report;
                    skipped << name;
                }
            }
            if (!failures.isEmpty())
                ui::MsgBox(failures.join(QStringLiteral("\r\n\r\n")), ui::vbExclamation | ui::vbOKOnly);
        } else {
            skipped = foreign;
        }
    }
    for (const QString& name : names) {
        if (skipped.contains(name)) continue;
        const std::optional<QString> date = upgrade::RequiredDateInDataFile(name);
        if (date) UpgradeDatabaseFile(progressWindow, dataFileNumber, name, *date, QString());
    }
    if (progressWindow) progressWindow->SetPanelVisible(false);
}

}  // namespace kelst

namespace upgrade {
void SetStepHook(std::function<void(const char* step)> hook) { kelst::StepHook() = std::move(hook); }
}  // namespace upgrade
