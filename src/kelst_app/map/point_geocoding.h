#pragma once
// Positions for the listed points that have none, from their addresses through the
// geocoding service, before the map is drawn.
//
// Every shown row without a position (both 緯度[値] and 経度[値] read as 0) and with an
// address is asked once with its address, and once more with its lot location when
// the service finds nothing. A found position inside Japan's box goes into the row
// (decimal and degree-minute-second texts) and into the site record. A row the
// service finds nothing for is marked "NOT DATA" in grey. Answers that are neither a
// point nor "nothing found" (too many requests, a refused address, a server error,
// no answer within the time limit) are asked again at most three times; after that
// the row is marked not found and the run goes on. When the service does not answer
// at all, the reason is shown once and the rows after it are not asked.
//
// A row that ends without a position loses its mark (it is not shown) and turns grey.

class MapPointList;

class MapPointGeocoder {
public:
    static constexpr int kMaxRetries = 3;

    // True when the run went through the list; false when it stopped on an error
    // (shown in the fatal-error box): a grid, code-master or write-back failure.
    static bool fAddressToLatLon(MapPointList& list);
};
