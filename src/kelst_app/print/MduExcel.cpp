/*
 * Fills a workbook held in memory and draws borders on its current sheet. The workbook and the
 * sheet pointer sit in one static Run, so calls depend on order: OpenWorkbook, SelectSheet, then
 * cells and borders, SaveWorkbookAs, CloseExcel. The border functions turn two cell texts into a
 * range and a line style and weight into one BorderStyle.
 */
#include "platform/outside_headers.h"

#include "print/MduExcel.h"

#include "platform/vb/conversion.h"
#include "platform/vb/error.h"

#include <optional>

namespace MduExcel {

namespace {

// sheet points into book, so it must be dropped whenever book is replaced or released, or it would
// dangle.
struct Run {
    std::optional<xlsx::Workbook> book;
    xlsx::Sheet* sheet = nullptr;
};

Run& run()
{
    static Run r;
    return r;
}

std::optional<xlsx::Range> rangeOf(const QString& first, const QString& last)
{
    // A range is returned only while a sheet is current; both border functions rely on this when
    // they dereference the pointer unchecked.
    if (!run().sheet || vb::Trim(first).isEmpty() || vb::Trim(last).isEmpty()) return std::nullopt;
    return xlsx::ParseRange(first, last);
}

}  // namespace

xlsx::BorderStyle BorderFor(std::int32_t lineStyle, int weight)
{
    // The line style decides first and the weight counts only for the remaining styles: xlDash
    // with xlThick gives Dashed, xlContinuous with xlMedium gives Medium.
    if (lineStyle == xlLineStyleNone) return xlsx::BorderStyle::None;
    switch (lineStyle) {
    case -4115: return xlsx::BorderStyle::Dashed;  // xlDash
    case -4118: return xlsx::BorderStyle::Dotted;  // xlDot
    case -4119: return xlsx::BorderStyle::Double;  // xlDouble
    default: break;
    }
    switch (weight) {
    case xlHairline: return xlsx::BorderStyle::Hair;
    case xlMedium: return xlsx::BorderStyle::Medium;
    case xlThick: return xlsx::BorderStyle::Thick;
    default: return xlsx::BorderStyle::Thin;
    }
}

bool OpenWorkbook(const xlsx::Workbook& templateBook)
{
    run().sheet = nullptr;
    run().book = templateBook;
    return true;
}

bool SelectSheet(const QString& sheetName)
{
    run().sheet = run().book ? run().book->sheet(sheetName) : nullptr;
    return run().sheet != nullptr;
}

xlsx::Sheet* CurrentSheet() { return run().sheet; }

bool SaveWorkbookAs(const QString& fileName, QString* why)
{
    // Tested before the open run, so a blank name succeeds even when no workbook is open.
    if (vb::Trim(fileName).isEmpty()) return true;
    if (!run().book) return false;
    return run().book->save(fileName, why);
}

void CloseExcel()
{
    run().sheet = nullptr;
    run().book.reset();
}

void SetRangeBorders(const QString& first, const QString& last, bool top, bool bottom, bool left, bool right,
                     std::int32_t lineStyle, int weight, bool clearOthers, bool around)
{
    const auto range = rangeOf(first, last);
    if (!range) return;
    xlsx::Sheet& s = *run().sheet;
    const xlsx::BorderStyle style = BorderFor(lineStyle, weight);
    using L = xlsx::RangeLine;
    // Here the four edge flags and clearOthers have no effect.
    if (around) {
        for (L line : {L::EdgeTop, L::EdgeBottom, L::EdgeLeft, L::EdgeRight, L::InsideVertical, L::InsideHorizontal})
            s.setBorder(*range, line, style);
        return;
    }
    const std::pair<L, bool> edges[] = {
        {L::EdgeTop, top}, {L::EdgeBottom, bottom}, {L::EdgeLeft, left}, {L::EdgeRight, right}};
    // With only top and clearOthers set, the top edge is drawn and the other three are removed;
    // inside lines stay untouched.
    for (const auto& [line, on] : edges) {
        if (on) s.setBorder(*range, line, style);
        else if (clearOthers) s.setBorder(*range, line, xlsx::BorderStyle::None);
    }
}

void SetInsideBorders(const QString& first, const QString& last, bool vertical, bool horizontal, std::int32_t lineStyle,
                      int weight, bool clearOthers)
{
    const auto range = rangeOf(first, last);
    // Compared without outer blanks or letter case, so "b2" and "B2 " count as one cell, which has
    // no inside lines.
    if (!range || vb::Trim(first).toUpper() == vb::Trim(last).toUpper()) return;
    xlsx::Sheet& s = *run().sheet;
    const xlsx::BorderStyle style = BorderFor(lineStyle, weight);
    const std::pair<xlsx::RangeLine, bool> lines[] = {{xlsx::RangeLine::InsideVertical, vertical},
                                                      {xlsx::RangeLine::InsideHorizontal, horizontal}};
    for (const auto& [line, on] : lines) {
        if (on) s.setBorder(*range, line, style);
        else if (clearOthers) s.setBorder(*range, line, xlsx::BorderStyle::None);
    }
}

QString ColumnLetters(std::int32_t column)
{
    // The upper bound is column "IV": 9 × 26 + 22 = 256.
    if (column < 1 || column > 256) throw vb::Error(9, QStringLiteral("インデックスが有効範囲にありません。"));
    return xlsx::ColumnName(column);
}

}  // namespace MduExcel
