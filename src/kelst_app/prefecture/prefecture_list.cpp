/*
 * Defines the columns of the prefecture list and turns records into its cells. The kDefs table
 * gives each column its header, cell type, width, field and fill rule, and Columns builds the
 * shared array from it once. On a file that may lack some of the fields, UpgradePrefectureFields
 * has to run first; FieldPositions then resolves the field names against a recordset, and
 * RowValues uses those positions for each record. Statistic gathers figures whose fields, headers
 * and rounding digits are matched by item number. ListOrder and CsvBaseName supply the sort clause
 * and a base name for CSV output.
 */
#include "platform/outside_headers.h"

#include "prefecture/prefecture_list.h"

#include "common/value_conversion.h"
#include "data/table_names.h"
#include "platform/vb/conversion.h"

#include <QSet>

namespace prefecture {

namespace {

// Builds the type part of a number column. max is written in nines, and its decimals agree with
// places in every kDefs row, as in "99999999.99" with 2, so the two change together. separators is
// set for the four price columns and for every column with decimals, and left off for codes and
// other whole numbers. Header, width, yellow, field and rule stay blank here because Columns fills
// them from the table row.
constexpr Column N(const char16_t* max, int places, bool separators)
{
    // The values are given by position, and the same eleven places are filled in T and C, so a
    // change to the members of Column has to be carried through all three.
    return Column{nullptr, CellKind::Number, max, places, separators, 0, false, 0, false, nullptr, Rule::None};
}
// Builds the type part of a text column. The lengths in kDefs run from 4 to 160, and multiLine is
// set for one column alone, 近隣地域.
constexpr Column T(int length, bool multiLine = false)
{
    return Column{nullptr, CellKind::Text, u"", 0, false, length, multiLine, 0, false, nullptr, Rule::None};
}
// Used by a single column, 印. Its rule is Zero, so RowValues starts it at 0 whatever the record
// holds.
constexpr Column C()
{
    return Column{nullptr, CellKind::Check, u"", 0, false, 0, false, 0, false, nullptr, Rule::None};
}

// One row of kDefs. The row's place is the column's identity: the number at the end of each row
// counts from 1, while Columns and RowValues index from 0, so 地積, numbered 41, is index 40.
// Inserting a row moves every later index, and the number of rows has to stay in step with
// kDefinedColumns.
struct Def {
    // Not unique: many code columns share the header №, so a column has to be told apart by its
    // place or its field.
    const char16_t* header;
    // Carries only what N, T or C set; the blank members in it are overwritten by the other
    // members of this row.
    Column type;
    double width;
    // Set only on rows with Rule::Code, but not on all of them: 住居表示№, 市区町村№, 標準宅地番号№ and 予備数字 are
    // codes without it.
    bool yellow;
    // The name looked up in the recordset, which can differ from the header: the column headed
    // 最寄駅線 reads 最寄幹線, and 課税用途区分 reads 予備文字. It is empty on the ten rows whose rule is None or
    // Zero, which read nothing.
    const char16_t* field;
    // Decides where the cell's value comes from: None gives empty text, Zero gives 0, and Number,
    // Code and Stored read the field. With one of these three, a field name the file does not have
    // makes FieldPositions throw, so the whole load fails and not just that column.
    Rule rule;
};

// Header, cell type, width, code column, field, fill rule.
const Def kDefs[kDefinedColumns] = {
    {u"変更", N(u"9", 0, false), 2, false, u"", Rule::Zero},                                             // 1
    {u"入力済", N(u"9", 0, false), 3, false, u"", Rule::Zero},                                           // 2
    {u"№", N(u"999", 0, false), 3, false, u"住居表示№", Rule::Code},                                     // 3
    {u"近隣地域", T(160, true), 42, false, u"近隣地域", Rule::Stored},                                   // 4
    {u"街路その他", T(80), 40, false, u"", Rule::None},                                                  // 5
    {u"交通その他", T(80), 40, false, u"", Rule::None},                                                  // 6
    {u"環境その他", T(80), 40, false, u"", Rule::None},                                                  // 7
    {u"行政その他", T(80), 40, false, u"", Rule::None},                                                  // 8
    {u"標準その他", T(80), 40, false, u"", Rule::None},                                                  // 9
    {u"対象その他", T(150), 40, false, u"", Rule::None},                                                 // 10
    {u"対象その他特記", T(150), 40, false, u"", Rule::None},                                             // 11
    {u"印", C(), 3, false, u"", Rule::Zero},                                                             // 12
    {u"市区町村№", N(u"999", 0, false), 4, false, u"市区町村№", Rule::Code},                             // 13
    {u"市区町村", T(20), 8, false, u"市区町村", Rule::Stored},                                           // 14
    {u"標準宅地№", N(u"999", 0, false), 4, false, u"標準宅地番号№", Rule::Code},                         // 15
    {u"標準宅地", T(40), 12, false, u"標準宅地番号", Rule::Stored},                                      // 16
    {u"番号１", N(u"9999", 0, false), 4, false, u"標準宅地番号1", Rule::Number},                         // 17
    {u"番号２", N(u"999999", 0, false), 6, false, u"標準宅地番号2", Rule::Number},                       // 18
    {u"略称", T(10), 6, false, u"略称", Rule::Stored},                                                   // 19
    {u"整理番号", N(u"999999", 0, false), 5, false, u"整理番号", Rule::Number},                          // 20
    {u"用途区分№", N(u"99", 0, false), 4, true, u"用途区分№", Rule::Code},                               // 21
    {u"用途区分", T(4), 5, false, u"用途区分", Rule::Stored},                                            // 22
    {u"分科会№", N(u"99", 0, false), 4, true, u"分科会№", Rule::Code},                                   // 23
    {u"分科会", T(16), 12, false, u"分科会", Rule::Stored},                                              // 24
    {u"鑑定士№", N(u"999999", 0, false), 5, true, u"担当鑑定士№", Rule::Code},                           // 25
    {u"担当鑑定士", T(20), 10, false, u"担当鑑定士", Rule::Stored},                                      // 26
    {u"課税用途区分№", N(u"99", 0, false), 4, false, u"予備数字", Rule::Code},                           // 27
    {u"課税用途区分", T(24), 16, false, u"予備文字", Rule::Stored},                                      // 28
    {u"№", N(u"999", 0, false), 3, true, u"所在地番№", Rule::Code},                                      // 29
    {u"所在地番", T(160), 40, false, u"所在地番", Rule::Stored},                                         // 30
    {u"住居表示", T(40), 16, false, u"住居表示", Rule::Stored},                                          // 31
    {u"緯度", N(u"99.9999999", 7, true), 10, false, u"緯度", Rule::Number},                              // 32
    {u"経度", N(u"999.9999999", 7, true), 10, false, u"経度", Rule::Stored},                             // 33
    {u"所有者名", T(40), 16, false, u"所有者名", Rule::Stored},                                          // 34
    {u"今回標準価格A", N(u"999999999", 0, true), 10, false, u"今回標準価格A", Rule::Number},             // 35
    {u"前回標準価格B", N(u"999999999", 0, true), 10, false, u"前回標準価格B", Rule::Number},             // 36
    {u"今回鑑定価格C", N(u"999999999", 0, true), 10, false, u"今回鑑定価格C", Rule::Number},             // 37
    {u"前回鑑定価格D", N(u"999999999", 0, true), 10, false, u"前回鑑定価格D", Rule::Number},             // 38
    {u"率1", N(u"99999999.9", 1, true), 5, false, u"率1", Rule::Number},                                 // 39
    {u"率2", N(u"99999999.9", 1, true), 5, false, u"率2", Rule::Number},                                 // 40
    {u"地積", N(u"99999999.99", 2, true), 11, false, u"地積", Rule::Number},                             // 41
    {u"№", N(u"99", 0, false), 3, true, u"道路方位№", Rule::Code},                                       // 42
    {u"道路方位", T(4), 4, false, u"道路方位", Rule::Stored},                                            // 43
    {u"道路幅員", N(u"99999999.9", 1, true), 8, false, u"道路幅員", Rule::Number},                       // 44
    {u"№", N(u"99", 0, false), 3, true, u"道路舗装№", Rule::Code},                                       // 45
    {u"道路舗装", T(24), 8, false, u"道路舗装", Rule::Stored},                                           // 46
    {u"№", N(u"99", 0, false), 3, true, u"道路種別№", Rule::Code},                                       // 47
    {u"道路種別", T(24), 8, false, u"道路種別", Rule::Stored},                                           // 48
    {u"№", N(u"99", 0, false), 3, true, u"路線名№", Rule::Code},                                         // 49
    {u"路線名", T(24), 18, false, u"路線名", Rule::Stored},                                              // 50
    {u"№", N(u"99", 0, false), 3, true, u"道路系統№", Rule::Code},                                       // 51
    {u"道路系統", T(24), 8, false, u"道路系統", Rule::Stored},                                           // 52
    {u"№", N(u"99", 0, false), 3, true, u"側道方位№", Rule::Code},                                       // 53
    {u"側道方位", T(24), 4, false, u"側道方位", Rule::Stored},                                           // 54
    {u"№", N(u"99", 0, false), 3, true, u"側道状況№", Rule::Code},                                       // 55
    {u"側道状況", T(24), 8, false, u"側道状況", Rule::Stored},                                           // 56
    {u"№", N(u"99", 0, false), 3, true, u"街路その他1№", Rule::Code},                                    // 57
    {u"街路その他１", T(24), 12, false, u"街路その他1", Rule::Stored},                                   // 58
    {u"№", N(u"99", 0, false), 3, true, u"最寄幹線№", Rule::Code},                                       // 59
    {u"最寄駅線", T(24), 20, false, u"最寄幹線", Rule::Stored},                                          // 60
    {u"№", N(u"99", 0, false), 3, true, u"最寄駅№", Rule::Code},                                         // 61
    {u"最寄駅", T(24), 20, false, u"最寄駅", Rule::Stored},                                              // 62
    {u"最寄駅ｍ", N(u"999999.9", 1, true), 7, false, u"最寄駅m", Rule::Number},                          // 63
    {u"最寄駅直線距離ｍ", N(u"999999.9", 1, true), 7, false, u"最寄駅直線距離m", Rule::Number},          // 64
    {u"№", N(u"99", 0, false), 3, true, u"最寄バス停№", Rule::Code},                                     // 65
    {u"最寄バス停", T(24), 20, false, u"最寄バス停", Rule::Stored},                                      // 66
    {u"最寄バス停ｍ", N(u"999999.9", 1, true), 7, false, u"最寄バス停m", Rule::Number},                  // 67
    {u"最寄バス停直線距離ｍ", N(u"999999.9", 1, true), 7, false, u"最寄バス停直線距離m", Rule::Number},  // 68
    {u"№", N(u"99", 0, false), 3, true, u"圏域中心№", Rule::Code},                                       // 69
    {u"圏域中心", T(24), 20, false, u"圏域中心", Rule::Stored},                                          // 70
    {u"圏域中心ｍ", N(u"999999.9", 1, true), 7, false, u"圏域中心m", Rule::Number},                      // 71
    {u"圏域中心直線距離ｍ", N(u"999999.9", 1, true), 7, false, u"圏域中心直線距離m", Rule::Number},      // 72
    {u"№", N(u"99", 0, false), 3, true, u"商業中心№", Rule::Code},                                       // 73
    {u"商業中心", T(24), 20, false, u"商業中心", Rule::Stored},                                          // 74
    {u"商業中心ｍ", N(u"999999.9", 1, true), 7, false, u"商業中心m", Rule::Number},                      // 75
    {u"商業中心直線距離ｍ", N(u"999999.9", 1, true), 7, false, u"商業中心直線距離m", Rule::Number},      // 76
    {u"№", N(u"99", 0, false), 3, true, u"幹線道路№", Rule::Code},                                       // 77
    {u"幹線道路", T(24), 20, false, u"幹線道路", Rule::Stored},                                          // 78
    {u"幹線道路ｍ", N(u"999999.9", 1, true), 7, false, u"幹線道路m", Rule::Number},                      // 79
    {u"幹線道路直線距離ｍ", N(u"999999.9", 1, true), 7, false, u"幹線道路直線距離m", Rule::Number},      // 80
    {u"№", N(u"99", 0, false), 3, true, u"交通その他1№", Rule::Code},                                    // 81
    {u"交通その他１", T(24), 20, false, u"交通その他1", Rule::Stored},                                   // 82
    {u"交通その他１ｍ", N(u"999999.9", 1, true), 7, false, u"交通その他1m", Rule::Number},               // 83
    {u"№", N(u"99", 0, false), 3, true, u"上水道№", Rule::Code},                                         // 84
    {u"上水道", T(24), 10, false, u"上水道", Rule::Stored},                                              // 85
    {u"№", N(u"99", 0, false), 3, true, u"下水道№", Rule::Code},                                         // 86
    {u"下水道", T(24), 10, false, u"下水道", Rule::Stored},                                              // 87
    {u"№", N(u"99", 0, false), 3, true, u"都市ガス№", Rule::Code},                                       // 88
    {u"都市ガス", T(24), 10, false, u"都市ガス", Rule::Stored},                                          // 89
    {u"№", N(u"99", 0, false), 3, true, u"公害嫌悪№", Rule::Code},                                       // 90
    {u"公害嫌悪", T(24), 6, false, u"公害嫌悪", Rule::Stored},                                           // 91
    {u"№", N(u"99", 0, false), 3, true, u"施設名№", Rule::Code},                                         // 92
    {u"施設名", T(24), 20, false, u"施設名", Rule::Stored},                                              // 93
    {u"№", N(u"99", 0, false), 3, true, u"自然的状態№", Rule::Code},                                     // 94
    {u"自然的状態", T(24), 20, false, u"自然的状態", Rule::Stored},                                      // 95
    {u"№", N(u"99", 0, false), 3, true, u"地域の種別№", Rule::Code},                                     // 96
    {u"地域の種別", T(24), 20, false, u"地域の種別", Rule::Stored},                                      // 97
    {u"№", N(u"99", 0, false), 3, true, u"土地区画№", Rule::Code},                                       // 98
    {u"土地区画", T(24), 20, false, u"土地区画", Rule::Stored},                                          // 99
    {u"№", N(u"99", 0, false), 3, true, u"環境その他1№", Rule::Code},                                    // 100
    {u"環境その他１", T(24), 20, false, u"環境その他1", Rule::Stored},                                   // 101
    {u"№", N(u"99", 0, false), 3, true, u"区域№", Rule::Code},                                           // 102
    {u"区域", T(24), 14, false, u"区域", Rule::Stored},                                                  // 103
    {u"№", N(u"99", 0, false), 3, true, u"用途地域№", Rule::Code},                                       // 104
    {u"用途地域", T(24), 10, false, u"用途地域", Rule::Stored},                                          // 105
    {u"指定建ぺい率", N(u"9999", 0, false), 4, false, u"指定建ぺい率", Rule::Number},                    // 106
    {u"指定容積率", N(u"9999", 0, false), 4, false, u"指定容積率", Rule::Number},                        // 107
    {u"基準容積率", N(u"9999", 0, false), 4, false, u"基準容積率", Rule::Number},                        // 108
    {u"特例的容積率", N(u"9999", 0, false), 4, false, u"特例的容積率", Rule::Number},                    // 109
    {u"№", N(u"99", 0, false), 3, true, u"防火規制№", Rule::Code},                                       // 110
    {u"防火規制", T(24), 12, false, u"防火規制", Rule::Stored},                                          // 111
    {u"№", N(u"99", 0, false), 3, true, u"行政その他1№", Rule::Code},                                    // 112
    {u"行政その他１", T(24), 20, false, u"行政その他1", Rule::Stored},                                   // 113
    {u"標準規模", N(u"99999999.99", 2, true), 10, false, u"標準規模", Rule::Number},                     // 114
    {u"№", N(u"99", 0, false), 3, true, u"標準形状№", Rule::Code},                                       // 115
    {u"標準形状", T(16), 10, false, u"標準形状", Rule::Stored},                                          // 116
    {u"標準間口", N(u"9999.9", 1, true), 6, false, u"標準間口", Rule::Number},                           // 117
    {u"標準奥行", N(u"9999.9", 1, true), 6, false, u"標準奥行", Rule::Number},                           // 118
    {u"№", N(u"99", 0, false), 3, true, u"標準高低差区分№", Rule::Code},                                 // 119
    {u"標準高低差区分", T(8), 8, false, u"標準高低差区分", Rule::Stored},                                // 120
    {u"標準高低差１", N(u"99.9", 1, true), 4, false, u"標準高低差1", Rule::Number},                      // 121
    {u"標準高低差２", N(u"99.9", 1, true), 4, false, u"標準高低差2", Rule::Number},                      // 122
    {u"№", N(u"99", 0, false), 3, true, u"標準高低差№", Rule::Code},                                     // 123
    {u"標準高低差", T(16), 8, false, u"標準高低差", Rule::Stored},                                       // 124
    {u"№", N(u"99", 0, false), 3, true, u"標準比準高低差№", Rule::Code},                                 // 125
    {u"標準比準高低差", T(16), 8, false, u"標準比準高低差", Rule::Stored},                               // 126
    {u"№", N(u"99", 0, false), 3, true, u"標準接面関係№", Rule::Code},                                   // 127
    {u"標準接面関係", T(16), 8, false, u"標準接面関係", Rule::Stored},                                   // 128
    {u"№", N(u"99", 0, false), 3, true, u"標準その他1№", Rule::Code},                                    // 129
    {u"標準その他１", T(16), 16, false, u"標準その他1", Rule::Stored},                                   // 130
    {u"№", N(u"99", 0, false), 3, true, u"標準標準的使用№", Rule::Code},                                 // 131
    {u"標準標準的使用", T(30), 30, false, u"標準標準的使用", Rule::Stored},                              // 132
    {u"対象規模", N(u"99999999.99", 2, true), 10, false, u"対象規模", Rule::Number},                     // 133
    {u"対象間口", N(u"9999.9", 1, true), 6, false, u"対象間口", Rule::Number},                           // 134
    {u"対象奥行", N(u"9999.9", 1, true), 6, false, u"対象奥行", Rule::Number},                           // 135
    {u"№", N(u"99", 0, false), 3, true, u"対象高低差区分№", Rule::Code},                                 // 136
    {u"対象高低差区分", T(8), 8, false, u"対象高低差区分", Rule::Stored},                                // 137
    {u"対象高低差１", N(u"99.9", 1, true), 4, false, u"対象高低差1", Rule::Number},                      // 138
    {u"対象高低差２", N(u"99.9", 1, true), 4, false, u"対象高低差2", Rule::Number},                      // 139
    {u"№", N(u"99", 0, false), 3, true, u"対象高低差№", Rule::Code},                                     // 140
    {u"対象高低差", T(16), 16, false, u"対象高低差", Rule::Stored},                                      // 141
    {u"№", N(u"99", 0, false), 3, true, u"対象形状№", Rule::Code},                                       // 142
    {u"対象形状", T(16), 10, false, u"対象形状", Rule::Stored},                                          // 143
    {u"対象形状比１", N(u"99.9", 1, true), 4, false, u"対象形状比1", Rule::Number},                      // 144
    {u"対象形状比２", N(u"99.9", 1, true), 4, false, u"対象形状比2", Rule::Number},                      // 145
    {u"№", N(u"99", 0, false), 3, true, u"対象比準高低差№", Rule::Code},                                 // 146
    {u"対象比準高低差", T(16), 16, false, u"対象比準高低差", Rule::Stored},                              // 147
    {u"№", N(u"99", 0, false), 3, true, u"対象接面関係№", Rule::Code},                                   // 148
    {u"対象接面関係", T(16), 16, false, u"対象接面関係", Rule::Stored},                                  // 149
    {u"№", N(u"99", 0, false), 3, true, u"対象その他1№", Rule::Code},                                    // 150
    {u"対象その他１", T(16), 16, false, u"対象その他1", Rule::Stored},                                   // 151
    {u"№", N(u"99", 0, false), 3, true, u"対象利用現況№", Rule::Code},                                   // 152
    {u"対象利用現況", T(30), 30, false, u"対象利用現況", Rule::Stored},                                  // 153
    {u"№", N(u"99", 0, false), 3, true, u"対象構造№", Rule::Code},                                       // 154
    {u"対象構造", T(6), 6, false, u"対象構造", Rule::Stored},                                            // 155
    {u"対象階層Ｆ", N(u"99", 0, false), 4, false, u"対象階層F", Rule::Number},                           // 156
    {u"対象階層Ｂ", N(u"99", 0, false), 4, false, u"対象階層B", Rule::Number},                           // 157
    {u"№", N(u"99", 0, false), 3, true, u"対象最有効使用№", Rule::Code},                                 // 158
    {u"対象最有効使用", T(30), 30, false, u"対象最有効使用", Rule::Stored},                              // 159
    {u"項目1", T(60), 20, false, u"第1項目", Rule::Stored},                                              // 160
    {u"項目2", T(60), 20, false, u"第2項目", Rule::Stored},                                              // 161
    {u"項目3", T(60), 20, false, u"第3項目", Rule::Stored},                                              // 162
    {u"項目4", T(60), 20, false, u"第4項目", Rule::Stored},                                              // 163
    {u"項目5", T(60), 20, false, u"第5項目", Rule::Stored},                                              // 164
    {u"項目6", T(60), 20, false, u"第6項目", Rule::Stored},                                              // 165
    {u"項目7", T(60), 20, false, u"第7項目", Rule::Stored},                                              // 166
    {u"項目8", T(60), 20, false, u"第8項目", Rule::Stored},                                              // 167
    {u"項目9", T(60), 20, false, u"第9項目", Rule::Stored},                                              // 168
    {u"項目10", T(60), 20, false, u"第10項目", Rule::Stored},                                            // 169

};

}  // namespace

// The lambda runs once, on the first call, and later calls return the same array, so a caller may
// keep the reference. The text pointers refer to string literals and stay valid as long as the
// program runs. 地積, for example, comes out at index 40 with max "99999999.99", 2 places,
// separators, width 11 and Rule::Number.
const std::array<Column, kDefinedColumns>& Columns()
{
    static const std::array<Column, kDefinedColumns> columns = [] {
        std::array<Column, kDefinedColumns> a{};
        for (int i = 0; i < kDefinedColumns; ++i) {
            const Def& d = kDefs[i];
            // Copies the whole type, including its null header and field, so it has to come before
            // the row's own values or it would wipe them out.
            a[i] = d.type;
            a[i].header = d.header;
            a[i].width = d.width;
            a[i].yellow = d.yellow;
            a[i].field = d.field;
            a[i].rule = d.rule;
        }
        return a;
    }();
    return columns;
}

// Resolves the field names once per recordset, so that RowValues can pick values by index without
// a name search for each record. The result has an entry for every column, and -1 marks one that
// reads no field. If FieldIndex gives 0 for 市区町村№, positions[12] is 0, while positions[4], 街路その他,
// stays -1. The positions hold only for records with the same field order.
std::vector<int> FieldPositions(const jet::Recordset& rs)
{
    std::vector<int> positions(kDefinedColumns, -1);
    for (int i = 0; i < kDefinedColumns; ++i) {
        const Column& c = Columns()[i];
        if (c.rule == Rule::None || c.rule == Rule::Zero) continue;
        // A field the file lacks fails the load, as any missing field does.
        const int k = rs.FieldIndex(QString::fromUtf16(c.field));
        // 3265 is the engine's number for an item not found in a collection. The first missing
        // field in column order ends the search, so a caller never receives a partly resolved
        // result.
        if (k < 0)
            throw vb::Error(
                3265, QStringLiteral("このコレクションには項目 '%1' がありません。").arg(QString::fromUtf16(c.field)));
        positions[i] = k;
    }
    return positions;
}

// Gives the number behind a field value. Numeric values are returned directly; nulls, text and
// booleans go through NullToNumber and CDbl. Booleans are named in the test so that they follow
// the conversion and not the direct route.
double NumberOf(const vb::Variant& v)
{
    if (v.isNumber() && !v.isBoolean()) return v.numberValue();
    return vb::CDbl(DAV_EVI::NullToNumber(v));
}

// Fills the cells of one list row from one record. row must hold the values in the field order of
// the recordset given to FieldPositions, and fieldOfColumn must be that call's result. cells can
// be reused from record to record, since each column is written again. For a record with 道路方位№ 3
// and 道路方位 北, cells[41] becomes 3 and cells[42] becomes 北; with 0 and null, both become empty
// text.
void RowValues(const std::vector<vb::Variant>& row, const std::vector<int>& fieldOfColumn,
               std::vector<vb::Variant>& cells)
{
    cells.resize(kDefinedColumns);
    const auto& columns = Columns();
    for (int i = 0; i < kDefinedColumns; ++i) {
        vb::Variant& cell = cells[i];
        // None and Zero must not index row, because fieldOfColumn holds -1 for them. A rule added
        // without a case here would leave the previous record's value standing in a reused cell.
        switch (columns[i].rule) {
        case Rule::None: cell = vb::Variant(QString()); break;
        case Rule::Zero: cell = vb::Variant(0.0); break;
        case Rule::Number: cell = vb::Variant(NumberOf(row[fieldOfColumn[i]])); break;
        case Rule::Code: {
            const double v = NumberOf(row[fieldOfColumn[i]]);
            // A code of 0 is shown as blank, while Rule::Number keeps its 0. A code cell can
            // therefore hold either text or a number, and whoever reads it has to accept both.
            cell = v == 0 ? vb::Variant(QString()) : vb::Variant(v);
            break;
        }
        case Rule::Stored: {
            const vb::Variant& v = row[fieldOfColumn[i]];
            // The value keeps the type the field gave it. Only null is replaced, so this rule
            // never leaves a null in the list.
            cell = v.isNull() ? vb::Variant(QString()) : v;
            break;
        }
        }
    }
}

// Takes one value into the running figures. Zero counts as no value: it would otherwise pull the
// minimum down to 0 and lower the average. After 0, 120 and 80 the minimum is 80, the maximum 120,
// count 2 and sum 200.
void Statistic::take(double v)
{
    if (v == 0) return;
    // An unset limit accepts the value as it is, so the first value sets both minimum and maximum
    // and no artificial starting limit is needed.
    if (!minimum || *minimum > v) minimum = v;
    if (!maximum || *maximum < v) maximum = v;
    ++count;
    sum += v;
}

// Returns 0 when nothing was taken, which also keeps the division away from a zero count. With sum
// 200 and count 2, the mean 100 goes to RoundValue. digits is passed on unchanged; AverageDigits
// holds the value for each item.
double Statistic::average(std::int16_t digits) const
{
    if (count == 0) return 0;
    return CALCLIB::RoundValue(sum / static_cast<double>(count), 1, digits, 0);
}

// Item numbers 0 to 5 run through StatisticFields, StatisticHeaders and AverageDigits alike, so a
// change of order has to be made in all three. The six fields are those behind the columns
// numbered 35 to 40 in kDefs, which all use Rule::Number and so reach the list as numbers.
const std::array<const char16_t*, kStatisticItems>& StatisticFields()
{
    static const std::array<const char16_t*, kStatisticItems> fields = {
        u"今回標準価格A", u"前回標準価格B", u"今回鑑定価格C", u"前回鑑定価格D", u"率1", u"率2"};
    return fields;
}

const std::array<const char16_t*, kStatisticItems>& StatisticHeaders()
{
    // The two wide spaces after （前回） bring it to the six characters of （今回メモ）, so the words that
    // follow line up. Item 4, Ａ／Ｂ, belongs to the field 率1, and item 5, Ｃ／Ｄ, to 率2.
    static const std::array<const char16_t*, kStatisticItems> headers = {u"（今回メモ）標準価格Ａ",
                                                                         u"（前回）　　標準価格Ｂ",
                                                                         u"（今回メモ）鑑定価格Ｃ",
                                                                         u"（前回）　　鑑定価格Ｄ",
                                                                         u"Ａ／Ｂ(%)",
                                                                         u"Ｃ／Ｄ(%)"};
    return headers;
}

// The split at 4 relies on the prices standing first: items 0 to 3 get 1, and the two ratios,
// items 4 and 5, get -1.
std::int16_t AverageDigits(int item) { return item < 4 ? 1 : -1; }

// Adds to the main table those of nine fields that it lacks. kDefs reads all nine, so on a file
// without them FieldPositions would throw. Running it again finds them present and changes
// nothing. Rows already in the file have null in a new field, which RowValues turns into empty
// text for a Stored column.
void UpgradePrefectureFields(jet::Database& db)
{
    struct Added {
        const char16_t* name;
        int type;
    };
    // The names are spelt as in the field entries of kDefs, and each type suits the rule there:
    // double for Code and Number, text for Stored. New fields are appended in this order, but that
    // has no effect on the list, since positions are looked up by name.
    static const Added kAdded[] = {
        {u"最寄幹線№", jet::dbDouble},         {u"最寄幹線", jet::dbText},
        {u"最寄駅直線距離m", jet::dbDouble},   {u"最寄バス停直線距離m", jet::dbDouble},
        {u"圏域中心直線距離m", jet::dbDouble}, {u"商業中心直線距離m", jet::dbDouble},
        {u"幹線道路直線距離m", jet::dbDouble}, {u"地域の種別№", jet::dbDouble},
        {u"地域の種別", jet::dbText},
    };
    const QString table = schema::kMainTable;
    const jet::TableDef def = db.GetTableDef(table);
    QSet<QString> present;
    // Names are folded on both sides of the comparison, so a field whose spelling differs only in
    // what FoldName evens out counts as present and is not added a second time.
    for (const jet::Field& f : def.Fields) present.insert(jet::FoldName(f.Name));
    for (const Added& a : kAdded) {
        const QString name = QString::fromUtf16(a.name);
        if (present.contains(jet::FoldName(name))) continue;
        jet::Field f;
        f.Name = name;
        f.Type = a.type;
        // 255 is the most characters a Jet text field can hold. A double has a fixed size, so 0 is
        // given for it.
        f.Size = a.type == jet::dbText ? 255 : 0;
        // Without this a Jet text field refuses an empty string.
        f.AllowZeroLength = true;
        db.AppendField(table, f);
        // The set was filled before the loop and does not follow AppendField, so it is kept up by
        // hand. A name entered twice in kAdded is then still added only once.
        present.insert(jet::FoldName(name));
    }
}

// Begins with a blank so that it can be put straight after the rest of a statement. 整理番号 comes
// before the site number, so this is not the order of the key that PruneVanishedSites seeks by:
// within one municipality, a site with 整理番号 2 precedes one with 5 whatever their 標準宅地番号. The last
// three fields settle ties.
QString ListOrder()
{
    return QStringLiteral(" ORDER BY 市区町村№, 市区町村, 整理番号, 標準宅地番号, 標準宅地番号１, 標準宅地番号２");
}

// Gives the name without folder or extension. The year is written without a leading zero, and
// blanks at the end of the prefecture are trimmed so that they do not end up before メモ: 令和, 6 and
// "東京都  " give 令和6年東京都メモ.
QString CsvBaseName(const QString& era, double year, const QString& prefecture)
{
    return era + vb::Format(vb::Variant(year), QStringLiteral("##")) + QStringLiteral("年") + vb::RTrim(prefecture) +
           QStringLiteral("メモ");
}

}  // namespace prefecture
