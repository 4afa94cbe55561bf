#pragma once
// The site list ("標準宅地調書一覧"): the standard sites of one municipality in a grid of
// 19 columns, searched through a filter page, with marks on the rows and commands on
// the marked sites (deletion, clearing of the order numbers, bulk copy of the record
// the site-record window shows, a copy of the list for a spreadsheet). A double-click
// on a row hands that site back to the site-record window and closes the list.
//
// The site-record window opens it modally over itself; the record-sheet printer and
// the map window find it by its name "kl_02_0" and read its marked sites.

#include "common/runtime_state.h"
#include "platform/jet/jet.h"
#include "records/sheet_request.h"
#include "sites/site_list.h"

#include <QDialog>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QAction;
class QFrame;
class QProgressBar;
class QLabel;
class QListWidget;
class QPushButton;
class QToolBar;
class kl_02;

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

class kl_02_0 : public QDialog {
    Q_OBJECT
public:
    explicit kl_02_0(QWidget* parent = nullptr);
    ~kl_02_0() override;

    // Modal over the loaded site-record window (nothing opens without one); copyMode
    // not 0 also hands the list's filter to that window's list on a pick.
    static void Open(int copyMode);
    // The loaded list; nullptr when none.
    static kl_02_0* Loaded();

    // Searches on the caller's municipality and shows the window modally.
    void Disp(kl_02* obFrm, bool bCopySpd);

    // ---- search ----

    // The filter the panel holds.
    sites::SiteFilter Filter() const;
    // Lists the sites the panel's filter lets through.
    void Kensaku();
    void mst_name(int index);
    QString MasterPath() const { return masterPath_; }
    static std::optional<int> KL_ListInNo(int index);
    void kl_SetFocus(const QString& controlName, int index, int keyCode);

    // ---- marks ----

    bool IsMarked(int row) const;
    void SetMark(int row, bool on);
    int MarkedCount() const;
    bool HasMarkedRows() const { return MarkedCount() > 0; }
    // The keys of the marked rows in grid order (columns 13, 2, 4, 5, 6).
    std::vector<kelst::SiteKey> MarkedSites() const;

    // The sheet layout of the site-record window (0 without one).
    int Youshiki() const;
    static int YOUSHIKI_H21() { return records::kLayoutH21; }
    static int YOUSHIKI_H23() { return records::kLayoutH23; }

    // ---- commands ----

    void HandleToolbarCommand(const QString& toolId);
    void CSCmdBtn1_Click(int index);
    void SSCommand1_Click(int index);
    void ALL_COPY();
    void DATA_DEL();
    void SEIRINO_Cla();
    void CopyListForExcel();
    // 緯度経度取得: the latitude and longitude of the marked sites not yet confirmed
    // on the map, from their addresses through the geocoding service.
    void GeocodeMarkedSites();
    QString BuildRowAddress(int row) const;
    // Lets window events run; true when the user asked to stop and confirmed it.
    bool CheckStopRequest();
    void cmdBreak_Click() { stopRequest_ = true; }
    bool Running() const { return running_; }
    // Sites of the last run that the service found no point for (they keep their
    // stored coordinates).
    int NotFoundCount() const { return notFound_; }
    QAction* Tool(const QString& toolId) const;
    // The page shown: 0 the filter, 1 the list.
    int CurrentPage() const { return page_; }

    // ---- events ----

    void ImNumber1_GotFocus(int index);
    void ImNumber1_KeyDown(int index, int keyCode);
    void ImNumber1_KeyPress(int index, int& keyAscii);
    void ImNumber1_LostFocus(int index);
    void ImText1_GotFocus(int index);
    void ImText1_KeyPress(int index, int& keyAscii);
    void List1_DblClick();
    void vaSpread1_DblClick(int col, int row);
    void vaSpread1_LeaveRow(int row, int newRow);
    // Mouse button released over the grid; shift as the key state (1 Shift).
    void vaSpread1_MouseUp(int shift);
    void vaSpread1_RightClick(int col, int row);

    // The code field of code box index: 市区町村 (0), 分科会 (5) and 担当鑑定評価員 (6),
    // the codes of the prefecture's code masters; nullptr for any other box.
    kl_mst::CodeField* CodeFieldOf(int index) const;

    // ---- controls ----

    std::array<controls::NumberField*, sites::SiteFilter::kNumbers> ImNumber1{};
    std::array<controls::TextField*, sites::SiteFilter::kTexts> ImText1{};
    std::array<QPushButton*, 2> CSCmdBtn1{};
    std::array<QPushButton*, 2> SSCommand1{};
    std::array<QWidget*, 2> SSPanel1{};
    QListWidget* List1 = nullptr;
    grid::SpreadGrid* vaSpread1 = nullptr;
    // The progress panel of the geocoding run.
    QFrame* SSMsg = nullptr;
    std::array<QLabel*, 2> lblMsg{};
    QProgressBar* CSMeter1 = nullptr;
    QPushButton* cmdBreak = nullptr;

protected:
    void closeEvent(class QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(class QKeyEvent* event) override;

private:
    // A number box of a number master whose value differs from the one it had on entry
    // takes its item from the master into the paired text box (empty for an unknown
    // number). The code boxes take their codes themselves (kl_mst::CodeField).
    void LookUpChangedCode(int index);
    void BuildCodeFields();
    void BuildToolbars();
    void BuildFilterPage();
    void BuildListPage();
    void BuildProgressPanel();
    // Every command and the grid off (but the progress panel's ｷｬﾝｾﾙ) while a run goes.
    void SetCommandsEnabled(bool on);
    bool CheckMunicipality();
    void Refill();
    // Runs work on the listed municipality's site-record file in one transaction;
    // false when it did not open or failed (reported).
    bool WithListedFile(const std::function<void(jet::Database&)>& work);
    void ReportMissing(const std::vector<kelst::SiteKey>& missing);
    void Unload();

    std::array<kl_mst::CodeField*, sites::SiteFilter::kNumbers> codeFields_{};
    kl_02* caller_ = nullptr;
    bool copyMode_ = false;
    int listOwner_ = -1;
    QString masterPath_;
    int rowLeft_ = 0;
    int rowEntered_ = 0;
    int page_ = 1;
    // The filter and the municipality file of the rows the list shows.
    sites::SiteFilter listed_;
    bool unloaded_ = false;
    QToolBar* toolBar_ = nullptr;
    bool stopRequest_ = false;
    bool running_ = false;
    int notFound_ = 0;
    std::vector<std::pair<QAction*, bool>> enabledBeforeRun_;
};
