#pragma once
// What the system's dialogs share: the result code their Disp returns, one unload
// however often a button, the close box and the destructor ask for it, their place
// kept in WindowPos.ini, and the twips their layouts are measured in.
//
// A dialog holds a DialogKit member built with itself:
//
//     FrmRow::FrmRow(QWidget* parent) : QDialog(parent), kit_(this, kClosed, app::DialogKit::Place::Kept)
//     …  kit_.RestorePlace();          // at the end of the constructor, once sized
//     int FrmRow::Disp() { …; return kit_.Show(); }
//     cmdOK clicked:  kit_.Finish(1);
//     void FrmRow::Unload() { if (!kit_.Unload()) return; … the dialog's own unload work }

#include <QRect>

class QLayout;
class QLineEdit;
class QProgressBar;
class QWidget;

namespace app {

// Twips as the layouts give them, at 15 twips to a pixel.
constexpr int TwipsToPixels(int twips) { return twips / 15; }
QRect TwipsRect(int left, int top, int width, int height);

// Puts the window in the middle of the primary screen's free area.
void CentreOnScreen(QWidget* window);

// The foot of a print dialog, added to its layout: the status line Text1 (read-only,
// blue on grey) and the progress meter CSMeter1 at 0.
void AddStatusLine(QWidget* dialog, QLayout* layout, QLineEdit*& text, QProgressBar*& meter);

class DialogKit {
public:
    enum class Place { NotKept, Kept };

    // closedResult: what Show returns when the dialog ends without a choice (the
    // close box, Escape, a closed test script).
    DialogKit(QWidget* dialog, int closedResult, Place place = Place::NotKept);

    // Puts a dialog whose place is kept where it was last (centred when nothing is
    // kept yet); call once the dialog has its size.
    void RestorePlace();

    // Shows the dialog modally through ui::ShowModal and returns its result code;
    // every show starts from the closed result.
    int Show();
    // Sets the result code and hides the dialog, which ends the modal show.
    void Finish(int result);
    void SetResult(int result) { result_ = result; }
    int Result() const { return result_; }

    // True the first time only, after saving the place of a dialog that keeps it; the
    // dialog's own unload work follows a true answer.
    bool Unload();
    bool Unloaded() const { return unloaded_; }

private:
    QWidget* dialog_;
    int closedResult_;
    int result_;
    Place place_;
    bool unloaded_ = false;
};

}  // namespace app
