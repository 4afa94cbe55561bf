#pragma once
// The report control: loads forms, keeps the page settings (paper, orientation,
// zoom) and puts pages out to a printer job, a PDF file or a preview page.

#include "platform/report/form.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QPagedPaintDevice;
class QPicture;

namespace report {

// A page kept for the preview: its drawing in 0.01 mm and the paper it was laid on.
struct PreviewPage {
    std::shared_ptr<QPicture> picture;
    QString paper = QStringLiteral("A4");
    Orientation orientation = Orientation::Portrait;
    int width = 21000, height = 29700;  // 0.01 mm, as oriented
};

struct PageSettings {
    QString paper = QStringLiteral("A4");  // as handed in
    Orientation orientation = Orientation::Portrait;
    int zoom = 100;  // percent
};

// A page as a report put it out: the form with its items and everything drawn on
// it, and the page settings it went out with.
struct RecordedPage {
    Form form;
    PageSettings settings;
};

class Control {
public:
    Control();
    ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // Ends whatever job is open without finishing it and returns to the start.
    void reset();

    // Output devices: 0 printer (default), 1 PDF.
    void setOutputDevice(int device) { device_ = device; }
    int outputDevice() const { return device_; }

    // Starts a printer job under a document name. Pages go to the default printer,
    // or to a PDF file when printToFile is set. Throws vb::Error 68 saying so when no
    // printer is installed (and no file is set).
    void startPrinterJob(const QString& documentName);
    void endPrinterJob();

    // Opens and closes the PDF output. The pages are written beside the file under a
    // hidden name (fs::makeTemporaryFor), which takes the file's name in one rename
    // when the PDF is closed: until then, and when the job ends otherwise, an earlier
    // file under the name is as it was. The earlier file goes to the trash first
    // (fs::replacedOldFor: where no trash takes it, it goes for good, the caller
    // having asked the user before the job); a link at the name is written through to
    // the file it names, the link kept. Throws vb::Error 75 when the file cannot be
    // written, its text naming the file and why (a read-only file, a full disk): in
    // closePdf also when a write of the pages failed (a disk that ran full under
    // them) or a trash that should take the earlier file does not. The earlier file
    // then stays, and the text says so.
    void openPdf(const QString& path);
    void closePdf();

    // Loads a form file (its page set-up becomes the current paper and orientation).
    // Throws vb::Error 53 for a missing file and 5 for a bad one.
    std::unique_ptr<Form> loadForm(const QString& path);

    // Paper name: a name other than A4, B4 and A3 is kept as given, and pages keep
    // the last known paper.
    void setPaper(const QString& paper);
    QString paper() const { return settings_.paper; }
    void setOrientation(Orientation o) { settings_.orientation = o; }
    Orientation orientation() const { return settings_.orientation; }
    void setZoom(int percent) { settings_.zoom = percent; }
    int zoom() const { return settings_.zoom; }
    // The paper pages are laid on.
    QString effectivePaper() const { return effectivePaper_; }

    // Pages go into this preview page (not owned) until another target is set.
    void setPreviewTarget(PreviewPage* page) { previewTarget_ = page; }

    // Puts the page out to the open output. Throws vb::Error 5 when none is open.
    void putPage(const Form& form);

    // Pages put out since the job began.
    int pagesOut() const { return pagesOut_; }

    // Sends printer jobs to this PDF file instead of the printer ("" to print).
    static void setPrintToFile(const QString& path);

    // The printers taken as installed; without a list, the system's own.
    static void setInstalledPrinters(std::optional<QStringList> names);

    // Every page any control puts out from now on is also appended here, whatever
    // its output (nullptr: nothing is recorded). Reports are checked through it. A page
    // written on its own by renderPdf is no page of a report and is not recorded.
    // PagesOnlyRecorded: the pages are painted into a picture in place of the open
    // output, which is opened and closed as always but gets nothing (a PDF is left an
    // empty file); checks that read only the recorded pages are spared the writing of
    // a file nobody reads.
    enum class Recording { AlsoOutput, PagesOnlyRecorded };
    static void setRecorder(std::vector<RecordedPage>* pages, Recording recording = Recording::AlsoOutput);

private:
    // renderPdf may be handed a page the recorder holds: appending to the recorder
    // there would move the very page being painted.
    friend void renderPdf(const Form& form, const QString& path);
    bool recorded_ = true;

    struct Output;
    // Ends the output; a PDF finished takes its file's name (false when it could not,
    // or when a write into it failed: failure_ then says why), one not finished goes.
    bool endOutput(bool finish);
    QString failure_;

    int device_ = 0;
    PageSettings settings_;
    QString effectivePaper_ = QStringLiteral("A4");
    PreviewPage* previewTarget_ = nullptr;
    std::unique_ptr<Output> out_;
    int pagesOut_ = 0;

    struct Cached {
        qint64 stamp = 0;
        qint64 size = 0;
        std::shared_ptr<const Form> form;
    };
    std::map<QString, Cached> cache_;
};

// Paints a form on a paged device (printer, PDF) or picture scaled from 0.01 mm.
void paintOnDevice(QPainter& painter, double dotsPerInch, const Form& form, int zoom);

}  // namespace report
