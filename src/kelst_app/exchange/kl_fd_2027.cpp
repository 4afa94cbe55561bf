/*
 * Builds the exchange window, turns its controls into one exchange::Choices value and hands that
 * to an export or import run, which reports back through the exchange::View overrides. A command
 * click goes through CSCmdBtn1_Click, which settles the code fields and checks the input, then
 * through COPY_START or rest_start into StartRun. While running_ is set, EnableCommands keeps the
 * command controls disabled and closeEvent refuses to close. The appraiser's master file depends
 * on the prefecture taken, so a new prefecture has the appraiser looked up again. legacy_ is fixed
 * at construction and selects captions, settings section and layout.
 */
#include "platform/outside_headers.h"

#include "exchange/kl_fd_2027.h"

#include "common/app_folder.h"
#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/file_dialogs.h"
#include "common/master_file_names.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "common/stored_name.h"
#include "common/value_conversion.h"
#include "exchange/exchange_archives.h"
#include "exchange/exchange_runs.h"
#include "exchange/municipality_grid.h"
#include "kit/command_bars.h"
#include "kit/field_guard.h"
#include "kit/hosted_window.h"
#include "kit/work_windows.h"
#include "masters/code_field.h"
#include "masters/code_lists.h"
#include "masters/code_pair.h"
#include "masters/pick_list_placement.h"
#include "platform/grid/spread_grid.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

constexpr kelst::StoredName kWindow = u"kl_fd_2027";

// A null or empty database value becomes an empty string, so a code without a name can go into a
// code field.
QString textOf(const vb::Variant& v) { return v.isNull() || v.isEmpty() ? QString() : v.toText(); }

}  // namespace

kl_fd_2027::kl_fd_2027(QWidget* parent) : kl_fd_2027(false, parent) {}

// The order of the Build steps matters: BuildMunicipalityPane makes all nine command buttons, and
// the later steps only place them in their boxes. EnableCommands must come after all of them
// because it touches the kinds, the layout choices, the grid and the toolbar.
kl_fd_2027::kl_fd_2027(bool legacy, QWidget* parent) : QWidget(parent), legacy_(legacy)
{
    // WindowName() depends on legacy_, which the initialiser list has already set at this point.
    setObjectName(WindowName());
    setWindowTitle(legacy_ ? QStringLiteral("データ授受") : QStringLiteral("データ授受　【2027形式】"));
    // The window deletes itself once a close is accepted, so the pointer returned by Open() must
    // not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    SSActiveToolBars1 = kelst::AddToolbar(this, {{u"戻る", u"ID_戻る"}},
                                          [this](const QString& toolId) { HandleToolbarCommand(toolId); });

    auto* title = new QLabel(QStringLiteral("データ授受"), this);
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    title->setFont(big);
    title->setContentsMargins(12, 4, 12, 4);
    layout->addWidget(title);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(8, 0, 8, 0);
    layout->addLayout(body, 1);

    BuildMunicipalityPane(body);

    auto* right = new QVBoxLayout;
    body->addLayout(right, 4);

    BuildKindBoxes(right);
    BuildFileBoxes(right);
    BuildStatusLines(layout);

    // Initial choices: site records and memo prices, own data, the current layout or
    // the form "H27". A memo bundle sent without a look carries its prices.
    for (int i = 0; i < exchange::kKindCount; ++i) Check1[i]->setChecked(i == 0 || i == 1);
    // setChecked does not emit clicked, so neither Option1_Click nor Opt_Click runs for these
    // initial choices. That is why EnableCommands and PaintOptionColours are called directly
    // below.
    Option1[1]->setChecked(true);
    Opt[0]->setChecked(true);
    EnableCommands();
    PaintOptionColours();

    // The work folder is made now; the runs prepare it again before they use it.
    exchange::PurgeOwnFolder(exchange::WorkFolder());
}

// The municipalities with their tick buttons; every command button is made here.
void kl_fd_2027::BuildMunicipalityPane(QHBoxLayout* body)
{
    // The municipalities.
    auto* left = new QVBoxLayout;
    vaSpread1 = new grid::SpreadGrid(this);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    exchange::SetUpMunicipalityGrid(vaSpread1);
    // Mouse events of the cells arrive at the viewport while focus events arrive at the grid
    // itself, so eventFilter has to watch both.
    vaSpread1->viewport()->installEventFilter(this);
    vaSpread1->installEventFilter(this);
    // Remembers the row left and the row entered, which vaSpread1_MouseUp later takes as the two
    // ends of a Shift+click range.
    connect(vaSpread1, &grid::SpreadGrid::LeaveRow, this, [this](int row, int newRow, bool&) {
        previousRow_ = row;
        currentRow_ = newRow;
    });
    left->addWidget(vaSpread1, 1);
    auto* rowButtons = new QHBoxLayout;
    left->addLayout(rowButtons);
    body->addLayout(left, 3);

    static const char16_t* captions[9] = {u"作成",
                                          u"取　込",
                                          u"全ON",
                                          u"全OFF",
                                          u"全ON",
                                          u"全OFF",
                                          u"参照",
                                          u"デスクトップに圧縮ファイルを作成する",
                                          u"デスクトップの圧縮ファイルを取込む"};
    // The index bound into each connection is the command number CSCmdBtn1_Click switches on, so
    // the captions, the cases there and the buttons placed by the other Build steps must keep the
    // same order.
    for (int i = 0; i < 9; ++i) {
        CSCmdBtn1[i] =
            new QPushButton(legacy_ && i == 0 ? QStringLiteral("作　成") : QString::fromUtf16(captions[i]), this);
        CSCmdBtn1[i]->setObjectName(QStringLiteral("CSCmdBtn1_%1").arg(i));
        CSCmdBtn1[i]->setAutoDefault(false);
        connect(CSCmdBtn1[i], &QPushButton::clicked, this, [this, i] { CSCmdBtn1_Click(i); });
    }
    rowButtons->addWidget(CSCmdBtn1[2]);
    rowButtons->addWidget(CSCmdBtn1[3]);
    rowButtons->addStretch();
}

// The kinds of file and whose data.
void kl_fd_2027::BuildKindBoxes(QVBoxLayout* right)
{
    // The kinds: item contents beside memo prices, the others in one column.
    auto* kinds = new QGroupBox(QStringLiteral("対象ファイル"), this);
    auto* kindGrid = new QGridLayout(kinds);
    for (int i = 0; i < exchange::kKindCount; ++i) {
        Check1[i] = new QCheckBox(exchange::KindCaption(static_cast<exchange::Kind>(i)), kinds);
        Check1[i]->setObjectName(QStringLiteral("Check1_%1").arg(i));
        connect(Check1[i], &QCheckBox::clicked, this, [this] { List1->hide(); });
    }
    kindGrid->addWidget(Check1[0], 0, 0);
    kindGrid->addWidget(Check1[1], 1, 0);
    kindGrid->addWidget(Check1[4], 1, 1);
    kindGrid->addWidget(Check1[2], 2, 0);
    kindGrid->addWidget(Check1[3], 3, 0);
    auto* kindButtons = new QHBoxLayout;
    kindButtons->addWidget(CSCmdBtn1[4]);
    kindButtons->addWidget(CSCmdBtn1[5]);
    kindButtons->addStretch();
    kindGrid->addLayout(kindButtons, 4, 0, 1, 2);
    right->addWidget(kinds);

    // Whose data.
    auto* data = new QGroupBox(QStringLiteral("対象データ"), this);
    auto* dataGrid = new QGridLayout(data);
    Option1[0] = new QRadioButton(QStringLiteral("全データ"), data);
    Option1[1] = new QRadioButton(QStringLiteral("担当データのみ"), data);
    for (int i = 0; i < 2; ++i) {
        Option1[i]->setObjectName(QStringLiteral("Option1_%1").arg(i));
        Option1[i]->setAutoFillBackground(true);
        connect(Option1[i], &QRadioButton::clicked, this, [this, i] { Option1_Click(i); });
        ImNumber1[i] = new QSpinBox(data);
        ImNumber1[i]->setObjectName(QStringLiteral("ImNumber1_%1").arg(i));
        // 0 is a legal value and stands for no code: CSCmdBtn1_Click treats an appraiser number of
        // 0 as missing, and Choices() skips the master lookup for it.
        ImNumber1[i]->setRange(0, 99999);
        ImNumber1[i]->setButtonSymbols(QAbstractSpinBox::NoButtons);
        ImNumber1[i]->setMaximumWidth(70);
        ImNumber1[i]->installEventFilter(this);
        ImText1[i] = new QLineEdit(data);
        ImText1[i]->setObjectName(QStringLiteral("ImText1_%1").arg(i));
        ImText1[i]->installEventFilter(this);
    }
    // The prefecture (code_002) and the appraiser of that prefecture (code_4pp, pp the
    // prefecture shown): made after the window's own watch of the fields, so a code is
    // taken before the window's Enter runs.
    codeFields_[0] = new kl_mst::CodeField(
        kl_mst::CodeKind::Prefecture, [] { return kelst::CodeMasterFilePath(kelst::State().CodeFolder, 2); },
        ImNumber1[0], ImText1[0]);
    // The master path is given as a function, not as a text, so that it follows the prefecture:
    // with prefecture 13 taken it asks for the file of list 4 and prefecture 13, and after a
    // change to 14 for that of 14.
    codeFields_[1] = new kl_mst::CodeField(
        kl_mst::CodeKind::Appraiser,
        [this] {
            return kelst::CodeMasterFilePath(kelst::State().CodeFolder, 4,
                                             static_cast<int>(codeFields_[0]->KnownCode()));
        },
        ImNumber1[1], ImText1[1]);
    // The appraiser a prefecture made unknown is put right there, or at the prefecture.
    codeFields_[1]->ReachableWhileHeld(ImNumber1[0]);
    for (kl_mst::CodeField* field : codeFields_)
        connect(field, &kl_mst::CodeField::taken, this, [this] {
            // By the time ImNumber1_KeyDown handles the same Enter, the field's value already
            // equals its taken code and the change could no longer be seen. The flag carries it
            // over, and the zero timer drops it once control is back in the event loop, so a code
            // taken by leaving the field does not count for a later Enter.
            takenByThisKey_ = true;
            QTimer::singleShot(0, this, [this] { takenByThisKey_ = false; });
        });
    connect(codeFields_[0], &kl_mst::CodeField::taken, this, [this] { prefectureTaken(); });
    dataGrid->addWidget(Option1[0], 0, 0);
    dataGrid->addWidget(Option1[1], 0, 1);
    dataGrid->addWidget(new QLabel(QStringLiteral("県"), data), 1, 0);
    auto* pref = new QHBoxLayout;
    pref->addWidget(ImNumber1[0]);
    pref->addWidget(ImText1[0], 1);
    dataGrid->addLayout(pref, 1, 1);
    dataGrid->addWidget(new QLabel(QStringLiteral("担当不動産鑑定士"), data), 2, 0);
    auto* appraiser = new QHBoxLayout;
    appraiser->addWidget(ImNumber1[1]);
    appraiser->addWidget(ImText1[1], 1);
    dataGrid->addLayout(appraiser, 2, 1);
    right->addWidget(data);
}

// The layout, the place of the files and the mail bundle.
void kl_fd_2027::BuildFileBoxes(QVBoxLayout* right)
{
    // The layout.
    auto* form = new QGroupBox(QStringLiteral("形式"), this);
    auto* formLine = new QHBoxLayout(form);
    // The same two buttons mean different things in the two windows: the record form H27 or H24
    // when legacy_ is set, otherwise the current layout or the old text layout. Choices() makes
    // the matching distinction.
    Opt[0] = new QRadioButton(legacy_ ? QStringLiteral("H27") : QStringLiteral("2027形式"), form);
    Opt[1] = new QRadioButton(legacy_ ? QStringLiteral("H24") : QStringLiteral("旧形式(TXT)"), form);
    formLine->addWidget(Opt[0]);
    if (!legacy_) formLine->addWidget(new QLabel(QStringLiteral("(Zip)"), form));
    formLine->addWidget(Opt[1]);
    formLine->addStretch();
    for (int i = 0; i < 2; ++i) {
        Opt[i]->setObjectName(QStringLiteral("Opt_%1").arg(i));
        connect(Opt[i], &QRadioButton::clicked, this, [this, i] { Opt_Click(i); });
    }
    right->addWidget(form);

    // The place.
    auto* place = new QGroupBox(QStringLiteral("指定した場所にテキストファイルを取込・作成します。"), this);
    auto* placeGrid = new QGridLayout(place);
    FD_Path = new QLineEdit(place);
    FD_Path->setObjectName(QStringLiteral("FD_Path"));
    FD_Path->installEventFilter(this);
    placeGrid->addWidget(new QLabel(QStringLiteral("場所："), place), 0, 0);
    placeGrid->addWidget(FD_Path, 0, 1);
    placeGrid->addWidget(CSCmdBtn1[6], 0, 2);
    auto* placeButtons = new QHBoxLayout;
    placeButtons->addWidget(CSCmdBtn1[0]);
    placeButtons->addWidget(CSCmdBtn1[1]);
    placeButtons->addStretch();
    placeGrid->addLayout(placeButtons, 1, 1, 1, 2);
    right->addWidget(place);

    // The mail bundle.
    auto* mail = new QGroupBox(QStringLiteral("        メール送信する為に、圧縮ファイルの作成・取込"), this);
    auto* mailBox = new QVBoxLayout(mail);
    mailBox->addWidget(CSCmdBtn1[7]);
    mailBox->addWidget(new QLabel(QStringLiteral("↑協会や幹事に、メールで送るファイルを作成する"), mail));
    mailBox->addWidget(CSCmdBtn1[8]);
    if (!legacy_)
        mailBox->addWidget(new QLabel(
            QStringLiteral(
                "ファイル名：メモ価格_県コード_鑑定士コード鑑定士名.lzh（全データは メモ価格_県コード_全て.lzh）"),
            mail));
    right->addWidget(mail);
    right->addStretch();
}

// The message line, the progress bar and the floating pick list.
void kl_fd_2027::BuildStatusLines(QVBoxLayout* layout)
{
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    layout->addWidget(Text1);
    CSMeter1 = new QProgressBar(this);
    CSMeter1->setObjectName(QStringLiteral("CSMeter1"));
    CSMeter1->setTextVisible(false);
    // A range of 0 to 0 would make QProgressBar show its moving busy display, so the idle bar gets
    // 0 to 1 with the value 0.
    CSMeter1->setRange(0, 1);
    CSMeter1->setValue(0);
    layout->addWidget(CSMeter1);

    // The pick list floats over the controls on the right.
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    // A click in the list keeps the focus in the code field it serves.
    List1->setFocusPolicy(Qt::NoFocus);
    List1->hide();
    QPalette listColours = List1->palette();
    listColours.setColor(QPalette::Base, QColor(0, 128, 128));
    listColours.setColor(QPalette::Text, Qt::white);
    List1->setPalette(listColours);
    // List rows count from 0 but List1_Click takes them from 1, so the first entry arrives there
    // as 1 and a row of -1 would arrive as 0, which it ignores.
    connect(List1, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { List1_Click(List1->row(item) + 1); });
}

kl_fd_2027::~kl_fd_2027() = default;

kl_fd_2027* kl_fd_2027::Open()
{
    auto* window = new kl_fd_2027;
    app::HostWindow(window);
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
    window->Disp();
    return window;
}

// Serves as the object name, as the settings section of the data choice and as the key of the
// saved ticks, so the two windows keep these apart. The place is stored under FD and is shared.
QString kl_fd_2027::WindowName() const { return legacy_ ? QStringLiteral("kl_fd") : kWindow; }

// Restores what closeEvent saved. The municipalities have to be loaded before RestoreTicks, since
// the ticks belong to rows that do not exist earlier.
void kl_fd_2027::Disp()
{
    FD_Path->setText(ZkGlobal::ReadIniString(QStringLiteral("FD"), QStringLiteral("Path"), exchange::AppIniPath()));
    const QString t = ZkGlobal::ReadIniString(WindowName(), QStringLiteral("TaishoDat"), exchange::DataFileIniPath());
    // With nothing stored the constructor's choice, own data only, stays. A stored "0" selects all
    // data and any other number own data; text that Val reads as 0 also gives all data.
    if (!t.isEmpty()) {
        const int chosen = vb::Val(t) != 0 ? 1 : 0;
        Option1[chosen]->setChecked(true);
        Option1_Click(chosen);
    }
    load_kl_01();
    exchange::RestoreTicks(vaSpread1, WindowName());
}

// Fills the grid and takes the prefecture and appraiser from the data file's title. Without a
// title the code fields keep what they hold, while the municipality count is still updated.
void kl_fd_2027::load_kl_01()
{
    filePath_ = kelst::TitleFilePath(exchange::DataFileFolder());
    exchange::TitleFields title;
    municipalityCount_ = exchange::LoadMunicipalities(vaSpread1, &title);
    if (!title.found) return;
    // The title's pairs as they stand: a run checks them against the masters first.
    codeFields_[0]->SetPair(title.prefectureCode, title.prefectureName);
    codeFields_[1]->SetPair(title.appraiserNumber, title.appraiserName);
}

// Points filePath_ at the master of the given code field. It is cleared first, so an index other
// than 0 or 1 leaves no path of an earlier field behind. The pick list is filled from this path
// and List1_Click looks the chosen row up in it.
void kl_fd_2027::mst_name(int index)
{
    filePath_.clear();
    const QString base = kelst::State().CodeFolder;
    if (index == 0) filePath_ = kelst::CodeMasterFilePath(base, 2);
    // The appraisers of the prefecture taken, never of a number typed and not taken.
    else if (index == 1) filePath_ = kelst::CodeMasterFilePath(base, 4, static_cast<int>(codeFields_[0]->KnownCode()));
}

QString kl_fd_2027::GetFieldSeparator() const { return exchange::FieldSeparator(!legacy_ && Opt[0]->isChecked()); }

// Copies the controls into a plain value. Not every input is disabled during a run (the place and
// the code fields stay open), so a run works from this copy and later typing cannot change it
// halfway.
exchange::Choices kl_fd_2027::Choices() const
{
    exchange::Choices c;
    c.municipalities = exchange::MunicipalityRows(vaSpread1);
    for (int i = 0; i < exchange::kKindCount; ++i) c.kinds[static_cast<std::size_t>(i)] = Check1[i]->isChecked();
    c.ownDataOnly = Option1[1]->isChecked();
    c.prefectureCode = ImNumber1[0]->value();
    c.appraiserNumber = ImNumber1[1]->value();
    c.appraiserName = ImText1[1]->text();
    // Keeps the master's own spelling of the name beside the one shown in the window. It is empty
    // when the master does not hold the number.
    if (c.appraiserNumber != 0)
        c.appraiserMasterName = kl_mst::MasterNameOf(codeFields_[1]->Master(), c.appraiserNumber).value_or(QString());
    c.currentLayout = !legacy_ && Opt[0]->isChecked();
    c.legacy = legacy_;
    // Only the legacy window can ask for H24; the other window passes H27 whatever its layout
    // button says.
    c.form = legacy_ && Opt[1]->isChecked() ? exchange::old_layout::Edition::H24 : exchange::old_layout::Edition::H27;
    c.place = FD_Path->text();
    return c;
}

// Common frame of both runs, which work synchronously inside run(c). The choices are read before
// the controls are locked, and running_ must be set before EnableCommands because that method
// derives the enabled state from it. A second start during a run returns at once.
template <class Run>
void kl_fd_2027::StartRun(Run run)
{
    if (running_) return;
    const exchange::Choices c = Choices();
    // Disabling the commands moves the focus away from the button that started the
    // run; it goes back there when the run ends.
    const QPointer<QWidget> startedFrom = QApplication::focusWidget();
    running_ = true;
    List1->hide();
    EnableCommands();
    run(c);
    running_ = false;
    EnableCommands();
    // The QPointer is null if the widget has been destroyed meanwhile. A button that is still
    // disabled, or a widget of another window, does not get the focus either.
    if (startedFrom && startedFrom->isEnabled() && startedFrom->window() == window()) startedFrom->setFocus();
    // Forced, because the last status or meter change may have fallen within the 100 ms in which
    // Refresh skips painting.
    Refresh(true);
}

void kl_fd_2027::COPY_START(bool bMail)
{
    StartRun([&](const exchange::Choices& c) { exchange::ExportRun(c, *this, bMail); });
}

void kl_fd_2027::rest_start(bool bMail)
{
    StartRun([&](const exchange::Choices& c) { exchange::ImportRun(c, *this, bMail); });
}

// Commands 0 and 7 export, 1 and 8 import, with 7 and 8 working on the mail bundle. 2 and 3 set or
// clear all municipality ticks, 4 and 5 the kinds, and 6 chooses the place.
void kl_fd_2027::CSCmdBtn1_Click(int index)
{
    if (running_) return;
    // A run reads the prefecture and the appraiser: a code its master does not hold, or
    // a name beside it that is not the code's (the appraiser's data is chosen by that
    // name), is said and nothing runs.
    if ((index == 0 || index == 1 || index == 7 || index == 8) && !kelst::SettleFields(this)) return;
    const bool allData = Option1[0]->isChecked();
    const QString name = vb::RTrim(ImText1[1]->text());
    // Own data needs both a number and a name. Trailing spaces are cut first, so a name of spaces
    // alone counts as missing.
    const bool ownDataMissing = !allData && (ImNumber1[1]->value() == 0 || name.isEmpty());
    auto ask = [](const QString& text) { return ui::MsgBox(text, ui::vbOKCancel | ui::vbQuestion) == ui::vbOK; };
    auto warn = [](const QString& text) { ui::MsgBox(text, ui::vbExclamation | ui::vbOKOnly); };
    switch (index) {
    case 0:
    case 7:
        if (ownDataMissing) {
            warn(QStringLiteral("複写したい担当不動産鑑定士の名前を入力して下さい！"));
            return;
        }
        // Only the runs on the chosen place are confirmed here; for the bundle (index 7, and 8
        // below) the run starts without this question.
        if (index == 0 &&
            !ask(allData ? QStringLiteral("全てのデータを、指定した場所に複写しても良いですか？")
                         : QStringLiteral("「") + name +
                               QStringLiteral(" 鑑定士」のデータを、指定した場所に複写しても良いですか？")))
            return;
        COPY_START(index == 7);
        return;
    case 1:
    case 8:
        if (ownDataMissing) {
            warn(QStringLiteral("担当不動産鑑定士の名前を入力して下さい！"));
            return;
        }
        if (index == 1 &&
            !ask(allData ? QStringLiteral("指定した場所に入っている、全てのデータを読込んでも良いですか？")
                         : QStringLiteral("指定した場所に入っている「") + name +
                               QStringLiteral(" 鑑定士」のデータを読込んでも良いですか？")))
            return;
        rest_start(index == 8);
        return;
    case 2:
    case 3: exchange::SetAllTicks(vaSpread1, index == 2); return;
    case 4:
    case 5:
        // Disabled kinds are passed over, so "all on" cannot tick one that the chosen layout does
        // not offer.
        for (QCheckBox* box : Check1)
            if (box->isEnabled()) box->setChecked(index == 4);
        return;
    case 6: BrowseForPlace(); return;
    default: return;
    }
}

// Also called by Disp with the stored choice, hence the setChecked: after a real click the button
// is already on.
void kl_fd_2027::Option1_Click(int index)
{
    List1->hide();
    Option1[index]->setChecked(true);
    PaintOptionColours();
}

// The layout decides which kinds can be exchanged and whether writing is possible, so the controls
// are worked out anew.
void kl_fd_2027::Opt_Click(int index)
{
    Opt[index]->setChecked(true);
    EnableCommands();
}

// The colours are fixed texts in the style sheets and do not follow the checked state by
// themselves, so this has to run after every change of Option1.
void kl_fd_2027::PaintOptionColours()
{
    // The chosen one white on red, the other black on the button face.
    const QString face = QApplication::palette().color(QPalette::Button).name();
    for (QRadioButton* o : Option1)
        o->setStyleSheet(o->isChecked() ? QStringLiteral("QRadioButton { background: #C00000; color: white; }")
                                        : QStringLiteral("QRadioButton { background: %1; color: black; }").arg(face));
}

// Derives the enabled state from the layout, legacy_ and running_ alone, so it can be called again
// at any time. One lasting effect: a kind that is not available loses its tick, and going back to
// the other layout does not restore it.
void kl_fd_2027::EnableCommands()
{
    const bool current = !legacy_ && Opt[0]->isChecked();
    for (int i = 0; i < exchange::kKindCount; ++i) {
        const auto kind = static_cast<exchange::Kind>(i);
        // A kind this version cannot exchange is offered neither way.
        const bool available =
            exchange::KindAvailable(kind, current, false) || exchange::KindAvailable(kind, current, true);
        Check1[i]->setEnabled(available && !running_);
        if (!available) Check1[i]->setChecked(false);
        Check1[i]->setToolTip(available ? QString() : QStringLiteral("この版ではまだ授受できません。"));
    }
    // Both export buttons depend on kind h alone, whichever kinds are ticked. The loop below first
    // enables all nine, so the two lines for 0 and 7 must stay after it.
    const bool canWrite = exchange::KindAvailable(exchange::Kind::h, current, true);
    for (int i = 0; i < 9; ++i) CSCmdBtn1[i]->setEnabled(!running_);
    CSCmdBtn1[0]->setEnabled(!running_ && canWrite);
    CSCmdBtn1[7]->setEnabled(!running_ && canWrite);
    for (QRadioButton* o : Opt) o->setEnabled(!running_);
    for (QRadioButton* o : Option1) o->setEnabled(!running_);
    vaSpread1->setEnabled(!running_);
    SSActiveToolBars1->setEnabled(!running_);
}

// Offers the master's entries beside the field. Without a master file the list stays hidden. The
// list size is the twips at 15 to the pixel: 2300 / 15 gives 153 and 8250 / 15 gives 550.
void kl_fd_2027::ImNumber1_GotFocus(int index)
{
    List1->hide();
    pickListMode_ = -1;
    mst_name(index);
    kl_mst::FillCodeList(List1, filePath_);
    // Set only after the list has been filled; until then -1 keeps List1_Click and the paging keys
    // from acting for a field whose entries are not there yet.
    pickListMode_ = static_cast<std::int16_t>(index);
    // 2300 × 8250 twips, beside the field it serves.
    if (ZkGlobal::FileExists(filePath_) == -1)
        kl_mst::ShowPickListBeside(List1, ImNumber1[index], ImText1[index], 153, 550);
}

void kl_fd_2027::ImNumber1_KeyDown(int index, int keyCode)
{
    if (pickListMode_ != -1 && (keyCode == 33 || keyCode == 34) && List1->count() > 0) {
        const int at = List1->currentRow();
        List1->setCurrentRow(keyCode == 33 ? std::min(at + 30, List1->count() - 1) : std::max(at - 30, 0));
        return;
    }
    if (keyCode != 13) return;
    mst_name(index);
    // The field takes a changed code (its name from the master); an unknown one is said
    // and the focus stays for it to be put right.
    kl_mst::CodeField* field = codeFields_[static_cast<std::size_t>(index)];
    // True if the field's own watch took a new code on this very Enter, or if the number still
    // differs from the one last taken. It must be worked out before Take(), which may make the two
    // equal.
    const bool changed = takenByThisKey_ || field->Value() != field->TakenCode();
    if (!field->Take()) {
        field->Settle();
        return;
    }
    // Used up here, so that an Enter on an unchanged prefecture does not jump to the appraiser.
    takenByThisKey_ = false;
    // A prefecture looked up goes on to its appraiser.
    if (changed && index == 0) ImNumber1[1]->setFocus();
}

void kl_fd_2027::prefectureTaken()
{
    // The appraiser shown is one of the new prefecture's appraisers: its name comes from
    // that prefecture's master, and a code that master does not hold is said now, not
    // first by a run.
    codeFields_[1]->MasterChanged();
}

// Takes the clicked entry into the field the list was opened for. filePath_ must still name the
// master that filled the list, since only the row number is passed to the lookup.
void kl_fd_2027::List1_Click(int row)
{
    List1->hide();
    if (row <= 0) return;
    kl_mst::LookupCodeName(filePath_, row, QStringLiteral("IDX1"));
    // LookupCodeName leaves its result in the shared runtime state, so it is read straight after
    // the call, before another lookup can replace it.
    const kelst::RuntimeState& st = kelst::State();
    if (pickListMode_ == 0 || pickListMode_ == 1) {
        const int i = pickListMode_;
        codeFields_[static_cast<std::size_t>(i)]->SetPair(st.LookupCode.numberValue(), textOf(st.LookupName));
        if (i == 0) {
            // The appraiser is matched to the new prefecture before the focus moves there, so that
            // the field is entered with its name already looked up.
            prefectureTaken();
            ImNumber1[1]->setFocus();
        }
    }
}

void kl_fd_2027::vaSpread1_MouseUp(int shift)
{
    // Ticks only for Shift alone and only downwards: leaving row 3 for row 7 passes 3 and 7 to
    // TickRange, while going from 7 up to 3 does nothing.
    if (shift != 1 || running_ || previousRow_ > currentRow_) return;
    exchange::TickRange(vaSpread1, previousRow_, currentRow_);
}

void kl_fd_2027::HandleToolbarCommand(const QString& toolId)
{
    if (toolId == QStringLiteral("ID_戻る") && !running_) close();
}

// ---- the view of the runs ----

void kl_fd_2027::Refresh(bool force)
{
    // Long runs repaint now and then, not for every record.
    if (!force && sincePaint_.isValid() && sincePaint_.elapsed() < 100) return;
    // An unstarted timer is not valid, so the first call paints at once and starts the 100 ms
    // count. repaint() draws immediately, which is needed because a run does not return to the
    // event loop between records.
    sincePaint_.restart();
    Text1->repaint();
    CSMeter1->repaint();
}

void kl_fd_2027::SetStatus(const QString& text)
{
    Text1->setText(text);
    Refresh(false);
}

void kl_fd_2027::SetMeterRange(int maximum)
{
    // A run with nothing to do may pass 0, which QProgressBar would show as the busy display; at
    // least 1 keeps the bar simply empty.
    CSMeter1->setRange(0, std::max(maximum, 1));
    CSMeter1->setValue(0);
}

void kl_fd_2027::SetMeterPosition(int position)
{
    // QProgressBar ignores a value above its maximum, so position 12 of 10 is cut to 10 and the
    // bar shows full instead of stopping at its last value.
    CSMeter1->setValue(std::min(position, CSMeter1->maximum()));
    Refresh(false);
}

// Runs count municipalities from 0 and the grid counts its rows from 1, so row 0 clears the tick
// in grid row 1.
void kl_fd_2027::Untick(int row) { exchange::SetTick(vaSpread1, row + 1, false); }

void kl_fd_2027::SetForm(exchange::old_layout::Edition form)
{
    // The earlier window follows the form of the site-record file it reads.
    if (!legacy_) return;
    // Changes only the button shown. The Choices already handed to the run keep their form, and
    // StartRun calls EnableCommands when the run ends.
    if (form == exchange::old_layout::Edition::H27) Opt[0]->setChecked(true);
    else if (form == exchange::old_layout::Edition::H24) Opt[1]->setChecked(true);
}

void kl_fd_2027::BrowseForPlace()
{
    // The folder choice of "参照", also while a run holds the buttons.
    const QString chosen = ZkGlobal::BrowseFolderFrom(this, QString(), FD_Path->text(), 0);
    // An empty answer means no folder was chosen and the place stays. The new path goes into the
    // field only, not into the Choices a run already holds.
    if (!chosen.isEmpty()) FD_Path->setText(chosen);
}

// ---- events ----

bool kl_fd_2027::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == vaSpread1->viewport() && event->type() == QEvent::MouseButtonRelease) {
        // Other modifier bits, such as the keypad's, are masked out, so the comparison below
        // accepts Shift on its own but not Ctrl+Shift.
        const auto mods =
            static_cast<QMouseEvent*>(event)->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        vaSpread1_MouseUp(mods == Qt::ShiftModifier ? 1 : 0);
    }
    for (int i = 0; i < 2; ++i) {
        if (watched == ImNumber1[i]) {
            // During a run the focus only lands here because the commands were disabled.
            if (focusEntry_.enteredByUser(watched, event) && !running_) ImNumber1_GotFocus(i);
            // Tab or a click away: the code field takes the code, the list goes.
            if (ui::FocusEntry::left(event) && !running_) List1->hide();
            if (event->type() == QEvent::KeyPress) {
                // Qt keys are translated to the numeric codes ImNumber1_KeyDown expects: 33 and 34
                // for the page keys, 13 for both Enter keys.
                const int key = static_cast<QKeyEvent*>(event)->key();
                if (key == Qt::Key_PageUp) ImNumber1_KeyDown(i, 33);
                else if (key == Qt::Key_PageDown) ImNumber1_KeyDown(i, 34);
                else if (key == Qt::Key_Return || key == Qt::Key_Enter) ImNumber1_KeyDown(i, 13);
            }
        }
    }
    // The list belongs to the code numbers only, so entering one of these other fields puts it
    // away.
    if (event->type() == QEvent::FocusIn &&
        (watched == FD_Path || watched == ImText1[0] || watched == ImText1[1] || watched == vaSpread1))
        List1->hide();
    // Nothing is swallowed above: the watched controls still get their keys, clicks and focus
    // changes after the window has reacted.
    return QWidget::eventFilter(watched, event);
}

void kl_fd_2027::closeEvent(QCloseEvent* event)
{
    // A run works on this window through its View methods, and an accepted close would delete it,
    // so closing is refused until the run is over.
    if (running_) {
        event->ignore();
        return;
    }
    app::CloseHostedWindow(event, closed_, [this] {
        ZkGlobal::WriteIniString(QStringLiteral("FD"), QStringLiteral("Path"), exchange::AppIniPath(), FD_Path->text());
        // The same coding Disp reads back: "0" for all data, "1" for own data. It goes to the data
        // file's settings, while the place above goes to the application's.
        ZkGlobal::WriteIniString(WindowName(), QStringLiteral("TaishoDat"), exchange::DataFileIniPath(),
                                 Option1[0]->isChecked() ? QStringLiteral("0") : QStringLiteral("1"));
        exchange::SaveTicks(vaSpread1, WindowName());
    });
}
