#pragma once
// The three code lists of the ministry's inspection-support CD (municipalities,
// assessors, subcommittees), read from their code page 932 text into rows for the
// code grid. A list is read whole into memory first; the caller puts the rows into
// its grid only when the read succeeded, so a failed read never leaves half a list.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace kl_code0_lists {

enum class ReadStatus {
    Ok,
    Empty,            // the file holds no byte
    OtherPrefecture,  // the list belongs to another prefecture
    Failed,           // the list could not be read to its end (see error)
};

struct ReadResult {
    ReadStatus status = ReadStatus::Ok;
    // Grid rows from row 1: each a list of column texts from column 1.
    std::vector<QStringList> rows;
    QString error;
};

// SIKUCHOU.TXT: one municipality per line; every double quote is dropped and the
// line split at every comma. Lines with fewer than 8 fields and lines whose
// municipality code (field 2) reads as 0 take no row. The prefecture's own row 900
// closes the list: its name, an empty print text and its short name in the two
// designation columns.
ReadResult ReadMunicipalities(const QByteArray& bytes, double prefectureCode, const QString& prefectureName);

// Hyoukain.TXT (14 fields a record) and Bunkakai.TXT (4 fields a record): comma
// separated values read field by field whatever the line breaks; each field is held
// to its first 50 characters.
ReadResult ReadAssessors(const QByteArray& bytes, double prefectureCode);
ReadResult ReadSubcommittees(const QByteArray& bytes, double prefectureCode);

// The fields of a comma-separated text in order: a field ends at a comma or a line
// end; a quoted field is taken without its quotes (commas and line breaks inside
// included); an unquoted field loses its blanks at both ends.
QStringList SplitFields(const QString& text);

}  // namespace kl_code0_lists
