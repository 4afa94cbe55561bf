#pragma once
// How the print job begun last with MduPrint_V7::BeginPrint stands. A job that
// cannot start (no printer, a printer or PDF file that refuses the first page, a
// PDF file that cannot be made) is abandoned at once: the user is told in a box,
// LoadPageForm then gives nullptr as for a missing form, NextPage and EndPrint put
// nothing out. A report checks JobFailed() before it says it has finished.

namespace MduPrint_V7 {

// True from such a failure until the next BeginPrint.
bool JobFailed();

}  // namespace MduPrint_V7
