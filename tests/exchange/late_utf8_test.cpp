// An exchange file whose head reads as code page 932 and a line further on as UTF-8
// is refused naming that line, before anything of it is kept: the site records and
// memo prices of both windows, and the earlier window's site file read value by
// value (a text over several lines counting each of them, a value in UTF-8 in a
// line otherwise in code page 932 found by itself). As long a file in code page 932
// throughout is taken.

#include "common/text_code_page.h"
#include "exchange/exchange_runs.h"
#include "exchange/old_site_import.h"
#include "exchange_fixture.h"

#include <QDir>

#include <vector>

namespace late_utf8_test {

using namespace exchangetest;
using exchange::Choices;

namespace {

class LateUtf8Test : public ExchangeTest {
protected:
    QString place() const { return path(QStringLiteral("place")); }
    Choices choices(Kind kind) const
    {
        Choices c;
        c.municipalities = {{12, QStringLiteral("テスト市"), true}};
        c.kinds[static_cast<std::size_t>(kind)] = true;
        c.ownDataOnly = false;
        c.prefectureCode = 1;
        c.place = place();
        c.currentLayout = false;
        return c;
    }
    static QString utf8Refusal(const QString& file, qint64 line)
    {
        return textio::codePageFaultText(textio::TextFault::Utf8, QStringLiteral("ファイル"), file, line);
    }
    static bool anyUtf8Box()
    {
        for (const QString& p : ui::script::prompts())
            if (p.contains(QStringLiteral("UTF-8"))) return true;
        return false;
    }
};

// Lines the readers pass over (a record of municipality 99, or a blank line), more
// bytes than the head the code page is told by; a site file counts no more than its
// 32,767 records.
constexpr int kSiteFiller = textio::kCodePageHeadBytes / 64 + 1000;
constexpr int kBlankFiller = textio::kCodePageHeadBytes / 2 + 1000;

TEST_F(LateUtf8Test, ALineInUtf8PastTheHeadIsRefusedByItsNumber)
{
    QDir().mkpath(place());
    addSites(siteDb(), {Site{}});
    const QString record = recordLine(keyValues(QStringLiteral("東町"), 7, 0, 163), 163, u',') + QStringLiteral("\r\n");
    struct Case {
        const char* what;
        Kind kind;
        QByteArray head;  // the header and the lines passed over, code page 932
        qint64 line;      // the number of the record's line
    };
    // A site record of another municipality is passed over; a memo-price file passes
    // over blank lines.
    const std::vector<Case> cases = {
        {"site records", Kind::h,
         QByteArray("\"H27\",") + QByteArray::number(kSiteFiller + 1) + "\r\n" +
             (QByteArray("99") + QByteArray(60, ' ') + "\r\n").repeated(kSiteFiller),
         kSiteFiller + 2},
        {"memo prices", Kind::m, QByteArray("1\r\n") + QByteArray("\r\n").repeated(kBlankFiller), kBlankFiller + 2},
    };
    const QString memoRecord = QStringLiteral("12,\"東町\",\"1\",0,0,0,0,52000,51000,0,0,\"角地\"\r\n");
    for (const Case& c : cases) {
        const QString file =
            place() + (c.kind == Kind::h ? QStringLiteral("/012_h.txt") : QStringLiteral("/012_m.txt"));
        const QString line = c.kind == Kind::h ? record : memoRecord;
        for (const bool utf8 : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (utf8 ? ", UTF-8" : ", code page 932"));
            const long stored = rowCount(siteDb(), QStringLiteral("主テーブル"));
            const QString kindDb = exchange::MunicipalityDatabasePath(12, c.kind);
            if (c.kind != Kind::h) QFile::remove(kindDb);
            ASSERT_TRUE(testsupport::writeBytes(file, c.head + (utf8 ? line.toUtf8() : text::toCp932(line))));
            ui::script::reset();
            RecordingView view;
            exchange::ImportRun(choices(c.kind), view, false);
            if (!utf8) {
                EXPECT_FALSE(anyUtf8Box());
                if (c.kind == Kind::h) {
                    EXPECT_EQ(rowCount(siteDb(), QStringLiteral("主テーブル")), stored + 1);
                }
                continue;
            }
            const std::vector<QString> prompts = ui::script::prompts();
            ASSERT_FALSE(prompts.empty());
            EXPECT_TRUE(prompts.front().startsWith(utf8Refusal(file, c.line))) << prompts.front().toStdString();
            EXPECT_EQ(rowCount(siteDb(), QStringLiteral("主テーブル")), stored);
            if (c.kind != Kind::h) {
                EXPECT_FALSE(QFileInfo::exists(kindDb));
            }
        }
    }
}

// The earlier window's site file is read value by value: a text runs over lines,
// and the line of it in UTF-8 is named.
TEST_F(LateUtf8Test, TheEarlierWindowsSiteFileNamesTheLineInUtf8)
{
    QDir().mkpath(place());
    const QString file = place() + QStringLiteral("/012_h.txt");
    // Records whose first value stands after a long run of blanks (passed over as
    // any blanks before a value), more bytes together than the head.
    constexpr int kRecords = 11;
    QByteArray head = QByteArray("\"H27\",") + QByteArray::number(kRecords + 1) + "\r\n";
    for (int i = 0; i < kRecords; ++i)
        head += QByteArray(100000, ' ') +
                text::toCp932(recordLine(keyValues(QStringLiteral("東町"), i + 1, 0, 163), 163, u',') +
                              QStringLiteral("\r\n"));
    ASSERT_GT(head.size(), textio::kCodePageHeadBytes);
    auto last = keyValues(QStringLiteral("西町"), 1, 0, 163);
    last[16] = QStringLiteral("本町1\r\n番地");
    const QString lastLine = recordLine(last, 163, u',') + QStringLiteral("\r\n");
    const qsizetype cut = lastLine.indexOf(QStringLiteral("\r\n")) + 2;  // inside the text
    // A line joined from two sources: one value in UTF-8, the rest (the site's name
    // among them) in code page 932; as a whole the line reads as neither.
    auto mixed = keyValues(QStringLiteral("西町"), 1, 0, 163);
    mixed[16] = QStringLiteral("本町一丁目");
    const QString mixedLine = recordLine(mixed, 163, u',') + QStringLiteral("\r\n");
    const qsizetype at = mixedLine.indexOf(mixed[16]);
    const QByteArray mixedBytes =
        text::toCp932(mixedLine.left(at)) + mixed[16].toUtf8() + text::toCp932(mixedLine.mid(at + mixed[16].size()));
    ASSERT_EQ(textio::firstUtf8Line(mixedBytes), 0);
    struct Case {
        const char* what;
        QByteArray tail;
        qint64 line;  // 0: taken
    };
    const std::vector<Case> cases = {
        {"a record in UTF-8", lastLine.toUtf8(), kRecords + 2},
        {"one value in UTF-8 in a line of code page 932", mixedBytes, kRecords + 2},
        {"UTF-8 from the second line of a text", text::toCp932(lastLine.left(cut)) + lastLine.mid(cut).toUtf8(),
         kRecords + 3},
        {"code page 932 throughout", text::toCp932(lastLine), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(testsupport::writeBytes(file, head + c.tail));
        if (c.line == 0) {
            const exchange::OldSiteListing listing = exchange::ListOldSiteFile(file);
            EXPECT_EQ(listing.error, 0);
            ASSERT_EQ(listing.sites.size(), static_cast<std::size_t>(kRecords + 1));
            EXPECT_EQ(listing.sites.back().site, QStringLiteral("西町"));
            continue;
        }
        // The listing of the reader window.
        try {
            exchange::ListOldSiteFile(file);
            ADD_FAILURE() << "listed";
        } catch (const textio::FileRefused& e) {
            EXPECT_EQ(e.description(), utf8Refusal(file, c.line));
        }
        // The import of the earlier exchange window: nothing kept.
        QFile::remove(siteDb());
        ui::script::reset();
        RecordingView view;
        Choices run = choices(Kind::h);
        run.legacy = true;
        const exchange::SiteImportResult r =
            exchange::ImportLegacySiteFile(file, 12, QStringLiteral("テスト市"), run, view);
        EXPECT_EQ(r.outcome, exchange::Outcome::Failed);
        EXPECT_EQ(ui::script::prompts(),
                  std::vector<QString>{utf8Refusal(file, c.line) +
                                       QStringLiteral("\r\n\r\nテスト市の標準宅地調書は読み込みませんでした。")});
        EXPECT_FALSE(QFileInfo::exists(siteDb()));
    }
}

}  // namespace

}  // namespace late_utf8_test
