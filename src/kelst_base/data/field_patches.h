#pragma once
// Fields that later layouts added, appended in place to a file that lacks them.
// Each patch opens one file, looks for its test field and, when no field of that
// name is there (names compared as the engine finds them, so 変動率Ｅ counts as
// 変動率E), appends the missing fields at the end of the table. A missing file is
// left missing; any other failure reaches the caller, with the fields appended so
// far kept.

#include <QString>

namespace kelst {

// Title file kl_01.MDB: 時点修正率計算方法 and 端数処理 (Text 20) in サブテーブル１,
// 集計項目 (Text 255) in 主テーブル, each tested on its own.
void UpgradeHeaderDatabase(const QString& fullPath);

// Site-record file: when 標準比準高低差№ is missing, the six fields 標準比準高低差№ …
// 予備数字 are appended and every row gets 0 in the numbers and "" in the texts.
void UpgradeSiteRecordFields(const QString& fullPath);

// Correction-rate file: 変動率E (Double).
void AddCorrectionRateEField(const QString& fullPath);

// Boundary-pair file: 印 (Double).
void AddMarkField(const QString& fullPath);

}  // namespace kelst
