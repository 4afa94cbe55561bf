#pragma once
// The extraction conditions "抽出条件設定": one row per field of the prefecture file
// and up to ten values a row, with value lists from the file itself. 抽出開始 hands
// the list window its extraction; every close keeps the conditions as "直前".

#include "common/dialog_kit.h"
#include "prefecture/extraction.h"
#include "prefecture/print_patterns.h"

#include <QDialog>

#include <vector>

class ClaSpread;
class ClsIME;
class kl_Ken_02;
class QPushButton;

namespace grid {
class SpreadGrid;
}

class kl_Ken_02_Select : public QDialog {
    Q_OBJECT
public:
    explicit kl_Ken_02_Select(kl_Ken_02& list, QWidget* parent = nullptr);
    ~kl_Ken_02_Select() override;

    // Modal over the list window.
    static void Open(kl_Ken_02& list);

    void Disp();
    // Builds the extraction from the grid into the list window's LblSql.
    void Kensaku();
    void Setup_Combo();
    void HandleToolbarCommand(const QString& toolId);
    void Command1_Click(int index);
    void ClearRow(int row);

    // The grid as conditions and as pattern rows, and back.
    std::vector<prefecture::Condition> Conditions() const;
    std::vector<prefecture::PatternRow> PatternRows() const;
    void SetPatternRows(const std::vector<prefecture::PatternRow>& rows);

    kl_Ken_02& List() { return list_; }

    grid::SpreadGrid* vaSpread1 = nullptr;
    QPushButton* Command1[2] = {};

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setupGrid();
    QString cell(int col, int row) const;
    bool locked(int col, int row) const;
    void unload();

    kl_Ken_02& list_;
    app::DialogKit kit_;
    ClaSpread* cla_ = nullptr;
    bool unloaded_ = false;
};
