#include "platform/outside_headers.h"

#include "groups/group_sheet.h"

#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/municipality_files.h"
#include "common/paper_settings.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/value_conversion.h"
#include "data/table_names.h"
#include "groups/group_records.h"
#include "platform/grid/spread_grid.h"
#include "platform/jet/jet.h"
#include "platform/report/render.h"
#include "platform/vb/conversion.h"
#include "platform/vb/error.h"
#include "print/PRINT_V7.h"
#include "print/cell_text.h"
#include "print/keyed_table.h"
#include "print/kl_Ctl.h"
#include "print/kl_print.h"

#include <algorithm>
#include <array>

namespace kl_print {

namespace {

constexpr int kRowsPerPage = 15;
constexpr int kRowAreaTop = 3700;
constexpr int kRowPitch = 1600;
// A box: its site, names and prices above the divider 8 mm under its top, its location
// in the two lines under it (5 mm), so that an address of 40 characters prints whole.
// A location that needs more lines even at the smallest lettering takes them in the
// gap under its box, down to kBoxGap above the next row. The ratio to the large
// representative stands under the box; where the next row's box stands under it in the
// same column that gap is the ratio's line, so a box that grows there takes its ratio
// in: at the right of the location's last line, the location's lines keeping kRatioApart
// left of it.
constexpr int kBoxHeight = 1300;
constexpr int kLocationTop = 820;
constexpr int kBoxGap = 80;
constexpr int kRatioLine = 300;
constexpr int kRatioApart = 100;
constexpr int kRowAreaBottom = 27300;
// The page title on the line of the municipality, the ratio legend under it; both end
// above the column heads of the form (y 3000).
constexpr int kTitleY = 2200;
constexpr int kLegendY = 2550;
// A title of more than one line keeps under the heading's double rule (1960) and above
// the column heads (3000).
constexpr int kTitleTop = 2000;
constexpr int kHeadsTop = 3000;

// Box columns by group class (index 1–4): left, right and the connector column.
constexpr std::array<int, 5> kLeft{0, 1500, 2500, 8500, 14500};
constexpr std::array<int, 5> kRight{0, 6000, 7500, 13500, 19500};
constexpr std::array<int, 5> kConnector{0, 1000, 2000, 8000, 14000};

int clampClass(int c) { return c < 1 || c > 4 ? 0 : c; }

double number(const vb::Variant& v) { return vb::CDbl(DAV_EVI::NullToNumber(v)); }
QString text(const vb::Variant& v) { return vb::CStr(DAV_EVI::NullToEmpty(v)); }

using OpenTable = KeyedTable;

// The drawing of one sheet: the page being filled and what the connectors need.
class SheetDrawer {
public:
    explicit SheetDrawer(std::int16_t ratioFlag) : ratioFlag_(ratioFlag) {}

    // A new page on the form just loaded.
    void startPage(report::Form& form)
    {
        form_ = &form;
        lastTop_.fill(kRowAreaTop);
        lastBottom_.fill(kRowAreaTop);
    }

    // nextClass: the group class of the next row on the page, 0 for none.
    void box(const GroupSheetRow& row, int line, int page, OpenTable& sites, OpenTable& memos,
             double municipalityNumber, const QString& municipalityName, int nextClass)
    {
        const int c = clampClass(row.groupClass);
        const int L = kLeft[c], R = kRight[c], X = kConnector[c];
        const int T = kRowAreaTop + kRowPitch * (line - 1);
        const int M = T + 600;
        const bool found = sites.seek(key(row, municipalityNumber, municipalityName));
        const QString location = found ? text(sites.value(QStringLiteral("所在地番"))) : QString();
        const bool priced = memos.seek(key(row, municipalityNumber, municipalityName));
        const double a = priced ? number(memos.value(QStringLiteral("今回標準価格A"))) : 0;
        if (priced && ratioFlag_ == 1 && c == groups::kLargeRepresentativeSite) base_ = a;
        const QString ratio = priced && ratioFlag_ == 1 && base_ != 0 ? ratioText(a) : QString();
        const BoxLayout box = layout(location, ratio, R - L - 200, c != 0 && clampClass(nextClass) == c);
        const int B = T + box.height;
        if (line == 1 && page > 1) previous_ = c;

        form_->setPen(10);
        form_->drawLine(L, T, R, T);
        form_->drawLine(L, T, L, B);
        form_->drawLine(R, T, R, B);
        form_->drawLine(L, B, R, B);
        form_->setPen(8);
        form_->drawLine(L, T + 800, R, T + 800);
        form_->drawLine(L + 2800, T, L + 2800, T + 800);

        if (previous_ != 0) connectors(c, line, page, L, X, T, M);

        QString font;
        if (found) {
            const MduPrint_V7::CellText number = SiteNumberText(row.siteNumber, row.siteNumber1, row.siteNumber2);
            // The use class at the left of the second line, the appraiser right-aligned in
            // what it leaves. A name that line cannot hold even at the narrowest breaks
            // onto a second line of its own: the site number then moves up in lower
            // lettering and the label is set at its narrowest, to leave the name the most room.
            MduPrint_V7::SetFont(*form_, 250, 250, font);
            const report::Lettering small = form_->font();
            auto narrowest = [&](const QString& t) {
                return (report::lineWidth(t, small) * report::kFloorWidthPercent + 99) / 100 + 10;
            };
            const QString use = text(sites.value(QStringLiteral("用途区分")));
            const QString appraiser = text(sites.value(QStringLiteral("担当鑑定士")));
            const QString label =
                vb::RTrim(use).isEmpty() ? QString() : QStringLiteral("(") + use + QStringLiteral(")");
            const int cellLeft = L + 100, cellRight = L + 2700;
            int labelWidth = label.isEmpty() ? 0 : std::min(report::lineWidth(label, small), 1500);
            const bool twoLines =
                narrowest(appraiser) > cellRight - (label.isEmpty() ? cellLeft : cellLeft + labelWidth + 100);
            if (twoLines && !label.isEmpty()) labelWidth = std::min(narrowest(label), 1500);
            const int appraiserLeft = label.isEmpty() ? cellLeft : cellLeft + labelWidth + 100;

            // Every text in its own box of the site's frame, fitted where it is long.
            if (twoLines) MduPrint_V7::SetFont(*form_, 260, 250, font);
            else MduPrint_V7::SetFont(*form_, 260, 300, font);
            // One line: a long site text gives way to its number, which stays whole.
            const int numberTop = T + (twoLines ? 40 : 100);
            MduPrint_V7::PrintCellText(*form_, {cellLeft, 2600, numberTop, form_->font().height}, numberTop, number,
                                       MduPrint_V7::OneLine::Smaller);
            // The location on its line while that holds it; a longer one takes the box's
            // second line, smaller as needed, before any of it is cut.
            MduPrint_V7::SetFont(*form_, 280, 280, font);
            MduPrint_V7::PrintCellText(*form_,
                                       {L + 100, box.locationWidth, T + kLocationTop, B - T - kLocationTop - 20},
                                       T + 850, {location, {}}, MduPrint_V7::OneLine::Smaller);
            MduPrint_V7::SetFont(*form_, 250, 250, font);
            if (!label.isEmpty())
                MduPrint_V7::PrintAlignedText(*form_, cellLeft, T + (twoLines ? 330 : 450), labelWidth, 0, 1, label);
            if (twoLines) {
                form_->setAlignment(report::Align::Right);
                form_->drawWrappedText(appraiserLeft, T + 320, cellRight - appraiserLeft, 470, appraiser);
            } else {
                MduPrint_V7::PrintAlignedText(*form_, appraiserLeft, T + 450, cellRight - appraiserLeft, 0, 2,
                                              appraiser);
            }
        }
        if (priced) {
            QString thousands = QStringLiteral("#,###");
            MduPrint_V7::SetFont(*form_, 320, 300, font);
            MduPrint_V7::PrintAlignedText(*form_, L + 2900, T + 100, R - 200 - (L + 2900), 0, 2,
                                          PRINT_V7::FormatNumber(vb::Variant(a), thousands));
            MduPrint_V7::SetFont(*form_, 260, 280, font);
            const double ratio1 = number(memos.value(QStringLiteral("率1")));
            if (ratio1 != 0) {
                QString pattern = QStringLiteral("##0.0");
                MduPrint_V7::PrintAlignedText(
                    *form_, R - 900, T + 450, 800, 0, 2,
                    QStringLiteral("(") + PRINT_V7::FormatNumber(vb::Variant(ratio1), pattern) + QStringLiteral(")"));
            }
            thousands = QStringLiteral("#,###");
            MduPrint_V7::PrintAlignedText(
                *form_, L + 2900, T + 450, R - 1000 - (L + 2900), 0, 2,
                PRINT_V7::FormatNumber(memos.value(QStringLiteral("前回標準価格B")), thousands));
            if (!ratio.isEmpty() && box.ratioInBox) {
                // On the location's last line, at the foot of the location's band.
                const int left = L + 100 + box.locationWidth + kRatioApart;
                MduPrint_V7::PrintAlignedText(*form_, left, B - 20 - form_->font().height, R - 100 - left, 0, 2, ratio);
            } else if (!ratio.isEmpty()) {
                MduPrint_V7::PrintAlignedText(*form_, L + 100, B + 10, R - L - 200, 0, 2, ratio);
            }
        }
        lastTop_[c] = T;
        lastBottom_[c] = B;
        previous_ = c;
    }

    // The members' and the representatives' connectors run on to the foot of a page
    // the group goes on after.
    void pageFoot(const std::vector<GroupSheetRow>& rows, std::size_t drawn)
    {
        form_->setPen(5);
        const std::size_t next = drawn + 1;
        if (next < rows.size() && rows[drawn].groupClass == groups::kGroupMemberSite &&
            rows[next].groupClass == groups::kGroupMemberSite)
            form_->drawLine(kConnector[4], lastTop_[4] + 600, kConnector[4], kRowAreaBottom);
        for (std::size_t i = next; i < rows.size(); ++i) {
            if (rows[i].groupClass != groups::kRepresentativeSite) continue;
            form_->drawLine(kConnector[3], lastTop_[3] + 600, kConnector[3], kRowAreaBottom);
            break;
        }
    }

private:
    static std::vector<vb::Variant> key(const GroupSheetRow& row, double municipalityNumber,
                                        const QString& municipalityName)
    {
        return {vb::Variant(municipalityNumber), vb::Variant(municipalityName), vb::Variant(row.siteNumber),
                vb::Variant(row.siteNumber1), vb::Variant(row.siteNumber2)};
    }

    // The ratio to the large representative of a site priced a: "[", the percent with
    // one decimal, "]"; empty brackets for a price of 0.
    QString ratioText(double a) const
    {
        const QString percent = vb::Format(vb::Variant(a / base_ * 100), u"###.#");
        QString pattern = QStringLiteral("##0.0");
        return QStringLiteral("[") + PRINT_V7::FormatNumber(vb::Variant(percent), pattern) + QStringLiteral("]");
    }

    struct BoxLayout {
        int height = kBoxHeight;
        int locationWidth = 0;
        bool ratioInBox = false;
    };

    // The box's height: kBoxHeight, or more where its location needs further lines at
    // the smallest lettering, as far as the row's gap allows; and where the ratio goes.
    // A ratio that would stand under a grown box over the next box of its column goes
    // into the box beside the location's last line, the location's lines narrower for it.
    BoxLayout layout(const QString& location, const QString& ratio, int width, bool nextInColumn)
    {
        BoxLayout out{kBoxHeight, width, false};
        if (location.isEmpty()) return out;
        const bool ratioInGap = !ratio.isEmpty() && nextInColumn;
        int needed = locationHeight(location, width);
        if (ratioInGap && needed > kBoxHeight) {
            QString name;
            MduPrint_V7::SetFont(*form_, 260, 280, name);
            out.ratioInBox = true;
            out.locationWidth = width - report::lineWidth(ratio, form_->font()) - kRatioApart;
            needed = locationHeight(location, out.locationWidth);
        }
        const int most = kRowPitch - (ratioInGap && !out.ratioInBox ? kRatioLine : kBoxGap);
        out.height = std::clamp(needed, kBoxHeight, std::max(kBoxHeight, most));
        return out;
    }

    // The height from the box's top a location needs at the width, at the smallest lettering.
    int locationHeight(const QString& location, int width)
    {
        QString name;
        MduPrint_V7::SetFont(*form_, 280, 280, name);
        return kLocationTop + MduPrint_V7::HeightAtFloor({location, {}}, form_->font(), width) + 20;
    }

    void connectors(int c, int line, int page, int L, int X, int T, int M)
    {
        form_->setPen(5);
        form_->drawLine(X, M, L, M);
        if (line == 1 && page > 1) form_->drawLine(X, M, X, kRowAreaTop);
        else form_->drawLine(X, M, X, T - 1000);
        if (line == 1) return;
        const int prev = previous_;
        if (prev == groups::kLargeRepresentativeSite && c == groups::kGroupMemberSite) {
            const int y = lastTop_[2] + 600;
            form_->drawLine(kRight[2], y, kConnector[4], y);
        } else if (prev < c) {
            const int y = lastTop_[prev] + 600;
            const int x = kRight[prev] + 500;
            form_->drawLine(kRight[prev], y, x, y);
            form_->drawLine(x, y, x, M);
        } else if (prev > c) {
            if (page != 1 && lastBottom_[c] == kRowAreaTop) {
                form_->drawLine(X, lastTop_[c], X, M);
            } else {
                const int y = lastTop_[c] + 600;
                form_->drawLine(L, y, X, y);
                form_->drawLine(X, y, X, M);
            }
        }
    }

    report::Form* form_ = nullptr;
    std::int16_t ratioFlag_;
    int previous_ = 0;
    double base_ = 0;
    std::array<int, 5> lastTop_{};
    std::array<int, 5> lastBottom_{};
};

void showWorkList(grid::SpreadGrid* g, const std::vector<GroupSheetRow>& rows)
{
    if (!g) return;
    g->SetMaxRows(0);
    g->SetMaxRows(static_cast<int>(rows.size()));
    int r = 0;
    for (const GroupSheetRow& row : rows) {
        ++r;
        g->SetRowValues(r, {vb::Variant(static_cast<double>(row.groupClass)), vb::Variant(row.siteNumber),
                            vb::Variant(row.siteNumber1), vb::Variant(row.siteNumber2), vb::Variant(row.code)});
    }
}

}  // namespace

std::vector<GroupSheetRow> ReadSheetGroup(const QString& groupFilePath, const QString& groupCode)
{
    std::vector<GroupSheetRow> rows;
    if (!ZkGlobal::FileExists(groupFilePath)) return rows;
    // The group is the codes that share the large representative's key-site and
    // large-representative ordinals; the prefix goes to the engine as a parameter.
    const QString prefix = groupCode.left(6);
    DAV_EVI::WithDatabase(groupFilePath, [&](jet::Database& db) {
        auto rs =
            db.OpenRecordset(QStringLiteral("SELECT * From %1 Where (%1.群区分 >= 2) And "
                                            "(%1.群区分コード1 >= ? And %1.群区分コード1 <= ?) "
                                            "ORDER BY %1.群区分コード1")
                                 .arg(schema::kMainTable),
                             jet::dbOpenDynaset, {vb::Variant(prefix), vb::Variant(prefix + QStringLiteral("999999"))});
        for (; !rs->IsEOF(); rs->MoveNext()) {
            GroupSheetRow row;
            row.groupClass = static_cast<int>(vb::Val(text(rs->Value(QStringLiteral("群区分")))));
            row.siteNumber = text(rs->Value(QStringLiteral("標準宅地番号")));
            row.siteNumber1 = vb::Val(text(rs->Value(QStringLiteral("標準宅地番号1"))));
            row.siteNumber2 = vb::Val(text(rs->Value(QStringLiteral("標準宅地番号2"))));
            row.code = text(rs->Value(QStringLiteral("群区分コード1")));
            rows.push_back(std::move(row));
        }
    });
    return rows;
}

SheetOutcome PrintSiteGroupSheet(const GroupSheetCaller& caller, double municipalityNumber,
                                 const QString& municipalityName, const QString& groupCode, MduPrint_V7::PrintKind kind,
                                 std::int16_t ratioFlag)
{
    const QString folder = kelst::CurrentDataFileFolder();
    const QString groupPath = groups::GroupFilePath(folder, municipalityNumber);
    if (!ZkGlobal::FileExists(groupPath)) return SheetOutcome::Printed;
    const std::vector<GroupSheetRow> rows = ReadSheetGroup(groupPath, groupCode);
    // Nothing of the group is on file (the list was older than the file): no page.
    if (rows.empty()) return SheetOutcome::Printed;
    showWorkList(caller.workList, rows);

    OpenTable sites, memos;
    sites.open(kelst::FindMunicipalityFile(folder, municipalityNumber, kelst::SiteRecordFile));
    memos.open(kelst::FindMunicipalityFile(folder, municipalityNumber, kelst::MemoPriceFile));

    if (!PrintJobOpen()) {
        MduPrint_V7::BeginPrint(kind);
        PrintJobOpen() = true;
    }
    QString paper;
    std::int16_t zoom = 100;
    ZkGlobal::GetPaperScale(caller.name, paper, zoom);

    const std::size_t n = rows.size();
    const int pages = static_cast<int>((n - 1) / kRowsPerPage) + 1;
    std::unique_ptr<report::Form> form;
    SheetDrawer drawer(ratioFlag);
    for (int p = 1; p <= pages; ++p) {
        form = MduPrint_V7::LoadPageForm(QStringLiteral("kl_08"), kind);
        if (!form) {
            // The job is abandoned and the user told which form is missing.
            PrintJobOpen() = false;
            sites.close();
            memos.close();
            return SheetOutcome::JobEnded;
        }
        MduPrint_V7::SetupPage(kl_Ctl::Load().CrDraw1, *form, paper, QStringLiteral("縦"), 500, 500, 0, true, kind,
                               zoom);
        const GroupSheetRow& head = rows.front();
        QString font;
        MduPrint_V7::SetFont(*form, 260, 300, font);
        const MduPrint_V7::CellText headNumber = SiteNumberText(head.siteNumber, head.siteNumber1, head.siteNumber2);
        const QString pageText = QStringLiteral("－") + vb::Format(vb::Variant(static_cast<double>(p)), u"###");
        // Title and legend stand above the column heads: the first box row starts
        // right under the heads, and from page 2 on its box may be in the right column.
        // The title keeps right of the municipality (its item ends at 8500); a site
        // text too long for that place gives up its end, never its number nor the page.
        // Where one line does not hold it, the title takes the lines between the heading's
        // double rule and the column heads (above the legend where there is one), smaller
        // as needed down to the floor, before its site text gives way.
        constexpr int titleLeft = 8600, titleRight = 19000;
        const MduPrint_V7::CellText title{QStringLiteral("頁 №：") + headNumber.text, headNumber.end + pageText,
                                          headNumber.endOnOwnLine};
        if (!title.endOnOwnLine && MduPrint_V7::HoldsOnOneLine(title.whole(), form->font(), titleRight - titleLeft)) {
            MduPrint_V7::PrintAlignedText(*form, titleLeft, kTitleY, titleRight - titleLeft, 0, 2, title.whole());
        } else {
            const int top = kTitleTop, bottom = ratioFlag == 1 ? kLegendY - 40 : kHeadsTop - 40;
            const report::Lettering designed = form->font();
            report::Lettering f = designed;
            QStringList lines;
            for (int h = designed.height; h >= report::kFloorHeight; h = std::max(h - 20, report::kFloorHeight)) {
                f = MduPrint_V7::LetteringAtHeight(designed, h);
                const int room = std::max(1, 1 + (bottom - top - h) / f.effLinePitch());
                lines = MduPrint_V7::BreakCellText(title, f, titleRight - titleLeft, room);
                if (lines.join(QString()) == title.whole() || h == report::kFloorHeight) break;
            }
            // The title is one value: its lines share one lettering, not each its own fit.
            const MduPrint_V7::OneWidthLines set =
                MduPrint_V7::LinesInOneWidth(title, f, titleRight - titleLeft, lines);
            form->setFont(set.font.width, set.font.height, set.font.name);
            int y = top;
            for (const QString& l : set.lines) {
                form->setAlignment(report::Align::Right);
                form->drawFittedText(titleLeft, y, titleRight - titleLeft, 0, l);
                y += f.effLinePitch();
            }
            form->setFont(designed.width, designed.height, designed.name);
        }
        if (ratioFlag == 1)
            MduPrint_V7::PrintAlignedText(*form, 0, kLegendY, 19000, 0, 2, QStringLiteral("[大代表との比率]"));
        if (report::Item* item = form->item(QStringLiteral("市区町村"))) item->setValue(municipalityName);
        drawer.startPage(*form);

        std::size_t r = static_cast<std::size_t>(kRowsPerPage) * (p - 1);
        for (int line = 1; line <= kRowsPerPage && r < n; ++line, ++r)
            drawer.box(rows[r], line, p, sites, memos, municipalityNumber, municipalityName,
                       line < kRowsPerPage && r + 1 < n ? rows[r + 1].groupClass : 0);
        if (p < pages) drawer.pageFoot(rows, r - 1);
        MduPrint_V7::NextPage(*form, kind);
    }
    sites.close();
    memos.close();
    return SheetOutcome::Printed;
}

}  // namespace kl_print
