/*
 * Walks the point list, asks the geocoding service for the rows without coordinates, and writes
 * the answers into the row and the site record. Each row runs through a small loop that ends on a
 * position, on nothing found, or on used-up retries; afterwards hideWithoutPosition judges the row
 * by its cells. Messages for the user collect in Notes and are shown by Tell, either here or by
 * the caller who passed its own Notes. Redrawing is off during the walk and is switched on again
 * at each way out.
 */
#include "platform/outside_headers.h"

#include "map/point_geocoding.h"

#include "common/form_utilities.h"
#include "common/geocoding.h"
#include "common/lookup_helpers.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "common/value_conversion.h"
#include "map/MduMap.h"
#include "map/map_point_list.h"
#include "platform/ui/message.h"
#include "platform/vb/error.h"

#include <QCoreApplication>

#include <utility>

namespace {

double cellNumber(const QString& s) { return DAV_EVI::NullToNumber(vb::Variant(s)).numberValue(); }

bool hasPosition(const MapPointList& list, int row)
{
    // One non-zero coordinate is enough to leave the row unasked, while hideWithoutPosition wants
    // both. A row with 35.6 and 0 is therefore neither asked nor greyed.
    return cellNumber(list.GetCellText(row, MapPointList::kColLatitude)) != 0 ||
           cellNumber(list.GetCellText(row, MapPointList::kColLongitude)) != 0;
}

void selectRows(MapPointList& list, int first, int last)
{
    list.ClearSelection();
    list.SetBlockMode(false);
    list.SetCol(0);
    list.SetRow(first);
    list.SetCol2(list.MaxCols());
    list.SetRow2(last);
    // Acts on the block set just above, so it comes last. The block starts at column 0 and takes
    // in the row header.
    list.Action(grid::kActionSelectBlock);
}

// A row the service found nothing for.
void markNotFound(MapPointList& list, int row)
{
    // Only the degree-minute-second text changes. The decimal cells stay as they are, so
    // hideWithoutPosition still sees the row as having no position.
    list.SetCellText(row, MapPointList::kColLatitudeDms, vb::Variant(QStringLiteral("NOT DATA")));
    list.SetListCellForeColor(row, -1, MapPointList::kGreyText);
}

// A row left without a position is not shown and turns grey.
void hideWithoutPosition(MapPointList& list, int row)
{
    if (cellNumber(list.GetCellText(row, MapPointList::kColLatitude)) != 0 &&
        cellNumber(list.GetCellText(row, MapPointList::kColLongitude)) != 0)
        return;
    list.SetCellText(row, MapPointList::kColMark, vb::Variant(QStringLiteral("0")));
    list.SetListCellForeColor(row, -1, MapPointList::kGreyText);
}

// The address the service is asked for the row.
QString requestAddress(const MapPointList& list, int row)
{
    const QString prefecture = list.GetCellText(row, MapPointList::kColPrefecture);
    QString municipality = list.GetCellText(row, MapPointList::kColMunicipality);
    // For this layer the municipality name comes from the code table, looked up by the current
    // prefecture and the row's municipality code. The list's own text stays in use when the lookup
    // gives nothing.
    if (list.GetCellText(row, MapPointList::kColLayer) == map_layers::kTarget) {
        const QString inAddresses = DAV_EVI::LookupCodeItem(
            kelst::State().CurrentPrefectureCode, cellNumber(list.GetCellText(row, MapPointList::kColMunicipalityCode)),
            QStringLiteral("項目２"));
        if (!inAddresses.isEmpty()) municipality = inAddresses;
    }
    return MduMap::BuildAddressText(prefecture, municipality, list.GetCellText(row, MapPointList::kColAddress),
                                    list.GetCellText(row, MapPointList::kColPlace));
}

}  // namespace

void MapPointGeocoder::Notes::Tell()
{
    // Emptied before any box opens, so a second Tell, even one made while a box is up, does not
    // repeat the message.
    const Notes told = std::exchange(*this, Notes{});
    if (!told.serviceDown.isEmpty()) ZkGlobal::ShowFatalError(vb::err::DeviceUnavailable, told.serviceDown);
    if (told.noService)
        ui::MsgBox(QStringLiteral("緯度経度を取得するサービスのアドレスが設定されていません。") +
                       QStringLiteral("\r\n") +
                       QStringLiteral("%1 の [Geocode] Url を設定してください。").arg(kelst::kSystemSettingsFileName) +
                       QStringLiteral("\r\n\r\n") + QStringLiteral("緯度経度のない地点は地図に表示しません。"),
                   ui::vbExclamation | ui::vbOKOnly);
}

bool MapPointGeocoder::fAddressToLatLon(MapPointList& list, Notes* notesOut)
{
    list.SetReDraw(false);
    bool serviceDown = false;
    // Without a service (the setting is empty by default) nothing is asked: the
    // points without a position stay off the map, the rest is drawn, and the user is
    // told once why.
    const bool noService = MduMap::GeocodeServiceSetting().url.isEmpty();
    Notes own;
    // Everything below writes to one reference; the tests of notesOut at each exit decide whether
    // this run or the caller tells it.
    Notes& notes = notesOut ? *notesOut : own;
    try {
        for (int i = 1; i <= list.MaxRows(); ++i) {
            list.SetRow(i);
            if (list.IsRowHidden(i)) continue;
            selectRows(list, i, i);
            const QString p = list.GetCellText(i, MapPointList::kColPrefecture);
            const QString m = list.GetCellText(i, MapPointList::kColMunicipality);
            const QString r = list.GetCellText(i, MapPointList::kColAddress);
            const QString l = MduMap::CutAddressTail(list.GetCellText(i, MapPointList::kColPlace));
            const QString parcelAddress = l.isEmpty() ? QString() : p + m + l;
            // Serves only to see whether the row has any address; the text sent comes from
            // requestAddress. parcelAddress is empty without a lot location, and then there is no
            // second ask.
            const QString rowAddress = !r.isEmpty() ? p + m + r : !parcelAddress.isEmpty() ? parcelAddress : p + m;
            if (rowAddress.isEmpty()) continue;
            if (hasPosition(list, i)) continue;
            if (noService) {
                hideWithoutPosition(list, i);
                notes.noService = true;
                continue;
            }
            // Once the service has failed to answer, later rows are only judged, so a long list
            // does not wait through the retries row after row.
            if (serviceDown) {
                hideWithoutPosition(list, i);
                continue;
            }
            const QString address = requestAddress(list, i);

            // One count for the whole row, shared by missing answers, refusals and both addresses.
            // Three retries allow four failed asks; two missing answers and one refusal already
            // use up the three.
            int retries = 0;
            bool secondAsk = false;
            for (bool done = false; !done;) {
                const QString asked = secondAsk ? parcelAddress : address;
                QString lat, lon, status, error;
                if (!MduMap::GeocodeAddressQuietly(asked, lat, lon, status, error)) {
                    if (retries < kMaxRetries) {
                        ++retries;
                        // Asks again with the same address, since secondAsk is left as it is; a
                        // refusal further down goes back to the first address.
                        continue;
                    }
                    // No answer however often asked: the reason, told once at the end,
                    // and the rest of the list is not asked in this run.
                    notes.serviceDown = error;
                    serviceDown = true;
                    markNotFound(list, i);
                    done = true;
                } else if (status == u"OK") {
                    // An "OK" without coordinates writes nothing, and the row is greyed after the
                    // loop.
                    if (!lat.isEmpty() && !lon.isEmpty()) {
                        lat = MduMap::CheckedLatitudeText(lat);
                        lon = MduMap::CheckedLongitudeText(lon);
                        list.SetCellText(i, MapPointList::kColLatitudeDms, vb::Variant(MduMap::DegreesToDmsText(lat)));
                        list.SetCellText(i, MapPointList::kColLongitudeDms, vb::Variant(MduMap::DegreesToDmsText(lon)));
                        list.SetCellText(i, MapPointList::kColLatitude, vb::Variant(lat));
                        list.SetCellText(i, MapPointList::kColLongitude, vb::Variant(lon));
                        // A position outside Japan's box is no position: the record
                        // keeps what it holds rather than a confirmed 0, 0.
                        if (lat != u"0" && lon != u"0" && !list.WriteSitePosition(i)) {
                            list.SetReDraw(true);
                            if (!notesOut) own.Tell();
                            return false;
                        }
                    }
                    MduMap::PauseWithEvents(100);
                    done = true;
                } else if (status == u"ZERO_RESULTS") {
                    // Turning to the lot location does not count as a retry.
                    if (!secondAsk && !parcelAddress.isEmpty()) {
                        secondAsk = true;
                    } else {
                        markNotFound(list, i);
                        MduMap::PauseWithEvents(100);
                        done = true;
                    }
                } else {
                    if (status == u"OVER_QUERY_LIMIT")
                        for (int k = 0; k < 31; ++k) MduMap::PauseWithEvents(200);
                    else QCoreApplication::processEvents();
                    if (retries < kMaxRetries) {
                        ++retries;
                        secondAsk = false;
                    } else {
                        markNotFound(list, i);
                        done = true;
                    }
                }
            }
            // Judged once the row is done, so that a point found on the second ask
            // does not stay grey from the first.
            hideWithoutPosition(list, i);
        }
        // The walk left the last handled row selected; this selects the whole list instead.
        if (list.MaxRows() > 0) selectRows(list, 1, list.MaxRows());
        list.SetReDraw(true);
        if (!notesOut) own.Tell();
        return true;
    } catch (const vb::Error& e) {
        // Redrawing is back on before the box opens, so the list can paint behind it.
        list.SetReDraw(true);
        ZkGlobal::ShowFatalError(e);
    } catch (const std::exception& e) {
        list.SetReDraw(true);
        // Other exceptions carry no error number of this kind, so they are shown under a fixed one
        // with their own text.
        ZkGlobal::ShowFatalError(vb::err::InvalidProcedureCall, QString::fromUtf8(e.what()));
    }
    // Reached only after an error: what was gathered up to then is still told, after the error
    // box.
    if (!notesOut) own.Tell();
    return false;
}
