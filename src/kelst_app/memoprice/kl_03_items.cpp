// Item columns filled from the municipality's site records (the taxation use class
// among them), and the link from grid rows back to the sheet rows they show.

#include "platform/outside_headers.h"

#include "data/table_names.h"
#include "memoprice/kl_03.h"

#include "common/database_access.h"
#include "common/municipality_files.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/value_conversion.h"
#include "platform/grid/spread_grid.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"

#include <QLineEdit>
#include <QSpinBox>

#include <deque>
#include <optional>
#include <unordered_map>

namespace {

QString rowKey(const QString& site, double n1, double n2, double serial)
{
    return site + QChar(u'\x1f') + QString::number(n1, 'g', 15) + QChar(u'\x1f') + QString::number(n2, 'g', 15) +
           QChar(u'\x1f') + QString::number(serial, 'g', 15);
}

}  // namespace

std::vector<int> kl_03::sheetRowsOfGrid() const
{
    // Sorting moves grid rows; each grid row finds its sheet row by the site number
    // (a repeated number takes the next unused one).
    std::unordered_map<QString, std::deque<int>> byKey;
    for (std::size_t i = 0; i < sheet_.rows.size(); ++i) {
        const memoprice::MemoRow& m = sheet_.rows[i];
        byKey[rowKey(m.siteNumber, m.siteNumber1, m.siteNumber2, m.serialNumber)].push_back(static_cast<int>(i));
    }
    std::vector<int> out(static_cast<std::size_t>(vaSpread1->MaxRows()) + 1, -1);
    for (int r = 1; r <= vaSpread1->MaxRows(); ++r) {
        auto it = byKey.find(rowKey(cellText(3, r), cellNumber(4, r), cellNumber(5, r), cellNumber(2, r)));
        if (it == byKey.end() || it->second.empty()) continue;
        out[static_cast<std::size_t>(r)] = it->second.front();
        it->second.pop_front();
    }
    return out;
}

namespace {

// The field of the site record of every grid row (nothing for a row without a
// record); nothing at all when the file or the field is missing or does not open.
std::optional<std::vector<std::optional<QString>>> siteRecordField(
    const QString& path, double number, const QString& shownName, const std::vector<memoprice::MemoRow>& sheetRows,
    const std::vector<int>& sheetRowOf, const std::vector<std::array<QVariant, 3>>& keys, const QString& field)
{
    if (!ZkGlobal::FileExists(path)) return std::nullopt;
    std::vector<std::optional<QString>> values(keys.size());
    bool fieldFound = false;
    const bool opened = DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        auto rs = db.OpenRecordset(schema::kMainTable, jet::dbOpenTable);
        rs->SetIndex(QStringLiteral("IDX1"));
        const int f = rs->FieldIndex(field);
        if (f < 0) return;
        fieldFound = true;
        for (std::size_t r = 1; r < keys.size(); ++r) {
            // Rows are keyed by the municipality name their site record stores.
            const int s = sheetRowOf[r];
            const QString name = s >= 0 ? sheetRows[static_cast<std::size_t>(s)].municipality : shownName;
            rs->Seek(QStringLiteral("="), {vb::Variant(number), vb::Variant(name), vb::Variant(keys[r][0].toString()),
                                           vb::Variant(keys[r][1].toDouble()), vb::Variant(keys[r][2].toDouble())});
            if (rs->NoMatch()) continue;
            values[r] = vb::CStr(DAV_EVI::NullToEmpty(rs->Values()[static_cast<std::size_t>(f)]));
        }
    });
    if (!opened || !fieldFound) return std::nullopt;
    return values;
}

}  // namespace

void kl_03::LoadKazeiyoto(int item)
{
    std::vector<int> columns;
    for (int n = 1; n <= memoprice::kItemColumnCount; ++n)
        if ((item == 0 || item == n) && settingsText(0, n, 2) == QStringLiteral("課税用途区分"))
            columns.push_back(18 + n);
    if (columns.empty()) return;
    // The rows are the shown municipality's, whatever the number field holds.
    const double number = key_.number;
    const QString path = kelst::FindMunicipalityFile(dataFileFolder(), number, kelst::SiteRecordFile);
    std::vector<std::array<QVariant, 3>> keys(static_cast<std::size_t>(vaSpread1->MaxRows()) + 1);
    for (int r = 1; r <= vaSpread1->MaxRows(); ++r)
        keys[static_cast<std::size_t>(r)] = {cellText(3, r), cellNumber(4, r), cellNumber(5, r)};
    const auto values =
        siteRecordField(path, number, key_.name, sheet_.rows, sheetRowsOfGrid(), keys, QStringLiteral("予備文字"));
    if (!values) return;
    const bool was = filling_;
    filling_ = true;
    for (int col : columns)
        for (int r = 1; r <= vaSpread1->MaxRows(); ++r)
            if (const auto& v = (*values)[static_cast<std::size_t>(r)]) vaSpread1->SetText(col, r, vb::Variant(*v));
    filling_ = was;
}

void kl_03::FillItemColumnFromSiteRecord(int col, const QString& field)
{
    if (col < 19 || col > 28 || field.isEmpty() || key_.number == 0) return;
    const double number = key_.number;
    const QString path = kelst::FindMunicipalityFile(dataFileFolder(), number, kelst::SiteRecordFile);
    if (!ZkGlobal::FileExists(path)) return;
    std::vector<std::array<QVariant, 3>> keys(static_cast<std::size_t>(vaSpread1->MaxRows()) + 1);
    for (int r = 1; r <= vaSpread1->MaxRows(); ++r)
        keys[static_cast<std::size_t>(r)] = {cellText(3, r), cellNumber(4, r), cellNumber(5, r)};
    const auto values = siteRecordField(path, number, key_.name, sheet_.rows, sheetRowsOfGrid(), keys, field);
    if (!values) {
        ui::MsgBox(QStringLiteral("[") + field + QStringLiteral("]を取り込めませんでした！"), ui::vbExclamation);
        return;
    }
    const bool was = filling_;
    filling_ = true;
    bool changed = false;
    for (int r = 1; r <= vaSpread1->MaxRows(); ++r) {
        const auto& v = (*values)[static_cast<std::size_t>(r)];
        if (!v || *v == cellText(col, r)) continue;
        vaSpread1->SetText(col, r, vb::Variant(*v));
        changed = true;
    }
    filling_ = was;
    // The imported texts are grid data like typed ones: the window offers to save them.
    if (changed) dirty_ = 1;
    ui::MsgBox(QStringLiteral("取込が完了しました！"), ui::vbInformation);
}
