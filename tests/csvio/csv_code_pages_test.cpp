// The CSV import reads code page 932 with CR LF: a file in another code page or
// with other line ends is refused naming them, a file read whole from which nothing
// was taken is never called done, and the run holds no more of the file than a
// record at a time.

#include "csvio_fixture.h"
#include "memory_bound.h"

#include "common/form_utilities.h"
#include "common/settings_files.h"
#include "common/text_code_page.h"
#include "csvio/FrmCsvImp.h"
#include "csvio/csv_import.h"
#include "platform/controls/number_field.h"
#include "platform/fs/bounded_read.h"
#include "platform/grid/spread_grid.h"
#include "platform/ini/ini.h"
#include "platform/text/cp932.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <vector>

namespace csv_code_pages_test {

using csviotest::Row;

namespace {

constexpr qint64 kMiB = 1024 * 1024;

class CsvCodePagesTest : public csviotest::CsvTest {
protected:
    void SetUp() override
    {
        CsvTest::SetUp();
        makeCodeMaster(3, {{1, 101, QStringLiteral("中央区")}, {2, 105, QStringLiteral("東区")}});
        makeTitle();
    }
    void TearDown() override
    {
        if (window) {
            window->close();
            delete window;
        }
        CsvTest::TearDown();
    }

    // Opens the window on the file with the site number from column 1 and the
    // lot from column 2, into municipality 105, and runs the import answering yes.
    void runImport(const QString& source)
    {
        MduFileOperation::SaveAppSetting(QStringLiteral("FrmCsvImp"), QStringLiteral("CsvPath"), source);
        if (!window) {
            window = new FrmCsvImp;
            window->Disp();
        }
        window->imTxt[0]->setText(source);
        window->ImNumber1[1]->SetValue(5);
        window->Mapping.SetCellValue(3, 3, vb::Variant(QStringLiteral("1")));
        window->Mapping.SetCellValue(3, 12, vb::Variant(QStringLiteral("2")));
        ui::script::reset();
        ui::script::answer(ui::vbYes);
        window->RunImport();
    }

    QPointer<FrmCsvImp> window;
};

struct EncodingCase {
    const char* what;
    QByteArray bytes;
    textio::TextFault fault;  // None: imported
    qint64 line = 0;          // the line the box names
};

TEST_F(CsvCodePagesTest, AFileInAnotherCodePageOrWithOtherLineEndsIsRefusedNamingThem)
{
    const QString csv = QStringLiteral("番号,所在\r\nA-1,一丁目\r\nA-2,二丁目\r\n");
    auto utf16 = [&](bool little) {
        QByteArray out = little ? QByteArray("\xFF\xFE", 2) : QByteArray("\xFE\xFF", 2);
        for (const QChar c : csv) {
            const char lo = static_cast<char>(c.unicode() & 0xFF), hi = static_cast<char>(c.unicode() >> 8);
            out.append(little ? lo : hi).append(little ? hi : lo);
        }
        return out;
    };
    auto withEnds = [&](const char* end) { return text::toCp932(csv).replace("\r\n", end); };
    const std::vector<EncodingCase> cases = {
        {"UTF-8 with a byte-order mark", QByteArray("\xEF\xBB\xBF") + csv.toUtf8(), textio::TextFault::Utf8Bom},
        {"UTF-8 without one", csv.toUtf8(), textio::TextFault::Utf8, 1},
        {"UTF-8 from the second line", text::toCp932(u"no,place\r\n") + QStringLiteral("A-1,一丁目\r\n").toUtf8(),
         textio::TextFault::Utf8, 2},
        {"UTF-16 little-endian", utf16(true), textio::TextFault::Utf16Le},
        {"UTF-16 big-endian", utf16(false), textio::TextFault::Utf16Be},
        {"CR only", withEnds("\r"), textio::TextFault::CrOnly},
        {"LF only", withEnds("\n"), textio::TextFault::LfOnly},
        {"code page 932 with CR LF", text::toCp932(csv), textio::TextFault::None},
    };
    int n = 0;
    for (const EncodingCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QString source = path(QStringLiteral("in%1.csv").arg(++n));
        ASSERT_TRUE(testsupport::writeBytes(source, c.bytes));
        QFile::remove(file(QStringLiteral("kl_105_h.MDB")));
        runImport(source);
        if (c.fault == textio::TextFault::None) {
            EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("CSV取込が完了しました。(2件)"));
            const std::vector<Row> sites = rows(file(QStringLiteral("kl_105_h.MDB")), QStringLiteral("主テーブル"));
            ASSERT_EQ(sites.size(), 2u);
            EXPECT_EQ(text(sites[0], "標準宅地番号"), QStringLiteral("A-1"));
            EXPECT_EQ(text(sites[1], "所在地番"), QStringLiteral("二丁目"));
            continue;
        }
        ASSERT_EQ(ui::script::shown().size(), 1u);
        EXPECT_EQ(ui::script::shown()[0].buttons, ui::vbExclamation | ui::vbOKOnly);
        EXPECT_EQ(ui::script::prompts()[0],
                  textio::codePageFaultText(c.fault, QStringLiteral("CSVファイル"), source, c.line) +
                      QStringLiteral("\r\n\r\n取込は行いませんでした。"));
        EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("kl_105_h.MDB"))));
    }
}

// A settings file copied in (設定取込) is code page 932 and of a settings file's size:
// another, a link to a device that never ends among them, is refused naming it
// within a bounded memory, and the template of that name already there stays as it
// was.
TEST_F(CsvCodePagesTest, ATemplateInAnotherCodePageOrOfNoTemplatesSizeIsNotCopiedIn)
{
    // Templates in the list that are no settings file: chosen, they are refused the
    // same way.
    const QString folder = appFolder() + QStringLiteral("/CsvTemplate/Imp/");
    QDir().mkpath(folder);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), folder + QStringLiteral("零.ini")));
    {
        QFile listed(folder + QStringLiteral("大型.ini"));
        ASSERT_TRUE(listed.open(QIODevice::WriteOnly));
        listed.write(text::toCp932(QStringLiteral("[大型]\r\n3=1\r\n")));
        ASSERT_TRUE(listed.resize(ini::kFileLimit + 1));
    }
    window = new FrmCsvImp;
    window->Disp();
    const QString tooLarge = QStringLiteral("設定ファイルがこの大きさになることはありません。");
    const QByteArray earlier = text::toCp932(QStringLiteral("[持込]\r\n3=2\r\n"));
    struct Case {
        const char* what;
        QString file;
        QString said;
    };
    std::vector<Case> cases;
    const QString utf8 = path(QStringLiteral("u8/持込.ini"));
    ASSERT_TRUE(testsupport::writeBytes(utf8, QStringLiteral("[持込]\r\n3=1\r\n12=3\r\n").toUtf8()));
    cases.push_back(
        {"UTF-8", utf8, textio::codePageFaultText(textio::TextFault::Utf8, QStringLiteral("設定ファイル"), utf8, 1)});
    // Lines past the head the code page is told by: the first in UTF-8 is named.
    const QByteArray head = text::toCp932(QStringLiteral("[持込]\r\n") +
                                          QStringLiteral("3=一\r\n").repeated(textio::kCodePageHeadBytes / 5));
    const qint64 headLines = 1 + textio::kCodePageHeadBytes / 5;
    const QString late = path(QStringLiteral("late/持込.ini"));
    ASSERT_TRUE(testsupport::writeBytes(late, head + QStringLiteral("12=三\r\n").toUtf8()));
    cases.push_back(
        {"UTF-8 past the head", late,
         textio::codePageFaultText(textio::TextFault::Utf8, QStringLiteral("設定ファイル"), late, headLines + 1)});
    QDir().mkpath(path(QStringLiteral("big")));
    QFile big(path(QStringLiteral("big/持込.ini")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write(text::toCp932(QStringLiteral("[持込]\r\n3=1\r\n")));
    ASSERT_TRUE(big.resize(ini::kFileLimit + 1));
    big.close();
    cases.push_back(
        {"one byte past the bound", big.fileName(), fs::tooLargeText(big.fileName(), ini::kFileLimit, tooLarge)});
    QDir().mkpath(path(QStringLiteral("zero")));
    const QString zero = path(QStringLiteral("zero/持込.ini"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    cases.push_back({"a link to /dev/zero", zero, fs::tooLargeText(zero, ini::kFileLimit, tooLarge)});

    const QString copied = appFolder() + QStringLiteral("/CsvTemplate/Imp/持込.ini");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(testsupport::writeBytes(copied, earlier));
        ui::script::reset();
        ui::script::answerPath(c.file);
        const testsupport::BoundedRun run = testsupport::runWithinMemory(
            [&] {
                window->Cmd[8]->click();
                const std::vector<QString> prompts = ui::script::prompts();
                return QStringList(prompts.begin(), prompts.end()).join(u'#');
            },
            48 * kMiB, 60);
        ASSERT_TRUE(run.finished) << run.how.toStdString();
        EXPECT_EQ(run.result, c.said);
        QFile kept(copied);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), earlier);
    }

    // As long in code page 932 throughout, it is copied in.
    {
        const QString taken = path(QStringLiteral("taken/新規.ini"));
        ASSERT_TRUE(testsupport::writeBytes(
            taken, text::toCp932(QStringLiteral("[新規]\r\n") +
                                 QStringLiteral("3=一\r\n").repeated(textio::kCodePageHeadBytes / 5) +
                                 QStringLiteral("12=三\r\n"))));
        ui::script::reset();
        ui::script::answerPath(taken);
        window->Cmd[8]->click();
        ASSERT_FALSE(ui::script::prompts().empty());
        EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("設定ファイルのコピーが完了しました。"));
        EXPECT_TRUE(QFileInfo::exists(appFolder() + QStringLiteral("/CsvTemplate/Imp/新規.ini")));
    }

    for (const QString& name : {QStringLiteral("零"), QStringLiteral("大型")}) {
        SCOPED_TRACE(name.toStdString());
        const QString listed = folder + name + QStringLiteral(".ini");
        window->Mapping.SetCellValue(3, 3, vb::Variant(QStringLiteral("7")));
        ui::script::reset();
        const testsupport::BoundedRun run = testsupport::runWithinMemory(
            [&] {
                ZkGlobal::SelectComboByText(window->Cbo[0], name);
                const std::vector<QString> prompts = ui::script::prompts();
                return QStringList(prompts.begin(), prompts.end()).join(u'#') + u'|' +
                       window->Mapping.CellValue(3, 3).toText();
            },
            48 * kMiB, 60);
        ASSERT_TRUE(run.finished) << run.how.toStdString();
        EXPECT_EQ(run.result, fs::tooLargeText(listed, ini::kFileLimit, tooLarge) + QStringLiteral("|7"));
    }
    EXPECT_EQ(QFileInfo(folder + QStringLiteral("大型.ini")).size(), ini::kFileLimit + 1);
}

// A file read through from which no record was taken is said as such, never as done.
TEST_F(CsvCodePagesTest, NothingTakenFromAFileIsNotDone)
{
    struct Case {
        const char* what;
        QString text;
        QString said;
    };
    const std::vector<Case> cases = {
        {"the header alone", QStringLiteral("番号,所在\r\n"), QString()},
        {"records of another width", QStringLiteral("番号,所在\r\nA-1\r\nA-2\r\n"),
         QStringLiteral("\r\n列数が2でない行が2件ありました。")},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString source = writeSource(QStringLiteral("none%1.csv").arg(++n), c.text);
        runImport(source);
        ASSERT_FALSE(ui::script::prompts().empty());
        EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("CSVファイル「") + source +
                                                    QStringLiteral("」からは1件も取り込みませんでした。") + c.said);
        EXPECT_EQ(ui::script::shown().back().buttons & ui::vbExclamation, ui::vbExclamation);
    }
}

// The import reads the file twice, a record at a time: a file of 8 MiB of records
// (none of the width asked for, so nothing is written) and a link to /dev/zero go
// through in a bounded memory; the whole-file read held every record.
TEST_F(CsvCodePagesTest, TheImportHoldsARecordAtATime)
{
    QFile large(path(QStringLiteral("large.csv")));
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    const QByteArray block = text::toCp932(QStringLiteral("101,一丁目,1\r\n")).repeated(64 * 1024);
    while (large.size() < 8 * kMiB) large.write(block);
    large.close();
    const QString zero = path(QStringLiteral("zero.csv"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    struct Case {
        QString file;
        QString said;
    };
    const std::vector<Case> cases = {
        {large.fileName(), QStringLiteral("0")},
        {zero, QStringLiteral("書式が不正です。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const testsupport::BoundedRun run = testsupport::runWithinMemory(
            [&] {
                csvio::ImportChoices choices;
                choices.prefectureCode = 13;
                choices.columns[3] = 0;
                csvio::CsvImporter importer(choices, folder(), 1, path(QStringLiteral("CODE")));
                try {
                    return QString::number(csvio::ImportCsvFile(c.file, false, 2, importer));
                } catch (const vb::Error& e) {
                    return e.description();
                }
            },
            8 * kMiB, 120);
        ASSERT_TRUE(run.finished) << "over bound " << run.overBound << ", timed out " << run.timedOut;
        EXPECT_EQ(run.result, c.said);
    }
}

// The head decides a file's code page, and the import reads every line before it
// writes one: a line past the head in UTF-8 is refused naming it, nothing written;
// the same file in code page 932 throughout is taken whole.
TEST_F(CsvCodePagesTest, ALineInUtf8PastTheHeadIsRefusedNamingIt)
{
    // Records of about 800 bytes, so the head ends a thousand or so records in.
    const QString filler = QString(QChar(u'北')).repeated(400);
    auto record = [&](int i, const QString& place) {
        return QStringLiteral("A-%1,%2,%3\r\n").arg(i).arg(place, filler);
    };
    QByteArray head = text::toCp932(QStringLiteral("番号,所在,備考\r\n"));
    int n = 0;
    while (head.size() <= textio::kCodePageHeadBytes) head += text::toCp932(record(++n, QStringLiteral("一丁目")));
    // Line 1 is the header: record i stands on line i + 1.
    const qint64 next = n + 2;
    struct Case {
        const char* what;
        QByteArray tail;
        qint64 line;  // named; 0: imported
    };
    const std::vector<Case> cases = {
        {"a record in UTF-8",
         record(n + 1, QStringLiteral("二丁目")).toUtf8() + text::toCp932(record(n + 2, QStringLiteral("三丁目"))),
         next},
        {"the second line of a quoted field in UTF-8",
         text::toCp932(QStringLiteral("A-%1,\"三丁目\r\n").arg(n + 1)) +
             (QStringLiteral("四丁目\",") + filler + QStringLiteral("\r\n")).toUtf8(),
         next + 1},
        {"code page 932 throughout", text::toCp932(record(n + 1, QStringLiteral("二丁目"))), 0},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString source = path(QStringLiteral("long%1.csv").arg(++k));
        ASSERT_TRUE(testsupport::writeBytes(source, head + c.tail));
        ASSERT_EQ(textio::checkCodePage932(source, textio::kCrLf, QStringLiteral("CSVファイル")), QString());
        QFile::remove(file(QStringLiteral("kl_105_h.MDB")));
        runImport(source);
        if (c.line == 0) {
            EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("CSV取込が完了しました。(%1件)").arg(n + 1));
            const std::vector<Row> sites = rows(file(QStringLiteral("kl_105_h.MDB")), QStringLiteral("主テーブル"));
            ASSERT_EQ(sites.size(), static_cast<std::size_t>(n + 1));
            bool last = false;
            for (const Row& r : sites)
                last = last || (text(r, "標準宅地番号") == QStringLiteral("A-%1").arg(n + 1) &&
                                text(r, "所在地番") == QStringLiteral("二丁目"));
            EXPECT_TRUE(last);
            continue;
        }
        // The question to start, then the refusal, and nothing more.
        ASSERT_EQ(ui::script::shown().size(), 2u);
        EXPECT_EQ(ui::script::prompts()[0], QStringLiteral("CSV取込を行います。よろしいですか？"));
        EXPECT_EQ(ui::script::shown()[1].buttons, ui::vbExclamation | ui::vbOKOnly);
        EXPECT_EQ(ui::script::prompts()[1],
                  QStringLiteral("CSVファイル「") + source + QStringLiteral("」の%1行目は、").arg(c.line) +
                      QStringLiteral("文字コードが UTF-8 です。シフトJISではありません。\r\n"
                                     "シフトJIS（コードページ 932）で保存し直してから、もう一度取り込んでください。"
                                     "\r\n\r\n取込は行いませんでした。"));
        EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("kl_105_h.MDB"))));
    }
}

}  // namespace

}  // namespace csv_code_pages_test
