/*
 * Lets the user map the columns of a source CSV file to the output items, then writes the output
 * file and offers the upload page. Reading the source's first line fills the right grid; assigning
 * a column puts its number into column 3 of the item grid, and that column is what templates save
 * and load. RunOutput gathers the mapping and the fields into RunChoices for MapInfoRun. Code
 * fields take their names from master files, and the creator's and appraiser's master depends on
 * the prefecture. InitWindow must run its steps in order, since a template needs the item rows.
 */
#include "platform/outside_headers.h"

#include "mapexp/FrmMapExp.h"

#include "common/app_folder.h"
#include "common/dialog_kit.h"
#include "common/era_text.h"
#include "common/file_dialogs.h"
#include "common/file_operations.h"
#include "common/form_utilities.h"
#include "common/lookup_helpers.h"
#include "common/master_file_names.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "common/stored_name.h"
#include "common/text_code_page.h"
#include "common/trash_question.h"
#include "common/value_conversion.h"
#include "common/window_positions.h"
#include "csvio/csv_templates.h"
#include "csvio/csv_window.h"
#include "csvio/template_list.h"
#include "kit/command_bars.h"
#include "kit/field_guard.h"
#include "kit/kelst_shell_utilities.h"
#include "kit/work_windows.h"
#include "mapexp/map_info.h"
#include "mapexp/map_info_run.h"
#include "masters/code_field.h"
#include "masters/code_lists.h"
#include "masters/code_pair.h"
#include "masters/pick_list_placement.h"
#include "masters/stored_pairs.h"
#include "platform/controls/number_field.h"
#include "platform/fs/files.h"
#include "platform/fs/path.h"
#include "platform/fs/trash_trial.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "webmap/webmap_service.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Every completed close writes the mapping under this name, and an opening with no remembered name
// selects it. It is the one name closeEvent does not ask about.
constexpr kelst::StoredName kAutoTemplate = u"相続データ出力直前内容";

// The folder of this window's column templates.
QString templateFolder()
{
    return ZkGlobal::AddTrailingBackslash(app::Folder()) + app::kCsvTemplateFolderName + QStringLiteral("\\ZeVed");
}

QString wholeNumberText(double value)
{
    // Settings keep whole numbers; a value beyond the 32-bit range is kept as the
    // nearest whole number rather than lost.
    return vb::Variant(vb::roundHalfEven(value)).toText();
}

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

}  // namespace

FrmMapExp::FrmMapExp(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmMapExp"));
    setWindowTitle(QStringLiteral("ZeVed情報出力"));
    // The window frees itself once a close is accepted, so nothing may use its pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);
    BuildLayout();
    // A number field loses its spin buttons; the grids get their wrappers.
    DAV_EVI::DisableSpinButtons(this);
    // The wrappers attach to the grids BuildLayout has just made, so they cannot be started
    // earlier; SetUpGrids and the fill methods work through them.
    SourceGrid.StartObject(Spd[0]);
    ItemGrid.StartObject(Spd[1]);
    loadedTemplateName_.clear();
    // The default size comes first so that the remembered position, applied next, has the last
    // word.
    resize(app::TwipsToPixels(17130), app::TwipsToPixels(9450));
    MduWnd::RestoreFormPosition(this);
}

FrmMapExp::~FrmMapExp()
{
    // After a normal close closeEvent has already ended both wrappers, so EndObject must bear a
    // second call.
    SourceGrid.EndObject();
    ItemGrid.EndObject();
}

void FrmMapExp::Open()
{
    auto* window = new FrmMapExp;
    app::HostWindow(window);
    window->Disp();
}

// Controls are kept by number. Spd[0] lists the source's columns and Spd[1] the output items;
// ImNumber1[i] and ImText1[i] are the code and the name of one pair. Other methods address them by
// these numbers, so renumbering one here means changing it there too.
void FrmMapExp::BuildLayout()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    SSActiveToolBars1 = kelst::AddCommandBars(this, {{u"ﾌｧｲﾙ(&F)", {{u"戻る", u"ID_戻る"}}}}, {{u"戻る", u"ID_戻る"}},
                                              [this](const QString& toolId) { HandleToolbarCommand(toolId); });

    auto* body = new QGridLayout;
    body->setContentsMargins(8, 6, 8, 8);
    body->setHorizontalSpacing(8);
    body->setVerticalSpacing(6);
    outer->addLayout(body, 1);

    // The event filter is what hides the pick list when focus reaches a button. Each number may be
    // used once: a second button under it would replace the first in Cmd.
    auto button = [this](int index, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QStringLiteral("Cmd_%1").arg(index));
        b->setAutoDefault(false);
        b->installEventFilter(this);
        Cmd[index] = b;
        return b;
    };
    auto lineEdit = [this](const QString& name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->installEventFilter(this);
        return e;
    };
    // imTxt[0] is the output folder and imTxt[1] the source path, the reverse of their order on
    // the window.
    for (int i = 0; i < 2; ++i) imTxt[i] = lineEdit(QStringLiteral("imTxt_%1").arg(i));
    // Number fields: (2) era code, (3) era year, (0) prefecture, (1) creator, (4) appraiser.
    const struct {
        int index;
        const char16_t* format;
        double max;
        // Width of the field in zeros of the current font, at least one more than the largest
        // value needs: 99 has two digits and gets four. The limit itself is set by SetRange.
        int digits;
    } numbers[] = {{2, u"###0", 9999, 5},
                   {3, u"##0", 999, 4},
                   {0, u"#0", 99, 4},
                   {1, u"######0", 9999999, 8},
                   {4, u"######0", 9999999, 8}};
    for (const auto& n : numbers) {
        // Copied, because the handlers below run long after the loop and must each keep their own
        // number.
        const int i = n.index;
        auto* f = new controls::NumberField(this);
        f->setObjectName(QStringLiteral("ImNumber1_%1").arg(i));
        f->SetFormat(QString::fromUtf16(n.format));
        f->SetRange(0, n.max);
        f->setFixedWidth(fontMetrics().horizontalAdvance(QString(n.digits, u'0')) + 14);
        connect(f, &controls::NumberField::GotFocus, this, [this, i] { ImNumber1_GotFocus(i); });
        // Only the two page keys are passed on; other keys stay with the field itself.
        connect(f, &controls::NumberField::KeyDown, this, [this, i](int& key, int) {
            if (key == controls::kKeyPageUp || key == controls::kKeyPageDown) ImNumber1_KeyDown(i, key);
        });
        connect(f, &controls::NumberField::KeyPress, this, [this, i](int& key) {
            if (key == controls::kKeyEnter) ImNumber1_KeyPress(i);
        });
        connect(f, &controls::NumberField::Change, this, [this] { BuildOutputFileName(); });
        ImNumber1[i] = f;
        // The era year is a plain number with no master, so index 3 gets no name field and no code
        // field. Code that goes through ImText1 or codeFields_ by index has to test for that.
        if (i == 3) continue;
        ImText1[i] = lineEdit(QStringLiteral("ImText1_%1").arg(i));
        connect(ImText1[i], &QLineEdit::textChanged, this, [this] { BuildOutputFileName(); });
        // The master path is passed as a function, not a text, because the creator's and the
        // appraiser's path changes with the prefecture and must be worked out when it is needed.
        codeFields_[static_cast<std::size_t>(i)] = new kl_mst::CodeField(
            KindOf(i), [this, i] { return MasterPathOf(i); }, f, ImText1[i]);
    }
    // A creator or appraiser the prefecture's master does not hold is put right by going
    // back to the prefecture.
    for (const int i : {1, 4}) codeFields_[static_cast<std::size_t>(i)]->ReachableWhileHeld(ImNumber1[0]);
    // Another prefecture names the creator and the appraiser from its own master, once
    // the focus has moved on (a box in the middle of the focus change would take the
    // focus from the control being entered).
    connect(codeFields_[0], &kl_mst::CodeField::taken, this,
            [this](double) { QTimer::singleShot(0, this, [this] { NamePrefectureAppraisers(); }); });
    // A source path typed is read when it is left (Enter, Tab, a click elsewhere), not
    // at each key: a path typed key by key names no file until it is whole.
    connect(imTxt[1], &QLineEdit::textEdited, this, [this] { sourceTyped_ = true; });
    // This signal can also come when the field is left without a key typed. Reading then would
    // clear the whole mapping, so the flag set by typing decides.
    connect(imTxt[1], &QLineEdit::editingFinished, this, [this] {
        if (!sourceTyped_) return;
        // Lowered before the read: a message box shown there takes the focus and may raise this
        // signal again.
        sourceTyped_ = false;
        ReadSourceHeader();
    });

    // ① source file, and the start of the run.
    body->addWidget(csvio::CsvWindow::StepLabel(QStringLiteral("①取込元ﾌｧｲﾙ"), this), 0, 0);
    auto* sourceRow = new QHBoxLayout;
    sourceRow->addWidget(imTxt[1], 1);
    sourceRow->addWidget(button(9, QStringLiteral("参照")));
    sourceRow->addSpacing(24);
    QPushButton* start = button(6, QStringLiteral("⑦出力開始"));
    QFont bold = start->font();
    bold.setBold(true);
    start->setFont(bold);
    start->setStyleSheet(QStringLiteral("QPushButton { background: #D4DCD3; padding: 8px 18px; }"));
    sourceRow->addWidget(start);
    body->addLayout(sourceRow, 0, 1);

    // ② era, prefecture and creator.
    body->addWidget(csvio::CsvWindow::StepLabel(QStringLiteral("②出力内容"), this), 1, 0);
    auto* contentRow = new QHBoxLayout;
    contentRow->addWidget(caption(QStringLiteral("対象年："), this));
    contentRow->addWidget(ImNumber1[2]);
    ImText1[2]->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("令和令和")) + 14);
    contentRow->addWidget(ImText1[2]);
    contentRow->addWidget(ImNumber1[3]);
    contentRow->addWidget(caption(QStringLiteral("年"), this));
    contentRow->addSpacing(18);
    contentRow->addWidget(caption(QStringLiteral("県コード："), this));
    contentRow->addWidget(ImNumber1[0]);
    ImText1[0]->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("鹿児島県鹿児")) + 14);
    contentRow->addWidget(ImText1[0]);
    contentRow->addSpacing(18);
    contentRow->addWidget(caption(QStringLiteral("作成者："), this));
    contentRow->addWidget(ImNumber1[1]);
    // Twelve characters: an appraiser's name, or a name such as "東牟婁郡那智勝浦町担当", whole.
    ImText1[1]->setFixedWidth(fontMetrics().horizontalAdvance(QString(12, u'鑑')) + 14);
    contentRow->addWidget(ImText1[1]);
    contentRow->addStretch();
    body->addLayout(contentRow, 1, 1);

    // ③ which records, and where the appraiser's name comes from.
    body->addWidget(csvio::CsvWindow::StepLabel(QStringLiteral("③出力設定"), this), 2, 0);
    auto* settingsRow = new QHBoxLayout;
    // Radio buttons exclude each other within one parent, so each pair needs its own frame; in a
    // shared one, choosing an appraiser limit would clear the choice of name source. Frame 1 holds
    // the Opt_Taisho pair and frame 0 the Opt_Hyokain pair.
    for (int f = 0; f < 2; ++f) {
        SSFrame1[f] = new QFrame(this);
        SSFrame1[f]->setObjectName(QStringLiteral("SSFrame1_%1").arg(f));
        SSFrame1[f]->setFrameShape(QFrame::StyledPanel);
    }
    auto radio = [this, &bold](QFrame* frame, const QString& name, const QString& text) {
        auto* r = new QRadioButton(text, frame);
        r->setObjectName(name);
        r->setFont(bold);
        r->installEventFilter(this);
        return r;
    };
    Opt_Taisho[0] = radio(SSFrame1[1], QStringLiteral("Opt_Taisho_0"), QStringLiteral("全てのデータ"));
    Opt_Taisho[1] = radio(SSFrame1[1], QStringLiteral("Opt_Taisho_1"), QStringLiteral("評価員を限定"));
    auto* filterRow = new QHBoxLayout(SSFrame1[1]);
    filterRow->setContentsMargins(8, 3, 8, 3);
    filterRow->addWidget(Opt_Taisho[0]);
    filterRow->addSpacing(12);
    filterRow->addWidget(Opt_Taisho[1]);
    ImText1[4]->setFixedWidth(fontMetrics().horizontalAdvance(QString(12, u'鑑')) + 14);
    filterRow->addWidget(ImNumber1[4]);
    filterRow->addWidget(ImText1[4]);
    settingsRow->addWidget(SSFrame1[1]);
    settingsRow->addSpacing(18);
    settingsRow->addWidget(caption(QStringLiteral("評価員名："), this));
    Opt_Hyokain[0] = radio(SSFrame1[0], QStringLiteral("Opt_Hyokain_0"), QStringLiteral("CSVから取得する"));
    Opt_Hyokain[1] = radio(SSFrame1[0], QStringLiteral("Opt_Hyokain_1"), QStringLiteral("ｺｰﾄﾞから取得"));
    auto* nameRow = new QHBoxLayout(SSFrame1[0]);
    nameRow->setContentsMargins(8, 3, 8, 3);
    nameRow->addWidget(Opt_Hyokain[0]);
    nameRow->addSpacing(12);
    nameRow->addWidget(Opt_Hyokain[1]);
    settingsRow->addWidget(SSFrame1[0]);
    settingsRow->addStretch();
    body->addLayout(settingsRow, 2, 1);
    Opt_Taisho[0]->setChecked(true);
    Opt_Hyokain[0]->setChecked(true);
    // A clicked signal comes from the user only, not from setChecked, so RestoreSettings has to
    // call ShowAppraiserNameItem itself.
    for (QRadioButton* r : Opt_Hyokain) connect(r, &QRadioButton::clicked, this, [this] { ShowAppraiserNameItem(); });

    // ④ output folder and the file's name.
    body->addWidget(csvio::CsvWindow::StepLabel(QStringLiteral("④出力先"), this), 3, 0);
    auto* outputRow = new QHBoxLayout;
    outputRow->addWidget(imTxt[0], 1);
    outputRow->addWidget(button(0, QStringLiteral("参照")));
    outputRow->addSpacing(12);
    lblZeVedName = new QLabel(QStringLiteral("(ファイル名)"), this);
    lblZeVedName->setObjectName(QStringLiteral("lblZeVedName"));
    lblZeVedName->setStyleSheet(QStringLiteral("QLabel { color: #0000FF; }"));
    lblZeVedName->setFont(bold);
    lblZeVedName->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("R07SO_400000123.CSV")) + 40);
    outputRow->addWidget(lblZeVedName);
    body->addLayout(outputRow, 3, 1);

    // ⑤ the template list.
    body->addWidget(csvio::CsvWindow::StepLabel(QStringLiteral("⑤設定リスト"), this), 4, 0);
    auto* templateRow = new QHBoxLayout;
    Cbo[0] = new QComboBox(this);
    Cbo[0]->setObjectName(QStringLiteral("Cbo_0"));
    Cbo[0]->setEditable(true);
    // A name typed for a new template must not enter the list on Enter, since no file stands
    // behind it yet.
    Cbo[0]->setInsertPolicy(QComboBox::NoInsert);
    Cbo[0]->installEventFilter(this);
    // In an editable combo box the keyboard focus is in its inner line edit, so that needs the
    // filter as well; MoveFocusNext accepts either of the two as the origin.
    Cbo[0]->lineEdit()->installEventFilter(this);
    Cbo[0]->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("相続データ出力直前内容")) + 48);
    // Choosing a name reads its template at once. The flag keeps the code's own changes to the
    // list from doing so, and index -1, an empty choice, reads nothing.
    connect(Cbo[0], &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!fillingList_ && index >= 0 && !vb::Trim(Cbo[0]->currentText()).isEmpty()) LoadTemplate();
    });
    templateRow->addWidget(Cbo[0], 1);
    templateRow->addWidget(button(1, QStringLiteral("削除")));
    templateRow->addWidget(button(2, QStringLiteral("保存")));
    Cmd[2]->setFont(bold);
    templateRow->addWidget(button(3, QStringLiteral("設定出力")));
    templateRow->addWidget(button(8, QStringLiteral("設定取込")));
    templateRow->addSpacing(18);
    Chk[0] = new QCheckBox(QStringLiteral("１行目に項目名を出力する"), this);
    Chk[0]->setObjectName(QStringLiteral("Chk_0"));
    Chk[0]->setFont(bold);
    Chk[0]->installEventFilter(this);
    templateRow->addWidget(Chk[0]);
    templateRow->addSpacing(12);
    templateRow->addWidget(button(4, QStringLiteral("全て解除")));
    body->addLayout(templateRow, 4, 1);

    auto* note = new QLabel(QStringLiteral("※設定内容変更後は設定リストの「保存」を行なって下さい。"), this);
    note->setObjectName(QStringLiteral("Label_note"));
    note->hide();
    button(5, QStringLiteral("選択行削除"))->hide();
    kelst::LeavingButton(button(7, QStringLiteral("閉じる")))->hide();

    // The mapping: items on the left, the source's columns on the right.
    static const char16_t* csCaptions[4] = {u"⑥　←    選択", u"上へ", u"下へ", u"⑥　→   解除"};
    for (int i = 0; i < 4; ++i) {
        CsCmd[i] = new QPushButton(QString::fromUtf16(csCaptions[i]), this);
        CsCmd[i]->setObjectName(QStringLiteral("CsCmd_%1").arg(i));
        CsCmd[i]->setAutoDefault(false);
        CsCmd[i]->installEventFilter(this);
    }
    CsCmd[1]->hide();
    CsCmd[2]->hide();
    for (int i : {0, 3}) {
        CsCmd[i]->setFont(bold);
        CsCmd[i]->setMinimumHeight(44);
        CsCmd[i]->setMinimumWidth(fontMetrics().horizontalAdvance(CsCmd[i]->text()) + 24);
    }
    for (int i = 0; i < 2; ++i) {
        Spd[i] = new grid::SpreadGrid(this);
        Spd[i]->setObjectName(QStringLiteral("Spd_%1").arg(i));
        // The grids do not get the window's event filter, so this signal hides the pick list in
        // its place.
        connect(Spd[i], &grid::SpreadGrid::GotFocus, this, [this] { List1->hide(); });
    }
    // The active rows of the two grids follow each other.
    connect(Spd[0], &grid::SpreadGrid::LeaveCell, this, [this](int, int row, int, int newRow, bool&) {
        // A move inside the same row, or to no row at all, has nothing to follow.
        if (newRow < 1 || newRow == row) return;
        for (int r = 1; r <= Spd[1]->MaxRows(); ++r) {
            // A source row's number is its column number. Going to source row 7 activates the
            // first item whose column 3 holds 7; if no item uses it, the item grid stays where it
            // is.
            if (mapexp::SourceColumnOf(CellText(1, 3, r)) == newRow) {
                ItemGrid.MoveActiveRow(r);
                return;
            }
        }
    });
    connect(Spd[1], &grid::SpreadGrid::LeaveCell, this, [this](int, int row, int, int newRow, bool&) {
        if (newRow < 1 || newRow == row) return;
        const int column = mapexp::SourceColumnOf(CellText(1, 3, newRow));
        // A template made for a wider file can name a column this source lacks; such a number is
        // ignored.
        if (column > 0 && column <= Spd[0]->MaxRows()) SourceGrid.MoveActiveRow(column);
    });
    auto* grids = new QHBoxLayout;
    grids->addWidget(Spd[1], 1);
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(CsCmd[0]);
    middle->addSpacing(18);
    middle->addWidget(CsCmd[3]);
    middle->addStretch();
    grids->addLayout(middle);
    grids->addWidget(Spd[0], 1);
    body->addLayout(grids, 5, 0, 1, 2);
    body->setRowStretch(5, 1);
    body->setColumnStretch(1, 1);

    // One list serves all the code fields; pickListField_ and pickListMasterPath_ say which one it
    // is filled for.
    List1 = csvio::CsvWindow::MakePickList(this);
    connect(List1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { List1_Click(List1->row(item)); });

    connect(Cmd[9], &QPushButton::clicked, this, [this] {
        List1->hide();
        BrowseSourceFile();
    });
    connect(Cmd[0], &QPushButton::clicked, this, [this] {
        List1->hide();
        BrowseOutputFolder();
    });
    connect(Cmd[1], &QPushButton::clicked, this, [this] {
        List1->hide();
        SaveOrDeleteTemplate(1, false);
    });
    connect(Cmd[2], &QPushButton::clicked, this, [this] {
        List1->hide();
        if (ui::MsgBox(QStringLiteral("設定された内容を保存します。\r\nよろしいですか？"),
                       ui::vbQuestion | ui::vbYesNo) == ui::vbYes)
            SaveOrDeleteTemplate(2, false);
    });
    // The button's number travels on to CopyTemplateFile, which uses it to tell writing a template
    // out, 3, from taking one in, 8.
    for (int i : {3, 8})
        connect(Cmd[i], &QPushButton::clicked, this, [this, i] {
            List1->hide();
            CopyTemplate(i);
        });
    connect(Cmd[4], &QPushButton::clicked, this, [this] {
        List1->hide();
        // No is the default answer, so an Enter pressed by habit does not wipe the mapping.
        if (ui::MsgBox(QStringLiteral("全設定内容を削除しても良いですか？"),
                       ui::vbQuestion | ui::vbYesNo | ui::vbDefaultButton2) == ui::vbYes)
            ClearSourceColumns(true);
    });
    connect(Cmd[6], &QPushButton::clicked, this, [this] {
        List1->hide();
        RunOutput();
    });
    connect(Cmd[7], &QPushButton::clicked, this, [this] { close(); });
    connect(CsCmd[0], &QPushButton::clicked, this, [this] { AssignSourceColumn(); });
    connect(CsCmd[3], &QPushButton::clicked, this, [this] {
        if (ui::MsgBox(QStringLiteral("選択している行の内容を解除しても良いですか？"),
                       ui::vbQuestion | ui::vbYesNo | ui::vbDefaultButton2) == ui::vbYes)
            ClearSourceColumns(false);
    });
}

void FrmMapExp::Disp()
{
    InitWindow();
    show();
}

// The order matters. RestoreSettings reads the source file, which clears the mapping and the
// template choice, so the template is selected last. That selection runs LoadTemplate, which skips
// rows the item grid does not have, so the catalogue must be filled before it.
void FrmMapExp::InitWindow()
{
    LoadTemplateList(QString());
    SetUpGrids();
    RestoreSettings();
    FillItemCatalogue();
    ResizeGrids();
    // A name is remembered only if the combo box held one at the last close; otherwise the mapping
    // written by that close comes back.
    const QString name = ReadSetting(QStringLiteral("IniName"));
    ZkGlobal::SelectComboByText(Cbo[0], name.isEmpty() ? kAutoTemplate : name);
}

// ---- settings ----

QString FrmMapExp::SettingsFile() const
{
    return ZkGlobal::AddTrailingBackslash(kelst::State().DataFolder) + QStringLiteral("FrmMap.ini");
}

QString FrmMapExp::ReadSetting(const QString& key) const
{
    // The window's object name is the section name, so renaming the object would lose the settings
    // kept so far.
    return ZkGlobal::ReadIniString(objectName(), key, SettingsFile());
}

void FrmMapExp::WriteSetting(const QString& key, const QString& value) const
{
    ZkGlobal::WriteIniString(objectName(), key, SettingsFile(), value);
}

void FrmMapExp::RestoreSettings()
{
    const kelst::RuntimeState& st = kelst::State();
    for (QLineEdit* e : imTxt) e->clear();
    for (QLineEdit* e : ImText1)
        if (e) e->clear();
    for (controls::NumberField* f : ImNumber1) f->SetValue(0);
    Chk[0]->setChecked(false);
    fillingList_ = true;
    Cbo[0]->setCurrentIndex(-1);
    Cbo[0]->setEditText(QString());
    fillingList_ = false;

    // Defaults: this year's era, the installation's prefecture, the last output folder.
    const QString today = ZkGlobal::GetTodayText();
    codeFields_[2]->SetPair(2018, DAV_EVI::FormatWarekiDate(today, QStringLiteral("ggg")));
    ImNumber1[3]->SetValue(vb::Val(DAV_EVI::FormatWarekiDate(today, QStringLiteral("ee"))));
    // Without a default prefecture in the runtime state, code 40 with its fixed name is used.
    if (st.DefaultPrefectureCode != 0) codeFields_[0]->SetPair(st.DefaultPrefectureCode, st.DefaultPrefectureName);
    else codeFields_[0]->SetPair(40, QStringLiteral("鷹越県"));
    // This setting is written by BrowseOutputFolder at the moment a folder is picked, not by
    // SaveSettings.
    imTxt[0]->setText(MduFileOperation::GetAppSetting(objectName(), QStringLiteral("CsvOutPath")));

    const QString source = ReadSetting(QStringLiteral("SrcCSV"));
    if (!source.isEmpty()) {
        // Setting the text from code does not count as typing, so the header has to be read
        // explicitly.
        imTxt[1]->setText(source);
        ReadSourceHeader();
    }
    // A setting that cannot be read as a number counts as 0, which for the code fields means that
    // nothing was kept.
    auto number = [this](const QString& key) {
        try {
            return vb::roundHalfEven(vb::Val(ReadSetting(key)));
        } catch (const vb::Error&) {
            return 0.0;
        }
    };
    auto restoreNumber = [&](int index, const QString& key) {
        // Zero leaves the default set above in place, so a first opening shows the current year
        // and the default prefecture.
        const double v = number(key);
        if (v != 0) ImNumber1[index]->SetValue(v);
    };
    auto restoreText = [&](int index, const QString& key) {
        const QString v = ReadSetting(key);
        if (!v.isEmpty()) ImText1[index]->setText(v);
    };
    restoreNumber(2, QStringLiteral("ImNumber1(2)"));
    restoreText(2, QStringLiteral("ImText1(2)"));
    restoreNumber(3, QStringLiteral("ImNumber1(3)"));
    restoreNumber(0, QStringLiteral("ImNumber1(0)"));
    restoreText(0, QStringLiteral("ImText1(0)"));
    // For the creator and the appraiser only the code was kept. The loop below looks their names
    // up, with the prefecture ahead of them because it decides which master they are found in.
    restoreNumber(1, QStringLiteral("SakuseiCd"));
    restoreNumber(4, QStringLiteral("HyokainCd"));
    // Remembered pairs: each name comes from its master (the creator's and the
    // appraiser's from the restored prefecture's), and a code no longer held is said.
    for (const int index : {2, 0, 1, 4})
        codeFields_[static_cast<std::size_t>(index)]->SetCheckedPair(ImNumber1[index]->Value(), ImText1[index]->text());
    // Whatever is not exactly 1, a missing setting included, selects the first option.
    Opt_Taisho[number(QStringLiteral("Opt_Taisho")) == 1 ? 1 : 0]->setChecked(true);
    Opt_Hyokain[number(QStringLiteral("Opt_Hyokain")) == 1 ? 1 : 0]->setChecked(true);
    ShowAppraiserNameItem();
    const QString title = vb::Trim(ReadSetting(QStringLiteral("TitleFlg")));
    // A missing setting ticks the box, so a first opening writes the title line. A stored 0, or a
    // text that is no number, clears it.
    Chk[0]->setChecked(title.isEmpty() || number(QStringLiteral("TitleFlg")) != 0);
}

// Called from closeEvent once the close is certain, and read back by RestoreSettings under the
// same keys; a key changed in one must be changed in the other.
void FrmMapExp::SaveSettings()
{
    // A code its master does not hold is not kept for the next opening: the one kept
    // before stays.
    auto held = [this](int index) { return !codeFields_[static_cast<std::size_t>(index)]->Holding(); };
    WriteSetting(QStringLiteral("SrcCSV"), imTxt[1]->text());
    // Code and name are written together or not at all, so that a kept name does not end up beside
    // another code.
    if (held(2)) {
        WriteSetting(QStringLiteral("ImNumber1(2)"), wholeNumberText(ImNumber1[2]->Value()));
        WriteSetting(QStringLiteral("ImText1(2)"), ImText1[2]->text());
    }
    // The year has no master to fail against, so it is written without a test.
    WriteSetting(QStringLiteral("ImNumber1(3)"), wholeNumberText(ImNumber1[3]->Value()));
    if (held(0)) {
        WriteSetting(QStringLiteral("ImNumber1(0)"), wholeNumberText(ImNumber1[0]->Value()));
        WriteSetting(QStringLiteral("ImText1(0)"), ImText1[0]->text());
    }
    if (held(1)) WriteSetting(QStringLiteral("SakuseiCd"), wholeNumberText(ImNumber1[1]->Value()));
    if (held(4)) WriteSetting(QStringLiteral("HyokainCd"), wholeNumberText(ImNumber1[4]->Value()));
    WriteSetting(QStringLiteral("Opt_Taisho"), Opt_Taisho[1]->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    WriteSetting(QStringLiteral("Opt_Hyokain"),
                 Opt_Hyokain[1]->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    WriteSetting(QStringLiteral("TitleFlg"), Chk[0]->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void FrmMapExp::closeEvent(QCloseEvent* event)
{
    event->accept();
    // A further close event after a completed close must neither ask nor save again, since the
    // grid wrappers have been ended.
    if (closed_) return;
    const QString name = Cbo[0]->currentText();
    // An empty name or the automatic one has no template of the user's to protect, so no question
    // is asked.
    if (!name.isEmpty() && name != kAutoTemplate) {
        // While the whole program is ending the Cancel button is left out, so this window cannot
        // hold up the end.
        const int buttons = (app::ProgramEnding() ? ui::vbYesNo : ui::vbYesNoCancel) | ui::vbQuestion;
        const int answer = ui::MsgBox(QStringLiteral("現在の設定リストを保存しますか？"), buttons);
        if (answer == ui::vbCancel) {
            event->ignore();
            return;
        }
        if (answer == ui::vbYes) SaveOrDeleteTemplate(2, false);
    }
    // Set only after the Cancel branch, so a cancelled close leaves the window working and the
    // next one asks again.
    closed_ = true;
    List1->hide();
    MduWnd::SaveFormPosition(this);
    // The chosen name is kept even after a No. The next opening then loads that template as last
    // saved, and the unsaved changes are found only in the automatic one.
    WriteSetting(QStringLiteral("IniName"), Cbo[0]->currentText());
    // Reads the mapping out of the item grid, so it has to come before the wrappers are ended.
    SaveOrDeleteTemplate(2, true);
    SaveSettings();
    SourceGrid.EndObject();
    ItemGrid.EndObject();
}

void FrmMapExp::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ResizeGrids();
}

void FrmMapExp::ResizeGrids()
{
    // The layout gives both grids the height the window leaves them.
    updateGeometry();
}

// ---- grids ----

QString FrmMapExp::CellText(int grid, int col, int row) const
{
    return csvio::CsvWindow::GridText(Spd[grid], col, row);
}

void FrmMapExp::SetUpGrids()
{
    // Column 3 of the item grid is the mapping itself: the number, as text, of the source column
    // that feeds the item, or empty. In the source grid column 1 is that number and column 2 the
    // title from the file.
    csvio::CsvWindow::SetUpLockedGrid(
        ItemGrid, {{u"F_CODE", 6, 60}, {u"出力先 項目", 25, 60}, {u"取込元列番号", 8, 60}}, 0x00FF0000u);
    // In this wrapper -4 in place of a row means the whole column, and in place of a column the
    // whole row.
    ItemGrid.SetCellHidden(1, -4, true);
    csvio::CsvWindow::SetUpLockedGrid(SourceGrid, {{u"取込元列番号", 8, 60}, {u"取込元 項目", 41, 200}}, 0x00FF0000u);
}

void FrmMapExp::AddSourceRow(int& row) { csvio::CsvWindow::AddRow(SourceGrid, row); }

void FrmMapExp::AddDestinationRow(int& row) { csvio::CsvWindow::AddRow(ItemGrid, row); }

void FrmMapExp::FillItemCatalogue()
{
    Spd[1]->SetReDraw(false);
    // Rows are added in item order to an empty grid, so row n is item n. Templates, RunOutput and
    // the fixed row 62 all rely on this; rows must not be sorted, inserted or removed.
    for (int item = 1; item <= mapexp::kItemCount; ++item) {
        // AddRow returns the number of the new row through this variable.
        int row = 0;
        AddDestinationRow(row);
        ItemGrid.SetCellValue(2, row, vb::Variant(mapexp::ItemName(item)));
        // The colour is more than decoration: FirstMissingRequiredItem reads it back to know which
        // items must have a column.
        if (mapexp::ItemRequired(item)) ItemGrid.SetCellBackColor(2, row, mapexp::kRequiredColour);
        if (mapexp::ItemHidden(item)) ItemGrid.SetCellHidden(-4, row, true);
    }
    Spd[1]->SetReDraw(true);
    ShowAppraiserNameItem();
}

// With names taken from the code, the CSV's name item needs no column and its row is hidden.
// Hidden rows are passed over by the required check and when assigning, but a column number
// already in the row stays there and still goes into templates and the run.
void FrmMapExp::ShowAppraiserNameItem()
{
    // Before the catalogue is filled there is no row 62 yet; filling it calls this again.
    if (Spd[1]->MaxRows() >= 62) ItemGrid.SetCellHidden(-4, 62, Opt_Hyokain[1]->isChecked());
}

void FrmMapExp::ReadSourceHeader()
{
    const QString path = imTxt[1]->text();
    // FileExists follows the Basic habit of -1 for true. Leaving here keeps the present mapping,
    // since nothing has been cleared yet.
    if (vb::Trim(path).isEmpty() || ZkGlobal::FileExists(path) != -1) {
        ui::MsgBox(QStringLiteral("取込元ファイルが設定されていないか存在しません。"), ui::vbInformation);
        return;
    }
    // The template shown belonged to the mapping about to be cleared, so the choice is emptied
    // without setting off a load.
    fillingList_ = true;
    Cbo[0]->setCurrentIndex(-1);
    Cbo[0]->setEditText(QString());
    fillingList_ = false;
    Spd[0]->SetMaxRows(0);
    // Column numbers refer to the file read before and could point at quite different columns in
    // the new one.
    ClearSourceColumns(true);
    ClsTextFile file;
    // Only the first line is read, and a result of 0 stands for success. A line "a,b,c" gives
    // three rows numbered 1 to 3, whether it holds titles or already data.
    if (file.ReadOpenText(path) && file.FileReadExNonObj(false, QStringLiteral(",")) == 0 && file.ColCnt() > 0) {
        Spd[0]->SetReDraw(false);
        for (std::int32_t i = 1; i <= file.ColCnt(); ++i) {
            int row = 0;
            AddSourceRow(row);
            SourceGrid.SetCellValue(1, row, vb::Variant(i));
            SourceGrid.SetCellValue(2, row, vb::Variant(file.COLDATA(i).toText()));
        }
        Spd[0]->SetReDraw(true);
    } else {
        ui::MsgBox(QStringLiteral("取込元データが存在しません！"), ui::vbExclamation);
    }
    // Reached on both branches, so the file is closed after a failed read too.
    file.CloseText();
}

void FrmMapExp::ClearSourceColumns(bool all)
{
    // Only the column numbers are emptied; the item rows and the source list stay.
    if (all) {
        for (int r = 1; r <= Spd[1]->MaxRows(); ++r) ItemGrid.SetCellValue(3, r, vb::Variant(QString()));
        return;
    }
    // The active row can lie outside the rows, for instance in an empty grid, hence the range
    // test.
    const int r = Spd[1]->ActiveRow();
    if (r >= 1 && r <= Spd[1]->MaxRows()) ItemGrid.SetCellValue(3, r, vb::Variant(QString()));
}

// Puts the active source column into the active item and moves both grids on, so that a file whose
// columns follow the item order can be mapped by pressing the same button repeatedly.
void FrmMapExp::AssignSourceColumn()
{
    const int source = Spd[0]->ActiveRow();
    const int item = Spd[1]->ActiveRow();
    if (source < 1 || source > Spd[0]->MaxRows() || item < 1 || item > Spd[1]->MaxRows()) return;
    // A number already in the cell is replaced without a question, and one source column may feed
    // several items.
    ItemGrid.SetCellValue(3, item, vb::Variant(CellText(0, 1, source)));
    // The next visible item becomes active: after item 5, with row 6 hidden, it is row 7. After
    // the last visible item both grids stay where they are.
    int next = item + 1;
    while (next <= Spd[1]->MaxRows() && ItemGrid.CellHidden(-4, next)) ++next;
    if (next > Spd[1]->MaxRows()) return;
    ItemGrid.MoveActiveRow(next);
    // The source moves on only when the next item is still free. With source row 3 just assigned
    // and item 7 empty, source row 4 becomes active; an item that already has a column does not
    // push it forward.
    if (mapexp::SourceColumnOf(CellText(1, 3, next)) != 0) return;
    if (source < Spd[0]->MaxRows()) SourceGrid.MoveActiveRow(source + 1);
}

// Gives the row of the first visible required item without a column, or 0 when none is missing,
// which is what RunOutput needs to go on.
int FrmMapExp::FirstMissingRequiredItem()
{
    for (int r = 1; r <= Spd[1]->MaxRows(); ++r) {
        if (ItemGrid.CellBackColor(2, r) != mapexp::kRequiredColour) continue;
        if (ItemGrid.CellHidden(-4, r)) continue;
        double column = 0;
        // A text the conversion rejects counts as no column, so the user is asked to set it rather
        // than met with an error.
        try {
            column = vb::Val(CellText(1, 3, r));
        } catch (const vb::Error&) {
            column = 0;
        }
        if (column == 0) return r;
    }
    return 0;
}

// ---- templates ----

QStringList FrmMapExp::MappingValues() const
{
    // Empty cells and hidden rows are included, so each value's place in the list gives its row:
    // the first value belongs to row 1.
    QStringList values;
    for (int r = 1; r <= Spd[1]->MaxRows(); ++r) values << CellText(1, 3, r);
    return values;
}

void FrmMapExp::LoadTemplateList(const QString& selectName)
{
    fillingList_ = true;
    // With the loaded name forgotten, the selection below is not compared with a template read
    // earlier, whose file may have been replaced by an import.
    loadedTemplateName_.clear();
    const QStringList names = csvio::FillTemplateList(Cbo[0], templateFolder());
    // Without a template in the folder there is nothing to delete.
    Cmd[1]->setEnabled(!names.isEmpty());
    fillingList_ = false;
    // Done with the flag down on purpose: selecting a name here loads its template through the
    // combo box's handler.
    ZkGlobal::SelectComboByText(Cbo[0], selectName);
}

// Runs whenever the user or the code selects a name. ChooseTemplate weighs that name against the
// one last loaded and decides whether to do nothing, go back to the loaded name or read the file.
void FrmMapExp::LoadTemplate()
{
    const QString name = Cbo[0]->currentText();
    switch (csvio::ChooseTemplate(name, loadedTemplateName_)) {
    case csvio::TemplateChoice::Nothing: return;
    case csvio::TemplateChoice::Reselect:
        // The combo box returns to the template whose values are in the grid; the flag keeps this
        // from calling the method again.
        fillingList_ = true;
        ZkGlobal::SelectComboByText(Cbo[0], loadedTemplateName_);
        fillingList_ = false;
        return;
    case csvio::TemplateChoice::Read: break;
    }
    const std::vector<csvio::TemplateLine> lines = csvio::ReadTemplate(templateFolder(), name);
    // A template that gives no lines leaves the mapping and the loaded name as they were, because
    // clearing starts only below.
    if (lines.empty()) return;
    ClearSourceColumns(true);
    for (const csvio::TemplateLine& line : lines) {
        // A template with more rows than the catalogue has items loses the surplus ones.
        if (line.row > Spd[1]->MaxRows()) continue;
        ItemGrid.SetCellValue(3, line.row, vb::Variant(line.value));
    }
    // Recorded last, so that the name stands only for a template really put into the grid.
    loadedTemplateName_ = name;
}

// Mode 1 deletes and mode 2 saves. The automatic save at closing uses its fixed name whatever the
// combo box shows.
void FrmMapExp::SaveOrDeleteTemplate(int mode, bool automatic)
{
    // Neither re-reads the list: a new name is listed from the next opening.
    const QString name = automatic ? kAutoTemplate : Cbo[0]->currentText();
    // A deletion needs no values, so the grid is read only for a save.
    csvio::SaveOrDeleteTemplateFile(mode, templateFolder(), name, kAutoTemplate,
                                    mode == 1 ? QStringList() : MappingValues());
}

void FrmMapExp::CopyTemplate(int index)
{
    const QString name = csvio::CopyTemplateFile(this, index, templateFolder(), Cbo[0]->currentText());
    // A returned name means the folder's contents are to be listed anew; selecting that name then
    // loads it into the grid. An empty one leaves list and mapping alone.
    if (!name.isEmpty()) LoadTemplateList(name);
}

// ---- code fields and the pick list ----

void FrmMapExp::SetCodeMasterPath(int index) { pickListMasterPath_ = MasterPathOf(index); }

// Picks the master by field number: era for 2, prefecture for 0, and for 1 and 4 the appraisers of
// one prefecture. The code fields and the pick list both go through here, so a code is checked
// against the same file it is picked from.
QString FrmMapExp::MasterPathOf(int index) const
{
    const QString base = kelst::State().CodeFolder;
    if (index == 2) return kelst::CodeMasterFilePath(base, 1);
    if (index == 0) return kelst::CodeMasterFilePath(base, 2);
    // The creator and the appraiser are named by the prefecture taken, never by a number
    // typed there and not (yet) taken.
    if (index == 1 || index == 4) {
        // The typed number serves only while the prefecture has no code field to ask.
        const double prefecture = codeFields_[0] ? codeFields_[0]->KnownCode() : ImNumber1[0]->Value();
        return kelst::CodeMasterFilePath(base, 4, static_cast<int>(vb::roundHalfEven(prefecture)));
    }
    // The year has no master; the empty path tells ImNumber1_GotFocus to show no list.
    return QString();
}

kl_mst::CodeKind FrmMapExp::KindOf(int index)
{
    if (index == 2) return kl_mst::CodeKind::Era;
    if (index == 0) return kl_mst::CodeKind::Prefecture;
    return kl_mst::CodeKind::Appraiser;
}

void FrmMapExp::ImNumber1_GotFocus(int index)
{
    List1->hide();
    // Reset before anything else, so that on entering the year field no list of the previous field
    // can still be picked from.
    pickListField_ = -1;
    pickListMasterPath_.clear();
    SetCodeMasterPath(index);
    if (pickListMasterPath_.isEmpty()) return;
    kl_mst::FillCodeList(List1, pickListMasterPath_);
    // Set even when the master file is missing: the list is then not shown, and with no entries
    // the page keys do nothing.
    pickListField_ = index;
    if (ZkGlobal::FileExists(pickListMasterPath_) != -1) return;
    // Under the number field, from the left edge of its name field; where that would
    // cover another field or button, the nearest free place.
    QWidget* area = List1->parentWidget();
    // The appraiser's fields lie inside a frame, so their own coordinates are the frame's. Both
    // positions are converted to those of the list's parent, where the list is placed.
    const QPoint field = ImNumber1[index]->mapTo(area, QPoint(0, 0));
    const QPoint name = ImText1[index]->mapTo(area, QPoint(0, 0));
    const int nameWidth = ImText1[index]->width();
    // A name field up to 3200 twips wide gets a list 800 wider, a broader one a list of 3200: 3000
    // gives 3800, but 4000 gives 3200.
    const int width =
        nameWidth <= app::TwipsToPixels(3200) ? nameWidth + app::TwipsToPixels(800) : app::TwipsToPixels(3200);
    const int top = field.y() + ImNumber1[index]->height() + app::TwipsToPixels(50);
    kl_mst::ShowPickListAt(List1, ImNumber1[index], ImText1[index],
                           QRect(name.x(), top, width, app::TwipsToPixels(6000)));
}

void FrmMapExp::ImNumber1_KeyDown(int index, int keyCode)
{
    if (keyCode != controls::kKeyPageUp && keyCode != controls::kKeyPageDown) return;
    // The keys act only while the list belongs to this field and has entries; otherwise the
    // clamping below would end at row -1.
    if (pickListField_ != index || List1->count() == 0) return;
    // Page Up goes down the list and Page Down up it, thirty entries at a time.
    const int at = List1->currentRow();
    // In a list of 50, Page Up leads from row 10 to 40 and from there to 49, the last; Page Down
    // leads from 10 to 0. With no row chosen yet, -1, Page Up gives 29.
    const int to = keyCode == controls::kKeyPageUp ? std::min(at + 30, List1->count() - 1) : std::max(at - 30, 0);
    List1->setCurrentRow(to);
    // The entry reached is taken like a click, so the pair is filled in, the list closes and the
    // focus moves on.
    List1_Click(to);
}

// The codes stay as they are and only their names are looked up again in the new prefecture's
// master. A code of 0 means nothing is entered and is left out.
void FrmMapExp::NamePrefectureAppraisers()
{
    for (const int i : {1, 4})
        if (ImNumber1[i]->Value() != 0)
            codeFields_[static_cast<std::size_t>(i)]->SetCheckedPair(ImNumber1[i]->Value(), ImText1[i]->text());
}

void FrmMapExp::ImNumber1_KeyPress(int index)
{
    // An unknown code keeps the focus for the user to put it right (its field has said
    // it and kept the key).
    kl_mst::CodeField* field = codeFields_[static_cast<std::size_t>(index)];
    // The year has no code field and simply moves on.
    if (field && !field->Take()) return;
    MoveFocusNext(ImNumber1[index]);
}

void FrmMapExp::List1_Click(int position)
{
    List1->hide();
    const int i = pickListField_;
    // Nothing is taken without a valid row, or when the list is not filled for a field that has a
    // name beside it.
    if (position < 0 || i < 0 || !ImText1[i]) return;
    // List rows count from 0 and the lookup from 1: the first row asks for position 1. This holds
    // only while the list keeps the order of the master.
    kl_mst::LookupCodeName(pickListMasterPath_, position + 1, QStringLiteral("IDX1"));
    // The lookup leaves its result in the shared runtime state, so it is read at once, before
    // another lookup can replace it.
    const kelst::RuntimeState& st = kelst::State();
    const double before = ImNumber1[i]->Value();
    codeFields_[static_cast<std::size_t>(i)]->SetPair(st.LookupCode.numberValue(), st.LookupName.toText());
    // The names are looked up here only when the code has changed; picking the same prefecture
    // again leaves the creator and the appraiser untouched.
    if (i == 0 && ImNumber1[0]->Value() != before) NamePrefectureAppraisers();
    MoveFocusNext(ImNumber1[i]);
}

// The path of the Enter key through the window: source, era, year, prefecture, creator, record
// filter, name source, output folder, template, item grid. It does not follow the layout or Qt's
// tab order, so a new field needs its own line here.
void FrmMapExp::MoveFocusNext(QWidget* from)
{
    QWidget* next = nullptr;
    // A pair of radio buttons is entered at the one that is checked, so passing through does not
    // suggest another choice.
    auto chosen = [](const std::array<QRadioButton*, 2>& pair) -> QWidget* {
        return pair[1]->isChecked() ? pair[1] : pair[0];
    };
    if (from == imTxt[1]) next = ImNumber1[2];
    else if (from == ImNumber1[2]) next = ImNumber1[2]->Value() == 0 ? static_cast<QWidget*>(ImText1[2]) : ImNumber1[3];
    else if (from == ImText1[2]) next = ImNumber1[3];
    else if (from == ImNumber1[3]) next = ImNumber1[0];
    else if (from == ImNumber1[0]) next = ImNumber1[0]->Value() == 0 ? static_cast<QWidget*>(ImText1[0]) : ImNumber1[1];
    else if (from == ImText1[0]) next = ImNumber1[1];
    else if (from == ImNumber1[1])
        next = ImNumber1[1]->Value() == 0 ? static_cast<QWidget*>(ImText1[1]) : chosen(Opt_Taisho);
    else if (from == ImText1[1] || from == ImText1[4]) next = Cbo[0];
    else if (from == Opt_Taisho[0]) next = chosen(Opt_Hyokain);
    else if (from == Opt_Taisho[1]) next = ImNumber1[4];
    else if (from == ImNumber1[4])
        next = ImNumber1[4]->Value() == 0 ? static_cast<QWidget*>(ImText1[4]) : chosen(Opt_Hyokain);
    else if (from == Opt_Hyokain[0] || from == Opt_Hyokain[1]) next = imTxt[0];
    else if (from == imTxt[0]) next = Cbo[0];
    else if (from == Cbo[0] || from == Cbo[0]->lineEdit()) next = Spd[1];
    // A control without a successor in the chain keeps the focus.
    if (next) ZkGlobal::FocusFormControl(this, next);
}

void FrmMapExp::HandleToolbarCommand(const QString& toolId)
{
    if (toolId == QStringLiteral("ID_戻る")) close();
}

bool FrmMapExp::eventFilter(QObject* watched, QEvent* event)
{
    // Focus on any other watched control means the list is no longer wanted. The number fields are
    // excepted because ImNumber1_GotFocus hides or fills it for them.
    if (event->type() == QEvent::FocusIn && watched != List1) {
        bool codeField = false;
        for (controls::NumberField* f : ImNumber1) codeField = codeField || watched == f;
        if (!codeField) List1->hide();
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto* widget = qobject_cast<QWidget*>(watched);
        // Push buttons are not among these, so Enter on them is left to Qt.
        const bool enterField = qobject_cast<QLineEdit*>(watched) || qobject_cast<QRadioButton*>(watched) ||
                                qobject_cast<QComboBox*>(watched);
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && widget && enterField) {
            MoveFocusNext(widget);
            // The key is swallowed here. For the source path this means that editingFinished comes
            // from the focus leaving the field, not from Enter itself.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- file name and run ----

bool FrmMapExp::BuildOutputFileName()
{
    // The number and name fields are connected before the label exists, and a change during the
    // building of the window may arrive here.
    if (!lblZeVedName) return false;
    const QString name =
        mapexp::OutputFileName(ImText1[2] ? ImText1[2]->text() : QString(), ImNumber1[3] ? ImNumber1[3]->Value() : 0,
                               ImNumber1[0] ? ImNumber1[0]->Value() : 0, ImNumber1[1] ? ImNumber1[1]->Value() : 0);
    // The label is more than a display: RunOutput takes the file name from its text, after this
    // method has returned true and so ruled out the placeholder.
    lblZeVedName->setText(name.isEmpty() ? QStringLiteral("(ファイル名)") : name);
    return !name.isEmpty();
}

void FrmMapExp::BrowseSourceFile()
{
    // An empty source field opens the dialog at the program's folder, otherwise at the present
    // file.
    QString start = vb::Trim(imTxt[1]->text()).isEmpty() ? app::Folder() : imTxt[1]->text();
    QString title = QStringLiteral("CSVファイルを指定して下さい。");
    const QString file = DAV_EVI::ShowOpenFileDialog(
        this, QStringLiteral("TXTﾌｧｲﾙ(*.CSV;*.txt)|*.CSV;*.txt|すべてのﾌｧｲﾙ(*.*)|*.*"), start, title);
    if (file.isEmpty() || ZkGlobal::FileExists(file) != -1) return;
    imTxt[1]->setText(file);
    // The picked file replaces whatever was typed. With the flag left up, leaving the field would
    // read the file again and clear a mapping begun in between.
    sourceTyped_ = false;
    ReadSourceHeader();
}

void FrmMapExp::BrowseOutputFolder()
{
    const QString folder = ZkGlobal::SelectFolder(this);
    if (folder.isEmpty() || ZkGlobal::FolderExists(folder) != -1) return;
    imTxt[0]->setText(folder);
    // Kept at once, so the folder is remembered even if the window's close is never completed.
    MduFileOperation::SaveAppSetting(objectName(), QStringLiteral("CsvOutPath"), folder);
}

// Refuses first what can be seen without reading records, then checks the source, settles the
// codes, and only then asks the user anything about the output file. The old file is not touched
// until every check and question has passed.
void FrmMapExp::RunOutput()
{
    auto refuse = [](const QString& text) { ui::MsgBox(text, ui::vbExclamation | ui::vbOKOnly); };
    if (FirstMissingRequiredItem() != 0) return refuse(QStringLiteral("必須項目の[取込元列番号]を指定してください！"));
    // An appraiser code is required only when the records are limited to one appraiser.
    if (Opt_Taisho[1]->isChecked() && ImNumber1[4]->Value() == 0)
        return refuse(QStringLiteral("評価員を指定してください！"));
    if (MduFileOperation::FileExists(imTxt[1]->text()) != -1)
        return refuse(QStringLiteral("取込元ファイルが存在しません！"));
    // The source is read as code page 932, its lines ending in CR LF or a lone CR.
    if (const QString fault =
            textio::checkCodePage932(imTxt[1]->text(), textio::kCrLf | textio::kCr, QStringLiteral("取込元ファイル"));
        !fault.isEmpty())
        return refuse(fault);
    // The era's and the prefecture's names go into every line and the file name: only
    // the masters' names of the codes typed.
    if (!kelst::SettleFields(this)) return;
    // Comes after the fields are settled, because settling may change a name that goes into the
    // file name.
    if (!BuildOutputFileName()) return refuse(QStringLiteral("出力内容が入力されていません！"));

    const QString folder = ZkGlobal::AddTrailingBackslash(imTxt[0]->text());
    // The folder is made without a look at the outcome; a failure shows when the run cannot create
    // its file. It is made before the questions below, so it may remain after the user declines.
    if (ZkGlobal::FolderExists(folder) != -1) ZkGlobal::MakeFolder(folder);
    const QString path = folder + lblZeVedName->text();
    mapexp::RunChoices c;
    c.sourcePath = imTxt[1]->text();
    c.outputPath = path;
    c.titleLine = Chk[0]->isChecked();
    c.limitToAppraiser = Opt_Taisho[1]->isChecked();
    c.appraiserCode = ImNumber1[4]->Value();
    c.appraiserNameFromCode = Opt_Hyokain[1]->isChecked();
    c.eraCode = ImNumber1[2]->Value();
    c.eraYear = ImNumber1[3]->Value();
    c.prefectureCode = ImNumber1[0]->Value();
    c.prefectureName = ImText1[0]->text();
    c.codeFolder = kelst::State().CodeFolder;
    // Both limits are needed: the grid bounds the rows read and kItemCount the slots of columns.
    for (int r = 1; r <= Spd[1]->MaxRows() && r <= mapexp::kItemCount; ++r) {
        // Columns are stored under the item number, names in a list counted from 0: item 1 has its
        // column in columns[1] and its name in itemNames[0].
        c.columns[static_cast<std::size_t>(r)] = mapexp::SourceColumnOf(CellText(1, 3, r));
        c.itemNames << CellText(1, 2, r);
    }
    // The records whose stored codes the masters no longer give are named once, before
    // anything is written: written as stored, or not at all.
    {
        kl_mst::StoredPairList stale;
        // A separate object makes the trial pass, so the real run below starts fresh from the same
        // choices.
        mapexp::MapInfoRun check(c);
        // The same pass meets a line no record can be, or one in UTF-8 past the head:
        // refused before anything is asked or written.
        if (!check.AddStoredPairs(stale) && !check.Refusal().isEmpty()) return refuse(check.Refusal());
        if (!stale.AskToSend(QStringLiteral("出力"))) return;
    }
    if (ZkGlobal::FileExists(path) == -1) {
        const QString question =
            QStringLiteral("CSVファイル[") + path + QStringLiteral("]がすでに存在します。上書きしてもよろしいですか？");
        if (ui::MsgBox(question, ui::vbQuestion | ui::vbOKCancel) != ui::vbOK) return;
        // The old file stays under its name until the new one takes it (the run
        // writes it whole or not at all); a copy of it goes to the trash first (of
        // the file a link names, which the run writes through). Where no trash takes
        // it, the question above does not say it goes for good: the one question of
        // a file lost for good follows, and いいえ keeps it. Where a trash that takes
        // files did not, the old file stays and nothing is written.
        if (!kelst::MayReplaceWithoutTrash({path}, kelst::Links::WrittenThrough)) return;
        // The last step before writing; from here on a failed run still leaves a copy of the old
        // file.
        if (!fs::keepOldBeforeWriting(path))
            return refuse(QStringLiteral("CSVファイル[") + path +
                          QStringLiteral("]をごみ箱に移せないため、出力を中止しました。"));
    }

    QApplication::setOverrideCursor(Qt::WaitCursor);
    mapexp::MapInfoRun run(c);
    const mapexp::RunResult result = run.Run();
    // Restored before any of the messages below, so that the user does not answer them under a
    // wait cursor.
    QApplication::restoreOverrideCursor();

    if (result.status == mapexp::RunStatus::CannotCreate)
        return refuse(QStringLiteral("CSVファイル[") + path + QStringLiteral("]を作成できませんでした。"));
    // The run's own reason is more exact than the general failure text, so it is tested first.
    if (!result.refusal.isEmpty()) return refuse(result.refusal);
    if (result.status == mapexp::RunStatus::Failed)
        return refuse(QStringLiteral("CSVファイル[") + path + QStringLiteral("]の出力に失敗しました。"));
    // A run can succeed and still find no record, for example when the chosen appraiser has none;
    // the upload is then not offered.
    if (result.records == 0) return refuse(QStringLiteral("データが存在しませんでした！"));
    const QString done =
        u'[' + QString::number(result.records) + QStringLiteral("]件のデータを出力しました！\r\n\r\n") +
        QStringLiteral("引き続き、「ＺｋＭａｐデータ（ＣＳＶ）」をアップロードします。\r\n\r\n") +
        QStringLiteral("ｱｯﾌﾟﾛｰﾄﾞｻｲﾄを起動しても良いですか？\r\n\r\n") +
        QStringLiteral("※初めてサイトを起動した場合、「アドオンの実行」が\r\n  求められます。\r\n\r\n") +
        QStringLiteral("　ｱｯﾌﾟﾛｰﾄﾞ後、権限設定によりデータの更新が行われます。\r\n\r\n\r\n\r\n");
    if (ui::MsgBox(done, ui::vbQuestion | ui::vbYesNo, QStringLiteral("データ作成")) != ui::vbYes) return;
    const QString page = webmap::ImportPageUrl(2);
    // The output file is already complete at this point, so an unset upload address costs only the
    // opening of the page.
    if (page.isEmpty()) {
        ui::MsgBox(webmap::ImportPageRefusal(QStringLiteral("ＺｋＭａｐ")), ui::vbExclamation | ui::vbOKOnly);
        return;
    }
    kelst::OpenDocument(page);
}
