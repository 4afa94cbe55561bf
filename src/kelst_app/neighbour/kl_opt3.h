#pragma once
// The standard-site price list window "標準宅地価格一覧表": the sites of one
// municipality with prices, group codes and volume numbers (saved in kl_opt3.MDB),
// the numbering of 整理番号 for marked municipalities, and the printed list.

#include "neighbour/municipality_panel_window.h"

#include <utility>

class QCheckBox;
class QVBoxLayout;

using Opt3MunicipalityState = neighbour::MunicipalityState;
Opt3MunicipalityState& Opt3Municipality();

class kl_opt3 : public neighbour::MunicipalityPanelWindow {
    Q_OBJECT
public:
    explicit kl_opt3(QWidget* parent = nullptr);
    ~kl_opt3() override;

    static void Open();

    void Disp() override;
    void load_kl_01();
    // print: true when the report loads (no save question, no group-file message).
    void LoadOpt3Table(bool print);
    // True when the rows were written; only then is the municipality unchanged again.
    bool SaveOpt3Table();
    void DATA_SORT();
    void vq_SEIRI(std::int16_t flag);
    void kl_opt3_prn(std::int16_t kind);
    QString mst_name(int index) const;
    void HandleToolbarCommand(const QString& toolId) override;
    void CSCmdBtn1_Click(int index) override;
    void ImNumber1_GotFocus();
    void ImNumber1_Enter() override;
    void List1_DblClick();

    QString PreviousYearEraText;

    std::array<QRadioButton*, 3> Option2{};
    std::array<QRadioButton*, 2> Option3{};
    std::array<QRadioButton*, 2> Option4{};
    QCheckBox* Check1 = nullptr;

protected:
    bool mayClose() override;
    void keepOnClose() override;
    const neighbour::MunicipalityState& shownMunicipality() const override { return Opt3Municipality(); }
    void loadEntered() override { LoadOpt3Table(false); }

private:
    // The constructor's steps.
    void buildInputPanel(QVBoxLayout* layout);
    void buildPrintPanel(QVBoxLayout* layout);

    std::array<std::pair<int, int>, 4> sortKeys_{};  // column and order of keys 1–3
};
