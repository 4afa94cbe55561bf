// The spreadsheet grid at the size of the largest list: 171 columns by 30,000
// rows. Fill from rows of values as a query delivers them (typed columns, one text
// per cell, as the query grid writes them), and scroll it screen by screen with the
// picture drawn offscreen.

#include "grid/ClaSpread.h"
#include "grid/ClaSpreadWithDAO.h"
#include "platform/jet/jet.h"
#include "platform/grid/spread_grid.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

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
    QString value(int col, int row) const
    {
        if (col % 4 == 1) {
            const QString& n = names[(row * 31 + col) % names.size()];
            return QString(n.constData(), n.size());  // a fresh text per cell, as a recordset hands it out
        }
        return QString::number((row + 1) * 1000.25 + col, 'f', 2);
    }
};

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
        auto owned = std::make_unique<grid::SpreadGrid>();
        grid::SpreadGrid& g = *owned;
        ClaSpread cla;
        cla.StartObject(&g);
        g.SetReDraw(false);
        shapeColumns(g, cla);
        g.SetMaxRows(kRows);
        for (int r = 1; r <= kRows; ++r)
            for (int c = 1; c <= kCols; ++c) g.SetText(c, r, vb::Variant(src.value(c, r)));
        g.SetReDraw(true);
        benchmark::DoNotOptimize(g.DataRowCnt());
        // The grid's destruction is not part of the fill.
        state.PauseTiming();
        owned.reset();
        state.ResumeTiming();
    }
    state.counters["cells"] = double(kCols) * kRows;
}
BENCHMARK(BM_FillCellByCell)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FillByRows(benchmark::State& state)
{
    const Source src;
    for (auto _ : state) {
        auto owned = std::make_unique<grid::SpreadGrid>();
        grid::SpreadGrid& g = *owned;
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
        state.PauseTiming();
        owned.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FillByRows)->Unit(benchmark::kMillisecond)->Iterations(3);

// A database of 171 fields and 30,000 rows, made once; the fill is timed.
struct QueryData {
    QTemporaryDir dir;
    jet::DatabasePtr db;
    QString sql;
    QueryData()
    {
        const Source src;
        db = jet::CreateDatabase(dir.path() + "/bench.MDB");
        jet::TableDef t{"表", {}, {}};
        QStringList names, aliases;
        for (int c = 1; c <= kCols; ++c) {
            const QString name = QStringLiteral("f%1").arg(c);
            t.Fields.push_back({name, c % 4 == 1 ? jet::dbText : jet::dbDouble, c % 4 == 1 ? 60 : 0, true, false, ""});
            names << name;
            aliases << name + QStringLiteral(" AS X02項目%1").arg(c);
        }
        db->CreateTable(t);
        db->BeginTrans();
        auto rs = db->OpenRecordset("表");
        for (int r = 1; r <= kRows; ++r) {
            rs->AddNew();
            for (int c = 1; c <= kCols; ++c) {
                if (c % 4 == 1) rs->SetValue(c - 1, vb::Variant(src.value(c, r)));
                else rs->SetValue(c - 1, vb::Variant((r + 1) * 1000.25 + c));
            }
            rs->Update();
        }
        rs->Close();
        db->CommitTrans();
        sql = QStringLiteral("SELECT ") + aliases.join(", ") + QStringLiteral(" FROM 表");
    }
};

QueryData& queryData()
{
    static QueryData data;
    return data;
}

void BM_FillFromQuery(benchmark::State& state)
{
    QueryData& data = queryData();
    for (auto _ : state) {
        auto owned = std::make_unique<grid::SpreadGrid>();
        ClaSpreadWithDAO dao;
        dao.Spread = owned.get();
        dao.obDB = data.db.get();
        const int rows = dao.ListSqlRecord(data.sql, false);
        if (rows != kRows) state.SkipWithError("query did not fill every row");
        state.PauseTiming();
        owned.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FillFromQuery)->Unit(benchmark::kMillisecond)->Iterations(3);

// The query alone, read as the fill reads it (count, then every value), to tell the
// database's share of the fill from the grid's.
void BM_ReadQueryOnly(benchmark::State& state)
{
    QueryData& data = queryData();
    for (auto _ : state) {
        auto rs = data.db->OpenRecordset(data.sql);
        rs->MoveLast();
        benchmark::DoNotOptimize(rs->RecordCount());
        rs->MoveFirst();
        const int n = rs->FieldCount();
        while (!rs->IsEOF()) {
            for (int k = 0; k < n; ++k) benchmark::DoNotOptimize(rs->Value(k));
            rs->MoveNext();
        }
    }
}
BENCHMARK(BM_ReadQueryOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

// A filled grid on a 1280 × 800 window; each iteration shows the next screen.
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
        g->resize(1280, 800);
        g->show();
    }
};

Filled& filled()
{
    static Filled f;
    return f;
}

void BM_ScrollScreenDown(benchmark::State& state)
{
    grid::SpreadGrid& g = *filled().g;
    QImage image(g.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    const int page = 40;
    int top = 1, screens = 0;
    for (auto _ : state) {
        top += page;
        if (top > kRows - page) top = 1;
        g.SetTopRow(top);
        g.viewport()->render(&image);
        ++screens;
    }
    state.counters["screens"] = screens;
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

// Fitting every column to its widest text over all rows.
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
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
