#pragma once
// A prefecture's code master written for a test: one line per (行番号, コード, 項目1).
#include <QString>
#include <tuple>
#include <vector>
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

}  // namespace testsupport
