/*
 * Points the shared runtime state at CODE and MST folders under the test's own path, then lets
 * tests store code master rows and read them back as plain values. Rows go in through a table
 * recordset and come out through a sorted snapshot, and each helper opens and closes the database
 * itself, so no handle is carried between calls.
 */
#pragma once
// A fixture with the code and master folders of the application folder in force,
// and small helpers to write and read code-master rows.

#include "common/database_access.h"
#include "common/runtime_state.h"
#include "common/value_conversion.h"
#include "data/database_creators.h"
#include "platform/jet/jet.h"
#include "platform/vb/conversion.h"
#include "test_support.h"

#include <QDir>
#include <QFileInfo>

#include <vector>

namespace masters_test {

// A Null code is allowed here, but readCodeRows gives it back as 0, the same as a stored 0.
struct CodeRow {
    double row;
    vb::Variant code;
    QStringList items;  // 項目1 …
};

class MastersTest : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        auto& st = kelst::State();
        st.CodeFolder = path("CODE");
        st.MasterFolder = path("MST");
        QDir().mkpath(st.CodeFolder);
        QDir().mkpath(st.MasterFolder);
    }

    static void writeCodeRows(const QString& file, int kind, const std::vector<CodeRow>& rows)
    {
        jet::DatabasePtr db;
        // An existing file is kept and the rows are added to it; kind then has no effect.
        if (!QFileInfo::exists(file)) kl_mst::CreateCodeMasterDatabase(static_cast<std::int16_t>(kind), file, db);
        db = jet::OpenDatabase(file);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        for (const CodeRow& r : rows) {
            rs->AddNew();
            rs->SetValue(QStringLiteral("行番号"), vb::Variant(r.row));
            rs->SetValue(QStringLiteral("コード"), r.code);
            // Item i goes to field i + 1, so items[0] fills 項目1; a shorter list leaves the later
            // fields unset.
            for (int i = 0; i < r.items.size(); ++i)
                rs->SetValue(i == 4 ? QStringLiteral("項目5") : QStringLiteral("項目%1").arg(i + 1),
                             vb::Variant(r.items[i]));
            rs->Update();
        }
        rs.reset();
        db->Close();
    }

    // 行番号 → code (0 for none) and the named item fields, in 行番号 order.
    static std::vector<std::pair<double, QStringList>> readCodeRows(const QString& file, const QStringList& fields)
    {
        std::vector<std::pair<double, QStringList>> out;
        auto db = jet::OpenDatabase(file);
        auto rs = db->OpenRecordset(QStringLiteral("SELECT * FROM 主テーブル ORDER BY 行番号"), jet::dbOpenSnapshot);
        while (!rs->IsEOF()) {
            QStringList items;
            // The code comes first, so the requested fields start at index 1. QString::number
            // keeps six significant digits by default, so 1234567 would read 1.23457e+06.
            items << QString::number(vb::CDbl(DAV_EVI::NullToNumber(rs->Value(QStringLiteral("コード")))));
            for (const QString& f : fields) items << vb::CStr(DAV_EVI::NullToEmpty(rs->Value(f)));
            out.emplace_back(vb::CDbl(rs->Value(QStringLiteral("行番号"))), items);
            rs->MoveNext();
        }
        rs.reset();
        db->Close();
        return out;
    }
};

}  // namespace masters_test
