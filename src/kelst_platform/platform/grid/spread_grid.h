#pragma once
// SpreadGrid: the spreadsheet grid of the list windows. It is addressed the way
// the windows drive it: a current cell (Col, Row) apart from the active cell (the
// one the user is on), a block (Col..Col2, Row..Row2) that settings apply to while
// BlockMode is on, -1 for every column or row, and actions started by a code. Row 0
// holds the column headings and column 0 the row headings.
//
// Settings written through the current-cell members apply to the current cell, to
// the whole column (Row -1), the whole row (Col -1), everything (both -1) or the
// block (BlockMode). Reads look at the current cell; with Row -1 they read the
// column's own settings.
//
// Widths are in characters of the grid's font, heights in points.

#include "platform/grid/combo_cell_access.h"
#include "platform/grid/spread_model.h"
#include "platform/ui/focus_entry.h"
#include "platform/vb/variant.h"

#include <QAbstractScrollArea>
#include <QFontMetrics>
#include <QPointer>
#include <QSet>

#include <map>

class QLineEdit;
class QComboBox;

namespace grid {

// Action codes.
enum ActionCode : int {
    kActionActiveCell = 0,
    kActionSelectBlock = 2,
    kActionClear = 3,
    kActionDeleteCol = 4,
    kActionDeleteRow = 5,
    kActionInsertCol = 6,
    kActionInsertRow = 7,
    kActionClearText = 12,
    kActionSetBorder = 16,
    kActionCopyBlock = 19,
    kActionMoveBlock = 20,
    kActionClipboardCopy = 22,
    kActionClipboardPaste = 24,
    kActionSort = 25,
};

// Enter-key actions.
enum EnterAction : int { kEnterNone = 0, kEnterUp = 1, kEnterDown = 2, kEnterLeft = 3, kEnterRight = 5 };

// Operation modes.
enum OperationModeCode : int {
    kModeNormal = 0,
    kModeReadOnly = 1,
    kModeRowHighlight = 2,
    kModeSingleSelect = 3,
    kModeMultiSelect = 4,
    kModeExtendedSelect = 5,
};

class SpreadGrid : public QAbstractScrollArea, public ComboCellAccess {
    Q_OBJECT
public:
    explicit SpreadGrid(QWidget* parent = nullptr);
    ~SpreadGrid() override;

    SpreadModel* model() const { return model_; }
    // Whether the user changed the cell (typed or pasted into it) since the program last
    // wrote it; a load, a clear or rows set anew forget it (SpreadModel::userChanged).
    bool UserChanged(int col, int row) const { return model_->userChanged(col, row); }
    // A change of the user's the grid did not see (one told through Change).
    void MarkUserChanged(int col, int row) { model_->markUserChanged(col, row); }

    // --- addressing ---
    int Col() const { return col_; }
    void SetCol(int col) override { col_ = col; }
    int Row() const { return row_; }
    void SetRow(int row) override { row_ = row; }
    int Col2() const { return col2_; }
    void SetCol2(int col) { col2_ = col; }
    int Row2() const { return row2_; }
    void SetRow2(int row) { row2_ = row; }
    bool BlockMode() const { return blockMode_; }
    void SetBlockMode(bool on) { blockMode_ = on; }
    int MaxCols() const { return model_->maxCols(); }
    void SetMaxCols(int n);
    int MaxRows() const { return model_->maxRows(); }
    void SetMaxRows(int n);
    int ActiveCol() const { return activeCol_; }
    int ActiveRow() const { return activeRow_; }
    int DataRowCnt() const { return model_->dataRowCount(); }
    int DestCol() const { return destCol_; }
    void SetDestCol(int col) { destCol_ = col; }
    int DestRow() const { return destRow_; }
    void SetDestRow(int row) { destRow_ = row; }
    // The selected block (Action 2 or the user's drag); -1 for every column or row.
    int SelBlockCol() const { return selCol1_; }
    int SelBlockRow() const { return selRow1_; }
    int SelBlockCol2() const { return selCol2_; }
    int SelBlockRow2() const { return selRow2_; }
    // The number of blocks selected: 1 while a block is, 0 otherwise.
    int SelectedBlockCount() const { return hasSelection_ ? 1 : 0; }
    // Forgets the selected block.
    void ClearSelection();

    void Action(int code);

    // --- settings of the current cell or block ---
    int CellType() const { return readStyle().type; }
    void SetCellType(int type);
    bool Lock() const { return readStyle().lock; }
    void SetLock(bool lock);
    std::uint32_t ForeColor() const;
    void SetForeColor(std::uint32_t color);
    std::uint32_t BackColor() const;
    void SetBackColor(std::uint32_t color);
    int HAlign() const { return readStyle().hAlign; }
    void SetHAlign(int align);
    int VAlign() const { return readStyle().vAlign; }
    void SetVAlign(int align);
    // Border settings wait for Action(kActionSetBorder).
    void SetBorderColor(std::uint32_t color) { pendingBorderColor_ = color; }
    void SetBorderType(int type) { pendingBorderType_ = type; }
    void SetBorderStyle(int style) { pendingBorderStyle_ = style; }
    std::uint32_t BorderColor() const { return readStyle().borderColor; }
    int BorderType() const { return readStyle().borderType; }
    int BorderStyle() const { return readStyle().borderStyle; }

    // Text as shown (numbers formatted) / the stored value.
    QString Text() const;
    void SetText(const QString& text);
    QString Value() const;
    void SetValue(const vb::Variant& value);

    QString ButtonText() const { return readStyle().buttonText; }
    void SetButtonText(const QString& text);
    std::uint32_t ButtonTextColor() const { return readStyle().buttonTextColor; }
    void SetButtonTextColor(std::uint32_t color);
    bool TypeCenter() const { return readStyle().center; }
    void SetTypeCenter(bool on);

    QString ComboList() const { return readStyle().comboList; }
    void SetComboList(const QString& tabSeparated);
    int ComboCount() const;
    int ComboCurSel() const;
    void SetComboCurSel(int index);
    bool ComboEditable() const { return readStyle().comboEditable; }
    void SetComboEditable(bool on);
    // ComboCellAccess: -1 makes the next SetTypeComboBoxString append an item;
    // another index makes TypeComboBoxString read (or replace) that item.
    int TypeComboBoxIndex() const { return comboIndex_; }
    void SetTypeComboBoxIndex(int index) override { comboIndex_ = index; }
    QString TypeComboBoxString() const;
    void SetTypeComboBoxString(const QString& item) override;

    // The longest text an edit cell takes, in code page 932 bytes (0: no limit).
    int EditMaxLength() const { return readStyle().maxLength; }
    void SetEditMaxLength(int n);
    int EditCharSet() const { return readStyle().charSet; }
    void SetEditCharSet(int set);
    int EditCharCase() const { return readStyle().charCase; }
    void SetEditCharCase(int c);
    bool EditMultiLine() const { return readStyle().multiLine; }
    void SetEditMultiLine(bool on);
    bool EditPassword() const { return readStyle().password; }
    void SetEditPassword(bool on);

    char16_t NumberSeparatorChar() const { return readStyle().separatorChar; }
    void SetNumberSeparatorChar(char16_t ch);
    char16_t NumberCurrencyChar() const { return readStyle().currencyChar; }
    void SetNumberCurrencyChar(char16_t ch);
    char16_t NumberDecimalChar() const { return readStyle().decimalChar; }
    void SetNumberDecimalChar(char16_t ch);
    int NumberDecimalPlaces() const { return readStyle().decimalPlaces; }
    void SetNumberDecimalPlaces(int n);
    QString NumberMax() const { return readStyle().numberMax; }
    void SetNumberMax(const QString& v);
    QString NumberMin() const { return readStyle().numberMin; }
    void SetNumberMin(const QString& v);
    bool NumberMoney() const { return readStyle().money; }
    void SetNumberMoney(bool on);
    bool NumberSeparator() const { return readStyle().separator; }
    void SetNumberSeparator(bool on);

    bool DateCentury() const { return readStyle().century; }
    void SetDateCentury(bool on);
    int DateFormat() const { return readStyle().dateFormat; }
    void SetDateFormat(int f);
    QString DateMax() const { return readStyle().dateMax; }
    void SetDateMax(const QString& v);
    QString DateMin() const { return readStyle().dateMin; }
    void SetDateMin(const QString& v);
    char16_t DateSeparator() const { return readStyle().dateSeparator; }
    void SetDateSeparator(char16_t ch);

    bool StaticWordWrap() const { return readStyle().wordWrap; }
    void SetStaticWordWrap(bool on);

    // Hidden flags of the current column and row (every one for -1, the block's in
    // block mode).
    bool ColHidden() const;
    void SetColHidden(bool hidden);
    bool RowHidden() const;
    void SetRowHidden(bool hidden);

    // Width of the current cell's text in width units.
    double TextWidth() const;

    // --- by index ---
    double ColWidth(int col) const;
    void SetColWidth(int col, double width);  // -1: every column
    double RowHeight(int row) const;
    void SetRowHeight(int row, double height);  // -1: every row
    double MaxTextColWidth(int col) const;
    // The same for every column at once (index = column; 0 unused).
    std::vector<double> MaxTextColWidths() const;
    bool GetText(int col, int row, vb::Variant& out) const;
    bool SetText(int col, int row, const vb::Variant& text);
    // Fast fill of one row from column 1 (bulk loads); texts in stored form.
    void SetRowTexts(int row, const QStringList& texts);
    // Fast fill of one row from column 1 with values, each stored as
    // SetText(col, row, value) stores it; one change notice for the row.
    void SetRowValues(int row, const std::vector<vb::Variant>& values);

    // --- the whole grid ---
    bool ReDraw() const { return redraw_; }
    void SetReDraw(bool on);
    int EditEnterAction() const { return enterAction_; }
    void SetEditEnterAction(int action) { enterAction_ = action; }
    int OperationMode() const { return operationMode_; }
    void SetOperationMode(int mode);
    bool EditModePermanent() const { return editPermanent_; }
    void SetEditModePermanent(bool on);
    int ColsFrozen() const { return colsFrozen_; }
    void SetColsFrozen(int n);
    // First scrollable column shown (after the frozen ones) and first row shown.
    int LeftCol() const { return leftCol_; }
    void SetLeftCol(int col);
    int TopRow() const { return topRow_; }
    void SetTopRow(int row);
    void Refresh();
    // Sort keys for Action(kActionSort): key n (from 1) is a column and an order
    // (1 ascending, 2 descending, 0 unused).
    void SetSortKey(int n, int col) { sortKeys_[n].first = col; }
    void SetSortKeyOrder(int n, int order) { sortKeys_[n].second = order; }
    void ClearSortKeys() { sortKeys_.clear(); }
    // A column whose order is not that of the text it shows (a key whose parts the
    // layout runs together): the sort compares text(row) in its place. The shown,
    // copied and stored text stays the cell's.
    void SetColSortText(int col, std::function<QString(int row)> text) { model_->setSortText(col, std::move(text)); }
    // Rows chosen in the multi-select modes.
    bool IsRowSelected(int row) const { return selectedRows_.contains(row); }
    void SetRowSelected(int row, bool on);
    QList<int> SelectedRows() const;

    // Column-header bands: the grid's row 0 is the lowest band; with n bands the
    // bands 0 .. n-2 stand above it (band 0 at the top) and hold texts of their own.
    // A span merges header cells over columns and bands (band n-1 is row 0).
    int ColHeaderRows() const { return headerRows_; }
    void SetColHeaderRows(int n);
    QString HeaderText(int col, int band) const;
    void SetHeaderText(int col, int band, const QString& text);
    void AddHeaderSpan(int col, int band, int numCols, int numBands);
    void ClearHeaderSpans() { spans_.clear(); }

    // Width units to pixels and back, for the given font.
    double charPixels() const;

    // Renders the visible part to an image (tests, screenshots).
    QImage renderToImage();

    // Rectangle of a cell in viewport coordinates (null when not in view).
    QRect cellRect(int col, int row) const;
    // The part of the viewport that the headers and the cells in view cover, from
    // its top left corner; the rest is the empty ground beside and below the last
    // column and row.
    QRect cellsArea() const;
    // True for a cell the user types into or clicks to change (an unlocked text,
    // number, date or combo cell, a check box, a button).
    bool takesInput(int col, int row) const;
    // Cell under a viewport point; false when none.
    bool cellAt(const QPoint& p, int* col, int* row) const;

    // Moves the active cell as the user does (raising LeaveCell, which may cancel);
    // true when it moved.
    bool userMoveTo(int col, int row);
    // Typing into the active cell as the user does: opens the editor, sets the
    // text, commits. False when the cell cannot be edited.
    bool userEdit(const QString& text);
    // A click of the user on a check-box or button cell.
    void userClickCell(int col, int row);
    bool isEditing() const;
    // While Change is told of a cell the user typed its own value into again: the cell
    // is to be looked at as typed (a code looked up), yet no data of it changed.
    bool ChangeKeepsValue() const { return changeKeepsValue_; }
    // Ends an edit in progress as leaving the cell does: the text typed is stored.
    // False when the cell refused it (the editor then stays open).
    bool finishEditing() { return commitEditor(); }

signals:
    void GotFocus();
    // Character typed (13 = Enter). Setting keyAscii to 0 takes the key over: the
    // grid then neither moves nor types it.
    void KeyPress(int& keyAscii);
    void KeyDown(int& keyCode, int shift);
    // The user is leaving the active cell for another; cancel keeps it in place.
    void LeaveCell(int col, int row, int newCol, int newRow, bool& cancel);
    void LeaveRow(int row, int newRow, bool& cancel);
    void Click(int col, int row);
    void DblClick(int col, int row);
    // clickType 1 press, 2 release.
    void RightClick(int clickType, int col, int row, int x, int y);
    // A mouse button released over the grid: button 1 left, 2 right, 4 middle; shift
    // 1 Shift, 2 Ctrl, 4 Alt, added together, as KeyDown has it.
    void MouseUp(int button, int shift, int x, int y);
    // The user changed the cell: typed into it and committed (the same text typed again
    // as well), clicked its check box, or pasted another text into it. Opening the
    // editor and committing it untouched (F2 then Enter) is no change.
    void Change(int col, int row);
    // The user finished selecting a block of cells by dragging.
    void BlockSelected(int col, int row, int col2, int row2);
    void ButtonClicked(int col, int row, int buttonDown);
    void TopLeftChange(int oldLeft, int oldTop, int newLeft, int newTop);
    // A one-step key move (arrow, Tab, Enter) found no cell left in its direction:
    // the cursor would go on beyond the grid's first (next false) or last cell.
    void Advance(bool next);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool viewportEvent(QEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    struct Range {
        int c1, c2, r1, r2;
        bool allCols, allRows;
    };
    Range target() const;
    const CellStyle& readStyle() const;
    void change(const std::function<void(CellStyle&)>& f);
    void setTextIn(const Range& r, const QString& text, bool asValue);
    void changed();
    void updateScrollBars();

    int colPixels(int col) const;
    int rowPixels(int row) const;
    // Grid lines and borders of data cells, drawn once after the cells of a screen.
    struct CellLines;
    void paintCell(QPainter& p, int col, int row, const QRect& rect, CellLines* lines = nullptr);
    // Draws a one-line text in the cell from the glyphs of the grid's font without
    // laying it out, when every character has a glyph of its own there; false when
    // the text needs the full text layout.
    bool drawPlainText(QPainter& p, const QRect& inner, int hAlign, int vAlign, const QString& text) const;
    bool editable(int col, int row) const;
    void openEditor(const QString* initial);
    bool commitEditor();
    void cancelEditor();
    void moveByKey(int dc, int dr);
    void applyEnter();
    void ensureVisible(int col, int row);
    int nextVisibleCol(int from, int step) const;
    int nextVisibleRow(int from, int step) const;
    void copyToClipboard();
    // The program pastes where it says; the user cannot paste into locked cells.
    void pasteFromClipboard(bool respectLocks);
    // The user's commit of a cell. typed: the user typed it (an open editor typed into,
    // a check box clicked); such a commit is a change of the user's even when the text
    // is the one the cell holds, as a code typed again is to be looked up again.
    void userSetCell(int col, int row, const QString& text, bool typed);

    struct Span {
        int col, band, cols, bands;
    };
    int headerPixels() const;
    const Span* spanAt(int col, int band) const;
    void paintHeaderBands(QPainter& p, const std::vector<std::pair<int, int>>& columns, int frozenRight);
    void paintHeaderCell(QPainter& p, int col, const QRect& rect, const QString& text, bool letters);

    SpreadModel* model_;
    int headerRows_ = 1;
    bool rowHeaderAuto_ = true;
    int textPixels(QStringView t) const;
    int charAdvance(char16_t ch) const;
    int cellTextPixels(int col, int row) const;
    mutable std::vector<std::int16_t> advances_;
    std::vector<std::map<int, QString>> bandTexts_;
    std::vector<Span> spans_;
    int col_ = 1, row_ = 1, col2_ = 1, row2_ = 1;
    bool blockMode_ = false;
    int activeCol_ = 1, activeRow_ = 1;
    int destCol_ = 1, destRow_ = 1;
    int selCol1_ = 0, selRow1_ = 0, selCol2_ = 0, selRow2_ = 0;
    bool hasSelection_ = false;
    std::uint32_t pendingBorderColor_ = 0;
    int pendingBorderType_ = kBorderOutline;
    int pendingBorderStyle_ = kBorderStyleSolid;
    int comboIndex_ = -1;
    bool redraw_ = true;
    int enterAction_ = kEnterNone;
    int operationMode_ = kModeNormal;
    bool editPermanent_ = false;
    int colsFrozen_ = 0;
    int leftCol_ = 1;
    int topRow_ = 1;
    std::map<int, std::pair<int, int>> sortKeys_;
    QSet<int> selectedRows_;

    QPointer<QLineEdit> lineEditor_;
    QPointer<QComboBox> comboEditor_;
    int editCol_ = 0, editRow_ = 0;
    // The user typed into the open editor (a key that opened it, an edit in it, an item
    // chosen from its list): its commit is the user's, even when the text is the cell's.
    bool editorTyped_ = false;
    bool changeKeepsValue_ = false;
    bool dragging_ = false;
    int resizingCol_ = -1;
    int resizeStartX_ = 0;
    double resizeStartWidth_ = 0;
    int anchorRow_ = 0;
    ui::FocusEntry focusEntry_;
};

// A 0x00BBGGRR (or system) colour as a QColor.
QColor toQColor(std::uint32_t color, const QColor& fallback);

// A heading as it is drawn in a header cell of the given size: each of its lines too
// wide for the cell breaks where its words meet, at its longest run of blanks (the
// blanks were put in to push the rest to the next line) or else after a closing
// bracket, not wherever the line happens to fill. A line with neither is halved as
// evenly as it goes ("取込元" / "列番号") while the cell is tall enough for one more
// line; otherwise it stays whole, for the drawing to set in a smaller font.
QString HeaderTextToDraw(const QString& text, const QFontMetrics& metrics, int width, int height);

// A column of a grid's table of columns: heading, cell type, width in characters,
// locked; for text cells the longest text in characters (0: any), for number cells
// the decimals and the range. A window whose columns need more sets them up itself
// from the same table.
struct ColumnDef {
    const char16_t* header = nullptr;
    int type = kTypeEdit;
    double width = 0;
    bool locked = false;
    int maxLength = 0;  // text cells: characters (0 none); number cells: decimals
    double min = 0;     // number cells
    double max = 0;
};

// Sets up an empty grid with the first count columns of the table: heading, width,
// cell type with its limits, lock (a check box is centred).
void SetupColumns(SpreadGrid& g, const ColumnDef* defs, int count);

}  // namespace grid
