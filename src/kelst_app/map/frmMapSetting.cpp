/*
 * Reads, edits and writes the map settings kept in an INI file beside the open data file. The
 * static readers go to the file each time and need no dialog, while the dialog carries the same
 * values in its controls between LoadSettings and SaveSettings. Two font sections run through one
 * shared reader and one table of rows (fontRows), so loading, saving and restoring treat them
 * alike. Settings without a visible place travel through hidden controls, and colours through a
 * property on the colour boxes. The busy_ flag is shared by the commands, the colour boxes and the
 * close box, and keeps one from starting inside another.
 */
#include "platform/outside_headers.h"

#include "map/frmMapSetting.h"

#include "common/data_file_folder.h"
#include "common/form_utilities.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "common/value_conversion.h"
#include "common/window_positions.h"
#include "kit/command_bars.h"
#include "kit/field_guard.h"
#include "platform/controls/number_field.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"
#include "platform/vb/conversion.h"
#include "platform/vb/error.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The section names. FontRow keeps a reference to kLabel or kLine, so these must stay objects that
// outlive every row; a temporary string in their place would leave the reference dangling.
const QString kLabel = QStringLiteral("LabelSetting");
const QString kLine = QStringLiteral("LineSetting");
const QString kTori = QStringLiteral("ToriJireiSetting");
const QString kTaisyou = QStringLiteral("TaisyouchiSetting");
const QString kKouki = QStringLiteral("KoukichiSetting");
const QString kGothic = QStringLiteral("ＭＳ ゴシック");
// The colours are packed as 0x00BBGGRR: 8388863 is 0x8000FF, that is red 255, green 0, blue 128.
constexpr std::int32_t kStandardLabelColor = 8388863;
// Used only when the standard settings are restored. A FontColor missing from the file falls back
// to kStandardLabelColor in both font sections.
constexpr std::int32_t kStandardLineTextColor = 16711680;
constexpr std::int32_t kStandardLineColor = 32768;

// The keys of the seven target-site boxes, in the order of chkTaisyou.
const char16_t* const kTaisyouKeys[7] = {
    u"TAISYOU_VISIBLE_NO",     u"TAISYOU_VISIBLE_MEMO_A",  u"TAISYOU_VISIBLE_MEMO_B", u"TAISYOU_VISIBLE_MEMO_C",
    u"TAISYOU_VISIBLE_MEMO_D", u"TAISYOU_VISIBLE_MEMO_AB", u"TAISYOU_VISIBLE_MEMO_CD"};
// Runs parallel to kTaisyouKeys: build pairs caption and key by index, so a change of order must
// be made in both arrays.
const char16_t* const kTaisyouCaptions[7] = {u"ポイント番号を表示する",
                                             u"A今回メモ標準価格を表示する",
                                             u"B前回メモ標準価格を表示する",
                                             u"C今回メモ鑑定価格を表示する",
                                             u"D前回メモ鑑定価格を表示する",
                                             u"Ａ／Ｂ(％)",
                                             u"Ｃ／Ｄ(％)"};
// The index is the number stored in the file for the chosen option, so entries cannot be moved
// without changing the meaning of saved files. Entry 0 is a filler because the options count from
// 1.
const char16_t* const kOptionCaptions[13] = {u"",
                                             u"メモ標準価格",
                                             u"メモ鑑定価格",
                                             u"標準価格",
                                             u"鑑定価格",
                                             u"表示しない",
                                             u"更地補正後価格",
                                             u"推定価格",
                                             u"地域格差後の査定価格",
                                             u"表示しない",
                                             u"発表価格",
                                             u"地域格差後の査定価格",
                                             u"表示しない"};

// The path is worked out anew on each call, so reads follow the data file that is open at that
// moment.
QString read(const QString& section, const QString& key)
{
    return ZkGlobal::ReadIniString(section, key, frmMapSetting::SettingsFilePath());
}
void write(const QString& section, const QString& key, const QString& value)
{
    ZkGlobal::WriteIniString(section, key, frmMapSetting::SettingsFilePath(), value);
}

// A text that parses as a number as a whole.
bool numeric(const QString& text, double* value)
{
    // On false the caller must not use *value: it may be untouched, or hold an infinite number.
    // The callers here test the result first and take their default otherwise.
    const vb::Variant v(text);
    if (vb::Trim(text).isEmpty() || !vb::IsNumeric(v)) return false;
    try {
        *value = vb::CDbl(v);
        return std::isfinite(*value);
    } catch (...) {
        return false;
    }
}

// Unlike numeric this reports no failure; a missing value comes out as 0. Callers that need a
// default therefore treat 0 itself as "not set".
double leadingNumber(const QString& text) { return DAV_EVI::NullToNumber(vb::Variant(text)).numberValue(); }

std::int32_t whole(double v)
{
    // The test is written as a negation so that NaN, for which both comparisons are false, also
    // ends in 0 instead of reaching the cast.
    if (!(v > -2147483648.0 && v < 2147483648.0)) return 0;
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return static_cast<std::int32_t>(vb::roundHalfEven(v));
}

// The seven keys every font section shares, read by their rules.
MapFontProperty readFont(const QString& section, std::int32_t missingBold, bool boldNeedsNumber)
{
    // The lineColor member keeps its struct default here; LineProperty fills it in afterwards.
    MapFontProperty p;
    p.fontName = read(section, QStringLiteral("FontName"));
    if (p.fontName.isEmpty()) p.fontName = kGothic;
    double v = 0;
    // Keeps four decimals: 10.123456 becomes 101235 after scaling and rounding, then 10.1235. A
    // text that is no number gives 12. The size is not limited here; the dialog's 8 to 20 is
    // applied in LoadSettings.
    p.fontSize = numeric(read(section, QStringLiteral("FontSize")), &v) ? std::round(v * 10000) / 10000 : 12;
    const QString bold = read(section, QStringLiteral("FontBold"));
    // missingBold counts only when boldNeedsNumber is set. With it, a missing or non-numeric
    // FontBold gives missingBold (-1 for the labels, so bold); without it, a missing value reads
    // as 0 and the text is not bold.
    if (boldNeedsNumber) p.bold = numeric(bold, &v) ? whole(v) : missingBold;
    else p.bold = whole(leadingNumber(bold));
    p.italic = whole(leadingNumber(read(section, QStringLiteral("FontItalic"))));
    p.strikethrough = whole(leadingNumber(read(section, QStringLiteral("FontStrikethrough"))));
    p.underline = whole(leadingNumber(read(section, QStringLiteral("FontUnderline"))));
    p.fontColor = numeric(read(section, QStringLiteral("FontColor")), &v) ? whole(v) : kStandardLabelColor;
    return p;
}

// Spreads the struct over the separate output parameters that both Get…Property functions offer;
// lineColor is left to the caller because only one of them has a place for it.
void unpackFont(const MapFontProperty& p, QString& name, double& size, std::int32_t& bold, std::int32_t& italic,
                std::int32_t& strikethrough, std::int32_t& underline, std::int32_t& color)
{
    name = p.fontName;
    size = p.fontSize;
    bold = p.bold;
    italic = p.italic;
    strikethrough = p.strikethrough;
    underline = p.underline;
    color = p.fontColor;
}

}  // namespace

const std::array<QString, 4>& frmMapSetting::FontNames()
{
    // Built once on first use, so the returned reference stays valid. The list must contain the
    // same text as kGothic, because restoring the standard settings looks that name up in the
    // combo boxes filled from here.
    static const std::array<QString, 4> names = {QStringLiteral("ＭＳ ゴシック"), QStringLiteral("ＭＳ Ｐゴシック"),
                                                 QStringLiteral("ＭＳ 明朝"), QStringLiteral("ＭＳ Ｐ明朝")};
    return names;
}

// ---------------------------------------------------------------- the settings file

QString frmMapSetting::SettingsFilePath()
{
    return ZkGlobal::AddTrailingBackslash(kelst::CurrentDataFileFolder()) + QStringLiteral("ZeVedSetting.ini");
}

MapFontProperty frmMapSetting::LabelProperty() { return readFont(kLabel, -1, true); }

MapFontProperty frmMapSetting::LineProperty()
{
    // Passes 0 and false, so that, unlike for the labels, a missing FontBold means not bold.
    MapFontProperty p = readFont(kLine, 0, false);
    double v = 0;
    p.lineColor = numeric(read(kLine, QStringLiteral("LineColor")), &v) ? whole(v) : kStandardLineColor;
    return p;
}

void frmMapSetting::GetLabelProperty(QString& strFontName, double& sinFontSize, std::int32_t& lngFontBold,
                                     std::int32_t& lngFontItalic, std::int32_t& lngFontStrikethru,
                                     std::int32_t& lngFontUnderline, std::int32_t& lngFontColor)
{
    unpackFont(LabelProperty(), strFontName, sinFontSize, lngFontBold, lngFontItalic, lngFontStrikethru,
               lngFontUnderline, lngFontColor);
}

void frmMapSetting::GetLineProperty(QString& strFontName, double& sinFontSize, std::int32_t& lngFontBold,
                                    std::int32_t& lngFontItalic, std::int32_t& lngFontStrikethru,
                                    std::int32_t& lngFontUnderline, std::int32_t& lngFontColor,
                                    std::int32_t& lngLabelColor)
{
    const MapFontProperty p = LineProperty();
    unpackFont(p, strFontName, sinFontSize, lngFontBold, lngFontItalic, lngFontStrikethru, lngFontUnderline,
               lngFontColor);
    lngLabelColor = p.lineColor;
}

double frmMapSetting::PointCountSetting() { return leadingNumber(read(kTori, QStringLiteral("TORI_COUNT"))); }

int frmMapSetting::PointsPerPage()
{
    const double n = PointCountSetting();
    // The file may hold a number that the dialog's field would not accept. Below 1 or above a
    // million gives 30, which also keeps the cast within int; otherwise the fraction is cut off,
    // so 45.9 gives 45.
    return n < 1 || n > 1e6 ? 30 : static_cast<int>(n);
}

// ---------------------------------------------------------------- the dialog

frmMapSetting::frmMapSetting(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMapSetting"));
    build();
    // Comes after build, because build ends by setting a default size that would otherwise
    // override what is restored here.
    MduWnd::RestoreFormPosition(this);
}

frmMapSetting::~frmMapSetting() = default;

void frmMapSetting::build()
{
    setWindowTitle(QStringLiteral("Map設定"));
    setFont(QFont(kGothic, 9));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // A command of the dialog is ignored while another one runs; ﾊﾞｰｼﾞｮﾝ情報 does nothing.
    auto whenIdle = [this](void (frmMapSetting::*command)()) {
        // busy_ is tested at the moment of the click, not when the connection is made. The test is
        // needed because a modal box opened by one command runs its own event loop, in which
        // further clicks can arrive.
        return [this, command] {
            if (!busy_) (this->*command)();
        };
    };
    // The menu entry and the toolbar button carry the same ID, so the single comparison in the
    // handler serves both. The other IDs match nothing there and have no effect.
    kelst::AddCommandBars(this,
                          {{u"ﾌｧｲﾙ(&F)", {{u"登録して戻る", u"ID_登録して戻る"}}, u"ID_ﾌｧｲﾙ"},
                           {u"編集(&E)", {}, u"ID_編集"},
                           {u"ﾍﾙﾌﾟ(&H)", {{u"ﾊﾞｰｼﾞｮﾝ情報", u"ID_ﾊﾞｰｼﾞｮﾝ情報"}}, u"ID_ﾍﾙﾌﾟ"}},
                          {{u"登録して戻る", u"ID_登録して戻る"}},
                          [save = whenIdle(&frmMapSetting::SaveSettings)](const QString& id) {
                              if (id == u"ID_登録して戻る") save();
                          },
                          {.layoutMenuBar = true, .menuBarName = u"Menu", .toolbarName = u"ssToolBars"});

    auto* title = new QWidget(this);
    title->setObjectName(QStringLiteral("SSPanelTitle"));
    title->setAutoFillBackground(true);
    // The selector with the object name confines the dark background to this panel; a bare
    // background rule would pass on to the label and the button inside it.
    title->setStyleSheet(QStringLiteral("#SSPanelTitle { background: #404040; }"));
    auto* titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(8, 4, 20, 4);
    auto* caption = new QLabel(QStringLiteral("マップ設定"), title);
    caption->setStyleSheet(QStringLiteral("color: #80ff80; font-weight: bold; font-size: 16pt;"));
    titleRow->addWidget(caption);
    titleRow->addStretch();
    cmdRestore = new QPushButton(QStringLiteral("[ 標準設定に戻す ]"), title);
    cmdRestore->setObjectName(QStringLiteral("SSPanelRestore"));
    cmdRestore->setFlat(true);
    cmdRestore->setStyleSheet(QStringLiteral("color: white;"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
    // this one while the user is typing in a field.
    cmdRestore->setAutoDefault(false);
    titleRow->addWidget(cmdRestore);
    layout->addWidget(title);
    connect(cmdRestore, &QPushButton::clicked, this, whenIdle(&frmMapSetting::RestoreStandardSettings));

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("SSScroll"));
    scroll->setWidgetResizable(true);
    auto* panel = new QWidget(scroll);
    panel->setObjectName(QStringLiteral("SSPanelSettings"));
    auto* panelLayout = new QVBoxLayout(panel);
    const QFont frameFont(kGothic, 11);
    // 11.25 points, as near as the platform's point sizes come.
    QFont captionFont(kGothic);
    captionFont.setPointSizeF(11.25);

    auto* labelFrame = new QGroupBox(QStringLiteral("ラベル"), panel);
    labelFrame->setFont(captionFont);
    auto* labelGrid = new QGridLayout(labelFrame);
    labelGrid->addWidget(new QLabel(QStringLiteral("フォント"), labelFrame), 0, 0);
    cmbLabelName = new QComboBox(labelFrame);
    cmbLabelName->setObjectName(QStringLiteral("cmbLabelName"));
    cmbLabelName->setMinimumWidth(180);
    labelGrid->addWidget(cmbLabelName, 0, 1);
    labelGrid->addWidget(new QLabel(QStringLiteral("サイズ"), labelFrame), 0, 2);
    imnLabelSize = new controls::NumberField(labelFrame);
    imnLabelSize->setObjectName(QStringLiteral("imnLabelSize"));
    imnLabelSize->SetFormat(QStringLiteral("#0"));
    imnLabelSize->setFixedWidth(50);
    labelGrid->addWidget(imnLabelSize, 0, 3);
    labelGrid->addWidget(new QLabel(QStringLiteral("色"), labelFrame), 0, 4);
    picLabelColor = new QLabel(labelFrame);
    picLabelColor->setObjectName(QStringLiteral("picLabelColor"));
    picLabelColor->setFixedSize(40, 22);
    picLabelColor->setFrameShape(QFrame::Box);
    picLabelColor->setCursor(Qt::PointingHandCursor);
    labelGrid->addWidget(picLabelColor, 0, 5);
    sscLabelL = new QCheckBox(QStringLiteral("太字"), labelFrame);
    sscLabelL->setObjectName(QStringLiteral("sscLabelL"));
    labelGrid->addWidget(sscLabelL, 0, 6);
    labelGrid->setColumnStretch(7, 1);

    auto* targetFrame = new QGroupBox(QStringLiteral("対象地のラベル"), labelFrame);
    targetFrame->setFont(captionFont);
    auto* targetGrid = new QGridLayout(targetFrame);
    for (int i = 0; i < 7; ++i) {
        chkTaisyou[i] = new QCheckBox(QString::fromUtf16(kTaisyouCaptions[i]), targetFrame);
        chkTaisyou[i]->setObjectName(QString::fromUtf16(kTaisyouKeys[i]));
        // The first box has row 0 to itself and the other six follow in pairs: i = 3 goes to row
        // 2, column 0, and i = 4 to row 2, column 1. Each C or D item thus stands below its A or B
        // counterpart.
        targetGrid->addWidget(chkTaisyou[i], i == 0 ? 0 : 1 + (i - 1) / 2, i == 0 ? 0 : (i - 1) % 2);
    }
    labelGrid->addWidget(targetFrame, 1, 0, 1, 8);
    panelLayout->addWidget(labelFrame);

    auto* countFrame = new QGroupBox(QStringLiteral("ポイント表示数"), panel);
    countFrame->setFont(captionFont);
    auto* countRow = new QHBoxLayout(countFrame);
    countRow->addWidget(new QLabel(QStringLiteral("最大"), countFrame));
    imnCount = new controls::NumberField(countFrame);
    imnCount->setObjectName(QStringLiteral("imnCount"));
    imnCount->SetFormat(QStringLiteral("##0"));
    imnCount->SetRange(1, 999);
    imnCount->setFixedWidth(60);
    countRow->addWidget(imnCount);
    countRow->addWidget(new QLabel(QStringLiteral("ポイントを地図に表示する（初期値30事例）"), countFrame));
    countRow->addStretch();
    panelLayout->addWidget(countFrame);
    panelLayout->addStretch();

    // The settings that have no visible place: kept in hidden controls so that they
    // go back into the file unchanged.
    auto* unseen = new QWidget(panel);
    unseen->setObjectName(QStringLiteral("UnseenSettings"));
    // Hiding the parent is enough to keep all the controls below out of sight, as none of them is
    // shown on its own. The widget is also left out of panelLayout, so it takes no room.
    unseen->hide();
    auto* unseenLayout = new QHBoxLayout(unseen);
    cmbTName = new QComboBox(unseen);
    cmbTName->setObjectName(QStringLiteral("cmbTName"));
    imnTSize = new controls::NumberField(unseen);
    imnTSize->setObjectName(QStringLiteral("imnTSize"));
    imnTSize->SetFormat(QStringLiteral("#0"));
    sscTL = new QCheckBox(QStringLiteral("太字"), unseen);
    sscTL->setObjectName(QStringLiteral("sscTL"));
    picTColor = new QLabel(unseen);
    picTColor->setObjectName(QStringLiteral("picTColor"));
    picTLColor = new QLabel(unseen);
    picTLColor->setObjectName(QStringLiteral("picTLColor"));
    imnKyouri = new controls::NumberField(unseen);
    imnKyouri->setObjectName(QStringLiteral("imnKyouri"));
    imnKyouri->SetFormat(QStringLiteral("#0.0"));
    chkToriNo = new QCheckBox(QStringLiteral("管理番号を表示する"), unseen);
    chkToriNo->setObjectName(QStringLiteral("TORI_VISIBLE_NO"));
    chkKoukiNo = new QCheckBox(QStringLiteral("番号を表示する"), unseen);
    chkKoukiNo->setObjectName(QStringLiteral("KOUKI_VISIBLE_NO"));
    for (QWidget* w : std::initializer_list<QWidget*>{cmbTName, imnTSize, sscTL, picTColor, picTLColor, imnKyouri,
                                                      chkToriNo, chkKoukiNo})
        unseenLayout->addWidget(w);
    // One group per choice key, so that choosing one option of a key leaves the others.
    for (const auto& [from, to] : {std::pair{1, 5}, std::pair{6, 9}, std::pair{10, 12}}) {
        auto* group = new QButtonGroup(unseen);
        for (int i = from; i <= to; ++i) {
            optKakaku[i] = new QRadioButton(QString::fromUtf16(kOptionCaptions[i]), unseen);
            optKakaku[i]->setObjectName(QStringLiteral("Option%1").arg(i));
            group->addButton(optKakaku[i], i);
            unseenLayout->addWidget(optKakaku[i]);
        }
    }
    // Qt wants the panel's layout in place before the panel is handed to the scroll area, so this
    // follows the filling of the panel.
    scroll->setWidget(panel);
    layout->addWidget(scroll, 1);

    auto* buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("SSPanelButtons"));
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->addStretch();
    cmdOK = new QPushButton(QStringLiteral("OK(&O)"), buttons);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = kelst::LeavingButton(new QPushButton(QStringLiteral("ｷｬﾝｾﾙ(&Q)"), buttons));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    for (QPushButton* b : {cmdOK, cmdCancel}) {
        b->setMinimumSize(110, 32);
        b->setAutoDefault(false);
        buttonRow->addWidget(b);
    }
    layout->addWidget(buttons);
    connect(cmdOK, &QPushButton::clicked, this, whenIdle(&frmMapSetting::SaveSettings));
    // The only place that sets blnCancel. It is set before hiding, so that Open already finds it
    // when the modal run returns; the file is not touched.
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        if (busy_) return;
        blnCancel = true;
        hide();
    });

    for (QLabel* box : {picLabelColor, picTColor, picTLColor}) {
        // SetBoxColor paints through the palette's window colour, which a label shows only when it
        // fills its own background.
        box->setAutoFillBackground(true);
        // A QLabel has no clicked signal, so the dialog watches the boxes' mouse events itself in
        // eventFilter. The filters go on last, when all three boxes it compares with exist.
        box->installEventFilter(this);
    }
    resize(640, 520);
}

bool frmMapSetting::Open(QWidget* caller)
{
    frmMapSetting dialog(caller);
    dialog.Disp(caller);
    // True also covers the close box, so it does not prove that anything was written.
    return !dialog.blnCancel;
}

void frmMapSetting::Disp(QWidget* caller)
{
    Q_UNUSED(caller);
    // Reset and load come before showing, so that a dialog shown a second time starts from the
    // file again and not from an earlier cancel or abandoned edits.
    blnCancel = false;
    LoadSettings();
    ui::ShowModal(this);
}

// A box that was never given a colour has no such property and reads as 0, which is black.
std::int32_t frmMapSetting::BoxColor(const QLabel* box) { return box->property("boxColor").toInt(); }

void frmMapSetting::SetBoxColor(QLabel* box, std::int32_t color)
{
    // The whole number is kept beside the painted colour, so bits above the low 24, which the
    // palette drops, still return to the file on saving.
    box->setProperty("boxColor", color);
    // Unsigned, so that the shifts below are plain bit moves for a negative number too. 8388863
    // splits into red 255, green 0 and blue 128.
    const auto c = static_cast<std::uint32_t>(color);
    QPalette pal = box->palette();
    pal.setColor(QPalette::Window, QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    box->setPalette(pal);
}

std::array<frmMapSetting::FontRow, 2> frmMapSetting::fontRows() const
{
    // The order matters: LoadSettings takes row 0 for the labels and row 1 for the lines.
    return {FontRow{kLabel, cmbLabelName, imnLabelSize, picLabelColor, sscLabelL, kStandardLabelColor},
            FontRow{kLine, cmbTName, imnTSize, picTColor, sscTL, kStandardLineTextColor}};
}

void frmMapSetting::LoadSettings()
{
    busy_ = true;
    try {
        const std::array<FontRow, 2> rows = fontRows();
        for (const FontRow& row : rows) {
            // Without clearing, a second load would list every font twice.
            row.name->clear();
            for (const QString& name : FontNames()) row.name->addItem(name);
            // Adding the first item to an empty combo box selects it; this takes the selection
            // back until the stored font is looked up.
            row.name->setCurrentIndex(-1);
            row.bold->setChecked(false);
            row.size->SetRange(8, 20);
            row.size->SetValue(12);
        }
        auto apply = [](const FontRow& row, const MapFontProperty& p) {
            // A stored font outside the four names is not found and leaves the box without a
            // selection.
            row.name->setCurrentIndex(row.name->findText(p.fontName, Qt::MatchExactly));
            // A size outside the range leaves the 12 set above: a stored 24 shows as 12, and
            // saving then writes 12.
            if (p.fontSize >= 8 && p.fontSize <= 20) row.size->SetValue(p.fontSize);
            SetBoxColor(row.colour, p.fontColor);
            // Any number other than 0 ticks the box, so both the default -1 and the saved 1 count
            // as bold.
            row.bold->setChecked(p.bold != 0);
        };
        apply(rows[0], LabelProperty());
        const MapFontProperty line = LineProperty();
        apply(rows[1], line);
        SetBoxColor(picTLColor, line.lineColor);

        const double kyouri = leadingNumber(read(kTori, QStringLiteral("TORI_KYOURI")));
        // A missing distance reads as 0 and becomes 0.5; the point count below likewise turns 0
        // into 30.
        imnKyouri->SetValue(kyouri == 0 ? 0.5 : kyouri);
        const double count = PointCountSetting();
        imnCount->SetValue(count == 0 ? 30 : count);

        for (int i = 1; i <= 12; ++i) {
            const bool blocked = optKakaku[i]->group() && optKakaku[i]->group()->exclusive();
            // An exclusive group does not let its checked button be unchecked, so exclusiveness is
            // lifted for the moment and put back right after. Otherwise an earlier choice would
            // survive a reload.
            if (blocked) optKakaku[i]->group()->setExclusive(false);
            optKakaku[i]->setChecked(false);
            if (blocked) optKakaku[i]->group()->setExclusive(true);
        }
        auto check = [](QCheckBox* box, const QString& value) {
            // A missing key means ticked, so a new file shows every item; only a stored value that
            // reads as 0 clears the box.
            box->setChecked(value.isEmpty() || leadingNumber(value) != 0);
        };
        auto choose = [this](const QString& value, int from, int to) {
            // An empty value picks the first option of the key's range. A number outside the range
            // picks none: 7 for the range 1 to 5 leaves all five off, and SaveSettings then does
            // not write that key.
            if (value.isEmpty()) {
                optKakaku[from]->setChecked(true);
                return;
            }
            const std::int32_t n = whole(leadingNumber(value));
            if (n >= from && n <= to) optKakaku[n]->setChecked(true);
        };
        check(chkTaisyou[0], read(kTaisyou, QString::fromUtf16(kTaisyouKeys[0])));
        choose(read(kTaisyou, QStringLiteral("TAISYOU_VISIBLE_KAKAKU")), 1, 5);
        for (int i = 1; i < 7; ++i) check(chkTaisyou[i], read(kTaisyou, QString::fromUtf16(kTaisyouKeys[i])));
        check(chkToriNo, read(kTori, QStringLiteral("TORI_VISIBLE_NO")));
        choose(read(kTori, QStringLiteral("TORI_VISIBLE_KAKAKU")), 6, 9);
        check(chkKoukiNo, read(kKouki, QStringLiteral("KOUKI_VISIBLE_NO")));
        choose(read(kKouki, QStringLiteral("KOUKI_VISIBLE_KAKAKU")), 10, 12);
    } catch (const vb::Error& e) {
        ZkGlobal::ShowFatalError(e);
    }
    busy_ = false;
}

void frmMapSetting::SaveSettings()
{
    busy_ = true;
    try {
        for (const FontRow& row : fontRows()) {
            write(row.section, QStringLiteral("FontName"),
                  row.name->currentIndex() >= 0 ? row.name->currentText() : QString());
            write(row.section, QStringLiteral("FontSize"), DAV_EVI::NumberText(row.size->Value()));
            write(row.section, QStringLiteral("FontBold"),
                  row.bold->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
            // The dialog has no controls for these three styles, so each save sets them to 0
            // whatever the file held before.
            for (const char* key : {"FontItalic", "FontStrikethrough", "FontUnderline"})
                write(row.section, QString::fromLatin1(key), QStringLiteral("0"));
            write(row.section, QStringLiteral("FontColor"), QString::number(BoxColor(row.colour)));
        }
        write(kLine, QStringLiteral("LineColor"), QString::number(BoxColor(picTLColor)));
        write(kTori, QStringLiteral("TORI_KYOURI"), DAV_EVI::NumberText(imnKyouri->Value()));
        write(kTori, QStringLiteral("TORI_COUNT"), DAV_EVI::NumberText(imnCount->Value()));
        auto tick = [](QCheckBox* box) { return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); };
        auto chosen = [this](const QString& section, const QString& key, int from, int to) {
            // Writes the option's own number, not its place in the group: the second option of the
            // range 6 to 9 is stored as 7, which is what choose in LoadSettings expects. With none
            // checked the key keeps its value in the file.
            for (int i = from; i <= to; ++i)
                if (optKakaku[i]->isChecked()) {
                    write(section, key, QString::number(i));
                    return;
                }
        };
        write(kTaisyou, QString::fromUtf16(kTaisyouKeys[0]), tick(chkTaisyou[0]));
        chosen(kTaisyou, QStringLiteral("TAISYOU_VISIBLE_KAKAKU"), 1, 5);
        for (int i = 1; i < 7; ++i) write(kTaisyou, QString::fromUtf16(kTaisyouKeys[i]), tick(chkTaisyou[i]));
        write(kTori, QStringLiteral("TORI_VISIBLE_NO"), tick(chkToriNo));
        chosen(kTori, QStringLiteral("TORI_VISIBLE_KAKAKU"), 6, 9);
        write(kKouki, QStringLiteral("KOUKI_VISIBLE_NO"), tick(chkKoukiNo));
        chosen(kKouki, QStringLiteral("KOUKI_VISIBLE_KAKAKU"), 10, 12);
        // Hiding is reached only when no write has thrown. After an error the dialog stays open
        // with its controls as they were, and the flag is cleared at the end instead.
        busy_ = false;
        hide();
        return;
    } catch (const vb::Error& e) {
        ZkGlobal::ShowFatalError(e);
    }
    busy_ = false;
}

void frmMapSetting::RestoreStandardSettings()
{
    busy_ = true;
    // The flag is already up while the question is open. Any answer but OK leaves the controls
    // alone.
    if (ui::MsgBox(QStringLiteral("標準に戻します。よろしいですか？"), ui::vbOKCancel | ui::vbQuestion) == ui::vbOK) {
        for (const FontRow& row : fontRows()) {
            row.name->setCurrentIndex(row.name->findText(kGothic, Qt::MatchExactly));
            row.size->SetValue(12);
            SetBoxColor(row.colour, row.standardColor);
            // Both rows become bold, the lines too, although a missing FontBold reads as not bold
            // for them. Point count, distance, ticks and options are not reset.
            row.bold->setChecked(true);
        }
        SetBoxColor(picTLColor, kStandardLineColor);
    }
    busy_ = false;
}

void frmMapSetting::PickBoxColor(QLabel* box)
{
    // Raised before the colour dialog's event loop starts, so that no second colour dialog, save
    // or close can begin underneath it.
    busy_ = true;
    QColorDialog dialog(this);
    dialog.setObjectName(QStringLiteral("ColorDialog"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    ui::ShowModal(&dialog);
    if (dialog.result() == QDialog::Accepted) {
        const QColor c = dialog.selectedColor();
        // Packs the parts the way SetBoxColor takes them apart: red 255, green 0, blue 128 gives
        // 255 + 128 × 65536 = 8388863.
        if (c.isValid()) SetBoxColor(box, c.red() | (c.green() << 8) | (c.blue() << 16));
    }
    busy_ = false;
}

bool frmMapSetting::eventFilter(QObject* watched, QEvent* event)
{
    // Reacts to the release of any mouse button. While a command runs the event goes on to the
    // base class unused.
    if (event->type() == QEvent::MouseButtonRelease && !busy_)
        for (QLabel* box : {picLabelColor, picTColor, picTLColor})
            if (watched == box) {
                PickBoxColor(box);
                // True ends the handling here, so the label itself does not receive the release.
                return true;
            }
    return QDialog::eventFilter(watched, event);
}

void frmMapSetting::closeEvent(QCloseEvent* event)
{
    // The close box ends the dialog without writing and without cancelling.
    if (busy_) {
        // Ignoring the event keeps the window open until the running command has finished and
        // lowered the flag.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
