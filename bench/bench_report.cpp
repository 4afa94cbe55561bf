// A 500-page PDF through the print job (a form of 60 items and 20 rules loaded for
// every page, 40 drawn texts a page) beside the same page content drawn with QPainter
// on QPdfWriter directly: the same rules with the same pen, the same texts in the same
// font at the same places, each line of text in one call, so that both files hold the
// same drawing (their sizes are printed to show it).

#include "bench_ratio.h"

#include "common/app_folder.h"
#include "common/runtime_state.h"
#include "platform/ui/message.h"
#include "print/MduPrint_V7.h"
#include "print/kl_Ctl.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Two benchmarks write a PDF each into one temporary folder, engine.pdf by way of the form and
// print calls and direct.pdf by QPainter alone. The fixture builds that folder and the form file
// in it on first use, and both sides take their strings from the same two functions. The
// coordinates are written out separately on each side, in 0.01 mm, so a change to the form or to
// the print calls has to be made in the painter code as well. After the runs main compares the
// sizes of the two files, which still exist because the folder lasts until the program exits.
constexpr int kPages = 500;
constexpr int kItems = 60;
constexpr int kTexts = 40;

QString itemValue(int page, int i) { return QStringLiteral("東京都千代田区%1-%2").arg(page).arg(i); }
// With fewer than 100 texts a page the numbers never repeat: page 1 starts at 100, page 500 ends
// at 50039.
QString drawnText(int page, int i) { return QStringLiteral("１２３,456 円 %1").arg(page * 100 + i); }

struct Fixture {
    QTemporaryDir dir;
    Fixture()
    {
        app::SetFolder(dir.path());
        QJsonArray items, lines;
        for (int i = 0; i < kItems; ++i) {
            // Three columns filled row by row: item 59 is column 2, row 19, so its box starts at x
            // 19000, y 18600.
            const int col = i % 3, row = i / 3;
            items.append(QJsonObject{{"name", QStringLiteral("項目%1").arg(i)},
                                     {"x", 1000 + col * 9000},
                                     {"y", 1500 + row * 900},
                                     {"w", 8500},
                                     {"h", 800},
                                     {"align", col == 2 ? "right" : "left"}});
            // One rule a row, 100 above its boxes, so 60 items give 20 rules; the painter's loop
            // over kItems / 3 counts on this.
            if (col == 0)
                lines.append(
                    QJsonObject{{"x1", 500}, {"y1", 1400 + row * 900}, {"x2", 28500}, {"y2", 1400 + row * 900}});
        }
        const QJsonObject form{{"paper", "A4"}, {"orientation", "landscape"}, {"items", items}, {"lines", lines}};
        QDir().mkpath(dir.path() + QStringLiteral("/Cor_V8"));
        // Closed, and so flushed, when the constructor returns, before a page can load the form
        // under the name "bench".
        QFile f(dir.path() + QStringLiteral("/Cor_V8/bench.crf"));
        f.open(QIODevice::WriteOnly);
        f.write(QJsonDocument(form).toJson());
    }
};

Fixture& fixture()
{
    // Built on the first call and shared by both benchmarks and main; its folder is removed only
    // at program exit.
    static Fixture f;
    return f;
}

void BM_EngineJob(benchmark::State& state)
{
    Fixture& fx = fixture();
    ui::script::enable(true);
    const MduPrint_V7::PrintKind kind = MduPrint_V7::kPdf;
    for (auto _ : state) {
        kelst::State().PdfOutputPath = fx.dir.path() + QStringLiteral("/engine.pdf");
        MduPrint_V7::BeginPrint(kind);
        for (int page = 1; page <= kPages; ++page) {
            auto form = MduPrint_V7::LoadPageForm(QStringLiteral("bench"), kind);
            MduPrint_V7::SetupPage(kl_Ctl::Load().CrDraw1, *form, QStringLiteral("A4"), QStringLiteral("横"), 500, 500,
                                   0, true, kind, 100);
            QString font;
            MduPrint_V7::SetFont(*form, 250, 300, font);
            // The names must be spelled as the fixture wrote them into the form.
            for (int i = 0; i < kItems; ++i) form->item(QStringLiteral("項目%1").arg(i))->setValue(itemValue(page, i));
            for (int i = 0; i < kTexts; ++i)
                MduPrint_V7::PrintAlignedText(*form, 0, 1800 + (i / 2) * 900, 14000 + (i % 2) * 14000, 0, 2,
                                              drawnText(page, i));
            MduPrint_V7::NextPage(*form, kind);
        }
        // Given ahead of the call, since no user is there to answer a box that comes up during
        // EndPrint.
        ui::script::answer(ui::vbNo);
        MduPrint_V7::EndPrint(kind);
    }
    // The pages of all iterations, 500 * 3 = 1500, which the library divides by the CPU time, as
    // real time is not asked for.
    state.counters["pages/s"] = benchmark::Counter(double(kPages) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EngineJob)->Unit(benchmark::kMillisecond)->Iterations(3);

// Width of a line in 0.01 mm as the forms set it: 250 a full-width character, 125 a
// half-width one (ASCII and half-width katakana).
int lineWidth(const QString& s)
{
    // "東京都千代田区1-2" has 7 full-width and 3 half-width characters: 7 * 250 + 3 * 125 = 2125.
    int w = 0;
    for (QChar c : s) w += (c.unicode() < 0x80 || (c.unicode() >= 0xFF61 && c.unicode() <= 0xFF9F)) ? 125 : 250;
    return w;
}

void BM_DirectPainter(benchmark::State& state)
{
    Fixture& fx = fixture();
    for (auto _ : state) {
        QPdfWriter writer(fx.dir.path() + QStringLiteral("/direct.pdf"));
        writer.setResolution(600);
        writer.setCreator(QStringLiteral("kelst"));
        // Without margins the painter's origin is the corner of the paper, so the shift by 500
        // below is the whole offset.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0),
                                         QPageLayout::Millimeter));
        QPainter p(&writer);
        QFont f(QStringLiteral("IPAGothic"));
        f.setPixelSize(300);
        f.setHintingPreference(QFont::PreferNoHinting);
        f.setKerning(false);
        QFont unit = f;
        // Metrics are taken at 1000 pixels and used only as a proportion, which keeps rounding at
        // the small size out of the baseline.
        unit.setPixelSize(1000);
        const QFontMetricsF fm(unit);
        // Shares the 300 of text height between ascent and descent, giving the distance from the
        // top of a line to its baseline.
        const double ascent = 300 * fm.ascent() / (fm.ascent() + fm.descent());
        QPen rule(Qt::black);
        rule.setWidthF(20);
        rule.setCapStyle(Qt::FlatCap);
        rule.setJoinStyle(Qt::MiterJoin);
        auto text = [&](const QTransform& base, double x, double baseline, const QString& t) {
            // Each text starts again from the page's transform, so the shift and squeeze of one do
            // not carry over to the next.
            QTransform m = base;
            m.translate(x, baseline);
            // Narrows the 300-high font to 250 a full-width character, the width lineWidth counts
            // with; right-aligned texts would miss their edge without it.
            m.scale(250.0 / 300.0, 1.0);
            p.setTransform(m);
            p.drawText(QPointF(0, 0), t);
        };
        for (int page = 1; page <= kPages; ++page) {
            if (page > 1) writer.newPage();
            p.resetTransform();
            // From here one unit is 0.01 mm: 2540 of them make an inch, which is 600 dots at the
            // resolution set above.
            p.scale(600 / 2540.0, 600 / 2540.0);
            p.translate(500, 500);
            const QTransform base = p.transform();
            p.setPen(rule);
            for (int row = 0; row < kItems / 3; ++row)
                p.drawLine(QPointF(500, 1400 + row * 900), QPointF(28500, 1400 + row * 900));
            p.setPen(Qt::black);
            p.setFont(f);
            for (int i = 0; i < kItems; ++i) {
                const int col = i % 3, row = i / 3;
                const QString v = itemValue(page, i);
                // Right-aligned in the third column: a value 2125 wide starts at 19000 + 8500 -
                // 2125 = 25375.
                const int x = col == 2 ? 1000 + col * 9000 + 8500 - lineWidth(v) : 1000 + col * 9000;
                text(base, x, 1500 + row * 900 + 250 + ascent, v);
            }
            for (int i = 0; i < kTexts; ++i) {
                const QString t = drawnText(page, i);
                // Ends at x 14000 or 28000, the positions given to PrintAlignedText.
                text(base, 14000 + (i % 2) * 14000 - lineWidth(t), 1800 + (i / 2) * 900 + ascent, t);
            }
            p.setTransform(base);
        }
        // Finishes the document inside the timed loop, so completing the file counts towards the
        // reference.
        p.end();
    }
    state.counters["pages/s"] = benchmark::Counter(double(kPages) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DirectPainter)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    // Must precede QApplication, which picks its platform on construction; a value already set is
    // kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Bare function names match here: the reporter adds only arguments to its keys, and the fixed
    // iteration count is not one.
    const int rc = benchratio::Run(argc, argv, {{"BM_EngineJob", "BM_DirectPainter"}});
    // The two files should hold the same drawing: their sizes within a few percent.
    const QString dir = fixture().dir.path();
    const qint64 engine = QFileInfo(dir + QStringLiteral("/engine.pdf")).size();
    const qint64 direct = QFileInfo(dir + QStringLiteral("/direct.pdf")).size();
    // A file that was not written has size 0, so a run filtered to one benchmark prints no
    // comparison.
    if (engine > 0 && direct > 0)
        std::printf("PDF size: program %lld bytes, reference %lld bytes, ratio %.3f\n", static_cast<long long>(engine),
                    static_cast<long long>(direct), double(engine) / double(direct));
    return rc;
}
