// Window places restored from WindowPos.ini, and saved back.

#include "common/settings_files.h"
#include "common/window_positions.h"
#include "platform/ini/ini.h"
#include "test_support.h"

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
        ini::clearCache();
    }
    void store(const QString& key, const QString& value)
    {
        ZkGlobal::WriteIniString("TestForm", key, MduWnd::WindowPosFile(), value);
    }
};

struct RestoreCase {
    const char* what;
    bool sizable;
    // Stored values, empty = not stored; sizes in twips, "SW"/"SH" is the screen.
    QString top, left, width, height, state;
    // Expected place, in pixels, relative to the screen's available area; -1 = centred.
    int x, y, w, h;
    bool maximized;
};

TEST_F(WindowPositionTest, RestoreTable)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    QWidget probe;
    const double tx = 1440.0 / probe.logicalDpiX(), ty = 1440.0 / probe.logicalDpiY();
    const int W = 300, H = 200;  // the designed size in pixels
    auto twX = [&](int px) { return QString::number(px * tx); };
    auto twY = [&](int px) { return QString::number(px * ty); };
    const QString bigW = twX(area.width() + 100), bigH = twY(area.height() + 100);

    const std::vector<RestoreCase> cases = {
        {"never saved", true, "", "", "", "", "", -1, -1, W, H, false},
        {"saved inside", true, twY(30), twX(50), twX(250), twY(150), "0", 50, 30, 250, 150, false},
        {"larger than the screen", true, twY(30), twX(50), bigW, bigH, "0", 0, 0, area.width(), area.height(), false},
        {"fixed border keeps its size", false, twY(30), twX(50), twX(250), twY(150), "0", 50, 30, W, H, false},
        {"minimized", true, twY(30), twX(50), twX(250), twY(150), "1", 0, 0, W, H, false},
        {"maximized", true, twY(30), twX(50), twX(250), twY(150), "2", 50, 30, W, H, true},
        {"state 3 places nothing", true, twY(30), twX(50), twX(250), twY(150), "3", 7, 9, W, H, false},
        {"off every screen", true, twY(area.height() * 5), twX(area.width() * 5), twX(250), twY(150), "0", -1, -1, 250, 150, false},
    };
    for (const RestoreCase& c : cases) {
        ini::clearCache();
        QFile::remove(MduWnd::WindowPosFile());
        ini::clearCache();
        if (!c.top.isEmpty()) store("FormTop", c.top);
        if (!c.left.isEmpty()) store("FormLeft", c.left);
        if (!c.width.isEmpty()) store("FormWidth", c.width);
        if (!c.height.isEmpty()) store("FormHeight", c.height);
        if (!c.state.isEmpty()) store("FormState", c.state);
        QWidget form;
        form.setObjectName("TestForm");
        if (c.sizable) form.resize(W, H);
        else form.setFixedSize(W, H);
        form.move(area.left() + 7, area.top() + 9);
        MduWnd::RestoreFormPosition(&form);
        EXPECT_EQ(bool(form.windowState() & Qt::WindowMaximized), c.maximized) << c.what;
        if (c.maximized) continue;
        EXPECT_FALSE(form.windowState() & Qt::WindowMinimized) << c.what;
        EXPECT_NEAR(form.width(), c.w, 1) << c.what;
        EXPECT_NEAR(form.height(), c.h, 1) << c.what;
        const int ex = c.x < 0 ? (area.width() - c.w) / 2 : c.x;
        const int ey = c.y < 0 ? (area.height() - c.h) / 2 : c.y;
        EXPECT_NEAR(form.x() - area.left(), ex, 1) << c.what;
        EXPECT_NEAR(form.y() - area.top(), ey, 1) << c.what;
    }
}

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
    EXPECT_DOUBLE_EQ(ZkGlobal::ReadIniString("TestForm", "FormLeft", file).toDouble(), 45 * 1440.0 / probe.logicalDpiX());
    EXPECT_DOUBLE_EQ(ZkGlobal::ReadIniString("TestForm", "FormHeight", file).toDouble(), 240 * 1440.0 / probe.logicalDpiY());
    EXPECT_EQ(ZkGlobal::ReadIniString("TestForm", "FormState", file), "0");
    QWidget again;
    again.setObjectName("TestForm");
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
    MduWnd::SavePaneWidths(&form, spt, 2, 0, "Hyoka");
    MduWnd::SavePaneWidths(&form, spt, 1, 0, "");
    const QString file = MduWnd::WindowPosFile();
    EXPECT_FALSE(ZkGlobal::ReadIniString("Hyoka", "SptPanesWidth:Spt:0", file).isEmpty());
    EXPECT_FALSE(ZkGlobal::ReadIniString("kl_test", "PanWidth:Spt", file).isEmpty());
    spt->setSizes({400, 200});
    MduWnd::RestorePaneWidths(&form, spt, 2, 0, "Hyoka");
    EXPECT_NEAR(spt->sizes()[0], 150, 1);
    // Nothing stored: nothing changes.
    MduWnd::RestorePaneWidths(&form, spt, 2, 1, "Other");
    EXPECT_NEAR(spt->sizes()[0], 150, 1);
}

}  // namespace

}  // namespace window_positions_test
