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

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTimer>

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
    void merge(double from = 101, const QString& fromName = QStringLiteral("中央区"))
    {
        for (int i = 0; i < 3; ++i) ui::script::answer(ui::vbOK);
        w->SSCommand1_Click(2);
        w->ImNumber1[17]->SetValue(from);
        w->GuardOf(17)->Settle();
        w->ImText1[13]->SetText(fromName);
        w->ImNumber1[18]->SetValue(102);
        w->GuardOf(18)->Settle();
        w->ImText1[14]->SetText(QStringLiteral("東区"));
        w->CSCmdBtn1_Click(5);
    }
    // A contact pair of kl_opt1: site A with its 行番号 and partner B (creating the file).
    static void addContact(const kelst::SiteKey& a, double row, const kelst::SiteKey& b)
    {
        if (!QFileInfo::exists(side("kl_opt1.MDB"))) {
            jet::DatabasePtr slot;
            kelst::CreateOpt1Database(1, side("kl_opt1.MDB"), slot, QStringLiteral("kl_opt1.MDB"));
        }
        Values values;
        values.emplace(QStringLiteral("行番号"), vb::Variant(row));
        values.emplace(QStringLiteral("行市区町村№"), vb::Variant(b.MunicipalityNo));
        values.emplace(QStringLiteral("行市区町村"), vb::Variant(b.Municipality));
        values.emplace(QStringLiteral("行宅地番号"), vb::Variant(b.SiteNumber));
        values.emplace(QStringLiteral("行宅地番号１"), vb::Variant(b.SiteNumber1));
        values.emplace(QStringLiteral("行宅地番号２"), vb::Variant(b.SiteNumber2));
        addRowTo(side("kl_opt1.MDB"), kMain, a, values);
    }
    static void addVolume(const kelst::SiteKey& key)
    {
        if (!QFileInfo::exists(side("kl_opt3.MDB"))) {
            jet::DatabasePtr slot;
            kelst::CreateOpt3Database(1, side("kl_opt3.MDB"), slot, QStringLiteral("kl_opt3.MDB"));
        }
        addRowTo(side("kl_opt3.MDB"), kMain, key);
    }
    // The contact pairs as "A site|行番号|B site", sorted.
    static QStringList contacts()
    {
        return rows(side("kl_opt1.MDB"), kMain,
                    {QStringLiteral("行番号"), QStringLiteral("行市区町村№"), QStringLiteral("行市区町村"),
                     QStringLiteral("行宅地番号"), QStringLiteral("行宅地番号１"), QStringLiteral("行宅地番号２")});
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
// with or without contact pairs in kl_opt1 (the same three), its key shared with a
// site of 中央区 or not, with or without a row in the prefecture file and
// in kl_opt3. After the merge no pair of either file names a site of 東区 it did not
// name before, no pair of 東区 with itself appears, the question and the end name
// 東区's pairs of both files, 中央区's pairs follow it as their own site and as partner
// (港区's contact pair naming 中央区 C-3 under an older name among them), and the
// prefecture file and kl_opt3 hold each of 中央区's sites once, under 東区.
TEST_F(MergeSetTest, NothingOfTheTargetComesToNameASiteItDidNotName)
{
    addPairs({{1, Key(101, QStringLiteral("中央区"), QStringLiteral("A"), 1, 0), port}});
    addContact(Key(101, QStringLiteral("中央区"), QStringLiteral("A"), 1, 0), 1, port);
    addContact(port, 1, Key(101, QStringLiteral("旧中央区"), QStringLiteral("C"), 3, 0));
    addVolume(Key(101, QStringLiteral("中央区"), QStringLiteral("A"), 1, 0));
    const auto original = bytesOf();
    const QString replacing = QStringLiteral(
        "【東区】のデータは既に存在します。\r\n既存の【東区】データを全て削除して、\r\n"
        "【中央区】のデータを変換しても良ろしいですか？\r\n");
    const QString pairsGo =
        QStringLiteral("既存の【東区】の市町村境界の組（3件）も、【東区】のデータとともに削除されます。\r\n");
    const QString contactsGo =
        QStringLiteral("既存の【東区】の接点標準宅地の組（3件）も、【東区】のデータとともに削除されます。\r\n");
    for (int state = 0; state < 64; ++state) {
        const bool siteFile = state & 1, pairs = state & 2, shared = state & 4, prefectureRow = state & 8,
                   contactPairs = state & 16, volumeRow = state & 32;
        SCOPED_TRACE(QStringLiteral("site file %1, pairs %2, shared keys %3, prefecture row %4, contacts %5, "
                                    "kl_opt3 row %6")
                         .arg(siteFile)
                         .arg(pairs)
                         .arg(shared)
                         .arg(prefectureRow)
                         .arg(contactPairs)
                         .arg(volumeRow)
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
        if (contactPairs) {
            addContact(target, 1, port);
            addContact(Key(101, QStringLiteral("中央区"), QStringLiteral("B"), 2, 0), 1, target);
            addContact(port, 2, target);
        }
        if (prefectureRow) addRowTo(prefectureFile(), kMain, target);
        if (volumeRow) addVolume(target);
        merge();

        std::vector<QString> asked{QStringLiteral("中央区のデータを【東区】に変換を開始しても良いですか？")};
        const QString going = (pairs ? pairsGo : QString()) + (contactPairs ? contactsGo : QString());
        if (siteFile) asked.push_back(replacing + (going.isEmpty() ? QString() : QStringLiteral("\r\n") + going));
        else if (!going.isEmpty())
            asked.push_back(QStringLiteral("【東区】の") +
                            (pairs && contactPairs ? QStringLiteral("市町村境界の組と接点標準宅地の組")
                             : pairs               ? QStringLiteral("市町村境界の組")
                                                   : QStringLiteral("接点標準宅地の組")) +
                            QStringLiteral("が既に存在します。\r\n") + going +
                            QStringLiteral("【中央区】のデータを変換しても良ろしいですか？\r\n"));
        QString done = QStringLiteral("【東区】に変換が終了しました。\r\n\r\n変換した行：%1件").arg(12);
        const QString named = QStringLiteral("中央区 B2－0／") + targetText + QStringLiteral("\r\n") + targetText +
                              QStringLiteral("／港区 P1－0\r\n港区 P1－0／") + targetText;
        if (pairs)
            done +=
                QStringLiteral("\r\n既存の【東区】の市町村境界の組：3件（【東区】のデータとともに削除）\r\n") + named;
        if (contactPairs)
            done +=
                QStringLiteral("\r\n既存の【東区】の接点標準宅地の組：3件（【東区】のデータとともに削除）\r\n") + named;
        asked.push_back(done);
        EXPECT_EQ(ui::script::prompts(), asked);
        // 中央区's own pairs follow its site; 港区's contact pair naming 中央区 C-3 names
        // it under 東区; nothing else names 東区.
        EXPECT_EQ(pairRows(), QStringList{QStringLiteral("102/1: 102|東区|A|1|0 = 103|港区|P|1|0")});
        EXPECT_EQ(contacts(), (QStringList{QStringLiteral("102|東区|A|1|0|1|103|港区|P|1|0"),
                                           QStringLiteral("103|港区|P|1|0|1|102|東区|C|3|0")}));
        EXPECT_EQ(rows(prefectureFile(), kMain),
                  (QStringList{QStringLiteral("102|東区|A|1|0"), QStringLiteral("102|東区|B|2|0"),
                               QStringLiteral("102|東区|C|3|0"), QStringLiteral("103|港区|P|1|0")}));
        EXPECT_EQ(rows(side("kl_opt3.MDB"), kMain), QStringList{QStringLiteral("102|東区|A|1|0")});
        EXPECT_EQ(mainRows(102, Kind::SiteRecords),
                  (QStringList{QStringLiteral("102|東区|A|1|0"), QStringLiteral("102|東区|B|2|0"),
                               QStringLiteral("102|東区|C|3|0")}));
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u',').toStdString();
    }
}

// A source with memo prices (and a row in the prefecture file) but no site file brings
// no sites: its prices would come to name the target's sites of the same keys, and
// nothing of a target with data goes for it. Onto a target with a site file or a memo
// file the run is refused, said, and every file stays as it was; onto a number without
// files its data takes the number.
TEST_F(MergeSetTest, ASourceWithoutSitesIsNotLaidOverTheTargetsData)
{
    const kelst::SiteKey north = Key(104, QStringLiteral("北区"), QStringLiteral("A"), 1, 0);
    Values price;
    price.emplace(QStringLiteral("今回標準価格A"), vb::Variant(200100.0));
    addRow(104, Kind::MemoPrices, kMain, north, price);
    addRowTo(prefectureFile(), kMain, north);
    const auto original = bytesOf();
    const kelst::SiteKey east = Key(102, QStringLiteral("東区"), QStringLiteral("A"), 1, 0);
    const QString start = QStringLiteral("北区のデータを【東区】に変換を開始しても良いですか？");
    const QString refused = QStringLiteral(
        "【北区】（市区町村№104）には標準宅地調書がありません。\r\n"
        "既存の【東区】のデータに重ねて変換することはできません。\r\n変換は行いませんでした。");
    struct Case {
        bool siteFile;
        bool memoFile;
    };
    for (const Case c : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
        SCOPED_TRACE(QStringLiteral("site file %1, memo file %2").arg(c.siteFile).arg(c.memoFile).toStdString());
        putBackOriginal(original);
        if (c.siteFile) addSite(east);
        if (c.memoFile) {
            Values own;
            own.emplace(QStringLiteral("今回標準価格A"), vb::Variant(185500.0));
            addRow(102, Kind::MemoPrices, kMain, east, own);
        }
        const auto before = bytesOf();
        merge(104, QStringLiteral("北区"));
        if (c.siteFile || c.memoFile) {
            EXPECT_EQ(ui::script::prompts(), (std::vector<QString>{start, refused}));
            EXPECT_EQ(bytesOf(), before);
        } else {
            EXPECT_EQ(ui::script::prompts(),
                      (std::vector<QString>{start, QStringLiteral("【東区】に変換が終了しました。\r\n\r\n"
                                                                  "変換した行：2件")}));
            EXPECT_EQ(mainRows(102, Kind::MemoPrices, {QStringLiteral("今回標準価格A")}),
                      QStringList{QStringLiteral("102|東区|A|1|0|200100")});
            EXPECT_FALSE(QFileInfo::exists(file(104, Kind::MemoPrices)));
            EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u',').toStdString();
        }
    }
}

// The merge's question and end box as a user sees them, over the window at 1366x768
// with names of real length and many pairs named: each box is saved with the screen
// around it (under Xvfb the screen is the box's own), and none reaches past the screen.
TEST_F(MergeSetTest, BoxesAt1366x768)
{
    const QString out = qEnvironmentVariable("KELST_SCREENSHOTS");
    if (out.isEmpty()) GTEST_SKIP() << "KELST_SCREENSHOTS is not set";
    QDir().mkpath(out);
    const QString nachi = QStringLiteral("東牟婁郡那智勝浦町"), taiji = QStringLiteral("東牟婁郡太地町"),
                  kami = QStringLiteral("西牟婁郡上富田町");
    masterfixtures::MakeCodeMaster(kelst::State().CodeFolder + QStringLiteral("/code_313.MDB"), 3,
                                   {{1, 421, nachi}, {2, 422, taiji}, {3, 423, kami}});
    std::vector<Pair> pairs;
    for (int n = 1; n <= 12; ++n) {
        const kelst::SiteKey from = Key(421, nachi, QStringLiteral("Ａ"), 1, n);
        const kelst::SiteKey onto = Key(422, taiji, QStringLiteral("Ａ"), 1, n);
        const kelst::SiteKey other = Key(423, kami, QStringLiteral("Ｂ"), 2, n);
        addSite(from);
        addSite(onto);
        addSite(other);
        pairs.push_back({double(n), n % 2 ? onto : other, n % 2 ? other : onto});
        addContact(n % 3 ? onto : other, n, n % 3 ? other : onto);
        // Pairs naming a site the source does not hold: named at the end as well.
        pairs.push_back(
            {double(100 + n), Key(423, kami, QStringLiteral("Ｃ"), 3, n), Key(421, nachi, QStringLiteral("Ｚ"), 9, n)});
    }
    addPairs(pairs);
    ui::script::enable(false);
    struct Restore {
        ~Restore() { ui::script::enable(true); }
    } restore;
    QFont font(QStringLiteral("IPAGothic"), 9);
    const QFont saved = QApplication::font();
    QApplication::setFont(font);
    w->resize(1366, 740);
    w->show();
    int seen = 0;
    QStringList outside;
    auto* timer = new QTimer(w);
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, timer, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        QApplication::processEvents();
        const QRect screen = box->screen()->geometry();
        if (!screen.contains(box->frameGeometry())) outside << box->text();
        box->screen()->grabWindow(0).save(out + QStringLiteral("/merge_box_%1.png").arg(++seen));
        for (QAbstractButton* b : box->buttons())
            if (b->text() == u"OK" || b->text().startsWith(QStringLiteral("はい"))) return b->click();
    });
    timer->start();
    w->SSCommand1_Click(2);
    w->ImNumber1[17]->SetValue(421);
    w->GuardOf(17)->Settle();
    w->ImText1[13]->SetText(nachi);
    w->ImNumber1[18]->SetValue(422);
    w->GuardOf(18)->Settle();
    w->ImText1[14]->SetText(taiji);
    w->CSCmdBtn1_Click(5);
    // Then memo prices of 那智勝浦町 without its sites, onto 太地町 that now has them.
    addRow(421, Kind::MemoPrices, kMain, Key(421, nachi, QStringLiteral("Ａ"), 1, 1));
    w->CSCmdBtn1_Click(5);
    timer->stop();
    QApplication::setFont(saved);
    EXPECT_EQ(seen, 5);
    EXPECT_TRUE(outside.isEmpty()) << outside.join(u'|').toStdString();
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
