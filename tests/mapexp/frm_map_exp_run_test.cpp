#include "frm_map_exp_fixture.h"
#include "key_events.h"

#include "common/cls_text_file.h"
#include "common/form_utilities.h"
#include "common/settings_files.h"
#include "common/text_code_page.h"
#include "kit/work_windows.h"
#include "mapexp/FrmMapExp.h"
#include "masters/code_pair.h"
#include "memory_bound.h"
#include "platform/controls/number_field.h"
#include "platform/grid/spread_grid.h"
#include "platform/text/cp932.h"
#include "program_windows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

namespace frm_map_exp_run_test {

using frmmapexptest::FrmMapExpTest;

namespace {

TEST_F(FrmMapExpTest, RunRefusals)
{
    struct Case {
        const char* what;
        std::function<void(FrmMapExp&)> change;
        const char* message;
    };
    const Case cases[] = {
        {"required item", [](FrmMapExp& w) { w.ItemGrid.SetCellValue(3, 58, vb::Variant(QString())); },
         "必須項目の[取込元列番号]を指定してください！"},
        {"required name", [](FrmMapExp& w) { w.ItemGrid.SetCellValue(3, 62, vb::Variant(QStringLiteral("x"))); },
         "必須項目の[取込元列番号]を指定してください！"},
        {"appraiser", [](FrmMapExp& w) { w.Opt_Taisho[1]->setChecked(true); }, "評価員を指定してください！"},
        {"source", [this](FrmMapExp& w) { w.imTxt[1]->setText(path(QStringLiteral("gone.csv"))); },
         "取込元ファイルが存在しません！"},
        {"era", [](FrmMapExp& w) { w.ImText1[2]->setText(QStringLiteral("大正")); }, "出力内容が入力されていません！"},
        {"creator", [](FrmMapExp& w) { w.ImNumber1[1]->SetValue(0); }, "出力内容が入力されていません！"},
    };
    for (const Case& c : cases) {
        const QString output = prepareRun();
        c.change(*window);
        window->Cmd[6]->click();
        EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QString::fromUtf8(c.message)}) << c.what;
        if (!ui::script::shown().empty()) {
            EXPECT_EQ(ui::script::shown()[0].buttons, ui::vbExclamation) << c.what;
        }
        EXPECT_FALSE(QFileInfo::exists(output)) << c.what;
        window->close();
        delete window;
    }
}

// The source is read as code page 932: one in another code page, or with lines
// ending in LF alone, is refused naming it, and nothing is written.
TEST_F(FrmMapExpTest, ASourceInAnotherCodePageIsRefusedNamingIt)
{
    const QString source = path(QStringLiteral("utf8.csv"));
    struct Case {
        const char* what;
        QByteArray bytes;
        QString said;
    };
    const QString csv = QStringLiteral("番号,所在\r\nA-1,一丁目\r\n");
    const auto fault = [&](textio::TextFault f) {
        return textio::codePageFaultText(f, QStringLiteral("取込元ファイル"), source);
    };
    // Blank lines, passed over, past the head the code page is told by; then a record
    // in UTF-8, named by its line.
    constexpr qint64 blanks = textio::kCodePageHeadBytes / 2 + 10;
    const QByteArray late = text::toCp932(QStringLiteral("市区町村,市名,地点,緯度,経度,評価員,評価員名\r\n"
                                                         "401,北九州市,中央-1,33.8,130.8,123,鑑定 花子\r\n")) +
                            QByteArray("\r\n").repeated(blanks) +
                            QStringLiteral("402,八幡市,北-2,33.9,130.9,7,評価 次郎\r\n").toUtf8();
    const Case cases[] = {
        {"UTF-8", csv.toUtf8(),
         textio::codePageFaultText(textio::TextFault::Utf8, QStringLiteral("取込元ファイル"), source, 1)},
        {"UTF-8 with a mark", QByteArray("\xEF\xBB\xBF") + csv.toUtf8(), fault(textio::TextFault::Utf8Bom)},
        {"LF only", text::toCp932(csv).replace("\r\n", "\n"), fault(textio::TextFault::LfOnly)},
        {"UTF-8 past the head", late,
         textio::codePageFaultText(textio::TextFault::Utf8, QStringLiteral("ファイル"), source, blanks + 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString output = prepareRun();
        ASSERT_TRUE(testsupport::writeBytes(source, c.bytes));
        window->imTxt[1]->setText(source);
        window->Cmd[6]->click();
        EXPECT_EQ(ui::script::prompts(), std::vector<QString>{c.said});
        EXPECT_FALSE(QFileInfo::exists(output));
        window->close();
        delete window;
    }
}

// A source that never ends (a link to /dev/zero), one far larger than a list, and
// one whose second line no record can be are refused naming the file within a
// bounded memory, and nothing is written.
TEST_F(FrmMapExpTest, AnEndlessOrOversizedSourceIsRefusedWithinBoundsNamingIt)
{
    constexpr qint64 kMiB = 1024 * 1024;
    const QString zero = path(QStringLiteral("zero.csv"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString sparse = path(QStringLiteral("sparse.csv"));
    {
        QFile f(sparse);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(256 * kMiB));
    }
    const QString wide = path(QStringLiteral("wide.csv"));
    {
        QFile f(wide);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text::toCp932(QStringLiteral("市区町村,市名,地点,緯度,経度,評価員,評価員名\r\n")));
        ASSERT_TRUE(f.resize(64 * kMiB));
    }
    for (const QString& source : {zero, sparse, wide}) {
        SCOPED_TRACE(source.toStdString());
        const QString output = prepareRun();
        window->imTxt[1]->setText(source);
        const testsupport::BoundedRun run = testsupport::runWithinMemory(
            [&] {
                window->Cmd[6]->click();
                const std::vector<QString> prompts = ui::script::prompts();
                return QStringList(prompts.begin(), prompts.end()).join(u'#');
            },
            48 * kMiB, 60);
        ASSERT_TRUE(run.finished) << run.how.toStdString();
        const QString refusal =
            QStringLiteral("ファイル「") + source + QStringLiteral("」には ") +
            QString::number(ClsTextFile::kMaxLineBytes) +
            QStringLiteral(" バイトを超える行があり、この形式のファイルではないため、読み込みません。");
        EXPECT_TRUE(run.result.contains(refusal)) << run.result.toStdString();
        EXPECT_FALSE(QFileInfo::exists(output));
        window->close();
        delete window;
    }
}

TEST_F(FrmMapExpTest, RunWritesTheFileAndOffersTheUploadPage)
{
    makeCodeMaster(4, {{1, 123, QStringLiteral("鑑定 花子")}}, 40);
    const QString output = prepareRun();
    // Picking the name from the code master hides row 62: it is no longer required.
    window->ItemGrid.SetCellValue(3, 62, vb::Variant(QString()));
    window->Opt_Hyokain[1]->click();
    testsupport::writeBytes(path(QStringLiteral("ZkSystem.ini")),
                            "[Maker]\r\nWebMapServiceUrl=https://map.example.jp/svc/\r\n");
    // Appraiser 7 is not in the master: named once before the file, written as stored.
    ui::script::answer(ui::vbYes);
    ui::script::answer(ui::vbYes);
    window->Cmd[6]->click();
    ASSERT_EQ(ui::script::shown().size(), 2u);
    EXPECT_TRUE(ui::script::shown()[0].prompt.contains(QStringLiteral("取込元データ 2件目：") +
                                                       kl_mst::UnknownCodeText(kl_mst::CodeKind::Appraiser, 7)))
        << ui::script::shown()[0].prompt.toStdString();
    const ui::Shown& done = ui::script::shown()[1];
    EXPECT_EQ(done.title, QStringLiteral("データ作成"));
    EXPECT_EQ(done.buttons, ui::vbQuestion | ui::vbYesNo);
    EXPECT_EQ(
        done.prompt,
        QStringLiteral(
            "[2]件のデータを出力しました！\r\n\r\n引き続き、「ＺｋＭａｐデータ（ＣＳＶ）」をアップロードします。\r\n\r\n"
            "ｱｯﾌﾟﾛｰﾄﾞｻｲﾄを起動しても良いですか？\r\n\r\n※初めてサイトを起動した場合、「アドオンの実行」が\r\n"
            "  求められます。\r\n\r\n　ｱｯﾌﾟﾛｰﾄﾞ後、権限設定によりデータの更新が行われます。\r\n\r\n\r\n\r\n"));
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://map.example.jp/svc/DoVez2027/ZeVedImportLogin.html?type=2")});
    const QStringList lines = readCp932(output).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 4);  // title, two records, nothing after the last line end
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("1,")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(",123,\"鑑定 花子\",1")));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("2,")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(",7,,1")));

    // The file is there: the question, Cancel keeps it as it is.
    const QByteArray before = testsupport::readBytes(output);
    ui::script::reset();
    window->Opt_Taisho[1]->setChecked(true);
    window->ImNumber1[4]->SetValue(123);
    ui::script::answer(ui::vbCancel);
    window->Cmd[6]->click();
    ASSERT_EQ(ui::script::shown().size(), 1u);
    EXPECT_EQ(ui::script::shown()[0].prompt, QStringLiteral("CSVファイル[") + output +
                                                 QStringLiteral("]がすでに存在します。上書きしてもよろしいですか？"));
    EXPECT_EQ(ui::script::shown()[0].buttons, ui::vbQuestion | ui::vbOKCancel);
    EXPECT_EQ(testsupport::readBytes(output), before);
    // OK: the old file goes to the trash and the new one holds appraiser 123 only.
    ui::script::reset();
    ui::script::answer(ui::vbOK);
    ui::script::answer(ui::vbNo);
    window->Cmd[6]->click();
    ASSERT_EQ(ui::script::shown().size(), 2u);
    EXPECT_TRUE(ui::script::shown()[1].prompt.startsWith(QStringLiteral("[1]件のデータを出力しました！")));
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(readCp932(output).split(QStringLiteral("\r\n")).size(), 3);
    EXPECT_EQ(QDir(path(QStringLiteral("home/data/Trash/files"))).entryList(QDir::Files).size(), 1);
}

// Source records whose codes the masters no longer give (a municipality merged away, an
// appraiser under a name the master replaced) are named once, each record once, before
// anything is written: いいえ writes nothing, はい writes them as the source holds them.
TEST_F(FrmMapExpTest, StoredCodesTheMastersNoLongerGiveAreNamedOnceBeforeWriting)
{
    makeCodeMaster(3, {{1, 401, QStringLiteral("北九州市")}}, 40);
    makeCodeMaster(4, {{1, 123, QStringLiteral("鑑定 花子")}, {2, 7, QStringLiteral("評価 太郎")}}, 40);
    const QString output = prepareRun();
    const QString named =
        QStringLiteral("取込元データ 2件目：") + kl_mst::UnknownCodeText(kl_mst::CodeKind::Municipality, 402);
    for (int answer : {ui::vbNo, ui::vbYes}) {
        SCOPED_TRACE(answer);
        ui::script::reset();
        ui::script::answer(answer);
        ui::script::answer(ui::vbNo);  // the upload page
        window->Cmd[6]->click();
        const auto prompts = ui::script::prompts();
        ASSERT_EQ(prompts.size(), answer == ui::vbYes ? 2u : 1u);
        EXPECT_TRUE(prompts[0].startsWith(QStringLiteral("次のデータのコードと名称は、現在のマスタと一致しません。")));
        EXPECT_TRUE(prompts[0].contains(named)) << prompts[0].toStdString();
        EXPECT_FALSE(prompts[0].contains(QStringLiteral("1件目"))) << prompts[0].toStdString();
        EXPECT_EQ(prompts[0].count(QStringLiteral("2件目")), 1);  // the record once
        EXPECT_EQ(QFileInfo::exists(output), answer == ui::vbYes);
    }
    const QStringList lines = readCp932(output).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("2,"))) << lines[2].toStdString();
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(",7,\"評価 次郎\",1"))) << lines[2].toStdString();
}

// The municipality code item is written as the code's digits, zero-padded to at least
// three: a wider code (one with the prefecture's digits, 40131) is written whole and an
// empty one as "000", and neither is held against the three-digit master. Only a code
// those digits cannot hold (negative, not whole, not a number) is left out: the one box
// before the file names it beside the record under a replaced name; いいえ writes
// nothing, はい writes the rest, numbered without it.
TEST_F(FrmMapExpTest, OnlyCodesTheLayoutCannotHoldAreLeftOutAndNamedWithTheStalePairs)
{
    makeCodeMaster(3, {{1, 401, QStringLiteral("北九州市")}}, 40);
    makeCodeMaster(4, {{1, 123, QStringLiteral("鑑定 花子")}}, 40);
    const QString output = prepareRun();
    const QString stale = QStringLiteral(
        "次のデータのコードと名称は、現在のマスタと一致しません。\r\n\r\n"
        "取込元データ 2件目：鑑定評価員コード「123」の名称「鑑定 旧子」（マスタの名称は「鑑定 花子」）\r\n\r\n");
    const QString ask = QStringLiteral("登録されているとおりに出力しますか？\r\n（「いいえ」で出力を中止します。）");
    const struct Case {
        const char* code;     // of the third record
        const char* written;  // its item 4, or nullptr when it is left out
        QString why;
    } cases[] = {
        {"40131", "40131", {}},
        {"4010", "4010", {}},
        {"401", "401", {}},
        {" 401 ", "401", {}},
        {"", "000", {}},
        {"0", "000", {}},
        {"-401", nullptr, QStringLiteral("市区町村コード「-401」は0以上の整数ではありません")},
        {"40.1", nullptr, QStringLiteral("市区町村コード「40.1」は0以上の整数ではありません")},
        {"北九州", nullptr, QStringLiteral("市区町村コード「北九州」は0以上の整数ではありません")},
    };
    for (const Case& c : cases) {
        for (int answer : {ui::vbNo, ui::vbYes}) {
            SCOPED_TRACE(std::string(c.code) + (answer == ui::vbYes ? " yes" : " no"));
            QFile::remove(output);
            ui::script::reset();
            writeSource(QStringLiteral("src.csv"), QStringLiteral("市区町村,市名,地点,緯度,経度,評価員,評価員名\r\n"
                                                                  "401,北九州市,良-1,33.8,130.8,123,鑑定 花子\r\n"
                                                                  "401,北九州市,旧-2,33.8,130.8,123,鑑定 旧子\r\n") +
                                                       QString::fromUtf8(c.code) +
                                                       QStringLiteral(",北九州市,欠-3,33.8,130.8,123,鑑定 花子\r\n"));
            ui::script::answer(answer);
            ui::script::answer(ui::vbNo);  // the upload page
            window->Cmd[6]->click();
            const auto prompts = ui::script::prompts();
            ASSERT_EQ(prompts.size(), answer == ui::vbYes ? 2u : 1u);
            EXPECT_EQ(prompts[0], c.written ? stale + ask
                                            : stale +
                                                  QStringLiteral("次のデータは、受け付けられないコードを含むため出力し"
                                                                 "ません。\r\n\r\n取込元データ 3件目：") +
                                                  c.why + QStringLiteral("\r\n\r\n") + ask);
            EXPECT_EQ(QFileInfo::exists(output), answer == ui::vbYes);
            if (answer == ui::vbNo) continue;
            const int records = c.written ? 3 : 2;
            EXPECT_TRUE(prompts[1].startsWith(QStringLiteral("[%1]件のデータを出力しました！").arg(records)))
                << prompts[1].toStdString();
            const QStringList lines = readCp932(output).split(QStringLiteral("\r\n"));
            ASSERT_EQ(lines.size(), records + 2);  // the title line, the records, the end
            EXPECT_TRUE(lines[1].startsWith(QStringLiteral("1,2025,\"40\",\"401\","))) << lines[1].toStdString();
            EXPECT_TRUE(lines[1].contains(QStringLiteral("\"良-1\""))) << lines[1].toStdString();
            EXPECT_TRUE(lines[2].startsWith(QStringLiteral("2,2025,\"40\",\"401\","))) << lines[2].toStdString();
            EXPECT_TRUE(lines[2].contains(QStringLiteral("\"鑑定 旧子\""))) << lines[2].toStdString();  // as stored
            if (c.written) {
                EXPECT_TRUE(lines[3].startsWith(QStringLiteral("3,2025,\"40\",\"") + QString::fromUtf8(c.written) +
                                                QStringLiteral("\",")))
                    << lines[3].toStdString();
                EXPECT_TRUE(lines[3].contains(QStringLiteral("\"欠-3\""))) << lines[3].toStdString();
            }
            EXPECT_TRUE(lines.back().isEmpty());
        }
    }
}

TEST_F(FrmMapExpTest, RunWithoutAnAddressOrRecords)
{
    const QString output = prepareRun();
    // No address set: nothing is opened, and the user is told.
    ui::script::answer(ui::vbYes);
    window->Cmd[6]->click();
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("ＺｋＭａｐのアドレスが設定されていません。"));
    EXPECT_TRUE(opened.isEmpty());

    // An appraiser without records: the file stays with its title line.
    ui::script::reset();
    window->Opt_Taisho[1]->setChecked(true);
    window->ImNumber1[4]->SetValue(55);
    ui::script::answer(ui::vbOK);
    window->Cmd[6]->click();
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("データが存在しませんでした！"));
    EXPECT_EQ(readCp932(output).count(QStringLiteral("\r\n")), 1);
}

TEST_F(FrmMapExpTest, AnOutputFileThatCannotBeMadeIsReported)
{
    prepareRun();
    // Two missing levels: the run makes one only.
    window->imTxt[0]->setText(path(QStringLiteral("no/such")));
    window->Cmd[6]->click();
    const QString target = path(QStringLiteral("no/such")) + QStringLiteral("/R07SO_400000123.CSV");
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("CSVファイル[") + target +
                                                          QStringLiteral("]を作成できませんでした。")});
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("no"))));
    // One missing level is made.
    ui::script::reset();
    window->imTxt[0]->setText(path(QStringLiteral("made")));
    ui::script::answer(ui::vbNo);
    window->Cmd[6]->click();
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("made/R07SO_400000123.CSV"))));
}

TEST_F(FrmMapExpTest, TheDataFileListOpensItByName)
{
    app::RegisterProgramWindows();
    ASSERT_TRUE(app::OpenWorkWindow(QStringLiteral("FrmMapExp")));
    FrmMapExp* shown = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<FrmMapExp*>(w)) shown = f;
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->Spd[1]->MaxRows(), 63);
    window = shown;
}

}  // namespace

}  // namespace frm_map_exp_run_test
