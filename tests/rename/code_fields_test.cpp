// The code fields and code columns of the conversion window as the user fills them:
// a code the master does not hold is said the moment it is left, a code typed into
// the list brings its name, and no conversion writes a code beside another code's
// name.

#include "rename_fixture.h"

#include "../masters/master_fixtures.h"
#include "grid_cells.h"
#include "key_events.h"
#include "kit/field_guard.h"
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
        const QString numbers = kelst::State().MasterFolder;
        masterfixtures::MakeNumberMaster(numbers + QStringLiteral("/mst1_001.MDB"), {{1, QStringLiteral("中央")}});
        masterfixtures::MakeNumberMaster(numbers + QStringLiteral("/mst1_002.MDB"),
                                         {{1, QStringLiteral("住宅地")}, {2, QStringLiteral("商業地")}});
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
    const QString municipality = kl_mst::UnknownCodeText(CodeKind::Municipality, 999);
    const struct Case {
        int panel;
        int number;
        int name;
        Leave leave;
        int unknown;
        QString said;  // the box for the unknown number
        int known;
        QString knownName;
    } cases[] = {
        // (The list's municipality and municipality ① are read from the data file, whatever
        // the master holds: stale_municipality_test.)
        {1, 0, 0, Leave::Click, 999, municipality, 421, QStringLiteral("東牟婁郡那智勝浦町")},
        {1, 7, 6, Leave::Enter, 999, municipality, 421, QStringLiteral("東牟婁郡那智勝浦町")},
        {1, 5, 4, Leave::Tab, 99, kl_mst::UnknownCodeText(CodeKind::Block, 99), 2, QStringLiteral("東ブロック")},
        {1, 13, 11, Leave::Click, 99, kl_mst::UnknownCodeText(CodeKind::Appraiser, 99), 7, QStringLiteral("鑑定太郎")},
        {2, 18, 14, Leave::Tab, 999, municipality, 421, QStringLiteral("東牟婁郡那智勝浦町")},
        // The number masters' fields say theirs as the code fields do.
        {1, 1, 1, Leave::Tab, 9, QStringLiteral("標準宅地番号№「9」は標準宅地番号マスタに登録されていません。"), 1,
         QStringLiteral("中央")},
        {1, 4, 3, Leave::Click, 9, QStringLiteral("用途区分№「9」は用途区分マスタに登録されていません。"), 2,
         QStringLiteral("商業地")},
        {1, 8, 7, Leave::Enter, 9, kl_mst::UnknownNumberText(QStringLiteral("標準宅地番号"), 9), 1,
         QStringLiteral("中央")},
        {1, 11, 9, Leave::Tab, 9, kl_mst::UnknownNumberText(QStringLiteral("用途区分"), 9), 1,
         QStringLiteral("住宅地")},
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
        type(field, QString::number(c.unknown));
        QWidget* next = w.ImText1[c.name];
        switch (c.leave) {
        case Leave::Tab: next->setFocus(Qt::TabFocusReason); break;
        case Leave::Click: next->setFocus(Qt::MouseFocusReason); break;
        case Leave::Enter: testsupport::key(field, Qt::Key_Return, QStringLiteral("\r")); break;
        }
        QApplication::processEvents();
        EXPECT_EQ(prompts(), std::vector<QString>{c.said});
        EXPECT_EQ(w.ImText1[c.name]->Text(), QString());  // the name of the code before is gone
        EXPECT_EQ(QApplication::focusWidget(), field);
        // A code the master holds brings its name and says nothing.
        ui::script::reset();
        field->selectAll();
        type(field, QString::number(c.known));
        next->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        EXPECT_TRUE(prompts().empty());
        EXPECT_EQ(w.ImText1[c.name]->Text(), c.knownName);
    }
}

// A command's button clicked right after an unknown number was typed: the number is
// said once, the command does not run, and the user is back at the number.
TEST_F(CodeFieldsTest, AButtonClickedAfterAnUnknownCodeSaysItOnceAndRunsNothing)
{
    const struct Case {
        int panel;
        int number;
        int unknown;
        QString said;
        int button;
    } cases[] = {
        {2, 18, 999, kl_mst::UnknownCodeText(CodeKind::Municipality, 999), 5},    // ③変換開始
        {1, 11, 9, kl_mst::UnknownNumberText(QStringLiteral("用途区分"), 9), 1},  // 一覧表へ代入
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        ui::script::reset();
        w.SSCommand1[c.panel]->click();
        w.ImNumber1[17]->SetValue(101);
        w.ImText1[13]->SetText(QStringLiteral("中央区"));
        controls::NumberField* field = w.ImNumber1[c.number];
        focusIn(field);
        field->selectAll();
        type(field, QString::number(c.unknown));
        // The press takes the focus to the button, the release clicks it.
        w.CSCmdBtn1[c.button]->setFocus(Qt::MouseFocusReason);
        testsupport::click(w.CSCmdBtn1[c.button]);
        QApplication::processEvents();
        EXPECT_EQ(prompts(), std::vector<QString>{c.said});
        EXPECT_EQ(QApplication::focusWidget(), field);
        EXPECT_EQ(w.vaSpread1[0]->MaxRows(), 0);  // nothing listed
        EXPECT_EQ(mainRows(101, Kind::SiteRecords).size(), 2);
        // Left again unchanged for the button: the command refuses the number, once.
        ui::script::reset();
        w.CSCmdBtn1[c.button]->setFocus(Qt::MouseFocusReason);
        testsupport::click(w.CSCmdBtn1[c.button]);
        QApplication::processEvents();
        ASSERT_EQ(prompts().size(), 1u);
        EXPECT_TRUE(prompts().front().startsWith(c.said)) << prompts().front().toStdString();
        EXPECT_EQ(mainRows(101, Kind::SiteRecords).size(), 2);
        field->SetValue(0);
    }
}

TEST_F(CodeFieldsTest, TheMunicipalityMergeRefusesACodeBesideAnotherName)
{
    w.SSCommand1[2]->click();
    w.ImNumber1[17]->SetValue(101);
    w.ImNumber1[18]->SetValue(421);
    // Both numbers taken as leaving them takes them: the master's names beside them.
    ASSERT_TRUE(w.GuardOf(17)->Settle());
    ASSERT_TRUE(w.GuardOf(18)->Settle());
    EXPECT_EQ(w.ImText1[14]->Text(), QStringLiteral("東牟婁郡那智勝浦町"));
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
    // An unknown code empties the name, is said, and keeps the user at it.
    testsupport::typeInCell(after, 12, 2, QStringLiteral("9"));
    EXPECT_FALSE(after->userMoveTo(4, 2));
    QApplication::processEvents();
    EXPECT_EQ(prompts(), std::vector<QString>{kl_mst::UnknownCodeText(CodeKind::Block, 9)});
    EXPECT_EQ(testsupport::cellText(after, 13, 2), QString());
    EXPECT_EQ(after->ActiveCol(), 12);
    EXPECT_EQ(after->ActiveRow(), 2);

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
