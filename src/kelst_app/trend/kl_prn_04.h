#pragma once
// The print dialog "時点修正率推移表印刷": the trend tables of the ticked
// municipalities, each with an optional page range, and the extract print of their
// key, large-representative and representative sites in one job.

#include "common/dialog_kit.h"
#include "print/MduPrint_V7.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace grid {
class SpreadGrid;
}
namespace jet {
class Recordset;
}

class kl_prn_04 : public QDialog {
    Q_OBJECT
public:
    explicit kl_prn_04(QWidget* parent = nullptr);
    ~kl_prn_04() override;

    // Modal over the parent; returns when the dialog closes.
    static void Open(QWidget* parent = nullptr);

    void Disp();
    void load_kl_01();
    void PRN_MAIN(MduPrint_V7::PrintKind nPrintKbn);
    void PRN_MAIN2(MduPrint_V7::PrintKind nPrintKbn);
    void CSCmdBtn1_Click(int index);
    void HandleToolbarCommand(const QString& toolId);

    grid::SpreadGrid* vaSpread1 = nullptr;  // municipalities
    grid::SpreadGrid* vaSpread2 = nullptr;  // the sites handed to the reports (hidden)
    std::array<QCheckBox*, 3> Check1{};
    std::array<QPushButton*, 8> CSCmdBtn1{};
    QLineEdit* Text1 = nullptr;
    QProgressBar* CSMeter1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The constructor's steps.
    void SetUpMunicipalityGrid();
    void BuildExtractBox(QVBoxLayout* body);
    void SetUpSiteList();

    struct ListRow;
    ListRow readRow(int row) const;
    int tickedCount() const;
    bool askPdf();
    void gather(const ListRow& row, QStringList& withoutData);
    void appendSite(const jet::Recordset& rs, int classCode, const QString& bunkakai);
    void finishRun();

    app::DialogKit kit_;
};
