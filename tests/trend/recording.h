#pragma once
// Records every page the report control puts out: its item values and drawn texts.

#include "platform/report/control.h"
#include "platform/report/form.h"

#include <QString>

#include <map>
#include <vector>

namespace trendfixture {

struct RecordedPage {
    std::map<QString, QString> items;
    std::vector<report::TextBox> texts;
    report::PageSettings settings;

    QString item(const QString& name) const
    {
        auto it = items.find(name);
        return it == items.end() ? QString() : it->second;
    }
    // The texts drawn at y, left to right as drawn.
    std::vector<const report::TextBox*> at(int y) const
    {
        std::vector<const report::TextBox*> out;
        for (const auto& t : texts)
            if (t.y == y) out.push_back(&t);
        return out;
    }
    // The text drawn with its box ending at edge (right-aligned from x 0) at y.
    QString rightAt(int edge, int y) const
    {
        for (const auto& t : texts)
            if (t.y == y && t.x == 0 && t.w == edge && t.align == report::Align::Right) return t.text;
        return QStringLiteral("<none>");
    }
};

class PageRecording {
public:
    PageRecording()
    {
        report::Control::setPageRecorder([this](const report::Form& f, const report::PageSettings& s) {
            RecordedPage p;
            for (const auto& item : f.items()) p.items[item.name] = item.value();
            p.texts = f.drawnTexts();
            p.settings = s;
            pages.push_back(std::move(p));
        });
    }
    ~PageRecording() { report::Control::setPageRecorder({}); }
    PageRecording(const PageRecording&) = delete;
    PageRecording& operator=(const PageRecording&) = delete;

    std::vector<RecordedPage> pages;
};

}  // namespace trendfixture
