#pragma once
// The printer options dialog "印刷設定": paper and zoom of one report dialog and the
// print shift shared by all reports.

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QPushButton;
class QSpinBox;

class PrinterOpt : public QDialog {
    Q_OBJECT
public:
    explicit PrinterOpt(QWidget* parent = nullptr);

    // Modal: the options of the report dialog szFormName over the parent; OK stores
    // them. Always returns 0.
    static int Open(const QString& szFormName, QWidget* parent = nullptr);

    // Loads the settings kept under the key into the controls and shows the dialog
    // modally. Always returns 0.
    int Disp(const QString& szFormName);

    // Loads the settings into the controls without showing the dialog.
    void LoadSettings(const QString& szFormName);

    void Command1_Click(int index);  // 0 OK, 1 Cancel

    QGroupBox* Frame1 = nullptr;
    QComboBox* Combo1 = nullptr;
    QSpinBox* imNumber1_0 = nullptr;        // zoom percent
    QDoubleSpinBox* imNumber1_1 = nullptr;  // horizontal shift, mm
    QDoubleSpinBox* imNumber1_2 = nullptr;  // vertical shift, mm
    QPushButton* Command1_0 = nullptr;
    QPushButton* Command1_1 = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QString key_;
};
