/*
 * Fills an editing grid with the sites of one municipality, or of the whole file, and writes the
 * changed rows back. One column table drives the cell types, the loading and the saving, so the
 * three stay in step. LoadRows joins each main-table row with seven long texts from the sub table
 * through a normalised five-part key, and SaveChangedRows later finds both records again by that
 * key, read from the grid. Only rows whose change mark is 1 are written. The master lookups tell
 * the caller which list belongs to a code column.
 */
#include "platform/outside_headers.h"

#include "sites/bulk_grid.h"

#include "common/database_scope.h"
#include "common/paths.h"
#include "common/site_match_key.h"
#include "common/value_conversion.h"
#include "data/table_names.h"
#include "grid/ClaSpread.h"
#include "masters/master_files.h"
#include "platform/grid/spread_grid.h"
#include "platform/vb/conversion.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace sites::bulk {

namespace {

// The column table, in grid order.
const Column kTable[kColumns] = {
    {1, u"変更", Cell::Number, "9", 0, 0, 2, u"", false, Load::Zero, false},
    {2, u"入力済", Cell::Number, "9", 0, 0, 3, u"", false, Load::Zero, false},
    {3, u"№", Cell::Number, "999", 0, 0, 3, u"住居表示№", false, Load::N0, false},
    {4, u"近隣地域", Cell::Text, "", 0, 160, 42, u"近隣地域", false, Load::T, true},
    {5, u"街路その他", Cell::Text, "", 0, 120, 40, u"街路その他", true, Load::T, true},
    {6, u"交通その他", Cell::Text, "", 0, 120, 40, u"交通その他", true, Load::T, true},
    {7, u"環境その他", Cell::Text, "", 0, 120, 40, u"環境その他", true, Load::T, true},
    {8, u"行政その他", Cell::Text, "", 0, 156, 40, u"行政その他", true, Load::T, true},
    {9, u"標準その他", Cell::Text, "", 0, 156, 40, u"標準その他", true, Load::T, true},
    {10, u"対象その他", Cell::Text, "", 0, 156, 40, u"対象その他", true, Load::T, true},
    {11, u"対象その他特記", Cell::Text, "", 0, 156, 40, u"対象その他特記", true, Load::T, true},
    {12, u"印", Cell::Check, "", 0, 0, 3, u"", false, Load::Zero, false},
    {13, u"市区町村№", Cell::Number, "999", 0, 0, 4, u"市区町村№", false, Load::N0, true},
    {14, u"市区町村", Cell::Text, "", 0, 20, 8, u"市区町村", false, Load::T, true},
    {15, u"標準宅地№", Cell::Number, "999", 0, 0, 4, u"標準宅地番号№", false, Load::N0, true},
    {16, u"標準宅地", Cell::Text, "", 0, 40, 12, u"標準宅地番号", false, Load::T, true},
    {17, u"番号１", Cell::Number, "9999", 0, 0, 4, u"標準宅地番号１", false, Load::N, true},
    {18, u"番号２", Cell::Number, "999999", 0, 0, 6, u"標準宅地番号２", false, Load::N, true},
    {19, u"略称", Cell::Text, "", 0, 10, 6, u"略称", false, Load::T, true},
    {20, u"整理番号", Cell::Number, "999999", 0, 0, 5, u"整理番号", false, Load::N, true},
    {21, u"用途区分№", Cell::Number, "99", 0, 0, 4, u"用途区分№", false, Load::N0, true},
    {22, u"用途区分", Cell::Text, "", 0, 4, 5, u"用途区分", false, Load::T, true},
    {23, u"ﾌﾞﾛｯｸ№", Cell::Number, "99", 0, 0, 4, u"分科会№", false, Load::N0, true},
    {24, u"ﾌﾞﾛｯｸ名", Cell::Text, "", 0, 16, 12, u"分科会", false, Load::T, true},
    {25, u"鑑定士№", Cell::Number, "999999", 0, 0, 5, u"担当鑑定士№", false, Load::N0, true},
    {26, u"担当鑑定士", Cell::Text, "", 0, 20, 10, u"担当鑑定士", false, Load::T, true},
    {27, u"課税用途区分№", Cell::Number, "99", 0, 0, 4, u"予備数字", false, Load::N, true},
    {28, u"課税用途区分", Cell::Text, "", 0, 24, 16, u"予備文字", false, Load::T, true},
    {29, u"№", Cell::Number, "999", 0, 0, 3, u"所在地番№", false, Load::N0, true},
    {30, u"所在地番", Cell::Text, "", 0, 160, 40, u"所在地番", false, Load::T, true},
    {31, u"住居表示", Cell::Text, "", 0, 40, 30, u"住居表示", false, Load::T, true},
    {32, u"所有者名", Cell::Text, "", 0, 100, 30, u"所有者名", false, Load::T, true},
    {33, u"地積", Cell::Number, "99999999.99", 2, 0, 11, u"地積", false, Load::N, true},
    {34, u"№", Cell::Number, "99", 0, 0, 3, u"道路方位№", false, Load::N0, true},
    {35, u"道路方位", Cell::Text, "", 0, 4, 4, u"道路方位", false, Load::T, true},
    {36, u"道路幅員", Cell::Number, "99999999.9", 1, 0, 8, u"道路幅員", false, Load::N, true},
    {37, u"№", Cell::Number, "99", 0, 0, 3, u"道路舗装№", false, Load::N0, true},
    {38, u"道路舗装", Cell::Text, "", 0, 24, 8, u"道路舗装", false, Load::T, true},
    {39, u"№", Cell::Number, "99", 0, 0, 3, u"道路種別№", false, Load::N0, true},
    {40, u"道路種別", Cell::Text, "", 0, 24, 8, u"道路種別", false, Load::T, true},
    {41, u"№", Cell::Number, "99", 0, 0, 3, u"路線名№", false, Load::N0, true},
    {42, u"路線名", Cell::Text, "", 0, 30, 18, u"路線名", false, Load::T, true},
    {43, u"№", Cell::Number, "99", 0, 0, 3, u"道路系統№", false, Load::N0, true},
    {44, u"道路系統", Cell::Text, "", 0, 24, 8, u"道路系統", false, Load::T, true},
    {45, u"№", Cell::Number, "99", 0, 0, 3, u"側道方位№", false, Load::N0, true},
    {46, u"側道方位", Cell::Text, "", 0, 24, 4, u"側道方位", false, Load::T, true},
    {47, u"№", Cell::Number, "99", 0, 0, 3, u"側道状況№", false, Load::N0, true},
    {48, u"側道状況", Cell::Text, "", 0, 24, 8, u"側道状況", false, Load::T, true},
    {49, u"№", Cell::Number, "99", 0, 0, 3, u"街路その他１№", false, Load::N0, true},
    {50, u"街路その他１", Cell::Text, "", 0, 24, 12, u"街路その他１", false, Load::T, true},
    {51, u"№", Cell::Number, "99", 0, 0, 3, u"最寄幹線№", false, Load::N0, true},
    {52, u"幹線", Cell::Text, "", 0, 24, 20, u"最寄幹線", false, Load::T, true},
    {53, u"№", Cell::Number, "99", 0, 0, 3, u"最寄駅№", false, Load::N0, true},
    {54, u"最寄駅", Cell::Text, "", 0, 40, 20, u"最寄駅", false, Load::T, true},
    {55, u"最寄駅ｍ", Cell::Number, "999999.9", 1, 0, 7, u"最寄駅ｍ", false, Load::N, true},
    {56, u"直線距離ｍ", Cell::Number, "999999.9", 1, 0, 7, u"最寄駅直線距離ｍ", false, Load::N, true},
    {57, u"直線距離印刷", Cell::Check, "", 0, 0, 3, u"最寄駅直線印刷", false, Load::F, true},
    {58, u"№", Cell::Number, "99", 0, 0, 3, u"最寄バス停№", false, Load::N0, true},
    {59, u"最寄バス停", Cell::Text, "", 0, 24, 20, u"最寄バス停", false, Load::T, true},
    {60, u"最寄バス停ｍ", Cell::Number, "999999.9", 1, 0, 7, u"最寄バス停ｍ", false, Load::N, true},
    {61, u"直線距離ｍ", Cell::Number, "999999.9", 1, 0, 7, u"最寄バス停直線距離ｍ", false, Load::N, true},
    {62, u"直線距離印刷", Cell::Check, "", 0, 0, 3, u"最寄バス停直線印刷", false, Load::F, true},
    {63, u"№", Cell::Number, "99", 0, 0, 3, u"圏域中心№", false, Load::N0, true},
    {64, u"圏域中心", Cell::Text, "", 0, 24, 20, u"圏域中心", false, Load::T, true},
    {65, u"圏域中心ｍ", Cell::Number, "999999.9", 1, 0, 7, u"圏域中心ｍ", false, Load::N, true},
    {66, u"直線距離ｍ", Cell::Number, "999999.9", 1, 0, 7, u"圏域中心直線距離ｍ", false, Load::N, true},
    {67, u"直線距離印刷", Cell::Check, "", 0, 0, 3, u"圏域中心直線印刷", false, Load::F, true},
    {68, u"№", Cell::Number, "99", 0, 0, 3, u"商業中心№", false, Load::N0, true},
    {69, u"商業中心", Cell::Text, "", 0, 24, 20, u"商業中心", false, Load::T, true},
    {70, u"商業中心ｍ", Cell::Number, "999999.9", 1, 0, 7, u"商業中心ｍ", false, Load::N, true},
    {71, u"直線距離ｍ", Cell::Number, "999999.9", 1, 0, 7, u"商業中心直線距離ｍ", false, Load::N, true},
    {72, u"直線距離印刷", Cell::Check, "", 0, 0, 3, u"商業中心直線印刷", false, Load::F, true},
    {73, u"№", Cell::Number, "99", 0, 0, 3, u"幹線道路№", false, Load::N0, true},
    {74, u"幹線道路", Cell::Text, "", 0, 24, 20, u"幹線道路", false, Load::T, true},
    {75, u"幹線道路ｍ", Cell::Number, "999999.9", 1, 0, 7, u"幹線道路ｍ", false, Load::N, true},
    {76, u"直線距離ｍ", Cell::Number, "999999.9", 1, 0, 7, u"幹線道路直線距離ｍ", false, Load::N, true},
    {77, u"直線距離印刷", Cell::Check, "", 0, 0, 3, u"幹線道路直線印刷", false, Load::F, true},
    {78, u"№", Cell::Number, "99", 0, 0, 3, u"交通その他１№", false, Load::N0, true},
    {79, u"交通その他１", Cell::Text, "", 0, 24, 20, u"交通その他１", false, Load::T, true},
    {80, u"交通その他１ｍ", Cell::Number, "999999.9", 1, 0, 7, u"交通その他１ｍ", false, Load::N, true},
    {81, u"2№", Cell::Number, "99", 0, 0, 3, u"", false, Load::None, false},
    {82, u"交通その他２", Cell::Text, "", 0, 24, 20, u"", false, Load::None, false},
    {83, u"交通その他２ｍ", Cell::Number, "999999.9", 1, 0, 7, u"", false, Load::None, false},
    {84, u"3№", Cell::Number, "99", 0, 0, 3, u"", false, Load::None, false},
    {85, u"交通その他３", Cell::Text, "", 0, 24, 20, u"", false, Load::None, false},
    {86, u"交通その他３ｍ", Cell::Number, "999999.9", 1, 0, 7, u"", false, Load::None, false},
    {87, u"4№", Cell::Number, "99", 0, 0, 3, u"", false, Load::None, false},
    {88, u"交通その他４", Cell::Text, "", 0, 24, 20, u"", false, Load::None, false},
    {89, u"交通その他４ｍ", Cell::Number, "999999.9", 1, 0, 7, u"", false, Load::None, false},
    {90, u"5№", Cell::Number, "99", 0, 0, 3, u"", false, Load::None, false},
    {91, u"交通その他５", Cell::Text, "", 0, 24, 20, u"", false, Load::None, false},
    {92, u"交通その他５ｍ", Cell::Number, "999999.9", 1, 0, 7, u"", false, Load::None, false},
    {93, u"№", Cell::Number, "99", 0, 0, 3, u"上水道№", false, Load::N0, true},
    {94, u"上水道", Cell::Text, "", 0, 24, 10, u"上水道", false, Load::T, true},
    {95, u"№", Cell::Number, "99", 0, 0, 3, u"下水道№", false, Load::N0, true},
    {96, u"下水道", Cell::Text, "", 0, 24, 10, u"下水道", false, Load::T, true},
    {97, u"№", Cell::Number, "99", 0, 0, 3, u"都市ガス№", false, Load::N0, true},
    {98, u"都市ガス", Cell::Text, "", 0, 24, 10, u"都市ガス", false, Load::T, true},
    {99, u"№", Cell::Number, "99", 0, 0, 3, u"公害嫌悪№", false, Load::N0, true},
    {100, u"公害嫌悪", Cell::Text, "", 0, 24, 6, u"公害嫌悪", false, Load::T, true},
    {101, u"№", Cell::Number, "99", 0, 0, 3, u"施設名№", false, Load::N0, true},
    {102, u"施設名", Cell::Text, "", 0, 48, 20, u"施設名", false, Load::T, true},
    {103, u"№", Cell::Number, "99", 0, 0, 3, u"自然的状態№", false, Load::N0, true},
    {104, u"自然的状態", Cell::Text, "", 0, 24, 20, u"自然的状態", false, Load::T, true},
    {105, u"№", Cell::Number, "99", 0, 0, 3, u"地域の種別№", false, Load::N0, true},
    {106, u"地域種別", Cell::Text, "", 0, 24, 20, u"地域の種別", false, Load::T, true},
    {107, u"№", Cell::Number, "99", 0, 0, 3, u"営業種別№", false, Load::N0, true},
    {108, u"営業種別", Cell::Text, "", 0, 24, 20, u"営業種別", false, Load::T, true},
    {109, u"№", Cell::Number, "99", 0, 0, 3, u"土地区画№", false, Load::N0, true},
    {110, u"土地区画", Cell::Text, "", 0, 24, 20, u"土地区画", false, Load::T, true},
    {111, u"№", Cell::Number, "99", 0, 0, 3, u"環境その他１№", false, Load::N0, true},
    {112, u"環境その他１", Cell::Text, "", 0, 24, 20, u"環境その他１", false, Load::T, true},
    {113, u"№", Cell::Number, "99", 0, 0, 3, u"区域№", false, Load::N0, true},
    {114, u"区域", Cell::Text, "", 0, 24, 14, u"区域", false, Load::T, true},
    {115, u"№", Cell::Number, "99", 0, 0, 3, u"用途地域№", false, Load::N0, true},
    {116, u"用途地域", Cell::Text, "", 0, 24, 10, u"用途地域", false, Load::T, true},
    {117, u"指定建蔽率", Cell::Number, "9999", 0, 0, 4, u"指定建ぺい率", false, Load::N, true},
    {118, u"指定容積率", Cell::Number, "9999", 0, 0, 4, u"指定容積率", false, Load::N, true},
    {119, u"基準容積率", Cell::Number, "9999", 0, 0, 4, u"基準容積率", false, Load::N, true},
    {120, u"特例的容積率", Cell::Number, "9999", 0, 0, 4, u"特例的容積率", false, Load::N, true},
    {121, u"№", Cell::Number, "99", 0, 0, 3, u"防火規制№", false, Load::N0, true},
    {122, u"防火規制", Cell::Text, "", 0, 24, 12, u"防火規制", false, Load::T, true},
    {123, u"№", Cell::Number, "99", 0, 0, 3, u"行政その他１№", false, Load::N0, true},
    {124, u"行政その他１", Cell::Text, "", 0, 24, 20, u"行政その他１", false, Load::T, true},
    {125, u"標準規模", Cell::Number, "99999999.99", 2, 0, 10, u"標準規模", false, Load::N, true},
    {126, u"№", Cell::Number, "99", 0, 0, 3, u"標準形状№", false, Load::N0, true},
    {127, u"標準形状", Cell::Text, "", 0, 16, 10, u"標準形状", false, Load::T, true},
    {128, u"標準間口", Cell::Number, "9999.9", 1, 0, 6, u"標準間口", false, Load::N, true},
    {129, u"標準奥行", Cell::Number, "9999.9", 1, 0, 6, u"標準奥行", false, Load::N, true},
    {130, u"№", Cell::Number, "99", 0, 0, 3, u"標準高低差区分№", false, Load::N0, true},
    {131, u"標準高低差区分", Cell::Text, "", 0, 8, 8, u"標準高低差区分", false, Load::T, true},
    {132, u"標準高低差１", Cell::Number, "99.9", 1, 0, 4, u"標準高低差１", false, Load::N, true},
    {133, u"標準高低差２", Cell::Number, "99.9", 1, 0, 4, u"標準高低差２", false, Load::N, true},
    {134, u"№", Cell::Number, "99", 0, 0, 3, u"標準高低差№", false, Load::N0, true},
    {135, u"標準高低差", Cell::Text, "", 0, 16, 8, u"標準高低差", false, Load::T, true},
    {136, u"№", Cell::Number, "99", 0, 0, 3, u"標準比準高低差№", false, Load::N0, true},
    {137, u"標準比準高低差", Cell::Text, "", 0, 16, 8, u"標準比準高低差", false, Load::T, true},
    {138, u"№", Cell::Number, "99", 0, 0, 3, u"標準接面関係№", false, Load::N0, true},
    {139, u"標準接面関係", Cell::Text, "", 0, 16, 8, u"標準接面関係", false, Load::T, true},
    {140, u"№", Cell::Number, "99", 0, 0, 3, u"標準その他１№", false, Load::N0, true},
    {141, u"標準その他１", Cell::Text, "", 0, 16, 16, u"標準その他１", false, Load::T, true},
    {142, u"№", Cell::Number, "99", 0, 0, 3, u"標準標準的使用№", false, Load::N0, true},
    {143, u"標準標準的使用", Cell::Text, "", 0, 54, 54, u"標準標準的使用", false, Load::T, true},
    {144, u"対象規模", Cell::Number, "99999999.99", 2, 0, 10, u"対象規模", false, Load::N, true},
    {145, u"対象間口", Cell::Number, "9999.9", 1, 0, 6, u"対象間口", false, Load::N, true},
    {146, u"対象奥行", Cell::Number, "9999.9", 1, 0, 6, u"対象奥行", false, Load::N, true},
    {147, u"№", Cell::Number, "99", 0, 0, 3, u"対象高低差区分№", false, Load::N0, true},
    {148, u"対象高低差区分", Cell::Text, "", 0, 8, 8, u"対象高低差区分", false, Load::T, true},
    {149, u"対象高低差１", Cell::Number, "99.9", 1, 0, 4, u"対象高低差１", false, Load::N, true},
    {150, u"対象高低差２", Cell::Number, "99.9", 1, 0, 4, u"対象高低差２", false, Load::N, true},
    {151, u"№", Cell::Number, "99", 0, 0, 3, u"対象高低差№", false, Load::N0, true},
    {152, u"対象高低差", Cell::Text, "", 0, 16, 16, u"対象高低差", false, Load::T, true},
    {153, u"№", Cell::Number, "99", 0, 0, 3, u"対象形状№", false, Load::N0, true},
    {154, u"対象形状", Cell::Text, "", 0, 16, 10, u"対象形状", false, Load::T, true},
    {155, u"対象形状比１", Cell::Number, "99.9", 1, 0, 4, u"対象形状比１", false, Load::N, true},
    {156, u"対象形状比２", Cell::Number, "99.9", 1, 0, 4, u"対象形状比２", false, Load::N, true},
    {157, u"№", Cell::Number, "99", 0, 0, 3, u"対象比準高低差№", false, Load::N0, true},
    {158, u"対象比準高低差", Cell::Text, "", 0, 16, 16, u"対象比準高低差", false, Load::T, true},
    {159, u"№", Cell::Number, "99", 0, 0, 3, u"対象接面関係№", false, Load::N0, true},
    {160, u"対象接面関係", Cell::Text, "", 0, 16, 16, u"対象接面関係", false, Load::T, true},
    {161, u"№", Cell::Number, "99", 0, 0, 3, u"対象その他１№", false, Load::N0, true},
    {162, u"対象その他１", Cell::Text, "", 0, 16, 16, u"対象その他１", false, Load::T, true},
    {163, u"№", Cell::Number, "99", 0, 0, 3, u"対象利用現況№", false, Load::N0, true},
    {164, u"対象利用現況", Cell::Text, "", 0, 40, 40, u"対象利用現況", false, Load::T, true},
    {165, u"№", Cell::Number, "99", 0, 0, 3, u"対象構造№", false, Load::N0, true},
    {166, u"対象構造", Cell::Text, "", 0, 6, 6, u"対象構造", false, Load::T, true},
    {167, u"対象階層Ｆ", Cell::Number, "99", 0, 0, 4, u"対象階層Ｆ", false, Load::N, true},
    {168, u"対象階層Ｂ", Cell::Number, "99", 0, 0, 4, u"対象階層Ｂ", false, Load::N, true},
    {169, u"№", Cell::Number, "99", 0, 0, 3, u"対象最有効使用№", false, Load::N0, true},
    {170, u"対象最有効使用", Cell::Text, "", 0, 54, 30, u"対象最有効使用", false, Load::T, true},
    {171, u"緯度", Cell::Number, "99999.9999999999", 10, 0, 18, u"緯度", false, Load::N, true},
    {172, u"経度", Cell::Number, "99999.9999999999", 10, 0, 18, u"経度", false, Load::N, true},
};

// The number half of each code and name pair; SetupGrid paints these yellow. The list also holds
// 81, 84, 87 and 90, which have no row in kMasters, so being a code column does not mean that a
// master exists.
constexpr int kCodeColumns[] = {21,  23,  25,  27,  29,  34,  37,  39,  41,  43,  45,  47,  49,  51,
                                53,  58,  63,  68,  73,  78,  81,  84,  87,  90,  93,  95,  97,  99,
                                101, 103, 105, 107, 109, 111, 113, 115, 121, 123, 126, 130, 134, 136,
                                138, 140, 142, 147, 151, 153, 157, 159, 161, 163, 165, 169};

// Ties a code column to its master. The number counts within its own family, chosen by
// numberMaster: column 25 has code master 4, while columns 34 and 45 share number master 4, a
// different file. The member next is a grid column, not an index into kMasters.
struct MasterRow {
    int col;
    bool numberMaster;
    int number;
    ListKind list;
    NameFill fill;
    int next;
};
// Short names that keep the rows of kMasters readable. T and N here are list kinds and have
// nothing to do with Load::T and Load::N in the column table.
constexpr ListKind T = ListKind::Teal, N = ListKind::Navy, X = ListKind::None;
// Up, Code and Lst say how the name beside a code is filled in, and None that it is not.
constexpr NameFill Up = NameFill::NumberLookUp, Code = NameFill::CodeLookUp, Lst = NameFill::FromList,
                   None = NameFill::None;
// Several columns may share a master: 134, 136, 151 and 157 all use number master 32. Of these,
// 136 and 157 have neither list nor name fill but still give a master path. The next column
// usually skips the name, as in 21 to 23, or leads to the figures behind it, as in 53 to 55; 29 is
// followed by its own name column, 30.
const MasterRow kMasters[] = {
    {21, true, 2, T, Up, 23},     {23, false, 5, T, Code, 25},   {25, false, 4, T, Code, 27},
    {27, true, 44, N, Up, 29},    {29, true, 3, N, Up, 30},      {34, true, 4, N, Up, 36},
    {37, true, 5, N, Lst, 39},    {39, true, 6, N, Lst, 41},     {41, true, 7, N, Up, 43},
    {43, true, 8, N, Lst, 45},    {45, true, 4, N, Up, 47},      {47, true, 9, N, Up, 49},
    {49, true, 10, N, Lst, 51},   {51, true, 45, N, Up, 53},     {53, true, 11, N, Up, 55},
    {58, true, 12, N, Up, 60},    {63, true, 13, N, Up, 65},     {68, true, 14, N, Up, 70},
    {73, true, 15, N, Up, 75},    {78, true, 16, N, Up, 80},     {93, true, 17, N, Lst, 95},
    {95, true, 18, N, Lst, 97},   {97, true, 19, N, Lst, 99},    {99, true, 20, N, Lst, 101},
    {101, true, 21, N, Up, 103},  {103, true, 22, N, Lst, 105},  {105, true, 46, N, Lst, 107},
    {107, true, 23, N, Lst, 109}, {109, true, 24, N, Lst, 111},  {111, true, 25, N, Lst, 113},
    {113, true, 26, N, Lst, 115}, {115, true, 27, N, Lst, 117},  {121, true, 28, N, Lst, 123},
    {123, true, 29, N, Lst, 125}, {126, true, 30, N, Lst, 128},  {130, true, 31, N, Up, 132},
    {134, true, 32, N, Lst, 136}, {136, true, 32, X, None, 138}, {138, true, 33, N, Lst, 140},
    {140, true, 34, N, Lst, 142}, {142, true, 35, N, Up, 144},   {147, true, 31, N, Up, 149},
    {151, true, 32, N, Lst, 153}, {153, true, 30, N, Lst, 155},  {157, true, 32, X, None, 159},
    {159, true, 33, N, Lst, 161}, {161, true, 36, N, Lst, 163},  {163, true, 37, N, Up, 165},
    {165, true, 38, N, Up, 167},  {169, true, 35, N, Up, 171},
};

// Colours are laid out as 0x00BBGGRR, with red in the lowest byte: blue is 0x00FF0000, and light
// yellow has full red and green with a little less blue. Values written in the usual web order
// would come out with red and blue swapped.
constexpr std::uint32_t kBlack = 0x00000000u, kBlue = 0x00FF0000u, kWhite = 0x00FFFFFFu, kLightYellow = 0x00C0FFFFu,
                        kGrey = 0x00E0E0E0u;

// Empty for columns that have no table field, so callers first test the name, or the saved or sub
// flag.
QString fieldName(const Column& c) { return QString::fromUtf16(c.field); }

// A stored value as the load hands it to the grid, by the column's load rule.
vb::Variant loadValue(const Column& c, const vb::Variant& stored)
{
    // Zero ignores what is stored, so the mark columns 1, 2 and 12 start every load at 0 although
    // they have no field.
    switch (c.load) {
    case Load::Zero: return vb::Variant(0.0);
    case Load::N0: {
        // A code of 0 means none chosen and is shown as an empty cell. The way back is closed by
        // saveValue, which writes an empty number cell as 0: stored 0, shown empty, saved 0.
        const double v = DAV_EVI::NullToNumber(stored).numberValue();
        return v == 0 ? vb::Variant() : vb::Variant(v);
    }
    // Unlike N0, a zero stays visible here, since for measures and rates it is a value and not a
    // missing code.
    case Load::N: return vb::Variant(DAV_EVI::NullToNumber(stored).numberValue());
    case Load::T: return vb::Variant(DAV_EVI::NullToEmpty(stored).toText());
    // A null flag leaves the check box cell empty rather than 0. After a save the difference is
    // gone, because saveValue writes 0 for anything but "1".
    case Load::F: return stored.isNull() ? vb::Variant() : vb::Variant(DAV_EVI::NullToNumber(stored).numberValue());
    case Load::None: break;
    }
    // Reached for Load::None, the columns without stored data.
    return vb::Variant();
}

// A key as one text, for finding a site's サブテーブル row among the municipality's.
// A site's key as the index of both tables compares it: a sub row keyed in the other
// width is the main row's own.
QByteArray keyText(const vb::Variant& no, const vb::Variant& name, const vb::Variant& site, const vb::Variant& n1,
                   const vb::Variant& n2)
{
    // The order of the parts is that of kKeyFields. Both tables must build their keys here,
    // because the hash in LoadRows finds a sub row only when the two texts are identical byte for
    // byte.
    return kelst::MatchKey({DAV_EVI::NullToNumber(no).numberValue(), DAV_EVI::NullToEmpty(name).toText(),
                            DAV_EVI::NullToEmpty(site).toText(), DAV_EVI::NullToNumber(n1).numberValue(),
                            DAV_EVI::NullToNumber(n2).numberValue()});
}

// Reads a cell as a number whether the model holds it as one or as text. Used for the change mark,
// the numeric key parts and the saved number cells, so all three treat an empty cell alike, as 0.
double numberCell(const grid::SpreadGrid& g, int col, int row)
{
    double v = 0;
    // The model's own number comes first; the text is parsed only when the model has none to give.
    if (g.model()->numberValue(col, row, &v)) return v;
    const QString t = g.model()->raw(col, row);
    return t.isEmpty() ? 0.0 : DAV_EVI::NullToNumber(vb::Variant(t)).numberValue();
}

// The value the save writes for a cell: numbers as numbers (empty 0), check boxes
// 0 or 1, texts as they stand.
vb::Variant saveValue(const grid::SpreadGrid& g, const Column& c, int row)
{
    // Chosen by the cell type and not by the load rule, so an N0 column and an N column are saved
    // the same way.
    switch (c.cell) {
    case Cell::Number: return vb::Variant(numberCell(g, c.col, row));
    // Only the exact text "1" counts as ticked; an empty cell, as a null flag leaves it, is saved
    // as 0.
    case Cell::Check: return vb::Variant(g.model()->raw(c.col, row) == u"1" ? 1.0 : 0.0);
    case Cell::Text: break;
    }
    return vb::Variant(g.model()->raw(c.col, row));
}

// The five fields that identify a site, present in both tables. LoadRows looks up their positions
// in this order and passes them on to keyText by position, so the order must stay the same here,
// in keyText and in keyValues.
constexpr const char16_t* kKeyFields[] = {u"市区町村№", u"市区町村", u"標準宅地番号", u"標準宅地番号１",
                                          u"標準宅地番号２"};

// The key in the form Seek takes: plain values in index order, number, name, site number and its
// two sub-numbers. Nothing is normalised here, in contrast to keyText; the comparison is left to
// the index.
std::vector<vb::Variant> keyValues(const kelst::SiteKey& k)
{
    return {vb::Variant(k.MunicipalityNo), vb::Variant(k.Municipality), vb::Variant(k.SiteNumber),
            vb::Variant(k.SiteNumber1), vb::Variant(k.SiteNumber2)};
}

}  // namespace

// Numbers outside the grid are clamped instead of refused: 0 gives column 1 and 200 gives column
// 172. Since the row is found by position, kTable must hold column n at index n - 1; a row
// inserted without renumbering would shift every later lookup.
const Column& ColumnAt(int col) { return kTable[std::clamp(col, 1, kColumns) - 1]; }

// A plain search of the list. Free columns can answer true as well, so a caller that wants a
// master has to ask MasterOf.
bool IsCodeColumn(int col)
{
    return std::find(std::begin(kCodeColumns), std::end(kCodeColumns), col) != std::end(kCodeColumns);
}

// Both ends belong to the range.
bool IsFreeColumn(int col) { return col >= kFreeFirst && col <= kFreeLast; }

// Gives an empty MasterSource for a column without a master, such as a name or a measure.
// MasterPathOf relies on that empty value having number 0, so no real master may be numbered 0.
MasterSource MasterOf(int col)
{
    // Free columns take no input, so they get no master even where they are listed as code
    // columns.
    if (IsFreeColumn(col)) return {};
    // The first match wins, so a column should stand in kMasters once.
    for (const MasterRow& m : kMasters)
        if (m.col == col) return {m.numberMaster, m.number, m.list, m.fill, m.next};
    return {};
}

// The path of the master file behind a column, or an empty string when it has none. Column 45
// leads to number master 4, column 23 to code master 5, and column 22, a name, to nothing.
QString MasterPathOf(int col)
{
    const MasterSource m = MasterOf(col);
    if (m.number == 0) return QString();
    // Code masters are kept per prefecture, so for columns 23 and 25 the result depends on the
    // prefecture current at the time of the call. A path kept by the caller goes stale when that
    // prefecture changes.
    return m.numberMaster
               ? kl_mst::NumberMasterPath(m.number)
               : kl_mst::CodeMasterPath(static_cast<std::int16_t>(m.number), kelst::State().CurrentPrefectureCode);
}

// Gives every column its cell type, width, caption, lock and colours. The properties act on the
// column and row chosen just before by SetCol and SetRow, where -1 stands for all of them, and
// later passes overrule earlier ones, so the order of the loops matters.
void SetupGrid(grid::SpreadGrid& g)
{
    ClaSpread cla;
    cla.StartObject(&g);
    // The caller's redraw state is kept and put back at the end. LoadRows calls this with
    // redrawing already off, and it then stays off while the rows are filled.
    const bool redraw = g.ReDraw();
    g.SetReDraw(false);
    g.SetMaxCols(kColumns);
    g.SetColWidth(0, 4);
    for (const Column& c : kTable) {
        const QString max = QString::fromLatin1(c.max);
        switch (c.cell) {
        case Cell::Number:
            // Latitude and longitude may be negative, so their lower limit is the maximum with a
            // minus sign, -99999.9999999999. All other number columns start at 0.
            if (c.col == 171 || c.col == 172)
                cla.SetupCellTypeNumber(c.col, -1, 1, max, QStringLiteral("-") + max, c.decimals, false, true);
            else cla.SetupCellTypeNumber(c.col, -1, 1, max, QStringLiteral("0"), c.decimals, false, c.decimals > 0);
            break;
        case Cell::Text: cla.SetupCellTypeEdit(c.col, -1, 0, c.maxLength, 6, 1, false); break;
        case Cell::Check: cla.SetupCellTypeCheck(c.col, -1, true); break;
        }
        // Row 0 is the caption row.
        g.SetColWidth(c.col, c.width);
        g.SetText(c.col, 0, vb::Variant(QString::fromUtf16(c.caption)));
    }
    // The first columns, up to kLastHidden, are hidden but still hold data: the load fills them
    // and the save reads them like any other column.
    for (int c = 1; c <= kColumns; ++c) {
        g.SetCol(c);
        g.SetRow(-1);
        g.SetColHidden(c <= kLastHidden);
    }
    // The base for the whole grid: unlocked, black on white. It must run before the passes below,
    // as it would wipe out their locks and colours.
    g.SetCol(-1);
    g.SetRow(-1);
    g.SetLock(false);
    g.SetForeColor(kBlack);
    g.SetBackColor(kWhite);
    // The key columns are locked because SaveChangedRows finds the record by what they show. An
    // edited key would match no record, or another site's.
    for (int c = kKeyFirst; c <= kKeyLast; ++c) {
        g.SetCol(c);
        g.SetRow(-1);
        g.SetLock(true);
        g.SetForeColor(kBlue);
    }
    // Only the background changes here; a column locked above keeps its lock and its blue text.
    for (int c : kCodeColumns) {
        g.SetCol(c);
        g.SetRow(-1);
        g.SetBackColor(kLightYellow);
    }
    // What is typed into the free columns would be lost on closing: they take nothing.
    for (int c = kFreeFirst; c <= kFreeLast; ++c) {
        // Runs after the code columns, so a code column inside the free range ends up grey and not
        // yellow.
        g.SetCol(c);
        g.SetRow(-1);
        g.SetLock(true);
        g.SetBackColor(kGrey);
    }
    // The -1 sets all rows at once, so the caption row gets its greater height afterwards.
    g.SetRowHeight(-1, 12);
    g.SetRowHeight(0, 30);
    g.SetColsFrozen(kFrozen);
    cla.EndObject();
    g.SetReDraw(redraw);
}

// Loads the sites into the grid and returns how many rows were filled. A number of 0 and an empty
// name each drop their condition; with both missing, the whole file is loaded. The long texts are
// read first into a hash, then the rows are counted, then the main table is read once in order.
int LoadRows(jet::Database& db, grid::SpreadGrid& g, double municipalityNo, const QString& municipalityName)
{
    // Trailing blanks go first, so a name made only of blanks counts as no name.
    const QString name = vb::RTrim(municipalityName);
    QStringList conditions;
    std::vector<vb::Variant> params;
    // Each condition is added together with its parameter, as the question marks are filled by
    // position. With number 5 and a name this gives two conditions joined by AND, and the
    // parameters 5 and the name in that order.
    if (municipalityNo != 0) {
        conditions << QStringLiteral("市区町村№ = ?");
        params.emplace_back(municipalityNo);
    }
    if (!name.isEmpty()) {
        conditions << QStringLiteral("市区町村 = ?");
        params.emplace_back(name);
    }
    // The same text and parameters serve all three queries below, so the long texts, the count and
    // the rows cover the same selection.
    const QString where =
        conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));

    // The long texts of the municipality's sites, by key: one read instead of a
    // seek per row.
    QHash<QByteArray, std::array<QString, 7>> subTexts;
    {
        // The inner block releases this recordset before the main table is opened.
        auto rs = db.OpenRecordset(QStringLiteral("SELECT * FROM %1").arg(schema::kSubTable) + where,
                                   jet::dbOpenForwardOnly, params);
        std::array<int, 5> keyAt{};
        for (int i = 0; i < 5; ++i) keyAt[i] = rs->FieldIndex(QString::fromUtf16(kKeyFields[i]));
        std::array<int, 7> textAt{};
        // Index 4 + i is column 5 + i, so the seven texts are columns 5 to 11, the ones marked sub
        // in kTable. The same offset returns when the row is put together.
        for (int i = 0; i < 7; ++i) textAt[i] = rs->FieldIndex(fieldName(kTable[4 + i]));
        for (; !rs->IsEOF(); rs->MoveNext()) {
            const std::vector<vb::Variant>& v = rs->Values();
            std::array<QString, 7> texts;
            // A text field that the table lacks leaves its text empty and does not stop the load.
            for (int i = 0; i < 7; ++i)
                if (textAt[i] >= 0) texts[i] = DAV_EVI::NullToEmpty(v[textAt[i]]).toText();
            // When two sub rows give the same normalised key, the one read later replaces the
            // earlier.
            subTexts.insert(keyText(v[keyAt[0]], v[keyAt[1]], v[keyAt[2]], v[keyAt[3]], v[keyAt[4]]), texts);
        }
    }

    // The row count first, so that the grid is sized and set up once and every row
    // goes straight into it.
    int count = 0;
    {
        auto rs = db.OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM %1").arg(schema::kMainTable) + where,
                                   jet::dbOpenForwardOnly, params);
        // Without a result row the count stays 0 and the grid is left with no rows.
        if (!rs->IsEOF()) count = static_cast<int>(DAV_EVI::NullToNumber(rs->Value(0)).numberValue());
    }
    const bool redraw = g.ReDraw();
    g.SetReDraw(false);
    // Sized before SetupGrid, so the formatting runs once over a grid that already has its final
    // rows.
    g.SetMaxRows(count);
    SetupGrid(g);

    // Within a municipality the 整理番号 comes before the site number: a site with 2 stands above one
    // with 5 whatever their site numbers are.
    auto rs = db.OpenRecordset(QStringLiteral("SELECT * FROM %1").arg(schema::kMainTable) + where +
                                   QStringLiteral(" ORDER BY 市区町村№, 市区町村, 整理番号, 標準宅地番号, "
                                                  "標準宅地番号１, 標準宅地番号２"),
                               jet::dbOpenForwardOnly, params);
    // Indexed by grid column, so slot 0 is unused. The -1 stays for columns without a field, for
    // the sub texts and for fields the table does not have.
    std::vector<int> fieldAt(kColumns + 1, -1);
    for (const Column& c : kTable)
        if (!c.sub && c.field[0] != 0) fieldAt[c.col] = rs->FieldIndex(fieldName(c));
    std::array<int, 5> keyAt{};
    for (int i = 0; i < 5; ++i) keyAt[i] = rs->FieldIndex(QString::fromUtf16(kKeyFields[i]));

    // One buffer serves all rows. That works because each pass assigns every column except those
    // with Load::None, which are never set and stay empty; a newly skipped column would carry over
    // the value of the row before.
    std::vector<vb::Variant> row(kColumns);
    int r = 0;
    // The limit on r keeps the writing inside the rows sized from the count.
    for (; !rs->IsEOF() && r < count; rs->MoveNext()) {
        const std::vector<vb::Variant>& v = rs->Values();
        for (const Column& c : kTable) {
            if (c.load == Load::None || c.sub) continue;
            // A field that was not found is loaded as an empty value through the column's own
            // rule, so Load::Zero still yields its 0.
            row[c.col - 1] = loadValue(c, fieldAt[c.col] < 0 ? vb::Variant() : v[fieldAt[c.col]]);
        }
        const auto sub = subTexts.constFind(keyText(v[keyAt[0]], v[keyAt[1]], v[keyAt[2]], v[keyAt[3]], v[keyAt[4]]));
        // A site without a sub row gets seven empty cells. They have to be assigned all the same,
        // or the texts of the previous site would remain in the buffer.
        for (int i = 0; i < 7; ++i) row[4 + i] = sub != subTexts.constEnd() ? vb::Variant((*sub)[i]) : vb::Variant();
        // Grid rows count from 1, so r is raised before the write and ends as the number of rows
        // filled.
        g.SetRowValues(++r, row);
    }
    rs.reset();
    // Sites added between the count and the read would have no row; sites gone
    // leave none empty.
    if (r < count) g.SetMaxRows(r);
    g.SetReDraw(redraw);
    return r;
}

// Rebuilds a site's key from the cells. The name parts are taken as they stand, untrimmed, and the
// numeric parts turn an empty cell into 0, the same value the save writes for it.
kelst::SiteKey RowKey(const grid::SpreadGrid& g, int row)
{
    kelst::SiteKey k;
    k.MunicipalityNo = numberCell(g, kKeyMunicipalityNo, row);
    k.Municipality = g.model()->raw(kKeyMunicipality, row);
    k.SiteNumber = g.model()->raw(kSiteNumber, row);
    k.SiteNumber1 = numberCell(g, kSiteNumber1, row);
    k.SiteNumber2 = numberCell(g, kSiteNumber2, row);
    return k;
}

// Writes each marked row to the main table and its long texts to the sub table, and reports how
// many were written and how many no longer exist. The grid is const here, so the change marks stay
// set; unless the caller clears or reloads them, a second call writes the same rows again.
SaveOutcome SaveChangedRows(jet::Database& db, const grid::SpreadGrid& g)
{
    // Seek needs a table-type recordset with a current index, hence dbOpenTable and SetIndex
    // before the loop.
    auto main = db.OpenRecordset(schema::kMainTable, jet::dbOpenTable);
    auto sub = db.OpenRecordset(schema::kSubTable, jet::dbOpenTable);
    main->SetIndex(QStringLiteral("IDX1"));
    sub->SetIndex(QStringLiteral("IDX1"));
    // The fields by position, found once.
    std::vector<std::pair<const Column*, int>> mainFields, subFields;
    for (const Column& c : kTable) {
        // Leaves out the marks, the free columns and column 3, which is loaded for display but not
        // written back.
        if (!c.saved) continue;
        jet::Recordset& rs = c.sub ? *sub : *main;
        const int at = rs.FieldIndex(fieldName(c));
        // A field missing from the table is passed over, so the remaining columns can still be
        // saved.
        if (at < 0) continue;
        (c.sub ? subFields : mainFields).emplace_back(&c, at);
    }

    SaveOutcome outcome;
    // One transaction spans all rows and both tables, so a site's main record and its long texts
    // are committed together.
    dbscope::Transaction transaction(db);
    for (int r = 1; r <= g.MaxRows(); ++r) {
        // The load sets the mark to 0, so only a row later set to 1 gets past this line; an empty
        // mark or any other number is skipped.
        if (g.model()->raw(kChanged, r).isEmpty() || numberCell(g, kChanged, r) != 1) continue;
        const std::vector<vb::Variant> keys = keyValues(RowKey(g, r));
        // The values are matched to the index by position, which is why keyValues keeps a fixed
        // order.
        main->Seek(QStringLiteral("="), keys);
        if (main->NoMatch()) {
            // The site has gone from the file: its long texts must not come back
            // without it.
            ++outcome.gone;
            continue;
        }
        // Edit opens the record just found, and the values reach the table only with Update. All
        // saved columns are written, not just those the user touched, so the row in the grid
        // replaces whatever the record held in them.
        main->Edit();
        for (const auto& [c, at] : mainFields) main->SetValue(at, saveValue(g, *c, r));
        main->Update();
        ++outcome.written;
        // The sub row may not exist yet, so it is added when the key is not found. The fields
        // written below are only the seven long texts; the key comes solely from the values passed
        // here.
        sub->SeekOrAddNew(keys);
        for (const auto& [c, at] : subFields) sub->SetValue(at, saveValue(g, *c, r));
        sub->Update();
    }
    // Reached only when every marked row went through; rows counted as gone do not prevent it.
    transaction.Commit();
    return outcome;
}

}  // namespace sites::bulk
