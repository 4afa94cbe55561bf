#include "platform/outside_headers.h"

#include "common/lookup_helpers.h"

#include "common/database_access.h"
#include "common/master_file_names.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "data/table_names.h"
#include "platform/fs/path.h"
#include "platform/jet/jet.h"
#include "platform/spreadsheet/kana_reading.h"
#include "platform/text/strconv.h"
#include "platform/vb/conversion.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace DAV_EVI {

namespace {

const QString kMapWindowName = QStringLiteral("FrmMapDisp");

std::function<MapDisplayWindow*()>& mapLoader()
{
    static std::function<MapDisplayWindow*()> loader;
    return loader;
}

QWidget* findLoadedWindow(const QString& name)
{
    const QWidgetList all = QApplication::allWidgets();
    for (QWidget* w : all) {
        if (w->objectName() != name) continue;
        if (w->isWindow() || qobject_cast<QMdiSubWindow*>(w->parentWidget())) return w;
    }
    return nullptr;
}

// The frame that holds the window: its child frame inside the main window, or the
// window itself.
QWidget* frameOf(QWidget* w)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) return sub;
    return w;
}

// False when the window refused to close: it is at work and closes once that has
// ended, so it is left alone.
bool unloadWindow(QWidget* w)
{
    QPointer<QWidget> frame(frameOf(w));
    if (!frame->close()) return false;
    // A window that survived its close (no delete-on-close) is unloaded all the same.
    delete frame.data();
    return true;
}

void activateWindow(QWidget* w)
{
    QWidget* frame = frameOf(w);
    if (auto* sub = qobject_cast<QMdiSubWindow*>(frame)) {
        if (QMdiArea* area = sub->mdiArea()) area->setActiveSubWindow(sub);
    }
    frame->show();
    frame->raise();
    frame->activateWindow();
    w->setFocus();
}

QString codeFile(const QString& name) { return ZkGlobal::AddTrailingBackslash(kelst::State().CodeFolder) + name; }

}  // namespace

QString GetPhoneticReading(const QString& text, std::unique_ptr<spreadsheet::KanaReader>& reader)
{
    if (text.isEmpty()) return QString();
    const bool startedHere = !reader;
    if (startedHere) reader = std::make_unique<spreadsheet::KanaReader>();
    QString prepared = text::StrConv(text, text::vbWide);
    prepared.remove(QChar(0x3000));
    const QString reading = text::StrConv(reader->Reading(prepared), text::vbKatakana);
    if (startedHere) reader.reset();
    return reading;
}

QString GetPhoneticReading(const QString& text)
{
    std::unique_ptr<spreadsheet::KanaReader> none;
    return GetPhoneticReading(text, none);
}

int IsFormLoaded(const QString& formName) { return findLoadedWindow(formName) ? -1 : 0; }

void SetMapDisplayLoader(std::function<MapDisplayWindow*()> loader) { mapLoader() = std::move(loader); }

namespace {

void loadAndShowMap(QWidget* caller, std::int16_t flag, std::int16_t modal)
{
    MapDisplayWindow* map = mapLoader()();
    if (!map) return;
    map->widget()->setObjectName(kMapWindowName);
    map->Disp(caller, flag, modal);
}

// A new map window waits for a busy one to close; one such wait at a time.
bool& mapOpeningWaits()
{
    static bool waits = false;
    return waits;
}

}  // namespace

void ShowMapDisplay(QWidget* caller, std::int16_t flag, std::int16_t reload)
{
    if (!mapLoader()) return;
    QWidget* open = IsFormLoaded(kMapWindowName) == -1 ? findLoadedWindow(kMapWindowName) : nullptr;
    if (reload == -1) {
        if (open && !unloadWindow(open)) {
            // The open map is at work (a drawing run, a geocoding request, a position
            // write-back) and closes when that has ended; deleting it now would pull
            // the window from under its work. The new map follows once it has gone.
            if (mapOpeningWaits()) return;
            mapOpeningWaits() = true;
            const QPointer<QWidget> callerWindow(caller);
            QObject::connect(open, &QObject::destroyed, qApp, [callerWindow, flag] {
                // Not from inside the old window's deletion.
                QTimer::singleShot(0, qApp, [callerWindow, flag] {
                    mapOpeningWaits() = false;
                    if (!callerWindow || !mapLoader() || IsFormLoaded(kMapWindowName) == -1) return;
                    loadAndShowMap(callerWindow.data(), flag, -1);
                });
            });
            return;
        }
        loadAndShowMap(caller, flag, -1);
        return;
    }
    if (open) {
        activateWindow(open);
        return;
    }
    loadAndShowMap(caller, flag, reload);
}

std::int32_t LookupCodeByName(const QString& name)
{
    if (name.isEmpty()) return 0;
    const QString file = codeFile(kelst::CodeMasterFileName(1));
    if (ZkGlobal::FileExists(file) != -1) return 0;
    jet::DatabasePtr db;
    if (OpenDatabase(db, fs::resolve(file)) != -1) return 0;
    std::int32_t result = 0;
    try {
        auto rs = db->OpenRecordset(QStringLiteral("SELECT コード FROM %1 WHERE 項目１ = ?").arg(schema::kMainTable),
                                    jet::dbOpenSnapshot, {name});
        if (!rs->IsEOF()) {
            const vb::Variant v = rs->Value(QStringLiteral("コード"));
            if (!v.isNull()) result = vb::CLng(v);
        }
        rs->Close();
    } catch (const vb::Error&) {
        result = 0;
    }
    CloseDatabase(db);
    return result;
}

QString LookupCodeItem(int prefectureCode, double code, const QString& fieldName)
{
    const QString field = fieldName.isEmpty() ? QStringLiteral("項目２") : fieldName;
    const QString file = codeFile(kelst::CodeMasterFileName(3, prefectureCode));
    if (ZkGlobal::FileExists(file) != -1) return QString();
    jet::DatabasePtr db;
    if (OpenDatabase(db, fs::resolve(file)) != -1) return QString();
    QString result;
    try {
        // The field name is checked against the table's own fields before it
        // becomes part of the statement.
        const jet::TableDef def = db->GetTableDef(schema::kMainTable);
        QString stored;
        for (const auto& f : def.Fields)
            if (jet::FoldName(f.Name) == jet::FoldName(field)) stored = f.Name;
        if (!stored.isEmpty()) {
            auto rs = db->OpenRecordset(
                QStringLiteral("SELECT [%1] FROM %2 WHERE コード = ?").arg(stored, schema::kMainTable),
                jet::dbOpenSnapshot, {code});
            if (!rs->IsEOF()) result = rs->Value(0).toText();
            rs->Close();
        }
    } catch (const vb::Error&) {
        result.clear();
    }
    CloseDatabase(db);
    return result;
}

void SetScrollPosition(QAbstractScrollArea* control, double vPosition, double hPosition)
{
    if (!control) return;
    auto toPos = [](double v) {
        if (!std::isfinite(v)) return 0;
        return int(std::clamp(std::round(v), -2147483648.0, 2147483647.0));
    };
    if (QScrollBar* bar = control->verticalScrollBar()) bar->setValue(toPos(vPosition));
    if (QScrollBar* bar = control->horizontalScrollBar()) bar->setValue(toPos(hPosition));
}

void DisableSpinButtons(QWidget* window)
{
    if (!window) return;
    const auto boxes = window->findChildren<QAbstractSpinBox*>();
    for (QAbstractSpinBox* box : boxes) box->setButtonSymbols(QAbstractSpinBox::NoButtons);
}

}  // namespace DAV_EVI

namespace kelst {

namespace {

// A part of another control (the editor of a spin box or a combo box) is not a
// control of the window in its own right.
bool isPartOfControl(const QWidget* w, const QWidget* window)
{
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QComboBox*>(p)) return true;
    return false;
}

bool isTabStop(const QWidget* w) { return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus; }

bool isInputControl(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QComboBox*>(w);
}

}  // namespace

void CollectInputControls(QWidget* window, std::vector<QWidget*>& controls)
{
    if (!window) return;
    // The window's tab stops in its tab order.
    std::vector<QWidget*> stops;
    qsizetype guard = QApplication::allWidgets().size();
    for (QWidget* w = window->nextInFocusChain(); w && w != window && guard-- > 0; w = w->nextInFocusChain()) {
        if (window->isAncestorOf(w) && isTabStop(w) && !isPartOfControl(w, window)) stops.push_back(w);
    }
    for (size_t i = 0; i < stops.size(); ++i) {
        if (!isInputControl(stops[i])) continue;
        if (controls.size() <= i) controls.resize(i + 1, nullptr);
        controls[i] = stops[i];
    }
}

void ReleaseInputControls(std::vector<QWidget*>& controls)
{
    for (QWidget*& c : controls) c = nullptr;
}

}  // namespace kelst
