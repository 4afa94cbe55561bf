// The windows whose rows are a municipality's, called up by the number in their
// municipality field, saved under it and asked about before they are left: the memo
// prices (kl_03), the trend table (kl_04) and the site groups (kl_08), as one table.
//
// - A municipality merged away since its rows were stored (the master dropped 219, the
//   data file holds its rows under 219 大野城市) is called up by its number, shows its
//   rows under the name they carry, and its rows are saved back under that key.
// - Rows changed, then a number typed in the municipality field and not left (one the
//   master does not hold, or another municipality): closing with はい saves the rows
//   shown under the municipality they belong to, and the window goes; the number typed
//   loads and writes nothing.

#include "code_fields_data.h"
#include "data_file_fixture.h"
#include "test_support.h"

#include "grid_cells.h"
#include "key_events.h"

#include "common/data_file_folder.h"
#include "common/municipality_files.h"
#include "groups/kl_08.h"
#include "kit/work_windows.h"
#include "masters/code_pick_list.h"
#include "memoprice/kl_03.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"
#include "program_windows.h"
#include "shell/kl_main.h"
#include "trend/kl_04.h"

#include <QApplication>
#include <QPointer>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace municipality_keys_test {

namespace {

using codefieldsdata::kMergedAway;

struct KeyWindow {
    const char* name;
    kelst::MunicipalityFileKind saved;  // the file its rows are saved into
    // The user changes row 1 (n: a value of the change, another each time).
    std::function<void(QWidget*, grid::SpreadGrid*, int n)> edit;
};

const std::vector<KeyWindow>& KeyWindows()
{
    static const std::vector<KeyWindow> windows = {
        {"kl_03", kelst::MemoPriceFile,
         [](QWidget*, grid::SpreadGrid* g, int n) { testsupport::typeInCell(g, 6, 1, QString::number(50000 + n)); }},
        {"kl_04", kelst::CorrectionRateFile,
         [](QWidget*, grid::SpreadGrid* g, int n) {
             testsupport::typeInCell(g, kl_04::kColRateB, 1, QString::number(90 + n));
         }},
        {"kl_08", kelst::GroupFile,
         [](QWidget* w, grid::SpreadGrid* g, int n) {
             g->ClearSelection();
             ASSERT_TRUE(g->userMoveTo(6, 1));
             static_cast<kl_08*>(w)->SetGroupClass(1 + n % 3);
         }},
    };
    return windows;
}

// The municipality key and the rows of each file of a municipality, as stored.
std::set<std::pair<double, QString>> StoredKeys(double number, kelst::MunicipalityFileKind kind, long* rows)
{
    std::set<std::pair<double, QString>> keys;
    *rows = 0;
    const QString path = kelst::MunicipalityFilePath(kelst::DataFileFolder(1), number, kind);
    if (!QFileInfo::exists(path)) return keys;
    auto db = jet::OpenDatabase(path);
    auto rs = db->OpenRecordset(QStringLiteral("SELECT 市区町村№, 市区町村 FROM 主テーブル"), jet::dbOpenSnapshot);
    for (; !rs->IsEOF(); rs->MoveNext()) {
        ++*rows;
        keys.emplace(rs->Value(0).numberValue(), rs->Value(1).toText().trimmed());
    }
    rs.reset();
    db->Close();
    return keys;
}

class MunicipalityKeysTest : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        trash_.emplace(appFolder());
        ui::modal::reset();
        app::RegisterProgramWindows();
        codefieldsdata::Make(appFolder());
        codefieldsdata::StoreMergedAway();
    }
    void TearDown() override
    {
        if (window_) delete window_.data();
        delete kl_main::Loaded();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        ui::modal::reset();
        trash_.reset();
        AppTest::TearDown();
    }

    static void settle()
    {
        for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
    }

    // Opens the window by its name; its pick list, number field and grid.
    void open(const KeyWindow& k)
    {
        const QWidgetList before = QApplication::allWidgets();
        if (QString::fromLatin1(k.name) == u"kl_03") app::OpenWorkWindow(QStringLiteral("kl_03"), QString(), 0, 0);
        else app::OpenWorkWindow(QString::fromLatin1(k.name));
        settle();
        for (QWidget* w : QApplication::allWidgets())
            if (!before.contains(w) && QString::fromLatin1(w->metaObject()->className()) == QString::fromLatin1(k.name))
                window_ = w;
        ASSERT_TRUE(window_) << k.name;
        window_->setAttribute(Qt::WA_DeleteOnClose, false);
        window_->show();
        window_->activateWindow();
        QApplication::setActiveWindow(window_);
        pickList_ = window_->findChild<kl_mst::CodePickList*>();
        ASSERT_TRUE(pickList_);
        grid_ = window_->findChild<grid::SpreadGrid*>(QStringLiteral("vaSpread1"));
        ASSERT_TRUE(grid_);
        ui::script::reset();
    }

    QSpinBox* number() const { return static_cast<QSpinBox*>(pickList_->Field()->NumberControl()); }
    QString shownName() const { return pickList_->Field()->ShownName().trimmed(); }

    // The user types the number into the municipality field, and Enter when asked.
    void type(double code, bool enter)
    {
        QSpinBox* n = number();
        n->setFocus(Qt::TabFocusReason);
        settle();
        n->clear();
        for (QChar d : QString::number(code))
            testsupport::key(QApplication::focusWidget(), Qt::Key_0 + d.digitValue(), QString(d));
        if (enter) testsupport::key(QApplication::focusWidget(), Qt::Key_Return);
        settle();
    }

    int said(const QString& text) const
    {
        int n = 0;
        for (const QString& p : ui::script::prompts()) n += p == text;
        return n;
    }

    std::optional<testsupport::OwnTrash> trash_;
    QPointer<QWidget> window_;
    kl_mst::CodePickList* pickList_ = nullptr;
    grid::SpreadGrid* grid_ = nullptr;
};

TEST_F(MunicipalityKeysTest, AMunicipalityMergedAwayIsCalledUpByItsNumberAndSavedBackUnderItsStoredKey)
{
    const QString stored = QString::fromUtf16(kMergedAway.name);
    for (const KeyWindow& k : KeyWindows()) {
        SCOPED_TRACE(k.name);
        open(k);
        if (HasFatalFailure()) return;
        type(kMergedAway.code, true);
        EXPECT_EQ(ui::script::prompts(), std::vector<QString>{});
        EXPECT_EQ(shownName(), stored);
        EXPECT_FALSE(pickList_->Field()->Holding());
        ASSERT_EQ(grid_->MaxRows(), 2);
        k.edit(window_, grid_, 0);
        if (HasFatalFailure()) return;
        ui::script::reset();
        ui::script::answer(ui::vbYes);
        window_->close();
        settle();
        EXPECT_EQ(said(stored + QStringLiteral("を保存しますか？")), 1) << ui::script::prompts().size();
        EXPECT_EQ(said(stored + QStringLiteral("を保存しました！")), 1);
        EXPECT_FALSE(window_ && window_->isVisible());
        long rows = 0;
        const auto keys = StoredKeys(kMergedAway.code, k.saved, &rows);
        EXPECT_GE(rows, 1);
        EXPECT_EQ(keys, (std::set<std::pair<double, QString>>{{kMergedAway.code, stored}}));
        if (window_) delete window_.data();
        delete kl_main::Loaded();
    }
}

TEST_F(MunicipalityKeysTest, ClosingWithANumberTypedSavesTheRowsShownUnderTheirOwnMunicipality)
{
    const QString kurume = QStringLiteral("久留米市");
    // Typed and not left: a number no master or data file knows, and another municipality.
    int n = 0;
    for (const double typed : {998.0, 216.0}) {
        ++n;
        for (const KeyWindow& k : KeyWindows()) {
            SCOPED_TRACE(std::string(k.name) + " " + std::to_string(static_cast<int>(typed)));
            open(k);
            if (HasFatalFailure()) return;
            type(203, true);
            ASSERT_EQ(shownName(), kurume);
            ASSERT_EQ(grid_->MaxRows(), 2);
            long before = 0;
            StoredKeys(216, k.saved, &before);
            const QByteArray was =
                testsupport::readBytes(kelst::MunicipalityFilePath(kelst::DataFileFolder(1), 203, k.saved));
            k.edit(window_, grid_, n);
            if (HasFatalFailure()) return;
            type(typed, false);
            ui::script::reset();
            ui::script::answer(ui::vbYes);
            window_->close();
            settle();
            EXPECT_EQ(ui::script::prompts(), (std::vector<QString>{kurume + QStringLiteral("を保存しますか？"),
                                                                   kurume + QStringLiteral("を保存しました！")}));
            EXPECT_FALSE(window_ && window_->isVisible());
            const QString saved = kelst::MunicipalityFilePath(kelst::DataFileFolder(1), 203, k.saved);
            EXPECT_NE(testsupport::readBytes(saved), was);
            long rows = 0;
            EXPECT_EQ(StoredKeys(203, k.saved, &rows), (std::set<std::pair<double, QString>>{{203, kurume}}));
            long after = 0;
            StoredKeys(216, k.saved, &after);
            EXPECT_EQ(after, before);  // the number typed writes nothing
            EXPECT_FALSE(QFileInfo::exists(kelst::MunicipalityFilePath(kelst::DataFileFolder(1), 998, k.saved)));
            if (window_) delete window_.data();
            delete kl_main::Loaded();
        }
    }
}

}  // namespace

}  // namespace municipality_keys_test
