#pragma once
// Words of a PDF with their boxes, as pdftotext -bbox reads them (points, origin
// at the top-left corner of the page).

#include <QString>

#include <vector>

namespace testsupport {

struct PdfWord {
    int page = 0;  // from 1
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    QString text;
};

// Every word of every page; empty when pdftotext fails.
std::vector<PdfWord> pdfWords(const QString& pdfPath);

// The first word equal to text (on any page when page is 0), or nullptr.
const PdfWord* findWord(const std::vector<PdfWord>& words, const QString& text, int page = 0);

// Number of pages (pdfinfo), -1 on failure.
int pdfPageCount(const QString& pdfPath);

// 0.01 mm in points.
constexpr double toPoints(double hundredthsMm) { return hundredthsMm / 2540.0 * 72.0; }

}  // namespace testsupport
