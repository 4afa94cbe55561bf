/*
 * Stores and restores a grid's column layout, ticks or inverts a check-box column, sets up lists
 * headed by a tick and copies a list to the clipboard. Much of the work goes through the grid's
 * active cell: a column and row are chosen first, and the property calls that follow act on that
 * choice, so their order matters. Row 0 addresses the headings and row -1 the whole column. Saving
 * and restoring share the entry form "hidden flag, comma, width".
 */
#include "platform/outside_headers.h"

#include "common/grid_helpers.h"

#include "common/app_folder.h"
#include "common/grid_text.h"
#include "common/paths.h"
#include "common/settings_files.h"
#include "platform/grid/spread_grid.h"
#include "platform/ini/ini.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "platform/vb/error.h"

#include <QStringList>

namespace DAV_EVI {

namespace {
QString layoutFile() { return kelst::ProgramSettingsFilePath(app::Folder()); }

QString widthText(double w)
{
    // Fixed notation with a point in every locale, so the text never holds a comma that would
    // split the entry: 8.5 becomes "8.5000" and then "8.5", 10 becomes "10.0000", "10." and then
    // "10".
    QString s = QString::number(w, 'f', 4);
    if (s.contains(u'.')) {
        while (s.endsWith(u'0')) s.chop(1);
        if (s.endsWith(u'.')) s.chop(1);
    }
    return s;
}
}  // namespace

void SaveGridLayout(grid::SpreadGrid* g, const QString& section, const QString& prefix)
{
    if (!g) return;
    const int count = g->MaxCols();
    QStringList ours;
    ours << QStringLiteral("%1_MaxCols=%2").arg(prefix).arg(count);
    for (int i = 1; i <= count; ++i) {
        // ColHidden takes no column and reads the active one, so the column is set on each pass;
        // ColWidth is given its column.
        g->SetCol(i);
        g->SetRow(0);
        ours << QStringLiteral("%1_Col%2=%3,%4")
                    .arg(prefix)
                    .arg(i)
                    .arg(g->ColHidden() ? QStringLiteral("1") : QStringLiteral("0"))
                    .arg(widthText(g->ColWidth(i)));
    }
    // Other entries of the section (other grids, other settings) stay; ours replace
    // their old values. Old column entries beyond the present count are dropped.
    const QString file = layoutFile();
    const QString existing = ini::readSection(file, section);
    QStringList merged;
    const QString own = prefix + QStringLiteral("_");
    // Entries are separated by NUL characters; empty pieces are skipped so that no blank entry is
    // merged back.
    for (const QString& entry : existing.split(QChar(u'\0'), Qt::SkipEmptyParts)) {
        const QString key = entry.section(u'=', 0, 0).trimmed();
        // With prefix "P", "P_Col12" leaves "12" and is dropped, while "P_Color" leaves "or",
        // which converts to 0, and is kept. Letter case is ignored in the comparison.
        const bool mine = key.compare(own + QStringLiteral("MaxCols"), Qt::CaseInsensitive) == 0 ||
                          (key.startsWith(own + QStringLiteral("Col"), Qt::CaseInsensitive) &&
                           !key.mid(own.size() + 3).isEmpty() && key.mid(own.size() + 3).toInt() > 0);
        if (!mine) merged << entry;
    }
    merged << ours;
    ini::writeSection(file, section, merged.join(QChar(u'\0')));
}

void RestoreGridLayout(grid::SpreadGrid* g, const QString& section, const QString& prefix)
{
    if (!g) return;
    double stored = 0;
    try {
        stored = vb::Val(ZkGlobal::ReadIniString(section, prefix + QStringLiteral("_MaxCols"), QString()));
    } catch (const vb::Error&) {
        return;
    }
    // Entries are matched by column number alone, so with another column count a width could land
    // on the wrong column; the whole layout is then left unapplied.
    if (stored != g->MaxCols()) return;
    for (int i = 1; i <= g->MaxCols(); ++i) {
        g->SetCol(i);
        g->SetRow(0);
        const QString entry =
            ZkGlobal::ReadIniString(section, QStringLiteral("%1_Col%2").arg(prefix).arg(i), QString());
        if (entry.isEmpty()) continue;
        const QStringList parts = entry.split(u',');
        // An entry without a comma (edited by hand) carries no width: skipped.
        if (parts.size() < 2) continue;
        // The hidden flag is applied before the width is read: if the conversion throws, the
        // column keeps its present width but has already taken the flag.
        g->SetColHidden(parts[0] == u"1");
        double width = 0;
        try {
            width = vb::Val(parts[1]);
        } catch (const vb::Error&) {
            continue;
        }
        g->SetColWidth(i, width);
    }
}

void SetGridCheckColumn(grid::SpreadGrid* g, int mode, int col)
{
    if (!g) return;
    // Modes 1 and 2 set the column with one assignment through row -1; only inverting has to read
    // row by row.
    if (mode == 1 || mode == 2) {
        g->SetCol(col);
        g->SetRow(-1);
        g->SetValue(vb::Variant(mode == 1));
        return;
    }
    if (mode != 3) return;
    for (int r = 1; r <= g->MaxRows(); ++r) {
        g->SetCol(col);
        g->SetRow(r);
        const QString v = g->Value();
        // An empty cell, "0" and "False" in any letter case count as unticked and become ticked;
        // other values, such as "1" or "-1", become unticked.
        const bool on = !v.isEmpty() && v != u"0" && v.compare(QStringLiteral("False"), Qt::CaseInsensitive) != 0;
        g->SetValue(vb::Variant(!on));
    }
}

}  // namespace DAV_EVI

namespace kelst {

void CopyGridToClipboard(grid::SpreadGrid* g)
{
    if (!g) return;
    if (g->MaxRows() == 0) {
        ui::MsgBox(QStringLiteral("データがありません。"), ui::vbExclamation);
        return;
    }
    // Kept so that the window's operation mode can be put back after the copy; both early returns
    // come before the change and leave the mode untouched.
    const int mode = g->OperationMode();
    g->SetOperationMode(grid::kModeNormal);
    // The block runs from column 2 of the heading row to the last cell, and has to be set before
    // it is selected and copied.
    g->SetCol(2);
    g->SetRow(0);
    g->SetCol2(g->MaxCols());
    g->SetRow2(g->MaxRows());
    // The block's lock flags are cleared as the list copy always did; settings
    // apply to the block only in block mode, which stays as the window left it.
    g->SetLock(false);
    g->Action(grid::kActionSelectBlock);
    g->Action(grid::kActionClipboardCopy);
    g->SetOperationMode(mode);
    ui::MsgBox(QStringLiteral("現在の一覧データをクリップボードへコピーしました。"), ui::vbInformation);
}

void SetupTickList(grid::SpreadGrid* grid, std::span<const TickListColumn> columns, bool lockTick)
{
    const int count = int(columns.size());
    grid->SetMaxCols(count);
    grid->SetMaxRows(0);
    for (int c = 1; c <= count; ++c) {
        const TickListColumn& d = columns[size_t(c - 1)];
        grid->SetHeaderText(c, 0, QString::fromUtf16(d.header));
        grid->SetColWidth(c, d.width);
        grid->SetCol(c);
        grid->SetRow(-1);
        grid->SetCellType(d.type);
        if (c == 1) grid->SetTypeCenter(true);
        // Without lockTick only column 1 stays unlocked; with it, column 1 is locked too.
        grid->SetLock(c != 1 || lockTick);
    }
    grid->SetColWidth(0, 3);
}

// Call this once for a grid and column: a second call adds a second connection, and the two would
// turn the same tick over and back. The grid is also the connection's context, so the handler goes
// when the grid does.
void TurnTickOnClick(grid::SpreadGrid* grid, int col, std::function<void(int row)> turned)
{
    grid->SetCol(col);
    grid->SetRow(-1);
    grid->SetLock(true);
    QObject::connect(grid, &grid::SpreadGrid::Click, grid, [grid, col, turned = std::move(turned)](int c, int row) {
        // Clicks on other columns, on the headings (row 0) or beyond the last row are ignored.
        if (c != col || row < 1 || row > grid->MaxRows()) return;
        grid->SetCol(col);
        grid->SetRow(row);
        // Lock is read from the active cell, hence the column and row set just before.
        if (grid->Lock()) {
            const bool on = CellText(*grid, col, row) == u"1";
            grid->SetText(col, row, vb::Variant(on ? QStringLiteral("0") : QStringLiteral("1")));
        }
        if (turned) turned(row);
    });
}

}  // namespace kelst
