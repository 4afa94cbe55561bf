#pragma once
// The installation's default prefecture, kept in row 0 of 設定事項 in SET_001.MDB of
// the master folder, and its name from the prefecture code master code_002.MDB.

namespace kelst {

// Sets State().DefaultPrefectureCode and State().DefaultPrefectureName. A missing
// SET_001.MDB is created empty first; a missing row 0 or a Null value gives 0; a
// missing code master or no matching row gives the name "". A file that cannot be
// opened gives no default prefecture after the fatal-error box.
void LoadDefaultPrefecture();

}  // namespace kelst
