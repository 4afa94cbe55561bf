/*
 * Writes the points of one map layer as a KML document and reads saved positions back from such a
 * file. fCreateXml walks the rows of the point list, builds the text in a KmlText and saves it at
 * the path from LayerFilePath, while RelativeReference names the same file for the page. Both
 * build the name with EscapeKey and normalisedFolder, so they have to change together.
 * SavedLayer::Load parses a file into placemarks, and Find matches the id and description that the
 * writer filled with point key and place text. Element nesting and coordinate order must therefore
 * agree between writer and reader.
 */
#include "platform/outside_headers.h"

#include "map/kml_layer.h"

#include "common/app_folder.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "common/value_conversion.h"
#include "map/frmMapSetting.h"
#include "map/map_point_list.h"
#include "platform/fs/save_file.h"
#include "platform/vb/conversion.h"
#include "platform/vb/error.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

namespace {

// Used twice in fCreateXml: as the id of the Style element and, behind "#", as the styleUrl of
// each placemark. The reference resolves only while both use the same text.
constexpr kelst::StoredName kStyleId = u"SYM01_Symbol";

// Characters a key cannot keep in a file name: "%" (the escape itself), the path
// separators, what Windows refuses in names, and control characters.
bool needsEscape(char32_t c)
{
    // The characters listed are all ASCII, so each becomes a single "%XX" in EscapeKey, and
    // Japanese text passes unchanged. Without "%" in the list, a key that already holds "%2F"
    // would share its file name with a key that holds "/".
    return c < 0x20 || c == 0x7F || c == U'%' || c == U'/' || c == U'\\' || c == U':' || c == U'*' || c == U'?' ||
           c == U'"' || c == U'<' || c == U'>' || c == U'|';
}

// The characters XML 1.0 allows. Others, such as U+0001 or U+FFFE, may not appear even as a
// character reference, and one of them makes a parser reject the whole file.
bool validXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Gives the text as element content or, with attribute set, as a value between double quotes.
// Characters that validXmlChar refuses are dropped without a replacement: "a", U+0001, "b" becomes
// "ab".
QString escapeXml(const QString& s, bool attribute)
{
    QString out;
    out.reserve(s.size() + 8);
    // Walking code points instead of UTF-16 units keeps surrogate pairs together; taken singly,
    // the halves would fail validXmlChar and vanish.
    for (const char32_t c : s.toUcs4()) {
        if (!validXmlChar(c)) continue;
        switch (c) {
        case U'&': out += QStringLiteral("&amp;"); break;
        case U'<': out += QStringLiteral("&lt;"); break;
        case U'>': out += QStringLiteral("&gt;"); break;
        case U'"': out += attribute ? QStringLiteral("&quot;") : QStringLiteral("\""); break;
        // An XML parser reads a bare CR or a CR LF as LF, so CR is written as a reference to
        // survive reading back. LF and tab need this only in attributes, where a parser would turn
        // them into spaces.
        case U'\r': out += QStringLiteral("&#xD;"); break;
        case U'\n': out += attribute ? QStringLiteral("&#xA;") : QStringLiteral("\n"); break;
        case U'\t': out += attribute ? QStringLiteral("&#x9;") : QStringLiteral("\t"); break;
        default: out += QString::fromUcs4(&c, 1);
        }
    }
    return out;
}

// The document as text: elements below the root start on a new line, end tags
// follow their last child.
class KmlText {
public:
    // Opens an element (after CR LF unless it is the root).
    void open(const QString& name, const std::vector<std::pair<QString, QString>>& attributes = {})
    {
        if (depth_ > 0) {
            closeStartTag();
            out_ += QStringLiteral("\r\n");
        }
        out_ += u'<' + name;
        for (const auto& [k, v] : attributes) out_ += u' ' + k + QStringLiteral("=\"") + escapeXml(v, true) + u'"';
        names_.push_back(name);
        // The ">" stays off until it is known how the tag ends: a child or a text adds it through
        // closeStartTag, while close() writes "/>" if neither came.
        startOpen_ = true;
        ++depth_;
    }
    void text(const QString& t)
    {
        // Returning before closeStartTag leaves the start tag open, so a leaf with an empty text
        // ends in the short "/>" form.
        if (t.isEmpty()) return;
        closeStartTag();
        out_ += escapeXml(t, false);
    }
    // Ends the innermost open element. Calls have to pair with open(); with no element open,
    // names_.back() would have nothing to read.
    void close()
    {
        --depth_;
        if (startOpen_) {
            out_ += QStringLiteral("/>");
            startOpen_ = false;
        } else {
            out_ += QStringLiteral("</") + names_.back() + u'>';
        }
        names_.pop_back();
    }
    void leaf(const QString& name, const QString& t)
    {
        open(name);
        text(t);
        close();
    }
    // Puts the declaration before the text built so far. It closes nothing, so the root has to be
    // closed before the call for the document to be well formed.
    QByteArray bytes() const
    {
        return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n") + out_.toUtf8();
    }

private:
    void closeStartTag()
    {
        if (startOpen_) {
            out_ += u'>';
            startOpen_ = false;
        }
    }
    QString out_;
    // Names of the open elements, innermost last; close() takes the end tag's name from here.
    std::vector<QString> names_;
    int depth_ = 0;
    // True while the last start tag still lacks its ">" or "/>".
    bool startOpen_ = false;
};

// One Data item: "ID_" and the key, its caption, and the value text behind a
// full-width space, with the display flag in front when it is "0" or "1".
void addItem(KmlText& kml, const QString& key, const QString& caption, const QString& value, const QString& flag)
{
    const QString spaced = u'　' + value;
    kml.open(QStringLiteral("Data"), {{QStringLiteral("name"), QStringLiteral("ID_") + key}});
    kml.leaf(QStringLiteral("displayName"), caption);
    // With flag "1" and value "12-3" the text is "display:1;value:", a full-width space and
    // "12-3". Any other flag, such as the null string passed for the Feature item, gives just the
    // space and the value.
    kml.leaf(QStringLiteral("value"), flag == u"0" || flag == u"1"
                                          ? QStringLiteral("display:") + flag + QStringLiteral(";value:") + spaced
                                          : spaced);
    kml.close();
}

// The number only serves to test a coordinate against 0 in fCreateXml. The file receives the cell
// text itself, so the conversion cannot change its digits.
double coordinateOf(const QString& s) { return DAV_EVI::NullToNumber(vb::Variant(s)).numberValue(); }

// Splitting at both separators and dropping empty parts turns "SaveXml\0012" and "/SaveXml//0012/"
// alike into "SaveXml/0012". A "." or ".." part throws instead of being resolved, and an empty
// folder text stays empty, which the callers handle by adding no folder level.
QString normalisedFolder(const QString& folder)
{
    QString f = folder;
    f.replace(u'\\', u'/');
    const QStringList parts = f.split(u'/', Qt::SkipEmptyParts);
    for (const QString& part : parts)
        if (part == u"." || part == u"..")
            throw vb::Error(vb::err::PathFileAccess, QStringLiteral("パス名が無効です。"));
    return parts.join(u'/');
}

}  // namespace

// ---------------------------------------------------------------- settings

MapLabelChoices MapLabelChoices::Read()
{
    MapLabelChoices c;
    const QString ini = frmMapSetting::SettingsFilePath();
    // Only -1 counts as an existing file; any other result returns the member defaults.
    if (ZkGlobal::FileExists(ini) != -1) return c;
    auto value = [&](const char16_t* section, const char16_t* key) {
        return DAV_EVI::NullToNumber(
                   vb::Variant(ZkGlobal::ReadIniString(QString::fromUtf16(section), QString::fromUtf16(key), ini)))
            .numberValue();
    };
    // Any number other than 0 switches the item on.
    auto on = [&](const char16_t* key) { return value(u"TaisyouchiSetting", key) != 0; };
    c.targetNo = on(u"TAISYOU_VISIBLE_NO");
    c.memoA = on(u"TAISYOU_VISIBLE_MEMO_A");
    c.memoB = on(u"TAISYOU_VISIBLE_MEMO_B");
    c.memoC = on(u"TAISYOU_VISIBLE_MEMO_C");
    c.memoD = on(u"TAISYOU_VISIBLE_MEMO_D");
    c.memoAB = on(u"TAISYOU_VISIBLE_MEMO_AB");
    c.memoCD = on(u"TAISYOU_VISIBLE_MEMO_CD");
    c.toriNo = value(u"ToriJireiSetting", u"TORI_VISIBLE_NO") != 0;
    // Halves go to the even neighbour, so 6.5 gives 6 and 7.5 gives 8. fCreateXml compares the
    // result with fixed choice numbers.
    c.toriKakaku = static_cast<int>(vb::roundHalfEven(value(u"ToriJireiSetting", u"TORI_VISIBLE_KAKAKU")));
    c.koukiNo = value(u"KoukichiSetting", u"KOUKI_VISIBLE_NO") != 0;
    c.koukiKakaku = static_cast<int>(vb::roundHalfEven(value(u"KoukichiSetting", u"KOUKI_VISIBLE_KAKAKU")));
    return c;
}

// ---------------------------------------------------------------- paths

QString KmlLayerFile::WorkFolderText() { return QStringLiteral("Xml"); }

// Pads the number to four digits: data file 12 gives "SaveXml\0012", and a number above 9999 keeps
// all its digits. The state is read at each call, so the text follows the current data file.
QString KmlLayerFile::SaveFolderText()
{
    return QStringLiteral("SaveXml\\") +
           QStringLiteral("%1").arg(kelst::State().CurrentDataFileNumber, 4, 10, QLatin1Char('0'));
}

// Works per character: "12/3" becomes "12%2F3", while a key that already reads "12%2F3" becomes
// "12%252F3", so the two keep separate file names.
QString KmlLayerFile::EscapeKey(const QString& key)
{
    QString out;
    for (const char32_t c : key.toUcs4()) {
        const QString ch = QString::fromUcs4(&c, 1);
        if (!needsEscape(c)) {
            out += ch;
            continue;
        }
        // The zero-padded width matters for control characters: a tab, 0x09, becomes "%09".
        for (const char b : ch.toUtf8())
            out += QStringLiteral("%%1").arg(static_cast<unsigned char>(b), 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

QString KmlLayerFile::LayerFilePath(const QString& folder, const QString& key, const QString& layerName)
{
    const QString mapFolder = QDir::cleanPath(ZkGlobal::AddTrailingBackslash(app::Folder()) + app::kMapFolderName);
    const QString sub = normalisedFolder(folder);
    // EscapeKey leaves no separator in the key or the layer name, so together they form one path
    // component and only the folder text adds levels.
    const QString path = QDir::cleanPath(mapFolder + u'/' + (sub.isEmpty() ? QString() : sub + u'/') + EscapeKey(key) +
                                         u'_' + EscapeKey(layerName) + QStringLiteral(".xml"));
    // Compared after cleanPath has normalised both sides. The "/" after the folder keeps a sibling
    // whose name merely begins the same way, such as "Map2" beside "Map", from matching.
    if (!path.startsWith(mapFolder + u'/'))
        throw vb::Error(vb::err::PathFileAccess, QStringLiteral("パス名が無効です。"));
    return QDir::toNativeSeparators(path);
}

QString KmlLayerFile::RelativeReference(const QString& folder, const QString& key, const QString& layerName)
{
    QString name = EscapeKey(key) + u'_' + EscapeKey(layerName) + QStringLiteral(".xml");
    // "%" has to be replaced first, or the "%23" made from "#" would turn into "%2523". The
    // escapes of EscapeKey are thereby escaped again: "12%2F3" on disk is "12%252F3" here, which
    // URL decoding turns back into the name on disk.
    name.replace(u'%', QStringLiteral("%25"));
    name.replace(u'#', QStringLiteral("%23"));
    const QString sub = normalisedFolder(folder);
    return QStringLiteral("./") + (sub.isEmpty() ? QString() : sub + u'/') + name;
}

// ---------------------------------------------------------------- writing

bool KmlLayerFile::fCreateXml(MapPointList& list, const QString& strpath, const QString& strMainKey,
                              const QString& LayerName, const QString& Icon, QString& strJSFileName, int lnRow)
{
    bool any = false;
    // Looks at all rows, including hidden ones and those before lnRow. A layer whose rows are all
    // skipped later therefore still gets a file, one without placemarks.
    for (int r = 1; r <= list.MaxRows() && !any; ++r) any = list.GetCellText(r, MapPointList::kColLayer) == LayerName;
    if (!any) {
        strJSFileName.clear();
        return true;
    }
    // A folder text that is refused throws here, before strJSFileName changes.
    const QString path = LayerFilePath(strpath, strMainKey, LayerName);
    strJSFileName = RelativeReference(strpath, strMainKey, LayerName);

    KmlText kml;
    // kml, Document and Folder stay open around the row loop and are closed after it in reverse
    // order. Load accepts a Placemark only directly below a Folder, so this nesting is needed for
    // reading back.
    kml.open(QStringLiteral("kml"), {{QStringLiteral("xmlns"), QStringLiteral("http://www.opengis.net/kml/2.2")},
                                     {QStringLiteral("xmlns:gx"), QStringLiteral("http://www.google.com/kml/ext/2.2")},
                                     {QStringLiteral("xmlns:kml"), QStringLiteral("http://www.opengis.net/kml/2.2")},
                                     {QStringLiteral("xmlns:atom"), QStringLiteral("http://www.w3.org/2005/Atom")}});
    kml.open(QStringLiteral("Document"));
    kml.leaf(QStringLiteral("name"), LayerName);
    kml.leaf(QStringLiteral("description"), QString());
    kml.open(QStringLiteral("Style"), {{QStringLiteral("id"), kStyleId}});
    kml.leaf(QStringLiteral("scale"), QStringLiteral("1.0"));
    kml.leaf(QStringLiteral("heading"), QStringLiteral("0.0"));
    kml.open(QStringLiteral("IconStyle"));
    kml.open(QStringLiteral("Icon"));
    kml.leaf(QStringLiteral("href"), Icon);
    kml.close();
    kml.open(QStringLiteral("hotSpot"), {{QStringLiteral("x"), QStringLiteral("0.5")},
                                         {QStringLiteral("y"), QStringLiteral("0")},
                                         {QStringLiteral("xunits"), QStringLiteral("fraction")},
                                         {QStringLiteral("yunits"), QStringLiteral("fraction")}});
    kml.close();
    kml.close();  // IconStyle
    kml.close();  // Style
    kml.open(QStringLiteral("Folder"));
    kml.leaf(QStringLiteral("name"), QStringLiteral("KMLレイヤー"));

    const MapLabelChoices labels = MapLabelChoices::Read();
    // Reached only when the layer has a row; after the early return above the list keeps its
    // earlier price choices.
    list.SetLabelPrices(labels.toriKakaku, labels.koukiKakaku);

    const QString one = QStringLiteral("1");
    int count = 0;
    // The walk ends once count exceeds PageSize, and count is not the number of placemarks: it
    // grows at the end of the body for shown rows of any layer whose adopted cell is empty.
    for (int r = lnRow > 0 ? lnRow : 1; r <= list.MaxRows() && count <= list.PageSize(); ++r) {
        if (list.IsRowHidden(r)) continue;
        const QString layer = list.GetCellText(r, MapPointList::kColLayer);
        const QString lat = list.GetCellText(r, MapPointList::kColLatitude);
        const QString lon = list.GetCellText(r, MapPointList::kColLongitude);
        // "0" in a coordinate is no position: such a row is not put on the map.
        const bool placed = !lat.isEmpty() && !lon.isEmpty() && coordinateOf(lat) != 0 && coordinateOf(lon) != 0;
        if (layer == LayerName && placed) {
            // Becomes the placemark's id, which Find compares with the point key.
            const QString key = list.PointKey(r);
            auto cell = [&](int col) { return list.GetCellText(r, col); };
            kml.open(QStringLiteral("Placemark"), {{QStringLiteral("id"), key}});
            kml.leaf(QStringLiteral("name"), LayerName);
            // Find compares this text with the place in full, so a saved position no longer
            // matches once the place text of the point has changed.
            kml.leaf(QStringLiteral("description"), cell(MapPointList::kColPlace));
            kml.open(QStringLiteral("ExtendedData"));
            addItem(kml, QStringLiteral("Feature"), QStringLiteral("Feature"), key, QString());
            // Item numbers have a meaning only within their layer: "010" is a memo for the target
            // layer but a price for the others. A layer that matches none of these constants
            // carries the Feature item alone.
            if (layer == map_layers::kTarget) {
                if (labels.targetNo) addItem(kml, QStringLiteral("002"), QStringLiteral("番号"), key, one);
                if (labels.memoA) addItem(kml, QStringLiteral("008"), QStringLiteral("A今回メモ標準"), cell(27), one);
                if (labels.memoB) addItem(kml, QStringLiteral("009"), QStringLiteral("B前回メモ標準"), cell(28), one);
                if (labels.memoC) addItem(kml, QStringLiteral("010"), QStringLiteral("C今回メモ鑑定"), cell(29), one);
                if (labels.memoD) addItem(kml, QStringLiteral("011"), QStringLiteral("D前回メモ鑑定"), cell(30), one);
                if (labels.memoAB) addItem(kml, QStringLiteral("012"), QStringLiteral("Ａ／Ｂ"), cell(31), one);
                if (labels.memoCD) addItem(kml, QStringLiteral("013"), QStringLiteral("Ｃ／Ｄ"), cell(32), one);
            } else if (layer == map_layers::kTransaction) {
                if (labels.toriNo) addItem(kml, QStringLiteral("002"), QStringLiteral("番号"), key, one);
                // At most one price item is written. The default 6 takes column 15 as item "010";
                // a choice not listed, such as the 0 of a missing key, writes none.
                if (labels.toriKakaku == 6)
                    addItem(kml, QStringLiteral("010"), QStringLiteral("更地補正後価格"), cell(15), one);
                else if (labels.toriKakaku == 7)
                    addItem(kml, QStringLiteral("015"), QStringLiteral("推定価格"), cell(20), one);
                else if (labels.toriKakaku == 8)
                    addItem(kml, QStringLiteral("017"), QStringLiteral("査定価格"), cell(22), one);
            } else if (layer == map_layers::kPublic || layer == map_layers::kPrefectural) {
                if (labels.koukiNo) addItem(kml, QStringLiteral("002"), QStringLiteral("番号"), key, one);
                if (labels.koukiKakaku == 10)
                    addItem(kml, QStringLiteral("009"), QStringLiteral("取引価格"), cell(14), one);
                else if (labels.koukiKakaku == 11)
                    addItem(kml, QStringLiteral("010"), QStringLiteral("査定価格"), cell(22), one);
            }
            kml.close();  // ExtendedData
            kml.leaf(QStringLiteral("styleUrl"), u'#' + kStyleId);
            kml.open(QStringLiteral("Point"));
            // KML puts longitude first: latitude 35.6 and longitude 139.7 give "139.7,35.6,0".
            // Find relies on this order when it splits the text.
            kml.leaf(QStringLiteral("coordinates"), lon + u',' + lat + QStringLiteral(",0"));
            kml.close();
            kml.close();  // Placemark
            // Set while the text is being built, so the marks are already in the list if saving
            // the file throws.
            list.SetCellText(r, MapPointList::kColMark, vb::Variant(one));
        }
        if (list.GetCellText(r, MapPointList::kColAdopted).isEmpty()) ++count;
    }
    kml.close();  // Folder
    kml.close();  // Document
    kml.close();  // kml

    fs::SaveFile file(path);
    // Each step runs only if the one before succeeded, and the first failure throws.
    if (!file.open(QIODevice::WriteOnly) || file.write(kml.bytes()) < 0 || !file.commit())
        throw vb::Error(vb::err::PathFileAccess,
                        QStringLiteral("ファイルに書き込めません。（") + QDir::toNativeSeparators(path) + u'）');
    return true;
}

// ---------------------------------------------------------------- reading back

KmlLayerFile::SavedLayer KmlLayerFile::SavedLayer::Load(const QString& path)
{
    SavedLayer layer;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return layer;
    QXmlStreamReader xml(&file);
    std::vector<Placemark> found;
    // The element names from the root down to the element being read.
    std::vector<QString> stack;
    // Points into found, where push_back may move the elements; it is therefore set again right
    // after each push, and is null outside a placemark.
    Placemark* current = nullptr;
    int placemarkDepth = -1;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QString name = xml.name().toString();
            // Taken before the element is pushed, so the root has depth 0. In a file from
            // fCreateXml, Folder is at 2, Placemark at 3, its description at 4 and the coordinates
            // inside Point at 5.
            const int depth = static_cast<int>(stack.size());
            if (name == u"Placemark" && !stack.empty() && stack.back() == u"Folder") {
                found.push_back({xml.attributes().value(QStringLiteral("id")).toString(), {}, {}});
                current = &found.back();
                placemarkDepth = depth;
                stack.push_back(name);
            } else if (current && depth == placemarkDepth + 1 && name == u"description") {
                // readElementText consumes the end tag as well, so this element must not be
                // pushed: no EndElement would arrive to pop it, and later depths would be off by
                // one.
                current->descriptions.push_back(xml.readElementText(QXmlStreamReader::IncludeChildElements));
            } else if (current && depth == placemarkDepth + 2 && name == u"coordinates" && stack.back() == u"Point") {
                current->coordinates.push_back(xml.readElementText(QXmlStreamReader::IncludeChildElements));
            } else {
                stack.push_back(name);
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (!stack.empty()) stack.pop_back();
            // After the pop the size equals the depth of the element that just ended, so equality
            // means the placemark itself has closed.
            if (current && static_cast<int>(stack.size()) == placemarkDepth) {
                current = nullptr;
                placemarkDepth = -1;
            }
        }
    }
    // A file that does not parse holds nothing.
    if (xml.hasError()) return layer;
    // Handed over only after the whole file has parsed; placemarks read before an error are
    // dropped with found.
    layer.placemarks_ = std::move(found);
    return layer;
}

KmlLayerFile::SavedPosition KmlLayerFile::SavedLayer::Find(const QString& pointKey, const QString& place) const
{
    SavedPosition pos;
    const QString* description = nullptr;
    const QString* coordinates = nullptr;
    bool matched = false;
    // Description and coordinates are each taken from the first matching placemark that has one,
    // so with duplicate ids they can come from two different placemarks.
    for (const Placemark& p : placemarks_) {
        if (p.id != pointKey) continue;
        matched = true;
        if (!description && !p.descriptions.empty()) description = &p.descriptions.front();
        if (!coordinates && !p.coordinates.empty()) coordinates = &p.coordinates.front();
    }
    // This test comes before the checks on the coordinates, so a point with another place text is
    // reported as not found and raises nothing. An empty description element was stored as "" and
    // matches an empty place.
    if (!matched || !description || *description != place) return pos;
    if (!coordinates) vb::raise(vb::err::InvalidProcedureCall);
    const QStringList parts = coordinates->split(u',');
    // Text without a comma, empty text included, raises SubscriptOutOfRange, whereas a missing
    // coordinates element raises InvalidProcedureCall above. Parts after the second, such as the
    // written ",0", are ignored.
    if (parts.size() < 2) vb::raise(vb::err::SubscriptOutOfRange);
    pos.found = true;
    pos.longitude = parts[0];
    pos.latitude = parts[1];
    return pos;
}

KmlLayerFile::SavedPosition KmlLayerFile::ReadSavedPosition(const QString& path, const QString& pointKey,
                                                            const QString& place)
{
    // Parses the file anew on each call; for many points, load a SavedLayer once and call Find on
    // it.
    return SavedLayer::Load(path).Find(pointKey, place);
}
