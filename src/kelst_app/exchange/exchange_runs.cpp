#include "platform/outside_headers.h"

#include "exchange/exchange_runs.h"

#include "common/data_file_folder.h"
#include "common/file_operations.h"
#include "common/paths.h"
#include "common/trash_question.h"
#include "exchange/exchange_archives.h"
#include "exchange/exchange_rows.h"
#include "exchange/memo_kind_exchange.h"
#include "exchange/old_layout_exports.h"
#include "exchange/old_site_import.h"
#include "exchange/site_exchange.h"
#include "maintenance/file_set_checks.h"
#include "platform/fs/files.h"
#include "platform/fs/path.h"
#include "platform/ui/message.h"
#include "platform/vb/error.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStringList>

#include <functional>

namespace exchange {

namespace {

struct KindInfo {
    const char16_t* caption;
    const char16_t* missingDatabase;  // export: after the municipality name
    const char16_t* missingFile;      // import: after the municipality name
    const char16_t* noSiteRecords;    // import: after the municipality name
};

const KindInfo kKinds[kKindCount] = {
    {u"標 準 宅 地 調 書 _h", u"の標準宅地調書が有りません！", u"の標準宅地調書が、指定した場所に有りません！",
     nullptr},
    {u"メ モ 価 格 _m", u"のメモ価格が有りません！", u"のメモ価格が、指定した場所に有りません！",
     u"の標準宅地調書が未入力なのでメモ価格を読込みしません！"},
    {u"メモ価格検討対象地点 _s", u"の検討対象地点が有りません！", u"の検討対象地点が、指定した場所に有りません！",
     u"の標準宅地調書が未入力なので検討対象地点を読込みしません！"},
    {u"時点修正率推移表 _d", u"の上昇率が有りません！", u"の時点修正率推移表が、指定した場所に有りません！",
     u"の標準宅地調書が未入力なので上昇率を読込みしません！"},
    {u"メモ価格項目内容 _k", u"のメモ価格項目が有りません！", u"のメモ価格項目が、指定した場所に有りません！",
     u"の標準宅地調書が未入力なのでメモ価格項目内容を読込みしません！"},
};

const KindInfo& info(Kind k) { return kKinds[static_cast<int>(k)]; }

Kind kindAt(int i) { return static_cast<Kind>(i); }

void warnRun(const QString& text) { ui::MsgBox(text, ui::vbExclamation | ui::vbOKOnly); }

bool ask(const QString& text) { return ui::MsgBox(text, ui::vbOKCancel | ui::vbQuestion) == ui::vbOK; }

// Runs one per-kind procedure; a failure it does not handle itself goes to the
// error box, where OK calls it again from its start.
Outcome runStep(const std::function<Outcome()>& step)
{
    for (;;) {
        try {
            return step();
        } catch (const vb::Error& e) {
            if (!AskAfterError(e)) return Outcome::Interrupted;
        }
    }
}

int tickedCount(const Choices& c)
{
    int n = 0;
    for (const MunicipalityRow& r : c.municipalities) n += r.ticked ? 1 : 0;
    return n;
}

bool anyKind(const Choices& c)
{
    for (bool k : c.kinds)
        if (k) return true;
    return false;
}

// Tells which ticked kinds this version cannot run; false when none of the ticked
// kinds can.
bool checkAvailableKinds(const Choices& c, bool exporting)
{
    QStringList missing;
    bool any = false;
    for (int i = 0; i < kKindCount; ++i) {
        if (!c.kinds[static_cast<std::size_t>(i)]) continue;
        if (KindAvailable(kindAt(i), c.currentLayout, exporting)) any = true;
        else missing << QString::fromUtf16(info(kindAt(i)).caption);
    }
    if (!missing.isEmpty())
        warnRun(QStringLiteral("次のファイルは、まだ%1できません。\n")
                    .arg(exporting ? QStringLiteral("作成") : QStringLiteral("読込み")) +
                missing.join(u'\n'));
    return any;
}

bool fileExists(const QString& path) { return ZkGlobal::FileExists(path) == -1; }

void finishWithFailures(View& view, const QStringList& failures, bool exporting)
{
    view.SetStatus(exporting ? QStringLiteral("作成できなかったファイルが有ります。")
                             : QStringLiteral("読み込めなかったファイルが有ります。"));
    warnRun((exporting ? QStringLiteral("次のファイルは作成できませんでした。\n")
                       : QStringLiteral("次のファイルは読み込めませんでした。\n")) +
            failures.join(u'\n'));
}

}  // namespace

bool KindAvailable(Kind kind, bool currentLayout, bool exporting)
{
    // Every kind is written in either layout and read from every layout.
    (void)kind;
    (void)currentLayout;
    (void)exporting;
    return true;
}

QString KindCaption(Kind kind) { return QString::fromUtf16(info(kind).caption); }

namespace {

// The checks both runs make before touching anything: ticked municipalities,
// a chosen kind, and kinds this version can move.
bool readyToStart(const Choices& c, View& view, bool exporting)
{
    view.SetStatus(QString());
    if (tickedCount(c) == 0) {
        warnRun(QStringLiteral("複写したい市区町村に印をつけて下さい！"));
        return false;
    }
    if (!anyKind(c)) {
        warnRun(QStringLiteral("対象ファイルを選択して下さい！"));
        return false;
    }
    return checkAvailableKinds(c, exporting);
}

// The appraiser's part of the bundle's name must name a file.
bool bundleNameUsable(const Choices& c)
{
    if (BundleNameUsable(c)) return true;
    warnRun(QStringLiteral("担当不動産鑑定士の名前「") + c.appraiserName +
            QStringLiteral("」は圧縮ファイルの名前に使えません。名前を直して下さい。"));
    return false;
}

// The exchange files an export writes into the place: each ticked kind, with its
// database, of each ticked municipality that has its site records.
QStringList placeTargets(const Choices& c, const QString& exchangeFolder)
{
    const QString extension = c.currentLayout ? QStringLiteral(".zip") : QStringLiteral(".txt");
    QStringList targets;
    for (const MunicipalityRow& m : c.municipalities) {
        if (!m.ticked || !fileExists(MunicipalityDatabasePath(m.number, Kind::h))) continue;
        for (int i = 0; i < kKindCount; ++i) {
            const Kind kind = kindAt(i);
            if (!c.kind(kind) || !KindAvailable(kind, c.currentLayout, true) ||
                !fileExists(MunicipalityDatabasePath(m.number, kind)))
                continue;
            targets << fs::join(exchangeFolder, ExchangeBaseName(m.number, kind) + extension);
        }
    }
    return targets;
}

// Every file under folder, links as they stand (none followed); none where no folder is.
QStringList filesInside(const QString& folder)
{
    QStringList files;
    const QString path = fs::resolve(folder);
    if (!QFileInfo(path).isDir() || QFileInfo(path).isSymLink()) return files;
    QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next();
    files.sort();
    return files;
}

}  // namespace

RunEnd ExportRun(const Choices& c, View& view, bool mail)
{
    if (!readyToStart(c, view, true)) return RunEnd::NotStarted;

    QString exchangeFolder;
    QString bundleName;
    if (mail) {
        if (!bundleNameUsable(c)) return RunEnd::NotStarted;
        bundleName = BundleName(c);
        exchangeFolder = fs::join(DataFileFolder(), bundleName);
        if (!ask(QStringLiteral("デスクトップに「") + bundleName +
                 QStringLiteral(".lzh」というファイルを作成しても良いですか？")))
            return RunEnd::NotStarted;
        // A folder of the bundle's name there before the run is not known to be ours
        // (a run cut short, or the user's own): it goes to the trash, and where no
        // trash takes it, its files are named once before it goes.
        if (!kelst::MayDeleteWithoutTrash(filesInside(exchangeFolder))) return RunEnd::NotStarted;
        if (!RemoveBundleWorkFolder(exchangeFolder)) {
            warnRun(QStringLiteral("作業フォルダが作成できないので作業を続行できません。"));
            return RunEnd::NotStarted;
        }
        ZkGlobal::CreateFolderTree(exchangeFolder);
    } else {
        exchangeFolder = c.place;
        if (exchangeFolder.isEmpty()) {
            warnRun(QStringLiteral("場所を指定してください。"));
            view.BrowseForPlace();
            return RunEnd::NotStarted;
        }
        if (!ask(MduFileOperation::CopyToFolderQuestion(exchangeFolder))) return RunEnd::NotStarted;
        // The files of the place the run would replace: where no trash can keep them,
        // one question names them all before anything is written, and いいえ ends the
        // run as the question of the place does.
        if (!kelst::MayReplaceWithoutTrash(placeTargets(c, exchangeFolder))) return RunEnd::NotStarted;
    }
    if (!PrepareWorkFolder()) return RunEnd::WithFailures;

    QStringList failures;
    bool interrupted = false;
    for (std::size_t row = 0; row < c.municipalities.size() && !interrupted; ++row) {
        const MunicipalityRow& m = c.municipalities[row];
        if (!m.ticked) continue;
        if (!fileExists(MunicipalityDatabasePath(m.number, Kind::h))) {
            warnRun(m.name + QString::fromUtf16(info(Kind::h).missingDatabase));
            continue;
        }
        bool rowFailed = false;
        for (int i = 0; i < kKindCount && !interrupted; ++i) {
            const Kind kind = kindAt(i);
            if (!c.kind(kind) || !KindAvailable(kind, c.currentLayout, true)) continue;
            if (!fileExists(MunicipalityDatabasePath(m.number, kind))) {
                warnRun(m.name + QString::fromUtf16(info(kind).missingDatabase));
                continue;
            }
            const MduFileOperation::WritingInto writing(exchangeFolder, 0);
            const Outcome o = runStep([&] {
                if (!c.currentLayout) return ExportOldLayout(kind, m.number, m.name, c, exchangeFolder, view);
                return kind == Kind::h ? ExportSiteRecords(m.number, m.name, c, exchangeFolder, view).outcome
                                       : ExportKind(kind, m.number, m.name, c, exchangeFolder, view).outcome;
            });
            if (o == Outcome::Interrupted) interrupted = true;
            if (o == Outcome::Failed) {
                rowFailed = true;
                failures << ExchangeBaseName(m.number, kind) +
                                (c.currentLayout ? QStringLiteral(".zip") : QStringLiteral(".txt"));
            }
        }
        if (!interrupted && !rowFailed) view.Untick(static_cast<int>(row));
    }

    if (interrupted) {
        view.SetStatus(QStringLiteral("処理を中断しました。"));
        return RunEnd::Interrupted;
    }
    if (mail) {
        QString archivePath;
        bool delivered = false;
        if (PackBundle(exchangeFolder, bundleName, archivePath)) {
            // An account without a desktop folder gets one; where none can be made,
            // the box says where the bundle was to go.
            const QString desktop = DesktopFolder();
            const QString target = fs::join(desktop, bundleName + QStringLiteral(".lzh"));
            if (!QFileInfo(desktop).isDir() && !QDir().mkpath(desktop))
                warnRun(QStringLiteral("デスクトップのフォルダ「") + desktop +
                        QStringLiteral("」を作成できないため、圧縮ファイル「") + target +
                        QStringLiteral("」を作成できませんでした。"));
            else delivered = DAV_EVI::CopyFileWithPrompt(archivePath, target, -1) == -1;
        }
        RemoveBundleWorkFolder(exchangeFolder);
        if (!delivered) {
            view.SetStatus(QStringLiteral("デスクトップに圧縮ファイルを作成できませんでした。"));
            return RunEnd::WithFailures;
        }
    }
    if (!failures.isEmpty()) {
        finishWithFailures(view, failures, true);
        return RunEnd::WithFailures;
    }
    view.SetStatus(QStringLiteral("処理は終了しました。"));
    return RunEnd::Completed;
}

RunEnd ImportRun(const Choices& c, View& view, bool mail)
{
    if (!readyToStart(c, view, false)) return RunEnd::NotStarted;

    const QString extension = c.currentLayout ? QStringLiteral(".zip") : QStringLiteral(".txt");
    // The files of the data file's folder the run reads into, of every ticked
    // municipality and kind: one the user made read-only is named once, before
    // anything is read.
    const auto takesWrites = [&c] {
        QStringList written;
        for (const MunicipalityRow& m : c.municipalities) {
            if (!m.ticked) continue;
            for (int i = 0; i < kKindCount; ++i)
                if (c.kind(kindAt(i)) && KindAvailable(kindAt(i), c.currentLayout, false))
                    written << MunicipalityDatabasePath(m.number, kindAt(i));
        }
        return kelst::maintenance::FilesTakeWrites(written);
    };
    QString exchangeFolder;
    QString bundle;
    if (mail) {
        if (!bundleNameUsable(c)) return RunEnd::NotStarted;
        const QString name = BundleName(c);
        bundle = fs::join(DesktopFolder(), name + QStringLiteral(".lzh"));
        if (!fileExists(bundle)) {
            warnRun(QStringLiteral("デスクトップに対象ファイルが存在しません！"));
            return RunEnd::NotStarted;
        }
        if (!ask(QStringLiteral("デスクトップにある「") + name + QStringLiteral(".lzh」より読み込んでも良いですか？")))
            return RunEnd::NotStarted;
        if (!takesWrites()) return RunEnd::NotStarted;
        // Only the members this run reads are taken out of the bundle.
        QStringList members;
        for (const MunicipalityRow& m : c.municipalities) {
            if (!m.ticked) continue;
            for (int i = 0; i < kKindCount; ++i)
                if (c.kind(kindAt(i))) members << ExchangeBaseName(m.number, kindAt(i)) + extension;
        }
        exchangeFolder = BundleTempFolder();
        // The earlier window takes nothing but plain exchange files out of the bundle.
        if (!UnpackBundle(bundle, exchangeFolder, members, c.legacy)) {
            if (c.legacy) RemoveBundleTempFolder();
            view.SetStatus(QStringLiteral("デスクトップの圧縮ファイルを読み込めませんでした。"));
            return RunEnd::WithFailures;
        }
    } else {
        exchangeFolder = c.place;
        if (exchangeFolder.isEmpty()) {
            warnRun(QStringLiteral("場所を指定してください。"));
            view.BrowseForPlace();
            return RunEnd::NotStarted;
        }
        // The earlier window asks once more, naming the folder as typed.
        if (c.legacy && !ask(exchangeFolder + QStringLiteral("より読み込んでも良いですか？")))
            return RunEnd::NotStarted;
        if (!takesWrites()) return RunEnd::NotStarted;
    }

    // The site-record reader of the earlier window sets the form that the memo
    // prices of the same municipality are read in.
    Choices run = c;
    run.bundle = bundle;
    ImportSet files;
    // The rows are unticked once what they read stands in the folder.
    std::vector<int> done;
    QStringList failures;
    bool interrupted = false;  // Cancel in a reader's error box
    bool stopped = false;      // Cancel in the run's own error box
    for (std::size_t row = 0; row < c.municipalities.size() && !stopped; ++row) {
        const MunicipalityRow& m = c.municipalities[row];
        if (!m.ticked) continue;
        bool rowDone = true;
        for (int i = 0; i < kKindCount && !stopped; ++i) {
            const Kind kind = kindAt(i);
            if (!c.kind(kind) || !KindAvailable(kind, c.currentLayout, false)) continue;
            const QString file =
                ZkGlobal::AddTrailingBackslash(exchangeFolder) + ExchangeBaseName(m.number, kind) + extension;
            // The site records as the run has left them so far.
            const bool hasSites = fileExists(files.Seen(MunicipalityDatabasePath(m.number, Kind::h)));
            // Memo prices look for their file first; the other kinds for the site records.
            if (kind == Kind::m && !fileExists(file)) {
                warnRun(m.name + QString::fromUtf16(info(kind).missingFile));
                continue;
            }
            if (kind != Kind::h && !hasSites) {
                warnRun(m.name + QString::fromUtf16(info(kind).noSiteRecords));
                continue;
            }
            if (!fileExists(file)) {
                warnRun(m.name + QString::fromUtf16(info(kind).missingFile));
                continue;
            }
            bool runCancelled = true;
            // The kind is written into the data file's folder, as much as its file brings.
            const MduFileOperation::WritingInto writing(kelst::CurrentDataFileFolder(),
                                                        QFileInfo(fs::resolve(file)).size());
            const Outcome o = runStep([&] {
                Outcome r;
                const QString into = files.Writing(MunicipalityDatabasePath(m.number, kind));
                if (kind == Kind::h && c.legacy) {
                    const SiteImportResult read = ImportLegacySiteFile(file, m.number, m.name, run, view, into);
                    if (read.form != old_layout::Edition::Untagged) run.form = read.form;
                    r = read.outcome;
                } else {
                    r = kind == Kind::h ? ImportSiteRecords(m.number, m.name, run, exchangeFolder, view, into).outcome
                                        : ImportKind(kind, m.number, m.name, run, exchangeFolder, view, into,
                                                     files.Seen(MunicipalityDatabasePath(m.number, Kind::h)))
                                              .outcome;
                }
                runCancelled = false;
                return r;
            });
            if (o == Outcome::Interrupted) {
                interrupted = true;
                rowDone = false;
                if (runCancelled) stopped = true;
            } else if (o == Outcome::Failed) {
                rowDone = false;
                failures << ExchangeBaseName(m.number, kind) + extension;
            }
        }
        if (!stopped && rowDone) done.push_back(static_cast<int>(row));
    }

    // What the run read, kept as it was kept before (a Cancel keeps what came before
    // it), takes its place in one step.
    const bool placed = files.Commit();
    // What was taken out of the bundle goes (for the earlier window whatever
    // ended the run).
    if (mail && (!stopped || c.legacy)) RemoveBundleTempFolder();
    if (!placed) {
        view.SetStatus(files.RefusedText());
        warnRun(files.RefusedText());
        return RunEnd::WithFailures;
    }
    for (int row : done) view.Untick(row);
    if (interrupted) {
        view.SetStatus(QStringLiteral("取込を中断しました。"));
        warnRun(QStringLiteral("取込を中断しました。"));
        return RunEnd::Interrupted;
    }
    if (!failures.isEmpty()) {
        finishWithFailures(view, failures, false);
        return RunEnd::WithFailures;
    }
    view.SetStatus(QStringLiteral("処理は終了しました。"));
    if (!c.legacy) ui::MsgBox(QStringLiteral("取込を完了しました！"), ui::vbInformation | ui::vbOKOnly);
    return RunEnd::Completed;
}

}  // namespace exchange
