/*
 * Builds the names and paths of a municipality's database files from its number and a file kind.
 * Each function extends the one before it, from suffix to ending, name and path, so one switch
 * decides how a kind is spelt. Only FindMunicipalityFile looks at the disk.
 */
#include "platform/outside_headers.h"

#include "common/municipality_files.h"

#include "common/paths.h"
#include "platform/fs/path.h"

namespace kelst {

namespace {

QStringView suffixOf(MunicipalityFileKind kind)
{
    switch (kind) {
    case SiteRecordFile: return u"_h";
    case MemoPriceFile: return u"_m";
    case FreeColumnFile: return u"_K";
    case RankingFile: return u"_s";
    case CorrectionRateFile: return u"_d";
    case GroupFile: return u"_8";
    }
    return u"";
}

}  // namespace

QString MunicipalityFileName(double municipalityNumber, MunicipalityFileKind kind)
{
    // The cast cuts off a fraction, and 3 is a minimum width: 5 gives 005, while four digits stay
    // whole.
    return QStringLiteral("kl_") +
           QStringLiteral("%1").arg(static_cast<qlonglong>(municipalityNumber), 3, 10, QLatin1Char('0')) +
           MunicipalityFileEnding(kind);
}

QString MunicipalityFileEnding(MunicipalityFileKind kind) { return suffixOf(kind).toString() + QStringLiteral(".MDB"); }

QString MunicipalityFilePath(const QString& dataFileFolder, double municipalityNumber, MunicipalityFileKind kind)
{
    return ZkGlobal::AddTrailingBackslash(dataFileFolder) + MunicipalityFileName(municipalityNumber, kind);
}

QString FindMunicipalityFile(const QString& dataFileFolder, double municipalityNumber, MunicipalityFileKind kind)
{
    return fs::resolve(MunicipalityFilePath(dataFileFolder, municipalityNumber, kind));
}

}  // namespace kelst
