// The exchange window's prefecture list opens when the user enters its field, never
// because the focus came back to that field with the window after a run or a box.

#include "../masters/master_fixtures.h"
#include "exchange_fixture.h"

#include "exchange/kl_fd_2027.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>

namespace pick_list_focus_test {

using namespace exchangetest;

class PickListFocusTest : public ExchangeTest {};

void focusIn(QWidget* w, Qt::FocusReason why)
{
    QFocusEvent e(QEvent::FocusIn, why);
    QApplication::sendEvent(w, &e);
}

void focusOut(QWidget* w, Qt::FocusReason why)
{
    QFocusEvent e(QEvent::FocusOut, why);
    QApplication::sendEvent(w, &e);
}

}  // namespace pick_list_focus_test

using namespace pick_list_focus_test;

TEST_F(PickListFocusTest, TheFocusComingBackWithTheWindowOpensNoList)
{
    masterfixtures::MakeCodeMaster(
        kelst::State().CodeFolder + QStringLiteral("/code_002.MDB"), 2,
        {{1, 1, QStringLiteral("北海道")}, {2, 2, QStringLiteral("青森県")}, {13, 13, QStringLiteral("東京都")}});
    kl_fd_2027 w;
    w.Disp();
    w.show();
    // The user was in the place field, then started a run; the run disabled the
    // button and the focus went on to the prefecture field while a box held the
    // window inactive. When the window comes back, the field gets the focus with it.
    focusIn(w.FD_Path, Qt::MouseFocusReason);
    focusOut(w.FD_Path, Qt::ActiveWindowFocusReason);
    focusIn(w.ImNumber1[0], Qt::ActiveWindowFocusReason);
    EXPECT_FALSE(w.List1->isVisible());
    // A box closing over the field brings nothing either.
    focusOut(w.ImNumber1[0], Qt::ActiveWindowFocusReason);
    focusIn(w.ImNumber1[0], Qt::ActiveWindowFocusReason);
    EXPECT_FALSE(w.List1->isVisible());

    // The user going into the field opens it.
    focusOut(w.ImNumber1[0], Qt::TabFocusReason);
    focusIn(w.FD_Path, Qt::TabFocusReason);
    focusOut(w.FD_Path, Qt::BacktabFocusReason);
    focusIn(w.ImNumber1[0], Qt::BacktabFocusReason);
    EXPECT_TRUE(w.List1->isVisible());
    EXPECT_EQ(w.List1->count(), 3);
}
