// Every window that writes, over files that cannot be written. Each window the program
// opens by name (the window registry) is opened in a main frame over the code-field
// test's data set, something in it is changed as a user changes it (a text field
// typed into, else a grid cell) and saved by its own save command, then the window is
// left. The files that changed are the files it writes. The same is done again with
// those files damaged past repair and with them read-only (the system refusing to open
// them for writing): the save must say the real cause, again at a second save; the
// window must be left, and the program ended, after the questions (every one answered
// はい, as the user who wants out answers them), with nothing written.
//
// The table of every window with what the user saw is written beside the test program
// (unwritable_files.md) and printed.

#include "code_fields_data.h"
#include "code_fields_files.h"
#include "program_end.h"

#include "grid_cells.h"
#include "key_events.h"

#include "common/runtime_state.h"
#include "kit/field_guard.h"
#include "kit/work_windows.h"
#include "map/FrmMapDisp.h"
#include "masters/code_field.h"
#include "memoprice/kl_03.h"
#include "memoprice/review_rows.h"
#include "platform/controls/text_field.h"
#include "platform/grid/spread_grid.h"
#include "platform/jet/open_observer.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"
#include "program_windows.h"
#include "shell/MDI.h"
#include "shell/MduFtpVer.h"
#include "sites/kl_02.h"
#include "sites/site_record.h"

#include "../map/recording_page.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <optional>
#include <set>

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

// Windows whose Open takes arguments a default does not make sensible: the sample a
// caller passes (as the code-field test opens them).
const std::map<QString, std::function<void()>>& SampleOpens()
{
    static const std::map<QString, std::function<void()>> opens = {
        {QStringLiteral("kl_02_IK"),
         [] { app::OpenWorkWindow(QStringLiteral("kl_02_IK"), 203.0, QStringLiteral("久留米市")); }},
        {QStringLiteral("kl_02_Hyo"),
         [] { app::OpenWorkWindow(QStringLiteral("kl_02_Hyo"), 203.0, QStringLiteral("久留米市")); }},
        {QStringLiteral("kl_prn_02"),
         [] {
             app::OpenWorkWindow(QStringLiteral("kl_prn_02"), 203.0, QStringLiteral("久留米市"), QStringLiteral("1"),
                                 1.0, 0.0);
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
        // The site window over its first site, as the user calls it up by its key.
        {QStringLiteral("kl_02"),
         [] {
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

// A command of the window that saves: a tool or a button whose caption says so.
bool RunSave(QWidget* window)
{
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

// Calls up the rows of a municipality as the user does where the window shows a
// municipality's rows by its key: the code typed into its municipality field and Enter.
void CallUpMunicipality(QWidget* window)
{
    for (kelst::FieldGuard* g : kelst::FieldGuards(window)) {
        auto* f = qobject_cast<kl_mst::CodeField*>(g);
        if (!f || f->Kind() != kl_mst::CodeKind::Municipality) continue;
        auto* number = qobject_cast<QLineEdit*>(f->NumberControl());
        if (!number || !number->isVisible() || !number->isEnabled() || number->isReadOnly()) continue;
        number->setFocus(Qt::MouseFocusReason);
        number->selectAll();
        testsupport::typeDigits(number, QStringLiteral("203"));
        testsupport::key(number, Qt::Key_Return, QStringLiteral("\r"));
        QCoreApplication::processEvents();
        return;
    }
}

// The control a window is changed through where the first free field is part of its key.
const std::map<QString, QString>& EditedControls()
{
    static const std::map<QString, QString> controls = {
        {QStringLiteral("kl_02"), QStringLiteral("ImText1_8")},
    };
    return controls;
}

// Changes something in the window as a user does: types into the first free text
// field, else into a grid cell that takes input (not a code column). What was changed.
QString Edit(QWidget* window)
{
    std::set<const QWidget*> codeControls;
    std::set<std::pair<const grid::SpreadGrid*, int>> codeColumns;
    for (kelst::FieldGuard* g : kelst::FieldGuards(window)) {
        if (auto* f = qobject_cast<kl_mst::CodeField*>(g)) {
            codeControls.insert(f->NumberControl());
            codeControls.insert(f->NameControl());
        }
        if (auto* c = qobject_cast<kl_mst::CodeColumn*>(g)) {
            codeColumns.insert({c->Grid(), c->CodeCol()});
            codeColumns.insert({c->Grid(), c->NameCol()});
        }
    }
    const auto chosen = EditedControls().find(window->objectName());
    for (controls::TextField* t : window->findChildren<controls::TextField*>()) {
        if (chosen != EditedControls().end() && t->objectName() != chosen->second) continue;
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
                if (codeColumns.count({g, col}) || !g->takesInput(col, row)) continue;
                if (!g->userMoveTo(col, row) || !g->userEdit(QStringLiteral("1"))) continue;
                QCoreApplication::processEvents();
                return QStringLiteral("grid %1 cell %2,%3").arg(g->objectName()).arg(col).arg(row);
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

class UnwritableFilesTest : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        trash_.emplace(appFolder());
        ui::modal::reset();
        MduFtpVer::ResetForTests();
        FrmMapDisp::SetPageFactory([](QWidget*) { return std::make_unique<RecordingPage>(); });
        QDir().mkpath(QFileInfo(FrmMapDisp::PagePath()).absolutePath());
        testsupport::writeBytes(FrmMapDisp::PagePath(), "<html></html>");
        app::RegisterProgramWindows();
        codefieldsdata::Make(appFolder());
    }
    void TearDown() override
    {
        jet::SetFileConditions({});
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        FrmMapDisp::SetPageFactory(nullptr);
        MduFtpVer::ResetForTests();
        ui::modal::reset();
        trash_.reset();
        AppTest::TearDown();
    }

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
        std::optional<codefields::Files> afterOpen;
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
                if (leaving) afterOpen.emplace(root_);
                if (leaving) o.edited = Edit(w);
                else Edit(w);
                if (leaving && o.edited.isEmpty())
                    o.edited = QStringLiteral("nothing in ") + QString::fromLatin1(w->metaObject()->className());
                if (leaving) {
                    YesToAll();
                    RunSave(w);
                    QCoreApplication::processEvents();
                    const std::vector<QString> first = take();
                    o.save = Said(first);
                    o.causeAtSave = SaysCause(first, c, files);
                    YesToAll();
                    if (alive) RunSave(w);
                    QCoreApplication::processEvents();
                    const std::vector<QString> second = take();
                    o.secondSave = Said(second);
                    o.causeAtSecondSave = SaysCause(second, c, files);
                    YesToAll();
                    if (alive) w->close();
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
            // Whatever is left goes: the windows no other window owns, each with what it owns.
            std::vector<QPointer<QWidget>> left;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (!before.count(w) && w != frame && !w->parentWidget()) left.emplace_back(w);
            for (const QPointer<QWidget>& w : left)
                if (w) delete w.data();
            delete frame;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
        o.causeSaid = SaysCause(all, c, files);
        return o;
    }

    std::optional<testsupport::OwnTrash> trash_;
    QString root_;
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
    int writers = 0;
    for (const QString& name : app::RegisteredWorkWindows()) {
        if (Skipped(name)) continue;
        SCOPED_TRACE(name.toStdString());
        // The sound run: the files the window writes, as it leaves them.
        const Outcome sound = Walk(name, Condition::Sound, {});
        const QStringList written = sound.written;
        std::map<QString, QByteArray> result;
        for (const QString& full : written) result[full] = testsupport::readBytes(full);
        putBack();
        if (written.isEmpty()) {
            table += QStringLiteral("| %1 | none reached | %2 | | | | | |\n")
                         .arg(name, sound.edited.isEmpty() ? QStringLiteral("nothing") : sound.edited);
            continue;
        }
        ++writers;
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
            putBack();
        }
    }
    QFile out(QCoreApplication::applicationDirPath() + QStringLiteral("/unwritable_files.md"));
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) out.write(table.toUtf8());
    std::cout << table.toStdString() << std::flush;
    // The walk reached the windows that write the program's records.
    EXPECT_GE(writers, 3);
}

}  // namespace

}  // namespace unwritable_files_test
