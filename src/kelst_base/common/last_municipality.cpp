/*
 * Carries a number and a name between two entry fields and the ini file of a data-file folder.
 * Reading and writing build the path through the same function, so both use one file. The fields
 * are used without a null check and must exist.
 */
#include "platform/outside_headers.h"

#include "common/last_municipality.h"

#include "common/paths.h"
#include "common/settings_files.h"
#include "platform/vb/conversion.h"

#include <QLineEdit>
#include <QSpinBox>

#include <algorithm>

namespace kelst {

QString KelstIniPath(const QString& dataFileFolder) { return kelst::SettingsFilePath(dataFileFolder); }

void ReadLastMunicipality(const QString& dataFileFolder, QSpinBox* number, QLineEdit* name)
{
    const QString ini = KelstIniPath(dataFileFolder);
    // Limited while still a double, since converting one beyond the int range is undefined: 1234
    // gives 999 and -5 gives 0.
    number->setValue(static_cast<int>(std::clamp(
        vb::Val(ZkGlobal::ReadIniString(QStringLiteral("SikuNo"), QStringLiteral("Path"), ini)), 0.0, 999.0)));
    name->setText(ZkGlobal::ReadIniString(QStringLiteral("SikuMei"), QStringLiteral("Path"), ini));
}

void WriteLastMunicipality(const QString& dataFileFolder, const QSpinBox* number, const QLineEdit* name)
{
    const QString ini = KelstIniPath(dataFileFolder);
    ZkGlobal::WriteIniString(QStringLiteral("SikuNo"), QStringLiteral("Path"), ini, QString::number(number->value()));
    ZkGlobal::WriteIniString(QStringLiteral("SikuMei"), QStringLiteral("Path"), ini, name->text());
}

}  // namespace kelst
