#pragma once
// The file dialog a window keeps as one of its controls: set Filter ("text|pattern"
// pairs joined by "|"), FilterIndex (from 1), FileName and CancelError, call
// ShowSave or ShowOpen, read FileName. With CancelError set, cancelling throws
// vb::Error 32755; otherwise FileName keeps what it held.
//
// It shows its dialog through ShowFileDialog, so the tests script and read it like
// every other file dialog (ui::script::answerPath, cancelDialog, dialogs).

#include <QString>

class QWidget;

namespace ui {

class CommonDialog {
public:
    explicit CommonDialog(QWidget* owner = nullptr) : owner_(owner) {}

    QString Filter;
    int FilterIndex = 1;
    QString FileName;
    QString DialogTitle;
    bool CancelError = false;

    void ShowSave();
    void ShowOpen();

private:
    void show(bool save);
    QWidget* owner_;
};

constexpr long kCancelError = 32755;

}  // namespace ui
