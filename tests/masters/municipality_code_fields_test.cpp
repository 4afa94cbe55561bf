// Every window with a municipality code field, driven as the user drives it: a code
// typed into the field and left by Tab, Enter or a click on another control shows the
// master's name at once; a code the master does not hold is said at once and nothing
// is read for it; 呼出 reads the municipality the fields name, with the master's name.

#include "master_fixtures.h"

#include "data_file_fixture.h"
#include "key_events.h"

#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "csvio/FrmCsvExp.h"
#include "csvio/FrmCsvImp.h"
#include "groups/kl_08.h"
#include "kit/field_guard.h"
#include "masters/code_pair.h"
#include "memoprice/kl_03.h"
#include "neighbour/kl_opt1.h"
#include "neighbour/kl_opt3.h"
#include "platform/controls/number_field.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/message.h"
#include "ranking/kl_06.h"
#include "ranking/kl_10.h"
#include "trend/kl_04.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace municipality_code_fields_test {

namespace {

// One window as the table drives it.
struct Window {
    QWidget* window = nullptr;
    QWidget* number = nullptr;     // the code field
    QLineEdit* name = nullptr;     // the name beside it
    QWidget* elsewhere = nullptr;  // a control a click moves the focus to
    std::function<void()> call;    // 呼出 (or the run), as its button gives it
    // The name the last 呼出 read the municipality by; "" when it read nothing.
    std::function<QString()> readName;
    bool enterCalls = false;  // Enter in the field is 呼出 itself
};

// The name a "…の標準宅地調書は存在しません！" names in the last prompt.
QString NameInMissingSitesPrompt()
{
    static const QRegularExpression missing(QStringLiteral("^(.*)の標準宅地調書は存在しません！$"));
    static const QRegularExpression exported(QStringLiteral("^\\d+ (.*) の標準宅地調書が存在しませんでした。$"));
    const auto prompts = ui::script::prompts();
    for (auto it = prompts.rbegin(); it != prompts.rend(); ++it) {
        if (const auto m = missing.match(*it); m.hasMatch()) return m.captured(1);
        if (const auto m = exported.match(*it); m.hasMatch()) return m.captured(1);
    }
    return QString();
}

class MunicipalityCodeFieldsTest : public testsupport::DataFileTest {
protected:
    void SetUp() override
    {
        DataFileTest::SetUp();
        useCodeFolder();
        kelst::State().CurrentPrefectureCode = 40;
        masterfixtures::MakeCodeMaster(kelst::State().CodeFolder + QStringLiteral("/code_340.MDB"), 3,
                                       {{1, 203, QStringLiteral("久留米市")},
                                        {2, 216, QStringLiteral("小郡市")},
                                        {3, 383, QStringLiteral("東牟婁郡那智勝浦町")}});
        masterfixtures::MakeCodeMaster(kelst::State().CodeFolder + QStringLiteral("/code_002.MDB"), 2,
                                       {{1, 40, QStringLiteral("福岡県")}});
        makeTitle();
        ui::script::reset();
    }
    // The municipality remembered from the last time (a window writes the one it
    // shows when it closes).
    void remember(const QString& number, const QString& name) const
    {
        const QString ini = kelst::SettingsFilePath(folder());
        ZkGlobal::WriteIniString(QStringLiteral("SikuNo"), QStringLiteral("Path"), ini, number);
        ZkGlobal::WriteIniString(QStringLiteral("SikuMei"), QStringLiteral("Path"), ini, name);
        for (const char* section : {"FrmCsvExp", "FrmCsvImp"}) {
            ZkGlobal::WriteIniString(QString::fromUtf8(section), QStringLiteral("ShiIdx"), ini, QStringLiteral("0"));
            ZkGlobal::WriteIniString(QString::fromUtf8(section), QStringLiteral("ShiNo"), ini, number);
        }
    }
    void TearDown() override
    {
        for (QPointer<QWidget>& w : opened_)
            if (w) {
                w->setAttribute(Qt::WA_DeleteOnClose, false);
                delete w;
            }
        DataFileTest::TearDown();
    }

    void makeTitle()
    {
        jet::DatabasePtr slot;
        kelst::CreateHeaderDatabase(1, titleFile(), slot);
        slot.reset();
        auto db = jet::OpenDatabase(titleFile());
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        rs->AddNew();
        rs->SetValue(QStringLiteral("頁番号"), 1.0);
        rs->SetValue(QStringLiteral("価格時点"), QStringLiteral("令和"));
        rs->SetValue(QStringLiteral("価格年"), 9.0);
        rs->SetValue(QStringLiteral("県コード№"), 40.0);
        rs->SetValue(QStringLiteral("県コード"), QStringLiteral("福岡県"));
        rs->Update();
    }

    template <class W>
    W* keep(W* w)
    {
        opened_.emplace_back(w);
        return w;
    }

    // A window whose code field is ImNumber1[0] with the name in ImText1[0] beside
    // it, whose 呼出 is CSCmdBtn1[0] and which Enter in the field calls; `prepare`
    // sets up what its run needs once it has shown its data.
    template <class W>
    Window openCalling(const std::function<QWidget*(W*)>& elsewhere, const std::function<QString(W*)>& readName,
                       const std::function<void(W*)>& prepare = {})
    {
        auto* w = keep(new W);
        w->Disp();
        if (prepare) prepare(w);
        return {w,
                w->ImNumber1[0],
                w->ImText1[0],
                elsewhere(w),
                [w] { w->CSCmdBtn1[0]->click(); },
                [w, readName] { return readName(w); },
                true};
    }

    // The windows of the table, each opened as its menu opens it, with 203 久留米市
    // remembered unless the test remembered another.
    Window open(const std::string& which, bool remembered203 = true)
    {
        if (remembered203) remember(QStringLiteral("203"), QStringLiteral("久留米市"));
        Window t;
        const auto grid1 = [](auto* w) -> QWidget* { return w->vaSpread1->viewport(); };
        const auto grid2 = [](auto* w) -> QWidget* { return w->vaSpread2->viewport(); };
        const auto missingSites = [](QWidget*) { return NameInMissingSitesPrompt(); };
        if (which == "kl_04") {
            t = openCalling<kl_04>(grid1, [](kl_04* w) { return w->CorrectionRateKey.name; });
        } else if (which == "kl_03") {
            t = openCalling<kl_03>(grid1, [](kl_03* w) { return w->MemoSiteKey().name; });
        } else if (which == "kl_06") {
            t = openCalling<kl_06>(grid1, missingSites);
        } else if (which == "kl_10") {
            // kl_10 lists the sites of the use classes ticked: one is.
            t = openCalling<kl_10>(grid1, missingSites, [](kl_10* w) {
                w->vaSpread3->SetMaxCols(std::max(1, w->vaSpread3->MaxCols()));
                w->vaSpread3->SetText(1, 2, vb::Variant(QStringLiteral("住宅")));
                w->vaSpread3->SetText(1, 1, vb::Variant(QStringLiteral("1")));
            });
        } else if (which == "kl_08") {
            t = openCalling<kl_08>(grid1, missingSites);
        } else if (which == "kl_opt1") {
            t = openCalling<kl_opt1>(grid2, [](QWidget*) { return Opt1Municipality().name; });
        } else if (which == "kl_opt3") {
            t = openCalling<kl_opt3>(grid2, missingSites);
        } else if (which == "FrmCsvExp") {
            auto* w = keep(new FrmCsvExp);
            w->Disp();
            w->ImTxt[0]->setText(path(QStringLiteral("out")));
            t = {w,
                 w->ImNumber1[1],
                 w->ImText1[1],
                 w->Spd[0]->viewport(),
                 [w] { w->ExportMunicipalities(); },
                 NameInMissingSitesPrompt,
                 false};
        } else if (which == "FrmCsvImp") {
            auto* w = keep(new FrmCsvImp);
            w->Disp();
            const QString csv = path(QStringLiteral("in.csv"));
            testsupport::writeBytes(csv, QByteArray("A,1\r\n"));
            w->imTxt[0]->setText(csv);
            // The run keys its sites by the master's name of the number: past the code
            // check it stops at the mapping, which names no site number yet; the name
            // it passed with is the one shown.
            t = {w,
                 w->ImNumber1[1],
                 w->ImText1[1],
                 w->Spd[0]->viewport(),
                 [w] { w->Cmd[6]->click(); },
                 [w] {
                     const auto p = ui::script::prompts();
                     return !p.empty() && p.back() == QStringLiteral("必須項目が設定されていません。")
                                ? w->ImText1[1]->text()
                                : QString();
                 },
                 false};
        }
        t.window->activateWindow();
        QApplication::setActiveWindow(t.window);
        QCoreApplication::processEvents();
        return t;
    }

    static void typeCode(const Window& t, int code)
    {
        t.number->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget() == t.number || t.number->isAncestorOf(QApplication::focusWidget()), true);
        QWidget* keys = QApplication::focusWidget();
        if (auto* spin = qobject_cast<QSpinBox*>(t.number)) spin->clear();
        else if (auto* field = qobject_cast<QLineEdit*>(t.number)) field->clear();
        for (QChar d : QString::number(code)) testsupport::key(keys, Qt::Key_0 + d.digitValue(), QString(d));
    }

    static void leave(const Window& t, const std::string& how)
    {
        QWidget* keys = QApplication::focusWidget();
        if (how == "Tab") testsupport::key(keys, Qt::Key_Tab);
        else if (how == "Enter") testsupport::key(keys, Qt::Key_Return, QStringLiteral("\r"));
        else testsupport::click(t.elsewhere);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    std::vector<QPointer<QWidget>> opened_;
};

const char* const kWindows[] = {"kl_03",   "kl_04",   "kl_06",     "kl_10",    "kl_08",
                                "kl_opt1", "kl_opt3", "FrmCsvExp", "FrmCsvImp"};
const char* const kLeaves[] = {"Tab", "Enter", "click"};

TEST_F(MunicipalityCodeFieldsTest, ALeftCodeShowsTheMastersNameAndIsWhat呼出Reads)
{
    for (const char* which : kWindows) {
        for (const char* how : kLeaves) {
            SCOPED_TRACE(testing::Message() << which << " left by " << how);
            ui::script::reset();
            Window t = open(which);
            // The remembered pair, checked against the master, shows as it was.
            ASSERT_EQ(t.name->text(), QStringLiteral("久留米市"));
            typeCode(t, 216);
            leave(t, how);
            EXPECT_EQ(t.name->text(), QStringLiteral("小郡市"));
            EXPECT_NE(QApplication::focusWidget(), t.number);
            ui::script::reset();
            t.call();
            EXPECT_EQ(t.readName(), QStringLiteral("小郡市"));
            for (const QString& p : ui::script::prompts())
                EXPECT_FALSE(p.contains(QStringLiteral("久留米市"))) << p.toStdString();
            t.window->close();
        }
    }
}

TEST_F(MunicipalityCodeFieldsTest, AnUnknownCodeIsSaidAtOnceAndNothingIsReadForIt)
{
    const QString unknown = kl_mst::UnknownCodeText(kl_mst::CodeKind::Municipality, 999);
    for (const char* which : kWindows) {
        for (const char* how : kLeaves) {
            SCOPED_TRACE(testing::Message() << which << " left by " << how);
            ui::script::reset();
            Window t = open(which);
            typeCode(t, 999);
            leave(t, how);
            EXPECT_EQ(ui::script::prompts(), std::vector<QString>{unknown});
            EXPECT_EQ(t.name->text(), QString());
            // Back in the field, to put the code right.
            EXPECT_TRUE(QApplication::focusWidget() == t.number || t.number->isAncestorOf(QApplication::focusWidget()));
            // The run right after says the field's own box once more and reads nothing.
            ui::script::reset();
            t.call();
            EXPECT_EQ(ui::script::prompts(), std::vector<QString>{unknown});
            EXPECT_EQ(t.readName(), QString());
            t.window->close();
        }
    }
}

TEST_F(MunicipalityCodeFieldsTest, ACodeTypedAndTheButtonClickedAtOnceIsTakenFirst)
{
    for (const char* which : kWindows) {
        SCOPED_TRACE(which);
        ui::script::reset();
        Window t = open(which);
        typeCode(t, 383);
        // The button takes no focus: the field is never left.
        t.call();
        EXPECT_EQ(t.name->text(), QStringLiteral("東牟婁郡那智勝浦町"));
        EXPECT_EQ(t.readName(), QStringLiteral("東牟婁郡那智勝浦町"));
        t.window->close();
    }
}

TEST_F(MunicipalityCodeFieldsTest, ANameThatIsNotTheMastersIsRefusedAndARememberedOneIsPutRightOrStands)
{
    // A name typed over the master's: nothing is read under it.
    for (const char* which : kWindows) {
        SCOPED_TRACE(which);
        ui::script::reset();
        Window t = open(which);
        t.name->setText(QStringLiteral("八女市"));
        t.call();
        EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral(
                                             "市区町村コード「203」と名称「八女市」が市区町村マスタと一致しません"
                                             "（市区町村マスタの名称は「久留米市」）。")});
        t.window->close();
    }
    // A remembered pair the master does not give: the master's name is shown.
    for (const char* which : {"kl_03", "kl_04", "kl_06", "kl_10", "kl_08", "kl_opt1", "kl_opt3"}) {
        SCOPED_TRACE(which);
        ui::script::reset();
        remember(QStringLiteral("216"), QStringLiteral("久留米市"));
        Window t = open(which, false);
        EXPECT_EQ(t.name->text(), QStringLiteral("小郡市"));
        EXPECT_TRUE(ui::script::prompts().empty());
        t.window->close();
    }
    // A remembered code the master no longer holds stands as remembered: nothing is said
    // when the window opens, and the field holds nothing.
    for (const char* which :
         {"kl_03", "kl_04", "kl_06", "kl_10", "kl_08", "kl_opt1", "kl_opt3", "FrmCsvExp", "FrmCsvImp"}) {
        SCOPED_TRACE(which);
        ui::script::reset();
        remember(QStringLiteral("998"), QStringLiteral("久留米市"));
        Window t = open(which, false);
        EXPECT_TRUE(ui::script::prompts().empty());
        EXPECT_FALSE(kelst::AnyFieldHolding(t.window));
        t.window->close();
    }
}

}  // namespace

}  // namespace municipality_code_fields_test
