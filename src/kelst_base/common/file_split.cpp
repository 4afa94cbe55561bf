#include "platform/outside_headers.h"

#include "common/file_split.h"

#include "common/file_operations.h"
#include "common/paths.h"
#include "common/trash_question.h"
#include "platform/fs/files.h"
#include "platform/fs/path.h"
#include "platform/fs/save_file.h"
#include "platform/fs/trash_trial.h"
#include "platform/vb/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace ZkGlobal {

namespace {

constexpr qint64 kBlock = 10000;

bool endsWithSeparator(const QString& path) { return path.endsWith(u'\\') || path.endsWith(u'/'); }

// The base of a piece or source name: the name up to its first full stop.
QString baseOf(const QString& path)
{
    QString name = fs::toNative(path);
    name = name.mid(name.lastIndexOf(fs::separator()) + 1);
    const qsizetype dot = name.indexOf(u'.');
    return dot >= 0 ? name.left(dot) : name;
}

QString pieceName(const QString& base, int index)
{
    return base + u'.' + QStringLiteral("%1").arg(index, 3, 10, QLatin1Char('0'));
}

// A piece on disk, found without regard to letter case.
QString piecePath(const QString& folder, const QString& base, int index)
{
    return fs::resolve(fs::join(folder, pieceName(base, index)));
}

bool isFile(const QString& path) { return QFileInfo(path).isFile(); }

// A trash that takes files did not take the copy of the file a write would replace:
// the old file stays as it is, and the write does not go on.
QString keptText() { return QStringLiteral("元のファイルをごみ箱に移せないため、書き込みを中止しました"); }

// Old pieces past the new last one go to the trash; where none takes them the
// split has asked first (splitMayGo).
void discard(const QString& path)
{
    MduFileOperation::DeleteFiles(path, MduFileOperation::FlagAllowUndo | MduFileOperation::FlagNoConfirmation);
}

[[noreturn]] void raise(long number, const QString& what, const QString& path)
{
    throw vb::Error(number, what + QStringLiteral(": ") + path);
}

// The pieces of base in folder, whatever the width of their number, with it.
std::vector<std::pair<qint64, QString>> piecesOf(const QString& folder, const QString& base)
{
    const QRegularExpression re(
        QStringLiteral("^") + QRegularExpression::escape(base) + QStringLiteral("\\.(\\d{3,})$"),
        QRegularExpression::CaseInsensitiveOption);
    const QDir dir(folder);
    std::vector<std::pair<qint64, QString>> pieces;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        const QRegularExpressionMatch m = re.match(name);
        if (m.hasMatch()) pieces.emplace_back(m.captured(1).toLongLong(), dir.filePath(name));
    }
    return pieces;
}

// Removes pieces of base numbered from `from` on.
void removePiecesFrom(const QString& folder, const QString& base, int from)
{
    for (const auto& [index, path] : piecesOf(folder, base))
        if (index >= from) discard(path);
}

// How many pieces a split of length bytes makes: the loop of SplitFile without its
// reads and writes.
qint64 pieceCountOf(qint64 length, double pieceSize)
{
    qint64 count = 1, held = 0;
    for (qint64 at = 0; at < length; at += kBlock) {
        if (static_cast<double>(held) + 1 > pieceSize) {
            ++count;
            held = 0;
        }
        held += std::min(kBlock, length - at);
    }
    return count;
}

// The older pieces a split into count pieces replaces or removes are the user's: where
// no trash takes them, one question names them all before the first is written.
bool splitMayGo(const QString& folder, const QString& base, qint64 count)
{
    QStringList replaced, removed;
    for (const auto& [index, path] : piecesOf(folder, base)) (index < count ? replaced : removed) << path;
    // Found by trying: a trash that passes every check may still refuse the move.
    return kelst::MayLoseForGood(kelst::ReplacedForGood(replaced, kelst::Links::WrittenThrough) +
                                 fs::refusedByTrash(removed));
}

}  // namespace

vb::Variant SplitFile(const QString& sourcePath, QString& targetFolder, std::int16_t& mode, double& pieceSize,
                      std::int32_t& pieceCount)
{
    if (ZkGlobal::IsExistingFile(sourcePath) != -1) return vb::Variant(std::int16_t(-1));
    const QString source = fs::resolve(sourcePath);
    const qint64 length = QFileInfo(source).size();
    if (ZkGlobal::IsDirectory(targetFolder) != -1) return vb::Variant(std::int16_t(-2));
    if (mode == 0) mode = 1;
    if (mode == 2 && pieceSize == 0) return vb::Variant(std::int16_t(-3));
    if (mode == 2 && pieceSize > static_cast<double>(length)) {
        pieceCount = 1;
        return vb::Variant(std::int16_t(-4));
    }
    if (mode == 1) pieceSize = std::floor(static_cast<double>(length) / 2);
    if (!endsWithSeparator(targetFolder)) targetFolder += fs::separator();
    const QString folder = fs::resolve(targetFolder);
    const QString base = baseOf(source);
    if (!splitMayGo(folder, base, pieceCountOf(length, pieceSize))) return vb::Variant(std::int16_t(-5));

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) raise(vb::err::PathFileAccess, QStringLiteral("ファイルを開けません"), source);
    int index = 0;
    // Each piece is written beside the old one of its name and takes its place whole,
    // a copy of the old going to the trash first: a cut leaves each piece old or new.
    std::unique_ptr<fs::SaveFile> piece;
    auto openPiece = [&] {
        const QString p = piecePath(folder, base, index);
        piece = std::make_unique<fs::SaveFile>(p);
        if (!piece->open(QIODevice::WriteOnly))
            raise(vb::err::PathFileAccess, QStringLiteral("分割ファイルを作成できません"), p);
    };
    auto closePiece = [&] {
        const QString p = piece->targetName();
        if (!fs::keepOldBeforeWriting(p)) raise(vb::err::PathFileAccess, keptText(), p);
        if (!piece->commit()) raise(vb::err::DeviceIO, QStringLiteral("分割ファイルに書き込めません"), p);
    };
    openPiece();
    std::vector<char> block(kBlock);
    qint64 held = 0;
    for (qint64 at = 0; at < length; at += kBlock) {
        if (static_cast<double>(held) + 1 > pieceSize) {
            closePiece();
            ++index;
            openPiece();
            held = 0;
        }
        const qint64 n = std::min(kBlock, length - at);
        if (in.read(block.data(), n) != n) raise(vb::err::InputPastEnd, QStringLiteral("ファイルを読めません"), source);
        if (piece->write(block.data(), n) != n)
            raise(vb::err::DeviceIO, QStringLiteral("分割ファイルに書き込めません"), piece->targetName());
        held += n;
    }
    closePiece();
    in.close();
    pieceCount = index + 1;
    // Older pieces beyond the new last one would be joined onto this file.
    removePiecesFrom(folder, base, index + 1);
    return vb::Variant(std::int16_t(0));
}

vb::Variant JoinFile(const QString& targetPath, const QString& firstPiece)
{
    if (endsWithSeparator(targetPath)) return vb::Variant(std::int16_t(-1));
    const QString given = fs::resolve(firstPiece);
    QString folder = fs::toNative(given);
    folder = folder.left(folder.lastIndexOf(fs::separator()) + 1);
    const QString base = baseOf(given);
    // The join always starts at piece 000: without it there is nothing to build, and
    // the old target stays as it is.
    if (!isFile(given) || !isFile(piecePath(folder.isEmpty() ? QStringLiteral(".") : folder, base, 0)))
        return vb::Variant(std::int16_t(-2));
    if (folder.isEmpty()) folder = QStringLiteral(".");

    const QString target = fs::resolve(targetPath);
    fs::SaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        raise(vb::err::PathFileAccess, QStringLiteral("ファイルを作成できません"), target);
    std::vector<char> buf(1 << 20);
    for (int index = 0;; ++index) {
        const QString p = piecePath(folder, base, index);
        if (!isFile(p)) break;
        QFile in(p);
        if (!in.open(QIODevice::ReadOnly))
            raise(vb::err::PathFileAccess, QStringLiteral("分割ファイルを開けません"), p);
        for (;;) {
            const qint64 n = in.read(buf.data(), static_cast<qint64>(buf.size()));
            if (n < 0) raise(vb::err::DeviceIO, QStringLiteral("分割ファイルを読めません"), p);
            if (n == 0) break;
            if (out.write(buf.data(), n) != n)
                raise(vb::err::DeviceIO, QStringLiteral("ファイルに書き込めません"), target);
        }
    }
    // The old target keeps its name until the joined file takes it; a copy of it
    // goes to the trash first.
    if (!fs::keepOldBeforeWriting(target)) raise(vb::err::PathFileAccess, keptText(), target);
    if (!out.commit()) raise(vb::err::DeviceIO, QStringLiteral("ファイルに書き込めません"), target);
    return vb::Variant();
}

}  // namespace ZkGlobal
