// The earlier data-exchange window: how it opens, the export run over the ticked
// municipalities from its buttons, what it keeps when it closes, and its events
// (the Shift range of ticks, Enter in the code fields, a pick from the list).

#include "exchange/legacy/kl_fd.h"
#include "grid_cells.h"
#include "kit/work_windows.h"
#include "masters/code_lists.h"
#include "program_windows.h"
#include "shell/kl_main.h"

#include "common/settings_files.h"
#include "exchange_fixture.h"
#include "platform/grid/spread_grid.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace kl_fd_test {

using testsupport::cellText;

using namespace exchangetest;

namespace {

// The window with every status line it shows.
class RecordingWindow : public kl_fd {
public:
    // The base class handles the text first and the copy is stored afterwards, so the window
    // behaves as kl_fd does and the test reads the list later.
    void SetStatus(const QString& text) override
    {
        kl_fd::SetStatus(text);
        statuses.push_back(text);
    }
    // Texts stand in call order and nothing clears them, so a filtered copy still shows the order
    // in which the kinds were written.
    std::vector<QString> statuses;
};

class KlFdTest : public ExchangeTest {
protected:
    // The tests below count on two grid rows after this: row 1 is municipality 12 (テスト市), row 2 is
    // municipality 7 (七町). Grid cells are addressed column first, so cell (1, 2) is the tick of
    // municipality 7.
    void SetUp() override
    {
        ExchangeTest::SetUp();
        writeTitle();
    }

    QString dataIni() const { return path(QStringLiteral("DATA/0001/Kelst.ini")); }

    // Municipality 7 "七町" with one site and a database of every kind.
    static void municipalitySevenWithEveryKind()
    {
        Site s;
        s.number = 7;
        s.name = QStringLiteral("七町");
        s.sub = std::map<QString, vb::Variant>{};
        addSites(siteDb(7), {s});
        // One handle is passed to the four creators in turn and is not read here; the tests need
        // only the files. The site records (kind h) come from addSites above, so with these four
        // all five kinds exist.
        jet::DatabasePtr slot;
        kelst::CreateMemoPriceDatabase(1, exchange::MunicipalityDatabasePath(7, Kind::m), slot,
                                       QStringLiteral("kl_007_m.MDB"));
        kelst::CreateRankingDatabase(1, exchange::MunicipalityDatabasePath(7, Kind::s), slot,
                                     QStringLiteral("kl_007_s.MDB"));
        kelst::CreateCorrectionRateDatabase(1, exchange::MunicipalityDatabasePath(7, Kind::d), slot,
                                            QStringLiteral("kl_007_d.MDB"));
        kelst::CreateFreeColumnDatabase(1, exchange::MunicipalityDatabasePath(7, Kind::k), slot,
                                        QStringLiteral("kl_007_k.MDB"));
    }

    // A code master of the kind at CODE/<file>: rows 1 … n with codes and names.
    void codeMaster(int kind, const QString& file, const std::vector<std::pair<double, QString>>& rows) const
    {
        const QString master = path(QStringLiteral("CODE/") + file);
        jet::DatabasePtr db;
        // The creator makes the file with its table; the file is then opened again by path, so the
        // rows go in through a handle of this helper's own.
        kl_mst::CreateCodeMasterDatabase(kind, master, db);
        db = jet::OpenDatabase(master);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        // Row numbers follow the order of the list, not the codes: {1, 5, 13} is stored as rows 1,
        // 2, 3. The pre-increment makes the first row 1.
        double n = 0;
        for (const auto& [code, name] : rows) {
            rs->AddNew();
            rs->SetValue(QStringLiteral("行番号"), vb::Variant(++n));
            rs->SetValue(QStringLiteral("コード"), vb::Variant(code));
            rs->SetValue(QStringLiteral("項目1"), vb::Variant(name));
            rs->Update();
        }
        // The recordset is let go before the database it belongs to is closed.
        rs.reset();
        db->Close();
    }
};

TEST_F(KlFdTest, OpensAsTheEarlierWindowWithFormH27AndSiteRecordsAndMemoPrices)
{
    kl_fd w;
    w.resize(1366, 768);
    w.Disp();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("データ授受"));
    ASSERT_EQ(w.vaSpread1->MaxRows(), 2);
    EXPECT_EQ(cellText(w.vaSpread1, 3, 2), QStringLiteral("七町"));
    EXPECT_EQ(w.Opt[0]->text(), QStringLiteral("H27"));
    EXPECT_EQ(w.Opt[1]->text(), QStringLiteral("H24"));
    EXPECT_TRUE(w.Opt[0]->isChecked());
    EXPECT_TRUE(w.Option1[1]->isChecked());
    // Only kinds 0 and 1 start ticked; every index from 2 up must be clear.
    for (int i = 0; i < exchange::kKindCount; ++i) EXPECT_EQ(w.Check1[i]->isChecked(), i <= 1) << i;
    EXPECT_EQ(w.GetFieldSeparator(), QStringLiteral(","));
    EXPECT_FALSE(w.Choices().currentLayout);
    EXPECT_TRUE(w.Choices().legacy);
    // Choices() is asked again after the click, so the form must follow the button: index 1 is the
    // one labelled H24. Index 0 is put back afterwards, so the picture below shows the form the
    // window opened with.
    w.Opt_Click(1);
    EXPECT_EQ(w.Choices().form, exchange::old_layout::Edition::H24);
    w.Opt_Click(0);

    const QString shot = path(QStringLiteral("kl_fd.png"));
    w.show();
    EXPECT_TRUE(w.grab().toImage().save(shot));
    // The picture is copied out only when the variable names a folder. QFile::copy does not
    // replace an existing file, so an earlier kl_fd.png there has to be removed first.
    if (!qEnvironmentVariableIsEmpty("KELST_SCREENSHOTS"))
        QFile::copy(shot, qEnvironmentVariable("KELST_SCREENSHOTS") + QStringLiteral("/kl_fd.png"));
}

// Two ticked municipalities, the first without site records: one warning for it,
// the five writers in the order h, m, s, d, k for the second, and only the second
// loses its tick; the ticks and the all/own choice outlive the window.
TEST_F(KlFdTest, ExportRunSkipsAMunicipalityWithoutSiteRecordsAndKeepsItsTick)
{
    // Only municipality 7 gets databases. Municipality 12 is ticked as well but has no site
    // records, which is what brings the warning.
    municipalitySevenWithEveryKind();
    const QString dest = path(QStringLiteral("usb"));
    QDir().mkpath(dest);
    {
        // Created with new and not deleted here: after the return command the window's end is left
        // to the deferred deletion delivered below.
        auto* w = new RecordingWindow;
        w->Disp();
        w->Option1_Click(0);
        w->FD_Path->setText(dest);
        w->CSCmdBtn1_Click(2);  // every municipality
        w->CSCmdBtn1_Click(4);  // every kind
        w->CSCmdBtn1_Click(0);
        // The whole list is compared, so order and number both count: two questions before any
        // work, then a single warning for テスト市 although all its kinds are ticked.
        EXPECT_EQ(ui::script::prompts(),
                  (std::vector<QString>{
                      QStringLiteral("全てのデータを、指定した場所に複写しても良いですか？"),
                      QStringLiteral("「") + dest + QStringLiteral("」フォルダに複写しても良いですか？"),
                      QStringLiteral("テスト市の標準宅地調書が有りません！"),
                  }));
        // Other status lines are left out; only the texts that announce the copying of a kind are
        // compared, and none of them may name テスト市.
        std::vector<QString> started;
        for (const QString& s : w->statuses)
            if (s.endsWith(QStringLiteral("複写中・・・"))) started.push_back(s);
        EXPECT_EQ(started, (std::vector<QString>{
                               QStringLiteral("ただ今、「七町」標準宅地調書複写中・・・"),
                               QStringLiteral("ただ今、「七町」メモ価格複写中・・・"),
                               QStringLiteral("ただ今、「七町」検討対象地点複写中・・・"),
                               QStringLiteral("ただ今、「七町」時点修正率推移表複写中・・・"),
                               QStringLiteral("ただ今、「七町」項目内容複写中・・・"),
                           }));
        // A file name is the municipality number padded to three digits, then the letter of the
        // kind: 7 and h give 007_h.txt.
        for (const char* kind : {"h", "m", "s", "d", "k"})
            EXPECT_TRUE(QFileInfo::exists(dest + QStringLiteral("/007_%1.txt").arg(QLatin1String(kind)))) << kind;
        EXPECT_FALSE(QFileInfo::exists(dest + QStringLiteral("/012_h.txt")));
        EXPECT_EQ(cellText(w->vaSpread1, 1, 1), QStringLiteral("1"));
        EXPECT_EQ(cellText(w->vaSpread1, 1, 2), QStringLiteral("0"));
        EXPECT_EQ(w->Text1->text(), QStringLiteral("処理は終了しました。"));
        w->HandleToolbarCommand(QStringLiteral("ID_戻る"));
    }
    // Deferred deletions are delivered explicitly because no event loop runs here. The settings
    // are read, and the second window is opened, only after this, so whatever the first window
    // writes on its way out is already in place.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // TaishoDat holds the index of the chosen Option1 button, here 0. Each tick has its own key,
    // Siku and the number in three digits, so municipality 12 is Siku012.
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("kl_fd"), QStringLiteral("TaishoDat"), dataIni()),
              QStringLiteral("0"));
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("kl_fd"), QStringLiteral("Siku012"), dataIni()),
              QStringLiteral("1"));
    EXPECT_EQ(ZkGlobal::ReadIniString(QStringLiteral("kl_fd"), QStringLiteral("Siku007"), dataIni()),
              QStringLiteral("0"));
    // A fresh window must show the same state from the stored settings alone, the path included.
    kl_fd again;
    again.Disp();
    EXPECT_TRUE(again.Option1[0]->isChecked());
    EXPECT_EQ(cellText(again.vaSpread1, 1, 1), QStringLiteral("1"));
    EXPECT_EQ(cellText(again.vaSpread1, 1, 2), QStringLiteral("0"));
    EXPECT_EQ(again.FD_Path->text(), dest);
}

// The form "H24" in the window: line 1 of the site records carries it and every
// record ends after value 160; a memo-price record after its twelfth value.
TEST_F(KlFdTest, FormH24WritesTheShorterRecords)
{
    municipalitySevenWithEveryKind();
    const QString dest = path(QStringLiteral("usb"));
    QDir().mkpath(dest);
    kl_fd w;
    w.Disp();
    w.Option1_Click(0);
    w.Opt_Click(1);
    w.FD_Path->setText(dest);
    // Row 2 is municipality 7. The kinds are left as they open, so site records and memo prices
    // are the two files read below.
    w.vaSpread1->userClickCell(1, 2);
    w.CSCmdBtn1_Click(0);
    const QStringList sites = throughIconv(dest + QStringLiteral("/007_h.txt")).split(QStringLiteral("\r\n"));
    ASSERT_GE(sites.size(), 2);
    EXPECT_EQ(sites[0], QStringLiteral("\"H24\",1"));
    // Counting by commas works only while no value in the record contains one itself.
    EXPECT_EQ(sites[1].split(u',').size(), 160);
    EXPECT_TRUE(sites[1].endsWith(QStringLiteral(",0,0,0,0,0")));
    const QStringList memo = throughIconv(dest + QStringLiteral("/007_m.txt")).split(QStringLiteral("\r\n"));
    ASSERT_GE(memo.size(), 2);
    EXPECT_EQ(memo[0], QStringLiteral("1"));
    // Twelve values: the number, two quoted texts, a 1, seven zeros and an empty quoted text, 1 +
    // 2 + 1 + 7 + 1 = 12.
    EXPECT_EQ(memo[1], QStringLiteral("7,\"七町\",\"住宅\",1,0,0,0,0,0,0,0,\"\""));
}

TEST_F(KlFdTest, ShiftReleaseTicksTheRowsDownToTheRowEntered)
{
    kl_fd w;
    w.Disp();
    // The signal takes this flag as its third argument; the test does not look at it afterwards.
    bool cancel = false;
    emit w.vaSpread1->LeaveRow(2, 1, cancel);  // upward: nothing
    w.vaSpread1_MouseUp(1);
    EXPECT_EQ(cellText(w.vaSpread1, 1, 1), QStringLiteral("0"));
    EXPECT_EQ(cellText(w.vaSpread1, 1, 2), QStringLiteral("0"));
    // LeaveRow gives the row left and the row entered, here 1 and 2. The release without Shift
    // must not use the range up: the Shift release after it, with no new LeaveRow between, still
    // ticks rows 1 and 2.
    emit w.vaSpread1->LeaveRow(1, 2, cancel);
    w.vaSpread1_MouseUp(0);  // without Shift alone: nothing
    EXPECT_EQ(cellText(w.vaSpread1, 1, 1), QStringLiteral("0"));
    w.vaSpread1_MouseUp(1);
    EXPECT_EQ(cellText(w.vaSpread1, 1, 1), QStringLiteral("1"));
    EXPECT_EQ(cellText(w.vaSpread1, 1, 2), QStringLiteral("1"));
    w.vaSpread1->userClickCell(1, 2);  // a click on a tick flips it
    EXPECT_EQ(cellText(w.vaSpread1, 1, 2), QStringLiteral("0"));
    w.vaSpread1->userClickCell(3, 1);  // elsewhere: nothing
    EXPECT_EQ(cellText(w.vaSpread1, 1, 1), QStringLiteral("1"));
}

TEST_F(KlFdTest, EnterInThePrefectureCodeNamesItAndOffersItsAppraisers)
{
    codeMaster(2, QStringLiteral("code_002.MDB"),
               {{1, QStringLiteral("北海道")}, {5, QStringLiteral("秋田県")}, {13, QStringLiteral("東京都")}});
    // The appraiser master is chosen by prefecture: code 5, entered below, leads to code_405.MDB.
    codeMaster(4, QStringLiteral("code_405.MDB"), {{123, QStringLiteral("佐藤")}, {124, QStringLiteral("鈴木")}});
    kl_fd w;
    w.Disp();
    w.show();
    // Focus is reported only for the active window, so the window is made active before the focus
    // is set and checked.
    QApplication::setActiveWindow(&w);
    w.ImNumber1[0]->setFocus();
    QCoreApplication::processEvents();
    w.ImNumber1_GotFocus(0);
    ASSERT_EQ(w.List1->count(), 3);
    // 13 is the key code of Enter, not the prefecture code 13 that the field happens to hold.
    w.ImNumber1_KeyDown(0, 13);  // unchanged: nothing
    EXPECT_EQ(w.ImText1[0]->text(), QStringLiteral("東京都"));
    w.ImNumber1[0]->setValue(5);
    w.ImNumber1_KeyDown(0, 13);
    EXPECT_EQ(w.ImText1[0]->text(), QStringLiteral("秋田県"));
    // Pending events are handled first, so that the move into the appraiser field and the filling
    // of its list are complete when they are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), w.ImNumber1[1]);
    // The appraiser field's entry fills the list from the new prefecture's master.
    ASSERT_EQ(w.List1->count(), 2);
    // List items count from 0, so item 1 is the second master row, code 124. Two entries instead
    // of three also show that the prefecture list has been replaced.
    EXPECT_TRUE(w.List1->item(1)->text().contains(QStringLiteral("鈴木")));
    w.ImNumber1[1]->setValue(123);
    w.ImNumber1_KeyDown(1, 13);
    EXPECT_EQ(w.ImText1[1]->text(), QStringLiteral("佐藤"));
}

TEST_F(KlFdTest, PickAtPositionKTakesMasterRowK)
{
    codeMaster(2, QStringLiteral("code_002.MDB"),
               {{1, QStringLiteral("北海道")},
                {5, QStringLiteral("秋田県")},
                {13, QStringLiteral("東京都")},
                {27, QStringLiteral("大阪府")}});
    kl_fd w;
    w.Disp();
    w.show();
    w.ImNumber1_GotFocus(0);
    ASSERT_FALSE(w.List1->isHidden());
    // Positions count from 1. The fourth row holds code 27, so a pick that confused position with
    // code would not give 大阪府.
    w.List1_Click(4);
    EXPECT_TRUE(w.List1->isHidden());
    EXPECT_EQ(w.ImNumber1[0]->value(), 27);
    EXPECT_EQ(w.ImText1[0]->text(), QStringLiteral("大阪府"));
    w.ImNumber1_GotFocus(0);
    w.List1_Click(0);  // no entry: nothing
    EXPECT_EQ(w.ImNumber1[0]->value(), 27);
}

TEST_F(KlFdTest, MainMenuOffersTheWindowBesideTheCurrentExchange)
{
    // The names have to be registered before a window can be found or opened by name.
    app::RegisterProgramWindows();
    ASSERT_TRUE(app::IsWorkWindowAvailable(QStringLiteral("kl_fd")));
    EXPECT_EQ(kl_main::ButtonWindow(17), QStringLiteral("kl_fd"));
    ASSERT_TRUE(app::OpenWorkWindow(QStringLiteral("kl_fd")));
    // The window is looked for by type among the top-level widgets, since opening by name gives
    // the test no pointer to it.
    kl_fd* opened = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<kl_fd*>(w)) opened = f;
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->windowTitle(), QStringLiteral("データ授受"));
    // Deleted here so that it does not remain among the top-level widgets that a later test
    // searches.
    delete opened;
}

// Conversion of old files: kind 2 gives the ticked municipalities' correction-rate
// files 変動率E, clears their ticks and ends with one message; kind 3 does nothing.
TEST_F(KlFdTest, ConvertOldDatabasesAddsTheMissingFieldsOfTheTickedMunicipalities)
{
    // Builds a rate file in the old shape: a main table with two number fields and no 変動率E, so the
    // conversion has something to add.
    auto oldRateFile = [](const QString& file) {
        auto db = jet::CreateDatabase(file);
        jet::TableDef def;
        def.Name = QStringLiteral("主テーブル");
        for (const char* name : {"市区町村№", "価格E"}) {
            jet::Field f;
            f.Name = QString::fromUtf8(name);
            f.Type = jet::dbDouble;
            def.Fields.push_back(f);
        }
        db->CreateTable(def);
        db->Close();
    };
    // The field counts as present whether its E is half-width or full-width.
    auto hasRateE = [](const QString& file) {
        auto db = jet::OpenDatabase(file);
        bool found = false;
        for (const jet::Field& f : db->GetTableDef(QStringLiteral("主テーブル")).Fields)
            found = found || f.Name == QStringLiteral("変動率E") || f.Name == QStringLiteral("変動率Ｅ");
        db->Close();
        return found;
    };
    const QString twelve = exchange::MunicipalityDatabasePath(12, Kind::d);
    const QString seven = exchange::MunicipalityDatabasePath(7, Kind::d);
    // Both municipalities get an old file but only 12 is ticked, so the unchanged file of 7 shows
    // that the ticks decide what is converted.
    oldRateFile(twelve);
    oldRateFile(seven);
    kl_fd w;
    w.Disp();
    w.vaSpread1->userClickCell(1, 1);  // 12 only
    // Run first, while the tick is set: no message may appear and the tick must stay, so the
    // single message checked further down can come only from kind 2.
    w.ConvertOldDatabases(3);
    EXPECT_TRUE(ui::script::prompts().empty());
    EXPECT_EQ(cellText(w.vaSpread1, 1, 1), QStringLiteral("1"));
    w.ConvertOldDatabases(2);
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("処理は終了しました。")});
    EXPECT_TRUE(hasRateE(twelve));
    EXPECT_FALSE(hasRateE(seven));
    EXPECT_EQ(cellText(w.vaSpread1, 1, 1), QStringLiteral("0"));
    // The progress text goes with the work it named.
    EXPECT_TRUE(w.Text1->text().isEmpty()) << w.Text1->text().toStdString();
}

}  // namespace

}  // namespace kl_fd_test
