#pragma once
// Code page 932 (Windows-31J): the encoding of every text file, settings file and
// fixed-width field of the system, and the unit in which byte lengths are counted.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace text {

// Maps the JIS-style code points that Linux input produces to their code page 932
// equivalents (wave dash → full-width tilde, minus sign → full-width hyphen-minus …).
QString mapForCp932(QStringView s);

// Encodes to code page 932 after mapForCp932, as Windows maps the code page: U+0000-U+007F
// are the bytes 00-7F, U+0080 the byte 80; every character the code page lacks becomes
// one "?".
QByteArray toCp932(QStringView s);

// Decodes code page 932 bytes (00-7F and 80 to U+0000-U+0080); a byte sequence that is
// not a character becomes U+FFFD.
QString fromCp932(QByteArrayView bytes);

// True for a byte that opens a double-byte character.
constexpr bool isLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Length of the text in code page 932 bytes.
qsizetype byteLength(QStringView s);

// The bytes start … start + length − 1 (start counts from 1) of the code page 932
// form, decoded back. A double-byte character cut by either end is left out, so the
// slice never holds half a character. A start past the last byte gives "".
QString midBytes(QStringView s, qsizetype start, qsizetype length);

// The first n bytes, never ending in half a character.
QString leftBytes(QStringView s, qsizetype n);

// Cuts code page 932 bytes to at most n bytes without leaving half a character.
QByteArray cutBytes(QByteArrayView bytes, qsizetype n);

}  // namespace text
