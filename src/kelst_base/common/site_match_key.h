#pragma once
// A site's key for matching rows in memory as an index seek matches them.

#include "common/runtime_state.h"

#include <QByteArray>

namespace kelst {

// Equal exactly when a seek on the five key fields would find the one site by the
// other: texts compare as the files compare them ("1-5" and "１-５" are one site).
QByteArray MatchKey(const SiteKey& key);

}  // namespace kelst
