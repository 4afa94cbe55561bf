#pragma once
// The site-record window ("標準宅地調書"): one standard-site record of a municipality
// in about 150 fields on three pages (近隣・街路・交通, 環境・行政, 画地条件) under a key
// panel, with a list of the municipality's sites beside it. The appraiser types or
// picks a site key; leaving a record saves it, Enter on the last key field loads the
// next one, and Enter walks the fields in the order of the printed record sheet.
//
// Other windows use the typed members below (the key fields, the position, a text
// field, the sheet layout, the list) rather than the controls.

#include "common/runtime_state.h"
#include "masters/code_pair.h"
#include "records/sheet_request.h"
#include "sites/site_field_map.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

class ClaSpread;
class frmListBox;
class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSplitter;
class QToolBar;

namespace sites {
struct SiteFilter;
}

namespace controls {
class NumberField;
class TextField;
}  // namespace controls

namespace grid {
class SpreadGrid;
}

namespace kl_mst {
class CodeField;
}

class kl_02 : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPages = 3;

    explicit kl_02(QWidget* parent = nullptr);
    ~kl_02() override;

    // Opens the window in the main frame (as the main menu does), with no site shown
    // and the municipality last used; it is deleted when it closes.
    static void Open();
    // The loaded window; nullptr when none.
    static kl_02* Loaded();

    void Disp();

    // ---- typed access for other windows ----

    // The five key fields as they stand (texts untrimmed), and writing them.
    kelst::SiteKey KeyFields() const;
    void SetKeyFields(const kelst::SiteKey& key);
    double MunicipalityNumber() const;
    QString MunicipalityName() const;
    // 緯度, 経度 and 確定フラグ.
    double Latitude() const;
    double Longitude() const;
    bool PositionConfirmed() const;
    void SetPosition(double latitude, double longitude, bool confirmed);
    // The code field of ImNumber1(index): 市区町村№ (0), 分科会№ (6) and 担当鑑定士№ (7),
    // the codes of the prefecture's code masters; nullptr for any other field.
    kl_mst::CodeField* CodeFieldOf(int index) const;
    // A text field ImText1(index) (the long texts the sentence masters fill).
    QString FieldText(int index) const;
    Q_INVOKABLE void SetFieldText(int index, const QString& text);
    // The record-sheet layout: 1 "H21標準様式", 2 "H24標準様式", 0 neither chosen.
    int Youshiki() const;
    static int YOUSHIKI_H21() { return records::kLayoutH21; }
    static int YOUSHIKI_H23() { return records::kLayoutH23; }
    // Chooses the layout (1 or 2) as a click on its option does.
    void SelectSheetLayout(int layout);
    // The filter the site list hands over in copy mode, kept for the next search
    // (sites::WriteHandOverFilter).
    void SetHandOverFilter(const sites::SiteFilter& filter);
    // The list beside the record, its hidden filter grid and filter field.
    grid::SpreadGrid* ListGrid() const { return spd; }

    // Every bound value, and showing values in the map's order (change events run).
    sites::SiteRecordValues RecordValues() const;
    void ShowRecordValues(const sites::SiteRecordValues& values);
    // Empties the entry for a new site: every field but the five key fields (those too
    // unless keepKey), the ticks and 地価公示等の区分; the layout goes back to 2.
    void ClearEntry(bool keepKey);
    // Municipality fields left empty (number 0, name "") take these.
    void FillEmptyMunicipality(double number, const QString& name);
    // Names the site-record file the window edits in its title.
    void ShowRecordFile(const QString& path);

    // ---- operations ----

    void kl_01();
    void mst_name(int index);
    static std::optional<int> KL_ListInNo(int index);
    void kl_SetFocus(const QString& controlName, int index, int keyCode);
    bool HasMapPlace() const;

    void SelectPage(int index);
    void ZpfInit();
    void ZpfSearchReDisp(int bSave, const QString& sSearchIdx);
    void LoadListRow(int row);
    void StepListRow(int direction);
    void EmptyList();
    void UpdateListPane();
    void SetListPaneOpen(bool open);
    void ApplySheetLayout();
    void RefreshMapWindow();
    void OpenValosMap();
    void ArrangePanes();
    void FitSplitter();
    void HidePickList();
    void ClearPosition();
    // Deletes the site shown (CurrentSiteKey) from the municipality's site-record file
    // and clears the entry, keeping the municipality.
    void DATA_DEL();
    // The plus key of the numeric keypad in ImNumber1(index): the typed number becomes
    // a new item of the field's number master, named in the name field.
    void MasterItemKey(int index);
    // Enables each command that opens another window while that window is part of
    // the program.
    void UpdateCommandStates();
    // The window's own pick list.
    frmListBox* ListBox() const;
    void ListBox_ListEnter(const QString& line);

    void ZpfOkuyukiCheck(double& dData);
    void ZpfOkuyukiCheck_Cla_BackColor();

    void HandleToolbarCommand(const QString& toolId);
    void CSCmdBtn1_Click(int index);
    void CSCmdBtn2_Click(int index);
    void CSCmd_MAP_Click();
    void CmdGMap_Click();
    void PanSearchDisp_Click(int index);

    // ---- events ----
    void ImNumber1_KeyPress(int index, int& keyAscii);
    void ImNumber1_Change(int index);
    void ImNumber1_GotFocus(int index);
    void ImNumber1_LostFocus(int index);
    void ImNumber1_KeyDown(int index, int& keyCode, int shift);
    void ImText1_KeyPress(int index, int& keyAscii);
    void ImText1_Change(int index);
    void ImText1_GotFocus(int index);
    void ImText1_LostFocus(int index);

    // ---- state ----
    QString WorkFilePath;
    int CurrentFieldIndex = -1;
    int PendingItemFieldIndex = -1;
    int CurrentPageIndex = 0;
    int LastPageIndex = 2;
    int DispList = 0;

    // The texts of 緯度 and 経度 handed to the web map service (empty for 0).
    QString ValosLatitudeText() const;
    QString ValosLongitudeText() const;

    // The pane width of the list in twips, and the tab colours (0x00BBGGRR).
    int ListPaneWidthTwips() const;
    std::uint32_t TabBackColor(int index) const { return tabColors_[index]; }
    QAction* Tool(const QString& toolId) const;

    // ---- controls ----
    std::array<controls::NumberField*, sites::kNumberSlots> ImNumber1{};
    std::array<controls::TextField*, sites::kTextSlots> ImText1{};
    std::array<QCheckBox*, sites::kCheckSlots> Chk{};
    std::array<QRadioButton*, 2> Opt{};
    QCheckBox* SSCheck_T01_3 = nullptr;
    QSplitter* Spt = nullptr;
    QWidget* PanLeft = nullptr;
    QWidget* PanRight = nullptr;
    grid::SpreadGrid* spd = nullptr;
    grid::SpreadGrid* vaSpread2 = nullptr;
    controls::TextField* ImKanri0 = nullptr;
    controls::TextField* imTxtSearch = nullptr;
    std::array<QLabel*, 4> PanSearchDisp{};  // 1 to 3
    QFrame* SSPanel1 = nullptr;
    QFrame* TabPanel1 = nullptr;
    std::array<QPushButton*, kPages> TabTitle{};
    QScrollArea* SSScroll1 = nullptr;
    std::array<QFrame*, kPages> SSPanelTab{};
    std::array<QPushButton*, kPages> SSPanelTabTitle{};
    QListWidget* List1 = nullptr;
    std::array<QPushButton*, 5> CSCmdBtn1{};
    std::array<QPushButton*, 8> CSCmdBtn2{};
    QPushButton* CSCmd_MAP = nullptr;
    QPushButton* CmdGMap6 = nullptr;
    grid::SpreadGrid* fpSpread1 = nullptr;
    QLabel* KazeiYouto = nullptr;
    QLabel* OkuyukiPanel = nullptr;

protected:
    void closeEvent(class QCloseEvent* event) override;
    void resizeEvent(class QResizeEvent* event) override;
    void showEvent(class QShowEvent* event) override;

private:
    void BuildToolbars();
    void BuildListPane();
    void BuildRecordPane();
    QWidget* BuildKeyPanel();
    QFrame* BuildPage1();
    void BuildAccessSection(QWidget* page, class QVBoxLayout* v);
    void BuildPlaceSection(QWidget* page, class QVBoxLayout* v);
    QFrame* BuildPage2();
    QFrame* BuildPage3();
    void BuildDepthGrid(QWidget* parent);
    void SetUpDepthTable(QWidget* box);
    class QVBoxLayout* BuildDepthNotes(QWidget* box);
    controls::NumberField* number(int index, QWidget* parent);
    controls::TextField* text(int index, QWidget* parent, bool multiLine = false);
    QPushButton* sentenceButton(int index, QWidget* parent);
    void ClearWindow();
    void ReloadShownSite();
    // Fills the list again, as it was last filled, for the municipality shown now: the
    // saved values show, the 印 ticks stay with their sites and the row of the site
    // shown becomes active without loading anything. Nothing while the list is not in
    // use (never filled, or released by 一覧開放). The row of the site shown; 0 when
    // the list does not hold it.
    int RefreshListRows();
    // A municipality typed or picked into the key: the list in use follows it.
    void MunicipalityTaken();
    // An item number typed into the focused field of a number master and not yet looked
    // up brings its name, as leaving the field would: for the buttons and tools, which
    // take no focus. (The code fields take their codes themselves.)
    void TakeFocusedCode();
    void UpdateMapTool();
    // Looks a changed item number of a number master up: its item, or no name for 0 or
    // a number the master does not hold (yet: it may be registered from here). Without
    // the master the name typed beside the number stands.
    void LookUpItem(int index);
    static std::optional<kl_mst::CodeKind> CodeKindOf(int index);
    // Gives each field of a code master its code field (kl_mst::CodeField).
    void BuildCodeFields();
    // Puts a code and its name into ImNumber1(index) and its name field as the window's
    // own pair (a record loaded, a key put back): a code field takes it as taken.
    void ShowCode(int index, double code, const QString& name);
    void SetPaneWidthPixels(int px);
    double TwipsPerPixel() const;
    QString DataFileSettings() const;
    static bool WindowAvailable(const QString& name);

    std::unique_ptr<ClaSpread> listGrid_;
    QPointer<frmListBox> pickList_;
    std::array<std::uint32_t, kPages> tabColors_{};
    QWidget* scrollContent_ = nullptr;
    QWidget* scrollFiller_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    bool closed_ = false;
    // A number field the user has typed into since entering it: only such a number is
    // looked up when the field is left (a key written by another window is not).
    std::array<bool, sites::kNumberSlots> typed_{};
    std::array<kl_mst::CodeField*, sites::kNumberSlots> codeFields_{};
    // The list was filled for the user (and not released since), for this municipality.
    bool listInUse_ = false;
    double listMunicipality_ = 0;
};
