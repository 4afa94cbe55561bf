#include "platform/outside_headers.h"

#include "neighbour/price_list.h"

#include "neighbour/side_tables.h"
#include "platform/report/form.h"
#include "platform/vb/conversion.h"
#include "print/MduPrint_V7.h"
#include "print/PRINT_V7.h"
#include "print/cell_text.h"
#include "print/kl_print.h"

#include <algorithm>

namespace neighbour {

PriceListLayout LayoutFor(bool twoPrices, bool portrait)
{
    // The portrait table spans 200 mm of the 210 mm paper: it is set 5 mm in, so that no
    // printer cuts its left rule off.
    if (twoPrices && portrait) return {QStringLiteral("kl_OPT3_2_1"), QStringLiteral("縦"), 500, 25, 3600, 1000, 0};
    if (twoPrices) return {QStringLiteral("kl_OPT3_2"), QStringLiteral("横"), 500, 20, 4800, 700, 1};
    return {QStringLiteral("kl_OPT3"), QStringLiteral("横"), 500, 20, 4800, 700, 2};
}

std::pair<int, int> PageRange(int sites, int rowsPerPage, double start, double end)
{
    const int pages = (sites - 1) / rowsPerPage + 1;
    int s = static_cast<int>(start);
    int e = static_cast<int>(end);
    if (s < 1) s = 1;
    if (e < 1) e = pages;
    if (e > pages) e = pages;
    if (s > e) s = e;
    return {s, e};
}

QString PriceListYearTitle(const QString& eraText, const PriceListLayout& layout)
{
    return eraText + (layout.kind == 0 ? QStringLiteral("年1月1日") : QStringLiteral("年１月１日"));
}

void PrintPriceListRow(report::Form& form, const PriceListLayout& l, int slot, int running,
                       const std::array<vb::Variant, 15>& cells, bool printVolume)
{
    const int y = l.firstY + l.pitch * (slot - 1);
    const bool portrait = l.kind == 0;
    // x positions by layout: portrait two-price, landscape two-price, standard price.
    auto pick = [&](int a, int b, int c) { return l.kind == 0 ? a : l.kind == 1 ? b : c; };
    const int dy = portrait ? 350 : 200;
    QString font;
    auto number = [](const vb::Variant& v, const char16_t* pattern) {
        QString f = QString::fromUtf16(pattern);
        return PRINT_V7::FormatNumber(vb::Variant(CellNumber(v)), f);
    };
    MduPrint_V7::SetFont(form, 320, 320, font);
    MduPrint_V7::PrintAlignedText(form, 0, y + dy, pick(3800, 3200, 4100), 0, 2,
                                  number(vb::Variant(static_cast<double>(running)), u"####"));
    MduPrint_V7::PrintAlignedText(form, 0, y + dy, pick(4600, 4800, 5700), 0, 2, number(cells[2], u"####"));
    double n1 = CellNumber(cells[4]), n2 = CellNumber(cells[5]);
    const MduPrint_V7::CellText site = kl_print::SiteNumberText(cells[3].toText(), n1, n2);
    const QString& siteName = site.text;
    const QString& siteNumber = site.end;
    const int siteLeft = pick(5100, 5300, 6200);
    const int siteWidth = pick(8600, 9200, 10100) - 100 - siteLeft;  // to 1 mm before the rule of 所在
    if (siteName.isEmpty()) {
        MduPrint_V7::PrintAlignedText(form, siteLeft, y + dy, 3500, 0, 1, siteNumber);
    } else if (!site.endOnOwnLine) {
        // A text alone on its line while that holds it; a longer one takes the row's lines,
        // smaller as needed, before any of it is cut: never one line of small letters.
        MduPrint_V7::PrintStackedTexts(form, {siteLeft, siteWidth, y + 30, l.pitch - 60},
                                       {{{siteName, {}}, y + dy, 320, 320, {}}}, MduPrint_V7::OneLine::Smaller);
    } else {
        // The text and its number on lines of their own, so that a text ending in a digit
        // never runs on into the number ("天満－１２" and "2－999999" are not read as
        // one) and 12－3 is never lost to the text before it; a text its line cannot hold
        // takes the row's further lines, smaller as needed, before any of it is cut.
        MduPrint_V7::SetFont(form, 280, 280, font);
        MduPrint_V7::PrintStackedTexts(form, {siteLeft, siteWidth, y + 30, l.pitch - 60},
                                       {{{siteName, {}}, y + (portrait ? 150 : 60), 280, 280, {}},
                                        {{siteNumber, {}}, y + (portrait ? 550 : 370), 280, 280, {}}},
                                       MduPrint_V7::OneLine::Smaller);
        MduPrint_V7::SetFont(form, 320, 320, font);
    }
    if (portrait) {
        if (report::Item* item = form.item(QStringLiteral("所在地") + QString::number(slot)))
            item->setValue(cells[6].toText());
    } else {
        // A long address breaks onto the lines the 7 mm row holds; its column ends
        // 100 before the rule of 用途.
        MduPrint_V7::PrintColumnText(form, pick(0, 9300, 10200), y + dy, 8200, y + 50, l.pitch - 100,
                                     cells[6].toText());
    }
    MduPrint_V7::PrintAlignedText(form, pick(13700, 17700, 18600), y + dy, pick(1500, 3500, 3500), 0, 1,
                                  cells[7].toText());
    if (portrait) {
        // The price column runs from 15250 to 16700: the two prices end 100 before its
        // right rule in narrower figures, so that "1,234,000" stays clear of its left rule.
        MduPrint_V7::SetFont(form, 270, 320, font);
        MduPrint_V7::PrintAlignedText(form, 0, y + 100, 16600, 0, 2, number(cells[8], u"###,###,###"));
        MduPrint_V7::PrintAlignedText(form, 0, y + 600, 16600, 0, 2, number(cells[9], u"###,###,###"));
    } else {
        MduPrint_V7::SetFont(form, 400, 400, font);
        MduPrint_V7::PrintAlignedText(form, 0, y + 200, l.kind == 1 ? 21300 : 23500, 0, 2,
                                      number(cells[8], u"###,###,###"));
        if (l.kind == 1) MduPrint_V7::PrintAlignedText(form, 0, y + 200, 24400, 0, 2, number(cells[9], u"###,###,###"));
    }
    MduPrint_V7::SetFont(form, 320, 320, font);
    // The appraiser's name ends 100 before the rule of 分冊 and breaks onto a second
    // line of its row rather than losing its end.
    const int nameLeft = pick(16900, 25000, 24500);
    MduPrint_V7::PrintNameText(form, nameLeft, y + dy, pick(19150, 27300, 26900) - 100 - nameLeft, y + 50,
                               l.pitch - 100, cells[10].toText(), MduPrint_V7::NameBreak::BetweenNames);
    if (printVolume)
        MduPrint_V7::PrintAlignedText(form, 0, y + dy, pick(19800, 28000, 27600), 0, 2, number(cells[11], u"####"));
}

}  // namespace neighbour
