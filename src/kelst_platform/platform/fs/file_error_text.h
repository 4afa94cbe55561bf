#pragma once
// Why a file could not be opened, read or written, in Japanese: the system's own
// English (errno's text that a file device passes on) never reaches a window.

#include <QString>
#include <QtGlobal>

class QFileDevice;

namespace fs {

QString FileErrorText(const QFileDevice& file);

// A size for the user: bytes with digit groups, from a megabyte on with the
// megabytes first ("約 12.3 MB（12,897,412 バイト）").
QString SizeText(qint64 bytes);

// The lines that say a disk has no room, wherever the program writes: the folder
// written to, what is needed (not said when negative) and what is free (unknown
// when negative).
QString NoRoomText(const QString& folder, qint64 needed, qint64 free);

}  // namespace fs
