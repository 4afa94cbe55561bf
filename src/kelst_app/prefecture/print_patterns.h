#pragma once
// The saved list patterns of the prefecture list in kl_Ken_02_Pat.MDB of the data
// file: a title with the print title, heading and style name, and the condition
// cells of the extraction grid by field name and condition number. The title "直前"
// is the system's: the extraction window stores its state under it at every close.

#include "common/stored_name.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace prefecture {

inline constexpr kelst::StoredName kLastPatternTitle = u"直前";

struct PatternTexts {
    QString title;
    QString printTitle;
    QString heading;
    QString styleName;
};

// One condition cell of the extraction grid as a pattern stores and restores it.
struct PatternCell {
    bool locked = false;
    bool number = false;  // restored as the leading number of the stored text
    QString text;
};

// One row of the extraction grid: its field name (column 2) and cells 5–14.
struct PatternRow {
    QString field;
    std::array<PatternCell, 10> cells;
};

// The pattern file of the open data file.
QString PatternFilePath();

}  // namespace prefecture

namespace kelst {

// Deletes the title's rows from the pattern file's two tables.
void DeletePrintPattern(const QString& path, const QString& title);

// Restores the title's cells into the rows (cells without a stored value, and
// locked cells, keep what they hold); texts gets the main row when there is one.
// Nothing when the file is missing.
void LoadPrintPattern(const QString& path, const QString& title, std::vector<prefecture::PatternRow>& rows,
                      std::optional<prefecture::PatternTexts>& texts);

// The user's patterns by title ("直前" left out).
std::vector<prefecture::PatternTexts> ListPrintPatterns(const QString& path);

// Stores the rows' unlocked cells and the texts under texts.title, creating the file
// when it is missing. A title already stored beeps and, unless it is "直前", asks
// before it is replaced; false when the user declined (nothing changed) or the file
// could not be opened or written (shown in the fatal-error box, nothing changed). A
// user title that is saved is confirmed with "登録しました！", never one that was not.
bool SavePrintPattern(const QString& path, const prefecture::PatternTexts& texts,
                      const std::vector<prefecture::PatternRow>& rows);

}  // namespace kelst
