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
//
// What the user is told about the points (no service set, a service that does not
// answer) is gathered over the whole list and told once, when the run has ended:
// a box never waits in the middle of a run.

#include <QString>

class MapPointList;

class MapPointGeocoder {
public:
    static constexpr int kMaxRetries = 3;

    // What a run has to tell about its points.
    struct Notes {
        bool noService = false;  // no service is set: points without a position stay off
        QString serviceDown;     // the reason the service gave no answer, once
        bool empty() const { return !noService && serviceDown.isEmpty(); }
        // Shows what was gathered, each in its box, and forgets it.
        void Tell();
    };

    // True when the run went through the list; false when it stopped on an error
    // (shown in the fatal-error box): a grid, code-master or write-back failure.
    // With notes given, what the run has to tell goes there for the caller to tell
    // when its own run has ended; otherwise it is told at the end of this one.
    static bool fAddressToLatLon(MapPointList& list, Notes* notes = nullptr);
};
