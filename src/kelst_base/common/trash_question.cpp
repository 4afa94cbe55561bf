#include "platform/outside_headers.h"

#include "common/trash_question.h"

#include "platform/fs/files.h"
#include "platform/fs/path.h"
#include "platform/fs/trash_trial.h"
#include "platform/ui/message.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace kelst {

QString PermanentDeletionQuestion(const QStringList& entries)
{
    // Each folder once, its files under it, so that a long folder's name does not
    // break a file's name over two lines; the box stays on a 768-pixel screen, and
    // past the first ten the files are counted.
    constexpr qsizetype kShown = 10;
    QString named;
    QString folder;
    for (const QString& entry : entries.mid(0, kShown)) {
        const QFileInfo info(entry);
        const QString in = QDir::toNativeSeparators(info.absolutePath());
        if (in != folder) named += in + QStringLiteral("\r\n");
        folder = in;
        named += QStringLiteral("  ") + info.fileName() + QStringLiteral("\r\n");
    }
    if (entries.size() > kShown) named += QStringLiteral("ほか%1件\r\n").arg(entries.size() - kShown);
    return QStringLiteral("ごみ箱が使用できないため、ファイルは完全に削除され、元に戻すことはできません。\r\n") +
           (named.isEmpty() ? QString() : QStringLiteral("\r\n") + named + QStringLiteral("\r\n")) +
           QStringLiteral("削除しても良いですか？");
}

namespace {

// The one question, naming the entries; nothing to name asks nothing.
bool askForGood(const QStringList& entries)
{
    if (entries.isEmpty()) return true;
    return ui::MsgBox(PermanentDeletionQuestion(entries), ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2) ==
           ui::vbYes;
}

}  // namespace

bool MayDeleteWithoutTrash(const QStringList& entries)
{
    // Found by trying: a trash that passes every check may still refuse the move.
    return askForGood(fs::refusedByTrash(entries));
}

bool MayDeleteWithoutTrash(const QString& path) { return MayDeleteWithoutTrash(QStringList{path}); }

QStringList ReplacedForGood(const QStringList& targets, Links links)
{
    QStringList given, written;
    QSet<QString> seen;
    for (const QString& target : targets) {
        const QString path = fs::resolve(target);
        const QFileInfo info(path);
        if (!info.isFile()) continue;
        // What a replacement with the trash keeps: the file standing under the name,
        // or the one a link written through names. A link replaced as a link leaves
        // what it leads to.
        if (info.isSymLink() && links == Links::Replaced) continue;
        const QString file = QDir::cleanPath(info.isSymLink() ? info.canonicalFilePath() : info.absoluteFilePath());
        if (seen.contains(file)) continue;
        seen.insert(file);
        given << path;
        written << file;
    }
    // Found by trying, one trial per folder: a trash that passes every check may
    // still refuse the move.
    const QStringList refused = fs::refusedByTrash(written);
    QStringList out;
    for (qsizetype i = 0; i < written.size(); ++i)
        if (refused.contains(fs::resolve(written[i]))) out << given[i];
    return out;
}

bool MayLoseForGood(const QStringList& files) { return askForGood(files); }

bool MayReplaceWithoutTrash(const QStringList& targets, Links links)
{
    // Named as given: a link written through is asked of by the name the user knows,
    // whatever the trash says of the link itself.
    return askForGood(ReplacedForGood(targets, links));
}

QString TrashRefusalCause(fs::FileError error, fs::Replaced old, const QString& target)
{
    if (error != fs::FileError::Other || old != fs::Replaced::ToTrash || !QFileInfo(fs::resolve(target)).isFile())
        return QString();
    return QStringLiteral("元のファイルをごみ箱に移せません。");
}

}  // namespace kelst
