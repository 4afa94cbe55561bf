#pragma once
// The local map page (Map/index.html) as the program sees it: the page's global
// functions, called by name with their arguments as JSON, and the hidden form
// Form1 through which the page hands back its zoom and its marker events.
//
// No script text is ever built from data: a call travels as the function's name and
// a JSON array of its arguments, and the page looks the function up and applies the
// parsed arguments. A site key holding ', \ or </script> reaches the page as it is.
//
// MapPage is the window's view of the page; the map window shows it in a web view
// (mapweb/map_page_web.h, a library of its own that web_page_loader.h loads on
// first use) and tests put a recording page in its place.

#include <QJsonArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class QWidget;

namespace MduMap {

// One input of the group select_evt of Form1.
struct SelectEvent {
    QString value;  // "SELECT_MARKER" or "MOVE_MARKER"
    bool checked = false;
};

// Form1 of the page: what the page left there for the program.
struct MapForm {
    QString boxZoom;  // the zoom level getMapScale leaves
    QString boxID;    // point key of the last marker event
    QString boxLat;   // its latitude, decimal degrees
    QString boxLon;   // its longitude
    std::vector<SelectEvent> select_evt{{QStringLiteral("SELECT_MARKER"), false},
                                        {QStringLiteral("MOVE_MARKER"), false}};
};

// What the program hands the page's library with each page it makes: the program's
// own functions the page calls. A library loaded at run time cannot take them from
// the program itself on every system (a Windows library has no way to), so they
// come in here.
struct PageHost {
    // Shows a dialog modally (ui::ShowModal), as the tests drive it.
    void (*showModal)(QWidget* dialog) = nullptr;
};

class MapPage {
public:
    virtual ~MapPage() = default;

    // Runs the page's global function with the arguments. False, with the reason in
    // error, when there is no page to run it in or the page refused the call.
    // A page that runs its calls later may accept a call here and refuse it when it
    // runs: Settle tells of those.
    virtual bool Call(const QString& function, const QJsonArray& arguments, QString* error) = 0;
    // Waits a bounded while until the page has run every call it accepted so far, and
    // hands back the calls it refused since the last look ("function: reason", oldest
    // first); a page that does not answer in time is one such failure.
    virtual QStringList Settle() { return {}; }
    // Loads the page file (a full path); the page reports when it has loaded.
    virtual void Navigate(const QString& path) = 0;
    // The page's print preview with its own print dialog; false when it cannot run.
    virtual bool PrintPreview(QWidget* owner) = 0;
    // The widget that shows the page; nullptr for a page nobody sees.
    virtual QWidget* View() { return nullptr; }

    MapForm& Form() { return form_; }

    // What the page reports, as the window's handlers receive it.
    struct Events {
        // The page at that address has loaded and is ready for calls.
        std::function<void(const QString& url)> documentComplete;
        // The document's click (a marker selected, or a click away from the markers)
        // and mouse-up (a marker moved), after Form1 was filled.
        std::function<void()> click;
        std::function<void()> mouseUp;
        // The place-name search panel asks for a place.
        std::function<void(const QString& text)> search;
    } events;

protected:
    MapForm form_;
};

// ---- conversions (the colour and degree texts are in MduMap.h) ----

// What ECMAScript's encodeURIComponent gives: UTF-8, every byte but A–Z a–z 0–9
// - _ . ! ~ * ' ( ) as "%" and two upper-case hex digits.
QString EncodeUriComponent(const QString& text);

// ---- page calls ----
// Each runs one page function and returns true; a call that cannot run shows the
// fatal-error box with the reason and returns false.

// Waits for the page to run the calls made so far; the calls it refused meanwhile
// are shown in one fatal-error box. True when none failed.
bool ReportPageFailures(MapPage* page);

bool InitLayer(MapPage* page);
bool SetMapCenter(MapPage* page, const QString& latitude, const QString& longitude);
bool SetZoom(MapPage* page, std::int32_t level);
bool GetMapScale(MapPage* page);
bool AllMarkerZoom(MapPage* page, std::int32_t n);
bool LoadLayer(MapPage* page, const QString& file, const QString& layer, std::int32_t n);
bool AttachEventLayer(MapPage* page, const QString& caller);
bool DisplayLayer(MapPage* page, const QString& layer, std::int32_t state);
bool ClearLayer(MapPage* page, const QString& layer);
bool DisplayFeature(MapPage* page, const QString& layer, const QString& key, std::int32_t state);
bool DeleteFeature(MapPage* page, const QString& layer, const QString& key);
bool ChgLatLon(MapPage* page, std::int32_t state);
bool ActivateMarker(MapPage* page, const QString& layer, const QString& key);
bool DeactivateMarker(MapPage* page, const QString& layer, const QString& key);
bool LayerRedraw(MapPage* page, const QString& layer);
bool OpenMeasure(MapPage* page);
bool CloseMeasure(MapPage* page);
bool SetSearchBlock(MapPage* page, std::int32_t state);
bool SetSakuzuBlock(MapPage* page, std::int32_t state);
// style 1 coloured, 2 monotone, 3 white; any other the standard map.
bool ChangeMapStyle(MapPage* page, std::int32_t style);
bool SetLabel(MapPage* page, const QString& layer, const QString& key, std::int32_t state);
bool RefreshProperty(MapPage* page);
bool SetLabelProperty(MapPage* page, const QString& font, double size, std::int32_t bold, std::int32_t italic,
                      std::int32_t strikethrough, std::int32_t underline, std::uint32_t colour);
bool SetLineProperty(MapPage* page, const QString& font, double size, std::int32_t bold, std::int32_t italic,
                     std::int32_t strikethrough, std::int32_t underline, std::uint32_t textColour,
                     std::uint32_t lineColour);
// One step of panning; direction "上", "下", "左", "右", "左上", "左下", "右上", "右下".
bool SetMove(MapPage* page, const QString& direction);

// The base map as ZkSystem.ini of the application folder sets it, section Map:
// TileUrl (the standard map) and Attribution, and the tiles of the other map styles,
// TileUrlColour, TileUrlGrey and TileUrlBlank. By default the standard tiles of
// Japan's national mapping agency; a style without tiles of its own shows the
// standard map (the monotone map greyed by the page). Tiles load over HTTPS only.
struct TileSource {
    QString standard, colour, grey, blank, attribution;
};
TileSource TileSourceSetting();
// Hands the base map to the page (the page function setTileSource).
bool SetTileSource(MapPage* page, const TileSource& tiles);

// The five point layers in the order every caller treats them.
const std::vector<QString>& PointLayers();
// Redraws the five point layers in order; false at the first that fails.
bool RedrawPointLayers(MapPage* page);

}  // namespace MduMap
