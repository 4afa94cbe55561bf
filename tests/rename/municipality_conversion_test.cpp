// The municipality conversion of the conversion window as the user fills it: a code
// typed into a municipality field and left (Tab or a click elsewhere) brings its
// name, and the pick list opens at the field it serves.

#include "rename_fixture.h"

#include "platform/controls/number_field.h"
#include "platform/controls/text_field.h"
#include "rename/Kl_Rename.h"
#include "shell/kl_main.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>

namespace municipality_conversion_test {

using namespace renamefixture;

class ConversionFieldsTest : public RenameTest {
protected:
    void TearDown() override
    {
        QApplication::processEvents();
        delete kl_main::Loaded();
        RenameTest::TearDown();
    }
};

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

void type(QWidget* w, const QString& digits)
{
    for (QChar c : digits) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + c.digitValue(), Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

}  // namespace municipality_conversion_test

using namespace municipality_conversion_test;

TEST_F(ConversionFieldsTest, ATypedCodeLeftBringsItsNameAndTheListOpensAtItsField)
{
    masterfixtures::MakeCodeMaster(
        kelst::State().CodeFolder + QStringLiteral("/code_313.MDB"), 3,
        {{1, 101, QStringLiteral("千代田区")}, {2, 421, QStringLiteral("東牟婁郡那智勝浦町")}});
    Kl_Rename w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.resize(1366, 740);
    w.show();
    w.SSCommand1[2]->click();  // 市区町村一括変換
    struct Case {
        int number;
        int name;
        Qt::FocusReason leftBy;
    } cases[] = {{17, 13, Qt::TabFocusReason}, {18, 14, Qt::MouseFocusReason}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        controls::NumberField* field = w.ImNumber1[c.number];
        ASSERT_TRUE(field->isVisible());
        focusIn(field, Qt::MouseFocusReason);
        ASSERT_TRUE(w.List1->isVisible());
        // The list lies beside its field: it shares the field's columns and starts
        // right below or ends right above the field and its name.
        const QRect at(field->mapTo(&w, QPoint(0, 0)), field->size());
        const QRect name(w.ImText1[c.name]->mapTo(&w, QPoint(0, 0)), w.ImText1[c.name]->size());
        const QRect list = w.List1->geometry();
        EXPECT_TRUE(list.left() <= at.right() && list.right() >= at.left())
            << list.x() << "," << list.y() << " field " << at.x() << "," << at.y();
        const QRect anchor = at | name;
        EXPECT_TRUE(list.top() == anchor.bottom() + 1 || list.bottom() == anchor.top() - 1)
            << list.y() << " field " << at.y();

        field->selectAll();
        type(field, QStringLiteral("421"));
        focusOut(field, c.leftBy);
        EXPECT_EQ(w.ImText1[c.name]->Text(), QStringLiteral("東牟婁郡那智勝浦町"));
        EXPECT_FALSE(w.List1->isVisible());
    }
}
