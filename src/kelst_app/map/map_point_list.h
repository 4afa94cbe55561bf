#pragma once
// The map window's point list: every point the map can show, one MapPoint per grid
// row in the order the points were added, each of its 67 columns held as cell text.
// It is the map window's data model: the layer files are written from it, the
// property grid shows one of its rows, geocoding and marker moves fill in positions.
//
// Only standard sites reach the list (layer "対象地"); the readers also know the
// layers 公示地, 基準地, 取引事例 and 賃貸事例 and the columns only such rows carry.
//
// The fill takes the sites of the calling window: the one site of the site-record
// window "kl_02", or the marked rows of the site list "kl_02_0", page by page (rows
// beyond the first page hidden). Each row then gets the site's record and memo
// prices from the open data file, and a position saved earlier in the data file's
// saved layer file replaces the stored one.
//
// Cell access never fails loudly: a cell that cannot be read reads as "", a write
// that fails answers false.

#include "common/stored_name.h"
#include "platform/grid/spread_grid.h"
#include "platform/vb/variant.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// The layer names of the map page, in the order every caller treats them.
namespace map_layers {
inline constexpr kelst::StoredName kTarget = u"対象地";
inline constexpr kelst::StoredName kPublic = u"公示地";
inline constexpr kelst::StoredName kPrefectural = u"基準地";
inline constexpr kelst::StoredName kTransaction = u"取引事例";
inline constexpr kelst::StoredName kRental = u"賃貸事例";
// The distance lines, which are only ever cleared.
inline constexpr kelst::StoredName kDistance = u"対象地までの距離";
// The five point layers in their order.
inline constexpr std::array<kelst::StoredName, 5> kPointLayers = {kTarget, kPublic, kPrefectural, kTransaction,
                                                                  kRental};
}  // namespace map_layers

// The five key texts of a site as the calling window gives them.
struct MapSiteKey {
    QString municipalityNo;  // 市区町村№
    QString municipality;    // 市区町村
    QString siteNumber;      // 標準宅地番号
    QString subNumber1;      // 標準宅地番号１
    QString subNumber2;      // 標準宅地番号２
};

// One row of the list: cells 1 to 67 (cell 0 unused).
struct MapPoint {
    static constexpr int kColumns = 67;
    std::array<QString, kColumns + 1> cells;
    QString& operator[](int col) { return cells.at(col); }
    const QString& operator[](int col) const { return cells.at(col); }
};

class MapPointList : public grid::SpreadGrid {
    Q_OBJECT
public:
    // Columns of a MapPoint (the others are listed in the header captions).
    enum Column : int {
        kColMark = 1,              // 表示: "1" marked (shown), "0" not
        kColLayer = 2,             // 区分: the layer name
        kColAdopted = 3,           // 採用: hidden, never written
        kColMunicipalityCode = 4,  // 市区町村ｺｰﾄﾞ
        kColNumber1 = 5,           // 番号１: 標準宅地番号
        kColNumber2 = 6,           // 番号２: 標準宅地番号１, empty for 0
        kColNumber3 = 7,           // 番号３: 標準宅地番号２, empty for 0
        kColPrefecture = 8,        // 県名
        kColMunicipality = 9,      // 市区町村名
        kColPlace = 10,            // 所在及び地番
        kColAddress = 11,          // 住居表示
        kColArea = 12,             // 地積 (case and public-land rows)
        kColLatitudeDms = 23,      // 緯度 as degree-minute-second text
        kColLongitudeDms = 24,     // 経度 likewise
        kColLatitude = 25,         // 緯度[値]: decimal degrees
        kColLongitude = 26,        // 経度[値]
        kColMemoA = 27,            // 今回標準価格A, currency text (27–30: A, B, C, D)
        kColRatioAB = 31,          // 率1 with "%", empty for 0
        kColRatioCD = 32,          // 率2 with "%", empty for 0
        kColOpinion = 33,          // 代表不動産鑑定士意見
        kColUse = 37,              // 用途区分 (37–59: the site's items "001" … "023")
        kColGeoAddress = 67,       // GEO住所
    };
    static constexpr int kColumnCount = MapPoint::kColumns;
    // Page size when the setting gives none.
    static constexpr int kDefaultPageSize = 30;
    // The text colour of a point without a position.
    static constexpr std::uint32_t kGreyText = 0x80000011u;

    explicit MapPointList(QWidget* parent = nullptr);
    ~MapPointList() override;

    // ---- cells ----

    // The text of the cell; "" for a cell outside the grid.
    QString GetCellText(int row, int col) const;
    // Sets the cell's text (a number as its decimal text); false outside the grid.
    bool SetCellText(int row, int col, const vb::Variant& value);
    // The fore or back colour of one cell, col -1 the whole row; false outside the grid.
    bool SetListCellForeColor(int row, int col, std::uint32_t color);
    bool SetListCellBackColor(int row, int col, std::uint32_t color);
    // Deletes the row (the rows below move up) and lowers the row count by one.
    bool DeleteGridRow(int row);
    MapPoint Point(int row) const;
    // The point key of the row: SiteNumberText of columns 5, 6 and 7.
    QString PointKey(int row) const;
    bool IsRowHidden(int row) const;
    void SetRowHiddenFlag(int row, bool hidden);

    // ---- values the window keeps with the list ----

    // The site-number text of the last site added; names the layer files.
    QString MainKey() const { return mainKey_; }
    void SetMainKey(const QString& key) { mainKey_ = key; }
    // Points on one page of the list (30 when the setting gives less than 1).
    int PageSize() const { return pageSize_; }
    void SetPageSize(int points);
    // The number of pages the last fill made (1 after a fill from kl_02).
    int PageCount() const { return pageCount_; }
    // The label-price choices read at the last layer-file build (6 and 10 at first).
    int ToriLabelPrice() const { return toriKakaku_; }
    int KoukiLabelPrice() const { return koukiKakaku_; }
    void SetLabelPrices(int tori, int kouki);

    // ---- filling ----

    // The sites of the calling window: the key fields of the loaded kl_02 for
    // "kl_02", the marked rows of the loaded kl_02_0 for "kl_02_0", none otherwise.
    static std::vector<MapSiteKey> CallerSites(const QString& callerName);
    // Empties the list and refills it from the caller's sites, then takes positions
    // saved in the data file's saved layer files. False after a failure was shown
    // (a title record without rows, a database error).
    bool FillPointList(const QString& callerName);
    bool FillPointList(const QString& callerName, const std::vector<MapSiteKey>& sites);
    // Adds or fills the given row (0 means row 1) with one site and sets MainKey.
    bool AddSitePoint(const MapSiteKey& site, int& row);
    // Appends the sites after the last row, hides the rows beyond the first page
    // and counts the pages.
    bool AddMarkedListSites(const std::vector<MapSiteKey>& sites);
    // Replaces the position of every row whose placemark the saved layer file of its
    // layer holds with the row's place text as description. Throws vb::Error for a
    // matching placemark without a usable coordinates text.
    void ReadSavedPositions();

    // ---- paging (list filled from kl_02_0) ----

    // Shows page p (from 1): the rows of the page left behind lose their mark and are
    // hidden, the page's rows are shown. The first row of the page; 0 when the page
    // lies beyond the list (nothing changes).
    int ShowListPage(int page, bool forward);

    // ---- writing back ----

    // The position of the row (0 or less: the active row) into its site record:
    // 緯度, 経度 and 確定フラグ 1. Only rows of 対象地; a missing file or site writes
    // nothing. False when the file did not open (already shown in the fatal-error
    // box); other database errors and a coordinate that is not a number reach the
    // caller as vb::Error.
    bool WriteSitePosition(int row);
    // The address into GEO住所 of the case in the data file's VQ_T01.MDB, when the
    // file exists and the case is found. Errors reach the caller.
    static void WriteCaseGeoAddress(const QString& caseNumber, std::int32_t caseNumber2, const QString& address);

    // ---- texts ----

    // The site number, and the sub-numbers present ("0" counts as absent):
    // "12", "12-3", "12-4", "12 3-4".
    static QString SiteNumberText(const QString& number, const QString& sub1, const QString& sub2);
    // "" for an empty or zero value; otherwise "###,###,###,##0円" (125000 → "125,000円").
    static QString fStringCurrencyFormat(const vb::Variant& value);
    // "" for an empty or zero value; otherwise the value by the pattern
    // (165.3 and "0.00㎡" → "165.30㎡").
    static QString fStringNumberFormat(const vb::Variant& value, const QString& pattern);
    // The value when its text reads as a number other than 0; "" otherwise.
    static vb::Variant NonZeroOrEmpty(const vb::Variant& value);

signals:
    // After every fill and page change: the number of pages.
    void PageCountChanged(int pages);

private:
    struct FillContext;
    bool addSite(FillContext& context, const MapSiteKey& site, int row);

    QString mainKey_;
    int pageSize_ = kDefaultPageSize;
    int pageCount_ = 1;
    int toriKakaku_ = 6;
    int koukiKakaku_ = 10;
};
