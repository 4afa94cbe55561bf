// One box for one cause in one act of the user. A window that writes a file the
// program cannot open or write (damaged past repair, read-only) is left, and the
// program ended, each by one act of the user (a close event, as the close box sends
// it): the act asks once whether to go on without saving, in a box that tells the
// file's fault, however many reads and writes of the file the act runs; no box of the
// fault comes before it and nothing else follows from the fault (a code said to be
// missing because the file could not be read).

#include "code_fields_data.h"
#include "code_fields_fixture.h"
#include "program_end.h"

#include "data_file_fixture.h"
#include "kit/work_windows.h"
#include "platform/grid/spread_grid.h"
#include "platform/grid/spread_model.h"
#include "platform/jet/open_observer.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"
#include "platform/vb/variant.h"
#include "program_windows.h"
#include "shell/MDI.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>

namespace one_box_per_act_test {

namespace {

enum class Condition { Damaged, ReadOnly };

struct Case {
    const char* window;
    const char* file;  // under the program's folder
    int openArgument;  // 0: opened with its defaults
    // What the user changes before the act (another value than the window shows).
    void (*change)(QWidget& window);
};

// The title typed longer.
void TypeTitle(QWidget& w)
{
    if (auto* title = w.findChild<QLineEdit*>(QStringLiteral("ImText1_2"))) title->setText(title->text() + u'変');
}
// The first item of the master given another text.
void ItemText(QWidget& w)
{
    auto* g = w.findChild<grid::SpreadGrid*>(QStringLiteral("vaSpread2"));
    if (!g) return;
    if (g->MaxRows() < 1) g->SetMaxRows(1);  // a master that did not load shows no row
    if (g->MaxCols() >= 2)
        g->SetText(2, 1, vb::Variant(g->model()->raw(2, 1) == u"甲" ? QStringLiteral("乙") : QStringLiteral("甲")));
}
// Another default prefecture.
void Prefecture(QWidget& w)
{
    if (auto* code = w.findChild<QSpinBox*>(QStringLiteral("ImNumber1_0")))
        code->setValue(code->value() == 13 ? 14 : 13);
}
// A choice of which sites to rank turned over.
void Choice(QWidget& w)
{
    if (auto* box = w.findChild<QCheckBox*>(QStringLiteral("Check1_0"))) box->setChecked(!box->isChecked());
}

// The windows that write their file as they are left, once something was changed.
const Case kCases[] = {
    {"kl_01", "DATA/0001/kl_01.MDB", 0, &TypeTitle}, {"kl_mst1", "MST/mst1_001.MDB", 1, &ItemText},
    {"SET_001", "MST/SET_001.MDB", 0, &Prefecture},  {"kl_07", "DATA/0001/kl_07.MDB", 0, &Choice},
    {"kl_072", "DATA/0001/kl_072.MDB", 0, &Choice},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.window; }

void YesToAll()
{
    ui::script::reset();
    for (int i = 0; i < 40; ++i) ui::script::answer(ui::vbYes);
}

// The boxes of one act, sorted: the file's fault told, the question whether to go on
// without saving, anything else.
struct Boxes {
    std::vector<QString> all;
    int faults = 0;
    int questions = 0;
    int others = 0;
};

Boxes Sort(const std::vector<QString>& prompts)
{
    Boxes b;
    b.all = prompts;
    for (const QString& p : prompts) {
        if (p.contains(QStringLiteral("を保存できません。"))) ++b.questions;
        else if (p.contains(QStringLiteral("ｴﾗｰ番号："))) ++b.faults;
        else ++b.others;
    }
    return b;
}

std::string Listed(const Boxes& b)
{
    std::string s;
    for (const QString& p : b.all) s += "\n  [" + p.simplified().left(90).toStdString() + "]";
    return s.empty() ? " nothing" : s;
}

class OneBoxPerActTest : public codefields::WindowsTest,
                         public ::testing::WithParamInterface<std::tuple<Case, Condition>> {
protected:
    // Opens the window in a fresh frame and runs act on it (inside its dialog for a
    // modal one); leaving: the act closes the window, else it ends the program. The
    // boxes of that act.
    std::optional<Boxes> Act(const Case& c, bool leaving)
    {
        auto* frame = new MDI;
        frame->SetDispCloseMsg(false);
        frame->show();
        std::set<QWidget*> before;
        for (QWidget* w : QApplication::topLevelWidgets()) before.insert(w);
        std::optional<Boxes> said;
        bool modal = false;
        const auto act = [&](QWidget& w, bool end) {
            YesToAll();
            QCoreApplication::processEvents();
            c.change(w);
            YesToAll();
            // The close box's event, through the event loop's guard as the user sends it.
            if (end) frame->close();
            else w.close();
            said = Sort(ui::script::prompts());
            ui::script::reset();
        };
        ui::modal::reset();
        ui::modal::drive([&](QWidget& d) {
            modal = true;
            act(d, false);
        });
        YesToAll();
        const QString name = QString::fromLatin1(c.window);
        if (c.openArgument != 0) app::OpenWorkWindow(name, c.openArgument);
        else app::OpenWorkWindowWithDefaults(name);
        QCoreApplication::processEvents();
        ui::modal::reset();
        if (!modal) {
            QWidget* w = frame->CurrentWindow();
            if (w && !before.count(w)) act(*w, !leaving);
        } else if (!leaving) {
            said.reset();  // a dialog is left before the program can end
        }
        ui::script::reset();
        testsupport::DeleteWindowsLeftSince(before, frame);
        return said;
    }
};

TEST_P(OneBoxPerActTest, TheFileIsToldOnceAndAskedAboutOncePerAct)
{
    if (HasFatalFailure()) return;
    const auto [c, condition] = GetParam();
    const QString file = QFileInfo(appFolder() + u'/' + QString::fromLatin1(c.file)).absoluteFilePath();
    // A sound leaving first: the file is there as the window wrote it.
    ASSERT_TRUE(Act(c, true).has_value()) << "the window was not reached";
    ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    if (condition == Condition::Damaged) {
        const qsizetype size = std::max<qsizetype>(QFileInfo(file).size(), 8192);
        ASSERT_TRUE(testsupport::writeBytes(file, QByteArray(size, char(0x5A))));
    } else {
        jet::SetFileConditions([file](const QString& p) {
            return p == file ? jet::FileCondition::WriteRefused : jet::FileCondition::AsIs;
        });
    }
    for (const bool leaving : {true, false}) {
        SCOPED_TRACE(leaving ? "leaving the window" : "ending the program");
        const std::optional<Boxes> b = Act(c, leaving);
        if (!leaving && !b) continue;  // a dialog: left above
        ASSERT_TRUE(b.has_value());
        EXPECT_EQ(b->faults, 0) << Listed(*b);
        EXPECT_EQ(b->questions, 1) << Listed(*b);
        EXPECT_EQ(b->others, 0) << Listed(*b);
        // The one box, the question, names the file and its cause.
        for (const QString& p : b->all)
            if (p.contains(QStringLiteral("を保存できません。"))) {
                EXPECT_TRUE(p.contains(QFileInfo(file).fileName())) << p.toStdString();
                EXPECT_TRUE(condition == Condition::ReadOnly ? p.contains(QStringLiteral("ｴﾗｰ番号：3027"))
                                                             : p.contains(QStringLiteral("ｴﾗｰ番号：3343")) ||
                                                                   p.contains(QStringLiteral("ｴﾗｰ番号：3049")))
                    << p.toStdString();
            }
    }
}

INSTANTIATE_TEST_SUITE_P(WindowsThatWriteAtLeaving, OneBoxPerActTest,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(Condition::Damaged, Condition::ReadOnly)),
                         [](const ::testing::TestParamInfo<std::tuple<Case, Condition>>& info) {
                             return std::string(std::get<0>(info.param).window) +
                                    (std::get<1>(info.param) == Condition::Damaged ? "_damaged" : "_readonly");
                         });

}  // namespace

}  // namespace one_box_per_act_test
