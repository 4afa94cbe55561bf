// Every form of the program filled with the longest values it takes: each text in
// its box and on the paper, none over another, none below the fitting's floor.

#include "kelst_build_paths.h"
#include "text_fit.h"

#include "platform/report/form.h"
#include "platform/report/render.h"

#include <QDir>
#include <QRect>
#include <QRegularExpression>

#include <algorithm>

#include <gtest/gtest.h>

namespace form_fit_test {

const QString kOpinion = QStringLiteral(
    "当該地域は幹線道路の背後に位置する戸建住宅を中心とした住宅地域であり、最寄駅まで約１，２００ｍ、"
    "標準的な画地の規模は１６５㎡程度である。近年は区画整理の進捗により街路条件が改善し、"
    "地価は緩やかな上昇傾向にある。前年の価格１２３，４５６円に対し、周辺の取引事例及び公示地の動向を"
    "勘案して標準価格を査定した。なお、第一種中高層住居専用地域（６０，２００）の指定があり、"
    "今後も需要は堅調に推移するものと予測される。以上により価格を判定した。規模は１６５㎡。");

// The value an item of that name takes, at its longest; the item's own name where
// the form does not tell what it holds.
struct Kind {
    const char* pattern;
    QString value;
};
const Kind kKinds[] = {
    {"意見|備考|所見", kOpinion},
    {"所在|住所|住居表示", QStringLiteral("那智勝浦町大字天満字下地蔵ケ谷１２３４番地の５６ほか３筆")},
    {"用途地域|法規制", QStringLiteral("第一種中高層住居専用地域(60,200)")},
    {"市町村|市区町村", QStringLiteral("東牟婁郡那智勝浦町")},
    {"整理番号|^整理$|^No", QStringLiteral("9999")},
    {"番号|^宅地1$", QStringLiteral("那智勝浦町天満－１２")},
    {"価格", QStringLiteral("123,456,789")},
    {"鑑定士|氏名", QStringLiteral("長谷川　健一郎")},
};

QString valueFor(const QString& name)
{
    for (const Kind& k : kKinds)
        if (name.contains(QRegularExpression(QString::fromUtf8(k.pattern)))) return k.value;
    return name;
}

}  // namespace form_fit_test

// The table: every form file, its items at their longest.
TEST(FormFit, EveryFormHoldsTheLongestValues)
{
    using namespace form_fit_test;
    const QDir dir(QStringLiteral(KELST_SOURCE_RESOURCES) + QStringLiteral("/Cor_V8"));
    const QStringList files = dir.entryList({QStringLiteral("*.crf")}, QDir::Files, QDir::Name);
    ASSERT_GE(files.size(), 40);
    int smallest = 10000, narrowest = 100;
    for (const QString& file : files) {
        auto form = report::Form::load(dir.filePath(file));
        for (report::Item& it : form->items()) {
            it.setValue(valueFor(it.name));
            it.visible = true;
        }
        report::PageSettings settings;
        settings.paper = form->paper();
        settings.orientation = form->orientation();
        // Items whose boxes the form lays over each other are alternatives: a report
        // fills one of them.
        std::vector<const report::TextBox*> itemBoxes;
        for (const report::Item& it : form->items()) itemBoxes.push_back(&it.box);
        auto isItem = [&](const report::TextBox& b) {
            return std::find(itemBoxes.begin(), itemBoxes.end(), &b) != itemBoxes.end();
        };
        const testsupport::PageFit fit = testsupport::CheckPage(
            *form, settings, [&](const QString& text) { return text == kOpinion || form->item(text) != nullptr; },
            [&](const report::TextBox& a, const report::TextBox& b) {
                return isItem(a) && isItem(b) && QRect(a.x, a.y, a.w, a.h).intersects(QRect(b.x, b.y, b.w, b.h));
            });
        for (const QString& fault : fit.faults) ADD_FAILURE() << file.toStdString() << ": " << fault.toStdString();
        for (const auto& t : fit.texts) {
            smallest = std::min(smallest, t.minHeight);
            narrowest = std::min(narrowest, t.widthPercent);
        }
    }
    EXPECT_GE(smallest, report::kFloorHeight);
    EXPECT_GE(narrowest, report::kFloorWidthPercent);
    std::printf("smallest lettering %d (0.01 mm), narrowest %d %%\n", smallest, narrowest);
}
