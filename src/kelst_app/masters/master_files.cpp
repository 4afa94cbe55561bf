/*
 * Works out where the code masters and number masters lie on disk, and creates a master file that
 * is not there yet. The folders are read from the shared runtime state at each call, so a changed
 * folder applies from the next path on.
 */
#include "platform/outside_headers.h"

#include "masters/master_files.h"

#include "common/master_file_names.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "data/database_creators.h"
#include "platform/fs/path.h"

namespace kl_mst {

namespace {

// Entry n - 1 is the width of master n: master 1 has 20, master 3 has 60.
constexpr std::int16_t kWidths[46] = {20, 4,  60, 4,  24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24,
                                      24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 16, 8,  8,
                                      16, 16, 54, 16, 30, 6,  30, 20, 20, 20, 16, 24, 24, 24};

QString inFolder(const QString& folder, const QString& name)
{
    return fs::resolve(ZkGlobal::AddTrailingBackslash(folder) + name);
}

}  // namespace

QString CodeMasterPath(std::int16_t kind, std::int32_t prefectureCode)
{
    return inFolder(kelst::State().CodeFolder, kelst::CodeMasterFileName(kind, prefectureCode));
}

QString NumberMasterPath(std::int32_t masterNumber)
{
    return inFolder(kelst::State().MasterFolder, kelst::NumberMasterFileName(masterNumber));
}

std::int16_t NumberMasterWidth(std::int32_t masterNumber)
{
    // The range test protects the array index; 0 and 47 both give 0.
    return masterNumber >= 1 && masterNumber <= 46 ? kWidths[masterNumber - 1] : 0;
}

void EnsureCodeMasterFile(std::int16_t kind, std::int32_t prefectureCode)
{
    const QString path = CodeMasterPath(kind, prefectureCode);
    // An existing file is left as it is, whatever it holds.
    if (ZkGlobal::FileExists(path)) return;
    jet::DatabasePtr slot;
    CreateCodeMasterDatabase(kind, path, slot);
}

std::int16_t EnsureNumberMasterFile(std::int32_t masterNumber)
{
    // Taken from the table even when the file exists; the file itself is not asked.
    std::int16_t length = NumberMasterWidth(masterNumber);
    const QString path = NumberMasterPath(masterNumber);
    if (!ZkGlobal::FileExists(path)) {
        jet::DatabasePtr slot;
        CreateNumberMasterDatabase(length, path, slot);
    }
    return length;
}

}  // namespace kl_mst
