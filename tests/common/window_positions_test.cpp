// Window places restored from WindowPos.ini, and saved back.

#include "common/window_positions.h"
#include "common/settings_files.h"
#include "platform/ini/ini.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSplitter>
#include <QWidget>

#include <cmath>

namespace window_positions_test {

namespace {

class WindowPositionTest : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Values cached by an earlier test must not answer for what this one stores.
        ini::clearCache();
    }
    // The section is the object name the forms in these tests carry, since a place is saved and
    // looked up under it.
    void store(const QString& key, const QString& value)
    {
        ZkGlobal::WriteIniString("TestForm", key, MduWnd::WindowPosFile(), value);
    }
};

// One saved place and the outer place it must lead to. State 0 is a normal window and 2 a
// maximized one.
struct RestoreCase {
    const char* what;
    bool sizable;
    // Stored values, empty = not stored; in twips.
    QString top, left, width, height, state;
    // Expected outer place (frame and title bar included), in pixels, relative to the
    // screen's available area; -1 = centred, kDesigned = the window's designed outer size.
    int x, y, w, h;
    bool maximized;
};
// Kept apart from -1, which stands for centred; neither can be a real size.
constexpr int kDesigned = -2;

// Each saved place is restored into a window not yet on the screen (no frame known)
// and into one that is (the platform's frame around it): either way the outer place
// is the one expected, and it lies within the available area.
TEST_F(WindowPositionTest, RestoreTable)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    QWidget probe;
    // Places are stored in twips, 1440 to the inch. At 96 dots per inch a pixel is 15 twips, so 50
    // pixels are stored as 750.
    const double tx = 1440.0 / probe.logicalDpiX(), ty = 1440.0 / probe.logicalDpiY();
    const int W = 300, H = 200;  // the designed client size in pixels
    auto twX = [&](int px) { return QString::number(px * tx); };
    auto twY = [&](int px) { return QString::number(px * ty); };
    const QString bigW = twX(area.width() + 100), bigH = twY(area.height() + 100);
    const int AW = area.width(), AH = area.height();

    // A place that overruns the area is shifted back inside, and cut only where it is too large.
    // With a left of AW - 100 and a width of 250 it would end 150 too far right, so it moves to AW
    // - 250 and keeps its width. Each direction is treated on its own. A place off every screen
    // keeps its saved size but is centred.
    const std::vector<RestoreCase> cases = {
        {"never saved", true, "", "", "", "", "", -1, -1, kDesigned, kDesigned, false},
        {"saved inside", true, twY(30), twX(50), twX(250), twY(150), "0", 50, 30, 250, 150, false},
        {"larger than the screen", true, twY(30), twX(50), bigW, bigH, "0", 0, 0, AW, AH, false},
        {"as tall as the screen below a title", true, twY(20), twX(0), twX(AW), twY(AH), "0", 0, 0, AW, AH, false},
        {"too tall only", true, twY(40), twX(60), twX(250), bigH, "0", 60, 0, 250, AH, false},
        {"too wide only", true, twY(40), twX(60), bigW, twY(150), "0", 0, 40, AW, 150, false},
        {"partly below and right of the area", true, twY(AH - 50), twX(AW - 100), twX(250), twY(150), "0", AW - 250,
         AH - 150, 250, 150, false},
        {"fixed border keeps its size", false, twY(30), twX(50), twX(250), twY(150), "0", 50, 30, kDesigned, kDesigned,
         false},
        {"off every screen", true, twY(AH * 5), twX(AW * 5), twX(250), twY(150), "0", -1, -1, 250, 150, false},
        {"maximized over a place too tall", true, twY(30), twX(50), twX(250), bigH, "2", 50, 0, 250, AH, true},
    };
    for (bool shown : {false, true}) {
        for (const RestoreCase& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (shown ? " (on the screen)" : " (not shown yet)"));
            // Each case starts without a file: in the second pass the never saved case follows the
            // maximized one and would otherwise find its keys. The cache is cleared after the
            // removal too, or old values could come from memory.
            ini::clearCache();
            QFile::remove(MduWnd::WindowPosFile());
            ini::clearCache();
            // An empty entry leaves its key out of the file, which is not the same as storing an
            // empty text.
            if (!c.top.isEmpty()) store("FormTop", c.top);
            if (!c.left.isEmpty()) store("FormLeft", c.left);
            if (!c.width.isEmpty()) store("FormWidth", c.width);
            if (!c.height.isEmpty()) store("FormHeight", c.height);
            if (!c.state.isEmpty()) store("FormState", c.state);
            QWidget form;
            form.setObjectName("TestForm");
            if (c.sizable) form.resize(W, H);
            else form.setFixedSize(W, H);
            // Neither the corner nor the centre, so a window left where it was cannot pass for one
            // that was placed.
            form.move(area.left() + 7, area.top() + 9);
            if (shown) {
                form.show();
                // The frame can be measured only once the platform has dealt with the show.
                QCoreApplication::processEvents();
            }
            const QMargins frame = MduWnd::FrameMargins(&form);
            if (shown) {
                ASSERT_GT(frame.top(), 0) << "the platform draws no frame";
            } else ASSERT_TRUE(frame.isNull());
            // The table gives outer sizes, so the designed client size has to grow by the frame
            // before it is compared.
            const QSize designed = QSize(W, H).grownBy(frame);
            MduWnd::RestoreFormPosition(&form);
            QCoreApplication::processEvents();
            EXPECT_EQ(bool(form.windowState() & Qt::WindowMaximized), c.maximized);
            EXPECT_FALSE(form.windowState() & Qt::WindowMinimized);
            // A maximized window's place is the one it goes back to.
            const QRect outer = (c.maximized ? form.normalGeometry() : form.geometry()).marginsAdded(frame);
            const int ew = c.w == kDesigned ? designed.width() : c.w;
            const int eh = c.h == kDesigned ? designed.height() : c.h;
            EXPECT_EQ(outer.width(), ew);
            EXPECT_EQ(outer.height(), eh);
            // Centring goes by the size the window ends up with: 250 wide in the case off every
            // screen, the designed outer width in the never saved one.
            const int ex = c.x < 0 ? (AW - ew) / 2 : c.x;
            const int ey = c.y < 0 ? (AH - eh) / 2 : c.y;
            EXPECT_EQ(outer.x() - area.left(), ex);
            EXPECT_EQ(outer.y() - area.top(), ey);
            EXPECT_TRUE(area.contains(outer));
        }
    }
}

// State 1 puts the window in the corner of the area and state 3 leaves it where it was. In both
// cases the saved place, complete though it is, is not applied: the size stays 300 by 200 and the
// window is neither minimized nor maximized.
TEST_F(WindowPositionTest, MinimizedPlaceAndStatesWithoutAPlace)
{
    struct Case {
        const char* state;
        QPoint at;  // relative to the available area
    } cases[] = {{"1", {0, 0}}, {"3", {7, 9}}};
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        ini::clearCache();
        QFile::remove(MduWnd::WindowPosFile());
        ini::clearCache();
        store("FormTop", "450");
        store("FormLeft", "750");
        store("FormWidth", "3750");
        store("FormHeight", "2250");
        store("FormState", c.state);
        QWidget form;
        form.setObjectName("TestForm");
        form.resize(300, 200);
        form.move(area.left() + 7, area.top() + 9);
        MduWnd::RestoreFormPosition(&form);
        EXPECT_FALSE(form.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized));
        EXPECT_EQ(form.size(), QSize(300, 200));
        EXPECT_EQ(form.pos() - area.topLeft(), c.at);
    }
}

// A maximized window keeps the place it goes back to, frame included, and its state.
TEST_F(WindowPositionTest, AMaximizedWindowSavesThePlaceItGoesBackTo)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    QWidget form;
    form.setObjectName("TestForm");
    form.setGeometry(area.left() + 60, area.top() + 80, 320, 240);
    form.show();
    QCoreApplication::processEvents();
    // Read before maximizing, as this is the place the save has to write.
    const QRect normalOuter = form.frameGeometry();
    // Without a frame the inner and outer places would be equal, and the test could not tell which
    // of them was saved.
    ASSERT_GT(normalOuter.height(), 240);
    form.showMaximized();
    QCoreApplication::processEvents();
    ASSERT_TRUE(form.isMaximized());
    MduWnd::SaveFormPosition(&form);
    const QString file = MduWnd::WindowPosFile();
    QWidget probe;
    const double tx = 1440.0 / probe.logicalDpiX(), ty = 1440.0 / probe.logicalDpiY();
    EXPECT_EQ(ZkGlobal::ReadIniString("TestForm", "FormState", file), "2");
    // Left and top are saved as screen coordinates, not relative to the available area.
    EXPECT_DOUBLE_EQ(ZkGlobal::ReadIniString("TestForm", "FormLeft", file).toDouble(), normalOuter.x() * tx);
    EXPECT_DOUBLE_EQ(ZkGlobal::ReadIniString("TestForm", "FormTop", file).toDouble(), normalOuter.y() * ty);
    EXPECT_DOUBLE_EQ(ZkGlobal::ReadIniString("TestForm", "FormWidth", file).toDouble(), normalOuter.width() * tx);
    EXPECT_DOUBLE_EQ(ZkGlobal::ReadIniString("TestForm", "FormHeight", file).toDouble(), normalOuter.height() * ty);
}

// The window is never shown, so it has no frame and its inner size is saved as the outer one. At
// 96 dots per inch, 45 pixels are stored as 675 twips.
TEST_F(WindowPositionTest, SavedPlaceComesBack)
{
    {
        QWidget form;
        form.setObjectName("TestForm");
        form.resize(320, 240);
        form.move(45, 60);
        MduWnd::SaveFormPosition(&form);
    }
    const QString file = MduWnd::WindowPosFile();
    QWidget probe;
    EXPECT_DOUBLE_EQ(ZkGlobal::ReadIniString("TestForm", "FormLeft", file).toDouble(),
                     45 * 1440.0 / probe.logicalDpiX());
    EXPECT_DOUBLE_EQ(ZkGlobal::ReadIniString("TestForm", "FormHeight", file).toDouble(),
                     240 * 1440.0 / probe.logicalDpiY());
    EXPECT_EQ(ZkGlobal::ReadIniString("TestForm", "FormState", file), "0");
    QWidget again;
    again.setObjectName("TestForm");
    // A size other than the saved one, so that a restore that does nothing fails below.
    again.resize(100, 100);
    MduWnd::RestoreFormPosition(&again);
    EXPECT_EQ(again.pos(), QPoint(45, 60));
    EXPECT_EQ(again.size(), QSize(320, 240));
}

TEST_F(WindowPositionTest, PaneWidthsComeBack)
{
    QWidget form;
    form.setObjectName("kl_test");
    auto* spt = new QSplitter(&form);
    spt->setObjectName("Spt");
    spt->addWidget(new QLabel("a"));
    spt->addWidget(new QLabel("b"));
    spt->resize(600, 200);
    spt->setSizes({150, 450});
    // The two saves must not meet: the first goes to the section Hyoka, the second to the form's
    // own name, kl_test, under a different key.
    MduWnd::SavePaneWidths(&form, spt, 2, 0, "Hyoka");
    MduWnd::SavePaneWidths(&form, spt, 1, 0, "");
    const QString file = MduWnd::WindowPosFile();
    EXPECT_FALSE(ZkGlobal::ReadIniString("Hyoka", "SptPanesWidth:Spt:0", file).isEmpty());
    EXPECT_FALSE(ZkGlobal::ReadIniString("kl_test", "PanWidth:Spt", file).isEmpty());
    // Moved away from the saved widths, so that the restore has something to bring back.
    spt->setSizes({400, 200});
    MduWnd::RestorePaneWidths(&form, spt, 2, 0, "Hyoka");
    // The handle takes some of the splitter's 600 pixels, so the panes cannot have exactly 150 and
    // 450 and one pixel of difference is allowed.
    EXPECT_NEAR(spt->sizes()[0], 150, 1);
    // Nothing stored: nothing changes.
    MduWnd::RestorePaneWidths(&form, spt, 2, 1, "Other");
    EXPECT_NEAR(spt->sizes()[0], 150, 1);
}

}  // namespace

}  // namespace window_positions_test
