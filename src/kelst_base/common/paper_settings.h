#pragma once
// Paper, zoom and print shift of the reports, kept in Kelst.ini of the application
// folder: paper and zoom per report key, one shift pair for all reports.

#include <QString>

#include <cstdint>

namespace ZkGlobal {

// Paper ("A4" when none is stored), zoom (100 when outside 50…400) and the two
// shifts in millimetres (0 when missing).
void LoadPaperSettings(const QString& reportKey, QString& paper, std::int16_t& zoom, double& xShift, double& yShift);

// Writes PaperSize and PaperScale under the report key, then PaperXidou and
// PaperYidou under the empty key.
void SavePaperSettings(const QString& reportKey, const QString& paper, std::int16_t zoom, double xShift, double yShift);

// Paper and zoom as loaded; the zoom enlarged so that an A4 layout fills B4 (×1.22)
// or A3 (×1.41), rounded half to even.
void GetPaperScale(const QString& reportKey, QString& paper, std::int16_t& zoom);

// The print shift in millimetres (section "PaperXidou" or "PaperYidou").
double ReadPaperShift(const QString& section);

}  // namespace ZkGlobal
