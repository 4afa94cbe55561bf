#pragma once
// The previous comma exchange layout: the line conventions every kind shares, the
// site record in its three editions, and a value-by-value reader.
//
// Each value is followed by a comma, except the last value of a record, which is
// followed by CR LF. A text stands between double quotes, nothing escaped or
// doubled; a number stands bare. Line 1 holds the record count, in a site-record
// file preceded by the edition tag ("H27", "H24"; none in the earliest files).
// Code page 932 throughout.

#include "platform/vb/variant.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>

class QFile;
namespace textio {
class BufferedLineReader;
class Utf8LineFinder;
}  // namespace textio

namespace exchange::old_layout {

enum class Edition { Untagged, H24, H27 };

// Values per site record: 139, 160, 163.
int SiteWidth(Edition edition);
// "H27", "H24", "" for the untagged edition.
QString EditionTag(Edition edition);

// Builds lines value by value and hands them to a file in blocks (one conversion
// to code page 932 for many records). Write failures raise vb::Error.
class Writer {
public:
    Writer();
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Creates (or empties) the file.
    void Open(const QString& path);
    // Flushes and closes; safe to call twice.
    void Close();

    void Number(double v);
    // The value's number: Null and "" give 0.
    void Number(const vb::Variant& v);
    // A double quote inside the text would end the value early at the reader, so
    // every one becomes a full-width "＂" (TakeAltered tells).
    void Text(const QString& s);
    // The value's text: Null gives "".
    void Text(const vb::Variant& v);
    // Ends the record: the comma after its last value becomes CR LF.
    void EndRecord();

    // True when a text since the last call had a quote replaced; clears the mark.
    bool TakeAltered();
    // The text built so far and not yet handed to the file (for tests of records).
    const QString& Pending() const { return pending_; }

private:
    void flush();
    std::unique_ptr<QFile> file_;
    QString pending_;
    bool altered_ = false;
};

// Line 1 of a site-record file.
void WriteSiteHeader(Writer& w, Edition edition, long count);
// Line 1 of the files of the kinds m, k, s, d: the count alone.
void WriteCountLine(Writer& w, long count);

// One site record: value(p) gives the stored value of position p (1 … 163; the
// positions 140-145 repeat 1-6 and are asked for as 1-6). The nine long texts so
// marked lose their CR LF pairs.
void WriteSiteRecord(Writer& w, Edition edition, const std::function<vb::Variant(int position)>& value);

// Reads values one after another, regardless of lines: blanks before a value are
// skipped; a value that begins with a double quote runs to the next double quote
// (quotes dropped); any other value runs to the next comma or line end; the comma
// or line end after a value is consumed.
// The file is read in blocks as the values are asked for, never whole: what a read
// holds is one value, whatever the file holds (a link to a device that never ends).
class Reader {
public:
    // The longest value a record holds: a memo of 65,535 characters at two bytes
    // each, between its quotes. A longer one (and as long a run of blanks before a
    // value or of bytes after its closing quote) is no value of this layout.
    static constexpr qsizetype kMaxValueBytes = 2 * 65535 + 2;

    Reader();
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Opens the file; false when it cannot be opened. A file in another code page
    // than 932 (told by its head) raises textio::FileRefused naming the file and its
    // code page; so does Next for a line further on whose bytes read as UTF-8, and
    // for a value that does in a line that as a whole does not (joined from files
    // of both code pages), naming the line (lines of a text that runs over several
    // count each; a value is named by the line it begins on).
    bool Open(const QString& path);
    void OpenText(const QString& text);  // for tests
    bool AtEnd();
    // The next value; raises vb::Error 62 past the end of the input, and
    // textio::FileRefused naming the file for a value longer than kMaxValueBytes.
    QString Next();
    // The next value, right-trimmed of half-width blanks.
    QString NextTrimmed();

private:
    [[noreturn]] void RaiseTooLong() const;
    // Hands the bytes just read to the line check; a line in UTF-8 is refused.
    void see(QByteArrayView bytes);
    // Refuses the line the check found in UTF-8.
    [[noreturn]] void RaiseUtf8Line() const;
    // Refuses a value whose bytes read as UTF-8.
    void judge(QByteArrayView value) const;

    std::unique_ptr<textio::BufferedLineReader> in_;
    std::unique_ptr<textio::Utf8LineFinder> lines_;
    QString path_;
    QByteArray raw_;  // the bytes of the value being read
};

// True for a form tag other than "H27" and "H24" ("H" and digits, such as "H25"),
// whose record width is not known.
bool IsUnknownFormTag(const QString& value);

// The header of a site-record file: the edition from the first value, then the
// count (value 2 of a tagged file, value 1 of an untagged one). An unknown form tag
// or a count that is not a number raises vb::Error 13.
struct SiteFileHeader {
    Edition edition = Edition::Untagged;
    long count = 0;
};
SiteFileHeader ReadSiteFileHeader(Reader& r);

// The leading decimal number of a text (blanks skipped, commas ignored), 0 when
// it begins with none.
double LeadingNumber(const QString& text);

}  // namespace exchange::old_layout
