#pragma once
// The program's main window. It hosts one work window at a time (the data-file
// list, the main menu, a work window), hands the command line to the data-file
// list, starts the update check, keeps its place in WindowPos.ini, and owns the end
// of the program: closing it asks the exit question and unloads every window.

#include "kit/work_windows.h"

#include <QMainWindow>
#include <QPointer>

#include <vector>

class QStackedWidget;

class MDI : public QMainWindow, public app::MainFrame {
    Q_OBJECT
public:
    explicit MDI(QWidget* parent = nullptr);
    ~MDI() override;

    // The frame of the running program; nullptr when none is open.
    static MDI* instance();

    // Stores the maximise request, opens the data-file list on the command line's
    // number, shows the frame and starts the start-up update check.
    void Disp(bool bWindowMax);

    // Reads the command line's first word and opens the data-file list (the window
    // registered as "kl_file", with the number) on it.
    void OpenFileListFromCommandLine();

    // The data-file number the command line names: its first space-separated word
    // read as a number and rounded (a half to the even neighbour); 0 when there is
    // none, it is not a number, or it is beyond the range of whole numbers.
    static int DataFileNumberFromCommandLine(const QString& commandLine);

    // The command line as one text (the program's arguments joined by blanks);
    // tests set it.
    static QString CommandLine();
    static void SetCommandLine(const QString& commandLine);

    // Whether closing asks "カルネアンを終了しても良いですか？"; true whenever the frame loads.
    bool DispCloseMsg() const { return dispCloseMsg_; }
    void SetDispCloseMsg(bool ask) { dispCloseMsg_ = ask; }

    // The exit question; Cancel becomes -1 when the user says No.
    void owari(qint16& Cancel, qint16 UnloadMode);

    // Puts a window into the frame in front of the others; it leaves the frame when
    // it is destroyed, and the window below comes to the front again.
    void Host(QWidget* window) override;
    QWidget* CurrentWindow() const;
    // A frame that is neither maximised nor minimised grows (within its screen) so that
    // the hosted window gets the size it asks for (its size hint).
    void GrowToHold(QWidget* window);
    // Loaded windows, first loaded first.
    std::vector<QWidget*> Windows() const;

    // Whether the frame was closed and the program is ending.
    bool Ended() const override { return ended_; }
    // Raises and activates the frame.
    void BringForward() override;

    // The desktop's session is ending: the program ends as closing the frame does
    // (the exit question, every window unloaded). False when the user stays or a
    // window would not go, which calls the session's end off; so does a dialog or box
    // still open (brought to the front). mayAsk: the session lets the program ask the
    // user; without it nothing is done.
    bool EndForSession(bool mayAsk);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // A hosted window that needs more room than the frame has makes the frame grow to
    // the right and down from where it stands; the frame then moves back inside the
    // available area of its screen, and a frame larger than that area, title bar
    // included, is made smaller (as far as the hosted window allows). A maximised or
    // minimised frame is left as it is.
    void KeepOnScreen();
    void LoadPlace();
    // Closes every window beside the frame and every hosted window, the latest first,
    // while Ended() answers true. A window that will not close stops the rest, comes to
    // the front and calls the end off (Ended() false again); false then.
    bool UnloadWindows();
    void SavePlace();

    QStackedWidget* stack_;
    std::vector<QPointer<QWidget>> windows_;
    bool maximise_ = false;
    bool dispCloseMsg_ = true;
    bool loaded_ = false;
    bool ended_ = false;
};
