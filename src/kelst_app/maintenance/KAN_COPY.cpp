/*
 * Lets the user copy one numbered data file over another from a small modal dialog with a source
 * row and a destination row. The caller supplies both rows and a kind text, and the button handler
 * checks the destination before any copying starts. The copy itself runs in a fixed order:
 * questions to the user, then the folder, then the row in the file list, so a folder copy that
 * fails leaves the list untouched. The destination number is also written to the shared runtime
 * state as the current data file. The window position is restored on construction and saved on
 * closing.
 */
#include "platform/outside_headers.h"

#include "maintenance/KAN_COPY.h"

#include "common/data_file_folder.h"

#include "common/database_access.h"
#include "common/file_operations.h"
#include "common/form_utilities.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/value_conversion.h"
#include "common/window_positions.h"
#include "data/table_names.h"
#include "kit/field_guard.h"
#include "maintenance/maintenance_files.h"
#include "platform/controls/typed_spin_box.h"
#include "platform/fs/files.h"
#include "platform/fs/path.h"
#include "platform/grid/spread_grid.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"
#include "platform/vb/conversion.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QString folderOf(std::int32_t n) { return kelst::DataFileFolder(n); }

}  // namespace

// Builds the whole window in code. The position is restored last, after adjustSize, so that the
// automatic sizing cannot undo what was restored.
KAN_COPY::KAN_COPY(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("KAN_COPY"));
    setWindowTitle(QStringLiteral("データの複写"));
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint & ~Qt::WindowMinMaxButtonsHint) | Qt::Dialog);
    auto* outer = new QVBoxLayout(this);
    auto* head = new QLabel(QStringLiteral("データの複写"), this);
    QFont big = head->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    head->setFont(big);
    head->setStyleSheet(QStringLiteral("background: #1f4e79; color: white; padding: 6px;"));
    outer->addWidget(head);
    Kubun = new QLabel(this);
    outer->addWidget(Kubun);
    auto* g = new QGridLayout;
    for (int i = 0; i < 2; ++i) {
        auto* box = new QSpinBox(this);
        box->setRange(0, 9999);
        // Qt shows this text only at the range's minimum, so the range has to start at 0. It is a
        // blank and not an empty string because Qt takes an empty special text as none and would
        // show the 0.
        box->setSpecialValueText(QStringLiteral(" "));  // 0 shows empty, as "####" does
        // The rows copied from and to change only by what is typed.
        controls::StepOnlyByTyping(box);
        box->setFixedWidth(90);
        // The dialog sees the box's key presses first, which is what lets eventFilter steer Enter.
        box->installEventFilter(this);
        ImNumber1[static_cast<size_t>(i)] = box;
    }
    g->addWidget(ImNumber1[0], 0, 0);
    g->addWidget(new QLabel(QStringLiteral("行目のデータを"), this), 0, 1);
    g->addWidget(ImNumber1[1], 1, 0);
    g->addWidget(new QLabel(QStringLiteral("行目に複写します。"), this), 1, 1);
    g->setColumnStretch(2, 1);
    outer->addLayout(g);
    Label2_2 = new QLabel(QStringLiteral("ただ今、複写中・・・"), this);
    Label2_2->hide();
    outer->addWidget(Label2_2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Command1[0] = new QPushButton(QStringLiteral("複写開始"), this);
    Command1[1] = kelst::LeavingButton(new QPushButton(QStringLiteral("キャンセル"), this));
    buttons->addWidget(Command1[0]);
    buttons->addWidget(Command1[1]);
    outer->addLayout(buttons);
    outer->addStretch(1);
    adjustSize();
    connect(Command1[0], &QPushButton::clicked, this, [this] { Command1_Click(0); });
    connect(Command1[1], &QPushButton::clicked, this, [this] { Command1_Click(1); });
    MduWnd::RestoreFormPosition(this);
}

// The dialog lives on the stack, so Disp must not return before the user has closed it.
void KAN_COPY::Open(const QString& szKubun, int Old_row, int destination)
{
    KAN_COPY window;
    window.Disp(szKubun, Old_row, destination);
}

// Fills the fields without showing the window. The spin boxes clamp to 0 to 9999: a row of -1
// becomes 0 and appears blank.
void KAN_COPY::Prepare(const QString& szKubun, std::int32_t Old_row, std::int32_t destination)
{
    Kubun->setText(szKubun);
    ImNumber1[0]->setValue(Old_row);
    ImNumber1[1]->setValue(destination);
}

void KAN_COPY::Disp(const QString& szKubun, std::int32_t Old_row, std::int32_t destination)
{
    Prepare(szKubun, Old_row, destination);
    ui::ShowModal(this);
}

// Enter, on the main keys or the keypad, walks from the source to the destination and then to the
// start button. Returning true swallows the key; otherwise QDialog could take it as a click on its
// default button and start the copy while the rows are still being typed. Enter on any other
// widget goes through unchanged.
bool KAN_COPY::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == ImNumber1[0]) {
                ZkGlobal::FocusFormControl(this, ImNumber1[1]);
                return true;
            }
            if (watched == ImNumber1[1]) {
                ZkGlobal::FocusFormControl(this, Command1[0]);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The base class decides first, so a close that is refused saves nothing. closed_ keeps a further
// close event from saving the position again.
void KAN_COPY::closeEvent(QCloseEvent* event)
{
    QDialog::closeEvent(event);
    if (event->isAccepted() && !closed_) {
        closed_ = true;
        MduWnd::SaveFormPosition(this);
    }
}

// Index 1 leaves, any other index starts the copy. A refused destination keeps the dialog open
// with the focus on that box. The equality test comes first, so two blank boxes (0 and 0) are
// reported as the same row, not as a missing destination.
void KAN_COPY::Command1_Click(int index)
{
    if (index == 1) {
        close();
        return;
    }
    // Makes each box take over text still being edited, so that value() matches what the user
    // sees.
    ImNumber1[0]->interpretText();
    ImNumber1[1]->interpretText();
    const std::int32_t source = ImNumber1[0]->value();
    const std::int32_t destination = ImNumber1[1]->value();
    auto refuse = [this](const QString& text) {
        ui::MsgBox(text, ui::vbInformation | ui::vbOKOnly);
        ZkGlobal::FocusFormControl(this, ImNumber1[1]);
    };
    if (destination == source) {
        refuse(QStringLiteral("選択された行は同じです。"));
        return;
    }
    if (destination == 0) {
        refuse(QStringLiteral("複写先を指定してください。"));
        return;
    }
    // The list has rows 1 to 300: a destination beyond them would be a data file
    // that no list row shows.
    if (destination < 1 || destination > kelst::kDataFileCount) {
        // The spin box accepts up to 9999, so the list's limit has to be enforced here: with 300
        // rows, 300 passes and 301 is refused.
        refuse(QStringLiteral("複写先は 1 から %1 の行を指定してください。").arg(kelst::kDataFileCount));
        return;
    }
    // The label's text doubles as the switch: only this kind copies, any other just closes the
    // window. Changing the wording a caller passes to Open would therefore stop the copy. The
    // dialog closes afterwards whether or not the copy succeeded, since no result comes back.
    if (Kubun->text() == QStringLiteral("メモ価格")) Data_Copy_Kelst(source, destination);
    close();
}

void KAN_COPY::Data_Copy_Kelst(std::int32_t iny, std::int32_t destination)
{
    const QString ask = QString::number(iny) + QStringLiteral("行目のデーターを") + QString::number(destination) +
                        QStringLiteral("行目にデーターを複写しても良いですか？");
    if (ui::MsgBox(ask, ui::vbQuestion | ui::vbOKCancel) != ui::vbOK) return;

    // Nothing to copy: said so, instead of a copy reported as done.
    const QString sourceFolder = folderOf(iny);
    if (!ZkGlobal::FolderExists(sourceFolder)) {
        ui::MsgBox(QString::number(iny) + QStringLiteral("行目のデータがありません。データ複写を中止します！\r\n") +
                       sourceFolder,
                   ui::vbExclamation | ui::vbOKOnly);
        return;
    }

    kelst::State().CurrentDataFileNumber = destination;
    const QString targetFolder = folderOf(destination);
    // A folder made here has no files yet, so the overwrite question below does not come up for
    // it.
    if (!ZkGlobal::FolderExists(targetFolder) && !ZkGlobal::MakeFolder(targetFolder)) {
        ui::MsgBox(QStringLiteral("複写先のフォルダを作成できません。\r\n") + targetFolder,
                   ui::vbExclamation | ui::vbOKOnly);
        return;
    }
    if (!kelst::maintenance::OrdinaryFiles(targetFolder).isEmpty()) {
        const QString again =
            QStringLiteral("注意！ 複写先の") + QString::number(destination) +
            QStringLiteral("行目には既にファイルが存在しますが、本当にデータ複写を行っても良いですか？");
        if (ui::MsgBox(again, ui::vbQuestion | ui::vbOKCancel) != ui::vbOK) {
            ui::MsgBox(QStringLiteral("データ複写を中止します！"), ui::vbExclamation | ui::vbOKOnly);
            return;
        }
    }
    // The copy is made in a work folder beside the target and takes the target's
    // place only when every file arrived: a failed copy never leaves a mix of the
    // two data files. The target's sub-folders and the files the source lacks stay;
    // the files the copy replaces go to the trash.
    // "複写中" stands while the files are copied: not over the questions before, nor
    // over the word that the copy is done.
    QString keptEarlier;
    const kelst::maintenance::FolderCopy copied = kelst::maintenance::CopyDataFileFolder(
        sourceFolder, targetFolder,
        [this] {
            Label2_2->show();
            // repaint draws at once; update would wait for the event loop.
            repaint();
        },
        &keptEarlier);
    if (copied == kelst::maintenance::FolderCopy::Declined) {
        Label2_2->hide();
        ui::MsgBox(QStringLiteral("データ複写を中止します！"), ui::vbExclamation | ui::vbOKOnly);
        return;
    }
    // Takes in every result other than success and the user's own refusal, which was handled
    // above.
    if (copied != kelst::maintenance::FolderCopy::Copied) {
        Label2_2->hide();
        ui::MsgBox(QStringLiteral("複写できませんでした。複写先のデーターは変更していません。"),
                   ui::vbExclamation | ui::vbOKOnly);
        return;
    }

    // These defaults are what the destination row receives when the source has no row in the list:
    // empty texts and year 0, replacing whatever stood there.
    QString title, era, appraiser;
    double year = 0;
    const QString listPath = ZkGlobal::AddTrailingBackslash(kelst::State().DataFolder) + kelst::kFileListName;
    // The list's row is part of the copy: a failure to write it was shown and is no
    // completed copy.
    const bool listed = DAV_EVI::WithDatabase(listPath, [&](jet::Database& db) {
        auto rs = db.OpenRecordset(schema::kMainTable, jet::dbOpenTable);
        // Seek works only on a table-type recordset with a current index, so both the open mode
        // and this call must come before it.
        rs->SetIndex(QStringLiteral("IDX1"));
        rs->Seek(QStringLiteral("="), {vb::Variant(static_cast<double>(iny))});
        // After a failed Seek there is no current record to read, hence the test before any Value
        // call.
        if (!rs->NoMatch()) {
            title = DAV_EVI::NullToEmpty(rs->Value(QStringLiteral("タイトル"))).toText();
            era = DAV_EVI::NullToEmpty(rs->Value(QStringLiteral("和暦"))).toText();
            appraiser = DAV_EVI::NullToEmpty(rs->Value(QStringLiteral("担当不動産鑑定士"))).toText();
            year = DAV_EVI::NullToNumber(rs->Value(QStringLiteral("年"))).numberValue();
        }
        // The same recordset now moves to the destination, which is why the source's fields were
        // first read into locals. Copying row 12 to 40 reads 12, then finds or adds 40 and fills
        // it. Nothing is stored until Update.
        rs->SeekOrAddNew({vb::Variant(static_cast<double>(destination))});
        rs->SetValue(QStringLiteral("タイトル"), vb::Variant(title));
        rs->SetValue(QStringLiteral("和暦"), vb::Variant(era));
        rs->SetValue(QStringLiteral("年"), vb::Variant(year));
        rs->SetValue(QStringLiteral("担当不動産鑑定士"), vb::Variant(appraiser));
        rs->Update();
    });
    if (!listed) return;
    Label2_2->hide();
    ui::MsgBox(QStringLiteral("複写が完了しました！") +
                   (keptEarlier.isEmpty() ? QString()
                                          : QStringLiteral("\r\n\r\n置き換える前のデータは次の場所に残しました。\r\n") +
                                                QDir::toNativeSeparators(keptEarlier)),
               ui::vbInformation | ui::vbOKOnly);
}

// Each file has its own try block, so one that cannot be compacted is passed over without a
// message and the rest still get their turn.
void KAN_COPY::RepairAndCompact(const QString& strpath)
{
    for (const QString& file : kelst::maintenance::OrdinaryFiles(strpath)) {
        try {
            DAV_EVI::CompactDatabase(file);
        } catch (...) {
        }
    }
}
