#pragma once
// Comma-separated text files (code page 932), read one record at a time or all at
// once by a character-by-character state machine. Inside double quotes a comma, a
// line break and a doubled quote are data; a quoted field may run across lines.
// After ReadHeader, every field of later records is also reachable by the header's
// name at its position.

#include "common/buffered_line_reader.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class ClsCsvReader {
public:
    // One record: field texts numbered from 1, each optionally stored under a key
    // (keys compare without regard to letter case).
    class Record {
    public:
        std::int32_t Count() const { return static_cast<std::int32_t>(fields_.size()); }
        // Field i (1 … Count); error 9 outside.
        const QString& Item(std::int32_t i) const;
        // The field stored under the key; error 5 when no field has that key.
        const QString& Item(const QString& key) const;
        bool HasKey(const QString& key) const;
        const std::vector<QString>& Fields() const { return fields_; }
        // The first line of the record (1 for its first) whose bytes read as UTF-8,
        // not code page 932 (textio::lineReadsAsUtf8); 0 when none does.
        std::int32_t Utf8Line() const { return utf8Line_; }

    private:
        friend class ClsCsvReader;
        // Adds a field; a key already used in the record raises error 457.
        void Add(QString field, const std::optional<QString>& key);

        std::vector<QString> fields_;
        QHash<QString, std::int32_t> keys_;  // folded key -> 0-based position
        std::int32_t utf8Line_ = 0;
    };

    // The longest record text (lines joined inside a quoted field count together);
    // a longer one is a format error.
    static constexpr qsizetype MaxRecordLength = 32767;

    ClsCsvReader();
    ~ClsCsvReader();
    ClsCsvReader(const ClsCsvReader&) = delete;
    ClsCsvReader& operator=(const ClsCsvReader&) = delete;

    const QString& FilePath() const { return filePath_; }
    bool HasHeader() const { return hasHeader_; }
    bool IgnoreError() const { return ignoreError_; }
    void SetIgnoreError(bool value) { ignoreError_ = value; }

    // Whether the stream has nothing more to read; error 91 without an open stream.
    bool EndOfStream();

    // Stores the path and opens the file for reading (the name found regardless of
    // letter case; never created); false, after CloseStream, when that fails.
    bool OpenStream(const QString& szFilePath);
    // Closes the stream when there is one; never fails.
    void CloseStream();

    // True when the file's lines end in LF alone, not in CR LF: within the longest
    // record's length from its start it holds a LF and no CR LF. Such a file reads
    // as one record (a lone LF is data). Reads no more than that length.
    static bool LinesEndInLfOnly(const QString& szFilePath);

    // Reads one record as the header; nothing (and no change) at the end.
    std::optional<Record> ReadHeader();
    // The next record, or nothing when the stream is at its end. Lines are cut at
    // CR LF; a quoted field goes on across the line end, which it keeps as CR LF.
    // A format error (a character after a closing quote, a record text longer
    // than MaxRecordLength, a quoted field still open at the end of the file)
    // raises error 5 "書式が不正です。" unless IgnoreError is set; with it set the
    // offending character is dropped, a long record is read whole and an open
    // field ends with the file. Without IgnoreError a line is read no further than
    // a record can reach: the memory a read takes is bounded whatever the file.
    std::optional<Record> ReadLine();
    // Every remaining record, in file order, with the same format errors.
    std::vector<Record> ReadToEnd();

private:
    // States of the parser.
    enum State : std::int32_t {
        FieldStart = 1,
        Unquoted = 2,
        QuoteOpened = 3,
        QuoteAfterOpen = 4,
        Quoted = 5,
        QuoteInQuoted = 6,
        FieldEnd = 7,
        RecordEnd = 8,
        FormatError = 255,
    };

    // One record under construction; text may be fed in pieces (lines joined by
    // CR LF inside a quoted field) with the same result as in one piece.
    void BeginRecord();
    void Feed(QStringView text);
    Record FinishRecord();
    bool RunOpen() const { return state_ == QuoteOpened || state_ == Quoted; }
    void RaiseFormatError() const;

    void OnFieldStart(QChar c);
    void OnUnquoted(QChar c);
    void OnQuoteOpened(QChar c);
    void OnQuoteAfterOpen(QChar c);
    void OnQuoted(QChar c);
    void OnQuoteInQuoted(QChar c);
    void AddField();

    void RequireStream() const;
    // The most bytes a line may have (-1: no bound, with IgnoreError set).
    qsizetype LineLimit() const;
    // Reads the next line of the stream into raw; a line longer than LineLimit is a
    // format error as soon as it passes it. True when the line ended with CR LF.
    bool NextLine(QByteArray& raw);
    // Counts a line of the record under construction and notes the first whose
    // bytes read as UTF-8: the file's head may be sound and a line further on not.
    void SeeLine(const QByteArray& raw);

    QString filePath_;
    bool hasHeader_ = false;
    bool ignoreError_ = false;
    std::unique_ptr<textio::BufferedLineReader> stream_;
    bool streamOpen_ = false;
    std::int32_t state_ = FieldStart;
    std::optional<Record> header_;

    Record record_;
    QString field_;
    qsizetype textLength_ = 0;
    std::int32_t recordLines_ = 0;
    std::int32_t lastCount_ = 0;  // the fields of the record read last
};
