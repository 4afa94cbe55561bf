// A CSV import cut at representative file calls (the kill runs under bench/ cut it at
// every one): the next start leaves the site and memo files all old or all new, says
// once which, and leaves nothing of the run.

#include "csvio_fixture.h"
#include "cut_off.h"
#include "folder_as_read.h"

#include "common/work_records.h"
#include "csvio/csv_import.h"
#include "maintenance/restore_recovery.h"
#include "platform/fs/files.h"

namespace csv_import_cut_test {

namespace {

class CsvImportCutTest : public csviotest::CsvTest {
protected:
    void SetUp() override
    {
        CsvTest::SetUp();
        makeTitle();
        makeCodeMaster(3, {{1, 101, QStringLiteral("中央区")}, {2, 105, QStringLiteral("東区")}});
        // 中央区 has both files; 東区 has none (the run makes them); 港区's file is
        // one the run does not touch.
        for (const char* name : {"kl_101_h.MDB", "kl_101_m.MDB", "kl_103_h.MDB"}) {
            const bool ours = name[5] == '1';
            addRows(
                QString::fromUtf8(name), QStringLiteral("主テーブル"),
                {{{QStringLiteral("市区町村№"), vb::Variant(ours ? 101.0 : 103.0)},
                  {QStringLiteral("市区町村"), vb::Variant(ours ? QStringLiteral("中央区") : QStringLiteral("港区"))},
                  {QStringLiteral("標準宅地番号"), vb::Variant(QStringLiteral("A1"))}}});
        }
    }

    // Sites A1 (there before) and A2 of 中央区 and B1 of 東区, each with a name and
    // the current standard price.
    void import()
    {
        csvio::ImportChoices c;
        c.prefectureCode = 13;
        c.municipalityFromCsv = true;
        for (const auto& [item, column] : {std::pair{1, 1}, {3, 2}, {6, 3}, {86, 4}})
            c.columns[static_cast<std::size_t>(item)] = column - 1;
        csvio::CsvImporter importer(c, folder(), 1, path(QStringLiteral("CODE")));
        const QString csv = QStringLiteral(
            "101,A1,本町一丁目,123456789\r\n101,A2,東牟婁郡那智勝浦町,98765432\r\n105,B1,新町,45600000\r\n");
        EXPECT_EQ(csvio::ImportCsvFile(writeSource(QStringLiteral("in.csv"), csv), false, 4, importer), 3);
    }

    std::map<QString, QByteArray> bytesOf() const
    {
        std::map<QString, QByteArray> out;
        for (const QString& name : QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
            out[name] = testsupport::readBytes(folder() + u'/' + name);
        return out;
    }
    void putBackOriginal(const std::map<QString, QByteArray>& original)
    {
        for (const QString& name : QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
            QFile::remove(folder() + u'/' + name);
        for (const auto& [name, bytes] : original) ASSERT_TRUE(testsupport::writeBytes(folder() + u'/' + name, bytes));
        ui::script::reset();
    }
    // What a run leaves beside the data file: work folders and records.
    QStringList leftovers() const
    {
        QStringList out =
            QDir(kelst::State().DataFolder).entryList({QStringLiteral(".*.set-*")}, QDir::AllEntries | QDir::Hidden);
        out << QDir(kelst::work::RecordFolder()).entryList(QDir::Files | QDir::Hidden);
        return out;
    }
};

TEST_F(CsvImportCutTest, ARunCutAtAFileCallIsAllOldOrAllNewAfterTheNextStart)
{
    const auto original = bytesOf();
    const auto before = testsupport::FolderAsRead(folder());
    // The uncut run, walked once: what it leaves, the files it copied, and the steps
    // a cut is counted in (every rename, before and after it, and every database
    // open): the first earlier file stepping aside, the last new file taking its name.
    int step = 0, afterFirstSwap = 0, beforeLastSwap = 0;
    QStringList copied;
    fs::setRenameHook([&](const QString&, const QString& to, bool done) {
        ++step;
        const QFileInfo into(to);
        if (done && QFileInfo(into.absolutePath()).fileName() == u"old" && afterFirstSwap == 0) afterFirstSwap = step;
        if (!done && into.absolutePath() == QDir::cleanPath(folder())) beforeLastSwap = step;
    });
    fs::setCopyHook([&](const QString&, const QString& target) {
        if (QFileInfo(target).fileName().startsWith(QStringLiteral("kl_"))) copied << QFileInfo(target).fileName();
    });
    jet::SetOpenObserver([&](const QString&) { ++step; });
    import();
    fs::setRenameHook({});
    fs::setCopyHook({});
    jet::SetOpenObserver({});
    const int steps = step;
    const auto after = testsupport::FolderAsRead(folder());
    ASSERT_NE(after, before);
    ASSERT_GT(afterFirstSwap, 0);
    ASSERT_GT(beforeLastSwap, afterFirstSwap);
    // Only the files the run writes are copied; 東区's are made in the copy's place.
    copied.sort();
    EXPECT_EQ(copied, QStringList({QStringLiteral("kl_101_h.MDB"), QStringLiteral("kl_101_m.MDB")}));
    EXPECT_EQ(after.at(QStringLiteral("kl_103_h.MDB")), before.at(QStringLiteral("kl_103_h.MDB")));
    EXPECT_TRUE(after.count(QStringLiteral("kl_105_h.MDB")) && after.count(QStringLiteral("kl_105_m.MDB")));
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u',').toStdString();

    // RecordBegun is the run's record in place and nothing else (its first write,
    // which alone names the run); PlanRecorded the plan written and no file moved;
    // LastStep is the run's last rename, done (its record still stands); AfterRun is
    // the first database open once the run has returned.
    enum class Point { RecordBegun, InStagingCopy, PlanRecorded, AfterFirstSwap, BeforeLastSwap, LastStep, AfterRun };
    struct Case {
        Point point;
        bool forward;  // the start finds the plan and carries it through
        bool told;     // the start has something to say
    };
    const Case cases[] = {{Point::RecordBegun, false, true},   {Point::InStagingCopy, false, true},
                          {Point::PlanRecorded, true, true},   {Point::AfterFirstSwap, true, true},
                          {Point::BeforeLastSwap, true, true}, {Point::LastStep, true, true},
                          {Point::AfterRun, true, false}};
    const QString where = QDir::toNativeSeparators(QDir::cleanPath(folder()));
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.point));
        putBackOriginal(original);
        {
            testsupport::CutOff cut(appFolder());
            switch (c.point) {
            case Point::RecordBegun: cut.atRename(QStringLiteral("run-"), 1, true, kelst::work::RecordFolder()); break;
            case Point::InStagingCopy: cut.atCopy(QStringLiteral("kl_"), 2); break;
            case Point::PlanRecorded: cut.atStep(afterFirstSwap - 1); break;
            case Point::AfterFirstSwap: cut.atStep(afterFirstSwap); break;
            case Point::BeforeLastSwap: cut.atStep(beforeLastSwap); break;
            case Point::LastStep: cut.atStep(steps); break;
            case Point::AfterRun: cut.atStep(steps + 1); break;
            }
            import();
            jet::OpenDatabase(titleFile())->Close();
            ASSERT_TRUE(cut.putBack());
        }
        ui::script::reset();
        kelst::maintenance::SettleCutOffReplacements();
        const QString word =
            c.forward ? QStringLiteral(
                            "前回のCSV取込は、ファイルの置き換えを始めたところで終わっていたため、"
                            "置き換えを最後まで行い、取込後のデータにそろえました。\r\n") +
                            where
                      : QStringLiteral("前回のCSV取込が途中で終わっていたため、取込前のデータに戻しました。\r\n") +
                            where + QStringLiteral("\r\n\r\nもう一度、取込を行ってください。");
        EXPECT_EQ(ui::script::prompts(), c.told ? std::vector<QString>{word} : std::vector<QString>{});
        EXPECT_EQ(testsupport::FolderAsRead(folder()), c.forward ? after : before);
        if (!c.forward) {
            EXPECT_EQ(bytesOf(), original);
        }
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u',').toStdString();
    }
}

}  // namespace

}  // namespace csv_import_cut_test
