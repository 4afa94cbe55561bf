#pragma once
// The layer files of the map: one KML 2.2 file per point layer, written from the
// point list, loaded by the map page, and kept per data file under Map/SaveXml/NNNN
// so that a later fill of the list reads the positions back.
//
// A file lies at <application folder>/Map/<folder>/<key>_<layer>.xml. The folder is
// "Xml" (the drawing run) or "SaveXml" with the data file's number ("\" and "/" both
// separate folders there). The key comes from a site number, so it is escaped for
// the file name: "%", the path separators and the characters file names cannot hold
// become "%" and two hex digits of their UTF-8 bytes; the same escape is used for
// writing and reading back, and a path that would leave the Map folder is refused.
//
// The file is UTF-8 with the declaration first; every element below the root starts
// on a new line (CR LF before its start tag), nothing is indented, and an element's
// end tag follows its last child on the same line.

#include <QString>

#include <vector>

class MapPointList;

// Which items the point labels carry, from ZeVedSetting.ini of the open data file.
struct MapLabelChoices {
    bool targetNo = true;  // TAISYOU_VISIBLE_NO
    bool memoA = true, memoB = true, memoC = true, memoD = true, memoAB = true, memoCD = true;
    bool toriNo = true;    // TORI_VISIBLE_NO
    int toriKakaku = 6;    // TORI_VISIBLE_KAKAKU
    bool koukiNo = true;   // KOUKI_VISIBLE_NO
    int koukiKakaku = 10;  // KOUKI_VISIBLE_KAKAKU

    // Without the file every item is on, with 6 and 10; with the file a missing key
    // reads as 0 (item off, no price item).
    static MapLabelChoices Read();
};

class KmlLayerFile {
public:
    // The folder texts of the drawing run and of the saved files of the open data file
    // ("SaveXml\NNNN").
    static QString WorkFolderText();
    static QString SaveFolderText();

    // The key as it stands in a file name (see above).
    static QString EscapeKey(const QString& key);
    // <application folder>/Map/<folder>/<escaped key>_<layer>.xml with native
    // separators. Throws vb::Error 75 (path/file access error) for a folder text that
    // would lead outside the Map folder.
    static QString LayerFilePath(const QString& folder, const QString& key, const QString& layerName);
    // The file as the map page loads it, relative to the page: "./Xml/12-3_対象地.xml"
    // ("%" and "#" of the file name written as URL escapes).
    static QString RelativeReference(const QString& folder, const QString& key, const QString& layerName);

    // Writes the layer file of one layer from the list: the shown rows of the layer
    // from lnRow (0 or less: row 1) that have both a latitude and a longitude, as many
    // as one page of the list takes; each written row gets its mark "1". Without any
    // row of the layer nothing is written and strJSFileName is "". True in both cases;
    // a file that cannot be written throws vb::Error (strJSFileName already set).
    // The label-price choices read are kept in the list.
    static bool fCreateXml(MapPointList& list, const QString& strpath, const QString& strMainKey,
                           const QString& LayerName, const QString& Icon, QString& strJSFileName, int lnRow);

    // The position a saved file holds for a point: the coordinates of the first
    // placemark (under a Folder) whose id is the point key, when the description of
    // that placemark is the place text exactly. Not found for a missing or unreadable
    // file. Throws vb::Error 5 for a matching placemark without coordinates or without
    // "," in them.
    struct SavedPosition {
        bool found = false;
        QString latitude, longitude;
    };
    static SavedPosition ReadSavedPosition(const QString& path, const QString& pointKey, const QString& place);

    // A saved file read once, for looking up many points.
    class SavedLayer {
    public:
        static SavedLayer Load(const QString& path);
        SavedPosition Find(const QString& pointKey, const QString& place) const;

    private:
        struct Placemark {
            QString id;
            std::vector<QString> descriptions, coordinates;
        };
        std::vector<Placemark> placemarks_;
    };
};
