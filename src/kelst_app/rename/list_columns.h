#pragma once
// The fifteen columns of the conversion window's two site grids: heading, field of
// the site record's 主テーブル, kind, the window's condition field (変更前) and
// new-value field (変更) of the column, width and range.

#include <array>

namespace renaming {

struct ListColumn {
    const char16_t* header = nullptr;
    const char16_t* field = nullptr;  // none for the mark
    bool number = false;
    bool blankZero = false;  // a stored 0 shows as an empty cell
    int before = -1;         // ImNumber1 index for numbers, ImText1 index for texts
    int after = -1;
    double width = 0;         // grid characters
    double min = 0, max = 0;  // numbers
    int length = 0;           // texts, characters
};

inline constexpr int kListColumns = 15;

// Index = grid column (0 unused).
inline constexpr std::array<ListColumn, kListColumns + 1> kColumns = {{
    {},
    {u"印", nullptr, false, false, -1, -1, 2.63, 0, 0, 0},
    {u"市区町村№", u"市区町村№", true, true, 0, 7, 4, 0, 999, 0},
    {u"市区町村", u"市区町村", false, false, 0, 6, 7.12, 0, 0, 20},
    {u"標準宅地№", u"標準宅地番号№", true, true, 1, 8, 4, 0, 999, 0},
    {u"標準宅地", u"標準宅地番号", false, false, 1, 7, 10.25, 0, 0, 40},
    {u"番", u"標準宅地番号１", true, false, 2, 9, 3.62, -9999, 9999, 0},
    {u"号", u"標準宅地番号２", true, false, 3, 10, 5.5, -999999, 999999, 0},
    {u"略称", u"略称", false, false, 2, 8, 8.5, 0, 0, 10},
    {u"整理番号", u"整理番号", true, false, 14, 15, 5.25, 0, 999999, 0},
    {u"用途区分№", u"用途区分№", true, true, 4, 11, 4.25, 0, 99, 0},
    {u"用途区分", u"用途区分", false, false, 3, 9, 4.12, 0, 0, 4},
    {u"ﾌﾞﾛｯｸ№", u"分科会№", true, true, 5, 12, 4.5, 0, 99, 0},
    {u"ブロック名", u"分科会", false, false, 4, 10, 9.75, 0, 0, 16},
    {u"担当鑑定評価員№", u"担当鑑定士№", true, true, 6, 13, 5.62, 0, 99999, 0},
    {u"担当鑑定評価員", u"担当鑑定士", false, false, 5, 11, 11.62, 0, 0, 20},
}};

}  // namespace renaming
