#pragma once
// Code tables written for a test: a prefecture's code master of the current
// layout, and a municipality table as earlier editions made it.
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <tuple>
#include <vector>
#include "data/database_creators.h"
#include "masters/kl_mst.h"
#include "platform/jet/jet.h"

namespace testsupport {

inline void WriteCodeMaster(int kind, const QString& file,
                            const std::vector<std::tuple<double, double, QString>>& lines)
{
    jet::DatabasePtr created;
    kl_mst::CreateCodeMasterDatabase(kind, file, created);
    created.reset();
    auto db = jet::OpenDatabase(file);
    auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
    for (const auto& [line, code, name] : lines) {
        rs->AddNew();
        rs->SetValue(QStringLiteral("行番号"), line);
        rs->SetValue(QStringLiteral("コード"), code);
        rs->SetValue(QStringLiteral("項目1"), name);
        rs->Update();
    }
}

// One row of a code table: its コード and 項目1 … in order.
struct CodeTableRow {
    double code;
    QStringList items;
};

// Adds the rows to the table's 主テーブル as 行番号 1, 2, …
inline void AddCodeTableRows(jet::Database& db, const std::vector<CodeTableRow>& rows)
{
    auto rs = db.OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
    double n = 0;
    for (const CodeTableRow& r : rows) {
        rs->AddNew();
        rs->SetValue(QStringLiteral("行番号"), vb::Variant(++n));
        rs->SetValue(QStringLiteral("コード"), vb::Variant(r.code));
        for (int i = 0; i < r.items.size(); ++i)
            rs->SetValue(QStringLiteral("項目%1").arg(i + 1), vb::Variant(r.items[i]));
        rs->Update();
    }
}

// A code table of the kind's current layout holding the rows.
inline void WriteCodeTable(const QString& file, int kind, const std::vector<CodeTableRow>& rows)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    jet::DatabasePtr db;
    kl_mst::CreateCodeMasterDatabase(static_cast<std::int16_t>(kind), file, db);
    db = jet::OpenDatabase(file);
    AddCodeTableRows(*db, rows);
    db->Close();
}

// A municipality table as earlier editions made it: no 項目４ and 項目５ yet, so
// the code table window's load stops at its first row until the start brings the
// table up to the current layout.
inline void WriteEarlierMunicipalityTable(const QString& file, const std::vector<CodeTableRow>& rows)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    jet::DatabasePtr db = jet::CreateDatabase(file, ";LANGID=0x0411;CP=932;COUNTRY=0");
    jet::TableDef t;
    t.Name = QStringLiteral("主テーブル");
    t.Fields.push_back({QStringLiteral("行番号"), jet::dbDouble});
    t.Fields.push_back({QStringLiteral("コード"), jet::dbDouble});
    for (const char* f : {"項目１", "項目２", "項目３"})
        t.Fields.push_back({QString::fromUtf8(f), jet::dbText, 255, true});
    t.Indexes = {{QStringLiteral("IDX1"), true, true, {QStringLiteral("行番号")}}};
    db->CreateTable(t);
    AddCodeTableRows(*db, rows);
    db->Close();
}

}  // namespace testsupport
