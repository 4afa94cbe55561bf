// Splitting a file into numbered pieces and joining them again.

#include "common/file_split.h"

#include "archive_tools.h"
#include "cut_off.h"
#include "no_trash.h"
#include "own_trash.h"
#include "platform/fs/files.h"
#include "platform/fs/path.h"
#include "platform/ui/message.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace file_split_test {

namespace {

using testsupport::readBytes;
using testsupport::writeBytes;

// Gives each test a folder for the pieces and a trash inside the temporary folder, with helpers
// that read back what a split left in either.
class FileSplitTest : public testsupport::AppTest {
protected:
    // Replaced pieces go to the trash: a trash of this test's own.
    void SetUp() override
    {
        AppTest::SetUp();
        // SplitFile does not make its target folder but refuses a missing one with -2, so the
        // folder has to exist beforehand.
        QDir().mkpath(path(QStringLiteral("pieces")));
        trash_.emplace(appFolder());
    }

    void TearDown() override
    {
        // Reverse order of SetUp(): the trash lies in the application folder, so it goes before
        // the base class cleans up.
        trash_.reset();
        AppTest::TearDown();
    }

    // The names of the files now in the trash, sorted by name. This is the files part only,
    // without the records kept about them.
    QStringList trashed() const { return QDir(path(QStringLiteral("home/data/Trash/files"))).entryList(QDir::Files); }

    std::optional<testsupport::OwnTrash> trash_;

    // Sizes of the pieces base.000, base.001 and so on. Counting stops at the first number
    // missing, so a piece beyond a gap does not show up here and needs a check of its own.
    std::vector<qint64> pieceSizes(const QString& base)
    {
        std::vector<qint64> sizes;
        for (int i = 0;; ++i) {
            const QFileInfo fi(path(QStringLiteral("pieces/%1.%2").arg(base).arg(i, 3, 10, QLatin1Char('0'))));
            if (!fi.exists()) break;
            sizes.push_back(fi.size());
        }
        return sizes;
    }
};

TEST_F(FileSplitTest, SplitsIntoBlockRoundedPiecesAndJoinsBack)
{
    // mode and size are passed by reference and may come back changed, so each row holds them
    // before and after the call. pieces lists the expected sizes in order and is empty where the
    // split is refused.
    struct Case {
        const char* what;
        QString name;
        int length;
        std::int16_t mode;
        double size;
        int result;
        std::int16_t modeAfter;
        double sizeAfter;
        std::vector<qint64> pieces;
    };
    // Piece sizes are rounded up to blocks of 10,000 bytes: 25,000 becomes 30,000, so 62,000 bytes
    // give 30,000, 30,000 and 2,000. Halves of 25,000 are 12,500 each, rounded up to 20,000, which
    // leaves 5,000. Mode 0 comes back as 1 and its size of 99 is replaced by 12,500. An empty file
    // still gives one piece of 0 bytes.
    const Case cases[] = {
        {"size 25000", QStringLiteral("Zk_Kl_Bk.lzh"), 62000, 2, 25000, 0, 2, 25000, {30000, 30000, 2000}},
        {"size equal to a block", QStringLiteral("a.bin"), 10000, 2, 10000, 0, 2, 10000, {10000}},
        {"last byte joins the piece", QStringLiteral("b.bin"), 10001, 2, 10001, 0, 2, 10001, {10001}},
        {"halves", QStringLiteral("c.bin"), 25000, 1, 0, 0, 1, 12500, {20000, 5000}},
        {"mode 0 is halves", QStringLiteral("d.bin"), 25000, 0, 99, 0, 1, 12500, {20000, 5000}},
        {"two full stops", QStringLiteral("DATA.TAR.LZH"), 35000, 2, 20000, 0, 2, 20000, {20000, 15000}},
        {"empty file", QStringLiteral("e.bin"), 0, 1, 0, 0, 1, 0, {0}},
        {"larger than the file", QStringLiteral("f.bin"), 5000, 2, 5001, -4, 2, 5001, {}},
        {"size zero", QStringLiteral("g.bin"), 5000, 2, 0, -3, 2, 0, {}},
    };
    std::uint32_t seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets a seed of its own, so content left over from another row could not pass
        // for this one.
        const QByteArray content = tooltest::noise(c.length, seed++);
        const QString source = path(QStringLiteral("src/") + c.name);
        ASSERT_TRUE(writeBytes(source, content));
        QString folder = path(QStringLiteral("pieces"));
        std::int16_t mode = c.mode;
        double size = c.size;
        // A count that no split gives, so the values checked below must have been written by
        // SplitFile.
        std::int32_t count = -7;
        const vb::Variant r = ZkGlobal::SplitFile(source, folder, mode, size, count);
        ASSERT_EQ(r.type(), vb::VarType::Integer);
        EXPECT_EQ(r.numberValue(), c.result);
        EXPECT_EQ(mode, c.modeAfter);
        EXPECT_EQ(size, c.sizeAfter);
        // The base ends at the first full stop, not the last: DATA.TAR.LZH is split into DATA.000
        // and DATA.001.
        const QString base = c.name.left(c.name.indexOf(u'.'));
        EXPECT_EQ(pieceSizes(base), c.pieces);
        // A size larger than the file is refused with -4, yet count is still set, to the one piece
        // the file would make.
        if (c.result == -4) {
            EXPECT_EQ(count, 1);
        }
        if (c.result != 0) continue;
        EXPECT_EQ(count, static_cast<int>(c.pieces.size()));
        // folder is passed by reference too and comes back ending in a separator.
        EXPECT_TRUE(folder.endsWith(QDir::separator()));

        const QString joined = path(QStringLiteral("joined/") + c.name);
        QDir().mkpath(path(QStringLiteral("joined")));
        // Only the first piece is named; the join finds the others by their numbers. An empty
        // Variant means success, a number means a refusal.
        const vb::Variant j =
            ZkGlobal::JoinFile(joined, path(QStringLiteral("pieces/") + base + QStringLiteral(".000")));
        EXPECT_TRUE(j.isEmpty());
        EXPECT_EQ(readBytes(joined), content);
    }
}

TEST_F(FileSplitTest, MissingSourceOrFolder)
{
    QString folder = path(QStringLiteral("pieces"));
    std::int16_t mode = 2;
    double size = 100;
    std::int32_t count = 0;
    EXPECT_EQ(ZkGlobal::SplitFile(path(QStringLiteral("none.bin")), folder, mode, size, count).numberValue(), -1);
    writeBytes(path(QStringLiteral("a.bin")), "abc");
    QString noFolder = path(QStringLiteral("nowhere"));
    // The file has 3 bytes and the size is 100, which would give -4 in a folder that exists. The
    // result of -2 shows that the folder is checked first.
    EXPECT_EQ(ZkGlobal::SplitFile(path(QStringLiteral("a.bin")), noFolder, mode, size, count).numberValue(), -2);
}

TEST_F(FileSplitTest, SplitRemovesOlderPiecesOfTheSameBase)
{
    for (int i = 0; i < 6; ++i)
        writeBytes(path(QStringLiteral("pieces/Zk_Kl_Bk.%1").arg(i, 3, 10, QLatin1Char('0'))), "old");
    // Another case and a fourth digit still make this an older piece of the same base, so the
    // split has to remove it as well.
    writeBytes(path(QStringLiteral("pieces/ZK_KL_BK.1000")), "old");
    writeBytes(path(QStringLiteral("pieces/Other.003")), "keep");
    const QByteArray content = tooltest::noise(25000, 3);
    writeBytes(path(QStringLiteral("Zk_Kl_Bk.lzh")), content);
    QString folder = path(QStringLiteral("pieces"));
    std::int16_t mode = 2;
    double size = 10000;
    std::int32_t count = 0;
    ASSERT_EQ(ZkGlobal::SplitFile(path(QStringLiteral("Zk_Kl_Bk.lzh")), folder, mode, size, count).numberValue(), 0);
    EXPECT_EQ(count, 3);
    // The older 003 to 005 lie beyond the new set. Had they stayed, they would follow straight on
    // from the new 002 and pass for parts of the same file.
    EXPECT_EQ(pieceSizes(QStringLiteral("Zk_Kl_Bk")), (std::vector<qint64>{10000, 10000, 5000}));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("pieces/ZK_KL_BK.1000"))));
    EXPECT_EQ(readBytes(path(QStringLiteral("pieces/Other.003"))), "keep");
    // Pieces that are replaced and pieces that are only removed both go to the trash.
    EXPECT_EQ(trashed().size(), 7);  // 000 to 005 and 1000

    writeBytes(path(QStringLiteral("back.lzh")), "older target");
    // The join is given piece 002 but still starts at 000, as the full content shows. The older
    // back.lzh goes to the trash first.
    ASSERT_TRUE(
        ZkGlobal::JoinFile(path(QStringLiteral("back.lzh")), path(QStringLiteral("pieces/Zk_Kl_Bk.002"))).isEmpty());
    EXPECT_EQ(readBytes(path(QStringLiteral("back.lzh"))), content);
    EXPECT_TRUE(trashed().contains(QStringLiteral("back.lzh")));
}

TEST_F(FileSplitTest, JoinRefusalsLeaveTheTarget)
{
    const QString target = path(QStringLiteral("target.lzh"));
    writeBytes(target, "precious");
    // A target ending in a separator.
    EXPECT_EQ(ZkGlobal::JoinFile(path(QStringLiteral("dir/")), path(QStringLiteral("pieces/x.000"))).numberValue(), -1);
    // No first piece at all.
    EXPECT_EQ(ZkGlobal::JoinFile(target, path(QStringLiteral("pieces/x.000"))).numberValue(), -2);
    // A later piece exists but piece 000 does not.
    writeBytes(path(QStringLiteral("pieces/x.001")), "tail");
    // The piece named does exist, but without piece 000 there is nothing to start from, so the
    // result is the same as with no pieces at all.
    EXPECT_EQ(ZkGlobal::JoinFile(target, path(QStringLiteral("pieces/x.001"))).numberValue(), -2);
    EXPECT_EQ(readBytes(target), "precious");
    // An empty trash shows that the refusal comes before the target is moved or replaced.
    EXPECT_TRUE(trashed().isEmpty());
}

// A piece or a joined target that is a link is written through: the file it names
// gets the new content, the link stays a link to it, and the trash keeps the old
// content of that file, under its name.
TEST_F(FileSplitTest, ALinkWrittenThroughKeepsTheOldContentOfWhatItNames)
{
    const QByteArray content = tooltest::noise(25000, 7);
    writeBytes(path(QStringLiteral("Zk_Kl_Bk.lzh")), content);
    QDir().mkpath(path(QStringLiteral("real")));
    writeBytes(path(QStringLiteral("real/first-piece.bin")), "old first piece");
    // The link stands where the split will write its first piece, so piece 000 has to end up in
    // real/first-piece.bin.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("real/first-piece.bin")), path(QStringLiteral("pieces/Zk_Kl_Bk.000"))));
    QString folder = path(QStringLiteral("pieces"));
    std::int16_t mode = 2;
    double size = 10000;
    std::int32_t count = 0;
    ASSERT_EQ(ZkGlobal::SplitFile(path(QStringLiteral("Zk_Kl_Bk.lzh")), folder, mode, size, count).numberValue(), 0);
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("pieces/Zk_Kl_Bk.000"))).isSymLink());
    EXPECT_EQ(readBytes(path(QStringLiteral("real/first-piece.bin"))), content.left(10000));
    // The trash holds the old content under the name of the real file, not under the link's name
    // Zk_Kl_Bk.000.
    EXPECT_EQ(readBytes(path(QStringLiteral("home/data/Trash/files/first-piece.bin"))), "old first piece");

    writeBytes(path(QStringLiteral("real/real.bin")), "older joined file");
    ASSERT_TRUE(QFile::link(path(QStringLiteral("real/real.bin")), path(QStringLiteral("whole.bin"))));
    ASSERT_TRUE(
        ZkGlobal::JoinFile(path(QStringLiteral("whole.bin")), path(QStringLiteral("pieces/Zk_Kl_Bk.000"))).isEmpty());
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("whole.bin"))).isSymLink());
    EXPECT_EQ(QFileInfo(path(QStringLiteral("whole.bin"))).symLinkTarget(), path(QStringLiteral("real/real.bin")));
    EXPECT_EQ(readBytes(path(QStringLiteral("real/real.bin"))), content);
    EXPECT_EQ(readBytes(path(QStringLiteral("home/data/Trash/files/real.bin"))), "older joined file");
    // Just the two real files were trashed; neither link went there itself.
    EXPECT_EQ(trashed(), (QStringList{QStringLiteral("first-piece.bin"), QStringLiteral("real.bin")}));
}

// Where no trash takes the older pieces a split replaces or removes (none there, or
// one that stands but takes nothing), they are the user's: one question names them
// all before the first piece is written. いいえ leaves every one and writes nothing
// (-5); はい lets them go, nothing left beside them. Pieces of another base are not
// named. A join asks nothing: its caller asked for its target (the restore's target
// is its own work copy).
TEST_F(FileSplitTest, WhereNoTrashTakesTheOlderPiecesTheSplitAsksOnceFirst)
{
    const QByteArray content = tooltest::noise(25000, 9);
    writeBytes(path(QStringLiteral("Zk_Kl_Bk.lzh")), content);
    QStringList older;
    // Four older pieces against a new set of three: 000 to 002 would be replaced and 003 only
    // removed, and the question has to name all four.
    for (int i = 0; i < 4; ++i) older << path(QStringLiteral("pieces/Zk_Kl_Bk.%1").arg(i, 3, 10, QLatin1Char('0')));
    QStringList named;
    // The question shows resolved paths, so the expected names are resolved in the same way.
    for (const QString& p : older) named << fs::resolve(p);
    for (const testsupport::NoTrash how :
         {testsupport::NoTrash::None, testsupport::NoTrash::Refusing, testsupport::NoTrash::RefusingLate}) {
        SCOPED_TRACE(testsupport::NameOf(how));
        for (const QString& p : older) writeBytes(p, "old");
        writeBytes(path(QStringLiteral("pieces/Other.000")), "keep");
        writeBytes(path(QStringLiteral("back.lzh")), "older target");
        testsupport::TrashTakesNothing away(appFolder(), how);
        // Where this kind of missing trash cannot be set up, it is skipped rather than counted as
        // a failure.
        if (!away.ok()) continue;
        // いいえ comes first because it leaves every file as it was, so はい starts from the same four
        // older pieces.
        for (const bool yes : {false, true}) {
            SCOPED_TRACE(yes ? "はい" : "いいえ");
            ui::script::reset();
            ui::script::answer(yes ? ui::vbYes : ui::vbNo);
            QString folder = path(QStringLiteral("pieces"));
            std::int16_t mode = 2;
            double size = 10000;
            std::int32_t count = 0;
            EXPECT_EQ(
                ZkGlobal::SplitFile(path(QStringLiteral("Zk_Kl_Bk.lzh")), folder, mode, size, count).numberValue(),
                yes ? 0 : -5);
            // Exactly one question, with the four pieces in order; Other.000 is not in it.
            EXPECT_EQ(ui::script::prompts(), std::vector<QString>{testsupport::permanentDeletionQuestion(named)});
            EXPECT_EQ(readBytes(path(QStringLiteral("pieces/Other.000"))), "keep");
            if (!yes) {
                for (const QString& p : older) EXPECT_EQ(readBytes(p), "old") << p.toStdString();
                // The four older pieces and Other.000. Hidden files are counted, so a temporary
                // file left by the refused split would make it six.
                EXPECT_EQ(QDir(path(QStringLiteral("pieces"))).entryList(QDir::Files | QDir::Hidden).size(), 5);
                continue;
            }
            EXPECT_EQ(pieceSizes(QStringLiteral("Zk_Kl_Bk")), (std::vector<qint64>{10000, 10000, 5000}));
            // Piece 003 is gone although no new piece takes its place, and nothing hidden remains
            // beside the new set.
            EXPECT_EQ(QDir(path(QStringLiteral("pieces"))).entryList(QDir::Files | QDir::Hidden),
                      (QStringList{QStringLiteral("Other.000"), QStringLiteral("Zk_Kl_Bk.000"),
                                   QStringLiteral("Zk_Kl_Bk.001"), QStringLiteral("Zk_Kl_Bk.002")}));
        }
        // Empties the record of boxes, so that a question asked by the join would show up in the
        // check below. No answer is queued, since none should be needed.
        ui::script::reset();
        ASSERT_TRUE(ZkGlobal::JoinFile(path(QStringLiteral("back.lzh")), path(QStringLiteral("pieces/Zk_Kl_Bk.000")))
                        .isEmpty());
        EXPECT_EQ(readBytes(path(QStringLiteral("back.lzh"))), content);
        EXPECT_TRUE(ui::script::prompts().empty());
        EXPECT_TRUE(away.nothingTaken());
        QFile::remove(path(QStringLiteral("pieces/Other.000")));
    }
}

// A split or a join cut off where a file takes its name leaves each file old or new,
// never none: a piece before its rename is the old piece while the earlier ones are
// new; the joined target is the older one before its rename, the joined file after.
// What the cut left goes at the next start, by the names written down for it.
TEST_F(FileSplitTest, ASplitOrJoinCutOffLeavesEachFileOldOrNew)
{
    const QByteArray content = tooltest::noise(25000, 5);
    writeBytes(path(QStringLiteral("Zk_Kl_Bk.lzh")), content);
    for (int i = 0; i < 3; ++i) writeBytes(path(QStringLiteral("pieces/Zk_Kl_Bk.00%1").arg(i)), "old piece");
    // SplitFile changes its arguments, so each call gets fresh ones.
    auto split = [&] {
        QString folder = path(QStringLiteral("pieces"));
        std::int16_t mode = 2;
        double size = 10000;
        std::int32_t count = 0;
        return ZkGlobal::SplitFile(path(QStringLiteral("Zk_Kl_Bk.lzh")), folder, mode, size, count).numberValue();
    };
    {
        testsupport::CutOff cut(appFolder());
        // Cuts at the rename that gives piece 001 its name. The false means before that rename, as
        // the loop over both cases further down shows.
        cut.atRename(QStringLiteral("Zk_Kl_Bk.001"), 1, false, path(QStringLiteral("pieces")));
        // The call itself runs to its end and reports 0. putBack() then brings back the files as
        // they stood at the cut, which is what the checks below look at.
        EXPECT_EQ(split(), 0);
        ASSERT_TRUE(cut.taken());
        ASSERT_TRUE(cut.putBack());
    }
    fs::removeRecordedTemporaries();  // the next start
    // Piece 000 had taken its name before the cut and is new; 001 and 002 are still the old ones.
    EXPECT_EQ(readBytes(path(QStringLiteral("pieces/Zk_Kl_Bk.000"))), content.left(10000));
    EXPECT_EQ(readBytes(path(QStringLiteral("pieces/Zk_Kl_Bk.001"))), QByteArray("old piece"));
    EXPECT_EQ(readBytes(path(QStringLiteral("pieces/Zk_Kl_Bk.002"))), QByteArray("old piece"));
    // Only the three pieces remain, so the clean-up also took the hidden temporary file of the
    // piece that was cut off.
    EXPECT_EQ(QDir(path(QStringLiteral("pieces"))).entryList(QDir::Files | QDir::Hidden).size(), 3);

    // A complete split, because the joins below need three pieces that belong together.
    ASSERT_EQ(split(), 0);
    for (const bool after : {false, true}) {
        SCOPED_TRACE(after ? "after the rename" : "before the rename");
        // Written again for each pass, since the pass before may have left either the older target
        // or the joined file.
        writeBytes(path(QStringLiteral("back.lzh")), "older target");
        {
            testsupport::CutOff cut(appFolder());
            cut.atRename(QStringLiteral("back.lzh"), 1, after, appFolder());
            EXPECT_TRUE(
                ZkGlobal::JoinFile(path(QStringLiteral("back.lzh")), path(QStringLiteral("pieces/Zk_Kl_Bk.000")))
                    .isEmpty());
            ASSERT_TRUE(cut.taken());
            ASSERT_TRUE(cut.putBack());
        }
        fs::removeRecordedTemporaries();
        EXPECT_EQ(readBytes(path(QStringLiteral("back.lzh"))), after ? content : QByteArray("older target"));
        // The temporary file of a join begins with a dot and the target's name. None may be left,
        // whichever side of the rename the cut fell on.
        EXPECT_TRUE(QDir(appFolder()).entryList({QStringLiteral(".back.lzh*")}, QDir::Files | QDir::Hidden).isEmpty());
    }
}

}  // namespace

}  // namespace file_split_test
