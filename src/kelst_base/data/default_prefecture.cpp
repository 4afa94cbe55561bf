#include "platform/outside_headers.h"

#include "data/default_prefecture.h"

#include "common/database_access.h"
#include "common/database_scope.h"
#include "common/form_utilities.h"
#include "common/master_file_names.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/value_conversion.h"
#include "data/database_creators.h"
#include "data/schema_version.h"
#include "data/table_names.h"
#include "platform/vb/conversion.h"

#include <cmath>

namespace kelst {

namespace {

// 内容 of row 0 of 設定事項; 0 when the row is missing or holds Null.
double ReadDefaultCode(jet::Database& db)
{
    auto rs = db.OpenRecordset(schema::kSettingsTable, jet::dbOpenTable);
    rs->SetIndex(QStringLiteral("IDX1"));
    rs->Seek(QStringLiteral("="), {vb::Variant(0.0)});
    if (rs->NoMatch()) return 0;
    return DAV_EVI::NullToNumber(rs->Value(QStringLiteral("内容"))).numberValue();
}

// 項目1 of the first row, in row-number order among the rows numbered 1 to the
// highest, whose code written with "##" reads back as the code.
QString FindName(jet::Database& db, double code)
{
    auto rs = db.OpenRecordset(schema::kMainTable, jet::dbOpenTable);
    rs->SetIndex(QStringLiteral("IDX1"));
    if (rs->IsEOF() && rs->IsBOF()) return QString();
    rs->MoveLast();
    const double last = DAV_EVI::NullToNumber(rs->Value(QStringLiteral("行番号"))).numberValue();
    // Walk the rows in index order instead of seeking every number up to the
    // highest: the same rows in the same order, without a seek per gap.
    for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext()) {
        const double row = DAV_EVI::NullToNumber(rs->Value(QStringLiteral("行番号"))).numberValue();
        if (row < 1 || row > last || row != std::floor(row)) continue;
        const QString text = vb::Format(rs->Value(QStringLiteral("コード")), u"##");
        if (vb::Val(text) == code) return DAV_EVI::NullToEmpty(rs->Value(QStringLiteral("項目1"))).toText();
    }
    return QString();
}

}  // namespace

void LoadDefaultPrefecture()
{
    RuntimeState& state = State();
    state.DefaultPrefectureCode = 0;
    state.DefaultPrefectureName.clear();

    const QString settingsPath = ZkGlobal::AddTrailingBackslash(state.MasterFolder) + kelst::kSettingsMasterName;
    if (!ZkGlobal::FileExists(settingsPath)) {
        jet::DatabasePtr slot;
        kl_mst::CreateSettingsDatabase(1, settingsPath, slot);
    }
    double code = 0;
    {
        dbscope::ScopedDatabase db;
        if (!db.Open(settingsPath)) return;
        code = ReadDefaultCode(*db);
    }
    state.DefaultPrefectureCode = static_cast<int>(code);

    const QString codePath = kelst::CodeMasterFilePath(state.CodeFolder, 2);
    if (!ZkGlobal::FileExists(codePath)) return;
    dbscope::ScopedDatabase db;
    if (!db.Open(codePath)) return;
    state.DefaultPrefectureName = FindName(*db, code);
}

}  // namespace kelst
