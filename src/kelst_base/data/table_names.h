#pragma once
// The names of the tables the system's database files hold, each spelt only here and
// exactly as the files store them. Most kinds of file keep their rows in 主テーブル; the
// site records and the prefecture file add サブテーブル, the title file and the grid-cell
// stores サブテーブル１ and サブテーブル２. SQL text takes them as arguments:
// QStringLiteral("SELECT * FROM %1").arg(schema::kMainTable).

#include <QString>

namespace schema {

inline const QString kMainTable = QStringLiteral("主テーブル");
inline const QString kSubTable = QStringLiteral("サブテーブル");
inline const QString kSubTable1 = QStringLiteral("サブテーブル１");
inline const QString kSubTable2 = QStringLiteral("サブテーブル２");
// The one table of the settings master SET_001.MDB.
inline const QString kSettingsTable = QStringLiteral("設定事項");
// The marker table of the boundary pairs kl_ken_03.MDB.
inline const QString kMarkerTable = QStringLiteral("T_VAR");

}  // namespace schema
