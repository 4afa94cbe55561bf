#pragma once
// The standard-site price list window "標準宅地価格一覧表": the sites of one
// municipality with prices, group codes and volume numbers (saved in kl_opt3.MDB),
// the numbering of 整理番号 for marked municipalities, and the printed list.

#include <QWidget>

#include <array>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace grid {
class SpreadGrid;
}
namespace kl_mst {
class CodePickList;
}

struct Opt3MunicipalityState {
    double number = 0;
    QString name;
    std::int16_t changed = 0;
};
Opt3MunicipalityState& Opt3Municipality();

class kl_opt3 : public QWidget {
    Q_OBJECT
public:
    explicit kl_opt3(QWidget* parent = nullptr);
    ~kl_opt3() override;

    static void Open();

    void Disp();
    void load_kl_01();
    // print: true when the report loads (no save question, no group-file message).
    void LoadOpt3Table(bool print);
    void SaveOpt3Table();
    void DATA_SORT();
    void vq_SEIRI(std::int16_t flag);
    void kl_opt3_prn(std::int16_t kind);
    QString mst_name(int index) const;
    void HandleToolbarCommand(const QString& toolId);
    void CSCmdBtn1_Click(int index);
    void SSCommand1_Click(int index);
    void ImNumber1_GotFocus();
    void ImNumber1_Enter();
    void List1_DblClick();

    QString PreviousYearEraText;

    std::array<QSpinBox*, 1> ImNumber1{};
    std::array<QLineEdit*, 1> ImText1{};
    std::array<QPushButton*, 13> CSCmdBtn1{};
    std::array<QPushButton*, 2> SSCommand1{};
    std::array<QFrame*, 2> SSPanel1{};
    std::array<QRadioButton*, 3> Option1{};
    std::array<QRadioButton*, 3> Option2{};
    std::array<QRadioButton*, 2> Option3{};
    std::array<QRadioButton*, 2> Option4{};
    QCheckBox* Check1 = nullptr;
    grid::SpreadGrid* vaSpread1 = nullptr;
    grid::SpreadGrid* vaSpread2 = nullptr;
    QComboBox* Combo1 = nullptr;
    QPlainTextEdit* Text1 = nullptr;
    QListWidget* List1 = nullptr;

protected:
    void closeEvent(class QCloseEvent* event) override;

private:
    void status(const QString& text);
    QString dataFileFolder() const;
    QString kelstIni() const;

    std::array<std::pair<int, int>, 4> sortKeys_{};  // column and order of keys 1–3
    kl_mst::CodePickList* pickList_ = nullptr;
    bool filling_ = false;
    bool closed_ = false;
    int rowLeft_ = 0;
    int rowEntered_ = 0;
};
