#pragma once
// Price-list fixtures: data file 0001 with a title file kl_01.MDB, site-record,
// memo-price, study and group files of municipalities built row by row, and the
// price-list forms of resources/Cor_V8 in the application folder.

#include "data_file_fixture.h"
#include "kelst_build_paths.h"
#include "test_support.h"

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

struct Price {
    QString number;
    double n1 = 0;
    double n2 = 0;
    double a = 0, b = 0, c = 0, d = 0;
    double r1 = 0, r2 = 0;
    QString opinion{};
};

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

class PriceListTest : public testsupport::DataFileTest {
protected:
    void SetUp() override
    {
        DataFileTest::SetUp();
        useCodeFolder();
        QDir().mkpath(path(QStringLiteral("Cor_V8")));
        const QDir forms(QStringLiteral(KELST_SOURCE_RESOURCES) + QStringLiteral("/Cor_V8"));
        for (const QString& f : forms.entryList({QStringLiteral("*kl_03_*.crf")}))
            testsupport::writeBytes(path(QStringLiteral("Cor_V8/") + f), testsupport::readBytes(forms.filePath(f)));
        report::Control::setRecorder(&pages);
        // Printer jobs go to a file, never to a printer of the machine.
        report::Control::setPrintToFile(path(QStringLiteral("printer.pdf")));
    }
    void TearDown() override
    {
        report::Control::setRecorder(nullptr);
        report::Control::setPrintToFile(QString());
        MduPrint_V7::AbandonPrint();
        DataFileTest::TearDown();
    }

    QString dataIni() const { return folder() + QStringLiteral("/Kelst.ini"); }
    QString layoutIni() const { return folder() + QStringLiteral("/ZkKelst.ini"); }

    // The title file: appraiser, price time point, municipalities in rows 1.., subcommittees.
    void writeTitle(const std::vector<Municipality>& municipalities, const QString& era = QStringLiteral("令和"),
                    double year = 9, const QString& appraiser = QStringLiteral("鑑定一郎  "),
                    const std::vector<std::pair<Municipality, QString>>& representatives = {})
    {
        const QString f = titleFile();
        jet::RemoveDatabaseFile(f);
        jet::DatabasePtr slot;
        kelst::CreateHeaderDatabase(1, f, slot);
        slot.reset();
        auto db = jet::OpenDatabase(f);
        auto head = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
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
            rs->SetValue(QStringLiteral("行番号"), ++row);
            rs->SetValue(QStringLiteral("市区町村№"), m.number);
            rs->SetValue(QStringLiteral("市区町村"), m.name);
            rs->SetValue(QStringLiteral("分科会№"), m.subNumber);
            rs->SetValue(QStringLiteral("分科会"), m.subName);
            for (std::size_t i = 0; i < m.evaluators.size(); ++i)
                rs->SetValue(QStringLiteral("担当評価員氏名%1").arg(i + 1, 2, 10, QLatin1Char('0')), m.evaluators[i]);
            rs->Update();
        }
        auto subs = db->OpenRecordset(QStringLiteral("サブテーブル２"), jet::dbOpenTable);
        row = 0;
        for (const auto& [m, name] : representatives) {
            subs->AddNew();
            subs->SetValue(QStringLiteral("行番号"), ++row);
            subs->SetValue(QStringLiteral("分科会№"), m.subNumber);
            subs->SetValue(QStringLiteral("分科会"), m.subName);
            subs->SetValue(QStringLiteral("代表不動産鑑定士"), name);
            subs->Update();
        }
    }

    void writeSites(double number, const QString& name, const std::vector<Site>& sites)
    {
        testsupport::WriteMunicipalityRows(
            file(number, "h"), kelst::CreateSiteRecordDatabase, number, name, sites,
            [](jet::Recordset& rs, const Site& s) {
                testsupport::SetSiteNumber(rs, s.number, s.n1, s.n2);
                rs.SetValue(QStringLiteral("整理番号"), s.serial);
                rs.SetValue(QStringLiteral("用途区分"), s.use);
                rs.SetValue(QStringLiteral("予備文字"), s.spare);
                rs.SetValue(QStringLiteral("所在地番"),
                            s.location.isEmpty() ? QStringLiteral("本町") + s.number : s.location);
                rs.SetValue(QStringLiteral("担当鑑定士"), s.appraiser);
                for (const auto& [field, value] : s.fields) rs.SetValue(field, value);
            });
    }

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
        rs.reset();
        db->Close();
    }

    // n sites "1" … "n" with prices 1000 × i.
    void municipalityWithSites(double number, const QString& name, int n)
    {
        std::vector<Site> sites;
        std::vector<Price> prices;
        for (int i = 1; i <= n; ++i) {
            sites.push_back(Site{QStringLiteral("中央"), static_cast<double>(i), 0});
            prices.push_back(Price{QStringLiteral("中央"), static_cast<double>(i), 0, 1000.0 * i});
        }
        writeSites(number, name, sites);
        writePrices(number, name, prices);
    }

    static const report::TextBox* drawn(const report::RecordedPage& page, const QString& text)
    {
        for (const report::TextBox& t : page.form.drawnTexts())
            if (t.text == text) return &t;
        return nullptr;
    }
    static QString itemValue(const report::RecordedPage& page, const QString& name)
    {
        const report::Item* it = const_cast<report::Form&>(page.form).item(name);
        return it ? it->value() : QStringLiteral("<none>");
    }

    std::vector<report::RecordedPage> pages;
};

}  // namespace pricelistfixture
