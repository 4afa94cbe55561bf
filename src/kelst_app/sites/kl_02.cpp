// The site record window (標準宅地調書), one class in four files:
//   kl_02.cpp           opening and closing, typed access to the fields, the list pane,
//                       the map and the depth check
//   kl_02_pages.cpp     building the window: command bars, list pane, key panel and the
//                       three pages with the depth table; choosing a page
//   kl_02_fields.cpp    masters and field entry: keys, focus, the pick list, command states
//   kl_02_commands.cpp  the commands of the menus, the toolbar and the buttons

#include "platform/outside_headers.h"

#include "sites/kl_02.h"

#include "masters/code_field.h"
#include "masters/code_pair.h"

#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/form_utilities.h"
#include "common/grid_helpers.h"
#include "common/lookup_helpers.h"
#include "common/paths.h"
#include "common/settings_files.h"
#include "common/site_match_key.h"
#include "common/stored_name.h"
#include "common/value_conversion.h"
#include "common/window_positions.h"
#include "grid/ClaSpread.h"
#include "kit/hosted_window.h"
#include "kit/work_windows.h"
#include "masters/code_lists.h"
#include "masters/frmListBox.h"
#include "masters/kl_bun.h"
#include "masters/kl_mst.h"
#include "platform/controls/number_field.h"
#include "platform/controls/text_field.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "records/sheet_request.h"
#include "sites/coded_fields.h"
#include "sites/depth_correction.h"
#include "sites/enter_order.h"
#include "sites/site_list.h"
#include "sites/site_record.h"
#include "sites/site_record_io.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QSet>
#include <QSplitter>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The loaded map window, on its own or inside the main frame; nullptr when none.
QWidget* mapWindow()
{
    const QString name = QStringLiteral("FrmMapDisp");
    // An answer of -1 means loaded. The search then goes through all widgets, because a map window
    // placed inside the main frame is no longer a top-level one.
    if (DAV_EVI::IsFormLoaded(name) != -1) return nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == name) return w;
    return nullptr;
}

// Returns a reference to the static pointer, so the constructor, the destructor and closeEvent can
// set and clear the same registration that Loaded() reads.
kl_02*& loadedWindow()
{
    static kl_02* window = nullptr;
    return window;
}

// The list's grid layout is restored in Disp and saved on closing under this section and prefix.
// The widths of the splitter panes share the section, so changing either name drops the layouts
// users have stored.
constexpr kelst::StoredName kSettingsSection = u"Hyoka";
constexpr kelst::StoredName kGridPrefix = u"ssHyotaku";

// Long-text sizes of the two record-sheet layouts, width × height in twips.
struct SheetSize {
    // Index into ImText1. The h21 pair applies to layout 1, the h24 pair to layout 2.
    int text;
    int h21Width, h21Height, h24Width, h24Height;
};
const SheetSize kSheetSizes[] = {
    {9, 3735, 855, 8115, 465},  {17, 3720, 675, 5670, 465}, {24, 3765, 675, 5670, 465}, {34, 3765, 675, 5670, 465},
    {39, 4815, 675, 5670, 675}, {45, 4815, 675, 8130, 465}, {52, 4815, 675, 8130, 465},
};

}  // namespace

// Builds the controls and leaves the entry without a municipality; the remembered settings come in
// later, through Disp. The panes come before the code fields and the list wrapper, since both work
// on controls that the panes create.
kl_02::kl_02(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("kl_02"));
    setWindowTitle(QStringLiteral("標準宅地調書"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The newest window takes over the registration. An older one still being destroyed leaves it
    // alone, because the destructor and closeEvent clear it only while it points to themselves.
    loadedWindow() = this;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    BuildToolbars();

    Spt = new QSplitter(Qt::Horizontal, this);
    Spt->setObjectName(QStringLiteral("Spt"));
    Spt->setChildrenCollapsible(true);
    layout->addWidget(Spt, 1);
    BuildListPane();
    BuildRecordPane();
    BuildCodeFields();
    Spt->setStretchFactor(0, 0);
    Spt->setStretchFactor(1, 1);
    connect(Spt, &QSplitter::splitterMoved, this, [this] { ArrangePanes(); });

    // Loading: the list's wrapper, no field current, an empty list with its pane closed.
    listGrid_ = std::make_unique<ClaSpread>();
    // The wrapper works on spd, so this has to follow the building of the panes. closeEvent ends
    // it again before the window goes.
    listGrid_->StartObject(spd);
    pickList_ = new frmListBox(this);
    connect(pickList_, &frmListBox::ListEnter, this, [this](const QString& line) { ListBox_ListEnter(line); });
    move(0, 0);
    CurrentFieldIndex = -1;
    EmptyList();
    UpdateCommandStates();
}

// Runs after closeEvent in the normal case, where the registration is already cleared, but also
// covers a window deleted without being closed. The pick list is held by a QPointer, so if it was
// destroyed earlier the pointer is null and the delete does nothing.
kl_02::~kl_02()
{
    if (loadedWindow() == this) loadedWindow() = nullptr;
    // The pick list lies over the top-level window, which may outlive this one.
    delete pickList_.data();
    // Controls destroyed after this point lose their focus and raise events that
    // must not reach the half-destroyed window.
    for (QObject* child : findChildren<QObject*>()) child->disconnect(this);
}

kl_02* kl_02::Loaded() { return loadedWindow(); }

void kl_02::Open()
{
    auto* window = new kl_02;
    app::HostWindow(window);
    window->Disp();
}

bool kl_02::WindowAvailable(const QString& name) { return app::IsWorkWindowAvailable(name); }

// ---- opening and closing ----

QString kl_02::DataFileSettings() const { return kelst::SettingsFilePath(kelst::CurrentDataFileFolder()); }

// Brings a new window to its starting state: entry cleared, layouts restored, first page chosen,
// remembered municipality shown, and only then made visible. The master is asked about the
// municipality at the end, once the pair stands in its fields.
void kl_02::Disp()
{
    ZpfInit();
    kelst::ClearSiteEntryForm(0);
    kelst::State().SiteAutoSaveSuppressed = 0;
    LastPageIndex = 2;
    DAV_EVI::RestoreGridLayout(spd, kSettingsSection, kGridPrefix);
    ArrangePanes();
    SelectPage(0);
    // This file belongs to the current data file folder, so the municipality and the list setting
    // are remembered per folder. The grid layout and pane widths are stored without this path.
    const QString settings = DataFileSettings();
    double last = 0;
    // A remembered number that cannot be converted leaves last at 0, which the rest of the window
    // treats as no municipality.
    try {
        last = vb::Val(ZkGlobal::ReadIniString(QStringLiteral("SikuNo"), QStringLiteral("Path"), settings));
    } catch (const vb::Error&) {
    }
    ShowCode(0, last, ZkGlobal::ReadIniString(QStringLiteral("SikuMei"), QStringLiteral("Path"), settings));
    try {
        DispList = static_cast<int>(
            vb::Val(ZkGlobal::ReadIniString(QStringLiteral("kl_02"), QStringLiteral("DispList"), settings)));
    } catch (const vb::Error&) {
        // 0 means the list pane opens as soon as the list has rows; see UpdateListPane.
        DispList = 0;
    }
    CurrentFieldIndex = -1;
    UpdateCommandStates();
    ApplySheetLayout();
    // The check takes its depth by non-const reference, so the field's value passes through a
    // local variable.
    double depth = ImNumber1[50]->Value();
    ZpfOkuyukiCheck(depth);
    show();
    // Repeated after show() because the height of the scroll area's viewport, on which the filler
    // depends, may change when the window is laid out on screen.
    ArrangePanes();
    // The municipality remembered from the last time gets the master's name; one the
    // master no longer holds stands as remembered (its sites load by their stored keys).
    kl_mst::CodeField* municipality = codeFields_[0];
    municipality->SetCheckedPair(municipality->Value(), ImText1[0]->Text());
    // The cursor starts in the number when there is none yet, or when the check just made left it
    // as a code the master does not hold. Otherwise it starts in the name.
    const bool atCode = ImNumber1[0]->Value() == 0 || municipality->Holding();
    ZkGlobal::FocusFormControl(this, atCode ? static_cast<QWidget*>(ImNumber1[0]) : ImText1[0]);
}

void kl_02::closeEvent(QCloseEvent* event)
{
    // A refused save keeps the window with the record and its edits on screen.
    app::CloseHostedWindowIf(
        event, closed_, [] { return kelst::SaveSiteRecordBeforeLeaving(0); },
        [this] {
            // The clean-up reads the fields, the splitter and the grid, so it has to run while the
            // controls still exist. The grid layout is saved before the list wrapper is ended.
            const QString settings = DataFileSettings();
            // A municipality typed that the master does not hold is not remembered: the
            // next opening starts from the last one remembered.
            if (!codeFields_[0]->Holding()) {
                ZkGlobal::WriteIniString(QStringLiteral("SikuNo"), QStringLiteral("Path"), settings,
                                         ImNumber1[0]->DisplayText());
                ZkGlobal::WriteIniString(QStringLiteral("SikuMei"), QStringLiteral("Path"), settings,
                                         ImText1[0]->Text());
            }
            ZkGlobal::WriteIniString(QStringLiteral("kl_02"), QStringLiteral("DispList"), settings,
                                     QString::number(DispList));
            MduWnd::SavePaneWidths(this, Spt, 2, 0, kSettingsSection);
            DAV_EVI::SaveGridLayout(spd, kSettingsSection, kGridPrefix);
            HidePickList();
            if (QWidget* map = mapWindow()) map->close();
            if (listGrid_) listGrid_->EndObject();
            listGrid_.reset();
            // Cleared here and not left to the destructor: deletion on close comes later, and
            // until then Loaded() would hand out a window that has already given up its list
            // wrapper.
            if (loadedWindow() == this) loadedWindow() = nullptr;
        });
}

void kl_02::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FitSplitter();
}

void kl_02::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    ArrangePanes();
}

void kl_02::FitSplitter() { ArrangePanes(); }

void kl_02::ArrangePanes()
{
    // Both pointers are null until the record pane is built, and a resize or splitter event can
    // arrive before that.
    if (!SSScroll1 || !scrollFiller_) return;
    // The pages stand one above the other; room below the last one lets any page
    // be scrolled to the top of the area.
    scrollContent_->layout()->activate();
    // With a viewport 600 pixels high and a last page of 400, the filler gets 200. With a viewport
    // of 300 the difference is negative and the filler shrinks to 0.
    const int last = SSPanelTab[kPages - 1]->sizeHint().height();
    const int room = std::max(0, SSScroll1->viewport()->height() - last);
    // Setting the height only when it differs avoids a needless new layout pass, as this method
    // runs on each resize and splitter move.
    if (scrollFiller_->height() != room) scrollFiller_->setFixedHeight(room);
}

// ---- typed access ----

kelst::SiteKey kl_02::KeyFields() const
{
    // The key is spread over two arrays: numbers 0, 2 and 3 and texts 0 and 1. ImNumber1(1) is not
    // part of it.
    kelst::SiteKey key;
    key.MunicipalityNo = ImNumber1[0]->Value();
    key.Municipality = ImText1[0]->Text();
    key.SiteNumber = ImText1[1]->Text();
    key.SiteNumber1 = ImNumber1[2]->Value();
    key.SiteNumber2 = ImNumber1[3]->Value();
    return key;
}

void kl_02::SetHandOverFilter(const sites::SiteFilter& filter) { sites::WriteHandOverFilter(vaSpread2, filter); }

void kl_02::SetKeyFields(const kelst::SiteKey& key)
{
    // The municipality goes in through ShowCode as a number with its name, so its code field takes
    // the pair as given. The other three parts have no such partner and are set directly.
    ShowCode(0, key.MunicipalityNo, key.Municipality);
    ImText1[1]->SetText(key.SiteNumber);
    ImNumber1[2]->SetValue(key.SiteNumber1);
    ImNumber1[3]->SetValue(key.SiteNumber2);
}

void kl_02::ClearEntry(bool keepKey)
{
    // Numbers 0 to 3 and texts 0 and 1 are touched only in this branch; the loops below start
    // behind them. ShowCode follows the plain zeroing so that the municipality's code field and
    // name are emptied together.
    if (!keepKey) {
        for (int i = 0; i <= 3; ++i) ImNumber1[i]->SetValue(0);
        ShowCode(0, 0, QString());
        ImText1[1]->SetText(QString());
    }
    // Code fields are tested first because their name has to be emptied along with the number. The
    // second test skips slots that have no control.
    for (int i = 4; i <= 88; ++i)
        if (codeFields_[i]) ShowCode(i, 0, QString());
        else if (ImNumber1[i]) ImNumber1[i]->SetValue(0);
    for (int j = 2; j < sites::kTextSlots; ++j) ImText1[j]->SetText(QString());
    for (QCheckBox* box : Chk) box->setChecked(false);
    SelectSheetLayout(2);
    SSCheck_T01_3->setCheckState(Qt::Unchecked);
}

// Number and name are filled independently. If the number is 0 but a name is already typed, the
// number given is taken and the typed name stays.
void kl_02::FillEmptyMunicipality(double number, const QString& name)
{
    kl_mst::CodeField* municipality = codeFields_[0];
    const double code = ImNumber1[0]->Value() == 0 ? number : ImNumber1[0]->Value();
    const QString shown = ImText1[0]->Text().isEmpty() ? name : ImText1[0]->Text();
    // When neither part changes, the code field is left alone, so a pair it has already taken
    // keeps its state.
    if (code == ImNumber1[0]->Value() && shown == ImText1[0]->Text()) return;
    // Offered as remembered; whatever reads or writes for it asks the master first.
    municipality->SetPair(code, shown);
}

void kl_02::ShowRecordFile(const QString& path)
{
    setWindowTitle(QStringLiteral("標準宅地調書") + QStringLiteral(" [") + path + QStringLiteral("]"));
}

double kl_02::MunicipalityNumber() const { return ImNumber1[0]->Value(); }
QString kl_02::MunicipalityName() const { return ImText1[0]->Text(); }
double kl_02::Latitude() const { return ImNumber1[87]->Value(); }
double kl_02::Longitude() const { return ImNumber1[88]->Value(); }
// The box has three states; the partly checked one counts as not confirmed here, while
// RecordValues keeps it apart as 2.
bool kl_02::PositionConfirmed() const { return SSCheck_T01_3->checkState() == Qt::Checked; }

void kl_02::SetPosition(double latitude, double longitude, bool confirmed)
{
    ImNumber1[87]->SetValue(latitude);
    ImNumber1[88]->SetValue(longitude);
    SSCheck_T01_3->setCheckState(confirmed ? Qt::Checked : Qt::Unchecked);
}

// An index outside the text slots gives an empty text, and SetFieldText ignores it, so callers
// from other windows need no range check of their own.
QString kl_02::FieldText(int index) const
{
    return index >= 0 && index < sites::kTextSlots ? ImText1[index]->Text() : QString();
}

void kl_02::SetFieldText(int index, const QString& text)
{
    if (index >= 0 && index < sites::kTextSlots) ImText1[index]->SetText(text);
}

int kl_02::Youshiki() const
{
    if (Opt[1]->isChecked()) return records::kLayoutH23;
    if (Opt[0]->isChecked()) return records::kLayoutH21;
    return 0;
}

// Layouts 1 and 2 map to Opt[0] and Opt[1]; any other number leaves the choice as it is. The sizes
// are applied explicitly because setChecked raises no clicked signal, and no toggled signal either
// when the button is already checked.
void kl_02::SelectSheetLayout(int layout)
{
    if (layout != 1 && layout != 2) return;
    Opt[layout - 1]->setChecked(true);
    ApplySheetLayout();
}

void kl_02::ApplySheetLayout()
{
    const int layout = Youshiki();
    if (layout == 0) return;
    for (const SheetSize& s : kSheetSizes) {
        const int w = layout == 1 ? s.h21Width : s.h24Width;
        const int h = layout == 1 ? s.h21Height : s.h24Height;
        // For text 9 in layout 1 at 96 dpi, 3735 × 855 twips divided by 15 gives 249 × 57 pixels.
        // In layout 2 the same field becomes 541 × 31.
        ImText1[s.text]->setFixedSize(static_cast<int>(std::lround(w / TwipsPerPixel())),
                                      static_cast<int>(std::lround(h / TwipsPerPixel())));
    }
    // The new text heights change the heights of the pages, so the filler below the last page has
    // to be worked out again.
    ArrangePanes();
}

sites::SiteRecordValues kl_02::RecordValues() const
{
    sites::SiteRecordValues values;
    // Number slots without a control keep the default of the values structure. Text and check
    // slots are read without a test, so each of those must have its control.
    for (int i = 0; i < sites::kNumberSlots; ++i)
        if (ImNumber1[i]) values.numbers[i] = ImNumber1[i]->Value();
    for (int j = 0; j < sites::kTextSlots; ++j) values.texts[j] = ImText1[j]->Text();
    for (int k = 0; k < sites::kCheckSlots; ++k) values.checks[k] = Chk[k]->isChecked() ? 1 : 0;
    // Stored as 0, 1 or 2 for unchecked, checked and partly checked. ShowRecordValues turns the
    // numbers back the same way, so a record that is loaded and saved keeps the third state.
    switch (SSCheck_T01_3->checkState()) {
    case Qt::Checked: values.confirmed = 1; break;
    case Qt::PartiallyChecked: values.confirmed = 2; break;
    default: values.confirmed = 0; break;
    }
    return values;
}

void kl_02::ShowRecordValues(const sites::SiteRecordValues& values)
{
    // The map decides the order, which matters because change events run with each value set.
    // NameFieldOf is dereferenced unchecked, so a slot given a code field must also have a name
    // field.
    for (const sites::FieldEntry& e : sites::FieldMap()) {
        switch (e.control) {
        case sites::Control::Number:
            // A code comes with the name stored beside it, as the record holds the pair.
            if (codeFields_[e.index])
                ShowCode(e.index, values.numbers[e.index], values.texts[*sites::NameFieldOf(e.index)]);
            else ImNumber1[e.index]->SetValue(values.numbers[e.index]);
            break;
        case sites::Control::Text: ImText1[e.index]->SetText(values.texts[e.index]); break;
        // A tick appears for exactly 1; any other stored value shows as unticked.
        case sites::Control::Check: Chk[e.index]->setChecked(values.checks[e.index] == 1); break;
        case sites::Control::Confirmed:
            SSCheck_T01_3->setCheckState(values.confirmed == 1   ? Qt::Checked
                                         : values.confirmed == 2 ? Qt::PartiallyChecked
                                                                 : Qt::Unchecked);
            break;
        }
    }
}

// ---- list panel ----

void kl_02::ZpfInit()
{
    // The constructor has normally made the wrapper already. This makes a new one if it has been
    // released since.
    if (!listGrid_) {
        listGrid_ = std::make_unique<ClaSpread>();
        listGrid_->StartObject(spd);
    }
    spd->SetEditEnterAction(grid::kEnterRight);
    imTxtSearch->SetText(QString());
    imTxtSearch->hide();
    ImKanri0->hide();
    vaSpread2->hide();
}

// With listInUse_ false, RefreshListRows and MunicipalityTaken do nothing until ZpfSearchReDisp
// fills the list again.
void kl_02::EmptyList()
{
    listInUse_ = false;
    spd->SetMaxRows(0);
    UpdateListPane();
}

// An inch has 1440 twips, so 96 dpi gives 15 twips per pixel and 144 dpi gives 10. The lower bound
// of 1 keeps the divisor from being 0.
double kl_02::TwipsPerPixel() const { return 1440.0 / std::max(1, logicalDpiX()); }

int kl_02::ListPaneWidthTwips() const
{
    const QList<int> sizes = Spt->sizes();
    return sizes.isEmpty() ? 0 : static_cast<int>(std::lround(sizes[0] * TwipsPerPixel()));
}

void kl_02::SetPaneWidthPixels(int px)
{
    QList<int> sizes = Spt->sizes();
    if (sizes.size() < 2) return;
    int total = sizes[0] + sizes[1];
    // Before the splitter has been laid out its sizes can add up to 0, so its own width stands in
    // for the total.
    if (total <= 0) total = Spt->width();
    // The two panes share a fixed total. Of 1000 pixels, a request for 1200 gives 1000 and 0, and
    // a negative request gives 0 and 1000.
    px = std::clamp(px, 0, std::max(0, total));
    Spt->setSizes({px, total - px});
}

void kl_02::UpdateListPane()
{
    QAction* show = Tool(QStringLiteral("ID_一覧表示"));
    QAction* hide = Tool(QStringLiteral("ID_一覧非表示"));
    QSplitterHandle* handle = Spt->handle(1);
    if (spd->MaxRows() > 0) {
        // A pane that is already shown keeps its width and its commands, so refilling the list
        // does not undo what the user has set. isVisibleTo works before the window itself is on
        // screen.
        if (PanLeft->isVisibleTo(this)) return;
        if (handle) handle->setEnabled(true);
        // Just one of the two commands is offered: the one for hiding while DispList is 0, the one
        // for showing otherwise.
        show->setVisible(DispList != 0);
        hide->setVisible(DispList == 0);
        // Shown before its width is set, since a splitter gives a hidden pane no room. Closing
        // below goes the other way round: width first, then hidden.
        PanLeft->show();
        SetListPaneOpen(DispList == 0);
        return;
    }
    show->setVisible(false);
    hide->setVisible(false);
    SetListPaneOpen(false);
    PanLeft->hide();
    if (handle) handle->setEnabled(false);
}

void kl_02::SetListPaneOpen(bool open)
{
    if (open) {
        MduWnd::RestorePaneWidths(this, Spt, 2, 0, kSettingsSection);
        // A restored width of 40 twips or less counts as closed, so the pane would seem not to
        // open. It then gets 4000 twips, which is 267 pixels at 96 dpi.
        if (ListPaneWidthTwips() > 40) return;
        SetPaneWidthPixels(static_cast<int>(std::lround(4000 / TwipsPerPixel())));
        return;
    }
    if (ListPaneWidthTwips() <= 50 && !PanLeft->isVisibleTo(this)) return;
    SetPaneWidthPixels(0);
}

// Fills the list for the municipality shown, then looks for the site in the key fields among the
// new rows. With bSave of -1 the record is saved first, and a refused save leaves everything as it
// was.
void kl_02::ZpfSearchReDisp(int bSave, const QString&)
{
    if (bSave == -1 && !kelst::SaveSiteRecordBeforeLeaving(0)) return;
    // Each way out below has to switch drawing on again, or the grid would stay frozen.
    spd->SetReDraw(false);
    if (ImNumber1[0]->Value() == 0) {
        spd->SetReDraw(true);
        return;
    }
    sites::SiteFilter filter = sites::ReadHandOverFilter(vaSpread2);
    // A filter handed over from the list of another municipality (site numbers,
    // names, codes of that list) means nothing here: the municipality shown now
    // lists all its sites.
    if (filter.number[0] != ImNumber1[0]->Value()) filter = sites::SiteFilter::OfMunicipality(ImNumber1[0]->Value());
    if (sites::FillSiteList(spd, ImNumber1[0]->Value(), filter)) {
        listInUse_ = true;
        listMunicipality_ = ImNumber1[0]->Value();
    }
    const kelst::SiteKey shown = KeyFields();
    // A cell whose text cannot be converted counts as 0, so it can still match a key whose number
    // is 0.
    auto number = [this](int col, int r) {
        try {
            return vb::Val(listGrid_->CellValue(col, r).toText());
        } catch (const vb::Error&) {
            return 0.0;
        }
    };
    int found = 0;
    for (int r = 1; r <= spd->MaxRows() && found == 0; ++r) {
        if (number(sites::kListMunicipalityNo, r) == shown.MunicipalityNo &&
            listGrid_->CellValue(sites::kListMunicipality, r).toText() == shown.Municipality &&
            listGrid_->CellValue(sites::kListSiteNumber, r).toText() == shown.SiteNumber &&
            number(sites::kListSiteNumber1, r) == shown.SiteNumber1 &&
            number(sites::kListSiteNumber2, r) == shown.SiteNumber2)
            found = r;
    }
    // The site shown is loaded again from its row. If the list lacks it, the first row is loaded
    // when bSave is -1; otherwise row 0 is passed, which loads nothing and just moves the active
    // row.
    if (found != 0) LoadListRow(found);
    else LoadListRow(bSave == -1 && spd->MaxRows() > 0 ? 1 : 0);
    spd->SetReDraw(true);
    // The pane follows the list: opened for rows, closed for none.
    UpdateListPane();
}

void kl_02::LoadListRow(int row)
{
    if (row >= 1 && row <= spd->MaxRows()) {
        // Copied before saving and loading, because afterwards CurrentSiteKey stands for the newly
        // loaded site and the one left could no longer be told apart.
        const kelst::SiteKey left = kelst::State().CurrentSiteKey;
        if (!kelst::SaveSiteRecordBeforeLeaving(0)) return;
        auto cellNumber = [this, row](int col) {
            try {
                return vb::Val(listGrid_->CellValue(col, row).toText());
            } catch (const vb::Error&) {
                return 0.0;
            }
        };
        kelst::SiteKey key;
        key.MunicipalityNo = cellNumber(sites::kListMunicipalityNo);
        key.Municipality = listGrid_->CellValue(sites::kListMunicipality, row).toText();
        key.SiteNumber = listGrid_->CellValue(sites::kListSiteNumber, row).toText();
        key.SiteNumber1 = cellNumber(sites::kListSiteNumber1);
        key.SiteNumber2 = cellNumber(sites::kListSiteNumber2);
        SetKeyFields(key);
        kelst::State().SiteAutoSaveSuppressed = 1;
        kelst::LoadSiteRecord();
        RefreshMapWindow();
        // The site left was saved: its row shows what was saved, and the site loaded
        // keeps its row even where the saved values moved it in the order.
        const bool leftOther =
            left.HasSiteNumber() && kelst::MatchKey(left) != kelst::MatchKey(kelst::State().CurrentSiteKey);
        // Refilling is needed only when a site with a number was left for a different one. Loading
        // the same site again, or coming from an empty entry, skips it.
        const int at = leftOther ? RefreshListRows() : 0;
        // After a refill the loaded site may stand in another row, so the row found wins over the
        // one asked for. With 0, meaning no refill or not found, the row asked for is used.
        listGrid_->MoveActiveCell(2, at > 0 ? at : row);
        return;
    }
    listGrid_->MoveActiveRow(row);
}

int kl_02::RefreshListRows()
{
    if (!listInUse_) return 0;
    const double municipality = ImNumber1[0]->Value();
    if (municipality == 0) return 0;
    // Ticks are remembered by site key and not by row number, since the refill below replaces the
    // rows and may order them differently.
    QSet<QByteArray> marked;
    for (int r = 1; r <= spd->MaxRows(); ++r)
        if (listGrid_->CellValue(sites::kListMark, r).toText() == QStringLiteral("1"))
            marked.insert(kelst::MatchKey(sites::SiteListRowKey(spd, r)));
    spd->SetReDraw(false);
    if (!ZkGlobal::FileExists(sites::SiteRecordPath(municipality))) {
        // A municipality without a site yet lists none; the list stays in use and
        // fills with the first site saved.
        spd->SetMaxRows(0);
    } else {
        sites::SiteFilter filter = sites::ReadHandOverFilter(vaSpread2);
        if (filter.number[0] != municipality) filter = sites::SiteFilter::OfMunicipality(municipality);
        sites::FillSiteList(spd, municipality, filter);
    }
    listMunicipality_ = municipality;
    const QByteArray shown = kelst::MatchKey(kelst::State().CurrentSiteKey);
    int at = 0;
    for (int r = 1; r <= spd->MaxRows(); ++r) {
        const QByteArray key = kelst::MatchKey(sites::SiteListRowKey(spd, r));
        if (marked.contains(key)) spd->SetText(sites::kListMark, r, vb::Variant(QStringLiteral("1")));
        // The first row with the key of the current site wins; at stays 0 when the list does not
        // hold it, and the active cell is then left alone.
        if (at == 0 && key == shown) at = r;
    }
    if (at > 0) listGrid_->MoveActiveCell(2, at);
    spd->SetReDraw(true);
    UpdateListPane();
    return at;
}

// Acts only for a list in use and a number that is neither 0 nor the municipality already listed,
// so clearing the key or entering the same number again leaves the rows as they are.
void kl_02::MunicipalityTaken()
{
    if (listInUse_ && ImNumber1[0]->Value() != 0 && ImNumber1[0]->Value() != listMunicipality_) RefreshListRows();
}

void kl_02::StepListRow(int direction)
{
    const int rows = spd->MaxRows();
    if (rows <= 0) return;
    int r = spd->ActiveRow();
    // 1 steps up and any other value steps down. In a list of five rows, stepping down from row 5
    // or up from row 1 brings a message and loads nothing.
    if (direction == 1) {
        if (r <= 1) {
            ui::MsgBox(QStringLiteral("最初のデータです。"), ui::vbInformation | ui::vbOKOnly);
            return;
        }
        --r;
    } else {
        if (r >= rows) {
            ui::MsgBox(QStringLiteral("最後のデータです。"), ui::vbInformation | ui::vbOKOnly);
            return;
        }
        ++r;
    }
    LoadListRow(r);
}

void kl_02::PanSearchDisp_Click(int index)
{
    HidePickList();
    switch (index) {
    case 1: SetListPaneOpen(false); break;
    case 2: ZpfSearchReDisp(-1, QString()); break;
    case 3:
        // Releasing the list also ends its use, so later saves and a change of municipality no
        // longer fill it until the next search.
        listInUse_ = false;
        spd->SetMaxRows(0);
        UpdateListPane();
        break;
    default: break;
    }
}

// ---- map ----

void kl_02::RefreshMapWindow()
{
    // Called by name because the map window is known here just as a QWidget. RefreshData must
    // therefore stay a slot or invokable method of that window; renaming it compiles but stops the
    // refresh.
    if (QWidget* map = mapWindow()) QMetaObject::invokeMethod(map, "RefreshData");
}

// 0 stands for a position not set, so it is handed over as an empty text and not as a coordinate.
// Latitude and longitude are judged separately.
QString kl_02::ValosLatitudeText() const { return Latitude() == 0 ? QString() : ImNumber1[87]->DisplayText(); }
QString kl_02::ValosLongitudeText() const { return Longitude() == 0 ? QString() : ImNumber1[88]->DisplayText(); }

void kl_02::OpenValosMap()
{
    // Login name and password empty: the service asks for its login itself.
    app::OpenWorkWindow(QStringLiteral("MduZkValos"), QString(), QString(), ValosLatitudeText(), ValosLongitudeText(),
                        QString());
}

void kl_02::ClearPosition()
{
    // With both coordinates at 0 there is nothing to clear and no question is asked. Confirming
    // resets the tick for the confirmed position as well.
    if (Latitude() == 0 && Longitude() == 0) return;
    if (ui::MsgBox(QStringLiteral("位置情報をクリアします。\r\nよろしいですか？"), ui::vbQuestion | ui::vbOKCancel) !=
        ui::vbOK)
        return;
    SetPosition(0, 0, false);
}

// ---- depth check ----

void kl_02::ZpfOkuyukiCheck_Cla_BackColor()
{
    // Puts the resting colours back over the whole table and so removes the mark of the previous
    // check. The row highlight goes too, as the mode returns to normal.
    fpSpread1->SetOperationMode(grid::kModeNormal);
    fpSpread1->SetBlockMode(true);
    for (int c = sites::depth::kFirstClassCol; c <= sites::depth::kLastClassCol; ++c) {
        int r = 1;
        // Neighbouring rows of one colour are painted as a single block. If rows 4 to 6 of a
        // column differ from the rest, it takes three blocks: 1 to 3, 4 to 6 and 7 to 29.
        while (r <= sites::depth::kRows) {
            const std::uint32_t color = sites::depth::RestingColor(c, r);
            int end = r;
            while (end + 1 <= sites::depth::kRows && sites::depth::RestingColor(c, end + 1) == color) ++end;
            fpSpread1->SetCol(c);
            fpSpread1->SetCol2(c);
            fpSpread1->SetRow(r);
            fpSpread1->SetRow2(end);
            fpSpread1->SetBackColor(color);
            r = end + 1;
        }
    }
    // Block mode has to end here, as ZpfOkuyukiCheck goes on to colour a single cell and must not
    // paint the last range.
    fpSpread1->SetBlockMode(false);
}

void kl_02::ZpfOkuyukiCheck(double& dData)
{
    // The label follows the tax-use class even when the table is hidden. The trimming matters
    // because the class is compared exactly when its column is looked up.
    const QString taxUseClass = vb::Trim(ImText1[60]->Text());
    KazeiYouto->setText(QStringLiteral("課税用途：") + taxUseClass);
    // Asked relative to this window, so the check also works from Disp, which runs it before the
    // window is shown.
    if (!fpSpread1->isVisibleTo(this)) return;
    ZpfOkuyukiCheck_Cla_BackColor();
    fpSpread1->SetCol(0);
    fpSpread1->SetRow(0);
    // Hidden before the new result is known, so a warning from an earlier depth does not stay when
    // this check marks nothing and returns early.
    OkuyukiPanel->hide();
    fpSpread1->SetOperationMode(grid::kModeNormal);
    const sites::depth::Mark mark = sites::depth::Check(taxUseClass, dData);
    if (mark.rowHighlight) fpSpread1->SetOperationMode(grid::kModeRowHighlight);
    if (!mark.marked()) return;
    // Column or row may be 0, which puts the mark on a header cell when just one of class and
    // depth was found. The cell must be set first, since both the activation and the colour apply
    // to it.
    fpSpread1->SetCol(mark.col);
    fpSpread1->SetRow(mark.row);
    fpSpread1->Action(grid::kActionActiveCell);
    fpSpread1->SetBackColor(sites::depth::kMarkColor);
    OkuyukiPanel->setVisible(mark.showPanel);
}
