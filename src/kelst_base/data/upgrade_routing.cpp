#include "platform/outside_headers.h"

#include "data/upgrade_routing.h"

#include "common/data_file_folder.h"
#include "common/folder_settings.h"
#include "common/master_file_names.h"
#include "common/municipality_files.h"
#include "platform/vb/conversion.h"

#include <vector>

namespace upgrade {

namespace {

struct Ending {
    QString ending;
    Kind kind;
    const char16_t* requiredDate;  // nullptr: not upgraded when a data file opens
};

// Checked in this order; no ending is the end of another one in the list. Built on
// first use, never while the program starts: the endings come from another file's
// functions.
const std::vector<Ending>& endings()
{
    static const std::vector<Ending> table = {
        {kelst::kFileListName, Kind::FileList, nullptr},
        {kelst::kTitleFileName, Kind::Header, u"20140206"},
        {kelst::MunicipalityFileEnding(kelst::SiteRecordFile), Kind::SiteRecord, u"20130704"},
        {kelst::MunicipalityFileEnding(kelst::MemoPriceFile), Kind::MemoPrice, u"20130801"},
        {kelst::MunicipalityFileEnding(kelst::FreeColumnFile), Kind::FreeColumn, u"20040825"},
        {kelst::MunicipalityFileEnding(kelst::RankingFile), Kind::Ranking, u"20040825"},
        {kelst::MunicipalityFileEnding(kelst::CorrectionRateFile), Kind::CorrectionRate, u"20040825"},
        {kelst::kChangeRateStoreName, Kind::Table05, u"20040825"},
        {kelst::kRankListStoreName, Kind::Table07, u"20040825"},
        {kelst::kBlockRankStoreName, Kind::Table072, u"20040825"},
        {kelst::MunicipalityFileEnding(kelst::GroupFile), Kind::Group, u"20040825"},
        {kelst::kContactPairsName, Kind::Opt1, u"20040825"},
        {kelst::kBenchmarkSitesName, Kind::Opt2, u"20040825"},
        {kelst::kNeighbourPricesName, Kind::Opt3, u"20040825"},
        {kelst::kBoundaryPairsName, Kind::BorderAdjustment, nullptr},
        // Prefecture files are named after the prefecture: 東京都, 大阪府, 北海道 as well.
        {QStringLiteral("県.MDB"), Kind::Prefecture, u"20130804"},
        {QStringLiteral("都.MDB"), Kind::Prefecture, u"20130804"},
        {QStringLiteral("府.MDB"), Kind::Prefecture, u"20130804"},
        {QStringLiteral("道.MDB"), Kind::Prefecture, u"20130804"},
    };
    return table;
}

const Ending* FindEnding(const QString& fileName)
{
    const QString upper = fileName.toUpper();
    for (const Ending& e : endings())
        if (upper.endsWith(e.ending.toUpper())) return &e;
    return nullptr;
}

// The last element of a folder path, upper-cased; either separator counts and one
// trailing separator is ignored.
QString LastFolderElement(QString folder)
{
    while (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))) folder.chop(1);
    const qsizetype cut = std::max(folder.lastIndexOf(QLatin1Char('/')), folder.lastIndexOf(QLatin1Char('\\')));
    if (cut < 0) return QString();  // a bare name is not a folder of the masters
    return folder.mid(cut + 1).toUpper();
}

}  // namespace

bool IsBackupName(const QString& fileName) { return fileName.left(3).toUpper() == QStringLiteral("BAK"); }

std::optional<QString> RequiredDateInDataFile(const QString& fileName)
{
    const Ending* e = FindEnding(fileName);
    if (!e || !e->requiredDate) return std::nullopt;
    return QString::fromUtf16(e->requiredDate);
}

Route RouteFor(const QString& fileName, const QString& folder)
{
    if (const Ending* e = FindEnding(fileName)) return Route{e->kind, 0};
    const QString last = LastFolderElement(folder);
    if (last == kelst::kDefaultMasterFolderName) {
        if (fileName.toUpper().endsWith(kelst::kSettingsMasterName.toUpper())) return Route{Kind::SettingsMaster, 0};
        return Route{Kind::NumberMaster, 0};
    }
    if (last == kelst::kDefaultCodeFolderName) return Route{Kind::CodeMaster, CodeMasterKind(fileName)};
    if (last == kelst::kDefaultSentenceMasterFolderName) return Route{Kind::TextMaster, 0};
    return Route{};
}

int CodeMasterKind(const QString& fileName)
{
    if (fileName.size() < 6) return 0;
    const QChar sixth = fileName.at(5);
    if (sixth < QLatin1Char('0') || sixth > QLatin1Char('9')) return 0;
    if (sixth == QLatin1Char('3') || sixth == QLatin1Char('4') || sixth == QLatin1Char('5')) return sixth.digitValue();
    return static_cast<int>(vb::Val(QStringView(fileName).mid(5, 3)));
}

}  // namespace upgrade
