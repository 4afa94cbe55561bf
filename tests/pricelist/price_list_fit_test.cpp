// Every style of the appraisal price list, list and site pages, printed with the
// longest values the files hold (names, places, site numbers and opinions as long as
// their stored width) and with values of the lengths real data has: each text in its
// box and on the paper, none over another, none set below the floor; only a longest
// value and the opinion may end in "…", none keeps nothing but "…", and a text ends in
// "…" only where its cell has no room for another line. At real lengths every site
// number, study number, address and name prints whole.

#include "longest_values.h"
#include "pricelist_fixture.h"
#include "real_lengths.h"
#include "text_fit.h"

#include "data/schema.h"
#include "platform/report/render.h"
#include "pricelist/appraisal_price_list.h"
#include "pricelist/price_list_layout.h"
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

// An opinion of the length real ones have (123 characters), its figures at its end.
const QString kRealOpinion = QStringLiteral(
    "当該地域は県道沿いに店舗兼住宅が建ち並ぶ既成の住宅地域であり、最寄駅まで約８５０ｍ、標準的な画地の規模は"
    "１８０㎡程度である。人口減少により需要は弱含みで、取引も少ない状況にあり、前年の価格１３１，２３４，５６７円に"
    "対し▲５．９％の下落と判定した。");

bool isOpinion(const QString& text)
{
    return text.startsWith(kOpinion.left(10)) || text.startsWith(kRealOpinion.left(10));
}

Site longSite(const QString& number, double n1, const QString& location, const QString& appraiser)
{
    auto q = [](const char16_t* s) { return QString::fromUtf16(s); };
    Site s{number, n1, 999999, location, q(u"併用住宅"), q(u"住宅"), appraiser, 9999};
    s.fields = SitePageValues(PageValues::Longest);
    return s;
}

// The values one pass prints: the municipality, subcommittee and representative are
// the list's own; site 1 carries the pass's site values, site 2 ordinary ones.
struct Values {
    QString municipality, subcommittee, representative, appraisers;
    QString number, location, appraiser, opinion, studyMunicipality, studyPoint;
};

QString fromSchema(const schema::DatabaseSchema& db, const char16_t* table, const char16_t* field, const QString& seed)
{
    return testsupport::LongestValue(db, QString::fromUtf16(table), QString::fromUtf16(field), seed);
}

// Every name, place, site number and opinion as long as its field's stored width.
Values longestValues()
{
    const schema::DatabaseSchema& h = schema::Header();
    const schema::DatabaseSchema& r = schema::SiteRecord();
    const schema::DatabaseSchema& s = schema::Ranking();
    return Values{fromSchema(r, u"主テーブル", u"市区町村", kName),
                  fromSchema(h, u"サブテーブル２", u"分科会", QStringLiteral("第１２３分科会（紀南ブロック）")),
                  fromSchema(h, u"サブテーブル２", u"代表不動産鑑定士", QStringLiteral("佐々木　由紀子")),
                  fromSchema(h, u"主テーブル", u"担当不動産鑑定士", QStringLiteral("長谷川　健一郎，")),
                  fromSchema(r, u"主テーブル", u"標準宅地番号", kNumber),
                  fromSchema(r, u"主テーブル", u"所在地番", kLocation),
                  fromSchema(r, u"主テーブル", u"担当鑑定士", QStringLiteral("長谷川　健一郎")),
                  fromSchema(schema::MemoPrice(), u"主テーブル", u"代表不動産鑑定士意見", kOpinion),
                  fromSchema(s, u"主テーブル", u"行市区町村", kName),
                  fromSchema(s, u"主テーブル", u"行宅地番号", QStringLiteral("国道４２号沿い"))};
}

// Real lengths: a nine-character municipality, a subcommittee of 16 characters and a
// representative of 22, as an appraisal office's name with the appraiser's gives.
Values ordinaryValues()
{
    return Values{kName,
                  QStringLiteral("第１２３分科会（紀南ブロック）"),
                  QStringLiteral("株式会社紀南不動産鑑定事務所　佐々木　由紀子"),
                  QStringLiteral("長谷川　健一郎，勅使河原　宏，小野寺　美智子"),
                  kNumber,
                  kLocation,
                  QStringLiteral("長谷川　健一郎"),
                  kOpinion,
                  kName,
                  QStringLiteral("国道４２号沿い")};
}

// The lengths real data reaches: an address of 80 characters with four lots, an
// appraiser of 25 characters (an office and its appraiser) with the nine-character
// municipality, or of 30 with a municipality of 23; study points named by a site
// text of ten characters.
Values realValues(bool longer)
{
    using namespace testsupport::real;
    Values v = ordinaryValues();
    v.municipality = longer ? kLongMunicipality : kMunicipality;
    v.number = kSiteText;
    v.location = kAddress;
    v.appraiser = longer ? kName30 : kName25;
    v.opinion = kRealOpinion;
    v.studyMunicipality = v.municipality;
    v.studyPoint = kSiteText;
    return v;
}

// One print of a check: the style, and whether the appraiser is printed under the
// opinion. Only styles 13 and 14 print it there, so only they are printed both ways.
struct Pass {
    int style;
    bool appraiserInOpinion;
};
std::vector<Pass> everyStyleBothWays()
{
    std::vector<Pass> out;
    for (int style = 1; style <= 15; ++style) {
        if (style == 6 || style == 7) continue;  // the study-object lists print elsewhere
        out.push_back({style, true});
        if (style == 13 || style == 14) out.push_back({style, false});
    }
    return out;
}

std::string describe(const Pass& p)
{
    return "style " + std::to_string(p.style) +
           (p.style == 13 || p.style == 14 ? (p.appraiserInOpinion ? " with" : " without") + std::string(" appraiser")
                                           : std::string());
}

class PriceListFitTest : public PriceListTest {
protected:
    void SetUp() override
    {
        PriceListTest::SetUp();
        recordPagesOnly();
    }
    void write(const Values& v)
    {
        writeTitle({Municipality{12,
                                 v.municipality,
                                 1,
                                 v.subcommittee,
                                 {QStringLiteral("長谷川　健一郎"), QStringLiteral("勅使河原　宏")}}});
        writeSites(12, v.municipality,
                   {longSite(v.number, 1, v.location, v.appraiser),
                    longSite(kNumber, 2, kLocation, QStringLiteral("佐藤　一"))});
        writePrices(12, v.municipality,
                    {Price{v.number, 1, 999999, 123456789, 98765432, 123456789, 98765432, 125.0, 125.0, v.opinion},
                     Price{kNumber, 2, 999999, 12345678, 9876543, 12345678, 9876543, 125.0, 125.0, kOpinion}});
        writeStudy(
            12, v.municipality,
            {Study{v.number, 1, 999999, QStringLiteral("■基準地同一"), v.studyMunicipality, kNumber, 5, 999999},
             Study{v.number, 1, 999999, QStringLiteral("主要接点"), v.studyMunicipality, v.studyPoint, 34, 0},
             Study{v.number, 1, 999999, QStringLiteral("相続税路線価"), v.studyMunicipality, v.studyPoint, 0, 12},
             Study{kNumber, 2, 999999, QStringLiteral("■基準地同一"), kName, kNumber, 5, 999999},
             Study{kNumber, 2, 999999, QStringLiteral("相続税路線価"), kName, QStringLiteral("国道４２号沿い"), 0,
                   12}});
    }

    // The appraiser under the opinion (styles 13, 14) when appraiserInOpinion.
    void print(const Values& v, int style, bool appraiserInOpinion)
    {
        pages.clear();
        pricelist::PriceListOptions o;
        o.style = style;
        o.part = 0;
        o.studyRows = true;
        o.municipalityName = v.municipality;
        o.appraiserText = v.appraisers;
        o.subcommitteeName = v.subcommittee;
        o.representativeText = v.representative;
        o.appraiserInOpinion = appraiserInOpinion;
        kelst::State().PdfOutputPath = path(QStringLiteral("out.pdf"));
        ui::script::answer(ui::vbNo);
        std::int16_t first = 0, last = 0;
        kl_print::PrintAppraisalPriceList({}, o, 12, first, last, MduPrint_V7::kPdf);
    }
};

bool isStudyLine(const QString& text)
{
    return text.startsWith(u'■') || text.startsWith(u'主') || text.startsWith(u'相');
}

// A study line of a list page, its first line or a further one: the lines start 1 mm
// from the page's left rule.
bool isStudyText(const testsupport::FittedText& t) { return !t.fixed && t.box.left() == 100; }

// The texts that end in "…", but the opinion.
QStringList otherTextsShowingEllipsis(const testsupport::PageFit& fit)
{
    QStringList out;
    for (const auto& t : fit.texts)
        if (t.lines.join(QString()).contains(QChar(0x2026)) && !isOpinion(t.text)) out << t.text;
    return out;
}

// The study rows the fixture writes for the first site, as the list prints them.
std::vector<pricelist::StudyRow> studyRowsOfFirstSite(const Values& v)
{
    return {{QStringLiteral("■基準地同一"), v.studyMunicipality, kNumber, 5, 999999},
            {QStringLiteral("主要接点"), v.studyMunicipality, v.studyPoint, 34, 0},
            {QStringLiteral("相続税路線価"), v.studyMunicipality, v.studyPoint, 0, 12}};
}

// The study rows the fixture writes for the second site.
std::vector<pricelist::StudyRow> studyRowsOfSecondSite()
{
    return {{QStringLiteral("■基準地同一"), kName, kNumber, 5, 999999},
            {QStringLiteral("相続税路線価"), kName, QStringLiteral("国道４２号沿い"), 0, 12}};
}

QString bare(QString s) { return s.remove(u' ').remove(QChar(0x3000)); }

// True when what a band shows is the site's study lines in their order: all of them,
// each whole or with parts left out where it shows "…" (what it keeps standing in the
// lines in order, their start first and their end last), and nothing else.
bool showsStudyLines(const QString& shown, const std::vector<pricelist::StudyRow>& rows)
{
    QString wanted;
    for (const pricelist::StudyRow& r : rows) wanted += bare(pricelist::StudyLine(r));
    const QStringList pieces = bare(shown).split(QChar(0x2026));
    if (pieces.size() == 1) return pieces.front() == wanted;
    if (!wanted.startsWith(pieces.front()) || !wanted.endsWith(pieces.back())) return false;
    qsizetype at = pieces.front().size();
    for (qsizetype i = 1; i + 1 < pieces.size(); ++i) {
        at = wanted.indexOf(pieces[i], at);
        if (at < 0) return false;
        at += pieces[i].size();
    }
    return at <= wanted.size() - pieces.back().size();
}

// Faults of a list page's study lines: a line that stands in no row's band (over a rule
// between two) and a band whose lines are not its own site's study lines (a site's
// lines in another site's band, or under a row that has none).
QStringList studyLinesOutOfTheirBands(const testsupport::PageFit& fit,
                                      const std::vector<std::vector<pricelist::StudyRow>>& rowsOfSlot)
{
    QStringList faults;
    std::vector<std::vector<std::pair<double, QString>>> inBand(pricelist::kSitesPerPage);
    for (const auto& t : fit.texts) {
        if (!isStudyText(t)) continue;
        qsizetype k = 0;
        for (const QString& line : t.lines) {
            if (line.trimmed().isEmpty()) continue;
            const QRectF& r = t.lineRects[size_t(k++)];
            int slot = 0;
            for (int s = 1; s <= pricelist::kSitesPerPage; ++s)
                if (r.top() >= pricelist::ListRowTop(s) &&
                    r.bottom() <= pricelist::ListRowTop(s) + pricelist::kRowPitch)
                    slot = s;
            if (slot == 0) faults << QStringLiteral("\"%1\" at %2 stands in no row's band").arg(line).arg(r.top());
            else inBand[size_t(slot - 1)].push_back({r.top(), line});
        }
    }
    for (int s = 1; s <= pricelist::kSitesPerPage; ++s) {
        auto& lines = inBand[size_t(s - 1)];
        std::sort(lines.begin(), lines.end());
        QString shown;
        for (const auto& l : lines) shown += l.second;
        const std::vector<pricelist::StudyRow> none;
        const auto& rows = size_t(s) <= rowsOfSlot.size() ? rowsOfSlot[size_t(s - 1)] : none;
        if (rows.empty() ? !shown.isEmpty() : !showsStudyLines(shown, rows))
            faults << QStringLiteral("row %1's band shows \"%2\"").arg(s).arg(shown);
    }
    return faults;
}

TEST_F(PriceListFitTest, RealLengthsPrintWholeAndCutOnlyAFullCell)
{
    // Study numbers as the lines print them: the prefectural point, the contact point and
    // the inheritance-tax point of site 1.
    const QStringList studyNumbers{QStringLiteral("5－999999"), QStringLiteral("34"), QStringLiteral("－12")};
    int pagesSeen = 0;
    for (const bool longer : {false, true}) {
        const Values v = realValues(longer);
        write(v);
        for (const Pass& pass : everyStyleBothWays()) {
            const int style = pass.style;
            print(v, style, pass.appraiserInOpinion);
            ASSERT_GE(pages.size(), 2u) << describe(pass);
            for (size_t n = 0; n < pages.size(); ++n) {
                ++pagesSeen;
                const bool listPage = n % 2 == 0;
                const std::string where =
                    (longer ? "23-character municipality, " : "") + describe(pass) + " page " + std::to_string(n + 1);
                const testsupport::PageFit fit = testsupport::CheckPage(pages[n].form, pages[n].settings, isOpinion);
                EXPECT_TRUE(fit.faults.isEmpty()) << where << ":\n" << fit.faults.join(u'\n').toStdString();
                const QStringList room = testsupport::CutsWithRoomLeft(pages[n].form, fit);
                EXPECT_TRUE(room.isEmpty()) << where << ":\n" << room.join(u'\n').toStdString();
                // The site's number after its text, and on the list page the numbers of its
                // study lines, each whole on one line.
                EXPECT_TRUE(testsupport::PrintsWhole(fit, QStringLiteral("999999"))) << where;
                // A site text ending in a digit never runs on into its number: not in the
                // site's cell, not in a study line.
                for (const QString& number : studyNumbers + QStringList{QStringLiteral("1")})
                    EXPECT_EQ(testsupport::LinesRunningIntoNumber(fit, v.number, number), QStringList())
                        << where << ": " << number.toStdString();
                if (listPage) {
                    for (const QString& number : studyNumbers) {
                        bool found = false;
                        for (const auto& t : fit.texts)
                            for (const QString& line : t.lines)
                                if (isStudyText(t) && (line.endsWith(number) || line.contains(number + QChar(0x3000))))
                                    found = true;
                        EXPECT_TRUE(found) << where << ": study number " << number.toStdString();
                    }
                    EXPECT_TRUE(testsupport::PrintsWholeText(fit, v.location)) << where << ": the address";
                    // The second site's address of 28 characters in the largest
                    // lettering its row allows (the list's address items are given 250 by
                    // 300): one condensed line where two lines of the row would set it
                    // larger is a fault.
                    report::Lettering given;
                    given.width = 250;
                    given.height = 300;
                    const QStringList small = testsupport::SmallerThanTheirCellAllows(
                        pages[n].form, fit,
                        [&](const testsupport::FittedText& t) {
                            return QString(t.text).remove(QStringLiteral("\r\n")) == kLocation;
                        },
                        &given);
                    EXPECT_TRUE(small.isEmpty()) << where << ":\n" << small.join(u'\n').toStdString();
                    // Every study point's text whole with its number: the three rows of the
                    // first site need more lines than a narrow review column has in the
                    // row's band one under the other, and share its lines. With the
                    // 23-character municipality they come to some 92 characters' width,
                    // and the review columns of styles 2 to 4 (18 and 22 mm) hold five
                    // lines of 14 and 17 at the smallest lettering: there the
                    // municipality gives way, the point's own text and number stay whole.
                    const bool columnHoldsThem = !(longer && style >= 2 && style <= 4);
                    for (const pricelist::StudyRow& r : studyRowsOfFirstSite(v)) {
                        const MduPrint_V7::CellText line = pricelist::StudyLineOf(r);
                        const QString own = line.text.mid(line.spareFrom + line.spareSize) + line.end;
                        EXPECT_TRUE(testsupport::PrintsWholeText(fit, columnHoldsThem ? line.whole() : own))
                            << where << ": " << line.whole().toStdString();
                    }
                    // Each site's study lines in its own row's band, none over a rule.
                    const QStringList bands =
                        studyLinesOutOfTheirBands(fit, {studyRowsOfFirstSite(v), studyRowsOfSecondSite()});
                    EXPECT_TRUE(bands.isEmpty()) << where << ":\n" << bands.join(u'\n').toStdString();
                }
                // Only the opinion may end in "…" here, and a study point's municipality
                // where its column cannot hold it.
                QStringList cut = otherTextsShowingEllipsis(fit);
                if (longer && style >= 2 && style <= 4)
                    cut.removeIf([](const QString& t) { return t.contains(QStringLiteral("…那智勝浦町天満")); });
                EXPECT_TRUE(cut.isEmpty()) << where << ": " << cut.join(u'/').toStdString();
                const bool underOpinion = (style == 13 || style == 14) && pass.appraiserInOpinion;
                const bool appraiserOnList = (style >= 2 && style <= 5) || underOpinion;
                const bool appraiserOnSite = style >= 2 && style <= 5;
                if (listPage ? appraiserOnList : appraiserOnSite) {
                    EXPECT_TRUE(testsupport::PrintsWholeText(fit, v.appraiser)) << where << ": the appraiser";
                }
                // With no appraiser under it, the opinion takes the row's foot as well: one
                // of real length prints whole.
                if (listPage && (style == 13 || style == 14) && !underOpinion) {
                    EXPECT_TRUE(testsupport::PrintsWholeText(fit, v.opinion)) << where << ": the opinion";
                }
            }
        }
    }
    EXPECT_GE(pagesSeen, 60);
}

TEST_F(PriceListFitTest, EveryStyleHoldsTheLongestValues)
{
    const Values longest = longestValues();
    ASSERT_EQ(longest.representative.size(), 255);  // the stored width of the name
    const QStringList longTexts{longest.municipality, longest.subcommittee, longest.representative,
                                longest.appraisers,   longest.number,       longest.location,
                                longest.appraiser,    longest.opinion,      longest.studyMunicipality,
                                longest.studyPoint};
    int smallest = 10000, narrowest = 100, pagesSeen = 0;
    for (const bool atLongest : {true, false}) {
        const Values v = atLongest ? longest : ordinaryValues();
        write(v);
        for (const Pass& pass : everyStyleBothWays()) {
            const std::string style = describe(pass);
            print(v, pass.style, pass.appraiserInOpinion);
            ASSERT_GE(pages.size(), 1u) << style;
            for (size_t n = 0; n < pages.size(); ++n) {
                ++pagesSeen;
                // A text made of a longest value may end in "…" once it fills its box at
                // the floor; so may the opinion. A study line gives way itself, before its
                // number, and only in a full band. Ordinary names and places print whole.
                const testsupport::PageFit fit = testsupport::CheckPage(
                    pages[n].form, pages[n].settings,
                    [&](const QString& text) { return testsupport::HoldsOneOf(text, longTexts) || isOpinion(text); });
                EXPECT_TRUE(fit.faults.isEmpty())
                    << (atLongest ? "longest " : "ordinary ") << style << " page " << n + 1 << ":\n"
                    << fit.faults.join(u'\n').toStdString();
                // A cut only where the row has no room for another line: the names of
                // the page's head take the head's lines, a site's text the row's.
                const QStringList room = testsupport::CutsWithRoomLeft(pages[n].form, fit);
                EXPECT_TRUE(room.isEmpty())
                    << (atLongest ? "longest " : "ordinary ") << style << " page " << n + 1 << ":\n"
                    << room.join(u'\n').toStdString();
                // On a site page each of the two sites' numbers prints whole, the longest
                // site text giving way to its number.
                if (n % 2 == 1) {
                    int numbers = 0;
                    for (const auto& t : fit.texts)
                        for (const QString& line : t.lines) numbers += line.contains(QStringLiteral("999999"));
                    EXPECT_EQ(numbers, 2) << (atLongest ? "longest " : "ordinary ") << style << " page " << n + 1;
                }
                for (const auto& t : fit.texts) {
                    smallest = std::min(smallest, t.minHeight);
                    narrowest = std::min(narrowest, t.widthPercent);
                }
            }
        }
    }
    EXPECT_GE(pagesSeen, 60);
    EXPECT_GE(smallest, report::kFloorHeight);
    EXPECT_GE(narrowest, report::kFloorWidthPercent);
}

// The styles that name the subcommittee and its representative on every row keep the
// study lines in a column of their own: they are set the same, in the same place,
// whether the representative's name has 4 characters, 22 or the longest the file
// holds, and a name of real length prints whole beside them.
TEST_F(PriceListFitTest, StudyLinesKeepTheirPlaceWhateverTheNamesBesideThem)
{
    const Values ordinary = ordinaryValues();
    write(ordinary);
    const QString longestName = longestValues().representative;
    for (const int style : {4, 5}) {
        QStringList first;
        for (const QString& name : {QStringLiteral("佐藤　一"), ordinary.representative, longestName}) {
            Values v = ordinary;
            v.representative = name;
            print(v, style, true);
            ASSERT_GE(pages.size(), 1u);
            const testsupport::PageFit fit = testsupport::CheckPage(
                pages[0].form, pages[0].settings,
                [&](const QString& t) { return t == longestName || isOpinion(t) || isStudyLine(t); });
            EXPECT_TRUE(fit.faults.isEmpty()) << "style " << style << ", " << name.size() << " characters:\n"
                                              << fit.faults.join(u'\n').toStdString();
            QStringList study;
            for (const report::TextBox& t : pages[0].form.drawnTexts())
                if (isStudyLine(t.text)) study << QStringLiteral("%1,%2,%3:").arg(t.x).arg(t.y).arg(t.w) + t.text;
            for (const auto& t : fit.texts)
                if (isStudyLine(t.text))
                    study << QStringLiteral("%1 %2 %3:").arg(t.heightPercent).arg(t.widthPercent).arg(t.cut) +
                                 t.lines.join(u'/');
            ASSERT_EQ(study.size(), 10) << "style " << style;  // five lines drawn and painted
            if (first.isEmpty()) first = study;
            EXPECT_EQ(study, first) << "style " << style << ", " << name.size() << " characters";
            if (name != longestName) {
                // The name is whole on the page: as one line or broken onto two.
                bool whole = false;
                for (const auto& t : fit.texts)
                    if (t.text == name && !t.cut &&
                        t.lines.join(QString()).remove(u' ').remove(u'　') == QString(name).remove(u' ').remove(u'　'))
                        whole = true;
                EXPECT_TRUE(whole) << "style " << style << ": " << name.toStdString();
            }
        }
    }
}

// Sites with five, six, seven and nine study points, at real lengths (a nine-character
// municipality, ten-character point texts) and longer ones (23 and 20): in every style
// each point keeps its mark, the start of its own text and its number in its row's
// band; a point whose own text gives way shows nothing of its municipality (that gives
// way first), and no line keeps room beside a text cut short (the page check's rule).
TEST_F(PriceListFitTest, EveryStudyPointKeepsItsOwnTextAndNumber)
{
    using namespace testsupport::real;
    const QStringList kinds{
        QStringLiteral("■基準地同一"), QStringLiteral("主要接点"),    QStringLiteral("相続税路線価"),
        QStringLiteral("▲相続税同一"), QStringLiteral("内近接接点"),  QStringLiteral("外近接接点"),
        QStringLiteral("△相続税状類"), QStringLiteral("□基準地状類"), QStringLiteral("○公示地状類")};
    const QStringList places{QStringLiteral("天満"), QStringLiteral("浦神"), QStringLiteral("宇久"),
                             QStringLiteral("下里"), QStringLiteral("太田"), QStringLiteral("色川"),
                             QStringLiteral("市野"), QStringLiteral("湯川"), QStringLiteral("二河")};
    int bandsSeen = 0;
    // The title, site and price files stay the same throughout; only the study rows change.
    const Values v = realValues(false);
    write(v);
    for (const bool longer : {false, true}) {
        const QString municipality = longer ? kLongMunicipality : kMunicipality;
        const int ownLength = longer ? 20 : 10;
        // The longer texts at six points, where the columns first run short, and at nine.
        for (const int points : longer ? std::vector<int>{6, 9} : std::vector<int>{5, 6, 7, 9}) {
            std::vector<Study> rows;
            std::vector<pricelist::StudyRow> printed;
            for (int i = 0; i < points; ++i) {
                const QString own = (places[i] + QStringLiteral("字西ノ谷口下地蔵ケ谷上地蔵ケ谷")).left(ownLength);
                rows.push_back(Study{v.number, 1, 999999, kinds[i], municipality, own, double(10 + i), 0});
                printed.push_back({kinds[i], municipality, own, double(10 + i), 0});
            }
            for (const Study& s :
                 std::vector<Study>{{kNumber, 2, 999999, QStringLiteral("■基準地同一"), kName, kNumber, 5, 999999},
                                    {kNumber, 2, 999999, QStringLiteral("相続税路線価"), kName,
                                     QStringLiteral("国道４２号沿い"), 0, 12}})
                rows.push_back(s);
            writeStudy(12, v.municipality, rows);
            for (const Pass& pass : everyStyleBothWays()) {
                if (!pass.appraiserInOpinion) continue;
                print(v, pass.style, true);
                ASSERT_GE(pages.size(), 2u) << describe(pass);
                const std::string where =
                    std::to_string(points) + " points" + (longer ? ", longer" : "") + ", " + describe(pass);
                const testsupport::PageFit fit = testsupport::CheckPage(pages[0].form, pages[0].settings, isOpinion);
                EXPECT_TRUE(fit.faults.isEmpty()) << where << ":\n" << fit.faults.join(u'\n').toStdString();
                const QStringList room = testsupport::CutsWithRoomLeft(pages[0].form, fit);
                EXPECT_TRUE(room.isEmpty()) << where << ":\n" << room.join(u'\n').toStdString();
                const QStringList bands = studyLinesOutOfTheirBands(fit, {printed, studyRowsOfSecondSite()});
                EXPECT_TRUE(bands.isEmpty()) << where << ":\n" << bands.join(u'\n').toStdString();
                // What row 1's band shows, top to bottom.
                std::vector<std::pair<double, QString>> lines;
                for (const auto& t : fit.texts) {
                    if (!isStudyText(t)) continue;
                    qsizetype k = 0;
                    for (const QString& line : t.lines) {
                        if (line.trimmed().isEmpty()) continue;
                        const double top = t.lineRects[size_t(k++)].top();
                        if (top < pricelist::ListRowTop(2)) lines.push_back({top, line});
                    }
                }
                std::sort(lines.begin(), lines.end());
                QString shown;
                for (const auto& l : lines) shown += l.second;
                shown = bare(shown);
                ++bandsSeen;
                for (const pricelist::StudyRow& r : printed) {
                    const MduPrint_V7::CellText line = pricelist::StudyLineOf(r);
                    const QString mark = line.text.left(1);
                    const QString own = line.text.mid(line.spareFrom + line.spareSize);
                    const QString what =
                        where.c_str() + QStringLiteral(": ") + line.whole() + QStringLiteral(" in \"%1\"").arg(shown);
                    EXPECT_TRUE(shown.contains(bare(line.end))) << what.toStdString();
                    // The mark and the start of the point's own text; where its own text
                    // gives way, nothing of its municipality after its mark.
                    EXPECT_TRUE(shown.contains(mark)) << what.toStdString();
                    EXPECT_TRUE(shown.contains(own.left(2))) << what.toStdString();
                    if (!shown.contains(bare(own + line.end)) && line.spareSize > 0) {
                        EXPECT_FALSE(shown.contains(mark + r.municipality.left(1))) << what.toStdString();
                    }
                }
            }
        }
    }
    EXPECT_GE(bandsSeen, 6 * 13);
}

}  // namespace price_list_fit_test
