// Every style of the appraisal price list, list and site pages, printed with the
// longest values a site takes: each text in its box and on the paper, none over
// another, none set below the floor; only the opinion and study lines may end in "…".

#include "pricelist_fixture.h"
#include "text_fit.h"

#include "pricelist/appraisal_price_list.h"
#include "platform/report/render.h"
#include "print/kl_print.h"

#include <gtest/gtest.h>

namespace price_list_fit_test {

using namespace pricelistfixture;

const QString kName = QStringLiteral("東牟婁郡那智勝浦町");
const QString kNumber = QStringLiteral("那智勝浦町天満－１２");
const QString kLocation = QStringLiteral("那智勝浦町大字天満字下地蔵ケ谷１２３４番地の５６ほか３筆");
const QString kOpinion = QStringLiteral(
    "当該地域は幹線道路の背後に位置する戸建住宅を中心とした住宅地域であり、最寄駅まで約１，２００ｍ、"
    "標準的な画地の規模は１６５㎡程度である。近年は区画整理の進捗により街路条件が改善し、"
    "地価は緩やかな上昇傾向にある。前年の価格１２３，４５６円に対し、周辺の取引事例及び公示地の動向を"
    "勘案して標準価格を査定した。なお、第一種中高層住居専用地域（６０，２００）の指定があり、"
    "今後も需要は堅調に推移するものと予測される。以上により価格を判定した。規模は１６５㎡。");

Site longSite(double n1)
{
    using F = std::pair<QString, vb::Variant>;
    auto q = [](const char16_t* s) { return QString::fromUtf16(s); };
    Site s{kNumber, n1, 999999, kLocation, q(u"併用住宅"), q(u"住宅"), q(u"長谷川　健一郎"), 9999};
    s.fields = {F{q(u"地積"), 123456.78},         F{q(u"対象形状"), q(u"台形（間口狭小）")},
                F{q(u"対象形状比１"), 1.0},        F{q(u"対象形状比２"), 12.5},
                F{q(u"対象利用現況"), q(u"共同住宅兼店舗")}, F{q(u"対象構造"), q(u"ＳＲＣ")},
                F{q(u"対象階層Ｆ"), 15.0},         F{q(u"対象階層Ｂ"), 3.0},
                F{q(u"道路方位"), q(u"南東")},     F{q(u"道路幅員"), 12.5},
                F{q(u"道路種別"), q(u"県道（主要地方道）")}, F{q(u"道路舗装"), q(u"舗装")},
                F{q(u"道路系統"), q(u"普通")},     F{q(u"側道方位"), q(u"北西")},
                F{q(u"側道状況"), q(u"市道（未舗装）")}, F{q(u"上水道"), q(u"有")},
                F{q(u"都市ガス"), q(u"有")},       F{q(u"下水道"), q(u"有")},
                F{q(u"最寄駅"), q(u"紀伊勝浦駅前停留所")}, F{q(u"最寄駅ｍ"), 12345.0},
                F{q(u"区域"), q(u"市街化区域")},   F{q(u"用途地域"), q(u"第一種中高層住居専用地域")},
                F{q(u"指定建ぺい率"), 60.0},       F{q(u"指定容積率"), 200.0},
                F{q(u"基準容積率"), 200.0},        F{q(u"防火規制"), q(u"準防火地域")},
                F{q(u"標準規模"), 12345.67},       F{q(u"標準間口"), 12.5}};
    return s;
}

class PriceListFitTest : public PriceListTest {};

TEST_F(PriceListFitTest, EveryStyleHoldsTheLongestValues)
{
    writeTitle({Municipality{12, kName, 1, QStringLiteral("第１２３分科会"),
                             {QStringLiteral("長谷川　健一郎"), QStringLiteral("勅使河原　宏"),
                              QStringLiteral("小野寺　美智子"), QStringLiteral("佐々木　由紀子")}}});
    writeSites(12, kName, {longSite(1), longSite(2)});
    writePrices(12, kName,
                {Price{kNumber, 1, 999999, 123456789, 98765432, 123456789, 98765432, 125.0, 125.0, kOpinion},
                 Price{kNumber, 2, 999999, 12345678, 9876543, 12345678, 9876543, 125.0, 125.0, kOpinion}});
    writeStudy(12, kName,
               {Study{kNumber, 1, 999999, QStringLiteral("■基準地同一"), kName, kNumber, 5, 999999},
                Study{kNumber, 1, 999999, QStringLiteral("主要接点"), kName, kNumber, 12, 0},
                Study{kNumber, 1, 999999, QStringLiteral("相続税路線価"), kName, QStringLiteral("国道４２号沿い"), 0, 12}});
    int smallest = 10000, narrowest = 100, pagesSeen = 0;
    for (int style = 1; style <= 15; ++style) {
        if (style == 6 || style == 7) continue;  // the study-object lists print elsewhere
        pages.clear();
        pricelist::PriceListOptions o;
        o.style = style;
        o.part = 0;
        o.studyRows = true;
        o.municipalityName = kName;
        o.appraiserText = QStringLiteral("長谷川　健一郎，勅使河原　宏，小野寺　美智子");
        o.subcommitteeName = QStringLiteral("第１２３分科会");
        o.representativeText = QStringLiteral("佐々木　由紀子");
        o.appraiserInOpinion = true;
        kelst::State().PdfOutputPath = path(QStringLiteral("out.pdf"));
        ui::script::answer(ui::vbNo);
        std::int16_t first = 0, last = 0;
        kl_print::PrintAppraisalPriceList({}, o, 12, first, last, MduPrint_V7::kPdf);
        ASSERT_GE(pages.size(), 1u) << "style " << style;
        for (size_t n = 0; n < pages.size(); ++n) {
            ++pagesSeen;
            // The opinion and the study lines of a narrow column may end in "…" at the floor.
            const testsupport::PageFit fit =
                testsupport::CheckPage(pages[n].form, pages[n].settings, [](const QString& text) {
                    return text.startsWith(kOpinion.left(10)) || text.startsWith(u'■') || text.startsWith(u'主') ||
                           text.startsWith(u'相');
                });
            EXPECT_TRUE(fit.faults.isEmpty()) << "style " << style << " page " << n + 1 << ":\n"
                                              << fit.faults.join(u'\n').toStdString();
            for (const auto& t : fit.texts) {
                smallest = std::min(smallest, t.minHeight);
                narrowest = std::min(narrowest, t.widthPercent);
            }
        }
    }
    EXPECT_GE(pagesSeen, 26);
    EXPECT_GE(smallest, report::kFloorHeight);
    EXPECT_GE(narrowest, report::kFloorWidthPercent);
}

}  // namespace price_list_fit_test
