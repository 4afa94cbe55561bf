/*
 * Turns the stored pairs of standard sites into a printed list. SelectReviewRows filters the pairs
 * by mode and settles their order; PrintContactReview checks the request, fetches the rows and
 * only then begins a job, loading a form for each page and handing its lines to printLine. A row's
 * running number, page and slot follow from its position in the selected list alone. The
 * coordinates are fixed, so columns, rules and font sizes have to be changed together.
 */
#include "platform/outside_headers.h"

#include "neighbour/contact_review.h"

#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/paper_settings.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/value_conversion.h"
#include "data/table_names.h"
#include "neighbour/side_tables.h"
#include "platform/jet/jet.h"
#include "platform/text/strconv.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "print/PRINT_V7.h"
#include "print/cell_text.h"
#include "print/kl_Ctl.h"
#include "print/kl_print.h"

#include <algorithm>
#include <map>

namespace neighbour {

namespace {

constexpr int kLinesPerPage = 25;

double number(const vb::Variant& v) { return vb::CDbl(DAV_EVI::NullToNumber(v)); }
QString text(const vb::Variant& v) { return vb::CStr(DAV_EVI::NullToEmpty(v)); }

// Copies the current record into plain values, so the row stays usable after MoveNext and after
// the database is closed. Null fields become empty text or 0.
ReviewRow rowOf(const jet::Recordset& rs)
{
    auto t = [&](const char16_t* f) { return text(rs.Value(QString::fromUtf16(f))); };
    auto n = [&](const char16_t* f) { return number(rs.Value(QString::fromUtf16(f))); };
    ReviewRow r;
    r.number = n(u"市区町村№");
    r.municipality = t(u"市区町村");
    r.site = t(u"標準宅地番号");
    r.site1 = n(u"標準宅地番号1");
    r.site2 = n(u"標準宅地番号2");
    r.contactPoint = t(u"主要接点");
    r.publicA = t(u"公基A");
    r.appraiserA = t(u"担当者A");
    r.useClass = t(u"用途区分");
    r.priceA = n(u"価格A");
    r.ratio = n(u"格差率");
    r.innerOuter = t(u"内外区分");
    r.municipalityB = t(u"行市区町村");
    r.siteB = t(u"行宅地番号");
    r.siteB1 = n(u"行宅地番号1");
    r.siteB2 = n(u"行宅地番号2");
    r.publicB = t(u"公基B");
    r.appraiserB = t(u"担当者B");
    r.priceB = n(u"価格B");
    return r;
}

// Starts with a blank so that it can follow a table name or a condition directly. Both queries
// append the row number field to it, which settles the order of pairs of one site.
QString siteOrder()
{
    return QStringLiteral(
               " ORDER BY %1.市区町村№, %1.市区町村, %1.標準宅地番号, "
               "%1.標準宅地番号１, %1.標準宅地番号２")
        .arg(schema::kMainTable);
}

// slot is the line on the page, from 1, and sets the height; running counts through the whole
// report and is what gets printed. SetFont stays in force for the calls after it, so the order of
// the statements matters.
void printLine(report::Form& form, int slot, int running, const ReviewRow& r)
{
    // Lines are 600 apart: slot 1 starts at 4400 and slot 25 at 18800.
    const int top = 4400 + 600 * (slot - 1);
    const int y = top + 200;
    // A text longer than its column wraps within the row (set smaller when needed)
    // instead of running over the next column; the column ends 100 before its rule.
    auto column = [&](int x, int rule, const QString& t) {
        // The municipality column from 1400 to the rule at 2800 gets a width of 1300. Its height
        // of 500 starts 50 below the top, which keeps wrapped text inside the 600 of the row.
        MduPrint_V7::PrintColumnText(form, x, y, rule - 100 - x, top + 50, 500, t);
    };
    QString font;
    MduPrint_V7::SetFont(form, 250, 300, font);
    QString f4 = QStringLiteral("####");
    MduPrint_V7::PrintAlignedText(form, 0, y, 1100, 0, 2,
                                  PRINT_V7::FormatNumber(vb::Variant(static_cast<double>(running)), f4));
    column(1400, 2800, r.municipality);
    // A site's number is printed whole: a long site text gives way to it.
    auto site = [&](int x, int rule, const QString& t, double first, double second) {
        MduPrint_V7::PrintCellText(form, {x, rule - 100 - x, top + 50, 500}, y,
                                   kl_print::SiteNumberText(t, ReviewSiteNumber(t, first, second)));
    };
    site(2900, 4600, r.site, r.site1, r.site2);
    const QString point = text::StrConv(r.contactPoint, text::vbNarrow);
    // The mark is printed only with a contact point, so a pair without one leaves the column
    // empty.
    if (!vb::Trim(point).isEmpty()) column(4700, 6300, QStringLiteral("※－") + point);
    column(6400, 7800, r.publicA);
    // Names are set narrower rather than broken while one line holds them; a longer
    // one breaks onto the row's second line before any of it is cut.
    auto name = [&](int x, int rule, const QString& t) {
        MduPrint_V7::PrintNameText(form, x, y, rule - 100 - x, top + 50, 500, t, MduPrint_V7::NameBreak::BetweenNames);
    };
    MduPrint_V7::SetFont(form, 230, 300, font);
    name(7900, 9300, r.appraiserA);
    MduPrint_V7::SetFont(form, 280, 300, font);
    column(9400, 10300, r.useClass);
    // A price or rate whose printed text reads as 0 stays blank.
    auto price = [](double v) {
        QString f = QStringLiteral("###,###,###");
        const QString s = PRINT_V7::FormatNumber(vb::Variant(v), f);
        // The test reads the printed text, not the value, so an amount that rounds away is blank
        // too. Val stops at the first comma, which is enough here: 1,234 reads as 1.
        return vb::Val(s) == 0 ? QString() : s;
    };
    MduPrint_V7::PrintAlignedText(form, 100, y, 11400, 0, 2, price(r.priceA));
    // With one decimal, 0.04 prints as 0.0 and is left blank, while 0.06 prints as 0.1.
    const QString rate = vb::Format(vb::Variant(r.ratio), u"##0.0");
    MduPrint_V7::PrintAlignedText(form, 100, y, 12500, 0, 2, vb::Val(rate) == 0 ? QString() : rate);

    // Both partner blocks have the same columns, so one offset places the whole block: its price
    // is set at xB + 7600, which is 20300 for 内 and 28100 for 外. With any other mark the line ends
    // after site A, even if partner fields are filled.
    int xB = 0;
    if (r.innerOuter == u"内") xB = 12700;
    else if (r.innerOuter == u"外") xB = 20500;
    else return;
    MduPrint_V7::SetFont(form, 250, 300, font);
    column(xB + 100, xB + 1500, r.municipalityB);
    site(xB + 1600, xB + 3300, r.siteB, r.siteB1, r.siteB2);
    column(xB + 3400, xB + 4800, r.publicB);
    MduPrint_V7::SetFont(form, 230, 300, font);
    name(xB + 4900, xB + 6300, r.appraiserB);
    MduPrint_V7::SetFont(form, 280, 300, font);
    MduPrint_V7::PrintAlignedText(form, 100, y, xB + 7600, 0, 2, price(r.priceB));
}

}  // namespace

// Narrowing comes first because Val reads only half-width digits. １２ gives 12, 3A gives 3, and A3
// gives 0.
double ContactPointNumber(const QString& contactPoint) { return vb::Val(text::StrConv(contactPoint, text::vbNarrow)); }

// 中央 with 5 and 12 gives 中央5-12, and with 0 and 12 it gives 中央-12. Empty text with 5 and 0 gives
// 5. Trailing blanks of the text are dropped before the numbers are joined on.
QString ReviewSiteNumber(const QString& t, double first, double second)
{
    const QString s = vb::RTrim(t);
    if (s.isEmpty() && first == 0 && second != 0)
        return print_format::toWide(vb::Format(vb::Variant(second), u"######"));
    QString out = s;
    if (first != 0) out += vb::Format(vb::Variant(first), u"########");
    if (second != 0) out += QStringLiteral("-") + vb::Format(vb::Variant(second), u"########");
    return out;
}

std::vector<ReviewRow> SelectReviewRows(const QString& folder, const ReviewOptions& o)
{
    std::vector<ReviewRow> rows;
    const QString path = Opt1Path(folder);
    if (!ZkGlobal::FileExists(path)) return rows;
    std::vector<double> wanted;
    for (double n : o.numbers)
        if (n != 0) wanted.push_back(n);
    // Mode 1 covers the whole file and ignores the numbers. The other modes would end up with an
    // empty IN list, which is not valid SQL.
    if (o.mode != 1 && wanted.empty()) return rows;
    DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        if (o.mode == 1) {
            // The first row of each contact point and municipality, in stored order.
            auto rs = db.OpenRecordset(QStringLiteral("SELECT * From %1").arg(schema::kMainTable) + siteOrder() +
                                           QStringLiteral(", %1.行番号").arg(schema::kMainTable),
                                       jet::dbOpenSnapshot);
            // The map sorts by contact point and then by municipality number, which puts the
            // lowest municipality of each contact point first.
            std::map<std::pair<double, double>, ReviewRow> first;
            for (; !rs->IsEOF(); rs->MoveNext()) {
                ReviewRow r = rowOf(*rs);
                const double c = ContactPointNumber(r.contactPoint);
                if (c == 0) continue;
                // try_emplace leaves an existing entry alone, so the pair met first in stored
                // order is the one kept.
                first.try_emplace({c, r.number}, std::move(r));
            }
            // 0 can serve as the start value because contact point 0 was skipped above. Keys
            // (1,101), (1,203), (2,150) give the rows of 101 and 150.
            double previous = 0;
            for (auto& [key, r] : first) {
                if (key.first == previous) continue;
                previous = key.first;
                rows.push_back(std::move(r));
            }
            return;
        }
        QString sql = QStringLiteral("SELECT * From %1 WHERE %1.市区町村№ IN (").arg(schema::kMainTable);
        std::vector<vb::Variant> params;
        // Each number adds one question mark and one parameter in step, as the parameters are
        // matched by position.
        for (std::size_t i = 0; i < wanted.size(); ++i) {
            sql += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
            params.emplace_back(wanted[i]);
        }
        sql += QStringLiteral(")");
        // A Null contact point fails this comparison as well, so such pairs are left out along
        // with the empty ones.
        if (o.mode == 2) sql += QStringLiteral(" And %1.主要接点 <> ''").arg(schema::kMainTable);
        auto rs = db.OpenRecordset(sql + siteOrder() + QStringLiteral(", %1.行番号").arg(schema::kMainTable),
                                   jet::dbOpenSnapshot, params);
        for (; !rs->IsEOF(); rs->MoveNext()) rows.push_back(rowOf(*rs));
    });
    return rows;
}

int PrintContactReview(const ReviewOptions& o)
{
    // Marked rows that all lack a number mark no municipality.
    const bool anyNumber = std::any_of(o.numbers.begin(), o.numbers.end(), [](double n) { return n != 0; });
    // Mode 1 needs no marks; the other two need at least one marked row with a number.
    if (o.mode != 1 && (o.marked == 0 || !anyNumber)) {
        ui::MsgBox(QStringLiteral("印刷したい市区町村に印をつけて下さい。"), ui::vbExclamation);
        return 0;
    }
    const QString folder = kelst::CurrentDataFileFolder();
    if (!ZkGlobal::FileExists(Opt1Path(folder))) {
        ui::MsgBox(QStringLiteral("データが存在しません！"), ui::vbExclamation);
        return 0;
    }
    const std::vector<ReviewRow> rows = SelectReviewRows(folder, o);
    if (rows.empty()) {
        // Nothing selected: no job is begun, so none is ended.
        ui::MsgBox(QStringLiteral("対象データは存在しませんでした！"), ui::vbExclamation);
        if (o.progress) o.progress(QString());
        return 0;
    }
    MduPrint_V7::BeginPrint(o.kind);
    QString paper;
    std::int16_t zoom = 100;
    ZkGlobal::GetPaperScale(QStringLiteral("kl_opt1"), paper, zoom);
    const int n = static_cast<int>(rows.size());
    // Rounds up in whole numbers: 25 rows give 1 page and 26 give 2. n is at least 1, since an
    // empty selection has already returned.
    const int pages = (n - 1) / kLinesPerPage + 1;
    int printed = 0;
    for (int p = 1; p <= pages; ++p) {
        // Each page gets its own form, so a short last page shows no lines of the page before.
        std::unique_ptr<report::Form> form = MduPrint_V7::LoadPageForm(QStringLiteral("kl_opt1"), o.kind);
        if (!form) return printed;  // the job is abandoned and the missing form named
        MduPrint_V7::SetupPage(kl_Ctl::Load().CrDraw1, *form, paper, QStringLiteral("横"), 500, 500, 0, true, o.kind,
                               zoom);
        if (report::Item* item = form->item(QStringLiteral("頁")))
            item->setValue(QStringLiteral("P.") + QString::number(p));
        if (!vb::RTrim(o.block).isEmpty())
            if (report::Item* item = form->item(QStringLiteral("分科会名"))) item->setValue(o.block);
        for (int slot = 1; slot <= kLinesPerPage; ++slot) {
            // Slot 1 of page 2 is row 26.
            const int k = kLinesPerPage * (p - 1) + slot;
            if (k > n) break;
            const ReviewRow& r = rows[k - 1];
            if (o.progress) o.progress(QStringLiteral("ただ今、") + r.municipality + QStringLiteral("印刷中・・・"));
            printLine(*form, slot, k, r);
        }
        MduPrint_V7::NextPage(*form, o.kind);
        // Counted after the page is handed on, so a form that fails to load later still leaves the
        // right number to return.
        ++printed;
    }
    if (o.progress) o.progress(QStringLiteral("印刷は終わりました。"));
    MduPrint_V7::EndPrint(o.kind);
    return printed;
}

}  // namespace neighbour
