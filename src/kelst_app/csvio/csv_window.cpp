/*
 * Builds the controls common to a CSV window and carries its settings from opening to closing.
 * Choosing a listed template runs LoadTemplate, which hands the lines read to the derived window's
 * ApplyTemplate; saving goes the other way, from TemplateValues to the file, and then refills the
 * list. Focus on a code field fills the pick list from that field's master, and a click there sets
 * the code and its name. The constructor lays nothing out and leaves Opt, Spd and pathField_ null,
 * so these must be set before the layout and settings steps that use them.
 */
#include "platform/outside_headers.h"

#include "csvio/csv_window.h"

#include "common/app_folder.h"
#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/file_dialogs.h"
#include "common/form_utilities.h"
#include "common/master_file_names.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "common/value_conversion.h"
#include "common/window_positions.h"
#include "csvio/template_list.h"
#include "data/table_names.h"
#include "grid/ClaSpread.h"
#include "kit/command_bars.h"
#include "kit/work_windows.h"
#include "masters/code_field.h"
#include "masters/code_lists.h"
#include "masters/code_pair.h"
#include "masters/pick_list_placement.h"
#include "platform/controls/number_field.h"
#include "platform/fs/path.h"
#include "platform/grid/spread_grid.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace csvio {

CsvWindow::CsvWindow(const QString& name, const QString& caption, TemplateKind kind, QWidget* parent)
    : QWidget(parent), kind_(kind)
{
    setObjectName(name);
    setWindowTitle(caption);
    // An accepted close deletes the window, so a pointer to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);

    // The window lays itself out later; its layout takes the toolbar first.
    SSActiveToolBars1 = kelst::AddToolbar(this, {{u"戻る", u"ID_戻る"}},
                                          [this](const QString& toolId) { HandleToolbarCommand(toolId); });

    // Field 0 takes 0 to 99 and field 1 takes 0 to 999. The loop index is captured by value, so
    // that each handler keeps its own field number after the loop ends.
    for (int i = 0; i < 2; ++i) {
        ImNumber1[i] = new controls::NumberField(this);
        ImNumber1[i]->setObjectName(QStringLiteral("ImNumber1_%1").arg(i));
        ImNumber1[i]->SetFormat(i == 0 ? QStringLiteral("#0") : QStringLiteral("##0"));
        ImNumber1[i]->SetRange(0, i == 0 ? 99 : 999);
        ImNumber1[i]->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
        connect(ImNumber1[i], &controls::NumberField::GotFocus, this, [this, i] { ImNumber1_GotFocus(i); });
        // Page keys are passed on from KeyDown and Enter from KeyPress. Each key is forwarded from
        // one signal alone, so ImNumber1_KeyDown does not run twice for a single press.
        connect(ImNumber1[i], &controls::NumberField::KeyDown, this, [this, i](int& key, int) {
            if (key == controls::kKeyPageUp || key == controls::kKeyPageDown) ImNumber1_KeyDown(i, key);
        });
        connect(ImNumber1[i], &controls::NumberField::KeyPress, this, [this, i](int& key) {
            if (key == controls::kKeyEnter) ImNumber1_KeyDown(i, controls::kKeyEnter);
        });
        ImText1[i] = new QLineEdit(this);
        ImText1[i]->setObjectName(QStringLiteral("ImText1_%1").arg(i));
        ImText1[i]->installEventFilter(this);
    }
    // The prefecture and the municipality of that prefecture: a code is taken (named, or
    // an unknown one said) the moment it is left, before the field's own Enter.
    codeFields_[0] = new kl_mst::CodeField(
        kl_mst::CodeKind::Prefecture, [this] { return MasterPathOf(0); }, ImNumber1[0], ImText1[0]);
    // The master is given as a function and not as a fixed path, because the municipality file
    // depends on the prefecture code known at the moment of asking.
    codeFields_[1] = new kl_mst::CodeField(
        kl_mst::CodeKind::Municipality, [this] { return MasterPathOf(1); }, ImNumber1[1], ImText1[1]);
    // The municipality the run reads for the number typed.
    codeFields_[1]->SetCodeOfTyped([this](double typed) { return MunicipalityCode(typed); });
    // The rows the run reads or writes are the data file's under that number: one merged
    // away since is still taken, under the name its stored rows carry.
    codeFields_[1]->TakeStoredNames(&kl_mst::StoredMunicipalityName);
    connect(codeFields_[0], &kl_mst::CodeField::taken, this, [this] { prefectureTaken(); });
    // The municipality a prefecture made unknown is put right there, or at the prefecture.
    codeFields_[1]->ReachableWhileHeld(ImNumber1[0]);
    Cbo[0] = new QComboBox(this);
    Cbo[0]->setObjectName(QStringLiteral("Cbo_0"));
    Cbo[0]->setEditable(true);
    // A name typed into the combo is not added on Enter. It joins the list when its file has been
    // saved and FillTemplateList reads the folder again.
    Cbo[0]->setInsertPolicy(QComboBox::NoInsert);
    Cbo[0]->installEventFilter(this);
    // Index -1 means that no entry is selected, and fillingList_ is set while the list is rebuilt;
    // neither may start a load. Selecting an entry in code also arrives here, which is how
    // FillTemplateList and SelectLastTemplate load a template.
    connect(Cbo[0], &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!fillingList_ && index >= 0 && !vb::Trim(Cbo[0]->currentText()).isEmpty()) LoadTemplate();
    });
    // The numbers index both Cmd and the caption table, whose other entries are null. The
    // remaining places in Cmd stay null until MakeButton fills them.
    for (int i : {1, 2, 3, 8}) {
        static const char16_t* captions[9] = {nullptr, u"削除", u"保存", u"設定出力", nullptr,
                                              nullptr, nullptr, nullptr, u"設定取込"};
        Cmd[i] = new QPushButton(QString::fromUtf16(captions[i]), this);
        Cmd[i]->setObjectName(QStringLiteral("Cmd_%1").arg(i));
        Cmd[i]->setAutoDefault(false);
        Cmd[i]->installEventFilter(this);
    }
    QFont bold = Cmd[2]->font();
    bold.setBold(true);
    Cmd[2]->setFont(bold);
    connect(Cmd[1], &QPushButton::clicked, this, [this] { SaveOrDeleteTemplate(1, false); });
    // The question belongs to the button alone. SaveOnClose asks its own and calls
    // SaveOrDeleteTemplate directly, so the user is not asked twice.
    connect(Cmd[2], &QPushButton::clicked, this, [this] {
        if (ui::MsgBox(QStringLiteral("設定された内容を保存します。\r\nよろしいですか？"),
                       ui::vbQuestion | ui::vbYesNo) == ui::vbYes)
            SaveOrDeleteTemplate(2, false);
    });
    connect(Cmd[3], &QPushButton::clicked, this, [this] { CopyTemplateFile(3); });
    connect(Cmd[8], &QPushButton::clicked, this, [this] { CopyTemplateFile(8); });
    Chk[0] = new QCheckBox(this);
    Chk[0]->setObjectName(QStringLiteral("Chk_0"));
    Chk[0]->setFont(bold);
    Chk[0]->installEventFilter(this);

    List1 = MakePickList(this);
    connect(List1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { List1_Click(List1->row(item)); });
}

CsvWindow::~CsvWindow() = default;

QString CsvWindow::DataIniPath() const { return kelst::SettingsFilePath(kelst::CurrentDataFileFolder()); }

QString CsvWindow::ReadSetting(const QString& key) const
{
    // The object name given to the constructor goes with each key, here and in WriteSetting. With
    // another name the window would no longer find the settings it stored before.
    return ZkGlobal::ReadIniString(objectName(), key, DataIniPath());
}

void CsvWindow::WriteSetting(const QString& key, const QString& value) const
{
    ZkGlobal::WriteIniString(objectName(), key, DataIniPath(), value);
}

bool CsvWindow::TitleDatabaseExists() const
{
    // FileExists answers -1 for a file that is there, so the result is compared with -1 and not
    // with 1 or true.
    return ZkGlobal::FileExists(kelst::TitleFilePath(kelst::CurrentDataFileFolder())) == -1;
}

void CsvWindow::SetCodeMasterPath(int index)
{
    // The path is a snapshot taken with the prefecture known now and does not follow a later
    // change. With prefecture 40, index 1 asks for kind 3 of 40, while index 0 needs no
    // prefecture. MasterPathOf works its path out afresh instead.
    codeMasterPath_.clear();
    const QString base = kelst::State().CodeFolder;
    // The prefecture taken, never a number typed and not taken.
    const int pp = static_cast<int>(static_cast<qint64>(codeFields_[0]->KnownCode()));
    if (index == 0) codeMasterPath_ = kelst::CodeMasterFilePath(base, 2);
    else if (index == 1) codeMasterPath_ = kelst::CodeMasterFilePath(base, 3, pp);
    else if (index == 10) codeMasterPath_ = kelst::CodeMasterFilePath(base, 4, pp);
}

// ---- templates ----

void CsvWindow::FillTemplateList(const QString& selectName)
{
    // Adding the first item to an empty combo makes Qt select it and signal the change. Without
    // this flag the first template would be loaded during each refill.
    fillingList_ = true;
    // With no template counted as loaded, ChooseTemplate lets the selection below read the file
    // without asking about discarding data.
    loadedTemplate_.clear();
    const QStringList names = csvio::FillTemplateList(Cbo[0], TemplateFolder(kind_));
    Cmd[1]->setEnabled(!names.isEmpty());
    fillingList_ = false;
    // The selection has to follow the reset of fillingList_, since the change signal it raises is
    // what loads the template.
    ZkGlobal::SelectComboByText(Cbo[0], selectName);
}

void CsvWindow::LoadTemplate()
{
    const QString name = Cbo[0]->currentText();
    const bool another = !loadedTemplate_.isEmpty();
    // A template is a file the user may have copied in or put there: one not to read
    // is said by name before anything is asked, and what the window holds stays.
    if (const QString refusal = name != loadedTemplate_ && csvio::IsUsableTemplateName(name)
                                    ? csvio::TemplateFileRefusal(csvio::TemplatePath(TemplateFolder(kind_), name))
                                    : QString();
        !refusal.isEmpty()) {
        ui::MsgBox(refusal, ui::vbExclamation);
        // Selecting the former name raises the change signal and enters LoadTemplate again. That
        // inner call ends at once: the name equals loadedTemplate_, so the file is not checked and
        // ChooseTemplate answers Nothing.
        if (!loadedTemplate_.isEmpty()) ZkGlobal::SelectComboByText(Cbo[0], loadedTemplate_);
        return;
    }
    // With nothing loaded the answer is Read without a question, and for the same name it is
    // Nothing. Otherwise the user decides: yes reads, cancel goes back to the former name, and no
    // keeps the data on screen but writes the new name into loadedTemplate_, which is passed by
    // reference.
    switch (ChooseTemplate(name, loadedTemplate_)) {
    case TemplateChoice::Nothing: return;
    case TemplateChoice::Reselect: ZkGlobal::SelectComboByText(Cbo[0], loadedTemplate_); return;
    case TemplateChoice::Read: break;
    }
    // Runs only when a template was loaded before and the user agreed to drop it; a first load
    // discards nothing.
    if (another) DiscardBeforeLoad();
    const std::vector<TemplateLine> lines = ReadTemplate(TemplateFolder(kind_), name);
    if (lines.empty()) return;
    ApplyTemplate(lines);
    loadedTemplate_ = name;
}

void CsvWindow::SaveOrDeleteTemplate(int mode, bool autoSave)
{
    const QString name = autoSave ? AutoTemplateName(kind_) : Cbo[0]->currentText();
    // Deleting needs no values, so the grid is not asked for them. On false, such as an empty or
    // unusable name or an attempt to delete the automatic template, the list and the loaded
    // template stay as they are.
    if (!SaveOrDeleteTemplateFile(mode, TemplateFolder(kind_), name, AutoTemplateName(kind_),
                                  mode == 1 ? QStringList() : TemplateValues()))
        return;
    // The refill selects the name just written and so reads it back from its file. After an
    // automatic save the combo therefore moves to the automatic template, which SaveOnClose has to
    // allow for.
    FillTemplateList(name);
}

void CsvWindow::CopyTemplateFile(int index)
{
    // An empty name stands for a copy that was cancelled, refused or failed. The called function
    // has already shown any message, and the list is left alone.
    const QString name = csvio::CopyTemplateFile(this, index, TemplateFolder(kind_), Cbo[0]->currentText());
    if (!name.isEmpty()) FillTemplateList(name);
}

void CsvWindow::Disp()
{
    Initialise();
    // The pointer is null unless PathRow has been called, hence the test.
    if (pathField_) pathField_->setFocus();
    show();
    // This close goes through closeEvent like any other, so the steps of SaveOnClose and
    // ClosingSaved run here too.
    if (!TitleDatabaseExists()) close();
}

void CsvWindow::SelectLastTemplate()
{
    // The list must have been filled before this call, because the selection works on the entries
    // already in the combo.
    QString name = ReadSetting(QStringLiteral("IniName"));
    if (name.isEmpty()) name = AutoTemplateName(kind_);
    ZkGlobal::SelectComboByText(Cbo[0], name);
}

void CsvWindow::RestoreCommonSettings(QLineEdit* pathField, const QString& pathKey)
{
    pathField->clear();
    for (kl_mst::CodeField* field : codeFields_) field->SetPair(0, QString());
    Chk[0]->setChecked(false);
    pathField->setText(MduFileOperation::GetAppSetting(objectName(), pathKey));
    const QString title = vb::Trim(ReadSetting(QStringLiteral("TitleFlg")));
    // A missing value counts as ticked: empty and "1" tick the box, "0" clears it.
    Chk[0]->setChecked(title.isEmpty() || vb::Val(title) != 0);
    // The prefecture has to be set before the municipality below, whose name is looked up in the
    // master of the prefecture known by then.
    LoadTitlePrefecture();
    // A missing value gives 0 and so chooses Opt[0]; a number other than 0 or 1 leaves both
    // options as they are. The derived window is told by a direct call, since setChecked raises no
    // clicked signal.
    const int shiIdx = static_cast<int>(vb::Val(ReadSetting(QStringLiteral("ShiIdx"))));
    if (shiIdx == 0 || shiIdx == 1) {
        Opt[shiIdx]->setChecked(true);
        MunicipalityOptionChosen();
    }
    // The remembered municipality, named by the master; one the master no longer holds
    // is said now, not at the run.
    codeFields_[1]->SetCheckedPair(vb::Val(ReadSetting(QStringLiteral("ShiNo"))), QString());
    SetCodeMasterPath(1);
}

bool CsvWindow::TemplateEdited(const QString& name) const
{
    QStringList stored;
    for (const TemplateLine& line : ReadTemplate(TemplateFolder(kind_), name)) {
        // Rows count from 1, and a row the file skips stays empty. Lines for rows 1 and 3 give
        // three entries, the second of them empty.
        if (line.row > stored.size()) stored.resize(line.row);
        stored[line.row - 1] = vb::Trim(line.value);
    }
    const QStringList shown = TemplateValues();
    // Padding to the longer of the two lists lets the loop reach each value. Stored a, b against
    // shown a compares b with an empty text and counts as edited, while an empty shown value with
    // no stored row does not. Both sides are trimmed, so outer spaces make no difference.
    if (stored.size() < shown.size()) stored.resize(shown.size());
    for (qsizetype i = 0; i < stored.size(); ++i)
        if (stored[i] != (i < shown.size() ? vb::Trim(shown[i]) : QString())) return true;
    return false;
}

bool CsvWindow::SaveOnClose()
{
    const QString name = Cbo[0]->currentText();
    // No question is asked for an empty name or for the automatic template, which is written below
    // in any case.
    if (!name.isEmpty() && name != AutoTemplateName(kind_) && (kind_ != TemplateKind::Import || TemplateEdited(name))) {
        // While the program is ending the question has no cancel button, so the close cannot be
        // called off here.
        const int buttons = (app::ProgramEnding() ? ui::vbYesNo : ui::vbYesNoCancel) | ui::vbQuestion;
        const int answer = ui::MsgBox(QStringLiteral("現在の設定リストを保存しますか？"), buttons);
        if (answer == ui::vbCancel) return false;
        if (answer == ui::vbYes) SaveOrDeleteTemplate(2, false);
    }
    MduWnd::SaveFormPosition(this);
    // Must come before the automatic save: that save refills the list and selects the automatic
    // template, and its name would then be stored in place of the user's choice.
    WriteSetting(QStringLiteral("IniName"), Cbo[0]->currentText());
    SaveOrDeleteTemplate(2, true);
    WriteSetting(QStringLiteral("TitleFlg"), Chk[0]->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    WriteSetting(QStringLiteral("ShiIdx"), Opt[0]->isChecked() ? QStringLiteral("0") : QStringLiteral("1"));
    // A number the master does not hold is not remembered: the last one stays.
    if (!codeFields_[1]->Holding()) WriteSetting(QStringLiteral("ShiNo"), vb::Variant(ImNumber1[1]->Value()).toText());
    return true;
}

// ---- layout and grids ----

QLabel* CsvWindow::StepLabel(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setStyleSheet(
        QStringLiteral("QLabel { background: #D4DCD3; color: #404040; border: 1px solid #808080; padding: 3px 6px; }"));
    l->setAlignment(Qt::AlignCenter);
    return l;
}

QListWidget* CsvWindow::MakePickList(QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QStringLiteral("List1"));
    // Hidden explicitly, because Qt shows a child that was never hidden together with its parent.
    list->hide();
    QPalette colours = list->palette();
    colours.setColor(QPalette::Base, QColor(0, 128, 128));
    colours.setColor(QPalette::Text, QColor(255, 255, 0));
    list->setPalette(colours);
    return list;
}

// The index must lie within Cmd, 0 to 8, and 1, 2, 3 and 8 are already taken by the constructor.
// No click is connected here; that is left to the caller.
QPushButton* CsvWindow::MakeButton(int index, const QString& caption)
{
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QStringLiteral("Cmd_%1").arg(index));
    b->setAutoDefault(false);
    b->installEventFilter(this);
    Cmd[index] = b;
    return b;
}

QHBoxLayout* CsvWindow::PathRow(QLineEdit* field, QPushButton* browse, QPushButton* start)
{
    field->installEventFilter(this);
    pathField_ = field;
    QFont bold = start->font();
    bold.setBold(true);
    start->setFont(bold);
    start->setStyleSheet(QStringLiteral("QPushButton { background: #D4DCD3; padding: 8px 18px; }"));
    auto* row = new QHBoxLayout;
    row->addWidget(field, 1);
    row->addWidget(browse);
    row->addSpacing(24);
    row->addWidget(start);
    return row;
}

QHBoxLayout* CsvWindow::CodeRow(const QString& municipalityStep)
{
    // Both Opt buttons must exist before this call, since they are placed and styled here but not
    // created.
    auto* row = new QHBoxLayout;
    row->addWidget(ImNumber1[0]);
    ImText1[0]->setFixedWidth(110);
    row->addWidget(ImText1[0]);
    row->addSpacing(18);
    row->addWidget(StepLabel(municipalityStep, this));
    row->addWidget(Opt[0]);
    row->addWidget(ImNumber1[1]);
    ImText1[1]->setFixedWidth(120);
    row->addWidget(ImText1[1]);
    row->addSpacing(12);
    row->addWidget(Opt[1]);
    row->addStretch();
    QFont bold = Opt[0]->font();
    bold.setBold(true);
    // A group of their own: left to the window, the two would be exclusive with every
    // other option of the window as well, and a click on the chosen one unticked it.
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < 2; ++i) {
        group->addButton(Opt[i], i);
        Opt[i]->setObjectName(QStringLiteral("Opt_%1").arg(i));
        Opt[i]->setFont(bold);
        Opt[i]->installEventFilter(this);
    }
    return row;
}

QHBoxLayout* CsvWindow::TemplateRow()
{
    auto* row = new QHBoxLayout;
    row->addWidget(Cbo[0], 1);
    for (int i : {1, 2, 3, 8}) row->addWidget(Cmd[i]);
    return row;
}

void CsvWindow::SetUpLockedGrid(ClaSpread& g, std::initializer_list<GridColumn> columns, std::uint32_t textColour)
{
    grid::SpreadGrid& s = *g.spd;
    s.SetReDraw(false);
    s.SetMaxCols(static_cast<int>(columns.size()));
    s.SetMaxRows(0);
    // Columns count from 1, and row 0 holds the headings.
    int c = 1;
    for (const GridColumn& col : columns) {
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
}

void CsvWindow::AddRow(ClaSpread& g, int& row)
{
    if (row != 0) {
        g.InsertRow(row, 1);
        return;
    }
    // Appending to a grid of 5 rows makes 6 and sets row to 6, so the caller can fill the new row
    // through the same variable. When inserting, row keeps its value.
    g.spd->SetMaxRows(g.spd->MaxRows() + 1);
    row = g.spd->MaxRows();
}

QString CsvWindow::GridText(const grid::SpreadGrid* grid, int col, int row)
{
    // Null and empty cells both become an empty text, so a caller need not tell them apart.
    vb::Variant v;
    grid->GetText(col, row, v);
    return v.isNull() || v.isEmpty() ? QString() : v.toText();
}

// ---- the title's prefecture ----

void CsvWindow::LoadTitlePrefecture()
{
    const QString path = kelst::TitleFilePath(kelst::CurrentDataFileFolder());
    if (ZkGlobal::FileExists(path) != -1) {
        ui::MsgBox(QStringLiteral("表題入力にて、初期設定を先に行ってください！"), ui::vbExclamation);
        return;
    }
    // Starts from what the fields show, so that values the database step does not replace are
    // kept.
    double code = ImNumber1[0]->Value();
    QString name = ImText1[0]->text();
    DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        // Seek works only on a table-type recordset with its index already set, so the order of
        // these calls matters.
        auto rs = db.OpenRecordset(schema::kMainTable, jet::dbOpenTable);
        rs->SetIndex(QStringLiteral("IDX1"));
        rs->Seek(QStringLiteral("="), {vb::Variant(1.0)});
        // Without a record under key 1 a fixed prefecture is used. The return leaves only the
        // lambda, and the pair is still set and checked below.
        if (rs->NoMatch()) {
            code = 40;
            name = QStringLiteral("鷹越県");
            return;
        }
        code = DAV_EVI::NullToNumber(rs->Value(QStringLiteral("県コード№"))).numberValue();
        name = vb::RTrim(DAV_EVI::NullToEmpty(rs->Value(QStringLiteral("県コード"))).toText());
    });
    // The title's prefecture is a remembered pair: its name comes from the master (a
    // converted title holds none), and a code the master does not hold is said now.
    codeFields_[0]->SetCheckedPair(code, name);
}

// ---- code fields and pick list ----

void CsvWindow::ImNumber1_GotFocus(int index)
{
    List1->hide();
    // The list belongs to neither field while it is being refilled; page keys and clicks test this
    // number and do nothing at -1.
    pickListField_ = -1;
    SetCodeMasterPath(index);
    kl_mst::FillCodeList(List1, codeMasterPath_);
    pickListField_ = index;
    if (ZkGlobal::FileExists(codeMasterPath_) != -1) return;
    // Under the number field, as wide as the name field and a little more; where that
    // would cover another field or button, the nearest free place.
    const QPoint field = ImNumber1[index]->mapTo(List1->parentWidget(), QPoint(0, 0));
    const QPoint name = ImText1[index]->mapTo(List1->parentWidget(), QPoint(0, 0));
    // A name field up to 213 wide gets a list 53 wider, so 110 gives 163; for a wider one the list
    // is 213.
    const int width = ImText1[index]->width() <= 213 ? ImText1[index]->width() + 53 : 213;
    kl_mst::ShowPickListAt(List1, ImNumber1[index], ImText1[index],
                           QRect(name.x(), field.y() + ImNumber1[index]->height() + 3, width, 400));
}

void CsvWindow::ImNumber1_KeyDown(int index, int keyCode)
{
    if (keyCode == controls::kKeyPageUp || keyCode == controls::kKeyPageDown) {
        if (pickListField_ < 0 || List1->count() == 0) return;
        const int at = List1->currentRow();
        // Moves 30 rows at a time and stops at the ends of the list; 30 back from row 20 gives row
        // 0. Only the highlight moves: Enter takes the number typed, and a listed entry is taken
        // by a click.
        List1->setCurrentRow(keyCode == controls::kKeyPageUp ? std::min(at + 30, List1->count() - 1)
                                                             : std::max(at - 30, 0));
        return;
    }
    if (keyCode != controls::kKeyEnter) return;
    List1->hide();
    // The field took the code on the key already; called on its own, it takes it here.
    // An unknown code is said and keeps the focus for the user to put it right.
    kl_mst::CodeField* field = codeFields_[static_cast<std::size_t>(index)];
    if (!field->Take()) {
        field->Settle();
        return;
    }
    FocusNextField(index);
}

QString CsvWindow::MasterPathOf(int index) const
{
    if (index == 0) return kelst::CodeMasterFilePath(kelst::State().CodeFolder, 2);
    return kelst::CodeMasterFilePath(kelst::State().CodeFolder, 3, static_cast<int>(codeFields_[0]->KnownCode()));
}

void CsvWindow::prefectureTaken()
{
    // The municipality number now names one of the new prefecture's municipalities: its
    // name comes from that master (emptied when it does not hold the number, which the
    // run says).
    kl_mst::CodeField* municipality = codeFields_[1];
    const double typed = municipality->Value();
    if (typed == 0) return;
    // No result leaves the present name alone, while an empty one clears it. The lookup uses the
    // code from MunicipalityCode, but the field keeps the number as typed.
    if (const std::optional<QString> found = kl_mst::MasterNameOf(MasterPathOf(1), MunicipalityCode(typed)))
        municipality->SetPair(typed, *found);
}

void CsvWindow::List1_Click(int position)
{
    List1->hide();
    if (position < 0 || (pickListField_ != 0 && pickListField_ != 1)) return;
    const int i = pickListField_;
    // List rows count from 0 and master positions from 1, so the list must stand in the order of
    // IDX1. The result arrives in the shared runtime state and is read straight away, before
    // another lookup can replace it.
    kl_mst::LookupCodeName(codeMasterPath_, position + 1, QStringLiteral("IDX1"));
    const kelst::RuntimeState& st = kelst::State();
    codeFields_[static_cast<std::size_t>(i)]->SetPair(st.LookupCode.numberValue(), st.LookupName.toText());
    if (i == 0) prefectureTaken();
    FocusNextField(i);
}

void CsvWindow::FocusNextField(int index)
{
    QWidget* next = nullptr;
    // A zero code leads to the field's own name box, any other to the next input. The cast gives
    // the two different pointer types a common one, which the conditional expression needs.
    if (index == 0) next = ImNumber1[0]->Value() == 0 ? static_cast<QWidget*>(ImText1[0]) : ImNumber1[1];
    else next = ImNumber1[1]->Value() == 0 ? static_cast<QWidget*>(ImText1[1]) : Cbo[0];
    ZkGlobal::FocusFormControl(this, next);
}

void CsvWindow::HandleToolbarCommand(const QString& toolId)
{
    if (toolId == QStringLiteral("ID_戻る")) close();
}

// Sees only controls that had installEventFilter called for them, so a new control needs that call
// to put the list away; the grids do it through their GotFocus signal. The event itself is passed
// on and not consumed.
bool CsvWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Any other control taking the focus puts the pick list away.
    if (event->type() == QEvent::FocusIn && watched != List1 && watched != ImNumber1[0] && watched != ImNumber1[1])
        List1->hide();
    return QWidget::eventFilter(watched, event);
}

QGridLayout* CsvWindow::MakeBody()
{
    // Call this once per window: Qt does not install a second layout on a widget that already has
    // one.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(SSActiveToolBars1);
    auto* body = new QGridLayout;
    body->setContentsMargins(8, 4, 8, 8);
    layout->addLayout(body, 1);
    return body;
}

QLabel* CsvWindow::SaveTemplateNote()
{
    auto* note = new QLabel(QStringLiteral("※設定内容変更後は設定リストの「保存」を行なって下さい。"), this);
    note->setObjectName(QStringLiteral("Label1_0"));
    note->setStyleSheet(QStringLiteral("QLabel { color: #C00000; }"));
    return note;
}

void CsvWindow::MakeGrids()
{
    for (int i = 0; i < 2; ++i) {
        Spd[i] = new grid::SpreadGrid(this);
        Spd[i]->setObjectName(QStringLiteral("Spd_%1").arg(i));
        connect(Spd[i], &grid::SpreadGrid::GotFocus, this, [this] { List1->hide(); });
    }
}

void CsvWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    // closed_ is set only after SaveOnClose succeeds, so a cancelled close runs all the steps
    // again next time. Being set before ClosingSaved, it also keeps a further close from saving
    // twice.
    if (closed_) return;
    if (!SaveOnClose()) {
        event->ignore();
        return;
    }
    closed_ = true;
    ClosingSaved();
}

}  // namespace csvio
