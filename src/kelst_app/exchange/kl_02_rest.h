#pragma once
// The site-record file reader ("標準宅地調書 ファィル読込") of the site-record
// window: lists the sites of a previous-layout <ccc>_h.txt of any edition, lets
// the user mark them and imports the marked ones into the municipality's
// site-record file, asking before each overwrite. Modal; while it is open the
// site-record window takes no key or values from its own fields.

#include "common/dialog_kit.h"
#include "exchange/old_layout.h"
#include "platform/ui/focus_entry.h"

#include <QDialog>

#include <array>

class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QVBoxLayout;

namespace grid {
class SpreadGrid;
}
namespace kl_mst {
class CodeField;
}

class kl_02_rest : public QDialog {
    Q_OBJECT
public:
    explicit kl_02_rest(QWidget* parent = nullptr);
    ~kl_02_rest() override;

    // Shows the reader modally over the active window.
    static void Open();

    int Disp();
    void LOAD_DATA();
    void cnv_main();
    void CSCmdBtn1_Click(int index);
    // Enter in the municipality number: its name from the code master (a number the
    // master does not hold is said).
    void ImNumber1_Enter();
    // Focus arrives at the municipality number: its pick list is shown.
    void ImNumber1_GotFocus();
    // PageUp (33) and PageDown (34) move the pick-list selection.
    void ImNumber1_KeyDown(int keyCode);
    // Double-click on the pick list's entry (counted from 1).
    void List1_DblClick(int n);
    // The mouse released over the grid with the given keyboard state (1 = Shift
    // alone): every row from the row left to the row entered gets its mark.
    void vaSpread1_MouseUp(int shift);

    QString ListedSourceFolder() const { return listedFolder_; }
    QString ListedLayoutTag() const { return exchange::old_layout::EditionTag(listedEdition_); }

    std::array<QSpinBox*, 1> ImNumber1{};
    std::array<QLineEdit*, 1> ImText1{};
    QLineEdit* FD_Path = nullptr;
    grid::SpreadGrid* vaSpread1 = nullptr;
    std::array<QPushButton*, 6> CSCmdBtn1{};
    std::array<QLineEdit*, 2> ImText2{};
    QProgressBar* CSMeter1 = nullptr;
    QListWidget* List1 = nullptr;
    // The municipality number as a code field of the prefecture's municipality master.
    kl_mst::CodeField* MunicipalityField() const { return field_; }

protected:
    void closeEvent(class QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Fills the municipality list and shows it beside the number field.
    void showList();
    // The window takes the user back to the municipality number to put it right (after
    // a box): no entry of the user's, so its list stays closed.
    void focusNumberBack();

private:
    // The constructor's steps.
    void BuildEntryRow(QVBoxLayout* layout);
    void SetUpSiteGrid(QVBoxLayout* layout);
    void BuildBottomRow(QVBoxLayout* layout);
    QPushButton* makeButton(int index, const QString& caption);

    QString dataIniPath() const;
    static QString appIniPath();
    QString mark(int row) const;
    QString codeMasterPath() const;

    QString listedFolder_;
    // The municipality whose file the grid lists: the import reads that file and writes
    // into that municipality, whatever number the field holds since.
    double listedNumber_ = 0;
    exchange::old_layout::Edition listedEdition_ = exchange::old_layout::Edition::Untagged;
    kl_mst::CodeField* field_ = nullptr;
    ui::FocusEntry focusEntry_;        // the number field: only the user's entry opens its list
    QLineEdit* numberEdit_ = nullptr;  // the number field's own text field
    bool returningFocus_ = false;      // the window puts the focus back into the number field
    int rangeStart_ = 0;
    int rangeEnd_ = 0;
    app::DialogKit kit_;
};
