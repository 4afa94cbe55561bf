// The site-record window over a site file that cannot be written: damaged past repair,
// read-only, or on a full disk. Each act the user asks for says why; nothing holds the
// window or the program: after the question that names the record, the window is left
// and the program ended without saving.

#include "kl_02_window_fixture.h"
#include "program_end.h"

#include "platform/jet/open_observer.h"
#include "shell/MDI.h"

#include <algorithm>

namespace kl_02_unwritable_test {

namespace {

using namespace sitesfixture;
using namespace kl_02_window_fixture;

class UnwritableSiteFileTest : public SiteWindowTest {
protected:
    void TearDown() override
    {
        jet::SetFileConditions({});
        SiteWindowTest::TearDown();
    }
    static kelst::SiteKey site() { return Key(201, QStringLiteral("中央区"), QStringLiteral("A"), 1); }
    // The site file in the condition the system hands it over in.
    static void condition(jet::FileCondition c)
    {
        const QString file = QFileInfo(siteFile(201)).absoluteFilePath();
        jet::SetFileConditions([file, c](const QString& p) { return p == file ? c : jet::FileCondition::AsIs; });
    }
    static void damage() { ASSERT_TRUE(testsupport::writeBytes(siteFile(201), QByteArray(16384, char(0x5A)))); }
    static long said(const QString& text)
    {
        const std::vector<QString> p = ui::script::prompts();
        return std::count_if(p.begin(), p.end(), [&](const QString& s) { return s.contains(text); });
    }
    // The question before going on without the record.
    static QString leaveQuestion() { return QStringLiteral("を保存しないで続けますか？"); }
    static QString endQuestion() { return QStringLiteral("を保存しないで終了しますか？"); }
    // The window in a main frame, as the program hosts it (the frame is the caller's).
    static MDI* hostInFrame(kl_02* w)
    {
        auto* frame = new MDI;
        frame->SetDispCloseMsg(false);
        frame->show();
        app::HostWindow(w);
        return frame;
    }
};

// A damaged file the repair cannot mend: every entry of the key says so (not only the
// first), the record never loads and holds nothing, and every command, the close and
// the program's end go on.
TEST_F(UnwritableSiteFileTest, ADamagedFileIsSaidAtEachEntryOfTheKeyAndHoldsNothing)
{
    addSite(site(), {{QStringLiteral("所有者名"), vb::Variant(QStringLiteral("前"))}});
    damage();
    const QByteArray bytes = testsupport::readBytes(siteFile(201));
    kl_02* w = open();
    const QString damaged = QStringLiteral("ｴﾗｰ番号：3343");
    for (int entry = 1; entry <= 3; ++entry) {
        SCOPED_TRACE(entry);
        ui::script::reset();
        enterKey(w, site());
        EXPECT_EQ(said(damaged), 1) << ui::script::prompts().size();
        EXPECT_FALSE(kelst::State().CurrentSiteKey.HasSiteNumber());
    }
    // The commands: nothing to save, nothing said of a record never loaded, each runs.
    w->ImText1[8]->SetText(QStringLiteral("後"));
    for (const char* command : {"ID_保存", "ID_次の宅地"}) {
        SCOPED_TRACE(command);
        ui::script::reset();
        w->HandleToolbarCommand(QString::fromUtf8(command));
        EXPECT_EQ(said(leaveQuestion()), 0);
    }
    ui::script::reset();
    ui::script::answer(ui::vbOK);
    w->HandleToolbarCommand(QStringLiteral("ID_画面クリア"));
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("画面をクリアしても良いですか？")});
    // The program's end takes the window without a question.
    enterKey(w, site());
    QPointer<kl_02> alive(w);
    MDI* frame = hostInFrame(w);
    ui::script::reset();
    EXPECT_TRUE(frame->close());
    flush();
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(testsupport::readBytes(siteFile(201)), bytes);
    delete frame;
}

// A file the system will not let us write, or a full disk: the record loads, each save
// says the cause, and leaving asks whether to go on without it: いいえ stays with the
// edits, はい leaves them unsaved; so do the program's ends.
TEST_F(UnwritableSiteFileTest, ASaveTheFileRefusesSaysWhyEachTimeAndLetsTheUserLeave)
{
    const struct {
        const char* what;
        jet::FileCondition condition;
        const char* cause;
    } cases[] = {
        {"read-only", jet::FileCondition::WriteRefused, "読み取り専用"},
        {"full disk", jet::FileCondition::DiskFull, "ディスクの空き容量が不足しています。"},
    };
    addSite(site(), {{QStringLiteral("所有者名"), vb::Variant(QStringLiteral("前"))}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString cause = QString::fromUtf8(c.cause);
        condition(c.condition);
        kl_02* w = open();
        ui::script::reset();
        enterKey(w, site());
        EXPECT_EQ(w->FieldText(8), QStringLiteral("前"));
        EXPECT_TRUE(ui::script::prompts().empty());
        w->ImText1[8]->SetText(QStringLiteral("後"));

        // 保存, twice: the cause each time, with the file named, and no question.
        for (int time = 1; time <= 2; ++time) {
            ui::script::reset();
            w->HandleToolbarCommand(QStringLiteral("ID_保存"));
            EXPECT_EQ(said(cause), 1) << time;
            EXPECT_EQ(said(QStringLiteral("kl_201_h.MDB")), 1) << time;
            EXPECT_EQ(said(leaveQuestion()), 0);
        }
        // 戻る, answered いいえ: one box, the question naming the record and the cause;
        // the window stays with the edit.
        QPointer<kl_02> alive(w);
        ui::script::reset();
        ui::script::answer(ui::vbNo);
        w->HandleToolbarCommand(QStringLiteral("ID_戻る"));
        flush();
        ASSERT_FALSE(alive.isNull());
        EXPECT_EQ(said(cause), 1);
        EXPECT_EQ(ui::script::prompts().size(), 1u);
        ASSERT_EQ(said(leaveQuestion()), 1);
        EXPECT_EQ(said(QStringLiteral("標準宅地「中央区 A 1-0」")), 1);
        EXPECT_EQ(w->FieldText(8), QStringLiteral("後"));

        // The program's end: each way asks, and いいえ calls it off; はい ends it.
        MDI* frame = hostInFrame(w);
        for (const testsupport::ProgramEndWay& way : testsupport::ProgramEndWays()) {
            SCOPED_TRACE(way.what);
            ui::script::reset();
            ui::script::answer(ui::vbNo);
            EXPECT_FALSE(way.end(*frame));
            EXPECT_EQ(said(endQuestion()), 1);
            EXPECT_EQ(ui::script::prompts().size(), 1u);
            ASSERT_FALSE(alive.isNull());
        }
        ui::script::reset();
        ui::script::answer(ui::vbYes);
        EXPECT_TRUE(frame->close());
        flush();
        EXPECT_TRUE(alive.isNull());
        EXPECT_EQ(said(endQuestion()), 1);
        delete frame;
        jet::SetFileConditions({});
        EXPECT_EQ(stored(site(), QStringLiteral("所有者名")).toText(), QStringLiteral("前"));
    }
}

// Going on without the record (the next site) goes on: the next site shows as its file
// holds it, the edit is lost, and going back shows the record left as stored. Nothing
// is held any more, so neither step nor the close asks again.
TEST_F(UnwritableSiteFileTest, GoingOnWithoutSavingGoesOnAndDropsTheEdit)
{
    addSite(site(), {{QStringLiteral("所有者名"), vb::Variant(QStringLiteral("前"))},
                     {QStringLiteral("整理番号"), vb::Variant(1.0)}});
    const kelst::SiteKey next = Key(201, QStringLiteral("中央区"), QStringLiteral("A"), 2);
    addSite(next, {{QStringLiteral("所有者名"), vb::Variant(QStringLiteral("次"))},
                   {QStringLiteral("整理番号"), vb::Variant(2.0)}});
    const QByteArray bytes = testsupport::readBytes(siteFile(201));
    condition(jet::FileCondition::WriteRefused);
    kl_02* w = open();
    enterKey(w, site());
    w->ImText1[8]->SetText(QStringLiteral("後"));
    ui::script::reset();
    ui::script::answer(ui::vbYes);
    w->HandleToolbarCommand(QStringLiteral("ID_次の宅地"));
    EXPECT_EQ(said(leaveQuestion()), 1);
    EXPECT_EQ(said(QStringLiteral("読み取り専用")), 1) << "the question alone names the cause";
    EXPECT_EQ(ui::script::prompts().size(), 1u);
    EXPECT_EQ(kelst::State().CurrentSiteKey, next);
    EXPECT_EQ(w->FieldText(8), QStringLiteral("次"));
    ui::script::reset();
    w->HandleToolbarCommand(QStringLiteral("ID_前の宅地"));
    EXPECT_TRUE(ui::script::prompts().empty());
    EXPECT_EQ(kelst::State().CurrentSiteKey, site());
    EXPECT_EQ(w->FieldText(8), QStringLiteral("前"));
    QPointer<kl_02> alive(w);
    ui::script::reset();
    w->close();
    flush();
    EXPECT_TRUE(alive.isNull());
    // The close neither asks nor tells of the record (the main menu it brings back may
    // say its own).
    for (const QString& p : ui::script::prompts()) {
        EXPECT_FALSE(p.contains(QStringLiteral("保存")) || p.contains(QStringLiteral("読み取り専用")))
            << p.toStdString();
    }
    jet::SetFileConditions({});
    EXPECT_EQ(testsupport::readBytes(siteFile(201)), bytes);
}

}  // namespace

}  // namespace kl_02_unwritable_test
