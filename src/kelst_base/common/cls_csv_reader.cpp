#include "platform/outside_headers.h"

#include "common/cls_csv_reader.h"

#include "common/text_code_page.h"
#include "platform/fs/path.h"
#include "platform/text/cp932.h"
#include "platform/vb/error.h"

#include <QFile>

namespace {

constexpr long kObjectNotSet = 91;
constexpr long kKeyInUse = 457;

const QString kCrLf = QStringLiteral("\r\n");

}  // namespace

// ---- Record ----

const QString& ClsCsvReader::Record::Item(std::int32_t i) const
{
    if (i < 1 || i > Count()) vb::raise(vb::err::SubscriptOutOfRange);
    return fields_[static_cast<std::size_t>(i - 1)];
}

const QString& ClsCsvReader::Record::Item(const QString& key) const
{
    const auto it = keys_.constFind(key.toCaseFolded());
    if (it == keys_.constEnd()) vb::raise(vb::err::InvalidProcedureCall);
    return fields_[static_cast<std::size_t>(*it)];
}

bool ClsCsvReader::Record::HasKey(const QString& key) const { return keys_.contains(key.toCaseFolded()); }

void ClsCsvReader::Record::Add(QString field, const std::optional<QString>& key)
{
    if (key) {
        const QString folded = key->toCaseFolded();
        if (keys_.contains(folded))
            throw vb::Error(kKeyInUse, QStringLiteral("このキーは既にこのコレクションの要素に割り当てられています。"));
        keys_.insert(folded, Count());
    }
    fields_.push_back(std::move(field));
}

// ---- Stream ----

ClsCsvReader::ClsCsvReader() = default;

ClsCsvReader::~ClsCsvReader() { CloseStream(); }

void ClsCsvReader::RequireStream() const
{
    if (!stream_ || !streamOpen_) throw vb::Error(kObjectNotSet, QStringLiteral("ストリームが開かれていません。"));
}

bool ClsCsvReader::EndOfStream()
{
    RequireStream();
    return stream_->atEnd();
}

bool ClsCsvReader::OpenStream(const QString& szFilePath)
{
    filePath_ = szFilePath;
    CloseStream();
    auto stream = std::make_unique<textio::BufferedLineReader>();
    if (!stream->open(fs::resolve(szFilePath))) return false;
    stream_ = std::move(stream);
    streamOpen_ = true;
    return true;
}

bool ClsCsvReader::LinesEndInLfOnly(const QString& szFilePath)
{
    QFile f(fs::resolve(szFilePath));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = f.read(2 * (MaxRecordLength + 1) + 1);
    return head.contains('\n') && !head.contains("\r\n");
}

void ClsCsvReader::CloseStream()
{
    if (stream_) stream_->close();
    streamOpen_ = false;
}

// ---- Parser ----

void ClsCsvReader::RaiseFormatError() const
{
    throw vb::Error(vb::err::InvalidProcedureCall, QStringLiteral("書式が不正です。"));
}

void ClsCsvReader::BeginRecord()
{
    record_ = Record();
    // Records of a file mostly have the same number of fields: room for as many as the
    // last one had spares a reallocation per field.
    record_.fields_.reserve(static_cast<std::size_t>(lastCount_));
    field_.clear();
    state_ = FieldStart;
    textLength_ = 0;
    recordLines_ = 0;
}

void ClsCsvReader::SeeLine(const QByteArray& raw)
{
    ++recordLines_;
    if (record_.utf8Line_ == 0 && textio::lineReadsAsUtf8(raw)) record_.utf8Line_ = recordLines_;
}

void ClsCsvReader::AddField()
{
    std::optional<QString> key;
    if (hasHeader_) key = header_->Item(record_.Count() + 1);
    record_.Add(std::move(field_), key);
    field_ = QString();
}

void ClsCsvReader::OnFieldStart(QChar c)
{
    if (c == u'\r') state_ = RecordEnd;
    else if (c == u',') state_ = FieldEnd;
    else if (c == u'"') state_ = QuoteOpened;
    else {
        field_ += c;
        state_ = Unquoted;
    }
}

void ClsCsvReader::OnUnquoted(QChar c)
{
    if (c == u'\r') state_ = RecordEnd;
    else if (c == u',') state_ = FieldEnd;
    else if (c == u'"') state_ = QuoteOpened;
    else field_ += c;
}

void ClsCsvReader::OnQuoteOpened(QChar c)
{
    if (c == u'"') {
        state_ = QuoteAfterOpen;
    } else {
        field_ += c;
        state_ = Quoted;
    }
}

void ClsCsvReader::OnQuoteAfterOpen(QChar c)
{
    if (c == u'\r') state_ = RecordEnd;
    else if (c == u',') state_ = FieldEnd;
    else if (c == u'"') {
        field_ += u'"';
        state_ = QuoteOpened;
    } else {
        field_ += c;
        state_ = Unquoted;
    }
}

void ClsCsvReader::OnQuoted(QChar c)
{
    if (c == u'"') state_ = QuoteInQuoted;
    else field_ += c;
}

void ClsCsvReader::OnQuoteInQuoted(QChar c)
{
    if (c == u'\r') state_ = RecordEnd;
    else if (c == u',') state_ = FieldEnd;
    else if (c == u'"') {
        field_ += u'"';
        state_ = Quoted;
    } else {
        state_ = FormatError;  // the character is dropped
    }
}

void ClsCsvReader::Feed(QStringView text)
{
    textLength_ += text.size();
    if (textLength_ > MaxRecordLength && !ignoreError_) RaiseFormatError();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (state_ == RecordEnd) return;  // after a record-ending CR the rest is ignored
        // Inside a field the characters that change nothing are taken as one stretch;
        // so is an unquoted field from its first character, which starts it as
        // OnFieldStart would, the field's text then made in one piece.
        if (state_ == FieldStart) {
            const QChar c = text[i];
            if (c != u'\r' && c != u',' && c != u'"') {
                qsizetype j = i + 1;
                while (j < n && text[j] != u'"' && text[j] != u',' && text[j] != u'\r') ++j;
                field_.append(text.sliced(i, j - i));
                state_ = Unquoted;
                i = j;
                continue;
            }
        }
        if (state_ == Quoted || state_ == Unquoted) {
            qsizetype j = i;
            if (state_ == Quoted) {
                while (j < n && text[j] != u'"') ++j;
            } else {
                while (j < n && text[j] != u'"' && text[j] != u',' && text[j] != u'\r') ++j;
            }
            if (j > i) {
                field_.append(text.sliced(i, j - i));
                i = j;
                continue;
            }
        }
        const QChar c = text[i++];
        switch (state_) {
        case FieldStart: OnFieldStart(c); break;
        case Unquoted: OnUnquoted(c); break;
        case QuoteOpened: OnQuoteOpened(c); break;
        case QuoteAfterOpen: OnQuoteAfterOpen(c); break;
        case Quoted: OnQuoted(c); break;
        case QuoteInQuoted: OnQuoteInQuoted(c); break;
        default: break;
        }
        if (state_ == FieldEnd) {
            AddField();
            state_ = FieldStart;
        } else if (state_ == FormatError) {
            if (!ignoreError_) RaiseFormatError();
            state_ = Unquoted;
        }
    }
}

ClsCsvReader::Record ClsCsvReader::FinishRecord()
{
    // The two quotes of an empty quoted field at the end of a line are the empty
    // text, as they are before a comma: a file that quotes every cell ends most
    // lines with one, and a quote read there would stand in an empty cell (a rate
    // of 0 over the one another column gave, a text that is not a number).
    AddField();
    lastCount_ = record_.Count();
    Record done = std::move(record_);
    record_ = Record();
    return done;
}

// ---- Reading ----

qsizetype ClsCsvReader::LineLimit() const
{
    // A record of more than MaxRecordLength characters is a format error: a line of
    // more bytes than two a character is one, whatever follows it.
    return ignoreError_ ? -1 : 2 * (MaxRecordLength + 1);
}

bool ClsCsvReader::NextLine(QByteArray& raw)
{
    stream_->readLine(raw, textio::BufferedLineReader::LineEnd::CrLfOnly, LineLimit());
    if (stream_->overlong()) RaiseFormatError();
    return stream_->lineEnded();
}

std::optional<ClsCsvReader::Record> ClsCsvReader::ReadLine()
{
    RequireStream();
    if (stream_->atEnd()) return std::nullopt;
    BeginRecord();
    QByteArray raw;
    NextLine(raw);
    SeeLine(raw);
    Feed(text::fromCp932(raw));
    while (RunOpen()) {
        if (stream_->atEnd()) {
            // The file ends inside a quoted field.
            if (!ignoreError_) RaiseFormatError();
            break;
        }
        NextLine(raw);
        SeeLine(raw);
        Feed(kCrLf);
        Feed(text::fromCp932(raw));
    }
    return FinishRecord();
}

std::optional<ClsCsvReader::Record> ClsCsvReader::ReadHeader()
{
    std::optional<Record> rec = ReadLine();
    if (!rec) return std::nullopt;
    header_ = *rec;
    hasHeader_ = true;
    return rec;
}

std::vector<ClsCsvReader::Record> ClsCsvReader::ReadToEnd()
{
    RequireStream();
    std::vector<Record> records;
    if (stream_->atEnd()) return records;
    // Line by line, each no longer than a record can be: the memory a file takes is
    // its records', never that of a line without end.
    bool pending = false;
    bool ended = true;
    QByteArray raw;
    while (ended) {
        // The last line end opens one more, empty, line.
        if (!stream_->atEnd()) ended = NextLine(raw);
        else {
            raw.clear();
            ended = false;
        }
        if (pending) {
            Feed(kCrLf);
        } else {
            BeginRecord();
        }
        SeeLine(raw);
        Feed(text::fromCp932(raw));
        pending = RunOpen();
        if (!pending) records.push_back(FinishRecord());
    }
    if (pending) {
        // The text ends inside a quoted field.
        if (!ignoreError_) RaiseFormatError();
        records.push_back(FinishRecord());
    }
    return records;
}
