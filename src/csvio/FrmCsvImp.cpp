/*
 * Lets the user pair the columns of a CSV file with a fixed list of import items and then runs the
 * import. The left grid (Mapping, Spd[0]) has one row per item, and the right grid (Preview,
 * Spd[1]) has one row per field of the file's first record. A pairing is made by button or by a
 * template and lives only in column 3 of the left grid, from which Choices builds the importer's
 * input. The option buttons grey out item rows, and that background colour is itself read back as
 * the sign that a row takes no column. Settings are loaded when the window opens and written when
 * it closes.
 */
#include "csvio/FrmCsvImp.h"

#include "common/app_folder.h"
#include "common/file_dialogs.h"
#include "common/form_utilities.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "common/window_positions.h"
#include "map/MduMap.h"
#include "masters/code_lists.h"
#include "common/cls_csv_reader.h"
#include "platform/controls/number_field.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "shell/kelst_work_files.h"
#include "shell/work_windows.h"

#include <QApplication>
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
// More than a look: AssignColumn and TemplateValues compare a cell's background with this value to
// recognise a row that takes no column. Painting a row in another grey would open it for
// assignment.
constexpr std::uint32_t kButtonFace = grid::kColorButtonFace;

// A step label: bold on the step colour, framed in grey.
QLabel* stepLabel(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("QLabel { background: #D4DCD3; color: #404040; border: 1px solid #808080; padding: 3px 6px; }"));
    l->setAlignment(Qt::AlignCenter);
    return l;
}

}  // namespace

// Lays out the steps ① to ⑦ from top to bottom. ImNumber1, ImText1, Cbo[0], Chk[0], the template
// buttons and the toolbar are placed here but not created here, so they must exist before this
// body starts.
FrmCsvImp::FrmCsvImp(QWidget* parent)
    : csvio::CsvWindow(QStringLiteral("FrmCsvImp"), QStringLiteral("CSVデータ取込"), csvio::TemplateKind::Import, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(SSActiveToolBars1);
    auto* body = new QGridLayout;
    body->setContentsMargins(8, 4, 8, 8);
    body->setHorizontalSpacing(6);
    layout->addLayout(body, 1);

    imTxt[0] = new QLineEdit(this);
    imTxt[0]->setObjectName(QStringLiteral("imTxt_0"));
    imTxt[0]->installEventFilter(this);
    Cmd[0] = new QPushButton(QStringLiteral("参照"), this);
    Cmd[6] = new QPushButton(QStringLiteral("⑦取込開始"), this);
    Cmd[4] = new QPushButton(QStringLiteral("全てｸﾘｱ"), this);
    Cmd[5] = new QPushButton(QStringLiteral("選択行ｸﾘｱ"), this);
    // Covers only the four buttons created above; Cmd[1], Cmd[2], Cmd[3] and Cmd[8] are merely
    // placed in the template row further down.
    for (int i : {0, 4, 5, 6}) {
        Cmd[i]->setObjectName(QStringLiteral("Cmd_%1").arg(i));
        Cmd[i]->setAutoDefault(false);
        Cmd[i]->installEventFilter(this);
    }
    QFont bold = Cmd[6]->font();
    bold.setBold(true);
    Cmd[6]->setFont(bold);
    Cmd[6]->setStyleSheet(QStringLiteral("QPushButton { background: #D4DCD3; padding: 8px 18px; }"));
    connect(Cmd[0], &QPushButton::clicked, this, [this] { ChooseSourceFile(); });
    connect(Cmd[6], &QPushButton::clicked, this, [this] { RunImport(); });
    // "No" is the default button, so pressing Enter by habit keeps the assignments. Mode 0 clears
    // all rows; the next button passes -1 for the active row.
    connect(Cmd[4], &QPushButton::clicked, this, [this] {
        if (ui::MsgBox(QStringLiteral("全設定内容をクリアしても良いですか？"), ui::vbQuestion | ui::vbYesNo | ui::vbDefaultButton2) == ui::vbYes)
            ClearAssignments(0);
    });
    connect(Cmd[5], &QPushButton::clicked, this, [this] {
        if (ui::MsgBox(QStringLiteral("選択している行の内容をクリアしても良いですか？"), ui::vbQuestion | ui::vbYesNo | ui::vbDefaultButton2) ==
            ui::vbYes)
            ClearAssignments(-1);
    });

    // ① the source file, ⑦ the run.
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(imTxt[0], 1);
    fileRow->addWidget(Cmd[0]);
    fileRow->addSpacing(24);
    fileRow->addWidget(Cmd[6]);
    body->addWidget(stepLabel(QStringLiteral("①取込元ﾌｧｲﾙ"), this), 0, 0);
    body->addLayout(fileRow, 0, 1);

    // ② the prefecture, ③ the municipality.
    Opt[0] = new QRadioButton(QStringLiteral("市区町村を指定"), this);
    Opt[1] = new QRadioButton(QStringLiteral("市区町村をCSVから取込"), this);
    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(ImNumber1[0]);
    ImText1[0]->setFixedWidth(110);
    codeRow->addWidget(ImText1[0]);
    codeRow->addSpacing(18);
    codeRow->addWidget(stepLabel(QStringLiteral("③市区町村"), this));
    codeRow->addWidget(Opt[0]);
    codeRow->addWidget(ImNumber1[1]);
    ImText1[1]->setFixedWidth(120);
    codeRow->addWidget(ImText1[1]);
    codeRow->addSpacing(12);
    codeRow->addWidget(Opt[1]);
    codeRow->addStretch();
    body->addWidget(stepLabel(QStringLiteral("②県コード"), this), 1, 0);
    body->addLayout(codeRow, 1, 1);

    // ④ the appraiser.
    auto* frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* frameRow = new QHBoxLayout(frame);
    frameRow->setContentsMargins(0, 0, 0, 0);
    static const char16_t* appraiser[3] = {u"CSVから取得する", u"ｺｰﾄﾞのみを指定しマスタから取得する",
                                           u"表題入力の担当不動産鑑定士から取得する"};
    for (int i = 0; i < 3; ++i) {
        // Qt makes radio buttons exclusive among those with the same parent. With frame as their
        // parent, these three form a group apart from the two municipality buttons, which belong
        // to the window.
        Opt_Hyokain[i] = new QRadioButton(QString::fromUtf16(appraiser[i]), frame);
        Opt_Hyokain[i]->setObjectName(QStringLiteral("Opt_Hyokain_%1").arg(i));
        Opt_Hyokain[i]->setFont(bold);
        Opt_Hyokain[i]->installEventFilter(this);
        // clicked comes from the user's action and not from setChecked, so code that sets a button
        // must call the Apply method itself, as LoadDefaults does.
        connect(Opt_Hyokain[i], &QRadioButton::clicked, this, [this] { ApplyAppraiserOption(); });
        frameRow->addWidget(Opt_Hyokain[i]);
    }
    frameRow->addStretch();
    body->addWidget(stepLabel(QStringLiteral("④鑑定評価員"), this), 2, 0);
    body->addWidget(frame, 2, 1);
    for (int i = 0; i < 2; ++i) {
        Opt[i]->setObjectName(QStringLiteral("Opt_%1").arg(i));
        Opt[i]->setFont(bold);
        Opt[i]->installEventFilter(this);
        connect(Opt[i], &QRadioButton::clicked, this, [this] { ApplyMunicipalityOption(); });
    }

    // ⑤ the template.
    auto* templateRow = new QHBoxLayout;
    templateRow->addWidget(Cbo[0], 1);
    for (int i : {1, 2, 3, 8}) templateRow->addWidget(Cmd[i]);
    body->addWidget(stepLabel(QStringLiteral("⑤設定リスト"), this), 3, 0);
    body->addLayout(templateRow, 3, 1);

    auto* clearRow = new QHBoxLayout;
    clearRow->addWidget(Cmd[4]);
    clearRow->addWidget(Cmd[5]);
    auto* note = new QLabel(QStringLiteral("※設定内容変更後は設定リストの「保存」を行なって下さい。"), this);
    note->setObjectName(QStringLiteral("Label1_0"));
    note->setStyleSheet(QStringLiteral("QLabel { color: #C00000; }"));
    clearRow->addWidget(note);
    clearRow->addStretch();
    Chk[0]->setText(QStringLiteral("先頭行を見出しとする（1行目は取り込まない）"));
    clearRow->addWidget(Chk[0]);
    body->addLayout(clearRow, 4, 0, 1, 2);

    // ⑥ the grids.
    auto* grids = new QHBoxLayout;
    for (int i = 0; i < 2; ++i) {
        Spd[i] = new grid::SpreadGrid(this);
        Spd[i]->setObjectName(QStringLiteral("Spd_%1").arg(i));
        connect(Spd[i], &grid::SpreadGrid::GotFocus, this, [this] { List1->hide(); });
    }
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

    // The wrappers are tied to the grids here, and every later call through Mapping or Preview
    // relies on it. The grids have no columns or rows of ours until SetUpGrids runs.
    Mapping.StartObject(Spd[0]);
    Preview.StartObject(Spd[1]);
    MduWnd::RestoreFormPosition(this);
}

FrmCsvImp::~FrmCsvImp()
{
    // closeEvent makes the same two calls, so for a window that was closed before being destroyed
    // EndObject has to bear a second call.
    Mapping.EndObject();
    Preview.EndObject();
}

void FrmCsvImp::Open()
{
    auto* window = new FrmCsvImp;
    app::HostWindow(window);
    window->Disp();
}

void FrmCsvImp::Disp()
{
    InitializeWindow();
    show();
    // The window is filled and shown before this test. Without a title database it closes at once,
    // and closeEvent then writes back the settings just loaded.
    if (!TitleDatabaseExists()) close();
}

// The order matters. The catalogue needs the grid columns, LoadDefaults paints catalogue rows 1,
// 10 and 11 and sets the path that LoadSourcePreview reads, and a template comes last because
// ApplyTemplate takes its sample texts from the preview.
void FrmCsvImp::InitializeWindow()
{
    FillTemplateList(QString());
    SetUpGrids();
    FillTargetCatalogue();
    LoadDefaults();
    ArrangeGrids();
    LoadSourcePreview();
    QString name = ReadSetting(QStringLiteral("IniName"));
    // With no template name stored, the automatic template of this window's kind is selected
    // instead.
    if (name.isEmpty()) name = csvio::AutoTemplateName(kind_);
    ZkGlobal::SelectComboByText(Cbo[0], name);
}

void FrmCsvImp::SetUpGrids()
{
    struct Column {
        const char16_t* head;
        double width;
        int length;
    };
    // Shared by both grids: redrawing is off while columns are built, row 0 carries the headings,
    // and the data rows start at none. Cells are locked against typing, so values change through
    // the code below.
    auto setUp = [](ClaSpread& g, std::initializer_list<Column> columns, std::uint32_t textColour) {
        grid::SpreadGrid& s = *g.spd;
        s.SetReDraw(false);
        s.SetMaxCols(static_cast<int>(columns.size()));
        s.SetMaxRows(0);
        int c = 1;
        for (const Column& col : columns) {
            s.SetText(c, 0, vb::Variant(QString::fromUtf16(col.head)));
            s.SetColWidth(c, col.width);
            g.SetupCellTypeEdit(c, -1, 0, col.length, 0, 0, false);
            ++c;
        }
        g.SetCellLock(-1, -1, true);
        g.SetCellForeColor(-1, -1, textColour);
        s.SetRowHeight(-1, 12);
        s.SetRowHeight(0, 24);
        s.SetOperationMode(grid::kModeRowHighlight);
        s.SetReDraw(true);
    };
    // Colours hold red in the lowest byte, so 0x00800000 is a dark blue and 0x00FF0000 a full
    // blue. Column 1 of the mapping grid keeps the item number and is hidden.
    setUp(Mapping, {{u"F_CODE", 6, 60}, {u"取込先 項目", 25, 60}, {u"対象列番号", 8, 60}, {u"対象文字列", 20, 200}}, 0x00800000u);
    Mapping.SetCellHidden(1, -1, true);
    setUp(Preview, {{u"取込元列番号", 8, 60}, {u"取込元 文字列", 41, 200}}, 0x00FF0000u);
}

void FrmCsvImp::AddMappingRow(int& row)
{
    // row works in both directions: a number inserts a row there, while 0 appends one and returns
    // its number, so the first call on an empty grid gives 1.
    if (row != 0) {
        Mapping.InsertRow(row, 1);
        return;
    }
    Spd[0]->SetMaxRows(Spd[0]->MaxRows() + 1);
    row = Spd[0]->MaxRows();
}

// Takes an item number as a row number. That holds because FillTargetCatalogue appends the items
// in order to an empty grid; inserting or sorting rows would paint the wrong ones.
void FrmCsvImp::PaintItem(int item, int firstCol, std::uint32_t color)
{
    for (int c = firstCol; c <= 4; ++c) Mapping.SetCellBackColor(c, item, color);
}

void FrmCsvImp::FillTargetCatalogue()
{
    for (int n = 1; n <= csvio::kImportItemCount; ++n) {
        int row = 0;
        AddMappingRow(row);
        Mapping.SetCellValue(1, row, vb::Variant(static_cast<std::int32_t>(n)));
        Mapping.SetCellValue(2, row, vb::Variant(csvio::ImportItemCaption(n)));
        // Of items 3, 4 and 5 one is enough, and item 1 counts only when the municipality comes
        // from the CSV; CheckRequiredItems applies both rules.
        if (n == 1 || n == 3 || n == 4 || n == 5) Mapping.SetCellBackColor(2, row, kRequired);
        // Item 2 is grey for good, since Choices always switches its column off.
        if (n == 2) PaintItem(2, 1, kButtonFace);
    }
}

void FrmCsvImp::LoadDefaults()
{
    imTxt[0]->clear();
    for (int i = 0; i < 2; ++i) {
        ImText1[i]->clear();
        ImNumber1[i]->SetValue(0);
    }
    Chk[0]->setChecked(false);
    imTxt[0]->setText(MduFileOperation::GetAppSetting(objectName(), QStringLiteral("CsvPath")));
    const QString title = ReadSetting(QStringLiteral("TitleFlg"));
    // A setting that was never stored counts as "first line is a heading"; only a stored text with
    // the value 0, such as "0", clears the box.
    Chk[0]->setChecked(vb::Trim(title).isEmpty() || vb::Val(title) != 0);
    LoadTitlePrefecture();
    const int shiIdx = static_cast<int>(vb::Val(ReadSetting(QStringLiteral("ShiIdx"))));
    // A missing setting reads as 0 and so selects the typed municipality. Any number other than 0
    // or 1 leaves both buttons as they are.
    if (shiIdx == 0 || shiIdx == 1) {
        Opt[shiIdx]->setChecked(true);
        ApplyMunicipalityOption();
    }
    ImNumber1[1]->SetValue(vb::Val(ReadSetting(QStringLiteral("ShiNo"))));
    SetCodeMasterPath(1);
    ImText1[1]->setText(vb::Trim(kl_mst::LookupCodeName(CodeMasterPath(), ImNumber1[1]->Value(), QStringLiteral("IDX2"))));
    const int hyokain = static_cast<int>(vb::Val(ReadSetting(QStringLiteral("HyokainFlg"))));
    if (hyokain >= 0 && hyokain <= 2) {
        Opt_Hyokain[hyokain]->setChecked(true);
        ApplyAppraiserOption();
    }
}

void FrmCsvImp::ApplyMunicipalityOption()
{
    const bool typed = Opt[0]->isChecked();
    // With neither button chosen the colours and fields stay as they are.
    if (!typed && !Opt[1]->isChecked()) return;
    ImNumber1[1]->setEnabled(typed);
    ImText1[1]->setEnabled(typed);
    if (typed) {
        // A typed municipality makes item 1 pointless, so its row turns grey and AssignColumn
        // passes over it. The other branch must undo this cell by cell, with the caption back in
        // the required colour.
        PaintItem(1, 2, kButtonFace);
    } else {
        Mapping.SetCellBackColor(2, 1, kRequired);
        Mapping.SetCellBackColor(3, 1, kWhite);
        Mapping.SetCellBackColor(4, 1, kWhite);
    }
}

void FrmCsvImp::ApplyAppraiserOption()
{
    const int chosen = Opt_Hyokain[0]->isChecked() ? 0 : Opt_Hyokain[1]->isChecked() ? 1 : Opt_Hyokain[2]->isChecked() ? 2 : -1;
    if (chosen < 0) return;
    // Items 10 and 11 follow the choice: option 0 leaves both white, option 1 greys only 11, and
    // option 2 greys both.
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
    // Mode -1 narrows the range to the active row; any other value takes the whole grid. With no
    // active row (0) the loop starts at 1, ends at 0 and clears nothing.
    const int first = mode == -1 ? Spd[0]->ActiveRow() : 1;
    const int last = mode == -1 ? Spd[0]->ActiveRow() : Spd[0]->MaxRows();
    for (int r = std::max(first, 1); r <= last; ++r) {
        Mapping.SetCellValue(3, r, vb::Variant(QString()));
        Mapping.SetCellValue(4, r, vb::Variant(QString()));
    }
}

// Null and empty cells both become "", so callers can trim and compare the text without testing
// the variant.
QString FrmCsvImp::CellText(ClaSpread& grid, int col, int row)
{
    const vb::Variant v = grid.CellValue(col, row);
    return v.isNull() || v.isEmpty() ? QString() : v.toText();
}

void FrmCsvImp::AssignColumn()
{
    const int r = Spd[0]->ActiveRow();
    const int rows = Spd[0]->MaxRows();
    if (r < 1 || r > rows) return;
    // A grey row is passed over without using up a source field. From grey row 2 with field 1
    // active, the first press only moves to row 3, and the second puts field 1 there.
    if (Mapping.CellBackColor(3, r) == kButtonFace) {
        if (r < rows) Mapping.MoveActiveRow(r + 1);
        return;
    }
    const int p = Spd[1]->ActiveRow();
    if (p < 1 || p > Spd[1]->MaxRows()) return;
    // Column 3 receives the field number, which is what the import uses; column 4 is just the
    // sample text for the user.
    Mapping.SetCellValue(3, r, vb::Variant(CellText(Preview, 1, p)));
    Mapping.SetCellValue(4, r, vb::Variant(CellText(Preview, 2, p)));
    // Both cursors step down together, so repeated presses pair neighbouring items with
    // neighbouring fields. Each stays put on its last row.
    if (r < rows) Mapping.MoveActiveRow(r + 1);
    if (p < Spd[1]->MaxRows()) Preview.MoveActiveRow(p + 1);
}

// ---- templates ----

QStringList FrmCsvImp::TemplateValues() const
{
    QStringList values;
    for (int r = 1; r <= Spd[0]->MaxRows(); ++r) {
        // BackColor() takes no cell and answers for the current one, so column and row must be set
        // first.
        Spd[0]->SetCol(3);
        Spd[0]->SetRow(r);
        if (Spd[0]->BackColor() == kButtonFace) {
            // A grey row still adds an empty text. The list position stands for the item, with row
            // r at index r - 1, and leaving the entry out would shift all later items.
            values << QString();
            continue;
        }
        vb::Variant v;
        Spd[0]->GetText(3, r, v);
        values << vb::Trim(v.isNull() || v.isEmpty() ? QString() : v.toText());
    }
    return values;
}

void FrmCsvImp::DiscardBeforeLoad() { ClearAssignments(0); }

// Writes the template's numbers into column 3 and looks up their samples in the preview. Rows that
// the template does not mention keep their contents, which is why DiscardBeforeLoad clears the
// whole grid.
void FrmCsvImp::ApplyTemplate(const std::vector<csvio::TemplateLine>& lines)
{
    const int previewRows = Spd[1]->MaxRows();
    for (const csvio::TemplateLine& line : lines) {
        const int k = line.row;
        // Template lines for rows beyond the catalogue are ignored.
        if (k > Spd[0]->MaxRows()) continue;
        Mapping.SetCellValue(3, k, vb::Variant(line.value));
        const double v = vb::Val(vb::Trim(line.value));
        // The text stays in column 3 as stored, but a blank, zero or negative number points to no
        // field and so shows no sample.
        if (vb::Trim(line.value).isEmpty() || v <= 0) {
            Mapping.SetCellValue(4, k, vb::Variant(QString()));
            continue;
        }
        // The number is kept although the current file has no such field; RunImport refuses it
        // later unless a file with enough fields is chosen.
        if (v > previewRows || previewRows == 0) continue;
        QString sample = CellText(Preview, 2, static_cast<int>(vb::roundHalfEven(v)));
        // Items 104 and 105 show a numeric sample converted to degrees. This changes column 4
        // only, and the column number handed to the importer is untouched.
        if ((k == 104 || k == 105) && vb::IsNumeric(vb::Variant(sample))) sample = MduMap::MillisecondsToDegrees(sample);
        Mapping.SetCellValue(4, k, vb::Variant(sample));
    }
}

// ---- the source and the run ----

void FrmCsvImp::ChooseSourceFile()
{
    // start and title are local variables because ShowOpenFileDialog may write defaults into them.
    QString start = vb::Trim(imTxt[0]->text()).isEmpty() ? ZkGlobal::AddTrailingBackslash(app::Folder()) : imTxt[0]->text();
    QString title = QStringLiteral("CSVファイルを指定して下さい。");
    const QString path = DAV_EVI::ShowOpenFileDialog(
        this, QStringLiteral("TXTﾌｧｲﾙ(*.CSV;*.txt)|*.CSV;*.txt|すべてのﾌｧｲﾙ(*.*)|*.*"), start, title);
    if (path.isEmpty() || ZkGlobal::FileExists(path) != -1) return;
    imTxt[0]->setText(path);
    // The path is stored at once, as closeEvent does not save it. The text field is set before the
    // preview is loaded because LoadSourcePreview reads the path from there.
    MduFileOperation::SaveAppSetting(objectName(), QStringLiteral("CsvPath"), path);
    LoadSourcePreview();
}

// Turns the first record on its side: a record of three fields gives rows 1 to 3, each with its
// number and text. The row count then serves ApplyTemplate and RunImport as the field count.
void FrmCsvImp::LoadSourcePreview()
{
    const QString path = imTxt[0]->text();
    if (vb::Trim(path).isEmpty() || ZkGlobal::FileExists(path) != -1) return;
    ClsCsvReader reader;
    if (!reader.OpenStream(path)) return;
    // Cleared only once the new file is open, so a missing or unopenable file leaves the former
    // preview standing.
    Spd[1]->SetMaxRows(0);
    try {
        const std::optional<ClsCsvReader::Record> first = reader.ReadLine();
        if (!first) return;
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

// On a failed check the cursor moves to the row to be filled in, so the user sees it behind the
// message that RunImport shows.
bool FrmCsvImp::CheckRequiredItems()
{
    auto assigned = [this](int item) { return vb::Val(vb::Trim(CellText(Mapping, 3, item))) != 0; };
    if (Opt[1]->isChecked() && !assigned(1)) {
        Mapping.MoveActiveRow(1);
        return false;
    }
    // Any one of items 3, 4 and 5 satisfies this; the cursor goes to 3 only when all three are
    // without a column.
    if (!assigned(3) && !assigned(4) && !assigned(5)) {
        Mapping.MoveActiveRow(3);
        return false;
    }
    return true;
}

// Collects the window's state into plain values, so the importer does not have to read the
// controls.
csvio::ImportChoices FrmCsvImp::Choices()
{
    csvio::ImportChoices c;
    c.municipalityFromCsv = !Opt[0]->isChecked();
    c.typedMunicipality = ImNumber1[1]->Value();
    c.prefectureCode = ImNumber1[0]->Value();
    c.appraiserOption = Opt_Hyokain[0]->isChecked() ? 0 : Opt_Hyokain[1]->isChecked() ? 1 : Opt_Hyokain[2]->isChecked() ? 2 : -1;
    // columns is indexed by item number, so slot 0 is not filled here. The second limit stops the
    // loop from reading rows the grid does not have.
    for (int item = 1; item <= csvio::kImportItemCount && item <= Spd[0]->MaxRows(); ++item)
        c.columns[static_cast<std::size_t>(item)] = csvio::SourceIndexOf(CellText(Mapping, 3, item));
    c.columns[2] = -1;  // the name always comes from the municipality master
    return c;
}

// Checks come first, from the title database to the column numbers, and the first failure ends the
// run with its message. Only after the user agrees is the importer created.
void FrmCsvImp::RunImport()
{
    auto refuse = [](const QString& text, int icon) { ui::MsgBox(text, icon | ui::vbOKOnly); };
    if (!TitleDatabaseExists()) return refuse(QStringLiteral("表題入力にて、初期設定を先に行ってください！"), ui::vbExclamation);
    const QString path = imTxt[0]->text();
    if (vb::Trim(path).isEmpty() || ZkGlobal::FileExists(path) != -1)
        return refuse(QStringLiteral("CSVファイルを指定して下さい。"), ui::vbInformation);
    if (ImNumber1[0]->Value() == 0) return refuse(QStringLiteral("県コードが設定されていません。"), ui::vbInformation);
    if (Opt[0]->isChecked() && ImNumber1[1]->Value() == 0)
        return refuse(QStringLiteral("市区町村が設定されていません。"), ui::vbInformation);
    if (!CheckRequiredItems()) return refuse(QStringLiteral("必須項目が設定されていません。"), ui::vbInformation);
    const int fieldCount = Spd[1]->MaxRows();
    for (int r = 1; r <= Spd[0]->MaxRows(); ++r) {
        const double v = vb::Val(vb::Trim(CellText(Mapping, 3, r)));
        // With five fields, 5 passes and 6 is refused. Blank, zero and negative entries mean "not
        // assigned" and pass.
        if (v > 0 && v > fieldCount)
            return refuse(QStringLiteral("範囲外の[対象列番号]が指定されている行があります。"), ui::vbExclamation);
    }
    if (ui::MsgBox(QStringLiteral("CSV取込を行います。よろしいですか？"), ui::vbQuestion | ui::vbYesNo) != ui::vbYes) return;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    const kelst::RuntimeState& st = kelst::State();
    int n = 0;
    // Declared outside the try block because the importer is gone when the block ends, while the
    // codes are reported afterwards. The set lists each code once, in ascending order.
    std::set<double> unnamed;
    try {
        csvio::CsvImporter importer(Choices(), kelst::DataFileFolder(st.CurrentDataFileNumber), st.CurrentDataFileNumber,
                                    st.CodeFolder);
        n = csvio::ImportCsvFile(path, Chk[0]->isChecked(), fieldCount, importer);
        unnamed = importer.UnnamedMunicipalities();
    } catch (const vb::Error& e) {
        // Qt stacks override cursors, so each way out restores exactly once, and before a message
        // box so that it does not appear under the wait cursor.
        QApplication::restoreOverrideCursor();
        ZkGlobal::ShowFatalError(e);
        return;
    }
    QApplication::restoreOverrideCursor();
    // Municipalities without a name do not stop the import; their codes are reported before the
    // completion message with the count.
    if (!unnamed.empty()) {
        QStringList codes;
        for (double c : unnamed) codes << vb::Variant(c).toText();
        ui::MsgBox(QStringLiteral("市区町村マスタに名称のない市区町村コードがありました（") + codes.join(QStringLiteral("、")) +
                       QStringLiteral("）。\r\nこれらの標準宅地は市区町村名を空欄として取り込みました。"),
                   ui::vbExclamation);
    }
    ui::MsgBox(QStringLiteral("CSV取込が完了しました。(") + QString::number(n) + QStringLiteral("件)"), ui::vbInformation);
}

void FrmCsvImp::closeEvent(QCloseEvent* event)
{
    event->accept();
    // A second close event is accepted but does nothing more, so settings are not written again
    // after the wrappers have been released.
    if (closed_) return;
    closed_ = true;
    MduWnd::SaveFormPosition(this);
    // Saving comes before EndObject, while the grids are still tied to their wrappers.
    SaveTemplatesOnClose();
    // These four keys are the ones LoadDefaults reads. With no button chosen, ShiIdx is stored as
    // 1 and HyokainFlg as 0.
    WriteSetting(QStringLiteral("TitleFlg"), Chk[0]->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    WriteSetting(QStringLiteral("ShiIdx"), Opt[0]->isChecked() ? QStringLiteral("0") : QStringLiteral("1"));
    WriteSetting(QStringLiteral("ShiNo"), vb::Variant(ImNumber1[1]->Value()).toText());
    WriteSetting(QStringLiteral("HyokainFlg"),
                 QString::number(Opt_Hyokain[1]->isChecked() ? 1 : Opt_Hyokain[2]->isChecked() ? 2 : 0));
    Mapping.EndObject();
    Preview.EndObject();
}
