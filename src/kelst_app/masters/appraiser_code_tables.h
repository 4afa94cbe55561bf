#pragma once
// The once-only clearing of the personal data in the appraiser code tables: at
// start-up, and on demand from the code maintenance window.

#include <QtGlobal>

namespace kelst {

// Empties 項目2 and 項目3 of the appraiser tables code_401 … code_447: with mode -1
// only those not yet cleared (by their stamps), with any other mode all. -1.
qint16 UpgradeAppraiserCodeTables(qint16 mode);

}  // namespace kelst
