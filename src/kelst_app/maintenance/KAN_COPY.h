#pragma once
// The data-file copy dialog ("データの複写"): every file of one data file's folder
// into another's, and the source's list row written under the destination number
// in the list database; the data-file list reads its rows again when it returns.

#include <QDialog>

#include <array>
#include <cstdint>

class QLabel;
class QPushButton;
class QSpinBox;

class KAN_COPY : public QDialog {
    Q_OBJECT
public:
    explicit KAN_COPY(QWidget* parent = nullptr);

    // Opens the dialog modally over the data-file list; returns once it has closed.
    static void Open(const QString& szKubun, int Old_row, int destination);

    // Sets the kind, the source and the destination, shows the dialog modally and
    // returns once it has closed.
    void Disp(const QString& szKubun, std::int32_t Old_row, std::int32_t destination);
    // The same without showing the dialog.
    void Prepare(const QString& szKubun, std::int32_t Old_row, std::int32_t destination);

    // 0 複写開始, 1 キャンセル.
    void Command1_Click(int index);
    // The copy itself.
    void Data_Copy_Kelst(std::int32_t iny, std::int32_t destination);
    // Compacts every database file of a folder.
    void RepairAndCompact(const QString& strpath);

    QLabel* Kubun = nullptr;
    std::array<QSpinBox*, 2> ImNumber1{};
    std::array<QPushButton*, 2> Command1{};
    QLabel* Label2_2 = nullptr;

    bool IsClosed() const { return closed_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool closed_ = false;
};
