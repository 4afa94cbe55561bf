/*
 * Exports and imports the boundary pairs of chosen municipalities, one exchange file for each,
 * between the data file's pair database and a folder the user names. Disp() fills the list and the
 * folder; the buttons lead to COPY_START() or rest_start(), which check the ticks and the folder,
 * ask the user and walk the ticked rows. Each row goes to kl_ken_03_copy() or kl_ken_03_rest(),
 * which repeat their work after a database or file error for as long as the user agrees. The grid
 * is the shared state: column 1 holds the tick, 2 the number, 3 the name.
 */
#include "platform/outside_headers.h"

#include "boundary/kl_ken_03_fd.h"

#include "common/app_folder.h"
#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/database_scope.h"
#include "common/file_dialogs.h"
#include "common/file_operations.h"
#include "common/grid_helpers.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "common/trash_question.h"
#include "common/value_conversion.h"
#include "data/database_creators.h"
#include "data/table_names.h"
#include "kit/command_bars.h"
#include "masters/stored_pairs.h"
#include "neighbour/list_grids.h"
#include "neighbour/side_tables.h"
#include "platform/fs/files.h"
#include "platform/fs/path.h"
#include "platform/fs/replacing.h"
#include "platform/fs/trash_trial.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <QToolBar>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace {

// The place is remembered in the application folder's settings, so it is the same whichever data
// file is open.
QString appIni() { return kelst::SettingsFilePath(app::Folder()); }

QString folderOfDataFile() { return ZkGlobal::AddTrailingBackslash(kelst::CurrentDataFileFolder()); }

// Whether two folder paths name one folder (through links and spellings alike).
bool sameFolder(const QString& a, const QString& b)
{
    // canonicalFilePath() gives an empty string for a path that does not exist. Without the
    // isEmpty() test two different missing folders would count as one.
    const QString first = QFileInfo(fs::resolve(a)).canonicalFilePath();
    return !first.isEmpty() && first == QFileInfo(fs::resolve(b)).canonicalFilePath();
}

}  // namespace

// Builds widgets and connections only; the list and the place stay empty until Disp() fills them.
// CSCmdBtn1 is indexed by command, not by position.
kl_ken_03_fd::kl_ken_03_fd(QWidget* parent) : QDialog(parent), kit_(this, 2, app::DialogKit::Place::Kept)
{
    setObjectName(QStringLiteral("kl_ken_03_fd"));
    setWindowTitle(QStringLiteral("データ授受"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    kelst::AddToolbar(this, {{u"戻る", u"ID_戻る"}}, [this](const QString& toolId) { HandleToolbarCommand(toolId); });
    auto* title = new QLabel(QStringLiteral("データ授受"), this);
    title->setObjectName(QStringLiteral("Label4"));
    title->setStyleSheet(QStringLiteral("background: #404040; color: #80ff80; font-weight: bold; font-size: 16pt;"));
    title->setMargin(6);
    layout->addWidget(title);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(8, 8, 8, 8);
    auto* left = new QVBoxLayout;
    auto* ticks = new QHBoxLayout;
    for (int i : {2, 3}) {
        CSCmdBtn1[i] = new QPushButton(i == 2 ? QStringLiteral("全ON") : QStringLiteral("全OFF"), this);
        ticks->addWidget(CSCmdBtn1[i]);
    }
    ticks->addStretch();
    left->addLayout(ticks);
    vaSpread1 = new grid::SpreadGrid(this);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    const kelst::TickListColumn columns[] = {{u"印", 3, grid::kTypeCheck},
                                             {u"ｺｰﾄﾞ", 5, grid::kTypeNumber},
                                             {u"市区町村", 12, grid::kTypeEdit},
                                             {u"コード", 5, grid::kTypeNumber},
                                             {u"分科会", 10, grid::kTypeEdit}};
    kelst::SetupTickList(vaSpread1, columns, true);  // the tick follows the window's own click rule
    vaSpread1->setMinimumSize(400, 320);
    left->addWidget(vaSpread1, 1);
    body->addLayout(left, 1);

    auto* right = new QGridLayout;
    right->addWidget(new QLabel(QStringLiteral("場所"), this), 0, 0);
    FD_Path = new QLineEdit(this);
    FD_Path->setObjectName(QStringLiteral("FD_Path"));
    FD_Path->setMinimumWidth(240);
    right->addWidget(FD_Path, 0, 1);
    CSCmdBtn1[6] = new QPushButton(QStringLiteral("参照"), this);
    right->addWidget(CSCmdBtn1[6], 0, 2);
    CSCmdBtn1[1] = new QPushButton(QStringLiteral("読込開始"), this);
    CSCmdBtn1[0] = new QPushButton(QStringLiteral("複写開始"), this);
    for (int i : {0, 1}) CSCmdBtn1[i]->setMinimumHeight(48);
    right->addWidget(CSCmdBtn1[1], 1, 0, 1, 2);
    right->addWidget(CSCmdBtn1[0], 1, 2);
    right->setRowStretch(2, 1);
    body->addLayout(right);
    layout->addLayout(body, 1);

    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    layout->addWidget(Text1);
    CSMeter1 = new QProgressBar(this);
    CSMeter1->setObjectName(QStringLiteral("CSMeter1"));
    CSMeter1->setValue(0);
    layout->addWidget(CSMeter1);

    // The indexes are listed because slots 4 and 5 hold no button. i is captured by value, so each
    // button keeps its own command number. With auto-default left on, Enter in the place field
    // could press one of these buttons, as QDialog does.
    for (int i : {0, 1, 2, 3, 6}) {
        CSCmdBtn1[i]->setObjectName(QStringLiteral("CSCmdBtn1_%1").arg(i));
        CSCmdBtn1[i]->setAutoDefault(false);
        connect(CSCmdBtn1[i], &QPushButton::clicked, this, [this, i] { CSCmdBtn1_Click(i); });
    }
    kelst::TurnTickOnClick(vaSpread1, 1);
    // A range is marked in two steps: LeaveRow records the row left and the row entered, then
    // MouseUp with shift equal to 1 hands both to MarkRange(). Moving from row 3 to row 7 stores 3
    // and 7 as the ends.
    connect(vaSpread1, &grid::SpreadGrid::LeaveRow, this, [this](int row, int newRow, bool&) {
        rowLeft_ = row;
        rowEntered_ = newRow;
    });
    connect(vaSpread1, &grid::SpreadGrid::MouseUp, this, [this](int, int shift, int, int) {
        if (shift == 1) neighbour::MarkRange(*vaSpread1, rowLeft_, rowEntered_);
    });
    resize(750, 500);
    kit_.RestorePlace();
}

// The body runs before Qt deletes the child widgets, so unload() can still read FD_Path.
kl_ken_03_fd::~kl_ken_03_fd() { unload(); }

void kl_ken_03_fd::Open()
{
    kl_ken_03_fd dialog;
    dialog.Disp();
}

// The place and the list are filled before kit_.Show(), which holds control until the modal dialog
// ends.
void kl_ken_03_fd::Disp()
{
    FD_Path->setText(ZkGlobal::ReadIniString(QStringLiteral("FD"), QStringLiteral("Path"), appIni()));
    load_kl_01();
    kit_.Show();
    unload();
}

// Empties the grid first, so a missing title file leaves no rows. The dialog still opens then, and
// both runs stop at their tick check.
void kl_ken_03_fd::load_kl_01()
{
    vaSpread1->SetMaxRows(0);
    const neighbour::TitleLists title = neighbour::ReadTitleLists(folderOfDataFile());
    if (!title.fileFound) {
        ui::MsgBox(QStringLiteral("初期設定を先に行ってください！"), ui::vbExclamation);
        return;
    }
    vaSpread1->SetMaxRows(static_cast<int>(title.municipalities.size()));
    int r = 0;
    for (const neighbour::TitleMunicipality& m : title.municipalities) {
        ++r;
        vaSpread1->SetText(1, r, vb::Variant(QStringLiteral("0")));
        vaSpread1->SetText(2, r, vb::Variant(m.number));
        vaSpread1->SetText(3, r, vb::Variant(m.name));
        // Block number 0 leaves the cell empty instead of showing a 0.
        if (m.blockNumber != 0) vaSpread1->SetText(4, r, vb::Variant(m.blockNumber));
        vaSpread1->SetText(5, r, vb::Variant(m.block));
    }
}

QString kl_ken_03_fd::cell(int col, int row) const { return neighbour::CellText(*vaSpread1, col, row); }

// The runs keep the GUI thread busy, so repaint() draws the text at once; a queued update would
// wait for an event loop.
void kl_ken_03_fd::status(const QString& text)
{
    Text1->setText(text);
    repaint();
}

// Carries out a button by its index. The runs also call it with 6 when no place is given; that
// only picks a folder, and the user has to start the run again.
void kl_ken_03_fd::CSCmdBtn1_Click(int index)
{
    switch (index) {
    case 0:
        if (ui::MsgBox(QStringLiteral("データを複写しても良いですか？"), ui::vbOKCancel | ui::vbQuestion) == ui::vbOK)
            COPY_START();
        break;
    case 1: rest_start(); break;
    case 2: neighbour::MarkAll(*vaSpread1, true); break;
    case 3: neighbour::MarkAll(*vaSpread1, false); break;
    case 6: {
        const QString chosen = ZkGlobal::BrowseFolderFrom(this, QString(), FD_Path->text(), 0);
        if (!chosen.isEmpty()) FD_Path->setText(chosen);
        break;
    }
    default: break;
    }
}

// Only the number is handed on, so a throw inside the retry loops has to carry one that tells the
// case, such as 61 for a full disk.
bool kl_ken_03_fd::retry(const vb::Error& e) { return MduFileOperation::AskContinueAfterError(e.number()); }

// Works in passes over the ticked rows: the first lists pairs that cannot be exported, the second
// finds files that would be lost, the third writes. Questions about the whole run come before the
// first write, so a refusal there changes no file. Rows not reached in a stopped run keep their
// ticks.
void kl_ken_03_fd::COPY_START()
{
    status(QString());
    if (neighbour::MarkedRows(*vaSpread1).count == 0) {
        ui::MsgBox(QStringLiteral("複写したい市区町村に印をつけて下さい！"), ui::vbExclamation);
        return;
    }
    const QString place = FD_Path->text();
    if (place.isEmpty()) {
        ui::MsgBox(QStringLiteral("場所を指定してください。"), ui::vbExclamation);
        CSCmdBtn1_Click(6);
        return;
    }
    if (ui::MsgBox(MduFileOperation::CopyToFolderQuestion(place), ui::vbOKCancel | ui::vbQuestion) != ui::vbOK) return;
    const QString database = folderOfDataFile() + kelst::kBoundaryPairsName;
    // A pair whose site A names no site goes into no file: named first, the user copies
    // the others or stops.
    if (ZkGlobal::FileExists(database)) {
        kl_mst::StoredPairList leftOut;
        // The left-out pairs of all ticked rows go into one list, so the user answers once. A
        // failed read ends the run before anything is written.
        const bool read = DAV_EVI::WithDatabase(database, [&](jet::Database& db) {
            for (int r = 1; r <= vaSpread1->MaxRows(); ++r) {
                if (cell(1, r) != u"1") continue;
                std::vector<std::pair<QString, QString>> rows;
                boundary::ExportedPairs(db, vb::Val(cell(2, r)), cell(3, r), &rows);
                for (const auto& [record, why] : rows) leftOut.Leave(record, why);
            }
        });
        if (!read || !leftOut.AskToSend(QStringLiteral("複写"))) return;
    }
    // The files of the place the run would replace: where no trash can keep them, one
    // question names them all before anything is written, and いいえ ends the run as
    // the question of the place does.
    if (ZkGlobal::FileExists(database)) {
        QStringList targets;
        std::vector<std::pair<double, QString>> marked;
        for (int r = 1; r <= vaSpread1->MaxRows(); ++r) {
            if (cell(1, r) != u"1") continue;
            const double number = vb::Val(cell(2, r));
            // marked and targets grow together, so index i means the same municipality in both;
            // the check below relies on it.
            marked.emplace_back(number, cell(3, r));
            targets << ZkGlobal::AddTrailingBackslash(place) + boundary::ExchangeFileName(number);
        }
        // A municipality without pairs writes no file: its file in the place stays.
        // The pairs are read only where a file would go for good.
        if (!kelst::ReplacedForGood(targets).isEmpty()) {
            QStringList written;
            // Narrows the question to municipalities that have pairs. With targets for 1, 2 and 3
            // and no pairs for 2, written holds the files of 1 and 3.
            const bool read = DAV_EVI::WithDatabase(database, [&](jet::Database& db) {
                for (std::size_t i = 0; i < marked.size(); ++i)
                    if (!boundary::ExportedPairs(db, marked[i].first, marked[i].second).empty())
                        written << targets[static_cast<qsizetype>(i)];
            });
            if (!read || !kelst::MayReplaceWithoutTrash(written)) return;
        }
    }
    for (int r = 1; r <= vaSpread1->MaxRows(); ++r) {
        if (cell(1, r) != u"1") continue;
        const double number = vb::Val(cell(2, r));
        const QString name = cell(3, r);
        // Without a database both checks above were skipped. Each ticked row gets its own message
        // here and keeps its tick.
        if (!ZkGlobal::FileExists(database)) {
            ui::MsgBox(name + QStringLiteral("のデータが有りません！"), ui::vbExclamation);
            continue;
        }
        // False means the user gave up after an error: the run stops, and this row and the later
        // ones keep their ticks. True means go on, also after a municipality without pairs.
        if (!kl_ken_03_copy(number, name)) {
            status(QStringLiteral("処理は終了しました。"));
            return;
        }
        vaSpread1->SetText(1, r, vb::Variant(QStringLiteral("0")));
    }
    status(QStringLiteral("処理は終了しました。"));
}

// Goes from the database to a work copy in the data file's folder and from there to the place.
// After an error a yes to retry() repeats all steps from reading the pairs, so nothing of the
// failed attempt is reused.
bool kl_ken_03_fd::kl_ken_03_copy(double number, const QString& name)
{
    const MduFileOperation::WritingInto writing(FD_Path->text(), 0);
    while (true) {
        try {
            status(QStringLiteral("ただ今、「") + name + QStringLiteral("」のデータを複写中・・・"));
            std::vector<boundary::PairRecord> pairs;
            const QString database = folderOfDataFile() + kelst::kBoundaryPairsName;
            {
                // The block limits db to the read, so it is not held through the message boxes and
                // file writes below.
                auto db = jet::OpenDatabase(database);
                pairs = boundary::ExportedPairs(*db, number, name);
            }
            if (pairs.empty()) {
                ui::MsgBox(name + QStringLiteral(" のデータは有りませんでした。"), ui::vbExclamation);
                return true;
            }
            CSMeter1->setRange(0, static_cast<int>(pairs.size()));
            const boundary::ExchangeText text = boundary::WriteExchangeText(pairs);
            const QString fileName = boundary::ExchangeFileName(number);
            const QString work = folderOfDataFile() + fileName;
            const QString destination = ZkGlobal::AddTrailingBackslash(FD_Path->text()) + fileName;
            // The work copy is the program's own, overwritten by every export of the
            // municipality, except where the place is the data file's folder itself:
            // then it is the file of the place, and its older content goes to the
            // trash as the copy would send it (where none takes it, the run asked).
            const bool placeIsWork = sameFolder(folderOfDataFile(), FD_Path->text());
            // The old file has to be put aside before the write below replaces it; when that
            // fails, the throw skips the write.
            if (placeIsWork && !fs::keepOldBeforeWriting(fs::resolve(work)))
                throw vb::Error(vb::err::PathFileAccess,
                                QStringLiteral("[") + destination +
                                    QStringLiteral("]をごみ箱に移せないため、出力を中止しました。"));
            // Whole or not at all: a cut leaves the earlier work copy or the new one.
            if (!fs::writeFileReplacing(fs::resolve(work), text.bytes))
                throw vb::Error(75, QStringLiteral("パス/ファイル アクセス エラーです。"));
            CSMeter1->setValue(static_cast<int>(pairs.size()));
            CSMeter1->setValue(0);
            // The work copy is already written; the message tells which records differ from the
            // database. Altered rows 3 and 8 give 「3、8件目」.
            if (!text.alteredRows.empty()) {
                QStringList rows;
                for (std::int32_t row : text.alteredRows) rows << QString::number(row);
                ui::MsgBox(
                    name + QStringLiteral("の") + rows.join(QStringLiteral("、")) +
                        QStringLiteral("件目の文字に含まれる「\"」を全角に置き換え、改行を取り除いて書き出しました。"),
                    ui::vbInformation);
            }
            // The work copy already is the file in the place; a copy would go onto itself.
            if (placeIsWork) return true;
            // The old file at the destination stays until the new one is there in full.
            if (spaceShort(FD_Path->text(), work)) {
                // The space test is handed the finished work copy, so it can come only after the
                // write.
                ui::MsgBox(QStringLiteral("ディスクの容量が足りません！別のディスクに複写して下さい。"),
                           ui::vbExclamation);
                return true;
            }
            // A failed copy is a full disk only where the copy says so. A copy of the
            // older file of the place goes to the trash first; where none can take it
            // the run asked before it began.
            if (const fs::FileError copied = fs::copyFile(work, destination, fs::replacedOldFor(destination));
                copied == fs::FileError::DiskFull)
                throw vb::Error(61, QStringLiteral("ディスクの空き容量が不足しています。"));
            else if (copied != fs::FileError::None)
                throw vb::Error(vb::err::PathFileAccess, QStringLiteral("ファイルを複写できません。"));
            return true;
        } catch (const vb::Error& e) {
            if (!retry(e)) return false;
        }
    }
}

// Takes the ticked rows in turn. kl_ken_03_rest() reports nothing back, so a tick is cleared
// whether the file was missing, refused or stored, and giving up on one municipality does not stop
// the next.
void kl_ken_03_fd::rest_start()
{
    status(QString());
    if (neighbour::MarkedRows(*vaSpread1).count == 0) {
        ui::MsgBox(QStringLiteral("複写したい市町村に印をつけて下さい！"), ui::vbExclamation);
        return;
    }
    const QString place = FD_Path->text();
    if (place.isEmpty()) {
        ui::MsgBox(QStringLiteral("場所を指定してください。"), ui::vbExclamation);
        CSCmdBtn1_Click(6);
        return;
    }
    // Reading deletes stored pairs, so vbDefaultButton2 puts the default on Cancel: Enter alone
    // clears nothing.
    if (ui::MsgBox(QStringLiteral("読込を行うと、\r\n既に登録済みの市町村データが一度クリアされます。\r\n\r\n") +
                       MduFileOperation::ReadFromFolderQuestion(place),
                   ui::vbOKCancel | ui::vbQuestion | ui::vbDefaultButton2) != ui::vbOK)
        return;
    for (int r = 1; r <= vaSpread1->MaxRows(); ++r) {
        if (cell(1, r) != u"1") continue;
        const double number = vb::Val(cell(2, r));
        const QString name = cell(3, r);
        const QString file = ZkGlobal::AddTrailingBackslash(place) + boundary::ExchangeFileName(number);
        if (!ZkGlobal::FileExists(file))
            ui::MsgBox(name + QStringLiteral("のデータがフロッピーに有りません！"), ui::vbExclamation);
        else kl_ken_03_rest(number, name);
        vaSpread1->SetText(1, r, vb::Variant(QStringLiteral("0")));
    }
    status(QStringLiteral("処理は終了しました。"));
}

// Replaces the stored pairs of one municipality by those of its file. A missing or unreadable file
// ends it before the database is touched. Database errors go to retry(), which repeats the delete
// and the inserts from the records already parsed.
void kl_ken_03_fd::kl_ken_03_rest(double number, const QString& name)
{
    status(QStringLiteral("ただ今、「") + name + QStringLiteral("」のデータを読込み中・・・"));
    const QString file = ZkGlobal::AddTrailingBackslash(FD_Path->text()) + boundary::ExchangeFileName(number);
    if (!QFile::exists(fs::resolve(file))) {
        ui::MsgBox(name + QStringLiteral("のデータがフロッピーに有りません！"), ui::vbExclamation);
        return;
    }
    // The whole file is read and checked before anything stored is touched, within
    // what its count of records can hold.
    const boundary::ParsedExchange parsed = boundary::ReadExchangeFile(file, number);
    if (!parsed.error.isEmpty()) {
        ui::MsgBox(name + QStringLiteral("のデータを読み込めません。") + parsed.error, ui::vbExclamation);
        return;
    }
    // Records of other municipalities are counted, not stored; the delete below would not clear
    // their older pairs.
    if (parsed.otherRecords > 0)
        ui::MsgBox(name + QStringLiteral("のファイルにある他の市町村のデータ ") + QString::number(parsed.otherRecords) +
                       QStringLiteral(" 件は読み込みませんでした。"),
                   ui::vbInformation);
    // Stored as every pair is: a row continuing the one above it names that row's site.
    std::vector<boundary::PairRecord> records = parsed.records;
    // Needs the whole list in file order, since a continuing row takes its site from the row
    // above. parsed is const, hence the copy.
    boundary::NameContinuedSites(records);
    const QString database = folderOfDataFile() + kelst::kBoundaryPairsName;
    const MduFileOperation::WritingInto writing(folderOfDataFile(), QFileInfo(fs::resolve(file)).size());
    while (true) {
        try {
            // slot goes out of scope with this block, before the new database is opened again
            // below. A retry tests for the file anew, so one already made is not created twice.
            if (!ZkGlobal::FileExists(database)) {
                jet::DatabasePtr slot;
                kelst::CreateBorderAdjustmentDatabase(kelst::State().CurrentDataFileNumber, database, slot,
                                                      kelst::kBoundaryPairsName, 0);
            }
            auto db = jet::OpenDatabase(database);
            CSMeter1->setRange(0, static_cast<int>(records.size()));
            // The delete and the inserts share one commit, so the transaction has to start before
            // the DELETE. The catch block makes no rollback call; an uncommitted attempt ends with
            // this object's scope, before the user is asked to retry.
            dbscope::Transaction transaction(*db);
            // Clears by side A only. Reading municipality 12 removes the rows with 市町村№A = 12; a
            // row that has 12 as 市町村№B under another A stays.
            db->Execute(QStringLiteral("DELETE FROM %1 WHERE 市町村№A = ?").arg(schema::kMainTable),
                        {vb::Variant(number)}, jet::dbFailOnError);
            auto rs = db->OpenRecordset(schema::kMainTable, jet::dbOpenTable);
            std::int32_t added = 0;
            for (const boundary::PairRecord& p : records) {
                // AddNew() starts a record and Update() stores it; without the Update() the values
                // set in between would be lost.
                rs->AddNew();
                rs->SetValue(QStringLiteral("県コード"), p.prefectureCode);
                rs->SetValue(QStringLiteral("県名"), p.prefectureName);
                rs->SetValue(QStringLiteral("行番号"), p.row);
                rs->SetValue(QStringLiteral("市町村№A"), p.municipalityA);
                rs->SetValue(QStringLiteral("市町村A"), p.municipalityNameA);
                rs->SetValue(QStringLiteral("標準宅地番号A"), p.siteA);
                rs->SetValue(QStringLiteral("標準宅地番号1A"), p.site1A);
                rs->SetValue(QStringLiteral("標準宅地番号2A"), p.site2A);
                rs->SetValue(QStringLiteral("市町村№B"), p.municipalityB);
                rs->SetValue(QStringLiteral("市町村B"), p.municipalityNameB);
                rs->SetValue(QStringLiteral("標準宅地番号B"), p.siteB);
                rs->SetValue(QStringLiteral("標準宅地番号1B"), p.site1B);
                rs->SetValue(QStringLiteral("標準宅地番号2B"), p.site2B);
                rs->SetValue(QStringLiteral("備考"), p.remark);
                rs->Update();
                CSMeter1->setValue(++added);
            }
            transaction.Commit();
            CSMeter1->setValue(0);
            return;
        } catch (const vb::Error& e) {
            // Reset before the question, so the meter does not stand half full while the user
            // decides.
            CSMeter1->setValue(0);
            if (!retry(e)) return;
        }
    }
}

void kl_ken_03_fd::HandleToolbarCommand(const QString& toolId)
{
    if (toolId == u"ID_戻る") kit_.Finish(2);
}

// The event is ignored so that Qt does not close the window itself; the close button then ends
// through kit_.Finish(2) like the 戻る command.
void kl_ken_03_fd::closeEvent(QCloseEvent* event)
{
    event->ignore();
    kit_.Finish(2);
}

// Called from Disp() and again from the destructor. The kit's answer decides whether the place is
// written, so the save must stay behind that test.
void kl_ken_03_fd::unload()
{
    if (!kit_.Unload()) return;
    ZkGlobal::WriteIniString(QStringLiteral("FD"), QStringLiteral("Path"), appIni(), FD_Path->text());
}
