/*
 * Runs the window that backs up, restores or migrates data, showing one of three panels according
 * to the operation word given to Disp. Prepare chooses the panel, turns the kind of data into a
 * folder and an archive name kept in members, and fills the path fields; Command1_Click then
 * starts the work on those members. Form_Unload stores the old system path and releases the shared
 * import flag, and runs once however the window ends. File_Put copies a data file's title record
 * into the file list, and zpfConvert decides when that applies.
 */
#include "platform/outside_headers.h"

#include "maintenance/KAN_BAKREST.h"

#include "common/app_folder.h"
#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/file_dialogs.h"
#include "common/form_utilities.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "common/stored_name.h"
#include "common/value_conversion.h"
#include "data/table_names.h"
#include "kit/field_guard.h"
#include "maintenance/backup_set.h"
#include "maintenance/maintenance_files.h"
#include "masters/sentence_masters.h"
#include "platform/fs/path.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/modal.h"
#include "platform/vb/conversion.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace {

QString zkKelstIni() { return kelst::ProgramSettingsFilePath(app::Folder()); }

// Section and key of the remembered old system path. Prepare reads with this pair and Form_Unload
// writes with it, so changing either one loses the path users have stored.
constexpr kelst::StoredName kOldPathSection = u"旧ｼｽﾃﾑﾊﾟｽ";
constexpr kelst::StoredName kOldPathKey = u"ImTxtPath";

QLabel* label(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setWordWrap(false);
    return l;
}

QFrame* panel(QWidget* parent)
{
    auto* f = new QFrame(parent);
    f->setFrameShape(QFrame::StyledPanel);
    return f;
}

// Shown on the restore and migration panels, whose work writes into this system's data; the backup
// panel has no such notice.
QLabel* warning(QWidget* parent)
{
    auto* w = new QLabel(QStringLiteral("慎重に行ってください・・・・・"), parent);
    w->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
    return w;
}

}  // namespace

KAN_BAKREST::KAN_BAKREST(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("KAN_BAKREST"));
    setWindowTitle(QStringLiteral("ﾊﾞｯｸｱｯﾌﾟと復元"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* outer = new QVBoxLayout(this);

    SSPanel2 = panel(this);
    SSPanel2->setStyleSheet(QStringLiteral("QFrame { background: #1f4e79; } QLabel { color: white; }"));
    auto* head = new QHBoxLayout(SSPanel2);
    Label3 = label(QString(), SSPanel2);
    QFont big = Label3->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    Label3->setFont(big);
    head->addWidget(Label3);
    head->addStretch();
    outer->addWidget(SSPanel2);

    // The buttons and row labels are created before the panels because the Build methods place
    // them by index: 0, 1 and 4 go to backup, 2, 3 and 5 to restore, 6, 7 and 8 to migration. The
    // same index reaches Command1_Click, so captions, placement and switch must change together.
    for (int i = 0; i < 9; ++i) {
        static const char16_t* captions[] = {u"バックアップ開始", u"キャンセル", u"復元開始",
                                             u"キャンセル",       u"参照",       u"参照",
                                             u"移行開始",         u"キャンセル", u"参照"};
        Command1[static_cast<size_t>(i)] = new QPushButton(QString::fromUtf16(captions[i]), this);
        // These three are the cancel buttons, the ones Command1_Click answers with close().
        if (i == 1 || i == 3 || i == 7) kelst::SetLeavingButton(Command1[static_cast<size_t>(i)]);
        connect(Command1[static_cast<size_t>(i)], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    }
    for (int i = 0; i < 3; ++i) lblRow[static_cast<size_t>(i)] = label(QStringLiteral("0"), this);
    for (QLabel* l : lblRow) {
        QFont f = l->font();
        f.setBold(true);
        f.setPointSize(f.pointSize() + 2);
        l->setFont(f);
    }

    BuildBackupPanel();
    BuildRestorePanel();
    BuildMigrationPanel();
    // All panels start hidden and stay in the layout; ShowPanel later reveals the one wanted.
    for (QFrame* p : SSPanel3) {
        p->hide();
        outer->addWidget(p);
    }
    LblMsg = label(QString(), this);
    outer->addWidget(LblMsg);
    CSMeter1 = new QProgressBar(this);
    // The range is 0 to 1 rather than 0 to 0, which Qt would draw as a moving busy bar before any
    // work has begun.
    CSMeter1->setRange(0, 1);
    CSMeter1->setValue(0);
    CSMeter1->setTextVisible(true);
    outer->addWidget(CSMeter1);
    outer->addStretch();
}

void KAN_BAKREST::BuildBackupPanel()
{
    // Backup.
    SSPanel3[0] = panel(this);
    auto* g = new QGridLayout(SSPanel3[0]);
    auto* sentence = new QHBoxLayout;
    // The number label stands directly before this text, so data file 3 reads
    // "3行目のデータをバックアップします。". For other kinds of data Prepare hides the number and replaces this
    // text with a caption.
    Label2[0] = label(QStringLiteral("行目のデータをバックアップします。"), SSPanel3[0]);
    sentence->addWidget(lblRow[0]);
    sentence->addWidget(Label2[0]);
    sentence->addStretch();
    g->addLayout(sentence, 0, 0, 1, 3);
    ImTxtDrive[0] = new QLineEdit(SSPanel3[0]);
    ImTxtDrive[0]->setMinimumWidth(360);
    Label2[1] = label(QStringLiteral("に複写します。"), SSPanel3[0]);
    g->addWidget(ImTxtDrive[0], 1, 0, 1, 2);
    g->addWidget(Label2[1], 1, 2);
    g->addWidget(label(QStringLiteral("変更する場合は『参照』で変更してください。"), SSPanel3[0]), 2, 0, 1, 2);
    g->addWidget(Command1[4], 2, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1[0]);
    buttons->addWidget(Command1[1]);
    g->addLayout(buttons, 3, 0, 1, 3);
}

void KAN_BAKREST::BuildRestorePanel()
{
    // Restore.
    SSPanel3[1] = panel(this);
    auto* g = new QGridLayout(SSPanel3[1]);
    auto* sentence = new QHBoxLayout;
    Label2[2] = label(QStringLiteral("行目にデータを復元します。"), SSPanel3[1]);
    sentence->addWidget(lblRow[1]);
    sentence->addWidget(Label2[2]);
    sentence->addStretch();
    sentence->addWidget(warning(SSPanel3[1]));
    g->addLayout(sentence, 0, 0, 1, 3);
    ImTxtDrive[1] = new QLineEdit(SSPanel3[1]);
    ImTxtDrive[1]->setMinimumWidth(360);
    Label2[3] = label(QStringLiteral("にあるﾌｧｲﾙを当ｼｽﾃﾑに復元します。"), SSPanel3[1]);
    g->addWidget(ImTxtDrive[1], 1, 0, 1, 2);
    g->addWidget(Label2[3], 1, 2);
    g->addWidget(label(QStringLiteral("変更する場合は『参照』で変更してください。"), SSPanel3[1]), 2, 0, 1, 2);
    g->addWidget(Command1[5], 2, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1[2]);
    buttons->addWidget(Command1[3]);
    g->addLayout(buttons, 3, 0, 1, 3);
}

void KAN_BAKREST::BuildMigrationPanel()
{
    // Migration.
    SSPanel3[2] = panel(this);
    auto* g = new QGridLayout(SSPanel3[2]);
    auto* sentence = new QHBoxLayout;
    Label2[4] = label(QStringLiteral("行目にデータを移行します。"), SSPanel3[2]);
    sentence->addWidget(lblRow[2]);
    sentence->addWidget(Label2[4]);
    sentence->addStretch();
    sentence->addWidget(warning(SSPanel3[2]));
    g->addLayout(sentence, 0, 0, 1, 3);
    Label2[5] = label(QStringLiteral("旧ｶﾙﾈｱﾝのﾊﾟｽ指定（%1）").arg(DefaultOldSystemFolder()), SSPanel3[2]);
    g->addWidget(Label2[5], 1, 0, 1, 3);
    ImTxtPath = new QLineEdit(SSPanel3[2]);
    ImTxtPath->setMinimumWidth(360);
    g->addWidget(ImTxtPath, 2, 0, 1, 2);
    g->addWidget(Command1[8], 2, 2);
    auto* data = new QFrame(SSPanel3[2]);
    data->setFrameShape(QFrame::Box);
    auto* dl = new QVBoxLayout(data);
    dl->addWidget(label(QStringLiteral("旧データ選択"), data));
    KanDataCheck = new QCheckBox(QStringLiteral("データを移行する"), data);
    Combo1 = new QComboBox(data);
    Combo1->setMinimumWidth(320);
    dl->addWidget(KanDataCheck);
    dl->addWidget(Combo1);
    g->addWidget(data, 3, 0, 1, 3);
    auto* masters = new QFrame(SSPanel3[2]);
    masters->setFrameShape(QFrame::Box);
    auto* ml = new QHBoxLayout(masters);
    ml->addWidget(label(QStringLiteral("マスタ関連(最初だけ)"), masters));
    static const char16_t* names[] = {u"マスタ", u"文章", u"コード", u"テンプレート"};
    for (int i = 0; i < 4; ++i) {
        KanMstCheck[static_cast<size_t>(i)] = new QCheckBox(QString::fromUtf16(names[i]), masters);
        ml->addWidget(KanMstCheck[static_cast<size_t>(i)]);
    }
    ml->addStretch();
    g->addWidget(masters, 4, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1[6]);
    buttons->addWidget(Command1[7]);
    g->addLayout(buttons, 5, 0, 1, 3);
    // Fires for typed text and for setText alike, so the old data files are listed again whenever
    // the path really changes. Setting the same text emits nothing, which Prepare has to allow
    // for.
    connect(ImTxtPath, &QLineEdit::textChanged, this, [this] { ListOldDataFiles(); });
}

// Last chance to store the path if the window was never shown or closed. The child widgets still
// exist at this point, so the path field can be read.
KAN_BAKREST::~KAN_BAKREST() { Form_Unload(); }

QString KAN_BAKREST::DefaultOldSystemFolder() { return fs::join(QDir::homePath(), QStringLiteral("KELST")); }

void KAN_BAKREST::Open(const QString& szTemp, const QString& fName, int dataFileNumber)
{
    KAN_BAKREST window;
    window.Disp(szTemp, fName, dataFileNumber);
}

void KAN_BAKREST::Disp(const QString& szTemp, const QString& fName, std::int32_t dataFileNumber)
{
    Prepare(szTemp, fName, dataFileNumber);
    ui::ShowModal(this);
    // A dialog can end without a close event, for instance by being hidden through reject, so the
    // closing work is done here if closeEvent has not done it.
    if (!unloaded_) Form_Unload();
}

void KAN_BAKREST::ShowPanel(int index)
{
    for (size_t i = 0; i < SSPanel3.size(); ++i) SSPanel3[i]->setVisible(static_cast<int>(i) == index);
}

// Sets the window up for one operation and one kind of data, and needs no visible window. An
// unknown operation word leaves all panels hidden. A kind that KindOf does not know leaves the
// target folder, archive name and safety folder at their earlier values.
void KAN_BAKREST::Prepare(const QString& szTemp, const QString& fName, std::int32_t dataFileNumber)
{
    QString remembered = ZkGlobal::ReadIniString(kOldPathSection, kOldPathKey, zkKelstIni());
    if (remembered.isEmpty()) remembered = DefaultOldSystemFolder();
    // If the field already holds the remembered path, setText would emit no change and nothing
    // would be listed, so that case calls the listing directly.
    if (ImTxtPath->text() == remembered) ListOldDataFiles();
    else ImTxtPath->setText(remembered);  // the change lists the old data files

    // The words are compared exactly, including the space inside "復 元"; callers must pass them in
    // this form.
    if (szTemp == QStringLiteral("バックアップ")) {
        ShowPanel(0);
        Label3->setText(QStringLiteral("バックアップ"));
        CSMeter1->show();
    } else if (szTemp == QStringLiteral("復 元")) {
        ShowPanel(1);
        Label3->setText(QStringLiteral("復  元"));
        CSMeter1->show();
    } else if (szTemp == QStringLiteral("移行ツール")) {
        ShowPanel(2);
        Label3->setText(QStringLiteral("移行ツール"));
        CSMeter1->hide();
    }

    BackupKind = fName;
    if (const std::optional<kelst::backup::Kind> kind = kelst::backup::KindOf(fName, dataFileNumber)) {
        if (fName == QStringLiteral("KL_FILE")) {
            DataFileNumber = dataFileNumber;
            // Tells the rest of the program that a numbered data file is being handled. It stays 1
            // until Form_Unload resets it, so each way out of the window must reach that method.
            kelst::State().SiteBatchImportActive = 1;
        } else {
            Label2[0]->setText(kind->caption);
            Label2[2]->setText(kind->caption);
            // Only the backup and restore numbers are hidden, as their sentences now carry the
            // caption; the migration panel keeps its number.
            lblRow[0]->hide();
            lblRow[1]->hide();
        }
        TargetFolder = kind->folder;
        ArchiveBaseName = kind->baseName;
        RestoreSafetyFolder = ZkGlobal::AddTrailingBackslash(app::Folder()) + QStringLiteral("restbak");
    }
    for (QLabel* l : lblRow) l->setText(QString::number(DataFileNumber));
    LblMsg->clear();
    adjustSize();
    Form_Activate();
}

// Overwrites both folder fields with the last stored drive, including anything typed there.
// changeEvent therefore calls it only when the user returns from outside this window.
void KAN_BAKREST::Form_Activate()
{
    QString last;
    DAV_EVI::LoadLastDrive(last);
    ImTxtDrive[0]->setText(last);
    ImTxtDrive[1]->setText(last);
}

// Reloads the folder fields when the window becomes active again, except on return from one of its
// own dialogs. On losing activation it walks up the parents of the active window; reaching this
// window sets the flag. The next activation clears the flag and skips the reload, so a folder just
// picked in Browse is not replaced by the stored one. When another program takes over there is no
// active window here, the flag stays false, and the fields are reloaded.
void KAN_BAKREST::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() != QEvent::ActivationChange) return;
    if (!isActiveWindow()) {
        awayInOwnDialog_ = false;
        for (QWidget* w = QApplication::activeWindow(); w; w = w->parentWidget())
            if (w == this) awayInOwnDialog_ = true;
        return;
    }
    if (!std::exchange(awayInOwnDialog_, false)) Form_Activate();
}

void KAN_BAKREST::Command1_Click(int index)
{
    switch (index) {
    case 0:
        COPY_START();
        unsetCursor();
        break;
    case 2:
        RESTOR_START();
        // Must follow the restore, so that sentence masters brought in by it are upgraded as well.
        DAV_EVI::UpgradeSentenceMasters();
        unsetCursor();
        break;
    case 6:
        IKOU_START();
        unsetCursor();
        break;
    case 1:
    case 3:
    case 7: close(); break;
    case 4: Browse(0); break;
    case 5: Browse(1); break;
    case 8: {
        const QString chosen = ZkGlobal::BrowseFolderFrom(this, QString(), ImTxtPath->text(), 0);
        // An empty result means no folder was chosen and keeps the old path. A different path sets
        // off the listing through textChanged.
        if (!chosen.isEmpty()) ImTxtPath->setText(chosen);
        break;
    }
    default: break;
    }
}

// Starts from the folder in the given field but writes the choice to both, so backup and restore
// keep pointing at the same place although only one of the fields is on view.
void KAN_BAKREST::Browse(int fieldIndex)
{
    const QString chosen =
        ZkGlobal::BrowseFolderFrom(this, QString(), ImTxtDrive[static_cast<size_t>(fieldIndex)]->text(), 0);
    if (chosen.isEmpty()) return;
    ImTxtDrive[0]->setText(chosen);
    ImTxtDrive[1]->setText(chosen);
}

void KAN_BAKREST::SetStatus(const QString& text)
{
    LblMsg->setText(text);
    // Paints at once, because a long operation does not return to the event loop and the new text
    // would otherwise appear only when it is over.
    LblMsg->repaint();
}

void KAN_BAKREST::closeEvent(QCloseEvent* event)
{
    // The base class goes first because it may refuse the close; the closing work must not run for
    // a window that stays open.
    QDialog::closeEvent(event);
    if (event->isAccepted()) Form_Unload();
}

// Reached from closeEvent, Disp and the destructor. The flag lets the first call do the work and
// turns later ones into no-ops, so the path is written once.
void KAN_BAKREST::Form_Unload()
{
    if (unloaded_) return;
    unloaded_ = true;
    ZkGlobal::WriteIniString(kOldPathSection, kOldPathKey, zkKelstIni(), ImTxtPath->text());
    // Only this kind sets the import flag in Prepare, so other kinds leave the shared value alone.
    if (BackupKind == QStringLiteral("KL_FILE")) kelst::State().SiteBatchImportActive = 0;
}

// Gives -1 for a folder that holds something and 0 otherwise, the Basic values for true and false;
// test against 0, not against 1.
std::int16_t KAN_BAKREST::CheckFileByPath(const QString& folder)
{
    return kelst::maintenance::HoldsAnything(folder) ? -1 : 0;
}

// Copies title, price date, year and appraiser from the title file of data file no into its row of
// the file list. The values are held in locals, so the first database is finished with before the
// second is opened. DataFileNumber changes only at the very end; a missing file or a failed open
// returns earlier and leaves it as it was.
void KAN_BAKREST::File_Put(std::int32_t no)
{
    const kelst::RuntimeState& s = kelst::State();
    const QString header = kelst::TitleFilePath(kelst::DataFileFolder(no));
    if (!ZkGlobal::FileExists(header)) return;
    QString title, era, appraiser;
    double year = 0;
    const bool read = DAV_EVI::WithDatabase(header, [&](jet::Database& db) {
        auto rs = db.OpenRecordset(schema::kMainTable, jet::dbOpenTable);
        rs->SetIndex(QStringLiteral("IDX1"));
        rs->Seek(QStringLiteral("="), {vb::Variant(1.0)});
        // This leaves the lambda, not File_Put: without a record under key 1 the texts stay empty
        // and the year stays 0.
        if (rs->NoMatch()) return;
        title = DAV_EVI::NullToEmpty(rs->Value(QStringLiteral("タイトル"))).toText();
        era = DAV_EVI::NullToEmpty(rs->Value(QStringLiteral("価格時点"))).toText();
        appraiser = DAV_EVI::NullToEmpty(rs->Value(QStringLiteral("担当不動産鑑定士"))).toText();
        year = DAV_EVI::NullToNumber(rs->Value(QStringLiteral("価格年"))).numberValue();
    });
    if (!read) return;

    const QString listPath = ZkGlobal::AddTrailingBackslash(s.DataFolder) + kelst::kFileListName;
    if (!ZkGlobal::FileExists(listPath)) return;
    const bool opened = DAV_EVI::WithDatabase(listPath, [&](jet::Database& db) {
        auto rs = db.OpenRecordset(schema::kMainTable, jet::dbOpenTable);
        rs->SetIndex(QStringLiteral("IDX1"));
        // The key is the file number as a double, 3 as 3.0. An existing row is reused and a new
        // one is added only if none is found, so the list keeps one row per data file.
        rs->SeekOrAddNew({vb::Variant(static_cast<double>(no))});
        rs->SetValue(QStringLiteral("タイトル"), vb::Variant(title));
        rs->SetValue(QStringLiteral("和暦"), vb::Variant(era));
        rs->SetValue(QStringLiteral("年"), vb::Variant(year));
        rs->SetValue(QStringLiteral("担当不動産鑑定士"), vb::Variant(appraiser));
        rs->Update();
    });
    if (!opened) return;
    DataFileNumber = no;
}

void KAN_BAKREST::zpfConvert()
{
    // Does nothing while the backup panel is the chosen one, since a backup changes no title.
    // isHidden asks whether the panel itself was hidden, so the answer is right even before the
    // window is on screen, when isVisible would be false for every panel.
    if (!SSPanel3[0]->isHidden()) return;
    // Only archives with this base name belong to data files that have a row in the file list; for
    // others DataFileNumber says nothing about what was restored.
    if (ArchiveBaseName != QStringLiteral("Zk_Kl_Bk")) return;
    File_Put(DataFileNumber);
}
