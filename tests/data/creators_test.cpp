// Every creator makes its file with the layout of its kind, empty, closed, and
// stamped where the stamp belongs.
#include "test_support.h"

#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "data/database_creators.h"
#include "layout_cases.h"
#include "platform/ini/ini.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

namespace creators_test {

namespace {

using namespace layouts;

// Turns a field read back from the engine into the schema form, so that stored fields and layout
// tables can go through the same Describe. The size is kept for text fields and set to 0 for other
// types, whatever size the engine reports for them.
schema::FieldDef FromJet(const jet::Field& f)
{
    schema::FieldDef d;
    d.name = f.Name;
    d.type = f.Type;
    d.size = f.Type == jet::dbText ? f.Size : 0;
    d.defaultValue = f.DefaultValue;
    d.allowZeroLength = f.AllowZeroLength;
    d.required = f.Required;
    return d;
}

// The list is built on the first call and never changed afterwards, so the returned reference
// stays valid for the rest of the run. A label that is not in the list throws with the label as
// its message, which fails the test instead of comparing against a wrong layout.
const LayoutCase& CaseNamed(const char* label)
{
    static const std::vector<LayoutCase> cases = Cases();
    for (const LayoutCase& c : cases)
        if (std::string(c.label) == label) return c;
    throw std::runtime_error(label);
}

// The stored table against its layout table.
void ExpectTable(const jet::TableDef& t, const LayoutCase& c)
{
    SCOPED_TRACE(c.label);
    EXPECT_EQ(t.Name, S(c.tableName));
    // This must stop the helper, since the loop indexes both lists with the same i and a shorter
    // layout would be read past its end. ASSERT returns from this helper alone; the calling test
    // goes on.
    ASSERT_EQ(t.Fields.size(), c.fields.size());
    for (size_t i = 0; i < t.Fields.size(); ++i) {
        EXPECT_EQ(Describe(FromJet(t.Fields[i])), S(c.fields[i])) << "field " << (i + 1);
        const int type = t.Fields[i].Type;
        // Text and memo fields must accept an empty string, and fields of other types must not
        // have the flag set.
        EXPECT_EQ(t.Fields[i].AllowZeroLength, type == jet::dbText || type == jet::dbMemo) << "field " << (i + 1);
        EXPECT_FALSE(t.Fields[i].Required);
    }
    ASSERT_EQ(t.Indexes.size(), c.indexes.size());
    for (size_t i = 0; i < t.Indexes.size(); ++i) {
        EXPECT_EQ(t.Indexes[i].Name, S(c.indexes[i].name));
        EXPECT_EQ(t.Indexes[i].Primary, c.indexes[i].primary);
        // Uniqueness is checked for secondary indexes alone: they must allow duplicates. For a
        // primary index the Primary flag is the whole check.
        if (!c.indexes[i].primary) {
            EXPECT_FALSE(t.Indexes[i].Unique);
        }
        QStringList want;
        for (const char16_t* f : c.indexes[i].fields) want << S(f);
        // Compared as ordered lists, so the same fields in another order fail.
        EXPECT_EQ(t.Indexes[i].Fields, want);
    }
}

// "name:type[:0]" of every field of a stored table.
QStringList Described(const jet::TableDef& t)
{
    QStringList out;
    for (const jet::Field& f : t.Fields) out << Describe(FromJet(f));
    return out;
}

// Counts by stepping through a snapshot to its end, so an empty table gives 0. The brackets let a
// table name pass that SQL would not take bare.
long RowCount(jet::Database& db, const QString& table)
{
    auto rs = db.OpenRecordset(QStringLiteral("SELECT * FROM [%1]").arg(table), jet::dbOpenSnapshot);
    long n = 0;
    while (!rs->IsEOF()) {
        ++n;
        rs->MoveNext();
    }
    return n;
}

// Points the shared runtime state at folders below the test's own path. The creators are given a
// data file number, not a folder, for their stamp, and number 7 belongs to DATA/0007, where
// dataFile puts its files and the tests look for the stamp.
class Creators : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        kelst::State().DataFolder = path(QStringLiteral("DATA"));
        kelst::State().MasterFolder = path(QStringLiteral("MST"));
        kelst::State().TextMasterFolder = path(QStringLiteral("BUN"));
        kelst::State().CodeFolder = path(QStringLiteral("CODE"));
        // Makes DATA/0007 but no other numbered folder, which the missing-folder check with number
        // 9 depends on. The folder "elsewhere" lies outside DATA, for a database made away from
        // its data file.
        for (const char* d : {"DATA/0007", "MST", "BUN", "CODE", "elsewhere"})
            QDir().mkpath(path(QString::fromUtf8(d)));
    }
    QString dataFile(const QString& name) const { return path(QStringLiteral("DATA/0007/")) + name; }
    // Reads the Ver entry of one section from the Kelst.ini in the given folder. The tests take an
    // empty string to mean that no stamp was written.
    QString stamp(const QString& folder, const QString& section) const
    {
        return ZkGlobal::ReadIniString(section, QStringLiteral("Ver"), path(folder) + QStringLiteral("/Kelst.ini"));
    }
};

// One line of the creator table: how to make the file and what must be found afterwards.
struct CreatorCase {
    const char* file;
    // The lambdas below take auto& parameters; this signature fixes them to the path and the slot.
    // Each one adds the arguments its own creator needs, such as the number 7 or the name to
    // stamp.
    std::function<void(const QString&, jet::DatabasePtr&)> create;
    std::vector<const char*> layouts;  // one per table, in creation order
    // The section to read in Kelst.ini. Its letter case may differ from the file name:
    // KL_012_K.MDB is looked up as kl_012_k.mdb.
    const char* stampKey;              // nullptr: no stamp
    // True where the creator leaves the slot null; otherwise the slot must hold a database object
    // that is already closed.
    bool slotEmptied;
};

// Runs the creators one after another in the same DATA/0007 folder, so their stamps collect in one
// Kelst.ini and must not get in each other's way.
TEST_F(Creators, EveryKindHasItsTablesEmptyClosedAndStamped)
{
    using namespace kelst;
    const std::vector<CreatorCase> cases = {
        {"kl_FILE.MDB",
         [](auto& p, auto& s) { CreateFileListDatabase(QStringLiteral("kl_file"), p, s); },
         {"file list"},
         nullptr,
         false},
        {"kl_01.MDB",
         [](auto& p, auto& s) { CreateHeaderDatabase(7, p, s); },
         {"title main", "title municipalities", "title blocks"},
         "KL_01.MDB",
         false},
        {"kl_012_h.MDB",
         [](auto& p, auto& s) { CreateSiteRecordDatabase(7, p, s, QStringLiteral("kl_012_h.MDB")); },
         {"site records", "site remarks"},
         "kl_012_h.MDB",
         false},
        {"kl_012_m.MDB",
         [](auto& p, auto& s) { CreateMemoPriceDatabase(7, p, s, QStringLiteral("kl_012_m.MDB")); },
         {"memo prices"},
         "kl_012_m.MDB",
         false},
        {"kl_012_s.MDB",
         [](auto& p, auto& s) { CreateRankingDatabase(7, p, s, QStringLiteral("kl_012_s.MDB")); },
         {"study points"},
         "kl_012_s.MDB",
         false},
        {"KL_012_K.MDB",
         [](auto& p, auto& s) { CreateFreeColumnDatabase(7, p, s, QStringLiteral("KL_012_K.MDB")); },
         {"item contents", "item settings"},
         "kl_012_k.mdb",
         true},
        {"kl_012_d.MDB",
         [](auto& p, auto& s) { CreateCorrectionRateDatabase(7, p, s, QStringLiteral("kl_012_d.MDB")); },
         {"correction trend"},
         "kl_012_d.MDB",
         false},
        {"kl_012_8.MDB",
         [](auto& p, auto& s) { CreateGroupDatabase(7, p, s, QStringLiteral("kl_012_8.MDB")); },
         {"site groups"},
         "kl_012_8.MDB",
         false},
        {"kl_05.MDB",
         [](auto& p, auto& s) { CreateTable05Database(7, p, s, QStringLiteral("kl_05.MDB")); },
         {"numeric cells", "text cells"},
         "kl_05.MDB",
         false},
        {"kl_07.MDB",
         [](auto& p, auto& s) { CreateTable07Database(7, p, s, QStringLiteral("kl_07.MDB")); },
         {"numeric cells", "text cells"},
         "kl_07.MDB",
         false},
        {"kl_072.MDB",
         [](auto& p, auto& s) { CreateTable072Database(7, p, s, QStringLiteral("kl_072.MDB")); },
         {"numeric cells", "text cells"},
         "kl_072.MDB",
         false},
        {"kl_opt1.MDB",
         [](auto& p, auto& s) { CreateOpt1Database(7, p, s, QStringLiteral("kl_opt1.MDB")); },
         {"contact pairs"},
         "kl_opt1.MDB",
         false},
        {"kl_opt2.MDB",
         [](auto& p, auto& s) { CreateOpt2Database(7, p, s, QStringLiteral("kl_opt2.MDB")); },
         {"base sites"},
         "kl_opt2.MDB",
         false},
        {"kl_opt3.MDB",
         [](auto& p, auto& s) { CreateOpt3Database(7, p, s, QStringLiteral("kl_opt3.MDB")); },
         {"volume numbers"},
         "kl_opt3.MDB",
         false},
        {"kl_千葉県.mdb",
         [](auto& p, auto& s) { CreatePrefectureDatabase(7, p, s, QStringLiteral("kl_千葉県.MDB")); },
         {"prefecture"},
         "kl_千葉県.MDB",
         false},
    };
    for (const CreatorCase& c : cases) {
        SCOPED_TRACE(c.file);
        const QString file = dataFile(QString::fromUtf8(c.file));
        // A fresh slot for each case, so a non-null result can only have been put there by the
        // creator just called.
        jet::DatabasePtr slot;
        c.create(file, slot);
        if (c.slotEmptied) {
            EXPECT_EQ(slot, nullptr);
        } else {
            ASSERT_NE(slot, nullptr);
            EXPECT_FALSE(slot->IsOpen());
        }
        ASSERT_TRUE(QFileInfo::exists(file));
        // Opens the file again by its path, so the checks below see what was stored on disk and
        // not what the creator held in memory.
        auto db = jet::OpenDatabase(file);
        QStringList wantTables;
        for (const char* l : c.layouts) wantTables << S(CaseNamed(l).tableName);
        // The order counts too: tables must come back in the order in which the layouts are
        // listed.
        EXPECT_EQ(db->TableNames(), wantTables);
        for (const char* l : c.layouts) {
            const LayoutCase& lc = CaseNamed(l);
            ExpectTable(db->GetTableDef(S(lc.tableName)), lc);
            EXPECT_EQ(RowCount(*db, S(lc.tableName)), 0);
        }
        db->Close();
        if (c.stampKey) {
            EXPECT_EQ(stamp(QStringLiteral("DATA/0007"), QString::fromUtf8(c.stampKey)), QStringLiteral("20251101"));
        } else {
            // Passes when there is no Kelst.ini or when it has no Ver for this file. The file list
            // is the first case, so the ini may not exist yet; its section is looked at once more
            // after the loop, when the other creators have written theirs.
            EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("DATA/0007/Kelst.ini"))) &&
                         ini::find(path(QStringLiteral("DATA/0007/Kelst.ini")), QString::fromUtf8(c.file),
                                   QStringLiteral("Ver")));
        }
    }
    // The list and the sentence masters write no stamp anywhere.
    EXPECT_EQ(ini::readSection(path(QStringLiteral("DATA/0007/Kelst.ini")), QStringLiteral("kl_FILE.MDB")), QString());
    // Stamps belong in the numbered folder, not in its parent.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("DATA/Kelst.ini"))));
    // The two grid stores sharing a prefix keep separate sections.
    EXPECT_EQ(ini::readSection(path(QStringLiteral("DATA/0007/Kelst.ini")), QStringLiteral("kl_07.MDB")),
              QStringLiteral("Ver=20251101"));
}

// Fills one row under half-width spellings and a second under full-width ones. If the two
// spellings did not reach the same columns, the first row could not be written or the second would
// not count as a duplicate.
TEST_F(Creators, ReadersReachFullWidthNamesUnderHalfWidthSpellings)
{
    jet::DatabasePtr slot;
    kelst::CreatePrefectureDatabase(7, dataFile(QStringLiteral("kl_千葉県.mdb")), slot,
                                    QStringLiteral("kl_千葉県.MDB"));
    auto db = jet::OpenDatabase(dataFile(QStringLiteral("kl_千葉県.mdb")));
    auto rs = db->OpenRecordset(QStringLiteral("主テーブル"));
    // A row with only its SiteKey: the fourteen defaulted numbers hold 0, the rest Null.
    rs->AddNew();
    rs->SetValue(QStringLiteral("市区町村№"), 12.0);
    rs->SetValue(QStringLiteral("市区町村"), QStringLiteral("市"));
    rs->SetValue(QStringLiteral("標準宅地番号"), QStringLiteral("A"));
    rs->SetValue(QStringLiteral("標準宅地番号1"), 1.0);
    rs->SetValue(QStringLiteral("標準宅地番号2"), 0.0);
    rs->Update();
    // After AddNew and Update the new record is not the current one, so the recordset has to be
    // moved onto it before its values are read.
    rs->MoveFirst();
    int zeros = 0, nulls = 0;
    // Fields 0 to 5 are left out of both counts. With 182 fields that leaves 176, and 14 zeros
    // plus 162 Nulls make up exactly 176, so no field can hold anything else.
    for (int i = 6; i < rs->FieldCount(); ++i) {
        const vb::Variant v = rs->Value(i);
        if (v.isNull()) ++nulls;
        else if (v.isNumber() && v.numberValue() == 0) ++zeros;
    }
    EXPECT_EQ(zeros, 14);
    EXPECT_EQ(nulls, 182 - 6 - 14);
    // One of the numbers with a default, asked for with a half-width m.
    EXPECT_EQ(rs->Value(QStringLiteral("最寄駅直線距離m")), vb::Variant(0.0));
    EXPECT_EQ(rs->FieldAt(rs->FieldIndex(QStringLiteral("確定フラグ"))).Type, jet::dbInteger);
    // Two rows with one SiteKey are refused; a shared 整理番号 is not.
    rs->AddNew();
    rs->SetValue(QStringLiteral("市区町村№"), 12.0);
    rs->SetValue(QStringLiteral("市区町村"), QStringLiteral("市"));
    rs->SetValue(QStringLiteral("標準宅地番号"), QStringLiteral("A"));
    rs->SetValue(QStringLiteral("標準宅地番号１"), 1.0);
    rs->SetValue(QStringLiteral("標準宅地番号２"), 0.0);
    // Set in this row and not in the first, yet the row must still be refused, so this field does
    // not make a SiteKey different.
    rs->SetValue(QStringLiteral("標準宅地番号№"), 5.0);
    // Caught by hand because the error number matters: any other database error would also throw,
    // but would not show that the duplicate was the reason.
    try {
        rs->Update();
        ADD_FAILURE() << "duplicate SiteKey accepted";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number(), jet::err::DuplicateKey);
    }
}

// A creator has to make its database before it writes the stamp. Were the order reversed, a failed
// creation would leave a stamp for a file that was never made.
TEST_F(Creators, AnExistingFileIsRefusedAndLeftUnstamped)
{
    const QString file = dataFile(QStringLiteral("kl_012_h.MDB"));
    // The content is not a database at all, so the expected DatabaseExists error has to come from
    // the file being there and not from reading it.
    ASSERT_TRUE(testsupport::writeBytes(file, "keep me"));
    jet::DatabasePtr slot;
    try {
        kelst::CreateSiteRecordDatabase(7, file, slot, QStringLiteral("kl_012_h.MDB"));
        ADD_FAILURE() << "created over an existing file";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number(), jet::err::DatabaseExists);
    }
    EXPECT_EQ(testsupport::readBytes(file), QByteArray("keep me"));
    EXPECT_EQ(stamp(QStringLiteral("DATA/0007"), QStringLiteral("kl_012_h.MDB")), QString());
    // A missing folder: the error reaches the caller, nothing is stamped.
    EXPECT_THROW(kelst::CreateMemoPriceDatabase(9, path(QStringLiteral("DATA/0009/kl_012_m.MDB")), slot,
                                                QStringLiteral("kl_012_m.MDB")),
                 vb::Error);
    // The creator must not make the missing folder either, neither for the database nor for a
    // Kelst.ini.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("DATA/0009"))));
}

// The stamp follows the data file number, not the path of the new file: number 7 sends it to
// DATA/0007 although the database lies in another folder. It is stamped as kl_東京都.MDB and read
// with a lower-case extension.
TEST_F(Creators, PrefectureFileMadeElsewhereIsStampedInItsDataFile)
{
    jet::DatabasePtr slot;
    kelst::CreatePrefectureDatabase(7, path(QStringLiteral("elsewhere/kl_東京都.mdb")), slot,
                                    QStringLiteral("kl_東京都.MDB"));
    EXPECT_EQ(stamp(QStringLiteral("DATA/0007"), QStringLiteral("kl_東京都.mdb")), QStringLiteral("20251101"));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("elsewhere/Kelst.ini"))));
}

// Goes through the two uses of the last argument. With 0 the creator builds a new file with both
// tables; with -1 it adds T_VAR to a file that exists. The -1 call is made twice, first on a file
// without T_VAR and then on one that has it.
TEST_F(Creators, BoundaryFileCarriesOneMarkerRow)
{
    const QString file = dataFile(QStringLiteral("kl_ken_03.MDB"));
    jet::DatabasePtr slot;
    kelst::CreateBorderAdjustmentDatabase(7, file, slot, QStringLiteral("kl_ken_03.mdb"), 0);
    {
        // This handle lives in its own block, so it is gone before the creator works on the same
        // file again.
        auto db = jet::OpenDatabase(file);
        EXPECT_EQ(db->TableNames(), (QStringList{QStringLiteral("主テーブル"), QStringLiteral("T_VAR")}));
        ExpectTable(db->GetTableDef(QStringLiteral("主テーブル")), CaseNamed("boundary pairs"));
        const jet::TableDef marker = db->GetTableDef(QStringLiteral("T_VAR"));
        EXPECT_EQ(Described(marker), QStringList{QStringLiteral("F_VAR:T255")});
        EXPECT_TRUE(marker.Fields[0].AllowZeroLength);
        EXPECT_TRUE(marker.Indexes.empty());
        auto rs = db->OpenRecordset(QStringLiteral("SELECT F_VAR FROM T_VAR"), jet::dbOpenSnapshot);
        ASSERT_FALSE(rs->IsEOF());
        // The marker is the text "0", not a number, as F_VAR is a text field.
        EXPECT_EQ(rs->Value(0), vb::Variant(QStringLiteral("0")));
        // Stepping on must reach the end, which proves there is exactly one marker row.
        rs->MoveNext();
        EXPECT_TRUE(rs->IsEOF());
        // Rows for marking the file as existing without T_VAR.
        db->DeleteTable(QStringLiteral("T_VAR"));
        // This row stands for a user's data. It must still be there after the file has been
        // marked.
        db->Execute(QStringLiteral("INSERT INTO 主テーブル (県コード, 市町村№A, 行番号) VALUES (12, 100, 1)"));
    }
    // Plants a different stamp first. Without it, the check after the call could not tell a
    // rewritten stamp from the one left by the creation above.
    ZkGlobal::WriteIniString(QStringLiteral("kl_ken_03.MDB"), QStringLiteral("Ver"),
                             path(QStringLiteral("DATA/0007/Kelst.ini")), QStringLiteral("20100101"));
    // Marking an existing file: its rows stay, T_VAR comes with one row "0", the stamp is rewritten.
    kelst::CreateBorderAdjustmentDatabase(7, file, slot, QStringLiteral("kl_ken_03.MDB"), -1);
    EXPECT_EQ(stamp(QStringLiteral("DATA/0007"), QStringLiteral("kl_ken_03.MDB")), QStringLiteral("20251101"));
    {
        auto db = jet::OpenDatabase(file);
        // The inserted row is still the one row here, so the main table was neither emptied nor
        // made anew.
        EXPECT_EQ(RowCount(*db, QStringLiteral("主テーブル")), 1);
        EXPECT_EQ(RowCount(*db, QStringLiteral("T_VAR")), 1);
    }
    // Marking again: the engine refuses the table, nothing is added, no stamp.
    ZkGlobal::WriteIniString(QStringLiteral("kl_ken_03.MDB"), QStringLiteral("Ver"),
                             path(QStringLiteral("DATA/0007/Kelst.ini")), QStringLiteral("20100101"));
    // T_VAR is there from the call before, so making it again fails.
    EXPECT_THROW(kelst::CreateBorderAdjustmentDatabase(7, file, slot, QStringLiteral("kl_ken_03.MDB"), -1), vb::Error);
    // The planted value is still in place, so the stamp is written after the table has been made
    // and is skipped when that fails.
    EXPECT_EQ(stamp(QStringLiteral("DATA/0007"), QStringLiteral("kl_ken_03.MDB")), QStringLiteral("20100101"));
    auto db = jet::OpenDatabase(file);
    // Still one row: the failed call did not add a second marker.
    EXPECT_EQ(RowCount(*db, QStringLiteral("T_VAR")), 1);
    EXPECT_EQ(RowCount(*db, QStringLiteral("主テーブル")), 1);
}

// The mode decides the type of 内容 and the size its width. Mode 1 with 160 gives a text field T160
// and with 199 gives T199, while mode 2 gives a memo field, where the 264 shows up nowhere in the
// layout.
TEST_F(Creators, SentenceMastersTakeTheirContentSizeAndWriteNoStamp)
{
    struct {
        const char* file;
        std::int16_t mode;
        std::int16_t size;
        const char* content;
    } cases[] = {
        {"BUN_001.MDB", 1, 160, "内容:T160"},
        {"BUN_002.MDB", 1, 199, "内容:T199"},
        {"BUN_007.MDB", 2, 264, "内容:M"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString file = path(QStringLiteral("BUN/")) + QString::fromUtf8(c.file);
        jet::DatabasePtr slot;
        kelst::CreateTextMasterDatabase(c.mode, c.size, file, slot);
        // The slot must come back holding a closed database, so the file can be opened separately
        // below.
        ASSERT_NE(slot, nullptr);
        EXPECT_FALSE(slot->IsOpen());
        auto db = jet::OpenDatabase(file);
        const jet::TableDef t = db->GetTableDef(QStringLiteral("主テーブル"));
        EXPECT_EQ(Described(t), (QStringList{QStringLiteral("タイトル:T20"), QString::fromUtf8(c.content),
                                             QStringLiteral("行番号:D")}));
        ASSERT_EQ(t.Indexes.size(), 2u);
        EXPECT_TRUE(t.Indexes[0].Primary);
        EXPECT_EQ(t.Indexes[0].Fields, QStringList{QStringLiteral("タイトル")});
        // The second index starts with the row number and then the title, so its field order
        // matters.
        EXPECT_EQ(t.Indexes[1].Fields, (QStringList{QStringLiteral("行番号"), QStringLiteral("タイトル")}));
        // Two sentences with one title cannot both be kept; a 21-character title does not fit.
        db->Execute(QStringLiteral("INSERT INTO 主テーブル (タイトル, 行番号) VALUES ('a', 1)"));
        // The titles differ just in case, 'a' against 'A', and must still collide in the primary
        // key. Without dbFailOnError, Execute would drop the rejected row without raising an
        // error.
        EXPECT_THROW(db->Execute(QStringLiteral("INSERT INTO 主テーブル (タイトル, 行番号) VALUES ('A', 2)"),
                                 jet::dbFailOnError),
                     vb::Error);
        // 21 characters against a field of 20: the insert has to fail instead of storing a
        // shortened title.
        EXPECT_THROW(db->Execute(QStringLiteral("INSERT INTO 主テーブル (タイトル, 行番号) VALUES ('%1', 3)")
                                     .arg(QString(21, QLatin1Char('x'))),
                                 jet::dbFailOnError),
                     vb::Error);
    }
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("BUN/Kelst.ini"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("DATA/Kelst.ini"))));
}

// The master creators take no data file number. They are checked by the kind or size they are
// given, by what they do to the slot, and by leaving no Kelst.ini in their folders.
TEST_F(Creators, MasterCreatorsByKind)
{
    jet::DatabasePtr slot;
    // Settings master: kind 1 and kind 2; kind 4 creates nothing and empties the slot.
    kl_mst::CreateSettingsDatabase(1, path(QStringLiteral("MST/SET_001.MDB")), slot);
    EXPECT_EQ(slot, nullptr);
    kl_mst::CreateSettingsDatabase(2, path(QStringLiteral("MST/SET_002.MDB")), slot);
    // Puts an open database in the slot first, so that the null after the kind 4 call shows that
    // the creator cleared it.
    slot = jet::OpenDatabase(path(QStringLiteral("MST/SET_001.MDB")));
    kl_mst::CreateSettingsDatabase(4, path(QStringLiteral("MST/SET_004.MDB")), slot);
    EXPECT_EQ(slot, nullptr);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("MST/SET_004.MDB"))));
    {
        auto db = jet::OpenDatabase(path(QStringLiteral("MST/SET_001.MDB")));
        EXPECT_EQ(db->TableNames(), QStringList{QStringLiteral("設定事項")});
        EXPECT_EQ(Described(db->GetTableDef(QStringLiteral("設定事項"))),
                  (QStringList{QStringLiteral("行番号:D:0"), QStringLiteral("内容:D:0")}));
        auto db2 = jet::OpenDatabase(path(QStringLiteral("MST/SET_002.MDB")));
        const jet::TableDef t2 = db2->GetTableDef(QStringLiteral("設定事項"));
        // Kind 2 has the two fields of kind 1 and adds 名前 as a third.
        EXPECT_EQ(Described(t2),
                  (QStringList{QStringLiteral("行番号:D:0"), QStringLiteral("内容:D:0"), QStringLiteral("名前:T255")}));
        EXPECT_TRUE(t2.Fields[2].AllowZeroLength);
        ASSERT_EQ(t2.Indexes.size(), 1u);
        EXPECT_TRUE(t2.Indexes[0].Primary);
    }
    // Number master: the size argument comes back as 255.
    std::int16_t size = 40;
    kl_mst::CreateNumberMasterDatabase(size, path(QStringLiteral("MST/MST1_001.MDB")), slot);
    EXPECT_EQ(size, 255);
    {
        auto db = jet::OpenDatabase(path(QStringLiteral("MST/MST1_001.MDB")));
        const jet::TableDef t = db->GetTableDef(QStringLiteral("主テーブル"));
        // 項目 is 255 wide although 40 was passed in; 項目２ has a width of 100.
        EXPECT_EQ(Described(t), (QStringList{QStringLiteral("行番号:D"), QStringLiteral("項目:T255"),
                                             QStringLiteral("項目２:T100")}));
        EXPECT_TRUE(t.Fields[1].AllowZeroLength);
        EXPECT_TRUE(t.Fields[2].AllowZeroLength);
        ASSERT_EQ(t.Indexes.size(), 2u);
        EXPECT_EQ(t.Indexes[1].Name, QStringLiteral("IDX2"));
        // The second index covers 項目 and leaves 項目２ out.
        EXPECT_EQ(t.Indexes[1].Fields, QStringList{QStringLiteral("項目")});
    }
    // Code masters: item fields by kind, three indexes.
    struct {
        // The kind is not the number of item fields: kind 1 has one, kind 3 has five and kind 4
        // has three. The last field of kind 3 is expected with a half-width 5, and the comparison
        // is exact.
        std::int16_t kind;
        QStringList items;
    } cases[] = {
        {1, {QStringLiteral("項目１:T255")}},
        {3,
         {QStringLiteral("項目１:T255"), QStringLiteral("項目２:T255"), QStringLiteral("項目３:T255"),
          QStringLiteral("項目４:T255"), QStringLiteral("項目5:T255")}},
        {4, {QStringLiteral("項目１:T255"), QStringLiteral("項目２:T255"), QStringLiteral("項目３:T255")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const QString file = path(QStringLiteral("CODE/CODE_%1.MDB").arg(c.kind));
        kl_mst::CreateCodeMasterDatabase(c.kind, file, slot);
        auto db = jet::OpenDatabase(file);
        const jet::TableDef t = db->GetTableDef(QStringLiteral("主テーブル"));
        // The row number and the code come first for each kind, followed by the item fields of
        // that kind.
        EXPECT_EQ(Described(t), QStringList({QStringLiteral("行番号:D"), QStringLiteral("コード:D")}) + c.items);
        ASSERT_EQ(t.Indexes.size(), 3u);
        EXPECT_TRUE(t.Indexes[0].Primary);
        EXPECT_EQ(t.Indexes[2].Fields, QStringList{QStringLiteral("項目１")});
        // Found as 項目1 too.
        auto rs = db->OpenRecordset(QStringLiteral("SELECT 項目1 FROM 主テーブル"), jet::dbOpenSnapshot);
        // The table is empty, so reaching the end at once is expected. The real check is that the
        // query runs with the half-width name.
        EXPECT_TRUE(rs->IsEOF());
    }
    // A kind without item fields is refused and leaves no file.
    EXPECT_THROW(kl_mst::CreateCodeMasterDatabase(0, path(QStringLiteral("CODE/CODE_X01.MDB")), slot), vb::Error);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("CODE/CODE_X01.MDB"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("MST/Kelst.ini"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("CODE/Kelst.ini"))));
}

}  // namespace

}  // namespace creators_test
