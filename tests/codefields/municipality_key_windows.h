#pragma once
// Every window whose key is a municipality (a municipality field whose number calls up,
// lists, reads or writes the data file's rows under it), in two lists: the windows that
// show a municipality's rows and save them under it, which the key test drives
// (municipality_keys_test.cpp), and those that save no rows they show, with why. The walk
// over every window (code_fields_test.cpp) finds each key and holds it to these lists.

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace municipalitykeys {

QStringList WindowsSavingRows();
// The window and why its key saves no rows it shows.
std::vector<std::pair<QString, QString>> WindowsSavingNoRows();

}  // namespace municipalitykeys
