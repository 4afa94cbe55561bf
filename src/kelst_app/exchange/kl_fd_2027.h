#pragma once
// The data-exchange window ("データ授受　【2027形式】"): the data file's municipalities
// with a tick each, the kinds of data, all data or one appraiser's, the layout and
// the place; its buttons start the export and import runs to and from a folder or
// the mail bundle on the desktop. Kinds this version cannot exchange are shown
// disabled. Closing keeps the place, the data choice and the ticks and shows the
// main menu again.

#include "exchange/exchange_context.h"
#include "platform/ui/focus_entry.h"

#include <QElapsedTimer>
#include <QWidget>

#include <array>
#include <cstdint>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolBar;
class QVBoxLayout;

namespace grid {
class SpreadGrid;
}
namespace kl_mst {
class CodeField;
}

class kl_fd_2027 : public QWidget, public exchange::View {
    Q_OBJECT
public:
    explicit kl_fd_2027(QWidget* parent = nullptr);
    ~kl_fd_2027() override;

    // Loads the window into the main frame and fills it.
    static kl_fd_2027* Open();

    void Disp();
    void load_kl_01();
    void mst_name(int index);
    void COPY_START(bool bMail);
    void rest_start(bool bMail);
    QString GetFieldSeparator() const;
    void HandleToolbarCommand(const QString& toolId);

    void CSCmdBtn1_Click(int index);
    void Option1_Click(int index);
    void Opt_Click(int index);
    void ImNumber1_GotFocus(int index);
    void ImNumber1_KeyDown(int index, int keyCode);
    void List1_Click(int row);
    // The code field of ImNumber1(index): 0 the prefecture, 1 the appraiser.
    kl_mst::CodeField* CodeFieldOf(int index) const { return codeFields_[static_cast<std::size_t>(index)]; }
    // The mouse released over the grid with the given keyboard state (1 = Shift).
    void vaSpread1_MouseUp(int shift);

    // What the runs read from the controls.
    exchange::Choices Choices() const;
    int MunicipalityCount() const { return municipalityCount_; }
    QString FilePath() const { return filePath_; }
    bool Running() const { return running_; }

    // exchange::View
    void SetStatus(const QString& text) override;
    void SetMeterRange(int maximum) override;
    void SetMeterPosition(int position) override;
    void Untick(int row) override;
    void BrowseForPlace() override;
    void SetForm(exchange::old_layout::Edition form) override;

    grid::SpreadGrid* vaSpread1 = nullptr;
    std::array<QCheckBox*, exchange::kKindCount> Check1{};
    std::array<QPushButton*, 9> CSCmdBtn1{};
    std::array<QRadioButton*, 2> Option1{};
    std::array<QSpinBox*, 2> ImNumber1{};
    std::array<QLineEdit*, 2> ImText1{};
    QListWidget* List1 = nullptr;
    std::array<QRadioButton*, 2> Opt{};
    QLineEdit* FD_Path = nullptr;
    QLineEdit* Text1 = nullptr;
    QProgressBar* CSMeter1 = nullptr;
    QToolBar* SSActiveToolBars1 = nullptr;

protected:
    // legacy: the earlier window of the previous comma layout ("データ授受", settings
    // under kl_fd), whose "形式" chooses the record form "H27" or "H24".
    kl_fd_2027(bool legacy, QWidget* parent);
    void closeEvent(class QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The constructor's steps.
    void BuildMunicipalityPane(QHBoxLayout* body);
    void BuildKindBoxes(QVBoxLayout* right);
    void BuildFileBoxes(QVBoxLayout* right);
    void BuildStatusLines(QVBoxLayout* layout);

    QString WindowName() const;
    void PaintOptionColours();
    void EnableCommands();
    void Refresh(bool force);
    template <class Run>
    void StartRun(Run run);
    // Another prefecture taken: the appraiser beside it is named by its master.
    void prefectureTaken();

    bool legacy_ = false;
    QString filePath_;
    std::int16_t pickListMode_ = -1;
    ui::FocusEntry focusEntry_;  // the code fields' got-focus runs once per entry
    int municipalityCount_ = 0;
    int previousRow_ = 0;
    int currentRow_ = 0;
    std::array<kl_mst::CodeField*, 2> codeFields_{};
    // A code taken by the Enter being handled.
    bool takenByThisKey_ = false;
    bool running_ = false;
    bool closed_ = false;
    QElapsedTimer sincePaint_;
};
