#pragma once
// The map-information export window ("ZeVed情報出力"): maps the columns of any CSV
// file onto the 63 items of the map-information file through named column templates
// (CsvTemplate/ZeVed), and writes the file. It opens from the data-file list and
// stays beside it; it reads no data file, only the source, its templates and the
// code masters.

#include "grid/ClaSpread.h"
#include "masters/code_pair.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QToolBar;

namespace controls {
class NumberField;
}

namespace grid {
class SpreadGrid;
}

namespace kl_mst {
class CodeField;
}

class FrmMapExp : public QWidget {
    Q_OBJECT
public:
    explicit FrmMapExp(QWidget* parent = nullptr);
    ~FrmMapExp() override;

    // Opens the window beside the data-file list.
    static void Open();
    // Prepares the window (InitWindow) and shows it.
    void Disp();

    void InitWindow();
    void RestoreSettings();
    void SaveSettings();
    void ResizeGrids();

    // ImNumber1(index)'s code master: 2 eras, 0 prefectures, 1 and 4 the appraisers of
    // the prefecture ImNumber1(0) shows; "" for any other index.
    void SetCodeMasterPath(int index);
    QString PickListMasterPath() const { return pickListMasterPath_; }
    int PickListFieldIndex() const { return pickListField_; }

    // ---- grids and templates ----
    void SetUpGrids();
    void FillItemCatalogue();
    // row 0 appends a row and gives its number back; any other row inserts there.
    void AddSourceRow(int& row);
    void AddDestinationRow(int& row);
    void ReadSourceHeader();
    void LoadTemplateList(const QString& selectName);
    void LoadTemplate();
    // mode 1 deletes, 2 saves; automatic works on "相続データ出力直前内容".
    void SaveOrDeleteTemplate(int mode, bool automatic);
    // 3 "設定出力" copies the template out, 8 "設定取込" copies a file in.
    void CopyTemplate(int index);
    // all: every row; otherwise the destination grid's active row.
    void ClearSourceColumns(bool all);
    void AssignSourceColumn();
    QString LoadedTemplateName() const { return loadedTemplateName_; }
    // Shows row 62 while the appraiser name comes from the CSV, hides it otherwise.
    void ShowAppraiserNameItem();

    // ---- file name and run ----
    // The file name into lblZeVedName; false (and "(ファイル名)") when incomplete.
    bool BuildOutputFileName();
    // The first shown required row without a source column; 0 when none.
    int FirstMissingRequiredItem();
    void RunOutput();

    // ---- fields and pick list ----
    void BrowseSourceFile();
    void BrowseOutputFolder();
    void ImNumber1_GotFocus(int index);
    void ImNumber1_KeyDown(int index, int keyCode);
    void ImNumber1_KeyPress(int index);
    // The code field of ImNumber1(index) (0 prefecture, 1 creator, 2 era, 4 appraiser;
    // nullptr for the era year): a code typed is named by its master when left, one the
    // master does not hold is said and holds every command of the window.
    kl_mst::CodeField* CodeFieldOf(int index) const { return codeFields_[static_cast<std::size_t>(index)]; }
    // A new prefecture names the creator and the appraiser again from its own appraiser
    // master; a code that master does not hold is said.
    void NamePrefectureAppraisers();
    void List1_Click(int position);
    // The Enter-key order of the window's fields.
    void MoveFocusNext(QWidget* from);
    void HandleToolbarCommand(const QString& toolId);

    // imTxt(0) output folder, (1) source file.
    std::array<QLineEdit*, 2> imTxt{};
    // ImNumber1 / ImText1: (2) era code and name, (3) era year (no name), (0)
    // prefecture, (1) creator, (4) appraiser of the filter.
    std::array<controls::NumberField*, 5> ImNumber1{};
    std::array<QLineEdit*, 5> ImText1{};
    std::array<QRadioButton*, 2> Opt_Taisho{};
    std::array<QRadioButton*, 2> Opt_Hyokain{};
    std::array<QFrame*, 2> SSFrame1{};
    std::array<QComboBox*, 1> Cbo{};
    std::array<QPushButton*, 10> Cmd{};
    std::array<QPushButton*, 4> CsCmd{};
    std::array<QCheckBox*, 1> Chk{};
    std::array<grid::SpreadGrid*, 2> Spd{};
    QLabel* lblZeVedName = nullptr;
    QListWidget* List1 = nullptr;
    QToolBar* SSActiveToolBars1 = nullptr;
    ClaSpread SourceGrid;  // Spd(0)
    ClaSpread ItemGrid;    // Spd(1)

protected:
    void closeEvent(class QCloseEvent* event) override;
    void resizeEvent(class QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The code master naming the codes of ImNumber1(index); "" for the era year.
    QString MasterPathOf(int index) const;
    static kl_mst::CodeKind KindOf(int index);
    QString SettingsFile() const;
    QString ReadSetting(const QString& key) const;
    void WriteSetting(const QString& key, const QString& value) const;
    QStringList MappingValues() const;
    QString CellText(int grid, int col, int row) const;
    void BuildLayout();

    QString loadedTemplateName_;
    std::array<kl_mst::CodeField*, 5> codeFields_{};
    int pickListField_ = -1;
    QString pickListMasterPath_;
    bool fillingList_ = false;
    // The source path was typed into since it was last read.
    bool sourceTyped_ = false;
    bool closed_ = false;
};
