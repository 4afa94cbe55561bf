// A person's name broken between family and given name: the blanks at the break go,
// every other character of the name stays, a full-width blank at its ends too.

#include "kelst_build_paths.h"
#include "text_fit.h"

#include "platform/report/control.h"
#include "platform/report/form.h"
#include "print/MduPrint_V7.h"

#include <gtest/gtest.h>

namespace name_text_test {

TEST(NameText, BreaksBetweenNamesDroppingOnlyTheBlanksAtTheBreak)
{
    struct Case {
        QString name;
        QStringList lines;  // as drawn; one line where the name has no break
    } cases[] = {
        {QStringLiteral("勅使河原　三郎左衛門"), {QStringLiteral("勅使河原"), QStringLiteral("三郎左衛門")}},
        {QStringLiteral("勅使河原　　三郎左衛門"), {QStringLiteral("勅使河原"), QStringLiteral("三郎左衛門")}},
        {QStringLiteral("勅使河原 　三郎左衛門"), {QStringLiteral("勅使河原"), QStringLiteral("三郎左衛門")}},
        {QStringLiteral("  勅使河原　三郎左衛門  "), {QStringLiteral("勅使河原"), QStringLiteral("三郎左衛門")}},
        // A full-width blank at an end is part of the name, not a break.
        {QStringLiteral("　勅使河原　三郎左衛門"), {QStringLiteral("　勅使河原"), QStringLiteral("三郎左衛門")}},
        {QStringLiteral("勅使河原　三郎左衛門　"), {QStringLiteral("勅使河原"), QStringLiteral("三郎左衛門　")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        auto form = report::Form::load(QStringLiteral(KELST_SOURCE_RESOURCES "/Cor_V8/kl_06.crf"));
        // A column 22 mm wide in a row of 10 mm: two lines set the name larger than one.
        MduPrint_V7::PrintNameText(*form, 25200, 2200, 2200, 2050, 1000, c.name, MduPrint_V7::NameBreak::BetweenNames);
        report::PageSettings settings;
        settings.paper = form->paper();
        settings.orientation = form->orientation();
        const testsupport::PageFit fit = testsupport::CheckPage(*form, settings);
        EXPECT_TRUE(fit.faults.isEmpty()) << fit.faults.join(u'\n').toStdString();
        int seen = 0;
        for (const auto& t : fit.texts) {
            if (!t.text.contains(QStringLiteral("勅使河原"))) continue;
            ++seen;
            EXPECT_FALSE(t.cut);
            EXPECT_EQ(t.lines, c.lines) << t.lines.join(u'/').toStdString();
        }
        EXPECT_EQ(seen, 1);
    }
}

}  // namespace name_text_test
