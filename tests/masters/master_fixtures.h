#pragma once
// Small masters for the tests: code masters and number masters with given rows.

#include "common/runtime_state.h"
#include "data/database_creators.h"
#include "platform/jet/jet.h"

#include <QDir>
#include <QString>

#include <optional>
#include <vector>

namespace masterfixtures {

struct CodeRow {
    double rowNumber;
    double code;
    QString name;
};

// A code master of the kind at the path with the rows.
inline void MakeCodeMaster(const QString& path, int kind, const std::vector<CodeRow>& rows)
{
    jet::DatabasePtr slot;
    kl_mst::CreateCodeMasterDatabase(static_cast<std::int16_t>(kind), path, slot);
    slot.reset();
    auto db = jet::OpenDatabase(path);
    auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
    for (const CodeRow& r : rows) {
        rs->AddNew();
        rs->SetValue(QStringLiteral("行番号"), vb::Variant(r.rowNumber));
        rs->SetValue(QStringLiteral("コード"), vb::Variant(r.code));
        rs->SetValue(QStringLiteral("項目1"), vb::Variant(r.name));
        rs->Update();
    }
    rs.reset();
    db->Close();
}

struct NumberRow {
    double itemNumber;
    QString item;
    std::optional<QString> kana{};
};

inline void MakeNumberMaster(const QString& path, const std::vector<NumberRow>& rows)
{
    jet::DatabasePtr slot;
    std::int16_t size = 255;
    kl_mst::CreateNumberMasterDatabase(size, path, slot);
    slot.reset();
    auto db = jet::OpenDatabase(path);
    auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
    for (const NumberRow& r : rows) {
        rs->AddNew();
        rs->SetValue(QStringLiteral("行番号"), vb::Variant(r.itemNumber));
        rs->SetValue(QStringLiteral("項目"), vb::Variant(r.item));
        if (r.kana) rs->SetValue(QStringLiteral("項目2"), vb::Variant(*r.kana));
        rs->Update();
    }
    rs.reset();
    db->Close();
}

// Points the six folders into the application folder and creates them.
inline void UseFoldersIn(const QString& root)
{
    kelst::RuntimeState& s = kelst::State();
    s.RootFolder = root;
    s.DataFolder = root + QStringLiteral("/DATA");
    s.MasterFolder = root + QStringLiteral("/MST");
    s.TextMasterFolder = root + QStringLiteral("/BUN");
    s.CodeFolder = root + QStringLiteral("/CODE");
    s.CaseMasterFolder = root + QStringLiteral("/MST_KAN");
    for (const QString& f : {s.DataFolder, s.MasterFolder, s.TextMasterFolder, s.CodeFolder, s.CaseMasterFolder})
        QDir().mkpath(f);
}

}  // namespace masterfixtures
