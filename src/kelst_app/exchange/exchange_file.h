#pragma once
// The exchange file that carries one kind of one municipality's data between
// installations: its name, header line, value forms and the site record of kind h,
// position by position.
//
// Current layout: code page 932, CR LF, values separated by "|", texts in double
// quotes, numbers bare; line 1 holds the tag "VQ2027" and the record count. The
// previous comma layout carries the tag "H27" ("H24" or none in older files) and
// shorter site records; the site-record reader takes all of them.

#include "common/municipality_files.h"
#include "common/stored_name.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

namespace exchange {

// The kinds of municipality data, in the order the runs visit them.
enum class Kind : int { h = 0, m = 1, s = 2, d = 3, k = 4 };
inline constexpr int kKindCount = 5;
QChar KindLetter(Kind kind);
// The database file a kind is kept in.
kelst::MunicipalityFileKind FileKindOf(Kind kind);

// The municipality number in at least three digits ("001", "1201").
QString MunicipalityCode(double municipalityNumber);

// "<ccc>_<kind>" and the file names built on it.
QString ExchangeBaseName(double municipalityNumber, Kind kind);

// The separator a file is split with: "|" in the current layout, "," otherwise.
QString FieldSeparator(bool currentLayout);

inline constexpr kelst::StoredName kCurrentTag = u"VQ2027";

// Widths of the site record by the file's tag.
inline constexpr int kSiteWidth = 163;          // "VQ2027", "H27"
inline constexpr int kSiteWidthH24 = 160;       // "H24"
inline constexpr int kSiteWidthUntagged = 139;  // no tag: line 1 holds the count alone

// What line 1 of a site-record file says.
struct SiteHeader {
    QString tag;  // "" for a file without a tag
    int width = kSiteWidthUntagged;
    std::int32_t count = 0;
    // 0 when the count could be taken; otherwise the error number (13: not a
    // number, 6: beyond 32,767) with its description.
    long error = 0;
    QString errorText;
};

// Reads the header from the values of line 1 (value 1 first). The tag is compared
// exactly; the count is value 2 of a tagged file, value 1 of one without a tag, a
// whole number (a missing value counts 0).
SiteHeader ReadSiteHeader(const QStringList& values);

// ---- the site record ----

enum class SiteTable : std::uint8_t {
    Main,     // a field of 主テーブル
    Sub,      // one of the seven texts of サブテーブル
    KeyCopy,  // positions 140-145: second copy of positions 1-6
};

enum class ValueKind : std::uint8_t { Number, Text, Integer };

struct SitePosition {
    int position;           // 1 … 163
    const char16_t* field;  // as the exchange names it (half-width digits and letters)
    SiteTable table;
    ValueKind kind;
    bool lineBreaksRemoved;  // CR LF pairs cut before the trailing blanks
};

// The 163 positions in file order.
const std::array<SitePosition, kSiteWidth>& SiteLayout();

// Positions of the SiteKey within the record (市区町村№, 市区町村, 標準宅地番号,
// 標準宅地番号1, 標準宅地番号2).
inline constexpr std::array<int, 5> kSiteKeyPositions{1, 2, 4, 5, 6};

// ---- values ----

// A text as the writer puts it between its quotes: trailing half-width blanks cut,
// then every CR LF pair and every remaining CR, LF and TAB removed. A double quote
// that would then stand directly before the separator cannot be read back (the
// reader would end the value there), so it becomes a full-width quote; altered
// tells whether that happened.
QString PrepareText(const QString& s, QChar separator, bool* altered = nullptr);

// A number in the file's form: at most 15 significant digits, "." as the decimal
// point, no grouping, no decimal point for a whole number.
QString NumberText(double v);

// A record value as a number: decimal digits with an optional leading "-", an
// optional "." and fraction and an optional exponent, nothing else. False for any
// other text, the empty text among them.
bool ParseNumber(const QString& s, double& out);

// The number a text begins with: blanks, tabs and line feeds skipped wherever they
// stand, then a sign, digits with at most one decimal point and an exponent, up to
// the first character that cannot go on; 0 when the text begins with no number
// ("52300円" gives 52300).
double ParseLeadingNumber(const QString& s);

}  // namespace exchange
