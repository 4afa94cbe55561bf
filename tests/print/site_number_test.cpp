#include "print_fixture.h"

#include "platform/report/form.h"
#include "print/kl_print.h"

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
         {{x, y + 250, 3500, A::Left, "中央"},
          {x, y + 650, 1000, A::Right, "12"},
          {x + 1000, y + 650, 1300, A::Right, " － 3"}}},
        {"second alone", QString(), 0, 45, 0, {{x, y + 500, 3500, A::Left, "４５"}}},
        {"text alone centred", QStringLiteral("中央"), 0, 0, -1, {{x, y + 500, 3500, A::Left, "中央"}}},
        {"text alone", QStringLiteral("中央"), 0, 0, 0, {{x, y + 250, 3500, A::Left, "中央"}}},
        {"long text alone", longText, 0, 0, 0, {{x, y + 250, 3500, A::Left, "あいうえおかきくけこ\r\nさし"}}},
        {"long text with numbers",
         longText,
         7,
         8,
         0,
         {{x, y + 250, 3500, A::Left, "あいうえおかきくけこさし"},
          {x, y + 650, 1000, A::Right, "7"},
          {x + 1000, y + 650, 1300, A::Right, " － 8"}}},
        {"text and first",
         QStringLiteral("中央"),
         12,
         0,
         -1,
         {{x, y + 250, 3500, A::Left, "中央"}, {x, y + 650, 1000, A::Right, "12"}}},
    };
    for (const Case& c : cases) {
        auto form = report::Form::fromJson("{}");
        kl_print::PrintSiteNumberCell(*form, x, y, c.text, c.first, c.second, vb::Variant(), c.centre);
        expectDrawn(*form, c.expected, c.label);
    }
}

// A text over 20 bytes goes on two lines split at the last whole character within
// 20 bytes; nothing of it is lost on either line.
TEST(SiteNumberCells, LongTextSplitsAtWholeCharacter)
{
    struct Case {
        const char* text;
        const char* line1;
        const char* line2;
    };
    const Case cases[] = {
        {"路線価 国道１６号沿い", "路線価 国道１６号沿", "い"},          // い spans bytes 20 and 21
        {"あいうえおかきくけこさし", "あいうえおかきくけこ", "さし"},    // the boundary falls between characters
        {"A路線価国道１６号線沿い", "A路線価国道１６号線", "沿い"},      // 線 ends at byte 19, 沿 spans 20–21
        {"12345678901234567890あ", "12345678901234567890", "あ"},        // half-width up to byte 20
        {"1234567890123456789あいう", "1234567890123456789", "あいう"},  // あ spans 20–21
        {"ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆ", "ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄ", "ﾅﾆ"},        // one byte each
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        auto form = report::Form::fromJson("{}");
        kl_print::PrintSiteNumberCell(*form, 0, 0, text, 0, 0, vb::Variant(), 0);
        ASSERT_EQ(form->drawnTexts().size(), 1u) << c.text;
        EXPECT_EQ(form->drawnTexts()[0].text,
                  QString::fromUtf8(c.line1) + QStringLiteral("\r\n") + QString::fromUtf8(c.line2))
            << c.text;
    }
}

}  // namespace

}  // namespace site_number_test
