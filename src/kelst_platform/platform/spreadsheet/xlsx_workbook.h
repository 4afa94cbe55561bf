#pragma once
// A spreadsheet workbook held in memory and written as one .xlsx file: sheets of
// cells with values and formats, column widths, row heights, merged ranges, borders
// set the way a spreadsheet application sets them on a range (edges, inside lines),
// a row's formats copied onto another row, the page set-up and the selected range.
//
// A line break CR LF in a text is written as the spreadsheet's own line break within
// a cell (LF); a lone CR is kept as a character.
//
// Rows and columns count from 1, as the spreadsheet shows them ("A1" is row 1,
// column 1). Nothing is read from files: a workbook that serves as a template is
// built in code and copied.

#include <QString>

#include <array>
#include <deque>
#include <map>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace xlsx {

// Line styles of a cell border, numbered as the file format numbers them.
enum class BorderStyle : int {
    None = 0,
    Thin = 1,
    Medium = 2,
    Dashed = 3,
    Dotted = 4,
    Thick = 5,
    Double = 6,
    Hair = 7
};

enum class HAlign { General, Left, Center, Right };
enum class VAlign { Bottom, Top, Center };

// The sides of a cell.
enum Side : int { Top = 0, Bottom = 1, Left = 2, Right = 3 };

struct CellFormat {
    QString fontName = QStringLiteral("ＭＳ Ｐゴシック");
    double fontSize = 11;
    bool bold = false;
    HAlign hAlign = HAlign::General;
    VAlign vAlign = VAlign::Bottom;
    bool wrap = false;
    bool shrinkToFit = false;
    QString numberFormat;                 // empty: General
    std::array<BorderStyle, 4> border{};  // by Side
    int fillColour = -1;                  // 0xRRGGBB, -1 none

    // A text that is the same for two equal formats.
    QString key() const;
};

using Value = std::variant<std::monostate, double, QString>;

struct Cell {
    Value value;
    CellFormat format;
};

// A block of cells, first and last row and column inclusive.
struct Range {
    int firstRow = 1, firstCol = 1, lastRow = 1, lastCol = 1;
};

// "A5" → row 5, column 1; "AO17" → row 17, column 41. Letters in either case;
// nothing for a text that is no cell reference.
std::optional<std::pair<int, int>> ParseCellReference(const QString& reference);
// "A5", "AO17" … → a range (the two corners in any order); nothing when either is not
// a cell reference.
std::optional<Range> ParseRange(const QString& first, const QString& last);
// 1 → "A", 26 → "Z", 27 → "AA", 16384 → "XFD"; empty for a column below 1.
QString ColumnName(int column);

// The lines of a range a border can be set on, as a spreadsheet application
// names them.
enum class RangeLine { EdgeTop, EdgeBottom, EdgeLeft, EdgeRight, InsideVertical, InsideHorizontal };

enum class Orientation { Portrait, Landscape };

struct PageSetup {
    Orientation orientation = Orientation::Portrait;
    int paper = 9;  // the file format's paper numbers: 9 A4, 12 B4, 8 A3
    double marginLeft = 0.7, marginRight = 0.7, marginTop = 0.75, marginBottom = 0.75;  // inches
    double marginHeader = 0.3, marginFooter = 0.3;
    int fitWidth = 0, fitHeight = 0;            // pages; 0 and 0: print at 100 %
    int repeatFirstRow = 0, repeatLastRow = 0;  // rows printed on every page; 0: none
    bool centreHorizontally = false;
    QString footer;  // the file format's header/footer codes ("&P / &N" …)
};

class Sheet {
public:
    explicit Sheet(QString name) : name_(std::move(name)) {}

    const QString& name() const { return name_; }

    void setNumber(int row, int col, double value);
    void setText(int row, int col, const QString& value);
    // Removes the value and keeps the format.
    void clearValue(int row, int col);
    Value value(int row, int col) const;

    // The format of the cell (the default format when the cell has none).
    CellFormat format(int row, int col) const;
    void setFormat(int row, int col, const CellFormat& format);
    void setFormat(const Range& range, const CellFormat& format);
    bool hasCell(int row, int col) const { return cells_.count({row, col}) != 0; }

    void setColumnWidth(int col, double width);  // in characters of the default font
    void setRowHeight(int row, double points);
    std::optional<double> rowHeight(int row) const;

    void merge(const Range& range);
    const std::vector<Range>& merges() const { return merges_; }

    // Sets (or, with BorderStyle::None, removes) one line of the range. An edge is
    // the outer side of the cells along it; an inside line the sides between
    // neighbouring cells, set on both of them. A range of one column has no inside
    // vertical line, one of one row no inside horizontal line.
    void setBorder(const Range& range, RangeLine line, BorderStyle style);

    // The formats of the source row (every cell's format, the row height and merges
    // lying within the row) replace those of the target row; values stay. Cells of
    // the target row that have no counterpart get the default format.
    void copyRowFormats(int sourceRow, int targetRow);

    void select(const Range& range) { selection_ = range; }
    const Range& selection() const { return selection_; }

    PageSetup& page() { return page_; }
    const PageSetup& page() const { return page_; }

    const std::map<std::pair<int, int>, Cell>& cells() const { return cells_; }
    const std::map<int, double>& columnWidths() const { return widths_; }
    const std::map<int, double>& rowHeights() const { return heights_; }

private:
    Cell& cell(int row, int col) { return cells_[{row, col}]; }
    void setSide(int row, int col, Side side, BorderStyle style);

    QString name_;
    std::map<std::pair<int, int>, Cell> cells_;  // (row, column)
    std::map<int, double> widths_;
    std::map<int, double> heights_;
    std::vector<Range> merges_;
    Range selection_;
    PageSetup page_;
};

class Workbook {
public:
    Sheet& addSheet(const QString& name);
    // The sheet of that name (exact spelling), or nullptr.
    Sheet* sheet(const QString& name);
    const std::deque<Sheet>& sheets() const { return sheets_; }

    // Writes the workbook as an .xlsx file, replacing a file of that name. False
    // (with the writer's reason in error) when it could not be written; a file that
    // failed half-way is removed.
    bool save(const QString& path, QString* error = nullptr) const;

private:
    std::deque<Sheet> sheets_;  // a sheet keeps its place while others are added
};

}  // namespace xlsx
