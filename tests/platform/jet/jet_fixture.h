#pragma once
// Small databases for the tests of the database layer.

#include "platform/jet/jet.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace jettest {

using Row = std::vector<std::pair<QString, vb::Variant>>;

// 主テーブル with the five key fields, IDX1 on them and IDX2 on 整理番号.
inline jet::TableDef siteTable(const QString& name = QStringLiteral("主テーブル"))
{
    using namespace jet;
    TableDef t;
    t.Name = name;
    t.Fields = {
        {"市区町村№", dbDouble, 0, false, false, ""},        {"市区町村", dbText, 255, true, false, ""},
        {"標準宅地番号", dbText, 255, true, false, ""},      {"標準宅地番号１", dbDouble, 0, false, false, ""},
        {"標準宅地番号２", dbDouble, 0, false, false, ""},   {"整理番号", dbDouble, 0, false, false, "0"},
        {"最寄駅直線距離ｍ", dbDouble, 0, false, false, ""}, {"所在地番", dbText, 255, true, false, ""},
        {"今回標準価格A", dbDouble, 0, false, false, ""},    {"用途区分", dbText, 20, true, false, ""},
        {"確定フラグ", dbInteger, 0, false, false, ""},      {"主要接点", dbText, 255, true, false, ""},
    };
    t.Indexes = {
        {"IDX1", true, false, {"市区町村№", "市区町村", "標準宅地番号", "標準宅地番号１", "標準宅地番号２"}},
        {"IDX2", false, false, {"整理番号"}},
    };
    return t;
}

inline void addRow(jet::Recordset& rs, const Row& row)
{
    rs.AddNew();
    for (const auto& [name, value] : row) rs.SetValue(name, value);
    rs.Update();
}

// The rows of a query, each as its values joined by "|" (Null as "~").
inline QStringList rowsOf(jet::Database& db, const QString& sql)
{
    QStringList out;
    auto rs = db.OpenRecordset(sql, jet::dbOpenSnapshot);
    while (!rs->IsEOF()) {
        QStringList vals;
        for (int i = 0; i < rs->FieldCount(); ++i) {
            const vb::Variant v = rs->Value(i);
            vals << (v.isNull() ? QStringLiteral("~") : v.toText());
        }
        out << vals.join('|');
        rs->MoveNext();
    }
    return out;
}

// A site file with six rows in two municipalities.
inline jet::DatabasePtr makeSiteFile(const QString& path)
{
    auto db = jet::CreateDatabase(path);
    db->CreateTable(siteTable());
    auto rs = db->OpenRecordset("主テーブル");
    const struct {
        double code;
        const char* city;
        const char* no;
        double n1, n2, order, dist;
        const char* lot;
        double price;
        const char* use;
        const char* node;
    } rows[] = {
        {201, "市川市", "A", 1, 0, 3, 800, "東1-2", 120000, "住宅", "１２"},
        {201, "市川市", "A", 2, 0, 1, 1200, "西3", 98000, "住宅", "12"},
        {201, "市川市", "B", 1, 0, 2, 300, "北12-3", 150000, "商業", "7"},
        {201, "市川市", "B", 1, 1, 5, 1500, "南", 98000, "工業", "0"},
        {202, "船橋市", "A", 1, 0, 4, 450, "本町12", 200000, "商業", "７"},
        {202, "船橋市", "C", 3, 0, 6, 0, "", 75000, "住宅", ""},
    };
    for (const auto& r : rows)
        addRow(*rs, {{"市区町村№", r.code},
                     {"市区町村", r.city},
                     {"標準宅地番号", r.no},
                     {"標準宅地番号1", r.n1},
                     {"標準宅地番号2", r.n2},
                     {"整理番号", r.order},
                     {"最寄駅直線距離m", r.dist},
                     {"所在地番", r.lot},
                     {"今回標準価格A", r.price},
                     {"用途区分", r.use},
                     {"主要接点", r.node}});
    return db;
}

// Runs JetChild.OpenHeldFile of this test program in a second process on the file:
// 42 when the file is held against its exclusive open, 1 when it opened.
inline int runChild(const QString& file)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KELST_JET_CHILD_FILE", file);
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=JetChild.OpenHeldFile"});
    p.waitForFinished(60000);
    return p.exitCode();
}

}  // namespace jettest
