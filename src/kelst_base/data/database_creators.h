#pragma once
// The creators of every kind of database file: each makes a new empty file of its
// kind at the full path the caller built, leaves the database closed in the slot
// and, for the files of a data file, records the schema stamp under the version key
// in Kelst.ini of the data file's folder.
//
// A creator assumes the file is missing: an existing file is refused with the
// engine's error and left as it was. Any error reaches the caller; a file the
// creator had begun is removed again, so no half-built file is left behind, and no
// stamp is written.

#include "common/stored_name.h"
#include "data/schema.h"
#include "platform/jet/jet.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>

namespace schema {

// The locale every file is created with.
inline constexpr kelst::StoredName kCreationLocale = u";LANGID=0x0411;CP=932;COUNTRY=0";

// Creates the file with the tables of the schema in order: fields in order with
// their types, sizes, defaults and zero-length flags, then the indexes. The new
// database is left open in the slot.
void CreateDatabaseFromSchema(const DatabaseSchema& schema, const QString& fullPath, jet::DatabasePtr& slot);

}  // namespace schema

namespace kelst {

// Makes the file at path with make where it does not stand yet, as the first step of
// a write into it (a table's first save, a file a window makes on its first use): true
// when the file stands. An engine error make raises (a folder that takes no new file,
// no room) is said as a failed write is (ZkGlobal::ShowFatalError, which names a folder
// the user cannot write; within a save on the way out, the question whether to go on
// without saving) and false is answered; the creator leaves nothing behind.
bool MakeIfMissing(const QString& path, const std::function<void(jet::DatabasePtr& slot)>& make);

// The database slots 0 to 10 the module's procedures share; the upgrade hands slot 1
// to every creator.
std::array<jet::DatabasePtr, 11>& DatabaseSlots();

// Data-file list kl_FILE.MDB; layoutKey is "kl_file". No stamp.
void CreateFileListDatabase(const QString& layoutKey, const QString& fullPath, jet::DatabasePtr& slot);
// Title kl_01.MDB; stamped under "KL_01.MDB" whatever the path's spelling.
void CreateHeaderDatabase(std::int32_t dataFileNumber, const QString& fullPath, jet::DatabasePtr& slot);

// The files of a municipality, ccc its number (common/municipality_files.h).
// Site records kl_<ccc>_h.MDB.
void CreateSiteRecordDatabase(std::int32_t dataFileNumber, const QString& fullPath, jet::DatabasePtr& slot,
                              const QString& versionKey);
// Memo prices kl_<ccc>_m.MDB.
void CreateMemoPriceDatabase(std::int32_t dataFileNumber, const QString& fullPath, jet::DatabasePtr& slot,
                             const QString& versionKey);
// The review rows of the sites kl_<ccc>_s.MDB.
void CreateRankingDatabase(std::int32_t dataFileNumber, const QString& fullPath, jet::DatabasePtr& slot,
                           const QString& versionKey);
// Item contents kl_<ccc>_K.MDB: the slot is emptied, not only closed.
void CreateFreeColumnDatabase(std::int32_t dataFileNumber, const QString& fullPath, jet::DatabasePtr& slot,
                              const QString& versionKey);
// Time-point correction rates kl_<ccc>_d.MDB.
void CreateCorrectionRateDatabase(std::int32_t dataFileNumber, const QString& fullPath, jet::DatabasePtr& slot,
                                  const QString& versionKey);
// Site groups kl_<ccc>_8.MDB.
void CreateGroupDatabase(std::int32_t dataFileNumber, const QString& fullPath, jet::DatabasePtr& slot,
                         const QString& versionKey);

// The published land prices kakaku/mapping.MDB, empty (the build ships it so).
void CreatePublishedPriceDatabase(const QString& fullPath, jet::DatabasePtr& slot);

// The saved grid cells of the change-rate table kl_05.MDB.
void CreateTable05Database(std::int32_t dataFileNumber, const QString& fullPath, jet::DatabasePtr& slot,
                           const QString& versionKey);
// The saved grid cells of the price ranking by municipality kl_07.MDB.
void CreateTable07Database(std::int32_t dataFileNumber, const QString& fullPath, jet::DatabasePtr& slot,
                           const QString& versionKey);
// The saved grid cells of the ranking by block kl_072.MDB.
void CreateTable072Database(std::int32_t dataFileNumber, const QString& fullPath, jet::DatabasePtr& slot,
                            const QString& versionKey);

// Side table kl_opt1.MDB.
void CreateOpt1Database(std::int32_t dataFileNumber, const QString& fullPath, jet::DatabasePtr& slot,
                        const QString& versionKey);
// Side table kl_opt2.MDB.
void CreateOpt2Database(std::int32_t dataFileNumber, const QString& fullPath, jet::DatabasePtr& slot,
                        const QString& versionKey);
// Side table kl_opt3.MDB.
void CreateOpt3Database(std::int32_t dataFileNumber, const QString& fullPath, jet::DatabasePtr& slot,
                        const QString& versionKey);
// Boundary pairs kl_ken_03.MDB with its marker table T_VAR holding one row "0".
// openExisting -1: the file exists and only lacks T_VAR, which is added to it.
void CreateBorderAdjustmentDatabase(std::int32_t dataFileNumber, const QString& fullPath, jet::DatabasePtr& slot,
                                    const QString& versionKey, std::int16_t openExisting);

// Prefecture file kl_<prefecture>.mdb; the stamp goes to the data file's folder even
// when the file is made elsewhere.
void CreatePrefectureDatabase(std::int32_t dataFileNumber, const QString& fullPath, jet::DatabasePtr& slot,
                              const QString& versionKey);
// The saved list patterns of the prefecture list, kl_Ken_02_Pat.MDB.
void CreatePrintPatternDatabase(std::int32_t dataFileNumber, const QString& fullPath, jet::DatabasePtr& slot,
                                const QString& versionKey);

// Sentence master BUN_<nnn>.MDB: mode 1 makes 内容 Text of textSize characters,
// mode 2 Memo. No stamp.
void CreateTextMasterDatabase(std::int16_t mode, std::int16_t textSize, const QString& fullPath,
                              jet::DatabasePtr& slot);

}  // namespace kelst

namespace kl_mst {

// Settings master (SET_001.MDB): kind 1, or 2 and 3 with 名前. Any other kind only
// closes what the slot holds. No stamp; the slot is emptied.
void CreateSettingsDatabase(std::int16_t kind, const QString& fullPath, jet::DatabasePtr& slot);

// Numbered choice-list master mst1_<nnn>.MDB; size is set to 255 first and gives the
// size of 項目.
void CreateNumberMasterDatabase(std::int16_t& size, const QString& fullPath, jet::DatabasePtr& slot);

// Code master code_001.MDB, code_002.MDB or code_<k><pp>.MDB of the kind (1, 2, 5:
// 項目１; 3: 項目１ to 項目5; 4: 項目１ to 項目３).
// A kind without item fields is refused before anything is made: its index IDX3
// would have no field.
void CreateCodeMasterDatabase(std::int16_t kind, const QString& fullPath, jet::DatabasePtr& slot);

}  // namespace kl_mst
