/*
 * Lets the user edit the folders the program works with and stores them when the dialog closes.
 * Disp fills the boxes with defaults overlaid by the stored values, then shows the dialog through
 * kit_. Row 0 is the root: a change to its text rewrites the other rows, so code that sets several
 * boxes must set row 0 first. The close button, Escape and the close box all meet in closeEvent,
 * which keeps the dialog open until ValidateFolders agrees and then saves.
 */
#include "platform/outside_headers.h"

#include "shell/KAN_SETFOLDER.h"

#include "common/app_folder.h"
#include "common/file_dialogs.h"
#include "common/folder_settings.h"
#include "common/paths.h"
#include "common/settings_files.h"
#include "kit/field_guard.h"
#include "platform/ui/message.h"
#include "shell/kelst_startup.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The key is the name the folder is stored under in the settings file, so changing one would leave
// values already stored unread.
struct Row {
    const char16_t* caption;
    const char16_t* key;
    const char16_t* name;  // in the message of an empty row
};

// The position in this table is the row number used for the boxes, the browse buttons and
// GetDefaultFolderName; all of them must keep the same order.
const Row kRowsInfo[KAN_SETFOLDER::kRows] = {
    {u"データの場所：", u"ルートパス", u"データパス"},
    {u"データの場所：", u"データパス", u"データパス"},
    {u"マスタの場所：", u"マスタパス", u"マスタパス"},
    {u"文章マスタの場所：", u"文章マスタパス", u"文章マスタパス"},
    {u"コードの場所：", u"統一コードパス", u"統一コードパス"},
    {u"事例マスタの場所：", u"事例マスタパス", u"事例マスタパス"},
};

constexpr kelst::StoredName kFolderSection = u"KAN_SETFOLDER";

QString settingsFile() { return kelst::FolderSettingsFilePath(app::Folder()); }

}  // namespace

KAN_SETFOLDER::KAN_SETFOLDER(QWidget* parent) : QDialog(parent), kit_(this, -1)
{
    setObjectName(QStringLiteral("KAN_SETFOLDER"));
    setWindowTitle(QStringLiteral("データフォルダ設定"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* heading = new QLabel(QStringLiteral("データフォルダ設定"), this);
    QFont hf = heading->font();
    hf.setPointSizeF(hf.pointSizeF() * 1.4);
    hf.setBold(true);
    heading->setFont(hf);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    int line = 0;
    for (int row = 0; row < kRows; ++row) {
        auto* caption = new QLabel(QString::fromUtf16(kRowsInfo[row].caption), this);
        ImText1_[row] = new QLineEdit(this);
        ImText1_[row]->setObjectName(QStringLiteral("ImText1_%1").arg(row));
        ImText1_[row]->setMinimumWidth(420);
        cmdPath_[row] = new QPushButton(QStringLiteral("参照"), this);
        cmdPath_[row]->setObjectName(QStringLiteral("cmdPath_%1").arg(row));
        // Otherwise Enter typed in a folder box could press a browse button.
        cmdPath_[row]->setAutoDefault(false);
        connect(cmdPath_[row], &QPushButton::clicked, this, [this, row] { cmdPath_Click(row); });
        if (row == 0) {
            auto* note = new QLabel(QStringLiteral("規定値（") + app::Folder() + QStringLiteral(")"), this);
            note->setStyleSheet(QStringLiteral("color: #555;"));
            grid->addWidget(note, line++, 1, 1, 2);
        }
        grid->addWidget(caption, line, 0, Qt::AlignRight);
        grid->addWidget(ImText1_[row], line, 1);
        grid->addWidget(cmdPath_[row], line, 2);
        ++line;
        if (row == 0) {
            auto* note =
                new QLabel(QStringLiteral("※データの管理はバックアップを取るなど、ユーザ様にて行って下さい。"), this);
            note->setStyleSheet(QStringLiteral("color: #a00;"));
            grid->addWidget(note, line++, 1, 1, 2);
        }
    }
    // Connected once all boxes exist, since the slot writes to rows 1-5. textChanged also fires
    // when the program sets the text, so loading, resetting and browsing pass through RootChanged
    // too.
    connect(ImText1_[0], &QLineEdit::textChanged, this, &KAN_SETFOLDER::RootChanged);

    auto* reset = new QPushButton(QStringLiteral("規定値に戻す"), this);
    reset->setObjectName(QStringLiteral("Command2_0"));
    reset->setAutoDefault(false);
    auto* close = kelst::LeavingButton(new QPushButton(QStringLiteral("閉じる"), this));
    close->setObjectName(QStringLiteral("Command2_3"));
    close->setAutoDefault(false);
    connect(reset, &QPushButton::clicked, this, [this] { Command2_Click(0); });
    connect(close, &QPushButton::clicked, this, [this] { Command2_Click(3); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(reset);
    buttons->addStretch();
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addSpacing(6);
    layout->addLayout(grid);
    layout->addSpacing(10);
    layout->addLayout(buttons);
}

int KAN_SETFOLDER::Open(QWidget* parent)
{
    KAN_SETFOLDER dialog(parent);
    return dialog.Disp();
}

int KAN_SETFOLDER::Disp()
{
    LoadFolders();
    return kit_.Show();
}

QString KAN_SETFOLDER::GetDefaultFolderName(int row)
{
    // The null entry for row 0 keeps index and row number equal; the range check below keeps it
    // from being dereferenced.
    static const kelst::StoredName* const names[] = {nullptr,
                                                     &kelst::kDefaultDataFolderName,
                                                     &kelst::kDefaultMasterFolderName,
                                                     &kelst::kDefaultSentenceMasterFolderName,
                                                     &kelst::kDefaultCodeFolderName,
                                                     &kelst::kDefaultCaseMasterFolderName};
    if (row < 1 || row >= kRows) return QString();
    return *names[row];
}

void KAN_SETFOLDER::LoadFolders()
{
    ResetToDefaults();
    const QString file = settingsFile();
    for (int row = 0; row < kRows; ++row) {
        const QString value = ZkGlobal::ReadIniString(kFolderSection, QString::fromUtf16(kRowsInfo[row].key), file);
        if (!value.isEmpty()) ImText1_[row]->setText(value);
    }
}

// Changes the boxes alone; the file is written when the dialog closes.
void KAN_SETFOLDER::ResetToDefaults()
{
    const QString root = ZkGlobal::AddTrailingBackslash(app::Folder());
    ImText1_[0]->setText(root);
    // Not left to RootChanged: if the root box already holds this text, setText emits no
    // textChanged, and rows edited by hand would keep their contents.
    for (int row = 1; row < kRows; ++row) ImText1_[row]->setText(root + GetDefaultFolderName(row));
}

void KAN_SETFOLDER::RootChanged(const QString& text)
{
    if (text.isEmpty()) {
        for (int row = 1; row < kRows; ++row) ImText1_[row]->clear();
        return;
    }
    const QString root = ZkGlobal::AddTrailingBackslash(text);
    for (int row = 1; row < kRows; ++row) ImText1_[row]->setText(root + GetDefaultFolderName(row));
}

QString KAN_SETFOLDER::FolderText(int row) const { return row >= 0 && row < kRows ? ImText1_[row]->text() : QString(); }

void KAN_SETFOLDER::SetFolderText(int row, const QString& text)
{
    if (row >= 0 && row < kRows) ImText1_[row]->setText(text);
}

void KAN_SETFOLDER::cmdPath_Click(int row)
{
    if (row < 0 || row >= kRows) return;
    const QString text = ImText1_[row]->text();
    QString start;
    // Browsing starts in the entered folder if it exists, otherwise at that text with the row's
    // default name added. Row 0 has no default name, so its text is used with just the backslash.
    if (!text.isEmpty() && ZkGlobal::FolderExists(text)) start = text;
    else start = ZkGlobal::AddTrailingBackslash(text) + GetDefaultFolderName(row);
    const QString chosen = ZkGlobal::BrowseFolderFrom(this, QString(), start, -1);
    // An empty answer leaves the box as it was. A folder chosen for row 0 rewrites rows 1-5
    // through RootChanged.
    if (!chosen.isEmpty()) ImText1_[row]->setText(chosen);
}

void KAN_SETFOLDER::Command2_Click(int index)
{
    if (index == 0) ResetToDefaults();
    // This is a request only: closeEvent may refuse it, and the dialog then stays open.
    if (index == 3) close();
}

bool KAN_SETFOLDER::ValidateFolders()
{
    for (int row = 0; row < kRows; ++row) {
        if (ImText1_[row]->text().isEmpty()) {
            ui::MsgBox(QString::fromUtf16(kRowsInfo[row].name) + QStringLiteral("が指定されていません。"),
                       ui::vbExclamation);
            ImText1_[row]->setFocus();
            return false;
        }
    }
    // Each pair is compared once, the root included, as text in lower case: D:\Data and d:\data
    // clash. Empty boxes were caught above, so two of them are not reported as duplicates. The
    // focus goes to the later row of the pair.
    for (int j = 0; j < kRows; ++j) {
        for (int k = j + 1; k < kRows; ++k) {
            if (ImText1_[j]->text().toLower() == ImText1_[k]->text().toLower()) {
                ui::MsgBox(ImText1_[j]->text() + QStringLiteral("が重複しています。"), ui::vbExclamation);
                ImText1_[k]->setFocus();
                return false;
            }
        }
    }
    return true;
}

// Does no checking of its own, so ValidateFolders must have passed. The file is written before the
// settings are loaded again and the data folders prepared, as both are to work with the new
// values.
void KAN_SETFOLDER::SaveFolders()
{
    const QString file = settingsFile();
    for (int row = 0; row < kRows; ++row)
        ZkGlobal::WriteIniString(kFolderSection, QString::fromUtf16(kRowsInfo[row].key), file, ImText1_[row]->text());
    DAV_EVI::LoadFolderSettings();
    kelst::PrepareDataFolders();
}

// The base class would hide the dialog without passing through the check in closeEvent.
void KAN_SETFOLDER::reject() { close(); }

void KAN_SETFOLDER::closeEvent(QCloseEvent* event)
{
    // A close event arrives accepted, so returning here lets a dialog that has already ended close
    // without a second save.
    if (kit_.Unloaded()) return;
    if (!ValidateFolders()) {
        event->ignore();
        return;
    }
    // Marked as ended before saving, so a further close event during SaveFolders takes the early
    // return above.
    kit_.Unload();
    SaveFolders();
    event->accept();
}
