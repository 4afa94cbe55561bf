#include "platform/outside_headers.h"

#include "boundary/boundary_report.h"

#include "boundary/boundary_pairs.h"
#include "boundary/boundary_sites.h"
#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/era_text.h"
#include "common/form_utilities.h"
#include "common/paper_settings.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/value_conversion.h"
#include "data/table_names.h"
#include "platform/report/render.h"
#include "platform/vb/conversion.h"
#include "print/PRINT_V7.h"
#include "print/cell_text.h"
#include "print/kl_Ctl.h"
#include "print/kl_print.h"

#include <optional>

namespace boundary {

std::vector<PlannedPage> PlanPages(int pairs, Layout layout)
{
    std::vector<PlannedPage> pages;
    for (int first = 0; first < pairs; first += 8) {
        const int last = std::min(pairs, first + 8) - 1;
        if (layout != Layout::Second) pages.push_back({1, first, last});
        if (layout != Layout::First) pages.push_back({2, first, last});
    }
    return pages;
}

namespace {

// A side's site as the row-above rule compares it: its text and both numbers, each on
// its own. The printed site number joins them, and two sites can join to one text
// ("本町1" 1 and "本町" 11 both read "本町11"); taken for the row above, the second
// would be left blank and its ratio worked out with the other site's prices.
struct RowSite {
    QString text;
    double first = 0, second = 0;
    friend bool operator==(const RowSite&, const RowSite&) = default;
};

RowSite rowSite(const QString& site, double first, double second) { return {vb::RTrim(site), first, second}; }

// What the row above printed, per layout.
struct RowAbove {
    RowSite siteA, siteB;
    QString nameB;
};

struct Pair {
    double municipalityA = 0;
    QString nameA, siteA;
    double site1A = 0, site2A = 0;
    double municipalityB = 0;
    QString nameB, siteB;
    double site1B = 0, site2B = 0;
    QString remark;
};

QString formatted(double value, const char16_t* pattern)
{
    QString p = QString::fromUtf16(pattern);
    return PRINT_V7::FormatNumber(vb::Variant(value), p);
}

QString zoningText(const SiteDetails& s, bool& ringed)
{
    ringed = false;
    const QString area = vb::RTrim(s.district);
    QString zoning = s.zoning;
    const QString ratios = PRINT_V7::FormatPairBlankZero(
        vb::Variant(), vb::Variant(), vb::Variant(), vb::Variant(s.coverage), vb::Variant(s.floorArea), vb::Variant());
    if (area == u"市街化区域" || area == u"市街化調整区域" || area == u"都市計画区域外") {
        QString a = area;
        return PRINT_V7::NormalizeAreaText(a, zoning) + ratios;
    }
    if (area == u"未線引都市計画区域" || area == u"未線引き区域" || area == u"非線引都市計画区域" ||
        area == u"非線引き区域") {
        ringed = true;
        const QString z = vb::RTrim(zoning);
        return QStringLiteral("都") + (z == u"指定無" || z == u"無指定" || z.isEmpty() ? QString() : zoning) + ratios;
    }
    return QString();
}

// The pairs of the municipality printed, in 行番号 order, each with the site A it stands
// for. Every row is read: a row continuing the one above (site A empty) carries that
// row's site, marked or not, so that the row-above rule leaves it blank under its site,
// prints it where it stands first on a page or alone, and takes its prices for the
// ratios. A row whose site A names no site of the municipality's site file is not
// printed; leftOut, when given, takes it with why.
std::vector<Pair> printedPairs(const QString& folder, double number, bool markedOnly,
                               std::vector<std::pair<QString, QString>>* leftOut = nullptr)
{
    std::vector<Pair> pairs;
    const QString path = folder + kelst::kBoundaryPairsName;
    if (!ZkGlobal::FileExists(path)) return pairs;
    SiteACheck sites(folder);
    DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT * FROM %1 WHERE 市町村№A = ? ORDER BY 市町村№A, 行番号").arg(schema::kMainTable),
            jet::dbOpenSnapshot, {vb::Variant(number)});
        auto text = [&](const char16_t* f) { return DAV_EVI::NullToEmpty(rs->Value(QString::fromUtf16(f))).toText(); };
        auto num = [&](const char16_t* f) { return vb::CDbl(DAV_EVI::NullToNumber(rs->Value(QString::fromUtf16(f)))); };
        SiteAContinuation continuation;
        for (; !rs->IsEOF(); rs->MoveNext()) {
            const bool printed = !markedOnly || num(u"印") == 1;
            const SiteA a =
                continuation.Resolve(num(u"県コード"), num(u"市町村№A"),
                                     {text(u"標準宅地番号A"), num(u"標準宅地番号1A"), num(u"標準宅地番号2A")});
            if (!printed) continue;
            if (const QString why = sites.Fault(num(u"市町村№A"), a); !why.isEmpty()) {
                if (leftOut)
                    leftOut->emplace_back(PairKeyText(text(u"市町村A"), a, rs->Value(QStringLiteral("市町村B")),
                                                      rs->Value(QStringLiteral("標準宅地番号B")),
                                                      rs->Value(QStringLiteral("標準宅地番号1B")),
                                                      rs->Value(QStringLiteral("標準宅地番号2B"))),
                                          why);
                continue;
            }
            pairs.push_back({num(u"市町村№A"), text(u"市町村A"), a.site, a.site1, a.site2, num(u"市町村№B"),
                             text(u"市町村B"), text(u"標準宅地番号B"), num(u"標準宅地番号1B"), num(u"標準宅地番号2B"),
                             text(u"備考")});
        }
    });
    return pairs;
}

class Report {
public:
    Report(const BoundaryPrint& job, MduPrint_V7::PrintKind kind) : job_(job), kind_(kind) {}

    void run()
    {
        const QString folder = ZkGlobal::AddTrailingBackslash(kelst::CurrentDataFileFolder());
        readTitle(folder + kelst::kTitleFileName);
        MduPrint_V7::BeginPrint(kind_);
        ZkGlobal::GetPaperScale(QStringLiteral("kl_prn_Ken_03"), paper_, zoom_);
        int done = 0;
        try {
            for (const ReportMunicipality& m : job_.municipalities) {
                if (job_.numbering == Numbering::PerMunicipality) page_ = 0;
                if (m.ticked && !municipality(folder, m)) return;  // the job has been ended
                if (job_.progress) job_.progress(++done);
            }
        } catch (const vb::Error& e) {
            MduPrint_V7::AbandonPrint();
            ZkGlobal::ShowFatalError(e);
            return;
        }
        MduPrint_V7::EndPrint(kind_);
    }

private:
    void readTitle(const QString& path)
    {
        if (!ZkGlobal::FileExists(path)) return;
        DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
            auto rs = db.OpenRecordset(schema::kMainTable, jet::dbOpenTable);
            rs->SetIndex(QStringLiteral("IDX1"));
            if (rs->IsEOF()) return;
            rs->MoveFirst();
            prefectureName_ = vb::RTrim(DAV_EVI::NullToEmpty(rs->Value(QStringLiteral("県コード"))).toText());
            era_ = DAV_EVI::NullToEmpty(rs->Value(QStringLiteral("価格時点"))).toText();
            year_ = static_cast<std::int16_t>(vb::CDbl(DAV_EVI::NullToNumber(rs->Value(QStringLiteral("価格年")))));
        });
    }

    // False when a missing form ended the job.
    bool municipality(const QString& folder, const ReportMunicipality& m)
    {
        const std::vector<Pair> pairs = printedPairs(folder, m.number, job_.markedOnly);
        if (pairs.empty()) return true;
        const QString prefecturePath = PrefectureFilePath(prefectureName_);
        jet::DatabasePtr prefecture;
        jet::RecordsetPtr sites;
        std::optional<kelst::SiteSeek> finder;
        if (ZkGlobal::FileExists(prefecturePath) && DAV_EVI::OpenDatabase(prefecture, prefecturePath) != 0) {
            sites = prefecture->OpenRecordset(schema::kMainTable, jet::dbOpenTable);
            finder.emplace(*prefecture, *sites, schema::kMainTable);
        }
        // A pair names its partner as it was typed, the prefecture file as the partner's
        // files stored it: the look-up every window makes.
        auto seek = [&](double number, const QString& name, const QString& site, double n1,
                        double n2) -> std::optional<SiteDetails> {
            if (!finder) return std::nullopt;
            return SeekSite(*finder, *sites, {number, name, site, n1, n2});
        };
        for (const PlannedPage& page : PlanPages(static_cast<int>(pairs.size()), job_.layout)) {
            auto form = MduPrint_V7::LoadPageForm(
                page.layout == 1 ? QStringLiteral("kl_Ken_03_01") : QStringLiteral("kl_Ken_03_02"), kind_);
            if (!form) return false;
            MduPrint_V7::SetupPage(kl_Ctl::Load().CrDraw1, *form, paper_, QStringLiteral("横"), 500, 500, 0, true,
                                   kind_, zoom_);
            if (job_.numbering != Numbering::None) set(*form, QStringLiteral("頁"), QString::number(++page_));
            if (page.layout == 1) {
                set(*form, QStringLiteral("タイトル"), QStringLiteral("市町村境界付近の価格調整一覧表"));
                set(*form, QStringLiteral("市町村名"), m.name);
                const QString upper = era_ + kelst::FormatEraYear(year_, QString());
                const QString lower = kelst::AddYearsEraText(era_, year_, -3);
                set(*form, QStringLiteral("年度上段A"), upper);
                set(*form, QStringLiteral("年度上段B"), upper);
                set(*form, QStringLiteral("年度下段A"), lower);
                set(*form, QStringLiteral("年度下段B"), lower);
                std::int16_t style = 0;
                kl_print::SetPriceYearTitles(*form, style);
            }
            for (int i = page.first; i <= page.last; ++i) {
                const int row = i - page.first + 1;
                if (page.layout == 1) firstLayoutRow(*form, row, pairs[static_cast<size_t>(i)], seek);
                else secondLayoutRow(*form, row, pairs[static_cast<size_t>(i)], seek);
            }
            MduPrint_V7::NextPage(*form, kind_);
        }
        return true;
    }

    static void set(report::Form& form, const QString& name, const QString& text)
    {
        if (report::Item* it = form.item(name)) it->setValue(text);
    }

    template <class Seek>
    void firstLayoutRow(report::Form& form, int row, const Pair& p, Seek& seek)
    {
        QString font;
        MduPrint_V7::SetFont(form, 250, 300, font);
        const QString prefix = QString::number(row);
        auto item = [&](const QString& base, const QString& text) { set(form, prefix + base, text); };
        // The site's text and its number on lines of their own, as the second layout
        // prints them: a text ending in a digit never runs on into the number ("谷口１"
        // and "2－999999" are not read as "谷口12－999999"). The text takes the lines the
        // row leaves it and gives way first; the number prints whole on the last line.
        // Set in the largest lettering its row allows, on one line or on the row's lines,
        // not in a condensed lettering chosen by its length alone.
        auto siteNumber = [&](const QString& base, const QString& site, double first, double second) {
            const MduPrint_V7::CellText number = kl_print::SiteNumberText(site, first, second);
            if (const report::Item* it = form.item(prefix + base))
                MduPrint_V7::SetItemKeepingEnd(form, prefix + base, number, it->box.y - 500, it->box.h + 1000);
        };
        auto sideItems = [&](const QString& side, const SiteDetails& s, double& current, double& previous) {
            item(QStringLiteral("所在") + side, s.location);
            if (s.current != 0) {
                item(QStringLiteral("今回価格") + side, formatted(s.current, u"##,##0"));
                current = s.current;
            }
            if (s.previous != 0) {
                item(QStringLiteral("前回価格") + side, formatted(s.previous, u"##,##0"));
                previous = s.previous;
            }
            const QString rate = FormatChangeRatePercent(WholePrice(s.current), WholePrice(s.previous));
            item(QStringLiteral("率") + side, rate);
            // The dash of a missing price stands in the middle of the rate's box.
            if (rate == u"---")
                if (report::Item* it = form.item(prefix + QStringLiteral("率") + side))
                    it->box.align = report::Align::Center;
        };
        const RowSite siteA = rowSite(p.siteA, p.site1A, p.site2A);
        if (siteA != above1_.siteA || job_.repeatSame || row == 1) {
            currentA_ = previousA_ = 0;
            siteNumber(QStringLiteral("標準宅地番号A"), p.siteA, p.site1A, p.site2A);
            if (const auto s = seek(p.municipalityA, p.nameA, p.siteA, p.site1A, p.site2A))
                sideItems(QStringLiteral("A"), *s, currentA_, previousA_);
        }
        above1_.siteA = siteA;
        const RowSite siteB = rowSite(p.siteB, p.site1B, p.site2B);
        if (const auto s = seek(p.municipalityB, p.nameB, p.siteB, p.site1B, p.site2B)) {
            if (p.nameB != above1_.nameB || siteB != above1_.siteB || job_.repeatSame || row == 1) {
                currentB_ = previousB_ = 0;
                // B's municipality by the names rule: a name one line cannot hold takes
                // the lines of its column in the row, as the address beside it does.
                if (const report::Item* it = form.item(prefix + QStringLiteral("市町村名")))
                    MduPrint_V7::SetNameItemInRow(form, prefix + QStringLiteral("市町村名"), p.nameB, it->box.y - 500,
                                                  it->box.h + 1000);
                siteNumber(QStringLiteral("標準宅地番号B"), p.siteB, p.site1B, p.site2B);
                sideItems(QStringLiteral("B"), *s, currentB_, previousB_);
            }
            above1_.nameB = p.nameB;
            above1_.siteB = siteB;
        } else {
            currentB_ = previousB_ = 0;
        }
        // A ratio of 0 (A's price 0 against a B price) reads "0.0%"; only a divisor of 0
        // leaves it empty.
        auto ratio = [](double a, double b) {
            const vb::Variant q = Ratio(a, b);
            return q.isEmpty() ? QString() : vb::Format(q, u"##,##0.0") + u'%';
        };
        item(QStringLiteral("対比上段"), ratio(currentA_, currentB_));
        item(QStringLiteral("対比下段"), ratio(previousA_, previousB_));
        item(QStringLiteral("備考"), p.remark);
    }

    template <class Seek>
    void secondLayoutRow(report::Form& form, int row, const Pair& p, Seek& seek)
    {
        QString font;
        MduPrint_V7::SetFont(form, 280, 280, font);
        const int y = 6600 + 1100 * (row - 1);
        const QString prefix = QString::number(row);
        auto draw = [&](int x, int dy, int width, std::int16_t align, const QString& text) {
            MduPrint_V7::PrintAlignedText(form, x, y + dy, width, 0, align, text);
        };
        // The site number: its text on the first line of the row and its number on the
        // second, so that a long text never takes the number's place ("12－3" stays
        // whole and apart from "12－1"); a text or a number alone stands in the middle.
        // A text its line cannot hold takes the row's further lines (above the number
        // where there is one), smaller as needed, before any of it is cut: a text alone
        // has the number's line too, never a single line of small letters.
        // The parts are those of the first layout's cell: the number is formatted with its
        // text, as every report formats it, and only then set apart from it, so that a text
        // with only a second number keeps its dash ("本町1" over "－999999").
        auto siteNumber = [&](int x, int right, const QString& site, double first, double second) {
            const MduPrint_V7::CellText parts = kl_print::SiteNumberText(site, first, second);
            const QString& name = parts.text;
            const QString& number = parts.end;
            if (name.isEmpty()) {
                draw(x, -150, right - x, 1, number);
                return;
            }
            const report::Lettering f = form.font();
            // The row runs from 5 mm above its base line to the next row's rule, 11 mm down.
            const MduPrint_V7::CellBox cell{x, right - x, y - 500 + 30, 1100 - 60};
            if (number.isEmpty()) {
                MduPrint_V7::PrintStackedTexts(form, cell, {{{name, {}}, y - 150, f.width, f.height, {}}},
                                               MduPrint_V7::OneLine::Smaller);
                return;
            }
            MduPrint_V7::PrintStackedTexts(
                form, cell,
                {{{name, {}}, y - 350, f.width, f.height, {}}, {{number, {}}, y + 50, f.width, f.height, {}}},
                MduPrint_V7::OneLine::Smaller);
        };
        auto side = [&](bool a, const Pair& p, const std::optional<SiteDetails>& s) {
            const int shift = a ? 0 : 1;
            const int xs[][2] = {{2000, 16500}, {5650, 19000},  {7300, 20700},
                                 {8700, 22100}, {10400, 23750}, {12900, 26250}};
            // The site-number columns end at the rules at 44 mm and 181 mm.
            if (a) siteNumber(xs[0][0], 4300, p.siteA, p.site1A, p.site2A);
            else siteNumber(xs[0][1], 18000, p.siteB, p.site1B, p.site2B);
            if (!s) return;
            const QString letter = a ? QStringLiteral("A") : QStringLiteral("B");
            set(form, prefix + QStringLiteral("用途区分") + letter,
                job_.useClassOption == 1   ? QString()
                : job_.useClassOption == 2 ? s->taxUseClass
                                           : s->useClass);
            const bool longShape = DAV_EVI::GetTrimmedByteLength(s->shape) > 10;
            // A site without an area prints nothing there, not a lone unit.
            const QString area = formatted(s->area, u"###,###,##0.00");
            if (!area.isEmpty()) draw(xs[1][shift], longShape ? -300 : -200, 1500, 3, area + QStringLiteral("㎡"));
            draw(xs[1][shift], longShape ? 100 : 200, 1500, 1, s->shape);
            draw(xs[2][shift], -200, 1300, 1,
                 s->roadWidth != 0 ? formatted(s->roadWidth, u"##.#") + QStringLiteral("ｍ") : QString());
            draw(xs[2][shift], 200, 1300, 1, s->roadKind);
            draw(xs[3][shift], -200, 1600, 1, s->currentUse);
            if (!vb::RTrim(s->station).isEmpty()) {
                set(form, prefix + QStringLiteral("鉄道") + letter, s->station);
                double metres = s->stationMetres;
                draw(xs[4][shift], 300, 2400, 2, kl_print::FormatDistance(metres));
            } else if (!vb::RTrim(s->busStop).isEmpty()) {
                set(form, prefix + QStringLiteral("鉄道") + letter, s->busStop + QStringLiteral("バス停"));
                double metres = s->busStopMetres;
                draw(xs[4][shift], 200, 2400, 2, kl_print::FormatDistance(metres));
            }
            bool ringed = false;
            const QString zoning = zoningText(*s, ringed);
            draw(xs[5][shift], -200, 2400, 1, zoning);
            if (ringed) draw(xs[5][shift], -200, 2400, 1, QStringLiteral("○"));
            const QString fire = vb::RTrim(s->fire);
            draw(xs[5][shift], 200, 2900, 1,
                 fire == u"防火地域"     ? QStringLiteral("防火")
                 : fire == u"準防火地域" ? QStringLiteral("準防")
                                         : QString());
        };
        const RowSite siteA = rowSite(p.siteA, p.site1A, p.site2A);
        if (siteA != above2_.siteA || job_.repeatSame || row == 1)
            side(true, p, seek(p.municipalityA, p.nameA, p.siteA, p.site1A, p.site2A));
        above2_.siteA = siteA;
        const RowSite siteB = rowSite(p.siteB, p.site1B, p.site2B);
        if (p.nameB != above2_.nameB || siteB != above2_.siteB || job_.repeatSame || row == 1)
            side(false, p, seek(p.municipalityB, p.nameB, p.siteB, p.site1B, p.site2B));
        above2_.nameB = p.nameB;
        above2_.siteB = siteB;
    }

    const BoundaryPrint& job_;
    MduPrint_V7::PrintKind kind_;
    QString paper_;
    std::int16_t zoom_ = 100;
    QString prefectureName_, era_;
    std::int16_t year_ = 0;
    std::int32_t page_ = 0;
    RowAbove above1_, above2_;
    double currentA_ = 0, previousA_ = 0, currentB_ = 0, previousB_ = 0;
};

}  // namespace

std::vector<std::pair<QString, QString>> PairsLeftOutOfPrint(const BoundaryPrint& job)
{
    const QString folder = ZkGlobal::AddTrailingBackslash(kelst::CurrentDataFileFolder());
    std::vector<std::pair<QString, QString>> leftOut;
    for (const ReportMunicipality& m : job.municipalities)
        if (m.ticked) printedPairs(folder, m.number, job.markedOnly, &leftOut);
    return leftOut;
}

}  // namespace boundary

namespace kl_print {

void PrintBoundaryPriceAdjustmentList(const boundary::BoundaryPrint& job, MduPrint_V7::PrintKind kind)
{
    boundary::Report(job, kind).run();
}

}  // namespace kl_print
