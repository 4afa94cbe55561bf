#pragma once
// Fixtures of the representative lists: the price-list data file (title, site, memo,
// study and group files built row by row) with the base-site file and the
// correction-rate and study-object forms added.

#include "../pricelist/pricelist_fixture.h"
#include "kelst_build_paths.h"

#include "data/database_creators.h"

namespace representativefixture {

using namespace pricelistfixture;

class RepresentativeTest : public PriceListTest {
protected:
    void SetUp() override
    {
        PriceListTest::SetUp();
        const QDir forms(QStringLiteral(KELST_SOURCE_RESOURCES) + QStringLiteral("/Cor_V8"));
        for (const char* f : {"kl_03_16.crf", "kl_03_s.crf"})
            testsupport::writeBytes(path(QStringLiteral("Cor_V8/") + QString::fromLatin1(f)),
                                    testsupport::readBytes(forms.filePath(QString::fromLatin1(f))));
    }

    // The base sites of kl_opt2.MDB: municipality number and name, site number.
    void writeBaseSites(const std::vector<std::pair<Municipality, Site>>& rows)
    {
        const QString f = folder() + QStringLiteral("/kl_opt2.MDB");
        jet::RemoveDatabaseFile(f);
        jet::DatabasePtr slot;
        kelst::CreateOpt2Database(1, f, slot, QFileInfo(f).fileName());
        slot.reset();
        auto db = jet::OpenDatabase(f);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        for (const auto& [m, s] : rows) {
            rs->AddNew();
            rs->SetValue(QStringLiteral("市区町村№"), m.number);
            rs->SetValue(QStringLiteral("市区町村"), m.name);
            rs->SetValue(QStringLiteral("基準宅地番号"), s.number);
            rs->SetValue(QStringLiteral("基準宅地番号１"), s.n1);
            rs->SetValue(QStringLiteral("基準宅地番号２"), s.n2);
            rs->Update();
        }
    }

    // A site record's fields by name, for the site-page columns.
    static Site siteWith(const QString& number, double n1, std::vector<std::pair<QString, vb::Variant>> fields)
    {
        Site s{number, n1, 0};
        s.fields = std::move(fields);
        return s;
    }

    static std::vector<const report::TextBox*> drawnAt(const report::RecordedPage& page, int x, int y)
    {
        std::vector<const report::TextBox*> out;
        for (const report::TextBox& t : page.form.drawnTexts())
            if (t.x == x && t.y == y) out.push_back(&t);
        return out;
    }
    // The text drawn left-aligned at x, y; "<none>" when nothing stands there.
    static QString textAt(const report::RecordedPage& page, int x, int y)
    {
        QString out = QStringLiteral("<none>");
        for (const report::TextBox& t : page.form.drawnTexts())
            if (t.x == x && t.y == y && t.align == report::Align::Left)
                out = out == u"<none>" ? t.text : out + u'|' + t.text;
        return out;
    }
    // The text drawn right-aligned to end at edge on line y.
    static QString textEndingAt(const report::RecordedPage& page, int edge, int y)
    {
        for (const report::TextBox& t : page.form.drawnTexts())
            if (t.y == y && t.align == report::Align::Right && t.x + t.w == edge) return t.text;
        return QStringLiteral("<none>");
    }
};

}  // namespace representativefixture
