#pragma once
// The print dialog "印刷" of the prefecture list: print title and heading, whether
// site numbers and which use class print, and the printer, preview and PDF buttons
// of the summary data list. Its two options are kept per data file.

#include "common/dialog_kit.h"
#include "print/MduPrint_V7.h"

#include <QDialog>

#include <cstdint>
#include <vector>

class kl_Ken_02;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class kl_prn_Ken_02 : public QDialog {
    Q_OBJECT
public:
    explicit kl_prn_Ken_02(kl_Ken_02& list, QWidget* parent = nullptr);
    ~kl_prn_Ken_02() override;

    // Modal over the list window.
    static void Open(kl_Ken_02& list);

    void Disp();
    void PRN_MAIN(MduPrint_V7::PrintKind kind);
    void CSCmdBtn1_Click(int index);
    // The list rows to print, in the list's order.
    const std::vector<std::int32_t>& RowList() const { return rows_; }

    QLineEdit* ImText1[3] = {};
    QComboBox* Combo1_0 = nullptr;
    QCheckBox* ChkTakuchi = nullptr;
    QRadioButton* Option5[3] = {};
    QPushButton* CSCmdBtn1[4] = {};

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::int32_t fillRowList();
    // Says, beeping, that no site is ticked to print, when none is.
    bool saidNoneTicked();
    QString iniPath() const;
    void writeTakuchi();
    void unload();

    kl_Ken_02& list_;
    app::DialogKit kit_;
    std::vector<std::int32_t> rows_;
    bool unloaded_ = false;
};
