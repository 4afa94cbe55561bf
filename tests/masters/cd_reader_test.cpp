// The ministry CD reader over the code table window: archives in both formats,
// what is written, and the nationwide import.

#include "common/settings_files.h"
#include "common/text_code_page.h"
#include "cut_off.h"
#include "data_file_fixture.h"
#include "masters/code_master_grid.h"
#include "masters/kl_code0.h"
#include "masters/kl_code1.h"
#include "masters_fixture.h"
#include "memory_bound.h"
#include "no_trash.h"
#include "platform/archive/archive.h"
#include "platform/fs/path.h"
#include "platform/grid/spread_grid.h"
#include "platform/text/cp932.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"

#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>

#include <optional>

namespace cd_reader_test {

using masters_test::CodeRow;

namespace {

struct Member {
    QString name;
    QString text;
    QByteArray raw = {};  // the member's bytes as they are, when given
};

class CdReaderTest : public masters_test::MastersTest {
protected:
    void SetUp() override
    {
        MastersTest::SetUp();
        trash_.emplace(appFolder());
    }
    void TearDown() override
    {
        ui::modal::reset();
        trash_.reset();
        MastersTest::TearDown();
    }

    // No trash can take anything from here on.
    void withoutATrash()
    {
        ASSERT_TRUE(testsupport::writeBytes(path("blocked"), "x"));
        qputenv("XDG_DATA_HOME", path("blocked/data").toLocal8Bit());
    }

    // Writes the members into a scratch folder and packs them under their names.
    QString pack(const QString& folder, const QString& archiveName, const std::vector<Member>& members,
                 const QString& password, bool lha)
    {
        QDir().mkpath(folder);
        const QString scratch = path(QStringLiteral("scratch/%1").arg(++packed_));
        std::vector<archive::Item> items;
        for (const Member& m : members) {
            const QString file = scratch + u'/' + QString::number(items.size());
            EXPECT_TRUE(testsupport::writeBytes(file, m.raw.isEmpty() ? text::toCp932(m.text) : m.raw));
            items.push_back({file, m.name, false});
        }
        const QString out = folder + u'/' + archiveName;
        const archive::Result r = lha ? archive::writeLha(out, items) : archive::writeZip(out, items, password);
        EXPECT_TRUE(r.ok) << r.report.toStdString();
        return out;
    }

    // Opens the reader from the window on its shown kind and presses 読込開始.
    void readFromWindow(kl_code1& w, const QString& folder, const QString& password, bool lha)
    {
        ui::modal::drive([&](QWidget& d) {
            auto& r = static_cast<kl_code0&>(d);
            r.ImTxtPath->setText(folder);
            r.imTextPass->setText(password);
            r.Option1[lha ? 1 : 0]->setChecked(true);
            r.CSCmdBtn1[0]->click();
        });
        w.Command1_Click(0);
    }

    static void showKind(kl_code1& w, double prefecture, const QString& name, int kind)
    {
        w.SetPrefecture(prefecture, name);
        ASSERT_TRUE(w.vaSpread1->userMoveTo(1, kind));
    }

    static QSet<QString> filesUnder(const QString& folder)
    {
        QSet<QString> out;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) out.insert(QDir(folder).relativeFilePath(it.next()));
        return out;
    }

    std::optional<testsupport::OwnTrash> trash_;
    const QString sikuchou = QStringLiteral(
        "\"09\",\"201\",\"x\",\"y\",\"宇都宮市\",\"\",\"宇都宮\",\"宇都宮\"\r\n"
        "\"09\",\"301\",\"x\",\"y\",\"河内郡\",\"上三川町\",\"上三川\",\"上三川\"\r\n");
    int packed_ = 0;
};

TEST_F(CdReaderTest, ArchivesOfBothFormats)
{
    struct Case {
        const char* name;
        bool lha;
        QString archivePassword;
        QString typedPassword;
        std::vector<Member> members;
        bool filled;
        const char* message;
    } cases[] = {
        {"zip, right password", false, "kagi", " kagi ", {{"SIKUCHOU.TXT", sikuchou}}, true, nullptr},
        {"zip, wrong password",
         false,
         "kagi",
         "kago",
         {{"SIKUCHOU.TXT", sikuchou}},
         false,
         "ﾌｧｲﾙの解凍に失敗しました。"},
        {"lha", true, "", "", {{"SIKUCHOU.TXT", sikuchou}}, true, nullptr},
        {"member in a folder, other letter case", true, "", "", {{"DATA/sikuchou.txt", sikuchou}}, true, nullptr},
        {"member climbing out", false, "", "", {{"../SIKUCHOU.TXT", sikuchou}}, false, "ﾌｧｲﾙの解凍に失敗しました。"},
        {"member missing", false, "", "", {{"OTHER.TXT", sikuchou}}, false, "ﾌｧｲﾙの解凍に失敗しました。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::script::reset();
        kl_code1 w;
        const QString code309 = kl_mst::CodeMasterPath(3, 9);
        QFile::remove(code309);
        writeCodeRows(code309, 3, {{1, vb::Variant(999.0), {"旧市", "", "", "", ""}}});
        QFile::remove(path("CODE/SIKUCHOU.TXT"));
        showKind(w, 9, QStringLiteral("栃木県"), 3);
        const QString folder = path(QStringLiteral("CD/%1/DATA09").arg(packed_));
        pack(folder, c.lha ? "SIKUCHOU.LZH" : "SIKUCHOU.ZIP", c.members, c.archivePassword, c.lha);
        readFromWindow(w, folder, c.typedPassword, c.lha);
        const auto prompts = ui::script::prompts();
        if (c.message) {
            EXPECT_TRUE(std::find(prompts.begin(), prompts.end(), QString::fromUtf8(c.message)) != prompts.end());
        }
        const grid::SpreadGrid& g = *w.vaSpread2;
        if (c.filled) {
            EXPECT_EQ(g.model()->raw(1, 1), QStringLiteral("201"));
            EXPECT_EQ(g.model()->raw(2, 2), QStringLiteral("上三川町"));
            EXPECT_EQ(g.model()->raw(1, 3), QStringLiteral("900"));
            EXPECT_EQ(g.model()->raw(4, 3), QStringLiteral("栃木"));
        } else {
            EXPECT_EQ(g.model()->raw(1, 1), QStringLiteral("999"));
            EXPECT_EQ(g.model()->raw(2, 1), QStringLiteral("旧市"));
        }
        // Only the list itself reaches the code folder; the work folder is gone.
        QSet<QString> expected{QStringLiteral("code_309.MDB")};
        if (c.filled) expected.insert(QStringLiteral("SIKUCHOU.TXT"));
        EXPECT_EQ(filesUnder(path("CODE")), expected);
        EXPECT_TRUE(filesUnder(path("TMP")).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(path("CD/SIKUCHOU.TXT")));
        // The grid went nowhere yet: the table changes at the next save point.
        EXPECT_EQ(readCodeRows(code309, {"項目1"})[0].second, (QStringList{"999", "旧市"}));
        // The folder typed is kept for the next time.
        EXPECT_EQ(ZkGlobal::ReadIniString("国土庁CD", "Path", path("Kelst.ini")), folder);
    }
}

// The list comes from a medium: one in another code page, or larger than any
// prefecture's list, is refused naming it, and the grid keeps its rows.
TEST_F(CdReaderTest, AListInAnotherCodePageOrOfNoListsSizeIsRefused)
{
    const QString list = path("CODE/SIKUCHOU.TXT");
    // More lines in code page 932 than the head the code page is told by holds.
    const QByteArray head = text::toCp932(sikuchou).repeated(textio::kCodePageHeadBytes / 100);
    const qint64 headLines = 2 * (textio::kCodePageHeadBytes / 100);
    struct Case {
        const char* name;
        QByteArray bytes;
        QString message;  // empty: taken
    } cases[] = {
        {"UTF-8", sikuchou.toUtf8(),
         textio::codePageFaultText(textio::TextFault::Utf8, QStringLiteral("ファイル"), list, 1)},
        {"UTF-8 past the head", head + sikuchou.toUtf8(),
         textio::codePageFaultText(textio::TextFault::Utf8, QStringLiteral("ファイル"), list, headLines + 1)},
        {"UTF-8 past the head, after a lone LF", head + "\n" + sikuchou.toUtf8(),
         textio::codePageFaultText(textio::TextFault::Utf8, QStringLiteral("ファイル"), list, headLines + 2)},
        {"code page 932 as long", head + text::toCp932(sikuchou), QString()},
        {"UTF-16",
         QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(sikuchou.utf16()), sikuchou.size() * 2),
         textio::codePageFaultText(textio::TextFault::Utf16Le, QStringLiteral("ファイル"), list)},
        {"larger than a list", text::toCp932(sikuchou).repeated(64 * 1024 * 1024 / 120),
         QStringLiteral("ファイル「") + list +
             QStringLiteral("」は 16777216 バイトを超えるため、読み込みません。\r\n"
                            "一つの県のコード一覧がこの大きさになることはありません。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::script::reset();
        kl_code1 w;
        const QString code309 = kl_mst::CodeMasterPath(3, 9);
        QFile::remove(code309);
        writeCodeRows(code309, 3, {{1, vb::Variant(999.0), {"旧市", "", "", "", ""}}});
        showKind(w, 9, QStringLiteral("栃木県"), 3);
        const QString folder = path(QStringLiteral("CD/%1/DATA09").arg(packed_));
        pack(folder, "SIKUCHOU.ZIP", {{"SIKUCHOU.TXT", QString(), c.bytes}}, "", false);
        ui::script::answer(ui::vbOK);
        // Read within a memory bound the list's own bound keeps to: the whole-file
        // read held the file and its text, some times what the bound allows.
        const testsupport::BoundedRun run = testsupport::runWithinMemory(
            [&] {
                readFromWindow(w, folder, "", false);
                const std::vector<QString> prompts = ui::script::prompts();
                return (prompts.empty() ? QString() : prompts.back()) + u'|' + w.vaSpread2->model()->raw(1, 1) + u'|' +
                       w.vaSpread2->model()->raw(2, 1);
            },
            48 * 1024 * 1024, 120);
        ASSERT_TRUE(run.finished) << run.how.toStdString();
        if (c.message.isEmpty()) {
            EXPECT_FALSE(run.result.contains(QStringLiteral("UTF-8"))) << run.result.toStdString();
            EXPECT_EQ(run.result.section(u'|', 1), QStringLiteral("201|宇都宮市"));
            continue;
        }
        EXPECT_EQ(run.result, c.message + QStringLiteral("|999|旧市"));
    }
}

TEST_F(CdReaderTest, OnlyTheListIsWrittenAndItReplacesTheEarlierOne)
{
    kl_code1 w;
    showKind(w, 9, QStringLiteral("栃木県"), 5);
    const auto rowsBefore = readCodeRows(kl_mst::CodeMasterPath(5, 9), {"項目1"}).size();
    testsupport::writeBytes(path("CODE/Bunkakai.TXT"), "old");
    const QString folder = path("CD/DATA09");
    pack(folder, "Bunkakai.ZIP",
         {{"code_509.MDB", "not a database"}, {"Bunkakai.TXT", "09,1,x,県央\r\n09,2,x,県北\r\n"}, {"README.TXT", "x"}},
         "pw", false);
    readFromWindow(w, folder, "pw", false);
    EXPECT_EQ(w.vaSpread2->model()->raw(2, 2), QStringLiteral("県北"));
    EXPECT_EQ(filesUnder(path("CODE")), (QSet<QString>{"code_509.MDB", "Bunkakai.TXT"}));
    // The table file is still the database, not the archive's member, with the rows it
    // held (the grid, left as it was loaded, was not written again).
    EXPECT_TRUE(testsupport::readBytes(kl_mst::CodeMasterPath(5, 9)).startsWith("SQLite format 3"));
    EXPECT_EQ(readCodeRows(kl_mst::CodeMasterPath(5, 9), {"項目1"}).size(), rowsBefore);
    EXPECT_EQ(text::fromCp932(testsupport::readBytes(path("CODE/Bunkakai.TXT"))),
              QStringLiteral("09,1,x,県央\r\n09,2,x,県北\r\n"));
    // The earlier list is in the trash, and nothing was asked of it.
    EXPECT_EQ(testsupport::readBytes(path("home/data/Trash/files/Bunkakai.TXT")), QByteArray("old"));
    EXPECT_EQ(ui::script::prompts(), std::vector<QString>{QStringLiteral("読込を開始します。よろしいですか？")});
}

// Where no trash can take the earlier list (none there, or one that stands but takes
// nothing), the read asks before the new list takes its name, naming it: いいえ
// stops the read with the list, the grid and the table as they were; はい reads on.
TEST_F(CdReaderTest, WithoutATrashTheEarlierListIsAskedForFirst)
{
    const QString folder = path("CD/DATA09");
    pack(folder, "Bunkakai.ZIP", {{"Bunkakai.TXT", "09,1,x,県央\r\n09,2,x,県北\r\n"}}, "pw", false);
    const QString permanent = testsupport::permanentDeletionQuestion({fs::resolve(path("CODE/Bunkakai.TXT"))});
    for (const testsupport::NoTrash how :
         {testsupport::NoTrash::None, testsupport::NoTrash::Refusing, testsupport::NoTrash::RefusingLate}) {
        SCOPED_TRACE(testsupport::NameOf(how));
        // The table as it was before the walk before read into it.
        QFile::remove(kl_mst::CodeMasterPath(5, 9));
        writeCodeRows(kl_mst::CodeMasterPath(5, 9), 5, {{1, vb::Variant(77.0), {"もと"}}});
        ASSERT_TRUE(testsupport::writeBytes(path("CODE/Bunkakai.TXT"), "an earlier list"));
        testsupport::TrashTakesNothing away(appFolder(), how);
        if (!away.ok()) continue;
        kl_code1 w;
        showKind(w, 9, QStringLiteral("栃木県"), 5);
        const auto before = filesUnder(path("CODE"));

        ui::script::reset();
        ui::script::answer(ui::vbNo);
        readFromWindow(w, folder, "pw", false);
        EXPECT_EQ(ui::script::prompts(), std::vector<QString>{permanent});
        EXPECT_EQ(testsupport::readBytes(path("CODE/Bunkakai.TXT")), QByteArray("an earlier list"));
        EXPECT_EQ(filesUnder(path("CODE")), before);
        EXPECT_EQ(w.vaSpread2->model()->raw(1, 1), QStringLiteral("77"));
        EXPECT_EQ(w.vaSpread2->model()->raw(2, 1), QStringLiteral("もと"));

        ui::script::reset();
        ui::script::answer(ui::vbYes);
        ui::script::answer(ui::vbOK);
        readFromWindow(w, folder, "pw", false);
        EXPECT_EQ(ui::script::prompts(),
                  (std::vector<QString>{permanent, QStringLiteral("読込を開始します。よろしいですか？")}));
        EXPECT_EQ(text::fromCp932(testsupport::readBytes(path("CODE/Bunkakai.TXT"))),
                  QStringLiteral("09,1,x,県央\r\n09,2,x,県北\r\n"));
        EXPECT_EQ(w.vaSpread2->model()->raw(2, 2), QStringLiteral("県北"));
        EXPECT_TRUE(away.nothingTaken());
    }
}

// The nationwide import asks once, at its first list, of an earlier list no trash
// can take: いいえ stops the whole import with every table and the list as they
// were; はい reads every prefecture without asking again.
TEST_F(CdReaderTest, WithoutATrashTheNationwideImportAsksOnceForTheEarlierList)
{
    std::vector<CodeRow> prefectures;
    const char* names[] = {"栃木県", "東京都", "神奈川県"};
    const int codes[] = {9, 13, 14};
    for (int i = 0; i < 3; ++i) prefectures.push_back({double(codes[i]), vb::Variant(double(codes[i])), {names[i]}});
    writeCodeRows(kl_mst::CodeMasterPath(2, 0), 2, prefectures);
    const QString base = path("CD");
    pack(base + "/DATA09", "Bunkakai.ZIP", {{"Bunkakai.TXT", "09,1,x,県央\r\n"}}, "pw", false);
    pack(base + "/DATA14", "Bunkakai.ZIP", {{"Bunkakai.TXT", "14,3,x,横浜\r\n"}}, "pw", false);
    ASSERT_TRUE(testsupport::writeBytes(path("CODE/Bunkakai.TXT"), "an earlier list"));
    withoutATrash();
    const QString permanent = testsupport::permanentDeletionQuestion({fs::resolve(path("CODE/Bunkakai.TXT"))});
    auto nationwide = [&](kl_code1& w) {
        ui::modal::drive([&](QWidget& d) {
            auto& r = static_cast<kl_code0&>(d);
            r.ImTxtPath->setText(base);
            r.imTextPass->setText("pw");
            r.CSCmdBtn1_Click(2);
        });
        w.Command1_Click(0);
    };
    {
        kl_code1 w;
        showKind(w, 9, QStringLiteral("栃木県"), 5);
        ui::script::reset();
        ui::script::answer(ui::vbNo);
        nationwide(w);
        EXPECT_EQ(ui::script::prompts(), std::vector<QString>{permanent});
        EXPECT_EQ(testsupport::readBytes(path("CODE/Bunkakai.TXT")), QByteArray("an earlier list"));
        EXPECT_FALSE(QFileInfo::exists(kl_mst::CodeMasterPath(5, 14)));
    }
    {
        kl_code1 w;
        showKind(w, 9, QStringLiteral("栃木県"), 5);
        ui::script::reset();
        ui::script::answer(ui::vbYes);
        nationwide(w);
        EXPECT_EQ(ui::script::prompts(), std::vector<QString>{permanent});
        EXPECT_EQ(readCodeRows(kl_mst::CodeMasterPath(5, 9), {"項目1"})[0].second, (QStringList{"1", "県央"}));
        EXPECT_EQ(readCodeRows(kl_mst::CodeMasterPath(5, 14), {"項目1"})[0].second, (QStringList{"3", "横浜"}));
    }
}

TEST_F(CdReaderTest, RefusalsLeaveTheGrid)
{
    struct Case {
        const char* name;
        int kind;
        const char* archive;
        QString list;  // empty: no archive at all
        bool answerCancel;
        QString message;
    } cases[] = {
        {"another prefecture's assessors", 4, "Hyoukain.ZIP", "1,13,a,b,n,c,t,d,ad,e,f,g,h,i\r\n", false,
         "このFD・CDは、栃木県ではありません！"},
        {"empty list", 5, "Bunkakai.ZIP", "\x01", false, "データがありません。"},
        {"no archive", 4, "Hyoukain.ZIP", "", false, "に評価員データが存在しません！"},
        {"cancel at the question", 5, "Bunkakai.ZIP", "09,1,x,県央\r\n", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::script::reset();
        const QString table = kl_mst::CodeMasterPath(c.kind, 9);
        QFile::remove(table);
        writeCodeRows(table, c.kind, {{1, vb::Variant(77.0), {"もと"}}});
        kl_code1 w;
        showKind(w, 9, QStringLiteral("栃木県"), c.kind);
        const QString folder = path(QStringLiteral("CD/%1/DATA09").arg(packed_++));
        QDir().mkpath(folder);
        if (!c.list.isEmpty())
            pack(folder, c.archive, {{QString(c.archive).replace("ZIP", "TXT"), c.list == "\x01" ? "" : c.list}}, "",
                 false);
        if (c.answerCancel) {
            ui::script::answer(ui::vbCancel);
        }
        readFromWindow(w, folder, "", false);
        EXPECT_EQ(w.vaSpread2->model()->raw(1, 1), QStringLiteral("77"));
        EXPECT_EQ(w.vaSpread2->model()->raw(2, 1), QStringLiteral("もと"));
        const auto prompts = ui::script::prompts();
        if (c.answerCancel) {
            ASSERT_EQ(prompts.size(), 1u);
            EXPECT_EQ(prompts[0], QStringLiteral("読込を開始します。よろしいですか？"));
            EXPECT_TRUE(QFileInfo::exists(path("CODE/Bunkakai.TXT")));
        } else {
            ASSERT_FALSE(prompts.empty());
            EXPECT_EQ(prompts.back(), (c.list.isEmpty() ? folder : QString()) + c.message);
        }
    }
}

TEST_F(CdReaderTest, NationwideImportSavesOnlyWhatWasRead)
{
    std::vector<CodeRow> prefectures;
    const char* names[] = {"栃木県", "東京都", "神奈川県"};
    const int codes[] = {9, 13, 14};
    for (int i = 0; i < 3; ++i) prefectures.push_back({double(codes[i]), vb::Variant(double(codes[i])), {names[i]}});
    writeCodeRows(kl_mst::CodeMasterPath(2, 0), 2, prefectures);
    writeCodeRows(kl_mst::CodeMasterPath(5, 13), 5, {{1, vb::Variant(5.0), {"都の旧分科会"}}});

    const QString base = path("CD");
    pack(base + "/DATA09", "Bunkakai.ZIP", {{"Bunkakai.TXT", "09,1,x,県央\r\n"}}, "pw", false);
    pack(base + "/DATA13", "Bunkakai.ZIP", {{"Bunkakai.TXT", "11,1,x,埼玉の分科会\r\n"}}, "pw", false);
    pack(base + "/DATA14", "Bunkakai.ZIP", {{"Bunkakai.TXT", "14,3,x,横浜\r\n"}}, "pw", false);

    kl_code1 w;
    showKind(w, 9, QStringLiteral("栃木県"), 5);
    ui::modal::drive([&](QWidget& d) {
        auto& r = static_cast<kl_code0&>(d);
        r.ImTxtPath->setText(base);
        r.imTextPass->setText("pw");
        r.CSCmdBtn1_Click(2);
    });
    w.Command1_Click(0);

    EXPECT_EQ(readCodeRows(kl_mst::CodeMasterPath(5, 9), {"項目1"})[0].second, (QStringList{"1", "県央"}));
    const auto tokyo = readCodeRows(kl_mst::CodeMasterPath(5, 13), {"項目1"});
    ASSERT_EQ(tokyo.size(), 1u);  // untouched
    EXPECT_EQ(tokyo[0].second, (QStringList{"5", "都の旧分科会"}));
    EXPECT_EQ(readCodeRows(kl_mst::CodeMasterPath(5, 14), {"項目1"})[0].second, (QStringList{"3", "横浜"}));
    const auto prompts = ui::script::prompts();
    EXPECT_TRUE(std::find(prompts.begin(), prompts.end(), QStringLiteral("このFD・CDは、東京都ではありません！")) !=
                prompts.end());
    // The field walked on to the last prefecture; the grid is the table of 14.
    EXPECT_EQ(w.PrefectureCode(), 47);
    EXPECT_EQ(w.LoadedPrefecture(), 14);
}

// A list read cut off anywhere leaves the earlier list or the new one under its
// name, never none: inside the copy (its data in a temporary beside the list) the
// earlier one stands, at the question after it the new one; what the cut left of
// the copy goes at the next start, by the name written down for it.
TEST_F(CdReaderTest, AListReadCutOffLeavesTheEarlierListOrTheNew)
{
    const QString fresh = QStringLiteral("09,1,x,県央\r\n09,2,x,県北\r\n");
    struct Case {
        const char* what;
        bool insideTheCopy;
        bool freshExpected;
    } cases[] = {{"inside the copy", true, false}, {"at the question after the copy", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(testsupport::writeBytes(path("CODE/Bunkakai.TXT"), "earlier"));
        const QString folder = path(QStringLiteral("CD/%1/DATA09").arg(packed_));
        pack(folder, "Bunkakai.ZIP", {{"Bunkakai.TXT", fresh}}, "pw", false);
        {
            testsupport::CutOff cut(appFolder());
            if (c.insideTheCopy) cut.atCopy(QStringLiteral("Bunkakai.TXT"), 1);
            else cut.atMessage(QStringLiteral("読込を開始します"));
            {
                kl_code1 w;
                showKind(w, 9, QStringLiteral("栃木県"), 5);
                readFromWindow(w, folder, "pw", false);
            }
            ASSERT_TRUE(cut.taken());
            ASSERT_TRUE(cut.putBack());
        }
        fs::removeRecordedTemporaries();  // the next start
        EXPECT_EQ(testsupport::readBytes(path("CODE/Bunkakai.TXT")),
                  c.freshExpected ? text::toCp932(fresh) : QByteArray("earlier"));
        for (const QString& name : filesUnder(path("CODE"))) EXPECT_FALSE(name.startsWith(u'.')) << name.toStdString();
        EXPECT_TRUE(fs::writtenDownNames().isEmpty()) << fs::writtenDownNames().join(u' ').toStdString();
    }
}

}  // namespace

}  // namespace cd_reader_test
