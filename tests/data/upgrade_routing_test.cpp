// Which files the upgrade looks at, with which date, and which creator rebuilds them.
#include "test_support.h"

#include "data/upgrade_routing.h"

namespace upgrade_routing_test {

namespace {

using namespace upgrade;

TEST(UpgradeRouting, RequiredDatesOfTheFilesOfADataFile)
{
    // A null date marks a name that must give no date at all, which is not the same as an empty
    // one: an empty required date makes UpgradeDatabaseFile rebuild.
    struct {
        const char* name;
        const char* date;
    } cases[] = {
        {"kl_01.MDB", "20140206"},
        {"KL_01.mdb", "20140206"},
        {"kl_012_h.MDB", "20130704"},
        {"KL_012_H.MDB", "20130704"},
        {"kl_012_m.MDB", "20130801"},
        {"kl_012_K.MDB", "20040825"},
        {"kl_012_s.MDB", "20040825"},
        {"kl_012_d.MDB", "20040825"},
        {"kl_05.MDB", "20040825"},
        {"kl_07.MDB", "20040825"},
        {"kl_072.MDB", "20040825"},
        {"kl_012_8.MDB", "20040825"},
        {"kl_opt1.MDB", "20040825"},
        {"kl_opt2.MDB", "20040825"},
        {"kl_opt3.MDB", "20040825"},
        {"kl_千葉県.mdb", "20130804"},
        {"kl_東京都.mdb", "20130804"},
        {"kl_大阪府.MDB", "20130804"},
        {"kl_京都府.mdb", "20130804"},
        {"kl_北海道.mdb", "20130804"},
        // Not upgraded when a data file opens.
        {"kl_ken_03.MDB", nullptr},
        {"kl_Ken_02_Pat.MDB", nullptr},
        {"kl_FILE.MDB", nullptr},
        {"kl_012_h.txt", nullptr},
        {"Kelst.ini", nullptr},
        {"kl_012_x.MDB", nullptr},
        {"kl_0721.MDB", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The names hold Japanese characters, so the bytes are decoded as UTF-8 rather than as
        // Latin-1.
        const auto d = RequiredDateInDataFile(QString::fromUtf8(c.name));
        if (c.date) {
            // Fatal, because reading an empty optional in the next line would be undefined.
            ASSERT_TRUE(d.has_value());
            EXPECT_EQ(*d, QString::fromUtf8(c.date));
        } else {
            EXPECT_FALSE(d.has_value());
        }
    }
}

// The first three letters decide, in either case and with nothing required after them, so bAkx
// counts as a backup.
TEST(UpgradeRouting, BackupNamesAreNeverUpgraded)
{
    for (const char* n : {"Bakkl_012_h.MDB", "bak_kl_01.MDB", "BAKKL_01.MDB", "bAkx"})
        EXPECT_TRUE(IsBackupName(QString::fromUtf8(n))) << n;
    // Bak further inside the name does not count, nor does a name shorter than three letters. The
    // last case uses full-width letters: ignoring case does not make them equal to the half-width
    // ones.
    for (const char* n : {"kl_Bak.MDB", "ba", "", "ＢＡＫkl_01.MDB"})
        EXPECT_FALSE(IsBackupName(QString::fromUtf8(n))) << n;
}

// The name is tried first and the folder only when the name settles nothing, so kl_012_h.MDB stays
// a site record even inside MST.
TEST(UpgradeRouting, CreatorByNameThenByFolder)
{
    // Only the last part of the folder path counts, in either letter case, with a trailing slash
    // or with backslashes. It must match whole: neither Masters nor XMST passes for MST. A name
    // that starts like a known one, such as kl_Ken_02_Pat.MDB, still gives Unknown.
    struct {
        const char* name;
        const char* folder;
        Kind kind;
        int codeKind;
    } cases[] = {
        {"kl_FILE.MDB", "/d/DATA", Kind::FileList, 0},
        {"kl_file.mdb", "/d/DATA", Kind::FileList, 0},
        {"kl_01.MDB", "/d/DATA/0001", Kind::Header, 0},
        {"kl_012_h.MDB", "/d/DATA/0001", Kind::SiteRecord, 0},
        {"kl_012_m.MDB", "/d/DATA/0001", Kind::MemoPrice, 0},
        {"kl_012_k.MDB", "/d/DATA/0001", Kind::FreeColumn, 0},
        {"kl_012_s.MDB", "/d/DATA/0001", Kind::Ranking, 0},
        {"kl_012_d.MDB", "/d/DATA/0001", Kind::CorrectionRate, 0},
        {"kl_05.MDB", "/d/DATA/0001", Kind::Table05, 0},
        {"kl_07.MDB", "/d/DATA/0001", Kind::Table07, 0},
        {"kl_072.MDB", "/d/DATA/0001", Kind::Table072, 0},
        {"kl_012_8.MDB", "/d/DATA/0001", Kind::Group, 0},
        {"kl_opt1.MDB", "/d/DATA/0001", Kind::Opt1, 0},
        {"kl_opt2.MDB", "/d/DATA/0001", Kind::Opt2, 0},
        {"kl_opt3.MDB", "/d/DATA/0001", Kind::Opt3, 0},
        {"kl_ken_03.mdb", "/d/DATA/0001", Kind::BorderAdjustment, 0},
        {"kl_東京都.mdb", "/d/DATA/0001", Kind::Prefecture, 0},
        {"kl_Ken_02_Pat.MDB", "/d/DATA/0001", Kind::Unknown, 0},
        {"SET_001.MDB", "/d/MST", Kind::SettingsMaster, 0},
        {"set_001.mdb", "/d/mst/", Kind::SettingsMaster, 0},
        {"MST1_001.MDB", "/d/MST", Kind::NumberMaster, 0},
        {"MST1_001.MDB", "C:\\kelst\\MST", Kind::NumberMaster, 0},
        {"MST1_001.MDB", "/d/Masters", Kind::Unknown, 0},
        {"MST1_001.MDB", "/d/XMST", Kind::Unknown, 0},
        {"CODE_401.MDB", "/d/CODE", Kind::CodeMaster, 4},
        {"CODE_502.MDB", "/d/code", Kind::CodeMaster, 5},
        {"CODE_312.MDB", "/d/CODE", Kind::CodeMaster, 3},
        {"CODE_001.MDB", "/d/CODE", Kind::CodeMaster, 1},
        {"code_002.MDB", "/d/CODE", Kind::CodeMaster, 2},
        {"CODE_X01.MDB", "/d/CODE", Kind::CodeMaster, 0},
        {"BUN_001.MDB", "/d/BUN", Kind::TextMaster, 0},
        // A name ending of a data-file kind wins over the folder.
        {"kl_012_h.MDB", "/d/MST", Kind::SiteRecord, 0},
    };
    for (const auto& c : cases) {
        // Making the first operand a std::string turns the plus signs into concatenation; two char
        // pointers cannot be added.
        SCOPED_TRACE(std::string(c.name) + " in " + c.folder);
        const Route r = RouteFor(QString::fromUtf8(c.name), QString::fromUtf8(c.folder));
        EXPECT_EQ(r.kind, c.kind);
        // The value 0 does not tell a code master from other files. CODE_X01.MDB also gives 0
        // while its kind is CodeMaster, so kind has to be looked at first.
        EXPECT_EQ(r.codeKind, c.codeKind);
    }
}

// A first digit of 3, 4 or 5 is the kind by itself, so CODE_401 gives 4 and CODE_3XX gives 3. In
// the other cases the digits are read as one number: CODE_010 gives 10 and CODE_601 gives 601.
TEST(UpgradeRouting, CodeMasterKindFromTheName)
{
    struct {
        const char* name;
        int kind;
    } cases[] = {
        {"CODE_401.MDB", 4},  {"CODE_502.MDB", 5},   {"CODE_3XX.MDB", 3}, {"CODE_001.MDB", 1}, {"CODE_002.MDB", 2},
        {"CODE_010.MDB", 10}, {"CODE_601.MDB", 601}, {"CODE_0A1.MDB", 0}, {"CODE_A01.MDB", 0}, {"CODE", 0},
    };
    // Names with a letter in the way (CODE_0A1, CODE_A01) and the bare CODE without a number give
    // 0 instead of failing, and a schema for kind 0 is then refused by Check.
    for (const auto& c : cases) EXPECT_EQ(CodeMasterKind(QString::fromUtf8(c.name)), c.kind) << c.name;
}

}  // namespace

}  // namespace upgrade_routing_test
