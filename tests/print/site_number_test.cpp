#include "print_fixture.h"

#include "neighbour/contact_review.h"
#include "platform/report/form.h"
#include "platform/vb/conversion.h"
#include "pricelist/price_list_export.h"
#include "pricelist/price_list_layout.h"
#include "print/kl_print.h"
#include "real_lengths.h"
#include "representative/correction_rate_list.h"
#include "text_fit.h"

#include <QRegularExpression>

#include <climits>
#include <functional>
#include <utility>

namespace site_number_test {

namespace {

std::unique_ptr<report::Form> siteForm()
{
    return report::Form::fromJson(R"({"items": [
        {"name": "宅地1", "x": 0, "y": 0, "w": 1000, "h": 300, "value": "元1"},
        {"name": "宅地2", "x": 0, "y": 0, "w": 1000, "h": 300, "value": "元2"},
        {"name": "宅地3", "x": 0, "y": 0, "w": 1000, "h": 300, "value": "元3"},
        {"name": "宅地4", "x": 0, "y": 0, "w": 1000, "h": 300, "value": "元4"}]})");
}

TEST(SiteNumberItems, ItemsByCase)
{
    struct Case {
        const char* text;
        double first, second;
        const char* items[4];  // 宅地1..4 afterwards
    };
    const Case cases[] = {
        {"中央", 12, 3, {"中央", "12", " － 3", "元4"}},
        {"", 0, 3, {"元1", "元2", "元3", "３"}},
        {"", 12, 3, {"元1", "元2", "元3", "12 － 3"}},
        {"中央", 0, 0, {"中央", "元2", "元3", "元4"}},
        {"中央 ", 12, 0, {"中央 ", "12", "元3", "元4"}},
        {"  ", 0, 4, {"元1", "元2", "元3", "４"}},  // blanks count as no text
        {"", 5, 0, {"", "5", "元3", "元4"}},
    };
    for (const Case& c : cases) {
        auto form = siteForm();
        QString text = QString::fromUtf8(c.text);
        double a = c.first, b = c.second;
        kl_print::SetSiteNumberItems(*form, text, a, b);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(form->item(QStringLiteral("宅地%1").arg(i + 1))->value(), QString::fromUtf8(c.items[i]))
                << c.text << " " << c.first << " " << c.second << " item " << i + 1;
    }
    // A form without the items is left as it is.
    auto bare = report::Form::fromJson("{}");
    QString text = QStringLiteral("中央");
    double a = 1, b = 2;
    kl_print::SetSiteNumberItems(*bare, text, a, b);
    EXPECT_TRUE(bare->items().empty());
}

struct Drawn {
    int x, y, w;
    report::Align align;
    const char* text;
};

void expectDrawn(const report::Form& form, const std::vector<Drawn>& expected, const std::string& label)
{
    ASSERT_EQ(form.drawnTexts().size(), expected.size()) << label;
    for (size_t i = 0; i < expected.size(); ++i) {
        const report::TextBox& t = form.drawnTexts()[i];
        const Drawn& e = expected[i];
        EXPECT_EQ(t.x, e.x) << label << " #" << i;
        EXPECT_EQ(t.y, e.y) << label << " #" << i;
        EXPECT_EQ(t.w, e.w) << label << " #" << i;
        EXPECT_EQ(t.align, e.align) << label << " #" << i;
        EXPECT_EQ(t.text, QString::fromUtf8(e.text)) << label << " #" << i;
    }
}

// The numbers are drawn before the text, so that a text given its row sees them.
TEST(SiteNumberCells, Layouts)
{
    using A = report::Align;
    const int x = 1000, y = 2000;
    const QString longText = QStringLiteral("あいうえおかきくけこさし");  // 24 bytes
    struct Case {
        const char* label;
        QString text;
        double first, second;
        std::int16_t centre;
        std::vector<Drawn> expected;
    };
    const std::vector<Case> cases = {
        {"all three",
         QStringLiteral("中央"),
         12,
         3,
         0,
         {{x, y + 650, 1000, A::Right, "12"},
          {x + 1000, y + 650, 1300, A::Right, " － 3"},
          {x, y + 250, 3500, A::Left, "中央"}}},
        {"second alone", QString(), 0, 45, 0, {{x, y + 500, 3500, A::Left, "４５"}}},
        {"text alone centred", QStringLiteral("中央"), 0, 0, -1, {{x, y + 500, 3500, A::Left, "中央"}}},
        {"text alone", QStringLiteral("中央"), 0, 0, 0, {{x, y + 250, 3500, A::Left, "中央"}}},
        {"long text alone that one line holds",
         longText,
         0,
         0,
         0,
         {{x, y + 250, 3500, A::Left, "あいうえおかきくけこさし"}}},
        {"long text with numbers",
         longText,
         7,
         8,
         0,
         {{x, y + 650, 1000, A::Right, "7"},
          {x + 1000, y + 650, 1300, A::Right, " － 8"},
          {x, y + 250, 3500, A::Left, "あいうえおかきくけこさし"}}},
        {"text and first",
         QStringLiteral("中央"),
         12,
         0,
         -1,
         {{x, y + 650, 1000, A::Right, "12"}, {x, y + 250, 3500, A::Left, "中央"}}},
    };
    for (const Case& c : cases) {
        auto form = report::Form::fromJson("{}");
        kl_print::PrintSiteNumberCell(*form, x, y, c.text, c.first, c.second, vb::Variant(), c.centre);
        expectDrawn(*form, c.expected, c.label);
    }
}

// A site text too long for the cell's line, with its numbers or without, prints whole
// in one lettering for all its lines, each line within the cell; its characters are set
// no smaller than a longer text's (one condensed line is never chosen over two larger
// ones), and no line is split inside a character.
TEST(SiteNumberCells, LongTextsTakeTheCellsLinesInOneLettering)
{
    for (const bool numbered : {false, true}) {
        long long before = LLONG_MAX;
        for (int n = 11; n <= 48; ++n) {
            const QString text = testsupport::real::SiteTextOfLength(n);
            SCOPED_TRACE(std::to_string(n) + (numbered ? " characters with numbers" : " characters"));
            auto form = report::Form::fromJson(
                R"({"paper": "A4", "orientation": "landscape",
                    "lines": [{"x1": 900, "y1": 950, "x2": 5500, "y2": 950, "pen": 10},
                              {"x1": 900, "y1": 2150, "x2": 5500, "y2": 2150, "pen": 10}]})");
            form->setFont(250, 300, QStringLiteral("ＭＳ ゴシック"));
            kl_print::PrintSiteNumberCell(*form, 1000, 1000, text, numbered ? 12 : 0, numbered ? 999999 : 0);
            report::PageSettings settings;
            settings.orientation = report::Orientation::Landscape;
            const testsupport::PageFit fit = testsupport::CheckPage(*form, settings);
            EXPECT_TRUE(fit.faults.isEmpty()) << fit.faults.join(u'\n').toStdString();
            EXPECT_TRUE(testsupport::PrintsWholeText(fit, text));
            QStringList lines;
            long long size = -1;
            for (const testsupport::FittedText& t : fit.texts) {
                // The numbers' own texts aside.
                if (t.text.contains(QStringLiteral("999999")) || t.text == u"12") continue;
                EXPECT_FALSE(t.cut) << t.lines.join(u'/').toStdString();
                for (const report::Lettering& l : t.lineFonts) {
                    const long long s = static_cast<long long>(l.height) * l.width;
                    if (size >= 0) {
                        EXPECT_EQ(s, size) << "one lettering for every line: " << t.lines.join(u'/').toStdString();
                    }
                    size = s;
                }
                lines += t.lines;
            }
            EXPECT_EQ(lines.join(QString()), text);
            EXPECT_LE(size, before) << lines.join(u'/').toStdString();
            before = size;
        }
    }
}

// Every way a report sets a site's number in its cell, each state of the number: the
// cell's text part and number part, blanks aside and the dash of any width as "－". A
// number with only its second part keeps its dash after a text ("本町1" and
// "－999998", never "９９９９９８", read as lot 999998); a second part with no text
// stands alone in full-width digits.
TEST(SiteNumberCells, EveryReportsCellShowsEachStateAlike)
{
    struct State {
        const char* text;
        double first, second;
        const char* shownText;
        const char* shownNumber;
    };
    const State states[] = {
        {"本町1", 12, 999999, "本町1", "12－999999"},  // text and both numbers
        {"本町1", 13, 0, "本町1", "13"},               // text and the first only
        {"本町1", 0, 999998, "本町1", "－999998"},     // text and the second only
        {"", 0, 999997, "", "９９９９９７"},           // no text and the second only
        {"", 0, 0, "", ""},                            // nothing
        // A text alone, of 10, 14, 17 and 19 characters: never a number of its own.
        {"那智勝浦町天満－１２", 0, 0, "那智勝浦町天満－１２", ""},
        {"那智勝浦町天満字下地蔵ケ谷中", 0, 0, "那智勝浦町天満字下地蔵ケ谷中", ""},
        {"那智勝浦町天満字下地蔵ケ谷中－１２", 0, 0, "那智勝浦町天満字下地蔵ケ谷中－１２", ""},
        {"大字浦神字西ノ谷口１２３４番地の５６先", 0, 0, "大字浦神字西ノ谷口１２３４番地の５６先", ""},
    };
    using Parts = std::pair<QString, QString>;
    auto normal = [](QString s) {
        s.replace(u'-', u'－');
        return s.remove(u' ').remove(u'　').remove(u'\r').remove(u'\n');
    };
    auto split = [&](const QString& text, const QString& printed) {
        const MduPrint_V7::CellText c = kl_print::SiteNumberText(text, printed);
        return Parts{c.text, normal(c.end)};
    };
    struct Way {
        const char* name;
        std::function<Parts(const QString&, double, double)> parts;
    };
    const Way ways[] = {
        // The boundary list (both layouts), the rank lists, the group sheets, the
        // prefecture's summary, the study price list and the neighbour price list.
        {"SiteNumberText",
         [&](const QString& t, double a, double b) {
             const MduPrint_V7::CellText c = kl_print::SiteNumberText(t, a, b);
             return Parts{c.text, normal(c.end)};
         }},
        // The price lists' pages, the representative, study and trend lists: drawn in
        // the cell, the numbers first. A drawn line of nothing but digits and dashes
        // reads as the number; the text's lines read as the text.
        {"PrintSiteNumberCell",
         [&](const QString& t, double a, double b) {
             auto form = report::Form::fromJson("{}");
             kl_print::PrintSiteNumberCell(*form, 1000, 2000, t, a, b);
             static const QRegularExpression number(QStringLiteral("^[0-9０-９－]+$"));
             Parts p;
             for (const report::TextBox& d : form->drawnTexts()) {
                 if (number.match(normal(d.text)).hasMatch()) p.second += normal(d.text);
                 else p.first += d.text;
             }
             return p;
         }},
        // The site's record sheet: its four items.
        {"SetSiteNumberItems",
         [&](const QString& t, double a, double b) {
             auto form = siteForm();
             for (report::Item& it : form->items()) it.setValue(QString());  // unfilled items read empty
             QString text = t;
             kl_print::SetSiteNumberItems(*form, text, a, b);
             auto item = [&](int i) { return form->item(QStringLiteral("宅地%1").arg(i))->value(); };
             return Parts{item(1), normal(item(2) + item(3) + item(4))};
         }},
        {"NamedSiteNumberText (price list pages)",
         [&](const QString& t, double a, double b) { return split(t, pricelist::NamedSiteNumberText(t, a, b)); }},
        {"SheetSiteNumber (price list workbook)",
         [&](const QString& t, double a, double b) { return split(t, pricelist::SheetSiteNumber(t, a, b)); }},
        {"RateListSiteNumberParts (correction rate list)",
         [&](const QString& t, double a, double b) {
             const MduPrint_V7::CellText c = representative::RateListSiteNumberParts(t, a, b);
             return Parts{c.text, normal(c.end)};
         }},
        {"ReviewSiteNumber (contact review)",
         [&](const QString& t, double a, double b) { return split(t, neighbour::ReviewSiteNumber(t, a, b)); }},
    };
    for (const Way& w : ways) {
        for (const State& s : states) {
            const Parts got = w.parts(QString::fromUtf8(s.text), s.first, s.second);
            EXPECT_EQ(got, Parts(QString::fromUtf8(s.shownText), QString::fromUtf8(s.shownNumber)))
                << w.name << ": \"" << s.text << "\" " << s.first << " " << s.second << " shows \""
                << got.first.toStdString() << "\" over \"" << got.second.toStdString() << "\"";
        }
    }
}

}  // namespace

}  // namespace site_number_test
