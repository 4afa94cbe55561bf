#pragma once
// The memo-price print dialog for marked sites "【メモ価格印刷】": the report of only
// those sites of the memo-price window's municipality that its grid marks, in a style
// with its options and the price time point of the titles, to the printer, the preview
// or a PDF file. Its choices are kept per data file.

#include "pricelist/memo_print_dialog.h"

#include <QPointer>

#include <array>

class QCheckBox;
class kl_03;

class kl_prn_03_2 : public pricelist::MemoPrintDialog {
    Q_OBJECT
public:
    // memoWindow: the memo-price window whose municipality and marks are printed.
    explicit kl_prn_03_2(kl_03* memoWindow, QWidget* parent = nullptr);
    ~kl_prn_03_2() override;

    // Opens the dialog modally over the memo-price window.
    static void Open(QPointer<kl_03> memoWindow);

    void Disp();
    // One print run: nPrintKbn 0 printer, 1 preview, 2 PDF to PdfOutputPath.
    void PRN_MAIN(int nPrintKbn);
    // Looks the memo-price window's municipality up in the title file.
    void load_kl_01();
    // Enables the options the chosen style can use.
    void Disp_Init();
    void Form_Unload();

    // The municipality of the last look-up (number 0: none) and the appraiser text
    // last handed to a report.
    const pricelist::TitleMunicipality& Municipality() const { return municipality_; }
    QString AppraiserText() const { return appraiserText_; }

    std::array<QCheckBox*, 3> Check2{};  // the site-page options of "その他"

protected:
    void printRun(int nPrintKbn) override { PRN_MAIN(nPrintKbn); }
    bool saidNothingTicked() override;

private:
    void buildLayout();
    int markedRows() const;

    QPointer<kl_03> memo_;
    pricelist::TitleMunicipality municipality_;
    QString appraiserText_;
};
