// Every code field of the program, found by the test itself. Each window the program
// opens by name (the window registry) is opened over one data set, and so is each
// dialog those windows show; in each, every code field (kl_mst::CodeField) and grid
// code column (kl_mst::CodeColumn) is driven as the user drives it: a known code, a
// code its master does not hold and a name that is not the code's, left by Tab, by
// Enter, by a click elsewhere (for a grid, also from the cell's open editor to a control
// outside it) and followed by a command; the wheel turned over a field steps nothing,
// and a code pasted into a grid's selected cell (Ctrl+V) is taken as a typed one. The
// name shown, the box said and the files (unchanged byte for byte where nothing may be
// written) are checked.
//
// Fields are also looked for without asking the code field: a number control whose
// label speaks of a code, a municipality, a prefecture, an appraiser, an era or a block,
// a number beside the name its master gives it, and a grid column headed so. Each such
// control that is not a code field (or in the list of fields left out of the rule, with
// the reason) fails: a window that takes a code some other way fails here.
//
// The table of every window and field found is printed.
//
// Every button shown on the way is looked at too (leaving_buttons.h): one that says it
// leaves its window must be declared as leaving where it is made.

#include "code_fields_data.h"
#include "code_fields_drive.h"
#include "code_fields_fixture.h"
#include "leaving_buttons.h"
#include "municipality_key_windows.h"

#include "key_events.h"

#include "common/runtime_state.h"
#include "kit/work_windows.h"
#include "map/FrmMapDisp.h"
#include "memoprice/kl_03.h"
#include "memoprice/review_rows.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"
#include "program_windows.h"
#include "records/sheet_request.h"
#include "shell/MduFtpVer.h"

#include "../map/recording_page.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <set>

namespace code_fields_test {

namespace {

using codefields::Explorer;

// Windows whose Open takes arguments a default does not make sensible: the sample a
// caller passes. Every other window opens with its arguments' defaults.
const std::map<QString, std::function<void()>>& SampleOpens()
{
    static const std::map<QString, std::function<void()>> opens = {
        {QStringLiteral("kl_02_IK"),
         [] { app::OpenWorkWindow(QStringLiteral("kl_02_IK"), 203.0, QStringLiteral("久留米市")); }},
        {QStringLiteral("kl_02_Hyo"),
         [] { app::OpenWorkWindow(QStringLiteral("kl_02_Hyo"), 203.0, QStringLiteral("久留米市")); }},
        {QStringLiteral("kl_prn_02"),
         [] {
             records::SheetRequest request;
             request.site = kelst::SiteKey{203.0, QStringLiteral("久留米市"), QStringLiteral("1"), 1.0, 0.0};
             app::OpenWorkWindow(QStringLiteral("kl_prn_02"), request);
         }},
        {QStringLiteral("kl_03_san"),
         [] {
             memoprice::ReviewSite site;
             site.municipalityNumber = 203;
             site.municipality = QStringLiteral("久留米市");
             site.siteNumber = QStringLiteral("1");
             site.siteNumber1 = 1;
             app::OpenWorkWindow(QStringLiteral("kl_03_san"), site);
         }},
        {QStringLiteral("kl_mst1"), [] { app::OpenWorkWindow(QStringLiteral("kl_mst1"), 1); }},
        // The bulk list of the site window: opened over that window.
        {QStringLiteral("kl_02_0"),
         [] {
             app::OpenWorkWindow(QStringLiteral("kl_02"));
             app::OpenWorkWindow(QStringLiteral("kl_02_0"), 0);
         }},
        // The memo-price print dialog of the memo-price window: opened over that window.
        {QStringLiteral("kl_prn_03_2"),
         [] {
             const QWidgetList before = QApplication::topLevelWidgets();
             app::OpenWorkWindow(QStringLiteral("kl_03"), QString(), 0, 0);
             QPointer<kl_03> memo;
             for (QWidget* w : QApplication::topLevelWidgets())
                 if (auto* k = qobject_cast<kl_03*>(w); k && !before.contains(w)) memo = k;
             app::OpenWorkWindow(QStringLiteral("kl_prn_03_2"), memo);
         }},
    };
    return opens;
}

// The launchers of pages in the browser: registered as windows, they show none of
// their own.
bool ShowsNoWindow(const QString& name)
{
    return name == QStringLiteral("MduZkValos") || name == QStringLiteral("mduPointMap");
}

// Fields that take a number a master does not name on purpose, or that look like code
// fields and are not: each with why.
std::vector<codefields::LeftOut> LeftOutFields()
{
    return {
        // The code master's own maintenance: the codes typed there are the master's
        // codes being made, not codes to look up in it.
        {"kl_code1", "vaSpread2 列1", "the grid of the code master being edited: its codes are the master's own"},
        // The conversion window reads the data of a municipality by the number it was
        // stored under: one renamed or merged away since is still listed and converted.
        {"Kl_Rename", "ImNumber1_16", "the list's municipality: read by its stored number, named from the data file"},
        {"Kl_Rename", "ImNumber1_17", "municipality ①, the conversion's source: read by its stored number"},
    };
}

// Municipality fields that are no key of stored rows: the number typed there is a new
// value to write, which must be the master's.
std::vector<codefields::LeftOut> NoKeyFields()
{
    return {
        {"Kl_Rename", "ImNumber1_0", "the new municipality of the sites converted"},
        {"Kl_Rename", "ImNumber1_7", "the new municipality of the list's new values"},
        {"Kl_Rename", "ImNumber1_18", "municipality ②, the conversion's target"},
    };
}

// Code columns that show no pair stored before the master renamed or dropped its code,
// each with why.
std::vector<codefields::LeftOut> StoredPairsNotDriven()
{
    // The bulk registration of new sites loads no stored row: its rows are only what the
    // user enters, picked from closed lists of the masters' items.
    const char* why =
        "a registration grid of new sites: it loads no stored row, and its closed lists offer only the "
        "master's items";
    return {{"kl_02_IK", "Spd 列8", why}, {"kl_02_IK", "Spd 列9", why}};
}

// Dialogs only another window shows, reached through the owner's command.
std::vector<codefields::NestedDialog> NestedDialogs() { return {}; }

// Every window the program opens by name, each through the explorer.
void OpenEveryWindow(Explorer& explorer)
{
    const QStringList names = app::RegisteredWorkWindows();
    ASSERT_GE(names.size(), 40);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const auto sample = SampleOpens().find(name);
        explorer.Open(
            name,
            [&] {
                if (sample != SampleOpens().end()) {
                    sample->second();
                    return true;
                }
                return app::OpenWorkWindowWithDefaults(name);
            },
            ShowsNoWindow(name));
    }
}

class CodeFieldsTest : public codefields::WindowsTest {};

TEST_F(CodeFieldsTest, EveryCodeFieldOfEveryWindowTakesOnlyCodesItsMasterHolds)
{
    if (HasFatalFailure()) return;
    Explorer explorer(appFolder(), LeftOutFields(), NestedDialogs());
    const leavingbuttons::Watch buttons;
    OpenEveryWindow(explorer);
    if (HasFatalFailure()) return;
    explorer.CheckNestedDialogs();

    std::cout << explorer.Table().toStdString() << std::flush;
    for (const QString& fault : explorer.Faults()) ADD_FAILURE() << fault.toStdString();

    // The windows' own buttons were seen, the leaving ones among them, and each of those
    // is declared.
    EXPECT_GE(buttons.Seen().size(), 40u);
    EXPECT_GE(buttons.Leaving().size(), 5u);
    for (const QString& button : buttons.Undeclared())
        ADD_FAILURE() << "a leaving button not declared where it is made (kelst::LeavingButton): "
                      << button.toStdString();
}

// Every window over records whose pairs the masters renamed or dropped since they were
// stored: with nothing typed, the settle every save, step, clear and close asks first
// lets them by as they are shown, the window closes, and nothing is said of them.
TEST_F(CodeFieldsTest, EveryStoredPairTheMastersNoLongerGiveStandsAsStored)
{
    if (HasFatalFailure()) return;
    Explorer explorer(appFolder(), LeftOutFields(), NestedDialogs());
    explorer.WalkStoredPairs(StoredPairsNotDriven());
    OpenEveryWindow(explorer);
    explorer.CheckStoredNotDriven();
    for (const QString& fault : explorer.Faults()) ADD_FAILURE() << fault.toStdString();
}

// Every municipality field of every window over a data file holding the rows of a
// municipality the master dropped since: the number typed is taken with the name its rows
// carry, nothing said, and nothing the window does is stopped by it.
TEST_F(CodeFieldsTest, EveryMunicipalityKeyTakesANumberTheMasterDroppedWhoseRowsAreStored)
{
    if (HasFatalFailure()) return;
    codefieldsdata::StoreMergedAway();
    Explorer explorer(appFolder(), LeftOutFields(), NestedDialogs());
    explorer.WalkStoredKeys(codefieldsdata::kMergedAway.code, QString::fromUtf16(codefieldsdata::kMergedAway.name),
                            NoKeyFields());
    OpenEveryWindow(explorer);
    // The windows found with a municipality key (a window another opened is named last).
    std::set<QString> found;
    for (const Explorer::Row& row : explorer.Rows())
        if (row.how.startsWith(QStringLiteral("key:"))) found.insert(row.window.split(QStringLiteral(" › ")).last());
    for (const QString& fault : explorer.Faults()) ADD_FAILURE() << fault.toStdString();
    // Each is held to the rule of the rows it shows: driven by the key test, or named as
    // saving none, with why; and each window so named is one the registry opens whose key
    // the walk found and drove.
    std::set<QString> listed;
    for (const QString& name : municipalitykeys::WindowsSavingRows()) listed.insert(name);
    for (const auto& [name, why] : municipalitykeys::WindowsSavingNoRows()) listed.insert(name);
    for (const QString& name : found)
        EXPECT_TRUE(listed.count(name))
            << name.toStdString() << ": a municipality key the key test does not drive (municipality_key_windows.h)";
    for (const QString& name : listed)
        EXPECT_TRUE(found.count(name)) << name.toStdString() << ": listed, but no municipality key was found in it";
}

// Every window whose grid with a code column is filled again when the user calls up
// another record through one of its code fields: a row the user changed, then another
// record whose row there holds a pair stored before the master renamed it, something else
// in that row changed: the window closes with its save, nothing said of the pair, and
// writes it as stored.
TEST_F(CodeFieldsTest, EveryGridFilledAgainForgetsWhatTheUserChangedInItsRows)
{
    if (HasFatalFailure()) return;
    Explorer explorer(appFolder(), LeftOutFields(), NestedDialogs());
    explorer.WalkRefills();
    OpenEveryWindow(explorer);
    const QString table = explorer.Table();
    // The boundary list is one of them (its partner column, called up by its municipality).
    bool boundaryRefilled = false;
    for (const Explorer::Row& row : explorer.Rows())
        boundaryRefilled |=
            row.window == QStringLiteral("kl_Ken_03") && row.how.startsWith(QStringLiteral("filled again"));
    EXPECT_TRUE(boundaryRefilled) << table.toStdString();
    for (const QString& fault : explorer.Faults()) ADD_FAILURE() << fault.toStdString();
}

}  // namespace

}  // namespace code_fields_test
