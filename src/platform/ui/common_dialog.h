#pragma once
// The file dialog a window keeps as one of its controls: set Filter ("text|pattern"
// pairs joined by "|"), FilterIndex (from 1), FileName and CancelError, call
// ShowSave or ShowOpen, read FileName. With CancelError set, cancelling throws
// vb::Error 32755; otherwise FileName keeps what it held.
//
// In the scripted mode of the tests the answers are queued: a path or a cancel.

#include <QString>

#include <vector>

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

    // What the dialogs were asked, and answers for the scripted mode.
    struct Asked {
        bool save;
        QString fileName;
        QString filter;
    };
    static void scriptAnswer(const QString& path);
    static void scriptCancel();
    static void scriptReset();
    static const std::vector<Asked>& scriptAsked();

private:
    void show(bool save);
    QWidget* owner_;
};

constexpr long kCancelError = 32755;

}  // namespace ui
