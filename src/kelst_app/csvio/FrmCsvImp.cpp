/*
 * Lets the user match the columns of a CSV file to the import items, then runs the import. The
 * left grid, Mapping, holds one row per item with its source column number and a sample; the right
 * grid, Preview, holds one row per field of the file's first record. Data goes from the path to
 * the preview, from there by the ⑥ button or a template into the mapping, and then through Choices
 * into the importer. The option buttons act by recolouring mapping rows, and other methods read
 * that colour back as state. ClaSpread wrappers and the Spd pointers address the same two grids.
 */
#include "platform/outside_headers.h"

#include "csvio/FrmCsvImp.h"

#include "common/app_folder.h"
#include "common/cls_csv_reader.h"
#include "common/data_file_folder.h"
#include "common/dialog_kit.h"
#include "common/file_dialogs.h"
#include "common/form_utilities.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "common/text_code_page.h"
#include "common/window_positions.h"
#include "kit/field_guard.h"
#include "kit/work_windows.h"
#include "map/MduMap.h"
#include "masters/code_lists.h"
#include "platform/controls/number_field.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

constexpr std::uint32_t kRequired = 0x00C0E0FFu;  // red 255, green 224, blue 192
constexpr std::uint32_t kWhite = 0x00FFFFFFu;
// More than a colour: a mapping row whose column 3 has it is not taken from the file. AssignColumn
// steps over such a row and TemplateValues stores it empty, so painting column 3 with it for looks
// alone would change behaviour.
constexpr std::uint32_t kButtonFace = grid::kColorButtonFace;

}  // namespace

FrmCsvImp::FrmCsvImp(QWidget* parent)
    : csvio::CsvWindow(QStringLiteral("FrmCsvImp"), QStringLiteral("CSVデータ取込"), csvio::TemplateKind::Import,
                       parent)
{
    QGridLayout* body = MakeBody();
    body->setHorizontalSpacing(6);

    imTxt[0] = new QLineEdit(this);
    imTxt[0]->setObjectName(QStringLiteral("imTxt_0"));
    MakeButton(0, QStringLiteral("参照"));
    MakeButton(6, QStringLiteral("⑦取込開始"));
    MakeButton(4, QStringLiteral("全てｸﾘｱ"));
    MakeButton(5, QStringLiteral("選択行ｸﾘｱ"));
    // The bold font is copied from button 6, so that button has to exist before this line.
    QFont bold = Cmd[6]->font();
    bold.setBold(true);
    ConnectButtons();

    // ① the source file and ⑦ the run; ② the prefecture, ③ the municipality.
    body->addWidget(StepLabel(QStringLiteral("①取込元ﾌｧｲﾙ"), this), 0, 0);
    body->addLayout(PathRow(imTxt[0], Cmd[0], Cmd[6]), 0, 1);
    Opt[0] = new QRadioButton(QStringLiteral("市区町村を指定"), this);
    Opt[1] = new QRadioButton(QStringLiteral("市区町村をCSVから取込"), this);
    body->addWidget(StepLabel(QStringLiteral("②県コード"), this), 1, 0);
    body->addLayout(CodeRow(QStringLiteral("③市区町村")), 1, 1);
    // Qt emits clicked for a user's click but not for setChecked, so code that sets an option
    // itself must also call the matching Apply method.
    for (int i = 0; i < 2; ++i) connect(Opt[i], &QRadioButton::clicked, this, [this] { ApplyMunicipalityOption(); });

    BuildAppraiserRow(body, bold);

    // ⑤ the template.
    body->addWidget(StepLabel(QStringLiteral("⑤設定リスト"), this), 3, 0);
    body->addLayout(TemplateRow(), 3, 1);

    auto* clearRow = new QHBoxLayout;
    clearRow->addWidget(Cmd[4]);
    clearRow->addWidget(Cmd[5]);
    clearRow->addWidget(SaveTemplateNote());
    clearRow->addStretch();
    Chk[0]->setText(QStringLiteral("先頭行を見出しとする（1行目は取り込まない）"));
    clearRow->addWidget(Chk[0]);
    body->addLayout(clearRow, 4, 0, 1, 2);

    BuildGrids(body, bold);

    // The wrappers are bound only after BuildGrids, which calls MakeGrids; the Mapping and Preview
    // calls made later depend on this binding.
    Mapping.StartObject(Spd[0]);
    Preview.StartObject(Spd[1]);
    // At 96 dpi, where 15 twips make a pixel, this is 1113 by 630 pixels. The stored position is
    // restored afterwards so that it has the last word.
    resize(app::TwipsToPixels(16695), app::TwipsToPixels(9450));
    MduWnd::RestoreFormPosition(this);
}

// 参照, 取込開始 and the two clear buttons.
void FrmCsvImp::ConnectButtons()
{
    connect(Cmd[0], &QPushButton::clicked, this, [this] { ChooseSourceFile(); });
    // A path typed (or pasted) and left shows that file's first line, as 参照 does.
    connect(imTxt[0], &QLineEdit::editingFinished, this, [this] {
        // editingFinished comes on Enter and again when the field loses focus; an unchanged path
        // is not read a second time. A file that changed under the same path is picked up by
        // RunImport, which reloads the preview itself.
        if (imTxt[0]->text() == previewedPath_) return;
        LoadSourcePreview();
    });
    connect(Cmd[6], &QPushButton::clicked, this, [this] { RunImport(); });
    // No is the default button, so a stray Enter clears nothing. The 0 passed on means all rows,
    // the -1 of the next button the active row.
    connect(Cmd[4], &QPushButton::clicked, this, [this] {
        if (ui::MsgBox(QStringLiteral("全設定内容をクリアしても良いですか？"),
                       ui::vbQuestion | ui::vbYesNo | ui::vbDefaultButton2) == ui::vbYes)
            ClearAssignments(0);
    });
    connect(Cmd[5], &QPushButton::clicked, this, [this] {
        if (ui::MsgBox(QStringLiteral("選択している行の内容をクリアしても良いですか？"),
                       ui::vbQuestion | ui::vbYesNo | ui::vbDefaultButton2) == ui::vbYes)
            ClearAssignments(-1);
    });
}

void FrmCsvImp::BuildAppraiserRow(QGridLayout* body, const QFont& bold)
{
    // ④ the appraiser.
    auto* frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* frameRow = new QHBoxLayout(frame);
    frameRow->setContentsMargins(0, 0, 0, 0);
    // The position in this list is the option's number: ApplyAppraiserOption and Choices work with
    // it, and it is stored as HyokainFlg. Reordering the captions would change the meaning of
    // settings already saved.
    static const char16_t* appraiser[3] = {u"CSVから取得する", u"ｺｰﾄﾞのみを指定しマスタから取得する",
                                           u"表題入力の担当不動産鑑定士から取得する"};
    auto* group = new QButtonGroup(frame);
    for (int i = 0; i < 3; ++i) {
        Opt_Hyokain[i] = new QRadioButton(QString::fromUtf16(appraiser[i]), frame);
        group->addButton(Opt_Hyokain[i], i);
        Opt_Hyokain[i]->setObjectName(QStringLiteral("Opt_Hyokain_%1").arg(i));
        Opt_Hyokain[i]->setFont(bold);
        Opt_Hyokain[i]->installEventFilter(this);
        connect(Opt_Hyokain[i], &QRadioButton::clicked, this, [this] { ApplyAppraiserOption(); });
        frameRow->addWidget(Opt_Hyokain[i]);
    }
    frameRow->addStretch();
    body->addWidget(StepLabel(QStringLiteral("④鑑定評価員"), this), 2, 0);
    body->addWidget(frame, 2, 1);
}

void FrmCsvImp::BuildGrids(QGridLayout* body, const QFont& bold)
{
    // ⑥ the grids.
    auto* grids = new QHBoxLayout;
    MakeGrids();
    CSCmd[0] = new QPushButton(QStringLiteral("⑥\n←\n選択"), this);
    CSCmd[0]->setObjectName(QStringLiteral("CSCmd_0"));
    CSCmd[0]->setFont(bold);
    CSCmd[0]->setFixedSize(56, 140);
    CSCmd[0]->installEventFilter(this);
    connect(CSCmd[0], &QPushButton::clicked, this, [this] { AssignColumn(); });
    grids->addWidget(Spd[0], 1);
    grids->addWidget(CSCmd[0], 0, Qt::AlignVCenter);
    grids->addWidget(Spd[1], 1);
    body->addLayout(grids, 5, 0, 1, 2);
    body->setRowStretch(5, 1);
}

FrmCsvImp::~FrmCsvImp()
{
    // ClosingSaved ends the same two objects, so after a saved close these are second calls.
    Mapping.EndObject();
    Preview.EndObject();
}

void FrmCsvImp::Open()
{
    auto* window = new FrmCsvImp;
    app::HostWindow(window);
    window->Disp();
}

void FrmCsvImp::Initialise() { InitializeWindow(); }

// The order matters. The grids get their columns before the item rows, and the rows exist before
// LoadDefaults paints rows 10 and 11. The preview is read once the settings are restored, and the
// last template comes at the end because ApplyTemplate needs both the item rows and the preview's
// samples.
void FrmCsvImp::InitializeWindow()
{
    FillTemplateList(QString());
    SetUpGrids();
    FillTargetCatalogue();
    LoadDefaults();
    ArrangeGrids();
    LoadSourcePreview();
    SelectLastTemplate();
}

void FrmCsvImp::SetUpGrids()
{
    SetUpLockedGrid(Mapping,
                    {{u"F_CODE", 6, 60}, {u"取込先 項目", 25, 60}, {u"対象列番号", 8, 60}, {u"対象文字列", 20, 200}},
                    0x00800000u);
    Mapping.SetCellHidden(1, -4, true);
    SetUpLockedGrid(Preview, {{u"取込元列番号", 8, 60}, {u"取込元 文字列", 41, 200}}, 0x00FF0000u);
}

void FrmCsvImp::AddMappingRow(int& row) { AddRow(Mapping, row); }

// Callers pass 1 or 2 as the first column, so column 3 is always painted and the call also decides
// whether the row can be assigned.
void FrmCsvImp::PaintItem(int item, int firstCol, std::uint32_t color)
{
    for (int c = firstCol; c <= 4; ++c) Mapping.SetCellBackColor(c, item, color);
}

// Items are appended in number order because the rest of the class uses the row number as the item
// number: row 10 is item 10. Sorting or inserting rows would break the painting, the checks and
// Choices.
void FrmCsvImp::FillTargetCatalogue()
{
    for (int n = 1; n <= csvio::kImportItemCount; ++n) {
        int row = 0;
        AddMappingRow(row);
        Mapping.SetCellValue(1, row, vb::Variant(static_cast<std::int32_t>(n)));
        Mapping.SetCellValue(2, row, vb::Variant(csvio::ImportItemCaption(n)));
        // Only the caption is coloured, so column 3 stays assignable. Items 3, 4 and 5 are marked
        // alike, though CheckRequiredItems is content with one of them.
        if (n == 1 || n == 3 || n == 4 || n == 5) Mapping.SetCellBackColor(2, row, kRequired);
        // Item 2 is greyed across the whole row and no option turns it white again; Choices sets
        // its column to -1 to match.
        if (n == 2) PaintItem(2, 1, kButtonFace);
    }
}

void FrmCsvImp::LoadDefaults()
{
    RestoreCommonSettings(imTxt[0], QStringLiteral("CsvPath"));
    const int hyokain = static_cast<int>(vb::Val(ReadSetting(QStringLiteral("HyokainFlg"))));
    // A stored number outside 0 to 2 leaves the three buttons as they are and keeps the array
    // index in range.
    if (hyokain >= 0 && hyokain <= 2) {
        Opt_Hyokain[hyokain]->setChecked(true);
        ApplyAppraiserOption();
    }
}

// Changes colours and enabled fields only. A column number already in row 1 stays there while the
// row is grey and counts again when the user returns to reading the municipality from the CSV.
// With neither button chosen nothing is touched.
void FrmCsvImp::ApplyMunicipalityOption()
{
    const bool typed = Opt[0]->isChecked();
    if (!typed && !Opt[1]->isChecked()) return;
    ImNumber1[1]->setEnabled(typed);
    ImText1[1]->setEnabled(typed);
    if (typed) {
        PaintItem(1, 2, kButtonFace);
    } else {
        Mapping.SetCellBackColor(2, 1, kRequired);
        Mapping.SetCellBackColor(3, 1, kWhite);
        Mapping.SetCellBackColor(4, 1, kWhite);
    }
}

void FrmCsvImp::ApplyAppraiserOption()
{
    const int chosen = Opt_Hyokain[0]->isChecked()   ? 0
                       : Opt_Hyokain[1]->isChecked() ? 1
                       : Opt_Hyokain[2]->isChecked() ? 2
                                                     : -1;
    if (chosen < 0) return;
    // Option 0 leaves rows 10 and 11 both white, option 1 greys only row 11, and option 2 greys
    // both.
    PaintItem(10, 2, chosen == 2 ? kButtonFace : kWhite);
    PaintItem(11, 2, chosen == 0 ? kWhite : kButtonFace);
}

void FrmCsvImp::ArrangeGrids()
{
    // The layout gives both grids the height below the steps.
    updateGeometry();
}

void FrmCsvImp::ClearAssignments(int mode)
{
    const int first = mode == -1 ? Spd[0]->ActiveRow() : 1;
    const int last = mode == -1 ? Spd[0]->ActiveRow() : Spd[0]->MaxRows();
    // With no active row, first and last are both 0; the loop then starts at 1, already past the
    // end, and clears nothing.
    for (int r = std::max(first, 1); r <= last; ++r) {
        Mapping.SetCellValue(3, r, vb::Variant(QString()));
        Mapping.SetCellValue(4, r, vb::Variant(QString()));
    }
}

void FrmCsvImp::AssignColumn()
{
    const int r = Spd[0]->ActiveRow();
    const int rows = Spd[0]->MaxRows();
    if (r < 1 || r > rows) return;
    // A greyed row is stepped over while the preview row stays put, so its column is kept for the
    // next item. Starting at row 1 of both grids with row 1 white, the first press gives column 1
    // to item 1, the second only passes item 2, and the third gives column 2 to item 3.
    if (Mapping.CellBackColor(3, r) == kButtonFace) {
        if (r < rows) Mapping.MoveActiveRow(r + 1);
        return;
    }
    const int p = Spd[1]->ActiveRow();
    // An empty preview has 0 rows, so this returns before anything is written.
    if (p < 1 || p > Spd[1]->MaxRows()) return;
    Mapping.SetCellValue(3, r, vb::Variant(GridText(Spd[1], 1, p)));
    Mapping.SetCellValue(4, r, vb::Variant(GridText(Spd[1], 2, p)));
    // Both grids advance so that repeated presses assign consecutive columns. On its last row a
    // grid stays where it is: another press on the last item overwrites it.
    if (r < rows) Mapping.MoveActiveRow(r + 1);
    if (p < Spd[1]->MaxRows()) Preview.MoveActiveRow(p + 1);
}

// ---- templates ----

QStringList FrmCsvImp::TemplateValues() const
{
    // One entry per row in item order. A greyed row must still add its empty entry, or the values
    // after it would move to the wrong items.
    QStringList values;
    for (int r = 1; r <= Spd[0]->MaxRows(); ++r) {
        // A row not taken from the file under the current options is stored empty.
        Spd[0]->SetCol(3);
        Spd[0]->SetRow(r);
        values << (Spd[0]->BackColor() == kButtonFace ? QString() : vb::Trim(GridText(Spd[0], 3, r)));
    }
    return values;
}

// ApplyTemplate writes only the rows its lines name, so assignments left from before would
// otherwise mix with the loaded template.
void FrmCsvImp::DiscardBeforeLoad() { ClearAssignments(0); }

void FrmCsvImp::ApplyTemplate(const std::vector<csvio::TemplateLine>& lines)
{
    const int previewRows = Spd[1]->MaxRows();
    for (const csvio::TemplateLine& line : lines) {
        const int k = line.row;
        // A line for a row beyond the item list is passed over and the remaining lines still
        // apply.
        if (k > Spd[0]->MaxRows()) continue;
        Mapping.SetCellValue(3, k, vb::Variant(line.value));
        const double v = vb::Val(vb::Trim(line.value));
        // A blank, zero, negative or non-numeric value means no source column, so the sample is
        // emptied.
        if (vb::Trim(line.value).isEmpty() || v <= 0) {
            Mapping.SetCellValue(4, k, vb::Variant(QString()));
            continue;
        }
        // The number stays in column 3 even when the present file is too narrow. With a template
        // asking for column 12 and a 10-field file, 12 is shown without a new sample, and
        // RunImport refuses it if it is still there.
        if (v > previewRows || previewRows == 0) continue;
        QString sample = GridText(Spd[1], 2, static_cast<int>(vb::roundHalfEven(v)));
        // Only the sample shown in column 4 is converted; the column number the import uses is not
        // affected.
        if ((k == 104 || k == 105) && vb::IsNumeric(vb::Variant(sample)))
            sample = MduMap::MillisecondsToDegrees(sample);
        Mapping.SetCellValue(4, k, vb::Variant(sample));
    }
}

// ---- the source and the run ----

void FrmCsvImp::ChooseSourceFile()
{
    QString start =
        vb::Trim(imTxt[0]->text()).isEmpty() ? ZkGlobal::AddTrailingBackslash(app::Folder()) : imTxt[0]->text();
    QString title = QStringLiteral("CSVファイルを指定して下さい。");
    const QString path = DAV_EVI::ShowOpenFileDialog(
        this, QStringLiteral("TXTﾌｧｲﾙ(*.CSV;*.txt)|*.CSV;*.txt|すべてのﾌｧｲﾙ(*.*)|*.*"), start, title);
    // FileExists answers -1 for a file that is there; any other result counts as missing. A
    // cancelled dialog gives an empty path and keeps the old one.
    if (path.isEmpty() || ZkGlobal::FileExists(path) != -1) return;
    imTxt[0]->setText(path);
    MduFileOperation::SaveAppSetting(objectName(), QStringLiteral("CsvPath"), path);
    // setText does not emit editingFinished, so the preview has to be loaded here.
    LoadSourcePreview();
}

void FrmCsvImp::LoadSourcePreview()
{
    const QString path = imTxt[0]->text();
    // Noted before the checks, so a path that fails is not tried again each time the field is
    // left.
    previewedPath_ = path;
    // Nothing of an earlier file's preview stays, even when this one cannot be read
    // or the path names no file.
    Spd[1]->SetMaxRows(0);
    if (vb::Trim(path).isEmpty() || ZkGlobal::FileExists(path) != -1) return;
    ClsCsvReader reader;
    if (!reader.OpenStream(path)) return;
    try {
        const std::optional<ClsCsvReader::Record> first = reader.ReadLine();
        if (!first) return;
        // The row count doubles as the file's field count, which RunImport reads back. Fields are
        // counted from 1, so a first line of three fields gives rows 1 to 3, and the number in
        // column 1 is what AssignColumn copies.
        Spd[1]->SetMaxRows(first->Count());
        for (int i = 1; i <= first->Count(); ++i) {
            Preview.SetCellValue(1, i, vb::Variant(QString::number(i)));
            Preview.SetCellValue(2, i, vb::Variant(first->Item(i)));
        }
    } catch (const vb::Error&) {
        // A first record the reader cannot read leaves the preview empty.
        Spd[1]->SetMaxRows(0);
    }
}

// On failure the active row moves to the item to fill in, and the caller shows the message. Item 1
// is needed only when the municipality comes from the CSV; of items 3, 4 and 5 one is enough.
bool FrmCsvImp::CheckRequiredItems()
{
    auto assigned = [this](int item) { return vb::Val(vb::Trim(GridText(Spd[0], 3, item))) != 0; };
    if (Opt[1]->isChecked() && !assigned(1)) {
        Mapping.MoveActiveRow(1);
        return false;
    }
    if (!assigned(3) && !assigned(4) && !assigned(5)) {
        Mapping.MoveActiveRow(3);
        return false;
    }
    return true;
}

// Zero is the field left unset, which RunImport refuses when the municipality is typed, so it is
// kept out of the conversion.
double FrmCsvImp::MunicipalityCode(double typed) const { return typed == 0 ? 0 : csvio::MunicipalityNumberOf(typed); }

csvio::ImportChoices FrmCsvImp::Choices()
{
    csvio::ImportChoices c;
    c.municipalityFromCsv = !Opt[0]->isChecked();
    c.typedMunicipality = ImNumber1[1]->Value();
    c.prefectureCode = ImNumber1[0]->Value();
    c.appraiserOption = Opt_Hyokain[0]->isChecked()   ? 0
                        : Opt_Hyokain[1]->isChecked() ? 1
                        : Opt_Hyokain[2]->isChecked() ? 2
                                                      : -1;
    // Slots are indexed by item number, not from zero. The second bound stops the loop at the
    // grid's last row should it hold fewer rows than there are items.
    for (int item = 1; item <= csvio::kImportItemCount && item <= Spd[0]->MaxRows(); ++item)
        c.columns[static_cast<std::size_t>(item)] = csvio::SourceIndexOf(GridText(Spd[0], 3, item));
    c.columns[2] = -1;  // the name always comes from the municipality master
    return c;
}

// Checks come first and each refusal ends the run before the importer is created. The preview is
// reloaded after the required items are checked and before the range check, which needs the
// current field count.
void FrmCsvImp::RunImport()
{
    auto refuse = [](const QString& text, int icon) { ui::MsgBox(text, icon | ui::vbOKOnly); };
    if (!TitleDatabaseExists())
        return refuse(QStringLiteral("表題入力にて、初期設定を先に行ってください！"), ui::vbExclamation);
    const QString path = imTxt[0]->text();
    if (vb::Trim(path).isEmpty() || ZkGlobal::FileExists(path) != -1)
        return refuse(QStringLiteral("CSVファイルを指定して下さい。"), ui::vbInformation);
    // The file is read as code page 932 with CR LF: one in another code page would be
    // stored garbled, or read as nothing; lines cut otherwise read as one record.
    if (const QString fault = textio::checkCodePage932(path, textio::kCrLf, QStringLiteral("CSVファイル"));
        !fault.isEmpty())
        return refuse(fault + QStringLiteral("\r\n\r\n取込は行いませんでした。"), ui::vbExclamation);
    if (ImNumber1[0]->Value() == 0) return refuse(QStringLiteral("県コードが設定されていません。"), ui::vbInformation);
    if (Opt[0]->isChecked() && ImNumber1[1]->Value() == 0)
        return refuse(QStringLiteral("市区町村が設定されていません。"), ui::vbInformation);
    // The run reads the prefecture and the municipality typed: a code its master does not
    // hold, or a name beside it that is not the code's, is said and nothing is read.
    if (!kelst::SettleFields(this)) return;
    if (!CheckRequiredItems()) return refuse(QStringLiteral("必須項目が設定されていません。"), ui::vbInformation);
    // The path may have been typed without 参照: the column count comes from the file
    // the path names now, never from the preview of an earlier file.
    LoadSourcePreview();
    // A file whose first record cannot be read gives 0 here, and any positive column number then
    // fails the range check.
    const int fieldCount = Spd[1]->MaxRows();
    // Every item whose column the file does not have is named, with the column asked for.
    QStringList outOfRange;
    for (int r = 1; r <= Spd[0]->MaxRows(); ++r) {
        const QString column = vb::Trim(GridText(Spd[0], 3, r));
        const double v = vb::Val(column);
        // In a 10-field file column 10 passes and 12 is listed; a blank reads as 0 and is left
        // out.
        if (v > 0 && v > fieldCount)
            outOfRange << QStringLiteral("「") + vb::Trim(GridText(Spd[0], 2, r)) + QStringLiteral("」の対象列番号 ") +
                              column;
    }
    if (!outOfRange.isEmpty())
        return refuse(QStringLiteral("範囲外の[対象列番号]が指定されている行があります。\r\n\r\n") +
                          QStringLiteral("取込元ファイルの列数：") + QString::number(fieldCount) +
                          QStringLiteral("\r\n") + outOfRange.join(QStringLiteral("\r\n")),
                      ui::vbExclamation);
    if (ui::MsgBox(QStringLiteral("CSV取込を行います。よろしいですか？"), ui::vbQuestion | ui::vbYesNo) != ui::vbYes)
        return;

    // Override cursors stack in Qt, so each way out below restores exactly once, and does so
    // before its message box appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const kelst::RuntimeState& st = kelst::State();
    int n = 0;
    csvio::ImportTally tally;
    std::set<double> unnamed;
    QString notes;
    try {
        csvio::CsvImporter importer(Choices(), kelst::CurrentDataFileFolder(), st.CurrentDataFileNumber, st.CodeFolder);
        n = csvio::ImportCsvFile(path, Chk[0]->isChecked(), fieldCount, importer, &tally);
        // Copied out because the importer is destroyed at the end of the try block, while the
        // messages come after it.
        unnamed = importer.UnnamedMunicipalities();
        notes = csvio::ImportNotesText(importer);
    } catch (const csvio::RecordRefused& refused) {
        // The user's data, not a fault: a plain box, and nothing was written.
        QApplication::restoreOverrideCursor();
        ui::MsgBox(refused.Text(), ui::vbExclamation | ui::vbOKOnly);
        return;
    } catch (const textio::FileRefused& refused) {
        // A line in another code page past the head: said as the head's would be.
        QApplication::restoreOverrideCursor();
        ui::MsgBox(refused.description() + QStringLiteral("\r\n\r\n取込は行いませんでした。"),
                   ui::vbExclamation | ui::vbOKOnly);
        return;
    } catch (const csvio::FilesNotPlaced& notPlaced) {
        // The folder refused the new files: said plainly, as the other runs that
        // replace several files say it.
        QApplication::restoreOverrideCursor();
        ui::MsgBox(notPlaced.said, ui::vbExclamation | ui::vbOKOnly);
        return;
    } catch (const vb::Error& e) {
        // C++ tries handlers in order, so this general one stays behind the specific refusals;
        // placed first, it would take any of them that derive from vb::Error.
        QApplication::restoreOverrideCursor();
        ZkGlobal::ShowFatalError(e);
        return;
    }
    QApplication::restoreOverrideCursor();
    // The import is already done at this point, so this is a warning, not a refusal. The set lists
    // each code once, in ascending order.
    if (!unnamed.empty()) {
        QStringList codes;
        for (double c : unnamed) codes << vb::Variant(c).toText();
        ui::MsgBox(QStringLiteral("市区町村マスタに名称のない市区町村コードがありました（") +
                       codes.join(QStringLiteral("、")) +
                       QStringLiteral("）。\r\nこれらの標準宅地は市区町村名を空欄として取り込みました。"),
                   ui::vbExclamation);
    }
    if (!notes.isEmpty()) ui::MsgBox(notes, ui::vbExclamation);
    // With no records counted either, the run goes on to the completion message, which then
    // reports 0.
    if (n == 0 && tally.records > 0) {
        // Something was read and nothing taken: that is not a run done.
        QString why;
        if (tally.otherWidth > 0)
            why = QStringLiteral("\r\n列数が%1でない行が%2件ありました。").arg(fieldCount).arg(tally.otherWidth);
        // The path is joined on rather than passed through arg, so a percent sign in a file name
        // is left as it is.
        ui::MsgBox(QStringLiteral("CSVファイル「") + path + QStringLiteral("」からは1件も取り込みませんでした。") + why,
                   ui::vbExclamation);
        return;
    }
    ui::MsgBox(QStringLiteral("CSV取込が完了しました。(") + QString::number(n) + QStringLiteral("件)"),
               ui::vbInformation);
}

void FrmCsvImp::ClosingSaved()
{
    // With no button chosen 0 is stored, so the next window opens with the first option, which
    // LoadDefaults reads back.
    WriteSetting(QStringLiteral("HyokainFlg"), QString::number(Opt_Hyokain[1]->isChecked()   ? 1
                                                               : Opt_Hyokain[2]->isChecked() ? 2
                                                                                             : 0));
    Mapping.EndObject();
    Preview.EndObject();
}
