#pragma once
// The saved state of the two price-ranking windows in their grid-cell stores
// kl_07.MDB and kl_072.MDB of the open data file: the order option, the group
// boxes, (kl_072) the block and pattern texts, and the three grids.

#include <QString>

class kl_07;
class kl_072;

namespace kelst {

struct CellStore;

QString Table07Path();
QString Table072Path();

// Nothing happens when the file is missing.
void LoadTable07(kl_07& window);
// Creates the file when missing; replaces its rows in one transaction.
bool SaveTable07(kl_07& window);
void LoadTable072(kl_072& window);
bool SaveTable072(kl_072& window);
// The state as the window shows it, as the save writes it.
CellStore Table07(const kl_07& window);
CellStore Table072(const kl_072& window);

}  // namespace kelst
