// A CSV import cut at representative file calls (the kill runs under bench/ cut it at
// every one): the next start leaves the site and memo files all old or all new, says
// once which, and leaves nothing of the run.

#include "csvio_fixture.h"
#include "cut_walk.h"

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
};

TEST_F(CsvImportCutTest, ARunCutAtAFileCallIsAllOldOrAllNewAfterTheNextStart)
{
    testsupport::CutWalk walk(appFolder(), folder());
    walk.before = testsupport::FolderAsRead(folder());
    // The uncut run, walked once: what it leaves, the files it copied, and the steps
    // a cut is counted in (every rename, before and after it, and every database
    // open): the first earlier file stepping aside, the last new file taking its name.
    const testsupport::RunSteps run([&] { import(); });
    const int steps = run.count();
    const int afterFirstSwap = run.first(testsupport::SteppingAside());
    const int beforeLastSwap = run.last(testsupport::RenamedInto(folder(), false));
    walk.after = testsupport::FolderAsRead(folder());
    const auto& before = walk.before;
    const auto& after = walk.after;
    ASSERT_NE(after, before);
    ASSERT_GT(afterFirstSwap, 0);
    ASSERT_GT(beforeLastSwap, afterFirstSwap);
    // Only the files the run writes are copied; 東区's are made in the copy's place.
    QStringList copied = run.copied(QStringLiteral("kl_"));
    copied.sort();
    EXPECT_EQ(copied, QStringList({QStringLiteral("kl_101_h.MDB"), QStringLiteral("kl_101_m.MDB")}));
    EXPECT_EQ(after.at(QStringLiteral("kl_103_h.MDB")), before.at(QStringLiteral("kl_103_h.MDB")));
    EXPECT_TRUE(after.count(QStringLiteral("kl_105_h.MDB")) && after.count(QStringLiteral("kl_105_m.MDB")));
    EXPECT_TRUE(testsupport::RunLeftovers().isEmpty()) << testsupport::RunLeftovers().join(u',').toStdString();

    // RecordBegun is the run's record in place and nothing else (its first write,
    // which alone names the run); PlanRecorded the plan written and no file moved;
    // LastStep is the run's last rename, done (its record still stands); AfterRun is
    // the first database open once the run has returned.
    const QString where = QDir::toNativeSeparators(QDir::cleanPath(folder()));
    walk.run = [&] {
        import();
        jet::OpenDatabase(titleFile())->Close();
    };
    walk.forwardWord = QStringLiteral(
                           "前回のCSV取込は、ファイルの置き換えを始めたところで終わっていたため、"
                           "置き換えを最後まで行い、取込後のデータにそろえました。\r\n") +
                       where;
    walk.backWord = QStringLiteral("前回のCSV取込が途中で終わっていたため、取込前のデータに戻しました。\r\n") + where +
                    QStringLiteral("\r\n\r\nもう一度、取込を行ってください。");
    using testsupport::CutOff;
    walk.walk({
        {"RecordBegun", [](CutOff& cut) { cut.atRename(QStringLiteral("run-"), 1, true, kelst::work::RecordFolder()); },
         false, true},
        {"InStagingCopy", [](CutOff& cut) { cut.atCopy(QStringLiteral("kl_"), 2); }, false, true},
        {"PlanRecorded", [&](CutOff& cut) { cut.atStep(afterFirstSwap - 1); }, true, true},
        {"AfterFirstSwap", [&](CutOff& cut) { cut.atStep(afterFirstSwap); }, true, true},
        {"BeforeLastSwap", [&](CutOff& cut) { cut.atStep(beforeLastSwap); }, true, true},
        {"LastStep", [&](CutOff& cut) { cut.atStep(steps); }, true, true},
        {"AfterRun", [&](CutOff& cut) { cut.atStep(steps + 1); }, true, false},
    });
}

}  // namespace

}  // namespace csv_import_cut_test
