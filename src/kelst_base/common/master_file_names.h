#pragma once
// The names of the master databases: the code masters of the code folder, the number
// masters of the master folder, the sentence masters of the sentence-master folder
// and the settings master, each spelt only here. The files are found in any letter
// case.

#include "common/stored_name.h"

#include <QString>

namespace kelst {

// The settings master of the master folder (the default prefecture and the like).
inline constexpr StoredName kSettingsMasterName = u"SET_001.MDB";

// code_<kind in three digits>.MDB (code_001.MDB the eras, code_002.MDB the
// prefectures); the kinds 3 to 5 (municipalities, appraisers, blocks) are kept per
// prefecture: code_<kind><pp>.MDB with the prefecture code in two digits
// (code_312.MDB).
QString CodeMasterFileName(int kind, int prefectureCode = 0);
// CodeMasterFileName in the folder.
QString CodeMasterFilePath(const QString& codeFolder, int kind, int prefectureCode = 0);
// The wildcard of a folder's code masters: code_*.MDB; for a kind 3 to 5 those of every
// prefecture (code_3*.MDB).
QString CodeMasterPattern(int kind = 0);

// mst1_<nnn>.MDB, number master nnn.
QString NumberMasterFileName(int masterNumber);
// NumberMasterFileName in the folder.
QString NumberMasterFilePath(const QString& masterFolder, int masterNumber);
// mst1_*.MDB.
QString NumberMasterPattern();

// BUN_<nnn>, sentence master nnn as a sentence pick names it; SentenceMasterFileName
// adds .MDB.
QString SentenceMasterName(int number);
QString SentenceMasterFileName(int number);
// BUN_*.MDB.
QString SentenceMasterPattern();

}  // namespace kelst
