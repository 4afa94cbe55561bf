/*
 * Turns the program's map operations into calls of named functions on the map page, each with a
 * JSON array of arguments. The wrappers pass through run, which shows a fatal-error box and
 * returns false if there is no page or the page refuses the call. A page may also accept a call
 * and refuse it later; ReportPageFailures collects those refusals through Settle. The file also
 * encodes URI text, reads the tile settings and holds the list of point layers.
 */
#include "platform/outside_headers.h"

#include "map/map_page.h"

#include "common/app_folder.h"
#include "common/form_utilities.h"
#include "common/paths.h"
#include "common/settings_files.h"
#include "map/MduMap.h"
#include "platform/vb/conversion.h"

#include <QByteArray>

#include <cmath>

namespace MduMap {

namespace {

// "Object required": there is no page to run the call in.
constexpr long kNoPage = 91;
// "Object doesn't support this property or method": the page refused the call.
constexpr long kPageRefused = 438;

// The common path of the wrappers below. Call fills error with a reason; if it leaves the text
// empty, the box shows the function name instead, so the message is not blank.
bool run(MapPage* page, const QString& function, const QJsonArray& arguments)
{
    if (!page) {
        ZkGlobal::ShowFatalError(kNoPage, QStringLiteral("地図ページが読み込まれていません。(%1)").arg(function));
        return false;
    }
    QString error;
    if (page->Call(function, arguments, &error)) return true;
    ZkGlobal::ShowFatalError(kPageRefused, error.isEmpty() ? function : error);
    return false;
}

// A font size is held with four decimals, as the settings give it.
double fontSize(double size) { return std::round(size * 10000.0) / 10000.0; }

}  // namespace

// Encodes byte by byte after the conversion to UTF-8, so a character outside ASCII gives several
// escapes: "あ" is the bytes E3 81 82 and becomes "%E3%81%82". A space becomes "%20", not "+".
QString EncodeUriComponent(const QString& text)
{
    static const QByteArray unreserved = QByteArrayLiteral("-_.!~*'()");
    QString out;
    const QByteArray bytes = text.toUtf8();
    // Room for the worst case, in which each byte turns into three characters.
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        // Where char is signed, bytes from 0x80 up would be negative and would not format as two
        // hex digits; the cast prevents that.
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || unreserved.contains(ch)) {
            out += QLatin1Char(ch);
        } else {
            out += QStringLiteral("%%1").arg(c, 2, 16, QLatin1Char('0')).toUpper();
        }
    }
    return out;
}

bool ReportPageFailures(MapPage* page)
{
    // No page means no accepted calls that could have failed, so this is a success here, while run
    // treats a missing page as an error.
    if (!page) return true;
    const QStringList failed = page->Settle();
    if (failed.isEmpty()) return true;
    ZkGlobal::ShowFatalError(kPageRefused, failed.join(QStringLiteral("\r\n")));
    return false;
}

bool InitLayer(MapPage* page) { return run(page, QStringLiteral("initLayer"), {}); }

bool SetMapCenter(MapPage* page, const QString& latitude, const QString& longitude)
{
    // The coordinates travel as JSON strings, so the page receives the text exactly as the caller
    // gave it.
    return run(page, QStringLiteral("setMapCenter"), {latitude, longitude});
}

bool SetZoom(MapPage* page, std::int32_t level) { return run(page, QStringLiteral("setZoom"), {level}); }

bool GetMapScale(MapPage* page) { return run(page, QStringLiteral("getMapScale"), {}); }

// The page looks functions up by this exact text. Its spelling differs from the C++ name, as it
// does for "ChgLatlon" and "chgMap", so renaming the wrapper must not touch the string.
bool AllMarkerZoom(MapPage* page, std::int32_t n) { return run(page, QStringLiteral("AllMaerkerZoom"), {n}); }

bool LoadLayer(MapPage* page, const QString& file, const QString& layer, std::int32_t n)
{
    return run(page, QStringLiteral("loadLayer"), {file, layer, n});
}

bool AttachEventLayer(MapPage* page, const QString& caller)
{
    return run(page, QStringLiteral("attachEventLayer"), {caller});
}

bool DisplayLayer(MapPage* page, const QString& layer, std::int32_t state)
{
    return run(page, QStringLiteral("displayLayer"), {layer, state});
}

bool ClearLayer(MapPage* page, const QString& layer) { return run(page, QStringLiteral("clearLayer"), {layer}); }

bool DisplayFeature(MapPage* page, const QString& layer, const QString& key, std::int32_t state)
{
    return run(page, QStringLiteral("displayFeature"), {layer, key, state});
}

bool DeleteFeature(MapPage* page, const QString& layer, const QString& key)
{
    return run(page, QStringLiteral("deleteFeature"), {layer, key});
}

bool ChgLatLon(MapPage* page, std::int32_t state) { return run(page, QStringLiteral("ChgLatlon"), {state}); }

bool ActivateMarker(MapPage* page, const QString& layer, const QString& key)
{
    // Activating and deactivating share one page function; the last argument, 1 here and 0 in
    // DeactivateMarker, tells them apart.
    return run(page, QStringLiteral("ActiveMarker"), {layer, key, 1});
}

bool DeactivateMarker(MapPage* page, const QString& layer, const QString& key)
{
    return run(page, QStringLiteral("ActiveMarker"), {layer, key, 0});
}

bool LayerRedraw(MapPage* page, const QString& layer) { return run(page, QStringLiteral("LayerRedraw"), {layer}); }

bool OpenMeasure(MapPage* page) { return run(page, QStringLiteral("openMeasure"), {}); }

bool CloseMeasure(MapPage* page) { return run(page, QStringLiteral("closeMeasure"), {}); }

bool SetSearchBlock(MapPage* page, std::int32_t state) { return run(page, QStringLiteral("setSearchBlock"), {state}); }

bool SetSakuzuBlock(MapPage* page, std::int32_t state) { return run(page, QStringLiteral("setSakuzuBlock"), {state}); }

bool ChangeMapStyle(MapPage* page, std::int32_t style)
{
    QString name;
    switch (style) {
    case 1: name = QStringLiteral("250002"); break;
    case 2: name = QStringLiteral("Grey"); break;
    case 3: name = QStringLiteral("Blank"); break;
    // Other values leave the name empty, and the call is still made with that empty argument.
    default: break;
    }
    return run(page, QStringLiteral("chgMap"), {name});
}

bool SetLabel(MapPage* page, const QString& layer, const QString& key, std::int32_t state)
{
    // Adds the same "ID_" prefix that the layer files put before their Data names, so callers pass
    // the bare item number: "002" goes out as "ID_002".
    return run(page, QStringLiteral("setLabel"), {layer, QStringLiteral("ID_") + key, state});
}

bool RefreshProperty(MapPage* page) { return run(page, QStringLiteral("refreshProperty"), {}); }

bool SetLabelProperty(MapPage* page, const QString& font, double size, std::int32_t bold, std::int32_t italic,
                      std::int32_t strikethrough, std::int32_t underline, std::uint32_t colour)
{
    // The page gets the values by position, without names, so their order is part of the interface
    // with the page. The colour is converted to its HTML text here, and the style switches go as
    // the integers given.
    return run(page, QStringLiteral("setLabelProperty"),
               {font, fontSize(size), bold, italic, strikethrough, underline, ColorToHtml(colour)});
}

bool SetLineProperty(MapPage* page, const QString& font, double size, std::int32_t bold, std::int32_t italic,
                     std::int32_t strikethrough, std::int32_t underline, std::uint32_t textColour,
                     std::uint32_t lineColour)
{
    return run(page, QStringLiteral("setLineProperty"),
               {font, fontSize(size), bold, italic, strikethrough, underline, ColorToHtml(textColour),
                ColorToHtml(lineColour)});
}

bool SetMove(MapPage* page, const QString& direction) { return run(page, QStringLiteral("setMove"), {direction}); }

TileSource TileSourceSetting()
{
    // Read from the settings on each call, with nothing kept between calls.
    const QString ini = kelst::SystemSettingsFilePath(app::Folder());
    const auto read = [&](const char* key) {
        return ZkGlobal::ReadIniString(QStringLiteral("Map"), QString::fromLatin1(key), ini).trimmed();
    };
    // The initialisers follow the member order of TileSource; swapping two of them would still
    // compile, since all members are strings.
    TileSource tiles{read("TileUrl"), read("TileUrlColour"), read("TileUrlGrey"), read("TileUrlBlank"),
                     read("Attribution")};
    // The defaults come as a set and apply only without a TileUrl. With a TileUrl of its own, a
    // missing style or attribution stays empty, so default tiles are not mixed with another
    // source. Without one, styles that were set are kept, and grey gets no default at all.
    if (tiles.standard.isEmpty()) {
        const QString agency = QStringLiteral("https://cyberjapandata.gsi.go.jp/xyz/");
        tiles.standard = agency + QStringLiteral("std/{z}/{x}/{y}.png");
        if (tiles.colour.isEmpty()) tiles.colour = agency + QStringLiteral("relief/{z}/{x}/{y}.png");
        if (tiles.blank.isEmpty()) tiles.blank = agency + QStringLiteral("blank/{z}/{x}/{y}.png");
        if (tiles.attribution.isEmpty())
            tiles.attribution =
                QStringLiteral("<a href=\"https://maps.gsi.go.jp/development/ichiran.html\">地理院タイル</a>");
    }
    return tiles;
}

bool SetTileSource(MapPage* page, const TileSource& tiles)
{
    return run(page, QStringLiteral("setTileSource"),
               {tiles.standard, tiles.colour, tiles.grey, tiles.blank, tiles.attribution});
}

const std::vector<QString>& PointLayers()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<QString> layers{QStringLiteral("対象地"), QStringLiteral("公示地"),
                                             QStringLiteral("基準地"), QStringLiteral("取引事例"),
                                             QStringLiteral("賃貸事例")};
    return layers;
}

bool RedrawPointLayers(MapPage* page)
{
    // Stopping at the first failure means a missing page brings up one error box instead of one
    // for each layer.
    for (const QString& layer : PointLayers())
        if (!LayerRedraw(page, layer)) return false;
    return true;
}

}  // namespace MduMap
