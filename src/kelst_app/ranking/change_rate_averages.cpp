#include "platform/outside_headers.h"

#include "ranking/change_rate_averages.h"

#include "common/database_access.h"
#include "common/municipality_files.h"
#include "common/paths.h"
#include "common/value_conversion.h"
#include "data/table_names.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"

#include <QFileInfo>
#include <QHash>

#include <vector>

namespace ranking {

namespace {

const QString kMain = schema::kMainTable;

QString code(double number) { return vb::Format(vb::Variant(number), u"000"); }

void missing(double number, const char16_t* what)
{
    ui::MsgBox(QStringLiteral("市区町村コード：") + code(number) + QStringLiteral(" の") + QString::fromUtf16(what) +
                   QStringLiteral("データがありません。"),
               ui::vbExclamation);
}

// "主テーブル LEFT JOIN <linked> ON" the five site-key fields.
QString siteKeyJoin(const QString& linked)
{
    QString on;
    for (const char16_t* f : {u"標準宅地番号２", u"標準宅地番号１", u"標準宅地番号", u"市区町村", u"市区町村№"}) {
        const QString field = QString::fromUtf16(f);
        if (!on.isEmpty()) on += QStringLiteral(" AND ");
        on += QStringLiteral("(%3.%1 = %2.%1)").arg(field, linked, schema::kMainTable);
    }
    return QStringLiteral(" LEFT JOIN %1 ON %2").arg(linked, on);
}

// Links a table of this connection to another file's main table for the time of one
// computation; the link never reaches either file.
class Links {
public:
    explicit Links(jet::Database& db) : db_(db) {}
    ~Links()
    {
        for (const QString& name : names_) {
            try {
                db_.DeleteTable(name);
            } catch (...) {
                // The connection closes next and drops the link with it.
            }
        }
    }
    void add(const QString& name, const QString& path)
    {
        if (db_.HasTable(name)) db_.DeleteTable(name);
        db_.LinkTable(name, path, kMain);
        names_ << name;
    }

private:
    jet::Database& db_;
    QStringList names_;
};

// The class found for each use-class text of the rows. A municipality's rows carry a
// few dozen texts, which a look along a short list finds faster than a hash does;
// texts beyond those go to a hash.
class ClassesOfTexts {
public:
    template <typename Find>
    int of(const QString& text, Find&& find)
    {
        for (const auto& [known, n] : few_)
            if (known == text) return n;
        if (few_.size() < kFew) {
            few_.emplace_back(text, find(text));
            return few_.back().second;
        }
        auto it = more_.find(text);
        if (it == more_.end()) it = more_.insert(text, find(text));
        return *it;
    }

private:
    static constexpr size_t kFew = 64;
    std::vector<std::pair<QString, int>> few_;
    QHash<QString, int> more_;
};

}  // namespace

QString ClassLabel(int n) { return vb::Format(vb::Variant(std::int32_t(n)), u"##") + QStringLiteral("区分"); }

std::array<QStringList, kAggregationClasses> ClassesOfLabels(const std::vector<std::pair<QString, QString>>& rows)
{
    std::array<QStringList, kAggregationClasses> classes;
    for (int n = 1; n <= kAggregationClasses; ++n) {
        const QString label = ClassLabel(n);
        for (const auto& [name, cell] : rows)
            if (vb::RTrim(cell) == label) classes[size_t(n - 1)] << name;
    }
    return classes;
}

std::optional<double> AverageCell(double average)
{
    const double v = vb::Val(vb::Format(vb::Variant(average), u"##0.0"));
    if (v == 0) return std::nullopt;
    return v;
}

AverageOutcome MunicipalityAverages(const QString& folder, double number, const AverageRequest& request,
                                    ClassAverages& out)
{
    out = {};
    const bool trend = request.source == RateSource::Trend;
    const QString sites = kelst::FindMunicipalityFile(folder, number, kelst::SiteRecordFile);
    const QString memo = kelst::FindMunicipalityFile(folder, number, kelst::MemoPriceFile);
    const QString rates = kelst::FindMunicipalityFile(folder, number, kelst::CorrectionRateFile);
    const QString groups = kelst::FindMunicipalityFile(folder, number, kelst::GroupFile);
    const QString working = trend ? rates : sites;

    if (!request.grouped()) {
        if (!ZkGlobal::FileExists(working)) {
            if (trend) missing(number, u"時点修正率推移");
            return AverageOutcome::LeftOut;
        }
        if (!ZkGlobal::FileExists(memo)) {
            missing(number, u"メモ価格");
            return AverageOutcome::LeftOut;
        }
    } else {
        if (!trend && !ZkGlobal::FileExists(sites)) {
            missing(number, u"標準宅地調書");
            return AverageOutcome::LeftOut;
        }
        if (!trend && !ZkGlobal::FileExists(memo)) {
            missing(number, u"メモ価格");
            return AverageOutcome::LeftOut;
        }
        if (trend && !ZkGlobal::FileExists(rates)) {
            missing(number, u"時点修正率推移");
            return AverageOutcome::LeftOut;
        }
        if (!QFileInfo::exists(groups)) return AverageOutcome::LeftOut;
    }

    bool anyClass = false;
    for (const QStringList& names : request.classes) anyClass = anyClass || !names.isEmpty();
    if (!anyClass) return AverageOutcome::Computed;
    const QString useClass = trend ? QStringLiteral("%1.用途").arg(schema::kMainTable)
                                   : QStringLiteral("%1.用途区分").arg(schema::kMainTable);

    QString rate;
    QString from = kMain;
    QString where;
    if (!request.grouped()) {
        from += siteKeyJoin(QStringLiteral("主テーブル1"));
        if (!trend) {
            rate = QStringLiteral("主テーブル1.率1");
        } else {
            const QString item = request.aggregationItem;
            if (item == u"①時点修正後価格") rate = QStringLiteral("主テーブル1.時点修正1変動率");
            else if (item == u"②時点修正後価格") rate = QStringLiteral("主テーブル1.時点修正2変動率");
            else if (item == u"③時点修正後価格") rate = QStringLiteral("主テーブル1.時点修正3変動率");
            else rate = QStringLiteral("%1.上昇率").arg(schema::kMainTable);
        }
    } else {
        from = QStringLiteral("(") + from + siteKeyJoin(QStringLiteral("主テーブル1")) + QStringLiteral(")");
        if (!trend) from += siteKeyJoin(QStringLiteral("主テーブル2"));
        rate = trend ? QStringLiteral("%1.上昇率").arg(schema::kMainTable) : QStringLiteral("主テーブル2.率1");
        QStringList kinds;
        for (int k = 0; k < 3; ++k)
            if (request.groups[size_t(k)]) kinds << QString::number(k + 2);
        where = QStringLiteral(" AND (主テーブル1.群区分 IN (%1))").arg(kinds.join(u','));
    }
    // The rows' use classes and rates, read once; the classes are found here, once for
    // each use-class text, rather than by comparing every row with every name.
    const QString sql =
        QStringLiteral("SELECT %1 AS 用途, %2 AS 率 FROM %3 WHERE ((%2)<>0)%4").arg(useClass, rate, from, where);
    // The class of a use class: the first whose names hold it, compared as the
    // files compare texts; 0 for none.
    const auto classOf = [&](const QString& name) {
        for (int n = 1; n <= kAggregationClasses; ++n)
            for (const QString& member : request.classes[size_t(n - 1)])
                if (jet::CompareText(name, member) == 0) return n;
        return 0;
    };

    ClassAverages result{};
    const bool ran = DAV_EVI::WithDatabase(working, [&](jet::Database& db) {
        Links links(db);
        if (request.grouped()) {
            links.add(QStringLiteral("主テーブル1"), groups);
            if (!trend) links.add(QStringLiteral("主テーブル2"), memo);
        } else {
            links.add(QStringLiteral("主テーブル1"), memo);
        }
        // Each class averages over the union of its use classes: one sum and one
        // count, added in the order the rows come.
        std::array<double, kAggregationClasses> sums{};
        std::array<int, kAggregationClasses> counts{};
        ClassesOfTexts classes;
        auto rs = db.OpenRecordset(sql, jet::dbOpenForwardOnly);
        for (; !rs->IsEOF(); rs->MoveNext()) {
            const vb::Variant use = rs->Value(0);
            if (use.isNull()) continue;  // a site without a use class is in no class
            const int n = classes.of(vb::CStr(use), classOf);
            if (n == 0) continue;
            sums[size_t(n - 1)] += vb::CDbl(rs->Value(1));
            ++counts[size_t(n - 1)];
        }
        for (int n = 0; n < kAggregationClasses; ++n)
            if (counts[size_t(n)] > 0) result[size_t(n)] = AverageCell(sums[size_t(n)] / counts[size_t(n)]);
    });
    if (!ran) return AverageOutcome::LeftOut;
    out = result;
    return AverageOutcome::Computed;
}

ColumnStatistics Statistics(const std::vector<double>& values, int digits)
{
    ColumnStatistics s;
    double sum = 0;
    for (double v : values) {
        if (v == 0) continue;
        if (s.count == 0) {
            s.maximum = v;
            s.minimum = v;
        } else {
            if (v > s.maximum) s.maximum = v;
            if (v < s.minimum) s.minimum = v;
        }
        ++s.count;
        sum += v;
    }
    if (s.count > 0) s.average = CALCLIB::RoundValue(sum / s.count, 1, std::int16_t(digits), 0);
    return s;
}

}  // namespace ranking
