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
#include "kit/kelst_shell_utilities.h"
#include "map/MduMap.h"
#include "map/frmMapSetting.h"
#include "map/kml_layer.h"
#include "map/map_point_list.h"
#include "map/map_property_grid.h"
#include "map/point_geocoding.h"
#include "map/web_maps.h"
#include "map/web_page_loader.h"
#include "platform/fs/path.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"
#include "platform/vb/conversion.h"
#include "platform/vb/error.h"
#include "sites/kl_02.h"

#include <QApplication>
#include <QDir>
#include <QLabel>

#include <cmath>

namespace {

// Takes the coordinate text of a list cell to the double the record window expects. Its one user
// has turned blank text away beforehand.
double numberOf(const QString& text) { return vb::CDbl(DAV_EVI::NullToNumber(vb::Variant(text))); }

}  // namespace

// ---- page load and the drawing run ----

void FrmMapDisp::OnDocumentComplete(const QString& url)
{
    lblLoading->hide();
    // DrawingRun calls processEvents, so a page load can arrive in the middle of a run. Only its
    // address is kept, and a later load overwrites an earlier one.
    if (busy_ || running_) {
        // Taken up as soon as the work under way has ended.
        waitingLoad_ = url;
        return;
    }
    // A load that fails, or that belongs to another page, leaves followUp_ and firstLoad_ as they
    // are, so the next successful load still finds them.
    Guarded([this, url] {
        if (fDocumentComplete(url)) AfterPageRun();
    });
}

// True means that the loaded page was the map page and that it was drawn. Any other page gives
// false without a message.
bool FrmMapDisp::fDocumentComplete(const QString& url)
{
    // Both paths are cleaned and compared without regard to case, so "map/./Page.html" and
    // "map/page.html" count as the same page.
    const QString page = QDir::cleanPath(PagePath());
    if (QDir::cleanPath(url).compare(page, Qt::CaseInsensitive) != 0) return false;
    try {
        // Goes out ahead of the drawing run, once for each load of the map page. A redraw that
        // calls fTimerTimer directly does not send it again.
        SendTileSource();
        return fTimerTimer();
    } catch (const vb::Error& e) {
        ZkGlobal::ShowFatalError(e);
        return false;
    }
}

void FrmMapDisp::SendTileSource() { MduMap::SetTileSource(page_.get(), MduMap::TileSourceSetting()); }

// Runs the drawing until no further redraw is waiting. A call made during a run returns true at
// once, which means the request was noted, not that anything has been drawn yet. Three requests
// during one run still make a single extra run, because they all set the same flag.
bool FrmMapDisp::fTimerTimer()
{
    if (running_) {
        // A redraw asked for during a run follows it; runs never nest.
        runAgain_ = true;
        return true;
    }
    running_ = true;
    bool ok = false;
    do {
        // Cleared before the run, not after it, so that a request arriving during the run is still
        // set when the loop tests it. A failed run ends the loop, and a request left over from it
        // is dropped here at the next start.
        runAgain_ = false;
        ok = DrawingRun();
    } while (ok && runAgain_);
    running_ = false;
    return ok;
}

// Works as a chain on ok: addresses to coordinates, label and line looks, emptied layers, the
// target layer for the two record callers, the event layer, the properties of row 1, and last the
// failures the page reports. The first step that fails makes the later ones fall away, and the
// closing part below still runs.
bool FrmMapDisp::DrawingRun()
{
    MduMap::MapPage* page = page_.get();
    // Covers the map while the run lasts and is taken away only on success, so after a failure it
    // stays up with the message that asks for a redisplay.
    DouleClickPanel->setVisible(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SetMessage(QStringLiteral("住所を緯度経度に変換中・・・"));
    bool ok = false;
    // What the geocoding has to say about the points waits for the end of the run,
    // when the wait cursor and the loading note are gone: a box in the middle of the
    // run would hold it up unanswered.
    MapPointGeocoder::Notes notes;
    try {
        // Lets the message paint before the conversion starts. Events handled here may ask for a
        // redraw or report a page load; running_ is set by then, so both are put off.
        QCoreApplication::processEvents();
        if (MapPointGeocoder::fAddressToLatLon(*SpdList, &notes)) {
            QCoreApplication::processEvents();
            const MapFontProperty label = frmMapSetting::LabelProperty();
            const MapFontProperty line = frmMapSetting::LineProperty();
            ok = MduMap::SetLabelProperty(page, label.fontName, label.fontSize, label.bold, label.italic,
                                          label.strikethrough, label.underline,
                                          static_cast<std::uint32_t>(label.fontColor)) &&
                 MduMap::SetLineProperty(page, line.fontName, line.fontSize, line.bold, line.italic, line.strikethrough,
                                         line.underline, static_cast<std::uint32_t>(line.fontColor),
                                         static_cast<std::uint32_t>(line.lineColor));
            if (ok) {
                const QString folder = QDir(app::Folder()).filePath(app::kMapFolderName + QStringLiteral("/Xml"));
                QDir().mkpath(folder);
                // The names are read once before the loop, so removing files does not disturb it.
                // Hidden and system files are included, subfolders are not.
                for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
                    QFile file(QDir(folder).filePath(name));
                    // Windows refuses to delete a read-only file, so write permission is added
                    // first.
                    file.setPermissions(file.permissions() | QFileDevice::WriteOwner);
                    file.remove();
                }
                for (const QString& layer : MduMap::PointLayers())
                    if (ok) ok = MduMap::ClearLayer(page, layer);
                // The distance layer is cleared by itself after the point layers, and InitLayer
                // follows only when every clear was accepted.
                if (ok) ok = MduMap::ClearLayer(page, map_layers::kDistance) && MduMap::InitLayer(page);
            }
            if (ok && (callerName_ == QStringLiteral("kl_02") || callerName_ == QStringLiteral("kl_02_0"))) {
                SetMessage(map_layers::kTarget + QStringLiteral("を出力中・・・"));
                QString file;
                // The returned file name decides here, not the return value: an empty name skips
                // the load and leaves ok true, so the run goes on without a target layer.
                KmlLayerFile::fCreateXml(*SpdList, KmlLayerFile::WorkFolderText(), SpdList->MainKey(),
                                         map_layers::kTarget, QStringLiteral("./Image/対象地.png"), file, 0);
                if (!file.isEmpty()) ok = MduMap::LoadLayer(page, file, map_layers::kTarget, 1);
            }
            if (ok) {
                SetMessage(QStringLiteral("地図を表示中です・・・"));
                QCoreApplication::processEvents();
                ok = MduMap::AttachEventLayer(page, callerName_);
            }
            if (ok) {
                SetToolState(QStringLiteral("ID_選択地に移動"), 1);
                QCoreApplication::processEvents();
                ok = ShowPointProperties(1);
            }
            // The page runs the calls after they were handed over: the map is shown
            // only when none of them failed there (a layer that did not load, for one).
            if (ok) ok = MduMap::ReportPageFailures(page);
        }
    } catch (const vb::Error& e) {
        ZkGlobal::ShowFatalError(e);
        ok = false;
    }
    // Qt stacks override cursors, so the one set at the start needs exactly one restore. The catch
    // above ends in normal flow, so this line is reached after a vb::Error too.
    QApplication::restoreOverrideCursor();
    if (ok) {
        SetMessage(QStringLiteral("表示しました。"));
        DouleClickPanel->setVisible(false);
    } else {
        SetMessage(QStringLiteral("エラーが発生したので処理を中断しました。再表示を押してください。"));
    }
    if (!notes.empty()) {
        // Painted before the box takes the screen, so the window behind it is whole.
        repaint();
        // running_ is still set while this box is open. A redraw asked for meanwhile becomes
        // another pass of the loop in fTimerTimer, provided this run succeeded.
        notes.Tell();
    }
    return ok;
}

// Chooses what the map shows after a successful load. A pending follow-up restores its row and
// zoom; otherwise the first load goes to the selected point at the default level. Later loads
// without a follow-up change nothing.
void FrmMapDisp::AfterPageRun()
{
    if (followUp_) {
        // Taken out and emptied in one step, so it serves once, even if showing the properties
        // fails below.
        const FollowUp f = *std::exchange(followUp_, std::nullopt);
        firstLoad_ = false;
        QCoreApplication::processEvents();
        // The list may hold fewer rows than when the follow-up was noted. With row 5 asked for and
        // 3 rows present, the active cell stays put, and the recentring below uses that active
        // row.
        if (f.row >= 1 && f.row <= SpdList->MaxRows()) {
            SpdList->SetCol(1);
            SpdList->SetRow(f.row);
            SpdList->Action(grid::kActionActiveCell);
        }
        if (!ShowPointProperties(f.row)) return;
        // An empty list has no position to centre on, so only the zoom is set.
        if (SpdList->MaxRows() > 0) RecentreWithZoom(SpdList->ActiveRow(), f.zoom);
        else MduMap::SetZoom(page_.get(), f.zoom);
        return;
    }
    if (!firstLoad_) return;
    // Runs the same commands as the toolbar buttons: first the move to the selected point, then
    // the zoom level.
    fssToolBarsToolClick(QStringLiteral("ID_選択地に移動"));
    fssToolBarsToolClick(QStringLiteral("ID_ﾚﾍﾞﾙ３"));
    SetToolState(QStringLiteral("ID_ﾚﾍﾞﾙ３"), 1);
    firstLoad_ = false;
}

// Passes through another level before the wanted one, so the last call is a real change of zoom
// whatever the level was before. Zoom 15 goes 17, centre, 15; zoom 17 goes 16, centre, 17.
bool FrmMapDisp::RecentreWithZoom(int row, int zoom)
{
    MduMap::MapPage* page = page_.get();
    if (!MduMap::SetZoom(page, zoom == 17 ? 16 : 17)) return false;
    if (!MduMap::SetMapCenter(page, SpdList->GetCellText(row, MapPointList::kColLatitude),
                              SpdList->GetCellText(row, MapPointList::kColLongitude)))
        return false;
    return MduMap::SetZoom(page, zoom);
}

// Gives 0 when there is no page yet or when the box holds no number.
int FrmMapDisp::SavedZoom() { return page_ ? page_->Form().boxZoom.toInt() : 0; }

// ---- saved layers and print ----

bool FrmMapDisp::fSaveXml()
{
    try {
        // Pads the data file number to four digits: 12 gives the folder "0012", while 12345 keeps
        // its five digits.
        const QString number = QStringLiteral("%1").arg(kelst::State().CurrentDataFileNumber, 4, 10, QLatin1Char('0'));
        ZkGlobal::CreateFolderTree(
            fs::join(fs::join(fs::join(app::Folder(), app::kMapFolderName), QStringLiteral("SaveXml")), number));
        QString file;
        SetMessage(map_layers::kTarget + QStringLiteral("を出力中・・・"));
        // Here the return value counts, unlike in the drawing run: a layer that cannot be written
        // ends the save before the next one is tried.
        if (!KmlLayerFile::fCreateXml(*SpdList, KmlLayerFile::SaveFolderText(), SpdList->MainKey(), map_layers::kTarget,
                                      QStringLiteral("./Image/対象地.png"), file, 0))
            return false;
        SetMessage(map_layers::kTransaction + QStringLiteral("を出力中・・・"));
        if (!KmlLayerFile::fCreateXml(*SpdList, KmlLayerFile::SaveFolderText(), SpdList->MainKey(),
                                      map_layers::kTransaction, QStringLiteral("./Image/取引.png"), file, 0))
            return false;
        SetMessage(QStringLiteral("保存しました。"));
        return true;
    } catch (const vb::Error& e) {
        ZkGlobal::ShowFatalError(e);
        return false;
    }
}

bool FrmMapDisp::fPrint()
{
    // A missing page and a preview that fails end in the same error message.
    if (!page_ || !page_->PrintPreview(this)) {
        ZkGlobal::ShowFatalError(91, QStringLiteral("地図ページを印刷できません。"));
        return false;
    }
    return true;
}

// ---- marker events ----

void FrmMapDisp::OnDocumentClick()
{
    Guarded([this] { ProcessMarkerSelect(); });
}

void FrmMapDisp::OnDocumentMouseUp()
{
    Guarded([this] { ProcessMarkerMove(); });
}

bool FrmMapDisp::ProcessMarkerSelect()
{
    if (!page_) return false;
    // The checked flag is reset but not tested, so each click takes up the entry; the id in boxID
    // decides whether a row answers.
    for (MduMap::SelectEvent& e : page_->Form().select_evt) {
        if (e.value != QStringLiteral("SELECT_MARKER")) continue;
        e.checked = false;
        if (!HandleMarkerEvent(QStringLiteral("SELECT_MARKER"))) return false;
    }
    return true;
}

bool FrmMapDisp::ProcessMarkerMove()
{
    if (!page_) return false;
    for (MduMap::SelectEvent& e : page_->Form().select_evt) {
        // A move needs the checked flag, so a mouse release that moved no marker passes through
        // without effect.
        if (e.value != QStringLiteral("MOVE_MARKER") || !e.checked) continue;
        // Reset before the handling, so one move is not taken up twice even when the handling
        // fails.
        e.checked = false;
        if (!HandleMarkerEvent(QStringLiteral("MOVE_MARKER"))) return false;
    }
    return true;
}

bool FrmMapDisp::HandleMarkerEvent(const QString& request)
{
    try {
        MduMap::MapForm& form = page_->Form();
        // The boxes are read and emptied together, so the next event cannot pick up an old id or
        // position. This happens even if no row matches.
        const QString id = std::exchange(form.boxID, QString());
        QString latitude = std::exchange(form.boxLat, QString());
        QString longitude = std::exchange(form.boxLon, QString());
        for (int row = 1; row <= SpdList->MaxRows(); ++row) {
            if (vb::Trim(SpdList->PointKey(row)) != vb::Trim(id)) continue;
            SpdList->ClearSelection();
            SpdList->SetCol(1);
            SpdList->SetRow(row);
            // The row has to become the active one, since ToggleItemLabel takes the layer from the
            // active row.
            SpdList->Action(grid::kActionActiveCell);
            if (request == QStringLiteral("SELECT_MARKER")) {
                if (!ShowPointProperties(row)) return false;
                CopyPositionToRecordWindow();
                return true;
            }
            if (request == QStringLiteral("MOVE_MARKER") && !latitude.isEmpty() && !longitude.isEmpty()) {
                // Ten decimals in double precision: about 0.01 mm on the ground.
                const auto round10 = [](const QString& text) {
                    const double value = vb::CDbl(vb::Variant(text));
                    return vb::CStr(vb::Variant(std::round(value * 1e10) / 1e10));
                };
                // 35.12345678912 becomes 351234567891.2 when scaled, rounds to 351234567891 and
                // comes back as 35.1234567891. The degree-minute-second cells and the decimal
                // cells are then filled from this same text, so they agree.
                latitude = round10(latitude);
                longitude = round10(longitude);
                SpdList->SetCellText(row, MapPointList::kColLatitudeDms,
                                     vb::Variant(MduMap::DegreesToDmsText(latitude)));
                SpdList->SetCellText(row, MapPointList::kColLongitudeDms,
                                     vb::Variant(MduMap::DegreesToDmsText(longitude)));
                SpdList->SetCellText(row, MapPointList::kColLatitude, vb::Variant(latitude));
                SpdList->SetCellText(row, MapPointList::kColLongitude, vb::Variant(longitude));
                if (!ShowPointProperties(row)) return false;
                // Receives only the row number, so the new position must already be in the cells.
                SpdList->WriteSitePosition(row);
                CopyPositionToRecordWindow();
                return true;
            }
            // A move that came without a latitude or longitude leaves the cells unchanged.
            CopyPositionToRecordWindow();
            return true;
        }
        // An id that no row carries is not an error.
        return true;
    } catch (const vb::Error& e) {
        ZkGlobal::ShowFatalError(e);
        return false;
    }
}

// Copies the position of list row 1, whichever marker was touched, and only for the caller
// "kl_02", not for "kl_02_0".
void FrmMapDisp::CopyPositionToRecordWindow()
{
    if (callerName_ != QStringLiteral("kl_02")) return;
    // The point may be gone from the list, or still without a position: the record
    // window keeps what it has then.
    if (SpdList->MaxRows() < 1) return;
    const QString latitude = SpdList->GetCellText(1, MapPointList::kColLatitude);
    const QString longitude = SpdList->GetCellText(1, MapPointList::kColLongitude);
    if (latitude.trimmed().isEmpty() || longitude.trimmed().isEmpty()) return;
    // Prefers the window that opened the map, then falls back on a loaded record window. With
    // neither, nothing is copied.
    kl_02* record = qobject_cast<kl_02*>(caller_.data());
    if (!record) record = kl_02::Loaded();
    if (!record) return;
    record->SetPosition(numberOf(latitude), numberOf(longitude), true);
}

void FrmMapDisp::OnListButtonClicked(int col, int row, int buttonDown)
{
    // The event gives column before row, while the handlers take row before column.
    Guarded([=, this] { ToggleFeatureDisplay(row, col, buttonDown); });
}

void FrmMapDisp::OnPropertyButtonClicked(int col, int row, int buttonDown)
{
    Guarded([=, this] { ToggleItemLabel(row, col, buttonDown); });
}

void FrmMapDisp::OnListLeaveRow(int newRow)
{
    Guarded([this, newRow] {
        // A new row of 0 or less still refreshes the property panel but does not move the map.
        if (ShowPointProperties(newRow) && newRow > 0)
            MduMap::SetMapCenter(page_.get(), SpdList->GetCellText(newRow, MapPointList::kColLatitude),
                                 SpdList->GetCellText(newRow, MapPointList::kColLongitude));
    });
}

bool FrmMapDisp::ToggleFeatureDisplay(int row, int col, int buttonState)
{
    if (col != MapPointList::kColMark) return true;
    MduMap::MapPage* page = page_.get();
    if (!MduMap::DisplayFeature(page, SpdList->GetCellText(row, MapPointList::kColLayer), SpdList->PointKey(row),
                                buttonState))
        return false;
    return MduMap::RedrawPointLayers(page);
}

// The row belongs to the property grid, while the layer comes from the active row of the point
// list. The button state passed in is ignored in favour of the tick the grid holds.
bool FrmMapDisp::ToggleItemLabel(int row, int col, int)
{
    const QString layer = SpdList->GetCellText(SpdList->ActiveRow(), MapPointList::kColLayer);
    if ((layer != map_layers::kTarget && layer != map_layers::kTransaction) || col != 1) return true;
    const QString key = SpdProp->ItemKey(row);
    const bool ticked = SpdProp->ItemTicked(row);
    // Stored before the page is told, so the choice is kept even if the page call fails.
    MapPropertyGrid::StoreTick(layer, key, ticked);
    return MduMap::SetLabel(page_.get(), layer, key, ticked ? 1 : 0);
}

// Hands the property grid two callbacks, through which it switches markers and redraws layers
// without knowing the page. The panel is arranged again even when the grid reports failure.
bool FrmMapDisp::ShowPointProperties(int row)
{
    MduMap::MapPage* page = page_.get();
    MapPropertyGrid::MarkerCalls calls;
    calls.activateMarker = [page](const QString& layer, const QString& key, bool active) {
        return active ? MduMap::ActivateMarker(page, layer, key) : MduMap::DeactivateMarker(page, layer, key);
    };
    calls.layerRedraw = [page](const QString& layer) { return MduMap::LayerRedraw(page, layer); };
    const bool ok = SpdProp->ShowPointProperties(*SpdList, row, calls);
    ArrangePropertyPanel();
    return ok;
}
