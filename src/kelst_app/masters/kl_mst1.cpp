/*
 * Runs the dialog that edits number masters: a list of masters on the left, the items of the
 * chosen one in a grid on the right. Prepare loads a master and selects its row; from then on a
 * move to another row of the list swaps the grid's contents, and closing ends with a last save.
 * The member current_ ties the grid to its master and is set only by load. A snapshot of the item
 * texts, taken at load and after a save, decides whether anything has to be written.
 */
#include "platform/outside_headers.h"

#include "masters/kl_mst1.h"

#include "common/form_utilities.h"
#include "common/grid_text.h"
#include "common/lookup_helpers.h"
#include "kit/command_bars.h"
#include "kit/hosted_window.h"
#include "masters/command_actions.h"
#include "masters/master_files.h"
#include "masters/number_master_grid.h"
#include "platform/grid/spread_grid.h"
#include "platform/spreadsheet/kana_reading.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"
#include "platform/vb/conversion.h"

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Entry n - 1 is the title of master n, the same numbering as NumberMasterWidth and the file
// names. Moving a title would put it beside another master's items.
const char16_t* const kTitles[kl_mst1::kMasters] = {
    u"標準宅地番号",
    u"用途区分",
    u"所在及び地番",
    u"方位",
    u"舗装の有無",
    u"道路の種別",
    u"路線名",
    u"道路の系統・連続性",
    u"側道区分",
    u"街路その他",
    u"最寄駅への距離",
    u"最寄バス停",
    u"圏域の中心",
    u"商業中心接近性",
    u"幹線道路",
    u"交通接近条件その他",
    u"上水道",
    u"下水道",
    u"都市ガス",
    u"公害嫌悪施設の影響(住)",
    u"施設名",
    u"自然的状態(住)",
    u"営業の種別(商)",
    u"土地区画整理事業等",
    u"環境その他",
    u"区域",
    u"用途地域",
    u"防火規制",
    u"行政その他",
    u"形状",
    u"高低差区分",
    u"高低",
    u"接面関係",
    u"画地その他",
    u"標準的・最有効使用",
    u"対象地画地その他",
    u"利用の現況",
    u"構造",
    u"提出先",
    u"時点修正補正項目",
    u"標準化補正補正項目",
    u"地域格差補正項目",
    u"高低差",
    u"課税用途区分",
    u"幹線名",
    u"地域の種別(商)",
};

}  // namespace

kl_mst1::kl_mst1(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("kl_mst1"));
    setWindowTitle(QStringLiteral("番号マスタメンテナンス"));
    resize(820, 600);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    kelst::AddCommandBars(
        this,
        {{u"ﾌｧｲﾙ(&F)", {{u"戻る", u"ID_戻る"}}},
         {u"編集(&E)",
          {{u"行挿入", u"ID_行挿入"}, {u"行削除", u"ID_行削除"}, {}, {u"範囲指定ﾓｰﾄﾞ", u"ID_範囲指定ﾓｰﾄﾞ"}}}},
        {{u"戻る", u"ID_戻る"},
         {},
         {u"行挿入", u"ID_行挿入"},
         {u"行削除", u"ID_行削除"},
         {},
         {u"所在ｶﾅ取得", u"ID_所在ｶﾅ取得"}},
        [this](const QString& command) { HandleToolbarCommand(command); }, {.layoutMenuBar = true});

    auto* panes = new QHBoxLayout;
    panes->setSpacing(0);
    SSPanel1 = kl_mst::MakeMasterList(this, 260, kMasters, {u"コード項目", u"BYTE"}, vaSpread1);
    vaSpread1->SetColWidth(1, 22);
    vaSpread1->SetColWidth(2, 5);
    // Column and row -1 address the whole grid, so the static type and the lock cover all its
    // cells.
    vaSpread1->SetCol(-1);
    vaSpread1->SetRow(-1);
    vaSpread1->SetCellType(grid::kTypeStatic);
    vaSpread1->SetLock(true);
    // The row is still -1 here, so the alignment applies to the whole of column 2.
    vaSpread1->SetCol(2);
    vaSpread1->SetHAlign(1);
    for (int n = 1; n <= kMasters; ++n) {
        vaSpread1->SetText(1, n, vb::Variant(QString::fromUtf16(kTitles[n - 1])));
        // This cell is more than display: load reads the width back from it and passes it to the
        // grid loader.
        vaSpread1->SetText(2, n, vb::Variant(QString::number(kl_mst::NumberMasterWidth(n))));
    }
    panes->addWidget(SSPanel1);
    SSPanel2 = new QFrame(this);
    SSPanel2->setObjectName(QStringLiteral("SSPanel2"));
    SSPanel2->setFrameShape(QFrame::Panel);
    auto* right = new QVBoxLayout(SSPanel2);
    right->setContentsMargins(0, 0, 0, 0);
    vaSpread2 = new grid::SpreadGrid(SSPanel2);
    vaSpread2->setObjectName(QStringLiteral("vaSpread2"));
    right->addWidget(vaSpread2);
    panes->addWidget(SSPanel2, 1);
    outer->addLayout(panes, 1);

    // Only the user's moves between two masters raise LeaveCell; the selection made
    // by Open does not, so it never saves one master's items into another.
    connect(vaSpread1, &grid::SpreadGrid::LeaveCell, this, [this](int, int row, int, int newRow, bool&) {
        // A move within the same row is no change of master, and current_ is 0 until the first
        // load, when there is nothing to leave.
        if (newRow != row && newRow >= 1 && newRow <= kMasters && current_ != 0) changeMaster(newRow);
    });
    connect(vaSpread2, &grid::SpreadGrid::GotFocus, this, [this] { ime_.SetIMEMode(true); });
    connect(vaSpread2, &grid::SpreadGrid::Change, this, [this](int col, int row) { ItemChanged(col, row); });

    ZkGlobal::CenterForm(this);
    ime_.SetContext(vaSpread2);
}

kl_mst1::~kl_mst1() = default;

// Looks only among the dialog's direct children, by object name. The load method uses the result
// for ID_所在ｶﾅ取得 directly, so that command must stay in the bars.
QAction* kl_mst1::action(const QString& id) const { return findChild<QAction*>(id, Qt::FindDirectChildrenOnly); }

// Gives column 1 its heading in row 0 and turns its cells into tick boxes. It runs after each
// load, because the marks belong to this window and not to the master.
void kl_mst1::setUpMarks()
{
    grid::SpreadGrid& g = *vaSpread2;
    g.SetText(1, 0, vb::Variant(QStringLiteral("印")));
    g.SetCol(1);
    g.SetRow(-1);
    g.SetCellType(grid::kTypeCheck);
    g.SetTypeCenter(true);
    g.SetColWidth(1, 3);
}

void kl_mst1::load(int masterNumber)
{
    const int width = static_cast<int>(vb::Val(vaSpread1->model()->raw(2, masterNumber)));
    try {
        const QString path = kl_mst::LoadNumberMasterGrid(*vaSpread2, masterNumber, width);
        // closeEvent cuts the title at the blank and bracket to get the plain window name, so the
        // two must keep the same separator.
        setWindowTitle(QStringLiteral("番号マスタメンテナンス") + QStringLiteral(" [") + path + u']');
    } catch (const vb::Error& e) {
        ZkGlobal::ShowFatalError(e);
    }
    setUpMarks();
    action(QStringLiteral("ID_所在ｶﾅ取得"))->setVisible(kl_mst::NumberMasterHasKana(masterNumber));
    current_ = masterNumber;
    // Taken once the grid is filled, and from column 2 on, so ticking a mark in column 1 does not
    // count as an edit.
    shownItems_ = kelst::GridTexts(*vaSpread2, 2, vaSpread2->MaxCols());
}

bool kl_mst1::save()
{
    // Nothing has been loaded yet; true lets the window close.
    if (current_ == 0) return true;
    // A master nobody changed (or whose items were typed again as they were) is not
    // written again.
    QStringList shown = kelst::GridTexts(*vaSpread2, 2, vaSpread2->MaxCols());
    if (shown == shownItems_) return true;
    try {
        kl_mst::SaveNumberMasterGrid(*vaSpread2, current_);
    } catch (const vb::Error& e) {
        ZkGlobal::ShowFatalError(e);
        return false;
    }
    // The snapshot moves on only after a write that succeeded, so after a failure the next call
    // still sees a difference and tries again.
    shownItems_ = std::move(shown);
    return true;
}

void kl_mst1::Prepare(int masterNumber)
{
    if (masterNumber <= 0 || masterNumber > kMasters) masterNumber = 1;
    // Undoes what an earlier close left behind: with closed_ still true the next close would skip
    // its save, and the input context has been released by then.
    closed_ = false;
    ime_.SetContext(vaSpread2);
    load(masterNumber);
    vaSpread1->SetCol(1);
    vaSpread1->SetRow(masterNumber);
    vaSpread1->Action(grid::kActionActiveCell);
    ZkGlobal::FocusFormControl(this, vaSpread2);
}

void kl_mst1::Open(int masterNumber)
{
    kl_mst1 window;
    window.Disp(masterNumber);
}

void kl_mst1::Disp(int masterNumber)
{
    Prepare(masterNumber);
    ui::ShowModal(this);
}

void kl_mst1::changeMaster(int to)
{
    save();
    load(to);
    ZkGlobal::SafeSetFocus(vaSpread2);
}

void kl_mst1::closeEvent(QCloseEvent* e)
{
    // A further close event after the window has closed must not save or release the input context
    // a second time.
    if (!closed_) {
        // A file that cannot take the master asks before the edits are lost.
        if (!app::SaveOnLeaving(windowTitle().section(QStringLiteral(" ["), 0, 0), [this] { return save(); })) {
            // The window stays open with closed_ still false, so the next attempt to close goes
            // through the save again.
            e->ignore();
            return;
        }
        closed_ = true;
        ime_.ReleaseContext();
    }
    QDialog::closeEvent(e);
}

void kl_mst1::HandleToolbarCommand(const QString& id)
{
    // Goes through closeEvent, so this command saves just as closing the window by its frame does.
    if (id == u"ID_戻る") close();
    else if (id == u"ID_行挿入") InsertRow();
    else if (id == u"ID_行削除") DeleteRow();
    else if (id == u"ID_範囲指定ﾓｰﾄﾞ") vaSpread2->SetEditModePermanent(!vaSpread2->EditModePermanent());
    else if (id == u"ID_所在ｶﾅ取得") ReadMarkedKana();
}

void kl_mst1::InsertRow()
{
    grid::SpreadGrid& g = *vaSpread2;
    const int r = kl_mst::ConfirmedInsertRow(g, 2);
    // 0 means that no row is to be inserted.
    if (r == 0) return;
    g.SetRow(r);
    g.Action(grid::kActionInsertRow);
    // Row -1 sets the height of all rows, which brings the new one to the height of the others.
    g.SetRowHeight(-1, kl_mst::kMasterRowHeight);
}

// The row number is the item number, so after row 5 is deleted the former item 6 is item 5, and
// the items below move up likewise.
void kl_mst1::DeleteRow()
{
    grid::SpreadGrid& g = *vaSpread2;
    const int r = g.ActiveRow();
    if (r < 1) return;
    if (ui::MsgBox(QStringLiteral("%1行目を削除しても良いですか？").arg(r), ui::vbQuestion | ui::vbOKCancel) !=
        ui::vbOK)
        return;
    g.SetRow(r);
    g.Action(grid::kActionDeleteRow);
    g.SetRowHeight(-1, kl_mst::kMasterRowHeight);
}

void kl_mst1::ItemChanged(int col, int row)
{
    if (col != 2 || !kl_mst::NumberMasterHasKana(current_) || vaSpread2->MaxCols() < 3) return;
    grid::SpreadGrid& g = *vaSpread2;
    const QString item = g.model()->raw(2, row);
    // An emptied item loses its reading too. Otherwise a reading is fetched only where none
    // stands, so one corrected by hand survives a later change of the item.
    if (item.isEmpty()) g.SetText(3, row, vb::Variant(QString()));
    else if (g.model()->raw(3, row).isEmpty()) g.SetText(3, row, vb::Variant(DAV_EVI::GetPhoneticReading(item)));
}

void kl_mst1::ReadMarkedKana()
{
    if (!kl_mst::NumberMasterHasKana(current_)) return;
    grid::SpreadGrid& g = *vaSpread2;
    // Handed to each call in the loop, so the marked rows share one reader.
    std::unique_ptr<spreadsheet::KanaReader> reader;
    int count = 0;
    for (int r = 1; r <= g.MaxRows(); ++r) {
        if (g.model()->raw(1, r) != u"1") continue;
        // Asked once, at the first marked row while count is still 0; Cancel therefore returns
        // before any row has changed.
        if (count == 0 && ui::MsgBox(QStringLiteral("選択した行のカナを取得します。") + QStringLiteral("\r\n") +
                                         QStringLiteral("よろしいですか？"),
                                     ui::vbQuestion | ui::vbOKCancel) == ui::vbCancel)
            return;
        // Unlike ItemChanged, this replaces a reading that is already there, because the user
        // marked the row for it.
        g.SetText(3, r, vb::Variant(DAV_EVI::GetPhoneticReading(g.model()->raw(2, r), reader)));
        // The mark is taken off as the row is done, so running the command again does not fetch it
        // twice.
        g.SetText(1, r, vb::Variant(QString()));
        ++count;
    }
    if (count > 0) ui::MsgBox(QStringLiteral("%1件のデータを取得しました！").arg(count), ui::vbInformation);
    else ui::MsgBox(QStringLiteral("取得したい行の印をつけて下さい！"), ui::vbExclamation);
}
