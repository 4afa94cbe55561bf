#pragma once
// The check every text import of the system's own code page makes before it reads:
// the files are code page 932, and a file in another code page would read as
// garbled text (UTF-8) or as nothing at all (UTF-16) without a word. The head of the
// file decides, so the check costs one bounded read whatever the file holds.

#include "platform/vb/error.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <cstring>

namespace textio {

// A file from outside refused before or while it is read (its code page, its line
// ends, its size, a value no record holds): the description names the file and why.
// A vb::Error (13), so a caller that knows no better still stops; callers that
// know it show the text in a plain box.
class FileRefused : public vb::Error {
public:
    explicit FileRefused(QString text) : vb::Error(vb::err::TypeMismatch, std::move(text)) {}
};

// The line ends a reader takes; a file whose head ends its lines only in ways the
// reader does not take is refused.
enum LineEnds : unsigned {
    kCrLf = 1,  // CR LF
    kCr = 2,    // a lone CR
    kLf = 4,    // a lone LF
};

enum class TextFault {
    None,
    Utf8Bom,  // starts with the UTF-8 byte-order mark
    Utf8,     // valid UTF-8 with characters of three or four bytes
    Utf16Le,  // starts with the UTF-16 little-endian byte-order mark
    Utf16Be,  // starts with the UTF-16 big-endian byte-order mark
    CrOnly,   // its lines end in a lone CR, and the reader needs CR LF
    LfOnly,   // its lines end in a lone LF, and the reader needs CR LF
};

// How many bytes of a file's head the check reads.
inline constexpr qsizetype kCodePageHeadBytes = 1 << 20;

// What is wrong with a file whose first bytes are head, for a reader of code page 932
// that takes the line ends accepted (LineEnds, or-ed). UTF-8 is told by its bytes
// when the head is valid UTF-8 holding a character of three or more bytes (every
// Japanese character is): code page 932 text is not, since that would need each
// double-byte character followed by a half-width katakana in lockstep. A sequence
// cut by the end of the head does not count against it.
TextFault codePageFault(QByteArrayView head, unsigned accepted);

// Whether one line's bytes (its line end left off) read as UTF-8 holding a
// character of three or more bytes: the test codePageFault makes on a file's head,
// made on a line further in, where the head of the file said nothing.
bool lineReadsAsUtf8(QByteArrayView line);

// Whether the bytes hold no byte of 0x80 or more and no line end (CR, LF): bytes that
// read as no UTF-8 of their own and end no line (a number, a code). Eight at a time.
inline bool plainBytes(QByteArrayView bytes)
{
    constexpr std::uint64_t ones = 0x0101010101010101ULL, high = 0x8080808080808080ULL;
    const auto holds = [](std::uint64_t w, unsigned char c) {
        const std::uint64_t x = w ^ (ones * c);
        return ((x - ones) & ~x & high) != 0;
    };
    const char* p = bytes.data();
    qsizetype n = bytes.size();
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, sizeof w);
        if ((w & high) != 0 || holds(w, '\r') || holds(w, '\n')) return false;
    }
    for (; n > 0; ++p, --n)
        if (static_cast<unsigned char>(*p) >= 0x80 || *p == '\r' || *p == '\n') return false;
    return true;
}

// Whether the bytes hold no byte of 0x80 or more: plainBytes for bytes known to hold
// no line end.
inline bool belowHalf(QByteArrayView bytes)
{
    constexpr std::uint64_t high = 0x8080808080808080ULL;
    const char* p = bytes.data();
    qsizetype n = bytes.size();
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, sizeof w);
        if ((w & high) != 0) return false;
    }
    for (; n > 0; ++p, --n)
        if (static_cast<unsigned char>(*p) >= 0x80) return false;
    return true;
}

// Finds the first line of a file whose bytes read as UTF-8 (lineReadsAsUtf8), the
// file given in order, in pieces as a reader takes them; lines end in CR LF, a lone
// CR or a lone LF. A line longer than kCodePageHeadBytes is judged in parts of at
// least that length, cut where a piece ends: what is held stays bounded.
class Utf8LineFinder {
public:
    // The next bytes of the file.
    void take(QByteArrayView bytes);
    // The next bytes of the file, plainBytes true of them: counted without a look
    // where they change nothing else (outside a sequence, the line's part not full).
    void takePlain(QByteArrayView bytes)
    {
        if (found_ == 0 && (more_ == 0 || bad_) && !afterCr_ && held_ + bytes.size() < kCodePageHeadBytes)
            held_ += bytes.size();
        else take(bytes);
    }
    // The file ends: its last line, without a line end, is judged too.
    void end();
    // The number of the first line found (1 for the first), 0 while none is.
    qint64 found() const { return found_; }
    // The number of the line the next bytes belong to (1 for the first).
    qint64 line() const { return number_; }

private:
    void endLine();
    void startLine();
    void feed(unsigned char b);

    // What is known of the line so far: its bytes held in the part judged (none are
    // kept), whether they broke UTF-8, whether they held a character of three or
    // more bytes, and the sequence begun (bytes still to come, the least code point
    // its length allows, the code point so far).
    qsizetype held_ = 0;
    bool bad_ = false;
    bool wide_ = false;
    int more_ = 0;
    unsigned min_ = 0;
    unsigned cp_ = 0;
    qint64 number_ = 1;
    qint64 found_ = 0;
    bool afterCr_ = false;
};

// The first line of bytes (a whole file read once) that reads as UTF-8; 0 when none.
qint64 firstUtf8Line(QByteArrayView bytes);

// The refusal for a fault, naming the file: label「path」は、… and what to do.
// Empty for TextFault::None. label is what the window calls the file
// ("CSVファイル", "ファイル"). With a line (1 or more) the text names it:
// label「path」のN行目は、…
QString codePageFaultText(TextFault fault, const QString& label, const QString& path, qint64 line = 0);

// Reads the head of the file at path (found regardless of letter case) and gives the refusal text, or
// "" when the file is fit to read (or cannot be opened: the reader says so). The text
// names shown when given (the file the user chose, of which path is a copy).
QString checkCodePage932(const QString& path, unsigned accepted, const QString& label,
                         const QString& shown = QString());

}  // namespace textio
