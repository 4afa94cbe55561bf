/*
 * Runs the lookup helpers against small Jet databases and live Qt widgets that each test builds
 * for itself. The fixture points the shared program state at a code folder under the test's own
 * path; a test then writes code masters there, and the lookups find them through that state, since
 * they take no folder argument. The kana reading tests need neither the folder nor the fixture.
 * The widget tests build a window or scroll area, call one helper and read the result back from
 * the widgets.
 */
#include "jet_fields.h"
#include "test_support.h"

#include "common/lookup_helpers.h"
#include "common/runtime_state.h"
#include "platform/jet/jet.h"
#include "platform/spreadsheet/kana_reading.h"
#include "platform/ui/message.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace lookup_helpers_test {

using testsupport::fieldOf;

namespace {

using namespace jet;

class LookupHelpers : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, before path() is used and before the shared state is
        // changed.
        AppTest::SetUp();
        // LookupCodeByName() and LookupCodeItem() are given no folder, so this setting is what
        // leads them to the files made below.
        kelst::State().CodeFolder = path("code");
        QDir().mkpath(path("code"));
    }

    // A code master: 主テーブル with 行番号, コード and the item texts.
    struct Row {
        double code;
        vb::Variant item1;
        vb::Variant item2;
    };
    void makeCodeMaster(const QString& fileName, const std::vector<Row>& rows)
    {
        auto db = CreateDatabase(path("code/" + fileName));
        TableDef t{"主テーブル",
                   {fieldOf("行番号", dbDouble), fieldOf("コード", dbDouble), fieldOf("項目１", dbText, 255),
                    fieldOf("項目２", dbText, 255)},
                   {{"IDX1", true, true, {"行番号"}}, {"IDX2", false, false, {"コード"}}}};
        db->CreateTable(t);
        // Line numbers run from 1 in the order of the rows and stay apart from the code: the sixth
        // row of a master can carry code 9. The values go in as parameters, so an apostrophe in a
        // text needs no escaping.
        double line = 1;
        for (const Row& r : rows)
            db->Execute("INSERT INTO 主テーブル VALUES (?, ?, ?, ?)", {line++, r.code, r.item1, r.item2},
                        dbFailOnError);
        db->Close();
    }
};

TEST(PhoneticReading, PlaceNamesAndTextsTheDictionaryCannotRead)
{
    const struct {
        const char16_t* text;
        const char16_t* reading;
    } cases[] = {
        {u"", u""},
        {u"札幌市", u"サッポロシ"},
        {u"大阪市北区梅田", u"オオサカシキタクウメダ"},
        // Full-width spaces go, half-width text is widened before it is read.
        {u"千代田区　丸の内１丁目", u"チヨダクマルノウチ１チョウメ"},
        {u"ﾖｺﾊﾏ ｴｷ", u"ヨコハマエキ"},
        {u"abc 1", u"ａｂｃ１"},
        // Words without a reading stay as written, hiragana turned into katakana.
        {u"ぴよ𠮷野", u"ピヨ𠮷ノ"},
    };
    // An empty pointer asks for a reader for that one call. The same pointer goes through all the
    // cases, so the check after each call also shows that the next one starts empty.
    std::unique_ptr<spreadsheet::KanaReader> none;
    for (const auto& c : cases) {
        EXPECT_EQ(DAV_EVI::GetPhoneticReading(QString::fromUtf16(c.text), none), QString::fromUtf16(c.reading))
            << QString::fromUtf16(c.text).toStdString();
        EXPECT_FALSE(none) << "a reader started for one call is dropped again";
    }

    // A reader the caller started serves every call and stays with the caller.
    auto reader = std::make_unique<spreadsheet::KanaReader>();
    ASSERT_TRUE(reader->IsReady()) << reader->LastError().toStdString();
    // The raw address is kept so that a reader swapped for another during the call would be
    // noticed, not just a lost one.
    spreadsheet::KanaReader* held = reader.get();
    EXPECT_EQ(DAV_EVI::GetPhoneticReading(QStringLiteral("横浜市"), reader), QStringLiteral("ヨコハマシ"));
    EXPECT_EQ(reader.get(), held);
}

TEST(PhoneticReading, WithoutDictionaryTheTextComesBackInKatakana)
{
    // A reader with no dictionary still exists but is not ready. The helper must then do what
    // needs no dictionary: さっぽろ becomes サッポロ, the space goes, and 市 stays as written.
    auto reader = std::make_unique<spreadsheet::KanaReader>(QStringLiteral("/nonexistent/dictionary"));
    EXPECT_FALSE(reader->IsReady());
    EXPECT_EQ(DAV_EVI::GetPhoneticReading(QStringLiteral("さっぽろ 市"), reader), QStringLiteral("サッポロ市"));
}

TEST_F(LookupHelpers, EraNumberByName)
{
    // O'Hara is the sixth row but has code 9, so an answer taken from the row position instead of
    // the code column would fail.
    makeCodeMaster("CODE_001.MDB", {{1, "明治", ""},
                                    {2, "大正", ""},
                                    {3, "昭和", ""},
                                    {4, "平成", ""},
                                    {5, "令和", ""},
                                    {9, "O'Hara", ""},
                                    {7, "コード無し", vb::Null}});
    {
        // Row::code is a double and cannot hold Null, so the Null is put in afterwards. The block
        // ends the life of db before the lookups open the file.
        auto db = OpenDatabase(path("code/CODE_001.MDB"));
        db->Execute("UPDATE 主テーブル SET コード = Null WHERE 項目１ = 'コード無し'", dbFailOnError);
    }
    // Zero covers an unknown name, an empty name and a row whose code is Null alike; the caller
    // cannot tell them apart. The name must be compared as plain text: spliced into the SQL, ' OR
    // '1'='1 would become a condition true for all rows and give a code other than 0.
    const struct {
        const char16_t* name;
        std::int32_t code;
    } cases[] = {
        {u"平成", 4}, {u"令和", 5}, {u"O'Hara", 9}, {u"' OR '1'='1", 0}, {u"大化", 0}, {u"", 0}, {u"コード無し", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DAV_EVI::LookupCodeByName(QString::fromUtf16(c.name)), c.code)
            << QString::fromUtf16(c.name).toStdString();
    // Not finding a name is an ordinary answer, so no box may have been shown.
    EXPECT_TRUE(ui::script::shown().empty());

    QFile::remove(path("code/CODE_001.MDB"));
    EXPECT_EQ(DAV_EVI::LookupCodeByName(QStringLiteral("平成")), 0);
}

TEST_F(LookupHelpers, MunicipalityItemByCode)
{
    makeCodeMaster("CODE_313.MDB",
                   {{101, "千代田区", "東京都千代田区"}, {102, "中央区", vb::Null}, {103, "O'Town", "a'b"}});
    // The file name is found whatever its letter case; the prefecture code has two digits.
    makeCodeMaster("code_301.mdb", {{101, "中央区", "札幌市中央区"}});
    // An empty field name means 項目２: code 101 gives 東京都千代田区, not 千代田区. The half-width digit in 項目1
    // reaches the column spelled with a full-width one. A Null item, a missing row, a missing file
    // and an unknown field all end as empty text.
    const struct {
        int prefecture;
        double code;
        const char16_t* field;
        const char16_t* text;
    } cases[] = {
        {13, 101, u"", u"東京都千代田区"},
        {13, 101, u"項目１", u"千代田区"},
        {13, 101, u"項目1", u"千代田区"},
        {13, 103, u"", u"a'b"},
        {13, 102, u"", u""},  // no value
        {13, 999, u"", u""},  // no row
        {14, 101, u"", u""},  // no file
        {1, 101, u"", u"札幌市中央区"},
        {13, 101, u"項目２ FROM 主テーブル; --", u""},  // not a field of the table
        {13, 101, u"存在しない", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DAV_EVI::LookupCodeItem(c.prefecture, c.code, QString::fromUtf16(c.field)),
                  QString::fromUtf16(c.text))
            << c.prefecture << " " << c.code << " " << QString::fromUtf16(c.field).toStdString();
    // Leaving the field out gives the same item as passing an empty name.
    EXPECT_EQ(DAV_EVI::LookupCodeItem(13, 101), QStringLiteral("東京都千代田区"));
}

TEST_F(LookupHelpers, DamagedCodeMasterAnswersZeroAfterTheBox)
{
    // The file is there but cannot be opened as a database. The error has to end inside the
    // lookup, as one box and the answer 0, and not reach the caller as an exception.
    testsupport::writeBytes(path("code/CODE_001.MDB"), QByteArray("not a database at all, only text"));
    EXPECT_EQ(DAV_EVI::LookupCodeByName(QStringLiteral("平成")), 0);
    EXPECT_EQ(ui::script::shown().size(), 1u);
}

// The map window as its callers see it: records what it was asked.
struct MapLog {
    int created = 0;
    int destroyed = 0;
    std::vector<std::tuple<QWidget*, int, int>> disp;
};

// Stands in for the real map window: it is both the widget and the interface to it, so widget()
// returns the object itself. Creation, destruction and each Disp() call are counted in the log.
class FakeMap : public QWidget, public DAV_EVI::MapDisplayWindow {
public:
    explicit FakeMap(MapLog& log) : log_(log) { ++log_.created; }
    ~FakeMap() override { ++log_.destroyed; }
    QWidget* widget() override { return this; }
    void Disp(QWidget* caller, std::int16_t flag, std::int16_t modal) override
    {
        log_.disp.emplace_back(caller, flag, modal);
        show();
    }

private:
    // The destructor writes through this reference, so the log must outlive the window.
    MapLog& log_;
};

TEST_F(LookupHelpers, MapWindowIsActivatedOrReopened)
{
    MapLog log;
    // The loader captures log by reference, which is why it is taken out again before the test
    // ends.
    DAV_EVI::SetMapDisplayLoader([&]() -> DAV_EVI::MapDisplayWindow* { return new FakeMap(log); });
    QWidget caller;
    caller.setObjectName("kl_02");

    EXPECT_EQ(DAV_EVI::IsFormLoaded("FrmMapDisp"), 0);
    DAV_EVI::ShowMapDisplay(&caller, 0, 0);
    ASSERT_EQ(log.disp.size(), 1u);
    EXPECT_EQ(log.disp[0], std::make_tuple(&caller, 0, 0));
    // FakeMap never sets an object name, so the name found here is given by ShowMapDisplay(). The
    // answers are -1 for loaded and 0 for not, and the comparison respects letter case.
    EXPECT_EQ(DAV_EVI::IsFormLoaded("FrmMapDisp"), -1);
    EXPECT_EQ(DAV_EVI::IsFormLoaded("frmmapdisp"), 0);

    // Open already: only activated, not prepared again.
    DAV_EVI::ShowMapDisplay(&caller, 0, 0);
    EXPECT_EQ(log.disp.size(), 1u);
    EXPECT_EQ(log.created, 1);

    // Reload: the open window goes, a new one is shown modally.
    DAV_EVI::ShowMapDisplay(&caller, 0, -1);
    EXPECT_EQ(log.created, 2);
    // The old window must be gone by the time the call returns, so that two windows of the same
    // name are not left open.
    EXPECT_EQ(log.destroyed, 1);
    ASSERT_EQ(log.disp.size(), 2u);
    EXPECT_EQ(log.disp[1], std::make_tuple(&caller, 0, -1));

    // topLevelWidgets() returns a list of its own, so deleting a window does not disturb the loop.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "FrmMapDisp") delete w;
    EXPECT_EQ(log.destroyed, 2);
    EXPECT_EQ(DAV_EVI::IsFormLoaded("FrmMapDisp"), 0);
    DAV_EVI::SetMapDisplayLoader(nullptr);
}

TEST_F(LookupHelpers, InputControlsByTabOrderAndSpinButtons)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel("名称", &window);
    auto* name = new QLineEdit(&window);
    auto* noTab = new QLineEdit(&window);
    // Click focus alone leaves the field out of the tab chain, so it must not be collected.
    noTab->setFocusPolicy(Qt::ClickFocus);
    auto* ok = new QPushButton("OK", &window);
    auto* price = new QDoubleSpinBox(&window);
    auto* kind = new QComboBox(&window);
    kind->setEditable(true);
    auto* count = new QSpinBox(&window);
    for (QWidget* w : std::initializer_list<QWidget*>{label, name, noTab, ok, price, kind, count}) layout->addWidget(w);
    // Tab order: count, name, ok, kind, price.
    QWidget::setTabOrder(count, name);
    QWidget::setTabOrder(name, ok);
    QWidget::setTabOrder(ok, kind);
    QWidget::setTabOrder(kind, price);

    // The two slots filled beforehand must be replaced, not added to. Five entries come back: the
    // button keeps its place as a null, while the label and the click-only field get no entry. The
    // inner line edits of the combo box and spin boxes are not listed either.
    std::vector<QWidget*> controls(2, nullptr);
    kelst::CollectInputControls(&window, controls);
    EXPECT_EQ(controls, (std::vector<QWidget*>{count, name, nullptr, kind, price}));
    EXPECT_EQ(std::count(controls.begin(), controls.end(), static_cast<QWidget*>(noTab)), 0);

    // Releasing clears the pointers but keeps the five slots. The widgets themselves live on and
    // are used again below.
    kelst::ReleaseInputControls(controls);
    EXPECT_EQ(controls, std::vector<QWidget*>(5, nullptr));

    DAV_EVI::DisableSpinButtons(&window);
    EXPECT_EQ(price->buttonSymbols(), QAbstractSpinBox::NoButtons);
    EXPECT_EQ(count->buttonSymbols(), QAbstractSpinBox::NoButtons);
}

TEST_F(LookupHelpers, ScrollPositionIgnoresWhatItCannotDo)
{
    QScrollArea area;
    auto* inner = new QWidget;
    // A scroll bar clamps its value to its range. Content of 2000 pixels in a view of 200 leaves
    // room for the starting values 300 and 50.
    inner->setMinimumSize(2000, 2000);
    area.setWidget(inner);
    area.resize(200, 200);
    area.show();
    area.verticalScrollBar()->setValue(300);
    area.horizontalScrollBar()->setValue(50);
    DAV_EVI::SetScrollPosition(&area, 0, 0);
    EXPECT_EQ(area.verticalScrollBar()->value(), 0);
    EXPECT_EQ(area.horizontalScrollBar()->value(), 0);
    // The first number is the vertical position. 120.4 ends as 120, and a NaN leaves the
    // horizontal bar where it was.
    DAV_EVI::SetScrollPosition(&area, 120.4, std::nan(""));
    EXPECT_EQ(area.verticalScrollBar()->value(), 120);
    EXPECT_EQ(area.horizontalScrollBar()->value(), 0);
    // There is nothing to compare here; the call passes by returning.
    DAV_EVI::SetScrollPosition(nullptr, 1, 1);
}

}  // namespace

}  // namespace lookup_helpers_test
