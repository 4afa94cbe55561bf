#pragma once
// The main menu ("メインメニュー") of an open data file: three tabs of buttons that
// start the work windows one at a time, a menu bar and a tool bar. Loading reads
// the title record and publishes its prefecture; a data file without a prefecture
// code goes straight to the title record. "戻る" deletes the data file's work files
// and shows the data-file list again.

#include <QWidget>

#include <array>
#include <cstdint>
#include <map>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QStatusBar;
class QFrame;

namespace kelst {

// -1 when the title record holds a price year; otherwise 0 after telling the user
// what is missing. Sets TitleYear, TitleYearText and TitleAppraiserNo.
std::int16_t CheckTitleEntered();

}  // namespace kelst

class kl_main : public QWidget {
    Q_OBJECT
public:
    // Buttons 0-19 (17: the earlier exchange window).
    static constexpr int kButtons = 21;

    explicit kl_main(QWidget* parent = nullptr);
    ~kl_main() override;

    static kl_main* Loaded();
    // Hosted in the main frame: brings the loaded menu forward, or loads a fresh one,
    // which reads the title record and lays itself out on its first activation.
    static void Open();

    void Disp();
    // Reads the open data file's title into the state and the title lines; false when
    // the title file is there and could not be read (the fault was said).
    bool KENNO_GET();
    std::int16_t fMapUrlDisp(const QString& url);

    void Form_Activate();
    void ssCmdMenu_Click(int index);
    void SSCommand1_Click(int index);
    void HandleToolbarCommand(const QString& toolId);

    // The window a button starts ("" for none).
    static QString ButtonWindow(int index);

    int CurrentTab() const { return currentTab_; }
    QString TitleLine(int index) const;
    QPushButton* Button(int index) const;
    QAction* Tool(const QString& toolId) const;
    std::int16_t HandingOver() const { return handingOver_; }
    std::int16_t MenuReady() const { return menuReady_; }

    // The menu's own size: every button of its body shown, without scroll bars.
    QSize sizeHint() const override;

protected:
    void closeEvent(class QCloseEvent* event) override;
    void resizeEvent(class QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildToolbars();
    void BuildPages();
    void SetUpMenu();
    void ArrangeControls();
    void Form_Unload();
    void ShowWebMapLogin();
    void OpenWebMapService();
    void StartButtonWindow(int index);
    void Unload();

    std::array<QLabel*, 2> SSPTitle{};
    std::array<QPushButton*, 3> ssCmdMenu{};
    std::array<QFrame*, 3> SSPanel1{};
    std::array<QPushButton*, kButtons> SSCommand1{};
    QFrame* SSPanelTop = nullptr;
    QFrame* SSPanelLeft = nullptr;
    QFrame* SSPanelBody = nullptr;
    QScrollArea* SSScroll1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QMenu* popupTakakoshi_ = nullptr;
    QMenu* popupPrefecture_ = nullptr;
    std::int16_t handingOver_ = 0;
    std::int16_t menuReady_ = 0;
    int currentTab_ = 0;
    bool unloaded_ = false;
    QString titlePath_;
};
