#include "text_fit.h"

#include "platform/report/render.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QRectF>

#include <algorithm>
#include <climits>

namespace testsupport {

namespace {

struct Seen {
    const report::TextBox* original;
    report::TextBox box;  // as fitted
    report::TextLayout layout;
};

void collect(void* context, const report::TextBox& text, const report::TextBox& fitted,
             const report::TextLayout& layout)
{
    static_cast<std::vector<Seen>*>(context)->push_back(Seen{&text, fitted, layout});
}

// A site's or lot's text ends in full-width digits ("天満－１２"), the numbers the reports
// print after it are half-width ("12－999999"): the two straight after each other, half-
// width blanks aside, read as one number ("１２12" as lot 1212).
bool runsIntoNumber(const QString& line)
{
    QChar before;
    for (const QChar c : line) {
        if (c == u' ') continue;
        if (before >= QChar(0xFF10) && before <= QChar(0xFF19) && c >= u'0' && c <= u'9') return true;
        before = c;
    }
    return false;
}

bool isDigit(QChar c) { return (c >= u'0' && c <= u'9') || (c >= QChar(0xFF10) && c <= QChar(0xFF19)); }

// A text whose report gave its end apart (a site's number after its text), drawn with
// that end on the line where its text ends: a digit straight before the end's first
// digit, half-width blanks aside, reads as one number with it ("谷口1" and "2－999999"
// as "谷口12－999999"). The line that does so, or nothing.
QString lineRunningIntoItsEnd(const report::TextBox& box, const report::TextLayout& l)
{
    if (box.endFrom <= 0 || box.endFrom >= box.text.size() || l.cut) return {};
    // The lines as drawn hold the text without its line breaks.
    QString text = box.text;
    qsizetype from = box.endFrom;
    from -= 2 * box.text.left(from).count(QStringLiteral("\r\n"));
    text.remove(QStringLiteral("\r\n"));
    if (l.lines.join(QString()) != text) return {};
    qsizetype at = 0;
    for (const QString& line : l.lines) {
        if (from > at && from < at + line.size()) {
            const qsizetype k = from - at;
            QChar before, after;
            for (qsizetype i = k - 1; i >= 0 && before.isNull(); --i)
                if (line[i] != u' ') before = line[i];
            for (qsizetype i = k; i < line.size() && after.isNull(); ++i)
                if (line[i] != u' ') after = line[i];
            return isDigit(before) && isDigit(after) ? line : QString();
        }
        at += line.size();
    }
    return {};
}

QString shown(const QString& text) { return text.size() > 24 ? text.left(24) + QStringLiteral("...") : text; }

}  // namespace

PageFit CheckPage(const report::Form& form, const report::PageSettings& settings,
                  const std::function<bool(const QString& text)>& mayBeCut,
                  const std::function<bool(const report::TextBox& a, const report::TextBox& b)>& mayMeet)
{
    std::vector<Seen> seen;
    report::setFitObserver(&collect, &seen);
    QPicture picture;
    {
        QPainter p(&picture);
        report::paintPage(p, form, 100);
    }
    report::setFitObserver(nullptr, nullptr);
    // For looking at the pages: KELST_KEEP_PAGES names a folder they are written to, as
    // an image and as a PDF named after the test, to be rendered at any resolution.
    const QString keep = qEnvironmentVariable("KELST_KEEP_PAGES");
    if (!keep.isEmpty()) {
        static int kept = 0;
        ++kept;
        report::renderImage(form, 4.0).save(
            QStringLiteral("%1/page-%2.png").arg(keep).arg(kept, 3, 10, QLatin1Char('0')));
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        const QString name =
            test ? QString::fromLatin1(test->test_suite_name()) + u'.' + QString::fromLatin1(test->name())
                 : QStringLiteral("page");
        report::renderPdf(form, QStringLiteral("%1/%2-%3.pdf").arg(keep, name).arg(kept, 3, 10, QLatin1Char('0')));
    }

    int paperW = 21000, paperH = 29700;
    report::paperSize(settings.paper, paperW, paperH);
    if (settings.orientation == report::Orientation::Landscape) std::swap(paperW, paperH);
    const QRectF paper(-form.leftOffset(), -form.topOffset(), paperW, paperH);  // in the form's coordinates

    // The vertical rules of the page: x, top, bottom.
    struct Rule {
        int x, top, bottom;
    };
    std::vector<Rule> rules;
    auto addLine = [&](const report::Line& l) {
        if (l.x1 == l.x2) rules.push_back(Rule{l.x1, std::min(l.y1, l.y2), std::max(l.y1, l.y2)});
    };
    auto addBox = [&](const report::Box& b) {
        rules.push_back(Rule{b.x, b.y, b.y + b.h});
        rules.push_back(Rule{b.x + b.w, b.y, b.y + b.h});
    };
    for (const auto& l : form.lines()) addLine(l);
    for (const auto& l : form.drawnLines()) addLine(l);
    for (const auto& b : form.boxes()) addBox(b);
    for (const auto& b : form.drawnBoxes()) addBox(b);
    // The horizontal rules: y, left, right. A rule through a line's ink parts what the
    // reader takes for two rows.
    struct Across {
        int y, left, right;
    };
    std::vector<Across> across;
    for (const auto* lines : {&form.lines(), &form.drawnLines()})
        for (const report::Line& l : *lines)
            if (l.y1 == l.y2) across.push_back(Across{l.y1, std::min(l.x1, l.x2), std::max(l.x1, l.x2)});
    for (const auto* boxes : {&form.boxes(), &form.drawnBoxes()})
        for (const report::Box& b : *boxes) {
            across.push_back(Across{b.y, b.x, b.x + b.w});
            across.push_back(Across{b.y + b.h, b.x, b.x + b.w});
        }

    PageFit fit;
    struct Ink {
        QRectF rect;
        size_t text;
    };
    std::vector<Ink> inks;
    const auto& fixed = form.fixedTexts();
    for (size_t n = 0; n < seen.size(); ++n) {
        const report::TextBox& box = seen[n].box;
        const report::TextLayout& l = seen[n].layout;
        FittedText f;
        f.text = box.text;
        f.lines = l.lines;
        f.heightPercent = l.heightPercent;
        f.widthPercent = l.widthPercent;
        f.minHeight = l.minHeight;
        f.minWidth = l.minWidth;
        f.cut = l.cut;
        f.font = box.font;
        f.fixed = !fixed.empty() && seen[n].original >= fixed.data() && seen[n].original < fixed.data() + fixed.size();
        const QString what = QStringLiteral("\"%1\" at %2,%3").arg(shown(box.text)).arg(box.x).arg(box.y);
        if (l.overflows) fit.faults << what + QStringLiteral(": runs out of its box");
        if (l.cut && (f.fixed || !mayBeCut || !mayBeCut(box.text)))
            fit.faults << what + QStringLiteral(": cut to \"%1\"").arg(l.lines.join(u'/'));
        // Even a text that may be cut keeps something of itself: a bare "…" says nothing.
        if (l.cut && l.lines.join(QString()).remove(QChar(0x2026)).trimmed().isEmpty())
            fit.faults << what + QStringLiteral(": cut to nothing");
        // The floor binds what fitting did; a lettering designed that small is the form's.
        if (l.minHeight < std::min(report::kFloorHeight, box.font.height) ||
            l.widthPercent < report::kFloorWidthPercent)
            fit.faults << what + QStringLiteral(": set at %1 high, %2 % wide").arg(l.minHeight).arg(l.widthPercent);
        const QString intoEnd = lineRunningIntoItsEnd(box, l);
        if (!intoEnd.isEmpty())
            fit.faults << what +
                              QStringLiteral(": line \"%1\" runs its text's digit into its number").arg(shown(intoEnd));
        const QRectF boxRect(box.x, box.y, box.w, box.h > 0 ? box.h : l.blockHeight);
        f.box = boxRect;
        const int pitch = l.font.effLinePitch();
        for (qsizetype i = 0; i < l.lines.size(); ++i) {
            const report::Lettering& lf = l.lineFonts[size_t(i)];
            const QRectF r(l.lineLefts[size_t(i)], l.top + pitch * double(i), l.lineWidths[size_t(i)], lf.height);
            if (l.lines[i].trimmed().isEmpty()) continue;
            if (box.w > 0 && !boxRect.adjusted(-1, -1, 1, 1).contains(r))
                fit.faults << what + QStringLiteral(": line \"%1\" leaves its box").arg(shown(l.lines[i]));
            if (!paper.contains(r))
                fit.faults << what + QStringLiteral(": line \"%1\" leaves the paper").arg(shown(l.lines[i]));
            const double mid = r.center().y();
            for (const Rule& rule : rules)
                if (rule.top < mid && rule.bottom > mid && rule.x > r.left() + 10 && rule.x < r.right() - 10)
                    fit.faults << what + QStringLiteral(": line \"%1\" crosses the rule at %2")
                                             .arg(shown(l.lines[i]))
                                             .arg(rule.x);
            for (const Across& rule : across)
                if (rule.y > r.top() + 10 && rule.y < r.bottom() - 10 && rule.left < r.right() - 10 &&
                    rule.right > r.left() + 10)
                    fit.faults << what + QStringLiteral(": line \"%1\" is crossed by the rule at %2")
                                             .arg(shown(l.lines[i]))
                                             .arg(rule.y);
            // A text cut short ("…") on a line that has room beside it for more of it: one
            // more full-width character would still stand on the line. A cut takes what
            // its line holds, whatever the line-breaking rules of whole lines say. Room for
            // one more line under it is CutsWithRoomLeft's part.
            if (!f.fixed && box.w > 0 && l.lines[i].contains(QChar(0x2026))) {
                const int more = report::lineWidth(QString(QChar(0x56FD)), lf);
                if (box.w - l.lineWidths[size_t(i)] >= more)
                    fit.faults << what + QStringLiteral(": line \"%1\" is cut with room beside it (%2 of %3 wide)")
                                             .arg(shown(l.lines[i]))
                                             .arg(l.lineWidths[size_t(i)])
                                             .arg(box.w);
            }
            if (runsIntoNumber(l.lines[i]))
                fit.faults
                    << what + QStringLiteral(": line \"%1\" runs a text's digit into a number").arg(shown(l.lines[i]));
            inks.push_back(Ink{r, n});
            f.lineRects.push_back(r);
            f.lineFonts.push_back(lf);
        }
        fit.texts.push_back(std::move(f));
    }
    // No text over another: the cells of their lines do not meet (a hair of 0.1 mm aside).
    for (size_t a = 0; a < inks.size(); ++a)
        for (size_t b = a + 1; b < inks.size(); ++b) {
            if (inks[a].text == inks[b].text) continue;
            if (mayMeet && mayMeet(*seen[inks[a].text].original, *seen[inks[b].text].original)) continue;
            const QRectF i =
                inks[a].rect.adjusted(10, 10, -10, -10).intersected(inks[b].rect.adjusted(10, 10, -10, -10));
            if (i.isEmpty()) continue;
            fit.faults << QStringLiteral("\"%1\" over \"%2\"")
                              .arg(shown(seen[inks[a].text].box.text), shown(seen[inks[b].text].box.text));
        }
    fit.faults.removeDuplicates();
    return fit;
}

namespace {

// The horizontal rules of the page: y, left, right.
struct Rule {
    double y, left, right;
};

std::vector<Rule> rulesAcross(const report::Form& form)
{
    std::vector<Rule> rules;
    auto addLine = [&](const report::Line& l) {
        if (l.y1 == l.y2)
            rules.push_back(Rule{double(l.y1), double(std::min(l.x1, l.x2)), double(std::max(l.x1, l.x2))});
    };
    auto addBox = [&](const report::Box& b) {
        rules.push_back(Rule{double(b.y), double(b.x), double(b.x + b.w)});
        rules.push_back(Rule{double(b.y + b.h), double(b.x), double(b.x + b.w)});
    };
    for (const auto& l : form.lines()) addLine(l);
    for (const auto& l : form.drawnLines()) addLine(l);
    for (const auto& b : form.boxes()) addBox(b);
    for (const auto& b : form.drawnBoxes()) addBox(b);
    return rules;
}

// The room of the cell a drawn text stands in, top to bottom: between the rules over and
// under its ink, clear of every other text and every other item's place of its column.
// above or below stays at its bound (-1e9, 1e9) where nothing closes the cell there.
struct Room {
    double top, bottom;  // of the text's ink
    double above = -1e9, below = 1e9;
};

Room roomOf(const report::Form& form, const PageFit& fit, size_t n, const std::vector<Rule>& rules)
{
    const FittedText& t = fit.texts[n];
    Room room;
    room.top = t.lineRects.front().top();
    room.bottom = t.lineRects.back().bottom();
    for (const QRectF& r : t.lineRects) {
        room.top = std::min(room.top, r.top());
        room.bottom = std::max(room.bottom, r.bottom());
    }
    const double top = room.top, bottom = room.bottom;
    // The column the text stands in: its box; a rule bounds it where it runs over the
    // text's ink (a rule ending before the middle of a wide box still stands over the
    // lines that reach under it).
    const double left = t.box.left(), right = t.box.right();
    double inkLeft = t.lineRects.front().left(), inkRight = t.lineRects.front().right();
    for (const QRectF& r : t.lineRects) {
        inkLeft = std::min(inkLeft, r.left());
        inkRight = std::max(inkRight, r.right());
    }
    double& above = room.above;
    double& below = room.below;
    for (const Rule& r : rules) {
        if (r.left >= inkRight - 10 || r.right <= inkLeft + 10) continue;
        if (r.y <= top + 10) above = std::max(above, r.y);
        else if (r.y >= bottom - 10) below = std::min(below, r.y);
    }
    // Every other text's ink in the column narrows the room.
    for (size_t m = 0; m < fit.texts.size(); ++m) {
        if (m == n) continue;
        for (const QRectF& r : fit.texts[m].lineRects) {
            if (r.right() <= left + 10 || r.left() >= right - 10) continue;
            if (r.bottom() <= top + 10) above = std::max(above, r.bottom());
            else if (r.top() >= bottom - 10) below = std::min(below, r.top());
            else {
                above = std::max(above, r.bottom());  // beside it in its lines: no room there either
                below = std::min(below, r.top());
            }
        }
    }
    // So does the place the form keeps for another value, filled or not.
    for (const report::Item& item : form.items()) {
        const QRectF r(item.box.x, item.box.y, item.box.w, item.box.h);
        if (item.box.h <= 0 || r == t.box || r.right() <= left + 10 || r.left() >= right - 10) continue;
        if (r.bottom() <= top + 10) above = std::max(above, r.bottom());
        else if (r.top() >= bottom - 10) below = std::min(below, r.top());
    }
    return room;
}

}  // namespace

QStringList CutsWithRoomLeft(const report::Form& form, const PageFit& fit)
{
    const std::vector<Rule> rules = rulesAcross(form);
    const double floor = report::kFloorHeight;
    const double floorPitch = floor * 108 / 100;
    QStringList faults;
    for (size_t n = 0; n < fit.texts.size(); ++n) {
        const FittedText& t = fit.texts[n];
        if (t.lineRects.empty() || !t.lines.join(QString()).contains(QChar(0x2026))) continue;
        Room room = roomOf(form, fit, n, rules);
        // Nothing under it: not in a row the page closes. Nothing over it (a name of the
        // page's head): its further lines go down from its own first line.
        if (room.below > 1e8) continue;
        if (room.above < -1e8) room.above = room.top - 10;
        const int lines = static_cast<int>(t.lineRects.size());
        // The room is the row's, whatever box the form or the report gave the text: lines
        // that fill a box leaving room in its row could have taken that room.
        const double used = room.bottom - room.top;
        // The room less a hair clear of the rules, against one more line at the floor.
        const double needed = floor + floorPitch * lines + 40;
        if (room.below - room.above >= needed)
            faults << QStringLiteral("\"%1\": cut to %2 line(s) %3 high in a cell %4 high")
                          .arg(t.text.left(24))
                          .arg(lines)
                          .arg(used)
                          .arg(room.below - room.above);
    }
    return faults;
}

QStringList SmallerThanTheirCellAllows(const report::Form& form, const PageFit& fit,
                                       const std::function<bool(const FittedText&)>& which,
                                       const report::Lettering* largest)
{
    const std::vector<Rule> rules = rulesAcross(form);
    QStringList faults;
    for (size_t n = 0; n < fit.texts.size(); ++n) {
        const FittedText& t = fit.texts[n];
        if (t.lineRects.empty() || !which(t) || t.box.width() <= 0) continue;
        if (t.lines.join(QString()).contains(QChar(0x2026))) continue;  // CutsWithRoomLeft's part
        const Room room = roomOf(form, fit, n, rules);
        if (room.above < -1e8 || room.below > 1e8) continue;
        const report::Lettering& own = largest ? *largest : t.font;
        const report::Lettering& drawn = t.lineFonts.front();
        const long long drawnSize = static_cast<long long>(drawn.height) * drawn.width;
        const double width = t.box.width();
        // The lines as drawn, and a text of one line broken in two where its halves are
        // most even.
        QStringList lines;
        for (const QString& l : t.lines)
            if (!l.trimmed().isEmpty()) lines << l;
        std::vector<QStringList> settings{lines};
        if (lines.size() == 1 && lines.front().size() >= 2) {
            const QString& one = lines.front();
            qsizetype best = 1;
            int bestWidth = INT_MAX;
            for (qsizetype k = 1; k < one.size(); ++k) {
                const int w =
                    std::max(report::lineWidth(one.left(k), own), report::lineWidth(one.mid(k).trimmed(), own));
                if (w < bestWidth) {
                    bestWidth = w;
                    best = k;
                }
            }
            settings.push_back({one.left(best), one.mid(best).trimmed()});
        }
        for (const QStringList& set : settings) {
            // The largest height the room gives the lines (0.2 mm clear of its bounds, the
            // lines 1.08 of it apart), no larger than the text's own; the characters as wide
            // as the lettering's at that height where the lines are no wider than the cell,
            // narrower down to the floor's share where they are.
            const double k = static_cast<double>(set.size());
            const double h = std::min<double>(own.height, (room.below - room.above - 40) / (1 + 1.08 * (k - 1)));
            if (h < report::kFloorHeight) continue;
            int widest = 0;
            for (const QString& l : set) widest = std::max(widest, report::lineWidth(l, own));
            const double scaled = widest * h / own.height;
            double w = own.width * h / own.height;
            if (scaled > width) {
                const double share = width / scaled;
                if (share * 100 < report::kFloorWidthPercent) continue;
                w *= share;
            }
            if (h * w > drawnSize * 1.15)
                faults << QStringLiteral("\"%1\": %2 line(s) set %3 x %4 where %5 line(s) of its cell take %6 x %7")
                              .arg(t.text.left(24))
                              .arg(lines.size())
                              .arg(drawn.height)
                              .arg(drawn.width)
                              .arg(set.size())
                              .arg(int(h))
                              .arg(int(w));
        }
    }
    faults.removeDuplicates();
    return faults;
}

bool PrintsWhole(const PageFit& fit, const QString& part)
{
    for (const FittedText& t : fit.texts)
        for (const QString& line : t.lines)
            if (line.contains(part)) return true;
    return false;
}

int LinesHoldingAlone(const PageFit& fit, const QString& part)
{
    int alone = 0;
    for (const FittedText& t : fit.texts)
        for (const QString& line : t.lines) {
            if (!line.contains(part)) continue;
            if (line.trimmed() != part) return -1;
            ++alone;
        }
    return alone;
}

QStringList LinesRunningIntoNumber(const PageFit& fit, const QString& siteText, const QString& number)
{
    // Half-width blanks do not part them; a line or a full-width blank does.
    auto bare = [](QString s) { return s.remove(u' '); };
    const QString meeting = bare(siteText).right(1) + bare(number);
    QStringList out;
    for (const FittedText& t : fit.texts)
        for (const QString& line : t.lines)
            if (bare(line).contains(meeting)) out << line;
    return out;
}

bool PrintsWholeText(const PageFit& fit, const QString& text)
{
    auto bare = [](QString s) { return s.remove(u' ').remove(QChar(0x3000)); };
    const QString wanted = bare(text);
    QString all;
    for (const FittedText& t : fit.texts) {
        const QString shown = bare(t.lines.join(QString()));
        if (shown.contains(wanted)) return true;
        all += shown;
    }
    return all.contains(wanted);
}

}  // namespace testsupport
