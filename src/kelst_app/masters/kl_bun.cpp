/*
 * Keeps the stock sentences of one master database in a grid and the database in step with that
 * grid. Disp takes a request, creates the master when its file does not exist and lists it through
 * BUN_LOAD; buttons and grid events then register, replace, delete, move or recall sentences. A
 * sentence's place is its grid row: ROW_SAVE finds the records by title and writes the row numbers
 * into them, and BUN_LOAD reads them back in index order. MasterPath depends on pick_, so the
 * order on screen has to be saved before pick_ changes. Closing saves the order once more and can
 * pass the sentence on.
 */
#include "platform/outside_headers.h"

#include "masters/kl_bun.h"

#include "common/database_access.h"
#include "common/database_scope.h"
#include "common/dialog_kit.h"
#include "common/form_utilities.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/value_conversion.h"
#include "data/database_creators.h"
#include "data/table_names.h"
#include "kit/field_guard.h"
#include "kit/work_windows.h"
#include "platform/controls/text_field.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kTable = schema::kMainTable;
const QString kTitle = QStringLiteral("タイトル");
const QString kText = QStringLiteral("内容");
const QString kPosition = QStringLiteral("行番号");

// Returns a reference, so the same function reads and sets the entry. The constructor enters the
// window; closeEvent and the destructor take it out again.
kl_bun*& loadedWindow()
{
    static kl_bun* window = nullptr;
    return window;
}

QPushButton* button(const QString& text, const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    // A click leaves the keyboard focus in the box or grid the user was working in.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

}  // namespace

// Builds the window from top to bottom; the order of the calls is the order on screen. The window
// enters itself as the loaded one at once, before Open has shown it. It holds no sentences until
// Disp has been called.
kl_bun::kl_bun(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("kl_bun"));
    setWindowTitle(QStringLiteral("文章メンテナンス"));
    loadedWindow() = this;

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);
    outer->setSpacing(6);
    auto* main_ = new QWidget(this);
    main_->setObjectName(QStringLiteral("SSPanel1"));
    auto* v = new QVBoxLayout(main_);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);

    BuildHead(main_, v);

    vaSpread1 = new grid::SpreadGrid(main_);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    // Column 1 is the tick, 2 the title and 3 the sentence; row 0 carries the headings. Sentence
    // rows count from 1, and there are none until BUN_LOAD sets their number.
    vaSpread1->SetMaxCols(3);
    vaSpread1->SetMaxRows(0);
    const std::pair<const char16_t*, double> heads[] = {{u"印", 4}, {u"タイトル", 22}, {u"文　　　章", 50}};
    for (int c = 1; c <= 3; ++c) {
        vaSpread1->SetText(c, 0, vb::Variant(QString::fromUtf16(heads[c - 1].first)));
        vaSpread1->SetColWidth(c, heads[c - 1].second);
    }
    vaSpread1->SetColWidth(0, 4);
    connect(vaSpread1, &grid::SpreadGrid::DblClick, this, [this](int col, int row) { vaSpread1_DblClick(col, row); });
    v->addWidget(vaSpread1, 1);

    BuildSentenceBoxes(main_, v);
    outer->addWidget(main_, 1);

    BuildButtons(outer);

    resize(app::TwipsToPixels(11505), app::TwipsToPixels(7395));
}

// The banner with the hints, and the buttons that mark and move rows.
void kl_bun::BuildHead(QWidget* main_, QVBoxLayout* v)
{
    auto* head = new QHBoxLayout;
    auto* banner = new QLabel(QStringLiteral("文 章 メ ン テ ナ ン ス"), main_);
    banner->setObjectName(QStringLiteral("Banner"));
    banner->setStyleSheet(QStringLiteral(
        "background: rgb(28,63,122); color: white; font-weight: bold; font-size: 14pt; padding: 4px 16px;"));
    head->addWidget(banner);
    head->addStretch();
    auto* hints = new QVBoxLayout;
    hints->setSpacing(0);
    for (const char16_t* hint : {u"呼出する場合・・・ダブルクリック", u"選択する場合・・・印欄でクリック"})
        hints->addWidget(new QLabel(QString::fromUtf16(hint), main_));
    head->addLayout(hints);
    v->addLayout(head);

    auto* marks = new QHBoxLayout;
    const std::pair<int, const char16_t*> markButtons[] = {
        {0, u"　 全ON"}, {1, u"　 全Off"}, {7, u"　 上へ"}, {8, u"　 下へ"}};
    // The number is both the slot in SSCommand1 and the command given to SSCommand1_Click, so
    // slots 2 to 6 stay null.
    for (const auto& [index, text] : markButtons) {
        SSCommand1[index] = button(QString::fromUtf16(text), QStringLiteral("SSCommand1_%1").arg(index), main_);
        // The copy into i is needed because C++17 does not let a lambda capture a structured
        // binding by its name.
        connect(SSCommand1[index], &QPushButton::clicked, this, [this, i = index] { SSCommand1_Click(i); });
        marks->addWidget(SSCommand1[index]);
    }
    marks->addStretch();
    v->addLayout(marks);
}

// The title and the sentence being edited.
void kl_bun::BuildSentenceBoxes(QWidget* main_, QVBoxLayout* v)
{
    auto* boxes = new QGridLayout;
    boxes->addWidget(new QLabel(QStringLiteral("タイトル"), main_), 0, 0, Qt::AlignTop);
    boxes->addWidget(new QLabel(QStringLiteral("文　　章"), main_), 1, 0, Qt::AlignTop);
    ImText1[0] = new controls::TextField(false, main_);
    ImText1[0]->setObjectName(QStringLiteral("ImText1_0"));
    // The same limit of 20 is set for the title column in SPREAD_INIT; the two belong together.
    ImText1[0]->SetMaxLength(20);
    // Room for 20 full-width characters in the window's font, plus 12 pixels.
    ImText1[0]->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("あ")) * 20 + 12);
    ImText1[1] = new controls::TextField(true, main_);
    ImText1[1]->setObjectName(QStringLiteral("ImText1_1"));
    // Switches the limit that Disp sets later to bytes, the unit of SentencePick::MaxLength.
    ImText1[1]->SetLengthAsByte(true);
    for (int i = 0; i < 2; ++i)
        connect(ImText1[i], &controls::TextField::KeyPress, this, [this, i](int& k) { ImText1_KeyPress(i, k); });
    boxes->addWidget(ImText1[0], 0, 1, Qt::AlignLeft);
    boxes->addWidget(ImText1[1], 1, 1, Qt::AlignLeft | Qt::AlignTop);
    boxes->setColumnStretch(1, 1);
    v->addLayout(boxes);
}

// 閉じる, 文章登録 and 文章削除.
void kl_bun::BuildButtons(QVBoxLayout* outer)
{
    auto* bottom_ = new QWidget(this);
    bottom_->setObjectName(QStringLiteral("SSPanel2"));
    auto* b = new QHBoxLayout(bottom_);
    b->setContentsMargins(0, 0, 0, 0);
    const std::pair<int, const char16_t*> commands[] = {{2, u"閉じる"}, {3, u"文章登録"}, {4, u"文章削除"}};
    // As with the row buttons, the number is slot and command in one; slots 0 and 1 of CSCmdBtn1
    // stay null.
    for (const auto& [index, text] : commands) {
        CSCmdBtn1[index] = button(QString::fromUtf16(text), QStringLiteral("CSCmdBtn1_%1").arg(index), bottom_);
        if (index == 2) kelst::SetLeavingButton(CSCmdBtn1[index]);
        CSCmdBtn1[index]->setMinimumWidth(90);
        connect(CSCmdBtn1[index], &QPushButton::clicked, this, [this, i = index] { CSCmdBtn1_Click(i); });
    }
    b->addWidget(CSCmdBtn1[2]);
    b->addStretch();
    b->addWidget(CSCmdBtn1[3]);
    b->addWidget(CSCmdBtn1[4]);
    outer->addWidget(bottom_);
}

// Covers a window deleted without a close event. The comparison protects the entry of a newer
// window when an older one is deleted late.
kl_bun::~kl_bun()
{
    if (loadedWindow() == this) loadedWindow() = nullptr;
}

kl_bun* kl_bun::Loaded() { return loadedWindow(); }

// An open window is reused, so there is one at a time. Its order has to be saved before Disp,
// because Disp replaces pick_ and ROW_SAVE would then write to the new request's master.
void kl_bun::Open(const SentencePick& pick)
{
    if (kl_bun* open = Loaded()) {
        // The master shown keeps the order the user gave it before the window turns.
        open->ROW_SAVE();
        open->Disp(pick);
        open->raise();
        open->activateWindow();
        return;
    }
    auto* window = new kl_bun;
    window->Disp(pick);
    ZkGlobal::CenterForm(window);
    app::ShowOnItsOwn(window);
}

// With the folder D:\Bun and the name BUN_012 this gives D:\Bun\BUN_012.MDB.
QString kl_bun::MasterPath() const
{
    return ZkGlobal::AddTrailingBackslash(kelst::State().TextMasterFolder) + pick_.MasterName + QStringLiteral(".MDB");
}

// Also runs on a window already in use, so it sets everything that depends on the request anew:
// box size, limits, text and list. The title box keeps its content.
void kl_bun::Disp(const SentencePick& pick)
{
    // Comes first, since MasterPath and BUN_LOAD read pick_.
    pick_ = pick;
    QDir().mkpath(kelst::State().TextMasterFolder);
    const QString path = MasterPath();
    if (!ZkGlobal::FileExists(path)) {
        jet::DatabasePtr slot;
        try {
            // The limit decides the kind of master: 200 bytes or more gives kind 2, 199 or less
            // gives kind 1.
            kelst::CreateTextMasterDatabase(pick_.MaxLength >= 200 ? 2 : 1, pick_.MaxLength, path, slot);
        } catch (const vb::Error& e) {
            ZkGlobal::ShowFatalError(e);
        }
        // The creator's handle is given up before BUN_LOAD opens the same file by its path.
        DAV_EVI::CloseDatabase(slot);
    }
    // The asking field's size is in twips, so the box gets the same extent and lines break much as
    // they do there.
    ImText1[1]->setFixedSize(app::TwipsToPixels(static_cast<int>(pick_.FieldWidth)),
                             app::TwipsToPixels(static_cast<int>(pick_.FieldHeight)));
    // The limit goes in before the text, so the text does not meet the limit of the request
    // before.
    ImText1[1]->SetMaxLength(pick_.MaxLength);
    ImText1[1]->SetText(pick_.CurrentText);
    vaSpread1->SetCol(3);
    // Row -1 stands for the whole column, so the limit applies to column 3 in full.
    vaSpread1->SetRow(-1);
    vaSpread1->SetEditMaxLength(pick_.MaxLength);
    BUN_LOAD();
}

// A cell that cannot be read and a cell holding Null both give an empty string, so callers need no
// check of their own.
QString kl_bun::Cell(int col, int row) const
{
    vb::Variant v;
    if (!vaSpread1->GetText(col, row, v)) return QString();
    return v.isNull() ? QString() : v.toText();
}

int kl_bun::activeRow() const { return vaSpread1->ActiveRow(); }

// Works on the rows the grid has at the time, so SetMaxRows must come before it, and the texts
// after it because it blanks them. Without rows it does nothing.
void kl_bun::SPREAD_INIT()
{
    const int rows = vaSpread1->MaxRows();
    if (rows <= 0) return;
    for (int r = 1; r <= rows; ++r)
        for (int c = 0; c <= 3; ++c) vaSpread1->SetText(c, r, vb::Variant(QString()));
    vaSpread1->SetRow(-1);
    vaSpread1->SetCol(1);
    vaSpread1->SetCellType(grid::kTypeCheck);
    vaSpread1->SetTypeCenter(true);
    vaSpread1->SetCol(2);
    vaSpread1->SetCellType(grid::kTypeEdit);
    vaSpread1->SetEditMaxLength(20);
    vaSpread1->SetCol(3);
    vaSpread1->SetCellType(grid::kTypeEdit);
    vaSpread1->SetEditMaxLength(pick_.MaxLength);
    // An unticked cell holds "0" and a ticked one "1"; BUN_DEL looks for exactly "1".
    for (int r = 1; r <= rows; ++r) vaSpread1->SetText(1, r, vb::Variant(QStringLiteral("0")));
}

// Reads the sentences into memory first: the number of rows is then known before the grid is
// sized, and the master is no longer in use while the grid is filled. Ticks are lost, as
// SPREAD_INIT resets them.
void kl_bun::BUN_LOAD()
{
    struct Row {
        QString title, text;
    };
    std::vector<Row> rows;
    const std::int16_t max = pick_.MaxLength;
    DAV_EVI::WithDatabase(MasterPath(), [&](jet::Database& db) {
        auto rs = db.OpenRecordset(kTable, jet::dbOpenTable);
        rs->SetIndex(QStringLiteral("IDX2"));
        if (!rs->IsEOF()) rs->MoveFirst();
        for (; !rs->IsEOF(); rs->MoveNext()) {
            // Below, the text is padded with max spaces so that the cut has its full length, and
            // RTrim removes the padding. With max 10, a 3-byte text grows to 13 bytes, is cut to
            // 10 and trimmed back to 3. Trailing spaces in the stored sentence go too, and a limit
            // of 0 gives an empty one.
            const QString text = DAV_EVI::NullToEmpty(rs->Value(kText)).toText();
            // A stored sentence longer than the field takes shows cut at its byte limit.
            const QString cut =
                max > 0 ? GLOBAL::MidBytes(vb::Variant(text + QString(max, u' ')), vb::Variant(1), max) : QString();
            rows.push_back({DAV_EVI::NullToEmpty(rs->Value(kTitle)).toText(), vb::RTrim(cut)});
        }
    });
    vaSpread1->SetMaxRows(static_cast<int>(rows.size()));
    SPREAD_INIT();
    for (int r = 1; r <= static_cast<int>(rows.size()); ++r) {
        vaSpread1->SetText(2, r, vb::Variant(rows[r - 1].title));
        vaSpread1->SetText(3, r, vb::Variant(rows[r - 1].text));
    }
    if (!rows.empty()) vaSpread1->userMoveTo(1, 1);
}

// Writes the row number of each listed sentence into its record. It returns early for an empty
// grid or a master whose file does not exist. The transaction keeps the old order whole if a write
// fails part way.
void kl_bun::ROW_SAVE()
{
    const int rows = vaSpread1->MaxRows();
    if (rows <= 0 || !ZkGlobal::FileExists(MasterPath())) return;
    DAV_EVI::WithDatabase(MasterPath(), [&](jet::Database& db) {
        dbscope::Transaction transaction(db);
        auto rs = db.OpenRecordset(kTable, jet::dbOpenTable);
        rs->SetIndex(QStringLiteral("IDX1"));
        for (int r = 1; r <= rows; ++r) {
            rs->Seek(QStringLiteral("="), {vb::Variant(Cell(2, r))});
            // A title in the grid without a record is passed over. BUN_SAVE relies on this when it
            // calls here before the new sentence is stored.
            if (rs->NoMatch()) continue;
            rs->Edit();
            rs->SetValue(kPosition, vb::Variant(static_cast<double>(r)));
            rs->Update();
        }
        // The recordset is let go before the commit, so nothing is still open on the table at that
        // point.
        rs.reset();
        transaction.Commit();
    });
}

// The title decides what happens: an unknown one adds a sentence at the top, a known one replaces
// the sentence after a question. Both ways end in ROW_SAVE and BUN_LOAD, so the grid shows what is
// stored.
void kl_bun::BUN_SAVE()
{
    const QString title = ImText1[0]->Text();
    const QString text = ImText1[1]->Text();
    // Trimming serves the test alone; the title is sought and stored as typed, with its spaces.
    if (vb::Trim(title).isEmpty()) {
        QApplication::beep();
        ui::MsgBox(QStringLiteral("登録する文章のタイトルを入力して下さい！"), ui::vbExclamation | ui::vbOKOnly);
        ZkGlobal::FocusFormControl(this, ImText1[0]);
        return;
    }
    if (vb::Trim(text).isEmpty()) {
        QApplication::beep();
        ui::MsgBox(QStringLiteral("登録する文章が入力されていません！"), ui::vbExclamation | ui::vbOKOnly);
        ZkGlobal::FocusFormControl(this, ImText1[1]);
        return;
    }
    // The lookup is a database call of its own, so the master is not held open while the user
    // answers the question further down.
    bool exists = false;
    if (!DAV_EVI::WithDatabase(MasterPath(), [&](jet::Database& db) {
            auto rs = db.OpenRecordset(kTable, jet::dbOpenTable);
            rs->SetIndex(QStringLiteral("IDX1"));
            rs->Seek(QStringLiteral("="), {vb::Variant(title)});
            exists = !rs->NoMatch();
        }))
        return;
    if (!exists) {
        // The new sentence goes on top: every stored one moves one place down first.
        const int rows = vaSpread1->MaxRows();
        // The extra row must exist before the last sentence moves into it. The copy runs from the
        // bottom up: with 2 rows, 2 goes to 3, then 1 to 2, and row 1 is free. From the top down,
        // row 1 would overwrite the others.
        vaSpread1->SetMaxRows(rows + 1);
        for (int r = rows; r >= 1; --r)
            for (int c = 1; c <= 3; ++c) vaSpread1->SetText(c, r + 1, vb::Variant(Cell(c, r)));
        vaSpread1->SetText(1, 1, vb::Variant(QStringLiteral("0")));
        vaSpread1->SetText(2, 1, vb::Variant(title));
        vaSpread1->SetText(3, 1, vb::Variant(text));
        // Moves the stored sentences to 2 and up, leaving place 1 for the record added next. The
        // new title in row 1 has no record yet and is skipped.
        ROW_SAVE();
        if (!DAV_EVI::WithDatabase(MasterPath(), [&](jet::Database& db) {
                auto rs = db.OpenRecordset(kTable, jet::dbOpenTable);
                rs->AddNew();
                rs->SetValue(kPosition, vb::Variant(1.0));
                rs->SetValue(kTitle, vb::Variant(title));
                rs->SetValue(kText, vb::Variant(text));
                rs->Update();
            })) {
            // The grid already shows the new sentence although it was not stored; reading again
            // brings it back to the master's content.
            BUN_LOAD();
            return;
        }
        ui::MsgBox(QStringLiteral("新規に文章を登録しました！"), ui::vbInformation | ui::vbOKOnly);
    } else {
        QApplication::beep();
        if (ui::MsgBox(QStringLiteral("すでに同じタイトルの文章が存在します！更新しても良いですか？"),
                       ui::vbQuestion | ui::vbYesNo) != ui::vbYes)
            return;
        if (!DAV_EVI::WithDatabase(MasterPath(), [&](jet::Database& db) {
                auto rs = db.OpenRecordset(kTable, jet::dbOpenTable);
                rs->SetIndex(QStringLiteral("IDX1"));
                rs->Seek(QStringLiteral("="), {vb::Variant(title)});
                // The record is sought afresh after the question; if it has gone meanwhile,
                // nothing is written.
                if (rs->NoMatch()) return;
                rs->Edit();
                rs->SetValue(kTitle, vb::Variant(title));
                rs->SetValue(kText, vb::Variant(text));
                rs->Update();
            }))
            return;
        ui::MsgBox(QStringLiteral("文章を更新しました！"), ui::vbInformation | ui::vbOKOnly);
    }
    ROW_SAVE();
    BUN_LOAD();
}

// Deletes by title, in one transaction, so a failure part way does not leave half of the ticked
// sentences deleted. The grid keeps its rows; the caller lists the master again with BUN_LOAD.
void kl_bun::BUN_DEL()
{
    const int rows = vaSpread1->MaxRows();
    DAV_EVI::WithDatabase(MasterPath(), [&](jet::Database& db) {
        dbscope::Transaction transaction(db);
        auto rs = db.OpenRecordset(kTable, jet::dbOpenTable);
        rs->SetIndex(QStringLiteral("IDX1"));
        for (int r = 1; r <= rows; ++r) {
            if (Cell(1, r) != QStringLiteral("1")) continue;
            rs->Seek(QStringLiteral("="), {vb::Variant(Cell(2, r))});
            if (!rs->NoMatch()) rs->Delete();
            vaSpread1->SetText(1, r, vb::Variant(QStringLiteral("0")));
        }
        rs.reset();
        transaction.Commit();
    });
}

// Swaps title and sentence; column 1 is left alone. The cell of row a is held in first, as it is
// overwritten before row b receives it.
void kl_bun::exchangeRows(int a, int b)
{
    for (int c = 2; c <= 3; ++c) {
        const QString first = Cell(c, a);
        vaSpread1->SetText(c, a, vb::Variant(Cell(c, b)));
        vaSpread1->SetText(c, b, vb::Variant(first));
    }
}

// With row 3 active, rows 3 and 2 change places, the order is stored and the cursor follows to row
// 2. Row 1 has nothing above it, and 0 means no active row.
void kl_bun::MoveRowUp()
{
    const int a = activeRow();
    if (a < 2) return;
    exchangeRows(a, a - 1);
    ROW_SAVE();
    vaSpread1->userMoveTo(vaSpread1->ActiveCol() < 1 ? 1 : vaSpread1->ActiveCol(), a - 1);
}

// The mirror of MoveRowUp: the last row stays where it is, and a column below 1 is taken as 1 when
// the cursor follows.
void kl_bun::MoveRowDown()
{
    const int a = activeRow();
    if (a == 0 || a >= vaSpread1->MaxRows()) return;
    exchangeRows(a, a + 1);
    ROW_SAVE();
    vaSpread1->userMoveTo(vaSpread1->ActiveCol() < 1 ? 1 : vaSpread1->ActiveCol(), a + 1);
}

void kl_bun::SSCommand1_Click(int index)
{
    switch (index) {
    case 0:
    case 1:
        for (int r = 1; r <= vaSpread1->MaxRows(); ++r)
            vaSpread1->SetText(1, r, vb::Variant(index == 0 ? QStringLiteral("1") : QStringLiteral("0")));
        break;
    case 7: MoveRowUp(); break;
    case 8: MoveRowDown(); break;
    default: break;
    }
}

// Deleting asks first; BUN_LOAD afterwards removes the deleted rows from the grid and closes the
// gaps in the row numbers on screen.
void kl_bun::CSCmdBtn1_Click(int index)
{
    switch (index) {
    case 2: close(); break;
    case 3: BUN_SAVE(); break;
    case 4:
        QApplication::beep();
        if (ui::MsgBox(QStringLiteral("印欄にチェックの入っている文章を削除しても良いですか？"),
                       ui::vbQuestion | ui::vbYesNo) != ui::vbYes)
            return;
        BUN_DEL();
        BUN_LOAD();
        break;
    default: break;
    }
}

// Row 0 is the heading and is ignored. Registering after a recall replaces the sentence if the
// title is unchanged, and adds a new one if the title was altered to one not yet stored.
void kl_bun::vaSpread1_DblClick(int, int row)
{
    if (row < 1 || row > vaSpread1->MaxRows()) return;
    ImText1[0]->SetText(Cell(2, row));
    ImText1[1]->SetText(vb::RTrim(Cell(3, row)));
}

// Enter (13) in the title box moves on to the sentence box; setting the key to 0 swallows it. Keys
// in the sentence box pass through untouched.
void kl_bun::ImText1_KeyPress(int index, int& keyAscii)
{
    if (index != 0 || keyAscii != 13) return;
    keyAscii = 0;
    ZkGlobal::FocusFormControl(this, ImText1[1]);
}

// Stores the order first, so it is kept whatever the user answers about the sentence.
void kl_bun::closeEvent(QCloseEvent* e)
{
    if (closed_) {
        e->accept();
        return;
    }
    // Set before the question appears: the message box runs its own event loop, and a second close
    // arriving there must not save and ask again.
    closed_ = true;
    ROW_SAVE();
    const QString text = ImText1[1]->Text();
    // Nobody to hand the sentence to: the window that asked has closed meanwhile.
    if (!vb::Trim(text).isEmpty() && pick_.Caller) {
        QApplication::beep();
        // Caller is tested again after the answer, because the asking window can close while the
        // question is up and the QPointer then turns null. The call goes by method name, so this
        // window need not know the caller's class.
        if (ui::MsgBox(QStringLiteral("この文章を評価書に代入しますか？"), ui::vbQuestion | ui::vbYesNo) == ui::vbYes &&
            pick_.Caller)
            QMetaObject::invokeMethod(pick_.Caller.data(), "SetFieldText", Q_ARG(int, pick_.FieldIndex),
                                      Q_ARG(QString, vb::RTrim(text)));
    }
    if (loadedWindow() == this) loadedWindow() = nullptr;
    e->accept();
}
