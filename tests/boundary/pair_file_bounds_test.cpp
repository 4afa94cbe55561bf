// The pair exchange file is read whole before anything is stored, within what its
// line 1's count of records can hold at the widest record.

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

TEST_F(PairFileBoundsTest, AFileLargerThanItsCountCanHoldIsRefusedWithinBoundedMemory)
{
    const QString zero = path(QStringLiteral("zero.txt"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    // Count 2, then 64 MiB of records.
    QFile large(path(QStringLiteral("large.txt")));
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    large.write("2\r\n");
    const QByteArray block = text::toCp932(kRecord).repeated(16 * 1024);
    while (large.size() < 64 * kMiB) large.write(block);
    large.close();
    // Declared as many as it holds, so the count does not bound it: read whole.
    const QByteArray three = text::toCp932(QStringLiteral("3\r\n") + kRecord.repeated(3));
    ASSERT_TRUE(testsupport::writeBytes(path(QStringLiteral("three.txt")), three));

    struct Case {
        QString file;
        QString said;
        int records;
    };
    const qint64 bound2 = 1 + 2 + 2 * boundary::kWidestPairLine;
    const std::vector<Case> cases = {
        {zero, QStringLiteral("ファイル「") + zero + QStringLiteral("」の1行目に件数がありません。"), 0},
        {large.fileName(),
         QStringLiteral("ファイル「") + large.fileName() + QStringLiteral("」は ") + QString::number(bound2) +
             QStringLiteral(
                 " バイトを超えるため、読み込みません。\r\n1行目の件数 2 件の記録が入る大きさを超えています。"),
         0},
        {path(QStringLiteral("three.txt")), QString(), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const testsupport::BoundedRun run = testsupport::runWithinMemory(
            [&] {
                const boundary::ParsedExchange p = boundary::ReadExchangeFile(c.file, 7);
                return QString::number(p.records.size()) + u'|' + p.error;
            },
            32 * kMiB, 60);
        ASSERT_TRUE(run.finished) << "over bound " << run.overBound << ", timed out " << run.timedOut;
        EXPECT_EQ(run.result, QString::number(c.records) + u'|' + c.said);
    }
}

TEST_F(PairFileBoundsTest, AFileInAnotherCodePageOrWithCrOnlyIsRefusedNamingIt)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        textio::TextFault fault;
    };
    const QString text = QStringLiteral("1\r\n") + kRecord;
    QByteArray crOnly = text::toCp932(text);
    crOnly.replace("\r\n", "\r");
    const std::vector<Case> cases = {
        {"UTF-8 with a mark", QByteArray("\xEF\xBB\xBF") + text.toUtf8(), textio::TextFault::Utf8Bom},
        {"UTF-8", text.toUtf8(), textio::TextFault::Utf8},
        {"CR only", crOnly, textio::TextFault::CrOnly},
    };
    const QString file = path(QStringLiteral("kl_ken_03_007.txt"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(testsupport::writeBytes(file, c.bytes));
        const boundary::ParsedExchange p = boundary::ReadExchangeFile(file, 7);
        EXPECT_TRUE(p.records.empty());
        EXPECT_EQ(p.error, textio::codePageFaultText(c.fault, QStringLiteral("ファイル"), file));
    }
    // LF alone has always been read, and still is.
    QByteArray lf = text::toCp932(text);
    lf.replace("\r\n", "\n");
    ASSERT_TRUE(testsupport::writeBytes(file, lf));
    const boundary::ParsedExchange p = boundary::ReadExchangeFile(file, 7);
    EXPECT_EQ(p.error, QString());
    ASSERT_EQ(p.records.size(), 1u);
    EXPECT_EQ(p.records[0].siteA, QStringLiteral("中1"));
}

}  // namespace

}  // namespace pair_file_bounds_test
