#pragma once
// The municipality a window of the data file last worked on, kept as SikuNo and
// SikuMei in section "Path" of the data file's Kelst.ini, so that the next window
// opens on it.

#include <QString>

class QLineEdit;
class QSpinBox;

namespace kelst {

// Kelst.ini of the data-file folder.
QString KelstIniPath(const QString& dataFileFolder);

// Fills the number field (0 … 999; a missing or unreadable number gives 0) and the
// name field.
void ReadLastMunicipality(const QString& dataFileFolder, QSpinBox* number, QLineEdit* name);
void WriteLastMunicipality(const QString& dataFileFolder, const QSpinBox* number, const QLineEdit* name);

}  // namespace kelst
