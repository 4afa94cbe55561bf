// The spreadsheet grid at the size of a prefecture list: 171 columns by 30,000 rows
// of site-like values (numbers with two decimals in most columns, recurring place
// names in every fourth).
//
// References, each the same work done without our layers:
//   - the fill from a query (ListSqlRecord) against raw SQLite reading the same query
//     by type and keeping every value as the grid keeps it (a REAL as a double, a
//     TEXT as a QString), with the floor beside it: the same typed read keeping
//     nothing. Both timings include freeing what they made: the grid is destroyed
//     inside the timing, the kept values too.
//   - the fills from values (cell by cell, row by row) against keeping the same texts
//     in a plain std::vector<QString>, made and freed inside the timing.
//   - a screen of scrolling at 1366 × 768 against QPainter drawing the same cells'
//     texts and lines into the same image.
// Fitting every column is measured alone (no direct equivalent).
//
// The fill from a query also reports the heap the filled grid holds (the
// allocator's count after the fill less before it) and the grid's own count.

#include "bench_ratio.h"

#include "grid/ClaSpread.h"
#include "grid/ClaSpreadWithDAO.h"
#include "platform/grid/spread_grid.h"
#include "platform/jet/jet.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <malloc.h>
#include <sqlite3.h>

#include <memory>
#include <vector>

namespace {

constexpr int kCols = 171;
constexpr int kRows = 30000;

// One record of a query: numbers in most columns, texts in every fourth.
struct Source {
    std::vector<QString> names;
    Source()
    {
        for (int i = 0; i < 997; ++i) names.push_back(QStringLiteral("中央区本町%1丁目%2番地").arg(i % 9 + 1).arg(i));
    }
    bool isText(int col) const { return col % 4 == 1; }
    double number(int col, int row) const { return (row + 1) * 1000.25 + col; }
    QString value(int col, int row) const
    {
        if (isText(col)) {
            const QString& n = names[(row * 31 + col) % names.size()];
            return QString(n.constData(), n.size());  // a fresh text per cell, as a recordset hands it out
        }
        return QString::number(number(col, row), 'f', 2);
    }
};

// Heap bytes in use, by the allocator's count.
std::size_t heapInUse()
{
    const struct mallinfo2 mi = mallinfo2();
    return mi.uordblks + mi.hblkhd;
}

void shapeColumns(grid::SpreadGrid& g, ClaSpread& cla)
{
    g.SetMaxCols(kCols);
    for (int c = 1; c <= kCols; ++c) {
        if (c % 4 == 1) cla.SetupCellTypeEdit(c, -1, 0, 9999, 6, 1, false);
        else cla.SetupCellTypeNumber(c, -1, 1, "99999999", "0", 2, false, true);
        cla.SetCellText(c, 0, QStringLiteral("項目%1").arg(c));
    }
    g.SetColsFrozen(6);
}

void BM_FillCellByCell(benchmark::State& state)
{
    const Source src;
    for (auto _ : state) {
        grid::SpreadGrid g;
        ClaSpread cla;
        cla.StartObject(&g);
        g.SetReDraw(false);
        shapeColumns(g, cla);
        g.SetMaxRows(kRows);
        for (int r = 1; r <= kRows; ++r)
            for (int c = 1; c <= kCols; ++c) g.SetText(c, r, vb::Variant(src.value(c, r)));
        g.SetReDraw(true);
        benchmark::DoNotOptimize(g.DataRowCnt());
    }
    state.counters["cells"] = double(kCols) * kRows;
}
BENCHMARK(BM_FillCellByCell)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

void BM_FillByRows(benchmark::State& state)
{
    const Source src;
    for (auto _ : state) {
        grid::SpreadGrid g;
        ClaSpread cla;
        cla.StartObject(&g);
        g.SetReDraw(false);
        shapeColumns(g, cla);
        g.SetMaxRows(kRows);
        QStringList row;
        for (int r = 1; r <= kRows; ++r) {
            row.clear();
            for (int c = 1; c <= kCols; ++c) row << src.value(c, r);
            g.SetRowTexts(r, row);
        }
        g.SetReDraw(true);
        benchmark::DoNotOptimize(g.DataRowCnt());
    }
}
BENCHMARK(BM_FillByRows)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// Reference of both fills from values: the same texts kept in a plain vector.
void BM_KeepTextsInVector(benchmark::State& state)
{
    const Source src;
    for (auto _ : state) {
        std::vector<QString> cells;
        cells.reserve(size_t(kCols + 1) * (kRows + 1));
        for (int r = 1; r <= kRows; ++r)
            for (int c = 1; c <= kCols; ++c) cells.push_back(src.value(c, r));
        benchmark::DoNotOptimize(cells.data());
    }
}
BENCHMARK(BM_KeepTextsInVector)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// A database of 171 fields and 30,000 rows, made once and closed; each benchmark
// opens it for itself.
struct QueryData {
    QTemporaryDir dir;
    QString path;
    QString sql;
    QueryData()
    {
        const Source src;
        path = dir.path() + "/bench.MDB";
        jet::DatabasePtr db = jet::CreateDatabase(path);
        jet::TableDef t{"表", {}, {}};
        QStringList aliases;
        for (int c = 1; c <= kCols; ++c) {
            const QString name = QStringLiteral("f%1").arg(c);
            t.Fields.push_back(
                {name, src.isText(c) ? jet::dbText : jet::dbDouble, src.isText(c) ? 60 : 0, true, false, ""});
            aliases << name + QStringLiteral(" AS X02項目%1").arg(c);
        }
        db->CreateTable(t);
        db->BeginTrans();
        auto rs = db->OpenRecordset("表");
        for (int r = 1; r <= kRows; ++r) {
            rs->AddNew();
            for (int c = 1; c <= kCols; ++c) {
                if (src.isText(c)) rs->SetValue(c - 1, vb::Variant(src.value(c, r)));
                else rs->SetValue(c - 1, vb::Variant(src.number(c, r)));
            }
            rs->Update();
        }
        rs->Close();
        db->CommitTrans();
        db->Close();
        sql = QStringLiteral("SELECT ") + aliases.join(", ") + QStringLiteral(" FROM 表");
    }
};

// Fixtures live until main ends them, before the application object goes.
std::unique_ptr<QueryData> gQuery;

QueryData& queryData()
{
    if (!gQuery) gQuery = std::make_unique<QueryData>();
    return *gQuery;
}

void BM_FillFromQuery(benchmark::State& state)
{
    QueryData& data = queryData();
    jet::DatabasePtr db = jet::OpenDatabase(data.path);
    double gridBytes = 0, ownBytes = 0;
    for (auto _ : state) {
        const std::size_t before = heapInUse();
        auto g = std::make_unique<grid::SpreadGrid>();
        ClaSpreadWithDAO dao;
        dao.Spread = g.get();
        dao.obDB = db.get();
        const int rows = dao.ListSqlRecord(data.sql, false);
        if (rows != kRows) state.SkipWithError("query did not fill every row");
        state.PauseTiming();
        gridBytes = double(heapInUse() - before);
        ownBytes = double(g->model()->cellBytes());
        state.ResumeTiming();
        g.reset();
    }
    state.counters["grid_MB"] = gridBytes / 1e6;
    state.counters["cells_MB"] = ownBytes / 1e6;
    state.counters["bytes_per_cell"] = gridBytes / (double(kCols) * kRows);
}
BENCHMARK(BM_FillFromQuery)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// Raw SQLite reading the same query by type: a REAL as a double, a TEXT as a QString.
// Keep: whether every value is kept (the reference of the fill, which keeps them
// all) or dropped at once (the floor of any read).
template <bool Keep>
void readQueryRawTyped(benchmark::State& state)
{
    QueryData& data = queryData();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(data.path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        state.SkipWithError("cannot open the database");
        sqlite3_close(db);
        return;
    }
    const QByteArray sql = data.sql.toUtf8();
    // A kept cell: its number, or its text.
    struct Cell {
        double number = 0;
        QString text;
    };
    for (auto _ : state) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &s, nullptr);
        const int n = sqlite3_column_count(s);
        std::vector<std::vector<Cell>> rows;
        std::vector<Cell> row(static_cast<size_t>(n));
        double sum = 0;
        int count = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            ++count;
            for (int k = 0; k < n; ++k) {
                Cell& c = row[size_t(k)];
                switch (sqlite3_column_type(s, k)) {
                case SQLITE_FLOAT:
                case SQLITE_INTEGER: c.number = sqlite3_column_double(s, k); break;
                case SQLITE_TEXT:
                    c.text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, k)),
                                               sqlite3_column_bytes(s, k));
                    break;
                default: c.text.clear();
                }
                if constexpr (!Keep) sum += c.number + double(c.text.size());
            }
            if constexpr (Keep) rows.push_back(row);
        }
        sqlite3_finalize(s);
        if (count != kRows) state.SkipWithError("query did not give every row");
        benchmark::DoNotOptimize(rows.data());
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_close(db);
}

// Reference of the fill: every value kept.
void BM_ReadQueryRawTypedKept(benchmark::State& state) { readQueryRawTyped<true>(state); }
BENCHMARK(BM_ReadQueryRawTypedKept)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// The floor: the same typed read, nothing kept.
void BM_ReadQueryRawTypedFloor(benchmark::State& state) { readQueryRawTyped<false>(state); }
BENCHMARK(BM_ReadQueryRawTypedFloor)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// The query read through the database layer alone, as the fill reads it, to tell
// the layer's share of the fill from the grid's.
void BM_ReadQueryThroughLayer(benchmark::State& state)
{
    QueryData& data = queryData();
    jet::DatabasePtr db = jet::OpenDatabase(data.path);
    for (auto _ : state) {
        auto rs = db->OpenRecordset(data.sql, jet::dbOpenForwardOnly);
        while (!rs->IsEOF()) {
            benchmark::DoNotOptimize(rs->Values().data());
            rs->MoveNext();
        }
    }
}
BENCHMARK(BM_ReadQueryThroughLayer)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// A filled grid of 1366 × 768; each iteration shows the next screen.
struct Filled {
    std::unique_ptr<grid::SpreadGrid> g = std::make_unique<grid::SpreadGrid>();
    ClaSpread cla;
    Filled()
    {
        const Source src;
        cla.StartObject(g.get());
        g->SetReDraw(false);
        shapeColumns(*g, cla);
        g->SetMaxRows(kRows);
        for (int r = 1; r <= kRows; ++r)
            for (int c = 1; c <= kCols; ++c) g->SetText(c, r, vb::Variant(src.value(c, r)));
        g->SetReDraw(true);
        g->resize(1366, 768);
        g->show();
    }
    // Rows one screen shows.
    int page() const
    {
        int rows = 0;
        for (int r = g->TopRow(); r <= kRows && g->cellRect(1, r).isValid(); ++r) ++rows;
        return std::max(rows, 1);
    }
};

std::unique_ptr<Filled> gFilled;

Filled& filled()
{
    if (!gFilled) gFilled = std::make_unique<Filled>();
    return *gFilled;
}

void BM_ScrollScreenDown(benchmark::State& state)
{
    Filled& f = filled();
    grid::SpreadGrid& g = *f.g;
    g.SetTopRow(1);
    g.SetLeftCol(7);
    QImage image(g.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    const int page = f.page();
    int top = 1;
    for (auto _ : state) {
        top += page;
        if (top > kRows - page) top = 1;
        g.SetTopRow(top);
        g.viewport()->render(&image);
    }
    state.counters["rows_per_screen"] = page;
}
BENCHMARK(BM_ScrollScreenDown)->Unit(benchmark::kMillisecond)->Iterations(kRows / 40);

void BM_ScrollScreenRight(benchmark::State& state)
{
    grid::SpreadGrid& g = *filled().g;
    g.SetTopRow(kRows / 2);
    QImage image(g.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    int left = 7;
    for (auto _ : state) {
        left += 10;
        if (left > kCols - 10) left = 7;
        g.SetLeftCol(left);
        g.viewport()->render(&image);
    }
}
BENCHMARK(BM_ScrollScreenRight)->Unit(benchmark::kMillisecond)->Iterations(200);

// Reference of a screen: QPainter drawing the cells the grid shows (the same
// rectangles, texts as the grid shows them, lines around each) into the same image.
void BM_PaintScreenDirectly(benchmark::State& state)
{
    Filled& f = filled();
    grid::SpreadGrid& g = *f.g;
    g.SetTopRow(1);
    g.SetLeftCol(7);
    QImage image(g.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    struct Cell {
        QRect rect;
        int col, row;
    };
    std::vector<Cell> cells;
    for (int r = 0; r <= kRows; ++r) {
        if (r > 0 && !g.cellRect(1, r).isValid()) break;
        for (int c = 0; c <= kCols; ++c) {
            const QRect rect = g.cellRect(c, r);
            if (rect.isValid()) cells.push_back({rect, c, r});
        }
    }
    // The texts of a few screens, made before the timing: the reference only paints.
    const int page = f.page();
    constexpr int kScreens = 16;
    std::vector<std::vector<QString>> texts(kScreens);
    for (int s = 0; s < kScreens; ++s)
        for (const Cell& cell : cells) {
            const int row = cell.row == 0 ? 0 : cell.row + s * page;
            g.SetCol(cell.col);
            g.SetRow(row);
            texts[size_t(s)].push_back(g.Text());
        }
    int screen = 0;
    for (auto _ : state) {
        QPainter p(&image);
        p.setFont(g.font());
        p.fillRect(image.rect(), Qt::white);
        const std::vector<QString>& t = texts[size_t(screen)];
        for (size_t i = 0; i < cells.size(); ++i) {
            const QRect& rect = cells[i].rect;
            if (cells[i].row == 0 || cells[i].col == 0) p.fillRect(rect, QColor(240, 240, 240));
            p.setPen(QColor(192, 192, 192));
            p.drawLine(rect.topRight(), rect.bottomRight());
            p.drawLine(rect.bottomLeft(), rect.bottomRight());
            p.setPen(Qt::black);
            p.drawText(rect.adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignRight | Qt::TextSingleLine, t[i]);
        }
        p.end();
        screen = (screen + 1) % kScreens;
    }
}
BENCHMARK(BM_PaintScreenDirectly)->Unit(benchmark::kMillisecond)->Iterations(kRows / 40);

// Fitting every column to its widest text over all rows (measured alone).
void BM_FitAllColumns(benchmark::State& state)
{
    grid::SpreadGrid& g = *filled().g;
    ClaSpreadWithDAO dao;
    dao.Spread = &g;
    for (auto _ : state) dao.ColWidthOptimaize(0);
}
BENCHMARK(BM_FitAllColumns)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rc = benchratio::Run(argc, argv,
                                   {{"BM_FillFromQuery", "BM_ReadQueryRawTypedKept"},
                                    {"BM_FillFromQuery", "BM_ReadQueryRawTypedFloor"},
                                    {"BM_ReadQueryThroughLayer", "BM_ReadQueryRawTypedFloor"},
                                    {"BM_FillCellByCell", "BM_KeepTextsInVector"},
                                    {"BM_FillByRows", "BM_KeepTextsInVector"},
                                    {"BM_ScrollScreenDown", "BM_PaintScreenDirectly"},
                                    {"BM_ScrollScreenRight", "BM_PaintScreenDirectly"}});
    // The grid and the database go before the application does; the temporary
    // folder goes with its owner.
    gFilled.reset();
    gQuery.reset();
    return rc;
}
