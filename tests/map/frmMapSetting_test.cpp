// The map settings dialog and its file ZeVedSetting.ini: what it shows without a
// file, what confirming writes (the settings without a visible control included),
// the readers' defaults, restoring the standard fonts, cancelling, and the colour
// boxes.

#include "map_fixture.h"

#include "common/settings_files.h"
#include "map/frmMapSetting.h"
#include "platform/controls/number_field.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace frmMapSetting_test {

namespace {

using mapfixture::MapTest;

// Raw access to the settings file behind the dialog. Tests use put to plant text the dialog itself
// would not write, and get to see the stored text without going through the readers, so a mistake
// shared by the writer and the readers cannot hide itself.
class MapSettingTest : public MapTest {
protected:
    static QString ini() { return frmMapSetting::SettingsFilePath(); }
    static QString get(const char* section, const char* key)
    {
        return ZkGlobal::ReadIniString(QString::fromLatin1(section), QString::fromLatin1(key), ini());
    }
    static void put(const char* section, const char* key, const QString& value)
    {
        ZkGlobal::WriteIniString(QString::fromLatin1(section), QString::fromLatin1(key), ini(), value);
    }
    // Opens the dialog; the driver acts on it while it is shown.
    static void show(frmMapSetting& dialog, std::function<void(frmMapSetting&)> act)
    {
        // The driver has to be in place before Disp, because control comes back from Disp only
        // after the dialog has closed. The widget handed to the driver is ignored, as the caller
        // already holds the dialog by its own type.
        ui::modal::drive([&dialog, act](QWidget&) { act(dialog); });
        dialog.Disp(nullptr);
    }
};

TEST_F(MapSettingTest, WithoutAFileTheStandardValuesShowAndConfirmingWritesEveryKey)
{
    EXPECT_TRUE(ini().endsWith(QStringLiteral("0001/ZeVedSetting.ini")));
    frmMapSetting dialog;
    show(dialog, [](frmMapSetting& d) {
        EXPECT_EQ(d.cmbLabelName->currentText(), QStringLiteral("ＭＳ ゴシック"));
        EXPECT_EQ(d.imnLabelSize->Value(), 12);
        // Colours are packed with red in the low byte and blue in the high one: 8388863 is
        // 0x8000FF, that is red 255, green 0, blue 128.
        EXPECT_EQ(frmMapSetting::BoxColor(d.picLabelColor), 8388863);
        EXPECT_TRUE(d.sscLabelL->isChecked());
        for (QCheckBox* box : d.chkTaisyou) EXPECT_TRUE(box->isChecked()) << box->objectName().toStdString();
        EXPECT_EQ(d.imnCount->Value(), 30);
        d.cmdOK->click();
    });
    EXPECT_FALSE(dialog.blnCancel);
    // The stored text is compared, not a parsed number, so the table fixes the format as well as
    // the value: "0.5" and not "0.50". Label bold is written as 1, whereas the reader's default
    // without a file is -1. Code that tests bold against one of these two alone would treat the
    // two states differently.
    const std::vector<std::tuple<const char*, const char*, const char*>> expected = {
        {"LabelSetting", "FontName", "ＭＳ ゴシック"},
        {"LabelSetting", "FontSize", "12"},
        {"LabelSetting", "FontBold", "1"},
        {"LabelSetting", "FontItalic", "0"},
        {"LabelSetting", "FontStrikethrough", "0"},
        {"LabelSetting", "FontUnderline", "0"},
        {"LabelSetting", "FontColor", "8388863"},
        {"LineSetting", "FontName", "ＭＳ ゴシック"},
        {"LineSetting", "FontSize", "12"},
        {"LineSetting", "FontBold", "0"},
        {"LineSetting", "FontColor", "8388863"},
        {"LineSetting", "LineColor", "32768"},
        {"ToriJireiSetting", "TORI_KYOURI", "0.5"},
        {"ToriJireiSetting", "TORI_COUNT", "30"},
        {"ToriJireiSetting", "TORI_VISIBLE_NO", "1"},
        {"ToriJireiSetting", "TORI_VISIBLE_KAKAKU", "6"},
        {"TaisyouchiSetting", "TAISYOU_VISIBLE_NO", "1"},
        {"TaisyouchiSetting", "TAISYOU_VISIBLE_KAKAKU", "1"},
        {"TaisyouchiSetting", "TAISYOU_VISIBLE_MEMO_A", "1"},
        {"TaisyouchiSetting", "TAISYOU_VISIBLE_MEMO_CD", "1"},
        {"KoukichiSetting", "KOUKI_VISIBLE_NO", "1"},
        {"KoukichiSetting", "KOUKI_VISIBLE_KAKAKU", "10"},
    };
    // The values go through fromUtf8 because the font name is Japanese, while sections and keys
    // are plain ASCII and pass through fromLatin1 in get.
    for (const auto& [section, key, value] : expected) EXPECT_EQ(get(section, key), QString::fromUtf8(value)) << key;
}

TEST_F(MapSettingTest, TheReadersDefaults)
{
    // No file exists yet at this point, so these are the defaults of the reader alone and no
    // dialog has taken part.
    MapFontProperty label = frmMapSetting::LabelProperty();
    EXPECT_EQ(label.fontName, QStringLiteral("ＭＳ ゴシック"));
    EXPECT_EQ(label.fontSize, 12);
    EXPECT_EQ(label.bold, -1);
    EXPECT_EQ(label.fontColor, 8388863);
    QString name;
    double size = 0;
    // The starting values differ from the expected ones, so a reader that left one of the checked
    // outputs untouched would fail: 5 is not the expected 0, and 0 is neither 8388863 nor 32768.
    std::int32_t bold = 5, italic = 5, strike = 5, underline = 5, color = 0, lineColor = 0;
    frmMapSetting::GetLineProperty(name, size, bold, italic, strike, underline, color, lineColor);
    EXPECT_EQ(bold, 0);
    EXPECT_EQ(italic, 0);
    EXPECT_EQ(color, 8388863);
    EXPECT_EQ(lineColor, 32768);
    EXPECT_EQ(frmMapSetting::PointsPerPage(), 30);
    // Stored values as they stand, no range check.
    put("LabelSetting", "FontSize", QStringLiteral("25"));
    // Text without a number gives bold its default of -1, not 0. Text that begins with a number is
    // read as far as the number goes and then rounded, so "1.6x" gives an italic of 2.
    put("LabelSetting", "FontBold", QStringLiteral("abc"));
    put("LabelSetting", "FontItalic", QStringLiteral("1.6x"));
    put("LabelSetting", "FontColor", QStringLiteral("255"));
    put("ToriJireiSetting", "TORI_COUNT", QStringLiteral("0"));
    frmMapSetting::GetLabelProperty(name, size, bold, italic, strike, underline, color);
    EXPECT_EQ(size, 25);
    EXPECT_EQ(bold, -1);
    EXPECT_EQ(italic, 2);
    EXPECT_EQ(color, 255);
    // A count below one is no page size, so the reader falls back to 30. Zero is tried here and -5
    // further down; the 10 in between shows that a usable count is taken as stored.
    EXPECT_EQ(frmMapSetting::PointsPerPage(), 30);
    put("ToriJireiSetting", "TORI_COUNT", QStringLiteral("10"));
    EXPECT_EQ(frmMapSetting::PointsPerPage(), 10);
    put("ToriJireiSetting", "TORI_COUNT", QStringLiteral("-5"));
    EXPECT_EQ(frmMapSetting::PointsPerPage(), 30);
}

// The dialog narrows stored values to what its controls can show, while the readers pass most of
// them on as stored. Confirming therefore changes some planted values and carries others through
// unchanged, and this test fixes which.
TEST_F(MapSettingTest, StoredValuesOutsideTheControlsChoices)
{
    put("LabelSetting", "FontName", QStringLiteral("Arial"));
    put("LabelSetting", "FontSize", QStringLiteral("25"));
    put("LabelSetting", "FontBold", QStringLiteral("-1"));
    put("TaisyouchiSetting", "TAISYOU_VISIBLE_KAKAKU", QStringLiteral("7"));
    put("TaisyouchiSetting", "TAISYOU_VISIBLE_MEMO_B", QStringLiteral("0"));
    put("ToriJireiSetting", "TORI_COUNT", QStringLiteral("0"));
    put("ToriJireiSetting", "TORI_VISIBLE_KAKAKU", QStringLiteral("8"));
    frmMapSetting dialog;
    show(dialog, [](frmMapSetting& d) {
        // A font that is not in the list selects nothing. Confirming then stores an empty name
        // over "Arial", and the label reader turns that empty name into the standard font.
        EXPECT_EQ(d.cmbLabelName->currentIndex(), -1);
        EXPECT_EQ(d.imnLabelSize->Value(), 12);
        EXPECT_TRUE(d.sscLabelL->isChecked());
        EXPECT_FALSE(d.chkTaisyou[2]->isChecked());
        for (int i = 1; i <= 5; ++i) EXPECT_FALSE(d.optKakaku[i]->isChecked()) << i;
        // The stored number is the index of the radio button, so 8 selects optKakaku[8] and is
        // written back as 8.
        EXPECT_TRUE(d.optKakaku[8]->isChecked());
        EXPECT_EQ(d.imnCount->Value(), 30);
        d.cmdOK->click();
    });
    EXPECT_EQ(get("LabelSetting", "FontName"), QString());
    EXPECT_EQ(frmMapSetting::LabelProperty().fontName, QStringLiteral("ＭＳ ゴシック"));
    EXPECT_EQ(get("LabelSetting", "FontSize"), QStringLiteral("12"));
    // A 7 is neither the 0 nor the 1 of a check box, yet confirming keeps it as it stood and does
    // not reduce it to 1.
    EXPECT_EQ(get("TaisyouchiSetting", "TAISYOU_VISIBLE_KAKAKU"), QStringLiteral("7"));
    EXPECT_EQ(get("TaisyouchiSetting", "TAISYOU_VISIBLE_MEMO_B"), QStringLiteral("0"));
    EXPECT_EQ(get("ToriJireiSetting", "TORI_VISIBLE_KAKAKU"), QStringLiteral("8"));
    EXPECT_EQ(get("ToriJireiSetting", "TORI_COUNT"), QStringLiteral("30"));
}

TEST_F(MapSettingTest, RestoringThenCancellingWritesNothing)
{
    put("LabelSetting", "FontSize", QStringLiteral("16"));
    // Taken after the planted size, so the later comparison is against a real file and would catch
    // a rewrite of any byte.
    const QByteArray before = testsupport::readBytes(ini());
    frmMapSetting dialog;
    show(dialog, [](frmMapSetting& d) {
        EXPECT_EQ(d.imnLabelSize->Value(), 16);
        // The answer is queued before the click, because the restore button asks its question from
        // within the click.
        ui::script::answer(ui::vbOK);
        d.cmdRestore->click();
        EXPECT_EQ(d.imnLabelSize->Value(), 12);
        // 16711680 is 0xFF0000, which is blue 255 alone, and 32768 is 0x008000, green 128.
        EXPECT_EQ(frmMapSetting::BoxColor(d.picTColor), 16711680);
        EXPECT_EQ(frmMapSetting::BoxColor(d.picTLColor), 32768);
        EXPECT_TRUE(d.sscTL->isChecked());
        d.cmdCancel->click();
    });
    EXPECT_TRUE(dialog.blnCancel);
    EXPECT_EQ(testsupport::readBytes(ini()), before);
    // One message in all: restoring asks, and cancelling afterwards does not ask again. The
    // assertion also stops the test before shown()[0] is read from an empty list.
    ASSERT_EQ(ui::script::shown().size(), 1u);
    EXPECT_EQ(ui::script::shown()[0].prompt, QStringLiteral("標準に戻します。よろしいですか？"));
    EXPECT_EQ(ui::script::shown()[0].buttons, ui::vbOKCancel | ui::vbQuestion);
}

TEST_F(MapSettingTest, TheCloseBoxNeitherWritesNorCancels)
{
    frmMapSetting dialog;
    show(dialog, [](frmMapSetting& d) {
        d.imnCount->SetValue(10);
        d.close();
    });
    // The flag is false after the close box just as it is after confirming, so a caller cannot
    // tell the two apart by it.
    EXPECT_FALSE(dialog.blnCancel);
    EXPECT_FALSE(QFile::exists(ini()));
    // Changing the count and confirming: the map reads ten points per page.
    frmMapSetting again;
    show(again, [](frmMapSetting& d) {
        d.imnCount->SetValue(10);
        // The first box belongs to TAISYOU_VISIBLE_NO. Clearing it stores "0" and does not remove
        // the key.
        d.chkTaisyou[0]->setChecked(false);
        d.cmdOK->click();
    });
    EXPECT_EQ(frmMapSetting::PointsPerPage(), 10);
    EXPECT_EQ(get("TaisyouchiSetting", "TAISYOU_VISIBLE_NO"), QStringLiteral("0"));
}

TEST_F(MapSettingTest, AColourBoxTakesTheChosenColour)
{
    frmMapSetting dialog;
    show(dialog, [](frmMapSetting& d) {
        // A second driver, set from inside the first, serves the colour dialog that PickBoxColor
        // opens on top of the settings dialog. It has to be set before that call, since the check
        // after the call already expects the chosen colour.
        ui::modal::drive([](QWidget& w) {
            auto* colours = qobject_cast<QColorDialog*>(&w);
            ASSERT_NE(colours, nullptr);
            colours->setCurrentColor(QColor(0x12, 0x34, 0x56));
            colours->accept();
        });
        d.PickBoxColor(d.picLabelColor);
        // Red 0x12 goes to the low byte, green 0x34 to the middle and blue 0x56 to the high one,
        // giving 0x563412.
        EXPECT_EQ(frmMapSetting::BoxColor(d.picLabelColor), 0x563412);
        // Cancelled: the box keeps its colour.
        ui::modal::drive([](QWidget& w) { qobject_cast<QDialog*>(&w)->reject(); });
        d.PickBoxColor(d.picLabelColor);
        EXPECT_EQ(frmMapSetting::BoxColor(d.picLabelColor), 0x563412);
        d.cmdOK->click();
    });
    // The file holds the colour as a decimal number, here "5649426", and it is the colour from
    // before the cancelled second choice.
    EXPECT_EQ(get("LabelSetting", "FontColor"), QString::number(0x563412));
}

}  // namespace

}  // namespace frmMapSetting_test
