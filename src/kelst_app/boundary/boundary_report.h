#pragma once
// The report 市町村境界付近の価格調整一覧表: every chosen municipality's boundary
// pairs, eight a page, in 様式1 (prices, change rates, ratios) and 様式2 (site
// conditions), with the sites' details read from the prefecture file.

#include "print/MduPrint_V7.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace boundary {

enum class Layout { Both, First, Second };
enum class Numbering { PerMunicipality, Continuous, None };

struct ReportMunicipality {
    bool ticked = false;
    double number = 0;
    QString name;
};

struct BoundaryPrint {
    std::vector<ReportMunicipality> municipalities;  // the dialog's list, in its order
    Layout layout = Layout::Both;
    Numbering numbering = Numbering::PerMunicipality;
    int useClassOption = 0;   // 0 用途区分, 1 none, 2 課税用途区分 (予備文字)
    bool repeatSame = true;   // a side that repeats the row above prints again
    bool markedOnly = false;  // only the pairs whose 印 is 1
    std::function<void(int done)> progress;
};

// One page of a municipality: its layout (1 or 2) and the pairs on it (0-based,
// first and last).
struct PlannedPage {
    int layout;
    int first;
    int last;
};
// The pairs the job leaves out, as the list of rows left out names them, with why:
// those whose site A (the one each stands for) names no site of its municipality's
// site file (SiteACheck). The print prints every other pair.
std::vector<std::pair<QString, QString>> PairsLeftOutOfPrint(const BoundaryPrint& job);

// The pages of a municipality with that many pairs: groups of eight, with both
// layouts each group's 様式1 page followed by its 様式2 page.
std::vector<PlannedPage> PlanPages(int pairs, Layout layout);

}  // namespace boundary

namespace kl_print {

// Prints the job; a missing form ends it in order with a message.
void PrintBoundaryPriceAdjustmentList(const boundary::BoundaryPrint& job, MduPrint_V7::PrintKind kind);

}  // namespace kl_print
