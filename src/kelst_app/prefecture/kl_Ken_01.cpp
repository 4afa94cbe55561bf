/*
 * Shows the municipalities of the current data file's title record with a tick each, and merges
 * the data of the ticked ones into one prefecture file. Opening the window shows it and then loads
 * the list; the build button checks the ticks, asks, and runs Make_Data, which either builds a new
 * file beside the old one or merges into the file that exists. The tick column of the grid is the
 * shared state: the buttons and shift-clicks set it, the build reads it and clears the tick of
 * each municipality as it is reported done. Two further routines stand apart from this path: one
 * copies a site's stored values between two files, the other fills a grid with item names.
 */
#include "platform/outside_headers.h"

#include "prefecture/kl_Ken_01.h"

#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/database_scope.h"
#include "common/file_operations.h"
#include "common/form_utilities.h"
#include "common/grid_helpers.h"
#include "common/grid_text.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/trash_question.h"
#include "common/value_conversion.h"
#include "data/database_creators.h"
#include "data/table_names.h"
#include "kit/command_bars.h"
#include "kit/hosted_window.h"
#include "kit/work_windows.h"
#include "masters/master_files.h"
#include "neighbour/list_grids.h"
#include "platform/fs/files.h"
#include "platform/fs/trash_trial.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "prefecture/prefecture_build.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

// Builds the widgets and connections only; the grid and the name fields stay empty until
// load_kl_01 runs. The widgets have this window as parent, which deletes them with itself.
kl_Ken_01::kl_Ken_01(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("kl_Ken_01"));
    setWindowTitle(QStringLiteral("集計ファイル作成"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    kelst::AddToolbar(this, {{u"戻る", u"ID_戻る"}}, [this](const QString& toolId) { HandleToolbarCommand(toolId); });

    auto* body = new QHBoxLayout;
    body->setContentsMargins(12, 8, 12, 8);
    auto* left = new QVBoxLayout;
    auto* ticks = new QHBoxLayout;
    const char16_t* tickCaptions[] = {u"全ON", u"全OFF"};
    // Buttons 1 and 2 set and clear all ticks; index 0 is the build button made further down. The
    // index is captured by value, as the loop variable is gone when a click arrives.
    for (int i = 1; i <= 2; ++i) {
        CSCmdBtn1[i] = new QPushButton(QString::fromUtf16(tickCaptions[i - 1]), this);
        CSCmdBtn1[i]->setObjectName(QStringLiteral("CSCmdBtn1_%1").arg(i));
        connect(CSCmdBtn1[i], &QPushButton::clicked, this, [this, i] { CSCmdBtn1_Click(i); });
        ticks->addWidget(CSCmdBtn1[i]);
    }
    ticks->addStretch();
    left->addLayout(ticks);
    vaSpread1 = new grid::SpreadGrid(this);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    const kelst::TickListColumn columns[] = {
        {u"印", 3, grid::kTypeCheck}, {u"№", 4, grid::kTypeNumber}, {u"市区町村", 14, grid::kTypeEdit}};
    kelst::SetupTickList(vaSpread1, columns);
    vaSpread1->setMinimumWidth(260);
    // Remembers the last row change for tickRange, since the mouse event passes on only the button
    // and the shift state.
    connect(vaSpread1, &grid::SpreadGrid::LeaveRow, this, [this](int row, int newRow, bool&) {
        rowLeft_ = row;
        rowEntered_ = newRow;
    });
    connect(vaSpread1, &grid::SpreadGrid::MouseUp, this,
            [this](int button, int shift, int, int) { tickRange(button, shift); });
    left->addWidget(vaSpread1, 1);
    body->addLayout(left);

    auto* right = new QVBoxLayout;
    right->setContentsMargins(24, 0, 0, 0);
    const QString blue = QStringLiteral("color: #000080; font-size: 11pt;");
    auto* l1 = new QLabel(QStringLiteral("各市区町村のデータを統合します。"), this);
    l1->setStyleSheet(blue);
    auto* l2 = new QLabel(
        QStringLiteral("左記の市区町村に印をつけて、[集計ファイル作成]ボタンをクリックしてください。"), this);
    l2->setStyleSheet(blue);
    l2->setWordWrap(true);
    right->addWidget(l1);
    right->addWidget(l2);
    right->addSpacing(24);
    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("　県　名："), this), 0, 0);
    KenName = new QLabel(this);
    KenName->setObjectName(QStringLiteral("KenName"));
    KenName->setStyleSheet(QStringLiteral("color: #800000;"));
    fields->addWidget(KenName, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("ﾌｧｲﾙ名："), this), 1, 0);
    ImText1_0 = new QLineEdit(this);
    ImText1_0->setObjectName(QStringLiteral("ImText1_0"));
    fields->addWidget(ImText1_0, 1, 1);
    right->addLayout(fields);
    CSCmdBtn1[0] = new QPushButton(QStringLiteral("集計ファイル作成"), this);
    CSCmdBtn1[0]->setObjectName(QStringLiteral("CSCmdBtn1_0"));
    CSCmdBtn1[0]->setMinimumSize(180, 46);
    connect(CSCmdBtn1[0], &QPushButton::clicked, this, [this] { CSCmdBtn1_Click(0); });
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(CSCmdBtn1[0]);
    buttonRow->addStretch();
    right->addSpacing(12);
    right->addLayout(buttonRow);
    MsgLabel = new QLabel(this);
    MsgLabel->setObjectName(QStringLiteral("MsgLabel"));
    MsgLabel->setStyleSheet(QStringLiteral("color: #800000; font-size: 12pt;"));
    right->addSpacing(12);
    right->addWidget(MsgLabel);
    right->addStretch();
    body->addLayout(right, 1);
    layout->addLayout(body, 1);
}

kl_Ken_01::~kl_Ken_01() = default;

// The window is created without a parent and no pointer to it is kept here; Qt::WA_DeleteOnClose
// frees it when it closes.
void kl_Ken_01::Open()
{
    auto* window = new kl_Ken_01;
    app::HostWindow(window);
    window->Disp();
}

void kl_Ken_01::Disp()
{
    // Shown before loading, so that the message about a missing title file appears over a visible
    // window.
    show();
    load_kl_01();
}

void kl_Ken_01::load_kl_01()
{
    const QString folder = kelst::CurrentDataFileFolder();
    const QString title = kelst::TitleFilePath(folder);
    if (!ZkGlobal::FileExists(title)) {
        // The window stays open with an empty list; the municipalities come from the title file
        // alone.
        ui::MsgBox(QStringLiteral("初期設定を先に行ってください！"), ui::vbExclamation);
        return;
    }
    DAV_EVI::WithDatabase(title, [&](jet::Database& db) {
        auto rs = db.OpenRecordset(schema::kMainTable, jet::dbOpenTable);
        // Seek works on the current index, so the index has to be set first.
        rs->SetIndex(QStringLiteral("IDX1"));
        rs->Seek(QStringLiteral("="), {vb::Variant(1.0)});
        // Leaves only the lambda: without record 1 the list and both name fields stay empty, and
        // no message is shown.
        if (rs->NoMatch()) return;
        const QString name = vb::RTrim(DAV_EVI::NullToEmpty(rs->Value(QStringLiteral("県コード"))).toText());
        KenName->setText(name);
        // A proposal made from the folder and the prefecture name. The user may edit it, and
        // Make_Data takes the field as it then stands as its target.
        ImText1_0->setText(kelst::PrefectureFilePath(folder, name));
        const auto list = prefecture::TitleMunicipalities(db);
        // The grid gets its row count first, then the rows are filled from 1 with the tick off.
        vaSpread1->SetMaxRows(static_cast<int>(list.size()));
        int r = 0;
        for (const prefecture::Municipality& m : list)
            vaSpread1->SetRowValues(++r,
                                    {vb::Variant(QStringLiteral("0")), vb::Variant(m.number), vb::Variant(m.name)});
    });
}

// Works through three stages: settle whether the file is made anew, collect the ticked rows, then
// fill the file. Returning before the last stage leaves files and ticks as they were.
void kl_Ken_01::Make_Data()
{
    MsgLabel->clear();
    auto text = [&](int col, int row) { return kelst::CellText(*vaSpread1, col, row); };
    if (saidNoneTicked()) return;
    const QString target = ImText1_0->text();
    // Yes makes the file anew; No (or Cancel) merges into the file as it stands.
    bool anew = !ZkGlobal::FileExists(target);
    if (!anew) {
        // The second button is the default, so pressing Enter keeps the existing file and merges
        // into it.
        const int answer = ui::MsgBox(u'\'' + target + QStringLiteral("'は既に存在します。新規作成しますか？"),
                                      ui::vbYesNoCancel | ui::vbQuestion | ui::vbDefaultButton2);
        anew = answer == ui::vbYes;
        // Made anew, the old file goes to the trash; where no trash can take it the
        // user says first whether it may go for good. いいえ leaves it and builds nothing.
        if (anew && !kelst::MayReplaceWithoutTrash({target})) return;
    }
    const QString folder = kelst::CurrentDataFileFolder();
    // The ticked municipalities with their rows; a row whose number is 0 keeps its tick.
    std::vector<prefecture::Municipality> chosen;
    // Runs parallel to chosen: entry i is the grid row of chosen[i]. With rows 2, 3 and 5 ticked
    // and number 0 in row 3, chosen holds two entries and rows is {2, 5}, so index 1 clears the
    // tick of row 5. Both must be appended together.
    std::vector<int> rows;
    for (int r = 1; r <= vaSpread1->MaxRows(); ++r) {
        if (text(1, r) != u"1") continue;
        const double number = vb::Val(text(2, r));
        if (number == 0) continue;
        chosen.push_back({number, text(3, r)});
        rows.push_back(r);
    }
    // Serves both ways of building, with the file under construction or the existing target as its
    // argument, and answers false when the database work failed.
    const auto merge = [&](const QString& file) {
        return DAV_EVI::WithDatabase(file, [&](jet::Database& db) {
            // The same build as the prefecture list's; the municipalities not ticked
            // keep their rows.
            prefecture::FillPrefectureFile(
                db, folder, chosen, nullptr,
                [&](std::size_t i) {
                    // The label is repainted at once, because setText alone only schedules a paint
                    // for when the event loop runs again.
                    MsgLabel->setText(prefecture::ProgressText(chosen[i]));
                    MsgLabel->repaint();
                },
                [&](std::size_t i) {
                    // Taking the tick away as each municipality is reported done leaves the others
                    // marked, so after a run that stopped half-way the grid shows what remains.
                    vaSpread1->SetText(1, rows[i], vb::Variant(QStringLiteral("0")));
                    repaint();
                });
        });
    };
    // A merge that failed was told in the fatal-error box.
    struct NotMerged {};
    // Stays false on each path that ends in an exception, which is what the final message goes by.
    bool merged = false;
    try {
        if (anew) {
            // The new file is made and filled beside the old one, which keeps its name
            // (and goes to the trash) only once the new one is whole.
            merged = DAV_EVI::ReplaceWithBuilt(
                target,
                [&](const QString& building) {
                    {
                        // The empty database is created and closed again before merge opens the
                        // same file by its path.
                        jet::DatabasePtr slot;
                        kelst::CreatePrefectureDatabase(kelst::State().CurrentDataFileNumber, building, slot,
                                                        QStringLiteral("kl_") +
                                                            kelst::PrefectureFileStem(KenName->text()) +
                                                            QStringLiteral(".MDB"));
                        DAV_EVI::CloseDatabase(slot);
                    }
                    // merge reports failure as false, but the builder has to be left by an
                    // exception: returning normally would let the unfinished file take the
                    // target's place.
                    if (!merge(building)) throw NotMerged{};
                },
                fs::replacedOldFor(target));
            // Reached only without an exception, so a failed merge or a vb::Error does not bring
            // up this second message.
            if (!merged) ui::MsgBox(QStringLiteral("ファイルを作成できません。(") + target + u')', ui::vbExclamation);
        } else {
            // The existing file is filled in place; there is no copy beside it on this path.
            merged = merge(target);
        }
    } catch (const vb::Error& e) {
        ZkGlobal::ShowFatalError(e);
    } catch (const NotMerged&) {
    }
    // A merge that failed is no longer at work.
    if (merged) MsgLabel->setText(QStringLiteral("処理は終了しました。"));
    else MsgLabel->clear();
}

// Answers true after telling the user that nothing is ticked, so callers simply return. A tick
// counts here even when its row has the number 0, which Make_Data later passes over.
bool kl_Ken_01::saidNoneTicked()
{
    for (int r = 1; r <= vaSpread1->MaxRows(); ++r)
        if (kelst::CellText(*vaSpread1, 1, r) == u"1") return false;
    ui::MsgBox(QStringLiteral("作成したい市区町村に印をつけて下さい。"), ui::vbExclamation);
    return true;
}

// The index is the button's place in CSCmdBtn1: 0 builds after a question, 1 ticks every row, 2
// clears every row. Grid rows count from 1.
void kl_Ken_01::CSCmdBtn1_Click(int index)
{
    if (index == 0) {
        // Nothing ticked is said before the question, which would ask to make a file of
        // nothing.
        if (saidNoneTicked()) return;
        if (ui::MsgBox(QStringLiteral("選択した市区町村で、「") + KenName->text() +
                           QStringLiteral("」のファイルを作成します。"),
                       ui::vbYesNo) == ui::vbYes)
            Make_Data();
    } else if (index == 1 || index == 2) {
        const QString v = index == 1 ? QStringLiteral("1") : QStringLiteral("0");
        for (int r = 1; r <= vaSpread1->MaxRows(); ++r) vaSpread1->SetText(1, r, vb::Variant(v));
    }
}

void kl_Ken_01::tickRange(int, int shift)
{
    // Acts on Shift alone: the state is compared as a whole, so Shift together with another
    // modifier does nothing. The active cell must be in the tick column. Clicking row 3 and then
    // row 8 with Shift passes 3 and 8, the rows last left and entered, to MarkRange.
    if (shift != 1 || vaSpread1->ActiveCol() != 1) return;
    neighbour::MarkRange(*vaSpread1, rowLeft_, rowEntered_);
}

// Copies what is stored for one site in five value tables of the old file into the same tables of
// the new one. Rows the new file already has under other keys are left alone, and a missing old
// file means there is nothing to do.
void kl_Ken_01::Data_Import(const QString& oldPath, const QString& newPath, const QString& siteNumber)
{
    if (!ZkGlobal::FileExists(oldPath)) return;
    struct ValueTable {
        // The order of the keys matters: they are handed to the index by position. An entry of the
        // first three tables has a key of three parts with the site number, one of the SS tables a
        // key of six.
        const char16_t* name;
        std::vector<const char16_t*> keys;  // after the site number, in IDX1 order
    };
    const ValueTable tables[] = {
        {u"実数テーブル", {u"頁番号", u"値番号"}},
        {u"文字テーブル", {u"頁番号", u"値番号"}},
        {u"メモテーブル", {u"頁番号", u"値番号"}},
        {u"SS実数テーブル", {u"頁番号", u"SS番号", u"行番号", u"列番号", u"値番号"}},
        {u"SS文字テーブル", {u"頁番号", u"SS番号", u"行番号", u"列番号", u"値番号"}},
    };
    DAV_EVI::WithDatabase(oldPath, [&](jet::Database& from) {
        DAV_EVI::WithDatabase(newPath, [&](jet::Database& to) {
            // One transaction spans all five tables and is committed after the last, so their rows
            // are stored together.
            dbscope::Transaction transaction(to);
            for (const ValueTable& t : tables) {
                const QString name = QString::fromUtf16(t.name);
                // A table the old file lacks is passed over, and the new file's table is opened
                // only once there are rows to copy.
                if (!from.HasTable(name)) continue;
                auto rows = from.OpenRecordset(
                    QStringLiteral("SELECT * FROM [") + name + QStringLiteral("] WHERE 標準地番号 = ?"),
                    jet::dbOpenSnapshot, {vb::Variant(siteNumber)});
                if (rows->IsEOF()) continue;
                auto target = to.OpenRecordset(name, jet::dbOpenTable);
                target->SetIndex(QStringLiteral("IDX1"));
                for (; !rows->IsEOF(); rows->MoveNext()) {
                    std::vector<vb::Variant> key{vb::Variant(siteNumber)};
                    for (const char16_t* k : t.keys) key.push_back(rows->Value(QString::fromUtf16(k)));
                    // Looks the key up before writing, so importing the same site again rewrites
                    // its rows instead of adding them twice.
                    target->SeekOrAddNew(key);
                    // Fields are matched by name, not position, so their order may differ between
                    // the files, but the target needs every field the source has.
                    for (int i = 0; i < rows->FieldCount(); ++i)
                        target->SetValue(rows->FieldAt(i).Name, rows->Value(i));
                    target->Update();
                }
            }
            transaction.Commit();
        });
    });
}

// Lists at most 21 items in index order. Blank items are not counted, so the rows stay packed:
// "A", blank, "B" fill rows 1 and 2. Only column 2 is written.
void kl_Ken_01::load_mst_02(grid::SpreadGrid* list)
{
    DAV_EVI::WithDatabase(kl_mst::NumberMasterPath(2), [&](jet::Database& db) {
        auto rs = db.OpenRecordset(schema::kMainTable, jet::dbOpenTable);
        rs->SetIndex(QStringLiteral("IDX1"));
        // Moving to the first record of an empty recordset is an error, hence the test.
        if (!rs->IsEOF()) rs->MoveFirst();
        int count = 0;
        for (; !rs->IsEOF() && count < 21; rs->MoveNext()) {
            const QString item = DAV_EVI::NullToEmpty(rs->Value(QStringLiteral("項目"))).toText();
            if (vb::RTrim(item).isEmpty()) continue;
            ++count;
            // Rows are added only when needed; the final SetMaxRows then cuts off what a longer
            // earlier list left below.
            if (list->MaxRows() < count) list->SetMaxRows(count);
            list->SetText(2, count, vb::Variant(item));
        }
        list->SetMaxRows(count);
    });
}

void kl_Ken_01::HandleToolbarCommand(const QString& toolId)
{
    if (toolId == QStringLiteral("ID_戻る")) close();
}

void kl_Ken_01::closeEvent(QCloseEvent* event)
{
    // The callback is empty, as closing stores nothing: the ticks and an edited file name go with
    // the window.
    app::CloseHostedWindow(event, closed_, [] {});
}
