/*
 * One table ties each code number field to the text field showing its name and to the master
 * listing its codes, and the lookups here answer from that table by a linear search on the number
 * index. The path of a master is put together from the folders and prefecture held in the shared
 * runtime state at the time of the call. How a pick list is filled is decided apart from the
 * table, by index lists of its own, so a new coded field needs an entry in both places.
 */
#include "platform/outside_headers.h"

#include "sites/coded_fields.h"

#include "common/master_file_names.h"
#include "common/paths.h"
#include "common/runtime_state.h"

#include <algorithm>

namespace sites {

const std::vector<CodedField>& CodedFields()
{
    // Built on the first call and constant afterwards, so the pointers CodedFieldOf hands out stay
    // valid. Several fields may share one master: 10 and 16 both use number master 4.
    static const std::vector<CodedField> fields = {
        {0, 0, 3, 0},     // 市区町村№
        {1, 1, 0, 1},     // 標準宅地番号№
        {5, 3, 0, 2},     // 用途区分№
        {6, 4, 5, 0},     // 分科会№
        {7, 5, 4, 0},     // 担当鑑定士№
        {8, 6, 0, 3},     // 所在地番№
        {10, 10, 0, 4},   // 道路方位№
        {12, 11, 0, 5},   // 道路舗装№
        {13, 12, 0, 6},   // 道路種別№
        {14, 13, 0, 7},   // 路線名№
        {15, 14, 0, 8},   // 道路系統№
        {16, 15, 0, 4},   // 側道方位№
        {17, 16, 0, 9},   // 側道状況№
        {18, 18, 0, 10},  // 街路その他1№
        {19, 19, 0, 11},  // 最寄駅№
        {21, 20, 0, 12},  // 最寄バス停№
        {23, 21, 0, 13},  // 圏域中心№
        {25, 22, 0, 14},  // 商業中心№
        {27, 23, 0, 15},  // 幹線道路№
        {29, 25, 0, 16},  // 交通その他1№
        {31, 26, 0, 17},  // 上水道№
        {32, 27, 0, 18},  // 下水道№
        {33, 28, 0, 19},  // 都市ガス№
        {34, 29, 0, 20},  // 公害嫌悪№
        {35, 30, 0, 21},  // 施設名№
        {36, 31, 0, 22},  // 自然的状態№
        {37, 32, 0, 23},  // 営業種別№
        {38, 33, 0, 24},  // 土地区画№
        {39, 35, 0, 25},  // 環境その他1№
        {40, 36, 0, 26},  // 区域№
        {41, 37, 0, 27},  // 用途地域№
        {45, 38, 0, 28},  // 防火規制№
        {46, 40, 0, 29},  // 行政その他1№
        {48, 41, 0, 30},  // 標準形状№
        {51, 42, 0, 31},  // 標準高低差区分№
        {54, 43, 0, 32},  // 標準高低差№
        {55, 44, 0, 33},  // 標準接面関係№
        {56, 46, 0, 34},  // 標準その他1№
        {57, 47, 0, 35},  // 標準標準的使用№
        {61, 48, 0, 31},  // 対象高低差区分№
        {64, 49, 0, 32},  // 対象高低差№
        {65, 50, 0, 30},  // 対象形状№
        {68, 51, 0, 33},  // 対象接面関係№
        {69, 53, 0, 36},  // 対象その他1№
        {70, 55, 0, 37},  // 対象利用現況№
        {71, 56, 0, 38},  // 対象構造№
        {74, 57, 0, 35},  // 対象最有効使用№
        {75, 58, 0, 0},   // 標準比準高低差№
        {76, 59, 0, 0},   // 対象比準高低差№
        {84, 60, 0, 44},  // 予備数字
        {85, 61, 0, 45},  // 最寄幹線№
        {86, 62, 0, 46},  // 地域の種別№
    };
    return fields;
}

const CodedField* CodedFieldOf(int numberIndex)
{
    for (const CodedField& f : CodedFields())
        if (f.number == numberIndex) return &f;
    return nullptr;
}

// Text index 0 is a real answer (for number 0), so test whether a value is present, not whether it
// is nonzero.
std::optional<int> NameFieldOf(int numberIndex)
{
    if (const CodedField* f = CodedFieldOf(numberIndex)) return f->text;
    return std::nullopt;
}

QString MasterPathOf(int numberIndex)
{
    // An empty result covers two cases: the index is not coded, or, as for 75 and 76, it has
    // neither kind of master.
    const CodedField* f = CodedFieldOf(numberIndex);
    if (!f) return QString();
    const kelst::RuntimeState& state = kelst::State();
    if (f->codeKind != 0) return kelst::CodeMasterFilePath(state.CodeFolder, f->codeKind, state.CurrentPrefectureCode);
    if (f->numberMaster != 0) return kelst::NumberMasterFilePath(state.MasterFolder, f->numberMaster);
    return QString();
}

PickGroup PickGroupOf(int numberIndex)
{
    static const int lookedUp[] = {1,  8,  10, 14, 16, 17, 19, 21, 23, 25, 27, 29,
                                   35, 51, 54, 57, 61, 64, 70, 71, 74, 84, 85, 86};
    static const int parsed[] = {12, 13, 15, 18, 31, 32, 33, 34, 36, 37, 38,
                                 39, 40, 41, 45, 46, 48, 55, 56, 65, 68, 69};
    if (numberIndex == 0 || numberIndex == 6 || numberIndex == 7) return PickGroup::CodeMaster;
    // Field 5 has a number master like the fields below, yet forms a group of its own.
    if (numberIndex == 5) return PickGroup::UseClass;
    if (std::find(std::begin(lookedUp), std::end(lookedUp), numberIndex) != std::end(lookedUp))
        return PickGroup::NumberLookedUp;
    if (std::find(std::begin(parsed), std::end(parsed), numberIndex) != std::end(parsed))
        return PickGroup::NumberParsed;
    // The coded fields 75 and 76 end here along with every index that is not coded.
    return PickGroup::None;
}

}  // namespace sites
