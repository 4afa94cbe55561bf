// Leaving a record of the site-record window: every way the window leaves the record
// shown (the next and the previous site, a key typed, a row of the list, 戻る) saves
// it only when the user changed it. A record nobody changed, or given the values it
// holds again, is neither written nor asked about: a file that may only be read is
// paged through record by record, and a writable one is left byte for byte, its empty
// (Null) fields empty. A real change is written, or, where the file refuses it, asked
// about: はい goes on to where the command goes, いいえ stays with the change.

#include "kl_02_window_fixture.h"

#include "masters/code_pair.h"
#include "platform/jet/open_observer.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <functional>

namespace kl_02_leaving_test {

namespace {

using namespace sitesfixture;
using namespace kl_02_window_fixture;

kelst::SiteKey site(double n) { return Key(201, QStringLiteral("中央区"), QStringLiteral("A"), n); }

// The owner each site holds; every other field of the sites is empty (Null), as an
// import leaves the fields it has no value for.
QString ownerOf(double n) { return QStringLiteral("所有者%1").arg(n); }

enum class Edit { Nothing, SameAgain, Changed };
const char* nameOf(Edit e)
{
    switch (e) {
    case Edit::Nothing: return "nothing changed";
    case Edit::SameAgain: return "the same values given again";
    case Edit::Changed: return "a field changed";
    }
    return "";
}

// A way of leaving site 2: what the user does, and the site it goes to (0: the
// window goes); what is done first, before the record is edited.
struct Way {
    const char* what;
    std::function<void(kl_02*)> act;
    double goesTo;
    std::function<void(kl_02*)> before = [](kl_02*) {};
};

class RecordLeavingTest : public SiteWindowTest {
protected:
    void SetUp() override
    {
        SiteWindowTest::SetUp();
        for (double n = 1; n <= 3; ++n)
            addSite(site(n), {{QStringLiteral("整理番号"), vb::Variant(n)},
                              {QStringLiteral("所有者名"), vb::Variant(ownerOf(n))}});
    }
    void TearDown() override
    {
        jet::SetFileConditions({});
        SiteWindowTest::TearDown();
    }
    static void refuseWrites()
    {
        const QString file = QFileInfo(siteFile(201)).absoluteFilePath();
        jet::SetFileConditions([file](const QString& p) {
            return p == file ? jet::FileCondition::WriteRefused : jet::FileCondition::AsIs;
        });
    }
    static long said(const QString& text)
    {
        const std::vector<QString> p = ui::script::prompts();
        return std::count_if(p.begin(), p.end(), [&](const QString& s) { return s.contains(text); });
    }
    static std::string promptsText()
    {
        QStringList all;
        for (const QString& p : ui::script::prompts()) all << p;
        return all.join(QStringLiteral(" / ")).toStdString();
    }
    static QString leaveQuestion() { return QStringLiteral("を保存しないで続けますか？"); }
    // What stands beside the site file.
    static QStringList besideSiteFile()
    {
        const QFileInfo fi(siteFile(201));
        QStringList out;
        for (const QString& name : QDir(fi.absolutePath()).entryList(QDir::Files))
            if (name != fi.fileName() && name.startsWith(fi.fileName())) out << name;
        return out;
    }
    static void edit(kl_02* w, Edit e)
    {
        switch (e) {
        case Edit::Nothing: break;
        case Edit::SameAgain:
            // A text, an empty text and an empty number given what they show.
            w->ImText1[8]->SetText(w->FieldText(8));
            w->ImText1[2]->SetText(w->FieldText(2));
            w->ImNumber1[9]->SetValue(w->ImNumber1[9]->Value());
            break;
        case Edit::Changed: w->ImText1[8]->SetText(QStringLiteral("変更")); break;
        }
    }
    static std::vector<Way> ways()
    {
        return {
            {"次の宅地", [](kl_02* w) { w->HandleToolbarCommand(QStringLiteral("ID_次の宅地")); }, 3},
            {"前の宅地", [](kl_02* w) { w->HandleToolbarCommand(QStringLiteral("ID_前の宅地")); }, 1},
            {"a key typed", [](kl_02* w) { enterKey(w, site(3)); }, 3},
            {"次の宅地 in the list", [](kl_02* w) { w->HandleToolbarCommand(QStringLiteral("ID_次の宅地")); }, 3,
             [](kl_02* w) {
                 w->ZpfSearchReDisp(0, QString());
                 EXPECT_EQ(w->ListGrid()->MaxRows(), 3);
             }},
            {"戻る", [](kl_02* w) { w->HandleToolbarCommand(QStringLiteral("ID_戻る")); }, 0},
        };
    }
};

TEST_F(RecordLeavingTest, ARecordIsWrittenOrAskedAboutOnlyWhenTheUserChangedIt)
{
    for (const bool readOnly : {false, true}) {
        for (const Edit e : {Edit::Nothing, Edit::SameAgain, Edit::Changed}) {
            for (const Way& way : ways()) {
                SCOPED_TRACE(std::string(readOnly ? "read-only, " : "writable, ") + nameOf(e) + ", " + way.what);
                jet::SetFileConditions({});
                const QByteArray bytes = testsupport::readBytes(siteFile(201));
                if (readOnly) refuseWrites();
                kl_02* w = open();
                QPointer<kl_02> alive(w);
                enterKey(w, site(2));
                ASSERT_EQ(w->FieldText(8), ownerOf(2));
                way.before(w);
                ASSERT_EQ(kelst::State().CurrentSiteKey, site(2));
                edit(w, e);
                ui::script::reset();
                ui::script::answer(ui::vbYes);
                way.act(w);
                QCoreApplication::processEvents();
                flush();
                const bool asks = readOnly && e == Edit::Changed;
                // Nothing about the record is said unless the file refused a change (the
                // main menu a close brings back may say its own).
                EXPECT_EQ(said(QStringLiteral("保存")) + said(QStringLiteral("読み取り専用")), asks ? 2 : 0)
                    << promptsText();
                if (asks) {
                    EXPECT_EQ(said(leaveQuestion()), 1);
                    EXPECT_EQ(said(QStringLiteral("標準宅地「中央区 A 2-0」")), 1);
                    EXPECT_EQ(said(QStringLiteral("読み取り専用")), 1);
                }
                // The window went where the command goes, showing that site as stored.
                if (way.goesTo == 0) {
                    EXPECT_TRUE(alive.isNull());
                } else {
                    ASSERT_FALSE(alive.isNull());
                    EXPECT_EQ(kelst::State().CurrentSiteKey, site(way.goesTo));
                    EXPECT_EQ(w->KeyFields(), site(way.goesTo));
                    EXPECT_EQ(w->FieldText(8), ownerOf(way.goesTo));
                }
                jet::SetFileConditions({});
                if (!readOnly && e == Edit::Changed) {
                    EXPECT_EQ(stored(site(2), QStringLiteral("所有者名")).toText(), QStringLiteral("変更"));
                } else {
                    EXPECT_EQ(testsupport::readBytes(siteFile(201)), bytes);
                    EXPECT_TRUE(stored(site(2), QStringLiteral("略称")).isNull());
                    EXPECT_TRUE(stored(site(2), QStringLiteral("地積")).isNull());
                }
                if (alive) delete w;
                flush();
                EXPECT_EQ(besideSiteFile(), QStringList{});
                // The next case starts from the sites as they were.
                if (!readOnly && e == Edit::Changed) {
                    ASSERT_TRUE(testsupport::writeBytes(siteFile(201), bytes));
                }
            }
        }
    }
}

// A change the file refuses, answered いいえ: the window stays on the record with the
// change, its key back in the key fields, and the file as it was.
TEST_F(RecordLeavingTest, AChangeTheFileRefusesAnsweredNoStaysWithTheChange)
{
    const QByteArray bytes = testsupport::readBytes(siteFile(201));
    refuseWrites();
    for (const Way& way : ways()) {
        SCOPED_TRACE(way.what);
        kl_02* w = open();
        QPointer<kl_02> alive(w);
        enterKey(w, site(2));
        way.before(w);
        edit(w, Edit::Changed);
        ui::script::reset();
        ui::script::answer(ui::vbNo);
        way.act(w);
        QCoreApplication::processEvents();
        flush();
        EXPECT_EQ(said(leaveQuestion()), 1);
        ASSERT_FALSE(alive.isNull());
        EXPECT_EQ(kelst::State().CurrentSiteKey, site(2));
        EXPECT_EQ(w->KeyFields(), site(2));
        EXPECT_EQ(w->FieldText(8), QStringLiteral("変更"));
        delete w;
        flush();
    }
    jet::SetFileConditions({});
    EXPECT_EQ(testsupport::readBytes(siteFile(201)), bytes);
    EXPECT_EQ(besideSiteFile(), QStringList{});
}

// The name a municipality the master dropped is stored under is read from its site
// file, which is left as it was found, with nothing beside it, writable or not.
TEST_F(RecordLeavingTest, AFileReadForTheNameOfADroppedMunicipalityIsLeftAsFound)
{
    const kelst::SiteKey dropped = Key(219, QStringLiteral("春日市"), QStringLiteral("B"), 1);
    addSite(dropped);
    const QString file = QFileInfo(siteFile(219)).absoluteFilePath();
    const QByteArray bytes = testsupport::readBytes(file);
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only" : "writable");
        if (readOnly)
            jet::SetFileConditions([file](const QString& p) {
                return p == file ? jet::FileCondition::WriteRefused : jet::FileCondition::AsIs;
            });
        EXPECT_EQ(kl_mst::StoredMunicipalityName(219), QStringLiteral("春日市"));
        jet::SetFileConditions({});
        EXPECT_EQ(testsupport::readBytes(file), bytes);
        QStringList beside;
        for (const QString& name : QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files))
            if (name.startsWith(QFileInfo(file).fileName()) && name != QFileInfo(file).fileName()) beside << name;
        EXPECT_EQ(beside, QStringList{});
    }
}

}  // namespace

}  // namespace kl_02_leaving_test
