/*
 * Gives a test an open kl_03 window over data files that the test writes itself. A test stores
 * sites with one of the site helpers, enters the municipality's number and name so that the window
 * loads them, then reads or edits grid cells through the short cell helpers. The site file has to
 * be there before the number is entered. Controls and handlers are driven directly from code.
 */
#pragma once
// The memo-price window's fixture, shared by kl_03_test.cpp and its neighbours
// (map in kl_03_test.cpp).

#include "memoprice/kl_03.h"

#include "common/settings_files.h"
#include "memoprice/memo_csv.h"
#include "platform/ui/file_dialog.h"

#include "common/runtime_state.h"
#include "data/database_creators.h"
#include "data_file_fixture.h"
#include "grid/FrmSort.h"
#include "grid_cells.h"
#include "key_events.h"
#include "kit/work_windows.h"
#include "masters/master_files.h"
#include "platform/grid/spread_grid.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"
#include "platform/vb/conversion.h"
#include "program_windows.h"
#include "shell/kl_main.h"
#include "test_support.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTreeWidget>

#include <memory>

namespace kl_03_window_fixture {

class Kl03Test : public testsupport::DataFileTest {
protected:
    void SetUp() override
    {
        DataFileTest::SetUp();
        window = new kl_03;
        window->Disp();
    }
    // Takes down in the reverse order of SetUp, the window first and then the base. A test that
    // has destroyed the window itself must set window to nullptr, because a raw pointer does not
    // notice.
    void TearDown() override
    {
        if (window) {
            // With the flag off, a close during destruction cannot queue a second deletion.
            window->setAttribute(Qt::WA_DeleteOnClose, false);
            delete window;
        }
        DataFileTest::TearDown();
    }

    // Both site numbers are 0 and the serial numbers follow list order, so sites A and B get
    // serials 1 and 2.
    void addSites(double number, const QString& name, const std::vector<QString>& sites)
    {
        const QString f = file(number, QStringLiteral("h"));
        jet::DatabasePtr slot;
        kelst::CreateSiteRecordDatabase(1, f, slot, QFileInfo(f).fileName());
        // Whatever the creator left in slot is released before the same file is opened by name.
        slot.reset();
        auto db = jet::OpenDatabase(f);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        double serial = 0;
        for (const QString& s : sites) {
            rs->AddNew();
            rs->SetValue(QStringLiteral("市区町村№"), number);
            rs->SetValue(QStringLiteral("市区町村"), name);
            rs->SetValue(QStringLiteral("標準宅地番号"), s);
            rs->SetValue(QStringLiteral("標準宅地番号１"), 0.0);
            rs->SetValue(QStringLiteral("標準宅地番号２"), 0.0);
            rs->SetValue(QStringLiteral("整理番号"), ++serial);
            rs->Update();
        }
    }

    struct Site {
        QString text;
        double n1 = 0;
        double n2 = 0;
        double serial = 0;
        QString spare{};  // 予備文字, the taxation use class
    };
    // Unlike addSites, this takes serials and site numbers as given, so a test can store sites out
    // of serial order.
    void addSiteRows(double number, const QString& name, const std::vector<Site>& sites)
    {
        const QString f = file(number, QStringLiteral("h"));
        jet::DatabasePtr slot;
        kelst::CreateSiteRecordDatabase(1, f, slot, QFileInfo(f).fileName());
        slot.reset();
        auto db = jet::OpenDatabase(f);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        for (const Site& s : sites) {
            rs->AddNew();
            rs->SetValue(QStringLiteral("市区町村№"), number);
            rs->SetValue(QStringLiteral("市区町村"), name);
            rs->SetValue(QStringLiteral("標準宅地番号"), s.text);
            rs->SetValue(QStringLiteral("標準宅地番号１"), s.n1);
            rs->SetValue(QStringLiteral("標準宅地番号２"), s.n2);
            rs->SetValue(QStringLiteral("整理番号"), s.serial);
            // An empty spare leaves the field unwritten instead of storing an empty string.
            if (!s.spare.isEmpty()) rs->SetValue(QStringLiteral("予備文字"), s.spare);
            rs->Update();
        }
    }
    // A loaded municipality with a memo-price file (saved once) and the given sites.
    void loadSaved(const std::vector<Site>& sites)
    {
        addSiteRows(12, QStringLiteral("中央区"), sites);
        enter(12, QStringLiteral("中央区"));
        window->CSCmdBtn1_Click(1);
        // Entered again so that the sheet is loaded with the saved file in place.
        enter(12, QStringLiteral("中央区"));
    }
    void setSetting(int index, int col, int row, const QString& text)
    {
        testsupport::changeCellText(window->vaSpread2[index], col, row, text);
    }
    // Column col of every row, top to bottom.
    QStringList column(int col) { return testsupport::columnTexts(window->vaSpread1, col); }
    // Lock() answers for the cell chosen by SetCol and SetRow, so the call leaves the grid's
    // current cell at col, row.
    bool locked(grid::SpreadGrid* g, int col, int row)
    {
        g->SetCol(col);
        g->SetRow(row);
        return g->Lock();
    }

    void enter(int number, const QString& name)
    {
        window->ImNumber1[0]->setValue(number);
        window->ImText1[0]->setText(name);
        window->ImNumber1_Enter();
    }

    // The user types into a cell.
    void type(int col, int row, const QString& text) { testsupport::changeCellText(window->vaSpread1, col, row, text); }

    QString cell(int col, int row) { return testsupport::cellText(window->vaSpread1, col, row); }

    kl_03* window = nullptr;
};

}  // namespace kl_03_window_fixture
