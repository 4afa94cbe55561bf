// The rank windows start in their municipality field without opening its list over
// the grid: the list opens when the user enters the field.

#include "rank_list_fixture.h"

#include "code_master.h"
#include "masters/code_pick_list.h"
#include "ranking/kl_06.h"
#include "ranking/kl_10.h"

#include <QFocusEvent>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include <functional>
#include <memory>

namespace opening_lists_test {

class OpeningListsTest : public ranklist::RankListTest {
protected:
    void SetUp() override
    {
        RankListTest::SetUp();
        useCodeFolder();
        kelst::State().CurrentPrefectureCode = 30;
        testsupport::WriteCodeMaster(
            3, kl_mst::PickListMasterPath(0),
            {{1, 1, QStringLiteral("中央市")}, {2, 421, QStringLiteral("東牟婁郡那智勝浦町")}});
    }
};

template <class W>
void expectNoListUntilEntered()
{
    auto w = std::make_unique<W>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(1366, 740);
    w->Disp();
    QApplication::processEvents();
    EXPECT_FALSE(w->List1->isVisible());
    // The user goes to the button and back into the field: now the list opens.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w->ImNumber1[0], &out);
    QFocusEvent in(QEvent::FocusIn, Qt::BacktabFocusReason);
    QApplication::sendEvent(w->ImNumber1[0], &in);
    EXPECT_TRUE(w->List1->isVisible());
    EXPECT_EQ(w->List1->count(), 2);
}

}  // namespace opening_lists_test

using namespace opening_lists_test;

TEST_F(OpeningListsTest, Kl06AndKl10OpenWithoutTheirMunicipalityList)
{
    {
        SCOPED_TRACE("kl_06");
        expectNoListUntilEntered<kl_06>();
    }
    {
        SCOPED_TRACE("kl_10");
        expectNoListUntilEntered<kl_10>();
    }
}
