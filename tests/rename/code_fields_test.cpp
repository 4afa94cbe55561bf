// The code fields and code columns of the conversion window as the user fills them:
// a code the master does not hold is said the moment it is left, a code typed into
// the list brings its name, and no conversion writes a code beside another code's
// name.

#include "rename_fixture.h"

#include "../masters/master_fixtures.h"
#include "grid_cells.h"
#include "key_events.h"
#include "masters/code_pair.h"
#include "platform/controls/number_field.h"
#include "platform/controls/text_field.h"
#include "platform/grid/spread_grid.h"
#include "rename/Kl_Rename.h"
#include "shell/kl_main.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPushButton>

namespace code_fields_test {

using namespace renamefixture;
using kl_mst::CodeKind;
using renaming::Kind;

class CodeFieldsTest : public RenameTest {
protected:
    void SetUp() override
    {
        RenameTest::SetUp();
        const QString codes = kelst::State().CodeFolder;
        masterfixtures::MakeCodeMaster(
            codes + QStringLiteral("/code_313.MDB"), 3,
            {{1, 101, QStringLiteral("中央区")}, {2, 421, QStringLiteral("東牟婁郡那智勝浦町")}});
        masterfixtures::MakeCodeMaster(codes + QStringLiteral("/code_413.MDB"), 4,
                                       {{1, 7, QStringLiteral("鑑定太郎")}});
        masterfixtures::MakeCodeMaster(codes + QStringLiteral("/code_513.MDB"), 5,
                                       {{1, 2, QStringLiteral("東ブロック")}});
        addSite(Key(101, QStringLiteral("中央区"), QStringLiteral("A"), 1, 0), QStringLiteral("旧"), 1);
        addSite(Key(101, QStringLiteral("中央区"), QStringLiteral("B"), 2, 0), QStringLiteral("東"), 2);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.resize(1366, 740);
        w.show();
        w.activateWindow();
        QApplication::setActiveWindow(&w);
    }
    void TearDown() override
    {
        QApplication::processEvents();
        delete kl_main::Loaded();
        RenameTest::TearDown();
    }

    static void focusIn(QWidget* f)
    {
        f->setFocus(Qt::MouseFocusReason);
        QFocusEvent e(QEvent::FocusIn, Qt::MouseFocusReason);
        QApplication::sendEvent(f, &e);
    }
    static void type(QWidget* f, const QString& digits)
    {
        for (QChar c : digits) testsupport::key(f, Qt::Key_0 + c.digitValue(), QString(c));
    }
    std::vector<QString> prompts() const { return ui::script::prompts(); }

    Kl_Rename w;
};

}  // namespace code_fields_test

using namespace code_fields_test;

TEST_F(CodeFieldsTest, AnUnknownCodeIsSaidTheMomentItIsLeftAndTheUserIsTakenBackToIt)
{
    enum class Leave { Tab, Click, Enter };
    const struct Case {
        int panel;
        int number;
        int name;
        Leave leave;
        CodeKind kind;
    } cases[] = {
        {0, 16, 12, Leave::Tab, CodeKind::Municipality},
        {0, 16, 12, Leave::Enter, CodeKind::Municipality},
        {1, 0, 0, Leave::Click, CodeKind::Municipality},
        {1, 7, 6, Leave::Enter, CodeKind::Municipality},
        {1, 5, 4, Leave::Tab, CodeKind::Block},
        {1, 13, 11, Leave::Click, CodeKind::Appraiser},
        {2, 17, 13, Leave::Click, CodeKind::Municipality},
        {2, 18, 14, Leave::Tab, CodeKind::Municipality},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("field %1, leave %2").arg(c.number).arg(int(c.leave)).toStdString());
        ui::script::reset();
        w.SSCommand1[c.panel]->click();
        controls::NumberField* field = w.ImNumber1[c.number];
        ASSERT_TRUE(field->isVisible());
        w.ImText1[c.name]->SetText(QStringLiteral("前の名称"));
        focusIn(field);
        field->selectAll();
        const int unknown = c.kind == CodeKind::Municipality ? 999 : 99;
        type(field, QString::number(unknown));
        QWidget* next = w.ImText1[c.name];
        switch (c.leave) {
        case Leave::Tab: next->setFocus(Qt::TabFocusReason); break;
        case Leave::Click: next->setFocus(Qt::MouseFocusReason); break;
        case Leave::Enter: testsupport::key(field, Qt::Key_Return, QStringLiteral("\r")); break;
        }
        QApplication::processEvents();
        EXPECT_EQ(prompts(), std::vector<QString>{kl_mst::UnknownCodeText(c.kind, unknown)});
        EXPECT_EQ(w.ImText1[c.name]->Text(), QString());  // the name of the code before is gone
        EXPECT_EQ(QApplication::focusWidget(), field);
        // A code the master holds brings its name and says nothing.
        ui::script::reset();
        field->selectAll();
        type(field, c.kind == CodeKind::Municipality ? QStringLiteral("421")
                    : c.kind == CodeKind::Block      ? QStringLiteral("2")
                                                     : QStringLiteral("7"));
        next->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        EXPECT_TRUE(prompts().empty());
        EXPECT_EQ(w.ImText1[c.name]->Text(), c.kind == CodeKind::Municipality ? QStringLiteral("東牟婁郡那智勝浦町")
                                             : c.kind == CodeKind::Block      ? QStringLiteral("東ブロック")
                                                                              : QStringLiteral("鑑定太郎"));
    }
}

TEST_F(CodeFieldsTest, TheMunicipalityMergeRefusesACodeBesideAnotherName)
{
    w.SSCommand1[2]->click();
    w.ImNumber1[17]->SetValue(101);
    w.ImText1[13]->SetText(QStringLiteral("中央区"));
    w.ImNumber1[18]->SetValue(421);
    w.ImText1[14]->SetText(QStringLiteral("那智勝浦町"));  // typed over the master's name
    w.CSCmdBtn1[5]->click();
    ASSERT_EQ(prompts().size(), 1u);
    EXPECT_TRUE(prompts().front().contains(QStringLiteral("一致しません"))) << prompts().front().toStdString();
    EXPECT_EQ(mainRows(101, Kind::SiteRecords).size(), 2);
    EXPECT_FALSE(QFileInfo::exists(file(421, Kind::SiteRecords)));
}

TEST_F(CodeFieldsTest, ACodeTypedIntoTheListBringsItsNameAndNoRowIsConvertedBesideAnotherName)
{
    focusIn(w.ImNumber1[16]);
    w.ImNumber1[16]->selectAll();
    type(w.ImNumber1[16], QStringLiteral("101"));
    w.CSCmdBtn1[2]->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(w.ImText1[12]->Text(), QStringLiteral("中央区"));
    w.CSCmdBtn1[2]->click();  // 表示
    grid::SpreadGrid* after = w.vaSpread1[1];
    ASSERT_EQ(after->MaxRows(), 2);
    testsupport::typeInCell(after, 2, 1, QStringLiteral("421"));
    ASSERT_TRUE(after->userMoveTo(4, 1));
    EXPECT_EQ(testsupport::cellText(after, 3, 1), QStringLiteral("東牟婁郡那智勝浦町"));
    EXPECT_TRUE(w.RowMarked(1));
    // An unknown code empties the name and is said.
    testsupport::typeInCell(after, 12, 2, QStringLiteral("9"));
    ASSERT_TRUE(after->userMoveTo(4, 2));
    QApplication::processEvents();
    EXPECT_EQ(prompts(), std::vector<QString>{kl_mst::UnknownCodeText(CodeKind::Block, 9)});
    EXPECT_EQ(testsupport::cellText(after, 13, 2), QString());

    // A name typed over the master's: the conversion refuses before it asks.
    ui::script::reset();
    testsupport::typeInCell(after, 12, 2, QString());
    testsupport::typeInCell(after, 3, 1, QStringLiteral("那智勝浦町"));
    ASSERT_TRUE(after->userMoveTo(4, 1));
    w.CSCmdBtn1[3]->click();  // 変換開始
    ASSERT_EQ(prompts().size(), 1u);
    EXPECT_TRUE(prompts().front().contains(QStringLiteral("一致しません"))) << prompts().front().toStdString();
    EXPECT_EQ(mainRows(101, Kind::SiteRecords).size(), 2);
    EXPECT_FALSE(QFileInfo::exists(file(421, Kind::SiteRecords)));
}
