#pragma once
// The layout of every kind of database file the system writes, kept as data: the
// creators build files from it and the upgrade rebuilds old files to it. Names of
// tables, fields and indexes are spelled exactly as the files store them, full-width
// digits and letters included.

#include "data/table_names.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace schema {

// Field types, by the engine's type codes.
enum FieldType : int { Integer = 3, Date = 8, Double = 7, Text = 10, Memo = 12 };

struct FieldDef {
    QString name;
    int type = Double;
    int size = 0;                  // Text: characters; 0 for the other types
    QString defaultValue;          // "" when the field has no default
    bool allowZeroLength = false;  // Text and Memo: "" may be stored
    bool required = false;
};

struct IndexDef {
    QString name;
    QStringList fields;  // key order
    bool primary = false;
    bool unique = false;
    bool ignoreNulls = false;
};

struct TableDef {
    QString name;
    std::vector<FieldDef> fields;   // stored order
    std::vector<IndexDef> indexes;  // creation order

    // The field of that exact name; nullptr when there is none.
    const FieldDef* field(const QString& fieldName) const;
    // Position of the field of that exact name; -1 when there is none.
    int fieldPosition(const QString& fieldName) const;
};

struct DatabaseSchema {
    std::vector<TableDef> tables;  // creation order

    // The table of that exact name; nullptr when there is none.
    const TableDef* table(const QString& tableName) const;
};

// Data-file list kl_FILE.MDB and title kl_01.MDB.
const DatabaseSchema& FileList();
const DatabaseSchema& Header();

// Per-municipality files: site records (_h), memo prices (_m), study points (_s),
// item contents (_k), correction-rate trend (_d), site groups (_8).
const DatabaseSchema& SiteRecord();
const DatabaseSchema& MemoPrice();
const DatabaseSchema& Ranking();
const DatabaseSchema& FreeColumn();
const DatabaseSchema& CorrectionRate();
const DatabaseSchema& Group();

// The grid-cell stores kl_05.MDB, kl_07.MDB and kl_072.MDB share one layout.
const DatabaseSchema& GridCellStore();

// Side tables kl_opt1.MDB, kl_opt2.MDB, kl_opt3.MDB and the boundary pairs
// kl_ken_03.MDB (主テーブル only; the marker table is BorderMarkerTable()).
const DatabaseSchema& Opt1();
const DatabaseSchema& Opt2();
const DatabaseSchema& Opt3();
const DatabaseSchema& BorderAdjustment();
// T_VAR of kl_ken_03.MDB: one text field, no index.
const TableDef& BorderMarkerTable();

// The prefecture file kl_<prefecture name>.mdb: one table of 182 fields.
const DatabaseSchema& Prefecture();
// The saved list patterns kl_Ken_02_Pat.MDB: 主テーブル (title and three texts) and
// サブテーブル (one row per condition cell).
const DatabaseSchema& PrintPattern();
// The installed published land prices kakaku/mapping.MDB (公示 and 基準 families).
const DatabaseSchema& PublishedPrices();

// A sentence master BUN_<nnn>.MDB: mode 1 gives 内容 as Text of textSize characters,
// any other mode as Memo.
DatabaseSchema TextMaster(int mode, int textSize);

// The settings master SET_001.MDB by kind (1; 2 and 3 add 名前); nullopt for any
// other kind, which creates nothing.
std::optional<DatabaseSchema> SettingsMaster(int kind);

// A numbered choice-list master mst1_<nnn>.MDB whose 項目 has textSize characters.
DatabaseSchema NumberMaster(int textSize);

// A code master code_<k><pp>.MDB by kind. Kinds with no item field have no field
// for the index IDX3 to cover: such a schema fails Check().
DatabaseSchema CodeMaster(int kind);

// Empty when the schema can be built: every index names fields of its own table,
// no table or field name is given twice. Otherwise a description of the first fault.
QString Check(const DatabaseSchema& schema);

}  // namespace schema
