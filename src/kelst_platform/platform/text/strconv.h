#pragma once
// Case, width and kana conversion of texts as the system's SQL, masters and entry
// checks use it. Conversions combine by adding their codes.

#include <QString>
#include <QStringView>

namespace text {

constexpr int vbUpperCase = 1;
constexpr int vbLowerCase = 2;
constexpr int vbProperCase = 3;  // first letter of every blank-separated word upper, the rest lower
constexpr int vbWide = 4;        // half-width → full-width
constexpr int vbNarrow = 8;      // full-width → half-width
constexpr int vbKatakana = 16;   // hiragana → katakana
constexpr int vbHiragana = 32;   // katakana → hiragana

// Converts the text by the sum of the codes above.
// Widening turns ASCII letters, digits and signs into their full-width forms
// (U+FF01–U+FF5E), the blank into the ideographic space U+3000, and half-width katakana
// and signs into full-width ones, a following voiced or semi-voiced mark joining its
// letter (ｶﾞ → ガ, ﾊﾟ → パ, ｳﾞ → ヴ). Narrowing does the reverse (ガ → ｶﾞ); characters
// without a half-width form (hiragana, kanji, ヵ, ヶ, ヮ) stay as they are.
// vbKatakana maps hiragana onto katakana (ゝゞ → ヽヾ); vbHiragana the reverse, except
// ヴ, ヵ and ヶ, whose hiragana forms code page 932 cannot hold.
// Kana conversion to katakana happens before the width conversion and to hiragana
// after it, so that vbNarrow + vbKatakana turns が into ｶﾞ and vbWide + vbHiragana
// turns ｶﾞ into が.
// Throws vb::Error 5 (invalid procedure call) for codes outside the sum of the above,
// for vbWide with vbNarrow and for vbKatakana with vbHiragana.
QString StrConv(QStringView s, int conversion);

}  // namespace text
