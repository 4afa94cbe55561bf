#include "platform/outside_headers.h"

#include "pricelist/price_list_pages.h"

#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/municipality_files.h"
#include "common/paper_settings.h"
#include "common/paths.h"
#include "common/value_conversion.h"
#include "platform/jet/jet.h"
#include "platform/report/form.h"
#include "platform/report/render.h"
#include "platform/text/cp932.h"
#include "platform/vb/conversion.h"
#include "platform/vb/error.h"
#include "pricelist/price_list_layout.h"
#include "print/PRINT_V7.h"
#include "print/cell_text.h"
#include "print/keyed_table.h"
#include "print/kl_Ctl.h"
#include "print/kl_print.h"
#include "representative/representative_price_list.h"

#include <algorithm>
#include <climits>
#include <initializer_list>

namespace pricelist {

namespace {

QString fieldText(const vb::Variant& v) { return vb::CStr(DAV_EVI::NullToEmpty(v)); }
double fieldNumber(const vb::Variant& v) { return vb::CDbl(DAV_EVI::NullToNumber(v)); }

void setItem(report::Form& form, const QString& name, const QString& value)
{
    if (report::Item* it = form.item(name)) it->setValue(value);
}

// An item of a row: the base name and the row's slot in plain digits.
QString rowItem(const char16_t* base, int slot) { return QString::fromUtf16(base) + QString::number(slot); }

// The files of the municipality whose sites are printing; opened again when the list
// moves on to another municipality (extracted lists span several).
class MunicipalityFiles {
public:
    MunicipalityFiles(bool studyRows) : studyRows_(studyRows) {}
    ~MunicipalityFiles() { close(); }

    void use(double number)
    {
        if (open_ && number == number_) return;
        close();
        const QString folder = kelst::CurrentDataFileFolder();
        sites.open(kelst::FindMunicipalityFile(folder, number, kelst::SiteRecordFile));
        const QString studyPath = kelst::FindMunicipalityFile(folder, number, kelst::RankingFile);
        if (studyRows_ && ZkGlobal::FileExists(studyPath)) DAV_EVI::OpenDatabase(study, studyPath);
        memos.open(kelst::FindMunicipalityFile(folder, number, kelst::MemoPriceFile));
        number_ = number;
        open_ = true;
    }

    // The study rows of a site with a kind, in 行番号 order.
    std::vector<StudyRow> studyRows(const kelst::SiteKey& key)
    {
        return study ? representative::ReadReviewRows(*study, key) : std::vector<StudyRow>{};
    }

    void close()
    {
        sites.close();
        memos.close();
        DAV_EVI::CloseDatabase(study);
        open_ = false;
    }

    kl_print::KeyedTable sites;
    kl_print::KeyedTable memos;

private:
    bool studyRows_;
    jet::DatabasePtr study;
    bool open_ = false;
    double number_ = 0;
};

std::vector<vb::Variant> keyOf(const kelst::SiteKey& k)
{
    return {vb::Variant(k.MunicipalityNo), vb::Variant(k.Municipality), vb::Variant(k.SiteNumber),
            vb::Variant(k.SiteNumber1), vb::Variant(k.SiteNumber2)};
}

void drawRight(report::Form& form, int rightEdge, int y, const QString& text)
{
    MduPrint_V7::PrintAlignedText(form, 0, y, rightEdge, 0, 2, text);
}

// A number of the memo-price row at its column; Null and 0 print nothing.
void drawNumber(report::Form& form, const kl_print::KeyedTable& memos, const char16_t* field, int rightEdge, int y,
                const QString& pattern)
{
    if (rightEdge == 0) return;
    const vb::Variant v = memos.value(QString::fromUtf16(field));
    if (v.isNull()) return;
    QString format = pattern;
    const QString text = PRINT_V7::FormatNumber(v, format);
    if (!text.isEmpty()) drawRight(form, rightEdge, y, text);
}

// The municipality column of a row: the site's municipality on the row's line and
// the appraiser in the item under it, each on its own line while that holds it (set
// narrower where needed); where one needs more, both are stacked in the column's part
// of the row and break onto the lines it has.
void MunicipalityAndName(report::Form& form, int left, int right, int top, const report::Lettering& rowFont,
                         const QString& municipality, const QString& item, const QString& name)
{
    std::vector<MduPrint_V7::StackedText> texts;
    texts.push_back({{municipality, {}}, top + 500, rowFont.width, rowFont.height, {}, left});
    // Stacked, they take the column from where its appraiser starts.
    int cellLeft = left;
    if (const report::Item* it = form.item(item); it && !name.isEmpty()) {
        texts.push_back({{name, {}}, it->box.y, it->box.font.width, it->box.font.height, item});
        cellLeft = std::min(left, it->box.x);
    }
    MduPrint_V7::PrintStackedTexts(form, {cellLeft, right - cellLeft, top + 50, kRowPitch - 100}, texts);
}

struct RowContext {
    const PriceListOptions& options;
    const StyleColumns& columns;
    MunicipalityFiles& files;
};

void printListRow(report::Form& form, const RowContext& c, const ListSite& site, int slot, int index)
{
    const PriceListOptions& o = c.options;
    const StyleColumns& col = c.columns;
    const int top = ListRowTop(slot);
    QString font;
    kl_print::KeyedTable& sites = c.files.sites;
    const bool hasRecord = sites.seek(keyOf(site.key));
    // The order number prints only beside a site record; the study lines make room for it.
    QString serialText;
    if (hasRecord) {
        double serial = 0;
        switch (o.serial) {
        case SerialSource::Position: serial = index; break;
        case SerialSource::RowNumber: serial = site.rowNumber; break;
        case SerialSource::SiteRecord: serial = fieldNumber(sites.value(QStringLiteral("整理番号"))); break;
        case SerialSource::None: break;
        }
        QString serialFormat = QStringLiteral("####");
        serialText = PRINT_V7::FormatNumber(vb::Variant(serial), serialFormat);
    }
    // The study lines stand under the row whenever the site has any, like its prices,
    // also for a site without a site record. Where the order number shares their
    // column, they end before it; the styles that name the subcommittee and its
    // representative give them a column of their own, so a long name never takes their
    // room.
    {
        const std::vector<StudyRow> study = c.files.studyRows(site.key);
        if (!study.empty()) {
            int right = col.studyRight;
            if (col.serialRight != 0 && !serialText.isEmpty())
                right = std::min(right, col.serialRight - report::lineWidth(serialText, form.font()) - 150);
            PrintStudyLines(form, study, 100, top, right - 100);
        }
    }
    if (hasRecord) {
        if (col.subcommitteeItems) {
            MduPrint_V7::SetNameItem(form, rowItem(u"分科会", slot), o.subcommitteeName);
            MduPrint_V7::SetNameItem(form, rowItem(u"代表鑑定士", slot), o.representativeText);
        }
        const bool appraiser = (col.appraiser == AppraiserRule::Always && !(o.style == 2 && o.style2NoAppraiser)) ||
                               (col.appraiser == AppraiserRule::WhenOpinionTicked && o.appraiserInOpinion);
        const QString name = appraiser ? fieldText(sites.value(QStringLiteral("担当鑑定士"))) : QString();
        if (col.municipalityLeft != 0) {
            const report::Lettering rowFont = form.font();
            MunicipalityAndName(form, col.municipalityLeft, col.municipalityRight, top, rowFont,
                                fieldText(sites.value(QStringLiteral("市区町村"))), rowItem(u"鑑定士", slot), name);
        } else if (appraiser) {
            // Under the opinion (styles 13, 14): a name one line cannot hold takes a second
            // line from the opinion's part of the row.
            const report::Item* it = form.item(rowItem(u"鑑定士", slot));
            if (it && !MduPrint_V7::HoldsOnOneLine(name, it->box.font, it->box.w)) {
                const int nameTop = top + 710;
                // Two lines at the floor, down to 40 above the row's rule.
                MduPrint_V7::SetNameItemInRow(form, rowItem(u"鑑定士", slot), name, nameTop,
                                              top + kRowPitch - 40 - nameTop);
                if (report::Item* opinion = form.item(rowItem(u"意見", slot)))
                    opinion->box.h = nameTop - 10 - opinion->box.y;
            } else {
                MduPrint_V7::SetNameItem(form, rowItem(u"鑑定士", slot), name);
            }
        }
        if (col.municipalityLeft == 0 && vb::Trim(name).isEmpty()) {
            // No appraiser under the opinion (styles 13, 14): the opinion's lines run on to
            // the foot of the row, as far as the other styles give theirs.
            if (report::Item* opinion = form.item(rowItem(u"意見", slot)))
                opinion->box.h = std::max(opinion->box.h, top + kRowPitch - 30 - opinion->box.y);
        }

        drawRight(form, col.serialRight, top + 500, serialText);

        kl_print::PrintSiteNumberCell(form, col.siteCellX, top, site.key.SiteNumber, site.key.SiteNumber1,
                                      site.key.SiteNumber2, vb::Variant(), -1);
        if (site.groupClass != 0) {
            MduPrint_V7::SetFont(form, 220, 250, font);
            MduPrint_V7::PrintAlignedText(form, col.siteCellX, top + 900, 3500, 0, 1, GroupClassLabel(site.groupClass));
        }

        const QString location = fieldText(sites.value(QStringLiteral("所在地番")));
        if (report::Item* item = form.item(rowItem(u"所在", slot))) {
            // A long address is set in smaller lettering so that it stays in its box.
            if (text::byteLength(location) > 90) {
                item->setMember(report::MemberCharWidth, 220);
                item->setMember(report::MemberHalfPitch, 110);
                item->setMember(report::MemberCharHeight, 220);
                item->setMember(report::MemberLinePitch, 220);
                item->setMember(report::MemberPitch, 220);
                item->setMember(report::MemberFitWidth, 210);
            }
        }
        // The address takes the row's height for its lines before any of it is cut.
        MduPrint_V7::SetItemKeepingEnd(form, rowItem(u"所在", slot), {location, {}}, top + 30, kRowPitch - 60);

        if (o.useClass != UseClassColumn::Omit) {
            QString use;
            if (o.useClass == UseClassColumn::TaxClass) {
                use = fieldText(sites.value(QStringLiteral("予備文字")));
            } else {
                use = fieldText(sites.value(QStringLiteral("用途区分")));
                if (o.style == 9 || o.style == 10) use = UseClassShortName(use);
            }
            setItem(form, rowItem(u"用途区分", slot), use);
        }
    }

    MduPrint_V7::SetFont(form, col.priceFontSize, col.priceFontSize, font);
    kl_print::KeyedTable& memos = c.files.memos;
    if (!memos.seek(keyOf(site.key))) return;
    const QString thousands = QStringLiteral("###,###,###");
    const QString ratio = QStringLiteral("##0.0");
    const int y = top + 500;
    drawNumber(form, memos, u"今回標準価格A", col.priceA, y, thousands);
    drawNumber(form, memos, u"前回標準価格B", col.priceB, y, thousands);
    drawNumber(form, memos, u"今回鑑定価格C", col.priceC, y, thousands);
    drawNumber(form, memos, u"前回鑑定価格D", col.priceD, y, thousands);
    drawNumber(form, memos, u"率1", col.ratio1, y, ratio);
    drawNumber(form, memos, u"率2", col.ratio2, y, ratio);
    if (col.opinion && !o.noOpinion)
        setItem(form, rowItem(u"意見", slot), fieldText(memos.value(QStringLiteral("代表不動産鑑定士意見"))));
}

// A value of the site record.
struct Record {
    const kl_print::KeyedTable& t;
    QString text(const char* field) const { return fieldText(t.value(QString::fromUtf8(field))); }
    double number(const char* field) const { return fieldNumber(t.value(QString::fromUtf8(field))); }
};

void drawLeft(report::Form& form, int x, int y, const QString& text)
{
    MduPrint_V7::PrintAlignedText(form, x, y, 3500, 0, 1, text);
}

// Sets the item of a row by its base name.
void setRowItem(report::Form& form, const char16_t* base, int slot, const QString& value)
{
    setItem(form, rowItem(base, slot), value);
}

// The record columns the coordinate styles draw: parcel, use, road, services,
// transport, planning and fire zone.
void drawRecordColumns(report::Form& form, const PriceListOptions& o, const SiteColumns& col, const Record& r, int slot,
                       int top)
{
    QString font;
    if (col.areaRight != 0) {
        const QString area = AreaItemText(r.number("地積"));
        if (!area.isEmpty()) drawRight(form, col.areaRight, top + 500, area);
    }
    if (col.shape != 0) {
        drawLeft(form, col.shape, top + 300, r.text("対象形状"));
        if (o.shapeRatio) {
            const QString ratio = ShapeRatioText(r.number("対象形状比1"), r.number("対象形状比2"));
            if (!ratio.isEmpty()) drawLeft(form, col.shape, top + 700, ratio);
        }
    }
    if (col.use != 0) {
        setRowItem(form, u"利用の現況", slot, r.text("対象利用現況"));
        MduPrint_V7::SetFont(form, col.letterWidth, 280, font);
        if (!o.noStructure) {
            const QString structure = StructureText(r.text("対象構造"), r.number("対象階層F"), r.number("対象階層B"));
            if (!structure.isEmpty()) drawLeft(form, col.use, top + 700, structure);
        }
    }
    if (col.road != 0) {
        drawLeft(form, col.road, top + 150, RoadLine(r.text("道路方位"), r.number("道路幅員")));
        drawLeft(form, col.road, top + 500, r.text("道路種別"));
        drawLeft(form, col.road, top + 850, SideRoadLine(r.text("側道方位"), r.text("側道状況")));
    }
    if (col.services != 0)
        drawLeft(form, col.services, top + 500, UtilitiesText(r.text("上水道"), r.text("都市ガス"), r.text("下水道")));
    if (col.transport != 0) {
        const QString station = r.text("最寄駅");
        const QString bus = r.text("最寄バス停");
        double metres = 0;
        bool stop = true;
        if (!vb::RTrim(station).isEmpty()) {
            setRowItem(form, u"駅名", slot, station);
            metres = r.number("最寄駅m");
        } else if (!vb::RTrim(bus).isEmpty()) {
            setRowItem(form, u"駅名", slot, bus + QStringLiteral("バス停"));
            metres = r.number("最寄バス停m");
        } else {
            stop = false;
        }
        if (stop) {
            const QString distance = kl_print::FormatDistance(metres);
            if (!distance.isEmpty()) drawRight(form, col.transport + col.distanceSpan, top + 700, distance);
        }
    }
    if (col.planning != 0) {
        const double coverage = r.number("指定建ぺい率");
        const double floorArea = o.baseFloorArea ? r.number("基準容積率") : r.number("指定容積率");
        const PlanningLines lines = PlanningText(r.text("区域"), r.text("用途地域"), coverage, floorArea, o.bothRatios);
        if (!lines.line1.isEmpty()) {
            drawLeft(form, col.planning, top + 150, lines.line1);
            if (lines.circled) drawLeft(form, col.planning, top + 150, QStringLiteral("○"));
        }
        if (!lines.line2.isEmpty()) drawLeft(form, col.planning, top + 500, lines.line2);
        const QString fire = FireZoneMark(r.text("防火規制"));
        if (!fire.isEmpty()) drawLeft(form, col.planning, top + 850, fire);
    }
}

// Smaller lettering for a long text in its item, set before the text: the engine's
// floor, so that it stays readable.
void setLongText(report::Form& form, const char16_t* base, int slot, const QString& value)
{
    report::Item* it = form.item(rowItem(base, slot));
    if (!it) return;
    if (text::byteLength(value) > 40) {
        it->setMember(report::MemberCharHeight, report::kFloorHeight);
        it->setMember(report::MemberCharWidth, report::kFloorHeight);
        it->setProperty(QStringLiteral("HenFontWidth"), report::kFloorHeight / 2);
        it->setMember(report::MemberPitch, report::kFloorHeight);
        it->setMember(report::MemberFitWidth, report::kFloorHeight);
    }
    it->setValue(value);
}

void setHeightDifference(report::Form& form, int style, const char16_t* base, int slot, const Record& r,
                         const char* kind, const char* first, const char* second, const char* words)
{
    report::Item* it = form.item(rowItem(base, slot));
    if (!it) return;
    const double a = r.number(first), b = r.number(second);
    QString text = kl_print::FormatHeightDifference(vb::Variant(r.text(kind)), vb::Variant(a), vb::Variant(b),
                                                    vb::Variant(r.text(words)));
    // A range is fitted into the item by the engine, never below its floor.
    if (a == 0 && b == 0 && (style == 13 || style == 14)) text.remove(u' ').remove(u'　');
    it->setValue(text);
}

// The named items of the styles whose forms carry one item a value and row.
void setNamedItems(report::Form& form, int style, const ListSite& site, const Record& r, int slot)
{
    // The site's number stays whole under its text, which gives way to it: a long text
    // takes the row's height for its lines before any of it is cut.
    const QString number = NamedSiteNumberText(site.key.SiteNumber, site.key.SiteNumber1, site.key.SiteNumber2);
    const MduPrint_V7::CellText parts = kl_print::SiteNumberText(site.key.SiteNumber, number);
    if (report::Item* it = form.item(rowItem(u"標準宅地番号", slot))) {
        // A text alone the item would break before its last digits ("…天満－" over "１２",
        // read as a number) is broken here instead, where no line may read so.
        const bool numberLine = parts.end.isEmpty() && it->box.wrap &&
                                MduPrint_V7::WrapCellText(parts.text, it->box.font, it->box.w) !=
                                    report::wrapLine(parts.text, it->box.font, it->box.w);
        if (text::byteLength(number) <= 30 && number.contains(u'\n') == parts.endOnOwnLine && !numberLine) {
            it->setValue(number);
        } else {
            it->setMember(report::MemberFitWidth, 200);
            MduPrint_V7::SetItemKeepingEnd(form, it->name, parts, SiteRowTop(slot) + 30, kRowPitch - 60);
        }
    }
    setRowItem(form, u"幅員", slot, RoadWidthText(r.number("道路幅員")));
    setRowItem(form, u"舗装の有無", slot, r.text("道路舗装"));
    setRowItem(form, u"道路の種別", slot, r.text("道路種別"));
    setRowItem(form, u"系統連続性", slot, r.text("道路系統"));
    setRowItem(form, u"最寄駅への距離", slot, StopWithDistanceText(r.text("最寄駅"), r.number("最寄駅m")));
    setRowItem(form, u"最寄ﾊﾞｽ停への距離", slot, StopWithDistanceText(r.text("最寄バス停"), r.number("最寄バス停m")));
    setRowItem(form, u"上水道", slot, r.text("上水道"));
    setRowItem(form, u"下水道", slot, r.text("下水道"));
    setRowItem(form, u"都市ガス", slot, r.text("都市ガス"));
    setRowItem(form, u"区域", slot, r.text("区域"));
    setRowItem(form, u"用途地域", slot, r.text("用途地域"));
    setRowItem(form, u"指定建ぺい率", slot, RatioItemText(r.number("指定建ぺい率")));
    setRowItem(form, u"指定容積率", slot, RatioItemText(r.number("指定容積率")));

    double n = 0;
    setRowItem(form, u"標準的画地_規模", slot, AreaItemText(r.number("標準規模")));
    setRowItem(form, u"標準的画地_形状", slot, r.text("標準形状"));
    n = r.number("標準間口");
    setRowItem(form, u"標準的画地_間口", slot, kl_print::FormatNumberTrim(n));
    n = r.number("標準奥行");
    setRowItem(form, u"標準的画地_奥行", slot, kl_print::FormatNumberTrim(n));
    setHeightDifference(form, style, u"標準的画地_高低差", slot, r, "標準高低差区分", "標準高低差1", "標準高低差2",
                        "標準高低差");
    setRowItem(form, u"標準的画地_接面関係", slot, r.text("標準接面関係"));
    setLongText(form, u"標準的画地_標準的使用", slot, r.text("標準標準的使用"));
    setRowItem(form, u"評価対象地_規模", slot, AreaItemText(r.number("対象規模")));
    setRowItem(form, u"評価対象地_形状", slot, r.text("対象形状"));
    n = r.number("対象間口");
    setRowItem(form, u"評価対象地_間口", slot, kl_print::FormatNumberTrim(n));
    n = r.number("対象奥行");
    setRowItem(form, u"評価対象地_奥行", slot, kl_print::FormatNumberTrim(n));
    setHeightDifference(form, style, u"評価対象地_高低差", slot, r, "対象高低差区分", "対象高低差1", "対象高低差2",
                        "対象高低差");
    setRowItem(form, u"評価対象地_接面関係", slot, r.text("対象接面関係"));
    setRowItem(form, u"評価対象地_利用の現況", slot, r.text("対象利用現況"));
    setLongText(form, u"評価対象地_最有効使用", slot, r.text("対象最有効使用"));
}

void printSiteRow(report::Form& form, const RowContext& c, const ListSite& site, int slot, int index)
{
    const PriceListOptions& o = c.options;
    kl_print::KeyedTable& sites = c.files.sites;
    if (!sites.seek(keyOf(site.key))) return;
    const SiteColumns col = SiteColumnsFor(o.style);
    const Record r{sites};
    const int top = SiteRowTop(slot);
    QString font;
    if (!col.namedItems) MduPrint_V7::SetFont(form, col.letterWidth, col.letterHeight, font);
    if (col.subcommitteeItems) {
        MduPrint_V7::SetNameItem(form, rowItem(u"分科会", slot), o.subcommitteeName);
        MduPrint_V7::SetNameItem(form, rowItem(u"代表鑑定士", slot), o.representativeText);
    }
    const QString name = col.appraiser && !(o.style == 2 && o.style2NoAppraiser) ? r.text("担当鑑定士") : QString();
    if (col.municipalityLeft != 0)
        MunicipalityAndName(form, col.municipalityLeft, col.municipalityRight, top, form.font(), r.text("市区町村"),
                            rowItem(u"鑑定士", slot), name);
    else if (!name.isEmpty()) MduPrint_V7::SetNameItem(form, rowItem(u"鑑定士", slot), name);

    if (o.serial != SerialSource::None) {
        double serial = 0;
        switch (o.serial) {
        case SerialSource::Position: serial = index; break;
        case SerialSource::RowNumber: serial = site.rowNumber; break;
        case SerialSource::SiteRecord: serial = r.number("整理番号"); break;
        case SerialSource::None: break;
        }
        if (col.namedItems) {
            setRowItem(form, u"整理番号", slot, vb::Variant(serial).toText());
        } else {
            QString format = QStringLiteral("####");
            const QString text = PRINT_V7::FormatNumber(vb::Variant(serial), format);
            if (!text.isEmpty()) drawRight(form, col.serialRight, top + 500, text);
        }
    }
    if (!col.namedItems) {
        kl_print::PrintSiteNumberCell(form, col.siteCellX, top, site.key.SiteNumber, site.key.SiteNumber1,
                                      site.key.SiteNumber2, vb::Variant(), -1);
        drawRecordColumns(form, o, col, r, slot, top);
    } else {
        setNamedItems(form, o.style, site, r, slot);
    }
}

// The year texts of the column heads from the title record of the data file, read once
// a run: the defaults that the dialog's title time point may replace.
struct TitleRecordYear {
    bool found = false;
    QString era;
    std::int16_t year = 0;
};

TitleRecordYear readTitleRecordYear()
{
    TitleRecordYear t;
    try {
        kl_print::ReadPriceTimePoint(t.era, t.year);
        t.found = t.year != 0;
    } catch (const vb::Error&) {
        t.found = false;
    }
    return t;
}

void setYearItems(report::Form& form, std::initializer_list<const char16_t*> names, const QString& text)
{
    if (text.isEmpty()) return;
    for (const char16_t* n : names) setItem(form, QString::fromUtf16(n), text);
}

// The names of a page's head: the municipality, the subcommittee, the appraisers
// and the representative.
const char16_t* const kHeadNames[] = {u"市区町村", u"分科会名", u"担当不動産鑑定士", u"代表鑑定士"};

bool isHeadName(const QString& name)
{
    return std::any_of(std::begin(kHeadNames), std::end(kHeadNames),
                       [&name](const char16_t* n) { return name == QString::fromUtf16(n); });
}

// The part of the head a name may take where one line does not hold it: its column,
// from under whatever stands above it (the title, its rule) to over whatever stands
// below (another name, the table). Under another name it starts at its own line, the
// one above taking the room between them.
struct HeadRoom {
    int top = 0, bottom = 0;
};

HeadRoom headRoomOf(const report::Form& form, const report::Item& item)
{
    constexpr int kClear = 50;
    const report::TextBox& b = item.box;
    const int left = b.x, right = b.x + b.w;
    int above = INT_MIN, below = INT_MAX;
    bool nameAbove = false;
    auto take = [&](int x1, int x2, int top, int bottom, bool name) {
        if (x2 <= left || x1 >= right) return;
        if (bottom <= b.y) {
            if (bottom > above || (bottom == above && name)) {
                above = bottom;
                nameAbove = name;
            }
        } else if (top >= b.y + b.h) {
            below = std::min(below, top);
        }
    };
    for (const report::Item& other : form.items())
        if (&other != &item)
            take(other.box.x, other.box.x + other.box.w, other.box.y, other.box.y + other.box.h,
                 isHeadName(other.name));
    for (const report::TextBox& t : form.fixedTexts()) take(t.x, t.x + t.w, t.y, t.y + t.h, false);
    for (const report::Line& l : form.lines())
        if (l.y1 == l.y2) take(std::min(l.x1, l.x2), std::max(l.x1, l.x2), l.y1, l.y1, false);
    for (const report::Box& x : form.boxes()) take(x.x, x.x + x.w, x.y, x.y, false);
    HeadRoom room{b.y, b.y + b.h};
    if (above != INT_MIN && !nameAbove) room.top = std::min(room.top, above + kClear);
    if (below != INT_MAX) room.bottom = std::max(room.bottom, below - kClear);
    return room;
}

// Sets a name of the head by the names rule: one line, set narrower where needed, while
// that holds it; otherwise it breaks onto the lines of its part of the head, from its
// own line down while they hold it, from the top of its part where not, set smaller as
// needed before any of it is cut.
void setHeadName(report::Form& form, const QString& itemName, const QString& text, const HeadRoom& room)
{
    report::Item* it = form.item(itemName);
    if (!it) return;
    if (MduPrint_V7::HoldsOnOneLine(text, it->box.font, it->box.w)) {
        MduPrint_V7::SetNameItem(form, itemName, text);
        return;
    }
    report::TextBox box = it->box;
    box.text = text;
    box.wrap = true;
    box.fit = true;
    box.h = room.bottom - box.y;
    if (report::layoutText(box).cut) {
        box.y = room.top;
        box.h = room.bottom - room.top;
    }
    it->box = box;
}

// The names of a page's head, each set in its part of the head; the parts are taken
// from the form as designed, before any name has grown into its part.
class HeadNames {
public:
    explicit HeadNames(report::Form& form) : form_(form)
    {
        for (const char16_t* n : kHeadNames)
            if (const report::Item* it = form.item(QString::fromUtf16(n)))
                rooms_.emplace_back(it->name, headRoomOf(form, *it));
    }
    void set(const char16_t* name, const QString& text)
    {
        for (const auto& [itemName, room] : rooms_)
            if (itemName == QString::fromUtf16(name)) setHeadName(form_, itemName, text, room);
    }

private:
    report::Form& form_;
    std::vector<std::pair<QString, HeadRoom>> rooms_;
};

void fillSiteHeader(report::Form& form, const PriceListOptions& o, int page)
{
    setItem(form, QStringLiteral("頁"), QString::number(page));
    const int s = o.style;
    if (s == 1 || (s >= 8 && s <= 12) || s == 15) HeadNames(form).set(u"市区町村", o.municipalityName);
    if (s == 12 || s == 13)
        setItem(form, QStringLiteral("タイトル"), QStringLiteral("鑑定評価価格一覧表（メモ価格用）（２）"));
    if (s == 14 || s == 15)
        setItem(form, QStringLiteral("タイトル"), QStringLiteral("鑑定評価価格一覧表（最終価格用）（２）"));
    if (o.typedTitle) {
        if (report::Item* it = form.item(QStringLiteral("タイトル"))) it->visible = false;
        setItem(form, QStringLiteral("入力タイトル"), o.typedTitle2);
    }
}

void fillHeader(report::Form& form, const PriceListOptions& o, int page, const TitleRecordYear& titleRecord)
{
    setItem(form, QStringLiteral("頁"), QString::number(page));
    const int s = o.style;
    // The final list of style 11 names its municipality, subcommittee and appraisers as
    // its memo-price sibling (style 8) does: its rows carry no municipality.
    const bool municipality = s == 1 || s == 8 || s == 9 || s == 10 || s == 11 || (s >= 12 && s <= 15);
    const bool subcommittee = s == 2 || s == 3 || s == 8 || s == 11 || s == 12 || s == 15;
    const bool appraiser = municipality;
    HeadNames names(form);
    if (municipality) names.set(u"市区町村", o.municipalityName);
    if (subcommittee) names.set(u"分科会名", o.subcommitteeName);
    if ((s == 13 || s == 14) && !o.organisation.isEmpty()) names.set(u"分科会名", vb::Trim(o.organisation));
    if (appraiser) names.set(u"担当不動産鑑定士", o.appraiserText);
    if (s == 3) names.set(u"代表鑑定士", o.representativeText);
    if (s == 12 || s == 13)
        setItem(form, QStringLiteral("タイトル"), QStringLiteral("鑑定評価価格一覧表（メモ価格用）（１）"));
    if (s == 14 || s == 15)
        setItem(form, QStringLiteral("タイトル"), QStringLiteral("鑑定評価価格一覧表（最終価格用）（１）"));
    if (s == 13)
        for (const char16_t* n : {u"記載年度1", u"記載年度2"})
            if (report::Item* it = form.item(QString::fromUtf16(n))) it->setFontName(QStringLiteral("ＭＳ 明朝"));

    if (titleRecord.found)
        kl_print::SetPriceYearTitlesFor(form, static_cast<std::int16_t>(s), titleRecord.era, titleRecord.year);

    if (o.titleYear != 0) {
        auto T = [&o](int years) { return EraYearText(o.titleEra, o.titleYear, years); };
        if (s == 1 || s == 8) {
            setYearItems(form, {u"年度A", u"年度C", u"記載年度1", u"記載年度2"}, T(1));
            setYearItems(form, {u"年度B", u"年度D"}, T(-2));
        } else if (s == 12 || s == 15) {
            setYearItems(form, {u"年度A", u"年度C"}, T(0));
            setYearItems(form, {u"年度B", u"年度D"}, T(-3));
        } else if (s == 13 || s == 14) {
            setYearItems(form, {u"年度A", u"年度C"}, T(0));
            setYearItems(form, {u"年度A1", u"年度C1"}, T(1));
            setYearItems(form, {u"記載年度1", u"記載年度2"}, T(0));
            setYearItems(form, {u"年度B", u"年度D"}, T(-3));
            setYearItems(form, {u"年度B1", u"年度D1"}, T(-2));
        } else {
            setYearItems(form, {u"年度A", u"年度C"}, T(1));
            setYearItems(form, {u"年度B", u"年度D"}, T(-2));
        }
    }
    if (o.typedTitle) {
        if (report::Item* it = form.item(QStringLiteral("タイトル"))) it->visible = false;
        setItem(form, QStringLiteral("入力タイトル"), o.typedTitle1);
    }
}

}  // namespace

void PrintStudyLines(report::Form& form, const std::vector<StudyRow>& rows, int x, int rowTop, int width)
{
    PrintStudyLines(form, rows, x, rowTop, width, rowTop);
}

void PrintStudyLines(report::Form& form, const std::vector<StudyRow>& rows, int x, int rowTop, int width, int bandTop)
{
    std::vector<MduPrint_V7::StackedText> texts;
    texts.reserve(rows.size());
    int line = 0;
    for (const StudyRow& r : rows) texts.push_back({StudyLineOf(r), StudyLineY(rowTop, line++), 230, 250, {}});
    // The band less a little above and below, clear of the row's rules: the lines of a
    // site stand with their site, never over a rule nor beside the next site.
    MduPrint_V7::PrintTextsInBand(form, {x, width, bandTop + 20, kRowPitch - 40}, texts);
}

QString GroupClassLabel(int groupClass)
{
    switch (groupClass) {
    case 1: return QStringLiteral("(基準宅地)");
    case 2: return QStringLiteral("(大代表)");
    case 3: return QStringLiteral("(代表)");
    default: return QString();
    }
}

RenderResult RenderPriceListPages(const PriceListOptions& options, const std::vector<ListSite>& sites, int first,
                                  int last, MduPrint_V7::PrintKind kind, const std::function<void()>& siteDone)
{
    RenderResult result;
    const int n = static_cast<int>(sites.size());
    if (n == 0) return result;
    QString paper;
    std::int16_t zoom = 100;
    ZkGlobal::GetPaperScale(options.reportKey, paper, zoom);
    const StyleColumns columns = ColumnsFor(options.style);
    const TitleRecordYear titleRecord = readTitleRecordYear();
    MunicipalityFiles files(options.studyRows);
    const RowContext context{options, columns, files};
    const bool listPages = options.part == 0 || options.part == 1;
    const bool sitePages = options.part == 0 || options.part == 2;

    // Loads the page's form and sets it up; nullptr when the form is missing (the
    // job is then abandoned and the user told).
    auto loadPage = [&](const QString& formName) -> std::unique_ptr<report::Form> {
        auto form = MduPrint_V7::LoadPageForm(formName, kind);
        if (!form) {
            result.formMissing = true;
            return nullptr;
        }
        MduPrint_V7::SetupPage(kl_Ctl::Load().CrDraw1, *form, paper, QStringLiteral("横"), 500, 500, 0, true, kind,
                               zoom);
        return form;
    };

    for (int p = first; p <= last; ++p) {
        const int firstIndex = kSitesPerPage * (p - 1) + 1;
        if (firstIndex > n) break;
        PriceListOptions pageOptions = options;
        // An extracted list names the subcommittee of the page's first site.
        if (!sites[firstIndex - 1].subcommittee.isEmpty())
            pageOptions.subcommitteeName = sites[firstIndex - 1].subcommittee;
        if (listPages) {
            auto form = loadPage(ListFormName(options.style, options.style2PriceTitle));
            if (!form) return result;
            fillHeader(*form, pageOptions, p, titleRecord);
            QString font;
            for (int slot = 1; slot <= kSitesPerPage; ++slot) {
                const int i = firstIndex + slot - 1;
                if (i > n) break;
                const ListSite& site = sites[i - 1];
                files.use(site.key.MunicipalityNo);
                MduPrint_V7::SetFont(*form, 250, 300, font);
                printListRow(*form, context, site, slot, i);
                if (siteDone) siteDone();
            }
            MduPrint_V7::NextPage(*form, kind);
            ++result.pagesOut;
        }
        if (sitePages) {
            auto form = loadPage(SiteFormName(options.style, options.style2PriceTitle));
            if (!form) return result;
            fillSiteHeader(*form, pageOptions, p);
            QString font;
            for (int slot = 1; slot <= kSitesPerPage; ++slot) {
                const int i = firstIndex + slot - 1;
                if (i > n) break;
                const ListSite& site = sites[i - 1];
                files.use(site.key.MunicipalityNo);
                MduPrint_V7::SetFont(*form, 250, 280, font);
                printSiteRow(*form, context, site, slot, i);
                if (siteDone) siteDone();
            }
            MduPrint_V7::NextPage(*form, kind);
            ++result.pagesOut;
        }
    }
    return result;
}

}  // namespace pricelist
