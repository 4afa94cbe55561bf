// Every window that writes, over files that cannot be written. Each window the program
// opens by name (the window registry) is opened in a main frame over the code-field
// test's data set, something in it is changed as a user changes it (the window's own
// edit where it has one, UserEdits: a call-up, a field, a cell, a mark, a command;
// else a text field typed into, else a grid cell) and saved by its own save command,
// then the window is left by its 戻る. The files that changed are the files it writes;
// a window that writes none says why (WritesNothing). The same is done again with
// those files damaged past repair and with them read-only (the system refusing to open
// them for writing): the save must say the real cause, again at a second save; the
// window must be left, and the program ended, after the questions (every one answered
// はい, as the user who wants out answers them), with nothing written and nothing left
// beside the files. Left with nothing changed, a window writes nothing and asks nothing,
// over its files writable and read-only.
//
// The table of every window with what the user saw is printed.

#include "code_fields_data.h"
#include "code_fields_files.h"
#include "code_fields_fixture.h"
#include "program_end.h"

#include "grid_cells.h"
#include "key_events.h"
#include "leaving_buttons.h"

#include "common/master_file_names.h"
#include "common/runtime_state.h"
#include "kit/field_guard.h"
#include "kit/work_windows.h"
#include "map/FrmMapDisp.h"
#include "masters/code_field.h"
#include "masters/kl_bun.h"
#include "memoprice/kl_03.h"
#include "memoprice/review_rows.h"
#include "platform/controls/text_field.h"
#include "platform/grid/spread_grid.h"
#include "platform/jet/open_observer.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"
#include "program_windows.h"
#include "records/sheet_request.h"
#include "shell/MDI.h"
#include "shell/MduFtpVer.h"
#include "sites/kl_02.h"
#include "sites/site_record.h"

#include "../map/recording_page.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace unwritable_files_test {

namespace {

enum class Condition { Sound, Damaged, ReadOnly };

const char* NameOf(Condition c)
{
    switch (c) {
    case Condition::Sound: return "sound";
    case Condition::Damaged: return "damaged";
    case Condition::ReadOnly: return "read-only";
    }
    return "";
}

// The site window over its first site, as the user calls it up by its key.
void OpenSiteWindow()
{
    app::OpenWorkWindow(QStringLiteral("kl_02"));
    kl_02* w = kl_02::Loaded();
    if (!w) return;
    kelst::SiteKey key;
    key.MunicipalityNo = 203;
    key.Municipality = QStringLiteral("久留米市");
    key.SiteNumber = QStringLiteral("1");
    key.SiteNumber1 = 1;
    w->SetKeyFields(key);
    kelst::LoadSiteRecord();
}

// Windows whose Open takes arguments a default does not make sensible: the sample a
// caller passes (as the code-field test opens them).
const std::map<QString, std::function<void()>>& SampleOpens()
{
    static const std::map<QString, std::function<void()>> opens = {
        {QStringLiteral("kl_02_IK"),
         [] { app::OpenWorkWindow(QStringLiteral("kl_02_IK"), 203.0, QStringLiteral("久留米市")); }},
        {QStringLiteral("kl_02_Hyo"),
         [] { app::OpenWorkWindow(QStringLiteral("kl_02_Hyo"), 203.0, QStringLiteral("久留米市")); }},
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
        // The sentences of the site record's first sentence field, as its 文章 button opens them.
        {QStringLiteral("kl_bun"),
         [] {
             SentencePick pick;
             pick.MasterName = kelst::SentenceMasterName(1);
             pick.MaxLength = 160;
             pick.FieldWidth = 6000;
             pick.FieldHeight = 1500;
             app::OpenWorkWindow(QStringLiteral("kl_bun"), pick);
         }},
        // The record sheet of the first site, as the site window asks for it.
        {QStringLiteral("kl_prn_02"),
         [] {
             records::SheetRequest request;
             request.site.MunicipalityNo = 203;
             request.site.Municipality = QStringLiteral("久留米市");
             request.site.SiteNumber = QStringLiteral("1");
             request.site.SiteNumber1 = 1;
             request.layout = records::kLayoutH23;
             app::OpenWorkWindow(QStringLiteral("kl_prn_02"), request);
         }},
        {QStringLiteral("kl_02"), OpenSiteWindow},
        // The list of the site window's municipality, as its 抽出 opens it.
        {QStringLiteral("kl_02_0"),
         [] {
             OpenSiteWindow();
             app::OpenWorkWindow(QStringLiteral("kl_02_0"), -1);
         }},
    };
    return opens;
}

// The windows that show no window of their own, and the ones that cannot be walked here.
bool Skipped(const QString& name)
{
    return name == QStringLiteral("MduZkValos") || name == QStringLiteral("mduPointMap") ||
           // the main menu and the data-file list are the frame's own; they hold nothing to save
           name == QStringLiteral("kl_main") || name == QStringLiteral("kl_file");
}

// What the user saw in one step: the boxes' first lines.
QString Said(const std::vector<QString>& prompts)
{
    QStringList lines;
    for (const QString& p : prompts) {
        QString line = p.section(QStringLiteral("\r\n"), 0, 0);
        const int number = p.indexOf(QStringLiteral("ｴﾗｰ番号："));
        if (number >= 0) line += QStringLiteral(" ") + p.mid(number, 13).simplified();
        if (p.contains(QStringLiteral("読み取り専用"))) line += QStringLiteral(" (読み取り専用)");
        lines << (line.size() > 60 ? line.left(60) + QStringLiteral("…") : line);
    }
    return lines.isEmpty() ? QStringLiteral("nothing") : lines.join(QStringLiteral(" / "));
}

// The user says はい to every box from now on (an OK box takes one too).
void YesToAll()
{
    ui::script::reset();
    for (int i = 0; i < 40; ++i) ui::script::answer(ui::vbYes);
}

// Runs the command of the window named so (a tool of its bars, else a button); false
// when it has none it could run.
bool RunNamed(QWidget* window, const QString& name)
{
    for (QAction* a : window->findChildren<QAction*>())
        if (a->objectName() == name && a->isEnabled()) {
            a->trigger();
            return true;
        }
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->objectName() == name && b->isVisible() && b->isEnabled()) {
            testsupport::clickInto(b);
            return true;
        }
    return false;
}

// A command of the window that saves: the one named (save), else a tool or a button
// whose caption says so.
bool RunSave(QWidget* window, const QString& save)
{
    if (!save.isEmpty()) return RunNamed(window, save);
    const auto saves = [](const QString& caption) {
        const QString c = QString(caption).remove(u'&');
        return (c.contains(QStringLiteral("保存")) || c.contains(QStringLiteral("登録"))) &&
               !c.contains(QStringLiteral("名前")) && !c.contains(QStringLiteral("しない")) &&
               !c.contains(QStringLiteral("せず"));
    };
    for (QAction* a : window->findChildren<QAction*>())
        if (a->isEnabled() && saves(a->text()) && !a->menu()) {
            a->trigger();
            return true;
        }
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->isEnabled() && saves(b->text())) {
            b->click();
            return true;
        }
    return false;
}

// Leaves the window as the user does: its 戻る (a tool of its bars, or a button that
// leaves), else its close box.
void Leave(QWidget* window)
{
    for (QAction* a : window->findChildren<QAction*>())
        if ((a->objectName() == u"ID_戻る" || a->objectName() == u"ID_FILE_HOME") && a->isEnabled()) {
            a->trigger();
            return;
        }
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->isEnabled() && kelst::IsLeavingButton(b) &&
            (leavingbuttons::Read(b->text()).trimmed() == u"戻る" ||
             leavingbuttons::Read(b->text()).trimmed() == u"閉じる")) {
            testsupport::clickInto(b);
            return;
        }
    window->close();
}

// Calls up the rows of a municipality as the user does where the window shows a
// municipality's rows by its key: the code typed into its municipality field and Enter.
void CallUpMunicipality(QWidget* window)
{
    for (kelst::FieldGuard* g : kelst::FieldGuards(window)) {
        auto* f = qobject_cast<kl_mst::CodeField*>(g);
        if (!f || f->Kind() != kl_mst::CodeKind::Municipality) continue;
        QWidget* number = f->NumberControl();
        auto* line = qobject_cast<QLineEdit*>(number);
        auto* spin = qobject_cast<QAbstractSpinBox*>(number);
        if ((!line && !spin) || !number->isVisible() || !number->isEnabled() ||
            (line ? line->isReadOnly() : spin->isReadOnly()))
            continue;
        number->setFocus(Qt::MouseFocusReason);
        if (line) line->selectAll();
        else spin->selectAll();
        testsupport::typeDigits(number, QStringLiteral("203"));
        testsupport::key(number, Qt::Key_Return, QStringLiteral("\r"));
        QCoreApplication::processEvents();
        return;
    }
}

// A value other than the one a cell holds (the file the window opens on may hold the
// sound walk's own change).
QString Other(const QString& now) { return now == u"1" ? QStringLiteral("2") : QStringLiteral("1"); }

// ---- the user's edit, window by window -----------------------------------------------

// One step of the user's edit: false when it cannot be taken (its control is not there,
// not shown, or takes nothing); what it changed goes into changed.
using Step = std::function<bool(QWidget* window, QStringList& changed)>;

template <class Control>
Control* Shown(QWidget* window, const char* name)
{
    for (Control* c : window->findChildren<Control*>(QString::fromUtf8(name)))
        if (c->isVisible() && c->isEnabled()) return c;
    return nullptr;
}

// A button of the window clicked (a call-up, a page of its own).
Step Press(const char* button)
{
    return [button](QWidget* window, QStringList&) {
        QAbstractButton* b = Shown<QAbstractButton>(window, button);
        if (!b) return false;
        testsupport::clickInto(b);
        QCoreApplication::processEvents();
        return true;
    };
}

// A command of the window's bars run.
Step Run(const char* tool)
{
    return [tool](QWidget* window, QStringList& changed) {
        if (!RunNamed(window, QString::fromUtf8(tool))) return false;
        QCoreApplication::processEvents();
        changed << QStringLiteral("command ") + QString::fromUtf8(tool);
        return true;
    };
}

// A number typed into a number field in place of what it holds, and Enter.
Step Key(const char* field, const char* digits)
{
    return [field, digits](QWidget* window, QStringList&) {
        auto* number = Shown<QLineEdit>(window, field);
        if (!number || number->isReadOnly()) return false;
        number->setFocus(Qt::MouseFocusReason);
        number->selectAll();
        testsupport::typeDigits(number, QString::fromLatin1(digits));
        testsupport::key(number, Qt::Key_Return, QStringLiteral("\r"));
        QCoreApplication::processEvents();
        return true;
    };
}

// Text typed into a text field (after what it holds).
Step Type(const char* field, const char16_t* text)
{
    return [field, text](QWidget* window, QStringList& changed) {
        auto* t = Shown<controls::TextField>(window, field);
        if (!t || !t->editor()) return false;
        t->editor()->setFocus(Qt::MouseFocusReason);
        t->userType(QString::fromUtf16(text));
        QCoreApplication::processEvents();
        changed << QStringLiteral("text field ") + QString::fromLatin1(field);
        return true;
    };
}

// A cell of a grid given the text, or another value than it holds.
Step Cell(const char* gridName, int col, int row, const char* text = nullptr)
{
    return [gridName, col, row, text](QWidget* window, QStringList& changed) {
        auto* g = Shown<grid::SpreadGrid>(window, gridName);
        if (!g || row > g->MaxRows() || !g->takesInput(col, row) || !g->userMoveTo(col, row) ||
            !g->userEdit(text ? QString::fromUtf8(text) : Other(g->model()->raw(col, row))))
            return false;
        QCoreApplication::processEvents();
        changed << QStringLiteral("grid %1 cell %2,%3").arg(QString::fromLatin1(gridName)).arg(col).arg(row);
        return true;
    };
}

// A cell of a grid the user stands on (the row a command of the window acts on).
Step Choose(const char* gridName, int col, int row)
{
    return [gridName, col, row](QWidget* window, QStringList&) {
        auto* g = Shown<grid::SpreadGrid>(window, gridName);
        if (!g || row > g->MaxRows()) return false;
        g->setFocus(Qt::MouseFocusReason);
        return g->userMoveTo(col, row);
    };
}

// A row of a grid marked for the command (its check cell clicked on, unless the window
// marked it already).
Step Mark(const char* gridName, int col, int row)
{
    return [gridName, col, row](QWidget* window, QStringList& changed) {
        auto* g = Shown<grid::SpreadGrid>(window, gridName);
        if (!g || row > g->MaxRows() || !g->takesInput(col, row)) return false;
        if (g->model()->raw(col, row) != u"1") g->userClickCell(col, row);
        QCoreApplication::processEvents();
        if (g->model()->raw(col, row) != u"1") return false;
        changed << QStringLiteral("mark %1 cell %2,%3").arg(QString::fromLatin1(gridName)).arg(col).arg(row);
        return true;
    };
}

// A check box of the window clicked: its mark turned over.
Step Flip(const char* box)
{
    return [box](QWidget* window, QStringList& changed) {
        QAbstractButton* b = Shown<QAbstractButton>(window, box);
        if (!b || !b->isCheckable()) return false;
        testsupport::clickInto(b);
        QCoreApplication::processEvents();
        changed << QStringLiteral("check %1").arg(QString::fromLatin1(box));
        return true;
    };
}

// A cell of a grid given the value it holds, typed over itself.
Step Same(const char* gridName, int col, int row)
{
    return [gridName, col, row](QWidget* window, QStringList& changed) {
        auto* g = Shown<grid::SpreadGrid>(window, gridName);
        if (!g || row > g->MaxRows() || !g->takesInput(col, row) || !g->userMoveTo(col, row) ||
            !g->userEdit(g->model()->raw(col, row)))
            return false;
        QCoreApplication::processEvents();
        changed << QStringLiteral("grid %1 cell %2,%3").arg(QString::fromLatin1(gridName)).arg(col).arg(row);
        return true;
    };
}

// A row of a list chosen by a double click (a pick that sets the window's code field):
// the first row whose code (column 1) is another than the field holds, or with same,
// the row of the code it holds.
Step Pick(const char* gridName, const char* field, bool same = false)
{
    return [gridName, field, same](QWidget* window, QStringList& changed) {
        auto* g = Shown<grid::SpreadGrid>(window, gridName);
        auto* number = Shown<QAbstractSpinBox>(window, field);
        if (!g || !number) return false;
        const QString held = number->text().trimmed();
        for (int row = 1; row <= g->MaxRows(); ++row) {
            const QString code = g->model()->raw(1, row).trimmed();
            if (code.isEmpty() || (code.toInt() == held.toInt()) != same) continue;
            g->userMoveTo(1, row);
            testsupport::doubleClickCell(*g, 1, row);
            QCoreApplication::processEvents();
            changed << QStringLiteral("pick %1 row %2").arg(QString::fromLatin1(gridName)).arg(row);
            return true;
        }
        return false;
    };
}

// The edit a user makes in a window where the first free field or cell is not one, or
// needs a call-up or a choice first, with the command that writes it (by name; none:
// the window's own, found by its caption).
struct UserEdit {
    std::vector<Step> steps;
    const char* save = nullptr;
    // The answers to the save's first boxes where はい is none of their buttons.
    std::vector<int> saveAnswers = {};
    // The same values given again as they are held (none: not walked so here).
    std::vector<Step> again = {};
};

const std::map<QString, UserEdit>& UserEdits()
{
    static const std::map<QString, UserEdit> edits = {
        // The default prefecture chosen from the list of prefectures.
        {QStringLiteral("SET_001"),
         {{Pick("vaSpread2", "ImNumber1_0")}, nullptr, {}, {Pick("vaSpread2", "ImNumber1_0", true)}}},
        // The review list: its first cells (the kind) take only their list's words; a
        // price typed.
        {QStringLiteral("kl_03_san"), {{Cell("vaSpread1", 10, 1)}, nullptr, {}, {Same("vaSpread1", 10, 1)}}},
        // The ranking tables: their grids take only their lists' words or are filled by
        // commands; a choice of which sites to rank turned over (and, given again,
        // turned back).
        {QStringLiteral("kl_05"), {{Flip("Check1_0")}, nullptr, {}, {Flip("Check1_0"), Flip("Check1_0")}}},
        {QStringLiteral("kl_07"), {{Flip("Check1_0")}, nullptr, {}, {Flip("Check1_0"), Flip("Check1_0")}}},
        {QStringLiteral("kl_072"), {{Flip("Check1_0")}, nullptr, {}, {Flip("Check1_0"), Flip("Check1_0")}}},
        // The site record: the first free field is part of its key.
        {QStringLiteral("kl_02"), {{Type("ImText1_8", u"変更")}}},
        // A site's short name, in the visible columns after the key.
        {QStringLiteral("kl_02_Hyo"), {{Cell("vaSpread1", 19, 1)}}},
        // A new site number on the first free line, registered as the window is left.
        {QStringLiteral("kl_02_IK"), {{Cell("Spd", 2, 1, "90"), Cell("Spd", 3, 1, "9")}}},
        // A site made a standard site of its group.
        {QStringLiteral("kl_08"), {{Choose("vaSpread1", 5, 1), Run("ID_1.基準地に設定")}}},
        // The municipality's pairs called up by 呼出, a pair's remark changed.
        {QStringLiteral("kl_Ken_03"), {{Press("CSCmdBtn1_0"), Cell("vaSpread1", 28, 1)}}},
        // A sentence given a title and registered.
        {QStringLiteral("kl_bun"), {{Type("ImText1_0", u"題"), Type("ImText1_1", u"文章")}, "CSCmdBtn1_3"}},
        // A municipality marked, its sites numbered (整理番号自動割付 on the 設定 page).
        {QStringLiteral("kl_prn_03"), {{Mark("vaSpread1", 1, 1), Press("TabTitle_3")}, "CSCmdBtn1_9", {ui::vbOK}}},
        // The first site of the list marked, its serial number cleared.
        {QStringLiteral("kl_02_0"), {{Mark("vaSpread1", 1, 1)}, "ID_整理番号クリア"}},
        // The municipality's sites listed by 表示, the first given a new number and
        // marked, and converted (変換開始).
        {QStringLiteral("Kl_Rename"),
         {{Key("ImNumber1_16", "203"), Press("CSCmdBtn1_2"), Cell("vaSpread1_1", 5, 1, "90"),
           Mark("vaSpread1_1", 1, 1)},
          "CSCmdBtn1_3"}},
    };
    return edits;
}

// The windows whose user's edits write no data file, each with why (the walk checks
// that they write none).
const std::map<QString, QString>& WritesNothing()
{
    static const std::map<QString, QString> reasons = {
        {QStringLiteral("FrmCsvExp"), QStringLiteral("writes a CSV file and its settings lists (ini files)")},
        {QStringLiteral("FrmCsvImp"),
         QStringLiteral("writes the data files only by an import run from a CSV file; its settings lists are ini "
                        "files")},
        {QStringLiteral("FrmMapDisp"),
         QStringLiteral("opened by name it lists no point; a site's position is written as the map page moves "
                        "its point")},
        {QStringLiteral("FrmMapExp"), QStringLiteral("writes a CSV file and its settings lists (ini files)")},
        {QStringLiteral("FrmValosLogin"), QStringLiteral("keeps the login in the settings (an ini file)")},
        {QStringLiteral("KAN_BAKREST"), QStringLiteral("backs up and restores whole folders (a run, no edit)")},
        {QStringLiteral("KAN_COPY"), QStringLiteral("copies a data file's folder (a run, no edit)")},
        {QStringLiteral("KL_DEL"), QStringLiteral("deletes the marked kinds of files (a run, no edit)")},
        {QStringLiteral("Kl_MakeData"),
         QStringLiteral("reads the data files and writes the upload files into a folder the user chooses")},
        {QStringLiteral("Kl_Upload"), QStringLiteral("reads the data files and sends the upload files")},
        {QStringLiteral("frmDlgFileRemake"), QStringLiteral("makes the chosen databases anew (a run, no edit)")},
        {QStringLiteral("kl_02_Conv"),
         QStringLiteral("replaces a factor's texts across the site records: the data set's records hold none to "
                        "replace")},
        {QStringLiteral("kl_02_rest"),
         QStringLiteral("reads a site-record file the user chooses into the data files (an import run)")},
        {QStringLiteral("kl_06"), QStringLiteral("ranks the records it reads; writes only its settings")},
        {QStringLiteral("kl_09"), QStringLiteral("lists the representative sites it reads; writes only its settings")},
        {QStringLiteral("kl_10"), QStringLiteral("ranks the records it reads; writes only its settings")},
        {QStringLiteral("kl_Ken_01"),
         QStringLiteral("makes the prefecture's summary file anew from the data files (a run; はい replaces the "
                        "file)")},
        {QStringLiteral("kl_Ken_02"),
         QStringLiteral("lists the summary file, which the data set has not (made by kl_Ken_01); its patterns "
                        "are saved from a dialog of its extraction settings")},
        {QStringLiteral("kl_fd"), QStringLiteral("makes or reads exchange files the user chooses (a run, no edit)")},
        {QStringLiteral("kl_fd2"), QStringLiteral("makes or reads exchange files the user chooses (a run, no edit)")},
        {QStringLiteral("kl_fd_2027"),
         QStringLiteral("makes or reads exchange files the user chooses (a run, no edit)")},
        {QStringLiteral("kl_prn_02"), QStringLiteral("prints the site record; writes only its settings")},
        {QStringLiteral("kl_prn_03_2"),
         QStringLiteral("prints the memo-price window's marked sites; writes only its settings")},
    };
    return reasons;
}

// What stands beside the files after the walk: a log or an index a read left.
QStringList LeftBeside(const QStringList& files)
{
    QStringList out;
    for (const QString& f : files)
        for (const char* tail : {"-wal", "-shm", "-journal"})
            if (QFileInfo::exists(f + QLatin1String(tail))) out << QFileInfo(f).fileName() + QLatin1String(tail);
    return out;
}

// The controls and grid columns of a window's code fields: a walk that types or gives
// again a plain value leaves them to the code-field walks.
struct CodeControls {
    std::set<const QWidget*> controls;
    std::set<std::pair<const grid::SpreadGrid*, int>> columns;
};
CodeControls CodeControlsOf(QWidget* window)
{
    CodeControls found;
    for (kelst::FieldGuard* g : kelst::FieldGuards(window)) {
        if (auto* f = qobject_cast<kl_mst::CodeField*>(g)) {
            found.controls.insert(f->NumberControl());
            found.controls.insert(f->NameControl());
        }
        if (auto* c = qobject_cast<kl_mst::CodeColumn*>(g)) {
            found.columns.insert({c->Grid(), c->CodeCol()});
            found.columns.insert({c->Grid(), c->NameCol()});
        }
    }
    return found;
}

// Changes something in the window as a user does: the window's own edit (UserEdits),
// else types into the first free text field, else into a grid cell that takes input
// (not a code column). What was changed.
QString Edit(QWidget* window)
{
    if (const auto own = UserEdits().find(window->objectName()); own != UserEdits().end()) {
        QStringList changed;
        const QPointer<QWidget> alive(window);
        for (const Step& step : own->second.steps)
            if (!alive || !step(window, changed)) return QString();
        return changed.join(QStringLiteral(", "));
    }
    const auto [codeControls, codeColumns] = CodeControlsOf(window);
    for (controls::TextField* t : window->findChildren<controls::TextField*>()) {
        QWidget* editor = t->editor();
        if (!t->isVisible() || !t->isEnabled() || codeControls.count(t) || !editor || !editor->isEnabled()) continue;
        if (auto* line = t->lineEdit(); line && line->isReadOnly()) continue;
        if (auto* plain = t->plainEdit(); plain && plain->isReadOnly()) continue;
        editor->setFocus(Qt::MouseFocusReason);
        t->userType(QStringLiteral("変更"));
        QCoreApplication::processEvents();
        return QStringLiteral("text field ") + t->objectName();
    }
    for (grid::SpreadGrid* g : window->findChildren<grid::SpreadGrid*>()) {
        if (!g->isVisible() || !g->isEnabled()) continue;
        for (int row = 1; row <= std::min(g->MaxRows(), 3); ++row)
            for (int col = 1; col <= g->MaxCols(); ++col) {
                if (codeColumns.count({g, col}) || g->model()->colHidden(col) || !g->takesInput(col, row)) continue;
                if (!g->userMoveTo(col, row) || !g->userEdit(Other(g->model()->raw(col, row)))) continue;
                QCoreApplication::processEvents();
                return QStringLiteral("grid %1 cell %2,%3").arg(g->objectName()).arg(col).arg(row);
            }
    }
    return QString();
}

// Gives the first free text field, else the first grid cell that takes input and holds
// a value (not a code column), the value it holds again, as the user types it over
// itself; a window with an edit of its own gives its own values again (UserEdit::again).
// What was given again; empty when nothing could be.
QString GiveAgain(QWidget* window)
{
    if (const auto own = UserEdits().find(window->objectName()); own != UserEdits().end()) {
        QStringList changed;
        const QPointer<QWidget> alive(window);
        if (own->second.again.empty()) return QString();
        for (const Step& step : own->second.again)
            if (!alive || !step(window, changed)) return QString();
        return QStringLiteral("again: ") + changed.join(QStringLiteral(", "));
    }
    const auto [codeControls, codeColumns] = CodeControlsOf(window);
    for (controls::TextField* t : window->findChildren<controls::TextField*>()) {
        QWidget* editor = t->editor();
        if (!t->isVisible() || !t->isEnabled() || codeControls.count(t) || !editor || !editor->isEnabled()) continue;
        if (auto* line = t->lineEdit(); line && line->isReadOnly()) continue;
        if (auto* plain = t->plainEdit(); plain && plain->isReadOnly()) continue;
        editor->setFocus(Qt::MouseFocusReason);
        QString held;
        if (auto* line = t->lineEdit()) {
            held = line->text();
            line->selectAll();
        } else {
            held = t->plainEdit()->toPlainText();
            t->plainEdit()->selectAll();
        }
        t->userType(held);
        QCoreApplication::processEvents();
        return QStringLiteral("again: text field ") + t->objectName();
    }
    // A cell that holds a value first; else an empty one, left empty.
    for (const bool empty : {false, true})
        for (grid::SpreadGrid* g : window->findChildren<grid::SpreadGrid*>()) {
            if (!g->isVisible() || !g->isEnabled()) continue;
            for (int row = 1; row <= std::min(g->MaxRows(), 3); ++row)
                for (int col = 1; col <= g->MaxCols(); ++col) {
                    const QString held = g->model()->raw(col, row);
                    if (held.isEmpty() != empty || codeColumns.count({g, col}) || g->model()->colHidden(col) ||
                        !g->takesInput(col, row))
                        continue;
                    if (!g->userMoveTo(col, row) || !g->userEdit(held)) continue;
                    QCoreApplication::processEvents();
                    return QStringLiteral("again: grid %1 cell %2,%3").arg(g->objectName()).arg(col).arg(row);
                }
        }
    return QString();
}

struct Outcome {
    QString edited;
    QString save;
    QString secondSave;
    QString leave;
    bool left = false;
    QString end;
    bool ended = false;
    bool modal = false;
    QStringList written;  // the sound run only
    bool causeAtSave = false;
    bool causeAtSecondSave = false;
    bool causeSaid = false;  // anywhere on the way (a load told it)
    bool causeAtLeaving = false;
    bool askedAtLeaving = false;  // whether to go on without saving
    bool causeAtEnd = false;
    bool askedAtEnd = false;
};

class UnwritableFilesTest : public codefields::WindowsTest {
protected:
    // The window the registry opened: the hosted one in front, else a new top-level one.
    static QWidget* OpenedWindow(MDI& frame, const std::set<QWidget*>& before)
    {
        QWidget* current = frame.CurrentWindow();
        if (current && !before.count(current)) return current;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!before.count(w) && w != &frame && w->isVisible() && w->windowType() != Qt::Popup &&
                w->windowType() != Qt::ToolTip)
                return w;
        return nullptr;
    }

    // Whether a box said the cause of the condition for one of the files.
    static bool SaysCause(const std::vector<QString>& prompts, Condition c, const QStringList& files)
    {
        for (const QString& p : prompts) {
            bool names = false;
            for (const QString& f : files) names = names || p.contains(QFileInfo(f).fileName());
            if (!names) continue;
            if (c == Condition::Damaged &&
                (p.contains(QStringLiteral("ｴﾗｰ番号：3343")) || p.contains(QStringLiteral("ｴﾗｰ番号：3049"))))
                return true;
            if (c == Condition::ReadOnly && p.contains(QStringLiteral("読み取り専用"))) return true;
        }
        return false;
    }

    // One walk of the window: open, change, save twice, leave; then open, change and
    // end the program.
    Outcome Walk(const QString& name, Condition c, const QStringList& files)
    {
        Outcome o;
        codefields::Files* afterOpen = nullptr;
        std::vector<QString> all;
        const auto take = [&all] {
            const std::vector<QString> p = ui::script::prompts();
            all.insert(all.end(), p.begin(), p.end());
            return p;
        };
        for (int pass = 0; pass < 2; ++pass) {
            auto* frame = new MDI;
            frame->SetDispCloseMsg(false);
            frame->show();
            std::set<QWidget*> before;
            for (QWidget* w : QApplication::topLevelWidgets()) before.insert(w);
            const bool leaving = pass == 0;
            bool acted = false;
            const auto act = [&](QWidget* w) {
                acted = true;
                QPointer<QWidget> alive(w);
                take();
                YesToAll();
                if (!SampleOpens().count(name)) CallUpMunicipality(w);
                take();
                ui::script::reset();
                // What the window writes of its own as it opens is not the user's save.
                if (leaving) afterOpen = afterOpen_ ? (afterOpen_->Take(), &*afterOpen_) : &afterOpen_.emplace(root_);
                if (act_ == Act::Nothing) {
                    if (leaving) o.edited = QStringLiteral("nothing");
                } else if (act_ == Act::Again) {
                    const QString again = GiveAgain(w);
                    if (leaving) o.edited = again.isEmpty() ? QStringLiteral("not walked") : again;
                } else if (leaving) {
                    o.edited = Edit(w);
                } else {
                    Edit(w);
                }
                // What the edit said (a call-up that read the file) is said on the way.
                take();
                if (leaving && o.edited.isEmpty())
                    o.edited = alive ? QStringLiteral("nothing in ") + QString::fromLatin1(w->metaObject()->className())
                                     : QStringLiteral("nothing: the window closed");
                if (leaving) {
                    const auto own = UserEdits().find(name);
                    const QString save =
                        own != UserEdits().end() && own->second.save ? QString::fromUtf8(own->second.save) : QString();
                    const auto answerSave = [&] {
                        ui::script::reset();
                        if (own != UserEdits().end())
                            for (const int a : own->second.saveAnswers) ui::script::answer(a);
                        for (int i = 0; i < 40; ++i) ui::script::answer(ui::vbYes);
                    };
                    answerSave();
                    if (act_ == Act::Edit) RunSave(w, save);
                    QCoreApplication::processEvents();
                    const std::vector<QString> first = take();
                    o.save = Said(first);
                    o.causeAtSave = SaysCause(first, c, files);
                    answerSave();
                    if (alive && act_ == Act::Edit) RunSave(w, save);
                    QCoreApplication::processEvents();
                    const std::vector<QString> second = take();
                    o.secondSave = Said(second);
                    o.causeAtSecondSave = SaysCause(second, c, files);
                    YesToAll();
                    if (alive) Leave(w);
                    QCoreApplication::processEvents();
                    const std::vector<QString> leave = take();
                    o.leave = Said(leave);
                    o.causeAtLeaving = SaysCause(leave, c, files);
                    o.askedAtLeaving = std::any_of(leave.begin(), leave.end(), [](const QString& p) {
                        return p.contains(QStringLiteral("を保存しないで続けますか？"));
                    });
                    o.left = !alive || !alive->isVisible();
                    for (const QString& f : afterOpen->Changed()) {
                        const QString file = f.section(QStringLiteral(" ("), 0, 0);
                        if (file.endsWith(QStringLiteral(".MDB"), Qt::CaseInsensitive) &&
                            !f.endsWith(QStringLiteral("(removed)")))
                            o.written << QFileInfo(root_ + u'/' + file).absoluteFilePath();
                    }
                }
                ui::script::reset();
            };
            ui::modal::reset();
            ui::modal::drive([&](QWidget& d) {
                o.modal = true;
                act(&d);
            });
            YesToAll();
            const auto sample = SampleOpens().find(name);
            if (sample != SampleOpens().end()) sample->second();
            else app::OpenWorkWindowWithDefaults(name);
            QCoreApplication::processEvents();
            ui::modal::reset();
            if (!acted)
                if (QWidget* w = OpenedWindow(*frame, before)) act(w);
            if (!acted) {
                // The window did not open (what it said on the way is the user's answer):
                // nothing was changed, nothing holds the user.
                const std::vector<QString> said = take();
                if (leaving) {
                    o.edited = QStringLiteral("not opened");
                    o.save = o.secondSave = QStringLiteral("-");
                    o.leave = Said(said);
                    o.left = true;
                }
            }
            if (!leaving) {
                if (o.modal) {
                    // A dialog is left before the program can end: it was, above.
                    o.end = QStringLiteral("(left with its dialog)");
                    o.ended = true;
                } else {
                    YesToAll();
                    o.ended = testsupport::ProgramEndWays().front().end(*frame);
                    QCoreApplication::processEvents();
                    const std::vector<QString> end = take();
                    o.end = Said(end);
                    o.causeAtEnd = SaysCause(end, c, files);
                    o.askedAtEnd = std::any_of(end.begin(), end.end(), [](const QString& p) {
                        return p.contains(QStringLiteral("を保存しないで終了しますか？"));
                    });
                }
            }
            ui::script::reset();
            testsupport::DeleteWindowsLeftSince(before, frame);
        }
        o.causeSaid = SaysCause(all, c, files);
        return o;
    }

    QString root_;
    // The files as the window left them open, kept from one walk to the next.
    std::optional<codefields::Files> afterOpen_;
    // What the walk does in the window: changes something and saves it, or only calls it
    // up and leaves it, or gives values it holds again and leaves it.
    enum class Act { Edit, Nothing, Again };
    Act act_ = Act::Edit;
};

TEST_F(UnwritableFilesTest, EveryWindowThatWritesSaysWhyItCannotSaveAndCanBeLeftAndTheProgramEnded)
{
    if (HasFatalFailure()) return;
    const QString root = appFolder();
    root_ = root;
    const codefields::Files pristine(root);
    const kelst::RuntimeState pristineState = kelst::State();
    const auto putBack = [&] {
        jet::SetFileConditions({});
        pristine.Restore();
        kelst::State() = pristineState;
    };

    QString table = QStringLiteral(
        "| window | files it writes | changed | file | on save | on a second save | on leaving | on the "
        "program's end |\n|---|---|---|---|---|---|---|---|\n");
    QStringList writers;
    for (const QString& name : app::RegisteredWorkWindows()) {
        if (Skipped(name)) continue;
        SCOPED_TRACE(name.toStdString());
        // The sound run: the files the window writes, as it leaves them.
        const Outcome sound = Walk(name, Condition::Sound, {});
        const QStringList written = sound.written;
        std::map<QString, QByteArray> result;
        for (const QString& full : written) result[full] = testsupport::readBytes(full);
        putBack();
        const auto nothing = WritesNothing().find(name);
        // The edit the walk makes in a window of its own reaches a file; a window said to
        // write nothing writes nothing.
        EXPECT_TRUE(!written.isEmpty() || nothing != WritesNothing().end())
            << "no file reached, and no reason why: " << sound.edited.toStdString();
        EXPECT_FALSE(!written.isEmpty() && nothing != WritesNothing().end())
            << "said to write nothing, wrote " << written.join(QStringLiteral(", ")).toStdString();
        if (UserEdits().count(name)) {
            EXPECT_FALSE(written.isEmpty()) << "its edit wrote nothing";
        }
        if (written.isEmpty()) {
            table +=
                QStringLiteral("| %1 | none reached%2 | %3 | | | | | |\n")
                    .arg(name, nothing != WritesNothing().end() ? QStringLiteral(": ") + nothing->second : QString(),
                         sound.edited.isEmpty() ? QStringLiteral("nothing") : sound.edited);
            continue;
        }
        writers << name;
        QStringList shownFiles;
        for (const QString& f : written) shownFiles << QDir(root).relativeFilePath(f);
        for (const Condition c : {Condition::Damaged, Condition::ReadOnly}) {
            SCOPED_TRACE(NameOf(c));
            // A file the sound run made is there before: the user's file in its condition.
            for (const QString& f : written) {
                QDir().mkpath(QFileInfo(f).absolutePath());
                if (!QFileInfo::exists(f)) testsupport::writeBytes(f, result[f]);
                if (c == Condition::Damaged)
                    testsupport::writeBytes(f, QByteArray(std::max<qsizetype>(result[f].size(), 8192), char(0x5A)));
            }
            if (c == Condition::ReadOnly)
                jet::SetFileConditions([written](const QString& p) {
                    return written.contains(p) ? jet::FileCondition::WriteRefused : jet::FileCondition::AsIs;
                });
            std::map<QString, QByteArray> held;
            for (const QString& f : written) held[f] = testsupport::readBytes(f);

            const Outcome o = Walk(name, c, written);
            table +=
                QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 | %7 | %8 |\n")
                    .arg(name, shownFiles.join(QStringLiteral(", ")), o.edited, QString::fromLatin1(NameOf(c)), o.save,
                         o.secondSave, (o.left ? QStringLiteral("left: ") : QStringLiteral("HELD: ")) + o.leave,
                         (o.ended ? QStringLiteral("ended: ") : QStringLiteral("HELD: ")) + o.end);
            EXPECT_TRUE(o.causeSaid) << "the cause was never said";
            // A save that tried the file said why, and says it again when asked again.
            if (o.causeAtSave) {
                EXPECT_TRUE(o.causeAtSecondSave) << "the second save said " << o.secondSave.toStdString();
            }
            EXPECT_TRUE(o.left) << "the window could not be left: " << o.leave.toStdString();
            // A save the file refused on the way out is asked about, naming what is lost.
            EXPECT_EQ(o.askedAtLeaving, o.causeAtLeaving) << o.leave.toStdString();
            EXPECT_EQ(o.askedAtEnd, o.causeAtEnd) << o.end.toStdString();
            EXPECT_TRUE(o.ended) << "the program could not be ended: " << o.end.toStdString();
            for (const QString& f : written)
                EXPECT_EQ(testsupport::readBytes(f), held[f]) << "written into " << f.toStdString();
            EXPECT_EQ(LeftBeside(written), QStringList{});
            putBack();
        }
    }
    std::cout << table.toStdString() << std::flush;
    // Every window with an edit of its own was walked and wrote what the edit changed.
    for (const auto& edit : UserEdits())
        EXPECT_TRUE(writers.contains(edit.first))
            << edit.first.toStdString() << " was not walked as a window that writes";
}

// A window called up and left with nothing changed writes nothing, asks nothing and
// says nothing, over files it may write and over files it may only read: the same walk
// with no edit and no save, and again with a value the window holds given again (the
// same value typed over itself, the same row picked) in place of the edit.
TEST_F(UnwritableFilesTest, AWindowLeftWithNothingChangedWritesNothingAndAsksNothing)
{
    if (HasFatalFailure()) return;
    const QString root = appFolder();
    root_ = root;
    const codefields::Files pristine(root);
    const kelst::RuntimeState pristineState = kelst::State();
    const auto putBack = [&] {
        jet::SetFileConditions({});
        pristine.Restore();
        kelst::State() = pristineState;
    };
    QString table;
    for (const QString& name : app::RegisteredWorkWindows()) {
        if (Skipped(name) || WritesNothing().count(name)) continue;
        SCOPED_TRACE(name.toStdString());
        act_ = Act::Edit;
        const QStringList written = Walk(name, Condition::Sound, {}).written;
        // A file the sound run made is there before, as the run left it.
        std::map<QString, QByteArray> made;
        for (const QString& f : written) made[f] = testsupport::readBytes(f);
        putBack();
        if (written.isEmpty()) continue;
        for (const auto& [act, c] :
             {std::pair{Act::Nothing, Condition::Sound}, std::pair{Act::Nothing, Condition::ReadOnly},
              std::pair{Act::Again, Condition::Sound}, std::pair{Act::Again, Condition::ReadOnly}}) {
            SCOPED_TRACE(NameOf(c));
            act_ = act;
            for (const QString& f : written) {
                QDir().mkpath(QFileInfo(f).absolutePath());
                if (!QFileInfo::exists(f)) testsupport::writeBytes(f, made[f]);
            }
            if (c == Condition::ReadOnly)
                jet::SetFileConditions([written](const QString& p) {
                    return written.contains(p) ? jet::FileCondition::WriteRefused : jet::FileCondition::AsIs;
                });
            std::map<QString, QByteArray> held;
            for (const QString& f : written) held[f] = testsupport::readBytes(f);
            const Outcome o = Walk(name, c, written);
            QStringList changed;
            for (const QString& f : written)
                if (testsupport::readBytes(f) != held[f]) changed << QFileInfo(f).fileName();
            table += QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 |\n")
                         .arg(name, o.edited, QString::fromLatin1(NameOf(c)), o.leave, o.end,
                              changed.join(QStringLiteral(", ")));
            SCOPED_TRACE(o.edited.toStdString());
            EXPECT_FALSE(o.askedAtLeaving) << o.leave.toStdString();
            EXPECT_FALSE(o.askedAtEnd) << o.end.toStdString();
            // Nothing was stored, so nothing is said of a save either.
            EXPECT_EQ(o.leave, QStringLiteral("nothing"));
            EXPECT_TRUE(o.end == QStringLiteral("nothing") || o.end == QStringLiteral("(left with its dialog)"))
                << o.end.toStdString();
            EXPECT_TRUE(changed.isEmpty()) << changed.join(QStringLiteral(", ")).toStdString();
            EXPECT_EQ(LeftBeside(written), QStringList{});
            putBack();
        }
    }
    std::cout << table.toStdString() << std::flush;
    // The walk reached the windows that save the record they show as they leave it, and
    // those that store what they show as they close: these also with values given again.
    for (const char* name : {"kl_02", "kl_Ken_03"})
        EXPECT_TRUE(table.contains(QStringLiteral("| %1 | nothing | read-only |").arg(QLatin1String(name)))) << name;
    for (const char* name :
         {"SET_001", "kl_01", "kl_03_san", "kl_05", "kl_07", "kl_072", "kl_code1", "kl_mst1", "kl_opt1", "kl_opt2"}) {
        EXPECT_TRUE(table.contains(QStringLiteral("| %1 | nothing | read-only |").arg(QLatin1String(name)))) << name;
        EXPECT_TRUE(table.contains(QStringLiteral("| %1 | again: ").arg(QLatin1String(name)))) << name;
    }
}

}  // namespace

}  // namespace unwritable_files_test
