// Windows opened by name: typed arguments through the registry, and the three
// lifetimes an Open gives its window (hosted in the frame, modal, on its own).

#include "shell_fixture.h"

#include "masters/SET_001.h"
#include "masters/kl_code1.h"
#include "masters/kl_mst1.h"
#include "shell/MDI.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace work_windows_test {

namespace {

class WorkWindowsTest : public shellfixture::ShellTest {
protected:
    void TearDown() override
    {
        for (const char* name : {"T_three", "T_options", "T_none"}) app::UnregisterWorkWindow(QString::fromUtf8(name));
        ShellTest::TearDown();
    }
    template <class W>
    static std::vector<W*> topLevel()
    {
        std::vector<W*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<W*>(w)) out.push_back(found);
        return out;
    }
};

struct Options {
    QString title;
    double year = 0;
};

TEST_F(WorkWindowsTest, ArgumentsReachTheWindowOnlyInTheTypesItsOpenTakes)
{
    QStringList calls;
    app::RegisterWorkWindow(QStringLiteral("T_three"), [&](const QString& kind, int row, int mode) {
        calls << QStringLiteral("%1|%2|%3").arg(kind).arg(row).arg(mode);
    });
    app::RegisterWorkWindow(QStringLiteral("T_options"),
                            [&](const Options& o) { calls << o.title + u'|' + QString::number(o.year); });
    app::RegisterWorkWindow(QStringLiteral("T_none"), [&] { calls << QStringLiteral("none"); });

    const int row = 7;
    EXPECT_TRUE(app::OpenWorkWindow(QStringLiteral("T_three"), QStringLiteral("メモ価格"), row, 0));
    EXPECT_TRUE(app::OpenWorkWindow(QStringLiteral("T_options"), Options{QStringLiteral("東部"), 2025}));
    EXPECT_TRUE(app::OpenWorkWindow(QStringLiteral("T_none")));
    EXPECT_EQ(calls, (QStringList{"メモ価格|7|0", "東部|2025", "none"}));

    // Other types, another count, or a name nobody registered: nothing opens.
    calls.clear();
    EXPECT_FALSE(app::OpenWorkWindow(QStringLiteral("T_three"), QStringLiteral("メモ価格"), row));
    EXPECT_FALSE(app::OpenWorkWindow(QStringLiteral("T_three"), QStringLiteral("メモ価格"), 7.0, 0));
    EXPECT_FALSE(app::OpenWorkWindow(QStringLiteral("T_none"), 1));
    EXPECT_FALSE(app::OpenWorkWindow(QStringLiteral("T_options")));
    EXPECT_FALSE(app::OpenWorkWindow(QStringLiteral("kl_unknown")));
    EXPECT_TRUE(calls.isEmpty());

    EXPECT_TRUE(app::IsWorkWindowAvailable(QStringLiteral("T_none")));
    app::UnregisterWorkWindow(QStringLiteral("T_none"));
    EXPECT_FALSE(app::IsWorkWindowAvailable(QStringLiteral("T_none")));
    EXPECT_FALSE(app::OpenWorkWindow(QStringLiteral("T_none")));

    // A second registration of a name replaces the first.
    app::RegisterWorkWindow(QStringLiteral("T_three"),
                            [&](const QString&, int, int) { calls << QStringLiteral("again"); });
    EXPECT_TRUE(app::OpenWorkWindow(QStringLiteral("T_three"), QString(), 1, 2));
    EXPECT_EQ(calls, QStringList{"again"});
}

TEST_F(WorkWindowsTest, TheRegistryListsItsNamesAndOpensAWindowWithItsArgumentsDefaults)
{
    struct NoDefault {
        explicit NoDefault(int) {}
    };
    QStringList calls;
    app::RegisterWorkWindow(QStringLiteral("T_three"), [&](const QString& kind, int row, double mode) {
        calls << QStringLiteral("%1|%2|%3").arg(kind).arg(row).arg(mode);
    });
    app::RegisterWorkWindow(QStringLiteral("T_options"),
                            [&](const Options& o) { calls << o.title + u'|' + QString::number(o.year); });
    app::RegisterWorkWindow(QStringLiteral("T_none"), [&](const NoDefault&) { calls << QStringLiteral("none"); });

    const QStringList names = app::RegisteredWorkWindows();
    for (const char* name : {"T_three", "T_options", "T_none", "kl_01", "kl_mst1"})
        EXPECT_TRUE(names.contains(QString::fromUtf8(name))) << name;
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(app::WorkWindowSignature(QStringLiteral("kl_mst1")), QStringLiteral("int"));
    EXPECT_EQ(app::WorkWindowSignature(QStringLiteral("kl_unknown")), QString());

    EXPECT_TRUE(app::OpenWorkWindowWithDefaults(QStringLiteral("T_three")));
    EXPECT_TRUE(app::OpenWorkWindowWithDefaults(QStringLiteral("T_options")));
    // A parameter type without a default: nothing opens.
    EXPECT_FALSE(app::OpenWorkWindowWithDefaults(QStringLiteral("T_none")));
    EXPECT_FALSE(app::OpenWorkWindowWithDefaults(QStringLiteral("kl_unknown")));
    EXPECT_EQ(calls, (QStringList{"|0|0", "|0"}));
}

TEST_F(WorkWindowsTest, TheProgramsListRegistersItsWindows)
{
    for (const char* name : {"kl_file",
                             "kl_01",
                             "kl_02",
                             "kl_02_0",
                             "kl_02_IK",
                             "kl_03",
                             "kl_04",
                             "kl_05",
                             "kl_06",
                             "kl_07",
                             "kl_072",
                             "kl_10",
                             "SET_001",
                             "kl_mst1",
                             "kl_code1",
                             "kl_bun",
                             "KAN_BAKREST",
                             "KAN_COPY",
                             "frmDlgFileRemake",
                             "KL_DEL",
                             "kl_08",
                             "kl_03_san",
                             "FrmCsvImp",
                             "FrmCsvExp",
                             "kl_opt1",
                             "kl_opt2",
                             "kl_opt3",
                             "kl_prn_03",
                             "kl_prn_03_2",
                             "kl_fd2",
                             "kl_fd",
                             "kl_02_rest",
                             "kl_Ken_01",
                             "kl_Ken_02",
                             "kl_Ken_03",
                             "kl_09",
                             "kl_prn_02",
                             "kl_02_Hyo",
                             "kl_02_Conv",
                             "Kl_MakeData",
                             "Kl_Upload",
                             "Kl_Rename",
                             "FrmMapDisp",
                             "FrmValosLogin",
                             "MduZkValos",
                             "mduPointMap",
                             "FrmMapExp"})
        EXPECT_TRUE(app::IsWorkWindowAvailable(QString::fromUtf8(name))) << name;
    // kl_mst1 takes its master number, and nothing else.
    EXPECT_FALSE(app::OpenWorkWindow(QStringLiteral("kl_mst1")));
    EXPECT_FALSE(app::OpenWorkWindow(QStringLiteral("kl_mst1"), QStringLiteral("13")));
    // The site list opens over a site-record window, given its copy mode; the
    // registration takes the municipality's number and name.
    EXPECT_FALSE(app::OpenWorkWindow(QStringLiteral("kl_02_0")));
    EXPECT_FALSE(app::OpenWorkWindow(QStringLiteral("kl_02_IK"), 201.0));
    EXPECT_FALSE(app::OpenWorkWindow(QStringLiteral("kl_02_Hyo"), 201.0));
    EXPECT_FALSE(app::OpenWorkWindow(QStringLiteral("kl_02_Conv"), 201.0));
    // The review list takes its site, and nothing else.
    EXPECT_FALSE(app::OpenWorkWindow(QStringLiteral("kl_03_san")));
    EXPECT_FALSE(app::OpenWorkWindow(QStringLiteral("kl_03_san"), 12.0, QStringLiteral("中央区")));
    // The sentence master window takes its hand-over.
    EXPECT_FALSE(app::OpenWorkWindow(QStringLiteral("kl_bun"), QStringLiteral("BUN_001")));
    // The print dialog of marked sites opens over its memo-price window only.
    EXPECT_FALSE(app::OpenWorkWindow(QStringLiteral("kl_prn_03_2")));
    // The trend table opens without arguments, as the main menu opens it.
    EXPECT_FALSE(app::OpenWorkWindow(QStringLiteral("kl_04"), 1));
    EXPECT_EQ(ui::modal::shownCount(), 0);
}

// Hosted: the frame holds the window in front; a second open brings the same window
// forward; closing deletes it and the frame lets it go.
TEST_F(WorkWindowsTest, HostedWindowLivesInTheFrameUntilItCloses)
{
    MDI frame;
    ui::script::answer(ui::vbNo);  // the list's default-prefecture question
    ASSERT_TRUE(app::OpenWorkWindow(QStringLiteral("kl_file"), 0));
    kl_file* list = kl_file::Loaded();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(frame.CurrentWindow(), list);
    EXPECT_TRUE(list->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_FALSE(list->isWindow());

    ASSERT_TRUE(app::OpenWorkWindow(QStringLiteral("kl_file"), 0));
    EXPECT_EQ(kl_file::Loaded(), list);
    EXPECT_EQ(frame.Windows(), std::vector<QWidget*>{list});

    QPointer<kl_file> guard(list);
    list->Unload();
    flush();
    EXPECT_TRUE(guard.isNull());
    EXPECT_TRUE(frame.Windows().empty());
    EXPECT_EQ(kl_file::Loaded(), nullptr);
}

// Modal: the window is shown modally while Open runs and is gone when it returns.
TEST_F(WorkWindowsTest, ModalWindowLivesWhileItsOpenRuns)
{
    masterfixtures::MakeCodeMaster(kelst::State().CodeFolder + "/code_002.MDB", 2, {{1, 9, QStringLiteral("栃木県")}});
    bool shownModally = false;
    ui::modal::drive([&](QWidget& w) {
        auto* dialog = qobject_cast<SET_001*>(&w);
        ASSERT_NE(dialog, nullptr);
        shownModally = dialog->isVisible() && dialog->windowModality() == Qt::ApplicationModal;
        dialog->vaSpread2_DblClick(1, 1);
    });
    ASSERT_TRUE(app::OpenWorkWindow(QStringLiteral("SET_001")));
    EXPECT_TRUE(shownModally);
    EXPECT_EQ(ui::modal::shownCount(), 1);
    EXPECT_EQ(kelst::State().DefaultPrefectureCode, 9);  // saved as it closed
    EXPECT_TRUE(topLevel<SET_001>().empty());

    // The number masters with their typed argument.
    int master = 0;
    ui::modal::drive([&](QWidget& w) {
        auto* window = qobject_cast<kl_mst1*>(&w);
        ASSERT_NE(window, nullptr);
        master = window->CurrentMaster();
    });
    ASSERT_TRUE(app::OpenWorkWindow(QStringLiteral("kl_mst1"), 13));
    EXPECT_EQ(master, 13);
    EXPECT_TRUE(topLevel<kl_mst1>().empty());
}

// On its own: a top-level window that stays after Open returns and deletes itself
// when it closes.
TEST_F(WorkWindowsTest, WindowOnItsOwnIsDeletedWhenItCloses)
{
    ASSERT_TRUE(app::OpenWorkWindow(QStringLiteral("kl_code1")));
    const auto windows = topLevel<kl_code1>();
    ASSERT_EQ(windows.size(), 1u);
    QPointer<kl_code1> window(windows[0]);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(ui::modal::shownCount(), 0);
    window->close();
    flush();
    EXPECT_TRUE(window.isNull());
}

// A hosted window whose field had the focus closes after it showed the main menu
// again: the menu stays in front, and no field of the closing window takes the focus again while it
// is being destroyed (its focus handlers would run on a window that is half gone).
TEST_F(WorkWindowsTest, ClosingAHostedWindowGivesNoFocusToItsOwnFields)
{
    MDI frame;
    frame.show();
    QApplication::setActiveWindow(&frame);
    auto* menu = new QWidget;
    auto* menuField = new QLineEdit(menu);
    (void)menuField;
    app::HostWindow(menu);

    struct Closing : QWidget {
        bool* dying;
        explicit Closing(bool* d) : dying(d) {}
        ~Closing() override { *dying = true; }
    };
    bool dying = false;
    int focusWhileDying = 0;
    struct FocusSpy : QObject {
        const bool* dying;
        int* count;
        FocusSpy(const bool* d, int* c) : dying(d), count(c) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::FocusIn && *dying) ++*count;
            return false;
        }
    } spy(&dying, &focusWhileDying);
    auto* work = new Closing(&dying);
    work->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(work);
    QLineEdit* fields[2] = {new QLineEdit(work), new QLineEdit(work)};
    for (QLineEdit* f : fields) {
        layout->addWidget(f);
        f->installEventFilter(&spy);
    }
    app::HostWindow(work);
    ASSERT_EQ(frame.CurrentWindow(), work);
    fields[1]->setFocus();
    ASSERT_TRUE(fields[1]->hasFocus());

    // As the work windows do as they close: the main menu is shown again first.
    QPointer<QWidget> guard(work);
    app::HostWindow(menu);
    work->close();
    flush();
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(focusWhileDying, 0);
    EXPECT_EQ(frame.CurrentWindow(), menu);
    EXPECT_EQ(frame.Windows(), std::vector<QWidget*>{menu});
    delete menu;
}

}  // namespace

}  // namespace work_windows_test
