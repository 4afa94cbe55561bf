#pragma once
// Records every page the report control puts out: its item values and drawn texts.

#include "platform/report/control.h"
#include "platform/report/form.h"

#include <QString>

#include <vector>

namespace trendfixture {

// One recorded page, read by item name and by the place a text was drawn at.
struct RecordedPage {
    const report::RecordedPage* page;

    const report::PageSettings& settings() const { return page->settings; }
    QString item(const QString& name) const
    {
        for (const auto& it : page->form.items())
            if (it.name == name) return it.value();
        return QString();
    }
    // The texts drawn at y, in the order drawn.
    std::vector<const report::TextBox*> at(int y) const
    {
        std::vector<const report::TextBox*> out;
        for (const auto& t : page->form.drawnTexts())
            if (t.y == y) out.push_back(&t);
        return out;
    }
    // The text drawn with its box ending at edge (right-aligned from x 0) at y.
    QString rightAt(int edge, int y) const
    {
        for (const auto& t : page->form.drawnTexts())
            if (t.y == y && t.x == 0 && t.w == edge && t.align == report::Align::Right) return t.text;
        return QStringLiteral("<none>");
    }
};

class PageRecording {
public:
    PageRecording() { report::Control::setRecorder(&raw_); }
    ~PageRecording() { report::Control::setRecorder(nullptr); }
    PageRecording(const PageRecording&) = delete;
    PageRecording& operator=(const PageRecording&) = delete;

    struct Pages {
        const std::vector<report::RecordedPage>* raw;
        std::size_t size() const { return raw->size(); }
        bool empty() const { return raw->empty(); }
        RecordedPage operator[](std::size_t i) const { return RecordedPage{&raw->at(i)}; }
    };
    Pages pages{&raw_};

private:
    std::vector<report::RecordedPage> raw_;
};

}  // namespace trendfixture
