#include "platform/outside_headers.h"

#include "common/text_code_page.h"

#include "platform/fs/path.h"

#include <QFile>

#include <cstdint>
#include <cstring>

namespace textio {

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// Whether one of the eight bytes of w is c.
constexpr bool holdsByte(std::uint64_t w, unsigned char c)
{
    const std::uint64_t x = w ^ (kOnes * c);
    return ((x - kOnes) & ~x & kHighBits) != 0;
}

std::uint64_t wordAt(const char* p)
{
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// The end of the run of bytes from i on that are below 0x80 (or any byte, with
// anyByte) and end no line (neither CR nor LF): eight bytes at a time where they
// stand in whole words, a code page 932 file's numbers and separators being most of
// its bytes.
qsizetype plainRunEnd(const char* p, qsizetype i, qsizetype n, bool anyByte)
{
    const std::uint64_t high = anyByte ? 0 : kHighBits;
    while (i + 8 <= n) {
        const std::uint64_t w = wordAt(p + i);
        if ((w & high) != 0 || holdsByte(w, '\r') || holdsByte(w, '\n')) break;
        i += 8;
    }
    while (i < n) {
        const auto b = static_cast<unsigned char>(p[i]);
        if (b == '\r' || b == '\n' || (!anyByte && b >= 0x80)) break;
        ++i;
    }
    return i;
}

// Whether the head is UTF-8 that holds a character of three or more bytes. A
// sequence cut short by the end of the head is taken as sound.
bool readsAsWideUtf8(QByteArrayView head)
{
    bool wide = false;
    const qsizetype n = head.size();
    const char* const p = head.data();
    qsizetype i = 0;
    while (i < n) {
        // Bytes below 0x80 say nothing: skipped a word at a time.
        while (i + 8 <= n && (wordAt(p + i) & kHighBits) == 0) i += 8;
        if (i == n) break;
        const auto b = static_cast<unsigned char>(head[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        int more = 0;
        unsigned min = 0;
        if (b >= 0xC2 && b <= 0xDF) more = 1, min = 0x80;
        else if (b >= 0xE0 && b <= 0xEF) more = 2, min = 0x800;
        else if (b >= 0xF0 && b <= 0xF4) more = 3, min = 0x10000;
        else return false;
        unsigned cp = b & (more == 1 ? 0x1F : more == 2 ? 0x0F : 0x07);
        for (int k = 1; k <= more; ++k) {
            if (i + k >= n) return wide;  // cut by the end of the head
            const auto c = static_cast<unsigned char>(head[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        if (more >= 2) wide = true;
        i += more + 1;
    }
    return wide;
}

}  // namespace

TextFault codePageFault(QByteArrayView head, unsigned accepted)
{
    if (head.startsWith("\xEF\xBB\xBF")) return TextFault::Utf8Bom;
    if (head.startsWith("\xFF\xFE")) return TextFault::Utf16Le;
    if (head.startsWith("\xFE\xFF")) return TextFault::Utf16Be;
    if (readsAsWideUtf8(head)) return TextFault::Utf8;
    // The line ends the head holds: a file is refused only when none of them is one
    // the reader takes (a lone CR inside a quoted CSV field is data, not a line end).
    bool crLf = false, cr = false, lf = false;
    for (qsizetype i = 0; i < head.size(); ++i) {
        if (head[i] == '\r') {
            if (i + 1 < head.size() && head[i + 1] == '\n') {
                crLf = true;
                ++i;
            } else if (i + 1 < head.size()) {
                cr = true;
            }
        } else if (head[i] == '\n') {
            lf = true;
        }
    }
    if ((crLf && (accepted & kCrLf)) || (cr && (accepted & kCr)) || (lf && (accepted & kLf))) return TextFault::None;
    if (cr && !(accepted & kCr)) return TextFault::CrOnly;
    if (lf && !(accepted & kLf)) return TextFault::LfOnly;
    return TextFault::None;
}

bool lineReadsAsUtf8(QByteArrayView line) { return readsAsWideUtf8(line); }

// The bytes are judged where they stand, as readsAsWideUtf8 judges a line held
// whole: a reader gives a line in many small pieces (one per value), and copying
// each into a line of its own would cost more than the check.
void Utf8LineFinder::feed(unsigned char b)
{
    if (bad_) return;
    if (more_ > 0) {
        if ((b & 0xC0) != 0x80) {
            bad_ = true;
            return;
        }
        cp_ = (cp_ << 6) | (b & 0x3F);
        if (--more_ > 0) return;
        if (cp_ < min_ || cp_ > 0x10FFFF || (cp_ >= 0xD800 && cp_ <= 0xDFFF)) bad_ = true;
        else if (min_ >= 0x800) wide_ = true;
        return;
    }
    if (b < 0x80) return;
    if (b >= 0xC2 && b <= 0xDF) more_ = 1, min_ = 0x80, cp_ = b & 0x1F;
    else if (b >= 0xE0 && b <= 0xEF) more_ = 2, min_ = 0x800, cp_ = b & 0x0F;
    else if (b >= 0xF0 && b <= 0xF4) more_ = 3, min_ = 0x10000, cp_ = b & 0x07;
    else bad_ = true;
}

void Utf8LineFinder::take(QByteArrayView bytes)
{
    if (found_ > 0) return;
    const char* const p = bytes.data();
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        // Outside a sequence, bytes below 0x80 that end no line change nothing but
        // the count held (past a fault any byte but a line end): passed over a word
        // at a time.
        if ((more_ == 0 || bad_) && !afterCr_) {
            const qsizetype end = plainRunEnd(p, i, n, bad_);
            held_ += end - i;
            i = end;
            if (i == n) break;
        }
        const char c = p[i];
        // The LF of a CR LF (the CR perhaps in the piece before) ends no second line.
        const bool lfOfCrLf = afterCr_ && c == '\n';
        afterCr_ = false;
        if (lfOfCrLf) continue;
        if (c == '\r' || c == '\n') {
            endLine();
            if (found_ > 0) return;
            afterCr_ = c == '\r';
            continue;
        }
        // Past a fault the line is no UTF-8: only its end is looked for.
        if (!bad_) feed(static_cast<unsigned char>(c));
        ++held_;
    }
    // A line without end is judged in parts, each at least as long as a file's head;
    // a sequence cut where a part ends counts as sound, as at the end of a head.
    if (held_ >= kCodePageHeadBytes) {
        if (!bad_ && wide_) found_ = number_;
        startLine();
    }
}

void Utf8LineFinder::end()
{
    if (found_ == 0 && held_ > 0) endLine();
}

void Utf8LineFinder::endLine()
{
    // A sequence cut short by the line's end counts as sound.
    if (found_ == 0 && !bad_ && wide_) found_ = number_;
    ++number_;
    startLine();
}

void Utf8LineFinder::startLine()
{
    held_ = 0;
    bad_ = false;
    wide_ = false;
    more_ = 0;
}

qint64 firstUtf8Line(QByteArrayView bytes)
{
    Utf8LineFinder finder;
    finder.take(bytes);
    finder.end();
    return finder.found();
}

QString codePageFaultText(TextFault fault, const QString& label, const QString& path, qint64 line)
{
    const QString named = label + QStringLiteral("「") + path +
                          (line > 0 ? QStringLiteral("」の%1行目は、").arg(line) : QStringLiteral("」は、"));
    const QString saveAgain =
        QStringLiteral("\r\nシフトJIS（コードページ 932）で保存し直してから、もう一度取り込んでください。");
    switch (fault) {
    case TextFault::None: return QString();
    case TextFault::Utf8Bom:
        return named + QStringLiteral("文字コードが UTF-8（BOM 付き）です。シフトJISではありません。") + saveAgain;
    case TextFault::Utf8:
        return named + QStringLiteral("文字コードが UTF-8 です。シフトJISではありません。") + saveAgain;
    case TextFault::Utf16Le:
        return named + QStringLiteral("文字コードが UTF-16（リトルエンディアン）です。シフトJISではありません。") +
               saveAgain;
    case TextFault::Utf16Be:
        return named + QStringLiteral("文字コードが UTF-16（ビッグエンディアン）です。シフトJISではありません。") +
               saveAgain;
    case TextFault::CrOnly:
        return named + QStringLiteral(
                           "行の終わりが CR LF ではありません（CR だけです）。\r\n"
                           "行の終わりを CR LF にしてから、もう一度取り込んでください。");
    case TextFault::LfOnly:
        return named + QStringLiteral(
                           "行の終わりが CR LF ではありません（LF だけです）。\r\n"
                           "行の終わりを CR LF にしてから、もう一度取り込んでください。");
    }
    return QString();
}

QString checkCodePage932(const QString& path, unsigned accepted, const QString& label, const QString& shown)
{
    QFile f(fs::resolve(path));
    if (!f.open(QIODevice::ReadOnly)) return QString();
    const QByteArray head = f.read(kCodePageHeadBytes);
    const TextFault fault = codePageFault(head, accepted);
    // A file in UTF-8 is named with its first line in it, as a line found past the
    // head is, so that the user finds what to save again.
    const qint64 line = fault == TextFault::Utf8 ? firstUtf8Line(head) : 0;
    return codePageFaultText(fault, label, shown.isEmpty() ? path : shown, line);
}

}  // namespace textio
