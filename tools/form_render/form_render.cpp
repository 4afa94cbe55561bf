// Renders a report form with every item showing its own name, to <out>.pdf and
// <out>.png, so that a form can be looked at while it is drawn.
//
//   form_render <form.crf> <out> [left top]   offsets in 0.01 mm, 500 500 by default

#include "platform/report/form.h"
#include "platform/report/render.h"
#include "platform/vb/error.h"

#include <QGuiApplication>
#include <QImage>

#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 && args.size() != 5) {
        std::fprintf(stderr, "usage: form_render <form.crf> <out> [left top]\n");
        return 2;
    }
    try {
        auto form = report::Form::load(args[1]);
        const double left = args.size() == 5 ? args[3].toDouble() : 500;
        const double top = args.size() == 5 ? args[4].toDouble() : 500;
        form->setOffsets(left, top);
        report::fillWithNames(*form);
        report::renderPdf(*form, args[2] + QStringLiteral(".pdf"));
        if (!report::renderImage(*form, 6.0).save(args[2] + QStringLiteral(".png"))) {
            std::fprintf(stderr, "cannot write %s.png\n", qPrintable(args[2]));
            return 1;
        }
    } catch (const vb::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.description()));
        return 1;
    }
    return 0;
}
