/*
 * Builds the databases a price-list test prints from and captures the pages that result. A test
 * describes its data with plain structs such as Site and Price, and the write methods turn each
 * vector into the records of one file, chosen by municipality number and a letter. PriceListTest
 * prepares the folders and forms and points the report engine at its own page list, which the
 * static lookup helpers then search. That recorder and the print target are static settings of
 * report::Control, so TearDown has to undo them before the next test.
 */
#pragma once
// Price-list fixtures: data file 0001 with a title file kl_01.MDB, site-record,
// memo-price, study and group files of municipalities built row by row, and the
// price-list forms of resources/Cor_V8 in the application folder.

#include "data_file_fixture.h"
#include "kelst_build_paths.h"
#include "test_support.h"

#include "common/data_file_folder.h"
#include "common/runtime_state.h"
#include "data/database_creators.h"
#include "platform/jet/jet.h"
#include "platform/report/control.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"
#include "print/MduPrint_V7.h"

#include <QDir>
#include <QFileInfo>

#include <vector>

namespace pricelistfixture {

// One row for writeSites; writeGroups reuses it but reads only number, n1, n2 and serial. The
// defaults let a test name just the leading members, as in Site{"中央", 1, 0}.
struct Site {
    QString number;
    double n1 = 0;
    double n2 = 0;
    QString location{};
    QString use = QStringLiteral("Ｑ");
    QString spare{};  // 予備文字
    QString appraiser = QStringLiteral("山田太郎");
    double serial = 0;
    // Further fields of the site record, by name.
    std::vector<std::pair<QString, vb::Variant>> fields = {};
};

// Values are stored as given and nothing is calculated from them: a ratio has no need to match the
// prices beside it. Members left out are written as 0 or as an empty opinion.
struct Price {
    QString number;
    double n1 = 0;
    double n2 = 0;
    double a = 0, b = 0, c = 0, d = 0;
    double r1 = 0, r2 = 0;
    QString opinion{};
};

// The first three members identify the site the row belongs to, while kind, municipality, point,
// p1 and p2 fill the row's own columns. The line number is missing here because writeStudy assigns
// it from the order of the vector.
struct Study {
    QString number;
    double n1 = 0;
    double n2 = 0;
    QString kind;
    QString municipality;
    QString point;
    double p1 = 0;
    double p2 = 0;
};

// The position in evaluators selects the numbered field, so an unused slot in the middle needs an
// empty string to keep the later names in place.
struct Municipality {
    double number;
    QString name;
    double subNumber = 0;
    QString subName{};
    std::vector<QString> evaluators{};
};

// A municipality of the title file with four named evaluators (one slot left empty).
inline const Municipality kChuo{12,
                                QStringLiteral("中央区"),
                                1,
                                QStringLiteral("第1分科会"),
                                {QStringLiteral("評価一"), QString(), QStringLiteral("評価二"),
                                 QStringLiteral("評価三"), QStringLiteral("評価四")}};

// The fields of a site record its page prints beside its number and place, each with
// an ordinary value and the longest one a page has to fit (empty where the pass with
// the longest values leaves the field out).
struct SitePageField {
    const char16_t* name;
    vb::Variant ordinary;
    // Left empty, it makes SitePageValues skip the field in the Longest pass.
    vb::Variant longest{};
};

// The table is built on the first call and shared afterwards, hence the const reference. A new
// entry reaches every test that uses SitePageValues.
inline const std::vector<SitePageField>& SitePageFields()
{
    static const std::vector<SitePageField> fields = {
        {u"地積", 165.5, 123456.78},
        {u"対象形状", u"長方形", u"台形（間口狭小）"},
        {u"対象形状比１", 1.0, 1.0},
        {u"対象形状比２", 1.5, 12.5},
        {u"対象利用現況", u"住宅", u"共同住宅兼店舗"},
        {u"対象構造", u"ＲＣ", u"ＳＲＣ"},
        {u"対象階層Ｆ", 3.0, 15.0},
        {u"対象階層Ｂ", 1.0, 3.0},
        {u"道路方位", u"駅前", u"南東"},
        {u"道路幅員", 15.0, 12.5},
        {u"道路種別", u"市道", u"県道（主要地方道）"},
        {u"道路舗装", u"舗装", u"舗装"},
        {u"道路系統", u"普通", u"普通"},
        {u"側道方位", u"西", u"北西"},
        {u"側道状況", u"舗装", u"市道（未舗装）"},
        {u"上水道", u"有", u"有"},
        {u"都市ガス", u"無", u"有"},
        {u"下水道", u"有", u"有"},
        {u"最寄駅", u"中央", u"紀伊勝浦駅前停留所"},
        {u"最寄駅ｍ", 850.0, 12345.0},
        {u"最寄バス停", u"本町"},
        {u"最寄バス停ｍ", 30.0},
        {u"区域", u"市街化区域", u"市街化区域"},
        {u"用途地域", u"１低専", u"第一種中高層住居専用地域"},
        {u"指定建ぺい率", 50.0, 60.0},
        {u"指定容積率", 100.0, 200.0},
        {u"基準容積率", 80.0, 200.0},
        {u"防火規制", u"準防火地域", u"準防火地域"},
        {u"標準規模", 1234.567, 12345.67},
        {u"標準間口", 12.5, 12.5},
        {u"標準高低差区分", u"高低差"},
        {u"標準高低差１", 1.5},
        {u"標準高低差２", 2.0},
        {u"標準高低差", u"高"},
        {u"対象高低差区分", u"等 高"},
        {u"対象高低差", u"　平坦"},
    };
    return fields;
}

// Selects which column of the SitePageFields table SitePageValues copies.
enum class PageValues { Ordinary, Longest };

// The page fields of a site record, for Site::fields.
inline std::vector<std::pair<QString, vb::Variant>> SitePageValues(PageValues which)
{
    std::vector<std::pair<QString, vb::Variant>> out;
    for (const SitePageField& f : SitePageFields()) {
        const vb::Variant& v = which == PageValues::Longest ? f.longest : f.ordinary;
        // A field without a value is omitted, not written as blank. 最寄バス停ｍ, for example, yields
        // 30.0 for Ordinary and no pair for Longest, so of the 36 table entries 28 remain in the
        // Longest pass.
        if (!v.isEmpty()) out.emplace_back(QString::fromUtf16(f.name), v);
    }
    return out;
}

class PriceListTest : public testsupport::DataFileTest {
protected:
    // The base set-up runs first and its tear-down last, so everything this class adds lives
    // inside the base fixture's lifetime.
    void SetUp() override
    {
        DataFileTest::SetUp();
        useCodeFolder();
        QDir().mkpath(path(QStringLiteral("Cor_V8")));
        const QDir forms(QStringLiteral(KELST_SOURCE_RESOURCES) + QStringLiteral("/Cor_V8"));
        // Only forms whose names match the pattern are copied. A pattern or resource path that
        // matches nothing raises no failure here; the folder simply stays without forms.
        for (const QString& f : forms.entryList({QStringLiteral("*kl_03_*.crf")}))
            testsupport::writeBytes(path(QStringLiteral("Cor_V8/") + f), testsupport::readBytes(forms.filePath(f)));
        // The engine keeps the address of a member of this fixture, so the pointer must be
        // withdrawn before the object is destroyed.
        report::Control::setRecorder(&pages);
        // Printer jobs go to a file, never to a printer of the machine.
        report::Control::setPrintToFile(path(QStringLiteral("printer.pdf")));
    }
    void TearDown() override
    {
        // Done before the base tear-down and before pages goes away, because a recorder left in
        // place would point at a destroyed vector in the next test.
        report::Control::setRecorder(nullptr);
        report::Control::setPrintToFile(QString());
        // Ends a print job that a test may have left open, so that its state is not carried into
        // the next test.
        MduPrint_V7::AbandonPrint();
        DataFileTest::TearDown();
    }

    // The pages go to the recorder only, for checks that read nothing but them: the PDF
    // they would fill is left without them.
    void recordPagesOnly() { report::Control::setRecorder(&pages, report::Control::Recording::PagesOnlyRecorded); }

    QString dataIni() const { return folder() + QStringLiteral("/Kelst.ini"); }
    QString layoutIni() const { return folder() + QStringLiteral("/ZkKelst.ini"); }

    // The title file: appraiser, price time point, municipalities in rows 1.., subcommittees.
    void writeTitle(const std::vector<Municipality>& municipalities, const QString& era = QStringLiteral("令和"),
                    double year = 9, const QString& appraiser = QStringLiteral("鑑定一郎  "),
                    const std::vector<std::pair<Municipality, QString>>& representatives = {})
    {
        const QString f = titleFile();
        // An earlier title file is dropped first, so a second call in the same test replaces the
        // contents instead of adding to them.
        jet::RemoveDatabaseFile(f);
        testsupport::CreatedOnce(QStringLiteral("title"), f, kelst::kTitleFileName.toUpper(), [&] {
            // The handle lives only inside the lambda and is gone before the file is opened again
            // below.
            jet::DatabasePtr slot;
            kelst::CreateHeaderDatabase(1, f, slot);
        });
        auto db = jet::OpenDatabase(f);
        auto head = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        // The main table receives exactly one record, page 1, holding the values common to the
        // whole file.
        head->AddNew();
        head->SetValue(QStringLiteral("頁番号"), 1.0);
        head->SetValue(QStringLiteral("価格時点"), era);
        head->SetValue(QStringLiteral("価格年"), year);
        head->SetValue(QStringLiteral("担当不動産鑑定士"), appraiser);
        head->Update();
        auto rs = db->OpenRecordset(QStringLiteral("サブテーブル１"), jet::dbOpenTable);
        double row = 0;
        for (const Municipality& m : municipalities) {
            rs->AddNew();
            // Row numbers follow the order of the vector and start at 1, since the counter is
            // raised before it is stored.
            rs->SetValue(QStringLiteral("行番号"), ++row);
            rs->SetValue(QStringLiteral("市区町村№"), m.number);
            rs->SetValue(QStringLiteral("市区町村"), m.name);
            rs->SetValue(QStringLiteral("分科会№"), m.subNumber);
            rs->SetValue(QStringLiteral("分科会"), m.subName);
            // Index i goes to the field with the two-digit suffix i + 1. For kChuo, 評価一 lands in
            // 担当評価員氏名01, the empty slot in 02 and 評価四 in 05. Fields past the end of the vector are
            // not set.
            for (std::size_t i = 0; i < m.evaluators.size(); ++i)
                rs->SetValue(QStringLiteral("担当評価員氏名%1").arg(i + 1, 2, 10, QLatin1Char('0')), m.evaluators[i]);
            rs->Update();
        }
        auto subs = db->OpenRecordset(QStringLiteral("サブテーブル２"), jet::dbOpenTable);
        // The second sub-table numbers its rows from 1 again, independently of the municipalities
        // above.
        row = 0;
        // Only the subcommittee number and name of the municipality are used here. The default
        // empty list leaves this table without rows.
        for (const auto& [m, name] : representatives) {
            subs->AddNew();
            subs->SetValue(QStringLiteral("行番号"), ++row);
            subs->SetValue(QStringLiteral("分科会№"), m.subNumber);
            subs->SetValue(QStringLiteral("分科会"), m.subName);
            subs->SetValue(QStringLiteral("代表不動産鑑定士"), name);
            subs->Update();
        }
    }

    // The lambda only fills fields of the record it is handed; opening the file and walking
    // through the sites is left to WriteMunicipalityRows. The other row writers below work the
    // same way.
    void writeSites(double number, const QString& name, const std::vector<Site>& sites)
    {
        testsupport::WriteMunicipalityRows(
            file(number, "h"), kelst::CreateSiteRecordDatabase, number, name, sites,
            [](jet::Recordset& rs, const Site& s) {
                testsupport::SetSiteNumber(rs, s.number, s.n1, s.n2);
                rs.SetValue(QStringLiteral("整理番号"), s.serial);
                rs.SetValue(QStringLiteral("用途区分"), s.use);
                rs.SetValue(QStringLiteral("予備文字"), s.spare);
                // An empty location becomes 本町 followed by the number text, so a site numbered 中央
                // gets 本町中央. As n1 and n2 play no part, sites sharing a number text also share
                // this default; give a location where the test must tell them apart.
                rs.SetValue(QStringLiteral("所在地番"),
                            s.location.isEmpty() ? QStringLiteral("本町") + s.number : s.location);
                rs.SetValue(QStringLiteral("担当鑑定士"), s.appraiser);
                // Written last, so an entry that names a field set above replaces that value.
                for (const auto& [field, value] : s.fields) rs.SetValue(field, value);
            });
    }

    // Prices are kept in a separate file from the sites. Use the same municipality number, site
    // number, n1 and n2 in both writers when the rows are meant to describe the same site.
    void writePrices(double number, const QString& name, const std::vector<Price>& prices)
    {
        testsupport::WriteMunicipalityRows(file(number, "m"), kelst::CreateMemoPriceDatabase, number, name, prices,
                                           [](jet::Recordset& rs, const Price& p) {
                                               testsupport::SetSiteNumber(rs, p.number, p.n1, p.n2);
                                               rs.SetValue(QStringLiteral("今回標準価格A"), p.a);
                                               rs.SetValue(QStringLiteral("前回標準価格B"), p.b);
                                               rs.SetValue(QStringLiteral("今回鑑定価格C"), p.c);
                                               rs.SetValue(QStringLiteral("前回鑑定価格D"), p.d);
                                               rs.SetValue(QStringLiteral("率1"), p.r1);
                                               rs.SetValue(QStringLiteral("率2"), p.r2);
                                               rs.SetValue(QStringLiteral("代表不動産鑑定士意見"), p.opinion);
                                           });
    }

    void writeStudy(double number, const QString& name, const std::vector<Study>& rows)
    {
        // Declared outside the lambda and captured by reference, so the count runs on from row to
        // row; a local inside it would give every row number 1.
        double line = 0;
        testsupport::WriteMunicipalityRows(file(number, "s"), kelst::CreateRankingDatabase, number, name, rows,
                                           [&](jet::Recordset& rs, const Study& s) {
                                               testsupport::SetSiteNumber(rs, s.number, s.n1, s.n2);
                                               rs.SetValue(QStringLiteral("行番号"), ++line);
                                               rs.SetValue(QStringLiteral("行種別"), s.kind);
                                               rs.SetValue(QStringLiteral("行市区町村"), s.municipality);
                                               rs.SetValue(QStringLiteral("行宅地番号"), s.point);
                                               rs.SetValue(QStringLiteral("行宅地番号１"), s.p1);
                                               rs.SetValue(QStringLiteral("行宅地番号２"), s.p2);
                                           });
    }

    // Each pair holds a site and its group class.
    void writeGroups(double number, const QString& name, const std::vector<std::pair<Site, double>>& rows)
    {
        double line = 0;
        testsupport::WriteMunicipalityRows(
            file(number, "8"), kelst::CreateGroupDatabase, number, name, rows,
            [&](jet::Recordset& rs, const std::pair<Site, double>& row) {
                const auto& [s, cls] = row;
                testsupport::SetSiteNumber(rs, s.number, s.n1, s.n2);
                rs.SetValue(QStringLiteral("行番号"), ++line);
                rs.SetValue(QStringLiteral("群区分"), cls);
                // The serial doubles as the group code, cut to a whole number and padded with
                // zeros to twelve digits: 7 becomes 000000000007.
                rs.SetValue(QStringLiteral("群区分コード1"),
                            QStringLiteral("%1").arg(static_cast<int>(s.serial), 12, 10, QLatin1Char('0')));
            });
    }

    // The era code master code_001.MDB of the code folder: (code, name) on rows 1 ….
    void writeEraCodes(const std::vector<std::pair<double, QString>>& eras)
    {
        QDir().mkpath(kelst::State().CodeFolder);
        const QString codes = kelst::State().CodeFolder + QStringLiteral("/code_001.MDB");
        jet::DatabasePtr slot;
        kl_mst::CreateCodeMasterDatabase(1, codes, slot);
        // Releases the handle from the creation step before the same file is opened for writing
        // rows.
        slot.reset();
        auto db = jet::OpenDatabase(codes);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        double row = 0;
        for (const auto& [code, name] : eras) {
            rs->AddNew();
            rs->SetValue(QStringLiteral("行番号"), ++row);
            rs->SetValue(QStringLiteral("コード"), code);
            rs->SetValue(QStringLiteral("項目1"), name);
            rs->Update();
        }
        // The recordset is let go before its database is closed.
        rs.reset();
        db->Close();
    }

    // n sites "1" … "n" with prices 1000 × i.
    void municipalityWithSites(double number, const QString& name, int n)
    {
        std::vector<Site> sites;
        std::vector<Price> prices;
        for (int i = 1; i <= n; ++i) {
            // The running number goes into n1, while the number text stays 中央 for every site. With
            // n = 3 the sites are 中央 1 to 3, and with n = 0 both lists stay empty.
            sites.push_back(Site{QStringLiteral("中央"), static_cast<double>(i), 0});
            // Only price a is set, to 1000, 2000, 3000 and so on. The other prices and both ratios
            // remain 0.
            prices.push_back(Price{QStringLiteral("中央"), static_cast<double>(i), 0, 1000.0 * i});
        }
        writeSites(number, name, sites);
        writePrices(number, name, prices);
    }

    // Compares the whole text, so a fragment or an extra space does not match. The first match
    // wins when a text is drawn twice, and the result is null when there is none, so check it
    // before use.
    static const report::TextBox* drawn(const report::RecordedPage& page, const QString& text)
    {
        for (const report::TextBox& t : page.form.drawnTexts())
            if (t.text == text) return &t;
        return nullptr;
    }
    static QString itemValue(const report::RecordedPage& page, const QString& name)
    {
        // The cast is there for the lookup alone; the item is then only read through a const
        // pointer. The marker text returned for a missing item keeps that case distinct from an
        // item whose value is empty.
        const report::Item* it = const_cast<report::Form&>(page.form).item(name);
        return it ? it->value() : QStringLiteral("<none>");
    }

    // Filled by the report engine through the recorder set in SetUp. Nothing in this class empties
    // it, so a test that prints more than once should keep track of which pages belong to which
    // print.
    std::vector<report::RecordedPage> pages;
};

}  // namespace pricelistfixture
