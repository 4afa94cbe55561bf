// Pictures of the two CSV windows at the size of a small screen, for looking at:
// written into the folder named by KELST_SCREENSHOTS when it is set.

#include "csvio_fixture.h"

#include "common/settings_files.h"
#include "csvio/FrmCsvExp.h"
#include "csvio/FrmCsvImp.h"
#include "platform/controls/number_field.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPixmap>
#include <QRadioButton>

namespace screenshots_test {

namespace {

// Adds nothing to the base fixture, but gives the pictures a suite name of their own, so they can
// be run apart from the other tests.
class CsvWindowPictures : public csviotest::CsvTest {};

TEST_F(CsvWindowPictures, BothWindowsAt1366x768)
{
    const QString out = qEnvironmentVariable("KELST_SCREENSHOTS");
    // Skipped rather than failed when no folder is given, so an ordinary test run is not
    // disturbed.
    if (out.isEmpty()) GTEST_SKIP() << "KELST_SCREENSHOTS is not set";
    QDir().mkpath(out);
    makeTitle({{1, 101, QStringLiteral("中央区")}});
    // One site, split over two files: general data in _h and prices in _m. Both rows carry the
    // same municipality number and site number, 101 and 中央-1, and give the export below something
    // to write.
    addRows(QStringLiteral("kl_101_h.MDB"), QStringLiteral("主テーブル"),
            {{{QStringLiteral("市区町村№"), vb::Variant(101.0)},
              {QStringLiteral("市区町村"), vb::Variant(QStringLiteral("中央区"))},
              {QStringLiteral("標準宅地番号"), vb::Variant(QStringLiteral("中央-1"))},
              {QStringLiteral("整理番号"), vb::Variant(1.0)},
              {QStringLiteral("用途区分"), vb::Variant(QStringLiteral("住宅"))},
              {QStringLiteral("地積"), vb::Variant(165.29)}}});
    addRows(QStringLiteral("kl_101_m.MDB"), QStringLiteral("主テーブル"),
            {{{QStringLiteral("市区町村№"), vb::Variant(101.0)},
              {QStringLiteral("市区町村"), vb::Variant(QStringLiteral("中央区"))},
              {QStringLiteral("標準宅地番号"), vb::Variant(QStringLiteral("中央-1"))},
              {QStringLiteral("今回標準価格A"), vb::Variant(250000.0)},
              {QStringLiteral("前回標準価格B"), vb::Variant(245000.0)},
              {QStringLiteral("率1"), vb::Variant(102.0)}}});
    makeCodeMaster(3, {{1, 101, QStringLiteral("中央区")}, {2, 102, QStringLiteral("北区")}});
    const QString csv =
        writeSource(QStringLiteral("他社データ.csv"),
                    QStringLiteral("市区町村,番号,枝番,所在地番,用途,地積,緯度(ミリ秒),経度(ミリ秒)\r\n"
                                   "101,中央-1,1,中央一丁目1番1,住宅地,165.29,128520000,503640000\r\n"));
    MduFileOperation::SaveAppSetting(QStringLiteral("FrmCsvImp"), QStringLiteral("CsvPath"), csv);
    // The position in the list is the item, the value the file column: items 1, 3, 4, 8, 12 and 15
    // get columns 1, 2, 3, 5, 4 and 6. The two coordinate columns stay unassigned.
    csvio::WriteTemplate(csvio::TemplateFolder(csvio::TemplateKind::Import), QStringLiteral("他社形式"),
                         {QStringLiteral("1"), QString(), QStringLiteral("2"), QStringLiteral("3"), QString(),
                          QString(), QString(), QStringLiteral("5"), QString(), QString(), QString(),
                          QStringLiteral("4"), QString(), QString(), QStringLiteral("6")});
    // Stored before the window is created, so that it opens with the template loaded and the
    // picture shows a filled grid. ShiIdx 1 likewise opens it with Opt[1] checked.
    ZkGlobal::WriteIniString(QStringLiteral("FrmCsvImp"), QStringLiteral("IniName"), file(QStringLiteral("Kelst.ini")),
                             QStringLiteral("他社形式"));
    ZkGlobal::WriteIniString(QStringLiteral("FrmCsvImp"), QStringLiteral("ShiIdx"), file(QStringLiteral("Kelst.ini")),
                             QStringLiteral("1"));
    auto* imp = new FrmCsvImp;
    imp->resize(1366, 768);
    imp->Disp();
    QCoreApplication::processEvents();
    QImage image = imp->grab().toImage();
    // A layout that needs more room than the small screen would force the window larger and fail
    // here. grab() counts device pixels, so the check expects a scale factor of 1.
    ASSERT_EQ(image.size(), QSize(1366, 768));
    ASSERT_TRUE(image.save(out + QStringLiteral("/FrmCsvImp.png")));
    // At the window's own size.
    imp->resize(imp->minimumSizeHint().expandedTo(QSize(1113, 630)));
    QCoreApplication::processEvents();
    ASSERT_TRUE(imp->grab().toImage().save(out + QStringLiteral("/FrmCsvImp_own_size.png")));
    imp->resize(1366, 768);
    // The pick list of the municipality field.
    imp->Opt[0]->click();
    // The handler is called directly, so the list opens without depending on the window manager
    // giving the window focus.
    imp->ImNumber1_GotFocus(1);
    QCoreApplication::processEvents();
    ASSERT_TRUE(imp->grab().toImage().save(out + QStringLiteral("/FrmCsvImp_picklist.png")));
    imp->close();
    delete imp;

    csvio::WriteTemplate(
        csvio::TemplateFolder(csvio::TemplateKind::Export), QStringLiteral("地価"),
        {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("8"), QStringLiteral("9"),
         QStringLiteral("16"), QStringLiteral("87"), QStringLiteral("88"), QStringLiteral("100")});
    // As with the import window, template name and output path must be stored before the export
    // window is created.
    ZkGlobal::WriteIniString(QStringLiteral("FrmCsvExp"), QStringLiteral("IniName"), file(QStringLiteral("Kelst.ini")),
                             QStringLiteral("地価"));
    MduFileOperation::SaveAppSetting(QStringLiteral("FrmCsvExp"), QStringLiteral("CsvOutPath"),
                                     path(QStringLiteral("出力")));
    auto* exp = new FrmCsvExp;
    exp->resize(1366, 768);
    exp->Disp();
    QCoreApplication::processEvents();
    image = exp->grab().toImage();
    ASSERT_EQ(image.size(), QSize(1366, 768));
    ASSERT_TRUE(image.save(out + QStringLiteral("/FrmCsvExp.png")));
    // The same reckoning as above, with 1031 × 630 as the lower bound for this window.
    exp->resize(exp->minimumSizeHint().expandedTo(QSize(1031, 630)));
    QCoreApplication::processEvents();
    ASSERT_TRUE(exp->grab().toImage().save(out + QStringLiteral("/FrmCsvExp_own_size.png")));
    // Its file, to be read with an outside tool.
    exp->Opt[1]->click();
    // Writes the CSV file into the 出力 folder set above, from the site and price rows added at the
    // start.
    exp->ExportMunicipalities();
    exp->close();
    delete exp;
    // The export wrote into the test's own folder; its files are copied out to lie beside the
    // pictures.
    for (const QString& f : QDir(path(QStringLiteral("出力"))).entryList(QDir::Files))
        QFile::copy(path(QStringLiteral("出力/")) + f, out + u'/' + f);
}

}  // namespace

}  // namespace screenshots_test
