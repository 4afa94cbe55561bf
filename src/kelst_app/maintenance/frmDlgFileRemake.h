#pragma once
// The database rebuild dialog: rebuilds every database file of the folders the
// user ticks (a data file's folder, the master, sentence-master and code folders,
// the application's Kihon folder), each with its sub-folders, and stamps each
// folder visited in its ZkSystem.ini.

#include <QDialog>

#include <array>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

class frmDlgFileRemake : public QDialog {
    Q_OBJECT
public:
    static constexpr int kKinds = 8;

    explicit frmDlgFileRemake(QWidget* parent = nullptr);
    ~frmDlgFileRemake() override;

    // Opens the dialog modally over the data-file list and unloads it afterwards;
    // the result code.
    static std::int32_t Open();

    // Fills the data-file list, ticks kind 0, shows the dialog modally and returns
    // the result code (1 after 開始, 2 after キャンセル or the close box).
    std::int32_t Disp();
    // The preparation of Disp, without showing the dialog.
    void PrepareDialog();
    void FillDataFileList();

    void Cmd_Click(int index);
    void RunRebuild();
    bool HasCheckedKind() const;
    QString GetKindFolder(int kind) const;
    // The files rebuilt by one kind's folder step.
    std::int32_t RebuildKind(int kind);
    // Rebuilds the folder and its sub-folders; the number of files rebuilt.
    std::int32_t RebuildFolderTree(int kind, const QString& folder);
    // The folder run on the hidden place field.
    void RebuildTypedFolder();

    static QString KindCaption(int kind);
    static QString StampKey(int kind);

    std::array<QCheckBox*, kKinds> Check1{};
    QComboBox* Combo1 = nullptr;
    QLabel* lblMsg = nullptr;
    QProgressBar* CSMeter1 = nullptr;
    std::array<QPushButton*, 3> Cmd{};
    QLineEdit* imTxt1 = nullptr;

    std::int32_t ResultCode() const { return result_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The one file step of the folder rebuild: -1 when rebuilt and compacted.
    int RebuildFile(int kind, const QString& folder, const QString& name);
    std::int32_t result_ = 0;
};
