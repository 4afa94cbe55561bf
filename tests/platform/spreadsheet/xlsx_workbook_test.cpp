/*
 * Checks the spreadsheet model from cell references up to saved files. The first tests work on
 * references and on a Sheet in memory: borders by range line, and row formats copied apart from
 * values. The XlsxFileTest cases then save a Workbook and look at the result from outside, through
 * a separate reader or as raw bytes and folder listings. The last of them sets a process-wide
 * folder for the record of temporary names before any save and clears it at the end.
 */
#include "test_support.h"
#include "xlsx_reader.h"

#include "cut_off.h"
#include "platform/fs/files.h"
#include "platform/spreadsheet/xlsx_workbook.h"

#include <QDir>
#include <QFile>

namespace xlsx_workbook_test {

namespace {

using xlsx::BorderStyle;
using xlsx::RangeLine;

// Column letters count in base 26 with A as 1 and no zero digit, so AO is 1*26 + 15 = 41 and XFD
// is 24*676 + 6*26 + 4 = 16384, the last column. XFE and row 1048577 lie one past the limits and
// give no reference. Lower case is accepted; a missing part, row 0 or trailing text is not.
TEST(XlsxReferences, CellsAndColumnsAsTheSpreadsheetNamesThem)
{
    const struct {
        const char* text;
        int row, col;  // 0: no reference
    } cases[] = {
        {"A1", 1, 1},
        {"a5", 5, 1},
        {"Z9", 9, 26},
        {"AA10", 10, 27},
        {"AO17", 17, 41},
        {"IV3", 3, 256},
        {"XFD1048576", 1048576, 16384},
        {"XFE1", 0, 0},
        {"A0", 0, 0},
        {"A", 0, 0},
        {"5", 0, 0},
        {"", 0, 0},
        {"A1B", 0, 0},
        {"A1048577", 0, 0},
    };
    for (const auto& c : cases) {
        const auto ref = xlsx::ParseCellReference(QString::fromLatin1(c.text));
        if (c.row == 0) {
            EXPECT_FALSE(ref.has_value()) << c.text;
        } else {
            // The optional is dereferenced next, so an empty one has to end the test here.
            ASSERT_TRUE(ref.has_value()) << c.text;
            EXPECT_EQ(ref->first, c.row) << c.text;
            EXPECT_EQ(ref->second, c.col) << c.text;
        }
    }
    // The pairs sit on both sides of each carry: Z to AA at 26 and 27, AZ to BA at 52 and 53, and
    // ZZ to AAA at 702 and 703, where 702 = 26*26 + 26.
    for (const auto& [col, name] : std::vector<std::pair<int, const char*>>{{1, "A"},
                                                                            {26, "Z"},
                                                                            {27, "AA"},
                                                                            {52, "AZ"},
                                                                            {53, "BA"},
                                                                            {256, "IV"},
                                                                            {702, "ZZ"},
                                                                            {703, "AAA"},
                                                                            {16384, "XFD"}})
        EXPECT_EQ(xlsx::ColumnName(col), QString::fromLatin1(name)) << col;
    // Columns start at 1, so 0 has no name and yields an empty string.
    EXPECT_EQ(xlsx::ColumnName(0), QString());
    // Corners in either order make the same range.
    const auto r = xlsx::ParseRange(QStringLiteral("C7"), QStringLiteral("a2"));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->firstRow, 2);
    EXPECT_EQ(r->firstCol, 1);
    EXPECT_EQ(r->lastRow, 7);
    EXPECT_EQ(r->lastCol, 3);
}

TEST(XlsxSheet, InsideLinesAreSetOnBothNeighboursEdgesOnlyInside)
{
    xlsx::Sheet s(QStringLiteral("s"));
    // The range is given as first row, first column, last row, last column, so this is B2:D3.
    s.setBorder({2, 2, 3, 4}, RangeLine::InsideVertical, BorderStyle::Hair);
    // B|C and C|D on rows 2 and 3: the right side of the left cell and the left side
    // of the right cell; the outer sides of B and D stay untouched.
    for (int row : {2, 3}) {
        EXPECT_EQ(s.format(row, 2).border[xlsx::Right], BorderStyle::Hair);
        EXPECT_EQ(s.format(row, 3).border[xlsx::Left], BorderStyle::Hair);
        EXPECT_EQ(s.format(row, 3).border[xlsx::Right], BorderStyle::Hair);
        EXPECT_EQ(s.format(row, 4).border[xlsx::Left], BorderStyle::Hair);
        EXPECT_EQ(s.format(row, 2).border[xlsx::Left], BorderStyle::None);
        EXPECT_EQ(s.format(row, 4).border[xlsx::Right], BorderStyle::None);
    }
    // Rows 1 and 4 border the range; setting lines must not create cells outside it.
    EXPECT_FALSE(s.hasCell(1, 2));
    EXPECT_FALSE(s.hasCell(4, 2));

    // A single row has no inside horizontal line.
    s.setBorder({5, 1, 5, 3}, RangeLine::InsideHorizontal, BorderStyle::Thin);
    // With no inside line to draw, the call must not even create the cells of the range.
    EXPECT_FALSE(s.hasCell(5, 1));
    // The bottom edge is the bottom side of the last row only; None removes it.
    s.setBorder({2, 2, 3, 4}, RangeLine::EdgeBottom, BorderStyle::Thin);
    EXPECT_EQ(s.format(3, 3).border[xlsx::Bottom], BorderStyle::Thin);
    EXPECT_EQ(s.format(2, 3).border[xlsx::Bottom], BorderStyle::None);
    s.setBorder({2, 2, 3, 4}, RangeLine::EdgeBottom, BorderStyle::None);
    EXPECT_EQ(s.format(3, 3).border[xlsx::Bottom], BorderStyle::None);
}

// Row 6 has a format in column 2 and row 7 has one in column 9, so the copy has to both add a
// format to the target row and take one away, while values on either row stay put.
TEST(XlsxSheet, RowFormatsCopyWithoutValues)
{
    xlsx::Sheet s(QStringLiteral("s"));
    xlsx::CellFormat f;
    f.bold = true;
    f.numberFormat = QStringLiteral("#,##0");
    f.border[xlsx::Top] = BorderStyle::Thin;
    s.setFormat(6, 2, f);
    s.setNumber(6, 2, 5);
    s.setRowHeight(6, 27);
    xlsx::CellFormat other;
    other.wrap = true;
    s.setFormat(7, 9, other);  // a format the source row does not have
    s.setText(7, 9, QStringLiteral("kept"));

    s.copyRowFormats(6, 7);
    // Formats are compared through key(), which stands for the whole format, so bold, number
    // format and top border are covered by one check.
    EXPECT_EQ(s.format(7, 2).key(), f.key());
    // The 5 in the source cell is not carried over: the new cell has a format and holds the empty
    // alternative of the value.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(s.value(7, 2)));
    // The wrap format is reset to the default because row 6 has nothing in column 9, yet the text
    // in that cell remains.
    EXPECT_EQ(s.format(7, 9).key(), xlsx::CellFormat{}.key());
    EXPECT_EQ(std::get<QString>(s.value(7, 9)), QStringLiteral("kept"));
    EXPECT_EQ(s.rowHeight(7).value_or(0), 27);
    EXPECT_EQ(std::get<double>(s.value(6, 2)), 5);
}

class XlsxFileTest : public testsupport::PlatformTest {};

TEST_F(XlsxFileTest, AWorkbookReadsBackInAnotherReader)
{
    if (!testsupport::OpenpyxlAvailable()) GTEST_SKIP() << "python3-openpyxl is not installed";
    xlsx::Workbook book;
    // This reference is used after the second sheet is added, so addSheet() must leave sheets
    // already handed out where they are.
    xlsx::Sheet& s = book.addSheet(QStringLiteral("様式"));
    book.addSheet(QStringLiteral("別紙"));
    xlsx::CellFormat heading;
    heading.fontName = QStringLiteral("ＭＳ Ｐゴシック");
    heading.fontSize = 9;
    heading.bold = true;
    heading.hAlign = xlsx::HAlign::Center;
    heading.wrap = true;
    heading.border = {BorderStyle::Thin, BorderStyle::Thin, BorderStyle::Thin, BorderStyle::Thin};
    // All six cells get the format, not just the top left one, so that the merged area keeps its
    // outer border: C2 is checked for its bottom line further down.
    s.setFormat({1, 1, 2, 3}, heading);
    s.setText(1, 1, QStringLiteral("鑑定評価\n価格"));
    s.merge({1, 1, 2, 3});
    xlsx::CellFormat money;
    money.numberFormat = QStringLiteral("#,##0");
    s.setFormat(3, 1, money);
    s.setNumber(3, 1, 123456);
    s.setText(3, 2, QStringLiteral("東\r\n12 － 3"));
    s.setFormat(3, 3, money);  // a format without a value
    // Over A3:C4 this touches cells that already have a number format as well as row 4, which has
    // none yet. A3 must keep "#,##0" and gain a right line, while its left side stays empty.
    s.setBorder({3, 1, 4, 3}, RangeLine::InsideVertical, BorderStyle::Hair);
    s.setColumnWidth(1, 12.5);
    s.setRowHeight(3, 27);
    s.select({1, 1, 1, 1});
    xlsx::PageSetup& p = s.page();
    p.orientation = xlsx::Orientation::Landscape;
    p.paper = 8;
    // Only the width is limited. It reads back as fitToPage with fitToHeight 0, meaning as many
    // pages down as the rows need.
    p.fitWidth = 1;
    p.repeatFirstRow = 1;
    p.repeatLastRow = 2;
    p.footer = QStringLiteral("&C&P / &N");

    const QString file = path(QStringLiteral("出力.xlsx"));
    ASSERT_TRUE(book.save(file));
    const testsupport::XlsxSheet x(file, QStringLiteral("様式"));
    ASSERT_TRUE(x.ok()) << x.error().toStdString();
    EXPECT_EQ(x.sheetNames(), (QStringList{QStringLiteral("様式"), QStringLiteral("別紙")}));
    EXPECT_EQ(x.text(QStringLiteral("A1")), QStringLiteral("鑑定評価\n価格"));
    EXPECT_EQ(x.merged(), QStringList{QStringLiteral("A1:C2")});
    EXPECT_EQ(x.cell(QStringLiteral("A1")).value(QStringLiteral("font")).toString(), QStringLiteral("ＭＳ Ｐゴシック"));
    EXPECT_TRUE(x.cell(QStringLiteral("A1")).value(QStringLiteral("bold")).toBool());
    EXPECT_TRUE(x.cell(QStringLiteral("A1")).value(QStringLiteral("wrap")).toBool());
    EXPECT_EQ(x.cell(QStringLiteral("A1")).value(QStringLiteral("h")).toString(), QStringLiteral("center"));
    EXPECT_EQ(x.bottom(QStringLiteral("C2")), QStringLiteral("thin"));
    EXPECT_EQ(x.value(QStringLiteral("A3")).toDouble(), 123456);
    EXPECT_EQ(x.cell(QStringLiteral("A3")).value(QStringLiteral("nf")).toString(), QStringLiteral("#,##0"));
    // CR LF becomes the line break within a cell.
    EXPECT_EQ(x.text(QStringLiteral("B3")), QStringLiteral("東\n12 － 3"));
    // A cell with a format but no value must still be written, with its value null rather than
    // zero or empty text.
    EXPECT_TRUE(x.value(QStringLiteral("C3")).isNull());
    EXPECT_EQ(x.cell(QStringLiteral("C3")).value(QStringLiteral("nf")).toString(), QStringLiteral("#,##0"));
    EXPECT_EQ(x.right(QStringLiteral("A3")), QStringLiteral("hair"));
    EXPECT_EQ(x.left(QStringLiteral("B4")), QStringLiteral("hair"));
    EXPECT_EQ(x.left(QStringLiteral("A3")), QString());
    // The width read back need not be exactly 12.5, so a difference of up to 0.8 is accepted.
    EXPECT_NEAR(x.width(QStringLiteral("A")), 12.5, 0.8);
    EXPECT_EQ(x.height(3), 27);
    EXPECT_EQ(x.page("orientation"), QStringLiteral("landscape"));
    EXPECT_EQ(x.page("paper"), QStringLiteral("8"));
    EXPECT_EQ(x.page("fitToPage"), QStringLiteral("true"));
    EXPECT_EQ(x.page("fitToWidth"), QStringLiteral("1"));
    EXPECT_EQ(x.page("fitToHeight"), QStringLiteral("0"));
    EXPECT_EQ(x.page("titles"), QStringLiteral("$1:$2"));
    // The reader returns the text of the centre section, so the "&C" that selects it is gone.
    EXPECT_EQ(x.page("footer"), QStringLiteral("&P / &N"));
    EXPECT_EQ(x.selection(), QStringLiteral("A1"));
}

TEST_F(XlsxFileTest, AFileThatCannotBeWrittenIsReportedAndLeavesNothing)
{
    xlsx::Workbook book;
    book.addSheet(QStringLiteral("様式")).setText(1, 1, QStringLiteral("x"));
    // The parent folder does not exist, and save() is expected to fail rather than create it.
    const QString file = path(QStringLiteral("no such folder/出力.xlsx"));
    QString error;
    EXPECT_FALSE(book.save(file, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(file));
}

// A save over an existing file writes beside it and takes its name in one rename:
// a save that fails, or is cut off before the rename, leaves the old file byte for
// byte, and the next start removes what was written beside it by its name alone;
// the new file keeps the old one's permissions.
TEST_F(XlsxFileTest, ASaveOverAFileLeavesTheOldOneWholeUntilTheNewOneTakesItsName)
{
    const QString records = path(QStringLiteral("records"));
    // The folder is captured by value, so the callback does not depend on the local variable when
    // a later save or cleanup calls it.
    fs::setTemporaryRecordFolder([records] { return records; });
    const QString file = path(QStringLiteral("出力.xlsx"));
    // This file belongs to the user but is named like something written beside the book. It must
    // survive every step, which shows that cleanup goes by recorded names and not by a name
    // pattern.
    const QString own = path(QStringLiteral(".出力.xlsx.abcdef"));
    ASSERT_TRUE(testsupport::writeBytes(file, "the old book"));
    ASSERT_TRUE(testsupport::writeBytes(own, "the user's"));
    // Group read is what makes the permissions recognisable after the old file has been replaced.
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    // Hidden files are listed so that a leftover with a leading dot shows up, and sorting makes
    // the comparison independent of directory order. Only files are listed, so the records folder
    // does not count.
    const auto beside = [&] {
        QStringList there = QDir(appFolder()).entryList(QDir::Files | QDir::Hidden);
        there.sort();
        return there;
    };
    const QStringList alone{QStringLiteral(".出力.xlsx.abcdef"), QStringLiteral("出力.xlsx")};

    // Refused by the library part-way (a sheet name it does not take).
    xlsx::Workbook bad;
    bad.addSheet(QStringLiteral("様式")).setText(1, 1, QStringLiteral("x"));
    // The first sheet is valid, so the refusal comes after work on the book has begun, and
    // whatever was written by then has to be gone.
    bad.addSheet(QStringLiteral("a:b"));
    QString error;
    EXPECT_FALSE(bad.save(file, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(testsupport::readBytes(file), QByteArray("the old book"));
    EXPECT_EQ(beside(), alone);

    // Cut off before the new book takes the name, the record of names included.
    xlsx::Workbook book;
    book.addSheet(QStringLiteral("様式")).setText(1, 1, QStringLiteral("x"));
    {
        // The save itself runs on and returns true; the interruption is staged by putBack(), after
        // which the folder must look as it did when the rename was about to happen. The block ends
        // the CutOff before the next start is played.
        testsupport::CutOff cut(appFolder());
        cut.atRename(QStringLiteral("出力.xlsx"), 1, false);
        ASSERT_TRUE(book.save(file));
        ASSERT_TRUE(cut.putBack());
    }
    // The next start.
    EXPECT_TRUE(fs::removeRecordedTemporaries().isEmpty());
    // After the cleanup the old bytes are still under the name and only the two original files are
    // there.
    EXPECT_EQ(testsupport::readBytes(file), QByteArray("the old book"));
    EXPECT_EQ(beside(), alone);

    // Run through: the new book under the name, with the old one's permissions.
    ASSERT_TRUE(book.save(file));
    // An xlsx file is a ZIP package, which begins with the bytes "PK", so this tells the new book
    // from the old text.
    EXPECT_TRUE(testsupport::readBytes(file).startsWith("PK"));
    // The User flags were not set above: Qt reports them for the current user, who owns the file
    // here, in addition to the Owner flags.
    EXPECT_EQ(QFile::permissions(file), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                            QFileDevice::WriteUser | QFileDevice::ReadGroup);
    EXPECT_EQ(beside(), alone);
    EXPECT_EQ(testsupport::readBytes(own), QByteArray("the user's"));
    // A finished save also takes its temporary name out of the record, so a later start has
    // nothing to remove.
    EXPECT_TRUE(fs::writtenDownNames().isEmpty());
    // The callback is shared by the whole process, so it is cleared to keep later tests from using
    // this test's folder.
    fs::setTemporaryRecordFolder({});
}

}  // namespace

}  // namespace xlsx_workbook_test
