#pragma once
// The boundary price adjustment window "市町村境界付近の価格調整一覧表": for one
// municipality at a time, sites near its border (side A) against sites of a
// neighbouring municipality (side B), with their current and previous standard
// prices from the prefecture file, the change rates and the ratios A/B.

#include "platform/ui/focus_entry.h"
#include "platform/vb/variant.h"

#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <vector>

class ClaSpread;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QStatusBar;
class QVBoxLayout;

namespace grid {
class SpreadGrid;
}
namespace kl_mst {
class CodeField;
}

class kl_Ken_03 : public QWidget {
    Q_OBJECT
public:
    enum Side { SideA = 1, SideB = 2 };
    static constexpr int kColumns = 56;

    explicit kl_Ken_03(QWidget* parent = nullptr);
    ~kl_Ken_03() override;

    // Hosted in the main frame; asks whether to rebuild the prefecture file.
    static void Open();

    void Disp();
    void SetupBoundaryGrid();
    void ClearMunicipality();

    // Storage.
    void LoadBoundaryPairs(bool ask);
    bool SaveBoundaryPairs(bool ask);

    // Site details, ratios and the panel under the grid.
    void FetchSiteDetails(int row, Side side);
    void ComputeRowRatios(int row);
    void ShowDetailPanel(int row);
    void ShowRowStatus(int row);
    QString LookupMunicipalityName(double code) const;

    // Rows.
    void AppendEntryRow();
    void NumberRowHeaders();
    void InsertPairRow();
    bool HasMarkedRows() const;
    void DeleteMarkedRows();
    void SortRows();
    void ApplySortKeys(const QStringList& titles, const QList<bool>& ascending);
    void RestoreCopyButtons();

    // Pick lists: kind 1 municipalities, 2 標準宅地番号, 3 番, 4 号.
    void ShowPickList(QListWidget* list, int kind, const QString& key, int side);
    void ApplyListPick(QListWidget* list);

    // A cell the user changed (typed, pasted, cleared, copied or picked).
    void CellChanged(int col, int row);
    void HandleToolbarCommand(const QString& toolId);
    // 呼出.
    void CSCmdBtn1_Click();

    // Window state.
    std::int16_t BoundaryDirty = 0;
    double ShownMunicipalityNumber = 0;
    QString ShownMunicipalityName;
    double BoundaryPrefectureCode = 0;
    QString BoundaryPrefectureName;
    int LastLeftRow = 0;
    int LastEnteredRow = 0;

    QLineEdit* ImNumber1_0 = nullptr;
    QLineEdit* ImText1_0 = nullptr;
    QPushButton* CSCmdBtn1_0 = nullptr;
    QLabel* LblFileName = nullptr;
    QLabel* LblLineCount = nullptr;
    QLabel* LblShi = nullptr;
    QLabel* PanelMsg = nullptr;
    QWidget* Spt = nullptr;  // the grid, the site list and the detail panel
    grid::SpreadGrid* vaSpread1 = nullptr;
    QListWidget* List = nullptr;
    QListWidget* List1 = nullptr;
    std::array<QLineEdit*, 10> imTxt{};
    QStatusBar* SBar = nullptr;
    QMenu* PopUp = nullptr;

protected:
    void closeEvent(class QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The constructor's steps.
    void BuildCommandBars();
    void BuildHeadPanel(QVBoxLayout* layout);
    void BuildPanes(QVBoxLayout* layout);
    void ConnectGrid();

    struct CacheEntry {
        QStringList items;
        int kind;
        QString key;
        int width;
    };

    QString cell(int col, int row) const;
    double number(int col, int row) const;
    void setCell(int col, int row, const vb::Variant& value);
    void setCopyButtons(int row, bool buttons);
    void setRateCell(int col, int row, const QString& rate);
    void leaveCell(int col, int row, int newCol, int newRow);
    void buttonClicked(int col, int row);
    // After a click turned the mark of a row: the list is changed and the row marked as edited.
    void markTurned(int row);
    void showMunicipality();
    void showMessagePanel();
    QString dataFileFolder() const;
    bool fillMunicipalityList(QListWidget* list);
    bool fillSiteNumberList(QListWidget* list, int kind, const QString& key, int side);
    void finishPick(Side side, int nextColumn);
    void blockCommand(const QString& id);
    // The pair rows above the entry row.
    int lastPairRow() const;
    // A pair row that continues the row above (site A empty, a partner or remark in it)
    // names that row's site A itself, with the site's details, before any edit of
    // another row can reach it: so no insert, deletion, sort, paste, 複写 or change of
    // the row it continued hands it to another site. A pair row with A empty under no
    // row naming a site names none, and is marked so (kNamesNoSite): no row put above it
    // later gives it a site; a site A put into it ends the mark. The row except (the one
    // the user is entering or picking into) is left as the user is making it. Without
    // fetch the details are left to the caller.
    void holdContinuedSites(int except = 0, bool fetch = true);
    // The hidden column 入力済, which the window has no other use for, marks a pair row
    // that names no site ("1").
    static constexpr int kNamesNoSite = 2;
    bool namesNoSite(int row) const;

    // The municipality master of the data file's prefecture.
    QString municipalityMaster() const;

    kl_mst::CodeField* municipalityField_ = nullptr;
    ClaSpread* wrapper_ = nullptr;
    QWidget* pickOwner_ = nullptr;
    int pickItemWidth_ = 5;
    std::vector<CacheEntry> cache_;
    bool closing_ = false;  // the window's own commands close it
    bool closed_ = false;
    // Set once Disp has read the prefecture from the title record and the window is
    // drawn: the focus the main frame gives the number field while hosting the window
    // comes before that and must not open the municipality list (its master is named
    // by the prefecture, still unknown then, and would be reported missing).
    bool displayed_ = false;
    ui::FocusEntry focusEntry_;  // the number field: only the user's entry opens its list
    bool filling_ = false;
    // The row whose site A is being picked from the lists part by part (標準宅地, then
    // 番, then 号), 0 when none: its key is not whole until the cursor leaves the key's
    // columns, and until then it names no row continuing it.
    int keyPickRow_ = 0;
};
