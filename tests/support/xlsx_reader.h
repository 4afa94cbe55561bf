#pragma once
// Reads an .xlsx file back through an independent reader, Python's openpyxl: the
// values, borders and formats of one sheet's cells, its merged ranges, column
// widths, row heights, page set-up and selection, as JSON. Tests call
// OpenpyxlAvailable() first and skip when the reader is not installed.

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace testsupport {

// The Debian interpreter, for which the package installs openpyxl; another python3
// found first on the path (a per-user one) does not see the package.
inline QString Python3()
{
    const QString system = QStringLiteral("/usr/bin/python3");
    return QFileInfo::exists(system) ? system : QStringLiteral("python3");
}

inline bool OpenpyxlAvailable()
{
    QProcess p;
    p.start(Python3(), {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

class XlsxSheet {
public:
    // Reads the sheet of that name; ok() is false (with the reader's message in
    // error()) when the file or the sheet cannot be read.
    XlsxSheet(const QString& path, const QString& sheet)
    {
        static const char* script = R"PY(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb[sys.argv[2]]
def side(s):
    return s.style or ""
cells = {}
for row in ws.iter_rows():
    for c in row:
        b = c.border
        cells[c.coordinate] = {"v": c.value, "b": [side(b.top), side(b.bottom), side(b.left), side(b.right)],
                               "nf": c.number_format, "wrap": bool(c.alignment.wrap_text),
                               "h": c.alignment.horizontal or "", "font": c.font.name or "", "size": c.font.sz or 0,
                               "bold": bool(c.font.b)}
ps = ws.page_setup
fit = ws.sheet_properties.pageSetUpPr.fitToPage if ws.sheet_properties.pageSetUpPr else False
out = {"sheets": wb.sheetnames, "cells": cells, "merged": sorted(str(r) for r in ws.merged_cells.ranges),
       "widths": {k: v.width for k, v in ws.column_dimensions.items()},
       "heights": {str(k): v.height for k, v in ws.row_dimensions.items() if v.height},
       "page": {"orientation": ps.orientation or "", "paper": str(ps.paperSize or ""), "fitToPage": bool(fit),
                "fitToWidth": str(1 if ps.fitToWidth is None else ps.fitToWidth),
                "fitToHeight": str(1 if ps.fitToHeight is None else ps.fitToHeight),
                "titles": ws.print_title_rows or "", "footer": ws.oddFooter.center.text or ""},
       "selection": ws.sheet_view.selection[0].sqref if ws.sheet_view.selection else ""}
print(json.dumps(out, ensure_ascii=False, default=str))
)PY";
        QProcess p;
        p.start(Python3(), {QStringLiteral("-c"), QString::fromUtf8(script), path, sheet});
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            error_ = QString::fromUtf8(p.readAllStandardError());
            return;
        }
        doc_ = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
        ok_ = !doc_.isEmpty();
    }

    bool ok() const { return ok_; }
    const QString& error() const { return error_; }

    QStringList sheetNames() const
    {
        QStringList names;
        for (const auto& v : doc_.value(QStringLiteral("sheets")).toArray()) names << v.toString();
        return names;
    }
    bool hasCell(const QString& ref) const { return cell(ref).contains(QStringLiteral("v")); }
    QJsonValue value(const QString& ref) const { return cell(ref).value(QStringLiteral("v")); }
    QString text(const QString& ref) const { return value(ref).toString(); }
    // Border styles of the top, bottom, left and right side ("" none, "thin", "hair" …).
    QString border(const QString& ref, int side) const
    {
        return cell(ref).value(QStringLiteral("b")).toArray().at(side).toString();
    }
    QString top(const QString& ref) const { return border(ref, 0); }
    QString bottom(const QString& ref) const { return border(ref, 1); }
    QString left(const QString& ref) const { return border(ref, 2); }
    QString right(const QString& ref) const { return border(ref, 3); }
    QJsonObject cell(const QString& ref) const
    {
        return doc_.value(QStringLiteral("cells")).toObject().value(ref).toObject();
    }
    QStringList merged() const
    {
        QStringList out;
        for (const auto& v : doc_.value(QStringLiteral("merged")).toArray()) out << v.toString();
        return out;
    }
    double width(const QString& column) const
    {
        return doc_.value(QStringLiteral("widths")).toObject().value(column).toDouble();
    }
    double height(int row) const
    {
        return doc_.value(QStringLiteral("heights")).toObject().value(QString::number(row)).toDouble();
    }
    QString page(const char* key) const
    {
        const QJsonValue v = doc_.value(QStringLiteral("page")).toObject().value(QString::fromLatin1(key));
        return v.isBool() ? (v.toBool() ? QStringLiteral("true") : QStringLiteral("false")) : v.toString();
    }
    QString selection() const { return doc_.value(QStringLiteral("selection")).toString(); }

private:
    bool ok_ = false;
    QString error_;
    QJsonObject doc_;
};

}  // namespace testsupport
