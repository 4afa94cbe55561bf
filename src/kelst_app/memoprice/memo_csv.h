#pragma once
// The memo-price list as メモ価格.CSV: a header line and one line per site, columns
// 整理番号 … 備考, code page 932 with CR LF.

#include "memoprice/memo_files.h"

#include <QByteArray>

#include <vector>

namespace memoprice {

// The whole file: texts quoted (a quote inside doubled, so every reader gets the text
// back), numbers plain without grouping, a blank number as 0.
QByteArray MemoPriceCsv(const std::vector<MemoRow>& rows);

}  // namespace memoprice
