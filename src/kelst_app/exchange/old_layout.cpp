#include "platform/outside_headers.h"

#include "exchange/old_layout.h"

#include "common/buffered_line_reader.h"
#include "common/stored_name.h"
#include "common/text_code_page.h"
#include "common/value_conversion.h"
#include "exchange/exchange_file.h"
#include "platform/fs/file_error_text.h"
#include "platform/fs/path.h"
#include "platform/text/cp932.h"
#include "platform/vb/conversion.h"
#include "platform/vb/error.h"

#include <QFile>

namespace exchange::old_layout {

namespace {

constexpr kelst::StoredName kCrLf = u"\r\n";

[[noreturn]] void writeFailed(const QFile& f)
{
    if (f.error() == QFileDevice::ResourceError)
        throw vb::Error(61, QStringLiteral("ディスクの空き容量が不足しています。"));
    throw vb::Error(vb::err::DeviceIO, fs::FileErrorText(f));
}

}  // namespace

int SiteWidth(Edition edition)
{
    switch (edition) {
    case Edition::H27: return kSiteWidth;
    case Edition::H24: return kSiteWidthH24;
    default: return kSiteWidthUntagged;
    }
}

QString EditionTag(Edition edition)
{
    switch (edition) {
    case Edition::H27: return QStringLiteral("H27");
    case Edition::H24: return QStringLiteral("H24");
    default: return QString();
    }
}

// ---------------------------------------------------------------- writer

Writer::Writer() = default;

Writer::~Writer()
{
    try {
        Close();
    } catch (...) {
        // a failure on the way out has nobody left to tell
    }
}

void Writer::Open(const QString& path)
{
    Close();
    pending_.clear();
    file_ = std::make_unique<QFile>(fs::toNative(fs::resolve(path)));
    if (!file_->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        const QString why = fs::FileErrorText(*file_);
        file_.reset();
        throw vb::Error(vb::err::PathFileAccess, QStringLiteral("[%1]が開けません。%2").arg(path, why));
    }
}

void Writer::flush()
{
    if (!file_ || pending_.isEmpty()) return;
    const QByteArray bytes = text::toCp932(pending_);
    if (file_->write(bytes) != bytes.size()) writeFailed(*file_);
    pending_.clear();
}

void Writer::Close()
{
    if (!file_) return;
    flush();
    const bool ok = file_->flush();
    const QFile::FileError error = file_->error();
    file_->close();
    std::unique_ptr<QFile> closed = std::move(file_);
    if (!ok || error != QFileDevice::NoError) writeFailed(*closed);
}

void Writer::Number(double v)
{
    pending_ += NumberText(v);
    pending_ += u',';
}

void Writer::Number(const vb::Variant& v)
{
    if (v.isNull() || v.isEmpty()) Number(0.0);
    else if (v.isNumber()) Number(v.numberValue());
    else Number(DAV_EVI::NullToNumber(v).numberValue());
}

void Writer::Text(const QString& s)
{
    pending_ += u'"';
    const qsizetype start = pending_.size();
    pending_ += s;
    // The layout has no escape: a reader ends the text at its next double quote,
    // wherever it stands, so every one inside the text goes out full-width.
    for (qsizetype i = start; i < pending_.size(); ++i) {
        if (pending_[i] == u'"') {
            pending_[i] = QChar(0xFF02);  // ＂
            altered_ = true;
        }
    }
    pending_ += QStringLiteral("\",");
}

bool Writer::TakeAltered()
{
    const bool was = altered_;
    altered_ = false;
    return was;
}

void Writer::Text(const vb::Variant& v)
{
    if (v.isNull() || v.isEmpty()) Text(QString());
    else Text(v.isString() ? v.stringRef() : v.toText());
}

void Writer::EndRecord()
{
    if (pending_.endsWith(u',')) pending_.chop(1);
    pending_ += kCrLf;
    if (pending_.size() >= 32768) flush();
}

void WriteSiteHeader(Writer& w, Edition edition, long count)
{
    if (edition != Edition::Untagged) w.Text(EditionTag(edition));
    w.Number(static_cast<double>(count));
    w.EndRecord();
}

void WriteCountLine(Writer& w, long count)
{
    w.Number(static_cast<double>(count));
    w.EndRecord();
}

void WriteSiteRecord(Writer& w, Edition edition, const std::function<vb::Variant(int position)>& value)
{
    const int width = SiteWidth(edition);
    const auto& layout = SiteLayout();
    for (int p = 1; p <= width; ++p) {
        const SitePosition& pos = layout[static_cast<std::size_t>(p - 1)];
        const vb::Variant v = value(pos.table == SiteTable::KeyCopy ? p - 139 : p);
        if (pos.kind != ValueKind::Text) {
            w.Number(v);
            continue;
        }
        QString t = v.isNull() || v.isEmpty() ? QString() : (v.isString() ? v.stringRef() : v.toText());
        if (pos.lineBreaksRemoved) t.remove(kCrLf);
        w.Text(t);
    }
    w.EndRecord();
}

// ---------------------------------------------------------------- reader

Reader::Reader()
    : in_(std::make_unique<textio::BufferedLineReader>()), lines_(std::make_unique<textio::Utf8LineFinder>())
{}

Reader::~Reader() = default;

bool Reader::Open(const QString& path)
{
    path_ = path;
    lines_ = std::make_unique<textio::Utf8LineFinder>();
    const QString resolved = fs::resolve(path);
    if (!in_->open(fs::toNative(resolved))) return false;
    // Every line end is a separator here: only the code page is checked.
    const QString fault =
        textio::checkCodePage932(path, textio::kCrLf | textio::kCr | textio::kLf, QStringLiteral("ファイル"));
    if (!fault.isEmpty()) {
        in_->close();
        throw textio::FileRefused(fault);
    }
    return true;
}

void Reader::OpenText(const QString& text)
{
    path_.clear();
    lines_ = std::make_unique<textio::Utf8LineFinder>();
    in_->openBytes(text::toCp932(text));
}

bool Reader::AtEnd() { return in_->atEnd(); }

void Reader::RaiseTooLong() const
{
    throw textio::FileRefused(
        QStringLiteral("ファイル「%1」には %2 バイトを超える値があり、この形式のファイルではないため、"
                       "読み込みません。")
            .arg(path_, QString::number(kMaxValueBytes)));
}

void Reader::see(QByteArrayView bytes)
{
    lines_->take(bytes);
    if (lines_->found() > 0) RaiseUtf8Line();
}

void Reader::RaiseUtf8Line() const
{
    throw textio::FileRefused(
        textio::codePageFaultText(textio::TextFault::Utf8, QStringLiteral("ファイル"), path_, lines_->found()));
}

void Reader::judge(QByteArrayView value) const
{
    // A line joined from two files may hold values of both code pages, and as a
    // whole read as neither: each value is judged on its own, named by the line it
    // begins on.
    if (textio::lineReadsAsUtf8(value))
        throw textio::FileRefused(
            textio::codePageFaultText(textio::TextFault::Utf8, QStringLiteral("ファイル"), path_, lines_->line()));
}

QString Reader::Next()
{
    // The separators and the quote are single bytes that no double-byte character
    // of code page 932 holds as its second byte: the bytes are cut before decoding.
    static constexpr char kEnds[] = {',', '\r', '\n'};
    textio::BufferedLineReader& in = *in_;
    qsizetype blanks = 0;
    while (in.peekByte() == ' ') {
        in.getByte();
        if (++blanks > kMaxValueBytes) RaiseTooLong();
    }
    const int first = in.peekByte();
    if (first < 0) vb::raise(vb::err::InputPastEnd);
    // One buffer for every value of the file: a file of many records is not an
    // allocation per value.
    QByteArray& raw = raw_;
    raw.truncate(0);
    // A value whose bytes are all below 0x80 and end no line (a number, a code) reads
    // as no UTF-8 and changes nothing of its line but its length: it is neither judged
    // nor looked at again.
    if (first == '"') {
        in.getByte();
        in.readUntil(raw, "\"", kMaxValueBytes);
        if (in.overlong()) RaiseTooLong();
        if (textio::plainBytes(raw)) {
            lines_->takePlain(raw);
            if (lines_->found() > 0) RaiseUtf8Line();
        } else {
            judge(raw);
            see(raw);
        }
        const int next = in.getByte() == '"' ? in.peekByte() : -1;
        if (next >= 0 && next != ',' && next != '\r' && next != '\n') {
            // Whatever stands between the closing quote and the separator is dropped.
            QByteArray dropped;
            in.readUntil(dropped, QByteArrayView(kEnds, 3), kMaxValueBytes, false);
            if (in.overlong()) RaiseTooLong();
            see(dropped);
        }
    } else {
        in.readUntil(raw, QByteArrayView(kEnds, 3), kMaxValueBytes);
        if (in.overlong()) RaiseTooLong();
        // Cut at the line ends: only a byte of 0x80 or more makes it other than plain.
        if (textio::belowHalf(raw)) {
            lines_->takePlain(raw);
            if (lines_->found() > 0) RaiseUtf8Line();
        } else {
            judge(raw);
            see(raw);
        }
    }
    // The separator: a comma, CR LF, a lone CR or a lone LF; the end of the input
    // ends the last line.
    const int separator = in.getByte();
    if (separator == '\r' && in.peekByte() == '\n') {
        in.getByte();
        see("\r\n");
    } else if (separator == '\r' || separator == '\n') {
        see(separator == '\r' ? "\r" : "\n");
    } else if (separator < 0) {
        lines_->end();
        see({});
    }
    return text::fromCp932(raw);
}

QString Reader::NextTrimmed() { return vb::RTrim(Next()); }

bool IsUnknownFormTag(const QString& value)
{
    // "H" and a year of the era: a form this version does not know the width of.
    if (value.size() < 2 || value[0] != u'H') return false;
    for (qsizetype i = 1; i < value.size(); ++i)
        if (value[i] < u'0' || value[i] > u'9') return false;
    return value != QStringLiteral("H27") && value != QStringLiteral("H24");
}

SiteFileHeader ReadSiteFileHeader(Reader& r)
{
    SiteFileHeader h;
    QString first = r.NextTrimmed();
    if (first == QStringLiteral("H27")) h.edition = Edition::H27;
    else if (first == QStringLiteral("H24")) h.edition = Edition::H24;
    else if (IsUnknownFormTag(first))
        throw vb::Error(vb::err::TypeMismatch, QStringLiteral("形式「%1」のファイルは読み込めません。").arg(first));
    const QString countText = h.edition == Edition::Untagged ? first : r.NextTrimmed();
    double v = 0;
    if (!ParseNumber(countText.trimmed(), v))
        throw vb::Error(vb::err::TypeMismatch, vb::description(vb::err::TypeMismatch));
    // The counters are 32-bit: a count beyond them is an overflow, a negative one
    // promises nothing.
    if (v > 2147483647.0) throw vb::Error(vb::err::Overflow, vb::description(vb::err::Overflow));
    h.count = v < 0 ? 0 : static_cast<long>(v);
    return h;
}

double LeadingNumber(const QString& text) { return DAV_EVI::NullToNumber(vb::Variant(text)).numberValue(); }

}  // namespace exchange::old_layout
