// The municipality merge and the site-number conversion as sets of files: what the
// merge does with the target's pairs and prefecture rows in every neighbouring state,
// and what a run cut at a file call leaves after the next start.

#include "cut_off.h"
#include "folder_as_read.h"
#include "rename_fixture.h"

#include "kit/field_guard.h"
#include "maintenance/restore_recovery.h"
#include "platform/controls/number_field.h"
#include "platform/controls/text_field.h"
#include "platform/grid/spread_grid.h"
#include "platform/jet/jet.h"
#include "rename/Kl_Rename.h"
#include "shell/kl_main.h"

#include <QApplication>
#include <QPointer>

namespace merge_sets_test {

namespace {

using namespace renamefixture;
using renaming::Kind;

const QString kMain = QStringLiteral("主テーブル");

class MergeSetTest : public RenameTest {
protected:
    void SetUp() override
    {
        RenameTest::SetUp();
        for (const auto& [site, serial] :
             {std::pair{QStringLiteral("A"), 1}, {QStringLiteral("B"), 2}, std::pair{QStringLiteral("C"), 3}})
            addSite(Key(101, QStringLiteral("中央区"), site, serial, 0), QString(), serial);
        addRow(101, Kind::MemoPrices, kMain, Key(101, QStringLiteral("中央区"), QStringLiteral("A"), 1, 0));
        addSite(port);
        jet::DatabasePtr slot;
        kelst::CreatePrefectureDatabase(1, prefectureFile(), slot, QFileInfo(prefectureFile()).fileName());
        slot.reset();
        for (const auto& [site, serial] :
             {std::pair{QStringLiteral("A"), 1}, {QStringLiteral("B"), 2}, std::pair{QStringLiteral("C"), 3}})
            addRowTo(prefectureFile(), kMain, Key(101, QStringLiteral("中央区"), site, serial, 0));
        addRowTo(prefectureFile(), kMain, port);
        w = new Kl_Rename;
        w->setAttribute(Qt::WA_DeleteOnClose);
    }
    void TearDown() override
    {
        if (w) delete w.data();
        QApplication::processEvents();
        delete kl_main::Loaded();
        RenameTest::TearDown();
    }
    // Every question answered OK.
    void merge()
    {
        for (int i = 0; i < 3; ++i) ui::script::answer(ui::vbOK);
        w->SSCommand1_Click(2);
        w->ImNumber1[17]->SetValue(101);
        w->GuardOf(17)->Settle();
        w->ImText1[13]->SetText(QStringLiteral("中央区"));
        w->ImNumber1[18]->SetValue(102);
        w->GuardOf(18)->Settle();
        w->ImText1[14]->SetText(QStringLiteral("東区"));
        w->CSCmdBtn1_Click(5);
    }
    // Site B-2 of 中央区 becomes B-7, and C-3 moves to 港区 as C-3.
    void convertSites()
    {
        w->ImNumber1[16]->SetValue(101);
        w->CSCmdBtn1_Click(2);
        for (int r = 1; r <= w->vaSpread1[1]->MaxRows(); ++r) {
            const QString site = w->Cell(1, 5, r);
            const auto set = [&](int col, const QString& text) {
                ASSERT_TRUE(w->vaSpread1[1]->SetText(col, r, vb::Variant(text)));
                w->vaSpread1_Change(1, col, r);
            };
            if (site == u"B") set(6, QStringLiteral("7"));
            if (site == u"C") {
                set(2, QStringLiteral("103"));
                set(3, QStringLiteral("港区"));
            }
        }
        ui::script::answer(ui::vbYes);
        w->CSCmdBtn1_Click(3);
    }
    // The folder as it was at the start of the test, its trash and records emptied.
    void putBackOriginal(const std::map<QString, QByteArray>& original)
    {
        for (const QString& name : QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
            QFile::remove(folder() + u'/' + name);
        for (const auto& [name, bytes] : original) ASSERT_TRUE(testsupport::writeBytes(folder() + u'/' + name, bytes));
        ui::script::reset();
    }
    std::map<QString, QByteArray> bytesOf() const
    {
        std::map<QString, QByteArray> out;
        for (const QString& name : QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
            out[name] = testsupport::readBytes(folder() + u'/' + name);
        return out;
    }
    // What a run leaves beside the data file: work folders and records.
    QStringList leftovers() const
    {
        QStringList out =
            QDir(kelst::State().DataFolder).entryList({QStringLiteral(".*.set-*")}, QDir::AllEntries | QDir::Hidden);
        out << QDir(kelst::work::RecordFolder()).entryList(QDir::Files | QDir::Hidden);
        return out;
    }

    const kelst::SiteKey port = Key(103, QStringLiteral("港区"), QStringLiteral("P"), 1, 0);
    QPointer<Kl_Rename> w;
};

// Every neighbouring state of the target 東区 (102): with or without a site file, with
// or without boundary pairs (its own, one of 中央区 naming it, one of 港区 naming it),
// its key shared with a site of 中央区 or not, with or without a row in the
// prefecture file. After the merge no pair names a site of 東区 it did not name before,
// no pair of 東区 with itself appears, the question and the end name 東区's pairs, and
// the prefecture file holds each of 中央区's sites once, under 東区.
TEST_F(MergeSetTest, NothingOfTheTargetComesToNameASiteItDidNotName)
{
    addPairs({{1, Key(101, QStringLiteral("中央区"), QStringLiteral("A"), 1, 0), port}});
    const auto original = bytesOf();
    const QString replacing = QStringLiteral(
        "【東区】のデータは既に存在します。\r\n既存の【東区】データを全て削除して、\r\n"
        "【中央区】のデータを変換しても良ろしいですか？\r\n");
    const QString pairsGo =
        QStringLiteral("既存の【東区】の市町村境界の組（3件）も、【東区】のデータとともに削除されます。\r\n");
    for (int state = 0; state < 16; ++state) {
        const bool siteFile = state & 1, pairs = state & 2, shared = state & 4, prefectureRow = state & 8;
        SCOPED_TRACE(QStringLiteral("site file %1, pairs %2, shared keys %3, prefecture row %4")
                         .arg(siteFile)
                         .arg(pairs)
                         .arg(shared)
                         .arg(prefectureRow)
                         .toStdString());
        putBackOriginal(original);
        const kelst::SiteKey target = shared ? Key(102, QStringLiteral("東区"), QStringLiteral("A"), 1, 0)
                                             : Key(102, QStringLiteral("東区"), QStringLiteral("X"), 0, 0);
        const QString targetText = shared ? QStringLiteral("東区 A1－0") : QStringLiteral("東区 X0－0");
        if (siteFile) addSite(target);
        if (pairs)
            addPairs({{1, target, port},
                      {2, Key(101, QStringLiteral("中央区"), QStringLiteral("B"), 2, 0), target},
                      {1, port, target}});
        if (prefectureRow) addRowTo(prefectureFile(), kMain, target);
        merge();

        std::vector<QString> asked{QStringLiteral("中央区のデータを【東区】に変換を開始しても良いですか？")};
        if (siteFile) asked.push_back(replacing + (pairs ? QStringLiteral("\r\n") + pairsGo : QString()));
        else if (pairs)
            asked.push_back(QStringLiteral("【東区】の市町村境界の組が既に存在します。\r\n") + pairsGo +
                            QStringLiteral("【中央区】のデータを変換しても良ろしいですか？\r\n"));
        QString done = QStringLiteral("【東区】に変換が終了しました。\r\n\r\n変換した行：%1件").arg(10);
        if (pairs)
            done += QStringLiteral("\r\n既存の【東区】の市町村境界の組：3件（【東区】のデータとともに削除）\r\n") +
                    QStringLiteral("中央区 B2－0／") + targetText + QStringLiteral("\r\n") + targetText +
                    QStringLiteral("／港区 P1－0\r\n港区 P1－0／") + targetText;
        asked.push_back(done);
        EXPECT_EQ(ui::script::prompts(), asked);
        // 中央区's own pair follows its site; nothing else names 東区.
        EXPECT_EQ(pairRows(), QStringList{QStringLiteral("102/1: 102|東区|A|1|0 = 103|港区|P|1|0")});
        EXPECT_EQ(rows(prefectureFile(), kMain),
                  (QStringList{QStringLiteral("102|東区|A|1|0"), QStringLiteral("102|東区|B|2|0"),
                               QStringLiteral("102|東区|C|3|0"), QStringLiteral("103|港区|P|1|0")}));
        EXPECT_EQ(mainRows(102, Kind::SiteRecords),
                  (QStringList{QStringLiteral("102|東区|A|1|0"), QStringLiteral("102|東区|B|2|0"),
                               QStringLiteral("102|東区|C|3|0")}));
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u',').toStdString();
    }
}

// A merge and a site-number conversion cut at representative file calls (the kill
// runs under bench/ cut them at every one): the next start leaves the data file's
// folder all old or all new, says once which, and leaves nothing of the run.
TEST_F(MergeSetTest, ARunCutAtAFileCallIsAllOldOrAllNewAfterTheNextStart)
{
    addSite(Key(102, QStringLiteral("東区"), QStringLiteral("X"), 0, 0));
    addPairs({{1, Key(101, QStringLiteral("中央区"), QStringLiteral("A"), 1, 0), port},
              {1, port, Key(101, QStringLiteral("中央区"), QStringLiteral("C"), 3, 0)}});
    const auto original = bytesOf();
    const auto before = testsupport::FolderAsRead(folder());
    enum class Run { Merge, Sites };
    enum class Point { InStagingCopy, AfterFirstSwap, BeforeLastSwap, AtEndBox };
    struct Case {
        Run run;
        Point point;
        bool forward;  // the start finds the plan and carries it through
    };
    const Case cases[] = {{Run::Merge, Point::InStagingCopy, false},
                          {Run::Merge, Point::AfterFirstSwap, true},
                          {Run::Merge, Point::AtEndBox, true},
                          {Run::Sites, Point::InStagingCopy, false},
                          {Run::Sites, Point::BeforeLastSwap, true}};
    // Each run walked through once: what it leaves, and the steps a cut is counted in
    // (every rename, before and after it, and every database open): the first
    // earlier file stepping aside, and the last new file taking its name.
    struct Walk {
        std::map<QString, QStringList> after;
        int afterFirstSwap = 0;
        int beforeLastSwap = 0;
    };
    std::map<Run, Walk> walks;
    for (Run run : {Run::Merge, Run::Sites}) {
        putBackOriginal(original);
        Walk& walk = walks[run];
        int step = 0;
        fs::setRenameHook([&](const QString&, const QString& to, bool done) {
            ++step;
            const QFileInfo into(to);
            if (done && QFileInfo(into.absolutePath()).fileName() == u"old" && walk.afterFirstSwap == 0)
                walk.afterFirstSwap = step;
            if (!done && into.absolutePath() == QDir::cleanPath(folder())) walk.beforeLastSwap = step;
        });
        jet::SetOpenObserver([&](const QString&) { ++step; });
        run == Run::Merge ? merge() : convertSites();
        fs::setRenameHook({});
        jet::SetOpenObserver({});
        walk.after = testsupport::FolderAsRead(folder());
        ASSERT_NE(walk.after, before);
        ASSERT_GT(walk.afterFirstSwap, 0);
        ASSERT_GT(walk.beforeLastSwap, walk.afterFirstSwap);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 at %2").arg(int(c.run)).arg(int(c.point)).toStdString());
        putBackOriginal(original);
        {
            testsupport::CutOff cut(appFolder());
            switch (c.point) {
            case Point::InStagingCopy: cut.atCopy(QStringLiteral("kl_"), 2); break;
            case Point::AfterFirstSwap: cut.atStep(walks[c.run].afterFirstSwap); break;
            case Point::BeforeLastSwap: cut.atStep(walks[c.run].beforeLastSwap); break;
            case Point::AtEndBox:
                cut.atMessage(c.run == Run::Merge ? QStringLiteral("【東区】に変換が終了しました。")
                                                  : QStringLiteral("処理は終了しました。"));
                break;
            }
            c.run == Run::Merge ? merge() : convertSites();
            ASSERT_TRUE(cut.putBack());
        }
        ui::script::reset();
        kelst::maintenance::SettleCutOffReplacements();
        const QString what =
            c.run == Run::Merge ? QStringLiteral("市区町村一括変換") : QStringLiteral("標準宅地番号の変換");
        const std::vector<QString> told =
            c.point == Point::AtEndBox
                ? std::vector<QString>{}
                : std::vector<QString>{
                      c.forward ? QStringLiteral("前回の") + what +
                                      QStringLiteral("は、ファイルの置き換えを始めたところで終わっていたため、"
                                                     "置き換えを最後まで行い、変換後のデータにそろえました。\r\n") +
                                      QDir::toNativeSeparators(QDir::cleanPath(folder()))
                                : QStringLiteral("前回の") + what +
                                      QStringLiteral("が途中で終わっていたため、変換前のデータに戻しました。\r\n") +
                                      QDir::toNativeSeparators(QDir::cleanPath(folder())) +
                                      QStringLiteral("\r\n\r\nもう一度、変換を行ってください。")};
        EXPECT_EQ(ui::script::prompts(), told);
        EXPECT_EQ(testsupport::FolderAsRead(folder()), c.forward ? walks[c.run].after : before);
        if (!c.forward) {
            EXPECT_EQ(bytesOf(), original);
        }
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u',').toStdString();
    }
}

}  // namespace

}  // namespace merge_sets_test
