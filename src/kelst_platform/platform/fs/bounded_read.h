#pragma once
// Reading a file the user chose or received whole, within a bound known before the
// read. A file's size is not trusted: a link to a device (/dev/zero) has none and
// never ends, so no more than the bound and one byte is ever read.

#include <QByteArray>
#include <QString>

namespace fs {

struct BoundedRead {
    enum class Status {
        Read,       // bytes holds the whole file
        NotOpened,  // the file cannot be opened
        TooLarge,   // the file holds more than the bound; bytes is empty
        Failed,     // a read error; bytes is empty
    };
    Status status = Status::NotOpened;
    QByteArray bytes;
};

// Reads the file at path (used as given) when it holds no more than limit bytes.
BoundedRead readBounded(const QString& path, qint64 limit);

// "ファイル「path」は … バイトを超えるため、読み込みません。" with the bound and why it is the bound.
QString tooLargeText(const QString& path, qint64 limit, const QString& because);

}  // namespace fs
