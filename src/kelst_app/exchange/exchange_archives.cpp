/*
 * Moves exchange files between a source folder, password-protected zips, an LHA bundle and two
 * work folders of the application folder. Export zips one text file and copies the zip out, or
 * packs a folder into a bundle; import empties a work folder, lists the archive, takes the wanted
 * members out flat and reports a refusal in a message box. PurgeOwnFolder is the gate for
 * emptying: it accepts just those two folders, and both import paths pass it before a member is
 * written. The only changeable state kept here is the desktop override.
 */
#include "platform/outside_headers.h"

#include "exchange/exchange_archives.h"

#include "common/app_folder.h"
#include "common/data_file_folder.h"
#include "common/file_operations.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/trash_question.h"
#include "common/zip_archives.h"
#include "platform/archive/archive.h"
#include "platform/fs/files.h"
#include "platform/fs/path.h"
#include "platform/fs/trash_trial.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace exchange {

namespace {

// The function-local static is handed out by reference, so DesktopFolder reads and
// SetDesktopFolderForTests writes the same string. An empty value means no override.
QString& desktopOverride()
{
    static QString folder;
    return folder;
}

// One of the application folder's own sub-folders, "" without an application folder.
QString ownFolder(const QString& leaf)
{
    const QString app = app::Folder();
    // A folder of nothing but spaces counts as none. The empty result matters because the purging
    // and removing functions test for it; joining the leaf to a blank folder would give them a
    // path outside the application folder.
    if (vb::Trim(app).isEmpty()) return QString();
    return fs::join(app, leaf);
}

// The closing separator lets callers append a file name directly: C:\out and 001_h.zip give
// C:\out\001_h.zip.
QString withSeparator(const QString& folder) { return ZkGlobal::AddTrailingBackslash(fs::toNative(folder)); }

// Both paths are resolved and cleaned before the text comparison, so a closing slash or a "." step
// does not make one folder look like two.
bool sameFolder(const QString& a, const QString& b)
{
    return QDir::cleanPath(fs::resolve(a)) == QDir::cleanPath(fs::resolve(b));
}

void warnArchive(const QString& text) { ui::MsgBox(text, ui::vbExclamation | ui::vbOKOnly); }

// The error box of the exchange: OK runs the step again, Cancel ends it.
bool askContinue(const QString& what)
{
    return MduFileOperation::AskOpenError(what + QStringLiteral(" 継続しますか？"));
}

// ZipToDestination falls back on this sentence when TrashRefusalCause gives no cause of its own. A
// code without its own case gets the general sentence, so the box still states a failure.
QString copyFailure(fs::FileError e)
{
    switch (e) {
    case fs::FileError::SourceMissing: return QStringLiteral("複写元のファイルが有りません。");
    case fs::FileError::PathMissing: return QStringLiteral("複写先のフォルダが有りません。");
    case fs::FileError::AccessDenied: return QStringLiteral("複写先に書き込む権限が有りません。");
    case fs::FileError::TargetIsFolder: return QStringLiteral("複写先に同じ名前のフォルダが有ります。");
    case fs::FileError::DiskFull: return QStringLiteral("ディスクの容量が足りません。");
    case fs::FileError::NotReady: return QStringLiteral("ディスクがセットされていません。");
    default: return QStringLiteral("ファイルを複写できませんでした。");
    }
}

// Archives may store either kind of slash, so both are read as separators, and closing ones are
// dropped first: "out\001_h.txt" gives "001_h.txt" and "a/b/" gives "b". A name without a
// separator comes back whole.
QString baseNameOf(const QString& entryName)
{
    QString s = entryName;
    s.replace(u'\\', u'/');
    while (s.endsWith(u'/')) s.chop(1);
    const qsizetype cut = s.lastIndexOf(u'/');
    return cut >= 0 ? s.mid(cut + 1) : s;
}

// The listed regular entry whose base name is member; false when there is none.
bool findMember(const std::vector<archive::Entry>& entries, const QString& member, archive::Entry& found)
{
    for (const archive::Entry& e : entries) {
        // Folders are passed over so that one named like the member cannot match. When two entries
        // share a base name, the first in the archive's order wins.
        if (e.folder) continue;
        if (baseNameOf(e.name).compare(member, Qt::CaseInsensitive) == 0) {
            found = e;
            return true;
        }
    }
    return false;
}

// Replaces one character by one, control characters included, so the length stays the same: "A/B"
// becomes "A_B". Dots are left alone, which is why BundleNameUsable has to look at the result.
QString appraiserPart(const Choices& choices)
{
    QString appraiser = choices.appraiserName;
    for (QChar& c : appraiser) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == u'\\' || c == u'/' || c == u':' || c == u'*' ||
            c == u'?' || c == u'"' || c == u'<' || c == u'>' || c == u'|')
            c = u'_';
    }
    return appraiser;
}

QString tooLarge(const QString& archivePath, const QString& member)
{
    // Both values go in with one arg call, so a "%2" inside a member name or a path is not taken
    // for a placeholder.
    return QStringLiteral("圧縮ファイルの中の %1 が大きすぎるため、読み込みませんでした。\n%2")
        .arg(member, archivePath);
}

// Takes one member out by its base name into folder, flat; false with the reason.
bool takeMember(const QString& archivePath, const std::vector<archive::Entry>& entries, const QString& member,
                const QString& folder, const QString& password, QString& reason)
{
    archive::Entry entry;
    if (!findMember(entries, member, entry)) {
        reason = QStringLiteral("圧縮ファイルの中に %1 が有りません。\n%2").arg(member, archivePath);
        return false;
    }
    // The listed size is checked before anything is unpacked. Exactly 268,435,456 bytes still
    // passes, one more is refused, and a negative size is refused because it would slip under the
    // upper bound.
    if (entry.size < 0 || entry.size > kMaxMemberBytes) {
        reason = tooLarge(archivePath, member);
        return false;
    }
    // The target is built from the requested name and not from the entry's own, so folders or ".."
    // steps stored in the archive have no say in where the file lands.
    const QString target = fs::join(folder, member);
    const archive::Result r = archive::extractMember(archivePath, member, target, password);
    if (!r.ok) {
        reason = r.report;
        return false;
    }
    // The size in the header is the archive's word; the data written is ours to check.
    if (QFileInfo(target).size() > kMaxMemberBytes) {
        // The oversized file is taken away again, so a later step cannot read it from the folder
        // as if it had been accepted.
        QFile::remove(target);
        reason = tooLarge(archivePath, member);
        return false;
    }
    return true;
}

}  // namespace

QString WorkFolder() { return ownFolder(QStringLiteral("ZIP")); }

QString BundleTempFolder() { return ownFolder(QStringLiteral("TMP")); }

QString DataFileFolder() { return kelst::CurrentDataFileFolder(); }

QString DesktopFolder()
{
    if (!desktopOverride().isEmpty()) return desktopOverride();
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

// An empty folder ends the override and brings back the system's desktop.
void SetDesktopFolderForTests(const QString& folder) { desktopOverride() = folder; }

bool PurgeOwnFolder(const QString& folder)
{
    if (vb::Trim(folder).isEmpty()) return false;
    // Without an application folder both own names are empty; the isEmpty tests keep such a name
    // out of the comparison, where it could resolve to an unrelated folder.
    const bool ours = (!WorkFolder().isEmpty() && sameFolder(folder, WorkFolder())) ||
                      (!BundleTempFolder().isEmpty() && sameFolder(folder, BundleTempFolder()));
    if (!ours) return false;
    const QString path = fs::resolve(folder);
    const QFileInfo fi(path);
    // Emptying through a link would delete the contents of the folder it points to, so a link in
    // this place is refused before anything is listed.
    if (fi.isSymLink()) return false;
    // A plain file standing where the folder belongs is removed, so that the folder can be created
    // under that name below.
    if (fi.exists() && !fi.isDir()) {
        if (!QFile::remove(path)) return false;
    }
    if (!QFileInfo(path).exists()) return ZkGlobal::CreateFolderTree(path) == -1 || QDir().mkpath(path);
    const QDir dir(path);
    // Hidden and system entries are listed too, otherwise they would outlast the purge. Leaving
    // out "." and ".." keeps the removal from reaching the folder itself and its parent.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    bool ok = true;
    // A link is removed as a link; its target is never touched.
    for (const QFileInfo& e : entries) ok = fs::removePermanently(e.absoluteFilePath()) && ok;
    return ok;
}

bool PrepareWorkFolder()
{
    // Emptying comes before each read into the folder, so a text file left by an earlier run
    // cannot be taken for the one just brought.
    if (PurgeOwnFolder(WorkFolder())) return true;
    ui::MsgBox(QStringLiteral("作業フォルダが作成できないので作業を続行できません。"), ui::vbCritical | ui::vbOKOnly);
    return false;
}

bool ZipToDestination(const QString& sourceFolder, const QString& destinationFolder, const QString& name, int copies,
                      View& view)
{
    const QString source = withSeparator(sourceFolder);
    const QString destination = withSeparator(destinationFolder);
    const QString crlf = QStringLiteral("\r\n");
    auto missing = [&](const QString& path) {
        warnArchive(QStringLiteral("ﾊﾞｯｸｱｯﾌﾟ対象ﾌｧｲﾙが存在しません。") + crlf +
                    QStringLiteral("画面を閉じてﾊﾞｯｸｱｯﾌﾟする行を選択しなおしてください。") + crlf +
                    QStringLiteral("【Path】： ") + path);
    };
    // FolderExists and FileExists answer -1 for yes, so "!= -1" reads as missing throughout.
    if (ZkGlobal::FolderExists(source) != -1) {
        missing(source);
        return false;
    }
    const QString member = name + QStringLiteral(".txt");
    const QString text = source + member;
    const QString archivePath = source + name + QStringLiteral(".zip");
    if (ZkGlobal::FileExists(text) != -1) {
        missing(text);
        return false;
    }
    // An archive of the same name from an earlier run is removed first, so the existence check
    // after packing does not mistake it for a new one.
    if (ZkGlobal::FileExists(archivePath) == -1) fs::removePermanently(archivePath);

    view.SetStatus(QStringLiteral("ただ今、ファイルを圧縮中・・・"));
    // One member at the root: the exchange file under its own name.
    for (;;) {
        const archive::Result r = archive::writeZip(archivePath, {archive::Item{fs::resolve(text), member, false}},
                                                    DAV_EVI::ArchivePassword());
        if (r.ok) break;
        // The status is cleared before the error box opens, so the window does not claim to be
        // compressing while it waits for the answer.
        view.SetStatus(QString());
        if (!askContinue(QStringLiteral("圧縮ファイルを作成できませんでした。\n") + r.report + crlf)) return false;
    }
    view.SetStatus(QString());
    if (ZkGlobal::FileExists(archivePath) != -1) {
        missing(archivePath);
        return false;
    }

    // Zero or a negative number still means one copy; otherwise the loop would not run and the
    // function would report success without copying.
    if (copies < 1) copies = 1;
    view.SetMeterRange(copies);
    view.SetMeterPosition(0);
    const QString target = destination + name + QStringLiteral(".zip");
    for (int i = 1; i <= copies; ++i) {
        view.SetStatus(
            QStringLiteral("%1枚中 %2 枚目を %3 にｺﾋﾟｰしています．．．").arg(copies).arg(i).arg(destination));
        // The file there keeps its name until the copy takes it; a copy of it goes to
        // the trash first, where the trash takes it (tried: the run asked before it
        // began where it does not).
        const fs::Replaced old = fs::replacedOldFor(target);
        const fs::FileError e = fs::copyFile(archivePath, target, old);
        if (e != fs::FileError::None) {
            view.SetStatus(QString());
            // The cause is looked up from the same "old" value the copy was given. The general
            // text for the code is used only when this comes back empty.
            const QString cause = kelst::TrashRefusalCause(e, old, target);
            warnArchive(
                QStringLiteral("[%1]を[%2]に複写できませんでした。\n").arg(name + QStringLiteral(".zip"), destination) +
                (cause.isEmpty() ? copyFailure(e) : cause));
            return false;
        }
        view.SetMeterPosition(i);
    }
    view.SetStatus(QString());
    return true;
}

bool UnzipFromSource(const QString& exchangeFolder, const QString& name, View& view, const QString& shown)
{
    (void)view;
    const QString archivePath = withSeparator(exchangeFolder) + name + QStringLiteral(".zip");
    const QString named = shown.isEmpty() ? archivePath : shown;
    // This test stands before PrepareWorkFolder, so choosing a wrong folder does not cost the work
    // folder its contents.
    if (ZkGlobal::FileExists(archivePath) != -1) {
        warnArchive(QStringLiteral("指定先には[") + named +
                    QStringLiteral("]が存在しません。『参照』ﾎﾞﾀﾝを押して読込元を指定してください。"));
        return false;
    }
    if (!PrepareWorkFolder()) return false;
    // The archive is read under this one string, because the final message searches the reason for
    // exactly this text and puts the user's name for the file in its place.
    const QString resolved = fs::resolve(archivePath);
    std::vector<archive::Entry> entries;
    const archive::Result listed = archive::list(resolved, entries);
    QString reason;
    if (!listed.ok) {
        reason = listed.report;
    } else if (takeMember(resolved, entries, name + QStringLiteral(".txt"), WorkFolder(), DAV_EVI::ArchivePassword(),
                          reason)) {
        return true;
    }
    // The archive's reports name the path read: the user's name for it instead.
    warnArchive(QStringLiteral("圧縮ファイルを読み込めませんでした。\n") + reason.replace(resolved, named));
    return false;
}

bool BringExchangeFile(const QString& exchangeFolder, const QString& name, const Choices& choices, View& view)
{
    if (choices.currentLayout)
        return UnzipFromSource(exchangeFolder, name, view,
                               ChosenFileName(choices, exchangeFolder, name + QStringLiteral(".zip")));
    if (!PrepareWorkFolder()) return false;
    const QString text = name + QStringLiteral(".txt");
    const QString source = withSeparator(exchangeFolder) + text;
    // There is no separate existence test: a missing source shows up as a copy error and gets the
    // same message as other failures.
    if (fs::copyFile(fs::resolve(source), fs::join(WorkFolder(), text)) != fs::FileError::None) {
        warnArchive(u'[' + ChosenFileName(choices, exchangeFolder, text) +
                    QStringLiteral("]を作業フォルダに複写できませんでした。"));
        return false;
    }
    return true;
}

QString ChosenFileName(const Choices& choices, const QString& exchangeFolder, const QString& file)
{
    if (!choices.bundle.isEmpty()) return choices.bundle + QStringLiteral(" の ") + file;
    return withSeparator(exchangeFolder) + file;
}

QString BroughtFileName(const QString& exchangeFolder, const QString& name, const Choices& choices)
{
    const QString text = name + QStringLiteral(".txt");
    if (!choices.currentLayout) return ChosenFileName(choices, exchangeFolder, text);
    return ChosenFileName(choices, exchangeFolder, name + QStringLiteral(".zip")) + QStringLiteral(" の ") + text;
}

void RemoveBroughtFile(const QString& name)
{
    // With an empty work folder the join below would name a file somewhere else, and that file
    // would be deleted.
    if (WorkFolder().isEmpty()) return;
    fs::removePermanently(fs::join(WorkFolder(), name + QStringLiteral(".txt")));
}

QString BundleName(const Choices& choices)
{
    // The widths are minimums. Prefecture 8, appraiser number 123 and the name "A/B" give
    // "メモ価格_08_00123A_B", with no separator between number and name; for all data the result is
    // "メモ価格_08_全て".
    QString name =
        QStringLiteral("メモ価格_") +
        QStringLiteral("%1").arg(static_cast<qlonglong>(std::llround(choices.prefectureCode)), 2, 10, QChar(u'0'));
    if (!choices.ownDataOnly) return name + QStringLiteral("_全て");
    const QString appraiser = appraiserPart(choices);
    return name + u'_' +
           QStringLiteral("%1").arg(static_cast<qlonglong>(std::llround(choices.appraiserNumber)), 5, 10, QChar(u'0')) +
           appraiser;
}

bool BundleNameUsable(const Choices& choices)
{
    if (!choices.ownDataOnly) return true;
    const QString part = appraiserPart(choices);
    return part != QStringLiteral(".") && part != QStringLiteral("..");
}

bool RemoveBundleWorkFolder(const QString& folder)
{
    const QString path = fs::resolve(folder);
    const QFileInfo fi(path);
    // exists() follows links, so a link whose target is gone would look like a missing folder. The
    // isSymLink test sends it on to the refusal below.
    if (!fi.exists() && !fi.isSymLink()) return true;
    // Only a folder of our own making: the data file's folder's direct child.
    const QString parent = QDir::cleanPath(fs::resolve(DataFileFolder()));
    // The parent must match exactly: for the data folder D:\data, D:\data\x is accepted, while
    // D:\data\x\y and D:\data itself are refused.
    if (fi.isSymLink() || !fi.isDir() || QDir::cleanPath(fi.absolutePath()) != parent ||
        fi.fileName() == QStringLiteral(".") || fi.fileName() == QStringLiteral(".."))
        return false;
    // A work folder of our own: where the trash does not take it, it goes as where
    // there is no trash.
    const fs::TrashResult r = fs::moveToTrash(path);
    if (r == fs::TrashResult::NotTaken) return fs::removePermanently(path);
    return r != fs::TrashResult::Failed;
}

void RemoveBundleTempFolder()
{
    const QString folder = BundleTempFolder();
    // rmdir removes only an empty folder, so the purge has to come first; it also turns away a
    // link. If the folder was missing, the purge creates it and the next line removes it again.
    if (folder.isEmpty() || !PurgeOwnFolder(folder)) return;
    QDir().rmdir(fs::resolve(folder));
}

bool IsPlainExchangeFileName(const QString& name)
{
    // The pattern is compiled once and kept. "001_h.txt" and "1234_K.TXT" match; "01_h.txt" has
    // too few digits, and "sub/001_h.txt" fails because no folder part is allowed.
    static const QRegularExpression plain(QStringLiteral("^[0-9]{3,}_[hmsdk]\\.txt$"),
                                          QRegularExpression::CaseInsensitiveOption);
    return plain.match(name).hasMatch();
}

bool PackBundle(const QString& bundleFolder, const QString& bundleName, QString& archivePath)
{
    const QString folder = fs::resolve(bundleFolder);
    // The path is set before anything can fail, so the caller has it even when the result is
    // false.
    archivePath = fs::join(folder, bundleName + QStringLiteral(".lzh"));
    // The members are gathered before the archive exists, so it never packs itself.
    std::vector<archive::Item> items;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& fi : files) {
        if (fi.isSymLink()) continue;
        // A bundle left by an earlier run under this name is skipped, or it would be packed into
        // its successor.
        if (fi.fileName().compare(bundleName + QStringLiteral(".lzh"), Qt::CaseInsensitive) == 0) continue;
        items.push_back(archive::Item{fi.absoluteFilePath(), fi.fileName(), false});
    }
    if (items.empty()) {
        warnArchive(QStringLiteral("メールで送るファイルが作成されなかったため、圧縮ファイルを作成しませんでした。"));
        return false;
    }
    const archive::Result r = archive::writeLha(archivePath, items);
    if (!r.ok) {
        warnArchive(QStringLiteral("メールで送る圧縮ファイルを作成できませんでした。\n") + r.report);
        return false;
    }
    return true;
}

bool UnpackBundle(const QString& bundlePath, const QString& tempFolder, const QStringList& memberNames,
                  bool strictNames)
{
    if (!PurgeOwnFolder(tempFolder)) {
        ui::MsgBox(QStringLiteral("作業フォルダが作成できないので作業を続行できません。"),
                   ui::vbCritical | ui::vbOKOnly);
        return false;
    }
    // The permissions are narrowed while the folder is still empty, before the first member is
    // written into it.
    if (strictNames)
        QFile::setPermissions(fs::resolve(tempFolder), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString path = fs::resolve(bundlePath);
    std::vector<archive::Entry> entries;
    const archive::Result listed = archive::list(path, entries);
    QString reason;
    if (listed.ok && strictNames) {
        for (const archive::Entry& e : entries) {
            // The full stored name is tested, not the base name, so a file inside a folder of the
            // archive is refused too. One unfit entry refuses the whole bundle, and the message
            // names the first one found.
            if (e.folder || e.link || !e.regular || !IsPlainExchangeFileName(e.name)) {
                reason =
                    QStringLiteral("交換ファイル以外のもの（%1）が含まれているため、展開しませんでした。").arg(e.name);
                break;
            }
        }
    }
    if (listed.ok && reason.isEmpty()) {
        bool ok = true;
        for (const QString& member : memberNames) {
            archive::Entry e;
            // takeMember treats an absent member as an error, so absence is tested here first and
            // simply passed over.
            if (!findMember(entries, member, e)) continue;
            if (!takeMember(path, entries, member, tempFolder, QString(), reason)) {
                ok = false;
                break;
            }
        }
        // This is also reached when none of the names was in the bundle; the folder is then empty
        // and the result still true.
        if (ok) return true;
    } else if (!listed.ok) {
        reason = listed.report;
    }
    // Nothing of a refused bundle stays behind.
    PurgeOwnFolder(tempFolder);
    warnArchive(QStringLiteral("デスクトップの圧縮ファイルを読み込めませんでした。\n") + reason);
    return false;
}

}  // namespace exchange
