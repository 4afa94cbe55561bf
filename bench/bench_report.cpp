// A 500-page PDF through the print job (a form of 60 items loaded for every page,
// 40 drawn texts a page) beside the same page content drawn with QPainter on
// QPdfWriter directly.

#include "bench_ratio.h"

#include "common/app_folder.h"
#include "common/runtime_state.h"
#include "print/MduPrint_V7.h"
#include "print/kl_Ctl.h"
#include "platform/ui/message.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

namespace {

constexpr int kPages = 500;
constexpr int kItems = 60;
constexpr int kTexts = 40;

QString itemValue(int page, int i) { return QStringLiteral("東京都千代田区%1-%2").arg(page).arg(i); }
QString drawnText(int page, int i) { return QStringLiteral("１２３,456 円 %1").arg(page * 100 + i); }

struct Fixture {
    QTemporaryDir dir;
    Fixture()
    {
        app::SetFolder(dir.path());
        QJsonArray items, lines;
        for (int i = 0; i < kItems; ++i) {
            const int col = i % 3, row = i / 3;
            items.append(QJsonObject{{"name", QStringLiteral("項目%1").arg(i)}, {"x", 1000 + col * 9000},
                                     {"y", 1500 + row * 900}, {"w", 8500}, {"h", 800},
                                     {"align", col == 2 ? "right" : "left"}});
            lines.append(QJsonObject{{"x1", 500}, {"y1", 1400 + row * 900}, {"x2", 28500}, {"y2", 1400 + row * 900}});
        }
        const QJsonObject form{{"paper", "A4"}, {"orientation", "landscape"}, {"items", items}, {"lines", lines}};
        QDir().mkpath(dir.path() + QStringLiteral("/Cor_V8"));
        QFile f(dir.path() + QStringLiteral("/Cor_V8/bench.crf"));
        f.open(QIODevice::WriteOnly);
        f.write(QJsonDocument(form).toJson());
    }
};

Fixture& fixture()
{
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
            for (int i = 0; i < kItems; ++i)
                form->item(QStringLiteral("項目%1").arg(i))->setValue(itemValue(page, i));
            for (int i = 0; i < kTexts; ++i)
                MduPrint_V7::PrintAlignedText(*form, 0, 1800 + (i / 2) * 900, 14000 + (i % 2) * 14000, 0, 2,
                                              drawnText(page, i));
            MduPrint_V7::NextPage(*form, kind);
        }
        ui::script::answer(ui::vbNo);
        MduPrint_V7::EndPrint(kind);
    }
    state.counters["pages/s"] = benchmark::Counter(double(kPages) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EngineJob)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DirectPainter(benchmark::State& state)
{
    Fixture& fx = fixture();
    for (auto _ : state) {
        QPdfWriter writer(fx.dir.path() + QStringLiteral("/direct.pdf"));
        writer.setResolution(600);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0)));
        QPainter p(&writer);
        QFont f(QStringLiteral("IPAGothic"));
        f.setPixelSize(300);
        for (int page = 1; page <= kPages; ++page) {
            if (page > 1) writer.newPage();
            p.resetTransform();
            p.scale(600 / 2540.0, 600 / 2540.0);
            p.translate(500, 500);
            p.setFont(f);
            p.setPen(QPen(Qt::black, 20));
            const QFontMetrics fm(f);
            for (int i = 0; i < kItems; ++i) {
                const int col = i % 3, row = i / 3;
                if (col == 0) p.drawLine(500, 1400 + row * 900, 28500, 1400 + row * 900);
                const QString v = itemValue(page, i);
                const int x = col == 2 ? 1000 + col * 9000 + 8500 - fm.horizontalAdvance(v) : 1000 + col * 9000;
                p.save();
                p.translate(x, 1500 + row * 900 + 500);
                p.scale(250.0 / 300.0, 1.0);
                p.drawText(0, 0, v);
                p.restore();
            }
            for (int i = 0; i < kTexts; ++i) {
                const QString t = drawnText(page, i);
                p.save();
                p.translate(14000 + (i % 2) * 14000 - fm.horizontalAdvance(t), 1800 + (i / 2) * 900 + 260);
                p.scale(250.0 / 300.0, 1.0);
                p.drawText(0, 0, t);
                p.restore();
            }
        }
        p.end();
    }
    state.counters["pages/s"] = benchmark::Counter(double(kPages) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DirectPainter)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return benchratio::Run(argc, argv, {{"BM_EngineJob", "BM_DirectPainter"}});
}
