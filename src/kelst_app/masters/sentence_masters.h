#pragma once
// Sentence masters (BUN_*.MDB, and VQBN_*.MDB of the sibling program that may share
// the folder) written before sentences had positions get the position field 行番号
// and the listing index IDX2.

namespace DAV_EVI {

// Every sentence master of the text-master folder without a field named exactly
// 行番号 gets it, with IDX2 on 行番号 and タイトル, its rows numbered 1, 2, 3 … in
// the order of IDX1.
void UpgradeSentenceMasters();

}  // namespace DAV_EVI
