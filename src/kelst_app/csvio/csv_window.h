#pragma once
// What the CSV import and export windows share: the prefecture and municipality
// code fields with their floating pick list, the options "市区町村を指定" and its
// partner, the template list "設定リスト" with its delete, save, copy-out and copy-in
// buttons, the heading check box, the prefecture read from the title record, the
// window's settings in the data file's Kelst.ini and the toolbar's 戻る.
//
// A window supplies its template kind, the values its grid saves, how a template's
// lines go into its grid, and its own controls.

#include "csvio/csv_templates.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

class ClaSpread;
class QCheckBox;
class QCloseEvent;
class QGridLayout;
class QHBoxLayout;
class QComboBox;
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

namespace csvio {

class CsvWindow : public QWidget {
    Q_OBJECT
public:
    CsvWindow(const QString& name, const QString& caption, TemplateKind kind, QWidget* parent = nullptr);
    ~CsvWindow() override;

    // Prepares the window (Initialise), shows it, and closes it again at once when the
    // data file has no title database.
    void Disp();

    // True when kl_01.MDB is in the open data file's folder.
    bool TitleDatabaseExists() const;
    // The code master of index 0 (prefectures), 1 (municipalities) or 10 (appraisers)
    // of the prefecture ImNumber1(0) shows; any other index empties the path.
    void SetCodeMasterPath(int index);
    QString CodeMasterPath() const { return codeMasterPath_; }

    // The template list, with name selected (which loads it) when it is listed.
    void FillTemplateList(const QString& selectName);
    // Loads the template the combo names (asking first when another is loaded).
    void LoadTemplate();
    // mode 1 deletes, 2 saves; autoSave names the window's own template.
    void SaveOrDeleteTemplate(int mode, bool autoSave);
    // 3 copies the template out to a folder, 8 copies a file in.
    void CopyTemplateFile(int index);
    QString LoadedTemplateName() const { return loadedTemplate_; }

    // The prefecture of the title record into ImNumber1(0), and its name from the
    // prefecture master into ImText1(0) (the title's own where there is no master).
    void LoadTitlePrefecture();

    void ImNumber1_GotFocus(int index);
    // Page keys move the list's choice; Enter takes the code typed (an unknown one is
    // said) and moves on.
    void ImNumber1_KeyDown(int index, int keyCode);
    void List1_Click(int position);
    // The code field of ImNumber1(index): 0 the prefecture (code_002), 1 the
    // municipality (code_3pp of the prefecture shown, asked for the code the run reads).
    kl_mst::CodeField* CodeFieldOf(int index) const { return codeFields_[static_cast<std::size_t>(index)]; }
    void FocusNextField(int index);
    void HandleToolbarCommand(const QString& toolId);

    // ImNumber1(0) prefecture, (1) municipality; ImText1 their names.
    std::array<controls::NumberField*, 2> ImNumber1{};
    std::array<QLineEdit*, 2> ImText1{};
    std::array<QRadioButton*, 2> Opt{};
    std::array<QComboBox*, 1> Cbo{};
    std::array<QPushButton*, 9> Cmd{};  // 1 削除, 2 保存, 3 設定出力, 8 設定取込; the rest the window's
    std::array<QCheckBox*, 1> Chk{};
    // The two grids side by side: (0) left, (1) right; focus in either hides List1.
    std::array<grid::SpreadGrid*, 2> Spd{};
    QListWidget* List1 = nullptr;
    QToolBar* SSActiveToolBars1 = nullptr;

    // A step caption of the windows' numbered bands ("①取込元ﾌｧｲﾙ" …).
    static QLabel* StepLabel(const QString& text, QWidget* parent);
    // The floating code pick list "List1" (yellow on teal), hidden.
    static QListWidget* MakePickList(QWidget* parent);
    // A grid of locked text cells in whole-row selection, with these columns.
    struct GridColumn {
        const char16_t* head;
        double width;
        int length;
    };
    static void SetUpLockedGrid(ClaSpread& grid, std::initializer_list<GridColumn> columns, std::uint32_t textColour);
    // row 0 appends a row and gives its number back; any other row inserts there.
    static void AddRow(ClaSpread& grid, int& row);
    static QString GridText(const grid::SpreadGrid* grid, int col, int row);

protected:
    virtual void Initialise() = 0;
    // The municipality a number typed into ImNumber1(1) names, as the window's run
    // reads it: the number itself unless the window says otherwise.
    virtual double MunicipalityCode(double typed) const { return typed; }
    // The window's answer to a choice of Opt made by the settings.
    virtual void MunicipalityOptionChosen() {}
    // The values of the template's rows 1, 2 … as a save writes them.
    virtual QStringList TemplateValues() const = 0;
    // "Yes" to the question before another template is read.
    virtual void DiscardBeforeLoad() {}
    // The lines read from a template that holds any.
    virtual void ApplyTemplate(const std::vector<TemplateLine>& lines) = 0;

    // The settings file of the data file, Kelst.ini in its folder.
    QString DataIniPath() const;
    QString ReadSetting(const QString& key) const;
    void WriteSetting(const QString& key, const QString& value) const;
    // The closing steps both windows take: the place, the question for a named
    // template, IniName, the automatic template, TitleFlg, ShiIdx and ShiNo.
    // False when the user chose to go back to the window (nothing is kept then).
    bool SaveOnClose();
    // Whether the grid differs from what the named template holds (a template that
    // cannot be read holds nothing). The import asks to save a named template at its
    // close only then; the export asks whenever one is named.
    bool TemplateEdited(const QString& name) const;
    // The inputs emptied, then the folder or file field from the per-user value
    // pathKey, TitleFlg, the title's prefecture, ShiIdx and ShiNo with its name.
    void RestoreCommonSettings(QLineEdit* pathField, const QString& pathKey);
    // The template named by IniName, or the automatic one, selected (and so loaded).
    void SelectLastTemplate();

    // Rows of the layout: the path field with its browse button and the start
    // button; the prefecture and municipality fields with the options; the template
    // list with its buttons.
    QHBoxLayout* PathRow(QLineEdit* field, QPushButton* browse, QPushButton* start);
    QHBoxLayout* CodeRow(const QString& municipalityStep);
    QHBoxLayout* TemplateRow();
    QPushButton* MakeButton(int index, const QString& caption);
    // The window's layout: the toolbar on top, the numbered steps in the grid layout
    // it gives back, which fills the rest.
    QGridLayout* MakeBody();
    // The red reminder to save the template after a change ("Label1_0").
    QLabel* SaveTemplateNote();
    // Spd(0) and Spd(1), made and named; the window lays them out.
    void MakeGrids();

    // The close both windows share: nothing more after the first close; the steps of
    // SaveOnClose, then the window's own (ClosingSaved); a "back" keeps the window.
    void closeEvent(QCloseEvent* event) override;
    // What the window keeps and ends once its close goes ahead.
    virtual void ClosingSaved() = 0;

    bool eventFilter(QObject* watched, QEvent* event) override;
    // The master naming the codes of ImNumber1(index): code_002 for 0, the prefecture's
    // code_3pp for 1.
    QString MasterPathOf(int index) const;
    // Another prefecture taken: the municipality number is named by its master.
    void prefectureTaken();

    std::array<kl_mst::CodeField*, 2> codeFields_{};

    TemplateKind kind_;
    QString loadedTemplate_;
    int pickListField_ = -1;
    QString codeMasterPath_;
    bool fillingList_ = false;
    // The path field at the top: the window opens with the focus there, so the
    // prefecture field's pick list does not open before the user goes to it.
    QLineEdit* pathField_ = nullptr;
    bool closed_ = false;
};

}  // namespace csvio
