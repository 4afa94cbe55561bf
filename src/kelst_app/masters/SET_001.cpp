/*
 * Lets the user choose the default prefecture code and stores it in the settings database. Disp
 * fills the list from the code master and then loads the stored code into the number box, making
 * its row in the list active. A double-click on a row only changes the box. Storing happens in
 * closeEvent, which the toolbar command and reject both reach through close(). loadedCode_ holds
 * the value last loaded or saved, and a difference from the box is what makes closing offer to
 * save.
 */
#include "platform/outside_headers.h"

#include "masters/SET_001.h"

#include "common/database_access.h"
#include "common/form_utilities.h"
#include "common/master_file_names.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/value_conversion.h"
#include "data/database_creators.h"
#include "data/table_names.h"
#include "kit/command_bars.h"
#include "kit/field_guard.h"
#include "kit/hosted_window.h"
#include "masters/code_field.h"
#include "platform/grid/spread_grid.h"
#include "platform/vb/conversion.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The grid's rows before loading; LOAD_code_002 raises the number when the master needs more and
// never lowers it.
constexpr int kMinimumRows = 50;

// Reads the folder at each call. The constructor passes the function itself to the code field, not
// a path worked out once.
QString codeMasterPath() { return kelst::CodeMasterFilePath(kelst::State().CodeFolder, 2); }
QString settingsPath()
{
    return ZkGlobal::AddTrailingBackslash(kelst::State().MasterFolder) + kelst::kSettingsMasterName;
}

// Makes the file with create when it is missing; false after a failure was shown.
template <class Create>
bool createdIfMissing(const QString& path, Create create)
{
    // An existing file is taken as it is; its contents are not looked at here.
    if (ZkGlobal::FileExists(path)) return true;
    jet::DatabasePtr slot;
    bool made = true;
    try {
        create(slot);
    } catch (const vb::Error& e) {
        ZkGlobal::ShowFatalError(e);
        made = false;
    }
    // Runs after a failure too, because create may have opened the database before it raised.
    DAV_EVI::CloseDatabase(slot);
    return made;
}

}  // namespace

SET_001::SET_001(QWidget* parent) : QDialog(parent), kit_(this, 0)
{
    setObjectName(QStringLiteral("SET_001"));
    setWindowTitle(QStringLiteral("規定県コード登録"));
    // These flags leave the title bar without a close button, so the dialog is left with 戻る or the
    // Escape key.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // A fixed dialog: with no size box the window manager offers no maximise either.
    setFixedSize(app::TwipsToPixels(7455), app::TwipsToPixels(8745));

    auto* layout = new QVBoxLayout(this);
    kelst::AddToolbar(this, {{u"戻る", u"ID_戻る"}}, [this](const QString& toolId) { HandleToolbarCommand(toolId); });

    auto* banner = new QLabel(QStringLiteral("規定県コード登録"), this);
    QFont bf = banner->font();
    bf.setPointSizeF(bf.pointSizeF() * 1.4);
    bf.setBold(true);
    banner->setFont(bf);
    layout->addWidget(banner);

    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("規定の県コードは"), this));
    auto* codeLine = new QHBoxLayout;
    ImNumber1 = new QSpinBox(this);
    ImNumber1->setObjectName(QStringLiteral("ImNumber1_0"));
    // The same limits as the clamp in LOAD_SET_001; change both together.
    ImNumber1->setRange(-999999, 999999);
    ImNumber1->setButtonSymbols(QAbstractSpinBox::NoButtons);
    codeLine->addWidget(ImNumber1);
    codeBox_ = new kl_mst::CodeField(kl_mst::CodeKind::Prefecture, codeMasterPath, ImNumber1, nullptr);
    codeLine->addWidget(new QLabel(QStringLiteral("番です。"), this));
    left->addLayout(codeLine);
    left->addSpacing(30);
    auto* hint = new QLabel(QStringLiteral("※ 設定したい県名をダブルクリックして下さい！"), this);
    hint->setWordWrap(true);
    left->addWidget(hint);
    left->addStretch();
    body->addLayout(left);

    vaSpread2 = new grid::SpreadGrid(this);
    vaSpread2->setObjectName(QStringLiteral("vaSpread2"));
    // The list of prefectures sets the code: reached from a code held, to put it right.
    codeBox_->ReachableWhileHeld(vaSpread2);
    vaSpread2->SetMaxCols(2);
    vaSpread2->SetMaxRows(kMinimumRows);
    // Row 0 holds the headings, so the prefectures start at row 1. LOAD_code_002, SelectCodeRow
    // and vaSpread2_DblClick all count on this.
    vaSpread2->SetText(1, 0, vb::Variant(QStringLiteral("コード")));
    vaSpread2->SetText(2, 0, vb::Variant(QStringLiteral("県名")));
    vaSpread2->SetColWidth(1, 6);
    vaSpread2->SetColWidth(2, 14);
    // SetCol and SetRow choose the cells that the next setting applies to, and -1 stands for all
    // of them. Here that is the whole code column.
    vaSpread2->SetCol(1);
    vaSpread2->SetRow(-1);
    vaSpread2->SetHAlign(1);  // codes read as numbers
    // Now the whole grid, so that the lock covers each cell and nothing can be typed into the
    // list.
    vaSpread2->SetCol(-1);
    vaSpread2->SetRow(-1);
    vaSpread2->SetLock(true);
    connect(vaSpread2, &grid::SpreadGrid::DblClick, this, [this](int col, int row) { vaSpread2_DblClick(col, row); });
    body->addWidget(vaSpread2, 1);
    layout->addLayout(body, 1);
}

void SET_001::Open()
{
    // The dialog lives on the stack and is gone when Disp returns.
    SET_001 dialog;
    dialog.Disp();
}

void SET_001::Disp()
{
    const QString master = kelst::State().MasterFolder;
    // The settings file may have to be created in this folder by LOAD_SET_001, so the folder has
    // to exist first. An empty setting is left alone.
    if (!master.isEmpty() && !ZkGlobal::FolderExists(master)) ZkGlobal::CreateFolderTree(master);
    // Has to come before LOAD_SET_001, which looks for the stored code among the rows filled here.
    LOAD_code_002();
    // Row 1 is the active cell to begin with and stays so when no code is stored or no row holds
    // it.
    vaSpread2->SetCol(1);
    vaSpread2->SetRow(1);
    vaSpread2->Action(grid::kActionActiveCell);
    LOAD_SET_001();
    kit_.Show();
}

void SET_001::LOAD_code_002()
{
    const QString path = codeMasterPath();
    // The failure has been shown already. The list stays empty and the dialog still opens.
    if (!createdIfMissing(path, [&](jet::DatabasePtr& slot) { kl_mst::CreateCodeMasterDatabase(2, path, slot); }))
        return;
    DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        auto rs = db.OpenRecordset(schema::kMainTable, jet::dbOpenTable);
        rs->SetIndex(QStringLiteral("IDX1"));
        double last = 0;
        // Both flags together mean an empty table. MoveLast has no record to go to there, and last
        // stays 0 so that the loop does not run.
        if (!(rs->IsEOF() && rs->IsBOF())) {
            // The last record in the order of IDX1 carries the highest row number.
            rs->MoveLast();
            last = DAV_EVI::NullToNumber(rs->Value(QStringLiteral("行番号"))).numberValue();
        }
        // Every row number of the master gets its grid row.
        if (last > vaSpread2->MaxRows() && last < 100000) vaSpread2->SetMaxRows(static_cast<int>(last));
        for (int i = 1; i <= last && i <= vaSpread2->MaxRows(); ++i) {
            rs->Seek(QStringLiteral("="), {vb::Variant(static_cast<double>(i))});
            // A gap in the row numbers leaves an empty grid row, which a double-click ignores.
            if (rs->NoMatch()) continue;
            vaSpread2->SetText(1, i, vb::Variant(vb::Format(rs->Value(QStringLiteral("コード")), u"##")));
            vaSpread2->SetText(2, i, DAV_EVI::NullToEmpty(rs->Value(QStringLiteral("項目1"))));
        }
    });
}

void SET_001::LOAD_SET_001()
{
    const QString path = settingsPath();
    if (createdIfMissing(path, [&](jet::DatabasePtr& slot) { kl_mst::CreateSettingsDatabase(1, path, slot); })) {
        DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
            auto rs = db.OpenRecordset(schema::kSettingsTable, jet::dbOpenTable);
            rs->SetIndex(QStringLiteral("IDX1"));
            // The default is kept in the record with key 0; SAVE_SET_001 writes to the same one.
            rs->Seek(QStringLiteral("="), {vb::Variant(0.0)});
            if (!rs->NoMatch()) {
                // A missing value counts as 0. The clamp in the next statement comes before the
                // rounding, so the result fits both the int and the box: 1234567 would become
                // 999999.
                const double code = DAV_EVI::NullToNumber(rs->Value(QStringLiteral("内容"))).numberValue();
                // The stored code stands as stored, though the master dropped it since.
                codeBox_->SetCheckedPair(static_cast<int>(std::lround(std::clamp(code, -999999.0, 999999.0))),
                                         QString());
            }
        });
    }
    // Taken from the box and not from the file, so that it is the value closeEvent compares. It is
    // also set when there was no file or no record, and leaving without a change then stores
    // nothing.
    loadedCode_ = ImNumber1->value();
    SelectCodeRow(ImNumber1->value());
}

// The row whose code column holds the code becomes the active cell.
void SET_001::SelectCodeRow(int code)
{
    // 0 means that no default is set, so there is no row to look for.
    if (code == 0) return;
    for (int row = 1; row <= vaSpread2->MaxRows(); ++row) {
        vb::Variant text;
        vaSpread2->GetText(1, row, text);
        const QString t = text.isEmpty() || text.isNull() ? QString() : vb::Trim(text.toText());
        // Compared as numbers, so "01" and "1" both match code 1. Empty rows are passed over
        // first, and the first match ends the search.
        if (!t.isEmpty() && vb::Val(t) == code) {
            vaSpread2->SetCol(1);
            vaSpread2->SetRow(row);
            vaSpread2->Action(grid::kActionActiveCell);
            return;
        }
    }
}

void SET_001::vaSpread2_DblClick(int, int row)
{
    // A double-click on the heading row chooses nothing.
    if (row < 1) return;
    vb::Variant text;
    vaSpread2->GetText(1, row, text);
    const QString t = text.isEmpty() || text.isNull() ? QString() : vb::Trim(text.toText());
    // An empty row names no prefecture: the box keeps its code.
    if (t.isEmpty()) return;
    // Only the box changes here; the code is stored when the dialog closes.
    codeBox_->SetPair(static_cast<int>(vb::Val(t)), QString());
}

void SET_001::HandleToolbarCommand(const QString& toolId)
{
    // close() and not a direct end, so that the checks in closeEvent run.
    if (toolId == QStringLiteral("ID_戻る")) close();
}

bool SET_001::SAVE_SET_001()
{
    const double code = ImNumber1->value();
    const bool saved = DAV_EVI::WithDatabase(settingsPath(), [code](jet::Database& db) {
        auto rs = db.OpenRecordset(schema::kSettingsTable, jet::dbOpenTable);
        rs->SetIndex(QStringLiteral("IDX1"));
        // Uses the record with key 0 when it exists and adds it otherwise, so the first save and
        // later ones take the same path.
        rs->SeekOrAddNew({vb::Variant(0.0)});
        rs->SetValue(QStringLiteral("内容"), vb::Variant(code));
        rs->Update();
    });
    if (saved) {
        // Changed only after the file has taken the code, so the running program and the file
        // agree. After a failed save loadedCode_ keeps its old value and the next close asks
        // again.
        kelst::State().DefaultPrefectureCode = static_cast<int>(code);
        loadedCode_ = static_cast<int>(code);
    }
    return saved;
}

void SET_001::closeEvent(QCloseEvent* event)
{
    // Every close settles the code: a code the prefecture master does not hold is said, and the
    // dialog stays for it to be put right (0 clears the default).
    if (!kit_.Unloaded() && !kelst::SettleFields(this)) {
        // Ignoring the event keeps the dialog open with the code as typed.
        event->ignore();
        return;
    }
    // A file that cannot take the default asks before it is lost; the code as it was
    // loaded (typed again, or put back) is not stored again.
    if (!kit_.Unloaded() && ImNumber1->value() != loadedCode_ &&
        !app::SaveOnLeaving(windowTitle(), [this] { return SAVE_SET_001(); })) {
        event->ignore();
        return;
    }
    // The checks above ask kit_.Unloaded() first, so a close event that arrives after the unload
    // does not ask the user again.
    kit_.Unload();
    event->accept();
    // Ends the dialog through the base class. Calling reject() here would lead back to close() and
    // into this event.
    QDialog::done(QDialog::Rejected);
}

// QDialog's own reject, which Escape calls, would hide the dialog without a close event, and a
// changed code would be lost without a question.
void SET_001::reject() { close(); }

void SET_001::resizeEvent(QResizeEvent* event) { QDialog::resizeEvent(event); }
