#pragma once
// The map page in a web view comes from a library of its own (kelst_mapweb), loaded
// the first time a map window opens: a start that opens no map never loads the web
// engine. The library is looked for beside the program as installed, then in the
// build folder ($KELST_MAPWEB names another file).

#include "map/map_page.h"

#include <QString>

#include <memory>

class QWidget;

namespace MduMap {

// A page showing in a web view inside parent; nullptr with the reason in error when
// the library cannot be loaded.
std::unique_ptr<MapPage> MakeWebMapPage(QWidget* parent, QString* error);

// Whether the library has been loaded in this process.
bool WebMapPageLoaded();

}  // namespace MduMap
