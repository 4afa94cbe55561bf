#pragma once
// The contents of a spreadsheet grid: cell texts and per-cell settings, column
// widths and row heights, hidden flags. Built for bulk: a cell's text is one 8-byte
// handle (numbers and short words packed into it, other texts shared in a pool, see
// CellTexts), settings are interned records that data cells take from their column
// unless a row was given settings of its own, and rows that were never written hold
// nothing at all. A grid of 170 columns and tens of thousands of rows fills and
// scrolls without a per-cell allocation.
//
// Positions are the grid's own: columns and rows count from 1, row 0 is the
// column-header row and column 0 the row-header column.

#include "platform/grid/cell_texts.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace grid {

// Cell types.
enum CellTypeCode : int {
    kTypeDate = 0,
    kTypeEdit = 1,
    kTypeFloat = 2,
    kTypeStatic = 5,
    kTypeButton = 7,
    kTypeCombo = 8,
    kTypeCheck = 10,
    kTypeNumber = 13,
};

// Colours are 0x00BBGGRR values, or a system colour (0x80000000 | index).
constexpr std::uint32_t kColorDefault = 0xFFFFFFFFu;  // the grid's own colour for the cell
constexpr std::uint32_t kColorButtonFace = 0x8000000Fu;
constexpr std::uint32_t kColorWindow = 0x80000005u;
constexpr std::uint32_t kColorWindowText = 0x80000008u;

// Border sides (combinable) of the border type.
enum BorderSide : int { kBorderLeft = 1, kBorderRight = 2, kBorderTop = 4, kBorderBottom = 8, kBorderOutline = 15 };
// Border line styles.
enum BorderStyle : int { kBorderStyleNone = 0, kBorderStyleSolid = 1, kBorderStyleDash = 2, kBorderStyleDot = 3 };

// Everything a cell carries besides its text.
struct CellStyle {
    std::int16_t type = kTypeEdit;
    bool lock = false;
    std::uint32_t foreColor = kColorDefault;
    std::uint32_t backColor = kColorDefault;
    std::int16_t hAlign = 0;  // 0 left, 1 right, 2 centre
    std::int16_t vAlign = 2;  // 0 top, 1 bottom, 2 centre
    std::uint32_t borderColor = 0;
    std::int16_t borderType = 0;   // BorderSide bits
    std::int16_t borderStyle = 0;  // BorderStyle
    // edit cells
    std::int32_t maxLength = 0;  // 0: no limit
    std::int16_t charSet = 6;    // 6: any text; 0 ASCII, 1 letters, 2 letters and digits, 3 digits
    std::int16_t charCase = 1;   // 0 lower, 1 as typed, 2 upper
    bool multiLine = false;
    bool password = false;
    // float and number cells
    std::int16_t decimalPlaces = 0;
    QString numberMax;
    QString numberMin;
    bool money = false;
    bool separator = false;
    char16_t separatorChar = u',';
    char16_t currencyChar = u'\\';
    char16_t decimalChar = u'.';
    // date cells
    bool century = true;
    std::int16_t dateFormat = 0;  // 0 yyyy/mm/dd, 1 mm/dd/yyyy, 2 dd/mm/yyyy
    QString dateMax;
    QString dateMin;
    char16_t dateSeparator = u'/';
    // static text
    bool wordWrap = false;
    // check box and button
    bool center = false;
    QString buttonText;
    std::uint32_t buttonTextColor = kColorDefault;
    // combo box
    QString comboList;  // items separated by tab characters
    bool comboEditable = false;

    bool operator==(const CellStyle&) const = default;
};

size_t qHash(const CellStyle& s, size_t seed = 0) noexcept;

class SpreadModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit SpreadModel(QObject* parent = nullptr);

    // QAbstractTableModel: model row i is grid row i + 1, model column j grid column j + 1.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    int maxCols() const { return static_cast<int>(cols_.size()) - 1; }
    int maxRows() const { return static_cast<int>(rows_.size()) - 1; }
    void setMaxCols(int n);
    void setMaxRows(int n);

    // Cell access; positions must lie within 0..max.
    QString raw(int col, int row) const { return texts_.text(handle(col, row)); }
    bool isBlank(int col, int row) const { return handle(col, row) == CellTexts::kEmpty; }
    // The same text without a copy, valid until the grid's cells change.
    QStringView rawView(int col, int row, CellTexts::Buffer& buffer) const
    {
        return texts_.view(handle(col, row), buffer);
    }
    void setRaw(int col, int row, QStringView text);
    // A number into a float or number cell, stored as storedNumber(style, v) writes it.
    void setNumber(int col, int row, double v);
    // The cell's text read as a number by its settings (parseNumber); false when it is none.
    bool numberValue(int col, int row, double* out) const;
    const CellStyle& style(int col, int row) const { return styles_[styleIndex(col, row)]; }
    std::uint32_t styleIndex(int col, int row) const;
    void setStyleIndex(int col, int row, std::uint32_t index);
    const CellStyle& styleAt(std::uint32_t index) const { return styles_[index]; }
    std::uint32_t intern(const CellStyle& s);

    // The settings data rows of a column take when nothing else was set on them.
    const CellStyle& columnStyle(int col) const { return styles_[cols_[col].style]; }
    // The settings of new columns.
    const CellStyle& gridStyle() const { return styles_[gridStyle_]; }

    // Changes one setting of a range of cells. col -1 / row -1 stand for every data
    // column / row (1..max); a range given as every row of a column also becomes the
    // column's own setting, every column of every row the grid's.
    void changeStyle(int col1, int col2, int row1, int row2, const std::function<void(CellStyle&)>& change);

    double colWidth(int col) const { return cols_[col].width; }
    void setColWidth(int col, double width) { cols_[col].width = width; }
    double rowHeight(int row) const { return rows_[row].height; }
    void setRowHeight(int row, double height) { rows_[row].height = height; }
    bool colHidden(int col) const { return cols_[col].hidden; }
    void setColHidden(int col, bool hidden) { cols_[col].hidden = hidden; }
    bool rowHidden(int row) const { return rows_[row].hidden; }
    void setRowHidden(int row, bool hidden) { rows_[row].hidden = hidden; }

    double defaultColWidth() const { return defaultColWidth_; }
    double defaultRowHeight() const { return defaultRowHeight_; }

    // Shifts within the counts: the last row (column) drops out, a blank one comes in.
    void insertRowAt(int row);
    void deleteRowAt(int row);
    void insertColAt(int col);
    void deleteColAt(int col);

    // Texts and settings of a block to another place (overlap handled).
    void copyBlock(int col1, int col2, int row1, int row2, int destCol, int destRow);
    // The same, leaving the source cells blank with their column's settings.
    void moveBlock(int col1, int col2, int row1, int row2, int destCol, int destRow);
    // Stable sort of rows row1..row2 over columns col1..col2 by key columns; order
    // 1 ascending, 2 descending.
    void sortRows(int col1, int col2, int row1, int row2, const std::vector<std::pair<int, int>>& keys);
    // A column that sorts by another text than it shows: text(row) is compared in its
    // place, as text (an empty text last). An empty function drops it.
    void setSortText(int col, std::function<QString(int row)> text);

    // The last row that holds a text in a data column; 0 when none.
    int dataRowCount() const;

    // Text as the cell shows it (numbers formatted, password hidden).
    QString displayText(int col, int row) const;
    // Reads a text into the cell's stored form according to its type.
    QString normalized(int col, int row, const QString& text) const;

    // Tells views that cells changed (one signal for a whole range).
    void notifyChanged(int col1, int row1, int col2, int row2);

    // A cell the user changed (typed, pasted) keeps that mark until the program writes
    // it (a load, a clear, a pick put in, a copy) or its row goes; the mark moves with
    // its row when rows are inserted, deleted or sorted.
    void markUserChanged(int col, int row);
    bool userChanged(int col, int row) const;

    // Heap bytes the cells take: row records, handles, own settings and the text pool.
    std::size_t cellBytes() const;

private:
    using Handle = CellTexts::Handle;
    struct RowData {
        std::unique_ptr<Handle[]> cells;          // a handle per column 0..max; null: all blank
        std::unique_ptr<std::uint32_t[]> styles;  // a settings index per column; null: the defaults
        double height = 0;
        bool hidden = false;
        std::unique_ptr<std::vector<int>> userChanged;  // the columns the user changed; null: none
    };
    struct ColData {
        double width;
        bool hidden = false;
        std::uint32_t style = 0;  // of the data rows that have no settings of their own
    };

    Handle handle(int col, int row) const
    {
        const RowData& r = rows_[row];
        return r.cells ? r.cells[col] : CellTexts::kEmpty;
    }
    Handle* cellsOf(int row);
    std::uint32_t* stylesOf(int row);
    std::uint32_t defaultStyle(int col, int row) const { return row == 0 ? headerStyle_ : cols_[col].style; }
    void store(int col, int row, Handle h);  // takes the holder h carries
    void forgetUserChange(RowData& r, int col);
    void releaseRow(RowData& r);
    void compactTexts();
    void maybeCompact()
    {
        if (texts_.wantsCompaction()) compactTexts();
    }
    RowData blankRow() const;
    ColData blankCol() const;
    size_t width() const { return cols_.size(); }

    CellTexts texts_;
    std::vector<CellStyle> styles_;
    struct StyleHash {
        size_t operator()(const CellStyle& s) const noexcept { return qHash(s); }
    };
    std::unordered_map<CellStyle, std::uint32_t, StyleHash> index_;
    std::vector<RowData> rows_;
    std::map<int, std::function<QString(int)>> sortTexts_;
    std::vector<ColData> cols_;
    std::uint32_t gridStyle_ = 0;
    std::uint32_t headerStyle_ = 0;
    double defaultColWidth_ = 9.0;
    double defaultRowHeight_ = 13.0;
};

// Number formatting shared by the model and the grid.
QString formatNumber(const CellStyle& s, const QString& raw);
// Reads a typed or stored number text; false when it is not one.
bool parseNumber(const CellStyle& s, const QString& text, double* out);
// Dates of date cells: read in the cell's order (or as yyyymmdd), written in
// its form, checked against its range (yyyymmdd texts).
bool parseDate(const CellStyle& s, const QString& text, QDate* out);
QString storedDate(const CellStyle& s, const QDate& date);
bool dateInRange(const CellStyle& s, const QDate& date);
// A number in the stored form of a float or number cell: rounded to its decimal
// places, without trailing zeros.
QString storedNumber(const CellStyle& s, double v);

}  // namespace grid
