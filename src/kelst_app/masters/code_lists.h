#pragma once
// The code-master look-up and list fill that the code table window uses for its
// prefecture field: the name of a code (or of a row number) and the pick list of a
// code master. Neither creates a missing file.

#include <QString>

class QListWidget;

namespace kl_mst {

// The trimmed 項目1 of the row whose key (コード on "IDX2", 行番号 on "IDX1") equals
// key; sets State().LookupCode and LookupName to the row's code and that name. A
// missing file, no such row or an empty name answer "" with LookupCode 0 and
// LookupName "".
QString LookupCodeName(const QString& path, double key, const QString& indexName);

// One line per row in 行番号 order: the code right-aligned in five characters, "|",
// the name as stored; the list ends before the first row with an empty name. A
// missing file shows "対象のファイルが存在しません！", hides the list and keeps its lines.
void FillCodeList(QListWidget* list, const QString& path);

}  // namespace kl_mst
