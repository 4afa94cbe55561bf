// The contact-point window: site look-up, ratio and class on Enter, partner codes
// from the partner master of prefecture 40, partners across the border with the names
// the user types, the municipality left by Tab or a click, the changed flag, the save
// question, closing, and the comparison list's take-over.

#include "../groups/groups_fixture.h"
#include "code_master.h"
#include "key_events.h"
#include "pick_list_checks.h"

#include "common/paths.h"
#include "common/settings_files.h"
#include "data/database_creators.h"
#include "masters/code_pair.h"
#include "neighbour/kl_opt1.h"
#include "neighbour/kl_opt1_0.h"
#include "neighbour/list_grids.h"
#include "neighbour/side_tables.h"
#include "platform/grid/spread_grid.h"
#include "shell/kl_main.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>

#include <tuple>

namespace kl_opt1_test {

namespace {

using namespace groupsfixture;
using neighbour::CellText;

class Kl_opt1Test : public GroupsTest {
protected:
    void SetUp() override
    {
        GroupsTest::SetUp();
        Opt1Municipality() = {};
        site(101, QStringLiteral("北市"), QStringLiteral("A"), QStringLiteral("東部"), 50000);
        site(102, QStringLiteral("南町"), QStringLiteral("B"), QStringLiteral("東部 "), 40000);
        window = new kl_opt1;
        window->Disp();
        window->ImNumber1[0]->setValue(101);
        window->ImText1[0]->setText(QStringLiteral("北市"));
    }
    void TearDown() override
    {
        Opt1Municipality() = {};
        delete window;
        GroupsTest::TearDown();
    }
    void site(double number, const QString& name, const QString& s, const QString& sub, double price)
    {
        writeSites(number, name, {Site{s, 0, 0, QStringLiteral("住宅"), 1, QString(), QStringLiteral("佐藤")}});
        auto db = jet::OpenDatabase(file(number, "h"));
        db->Execute(QStringLiteral("UPDATE 主テーブル SET 分科会 = ?"), {vb::Variant(sub)});
        db->Close();
        writePrices(number, name, {Price{s, 0, 0, price}});
    }
    void type(int col, int row, const QString& text)
    {
        window->vaSpread2->userMoveTo(col, row);
        window->vaSpread2->userEdit(text);
    }
    void enterAt(int col, int row)
    {
        window->vaSpread2->userMoveTo(col, row);
        window->PairEnter();
    }
    QString cell(int col, int row = 1) const { return CellText(*window->vaSpread2, col, row); }
    // The prefecture's municipality master code_313.MDB: 行番号, コード and name a line.
    QString writeMunicipalityMaster(std::initializer_list<std::tuple<double, double, const char*>> lines)
    {
        kelst::State().CodeFolder = path(QStringLiteral("CODE"));
        kelst::State().CurrentPrefectureCode = 13;
        QDir().mkpath(kelst::State().CodeFolder);
        const QString master = kelst::State().CodeFolder + QStringLiteral("/code_313.MDB");
        std::vector<std::tuple<double, double, QString>> named;
        for (const auto& [line, code, name] : lines) named.emplace_back(line, code, QString::fromUtf8(name));
        testsupport::WriteCodeMaster(3, master, named);
        return master;
    }
    // The partner column's master code_340.MDB, whatever the data file's prefecture.
    QString writePartnerMaster(std::initializer_list<std::tuple<double, double, const char*>> lines)
    {
        kelst::State().CodeFolder = path(QStringLiteral("CODE"));
        QDir().mkpath(kelst::State().CodeFolder);
        const QString master = kelst::State().CodeFolder + QStringLiteral("/code_340.MDB");
        std::vector<std::tuple<double, double, QString>> named;
        for (const auto& [line, code, name] : lines) named.emplace_back(line, code, QString::fromUtf8(name));
        testsupport::WriteCodeMaster(3, master, named);
        return master;
    }
    // The stored pairs of 北市: site A, partner code and partner name a line.
    QStringList storedPartners()
    {
        QStringList out;
        for (const neighbour::PairLine& line : neighbour::ReadPairs(folder(), 1, 101, QStringLiteral("北市"))
                                                   .value_or(std::vector<neighbour::PairLine>{}))
            out << line[2].toText() + u'|' + line[12].toText() + u'|' + line[13].toText();
        return out;
    }
    void showWindow()
    {
        window->resize(1366, 700);
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        QCoreApplication::processEvents();
    }
    void settle()
    {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }

    kl_opt1* window = nullptr;
};

TEST_F(Kl_opt1Test, EnterLooksBothSitesUpAndComputesRatioAndClass)
{
    window->CSCmdBtn1_Click(0);
    ASSERT_EQ(window->vaSpread2->MaxRows(), 1);
    type(2, 1, QStringLiteral("A"));
    EXPECT_EQ(Opt1Municipality().changed, 1);
    Opt1Municipality().changed = 0;
    enterAt(4, 1);
    EXPECT_EQ(cell(7), QStringLiteral("佐藤"));
    EXPECT_EQ(cell(8), QStringLiteral("住宅"));
    EXPECT_EQ(neighbour::CellNumber(vb::Variant(cell(9))), 50000);
    EXPECT_EQ(cell(20), QStringLiteral("東部"));
    EXPECT_EQ(cell(10), QString());  // no price B yet
    EXPECT_EQ(window->vaSpread2->ActiveCol(), 5);
    EXPECT_EQ(Opt1Municipality().changed, 0);  // the window's own writes

    window->vaSpread2->SetText(12, 1, vb::Variant(102.0));
    window->vaSpread2->SetText(13, 1, vb::Variant(QStringLiteral("南町")));
    window->vaSpread2->SetText(14, 1, vb::Variant(QStringLiteral("B")));
    enterAt(16, 1);
    EXPECT_EQ(neighbour::CellNumber(vb::Variant(cell(19))), 40000);
    EXPECT_DOUBLE_EQ(neighbour::CellNumber(vb::Variant(cell(10))), 125.0);
    EXPECT_EQ(cell(11), QStringLiteral("内"));

    // Site A gone: its cells cleared, the ratio blank, the class kept.
    writeSites(101, QStringLiteral("北市"), {Site{QStringLiteral("Z")}});
    writePrices(101, QStringLiteral("北市"), {});
    enterAt(4, 1);
    EXPECT_EQ(cell(7), QString());
    EXPECT_EQ(cell(20), QString());
    EXPECT_EQ(cell(10), QString());
    EXPECT_EQ(cell(11), QStringLiteral("内"));

    // Column 17 of the last row adds a row and goes to its column 2.
    enterAt(17, 1);
    EXPECT_EQ(window->vaSpread2->MaxRows(), 2);
    EXPECT_EQ(window->vaSpread2->ActiveRow(), 2);
    EXPECT_EQ(window->vaSpread2->ActiveCol(), 2);

    // Down on the last row adds a row; the cursor moves there with the next Down.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(window->vaSpread2, &down);
    EXPECT_EQ(window->vaSpread2->MaxRows(), 3);
    EXPECT_EQ(window->vaSpread2->ActiveRow(), 2);
    QApplication::sendEvent(window->vaSpread2, &down);
    EXPECT_EQ(window->vaSpread2->ActiveRow(), 3);
}

// The partner renamed in the master since its files were stored: the code typed brings
// the new name, and Enter on site B still finds the site and its memo price.
TEST_F(Kl_opt1Test, APartnerRenamedInTheMasterIsStillLookedUp)
{
    writePartnerMaster({{1.0, 101.0, "北市"}, {2.0, 102.0, "新南町"}});
    window->CSCmdBtn1_Click(0);
    type(2, 1, QStringLiteral("A"));
    enterAt(4, 1);
    type(12, 1, QStringLiteral("102"));
    ASSERT_TRUE(window->vaSpread2->userMoveTo(13, 1));
    EXPECT_EQ(cell(13), QStringLiteral("新南町"));
    type(14, 1, QStringLiteral("B"));
    enterAt(16, 1);
    EXPECT_EQ(neighbour::CellNumber(vb::Variant(cell(19))), 40000);
    EXPECT_EQ(cell(18), QStringLiteral("佐藤"));
    EXPECT_DOUBLE_EQ(neighbour::CellNumber(vb::Variant(cell(10))), 125.0);
}

TEST_F(Kl_opt1Test, NoLookUpWithoutMunicipalityOrSiteNumber)
{
    window->CSCmdBtn1_Click(0);
    window->ImNumber1[0]->setValue(0);
    window->vaSpread2->SetText(2, 1, vb::Variant(QStringLiteral("A")));
    enterAt(4, 1);
    EXPECT_EQ(cell(7), QString());
    EXPECT_EQ(window->vaSpread2->ActiveCol(), 5);
    window->ImNumber1[0]->setValue(101);
    window->vaSpread2->SetText(2, 1, vb::Variant(QString()));
    enterAt(4, 1);
    EXPECT_EQ(cell(9), QString());
}

TEST_F(Kl_opt1Test, PartnerCodesComeFromThePartnerMasterOfPrefecture40)
{
    // The data file's own master names 103 otherwise: the partner column does not read it.
    writeMunicipalityMaster({{1.0, 101.0, "北市"}, {2.0, 102.0, "南町"}, {3.0, 103.0, "東村"}});
    // 行番号 2 is missing: an entry's position is not its row.
    const QString master = writePartnerMaster({{1.0, 101.0, "北市"}, {3.0, 102.0, "南町"}, {4.0, 103.0, "西村"}});
    window->CSCmdBtn1_Click(0);
    type(12, 1, QStringLiteral("103"));
    enterAt(12, 1);
    EXPECT_EQ(cell(13), QStringLiteral("西村"));

    window->PairCellEntered(12, 1);
    EXPECT_EQ(window->PickListFile(), master);
    EXPECT_EQ(window->PickListMode(), 112);
    ASSERT_EQ(window->List1->count(), 3);
    Opt1Municipality().changed = 0;
    window->List1->setCurrentRow(1);
    emit window->List1->itemClicked(window->List1->item(1));
    EXPECT_EQ(neighbour::CellNumber(vb::Variant(cell(12))), 102);
    EXPECT_EQ(cell(13), QStringLiteral("南町"));
    EXPECT_EQ(Opt1Municipality().changed, 0);
    EXPECT_TRUE(window->List1->isHidden());

    // Entering the municipality field shows its own list from the same master: a
    // single click there writes nothing into the grid, a double click takes the
    // municipality into the fields.
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(window->ImNumber1[0], &in);
    EXPECT_FALSE(window->List1->isHidden());
    ASSERT_EQ(window->List1->count(), 3);
    window->List1->setCurrentRow(2);
    emit window->List1->itemClicked(window->List1->item(2));
    EXPECT_EQ(neighbour::CellNumber(vb::Variant(cell(12))), 102);
    emit window->List1->itemDoubleClicked(window->List1->item(2));
    EXPECT_EQ(window->ImNumber1[0]->value(), 103);
    EXPECT_EQ(window->ImText1[0]->text(), QStringLiteral("東村"));
    EXPECT_TRUE(window->List1->isHidden());
}

// The partner code's list opens at the cell the user goes to and lies over no cell
// or button; a double click on another cell closes it and picks nothing.
TEST_F(Kl_opt1Test, ThePartnerListOpensAtItsCellOverNoCellAndAClickElsewhereClosesIt)
{
    writePartnerMaster({{1.0, 101.0, "北市"},
                        {2.0, 102.0, "南町"},
                        {3.0, 103.0, "東牟婁郡那智勝浦町"},
                        {4.0, 104.0, "西多摩郡日の出町"},
                        {5.0, 105.0, "八王子市"},
                        {6.0, 106.0, "立川市"},
                        {7.0, 107.0, "武蔵野市"}});
    window->resize(1366, 700);
    window->show();
    window->CSCmdBtn1_Click(0);
    QCoreApplication::processEvents();
    ASSERT_TRUE(window->vaSpread2->userMoveTo(12, 1));
    QCoreApplication::processEvents();
    ASSERT_TRUE(window->List1->isVisible());
    EXPECT_EQ(testsupport::ControlsUnderList(window, window->List1), QStringList{});
    EXPECT_LE(testsupport::GapToField(window, window->List1, testsupport::CellIn(window, window->vaSpread2, 12, 1)),
              400);
    EXPECT_GE(window->List1->height(), 5 * window->List1->sizeHintForRow(0));
    // Each line whole, the longest name too, though the column is narrow.
    const QFontMetrics metrics(window->List1->font());
    for (int i = 0; i < window->List1->count(); ++i)
        EXPECT_LE(metrics.horizontalAdvance(window->List1->item(i)->text().trimmed()),
                  window->List1->viewport()->width())
            << window->List1->item(i)->text().toStdString();
    window->List1->setCurrentRow(2);
    const QPoint other = testsupport::CellMiddle(window, window->vaSpread2, 11, 1);
    ASSERT_FALSE(window->List1->geometry().contains(other));
    testsupport::ClickAt(window, other, true);
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->List1->isVisible());
    EXPECT_EQ(cell(12), QString());
    EXPECT_EQ(cell(13), QString());
}

// The partner's code typed into its cell and left by Enter, Tab or a click on another
// cell: the master's name comes beside it at once, also over the name of the code
// before; a code the master does not hold is said and its name emptied for the user
// to type, and the pair is saved with the name typed.
TEST_F(Kl_opt1Test, APartnerCodeTypedAndLeftBringsItsNameAndAnUnknownOneIsSaid)
{
    writePartnerMaster({{1.0, 101.0, "北市"}, {2.0, 102.0, "南町"}, {3.0, 104.0, "東牟婁郡那智勝浦町"}});
    window->resize(1366, 700);
    window->show();
    window->CSCmdBtn1_Click(0);
    QCoreApplication::processEvents();
    grid::SpreadGrid* g = window->vaSpread2;
    // The cell's editor while one is open, else the grid: where the user's keys go.
    auto editorOrGrid = [&]() -> QWidget* {
        for (QLineEdit* editor : g->viewport()->findChildren<QLineEdit*>())
            if (editor->isVisible()) return editor;
        return g;
    };
    // Keys into the cell as the user types them: the first opens the cell's editor.
    auto keysInto = [&](int col, int row, const QString& digits) {
        ASSERT_TRUE(g->userMoveTo(col, row));
        g->setFocus(Qt::MouseFocusReason);
        for (QChar c : digits) testsupport::key(editorOrGrid(), Qt::Key_0 + c.digitValue(), QString(c));
    };
    enum class Leave { Enter, Tab, Click };
    for (const Leave leave : {Leave::Enter, Leave::Tab, Leave::Click}) {
        SCOPED_TRACE(int(leave));
        auto leaveCell = [&] {
            switch (leave) {
            case Leave::Enter: testsupport::key(editorOrGrid(), Qt::Key_Return, QStringLiteral("\r")); break;
            case Leave::Tab: testsupport::key(editorOrGrid(), Qt::Key_Tab); break;
            case Leave::Click: testsupport::ClickAt(window, testsupport::CellMiddle(window, g, 5, 1), false); break;
            }
            QCoreApplication::processEvents();
        };
        ui::script::reset();
        keysInto(12, 1, QStringLiteral("102"));
        leaveCell();
        EXPECT_EQ(cell(13), QStringLiteral("南町"));
        keysInto(12, 1, QStringLiteral("104"));
        leaveCell();
        EXPECT_EQ(cell(13), QStringLiteral("東牟婁郡那智勝浦町"));
        EXPECT_TRUE(ui::script::prompts().empty());
        keysInto(12, 1, QStringLiteral("999"));
        leaveCell();
        EXPECT_EQ(cell(13), QString());
        EXPECT_EQ(ui::script::prompts(),
                  std::vector<QString>{kl_mst::UnknownCodeText(kl_mst::CodeKind::Municipality, 999)});
        // The user is back at the code to put it right.
        EXPECT_EQ(g->ActiveCol(), 12);
        type(12, 1, QString());
    }
    // A partner the master does not hold (across the border) takes the name the user
    // types, and 保存 stores the pair as the user made it.
    keysInto(12, 1, QStringLiteral("999"));
    testsupport::key(editorOrGrid(), Qt::Key_Tab);
    QCoreApplication::processEvents();
    type(13, 1, QStringLiteral("佐賀市"));
    ui::script::reset();
    testsupport::click(window->CSCmdBtn1[1]);
    QCoreApplication::processEvents();
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("北市を保存しました！")});
    EXPECT_EQ(storedPartners(), QStringList{QStringLiteral("|999|佐賀市")});
}

TEST_F(Kl_opt1Test, SaveQuestionBeforeAnotherMunicipalityAndSaveOnClose)
{
    window->CSCmdBtn1_Click(0);
    type(2, 1, QStringLiteral("A"));
    window->ImNumber1[0]->setValue(102);
    window->ImText1[0]->setText(QStringLiteral("南町"));
    // キャンセル goes back: 北市 stays with its edit, the fields show it again.
    ui::script::reset();
    ui::script::answer(ui::vbCancel);
    window->CSCmdBtn1_Click(0);
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("北市を保存しますか？")});
    EXPECT_EQ(ui::script::shown().back().buttons & 7, ui::vbYesNoCancel);
    EXPECT_EQ(Opt1Municipality().changed, 1);
    EXPECT_EQ(Opt1Municipality().name, QStringLiteral("北市"));
    EXPECT_EQ(window->ImNumber1[0]->value(), 101);
    EXPECT_EQ(window->ImText1[0]->text(), QStringLiteral("北市"));
    EXPECT_EQ(cell(2, 1), QStringLiteral("A"));

    // いいえ throws the edit away and takes the next municipality, unchanged.
    window->ImNumber1[0]->setValue(102);
    window->ImText1[0]->setText(QStringLiteral("南町"));
    ui::script::reset();
    ui::script::answer(ui::vbNo);
    window->CSCmdBtn1_Click(0);
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("北市を保存しますか？")});
    EXPECT_EQ(Opt1Municipality().changed, 0);
    EXPECT_EQ(Opt1Municipality().name, QStringLiteral("南町"));
    // The edit of 北市 was dropped.
    const auto kept = neighbour::ReadPairs(folder(), 1, 101, QStringLiteral("北市"));
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->empty());

    // 南町 left as it was loaded: the close stores nothing and says nothing.
    ui::script::reset();
    window->close();
    EXPECT_TRUE(ui::script::prompts().empty());
    window = nullptr;  // deleted on close
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("SikuMei"), QStringLiteral("Path"),
                                      folder() + QStringLiteral("/Kelst.ini")),
              QStringLiteral("南町"));
    delete kl_main::Loaded();
}

// Going back from a switch puts the municipality shown back into the fields; the
// focus returns from the box, so the field is not entered anew. The number typed
// next still has its own name looked up, so its pairs are never loaded, and later
// saved, under the name of the municipality put back.
TEST_F(Kl_opt1Test, ANumberTypedAfterAnAbandonedSwitchLoadsUnderItsOwnName)
{
    writeMunicipalityMaster({{1.0, 101.0, "北市"}, {2.0, 102.0, "南町"}});
    window->CSCmdBtn1_Click(0);
    type(2, 1, QStringLiteral("A"));
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(window->ImNumber1[0], &in);
    QKeyEvent enterKey(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);

    window->ImNumber1[0]->setValue(102);
    ui::script::reset();
    ui::script::answer(ui::vbCancel);
    QApplication::sendEvent(window->ImNumber1[0], &enterKey);
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("北市を保存しますか？")});
    EXPECT_EQ(window->ImNumber1[0]->value(), 101);
    EXPECT_EQ(window->ImText1[0]->text(), QStringLiteral("北市"));

    window->ImNumber1[0]->setValue(102);
    ui::script::reset();
    ui::script::answer(ui::vbNo);
    QApplication::sendEvent(window->ImNumber1[0], &enterKey);
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("北市を保存しますか？")});
    EXPECT_EQ(window->ImText1[0]->text(), QStringLiteral("南町"));
    EXPECT_EQ(Opt1Municipality().number, 102);
    EXPECT_EQ(Opt1Municipality().name, QStringLiteral("南町"));
}

// A neighbour across the prefecture's border (201 佐賀市, which the partner master does
// not hold) and a partner name typed where the partner master is missing: said once
// when typed, the name kept, passed by without a word once stored, and saved by 保存
// and by closing after an edit.
TEST_F(Kl_opt1Test, PartnersTheMasterLacksAreSavedWithTheNamesTypedAndTheWindowCloses)
{
    writeMunicipalityMaster({{1.0, 101.0, "北市"}, {2.0, 102.0, "南町"}});
    const QString noMaster = QStringLiteral("対象のファイルが存在しません！");
    const struct Case {
        const char* what;
        bool partnerMaster;
        const char* code;
        const char* name;
        std::vector<QString> entering;  // when the code's cell is entered
        std::vector<QString> said;      // when the code is typed and left
    } cases[] = {
        {"across the border",
         true,
         "201",
         "佐賀市",
         {},
         {kl_mst::UnknownCodeText(kl_mst::CodeKind::Municipality, 201)}},
        // Without its master the partner list warns as the cell is entered, as ever.
        {"no partner master", false, "216", "小郡市", {noMaster}, {noMaster}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString partners = path(QStringLiteral("CODE")) + QStringLiteral("/code_340.MDB");
        if (c.partnerMaster) writePartnerMaster({{1.0, 216.0, "小郡市"}});
        else jet::RemoveDatabaseFile(partners);
        Opt1Municipality() = {};
        delete window;
        window = new kl_opt1;
        window->Disp();
        window->ImNumber1[0]->setValue(101);
        window->ImText1[0]->setText(QStringLiteral("北市"));
        showWindow();
        window->CSCmdBtn1_Click(0);
        ui::script::reset();
        type(2, 1, QStringLiteral("A"));
        type(12, 1, QString::fromUtf8(c.code));
        ASSERT_TRUE(window->vaSpread2->userMoveTo(13, 1));
        settle();
        EXPECT_EQ(ui::script::prompts(), c.said);
        EXPECT_EQ(cell(13), QString());
        type(13, 1, QString::fromUtf8(c.name));
        ASSERT_TRUE(window->vaSpread2->userMoveTo(14, 1));
        settle();
        ui::script::reset();
        testsupport::click(window->CSCmdBtn1[1]);  // 保存
        settle();
        EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("北市を保存しました！")});
        const QString stored = QStringLiteral("A|") + QString::fromUtf8(c.code) + u'|' + QString::fromUtf8(c.name);
        EXPECT_EQ(storedPartners(), QStringList{stored});

        // Stored, the pair is passed by without a word and keeps its name.
        ui::script::reset();
        window->CSCmdBtn1_Click(0);
        ASSERT_TRUE(window->vaSpread2->userMoveTo(12, 1));
        ASSERT_TRUE(window->vaSpread2->userMoveTo(14, 1));
        settle();
        EXPECT_EQ(ui::script::prompts(), c.entering);
        EXPECT_EQ(cell(13), QString::fromUtf8(c.name));

        // An edit, then 戻る: the window closes and stores the pair as it stands.
        type(5, 1, cell(5) == u"1" ? QStringLiteral("2") : QStringLiteral("1"));
        ui::script::reset();
        QPointer<kl_opt1> alive(window);
        window->HandleToolbarCommand(QStringLiteral("ID_戻る"));
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(alive) << "the window stays open";
        EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("北市を保存しました！")});
        EXPECT_EQ(storedPartners(), QStringList{stored});
        window = alive.data();
        delete kl_main::Loaded();
    }
}

// The municipality typed and left by Tab or a click loads as Enter does, with the save
// question for the rows changed; キャンセル puts the rows' municipality back, and a
// number 0 is said and the fields go back to the municipality shown.
TEST_F(Kl_opt1Test, AMunicipalityLeftByTabOrAClickLoadsAsEnterDoes)
{
    writeMunicipalityMaster({{1.0, 101.0, "北市"}, {2.0, 102.0, "南町"}});
    showWindow();
    window->CSCmdBtn1_Click(0);
    type(2, 1, QStringLiteral("X"));
    QSpinBox* number = window->ImNumber1[0];
    auto typeNumber = [&](const QString& digits) {
        number->setFocus(Qt::TabFocusReason);
        settle();
        number->clear();
        QWidget* keys = QApplication::focusWidget();
        for (QChar d : digits) testsupport::key(keys, Qt::Key_0 + d.digitValue(), QString(d));
    };
    enum class Leave { Tab, Click };
    auto leave = [&](Leave how) {
        if (how == Leave::Tab) testsupport::key(QApplication::focusWidget(), Qt::Key_Tab);
        else testsupport::ClickAt(window, testsupport::CellMiddle(window, window->vaSpread2, 5, 1), false);
        settle();
    };
    for (const Leave how : {Leave::Tab, Leave::Click}) {
        SCOPED_TRACE(int(how));
        // キャンセル: 北市 and its edit stay, and the fields name it again.
        ui::script::reset();
        ui::script::answer(ui::vbCancel);
        typeNumber(QStringLiteral("102"));
        leave(how);
        EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("北市を保存しますか？")});
        EXPECT_EQ(number->value(), 101);
        EXPECT_EQ(window->ImText1[0]->text(), QStringLiteral("北市"));
        EXPECT_EQ(Opt1Municipality().name, QStringLiteral("北市"));
        EXPECT_EQ(cell(2, 1), QStringLiteral("X"));
        // A number 0: said, and the fields go back to the rows shown.
        ui::script::reset();
        typeNumber(QStringLiteral("0"));
        leave(how);
        EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("市区町村番号を入力して下さい。")});
        EXPECT_EQ(number->value(), 101);
        EXPECT_EQ(window->ImText1[0]->text(), QStringLiteral("北市"));
        EXPECT_EQ(Opt1Municipality().number, 101);
    }
    // いいえ: 南町 is loaded, under its own name.
    ui::script::reset();
    ui::script::answer(ui::vbNo);
    typeNumber(QStringLiteral("102"));
    leave(Leave::Tab);
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("北市を保存しますか？")});
    EXPECT_EQ(Opt1Municipality().number, 102);
    EXPECT_EQ(Opt1Municipality().name, QStringLiteral("南町"));
    EXPECT_EQ(window->ImText1[0]->text(), QStringLiteral("南町"));
    EXPECT_EQ(cell(2, 1), QString());
}

TEST_F(Kl_opt1Test, ComparisonListTakesMarkedRowsOverAndMarksTheGridChanged)
{
    window->CSCmdBtn1_Click(0);
    neighbour::PairLine theirs{};
    theirs[2] = vb::Variant(QStringLiteral("B"));
    theirs[9] = vb::Variant(80000.0);
    theirs[12] = vb::Variant(101.0);
    theirs[13] = vb::Variant(QStringLiteral("北市"));
    theirs[14] = vb::Variant(QStringLiteral("A"));
    theirs[19] = vb::Variant(40000.0);
    ASSERT_TRUE(neighbour::WritePairs(folder(), 1, 102, QStringLiteral("南町"), {theirs, theirs}));
    window->vaSpread2->SetText(2, 1, vb::Variant(QStringLiteral("X")));
    window->vaSpread2->SetMaxRows(3);
    Opt1Municipality().changed = 0;

    kl_opt1_0 list(window);
    ASSERT_TRUE(list.Kensaku());
    ASSERT_EQ(list.vaSpread1->MaxRows(), 2);
    EXPECT_EQ(CellText(*list.vaSpread1, 2, 1), QStringLiteral("A"));
    EXPECT_EQ(neighbour::CellNumber(vb::Variant(CellText(*list.vaSpread1, 10, 1))), 50);
    list.CSCmdBtn1_Click(2);  // nothing marked
    EXPECT_EQ(window->vaSpread2->MaxRows(), 1);
    EXPECT_EQ(Opt1Municipality().changed, 1);
    list.vaSpread1->SetText(1, 2, vb::Variant(QStringLiteral("1")));
    list.CSCmdBtn1_Click(2);
    ASSERT_EQ(window->vaSpread2->MaxRows(), 2);
    EXPECT_EQ(cell(2, 2), QStringLiteral("A"));
    EXPECT_EQ(cell(14, 2), QStringLiteral("B"));
    EXPECT_EQ(cell(3, 2), QString());
    EXPECT_EQ(neighbour::CellNumber(vb::Variant(cell(19, 2))), 80000);

    // Without a pair file the list closes itself with its message.
    jet::RemoveDatabaseFile(neighbour::Opt1Path(folder()));
    ui::script::reset();
    kl_opt1_0 again(window);
    EXPECT_FALSE(again.Kensaku());
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("データが存在しません！")});
}

}  // namespace

namespace {

TEST_F(Kl_opt1Test, RowCommandsInsertDeleteDeleteMarkedAndSortMarkTheGridChanged)
{
    window->CSCmdBtn1_Click(0);
    grid::SpreadGrid& g = *window->vaSpread2;
    g.SetMaxRows(4);
    const char* sites[] = {"D", "B", "C", "A"};
    for (int r = 1; r <= 4; ++r) g.SetText(2, r, vb::Variant(QString::fromUtf8(sites[r - 1])));
    Opt1Municipality().changed = 0;
    auto column = [&] {
        QStringList out;
        for (int r = 1; r <= g.MaxRows(); ++r) out << CellText(g, 2, r);
        return out;
    };

    g.userMoveTo(2, 2);
    ui::script::reset();
    ui::script::answer(ui::vbOK);
    window->HandleToolbarCommand(QStringLiteral("ID_行挿入"));
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("2行目に行を挿入しても良いですか？")});
    EXPECT_EQ(column(), (QStringList{"D", "", "B", "C", "A"}));
    EXPECT_EQ(Opt1Municipality().changed, 1);

    Opt1Municipality().changed = 0;
    ui::script::answer(ui::vbOK);
    window->HandleToolbarCommand(QStringLiteral("ID_行削除"));
    EXPECT_EQ(column(), (QStringList{"D", "B", "C", "A"}));
    EXPECT_EQ(Opt1Municipality().changed, 1);

    // Declined, nothing changes and the flag stays as it was.
    Opt1Municipality().changed = 0;
    ui::script::answer(ui::vbCancel);
    window->HandleToolbarCommand(QStringLiteral("ID_行削除"));
    EXPECT_EQ(g.MaxRows(), 4);
    EXPECT_EQ(Opt1Municipality().changed, 0);

    window->HandleToolbarCommand(QStringLiteral("ID_標準宅地番号順並替"));
    EXPECT_EQ(column(), (QStringList{"A", "B", "C", "D"}));
    EXPECT_EQ(Opt1Municipality().changed, 1);

    // Two adjacent marked rows go; the count stays and the freed rows are blank.
    g.SetText(1, 2, vb::Variant(QStringLiteral("1")));
    g.SetText(1, 3, vb::Variant(QStringLiteral("1")));
    Opt1Municipality().changed = 0;
    ui::script::reset();
    ui::script::answer(ui::vbOK);
    window->HandleToolbarCommand(QStringLiteral("ID_印行削除"));
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("印のついている行を削除しても良いですか？")});
    EXPECT_EQ(column(), (QStringList{"A", "D", "", ""}));
    EXPECT_EQ(Opt1Municipality().changed, 1);
}

// Closing and 保存 in the states next to one another: nothing called up, a municipality
// called up untouched, edited, and with every row deleted. An empty grid is not taken
// for nothing called up: the pair deleted is a change the save refuses, and both say so
// while the pair stays stored. 保存 leaves the window open; the close asks in the same
// words whether to leave without saving: いいえ keeps the window, はい leaves it.
TEST_F(Kl_opt1Test, EveryRowDeletedIsSaidAtTheCloseAsAtTheSaveWithAWayOutAndNothingCalledUpIsNot)
{
    writeMunicipalityMaster({{1.0, 101.0, "北市"}, {2.0, 102.0, "南町"}});
    neighbour::PairLine stored;
    stored[2] = vb::Variant(QStringLiteral("A"));
    stored[12] = vb::Variant(102.0);
    stored[13] = vb::Variant(QStringLiteral("南町"));
    stored[14] = vb::Variant(QStringLiteral("B"));
    const QString saved = QStringLiteral("北市を保存しました！");
    const QString refused = QStringLiteral("データが表示されていないので保存出来ません！");
    const QString leaveUnsaved = refused + QStringLiteral("\r\n\r\n北市を保存しないで続けますか？（変更は失われます）");
    enum class State { NothingCalledUp, Untouched, Edited, EveryRowDeleted };
    const struct Case {
        const char* what;
        State state;
        std::vector<QString> said;  // at the close and at 保存 alike
        bool closes;
        QStringList after;  // the stored pairs after the close
    } cases[] = {
        {"nothing called up", State::NothingCalledUp, {}, true, {"A|102|南町"}},
        {"called up, untouched", State::Untouched, {}, true, {"A|102|南町"}},
        {"called up, edited", State::Edited, {saved}, true, {"C|102|南町"}},
        {"called up, every row deleted", State::EveryRowDeleted, {refused}, false, {"A|102|南町"}},
    };
    for (const bool byButton : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (byButton ? ", 保存" : ", close"));
            ASSERT_TRUE(neighbour::WritePairs(folder(), 1, 101, QStringLiteral("北市"), {stored}));
            Opt1Municipality() = {};
            delete window;
            window = new kl_opt1;
            window->Disp();
            window->ImNumber1[0]->setValue(101);
            window->ImText1[0]->setText(QStringLiteral("北市"));
            showWindow();
            if (c.state != State::NothingCalledUp) {
                window->CSCmdBtn1_Click(0);
                ASSERT_EQ(cell(2), QStringLiteral("A"));
            }
            if (c.state == State::Edited) type(2, 1, QStringLiteral("C"));
            if (c.state == State::EveryRowDeleted) {
                window->vaSpread2->userMoveTo(2, 1);
                ui::script::answer(ui::vbOK);
                window->HandleToolbarCommand(QStringLiteral("ID_行削除"));
                ASSERT_EQ(window->vaSpread2->MaxRows(), 0);
            }
            ui::script::reset();
            QPointer<kl_opt1> alive(window);
            if (byButton) {
                testsupport::click(window->CSCmdBtn1[1]);
                settle();
                // 保存 in a window with nothing called up stores nothing and says nothing;
                // untouched rows are stored again as they stand.
                const std::vector<QString> said = c.state == State::Untouched ? std::vector<QString>{saved} : c.said;
                EXPECT_EQ(ui::script::prompts(), said);
                EXPECT_EQ(storedPartners(), c.after);
                continue;
            }
            if (c.state == State::EveryRowDeleted) {
                // いいえ: the window stays, as it is; はい: it goes, the pair still stored.
                ui::script::answer(ui::vbNo);
                window->close();
                QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                EXPECT_EQ(ui::script::prompts(), std::vector<QString>{leaveUnsaved});
                ASSERT_FALSE(alive.isNull());
                EXPECT_EQ(window->vaSpread2->MaxRows(), 0);
                EXPECT_EQ(storedPartners(), c.after);
                ui::script::reset();
                ui::script::answer(ui::vbYes);
                window->close();
                QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                EXPECT_EQ(ui::script::prompts(), std::vector<QString>{leaveUnsaved});
                EXPECT_TRUE(alive.isNull());
                EXPECT_EQ(storedPartners(), c.after);
                window = alive.data();
                delete kl_main::Loaded();
                continue;
            }
            window->close();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(ui::script::prompts(), c.said);
            EXPECT_EQ(!alive, c.closes);
            EXPECT_EQ(storedPartners(), c.after);
            window = alive.data();
            delete kl_main::Loaded();
        }
    }
}

TEST_F(Kl_opt1Test, BlockChoiceReplacesTheMarks)
{
    const QString f = folder() + QStringLiteral("/kl_01.MDB");
    jet::DatabasePtr slot;
    kelst::CreateHeaderDatabase(1, f, slot);
    slot.reset();
    {
        auto db = jet::OpenDatabase(f);
        auto head = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        head->AddNew();
        head->SetValue(QStringLiteral("頁番号"), 1.0);
        head->Update();
        auto rs = db->OpenRecordset(QStringLiteral("サブテーブル１"), jet::dbOpenTable);
        for (const auto& [line, n, block] : {std::tuple{1.0, 101.0, "東部"}, std::tuple{2.0, 0.0, "東部"},
                                             std::tuple{3.0, 102.0, "西部"}, std::tuple{4.0, 103.0, "東部 "}}) {
            rs->AddNew();
            rs->SetValue(QStringLiteral("行番号"), line);
            rs->SetValue(QStringLiteral("市区町村№"), n);
            rs->SetValue(QStringLiteral("市区町村"), QStringLiteral("市%1").arg(n));
            rs->SetValue(QStringLiteral("分科会"), QString::fromUtf8(block));
            rs->Update();
        }
        auto blocks = db->OpenRecordset(QStringLiteral("サブテーブル２"), jet::dbOpenTable);
        for (const auto& [line, name] : {std::pair{1.0, "東部"}, std::pair{2.0, " "}, std::pair{3.0, "西部"}}) {
            blocks->AddNew();
            blocks->SetValue(QStringLiteral("行番号"), line);
            blocks->SetValue(QStringLiteral("分科会"), QString::fromUtf8(name));
            blocks->Update();
        }
    }
    window->load_kl_01();
    ASSERT_EQ(window->vaSpread1->MaxRows(), 3);  // the line without a number leaves no gap
    EXPECT_EQ(window->Combo1->count(), 2);
    window->vaSpread1->SetText(1, 2, vb::Variant(QStringLiteral("1")));
    window->Combo1->setCurrentIndex(0);
    QStringList marks;
    for (int r = 1; r <= 3; ++r) marks << CellText(*window->vaSpread1, 1, r);
    EXPECT_EQ(marks, (QStringList{"1", "0", "1"}));
    window->Combo1->setEditText(QStringLiteral("北部"));
    marks.clear();
    for (int r = 1; r <= 3; ++r) marks << CellText(*window->vaSpread1, 1, r);
    EXPECT_EQ(marks, (QStringList{"0", "0", "0"}));
}

}  // namespace

}  // namespace kl_opt1_test
