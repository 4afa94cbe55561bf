// The map window (OpenStreetMap地図表示), one class in three files:
//   FrmMapDisp.cpp           opening, the panes, the window's life, layout, paging and
//                            panning
//   FrmMapDisp_commands.cpp  the menus and toolbars with the commands they run, and the
//                            outside maps
//   FrmMapDisp_drawing.cpp   page load and the drawing run, saved layers and print, the
//                            marker and list events

#include "platform/outside_headers.h"

#include "map/FrmMapDisp.h"

#include "common/app_folder.h"
#include "common/form_utilities.h"
#include "common/geocoding.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/value_conversion.h"
#include "kit/field_guard.h"
#include "kit/kelst_shell_utilities.h"
#include "map/MduMap.h"
#include "map/frmMapSetting.h"
#include "map/kml_layer.h"
#include "map/map_point_list.h"
#include "map/map_property_grid.h"
#include "map/point_geocoding.h"
#include "map/web_maps.h"
#include "map/web_page_loader.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"
#include "platform/vb/conversion.h"
#include "platform/vb/error.h"
#include "sites/kl_02.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTimer>
#include <QToolBar>

#include <cmath>

namespace {

// The zoom tools and their levels.
struct ZoomTool {
    const char16_t* id;
    const char16_t* caption;
    // The web map zoom level handed to SetZoom; a higher level is closer. One level less about
    // doubles the denominator of the caption: 18 is 1/1700 and 17 is 1/3300.
    int level;
};
constexpr ZoomTool kZoomTools[] = {
    {u"ID_ﾚﾍﾞﾙ１", u"1/1700相当", 18},  {u"ID_ﾚﾍﾞﾙ２", u"1/3300相当", 17},  {u"ID_ﾚﾍﾞﾙ３", u"1/7000相当", 16},
    {u"ID_ﾚﾍﾞﾙ４", u"1/14000相当", 15}, {u"ID_ﾚﾍﾞﾙ５", u"1/27000相当", 14}, {u"ID_ﾚﾍﾞﾙ６", u"1/55000相当", 13},
};

struct StyleTool {
    const char16_t* id;
    const char16_t* caption;
    // The number handed to ChangeMapStyle when the tool is chosen.
    int kind;
};
constexpr StyleTool kStyleTools[] = {{u"ID_標準地図", u"標準地図", 0},
                                     {u"ID_彩色地図", u"彩色地図", 1},
                                     {u"ID_モノトーン地図", u"モノトーン地図", 2},
                                     {u"ID_白地図", u"白地図", 3}};

// The case tools of the menu 事例選択(&J), in its order; none has a command.
struct CaseTool {
    const char16_t* id;
    const char16_t* caption;
};
constexpr CaseTool kCaseTools[] = {{u"ID_a事例に選択", u"ａ事例を選択"},
                                   {u"ID_b事例に選択", u"b事例を選択"},
                                   {u"ID_c事例に選択", u"c事例を選択"},
                                   {u"ID_予備1に選択", u"予備1を選択"},
                                   {u"ID_予備2に選択", u"予備2を選択"}};

// The prefectures in the order of their codes, and the regions of the menu.
constexpr const char16_t* kPrefectures[47] = {
    u"北海道", u"青森県", u"岩手県", u"宮城県",   u"秋田県", u"山形県",   u"福島県", u"茨城県", u"栃木県", u"群馬県",
    u"埼玉県", u"千葉県", u"東京都", u"神奈川県", u"新潟県", u"富山県",   u"石川県", u"福井県", u"山梨県", u"長野県",
    u"岐阜県", u"静岡県", u"愛知県", u"三重県",   u"滋賀県", u"京都府",   u"大阪府", u"兵庫県", u"奈良県", u"和歌山県",
    u"鳥取県", u"島根県", u"岡山県", u"広島県",   u"山口県", u"徳島県",   u"香川県", u"愛媛県", u"高知県", u"福岡県",
    u"佐賀県", u"長崎県", u"熊本県", u"大分県",   u"宮崎県", u"鹿児島県", u"沖縄県"};
struct Region {
    const char16_t* name;
    // Prefecture codes, counted from 1 and both inclusive. The regions below cover 1 to 47 without
    // gap or overlap, so each prefecture gets exactly one menu entry.
    int first, last;
};
constexpr Region kRegions[] = {{u"東北地方", 1, 7},   {u"関東地方", 8, 14},  {u"中部地方", 15, 23},
                               {u"近畿地方", 24, 30}, {u"中国地方", 31, 35}, {u"四国地方", 36, 39},
                               {u"九州地方", 40, 47}};

// Code 13 gives "ID_13.東京都" and code 1 gives "ID_01.北海道". The code must lie between 1 and 47, as
// it is used as an index without a check. prefectureOfTool takes such an ID apart again, so the
// two have to keep the same form.
QString prefectureToolId(int code)
{
    return QStringLiteral("ID_%1.").arg(code, 2, 10, QLatin1Char('0')) + QString::fromUtf16(kPrefectures[code - 1]);
}

// The prefecture's name of a prefecture tool ("ID_13.東京都" → "東京都"); "" for
// another tool.
QString prefectureOfTool(const QString& toolId)
{
    // Static, so the expression is compiled once and not for each command that passes through
    // here.
    static const QRegularExpression pattern(QStringLiteral("^ID_(\\d\\d)\\.(.+)$"));
    const auto m = pattern.match(toolId);
    if (!m.hasMatch()) return QString();
    const int code = m.captured(1).toInt();
    // Number and name must both fit the table: "ID_48.東京都" and "ID_13.大阪府" give an empty string.
    // The range test has to come before the table access.
    if (code < 1 || code > 47 || m.captured(2) != QString::fromUtf16(kPrefectures[code - 1])) return QString();
    return m.captured(2);
}

}  // namespace

// Creates the command on the first call for an ID; a later call with the same ID reuses the
// action, and its caption and checkable arguments then have no effect. With a null bar the action
// is only registered, which is how AddMenuTool uses it.
QAction* FrmMapDisp::AddTool(QToolBar* bar, const QString& id, const QString& caption, bool checkable)
{
    auto it = tools_.find(id);
    QAction* a = it != tools_.end() ? it->second : nullptr;
    if (!a) {
        a = new QAction(caption, this);
        a->setObjectName(id);
        a->setCheckable(checkable);
        // The triggered signal comes from a user's choice, after a checkable action has changed
        // its state, and not from setChecked. So ToolState already gives the new state in the
        // command, and setting a tool from code starts no command.
        connect(a, &QAction::triggered, this, [this, id] { OnToolClick(id); });
        tools_[id] = a;
    }
    if (bar) {
        bar->addAction(a);
        // The button of a command that leaves or helps is a leaving button.
        if (kelst::IsLeavingCommand(id)) kelst::SetLeavingButton(bar->widgetForAction(a));
    }
    return a;
}

QAction* FrmMapDisp::AddMenuTool(QMenu* menu, const QString& id, const QString& caption, bool checkable)
{
    QAction* a = AddTool(nullptr, id, caption, checkable);
    menu->addAction(a);
    return a;
}

// Fills the bars first and the menus after them. A menu entry that also stands on a bar is fetched
// with Tool, so both places share one action and one checked state. Tool gives null for an ID not
// yet added, so a shared command must be added before a menu asks for it.
void FrmMapDisp::BuildTools()
{
    QToolBar* bar1 = ssToolBars[0];
    AddTool(bar1, QStringLiteral("ID_戻る"), QStringLiteral("戻る"));
    AddTool(bar1, QStringLiteral("ID_印刷"), QStringLiteral("印刷"));
    AddTool(bar1, QStringLiteral("ID_設定"), QStringLiteral("Map設定"));
    QToolBar* zoom = ssToolBars[1];
    AddTool(zoom, QStringLiteral("ID_全体表示"), QStringLiteral("全体表示"));
    // The six levels are checkable but in no action group; fssToolBarsToolClick unchecks the
    // others by hand.
    for (const ZoomTool& z : kZoomTools) AddTool(zoom, QString::fromUtf16(z.id), QString::fromUtf16(z.caption), true);
    QToolBar* tools = ssToolBars[2];
    AddTool(tools, QStringLiteral("ID_距離計測"), QStringLiteral("距離計測"), true);
    AddTool(tools, QStringLiteral("ID_ポイント移動"), QStringLiteral("ポイント移動"), true);
    AddTool(tools, QStringLiteral("ID_選択地に移動"), QStringLiteral("選択地に移動"), true);
    QToolBar* links = ssToolBars[3];
    AddTool(links, QStringLiteral("ID_再表示"), QStringLiteral("再表示"));
    AddTool(links, QStringLiteral("ID_Google"), QStringLiteral("Google表示"));
    AddTool(links, QStringLiteral("ID_Kokudo"), QStringLiteral("地理院タイル"));
    AddTool(links, QStringLiteral("ID_ゼンリン地図"), QStringLiteral("ゼンリン地図"));
    // Shown, but without a command: a click does nothing (fssToolBarsToolClick).
    AddTool(links, QStringLiteral("ID_Earth"), QStringLiteral("GoogleEarth表示"));

    QMenu* file = ssMenu->addMenu(QStringLiteral("ファイル(&F)"));
    AddMenuTool(file, QStringLiteral("ID_XML保存"), QStringLiteral("XML保存"));
    file->addAction(Tool(QStringLiteral("ID_印刷")));
    file->addSeparator();
    file->addAction(Tool(QStringLiteral("ID_戻る")));
    QMenu* edit = ssMenu->addMenu(QStringLiteral("編集(&E)"));
    AddMenuTool(edit, QStringLiteral("ID_全印On"), QStringLiteral("全印On"));
    AddMenuTool(edit, QStringLiteral("ID_全印Off"), QStringLiteral("全印Off"));
    AddMenuTool(edit, QStringLiteral("ID_ﾃﾞｰﾀ削除"), QStringLiteral("ﾃﾞｰﾀ削除"));
    QMenu* zoomMenu = ssMenu->addMenu(QStringLiteral("ｽﾞｰﾑ(&Z)"));
    AddMenuTool(zoomMenu, QStringLiteral("ID_日本全体"), QStringLiteral("日本全体"));
    zoomMenu->addAction(Tool(QStringLiteral("ID_全体表示")));
    for (const ZoomTool& z : kZoomTools) zoomMenu->addAction(Tool(QString::fromUtf16(z.id)));
    QMenu* styles = ssMenu->addMenu(QStringLiteral("地図選択(&M)"));
    for (const StyleTool& s : kStyleTools) AddMenuTool(styles, QString::fromUtf16(s.id), QString::fromUtf16(s.caption));
    QMenu* prefectures = ssMenu->addMenu(QStringLiteral("都道府県(&K)"));
    for (const Region& r : kRegions) {
        QMenu* region = prefectures->addMenu(QString::fromUtf16(r.name));
        // Menu entries follow the codes, since the table is in code order: code 8 is element 7,
        // 茨城県.
        for (int code = r.first; code <= r.last; ++code) {
            const QString name = QString::fromUtf16(kPrefectures[code - 1]);
            // The dot goes only into the caption of codes 1 and 3. The ID keeps the plain name,
            // because prefectureOfTool compares it with the table.
            AddMenuTool(region, prefectureToolId(code),
                        (code == 1 || code == 3 ? QStringLiteral(".") : QString()) + name);
        }
    }
    QMenu* view = ssMenu->addMenu(QStringLiteral("表示(&D)"));
    // The ID is "ID_" followed by the layer name, which the command gets back with mid(3). The
    // layers start checked, and setChecked does not emit triggered, so no page call is made while
    // the window is being built.
    for (const QString& layer : MduMap::PointLayers())
        AddMenuTool(view, QStringLiteral("ID_") + layer, layer, true)->setChecked(true);
    view->addSeparator();
    // Both panels start unchecked; a click checks the entry first, so the first one sends state 1
    // to the page.
    AddMenuTool(view, QStringLiteral("ID_地名検索パネル"), QStringLiteral("地名検索パネル"), true);
    AddMenuTool(view, QStringLiteral("ID_作図パネル"), QStringLiteral("作図パネル"), true);
    QMenu* toolsMenu = ssMenu->addMenu(QStringLiteral("ﾂｰﾙ(&T)"));
    toolsMenu->addAction(Tool(QStringLiteral("ID_距離計測")));
    toolsMenu->addAction(Tool(QStringLiteral("ID_ポイント移動")));
    toolsMenu->addAction(Tool(QStringLiteral("ID_選択地に移動")));
    toolsMenu->addSeparator();
    toolsMenu->addAction(Tool(QStringLiteral("ID_再表示")));
    toolsMenu->addAction(Tool(QStringLiteral("ID_設定")));
    QMenu* help = ssMenu->addMenu(QStringLiteral("ヘルプ(&H)"));
    AddMenuTool(help, QStringLiteral("ID_OpenStreetMapについて"), QStringLiteral("OpenStreetMapについて"));
    // The case tools are shown without a command: a click does nothing.
    QMenu* cases = ssMenu->addMenu(QStringLiteral("事例選択(&J)"));
    for (const CaseTool& c : kCaseTools) AddMenuTool(cases, QString::fromUtf16(c.id), QString::fromUtf16(c.caption));
}

// Null for an unknown ID; callers that are not sure the tool exists have to test the result.
QAction* FrmMapDisp::Tool(const QString& toolId) const
{
    auto it = tools_.find(toolId);
    return it == tools_.end() ? nullptr : it->second;
}

// Gives 1 for a checked tool and 0 for an unchecked one, and also 0 for a tool that is not
// checkable or not known. A command can therefore read its state without knowing its kind.
int FrmMapDisp::ToolState(const QString& toolId) const
{
    QAction* a = Tool(toolId);
    return a && a->isCheckable() && a->isChecked() ? 1 : 0;
}

// Only 1 checks the tool; any other value unchecks it. An unknown or plain tool is left as it is.
void FrmMapDisp::SetToolState(const QString& toolId, int state)
{
    if (QAction* a = Tool(toolId)) {
        if (!a->isCheckable()) return;
        const QSignalBlocker quiet(a);
        a->setChecked(state == 1);
    }
}

// ---- commands ----

void FrmMapDisp::OnToolClick(const QString& toolId)
{
    // A click that comes while other work holds the busy flag is dropped, not kept for later. The
    // command's result is not used, as a vb::Error has already been told by then.
    Guarded([this, toolId] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        fssToolBarsToolClick(toolId);
        QApplication::restoreOverrideCursor();
    });
}

// Moves the map to the active row without testing that there is one. The callers in
// fssToolBarsToolClick make sure beforehand that the list has rows.
bool FrmMapDisp::CentreOnSelectedPoint()
{
    const int row = SpdList->ActiveRow();
    return MduMap::SetMapCenter(page_.get(), SpdList->GetCellText(row, MapPointList::kColLatitude),
                                SpdList->GetCellText(row, MapPointList::kColLongitude));
}

// Finds the command by comparing the ID with one name after another. It does not take the busy
// flag itself: OnToolClick and RefreshData call it with the flag held. False means that the page
// refused a step or an error was told; what had been done by then stays done.
bool FrmMapDisp::fssToolBarsToolClick(const QString& toolId)
{
    MduMap::MapPage* page = page_.get();
    // Read once, before a branch changes any tool. After a click it is the state the click has
    // just set.
    const int state = ToolState(toolId);
    try {
        if (toolId == QStringLiteral("ID_XML保存")) return fSaveXml();
        if (toolId == QStringLiteral("ID_印刷")) return fPrint();
        if (toolId == QStringLiteral("ID_戻る")) {
            // If the position cannot be written back, the window stays open and the user can try
            // again.
            if (!PrepareClose()) return false;
            // Tells closeEvent that the write-back is done, so it is not repeated.
            closing_ = true;
            // The command runs under the busy flag, and a close asked for now would be refused by
            // closeEvent. From the event loop it comes after Guarded has released the flag.
            QTimer::singleShot(0, this, [this] { close(); });
            return true;
        }
        if (toolId == QStringLiteral("ID_全印On")) return MarkAll(1);
        if (toolId == QStringLiteral("ID_全印Off")) return MarkAll(0);
        if (toolId == QStringLiteral("ID_ﾃﾞｰﾀ削除")) return DeleteMarkedPoints();
        if (toolId == QStringLiteral("ID_日本全体")) return MduMap::SetZoom(page, 6);
        if (toolId == QStringLiteral("ID_全体表示")) return MduMap::AllMarkerZoom(page, 0);
        for (const ZoomTool& z : kZoomTools) {
            if (toolId != QString::fromUtf16(z.id)) continue;
            // This compares pointers, not texts. It works because both IDs come from the same
            // table, where the entry itself has the same pointer and the others have different
            // ones.
            for (const ZoomTool& other : kZoomTools)
                if (other.id != z.id) SetToolState(QString::fromUtf16(other.id), 0);
            if (!MduMap::SetZoom(page, z.level)) return false;
            // Without points there is nothing to centre on, and the zoom alone counts as success.
            return SpdList->MaxRows() > 0 ? CentreOnSelectedPoint() : true;
        }
        for (const StyleTool& s : kStyleTools)
            if (toolId == QString::fromUtf16(s.id)) return MduMap::ChangeMapStyle(page, s.kind);
        const QString prefecture = prefectureOfTool(toolId);
        if (!prefecture.isEmpty()) return fMoveTodofuken(prefecture);
        if (toolId == QStringLiteral("ID_地名検索パネル")) return MduMap::SetSearchBlock(page, state);
        if (toolId == QStringLiteral("ID_作図パネル")) return MduMap::SetSakuzuBlock(page, state);
        // For these two layers the distance layer is emptied before the layer is shown or hidden;
        // the three layers in the next branch leave it alone. mid(3) drops "ID_", so "ID_対象地"
        // names the layer 対象地.
        if (toolId == QStringLiteral("ID_対象地") || toolId == QStringLiteral("ID_取引事例")) {
            if (!MduMap::ClearLayer(page, map_layers::kDistance)) return false;
            return MduMap::DisplayLayer(page, toolId.mid(3), state);
        }
        if (toolId == QStringLiteral("ID_公示地") || toolId == QStringLiteral("ID_基準地") ||
            toolId == QStringLiteral("ID_賃貸事例"))
            return MduMap::DisplayLayer(page, toolId.mid(3), state);
        if (toolId == QStringLiteral("ID_距離計測")) {
            // Measuring and moving points exclude each other. Both the tool and the page's own
            // mode of the other one have to be switched off, or the window and the page would
            // disagree.
            if (state == 1) {
                SetToolState(QStringLiteral("ID_ポイント移動"), 0);
                if (!MduMap::ChgLatLon(page, 0)) return false;
                SetMessage(QStringLiteral(
                    "地図上の任意の場所をクリックした箇所の距離を表示します。(計測が完了したら［距離計測］を押して確定してください)"));
                return MduMap::OpenMeasure(page);
            }
            SetMessage(QStringLiteral("距離計測を終了しました。"));
            return MduMap::CloseMeasure(page);
        }
        if (toolId == QStringLiteral("ID_ポイント移動")) {
            SetToolState(QStringLiteral("ID_距離計測"), 0);
            // Measuring ends whether the move mode is being switched on or off.
            if (!MduMap::CloseMeasure(page)) return false;
            return MduMap::ChgLatLon(page, state);
        }
        if (toolId == QStringLiteral("ID_選択地に移動")) {
            // An empty list is no failure; there is just no place to go to.
            if (SpdList->MaxRows() < 1) return true;
            if (!MduMap::SetZoom(page, 17)) return false;
            if (!CentreOnSelectedPoint()) return false;
            SetToolState(QStringLiteral("ID_ﾚﾍﾞﾙ２"), 0);
            return true;
        }
        if (toolId == QStringLiteral("ID_設定")) return SettingsCommand();
        if (toolId == QStringLiteral("ID_再表示")) return RedisplayCommand();
        if (toolId == QStringLiteral("ID_Google")) {
            OpenOutsideMapForPoint(false);
            return true;
        }
        if (toolId == QStringLiteral("ID_Kokudo")) {
            OpenOutsideMapForPoint(true);
            return true;
        }
        if (toolId == QStringLiteral("ID_ゼンリン地図")) {
            OpenMapSamplePage();
            return true;
        }
        if (toolId == QStringLiteral("ID_OpenStreetMapについて")) {
            OpenOsmLicencePage();
            return true;
        }
        // Reached by IDs without a branch, such as ID_Earth and the case tools, which count as
        // done.
        return true;
    } catch (const vb::Error& e) {
        // Told here and turned into false, so an error inside a command does not reach the catch
        // in Guarded.
        ZkGlobal::ShowFatalError(e);
        return false;
    }
}

// Sets the mark of each row to the value and shows or hides its feature on the page to match. The
// page comes first, so a row whose feature was refused keeps its old mark. Rows count from 1, and
// the layers are redrawn once at the end rather than per row.
bool FrmMapDisp::MarkAll(int value)
{
    MduMap::MapPage* page = page_.get();
    for (int row = 1; row <= SpdList->MaxRows(); ++row) {
        if (!MduMap::DisplayFeature(page, SpdList->GetCellText(row, MapPointList::kColLayer), SpdList->PointKey(row),
                                    value))
            return false;
        SpdList->SetCellText(row, MapPointList::kColMark, vb::Variant(QString::number(value)));
    }
    return MduMap::RedrawPointLayers(page);
}

bool FrmMapDisp::DeleteMarkedPoints()
{
    // Answering no is a normal end of the command and returns true.
    if (ui::MsgBox(QStringLiteral("印にチェックされているデータを削除します。よろしいですか？"),
                   ui::vbYesNo | ui::vbQuestion) != ui::vbYes)
        return true;
    MduMap::MapPage* page = page_.get();
    // Runs from the last row up, because deleting a row moves those below it. With rows 2 and 3
    // marked, a downward loop would delete 2, find the old row 3 in its place and step past it.
    for (int row = SpdList->MaxRows(); row >= 1; --row) {
        if (SpdList->GetCellText(row, MapPointList::kColMark) != QStringLiteral("1")) continue;
        // Layer and key are read before the row goes, since the page still needs them to find the
        // feature.
        const QString layer = SpdList->GetCellText(row, MapPointList::kColLayer);
        const QString key = SpdList->PointKey(row);
        SpdList->DeleteGridRow(row);
        if (!MduMap::DeleteFeature(page, layer, key)) return false;
    }
    if (!MduMap::RedrawPointLayers(page)) return false;
    // The active row may now hold another point or none, so the property grid is filled again for
    // it.
    ShowPointProperties(SpdList->ActiveRow());
    return true;
}

// Opens the settings dialog and applies the result to the page already loaded, without navigating.
// The label and line settings go to the page first, then the list is refilled if the page size
// changed, then the drawing run follows and the earlier row and zoom are restored.
bool FrmMapDisp::SettingsCommand()
{
    // OnToolClick has set the wait cursor, which would be wrong over a dialog. The small struct
    // takes this override off again on each of the returns below.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    int row = SpdList->ActiveRow();
    // The zoom has to be fetched before the drawing run, which may change the view. SavedZoom
    // reads what this call made the page leave behind.
    if (!MduMap::GetMapScale(page_.get())) return false;
    const int zoom = SavedZoom();
    // Leaving the dialog without a result changes nothing and counts as success.
    if (!frmMapSetting::Open(this)) return true;
    MduMap::MapPage* page = page_.get();
    const MapFontProperty label = frmMapSetting::LabelProperty();
    const MapFontProperty line = frmMapSetting::LineProperty();
    // The calls run in this order and stop at the first refusal, so the line settings are sent
    // only after the labels have been set and refreshed.
    if (!MduMap::SetLabelProperty(page, label.fontName, label.fontSize, label.bold, label.italic, label.strikethrough,
                                  label.underline, static_cast<std::uint32_t>(label.fontColor)) ||
        !MduMap::RefreshProperty(page) ||
        !MduMap::SetLineProperty(page, line.fontName, line.fontSize, line.bold, line.italic, line.strikethrough,
                                 line.underline, static_cast<std::uint32_t>(line.fontColor),
                                 static_cast<std::uint32_t>(line.lineColor)))
        return false;
    const double count = frmMapSetting::PointCountSetting();
    // Compares the new setting with the size the list still uses. Only a change refills the list,
    // and then the old row number means nothing any more, so row 1 is chosen and the paging starts
    // again at 1.
    if (count != PointsPerPage()) {
        row = 1;
        SpdList->SetPageSize(frmMapSetting::PointsPerPage());
        currentPage_ = 1;
        lblPage->setText(QStringLiteral("1"));
        if (!SpdList->FillPointList(callerName_)) return false;
        lblMaxPage->setText(QString::number(SpdList->PageCount()));
        // Lets the refilled list show before the drawing run begins.
        QCoreApplication::processEvents();
    }
    if (!fTimerTimer()) return false;
    QCoreApplication::processEvents();
    if (row >= 1) {
        // Column and row must be set first, because the action applies to the cell they name.
        SpdList->SetCol(1);
        SpdList->SetRow(row);
        SpdList->Action(grid::kActionActiveCell);
        if (!ShowPointProperties(row)) return false;
        return RecentreWithZoom(row, zoom);
    }
    // With no active row there is no point to centre on, so only the zoom is restored.
    return MduMap::SetZoom(page, zoom);
}

// Unlike the settings command this loads the page anew. True means only that the reload was asked
// for; if the zoom cannot be read, nothing is reloaded.
bool FrmMapDisp::RedisplayCommand()
{
    const int row = SpdList->ActiveRow();
    if (!MduMap::GetMapScale(page_.get())) return false;
    // The run follows the page's load; then the row is chosen and the zoom kept.
    followUp_ = FollowUp{row, SavedZoom(), true};
    if (page_) page_->Navigate(PagePath());
    return true;
}

// Moves the map to the place found for a prefecture's name. False means that the lookup or a page
// call failed; a lookup that ends without a usable position returns true and leaves the map where
// it is.
bool FrmMapDisp::fMoveTodofuken(const QString& strAddress)
{
    QString latitude, longitude, status;
    if (!MduMap::GeocodeAddress(strAddress, latitude, longitude, status)) return false;
    if (status != QStringLiteral("OK")) return true;
    if (latitude.isEmpty() || longitude.isEmpty()) return true;
    return MduMap::SetMapCenter(page_.get(), latitude, longitude) && MduMap::SetZoom(page_.get(), 16);
}

void FrmMapDisp::SearchPlace(const QString& text)
{
    // Called by the page's search event, which BuildPanes connects. A search during other work is
    // dropped. The map is only centred and keeps its zoom, unlike in fMoveTodofuken, and a place
    // that is not found changes nothing.
    Guarded([this, text] {
        QString latitude, longitude, status;
        if (!MduMap::GeocodeAddress(text, latitude, longitude, status)) return;
        if (status == QStringLiteral("OK") && !latitude.isEmpty() && !longitude.isEmpty())
            MduMap::SetMapCenter(page_.get(), latitude, longitude);
    });
}

// ---- outside maps ----

void FrmMapDisp::OpenOutsideMapForPoint(bool makerPage)
{
    // All three stay empty when no row is chosen, and then no map opens. Otherwise the position is
    // preferred, and the address serves only when latitude or longitude is missing.
    QString address, latitude, longitude;
    const int row = SpdList->ActiveRow();
    if (row > 0 && row <= SpdList->MaxRows()) {
        address = SpdList->GetCellText(row, MapPointList::kColPrefecture) +
                  SpdList->GetCellText(row, MapPointList::kColMunicipality) +
                  SpdList->GetCellText(row, MapPointList::kColAddress);
        latitude = SpdList->GetCellText(row, MapPointList::kColLatitude);
        longitude = SpdList->GetCellText(row, MapPointList::kColLongitude);
    }
    // The numbers are encoded one by one, before the separators are added, as an encoded "&" or
    // "=" would no longer separate the parameters. For 35.6 and 139.7 the maker page gets
    // "35.6&lon=139.7" and the search "35.6,+139.7".
    const QString lat = MduMap::EncodeUriComponent(latitude), lon = MduMap::EncodeUriComponent(longitude);
    if (!latitude.isEmpty() && !longitude.isEmpty()) {
        if (makerPage) OpenMakerMapPage(lat + QStringLiteral("&lon=") + lon, address);
        else OpenOutsideMapSearch(lat + QStringLiteral(",+") + lon, address);
    } else if (!address.isEmpty()) {
        // The empty query tells the receiving function to use the address.
        if (makerPage) OpenMakerMapPage(QString(), address);
        else OpenOutsideMapSearch(QString(), address);
    }
}

void FrmMapDisp::OpenOutsideMapSearch(const QString& query, const QString& address)
{
    mduPointMap::OpenOutsideMapSearch(query, address);
}

// Builds the address from the setting without opening it. The query has to come in encoded, while
// the address is encoded here. The query "35.6&lon=139.7" gives the page followed by
// "?lat=35.6&lon=139.7".
QString FrmMapDisp::MakerMapPageUrl(const QString& query, const QString& address)
{
    const QString page = web_maps::SettingAddress(QStringLiteral("MakerMapUrl"));
    // With no page set the result is empty, and OpenMakerMapPage then opens nothing.
    if (page.isEmpty()) return QString();
    const QString start = page + QStringLiteral("?lat=");
    if (!query.isEmpty()) return start + query;
    // Without a query the encoded address takes the place after "lat=", followed by fixed
    // parameters.
    return start + MduMap::EncodeUriComponent(address) + QStringLiteral("&lr=lang_ja&um=1&ie=UTF-8&sa=N&tab=wl&z=20");
}

void FrmMapDisp::OpenMakerMapPage(const QString& query, const QString& address)
{
    const QString url = MakerMapPageUrl(query, address);
    if (!url.isEmpty()) kelst::OpenDocument(url);
}

void FrmMapDisp::OpenMapSamplePage()
{
    const QString url = web_maps::SettingAddress(QStringLiteral("SampleUrl"));
    // The command ID_ゼンリン地図 returns true even when the setting is empty and nothing opens.
    if (!url.isEmpty()) kelst::OpenDocument(url);
}

void FrmMapDisp::OpenOsmLicencePage()
{
    const QString url = web_maps::SettingAddress(QStringLiteral("OsmLicenceUrl"),
                                                 QStringLiteral("https://www.openstreetmap.org/copyright"));
    if (!url.isEmpty()) kelst::OpenDocument(url);
}
