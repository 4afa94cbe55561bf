// Pictures of the map-information export window at the size of a small screen,
// and the file it writes, for looking at: written into the folder named by
// KELST_SCREENSHOTS when it is set.

#include "mapexp_fixture.h"

#include "common/settings_files.h"
#include "mapexp/FrmMapExp.h"
#include "platform/controls/number_field.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace screenshots_test {

namespace {

class MapExpPictures : public mapexptest::MapExpTest {};

// Prepares code masters, a source file, a column template and saved settings, then opens the
// window on them, takes three pictures and runs the export.
TEST_F(MapExpPictures, WindowAt1366x768)
{
    const QString out = qEnvironmentVariable("KELST_SCREENSHOTS");
    // GTEST_SKIP returns from the test body, so without a target folder nothing below is created.
    if (out.isEmpty()) GTEST_SKIP() << "KELST_SCREENSHOTS is not set";
    QDir().mkpath(out);
    // The creators 123 and 456 and the city 401 are the numbers the source rows below use.
    makeCodeMaster(4, {{1, 123, QStringLiteral("鑑定 花子")}, {2, 456, QStringLiteral("評価 次郎")}}, 40);
    makeCodeMaster(3, {{1, 401, QStringLiteral("北九州市"), QStringLiteral("北九州市")}}, 40);
    // The first address contains a comma, so it is quoted; without the quotes the later columns of
    // that row would shift by one.
    const QString source =
        writeSource(QStringLiteral("他社地価データ.csv"),
                    QStringLiteral("市区町村,市名,標準地名,住居表示,価格,形状,ガス,区域,緯度,経度,評価員,評価員名\r\n"
                                   "401,北九州市,中央-1,\"中央一丁目1番1号, 北\",250000,ほぼ長方形,有,市街化調整,"
                                   "33.883,130.875,00123,鑑定 花子\r\n"
                                   "401,,中央-2,,198000,不整形,有,都計外,33.884,130.876,456,評価 次郎\r\n"));
    QDir().mkpath(path(QStringLiteral("CsvTemplate/ZeVed")));
    // Each line gives an item number and then the source column, counted from 1: 57=9 takes item
    // 57 from the ninth column, 緯度. The seven required items of the catalogue are all assigned.
    testsupport::writeBytes(
        path(QStringLiteral("CsvTemplate/ZeVed/他社形式.ini")),
        text::toCp932(QStringLiteral("[他社形式]\r\n4=1\r\n9=2\r\n11=3\r\n12=4\r\n14=5\r\n18=6\r\n32=7\r\n45=8\r\n"
                                     "57=9\r\n58=10\r\n61=11\r\n62=12\r\n")));
    const QString ini = path(QStringLiteral("DATA/FrmMap.ini"));
    // The settings are stored before the window is made. The template name matches both the file
    // name and the section name written above.
    ZkGlobal::WriteIniString(QStringLiteral("FrmMapExp"), QStringLiteral("IniName"), ini, QStringLiteral("他社形式"));
    ZkGlobal::WriteIniString(QStringLiteral("FrmMapExp"), QStringLiteral("SrcCSV"), ini, source);
    ZkGlobal::WriteIniString(QStringLiteral("FrmMapExp"), QStringLiteral("SakuseiCd"), ini, QStringLiteral("123"));
    ZkGlobal::WriteIniString(QStringLiteral("FrmMapExp"), QStringLiteral("ImNumber1(3)"), ini, QStringLiteral("7"));
    ZkGlobal::WriteIniString(QStringLiteral("FrmMapExp"), QStringLiteral("ImText1(2)"), ini, QStringLiteral("令和"));
    MduFileOperation::SaveAppSetting(QStringLiteral("FrmMapExp"), QStringLiteral("CsvOutPath"),
                                     path(QStringLiteral("出力")));

    auto* w = new FrmMapExp;
    w->resize(1366, 768);
    w->Disp();
    // Lets pending layout and paint events run, so the picture shows the window in its final
    // state.
    QCoreApplication::processEvents();
    QImage image = w->grab().toImage();
    // Fails when the contents need more room than the small screen has, since a window does not
    // shrink below its minimum size.
    ASSERT_EQ(image.size(), QSize(1366, 768));
    ASSERT_TRUE(image.save(out + QStringLiteral("/FrmMapExp.png")));
    // At the window's own size.
    w->resize(w->minimumSizeHint().expandedTo(QSize(1142, 630)));
    QCoreApplication::processEvents();
    ASSERT_TRUE(w->grab().toImage().save(out + QStringLiteral("/FrmMapExp_own_size.png")));
    w->resize(1366, 768);
    // The pick list of the creator field.
    w->ImNumber1_GotFocus(1);
    QCoreApplication::processEvents();
    ASSERT_TRUE(w->grab().toImage().save(out + QStringLiteral("/FrmMapExp_picklist.png")));
    w->List1->hide();
    // Its file, to be read with an outside tool.
    ui::script::answer(ui::vbNo);
    // The scripted answer is set before this call, because a question raised during the run needs
    // its answer waiting.
    w->RunOutput();
    w->close();
    delete w;
    // Takes whatever files the run left in the output folder, so nothing here depends on the name
    // the export chose.
    for (const QString& f : QDir(path(QStringLiteral("出力"))).entryList(QDir::Files))
        QFile::copy(path(QStringLiteral("出力/")) + f, out + u'/' + f);
}

}  // namespace

}  // namespace screenshots_test
