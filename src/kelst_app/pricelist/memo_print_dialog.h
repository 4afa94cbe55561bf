#pragma once
// What the two memo-price print dialogs "【メモ価格印刷】" share: the report styles and
// their options under the same control names, the price time point of the titles with
// its era pick list, the look-ups in the title file kl_01.MDB, the options kept per
// data file in a section named after the dialog, and the status line and meter of a
// print run.

#include "common/dialog_kit.h"
#include "pricelist/price_list_pages.h"

#include <QDialog>

#include <array>
#include <initializer_list>
#include <optional>
#include <utility>

class QBoxLayout;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QRadioButton;
class QToolBar;

namespace grid {
class SpreadGrid;
}
namespace controls {
class NumberField;
class TextField;
}  // namespace controls
namespace kl_mst {
class CodeField;
}

namespace pricelist {

// A municipality as the title file lists it (サブテーブル１), with the title record's
// appraiser. A later row of the same number replaces an earlier one; number 0 when no
// row holds it.
struct TitleMunicipality {
    bool titleRecord = false;  // the title record (頁番号 1) was found
    QString titleAppraiser;    // its 担当不動産鑑定士, right-trimmed
    double number = 0;
    QString name;
    double subNumber = 0;
    QString subName;
    int appraiserCount = 0;  // the municipality's evaluators that are named
    QString appraisers;      // their names joined (JoinAppraiserNames)
};
TitleMunicipality LookUpTitleMunicipality(const QString& titleFile, double municipalityNumber);

// The organisation name of the 沢見県 styles when none is typed.
QString DefaultOrganisationName();

struct MunicipalityReportCall;

class MemoPrintDialog : public QDialog {
    Q_OBJECT
public:
    ~MemoPrintDialog() override;

    // The tool bar's commands: 戻る, 印刷設定, 印刷, プレビュー, PDF出力.
    virtual void HandleToolbarCommand(const QString& toolId);

    // The default price time point: 1 January of the year before the title record's.
    void KL_01_get();
    // The representative appraiser of the subcommittee; "" when none.
    QString daihyou_get(double bun_no, const QString& bun_name);
    // The code master of the era pick list for number field index ("" for others).
    void mst_name(int index);
    // The name field that receives the name of number field Num_No (none for 1).
    static std::optional<int> KL_ListInNo(int Num_No);

    // The report style of Option1: index + 1; 0 when none is chosen.
    int ReportStyle() const;
    int OutputPart() const;
    // The remarks column of the correction-rate list: Option8 index (0 none, 1 prices,
    // 2 remarks).
    int RateRemarks() const;
    // The list options as the dialog's controls give them (header texts left empty).
    PriceListOptions Options() const;

    QToolBar* SSActiveToolBars1 = nullptr;
    grid::SpreadGrid* vaSpread2 = nullptr;
    std::array<QRadioButton*, 16> Option1{};
    std::array<QRadioButton*, 3> Option2{};
    std::array<QRadioButton*, 2> Option3{};
    std::array<QRadioButton*, 2> Option4{};
    std::array<QRadioButton*, 3> Option5{};
    std::array<QRadioButton*, 2> Option6{};
    std::array<QRadioButton*, 3> Option7{};
    std::array<QRadioButton*, 3> Option8{};
    std::array<QCheckBox*, 9> Check1{};  // 0–2 (extraction, one dialog only), 6–8
    QCheckBox* Check3 = nullptr;
    QCheckBox* Check6 = nullptr;
    std::array<QCheckBox*, 1> Check9{};
    std::array<controls::TextField*, 5> ImText1{};  // 0, 2, 3, 4 are used
    std::array<controls::NumberField*, 2> ImNumber1{};
    QListWidget* List1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QProgressBar* CSMeter1 = nullptr;

protected:
    // name: the dialog's name, the section of its options and the key of its paper.
    MemoPrintDialog(const QString& name, QWidget* parent);

    // Building blocks of the layouts; every control gets its name.
    // The dialog's layout with the tool bar on top (with "エクセル出力" for the export).
    QBoxLayout* startLayout(bool withExport);
    void makeStyleButton(int index, QWidget* parent);
    QCheckBox* makeCheck(const QString& caption, const QString& name, QWidget* parent);
    static QGroupBox* makeFrame(const QString& caption, const char* name, QWidget* parent);
    QGroupBox* makePartFrame(const QString& caption, QWidget* parent);
    // The row "価格時点" [code][era][year] "年１月１日", and the era pick list List1.
    void addTimePoint(QBoxLayout* into, QWidget* parent);
    QGroupBox* makeTitleFrame(QWidget* parent);
    QGroupBox* makeStyle2TitleFrame(QWidget* parent);
    QGroupBox* makeStyle2AppraiserFrame(QWidget* parent);
    QGroupBox* makeUseClassFrame(QWidget* parent);
    QGroupBox* makeShapeRatioFrame(QWidget* parent);
    QGroupBox* makeRateRemarksFrame(QWidget* parent);
    // The frame "整理番号"; the caller may add to its layout.
    QGroupBox* makeSerialFrame(QWidget* parent);
    // The frame "その他": Check1(8), the hidden Check1(7) and the three site-page
    // options, made into others (the dialogs keep them under different names).
    QGroupBox* makeOtherFrame(const char* othersName, std::array<QCheckBox*, 3>& others, QWidget* parent);
    controls::TextField* makeOrganisationField(QWidget* parent);
    void addStatusLine(QBoxLayout* into);
    void makeWorkGrid(QWidget* parent);
    void centre();
    // One print run of the dialog (0 printer, 1 preview, 2 PDF to PdfOutputPath).
    virtual void printRun(int nPrintKbn) = 0;
    // Says, beeping, that nothing is ticked to print, when nothing is: the PDF command
    // asks it before the file.
    virtual bool saidNothingTicked() = 0;

    // Closing keeps the price time point: not while its era code is one the era master
    // does not hold or stands beside another name; the box says so and the dialog stays.
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

    QString dataIni() const;
    QString layoutIni() const;
    QString titleFile() const;
    // The price time point into the data file's Kelst.ini.
    void writeTitleSettings();
    // The options both dialogs keep, from and into the section of the dialog.
    void restoreSharedOptions();
    void saveSharedOptions();
    QString readOption(const QString& key) const;
    void writeOption(const QString& key, int value);
    void restoreCheck(QCheckBox* box, const QString& key);
    static QString indexedKey(const char* base, int index);

    // Both files a municipality's list needs; a missing one is named to the user.
    bool municipalityFilesExist(double number, const QString& name);
    void showPrinting(const QString& name, const QString& subName);
    // The end of a run is announced only when something was printed.
    void endRun(int pagesOut);
    // The same for a run that knows whether a job of its own failed (JobFailed tells
    // of the last job begun, which may be an earlier run's).
    void endRun(int pagesOut, bool jobFailed);
    // A municipality handed to a report of another subsystem, with this dialog's work
    // grid, meter and options.
    MunicipalityReportCall reportCall(int style, double number, const QString& name, int part, int nPrintKbn);

    const std::array<QCheckBox*, 3>* siteOptions_ = nullptr;  // the three "その他" options
    app::DialogKit kit_;

private:
    void numberGotFocus(int index);
    void numberKeyDown(int index, int& keyCode);
    void listClicked();

    QString codePath_;
    int listOwner_ = -1;
    // The era code and its name: the price time point of the titles.
    kl_mst::CodeField* era_ = nullptr;
};

}  // namespace pricelist
