#include "kit/work_windows.h"
#include "shell/MDI.h"
#include "shell/MduFtpVer.h"

#include "common/settings_files.h"
#include "platform/ui/message.h"
#include "program_end.h"
#include "test_support.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>

namespace main_frame_test {

namespace {

// A window whose close can be refused, as a window does whose save was refused.
class Refusing : public QLabel {
public:
    using QLabel::QLabel;
    // Starts out refusing, so a test must set it to false before the window can be closed.
    bool refuse = true;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // An ignored close event makes QWidget::close return false and leaves the window alive,
        // which is how the frame can tell that the window stayed.
        if (refuse) event->ignore();
        else event->accept();
    }
};

class MainFrameTest : public testsupport::AppTest {
protected:
    void TearDown() override
    {
        // The openers registered by the tests capture locals of the test body by reference, so
        // they must not stay registered once that body has returned.
        app::UnregisterWorkWindow(QStringLiteral("kl_file"));
        // The command line is set through the class and not through a frame, so it would otherwise
        // carry over into the next test.
        MDI::SetCommandLine(QString());
        AppTest::TearDown();
    }
    QString placeFile() const { return path("WindowPos.ini"); }
    // Reads the file afresh on every call, so a test sees what the frame has written up to that
    // moment.
    QString place(const char* key) const { return MduWnd::ReadIniString("MDI", key, placeFile()); }
};

TEST(CommandLine, FirstWordIsTheDataFileNumber)
{
    // The word ends at the first blank, so " 12" has an empty first word and gives 0. Leading
    // digits count (7abc gives 7), an exponent is understood (1e3 gives 1000), and halves go to
    // the even neighbour: 2.5 gives 2 while 3.5 gives 4. A number too large for an int gives 0,
    // but a negative one passes through unchanged.
    struct Case {
        const char* line;
        int number;
    } cases[] = {
        {"", 0},     {"12 foo", 12}, {"12", 12},   {"abc", 0},     {"2.5", 2},         {"3.5", 4},    {"-1", -1},
        {"7abc", 7}, {" 12", 0},     {"301", 301}, {"0012 x", 12}, {"99999999999", 0}, {"1e3", 1000}, {"12  5", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(MDI::DataFileNumberFromCommandLine(QString::fromUtf8(c.line)), c.number);
    }
}

TEST_F(MainFrameTest, DispHandsTheNumberToTheFileList)
{
    std::vector<int> opened;
    MDI frame;
    // Takes the place of the real file list: it notes the number it was given and hosts a label,
    // so the test can check both the call and the window that results.
    app::RegisterWorkWindow(QStringLiteral("kl_file"), [&](int number) {
        opened.push_back(number);
        frame.Host(new QLabel(QStringLiteral("list")));
    });
    MDI::SetCommandLine(QStringLiteral("12 foo bar"));
    frame.Disp(false);
    // Comparing the whole vector also proves that the list was opened once and not twice.
    EXPECT_EQ(opened, std::vector<int>{12});
    EXPECT_TRUE(frame.isVisible());
    ASSERT_NE(frame.CurrentWindow(), nullptr);
    EXPECT_EQ(static_cast<QLabel*>(frame.CurrentWindow())->text(), QStringLiteral("list"));
    // Without this the close would put the exit question, for which no answer is queued here.
    frame.SetDispCloseMsg(false);
    frame.close();
}

TEST_F(MainFrameTest, TheFrameIsOnTheScreenBeforeTheFileListAsksAnything)
{
    bool visibleWhenListOpened = false;
    bool exposedWhenListOpened = false;
    MDI frame;
    // The state is sampled inside the opener because after Disp returns the frame would be visible
    // in either order, and the test would prove nothing.
    app::RegisterWorkWindow(QStringLiteral("kl_file"), [&](int) {
        visibleWhenListOpened = frame.isVisible();
        // windowHandle is null until the native window exists, so it is checked before asking
        // whether the window is exposed.
        exposedWhenListOpened = frame.windowHandle() && frame.windowHandle()->isExposed();
    });
    frame.Disp(false);
    EXPECT_TRUE(visibleWhenListOpened);
    EXPECT_TRUE(exposedWhenListOpened);
    frame.SetDispCloseMsg(false);
    frame.close();
}

TEST_F(MainFrameTest, TheHostedWindowsCaptionShowsInTheFrame)
{
    MDI frame;
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("カルネアン"));
    auto* title = new QLabel;
    title->setWindowTitle(QStringLiteral("初期設定"));
    // Has no caption of its own, so the frame must fall back to its bare title instead of keeping
    // the previous window's caption or showing empty brackets.
    auto* plain = new QLabel;
    frame.Host(title);
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("カルネアン - [初期設定]"));
    frame.Host(plain);
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("カルネアン"));
    delete plain;  // the window below shows again, with its caption
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("カルネアン - [初期設定]"));
}

TEST_F(MainFrameTest, ExitQuestionAndSavedPlace)
{
    // The last row queues a No that must never be used: the frame closes all the same and no box
    // is shown.
    struct Case {
        const char* name;
        bool ask;
        int answer;
        bool closes;
        size_t boxes;
    } cases[] = {
        {"yes", true, ui::vbYes, true, 1},
        {"no", true, ui::vbNo, false, 1},
        {"switched off", false, ui::vbNo, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous round saved a normal state on closing; left in place, it would keep this
        // frame from opening maximised.
        QFile::remove(placeFile());
        ui::script::reset();
        MDI frame;
        frame.Disp(false);  // no WindowPos.ini: maximised
        EXPECT_TRUE(frame.isMaximized());
        // The frame must leave the maximised state first, so that the geometry set next is the one
        // in force when the place is saved.
        frame.showNormal();
        frame.setGeometry(40, 60, 640, 480);
        frame.SetDispCloseMsg(c.ask);
        ui::script::answer(c.answer);
        EXPECT_EQ(frame.close(), c.closes);
        EXPECT_EQ(frame.Ended(), c.closes);
        // Stops the test on a wrong count, since the lines below index the first box.
        ASSERT_EQ(ui::script::shown().size(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(ui::script::shown()[0].prompt, QStringLiteral("カルネアンを終了しても良いですか？"));
            EXPECT_EQ(ui::script::shown()[0].buttons, ui::vbQuestion | ui::vbYesNo);
        }
        // The place is kept whatever the answer, in twips, frame and title bar included.
        const QRect outer = frame.frameGeometry();
        ASSERT_GT(outer.height(), 480);  // the platform draws a frame around the window
        // One pixel is 15 twips, so an outer left edge at 40 is stored as 600.
        EXPECT_EQ(place("FormLeft"), QString::number(outer.x() * 15));
        EXPECT_EQ(place("FormTop"), QString::number(outer.y() * 15));
        EXPECT_EQ(place("FormWidth"), QString::number(outer.width() * 15));
        EXPECT_EQ(place("FormHeight"), QString::number(outer.height() * 15));
        EXPECT_EQ(place("FormState"), QStringLiteral("0"));
        // After a No the frame is still open, so it is closed here without a question before the
        // next round builds another.
        if (!c.closes) {
            frame.SetDispCloseMsg(false);
            frame.close();
        }
    }
}

TEST_F(MainFrameTest, PlaceComesBackNextRun)
{
    {
        MDI first;
        first.Disp(false);
        first.showNormal();
        first.setGeometry(30, 50, 700, 500);
        first.SetDispCloseMsg(false);
        first.close();
    }
    ASSERT_TRUE(QFileInfo::exists(placeFile()));
    {
        MDI second;
        second.Disp(false);
        EXPECT_FALSE(second.isMaximized());
        // The saved width and height include the frame and title bar, yet the inner size comes
        // back as exactly 700 × 500, so the restore has to take the decoration off again. Setting
        // the stored size directly would make the window larger at each start.
        EXPECT_EQ(second.size(), QSize(700, 500));
        second.SetDispCloseMsg(false);
        second.close();
    }
    {
        // Shift held as the splash closed: maximised whatever was saved.
        MDI third;
        third.Disp(true);
        EXPECT_TRUE(third.isMaximized());
        third.SetDispCloseMsg(false);
        third.close();
    }
    // A saved maximised state comes back maximised.
    MduWnd::WriteIniString("MDI", "FormState", placeFile(), "2");
    MDI fourth;
    fourth.Disp(false);
    EXPECT_TRUE(fourth.isMaximized());
    fourth.SetDispCloseMsg(false);
    fourth.close();
}

// A place kept by an earlier run comes back within the available area, frame and
// title bar included, whatever it was.
TEST_F(MainFrameTest, ASavedPlaceComesBackWithinTheScreen)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect room = screen->availableGeometry();
    // Pixels to twips as the settings file holds them: 700 becomes 10500.
    const auto tw = [](int px) { return QString::number(px * 15); };
    // The top comes before the left in each row. The first row is as tall as the room but starts
    // 20 pixels down, so it hangs over the foot by 20 unless it is moved or shrunk; the last
    // starts four room sizes away, where no part of it would show.
    struct Case {
        const char* what;
        QString top, left, width, height;
    } cases[] = {
        {"the room's own size below a title bar", tw(20), tw(0), tw(room.width()), tw(room.height())},
        {"taller and wider than the room", tw(0), tw(0), tw(room.width() + 300), tw(room.height() + 200)},
        {"partly off the foot", tw(room.height() - 100), tw(40), tw(700), tw(500)},
        {"off every screen", tw(room.height() * 4), tw(room.width() * 4), tw(700), tw(500)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(placeFile());
        // The state 0 is written along with the place so that the frame opens normal; a maximised
        // one would not show whether the place was corrected.
        for (auto [key, value] : {std::pair{"FormTop", c.top},
                                  {"FormLeft", c.left},
                                  {"FormWidth", c.width},
                                  {"FormHeight", c.height},
                                  {"FormState", QStringLiteral("0")}})
            MduWnd::WriteIniString("MDI", key, placeFile(), value);
        MDI frame;
        frame.Disp(false);
        QCoreApplication::processEvents();
        EXPECT_FALSE(frame.isMaximized());
        const QRect outer = frame.frameGeometry();
        // Makes sure the platform really adds a decoration, because otherwise the next check would
        // hold for the inner area alone.
        EXPECT_GT(outer.height(), frame.height());  // the title bar and frame are counted
        EXPECT_TRUE(room.contains(outer))
            << outer.x() << "," << outer.y() << " " << outer.width() << "x" << outer.height();
        frame.SetDispCloseMsg(false);
        frame.close();
    }
}

// The first start opens maximised; windows hosted later, one needing more room than
// the screen has, leave it so, and the next start opens maximised again.
TEST_F(MainFrameTest, AMaximisedFrameStaysMaximisedAndComesBackSo)
{
    QFile::remove(placeFile());
    {
        MDI frame;
        frame.Disp(false);
        ASSERT_TRUE(frame.isMaximized());
        const QRect room = frame.screen()->availableGeometry();
        auto* list = new QLabel(QStringLiteral("list"));
        frame.Host(list);
        auto* tall = new QLabel(QStringLiteral("tall"));
        // Needs 50 pixels more height than the screen offers, so growing the frame to fit would
        // mean leaving the maximised state.
        tall->setMinimumSize(300, room.height() + 50);
        frame.Host(tall);
        QCoreApplication::processEvents();
        EXPECT_TRUE(frame.isMaximized());
        delete tall;
        QCoreApplication::processEvents();
        EXPECT_TRUE(frame.isMaximized());
        // The window system places a maximised frame: reported a title bar's height too
        // high (as before it knows the title bar), it is not moved, which would end the
        // maximised state.
        frame.windowHandle()->setFramePosition(frame.frameGeometry().topLeft() - QPoint(0, 19));
        QCoreApplication::processEvents();
        // Old and new size are equal: the event runs the frame's resize handling with the reported
        // position shifted, without any real change of size.
        QResizeEvent resized(frame.size(), frame.size());
        QCoreApplication::sendEvent(&frame, &resized);
        QCoreApplication::processEvents();
        EXPECT_TRUE(frame.isMaximized());
        frame.SetDispCloseMsg(false);
        frame.close();
    }
    EXPECT_EQ(place("FormState"), QStringLiteral("2"));
    MDI again;
    again.Disp(false);
    EXPECT_TRUE(again.isMaximized());
    again.SetDispCloseMsg(false);
    again.close();
}

TEST_F(MainFrameTest, AFrameDestroyedWithWindowsLoadedTakesThemAlong)
{
    // A QPointer turns null when its widget is deleted, so the check after the block never touches
    // freed memory.
    QPointer<QLabel> first, second;
    {
        MDI frame;
        first = new QLabel(QStringLiteral("list"));
        second = new QLabel(QStringLiteral("menu"));
        frame.Host(first);
        frame.Host(second);
    }
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
    // The frame must also withdraw itself as the current instance, or later callers would reach a
    // destroyed object.
    EXPECT_EQ(MDI::instance(), nullptr);
}

TEST_F(MainFrameTest, AWideWindowGrowsTheFrameWithinItsScreen)
{
    MDI frame;
    // Shown directly and not through Disp, so it is a normal window of known size that has room to
    // grow.
    frame.resize(400, 300);
    frame.show();
    QCoreApplication::processEvents();
    const QRect room = frame.screen()->availableGeometry();
    // The cases place the frame 450 from the right and 320 from the foot of the room; a smaller
    // screen would leave no space for that.
    ASSERT_GT(room.width(), 500);
    ASSERT_GT(room.height(), 400);
    enum Edge { None, Right, Foot };
    struct Case {
        const char* what;
        QPoint at;
        QSize least;  // the hosted window's minimum size
        // On a room 1366 wide starting at 0, the second case puts the frame at 916 and asks for
        // 1266 inside. That would reach past 2182, so the frame has to shift left until its right
        // edge meets the room's.
        Edge edge;    // the screen edge the frame ends up against
    } cases[] = {
        {"fits where it stands", room.topLeft() + QPoint(40, 30), {300, 200}, None},
        {"grows past the right edge", room.topLeft() + QPoint(room.width() - 450, 0), {room.width() - 100, 200}, Right},
        {"grows past the foot", room.topLeft() + QPoint(0, room.height() - 320), {300, room.height() - 100}, Foot},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame.move(c.at);
        QCoreApplication::processEvents();
        auto* wide = new QLabel(QString::fromUtf8(c.what));
        wide->setMinimumSize(c.least);
        frame.Host(wide);
        QCoreApplication::processEvents();
        const QRect now = frame.frameGeometry();
        // Measured on the central widget because the frame's own size also counts what surrounds
        // the hosted window.
        EXPECT_GE(frame.centralWidget()->width(), c.least.width());
        EXPECT_GE(frame.centralWidget()->height(), c.least.height());
        EXPECT_TRUE(room.contains(now)) << now.x() << "," << now.y() << " " << now.width() << "x" << now.height();
        switch (c.edge) {
        case None: EXPECT_EQ(now.topLeft(), c.at); break;
        case Right: EXPECT_EQ(now.right(), room.right()); break;
        case Foot: EXPECT_EQ(now.bottom(), room.bottom()); break;
        }
        // The window goes first, since its minimum size would otherwise keep the frame from
        // shrinking back to the starting size for the next case.
        delete wide;
        frame.resize(400, 300);
    }
}

TEST_F(MainFrameTest, OneWindowInFrontAndAllUnloadLatestFirst)
{
    MDI frame;
    frame.Disp(false);
    std::vector<QString> unloaded;
    auto make = [&](const QString& name) {
        auto* w = new QLabel(name);
        // The name is captured by value because destroyed is emitted from the QObject destructor,
        // when the label's text can no longer be read.
        QObject::connect(w, &QObject::destroyed, [&unloaded, name] { unloaded.push_back(name); });
        return w;
    };
    QLabel* list = make("list");
    QLabel* menu = make("menu");
    frame.Host(list);
    frame.Host(menu);
    EXPECT_EQ(frame.CurrentWindow(), menu);
    QLabel* work = make("work");
    frame.Host(work);
    EXPECT_EQ(frame.CurrentWindow(), work);
    delete work;  // a work window closes: the one below comes to the front
    EXPECT_EQ(frame.CurrentWindow(), menu);
    EXPECT_EQ(frame.Windows().size(), 2u);

    ui::script::answer(ui::vbYes);
    EXPECT_TRUE(frame.close());
    // The work window was deleted by hand above; the close itself adds the menu and then the list,
    // the reverse of the order in which they were hosted.
    EXPECT_EQ(unloaded, (std::vector<QString>{"work", "menu", "list"}));
}

// A hosted window that will not go (its save refused) calls the end off, whichever way
// the end was asked: the program stays with that window in front; the window above it
// and the window beside the frame have gone. Once it goes, the end goes on.
TEST_F(MainFrameTest, AWindowThatWillNotGoCallsTheEndOff)
{
    // The same course must hold for each way of ending, so every one gets a new frame and a new
    // set of windows.
    for (const testsupport::ProgramEndWay& way : testsupport::ProgramEndWays()) {
        SCOPED_TRACE(way.what);
        MDI frame;
        frame.show();
        std::vector<QString> unloaded;
        // Returns the widget so that it can be watched and handed on in one expression.
        auto watch = [&unloaded](QWidget* w, const QString& name) {
            QObject::connect(w, &QObject::destroyed, [&unloaded, name] { unloaded.push_back(name); });
            return w;
        };
        QWidget* list = watch(new QLabel(QStringLiteral("list")), QStringLiteral("list"));
        auto* held = new Refusing(QStringLiteral("held"));
        watch(held, QStringLiteral("held"));
        QWidget* above = watch(new QLabel(QStringLiteral("above")), QStringLiteral("above"));
        app::HostWindow(list);
        app::HostWindow(held);
        app::HostWindow(above);
        app::ShowOnItsOwn(watch(new QLabel(QStringLiteral("beside")), QStringLiteral("beside")));
        ui::script::reset();
        ui::script::answer(ui::vbYes);
        EXPECT_FALSE(way.end(frame));
        // The question comes once, before any window is asked to go; the later refusal brings no
        // second box.
        EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("カルネアンを終了しても良いですか？")});
        EXPECT_FALSE(frame.Ended());
        // The window beside the frame goes first, then the hosted ones from the top down. The
        // refusal stops the walk, so the list below the held window is not touched.
        EXPECT_EQ(unloaded, (std::vector<QString>{"beside", "above"}));
        EXPECT_EQ(frame.CurrentWindow(), held);
        EXPECT_EQ(frame.Windows(), (std::vector<QWidget*>{list, held}));

        held->refuse = false;
        ui::script::answer(ui::vbYes);
        EXPECT_TRUE(way.end(frame));
        EXPECT_TRUE(frame.Ended());
        // The record runs on from the first attempt, so each name appearing once shows that the
        // second attempt took only the windows that were left.
        EXPECT_EQ(unloaded, (std::vector<QString>{"beside", "above", "held", "list"}));
    }
}

// A session that does not let the program ask ends it with nothing asked or done.
TEST_F(MainFrameTest, ASessionEndWithoutLeaveToAskAsksNothing)
{
    MDI frame;
    frame.show();
    auto* held = new Refusing(QStringLiteral("held"));
    app::HostWindow(held);
    ui::script::reset();
    // True lets the session go on ending although the frame has not ended and its window is still
    // loaded, so the result must not be read as a sign that the windows were unloaded.
    EXPECT_TRUE(frame.EndForSession(false));
    EXPECT_TRUE(ui::script::prompts().empty());
    EXPECT_FALSE(frame.Ended());
    EXPECT_EQ(frame.CurrentWindow(), held);
    held->refuse = false;
}

// A session ending while a dialog is open (a command at work under it) is called off
// with nothing asked or unloaded; the dialog stays in front.
TEST_F(MainFrameTest, ASessionEndWithADialogOpenIsCalledOff)
{
    MDI frame;
    frame.show();
    QPointer<QLabel> work(new QLabel(QStringLiteral("work")));
    app::HostWindow(work);
    QLabel dialog(QStringLiteral("dialog"));
    // Set before the dialog is shown, because Qt applies a change of modality only when a window
    // is next shown.
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    // The precondition of the test: without an active modal widget the call below would take the
    // ordinary path and ask.
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    ui::script::reset();
    // Leave to ask is given here, so it is the open dialog alone that makes the answer false.
    EXPECT_FALSE(frame.EndForSession(true));
    EXPECT_TRUE(ui::script::prompts().empty());
    EXPECT_FALSE(frame.Ended());
    EXPECT_FALSE(work.isNull());
    EXPECT_TRUE(dialog.isVisible());
    dialog.close();
}

}  // namespace

}  // namespace main_frame_test
