#pragma once
// What a failed transfer (HTTPS or FTP) amounts to, in Japanese: the transfer
// library's own English never reaches a window.

#include <QString>

namespace net {

// The reason for a failure of the transfer library, by its result code.
QString TransferFailureText(int libraryCode);

}  // namespace net
