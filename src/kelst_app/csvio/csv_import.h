#pragma once
// The CSV import of site records and memo prices: the 105 target items a source
// column can feed, and the writing of one source record into the municipality's
// site-record file kl_<ccc>_h.MDB and memo-price file kl_<ccc>_m.MDB.
//
// One CsvImporter serves one run: it keeps each municipality's files open while the
// run lasts and writes them in one transaction per file, committed when the run has
// written its last record. A run that fails leaves every file as it was before.

#include "common/municipality_files.h"
#include "common/runtime_state.h"
#include "platform/jet/jet.h"

#include <QString>
#include <QStringList>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace kelst::maintenance {
class FileSetRun;
}

namespace csvio {

inline constexpr int kImportItemCount = 105;

// The caption of target item 1 … 105 as the mapping grid shows it; "" outside.
QString ImportItemCaption(int item);

// The source column a mapping cell names, as a 0-based index of the record: the
// trimmed text read as a number and rounded; -1 (unassigned) for an empty cell or 0.
int SourceIndexOf(const QString& columnText);

// 用途区分 as stored: "その他" gives "他", any other value its first 4 bytes in code
// page 932 (a double-byte character cut in half is dropped).
QString UsageClassOf(const QString& value);

// The municipality number of a record: rounded to a whole number (a half to the even
// one), below 100 raised by 100.
double MunicipalityNumberOf(double value);

// What a run reads from the window, as it stood when the run started.
struct ImportChoices {
    bool municipalityFromCsv = false;  // "市区町村をCSVから取込"; else the typed number
    double typedMunicipality = 0;
    double prefectureCode = 0;
    int appraiserOption = 0;  // 0 from the CSV, 1 code and master name, 2 the title's appraiser
    // Item n (1 … 105) → the 0-based column of the record that feeds it, -1 when none.
    std::array<int, kImportItemCount + 1> columns{};

    ImportChoices() { columns.fill(-1); }
};

// A cell of a number item whose text is no number: the record's line in the file
// (the header counts), the item's caption and the text as it stood.
struct NotANumber {
    int line = 0;
    QString item;
    QString text;
};

// A record whose data the run cannot take (the user's data, no fault of the
// program): the line of the file it starts on and the value refused. Thrown before
// anything is written; the window says it in a plain box.
class RecordRefused {
public:
    RecordRefused(qint64 line, QString value) : line_(line), value_(std::move(value)) {}
    qint64 Line() const { return line_; }
    const QString& Value() const { return value_; }
    // The box's text, naming the line and the value.
    QString Text() const;

private:
    qint64 line_;
    QString value_;
};

// The run's files could not take their places in the folder (it refused a rename,
// or the plan could not be written): the folder keeps its files and nothing of the
// run is left. Not a fault of the program: the window says Text() in a plain box.
class FilesNotPlaced {
public:
    static QString Text();
    // What the window says: Text(), or where the commit could not walk back either,
    // what stands (FileSetRun::UnfinishedText).
    QString said = Text();
};

class CsvImporter {
public:
    CsvImporter(const ImportChoices& choices, const QString& dataFileFolder, int dataFileNumber,
                const QString& codeFolder);
    ~CsvImporter();  // a run not committed is undone
    CsvImporter(const CsvImporter&) = delete;
    CsvImporter& operator=(const CsvImporter&) = delete;

    // Refuses a record whose municipality number is not a whole number from 0 to 999
    // (raised by 100 below 100, it names the municipality's files kl_<ccc>_h.MDB) by
    // throwing RecordRefused. An empty cell is left to RefuseRecord.
    void CheckRecord(const QStringList& fields, qint64 line) const;
    // The site record and its サブテーブル row of the record's site.
    void ImportSiteRecord(const QStringList& fields);
    // The memo prices of the record's site.
    void ImportMemoPrices(const QStringList& fields);
    // Makes every write of the run lasting and closes the files: they take their
    // places in the folder together, so that a run cut anywhere leaves them all old
    // or all new. Throws FilesNotPlaced when they could not (the folder keeps its
    // files).
    void Commit();

    // The municipality numbers of the run whose code the municipality master does
    // not name (their sites are keyed with an empty name), in ascending order.
    std::set<double> UnnamedMunicipalities() const { return unnamed_; }

    // The line of the file the next record comes from, for what the run reports.
    void SetLine(int line) { line_ = line; }
    // True when the record cannot be keyed: its municipality is taken from the CSV and
    // the cell is empty (it would otherwise land in municipality 100). The line is
    // kept in RefusedLines.
    bool RefuseRecord(const QStringList& fields);
    const std::vector<int>& RefusedLines() const { return refusedLines_; }
    // Every cell of a number item that held something other than a number, in the
    // order met (each line and item once); it was stored as the number rules give.
    const std::vector<NotANumber>& NotNumbers() const { return notNumbers_; }

private:
    struct Files;
    // Commits (keep) or undoes every file's transaction and closes the files.
    void CloseFiles(bool keep);
    kelst::SiteKey KeyOf(const QStringList& fields);
    QString Field(const QStringList& fields, int item) const;
    // The number of an item's cell, noting a text that is no number.
    double Number(const QStringList& fields, int item);
    bool Assigned(int item) const { return choices_.columns[static_cast<std::size_t>(item)] >= 0; }
    QString MunicipalityName(double number);
    QString AppraiserName(double code);
    Files& FilesOf(double number);
    // The path of the run's copy of the municipality's file of the kind, the run
    // begun and the file copied the first time (none is copied where none stands).
    // A file of the folder the user cannot write refuses the run here, named as the
    // folder holds it (vb::Error 3027), before anything is written.
    QString StagedFile(double number, kelst::MunicipalityFileKind kind);
    jet::Recordset& SiteTable(Files& f, double number, bool sub);
    jet::Recordset& MemoTable(Files& f, double number);
    void ReadTitle();

    ImportChoices choices_;
    QString folder_;
    int dataFileNumber_;
    QString municipalityMaster_;
    QString appraiserMaster_;
    std::map<double, QString> municipalityNames_;
    std::map<double, QString> appraiserNames_;
    std::set<double> unnamed_;
    std::map<double, std::unique_ptr<Files>> files_;
    // The files the run writes are copies beside the folder, put in place together
    // by Commit: begun with the first file the run opens.
    std::unique_ptr<kelst::maintenance::FileSetRun> run_;
    bool titleRead_ = false;
    bool titleFound_ = false;
    double titleAppraiserNo_ = 0;
    QString titleAppraiserName_;
    int line_ = 0;
    std::vector<int> refusedLines_;
    std::vector<NotANumber> notNumbers_;
    std::set<std::pair<int, int>> noted_;  // line and item already in notNumbers_
};

// The text the window shows after a run for what it refused or could not read as a
// number (at most 50 cells listed, then how many more); "" when there was nothing.
QString ImportNotesText(const CsvImporter& importer);

// What a run read besides what it wrote.
struct ImportTally {
    qint64 records = 0;     // records read, the header among them
    qint64 otherWidth = 0;  // records skipped for a field count other than fieldCount
};

// The records of the file handed to an importer: the file is read through once
// before the first write (a format error anywhere stops before it), then again to
// write, one record at a time, so the memory a run takes does not grow with the
// file; the first is skipped when header is set; a record whose field count is not
// fieldCount is skipped and not counted, and so is a record the importer refuses.
// The number of records written, after the importer committed them.
// A record the importer's check refuses throws RecordRefused, and a line whose bytes
// read as UTF-8 textio::FileRefused naming it, before anything is written. Errors
// of the reader (5 "書式が不正です。") and of the databases are thrown, and
// FilesNotPlaced; nothing of the run is kept then.
int ImportCsvFile(const QString& csvPath, bool header, int fieldCount, CsvImporter& importer,
                  ImportTally* tally = nullptr);

}  // namespace csvio
