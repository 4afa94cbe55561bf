#include "platform/outside_headers.h"

#include "records/site_record_sheet.h"

#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/municipality_files.h"
#include "common/paper_settings.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/value_conversion.h"
#include "data/table_names.h"
#include "platform/jet/jet.h"
#include "platform/report/form.h"
#include "platform/report/render.h"
#include "platform/text/cp932.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "platform/vb/error.h"
#include "print/MduPrint_V7.h"
#include "print/cell_text.h"
#include "print/kl_Ctl.h"
#include "print/kl_print.h"
#include "print/print_job_state.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace kl_print {

namespace {

enum class Sheet { H21, H23 };

// The head's site text and its numbers. With a number the text stands on a line of its
// own over it, from the text's left edge to the frame, so that a text ending in a digit
// never runs on into the number ("天満－１２" and "12 － 999999" are not read as
// "天満－１２12"); the numbers keep their places on the line under it. Without a number
// a text one line of its box cannot hold takes a second line of the head's frame. Either
// way the lines keep 0.5 mm clear of the frame's rules, and the text gives way before
// any of it runs out of them.
void SiteTextOverItsNumber(report::Form& form)
{
    report::Item* text = form.item(QStringLiteral("宅地1"));
    if (!text || text->value().isEmpty()) return;
    const int top = text->box.y - 50, height = text->box.h + 100;
    std::vector<report::Item*> numbers;
    for (const char16_t* name : {u"宅地2", u"宅地3"})
        if (report::Item* it = form.item(QString::fromUtf16(name)); it && !it->value().isEmpty()) numbers.push_back(it);
    if (numbers.empty()) {
        MduPrint_V7::SetItemKeepingEnd(form, text->name, {text->value(), {}}, top, height);
        return;
    }
    // The width the frame leaves from the text's left edge, over the numbers' columns.
    report::TextBox line = text->box;
    line.align = report::Align::Left;  // the column the text starts in
    for (const report::Item* n : numbers) line.w = std::max(line.w, n->box.x + n->box.w - line.x);
    const report::TextBox column = report::PageCells(form).boxFor(line);
    const int left = std::max(line.x, column.x);
    const int right = std::min(line.x + line.w, column.x + column.w);
    const int lineHeight = height / 2;
    text->box.x = left;
    text->box.w = right - left;
    text->box.y = top;
    text->box.h = lineHeight;
    text->box.align = report::Align::Left;
    for (report::Item* n : numbers) {
        n->box.y = top + height - lineHeight;
        n->box.h = lineHeight;
    }
    MduPrint_V7::SetItemKeepingEnd(form, text->name, {text->value(), {}});
}

// A step of the sheet: a failure skips it and the next one runs.
void step(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const vb::Error&) {
    } catch (const std::exception&) {
    }
}

// The rows of one site, read field by field; a field that cannot be read throws.
struct SiteRows {
    std::unique_ptr<jet::Recordset> main;
    std::unique_ptr<jet::Recordset> sub;
    bool subFound = false;

    vb::Variant field(const char16_t* name) const
    {
        if (!main) throw vb::Error(3420, QStringLiteral("オブジェクトが無効です。"));
        return main->Value(QString::fromUtf16(name));
    }
    vb::Variant subField(const char16_t* name) const
    {
        if (!sub || !subFound) throw vb::Error(3021, QStringLiteral("カレント レコードがありません。"));
        return sub->Value(QString::fromUtf16(name));
    }
};

QString asStored(const vb::Variant& v) { return vb::CStr(DAV_EVI::NullToEmpty(v)); }
double number(const vb::Variant& v) { return vb::CDbl(DAV_EVI::NullToNumber(v)); }
// A mask applied to the stored value: a Null field gives the empty text.
QString masked(const vb::Variant& v, QStringView mask)
{
    if (v.isNull() || v.isEmpty()) return QString();
    return vb::Format(v, mask);
}

void setText(report::Form& form, const QString& itemName, const QString& value)
{
    report::Item* item = form.item(itemName);
    if (!item) throw vb::Error(5, QStringLiteral("項目がありません: ") + itemName);
    item->setValue(value);
}

void setVisible(report::Form& form, const QString& itemName, bool visible)
{
    report::Item* item = form.item(itemName);
    if (!item) throw vb::Error(5, QStringLiteral("項目がありません: ") + itemName);
    item->visible = visible;
}

// A check box of the calling window; one it does not have counts as ticked.
bool ticked(const records::SheetForm& form, int index) { return form.CheckValue(index).value_or(1) == 1; }

struct Place {
    const char16_t* name;
    const char16_t* flag;
    const char16_t* road;
    const char16_t* straight;
    const char16_t* distanceItem;
    const char16_t* roadMarker;
    const char16_t* straightMarker;
};

const Place kPlaces[] = {
    {u"最寄駅", u"最寄駅直線印刷", u"最寄駅m", u"最寄駅直線距離m", u"駅距離", u"駅距離道路", u"駅距離直線"},
    {u"最寄バス停", u"最寄バス停直線印刷", u"最寄バス停m", u"最寄バス停直線距離m", u"バス停距離", u"バス停距離道路",
     u"バス停距離直線"},
    {u"圏域中心", u"圏域中心直線印刷", u"圏域中心m", u"圏域中心直線距離m", u"圏域距離", u"圏域道路", u"圏域直線"},
    {u"商業中心", u"商業中心直線印刷", u"商業中心m", u"商業中心直線距離m", u"商業距離", u"商業道路", u"商業直線"},
    {u"幹線道路", u"幹線道路直線印刷", u"幹線道路m", u"幹線道路直線距離m", u"幹線距離", u"幹線道路", u"幹線直線"},
};

void fillItems(Sheet sheet, report::Form& form, const records::SheetForm& caller, const SiteRows& site,
               QString siteNumber, double siteNumber1, double siteNumber2, std::int16_t locationFlag)
{
    // A text of the record in a box of one line stays on that line, set narrower where
    // needed, while that holds it; otherwise it breaks onto the further lines the box has
    // room for before any of it is cut, as names do. A box the form lets break its text
    // keeps doing so.
    auto setBroken = [&](const QString& itemName, const QString& value) {
        report::Item* item = form.item(itemName);
        if (!item) throw vb::Error(5, QStringLiteral("項目がありません: ") + itemName);
        if (item->box.wrap) item->setValue(value);
        else MduPrint_V7::SetNameItem(form, itemName, value);
    };
    auto stored = [&](const char16_t* item, const char16_t* field) {
        step([&] { setBroken(QString::fromUtf16(item), asStored(site.field(field))); });
    };
    auto storedSub = [&](const char16_t* item, const char16_t* field) {
        step([&] { setText(form, QString::fromUtf16(item), asStored(site.subField(field))); });
    };
    auto mask = [&](const char16_t* item, const char16_t* field, QStringView m) {
        step([&] { setText(form, QString::fromUtf16(item), masked(site.field(field), m)); });
    };
    auto trimmedUnlessZero = [&](const char16_t* item, const char16_t* field) {
        step([&] {
            double v = number(site.field(field));
            if (v != 0) setText(form, QString::fromUtf16(item), FormatNumberTrim(v));
        });
    };
    auto heightDifference = [&](const char16_t* item, const char16_t* kind, const char16_t* from, const char16_t* to,
                                const char16_t* suffix) {
        step([&] {
            setText(form, QString::fromUtf16(item),
                    FormatHeightDifference(site.field(kind), site.field(from), site.field(to), site.field(suffix)));
        });
    };
    auto distance = [&](const char16_t* item, const char16_t* field) {
        step([&] {
            double metres = number(site.field(field));
            setText(form, QString::fromUtf16(item), FormatDistance(metres));
        });
    };

    step([&] {
        if (number(site.field(u"整理番号")) != 0 && ticked(caller, 2))
            setText(form, QStringLiteral("整理"), asStored(site.field(u"整理番号")));
    });
    step([&] {
        setText(form, QStringLiteral("都市ガスタイトル"),
                ticked(caller, 3) ? QStringLiteral("ガス") : QStringLiteral("都市ガス"));
    });
    step([&] { SetSiteNumberItems(form, siteNumber, siteNumber1, siteNumber2); });
    step([&] { SiteTextOverItsNumber(form); });

    // The location, in a smaller lettering when it is long.
    step([&] {
        std::int16_t flag = locationFlag;
        double prefecture = kelst::State().CurrentPrefectureCode;
        double municipality = number(site.field(u"市区町村№"));
        QString lot = asStored(site.field(u"所在地番"));
        const QString text = LookupCodeName(flag, prefecture, municipality, lot).toText();
        if (text::byteLength(text) > 100) {
            report::Item* item = form.item(QStringLiteral("所在"));
            if (!item) throw vb::Error(5, QStringLiteral("項目がありません: 所在"));
            item->setMember(report::MemberCharWidth, 180);
            item->setMember(report::MemberCharHeight, 300);
            item->setMember(report::MemberWrap, 1);
        }
        setText(form, QStringLiteral("所在"), text);
    });

    stored(u"住居", u"住居表示");
    stored(u"所有", u"所有者名");
    mask(u"地積", u"地積", u"###,###,##0.00");
    stored(u"近隣", u"近隣地域");
    step([&] {
        const vb::Variant width = site.field(u"道路幅員");
        if (number(width) != 0) setText(form, QStringLiteral("幅員"), masked(width, u"##0.0"));
        else if (asStored(site.field(u"道路方位")) == u"駅前")
            setText(form, QStringLiteral("幅員"), QStringLiteral("駅前広場"));
    });
    stored(u"舗装", u"道路舗装");
    stored(u"道路", u"道路種別");
    stored(u"路線", u"路線名");
    stored(u"系統", u"道路系統");
    storedSub(u"街路その他", u"街路その他");

    stored(u"駅", u"最寄駅");
    stored(u"バス停", u"最寄バス停");
    stored(u"圏域", u"圏域中心");
    stored(u"商業", u"商業中心");
    stored(u"幹線", u"幹線道路");
    if (sheet == Sheet::H21) {
        for (const Place& p : kPlaces) distance(p.distanceItem, p.road);
    } else {
        for (const Place& p : kPlaces) {
            // A flag that cannot be read lets the road distance print.
            bool straight = false;
            step([&] { straight = number(site.field(p.flag)) != 0; });
            const char16_t* field = straight ? p.straight : p.road;
            const char16_t* marker = straight ? p.straightMarker : p.roadMarker;
            step([&] {
                double metres = number(site.field(field));
                setText(form, QString::fromUtf16(p.distanceItem), FormatDistance(metres));
            });
            step([&] { setVisible(form, QString::fromUtf16(marker), number(site.field(field)) != 0); });
        }
    }
    storedSub(u"交通その他", u"交通その他");

    stored(u"上水", u"上水道");
    stored(u"下水", u"下水道");
    stored(u"ガス", u"都市ガス");
    stored(u"公害", u"公害嫌悪");
    stored(u"施設名", u"施設名");
    stored(u"自然", u"自然的状態");
    stored(u"営業", sheet == Sheet::H21 ? u"営業種別" : u"地域の種別");
    stored(u"区画", u"土地区画");
    storedSub(u"環境その他", u"環境その他");

    stored(u"区域", u"区域");
    stored(u"用途", u"用途地域");
    mask(u"建ぺい", u"指定建ぺい率", u"####");
    mask(u"容積指定", u"指定容積率", u"####");
    mask(u"容積基準", u"基準容積率", u"####");
    stored(u"防火", u"防火規制");
    storedSub(u"行政その他", u"行政その他");

    step([&] {
        const vb::Variant size = site.field(u"標準規模");
        if (size.isNull()) return;
        double v = number(size);
        setText(form, QStringLiteral("規模"), FormatNumberTrim(v));
    });
    stored(u"形状", u"標準形状");
    trimmedUnlessZero(u"間口", u"標準間口");
    trimmedUnlessZero(u"奥行", u"標準奥行");
    heightDifference(u"高低", u"標準高低差区分", u"標準高低差1", u"標準高低差2", u"標準高低差");
    stored(u"接面", u"標準接面関係");
    storedSub(u"標準その他", u"標準その他");
    stored(u"標準的", u"標準標準的使用");

    mask(u"対象規模", u"対象規模", u"###,###,##0.00");
    trimmedUnlessZero(u"対象間口", u"対象間口");
    trimmedUnlessZero(u"対象奥行", u"対象奥行");
    heightDifference(u"対象高低", u"対象高低差区分", u"対象高低差1", u"対象高低差2", u"対象高低差");
    step([&] {
        const vb::Variant shape = site.field(u"対象形状");
        if (!vb::RTrim(asStored(shape)).isEmpty()) setBroken(QStringLiteral("対象形状"), asStored(shape));
    });
    stored(u"対象接面", u"対象接面関係");
    storedSub(u"対象その他", u"対象その他");
    if (sheet == Sheet::H21) storedSub(u"特記", u"対象その他特記");
    stored(u"現況", u"対象利用現況");
    // The form's own lettering: the narrower one is offered by no window.
    stored(u"最有効", u"対象最有効使用");
}

RecordSheetOutcome printSheet(Sheet sheet, const records::SheetForm& caller, double municipalityNo,
                              const QString& municipality, const QString& siteNumber, double siteNumber1,
                              double siteNumber2, std::int16_t locationFlag, MduPrint_V7::PrintKind kind)
{
    const QString formName = sheet == Sheet::H21 ? QStringLiteral("kl_02_1") : QStringLiteral("Zkkl_02_1");
    const QString formPath = MduPrint_V7::FormPath(formName);
    if (!ZkGlobal::FileExists(formPath)) {
        // Abandons the job and names the missing form, as every report does.
        (void)MduPrint_V7::LoadPageForm(formName, kind);
        return RecordSheetOutcome::JobEnded;
    }
    // A municipality without a site-record file gives no page; the page is not set up
    // for it, so that a preview shows no blank page either. The user is told why.
    const QString sitePath =
        kelst::FindMunicipalityFile(kelst::CurrentDataFileFolder(), municipalityNo, kelst::SiteRecordFile);
    if (!ZkGlobal::FileExists(sitePath)) {
        if (municipalityNo != 0)
            ui::MsgBox(municipality + QStringLiteral("の標準宅地調書は存在しません！"), ui::vbExclamation);
        return RecordSheetOutcome::SiteFileMissing;
    }

    // A job that could not start has been reported: no page is laid out for it.
    if (MduPrint_V7::JobFailed()) return RecordSheetOutcome::JobEnded;
    QString paper;
    std::int16_t zoom = 100;
    step([&] { ZkGlobal::GetPaperScale(caller.Name(), paper, zoom); });
    report::Control& control = kl_Ctl::Load().CrDraw1;
    std::unique_ptr<report::Form> form;
    try {
        form = control.loadForm(formPath);
    } catch (const vb::Error&) {
        return RecordSheetOutcome::Printed;
    }
    if (!form) return RecordSheetOutcome::Printed;
    if (sheet == Sheet::H21)
        MduPrint_V7::SetupPage(control, *form, paper, QStringLiteral("横"), 500, 500, 0, true, kind, zoom);
    else MduPrint_V7::SetupPage(control, *form, paper, QStringLiteral("縦"), 0, 0, 0, true, kind, zoom);
    QString fontName;
    MduPrint_V7::SetFont(*form, 300, 300, fontName);

    jet::DatabasePtr db;
    DAV_EVI::OpenDatabase(db, sitePath);
    {
        SiteRows site;
        const std::vector<vb::Variant> key{vb::Variant(municipalityNo), vb::Variant(municipality),
                                           vb::Variant(siteNumber), vb::Variant(siteNumber1), vb::Variant(siteNumber2)};
        bool found = true;  // a failing seek lets the items be tried, each failing in turn
        step([&] {
            if (!db) throw vb::Error(3420, QStringLiteral("オブジェクトが無効です。"));
            site.main = db->OpenRecordset(schema::kMainTable, jet::dbOpenTable);
            site.main->SetIndex(QStringLiteral("IDX1"));
            site.main->Seek(QStringLiteral("="), key);
            found = !site.main->NoMatch();
        });
        step([&] {
            if (!db) throw vb::Error(3420, QStringLiteral("オブジェクトが無効です。"));
            site.sub = db->OpenRecordset(schema::kSubTable, jet::dbOpenTable);
            site.sub->SetIndex(QStringLiteral("IDX1"));
            site.sub->Seek(QStringLiteral("="), key);
            site.subFound = !site.sub->NoMatch();
        });
        if (found) fillItems(sheet, *form, caller, site, siteNumber, siteNumber1, siteNumber2, locationFlag);
    }
    DAV_EVI::CloseDatabase(db);
    step([&] { MduPrint_V7::NextPage(*form, kind); });
    return RecordSheetOutcome::Printed;
}

}  // namespace

RecordSheetOutcome PrintSiteRecordByLayout(const records::SheetForm& form, double municipalityNo,
                                           const QString& municipality, const QString& siteNumber, double siteNumber1,
                                           double siteNumber2, std::int16_t locationFlag, MduPrint_V7::PrintKind kind)
{
    const int layout = form.Youshiki();
    if (form.YOUSHIKI_H21() == layout)
        return PrintSiteRecordSheetH21(form, municipalityNo, municipality, siteNumber, siteNumber1, siteNumber2,
                                       locationFlag, kind);
    if (form.YOUSHIKI_H23() == layout)
        return PrintSiteRecordSheetH23(form, municipalityNo, municipality, siteNumber, siteNumber1, siteNumber2,
                                       locationFlag, kind);
    return RecordSheetOutcome::NoSheet;
}

RecordSheetOutcome PrintSiteRecordSheetH21(const records::SheetForm& form, double municipalityNo,
                                           const QString& municipality, const QString& siteNumber, double siteNumber1,
                                           double siteNumber2, std::int16_t locationFlag, MduPrint_V7::PrintKind kind)
{
    return printSheet(Sheet::H21, form, municipalityNo, municipality, siteNumber, siteNumber1, siteNumber2,
                      locationFlag, kind);
}

RecordSheetOutcome PrintSiteRecordSheetH23(const records::SheetForm& form, double municipalityNo,
                                           const QString& municipality, const QString& siteNumber, double siteNumber1,
                                           double siteNumber2, std::int16_t locationFlag, MduPrint_V7::PrintKind kind)
{
    return printSheet(Sheet::H23, form, municipalityNo, municipality, siteNumber, siteNumber1, siteNumber2,
                      locationFlag, kind);
}

}  // namespace kl_print
