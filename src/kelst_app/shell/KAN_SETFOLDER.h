#pragma once
// The folder settings ("データフォルダ設定"): the six configured folders. Closing
// checks them; valid folders are written to SETFOLDER.Ini, put into force, and the
// start-up preparation runs again on them.

#include "common/dialog_kit.h"

#include <QDialog>

#include <array>

class QLineEdit;
class QPushButton;

class KAN_SETFOLDER : public QDialog {
    Q_OBJECT
public:
    static constexpr int kRows = 6;

    explicit KAN_SETFOLDER(QWidget* parent = nullptr);

    // Modal: the dialog over the parent; returns -1 once it has closed.
    static int Open(QWidget* parent = nullptr);

    // Fills the boxes, shows the dialog modally; -1 once it has closed.
    int Disp();

    // The default sub-folder name of rows 1-5; "" for any other row.
    static QString GetDefaultFolderName(int row);

    void LoadFolders();
    void ResetToDefaults();

    QString FolderText(int row) const;
    // As typed into the row's box (the root box rewrites rows 1-5).
    void SetFolderText(int row, const QString& text);

    // The browse button of a row.
    void cmdPath_Click(int row);
    // 0 "規定値に戻す", 3 "閉じる".
    void Command2_Click(int index);

    // The first empty row or case-insensitive duplicate is reported; true when valid.
    bool ValidateFolders();
    void SaveFolders();

    bool IsClosed() const { return kit_.Unloaded(); }

    // Escape closes as the close box does: through the check.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void RootChanged(const QString& text);

    std::array<QLineEdit*, kRows> ImText1_{};
    std::array<QPushButton*, kRows> cmdPath_{};
    app::DialogKit kit_;
};
