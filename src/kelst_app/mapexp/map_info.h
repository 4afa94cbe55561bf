#pragma once
// The map-information file: its 63 items (name, whether the mapping grid shows the
// item and whether it must be mapped), the file name, the written forms of a field
// and the rules that turn the coded words of a source file into the words and codes
// the map file expects.

#include <QString>

#include <cstdint>

namespace mapexp {

inline constexpr int kItemCount = 63;

// Item 1 … 63 as the mapping grid and the title line name it; "" outside.
QString ItemName(int item);
// Whether the mapping grid hides the item's row (row 62 aside, which follows the
// appraiser-name option).
bool ItemHidden(int item);
// Whether the item carries the required mark.
bool ItemRequired(int item);

// The light orange of a required item's name cell (0x00BBGGRR).
inline constexpr std::uint32_t kRequiredColour = 0x00C0E0FFu;

// "R07SO_400000123.CSV" for 令和 7, prefecture 40 and creator 123: the era letter
// (令和 R, 平成 H, 昭和 S), the era year in at least two digits, "SO_", the prefecture
// in at least two digits, "00", the creator in at least five digits and ".CSV".
// "" when the era name is none of the three or a number is 0.
QString OutputFileName(const QString& eraName, double eraYear, double prefectureCode, double creatorCode);

// The three written forms of a field (without the separator that follows).
// A number in plain decimal notation: whole numbers without a decimal part, others
// with up to 15 significant digits and no trailing zeros; never an exponent.
QString NumberFieldText(double value);
// The value with at least `digits` digits, zero-padded, in double quotes.
QString CodeFieldText(double value, int digits);
// The text without trailing half-width blanks and CR LF pairs, in double quotes; a
// double quote directly before a comma or a line end inside becomes a full-width one,
// so that no reader takes it for the end of the field; other quotes stay. An empty or
// blank text gives an empty field.
QString TextFieldText(const QString& value);

// A source field as a number: a whole number text ("1,234", " 35.5 ", "-3", "1e3")
// with "." as the decimal point whatever the desktop's language; 0 for an empty
// field and for any text that is not a number.
double SourceNumber(const QString& field);

// The text without CR LF pairs (a lone CR or LF stays).
QString RemoveLineBreaks(const QString& text);

// The value rules: the whole value compared exactly with the rule's words; a value
// the rule does not list gives "".
QString NormaliseShape(const QString& value);      // item 18
QString NormaliseRoadKind(const QString& value);   // item 25
QString NormalisePaving(const QString& value);     // item 29
QString NormaliseSideRoad(const QString& value);   // item 31
QString NormaliseGas(const QString& value);        // item 32
QString NormaliseWater(const QString& value);      // item 33
QString NormaliseSewer(const QString& value);      // item 34
QString NormaliseProximity(const QString& value);  // item 36
QString NormaliseZoning(const QString& value);     // item 38
QString NormaliseFireZone(const QString& value);   // item 40
// Item 45; half-width blanks at both ends are cut first.
QString NormaliseAreaClass(const QString& value);
// Item 46 from the normalised item 45: 2, 3, 8, 9, or 0 for an empty one.
double GetAreaClassCode(const QString& normalisedAreaClass);
// Item 56: 1 for prefectures 11–14, 2 for 26–29, 3 for 21, 23 and 24, else 9.
std::int16_t GetRegionCode(double prefectureCode);

}  // namespace mapexp
