/*
 * Lets the user tick kinds of database folder and rebuilds the .mdb files found in them. A press
 * of 開始 goes through Cmd_Click, RunRebuild and RebuildKind to RebuildFolderTree, which calls
 * itself for sub-folders and hands the files one by one to RebuildFile; the counts come back the
 * same way and are summed for the closing message. The kind number, 0 to 7, ties the parts
 * together: it indexes Check1 and picks the caption, folder, stamp key and upgrade selector. The
 * master, sentence and code folders are read from kelst::State(), which must be filled before a
 * run. The work runs inside the button's click handler, so progress is painted by explicit repaint
 * calls.
 */
#include "platform/outside_headers.h"

#include "maintenance/frmDlgFileRemake.h"

#include "common/app_folder.h"
#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/file_dialogs.h"
#include "common/file_operations.h"
#include "common/folder_settings.h"
#include "common/form_utilities.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "common/value_conversion.h"
#include "common/window_positions.h"
#include "data/table_names.h"
#include "data/upgrade.h"
#include "data/upgrade_routing.h"
#include "kit/field_guard.h"
#include "platform/fs/path.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"
#include "platform/vb/conversion.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The selector under which a rebuilt file of the kind's folder is stamped.
std::int32_t SelectorOf(int kind, std::int32_t dataFile)
{
    // Only kind 0 depends on the data file chosen in the combo; the number passed in is ignored
    // for the others. With data file 12, kind 0 gives 12, kind 4 gives -2, and kinds 2, 6 and 7
    // give -1.
    switch (kind) {
    case 0: return dataFile;
    case 4: return -2;
    default: return -1;
    }
}

// Rebuilds a file of a kind the system has no creator for from its own
// definitions, exactly as they stand (defaults, required and zero-length flags,
// unique indexes), into a fresh file beside it that then takes its place
// (DAV_EVI::ReplaceWithBuilt). -1 when rebuilt, 0 when it was left as it was (a
// "bak_" file an earlier edition's rebuild left beside it, the file held open, the
// rebuilt file could not take the name).
int RebuildAsDefined(const QString& folder, const QString& name)
{
    const QString path = fs::resolve(ZkGlobal::AddTrailingBackslash(folder) + name);
    const QString backup = fs::resolve(ZkGlobal::AddTrailingBackslash(folder) + QStringLiteral("bak_") + name);
    // These checks come before anything is created, so a refused file costs nothing and returns 0.
    // The bak_ file is only looked for, never written or removed here.
    if (!QFileInfo(path).isFile() || QFileInfo::exists(backup) || jet::IsOpenHere(path)) return 0;
    // The lambda fills the new file under the name it is given and must have closed both databases
    // when it returns, since the new file then takes the place of the one still being read here.
    const bool rebuilt = DAV_EVI::ReplaceWithBuilt(path, [&](const QString& building) {
        jet::DatabasePtr from, to;
        try {
            // Held exclusively while it is read, and for writing: closed, it takes in
            // its log, which would otherwise stay beside the new file.
            from = jet::OpenDatabase(path, true, false);
            to = jet::CreateDatabase(building, QStringLiteral(";LANGID=0x0411;CP=932;COUNTRY=0"));
            // All tables are copied in one transaction, so an error part way leaves nothing of the
            // copy committed.
            to->BeginTrans();
            DAV_EVI::CopyEveryTable(*from, *to, DAV_EVI::TableShape::AsDefined);
            to->CommitTrans();
        } catch (...) {
            // If the open of the source threw, the target is still an empty pointer here. Closing
            // quietly keeps a second error from hiding the one that is rethrown.
            DAV_EVI::CloseObjectQuietly(to);
            DAV_EVI::CloseObjectQuietly(from);
            throw;
        }
        // Reached only after the commit. These are the plain closes, outside the try, so an error
        // in them leaves the lambda instead of being swallowed.
        to->Close();
        from->Close();
    });
    return rebuilt ? -1 : 0;
}

}  // namespace

QString frmDlgFileRemake::KindCaption(int kind)
{
    // Kinds 1, 3 and 5 get an empty caption: their boxes exist but are hidden, and RunRebuild does
    // not visit them.
    switch (kind) {
    case 0: return QStringLiteral("データフォルダ");
    case 2: return QStringLiteral("マスタ");
    case 4: return QStringLiteral("文章マスタ");
    case 6: return QStringLiteral("コード");
    case 7: return QStringLiteral("システム基本データ");
    default: return QString();
    }
}

QString frmDlgFileRemake::StampKey(int kind)
{
    // The key RebuildFolderTree writes under [ReMake]. The kinds with a key are the same five
    // RunRebuild goes through, so a kind added there needs a key here as well.
    switch (kind) {
    case 0: return QStringLiteral("Data");
    case 2: return QStringLiteral("Mst");
    case 4: return QStringLiteral("BUN");
    case 6: return QStringLiteral("Code");
    case 7: return QStringLiteral("Kihon");
    default: return QString();
    }
}

frmDlgFileRemake::frmDlgFileRemake(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDlgFileRemake"));
    setWindowTitle(QStringLiteral("データベースの再作成"));
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint & ~Qt::WindowMinMaxButtonsHint) | Qt::Dialog);
    auto* outer = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("フォルダ内のデータベースファイル（*.MDB)を再作成します。"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    outer->addWidget(heading);

    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    auto* g = new QGridLayout(frame);
    g->addWidget(new QLabel(QStringLiteral("種類"), frame), 0, 0);
    const QString sep = QStringLiteral("\\");
    // Indexed by kind, like Check1. Entry 0 is empty because kind 0 shows the combo box in place
    // of a folder label. These texts are only shown; the folder really worked on comes from
    // GetKindFolder.
    const QString folders[] = {QString(),
                               QStringLiteral("\\MST_VQ"),
                               sep + kelst::kDefaultMasterFolderName,
                               QStringLiteral("\\BUN_VQ"),
                               sep + kelst::kDefaultSentenceMasterFolderName,
                               QStringLiteral("\\CODE_VQ"),
                               sep + kelst::kDefaultCodeFolderName,
                               sep + app::kBaseMastersFolderName.toUpper()};
    for (int k = 0; k < kKinds; ++k) {
        Check1[static_cast<size_t>(k)] = new QCheckBox(KindCaption(k), frame);
        // The hidden boxes are still created because HasCheckedKind and RebuildTypedFolder
        // dereference entries of Check1 without a null check.
        const bool hidden = k == 1 || k == 3 || k == 5;
        if (k == 0) {
            g->addWidget(Check1[0], 1, 0);
            Combo1 = new QComboBox(frame);
            Combo1->setMinimumWidth(320);
            g->addWidget(Combo1, 1, 1);
            continue;
        }
        auto* where = new QLabel(folders[k], frame);
        where->setStyleSheet(QStringLiteral("color: #0000c0;"));
        if (hidden) {
            Check1[static_cast<size_t>(k)]->hide();
            where->hide();
            continue;
        }
        // Row 0 holds the 種類 heading, so kind k sits in row k + 1: kind 4 is in row 5. The rows of
        // the hidden kinds stay empty.
        g->addWidget(Check1[static_cast<size_t>(k)], k + 1, 0);
        g->addWidget(where, k + 1, 1);
    }
    outer->addWidget(frame);
    auto* place = new QHBoxLayout;
    auto* placeLabel = new QLabel(QStringLiteral("場所："), this);
    imTxt1 = new QLineEdit(this);
    Cmd[2] = new QPushButton(QStringLiteral("参照"), this);
    place->addWidget(placeLabel);
    place->addWidget(imTxt1);
    place->addWidget(Cmd[2]);
    outer->addLayout(place);
    // The place field and its button are hidden, but the field is still in use: RebuildKind writes
    // its folder there and RebuildTypedFolder reads its folder from it.
    placeLabel->hide();
    imTxt1->hide();
    Cmd[2]->hide();
    lblMsg = new QLabel(this);
    outer->addWidget(lblMsg);
    CSMeter1 = new QProgressBar(this);
    CSMeter1->setRange(0, 1);
    CSMeter1->setValue(0);
    outer->addWidget(CSMeter1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Cmd[0] = new QPushButton(QStringLiteral("開始"), this);
    Cmd[1] = kelst::LeavingButton(new QPushButton(QStringLiteral("キャンセル"), this));
    buttons->addWidget(Cmd[0]);
    buttons->addWidget(Cmd[1]);
    outer->addLayout(buttons);
    outer->addStretch(1);
    adjustSize();
    for (int i = 0; i < 3; ++i)
        connect(Cmd[static_cast<size_t>(i)], &QPushButton::clicked, this, [this, i] { Cmd_Click(i); });
    // Any change of the selection ticks kind 0, the prompt at index 0 included. Clearing the list
    // sends index -1 and unticks it, and the first item added afterwards ticks it again. The user
    // can still untick the box by hand.
    connect(Combo1, &QComboBox::currentIndexChanged, this, [this](int index) { Check1[0]->setChecked(index >= 0); });
    MduWnd::RestoreFormPosition(this);
}

frmDlgFileRemake::~frmDlgFileRemake() { MduWnd::SaveFormPosition(this); }

void frmDlgFileRemake::FillDataFileList()
{
    Combo1->clear();
    // The prompt carries 0 as its data, while real entries carry a row number of at least 1 in
    // practice, as rows of 0 or less are skipped below.
    Combo1->addItem(QStringLiteral("（ファイルを選択してください）"), 0);
    Combo1->setCurrentIndex(0);
    const QString listPath = ZkGlobal::AddTrailingBackslash(kelst::State().DataFolder) + kelst::kFileListName;
    if (!ZkGlobal::FileExists(listPath)) {
        ui::MsgBox(QStringLiteral("ファイルが見つかりません。\r\n[") + listPath + QStringLiteral("]"),
                   ui::vbExclamation | ui::vbOKOnly);
        return;
    }
    jet::DatabasePtr db;
    if (!DAV_EVI::OpenDatabase(db, listPath)) return;
    try {
        auto rs = db->OpenRecordset(schema::kMainTable, jet::dbOpenTable);
        rs->SetIndex(QStringLiteral("IDX1"));
        // An empty table is at both ends at once; MoveFirst is left out then and the loop ends
        // before its first pass.
        if (!(rs->IsEOF() && rs->IsBOF())) rs->MoveFirst();
        for (; !rs->IsEOF(); rs->MoveNext()) {
            const double n = DAV_EVI::NullToNumber(rs->Value(QStringLiteral("行番号"))).numberValue();
            if (n <= 0) continue;
            const double year = DAV_EVI::NullToNumber(rs->Value(QStringLiteral("年"))).numberValue();
            // Row 12 with title A, era 令和 and year 5 is listed as "0012 A［令和5年］". A year of 0
            // leaves the bracket out, and a row with neither title nor year is skipped.
            const QString era = year != 0 ? QStringLiteral("［") +
                                                DAV_EVI::NullToEmpty(rs->Value(QStringLiteral("和暦"))).toText() +
                                                vb::CStr(vb::Variant(year)) + QStringLiteral("年］")
                                          : QString();
            const QString title = DAV_EVI::NullToEmpty(rs->Value(QStringLiteral("タイトル"))).toText();
            if (title.isEmpty() && era.isEmpty()) continue;
            const auto number = static_cast<std::int32_t>(n);
            Combo1->addItem(vb::Format(vb::Variant(number), u"0000") + QStringLiteral(" ") + title + era, number);
        }
    } catch (const vb::Error&) {
        // The list so far stays.
    }
    // Reached after a full read and after a caught error alike. The recordset was declared inside
    // the try, so it is already released when the database closes.
    DAV_EVI::CloseDatabase(db);
}

void frmDlgFileRemake::PrepareDialog()
{
    FillDataFileList();
    const int current = kelst::State().CurrentDataFileNumber;
    // Without a current data file the prompt stays selected.
    if (current != 0) ZkGlobal::SelectComboByItemData(Combo1, QString::number(current));
    Check1[0]->setChecked(true);
}

std::int32_t frmDlgFileRemake::Open()
{
    // The dialog lives on the stack, so its destructor, which saves the window position, runs once
    // the result code has been taken.
    frmDlgFileRemake window;
    return window.Disp();
}

std::int32_t frmDlgFileRemake::Disp()
{
    PrepareDialog();
    ui::ShowModal(this);
    // The buttons and the close box hide the dialog and do not destroy it, so the code they stored
    // can still be read here.
    return result_;
}

void frmDlgFileRemake::closeEvent(QCloseEvent* event)
{
    // The close box acts as キャンセル.
    result_ = 2;
    // The event is refused so that Qt does not close the dialog on its own; hiding it leaves by
    // the same way as the キャンセル button.
    event->ignore();
    hide();
}

void frmDlgFileRemake::Cmd_Click(int index)
{
    switch (index) {
    case 0:
        RunRebuild();
        // Code 1 means that 開始 was pressed, not that files were rebuilt: it is also set when
        // RunRebuild came back early because nothing was ticked or the question was cancelled.
        result_ = 1;
        hide();
        break;
    case 1:
        result_ = 2;
        hide();
        break;
    case 2: {
        const QString typed = imTxt1->text().trimmed();
        QString chosen;
        if (!typed.isEmpty() && ZkGlobal::FolderExists(typed)) {
            chosen = ZkGlobal::BrowseFolderFrom(this, QString(), typed, 0);
        } else {
            QString title;
            chosen = ZkGlobal::BrowseFolder(this, title, QString());
        }
        // An empty answer from the folder browser leaves the typed folder as it was.
        if (!chosen.isEmpty()) imTxt1->setText(chosen);
        break;
    }
    default: break;
    }
}

bool frmDlgFileRemake::HasCheckedKind() const
{
    for (QCheckBox* c : Check1)
        if (c->isChecked()) return true;
    return false;
}

QString frmDlgFileRemake::GetKindFolder(int kind) const
{
    const kelst::RuntimeState& s = kelst::State();
    switch (kind) {
    case 0:
        // An empty result, here or for a kind without a folder, makes RebuildKind ask for a folder
        // and count 0 files.
        if (Combo1->currentIndex() < 0) return QString();
        return kelst::DataFileFolder(Combo1->currentData().toInt());
    case 2: return s.MasterFolder;
    case 4: return s.TextMasterFolder;
    case 6: return s.CodeFolder;
    case 7:
        return ZkGlobal::AddTrailingBackslash(app::Folder()) + app::kBaseMastersFolderName +
               ZkGlobal::AddTrailingBackslash(QString());
    default: return QString();
    }
}

void frmDlgFileRemake::RunRebuild()
{
    if (!HasCheckedKind()) {
        ui::MsgBox(QStringLiteral("対象の種類にチェックをつけてください！"), ui::vbExclamation | ui::vbOKOnly);
        return;
    }
    // Enter on the question would rebuild every database of the folders: it cancels.
    if (ui::MsgBox(QStringLiteral("印のついたフォルダ内のデータベース(*.mdb)を再作成します。\r\nよろしいですか？"),
                   ui::vbQuestion | ui::vbOKCancel | ui::vbDefaultButton2) != ui::vbOK)
        return;
    std::int32_t sum = 0;
    // Kinds run one after the other, and one whose folder is missing adds 0 without stopping the
    // rest.
    for (int kind : {0, 2, 4, 6, 7})
        if (Check1[static_cast<size_t>(kind)]->isChecked()) sum += RebuildKind(kind);
    // The run is over: the line no longer says a file is being rebuilt.
    lblMsg->clear();
    if (sum == 0) ui::MsgBox(QStringLiteral("再作成するファイルはありません！"), ui::vbInformation | ui::vbOKOnly);
    else
        ui::MsgBox(QString::number(sum) + QStringLiteral("個のファイルを再作成しました！"),
                   ui::vbInformation | ui::vbOKOnly);
}

std::int32_t frmDlgFileRemake::RebuildKind(int kind)
{
    const QString folder = GetKindFolder(kind);
    imTxt1->setText(folder);
    if (folder.trimmed().isEmpty()) {
        ui::MsgBox(QStringLiteral("フォルダを指定してください。"), ui::vbExclamation | ui::vbOKOnly);
        return 0;
    }
    if (!ZkGlobal::FolderExists(folder)) {
        ui::MsgBox(folder + QStringLiteral("が有効ではないか存在しません！"), ui::vbExclamation | ui::vbOKOnly);
        return 0;
    }
    // With 5 matching files the range is 0 to 8: the file loop takes the meter to 5 and the end of
    // this method sets it to 8.
    CSMeter1->setRange(0, MduFileOperation::CountMatchingFiles(folder, -1, QStringLiteral("*.MDB")) + 3);
    CSMeter1->setValue(0);
    lblMsg->setText(KindCaption(kind) + QStringLiteral("[") + folder + QStringLiteral("]を再作成しています..."));
    const std::int32_t rebuilt = RebuildFolderTree(kind, folder);
    // The meter counts with room to spare; a finished folder shows it full.
    CSMeter1->setValue(CSMeter1->maximum());
    return rebuilt;
}

int frmDlgFileRemake::RebuildFile(int kind, const QString& folder, const QString& name)
{
    // A file of a kind the system knows is made anew by its creator, so it keeps
    // the kind's defaults, required flags and indexes exactly; any other file is
    // rebuilt from its own definitions. Either way it keeps its name as found.
    int rebuilt = 0;
    try {
        // The route is looked up from the file's name and folder. Only a file whose route is
        // Unknown takes the copy of its own definitions.
        if (upgrade::RouteFor(name, folder).kind != upgrade::Kind::Unknown)
            rebuilt = kelst::UpgradeDatabaseFile(nullptr, SelectorOf(kind, Combo1->currentData().toInt()), name,
                                                 QString(), folder);
        else rebuilt = RebuildAsDefined(folder, name);
    } catch (const vb::Error& e) {
        ZkGlobal::ShowFatalError(e);
        // The error is shown and the file counts as not rebuilt, so the folder loop goes on with
        // the next one. Only vb::Error is caught here.
        return 0;
    }
    // Compaction runs only on a file that was really rebuilt, and its result becomes the result of
    // the step: the caller counts a file only when this too gives -1.
    if (rebuilt != -1) return 0;
    return DAV_EVI::CompactDatabase(ZkGlobal::AddTrailingBackslash(folder) + name);
}

std::int32_t frmDlgFileRemake::RebuildFolderTree(int kind, const QString& folderArg)
{
    const QString folder = fs::resolve(folderArg);
    if (!QFileInfo(folder).isDir()) return 0;
    std::int32_t count = 0;
    const QDir dir(folder);
    for (const QFileInfo& sub : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted)) {
        // A link may point to a folder above this one, which would make the recursion endless, or
        // to one outside the chosen tree.
        if (sub.isSymLink()) continue;
        count += RebuildFolderTree(kind, sub.absoluteFilePath());
    }
    // The list is read in full before the first rebuild, so files created beside the databases
    // during the loop are not picked up. Hidden files are not listed, as the filter does not ask
    // for them.
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files, QDir::Unsorted)) {
        const QString name = file.fileName();
        if (!name.toUpper().endsWith(QStringLiteral(".MDB"))) continue;
        // QProgressBar ignores a value above its maximum, so the value is held at the top if more
        // files turn up than were counted.
        CSMeter1->setValue(std::min(CSMeter1->value() + 1, CSMeter1->maximum()));
        repaint();
        lblMsg->setText(KindCaption(kind) + QStringLiteral("[") + name.toUpper() +
                        QStringLiteral("]を再作成しています..."));
        // The loop does not return to the event loop between files; without a repaint at once the
        // new name might not show until the rebuild is over.
        lblMsg->repaint();
        if (RebuildFile(kind, folder, name) == -1) ++count;
    }
    // Each call of this method stamps its own folder, so sub-folders are stamped before the folder
    // that holds them, all under the key of the same kind. For kind 4 the running version is
    // written as BUN.
    ZkGlobal::WriteIniString(
        QStringLiteral("ReMake"), StampKey(kind), kelst::SystemSettingsFilePath(folder),
        ZkGlobal::FormatVersionNumber(KELST_VERSION_MAJOR, KELST_VERSION_MINOR, KELST_VERSION_REVISION));
    return count;
}

void frmDlgFileRemake::RebuildTypedFolder()
{
    const QString folder = imTxt1->text().trimmed();
    if (folder.isEmpty()) {
        ui::MsgBox(QStringLiteral("フォルダを指定してください。"), ui::vbExclamation | ui::vbOKOnly);
        return;
    }
    if (!ZkGlobal::FolderExists(folder)) {
        ui::MsgBox(QStringLiteral("有効なフォルダを指定してください。"), ui::vbExclamation | ui::vbOKOnly);
        return;
    }
    std::int32_t selector = 0;
    // The first match wins: boxes 1, 2 and 3 in that order, then any of 4 to 7, and only then the
    // combo. Box 0 is not consulted.
    if (Check1[1]->isChecked()) selector = -1;
    else if (Check1[2]->isChecked()) selector = -3;
    else if (Check1[3]->isChecked()) selector = -2;
    else if (Check1[4]->isChecked() || Check1[5]->isChecked() || Check1[6]->isChecked() || Check1[7]->isChecked())
        selector = 0;
    else if (Combo1->currentIndex() >= 0) selector = Combo1->currentData().toInt();
    else {
        ui::MsgBox(QStringLiteral("有効なフォルダを指定してください。"), ui::vbExclamation | ui::vbOKOnly);
        return;
    }
    if (ui::MsgBox(folder + QStringLiteral("に含まれるデータベース(*.mdb)を再作成します。\r\nよろしいですか？"),
                   ui::vbQuestion | ui::vbOKCancel | ui::vbDefaultButton2) != ui::vbOK)
        return;
    // Only files directly in the folder are listed; unlike RebuildFolderTree, this run does not go
    // into sub-folders.
    const QStringList files = QDir(fs::resolve(folder)).entryList(QDir::Files, QDir::Unsorted);
    CSMeter1->setRange(0, static_cast<int>(files.size()) + 1);
    CSMeter1->setValue(0);
    std::int32_t count = 0;
    QStringList failed;
    for (const QString& name : files) {
        // The meter moves for every file, before the extension is checked, because its range
        // counts all files: 10 files, 4 of them .mdb, give a range of 0 to 11 and a value of 10
        // after the loop.
        CSMeter1->setValue(CSMeter1->value() + 1);
        repaint();
        if (!name.toUpper().endsWith(QStringLiteral(".MDB"))) continue;
        // Any result other than -1 puts the name in the failed list, and the loop carries on.
        if (kelst::UpgradeDatabaseFile(nullptr, selector, name, QString(), folder) == -1) ++count;
        else failed << name;
    }
    CSMeter1->setValue(CSMeter1->maximum());
    repaint();
    if (count == 0) {
        ui::MsgBox(QStringLiteral("再作成するファイルはありません！"), ui::vbInformation | ui::vbOKOnly);
    } else {
        QString text = QString::number(count) + QStringLiteral("個のファイルを再作成しました！");
        if (!failed.isEmpty())
            text += QStringLiteral("\r\n[再作成できなかったファイル]\r\n") + failed.join(QStringLiteral("\r\n"));
        ui::MsgBox(text, ui::vbInformation | ui::vbOKOnly);
    }
    CSMeter1->setValue(0);
}
