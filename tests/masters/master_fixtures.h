#pragma once
// Small masters for the tests: code masters and number masters with given rows.

#include "common/runtime_state.h"
#include "data/database_creators.h"
#include "platform/jet/jet.h"
#include "test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace masterfixtures {

// A database made by make at the path, made for real the first time a program asks
// for that recipe and copied from those bytes each later time: a creator given the
// same recipe writes the same bytes wherever the file lies. A path already taken or a
// folder that is not there is left to make, which says so as it would.
inline void MadeOnce(const QString& recipe, const QString& path, const std::function<void()>& make)
{
    static std::map<QString, QByteArray> made;
    const auto it = made.find(recipe);
    if (it != made.end() && !QFileInfo::exists(path) && QFileInfo(path).absoluteDir().exists() &&
        testsupport::writeBytes(path, it->second))
        return;
    make();
    if (it == made.end()) made.emplace(recipe, testsupport::readBytes(path));
}

struct CodeRow {
    double rowNumber;
    double code;
    QString name;
};

// A code master of the kind at the path with the rows, made by the creator and filled row by row.
inline void MakeCodeMasterAnew(const QString& path, int kind, const std::vector<CodeRow>& rows)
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

// The same, copied where the program made it before.
inline void MakeCodeMaster(const QString& path, int kind, const std::vector<CodeRow>& rows)
{
    QString recipe = QStringLiteral("code %1").arg(kind);
    for (const CodeRow& r : rows)
        recipe += QStringLiteral("\n%1\t%2\t%3").arg(r.rowNumber, 0, 'g', 17).arg(r.code, 0, 'g', 17).arg(r.name);
    MadeOnce(recipe, path, [&] { MakeCodeMasterAnew(path, kind, rows); });
}

struct NumberRow {
    double itemNumber;
    QString item;
    std::optional<QString> kana{};
};

inline void MakeNumberMasterAnew(const QString& path, const std::vector<NumberRow>& rows)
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

inline void MakeNumberMaster(const QString& path, const std::vector<NumberRow>& rows)
{
    QString recipe = QStringLiteral("number");
    for (const NumberRow& r : rows)
        recipe += QStringLiteral("\n%1\t%2\t%3%4")
                      .arg(r.itemNumber, 0, 'g', 17)
                      .arg(r.item, r.kana ? QStringLiteral("\t") : QString(), r.kana.value_or(QString()));
    MadeOnce(recipe, path, [&] { MakeNumberMasterAnew(path, rows); });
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
