#pragma once
// The kill run of the bulk delete: the data file of the merge's kill run with a file
// of every kind the delete lists (and the kinds it leaves), everything ticked and
// deleted through its window. Used by kill_runs_sets.cpp.

#include <QString>

namespace killdelete {

// The data file before the run; its dump is written by the merge's preparation.
int Prepare(const QString& dir);
// The run: 全ON, then 削除開始 answered yes.
void Drive();

}  // namespace killdelete
