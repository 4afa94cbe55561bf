/*
 * Gives each shell test a clean set of folders and shared state before it runs, and clears
 * windows, queued events and state afterwards in an order that keeps one test from reaching into
 * the next. The static helpers write and read the file list database directly, so a test can
 * prepare rows before a window opens and check what was stored without going through the window.
 * They take their paths from kelst::State(), so they are of use only after SetUp has pointed the
 * folders at the test's own.
 */
#pragma once
// The shell windows under test: folders inside the test's application folder, a
// trash of its own, the program's windows registered, and every window the test
// left open removed afterwards.

#include "../masters/master_fixtures.h"
#include "common/runtime_state.h"
#include "data_file_fixture.h"
#include "kit/work_windows.h"
#include "platform/grid/spread_grid.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"
#include "program_windows.h"
#include "shell/MduFtpVer.h"
#include "shell/kl_01.h"
#include "shell/kl_file.h"
#include "shell/kl_main.h"
#include "test_support.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <optional>

namespace shellfixture {

class ShellTest : public testsupport::AppTest {
public:
    // One record of the list's 主テーブル, with its members in the order in which listRows joins them.
    struct ListRow {
        double number;
        QString era;
        double year;
        QString title;
        QString appraiser;
    };

protected:
    void SetUp() override
    {
        // Comes first, because the steps below build on the application folder.
        AppTest::SetUp();
        trash_.emplace(appFolder());
        masterfixtures::UseFoldersIn(appFolder());
        ui::modal::reset();
        MduFtpVer::ResetForTests();
        app::RegisterProgramWindows();
    }
    void TearDown() override
    {
        // Windows go before the state they use is reset and before the trash and the base fixture
        // are taken down.
        closeAll();
        // Answers the update check queued for the windows are delivered here, not
        // into the next test.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // Reset only after the queued events have run, as a late answer could otherwise change the
        // state just cleared.
        MduFtpVer::ResetForTests();
        ui::modal::reset();
        trash_.reset();
        AppTest::TearDown();
    }

    // Carries out pending deleteLater calls. They have to be asked for by type, since
    // processEvents leaves them waiting when no event loop runs.
    static void flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Deletes open windows of the three shell types and leaves other top-level widgets alone. The
    // windows must have been created with new. Deleting one may take another with it, so the list
    // holds QPointers, which turn null then and are skipped.
    static void closeAll()
    {
        flush();
        std::vector<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<kl_01*>(w) || qobject_cast<kl_main*>(w) || qobject_cast<kl_file*>(w))
                windows.emplace_back(w);
        for (const QPointer<QWidget>& w : windows)
            if (w) delete w.data();
        flush();
    }

    static QString dataFolder() { return kelst::State().DataFolder; }
    static QString listFile() { return dataFolder() + QStringLiteral("/kl_FILE.MDB"); }
    // Four digits with leading zeros: 3 gives the folder 0003.
    static QString folderOf(int n) { return dataFolder() + QStringLiteral("/%1").arg(n, 4, 10, QChar(u'0')); }

    // The list database with the rows (row 0 holds its text in title).
    static void makeList(const std::vector<ListRow>& rows)
    {
        // Starts from no file, so rows of an earlier call cannot remain. An empty rows list leaves
        // the table as it was created.
        QFile::remove(listFile());
        jet::DatabasePtr slot;
        kelst::CreateFileListDatabase(QStringLiteral("kl_file"), listFile(), slot);
        // Lets go of the creating handle before the file is opened again for filling.
        slot.reset();
        auto db = jet::OpenDatabase(listFile());
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        for (const ListRow& r : rows) {
            rs->AddNew();
            rs->SetValue(QStringLiteral("行番号"), vb::Variant(r.number));
            rs->SetValue(QStringLiteral("和暦"), vb::Variant(r.era));
            rs->SetValue(QStringLiteral("年"), vb::Variant(r.year));
            rs->SetValue(QStringLiteral("タイトル"), vb::Variant(r.title));
            rs->SetValue(QStringLiteral("担当不動産鑑定士"), vb::Variant(r.appraiser));
            rs->Update();
        }
        rs.reset();
        db->Close();
    }

    // The stored rows as "number|era|year|title|appraiser", in number order.
    static QStringList listRows()
    {
        auto db = jet::OpenDatabase(listFile());
        auto rs = db->OpenRecordset(QStringLiteral("SELECT * FROM 主テーブル ORDER BY 行番号"), jet::dbOpenSnapshot);
        QStringList out;
        // Reads a field of the current record by name and shows Null as "null", so a missing value
        // differs from empty text.
        auto t = [&](const char* f) {
            const vb::Variant v = rs->Value(QString::fromUtf8(f));
            return v.isNull() ? QStringLiteral("null") : v.toText();
        };
        for (; !rs->IsEOF(); rs->MoveNext())
            out << t("行番号") + u'|' + t("和暦") + u'|' + t("年") + u'|' + t("タイトル") + u'|' +
                       t("担当不動産鑑定士");
        rs.reset();
        db->Close();
        return out;
    }

    // Optional so that it can be made in SetUp, once the folder is known, and dropped in TearDown
    // before the base fixture ends.
    std::optional<testsupport::OwnTrash> trash_;
};

}  // namespace shellfixture
