#pragma once
// The site-group window "標準地群調書": every standard site of one municipality with
// its use class, location, appraiser and current price; the user marks key sites,
// large representatives, representatives and member sites, moves rows between
// groups by cut and paste, and saves the record with its group codes; the group
// sheets print from here.

#include "common/ClsIME.h"
#include "groups/group_records.h"

#include <QWidget>

#include <array>
#include <cstdint>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QSpinBox;
class QVBoxLayout;

namespace grid {
class SpreadGrid;
}
namespace kl_mst {
class CodePickList;
}

// The municipality shown and the key of the site row being read or written.
struct GroupKeyState {
    double number = 0;
    QString name;
    QString siteNumber;
    double siteNumber1 = 0;
    double siteNumber2 = 0;
};

class kl_08 : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumns = 14;
    static constexpr int kColCode = 12;

    explicit kl_08(QWidget* parent = nullptr);
    ~kl_08() override;

    // Hosted in the main frame.
    static void Open();

    void Disp();
    // Group codes of every row into column 12.
    void code_in();
    // 0: by group code, use class, falling price; 1: by group code and site order.
    void DATA_SORT(int index);
    // Moves the cut rows above the active row, then codes and sorts.
    void harituke(int first, int last);
    // The cut rows first..last moved to stand directly above the active row; false
    // (with a message, the list unchanged) when the active row is one of them.
    bool MoveCutRows(int first, int last);
    QString mst_name(int index) const;
    int KL_ListInNo(int index) const;
    void kl_SetFocus(const QString& controlName, int index, int keyCode);
    // Class 1–4 on the selected rows; 9 clears their marks.
    void SetGroupClass(int n);
    void HandleToolbarCommand(const QString& toolId);
    void CSCmdBtn1_Click(int index);
    void CSCmdBtn2_Click(int index);
    void ImNumber1_GotFocus();
    void ImNumber1_KeyDown(int keyCode);
    void ImNumber1_Enter();
    void List1_DblClick();

    // Asks to save a changed record first, then lists the municipality of the fields.
    void LoadGroupClassTable();
    // Writes the list as it stands; true when written.
    bool SaveGroupClassTable();

    const GroupKeyState& GroupKey() const { return key_; }
    std::int16_t GroupDirty() const { return dirty_; }
    int CutFirst() const { return cutFirst_; }
    int CutLast() const { return cutLast_; }
    QString PickListFile() const;

    std::array<QSpinBox*, 1> ImNumber1{};
    std::array<QLineEdit*, 1> ImText1{};
    std::array<QPushButton*, 2> CSCmdBtn1{};
    std::array<QPushButton*, 2> CSCmdBtn2{};
    grid::SpreadGrid* vaSpread1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QListWidget* List1 = nullptr;
    QMenu* GroupMenu = nullptr;

protected:
    void closeEvent(class QCloseEvent* event) override;
    void resizeEvent(class QResizeEvent* event) override;

private:
    // The constructor's steps.
    void BuildCommandBars();
    void BuildTopPanel(QVBoxLayout* layout);
    void ConnectGrid();

    void setupGrid();
    void fillRows(const std::vector<groups::GroupListRow>& rows);
    QString cellText(int col, int row) const;
    void setCell(int col, int row, const QString& text);
    // Rows the marking commands act on: the selected block, else the active row.
    std::pair<int, int> chosenRows() const;
    // The leave question for unsaved edits; false when the user stays or the save failed.
    bool askToSaveShown();
    void printSheets();
    // The group-record exchange: edits asked about first, the municipality shown read
    // again after it.
    void exchangeGroups();
    // Lists the municipality of key_ from its files (nothing asked).
    void listShown();
    // The number taken by leaving the field listed as Enter lists it, unless listed.
    void loadLeftNumber();
    // The fields hold a municipality the master pairs as it stands (nothing said).
    bool fieldsHoldKnownPair() const;
    void showGroupMenu(int row);
    QString dataFileFolder() const;
    QString kelstIni() const;

    GroupKeyState key_;
    std::int16_t dirty_ = 0;
    int cutFirst_ = 0;
    int cutLast_ = 0;
    kl_mst::CodePickList* pickList_ = nullptr;
    bool filling_ = false;
    bool closed_ = false;
    bool taking_ = false;  // a listing is taking the number of the fields
    ClsIME ime_;
    QAction* exchange_ = nullptr;
};
