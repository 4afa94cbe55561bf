// A file an import refuses leaves nothing of itself behind: no copy in the work
// folder, no site or kind file made for it; a file there before keeps its rows. The
// box names the file the user's place holds, never the work copy.

#include "common/cls_text_file.h"
#include "common/text_code_page.h"
#include "common/zip_archives.h"
#include "exchange/exchange_runs.h"
#include "exchange_fixture.h"
#include "platform/archive/archive.h"

#include <QDir>

#include <algorithm>
#include <vector>

namespace refused_import_test {

using namespace exchangetest;
using exchange::Choices;

namespace {

class RefusedImportTest : public ExchangeTest {
protected:
    Choices choices(const QString& place, Kind kind, bool currentLayout)
    {
        Choices c;
        c.municipalities = {{12, QStringLiteral("テスト市"), true}};
        c.kinds[static_cast<std::size_t>(kind)] = true;
        c.ownDataOnly = false;
        c.prefectureCode = 1;
        c.place = place;
        c.currentLayout = currentLayout;
        return c;
    }
    static QStringList workFiles()
    {
        return QDir(exchange::WorkFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // Every row of both tables, or "missing" without the file.
    static QStringList rows(const QString& file)
    {
        if (!QFileInfo::exists(file)) return {QStringLiteral("missing")};
        QStringList out;
        auto db = jet::OpenDatabase(file);
        for (const QString& table : {QStringLiteral("主テーブル"), QStringLiteral("サブテーブル")}) {
            auto rs = db->OpenRecordset(table, jet::dbOpenTable);
            for (; !rs->IsEOF(); rs->MoveNext()) {
                QStringList fields;
                for (int i = 0; i < rs->FieldCount(); ++i) fields << rs->Value(i).toText();
                out << table + u':' + fields.join(u',');
            }
        }
        db->Close();
        return out;
    }
};

// The line no record can be: longer than the text-file class reads, without an end.
QByteArray endlessLine() { return QByteArray(ClsTextFile::kMaxLineBytes + 1024, 'x'); }

TEST_F(RefusedImportTest, ARefusedSiteFileOfThePreviousLayoutLeavesNothingAndIsNamedAsChosen)
{
    const QString place = path(QStringLiteral("old"));
    QDir().mkpath(place);
    const QString chosen = place + QStringLiteral("/012_h.txt");
    const QByteArray record =
        text::toCp932(recordLine(keyValues(QStringLiteral("住宅"), 1, 0, 163), 163, u',') + QStringLiteral("\r\n"));
    const QString tooLong = QStringLiteral("ファイル「") + chosen + QStringLiteral("」には ") +
                            QString::number(ClsTextFile::kMaxLineBytes) +
                            QStringLiteral(" バイトを超える行があり、この形式のファイルではないため、読み込みません。");
    struct Case {
        const char* what;
        QByteArray bytes;
        QString said;  // the box's first line
    };
    const std::vector<Case> cases = {
        {"UTF-8", (QStringLiteral("\"H27\",1\r\n") + text::fromCp932(record)).toUtf8(),
         QStringLiteral("ファイル「") + chosen +
             QStringLiteral("」の2行目は、文字コードが UTF-8 です。シフトJISではありません。")},
        {"a first line no record can be", endlessLine(), tooLong},
        {"a line no record can be after a record", QByteArray("\"H27\",2\r\n") + record + endlessLine(), tooLong},
    };
    const QString before = path(QStringLiteral("before.MDB"));
    addSites(before, {Site{}});
    for (const bool existed : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (existed ? ", site file there" : ", no site file"));
            QFile::remove(siteDb());
            if (existed) {
                ASSERT_TRUE(QFile::copy(before, siteDb()));
            }
            const QStringList stored = rows(siteDb());
            ASSERT_TRUE(testsupport::writeBytes(chosen, c.bytes));
            ui::script::reset();
            RecordingView view;
            exchange::ImportRun(choices(place, Kind::h, false), view, false);
            EXPECT_EQ(workFiles(), QStringList());
            EXPECT_EQ(rows(siteDb()), stored);
            const std::vector<QString> prompts = ui::script::prompts();
            ASSERT_FALSE(prompts.empty());
            EXPECT_EQ(prompts.front().section(QStringLiteral("\r\n"), 0, 0), c.said);
            EXPECT_TRUE(prompts.front().endsWith(QStringLiteral("「テスト市」の標準宅地調書は読み込みませんでした。")));
            for (const QString& p : prompts) EXPECT_FALSE(p.contains(exchange::WorkFolder())) << p.toStdString();
        }
    }
}

// The current layout brings the file out of its archive: refused, the member is named
// in the archive the user's place holds.
TEST_F(RefusedImportTest, ARefusedMemberOfAnArchiveLeavesNothingAndIsNamedInItsArchive)
{
    const QString place = path(QStringLiteral("new"));
    QDir().mkpath(place);
    const QString member = path(QStringLiteral("012_h.txt"));
    ASSERT_TRUE(testsupport::writeBytes(member, QByteArray("\"VQ2027\"|1\r\n") + endlessLine()));
    ASSERT_TRUE(archive::writeZip(place + QStringLiteral("/012_h.zip"),
                                  {archive::Item{member, QStringLiteral("012_h.txt"), false}},
                                  DAV_EVI::ArchivePassword())
                    .ok);
    ui::script::reset();
    RecordingView view;
    exchange::ImportRun(choices(place, Kind::h, true), view, false);
    EXPECT_EQ(workFiles(), QStringList());
    EXPECT_FALSE(QFileInfo::exists(siteDb()));
    const std::vector<QString> prompts = ui::script::prompts();
    ASSERT_FALSE(prompts.empty());
    EXPECT_TRUE(prompts.front().startsWith(QStringLiteral("ファイル「") + place +
                                           QStringLiteral("/012_h.zip の 012_h.txt」には ")))
        << prompts.front().toStdString();
}

// A memo-price file refused: its kind file is not made, the work folder keeps no copy.
TEST_F(RefusedImportTest, ARefusedKindFileLeavesNothingAndIsNamedAsChosen)
{
    const QString place = path(QStringLiteral("old"));
    QDir().mkpath(place);
    addSites(siteDb(), {Site{}});
    const QString chosen = place + QStringLiteral("/012_m.txt");
    // The previous layout's header is the count alone.
    ASSERT_TRUE(testsupport::writeBytes(chosen, QByteArray("1\r\n") + endlessLine()));
    const QString kindDb = exchange::MunicipalityDatabasePath(12, Kind::m);
    ASSERT_FALSE(QFileInfo::exists(kindDb));
    ui::script::reset();
    RecordingView view;
    exchange::ImportRun(choices(place, Kind::m, false), view, false);
    EXPECT_EQ(workFiles(), QStringList());
    EXPECT_FALSE(QFileInfo::exists(kindDb));
    const std::vector<QString> prompts = ui::script::prompts();
    ASSERT_FALSE(prompts.empty());
    EXPECT_TRUE(prompts.front().startsWith(QStringLiteral("ファイル「") + chosen + QStringLiteral("」には ")))
        << prompts.front().toStdString();
}

// Read and kept, a file leaves its rows and still no copy in the work folder.
TEST_F(RefusedImportTest, AFileReadLeavesItsRowsAndNoCopy)
{
    const QString place = path(QStringLiteral("old"));
    QDir().mkpath(place);
    ASSERT_TRUE(
        writeText(place + QStringLiteral("/012_h.txt"),
                  {QStringLiteral("\"H27\",1"), recordLine(keyValues(QStringLiteral("住宅"), 7, 0, 163), 163, u',')}));
    RecordingView view;
    EXPECT_EQ(exchange::ImportRun(choices(place, Kind::h, false), view, false), exchange::RunEnd::Completed);
    EXPECT_EQ(workFiles(), QStringList());
    EXPECT_EQ(rowCount(siteDb(), QStringLiteral("主テーブル")), 1);
}

// Read from the bundle by mail, a refused file is named in the bundle on the desktop
// the user chose, never by the copy the run unpacked into the work folder: the
// current layout's archive member, the previous layout's file, the earlier window's
// site file and a kind file.
TEST_F(RefusedImportTest, ARefusedFileOfAMailBundleIsNamedInTheBundle)
{
    const QString bundle = desktop() + QStringLiteral("/メモ価格_01_全て.lzh");
    const QByteArray refusedSites = QByteArray("\"VQ2027\"|1\r\n") + endlessLine();
    struct Case {
        const char* what;
        Kind kind;
        bool currentLayout, legacy;
        QString member;   // the bundle's member
        QString inside;   // the file inside it, for an archive member
        QByteArray text;  // what the exchange file holds
        QString named;    // how the box names the file
    };
    const std::vector<Case> cases = {
        {"current layout", Kind::h, true, false, QStringLiteral("012_h.zip"), QStringLiteral("012_h.txt"), refusedSites,
         bundle + QStringLiteral(" の 012_h.zip の 012_h.txt")},
        {"previous layout", Kind::h, false, false, QStringLiteral("012_h.txt"), QString(),
         QByteArray("\"H27\",1\r\n") + endlessLine(), bundle + QStringLiteral(" の 012_h.txt")},
        {"the earlier window", Kind::h, false, true, QStringLiteral("012_h.txt"), QString(),
         QByteArray("\"H27\",1\r\n") + endlessLine(), bundle + QStringLiteral(" の 012_h.txt")},
        {"memo prices", Kind::m, false, false, QStringLiteral("012_m.txt"), QString(),
         QByteArray("1\r\n") + endlessLine(), bundle + QStringLiteral(" の 012_m.txt")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(siteDb());
        if (c.kind != Kind::h) addSites(siteDb(), {Site{}});
        const QString text = path(c.inside.isEmpty() ? c.member : c.inside);
        ASSERT_TRUE(testsupport::writeBytes(text, c.text));
        QString member = text;
        if (!c.inside.isEmpty()) {
            member = path(c.member);
            QFile::remove(member);
            ASSERT_TRUE(
                archive::writeZip(member, {archive::Item{text, c.inside, false}}, DAV_EVI::ArchivePassword()).ok);
        }
        QFile::remove(bundle);
        ASSERT_TRUE(archive::writeLha(bundle, {archive::Item{member, c.member, false}}).ok);
        Choices run = choices(QString(), c.kind, c.currentLayout);
        run.legacy = c.legacy;
        ui::script::reset();
        RecordingView view;
        exchange::ImportRun(run, view, true);
        const std::vector<QString> prompts = ui::script::prompts();
        // The first box asks whether the bundle may be read; the next one refuses.
        ASSERT_GE(prompts.size(), 2u);
        EXPECT_TRUE(prompts[1].contains(QStringLiteral("「") + c.named + QStringLiteral("」")) ||
                    prompts[1].contains(u'[' + c.named + u']'))
            << prompts[1].toStdString();
        for (const QString& p : prompts) {
            EXPECT_FALSE(p.contains(exchange::BundleTempFolder())) << p.toStdString();
            EXPECT_FALSE(p.contains(exchange::WorkFolder())) << p.toStdString();
        }
        EXPECT_EQ(workFiles(), QStringList());
    }
}

}  // namespace

}  // namespace refused_import_test
