#pragma once
// The default-prefecture dialog ("規定県コード登録"): the prefectures of the code
// master beside a code box; double-clicking a prefecture takes its code. Every
// close stores the box's code in SET_001.MDB (0 clears the default); a code the
// prefecture master does not hold is said and keeps the dialog open.

#include "common/dialog_kit.h"

#include <QDialog>

class QSpinBox;

namespace grid {
class SpreadGrid;
}
namespace kl_mst {
class CodeField;
}

class SET_001 : public QDialog {
    Q_OBJECT
public:
    explicit SET_001(QWidget* parent = nullptr);

    // Modal: the dialog on the stored code; returns once it has closed (and saved).
    static void Open();

    // Loads the prefectures and the stored code, shows the dialog modally.
    void Disp();
    void LOAD_code_002();
    void LOAD_SET_001();
    bool SAVE_SET_001();

    // A double-click on a grid row: the row's code goes into the box.
    void vaSpread2_DblClick(int col, int row);
    // The "戻る" tool.
    void HandleToolbarCommand(const QString& toolId);

    grid::SpreadGrid* vaSpread2 = nullptr;
    QSpinBox* ImNumber1 = nullptr;
    // The code box as a prefecture code (no name beside it).
    kl_mst::CodeField* CodeBox() const { return codeBox_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void reject() override;

private:
    void SelectCodeRow(int code);
    kl_mst::CodeField* codeBox_ = nullptr;
    // The code as the dialog loaded it: left so, nothing is stored.
    int loadedCode_ = 0;
    app::DialogKit kit_;
};
