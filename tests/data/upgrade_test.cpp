// Old files brought to the current layout: which files, what they keep, and what
// survives when a step fails.
#include "common/work_records.h"
#include "cut_off.h"
#include "test_support.h"

#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "data/database_creators.h"
#include "data/upgrade.h"
#include "platform/fs/files.h"
#include "platform/ini/ini.h"
#include "platform/ui/message.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace upgrade_test {

namespace {

// The type is one of the jet::db constants. The size is left at 0 for numbers and for texts whose
// length does not matter to the test.
struct OldField {
    const char* name;
    int type;
    int size = 0;
};

// Rows are matched to fields by position, so a row must not hold more values than there are
// fields. A table without a primary key gets no index, and can then hold rows with the same key.
struct OldTable {
    const char* name;
    std::vector<OldField> fields;
    std::vector<std::vector<vb::Variant>> rows;
    std::vector<const char*> primaryKey;
};

// A database file of an earlier layout, with rows.
void MakeOldFile(const QString& path, const std::vector<OldTable>& tables)
{
    auto db = jet::CreateDatabase(path);
    for (const OldTable& t : tables) {
        jet::TableDef def;
        def.Name = QString::fromUtf8(t.name);
        for (const OldField& f : t.fields) {
            jet::Field jf;
            jf.Name = QString::fromUtf8(f.name);
            jf.Type = f.type;
            jf.Size = f.size;
            // Lets the old rows hold "" as well as Null, so that a test can check that the two
            // stay distinct after a rebuild.
            jf.AllowZeroLength = true;
            def.Fields.push_back(jf);
        }
        // Skipped for an empty list, which is how the trend file below comes to store one key
        // twice.
        if (!t.primaryKey.empty()) {
            jet::Index ix;
            ix.Name = QStringLiteral("IDX1");
            ix.Primary = ix.Unique = true;
            for (const char* k : t.primaryKey) ix.Fields << QString::fromUtf8(k);
            def.Indexes.push_back(ix);
        }
        db->CreateTable(def);
        // The table is opened by name, so its columns come in the order they were defined. The
        // SetValue call below depends on that, because it passes only the position.
        auto rs = db->OpenRecordset(def.Name);
        for (const auto& row : t.rows) {
            rs->AddNew();
            for (size_t i = 0; i < row.size(); ++i) rs->SetValue(static_cast<int>(i), row[i]);
            rs->Update();
        }
    }
}

// Reads the whole result into memory, so that nothing of the recordset is needed after the return.
// The row order is whatever the SQL asks for; tests that compare several rows by value therefore
// add ORDER BY.
std::vector<std::vector<vb::Variant>> Rows(const QString& path, const QString& sql)
{
    auto db = jet::OpenDatabase(path);
    auto rs = db->OpenRecordset(sql, jet::dbOpenSnapshot);
    std::vector<std::vector<vb::Variant>> out;
    // The end is tested before the first read, so an empty table gives an empty list.
    for (; !rs->IsEOF(); rs->MoveNext()) {
        std::vector<vb::Variant> row;
        for (int i = 0; i < rs->FieldCount(); ++i) row.push_back(rs->Value(i));
        out.push_back(row);
    }
    return out;
}

// Keeps the order of the table definition, so a caller can check the position of a field as well
// as its name.
QStringList FieldNames(const QString& path, const QString& table)
{
    auto db = jet::OpenDatabase(path);
    QStringList out;
    for (const jet::Field& f : db->GetTableDef(table).Fields) out << f.Name;
    return out;
}

// The data-file list window's message panel, as the upgrade sees it.
class FakeProgress : public kelst::UpgradeProgressWindow {
public:
    // With these four sizes the centred panel can be worked out by hand: (800 - 400) / 2 = 200
    // from the left and (600 - 100) / 2 = 250 from the top, before the raise is taken off.
    int Width() const override { return 800; }
    int Height() const override { return 600; }
    int PanelWidth() const override { return 400; }
    int PanelHeight() const override { return 100; }
    void SetPanelPosition(int left, int top) override { position = {left, top}; }
    // Names are added rather than replaced, so the list shows how many files were announced and
    // whether one came twice.
    void SetFileNameLabel(const QString& name) override { shownNames << name; }
    void SetPanelVisible(bool v) override { visible = v; }
    void Repaint() override
    {
        ++repaints;
        // Once one repaint happens with the panel hidden, this stays false whatever follows.
        visibleAtRepaint = visibleAtRepaint && visible;
    }
    // Starts outside the window, so a panel that was never placed cannot pass for one placed at
    // the corner.
    std::pair<int, int> position{-1, -1};
    QStringList shownNames;
    bool visible = false;
    // Starts true and would stay so without a single repaint, so it proves something only together
    // with the repaint count.
    bool visibleAtRepaint = true;
    int repaints = 0;
};

// Earlier than the 20130704 that a site-record file needs, so a file with this stamp is due for a
// rebuild.
const QString kOldStamp = QStringLiteral("20120101");

class Upgrade : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // UpgradeDatabaseFile finds its folder from these when none is passed: 1 leads to
        // DATA/0001, -1 to the master folder and -2 to the sentence folder. All four lie inside
        // the test's own folder.
        kelst::State().DataFolder = path(QStringLiteral("DATA"));
        kelst::State().MasterFolder = path(QStringLiteral("MST"));
        kelst::State().TextMasterFolder = path(QStringLiteral("BUN"));
        kelst::State().CodeFolder = path(QStringLiteral("CODE"));
        // Masters is there for its name: it is a folder of masters that the routing must not take
        // for MST.
        for (const char* d : {"DATA/0001", "MST", "BUN", "CODE", "Masters"}) QDir().mkpath(path(QString::fromUtf8(d)));
        // Messages can then be answered and read back from the test. The reset drops what an
        // earlier test left, since many tests check that the list is empty or holds one entry.
        ui::script::enable();
        ui::script::reset();
    }
    void TearDown() override
    {
        // The hook is global and the lambdas given to it refer to locals of a test. Clearing it
        // here also covers a test that stops early at a failed ASSERT.
        upgrade::SetStepHook(nullptr);
        AppTest::TearDown();
    }
    QString file(const QString& name) const { return path(QStringLiteral("DATA/0001/")) + name; }
    QString kelstIni() const { return path(QStringLiteral("DATA/0001/Kelst.ini")); }
    // The stamp is the Ver entry in the section named after the file, kept in the Kelst.ini beside
    // it and not in the database itself.
    void setStamp(const QString& name, const QString& value) const
    {
        ZkGlobal::WriteIniString(name, QStringLiteral("Ver"), kelstIni(), value);
    }
    // Gives an empty string when the file has no stamp.
    QString stampOf(const QString& name) const
    {
        return ZkGlobal::ReadIniString(name, QStringLiteral("Ver"), kelstIni());
    }

    // An old site-record file: half-width key spellings, a field the current layout
    // dropped, no 入力済, and a remarks table.
    void makeOldSiteFile(const QString& name) const
    {
        // The rows carry the conversion cases: "7" can become a number, "x7" cannot, and the last
        // row has an empty text beside a Null. The extra table 作業用 has no place in the new layout
        // and must disappear.
        MakeOldFile(file(name), {{"主テーブル",
                                  {{"市区町村№", jet::dbDouble},
                                   {"市区町村", jet::dbText, 50},
                                   {"標準宅地番号", jet::dbText, 50},
                                   {"標準宅地番号1", jet::dbDouble},
                                   {"標準宅地番号2", jet::dbDouble},
                                   {"略称", jet::dbText, 50},
                                   {"最寄駅m", jet::dbDouble},
                                   {"旧備考", jet::dbText, 50},
                                   {"整理番号", jet::dbText, 20}},
                                  {{12.0, "中央区", "A", 1.0, 0.0, "一丁目", 350.0, "古い", "7"},
                                   {12.0, "中央区", "A", 2.0, 0.0, "二丁目", 1200.0, vb::Null, "x7"},
                                   {12.0, "中央区", "B", 1.0, 0.0, "", vb::Null, "", vb::Null}},
                                  {"市区町村№", "市区町村", "標準宅地番号", "標準宅地番号1", "標準宅地番号2"}},
                                 {"サブテーブル",
                                  {{"市区町村№", jet::dbDouble},
                                   {"市区町村", jet::dbText, 50},
                                   {"標準宅地番号", jet::dbText, 50},
                                   {"標準宅地番号1", jet::dbDouble},
                                   {"標準宅地番号2", jet::dbDouble},
                                   {"街路その他", jet::dbText, 255}},
                                  {{12.0, "中央区", "A", 1.0, 0.0, "角地"}},
                                  {}},
                                 {"作業用", {{"x", jet::dbDouble}}, {{1.0}}, {}}});
        // The stamp goes under exactly the name given. A caller that makes a file under its Bak
        // name has to stamp the real name separately.
        setStamp(name, kOldStamp);
    }
};

TEST_F(Upgrade, OpeningADataFileRebuildsOutdatedFilesAndKeepsTheirRows)
{
    // Stamped 20120101 by the helper, while kl_012_h.MDB needs 20130704.
    makeOldSiteFile(QStringLiteral("kl_012_h.MDB"));
    // This file gets no stamp at all, which counts as outdated too.
    MakeOldFile(file(QStringLiteral("kl_東京都.mdb")), {{"主テーブル",
                                                         {{"市区町村№", jet::dbDouble},
                                                          {"市区町村", jet::dbText},
                                                          {"標準宅地番号", jet::dbText},
                                                          {"標準宅地番号１", jet::dbDouble},
                                                          {"標準宅地番号２", jet::dbDouble},
                                                          {"今回標準価格A", jet::dbDouble}},
                                                         {{101.0, "千代田区", "A", 1.0, 0.0, 1500000.0}},
                                                         {}}});
    // Current memo file: must stay byte for byte.
    jet::DatabasePtr slot;
    kelst::CreateMemoPriceDatabase(1, file(QStringLiteral("kl_012_m.MDB")), slot, QStringLiteral("kl_012_m.MDB"));
    // Replaces the creator's stamp with the very date the memo file needs. An equal date is
    // enough, so this is the latest required date at which the file is still left alone.
    setStamp(QStringLiteral("kl_012_m.MDB"), QStringLiteral("20130801"));
    // Never touched: backups, text files, files of no upgraded kind.
    for (const char* n : {"Bakkl_099_h.MDB", "bak_kl_01.MDB", "kl_012_h.txt", "kl_Ken_02_Pat.MDB", "kl_ken_03.MDB"})
        ASSERT_TRUE(testsupport::writeBytes(file(QString::fromUtf8(n)), QByteArray("old ") + n));
    // Read after the creator has finished, so any later write to the file shows up as a
    // difference.
    const QByteArray memoBefore = testsupport::readBytes(file(QStringLiteral("kl_012_m.MDB")));

    FakeProgress progress;
    // Goes through the files of data file 1 by itself and takes each required date from the name,
    // whereas UpgradeDatabaseFile is given one name and one date.
    kelst::UpgradeFileFolderDatabases(&progress, 1);

    // The site file: current layout, every row, old half-width names feeding the new fields.
    const QString h = file(QStringLiteral("kl_012_h.MDB"));
    // Fatal, because the next line reads the fifth name. 152 is also the field count the schema
    // test expects for this table.
    ASSERT_EQ(FieldNames(h, QStringLiteral("主テーブル")).size(), 152);
    // The half-width 標準宅地番号1 stood at index 3 in the old table. In the new one the full-width
    // field stands at index 4, so values must be carried over by name and not by position.
    EXPECT_EQ(FieldNames(h, QStringLiteral("主テーブル")).at(4), QStringLiteral("標準宅地番号１"));
    const auto rows =
        Rows(h, QStringLiteral("SELECT 標準宅地番号, 標準宅地番号１, 略称, 最寄駅ｍ, 入力済, 整理番号, 最寄駅直線距離m "
                               "FROM 主テーブル ORDER BY 標準宅地番号, 標準宅地番号１"));
    ASSERT_EQ(rows.size(), 3u);
    // 350 arrives from 最寄駅m in the full-width 最寄駅ｍ, and the text "7" becomes the number 7. 入力済 and
    // 最寄駅直線距離m have no source in the old file and show the 0 of a new row.
    EXPECT_EQ(rows[0], (std::vector<vb::Variant>{"A", 1.0, "一丁目", 350.0, 0.0, 7.0, 0.0}));
    // "x7" does not fit a number field: left out, the field keeps what a new row gets.
    EXPECT_EQ(rows[1], (std::vector<vb::Variant>{"A", 2.0, "二丁目", 1200.0, 0.0, vb::Null, 0.0}));
    // The empty text stays empty and the Nulls stay Null; neither is turned into the other.
    EXPECT_EQ(rows[2], (std::vector<vb::Variant>{"B", 1.0, "", vb::Null, 0.0, vb::Null, 0.0}));
    // The second table is copied as well, not just the main one.
    EXPECT_EQ(Rows(h, QStringLiteral("SELECT 街路その他 FROM サブテーブル")),
              (std::vector<std::vector<vb::Variant>>{{"角地"}}));
    {
        auto db = jet::OpenDatabase(h);
        // The list is compared whole, so it also proves that 作業用 is gone and that the main table
        // comes first.
        EXPECT_EQ(db->TableNames(), (QStringList{QStringLiteral("主テーブル"), QStringLiteral("サブテーブル")}));
    }
    // The new stamp is 20251101, not the required 20130704. It is later than the dates asked for
    // here, so the next opening finds nothing to do.
    EXPECT_EQ(stampOf(QStringLiteral("kl_012_h.MDB")), QStringLiteral("20251101"));

    // The prefecture file named after a 都 is rebuilt too.
    const QString pref = file(QStringLiteral("kl_東京都.mdb"));
    EXPECT_EQ(FieldNames(pref, QStringLiteral("主テーブル")).size(), 182);
    // The new 入力済 field is 0 here as well, although the old file had no such column.
    EXPECT_EQ(Rows(pref, QStringLiteral("SELECT 市区町村, 今回標準価格A, 入力済 FROM 主テーブル")),
              (std::vector<std::vector<vb::Variant>>{{"千代田区", 1500000.0, 0.0}}));
    EXPECT_EQ(stampOf(QStringLiteral("kl_東京都.mdb")), QStringLiteral("20251101"));

    // Untouched files.
    EXPECT_EQ(testsupport::readBytes(file(QStringLiteral("kl_012_m.MDB"))), memoBefore);
    // Still the date set above, so a file that is skipped is not stamped again either.
    EXPECT_EQ(stampOf(QStringLiteral("kl_012_m.MDB")), QStringLiteral("20130801"));
    for (const char* n : {"Bakkl_099_h.MDB", "bak_kl_01.MDB", "kl_012_h.txt", "kl_Ken_02_Pat.MDB", "kl_ken_03.MDB"})
        EXPECT_EQ(testsupport::readBytes(file(QString::fromUtf8(n))), QByteArray("old ") + n) << n;
    // QDir matches name filters without regard to case unless told otherwise, so Bak* also finds
    // bak_kl_01.MDB. A backup left by one of the two rebuilds would show up as a third name.
    QStringList leftovers = QDir(path(QStringLiteral("DATA/0001"))).entryList({QStringLiteral("Bak*")}, QDir::Files);
    // A sort by character code would put the capital B first. Without case, the underscore in
    // bak_kl comes before the k in Bakkl, as in the expected list.
    leftovers.sort(Qt::CaseInsensitive);
    EXPECT_EQ(leftovers, (QStringList{QStringLiteral("bak_kl_01.MDB"), QStringLiteral("Bakkl_099_h.MDB")}));

    // The panel showed each rebuilt file, centred and raised, and is hidden at the end.
    progress.shownNames.sort();
    // Sorted first, because the order in which files are taken from the folder is not part of the
    // check. The memo file is missing from the list since it was not rebuilt.
    EXPECT_EQ(progress.shownNames, (QStringList{QStringLiteral("kl_012_h.MDB"), QStringLiteral("kl_東京都.mdb")}));
    EXPECT_EQ(progress.position, std::make_pair(200, 250 - kelst::kUpgradePanelRaise));
    // One repaint for each of the two rebuilt files. The visibility check in the next line has
    // something to say only because of this count.
    EXPECT_EQ(progress.repaints, 2);
    EXPECT_TRUE(progress.visibleAtRepaint);
    EXPECT_FALSE(progress.visible);
    EXPECT_TRUE(ui::script::prompts().empty());
}

TEST_F(Upgrade, RowsAndValuesTheNewTableRefusesAreLeftOut)
{
    // An old trend file without its key index: a repeated key and a text too long for
    // the new Text 255 field.
    const QString longUse = QString(300, QChar(u'住'));
    // The old field 用途 is a Memo, so it can hold the 300 characters. The table has no key and the
    // file no stamp.
    MakeOldFile(file(QStringLiteral("kl_012_d.MDB")), {{"主テーブル",
                                                        {{"市区町村№", jet::dbDouble},
                                                         {"市区町村", jet::dbText},
                                                         {"標準宅地番号", jet::dbText},
                                                         {"標準宅地番号１", jet::dbDouble},
                                                         {"標準宅地番号２", jet::dbDouble},
                                                         {"用途", jet::dbMemo},
                                                         {"価格A", jet::dbDouble}},
                                                        {{12.0, "市", "A", 1.0, 0.0, "住宅", 100.0},
                                                         {12.0, "市", "A", 1.0, 0.0, "重複", 200.0},
                                                         {12.0, "市", "A", 2.0, 0.0, longUse, 300.0}},
                                                        {}}});
    // The result -1 means rebuilt and 0 means the file was left or put back. Losing a row or a
    // value on the way does not turn the result into a failure. The progress window may be null.
    EXPECT_EQ(kelst::UpgradeDatabaseFile(nullptr, 1, QStringLiteral("kl_012_d.MDB"), QStringLiteral("20040825")), -1);
    // Of the two rows with the same key the first one stays, so 重複 and its 200 are gone. The long
    // text costs only its own field: that row is kept with a Null there and with its price of 300.
    EXPECT_EQ(Rows(file(QStringLiteral("kl_012_d.MDB")),
                   QStringLiteral("SELECT 標準宅地番号１, 用途, 価格A FROM 主テーブル ORDER BY 標準宅地番号１")),
              (std::vector<std::vector<vb::Variant>>{{1.0, "住宅", 100.0}, {2.0, vb::Null, 300.0}}));
    EXPECT_TRUE(ui::script::prompts().empty());
}

TEST_F(Upgrade, AFileOfTheCurrentLayoutKeepsEveryValue)
{
    // Only the stamp is old: the rows come over as they are, except that a Null in a
    // field with a default takes the default, as a row added by hand would.
    for (const bool withNull : {false, true}) {
        SCOPED_TRACE(withNull ? "a Null where the new field has a default" : "rows as the layout makes them");
        const QString name = QStringLiteral("kl_012_h.MDB");
        // The second pass creates the file again under the same name, so the one from the first
        // pass has to go.
        QFile::remove(file(name));
        jet::DatabasePtr slot;
        kelst::CreateSiteRecordDatabase(1, file(name), slot, name);
        // Collected from the created file itself, so the test follows the layout when the fields
        // with a default change.
        QStringList defaulted;
        {
            // The block ends the use of this database and its recordset before the file is opened
            // again and rebuilt.
            auto db = jet::OpenDatabase(file(name));
            const jet::TableDef def = db->GetTableDef(QStringLiteral("主テーブル"));
            for (const jet::Field& f : def.Fields)
                if (!f.DefaultValue.isEmpty()) defaulted << f.Name;
            // Fatal, because front() is called on this list below and must not meet an empty one.
            ASSERT_FALSE(defaulted.isEmpty());
            auto rs = db->OpenRecordset(QStringLiteral("主テーブル"));
            for (int site = 1; site <= 3; ++site) {
                rs->AddNew();
                for (int i = 0; i < rs->FieldCount(); ++i) {
                    // Text fields get their column number, such as 値2, and doubles site * 10.5 +
                    // i, so site 2 stores 24 in column 3. The two key fields are matched by name
                    // first, which keeps the keys apart as 1, 2 and 3. A field of another type
                    // keeps what a new row gives it.
                    const int type = rs->FieldAt(i).Type;
                    const QString field = rs->FieldAt(i).Name;
                    if (field == QStringLiteral("標準宅地番号")) rs->SetValue(i, vb::Variant(QStringLiteral("A")));
                    else if (field == QStringLiteral("標準宅地番号１")) rs->SetValue(i, vb::Variant(double(site)));
                    else if (type == jet::dbText || type == jet::dbMemo)
                        rs->SetValue(i, vb::Variant(QStringLiteral("値%1").arg(i)));
                    else if (type == jet::dbDouble) rs->SetValue(i, vb::Variant(site * 10.5 + i));
                }
                rs->Update();
            }
            // The recordset is closed before the UPDATE below changes the same table.
            rs->Close();
            if (withNull)
                db->Execute(QStringLiteral("UPDATE 主テーブル SET [%1] = Null WHERE 標準宅地番号１ = 2")
                                .arg(defaulted.front()));
        }
        // Sorting by the number in the key fixes the positions: site 2 is always row index 1,
        // which the correction below uses.
        const QString all = QStringLiteral("SELECT * FROM 主テーブル ORDER BY 標準宅地番号１");
        // Read back from the file before the upgrade rather than computed, so the comparison is
        // with what the database really stored.
        auto expected = Rows(file(name), all);
        // Only one value of the expected rows changes: for site 2 the Null becomes the field's
        // default as a number, so a default of "0" gives 0.0.
        if (withNull) {
            auto db = jet::OpenDatabase(file(name));
            const jet::TableDef def = db->GetTableDef(QStringLiteral("主テーブル"));
            for (size_t i = 0; i < def.Fields.size(); ++i)
                if (def.Fields[i].Name == defaulted.front())
                    expected[1][i] = vb::Variant(def.Fields[i].DefaultValue.toDouble());
        }
        // The creator stamps what it makes with the current date, and the upgrade would skip the
        // file without this older one.
        setStamp(name, kOldStamp);
        EXPECT_EQ(kelst::UpgradeDatabaseFile(nullptr, 1, name, QStringLiteral("20130704")), -1);
        // Compares every column of every row, so a value moved to a neighbouring field fails as
        // well.
        EXPECT_EQ(Rows(file(name), all), expected);
        EXPECT_EQ(stampOf(name), QStringLiteral("20251101"));
    }
    EXPECT_TRUE(ui::script::prompts().empty());
}

// An equal date leaves the file alone, while one day less or no stamp at all rebuilds it. An empty
// required date forces the rebuild even for a file stamped 20251101.
TEST_F(Upgrade, StampAgainstRequiredDate)
{
    struct {
        const char* stamp;
        const char* required;
        int result;
    } cases[] = {
        {"20130704", "20130704", 0},
        {"20130703", "20130704", -1},
        {nullptr, "20130704", -1},
        {"20251101", "", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stamp ? c.stamp : "none") + " / " + c.required);
        const QString name = QStringLiteral("kl_012_h.MDB");
        QFile::remove(file(name));
        // Writing an empty section removes the stamp that the case before has left, so the cases
        // do not depend on their order.
        ini::writeSection(kelstIni(), name, QString());
        makeOldSiteFile(name);
        // The helper has just stamped the file 20120101. The case without a stamp therefore has to
        // clear the section once more.
        if (c.stamp) setStamp(name, QString::fromUtf8(c.stamp));
        else ini::writeSection(kelstIni(), name, QString());
        EXPECT_EQ(kelst::UpgradeDatabaseFile(nullptr, 1, name, QString::fromUtf8(c.required)), c.result);
        EXPECT_TRUE(ui::script::prompts().empty());
        // A result of -1 counts as true and expects the 152 fields of the new layout; 0 expects
        // the 9 of the old one.
        EXPECT_EQ(FieldNames(file(name), QStringLiteral("主テーブル")).size(), c.result ? 152 : 9);
        EXPECT_EQ(Rows(file(name), QStringLiteral("SELECT * FROM 主テーブル")).size(), 3u);
    }
}

TEST_F(Upgrade, FilesOfNoKnownKindStayAsTheyAre)
{
    // A print-pattern file handed over by the rebuild tool, and a master file in a
    // master folder that is not called MST.
    MakeOldFile(file(QStringLiteral("kl_Ken_02_Pat.MDB")), {{"主テーブル", {{"x", jet::dbDouble}}, {{1.0}}, {}}});
    MakeOldFile(path(QStringLiteral("Masters/MST1_001.MDB")),
                {{"主テーブル", {{"行番号", jet::dbDouble}}, {{1.0}}, {}}});
    // Both files are read before the calls, since the point is that not a byte changes and not
    // merely that the rows survive.
    const QByteArray pat = testsupport::readBytes(file(QStringLiteral("kl_Ken_02_Pat.MDB")));
    const QByteArray mst = testsupport::readBytes(path(QStringLiteral("Masters/MST1_001.MDB")));
    // An empty required date forces a rebuild for a known kind, so the 0 here can only come from
    // the routing, which gives Unknown for this name.
    EXPECT_EQ(kelst::UpgradeDatabaseFile(nullptr, 1, QStringLiteral("kl_Ken_02_Pat.MDB"), QString(),
                                         path(QStringLiteral("DATA/0001"))),
              0);
    // The folder passed in is used in place of the one that -1 stands for. Its name is not MST, so
    // the routing finds no creator for the file.
    EXPECT_EQ(kelst::UpgradeDatabaseFile(nullptr, -1, QStringLiteral("MST1_001.MDB"), QString(),
                                         path(QStringLiteral("Masters"))),
              0);
    EXPECT_EQ(testsupport::readBytes(file(QStringLiteral("kl_Ken_02_Pat.MDB"))), pat);
    EXPECT_EQ(testsupport::readBytes(path(QStringLiteral("Masters/MST1_001.MDB"))), mst);
    // The kind has to be known before anything is moved aside, so there must be no backup either.
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("Bakkl_Ken_02_Pat.MDB"))));
    // A stamp here would mark the file as current without a rebuild.
    EXPECT_EQ(stampOf(QStringLiteral("kl_Ken_02_Pat.MDB")), QString());
    EXPECT_TRUE(ui::script::prompts().empty());
}

TEST_F(Upgrade, MastersAreRebuiltByTheirFolderAndName)
{
    // Code masters: the kind comes from the name.
    MakeOldFile(path(QStringLiteral("CODE/CODE_401.MDB")), {{"主テーブル",
                                                             {{"行番号", jet::dbDouble},
                                                              {"コード", jet::dbDouble},
                                                              {"項目1", jet::dbText},
                                                              {"項目2", jet::dbText},
                                                              {"項目3", jet::dbText},
                                                              {"項目4", jet::dbText}},
                                                             {{1.0, 401.0, "甲", "乙", "丙", "丁"}},
                                                             {"行番号"}}});
    // Kind 1 has a single item field, so the second one in this old file has nowhere to go.
    MakeOldFile(
        path(QStringLiteral("CODE/CODE_001.MDB")),
        {{"主テーブル",
          {{"行番号", jet::dbDouble}, {"コード", jet::dbDouble}, {"項目1", jet::dbText}, {"項目2", jet::dbText}},
          {{1.0, 5.0, "令和", "R"}},
          {"行番号"}}});
    // The folder is passed in, and its last part, CODE, is what selects the code master. The kind
    // 4 then comes from the name.
    EXPECT_EQ(
        kelst::UpgradeDatabaseFile(nullptr, 0, QStringLiteral("CODE_401.MDB"), QString(), path(QStringLiteral("CODE"))),
        -1);
    EXPECT_EQ(
        kelst::UpgradeDatabaseFile(nullptr, 0, QStringLiteral("CODE_001.MDB"), QString(), path(QStringLiteral("CODE"))),
        -1);
    // Kind 4 has three items. The old half-width 項目1 to 項目3 feed the full-width fields, and the
    // fourth item is dropped with its value 丁.
    EXPECT_EQ(FieldNames(path(QStringLiteral("CODE/CODE_401.MDB")), QStringLiteral("主テーブル")),
              (QStringList{QStringLiteral("行番号"), QStringLiteral("コード"), QStringLiteral("項目１"),
                           QStringLiteral("項目２"), QStringLiteral("項目３")}));
    EXPECT_EQ(Rows(path(QStringLiteral("CODE/CODE_401.MDB")), QStringLiteral("SELECT * FROM 主テーブル")),
              (std::vector<std::vector<vb::Variant>>{{1.0, 401.0, "甲", "乙", "丙"}}));
    EXPECT_EQ(Rows(path(QStringLiteral("CODE/CODE_001.MDB")), QStringLiteral("SELECT * FROM 主テーブル")),
              (std::vector<std::vector<vb::Variant>>{{1.0, 5.0, "令和"}}));
    // The stamp is written to the Kelst.ini of the folder the file lies in, not to that of a data
    // file.
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("CODE_401.MDB"), QStringLiteral("Ver"),
                                      path(QStringLiteral("CODE/Kelst.ini"))),
              QStringLiteral("20251101"));

    // The settings master and a number master of the master folder, stamped there.
    MakeOldFile(path(QStringLiteral("MST/SET_001.MDB")),
                {{"設定事項", {{"行番号", jet::dbDouble}, {"内容", jet::dbDouble}}, {{0.0, 13.0}}, {"行番号"}}});
    MakeOldFile(path(QStringLiteral("MST/MST1_011.MDB")),
                {{"主テーブル",
                  {{"行番号", jet::dbDouble}, {"項目", jet::dbText}, {"項目2", jet::dbText}},
                  {{1.0, "住宅", ""}},
                  {"行番号"}}});
    // The -1 passed in selects the master folder, while the -1 compared with is the result for a
    // rebuilt file. The two have nothing to do with each other. Neither file has a stamp, so both
    // are due whatever date is asked for.
    EXPECT_EQ(kelst::UpgradeDatabaseFile(nullptr, -1, QStringLiteral("SET_001.MDB"), QStringLiteral("20040825")), -1);
    EXPECT_EQ(kelst::UpgradeDatabaseFile(nullptr, -1, QStringLiteral("MST1_011.MDB"), QStringLiteral("20251001")), -1);
    EXPECT_EQ(Rows(path(QStringLiteral("MST/SET_001.MDB")), QStringLiteral("SELECT * FROM 設定事項")),
              (std::vector<std::vector<vb::Variant>>{{0.0, 13.0}}));
    // 項目2 is spelt with a half-width digit in the old file; the rebuilt table has the full-width
    // spelling.
    EXPECT_EQ(FieldNames(path(QStringLiteral("MST/MST1_011.MDB")), QStringLiteral("主テーブル")),
              (QStringList{QStringLiteral("行番号"), QStringLiteral("項目"), QStringLiteral("項目２")}));
    EXPECT_EQ(Rows(path(QStringLiteral("MST/MST1_011.MDB")), QStringLiteral("SELECT 行番号, 項目 FROM 主テーブル")),
              (std::vector<std::vector<vb::Variant>>{{1.0, "住宅"}}));
    // Asked for in small letters although the file is SET_001.MDB: section names in the ini file
    // are found without regard to case.
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("set_001.mdb"), QStringLiteral("Ver"),
                                      path(QStringLiteral("MST/Kelst.ini"))),
              QStringLiteral("20251101"));
    // A sentence master comes back with its content as Memo.
    MakeOldFile(path(QStringLiteral("BUN/BUN_001.MDB")),
                {{"主テーブル",
                  {{"タイトル", jet::dbText, 20}, {"内容", jet::dbText, 160}, {"行番号", jet::dbDouble}},
                  {{"角地", "角地につき", 1.0}},
                  {"タイトル"}}});
    EXPECT_EQ(kelst::UpgradeDatabaseFile(nullptr, -2, QStringLiteral("BUN_001.MDB"), QStringLiteral("20071205")), -1);
    {
        // The block closes this database before Rows opens the same file again.
        auto db = jet::OpenDatabase(path(QStringLiteral("BUN/BUN_001.MDB")));
        // Index 1 is 内容, which was a Text of 160 in the old file. A rebuild therefore ends in the
        // layout of mode 2 whatever the old file had.
        EXPECT_EQ(db->GetTableDef(QStringLiteral("主テーブル")).Fields[1].Type, jet::dbMemo);
    }
    EXPECT_EQ(Rows(path(QStringLiteral("BUN/BUN_001.MDB")), QStringLiteral("SELECT 内容 FROM 主テーブル")),
              (std::vector<std::vector<vb::Variant>>{{"角地につき"}}));
    EXPECT_TRUE(ui::script::prompts().empty());
}

// After a failure the old file is back under its name with its rows and its old
// stamp, no backup is left, and the failure was reported once.
class UpgradeFailure : public Upgrade {
protected:
    void expectOriginalBack(const QString& name)
    {
        // Nine fields are the old layout; a half-finished exchange would show 152. The row count
        // that follows rules out an old table that was put back empty.
        EXPECT_EQ(FieldNames(file(name), QStringLiteral("主テーブル")).size(), 9);
        EXPECT_EQ(Rows(file(name), QStringLiteral("SELECT * FROM 主テーブル")).size(), 3u);
        // The creator stamps the new file during the run, so the old stamp has to be written back.
        // Otherwise the old file would pass for a current one and never be rebuilt.
        EXPECT_EQ(stampOf(name), kOldStamp);
        EXPECT_EQ(QDir(path(QStringLiteral("DATA/0001"))).entryList({QStringLiteral("Bak*")}, QDir::Files),
                  QStringList());
        // Nor the file that was being built, under its hidden name or any other.
        EXPECT_EQ(QDir(path(QStringLiteral("DATA/0001")))
                      .entryList({QStringLiteral(".*"), QStringLiteral("*.new*")}, QDir::Files | QDir::Hidden),
                  QStringList());
        // Exactly one message since the last reset, so a caller has to reset the script before the
        // step that is meant to fail.
        EXPECT_EQ(ui::script::prompts().size(), 1u);
    }
};

// The number tells apart steps that share a name: the first open is the new file and the second
// the backup.
TEST_F(UpgradeFailure, StepsThatFailPutTheOldFileBack)
{
    struct {
        const char* step;
        int occurrence;
    } cases[] = {
        {"created", 1},  // the creator has made and stamped the new file
        {"open", 1},     // the new file cannot be opened
        {"open", 2},     // the backup cannot be opened
        {"copied", 1},   // the copy fails after its rows are in
        {"replace", 1},  // the finished file cannot take the old one's place
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.step) + " #" + std::to_string(c.occurrence));
        const QString name = QStringLiteral("kl_012_h.MDB");
        // The case before ends with a rebuilt file under this name, which has to make room for a
        // new old one.
        QFile::remove(file(name));
        ui::script::reset();
        makeOldSiteFile(name);
        int seen = 0;
        // The upgrade calls the hook with the name of each step it reaches, and an exception
        // thrown here acts as the failure of that step. The counter rises only when the name
        // matches, so for open and 2 the first call passes with 1 and the second throws.
        upgrade::SetStepHook([&](const char* step) {
            if (std::string(step) == c.step && ++seen == c.occurrence)
                throw vb::Error(jet::err::FileInUse, QStringLiteral("使用中です。"));
        });
        EXPECT_EQ(kelst::UpgradeDatabaseFile(nullptr, 1, name, QStringLiteral("20130704")), 0);
        // Cleared before the checks: the later run in this turn must go through, and the lambda
        // refers to locals that end with the turn.
        upgrade::SetStepHook(nullptr);
        expectOriginalBack(name);
        // A later run, with the fault gone, rebuilds it.
        ui::script::reset();
        // Works only because the failed run left the old stamp in place, which makes the file due
        // again.
        EXPECT_EQ(kelst::UpgradeDatabaseFile(nullptr, 1, name, QStringLiteral("20130704")), -1);
        EXPECT_EQ(Rows(file(name), QStringLiteral("SELECT * FROM 主テーブル")).size(), 3u);
        EXPECT_TRUE(ui::script::prompts().empty());
    }
}

TEST_F(UpgradeFailure, ACreatorThatRefusesLeavesTheCodeMasterAsItWas)
{
    // The sixth character is no digit: a code master without item fields cannot be made.
    MakeOldFile(path(QStringLiteral("CODE/CODE_X01.MDB")),
                {{"主テーブル",
                  {{"行番号", jet::dbDouble}, {"コード", jet::dbDouble}, {"項目1", jet::dbText}},
                  {{1.0, 2.0, "残す"}},
                  {}}});
    // Stamped by hand in the folder's own Kelst.ini, so that the check at the end can tell a kept
    // stamp from one that was never written.
    ZkGlobal::WriteIniString(QStringLiteral("CODE_X01.MDB"), QStringLiteral("Ver"),
                             path(QStringLiteral("CODE/Kelst.ini")), kOldStamp);
    // The name still routes to the code master because of its folder, but with kind 0. The refusal
    // thus comes from the creator, after the routing has accepted the file.
    EXPECT_EQ(
        kelst::UpgradeDatabaseFile(nullptr, 0, QStringLiteral("CODE_X01.MDB"), QString(), path(QStringLiteral("CODE"))),
        0);
    EXPECT_EQ(Rows(path(QStringLiteral("CODE/CODE_X01.MDB")), QStringLiteral("SELECT * FROM 主テーブル")),
              (std::vector<std::vector<vb::Variant>>{{1.0, 2.0, "残す"}}));
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("CODE_X01.MDB"), QStringLiteral("Ver"),
                                      path(QStringLiteral("CODE/Kelst.ini"))),
              kOldStamp);
    // A backup bears the file's name with Bak in front and lies in the same folder.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("CODE/BakCODE_X01.MDB"))));
    // Fatal, since the first message is read in the next line.
    ASSERT_EQ(ui::script::prompts().size(), 1u);
    EXPECT_TRUE(ui::script::prompts()[0].contains(QStringLiteral("CODE_X01.MDB")));
}

TEST_F(UpgradeFailure, AFileThatCannotBeOpenedIsReportedOnceAndLeftAlone)
{
    // The signature of the old Windows engine with nothing readable behind it: the
    // trial open offers the conversion, which cannot read the file and says so once.
    QByteArray foreign(4096, '\0');
    // The text is 15 characters long and replaces 15 bytes, so the block keeps its 4096 bytes. The
    // rest is zero.
    foreign.replace(4, 15, "Standard Jet DB");
    ASSERT_TRUE(testsupport::writeBytes(file(QStringLiteral("kl_012_d.MDB")), foreign));
    // The answer is set before the call, because the question about converting comes up while the
    // upgrade is running.
    ui::script::answer(ui::vbYes);
    EXPECT_EQ(kelst::UpgradeDatabaseFile(nullptr, 1, QStringLiteral("kl_012_d.MDB"), QStringLiteral("20040825")), 0);
    EXPECT_EQ(testsupport::readBytes(file(QStringLiteral("kl_012_d.MDB"))), foreign);
    // Two messages in this order: the offer to convert and then the report that it failed. A third
    // would mean that the upgrade had reported the same failure again.
    ASSERT_EQ(ui::script::shown().size(), 2u);
    EXPECT_TRUE(ui::script::shown()[0].prompt.contains(QStringLiteral("以前の版")));
    EXPECT_TRUE(ui::script::shown()[1].prompt.contains(QStringLiteral("変換できませんでした")));
    // Neither the upgrade's backup nor a .old copy may stay behind, since the file itself was
    // never changed.
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("Bakkl_012_d.MDB"))));
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("kl_012_d.MDB.old"))));
}

TEST_F(UpgradeFailure, ALeftoverBackupIsRestoredOrKept)
{
    // The file is missing, its backup is there: it comes back and is rebuilt.
    makeOldSiteFile(QStringLiteral("Bakkl_012_h.MDB"));
    // The helper has stamped the Bak name. The upgrade looks under the real name, so that one gets
    // the old stamp here.
    setStamp(QStringLiteral("kl_012_h.MDB"), kOldStamp);
    // One call does both steps: it brings the backup back under the real name and then rebuilds
    // it, hence -1 and not 0.
    EXPECT_EQ(kelst::UpgradeDatabaseFile(nullptr, 1, QStringLiteral("kl_012_h.MDB"), QStringLiteral("20130704")), -1);
    EXPECT_EQ(Rows(file(QStringLiteral("kl_012_h.MDB")), QStringLiteral("SELECT * FROM 主テーブル")).size(), 3u);
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("Bakkl_012_h.MDB"))));

    // Both hold rows: neither is touched, and the user is told.
    makeOldSiteFile(QStringLiteral("kl_013_h.MDB"));
    makeOldSiteFile(QStringLiteral("Bakkl_013_h.MDB"));
    // Taken before the call for both files, to show that the upgrade chose neither and changed
    // neither.
    const QByteArray file13 = testsupport::readBytes(file(QStringLiteral("kl_013_h.MDB")));
    const QByteArray bak13 = testsupport::readBytes(file(QStringLiteral("Bakkl_013_h.MDB")));
    ui::script::reset();
    // With rows on both sides nothing tells which file is the right one, so the run ends with 0.
    EXPECT_EQ(kelst::UpgradeDatabaseFile(nullptr, 1, QStringLiteral("kl_013_h.MDB"), QStringLiteral("20130704")), 0);
    EXPECT_EQ(testsupport::readBytes(file(QStringLiteral("kl_013_h.MDB"))), file13);
    EXPECT_EQ(testsupport::readBytes(file(QStringLiteral("Bakkl_013_h.MDB"))), bak13);
    ASSERT_EQ(ui::script::prompts().size(), 1u);
    // The message has to name the backup, because the user must find that file to decide between
    // the two.
    EXPECT_TRUE(ui::script::prompts()[0].contains(QStringLiteral("Bakkl_013_h.MDB")));
}

// A file left empty beside a backup that holds the rows (an earlier edition cut off
// between making the new file and filling it): the backup wins, nothing is deleted.
TEST_F(UpgradeFailure, AnEmptyFileBesideABackupWithTheRowsGivesWayToTheBackup)
{
    makeOldSiteFile(QStringLiteral("Bakkl_012_h.MDB"));
    jet::DatabasePtr slot;
    // Makes a file of the current layout without a row in it, which is the state to be recognised.
    kelst::CreateSiteRecordDatabase(1, file(QStringLiteral("kl_012_h.MDB")), slot, QStringLiteral("kl_012_h.MDB"));
    // Gives up the open database before the bytes are read, so that the copy in memory is that of
    // a closed file.
    slot.reset();
    const QByteArray empty = testsupport::readBytes(file(QStringLiteral("kl_012_h.MDB")));
    // The creator has just stamped the empty file as current. Without the old date the upgrade
    // would have no reason to look at it.
    setStamp(QStringLiteral("kl_012_h.MDB"), kOldStamp);
    EXPECT_EQ(kelst::UpgradeDatabaseFile(nullptr, 1, QStringLiteral("kl_012_h.MDB"), QStringLiteral("20130704")), -1);
    EXPECT_EQ(Rows(file(QStringLiteral("kl_012_h.MDB")), QStringLiteral("SELECT * FROM 主テーブル")).size(), 3u);
    // The row of the second table must come from the backup too, not just the three of the main
    // table.
    EXPECT_EQ(Rows(file(QStringLiteral("kl_012_h.MDB")), QStringLiteral("SELECT 街路その他 FROM サブテーブル")),
              (std::vector<std::vector<vb::Variant>>{{"角地"}}));
    // The empty file is kept aside; the user is told where.
    EXPECT_EQ(testsupport::readBytes(file(QStringLiteral("kl_012_h.MDB.empty"))), empty);
    ASSERT_EQ(ui::script::prompts().size(), 1u);
    EXPECT_TRUE(ui::script::prompts()[0].contains(QStringLiteral("kl_012_h.MDB.empty")));
}

// The disk as a kill would leave it at each step of the rebuild, the record folder
// included: the file under its name is always whole; the next start removes what
// was being built by the name written down for it, and the next run finishes the
// rebuild with every row. Files of the user's beside it that look like a rebuild's
// work file (the fixed names earlier runs built under, a six-letter word or a date
// after the name) are there before and after, byte for byte.
TEST_F(UpgradeFailure, ARunCutOffAtAnyStepLeavesAWholeFileAndTheNextStartRemovesOnlyItsOwn)
{
    const QString name = QStringLiteral("kl_012_h.MDB");
    const QString live = path(QStringLiteral("DATA/0001"));
    // Three of these, ending in .backup, .before and .202412, have exactly the shape of a real
    // work file. A clean-up that went by the pattern of the name would delete them, so only the
    // recorded name can tell them apart.
    const QStringList lookAlikes{name + ".new",
                                 u'~' + name,
                                 "~old_" + name,
                                 u'.' + name + ".backup",
                                 u'.' + name + ".before",
                                 u'.' + name + ".202412",
                                 u'.' + name + ".backup-wal"};
    // The name with a dot in front and six letters or digits after it. The anchors at both ends
    // keep out longer names such as the one ending in .backup-wal.
    const QRegularExpression building(QStringLiteral("^\\.kl_012_h\\.MDB\\.[A-Za-z0-9]{6}$"));
    // Lists what the rebuild itself has made. The look-alikes that match the pattern are taken out
    // by name.
    auto work = [&] {
        QStringList out;
        for (const QString& f : QDir(live).entryList(QDir::Files | QDir::Hidden))
            if (building.match(f).hasMatch() && !lookAlikes.contains(f)) out << f;
        return out;
    };
    // The run is cut at four points, each time from a fresh folder, so no turn builds on what
    // another has left.
    for (const char* at : {"created", "open", "copied", "replace"}) {
        SCOPED_TRACE(at);
        // Takes Kelst.ini away as well, and with it the stamp of the finished rebuild; the helper
        // then writes the old one.
        QDir(live).removeRecursively();
        QDir().mkpath(live);
        makeOldSiteFile(name);
        for (const QString& own : lookAlikes)
            ASSERT_TRUE(testsupport::writeBytes(live + u'/' + own, "the user's " + own.toUtf8()));
        const QString cut = path(QStringLiteral("cut"));
        // The hook takes the existence of this folder as a sign that the copy is done, so one from
        // the turn before would stop it from copying.
        QDir(cut).removeRecursively();
        // What stands on the disk at that moment, open files and logs included.
        testsupport::RecordAtCut record(kelst::work::RecordFolder());
        upgrade::SetStepHook([&](const char* step) {
            // Copies only once in each run. A step name can come up again, as open does for the
            // backup, and the first time is the one kept.
            if (std::string(step) != at || QFileInfo::exists(cut)) return;
            // The record folder is captured at the same moment as the files, so that the recorded
            // names and the files on the disk belong together.
            record.take();
            QDir().mkpath(cut);
            for (const QFileInfo& f : QDir(live).entryInfoList(QDir::Files | QDir::Hidden))
                QFile::copy(f.absoluteFilePath(), cut + u'/' + f.fileName());
        });
        ui::script::reset();
        // The hook does not throw, so this run finishes normally with -1. The cut is made
        // afterwards, by putting the copied state in place of the finished one.
        ASSERT_EQ(kelst::UpgradeDatabaseFile(nullptr, 1, name, QStringLiteral("20130704")), -1);
        upgrade::SetStepHook(nullptr);
        // Fails when the step was never reached. The test would otherwise go on without a cut to
        // look at.
        ASSERT_TRUE(QFileInfo::exists(cut));
        // The folder as the cut left it, in place of the finished one.
        ASSERT_TRUE(QDir(live).removeRecursively());
        // The target has to be gone before this, since QDir does not rename onto a folder that
        // exists.
        ASSERT_TRUE(QDir().rename(cut, live));
        // The run has gone on after the cut, so its record is set back to the same moment as the
        // files.
        ASSERT_TRUE(record.putBack());

        // The file under its name holds every row, in whichever layout; the file
        // being built stands beside it under its hidden name.
        EXPECT_EQ(Rows(live + u'/' + name, QStringLiteral("SELECT * FROM 主テーブル")).size(), 3u);
        // No step moves the live file to a Bak name, so there is no moment at which only the
        // backup holds the rows.
        EXPECT_EQ(QDir(live).entryList({QStringLiteral("Bak*")}, QDir::Files), QStringList());
        EXPECT_EQ(work().size(), 1) << work().join(u' ').toStdString();
        // The next start.
        EXPECT_TRUE(fs::removeRecordedTemporaries().isEmpty());
        // The look-alikes are not part of this list; they are compared byte for byte further down.
        EXPECT_EQ(work(), QStringList());
        // The next run there finishes the work and leaves nothing behind.
        ui::script::reset();
        // The result is not looked at. What counts is the layout and the rows afterwards.
        kelst::UpgradeDatabaseFile(nullptr, 1, name, QStringLiteral("20130704"));
        EXPECT_EQ(FieldNames(live + u'/' + name, QStringLiteral("主テーブル")).size(), 152);
        EXPECT_EQ(Rows(live + u'/' + name, QStringLiteral("SELECT * FROM 主テーブル")).size(), 3u);
        // Run once more to show that a finished rebuild leaves no work file and that a second
        // clean-up does no harm.
        EXPECT_TRUE(fs::removeRecordedTemporaries().isEmpty());
        EXPECT_EQ(work(), QStringList());
        EXPECT_TRUE(ui::script::prompts().empty());
        for (const QString& own : lookAlikes)
            EXPECT_EQ(testsupport::readBytes(live + u'/' + own), "the user's " + own.toUtf8()) << own.toStdString();
        QStringList hidden = QDir(live).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        // Keeps names that start with a dot or a tilde or end in .new, which covers all seven
        // look-alikes and leaves out the database and Kelst.ini. Anything else of that form would
        // be a leftover.
        hidden = hidden.filter(QRegularExpression(QStringLiteral("^[.~]|\\.new$")));
        // Both lists are sorted the same way before they are compared, since the folder listing
        // has an order of its own.
        QStringList expected = lookAlikes;
        expected.sort();
        hidden.sort();
        EXPECT_EQ(hidden, expected);
    }
}

}  // namespace

}  // namespace upgrade_test
