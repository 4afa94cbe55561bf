#pragma once
// Where the master databases live and how a missing one is made: code masters in
// the code folder, number masters and the settings master in the master folder.

#include <QString>

#include <cstdint>

namespace kl_mst {

// CodeFolder\code_001.MDB and code_002.MDB for kinds 1 and 2 (any kind outside 3 to
// 5 likewise, by its number in three digits); CodeFolder\code_<k><pp>.MDB for the
// kinds 3 to 5 with the prefecture code pp.
QString CodeMasterPath(std::int16_t kind, std::int32_t prefectureCode);

// MasterFolder\mst1_<nnn>.MDB.
QString NumberMasterPath(std::int32_t masterNumber);

// The item width in code page 932 bytes of number master 1-46 as the number-master
// window lists it; 0 for a number it does not list.
std::int16_t NumberMasterWidth(std::int32_t masterNumber);

// Creates the code master of the kind (for kinds 3 to 5 of the prefecture) when it
// is missing; an existing file is never touched.
void EnsureCodeMasterFile(std::int16_t kind, std::int32_t prefectureCode);

// Creates the number master when it is missing. The master's listed width; 255 when
// the file was created (its item field always takes 255 characters).
std::int16_t EnsureNumberMasterFile(std::int32_t masterNumber);

}  // namespace kl_mst
