// The municipality conversion over a master that changed under the stored data: a
// municipality renamed in the master, or merged away and dropped from it, is still a
// source; its rows are taken by their stored number whatever name they carry; the run
// counts before it touches a file, asks before it would leave rows behind, and a No
// leaves every file as it was.

#include "stale_municipality_fixture.h"

#include "memoprice/kl_03.h"
#include "platform/grid/spread_grid.h"

#include <QFile>
#include <QSpinBox>

namespace stale_municipality_test {

namespace {

using namespace stalefixture;

// 203 renamed 新久留米市 in the master (or merged away and no longer in it), 222 那珂川市
// added: ① 203, ② 222 carries every stored row of 203 over, prices and all, and 203's
// files go to the trash.
TEST_F(StaleMunicipalityTest, ARenamedOrDroppedMunicipalityIsConvertedByItsStoredNumber)
{
    const struct Case {
        const char* what;
        std::vector<masterfixtures::CodeRow> master;
        bool typeStoredName;  // the user types the stored name beside 203
    } cases[] = {
        {"renamed", {{1, 203, QStringLiteral("新久留米市")}, {2, 222, kNakagawa}}, false},
        {"renamed, stored name typed", {{1, 203, QStringLiteral("新久留米市")}, {2, 222, kNakagawa}}, true},
        {"dropped", {{1, 222, kNakagawa}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        master(c.master);
        open();
        ui::script::reset();
        typeCode(17, 13, QStringLiteral("203"));
        // The name the data file stores for 203 comes beside it, not the master's.
        EXPECT_EQ(w->ImText1[13]->Text(), kKurume);
        if (c.typeStoredName) typeName(13, kKurume);
        typeCode(18, 14, QStringLiteral("222"));
        EXPECT_EQ(w->ImText1[14]->Text(), kNakagawa);
        start();
        // Three site records (main and sub table), three memo prices, one neighbour price.
        EXPECT_EQ(prompts(),
                  (std::vector<QString>{QStringLiteral("久留米市のデータを【那珂川市】に変換を開始しても良いですか？"),
                                        QStringLiteral("【那珂川市】に変換が終了しました。\r\n\r\n変換した行：10件")}));
        EXPECT_EQ(mainRows(222, Kind::SiteRecords, {QStringLiteral("略称")}),
                  (QStringList{QStringLiteral("222|那珂川市|A|1|0|略1"), QStringLiteral("222|那珂川市|B|2|0|略2"),
                               QStringLiteral("222|那珂川市|C|3|0|略3")}));
        EXPECT_EQ(rows(file(222, Kind::SiteRecords), QStringLiteral("サブテーブル")).size(), 3);
        EXPECT_EQ(
            mainRows(222, Kind::MemoPrices, {kPriceA}),
            (QStringList{QStringLiteral("222|那珂川市|A|1|0|1200000"), QStringLiteral("222|那珂川市|B|2|0|2500000"),
                         QStringLiteral("222|那珂川市|C|3|0|2222600")}));
        EXPECT_EQ(rows(side("kl_opt3.MDB"), kMain), QStringList{QStringLiteral("222|那珂川市|A|1|0")});
        EXPECT_FALSE(QFileInfo::exists(file(203, Kind::SiteRecords)));
        EXPECT_FALSE(QFileInfo::exists(file(203, Kind::MemoPrices)));
        EXPECT_FALSE(QFileInfo::exists(side("KL_OPT3_OLD.MDB")));
        // The memo-price window on 222, saved: the converted rows keep their prices.
        {
            ui::script::reset();
            auto* memo = new kl_03;
            memo->setAttribute(Qt::WA_DeleteOnClose, false);
            memo->Disp();
            memo->ImNumber1[0]->setValue(222);
            memo->ImText1[0]->setText(kNakagawa);
            memo->ImNumber1_Enter();
            memo->CSCmdBtn1_Click(1);  // 保存
            EXPECT_EQ(prompts(), std::vector<QString>{QStringLiteral("那珂川市を保存しました！")});
            delete memo;
        }
        EXPECT_EQ(
            mainRows(222, Kind::MemoPrices, {kPriceA}),
            (QStringList{QStringLiteral("222|那珂川市|A|1|0|1200000"), QStringLiteral("222|那珂川市|B|2|0|2500000"),
                         QStringLiteral("222|那珂川市|C|3|0|2222600")}));
        EXPECT_TRUE(trashed().contains(renaming::FileName(203, Kind::MemoPrices)))
            << trashed().join(u',').toStdString();
        restore();
    }
}

// 203 holds a neighbour price twice, under its name and under an older one: both
// would take the one key of 222, so one of them stays behind (222's own rows go with
// its data and take no key). The run says so before it copies anything. No leaves
// every file as it was, byte for byte, with no safety copy; Yes converts the rest and
// says what stayed.
TEST_F(StaleMunicipalityTest, RowsThatWouldStayBehindAreAskedBeforeAnyFileIsTouched)
{
    master({{1, 203, QStringLiteral("新久留米市")}, {2, 222, kNakagawa}});
    addRowTo(side("kl_opt3.MDB"), kMain, Key(222, kNakagawa, QStringLiteral("A"), 1, 0));
    addRowTo(side("kl_opt3.MDB"), kMain, Key(203, QStringLiteral("旧久留米市"), QStringLiteral("A"), 1, 0));
    stored_ = folderFiles();
    const QString asked = QStringLiteral(
        "【久留米市】（市区町村№203）のデータに、変換できない行があります。\r\n\r\n"
        "変換する行：10件\r\n同じキーが既にあるため変換できない行：1件\r\n\r\n"
        "変換できない行は元の市区町村№のまま残り、【久留米市】（市区町村№203）のファイルはごみ箱へ移動します。\r\n"
        "変換を開始しても良いですか？");
    const QString begin = QStringLiteral("久留米市のデータを【那珂川市】に変換を開始しても良いですか？");
    for (int answer : {ui::vbNo, ui::vbYes}) {
        SCOPED_TRACE(answer);
        open();
        ui::script::reset();
        ui::script::answer(ui::vbOK);
        ui::script::answer(answer);
        typeCode(17, 13, QStringLiteral("203"));
        typeCode(18, 14, QStringLiteral("222"));
        start();
        if (answer == ui::vbNo) {
            EXPECT_EQ(prompts(), (std::vector<QString>{begin, asked}));
            EXPECT_EQ(folderFiles(), stored_);  // no file written, copied or removed
            EXPECT_TRUE(trashed().isEmpty());
            restore();
            continue;
        }
        EXPECT_EQ(prompts(), (std::vector<QString>{begin, asked,
                                                   QStringLiteral("【那珂川市】に変換が終了しました。\r\n\r\n"
                                                                  "変換した行：10件\r\n"
                                                                  "同じキーが既にあるため変換できなかった行：1件（元の"
                                                                  "市区町村№のまま）")}));
        EXPECT_EQ(rows(side("kl_opt3.MDB"), kMain),
                  (QStringList{QStringLiteral("203|旧久留米市|A|1|0"), QStringLiteral("222|那珂川市|A|1|0")}));
        EXPECT_EQ(mainRows(222, Kind::MemoPrices).size(), 3);
        EXPECT_FALSE(QFileInfo::exists(side("KL_OPT3_OLD.MDB")));
        EXPECT_FALSE(QFileInfo::exists(file(203, Kind::SiteRecords)));
    }
}

// A number neither the data file nor the master knows: nothing to convert, said so,
// no file made, and no word of an end.
TEST_F(StaleMunicipalityTest, ANumberWithoutDataConvertsNothingAndSaysSo)
{
    master({{1, 222, kNakagawa}});
    open();
    ui::script::reset();
    typeCode(17, 13, QStringLiteral("999"));
    typeName(13, QStringLiteral("旧町"));
    typeCode(18, 14, QStringLiteral("222"));
    start();
    EXPECT_EQ(prompts(),
              (std::vector<QString>{
                  QStringLiteral("旧町のデータを【那珂川市】に変換を開始しても良いですか？"),
                  QStringLiteral("【旧町】（市区町村№999）のデータがありません。変換は行いませんでした。")}));
    EXPECT_EQ(folderFiles(), stored_);
    EXPECT_TRUE(trashed().isEmpty());
}

// The list's municipality: a number merged away is listed from its file, its stored
// name beside it, with no word about the master.
TEST_F(StaleMunicipalityTest, AMunicipalityTheMasterDroppedIsListed)
{
    master({{1, 222, kNakagawa}});
    open();
    w->SSCommand1[0]->click();
    ui::script::reset();
    typeCode(16, 12, QStringLiteral("203"));
    EXPECT_EQ(w->ImText1[12]->Text(), kKurume);
    w->CSCmdBtn1[2]->setFocus(Qt::MouseFocusReason);
    testsupport::click(w->CSCmdBtn1[2]);  // 表示
    QApplication::processEvents();
    EXPECT_TRUE(prompts().empty());
    EXPECT_EQ(w->vaSpread1[0]->MaxRows(), 3);
    EXPECT_EQ(w->Cell(0, 3, 1), kKurume);
}

}  // namespace

}  // namespace stale_municipality_test
