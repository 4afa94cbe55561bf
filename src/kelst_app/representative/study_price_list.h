#pragma once
// The study-object price list (検討対象価格一覧表) of one municipality: every site
// with review rows, each review row a line of ten a page, the site's data on its
// first line and at the top of every page; published-price and neighbour-site rows
// get the referenced site's location, road and zoning from the two row printers.

#include "pricelist/appraisal_price_list.h"
#include "pricelist/price_list_pages.h"
#include "print/MduPrint_V7.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace report {
class Form;
}

namespace representative {

struct StudyListRequest {
    QString reportKey = QStringLiteral("kl_prn_03");
    int style = 6;  // 6 every review row, 7 the sites with an "(外)標準宅地" row
    double municipalityNumber = 0;
    QString municipalityName;
    bool typedTitle = false;  // "下記タイトルで印刷する"
    QString title;            // the typed title
    pricelist::UseClassColumn useClass = pricelist::UseClassColumn::Print;
    QString rowKindFilter;  // a further condition on 主テーブル.行種別; "" for none
    // The dialog of marked sites prints only these; empty: every site.
    std::vector<kelst::SiteKey> onlySites;
};

// One review row as the list keeps it.
struct StudyEntry {
    kelst::SiteKey key;
    double line = 0;  // 行番号
    QString kind;     // 行種別
};

// Style 7 keeps the runs of one site that hold an "(外)標準宅地" row (trailing blanks
// ignored); style 6 keeps every entry.
std::vector<StudyEntry> KeptEntries(const std::vector<StudyEntry>& entries, int style);

// The item "種別" of a line for a kind: "内宅地", "外宅地", "相路", else the kind.
QString StudyKindLabel(const QString& kind);

// Prints the list; the first and last page are clamped in place. No title file: no
// output and no message. Nothing to print: "印刷対象データが有りません！" and no job.
kl_print::PriceListOutcome PrintStudyPriceList(const kl_print::PriceListCaller& caller, const StudyListRequest& request,
                                               std::int16_t& firstPage, std::int16_t& lastPage,
                                               MduPrint_V7::PrintKind kind);

// The published record of a "公示地" (1 January of the year) or "基準地" (1 July)
// row, drawn into line k whose slot starts at y: location item "対所"k, road and
// zoning lines. Any other kind, a missing file or no record draws nothing.
void PrintPublishedPriceRow(report::Form& form, double year, const QString& kind, double prefectureCode,
                            double municipalityCode, const QString& number, double number1, double number2, int k,
                            double y);

// The neighbouring standard site of a "(内)標準宅地" or "(外)標準宅地" row, from its
// municipality's site records, drawn in the same places.
void PrintNeighbourSiteRow(report::Form& form, double prefectureCode, double municipalityNumber,
                           const QString& municipality, const QString& number, double number1, double number2, int k,
                           double y);

}  // namespace representative
