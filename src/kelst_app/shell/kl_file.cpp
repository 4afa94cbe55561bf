/*
 * Shows the numbered data files in a grid and opens, copies, deletes and searches them. The grid
 * mirrors the list database in the data folder, where record 0 holds the current data file's
 * number and records from 1 up hold the rows. Constructing the window makes missing folders and a
 * missing list and loads the rows; Disp then activates it once. Opening a row stores its number in
 * the shared runtime state, upgrades its databases and closes the window, after which Form_Unload
 * saves the number and opens kl_main. Commands that change the list through another window reload
 * the rows.
 */
#include "platform/outside_headers.h"

#include "shell/kl_file.h"

#include "data/table_names.h"
#include "maintenance/maintenance_files.h"

#include "common/app_folder.h"
#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/database_scope.h"
#include "common/file_dialogs.h"
#include "common/file_operations.h"
#include "common/form_utilities.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "common/value_conversion.h"
#include "data/database_creators.h"
#include "data/default_prefecture.h"
#include "data/schema_version.h"
#include "data/upgrade.h"
#include "kit/command_bars.h"
#include "kit/kelst_shell_utilities.h"
#include "kit/work_windows.h"
#include "platform/fs/files.h"
#include "platform/fs/path.h"
#include "platform/fs/trash_trial.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"
#include "platform/vb/conversion.h"
#include "shell/KAN_SETFOLDER.h"
#include "shell/MDI.h"
#include "shell/MduFtpVer.h"
#include "shell/kelst_work_files.h"
#include "shell/kl_Ver.h"
#include "shell/kl_main.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

// Holds the one window that Open reuses. The constructor sets it, and Form_Unload or the
// destructor clears it if it still points to that window, so a later Open makes a new one instead
// of using a deleted pointer.
kl_file*& loadedList()
{
    static kl_file* list = nullptr;
    return list;
}

constexpr kelst::StoredName kMainTable = schema::kMainTable;

// Worked out anew at each call, because the folder setting command can change the data folder
// while the window is open.
QString listPath() { return ZkGlobal::AddTrailingBackslash(kelst::State().DataFolder) + kelst::kFileListName; }

QString makerSetting(const QString& key)
{
    return ZkGlobal::ReadIniString(QStringLiteral("Maker"), key, kelst::SystemSettingsFilePath(app::Folder()));
}

// Creates the list when the file is missing and leaves an existing one alone. The data folder must
// exist by then, which is why the constructor makes the folders first. A vb::Error from the
// creation is reported, and the handle is closed afterwards in both cases.
void ensureListDatabase()
{
    if (ZkGlobal::FileExists(listPath())) return;
    jet::DatabasePtr slot;
    try {
        kelst::CreateFileListDatabase(QStringLiteral("kl_file"), listPath(), slot);
        // Made in the current layout: the next start leaves it as it is.
        stamps::StampCurrentLayout(listPath());
    } catch (const vb::Error& e) {
        ZkGlobal::ShowFatalError(e);
    }
    DAV_EVI::CloseDatabase(slot);
}

// Row 0 keeps the number as text with the leading blank of a non-negative number.
QString rowZeroText(int number)
{
    // Number 7 becomes a blank and 7, while -7 stays as it is; kl_file_load trims the text before
    // it reads the number back.
    return number >= 0 ? QStringLiteral(" ") + QString::number(number) : QString::number(number);
}

// The fields of one list record. A default one, with empty texts and year 0, is what
// DeleteDataFile writes to blank a row.
struct ListRow {
    QString era;
    double year = 0;
    QString title;
    QString appraiser;
};

// The list's table on IDX1.
jet::RecordsetPtr listTable(jet::Database& db)
{
    auto rs = db.OpenRecordset(kMainTable, jet::dbOpenTable);
    // Seek works on the recordset's current index, so it has to be chosen before a caller looks up
    // a row number.
    rs->SetIndex(QStringLiteral("IDX1"));
    return rs;
}

void writeListRow(jet::Recordset& rs, int number, const ListRow& row)
{
    // Replaces the record of that number or adds one when there is none, so a row used for the
    // first time and an overwritten one take the same path. Update stores the change.
    rs.SeekOrAddNew({vb::Variant(static_cast<double>(number))});
    rs.SetValue(QStringLiteral("タイトル"), vb::Variant(row.title));
    rs.SetValue(QStringLiteral("和暦"), vb::Variant(row.era));
    rs.SetValue(QStringLiteral("担当不動産鑑定士"), vb::Variant(row.appraiser));
    rs.SetValue(QStringLiteral("年"), vb::Variant(row.year));
    rs.Update();
}

QString folderOf(int number) { return kelst::DataFileFolder(number); }

// Copies the files of the source folder into the target folder, keeping the
// target's other files and sub-folders; the replaced ones go to the trash. False when
// nothing was copied: the target is then as it was.
bool copyFolderFiles(const QString& sourceFolder, const QString& targetFolder)
{
    // Results other than Copied count as failure, and CopyDataFileToRow then leaves the list
    // record as it is.
    return kelst::maintenance::CopyDataFileFolder(sourceFolder, targetFolder) == kelst::maintenance::FolderCopy::Copied;
}

}  // namespace

kl_file::kl_file(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("kl_file"));
    setWindowTitle(QStringLiteral("ファイル選択"));
    // Closing deletes the window, so code that goes on after a call which may close it has to hold
    // a QPointer, as Open, Disp and Form_Activate do.
    setAttribute(Qt::WA_DeleteOnClose);
    loadedList() = this;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QFrame* TopPanel = BuildTopPanel();
    BuildToolbars();
    layout->addWidget(TopPanel);

    BuildTabPanel(layout);
    SetUpList(layout);
    BuildStatusLines(layout);

    // Loading: the folders the list needs, the list itself, the default prefecture.
    kelst::RuntimeState& state = kelst::State();
    // The order matters: the list database lies in the data folder, so the folders come first,
    // then the list file, then its rows. An empty folder setting is skipped.
    for (const QString& folder :
         {state.MasterFolder, state.CodeFolder,
          ZkGlobal::AddTrailingBackslash(app::Folder()) + QStringLiteral("KAKAKU"), state.DataFolder}) {
        if (!folder.isEmpty() && !ZkGlobal::FolderExists(folder)) ZkGlobal::MakeFolder(folder);
    }
    ensureListDatabase();
    kl_file_load();
    kelst::LoadDefaultPrefecture();
    activated_ = false;
    opened_ = false;
    state.CurrentPrefectureCode = 0;
    ShowPrefectureLine();
}

// The title panel; the caller adds it under the command bars.
QFrame* kl_file::BuildTopPanel()
{
    auto* TopPanel = new QFrame(this);
    TopPanel->setObjectName(QStringLiteral("TopPanel"));
    TopPanel->setStyleSheet(QStringLiteral("#TopPanel { background: #1c3f7a; }"));
    auto* topLayout = new QHBoxLayout(TopPanel);
    auto* LabelTitle = new QLabel(QStringLiteral("カルネアン　ファイル選択"), TopPanel);
    LabelTitle->setObjectName(QStringLiteral("LabelTitle"));
    QFont tf = LabelTitle->font();
    tf.setPointSizeF(tf.pointSizeF() * 1.6);
    tf.setBold(true);
    LabelTitle->setFont(tf);
    LabelTitle->setStyleSheet(QStringLiteral("color: white;"));
    topLayout->addWidget(LabelTitle);
    topLayout->addStretch();
    return TopPanel;
}

// The hint, the default prefecture with its button, the message and the ZkMap button.
void kl_file::BuildTabPanel(QVBoxLayout* layout)
{
    auto* SSPanelTab = new QFrame(this);
    SSPanelTab->setObjectName(QStringLiteral("SSPanelTab"));
    auto* tabLayout = new QHBoxLayout(SSPanelTab);
    auto* hint1 = new QLabel(QStringLiteral("※編集する行を"), SSPanelTab);
    auto* DouleClickPanel = new QLabel(QStringLiteral("【ダブルクリック】"), SSPanelTab);
    DouleClickPanel->setObjectName(QStringLiteral("DouleClickPanel"));
    DouleClickPanel->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
    auto* hint2 = new QLabel(QStringLiteral("してください。"), SSPanelTab);
    LabelKen = new QLabel(QStringLiteral("規定県コード："), SSPanelTab);
    LabelKen->setObjectName(QStringLiteral("LabelKen"));
    auto* Command1 = new QPushButton(QStringLiteral("設定"), SSPanelTab);
    Command1->setObjectName(QStringLiteral("Command1_0"));
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(0); });
    auto* SSCommand1 = new QPushButton(QStringLiteral("ＺｋＭａｐ"), SSPanelTab);
    SSCommand1->setObjectName(QStringLiteral("SSCommand1"));
    SSCommand1->setToolTip(QStringLiteral("ＺｋＭａｐのサイトを起動します。"));
    connect(SSCommand1, &QPushButton::clicked, this, [this] { SSCommand1_Click(); });
    // Stays empty until Form_Activate learns that a newer version is available.
    SSPanelMsg = new QLabel(SSPanelTab);
    SSPanelMsg->setObjectName(QStringLiteral("SSPanelMsg"));
    SSPanelMsg->setStyleSheet(QStringLiteral("color: #c00000;"));
    tabLayout->addWidget(hint1);
    tabLayout->addWidget(DouleClickPanel);
    tabLayout->addWidget(hint2);
    tabLayout->addSpacing(24);
    tabLayout->addWidget(LabelKen);
    tabLayout->addWidget(Command1);
    tabLayout->addSpacing(24);
    tabLayout->addWidget(SSPanelMsg, 1);
    tabLayout->addWidget(SSCommand1);
    layout->addWidget(SSPanelTab);
}

// The list of data files.
void kl_file::SetUpList(QVBoxLayout* layout)
{
    vaSpread1 = new grid::SpreadGrid(this);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    vaSpread1->SetMaxCols(kCols);
    vaSpread1->SetMaxRows(kRows);
    static const char16_t* headers[kCols] = {u"基準", u"年", u"タ　イ　ト　ル", u"担当不動産鑑定士"};
    static const double widths[kCols] = {6.37, 4.87, 62.6, 20.0};
    // Grid columns count from 1 and the arrays from 0, hence c - 1; row 0 is the heading row.
    for (int c = 1; c <= kCols; ++c) {
        vaSpread1->SetText(c, 0, vb::Variant(QString::fromUtf16(headers[c - 1])));
        vaSpread1->SetColWidth(c, widths[c - 1]);
    }
    // Display only: nothing typed into the list is kept.
    vaSpread1->SetCol(-1);
    vaSpread1->SetRow(-1);
    vaSpread1->SetLock(true);
    vaSpread1->SetOperationMode(grid::kModeReadOnly);
    connect(vaSpread1, &grid::SpreadGrid::DblClick, this, [this](int, int row) {
        // Row 0 is the heading, so a double click there opens nothing.
        if (row >= 1) OpenDataFile(row);
    });
    connect(vaSpread1, &grid::SpreadGrid::RightClick, this, [this](int clickType, int, int row, int, int) {
        // The row clicked is the copy's target; the source is the active row, which
        // CopyDataFileToRow reads itself. Other click types and the heading row are ignored.
        if (clickType == 1 && row >= 1) CopyDataFileToRow(row);
    });
    layout->addWidget(vaSpread1, 1);
}

// The status bar and the conversion notice.
void kl_file::BuildStatusLines(QVBoxLayout* layout)
{
    auto* SSPanelBottom = new QFrame(this);
    SSPanelBottom->setObjectName(QStringLiteral("SSPanelBottom"));
    SSPanelBottom->setFixedHeight(6);
    layout->addWidget(SSPanelBottom);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    layout->addWidget(StatusBar1);

    // The conversion notice floats over the list while a data file is upgraded.
    SSMsg = new QFrame(this);
    SSMsg->setObjectName(QStringLiteral("SSMsg"));
    SSMsg->setFrameShape(QFrame::Panel);
    SSMsg->setFrameShadow(QFrame::Raised);
    SSMsg->setStyleSheet(QStringLiteral("#SSMsg { background: #fff8dc; border: 2px solid #806000; }"));
    auto* msgLayout = new QVBoxLayout(SSMsg);
    auto* SSPanel1 = new QLabel(QStringLiteral("ただ今、旧バージョンのデータをコンバート中です。"), SSMsg);
    SSPanel1->setObjectName(QStringLiteral("SSPanel1"));
    auto* Label1 = new QLabel(QStringLiteral("しばらくこのままでお待ちください・・・・"), SSMsg);
    Label1->setObjectName(QStringLiteral("Label1"));
    LabelfileName = new QLabel(SSMsg);
    LabelfileName->setObjectName(QStringLiteral("LabelfileName"));
    msgLayout->addWidget(SSPanel1);
    msgLayout->addWidget(Label1);
    msgLayout->addWidget(LabelfileName);
    // The notice is in no layout, so it needs a size of its own here and is placed through
    // SetPanelPosition.
    SSMsg->resize(480, 110);
    SSMsg->hide();
}

kl_file::~kl_file()
{
    // Covers a window destroyed without a close event; unloaded_ keeps the unloading from running
    // twice.
    if (!unloaded_) Form_Unload();
    if (loadedList() == this) loadedList() = nullptr;
}

kl_file* kl_file::Loaded() { return loadedList(); }

// Reuses the loaded window or makes one, hosts it and shows it; a row other than 0 is opened at
// once. Opening a row closes the window, which also deletes it, so the result can be null and a
// caller has to check it.
kl_file* kl_file::Open(int lnRow)
{
    kl_file* list = loadedList();
    if (!list) list = new kl_file;
    app::HostWindow(list);
    QPointer<kl_file> guard(list);
    list->Disp(lnRow);
    return guard.data();
}

void kl_file::BuildToolbars()
{
    // The identifiers tie the commands together: Tool finds an action by its identifier, and the
    // same identifier reaches HandleToolbarCommand. A new command needs an entry here and a branch
    // there.
    QToolBar* tools = kelst::AddCommandBars(
        this,
        {{u"ファイル(&F)", kelst::SetApart({{u"バックアップ", u"ID_ﾊﾞｯｸｱｯﾌﾟ"},
                                            {u"復元", u"ID_復元"},
                                            {u"旧システム移行ツール", u"ID_旧システム移行ツール"},
                                            {u"ﾌｧｲﾙの修復と最適化", u"ID_ﾌｧｲﾙの修復と最適化"},
                                            {u"ﾃﾞｰﾀﾌｫﾙﾀﾞ設定", u"ID_ﾌｫﾙﾀﾞ設定"},
                                            {u"再構築", u"ID_再構築"},
                                            {u"画面の位置をリセット", u"ID_画面の位置をリセット"},
                                            {u"データベース(*.MDB)の再作成", u"ID_FILEREMAKE"},
                                            {u"終了", u"ID_終了"}})},
         {u"編集(&E)",
          kelst::SetApart({{u"開く", u"ID_開く"}, {u"ﾃﾞｰﾀ複写", u"ID_ﾃﾞｰﾀ複写"}, {u"ﾃﾞｰﾀ削除", u"ID_ﾃﾞｰﾀ削除"}})},
         {u"メンテナンス(&M)", kelst::SetApart({{u"マスタ", u"ID_マスタ"}, {u"コード", u"ID_コード"}})},
         {u"その他ｱｯﾌﾟﾛｰﾄﾞ", kelst::SetApart({{u"相続ﾃﾞｰﾀ作成", u"ID_相続ﾃﾞｰﾀ作成"}})},
         {u"ヘルプ(&H)", kelst::SetApart({{u"マニュアル(&M)", u"ID_マニュアル"},
                                          {u"バージョン情報", u"ID_ﾊﾞｰｼﾞｮﾝ情報"},
                                          {u"お問い合わせ", u"ID_お問い合わせ"}})}},
        {{u"終了", u"ID_終了"},
         {u"開く", u"ID_開く"},
         {u"タイトル検索(&F)", u"ID_検索"},
         {u"ﾃﾞｰﾀ複写", u"ID_ﾃﾞｰﾀ複写"},
         {u"ﾃﾞｰﾀ削除", u"ID_ﾃﾞｰﾀ削除"},
         {u"バックアップ", u"ID_ﾊﾞｯｸｱｯﾌﾟ"},
         {u"復元", u"ID_復元"},
         {u"コード", u"ID_コード"},
         {u"マスタ", u"ID_マスタ"},
         {u"バージョン情報", u"ID_ﾊﾞｰｼﾞｮﾝ情報"},
         {u"お問い合わせ", u"ID_お問い合わせ"}},
        [this](const QString& toolId) { HandleToolbarCommand(toolId); });
    tools->setObjectName(QStringLiteral("ToolBar1"));
    // The command bars must have been added by now. The search stays with direct children, so a
    // menu bar inside a child widget is not taken by mistake.
    auto* bar = findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    bar->setObjectName(QStringLiteral("SSActiveToolBars1"));
    bar->setNativeMenuBar(false);

    // A command that opens another window is offered only when that window is part
    // of the program.
    static const std::pair<const char16_t*, const char16_t*> windows[] = {
        {u"ID_ﾊﾞｯｸｱｯﾌﾟ", u"KAN_BAKREST"},
        {u"ID_復元", u"KAN_BAKREST"},
        {u"ID_旧システム移行ツール", u"KAN_BAKREST"},
        {u"ID_FILEREMAKE", u"frmDlgFileRemake"},
        {u"ID_ﾃﾞｰﾀ複写", u"KAN_COPY"},
        {u"ID_マスタ", u"kl_mst1"},
        {u"ID_コード", u"kl_code1"},
        {u"ID_相続ﾃﾞｰﾀ作成", u"FrmMapExp"},
    };
    // The result of Tool is used directly, so an identifier in the table above must also be in the
    // command bars. A command whose window is not available stays visible but is disabled.
    for (const auto& [id, window] : windows)
        Tool(QString::fromUtf16(id))->setEnabled(app::IsWorkWindowAvailable(QString::fromUtf16(window)));
}

QAction* kl_file::Tool(const QString& toolId) const { return findChild<QAction*>(toolId); }

// The form of the line used while the window is built: code 5 shows as 5, a colon and the name.
// Disp_SET writes the same label in another form. Code 0 means that no default prefecture is set.
void kl_file::ShowPrefectureLine()
{
    const kelst::RuntimeState& state = kelst::State();
    if (state.DefaultPrefectureCode == 0) LabelKen->setText(QStringLiteral("規定県コード：未設定"));
    else
        LabelKen->setText(QStringLiteral("規定県コード：") + QString::number(state.DefaultPrefectureCode) + u':' +
                          state.DefaultPrefectureName);
}

// The form used after the default prefecture may have changed: the code is padded with zeros to
// two digits, so 5 shows as [05] followed by the name.
void kl_file::Disp_SET()
{
    const kelst::RuntimeState& state = kelst::State();
    if (state.DefaultPrefectureCode == 0) LabelKen->setText(QStringLiteral("規定県コード：未設定"));
    else
        LabelKen->setText(QStringLiteral("規定県コード：[") +
                          QStringLiteral("%1").arg(state.DefaultPrefectureCode, 2, 10, QChar(u'0')) + u']' +
                          state.DefaultPrefectureName);
}

void kl_file::Disp(int lnRow)
{
    // Activation can run dialogs and opening a row closes the window, so self is tested before
    // each later step.
    QPointer<kl_file> self(this);
    show();
    if (self && !activated_) Form_Activate();
    if (self && lnRow != 0) OpenDataFile(lnRow);
}

void kl_file::ShowRow(int row, const QString& era, const QString& year, const QString& title, const QString& appraiser)
{
    vaSpread1->SetRowTexts(row, {era, year, title, appraiser});
}

// Fills the grid from the open list but does not clear it; callers clear first, so that rows
// without a record end up blank. The last record in index order gives the upper bound, and gaps
// are skipped: with records 0, 1 and 3 the bound is 3 and row 2 stays blank.
void kl_file::ShowStoredRows(jet::Recordset& rs)
{
    double bound = 0;
    // An empty table is at both ends at once, and there would be no last record to move to; the
    // bound then stays 0 and the loop does not run.
    if (!(rs.IsEOF() && rs.IsBOF())) {
        rs.MoveLast();
        bound = DAV_EVI::NullToNumber(rs.Value(QStringLiteral("行番号"))).numberValue();
    }
    vaSpread1->SetReDraw(false);
    // Drawn again however the reading ends.
    struct RedrawOn {
        grid::SpreadGrid* grid;
        ~RedrawOn() { grid->SetReDraw(true); }
    } redraw{vaSpread1};
    for (int i = 1; i <= bound && i <= kRows; ++i) {
        rs.Seek(QStringLiteral("="), {vb::Variant(static_cast<double>(i))});
        if (rs.NoMatch()) continue;
        // Year 0 stands for no year, as in a record blanked by DeleteDataFile, and is shown as an
        // empty cell.
        const double year = DAV_EVI::NullToNumber(rs.Value(QStringLiteral("年"))).numberValue();
        ShowRow(i, DAV_EVI::NullToEmpty(rs.Value(QStringLiteral("和暦"))).toText(),
                year != 0 ? vb::CStr(vb::Variant(year)) : QString(),
                DAV_EVI::NullToEmpty(rs.Value(QStringLiteral("タイトル"))).toText(),
                DAV_EVI::NullToEmpty(rs.Value(QStringLiteral("担当不動産鑑定士"))).toText());
    }
}

void kl_file::ClearRows()
{
    // Block mode makes the action cover the rectangle from cell 1, 1 to the last cell; it is
    // switched off again so that later work on single cells is not affected.
    vaSpread1->SetBlockMode(true);
    vaSpread1->SetCol(1);
    vaSpread1->SetRow(1);
    vaSpread1->SetCol2(vaSpread1->MaxCols());
    vaSpread1->SetRow2(vaSpread1->MaxRows());
    vaSpread1->Action(grid::kActionClearText);
    vaSpread1->SetBlockMode(false);
}

// Clears after the list has opened, so one that cannot be opened leaves the old rows on show.
// Unlike kl_file_load it does not touch the current data file number, which suits commands that
// change rows while the window stays.
void kl_file::ReloadRows()
{
    if (!ZkGlobal::FileExists(listPath())) return;
    DAV_EVI::WithDatabase(listPath(), [&](jet::Database& db) {
        auto rs = listTable(db);
        ClearRows();
        ShowStoredRows(*rs);
    });
}

// Clears the grid, then reads the rows and, from record 0, the number of the current data file.
// listOpened_ keeps whether the list could be opened, and kl_file_save writes nothing without it.
void kl_file::kl_file_load()
{
    ClearRows();

    kelst::RuntimeState& state = kelst::State();
    listOpened_ = DAV_EVI::WithDatabase(listPath(), [&](jet::Database& db) {
        auto rs = listTable(db);
        ShowStoredRows(*rs);
        rs->Seek(QStringLiteral("="), {vb::Variant(0.0)});
        if (rs->NoMatch()) {
            // A list without record 0 starts at data file 1.
            state.CurrentDataFileNumber = 1;
        } else {
            const QString text = vb::Trim(DAV_EVI::NullToEmpty(rs->Value(QStringLiteral("タイトル"))).toText());
            double number = 0;
            try {
                number = vb::Val(text);
            } catch (...) {
                // A text whose reading throws counts as 0, which Form_Activate later turns into a
                // row of the grid.
                number = 0;
            }
            // The clamp comes before the cast because converting a double outside the range of int
            // is undefined. Halves round to the even number by default: 2.5 gives 2 and 3.5 gives
            // 4.
            state.CurrentDataFileNumber = static_cast<int>(std::nearbyint(std::clamp(number, -1e9, 1e9)));
        }
    });
}

void kl_file::kl_file_save()
{
    // A list that did not open was reported (and, for an earlier edition's, its
    // conversion offered) when it was loaded: not again while the window goes. The
    // data file last opened is the program's own note, not the user's change: where
    // the list cannot be written (its folder takes no writing, the list read-only; the
    // user was told the data opens read-only) it is not noted, and nothing is said.
    if (!listOpened_) return;
    if (jet::FolderRefusesWriting(listPath()) || !QFileInfo(fs::resolve(listPath())).isWritable()) return;
    DAV_EVI::WithDatabase(listPath(), [](jet::Database& db) {
        auto rs = listTable(db);
        // Record 0 is not a row of the list; ShowStoredRows starts at 1 and so passes over it.
        rs->SeekOrAddNew({vb::Variant(0.0)});
        rs->SetValue(QStringLiteral("タイトル"), vb::Variant(rowZeroText(kelst::State().CurrentDataFileNumber)));
        rs->Update();
    });
}

// Runs before the upgrade in OpenDataFile, so that a row opened for the first time has its folder
// by then. Folders that exist are left as they are.
void kl_file::MAKE_DIR(int dataFileNumber)
{
    const QString data = kelst::State().DataFolder;
    if (!ZkGlobal::FolderExists(data)) ZkGlobal::CreateFolderTree(data);
    const QString folder = folderOf(dataFileNumber);
    if (!ZkGlobal::FolderExists(folder)) ZkGlobal::MakeFolder(folder);
}

void kl_file::Form_Activate()
{
    if (activated_) return;
    // Set before the dialogs below, so that another activation arriving while one of them is open
    // does not start this over.
    activated_ = true;
    QPointer<kl_file> self(this);
    SET_Check();
    if (!self) return;

    int row = kelst::State().CurrentDataFileNumber;
    // Without a current number the count of data rows is taken: 12 gives row 12, and an empty list
    // gives row 1. A number outside the grid falls back to row 1 as well.
    if (row == 0) row = std::max(1, vaSpread1->DataRowCnt());
    if (row < 1 || row > kRows) row = 1;
    vaSpread1->SetCol(1);
    vaSpread1->SetRow(row);
    vaSpread1->Action(grid::kActionActiveCell);
    ZkGlobal::FocusFormControl(this, vaSpread1);

    SSPanelMsg->clear();
    const QString edition = MduFtpVer::EditionIdentifier();
    // M0 is the general notice. With default prefecture 13 the second key is M13, and its text is
    // preferred below unless it is empty.
    const QString general = MduFtpVer::ReadVersionIniString(edition, QStringLiteral("M0"));
    const QString local = MduFtpVer::ReadVersionIniString(
        edition, QStringLiteral("M") + QString::number(kelst::State().DefaultPrefectureCode));
    // The answer may come when the window has gone, and the pointer is then null. Both texts are
    // captured by value because this method's locals will have ended. Results other than -1 show
    // nothing.
    QPointer<QLabel> line(SSPanelMsg);
    MduFtpVer::IsNewerVersionAvailable(edition, 1, this, [line, general, local](int newer) {
        if (line && newer == -1) line->setText(local.isEmpty() ? general : local);
    });
}

void kl_file::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    ArrangeControls();
}

void kl_file::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ArrangeControls();
}

void kl_file::ArrangeControls()
{
    // The notice overlaps widgets that belong to the layout, so it is raised again on showing and
    // resizing to stay in front; a hidden one is left alone.
    if (SSMsg && SSMsg->isVisible()) SSMsg->raise();
}

// The way from the list into a data file: store the number, make the folder, upgrade the
// databases, close the window. The stored number is also what kl_file_save writes to record 0.
// opened_ has to be set before Unload, because Form_Unload reads it to decide whether kl_main
// follows.
void kl_file::OpenDataFile(int row)
{
    if (row < 1) {
        QApplication::beep();
        return;
    }
    kelst::State().CurrentDataFileNumber = row;
    MAKE_DIR(row);
    try {
        kelst::UpgradeFileFolderDatabases(this, row);
    } catch (const vb::Error& e) {
        // The notice may still be showing when the upgrade throws, so it is hidden before the
        // message appears.
        SetPanelVisible(false);
        ZkGlobal::ShowFatalError(e);
    }
    opened_ = true;
    Unload();
}

// Copies the active row's data file over targetRow once the user agrees. The files go first and
// the list record follows only if they were copied, so a failed copy leaves the list as it was.
// The target row is green while the question is open and is painted white again on both ways out.
void kl_file::CopyDataFileToRow(int targetRow)
{
    const int lastCol = vaSpread1->MaxCols();
    auto paint = [&](std::uint32_t back) {
        vaSpread1->SetBlockMode(true);
        vaSpread1->SetCol(1);
        vaSpread1->SetCol2(lastCol);
        vaSpread1->SetRow(targetRow);
        vaSpread1->SetRow2(targetRow);
        vaSpread1->SetForeColor(0x000000);
        vaSpread1->SetBackColor(back);
        vaSpread1->SetBlockMode(false);
    };
    paint(0x00FF00);
    const int source = vaSpread1->ActiveRow();
    // A row cannot be copied onto itself; a beep answers instead of the question.
    if (source == targetRow) {
        QApplication::beep();
        paint(0xFFFFFF);
        return;
    }
    const QString question = vb::Format(vb::Variant(static_cast<std::int32_t>(source)), u"###") +
                             QStringLiteral("行目のデーターを") +
                             vb::Format(vb::Variant(static_cast<std::int32_t>(targetRow)), u"###") +
                             QStringLiteral("行目にデーターを複写しても良いですか？");
    if (ui::MsgBox(question, ui::vbQuestion | ui::vbOKCancel) == ui::vbOK) {
        kelst::State().CurrentDataFileNumber = targetRow;
        const QString targetFolder = folderOf(targetRow);
        bool copied = false;
        // A row not used before may have no folder yet. If it cannot be made, copied stays false
        // and the failure message follows.
        if (!ZkGlobal::FolderExists(targetFolder)) ZkGlobal::CreateFolderTree(targetFolder);
        if (ZkGlobal::FolderExists(targetFolder)) copied = copyFolderFiles(folderOf(source), targetFolder);
        if (!copied) {
            ui::MsgBox(QStringLiteral("複写できませんでした。複写先のデーターは変更していません。"), ui::vbExclamation);
        } else {
            ListRow row;
            DAV_EVI::WithDatabase(listPath(), [&](jet::Database& db) {
                auto rs = listTable(db);
                rs->Seek(QStringLiteral("="), {vb::Variant(static_cast<double>(source))});
                // A source without a list record leaves the fields at their defaults, and the
                // target's record is then written with empty texts and year 0.
                if (!rs->NoMatch()) {
                    row.title = DAV_EVI::NullToEmpty(rs->Value(QStringLiteral("タイトル"))).toText();
                    row.era = DAV_EVI::NullToEmpty(rs->Value(QStringLiteral("和暦"))).toText();
                    row.appraiser = DAV_EVI::NullToEmpty(rs->Value(QStringLiteral("担当不動産鑑定士"))).toText();
                    row.year = DAV_EVI::NullToNumber(rs->Value(QStringLiteral("年"))).numberValue();
                }
                writeListRow(*rs, targetRow, row);
            });
            ShowRow(targetRow, row.era, vb::CStr(vb::Variant(row.year)), row.title, row.appraiser);
            ui::MsgBox(QStringLiteral("複写が完了しました！"), ui::vbInformation);
        }
    }
    paint(0xFFFFFF);
}

void kl_file::Unload()
{
    // Marks the close as the program's own, so closeEvent does not ask whether to end the program.
    byCode_ = true;
    close();
}

void kl_file::closeEvent(QCloseEvent* event)
{
    // An event is spontaneous when the window system sent it, as for the window's close button,
    // and only then is the user asked. Ignoring the event keeps the window open and Form_Unload
    // does not run.
    if (!byCode_ && event->spontaneous()) {
        if (ui::MsgBox(QStringLiteral("カルネアンを終了しても良いですか？"), ui::vbQuestion | ui::vbYesNo) !=
            ui::vbYes) {
            event->ignore();
            return;
        }
    }
    event->accept();
    Form_Unload();
}

// Reached from closeEvent or, failing that, from the destructor; unloaded_ lets it run once. The
// registered pointer is cleared before kl_main opens, so Loaded and Open no longer find a window
// that is going. The number is saved whether or not a data file was opened.
void kl_file::Form_Unload()
{
    if (unloaded_) return;
    unloaded_ = true;
    if (loadedList() == this) loadedList() = nullptr;
    kl_file_save();
    if (opened_) kl_main::Open();
}

// ---- the progress panel of the upgrade ----

int kl_file::Width() const { return width(); }
int kl_file::Height() const { return height(); }
int kl_file::PanelWidth() const { return SSMsg->width(); }
int kl_file::PanelHeight() const { return SSMsg->height(); }
// Negative positions are raised to 0. Centring the 480 wide notice in a window 400 wide would give
// -40 and cut off its left edge.
void kl_file::SetPanelPosition(int left, int top) { SSMsg->move(std::max(0, left), std::max(0, top)); }
void kl_file::SetFileNameLabel(const QString& fileName) { LabelfileName->setText(fileName); }
void kl_file::SetPanelVisible(bool visible)
{
    SSMsg->setVisible(visible);
    if (visible) SSMsg->raise();
}
// QWidget::repaint draws at once instead of waiting for the event loop, so the notice and file
// name can appear while a long conversion keeps that loop from running.
void kl_file::Repaint() { repaint(); }

// ---- tools ----

void kl_file::HandleToolbarCommand(const QString& toolId)
{
    // Commands are matched by the identifiers given in BuildToolbars, and one without a branch
    // here does nothing. The active row is read before another window opens, so the command works
    // on the row that was active when it was chosen.
    const int active = vaSpread1->ActiveRow();
    if (toolId == QStringLiteral("ID_終了")) {
        if (MDI* frame = MDI::instance()) frame->close();
    } else if (toolId == QStringLiteral("ID_開く")) {
        OpenDataFile(active);
    } else if (toolId == QStringLiteral("ID_ﾃﾞｰﾀ複写")) {
        app::OpenWorkWindow(QStringLiteral("KAN_COPY"), QStringLiteral("メモ価格"), active, 0);
        // The copy wrote the destination's row into the list database.
        ReloadRows();
    } else if (toolId == QStringLiteral("ID_ﾃﾞｰﾀ削除")) {
        DeleteDataFile(active);
    } else if (toolId == QStringLiteral("ID_ﾊﾞｯｸｱｯﾌﾟ")) {
        app::OpenWorkWindow(QStringLiteral("KAN_BAKREST"), QStringLiteral("バックアップ"), QStringLiteral("KL_FILE"),
                            active);
        // The other window may have written the list database, so the grid is brought back in line
        // with it once the call returns.
        ReloadRows();
    } else if (toolId == QStringLiteral("ID_復元")) {
        app::OpenWorkWindow(QStringLiteral("KAN_BAKREST"), QStringLiteral("復 元"), QStringLiteral("KL_FILE"), active);
        ReloadRows();
    } else if (toolId == QStringLiteral("ID_旧システム移行ツール")) {
        app::OpenWorkWindow(QStringLiteral("KAN_BAKREST"), QStringLiteral("移行ツール"), QStringLiteral("KL_FILE"),
                            active);
        ReloadRows();
    } else if (toolId == QStringLiteral("ID_ﾌｧｲﾙの修復と最適化")) {
        RepairDatabaseFile();
    } else if (toolId == QStringLiteral("ID_ﾌｫﾙﾀﾞ設定")) {
        KAN_SETFOLDER::Open(this);
        // The data folder may be a different one now, so the constructor's steps run again in the
        // same order: the list file, its rows with the current number, then the default prefecture
        // and its line.
        ensureListDatabase();
        kl_file_load();
        kelst::LoadDefaultPrefecture();
        Disp_SET();
    } else if (toolId == QStringLiteral("ID_再構築")) {
        ZpfReMake_KL_FILE();
    } else if (toolId == QStringLiteral("ID_画面の位置をリセット")) {
        ResetWindowPositions();
    } else if (toolId == QStringLiteral("ID_FILEREMAKE")) {
        app::OpenWorkWindow(QStringLiteral("frmDlgFileRemake"));
    } else if (toolId == QStringLiteral("ID_マスタ")) {
        app::OpenWorkWindow(QStringLiteral("kl_mst1"), 1);
    } else if (toolId == QStringLiteral("ID_コード")) {
        app::OpenWorkWindow(QStringLiteral("kl_code1"));
    } else if (toolId == QStringLiteral("ID_相続ﾃﾞｰﾀ作成")) {
        app::OpenWorkWindow(QStringLiteral("FrmMapExp"));
    } else if (toolId == QStringLiteral("ID_検索")) {
        ShowFindDialog();
    } else if (toolId == QStringLiteral("ID_マニュアル")) {
        const QString url = makerSetting(QStringLiteral("ManualUrl"));
        if (!url.isEmpty()) kelst::OpenDocument(url);
    } else if (toolId == QStringLiteral("ID_ﾊﾞｰｼﾞｮﾝ情報")) {
        kl_Ver::Open(this);
    } else if (toolId == QStringLiteral("ID_お問い合わせ")) {
        const QString url = makerSetting(QStringLiteral("InquiryUrl"));
        // The version is appended with an ampersand, as in &Ver=2.5.1, so the InquiryUrl setting
        // has to contain a query part already.
        if (!url.isEmpty()) kelst::OpenDocument(url + QStringLiteral("&Ver=") + kl_Ver::VersionText());
    }
}

// Removes the data file's folder first and blanks its list record last, so a folder that stays
// behind keeps its title in the list. A row without a folder goes straight to the blanking.
void kl_file::DeleteDataFile(int row)
{
    const QString question = vb::Format(vb::Variant(static_cast<std::int32_t>(row)), u"###") +
                             QStringLiteral("行目のデーターを全て削除しても良いですか？");
    if (ui::MsgBox(question, ui::vbQuestion | ui::vbOKCancel) != ui::vbOK) return;
    const QString folder = folderOf(row);
    if (ZkGlobal::FolderExists(folder)) {
        // A folder with something in it that can go nowhere is said before anything
        // moves, naming it and why: no question of deleting it for good.
        if (const QString stuck = fs::whyStuck(folder); !stuck.isEmpty()) {
            ui::MsgBox(QStringLiteral("データーフォルダを削除できませんでした。") + QStringLiteral("\r\n") + stuck,
                       ui::vbExclamation);
            return;
        }
        // Where no trash can take the data file, or the trash fails to, it is gone for
        // good only when the user agrees.
        if (!kelst::maintenance::MayDeleteWithoutTrash(folder)) return;
        // Agreed hands on the consent obtained by the check just above, so that check has to come
        // first.
        const bool gone = kelst::maintenance::TrashEntry(folder, kelst::maintenance::WithoutTrash::Agreed);
        // The row is emptied only when the data file's folder is really gone.
        if (!gone || ZkGlobal::FolderExists(folder)) {
            ui::MsgBox(QStringLiteral("データーフォルダを削除できませんでした。") + QStringLiteral("\r\n") +
                           fs::toNative(folder),
                       ui::vbExclamation);
            return;
        }
    }
    // The record is kept with empty texts and year 0 instead of being removed; ShowStoredRows then
    // shows the row as blank.
    DAV_EVI::WithDatabase(listPath(), [row](jet::Database& db) { writeListRow(*listTable(db), row, ListRow{}); });
    if (row >= 1 && row <= kRows) ShowRow(row, QString(), QString(), QString(), QString());
}

void kl_file::RepairDatabaseFile()
{
    // The dialog starts in the data folder the first time and later in the folder of the last file
    // chosen, for as long as this window lives.
    if (repairFolder_.isEmpty()) repairFolder_ = kelst::State().DataFolder;
    QString title = QStringLiteral("ファイルを指定してください。");
    const QString chosen =
        DAV_EVI::ShowOpenFileDialog(this, QStringLiteral("Accessファイル (*.mdb)|*.mdb"), repairFolder_, title);
    if (chosen.isEmpty()) return;
    repairFolder_ = DAV_EVI::GetFolderPart(chosen);
    QString why;
    // The return value -1 means success; after a failure, why carries the reason into the message.
    if (DAV_EVI::CompactDatabaseFile(chosen, &why) == -1)
        ui::MsgBox(QStringLiteral("修復と最適化を完了しました。"), ui::vbInformation);
    else
        ui::MsgBox(QStringLiteral("修復と最適化ができませんでした。ファイルは変更していません。\r\n") +
                       QDir::toNativeSeparators(fs::resolve(chosen)) + QStringLiteral("\r\n") + why,
                   ui::vbExclamation);
}

// Makes the list anew from the title records of the data files. A number gets a list record when
// its title file opens and holds record 1: with such files for 1 and 3 the new list has records 1
// and 3, and row 2 shows blank. The order is build, fill, replace, stamp and reload.
void kl_file::ZpfReMake_KL_FILE()
{
    if (ui::MsgBox(QStringLiteral("ファイル選択のタイトルを再構築します。\r\nよろしいですか？"),
                   ui::vbQuestion | ui::vbYesNo | ui::vbDefaultButton2) != ui::vbYes)
        return;

    // The new list is built beside the old one under a hidden temporary name, written
    // down before the file is made, and takes its place only when done: a cut leaves
    // nothing the next start cannot find, and a file of the user's that looks like
    // it is never touched.
    const QString finalPath = listPath();
    const QString building = fs::nameTemporaryFor(fs::resolve(finalPath));
    bool built = false;
    // An empty name means that no temporary file could be arranged; built stays false, and the
    // rebuild ends with the failure message.
    if (!building.isEmpty()) {
        jet::DatabasePtr created;
        try {
            kelst::CreateFileListDatabase(QStringLiteral("kl_file"), building, created);
            built = true;
        } catch (const vb::Error& e) {
            ZkGlobal::ShowFatalError(e);
        }
        // The creator's handle is closed before the same file is opened again below to be filled.
        DAV_EVI::CloseDatabase(created);
    }
    built =
        built && DAV_EVI::WithDatabase(building, [&](jet::Database& db) {
            // The records are written as one transaction, committed after the last number; the
            // recordset is released just before the commit.
            dbscope::Transaction transaction(db);
            auto rs = listTable(db);
            for (int i = 1; i <= kRows; ++i) {
                const QString header = kelst::TitleFilePath(folderOf(i));
                if (ZkGlobal::FileExists(header)) {
                    // A title file that does not open is reported and left out; one that
                    // opens but cannot be read ends the rebuild.
                    jet::DatabasePtr title;
                    DAV_EVI::OpenDatabase(title, header);
                    if (title) {
                        auto main = title->OpenRecordset(kMainTable, jet::dbOpenTable);
                        main->SetIndex(QStringLiteral("IDX1"));
                        main->Seek(QStringLiteral("="), {vb::Variant(1.0)});
                        if (!main->NoMatch()) {
                            auto text = [&](const char16_t* field) {
                                return vb::RTrim(DAV_EVI::NullToEmpty(main->Value(QString::fromUtf16(field))).toText());
                            };
                            rs->AddNew();
                            rs->SetValue(QStringLiteral("行番号"), vb::Variant(static_cast<double>(i)));
                            rs->SetValue(QStringLiteral("タイトル"), vb::Variant(text(u"タイトル")));
                            rs->SetValue(QStringLiteral("和暦"), vb::Variant(text(u"価格時点")));
                            rs->SetValue(
                                QStringLiteral("年"),
                                vb::Variant(
                                    DAV_EVI::NullToNumber(main->Value(QStringLiteral("価格年"))).numberValue()));
                            rs->SetValue(QStringLiteral("担当不動産鑑定士"), vb::Variant(text(u"担当不動産鑑定士")));
                            rs->Update();
                        }
                        // The recordset belongs to the title database, so it is let go before that
                        // database is closed.
                        main.reset();
                        DAV_EVI::CloseDatabase(title);
                    }
                }
                // Runs for each number from 1 to kRows, whether or not a title file was found
                // there.
                kelst::DeleteWorkFiles(folderOf(i), -1);
            }
            rs.reset();
            transaction.Commit();
        });
    if (built) {
        // The new list takes the old one's name in one step, a copy of the old one
        // in the trash first: a cut or a failed rename leaves the old list in place.
        // Where no trash can take the copy the old list goes without a question: it is
        // the program's own list, and what it showed is made again here from the title
        // records, which stay as they are.
        built = fs::replaceFile(fs::resolve(building), fs::resolve(finalPath), fs::replacedOldFor(finalPath));
        if (built) stamps::StampCurrentLayout(finalPath);
    }
    if (!built) {
        // A temporary file that did not take the list's place is removed here, so a failed rebuild
        // does not leave it lying beside the old list.
        if (!building.isEmpty()) jet::RemoveDatabaseFile(building);
        ui::MsgBox(QStringLiteral("ファイル選択のタイトルを再構築できませんでした。"), ui::vbExclamation);
        return;
    }
    vaSpread1->SetBlockMode(true);
    vaSpread1->SetCol(1);
    vaSpread1->SetRow(1);
    vaSpread1->SetCol2(vaSpread1->MaxCols());
    vaSpread1->SetRow2(vaSpread1->MaxRows());
    vaSpread1->Action(grid::kActionClear);
    vaSpread1->SetBlockMode(false);
    // Fills the cleared grid from the new list and sets the current data file number again, from
    // record 0 or to 1 when there is none.
    kl_file_load();
    ui::MsgBox(QStringLiteral("処理は終了しました。"), ui::vbOKOnly);
}

// Asks for the default prefecture when none is set. The result is 1 when the user agreed to open
// the settings and 0 otherwise; it does not tell whether a prefecture was then chosen.
int kl_file::SET_Check()
{
    int result = 0;
    kelst::LoadDefaultPrefecture();
    if (kelst::State().DefaultPrefectureCode == 0) {
        if (ui::MsgBox(
                QStringLiteral("【規定県コード】が未設定です。\r\n\r\nこのまま『規定情報設定』を行いますか？\r\n"),
                ui::vbQuestion | ui::vbYesNo) == ui::vbYes) {
            result = 1;
            Command1_Click(0);
        }
    }
    return result;
}

// Index 0 opens the settings window. With another value the method just reads the default
// prefecture again and rewrites its line.
void kl_file::Command1_Click(int index)
{
    if (index == 0) app::OpenWorkWindow(QStringLiteral("SET_001"));
    kelst::LoadDefaultPrefecture();
    Disp_SET();
}

void kl_file::SSCommand1_Click()
{
    const QString url = makerSetting(QStringLiteral("MapLoginUrl"));
    if (url.isEmpty()) {
        ui::MsgBox(QStringLiteral("ＺｋＭａｐのアドレスが設定されていません。"), ui::vbExclamation | ui::vbOKOnly);
        return;
    }
    kelst::OpenDocument(url);
}

int kl_file::fMapUrlDisp(const QString& cUrl)
{
    kelst::OpenDocument(cUrl);
    return 0;
}

void kl_file::ResetWindowPositions()
{
    // The second button, Cancel, is the default, so pressing Enter alone resets nothing.
    if (ui::MsgBox(QStringLiteral("画面の位置をリセットします。よろしいですか？"),
                   ui::vbQuestion | ui::vbOKCancel | ui::vbDefaultButton2) != ui::vbOK)
        return;
    const QString file = kelst::WindowPositionsFilePath(app::Folder());
    if (ZkGlobal::FileExists(file)) ZkGlobal::DeleteFiles(file);
    if (MDI* frame = MDI::instance()) {
        // The frame is moved before it is maximised, so the place it goes back to when restored is
        // the top left corner.
        frame->move(0, 0);
        frame->showMaximized();
    }
}

void kl_file::ShowFindDialog() { FrmFind::Open(this, kelst::State().DataFolder, QStringLiteral("タイトル検索"), this); }

void kl_file::DispHighlightBar() {}

// Takes the direction, area, match kind and text from the search dialog and leaves the work on the
// grid to SearchFrom.
void kl_file::SearchValue(FrmFind& obFrm)
{
    SearchFrom(obFrm.SearchDirect(), obFrm.SearchArea(), obFrm.MatchJyoken(), obFrm.SearchString());
}

// Walks from the title cell of the active row, wrapping at both ends, and makes the first hit the
// active cell. Direction 1 goes down and other values go up; area 1 takes in the cells of all
// columns, while other values stay in the title column. The start cell is not compared, so
// repeating a search from a hit in the title column moves on to the next one, and coming back to
// the start means nothing was found.
bool kl_file::SearchFrom(int direction, int area, int match, const QString& text)
{
    constexpr int kTitleCol = 3;
    const int lastRow = vaSpread1->MaxRows();
    const int lastCol = vaSpread1->MaxCols();
    // The loop ends when it comes back to this row, so it has to be one the walk can reach: an
    // active row of 0 becomes 1.
    const int startRow = std::clamp(vaSpread1->ActiveRow(), 1, lastRow);
    int col = kTitleCol;
    int row = startRow;
    const bool down = direction == 1;
    for (;;) {
        if (area != 1) {
            // With 50 rows, going down from 50 gives 51 and wraps to 1; going up from 1 gives 0
            // and wraps to 50.
            row += down ? 1 : -1;
            if (row < 1) row = lastRow;
            if (row > lastRow) row = 1;
        } else if (down) {
            // With four columns, going down from column 3 of row 5 visits column 4 and then column
            // 1 of row 6; going up takes the same path backwards.
            if (++col > lastCol) {
                col = 1;
                if (++row > lastRow) row = 1;
            }
        } else {
            if (--col < 1) {
                col = lastCol;
                if (--row < 1) row = lastRow;
            }
        }
        if (col == kTitleCol && row == startRow) {
            ui::MsgBox(QStringLiteral("検索文字列は見付かりませんでした。"), ui::vbExclamation);
            return false;
        }
        vb::Variant value;
        vaSpread1->GetText(col, row, value);
        const QString cell = value.isEmpty() || value.isNull() ? QString() : value.toText();
        // Match 1 compares the whole cell and 0 looks for a part of it, both minding case; another
        // value finds nothing. The search for a part leaves blank cells out, since an empty search
        // text would otherwise be found in them.
        const bool hit =
            (match == 1 && cell == text) || (match == 0 && !cell.isEmpty() && cell.contains(text, Qt::CaseSensitive));
        if (hit) {
            vaSpread1->SetCol(col);
            vaSpread1->SetRow(row);
            vaSpread1->Action(grid::kActionActiveCell);
            return true;
        }
    }
}
