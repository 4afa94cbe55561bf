// Backups and restores cut off anywhere: what they leave on disk is a whole set or
// the target as it was, and the next run or start settles it.

#include "kan_bakrest_fixture.h"

#include "common/work_records.h"
#include "cut_off.h"
#include "maintenance/restore_recovery.h"
#include "platform/ui/message_watch.h"

namespace KAN_BAKREST_cut_off_test {

namespace {

using bakrestfixture::BakRestTest;
using bakrestfixture::RestoreTest;

// A backup cut off anywhere on the medium leaves a whole set there: the new set is
// written under temporary names, the set there steps aside, the new one takes the
// set's names, and only then does the earlier set leave. A restore after each cut
// brings back the earlier set or the new one, whole, and asks for no missing file.
TEST_F(BakRestTest, ABackupCutOffAtAnyRenameOnTheMediumLeavesAWholeSet)
{
    {
        KAN_BAKREST first;
        backUp(first);
    }
    std::map<QString, QByteArray> earlier = contentsOf(folderOf(3));
    earlier.erase(QStringLiteral("Zk_Kl_Bk.lzh"));
    earlier.erase(QStringLiteral("Zk_Kl_Bk.000"));
    std::map<QString, QByteArray> fresh = earlier;
    fresh[QStringLiteral("added.txt")] = QByteArray("東牟婁郡那智勝浦町 123456789");
    const std::map<QString, QByteArray> medium = contentsOf(dest);
    struct Case {
        int rename;  // counted among the renames on the medium
        bool after;
        bool freshExpected;
    };
    // The new manifest is written under its temporary name, the set there steps
    // aside (manifest, piece), then the new set takes its names (piece, manifest).
    const Case cases[] = {{1, false, false}, {1, true, false}, {2, false, false}, {2, true, true},
                          {3, true, true},   {4, true, false}, {5, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rename " << c.rename << (c.after ? " after" : " before"));
        QDir(dest).removeRecursively();
        for (const auto& [name, bytes] : medium) ASSERT_TRUE(testsupport::writeBytes(dest + u'/' + name, bytes));
        ASSERT_TRUE(
            testsupport::writeBytes(folderOf(3) + QStringLiteral("/added.txt"), fresh[QStringLiteral("added.txt")]));
        {
            testsupport::CutOff cut(appFolder());
            cut.atRename(QStringLiteral("Zk_Kl_Bk"), c.rename, c.after, dest);
            ui::script::reset();
            KAN_BAKREST w;
            backUp(w);
            ASSERT_TRUE(cut.taken());
            ASSERT_TRUE(cut.putBack());
        }
        ui::script::reset();
        // A retry question would be asked again and again: the first is given up.
        ui::script::onMessage([](const ui::Shown& s) {
            if (s.title == QStringLiteral("オープンエラー")) ui::script::answer(ui::vbCancel);
        });
        KAN_BAKREST r;
        r.Prepare(QStringLiteral("復 元"), QStringLiteral("KL_FILE"), 3);
        r.ImTxtDrive[1]->setText(dest);
        r.RESTOR_START();
        ASSERT_FALSE(ui::script::prompts().empty());
        EXPECT_TRUE(ui::script::prompts().back().startsWith(QStringLiteral("復元しました！")))
            << ui::script::prompts().back().toStdString();
        for (const ui::Shown& s : ui::script::shown())
            EXPECT_NE(s.title, QStringLiteral("オープンエラー")) << s.prompt.toStdString();
        EXPECT_EQ(contentsOf(folderOf(3)), c.freshExpected ? fresh : earlier);
    }
}

// A backup cut off inside a copy leaves the copy's temporary file beside the name it
// was writing, up to a whole piece in the data file's folder or on the medium: the
// next backup removes it before it measures the room, by the name written down
// before it was made. Files that only look like one (a six-letter word or a six-digit
// date after the set's names, hidden or not) stay as they are, on the medium and in
// the data file.
TEST_F(BakRestTest, TheNextBackupRemovesOnlyTheTemporaryCopyACutOffOneMade)
{
    const QString data = folderOf(3);
    const QStringList alike{
        dest + QStringLiteral("/~Zk_Kl_Bk.000.backup"),  dest + QStringLiteral("/.~Zk_Kl_Bk.000.mine01"),
        dest + QStringLiteral("/~Zk_Kl_Bk.LST.backup"),  dest + QStringLiteral("/.Zk_Kl_Bk.000.backup"),
        dest + QStringLiteral("/.~Zk_Kl_Bk.000.before"), dest + QStringLiteral("/.~Zk_Kl_Bk.LST.202412"),
        data + QStringLiteral("/.Zk_Kl_Bk.000.backup"),  data + QStringLiteral("/.Zk_Kl_Bk.000.before"),
        data + QStringLiteral("/.Zk_Kl_Bk.000.202412")};
    for (const QString& at : alike) ASSERT_TRUE(testsupport::writeBytes(at, "the user's"));
    auto hidden = [](const QString& folder) {
        QStringList out;
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            if (name.startsWith(u'.')) out << name;
        return out;
    };
    struct Case {
        const char* where;
        int copy;  // the piece goes into the data file's folder first, then onto the medium
        QString folder;
    };
    for (const Case& c : {Case{"data file", 1, data}, Case{"medium", 2, dest}}) {
        SCOPED_TRACE(c.where);
        const QStringList before = hidden(c.folder);
        {
            testsupport::CutOff cut(appFolder());
            cut.atCopy(QStringLiteral("Zk_Kl_Bk.000"), c.copy);
            ui::script::reset();
            KAN_BAKREST w;
            backUp(w);
            ASSERT_TRUE(cut.taken());
            ASSERT_TRUE(cut.putBack());
        }
        QStringList left = hidden(c.folder);
        for (const QString& name : before) left.removeAll(name);
        ASSERT_EQ(left.size(), 1) << left.join(u' ').toStdString();
        const QString temporary = c.folder + u'/' + left[0];
        EXPECT_GT(QFileInfo(temporary).size(), 0);
        ui::script::reset();
        KAN_BAKREST w;
        backUp(w);
        ASSERT_FALSE(ui::script::prompts().empty());
        EXPECT_TRUE(ui::script::prompts().back().startsWith(QStringLiteral("バックアップしました。")));
        EXPECT_FALSE(QFileInfo::exists(temporary));
        for (const QString& at : alike)
            EXPECT_EQ(testsupport::readBytes(at), QByteArray("the user's")) << at.toStdString();
        EXPECT_EQ(hidden(c.folder), before);
    }
}

// A restore cut off between its two renames left the target missing and its earlier
// folder in the run's work folder. The next restore settles it before it starts:
// the earlier folder comes back, the user is told, and the restore goes on.
TEST_F(RestoreTest, ACutOffSwapIsSettledByTheNextRestore)
{
    {
        testsupport::CutOff cut(appFolder());
        cut.atRename(QStringLiteral("0005"), 1, true);
        KAN_BAKREST w;
        ui::script::answer(ui::vbOK);   // the medium
        ui::script::answer(ui::vbYes);  // a set of data file 3 into data file 5
        restore(w);
        ASSERT_TRUE(cut.taken());
        ASSERT_TRUE(cut.putBack());
    }
    ASSERT_FALSE(QFileInfo::exists(folderOf(5)));

    ui::script::reset();
    KAN_BAKREST w;
    ui::script::answer(ui::vbOK);   // the word on the settled restore
    ui::script::answer(ui::vbOK);   // the medium
    ui::script::answer(ui::vbYes);  // a set of data file 3 into data file 5
    restore(w);
    const std::vector<QString> prompts = ui::script::prompts();
    ASSERT_FALSE(prompts.empty());
    EXPECT_EQ(prompts.front(),
              QStringLiteral("前回の復元が途中で終わっていたため、復元前のフォルダを元に戻しました。\r\n") +
                  QDir::toNativeSeparators(folderOf(5)) + QStringLiteral("\r\n\r\nもう一度、復元を行ってください。"));
    EXPECT_TRUE(prompts.back().startsWith(QStringLiteral("復元しました！")));
    EXPECT_EQ(contentsOf(appFolder() + QStringLiteral("/restbak")), targetBefore);
    EXPECT_EQ(contentsOf(folderOf(5)), setFile);
    EXPECT_EQ(QDir(dataFolder()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("0003"), QStringLiteral("0005")}));
    EXPECT_TRUE(kelst::work::Unfinished().empty());
}

// A backup cut off on the medium leaves its sets under other names: the new set
// under "~" names (all a cut after the earlier set left used to leave), the earlier
// set stepped aside under "~old_" names, or a manifest without its piece under the
// set's own names beside a whole new set. The restore takes the whole set that is
// there, and asks for no file that is not.
TEST_F(RestoreTest, ARestoreFindsTheWholeSetACutOffBackupLeftUnderOtherNames)
{
    const QByteArray manifest = testsupport::readBytes(dest + QStringLiteral("/Zk_Kl_Bk.LST"));
    const QByteArray piece = testsupport::readBytes(dest + QStringLiteral("/Zk_Kl_Bk.000"));
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, QByteArray>> files;
    };
    const Case cases[] = {
        {"only the new set's temporary names", {{"~Zk_Kl_Bk.LST", manifest}, {"~Zk_Kl_Bk.000", piece}}},
        {"only the set stepped aside", {{"~old_Zk_Kl_Bk.LST", manifest}, {"~old_Zk_Kl_Bk.000", piece}}},
        {"a manifest without its piece",
         {{"Zk_Kl_Bk.LST", manifest}, {"~Zk_Kl_Bk.LST", manifest}, {"~Zk_Kl_Bk.000", piece}}},
        {"a piece without its manifest",
         {{"Zk_Kl_Bk.000", QByteArray("half")}, {"~old_Zk_Kl_Bk.LST", manifest}, {"~old_Zk_Kl_Bk.000", piece}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(dest).removeRecursively();
        for (const auto& [name, bytes] : c.files)
            ASSERT_TRUE(testsupport::writeBytes(dest + u'/' + QString::fromUtf8(name), bytes));
        ui::script::reset();
        ui::script::onMessage([](const ui::Shown& s) {
            if (s.title == QStringLiteral("オープンエラー")) ui::script::answer(ui::vbCancel);
        });
        KAN_BAKREST w;
        ui::script::answer(ui::vbOK);   // the medium
        ui::script::answer(ui::vbYes);  // a set of data file 3 into data file 5
        restore(w);
        ASSERT_FALSE(ui::script::prompts().empty());
        EXPECT_TRUE(ui::script::prompts().back().startsWith(QStringLiteral("復元しました！")))
            << ui::script::prompts().back().toStdString();
        for (const ui::Shown& s : ui::script::shown())
            EXPECT_NE(s.title, QStringLiteral("オープンエラー")) << s.prompt.toStdString();
        EXPECT_EQ(contentsOf(folderOf(5)), setFile);
    }
}

// A restore ended at any point is settled by the next start to what is true: before
// the swap the target is as it was; between the renames the earlier folder comes
// back; after the swap, and once the earlier folder went to the trash while
// "復元しました！" waited for OK, the restored set stays: a finished restore is never
// called unfinished.
TEST_F(RestoreTest, ARestoreEndedAnywhereIsSettledToWhatIsTrue)
{
    const QString where = QDir::toNativeSeparators(folderOf(5));
    struct Case {
        const char* what;
        int rename;  // 0: at the word that the restore is done
        bool after;
        bool restored;
        QString said;  // "" : nothing to say
    };
    const Case cases[] = {
        {"before the target steps aside", 1, false, false,
         QStringLiteral("前回の復元が途中で終わっていました。復元先のフォルダは復元前のまま変更していません。\r\n") +
             where + QStringLiteral("\r\n\r\nもう一度、復元を行ってください。")},
        {"between the renames", 1, true, false,
         QStringLiteral("前回の復元が途中で終わっていたため、復元前のフォルダを元に戻しました。\r\n") + where +
             QStringLiteral("\r\n\r\nもう一度、復元を行ってください。")},
        {"after the swap", 2, true, true,
         QStringLiteral(
             "前回の復元は、フォルダの置き換えまで終わっていました。復元したデータをそのまま使います。\r\n") +
             where},
        {"while the word that it is done waits", 0, false, true, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(folderOf(5)).removeRecursively();
        makeDataFile(5, QStringLiteral("前のデータ"), QStringLiteral("平成"), 30, QStringLiteral("前任"),
                     {{QStringLiteral("only_here.txt"), QByteArray("old")}});
        const std::map<QString, QByteArray> before = contentsOf(folderOf(5));
        ui::script::reset();
        {
            testsupport::CutOff cut(appFolder());
            if (c.rename == 0) cut.atMessage(QStringLiteral("復元しました！"));
            else cut.atRename(QStringLiteral("0005"), c.rename, c.after);
            KAN_BAKREST w;
            ui::script::answer(ui::vbOK);   // the medium
            ui::script::answer(ui::vbYes);  // a set of data file 3 into data file 5
            restore(w);
            ASSERT_TRUE(cut.taken());
            ASSERT_TRUE(cut.putBack());
        }
        ui::script::reset();
        kelst::maintenance::SettleCutOffReplacements();
        const std::vector<QString> said = ui::script::prompts();
        if (c.said.isEmpty()) {
            EXPECT_TRUE(said.empty()) << said.front().toStdString();
        } else EXPECT_EQ(said, std::vector<QString>{c.said});
        EXPECT_EQ(contentsOf(folderOf(5)), c.restored ? setFile : before);
        EXPECT_EQ(QDir(dataFolder()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
                  (QStringList{QStringLiteral("0003"), QStringLiteral("0005")}));
    }
}

// A restore cut off inside one of its copies (the set's piece into the work folder,
// a file of the safety copy into restbak) leaves a hidden temporary file: the next
// start removes it with the work folder, says that the target is unchanged, and
// forgets the run only once nothing of it is on disk.
TEST_F(RestoreTest, ARestoreCutOffInsideACopyLeavesNothingHidden)
{
    const QString where = QDir::toNativeSeparators(folderOf(5));
    struct Case {
        const char* what;
        const char* copy;  // the copy the cut is in: to a file of this name
    };
    for (const Case& c : {Case{"the set's piece", "Zk_Kl_Bk.000"}, Case{"the safety copy", "only_here.txt"}}) {
        SCOPED_TRACE(c.what);
        QDir(appFolder() + QStringLiteral("/restbak")).removeRecursively();
        ui::script::reset();
        {
            testsupport::CutOff cut(appFolder());
            cut.atCopy(QString::fromUtf8(c.copy), 1);
            KAN_BAKREST w;
            ui::script::answer(ui::vbOK);   // the medium
            ui::script::answer(ui::vbYes);  // a set of data file 3 into data file 5
            restore(w);
            ASSERT_TRUE(cut.taken());
            ASSERT_TRUE(cut.putBack());
        }
        // What the cut left: the run's hidden work folder, a hidden temporary file.
        QStringList leftovers;
        for (const QString& folder : {dataFolder(), appFolder() + QStringLiteral("/restbak")})
            for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
                if (name.startsWith(u'.')) leftovers << name;
        ASSERT_FALSE(leftovers.isEmpty());
        ui::script::reset();
        kelst::maintenance::SettleCutOffReplacements();
        EXPECT_EQ(ui::script::prompts(),
                  std::vector<QString>{
                      QStringLiteral(
                          "前回の復元が途中で終わっていました。復元先のフォルダは復元前のまま変更していません。\r\n") +
                      where + QStringLiteral("\r\n\r\nもう一度、復元を行ってください。")});
        expectTargetUnchanged();
        EXPECT_EQ(QDir(dataFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  (QStringList{QStringLiteral("0003"), QStringLiteral("0005"), QStringLiteral("kl_FILE.MDB")}));
        for (const QString& name : QDir(appFolder() + QStringLiteral("/restbak"))
                                       .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            EXPECT_FALSE(name.startsWith(u'.')) << name.toStdString();
        EXPECT_TRUE(kelst::work::Unfinished().empty());
        // Nothing to say at the next start.
        ui::script::reset();
        kelst::maintenance::SettleCutOffReplacements();
        EXPECT_TRUE(ui::script::prompts().empty());
    }
}

}  // namespace

}  // namespace KAN_BAKREST_cut_off_test
