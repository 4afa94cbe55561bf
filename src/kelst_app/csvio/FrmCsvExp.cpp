/*
 * Runs the window in which a user picks which site-record items go to CSV files, in what order and
 * for which municipalities. The left grid (Spd[0], also reached through Items) is the fixed
 * catalogue, and the right grid (Spd[1], through Template) is the list being built from it. The
 * add buttons copy catalogue rows across, and saved templates fill the same list through
 * ApplyTemplate. Column 3 of the right grid, the item number as text, is the value that
 * TemplateValues and Choices hand on. ExportMunicipalities checks the fields, takes a snapshot
 * with Choices and leaves the writing to the csvio function of the same name.
 */
#include "platform/outside_headers.h"

#include "csvio/FrmCsvExp.h"

#include "common/data_file_folder.h"
#include "common/dialog_kit.h"
#include "common/file_dialogs.h"
#include "common/form_utilities.h"
#include "common/municipality_files.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "common/trash_question.h"
#include "common/window_positions.h"
#include "kit/field_guard.h"
#include "kit/work_windows.h"
#include "masters/code_lists.h"
#include "platform/controls/number_field.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QVBoxLayout>

FrmCsvExp::FrmCsvExp(QWidget* parent)
    : csvio::CsvWindow(QStringLiteral("FrmCsvExp"), QStringLiteral("CSVデータ出力"), csvio::TemplateKind::Export,
                       parent)
{
    QGridLayout* body = MakeBody();

    ImTxt[0] = new QLineEdit(this);
    ImTxt[0]->setObjectName(QStringLiteral("ImTxt_0"));
    MakeButton(0, QStringLiteral("参照"));
    MakeButton(4, QStringLiteral("全て削除"));
    MakeButton(5, QStringLiteral("選択行削除"));
    MakeButton(6, QStringLiteral("⑥出力開始"));
    kelst::LeavingButton(MakeButton(7, QStringLiteral("閉じる")))->hide();
    QFont bold = Cmd[6]->font();
    bold.setBold(true);
    // Dereferences Cmd 0, 4, 5, 6 and 7, so every MakeButton call above has to come first.
    ConnectButtons();

    body->addWidget(StepLabel(QStringLiteral("①出力先ﾌｫﾙﾀﾞ"), this), 0, 0);
    body->addLayout(PathRow(ImTxt[0], Cmd[0], Cmd[6]), 0, 1);
    Opt[0] = new QRadioButton(QStringLiteral("市区町村を指定"), this);
    Opt[1] = new QRadioButton(QStringLiteral("全市区町村を出力"), this);
    body->addWidget(StepLabel(QStringLiteral("②出力県コード"), this), 1, 0);
    body->addLayout(CodeRow(QStringLiteral("③出力市区町村")), 1, 1);
    body->addWidget(StepLabel(QStringLiteral("④設定リスト"), this), 2, 0);
    body->addLayout(TemplateRow(), 2, 1);

    auto* noteRow = new QHBoxLayout;
    noteRow->addWidget(SaveTemplateNote());
    noteRow->addStretch();
    // Chk[0] is not created in this constructor; the base class must have made it by this point.
    Chk[0]->setText(QStringLiteral("先頭行に見出しを出力する"));
    noteRow->addWidget(Chk[0]);
    noteRow->addSpacing(18);
    noteRow->addWidget(Cmd[4]);
    noteRow->addWidget(Cmd[5]);
    body->addLayout(noteRow, 3, 0, 1, 2);

    BuildGrids(body, bold);

    // Attached after BuildGrids, which has the two grids made. From here on a grid can be reached
    // by its wrapper or by Spd directly, and both act on the same rows.
    Items.StartObject(Spd[0]);
    Template.StartObject(Spd[1]);
    // 15465 by 9450 twips is 1031 by 630 pixels at 96 dpi (15 twips to the pixel). The default
    // size is set before the restore so that it cannot overwrite what the restore sets.
    resize(app::TwipsToPixels(15465), app::TwipsToPixels(9450));
    MduWnd::RestoreFormPosition(this);
}

// 参照, the two delete buttons, 出力開始 and 閉じる.
void FrmCsvExp::ConnectButtons()
{
    connect(Cmd[0], &QPushButton::clicked, this, [this] { ChooseOutputFolder(); });
    // The second button, No, is the default in both delete questions, so pressing Enter straight
    // away deletes nothing.
    connect(Cmd[4], &QPushButton::clicked, this, [this] {
        if (ui::MsgBox(QStringLiteral("全設定内容を削除しても良いですか？"),
                       ui::vbQuestion | ui::vbYesNo | ui::vbDefaultButton2) == ui::vbYes)
            DeleteTemplateRows(0);
    });
    connect(Cmd[5], &QPushButton::clicked, this, [this] {
        if (ui::MsgBox(QStringLiteral("選択している行の内容を削除しても良いですか？"),
                       ui::vbQuestion | ui::vbYesNo | ui::vbDefaultButton2) == ui::vbYes)
            DeleteTemplateRows(-1);
    });
    connect(Cmd[6], &QPushButton::clicked, this, [this] { ExportMunicipalities(); });
    connect(Cmd[7], &QPushButton::clicked, this, [this] { close(); });
}

// ⑤ the items and the template with the buttons between and above them.
void FrmCsvExp::BuildGrids(QGridLayout* body, const QFont& bold)
{
    // The index is the button's role: 0 adds one item, 1 moves up, 2 moves down, 3 adds all.
    // MoveTemplateRow takes the same 1 and 2 as its direction.
    static const char16_t* captions[4] = {u"⑤\n→\n選択", u"上へ", u"下へ", u"⑤\n→\n全選択"};
    for (int i = 0; i < 4; ++i) {
        CsCmd[i] = new QPushButton(QString::fromUtf16(captions[i]), this);
        CsCmd[i]->setObjectName(QStringLiteral("CsCmd_%1").arg(i));
        CsCmd[i]->setAutoDefault(false);
        CsCmd[i]->installEventFilter(this);
    }
    // The two add buttons have captions of three and four lines, hence the fixed tall size.
    for (int i : {0, 3}) {
        CsCmd[i]->setFont(bold);
        CsCmd[i]->setFixedSize(64, 96);
    }
    connect(CsCmd[0], &QPushButton::clicked, this, [this] { AddSelectedItem(); });
    connect(CsCmd[3], &QPushButton::clicked, this, [this] { AddAllItems(); });
    connect(CsCmd[1], &QPushButton::clicked, this, [this] { MoveTemplateRow(1); });
    connect(CsCmd[2], &QPushButton::clicked, this, [this] { MoveTemplateRow(2); });
    // Has to precede the layout code below, which places Spd[0] and Spd[1].
    MakeGrids();
    auto* grids = new QHBoxLayout;
    grids->addWidget(Spd[0], 1);
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(CsCmd[0]);
    middle->addSpacing(12);
    middle->addWidget(CsCmd[3]);
    middle->addStretch();
    grids->addLayout(middle);
    auto* right = new QVBoxLayout;
    auto* moves = new QHBoxLayout;
    moves->addWidget(CsCmd[1]);
    moves->addWidget(CsCmd[2]);
    moves->addStretch();
    right->addLayout(moves);
    right->addWidget(Spd[1], 1);
    grids->addLayout(right, 1);
    body->addLayout(grids, 4, 0, 1, 2);
    body->setRowStretch(4, 1);
}

// Runs before Qt deletes the child widgets, so the wrappers let go while the grids still exist.
// After a close that went through ClosingSaved this is the second EndObject on each wrapper.
FrmCsvExp::~FrmCsvExp()
{
    Items.EndObject();
    Template.EndObject();
}

void FrmCsvExp::Open()
{
    auto* window = new FrmCsvExp;
    app::HostWindow(window);
    window->Disp();
}

void FrmCsvExp::Initialise() { InitialiseWindow(); }

// The order matters: the grids get their columns before rows go in, and the catalogue is filled
// before a template is selected, because ApplyTemplate looks its captions up there and leaves them
// out while the catalogue is empty.
void FrmCsvExp::InitialiseWindow()
{
    FillTemplateList(QString());
    SetUpGrids();
    FillItemCatalogue();
    RestoreSettings();
    ArrangeGrids();
    SelectLastTemplate();
}

void FrmCsvExp::SetUpGrids()
{
    SetUpLockedGrid(Template,
                    {{u"F_CODE", 6, 60}, {u"出力先 項目", 25, 60}, {u"対象列番号", 8, 60}, {u"対象文字列", 20, 200}},
                    0x00FF0000u);
    // Column 1 is never filled by CopyItemInto or ApplyTemplate, and column 4 holds a second copy
    // of the caption; both are kept out of the user's sight.
    Template.SetCellHidden(1, -4, true);
    Template.SetCellHidden(4, -4, true);
    SetUpLockedGrid(Items, {{u"出力元列番号", 8, 60}, {u"出力元 項目", 41, 200}}, 0x00800000u);
}

void FrmCsvExp::InsertCatalogueRow(int& row) { AddRow(Items, row); }

// A row of 0 appends and any other value inserts at that row. The argument comes back as the
// number of the new row, which callers then write to.
void FrmCsvExp::InsertTemplateRow(int& row) { AddRow(Template, row); }

// Item n must stand in row n: ApplyTemplate uses a stored item number directly as the catalogue
// row to read the caption from. Sorting or filtering this grid would break that.
void FrmCsvExp::FillItemCatalogue()
{
    for (int n = 1; n <= csvio::kExportItemCount; ++n) {
        int row = 0;
        InsertCatalogueRow(row);
        Items.SetCellValue(1, n, vb::Variant(static_cast<std::int32_t>(n)));
        Items.SetCellValue(2, n, vb::Variant(csvio::ExportItemCaption(n)));
    }
}

// The key is the one ChooseOutputFolder saves under; change both together.
void FrmCsvExp::RestoreSettings() { RestoreCommonSettings(ImTxt[0], QStringLiteral("CsvOutPath")); }

void FrmCsvExp::ArrangeGrids() { updateGeometry(); }

void FrmCsvExp::CopyItemInto(int templateRow, int itemRow)
{
    const QString caption = GridText(Spd[0], 2, itemRow);
    Template.SetCellValue(2, templateRow, vb::Variant(caption));
    Template.SetCellValue(3, templateRow, vb::Variant(GridText(Spd[0], 1, itemRow)));
    Template.SetCellValue(4, templateRow, vb::Variant(caption));
}

// Repeated presses copy consecutive items in order. With five template rows and row 2 active, item
// 7 goes in at row 2 and the old row 2 becomes row 3; then row 3 and item 8 become active, so the
// next press puts item 8 right after item 7.
void FrmCsvExp::AddSelectedItem()
{
    const int item = Spd[0]->ActiveRow();
    if (item < 1 || item > Spd[0]->MaxRows()) return;
    const int rows = Spd[1]->MaxRows();
    int r = Spd[1]->ActiveRow();
    // The last row counts as the end too, so with five rows and row 5 active the item becomes row
    // 6 rather than pushing row 5 down.
    if (rows == 0 || r < 1 || r >= rows) {
        // After the last row (or into an empty grid): appended.
        r = 0;
        InsertTemplateRow(r);
    } else {
        // At the active row, the rows from there moving down.
        InsertTemplateRow(r);
    }
    CopyItemInto(r, item);
    Template.MoveActiveRow(r);
    // On the last catalogue item neither grid advances. After an append the template stays on its
    // new last row, which makes the next press append again.
    if (item < Spd[0]->MaxRows()) {
        Items.MoveActiveRow(item + 1);
        if (r < Spd[1]->MaxRows()) Template.MoveActiveRow(r + 1);
    }
}

void FrmCsvExp::AddAllItems()
{
    if (Spd[1]->MaxRows() > 0 &&
        ui::MsgBox(QStringLiteral("既に設定されている項目はクリアされます。\r\nよろしいですか？"),
                   ui::vbQuestion | ui::vbYesNo) != ui::vbYes)
        return;
    Spd[1]->SetReDraw(false);
    // Emptied first so that the appended rows start at 1 and follow the catalogue's order.
    Spd[1]->SetMaxRows(0);
    for (int item = 1; item <= Spd[0]->MaxRows(); ++item) {
        int r = 0;
        InsertTemplateRow(r);
        CopyItemInto(r, item);
    }
    Spd[1]->SetReDraw(true);
}

void FrmCsvExp::RenumberTemplateRows()
{
    for (int r = 1; r <= Spd[1]->MaxRows(); ++r) Spd[1]->SetText(0, r, vb::Variant(QString::number(r)));
}

// Direction 1 is up and 2 is down. Contents are exchanged rather than rows moved, so the row count
// never changes.
void FrmCsvExp::MoveTemplateRow(int direction)
{
    const int r = Spd[1]->ActiveRow();
    const int rows = Spd[1]->MaxRows();
    if (r < 1 || r > rows) return;
    if ((direction == 2 && r == rows) || (direction == 1 && r == 1)) {
        ui::MsgBox(QStringLiteral("これ以上移動できません。"), ui::vbInformation, windowTitle());
        return;
    }
    Spd[1]->SetReDraw(false);
    const int target = direction == 1 ? r - 1 : r + 1;
    // The two rows exchange their four cells.
    for (int c = 1; c <= 4; ++c) {
        // Both texts are read before either cell is written; otherwise one of them would be lost.
        const QString a = GridText(Spd[1], c, r), b = GridText(Spd[1], c, target);
        Template.SetCellValue(c, r, vb::Variant(b));
        Template.SetCellValue(c, target, vb::Variant(a));
    }
    RenumberTemplateRows();
    Spd[1]->SetReDraw(true);
    // The active row follows the moved contents, so pressing again carries the same item further.
    Template.MoveActiveRow(target);
}

// Mode -1 deletes by selection; any other value empties the whole list.
void FrmCsvExp::DeleteTemplateRows(int mode)
{
    if (mode == -1) Template.DeleteRow(-2, 1);
    else Spd[1]->SetMaxRows(0);
}

void FrmCsvExp::ChooseOutputFolder()
{
    const QString chosen = ZkGlobal::SelectFolder(this);
    ImTxt[0]->setText(chosen);
    // These helpers answer in Visual Basic style, where -1 is True. A path is remembered only when
    // its folder exists.
    if (!chosen.isEmpty() && ZkGlobal::FolderExists(chosen) == -1)
        MduFileOperation::SaveAppSetting(objectName(), QStringLiteral("CsvOutPath"), chosen);
}

// ---- templates ----

QStringList FrmCsvExp::TemplateValues() const
{
    // Blank values are kept as well, so the position in the list stays the row number less one.
    QStringList values;
    for (int r = 1; r <= Spd[1]->MaxRows(); ++r) values << GridText(Spd[1], 3, r);
    return values;
}

// Each line adds one row, but its value goes to the row the line names. If the second line names
// row 3, only two rows exist yet, so its value is dropped and the added row stays blank.
void FrmCsvExp::ApplyTemplate(const std::vector<csvio::TemplateLine>& lines)
{
    Spd[1]->SetReDraw(false);
    Spd[1]->SetMaxRows(0);
    const int items = Spd[0]->MaxRows();
    for (const csvio::TemplateLine& line : lines) {
        int appended = 0;
        InsertTemplateRow(appended);
        const int k = line.row;
        if (k > Spd[1]->MaxRows()) continue;
        Template.SetCellValue(3, k, vb::Variant(line.value));
        const double v = vb::Val(vb::Trim(line.value));
        // An empty, zero or negative value keeps its text in column 3 but gets a blank caption.
        if (vb::Trim(line.value).isEmpty() || v <= 0) {
            Template.SetCellValue(2, k, vb::Variant(QString()));
            continue;
        }
        // A number past the catalogue also keeps its text, with no caption set.
        if (v > items || items == 0) continue;
        // Val reads the leading number of the text and half rounds to even, so "5" takes the
        // caption in row 5 and "2.5" the one in row 2.
        const QString caption = GridText(Spd[0], 2, static_cast<int>(vb::roundHalfEven(v)));
        Template.SetCellValue(2, k, vb::Variant(caption));
        Template.SetCellValue(4, k, vb::Variant(caption));
    }
    Spd[1]->SetReDraw(true);
}

// ---- the run ----

csvio::ExportChoices FrmCsvExp::Choices()
{
    csvio::ExportChoices c;
    c.outputFolder = ImTxt[0]->text();
    c.prefectureCode = ImNumber1[0]->Value();
    // Anything but the single-municipality choice counts as all.
    c.allMunicipalities = !Opt[0]->isChecked();
    c.municipalityNumber = ImNumber1[1]->Value();
    c.heading = Chk[0]->isChecked();
    for (int r = 1; r <= Spd[1]->MaxRows(); ++r) {
        // itemTexts and captions run in parallel: entry r - 1 of each comes from template row r.
        c.itemTexts << GridText(Spd[1], 3, r);
        c.captions << GridText(Spd[1], 2, r);
    }
    return c;
}

// Every check returns before anything is written, and the order decides which message the user
// sees first: folder, prefecture, municipality, then the site file.
void FrmCsvExp::ExportMunicipalities()
{
    if (vb::Trim(ImTxt[0]->text()).isEmpty()) {
        ui::MsgBox(QStringLiteral("出力先フォルダが設定されていません。"), ui::vbInformation);
        return;
    }
    if (ImNumber1[0]->Value() == 0) {
        ui::MsgBox(QStringLiteral("県コードが設定されていません。"), ui::vbInformation);
        return;
    }
    const QString folder = kelst::CurrentDataFileFolder();
    if (Opt[0]->isChecked()) {
        const double number = ImNumber1[1]->Value();
        if (number == 0) {
            ui::MsgBox(QStringLiteral("市区町村が設定されていません。"), ui::vbInformation);
            return;
        }
        // A code its master does not hold, or a name beside it that is not the code's,
        // is said and nothing is written.
        if (!kelst::SettleFields(this)) return;
        const QString site = kelst::MunicipalityFilePath(folder, number, kelst::SiteRecordFile);
        // Only the single choice is checked for its site file here; a run over all municipalities
        // that finds nothing is reported through the outcome at the end.
        if (ZkGlobal::FileExists(site) != -1) {
            ui::MsgBox(vb::Variant(number).toText() + u' ' + ImText1[1]->text() +
                           QStringLiteral(" の標準宅地調書が存在しませんでした。"),
                       ui::vbOKOnly);
            return;
        }
    } else if (!kelst::SettleFields(this)) {
        return;
    }
    // Taken after SettleFields has succeeded, so the file list for the trash question and the
    // export itself work from the same settled values.
    const csvio::ExportChoices choices = Choices();
    // An earlier file of a name the run writes goes to the trash; where no trash
    // takes one, the run asks once, naming each, before anything is written.
    try {
        if (!kelst::MayReplaceWithoutTrash(csvio::ExportFiles(choices, folder), kelst::Links::WrittenThrough)) return;
    } catch (const vb::Error& e) {
        ZkGlobal::ShowFatalError(e);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    csvio::ExportOutcome outcome;
    try {
        outcome = csvio::ExportMunicipalities(choices, folder);
    } catch (const vb::Error& e) {
        // Qt stacks override cursors, so each set needs its own restore. It comes before the error
        // dialog, which would otherwise appear under the wait cursor.
        QApplication::restoreOverrideCursor();
        ZkGlobal::ShowFatalError(e);
        return;
    }
    QApplication::restoreOverrideCursor();
    ui::MsgBox(outcome == csvio::ExportOutcome::Written ? QStringLiteral("CSV出力が完了しました。")
                                                        : QStringLiteral("出力対象のデータは存在しませんでした。"),
               ui::vbInformation);
}

void FrmCsvExp::ClosingSaved()
{
    Items.EndObject();
    Template.EndObject();
}
