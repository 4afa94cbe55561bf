/*
 * Checks how column numbers become letters and how borders are put on cell ranges, reading the
 * results back from the sheet's cell formats. MduExcel keeps the open workbook and the current
 * sheet between calls, so a sheet can be selected only after OpenWorkbook, and each test that
 * opens a workbook ends with CloseExcel. The border tests start from a thin frame drawn by the
 * fixture, so they can tell an edge left alone from one cleared.
 */
#include "test_support.h"

#include "platform/vb/error.h"
#include "print/MduExcel.h"

namespace mdu_excel_test {

namespace {

using xlsx::BorderStyle;

TEST(MduExcel, ColumnLettersOneToTwoHundredFiftySix)
{
    // The letters count in 26s without a zero digit: 52 is 26 + 26, "AZ", and 256 is 9 × 26 + 22,
    // "IV".
    for (const auto& [n, letters] : std::vector<std::pair<int, const char*>>{
             {1, "A"}, {26, "Z"}, {27, "AA"}, {41, "AO"}, {52, "AZ"}, {53, "BA"}, {256, "IV"}})
        EXPECT_EQ(MduExcel::ColumnLetters(n), QString::fromLatin1(letters)) << n;
    // Both neighbours of the valid range and a negative number must raise error 9, subscript out
    // of range.
    for (int n : {0, 257, -1}) {
        try {
            MduExcel::ColumnLetters(n);
            ADD_FAILURE() << n << " gave a column";
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.number(), 9) << n;
        }
    }
}

class MduExcelBorders : public ::testing::Test {
protected:
    void SetUp() override
    {
        xlsx::Workbook book;
        book.addSheet(QStringLiteral("様式"));
        ASSERT_TRUE(MduExcel::OpenWorkbook(book));
        ASSERT_TRUE(MduExcel::SelectSheet(QStringLiteral("様式")));
        // The local book ends with SetUp, so the tests read through the sheet MduExcel holds.
        sheet = MduExcel::CurrentSheet();
        // B2:D4 framed all round first.
        MduExcel::SetRangeBorders(QStringLiteral("B2"), QStringLiteral("D4"), true, true, true, true,
                                  MduExcel::xlContinuous, MduExcel::xlThin, false, false);
    }
    void TearDown() override { MduExcel::CloseExcel(); }
    // Rows and columns count from 1: side(4, 3, ...) reads C4.
    BorderStyle side(int row, int col, xlsx::Side s) const { return sheet->format(row, col).border[s]; }

    xlsx::Sheet* sheet = nullptr;
};

TEST_F(MduExcelBorders, OnlyTheBottomLeavesOrClearsTheOtherEdges)
{
    MduExcel::SetRangeBorders(QStringLiteral("B2"), QStringLiteral("D4"), false, true, false, false,
                              MduExcel::xlContinuous, MduExcel::xlHairline, false, false);
    EXPECT_EQ(side(4, 3, xlsx::Bottom), BorderStyle::Hair);
    EXPECT_EQ(side(2, 3, xlsx::Top), BorderStyle::Thin);
    EXPECT_EQ(side(3, 2, xlsx::Left), BorderStyle::Thin);
    EXPECT_EQ(side(3, 4, xlsx::Right), BorderStyle::Thin);

    // The same flags with the ninth argument true: edges not asked for are now cleared, where the
    // call before left them thin.
    MduExcel::SetRangeBorders(QStringLiteral("B2"), QStringLiteral("D4"), false, true, false, false,
                              MduExcel::xlContinuous, MduExcel::xlThin, true, false);
    EXPECT_EQ(side(4, 3, xlsx::Bottom), BorderStyle::Thin);
    EXPECT_EQ(side(2, 3, xlsx::Top), BorderStyle::None);
    EXPECT_EQ(side(3, 2, xlsx::Left), BorderStyle::None);
    EXPECT_EQ(side(3, 4, xlsx::Right), BorderStyle::None);
}

TEST_F(MduExcelBorders, InsideLinesNeedTwoCellsAndATrimmedReference)
{
    // A single cell has no inside lines, and "c3" names the same cell as "C3"; the whole format
    // key must stay equal.
    const xlsx::CellFormat before = sheet->format(3, 3);
    MduExcel::SetInsideBorders(QStringLiteral("C3"), QStringLiteral("c3"), true, true, MduExcel::xlContinuous,
                               MduExcel::xlThin, true);
    EXPECT_EQ(sheet->format(3, 3).key(), before.key());
    MduExcel::SetInsideBorders(QStringLiteral(" "), QStringLiteral("D4"), true, true, MduExcel::xlContinuous,
                               MduExcel::xlThin, true);
    EXPECT_EQ(sheet->format(3, 3).key(), before.key());

    MduExcel::SetInsideBorders(QStringLiteral("B2"), QStringLiteral("D4"), true, false, MduExcel::xlContinuous,
                               MduExcel::xlHairline, false);
    // The line between B3 and C3 is stored on both cells, as right of one and left of the other.
    EXPECT_EQ(side(3, 2, xlsx::Right), BorderStyle::Hair);
    EXPECT_EQ(side(3, 3, xlsx::Left), BorderStyle::Hair);
    EXPECT_EQ(side(2, 3, xlsx::Bottom), BorderStyle::None);
    // Around sets the edges and both inside lines.
    MduExcel::SetRangeBorders(QStringLiteral("B2"), QStringLiteral("D4"), false, false, false, false,
                              MduExcel::xlContinuous, MduExcel::xlMedium, false, true);
    EXPECT_EQ(side(2, 3, xlsx::Bottom), BorderStyle::Medium);
    EXPECT_EQ(side(2, 2, xlsx::Top), BorderStyle::Medium);
    EXPECT_EQ(side(3, 3, xlsx::Left), BorderStyle::Medium);
}

TEST(MduExcel, WithoutARunNothingIsSetOrSaved)
{
    MduExcel::CloseExcel();
    EXPECT_FALSE(MduExcel::SelectSheet(QStringLiteral("様式")));
    EXPECT_EQ(MduExcel::CurrentSheet(), nullptr);
    MduExcel::SetInsideBorders(QStringLiteral("A1"), QStringLiteral("B2"), true, true, 1, 1, false);  // no crash
    // A blank name counts as success even with no workbook open, while a real name then fails.
    EXPECT_TRUE(MduExcel::SaveWorkbookAs(QStringLiteral("  ")));  // a blank name saves nothing
    EXPECT_FALSE(MduExcel::SaveWorkbookAs(QStringLiteral("/tmp/never.xlsx")));
    xlsx::Workbook book;
    book.addSheet(QStringLiteral("Sheet1"));
    MduExcel::OpenWorkbook(book);
    // A failed selection leaves no current sheet, though a workbook is open.
    EXPECT_FALSE(MduExcel::SelectSheet(QStringLiteral("様式")));
    EXPECT_EQ(MduExcel::CurrentSheet(), nullptr);
    MduExcel::CloseExcel();
}

}  // namespace

}  // namespace mdu_excel_test
