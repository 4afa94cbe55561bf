/*
 * Opens the map export window over settings, templates and a source CSV that a test has written,
 * and lets the test read back what the window shows and stores. The window takes its settings when
 * it opens, so they have to be written before open() or reopen(). prepareRun() does this in the
 * right order and returns the path of the CSV that the run should write. The window is shared by
 * the helpers, and those that read or drive it need it open.
 */
#pragma once
// The map export window's tests: the window opened over a test's own application
// folder, its settings and templates, and a run made ready to write.

#include "grid_cells.h"
#include "mapexp_fixture.h"

#include "common/app_folder.h"
#include "common/paths.h"
#include "common/settings_files.h"
#include "mapexp/FrmMapExp.h"
#include "platform/controls/number_field.h"
#include "platform/grid/spread_grid.h"
#include "platform/text/cp932.h"

#include <QDir>
#include <QLineEdit>
#include <QPointer>

namespace frmmapexptest {

class FrmMapExpTest : public mapexptest::MapExpTest {
protected:
    void TearDown() override
    {
        // The window goes before the base class clears up beneath it. The pointer is null if the
        // test opened none or the window was already destroyed.
        if (window) {
            window->close();
            delete window;
        }
        MapExpTest::TearDown();
    }

    // Replaces the pointer without deleting an earlier window; reopen() is the way to a second
    // one.
    FrmMapExp* open()
    {
        window = new FrmMapExp;
        window->Disp();
        return window;
    }
    void reopen()
    {
        window->close();
        delete window;
        // Drops earlier messages, so that only those of the new opening are seen.
        ui::script::reset();
        open();
    }
    QString cell(int grid, int col, int row) const { return testsupport::cellText(window->Spd[grid], col, row); }
    // Rows count from 1; the result's index 0 is therefore row 1.
    QStringList mapping() const
    {
        QStringList out;
        for (int r = 1; r <= window->Spd[1]->MaxRows(); ++r) out << cell(1, 3, r);
        return out;
    }
    bool rowHidden(int row) const { return window->ItemGrid.CellHidden(-4, row); }
    QString ini() const { return path(QStringLiteral("DATA/FrmMap.ini")); }
    QString setting(const char* key) const
    {
        return ZkGlobal::ReadIniString(QStringLiteral("FrmMapExp"), QString::fromUtf8(key), ini());
    }
    void set(const char* key, const QString& value) const
    {
        ZkGlobal::WriteIniString(QStringLiteral("FrmMapExp"), QString::fromUtf8(key), ini(), value);
    }
    QString folder() const
    {
        return ZkGlobal::AddTrailingBackslash(app::Folder()) + QStringLiteral("CsvTemplate\\ZeVed");
    }
    void writeTemplate(const QString& name, const QString& lines) const
    {
        QDir().mkpath(path(QStringLiteral("CsvTemplate/ZeVed")));
        // A template is a CP932 INI file whose section bears the file's own name, so 基本.ini begins
        // with [基本].
        testsupport::writeBytes(path(QStringLiteral("CsvTemplate/ZeVed/")) + name + QStringLiteral(".ini"),
                                text::toCp932(u'[' + name + QStringLiteral("]\r\n") + lines));
    }
    // A window ready to run: source, mapping of the required items, output folder.
    QString prepareRun()
    {
        const QString source =
            writeSource(QStringLiteral("src.csv"), QStringLiteral("市区町村,市名,地点,緯度,経度,評価員,評価員名\r\n"
                                                                  "401,北九州市,中央-1,33.8,130.8,123,鑑定 花子\r\n"
                                                                  "\r\n"
                                                                  "402,八幡市,北-2,33.9,130.9,7,評価 次郎\r\n"));
        // Each line is item=source column, so 4=1 takes item 4 from 市区町村 and 62=7 takes item 62
        // from 評価員名.
        writeTemplate(QStringLiteral("基本"), QStringLiteral("4=1\r\n9=2\r\n11=3\r\n57=4\r\n58=5\r\n61=6\r\n62=7\r\n"));
        set("IniName", QStringLiteral("基本"));
        set("SrcCSV", source);
        set("SakuseiCd", QStringLiteral("123"));
        set("HyokainCd", QStringLiteral("0"));
        set("Opt_Taisho", QStringLiteral("0"));
        set("Opt_Hyokain", QStringLiteral("0"));
        MduFileOperation::SaveAppSetting(QStringLiteral("FrmMapExp"), QStringLiteral("CsvOutPath"),
                                         path(QStringLiteral("out")));
        open();
        // Set after opening; 令和 and 7 become the R07 in the file name returned below. The out
        // folder is not created here.
        window->ImText1[2]->setText(QStringLiteral("令和"));
        window->ImNumber1[3]->SetValue(7);
        ui::script::reset();
        return path(QStringLiteral("out/R07SO_400000123.CSV"));
    }

    QPointer<FrmMapExp> window;
};

}  // namespace frmmapexptest
