// A CSV import whose files cannot take their places: a file or the folder the user
// cannot write, the plan that cannot be recorded, a new file that cannot take its
// name. Every file stays as it was, nothing of the run is left beside the folder,
// the window says so in one box, and the next start finds nothing to settle.

#include "as_ordinary_user.h"
#include "csvio_fixture.h"

#include "common/database_access.h"
#include "common/form_utilities.h"
#include "common/settings_files.h"
#include "common/work_records.h"
#include "csvio/FrmCsvImp.h"
#include "maintenance/restore_recovery.h"
#include "platform/fs/files.h"
#include "platform/fs/path.h"
#include "platform/ui/message_watch.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRadioButton>

#include <functional>

namespace csv_import_refused_test {

namespace {

const QString kNotReplaced = QStringLiteral("ファイルを置き換えられませんでした。データは取込前のままです。");

class CsvImportRefusedTest : public csviotest::CsvTest {
protected:
    void SetUp() override
    {
        CsvTest::SetUp();
        makeTitle();
        makeCodeMaster(3, {{1, 101, QStringLiteral("千代田区")}, {2, 105, QStringLiteral("文京区")}});
        // 千代田区 has both files (A1 is there before); 文京区 has none (the run makes
        // them); 港区's file is one the run does not touch.
        for (const char* name : {"kl_101_h.MDB", "kl_101_m.MDB", "kl_103_h.MDB"}) {
            const bool ours = name[5] == '1';
            addRows(
                QString::fromUtf8(name), QStringLiteral("主テーブル"),
                {{{QStringLiteral("市区町村№"), vb::Variant(ours ? 101.0 : 103.0)},
                  {QStringLiteral("市区町村"), vb::Variant(ours ? QStringLiteral("千代田区") : QStringLiteral("港区"))},
                  {QStringLiteral("標準宅地番号"), vb::Variant(QStringLiteral("A1"))}}});
        }
        const QString csv = writeSource(
            QStringLiteral("in.csv"),
            QStringLiteral(
                "101,A1,本町一丁目,123456789\r\n101,A2,東牟婁郡那智勝浦町,98765432\r\n105,B1,新町,45600000\r\n"));
        MduFileOperation::SaveAppSetting(QStringLiteral("FrmCsvImp"), QStringLiteral("CsvPath"), csv);
    }

    // The import through its window, answered yes, with refuse() done just before it
    // and allow() just after; the folder before and after it (the window keeps its own
    // settings in the folder's settings file when it closes) and what it showed.
    void runWindow(const std::function<void()>& refuse, const std::function<void()>& allow)
    {
        FrmCsvImp w;
        w.Disp();
        w.Opt[1]->click();  // 市区町村をCSVから取込
        for (const auto& [item, column] : {std::pair{1, 1}, {3, 2}, {12, 3}, {86, 4}})
            w.Mapping.SetCellValue(3, item, vb::Variant(QString::number(column)));
        before = bytesOf();
        refuse();
        ui::script::reset();
        ui::script::answer(ui::vbYes);
        w.RunImport();
        allow();
        after = bytesOf();
        told = ui::script::prompts();
        w.close();
    }

    // Each file of the folder by name, with a digest of its bytes.
    std::map<QString, QString> bytesOf() const
    {
        std::map<QString, QString> out;
        for (const QString& name : QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
            out[name] = QString::fromLatin1(
                QCryptographicHash::hash(testsupport::readBytes(folder() + u'/' + name), QCryptographicHash::Sha1)
                    .toHex());
        return out;
    }
    // What a run leaves beside the data file: work folders and the records of runs.
    // (The list of temporary files names those a folder refused to make as well; the
    // next start drops such names without a word.)
    QStringList leftovers() const
    {
        QStringList out =
            QDir(kelst::State().DataFolder).entryList({QStringLiteral(".*.set-*")}, QDir::AllEntries | QDir::Hidden);
        out << QDir(kelst::work::RecordFolder()).entryList({QStringLiteral("run-*")}, QDir::Files | QDir::Hidden);
        return out;
    }

    // The run refused: the box, every file as it was, nothing left, and a start after
    // it that finds nothing to settle.
    void expectRefused(const std::vector<QString>& boxes)
    {
        std::vector<QString> wanted = {QStringLiteral("CSV取込を行います。よろしいですか？")};
        wanted.insert(wanted.end(), boxes.begin(), boxes.end());
        EXPECT_EQ(told, wanted);
        EXPECT_EQ(after, before);
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u',').toStdString();
        ui::script::reset();
        const auto settled = bytesOf();
        kelst::maintenance::SettleCutOffReplacements();
        EXPECT_TRUE(ui::script::prompts().empty());
        EXPECT_EQ(bytesOf(), settled);
    }

    // The box of a write refused by a read-only file of the folder: it names the file
    // and what the user can do, then the engine's number and words.
    QString readOnlyBox(const QString& name) const
    {
        const QString path = QDir::cleanPath(file(name));
        return QStringLiteral("ファイルが読み取り専用のため、変更できません。\r\n【Path】： ") +
               QDir::toNativeSeparators(path) +
               QStringLiteral(
                   "\r\nファイルの読み取り専用を解除してから行ってください。\r\n\r\nｴﾗｰ番号：3027\r\nｴﾗｰ原因：'") +
               path + QStringLiteral("': データベースまたはオブジェクトは読み取り専用なので、更新できません。\r\n");
    }

    std::map<QString, QString> before, after;
    std::vector<QString> told;
};

// A file of the folder or the folder itself that the user cannot write: refused
// before anything moves.
TEST_F(CsvImportRefusedTest, AFileOrFolderTheUserCannotWriteLeavesEveryFileAsItWas)
{
    if (testsupport::RunAgainAsOrdinaryUser()) return;
    const QFileDevice::Permissions readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    const QFileDevice::Permissions folderReadOnly = readOnly | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    const QFileDevice::Permissions fileWritable = readOnly | QFile::WriteOwner;
    const QFileDevice::Permissions folderWritable = folderReadOnly | QFile::WriteOwner;
    const struct {
        const char* state;
        QString path;
        QFileDevice::Permissions refused, writable;
        std::vector<QString> boxes;
    } cases[] = {
        {"the memo file read-only",
         file(QStringLiteral("kl_101_m.MDB")),
         readOnly,
         fileWritable,
         {readOnlyBox(QStringLiteral("kl_101_m.MDB"))}},
        {"the site file read-only",
         file(QStringLiteral("kl_101_h.MDB")),
         readOnly,
         fileWritable,
         {readOnlyBox(QStringLiteral("kl_101_h.MDB"))}},
        // The title read first says the folder takes no writing; the files then
        // cannot take their places.
        {"the folder read-only",
         folder(),
         folderReadOnly,
         folderWritable,
         {DAV_EVI::UnwritableFolderText(QDir::cleanPath(folder())), kNotReplaced}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        runWindow([&] { ASSERT_TRUE(QFile::setPermissions(c.path, c.refused)); },
                  [&] { ASSERT_TRUE(QFile::setPermissions(c.path, c.writable)); });
        expectRefused(c.boxes);
    }
}

// The plan not recorded, or a new file that cannot take its name once others have
// taken theirs: the commit fails and every earlier file is back in its place.
TEST_F(CsvImportRefusedTest, ACommitThatFailsPutsEveryEarlierFileBack)
{
    const QString records = QDir::cleanPath(kelst::work::RecordFolder());
    const QString newSiteFile = QDir::cleanPath(file(QStringLiteral("kl_105_h.MDB")));
    const struct {
        const char* state;
        std::function<bool(const QString& from, const QString& to)> fails;
    } cases[] = {
        {"the plan not recorded",
         [&](const QString& from, const QString& to) {
             return QDir::cleanPath(QFileInfo(to).absolutePath()) == records &&
                    testsupport::readBytes(from).contains("\"swapping\"");
         }},
        {"a new file not taking its name",
         [&](const QString&, const QString& to) { return QDir::cleanPath(to) == newSiteFile; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        bool failed = false;
        // The rename finds nothing to move: it fails as one the system refuses.
        runWindow(
            [&] {
                fs::setRenameHook([&](const QString& from, const QString& to, bool done) {
                    if (!done && !failed && c.fails(from, to)) failed = QFile::remove(from);
                });
            },
            [] { fs::setRenameHook({}); });
        EXPECT_TRUE(failed);
        expectRefused({kNotReplaced});
    }
}

}  // namespace

}  // namespace csv_import_refused_test
