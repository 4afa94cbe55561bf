#pragma once
// The pattern window "ﾊﾟﾀｰﾝ登録" / "ﾊﾟﾀｰﾝ呼出": the user's saved list patterns, to save
// the extraction window's conditions and the print texts under a title, recall one,
// or delete the marked ones.

#include "common/dialog_kit.h"

#include <QDialog>

class kl_Ken_02_Select;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace grid {
class SpreadGrid;
}

class kl_Ken_02_Pat : public QDialog {
    Q_OBJECT
public:
    kl_Ken_02_Pat(kl_Ken_02_Select& conditions, QWidget* parent = nullptr);
    ~kl_Ken_02_Pat() override;

    // Modal; mode "ﾊﾟﾀｰﾝ登録" (save) or "ﾊﾟﾀｰﾝ呼出" (recall).
    static void Open(kl_Ken_02_Select& conditions, const QString& mode);

    void Disp(const QString& mode);
    void ListPatterns();
    void HandleToolbarCommand(const QString& toolId);
    void Command1_Click(int index);

    grid::SpreadGrid* vaSpread1 = nullptr;
    QLineEdit* ImText1[3] = {};
    QComboBox* Combo1_0 = nullptr;
    QPushButton* Command1[3] = {};

private:
    void finishWithTexts();

    kl_Ken_02_Select& conditions_;
    app::DialogKit kit_;
    QString mode_;
};
