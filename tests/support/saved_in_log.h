#pragma once
// The state a save and a kill leave: the program saved into a database file and was
// killed (or the machine stopped) before it closed it, so the saved rows stand in the
// engine's log beside the file (`<file>-wal`) and not yet in the file itself.
//
// leaveSavesInLog gives the file a table of six rows of its own ("控え", written and
// closed as usual), then a forked child opens the file through the program's
// database layer, updates rows 1 to 4, deletes rows 5 and 6 and ends with _exit,
// closing nothing. savedRows reads the table back: after any run that keeps what was
// saved, "1:保存後 2:保存後 3:保存後 4:保存後".

#include "jet_fields.h"

#include "common/work_records.h"
#include "platform/fs/files.h"
#include "platform/jet/jet.h"
#include "platform/vb/conversion.h"

#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

inline const QString& savedTable()
{
    static const QString name = QStringLiteral("控え");
    return name;
}

// What a run that keeps the saves leaves in the table.
inline QString savedRowsExpected() { return QStringLiteral("1:保存後 2:保存後 3:保存後 4:保存後"); }

// The table of six rows, written and closed as usual.
inline bool makeSavedTable(const QString& file)
{
    try {
        jet::DatabasePtr db = jet::OpenDatabase(file);
        jet::TableDef def;
        def.Name = savedTable();
        def.Fields = {fieldOf(QStringLiteral("番号"), jet::dbLong), fieldOf(QStringLiteral("内容"), jet::dbText, 20)};
        db->CreateTable(def);
        for (int n = 1; n <= 6; ++n)
            db->Execute(QStringLiteral("INSERT INTO 控え (番号, 内容) VALUES (%1, '保存前')").arg(n));
        db->Close();
    } catch (const vb::Error&) {
        return false;
    }
    return true;
}

// The child's saves, left in the log. True when the file's log then holds them.
inline bool saveInLogAndDie(const QString& file)
{
    // The child must open the file itself, not a connection this program holds.
    if (jet::IsOpenHere(file)) return false;
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        int code = 1;
        try {
            jet::DatabasePtr db = jet::OpenDatabase(file);
            db->Execute(QStringLiteral("UPDATE 控え SET 内容 = '保存後' WHERE 番号 <= 4"));
            db->Execute(QStringLiteral("DELETE FROM 控え WHERE 番号 >= 5"));
            code = 0;
            // Killed after the save: nothing is closed, the log stays as the save left it.
            db.release();
        } catch (...) {
        }
        ::_exit(code);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    return QFileInfo(file + QStringLiteral("-wal")).size() > 0;
}

// Both: the state a run meets when the program was killed after a save.
inline bool leaveSavesInLog(const QString& file)
{
    return !jet::IsOpenHere(file) && makeSavedTable(file) && saveInLogAndDie(file);
}

// The same state made as a run begins (at its record's first write, after whatever
// the window opened and closed before it, which would take a log in): the run itself
// must take the log in. done() tells whether the saves were made.
class SavesAtRunStart {
public:
    explicit SavesAtRunStart(const QString& file) : file_(file)
    {
        fs::setRenameHook([this](const QString&, const QString& to, bool renamed) {
            if (!renamed || tried_ || !to.startsWith(kelst::work::RecordFolder() + u'/')) return;
            tried_ = true;
            done_ = saveInLogAndDie(file_);
        });
    }
    ~SavesAtRunStart() { fs::setRenameHook({}); }
    SavesAtRunStart(const SavesAtRunStart&) = delete;
    SavesAtRunStart& operator=(const SavesAtRunStart&) = delete;
    bool done() const { return done_; }

private:
    QString file_;
    bool tried_ = false;
    bool done_ = false;
};

// The table's rows as "<番号>:<内容>", in order; "" where the file has no such table.
inline QString savedRows(const QString& file)
{
    QStringList rows;
    try {
        jet::DatabasePtr db = jet::OpenDatabase(file, false, true);
        auto rs = db->OpenRecordset(QStringLiteral("SELECT 番号, 内容 FROM 控え ORDER BY 番号"), jet::dbOpenSnapshot);
        for (; !rs->IsEOF(); rs->MoveNext()) rows << vb::CStr(rs->Value(0)) + u':' + vb::CStr(rs->Value(1));
        rs->Close();
        db->Close();
    } catch (const vb::Error&) {
        return QString();
    }
    return rows.join(u' ');
}

}  // namespace testsupport
