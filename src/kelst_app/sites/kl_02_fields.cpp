// The site record window (標準宅地調書), one class in four files:
//   kl_02.cpp           opening and closing, typed access to the fields, the list pane,
//                       the map and the depth check
//   kl_02_pages.cpp     building the window: command bars, list pane, key panel and the
//                       three pages with the depth table; choosing a page
//   kl_02_fields.cpp    masters and field entry: keys, focus, the pick list, command states
//   kl_02_commands.cpp  the commands of the menus, the toolbar and the buttons

#include "platform/outside_headers.h"

#include "data/table_names.h"
#include "sites/kl_02.h"

#include "masters/code_pair.h"

#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/form_utilities.h"
#include "common/grid_helpers.h"
#include "common/lookup_helpers.h"
#include "common/paths.h"
#include "common/settings_files.h"
#include "common/value_conversion.h"
#include "common/window_positions.h"
#include "grid/ClaSpread.h"
#include "kit/field_guard.h"
#include "kit/hosted_window.h"
#include "masters/code_field.h"
#include "masters/code_lists.h"
#include "masters/frmListBox.h"
#include "masters/kl_bun.h"
#include "masters/kl_mst.h"
#include "platform/controls/number_field.h"
#include "platform/controls/text_field.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "sites/coded_fields.h"
#include "sites/depth_correction.h"
#include "sites/enter_order.h"
#include "sites/site_list.h"
#include "sites/site_record.h"
#include "sites/site_record_io.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>

#include <cmath>

namespace {

// The window each command opens; commands not listed act within this window.
QString windowOfCommand(const QString& id)
{
    static const std::pair<const char16_t*, const char16_t*> windows[] = {
        {u"ID_抽出", u"kl_02_0"},
        {u"ID_印刷", u"kl_prn_02"},
        {u"ID_担当データ読込", u"kl_02_rest"},
        {u"ID_文字列一括置換", u"kl_02_Conv"},
        {u"ID_標準宅地番号一括登録", u"kl_02_IK"},
        {u"ID_標準宅地調書一覧入力", u"kl_02_Hyo"},
        {u"ID_地図表示", u"FrmMapDisp"},
        {u"ID_Zkヴァロス", u"MduZkValos"},
    };
    for (const auto& [tool, window] : windows)
        if (id == QString::fromUtf16(tool)) return QString::fromUtf16(window);
    return QString();
}

// Colours of the pick list: code masters and 用途区分 take no new items from here.
constexpr std::uint32_t kCodeListColor = 0x00808000u;    // teal (0, 128, 128)
constexpr std::uint32_t kNumberListColor = 0x00800000u;  // navy (0, 0, 128)

double numberIn(const QString& text)
{
    try {
        return vb::Val(text);
    } catch (const vb::Error&) {
        return 0;
    }
}

}  // namespace

// ---- masters ----

void kl_02::mst_name(int index) { WorkFilePath = sites::MasterPathOf(index); }

std::optional<int> kl_02::KL_ListInNo(int index) { return sites::NameFieldOf(index); }

void kl_02::kl_01()
{
    List1->clear();
    WorkFilePath = kelst::TitleFilePath(kelst::CurrentDataFileFolder());
    if (!ZkGlobal::FileExists(WorkFilePath)) return;
    DAV_EVI::WithDatabase(WorkFilePath, [this](jet::Database& db) {
        auto rs = db.OpenRecordset(schema::kSubTable1, jet::dbOpenTable);
        rs->SetIndex(QStringLiteral("IDX1"));
        for (int n = 1; n <= 150; ++n) {
            rs->Seek(QStringLiteral("="), {vb::Variant(static_cast<double>(n))});
            if (rs->NoMatch()) continue;
            const QString name = DAV_EVI::NullToEmpty(rs->Value(QStringLiteral("市区町村"))).toText();
            if (vb::Trim(name).isEmpty()) continue;
            QString number = vb::Format(DAV_EVI::NullToNumber(rs->Value(QStringLiteral("市区町村№"))), u"####0");
            number = number.size() >= 5 ? number.right(5) : QString(5 - number.size(), u' ') + number;
            List1->addItem(number + QStringLiteral("|") + name);
        }
    });
}

void kl_02::LookUpItem(int index)
{
    mst_name(index);
    // The number is looked up whether or not its list is still open: the list goes
    // with a return from another window or a click into the record list, while the
    // field keeps the focus and a number typed there must still bring its own name.
    if (WorkFilePath.isEmpty() || codeFields_[index]) return;
    double entered = 0;
    try {
        entered = vb::Val(ImNumber1[index]->Tag);
    } catch (const vb::Error&) {
    }
    const double value = ImNumber1[index]->Value();
    if (entered == value) return;
    // A number taken away leaves no name of the item it was; without the master the
    // name beside a number stays as typed.
    const kl_mst::NameSource source{WorkFilePath, false};
    const std::optional<QString> name =
        value == 0 ? std::optional<QString>(QString()) : kl_mst::NameForChangedCode(source, entered, value);
    if (name)
        if (const auto nameField = KL_ListInNo(index)) ImText1[*nameField]->SetText(*name);
    // The name belongs to this number now: leaving the field does not look it up again.
    ImNumber1[index]->Tag = vb::CStr(vb::Variant(value));
}

std::optional<kl_mst::CodeKind> kl_02::CodeKindOf(int index)
{
    const sites::CodedField* field = sites::CodedFieldOf(index);
    if (!field) return std::nullopt;
    switch (field->codeKind) {
    case 3: return kl_mst::CodeKind::Municipality;
    case 4: return kl_mst::CodeKind::Appraiser;
    case 5: return kl_mst::CodeKind::Block;
    default: return std::nullopt;
    }
}

void kl_02::BuildCodeFields()
{
    for (const sites::CodedField& f : sites::CodedFields()) {
        const std::optional<kl_mst::CodeKind> kind = CodeKindOf(f.number);
        if (!kind) continue;
        const int index = f.number;
        auto* field = new kl_mst::CodeField(
            *kind, [index] { return sites::MasterPathOf(index); }, ImNumber1[index], ImText1[f.text]);
        codeFields_[index] = field;
        if (index != 0) continue;
        // The key: a municipality merged away is still reached by the number its sites
        // were stored under, with the name they carry.
        field->TakeStoredNames(&kl_mst::StoredMunicipalityName);
        // A municipality taken by Enter, Tab or a click: the list in use follows it.
        connect(field, &kl_mst::CodeField::taken, this, [this] { MunicipalityTaken(); });
    }
}

kl_mst::CodeField* kl_02::CodeFieldOf(int index) const
{
    return index >= 0 && index < sites::kNumberSlots ? codeFields_[index] : nullptr;
}

void kl_02::ShowCode(int index, double code, const QString& name)
{
    if (kl_mst::CodeField* field = CodeFieldOf(index)) {
        field->SetPair(code, name);
        return;
    }
    ImNumber1[index]->SetValue(code);
    if (const auto nameField = KL_ListInNo(index)) ImText1[*nameField]->SetText(name);
}

void kl_02::TakeFocusedCode()
{
    for (int i = 0; i < sites::kNumberSlots; ++i)
        if (ImNumber1[i] && focusWidget() == ImNumber1[i] && typed_[i] && !codeFields_[i] &&
            !sites::MasterPathOf(i).isEmpty())
            LookUpItem(i);
}

// ---- field entry ----

void kl_02::kl_SetFocus(const QString& controlName, int index, int keyCode)
{
    sites::FieldRef from;
    if (controlName == QStringLiteral("ImNumber1")) from = sites::FieldRef::N(index);
    else if (controlName == QStringLiteral("ImText1")) from = sites::FieldRef::T(index);
    else return;
    const sites::EnterMove move = sites::NextOnEnter(from, keyCode, [this](int i) {
        return i >= 0 && i < sites::kNumberSlots && ImNumber1[i] ? ImNumber1[i]->Value() : 0.0;
    });
    if (move.page >= 0) SelectPage(move.page);
    QWidget* next = nullptr;
    if (move.next.kind == sites::FieldRef::Number) next = ImNumber1[move.next.index];
    if (move.next.kind == sites::FieldRef::Text) next = ImText1[move.next.index];
    if (!next) return;
    ZkGlobal::FocusFormControl(this, next);
    // A field further down its page is scrolled into view.
    if (scrollContent_->isAncestorOf(next)) SSScroll1->ensureWidgetVisible(next);
}

void kl_02::ImNumber1_KeyPress(int index, int& keyAscii)
{
    if (keyAscii != 13) return;
    keyAscii = 0;
    controls::NumberField* field = ImNumber1[index];
    if (field->BackColor() == controls::NumberField::kRequiredColor && field->Value() == 0) {
        static const std::pair<int, const char16_t*> messages[] = {
            {0, u"市区町村コードを入力して下さい！"},
            {5, u"用途区分コードを入力して下さい！"},
            {6, u"分科会コードを入力して下さい！"},
            {7, u"鑑定評価員コードを入力して下さい！"},
        };
        for (const auto& [i, message] : messages) {
            if (i != index) continue;
            ui::MsgBox(QString::fromUtf16(message), ui::vbExclamation | ui::vbOKOnly);
            double entered = 0;
            try {
                entered = vb::Val(field->Tag);
            } catch (const vb::Error&) {
            }
            field->SetValue(entered);
            // The code on entry gets its name back.
            if (codeFields_[index]) codeFields_[index]->Take();
        }
        return;
    }
    if (kl_mst::CodeField* code = codeFields_[index]) {
        // Enter at the keyboard has been taken by the field itself; the window's own
        // calls take the code here. A code the master does not hold is said, and the
        // user stays at it.
        if (!code->Take()) {
            code->Settle();
            return;
        }
    } else if (!sites::MasterPathOf(index).isEmpty()) {
        LookUpItem(index);
    }
    if (index == 3) {
        if (ImNumber1[0]->Value() == 0) {
            ui::MsgBox(QStringLiteral("市区町村コードを入力して下さい！"), ui::vbExclamation | ui::vbOKOnly);
            ZkGlobal::FocusFormControl(this, ImNumber1[0]);
            return;
        }
        // The key is read only as the master names it: a municipality, block or
        // appraiser the master does not hold is said, and nothing is loaded or made.
        if (!kelst::SettleFields(this)) return;
        kelst::State().SiteAutoSaveSuppressed = 0;
        // The site left was saved and another shown: the list follows both.
        if (kelst::LoadSiteRecord()) RefreshListRows();
        RefreshMapWindow();
    }
    if (index == 0) MunicipalityTaken();
    kl_SetFocus(QStringLiteral("ImNumber1"), index, 13);
}

void kl_02::ImText1_KeyPress(int index, int& keyAscii)
{
    if (keyAscii != 13) return;
    keyAscii = 0;
    kl_SetFocus(QStringLiteral("ImText1"), index, 13);
}

void kl_02::ImNumber1_Change(int index)
{
    if (index == 9 && ImNumber1[sites::kSecondAreaField])
        ImNumber1[sites::kSecondAreaField]->SetValue(ImNumber1[9]->Value());
    if (index == 0 || index == 2 || index == 3 || index == 87 || index == 88) UpdateMapTool();
    if (index == 50) {
        double depth = ImNumber1[50]->Value();
        ZpfOkuyukiCheck(depth);
    }
}

void kl_02::ImText1_Change(int index)
{
    if (index == 0 || index == 1 || index == 6 || index == 7) UpdateMapTool();
    if (index == 60 && ImNumber1[50]) {
        double depth = ImNumber1[50]->Value();
        ZpfOkuyukiCheck(depth);
    }
}

void kl_02::ImNumber1_GotFocus(int index)
{
    ImNumber1[index]->Tag = vb::CStr(vb::Variant(ImNumber1[index]->Value()));
    typed_[index] = false;
    if (CurrentFieldIndex == index) return;
    HidePickList();
    frmListBox* pick = ListBox();
    int col = 0, row = 0, wd = 0, hi = 0;
    pick->SetPos(ImNumber1[index], false, col, row, wd, hi, false);
    PendingItemFieldIndex = -1;
    WorkFilePath.clear();
    if (QAction* master = Tool(QStringLiteral("ID_マスタ登録"))) master->setVisible(false);
    mst_name(index);
    const sites::PickGroup group = sites::PickGroupOf(index);
    switch (group) {
    case sites::PickGroup::None: return;
    case sites::PickGroup::CodeMaster: kl_mst::FillCodeList(pick->List1(), WorkFilePath); break;
    default: kl_mst::FillNumberMasterList(*pick, WorkFilePath); break;
    }
    // The field of a coded item is current: a code typed into it is looked up on Enter.
    CurrentFieldIndex = index;
    const bool takesItems = group != sites::PickGroup::CodeMaster && group != sites::PickGroup::UseClass;
    pick->SetListBackColor(takesItems ? kNumberListColor : kCodeListColor);
    if (!ZkGlobal::FileExists(WorkFilePath)) return;
    const auto nameField = KL_ListInNo(index);
    const int w = nameField ? static_cast<int>(std::lround(ImText1[*nameField]->width() * TwipsPerPixel())) : 0;
    pick->ScreenWidth(w <= 3200 ? w + 800 : 3200);
    pick->ScreenHeight(index == 0 || index == 7 ? 5000 : 2500);
    pick->ShowForm(true);
    if (takesItems)
        if (QAction* master = Tool(QStringLiteral("ID_マスタ登録"))) master->setVisible(true);
}

void kl_02::ImNumber1_LostFocus(int index)
{
    // The list belongs to its field: it goes when the field is left, unless the user
    // went into the list itself (its kana filter).
    frmListBox* pick = ListBox();
    QWidget* now = QApplication::focusWidget();
    const bool intoList = now && pick->isAncestorOf(now);
    if (index == CurrentFieldIndex && !intoList) HidePickList();
    // An item number typed and left by Tab or a click brings its name as Enter does
    // (a code field has taken its code itself).
    if (!intoList && typed_[index] && !codeFields_[index] && !sites::MasterPathOf(index).isEmpty()) LookUpItem(index);
    if (index != 50) return;
    double depth = ImNumber1[50]->Value();
    ZpfOkuyukiCheck(depth);
}

void kl_02::ImNumber1_KeyDown(int index, int& keyCode, int)
{
    if (keyCode != controls::kKeyAdd || CurrentFieldIndex == -1) return;
    keyCode = 0;
    MasterItemKey(index);
}

void kl_02::MasterItemKey(int index)
{
    if (CurrentFieldIndex == -1 || index < 0 || index >= sites::kNumberSlots || !ImNumber1[index]) return;
    if (ListBox()->ListBackColor() == kCodeListColor) {
        ui::MsgBox(QStringLiteral("この項目は逆登録できません！"), ui::vbExclamation | ui::vbOKOnly);
        PendingItemFieldIndex = -1;
        return;
    }
    if (ImNumber1[index]->Value() == 0) return;
    PendingItemFieldIndex = index;
    kl_SetFocus(QStringLiteral("ImNumber1"), index, controls::kKeyAdd);
}

void kl_02::ImText1_GotFocus(int)
{
    HidePickList();
    if (QAction* master = Tool(QStringLiteral("ID_マスタ登録"))) master->setVisible(false);
}

void kl_02::ImText1_LostFocus(int index)
{
    if (PendingItemFieldIndex == -1) return;
    const int k = PendingItemFieldIndex;
    mst_name(k);
    kl_mst::WriteNumberMasterItem(WorkFilePath, ImNumber1[k]->Value(), ImText1[index]->Text());
    PendingItemFieldIndex = -1;
}

void kl_02::ListBox_ListEnter(const QString& line)
{
    const qsizetype bar = line.indexOf(u'|');
    const double number = line.isEmpty() ? 0 : numberIn(bar < 0 ? line : line.left(bar));
    ListBox()->hide();
    if (number <= 0) return;
    const int i = CurrentFieldIndex;
    if (i < 0) return;
    kelst::RuntimeState& state = kelst::State();
    auto bytes = [&line](int start, int length) {
        return GLOBAL::MidBytes(vb::Variant(line), vb::Variant(start), static_cast<std::int16_t>(length));
    };
    const auto nameField = KL_ListInNo(i);
    switch (sites::PickGroupOf(i)) {
    case sites::PickGroup::CodeMaster: kl_mst::ParseCodeListItem(line); break;
    case sites::PickGroup::UseClass:
    case sites::PickGroup::NumberLookedUp:
        kl_mst::LookupNumberMasterItem(WorkFilePath, number);
        // Numbers longer than the line's column: the line's first three bytes.
        if (state.LookupCode.numberValue() == 0) kl_mst::LookupNumberMasterItem(WorkFilePath, numberIn(bytes(1, 3)));
        break;
    case sites::PickGroup::NumberParsed:
        state.LookupCode = vb::Variant(numberIn(bytes(1, 3)));
        state.LookupName = vb::Variant(bytes(5, 99));
        break;
    case sites::PickGroup::None: return;
    }
    if (kl_mst::CodeField* code = codeFields_[i]) {
        // The line is the master's own: its code and name are taken as they stand.
        code->SetPair(state.LookupCode.numberValue(), state.LookupName.toText());
        if (i == 0) MunicipalityTaken();
    } else {
        ImNumber1[i]->SetValue(state.LookupCode.numberValue());
        if (nameField) ImText1[*nameField]->SetText(state.LookupName.toText());
    }
    ImNumber1[i]->Tag = vb::CStr(vb::Variant(ImNumber1[i]->Value()));
    kl_SetFocus(QStringLiteral("ImNumber1"), i, 13);
}

frmListBox* kl_02::ListBox() const { return pickList_.data(); }

void kl_02::HidePickList()
{
    CurrentFieldIndex = -1;
    if (pickList_) pickList_->hide();
}

bool kl_02::HasMapPlace() const
{
    const kelst::SiteKey key = KeyFields();
    const bool anyKey = key.MunicipalityNo != 0 || !key.Municipality.isEmpty() || !key.SiteNumber.isEmpty() ||
                        key.SiteNumber1 != 0 || key.SiteNumber2 != 0;
    if (!anyKey) return false;
    return (Latitude() > 0 && Longitude() > 0) || !ImText1[7]->Text().isEmpty() || !ImText1[6]->Text().isEmpty();
}

void kl_02::UpdateMapTool()
{
    QAction* map = Tool(QStringLiteral("ID_地図表示"));
    if (!map || !ImText1[7] || !ImText1[6] || !ImNumber1[87] || !ImNumber1[88] || !ImNumber1[3]) return;
    map->setEnabled(HasMapPlace() && WindowAvailable(QStringLiteral("FrmMapDisp")));
}

void kl_02::UpdateCommandStates()
{
    for (QAction* tool : findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly)) {
        const QString window = windowOfCommand(tool->objectName());
        if (!window.isEmpty()) tool->setEnabled(WindowAvailable(window));
    }
    CSCmdBtn1[0]->setEnabled(WindowAvailable(QStringLiteral("kl_02_0")));
    CSCmd_MAP->setEnabled(WindowAvailable(QStringLiteral("FrmMapDisp")));
    CmdGMap6->setEnabled(WindowAvailable(QStringLiteral("mduPointMap")));
    for (QPushButton* b : CSCmdBtn2) b->setEnabled(WindowAvailable(QStringLiteral("kl_bun")));
    UpdateMapTool();
}
