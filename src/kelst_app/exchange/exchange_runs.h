#pragma once
// The export and import runs of the data-exchange window: for every ticked
// municipality and every ticked kind, in the order h, m, s, d, k, the kind's
// writer or reader, with the folder typed in the window or the mail bundle on the
// desktop as the place.

#include "exchange/exchange_context.h"

#include <QString>

namespace exchange {

enum class RunEnd {
    NotStarted,    // a choice was missing or the user said no; nothing was written
    Completed,     // everything asked for was done (missing files were reported)
    WithFailures,  // something failed and the user has been told which
    Interrupted,   // the user chose Cancel in an error box
};

// Whether this version writes (exporting) or reads the kind in the layout. Kinds
// that are not available are shown disabled and never run.
bool KindAvailable(Kind kind, bool currentLayout, bool exporting);

// The caption of the kind's check box.
QString KindCaption(Kind kind);

RunEnd ExportRun(const Choices& choices, View& view, bool mail);
RunEnd ImportRun(const Choices& choices, View& view, bool mail);

}  // namespace exchange
