// Exchange files from another installation are read within bounds: a link to a
// device that never ends, or a file far larger than any record, is refused naming
// the file within a bounded memory; a file in another code page is refused naming it.

#include "exchange/group_exchange.h"
#include "exchange/old_site_import.h"
#include "exchange/site_exchange.h"
#include "exchange_fixture.h"
#include "memory_bound.h"

#include "common/cls_text_file.h"
#include "common/text_code_page.h"
#include "groups/group_records.h"

#include <QDir>
#include <QFile>

#include <functional>
#include <vector>

namespace outside_reads_test {

using namespace exchangetest;

namespace {

constexpr qint64 kMiB = 1024 * 1024;

class OutsideReadsTest : public ExchangeTest {
protected:
    QString place() const { return path(QStringLiteral("place")); }

    // The inputs every reader is tried with: a link to /dev/zero, a file of 256 MiB
    // of zero bytes (sparse), and one whose header is sound and whose first value
    // runs on for 64 MiB.
    std::vector<QString> endlessInputs(const QString& name, const QByteArray& header)
    {
        QDir().mkpath(place());
        std::vector<QString> out;
        const QString zero = place() + QStringLiteral("/zero_") + name;
        EXPECT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
        out.push_back(zero);
        QFile sparse(place() + QStringLiteral("/sparse_") + name);
        EXPECT_TRUE(sparse.open(QIODevice::WriteOnly));
        EXPECT_TRUE(sparse.resize(256 * kMiB));
        out.push_back(sparse.fileName());
        QFile wide(place() + QStringLiteral("/wide_") + name);
        EXPECT_TRUE(wide.open(QIODevice::WriteOnly));
        wide.write(header + "\"");
        const QByteArray block(kMiB, 'a');
        for (int i = 0; i < 64; ++i) wide.write(block);
        wide.write("\"\r\n");
        out.push_back(wide.fileName());
        return out;
    }

    // What the work says or throws, run under a bound of 48 MiB (the whole-file reads
    // took some times the file).
    static QString boundedOutcome(const std::function<QString()>& work)
    {
        const testsupport::BoundedRun run = testsupport::runWithinMemory(
            [&] {
                try {
                    return work();
                } catch (const vb::Error& e) {
                    return QStringLiteral("thrown: ") + e.description();
                }
            },
            48 * kMiB, 60);
        EXPECT_TRUE(run.finished) << run.how.toStdString();
        return run.result;
    }

    static QString tooLong(const QString& file)
    {
        return QStringLiteral("ファイル「") + file + QStringLiteral("」には ") +
               QString::number(exchange::old_layout::Reader::kMaxValueBytes) +
               QStringLiteral(" バイトを超える値があり、この形式のファイルではないため、読み込みません。");
    }

    RecordingView view;
};

TEST_F(OutsideReadsTest, AnOldLayoutSiteFileIsReadWithinBounds)
{
    for (const QString& file : endlessInputs(QStringLiteral("012_h.txt"), "\"H27\",1\r\n")) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_EQ(boundedOutcome([&] { return QString::number(exchange::ListOldSiteFile(file).sites.size()); }),
                  QStringLiteral("thrown: ") + tooLong(file));
    }
}

TEST_F(OutsideReadsTest, AnOldLayoutSiteFileImportStopsWithinBoundsKeepingNothing)
{
    exchange::Choices choices;
    choices.ownDataOnly = false;
    for (const QString& file : endlessInputs(QStringLiteral("012_h.txt"), "\"H27\",1\r\n")) {
        SCOPED_TRACE(file.toStdString());
        ui::script::reset();
        const QString said = boundedOutcome([&] {
            const exchange::SiteImportResult r =
                exchange::ImportLegacySiteFile(file, 12, QStringLiteral("テスト市"), choices, view);
            const std::vector<QString> prompts = ui::script::prompts();
            return QString::number(static_cast<int>(r.outcome)) + u'|' + QString::number(r.stored) + u'|' +
                   QStringList(prompts.begin(), prompts.end()).join(u'#');
        });
        EXPECT_EQ(said, QString::number(static_cast<int>(exchange::Outcome::Failed)) + QStringLiteral("|0|") +
                            tooLong(file) + QStringLiteral("\r\n\r\nテスト市の標準宅地調書は読み込みませんでした。"));
    }
}

TEST_F(OutsideReadsTest, AGroupFileIsReadWithinBoundsAndTheRecordsStay)
{
    for (const QString& file : endlessInputs(QStringLiteral("012_8.txt"), "1\r\n")) {
        SCOPED_TRACE(file.toStdString());
        // The import reads <place>/012_8.txt: the input takes that name.
        const QString named = place() + QStringLiteral("/012_8.txt");
        QFile::remove(named);
        ASSERT_TRUE(QFile::rename(file, named));
        EXPECT_EQ(boundedOutcome([&] {
                      return QString::number(static_cast<int>(
                          exchange::ImportGroupRecords(12, QStringLiteral("テスト市"), place(), view)));
                  }),
                  QStringLiteral("thrown: ") + tooLong(named));
        EXPECT_FALSE(QFileInfo::exists(groups::GroupFilePath(exchange::DataFileFolder(), 12)));
    }
}

// The current layout is read line by line by the text-file class: a line no record
// can be ends the import, said, and nothing of the file is stored.
TEST_F(OutsideReadsTest, ACurrentLayoutSiteFileIsReadWithinBounds)
{
    exchange::Choices choices;
    choices.ownDataOnly = false;
    for (const QString& file : endlessInputs(QStringLiteral("012_h.txt"), "\"VQ2027\"|1\r\n")) {
        SCOPED_TRACE(file.toStdString());
        ui::script::reset();
        const QString said = boundedOutcome([&] {
            const exchange::SiteImportResult r =
                exchange::ReadSiteRecordFile(file, siteDb(), 12, QStringLiteral("テスト市"), choices, view);
            const std::vector<QString> prompts = ui::script::prompts();
            return QString::number(static_cast<int>(r.outcome)) + u'|' + QString::number(r.stored) + u'|' +
                   QStringList(prompts.begin(), prompts.end()).join(u'#');
        });
        EXPECT_EQ(said, QString::number(static_cast<int>(exchange::Outcome::Failed)) + QStringLiteral("|0|") +
                            QStringLiteral("ファイル「") + file + QStringLiteral("」には ") +
                            QString::number(ClsTextFile::kMaxLineBytes) +
                            QStringLiteral(" バイトを超える行があり、この形式のファイルではないため、読み込みません。"
                                           "\r\n\r\n「テスト市」の標準宅地調書は読み込みませんでした。"));
    }
}

// A file in another code page is named with it before anything is read from it.
TEST_F(OutsideReadsTest, AnExchangeFileInAnotherCodePageIsRefusedNamingIt)
{
    QDir().mkpath(place());
    const QString utf8 = place() + QStringLiteral("/012_h.txt");
    ASSERT_TRUE(testsupport::writeBytes(utf8, QStringLiteral("\"H27\",1\r\n\"東町\",1\r\n").toUtf8()));
    const QString expected = textio::codePageFaultText(textio::TextFault::Utf8, QStringLiteral("ファイル"), utf8, 2);
    try {
        exchange::ListOldSiteFile(utf8);
        ADD_FAILURE() << "listed";
    } catch (const textio::FileRefused& e) {
        EXPECT_EQ(e.description(), expected);
    }
    exchange::Choices choices;
    choices.ownDataOnly = false;
    ui::script::reset();
    const exchange::SiteImportResult r =
        exchange::ReadSiteRecordFile(utf8, siteDb(), 12, QStringLiteral("テスト市"), choices, view);
    EXPECT_EQ(r.outcome, exchange::Outcome::Failed);
    EXPECT_EQ(
        ui::script::prompts(),
        std::vector<QString>{expected + QStringLiteral("\r\n\r\n「テスト市」の標準宅地調書は読み込みませんでした。")});
}

}  // namespace

}  // namespace outside_reads_test
