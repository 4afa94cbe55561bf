#include "platform/outside_headers.h"

#include "platform/text/cp932.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>

#include <memory>
#include <stdexcept>

namespace text {

namespace {

struct ConverterDeleter {
    void operator()(UConverter* c) const { ucnv_close(c); }
};

// The converter's table is the IBM form of code page 932, which differs from the
// Windows one in a few single-byte places; the wrapper restores the Windows mapping:
//  - the IBM table swaps three control codes (byte 1A <-> U+001C, 1C <-> U+007F,
//    7F <-> U+001A); bytes 00-7F must be U+0000-U+007F unchanged, or a Ctrl-Z in a
//    file would not survive a read and a write;
//  - byte 80 and U+0080 map to each other;
//  - U+F86F has a code in the IBM table only;
//  - a character the code page lacks becomes "?", one byte, including the
//    default-ignorable ones ICU's own substitution drops without a trace.

// Every unmappable character (an unpaired surrogate too) becomes one "?"; U+0080
// becomes byte 80.
void fromUnicodeSubstitute(const void*, UConverterFromUnicodeArgs* args, const UChar*, int32_t, UChar32 codePoint,
                           UConverterCallbackReason reason, UErrorCode* err)
{
    if (reason > UCNV_IRREGULAR) return;  // reset, close, clone: nothing to write
    *err = U_ZERO_ERROR;
    const char byte = codePoint == 0x80 ? '\x80' : '?';
    ucnv_cbFromUWriteBytes(args, &byte, 1, 0, err);
}

// Byte 80 becomes U+0080; any other byte sequence that is not a character, U+FFFD.
void toUnicodeSubstitute(const void*, UConverterToUnicodeArgs* args, const char* codeUnits, int32_t length,
                         UConverterCallbackReason reason, UErrorCode* err)
{
    if (reason > UCNV_IRREGULAR) return;
    *err = U_ZERO_ERROR;
    const UChar ch = length == 1 && static_cast<unsigned char>(codeUnits[0]) == 0x80 ? 0x0080 : 0xFFFD;
    ucnv_cbToUWriteUChars(args, &ch, 1, 0, err);
}

// One converter per thread: opening one costs far more than a conversion.
UConverter* converter()
{
    thread_local std::unique_ptr<UConverter, ConverterDeleter> conv = [] {
        UErrorCode status = U_ZERO_ERROR;
        UConverter* c = ucnv_open("windows-31j", &status);
        if (U_FAILURE(status) || c == nullptr) throw std::runtime_error("code page 932 converter is not available");
        status = U_ZERO_ERROR;
        ucnv_setFromUCallBack(c, fromUnicodeSubstitute, nullptr, nullptr, nullptr, &status);
        status = U_ZERO_ERROR;
        ucnv_setToUCallBack(c, toUnicodeSubstitute, nullptr, nullptr, nullptr, &status);
        return std::unique_ptr<UConverter, ConverterDeleter>(c);
    }();
    return conv.get();
}

// The Unicode side of the IBM table's control-code swap: the code point the table
// pairs with the byte that Windows pairs with c, and back.
constexpr char16_t ibmControlFor(char16_t c)
{
    switch (c) {
    case 0x001A: return 0x001C;  // byte 1A
    case 0x001C: return 0x007F;  // byte 1C
    case 0x007F: return 0x001A;  // byte 7F
    default: return c;
    }
}

constexpr char16_t windowsControlFor(char16_t c)
{
    switch (c) {
    case 0x001C: return 0x001A;
    case 0x007F: return 0x001C;
    case 0x001A: return 0x007F;
    default: return c;
    }
}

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

// What the converter is given for c: the Linux code points mapped, the control
// codes moved to where the IBM table keeps their bytes, U+F86F made unmappable.
char16_t encoderInput(char16_t c)
{
    if (c == 0xF86F) return 0xFFFD;
    return ibmControlFor(mapChar(c));
}

bool needsEncoderMapping(QStringView s)
{
    for (QChar ch : s) {
        const char16_t c = ch.unicode();
        // Printable ASCII, kana, kanji and the full-width forms lie outside every
        // character the encoder is given another way: most texts pass here alone.
        if ((c >= 0x20 && c < 0x7F) || (c > 0x301C && c != 0xF86F)) continue;
        if (encoderInput(c) != c) return true;
    }
    return false;
}

}  // namespace

QString mapForCp932(QStringView s)
{
    QString out = s.toString();
    for (QChar& ch : out) ch = QChar(mapChar(ch.unicode()));
    return out;
}

namespace {

// The converter over a whole text: what the table below is made from, and the way
// for texts that hold surrogates.
QByteArray convertToCp932(QStringView s)
{
    if (s.isEmpty()) return QByteArray();
    QString mapped;
    if (needsEncoderMapping(s)) {
        mapped = s.toString();
        for (QChar& ch : mapped) ch = QChar(encoderInput(ch.unicode()));
        s = mapped;
    }
    UConverter* c = converter();
    ucnv_resetFromUnicode(c);
    QByteArray out;
    out.resize(s.size() * 2 + 8);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n =
        ucnv_fromUChars(c, out.data(), static_cast<int32_t>(out.size()), reinterpret_cast<const UChar*>(s.utf16()),
                        static_cast<int32_t>(s.size()), &status);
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

// The code page maps every character on its own, so a text's bytes are its
// characters' bytes, each taken from a table the converter fills 256 code units at a
// time, when a text first needs them: a value above FF is two bytes, lead byte first;
// kOther marks a code unit whose bytes are neither one nor two (a surrogate), for which
// the text goes to the converter whole.
constexpr char16_t kOther = 0xFFFF;

struct CodePage {
    char16_t code[256];
};

CodePage* fillPage(std::unique_ptr<CodePage>& page, char16_t high)
{
    page = std::make_unique<CodePage>();
    for (int i = 0; i < 256; ++i) {
        const char16_t u = static_cast<char16_t>(high << 8 | i);
        const QByteArray b = u >= 0xD800 && u <= 0xDFFF ? QByteArray() : convertToCp932(QStringView(&u, 1));
        page->code[i] = b.size() == 1   ? uchar(b[0])
                        : b.size() == 2 ? static_cast<char16_t>(uchar(b[0]) << 8 | uchar(b[1]))
                                        : kOther;
    }
    return page.get();
}

}  // namespace

QByteArray toCp932(QStringView s)
{
    if (s.isEmpty()) return QByteArray();
    QByteArray out;
    out.resize(s.size() * 2);
    char* at = out.data();
    thread_local std::unique_ptr<CodePage> pages[256];
    std::unique_ptr<CodePage>* const table = pages;
    for (QChar ch : s) {
        const char16_t c = ch.unicode();
        const CodePage* page = table[c >> 8].get();
        if (!page) page = fillPage(table[c >> 8], c >> 8);
        const char16_t code = page->code[c & 0xFF];
        if (code == kOther) return convertToCp932(s);
        if (code > 0xFF) *at++ = static_cast<char>(code >> 8);
        *at++ = static_cast<char>(code & 0xFF);
    }
    out.resize(at - out.data());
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
    for (QChar& ch : out) ch = QChar(windowsControlFor(ch.unicode()));
    return out;
}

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
    if (first < 0) return QString();
    return fromCp932(QByteArrayView(b).sliced(first, last - first));
}

QString leftBytes(QStringView s, qsizetype n) { return fromCp932(cutBytes(toCp932(s), n)); }

}  // namespace text
