// The CSV export written over the files of an earlier run: the earlier file goes to
// the trash (through a link: the file the link names, the link kept), its
// permissions stay, and where no trash takes it the window asks once, naming each,
// before anything is written; いいえ keeps every byte. A cut at the step that gives
// the new file its name leaves the earlier file or the new one.

#include "as_ordinary_user.h"
#include "csvio_fixture.h"

#include "common/trash_question.h"
#include "csvio/FrmCsvExp.h"
#include "cut_off.h"
#include "no_trash.h"
#include "platform/controls/number_field.h"
#include "platform/fs/files.h"
#include "platform/grid/spread_grid.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <sys/stat.h>

#include <algorithm>
#include <optional>

namespace csv_export_replacing_test {

namespace {

const QByteArray kEarlier = "\"13\",\"A\",\"added by hand\"\r\n";

class CsvExportReplacingTest : public csviotest::CsvTest {
protected:
    void SetUp() override
    {
        CsvTest::SetUp();
        trash_.emplace(appFolder());
        // 中央区 (101) and 北区 (102), a site each.
        makeTitle({{1, 101, QStringLiteral("中央区")}, {2, 102, QStringLiteral("北区")}});
        for (const auto& [number, name] : {std::pair{101.0, "中央区"}, std::pair{102.0, "北区"}})
            addRows(QStringLiteral("kl_%1_h.MDB").arg(int(number)), QStringLiteral("主テーブル"),
                    {{{QStringLiteral("市区町村№"), vb::Variant(number)},
                      {QStringLiteral("市区町村"), vb::Variant(QString::fromUtf8(name))},
                      {QStringLiteral("標準宅地番号"), vb::Variant(QStringLiteral("A"))}}});
        QDir().mkpath(path(QStringLiteral("OUT")));
        window = new FrmCsvExp;
        window->Disp();
        for (const int item : {1, 4}) {
            window->Items.MoveActiveRow(item);
            window->CsCmd[0]->click();
        }
        window->ImTxt[0]->setText(path(QStringLiteral("OUT")));
        window->Opt[1]->click();  // every municipality
    }
    void TearDown() override
    {
        if (window) {
            window->close();
            delete window;
        }
        trash_.reset();
        CsvTest::TearDown();
    }

    QString out(const QString& name) const { return path(QStringLiteral("OUT/") + name); }
    // What the run writes for each municipality.
    static QByteArray written()
    {
        return text::toCp932(QStringLiteral("\"県コード\",\"標準宅地番号(文字20ﾊﾞｲﾄ)\"\r\n\"13\",\"A\"\r\n"));
    }
    QStringList outEntries() const
    {
        return QDir(path(QStringLiteral("OUT")))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    QPointer<FrmCsvExp> window;

private:
    std::optional<testsupport::OwnTrash> trash_;
};

mode_t modeOf(const QString& file)
{
    struct stat st {};
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// What stands at 101_中央区.csv before the run, and what the trash does.
enum class Earlier { Nothing, File, ReadOnlyForOthers, Link, OtherSpelling };
enum class Trash { Takes, None, Refuses };

TEST_F(CsvExportReplacingTest, AnEarlierFileGoesToTheTrashOrIsAskedForOnce)
{
    const QString central = out(QStringLiteral("101_中央区.csv"));
    const QString kept = path(QStringLiteral("kept/mine.csv"));
    const QByteArray fresh = written();
    const mode_t mask = ::umask(022);
    struct Case {
        Earlier earlier;
        Trash trash;
        int answer;  // to the question of files lost for good, where it is asked
    };
    const Case cases[] = {
        {Earlier::Nothing, Trash::Takes, 0},           {Earlier::File, Trash::Takes, 0},
        {Earlier::ReadOnlyForOthers, Trash::Takes, 0}, {Earlier::Link, Trash::Takes, 0},
        {Earlier::OtherSpelling, Trash::Takes, 0},     {Earlier::Nothing, Trash::None, 0},
        {Earlier::File, Trash::None, ui::vbNo},        {Earlier::File, Trash::None, ui::vbYes},
        {Earlier::Link, Trash::None, ui::vbNo},        {Earlier::Link, Trash::None, ui::vbYes},
        {Earlier::File, Trash::Refuses, ui::vbNo},     {Earlier::ReadOnlyForOthers, Trash::Refuses, ui::vbYes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.earlier)) + " trash " + std::to_string(int(c.trash)) + " answer " +
                     std::to_string(c.answer));
        QDir(path(QStringLiteral("OUT"))).removeRecursively();
        QDir(path(QStringLiteral("kept"))).removeRecursively();
        QDir(path(QStringLiteral("home/data/Trash"))).removeRecursively();
        QDir().mkpath(path(QStringLiteral("OUT")));
        QDir().mkpath(path(QStringLiteral("kept")));
        QString earlierFile;  // the file whose content the run replaces
        switch (c.earlier) {
        case Earlier::Nothing: break;
        case Earlier::File:
        case Earlier::ReadOnlyForOthers: earlierFile = central; break;
        case Earlier::Link:
            earlierFile = kept;
            ASSERT_TRUE(QFile::link(kept, central));
            break;
        case Earlier::OtherSpelling: earlierFile = out(QStringLiteral("101_中央区.CSV")); break;
        }
        if (!earlierFile.isEmpty()) {
            ASSERT_TRUE(testsupport::writeBytes(earlierFile, kEarlier));
            ASSERT_EQ(::chmod(QFile::encodeName(earlierFile).constData(),
                              c.earlier == Earlier::ReadOnlyForOthers ? 0604 : 0640),
                      0);
        }
        std::optional<testsupport::TrashTakesNothing> away;
        if (c.trash != Trash::Takes) {
            away.emplace(appFolder(),
                         c.trash == Trash::None ? testsupport::NoTrash::None : testsupport::NoTrash::Refusing);
            if (!away->ok()) continue;
        }
        const bool asked = c.answer != 0;
        ui::script::reset();
        if (asked) ui::script::answer(c.answer);
        window->Cmd[6]->click();

        std::vector<QString> prompts;
        if (asked) prompts.push_back(kelst::PermanentDeletionQuestion({earlierFile == kept ? central : earlierFile}));
        const bool declined = c.answer == ui::vbNo;
        if (!declined) prompts.push_back(QStringLiteral("CSV出力が完了しました。"));
        EXPECT_EQ(ui::script::prompts(), prompts);
        EXPECT_TRUE(fs::writtenDownNames().isEmpty()) << fs::writtenDownNames().join(u' ').toStdString();

        // いいえ: nothing written, not even the file no earlier one stood in the way of.
        QStringList entries{QFileInfo(earlierFile == kept || earlierFile.isEmpty() ? central : earlierFile).fileName()};
        if (!declined) entries << QStringLiteral("102_北区.csv");
        entries.sort();
        EXPECT_EQ(outEntries(), entries);
        if (declined) {
            EXPECT_EQ(testsupport::readBytes(earlierFile), kEarlier);
            continue;
        }
        const QString target = earlierFile.isEmpty() ? central : earlierFile;
        EXPECT_EQ(testsupport::readBytes(target), fresh);
        EXPECT_EQ(testsupport::readBytes(out(QStringLiteral("102_北区.csv"))), written());
        EXPECT_EQ(QFileInfo(central).isSymLink(), c.earlier == Earlier::Link);
        EXPECT_EQ(modeOf(target), c.earlier == Earlier::ReadOnlyForOthers ? 0604u
                                  : earlierFile.isEmpty()                 ? 0644u
                                                                          : 0640u);
        const QString inTrash = path(QStringLiteral("home/data/Trash/files/")) + QFileInfo(earlierFile).fileName();
        if (c.trash == Trash::Takes && !earlierFile.isEmpty()) {
            EXPECT_EQ(testsupport::readBytes(inTrash), kEarlier);
        }
        if (away) {
            EXPECT_TRUE(away->nothingTaken());
        }
    }
    ::umask(mask);
}

// A file the user made read-only (0444, its folder writable) is not replaced, nor
// copied to the trash: the run says so naming it, and the file keeps its bytes and
// its mode.
TEST_F(CsvExportReplacingTest, AFileMadeReadOnlyIsRefusedNamingIt)
{
    if (testsupport::RunAgainAsOrdinaryUser()) return;
    const QString central = out(QStringLiteral("101_中央区.csv"));
    ASSERT_TRUE(testsupport::writeBytes(central, kEarlier));
    ASSERT_EQ(::chmod(QFile::encodeName(central).constData(), 0444), 0);
    ui::script::reset();
    window->Cmd[6]->click();
    const auto prompts = ui::script::prompts();
    EXPECT_TRUE(std::any_of(prompts.begin(), prompts.end(), [&](const QString& p) {
        return p.contains(QStringLiteral("CSVファイル[") + central + QStringLiteral("]は読み取り専用のため"));
    })) << (prompts.empty() ? std::string() : prompts.front().toStdString());
    EXPECT_EQ(std::count(prompts.begin(), prompts.end(), QStringLiteral("CSV出力が完了しました。")), 0);
    EXPECT_EQ(testsupport::readBytes(central), kEarlier);
    EXPECT_EQ(modeOf(central), 0444u);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("home/data/Trash/files/101_中央区.csv"))));
}

// A cut at the rename that gives 101_中央区.csv its new content: before it the
// earlier file stands whole, after it the new one; the next start removes what the
// cut left, by the name written down for it.
TEST_F(CsvExportReplacingTest, ACutLeavesTheEarlierFileOrTheNew)
{
    const QString central = out(QStringLiteral("101_中央区.csv"));
    for (const bool after : {false, true}) {
        SCOPED_TRACE(after ? "after the rename" : "before the rename");
        ASSERT_TRUE(testsupport::writeBytes(central, kEarlier));
        QFile::remove(out(QStringLiteral("102_北区.csv")));
        ui::script::reset();
        {
            testsupport::CutOff cut(appFolder());
            cut.atRename(QStringLiteral("101_中央区.csv"), 1, after, path(QStringLiteral("OUT")));
            window->Cmd[6]->click();
            ASSERT_TRUE(cut.taken());
            ASSERT_TRUE(cut.putBack());
        }
        fs::removeRecordedTemporaries();  // the next start
        EXPECT_EQ(testsupport::readBytes(central), after ? written() : kEarlier);
        EXPECT_EQ(outEntries(), QStringList{QStringLiteral("101_中央区.csv")});
    }
}

}  // namespace

}  // namespace csv_export_replacing_test
