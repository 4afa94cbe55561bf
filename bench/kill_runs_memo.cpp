// The kill run of the memo-price save (kind memo of kill_runs.sh): a data file with
// the site, memo-price and item files of 201 市川市 (600 sites, every one priced, item
// contents and settings cells saved once), the sheet loaded and edited as the
// memo-price window does, and saved. The folder is read and checked by the sets' own
// Dump and Check (kill_runs_sets.cpp): all old or all new, nothing of the save left.

#include "bench_site_files.h"
#include "kill_runs_sets.h"

#include "common/data_file_folder.h"
#include "common/runtime_state.h"
#include "data/database_creators.h"
#include "memoprice/memo_files.h"
#include "platform/fs/files.h"
#include "platform/jet/jet.h"
#include "platform/jet/open_observer.h"

#include <QFile>

#include <csignal>
#include <cstdio>

#include <unistd.h>

namespace killmemo {

namespace {

constexpr int kSites = 600;

void openDataFile()
{
    kelst::RuntimeState& s = kelst::State();
    s.CurrentDataFileNumber = 1;
    s.CurrentPrefectureCode = 13;
    s.CurrentPrefectureName = QStringLiteral("東京都");
}

memoprice::MemoSheet loaded()
{
    memoprice::MemoSheet sheet;
    sheet.municipalityNumber = 201;
    sheet.municipalityName = QStringLiteral("市川市");
    if (memoprice::LoadMemoSheet(kelst::CurrentDataFileFolder(), 1, sheet) != memoprice::LoadOutcome::Loaded)
        std::abort();
    return sheet;
}

// The user's edit: every price, every fifth opinion, every third item and a title.
memoprice::MemoSheet edited()
{
    memoprice::MemoSheet sheet = loaded();
    for (std::size_t i = 0; i < sheet.rows.size(); ++i) {
        memoprice::MemoRow& r = sheet.rows[i];
        r.priceA += 1000;
        if (i % 5 == 0) r.opinion = QStringLiteral("東牟婁郡那智勝浦町の例に比べ%1").arg(i);
        if (i % 3 == 0) r.items[0] = QStringLiteral("旗竿地");
    }
    sheet.itemSettings[1][1] = QStringLiteral("接道");
    return sheet;
}

void save(const memoprice::MemoSheet& sheet)
{
    if (memoprice::SaveMemoSheet(kelst::CurrentDataFileFolder(), 1, sheet) != memoprice::SaveOutcome::Saved)
        std::abort();
}

}  // namespace

int Prepare(const QString& dir)
{
    openDataFile();
    const QString folder = kelst::CurrentDataFileFolder();
    benchsites::MakeSiteFiles(folder, kSites, benchsites::SiteNumber, [](char file, jet::Recordset& rs, int i) {
        if (file == 'h') rs.SetValue(QStringLiteral("整理番号"), double(i));
        else rs.SetValue(QStringLiteral("今回標準価格A"), 123456789.0 - i);
    });
    // The item file as the window left it after an earlier save.
    memoprice::MemoSheet sheet = loaded();
    for (std::size_t i = 0; i < sheet.rows.size(); i += 2) sheet.rows[i].items[0] = QStringLiteral("角地");
    sheet.itemSettings[1][0] = QStringLiteral("画地条件");
    save(sheet);
    QFile before(dir + QStringLiteral("/before.txt"));
    return before.open(QIODevice::WriteOnly) && before.write(killsets::DumpText(folder).toUtf8()) >= 0 ? 0 : 2;
}

// The save, killed at the point: none, stepN (the N-th rename, before or after it, or
// database open of the save), copyN (inside its N-th file copy) or box (once the save
// has returned, where the window says "…を保存しました！").
int Run(const QString&, const QString& point)
{
    openDataFile();
    const memoprice::MemoSheet sheet = edited();
    static int steps = 0, copies = 0;
    const auto at = [point](const QString& now) {
        if (point == now) ::kill(::getpid(), SIGKILL);
    };
    if (point.startsWith(u"copy"))
        fs::setCopyHook([at](const QString&, const QString&) { at(QStringLiteral("copy%1").arg(++copies)); });
    else if (point.startsWith(u"step")) {
        fs::setRenameHook([at](const QString&, const QString&, bool) { at(QStringLiteral("step%1").arg(++steps)); });
        jet::SetOpenObserver([at](const QString&) { at(QStringLiteral("step%1").arg(++steps)); });
    }
    save(sheet);
    at(QStringLiteral("box"));
    return 0;
}

int Count(const QString&)
{
    openDataFile();
    const memoprice::MemoSheet sheet = edited();
    int steps = 0, copies = 0;
    fs::setRenameHook([&](const QString&, const QString&, bool) { ++steps; });
    jet::SetOpenObserver([&](const QString&) { ++steps; });
    fs::setCopyHook([&](const QString&, const QString&) { ++copies; });
    save(sheet);
    std::printf("steps=%d copies=%d\n", steps, copies);
    return 0;
}

}  // namespace killmemo
