#pragma once
// The preview window "印刷イメージ": pages through the pages of a preview job,
// changes the zoom, and prints all pages or the page shown.

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace report {
class PreviewView;
}

class kl_Preview : public QDialog {
    Q_OBJECT
public:
    // Loads the window hidden (nothing happens when it is loaded already).
    static kl_Preview& Load();
    static kl_Preview* Loaded();
    static void Unload();
    // Modal: ends the loaded preview's pages, shows it with the page row reset and
    // unloads it once the user has closed it. Nothing when none is loaded.
    static void Open();

    // Fills the lists, writes the paper text, sets the zoom to 100 and shows the
    // window modally; returns when it is closed.
    void Disp();
    // Resets the page row after the last page was drawn.
    void Refresh_Botton();

    // Handlers (public so that the window can be driven without a mouse).
    void Command4_Click();  // first page
    void Command3_Click();  // previous page
    void Command2_Click();  // next page
    void Command1_Click();  // last page
    void cmbZoomMode_Click();
    void cmbZoom_Click();
    void CsCmdPrintAll_Click();
    void CsCmdPrintSingle_Click();

    QWidget* picTitle0 = nullptr;
    QPushButton* CsCmdPrintAll = nullptr;
    QPushButton* CsCmdPrintSingle = nullptr;
    QComboBox* cmbZoomMode = nullptr;
    QComboBox* cmbZoom = nullptr;
    QPushButton* cmdPageSetup = nullptr;
    QPushButton* cmdClose = nullptr;
    QWidget* Picture1 = nullptr;
    QToolButton* Command4 = nullptr;
    QToolButton* Command3 = nullptr;
    QToolButton* Command2 = nullptr;
    QToolButton* Command1 = nullptr;
    QLabel* lblPage = nullptr;
    QLabel* Label1_2 = nullptr;
    QLabel* lblMaxPage = nullptr;
    QLabel* LblPaperInfo = nullptr;
    report::PreviewView* VsP = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    // The constructor's steps.
    void BuildTopBar(QVBoxLayout* root);
    void BuildPageBar(QVBoxLayout* root);
    void ConnectControls();

    explicit kl_Preview(QWidget* parent = nullptr);
    void writePaperText();
    void showPage();
    template <typename F>
    void guarded(F&& f);
};
