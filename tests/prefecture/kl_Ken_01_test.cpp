// The aggregation file creation window apart from its build: Shift-click ticking,
// the value-table merge and the use-class list it can fill.

#include "prefecture/kl_Ken_01.h"
#include "grid_cells.h"

#include "prefecture_fixture.h"

#include "masters/master_files.h"
#include "platform/grid/spread_grid.h"

#include <QApplication>
#include <QMouseEvent>

namespace kl_Ken_01_test {

using testsupport::cellText;
using testsupport::clickCell;
using testsupport::columnTexts;

namespace {

// Opens the window on a prefecture of six municipalities and reads the tick column back as one
// string, so that a whole state of the list compares at a glance.
class TickTest : public PrefectureTest {
protected:
    void SetUp() override
    {
        PrefectureTest::SetUp();
        std::vector<std::pair<double, QString>> lines;
        // Gives the six lines the numbers 101 to 106 and the names 市1 to 市6. The cases below are
        // written for exactly six rows.
        for (int i = 1; i <= 6; ++i) lines.emplace_back(100 + i, QStringLiteral("市%1").arg(i));
        writeTitle(QStringLiteral("東京都"), lines);
        // The window is a member of the fixture, so Qt must not delete it when it closes.
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.resize(1366, 768);
        window.Disp();
        // Lets the pending layout events run, so that the grid has its final geometry before cells
        // are clicked.
        QApplication::processEvents();
    }
    // One character for each row from the top: 011110 means rows 2 to 5 are ticked.
    QString ticks() { return columnTexts(window.vaSpread1, 1).join(QString()); }
    kl_Ken_01 window;
};

// A plain click in column 1 toggles its row, and a Shift-click also ticks the run from the row
// just left. In the first case the click on row 2 gives 010000, and the Shift-click on row 5 fills
// rows 2 to 5.
TEST_F(TickTest, ShiftClickTicksTheRunDownFromTheRowLeft)
{
    struct Step {
        int col, row;
        bool shift;
    };
    struct Case {
        const char* name;
        QString before;
        std::vector<Step> steps;
        QString after;
    };
    const Case cases[] = {
        {"below", QStringLiteral("000000"), {{1, 2, false}, {1, 5, true}}, QStringLiteral("011110")},
        // Already ticked rows in the run stay ticked; the row clicked last, which the
        // click itself clears, is ticked again by the run.
        {"ticked stay", QStringLiteral("001010"), {{1, 2, false}, {1, 5, true}}, QStringLiteral("011110")},
        // Upwards the click toggles its own row and the run ticks nothing.
        {"above", QStringLiteral("000000"), {{1, 5, false}, {1, 2, true}}, QStringLiteral("010010")},
        // Another column active: the clicks move, nothing is ticked.
        {"other column", QStringLiteral("000000"), {{2, 2, false}, {3, 5, true}}, QStringLiteral("000000")},
        // Shift with Ctrl is not Shift alone.
        {"shift ctrl", QStringLiteral("000000"), {{1, 2, false}, {1, 5, true}}, QStringLiteral("010010")},
    };
    // The before strings hold six characters and are indexed by row, so another row count would
    // make the cases meaningless.
    ASSERT_EQ(window.vaSpread1->MaxRows(), 6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int r = 1; r <= 6; ++r) window.vaSpread1->SetText(1, r, vb::Variant(QString(c.before[r - 1])));
        // Start from row 1, column 3, so the first click enters a new row.
        ASSERT_TRUE(window.vaSpread1->userMoveTo(3, 1));
        // The modifiers depend on the name of the case: renaming "shift ctrl" would turn it into a
        // plain Shift-click with another expected result.
        const bool ctrl = QString::fromUtf8(c.name) == u"shift ctrl";
        for (const Step& s : c.steps)
            clickCell(window.vaSpread1, s.col, s.row,
                      s.shift ? (ctrl ? Qt::ShiftModifier | Qt::ControlModifier : Qt::ShiftModifier) : Qt::NoModifier);
        EXPECT_EQ(ticks(), c.after);
    }
}

// Builds an old and a new file of value tables for Data_Import and reads them back as text. The
// helpers open the database anew and let go of it on return, so no connection of the fixture is
// left when the import runs.
class ValueTableTest : public PrefectureTest {
protected:
    // The tables differ in their key and in the type of their value. A plain table is keyed by
    // site, page and value number; a sheet table puts sheet, row and column numbers before the
    // value number, which makes six key fields. The index covers the whole key, and the value is
    // the last field.
    static jet::TableDef table(const QString& name, bool sheet, int valueType)
    {
        jet::TableDef t;
        t.Name = name;
        QStringList keys{QStringLiteral("標準地番号"), QStringLiteral("頁番号")};
        if (sheet) keys << QStringLiteral("SS番号") << QStringLiteral("行番号") << QStringLiteral("列番号");
        keys << QStringLiteral("値番号");
        for (const QString& k : keys) t.Fields.push_back({k, k == u"標準地番号" ? jet::dbText : jet::dbDouble});
        t.Fields.push_back({QStringLiteral("値"), valueType});
        t.Indexes.push_back({QStringLiteral("IDX1"), true, true, keys});
        return t;
    }
    // A file with the five value tables (or those named).
    void create(const QString& p, const QStringList& only = {})
    {
        auto db = jet::CreateDatabase(p);
        const std::tuple<const char16_t*, bool, int> defs[] = {{u"実数テーブル", false, jet::dbDouble},
                                                               {u"文字テーブル", false, jet::dbText},
                                                               {u"メモテーブル", false, jet::dbMemo},
                                                               {u"SS実数テーブル", true, jet::dbDouble},
                                                               {u"SS文字テーブル", true, jet::dbText}};
        // An empty list of names means all five tables. Naming some of them leaves the others out
        // of the file, which is how a missing table is set up.
        for (const auto& [name, sheet, type] : defs)
            if (only.isEmpty() || only.contains(QString::fromUtf16(name)))
                db->CreateTable(table(QString::fromUtf16(name), sheet, type));
    }
    // Values are set by position, so a row must list them in the field order of table: the keys
    // first, then the value. A sheet row therefore has seven entries and a plain one four.
    static void add(const QString& p, const QString& name, const std::vector<std::vector<vb::Variant>>& rows)
    {
        auto db = jet::OpenDatabase(p);
        auto rs = db->OpenRecordset(name, jet::dbOpenTable);
        for (const auto& row : rows) {
            rs->AddNew();
            for (int i = 0; i < static_cast<int>(row.size()); ++i) rs->SetValue(i, row[i]);
            rs->Update();
        }
    }
    // Each record becomes one line with its fields joined by |, for example A'1|1|2|20. Sorting by
    // the first three columns makes the order independent of how the records were added; for a
    // plain table these are the whole key.
    static QStringList rows(const QString& p, const QString& name)
    {
        QStringList out;
        auto db = jet::OpenDatabase(p);
        auto rs = db->OpenRecordset(QStringLiteral("SELECT * FROM [") + name + QStringLiteral("] ORDER BY 1, 2, 3"),
                                    jet::dbOpenSnapshot);
        for (; !rs->IsEOF(); rs->MoveNext()) {
            QStringList cells;
            for (int i = 0; i < rs->FieldCount(); ++i) cells << rs->Value(i).toText();
            out << cells.join(u'|');
        }
        return out;
    }
    QString oldFile() const { return file(QStringLiteral("old.mdb")); }
    QString newFile() const { return file(QStringLiteral("new.mdb")); }
    // The apostrophe would end a quoted SQL literal, so the site's rows are found only if the
    // import handles the number as a value.
    const QString site = QStringLiteral("A'1");
};

// Follows the import by key: a row present in both files takes the old file's value, a row only in
// the old file is added, and rows of other sites are left alone on both sides.
TEST_F(ValueTableTest, RowsOfTheSiteNumberAreUpdatedOrAdded)
{
    // The old file has two of the five tables. The other three are passed over without a message,
    // as the empty prompt list below shows.
    create(oldFile(), {QStringLiteral("実数テーブル"), QStringLiteral("SS文字テーブル")});
    create(newFile());
    add(oldFile(), QStringLiteral("実数テーブル"),
        {{site, 1.0, 1.0, 10.0}, {site, 1.0, 2.0, 20.0}, {QStringLiteral("B"), 1.0, 1.0, 99.0}});
    add(oldFile(), QStringLiteral("SS文字テーブル"), {{site, 2.0, 1.0, 3.0, 4.0, 5.0, QStringLiteral("角地")}});
    // The site's row shares its key with an old one, so its value goes from 1 to 10. The row of C
    // belongs to another site and must survive.
    add(newFile(), QStringLiteral("実数テーブル"), {{site, 1.0, 1.0, 1.0}, {QStringLiteral("C"), 1.0, 1.0, 7.0}});

    kl_Ken_01::Data_Import(oldFile(), newFile(), site);
    // B is missing from the result although the old file holds it, because only rows of the given
    // site number are carried over.
    EXPECT_EQ(rows(newFile(), QStringLiteral("実数テーブル")),
              (QStringList{QStringLiteral("A'1|1|1|10"), QStringLiteral("A'1|1|2|20"), QStringLiteral("C|1|1|7")}));
    EXPECT_EQ(rows(newFile(), QStringLiteral("SS文字テーブル")), (QStringList{QStringLiteral("A'1|2|1|3|4|5|角地")}));
    EXPECT_TRUE(rows(newFile(), QStringLiteral("文字テーブル")).isEmpty());
    EXPECT_TRUE(ui::script::prompts().empty());

    // No old file: nothing happens and nothing is said.
    kl_Ken_01::Data_Import(file(QStringLiteral("none.mdb")), newFile(), site);
    EXPECT_TRUE(ui::script::prompts().empty());
}

// The import takes effect as a whole or not at all. One of the tables could be merged without
// trouble, yet its row must read as before once another table fails.
TEST_F(ValueTableTest, AFailureKeepsTheRowsTheNewFileHeld)
{
    create(oldFile());
    create(newFile(), {QStringLiteral("実数テーブル")});  // no 文字テーブル to write into
    add(oldFile(), QStringLiteral("実数テーブル"), {{site, 1.0, 1.0, 10.0}});
    add(oldFile(), QStringLiteral("文字テーブル"), {{site, 1.0, 1.0, QStringLiteral("x")}});
    add(newFile(), QStringLiteral("実数テーブル"), {{site, 1.0, 1.0, 1.0}});

    kl_Ken_01::Data_Import(oldFile(), newFile(), site);
    // One failure gives one message. The check also stops the test before front() is called on an
    // empty list.
    ASSERT_EQ(ui::script::prompts().size(), 1);
    EXPECT_TRUE(ui::script::prompts().front().contains(QStringLiteral("ｴﾗｰ番号")));
    // The value is still 1, not the 10 of the old file.
    EXPECT_EQ(rows(newFile(), QStringLiteral("実数テーブル")), QStringList{QStringLiteral("A'1|1|1|1")});
    // Both files must be released on the failing path as well, or they would stay open in this
    // process.
    EXPECT_FALSE(jet::IsOpenHere(oldFile()));
    EXPECT_FALSE(jet::IsOpenHere(newFile()));
}

TEST_F(PrefectureTest, UseClassListTakesTheFirst21ItemsThatAreNotBlank)
{
    // The master folder is shared state and has to name an existing folder before the master file
    // is created in it.
    kelst::State().MasterFolder = path(QStringLiteral("mst"));
    QDir().mkpath(kelst::State().MasterFolder);
    kl_mst::EnsureNumberMasterFile(2);
    {
        auto db = jet::OpenDatabase(kl_mst::NumberMasterPath(2));
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        // Added out of key order; lines 2 and 5 are blank.
        for (int n : {30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16,
                      15, 14, 13, 12, 11, 10, 9,  8,  7,  6,  5,  4,  3,  2,  1}) {
            rs->AddNew();
            rs->SetValue(QStringLiteral("行番号"), static_cast<double>(n));
            // The blank items hold two spaces and are not empty strings, so the load has to look
            // past white space to skip them.
            rs->SetValue(QStringLiteral("項目"),
                         n == 2 || n == 5 ? QStringLiteral("  ") : QStringLiteral("用途%1").arg(n));
            rs->Update();
        }
    }
    // The grid starts with 40 rows, more than the list needs, which shows that the load sets the
    // row count itself.
    grid::SpreadGrid list;
    list.SetMaxCols(2);
    list.SetMaxRows(40);
    kl_Ken_01::load_mst_02(&list);
    ASSERT_EQ(list.MaxRows(), 21);
    EXPECT_EQ(cellText(list, 2, 1), QStringLiteral("用途1"));
    EXPECT_EQ(cellText(list, 2, 2), QStringLiteral("用途3"));
    EXPECT_EQ(cellText(list, 2, 4), QStringLiteral("用途6"));
    EXPECT_EQ(cellText(list, 2, 21), QStringLiteral("用途23"));
}

}  // namespace

}  // namespace kl_Ken_01_test
