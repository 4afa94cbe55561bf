// The layer files: the file of a layer against one written by hand, the items the
// settings choose, one page at most, the file names made from site keys (escaped the
// same way for writing and reading back, never leaving the Map folder), and the
// read-back of saved positions.

#include "map_fixture.h"

#include "common/settings_files.h"
#include "map/frmMapSetting.h"
#include "map/kml_layer.h"
#include "platform/vb/error.h"

#include <QDirIterator>
#include <QRegularExpression>

namespace kml_layer_test {

namespace {

using mapfixture::MapTest;

// Reads written layer files back as plain text and not through KmlLayerFile, so the checks on the
// writer do not lean on the reader that is tested here as well.
class KmlLayerTest : public MapTest {
protected:
    QString settings() const { return frmMapSetting::SettingsFilePath(); }
    // The ids of the placemarks of a written file, in order.
    static QStringList placemarkIds(const QString& path)
    {
        const QString text = QString::fromUtf8(testsupport::readBytes(path));
        QStringList ids;
        // Matches the tag only in exactly this form. If the writer added an attribute to the
        // placemark, the list would come back empty and not wrong, and this expression would have
        // to follow.
        const QRegularExpression re(QStringLiteral("<Placemark id=\"([^\"]*)\">"));
        for (auto it = re.globalMatch(text); it.hasNext();) ids << it.next().captured(1);
        return ids;
    }
    // Collects the names over the whole file without regard to the placemark they stand in, so the
    // result reads as one row's items only if the layer has a single row.
    static QStringList itemNames(const QString& path)
    {
        const QString text = QString::fromUtf8(testsupport::readBytes(path));
        QStringList names;
        const QRegularExpression re(QStringLiteral("<Data name=\"([^\"]*)\">"));
        for (auto it = re.globalMatch(text); it.hasNext();) names << it.next().captured(1);
        return names;
    }
    // Adds one row of the 対象地 layer. The columns used throughout are 1 for the drawn mark, 2 for
    // the layer, 5 for the key, 10 for the location text, and 25 and 26 for latitude and
    // longitude. The row's number is returned, counted from 1.
    static int targetRow(MapPointList& list, const QString& number, const QString& lat, const QString& lon)
    {
        return addRow(list, {{1, QStringLiteral("0")},
                             {2, QStringLiteral("対象地")},
                             {5, number},
                             {10, QStringLiteral("所在")},
                             {25, lat},
                             {26, lon}});
    }
};

// Five rows are added and only the first and fourth may reach the file. The others each fail one
// condition: row 2 is hidden, row 3 has no longitude and row 5 belongs to another layer. The & and
// the angle brackets in the location texts must be escaped for the file to stay well-formed.
TEST_F(KmlLayerTest, TheFileOfALayerIsTheOneWrittenByHand)
{
    MapPointList list;
    addRow(list, {{1, QStringLiteral("0")},
                  {2, QStringLiteral("対象地")},
                  {5, QStringLiteral("12")},
                  {6, QStringLiteral("3")},
                  {7, QStringLiteral("4")},
                  {10, QStringLiteral("本町1丁目2番&3")},
                  {25, QStringLiteral("33.59")},
                  {26, QStringLiteral("130.40")},
                  {27, QStringLiteral("125,000円")},
                  {31, QStringLiteral("98.5%")}});
    // Another page of the list: hidden, not written.
    const int hidden = addRow(list, {{1, QStringLiteral("0")},
                                     {2, QStringLiteral("対象地")},
                                     {5, QStringLiteral("99")},
                                     {25, QStringLiteral("35")},
                                     {26, QStringLiteral("139")}});
    list.SetRowHiddenFlag(hidden, true);
    // A latitude without a longitude.
    const int half = addRow(list, {{1, QStringLiteral("0")},
                                   {2, QStringLiteral("対象地")},
                                   {5, QStringLiteral("8")},
                                   {25, QStringLiteral("35.1")}});
    addRow(list, {{1, QStringLiteral("0")},
                  {2, QStringLiteral("対象地")},
                  {5, QStringLiteral("7")},
                  {6, QStringLiteral("0")},
                  {7, QStringLiteral("0")},
                  {10, QStringLiteral("丸の内<1>")},
                  {25, QStringLiteral("35.681236")},
                  {26, QStringLiteral("139.767125")}});
    // A row of another layer.
    const int other = addRow(list, {{1, QStringLiteral("0")},
                                    {2, QStringLiteral("取引事例")},
                                    {5, QStringLiteral("5")},
                                    {25, QStringLiteral("35")},
                                    {26, QStringLiteral("139")}});

    QString reference;
    ASSERT_TRUE(KmlLayerFile::fCreateXml(list, QStringLiteral("Xml"), QStringLiteral("7"), QStringLiteral("対象地"),
                                         QStringLiteral("./Image/対象地.png"), reference, 0));
    EXPECT_EQ(reference, QStringLiteral("./Xml/7_対象地.xml"));
    const QString written = mapFolder() + QStringLiteral("/Xml/7_対象地.xml");
    // Compared byte for byte, so encoding, line ends and the order of elements count too. A
    // deliberate change to the writer's output needs the same change in the fixture.
    EXPECT_EQ(testsupport::readBytes(written),
              testsupport::readBytes(testsupport::fixturesFolder() + QStringLiteral("/map/target_layer.kml")));
    // Drawn rows are marked; the others keep their mark.
    EXPECT_EQ(list.GetCellText(1, 1), QStringLiteral("1"));
    // The second drawn row is row 4, because the hidden and the half-filled one took 2 and 3.
    EXPECT_EQ(list.GetCellText(4, 1), QStringLiteral("1"));
    for (const int r : {hidden, half, other}) EXPECT_EQ(list.GetCellText(r, 1), QStringLiteral("0")) << r;
    // Writing a layer also sets the list's price choices for the other layers, although only 対象地
    // was written. With no settings file they are the same 6 and 10 that the dialog stores on its
    // first confirmation.
    EXPECT_EQ(list.ToriLabelPrice(), 6);
    EXPECT_EQ(list.KoukiLabelPrice(), 10);
}

// A layer without rows is a success, not an error: the result is true and the reference comes back
// empty.
TEST_F(KmlLayerTest, ALayerWithoutRowsWritesNothing)
{
    MapPointList list;
    targetRow(list, QStringLiteral("1"), QStringLiteral("35"), QStringLiteral("139"));
    const QString old = mapFolder() + QStringLiteral("/Xml/1_取引事例.xml");
    // A file from an earlier run is neither removed nor emptied. Callers therefore have to go by
    // the empty reference, since the mere presence of the file says nothing about this run.
    testsupport::writeBytes(old, "old");
    QString reference = QStringLiteral("x");
    EXPECT_TRUE(KmlLayerFile::fCreateXml(list, QStringLiteral("Xml"), QStringLiteral("1"), QStringLiteral("取引事例"),
                                         QStringLiteral("./Image/取引.png"), reference, 0));
    EXPECT_TRUE(reference.isEmpty());
    EXPECT_EQ(testsupport::readBytes(old), QByteArray("old"));
}

// Each layer has a single row, so the item names found in its file are exactly those of one
// placemark.
TEST_F(KmlLayerTest, SettingsChooseTheItems)
{
    MapPointList list;
    targetRow(list, QStringLiteral("1"), QStringLiteral("35"), QStringLiteral("139"));
    addRow(list, {{2, QStringLiteral("取引事例")},
                  {5, QStringLiteral("2")},
                  {25, QStringLiteral("35")},
                  {26, QStringLiteral("139")}});
    addRow(list, {{2, QStringLiteral("基準地")},
                  {5, QStringLiteral("3")},
                  {25, QStringLiteral("35")},
                  {26, QStringLiteral("139")}});
    addRow(list, {{2, QStringLiteral("賃貸事例")},
                  {5, QStringLiteral("4")},
                  {25, QStringLiteral("35")},
                  {26, QStringLiteral("139")}});
    // The feature item is written in every case, and the others follow the keys. A price choice
    // may add nothing: with 9 the 取引事例 row gets only ID_002 beside the feature, whereas 8 adds
    // ID_017. The 賃貸事例 layer stays at the feature item even though another layer's number key is
    // on.
    struct Case {
        std::vector<std::tuple<const char*, const char*, const char*>> keys;
        const char* layer;
        QStringList items;
    } cases[] = {
        // A settings file without the MEMO keys and NO off: the feature item only.
        {{{"TaisyouchiSetting", "TAISYOU_VISIBLE_NO", "0"}}, "対象地", {QStringLiteral("ID_Feature")}},
        {{{"TaisyouchiSetting", "TAISYOU_VISIBLE_NO", "1"}, {"TaisyouchiSetting", "TAISYOU_VISIBLE_MEMO_AB", "2"}},
         "対象地",
         {QStringLiteral("ID_Feature"), QStringLiteral("ID_002"), QStringLiteral("ID_012")}},
        {{{"ToriJireiSetting", "TORI_VISIBLE_NO", "1"}, {"ToriJireiSetting", "TORI_VISIBLE_KAKAKU", "9"}},
         "取引事例",
         {QStringLiteral("ID_Feature"), QStringLiteral("ID_002")}},
        {{{"ToriJireiSetting", "TORI_VISIBLE_NO", "0"}, {"ToriJireiSetting", "TORI_VISIBLE_KAKAKU", "8"}},
         "取引事例",
         {QStringLiteral("ID_Feature"), QStringLiteral("ID_017")}},
        {{{"KoukichiSetting", "KOUKI_VISIBLE_NO", "1"}, {"KoukichiSetting", "KOUKI_VISIBLE_KAKAKU", "11"}},
         "基準地",
         {QStringLiteral("ID_Feature"), QStringLiteral("ID_002"), QStringLiteral("ID_010")}},
        {{{"KoukichiSetting", "KOUKI_VISIBLE_NO", "1"}}, "賃貸事例", {QStringLiteral("ID_Feature")}},
    };
    for (const Case& c : cases) {
        // Every case starts without a file, so no key of the case before remains. Writing the
        // case's keys then creates a file that holds nothing else, and that matters because a
        // missing key and a missing file are not read alike.
        QFile::remove(settings());
        for (const auto& [section, key, value] : c.keys)
            ZkGlobal::WriteIniString(QString::fromUtf8(section), QString::fromUtf8(key), settings(),
                                     QString::fromUtf8(value));
        QString reference;
        const QString layer = QString::fromUtf8(c.layer);
        ASSERT_TRUE(
            KmlLayerFile::fCreateXml(list, QStringLiteral("Xml"), QStringLiteral("k"), layer, QString(), reference, 0));
        EXPECT_EQ(itemNames(mapFolder() + QStringLiteral("/Xml/k_") + layer + QStringLiteral(".xml")), c.items)
            << c.layer;
    }
    // The last case's file has no TORI_VISIBLE_KAKAKU key, and that gives 0. With no file at all
    // the value would be the standard 6, as the first test of this class shows.
    EXPECT_EQ(list.ToriLabelPrice(), 0);
}

// Forty rows against a page of 30, with one row in the middle that has no position, to show how
// skipped rows and the page limit act together.
TEST_F(KmlLayerTest, OnePageAtMostAndNoPointWithoutPosition)
{
    MapPointList list;
    list.SetPageSize(30);
    for (int i = 1; i <= 40; ++i) targetRow(list, QString::number(i), QStringLiteral("35.5"), QStringLiteral("139.5"));
    // "0" in a coordinate is no position: not put on the map at 0, 0.
    list.SetCellText(3, 25, vb::Variant(QStringLiteral("0")));
    list.SetCellText(3, 26, vb::Variant(QStringLiteral("0")));
    QString reference;
    ASSERT_TRUE(KmlLayerFile::fCreateXml(list, QStringLiteral("Xml"), QStringLiteral("p"), QStringLiteral("対象地"),
                                         QString(), reference, 0));
    // The key of each row equals its row number, so the ids tell directly which rows were taken.
    const QStringList ids = placemarkIds(mapFolder() + QStringLiteral("/Xml/p_対象地.xml"));
    // The walk stops when the count, 31, passes the page size: rows 1 to 31, row 3 left out.
    ASSERT_EQ(ids.size(), 30);
    EXPECT_EQ(ids.first(), QStringLiteral("1"));
    EXPECT_FALSE(ids.contains(QStringLiteral("3")));
    EXPECT_EQ(ids.last(), QStringLiteral("31"));
    // The mark separates drawn rows from the rest: row 3 was passed over and row 32 was not
    // reached, so both keep "0".
    EXPECT_EQ(list.GetCellText(3, 1), QStringLiteral("0"));
    EXPECT_EQ(list.GetCellText(32, 1), QStringLiteral("0"));
    // A start row: from row 35 on.
    ASSERT_TRUE(KmlLayerFile::fCreateXml(list, QStringLiteral("Xml"), QStringLiteral("p"), QStringLiteral("対象地"),
                                         QString(), reference, 35));
    // The start row itself is included. That the first id is now 35 also shows that the file is
    // replaced and not added to, since the call before wrote to the same path.
    EXPECT_EQ(placemarkIds(mapFolder() + QStringLiteral("/Xml/p_対象地.xml")).first(), QStringLiteral("35"));
}

// A key goes through three steps for each case: the path is computed, the layer is written and the
// position is read back. If writing and reading escaped differently, saved positions would be lost
// for keys with special characters only.
TEST_F(KmlLayerTest, KeysAreEscapedTheSameWayForWritingAndReadingBack)
{
    // Separators and the colon become percent codes, so "../../x" stays one file name inside the
    // folder. The percent sign has to be escaped too: otherwise the keys "/" and "%2F" would end
    // up in the same file. Blanks, hyphens, dots and Japanese characters stay as they are.
    struct Case {
        const char16_t* key;
        const char16_t* fileName;
    } cases[] = {
        {u"12-3", u"12-3_対象地.xml"},           {u"12 3-4", u"12 3-4_対象地.xml"},
        {u"../../x", u"..%2F..%2Fx_対象地.xml"}, {u"a\\b:c", u"a%5Cb%3Ac_対象地.xml"},
        {u"100%", u"100%25_対象地.xml"},         {u"東1", u"東1_対象地.xml"},
    };
    // The folder has to be there first, because writing a layer into a missing folder raises an
    // error.
    QDir().mkpath(mapFolder() + QStringLiteral("/SaveXml/0001"));
    for (const Case& c : cases) {
        const QString key = QString::fromUtf16(c.key);
        const QString path = KmlLayerFile::LayerFilePath(KmlLayerFile::SaveFolderText(), key, QStringLiteral("対象地"));
        EXPECT_EQ(QFileInfo(path).fileName(), QString::fromUtf16(c.fileName));
        EXPECT_EQ(QFileInfo(path).absolutePath(),
                  QFileInfo(mapFolder() + QStringLiteral("/SaveXml/0001")).absoluteFilePath());
        MapPointList list;
        addRow(list, {{2, QStringLiteral("対象地")},
                      {5, key},
                      {10, QStringLiteral("所在")},
                      {25, QStringLiteral("35.5")},
                      {26, QStringLiteral("139.5")}});
        QString reference;
        ASSERT_TRUE(KmlLayerFile::fCreateXml(list, KmlLayerFile::SaveFolderText(), key, QStringLiteral("対象地"),
                                             QString(), reference, 0));
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
        // The key is passed as it is, not escaped: escaping concerns the file name, while the
        // placemark inside carries the original key. The second text has to match the location
        // that column 10 gave the placemark.
        const KmlLayerFile::SavedPosition pos = KmlLayerFile::ReadSavedPosition(path, key, QStringLiteral("所在"));
        EXPECT_TRUE(pos.found);
        EXPECT_EQ(pos.latitude, QStringLiteral("35.5"));
        EXPECT_EQ(pos.longitude, QStringLiteral("139.5"));
    }
    // Nothing was written outside the Map folder.
    QStringList outside;
    for (QDirIterator it(appFolder(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString f = it.next();
        // The slash at the end of the prefix matters: without it, a sibling folder whose name
        // merely begins like the Map folder's would pass as inside.
        if (f.endsWith(QStringLiteral(".xml")) && !f.startsWith(mapFolder() + u'/')) outside << f;
    }
    EXPECT_TRUE(outside.isEmpty()) << outside.join(u' ').toStdString();
    // "\" and "/" join the same folders; a folder text that climbs out is refused.
    EXPECT_EQ(
        KmlLayerFile::LayerFilePath(QStringLiteral("SaveXml/0001"), QStringLiteral("1"), QStringLiteral("取引事例")),
        KmlLayerFile::LayerFilePath(QStringLiteral("SaveXml\\0001"), QStringLiteral("1"), QStringLiteral("取引事例")));
    EXPECT_THROW(
        KmlLayerFile::LayerFilePath(QStringLiteral("..\\..\\x"), QStringLiteral("1"), QStringLiteral("対象地")),
        vb::Error);
    // The reference is a URL and is escaped once more on top of the file name. The key "100%#"
    // gives the file name "100%25#", and in the URL its % becomes %25 again and the # becomes %23,
    // as it would otherwise start a fragment. Decoding the reference once leads back to the file
    // name.
    EXPECT_EQ(KmlLayerFile::RelativeReference(QStringLiteral("Xml"), QStringLiteral("100%#"), QStringLiteral("対象地")),
              QStringLiteral("./Xml/100%2525%23_対象地.xml"));
}

TEST_F(KmlLayerTest, AFolderThatCannotBeWrittenIsRaised)
{
    MapPointList list;
    targetRow(list, QStringLiteral("1"), QStringLiteral("35"), QStringLiteral("139"));
    QString reference;
    EXPECT_THROW(KmlLayerFile::fCreateXml(list, QStringLiteral("NoSuchFolder"), QStringLiteral("1"),
                                          QStringLiteral("対象地"), QString(), reference, 0),
                 vb::Error);
    // The reference is filled in before the file is opened, so it is set even though the call
    // failed. A reference that is not empty proves a written layer only when the call returned.
    EXPECT_EQ(reference, QStringLiteral("./NoSuchFolder/1_対象地.xml"));
}

// The file puts several placemarks with one key in different places, to fix which of them the
// reader settles on.
TEST_F(KmlLayerTest, TheReadBackLooksAtTheFirstPlacemarkOfTheKey)
{
    const QString path = mapFolder() + QStringLiteral("/saved.xml");
    testsupport::writeBytes(
        path,
        QStringLiteral(
            "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>"
            "<Placemark id=\"1\"><description>外</description><Point><coordinates>1,2,0</coordinates></Point></Placemark>"
            "<Folder><Placemark id=\"1\"><description>本町</description><Point><coordinates>130.4,33.5,0</coordinates></Point></Placemark>"
            "<Placemark id=\"1\"><description>北原</description><Point><coordinates>131,34,0</coordinates></Point></Placemark>"
            "<Placemark id=\"2\"><description>東</description></Placemark>"
            "</Folder></Document></kml>")
            .toUtf8());
    KmlLayerFile::SavedPosition pos =
        KmlLayerFile::ReadSavedPosition(path, QStringLiteral("1"), QStringLiteral("本町"));
    // The placemark directly under Document is passed over, though it comes first and has the same
    // key: only those in a Folder count. Coordinates are stored as longitude, latitude and height,
    // so "130.4,33.5,0" gives latitude 33.5 and the height is dropped.
    EXPECT_TRUE(pos.found);
    EXPECT_EQ(pos.longitude, QStringLiteral("130.4"));
    EXPECT_EQ(pos.latitude, QStringLiteral("33.5"));
    // Only the first placemark of the key counts (its description differs).
    EXPECT_FALSE(KmlLayerFile::ReadSavedPosition(path, QStringLiteral("1"), QStringLiteral("北原")).found);
    // A key that does not occur is an ordinary miss.
    EXPECT_FALSE(KmlLayerFile::ReadSavedPosition(path, QStringLiteral("3"), QStringLiteral("本町")).found);
    // Here key and description match but the placemark has no point. That is raised as an error
    // and not reported as a miss, so callers have to be ready for both.
    EXPECT_THROW(KmlLayerFile::ReadSavedPosition(path, QStringLiteral("2"), QStringLiteral("東")), vb::Error);
    // A file that does not parse holds nothing.
    testsupport::writeBytes(path, "<kml><Folder><Placemark id=\"1\"><description>本町</descr");
    // The file breaks off after the key and most of the description. It is taken as a miss without
    // an error, as is the missing file below, so a damaged save looks the same to the caller as
    // none.
    EXPECT_FALSE(KmlLayerFile::ReadSavedPosition(path, QStringLiteral("1"), QStringLiteral("本町")).found);
    EXPECT_FALSE(
        KmlLayerFile::ReadSavedPosition(mapFolder() + QStringLiteral("/missing.xml"), QStringLiteral("1"), QString())
            .found);
}

}  // namespace

}  // namespace kml_layer_test
