// The exchange imports (both layouts, from a place or from the mail bundle, and the
// group exchange) into a data file one of whose files the user made read-only: one
// box names the user's own file before anything is read, no word of a finished
// import follows, every file stays as it was and nothing of the run is left.

#include "as_ordinary_user.h"
#include "exchange/exchange_runs.h"
#include "exchange/kl_fd2.h"
#include "exchange/municipality_grid.h"
#include "exchange_fixture.h"
#include "file_set_state.h"

#include "common/data_file_folder.h"
#include "common/file_operations.h"
#include "groups/group_records.h"
#include "platform/vb/conversion.h"

#include <QLineEdit>

namespace read_only_import_test {

using namespace exchangetest;
using exchange::Choices;
using exchange::RunEnd;

namespace {

// Tests compare against this exact text, so the exports, the receiver's rows and the title row
// share this one constant.
const QString kTown = QStringLiteral("テスト市");
// Asked by the mail import before the bundle is read. It is expected as the first prompt in the
// mail cases, ahead of the box naming the read-only file.
const QString kBundleAsk = QStringLiteral("デスクトップにある「メモ価格_01_全て.lzh」より読み込んでも良いですか？");

class ReadOnlyImportTest : public ExchangeTest {
protected:
    // The sender, data file 2: three sites of the town with memo prices, written into
    // the place in both layouts and into the mail bundle. The receiver, data file 1:
    // site 1 and its memo price, and the town's group file.
    void SetUp() override
    {
        ExchangeTest::SetUp();
        // A fatal failure inside the base SetUp only returns from that function, so it is checked
        // here before anything is built on a broken fixture.
        if (HasFatalFailure()) return;
        // The number goes first: the database paths below are worked out at each call for the data
        // file that is current then.
        kelst::State().CurrentDataFileNumber = 2;
        QDir().mkpath(path(QStringLiteral("DATA/0002")));
        addSites(siteDb(12), {site(1), site(2), site(3)});
        addMemo({{1, 123400000}, {2, 98700000}, {3, 4500000}});
        // Inside the loop `current` is the layout flag and hides the method of that name; the list
        // itself is evaluated outside that scope and still calls the method.
        for (const auto& [place, current] : {std::pair{current(), true}, std::pair{old(), false}}) {
            QDir().mkpath(place);
            Choices c = choices(place);
            c.currentLayout = current;
            RecordingView out;
            ASSERT_EQ(exchange::ExportRun(c, out, false), RunEnd::Completed);
        }
        RecordingView out;
        // An empty place with the mail flag set sends the export to the bundle instead of a
        // folder.
        ASSERT_EQ(exchange::ExportRun(choices(QString()), out, true), RunEnd::Completed);
        // From here on the paths mean the receiver's files. Its site 1 holds 11100000 where the
        // sender's holds 123400000, so an import that got through would change the memo file.
        kelst::State().CurrentDataFileNumber = 1;
        addSites(siteDb(12), {site(1)});
        addMemo({{1, 11100000}});
        jet::DatabasePtr slot;
        kelst::CreateGroupDatabase(1, groupFile(), slot, QFileInfo(groupFile()).fileName());
        // Releases the new database so that no handle from the set-up stays on the file a test
        // later makes read-only.
        slot.reset();
        // The exports leave prompts of their own; a test that does not reset the script itself
        // relies on this.
        ui::script::reset();
    }

    QString current() const { return path(QStringLiteral("place")); }
    QString old() const { return path(QStringLiteral("old")); }
    // Worked out at each call, so it follows the current data file number: the sender's file early
    // in SetUp, the receiver's afterwards.
    static QString memoDb() { return exchange::MunicipalityDatabasePath(12, Kind::m); }
    static QString groupFile() { return groups::GroupFilePath(exchange::DataFileFolder(), 12); }

    // The town, site records and memo prices, every sender's data.
    static Choices choices(const QString& place)
    {
        Choices c;
        c.municipalities = {{12, kTown, true}};
        c.kinds[static_cast<std::size_t>(Kind::h)] = true;
        c.kinds[static_cast<std::size_t>(Kind::m)] = true;
        // The rows made by site() name no appraiser, so the own-data filter is kept out of these
        // runs.
        c.ownDataOnly = false;
        c.prefectureCode = 1;
        c.appraiserNumber = 42;
        c.appraiserName = QStringLiteral("山田太郎");
        c.place = place;
        return c;
    }

    static Site site(double n1)
    {
        Site s;
        s.n1 = n1;
        // The short name is built from the number, so site(2) is stored as 地点2.
        s.main = {{QStringLiteral("略称"), vb::Variant(QStringLiteral("地点%1").arg(n1))}};
        s.sub = std::map<QString, vb::Variant>{{QStringLiteral("対象その他特記"), vb::Variant(kTown)}};
        return s;
    }

    static void addMemo(const std::vector<std::pair<double, double>>& prices)
    {
        // The file is made only when the current data file has none; a further call would append
        // rows to it.
        if (!QFileInfo::exists(memoDb())) {
            jet::DatabasePtr slot;
            kelst::CreateMemoPriceDatabase(kelst::State().CurrentDataFileNumber, memoDb(), slot,
                                           QFileInfo(memoDb()).fileName());
        }
        auto db = jet::OpenDatabase(memoDb());
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        for (const auto& [n1, price] : prices) {
            rs->AddNew();
            rs->SetValue(QStringLiteral("市区町村№"), vb::Variant(12.0));
            rs->SetValue(QStringLiteral("市区町村"), vb::Variant(kTown));
            rs->SetValue(QStringLiteral("標準宅地番号"), vb::Variant(QStringLiteral("住宅")));
            // With the second number fixed at 0, the rows of one call differ only by this number
            // and the price.
            rs->SetValue(QStringLiteral("標準宅地番号１"), vb::Variant(n1));
            rs->SetValue(QStringLiteral("標準宅地番号２"), vb::Variant(0.0));
            rs->SetValue(QStringLiteral("今回標準価格A"), vb::Variant(price));
            // A row begun with AddNew is stored only by Update; without it the values set above
            // are lost.
            rs->Update();
        }
        rs.reset();
        db->Close();
    }

    // Call it once the read-only guard is gone. The map holds names and contents, so an added,
    // missing or altered file fails alike.
    void expectUnchanged(const std::map<QString, QByteArray>& before)
    {
        EXPECT_EQ(testsupport::folderBytes(folder()), before);
        EXPECT_TRUE(testsupport::runLeftovers(kelst::State().DataFolder).isEmpty())
            << testsupport::runLeftovers(kelst::State().DataFolder).join(u',').toStdString();
        EXPECT_FALSE(QFileInfo::exists(exchange::BundleTempFolder()));
    }
};

TEST_F(ReadOnlyImportTest, AFileTheUserMadeReadOnlyIsNamedOnceBeforeAnythingIsRead)
{
    // Root may write to a read-only file, which would let the import through, so the body is
    // skipped here when the call reports the test was run again as an ordinary user.
    if (testsupport::RunAgainAsOrdinaryUser()) return;
    // In the memo file cases the site file stays writable. A run that checked each file only on
    // reaching it would already have stored sites 2 and 3, and the byte comparison would show it.
    const struct {
        const char* state;
        bool currentLayout, mail, memoOnly;
        QString file;
    } cases[] = {
        {"place, site file", true, false, false, siteDb(12)},
        {"place, memo file", true, false, false, memoDb()},
        {"place, memo kind alone, memo file", true, false, true, memoDb()},
        {"earlier layout, site file", false, false, false, siteDb(12)},
        {"earlier layout, memo file", false, false, false, memoDb()},
        {"mail bundle, site file", true, true, false, siteDb(12)},
        {"mail bundle, memo file", true, true, false, memoDb()},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.state);
        // Taken anew for each case, before the file is made read-only.
        const auto before = testsupport::folderBytes(folder());
        Choices c = choices(k.mail ? QString() : k.currentLayout ? current() : old());
        c.currentLayout = k.currentLayout;
        if (k.memoOnly) c.kinds[static_cast<std::size_t>(Kind::h)] = false;
        RecordingView view;
        ui::script::reset();
        {
            // Lives only for this block, so the file is released before the folder is compared and
            // the next case begins.
            const testsupport::ReadOnlyFile readOnly(k.file);
            ASSERT_TRUE(readOnly.ok);
            EXPECT_EQ(exchange::ImportRun(c, view, k.mail), RunEnd::NotStarted);
        }
        std::vector<QString> told;
        if (k.mail) told.push_back(kBundleAsk);
        told.push_back(testsupport::readOnlyBox(k.file));
        // The whole list is compared in order: two prompts for mail, one otherwise. A repeated box
        // or a word of completion fails it.
        EXPECT_EQ(ui::script::prompts(), told);
        EXPECT_TRUE(view.unticked.empty());
        expectUnchanged(before);
    }
}

// A file the run does not write may be read-only: the memo kind alone goes through
// over a read-only site file, and says so.
TEST_F(ReadOnlyImportTest, AReadOnlyFileTheRunDoesNotWriteStopsNothing)
{
    if (testsupport::RunAgainAsOrdinaryUser()) return;
    Choices c = choices(current());
    // Leaves the memo prices as the one kind to import, so the site file is not among the files
    // written.
    c.kinds[static_cast<std::size_t>(Kind::h)] = false;
    const QByteArray sites = testsupport::readBytes(siteDb(12));
    RecordingView view;
    {
        const testsupport::ReadOnlyFile readOnly(siteDb(12));
        ASSERT_TRUE(readOnly.ok);
        EXPECT_EQ(exchange::ImportRun(c, view, false), RunEnd::Completed);
    }
    // The only prompt allowed is the completion message, so a warning about the read-only site
    // file would fail here.
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("取込を完了しました！")});
    EXPECT_EQ(testsupport::readBytes(siteDb(12)), sites);
    EXPECT_TRUE(testsupport::runLeftovers(kelst::State().DataFolder).isEmpty());
}

TEST_F(ReadOnlyImportTest, AGroupFileTheUserMadeReadOnlyIsNamedOnceBeforeAnythingIsRead)
{
    if (testsupport::RunAgainAsOrdinaryUser()) return;
    // SetUp exports only site records and memo prices, so the town's group file is put into the
    // place by hand.
    ASSERT_TRUE(testsupport::writeBytes(current() + QStringLiteral("/012_8.txt"), "0\r\n"));
    // The title lists the town for the window.
    {
        jet::DatabasePtr slot;
        kelst::CreateHeaderDatabase(1, titleFile(), slot);
        auto db = jet::OpenDatabase(titleFile());
        auto rs = db->OpenRecordset(QStringLiteral("サブテーブル１"), jet::dbOpenTable);
        rs->AddNew();
        rs->SetValue(QStringLiteral("行番号"), vb::Variant(1.0));
        rs->SetValue(QStringLiteral("市区町村№"), vb::Variant(12.0));
        rs->SetValue(QStringLiteral("市区町村"), vb::Variant(kTown));
        rs->Update();
        rs.reset();
        db->Close();
    }
    // Taken after the group text and the title are written, or they would count as changes made by
    // the run.
    const auto before = testsupport::folderBytes(folder());
    kl_fd2 w;
    w.load_kl_01();
    w.FD_Path->setText(current());
    exchange::SetTick(w.vaSpread1, 1, true);
    // Proves the ticked row is municipality 12. An empty grid would give 0, and the run would then
    // have no town to refuse.
    ASSERT_EQ(vb::Val(exchange::GridText(w.vaSpread1, 2, 1)), 12.0);
    ui::script::reset();
    {
        const testsupport::ReadOnlyFile readOnly(groupFile());
        ASSERT_TRUE(readOnly.ok);
        w.rest_start();
    }
    // The folder question comes first and the refusal second, with nothing after it.
    EXPECT_EQ(ui::script::prompts(), (std::vector<QString>{MduFileOperation::ReadFromFolderQuestion(current()),
                                                           testsupport::readOnlyBox(groupFile())}));
    // The status field must not claim an end either, since the prompts alone would not show that.
    EXPECT_NE(w.Text1->text(), QStringLiteral("処理は終了しました。"));
    expectUnchanged(before);
}

}  // namespace

}  // namespace read_only_import_test
