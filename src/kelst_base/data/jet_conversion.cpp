#include "platform/outside_headers.h"

#include "data/jet_conversion.h"

#include "common/database_scope.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/work_records.h"
#include "data/database_creators.h"
#include "data/schema_version.h"
#include "data/upgrade.h"
#include "data/upgrade_routing.h"
#include "platform/fs/files.h"
#include "platform/fs/path.h"

#include <QDir>
#include <QFileInfo>

namespace kelst::jetconv {

namespace {

Reader& currentReader()
{
    static Reader reader;
    return reader;
}

bool isTextType(int t) { return t == jet::dbText || t == jet::dbMemo; }

// Errors of one row that refuse that row alone.
bool rowRefused(long number)
{
    return number == jet::err::DuplicateKey || number == jet::err::NullInIndex || number == jet::err::NullNotAllowed ||
           number == jet::err::ZeroLength;
}

// The definition of an old table in the system's types; pictures and other binary
// columns are left out.
jet::TableDef definitionOf(const jetread::Table& old)
{
    jet::TableDef def;
    def.Name = old.name;
    QStringList kept;
    for (const jetread::Column& c : old.columns) {
        jet::Field f;
        f.Name = c.name;
        switch (c.type) {
        case jet::dbBoolean:
        case jet::dbByte:
        case jet::dbInteger:
        case jet::dbLong:
        case jet::dbCurrency:
        case jet::dbSingle:
        case jet::dbDouble:
        case jet::dbDate: f.Type = c.type; break;
        case jet::dbDecimal: f.Type = jet::dbDouble; break;
        case jet::dbText:
            f.Type = jet::dbText;
            f.Size = c.size > 0 && c.size <= 255 ? c.size : 255;
            break;
        case jet::dbMemo: f.Type = jet::dbMemo; break;
        case 15:  // replication id, as its text
            f.Type = jet::dbText;
            f.Size = 38;
            break;
        default: continue;
        }
        f.AllowZeroLength = isTextType(f.Type);
        def.Fields.push_back(f);
        kept << jet::FoldName(c.name);
    }
    for (const jetread::Index& ix : old.indexes) {
        jet::Index ni;
        ni.Name = ix.name;
        ni.Primary = ix.primary;
        ni.Unique = ix.unique;
        for (const QString& f : ix.fields)
            if (kept.contains(jet::FoldName(f))) ni.Fields << f;
        if (ni.Fields.size() == ix.fields.size()) def.Indexes.push_back(ni);
    }
    return def;
}

// Copies the rows of one old table into the table of the same name: each old
// column sets the field of the same folded name; a value the field cannot take is
// left out, a row the table refuses is counted (and refuses the conversion).
void copyRows(jet::Database& db, const jetread::Table& old, Outcome& outcome)
{
    const jet::TableDef target = db.GetTableDef(old.name);
    auto rs = db.OpenRecordset(target.Name, jet::dbOpenTable);
    const size_t count = old.columns.size();
    std::vector<int> into(count, -1);
    std::vector<bool> takesEmpty(count, true);
    for (size_t i = 0; i < count; ++i) {
        const int j = rs->FieldIndex(old.columns[i].name);
        into[i] = j;
        if (j >= 0) {
            const jet::Field& f = target.Fields[static_cast<size_t>(j)];
            takesEmpty[i] = f.AllowZeroLength || !isTextType(f.Type);
        }
    }
    for (const std::vector<vb::Variant>& row : old.rows) {
        rs->AddNew();
        for (size_t i = 0; i < count && i < row.size(); ++i) {
            if (into[i] < 0) continue;
            const vb::Variant& v = row[i];
            if (v.isNull()) continue;
            if (v.isString() && v.stringRef().isEmpty() && !takesEmpty[i]) continue;
            try {
                rs->SetValue(into[i], v);
            } catch (const vb::Error&) {
                // The field cannot take it: it keeps what a new row gets.
            }
        }
        try {
            rs->Update();
            ++outcome.rows;
        } catch (const vb::Error& e) {
            rs->CancelUpdate();
            if (!rowRefused(e.number())) throw;
            ++outcome.refused;
        }
    }
}

struct RowsRefused {
    QString report;
};

QString failureText(const QString& name, const QString& reason)
{
    return name + QStringLiteral(" を新しい形式に変換できませんでした。") +
           (reason.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + reason);
}

bool replaceFile(const QString& from, const QString& to) { return fs::rename(from, to); }

}  // namespace

void SetReader(Reader reader) { currentReader() = std::move(reader); }

jetread::Result Read(const QString& path, jetread::Database& out)
{
    if (currentReader()) return currentReader()(path, out);
    return jetread::ReadDatabase(path, out);
}

Outcome WriteConverted(const jetread::Database& source, const QString& targetPath, const QString& fileName,
                       const QString& folder, std::int32_t selector)
{
    Outcome outcome;
    const upgrade::Route route = upgrade::RouteFor(fileName, folder);
    // Only the files of a data file carry stamps.
    const QString stampFolder = selector >= 0 ? stamps::DatabaseVersionFolder(selector) : QString();
    const std::optional<QString> stampBefore =
        stampFolder.isEmpty() ? std::nullopt : stamps::ReadStamp(stampFolder, fileName);
    const QString path = fs::resolve(targetPath);
    jet::DatabasePtr db;
    // On failure nothing is left at the target and the stamp is as it was.
    auto undo = [&] {
        if (db) {
            try {
                db->Close();
            } catch (...) {
            }
        }
        db.reset();
        jet::RemoveDatabaseFile(path);
        if (!stampFolder.isEmpty()) stamps::RestoreStamp(stampFolder, fileName, stampBefore);
        outcome.ok = false;
    };
    try {
        if (route.kind != upgrade::Kind::Unknown) {
            upgrade::CreateOfKind(route, selector, path, fileName, db);
            if (db) db->Close();
            db = jet::OpenDatabase(path, true, false);
        } else {
            db = jet::CreateDatabase(path, schema::kCreationLocale);
            for (const jetread::Table& t : source.tables) db->CreateTable(definitionOf(t));
        }
        dbscope::Transaction transaction(*db);
        // A row the new table refuses, or a table it has none for, would be lost
        // without a word: the file is not converted, as when a table cannot be read
        // whole.
        QStringList refusedIn;
        for (const jetread::Table& t : source.tables) {
            if (!db->HasTable(t.name)) {
                // A table the kind's file has no place for: its rows would be lost
                // without a word, so the file is not converted (an empty one is no loss).
                if (!t.rows.empty())
                    refusedIn << QStringLiteral(
                                     "表「%1」の %2 行は、新しい形式のファイルに同じ名前の表がないため書き込めません。")
                                     .arg(t.name)
                                     .arg(static_cast<qlonglong>(t.rows.size()));
                continue;
            }
            const long before = outcome.refused;
            copyRows(*db, t, outcome);
            if (outcome.refused > before)
                refusedIn
                    << QStringLiteral(
                           "表「%1」の %2 行のうち %3 行を新しい形式の表に書き込めませんでした（同じキーの行があるか、キーの値がありません）。")
                           .arg(t.name)
                           .arg(static_cast<qlonglong>(t.rows.size()))
                           .arg(outcome.refused - before);
        }
        if (!refusedIn.isEmpty()) throw RowsRefused{refusedIn.join(QStringLiteral("\r\n"))};
        transaction.Commit();
        db->Close();
    } catch (const vb::Error& e) {
        undo();
        outcome.report =
            failureText(fileName, QStringLiteral("ｴﾗｰ番号：%1\r\nｴﾗｰ原因：%2").arg(e.number()).arg(e.description()));
    } catch (const RowsRefused& r) {
        undo();
        outcome.report = failureText(fileName, r.report);
    }
    return outcome;
}

Outcome ConvertFile(const QString& sourcePath, const QString& targetPath, std::int32_t selector)
{
    // Through a link: the file it names is replaced, the link stays (fs::writtenPath).
    const QString target = fs::writtenPath(fs::resolve(targetPath));
    const QFileInfo info(target);
    const QString name = info.fileName();
    jetread::Database old;
    const jetread::Result read = Read(sourcePath, old);
    if (!read.ok) return Outcome{false, failureText(name, read.report), 0, 0};

    // The new file is made in a work folder of its own beside the target, recorded
    // first, so that a start after a cut knows it (common/work_records.h).
    work::Run run(work::Operation::Conversion, target);
    if (!run)
        return Outcome{false, failureText(name, QStringLiteral("作業用のフォルダを作成できませんでした。")), 0, 0};
    const QString building = run.record().incoming;
    Outcome outcome = WriteConverted(old, building, name, info.path(), selector);
    if (!outcome.ok) return outcome;
    // The new file takes the old one's place in one step.
    if (!run.SetStage(work::Stage::Swapping))
        return Outcome{false, failureText(name, QStringLiteral("作業用のフォルダを作成できませんでした。")), 0, 0};
    if (QFileInfo::exists(target)) {
        QFile::remove(target + QStringLiteral("-wal"));
        QFile::remove(target + QStringLiteral("-shm"));
    }
    if (!replaceFile(building, target))
        return Outcome{false, failureText(name, QStringLiteral("ファイルを置き換えられませんでした。")), 0, 0};
    run.SetStage(work::Stage::Swapped);
    return outcome;
}

Outcome ConvertInPlace(const QString& pathArg)
{
    // Through a link: the file it names is converted and kept, the link stays.
    const QString path = fs::writtenPath(fs::resolve(pathArg));
    const QFileInfo info(path);
    const QString name = info.fileName();
    jetread::Database old;
    const jetread::Result read = Read(path, old);
    if (!read.ok) return Outcome{false, failureText(name, read.report), 0, 0};

    QString kept = path + QStringLiteral(".old");
    for (int n = 2; QFileInfo::exists(kept) || QFileInfo(kept).isSymLink(); ++n)
        kept = path + QStringLiteral(".old%1").arg(n);
    // Recorded before the work folder is made: the record names the file, where the
    // old one is kept and how far the run got, wherever the file lies.
    work::Run run(work::Operation::Conversion, path, kept);
    if (!run)
        return Outcome{false, failureText(name, QStringLiteral("作業用のフォルダを作成できませんでした。")), 0, 0};
    const QString building = run.record().incoming;
    Outcome outcome = WriteConverted(old, building, name, info.path(), SelectorOfFolder(info.path()));
    if (!outcome.ok) return outcome;
    if (!run.SetStage(work::Stage::Swapping))
        return Outcome{false, failureText(name, QStringLiteral("作業用のフォルダを作成できませんでした。")), 0, 0};
    if (!replaceFile(path, kept))
        return Outcome{false, failureText(name, QStringLiteral("元のファイルの名前を変更できませんでした。")), 0, 0};
    if (!replaceFile(building, path)) {
        replaceFile(kept, path);
        return Outcome{false, failureText(name, QStringLiteral("ファイルを置き換えられませんでした。")), 0, 0};
    }
    run.SetStage(work::Stage::Swapped);
    return outcome;
}

std::int32_t SelectorOfFolder(const QString& folder)
{
    const RuntimeState& s = State();
    const QString here = QDir::cleanPath(fs::resolve(folder));
    auto same = [&](const QString& configured) {
        return !configured.isEmpty() && QDir::cleanPath(fs::resolve(configured)) == here;
    };
    if (same(s.MasterFolder)) return -1;
    if (same(s.TextMasterFolder)) return -2;
    const QFileInfo info(here);
    if (!s.DataFolder.isEmpty() && QDir::cleanPath(fs::resolve(s.DataFolder)) == QDir::cleanPath(info.path())) {
        const QString leaf = info.fileName();
        bool ok = false;
        const int number = leaf.toInt(&ok);
        if (ok && leaf.size() == 4 && number > 0) return number;
    }
    return 0;
}

}  // namespace kelst::jetconv
