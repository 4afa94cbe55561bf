#pragma once
// The names of the tables the system's database files hold, each spelt only here and
// exactly as the files store them. Most kinds of file keep their rows in 主テーブル; the
// site records and the prefecture file add サブテーブル, the title file and the grid-cell
// stores サブテーブル１ and サブテーブル２. SQL text takes them as arguments:
// QStringLiteral("SELECT * FROM %1").arg(schema::kMainTable).

#include "common/stored_name.h"

#include <QString>

namespace schema {

inline constexpr kelst::StoredName kMainTable = u"主テーブル";
inline constexpr kelst::StoredName kSubTable = u"サブテーブル";
inline constexpr kelst::StoredName kSubTable1 = u"サブテーブル１";
inline constexpr kelst::StoredName kSubTable2 = u"サブテーブル２";
// The one table of the settings master SET_001.MDB.
inline constexpr kelst::StoredName kSettingsTable = u"設定事項";
// The marker table of the boundary pairs kl_ken_03.MDB.
inline constexpr kelst::StoredName kMarkerTable = u"T_VAR";

}  // namespace schema
