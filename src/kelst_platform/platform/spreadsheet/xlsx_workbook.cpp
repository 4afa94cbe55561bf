/*
 * Holds a workbook in memory as sheets of sparse cells, sizes, merges and page settings, and
 * writes it as an xlsx file through libxlsxwriter. Callers fill the sheets first; the library
 * comes into play only in Workbook::save, which passes each sheet to writeSheet and shares one
 * Formats cache among them. Rows and columns count from 1 in the model and are lowered to the
 * library's zero-based numbers in writeSheet. The finished file is built under a temporary name
 * and takes the target's place only after the library has closed it without error.
 */
#include "platform/outside_headers.h"

#include "platform/spreadsheet/xlsx_workbook.h"

#include "platform/fs/files.h"
#include "platform/fs/path.h"
#include "platform/fs/trash_trial.h"
#include "platform/ui/missing_library.h"

#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace xlsx {

// Identity of a format for the Formats cache. Each property that Formats::get passes to the
// library has to be part of it, or two different formats would share the one made first. The
// separators keep neighbouring numbers apart, so 1 then 11 does not read like 11 then 1.
QString CellFormat::key() const
{
    QString k = fontName + u'|' + QString::number(fontSize) + u'|' + QString::number(bold) + u'|' +
                QString::number(static_cast<int>(hAlign)) + u'|' + QString::number(static_cast<int>(vAlign)) + u'|' +
                QString::number(wrap) + u'|' + QString::number(shrinkToFit) + u'|' + numberFormat + u'|' +
                QString::number(fillColour);
    for (BorderStyle b : border) k += u'|' + QString::number(static_cast<int>(b));
    return k;
}

// Returns row first, then column, both from 1. The letters are read as base 26 with A as 1 and Z
// as 26: "ab12" gives 0*26+1 = 1, then 1*26+2 = 28, so the result is (12, 28). Surrounding blanks
// and lower case are accepted; a "$" or anything after the digits is not.
std::optional<std::pair<int, int>> ParseCellReference(const QString& reference)
{
    const QString r = reference.trimmed().toUpper();
    int i = 0;
    long long col = 0;
    while (i < r.size() && r[i] >= u'A' && r[i] <= u'Z') {
        col = col * 26 + (r[i].unicode() - u'A' + 1);
        // The sheet's limits (16384 columns, 1048576 rows) are tested inside the loops, so a very
        // long reference stops early and the sum cannot overflow.
        if (col > 16384) return std::nullopt;
        ++i;
    }
    // Letters alone ("AB") or a reference that does not start with a letter ("12") names no cell.
    if (i == 0 || i == r.size()) return std::nullopt;
    long long row = 0;
    for (int j = i; j < r.size(); ++j) {
        if (r[j] < u'0' || r[j] > u'9') return std::nullopt;
        row = row * 10 + (r[j].unicode() - u'0');
        if (row > 1048576) return std::nullopt;
    }
    if (row < 1) return std::nullopt;
    return std::make_pair(static_cast<int>(row), static_cast<int>(col));
}

// The two corners may come in any order: "C2" and "A5" give rows 2 to 5 and columns 1 to 3. One
// unreadable corner makes the whole range unreadable.
std::optional<Range> ParseRange(const QString& first, const QString& last)
{
    const auto a = ParseCellReference(first);
    const auto b = ParseCellReference(last);
    if (!a || !b) return std::nullopt;
    return Range{std::min(a->first, b->first), std::min(a->second, b->second), std::max(a->first, b->first),
                 std::max(a->second, b->second)};
}

// The reverse of the letter sum in ParseCellReference. There is no digit for zero, hence the
// column - 1: 28 gives 27 % 26 = 1 (B), then 27 / 26 = 1, which gives A, so "AB"; 26 gives Z and
// stops. Zero or less gives an empty name.
QString ColumnName(int column)
{
    QString name;
    while (column > 0) {
        const int d = (column - 1) % 26;
        name.prepend(QChar(u'A' + d));
        column = (column - 1) / 26;
    }
    return name;
}

// ---- Sheet ----

void Sheet::setNumber(int row, int col, double value) { cell(row, col).value = value; }

void Sheet::setText(int row, int col, const QString& value) { cell(row, col).value = value; }

// Only the value goes; the cell keeps its format and is still written, as a formatted blank. A
// cell that does not exist is not created.
void Sheet::clearValue(int row, int col)
{
    auto it = cells_.find({row, col});
    if (it != cells_.end()) it->second.value = std::monostate{};
}

Value Sheet::value(int row, int col) const
{
    auto it = cells_.find({row, col});
    return it == cells_.end() ? Value{} : it->second.value;
}

CellFormat Sheet::format(int row, int col) const
{
    auto it = cells_.find({row, col});
    return it == cells_.end() ? CellFormat{} : it->second.format;
}

void Sheet::setFormat(int row, int col, const CellFormat& format) { cell(row, col).format = format; }

void Sheet::setFormat(const Range& range, const CellFormat& format)
{
    for (int r = range.firstRow; r <= range.lastRow; ++r)
        for (int c = range.firstCol; c <= range.lastCol; ++c) setFormat(r, c, format);
}

void Sheet::setColumnWidth(int col, double width) { widths_[col] = width; }

void Sheet::setRowHeight(int row, double points) { heights_[row] = points; }

std::optional<double> Sheet::rowHeight(int row) const
{
    auto it = heights_.find(row);
    if (it == heights_.end()) return std::nullopt;
    return it->second;
}

void Sheet::merge(const Range& range) { merges_.push_back(range); }

void Sheet::setSide(int row, int col, Side side, BorderStyle style) { cell(row, col).format.border[side] = style; }

// An edge is set on the cells inside the range only. An inside line is set on both cells that
// share it, so either cell shows it when its neighbour's format is changed later.
void Sheet::setBorder(const Range& range, RangeLine line, BorderStyle style)
{
    switch (line) {
    case RangeLine::EdgeTop:
        for (int c = range.firstCol; c <= range.lastCol; ++c) setSide(range.firstRow, c, Top, style);
        break;
    case RangeLine::EdgeBottom:
        for (int c = range.firstCol; c <= range.lastCol; ++c) setSide(range.lastRow, c, Bottom, style);
        break;
    case RangeLine::EdgeLeft:
        for (int r = range.firstRow; r <= range.lastRow; ++r) setSide(r, range.firstCol, Left, style);
        break;
    case RangeLine::EdgeRight:
        for (int r = range.firstRow; r <= range.lastRow; ++r) setSide(r, range.lastCol, Right, style);
        break;
    case RangeLine::InsideVertical:
        // Stops one column short, as the last column has no neighbour inside the range: columns 2
        // to 4 get lines between 2 and 3 and between 3 and 4, and a single column gets none.
        for (int r = range.firstRow; r <= range.lastRow; ++r)
            for (int c = range.firstCol; c < range.lastCol; ++c) {
                setSide(r, c, Right, style);
                setSide(r, c + 1, Left, style);
            }
        break;
    case RangeLine::InsideHorizontal:
        for (int r = range.firstRow; r < range.lastRow; ++r)
            for (int c = range.firstCol; c <= range.lastCol; ++c) {
                setSide(r, c, Bottom, style);
                setSide(r + 1, c, Top, style);
            }
        break;
    }
}

// Makes the target row look like the source row: cell formats, height and merges are replaced,
// while the target's values stay. The walks start at column 0, before any real column, and rely on
// the cells being ordered by row and then column.
void Sheet::copyRowFormats(int sourceRow, int targetRow)
{
    if (sourceRow == targetRow) return;
    // Target cells first lose their formats, then take the source row's.
    for (auto it = cells_.lower_bound({targetRow, 0}); it != cells_.end() && it->first.first == targetRow; ++it)
        it->second.format = CellFormat{};
    std::vector<std::pair<int, CellFormat>> formats;
    for (auto it = cells_.lower_bound({sourceRow, 0}); it != cells_.end() && it->first.first == sourceRow; ++it)
        formats.emplace_back(it->first.second, it->second.format);
    for (const auto& [col, f] : formats) cell(targetRow, col).format = f;

    // A source row without a height of its own also takes away the target's, so both fall back to
    // the default.
    if (auto h = rowHeight(sourceRow)) heights_[targetRow] = *h;
    else heights_.erase(targetRow);

    std::vector<Range> added;
    // Only merges lying wholly within the source row are copied; one that spans several rows has
    // no counterpart in a single row.
    for (const Range& m : merges_)
        if (m.firstRow == sourceRow && m.lastRow == sourceRow)
            added.push_back({targetRow, m.firstCol, targetRow, m.lastCol});
    // Any merge touching the target row is dropped whole, even where it reaches into other rows.
    // This has to come before the insertion, since the added merges lie on the target row and
    // would be dropped as well.
    std::erase_if(merges_, [&](const Range& m) { return m.firstRow <= targetRow && m.lastRow >= targetRow; });
    merges_.insert(merges_.end(), added.begin(), added.end());
}

// ---- Workbook ----

Sheet& Workbook::addSheet(const QString& name) { return sheets_.emplace_back(name); }

// The name must match exactly, case included; nullptr when no sheet has it.
Sheet* Workbook::sheet(const QString& name)
{
    for (Sheet& s : sheets_)
        if (s.name() == name) return &s;
    return nullptr;
}

namespace {

std::uint8_t horizontal(HAlign a)
{
    switch (a) {
    case HAlign::Left: return LXW_ALIGN_LEFT;
    case HAlign::Center: return LXW_ALIGN_CENTER;
    case HAlign::Right: return LXW_ALIGN_RIGHT;
    case HAlign::General: break;
    }
    return LXW_ALIGN_NONE;
}

std::uint8_t vertical(VAlign a)
{
    switch (a) {
    case VAlign::Top: return LXW_ALIGN_VERTICAL_TOP;
    case VAlign::Center: return LXW_ALIGN_VERTICAL_CENTER;
    case VAlign::Bottom: break;
    }
    return LXW_ALIGN_VERTICAL_BOTTOM;
}

// The writer's formats, one per distinct cell format.
class Formats {
public:
    // The formats made here belong to the book and are freed by workbook_close, so this cache must
    // not be used after that or for another book.
    explicit Formats(lxw_workbook* book) : book_(book) {}

    lxw_format* get(const CellFormat& f)
    {
        const QString k = f.key();
        auto it = made_.find(k);
        if (it != made_.end()) return it->second;
        lxw_format* x = workbook_add_format(book_);
        const QByteArray font = f.fontName.toUtf8();
        format_set_font_name(x, font.constData());
        format_set_font_size(x, f.fontSize);
        if (f.bold) format_set_bold(x);
        // The library tells horizontal from vertical alignments by their constants, so the second
        // call does not undo the first.
        if (f.hAlign != HAlign::General) format_set_align(x, horizontal(f.hAlign));
        format_set_align(x, vertical(f.vAlign));
        if (f.wrap) format_set_text_wrap(x);
        if (f.shrinkToFit) format_set_shrink(x);
        if (!f.numberFormat.isEmpty()) {
            const QByteArray nf = f.numberFormat.toUtf8();
            format_set_num_format(x, nf.constData());
        }
        format_set_top(x, static_cast<std::uint8_t>(f.border[Top]));
        format_set_bottom(x, static_cast<std::uint8_t>(f.border[Bottom]));
        format_set_left(x, static_cast<std::uint8_t>(f.border[Left]));
        format_set_right(x, static_cast<std::uint8_t>(f.border[Right]));
        // A negative colour means no fill.
        if (f.fillColour >= 0) {
            format_set_pattern(x, LXW_PATTERN_SOLID);
            format_set_bg_color(x, static_cast<lxw_color_t>(f.fillColour));
        }
        made_.emplace(k, x);
        return x;
    }

private:
    lxw_workbook* book_;
    std::map<QString, lxw_format*> made_;
};

void writeSheet(lxw_workbook* book, lxw_worksheet* ws, const Sheet& sheet, Formats& formats)
{
    for (const auto& [col, width] : sheet.columnWidths())
        worksheet_set_column(ws, static_cast<lxw_col_t>(col - 1), static_cast<lxw_col_t>(col - 1), width, nullptr);
    for (const auto& [row, height] : sheet.rowHeights())
        worksheet_set_row(ws, static_cast<lxw_row_t>(row - 1), height, nullptr);

    // Merges come before the cells: merging writes an empty first cell and blanks over the rest of
    // the range, and the cell loop then puts the real values and formats on top. In the other
    // order the merge would wipe the text.
    for (const Range& m : sheet.merges()) {
        // A merge needs at least two cells; the library refuses a single one.
        if (m.firstRow == m.lastRow && m.firstCol == m.lastCol) continue;
        worksheet_merge_range(ws, static_cast<lxw_row_t>(m.firstRow - 1), static_cast<lxw_col_t>(m.firstCol - 1),
                              static_cast<lxw_row_t>(m.lastRow - 1), static_cast<lxw_col_t>(m.lastCol - 1), "",
                              formats.get(sheet.format(m.firstRow, m.firstCol)));
    }
    for (const auto& [at, cell] : sheet.cells()) {
        const auto row = static_cast<lxw_row_t>(at.first - 1);
        const auto col = static_cast<lxw_col_t>(at.second - 1);
        lxw_format* f = formats.get(cell.format);
        if (const double* n = std::get_if<double>(&cell.value)) {
            worksheet_write_number(ws, row, col, *n, f);
        } else if (const QString* s = std::get_if<QString>(&cell.value); s && !s->isEmpty()) {
            QString lines = *s;
            // A line break inside a cell is a bare line feed.
            lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            const QByteArray text = lines.toUtf8();
            worksheet_write_string(ws, row, col, text.constData(), f);
        } else {
            // Cells without a value and cells with empty text both end here, so that their borders
            // and fill still appear.
            worksheet_write_blank(ws, row, col, f);
        }
    }

    const PageSetup& p = sheet.page();
    if (p.orientation == Orientation::Landscape) worksheet_set_landscape(ws);
    else worksheet_set_portrait(ws);
    worksheet_set_paper(ws, static_cast<std::uint8_t>(p.paper));
    worksheet_set_margins(ws, p.marginLeft, p.marginRight, p.marginTop, p.marginBottom);
    // A 0 in one direction means as many pages as needed: width 1 with height 0 prints one page
    // wide and any number long.
    if (p.fitWidth > 0 || p.fitHeight > 0)
        worksheet_fit_to_pages(ws, static_cast<std::uint16_t>(p.fitWidth), static_cast<std::uint16_t>(p.fitHeight));
    // A first row of 0 means no repeated rows; rows 1 to 3 become 0 to 2 for the library.
    if (p.repeatFirstRow > 0 && p.repeatLastRow >= p.repeatFirstRow)
        worksheet_repeat_rows(ws, static_cast<lxw_row_t>(p.repeatFirstRow - 1),
                              static_cast<lxw_row_t>(p.repeatLastRow - 1));
    if (p.centreHorizontally) worksheet_center_horizontally(ws);
    if (!p.footer.isEmpty()) {
        const QByteArray footer = p.footer.toUtf8();
        lxw_header_footer_options o{};
        // The footer's margin travels with the footer, so without a footer text it has no effect.
        o.margin = p.marginFooter;
        worksheet_set_footer_opt(ws, footer.constData(), &o);
    }
    const Range& s = sheet.selection();
    worksheet_set_selection(ws, static_cast<lxw_row_t>(s.firstRow - 1), static_cast<lxw_col_t>(s.firstCol - 1),
                            static_cast<lxw_row_t>(s.lastRow - 1), static_cast<lxw_col_t>(s.lastCol - 1));
    (void)book;
}

}  // namespace

// Returns true only once the new file stands under the target's name. On failure a message for the
// user goes to error, which may be null.
bool Workbook::save(const QString& path, QString* error) const
{
    if (!ui::LibraryReady(fs::Library::XlsxWriter, error)) return false;
    // Written beside the file under a hidden name written down first, then given the
    // file's name in one rename over the old one: a failed or cut-off save leaves
    // the old file whole.
    const QString target = fs::resolve(path);
    // A folder at the target path cannot be replaced by a file; the empty name sends it down the
    // same failure path as a temporary name that could not be had.
    const QString temporary = QFileInfo(target).isDir() ? QString() : fs::nameTemporaryFor(target);
    if (temporary.isEmpty()) {
        if (error) *error = QStringLiteral("ファイルを作成できません（使用中か、書き込む権限がありません）。");
        return false;
    }
    const QByteArray file = QFile::encodeName(temporary);
    lxw_workbook* book = workbook_new(file.constData());
    if (!book) {
        fs::removeWrittenDown(temporary);
        if (error) *error = QStringLiteral("ブックを作成できません。");
        return false;
    }
    Formats formats(book);
    for (const Sheet& sheet : sheets_) {
        const QByteArray name = sheet.name().toUtf8();
        lxw_worksheet* ws = workbook_add_worksheet(book, name.constData());
        // The library returns null for a name Excel does not allow, such as one that is too long,
        // holds a forbidden character or is already used.
        if (!ws) {
            // Closing frees the book but also writes the file, so the temporary is removed only
            // afterwards.
            workbook_close(book);
            fs::removeWrittenDown(temporary);
            if (error) *error = QStringLiteral("シート名が正しくありません。");
            return false;
        }
        writeSheet(book, ws, sheet, formats);
    }
    // The file is put together here. The book is freed whatever the result, and with it the sheets
    // and formats made from it.
    const lxw_error result = workbook_close(book);
    if (result != LXW_NO_ERROR) {
        fs::removeWrittenDown(temporary);
        // The library's English is not shown: what its failure amounts to instead.
        if (error)
            *error = result == LXW_ERROR_CREATING_XLSX_FILE || result == LXW_ERROR_CREATING_TMPFILE
                         ? QStringLiteral("ファイルを作成できません（使用中か、書き込む権限がありません）。")
                         : QStringLiteral("ファイルを書き込めません。");
        return false;
    }
    // The workbook it replaces goes to the trash first, as every replacement of the
    // user's files keeps what it replaces (where no trash takes it, the caller asked).
    errno = 0;
    // errno was cleared just before, so an EACCES below cannot be left over from an earlier call.
    if (!fs::replaceFile(temporary, target, fs::replacedOldFor(target))) {
        if (error)
            *error = errno == EACCES
                         ? QStringLiteral("ファイルが読み取り専用のため、書き換えられません。")
                         : QStringLiteral("ファイルを作成できません（使用中か、書き込む権限がありません）。");
        return false;
    }
    return true;
}

}  // namespace xlsx
