// The grid's clipboard: copying the selected block (or the active cell) as
// tab-separated text and pasting such text at the active cell.

#include "platform/outside_headers.h"

#include "platform/grid/spread_grid.h"
#include "platform/grid/user_paste.h"

#include <QApplication>
#include <QClipboard>
#include <QPointer>

#include <algorithm>
#include <utility>
#include <vector>

namespace grid {

namespace {
// A field of the clipboard text: quoted when it holds a tab, a line break or a
// quote, so that multi-line texts survive a copy and paste.
QString clipField(const QString& t)
{
    if (!t.contains(u'\t') && !t.contains(u'\n') && !t.contains(u'\r') && !t.startsWith(u'"')) return t;
    QString q = t;
    q.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

// Splits clipboard text into rows of fields, undoing clipField.
std::vector<QStringList> clipRows(const QString& text)
{
    std::vector<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false, atStart = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (quoted) {
            if (ch == u'"') {
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += ch;
            }
            continue;
        }
        if (atStart && ch == u'"') {
            quoted = true;
            atStart = false;
            continue;
        }
        atStart = false;
        if (ch == u'\t') {
            row << field;
            field.clear();
            atStart = true;
        } else if (ch == u'\r' || ch == u'\n') {
            if (ch == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            row << field;
            field.clear();
            rows.push_back(row);
            row.clear();
            atStart = true;
        } else {
            field += ch;
        }
    }
    if (!field.isEmpty() || !row.isEmpty()) {
        row << field;
        rows.push_back(row);
    }
    return rows;
}
}  // namespace

void SpreadGrid::copyToClipboard()
{
    int c1 = selCol1_, c2 = selCol2_, r1 = selRow1_, r2 = selRow2_;
    if (!hasSelection_) {
        c1 = c2 = activeCol_;
        r1 = r2 = activeRow_;
    }
    if (c1 == -1) {
        c1 = 1;
        c2 = MaxCols();
    }
    if (r1 == -1) {
        r1 = 1;
        r2 = MaxRows();
    }
    if (c1 > c2) std::swap(c1, c2);
    if (r1 > r2) std::swap(r1, r2);
    c1 = std::max(c1, 0);
    r1 = std::max(r1, 0);
    c2 = std::min(c2, MaxCols());
    r2 = std::min(r2, MaxRows());
    QString out;
    for (int r = r1; r <= r2; ++r) {
        for (int c = c1; c <= c2; ++c) {
            if (c > c1) out += u'\t';
            const CellStyle& s = model_->style(c, r);
            // Numbers as shown; every other cell by its stored text.
            const bool number = r > 0 && c > 0 && (s.type == kTypeFloat || s.type == kTypeNumber);
            out += clipField(number ? model_->displayText(c, r) : model_->raw(c, r));
        }
        out += QStringLiteral("\r\n");
    }
    QApplication::clipboard()->setText(out);
}

void SpreadGrid::pasteFromClipboard(bool respectLocks)
{
    // Only the user's Ctrl+V respects the locks: that paste is the user's typing.
    const bool byUser = respectLocks;
    const QString text = QApplication::clipboard()->text();
    if (text.isEmpty()) return;
    int c0 = hasSelection_ ? selCol1_ : activeCol_, r0 = hasSelection_ ? selRow1_ : activeRow_;
    if (c0 <= 0) c0 = 1;
    if (r0 <= 0) r0 = 1;
    const std::vector<QStringList> rows = clipRows(text);
    std::vector<std::pair<int, int>> changedCells;
    int lastCol = c0, lastRow = r0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const int r = r0 + static_cast<int>(i);
        if (r > MaxRows()) break;
        const QStringList& fields = rows[i];
        for (int j = 0; j < fields.size(); ++j) {
            const int c = c0 + j;
            if (c > MaxCols()) break;
            if (respectLocks && model_->style(c, r).lock) continue;
            const QString value = model_->normalized(c, r, fields[j]);
            const bool changedByUser = byUser && value != model_->raw(c, r);
            if (changedByUser) changedCells.emplace_back(c, r);
            model_->setRaw(c, r, value);
            if (changedByUser) model_->markUserChanged(c, r);
            lastCol = std::max(lastCol, c);
            lastRow = std::max(lastRow, r);
        }
    }
    model_->notifyChanged(0, 0, -1, -1);
    changed();
    if (!byUser) return;
    // What the user pasted is what the user typed: the window hears of each cell.
    const QPointer<SpreadGrid> alive(this);
    for (const auto& [c, r] : changedCells) {
        emit Change(c, r);
        if (!alive) return;
    }
    emit UserPastes::Instance().pasted(this, c0, r0, lastCol, lastRow);
}

}  // namespace grid
