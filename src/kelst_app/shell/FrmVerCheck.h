#pragma once
// The notice of a newer program version ("最新バージョン情報"): the maker's text,
// a check box that silences the notice at start-up, and the buttons to the maker's
// home page, to the download page, and to close.

#include "common/dialog_kit.h"

#include <QDialog>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

class FrmVerCheck : public QDialog {
    Q_OBJECT
public:
    // Modes: 0 start-up notice of a newer version, 1 the user's check found a newer
    // one, 9 the user's check found none.
    explicit FrmVerCheck(int mode, QWidget* parent = nullptr);

    // Modal: shows the notice; -1 go on, 0 the user chose the download (the
    // download page has been opened then). Only the buttons end it; a notice still
    // open when the modal show returns is closed as by "閉じる".
    static int Open(int mode);

    // Buttons 0 home page, 1 close, 2 download.
    void Cmd_Click(int index);

    int NoticeMode() const { return noticeMode_; }
    int NoticeResult() const { return kit_.Result(); }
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
    app::DialogKit kit_;
    QPlainTextEdit* imTxt_;
    QCheckBox* Chk_;
    QPushButton* Cmd_[3];
};
