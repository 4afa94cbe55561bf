#pragma once
// Sequential text files of the system (code page 932, CR LF): opened for reading,
// writing or appending, read line by line, lines split into fields at a
// one-character delimiter that honours double-quoted runs, and values written one
// at a time in the delimited, list or print form.
//
// True/false results are C++ bools; statuses are -2 (no file open, or already at
// the end: nothing read), 0 (done) and -1 (an error on the way).

#include "common/buffered_line_reader.h"
#include "platform/vb/variant.h"

#include <QFile>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ClsTextFile {
public:
    // The object that describes and holds one record for FileRead, FileReadEx,
    // FileWrite and FileTitleWrite. A member the object does not offer raises
    // error 438, which the reading or writing member turns into its failure.
    class Format {
    public:
        virtual ~Format() = default;
        virtual std::int32_t ItemCnt();
        virtual QString ColType(std::int32_t column);
        virtual QString ColTitle(std::int32_t column);
        virtual vb::Variant COLDATA(std::int32_t column);
        virtual void SetCOLDATA(std::int32_t column, const vb::Variant& value);
        virtual void Clear();
        virtual QString DBTYPE_BYTE();
        virtual QString DBTYPE_BOOLEAN();
        virtual QString DBTYPE_INTEGER();
        virtual QString DBTYPE_LONG();
        virtual QString DBTYPE_SINGLE();
        virtual QString DBTYPE_DOUBLE();
        virtual QString DBTYPE_CURRENCY();
        virtual QString DBTYPE_DATE();
        virtual QString DBTYPE_STRING();
        virtual QString DBTYPE_MEMO();
    };

    // The longest line (and list item) read: no record of the system's text files
    // comes near it (the widest, a site record of the exchange, holds 163 values,
    // nine of them texts of at most 65,535 characters). A longer line ends the read:
    // the reading member fails, the file reads as ended and Refusal() says why.
    static constexpr qsizetype kMaxLineBytes = 4 * 1024 * 1024;

    ClsTextFile();
    ~ClsTextFile();
    ClsTextFile(const ClsTextFile&) = delete;
    ClsTextFile& operator=(const ClsTextFile&) = delete;

    // Opens the file for reading; false when it cannot be opened. The file name is
    // found regardless of letter case. A file still open in this object is closed
    // first.
    bool ReadOpenText(const QString& szFullPath);
    // Opens for writing (created, or emptied) when bOpenOutPut is true, otherwise
    // for appending (created when missing).
    bool WriteOpenText(const QString& szFullPath, bool bOpenOutPut);
    // Closes the file, ignoring any error.
    void CloseText();

    std::int16_t FileNo() const { return fileNo_; }
    const QString& FullPath() const { return fullPath_; }
    std::int32_t ColCnt() const { return colCnt_; }
    // Why the file open for reading was refused (a line longer than kMaxLineBytes, or
    // a line whose bytes read as UTF-8, named by its number), naming it; "" when it
    // was not.
    const QString& Refusal() const { return refusal_; }
    // Field lnIndex of the last split line; Empty for 0 and for indexes past ColCnt.
    // Throws error 9 for a negative index and for 1 … ColCnt after a skipped line.
    vb::Variant COLDATA(std::int32_t lnIndex) const;

    // Reads one record of the list form item by item into the format object.
    std::int16_t FileRead(Format& obTFmt);
    // Reads one line, splits it at commas and stores the converted fields.
    std::int16_t FileReadEx(Format& obTFmt, bool bSkipFlg);
    // Reads one line and splits it into the column store at the first character of
    // szDelimiter (empty: ",").
    std::int16_t FileReadExNonObj(bool bSkipFlg, const QString& szDelimiter);
    // The next line unchanged; "" without an open file, at the end, or on an error.
    QString FileReadGetLine();

    // The format object's values (or titles) as one line of the list form; false
    // on any error.
    bool FileWrite(Format& obTFmt);
    bool FileTitleWrite(Format& obTFmt);
    // One value in the list form, then a comma or (bEnd) CR LF. File errors and a
    // value without text throw vb::Error.
    bool FileWriteNonObj(const vb::Variant& vData, bool bEnd);
    // One value in the print form, then nothing or (bEnd) CR LF.
    bool FilePrintNonObj(const vb::Variant& vData, bool bEnd);
    // One value in the delimited form, then szDelimiter (empty: ",") or (bEnd) CR LF.
    bool FileWriteNonObjEx(const vb::Variant& vData, bool bEnd, const QString& szDelimiter);

    // True when no file is open or the file has nothing more to read. Throws
    // vb::Error when the file number is not that of a file open for reading.
    bool EOFText();

private:
    // Splits one line at the delimiter outside quoted runs; no piece at all for a
    // line that holds nothing but run quotes.
    static std::vector<QString> SplitLine(QStringView line, QChar delimiter);

    enum class Mode { None, Read, Write };

    void CloseFile();
    bool GetEof();
    bool OpenFile(const QString& szFullPath, Mode mode, bool truncate);
    QByteArray ReadRawLine();  // throws on errors; caller has tested GetEof
    // Notes the file as refused (a line too long, or text), stops reading it and
    // throws textio::FileRefused.
    [[noreturn]] void Refuse();
    [[noreturn]] void Refuse(const QString& text);
    QString ReadListItem();
    // Throws 52 without an open file, 54 for a file open for reading.
    void RequireWriting() const;
    // Moves the text written so far into the bytes to hand to the file.
    void EncodeLine();
    void FlushPending();
    void EndValue(bool endOfLine, QStringView separator);
    void WriteText(const QString& s);
    void WriteListValue(const vb::Variant& v);
    // One list-form line of a format object's columns, valueOf giving column d's value;
    // false when anything is raised (the line may be partly written).
    bool WriteFormatLine(Format& obTFmt, const std::function<vb::Variant(std::int32_t)>& valueOf);

    std::int16_t fileNo_ = 0;
    QString fullPath_;
    QString refusal_;
    qint64 linesRead_ = 0;  // the lines ReadRawLine gave of the file open for reading
    std::int32_t colCnt_ = 0;
    std::vector<QString> columns_;  // entry 0 unused
    Mode mode_ = Mode::None;
    textio::BufferedLineReader reader_;
    std::unique_ptr<QFile> writer_;
    QString line_;        // the text of the line being written, not yet encoded
    QByteArray pending_;  // encoded bytes not yet handed to the file
};
