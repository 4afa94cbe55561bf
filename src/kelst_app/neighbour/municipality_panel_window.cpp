/*
 * Base of the windows that work on one municipality at a time: it builds their shared controls,
 * starts loads, asks about unsaved changes and handles closing. A number taken in the field passes
 * through numberTaken and loadLeftNumber to loadEntered, which the derived window supplies;
 * takeMunicipality checks the fields, offers to save and only then moves the state on. The fields
 * can therefore name another municipality than the state, which still describes the rows shown.
 * Panel 1 must exist before the controls placed on it, and the number and name fields before the
 * pick list.
 */
#include "platform/outside_headers.h"

#include "neighbour/municipality_panel_window.h"

#include "common/data_file_folder.h"
#include "common/dialog_kit.h"
#include "common/last_municipality.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "kit/hosted_window.h"
#include "kit/work_windows.h"
#include "masters/code_pair.h"
#include "masters/code_pick_list.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <optional>

#include <vector>

namespace neighbour {

MunicipalityPanelWindow::MunicipalityPanelWindow(QWidget* parent) : QWidget(parent) {}

MunicipalityPanelWindow::~MunicipalityPanelWindow() = default;

// Disp is virtual and is called here, on a finished object, because a call from this base's
// constructor would not reach the derived window's override.
void MunicipalityPanelWindow::Host(MunicipalityPanelWindow* window)
{
    app::HostWindow(window);
    window->Disp();
}

// The first command alone fills the file menu and the rest the edit menu, while the toolbar takes
// the first onToolBar commands, the file command included. With five commands and onToolBar 3, the
// edit menu holds commands 2–5 and the toolbar 1–3. The list needs at least one command, and
// onToolBar may not exceed its length.
void MunicipalityPanelWindow::addCommands(std::initializer_list<kelst::Command> commands, int onToolBar)
{
    const std::vector<kelst::Command> edit(commands.begin() + 1, commands.end());
    const std::vector<kelst::Command> tools(commands.begin(), commands.begin() + onToolBar);
    kelst::AddCommandBars(this, {{u"ﾌｧｲﾙ(&F)", {*commands.begin()}}, {u"編集(&E)", edit}}, kelst::SetApart(tools),
                          [this](const QString& toolId) { HandleToolbarCommand(toolId); });
    // Keeps the menu inside this window on platforms that would otherwise move it to the system's
    // own menu bar.
    findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly)->setNativeMenuBar(false);
}

// The index is the button's place in CSCmdBtn1 and also the argument of CSCmdBtn1_Click, so
// changing it changes which command the button runs.
QPushButton* MunicipalityPanelWindow::makeButton(int index, const char16_t* caption, QWidget* parent)
{
    CSCmdBtn1[index] = new QPushButton(QString::fromUtf16(caption), parent);
    CSCmdBtn1[index]->setObjectName(QStringLiteral("CSCmdBtn1_%1").arg(index));
    connect(CSCmdBtn1[index], &QPushButton::clicked, this, [this, index] { CSCmdBtn1_Click(index); });
    return CSCmdBtn1[index];
}

QFrame* MunicipalityPanelWindow::makePanel(int index)
{
    SSPanel1[index] = new QFrame(this);
    SSPanel1[index]->setObjectName(QStringLiteral("SSPanel1_%1").arg(index));
    SSPanel1[index]->setFrameShape(QFrame::StyledPanel);
    return SSPanel1[index];
}

void MunicipalityPanelWindow::addMunicipalityFields(QBoxLayout* row, QWidget* parent)
{
    row->addWidget(new QLabel(QStringLiteral("市区町村"), parent));
    ImNumber1[0] = new QSpinBox(parent);
    ImNumber1[0]->setObjectName(QStringLiteral("ImNumber1_0"));
    // 0 means that no number is entered; takeMunicipality and canSave refuse it.
    ImNumber1[0]->setRange(0, 999);
    ImNumber1[0]->setButtonSymbols(QAbstractSpinBox::NoButtons);
    ImNumber1[0]->setAlignment(Qt::AlignRight);
    ImNumber1[0]->setFixedWidth(app::TwipsToPixels(660));
    row->addWidget(ImNumber1[0]);
    ImText1[0] = new QLineEdit(parent);
    ImText1[0]->setObjectName(QStringLiteral("ImText1_0"));
    ImText1[0]->setFixedWidth(app::TwipsToPixels(2000));
    row->addWidget(ImText1[0]);
}

QHBoxLayout* MunicipalityPanelWindow::makeBlockRow()
{
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("ブロック指定"), SSPanel1[1]));
    Combo1 = new QComboBox(SSPanel1[1]);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    // Editable, so the text changes with each key typed, and connectLists has the rows marked
    // again on each change.
    Combo1->setEditable(true);
    Combo1->setMinimumWidth(app::TwipsToPixels(2400));
    row->addWidget(Combo1);
    return row;
}

// The columns must begin with mark, number, name and block, since the list helpers address them by
// the numbers 1–4.
void MunicipalityPanelWindow::makeMunicipalityList(const grid::ColumnDef* columns, int count, int minimumTwips)
{
    vaSpread1 = new grid::SpreadGrid(SSPanel1[1]);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    grid::SetupColumns(*vaSpread1, columns, count);
    vaSpread1->setMinimumWidth(app::TwipsToPixels(minimumTwips));
}

void MunicipalityPanelWindow::addPrintControls(QVBoxLayout* column)
{
    auto* printButtons = new QHBoxLayout;
    printButtons->addWidget(makeButton(4, u"印　　刷", SSPanel1[1]));
    printButtons->addWidget(makeButton(12, u"プレビュー", SSPanel1[1]));
    printButtons->addStretch();
    column->addLayout(printButtons);
    Text1 = new QPlainTextEdit(SSPanel1[1]);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text1->setMaximumHeight(app::TwipsToPixels(1500));
    column->addWidget(Text1);
    column->addStretch();
}

// Joins the number field, the name field and the list, so addMunicipalityFields must have run
// before. ownFile is called with the folder current at the time of the call, so a later change of
// the data folder is followed.
void MunicipalityPanelWindow::makePickList(QString (*ownFile)(const QString& dataFileFolder))
{
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setStyleSheet(QStringLiteral("QListWidget { background: rgb(0,128,128); color: white; }"));
    pickList_ = new kl_mst::CodePickList(this, ImNumber1[0], ImText1[0], List1);
    pickList_->TakeOwnRows({[ownFile](double) { return ownFile(kelst::CurrentDataFileFolder()); },
                            QStringLiteral("市区町村№"),
                            QStringLiteral("市区町村"),
                            QString(),
                            {}});
    connect(pickList_, &kl_mst::CodePickList::enterPressed, this, [this] { ImNumber1_Enter(); });
    connect(pickList_->Field(), &kl_mst::CodeField::taken, this, [this](double) { numberTaken(); });
}

void MunicipalityPanelWindow::numberTaken()
{
    // Enter loads by itself, and so does a load that takes the number now.
    if (pickList_->Field()->TakingOnEnter() || taking_) return;
    // A command settling the field, with the focus still in it: the load comes before
    // the command, so the command acts on the rows of the number shown.
    QWidget* focus = QApplication::focusWidget();
    // The number field also counts as focused when a widget inside it has the focus.
    if (focus && (focus == ImNumber1[0] || ImNumber1[0]->isAncestorOf(focus))) {
        loadLeftNumber();
        return;
    }
    // Left for another control: loaded once the focus has moved on (a question in the
    // middle of the focus change would take the focus from the control being entered).
    QTimer::singleShot(0, this, [this] { loadLeftNumber(); });
}

void MunicipalityPanelWindow::loadLeftNumber()
{
    // Loaded already (呼出 clicked to leave the field, or a command before this).
    const MunicipalityState& m = shownMunicipality();
    // Number and name must both agree: the same number under another name is loaded again.
    if (ImNumber1[0]->value() == m.number && ImText1[0]->text() == m.name) return;
    if (pickList_->Field()->Holding()) return;
    loadEntered();
}

// Call this once both grids, the block box and the pick list exist. changed is kept by the
// connection, so it must point to something that outlives the window's grids. It is only set here,
// to the 1 that askToSave looks for; clearing it is left to the owner of the state.
void MunicipalityPanelWindow::connectLists(std::int16_t* changed)
{
    // A value typed again as it was changes nothing to ask about.
    connect(vaSpread2, &grid::SpreadGrid::Change, this, [this, changed](int, int) {
        if (!filling_ && !vaSpread2->ChangeKeepsValue()) *changed = 1;
    });
    connect(vaSpread2, &grid::SpreadGrid::GotFocus, this, [this] { List1->hide(); });
    connect(vaSpread1, &grid::SpreadGrid::Change, this, [this](int, int) { List1->hide(); });
    // The click handler gets its range from here, so it relies on the row change being reported
    // first. Going from row 3 to row 7 with a shift-click in column 1 marks rows 3–7.
    connect(vaSpread1, &grid::SpreadGrid::LeaveRow, this, [this](int row, int newRow, bool&) {
        rowLeft_ = row;
        rowEntered_ = newRow;
    });
    connect(vaSpread1, &grid::SpreadGrid::Click, this, [this](int col, int) {
        if (col == 1 && QApplication::keyboardModifiers() == Qt::ShiftModifier)
            MarkRange(*vaSpread1, rowLeft_, rowEntered_);
    });
    connect(Combo1, &QComboBox::currentTextChanged, this, [this](const QString& t) { MarkBlock(*vaSpread1, t); });
}

void MunicipalityPanelWindow::SSCommand1_Click(int index)
{
    // List1 is a child of the window, not of a panel, so hiding a panel would leave it showing.
    List1->hide();
    ShowTab(SSCommand1, SSPanel1, index);
}

bool MunicipalityPanelWindow::showMunicipalities(const TitleLists& title)
{
    Combo1->blockSignals(true);
    Combo1->clear();
    Combo1->blockSignals(false);
    vaSpread1->SetMaxRows(0);
    // The list and the block box are already empty here, so a missing title file leaves no rows of
    // an earlier one to mark.
    if (!title.fileFound) {
        ui::MsgBox(QStringLiteral("初期設定を先に行ってください！"), ui::vbExclamation);
        return false;
    }
    FillMunicipalityList(*vaSpread1, title.municipalities);
    // The first item added to an empty combo box becomes the current one; with signals on, that
    // would mark the rows of the first block unasked.
    Combo1->blockSignals(true);
    for (const QString& b : title.blocks) Combo1->addItem(b);
    // Back to no choice, matching the list, whose rows all start unmarked.
    Combo1->setCurrentIndex(-1);
    Combo1->setEditText(QString());
    Combo1->blockSignals(false);
    return true;
}

// True means the caller may go on: no municipality is loaded, nothing was changed, or the question
// was settled that way.
bool MunicipalityPanelWindow::askToSave(const MunicipalityState& m, const std::function<bool()>& save)
{
    if (m.number == 0 || m.changed != 1) return true;
    return pickList_->AskToSaveShown(m.name + QStringLiteral("を保存しますか？"), save);
}

bool MunicipalityPanelWindow::CheckShownMunicipality()
{
    // The number taken here is the one about to be loaded: not loaded on its own too.
    taking_ = true;
    const bool held = pickList_->CheckShownPair();
    taking_ = false;
    return held;
}

// The order matters: the question comes while m still holds the old number and name, so a save
// that reads m works with the key of the rows shown. If the state is 12, the field 15 and the
// question is not passed, the fields return to 12 and m stays as it was. m.changed is not touched
// here.
bool MunicipalityPanelWindow::takeMunicipality(MunicipalityState& m, bool offerSave, const std::function<bool()>& save)
{
    if (!CheckShownMunicipality()) return false;
    if (ImNumber1[0]->value() == 0) {
        ui::MsgBox(QStringLiteral("市区町村番号を入力して下さい。"), ui::vbExclamation);
        // Nothing is left: the rows shown stay, and the fields name their municipality.
        if (m.number != 0) pickList_->Restore(static_cast<int>(m.number), m.name);
        return false;
    }
    if (offerSave && !askToSave(m, save)) {
        pickList_->Restore(static_cast<int>(m.number), m.name);
        return false;
    }
    m.number = ImNumber1[0]->value();
    m.name = ImText1[0]->text();
    return true;
}

bool MunicipalityPanelWindow::canSave(const MunicipalityState& m)
{
    // Nothing has been loaded, so this refusal is silent; the two below tell the user the reason.
    if (m.number == 0 && m.name.isEmpty()) return false;
    if (vaSpread2->MaxRows() == 0) {
        ui::MsgBox(QStringLiteral("データが表示されていないので保存出来ません！"), ui::vbExclamation);
        return false;
    }
    if (m.number == 0) {
        ui::MsgBox(QStringLiteral("市区町村番号を入力して下さい。"), ui::vbExclamation);
        return false;
    }
    // The name is part of every row's key: nothing is written under a name the master
    // does not give the number.
    return kl_mst::MunicipalityKeyAgrees(kl_mst::PickListMasterPath(0), m.number, m.name,
                                         pickList_->Field()->StoredNames());
}

void MunicipalityPanelWindow::closeEvent(QCloseEvent* event)
{
    app::CloseHostedWindowIf(
        event, closed_, [this] { return mayClose(); },
        [this] {
            // A number its master does not hold, or a name not its own, is not kept
            // for the next window to open on.
            if (fieldsHoldKnownPair()) kelst::WriteLastMunicipality(dataFileFolder(), ImNumber1[0], ImText1[0]);
            // Runs whether or not the municipality was written above.
            keepOnClose();
        });
}

// 0 counts as known, so an empty number can be kept. If NameOf yields no name there is nothing to
// compare and the pair passes; otherwise the text must equal that name once its outer spaces are
// trimmed.
bool MunicipalityPanelWindow::fieldsHoldKnownPair() const
{
    const kl_mst::CodeField* field = pickList_->Field();
    if (field->Holding()) return false;
    const double code = field->Value();
    if (code == 0) return true;
    const std::optional<QString> name = field->NameOf(code);
    return !name || *name == vb::Trim(ImText1[0]->text());
}

// What the field holds now, which can differ from shownMunicipality until a load takes it.
double MunicipalityPanelWindow::EnteredMunicipalityNumber() const { return ImNumber1[0]->value(); }

QString MunicipalityPanelWindow::EnteredMunicipalityName() const { return ImText1[0]->text(); }

void MunicipalityPanelWindow::status(const QString& text)
{
    // Replaces the message before it. The repaint draws at once, so the text appears even when the
    // caller goes on working without returning to the event loop.
    Text1->setPlainText(text);
    Text1->repaint();
}

// Asked for on each call instead of stored, so kelstIni, built on it, follows a change of folder
// as well.
QString MunicipalityPanelWindow::dataFileFolder() const { return kelst::CurrentDataFileFolder(); }

QString MunicipalityPanelWindow::kelstIni() const { return kelst::KelstIniPath(dataFileFolder()); }

}  // namespace neighbour
