#include "kill_runs_delete.h"

#include "kill_runs_sets.h"

#include "common/data_file_folder.h"
#include "common/runtime_state.h"
#include "data/database_creators.h"
#include "maintenance/KL_DEL.h"
#include "platform/jet/jet.h"
#include "rename/site_conversion.h"

#include <QDir>

namespace killdelete {

int Prepare(const QString& dir)
{
    kelst::RuntimeState& s = kelst::State();
    s.CurrentDataFileNumber = 1;
    s.CurrentPrefectureCode = 13;
    s.CurrentPrefectureName = QStringLiteral("東京都");
    const renaming::DataFile data = renaming::CurrentDataFile();
    if (!QDir().mkpath(data.folder)) return 2;
    // Beside the merge's site and memo files of 101, 102 and 103, the boundary pairs,
    // kl_opt3 and the prefecture file: the title file, the item contents and change
    // rates the delete takes, and the study points and groups it leaves.
    jet::DatabasePtr slot;
    kelst::CreateHeaderDatabase(1, kelst::TitleFilePath(data.folder), slot);
    slot.reset();
    for (const double n : {101.0, 102.0})
        for (const renaming::Kind kind : {renaming::Kind::ItemContents, renaming::Kind::CorrectionRates,
                                          renaming::Kind::StudyPoints, renaming::Kind::SiteGroups})
            renaming::CreateFile(data, QDir(data.folder).filePath(renaming::FileName(n, kind)), kind);
    return killsets::Prepare(dir, QStringLiteral("merge"));
}

void Drive()
{
    KL_DEL w;
    w.Command2_Click(7);
    w.cmdGetAll_Click();
}

}  // namespace killdelete
