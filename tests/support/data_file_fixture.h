#pragma once
// What the fixtures of several test folders write into a data file and read back:
// the title file kl_01.MDB, and the rows of a query as text lines.

#include "data/database_creators.h"
#include "platform/jet/jet.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace testsupport {

// A new title file at path: the title row (頁番号 1) with the prefecture's name and
// code and the price time point, and the municipalities on lines 1, 2, … of
// サブテーブル１ (a number 0 leaves a line without a municipality).
inline void WriteTitleFile(const QString& path, const QString& prefecture, double prefectureCode, const QString& era,
                           double year, const std::vector<std::pair<double, QString>>& municipalities)
{
    jet::DatabasePtr slot;
    kelst::CreateHeaderDatabase(1, path, slot);
    slot.reset();
    auto db = jet::OpenDatabase(path);
    auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
    rs->AddNew();
    rs->SetValue(QStringLiteral("頁番号"), 1.0);
    rs->SetValue(QStringLiteral("県コード"), prefecture);
    rs->SetValue(QStringLiteral("県コード№"), prefectureCode);
    rs->SetValue(QStringLiteral("価格時点"), era);
    rs->SetValue(QStringLiteral("価格年"), year);
    rs->Update();
    auto sub = db->OpenRecordset(QStringLiteral("サブテーブル１"), jet::dbOpenTable);
    double line = 0;
    for (const auto& [number, name] : municipalities) {
        sub->AddNew();
        sub->SetValue(QStringLiteral("行番号"), ++line);
        sub->SetValue(QStringLiteral("市区町村№"), number);
        sub->SetValue(QStringLiteral("市区町村"), name);
        sub->Update();
    }
}

// The rows of a query on the file, each as its values joined by "|" (Null as
// "<null>").
inline QStringList QueryLines(const QString& path, const QString& sql)
{
    QStringList lines;
    auto db = jet::OpenDatabase(path);
    auto rs = db->OpenRecordset(sql, jet::dbOpenSnapshot);
    for (; !rs->IsEOF(); rs->MoveNext()) {
        QStringList cells;
        for (int i = 0; i < rs->FieldCount(); ++i) {
            const vb::Variant v = rs->Value(i);
            cells << (v.isNull() ? QStringLiteral("<null>") : v.toText());
        }
        lines << cells.join(u'|');
    }
    return lines;
}

}  // namespace testsupport
