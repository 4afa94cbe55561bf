#pragma once
// The disk as a kill at a chosen point of a run would leave it: a copy of a whole
// folder tree taken at that point, put back in the tree's place once the run has
// gone on to its end. The point is a rename (fs::rename, counted among those whose
// source or target name holds a given text, before or after it), a file copy
// (fs::copyFile, once the data is in its temporary file), a message box whose
// text begins with a given text, or the n-th step of a run, every rename (before and
// after it) and every database open being a step.

#include "platform/fs/files.h"
#include "platform/jet/open_observer.h"
#include "platform/ui/message.h"
#include "platform/ui/message_watch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace testsupport {

// The record of temporary files in folder as it stands at a moment (take), put
// back as a kill at that moment leaves it (putBack): a run that goes on forgets the
// names of its temporaries once they have served.
class RecordAtCut {
public:
    explicit RecordAtCut(QString folder) : folder_(std::move(folder)) {}
    void take()
    {
        held_.clear();
        for (const QString& name : QDir(folder_).entryList(QDir::Files | QDir::Hidden)) {
            QFile f(QDir(folder_).filePath(name));
            if (f.open(QIODevice::ReadOnly)) held_.emplace_back(f.fileName(), f.readAll());
        }
    }
    bool putBack() const
    {
        bool all = true;
        for (const QString& name : QDir(folder_).entryList(QDir::Files | QDir::Hidden))
            all = QFile::remove(QDir(folder_).filePath(name)) && all;
        for (const auto& [file, bytes] : held_) {
            QFile f(file);
            all = f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && all;
        }
        return all;
    }

private:
    QString folder_;
    std::vector<std::pair<QString, QByteArray>> held_;
};

class CutOff {
public:
    explicit CutOff(QString root) : root_(std::move(root)), copy_(root_ + QStringLiteral(".cut")) {}
    ~CutOff()
    {
        jet::SetOpenObserver({});
        fs::setRenameHook({});
        fs::setCopyHook({});
        ui::script::onMessage({});
        QDir(copy_).removeRecursively();
    }
    CutOff(const CutOff&) = delete;
    CutOff& operator=(const CutOff&) = delete;

    // At the n-th rename (from 1) naming `name` (within that folder when one is
    // given): before it, or after it when after.
    void atRename(const QString& name, int n, bool after, const QString& within = QString())
    {
        fs::setRenameHook([this, name, n, after, within](const QString& from, const QString& to, bool done) {
            if (!QFileInfo(from).fileName().contains(name) && !QFileInfo(to).fileName().contains(name)) return;
            if (!within.isEmpty() && QDir::cleanPath(QFileInfo(to).absolutePath()) != QDir::cleanPath(within)) return;
            if (done != after) return;
            if (++seen_ == n) take();
        });
    }

    // Inside the n-th copy (from 1) to a file whose name holds `name`: its data in the
    // temporary file beside the target, which has not taken the target's name yet.
    void atCopy(const QString& name, int n)
    {
        fs::setCopyHook([this, name, n](const QString&, const QString& target) {
            if (QFileInfo(target).fileName().contains(name) && ++seen_ == n) take();
        });
    }

    // When a message box whose text begins with `text` is shown, before it is answered.
    void atMessage(const QString& text)
    {
        ui::script::onMessage([this, text](const ui::Shown& shown) {
            if (shown.prompt.startsWith(text)) take();
        });
    }

    // At the n-th step (from 1) of a run: each rename, before and after it, and each
    // database open asked of the layer. A test cuts at 1, 2 … until steps() says the
    // run took fewer.
    void atStep(int n)
    {
        fs::setRenameHook([this, n](const QString&, const QString&, bool) {
            if (++seen_ == n) take();
        });
        jet::SetOpenObserver([this, n](const QString&) {
            if (++seen_ == n) take();
        });
    }
    int steps() const { return seen_; }

    bool taken() const { return taken_; }

    // The tree as the cut left it, in place of the tree the run went on with.
    bool putBack()
    {
        jet::SetOpenObserver({});
        fs::setRenameHook({});
        fs::setCopyHook({});
        ui::script::onMessage({});
        if (!taken_) return false;
        return QDir(root_).removeRecursively() && QDir().rename(copy_, root_);
    }

private:
    // A plain copy of the tree: none of the program's own copying, which would write
    // down temporary files of its own in the tree being taken. A link is copied as the
    // link it is (naming what it named), not as the file it names.
    static bool copyAll(const QString& from, const QString& to)
    {
        if (!QDir().mkpath(to)) return false;
        for (const QFileInfo& e :
             QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            const QString into = to + u'/' + e.fileName();
            if (e.isSymLink()) {
                std::error_code failed;
                const std::filesystem::path named =
                    std::filesystem::read_symlink(QFile::encodeName(e.filePath()).constData(), failed);
                if (!failed) std::filesystem::create_symlink(named, QFile::encodeName(into).constData(), failed);
                if (failed) return false;
            } else if (e.isDir() ? !copyAll(e.absoluteFilePath(), into) : !QFile::copy(e.absoluteFilePath(), into)) {
                return false;
            }
        }
        return true;
    }

    void take()
    {
        if (taken_) return;
        taken_ = copyAll(root_, copy_);
    }

    QString root_;
    QString copy_;
    int seen_ = 0;
    bool taken_ = false;
};

}  // namespace testsupport
