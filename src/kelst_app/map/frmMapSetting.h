#pragma once
// The map settings dialog ("Map設定"): the font of the point labels, which items the
// labels of the standard sites show, and how many points the map shows at once. It
// is the only writer of ZeVedSetting.ini in the open data file's folder; the map
// window, the drawing run and the layer-file builder read that file through the
// static members below.
//
// Some settings have no visible control (the distance lines' font and colours, the
// label choices of transaction cases and published land prices, the price choice of
// the standard-site label, the distance): the dialog loads, keeps and writes them
// back all the same.

#include <QDialog>

#include <array>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace controls {
class NumberField;
}

// The font and colours of the labels (LabelSetting) or of the distance lines
// (LineSetting) as the map page takes them.
struct MapFontProperty {
    QString fontName;
    double fontSize = 12;  // points, four decimals at most
    std::int32_t bold = 0, italic = 0, strikethrough = 0, underline = 0;
    std::int32_t fontColor = 8388863;  // 0x00BBGGRR
    std::int32_t lineColor = 32768;    // LineSetting only
};

class frmMapSetting : public QDialog {
    Q_OBJECT
public:
    // The four fonts of both font lists, in their order.
    static const std::array<QString, 4>& FontNames();

    explicit frmMapSetting(QWidget* parent = nullptr);
    ~frmMapSetting() override;

    // The map window's settings command: the dialog, modally over the caller; false
    // when it was cancelled.
    static bool Open(QWidget* caller);

    // Shows the dialog modally; blnCancel tells afterwards whether it was cancelled.
    void Disp(QWidget* caller);
    // True only after "ｷｬﾝｾﾙ(&Q)"; false after OK, "登録して戻る" or the close box.
    bool blnCancel = false;

    // ---- the settings file, whether or not the dialog is shown ----

    // <DataFolder>/NNNN/ZeVedSetting.ini of the open data file.
    static QString SettingsFilePath();
    // LabelSetting with its defaults ("ＭＳ ゴシック", 12, bold -1, colour 8388863).
    static void GetLabelProperty(QString& strFontName, double& sinFontSize, std::int32_t& lngFontBold,
                                 std::int32_t& lngFontItalic, std::int32_t& lngFontStrikethru,
                                 std::int32_t& lngFontUnderline, std::int32_t& lngFontColor);
    // LineSetting (bold 0, colours 8388863 and 32768 by default); lngLabelColor
    // receives LineColor.
    static void GetLineProperty(QString& strFontName, double& sinFontSize, std::int32_t& lngFontBold,
                                std::int32_t& lngFontItalic, std::int32_t& lngFontStrikethru,
                                std::int32_t& lngFontUnderline, std::int32_t& lngFontColor,
                                std::int32_t& lngLabelColor);
    static MapFontProperty LabelProperty();
    static MapFontProperty LineProperty();
    // TORI_COUNT as its number (missing or empty: 0), and the points per page it
    // gives (30 below 1).
    static double PointCountSetting();
    static int PointsPerPage();

    // ---- the dialog's operations ----

    void LoadSettings();
    void SaveSettings();
    // Asks, then puts the standard fonts and colours into the controls (nothing is
    // written until the dialog is confirmed).
    void RestoreStandardSettings();
    // The colour dialog for one of the three colour boxes.
    void PickBoxColor(QLabel* box);

    // The colour a box shows (0x00BBGGRR) and setting it.
    static std::int32_t BoxColor(const QLabel* box);
    static void SetBoxColor(QLabel* box, std::int32_t color);

    // ---- controls ----

    QComboBox* cmbLabelName = nullptr;
    controls::NumberField* imnLabelSize = nullptr;
    QCheckBox* sscLabelL = nullptr;
    QLabel* picLabelColor = nullptr;
    // Never shown: the distance lines.
    QComboBox* cmbTName = nullptr;
    controls::NumberField* imnTSize = nullptr;
    QCheckBox* sscTL = nullptr;
    QLabel* picTColor = nullptr;
    QLabel* picTLColor = nullptr;
    controls::NumberField* imnKyouri = nullptr;  // TORI_KYOURI, never shown
    controls::NumberField* imnCount = nullptr;   // TORI_COUNT
    // 対象地のラベル: NO, MEMO_A, _B, _C, _D, _AB, _CD.
    std::array<QCheckBox*, 7> chkTaisyou{};
    QCheckBox* chkToriNo = nullptr;   // never shown
    QCheckBox* chkKoukiNo = nullptr;  // never shown
    // Options 1–12 (index = the option's number; 0 unused): 1–5 TAISYOU_VISIBLE_KAKAKU,
    // 6–9 TORI_VISIBLE_KAKAKU, 10–12 KOUKI_VISIBLE_KAKAKU; never shown.
    std::array<QRadioButton*, 13> optKakaku{};
    QPushButton* cmdRestore = nullptr;  // "[ 標準設定に戻す ]"
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One font row of the dialog: font, size, colour and bold of a section.
    struct FontRow {
        const QString& section;
        QComboBox* name;
        controls::NumberField* size;
        QLabel* colour;
        QCheckBox* bold;
        std::int32_t standardColor;  // the colour "標準設定に戻す" puts back
    };
    std::array<FontRow, 2> fontRows() const;
    void build();
    bool busy_ = false;
};
