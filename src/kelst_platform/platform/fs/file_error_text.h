#pragma once
// Why a file could not be opened, read or written, in Japanese: the system's own
// English (errno's text that a file device passes on) never reaches a window.

#include <QString>

class QFileDevice;

namespace fs {

QString FileErrorText(const QFileDevice& file);

}  // namespace fs
