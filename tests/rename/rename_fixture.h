/*
 * Gives the rename tests a disposable data folder and the helpers to fill and read it. SetUp
 * points the global runtime state at folders under the test's own root, and the path helpers take
 * their locations from that state, so they work only after it has run. The writers create a
 * missing site or boundary file through the production creators, then add rows through short-lived
 * connections. The readers turn rows into plain strings, so a test can compare a whole table in
 * one expectation.
 */
#pragma once
// The conversion window and its runs under test: data file 1 open with the
// prefecture 東京都 (13), a trash of the test's own, and small keyed files written
// row by row.

#include "../masters/master_fixtures.h"
#include "common/data_file_folder.h"
#include "common/runtime_state.h"
#include "data/database_creators.h"
#include "data_file_fixture.h"
#include "platform/jet/jet.h"
#include "platform/jet/open_observer.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"
#include "prefecture/prefecture_build.h"
#include "rename/site_conversion.h"
#include "test_support.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <map>
#include <optional>

namespace renamefixture {

using Values = std::map<QString, vb::Variant>;

inline kelst::SiteKey Key(double n, const QString& m, const QString& b, double b1, double b2)
{
    return {n, m, b, b1, b2};
}

class RenameTest : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Built after the base SetUp because it needs the application folder; TearDown releases it
        // in the reverse order.
        trash_.emplace(appFolder());
        kelst::RuntimeState& s = kelst::State();
        s.RootFolder = appFolder();
        s.DataFolder = path(QStringLiteral("DATA"));
        s.MasterFolder = path(QStringLiteral("MST"));
        s.CodeFolder = path(QStringLiteral("CODE"));
        for (const QString& f : {s.DataFolder, s.MasterFolder, s.CodeFolder}) QDir().mkpath(f);
        s.CurrentDataFileNumber = 1;
        s.CurrentPrefectureCode = 13;
        s.CurrentPrefectureName = QStringLiteral("東京都");
        // Must follow the state assignments above: folder() passes only the file number, so the
        // folder roots have to be in place already.
        QDir().mkpath(folder());
        ui::modal::reset();
    }
    void TearDown() override
    {
        // An observer set by a test may capture that test's locals by reference. Clearing it here
        // covers a test that a failed ASSERT ends before its own reset.
        jet::SetOpenObserver({});
        ui::modal::reset();
        trash_.reset();
        AppTest::TearDown();
    }

    static QString folder() { return kelst::DataFileFolder(1); }
    static renaming::DataFile data() { return renaming::CurrentDataFile(); }
    static QString file(double n, renaming::Kind kind) { return renaming::FilePath(data(), n, kind); }
    static QString side(const char* name) { return folder() + u'/' + QString::fromLatin1(name); }
    // The name has to match CurrentPrefectureName from SetUp, or the tests and the code they run
    // would look at different files.
    static QString prefectureFile() { return kelst::PrefectureFilePath(folder(), QStringLiteral("東京都")); }

    // Creates the file when missing (the kind's creator) and adds a row.
    static void addRow(double n, renaming::Kind kind, const QString& table, const kelst::SiteKey& key,
                       const Values& values = {})
    {
        const QString p = file(n, kind);
        if (!QFileInfo::exists(p)) renaming::CreateFile(data(), p, kind);
        addRowTo(p, table, key, values);
    }
    // Unlike addRow this creates nothing, so the file must exist already. It serves files that
    // have no Kind, such as the prefecture file, and second tables of a keyed file.
    static void addRowTo(const QString& p, const QString& table, const kelst::SiteKey& key, const Values& values = {})
    {
        auto db = jet::OpenDatabase(p);
        writeRow(*db, table, key, values);
        db->Close();
    }
    // A site record (main and sub table) with its 略称, both rows in one opening of the file.
    static void addSite(const kelst::SiteKey& key, const QString& shortName = QString(), double serial = 0)
    {
        // Filled one by one: GCC 12 takes the moved Variants of a braced list for unset at -O1.
        Values values;
        values.emplace(QStringLiteral("略称"), vb::Variant(shortName));
        values.emplace(QStringLiteral("整理番号"), vb::Variant(serial));
        const QString p = file(key.MunicipalityNo, renaming::Kind::SiteRecords);
        if (!QFileInfo::exists(p)) renaming::CreateFile(data(), p, renaming::Kind::SiteRecords);
        auto db = jet::OpenDatabase(p);
        writeRow(*db, QStringLiteral("主テーブル"), key, values);
        // The sub table row carries the key alone; the short name and serial number go into the
        // main table only.
        writeRow(*db, QStringLiteral("サブテーブル"), key, {});
        db->Close();
    }
    static void writeRow(jet::Database& db, const QString& table, const kelst::SiteKey& key, const Values& values)
    {
        auto rs = db.OpenRecordset(table, jet::dbOpenTable);
        rs->AddNew();
        rs->SetValue(QStringLiteral("市区町村№"), vb::Variant(key.MunicipalityNo));
        rs->SetValue(QStringLiteral("市区町村"), vb::Variant(key.Municipality));
        // Some tables are keyed by municipality only and lack the site number columns. For those
        // the site part of the key is dropped, so 101|中央区|A|1|2 is stored as just 101 and 中央区.
        if (rs->FieldIndex(QStringLiteral("標準宅地番号")) >= 0)
            testsupport::SetSiteNumber(*rs, key.SiteNumber, key.SiteNumber1, key.SiteNumber2);
        // Applied after the key, so an entry naming a key column would replace the value set
        // above.
        for (const auto& [name, v] : values) rs->SetValue(name, v);
        rs->Update();
    }

    // The rows of a table as "n|m|b|b1|b2" plus the extra fields, sorted.
    static QStringList rows(const QString& p, const QString& table, const QStringList& extra = {})
    {
        QStringList out;
        // A missing file reads as an empty list, the same as an empty table. A test that cares
        // about the difference must check for the file itself.
        if (!QFileInfo::exists(p)) return out;
        auto db = jet::OpenDatabase(p);
        auto rs = db->OpenRecordset(QStringLiteral("SELECT * FROM [") + table + u']', jet::dbOpenSnapshot);
        const bool keyed = rs->FieldIndex(QStringLiteral("標準宅地番号")) >= 0;
        for (; !rs->IsEOF(); rs->MoveNext()) {
            QStringList parts{rs->Value(QStringLiteral("市区町村№")).toText(),
                              rs->Value(QStringLiteral("市区町村")).toText()};
            if (keyed)
                parts << rs->Value(QStringLiteral("標準宅地番号")).toText()
                      << rs->Value(QStringLiteral("標準宅地番号１")).toText()
                      << rs->Value(QStringLiteral("標準宅地番号２")).toText();
            for (const QString& f : extra) parts << rs->Value(f).toText();
            out << parts.join(u'|');
        }
        // The recordset is released before the database it reads from is closed.
        rs.reset();
        db->Close();
        // The order is that of text, not of numbers: rows ending in 1, 2, 5 and 21 come back as 1,
        // 2, 21, 5, and expected lists must be written that way.
        std::sort(out.begin(), out.end());
        return out;
    }
    static QStringList mainRows(double n, renaming::Kind kind, const QStringList& extra = {})
    {
        return rows(file(n, kind), QStringLiteral("主テーブル"), extra);
    }

    // A boundary pair: 行番号 and its two sites (a null side B when b is not given).
    struct Pair {
        // Counted within side A's municipality, so 101 and 103 can both have a row 1.
        double row;
        // An empty SiteNumber is stored as given; that is how a test writes a row continuing the
        // pair above it.
        kelst::SiteKey a;
        std::optional<kelst::SiteKey> b;
    };
    static QString pairsFile() { return folder() + QStringLiteral("/kl_ken_03.MDB"); }
    // Writes the pairs of prefecture 13 into the boundary file, creating it when missing.
    static void addPairs(const std::vector<Pair>& pairs)
    {
        if (!QFileInfo::exists(pairsFile())) {
            // The slot's scope ends with this block, so whatever handle it holds is gone before
            // the file is opened again below.
            jet::DatabasePtr slot;
            kelst::CreateBorderAdjustmentDatabase(1, pairsFile(), slot, QStringLiteral("kl_ken_03.MDB"), 0);
        }
        auto db = jet::OpenDatabase(pairsFile());
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        for (const Pair& p : pairs) {
            rs->AddNew();
            rs->SetValue(QStringLiteral("県コード"), vb::Variant(13.0));
            rs->SetValue(QStringLiteral("行番号"), vb::Variant(p.row));
            const kelst::SiteKey* sides[2] = {&p.a, p.b ? &*p.b : nullptr};
            for (int s = 0; s < 2; ++s) {
                // The B columns are left unset, not written as zero or empty text, so pairRows
                // shows such a side as "||||".
                if (!sides[s]) continue;
                const QString x = s == 0 ? QStringLiteral("A") : QStringLiteral("B");
                rs->SetValue(QStringLiteral("市町村№") + x, vb::Variant(sides[s]->MunicipalityNo));
                rs->SetValue(QStringLiteral("市町村") + x, vb::Variant(sides[s]->Municipality));
                rs->SetValue(QStringLiteral("標準宅地番号") + x, vb::Variant(sides[s]->SiteNumber));
                // The digit in these column names is half-width, while the keyed files use
                // full-width １ and ２. The two spellings are not interchangeable.
                rs->SetValue(QStringLiteral("標準宅地番号1") + x, vb::Variant(sides[s]->SiteNumber1));
                rs->SetValue(QStringLiteral("標準宅地番号2") + x, vb::Variant(sides[s]->SiteNumber2));
            }
            rs->Update();
        }
        rs.reset();
        db->Close();
    }
    // The pairs of the file (the data file's own by default) as "市町村№A/行番号: A side =
    // B side" with each side "n|m|b|b1|b2", in the file's index order.
    static QStringList pairRows(const QString& file = pairsFile())
    {
        QStringList out;
        auto db = jet::OpenDatabase(file);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        // The index supplies the order and nothing is sorted afterwards, so a test also sees where
        // a converted pair lands, for example 205/2 after 205/1.
        rs->SetIndex(QStringLiteral("IDX1"));
        for (; !rs->IsEOF(); rs->MoveNext()) {
            QStringList sides;
            for (const char* x : {"A", "B"}) {
                QStringList parts;
                // These names hold Japanese text and need fromUtf8; the A or B suffix is plain
                // ASCII.
                for (const char* f : {"市町村№", "市町村", "標準宅地番号", "標準宅地番号1", "標準宅地番号2"})
                    parts << rs->Value(QString::fromUtf8(f) + QString::fromLatin1(x)).toText();
                sides << parts.join(u'|');
            }
            out << rs->Value(QStringLiteral("市町村№A")).toText() + u'/' +
                       rs->Value(QStringLiteral("行番号")).toText() + QStringLiteral(": ") +
                       sides.join(QStringLiteral(" = "));
        }
        rs.reset();
        db->Close();
        return out;
    }

    QStringList trashed() const
    {
        return QDir(path(QStringLiteral("home/data/Trash/files"))).entryList(QDir::Files, QDir::Name);
    }

private:
    // Optional so that SetUp and TearDown decide its lifetime, not the fixture's constructor and
    // destructor.
    std::optional<testsupport::OwnTrash> trash_;
};

}  // namespace renamefixture
