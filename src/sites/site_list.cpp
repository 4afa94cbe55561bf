/*
 * Lays out the grid of standard sites and fills it for one municipality. SetUpSiteListGrid has to
 * come first, since FillSiteList writes its rows in that column layout. The fill reads the memo
 * prices into a hash, then walks the site records and finds each price through the same key text.
 * Rows are gathered in memory and reach the grid only after the site file has been read. A missing
 * memo file merely leaves the price column empty, while a missing site file ends the fill.
 */
#include "sites/site_list.h"

#include "common/database_access.h"
#include "common/form_utilities.h"
#include "common/paths.h"
#include "common/value_conversion.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "shell/kelst_work_files.h"
#include "sites/site_record_io.h"

#include <QHash>

namespace sites {

namespace {

// The number is cut to a whole one and padded to three digits: 5 gives kl_005_m.MDB and 101 gives
// kl_101_m.MDB.
QString memoPath(double municipalityNo)
{
    return ZkGlobal::AddTrailingBackslash(kelst::DataFileFolder(kelst::State().CurrentDataFileNumber)) +
           QStringLiteral("kl_") +
           QStringLiteral("%1").arg(static_cast<qlonglong>(municipalityNo), 3, 10, QChar(u'0')) +
           QStringLiteral("_m.MDB");
}

// Joins the site key into one string. The separator keeps neighbouring parts apart, so "1" and
// "12" never equal "11" and "2". Null names count as empty and Null numbers as 0, which lets a
// Null in one file match an empty value or 0 in the other.
QString keyText(const vb::Variant& municipality, const vb::Variant& site, const vb::Variant& n1, const vb::Variant& n2)
{
    return DAV_EVI::NullToEmpty(municipality).toText() + QChar(u'\x1f') + DAV_EVI::NullToEmpty(site).toText() +
           QChar(u'\x1f') + DAV_EVI::NullToNumber(n1).toText() + QChar(u'\x1f') + DAV_EVI::NullToNumber(n2).toText();
}

// 今回標準価格A of every memo-price row of the municipality, by site key; empty when
// the file is missing or cannot be read.
QHash<QString, double> memoPrices(double municipalityNo)
{
    QHash<QString, double> prices;
    const QString path = memoPath(municipalityNo);
    if (!ZkGlobal::FileExists(path)) return prices;
    DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT 市区町村, 標準宅地番号, 標準宅地番号1, 標準宅地番号2, 今回標準価格A "
                           "FROM 主テーブル WHERE 市区町村№ = ?"),
            jet::dbOpenSnapshot, {vb::Variant(municipalityNo)});
        for (; !rs->IsEOF(); rs->MoveNext()) {
            const std::vector<vb::Variant>& v = rs->Values();
            // If two memo rows share a key, the later one read replaces the earlier.
            prices.insert(keyText(v[0], v[1], v[2], v[3]), DAV_EVI::NullToNumber(v[4]).numberValue());
        }
    });
    return prices;
}

QString numberText(const vb::Variant& v) { return DAV_EVI::NullToNumber(v).toText(); }

}  // namespace

void SetUpSiteListGrid(grid::SpreadGrid* g)
{
    static const char16_t* heads[kSiteListCols] = {
        u"印",           u"市区町村", u"整理番号",          u"標準宅地",     u"番",     u"号",       u"略称", u"用途",
        u"課税用途区分", u"ﾌﾞﾛｯｸ名",  u"担当鑑定士",        u"所在及び地番", u"市ｺｰﾄﾞ", u"住居表示", u"確定", u"緯度",
        u"経度",         u"GEO住所",  u"(今回メモ)標準価格"};
    static const double widths[kSiteListCols] = {4, 12, 10, 14, 6, 6, 10, 8, 12, 12, 12, 24, 6, 20, 5, 12, 12, 16, 16};
    g->SetMaxCols(kSiteListCols);
    g->SetMaxRows(0);
    // Grid columns count from 1 and row 0 is the header, hence the c - 1 into the arrays.
    for (int c = 1; c <= kSiteListCols; ++c) {
        g->SetText(c, 0, vb::Variant(QString::fromUtf16(heads[c - 1])));
        g->SetColWidth(c, widths[c - 1]);
    }
    // Row -1 and column -1 address the whole grid. The row stays at -1 below, so each SetCol that
    // follows makes the settings apply to an entire column.
    g->SetRow(-1);
    g->SetCol(-1);
    g->SetLock(true);
    g->SetCol(kListMark);
    g->SetCellType(grid::kTypeCheck);
    g->SetTypeCenter(true);
    // Everything was locked above; the mark column alone is opened again so that the user can tick
    // it.
    g->SetLock(false);
    for (int c : {kListOrderNumber, kListSiteNumber1, kListSiteNumber2, kListMunicipalityNo, kListLatitude,
                  kListLongitude, kListPrice}) {
        g->SetCol(c);
        g->SetHAlign(1);
    }
    g->SetCol(kListConfirmed);
    g->SetHAlign(2);
}

bool FillSiteList(grid::SpreadGrid* g, double municipalityNo)
{
    const QString path = SiteRecordPath(municipalityNo);
    if (!ZkGlobal::FileExists(path)) {
        ui::MsgBox(QStringLiteral("データが存在しません！"), ui::vbExclamation | ui::vbOKOnly);
        return false;
    }
    const QHash<QString, double> prices = memoPrices(municipalityNo);
    std::vector<std::vector<vb::Variant>> rows;
    // The fields are read by position below, so a change to the SELECT order must be carried into
    // the v[...] indexes.
    const bool read = DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        auto rs = db.OpenRecordset(
            QStringLiteral(
                "SELECT 市区町村, 整理番号, 標準宅地番号, 標準宅地番号1, 標準宅地番号2, 略称, 用途区分, 予備文字, "
                "分科会, 担当鑑定士, 所在地番, 市区町村№, 住居表示, 確定フラグ, 緯度, 経度 FROM 主テーブル "
                "WHERE 市区町村№ = ? ORDER BY 市区町村№, 市区町村, 整理番号, 標準宅地番号, 標準宅地番号1, "
                "標準宅地番号2"),
            jet::dbOpenSnapshot, {vb::Variant(municipalityNo)});
        for (; !rs->IsEOF(); rs->MoveNext()) {
            const std::vector<vb::Variant>& v = rs->Values();
            std::vector<vb::Variant> row(kSiteListCols);
            auto text = [&](int i) { return vb::Variant(DAV_EVI::NullToEmpty(v[i]).toText()); };
            row[kListMunicipality - 1] = text(0);
            // A Null 整理番号 stays blank, whereas the other numbers show 0 for Null.
            row[kListOrderNumber - 1] = v[1].isNull() ? vb::Variant(QString()) : vb::Variant(numberText(v[1]));
            row[kListSiteNumber - 1] = text(2);
            row[kListSiteNumber1 - 1] = vb::Variant(numberText(v[3]));
            row[kListSiteNumber2 - 1] = vb::Variant(numberText(v[4]));
            // Columns 7 to 12 follow the SELECT order with a fixed offset of 2: column 7 (略称)
            // takes v[5] and column 12 takes v[10].
            for (int c = kListShortName; c <= kListLocation; ++c) row[c - 1] = text(c - 2);
            row[kListMunicipalityNo - 1] = vb::Variant(numberText(v[11]));
            row[kListAddress - 1] = text(12);
            row[kListConfirmed - 1] = vb::Variant(numberText(v[13]));
            row[kListLatitude - 1] = vb::Variant(numberText(v[14]));
            row[kListLongitude - 1] = vb::Variant(numberText(v[15]));
            // A site without a memo row gets 0 here and so shows the same empty cell as a stored
            // price of 0.
            const double price = prices.value(keyText(v[0], v[2], v[3], v[4]), 0);
            row[kListPrice - 1] = price != 0 ? vb::Variant(vb::CStr(vb::Variant(price))) : vb::Variant(QString());
            rows.push_back(std::move(row));
        }
    });
    // Leaves before the grid is touched, so a failed read keeps the former rows.
    if (!read) return false;
    // Restores the caller's drawing state afterwards instead of switching drawing on regardless.
    const bool redraw = g->ReDraw();
    g->SetReDraw(false);
    g->SetMaxRows(static_cast<int>(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r) g->SetRowValues(static_cast<int>(r + 1), rows[r]);
    g->SetReDraw(redraw);
    // A municipality without sites gives an empty list and still returns true; there is then no
    // row to make active.
    if (!rows.empty()) {
        g->SetCol(1);
        g->SetRow(1);
        g->Action(grid::kActionActiveCell);
    }
    return true;
}

}  // namespace sites
