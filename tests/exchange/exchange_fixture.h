/*
 * Builds the folders, databases and text files an exchange test starts from, and reads back what a
 * run left. SetUp prepares the trash, desktop and message state around each test, and TearDown
 * undoes them in turn. The database helpers open a file, work on it and close it again before
 * returning, so no handle of theirs is still open when a run starts. Rows are written and sought
 * by the same five key columns, which lets a test write a site, run an exchange and look the same
 * site up again. The text helpers make record lines position by position from the layout the
 * exchange code itself supplies.
 */
#pragma once
// The exchange under test: a data file 0001 in the test's own data folder, a
// desktop and a trash of its own, site-record databases made by the system's
// creator and filled row by row, and a view that records what the runs show.

#include "../masters/master_fixtures.h"
#include "common/runtime_state.h"
#include "data/database_creators.h"
#include "data/schema_version.h"
#include "data_file_fixture.h"
#include "exchange/exchange_archives.h"
#include "exchange/exchange_context.h"
#include "exchange/site_exchange.h"
#include "platform/jet/jet.h"
#include "platform/text/cp932.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <map>
#include <optional>
#include <tuple>

namespace exchangetest {

using exchange::Kind;

// A site left at its defaults is found again by row(file, table, "住宅", 1, 0), whose own defaults
// supply the same number 12 and name テスト市. Changing a default here means changing it there too.
struct Site {
    double number = 12;
    QString name = QStringLiteral("テスト市");
    QString site = QStringLiteral("住宅");
    double n1 = 1;
    double n2 = 0;
    std::map<QString, vb::Variant> main;                // further fields of 主テーブル
    std::optional<std::map<QString, vb::Variant>> sub;  // the サブテーブル texts; none: no row
};

// Statuses, unticked rows and forms are kept in call order, so back() is the last one shown; check
// that the list is not empty first. The two meter values keep only the latest call, and -1 means
// the meter was never set, which 0 could not tell apart from a real position.
class RecordingView : public exchange::View {
public:
    void SetStatus(const QString& text) override { statuses.push_back(text); }
    void SetMeterRange(int maximum) override { meterMax = maximum; }
    void SetMeterPosition(int position) override { meterPos = position; }
    void Untick(int row) override { unticked.push_back(row); }
    void BrowseForPlace() override { ++browsed; }
    void SetForm(exchange::old_layout::Edition form) override { forms.push_back(form); }

    std::vector<QString> statuses;
    std::vector<int> unticked;
    int meterMax = -1;
    int meterPos = -1;
    int browsed = 0;
    std::vector<exchange::old_layout::Edition> forms;
};

// The data and code folders are spelt as an installation spells them, DATA and CODE.
class ExchangeTest : public testsupport::DataFileTest {
protected:
    ExchangeTest() : DataFileTest(QStringLiteral("DATA")) {}
    void SetUp() override
    {
        DataFileTest::SetUp();
        // Built here and not with the object, after the base class has set up; TearDown drops it
        // before the base class tears down.
        trash_.emplace(appFolder());
        useCodeFolder(QStringLiteral("CODE"));
        QDir().mkpath(desktop());
        exchange::SetDesktopFolderForTests(desktop());
        // Reset on both sides of a test, so that nothing set for one test's dialogs carries into
        // the next.
        ui::modal::reset();
    }
    void TearDown() override
    {
        exchange::SetDesktopFolderForTests(QString());
        ui::modal::reset();
        trash_.reset();
        DataFileTest::TearDown();
    }

    QString desktop() const { return path(QStringLiteral("Desktop")); }
    // The path is worked out at each call. The import test sets the current data file number first
    // and then uses the same call for the sender's file and the receiver's, so a path kept from
    // before such a change must not be reused.
    static QString siteDb(double number = 12) { return exchange::MunicipalityDatabasePath(number, Kind::h); }

    // Made once per program and copied after, stamped as the creator stamps it.
    static void createSiteDb(const QString& file)
    {
        masterfixtures::MadeOnce(QStringLiteral("site records"), file, [&] {
            jet::DatabasePtr slot;
            kelst::CreateSiteRecordDatabase(1, file, slot, QFileInfo(file).fileName());
        });
        // Stands outside the lambda so that every file gets its stamp, also when the creator did
        // not run for it.
        int dataFile = 1;
        kelst::WriteDatabaseVersion(dataFile, QFileInfo(file).fileName());
    }

    // Adds to a file that is already there and creates it only when missing, so repeated calls
    // build up rows. Nothing here looks for a key that already exists.
    static void addSites(const QString& file, const std::vector<Site>& sites)
    {
        if (!QFileInfo::exists(file)) createSiteDb(file);
        auto db = jet::OpenDatabase(file);
        auto main = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        auto sub = db->OpenRecordset(QStringLiteral("サブテーブル"), jet::dbOpenTable);
        db->BeginTrans();
        for (const Site& s : sites) {
            // Both tables carry the same five key columns, so one lambda fills either, and row()
            // can seek in either.
            auto key = [&](jet::Recordset& rs) {
                rs.SetValue(QStringLiteral("市区町村№"), vb::Variant(s.number));
                rs.SetValue(QStringLiteral("市区町村"), vb::Variant(s.name));
                rs.SetValue(QStringLiteral("標準宅地番号"), vb::Variant(s.site));
                rs.SetValue(QStringLiteral("標準宅地番号１"), vb::Variant(s.n1));
                rs.SetValue(QStringLiteral("標準宅地番号２"), vb::Variant(s.n2));
            };
            main->AddNew();
            key(*main);
            // Written after the key, so an entry under a key column's name would replace the key
            // value.
            for (const auto& [f, v] : s.main) main->SetValue(f, v);
            main->Update();
            // An empty map still adds a row holding only the key; only an absent one adds none.
            if (s.sub) {
                sub->AddNew();
                key(*sub);
                for (const auto& [f, v] : *s.sub) sub->SetValue(f, v);
                sub->Update();
            }
        }
        db->CommitTrans();
        // The recordsets are let go before the database they came from is closed; the other
        // helpers keep the same order.
        main.reset();
        sub.reset();
        db->Close();
    }

    // The row of one site: every field by its stored name; empty when missing.
    static std::map<QString, vb::Variant> row(const QString& file, const QString& table, const QString& site, double n1,
                                              double n2, double number = 12,
                                              const QString& name = QStringLiteral("テスト市"))
    {
        std::map<QString, vb::Variant> out;
        auto db = jet::OpenDatabase(file);
        auto rs = db->OpenRecordset(table, jet::dbOpenTable);
        // Seek works on the current index, so this must come first, and the values must follow the
        // order of the index's columns.
        rs->SetIndex(QStringLiteral("IDX1"));
        rs->Seek(QStringLiteral("="),
                 {vb::Variant(number), vb::Variant(name), vb::Variant(site), vb::Variant(n1), vb::Variant(n2)});
        if (!rs->NoMatch())
            for (int i = 0; i < rs->FieldCount(); ++i) out[rs->FieldAt(i).Name] = rs->Value(i);
        rs.reset();
        db->Close();
        return out;
    }

    static long rowCount(const QString& file, const QString& table)
    {
        auto db = jet::OpenDatabase(file);
        auto rs = db->OpenRecordset(table, jet::dbOpenTable);
        // A table-type recordset gives its full count at once, without moving to the last record.
        const long n = rs->RecordCount();
        rs.reset();
        db->Close();
        return n;
    }

    // One record line of width values: value i (from 1) from the map, else 0 for a
    // number position and "" for a text position, in the layout's own forms.
    static QString recordLine(const std::map<int, QString>& values, int width, QChar separator = u'|')
    {
        QStringList parts;
        for (int i = 1; i <= width; ++i) {
            // Positions count from 1 and the layout from 0, so width must not exceed the layout's
            // size. With 住宅 given for a text position the part is "住宅" in quotes; a number
            // position without a value gives a bare 0. Quotes inside a value are not doubled, and
            // no separator follows the last part.
            const auto& p = exchange::SiteLayout()[static_cast<std::size_t>(i - 1)];
            auto it = values.find(i);
            if (p.kind == exchange::ValueKind::Text)
                parts << u'"' + (it != values.end() ? it->second : QString()) + u'"';
            else parts << (it != values.end() ? it->second : QStringLiteral("0"));
        }
        return parts.join(separator);
    }

    // The key positions of a site of municipality 12 "テスト市".
    static std::map<int, QString> keyValues(const QString& site, int n1, int n2, int width)
    {
        std::map<int, QString> v{{1, QStringLiteral("12")},
                                 {2, QStringLiteral("テスト市")},
                                 {4, site},
                                 {5, QString::number(n1)},
                                 {6, QString::number(n2)}};
        // A wide line repeats the key 139 positions further on: 1, 2, 4, 5 and 6 become 140, 141,
        // 143, 144 and 145. The last of them sets the limit of 145. Positions 3 and 142 are left
        // out, so recordLine gives them its default.
        if (width >= 145) {
            v[140] = QStringLiteral("12");
            v[141] = QStringLiteral("テスト市");
            v[143] = site;
            v[144] = QString::number(n1);
            v[145] = QString::number(n2);
        }
        return v;
    }

    // Each line ends in CR LF, the last one too: a and b become a, CR LF, b, CR LF. An empty list
    // still writes one CR LF, not an empty file.
    static bool writeText(const QString& file, const QStringList& lines)
    {
        return testsupport::writeBytes(file,
                                       text::toCp932(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    }

    // Reads the file back through iconv, an outside reader of code page 932.
    static QString throughIconv(const QString& file)
    {
        QProcess p;
        p.start(QStringLiteral("iconv"),
                {QStringLiteral("-f"), QStringLiteral("CP932"), QStringLiteral("-t"), QStringLiteral("UTF-8"), file});
        // A missing program, a run over ten seconds and bytes iconv rejects all give the marker
        // text, so a comparison with the expected text fails visibly instead of meeting an empty
        // string.
        if (!p.waitForFinished(10000) || p.exitCode() != 0) return QStringLiteral("<iconv failed>");
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // The title database of data file 0001: prefecture 13 東京都, appraiser 42 山田,
    // municipalities 12 テスト市 (block 3 東部) in row 1 and 7 七町 in row 3, row 2
    // empty.
    void writeTitle() const
    {
        const QString title = titleFile();
        jet::DatabasePtr slot;
        kelst::CreateHeaderDatabase(1, title, slot);
        // Lets go of the creator's handle before the file is opened again below.
        slot.reset();
        auto db = jet::OpenDatabase(title);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        rs->AddNew();
        rs->SetValue(QStringLiteral("頁番号"), vb::Variant(1.0));
        rs->SetValue(QStringLiteral("県コード№"), vb::Variant(13.0));
        // Stored with two trailing spaces, so a test that expects the raw field must include them.
        rs->SetValue(QStringLiteral("県コード"), vb::Variant(QStringLiteral("東京都  ")));
        rs->SetValue(QStringLiteral("担当不動産鑑定士№"), vb::Variant(42.0));
        rs->SetValue(QStringLiteral("担当不動産鑑定士"), vb::Variant(QStringLiteral("山田")));
        rs->Update();
        auto rows = db->OpenRecordset(QStringLiteral("サブテーブル１"), jet::dbOpenTable);
        // Each entry is row number, municipality number, name, block number, block name. Row 2 is
        // written as a record with zeros and empty texts, so the table holds three records and 七町
        // keeps row number 3.
        const std::vector<std::tuple<double, double, const char16_t*, double, const char16_t*>> list = {
            {1, 12, u"テスト市", 3, u"東部"}, {2, 0, u"", 0, u""}, {3, 7, u"七町", 0, u""}};
        for (const auto& [n, number, name, block, blockName] : list) {
            rows->AddNew();
            rows->SetValue(QStringLiteral("行番号"), vb::Variant(n));
            rows->SetValue(QStringLiteral("市区町村№"), vb::Variant(number));
            rows->SetValue(QStringLiteral("市区町村"), vb::Variant(QString::fromUtf16(name)));
            rows->SetValue(QStringLiteral("分科会№"), vb::Variant(block));
            rows->SetValue(QStringLiteral("分科会"), vb::Variant(QString::fromUtf16(blockName)));
            rows->Update();
        }
        rs.reset();
        rows.reset();
        db->Close();
    }

    // Sets only these two choices; municipalities, place and the rest stay as Choices makes them,
    // for the test to fill in.
    static exchange::Choices allData()
    {
        exchange::Choices c;
        c.ownDataOnly = false;
        c.kinds[0] = true;
        return c;
    }

private:
    std::optional<testsupport::OwnTrash> trash_;
};

}  // namespace exchangetest
