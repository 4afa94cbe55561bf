#include "platform/ui/focus_entry.h"

#include <gtest/gtest.h>

#include <QFocusEvent>
#include <QObject>

namespace {

struct FocusCase {
    const char* what;
    std::vector<std::pair<QEvent::Type, Qt::FocusReason>> events;  // on one field
    std::vector<bool> entered;                                      // answer to each
};

TEST(FocusEntry, OnlyAnEntryIntoTheFieldCounts)
{
    using E = QEvent;
    const FocusCase cases[] = {
        {"first focus-in by any reason", {{E::FocusIn, Qt::ActiveWindowFocusReason}}, {true}},
        {"reactivated after a box",
         {{E::FocusIn, Qt::TabFocusReason}, {E::FocusOut, Qt::ActiveWindowFocusReason}, {E::FocusIn, Qt::ActiveWindowFocusReason}},
         {true, false, false}},
        {"a popup closed",
         {{E::FocusIn, Qt::MouseFocusReason}, {E::FocusOut, Qt::PopupFocusReason}, {E::FocusIn, Qt::PopupFocusReason}},
         {true, false, false}},
        {"left and entered again",
         {{E::FocusIn, Qt::TabFocusReason}, {E::FocusOut, Qt::TabFocusReason}, {E::FocusIn, Qt::BacktabFocusReason}},
         {true, false, true}},
        {"left while the window was inactive",
         {{E::FocusIn, Qt::TabFocusReason}, {E::FocusOut, Qt::MouseFocusReason}, {E::FocusIn, Qt::ActiveWindowFocusReason}},
         {true, false, true}},
    };
    for (const FocusCase& c : cases) {
        SCOPED_TRACE(c.what);
        ui::FocusEntry guard;
        QObject field;
        for (size_t i = 0; i < c.events.size(); ++i) {
            QFocusEvent event(c.events[i].first, c.events[i].second);
            EXPECT_EQ(guard.entered(&field, &event), c.entered[i]) << "event " << i;
        }
    }
    // Another field entered in between makes the return an entry again.
    ui::FocusEntry guard;
    QObject a, b;
    QFocusEvent tabIn(QEvent::FocusIn, Qt::TabFocusReason);
    QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    EXPECT_TRUE(guard.entered(&a, &tabIn));
    EXPECT_TRUE(guard.entered(&b, &tabIn));
    EXPECT_TRUE(guard.entered(&a, &back));
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason), boxOut(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    EXPECT_TRUE(ui::FocusEntry::left(&out));
    EXPECT_FALSE(ui::FocusEntry::left(&boxOut));
}

}  // namespace
