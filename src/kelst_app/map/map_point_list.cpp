/*
 * Fills a spreadsheet grid with map points read from Access databases and writes corrected
 * positions back. A fill starts in FillPointList, which clears the grid and passes each site key
 * to addSite; that looks the site up in its municipality's site and memo-price files and stores a
 * whole row at once. A FillContext lives for one such pass and keeps those files open, so that
 * many sites of one municipality share them. addSite also sets the main key, and
 * ReadSavedPositions builds its file names from that key, so it has to run after the sites are
 * added. Paging only hides and shows rows; the write-back methods open their own databases and
 * find records from cell texts or from the caller's arguments.
 */
#include "platform/outside_headers.h"

#include "map/map_point_list.h"

#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/database_scope.h"
#include "common/form_utilities.h"
#include "common/municipality_files.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/value_conversion.h"
#include "data/table_names.h"
#include "map/MduMap.h"
#include "map/kml_layer.h"
#include "platform/fs/path.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "platform/vb/error.h"
#include "sites/kl_02.h"
#include "sites/kl_02_0.h"
#include "sites/site_record_io.h"

#include <cmath>
#include <map>
#include <optional>

namespace {

constexpr kelst::StoredName kMainTable = schema::kMainTable;
// Index that the Seek calls here run on. The parts of a key must come in this index's field order,
// as addSite and WriteSitePosition build them.
constexpr kelst::StoredName kPrimary = u"IDX1";

// The header captions of the 67 columns, in order.
const char16_t* const kCaptions[MapPoint::kColumns] = {
    u"表示",      u"区分",     u"採用",         u"市区町村ｺｰﾄﾞ", u"番号１",
    u"番号２",    u"番号３",   u"県名",         u"市区町村名",   u"所在及び地番",
    u"住居表示",  u"地積",     u"取引時点",     u"取引価格",     u"更地補正後価格",
    u"事情補正",  u"時点補正", u"建付減価補正", u"標準化補正",   u"標準価格",
    u"地域格差",  u"査定価格", u"緯度",         u"経度",         u"緯度[値]",
    u"経度[値]",  u"比準価格", u"収益価格",     u"積算価格",     u"規準価格",
    u"比準価格",  u"メモ標準", u"個性率",       u"鑑定価格",     u"メモ鑑定",
    u"総額",      u"001",      u"002",          u"003",          u"004",
    u"005",       u"006",      u"007",          u"008",          u"009",
    u"010",       u"011",      u"012",          u"013",          u"014",
    u"015",       u"016",      u"017",          u"018",          u"019",
    u"020",       u"021",      u"022",          u"023",          u"024",
    u"025",       u"026",      u"027",          u"028",          u"事例番号",
    u"事例番号2", u"GEO住所",
};

// The columns the list shows, with their widths in characters; the others stay hidden.
const std::pair<int, double> kShownColumns[] = {
    {1, 4}, {2, 7}, {5, 8}, {6, 5}, {7, 5}, {9, 10}, {10, 22}, {11, 22}, {23, 14}, {24, 15}, {25, 12}, {26, 12},
};

// Null is tested first so that it becomes an empty text and never reaches toText.
QString shownText(const vb::Variant& v) { return v.isNull() ? QString() : v.toText(); }

// Text fields as stored (Null as "").
QString fieldText(const vb::Variant& v) { return shownText(DAV_EVI::NullToEmpty(v)); }
// Number fields through a pattern ("" for Null or 0).
QString fieldNumber(const vb::Variant& v, const QString& pattern)
{
    // The zero test sits in fStringNumberFormat, so a missing measurement shows as an empty cell
    // and not as "0.0ｍ".
    return MapPointList::fStringNumberFormat(DAV_EVI::NullToNumber(v), pattern);
}
// Turns a key text into the number that the index compares; used for the municipality number and
// both sub-numbers, while the site number itself stays text.
double number(const QString& s) { return DAV_EVI::NullToNumber(vb::Variant(s)).numberValue(); }

// The fields a point takes from its site record, and from its memo prices.
enum SiteField {
    // The enumerators are positions in kSiteFields: KeyedRows::value takes one and finds the
    // column through it. An entry inserted, removed or moved here needs the same change at the
    // same place in that array, or cells silently receive another field's value.
    kNumber,
    kSub1,
    kSub2,
    kPlace,
    kUse,
    kAddress,
    kLatitude,
    kLongitude,
    kOwner,
    kArea,
    kNeighbourhood,
    kRoadDirection,
    kRoadWidth,
    kRoadPaving,
    kRoadKind,
    kRoute,
    kStation,
    kStationMetres,
    kStationDirectMetres,
    kBusStop,
    kBusStopMetres,
    kBusStopDirectMetres,
    kShape,
    kShapeRatio1,
    kShapeRatio2,
    kFrontage,
    kDepth,
    kFacing,
};
// Same order as SiteField, one name for each enumerator. KeyedRows also hands this list to
// SetSeekFields, so a field must be listed here before value() can return it.
const char16_t* const kSiteFields[] = {
    u"標準宅地番号",
    u"標準宅地番号１",
    u"標準宅地番号２",
    u"所在地番",
    u"用途区分",
    u"住居表示",
    u"緯度",
    u"経度",
    u"所有者名",
    u"地積",
    u"近隣地域",
    u"道路方位",
    u"道路幅員",
    u"道路舗装",
    u"道路種別",
    u"路線名",
    u"最寄駅",
    u"最寄駅ｍ",
    u"最寄駅直線距離ｍ",
    u"最寄バス停",
    u"最寄バス停ｍ",
    u"最寄バス停直線距離ｍ",
    u"対象形状",
    u"対象形状比１",
    u"対象形状比２",
    u"対象間口",
    u"対象奥行",
    u"対象接面関係",
};
// Positions in kMemoFields, in the same order. The four prices must stay consecutive and in the
// order A to D, because addSite reaches them as kPriceA + i.
enum MemoField { kPriceA, kPriceB, kPriceC, kPriceD, kRatio1, kRatio2, kOpinion };
const char16_t* const kMemoFields[] = {
    u"今回標準価格A", u"前回標準価格B", u"今回鑑定価格C", u"前回鑑定価格D", u"率1", u"率2", u"代表不動産鑑定士意見",
};

}  // namespace

// What one fill keeps open: the prefecture name of the title record and the site and
// memo-price files of the municipalities met so far, each opened once.
struct MapPointList::FillContext {
    // A table of a fill's file, opened once on its primary index for every site the fill
    // looks up: each seek reads only the listed fields of the record it finds.
    // (A member class: the context is known to other files by its header, and a part of
    // it from the file's anonymous namespace would not be.)
    class KeyedRows {
    public:
        // Taking the array by reference lets the compiler deduce its length, so the field list can
        // grow without a separate count.
        template <size_t N>
        KeyedRows(jet::Database& db, const char16_t* const (&names)[N])
            : rows_(db.OpenRecordset(kMainTable, jet::dbOpenTable))
        {
            // The names are resolved to column indexes once, here, so that reading a value for
            // each site costs no lookup by name. The push order makes fields_[i] the column of
            // names[i], which value() relies on.
            QStringList list;
            for (const char16_t* name : names) list << QString::fromUtf16(name);
            rows_->SetIndex(kPrimary);
            rows_->SetSeekFields(list);
            for (const QString& name : list) fields_.push_back(rows_->FieldIndex(name));
        }
        // Whether the table holds the keys; its fields are then read with value().
        bool Find(const std::vector<vb::Variant>& key)
        {
            // Seek moves to the record whose index fields equal the whole key. After a miss there
            // is no current record, so value() may be called only when this returned true.
            rows_->Seek(QStringLiteral("="), key);
            return !rows_->NoMatch();
        }
        // The argument is a SiteField or MemoField position, not a recordset column; fields_
        // translates it. There is no range check.
        vb::Variant value(int field) const { return rows_->Value(fields_[size_t(field)]); }

    private:
        jet::RecordsetPtr rows_;
        std::vector<int> fields_;
    };

    // Set only after a title record was found, so the title file is read once for a whole list of
    // sites and the prefecture name is reused for each row.
    bool titleRead = false;
    QString prefecture;
    struct Files {
        jet::DatabasePtr sites, memos;
        // Set before the first attempt to open. A null database with its flag set therefore means
        // the file does not exist, and later sites of that municipality skip the check.
        bool sitesTried = false, memosTried = false;
        // Their main tables, opened with the first site that needs them.
        std::unique_ptr<KeyedRows> siteRows, memoRows;
    };
    // Keyed by municipality number. Map entries do not move when others are added, so a reference
    // to one stays valid for the rest of the fill.
    std::map<double, Files> files;
    ~FillContext()
    {
        // The recordsets are released before the databases they were opened from; closing a
        // database first would leave its recordset pointing into something already closed.
        for (auto& [no, f] : files) {
            f.memoRows.reset();
            f.siteRows.reset();
            DAV_EVI::CloseDatabase(f.memos);
            DAV_EVI::CloseDatabase(f.sites);
        }
    }
};

MapPointList::MapPointList(QWidget* parent) : grid::SpreadGrid(parent)
{
    setObjectName(QStringLiteral("SpdList"));
    SetMaxCols(kColumnCount);
    SetMaxRows(0);
    // Row 0 is the header and kCaptions counts from 0, so column c takes caption c - 1. Row -1
    // addresses the whole column. Every column starts hidden and locked, and the code after the
    // loop lifts that for single columns; run in the other order, this loop would undo it.
    for (int c = 1; c <= kColumnCount; ++c) {
        SetText(c, 0, vb::Variant(QString::fromUtf16(kCaptions[c - 1])));
        SetCol(c);
        SetRow(-1);
        SetColHidden(true);
        SetLock(true);
    }
    for (const auto& [col, width] : kShownColumns) {
        SetCol(col);
        SetRow(-1);
        SetColHidden(false);
        SetColWidth(col, width);
    }
    // The mark column becomes a check box and is the one column left unlocked, so the user can
    // tick points but not edit their data.
    SetCol(kColMark);
    SetRow(-1);
    SetCellType(grid::kTypeCheck);
    SetTypeCenter(true);
    SetLock(false);
    SetOperationMode(grid::kModeRowHighlight);
}

MapPointList::~MapPointList() = default;

// ---------------------------------------------------------------- cells

QString MapPointList::GetCellText(int row, int col) const
{
    // A failed read ends as an empty text, so callers cannot tell a cell outside the grid from an
    // empty one.
    vb::Variant v;
    if (!GetText(col, row, v)) return QString();
    return shownText(v);
}

bool MapPointList::SetCellText(int row, int col, const vb::Variant& value)
{
    // Row 0 and column 0 pass this test, so header cells can be written as well. Null is stored as
    // an empty text.
    if (row < 0 || col < 0 || row > MaxRows() || col > MaxCols()) return false;
    return SetText(col, row, value.isNull() ? vb::Variant(QString()) : value);
}

bool MapPointList::SetListCellForeColor(int row, int col, std::uint32_t color)
{
    // Column -1 stands for the whole row and is let through, while column 0 and the header row are
    // refused. With a row count of 10, row 10 is accepted and row 11 answers false.
    if (row < 1 || row > MaxRows() || col < -1 || col == 0 || col > MaxCols()) return false;
    // Block mode is switched off so that the colour goes to the cell chosen by Col and Row and not
    // to a block set earlier.
    SetBlockMode(false);
    SetCol(col);
    SetRow(row);
    SetForeColor(color);
    return true;
}

bool MapPointList::SetListCellBackColor(int row, int col, std::uint32_t color)
{
    if (row < 1 || row > MaxRows() || col < -1 || col == 0 || col > MaxCols()) return false;
    SetBlockMode(false);
    SetCol(col);
    SetRow(row);
    SetBackColor(color);
    return true;
}

bool MapPointList::DeleteGridRow(int row)
{
    if (row < 1 || row > MaxRows()) return false;
    SetBlockMode(false);
    SetCol(-1);
    SetRow(row);
    Action(grid::kActionDeleteRow);
    // The delete action moves the rows up but does not lower the row count, so it is lowered here.
    // Row numbers a caller holds for later rows are one too high afterwards; delete from the
    // bottom up when removing several.
    SetMaxRows(MaxRows() - 1);
    return true;
}

MapPoint MapPointList::Point(int row) const
{
    MapPoint p;
    // Reads through GetCellText, so a row outside the grid gives a point with 67 empty texts and
    // no error.
    for (int c = 1; c <= kColumnCount; ++c) p[c] = GetCellText(row, c);
    return p;
}

QString MapPointList::PointKey(int row) const
{
    return SiteNumberText(GetCellText(row, kColNumber1), GetCellText(row, kColNumber2), GetCellText(row, kColNumber3));
}

bool MapPointList::IsRowHidden(int row) const
{
    if (row < 1 || row > MaxRows()) return false;
    // RowHidden answers for the grid's current row, so asking about another row means moving
    // there. The cast permits that in a const method, and the old column and row are put back so
    // that the caller sees no change.
    auto* self = const_cast<MapPointList*>(this);
    const int col = Col(), r = Row();
    self->SetCol(1);
    self->SetRow(row);
    const bool hidden = RowHidden();
    self->SetCol(col);
    self->SetRow(r);
    return hidden;
}

void MapPointList::SetRowHiddenFlag(int row, bool hidden)
{
    if (row < 1 || row > MaxRows()) return;
    SetBlockMode(false);
    SetCol(1);
    SetRow(row);
    SetRowHidden(hidden);
}

// Applies to the next fill: rows already hidden or shown and the page count stay as they are until
// then.
void MapPointList::SetPageSize(int points) { pageSize_ = points < 1 ? kDefaultPageSize : points; }

void MapPointList::SetLabelPrices(int tori, int kouki)
{
    toriKakaku_ = tori;
    koukiKakaku_ = kouki;
}

// ---------------------------------------------------------------- filling

std::vector<MapSiteKey> MapPointList::CallerSites(const QString& callerName)
{
    // Numbers become their plain decimal text, so a sub-number 0 arrives as "0", the form
    // SiteNumberText treats as absent.
    auto asText = [](double v) { return vb::CStr(vb::Variant(v)); };
    auto fromKey = [&](const kelst::SiteKey& k) {
        return MapSiteKey{asText(k.MunicipalityNo), k.Municipality, k.SiteNumber, asText(k.SiteNumber1),
                          asText(k.SiteNumber2)};
    };
    std::vector<MapSiteKey> sites;
    if (callerName == u"kl_02") {
        // Loaded() gives null when the window is not open; the result is then empty, and the fill
        // ends as an empty list without an error.
        if (const kl_02* w = kl_02::Loaded()) sites.push_back(fromKey(w->KeyFields()));
    } else if (callerName == u"kl_02_0") {
        if (const kl_02_0* w = kl_02_0::Loaded())
            for (const kelst::SiteKey& k : w->MarkedSites()) sites.push_back(fromKey(k));
    }
    return sites;
}

bool MapPointList::FillPointList(const QString& callerName)
{
    return FillPointList(callerName, CallerSites(callerName));
}

bool MapPointList::FillPointList(const QString& callerName, const std::vector<MapSiteKey>& sites)
{
    // Emptying the list and announcing one page come before anything that can fail, so a failed
    // fill does not leave the old rows or page count behind. Any other caller name ends with an
    // empty list and true.
    SetMaxRows(0);
    pageCount_ = 1;
    emit PageCountChanged(pageCount_);
    try {
        auto hideAdopted = [this] {
            SetCol(kColAdopted);
            SetRow(-1);
            SetColHidden(true);
        };
        if (callerName == u"kl_02_0") {
            hideAdopted();
            if (!AddMarkedListSites(sites)) return false;
        } else if (callerName == u"kl_02") {
            hideAdopted();
            if (!sites.empty()) {
                int row = 0;
                if (!AddSitePoint(sites.front(), row)) return false;
            }
        }
        // Must follow the adding of sites, because the saved file's path contains the main key
        // that addSite sets. It is inside the try block since reading a saved layer can throw.
        ReadSavedPositions();
        return true;
    } catch (const vb::Error& e) {
        ZkGlobal::ShowFatalError(e);
        return false;
    }
}

bool MapPointList::AddSitePoint(const MapSiteKey& site, int& row)
{
    // The row is a reference, so a caller that passed 0 finds 1 in it afterwards. Nothing is
    // hidden or counted here; paging belongs to AddMarkedListSites.
    if (row <= 0) row = 1;
    FillContext context;
    try {
        return addSite(context, site, row);
    } catch (const vb::Error& e) {
        ZkGlobal::ShowFatalError(e);
        return false;
    }
}

bool MapPointList::AddMarkedListSites(const std::vector<MapSiteKey>& sites)
{
    // New rows start below the existing ones, and next always names the row to be filled. After
    // the loop the new rows are first to next - 1.
    const int first = MaxRows() + 1;
    int next = first;
    FillContext context;
    try {
        // Redrawing is off while rows are added, to avoid repainting for each one. Each way out,
        // including the catch block, must switch it on again or the grid stays frozen.
        SetReDraw(false);
        for (const MapSiteKey& site : sites) {
            if (!addSite(context, site, next)) {
                SetReDraw(true);
                return false;
            }
            ++next;
        }
    } catch (const vb::Error& e) {
        SetReDraw(true);
        ZkGlobal::ShowFatalError(e);
        return false;
    }
    // Only rows added by this call are touched, and of those only the ones past the first page.
    // With a page size of 30 and 45 new rows in an empty list, rows 31 to 45 are hidden.
    for (int r = std::max(first, pageSize_ + 1); r < next; ++r) SetRowHiddenFlag(r, true);
    SetReDraw(true);
    const int added = next - first;
    // Rounds up: 31 sites with a page size of 30 give (31 + 29) / 30 = 2 pages. The first case
    // makes an empty list count as one page, not none.
    pageCount_ = added <= pageSize_ ? 1 : (added + pageSize_ - 1) / pageSize_;
    emit PageCountChanged(pageCount_);
    return true;
}

bool MapPointList::addSite(FillContext& context, const MapSiteKey& site, int row)
{
    // A row added here starts empty; a row already there keeps the cells not set below.
    const bool added = row > MaxRows();
    // Sets the row count to exactly this row, so the method suits the last row or the one after
    // it; a smaller number would cut off the rows below.
    SetMaxRows(row);
    if (!context.titleRead) {
        const QString folder = ZkGlobal::AddTrailingBackslash(kelst::CurrentDataFileFolder());
        bool hasRecord = false;
        {
            // The inner block closes the title file before the message box below waits for the
            // user.
            dbscope::ScopedDatabase title;
            if (!title.Open(folder + kelst::kTitleFileName)) return false;
            auto rs = title->OpenRecordset(kMainTable, jet::dbOpenTable);
            hasRecord = !rs->IsEOF();
            if (hasRecord) context.prefecture = shownText(DAV_EVI::NullToEmpty(rs->Value(QStringLiteral("県コード"))));
        }
        if (!hasRecord) {
            ui::MsgBox(QStringLiteral("表題が存在しません！"), ui::vbExclamation | ui::vbOKOnly);
            return false;
        }
        context.titleRead = true;
    }

    MapPoint p = added ? MapPoint() : Point(row);
    p[kColMunicipalityCode] = site.municipalityNo;
    p[kColMark] = QStringLiteral("1");
    p[kColLayer] = map_layers::kTarget;
    p[kColPrefecture] = context.prefecture;
    p[kColMunicipality] = site.municipality;
    // Overwritten by each site, so after a list the last site's number remains. It is set from the
    // caller's key, whether or not a record is found later.
    mainKey_ = SiteNumberText(site.siteNumber, site.subNumber1, site.subNumber2);

    const double municipalityNo = number(site.municipalityNo);
    FillContext::Files& files = context.files[municipalityNo];
    if (!files.sitesTried) {
        files.sitesTried = true;
        // FileExists and OpenDatabase answer -1 for yes, as Visual Basic's True. A file that does
        // not exist is no error: the row then keeps only the texts set above. A file that exists
        // but cannot be opened ends the fill.
        const QString path = sites::SiteRecordPath(municipalityNo);
        if (ZkGlobal::FileExists(path) == -1 && DAV_EVI::OpenDatabase(files.sites, path) != -1) return false;
    }
    if (files.sites) {
        // Municipality number, municipality name, site number and the two sub-numbers, in index
        // order. The same key serves the site table and the memo table.
        const std::vector<vb::Variant> key = {vb::Variant(municipalityNo), vb::Variant(site.municipality),
                                              vb::Variant(site.siteNumber), vb::Variant(number(site.subNumber1)),
                                              vb::Variant(number(site.subNumber2))};
        if (!files.siteRows) files.siteRows = std::make_unique<FillContext::KeyedRows>(*files.sites, kSiteFields);
        FillContext::KeyedRows& r = *files.siteRows;
        if (r.Find(key)) {
            p[kColNumber1] = fieldText(r.value(kNumber));
            // A sub-number 0 is stored as an empty cell, so the grid shows no meaningless zeros
            // and PointKey leaves that part out.
            p[kColNumber2] = shownText(NonZeroOrEmpty(r.value(kSub1)));
            p[kColNumber3] = shownText(NonZeroOrEmpty(r.value(kSub2)));
            p[kColPlace] = fieldText(r.value(kPlace));
            p[37] = fieldText(r.value(kUse));
            p[38] = p[kColPlace];
            p[kColAddress] = fieldText(r.value(kAddress));
            p[39] = p[kColAddress];
            p[kColLatitude] = fieldText(r.value(kLatitude));
            // The decimal text is set first because the degree-minute-second text is derived from
            // it; both columns must change together, as they do in ReadSavedPositions.
            p[kColLatitudeDms] = MduMap::DegreesToDmsText(p[kColLatitude]);
            p[kColLongitude] = fieldText(r.value(kLongitude));
            p[kColLongitudeDms] = MduMap::DegreesToDmsText(p[kColLongitude]);
            const QString metres = QStringLiteral("0.0ｍ");
            p[40] = fieldText(r.value(kOwner));
            p[41] = fieldNumber(r.value(kArea), QStringLiteral("0.00㎡"));
            p[42] = fieldText(r.value(kNeighbourhood));
            p[43] = fieldText(r.value(kRoadDirection));
            p[44] = fieldNumber(r.value(kRoadWidth), metres);
            p[45] = fieldText(r.value(kRoadPaving));
            p[46] = fieldText(r.value(kRoadKind));
            p[47] = fieldText(r.value(kRoute));
            p[48] = fieldText(r.value(kStation));
            p[49] = fieldNumber(r.value(kStationMetres), metres);
            p[50] = fieldNumber(r.value(kStationDirectMetres), metres);
            p[51] = fieldText(r.value(kBusStop));
            p[52] = fieldNumber(r.value(kBusStopMetres), metres);
            p[53] = fieldNumber(r.value(kBusStopDirectMetres), metres);
            p[54] = fieldText(r.value(kShape));
            // Each half is formatted separately and joined by the wide colon: ratios 1 and 1.5
            // give "1.0：1.5".
            p[55] = fieldNumber(r.value(kShapeRatio1), QStringLiteral("0.0")) + u'：' +
                    fieldNumber(r.value(kShapeRatio2), QStringLiteral("0.0"));
            p[57] = fieldNumber(r.value(kFrontage), metres);
            p[58] = fieldNumber(r.value(kDepth), metres);
            p[59] = fieldText(r.value(kFacing));
        }

        if (!files.memosTried) {
            files.memosTried = true;
            const QString path =
                kelst::MunicipalityFilePath(kelst::CurrentDataFileFolder(), municipalityNo, kelst::MemoPriceFile);
            if (ZkGlobal::FileExists(path) == -1 && DAV_EVI::OpenDatabase(files.memos, path) != -1) return false;
        }
        if (files.memos) {
            if (!files.memoRows) files.memoRows = std::make_unique<FillContext::KeyedRows>(*files.memos, kMemoFields);
            FillContext::KeyedRows& m = *files.memoRows;
            if (m.Find(key)) {
                // Columns 27 to 30 take prices A to D in step: i = 2 reads kPriceC and writes
                // column 29.
                for (int i = 0; i < 4; ++i)
                    p[kColMemoA + i] = fStringCurrencyFormat(DAV_EVI::NullToEmpty(m.value(kPriceA + i)));
                auto rate = [&](int field) {
                    // A rate of 3.5 becomes "3.5%"; Null and 0 both leave the cell empty.
                    const double v = DAV_EVI::NullToNumber(m.value(field)).numberValue();
                    return v != 0 ? vb::CStr(vb::Variant(v)) + u'%' : QString();
                };
                p[kColRatioAB] = rate(kRatio1);
                p[kColRatioCD] = rate(kRatio2);
                p[kColOpinion] = shownText(DAV_EVI::NullToEmpty(m.value(kOpinion)));
            }
        }
    }
    QStringList cells;
    cells.reserve(kColumnCount);
    // The list counts from 0 and the point from 1, so column c lands at position c - 1. Starting
    // at cell 0 would shift the whole row by one column.
    for (int c = 1; c <= kColumnCount; ++c) cells << p[c];
    SetRowTexts(row, cells);
    return true;
}

void MapPointList::ReadSavedPositions()
{
    // Every row of a layer names the same saved file (by the main key): each layer's
    // file is looked for and read once.
    std::map<QString, std::optional<KmlLayerFile::SavedLayer>> layers;
    for (int r = 1; r <= MaxRows(); ++r) {
        const QString layer = GetCellText(r, kColLayer);
        auto it = layers.find(layer);
        if (it == layers.end()) {
            const QString path = KmlLayerFile::LayerFilePath(KmlLayerFile::SaveFolderText(), mainKey_, layer);
            std::optional<KmlLayerFile::SavedLayer> saved;
            if (ZkGlobal::FileExists(path) == -1) saved = KmlLayerFile::SavedLayer::Load(path);
            // A layer without a saved file is stored as an empty optional, so its absence is also
            // remembered and the disk is not asked again for each row.
            it = layers.emplace(layer, std::move(saved)).first;
        }
        if (!it->second) continue;
        // A match needs both the site number text and the place text. Without one the row keeps
        // the position from its site record.
        const KmlLayerFile::SavedPosition pos = it->second->Find(PointKey(r), GetCellText(r, kColPlace));
        if (!pos.found) continue;
        SetCellText(r, kColLatitudeDms, vb::Variant(MduMap::DegreesToDmsText(pos.latitude)));
        SetCellText(r, kColLongitudeDms, vb::Variant(MduMap::DegreesToDmsText(pos.longitude)));
        SetCellText(r, kColLatitude, vb::Variant(pos.latitude));
        SetCellText(r, kColLongitude, vb::Variant(pos.longitude));
    }
}

// ---------------------------------------------------------------- paging

int MapPointList::ShowListPage(int page, bool forward)
{
    const int n = pageSize_;
    // With 30 points to a page, page 2 starts at (2 - 1) * 30 + 1 = row 31. The check comes before
    // any change, so a page beyond the list leaves the grid untouched.
    const int first = (page - 1) * n + 1;
    if (page < 1 || first > MaxRows()) return 0;
    SetReDraw(false);
    auto leave = [this](int from, int to) {
        for (int r = std::max(1, from); r <= std::min(to, MaxRows()); ++r) {
            SetCellText(r, kColMark, vb::Variant(QStringLiteral("0")));
            SetRowHiddenFlag(r, true);
        }
    };
    // Only the neighbouring page is hidden: going forward to page 2 clears rows 1 to 30, going
    // back to page 1 clears rows 31 to 60. Callers must therefore move one page at a time and pass
    // the true direction; after a jump from page 1 to 3, page 1 would still be showing.
    if (forward) leave(first - n, first - 1);
    else leave(first + n, first + 2 * n - 1);
    for (int r = first; r <= std::min(first + n - 1, MaxRows()); ++r) SetRowHiddenFlag(r, false);
    SetReDraw(true);
    return first;
}

// ---------------------------------------------------------------- writing back

bool MapPointList::WriteSitePosition(int row)
{
    // True here means that nothing went wrong, not that something was written: a row outside the
    // list, another layer or a file that does not exist also answer true.
    if (row < 1) row = ActiveRow();
    if (row < 1 || row > MaxRows()) return true;
    if (GetCellText(row, kColLayer) != map_layers::kTarget) return true;
    const double municipalityNo = number(GetCellText(row, kColMunicipalityCode));
    const QString path = sites::SiteRecordPath(municipalityNo);
    if (ZkGlobal::FileExists(path) != -1) return true;
    // Both coordinates are converted before the database is opened, so a text that is not a number
    // throws before any record is touched.
    const vb::Variant latitude(vb::CDbl(vb::Variant(GetCellText(row, kColLatitude))));
    const vb::Variant longitude(vb::CDbl(vb::Variant(GetCellText(row, kColLongitude))));
    dbscope::ScopedDatabase db;
    if (!db.Open(path)) return false;
    auto rs = db->OpenRecordset(kMainTable, jet::dbOpenTable);
    rs->SetIndex(kPrimary);
    // The key is rebuilt from the cells in the same order and types as in addSite. Changing the
    // content of columns 4 to 7 or 9 changes which record is found.
    rs->Seek(QStringLiteral("="),
             {vb::Variant(municipalityNo), vb::Variant(GetCellText(row, kColMunicipality)),
              vb::Variant(GetCellText(row, kColNumber1)), vb::Variant(number(GetCellText(row, kColNumber2))),
              vb::Variant(number(GetCellText(row, kColNumber3)))});
    if (!rs->NoMatch()) {
        rs->Edit();
        rs->SetValue(QStringLiteral("確定フラグ"), vb::Variant(1));
        rs->SetValue(QStringLiteral("緯度"), latitude);
        rs->SetValue(QStringLiteral("経度"), longitude);
        // Edit and Update enclose the assignments; without Update the new values would be dropped.
        // The flag and both coordinates are thus saved together.
        rs->Update();
    }
    return true;
}

void MapPointList::WriteCaseGeoAddress(const QString& caseNumber, std::int32_t caseNumber2, const QString& address)
{
    const QString path = ZkGlobal::AddTrailingBackslash(kelst::CurrentDataFileFolder()) + QStringLiteral("VQ_T01.MDB");
    if (ZkGlobal::FileExists(path) != -1) return;
    dbscope::ScopedDatabase db;
    if (!db.Open(path)) return;
    auto rs = db->OpenRecordset(QStringLiteral("取引宅地１"), jet::dbOpenTable);
    rs->SetIndex(kPrimary);
    // A blank case number with second number 0 identifies no case, and an empty address is not
    // written, so an address already stored is never erased from here.
    if ((!vb::Trim(caseNumber).isEmpty() || caseNumber2 != 0) && !address.isEmpty()) {
        rs->Seek(QStringLiteral("="), {vb::Variant(caseNumber), vb::Variant(caseNumber2)});
        if (!rs->NoMatch()) {
            rs->Edit();
            rs->SetValue(QStringLiteral("GEO住所"), vb::Variant(address));
            rs->Update();
        }
    }
}

// ---------------------------------------------------------------- texts

QString MapPointList::SiteNumberText(const QString& number, const QString& sub1, const QString& sub2)
{
    // Only the exact text "0" counts as absent. For "12", "0", "4" the first part drops out and
    // the result is "12-4"; with "3" and "4" both parts stay and a space separates them from the
    // number.
    const QString a = sub1 == u"0" ? QString() : sub1;
    const QString b = sub2 == u"0" ? QString() : sub2;
    if (!a.isEmpty() && !b.isEmpty()) return number + u' ' + a + u'-' + b;
    if (!a.isEmpty()) return number + u'-' + a;
    if (!b.isEmpty()) return number + u'-' + b;
    return number;
}

namespace {
bool emptyOrZero(const vb::Variant& v)
{
    // Null and empty values are sorted out before anything reads them as number or text. For texts
    // only "" and "0" count, so a text such as "0.0" goes on to the formatter.
    if (v.isNull() || v.isEmpty()) return true;
    if (v.isNumber()) return v.numberValue() == 0;
    const QString t = v.toText();
    return t.isEmpty() || t == u"0";
}
}  // namespace

QString MapPointList::fStringCurrencyFormat(const vb::Variant& value)
{
    if (emptyOrZero(value)) return QString();
    return vb::Format(value, u"###,###,###,##0円");
}

QString MapPointList::fStringNumberFormat(const vb::Variant& value, const QString& pattern)
{
    if (emptyOrZero(value)) return QString();
    return vb::Format(value, pattern);
}

vb::Variant MapPointList::NonZeroOrEmpty(const vb::Variant& value)
{
    try {
        // Returns the value as it came, not the converted number, so its type is kept. A text that
        // cannot be converted raises an error, which is swallowed here and ends as an empty text
        // like zero does.
        if (DAV_EVI::NullToNumber(value).numberValue() != 0) return value;
    } catch (...) {
    }
    return vb::Variant(QString());
}
