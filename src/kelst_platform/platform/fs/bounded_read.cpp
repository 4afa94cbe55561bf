#include "platform/outside_headers.h"

#include "platform/fs/bounded_read.h"

#include <QFile>

#include <algorithm>

namespace fs {

BoundedRead readBounded(const QString& path, qint64 limit)
{
    BoundedRead out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return out;
    limit = std::max<qint64>(limit, 0);
    // The size a regular file reports sizes the buffer once; it is not believed for
    // more (the file may grow while it is read, a device reports 0).
    const qint64 told = f.size();
    // A regular file already larger than the bound is refused unread: nothing of it
    // would be kept, and reading up to the bound would cost its full size in memory.
    if (!f.isSequential() && told > limit) {
        out.status = BoundedRead::Status::TooLarge;
        return out;
    }
    QByteArray bytes;
    if (told > 0 && told <= limit) bytes.reserve(static_cast<qsizetype>(told));
    constexpr qint64 kBlock = 1 << 20;
    for (;;) {
        const qint64 room = limit + 1 - bytes.size();
        if (room <= 0) {
            out.status = BoundedRead::Status::TooLarge;
            return out;
        }
        const qsizetype at = bytes.size();
        const qint64 want = std::min(room, kBlock);
        // Grown by doubling, never past the bound and its byte: the buffer is not
        // left to a growth rule that would round it up beyond.
        if (bytes.capacity() < at + want) {
            qint64 grown = std::max<qint64>(at + want, 2 * at);
            if (grown + kBlock > limit) grown = limit + 1;
            bytes.reserve(static_cast<qsizetype>(grown));
        }
        bytes.resize(at + static_cast<qsizetype>(want));
        const qint64 n = f.read(bytes.data() + at, want);
        if (n < 0) {
            out.status = BoundedRead::Status::Failed;
            return out;
        }
        bytes.resize(at + static_cast<qsizetype>(n));
        if (n == 0) break;
    }
    if (bytes.size() > limit) {
        out.status = BoundedRead::Status::TooLarge;
        return out;
    }
    out.status = BoundedRead::Status::Read;
    out.bytes = std::move(bytes);
    return out;
}

QString tooLargeText(const QString& path, qint64 limit, const QString& because)
{
    return QStringLiteral("ファイル「%1」は %2 バイトを超えるため、読み込みません。")
               .arg(path, QString::number(limit)) +
           (because.isEmpty() ? QString() : QStringLiteral("\r\n") + because);
}

}  // namespace fs
