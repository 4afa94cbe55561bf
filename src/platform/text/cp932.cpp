/*
 * Converts between UTF-16 strings and code page 932 bytes through ICU, and measures and cuts text
 * by its size in those bytes. Encoding first swaps a few characters for the variants the code page
 * uses, then runs a converter kept per thread. The cutting functions work on the encoded bytes,
 * step over them one character at a time, and decode what is left, so a two-byte character is kept
 * or dropped as a whole.
 */
#include "platform/text/cp932.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <memory>
#include <stdexcept>

namespace text {

namespace {

struct ConverterDeleter {
    void operator()(UConverter* c) const { ucnv_close(c); }
};

// One converter per thread: opening one costs far more than a conversion.
UConverter* converter()
{
    // The lambda runs on a thread's first call. If it throws, the variable stays uninitialised and
    // the next call on that thread tries again. The pointer handed out stays owned here, so
    // callers must not close it.
    thread_local std::unique_ptr<UConverter, ConverterDeleter> conv = [] {
        UErrorCode status = U_ZERO_ERROR;
        UConverter* c = ucnv_open("windows-31j", &status);
        if (U_FAILURE(status) || c == nullptr) throw std::runtime_error("code page 932 converter is not available");
        status = U_ZERO_ERROR;
        ucnv_setSubstChars(c, "?", 1, &status);
        // ICU functions return at once when status already holds a failure, so it is cleared
        // before each call.
        status = U_ZERO_ERROR;
        ucnv_setFromUCallBack(c, UCNV_FROM_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &status);
        return std::unique_ptr<UConverter, ConverterDeleter>(c);
    }();
    return conv.get();
}

// Windows code page 932 ties its double-byte codes to the right-hand characters: 0x8160, for
// example, is U+FF5E and not U+301C. One unit goes in and one comes out, so the length of a string
// does not change. fromCp932 has no step that reverses this.
char16_t mapChar(char16_t c)
{
    switch (c) {
    case 0x301C: return 0xFF5E;  // wave dash → full-width tilde
    case 0x2212: return 0xFF0D;  // minus sign → full-width hyphen-minus
    case 0x2016: return 0x2225;  // double vertical line → parallel to
    case 0x00A2: return 0xFFE0;  // cent sign
    case 0x00A3: return 0xFFE1;  // pound sign
    case 0x00AC: return 0xFFE2;  // not sign
    case 0x2014: return 0x2015;  // em dash → horizontal bar
    default: return c;
    }
}

bool needsMapping(QStringView s)
{
    for (QChar ch : s)
        if (mapChar(ch.unicode()) != ch.unicode()) return true;
    return false;
}

}  // namespace

QString mapForCp932(QStringView s)
{
    QString out = s.toString();
    for (QChar& ch : out) ch = QChar(mapChar(ch.unicode()));
    return out;
}

QByteArray toCp932(QStringView s)
{
    if (s.isEmpty()) return QByteArray();
    // Declared outside the branch because s becomes a view of it and is still read by the
    // conversions below.
    QString mapped;
    if (needsMapping(s)) {
        mapped = mapForCp932(s);
        s = mapped;
    }
    UConverter* c = converter();
    ucnv_resetFromUnicode(c);
    QByteArray out;
    // A UTF-16 unit takes at most two bytes in this code page, so three characters get 14 bytes
    // with the spare room.
    out.resize(s.size() * 2 + 8);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = ucnv_fromUChars(c, out.data(), static_cast<int32_t>(out.size()),
                                      reinterpret_cast<const UChar*>(s.utf16()), static_cast<int32_t>(s.size()),
                                      &status);
    // On overflow ICU still returns the full length needed, so the second pass gets n bytes plus
    // one for the terminator.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.resize(n + 1);
        status = U_ZERO_ERROR;
        ucnv_resetFromUnicode(c);
        ucnv_fromUChars(c, out.data(), static_cast<int32_t>(out.size()), reinterpret_cast<const UChar*>(s.utf16()),
                        static_cast<int32_t>(s.size()), &status);
    }
    out.resize(n);
    return out;
}

QString fromCp932(QByteArrayView bytes)
{
    if (bytes.isEmpty()) return QString();
    UConverter* c = converter();
    ucnv_resetToUnicode(c);
    QString out;
    out.resize(bytes.size() + 4);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = ucnv_toUChars(c, reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                                    bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.resize(n + 1);
        status = U_ZERO_ERROR;
        ucnv_resetToUnicode(c);
        ucnv_toUChars(c, reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), bytes.data(),
                      static_cast<int32_t>(bytes.size()), &status);
    }
    out.resize(n);
    return out;
}

// ASCII and half-width katakana are one byte each and are counted without converting. The first
// other character discards the count and the whole string is encoded: "A漢" gives 3.
qsizetype byteLength(QStringView s)
{
    qsizetype n = 0;
    bool plain = true;
    for (QChar ch : s) {
        const char16_t u = ch.unicode();
        if (u < 0x80 || (u >= 0xFF61 && u <= 0xFF9F)) {
            ++n;
        } else {
            plain = false;
            break;
        }
    }
    if (plain) return n;
    return toCp932(s).size();
}

// Keeps the longest run of whole characters that fits in n bytes. For 41 8A BF and n = 2 the
// result is 41 alone, since the two-byte character would end at 3.
QByteArray cutBytes(QByteArrayView bytes, qsizetype n)
{
    if (n <= 0) return QByteArray();
    if (n >= bytes.size()) return bytes.toByteArray();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype w = isLeadByte(static_cast<unsigned char>(bytes[i])) ? 2 : 1;
        if (i + w > n) break;
        i += w;
    }
    return bytes.first(i).toByteArray();
}

// start counts bytes from 1, and a character only partly inside the range is left out. "A漢B" is 41
// 8A BF 42: start 2, length 2 gives "漢", while start 3, length 2 gives "B".
QString midBytes(QStringView s, qsizetype start, qsizetype length)
{
    if (start < 1 || length <= 0) return QString();
    const QByteArray b = toCp932(s);
    if (start > b.size()) return QString();
    const qsizetype from = start - 1;
    const qsizetype to = std::min<qsizetype>(b.size(), from + length);  // exclusive
    // Walk characters from the beginning so that lead and trail bytes are told apart.
    qsizetype i = 0;
    qsizetype first = -1;
    qsizetype last = -1;
    while (i < b.size()) {
        const qsizetype w = isLeadByte(static_cast<unsigned char>(b[i])) && i + 1 < b.size() ? 2 : 1;
        if (i >= from && i + w <= to) {
            if (first < 0) first = i;
            last = i + w;
        }
        if (i >= to) break;
        i += w;
    }
    // The range held no whole character, as with start 2, length 1 in "A漢B".
    if (first < 0) return QString();
    return fromCp932(QByteArrayView(b).sliced(first, last - first));
}

// Text that fits still goes through both conversions, so characters the code page lacks are
// replaced even when nothing is cut.
QString leftBytes(QStringView s, qsizetype n)
{
    return fromCp932(cutBytes(toCp932(s), n));
}

}  // namespace text
