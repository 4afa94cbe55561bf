// The names of a page's head (the municipality of the rankings and the trend list, the
// subcommittee of the trend and representative lists): one line holds a short one; a
// longer one breaks onto the head's lines under it before any of it is cut.

#include "kelst_build_paths.h"
#include "longest_values.h"
#include "real_lengths.h"
#include "text_fit.h"

#include "data/schema.h"
#include "platform/report/control.h"
#include "platform/report/form.h"
#include "print/cell_text.h"

#include <gtest/gtest.h>

namespace head_names_test {

TEST(HeadNames, TakeTheHeadsLinesBeforeTheyAreCut)
{
    using namespace testsupport::real;
    const QString subTable = QStringLiteral("サブテーブル１");
    const QString longestMunicipality =
        testsupport::LongestValue(schema::Header(), subTable, QStringLiteral("市区町村"), kMunicipality);
    const QString subcommittee = QStringLiteral("第１２３分科会（紀南・東牟婁地区）");
    const QString longestSubcommittee =
        testsupport::LongestValue(schema::Header(), subTable, QStringLiteral("分科会"), subcommittee);
    struct Case {
        const char* form;
        const char* item;
        QString real, longest;
    } cases[] = {
        {"kl_06", "市区町村", kLongMunicipality, longestMunicipality},
        {"kl_06_2", "市区町村", kLongMunicipality, longestMunicipality},
        {"KL_10", "市区町村", kLongMunicipality, longestMunicipality},
        {"kl_04", "市区町村", kLongMunicipality, longestMunicipality},
        {"kl_04", "分科会名", subcommittee, longestSubcommittee},
        {"kl_04_2", "分科会名", subcommittee, longestSubcommittee},
        {"kl_03_21", "分科会名", subcommittee, longestSubcommittee},
        {"kl_03_23", "分科会名", subcommittee, longestSubcommittee},
        {"kl_OPT3", "市区町村", kLongMunicipality, longestMunicipality},
        {"kl_OPT3_2", "市区町村", kLongMunicipality, longestMunicipality},
        {"kl_OPT3_2_1", "市区町村", kLongMunicipality, longestMunicipality},
    };
    for (const Case& c : cases) {
        for (const QString& name : {QStringLiteral("中央区"), c.real, c.longest}) {
            SCOPED_TRACE(std::string(c.form) + " " + c.item + ": " + std::to_string(name.size()) + " characters");
            auto form = report::Form::load(QStringLiteral(KELST_SOURCE_RESOURCES "/Cor_V8/") +
                                           QString::fromUtf8(c.form) + QStringLiteral(".crf"));
            const QString item = QString::fromUtf8(c.item);
            ASSERT_NE(form->item(item), nullptr);
            MduPrint_V7::SetNameItemInHead(*form, item, name);
            report::PageSettings settings;
            settings.paper = form->paper();
            settings.orientation = form->orientation();
            const testsupport::PageFit fit =
                testsupport::CheckPage(*form, settings, [&](const QString& t) { return t == c.longest; });
            EXPECT_TRUE(fit.faults.isEmpty()) << fit.faults.join(u'\n').toStdString();
            const QStringList room = testsupport::CutsWithRoomLeft(*form, fit);
            EXPECT_TRUE(room.isEmpty()) << room.join(u'\n').toStdString();
            int seen = 0;
            for (const auto& t : fit.texts) {
                // The item holds the name as broken into its lines, or its start where cut.
                const QString held = QString(t.text).remove(QStringLiteral("\r\n"));
                if (held != name && !(name == c.longest && held.startsWith(name.left(10)))) continue;
                ++seen;
                if (name == c.longest) continue;
                EXPECT_FALSE(t.cut) << t.lines.join(u'/').toStdString();
                EXPECT_EQ(t.lines.join(QString()), name) << t.lines.join(u'/').toStdString();
                // A short name on one line at the head's lettering.
                if (name.size() <= 3) {
                    EXPECT_EQ(t.lines.size(), 1);
                }
            }
            EXPECT_EQ(seen, 1);
        }
    }
}

}  // namespace head_names_test
