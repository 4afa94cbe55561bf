#pragma once
// The kill run of the exchange import (データ授受): a sender's data file writes the site
// records and memo prices of two towns into a place, and the receiver's data file,
// which holds one of the towns already, reads them back; killed at every file call by
// kill_runs_sets.cpp, which counts, dumps and checks it as it does its own kinds.

#include <QString>

#include <functional>

namespace killexchange {

bool IsKind(const QString& kind);
// The place and the receiver's data file before the run; dump gives the folder as a
// reader finds it (written into before.txt).
int Prepare(const QString& dir, const std::function<QString(const QString& folder)>& dump);
// The import, every question answered as a user who goes on would.
void Drive();

}  // namespace killexchange
