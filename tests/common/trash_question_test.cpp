// The one question before what was promised to the trash goes for good: which of a
// replacement's targets it names, and what the answer gives.

#include "data_file_fixture.h"
#include "no_trash.h"
#include "test_support.h"

#include "common/trash_question.h"
#include "platform/fs/path.h"
#include "platform/ui/message.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>
#include <vector>

namespace trash_question_test {

namespace {

class TrashQuestion : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        testsupport::AppTest::SetUp();
        trash_.emplace(appFolder());
        QDir().mkpath(path(QStringLiteral("place/folder")));
        ASSERT_TRUE(testsupport::writeBytes(path(QStringLiteral("place/a.txt")), "a"));
        ASSERT_TRUE(testsupport::writeBytes(path(QStringLiteral("place/B.txt")), "b"));
        ASSERT_TRUE(QFile::link(path(QStringLiteral("place/a.txt")), path(QStringLiteral("place/link.txt"))));
    }
    void TearDown() override
    {
        trash_.reset();
        testsupport::AppTest::TearDown();
    }
    void withoutATrash()
    {
        ASSERT_TRUE(testsupport::writeBytes(path(QStringLiteral("blocked")), "x"));
        qputenv("XDG_DATA_HOME", path(QStringLiteral("blocked/data")).toLocal8Bit());
    }
    // Every target a replacement may meet: files standing (one named twice, once in
    // another letter case), a file not there yet, a folder and a link.
    QStringList targets() const
    {
        return {path(QStringLiteral("place/a.txt")),  path(QStringLiteral("place/new.txt")),
                path(QStringLiteral("place/folder")), path(QStringLiteral("place/link.txt")),
                path(QStringLiteral("place/b.TXT")),  path(QStringLiteral("place/A.TXT"))};
    }

private:
    std::optional<testsupport::OwnTrash> trash_;
};

// Only files that stand under their names and that no trash can take are replaced
// for good, each once, as the disk spells it.
TEST_F(TrashQuestion, ReplacedForGoodNamesTheStandingFilesNoTrashCanTake)
{
    EXPECT_TRUE(kelst::ReplacedForGood(targets()).isEmpty());
    withoutATrash();
    EXPECT_EQ(kelst::ReplacedForGood(targets()),
              (QStringList{path(QStringLiteral("place/a.txt")), path(QStringLiteral("place/B.txt"))}));
    EXPECT_TRUE(kelst::ReplacedForGood({}).isEmpty());
}

// Asked once, naming them; いいえ answers false, はい true; nothing to name asks
// nothing. No file is touched by the question.
TEST_F(TrashQuestion, MayReplaceWithoutTrashAsksOnceNamingThem)
{
    EXPECT_TRUE(kelst::MayReplaceWithoutTrash(targets()));
    EXPECT_TRUE(ui::script::prompts().empty());
    withoutATrash();
    const QString question = testsupport::permanentDeletionQuestion(
        {path(QStringLiteral("place/a.txt")), path(QStringLiteral("place/B.txt"))});
    struct Case {
        int answer;
        bool result;
    };
    for (const Case c : {Case{ui::vbNo, false}, Case{ui::vbYes, true}}) {
        ui::script::reset();
        ui::script::answer(c.answer);
        EXPECT_EQ(kelst::MayReplaceWithoutTrash(targets()), c.result);
        EXPECT_EQ(ui::script::prompts(), std::vector<QString>{question});
        EXPECT_EQ(testsupport::readBytes(path(QStringLiteral("place/a.txt"))), QByteArray("a"));
        EXPECT_EQ(testsupport::readBytes(path(QStringLiteral("place/B.txt"))), QByteArray("b"));
    }
    // いいえ is the button the box offers first.
    ui::script::reset();
    EXPECT_FALSE(kelst::MayReplaceWithoutTrash(targets()));
    ui::script::reset();
    EXPECT_TRUE(kelst::MayReplaceWithoutTrash({path(QStringLiteral("place/new.txt"))}));
    EXPECT_TRUE(ui::script::prompts().empty());
}

// A trash that stands but takes nothing is asked of as no trash, and the question
// comes once, naming them; a link is a file replaced only where the write goes
// through it (named by the link, as the user knows it), once with the file it names.
TEST_F(TrashQuestion, ATrashThatRefusesIsNoTrashAndALinkWrittenThroughCounts)
{
    ASSERT_TRUE(testsupport::writeBytes(path(QStringLiteral("other/c.txt")), "c"));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("other/c.txt")), path(QStringLiteral("place/c-link.txt"))));
    const QStringList linked{path(QStringLiteral("place/c-link.txt")), path(QStringLiteral("place/link.txt")),
                             path(QStringLiteral("place/a.txt"))};
    EXPECT_TRUE(kelst::ReplacedForGood(linked, kelst::Links::WrittenThrough).isEmpty());
    for (const testsupport::NoTrash how :
         {testsupport::NoTrash::None, testsupport::NoTrash::Refusing, testsupport::NoTrash::RefusingLate}) {
        SCOPED_TRACE(testsupport::NameOf(how));
        testsupport::TrashTakesNothing away(appFolder(), how);
        if (!away.ok()) continue;
        EXPECT_EQ(kelst::ReplacedForGood(targets()),
                  (QStringList{path(QStringLiteral("place/a.txt")), path(QStringLiteral("place/B.txt"))}));
        EXPECT_EQ(kelst::ReplacedForGood(linked), QStringList{path(QStringLiteral("place/a.txt"))});
        EXPECT_EQ(kelst::ReplacedForGood(linked, kelst::Links::WrittenThrough),
                  (QStringList{path(QStringLiteral("place/c-link.txt")), path(QStringLiteral("place/link.txt"))}));
        ui::script::reset();
        ui::script::answer(ui::vbNo);
        EXPECT_FALSE(kelst::MayReplaceWithoutTrash(linked, kelst::Links::WrittenThrough));
        EXPECT_EQ(ui::script::prompts(),
                  std::vector<QString>{testsupport::permanentDeletionQuestion(
                      {path(QStringLiteral("place/c-link.txt")), path(QStringLiteral("place/link.txt"))})});
        EXPECT_EQ(testsupport::readBytes(path(QStringLiteral("other/c.txt"))), QByteArray("c"));
        EXPECT_TRUE(away.nothingTaken());
    }
}

// The cause a failed copy names: only a copy that was to keep the old file in the
// trash, failed as the refused trash fails it (Other), with the old file standing.
TEST_F(TrashQuestion, ACopyTheTrashRefusedSaysSo)
{
    const QString standing = path(QStringLiteral("place/a.txt"));
    const QString missing = path(QStringLiteral("place/none.txt"));
    const QString cause = QStringLiteral("元のファイルをごみ箱に移せません。");
    const struct {
        fs::FileError error;
        fs::Replaced old;
        QString target;
        QString said;
    } cases[] = {
        {fs::FileError::Other, fs::Replaced::ToTrash, standing, cause},
        {fs::FileError::Other, fs::Replaced::Dropped, standing, QString()},
        {fs::FileError::Other, fs::Replaced::ToTrash, missing, QString()},
        {fs::FileError::DiskFull, fs::Replaced::ToTrash, standing, QString()},
        {fs::FileError::AccessDenied, fs::Replaced::ToTrash, standing, QString()},
    };
    for (const auto& c : cases) EXPECT_EQ(kelst::TrashRefusalCause(c.error, c.old, c.target), c.said);
}

}  // namespace

}  // namespace trash_question_test
