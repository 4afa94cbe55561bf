#pragma once
// A data file 0001 with a title naming its prefecture and municipalities, and
// helpers that write site records, memo prices and item contents of a municipality.

#include "data_file_fixture.h"
#include "test_support.h"

#include "common/runtime_state.h"
#include "data/database_creators.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"

#include <QDir>
#include <QFileInfo>

#include <map>
#include <utility>
#include <vector>

class PrefectureTest : public testsupport::DataFileTest {
protected:
    // The title: prefecture, era year and the municipalities on lines 1, 2 … (a
    // number 0 leaves a line without a municipality).
    void writeTitle(const QString& prefecture, const std::vector<std::pair<double, QString>>& lines,
                    const QString& era = QStringLiteral("令和"), double year = 8)
    {
        // A title written again replaces the one before.
        QFile::remove(titleFile());
        testsupport::WriteTitleFile(titleFile(), prefecture, 13, era, year, lines);
    }

    using Values = std::map<QString, vb::Variant>;

    QString municipalityFile(double number, const QString& suffix) const
    {
        return file(QStringLiteral("kl_%1%2.MDB").arg(static_cast<int>(number), 3, 10, QLatin1Char('0')).arg(suffix));
    }

    // Adds rows to a table of a municipality file, creating the file when missing.
    void addRows(double number, const QString& suffix, const QString& table, const std::vector<Values>& rows)
    {
        const QString p = municipalityFile(number, suffix);
        if (!QFileInfo::exists(p)) {
            jet::DatabasePtr slot;
            const QString key = QFileInfo(p).fileName();
            if (suffix == u"_h") kelst::CreateSiteRecordDatabase(1, p, slot, key);
            else if (suffix == u"_m") kelst::CreateMemoPriceDatabase(1, p, slot, key);
            else kelst::CreateFreeColumnDatabase(1, p, slot, key);
        }
        auto db = jet::OpenDatabase(p);
        auto rs = db->OpenRecordset(table, jet::dbOpenTable);
        for (const Values& row : rows) {
            rs->AddNew();
            for (const auto& [field, value] : row) rs->SetValue(field, value);
            rs->Update();
        }
    }

    static Values site(double number, const QString& name, const QString& site, double serial, Values more = {})
    {
        more[QStringLiteral("市区町村№")] = number;
        more[QStringLiteral("市区町村")] = name;
        more[QStringLiteral("標準宅地番号")] = site;
        more.try_emplace(QStringLiteral("標準宅地番号１"), 0.0);
        more.try_emplace(QStringLiteral("標準宅地番号２"), 0.0);
        if (serial != 0) more[QStringLiteral("整理番号")] = serial;
        return more;
    }

    // Every row of the prefecture file as text, in key order.
    static QStringList dump(const QString& path)
    {
        return testsupport::QueryLines(path,
                                       QStringLiteral("SELECT * FROM 主テーブル ORDER BY 市区町村№, 標準宅地番号"));
    }
};
