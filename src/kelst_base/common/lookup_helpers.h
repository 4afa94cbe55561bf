#pragma once
// Small services that windows of many kinds share: kana readings, whether a window
// is loaded, opening the map window, look-ups in the code masters, resetting a
// scroll area, switching off spin buttons, and an index of a window's entry fields
// by tab order. None keeps state between calls (the map window's loader is set once
// at start; a map opening may wait for a busy map window to close).
//
// Entry fields are found by their Qt kinds: a number field is a QAbstractSpinBox, a
// text field a QLineEdit that is not the editor inside a spin box or combo box.

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QAbstractScrollArea;
class QWidget;

namespace spreadsheet {
class KanaReader;
}

namespace DAV_EVI {

// The katakana reading of the text. The text is widened to full-width characters
// and cleared of full-width spaces before it is read; words the dictionary cannot
// read come back as written, their hiragana turned into katakana. An empty text
// gives "" at once.
// reader: a running reader, or empty; an empty slot gets a reader for this call
// only and is empty again afterwards, so a caller that converts many texts starts
// one reader and passes it to every call. Without a usable dictionary the prepared
// text comes back in katakana where it can be converted.
QString GetPhoneticReading(const QString& text, std::unique_ptr<spreadsheet::KanaReader>& reader);
QString GetPhoneticReading(const QString& text);

// -1 when a loaded window (a top-level window, or the window inside a child frame
// of the main window) has exactly that object name (letter case counts); else 0.
int IsFormLoaded(const QString& formName);

// What the map window offers to the windows that open it.
class MapDisplayWindow {
public:
    virtual ~MapDisplayWindow() = default;
    // The window itself, whose object name is "FrmMapDisp".
    virtual QWidget* widget() = 0;
    // Prepares the window for the caller and shows it: modally (returning when it
    // closes) when bModal is -1, otherwise beside the caller.
    virtual void Disp(QWidget* caller, std::int16_t lnJireiFlg, std::int16_t bModal) = 0;
};

// How a new map window is made; the map window's module sets it at start.
void SetMapDisplayLoader(std::function<MapDisplayWindow*()> loader);

// reload -1: an open map window is closed, then a new one is shown modally; an open
// map window at work that refuses to close is left to end its work and close, and
// the new one is shown once it has gone (this call then returns at once).
// Otherwise an open map window only gets the focus; without one a new one is shown
// beside the caller. Nothing happens while no loader is set.
void ShowMapDisplay(QWidget* caller, std::int16_t flag, std::int16_t reload);

// The number stored with the name (項目１) in CODE_001.MDB of the code folder; 0 for
// an empty name, a missing file, a file that does not open, no such row, or a row
// without a number.
std::int32_t LookupCodeByName(const QString& name);

// The text of fieldName (empty: "項目２") in the row with that code of the
// municipality master CODE_3<pp>.MDB of the prefecture; "" for a missing file, no
// such row, a field without a value, or a field name the table does not have.
QString LookupCodeItem(int prefectureCode, double code, const QString& fieldName = QString());

// Scrolls the area to the positions; every failure is ignored.
void SetScrollPosition(QAbstractScrollArea* control, double vPosition, double hPosition);

// Turns off the spin buttons of every number field of the window.
void DisableSpinButtons(QWidget* window);

}  // namespace DAV_EVI

namespace kelst {

// Stores the window's text fields, number fields and combo boxes that take the Tab
// key in the array at their tab index: the position of the control among the
// window's tab stops in its tab order, from 0. Other tab stops (buttons) keep
// their positions but are not stored. The array grows when it is too short for a
// tab index.
void CollectInputControls(QWidget* window, std::vector<QWidget*>& controls);

// Empties every element of the array.
void ReleaseInputControls(std::vector<QWidget*>& controls);

}  // namespace kelst
