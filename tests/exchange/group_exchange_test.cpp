// The group-record exchange file: the hand-written golden file, the round trip
// that keeps leading zeros, the import that replaces the records only when the
// whole file was read, and the exchange window's runs over its municipalities.

#include "exchange/group_exchange.h"
#include "common/work_records.h"
#include "cut_walk.h"
#include "exchange/kl_fd2.h"
#include "exchange_fixture.h"
#include "groups/group_records.h"
#include "maintenance/restore_recovery.h"
#include "platform/fs/files.h"
#include "platform/grid/spread_grid.h"
#include "platform/jet/open_observer.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

namespace group_exchange_test {

using namespace exchangetest;

namespace {

struct GroupRow {
    QString site;
    double n1 = 0;
    double n2 = 0;
    double row = 0;
    vb::Variant groupClass;
    vb::Variant code1;
    vb::Variant code2;
    vb::Variant code3;
};

class GroupExchangeTest : public ExchangeTest {
protected:
    QString place() const { return path(QStringLiteral("place")); }
    static QString groupDb(double number = 12) { return groups::GroupFilePath(exchange::DataFileFolder(), number); }

    static void writeGroups(const std::vector<GroupRow>& rows, double number = 12,
                            const QString& name = QStringLiteral("テスト市"))
    {
        const QString file = groupDb(number);
        if (!QFileInfo::exists(file)) {
            jet::DatabasePtr slot;
            kelst::CreateGroupDatabase(1, file, slot, QFileInfo(file).fileName());
        }
        auto db = jet::OpenDatabase(file);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        for (const GroupRow& g : rows) {
            rs->AddNew();
            rs->SetValue(QStringLiteral("市区町村№"), vb::Variant(number));
            rs->SetValue(QStringLiteral("市区町村"), vb::Variant(name));
            rs->SetValue(QStringLiteral("標準宅地番号"), vb::Variant(g.site));
            rs->SetValue(QStringLiteral("標準宅地番号１"), vb::Variant(g.n1));
            rs->SetValue(QStringLiteral("標準宅地番号２"), vb::Variant(g.n2));
            rs->SetValue(QStringLiteral("行番号"), vb::Variant(g.row));
            rs->SetValue(QStringLiteral("群区分"), g.groupClass);
            rs->SetValue(QStringLiteral("群区分コード1"), g.code1);
            rs->SetValue(QStringLiteral("群区分コード2"), g.code2);
            rs->SetValue(QStringLiteral("群区分コード3"), g.code3);
            rs->Update();
        }
        rs.reset();
        db->Close();
    }

    // Files of the user's beside the group file that look like an import's work file:
    // the fixed name imports once filled, a six-letter word or a date after the
    // group file's name. Each holds its own name.
    static QStringList lookAlikes()
    {
        const QFileInfo group(groupDb());
        const QString name = group.fileName();
        return {group.completeBaseName() + ".new.MDB", u'.' + name + ".backup", u'.' + name + ".before",
                u'.' + name + ".202412", u'.' + name + ".backup-journal"};
    }
    static void plantLookAlikes()
    {
        for (const QString& own : lookAlikes())
            ASSERT_TRUE(testsupport::writeBytes(QFileInfo(groupDb()).absolutePath() + u'/' + own,
                                                "the user's " + own.toUtf8()));
    }
    // Every one as it was, and no other file beside the group file but its own.
    static void expectLookAlikesAlone()
    {
        const QString folder = QFileInfo(groupDb()).absolutePath();
        for (const QString& own : lookAlikes())
            EXPECT_EQ(testsupport::readBytes(folder + u'/' + own), "the user's " + own.toUtf8()) << own.toStdString();
        QStringList there =
            QDir(folder).entryList({"*new*", ".*", "*.MDB-*"}, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        QStringList expected = lookAlikes();
        there.sort();
        expected.sort();
        EXPECT_EQ(there, expected);
    }

    // Every row of the group file as one line of text, in key order.
    static QStringList dump(double number = 12)
    {
        QStringList out;
        auto db = jet::OpenDatabase(groupDb(number));
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        rs->SetIndex(QStringLiteral("IDX1"));
        for (; !rs->IsEOF(); rs->MoveNext()) {
            QStringList v;
            for (int i = 0; i < rs->FieldCount(); ++i)
                v << (rs->Value(i).isNull() ? QStringLiteral("<null>") : rs->Value(i).toText());
            out << v.join(u'|');
        }
        rs.reset();
        db->Close();
        return out;
    }

    // The title record: テスト市 (12) in its row 1, 別の町 (7) in its row 4.
    void writeTitle() const
    {
        const QString title = path(QStringLiteral("DATA/0001/kl_01.MDB"));
        jet::DatabasePtr slot;
        kelst::CreateHeaderDatabase(1, title, slot);
        auto db = jet::OpenDatabase(title);
        auto rs = db->OpenRecordset(QStringLiteral("サブテーブル１"), jet::dbOpenTable);
        for (auto [row, number, name] : {std::tuple{1.0, 12.0, u"テスト市"}, std::tuple{4.0, 7.0, u"別の町"}}) {
            rs->AddNew();
            rs->SetValue(QStringLiteral("行番号"), vb::Variant(row));
            rs->SetValue(QStringLiteral("市区町村№"), vb::Variant(number));
            rs->SetValue(QStringLiteral("市区町村"), vb::Variant(QString::fromUtf16(name)));
            rs->Update();
        }
        rs.reset();
        db->Close();
    }

    RecordingView view;
};

TEST_F(GroupExchangeTest, ExportEqualsTheHandWrittenGoldenFileAndRoundTrips)
{
    writeGroups({{QStringLiteral("東町"), 2, 0, 2, vb::Variant(4.0), vb::Variant(QStringLiteral("001001001001")),
                  vb::Variant(QString()), vb::Variant::null()},
                 {QStringLiteral("㈱前"), 1, 3, 1, vb::Variant::null(), vb::Variant(QStringLiteral("000100000000")),
                  vb::Variant(QStringLiteral("a,b")), vb::Variant(QStringLiteral("①"))}});
    QDir().mkpath(place());
    ASSERT_EQ(exchange::ExportGroupRecords(12, QStringLiteral("テスト市"), place(), view), exchange::Outcome::Done);
    // Written by hand: count line, ten values per record, key order, CR LF after each line.
    const QString golden = QStringLiteral(
        "2\r\n"
        "12,\"テスト市\",\"㈱前\",1,3,1,0,\"000100000000\",\"a,b\",\"①\"\r\n"
        "12,\"テスト市\",\"東町\",2,0,2,4,\"001001001001\",\"\",\"\"\r\n");
    const QStringList lines = throughIconv(place() + QStringLiteral("/012_8.txt")).split(QStringLiteral("\r\n"));
    const QStringList expected = golden.split(QStringLiteral("\r\n"));
    // The order of the two sites is the database's key order; compare as a set of lines.
    EXPECT_EQ(lines.first(), expected.first());
    EXPECT_EQ(QSet<QString>(lines.begin(), lines.end()), QSet<QString>(expected.begin(), expected.end()));
    EXPECT_EQ(testsupport::readBytes(place() + QStringLiteral("/012_8.txt")),
              testsupport::readBytes(path(QStringLiteral("DATA/0001/012_8.txt"))));
    EXPECT_EQ(view.statuses.front(), QStringLiteral("ただ今、「テスト市」標準地群調書複写中・・・"));

    const QStringList before = dump();
    ASSERT_EQ(exchange::ImportGroupRecords(12, QStringLiteral("テスト市"), place(), view), exchange::Outcome::Done);
    QStringList after = dump();
    // A Null code or class comes back as its empty form; everything else as it was.
    QStringList expectedAfter = before;
    for (QString& l : expectedAfter) l.replace(QStringLiteral("<null>"), QString());
    for (QString& l : expectedAfter) l.replace(QStringLiteral("|1|3|1||"), QStringLiteral("|1|3|1|0|"));
    EXPECT_EQ(after, expectedAfter);
    EXPECT_TRUE(after.join(u'\n').contains(QStringLiteral("000100000000")));
}

TEST_F(GroupExchangeTest, ImportReplacesTheRecordsAndALaterDuplicateWins)
{
    writeGroups({{QStringLiteral("旧"), 9, 0, 1, vb::Variant(1.0), vb::Variant(QStringLiteral("1")), vb::Variant(),
                  vb::Variant()}});
    QDir().mkpath(place());
    ASSERT_TRUE(writeText(place() + QStringLiteral("/012_8.txt"),
                          {QStringLiteral("2"), QStringLiteral("12,\"テスト市\",\"東町\",1,0,1,3,\"001000\",\"\",\"\""),
                           QStringLiteral("12,\"テスト市\",\"東町  \",1,0,5,2,\"002000  \",\"x\",\"\"")}));
    plantLookAlikes();
    // The file being filled, as a cut just before it takes the group file's name
    // would leave it.
    QString fresh;
    QByteArray filled;
    testsupport::RecordAtCut record(kelst::work::RecordFolder());
    fs::setRenameHook([&](const QString& from, const QString& to, bool done) {
        if (done || QFileInfo(to).fileName() != QFileInfo(groupDb()).fileName()) return;
        fresh = from;
        filled = testsupport::readBytes(from);
        record.take();
    });
    ASSERT_EQ(exchange::ImportGroupRecords(12, QStringLiteral("テスト市"), place(), view), exchange::Outcome::Done);
    fs::setRenameHook({});
    EXPECT_EQ(dump(), QStringList{QStringLiteral("12|テスト市|東町|1|0|5|2|002000|x|")});
    expectLookAlikesAlone();
    // What such a cut leaves goes at the next start, by the name written down for it.
    ASSERT_FALSE(fresh.isEmpty());
    // The run through forgot the name once the file had the group file's name.
    EXPECT_TRUE(fs::writtenDownNames().isEmpty());
    ASSERT_TRUE(testsupport::writeBytes(fresh, filled));
    ASSERT_TRUE(record.putBack());
    EXPECT_TRUE(fs::removeRecordedTemporaries().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(fresh));
    expectLookAlikesAlone();
}

// A file that promises more records than it holds, or a value a number field cannot
// take: the error reaches the caller and the stored records stay as they were.
TEST_F(GroupExchangeTest, AFailedImportKeepsThePreviousRecords)
{
    writeGroups({{QStringLiteral("旧"), 9, 0, 1, vb::Variant(1.0), vb::Variant(QStringLiteral("007")), vb::Variant(),
                  vb::Variant()}});
    const QStringList before = dump();
    QDir().mkpath(place());
    plantLookAlikes();
    struct Case {
        QStringList lines;
        long error;
    };
    for (const Case& c :
         {Case{{QStringLiteral("3"), QStringLiteral("12,\"テスト市\",\"東町\",1,0,1,3,\"001\",\"\",\"\"")}, 62},
          Case{{QStringLiteral("1"), QStringLiteral("12,\"テスト市\",\"東町\",1,0,abc,3,\"001\",\"\",\"\"")}, 3421}}) {
        ASSERT_TRUE(writeText(place() + QStringLiteral("/012_8.txt"), c.lines));
        try {
            exchange::ImportGroupRecords(12, QStringLiteral("テスト市"), place(), view);
            ADD_FAILURE() << "no error";
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.number(), c.error);
        }
        EXPECT_EQ(dump(), before);
        expectLookAlikesAlone();
    }
}

// The window: its list packs the municipalities of the title record, the export
// run writes every ticked one that has a group file and unticks each row.
TEST_F(GroupExchangeTest, WindowExportsTheTickedMunicipalities)
{
    writeTitle();
    writeGroups({{QStringLiteral("東町"), 1, 0, 1, vb::Variant(1.0), vb::Variant(QStringLiteral("001")), vb::Variant(),
                  vb::Variant()}});
    QDir().mkpath(place());
    kl_fd2 w;
    w.load_kl_01();
    ASSERT_EQ(w.vaSpread1->MaxRows(), 2);  // row 4 of the title record is the second row
    vb::Variant v;
    w.vaSpread1->GetText(3, 2, v);
    EXPECT_EQ(v.toText(), QStringLiteral("別の町"));
    w.FD_Path->setText(place());
    w.CSCmdBtn1_Click(2);  // 全ON
    ui::script::reset();
    w.COPY_START();
    EXPECT_EQ(ui::script::prompts(), (std::vector<QString>{QStringLiteral("「") + place() +
                                                               QStringLiteral("」フォルダに複写しても良いですか？"),
                                                           QStringLiteral("別の町の標準地群調書が有りません！")}));
    EXPECT_TRUE(QFileInfo::exists(place() + QStringLiteral("/012_8.txt")));
    EXPECT_EQ(w.Text1->text(), QStringLiteral("処理は終了しました。"));
    for (int r = 1; r <= 2; ++r) {
        w.vaSpread1->GetText(1, r, v);
        EXPECT_EQ(v.toText(), QStringLiteral("0")) << r;
    }

    const QString shot = path(QStringLiteral("kl_fd2.png"));
    w.resize(1366 * 2 / 3, 768 * 2 / 3);
    w.show();
    EXPECT_TRUE(w.grab().toImage().save(shot));
    if (!qEnvironmentVariableIsEmpty("KELST_SCREENSHOTS"))
        QFile::copy(shot, qEnvironmentVariable("KELST_SCREENSHOTS") + QStringLiteral("/kl_fd2.png"));
}

// A count no file can hold is refused with its line before anything is touched.
TEST_F(GroupExchangeTest, ACountOutOfRangeIsRefusedNamingTheLine)
{
    writeGroups({{QStringLiteral("旧"), 9, 0, 1, vb::Variant(1.0), vb::Variant(QStringLiteral("007")), vb::Variant(),
                  vb::Variant()}});
    const QStringList before = dump();
    QDir().mkpath(place());
    for (const char* count : {"1e22", "-1", "-9.3e18", "2147483648"}) {
        SCOPED_TRACE(count);
        ui::script::reset();
        ASSERT_TRUE(writeText(
            place() + QStringLiteral("/012_8.txt"),
            {QString::fromUtf8(count), QStringLiteral("12,\"テスト市\",\"東町\",1,0,1,3,\"001\",\"\",\"\"")}));
        EXPECT_EQ(exchange::ImportGroupRecords(12, QStringLiteral("テスト市"), place(), view),
                  exchange::Outcome::Failed);
        ASSERT_EQ(ui::script::prompts().size(), 1u);
        EXPECT_EQ(ui::script::prompts()[0], QStringLiteral("「テスト市」の標準地群調書[") + place() +
                                                QStringLiteral("/012_8.txt]の1行目：件数「") +
                                                QString::fromUtf8(count) +
                                                QStringLiteral("」は範囲外のため読み込みません。"));
        EXPECT_EQ(dump(), before);
        EXPECT_EQ(QDir(path(QStringLiteral("DATA/0001"))).entryList({QStringLiteral("*new*")}), QStringList{});
    }
}

// The window's import of two municipalities, テスト市 holding groups already and 別の町
// none, cut at representative file calls: the next start leaves both group files old
// or both new and says once which; a whole run ticks its rows off only once both stand.
TEST_F(GroupExchangeTest, AWindowImportCutAtAFileCallLeavesBothGroupFilesOldOrNew)
{
    writeTitle();
    const auto row = [](const char16_t* site, double n1, const char16_t* code) {
        return GroupRow{QString::fromUtf16(site),
                        n1,
                        0,
                        n1,
                        vb::Variant(1.0),
                        vb::Variant(QString::fromUtf16(code)),
                        vb::Variant(),
                        vb::Variant()};
    };
    writeGroups({row(u"東町", 1, u"001"), row(u"西町", 2, u"002")});
    writeGroups({row(u"那智勝浦", 1, u"010")}, 7, QStringLiteral("別の町"));
    QDir().mkpath(place());
    kl_fd2 w;
    w.load_kl_01();
    w.FD_Path->setText(place());
    w.CSCmdBtn1_Click(2);  // 全ON
    w.COPY_START();
    // The receiver: テスト市 with other groups, nothing of 別の町.
    ASSERT_TRUE(QFile::remove(groupDb(7)));
    ASSERT_TRUE(QFile::remove(groupDb(12)));
    writeGroups({row(u"旧町", 9, u"009")});
    const QString data = QFileInfo(groupDb()).absolutePath();
    testsupport::CutWalk walk(appFolder(), data);
    const auto before = std::pair{dump(12), QFileInfo::exists(groupDb(7))};
    const auto import = [&] {
        ui::script::reset();
        w.CSCmdBtn1_Click(2);
        w.rest_start();
    };
    // The uncut run: the steps a cut is counted in, the first earlier file stepping aside.
    const testsupport::RunSteps run(import);
    const int steps = run.count();
    const int afterFirstSwap = run.first(testsupport::SteppingAside());
    ASSERT_GT(afterFirstSwap, 0);
    const auto after = std::pair{dump(12), dump(7)};
    ASSERT_NE(after.first, before.first);
    EXPECT_EQ(w.Text1->text(), QStringLiteral("処理は終了しました。"));

    // The first group file read into its copy, the second not yet; the first earlier
    // file stepped aside; the run returned.
    const QString where = QDir::toNativeSeparators(QDir::cleanPath(data));
    walk.run = [&] {
        import();
        jet::OpenDatabase(groupDb(12))->Close();
    };
    walk.forwardWord = QStringLiteral(
                           "前回のデータ授受の取込は、ファイルの置き換えを始めたところで終わっていたため、"
                           "置き換えを最後まで行い、取込後のデータにそろえました。\r\n") +
                       where;
    walk.backWord = QStringLiteral("前回のデータ授受の取込が途中で終わっていたため、取込前のデータに戻しました。\r\n") +
                    where + QStringLiteral("\r\n\r\nもう一度、取込を行ってください。");
    walk.check = [&](const testsupport::CutPoint& c) {
        if (c.forward) {
            EXPECT_EQ(std::pair(dump(12), dump(7)), after);
        } else {
            EXPECT_EQ(std::pair(dump(12), QFileInfo::exists(groupDb(7))), before);
        }
    };
    using testsupport::CutOff;
    walk.walk({
        {"FirstRead", [](CutOff& cut) { cut.atRename(QStringLiteral("kl_012_8"), 1, true); }, false, true},
        {"AfterFirstSwap", [&](CutOff& cut) { cut.atStep(afterFirstSwap); }, true, true},
        {"AfterRun", [&](CutOff& cut) { cut.atStep(steps + 1); }, true, false},
    });
}

}  // namespace

}  // namespace group_exchange_test
