#include "platform/outside_headers.h"

#include "masters/kl_code1.h"

#include "common/form_utilities.h"
#include "common/grid_text.h"
#include "common/lookup_helpers.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "data/default_prefecture.h"
#include "grid/ClaSpread.h"
#include "kit/command_bars.h"
#include "kit/field_guard.h"
#include "kit/hosted_window.h"
#include "kit/work_windows.h"
#include "masters/appraiser_code_tables.h"
#include "masters/code_field.h"
#include "masters/code_lists.h"
#include "masters/code_master_grid.h"
#include "masters/command_actions.h"
#include "masters/pick_list_placement.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/message.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

kl_code1::kl_code1(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("kl_code1"));
    setWindowTitle(QStringLiteral("コードメンテナンス"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(900, 640);

    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    SSPanel1 = kl_mst::MakeMasterList(central, 170, 5, {u"コード項目"}, vaSpread1);
    vaSpread1->SetColWidth(1, 16);
    vaSpread1->SetCol(1);
    vaSpread1->SetRow(-1);
    vaSpread1->SetCellType(grid::kTypeStatic);
    vaSpread1->SetLock(true);
    const char16_t* kinds[] = {u"和暦", u"県コード", u"市区町村", u"鑑定評価員", u"ブロック名"};
    for (int i = 0; i < 5; ++i) vaSpread1->SetText(1, i + 1, vb::Variant(QString::fromUtf16(kinds[i])));
    row->addWidget(SSPanel1);

    SSPanel2 = new QFrame(central);
    SSPanel2->setObjectName(QStringLiteral("SSPanel2"));
    SSPanel2->setFrameShape(QFrame::Panel);
    auto* right = new QVBoxLayout(SSPanel2);
    right->setContentsMargins(0, 4, 0, 0);
    auto* fields = new QHBoxLayout;
    fields->setContentsMargins(6, 0, 6, 0);
    fields->addWidget(new QLabel(QStringLiteral("県コード"), SSPanel2));
    ImNumber1_0 = new QSpinBox(SSPanel2);
    ImNumber1_0->setObjectName(QStringLiteral("ImNumber1_0"));
    ImNumber1_0->setButtonSymbols(QAbstractSpinBox::NoButtons);
    ImNumber1_0->setRange(0, 99);
    ImNumber1_0->setFixedWidth(48);
    ImNumber1_0->installEventFilter(this);
    fields->addWidget(ImNumber1_0);
    ImText1_0 = new QLineEdit(SSPanel2);
    ImText1_0->setObjectName(QStringLiteral("ImText1_0"));
    ImText1_0->setFixedWidth(160);
    fields->addWidget(ImText1_0);
    Command1_0 = new QPushButton(QStringLiteral("国土交通省CD読込"), SSPanel2);
    Command1_0->setObjectName(QStringLiteral("Command1_0"));
    Command1_0->setVisible(false);  // laid out hidden; no command shows it
    connect(Command1_0, &QPushButton::clicked, this, [this] { Command1_Click(0); });
    fields->addWidget(Command1_0);
    fields->addStretch(1);
    right->addLayout(fields);
    vaSpread2 = new grid::SpreadGrid(SSPanel2);
    vaSpread2->setObjectName(QStringLiteral("vaSpread2"));
    right->addWidget(vaSpread2, 1);
    row->addWidget(SSPanel2, 1);
    setCentralWidget(central);

    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setVisible(false);
    List1->raise();
    connect(List1, &QListWidget::itemDoubleClicked, this, [this] { List1_DblClick(); });

    buildMenus();

    // Made after the window's own watch of the field: the code is taken (named, or an
    // unknown one said) before the window's Enter runs.
    prefectureField_ = new kl_mst::CodeField(
        kl_mst::CodeKind::Prefecture, [] { return kl_mst::CodeMasterPath(2, 0); }, ImNumber1_0, ImText1_0);
    connect(prefectureField_, &kl_mst::CodeField::taken, this, [this] { prefectureTaken(); });

    connect(vaSpread1, &grid::SpreadGrid::LeaveCell, this, [this](int, int r, int, int newRow, bool& cancel) {
        if (newRow == r || newRow < 1 || newRow > 5) return;
        // A kind's table is that of the prefecture the field holds: a code typed there
        // is taken first, and a code the prefecture master does not hold (said) or a
        // name that is not the code's keeps the kind shown.
        changingKind_ = true;
        const bool settled = kelst::SettleFields(this);
        changingKind_ = false;
        if (!settled) {
            cancel = true;
            return;
        }
        changeKind(r, newRow);
    });
    connect(vaSpread1, &grid::SpreadGrid::GotFocus, this, [this] { List1->hide(); });
    connect(vaSpread2, &grid::SpreadGrid::GotFocus, this, [this] {
        List1->hide();
        ime_.SetIMEMode(false);
    });

    kelst::CollectInputControls(this, inputControls_);
    ime_.SetContext(vaSpread2);
}

kl_code1::~kl_code1() = default;

void kl_code1::buildMenus()
{
    // 分科会並び替え has no action and is not offered.
    kelst::AddCommandBars(
        this,
        {{u"ファイル(&F)", {{u"基本マスタから読込", u"ID_基本マスタから読込"}, {}, {u"戻る", u"ID_戻る"}}},
         {u"編集(&E)",
          {{u"行挿入", u"ID_行挿入"},
           {u"行削除", u"ID_行削除"},
           {},
           {u"範囲指定モード", u"ID_範囲指定ﾓｰﾄﾞ"},
           {},
           {u"評価員ﾏｽﾀ個人情報ｸﾘｱ", u"ID_評価員ﾏｽﾀ個人情報ｸﾘｱ"}}},
         {u"並び替え(&S)", {{u"評価員番号並び替え", u"ID_評価員番号並び替え"}}, u"ID_並び替え"}},
        {{u"戻る", u"ID_戻る"}, {}, {u"行挿入", u"ID_行挿入"}, {}, {u"行削除", u"ID_行削除"}},
        [this](const QString& command) { HandleToolbarCommand(command); });
    sortMenu_ = findChild<QMenu*>(QStringLiteral("ID_並び替え"));
}

QAction* kl_code1::action(const QString& id) const { return findChild<QAction*>(id, Qt::FindDirectChildrenOnly); }

void kl_code1::showKindMenus(bool on)
{
    action(QStringLiteral("ID_評価員ﾏｽﾀ個人情報ｸﾘｱ"))->setVisible(on);
    sortMenu_->menuAction()->setVisible(on);
}

double kl_code1::PrefectureCode() const { return ImNumber1_0->value(); }
QString kl_code1::PrefectureName() const { return ImText1_0->text(); }

void kl_code1::SetPrefecture(double code, const QString& name) { prefectureField_->SetPair(code, name); }

void kl_code1::prefectureTaken()
{
    // The Enter being handled (if any) has its table loaded here.
    takenByThisKey_ = true;
    QTimer::singleShot(0, this, [this] { takenByThisKey_ = false; });
    // A move to another kind saves the table left and loads the new kind itself.
    if (changingKind_ || CurrentKind < 3 || CurrentKind > 5) return;
    if (saveGrid()) loadGrid(CurrentKind, 0);
}

void kl_code1::SaveGridAs(int kind, int prefectureCode)
{
    kl_mst::SaveCodeMasterGrid(*vaSpread2, kind, prefectureCode);
    loadedKind_ = kind;
    loadedPrefecture_ = prefectureCode;
    heldRows_ = kl_mst::CodeMasterRowsDigest(kind, prefectureCode);
    shownRows_ = kelst::GridTexts(*vaSpread2, 1, vaSpread2->MaxCols());
    vaSpread2->setEnabled(true);
}

void kl_code1::holdNoTable(int kind)
{
    loadedKind_ = 0;
    loadedPrefecture_ = 0;
    heldRows_.clear();
    shownRows_.clear();
    // No rows left on show that could pass for the table and be typed into in vain.
    kl_mst::SetUpCodeMasterGrid(*vaSpread2, kind);
    vaSpread2->setEnabled(false);
    setWindowTitle(QStringLiteral("コードメンテナンス"));
}

bool kl_code1::saveGrid()
{
    if (loadedKind_ == 0) return true;
    // A table nobody changed (or whose values were given again) is not written again.
    QStringList shown = kelst::GridTexts(*vaSpread2, 1, vaSpread2->MaxCols());
    if (!shownRows_.isEmpty() && shown == shownRows_) return true;
    try {
        // Rows written into the table since the grid was loaded (a copy brought
        // back, another program's work) are not in the grid: written over, they
        // would be lost. A table that went away meanwhile gets the grid's rows.
        const QByteArray now = kl_mst::CodeMasterRowsDigest(loadedKind_, loadedPrefecture_);
        if (now != heldRows_ && now != kl_mst::NoCodeMasterRows()) {
            const QString path = kl_mst::CodeMasterPath(static_cast<std::int16_t>(loadedKind_), loadedPrefecture_);
            holdNoTable(loadedKind_);
            ui::MsgBox(QStringLiteral("次のファイルには、この画面に読み込んだ後に書き込まれた行があります。\r\n") +
                           QDir::toNativeSeparators(path) +
                           QStringLiteral("\r\n\r\n上書きするとその行が失われるため、画面の表は保存しませんでした。"),
                       ui::vbExclamation | ui::vbOKOnly);
            return true;
        }
        kl_mst::SaveCodeMasterGrid(*vaSpread2, loadedKind_, loadedPrefecture_);
        heldRows_ = kl_mst::CodeMasterRowsDigest(loadedKind_, loadedPrefecture_);
        shownRows_ = std::move(shown);
    } catch (const vb::Error& e) {
        ZkGlobal::ShowFatalError(e);
        return false;
    }
    return true;
}

bool kl_code1::loadGrid(int kind, int source)
{
    const int prefecture = static_cast<int>(PrefectureCode());
    try {
        const QString path = kl_mst::LoadCodeMasterGrid(*vaSpread2, kind, prefecture, source);
        // What the code folder's table holds now; from the base set the grid shows
        // other rows, which the next save writes over these.
        heldRows_ = kl_mst::CodeMasterRowsDigest(kind, prefecture);
        // Rows read from the shipped base set are not the table's: they are saved.
        shownRows_ = source == 0 ? kelst::GridTexts(*vaSpread2, 1, vaSpread2->MaxCols()) : QStringList();
        setWindowTitle(QStringLiteral("コードメンテナンス") + QStringLiteral(" [") + path + u']');
    } catch (const vb::Error& e) {
        // A grid that did not load is no table: nothing of it is saved anywhere.
        holdNoTable(kind);
        ZkGlobal::ShowFatalError(e);
        return false;
    }
    loadedKind_ = kind;
    loadedPrefecture_ = prefecture;
    vaSpread2->setEnabled(true);
    return true;
}

kl_code1* kl_code1::Open()
{
    auto* window = new kl_code1;
    window->Disp();
    app::ShowOnItsOwn(window);
    return window;
}

void kl_code1::Disp()
{
    closing_ = false;
    ime_.SetContext(vaSpread2);
    CurrentKind = 0;
    kelst::LoadDefaultPrefecture();
    const auto& st = kelst::State();
    // The prefecture master names the code shown (and says one it does not hold).
    if (st.DefaultPrefectureCode != 0)
        prefectureField_->SetCheckedPair(st.DefaultPrefectureCode, st.DefaultPrefectureName);
    else prefectureField_->SetCheckedPair(40, QStringLiteral("鷹越県"));
    loadGrid(1, 0);
    move(0, 0);
    show();
    inFocusHandler_ = true;
    ImNumber1_0->setFocus();
    inFocusHandler_ = false;
    ImNumber1_GotFocus(0);
    // Opening the window is no entry into the prefecture field: its list, filled
    // for Enter and the paging keys, shows once the user goes into the field, and
    // does not lie over the table at the start.
    List1->hide();
}

void kl_code1::changeKind(int from, int to)
{
    Q_UNUSED(from);
    if (!saveGrid()) return;
    CurrentKind = to;
    showKindMenus(to == 4);
    if (!loadGrid(to, 0)) return;
    SortGrid(1, 1);
    ZkGlobal::SafeSetFocus(vaSpread2);
}

void kl_code1::SortGrid(int col, int order)
{
    grid::SpreadGrid& g = *vaSpread2;
    if (g.ActiveCol() <= 0) return;
    const int last = g.DataRowCnt();
    if (last < 1) return;
    g.model()->sortRows(1, g.MaxCols(), 1, last, {{col, order}});
    g.model()->notifyChanged(1, 1, g.MaxCols(), last);
    g.Refresh();
}

bool kl_code1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ImNumber1_0) {
        // The focus the field gets when the window comes up is no entry by the user:
        // the list stays hidden then (see Disp).
        const bool byWindow = event->type() == QEvent::FocusIn &&
                              static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason;
        if (focusEntry_.enteredByUser(watched, event) && !inFocusHandler_ && !byWindow) ImNumber1_GotFocus(0);
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            int code = 0;
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) code = 13;
            else if (k->key() == Qt::Key_PageUp) code = 33;
            else if (k->key() == Qt::Key_PageDown) code = 34;
            if (code != 0) {
                ImNumber1_KeyDown(0, code);
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void kl_code1::mst_name(int index) { PickListFile = index == 0 ? kl_mst::CodeMasterPath(2, 0) : QString(); }

int kl_code1::VQ_ListInNo(int index) const { return index == 0 ? 0 : -1; }

void kl_code1::VQ_SetFocus(const QString& controlName, int index, int keyCode)
{
    Q_UNUSED(keyCode);
    if (controlName == u"ImNumber1" && index == 0) {
        if (ImNumber1_0->value() != 0) ZkGlobal::FocusFormControl(this, vaSpread2);
        else {
            inFocusHandler_ = true;
            ZkGlobal::FocusFormControl(this, ImNumber1_0);
            inFocusHandler_ = false;
        }
    }
    // There are no further code or name fields.
}

void kl_code1::ImNumber1_GotFocus(int index)
{
    if (index != 0) return;
    if (CurrentKind >= 3 && CurrentKind <= 5 && ImNumber1_0->value() != 0) saveGrid();
    List1->hide();
    PickListIndex = -1;
    mst_name(index);
    kl_mst::FillCodeList(List1, PickListFile);
    PickListIndex = 0;
    if (ZkGlobal::FileExists(PickListFile) && PickListIndex != -1) {
        const int twip = 15;  // one pixel is 15 twips on a standard screen
        const int nameWidth = ImText1_0->width() * twip;
        const int width = nameWidth > 3200 ? 3200 : nameWidth + 800;
        List1->setStyleSheet(QStringLiteral("background-color: #008080;"));  // &H00808000&
        // Beside the prefecture fields, not over the grid it would hide.
        kl_mst::ShowPickListBeside(List1, ImNumber1_0, ImText1_0, width / twip, 6000 / twip);
    }
}

void kl_code1::ImNumber1_KeyDown(int index, int keyCode)
{
    if (index != 0) return;
    if (keyCode == 33 || keyCode == 34) {
        if (PickListIndex == -1 || List1->count() == 0) return;
        const int at = List1->currentRow();
        const int last = List1->count() - 1;
        // Page Up steps 20 items down the list, Page Down 20 up.
        const int next = keyCode == 33 ? std::min(at + 20, last) : std::max(at - 20, 0);
        List1->setCurrentRow(next);
        return;
    }
    if (keyCode != 13) return;
    mst_name(index);
    // The field takes a changed code (its name, and its table for a kind of one
    // prefecture); an unknown one is said and the focus stays.
    if (!prefectureField_->Settle()) return;
    if (CurrentKind >= 3 && CurrentKind <= 5) {
        // An unchanged code reloads its table.
        if (takenByThisKey_ || (saveGrid() && loadGrid(CurrentKind, 0))) ZkGlobal::SafeSetFocus(vaSpread2);
    }
    takenByThisKey_ = false;
    VQ_SetFocus(QStringLiteral("ImNumber1"), index, 13);
}

void kl_code1::List1_DblClick()
{
    if (CurrentKind >= 3 && CurrentKind <= 5 && !saveGrid()) return;
    const int n = List1->currentRow() + 1;
    List1->hide();
    if (n <= 0) return;
    if (PickListIndex == 0) {
        kl_mst::LookupCodeName(PickListFile, n, QStringLiteral("IDX1"));
        const auto& st = kelst::State();
        SetPrefecture(st.LookupCode.numberValue(), st.LookupName.toText());
        if (CurrentKind >= 3 && CurrentKind <= 5) loadGrid(CurrentKind, 0);
    }
    VQ_SetFocus(QStringLiteral("ImNumber1"), PickListIndex, 13);
}

void kl_code1::HandleToolbarCommand(const QString& id)
{
    if (id == u"ID_戻る") close();
    else if (id == u"ID_行挿入") InsertRow();
    else if (id == u"ID_行削除") DeleteRows();
    else if (id == u"ID_範囲指定ﾓｰﾄﾞ") vaSpread2->SetEditModePermanent(!vaSpread2->EditModePermanent());
    else if (id == u"ID_評価員ﾏｽﾀ個人情報ｸﾘｱ") ClearAppraiserPersonalData();
    else if (id == u"ID_基本マスタから読込") ReloadFromBaseMaster();
    else if (id == u"ID_評価員番号並び替え") SortAppraisersByNumber();
}

void kl_code1::InsertRow()
{
    grid::SpreadGrid& g = *vaSpread2;
    const int r = kl_mst::ConfirmedInsertRow(g, 1);
    if (r == 0) return;
    ClaSpread s;
    s.StartObject(&g);
    s.InsertRow(r, 0);
    s.EndObject();
    g.SetRowHeight(-1, kl_mst::kMasterRowHeight);
}

void kl_code1::DeleteRows()
{
    grid::SpreadGrid& g = *vaSpread2;
    if (ui::MsgBox(QStringLiteral("選択している行を削除しても良いですか？"), ui::vbQuestion | ui::vbOKCancel) !=
        ui::vbOK)
        return;
    int first = g.ActiveRow(), last = g.ActiveRow();
    if (g.SelBlockRow() >= 1 && g.SelBlockRow2() >= g.SelBlockRow()) {
        first = g.SelBlockRow();
        last = std::min(g.SelBlockRow2(), g.MaxRows());
    }
    if (first < 1) return;
    g.SetReDraw(false);
    ClaSpread s;
    s.StartObject(&g);
    for (int r = last; r >= first; --r) s.DeleteRow(r, 0);
    s.EndObject();
    g.SetRowHeight(-1, 12);
    g.SetReDraw(true);
}

void kl_code1::ClearAppraiserPersonalData()
{
    // Blanking every prefecture's telephone numbers and addresses cannot be undone.
    if (ui::MsgBox(QStringLiteral("全県の評価員マスタのＴＥＬと住所をクリアします。") + QStringLiteral("\r\n") +
                       QStringLiteral("よろしいですか？"),
                   ui::vbQuestion | ui::vbOKCancel) != ui::vbOK)
        return;
    if (CurrentKind != 0 && !saveGrid()) return;
    qint16 done = 0;
    try {
        done = kelst::UpgradeAppraiserCodeTables(0);
    } catch (const vb::Error& e) {
        ZkGlobal::ShowFatalError(e);
        return;
    }
    if (done == -1) {
        if (CurrentKind != 0) loadGrid(CurrentKind, 0);
        ui::MsgBox(QStringLiteral("完了しました！"), ui::vbInformation);
    }
}

void kl_code1::ReloadFromBaseMaster()
{
    if (CurrentKind == 0) return;
    // The shipped base set need not hold every prefecture's tables: a missing one is
    // named and the grid keeps what it shows.
    const QString base = kl_mst::BaseCodeMasterPath(CurrentKind, static_cast<int>(PrefectureCode()));
    if (!ZkGlobal::FileExists(base)) {
        ui::MsgBox(QStringLiteral("基本マスタに「%1」がありません。").arg(QFileInfo(base).fileName()),
                   ui::vbExclamation | ui::vbOKOnly);
        return;
    }
    if (ui::MsgBox(QStringLiteral("基本マスタから読み込みます。") + QStringLiteral("\r\n") +
                       QStringLiteral("よろしいですか？"),
                   ui::vbQuestion | ui::vbOKCancel) == ui::vbCancel)
        return;
    // The grid now holds the base set, to be written to this kind's table of the
    // prefecture shown at the next save.
    loadGrid(CurrentKind, -1);
}

void kl_code1::SortAppraisersByNumber()
{
    if (vaSpread1->ActiveRow() != 4) return;
    grid::SpreadGrid& g = *vaSpread2;
    g.model()->sortRows(1, g.MaxCols(), 1, g.MaxRows(), {{1, 1}});
    g.model()->notifyChanged(1, 1, g.MaxCols(), g.MaxRows());
    g.Refresh();
}

void kl_code1::Command1_Click(int index)
{
    if (index != 0) return;
    const int kind = vaSpread1->ActiveRow();
    if (kind < 3 || kind > 5) return;
    CurrentKind = kind;
    if (!saveGrid()) return;
    // The reader checks the list against the prefecture shown; the grid must hold
    // that prefecture's table, so that a read goes back to it.
    if (loadedKind_ != kind || loadedPrefecture_ != static_cast<int>(PrefectureCode())) {
        if (!loadGrid(kind, 0)) return;
    }
    kl_code0::Open(*this, kind);
}

void kl_code1::closeEvent(QCloseEvent* e)
{
    if (!closing_) {
        // A file that cannot take the master asks before the edits are lost.
        if (!app::SaveOnLeaving(windowTitle().section(QStringLiteral(" ["), 0, 0), [this] { return saveGrid(); })) {
            e->ignore();
            return;
        }
        closing_ = true;
        kelst::ReleaseInputControls(inputControls_);
        ime_.ReleaseContext();
    }
    QMainWindow::closeEvent(e);
}
