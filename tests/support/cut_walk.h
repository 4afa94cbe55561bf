#pragma once
// The walk of a run cut at chosen points, each followed by the next start: the run is
// walked once uncut and its steps recorded (RunSteps: every rename, before and after
// it, and every database open, as CutOff counts them, and the files it copied); then,
// for each point (CutWalk::walk), the folder's files are put back as they were, the run
// is cut there (CutOff), the program starts again (SettleCutOffReplacements), and what
// the start said and left is checked: its one word or none, the folder all old or all
// new, nothing of the run left beside the data file or among the records.
//
// A point may hold more of the disk at the start than the cut left (atStart: a walk
// back refused part way, a disk away, a log holding rows beside a database), and a
// walk may start otherwise (start) or check what the start left by its own measure
// (check).

#include "cut_off.h"
#include "folder_as_read.h"
#include "test_support.h"

#include "common/runtime_state.h"
#include "common/work_records.h"
#include "maintenance/restore_recovery.h"
#include "platform/fs/files.h"
#include "platform/jet/open_observer.h"
#include "platform/ui/message_watch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <climits>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace testsupport {

// One step of a run as CutOff counts it: a rename (before it, or after it when done)
// or a database open (its file in to).
struct RunStep {
    bool open = false;
    QString from;
    QString to;
    bool done = false;
};
using StepTest = std::function<bool(const RunStep&)>;

// A rename done into a folder named "old": an earlier file of a set stepping aside.
inline StepTest SteppingAside()
{
    return [](const RunStep& s) {
        return !s.open && s.done && QFileInfo(QFileInfo(s.to).absolutePath()).fileName() == u"old";
    };
}

// A rename into folder (its name taking a name there): before it, or after it when done.
inline StepTest RenamedInto(const QString& folder, bool done)
{
    const QString clean = QDir::cleanPath(folder);
    return [clean, done](const RunStep& s) {
        return !s.open && s.done == done && QFileInfo(s.to).absolutePath() == clean;
    };
}

// The steps of one whole run, recorded as it goes, and the names of the files it
// copied (fs::copyFile's targets).
class RunSteps {
public:
    explicit RunSteps(const std::function<void()>& run)
    {
        fs::setRenameHook([this](const QString& from, const QString& to, bool done) {
            steps_.push_back({false, from, to, done});
        });
        fs::setCopyHook([this](const QString&, const QString& target) { copied_ << QFileInfo(target).fileName(); });
        jet::SetOpenObserver([this](const QString& file) { steps_.push_back({true, QString(), file, false}); });
        run();
        fs::setRenameHook({});
        fs::setCopyHook({});
        jet::SetOpenObserver({});
    }

    // How many steps the run took.
    int count() const { return int(steps_.size()); }

    // The number (from 1) of the first step that passes test; 0 when none does.
    int first(const StepTest& test) const
    {
        for (std::size_t i = 0; i < steps_.size(); ++i)
            if (test(steps_[i])) return int(i) + 1;
        return 0;
    }

    // The number of the last step before step `before` that passes test; 0 when none does.
    int last(const StepTest& test, int before = INT_MAX) const
    {
        int found = 0;
        for (std::size_t i = 0; i < steps_.size() && int(i) + 1 < before; ++i)
            if (test(steps_[i])) found = int(i) + 1;
        return found;
    }

    // The names of the files copied whose names begin with prefix, in the order copied.
    QStringList copied(const QString& prefix) const
    {
        QStringList out;
        for (const QString& name : copied_)
            if (name.startsWith(prefix)) out << name;
        return out;
    }

private:
    std::vector<RunStep> steps_;
    QStringList copied_;
};

// Each file of a folder (hidden ones too) by its name, byte for byte.
inline std::map<QString, QByteArray> FolderBytes(const QString& folder)
{
    std::map<QString, QByteArray> out;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        out[name] = readBytes(folder + u'/' + name);
    return out;
}

// What a run leaves beside the data file and among the records: work folders and
// records. Nothing once a run or the start that settles it is over.
inline QStringList RunLeftovers()
{
    QStringList out =
        QDir(kelst::State().DataFolder).entryList({QStringLiteral(".*.set-*")}, QDir::AllEntries | QDir::Hidden);
    out << QDir(kelst::work::RecordFolder()).entryList(QDir::Files | QDir::Hidden);
    return out;
}

// One state of the walk: where the run is cut and what the next start does of it.
struct CutPoint {
    const char* name;
    std::function<void(CutOff&)> at;  // sets the cut (CutOff::atStep, atRename, …)
    bool forward;                     // the start finds the plan and carries it through
    bool told;                        // the start has something to say
    // What else is so of the disk when the program starts again (none: the disk as
    // the cut left it).
    std::function<void()> atStart = {};
};

class CutWalk {
public:
    // root: the tree a kill leaves as it stood (the program's folder); folder: the
    // folder whose files are put back as they are now before each point.
    CutWalk(QString root, QString folder)
        : root_(std::move(root)), folder_(std::move(folder)), original_(FolderBytes(folder_))
    {}

    const std::map<QString, QByteArray>& original() const { return original_; }

    // The run, cut, and what follows it before the program ends (the next database
    // open: a cut counted past the run's last step falls there).
    std::function<void()> run;
    // What the start says when it carries the plan through, and when it walks back.
    QString forwardWord;
    QString backWord;
    // The folder as a reader finds it before the run and after the uncut run: the
    // start leaves it as the one (back) or the other (forward), and walking back
    // leaves every file byte for byte as it was. Unset (check): the test's own.
    std::map<QString, QStringList> before;
    std::map<QString, QStringList> after;
    std::function<void(const CutPoint&)> check;
    // The next start.
    std::function<void()> start = [] { kelst::maintenance::SettleCutOffReplacements(); };

    void walk(const std::vector<CutPoint>& points) const
    {
        for (const CutPoint& p : points) {
            SCOPED_TRACE(p.name);
            putBackOriginal();
            if (::testing::Test::HasFatalFailure()) return;
            {
                CutOff cut(root_);
                p.at(cut);
                run();
                ASSERT_TRUE(cut.putBack());
            }
            if (p.atStart) p.atStart();
            ui::script::reset();
            start();
            EXPECT_EQ(ui::script::prompts(),
                      p.told ? std::vector<QString>{p.forward ? forwardWord : backWord} : std::vector<QString>{});
            if (check) {
                check(p);
            } else {
                EXPECT_EQ(FolderAsRead(folder_), p.forward ? after : before);
                if (!p.forward) {
                    EXPECT_EQ(FolderBytes(folder_), original_);
                }
            }
            EXPECT_TRUE(RunLeftovers().isEmpty()) << RunLeftovers().join(u',').toStdString();
        }
    }

private:
    void putBackOriginal() const
    {
        for (const QString& name : QDir(folder_).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
            QFile::remove(folder_ + u'/' + name);
        for (const auto& [name, bytes] : original_) ASSERT_TRUE(writeBytes(folder_ + u'/' + name, bytes));
        ui::script::reset();
    }

    QString root_;
    QString folder_;
    std::map<QString, QByteArray> original_;
};

}  // namespace testsupport
