#pragma once
// The boundary window on the data file of BoundaryTest, with sites of 千代田区 and
// 中央区 in the prefecture file, as the window tests open it: its municipality called
// up, cells typed and entries picked from its lists as the user does.

#include "boundary/kl_Ken_03.h"

#include "boundary_fixture.h"
#include "grid_cells.h"
#include "key_events.h"

#include "kit/work_windows.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/message.h"
#include "shell/MDI.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>

#include <memory>

namespace boundary_window {

using testsupport::shownText;
using testsupport::typeInCell;

class WindowTest : public BoundaryTest {
protected:
    void SetUp() override
    {
        BoundaryTest::SetUp();
        addSite(101, QStringLiteral("千代田区"), QStringLiteral("A"), 1, 0,
                {{QStringLiteral("今回標準価格A"), 105000.0},
                 {QStringLiteral("前回標準価格B"), 100000.0},
                 {QStringLiteral("所在地番"), QStringLiteral("一番町1")},
                 {QStringLiteral("用途区分"), QStringLiteral("住宅")}});
        addSite(101, QStringLiteral("千代田区"), QStringLiteral("A'1"), 0, 0,
                {{QStringLiteral("今回標準価格A"), 95000.0},
                 {QStringLiteral("前回標準価格B"), 100000.0},
                 {QStringLiteral("所在地番"), QStringLiteral("二番町2")}});
        addSite(102, QStringLiteral("中央区"), QStringLiteral("B"), 2, 0,
                {{QStringLiteral("今回標準価格A"), 100000.0},
                 {QStringLiteral("前回標準価格B"), 100000.0},
                 {QStringLiteral("所在地番"), QStringLiteral("銀座2")}});
        w = std::make_unique<kl_Ken_03>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1366, 768);
        ui::script::answer(ui::vbNo);  // no rebuild of the prefecture file
        w->Disp();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        w.reset();
        BoundaryTest::TearDown();
    }
    void load(const QString& number)
    {
        w->ImNumber1_0->setText(number);
        ui::script::answer(ui::vbYes);
        w->CSCmdBtn1_Click();
    }
    void type(int col, int row, const QString& text) { typeInCell(w->vaSpread1, col, row, text); }
    // The list's entry for value (the part before " | ") taken with Enter, as the user
    // takes it; the test fails where the list offers no such entry.
    void pick(const QString& value)
    {
        QStringList offered;
        for (int i = 0; i < w->List->count(); ++i) {
            const QString item = w->List->item(i)->text();
            offered << item;
            if (item.section(QStringLiteral(" | "), 0, 0).trimmed() != value) continue;
            w->List->setFocus();
            w->List->setCurrentRow(i);
            testsupport::key(w->List, Qt::Key_Return);
            QApplication::processEvents();
            return;
        }
        ADD_FAILURE() << value.toStdString() << " is not offered: " << offered.join(u',').toStdString();
    }
    // The window handed to a new main frame, as the program hosts it (the frame is the
    // caller's to delete).
    MDI* hostInFrame(QPointer<kl_Ken_03>& hosted)
    {
        auto* frame = new MDI;
        frame->show();
        hosted = w.release();
        app::HostWindow(hosted);
        return frame;
    }
    // The cell as the grid shows it.
    QString cell(int col, int row) { return shownText(w->vaSpread1, col, row); }
    // Row 1: A-1 against 中央区 B-2 with a remark; row 2: A'1 with no side B.
    void enterTwoPairs()
    {
        type(7, 1, QStringLiteral("A"));
        type(8, 1, QStringLiteral("1"));
        type(17, 1, QStringLiteral("102"));
        type(19, 1, QStringLiteral("B"));
        type(20, 1, QStringLiteral("2"));
        type(28, 1, QStringLiteral("境界"));
        type(7, 2, QStringLiteral("A'1"));
    }
    std::unique_ptr<kl_Ken_03> w;
};

}  // namespace boundary_window
