/*
 * Builds real database files for the trend tests, so that loading, saving and printing run against
 * stored records. makeTitle writes the municipality list; the add helpers write to separate files
 * chosen by municipality number and a kind text, made on first use and appended to afterwards.
 * Nothing here checks that the files agree: a test has to pass the same number, name and site
 * numbers to each helper for the rows to belong together. storedRates reads the rate file back for
 * comparison.
 */
#pragma once
// A data file with the trend table's files: the title kl_01.MDB (price time point
// 令和9, municipalities with their method and rounding), and per municipality its site
// records, memo prices, correction rates and site groups, written row by row.

#include "data_file_fixture.h"
#include "kelst_build_paths.h"
#include "test_support.h"

#include "common/data_file_folder.h"
#include "common/runtime_state.h"
#include "data/database_creators.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"
#include "print/MduPrint_V7.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace trendfixture {

// The site number is text, while number1 and number2 are numeric sub-numbers that belong to the
// key. The defaults fill the descriptive fields, so a test sets just what it looks at.
struct Site {
    QString number;
    double serial = 0;
    QString usage = QStringLiteral("住宅");
    QString address;
    QString appraiser = QStringLiteral("鑑定一郎");
    QString bunkakai = QStringLiteral("第1分科会");
    double number1 = 0;
    double number2 = 0;
};

// Only the fields listed are written to the row, which lets a test build partial records; a null
// Variant can be listed to store Null on purpose.
struct Rates {
    QString site;
    std::vector<std::pair<QString, vb::Variant>> values;  // field, value
};

class TrendTest : public testsupport::DataFileTest {
protected:
    void TearDown() override
    {
        // The print is abandoned first, before the base fixture takes down what it set up.
        MduPrint_V7::AbandonPrint();
        DataFileTest::TearDown();
    }

    // The shipped report forms of the trend tables into the application folder.
    void installForms()
    {
        for (const char* name : {"kl_04.crf", "kl_04_2.crf"}) {
            const QString n = QString::fromUtf8(name);
            // ASSERT_TRUE returns from this helper only, so a failed copy is recorded but the
            // SetUp that called it goes on.
            ASSERT_TRUE(testsupport::writeBytes(
                path(QStringLiteral("Cor_V8/") + n),
                testsupport::readBytes(QStringLiteral(KELST_SOURCE_RESOURCES) + QStringLiteral("/Cor_V8/") + n)));
        }
    }

    // Title record 令和 year, and one サブテーブル１ row per municipality: row number,
    // municipality number and name, block number and name, method and rounding
    // (an empty optional leaves the field Null).
    struct Municipality {
        // Stored as given and not checked, which lets a test place a municipality outside the rows
        // a reader searches, such as row 151.
        double row;
        double number;
        QString name;
        double bunkakaiNumber = 1;
        QString bunkakai = QStringLiteral("第1分科会");
        std::optional<QString> method{};
        std::optional<QString> rounding{};
    };
    void makeTitle(const std::vector<Municipality>& rows, double year = 9)
    {
        const QString f = titleFile();
        // slot lives only inside the lambda, so the creator's handle is gone before the file is
        // opened again to add the rows.
        testsupport::CreatedOnce(QStringLiteral("title"), f, kelst::kTitleFileName.toUpper(), [&] {
            jet::DatabasePtr slot;
            kelst::CreateHeaderDatabase(1, f, slot);
        });
        auto db = jet::OpenDatabase(f);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        rs->AddNew();
        rs->SetValue(QStringLiteral("頁番号"), 1.0);
        rs->SetValue(QStringLiteral("価格時点"), QStringLiteral("令和"));
        rs->SetValue(QStringLiteral("価格年"), year);
        rs->SetValue(QStringLiteral("県コード№"), 13.0);
        rs->Update();
        auto sub = db->OpenRecordset(QStringLiteral("サブテーブル１"), jet::dbOpenTable);
        for (const Municipality& m : rows) {
            sub->AddNew();
            sub->SetValue(QStringLiteral("行番号"), m.row);
            sub->SetValue(QStringLiteral("市区町村№"), m.number);
            sub->SetValue(QStringLiteral("市区町村"), m.name);
            sub->SetValue(QStringLiteral("分科会№"), m.bunkakaiNumber);
            sub->SetValue(QStringLiteral("分科会"), m.bunkakai);
            if (m.method) sub->SetValue(QStringLiteral("時点修正率計算方法"), *m.method);
            if (m.rounding) sub->SetValue(QStringLiteral("端数処理"), *m.rounding);
            sub->Update();
        }
    }

    void addSites(double number, const QString& name, const std::vector<Site>& sites)
    {
        const QString f = file(number, QStringLiteral("h"));
        // The creator runs only when the file is missing, so a second call for the same
        // municipality adds to the rows already there.
        if (!QFileInfo::exists(f)) {
            testsupport::CreateMunicipalityFileOnce(f, &kelst::CreateSiteRecordDatabase);
        }
        auto db = jet::OpenDatabase(f);
        // The sites are written as one transaction and are kept only once CommitTrans is reached.
        db->BeginTrans();
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        for (const Site& s : sites) {
            rs->AddNew();
            rs->SetValue(QStringLiteral("市区町村№"), number);
            rs->SetValue(QStringLiteral("市区町村"), name);
            rs->SetValue(QStringLiteral("標準宅地番号"), s.number);
            rs->SetValue(QStringLiteral("標準宅地番号１"), s.number1);
            rs->SetValue(QStringLiteral("標準宅地番号２"), s.number2);
            rs->SetValue(QStringLiteral("整理番号"), s.serial);
            rs->SetValue(QStringLiteral("用途区分"), s.usage);
            rs->SetValue(QStringLiteral("所在地番"), s.address);
            rs->SetValue(QStringLiteral("担当鑑定士"), s.appraiser);
            rs->SetValue(QStringLiteral("分科会"), s.bunkakai);
            rs->Update();
        }
        db->CommitTrans();
    }

    using Creator = void (*)(std::int32_t, const QString&, jet::DatabasePtr&, const QString&);
    // The file of the kind, made by its creator when missing, open.
    jet::DatabasePtr openOrCreate(double number, const QString& kind, Creator create)
    {
        const QString f = file(number, kind);
        if (!QFileInfo::exists(f)) {
            testsupport::CreateMunicipalityFileOnce(f, create);
        }
        return jet::OpenDatabase(f);
    }
    // A new row keyed by the site (sub-numbers 0), ready for its other fields.
    static void addKeyed(jet::Recordset& rs, double number, const QString& name, const QString& site)
    {
        // The caller has to finish with Update, which stores the row; until then it is only
        // pending, and a further AddNew would drop it.
        rs.AddNew();
        rs.SetValue(QStringLiteral("市区町村№"), number);
        rs.SetValue(QStringLiteral("市区町村"), name);
        rs.SetValue(QStringLiteral("標準宅地番号"), site);
        // With the sub-numbers fixed at 0, memo, rate and group rows share a key with a site only
        // when its number1 and number2 are 0. A site such as 3-2 gets none through these helpers.
        rs.SetValue(QStringLiteral("標準宅地番号１"), 0.0);
        rs.SetValue(QStringLiteral("標準宅地番号２"), 0.0);
    }

    // Memo prices: 前回標準価格B (price A of the trend) and 今回標準価格A (price E).
    void addMemo(double number, const QString& name, const std::vector<std::tuple<QString, double, double>>& rows)
    {
        auto db = openOrCreate(number, QStringLiteral("m"), &kelst::CreateMemoPriceDatabase);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        for (const auto& [site, previous, current] : rows) {
            addKeyed(*rs, number, name, site);
            rs->SetValue(QStringLiteral("前回標準価格B"), previous);
            rs->SetValue(QStringLiteral("今回標準価格A"), current);
            rs->Update();
        }
    }

    void addRates(double number, const QString& name, const std::vector<Rates>& rows)
    {
        auto db = openOrCreate(number, QStringLiteral("d"), &kelst::CreateCorrectionRateDatabase);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        for (const Rates& r : rows) {
            addKeyed(*rs, number, name, r.site);
            for (const auto& [field, value] : r.values) rs->SetValue(field, value);
            rs->Update();
        }
    }

    // Site groups: site, class (2 大代表, 3 代表), group code.
    void addGroups(double number, const QString& name, const std::vector<std::tuple<QString, double, QString>>& rows)
    {
        auto db = openOrCreate(number, QStringLiteral("8"), &kelst::CreateGroupDatabase);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        for (const auto& [site, cls, code] : rows) {
            addKeyed(*rs, number, name, site);
            rs->SetValue(QStringLiteral("群区分"), cls);
            rs->SetValue(QStringLiteral("群区分コード1"), code);
            rs->Update();
        }
    }

    // Every row of the correction-rate file: site number → field → value.
    std::map<QString, std::map<QString, vb::Variant>> storedRates(double number)
    {
        std::map<QString, std::map<QString, vb::Variant>> out;
        auto db = jet::OpenDatabase(file(number, QStringLiteral("d")));
        auto rs = db->OpenRecordset(QStringLiteral("SELECT * FROM 主テーブル"), jet::dbOpenSnapshot);
        for (; !rs->IsEOF(); rs->MoveNext()) {
            // The map is keyed by the site number text alone: records that differ just in their
            // sub-numbers share an entry, and the one read last overwrites it. Its size therefore
            // counts distinct site numbers, not records.
            auto& row = out[rs->Value(QStringLiteral("標準宅地番号")).toText()];
            // A fixed list of fields is copied, so differences in other fields, the sub-numbers
            // among them, do not show when two results are compared.
            for (const char* f : {"用途", "価格A", "変動率B", "価格B", "変動率C", "価格C", "変動率D", "価格D",
                                  "変動率E", "価格E", "上昇率", "市区町村"})
                row[QString::fromUtf8(f)] = rs->Value(QString::fromUtf8(f));
        }
        return out;
    }
};

// Sites "1" … "n" with serial numbers 1 … n.
inline std::vector<Site> numberedSites(int n)
{
    // With n of 0 or less the loop never runs and the list stays empty. Serial and number agree
    // here, so a test that cares about order changes the serial afterwards.
    std::vector<Site> sites;
    for (int i = 1; i <= n; ++i) {
        Site s;
        s.number = QString::number(i);
        s.serial = i;
        s.address = QStringLiteral("中央町%1番").arg(i);
        sites.push_back(s);
    }
    return sites;
}

}  // namespace trendfixture
