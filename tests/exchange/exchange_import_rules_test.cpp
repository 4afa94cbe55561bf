// The exchange import keeps what a single file's write kept: rows a killed run left
// saved in the log of a file it reads into stay after the import, and each file it
// replaces keeps the mode the user gave it (also through a link).

#include "exchange/exchange_runs.h"
#include "exchange/kl_fd2.h"
#include "exchange_fixture.h"
#include "groups/group_records.h"
#include "saved_in_log.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

#include <sys/stat.h>

namespace exchange_import_rules_test {

using namespace exchangetest;
using exchange::Choices;
using exchange::RunEnd;

namespace {

const QString kTown = QStringLiteral("東牟婁郡那智勝浦町");
const QString kOther = QStringLiteral("別の町");

class ExchangeImportRules : public ExchangeTest {
protected:
    void SetUp() override
    {
        ExchangeTest::SetUp();
        if (HasFatalFailure()) return;
        // The sender, data file 2: three sites of the town with a memo price each, two
        // of the other town; its exchange files are written into the place.
        kelst::State().CurrentDataFileNumber = 2;
        QDir().mkpath(path(QStringLiteral("DATA/0002")));
        addSites(siteDb(12), {site(12, kTown, 1, 165.29), site(12, kTown, 2, 1234.56), site(12, kTown, 3, 98.7)});
        addSites(siteDb(13), {site(13, kOther, 1, 250.0), site(13, kOther, 2, 330.58)});
        addMemo(12, kTown, {{1, 123400000}, {2, 98700000}, {3, 4500000}});
        QDir().mkpath(place());
        RecordingView out;
        ASSERT_EQ(exchange::ExportRun(choices(), out, false), RunEnd::Completed);
        // The receiver, data file 1: the town's site 1 with other values and its memo
        // price; nothing of the other town.
        kelst::State().CurrentDataFileNumber = 1;
        addSites(siteDb(12), {site(12, kTown, 1, 99.99)});
        addMemo(12, kTown, {{1, 11100000}});
        ui::script::reset();
    }

    QString place() const { return path(QStringLiteral("place")); }

    // Both towns, site records and memo prices, every sender's data.
    Choices choices() const
    {
        Choices c;
        c.municipalities = {{12, kTown, true}, {13, kOther, true}};
        c.kinds[static_cast<std::size_t>(Kind::h)] = true;
        c.kinds[static_cast<std::size_t>(Kind::m)] = true;
        c.ownDataOnly = false;
        c.prefectureCode = 30;
        c.appraiserNumber = 42;
        c.appraiserName = QStringLiteral("山田太郎");
        c.place = place();
        return c;
    }

    static Site site(double number, const QString& name, double n1, double area)
    {
        Site s;
        s.number = number;
        s.name = name;
        s.site = QStringLiteral("住宅");
        s.n1 = n1;
        s.main = {{QStringLiteral("略称"), vb::Variant(QStringLiteral("地点%1").arg(n1))},
                  {QStringLiteral("地積"), vb::Variant(area)}};
        s.sub = std::map<QString, vb::Variant>{{QStringLiteral("対象その他特記"), vb::Variant(name)}};
        return s;
    }

    static void addMemo(double number, const QString& name, const std::vector<std::pair<double, double>>& prices)
    {
        const QString file = exchange::MunicipalityDatabasePath(number, Kind::m);
        {
            jet::DatabasePtr slot;
            kelst::CreateMemoPriceDatabase(kelst::State().CurrentDataFileNumber, file, slot,
                                           QFileInfo(file).fileName());
        }
        auto db = jet::OpenDatabase(file);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        db->BeginTrans();
        for (const auto& [n1, price] : prices) {
            rs->AddNew();
            rs->SetValue(QStringLiteral("市区町村№"), vb::Variant(number));
            rs->SetValue(QStringLiteral("市区町村"), vb::Variant(name));
            rs->SetValue(QStringLiteral("標準宅地番号"), vb::Variant(QStringLiteral("住宅")));
            rs->SetValue(QStringLiteral("標準宅地番号１"), vb::Variant(n1));
            rs->SetValue(QStringLiteral("標準宅地番号２"), vb::Variant(0.0));
            rs->SetValue(QStringLiteral("今回標準価格A"), vb::Variant(price));
            rs->Update();
        }
        db->CommitTrans();
        rs.reset();
        db->Close();
    }

    RunEnd import()
    {
        RecordingView view;
        return exchange::ImportRun(choices(), view, false);
    }
};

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

class GroupImportRules : public ExchangeTest {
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
};

// The group import builds the town's group file anew over the run's copy of it: a
// log the earlier file's saves left beside it is taken in first, so no log of the
// earlier file meets the new one under its name, and the file reads as imported.
TEST_F(GroupImportRules, ALogOfTheEarlierGroupFileNeverMeetsTheNewOne)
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
    QDir().mkpath(place());
    kl_fd2 w;
    w.load_kl_01();
    w.FD_Path->setText(place());
    w.CSCmdBtn1_Click(2);  // 全ON
    w.COPY_START();
    // What the receiver reads: each Null code in its empty form, as the exchange
    // file carries it.
    QStringList sent = dump(12);
    for (QString& l : sent) l.replace(QStringLiteral("<null>"), QString());
    // The receiver: テスト市 with other groups, saved by a run killed after the save.
    ASSERT_TRUE(QFile::remove(groupDb(12)));
    writeGroups({row(u"旧町", 9, u"009")});
    ASSERT_TRUE(testsupport::makeSavedTable(groupDb(12)));
    ui::script::reset();
    {
        // The saves reach the log as the run begins, after the window's own reads.
        testsupport::SavesAtRunStart saves(groupDb(12));
        w.CSCmdBtn1_Click(2);
        w.rest_start();
        EXPECT_TRUE(saves.done());
    }
    EXPECT_EQ(w.Text1->text(), QStringLiteral("処理は終了しました。"));
    EXPECT_FALSE(QFileInfo(groupDb(12) + QStringLiteral("-wal")).size() > 0);
    EXPECT_EQ(dump(12), sent);
}

// The site file and the memo file of the town hold saves of a run killed after them:
// they stay after the import.
TEST_F(ExchangeImportRules, RowsSavedInALogStayAfterTheImport)
{
    for (Kind kind : {Kind::h, Kind::m}) {
        SCOPED_TRACE(static_cast<int>(kind));
        const QString at = exchange::MunicipalityDatabasePath(12, kind);
        ASSERT_TRUE(testsupport::leaveSavesInLog(at));
        EXPECT_EQ(import(), RunEnd::Completed);
        EXPECT_EQ(testsupport::savedRows(at), testsupport::savedRowsExpected());
        EXPECT_FALSE(QFileInfo(at + QStringLiteral("-wal")).size() > 0);
    }
}

// Each file the import replaces keeps its mode: 0600, 0604, and a link to a 0600 file
// (the file it names keeps its mode, the link stays).
TEST_F(ExchangeImportRules, EachFileKeepsItsMode)
{
    struct State {
        const char* name;
        mode_t mode;
        bool link;
    };
    const QString elsewhere = path(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    for (Kind kind : {Kind::h, Kind::m})
        for (const State& state : {State{"0600", 0600, false}, State{"0604", 0604, false}, State{"link", 0600, true}}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(kind)) + " " + state.name);
            const QString at = exchange::MunicipalityDatabasePath(12, kind);
            QString real = at;
            if (state.link) {
                real = elsewhere + u'/' + QFileInfo(at).fileName();
                if (!QFileInfo(at).isSymLink()) {
                    ASSERT_TRUE(QFile::rename(at, real));
                    ASSERT_TRUE(QFile::link(real, at));
                }
            }
            ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), state.mode), 0);
            // A change for the import to bring: the town's site 1 as the receiver
            // had it before.
            {
                auto db = jet::OpenDatabase(at);
                db->Execute(kind == Kind::h ? QStringLiteral("UPDATE 主テーブル SET 略称 = '変更'")
                                            : QStringLiteral("UPDATE 主テーブル SET 今回標準価格A = 1"));
                db->Close();
            }
            const QByteArray before = testsupport::readBytes(real);
            EXPECT_EQ(import(), RunEnd::Completed);
            EXPECT_NE(testsupport::readBytes(real), before);
            EXPECT_EQ(QFileInfo(at).isSymLink(), state.link);
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, state.mode);
        }
}

}  // namespace

}  // namespace exchange_import_rules_test
