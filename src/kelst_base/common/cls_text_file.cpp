#include "platform/outside_headers.h"

#include "common/cls_text_file.h"

#include "common/text_code_page.h"

#include "platform/fs/path.h"
#include "platform/text/cp932.h"
#include "platform/vb/conversion.h"
#include "platform/vb/error.h"

#include <QDate>
#include <QTime>

#include <array>
#include <cfloat>
#include <cmath>
#include <limits>

namespace {

constexpr long kBadFileNameOrNumber = 52;
constexpr long kBadFileMode = 54;
constexpr long kTooManyFiles = 67;
constexpr long kNotSupported = 438;

[[noreturn]] void notSupported(const char* member)
{
    throw vb::Error(kNotSupported,
                    QStringLiteral("オブジェクトは %1 をサポートしていません。").arg(QLatin1String(member)));
}

// File numbers 1 … 511 shared by every open text file of the program.
std::array<bool, 512>& fileNumbersInUse()
{
    static std::array<bool, 512> used{};
    return used;
}

std::int16_t freeFileNumber()
{
    auto& used = fileNumbersInUse();
    for (std::size_t n = 1; n < used.size(); ++n)
        if (!used[n]) return static_cast<std::int16_t>(n);
    throw vb::Error(kTooManyFiles, QStringLiteral("開いているファイルが多すぎます。"));
}

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

// A whole text as a decimal number: blanks around it, an optional sign, digits with
// an optional fraction and exponent. Nothing else may follow.
bool parseNumber(QStringView s, double& out)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    if (b == e) return false;
    QString ascii;
    ascii.reserve(e - b);
    qsizetype i = b;
    if (s[i] == u'+' || s[i] == u'-') ascii += s[i++];
    qsizetype digits = 0;
    while (i < e && s[i].isDigit() && s[i].unicode() < 0x80) ascii += s[i++], ++digits;
    if (i < e && s[i] == u'.') {
        ascii += s[i++];
        while (i < e && s[i].unicode() < 0x80 && s[i].isDigit()) ascii += s[i++], ++digits;
    }
    if (digits == 0) return false;
    if (i < e && (s[i] == u'e' || s[i] == u'E' || s[i] == u'd' || s[i] == u'D')) {
        ascii += u'e';
        ++i;
        if (i < e && (s[i] == u'+' || s[i] == u'-')) ascii += s[i++];
        qsizetype expDigits = 0;
        while (i < e && s[i].unicode() < 0x80 && s[i].isDigit()) ascii += s[i++], ++expDigits;
        if (expDigits == 0) return false;
    }
    if (i != e) return false;
    bool ok = false;
    out = ascii.toDouble(&ok);
    return ok && std::isfinite(out);
}

// The leading number of a text, blanks skipped; 0 when there is none.
double leadingNumber(QStringView s)
{
    QString ascii;
    qsizetype i = 0;
    auto skip = [&] {
        while (i < s.size() && (isBlank(s[i]) || s[i] == u'\n' || s[i] == u'\r')) ++i;
    };
    auto digit = [&] { return i < s.size() && s[i].unicode() >= u'0' && s[i].unicode() <= u'9'; };
    skip();
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) ascii += s[i++];
    for (skip(); digit(); skip()) ascii += s[i++];
    if (i < s.size() && s[i] == u'.') {
        ascii += s[i++];
        for (skip(); digit(); skip()) ascii += s[i++];
    }
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E' || s[i] == u'd' || s[i] == u'D')) {
        QString exp = QStringLiteral("e");
        ++i;
        skip();
        if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) exp += s[i++];
        bool any = false;
        for (skip(); digit(); skip()) exp += s[i++], any = true;
        if (any) ascii += exp;
    }
    bool ok = false;
    const double v = ascii.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

// Whole numbers round a half to the even neighbour.
bool toWhole(QStringView s, double lo, double hi, double& out)
{
    double v = 0;
    if (!parseNumber(s, v)) return false;
    v = vb::roundHalfEven(v);
    if (v < lo || v > hi) return false;
    out = v;
    return true;
}

// yyyy/m/d or yyyy-m-d, optionally followed by h:mm[:ss]; or a time alone.
bool toDate(QStringView s, vb::Date& out)
{
    const QString t = s.trimmed().toString();
    if (t.isEmpty()) return false;
    QString datePart = t;
    QString timePart;
    const qsizetype sp = t.indexOf(u' ');
    if (sp >= 0) {
        datePart = t.left(sp);
        timePart = t.mid(sp + 1).trimmed();
    } else if (t.contains(u':')) {
        datePart.clear();
        timePart = t;
    }
    double serial = 0;
    if (!datePart.isEmpty()) {
        const QStringList p = datePart.split(datePart.contains(u'/') ? u'/' : u'-');
        if (p.size() != 3) return false;
        bool ok1 = false, ok2 = false, ok3 = false;
        const QDate d(p[0].toInt(&ok1), p[1].toInt(&ok2), p[2].toInt(&ok3));
        if (!ok1 || !ok2 || !ok3 || !d.isValid()) return false;
        serial = vb::Date::of(d).serial;
    }
    if (!timePart.isEmpty()) {
        const QStringList p = timePart.split(u':');
        if (p.size() < 2 || p.size() > 3) return false;
        bool ok1 = false, ok2 = false, ok3 = true;
        const int h = p[0].toInt(&ok1);
        const int m = p[1].toInt(&ok2);
        const int sec = p.size() == 3 ? p[2].toInt(&ok3) : 0;
        if (!ok1 || !ok2 || !ok3 || !QTime(h, m, sec).isValid()) return false;
        const double frac = (h * 3600 + m * 60 + sec) / 86400.0;
        serial = serial < 0 ? serial - frac : serial + frac;
    }
    out = vb::Date{serial};
    return true;
}

// A field text as a value of its column's type; a text that is no value of the
// type gives the type's replacement value.
vb::Variant convertByColType(ClsTextFile::Format& fmt, const QString& textValue, std::int32_t column)
{
    const QString type = fmt.ColType(column);
    double v = 0;
    if (type == fmt.DBTYPE_BYTE())
        return toWhole(textValue, 0, 255, v) ? vb::Variant(static_cast<std::uint8_t>(v)) : vb::Variant(std::int16_t(0));
    if (type == fmt.DBTYPE_BOOLEAN()) {
        const QString t = textValue.trimmed();
        if (t.compare(u"true", Qt::CaseInsensitive) == 0) return vb::Variant(true);
        if (t.compare(u"false", Qt::CaseInsensitive) == 0) return vb::Variant(false);
        return vb::Variant(parseNumber(t, v) && v != 0.0);
    }
    if (type == fmt.DBTYPE_INTEGER())
        return toWhole(textValue, -32768, 32767, v) ? vb::Variant(static_cast<std::int16_t>(v))
                                                    : vb::Variant(std::int16_t(0));
    if (type == fmt.DBTYPE_LONG())
        return toWhole(textValue, -2147483648.0, 2147483647.0, v) ? vb::Variant(static_cast<std::int32_t>(v))
                                                                  : vb::Variant(std::int16_t(0));
    if (type == fmt.DBTYPE_SINGLE())
        return parseNumber(textValue, v) && std::fabs(v) <= FLT_MAX ? vb::Variant(static_cast<float>(v))
                                                                    : vb::Variant(std::int16_t(0));
    if (type == fmt.DBTYPE_DOUBLE()) return parseNumber(textValue, v) ? vb::Variant(v) : vb::Variant(std::int16_t(0));
    if (type == fmt.DBTYPE_CURRENCY()) {
        if (parseNumber(textValue, v) && std::fabs(v) <= 922337203685477.5807)
            return vb::Variant(vb::Currency{static_cast<std::int64_t>(vb::roundHalfEven(v * 10000.0))});
        return vb::Variant(std::int16_t(0));
    }
    if (type == fmt.DBTYPE_DATE()) {
        vb::Date d;
        return toDate(textValue, d) ? vb::Variant(d) : vb::Variant(std::int16_t(0));
    }
    if (type == fmt.DBTYPE_STRING() || type == fmt.DBTYPE_MEMO()) return vb::Variant(textValue);
    return vb::Variant();
}

bool isNumericTypeName(const QString& t)
{
    return t == u"Byte" || t == u"Integer" || t == u"Long" || t == u"Single" || t == u"Double" || t == u"Currency";
}

QString dateListText(vb::Date d)
{
    const double whole = std::floor(d.serial);
    const qint64 secs = std::llround((d.serial - whole) * 86400.0);
    const QString time = QTime(0, 0).addSecs(static_cast<int>(secs)).toString(QStringLiteral("HH:mm:ss"));
    if (whole == 0 && secs > 0) return time;
    QString s = d.day().toString(QStringLiteral("yyyy-MM-dd"));
    if (secs > 0) s += u' ' + time;
    return s;
}

}  // namespace

// ---- Format: members an object does not offer ----

std::int32_t ClsTextFile::Format::ItemCnt() { notSupported("ItemCnt"); }
QString ClsTextFile::Format::ColType(std::int32_t) { notSupported("ColType"); }
QString ClsTextFile::Format::ColTitle(std::int32_t) { notSupported("ColTitle"); }
vb::Variant ClsTextFile::Format::COLDATA(std::int32_t) { notSupported("COLDATA"); }
void ClsTextFile::Format::SetCOLDATA(std::int32_t, const vb::Variant&) { notSupported("COLDATA"); }
void ClsTextFile::Format::Clear() { notSupported("Clear"); }
QString ClsTextFile::Format::DBTYPE_BYTE() { notSupported("DBTYPE_BYTE"); }
QString ClsTextFile::Format::DBTYPE_BOOLEAN() { notSupported("DBTYPE_BOOLEAN"); }
QString ClsTextFile::Format::DBTYPE_INTEGER() { notSupported("DBTYPE_INTEGER"); }
QString ClsTextFile::Format::DBTYPE_LONG() { notSupported("DBTYPE_LONG"); }
QString ClsTextFile::Format::DBTYPE_SINGLE() { notSupported("DBTYPE_SINGLE"); }
QString ClsTextFile::Format::DBTYPE_DOUBLE() { notSupported("DBTYPE_DOUBLE"); }
QString ClsTextFile::Format::DBTYPE_CURRENCY() { notSupported("DBTYPE_CURRENCY"); }
QString ClsTextFile::Format::DBTYPE_DATE() { notSupported("DBTYPE_DATE"); }
QString ClsTextFile::Format::DBTYPE_STRING() { notSupported("DBTYPE_STRING"); }
QString ClsTextFile::Format::DBTYPE_MEMO() { notSupported("DBTYPE_MEMO"); }

// ---- Opening and closing ----

ClsTextFile::ClsTextFile() = default;

ClsTextFile::~ClsTextFile()
{
    CloseFile();
    fullPath_.clear();
}

void ClsTextFile::CloseFile()
{
    reader_.close();
    if (writer_) {
        try {
            FlushPending();
        } catch (const vb::Error&) {
            // Closing never fails.
        }
        writer_->close();
        writer_.reset();
    }
    pending_.clear();
    line_.clear();
    if (mode_ != Mode::None && fileNo_ > 0) fileNumbersInUse()[static_cast<std::size_t>(fileNo_)] = false;
    mode_ = Mode::None;
    fileNo_ = 0;
}

bool ClsTextFile::OpenFile(const QString& szFullPath, Mode mode, bool truncate)
{
    // A file still held is closed rather than left open for the rest of the run.
    CloseFile();
    refusal_.clear();
    linesRead_ = 0;
    try {
        fileNo_ = freeFileNumber();
    } catch (const vb::Error&) {
        fullPath_ = szFullPath;
        return false;
    }
    fullPath_ = szFullPath;
    const QString path = fs::resolve(szFullPath);
    bool ok = false;
    if (mode == Mode::Read) {
        ok = reader_.open(path);
    } else {
        writer_ = std::make_unique<QFile>(path);
        // Our own buffer stands in front of the file.
        pending_.clear();
        line_.clear();
        ok = writer_->open(QIODevice::Unbuffered | (truncate ? (QIODevice::WriteOnly | QIODevice::Truncate)
                                                             : (QIODevice::WriteOnly | QIODevice::Append)));
        if (!ok) writer_.reset();
    }
    if (!ok) {
        // The number stays in FileNo although no file is open under it.
        mode_ = Mode::None;
        return false;
    }
    mode_ = mode;
    fileNumbersInUse()[static_cast<std::size_t>(fileNo_)] = true;
    return true;
}

bool ClsTextFile::ReadOpenText(const QString& szFullPath) { return OpenFile(szFullPath, Mode::Read, false); }

bool ClsTextFile::WriteOpenText(const QString& szFullPath, bool bOpenOutPut)
{
    return OpenFile(szFullPath, Mode::Write, bOpenOutPut);
}

void ClsTextFile::CloseText() { CloseFile(); }

// ---- Reading ----

bool ClsTextFile::GetEof()
{
    if (fileNo_ == 0) return true;
    if (mode_ == Mode::None) throw vb::Error(kBadFileNameOrNumber, QStringLiteral("ファイル番号が正しくありません。"));
    if (mode_ == Mode::Write) throw vb::Error(kBadFileMode, QStringLiteral("ファイル モードが正しくありません。"));
    return reader_.atEnd();
}

bool ClsTextFile::EOFText() { return GetEof(); }

void ClsTextFile::Refuse()
{
    Refuse(QStringLiteral("ファイル「%1」には %2 バイトを超える行があり、この形式のファイルではないため、"
                          "読み込みません。")
               .arg(fullPath_, QString::number(kMaxLineBytes)));
}

void ClsTextFile::Refuse(const QString& text)
{
    refusal_ = text;
    // Nothing more of it is read: the rest of that line would read as lines of its own.
    reader_.close();
    throw textio::FileRefused(refusal_);
}

QByteArray ClsTextFile::ReadRawLine()
{
    QByteArray line;
    if (!reader_.readLine(line, textio::BufferedLineReader::LineEnd::CrLfOrCr, kMaxLineBytes))
        vb::raise(vb::err::InputPastEnd);
    if (reader_.overlong()) Refuse();
    ++linesRead_;
    // The head of the file said code page 932; a line further on in UTF-8 would be
    // taken garbled.
    if (textio::lineReadsAsUtf8(line))
        Refuse(textio::codePageFaultText(textio::TextFault::Utf8, QStringLiteral("ファイル"), fullPath_, linesRead_));
    return line;
}

std::vector<QString> ClsTextFile::SplitLine(QStringView line, QChar delimiter)
{
    // One pass over the line: a quote opens a run when none is open; inside a run
    // a quote closes it when the delimiter or the end of the line follows, and is
    // data otherwise. Run quotes are dropped; the delimiter cuts only outside runs.
    // Data is copied in stretches between the characters that are dropped.
    std::vector<QString> pieces;
    // At most one piece more than the line holds delimiters: one allocation a line.
    pieces.reserve(static_cast<std::size_t>(line.count(delimiter)) + 1);
    QString current;
    qsizetype from = 0;  // start of the stretch not yet copied into current
    bool inRun = false;
    bool cut = false;
    const qsizetype n = line.size();
    for (qsizetype p = 0; p < n; ++p) {
        const QChar c = line[p];
        if (c == u'"') {
            if (inRun && p + 1 < n && line[p + 1] != delimiter) continue;  // a data quote
            inRun = !inRun;
        } else if (c != delimiter || inRun) {
            continue;
        }
        current.append(line.sliced(from, p - from));
        from = p + 1;
        if (c != u'"') {
            pieces.push_back(std::move(current));
            current = QString();
            cut = true;
        }
    }
    current.append(line.sliced(from));
    if (!cut && current.isEmpty()) return pieces;  // nothing left once run quotes are gone
    pieces.push_back(std::move(current));
    return pieces;
}

std::int16_t ClsTextFile::FileReadExNonObj(bool bSkipFlg, const QString& szDelimiter)
{
    try {
        if (GetEof()) return -2;
        columns_.clear();
        const QByteArray raw = ReadRawLine();
        if (bSkipFlg) return 0;
        const QChar delimiter = szDelimiter.isEmpty() ? QChar(u',') : szDelimiter[0];
        std::vector<QString> pieces = SplitLine(text::fromCp932(raw), delimiter);
        colCnt_ = static_cast<std::int32_t>(pieces.size());
        columns_.reserve(pieces.size() + 1);
        columns_.emplace_back();
        for (QString& piece : pieces) columns_.push_back(std::move(piece));
        return 0;
    } catch (const std::exception&) {
        columns_.clear();
        return -1;
    }
}

vb::Variant ClsTextFile::COLDATA(std::int32_t lnIndex) const
{
    if (lnIndex < 0) vb::raise(vb::err::SubscriptOutOfRange);
    if (lnIndex == 0 || lnIndex > colCnt_) return vb::Variant();
    if (static_cast<std::size_t>(lnIndex) >= columns_.size()) vb::raise(vb::err::SubscriptOutOfRange);
    return vb::Variant(columns_[static_cast<std::size_t>(lnIndex)]);
}

QString ClsTextFile::FileReadGetLine()
{
    try {
        if (GetEof()) return QString();
        return text::fromCp932(ReadRawLine());
    } catch (const std::exception&) {
        return QString();
    }
}

std::int16_t ClsTextFile::FileReadEx(Format& obTFmt, bool bSkipFlg)
{
    try {
        if (GetEof()) return -2;
        const QByteArray raw = ReadRawLine();
        if (bSkipFlg) return 0;
        const std::vector<QString> pieces = SplitLine(text::fromCp932(raw), u',');
        obTFmt.Clear();
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const auto column = static_cast<std::int32_t>(i + 1);
            obTFmt.SetCOLDATA(column, convertByColType(obTFmt, pieces[i], column));
        }
        return 0;
    } catch (const std::exception&) {
        return -1;
    }
}

QString ClsTextFile::ReadListItem()
{
    if (mode_ != Mode::Read) throw vb::Error(kBadFileMode, QStringLiteral("ファイル モードが正しくありません。"));
    // An item, with the blanks before it and what is dropped after it, is part of a
    // line: no longer than one.
    qsizetype taken = 0;
    const auto count = [&] {
        if (++taken > kMaxLineBytes) Refuse();
    };
    int c = reader_.peekByte();
    while (c == ' ' || c == '\t') {
        count();
        reader_.getByte();
        c = reader_.peekByte();
    }
    if (c < 0) vb::raise(vb::err::InputPastEnd);
    QByteArray item;
    if (c == '"') {
        reader_.getByte();
        while ((c = reader_.getByte()) >= 0 && c != '"') {
            count();
            item.append(static_cast<char>(c));
        }
        // Whatever stands between the closing quote and the separator is dropped.
        while ((c = reader_.peekByte()) >= 0 && c != ',' && c != '\r') {
            count();
            reader_.getByte();
        }
    } else {
        while ((c = reader_.peekByte()) >= 0 && c != ',' && c != '\r') {
            count();
            item.append(static_cast<char>(reader_.getByte()));
        }
        while (!item.isEmpty() && (item.back() == ' ' || item.back() == '\t')) item.chop(1);
    }
    // The separator after the item: a comma, CR LF or a lone CR.
    c = reader_.getByte();
    if (c == '\r' && reader_.peekByte() == '\n') reader_.getByte();
    return text::fromCp932(item);
}

std::int16_t ClsTextFile::FileRead(Format& obTFmt)
{
    try {
        if (GetEof()) return -2;
        const std::int32_t k = obTFmt.ItemCnt();
        for (std::int32_t i = 1; i <= k; ++i) obTFmt.SetCOLDATA(i, convertByColType(obTFmt, ReadListItem(), i));
        return 0;
    } catch (const std::exception&) {
        return -1;
    }
}

// ---- Writing ----

void ClsTextFile::RequireWriting() const
{
    if (fileNo_ == 0 || mode_ == Mode::None)
        throw vb::Error(kBadFileNameOrNumber, QStringLiteral("ファイル番号が正しくありません。"));
    if (mode_ != Mode::Write) throw vb::Error(kBadFileMode, QStringLiteral("ファイル モードが正しくありません。"));
}

void ClsTextFile::EncodeLine()
{
    if (line_.isEmpty()) return;
    pending_.append(text::toCp932(line_));
    line_.clear();
}

void ClsTextFile::FlushPending()
{
    EncodeLine();
    if (pending_.isEmpty() || !writer_) return;
    const qint64 written = writer_->write(pending_);
    const bool ok = written == pending_.size() && writer_->flush();
    pending_.truncate(0);
    if (!ok) throw vb::Error(vb::err::DeviceIO, QStringLiteral("ファイルに書き込めません。"));
}

void ClsTextFile::EndValue(bool endOfLine, QStringView separator)
{
    RequireWriting();
    if (!endOfLine) {
        line_ += separator;
        return;
    }
    // A line is encoded once, whole, when it ends, and goes to the system at once
    // (no disk sync), so that a full disk is reported to the writer of that line,
    // not lost on closing.
    line_ += u"\r\n";
    FlushPending();
}

void ClsTextFile::WriteText(const QString& s)
{
    RequireWriting();
    line_ += s;
}

void ClsTextFile::WriteListValue(const vb::Variant& v)
{
    switch (v.type()) {
    case vb::VarType::Empty: RequireWriting(); return;
    case vb::VarType::Null: WriteText(QStringLiteral("#NULL#")); return;
    case vb::VarType::Boolean: WriteText(v.boolValue() ? QStringLiteral("#TRUE#") : QStringLiteral("#FALSE#")); return;
    case vb::VarType::Date: WriteText(u'#' + dateListText(v.dateValue()) + u'#'); return;
    case vb::VarType::String: WriteText(u'"' + v.stringRef() + u'"'); return;
    default: WriteText(v.toText()); return;
    }
}

bool ClsTextFile::FileWriteNonObj(const vb::Variant& vData, bool bEnd)
{
    WriteListValue(vData);
    EndValue(bEnd, u",");
    return true;
}

bool ClsTextFile::FilePrintNonObj(const vb::Variant& vData, bool bEnd)
{
    if (vData.isNumber()) {
        const QString t = vData.toText();
        WriteText((vData.numberValue() < 0 ? QString() : QStringLiteral(" ")) + t + u' ');
    } else if (vData.isNull()) {
        WriteText(QStringLiteral("Null"));
    } else {
        WriteText(vData.toText());
    }
    if (bEnd) EndValue(true, {});
    return true;
}

bool ClsTextFile::FileWriteNonObjEx(const vb::Variant& vData, bool bEnd, const QString& szDelimiter)
{
    if (vData.isString()) {
        RequireWriting();
        // Trailing blanks cut, then line breaks and tabs dropped; inner quotes are
        // written once, as the files' readers expect. Appended straight to the line:
        // a file of many values makes no text of its own per value.
        QStringView t = vData.stringRef();
        while (!t.isEmpty() && t.back() == u' ') t.chop(1);
        line_ += u'"';
        qsizetype from = 0;
        for (qsizetype i = 0; i < t.size(); ++i) {
            const char16_t c = t[i].unicode();
            if (c != u'\r' && c != u'\n' && c != u'\t') continue;
            line_ += t.sliced(from, i - from);
            from = i + 1;
        }
        line_ += t.sliced(from);
        line_ += u'"';
    } else if (vData.isNull()) {
        vb::raise(vb::err::InvalidUseOfNull);
    } else {
        WriteText(vData.toText());
    }
    EndValue(bEnd, szDelimiter.isEmpty() ? QStringView(u",") : QStringView(szDelimiter));
    return true;
}

bool ClsTextFile::WriteFormatLine(Format& obTFmt, const std::function<vb::Variant(std::int32_t)>& valueOf)
{
    try {
        // The bound is taken once; whether d is the last column is asked again each time.
        const std::int32_t k = obTFmt.ItemCnt();
        for (std::int32_t d = 1; d <= k; ++d) {
            WriteListValue(valueOf(d));
            EndValue(d == obTFmt.ItemCnt(), u",");
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool ClsTextFile::FileWrite(Format& obTFmt)
{
    return WriteFormatLine(obTFmt, [&obTFmt](std::int32_t d) {
        if (!isNumericTypeName(obTFmt.ColType(d))) return obTFmt.COLDATA(d);
        const vb::Variant v = obTFmt.COLDATA(d);
        if (v.isNull()) vb::raise(vb::err::InvalidUseOfNull);
        return vb::Variant(leadingNumber(v.toText()));
    });
}

bool ClsTextFile::FileTitleWrite(Format& obTFmt)
{
    return WriteFormatLine(obTFmt, [&obTFmt](std::int32_t d) { return vb::Variant(obTFmt.ColTitle(d)); });
}
