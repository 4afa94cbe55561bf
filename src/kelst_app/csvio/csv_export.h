#pragma once
// The CSV export of chosen site-record and memo-price items: the 104 export items,
// the text each writes for one site, and the run that writes one file per
// municipality of the title record, "<number>_<name>.csv", in code page 932 with
// CR LF, every field between double quotes (a quote inside doubled).

#include "platform/vb/variant.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace csvio {

inline constexpr int kExportItemCount = 104;

// The caption of export item 1 … 104 (also the column's heading); "" outside.
QString ExportItemCaption(int item);

// The field an item reads, as the catalogue names it; "" for item 1 and any number
// outside 1 … 104.
QString GetItemFieldName(int item);

// Where an item's value comes from.
enum class ExportSource { Window, Main, Sub, Memo };
ExportSource ExportItemSource(int item);

// The text of a stored value: "" for Null or Empty, a text unchanged, a number in
// its general form (at most 15 significant digits, no grouping, no trailing zeros).
// Items 100–104 write a non-empty value as the number less 100 (0 stays 0) in the
// form "##0.0".
QString ExportValueText(int item, const vb::Variant& stored);

// The file name of a municipality's CSV: the number, "_", the name and ".csv". The
// characters a file name cannot hold (path separators, : * ? " < > | and control
// characters) become "_", so the file always lies in the output folder.
QString ExportFileName(double municipalityNumber, const QString& municipalityName);

// One CSV line: each field between double quotes, a quote inside doubled, fields
// separated by ",", ended by CR LF.
QString CsvLine(const QStringList& fields);

// What a run reads from the window.
struct ExportChoices {
    QString outputFolder;
    double prefectureCode = 0;
    bool allMunicipalities = false;
    double municipalityNumber = 0;  // with allMunicipalities false
    bool heading = true;
    // The template grid, row by row: column 3 (the item number as text) and column 2
    // (the caption written as heading).
    QStringList itemTexts;
    QStringList captions;
};

enum class ExportOutcome {
    Written,  // "CSV出力が完了しました。"
    Nothing,  // "出力対象のデータは存在しませんでした。"
};

// The files a run writes, spelt as files already there are, in the order it writes
// them: what the window names in the one question where no trash takes an earlier
// file (kelst::MayReplaceWithoutTrash). Throws vb::Error when the title file cannot
// be opened.
QStringList ExportFiles(const ExportChoices& choices, const QString& dataFileFolder);

// Writes the files of the run into the output folder (created when missing), in the
// order of the title record's rows 1 … 150. Each file replaces an earlier one of its
// name whole, a copy of the earlier one in the trash first (through a link: the file
// the link names, the link kept), its permissions kept; where no trash takes it, the
// window asked first. Throws vb::Error when a database, a file or a template row
// fails: the file being written keeps the lines written so far, and one whose write
// failed, or whose earlier file a trash that takes files did not take, leaves the
// earlier file as it was. The window has made its checks first.
ExportOutcome ExportMunicipalities(const ExportChoices& choices, const QString& dataFileFolder);

}  // namespace csvio
