// The pair exchange file is read whole before anything is stored, by the records it
// holds: its line 1's count bounds nothing, and no file larger than a municipality's
// pairs can make is read.

#include "boundary/pair_exchange.h"
#include "memory_bound.h"
#include "test_support.h"

#include "common/text_code_page.h"
#include "platform/text/cp932.h"

#include <QFile>

#include <vector>

namespace pair_file_bounds_test {

namespace {

constexpr qint64 kMiB = 1024 * 1024;

class PairFileBoundsTest : public testsupport::AppTest {};

const QString kRecord = QStringLiteral("13,\"東京都\",1,7,\"北町\",\"中1\",1,0,8,\"南町\",\"南2\",3,0,\"角地\"\r\n");

// Line 1 as given, then n records.
QByteArray pairFile(const QByteArray& line1, int n) { return line1 + "\r\n" + text::toCp932(kRecord).repeated(n); }

TEST_F(PairFileBoundsTest, TheRecordsAreReadWhateverLineOneSaysWithinWhatAMunicipalityCanHold)
{
    const QString zero = path(QStringLiteral("zero.txt"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    // Larger than the largest pair file by one byte, its records read as such up to
    // the end: a sparse file, so the test writes little.
    const QString over = path(QStringLiteral("over.txt"));
    {
        QFile f(over);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pairFile("2147483647", 2));
        ASSERT_TRUE(f.resize(boundary::kLargestPairFile + 1));
    }
    struct Case {
        const char* what;
        QByteArray bytes;  // empty: the file is there already
        QString file;
        int records;   // read
        QString said;  // the refusal, empty when read
    };
    auto named = [&](const char* name) { return path(QString::fromLatin1(name)); };
    const QString tooMany = named("too_many.txt");
    const std::vector<Case> cases = {
        {"count true", pairFile("3", 3), named("true.txt"), 3, QString()},
        {"count too high", pairFile("10", 3), named("high.txt"), 3, QString()},
        {"count too low", pairFile("1", 3), named("low.txt"), 3, QString()},
        {"count zero, records follow", pairFile("0", 2), named("zero_count.txt"), 2, QString()},
        {"count absurd", pairFile("2147483647", 3), named("absurd.txt"), 3, QString()},
        {"count past any integer", pairFile("99999999999999999999999", 3), named("past.txt"), 3, QString()},
        {"line 1 only", QByteArray("3\r\n"), named("only.txt"), 0, QString()},
        {"as many records as a municipality can have", pairFile("5", boundary::kMostPairRecords), named("most.txt"),
         boundary::kMostPairRecords, QString()},
        {"one record more", pairFile("5", boundary::kMostPairRecords + 1), tooMany, 0,
         QStringLiteral("ファイル「") + tooMany +
             QStringLiteral(
                 "」の記録は 32767 件を超えるため、読み込みません。\r\n1つの市町村の組は 32767 件までです。")},
        {"larger than the largest pair file", QByteArray(), over, 0,
         QStringLiteral("ファイル「") + over + QStringLiteral("」は ") + QString::number(boundary::kLargestPairFile) +
             QStringLiteral(" バイトを超えるため、読み込みません。\r\n1つの市町村の組は 32767 件までです。")},
        {"no count on line 1", QByteArray(), zero, 0,
         QStringLiteral("ファイル「") + zero + QStringLiteral("」の1行目に件数がありません。")},
        {"words on line 1", pairFile("3件", 3), named("words.txt"), 0,
         QStringLiteral("ファイル「") + named("words.txt") + QStringLiteral("」の1行目に件数がありません。")},
    };
    QStringList expected;
    for (const Case& c : cases) {
        if (!c.bytes.isEmpty()) {
            ASSERT_TRUE(testsupport::writeBytes(c.file, c.bytes)) << c.what;
        }
        expected << QString::fromLatin1(c.what) + u'|' + QString::number(c.records) + u'|' +
                        (c.records > 0 ? QStringLiteral("南2") : QString()) + u'|' + c.said;
    }
    // All read in one child held well below the file over the bound: it is never held.
    const testsupport::BoundedRun run = testsupport::runWithinMemory(
        [&] {
            QStringList got;
            for (const Case& c : cases) {
                const boundary::ParsedExchange p = boundary::ReadExchangeFile(c.file, 7);
                const QString last = p.records.empty() ? QString() : p.records.back().siteB.toText();
                got << QString::fromLatin1(c.what) + u'|' + QString::number(p.records.size()) + u'|' + last + u'|' +
                           p.error;
            }
            return got.join(u'#');
        },
        64 * kMiB, 120);
    ASSERT_TRUE(run.finished) << "over bound " << run.overBound << ", timed out " << run.timedOut;
    const QStringList got = run.result.split(u'#');
    ASSERT_EQ(got.size(), expected.size());
    for (qsizetype i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]);
}

TEST_F(PairFileBoundsTest, AFileInAnotherCodePageOrWithCrOnlyIsRefusedNamingIt)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        textio::TextFault fault;
        qint64 line = 0;  // the line the box names
    };
    const QString text = QStringLiteral("1\r\n") + kRecord;
    QByteArray crOnly = text::toCp932(text);
    crOnly.replace("\r\n", "\r");
    const std::vector<Case> cases = {
        {"UTF-8 with a mark", QByteArray("\xEF\xBB\xBF") + text.toUtf8(), textio::TextFault::Utf8Bom},
        {"UTF-8", text.toUtf8(), textio::TextFault::Utf8, 2},
        {"CR only", crOnly, textio::TextFault::CrOnly},
    };
    const QString file = path(QStringLiteral("kl_ken_03_007.txt"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(testsupport::writeBytes(file, c.bytes));
        const boundary::ParsedExchange p = boundary::ReadExchangeFile(file, 7);
        EXPECT_TRUE(p.records.empty());
        EXPECT_EQ(p.error, textio::codePageFaultText(c.fault, QStringLiteral("ファイル"), file, c.line));
    }
    // LF alone has always been read, and still is.
    QByteArray lf = text::toCp932(text);
    lf.replace("\r\n", "\n");
    ASSERT_TRUE(testsupport::writeBytes(file, lf));
    const boundary::ParsedExchange p = boundary::ReadExchangeFile(file, 7);
    EXPECT_EQ(p.error, QString());
    ASSERT_EQ(p.records.size(), 1u);
    EXPECT_EQ(p.records[0].siteA, QStringLiteral("中1"));

    // A record in UTF-8 past the head the code page is told by: refused naming its
    // line, nothing read.
    QByteArray head = "3\r\n";
    int n = 0;
    while (head.size() <= textio::kCodePageHeadBytes) {
        head += text::toCp932(kRecord);
        ++n;
    }
    ASSERT_TRUE(testsupport::writeBytes(file, head + kRecord.toUtf8() + text::toCp932(kRecord)));
    ASSERT_EQ(textio::checkCodePage932(file, textio::kCrLf, QStringLiteral("ファイル")), QString());
    const boundary::ParsedExchange late = boundary::ReadExchangeFile(file, 7);
    EXPECT_TRUE(late.records.empty());
    EXPECT_EQ(late.error,
              QStringLiteral("ファイル「") + file + QStringLiteral("」の%1行目は、").arg(n + 2) +
                  QStringLiteral("文字コードが UTF-8 です。シフトJISではありません。\r\n"
                                 "シフトJIS（コードページ 932）で保存し直してから、もう一度取り込んでください。"));
}

// A line that is no record (a value short, a number that is none) is named with the
// file it stands in, and nothing of the file is read.
TEST_F(PairFileBoundsTest, ALineThatIsNoRecordIsNamedWithItsFile)
{
    const QString file = path(QStringLiteral("kl_ken_03_007.txt"));
    QString shortLine = kRecord;
    shortLine.replace(QStringLiteral(",\"角地\""), QString());
    QString wordForNumber = kRecord;
    wordForNumber.replace(QStringLiteral(",1,7,"), QStringLiteral(",1,七,"));
    struct Case {
        QString line2, line3;
        QString error;
    };
    const std::vector<Case> cases = {
        {shortLine, kRecord, QStringLiteral("」の2行目の項目数が正しくありません。")},
        {kRecord, wordForNumber, QStringLiteral("」の3行目の数値が正しくありません。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error.toStdString());
        ASSERT_TRUE(testsupport::writeBytes(file, text::toCp932(QStringLiteral("2\r\n") + c.line2 + c.line3)));
        const boundary::ParsedExchange p = boundary::ReadExchangeFile(file, 7);
        EXPECT_TRUE(p.records.empty());
        EXPECT_EQ(p.error, QStringLiteral("ファイル「") + file + c.error);
    }
}

}  // namespace

}  // namespace pair_file_bounds_test
