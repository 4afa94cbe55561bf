// The sentence master window opened from the site-record window's sentence buttons:
// the hand-over, registering (new titles on top, replacing after a question),
// deleting ticked sentences, moving sentences, handing a sentence back, and a caller
// that closed meanwhile.

#include "sites_fixture.h"

#include "kit/work_windows.h"
#include "masters/kl_bun.h"

#include <QPushButton>

namespace sentence_master_test {

namespace {

using namespace sitesfixture;

class SentenceMasterTest : public SitesTest {
protected:
    void SetUp() override
    {
        SitesTest::SetUp();
        app::RegisterWorkWindow(QStringLiteral("kl_bun"), &kl_bun::Open);
    }
    void TearDown() override
    {
        if (kl_bun* b = kl_bun::Loaded()) {
            ui::script::answer(ui::vbNo);
            b->close();
        }
        flush();
        app::UnregisterWorkWindow(QStringLiteral("kl_bun"));
        SitesTest::TearDown();
    }

    static QString masterFile(const QString& name)
    {
        return kelst::State().TextMasterFolder + QStringLiteral("/") + name + QStringLiteral(".MDB");
    }

    // Title → position, in position order.
    static std::vector<std::pair<QString, double>> stored(const QString& name)
    {
        std::vector<std::pair<QString, double>> out;
        auto db = jet::OpenDatabase(masterFile(name));
        auto rs = db->OpenRecordset(QStringLiteral("SELECT * FROM 主テーブル ORDER BY 行番号, タイトル"),
                                    jet::dbOpenSnapshot);
        for (; !rs->IsEOF(); rs->MoveNext())
            out.emplace_back(
                rs->Value(QStringLiteral("タイトル")).toText(),
                rs->Value(QStringLiteral("行番号")).isNull() ? -1 : rs->Value(QStringLiteral("行番号")).numberValue());
        rs.reset();
        db->Close();
        return out;
    }
    static QString sentence(const QString& name, const QString& title)
    {
        auto db = jet::OpenDatabase(masterFile(name));
        auto rs = db->OpenRecordset(QStringLiteral("SELECT 内容 FROM 主テーブル WHERE タイトル = ?"),
                                    jet::dbOpenSnapshot, {vb::Variant(title)});
        const QString text = rs->IsEOF() ? QStringLiteral("<none>") : rs->Value(QStringLiteral("内容")).toText();
        rs.reset();
        db->Close();
        return text;
    }
    static QStringList titles(kl_bun* b)
    {
        QStringList out;
        for (int r = 1; r <= b->vaSpread1->MaxRows(); ++r) out << b->Cell(2, r);
        return out;
    }
    static void registerSentence(kl_bun* b, const QString& title, const QString& text)
    {
        b->ImText1[0]->SetText(title);
        b->ImText1[1]->SetText(text);
        b->CSCmdBtn1_Click(3);
    }
};

TEST_F(SentenceMasterTest, ASentenceButtonHandsOverItsMasterAndField)
{
    kl_02* w = open();
    w->SelectPage(2);
    w->SetFieldText(9, QStringLiteral("今の文"));
    ASSERT_TRUE(w->CSCmdBtn2[0]->isEnabled());
    w->CSCmdBtn2[0]->click();
    kl_bun* b = kl_bun::Loaded();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Pick().MasterName, QStringLiteral("BUN_001"));
    EXPECT_EQ(b->Pick().MaxLength, 160);
    EXPECT_EQ(b->Pick().FieldIndex, 9);
    EXPECT_EQ(b->Pick().Caller, w);
    EXPECT_EQ(b->ImText1[1]->Text(), QStringLiteral("今の文"));
    EXPECT_EQ(b->ImText1[1]->MaxLength(), 160);
    EXPECT_EQ(b->ImText1[1]->size(), w->ImText1[9]->size());
    EXPECT_TRUE(b->isVisible());
    EXPECT_EQ(b->windowTitle(), QStringLiteral("文章メンテナンス"));
    // The missing master was made: sentences as text of that length, or memo from 200 on.
    auto sentenceField = [](const QString& name) {
        auto db = jet::OpenDatabase(masterFile(name));
        for (const jet::Field& f : db->GetTableDef(QStringLiteral("主テーブル")).Fields)
            if (f.Name == QStringLiteral("内容")) return std::pair<int, int>{f.Type, f.Size};
        return std::pair<int, int>{0, 0};
    };
    EXPECT_EQ(sentenceField(QStringLiteral("BUN_001")), (std::pair<int, int>{jet::dbText, 160}));
    w->CSCmdBtn2[6]->click();
    EXPECT_EQ(kl_bun::Loaded(), b);  // one window, turned to the new request
    EXPECT_EQ(b->Pick().MasterName, QStringLiteral("BUN_007"));
    EXPECT_EQ(b->Pick().FieldIndex, 52);
    EXPECT_EQ(sentenceField(QStringLiteral("BUN_007")).first, jet::dbMemo);
}

TEST_F(SentenceMasterTest, NewTitlesGoOnTopAndAKnownTitleIsReplacedAfterAsking)
{
    kl_02* w = open();
    w->CSCmdBtn2[1]->click();
    kl_bun* b = kl_bun::Loaded();
    ASSERT_NE(b, nullptr);
    const QString m = QStringLiteral("BUN_002");
    registerSentence(b, QStringLiteral("一"), QStringLiteral("最初の文"));
    registerSentence(b, QStringLiteral("二"), QStringLiteral("次の文"));
    EXPECT_EQ(titles(b), (QStringList{QStringLiteral("二"), QStringLiteral("一")}));
    EXPECT_EQ(stored(m),
              (std::vector<std::pair<QString, double>>{{QStringLiteral("二"), 1}, {QStringLiteral("一"), 2}}));
    EXPECT_EQ(ui::script::prompts(), (std::vector<QString>{QStringLiteral("新規に文章を登録しました！"),
                                                           QStringLiteral("新規に文章を登録しました！")}));

    // A known title: No writes nothing, Yes replaces the sentence where it stands.
    ui::script::reset();
    ui::script::answer(ui::vbNo);
    registerSentence(b, QStringLiteral("一"), QStringLiteral("直した文"));
    EXPECT_EQ(sentence(m, QStringLiteral("一")), QStringLiteral("最初の文"));
    ui::script::answer(ui::vbYes);
    registerSentence(b, QStringLiteral("一"), QStringLiteral("直した文"));
    EXPECT_EQ(sentence(m, QStringLiteral("一")), QStringLiteral("直した文"));
    EXPECT_EQ(titles(b), (QStringList{QStringLiteral("二"), QStringLiteral("一")}));
    EXPECT_EQ(ui::script::prompts(),
              (std::vector<QString>{QStringLiteral("すでに同じタイトルの文章が存在します！更新しても良いですか？"),
                                    QStringLiteral("すでに同じタイトルの文章が存在します！更新しても良いですか？"),
                                    QStringLiteral("文章を更新しました！")}));

    // A blank title or sentence is refused with the focus on its box.
    ui::script::reset();
    registerSentence(b, QStringLiteral("  "), QStringLiteral("文"));
    registerSentence(b, QStringLiteral("三"), QStringLiteral("  "));
    EXPECT_EQ(ui::script::prompts(), (std::vector<QString>{QStringLiteral("登録する文章のタイトルを入力して下さい！"),
                                                           QStringLiteral("登録する文章が入力されていません！")}));
    EXPECT_EQ(stored(m).size(), 2u);
}

TEST_F(SentenceMasterTest, TickedSentencesAreDeletedAndMovesRenumber)
{
    kl_02* w = open();
    w->CSCmdBtn2[2]->click();
    kl_bun* b = kl_bun::Loaded();
    ASSERT_NE(b, nullptr);
    const QString m = QStringLiteral("BUN_003");
    for (const char* t : {"A", "B", "C", "D"}) registerSentence(b, QString::fromUtf8(t), QStringLiteral("文"));
    ASSERT_EQ(titles(b), (QStringList{"D", "C", "B", "A"}));

    // Up on row 1 and down on the last row do nothing.
    b->vaSpread1->userMoveTo(2, 1);
    b->SSCommand1_Click(7);
    b->vaSpread1->userMoveTo(2, 4);
    b->SSCommand1_Click(8);
    EXPECT_EQ(titles(b), (QStringList{"D", "C", "B", "A"}));
    // Row 3 up: B and C change places, and the master's positions follow; the tick
    // stays on its grid row.
    b->vaSpread1->SetText(1, 3, vb::Variant(QStringLiteral("1")));
    b->vaSpread1->userMoveTo(2, 3);
    b->SSCommand1_Click(7);
    EXPECT_EQ(titles(b), (QStringList{"D", "B", "C", "A"}));
    EXPECT_EQ(b->vaSpread1->ActiveRow(), 2);
    EXPECT_EQ(b->Cell(1, 3), QStringLiteral("1"));
    EXPECT_EQ(stored(m), (std::vector<std::pair<QString, double>>{{"D", 1}, {"B", 2}, {"C", 3}, {"A", 4}}));
    b->SSCommand1_Click(8);
    EXPECT_EQ(titles(b), (QStringList{"D", "C", "B", "A"}));

    // Delete the ticked (row 3, now B): asked first; No deletes nothing.
    ui::script::reset();
    ui::script::answer(ui::vbNo);
    b->CSCmdBtn1_Click(4);
    EXPECT_EQ(stored(m).size(), 4u);
    ui::script::answer(ui::vbYes);
    b->vaSpread1->SetText(1, 1, vb::Variant(QStringLiteral("1")));
    b->CSCmdBtn1_Click(4);
    EXPECT_EQ(ui::script::prompts(),
              (std::vector<QString>{QStringLiteral("印欄にチェックの入っている文章を削除しても良いですか？"),
                                    QStringLiteral("印欄にチェックの入っている文章を削除しても良いですか？")}));
    EXPECT_EQ(titles(b), (QStringList{"C", "A"}));
    // The gaps stay until the next save of the order, at the latest on closing.
    EXPECT_EQ(stored(m), (std::vector<std::pair<QString, double>>{{"C", 2}, {"A", 4}}));
    b->close();
    EXPECT_EQ(stored(m), (std::vector<std::pair<QString, double>>{{"C", 1}, {"A", 2}}));

    // All on and all off.
    w->CSCmdBtn2[2]->click();
    b = kl_bun::Loaded();
    b->SSCommand1_Click(0);
    EXPECT_EQ(b->Cell(1, 1) + b->Cell(1, 2), QStringLiteral("11"));
    b->SSCommand1_Click(1);
    EXPECT_EQ(b->Cell(1, 1) + b->Cell(1, 2), QStringLiteral("00"));
}

TEST_F(SentenceMasterTest, ClosingHandsTheSentenceBackTrimmedWhenTheCallerIsStillThere)
{
    kl_02* w = open();
    w->SetFieldText(17, QStringLiteral("元の文"));
    w->CSCmdBtn2[1]->click();
    kl_bun* b = kl_bun::Loaded();
    ASSERT_NE(b, nullptr);
    registerSentence(b, QStringLiteral("題"), QStringLiteral("登録した文  "));
    // Recall puts the stored sentence into the boxes; closing asks, Yes writes it back.
    b->ImText1[1]->SetText(QString());
    b->vaSpread1_DblClick(2, 1);
    EXPECT_EQ(b->ImText1[0]->Text(), QStringLiteral("題"));
    EXPECT_EQ(b->ImText1[1]->Text(), QStringLiteral("登録した文"));
    // Blanks typed after it do not reach the field.
    b->ImText1[1]->SetText(b->ImText1[1]->Text() + QStringLiteral("  "));
    ui::script::reset();
    ui::script::answer(ui::vbYes);
    b->CSCmdBtn1_Click(2);
    flush();
    EXPECT_EQ(kl_bun::Loaded(), nullptr);
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("この文章を評価書に代入しますか？")});
    EXPECT_EQ(w->FieldText(17), QStringLiteral("登録した文"));

    // No leaves the field; an empty box asks nothing.
    w->CSCmdBtn2[1]->click();
    ui::script::reset();
    ui::script::answer(ui::vbNo);
    kl_bun::Loaded()->ImText1[1]->SetText(QStringLiteral("別の文"));
    kl_bun::Loaded()->close();
    EXPECT_EQ(w->FieldText(17), QStringLiteral("登録した文"));
    w->CSCmdBtn2[1]->click();
    kl_bun::Loaded()->ImText1[1]->SetText(QStringLiteral("   "));
    ui::script::reset();
    kl_bun::Loaded()->close();
    EXPECT_TRUE(ui::script::prompts().empty());
}

TEST_F(SentenceMasterTest, ACallerThatClosedGetsNothingAndASecondRequestSavesTheOrderFirst)
{
    kl_02* w = open();
    w->CSCmdBtn2[3]->click();
    kl_bun* b = kl_bun::Loaded();
    ASSERT_NE(b, nullptr);
    registerSentence(b, QStringLiteral("X"), QStringLiteral("文X"));
    registerSentence(b, QStringLiteral("Y"), QStringLiteral("文Y"));
    // Moved in the grid only (as a move does before it saves), then a new request.
    b->vaSpread1->SetText(2, 1, vb::Variant(QStringLiteral("X")));
    b->vaSpread1->SetText(2, 2, vb::Variant(QStringLiteral("Y")));
    w->SetFieldText(39, QStringLiteral("行政の文"));
    w->CSCmdBtn2[4]->click();
    EXPECT_EQ(stored(QStringLiteral("BUN_004")),
              (std::vector<std::pair<QString, double>>{{QStringLiteral("X"), 1}, {QStringLiteral("Y"), 2}}));
    EXPECT_EQ(b->Pick().MasterName, QStringLiteral("BUN_005"));
    EXPECT_EQ(b->ImText1[1]->Text(), QStringLiteral("行政の文"));
    EXPECT_EQ(b->vaSpread1->MaxRows(), 0);

    // The site-record window closes first: closing the sentence window asks nothing
    // and writes nowhere.
    ui::script::reset();
    w->close();
    flush();
    ui::script::reset();
    b->ImText1[1]->SetText(QStringLiteral("残った文"));
    b->close();
    flush();
    EXPECT_EQ(kl_bun::Loaded(), nullptr);
    EXPECT_TRUE(ui::script::prompts().empty());
}

}  // namespace

}  // namespace sentence_master_test
