// The conversion runs of the window: the marked rows of the site list carried into
// every keyed file of the data file, and one municipality turned into another.

#include "platform/outside_headers.h"

#include "rename/Kl_Rename.h"

#include "common/database_access.h"
#include "common/file_operations.h"
#include "common/form_utilities.h"
#include "common/paths.h"
#include "common/value_conversion.h"
#include "kit/field_guard.h"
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
    ResetProgress();
    const int rows = vaSpread1[1]->MaxRows();
    CSMeter1->setMaximum(rows);
    refused_ = 0;
    pairsFailed_ = false;
    // The boundary pairs of the municipalities the run touches that name a site that is
    // not there, before the run: only those the run leaves so are named at its end.
    std::vector<double> municipalities;
    for (int r = 1; r <= rows; ++r)
        if (RowMarked(r)) municipalities.insert(municipalities.end(), {CellNumber(0, 2, r), CellNumber(1, 2, r)});
    const QStringList goneBefore = renaming::PairsNamingGoneSites(renaming::CurrentDataFile(), municipalities);
    // The rows a file refused keep what the user gave them, marked, for the user to run
    // again: by the old key, as the list is read anew after the run. A file that
    // refuses one site refuses the rest: the run stops at it, said once.
    struct Refused {
        kelst::SiteKey oldKey;
        QStringList texts;
    };
    std::vector<Refused> refusedRows;
    // The rows the run did not convert, as the 変更前 list names them: the end says so.
    QStringList notConverted;
    bool fileRefused = false;
    for (int r = 1; r <= rows; ++r) {
        CSMeter1->setValue(r);
        repaint();
        if (!RowMarked(r)) continue;
        const unsigned long long faults = jet::FileFaultCount();
        const renaming::SiteOutcome outcome = fileRefused ? renaming::SiteOutcome::Failed : ConvertSiteRow(r);
        if (outcome != renaming::SiteOutcome::Converted) notConverted << listedSiteText(siteKeyOf(0, r));
        if (outcome == renaming::SiteOutcome::Failed) {
            QStringList texts;
            for (int c = 1; c <= kCols; ++c) texts << Cell(1, c, r);
            refusedRows.push_back({fileRefused ? siteKeyOf(0, r) : OldSiteKey, texts});
            fileRefused = fileRefused || jet::FileFaultCount() != faults;
        }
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
    for (const Refused& kept : refusedRows)
        for (int r = 1; r <= vaSpread1[0]->MaxRows(); ++r) {
            if (siteKeyOf(0, r) != kept.oldKey) continue;
            vaSpread1[1]->SetRowTexts(r, kept.texts);
            for (int c = 2; c <= kCols; ++c) vaSpread1_Change(1, c, r);
            break;
        }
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
        renaming::ConvertSite(renaming::CurrentDataFile(), OldSiteKey, NewSiteKey, a, MoveInterruption, !pairsFailed_);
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
    if (ZkGlobal::FileExists(renaming::FilePath(data, c2, renaming::Kind::SiteRecords)) &&
        ui::MsgBox(QStringLiteral("【") + m2 + QStringLiteral("】のデータは既に存在します。\r\n既存の【") + m2 +
                       QStringLiteral("】データを全て削除して、\r\n【") + m1 +
                       QStringLiteral("】のデータを変換しても良ろしいですか？\r\n"),
                   ui::vbQuestion | ui::vbOKCancel) != ui::vbOK)
        return;

    // Counted before anything is touched: each file the run would convert, as it stands
    // now, converted and undone. ①'s rows are taken by their number, whatever name they
    // were stored under.
    const QStringList sources = renaming::MunicipalityConversionSources(data, c1, c2);
    renaming::MunicipalityCounts expected;
    for (const QString& path : sources) {
        renaming::MunicipalityCounts counts;
        if (!DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
                counts = renaming::ConvertMunicipalityInDatabase(db, c1, c2, m2, /*trial=*/true);
            }))
            return;
        expected.converted += counts.converted;
        expected.refused += counts.refused;
    }
    const QString source =
        QStringLiteral("【") + m1 + QStringLiteral("】（市区町村№") + DAV_EVI::NumberText(c1) + QStringLiteral("）");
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

    // ②'s sites go with its site file the copy replaces, and so do the boundary pairs
    // they stand in (②'s own and those naming one as partner): left, they would name
    // the sites of ① that take the same keys. A copy of the pair file as it stands goes
    // to the trash with ②'s files.
    const QString pairs = renaming::BoundaryPairsPath(data);
    long targetPairs = 0;
    if (ZkGlobal::FileExists(pairs) &&
        ZkGlobal::FileExists(renaming::FilePath(data, c1, renaming::Kind::SiteRecords)) &&
        ZkGlobal::FileExists(renaming::FilePath(data, c2, renaming::Kind::SiteRecords)) &&
        !DAV_EVI::WithDatabase(pairs,
                               [&](jet::Database& db) { targetPairs = renaming::CountMunicipalityPairs(db, c2); }))
        return;

    // One question names every file the run would delete for good, asked before any
    // goes and only where no trash can take one: ②'s own files the copy replaces, and
    // ①'s files and the copies of the side files, which leave once the run is done.
    // いいえ touches nothing.
    const auto sideFiles = renaming::SideFiles(data);
    {
        QStringList going;
        for (renaming::Kind kind : renaming::kMunicipalityOrder) {
            const QString target = renaming::FilePath(data, c2, kind);
            if (ZkGlobal::FileExists(renaming::FilePath(data, c1, kind)) && ZkGlobal::FileExists(target))
                going << fs::resolve(target);
        }
        for (renaming::Kind kind : renaming::kMunicipalityOrder) {
            const QString old = renaming::FilePath(data, c1, kind);
            if (ZkGlobal::FileExists(old)) going << fs::resolve(old);
        }
        for (const auto& [file, copy] : sideFiles)
            if (ZkGlobal::FileExists(file)) going << copy;
        if (targetPairs > 0) going << fs::resolve(pairs);
        if (!kelst::maintenance::MayDeleteWithoutTrash(going)) return;
    }
    const QStringList goneBefore = renaming::PairsNamingGoneSites(data, {c1, c2});
    QString why;
    if (!renaming::CopyMunicipalityFiles(data, c1, c2, &why)) {
        ui::MsgBox(QStringLiteral("【") + m1 + QStringLiteral("】のファイルを複写できませんでした。") + why +
                       QStringLiteral("処理を中止します。"),
                   ui::vbExclamation | ui::vbOKOnly);
        return;
    }
    for (const auto& [file, copy] : sideFiles) {
        if (!ZkGlobal::FileExists(file)) continue;
        if (fs::copyFile(file, copy, fs::replacedOldFor(copy)) != fs::FileError::None) {
            ui::MsgBox(QStringLiteral("控えのファイルを作成できませんでした。処理を中止します。"),
                       ui::vbExclamation | ui::vbOKOnly);
            return;
        }
    }
    // ②'s sites are gone now: so are the pairs they stood in, in a new pair file that
    // takes the old one's place, the old one going to the trash. A file that refuses
    // (said in the fatal-error box) keeps them, and the end says so.
    long removedPairs = 0;
    if (targetPairs > 0) {
        try {
            const bool replaced = DAV_EVI::ReplaceWithBuilt(
                pairs,
                [&](const QString& building) {
                    if (fs::copyFile(pairs, building) != fs::FileError::None)
                        throw vb::Error(vb::err::PathFileAccess, QStringLiteral("ファイルを複写できません。"));
                    auto db = jet::OpenDatabase(building);
                    removedPairs = renaming::RemoveMunicipalityPairs(*db, c2);
                },
                fs::replacedOldFor(pairs));
            if (!replaced) removedPairs = 0;  // the old file stands, with them
        } catch (const vb::Error& e) {
            removedPairs = 0;
            ZkGlobal::ShowFatalError(e);
        }
    }
    const QString pairsText =
        targetPairs == 0 ? QString()
        : removedPairs > 0
            ? QStringLiteral("\r\n既存の【%1】の市町村境界の組：%2件（【%1】のデータとともに削除）")
                  .arg(m2)
                  .arg(removedPairs)
            : QStringLiteral("\r\n既存の【%1】の市町村境界の組を削除できませんでした：%2件").arg(m2).arg(targetPairs);
    const QStringList files = renaming::DatabaseFiles(data.folder);
    ResetProgress();
    CSMeter1->setMaximum(std::max<int>(1, files.size()));
    renaming::MunicipalityCounts total;
    for (int j = 0; j < files.size(); ++j) {
        CSMeter1->setValue(j + 1);
        repaint();
        const QString& path = files[j];
        if (!ZkGlobal::FileExists(path) || !renaming::InConversionSet(data, c2, path)) continue;
        renaming::MunicipalityCounts counts;
        // A file that cannot be converted stops the run: ①'s files stay complete.
        if (!DAV_EVI::WithDatabase(
                path, [&](jet::Database& db) { counts = renaming::ConvertMunicipalityInDatabase(db, c1, c2, m2); }))
            return;
        total.converted += counts.converted;
        total.refused += counts.refused;
    }
    if (total.converted == 0) {
        // Nothing took ②'s number after all: ①'s files stay where they are.
        ui::MsgBox(source + QStringLiteral("のデータを変換できませんでした。") + pairsText,
                   ui::vbExclamation | ui::vbOKOnly);
        return;
    }
    // The boundary pairs follow ①'s sites, as their own and as partners. A pair file
    // that cannot be written stops nothing: the pairs left naming ① are named below.
    if (ZkGlobal::FileExists(pairs))
        DAV_EVI::WithDatabase(pairs, [&](jet::Database& db) { renaming::CarryBoundaryPairs(db, c1, c2, m2); });
    // The files were promised to the trash; where none can take them the user agreed
    // above to their going for good.
    for (renaming::Kind kind : renaming::kMunicipalityOrder) {
        const QString old = renaming::FilePath(data, c1, kind);
        if (ZkGlobal::FileExists(old))
            kelst::maintenance::TrashFiles(fs::resolve(old), kelst::maintenance::WithoutTrash::Agreed);
    }
    for (const auto& [file, copy] : sideFiles)
        if (ZkGlobal::FileExists(copy)) kelst::maintenance::TrashFiles(copy, kelst::maintenance::WithoutTrash::Agreed);
    QString done = QStringLiteral("【") + ImText1[14]->Text() + QStringLiteral("】に変換が終了しました。\r\n\r\n") +
                   QStringLiteral("変換した行：%1件").arg(total.converted);
    if (total.refused > 0)
        done += QStringLiteral("\r\n同じキーが既にあるため変換できなかった行：%1件（元の市区町村№のまま）")
                    .arg(total.refused);
    done += pairsText;
    done += goneText(goneBefore, {c1, c2});
    ui::MsgBox(done, ui::vbExclamation | ui::vbOKOnly);
}
