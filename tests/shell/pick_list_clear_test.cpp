// The title window's pick lists lie over no other input field, so that a click aimed
// at a field lands in that field and never picks from the list.

#include "shell_fixture.h"

#include "shell/kl_01.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTextEdit>

namespace pick_list_clear_test {

using namespace shellfixture;
using masterfixtures::CodeRow;
using masterfixtures::MakeCodeMaster;

class PickListClearTest : public ShellTest {};

}  // namespace pick_list_clear_test

namespace pick_list_clear_test {

// The visible input controls of the window that the list overlaps, but the field it
// serves and that field's name.
QStringList coveredInputs(QWidget* area, const QWidget* list, const QWidget* field, const QWidget* name)
{
    QStringList out;
    const QRect at = list->geometry();
    for (QWidget* w : area->findChildren<QWidget*>()) {
        const bool input = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                           qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w) ||
                           qobject_cast<QTextEdit*>(w);
        if (!input || !w->isVisibleTo(area) || w == field || w == name) continue;
        if (field->isAncestorOf(w) || (name && name->isAncestorOf(w)) || list->isAncestorOf(w)) continue;
        if (qobject_cast<QLineEdit*>(w) && qobject_cast<QAbstractSpinBox*>(w->parentWidget())) continue;
        const QRect r(w->mapTo(area, QPoint(0, 0)), w->size());
        if (r.intersects(at)) out << w->objectName() + QStringLiteral("@%1,%2").arg(r.x()).arg(r.y());
    }
    return out;
}

}  // namespace pick_list_clear_test

using namespace pick_list_clear_test;

TEST_F(PickListClearTest, TheCodeListsOfTheTitleWindowCoverNoOtherField)
{
    kelst::State().CurrentDataFileNumber = 3;
    MakeCodeMaster(kelst::State().CodeFolder + QStringLiteral("/code_001.MDB"), 1,
                   {{1, 4, QStringLiteral("平成")}, {2, 5, QStringLiteral("令和")}});
    std::vector<CodeRow> prefectures;
    for (int i = 1; i <= 47; ++i) prefectures.push_back({double(i), double(i), QStringLiteral("県%1").arg(i)});
    MakeCodeMaster(kelst::State().CodeFolder + QStringLiteral("/code_002.MDB"), 2, prefectures);
    makeList({});
    QDir().mkpath(folderOf(3));
    auto* w = new kl_01;
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->Disp();
    w->resize(1366, 740);
    w->show();
    QApplication::processEvents();
    ASSERT_GE(w->ImNumber1[2]->value(), 0);
    MakeCodeMaster(
        kelst::State().CodeFolder + QStringLiteral("/code_4%1.MDB").arg(w->ImNumber1[2]->value(), 2, 10, QChar(u'0')),
        4, {{1, 1, QStringLiteral("東牟婁郡那智勝浦町担当")}, {2, 2, QStringLiteral("鑑定二郎")}});
    const QString out = qEnvironmentVariable("KELST_SCREENSHOTS");
    for (int field : {0, 2, 3}) {
        SCOPED_TRACE(field);
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(w->ImNumber1[field], &in);
        ASSERT_TRUE(w->List1->isVisible());
        const QWidget* name = w->ImText1[field == 0 ? 0 : field == 2 ? 1 : 3];
        EXPECT_EQ(coveredInputs(w, w->List1, w->ImNumber1[field], name), QStringList{});
        // Every item or a few lines at least, and no higher than its items need: a
        // list of two names is two lines high, not a tall box over the grid.
        const int row = w->List1->sizeHintForRow(0);
        const int all = row * w->List1->count() + 2 * w->List1->frameWidth() + 2;
        EXPECT_GE(w->List1->height(), std::min(all, 60));
        EXPECT_LE(w->List1->height(), all);
        if (!out.isEmpty()) w->grab().save(out + QStringLiteral("/kl_01_list_%1.png").arg(field));
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(w->ImNumber1[field], &leave);
    }
    delete w;
}
