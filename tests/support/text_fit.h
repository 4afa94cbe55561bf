#pragma once
// Checks a printed page as a reader would: every text inside its box and the paper,
// no text over another, none set below the floor of the engine's fitting.

#include "platform/report/control.h"
#include "platform/report/form.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace testsupport {

// What the engine did to one text of a page while it was painted.
struct FittedText {
    QString text;       // the text as given
    QStringList lines;  // as drawn
    int heightPercent = 100, widthPercent = 100;
    int minHeight = 0, minWidth = 0;  // 0.01 mm
    bool cut = false, fixed = false;
};

// Paints the page and returns, for every text on it, what was done to it; faults
// get one line each: a text out of its box or the paper, over another text, or set
// below the floor. mayBeCut says which texts may lose their end to "…" (by default
// none: a fixed text of the form never may); none may keep nothing but "…".
struct PageFit {
    std::vector<FittedText> texts;
    QStringList faults;
};
// mayMeet says which two texts may share their place (alternatives a report fills
// one of); by default none may.
PageFit CheckPage(const report::Form& form, const report::PageSettings& settings,
                  const std::function<bool(const QString& text)>& mayBeCut = {},
                  const std::function<bool(const report::TextBox& a, const report::TextBox& b)>& mayMeet = {});

}  // namespace testsupport
