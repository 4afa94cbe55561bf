#pragma once
// The record-sheet print dialog "【標準宅地調書印刷】": prints the site shown in the
// site-record window, or every site ticked in the site list, as standard-site record
// sheets in the layout the calling window has chosen, to the printer, the preview or
// a PDF file. Its three printing options are kept per data file.

#include "common/dialog_kit.h"
#include "records/sheet_request.h"
#include "records/site_record_sheet.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolBar;
class QVBoxLayout;

class kl_prn_02 : public QDialog, public records::SheetForm {
    Q_OBJECT
public:
    // request: what the window that asks hands over (the site-record window kl_02
    // its site, the site list kl_02_0 its ticked sites) and the layout it has chosen.
    explicit kl_prn_02(QWidget* parent = nullptr, records::SheetRequest request = {});
    ~kl_prn_02() override;

    // Opens the dialog modally over the active window for the request: the list's
    // ticked sites when it comes from the site list, else the given site.
    static void Open(records::SheetRequest request);

    // Keeps the key, restores the options and shows the dialog modally.
    int Disp(double dLoadName1, const QString& szLoadName2, const QString& szLoadName3, double dLoadName4,
             double dLoadName5);
    // nPrintKbn: 0 printer, 1 preview, 2 PDF file (PdfOutputPath).
    // Prints the chosen sheets; false when the job could not start (the box said why).
    bool PRN_MAIN(int nPrintKbn);
    void CSCmdBtn1_Click(int index);  // 0 print, 1 preview, 2 cancel, 3 PDF
    void HandleToolbarCommand(const QString& toolId);
    void Form_Unload();

    // What the sheets read of this dialog.
    QString Name() const override { return objectName(); }
    int Youshiki() const override;
    int YOUSHIKI_H21() const override;
    int YOUSHIKI_H23() const override;
    std::optional<int> CheckValue(int index) const override;

    QToolBar* SSActiveToolBars1 = nullptr;
    QLabel* Label1 = nullptr;  // title
    QLabel* Label2 = nullptr;  // hint
    QCheckBox* Check1 = nullptr;
    QCheckBox* Check2 = nullptr;
    QCheckBox* Check3 = nullptr;
    std::array<QPushButton*, 4> CSCmdBtn1{};
    QLineEdit* Text1 = nullptr;
    QProgressBar* CSMeter1 = nullptr;

private:
    // The constructor's steps.
    void BuildOptionBox(QVBoxLayout* body);
    void BuildButtons(QVBoxLayout* body);

    QString dataIni() const;

    records::SheetRequest request_;
    double dLoadName1_ = 0;
    QString szLoadName2_;
    QString szLoadName3_;
    double dLoadName4_ = 0;
    double dLoadName5_ = 0;
    app::DialogKit kit_;
};
