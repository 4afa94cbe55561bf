// The names of the per-municipality files: the ones the files are stored under, which
// the upgrade recognises by their endings.

#include "test_support.h"

#include "common/municipality_files.h"
#include "data/upgrade_routing.h"

#include <QDir>
#include <QFile>

namespace municipality_files_test {

namespace {

using kelst::MunicipalityFileKind;
using upgrade::Kind;

struct NameCase {
    MunicipalityFileKind kind;
    const char* name12;    // municipality 12
    const char* name1201;  // municipality 1201
    Kind upgradeKind;
};

const NameCase kNames[] = {
    {kelst::SiteRecordFile, "kl_012_h.MDB", "kl_1201_h.MDB", Kind::SiteRecord},
    {kelst::MemoPriceFile, "kl_012_m.MDB", "kl_1201_m.MDB", Kind::MemoPrice},
    {kelst::FreeColumnFile, "kl_012_K.MDB", "kl_1201_K.MDB", Kind::FreeColumn},
    {kelst::RankingFile, "kl_012_s.MDB", "kl_1201_s.MDB", Kind::Ranking},
    {kelst::CorrectionRateFile, "kl_012_d.MDB", "kl_1201_d.MDB", Kind::CorrectionRate},
    {kelst::GroupFile, "kl_012_8.MDB", "kl_1201_8.MDB", Kind::Group},
};

TEST(MunicipalityFiles, EachKindHasTheNameItsFilesAreStoredUnder)
{
    for (const NameCase& c : kNames) {
        EXPECT_EQ(kelst::MunicipalityFileName(12, c.kind), QString::fromLatin1(c.name12));
        EXPECT_EQ(kelst::MunicipalityFileName(1201, c.kind), QString::fromLatin1(c.name1201));
        // The upgrade of an opened data file knows the file by the same name.
        EXPECT_EQ(upgrade::RouteFor(kelst::MunicipalityFileName(12, c.kind), QStringLiteral("/d/DATA/0001")).kind,
                  c.upgradeKind)
            << c.name12;
    }
}

TEST(MunicipalityFiles, ThePathIsTheNameInTheDataFileFolder)
{
    const QString folder = QStringLiteral("/d/DATA/0001");
    EXPECT_EQ(kelst::MunicipalityFilePath(folder, 7, kelst::SiteRecordFile),
              QStringLiteral("/d/DATA/0001/kl_007_h.MDB"));
    EXPECT_EQ(kelst::MunicipalityFilePath(folder + u'/', 7, kelst::GroupFile),
              QStringLiteral("/d/DATA/0001/kl_007_8.MDB"));
}

class MunicipalityFilesOnDisk : public testsupport::PlatformTest {};

TEST_F(MunicipalityFilesOnDisk, AFileIsFoundUnderTheSpellingItHasOnTheDisk)
{
    QFile stored(path(QStringLiteral("KL_012_H.MDB")));
    ASSERT_TRUE(stored.open(QIODevice::WriteOnly));
    stored.close();
    EXPECT_EQ(kelst::FindMunicipalityFile(appFolder(), 12, kelst::SiteRecordFile),
              QDir::toNativeSeparators(path(QStringLiteral("KL_012_H.MDB"))));
    // A missing file keeps the spelling it will be made under.
    EXPECT_EQ(kelst::FindMunicipalityFile(appFolder(), 12, kelst::MemoPriceFile),
              QDir::toNativeSeparators(path(QStringLiteral("kl_012_m.MDB"))));
}

}  // namespace

}  // namespace municipality_files_test
