#pragma once
// What the references of the text exports and imports share: the same values
// formatted, quoted, encoded to code page 932 and written, or read, decoded and
// split, with plain tools (std::to_chars, QStringEncoder / QStringDecoder
// "windows-31j", QFile) instead of the program's text-file layer. The writer keeps
// its buffers from block to block; each reference's file is checked byte for byte
// against the program's (sameBytes).

#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace benchtext {

// A number as the exchange files and the CSV write it: at most 15 significant
// digits without trailing zeros ("0" for 0); from 10^15 up and below 10^-10 with an
// exponent ("1.5E+16"), between 10^-10 and 10^-4 in plain decimals (at most 15).
inline char* numberChars(char* buffer, char* bufferEnd, double v)
{
    if (v == 0 || std::isnan(v)) {
        *buffer = '0';
        return buffer + 1;
    }
    char* end = std::to_chars(buffer, bufferEnd, v, std::chars_format::general, 15).ptr;
    if (std::find(buffer, end, 'e') != end) {
        const double a = std::fabs(v);
        if (a >= 1e-10 && a < 1e15) {
            end = std::to_chars(buffer, bufferEnd, v, std::chars_format::fixed, 15).ptr;
            while (end[-1] == '0') --end;
            if (end[-1] == '.') --end;
        } else {
            for (char* c = buffer; c != end; ++c)
                if (*c == 'e') *c = 'E';
        }
    }
    return end;
}

inline void appendNumber(QString& line, double v)
{
    char buffer[48];
    const char* end = numberChars(buffer, buffer + sizeof buffer, v);
    line += QLatin1StringView(buffer, end - buffer);
}

inline QString number(double v)
{
    QString s;
    appendNumber(s, v);
    return s;
}

// Whether two files hold the same bytes.
inline bool sameBytes(const QString& a, const QString& b)
{
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly)) return false;
    return fa.readAll() == fb.readAll();
}

// Code page 932 by table: the bytes of every UTF-16 code unit, made once with Qt's
// "windows-31j" encoder; the code points Linux input produces map to their 932
// forms first, and a character the code page lacks (a surrogate too) becomes "?".
class Cp932Table {
public:
    Cp932Table()
    {
        for (char32_t c = 0; c < 0x10000; ++c) {
            if (c < 0x80) {
                code_[c] = char16_t(c);
                continue;
            }
            if (c >= 0xD800 && c < 0xE000) {
                code_[c] = u'?';
                continue;
            }
            const char16_t mapped[] = {map(char16_t(c))};
            QStringEncoder encoder("windows-31j");  // one each: an error stays with an encoder
            const QByteArray b = encoder.encode(QStringView(mapped, 1));
            if (encoder.hasError() || b.isEmpty() || b.size() > 2 || (b == "?" && c != u'?')) code_[c] = u'?';
            else if (b.size() == 1) code_[c] = char16_t(uchar(b[0]));
            else code_[c] = char16_t(uchar(b[0]) << 8 | uchar(b[1]));
        }
    }
    // The UTF-8 a file stores, appended as code page 932 with its quotes doubled.
    void appendQuotedUtf8(std::string& out, const unsigned char* s, int n) const
    {
        for (int i = 0; i < n;) {
            const unsigned char b = s[i];
            char32_t c;
            if (b < 0x80) {
                if (b == '"') out += '"';
                out += char(b);
                ++i;
                continue;
            }
            if (b < 0xE0) {
                c = char32_t(b & 0x1F) << 6 | (s[i + 1] & 0x3F);
                i += 2;
            } else if (b < 0xF0) {
                c = char32_t(b & 0x0F) << 12 | char32_t(s[i + 1] & 0x3F) << 6 | (s[i + 2] & 0x3F);
                i += 3;
            } else {
                out += '?';
                i += 4;
                continue;
            }
            put(out, code_[c]);
        }
    }
    void appendQuotedUtf16(std::string& out, QStringView s) const
    {
        for (QChar ch : s) {
            if (ch == u'"') out += '"';
            put(out, code_[ch.unicode()]);
        }
    }

private:
    static char16_t map(char16_t c)
    {
        switch (c) {
        case 0x301C: return 0xFF5E;
        case 0x2212: return 0xFF0D;
        case 0x2016: return 0x2225;
        case 0x00A2: return 0xFFE0;
        case 0x00A3: return 0xFFE1;
        case 0x00AC: return 0xFFE2;
        case 0x2014: return 0x2015;
        default: return c;
        }
    }
    static void put(std::string& out, char16_t code)
    {
        if (code > 0xFF) out += char(code >> 8);
        out += char(code & 0xFF);
    }
    std::vector<char16_t> code_ = std::vector<char16_t>(0x10000);
};

// A text between the quotes of an exchange record: trailing blanks cut, line breaks
// and tabs dropped, a quote directly before the separator made full-width.
inline void appendQuoted(QString& line, QStringView text, QChar separator)
{
    while (!text.isEmpty() && text.back() == u' ') text.chop(1);
    line += u'"';
    const qsizetype start = line.size();
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c != u'\r' && c != u'\n' && c != u'\t') continue;
        line += text.sliced(from, i - from);
        from = i + 1;
    }
    line += text.sliced(from);
    for (qsizetype i = line.indexOf(u'"', start); i >= 0 && i + 1 < line.size(); i = line.indexOf(u'"', i + 1))
        if (line[i + 1] == separator) line[i] = QChar(0xFF02);
    line += u'"';
}

// Lines gathered into blocks, each block encoded once and written through one file.
class Writer {
public:
    explicit Writer(const QString& path) : file_(path)
    {
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    }
    ~Writer() { close(); }
    // The text of the lines not yet written; the caller appends whole lines, CR LF
    // included.
    QString& block() { return block_; }
    void lineDone()
    {
        if (block_.size() >= 32768) flush();
    }
    void close()
    {
        if (!file_.isOpen()) return;
        flush();
        file_.close();
    }

private:
    // The block encoded into the same bytes buffer each time; both buffers keep
    // their memory (resize, not clear, which frees it).
    void flush()
    {
        bytes_.resize(encoder_.requiredSpace(block_.size()));
        char* end = encoder_.appendToBuffer(bytes_.data(), block_);
        if (file_.write(bytes_.constData(), end - bytes_.constData()) < 0) std::abort();
        block_.resize(0);
    }
    QFile file_;
    QStringEncoder encoder_{"windows-31j"};
    QString block_;
    QByteArray bytes_;
};

// The whole file decoded from code page 932.
inline QString readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) std::abort();
    return QStringDecoder("windows-31j").decode(f.readAll());
}

// The lines of a text (CR LF or LF), without their ends; no empty last line.
inline QList<QStringView> lines(const QString& text)
{
    QList<QStringView> out;
    qsizetype p = 0;
    while (p < text.size()) {
        qsizetype end = text.indexOf(u'\n', p);
        if (end < 0) end = text.size();
        const qsizetype stop = end > p && text[end - 1] == u'\r' ? end - 1 : end;
        out.push_back(QStringView(text).sliced(p, stop - p));
        p = end + 1;
    }
    return out;
}

// The fields of an exchange record: a quote opens a run, closes it before the
// separator or the line end, and is data elsewhere in a run; run quotes dropped.
inline void splitRecord(QStringView line, QChar separator, QStringList& fields)
{
    fields.clear();
    QString current;
    bool inRun = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == u'"' && (!inRun || i + 1 == line.size() || line[i + 1] == separator)) inRun = !inRun;
        else if (c == separator && !inRun) fields << std::exchange(current, QString());
        else current += c;
    }
    fields << current;
}

// The fields of a CSV record: quoted fields with doubled quotes.
inline void splitCsv(QStringView line, QStringList& fields)
{
    fields.clear();
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < line.size() && line[i + 1] == u'"') {
                    current += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                current += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            fields << std::exchange(current, QString());
        } else {
            current += c;
        }
    }
    fields << current;
}

inline QString rtrim(QStringView s)
{
    while (!s.isEmpty() && s.back() == u' ') s.chop(1);
    return s.toString();
}

}  // namespace benchtext
