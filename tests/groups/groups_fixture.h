/*
 * Builds the data folder the group window loads from and reads back what it saved. Each writer
 * takes a municipality number and name with a vector of plain structs, and has
 * testsupport::WriteMunicipalityRows fill the rows through a callback. The three files are tied
 * together only by the municipality and the site key of number, n1 and n2, so a test has to pass
 * the same values to each writer for their rows to meet.
 */
#pragma once
// Site-group fixtures: a data file 0001 with site-record, memo-price and group
// files of one municipality built row by row, and the Cor_V8 form of the group sheet.

#include "data_file_fixture.h"
#include "kelst_build_paths.h"
#include "test_support.h"

#include "common/runtime_state.h"
#include "data/database_creators.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"

#include <QDir>
#include <QFileInfo>

#include <vector>

namespace groupsfixture {

// use and useNo are stored as given, neither derived from the other, so a test that changes one
// must pass the matching other.
struct Site {
    QString number;
    double n1 = 0;
    double n2 = 0;
    QString use = QStringLiteral("住宅");
    double useNo = 1;
    QString location{};   // empty: 本町<number>
    QString appraiser{};  // empty: 山田
};

struct Price {
    QString number;
    double n1 = 0;
    double n2 = 0;
    double a = 0;
    double b = 0;
    double ratio1 = 0;
};

// cls and code are stored without a check that they agree. In the codes the window assigns, the
// first large representative (class 2) has 000001000000 and the first member under it (class 4)
// 000001000001; an unmarked site has class 0 and no code.
struct Group {
    QString number;
    double n1 = 0;
    double n2 = 0;
    double cls = 0;
    QString code;
};

class GroupsTest : public testsupport::DataFileTest {
protected:
    void writeSites(double number, const QString& name, const std::vector<Site>& sites)
    {
        // Restarts with each call, so 整理番号 is the position in the vector, from 1, whatever the
        // site numbers are.
        double serial = 0;
        testsupport::WriteMunicipalityRows(
            file(number, "h"), kelst::CreateSiteRecordDatabase, number, name, sites,
            [&](jet::Recordset& rs, const Site& s) {
                testsupport::SetSiteNumber(rs, s.number, s.n1, s.n2);
                rs.SetValue(QStringLiteral("整理番号"), ++serial);
                rs.SetValue(QStringLiteral("用途区分"), s.use);
                rs.SetValue(QStringLiteral("用途区分№"), s.useNo);
                // Empty text picks the default: site 3 gets 本町3, and a blank 所在地番 cannot be
                // written from here.
                rs.SetValue(QStringLiteral("所在地番"),
                            s.location.isEmpty() ? QStringLiteral("本町") + s.number : s.location);
                rs.SetValue(QStringLiteral("担当鑑定士"), s.appraiser.isEmpty() ? QStringLiteral("山田") : s.appraiser);
            });
    }

    void writePrices(double number, const QString& name, const std::vector<Price>& prices)
    {
        testsupport::WriteMunicipalityRows(file(number, "m"), kelst::CreateMemoPriceDatabase, number, name, prices,
                                           [](jet::Recordset& rs, const Price& p) {
                                               testsupport::SetSiteNumber(rs, p.number, p.n1, p.n2);
                                               rs.SetValue(QStringLiteral("今回標準価格A"), p.a);
                                               rs.SetValue(QStringLiteral("前回標準価格B"), p.b);
                                               rs.SetValue(QStringLiteral("率1"), p.ratio1);
                                           });
    }

    void writeGroups(double number, const QString& name, const std::vector<Group>& groups)
    {
        double line = 0;
        testsupport::WriteMunicipalityRows(file(number, "8"), kelst::CreateGroupDatabase, number, name, groups,
                                           [&](jet::Recordset& rs, const Group& g) {
                                               testsupport::SetSiteNumber(rs, g.number, g.n1, g.n2);
                                               rs.SetValue(QStringLiteral("行番号"), ++line);
                                               rs.SetValue(QStringLiteral("群区分"), g.cls);
                                               rs.SetValue(QStringLiteral("群区分コード1"), g.code);
                                           });
    }

    // The stored rows of the group file in 行番号 order: line, site, class, code.
    struct StoredRow {
        double line;
        double municipality;
        QString name;
        QString site;
        double cls;
        QString code;
        // Lets tests compare whole vectors, so a changed order or municipality name fails too; n1
        // and n2 are not read back and differences there go unnoticed.
        bool operator==(const StoredRow&) const = default;
    };
    std::vector<StoredRow> storedGroups(double number)
    {
        std::vector<StoredRow> out;
        auto db = jet::OpenDatabase(file(number, "8"));
        // Not filtered by municipality, so a row saved under a wrong number still turns up in the
        // result.
        auto rs = db->OpenRecordset(QStringLiteral("SELECT * FROM 主テーブル ORDER BY 行番号"), jet::dbOpenSnapshot);
        for (; !rs->IsEOF(); rs->MoveNext())
            out.push_back(
                {rs->Value(QStringLiteral("行番号")).numberValue(),
                 rs->Value(QStringLiteral("市区町村№")).numberValue(), rs->Value(QStringLiteral("市区町村")).toText(),
                 rs->Value(QStringLiteral("標準宅地番号")).toText(), rs->Value(QStringLiteral("群区分")).numberValue(),
                 rs->Value(QStringLiteral("群区分コード1")).toText()});
        db->Close();
        return out;
    }

    void installSheetForm()
    {
        // A failed assertion leaves only this method, so the calling test has to check
        // HasFatalFailure() before it relies on the form.
        ASSERT_TRUE(testsupport::writeBytes(
            path(QStringLiteral("Cor_V8/kl_08.crf")),
            testsupport::readBytes(QStringLiteral(KELST_SOURCE_RESOURCES) + QStringLiteral("/Cor_V8/kl_08.crf"))));
    }
};

}  // namespace groupsfixture
