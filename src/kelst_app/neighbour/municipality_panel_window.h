#pragma once
// What the two neighbour windows with an entry panel and a print panel share: the
// menus over the tool bar, the two tab buttons over the panels, the municipality
// entry with its pick list, the municipality list of the print panel with the block
// choice and its marks, the print buttons over the status box, and the municipality
// kept in Kelst.ini of the open data file.

#include "kit/command_bars.h"
#include "neighbour/list_grids.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>

class QBoxLayout;
class QComboBox;
class QFrame;
class QHBoxLayout;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QVBoxLayout;

namespace grid {
class SpreadGrid;
struct ColumnDef;
}  // namespace grid
namespace kl_mst {
class CodePickList;
}

namespace neighbour {

// The municipality whose rows the entry grid holds; changed 1 once the user edited them.
struct MunicipalityState {
    double number = 0;
    QString name;
    std::int16_t changed = 0;
};

class MunicipalityPanelWindow : public QWidget {
    Q_OBJECT
public:
    ~MunicipalityPanelWindow() override;

    virtual void Disp() = 0;
    virtual void HandleToolbarCommand(const QString& toolId) = 0;
    virtual void CSCmdBtn1_Click(int index) = 0;
    virtual void ImNumber1_Enter() = 0;
    // Shows the entry panel (0) or the print panel (1).
    void SSCommand1_Click(int index);
    // The municipality as the number and name fields hold it.
    double EnteredMunicipalityNumber() const;
    QString EnteredMunicipalityName() const;
    // The typed municipality taken, and the number and the name in the fields held
    // against the master before anything is read for them (a box says a refusal).
    bool CheckShownMunicipality();

    std::array<QSpinBox*, 1> ImNumber1{};
    std::array<QLineEdit*, 1> ImText1{};
    std::array<QPushButton*, 13> CSCmdBtn1{};
    std::array<QPushButton*, 2> SSCommand1{};
    std::array<QFrame*, 2> SSPanel1{};
    std::array<QRadioButton*, 3> Option1{};
    grid::SpreadGrid* vaSpread1 = nullptr;  // the municipalities of the print panel
    grid::SpreadGrid* vaSpread2 = nullptr;  // the entry grid
    QComboBox* Combo1 = nullptr;
    QPlainTextEdit* Text1 = nullptr;
    QListWidget* List1 = nullptr;

protected:
    explicit MunicipalityPanelWindow(QWidget* parent);

    // Hosted in the main frame, then shown with Disp.
    static void Host(MunicipalityPanelWindow* window);

    // Into the window's layout: the menu ﾌｧｲﾙ with the first command and 編集 with
    // the others, over the tool bar of the first onToolBar commands set apart; every
    // command goes to HandleToolbarCommand.
    void addCommands(std::initializer_list<kelst::Command> commands, int onToolBar);
    QPushButton* makeButton(int index, const char16_t* caption, QWidget* parent);
    // SSPanel1[index], framed.
    QFrame* makePanel(int index);
    // "市区町村", the number field and the name field into row.
    void addMunicipalityFields(QBoxLayout* row, QWidget* parent);
    // "ブロック指定" and the block choice of the print panel; marking a block marks
    // its municipalities.
    QHBoxLayout* makeBlockRow();
    // The municipality list of the print panel.
    void makeMunicipalityList(const grid::ColumnDef* columns, int count, int minimumTwips);
    // The print and preview buttons (4 and 12) over the status box.
    void addPrintControls(QVBoxLayout* column);
    // The pick list of the number field; Enter goes to ImNumber1_Enter, and a number
    // taken on leaving the field (Tab, a click elsewhere, a command) loads as Enter does.
    // ownFile: the window's file of a data-file folder, whose rows reach a municipality
    // the master dropped as its sites do.
    void makePickList(QString (*ownFile)(const QString& dataFileFolder));
    // The municipality whose rows the entry grid holds.
    virtual const MunicipalityState& shownMunicipality() const = 0;
    // What Enter in the number field loads, without its moves of the focus.
    virtual void loadEntered() = 0;
    // The entry grid marks the municipality changed unless the window fills it; the
    // pick list hides when a list is entered or edited; a shift-click marks the range
    // of the municipality list.
    void connectLists(std::int16_t* changed);

    // The municipalities and blocks of the title file into the print panel; false,
    // with the message, when the data file has no title file.
    bool showMunicipalities(const TitleLists& title);
    // The entered municipality becomes the one of the entry grid, after offering to
    // save the rows of the one before when they were changed; false, with the
    // message, when no number is entered.
    // The question offers saving, throwing the changes away and going back; going
    // back, or a save that failed, puts the shown municipality back in the fields and
    // gives false.
    // A number 0 is said and the fields go back to the municipality shown.
    bool takeMunicipality(MunicipalityState& m, bool offerSave, const std::function<bool()>& save);
    // The leave question for the entry grid's changed rows; true when there is nothing
    // to save or the user saved or threw the changes away.
    bool askToSave(const MunicipalityState& m, const std::function<bool()>& save);
    // Whether the entry grid can be saved for the municipality; false with the
    // message (silently when there is no municipality).
    bool canSave(const MunicipalityState& m);
    // Whether the window may close now (asked before anything is kept); false keeps it.
    virtual bool mayClose() { return true; }
    // What the window keeps when it closes, after the municipality.
    virtual void keepOnClose() = 0;
    void closeEvent(class QCloseEvent* event) override;

    void status(const QString& text);
    // The fields hold a municipality the master pairs as it stands (nothing said).
    bool fieldsHoldKnownPair() const;
    QString dataFileFolder() const;
    QString kelstIni() const;

    kl_mst::CodePickList* pickList_ = nullptr;
    bool filling_ = false;
    bool closed_ = false;
    int rowLeft_ = 0;
    int rowEntered_ = 0;

private:
    // A number taken by the field other than by Enter.
    void numberTaken();
    void loadLeftNumber();

    bool taking_ = false;  // a load is taking the number of the fields
};

}  // namespace neighbour
