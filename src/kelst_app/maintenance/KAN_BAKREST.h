#pragma once
// The backup and restore window ("ﾊﾞｯｸｱｯﾌﾟと復元"): backs a data file up into a
// backup set on a chosen folder or medium, restores such a set into the data
// file's folder, or takes over a data file, the masters and the templates of the
// earlier edition's installation. One panel per mode; the runs share the state
// below.

#include <QDialog>

#include <array>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

class KAN_BAKREST : public QDialog {
    Q_OBJECT
public:
    explicit KAN_BAKREST(QWidget* parent = nullptr);
    ~KAN_BAKREST() override;

    // Opens the window modally for the data file of that number (the data-file
    // list's active row), in the mode and for the kind given; returns once it has
    // closed. What it restores into the list database the list reads again then.
    static void Open(const QString& szTemp, const QString& fName, int dataFileNumber);

    // Prepares the window for the mode ("バックアップ", "復 元", "移行ツール"), the
    // kind ("KL_FILE" …) and the data file, shows it modally and returns once it has
    // closed.
    void Disp(const QString& szTemp, const QString& fName, std::int32_t dataFileNumber);
    // The preparation of Disp, for the data file given, without showing the window.
    void Prepare(const QString& szTemp, const QString& fName, std::int32_t dataFileNumber);

    // Every activation: both medium fields take the last medium used.
    void Form_Activate();
    // The buttons by index (0 start backup, 2 start restore, 6 start migration, 4/5/8
    // browse, 1/3/7 cancel).
    void Command1_Click(int index);

    // The runs.
    void COPY_START();
    void RESTOR_START();
    void IKOU_START();

    // The earlier edition's data files into Combo1(1), from ImTxtPath.
    void ListOldDataFiles();
    // Copies every ordinary file of the source folder into the target folder; files
    // of the old database engine are converted into the system's own files.
    // Copies (and converts) the files of a folder of the old installation; the number
    // of files that did not arrive or could not be converted.
    int IKOU_Copy(const QString& source, const QString& target);
    // Writes the list row of the active row after a data-file migration.
    void zpfConvert();
    // Writes data-file list row `no` from that data file's title record, in the
    // database and in the list window's grid.
    void File_Put(std::int32_t no);
    // -1 when the folder holds anything (hidden entries aside), else 0.
    static std::int16_t CheckFileByPath(const QString& folder);
    // Puts the installed code_001.mdb in place of the code folder's.
    void ReinstallCodeTable001();

    // The earlier edition's folder when nothing is remembered.
    static QString DefaultOldSystemFolder();

    // State shared by the runs.
    QString BackupKind;
    std::int32_t DataFileNumber = 0;
    QString TargetFolder;
    QString ArchiveBaseName;
    QString RestoreSafetyFolder;
    QString MediumFolder;
    QString ArchiverCommand;
    QString ArchiverOutput;
    std::int32_t DiskCount = 0;

    // Controls.
    QFrame* SSPanel2 = nullptr;
    QLabel* Label3 = nullptr;
    std::array<QFrame*, 3> SSPanel3{};
    std::array<QLabel*, 3> lblRow{};
    std::array<QLabel*, 6> Label2{};
    std::array<QLineEdit*, 2> ImTxtDrive{};
    QLineEdit* ImTxtPath = nullptr;
    QCheckBox* KanDataCheck = nullptr;
    std::array<QCheckBox*, 4> KanMstCheck{};
    QComboBox* Combo1 = nullptr;
    std::array<QPushButton*, 9> Command1{};
    QLabel* LblMsg = nullptr;
    QProgressBar* CSMeter1 = nullptr;

    bool IsUnloaded() const { return unloaded_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The constructor's steps.
    void BuildBackupPanel();
    void BuildRestorePanel();
    void BuildMigrationPanel();

    void Form_Unload();
    void Browse(int fieldIndex);
    void SetStatus(const QString& text);
    void ShowPanel(int index);
    // The file copies of the backup run onto the destination, one medium per piece;
    // false when cancelled or given up.
    bool PieceCopyToMedia(const QString& pieceFolder, std::int32_t count, const QString& destination);

    bool unloaded_ = false;
    // The files no trash can take that the user, asked once at the start of a
    // backup run, agreed to delete for good: the run does not ask of them again.
    QStringList agreedForGood_;
    // Set when the activation went to a dialog or message box of this window: its
    // return is not a new activation, so a folder chosen there is not overwritten.
    bool awayInOwnDialog_ = false;
};
