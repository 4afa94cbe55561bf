// The conversion runs of the window: the marked rows of the site list carried into
// every keyed file of the data file, and one municipality turned into another.

#include "platform/outside_headers.h"

#include "rename/Kl_Rename.h"

#include "common/database_access.h"
#include "common/file_operations.h"
#include "common/form_utilities.h"
#include "common/paths.h"
#include "common/value_conversion.h"
#include "data/schema_version.h"
#include "kit/field_guard.h"
#include "maintenance/file_set_checks.h"
#include "maintenance/file_set_run.h"
#include "maintenance/maintenance_files.h"
#include "platform/controls/number_field.h"
#include "platform/controls/text_field.h"
#include "platform/fs/files.h"
#include "platform/fs/path.h"
#include "platform/fs/trash_trial.h"
#include "platform/grid/spread_grid.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "platform/vb/error.h"
#include "rename/boundary_pair_carry.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>

namespace {

// A key number in a warning: plain digits, nothing for 0.
QString warningNumber(double v) { return v == 0 ? QString() : DAV_EVI::NumberText(v); }

QString keyText(const kelst::SiteKey& k)
{
    return k.SiteNumber + u' ' + warningNumber(k.SiteNumber1) + QChar(0x2010) + warningNumber(k.SiteNumber2);
}

// A site as the user knows it: "中央区 A1－0".
QString listedSiteText(const kelst::SiteKey& k)
{
    return k.Municipality + u' ' + k.SiteNumber + DAV_EVI::NumberText(k.SiteNumber1) + QStringLiteral("－") +
           DAV_EVI::NumberText(k.SiteNumber2);
}

}  // namespace

void Kl_Rename::ResetProgress()
{
    CSMeter1->setFormat(QStringLiteral("%p%"));
    CSMeter1->setTextVisible(true);
    CSMeter1->setMinimum(0);
    ImText2->clear();
    repaint();
}

int Kl_Rename::HasMarkedRows()
{
    const int rows = vaSpread1[1]->MaxRows();
    if (rows == 0) return 0;
    for (int r = 1; r <= rows; ++r)
        if (RowMarked(r)) return -1;
    ui::MsgBox(QStringLiteral("対象データに印を付けてください。"), ui::vbExclamation | ui::vbOKOnly);
    return 0;
}

void Kl_Rename::ConvertMarkedSites()
{
    if (HasMarkedRows() != -1) return;
    // No site takes a code its master does not hold or beside another code's name: the
    // list's code columns say the first such marked row and take the user to it.
    if (!kelst::SettleFields(this)) return;
    if (ui::MsgBox(QStringLiteral("変換を開始しても良いですか？"), ui::vbQuestion | ui::vbYesNo) != ui::vbYes) return;
    const int rows = vaSpread1[1]->MaxRows();
    // The boundary pairs of the municipalities the run touches that name a site that is
    // not there, before the run: only those the run leaves so are named at its end.
    std::vector<double> municipalities;
    for (int r = 1; r <= rows; ++r)
        if (RowMarked(r)) municipalities.insert(municipalities.end(), {CellNumber(0, 2, r), CellNumber(1, 2, r)});
    const renaming::DataFile data = renaming::CurrentDataFile();
    const QStringList goneBefore = renaming::PairsNamingGoneSites(data, municipalities);
    QStringList names;
    for (double m : municipalities)
        for (renaming::Kind kind : renaming::kMoveOrder) names << renaming::FileName(m, kind);
    for (const QString& file : renaming::SideFiles(data)) names << QFileInfo(file).fileName();
    names << QFileInfo(renaming::BoundaryPairsPath(data)).fileName();
    names.removeDuplicates();
    QStringList paths;
    for (const QString& name : names) paths << fs::join(data.folder, name);
    // A file the user made read-only is named once, before anything is written.
    if (!kelst::maintenance::FilesTakeWrites(paths)) return;
    // Every file the run may change is copied beside the data file's folder and the
    // run works on the copies; they take the files' places together at the end, so a
    // run cut anywhere leaves the folder all old or all new (the next start settles it
    // and says which).
    const kelst::maintenance::StagingRoom room = kelst::maintenance::RoomToStage(data.folder, paths);
    kelst::maintenance::FileSetRun run(data.folder, kelst::maintenance::FileSetKind::SiteConversion,
                                       /*trashEarlier=*/false);
    bool staged = static_cast<bool>(run);
    for (const QString& name : names) staged = staged && run.Stage(name);
    if (!staged) {
        ui::MsgBox(QStringLiteral("変換するファイルを複写できませんでした。処理を中止します。") +
                       kelst::maintenance::StagingFailureCause(room),
                   ui::vbExclamation | ui::vbOKOnly);
        return;
    }
    building_ = renaming::DataFile{run.Staging(), data.number, data.prefectureName};
    struct Unset {
        std::optional<renaming::DataFile>& building;
        ~Unset() { building.reset(); }
    } unset{building_};
    ResetProgress();
    CSMeter1->setMaximum(rows);
    refused_ = 0;
    pairsFailed_ = false;
    // Every marked row as the user gave it, by its old key (the list is read anew after
    // the run): a run that converted none of them leaves the user finding them all
    // marked again, to run again.
    struct Marked {
        kelst::SiteKey oldKey;
        QStringList texts;
    };
    std::vector<Marked> markedRows;
    for (int r = 1; r <= rows; ++r) {
        if (!RowMarked(r)) continue;
        QStringList texts;
        for (int c = 1; c <= kCols; ++c) texts << Cell(1, c, r);
        markedRows.push_back({siteKeyOf(0, r), texts});
    }
    // The list read anew, the rows kept marked with what the user gave them, by their
    // old key.
    const auto markAgain = [this](const std::vector<Marked>& kept) {
        CSCmdBtn1_Click(2);
        for (const Marked& k : kept)
            for (int r = 1; r <= vaSpread1[0]->MaxRows(); ++r) {
                if (siteKeyOf(0, r) != k.oldKey) continue;
                vaSpread1[1]->SetRowTexts(r, k.texts);
                for (int c = 2; c <= kCols; ++c) vaSpread1_Change(1, c, r);
                break;
            }
    };
    // The rows the run did not convert, as the 変更前 list names them: the end says so.
    QStringList notConverted;
    for (int r = 1; r <= rows; ++r) {
        CSMeter1->setValue(r);
        repaint();
        if (!RowMarked(r)) continue;
        const renaming::SiteOutcome outcome = ConvertSiteRow(r);
        if (outcome == renaming::SiteOutcome::Failed) {
            // A site's rows span several files of the set: one that failed part way
            // may stand in the new municipality's files and still in the old one's, or
            // in neither. Nothing of the run takes the files' places (the box of the
            // failure named its cause).
            building_.reset();
            ResetProgress();
            ui::MsgBox(QStringLiteral("「") + listedSiteText(siteKeyOf(0, r)) +
                           QStringLiteral("」を変換できなかったため、処理を中止しました。データは変換前のままです。"),
                       ui::vbExclamation | ui::vbOKOnly);
            markAgain(markedRows);
            return;
        }
        if (outcome != renaming::SiteOutcome::Converted) notConverted << listedSiteText(siteKeyOf(0, r));
    }
    building_.reset();
    if (!run.Commit(renaming::TakesWrites)) {
        ResetProgress();
        ui::MsgBox(run.UnfinishedText().isEmpty()
                       ? QStringLiteral("ファイルを置き換えられませんでした。データは変換前のままです。")
                       : run.UnfinishedText(),
                   ui::vbExclamation | ui::vbOKOnly);
        markAgain(markedRows);
        return;
    }
    ResetProgress();
    QString done = QStringLiteral("処理は終了しました。");
    if (!notConverted.isEmpty()) {
        constexpr int kShown = 10;  // the box stays on a 768-pixel screen
        done += QStringLiteral("\r\n\r\n変換しなかった行：%1件\r\n").arg(notConverted.size()) +
                notConverted.mid(0, kShown).join(QStringLiteral("\r\n"));
        if (notConverted.size() > kShown) done += QStringLiteral("\r\nほか%1件").arg(notConverted.size() - kShown);
    }
    if (refused_ > 0)
        done += QStringLiteral("\r\n\r\n同じキーの行が既にあるため、元のキーのまま残した行があります（%1件）。")
                    .arg(refused_);
    done += goneText(goneBefore, municipalities);
    ui::MsgBox(done, ui::vbOKOnly);
    CSCmdBtn1_Click(2);
}

kelst::SiteKey Kl_Rename::siteKeyOf(int g, int row) const
{
    kelst::SiteKey k;
    k.MunicipalityNo = CellNumber(g, 2, row);
    k.Municipality = Cell(g, 3, row);
    k.SiteNumber = Cell(g, 5, row);
    k.SiteNumber1 = CellNumber(g, 6, row);
    k.SiteNumber2 = CellNumber(g, 7, row);
    return k;
}

renaming::SiteOutcome Kl_Rename::ConvertSiteRow(int row)
{
    OldSiteKey = siteKeyOf(0, row);
    NewSiteKey = siteKeyOf(1, row);
    renaming::SiteAttributes a;
    a.municipalityNo = CellNumber(1, 2, row);
    a.municipality = Cell(1, 3, row);
    a.siteNumberNo = CellNumber(1, 4, row);
    a.shortName = Cell(1, 8, row);
    a.serialNumber = CellNumber(1, 9, row);
    a.useNo = CellNumber(1, 10, row);
    a.use = Cell(1, 11, row);
    a.blockNo = CellNumber(1, 12, row);
    a.block = Cell(1, 13, row);
    a.appraiserNo = CellNumber(1, 14, row);
    a.appraiser = Cell(1, 15, row);
    // A pair file that could not be written once is not tried again in the same run.
    const renaming::SiteResult result =
        renaming::ConvertSite(building_ ? *building_ : renaming::CurrentDataFile(), OldSiteKey, NewSiteKey, a,
                              MoveInterruption, !pairsFailed_);
    refused_ += result.refused;
    pairsFailed_ = pairsFailed_ || result.pairsFailed;
    switch (result.outcome) {
    case renaming::SiteOutcome::NewKeyExists:
        ui::MsgBox(QStringLiteral("【変更後】の ") + keyText(NewSiteKey) +
                       QStringLiteral("は既に存在しているので変換できませんでした。"),
                   ui::vbExclamation | ui::vbOKOnly);
        break;
    case renaming::SiteOutcome::OldFileMissing:
        ui::MsgBox(QStringLiteral("【変更前】の標準宅地調書は存在しません。"), ui::vbExclamation | ui::vbOKOnly);
        break;
    case renaming::SiteOutcome::OldKeyMissing:
        ui::MsgBox(QStringLiteral("【変更前】の ") + keyText(OldSiteKey) + QStringLiteral("は存在しません。"),
                   ui::vbExclamation | ui::vbOKOnly);
        break;
    case renaming::SiteOutcome::NoFiles:
        ui::MsgBox(QStringLiteral("変換するファイルがありません!"), ui::vbOKOnly);
        break;
    case renaming::SiteOutcome::Converted:
    case renaming::SiteOutcome::Failed:  // shown in the fatal-error box
        break;
    }
    return result.outcome;
}

QString Kl_Rename::goneText(const QStringList& before, const std::vector<double>& municipalities) const
{
    QStringList now;
    for (const QString& pair : renaming::PairsNamingGoneSites(renaming::CurrentDataFile(), municipalities))
        if (!before.contains(pair)) now << pair;
    return now.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + renaming::GonePairsText(now);
}

int Kl_Rename::CheckMunicipalityInput()
{
    const struct {
        bool missing;
        const char16_t* text;
    } checks[] = {
        {ImNumber1[17]->Value() == 0, u"変換前市区町村№を入力してください。"},
        {ImText1[13]->Text().isEmpty(), u"変換前市区町村を入力してください。"},
        {ImNumber1[18]->Value() == 0, u"変換後市区町村№を入力してください。"},
        {ImText1[14]->Text().isEmpty(), u"変換後市区町村を入力してください。"},
        // Copying the files onto themselves and then removing them would lose them.
        {ImNumber1[17]->Value() == ImNumber1[18]->Value(), u"変換前と変換後に同じ市区町村№は指定できません。"},
    };
    for (const auto& check : checks) {
        if (!check.missing) continue;
        ui::MsgBox(QString::fromUtf16(check.text), ui::vbExclamation | ui::vbOKOnly);
        return 0;
    }
    return -1;
}

void Kl_Rename::DATA_CNV2()
{
    struct AtEnd {
        Kl_Rename* w;
        ~AtEnd() { w->ResetProgress(); }
    } atEnd{this};
    // ① is read from the data file whatever the master says of it now (its guard takes
    // the number typed and never refuses); ② is a number the master holds, with its name.
    if (!FieldPairAgrees(17) || !FieldPairAgrees(18)) return;
    if (CheckMunicipalityInput() != -1) return;
    OldSiteKey = {};
    NewSiteKey = {};
    OldSiteKey.MunicipalityNo = ImNumber1[17]->Value();
    OldSiteKey.Municipality = ImText1[13]->Text();
    NewSiteKey.MunicipalityNo = ImNumber1[18]->Value();
    NewSiteKey.Municipality = ImText1[14]->Text();
    const double c1 = OldSiteKey.MunicipalityNo, c2 = NewSiteKey.MunicipalityNo;
    const QString m1 = OldSiteKey.Municipality, m2 = NewSiteKey.Municipality;
    if (ui::MsgBox(m1 + QStringLiteral("のデータを【") + m2 + QStringLiteral("】に変換を開始しても良いですか？"),
                   ui::vbQuestion | ui::vbOKCancel) != ui::vbOK)
        return;
    const renaming::DataFile data = renaming::CurrentDataFile();
    const bool targetHasSites = ZkGlobal::FileExists(renaming::FilePath(data, c2, renaming::Kind::SiteRecords));
    // ①'s site file takes the place of ②'s sites, with or without a site file of ②:
    // ②'s boundary pairs (its own and those naming one of its sites as partner) and
    // its rows in the prefecture file go with them, or they would come to name ①'s
    // sites of the same keys (and a pair of ① naming ② one of ② with itself). Without
    // a site file ① brings no sites: nothing of ② goes, and ①'s pairs, naming sites
    // that are not there, stay where they are.
    const bool sourceHasSites = ZkGlobal::FileExists(renaming::FilePath(data, c1, renaming::Kind::SiteRecords));
    const QString source =
        QStringLiteral("【") + m1 + QStringLiteral("】（市区町村№") + DAV_EVI::NumberText(c1) + QStringLiteral("）");
    if (!sourceHasSites) {
        // ①'s memo prices, item contents … name sites by their keys, and ① brings no
        // sites: laid over a ② with sites or with files of the same kinds they would
        // name ②'s sites of the same keys, or take the place of ②'s own. Such a run is
        // not made, and nothing of either is touched.
        bool sourceFiles = false, laidOver = targetHasSites;
        for (renaming::Kind kind : renaming::kMunicipalityOrder) {
            if (!ZkGlobal::FileExists(renaming::FilePath(data, c1, kind))) continue;
            sourceFiles = true;
            laidOver = laidOver || ZkGlobal::FileExists(renaming::FilePath(data, c2, kind));
        }
        if (sourceFiles && laidOver) {
            ui::MsgBox(source + QStringLiteral("には標準宅地調書がありません。\r\n既存の【") + m2 +
                           QStringLiteral("】のデータに重ねて変換することはできません。\r\n変換は行いませんでした。"),
                       ui::vbExclamation | ui::vbOKOnly);
            return;
        }
    }
    // The pairs ②'s sites stand in, in the boundary pair file and in the contact pairs
    // of kl_opt1: they go with ②'s data.
    const QString pairs = renaming::BoundaryPairsPath(data);
    const QString contactFile = renaming::SideFiles(data).front();
    // A file the user made read-only among those the run writes or removes is named
    // once, before anything is read: ①'s files, the files of ② they replace and the
    // boundary pairs and side files that follow the sites. A file the run changes only where it
    // holds ①'s number is found so by the count below, which names it alike.
    {
        QStringList written;
        for (renaming::Kind kind : renaming::kMunicipalityOrder)
            if (ZkGlobal::FileExists(renaming::FilePath(data, c1, kind)))
                written << renaming::FilePath(data, c1, kind) << renaming::FilePath(data, c2, kind);
        // Where ① brings sites, ②'s rows go from every side file too.
        if (sourceHasSites) written << pairs << renaming::SideFiles(data);
        if (!kelst::maintenance::FilesTakeWrites(written)) return;
    }
    long targetPairs = 0;
    QStringList targetContacts;
    if (sourceHasSites && ZkGlobal::FileExists(pairs) && !DAV_EVI::WithDatabase(pairs, [&](jet::Database& db) {
            targetPairs = renaming::CountMunicipalityPairs(db, c2);
        }))
        return;
    if (sourceHasSites && ZkGlobal::FileExists(contactFile) &&
        !DAV_EVI::WithDatabase(contactFile,
                               [&](jet::Database& db) { targetContacts = renaming::MunicipalityContactTexts(db, c2); }))
        return;
    const auto goes = [&](const QString& what, long count) {
        return count == 0 ? QString()
                          : QStringLiteral("既存の【") + m2 + QStringLiteral("】の") + what +
                                QStringLiteral("（%1件）も、【").arg(count) + m2 +
                                QStringLiteral("】のデータとともに削除されます。\r\n");
    };
    const QString pairsGo = goes(QStringLiteral("市町村境界の組"), targetPairs) +
                            goes(QStringLiteral("接点標準宅地の組"), targetContacts.size());
    if (targetHasSites) {
        if (ui::MsgBox(QStringLiteral("【") + m2 + QStringLiteral("】のデータは既に存在します。\r\n既存の【") + m2 +
                           QStringLiteral("】データを全て削除して、\r\n【") + m1 +
                           QStringLiteral("】のデータを変換しても良ろしいですか？\r\n") +
                           (pairsGo.isEmpty() ? QString() : QStringLiteral("\r\n") + pairsGo),
                       ui::vbQuestion | ui::vbOKCancel) != ui::vbOK)
            return;
    } else if (!pairsGo.isEmpty()) {
        QStringList kinds;
        if (targetPairs > 0) kinds << QStringLiteral("市町村境界の組");
        if (!targetContacts.isEmpty()) kinds << QStringLiteral("接点標準宅地の組");
        if (ui::MsgBox(QStringLiteral("【") + m2 + QStringLiteral("】の") + kinds.join(u'と') +
                           QStringLiteral("が既に存在します。\r\n") + pairsGo + QStringLiteral("【") + m1 +
                           QStringLiteral("】のデータを変換しても良ろしいですか？\r\n"),
                       ui::vbQuestion | ui::vbOKCancel) != ui::vbOK)
            return;
    }

    // Counted before anything is touched: each file the run would convert, as it stands
    // now, converted and undone. ①'s rows are taken by their number, whatever name they
    // were stored under. The files a count finds rows in are those the run changes.
    const QStringList sources = renaming::MunicipalityConversionSources(data, c1, c2);
    // Where ① brings sites, ②'s rows in every side file go with its data (so none of
    // ①'s rows is refused for a key ② held), and the contact pairs naming one of ②'s
    // sites as partner go as its boundary pairs do; those naming ①'s follow them.
    QStringList sideNames;
    for (const QString& file : renaming::SideFiles(data)) sideNames << QFileInfo(file).fileName();
    const auto sideFile = [&](const QString& path) {
        return sideNames.contains(QFileInfo(path).fileName(), Qt::CaseInsensitive);
    };
    const auto contacts = [&](const QString& path) {
        return QFileInfo(path).fileName().compare(sideNames.front(), Qt::CaseInsensitive) == 0;
    };
    const auto convert = [&](jet::Database& db, const QString& path, bool trial) {
        return renaming::ConvertMunicipalityInDatabase(db, c1, c2, m2, trial, sourceHasSites && sideFile(path),
                                                       sourceHasSites && contacts(path));
    };
    renaming::MunicipalityCounts expected;
    QStringList changing;
    for (const QString& path : sources) {
        renaming::MunicipalityCounts counts;
        if (!DAV_EVI::WithDatabase(path, [&](jet::Database& db) { counts = convert(db, path, /*trial=*/true); }))
            return;
        expected.converted += counts.converted;
        expected.refused += counts.refused;
        if (counts.converted > 0 || counts.dropped > 0 || counts.partners > 0) changing << fs::resolve(path);
    }
    if (expected.converted == 0) {
        ui::MsgBox(source + QStringLiteral("のデータがありません。変換は行いませんでした。"),
                   ui::vbExclamation | ui::vbOKOnly);
        return;
    }
    // Where ①'s files go once the run is done: the trash, or, where no trash takes
    // them (none there, or one that refuses), nowhere.
    bool sourcesForGood = false;
    for (renaming::Kind kind : renaming::kMunicipalityOrder) {
        const QString old = renaming::FilePath(data, c1, kind);
        if (ZkGlobal::FileExists(old) && !fs::trashTakesTried(fs::resolve(old))) sourcesForGood = true;
    }
    if (expected.refused > 0 &&
        ui::MsgBox(source + QStringLiteral("のデータに、変換できない行があります。\r\n\r\n") +
                       QStringLiteral("変換する行：%1件\r\n").arg(expected.converted) +
                       QStringLiteral("同じキーが既にあるため変換できない行：%1件\r\n\r\n").arg(expected.refused) +
                       QStringLiteral("変換できない行は元の市区町村№のまま残り、") + source +
                       (sourcesForGood ? QStringLiteral("のファイルは、ごみ箱が使用できないため完全に削除され、"
                                                        "元に戻すことはできません。")
                                       : QStringLiteral("のファイルはごみ箱へ移動します。")) +
                       QStringLiteral("\r\n変換を開始しても良いですか？"),
                   ui::vbQuestion | ui::vbYesNo) != ui::vbYes)
        return;

    // One question names every file the run would delete for good, asked before any
    // goes and only where no trash can take one: ②'s own files the copy replaces,
    // ①'s files, and the earlier side files the new ones replace. いいえ touches nothing.
    bool pairsChange = targetPairs > 0;
    if (sourceHasSites && !pairsChange && ZkGlobal::FileExists(pairs) &&
        !DAV_EVI::WithDatabase(pairs,
                               [&](jet::Database& db) { pairsChange = renaming::CountMunicipalityPairs(db, c1) > 0; }))
        return;
    {
        // What goes is asked of as it goes: a file the run writes through a link (a
        // replaced file) is the file the link names, on its own disk; a name the run
        // removes goes itself, a link as a link.
        QStringList going;
        for (renaming::Kind kind : renaming::kMunicipalityOrder) {
            const QString target = renaming::FilePath(data, c2, kind);
            if (ZkGlobal::FileExists(target) &&
                (ZkGlobal::FileExists(renaming::FilePath(data, c1, kind)) || changing.contains(fs::resolve(target))))
                going << fs::writtenPath(fs::resolve(target));
        }
        for (renaming::Kind kind : renaming::kMunicipalityOrder) {
            const QString old = renaming::FilePath(data, c1, kind);
            if (ZkGlobal::FileExists(old)) going << fs::resolve(old);
        }
        for (const QString& file : renaming::SideFiles(data))
            if (changing.contains(fs::resolve(file))) going << fs::writtenPath(fs::resolve(file));
        if (pairsChange) going << fs::writtenPath(fs::resolve(pairs));
        if (!kelst::maintenance::MayDeleteWithoutTrash(going)) return;
    }
    const QStringList goneBefore = renaming::PairsNamingGoneSites(data, {c1, c2});

    // The new set is built beside the data file's folder, from copies, and takes its
    // place in one step: a run cut anywhere leaves the folder all old or all new,
    // which the next start settles and says.
    QStringList copied;
    for (renaming::Kind kind : renaming::kMunicipalityOrder)
        copied << (ZkGlobal::FileExists(renaming::FilePath(data, c1, kind)) ? renaming::FilePath(data, c1, kind)
                                                                            : renaming::FilePath(data, c2, kind));
    copied << renaming::SideFiles(data);
    if (sourceHasSites) copied << pairs;
    const kelst::maintenance::StagingRoom room = kelst::maintenance::RoomToStage(data.folder, copied);
    kelst::maintenance::FileSetRun run(data.folder, kelst::maintenance::FileSetKind::MunicipalityMerge,
                                       /*trashEarlier=*/true);
    const QString stopped =
        QStringLiteral("【") + m1 + QStringLiteral("】のファイルを複写できませんでした。処理を中止します。");
    if (!run) {
        ui::MsgBox(stopped + kelst::maintenance::StagingFailureCause(room), ui::vbExclamation | ui::vbOKOnly);
        return;
    }
    const QString stampFolder = stamps::DatabaseVersionFolder(data.number);
    bool staged = true;
    for (renaming::Kind kind : renaming::kMunicipalityOrder) {
        const QString from = renaming::FileName(c1, kind), to = renaming::FileName(c2, kind);
        if (ZkGlobal::FileExists(renaming::FilePath(data, c1, kind))) {
            staged = staged && run.StageAs(from, to);
            run.Remove(from);
            // The copy keeps the layout of its source, so it keeps the source's stamp
            // (the settings file comes back as it was if the run does not end).
            stamps::RestoreStamp(
                stampFolder, QFileInfo(renaming::FilePath(data, c2, kind)).fileName(),
                stamps::ReadStamp(stampFolder, QFileInfo(renaming::FilePath(data, c1, kind)).fileName()));
        } else {
            staged = staged && run.Stage(to);
        }
    }
    for (const QString& file : renaming::SideFiles(data)) staged = staged && run.Stage(QFileInfo(file).fileName());
    if (sourceHasSites) staged = staged && run.Stage(QFileInfo(pairs).fileName());
    if (!staged) {
        ui::MsgBox(stopped + kelst::maintenance::StagingFailureCause(room), ui::vbExclamation | ui::vbOKOnly);
        return;
    }
    const renaming::DataFile building{run.Staging(), data.number, data.prefectureName};
    const QString buildingPairs = renaming::BoundaryPairsPath(building);
    QStringList removedPairs;
    if (targetPairs > 0 && !DAV_EVI::WithDatabase(buildingPairs, [&](jet::Database& db) {
            removedPairs = renaming::MunicipalityPairTexts(db, c2);
            renaming::RemoveMunicipalityPairs(db, c2);
        }))
        return;
    const QStringList files = renaming::DatabaseFiles(building.folder);
    ResetProgress();
    CSMeter1->setMaximum(std::max<int>(1, files.size()));
    renaming::MunicipalityCounts total;
    for (int j = 0; j < files.size(); ++j) {
        CSMeter1->setValue(j + 1);
        repaint();
        const QString& path = files[j];
        if (!renaming::InConversionSet(building, c2, path)) continue;
        renaming::MunicipalityCounts counts;
        // A file that cannot be converted stops the run: the folder keeps every file.
        if (!DAV_EVI::WithDatabase(path, [&](jet::Database& db) { counts = convert(db, path, /*trial=*/false); }))
            return;
        total.converted += counts.converted;
        total.refused += counts.refused;
    }
    if (total.converted == 0) {
        // Nothing took ②'s number after all: the folder keeps every file.
        ui::MsgBox(source + QStringLiteral("のデータを変換できませんでした。"), ui::vbExclamation | ui::vbOKOnly);
        return;
    }
    // The boundary pairs follow ①'s sites, as their own and as partners.
    if (sourceHasSites && ZkGlobal::FileExists(buildingPairs) &&
        !DAV_EVI::WithDatabase(buildingPairs, [&](jet::Database& db) { renaming::CarryBoundaryPairs(db, c1, c2, m2); }))
        return;
    if (!run.Commit(renaming::TakesWrites)) {
        ui::MsgBox(run.UnfinishedText().isEmpty()
                       ? QStringLiteral("ファイルを置き換えられませんでした。データは変換前のままです。")
                       : run.UnfinishedText(),
                   ui::vbExclamation | ui::vbOKOnly);
        return;
    }
    QString done = QStringLiteral("【") + ImText1[14]->Text() + QStringLiteral("】に変換が終了しました。\r\n\r\n") +
                   QStringLiteral("変換した行：%1件").arg(total.converted);
    if (total.refused > 0)
        done += QStringLiteral("\r\n同じキーが既にあるため変換できなかった行：%1件（元の市区町村№のまま）")
                    .arg(total.refused);
    // The pairs that went with ②'s data, each list named in part where both are long:
    // the box stays on a 768-pixel screen.
    constexpr int kShown = 10;
    const auto named = [&](const QString& what, const QStringList& list, int shown) {
        if (list.isEmpty()) return QString();
        QString text = QStringLiteral("\r\n既存の【%1】の%2：%3件（【%1】のデータとともに削除）\r\n")
                           .arg(m2, what)
                           .arg(list.size()) +
                       list.mid(0, shown).join(QStringLiteral("\r\n"));
        if (list.size() > shown) text += QStringLiteral("\r\nほか%1件").arg(list.size() - shown);
        return text;
    };
    const int pairsShown = std::max<int>(kShown / 2, kShown - static_cast<int>(targetContacts.size()));
    done += named(QStringLiteral("市町村境界の組"), removedPairs, pairsShown);
    done += named(QStringLiteral("接点標準宅地の組"), targetContacts,
                  std::max<int>(kShown / 2, kShown - std::min<int>(pairsShown, removedPairs.size())));
    done += goneText(goneBefore, {c1, c2});
    // The earlier files the trash stopped taking after the question stand beside the
    // data, named: the question promised the trash, not their loss.
    if (const QStringList kept = run.Kept(); !kept.isEmpty()) {
        QStringList places;
        for (const QString& k : kept) places << QDir::toNativeSeparators(k);
        done +=
            QStringLiteral("\r\n\r\nごみ箱へ移動できなかったため、置き換える前のデータは次の場所に残しました。\r\n") +
            places.join(QStringLiteral("\r\n"));
    }
    ui::MsgBox(done, ui::vbExclamation | ui::vbOKOnly);
}
