/*
 * Shows one line per municipality of a prefecture and lets the user enter the site that stands for
 * it. Disp runs the steps in a fixed order: load_kl_01 finds the prefecture code, load_code03
 * lists that prefecture's municipalities, LoadOpt2Table adds the stored sites, and a copy of the
 * texts is kept in loadedLines_. On closing, the grid is compared with that copy and SaveOpt2Table
 * is called if they differ.
 */
#include "platform/outside_headers.h"

#include "neighbour/kl_opt2.h"

#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/dialog_kit.h"
#include "common/grid_text.h"
#include "common/master_file_names.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/value_conversion.h"
#include "data/table_names.h"
#include "kit/command_bars.h"
#include "kit/hosted_window.h"
#include "kit/work_windows.h"
#include "neighbour/list_grids.h"
#include "neighbour/side_tables.h"
#include "platform/grid/spread_grid.h"
#include "platform/jet/jet.h"
#include "platform/vb/conversion.h"

#include <QCloseEvent>
#include <QSpinBox>
#include <QVBoxLayout>

using neighbour::CellText;

namespace {

const grid::ColumnDef kColumns[5] = {
    {u"市区№", grid::kTypeNumber, 6, true, 0, -999, 999},     {u"市区町村", grid::kTypeEdit, 14, true, 20, 0, 0},
    {u"宅  地", grid::kTypeEdit, 14, false, 20, 0, 0},        {u"番", grid::kTypeNumber, 6, false, 0, -9999, 9999},
    {u"号", grid::kTypeNumber, 7, false, 0, -999999, 999999},
};

}  // namespace

kl_opt2::kl_opt2(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("kl_opt2"));
    setWindowTitle(QStringLiteral("基準宅地登録"));
    // The window is created with new in Open and deletes itself once closed.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    kelst::AddCommandBars(this, {{u"ﾌｧｲﾙ(&F)", {{u"戻る", u"ID_戻る"}}}}, {{u"戻る", u"ID_戻る"}},
                          [this](const QString& toolId) { HandleToolbarCommand(toolId); }, {.menusInWindow = true});
    // A hidden field that carries the prefecture code from load_kl_01 to load_code03. Its range
    // caps the value: setValue brings anything outside 0 to 99 to the nearer end.
    ImNumber1[0] = new QSpinBox(this);
    ImNumber1[0]->setObjectName(QStringLiteral("ImNumber1_0"));
    ImNumber1[0]->setRange(0, 99);
    ImNumber1[0]->hide();
    vaSpread1 = new grid::SpreadGrid(this);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    grid::SetupColumns(*vaSpread1, kColumns, 5);
    vaSpread1->SetCol(1);
    vaSpread1->SetCol2(2);
    // Row -1 addresses the whole column, so the colour covers columns 1 and 2 in each row,
    // including rows added later by SetMaxRows.
    vaSpread1->SetRow(-1);
    vaSpread1->SetForeColor(0xFF0000);
    vaSpread1->SetMaxRows(30);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(8, 8, 8, 8);
    body->addWidget(vaSpread1, 1, Qt::AlignLeft);
    vaSpread1->setMinimumWidth(app::TwipsToPixels(8200));
    layout->addLayout(body, 1);
    // Enter in column 1 jumps over the municipality name to the site column of the same row. The
    // key arrives by reference, and setting it to 0 keeps the grid from handling it as well.
    connect(vaSpread1, &grid::SpreadGrid::KeyDown, this, [this](int& key, int) {
        if ((key != Qt::Key_Return && key != Qt::Key_Enter) || vaSpread1->ActiveCol() != 1) return;
        key = 0;
        vaSpread1->userMoveTo(3, vaSpread1->ActiveRow());
    });
}

kl_opt2::~kl_opt2() = default;

void kl_opt2::Open()
{
    auto* window = new kl_opt2;
    app::HostWindow(window);
    window->Disp();
}

QString kl_opt2::dataFileFolder() const { return kelst::CurrentDataFileFolder(); }

void kl_opt2::Disp()
{
    load_kl_01();
    load_code03();
    LoadOpt2Table();
    // Taken after the last step that fills the grid; taken earlier, the loaded sites would count
    // as changes of the user.
    loadedLines_ = kelst::GridTexts(*vaSpread1, 1, 5);
    show();
}

// Reads record 1 of the title file. If the file or the record is absent, the field keeps its
// value, which is 0 in a new window.
void kl_opt2::load_kl_01()
{
    const QString path = kelst::TitleFilePath(dataFileFolder());
    if (!ZkGlobal::FileExists(path)) return;
    DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        auto rs = db.OpenRecordset(schema::kMainTable, jet::dbOpenTable);
        rs->SetIndex(QStringLiteral("IDX1"));
        rs->Seek(QStringLiteral("="), {vb::Variant(1.0)});
        if (rs->NoMatch()) return;
        ImNumber1[0]->setValue(
            static_cast<int>(vb::CDbl(DAV_EVI::NullToNumber(rs->Value(QStringLiteral("県コード№"))))));
    });
}

void kl_opt2::load_code03()
{
    const QString path = kelst::CodeMasterFilePath(kelst::State().CodeFolder, 3, ImNumber1[0]->value());
    if (!ZkGlobal::FileExists(path)) return;
    grid::SpreadGrid& g = *vaSpread1;
    DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        auto rs = db.OpenRecordset(schema::kMainTable, jet::dbOpenTable);
        rs->SetIndex(QStringLiteral("IDX1"));
        int n = 0;
        if (rs->RecordCount() > 0) {
            rs->MoveLast();
            // The row number of the last record sizes the grid, not the record count. With rows 1,
            // 2 and 5 there are three records, but n is 5, so row 5 is still reached.
            n = static_cast<int>(vb::CDbl(DAV_EVI::NullToNumber(rs->Value(QStringLiteral("行番号")))));
        }
        g.SetMaxRows(0);
        g.SetMaxRows(n);
        for (int r = 1; r <= n; ++r) {
            rs->Seek(QStringLiteral("="), {vb::Variant(static_cast<double>(r))});
            // A gap in the numbering leaves its grid row blank, while a blank name further down
            // ends the list.
            if (rs->NoMatch()) continue;
            const QString name = vb::CStr(DAV_EVI::NullToEmpty(rs->Value(QStringLiteral("項目1"))));
            if (vb::Trim(name).isEmpty()) break;
            g.SetText(1, r, vb::Variant(vb::CDbl(DAV_EVI::NullToNumber(rs->Value(QStringLiteral("コード"))))));
            g.SetText(2, r, vb::Variant(name));
        }
    });
    // Drops the rows left without data at the end, for example those after the break on a blank
    // name.
    g.SetMaxRows(g.DataRowCnt());
    g.SetCol(5);
    g.SetRow(1);
    g.Action(grid::kActionActiveCell);
}

void kl_opt2::LoadOpt2Table()
{
    grid::SpreadGrid& g = *vaSpread1;
    std::vector<neighbour::BaseSite> keys;
    // One key per grid row, blank rows included: the result is read by position, entry r - 1
    // belonging to row r.
    for (int r = 1; r <= g.MaxRows(); ++r) keys.push_back({vb::Val(CellText(g, 1, r)), CellText(g, 2, r)});
    const auto found = neighbour::ReadBaseSites(dataFileFolder(), kelst::State().CurrentDataFileNumber, keys);
    for (int r = 1; r <= g.MaxRows(); ++r) {
        const auto& s = found[static_cast<std::size_t>(r - 1)];
        if (!s) continue;
        g.SetText(3, r, vb::Variant(s->site));
        // A stored 0 stands for no number, so the cell stays blank.
        if (s->site1 != 0) g.SetText(4, r, vb::Variant(s->site1));
        if (s->site2 != 0) g.SetText(5, r, vb::Variant(s->site2));
    }
}

// Hands over each row of the grid, changed or not, with or without a site. The result is false
// when the lines could not be written, which closeEvent passes on to SaveOnLeaving.
bool kl_opt2::SaveOpt2Table()
{
    grid::SpreadGrid& g = *vaSpread1;
    std::vector<neighbour::BaseSite> sites;
    for (int r = 1; r <= g.MaxRows(); ++r)
        sites.push_back({vb::Val(CellText(g, 1, r)), CellText(g, 2, r), CellText(g, 3, r),
                         neighbour::CellNumber(vb::Variant(CellText(g, 4, r))),
                         neighbour::CellNumber(vb::Variant(CellText(g, 5, r)))});
    return neighbour::WriteBaseSites(dataFileFolder(), kelst::State().CurrentDataFileNumber, sites);
}

void kl_opt2::HandleToolbarCommand(const QString& id)
{
    // Goes through closeEvent, so leaving by the command stores changes just as closing the window
    // does.
    if (id == u"ID_戻る") close();
}

void kl_opt2::closeEvent(QCloseEvent* event)
{
    // A close keeps the lines the user changed; a file that cannot take them asks before
    // they are lost. Lines left as they were loaded are not stored again.
    app::CloseHostedWindowIf(
        event, closed_,
        [this] {
            // The columns compared must be the same 1 to 5 as in Disp, or an untouched grid would
            // look changed.
            return kelst::GridTexts(*vaSpread1, 1, 5) == loadedLines_ ||
                   app::SaveOnLeaving(windowTitle(), [this] { return SaveOpt2Table(); });
        },
        [] {});
}
