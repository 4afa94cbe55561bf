/*
 * Supplies what the memo-price print dialogs share: their controls, the keeping of their options,
 * the title file look-ups and the steps around a print run. A derived dialog first builds its
 * layout from the make and add functions, then calls restoreSharedOptions, which relies on most of
 * those controls existing. During a run Options and reportCall turn the control states into the
 * values a report takes, and showPrinting and endRun frame the job on the status line. The choices
 * are split between two settings files, and saveSharedOptions must mirror the restore key by key.
 */
#include "platform/outside_headers.h"

#include "data/table_names.h"
#include "pricelist/memo_print_dialog.h"
#include "print/print_job_state.h"

#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/era_text.h"
#include "common/file_dialogs.h"
#include "common/lookup_helpers.h"
#include "common/master_file_names.h"
#include "common/municipality_files.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "common/value_conversion.h"
#include "kit/command_bars.h"
#include "kit/field_guard.h"
#include "masters/code_field.h"
#include "masters/code_lists.h"
#include "masters/pick_list_placement.h"
#include "platform/controls/number_field.h"
#include "platform/controls/text_field.h"
#include "platform/fs/path.h"
#include "platform/grid/spread_grid.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "pricelist/print_run.h"
#include "print/MduPrint_V7.h"
#include "print/PrinterOpt.h"
#include "print/print_progress.h"

#include <QAction>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QRadioButton>
#include <QToolBar>

#include <string_view>
#include <vector>

namespace pricelist {

namespace {

// Gives the index of the checked button, or -1 when none is checked. Null entries are skipped, so
// a group a dialog only partly builds, or does not build, can still be asked.
template <std::size_t N>
int selected(const std::array<QRadioButton*, N>& group)
{
    for (std::size_t i = 0; i < N; ++i)
        if (group[i] && group[i]->isChecked()) return static_cast<int>(i);
    return -1;
}

// An empty text means nothing was kept and leaves the default. Other values are rounded and used
// only if they name an existing button: "2" checks index 2, while -1, which saving writes for a
// group without a choice, is ignored.
template <std::size_t N>
void select(const std::array<QRadioButton*, N>& group, const QString& stored)
{
    if (stored.isEmpty()) return;
    const int i = static_cast<int>(vb::roundHalfEven(vb::Val(stored)));
    if (i >= 0 && i < static_cast<int>(N) && group[i]) group[i]->setChecked(true);
}

// The buttons of one option group, named name_0, name_1 …, the first one chosen.
template <std::size_t N>
void radios(QObject* owner, std::array<QRadioButton*, N>& group, const char* name,
            std::initializer_list<const char16_t*> captions, QBoxLayout* into, QWidget* parent)
{
    // The button group, not the parent widget, makes the choices exclusive, and its ids equal the
    // array indices. The captions must not outnumber the array, since the loop does not check N.
    auto* buttons = new QButtonGroup(owner);
    int i = 0;
    for (const char16_t* c : captions) {
        group[i] = new QRadioButton(QString::fromUtf16(c), parent);
        group[i]->setObjectName(QStringLiteral("%1_%2").arg(QString::fromLatin1(name)).arg(i));
        buttons->addButton(group[i], i);
        into->addWidget(group[i]);
        ++i;
    }
    // Gives the group a choice from the start, so selected finds one even when nothing was stored.
    group[0]->setChecked(true);
}

// One option group in a frame of its own.
template <std::size_t N>
QGroupBox* groupFrame(QObject* owner, std::array<QRadioButton*, N>& group, const QString& caption,
                      const char* frameName, const char* name, std::initializer_list<const char16_t*> captions,
                      bool across, QWidget* parent)
{
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(QString::fromLatin1(frameName));
    QBoxLayout* l = across ? static_cast<QBoxLayout*>(new QHBoxLayout(box)) : new QVBoxLayout(box);
    l->setSpacing(2);
    radios(owner, group, name, captions, l, box);
    return box;
}

// A box that a dialog did not make counts as unticked and is saved as 0.
int checkValue(const QCheckBox* c) { return c && c->isChecked() ? 1 : 0; }

// Database fields may hold Null, which these two helpers turn into an empty text or a number
// before the conversion.
QString textOf(const vb::Variant& v) { return vb::CStr(DAV_EVI::NullToEmpty(v)); }
double numberOf(const vb::Variant& v) { return vb::CDbl(DAV_EVI::NullToNumber(v)); }

// The position is the button index, one less than the style number, and is also the value kept in
// the settings. Reordering the captions would change the meaning of stored choices and of the
// style tests in the dialogs.
const char16_t* const kStyleCaptions[16] = {
    u"(様式１)担当鑑定メモ価格",           u"(様式２)担当鑑定メモ価格一覧表",
    u"(様式３)分科会別鑑定メモ価格一覧表", u"(様式４)全体鑑定メモ価格一覧表",
    u"(様式５)最終鑑定メモ価格一覧表",     u"検討対象価格一覧表（全区分）",
    u"検討対象価格一覧表（接点標準宅地）", u"鑑定価格一覧表（メモ価格用）香原県",
    u"鑑定価格一覧表（メモ価格用）築浦県", u"鑑定価格一覧表（最終検討用）築浦県",
    u"鑑定価格一覧表（最終価格用）香原県", u"R9鑑定評価価格一覧表(メモ価格用)",
    u"鑑定価格一覧表（メモ価格用）沢見県", u"鑑定価格一覧表（最終価格用）沢見県",
    u"R9鑑定評価価格一覧表(最終価格用)",   u"時点修正率一覧表"};

}  // namespace

// Reads the title record and, for a non-zero number, the municipality's row. Whatever is not found
// keeps its default, so callers recognise an unlisted municipality by number 0, while titleRecord
// tells whether the title record itself was there.
TitleMunicipality LookUpTitleMunicipality(const QString& titleFile, double municipalityNumber)
{
    TitleMunicipality out;
    DAV_EVI::WithDatabase(titleFile, [&](jet::Database& db) {
        auto head = db.OpenRecordset(schema::kMainTable, jet::dbOpenTable);
        head->SetIndex(QStringLiteral("IDX1"));
        head->Seek(QStringLiteral("="), {vb::Variant(1.0)});
        // Without the title record the municipality rows are not searched either, and the result
        // stays empty.
        if (head->NoMatch()) return;
        out.titleRecord = true;
        out.titleAppraiser = vb::RTrim(textOf(head->Value(QStringLiteral("担当不動産鑑定士"))));
        if (municipalityNumber == 0) return;
        auto rs =
            db.OpenRecordset(QStringLiteral("SELECT * FROM %1 WHERE 行番号 >= 1 AND 行番号 <= 150 AND 市区町村№ = ? "
                                            "ORDER BY 行番号")
                                 .arg(schema::kSubTable1),
                             jet::dbOpenSnapshot, {vb::Variant(municipalityNumber)});
        // The loop does not stop at the first match. If a municipality is listed on several rows,
        // the one with the highest 行番号 overwrites the others.
        for (; !rs->IsEOF(); rs->MoveNext()) {
            out.number = numberOf(rs->Value(QStringLiteral("市区町村№")));
            out.name = textOf(rs->Value(QStringLiteral("市区町村")));
            out.subNumber = numberOf(rs->Value(QStringLiteral("分科会№")));
            out.subName = textOf(rs->Value(QStringLiteral("分科会")));
            std::array<QString, 10> names;
            // Reset for each row, otherwise a second matching row would add its names to the first
            // one's count.
            out.appraiserCount = 0;
            for (int i = 0; i < 10; ++i) {
                // The field names carry a two-digit suffix, 01 to 10, so index 0 reads 担当評価員氏名01.
                // Gaps do no harm: with 01 and 03 filled the count is 2.
                names[i] = textOf(rs->Value(QStringLiteral("担当評価員氏名%1").arg(i + 1, 2, 10, QLatin1Char('0'))));
                if (!names[i].isEmpty()) ++out.appraiserCount;
            }
            out.appraisers = JoinAppraiserNames(names);
        }
    });
    return out;
}

QString DefaultOrganisationName() { return QStringLiteral("社団法人　沢見県不動産鑑定士協会"); }

MemoPrintDialog::MemoPrintDialog(const QString& name, QWidget* parent) : QDialog(parent), kit_(this, 0)
{
    // The object name doubles as the settings section, as the key of the printer settings and as
    // the caller's name given to the reports, so it has to be set before any option is read.
    setObjectName(name);
    setWindowTitle(QStringLiteral("【メモ価格印刷】"));
}

MemoPrintDialog::~MemoPrintDialog() = default;

// ---- building blocks ----

QBoxLayout* MemoPrintDialog::startLayout(bool withExport)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->setSpacing(4);
    // The ids are the strings HandleToolbarCommand compares with; a change has to be made in both
    // places.
    std::vector<kelst::Command> tools = {{u"戻る", u"ID_戻る"},
                                         {u"印刷設定", u"ID_印刷設定"},
                                         {u"印刷", u"ID_印刷"},
                                         {u"プレビュー", u"ID_プレビュー"},
                                         {u"PDF出力", u"ID_PDF出力"}};
    // The shared handler has no branch for this id, so a dialog that asks for the export button
    // must override HandleToolbarCommand to serve it.
    if (withExport) tools.push_back({u"エクセル出力", u"ID_エクセル出力"});
    // The handler is virtual and is called when a button is pressed, so a derived dialog's
    // override receives the command.
    SSActiveToolBars1 = kelst::AddToolbar(this, kelst::SetApart(tools),
                                          [this](const QString& toolId) { HandleToolbarCommand(toolId); });
    return layout;
}

// The first call creates one button group for the dialog and later calls find it again by object
// name. Style buttons placed in different frames therefore still exclude one another.
void MemoPrintDialog::makeStyleButton(int index, QWidget* parent)
{
    static const char* kGroup = "styleGroup";
    auto* buttons = findChild<QButtonGroup*>(QString::fromLatin1(kGroup));
    if (!buttons) {
        buttons = new QButtonGroup(this);
        buttons->setObjectName(QString::fromLatin1(kGroup));
    }
    Option1[index] = new QRadioButton(QString::fromUtf16(kStyleCaptions[index]), parent);
    Option1[index]->setObjectName(QStringLiteral("Option1_%1").arg(index));
    // The group id equals the index into Option1, whatever order the dialog makes or lays out the
    // buttons in.
    buttons->addButton(Option1[index], index);
}

QCheckBox* MemoPrintDialog::makeCheck(const QString& caption, const QString& name, QWidget* parent)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    return c;
}

QGroupBox* MemoPrintDialog::makeFrame(const QString& caption, const char* name, QWidget* parent)
{
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QGroupBox* MemoPrintDialog::makePartFrame(const QString& caption, QWidget* parent)
{
    auto* f = makeFrame(caption, "Frame2", parent);
    auto* column = new QVBoxLayout(f);
    auto* parts = new QHBoxLayout;
    // The caption order fixes the part number OutputPart returns: 0 both, 1 the prices only, 2 the
    // site records only.
    radios(this, Option2, "Option2", {u"両方印刷", u"（１）価格のみ", u"（２）調書のみ"}, parts, f);
    column->addLayout(parts);
    Check3 = makeCheck(QStringLiteral("検討対象データを印刷する"), QStringLiteral("Check3"), f);
    column->addWidget(Check3);
    return f;
}

// Builds the era code, the era name and the year of the price time point, together with the pick
// list. restoreSharedOptions uses these controls without a null test, so the dialog must have
// called this before it restores.
void MemoPrintDialog::addTimePoint(QBoxLayout* into, QWidget* parent)
{
    auto* time = new QHBoxLayout;
    auto* timeLabel = new QLabel(QStringLiteral("価格時点"), parent);
    timeLabel->setObjectName(QStringLiteral("Label1_2"));
    time->addWidget(timeLabel);
    ImNumber1[0] = new controls::NumberField(parent);
    ImNumber1[0]->setObjectName(QStringLiteral("ImNumber1_0"));
    // The era's code in the era master is the year before its first (令和 2018).
    ImNumber1[0]->SetFormat(QStringLiteral("###0"));
    ImNumber1[0]->SetRange(0, 9999);
    ImNumber1[0]->setFixedWidth(48);
    time->addWidget(ImNumber1[0]);
    ImText1[0] = new controls::TextField(false, parent);
    ImText1[0]->setObjectName(QStringLiteral("ImText1_0"));
    ImText1[0]->setFixedWidth(80);
    time->addWidget(ImText1[0]);
    ImNumber1[1] = new controls::NumberField(parent);
    ImNumber1[1]->setObjectName(QStringLiteral("ImNumber1_1"));
    ImNumber1[1]->SetFormat(QStringLiteral("#0"));
    ImNumber1[1]->SetRange(0, 99);
    ImNumber1[1]->setFixedWidth(40);
    time->addWidget(ImNumber1[1]);
    auto* timeEnd = new QLabel(QStringLiteral("年１月１日"), parent);
    timeEnd->setObjectName(QStringLiteral("Label1_4"));
    time->addWidget(timeEnd);
    time->addStretch();
    into->addLayout(time);
    // The era pick list floats over the dialog while the code field has the focus.
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setStyleSheet(QStringLiteral("QListWidget { background: #008080; color: white; }"));
    List1->hide();
    for (int i = 0; i < 2; ++i) {
        connect(ImNumber1[i], &controls::NumberField::GotFocus, this, [this, i] { numberGotFocus(i); });
        // The key code is passed on by reference, as the signal gives it; the field's index is
        // captured by value because the loop variable is gone when the signal comes.
        connect(ImNumber1[i], &controls::NumberField::KeyDown, this,
                [this, i](int& key, int) { numberKeyDown(i, key); });
    }
    connect(List1, &QListWidget::itemClicked, this, [this] { listClicked(); });
    // The era is named by the era master the moment its code is left, however it is left.
    era_ = new kl_mst::CodeField(
        kl_mst::CodeKind::Era, [] { return kl_mst::CodeMasterOf(kl_mst::CodeKind::Era); }, ImNumber1[0], ImText1[0]);
}

QGroupBox* MemoPrintDialog::makeTitleFrame(QWidget* parent)
{
    auto* f11 = makeFrame(QStringLiteral("タイトル"), "Frame11", parent);
    auto* f11l = new QGridLayout(f11);
    Check1[6] = makeCheck(QStringLiteral("下記タイトルで印刷する"), QStringLiteral("Check1_6"), f11);
    f11l->addWidget(Check1[6], 0, 0, 1, 2);
    const char16_t* titleLabels[] = {u"１枚目：", u"２枚目："};
    for (int i = 0; i < 2; ++i) {
        auto* l = new QLabel(QString::fromUtf16(titleLabels[i]), f11);
        l->setObjectName(i == 0 ? QStringLiteral("Label1_1") : QStringLiteral("Label1_5"));
        f11l->addWidget(l, i + 1, 0);
        // Fields 2 and 3 hold the typed titles of the first and second sheet; Options hands them
        // on as typedTitle1 and typedTitle2, with Check1[6] deciding whether they apply.
        ImText1[2 + i] = new controls::TextField(false, f11);
        ImText1[2 + i]->setObjectName(QStringLiteral("ImText1_%1").arg(2 + i));
        f11l->addWidget(ImText1[2 + i], i + 1, 1);
    }
    return f11;
}

QGroupBox* MemoPrintDialog::makeStyle2TitleFrame(QWidget* parent)
{
    // Options tests only the second button: index 1 sets style2PriceTitle, and index 0 leaves the
    // usual title.
    return groupFrame(this, Option3, QStringLiteral("様式２のタイトル"), "Frame3", "Option3",
                      {u"通常", u"鑑定価格一覧表"}, true, parent);
}

QGroupBox* MemoPrintDialog::makeStyle2AppraiserFrame(QWidget* parent)
{
    // The second button is the negative choice and sets style2NoAppraiser.
    return groupFrame(this, Option4, QStringLiteral("様式２の担当不動産鑑定士名"), "Frame4", "Option4",
                      {u"印刷する", u"印刷しない"}, true, parent);
}

QGroupBox* MemoPrintDialog::makeUseClassFrame(QWidget* parent)
{
    // The button index is cast straight to UseClassColumn in Options, so the captions must keep
    // the order of that enumeration.
    return groupFrame(this, Option5, QStringLiteral("用途区分の印刷"), "Frame5", "Option5",
                      {u"印刷する", u"印刷しない", u"課税用途区分で印刷する"}, false, parent);
}

QGroupBox* MemoPrintDialog::makeShapeRatioFrame(QWidget* parent)
{
    // Here the first button is the one tested, so the default is to print the shape ratio.
    return groupFrame(this, Option6, QStringLiteral("形状比（２調書）"), "Frame8", "Option6",
                      {u"印刷する", u"印刷しない"}, true, parent);
}

QGroupBox* MemoPrintDialog::makeRateRemarksFrame(QWidget* parent)
{
    // RateRemarks returns the button index as it stands: 0 for no remarks, 1 for the prices, 2 for
    // the remarks.
    return groupFrame(this, Option8, QStringLiteral("時点修正一覧表の備考欄"), "Frame12", "Option8",
                      {u"印刷しない", u"価格を印刷", u"備考を印刷"}, true, parent);
}

QGroupBox* MemoPrintDialog::makeSerialFrame(QWidget* parent)
{
    // The button index becomes the SerialSource value in Options, so a new caption must not be put
    // in between without changing that enumeration.
    return groupFrame(this, Option7, QStringLiteral("整理番号"), "Frame10", "Option7",
                      {u"印刷する宅地の順番。", u"整理番号は行番号で印刷する。", u"標準宅地調書の整理番号で印刷する。"},
                      false, parent);
}

// The three site-page boxes live in the derived dialog under a name it chooses, because that name
// becomes part of their object names. The dialog restores and saves them itself; the shared code
// only reads them.
QGroupBox* MemoPrintDialog::makeOtherFrame(const char* othersName, std::array<QCheckBox*, 3>& others, QWidget* parent)
{
    auto* f9 = makeFrame(QStringLiteral("その他"), "Frame9", parent);
    auto* f9l = new QVBoxLayout(f9);
    f9l->setSpacing(2);
    Check1[8] = makeCheck(QStringLiteral("備考欄、意見欄を印字しない"), QStringLiteral("Check1_8"), f9);
    Check1[7] = makeCheck(QStringLiteral("(2)調書の宅地番号は半角で印刷する。"), QStringLiteral("Check1_7"), f9);
    // Hidden but still made, because the loops over Check1 indices 6 to 8 restore and save it
    // without a null test.
    Check1[7]->hide();
    f9l->addWidget(Check1[8]);
    const char16_t* captions[] = {u"建蔽率，容積率は両方印刷する。", u"容積率は基準を印刷する。",
                                  u"構造は印刷しない。"};
    for (int i = 0; i < 3; ++i) {
        others[i] = makeCheck(QString::fromUtf16(captions[i]),
                              QStringLiteral("%1_%2").arg(QString::fromLatin1(othersName)).arg(i), f9);
        f9l->addWidget(others[i]);
    }
    // Keeps the address of the caller's array, not a copy, so the array must live as long as the
    // dialog is used. Without this frame the pointer is not set and Options skips the three
    // values.
    siteOptions_ = &others;
    return f9;
}

controls::TextField* MemoPrintDialog::makeOrganisationField(QWidget* parent)
{
    // Restoring, saving and Options use this field without a null test, so a dialog that calls
    // them has to place it somewhere.
    ImText1[4] = new controls::TextField(false, parent);
    ImText1[4]->setObjectName(QStringLiteral("ImText1_4"));
    return ImText1[4];
}

void MemoPrintDialog::addStatusLine(QBoxLayout* into)
{
    app::AddStatusLine(this, into, Text1, CSMeter1);
    // The percentage shows while a run goes; a meter at rest claims nothing.
    CSMeter1->setTextVisible(false);
}

void MemoPrintDialog::makeWorkGrid(QWidget* parent)
{
    // A hidden grid that the reports receive through their caller argument, along with the meter
    // and the dialog. It has to exist before a run is started.
    vaSpread2 = new grid::SpreadGrid(parent);
    vaSpread2->setObjectName(QStringLiteral("vaSpread2"));
    vaSpread2->SetMaxCols(11);
    vaSpread2->SetMaxRows(0);
    vaSpread2->hide();
}

void MemoPrintDialog::centre() { app::CentreOnScreen(this); }

// The window stays open while SettleFields reports that a field cannot be settled. Once the kit is
// unloaded the fields are no longer asked, so nothing holds the window back.
void MemoPrintDialog::closeEvent(QCloseEvent* event)
{
    if (!kit_.Unloaded() && !kelst::SettleFields(this)) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Esc reaches a QDialog here without a close event, so the same field check is repeated; without
// it Esc would bypass the one in closeEvent.
void MemoPrintDialog::reject()
{
    if (!kit_.Unloaded() && !kelst::SettleFields(this)) return;
    QDialog::reject();
}

// Maps a toolbar id to an action; an id it does not know is ignored. The three print commands
// differ only in the kind they pass to the derived dialog's printRun.
void MemoPrintDialog::HandleToolbarCommand(const QString& id)
{
    if (id == u"ID_戻る") {
        close();
    } else if (id == u"ID_印刷設定") {
        // Opened under the object name, so the settings are those of this dialog.
        PrinterOpt::Open(objectName(), this);
    } else if (id == u"ID_印刷") {
        printRun(MduPrint_V7::kPrinter);
    } else if (id == u"ID_プレビュー") {
        printRun(MduPrint_V7::kPreview);
    } else if (id == u"ID_PDF出力") {
        // The ticks are checked before the file question, so nobody chooses an output file for a
        // run that would print nothing. Cancelling the choice ends the command.
        if (saidNothingTicked() || !MduFileOperation::ChoosePdfOutput(this)) return;
        printRun(MduPrint_V7::kPdf);
    }
}

// ---- settings ----

QString MemoPrintDialog::dataIni() const { return kelst::SettingsFilePath(kelst::CurrentDataFileFolder()); }

// The second settings file. It keeps Check1_06 to Check1_08 and ImText1_02 to ImText1_04, while
// the other shared options lie in the file of dataIni.
QString MemoPrintDialog::layoutIni() const { return kelst::ProgramSettingsFilePath(kelst::CurrentDataFileFolder()); }

QString MemoPrintDialog::titleFile() const { return fs::resolve(kelst::TitleFilePath(kelst::CurrentDataFileFolder())); }

// Pads the index to two digits, so Check1 with 6 gives Check1_06. The object names have no padding
// (Check1_6), so the two must not be interchanged.
QString MemoPrintDialog::indexedKey(const char* base, int index)
{
    return QString::fromLatin1(base) + QStringLiteral("_%1").arg(index, 2, 10, QLatin1Char('0'));
}

// The object name is the section, so two dialogs can keep the same key with different values.
QString MemoPrintDialog::readOption(const QString& key) const
{
    return ZkGlobal::ReadIniString(objectName(), key, dataIni());
}

void MemoPrintDialog::writeOption(const QString& key, int value)
{
    ZkGlobal::WriteIniString(objectName(), key, dataIni(), QString::number(value));
}

// An empty text means the option was not kept and leaves the box as built; a stored 0 clears it
// and another number ticks it. A null box is passed over.
void MemoPrintDialog::restoreCheck(QCheckBox* box, const QString& key)
{
    const QString stored = readOption(key);
    if (box && !stored.isEmpty()) box->setChecked(vb::Val(stored) != 0);
}

// Keeps era code, era name and year as one set. Their sections are fixed names rather than the
// dialog's own, so dialogs over the same data file share one time point.
void MemoPrintDialog::writeTitleSettings()
{
    // An era code the era master does not hold is no time point to keep.
    if (era_ && era_->Holding()) return;
    const QString ini = dataIni();
    ZkGlobal::WriteIniString(QStringLiteral("タイトル価格時点№"), QStringLiteral("JitenNo"), ini,
                             vb::Variant(ImNumber1[0]->Value()).toText());
    ZkGlobal::WriteIniString(QStringLiteral("タイトル価格時点"), QStringLiteral("Jiten"), ini, ImText1[0]->Text());
    ZkGlobal::WriteIniString(QStringLiteral("タイトル価格年"), QStringLiteral("JitenNen"), ini,
                             vb::Variant(ImNumber1[1]->Value()).toText());
}

// Needs the finished layout. Checking a style button here fires its toggled signal at once, before
// the later groups are restored, so a dialog whose options depend on the style must adjust them
// again afterwards.
void MemoPrintDialog::restoreSharedOptions()
{
    const QString layout = layoutIni();
    select(Option1, readOption(QStringLiteral("Option1")));
    select(Option2, readOption(QStringLiteral("Option2")));
    select(Option3, readOption(QStringLiteral("Option3")));
    select(Option4, readOption(QStringLiteral("Option4")));
    select(Option5, readOption(QStringLiteral("Option5")));
    select(Option6, readOption(QStringLiteral("Option6")));
    select(Option7, readOption(QStringLiteral("Option7")));
    restoreCheck(Check3, QStringLiteral("Check3"));
    for (int i = 6; i <= 8; ++i) {
        // These three boxes come from the layout file, which is why restoreCheck, tied to dataIni,
        // is not used for them.
        const QString stored = ZkGlobal::ReadIniString(objectName(), indexedKey("Check1", i), layout);
        if (!stored.isEmpty()) Check1[i]->setChecked(vb::Val(stored) != 0);
    }
    select(Option8, readOption(QStringLiteral("Option8")));
    // Set without testing for empty: a text never stored blanks the field, and a dialog that wants
    // a default has to fill it in after this call.
    for (int i = 2; i <= 4; ++i)
        ImText1[i]->SetText(ZkGlobal::ReadIniString(objectName(), indexedKey("ImText1", i), layout));

    const QString ini = dataIni();
    const QString code = ZkGlobal::ReadIniString(QStringLiteral("タイトル価格時点№"), QStringLiteral("JitenNo"), ini);
    const QString era = ZkGlobal::ReadIniString(QStringLiteral("タイトル価格時点"), QStringLiteral("Jiten"), ini);
    const QString year = ZkGlobal::ReadIniString(QStringLiteral("タイトル価格年"), QStringLiteral("JitenNen"), ini);
    // The kept era is the era master's: its name replaces the one kept, and a code the
    // master no longer holds is said.
    if (!code.isEmpty() || !era.isEmpty())
        era_->SetCheckedPair(code.isEmpty() ? ImNumber1[0]->Value() : vb::Val(code),
                             era.isEmpty() ? ImText1[0]->Text() : era);
    // Restored apart from the era, so a kept year applies even when no era was stored, unless
    // KL_01_get replaces it just below.
    if (!year.isEmpty()) ImNumber1[1]->SetValue(vb::Val(year));
    // A code of 0 means there is no usable era, so the time point is worked out from the title
    // file instead.
    if (ImNumber1[0]->Value() == 0) KL_01_get();

    restoreCheck(Check6, QStringLiteral("Check6"));
    restoreCheck(Check9[0], QStringLiteral("Check9_00"));
}

// Writes the keys restoreSharedOptions reads, each to the same file. A key or file changed on one
// side alone would make the option fall back to its default at the next opening.
void MemoPrintDialog::saveSharedOptions()
{
    const QString layout = layoutIni();
    writeOption(QStringLiteral("Option1"), selected(Option1));
    writeOption(QStringLiteral("Option2"), selected(Option2));
    writeOption(QStringLiteral("Option3"), selected(Option3));
    writeOption(QStringLiteral("Option4"), selected(Option4));
    writeOption(QStringLiteral("Option5"), selected(Option5));
    writeOption(QStringLiteral("Option6"), selected(Option6));
    writeOption(QStringLiteral("Option7"), selected(Option7));
    writeOption(QStringLiteral("Check3"), checkValue(Check3));
    for (int i = 6; i <= 8; ++i)
        ZkGlobal::WriteIniString(objectName(), indexedKey("Check1", i), layout, QString::number(checkValue(Check1[i])));
    writeOption(QStringLiteral("Option8"), selected(Option8));
    for (int i = 2; i <= 4; ++i)
        ZkGlobal::WriteIniString(objectName(), indexedKey("ImText1", i), layout, ImText1[i]->Text());
    // Writes nothing while the era code is one the master does not hold; the time point kept
    // before then stays.
    writeTitleSettings();
    writeOption(QStringLiteral("Check6"), checkValue(Check6));
    writeOption(QStringLiteral("Check9_00"), checkValue(Check9[0]));
}

// ---- what the controls give ----

int MemoPrintDialog::ReportStyle() const
{
    // The style number is the index plus one, so index 14 gives style 15; 0 is left free to mean
    // that no style is chosen.
    const int i = selected(Option1);
    return i < 0 ? 0 : i + 1;
}

// A part is 0 unless one of the two single parts is checked, so both is also the fallback.
int MemoPrintDialog::OutputPart() const
{
    if (Option2[1]->isChecked()) return 1;
    if (Option2[2]->isChecked()) return 2;
    return 0;
}

// selected gives -1 for a group the dialog did not make; that becomes 0, no remarks.
int MemoPrintDialog::RateRemarks() const { return std::max(0, selected(Option8)); }

// Takes a snapshot of the controls. The municipality, appraiser, subcommittee and representative
// texts are not set here, because they come from the title file and the caller adds them.
PriceListOptions MemoPrintDialog::Options() const
{
    PriceListOptions o;
    o.reportKey = objectName();
    o.style = ReportStyle();
    o.part = OutputPart();
    o.studyRows = Check3->isChecked();
    o.style2PriceTitle = Option3[1]->isChecked();
    o.style2NoAppraiser = Option4[1]->isChecked();
    o.appraiserInOpinion = Check9[0]->isChecked();
    o.serial = static_cast<SerialSource>(selected(Option7));
    o.useClass = static_cast<UseClassColumn>(std::max(0, selected(Option5)));
    o.noOpinion = Check1[8]->isChecked();
    o.typedTitle = Check1[6]->isChecked();
    o.typedTitle1 = ImText1[2]->Text();
    o.typedTitle2 = ImText1[3]->Text();
    o.shapeRatio = Option6[0]->isChecked();
    // A dialog without the その他 frame has no boxes to read, and the three values keep the defaults
    // of PriceListOptions.
    if (siteOptions_) {
        o.bothRatios = (*siteOptions_)[0]->isChecked();
        o.baseFloorArea = (*siteOptions_)[1]->isChecked();
        o.noStructure = (*siteOptions_)[2]->isChecked();
    }
    o.organisation = ImText1[4]->Text();
    o.titleEra = ImText1[0]->Text();
    // The field's range of 0 to 99 keeps the rounded year well within 16 bits.
    o.titleYear = static_cast<std::int16_t>(vb::roundHalfEven(ImNumber1[1]->Value()));
    return o;
}

// ---- print runs ----

bool MemoPrintDialog::municipalityFilesExist(double number, const QString& name)
{
    const QString folder = kelst::CurrentDataFileFolder();
    // Both files are looked for before either message, so when both are missing the user is told
    // of both in one attempt.
    const bool sites = ZkGlobal::FileExists(kelst::FindMunicipalityFile(folder, number, kelst::SiteRecordFile));
    const bool memos = ZkGlobal::FileExists(kelst::FindMunicipalityFile(folder, number, kelst::MemoPriceFile));
    if (!sites) ui::MsgBox(name + QStringLiteral("の標準宅地調書ファィルが存在しません！"), ui::vbExclamation);
    if (!memos) ui::MsgBox(name + QStringLiteral("のメモ価格ファィルが存在しません！"), ui::vbExclamation);
    return sites && memos;
}

// Opens the status display of a run; endRun is its counterpart and has to be reached afterwards,
// or the text and the percentage would stay.
void MemoPrintDialog::showPrinting(const QString& name, const QString& subName)
{
    Text1->setText(QStringLiteral("ただ今、「") + name + QStringLiteral("－") + subName +
                   QStringLiteral("」印刷中・・・"));
    // The job's end clears the line before its preview or PDF question comes up.
    MduPrint_V7::SetProgressLine(Text1);
    CSMeter1->setTextVisible(true);
}

// Takes the failure state of the print job just ended; the other overload lets a caller supply
// that state itself.
void MemoPrintDialog::endRun(int pagesOut) { endRun(pagesOut, MduPrint_V7::JobFailed()); }

// The finished message needs at least one page and no failure: 3 pages without failure show it,
// while 0 pages, or 3 with a failure, leave the line empty. The meter returns to rest either way.
void MemoPrintDialog::endRun(int pagesOut, bool jobFailed)
{
    // A job that could not start has said why in its box; nothing was printed.
    Text1->setText(pagesOut > 0 && !jobFailed ? QStringLiteral("印刷終了しました！") : QString());
    CSMeter1->setValue(0);
    CSMeter1->setTextVisible(false);
}

// Bundles what the reports registered in OtherReports need. Style, municipality, part and kind
// come from the caller and the rest from the controls; the site list is not filled, so a run over
// marked sites adds it.
MunicipalityReportCall MemoPrintDialog::reportCall(int style, double number, const QString& name, int part,
                                                   int nPrintKbn)
{
    MunicipalityReportCall call;
    call.callerName = objectName();
    call.style = style;
    call.municipalityNumber = number;
    call.municipalityName = name;
    call.part = part;
    // A plain cast, so the number must be a PrintKind value; HandleToolbarCommand passes those
    // constants themselves.
    call.kind = static_cast<MduPrint_V7::PrintKind>(nPrintKbn);
    call.caller = {vaSpread2, CSMeter1, this};
    // Options reads the whole dialog, so it is called once and its two needed values are taken
    // from the copy.
    const PriceListOptions o = Options();
    call.useClass = o.useClass;
    call.serial = o.serial;
    call.rateRemarks = RateRemarks();
    return call;
}

// ---- title file look-ups ----

void MemoPrintDialog::KL_01_get()
{
    // Works out a time point one year before that of the title file, for a dialog with no era
    // kept. A missing file, a missing title record or an unusable date leaves the fields as they
    // are.
    const QString path = titleFile();
    if (!ZkGlobal::FileExists(path)) return;
    QString era;
    double year = 0;
    bool found = false;
    DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        auto head = db.OpenRecordset(schema::kMainTable, jet::dbOpenTable);
        head->SetIndex(QStringLiteral("IDX1"));
        head->Seek(QStringLiteral("="), {vb::Variant(1.0)});
        if (head->NoMatch()) return;
        found = true;
        era = vb::RTrim(textOf(head->Value(QStringLiteral("価格時点"))));
        year = numberOf(head->Value(QStringLiteral("価格年")));
    });
    if (!found) return;
    // The title's era name and year are joined with 年1月1日 and converted to a western date, since
    // the year before may belong to another era.
    const QString western = kelst::FormatYmdWithSlashes(
        kelst::ToGregorianDate(era + QString::number(static_cast<int>(year)) + QStringLiteral("年1月1日")));
    if (western.size() != 10) return;  // no date can be formed: the fields stay
    // Takes the first four characters as the year and steps back one: a title of 令和2 gives
    // 2020/01/01 and then 2019/01/01. That day is 平成31, because 令和 began in May 2019, so lowering
    // the era year alone would give the wrong era.
    const QString before = QStringLiteral("%1/01/01").arg(western.left(4).toInt() - 1, 4, 10, QLatin1Char('0'));
    const QString name = DAV_EVI::FormatWarekiDate(before, QStringLiteral("ggg"));
    // The code is looked up from the name just formed and both are set together, so that number
    // and name agree.
    era_->SetPair(DAV_EVI::LookupCodeByName(name), name);
    ImNumber1[1]->SetValue(vb::Val(DAV_EVI::FormatWarekiDate(before, QStringLiteral("ee"))));
}

// Finds the representative appraiser of a subcommittee among the first 50 rows of the title file's
// second table. Number and name must both match; a missing file or no match gives an empty text.
QString MemoPrintDialog::daihyou_get(double bun_no, const QString& bun_name)
{
    const QString path = titleFile();
    if (!ZkGlobal::FileExists(path)) return QString();
    QString out;
    DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        auto rs = db.OpenRecordset(QStringLiteral("SELECT * FROM %1 WHERE 行番号 >= 1 AND 行番号 <= 50 ORDER BY 行番号")
                                       .arg(schema::kSubTable2),
                                   jet::dbOpenSnapshot);
        for (; !rs->IsEOF(); rs->MoveNext()) {
            // The name must match exactly, not by the database's folding collation.
            if (numberOf(rs->Value(QStringLiteral("分科会№"))) == bun_no &&
                textOf(rs->Value(QStringLiteral("分科会"))) == bun_name) {
                out = textOf(rs->Value(QStringLiteral("代表不動産鑑定士")));
                // Leaves the lambda only, with out already filled through its reference; the first
                // match by 行番号 therefore wins.
                return;
            }
        }
    });
    return out;
}

// ---- era pick list ----

void MemoPrintDialog::mst_name(int index)
{
    // Only field 0, the era code, has a code master. For the year the path is cleared, so the
    // era's file is not carried over.
    codePath_ = index == 0 ? kelst::CodeMasterFilePath(kelst::State().CodeFolder, 1) : QString();
}

std::optional<int> MemoPrintDialog::KL_ListInNo(int Num_No)
{
    if (Num_No == 0) return 0;
    return std::nullopt;
}

void MemoPrintDialog::numberGotFocus(int index)
{
    ImNumber1[index]->Tag = vb::Variant(ImNumber1[index]->Value()).toText();
    List1->hide();
    // Withdrawn before the early returns below: in the year field, or when the code master is
    // missing, there is then no list owner and the page keys do nothing.
    listOwner_ = -1;
    mst_name(index);
    if (index != 0) return;
    kl_mst::FillCodeList(List1, codePath_);
    if (!ZkGlobal::FileExists(codePath_)) return;
    listOwner_ = 0;
    // In twips, 15 to a pixel at 96 dpi, with 3200 as the limit. The name field is fixed at 80
    // pixels, so the width is 80 * 15 + 800 = 2000 and the left offset 3200 - 2000 = 1200.
    const int width = std::min(ImText1[0]->width() * 15 + 800, 3200);
    kl_mst::ShowPickListAt(List1, ImNumber1[0], ImText1[0], app::TwipsRect(3200 - width, 500, width, 6000));
}

void MemoPrintDialog::numberKeyDown(int index, int& keyCode)
{
    // Enter, like any other way of leaving the code, is the era field's look-up; the
    // list's page keys belong to the era code, the only field with a list.
    Q_UNUSED(index);
    if (listOwner_ < 0) return;
    const int count = List1->count();
    if (keyCode == controls::kKeyPageUp || keyCode == controls::kKeyPageDown) {
        // An empty list has no row to move to.
        if (count == 0) return;
        int i = List1->currentRow();
        i = keyCode == controls::kKeyPageUp ? std::min(count - 1, i + 30) : std::max(0, i - 30);
        List1->setCurrentRow(i);
        // Takes the new row over at once, as a click would, which also hides the list; the list
        // keeps its current row, so a further page key goes on from there.
        listClicked();
    }
}

void MemoPrintDialog::listClicked()
{
    List1->hide();
    const int row = List1->currentRow();
    // No row is current in an empty list or before the first choice, and without an owner the list
    // belongs to no field; the era then stays as it is.
    if (row < 0 || listOwner_ != 0) return;
    // List rows count from 0 and the look-up from 1, so the first entry asks for 1. The answer
    // arrives in the shared runtime state, so it has to be read right here, before another look-up
    // overwrites it.
    kl_mst::LookupCodeName(codePath_, row + 1, QStringLiteral("IDX1"));
    era_->SetPair(vb::CDbl(kelst::State().LookupCode), textOf(kelst::State().LookupName));
}

}  // namespace pricelist
