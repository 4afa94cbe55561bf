#pragma once
// Dates written as Japanese era text and read back. Every window and report that shows
// an era date goes through these; each call works with a fresh ClsDate.

#include <QString>

#include <cstdint>

namespace DAV_EVI {

// Writes a date given as yyyymmdd, yyyymm, yyyy/mm/dd or era text by a format of
// tokens: ggg era name, g era mark, eee era year (元 for 1), ee and e era year with
// two and with at least one digit, yyyy Western year, mm and m month, dd and d day.
// The format is lower-cased; once a token is used, every further occurrence of it
// is removed from the format. Other characters are copied. An empty dateText gives
// "", an empty format gives dateText unchanged.
QString FormatWarekiDate(const QString& dateText, const QString& format);

}  // namespace DAV_EVI

namespace kelst {

// Reads an era text (era name or mark first, then year, month and day separated by
// 年, 月, 日 or "/", full-width accepted) into yyyymmdd; "" when no era begins the
// text or a part is too large for any number. Anything after the third separator (a
// weekday after 日) is ignored.
QString ToGregorianDate(const QString& eraDateText);

// yyyymm → yyyy/mm, yyyymmdd → yyyy/mm/dd; "" stays "".
QString FormatYmdWithSlashes(const QString& digits);

// "元" for year 1; otherwise the year in decimal when format is empty, else the year
// written by the numeric pattern format ("##").
QString FormatEraYear(std::int32_t year, const QString& format);

// Era name and era year (元 for 1) of 1 January of eraName eraYear moved by years;
// "" when eraYear is 0, eraName is empty or names no era.
QString AddYearsEraText(const QString& eraName, std::int16_t eraYear, std::int16_t years);

}  // namespace kelst
