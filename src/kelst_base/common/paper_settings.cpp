/*
 * Reads and writes the paper, zoom and print shift of the reports as text in one settings file.
 * Numbers are read leniently, so a missing or damaged entry ends in a usable value instead of an
 * error. GetPaperScale builds on LoadPaperSettings and then fits the zoom to the paper.
 */
#include "platform/outside_headers.h"

#include "common/paper_settings.h"

#include "common/app_folder.h"
#include "common/paths.h"
#include "common/settings_files.h"

#include <cmath>

namespace ZkGlobal {

namespace {

// Kelst.ini of the application folder.
QString settingsFile() { return kelst::SettingsFilePath(app::Folder()); }

QString read(const QString& section, const QString& key)
{
    return ZkGlobal::ReadIniString(section, key, settingsFile());
}

void write(const QString& section, const QString& key, const QString& value)
{
    ZkGlobal::WriteIniString(section, key, settingsFile(), value);
}

// The number a decimal text starts with, as the settings files hold them; 0 for none.
double leadingNumber(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype end = 0;
    if (end < t.size() && (t[end] == u'-' || t[end] == u'+')) ++end;
    while (end < t.size() && (t[end].isDigit() || t[end] == u'.')) ++end;
    bool ok = false;
    const double v = t.left(end).toDouble(&ok);
    return ok ? v : 0.0;
}

QString decimalText(double v) { return QString::number(v, 'g', 15); }

}  // namespace

double ReadPaperShift(const QString& section) { return leadingNumber(read(section, QString())); }

void LoadPaperSettings(const QString& reportKey, QString& paper, std::int16_t& zoom, double& xShift, double& yShift)
{
    paper = read(QStringLiteral("PaperSize"), reportKey);
    // Stays a double until the range test, because an oversized value cast to 16 bits first could
    // come out looking valid. Rounding precedes the test, so 49.5 becomes 50 and is accepted.
    const double z = std::nearbyint(leadingNumber(read(QStringLiteral("PaperScale"), reportKey)));
    xShift = ReadPaperShift(QStringLiteral("PaperXidou"));
    yShift = ReadPaperShift(QStringLiteral("PaperYidou"));
    if (paper.isEmpty()) paper = QStringLiteral("A4");
    // Beyond the 16-bit range is out of range as well.
    zoom = (z < 50 || z > 400) ? std::int16_t(100) : static_cast<std::int16_t>(z);
}

void SavePaperSettings(const QString& reportKey, const QString& paper, std::int16_t zoom, double xShift, double yShift)
{
    write(QStringLiteral("PaperSize"), reportKey, paper);
    write(QStringLiteral("PaperScale"), reportKey, QString::number(zoom));
    write(QStringLiteral("PaperXidou"), QString(), decimalText(xShift));
    write(QStringLiteral("PaperYidou"), QString(), decimalText(yShift));
}

void GetPaperScale(const QString& reportKey, QString& paper, std::int16_t& zoom)
{
    double x = 0, y = 0;
    LoadPaperSettings(reportKey, paper, zoom, x, y);
    double z = zoom;
    // The loaded zoom is at most 400, so the result is at most 564 and fits 16 bits. A zoom of 75
    // becomes 106 on A3.
    if (paper == u"B4") z = std::nearbyint(zoom * 1.22);
    else if (paper == u"A3") z = std::nearbyint(zoom * 1.41);
    zoom = static_cast<std::int16_t>(z);
}

}  // namespace ZkGlobal
