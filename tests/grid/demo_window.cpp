/*
 * Builds a nine-column, fourteen-row grid that fills the window, gives the columns their cell
 * types, then fills the rows with values computed from the row number, so a test can predict any
 * cell. Cell calls go through cla, which has to be bound to the grid first, while header bands,
 * freezing and redraw go to the grid itself.
 */
#include "demo_window.h"

#include <QVBoxLayout>

DemoWindow::DemoWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName("DemoWindow");
    setWindowTitle(QStringLiteral("セルの種類"));
    vaSpread1 = new grid::SpreadGrid(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(vaSpread1);
    resize(980, 420);

    grid::SpreadGrid& g = *vaSpread1;
    cla.StartObject(&g);
    // Redraw stays off until the setup is done, so the steps are not painted one by one.
    g.SetReDraw(false);
    g.SetMaxCols(9);
    g.SetMaxRows(14);
    const QStringList heads = {"番号", "日付",         "所在（編集）", "価格（浮動）", "区分（固定）",
                               "地図", "用途（一覧）", "選択",         "地積（数値）"};
    for (int c = 1; c <= 9; ++c) cla.SetCellText(c, 0, heads[c - 1]);
    cla.SetRowHeight(0, 20);
    cla.SetupCellTypeNumber(1, -1, 1, "9999", "0", 0, false, false);
    cla.SetupCellTypeDate(2, -1, 0, true, 0, "/");
    cla.SetupCellTypeEdit(3, -1, 0, 40, 6, 1, false);
    cla.SetupCellTypeFloat(4, -1, 1, "999999999", "0", 0, true, true);
    cla.SetupCellTypeLabel(5, -1, "", false, 2, 2);
    cla.SetupCellTypeButton(6, -1, true, "表示");
    cla.SetupCellTypeComboBox(7, -1, false);
    // Tabs divide the entries, and the index used below counts from 0: row 2 picks 2 % 4 = 2, the
    // third entry.
    cla.SetCellCboData(7, -1, "住宅地\t商業地\t工業地\t宅地見込地");
    cla.SetupCellTypeCheck(8, -1, true);
    cla.SetupCellTypeNumber(9, -1, 1, "99999.99", "0", 2, false, true);
    const int widths[] = {6, 11, 22, 13, 10, 7, 12, 6, 12};
    for (int c = 1; c <= 9; ++c) cla.SetColWidth(c, widths[c - 1]);
    cla.SetCellLock(1, -1, true);
    cla.SetCellForeColor(1, -1, 0xFF0000);  // blue key column
    cla.SetCellBackColor(5, -1, 0xE0F0FF);  // light yellow fixed texts
    const QStringList places = {"中央区本町一丁目", "北区緑町二丁目", "南区港町", "東区桜台三丁目", "西区山手",
                                "中央区栄町",       "北区若葉台",     "南区浜田", "東区新町",       "西区丘の上",
                                "中央区大通",       "北区森の里",     "南区汐見", "東区日の出"};
    for (int r = 1; r <= 14; ++r) {
        cla.SetCellValue(1, r, r);
        // The day runs from 2 to 15, so it exists in every month; row 12 wraps to month 1 and
        // gives 2026/01/13.
        cla.SetCellValue(
            2, r, QStringLiteral("2026/%1/%2").arg(1 + r % 12, 2, 10, QChar(u'0')).arg(1 + r, 2, 10, QChar(u'0')));
        cla.SetCellValue(3, r, places[r - 1]);
        cla.SetCellValue(4, r, 85000 + r * 12345);
        cla.SetCellText(5, r, r % 3 == 0 ? QStringLiteral("代表") : QStringLiteral("一般"));
        cla.SetCellCboSelIndex(7, r, r % 4);
        cla.SetCellValue(8, r, r % 2 == 0);
        cla.SetCellValue(9, r, 165.5 + r * 3.25);
    }
    cla.SetCellBackColor(-1, 4, 0xD0FFD0);  // one highlighted row
    cla.SetCellBorderType(3, 6, grid::kBorderOutline);
    cla.SetCellBorderColor(3, 6, 0x0000FF);
    // Two header bands: groups above the column headings, merged cells across.
    g.SetColHeaderRows(2);
    // With two bands, row 0 is the upper one, and the headings written earlier read back as row 1.
    g.SetHeaderText(2, 0, QStringLiteral("物件"));
    // Column, row, columns, rows: this span covers columns 2 to 5.
    g.AddHeaderSpan(2, 0, 4, 1);
    g.SetHeaderText(6, 0, QStringLiteral("表示・選択"));
    g.AddHeaderSpan(6, 0, 3, 1);
    g.SetHeaderText(1, 0, QStringLiteral("番号"));
    g.AddHeaderSpan(1, 0, 1, 2);
    g.SetHeaderText(9, 0, QStringLiteral("地積（数値）"));
    g.AddHeaderSpan(9, 0, 1, 2);
    g.SetColsFrozen(1);
    g.SetReDraw(true);
    cla.MoveActiveCell(3, 2);
}
