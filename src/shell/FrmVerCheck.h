#pragma once
// The notice of a newer program version ("最新バージョン情報"): the maker's text,
// a check box that silences the notice at start-up, and the buttons to the maker's
// home page, to the download page, and to close.

#include <QDialog>

#include <functional>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

class FrmVerCheck : public QDialog {
    Q_OBJECT
public:
    // Modes: 0 start-up notice of a newer version, 1 the user's check found a newer
    // one, 9 the user's check found none.
    explicit FrmVerCheck(int mode, QWidget* parent = nullptr);

    // Shows the notice modally; -1 go on, 0 the user chose the download (the
    // download page has been opened then).
    static int Disp(int mode);

    // Tests: called with the prepared window in place of the modal loop; the hook
    // ends it through Cmd_Click. A window the hook leaves open is closed as by "閉じる".
    static void SetShowHook(std::function<void(FrmVerCheck&)> hook);

    // Buttons 0 home page, 1 close, 2 download.
    void Cmd_Click(int index);

    int NoticeMode() const { return noticeMode_; }
    int NoticeResult() const { return noticeResult_; }
    // The text as shown (line breaks as "\n").
    QString NoticeText() const;
    bool SuppressAtStartUp() const;
    void SetSuppressAtStartUp(bool on);
    bool DownloadEnabled() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void PrepareNotice();
    int IsPrefectureVersionNewer() const;
    void Unload();

    int noticeMode_;
    int noticeResult_ = -1;
    bool unloaded_ = false;
    QPlainTextEdit* imTxt_;
    QCheckBox* Chk_;
    QPushButton* Cmd_[3];
};
