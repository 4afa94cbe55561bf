#include "platform/outside_headers.h"

#include "print/cell_text.h"

#include "platform/report/render.h"
#include "print/MduPrint_V7.h"

#include <algorithm>
#include <climits>
#include <numeric>

namespace MduPrint_V7 {

namespace {

const QChar kEllipsis(0x2026);

report::Lettering lettering(int width, int height)
{
    report::Lettering l;
    l.name = QStringLiteral("ＭＳ ゴシック");
    l.width = width;
    l.height = height;
    return l;
}

// The heights a text is tried at, largest first: as designed, then 5 % smaller at a
// time, then the floor, as the engine tries them.
std::vector<int> heightsFrom(int height)
{
    std::vector<int> out{height};
    for (int pct = 95; height * pct / 100 > report::kFloorHeight; pct -= 5) out.push_back(height * pct / 100);
    if (height > report::kFloorHeight) out.push_back(report::kFloorHeight);
    return out;
}

// The distance between the lines of a stacked cell: a little over the lettering's
// height, so that more lines go into a row than the engine's wider spacing allows
// while each still stands clear of the next.
int stackPitch(int height) { return height + std::max(12, height * 8 / 100); }

int linesRoom(int boxHeight, int height, int pitch)
{
    if (boxHeight <= 0 || boxHeight < height) return 1;
    return 1 + (boxHeight - height) / std::max(1, pitch);
}

QString withoutBreaks(const QString& s)
{
    QString t = s;
    t.remove(u'\r');
    t.replace(u'\n', u' ');
    return t;
}

// Where the end given apart from a text (a site's number) starts in a value that closes
// with it; -1 where it stands on no line with the text.
int endFromIn(const QString& value, const QString& end)
{
    if (end.isEmpty() || value.size() <= end.size() || !value.endsWith(end)) return -1;
    return static_cast<int>(value.size() - end.size());
}

// A line drawn of a text, end naming the end given apart from it: the drawn text keeps
// where that end starts on its line, so that the page tells the two apart.
void drawLine(report::Form& form, const report::Lettering& f, int x, int y, int width, const QString& line,
              const QString& end = {})
{
    form.setFont(f.width, f.height, f.name);
    PrintFittedText(form, x, y, width, line);
    const int from = endFromIn(line, end);
    if (from >= 0) form.markDrawnEnd(from);
}

}  // namespace

namespace {

// The narrowest characters the page sets a line of the lettering in: their share of the
// width rounded up to whole units, as the page rounds them, not the bare share.
report::Lettering narrowestOf(const report::Lettering& font)
{
    report::Lettering narrowest = font;
    narrowest.width = narrowest.pitch = std::max(2, (font.width * report::kFloorWidthPercent + 99) / 100);
    narrowest.halfWidth = narrowest.halfPitch = narrowest.width / 2;
    narrowest.fitWidth = 0;
    return narrowest;
}

// The lettering with its full-width characters full wide (half-width ones half that),
// its height and line pitch kept.
report::Lettering atFullWidth(const report::Lettering& font, int full)
{
    report::Lettering l = font;
    l.width = l.pitch = full;
    l.halfWidth = l.halfPitch = full / 2;
    l.fitWidth = 0;
    return l;
}

// The text broken where the lettering itself fills the width, the end joined as
// BreakCellText joins it.
QStringList breakAt(const CellText& t, const report::Lettering& font, int width)
{
    QStringList lines;
    if (!t.text.isEmpty()) lines = WrapCellText(t.text, font, width);
    if (!t.end.isEmpty()) {
        if (!t.endOnOwnLine && !lines.isEmpty() && report::lineWidth(lines.back() + t.end, font) <= width)
            lines.back() += t.end;
        else lines << t.end;
    }
    return lines;
}

}  // namespace

OneWidthLines LinesInOneWidth(const CellText& cell, const report::Lettering& font, int width, const QStringList& lines)
{
    if (lines.size() <= 1 || width <= 0) return {lines, font};
    CellText t{withoutBreaks(cell.text), withoutBreaks(cell.end), cell.endOnOwnLine && !cell.end.isEmpty()};
    // An end its cell had no line for stands after a full-width blank, as it was broken.
    if (t.endOnOwnLine && lines.join(QString()) == EndAfterBlank(t).whole()) t = EndAfterBlank(t);
    const report::Lettering narrowest = narrowestOf(font);
    // A text that gave way to its cell fills its lines in the narrowest lettering.
    if (lines.join(QString()) != t.whole()) return {lines, narrowest};
    // Otherwise the widest lettering that sets the text in as many lines, each line
    // filling the width no further than the lettering itself.
    for (int full = std::max(font.width, narrowest.width); full > narrowest.width; full -= 2) {
        const report::Lettering l = full >= font.width ? font : atFullWidth(font, full);
        const QStringList again = breakAt(t, l, width);
        if (again.size() <= lines.size() &&
            std::all_of(again.begin(), again.end(), [&](const QString& s) { return report::lineWidth(s, l) <= width; }))
            return {again, l};
    }
    return {lines, narrowest};
}

CellText EndAfterBlank(const CellText& t)
{
    if (t.end.isEmpty() || t.text.isEmpty()) return CellText{t.text, t.end, false, t.spareFrom, t.spareSize};
    if (!t.endOnOwnLine) return t;
    return CellText{t.text, QString(QChar(0x3000)) + t.end, false, t.spareFrom, t.spareSize};
}

bool HoldsOnOneLine(const QString& text, const report::Lettering& font, int width)
{
    return report::lineWidth(text, font) <= width || report::lineWidth(text, narrowestOf(font)) <= width;
}

report::Lettering LetteringAtHeight(const report::Lettering& font, int height)
{
    if (font.height <= 0 || height == font.height) return font;
    auto s = [&](int v) { return v > 0 ? std::max(1, v * height / font.height) : 0; };
    report::Lettering l = font;
    l.width = s(font.width);
    l.height = s(font.height);
    l.halfWidth = s(font.halfWidth);
    l.pitch = s(font.pitch);
    l.halfPitch = s(font.halfPitch);
    l.linePitch = s(font.linePitch);
    l.fitWidth = s(font.fitWidth);
    return l;
}

QStringList BreakCellText(const CellText& cell, const report::Lettering& font, int width, int maxLines)
{
    const CellText t{withoutBreaks(cell.text), withoutBreaks(cell.end), cell.endOnOwnLine && !cell.end.isEmpty()};
    maxLines = std::max(1, maxLines);
    auto holds = [&](const QString& s) { return HoldsOnOneLine(s, font, width); };
    const QString whole = t.whole();
    if (width <= 0) return {whole};
    if (!t.endOnOwnLine && holds(whole)) return {whole};
    if (t.endOnOwnLine && maxLines >= 2 && holds(t.text)) return {t.text, t.end};
    // Lines broken where their narrowest setting fills the width.
    QStringList lines;
    if (!t.text.isEmpty()) lines = WrapCellText(t.text, narrowestOf(font), width);
    if (!t.end.isEmpty()) {
        if (!t.endOnOwnLine && !lines.isEmpty() && holds(lines.back() + t.end)) lines.back() += t.end;
        else lines << t.end;
    }
    if (lines.size() <= maxLines) return lines;

    if (t.endOnOwnLine) {
        // A cell short of a line for an end of its own line keeps it apart from the text by
        // a full-width blank on the text's last line where that keeps the text whole (and
        // in a cell of one line): never run on into it.
        const CellText joined = EndAfterBlank(t);
        if (maxLines == 1 || BreakCellText(joined, font, width).size() <= maxLines)
            return BreakCellText(joined, font, width, maxLines);
        // The text gives way in any case: the end keeps its own line under what is left.
        QStringList out = BreakCellText(CellText{t.text, QString()}, font, width, maxLines - 1);
        out << t.end;
        return out;
    }
    // Too few lines: those before the last as broken, the last with what it holds of the
    // rest of the text before "…" and the end.
    QStringList out = lines.mid(0, maxLines - 1);
    const qsizetype used = std::accumulate(out.begin(), out.end(), qsizetype(0),
                                           [](qsizetype n, const QString& l) { return n + l.size(); });
    const QString rest = t.text.mid(used);
    const QString tail = QString(kEllipsis) + t.end;
    qsizetype lo = 0, hi = rest.size();
    while (lo < hi) {
        const qsizetype mid = (lo + hi + 1) / 2;
        if (holds(rest.left(mid) + tail)) lo = mid;
        else hi = mid - 1;
    }
    if (lo > 0 && rest[lo - 1].isHighSurrogate()) --lo;
    // What the line holds of the rest, a blank at its end too: a cut fills its line.
    out << rest.left(lo) + tail;
    return out;
}

int HeightAtFloor(const CellText& text, const report::Lettering& font, int width)
{
    const int h = report::kFloorHeight;
    const auto lines = static_cast<int>(BreakCellText(text, LetteringAtHeight(font, h), width).size());
    return h + std::max(0, lines - 1) * stackPitch(h);
}

namespace {

// How large (height by width of a character) one line of the width sets the text in the
// lettering: as it is where it holds the text, narrower down to the floor's share, then
// smaller in both measures, as the engine fits a line.
long long oneLineSize(const QString& text, const report::Lettering& font, int width)
{
    const int needed = report::lineWidth(text, font);
    const long long own = static_cast<long long>(font.height) * font.width;
    if (needed <= width || needed <= 0) return own;
    const double share = double(width) / needed, floor = report::kFloorWidthPercent / 100.0;
    if (share >= floor) return static_cast<long long>(own * share);
    return static_cast<long long>(own * floor * (share / floor) * (share / floor));
}

// The text on two lines or more in a cell of the width and height, whole, in one
// lettering as large as it goes; no lines where even the floor does not hold it so.
OneWidthLines severalLines(const CellText& text, const report::Lettering& font, int width, int height)
{
    for (int h : heightsFrom(font.height)) {
        const report::Lettering f = LetteringAtHeight(font, h);
        QStringList lines = BreakCellText(text, f, width);
        // One narrow line: the same text broken where the lettering itself fills the line.
        if (lines.size() == 1) lines = breakAt(CellText{withoutBreaks(text.text), withoutBreaks(text.end)}, f, width);
        if (lines.size() < 2 || static_cast<int>(lines.size()) > linesRoom(height, h, stackPitch(h))) continue;
        if (lines.join(QString()).contains(kEllipsis)) continue;
        return LinesInOneWidth(text, f, width, lines);
    }
    return {};
}

long long sizeOf(const report::Lettering& l) { return static_cast<long long>(l.height) * l.width; }

}  // namespace

void PrintStackedTexts(report::Form& form, const CellBox& cell, const std::vector<StackedText>& given, OneLine rule,
                       bool inRow)
{
    // An empty text takes no line.
    std::vector<StackedText> texts;
    texts.reserve(given.size());
    for (const StackedText& s : given)
        if (!s.text.whole().isEmpty()) texts.push_back(s);
    if (texts.empty()) return;
    const report::Lettering saved = form.font();
    auto own = [](const StackedText& s) { return lettering(s.letterWidth, s.letterHeight); };
    // A drawn text on its own line starts at its own x where it has one.
    auto ownX = [&](const StackedText& s) { return s.x > cell.x ? s.x : cell.x; };
    auto ownWidth = [&](const StackedText& s) { return cell.x + cell.width - ownX(s); };
    auto apart = [](const CellText& t) { return t.endOnOwnLine && !t.end.isEmpty() && !t.text.isEmpty(); };
    const bool twoLines =
        cell.height <= 0 || linesRoom(cell.height, report::kFloorHeight, stackPitch(report::kFloorHeight)) >= 2;
    // The text of its own line: an end on its own line a full-width blank after the text.
    auto oneLine = [&](const CellText& t) { return apart(t) ? t.text + QChar(0x3000) + t.end : t.whole(); };

    // Each on its own line where that holds it: an item by its own box, a drawn text by
    // the cell, whose height its line keeps to.
    const bool ownLines = std::all_of(texts.begin(), texts.end(), [&](const StackedText& s) {
        // An end on its own line shares the text's line only in a cell of one line.
        if (apart(s.text) && twoLines) return false;
        if (s.item.isEmpty() && cell.height > 0 && (s.y < cell.top || s.y + s.letterHeight > cell.top + cell.height))
            return false;
        if (!s.item.isEmpty()) {
            const report::Item* it = form.item(s.item);
            if (it) return HoldsOnOneLine(oneLine(s.text), it->box.font, it->box.w);
        }
        report::Lettering l = own(s);
        if (rule == OneLine::Smaller && l.height > report::kFloorHeight) l = LetteringAtHeight(l, report::kFloorHeight);
        return HoldsOnOneLine(oneLine(s.text), l, ownWidth(s));
    });
    auto setItem = [&](const StackedText& s, const QString& value) {
        if (report::Item* it = form.item(s.item)) {
            it->box.wrap = false;
            it->setValue(value, endFromIn(value, s.text.end));
        }
    };
    // A text alone in a cell of several lines that one line holds only narrower or
    // smaller than its lettering takes the cell's lines instead where they set it larger.
    if (ownLines && texts.size() == 1 && texts[0].item.isEmpty() && twoLines && cell.height > 0) {
        const StackedText& s = texts[0];
        const OneWidthLines set = severalLines(s.text, own(s), cell.width, cell.height);
        if (!set.lines.isEmpty() && sizeOf(set.font) > oneLineSize(oneLine(s.text), own(s), ownWidth(s))) {
            const int pitch = stackPitch(set.font.height);
            int y = cell.top + (cell.height - (set.font.height + pitch * int(set.lines.size() - 1))) / 2;
            for (const QString& line : set.lines) {
                drawLine(form, set.font, cell.x, y, cell.width, line, s.text.end);
                y += pitch;
            }
            form.setFont(saved.width, saved.height, saved.name);
            return;
        }
    }
    if (ownLines) {
        for (const StackedText& s : texts) {
            if (!s.item.isEmpty()) setItem(s, oneLine(s.text));
            else drawLine(form, own(s), ownX(s), s.y, ownWidth(s), oneLine(s.text), s.text.end);
        }
        form.setFont(saved.width, saved.height, saved.name);
        return;
    }

    // Stacked in one lettering: the smallest the texts were given, as large as it goes.
    const StackedText& smallest =
        *std::min_element(texts.begin(), texts.end(),
                          [](const StackedText& a, const StackedText& b) { return a.letterHeight < b.letterHeight; });
    const report::Lettering base = own(smallest);
    const int n = static_cast<int>(texts.size());
    std::vector<QStringList> lines(texts.size());
    report::Lettering f = base;
    // Every text broken at the lettering f: the lines they take in all.
    const auto breakAll = [&] {
        int total = 0;
        for (int i = 0; i < n; ++i) {
            lines[size_t(i)] = BreakCellText(texts[size_t(i)].text, f, cell.width);
            total += static_cast<int>(lines[size_t(i)].size());
        }
        return total;
    };
    bool placed = false;
    for (int h : heightsFrom(base.height)) {
        f = LetteringAtHeight(base, h);
        if (breakAll() <= linesRoom(cell.height, h, stackPitch(h))) {
            placed = true;
            break;
        }
    }
    if (!placed) {
        // Too few lines for every end on its own line even at the floor: the texts keep
        // their ends after a full-width blank, from the last text up, as far as that
        // gives each text the lines it needs, at the largest lettering that does.
        for (int h : heightsFrom(base.height)) {
            f = LetteringAtHeight(base, h);
            const int room = linesRoom(cell.height, h, stackPitch(h));
            int total = breakAll();
            for (int i = n - 1; i >= 0 && total > room; --i) {
                const CellText& t = texts[size_t(i)].text;
                if (!apart(t)) continue;
                QStringList joined = BreakCellText(EndAfterBlank(t), f, cell.width);
                total -= static_cast<int>(lines[size_t(i)].size() - joined.size());
                lines[size_t(i)] = std::move(joined);
            }
            if (total <= room) {
                placed = true;
                break;
            }
        }
    }
    if (!placed && !inRow && twoLines) {
        // Too few lines even at the floor: a cell of several lines takes its whole row
        // first (one of a single line is the report's choice, beside texts yet to come).
        const CellBox row = CellInItsRow(form, cell);
        if (row.height > cell.height) {
            form.setFont(saved.width, saved.height, saved.name);
            PrintStackedTexts(form, row, given, rule, true);
            return;
        }
    }
    if (!placed) {
        const int room = linesRoom(cell.height, f.height, stackPitch(f.height));
        if (n > room) {
            // Not even a line each: every text keeps its own line, shortened to it.
            for (const StackedText& s : texts) {
                const QString line =
                    BreakCellText(s.text, LetteringAtHeight(own(s), report::kFloorHeight), ownWidth(s), 1).front();
                if (!s.item.isEmpty()) setItem(s, line);
                else drawLine(form, own(s), ownX(s), s.y, ownWidth(s), line, s.text.end);
            }
            form.setFont(saved.width, saved.height, saved.name);
            return;
        }
        // A line each, the rest to the texts in order.
        int spare = room - n;
        for (int i = 0; i < n; ++i) {
            const int need = static_cast<int>(lines[size_t(i)].size());
            const int given = 1 + std::min(need - 1, spare);
            spare -= given - 1;
            lines[size_t(i)] = BreakCellText(texts[size_t(i)].text, f, cell.width, given);
        }
    }
    int total = 0;
    for (const QStringList& l : lines) total += static_cast<int>(l.size());
    const int pitch = stackPitch(f.height);
    int y = cell.top + (cell.height - (f.height + pitch * (total - 1))) / 2;
    for (int i = 0; i < n; ++i) {
        if (!texts[size_t(i)].item.isEmpty()) setItem(texts[size_t(i)], QString());
        // Every line of one text in one lettering.
        const OneWidthLines set = LinesInOneWidth(texts[size_t(i)].text, f, cell.width, lines[size_t(i)]);
        for (const QString& line : set.lines) {
            drawLine(form, set.font, cell.x, y, cell.width, line, texts[size_t(i)].text.end);
            y += pitch;
        }
    }
    form.setFont(saved.width, saved.height, saved.name);
}

void PrintCellText(report::Form& form, const CellBox& cell, int y, const CellText& text, OneLine rule)
{
    const report::Lettering f = form.font();
    PrintStackedTexts(form, cell, {StackedText{text, y, f.width, f.height, {}}}, rule);
}

namespace {

// The letterings of a block from the given one down to the floor, largest first: at each
// height of the engine's steps, narrower down to the floor's share.
std::vector<report::Lettering> blockLetterings(const report::Lettering& base)
{
    std::vector<report::Lettering> out;
    for (int h : heightsFrom(base.height)) {
        const report::Lettering at = LetteringAtHeight(base, h);
        const int narrowest = narrowestOf(at).width;
        out.push_back(at);
        for (int full = at.width - 2; full > narrowest; full -= 2) out.push_back(atFullWidth(at, full));
        if (narrowest < at.width) out.push_back(atFullWidth(at, narrowest));
    }
    return out;
}

bool fitsWidth(const QStringList& lines, const report::Lettering& l, int width)
{
    return std::all_of(lines.begin(), lines.end(), [&](const QString& s) { return report::lineWidth(s, l) <= width; });
}

// The parts of a band's text in the order they give way: its spare part (a study
// point's municipality), then its own text after it. What stands before the spare part
// (a mark) and the end stay whole.
struct GivingWay {
    QString before, spare, spareAsGiven, own;
};

GivingWay givingWayOf(const CellText& t)
{
    if (t.spareFrom < 0 || t.spareSize < 0 || t.spareFrom + t.spareSize > t.text.size())
        return {{}, {}, {}, withoutBreaks(t.text)};
    QString spare = t.text.mid(t.spareFrom, t.spareSize);
    const QString given = spare;
    while (!spare.isEmpty() && spare.back().isSpace()) spare.chop(1);
    return {t.text.left(t.spareFrom), spare, given, withoutBreaks(t.text.mid(t.spareFrom + t.spareSize))};
}

// The text keeping at most spare characters of its spare part and own of its own text,
// each followed by "…" where some of it is left out.
CellText keeping(const CellText& t, const GivingWay& g, qsizetype spare, qsizetype own)
{
    auto part = [](const QString& whole, const QString& asGiven, qsizetype k) {
        if (k >= whole.size()) return asGiven;
        QString kept = whole.left(k);
        while (!kept.isEmpty() && kept.back().isSpace()) kept.chop(1);
        return kept + kEllipsis;
    };
    return CellText{g.before + part(g.spare, g.spareAsGiven, spare) + part(g.own, g.own, own), t.end, t.endOnOwnLine};
}

// One text at its shortest that keeps k characters of its start: the start, "…" where
// some of it is left out, and its end.
QString keepingStart(const CellText& t, qsizetype k)
{
    const QString text = withoutBreaks(t.text), end = withoutBreaks(t.end);
    QString start = text.left(k);
    const bool cut = start.size() < text.size();
    if (cut) start += kEllipsis;
    else if (t.endOnOwnLine && !end.isEmpty()) start += QChar(0x3000);
    return start + end;
}

// Items set after each other on lines of the width, a full-width blank apart, a new line
// where the next does not hold.
QStringList packed(const QStringList& items, const report::Lettering& l, int width)
{
    QStringList lines;
    for (const QString& item : items) {
        if (!lines.isEmpty() && report::lineWidth(lines.back() + QChar(0x3000) + item, l) <= width)
            lines.back() += QChar(0x3000) + item;
        else lines << item;
    }
    return lines;
}

// The texts one after another, a full-width blank apart, broken onto the lines of the
// width: each text's end whole on the line that ends the text (after a full-width blank
// where it has its own line elsewhere).
// fresh: the texts that start a line of their own all the same.
QStringList runTogether(const std::vector<StackedText>& texts, const report::Lettering& l, int width,
                        const std::vector<bool>& fresh)
{
    const QChar blank(0x3000);
    QStringList lines;
    QString last;
    auto startOfLine = [&](QString s) {
        while (s.startsWith(blank)) s.remove(0, 1);
        return s;
    };
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i < fresh.size() && fresh[i] && !last.isEmpty()) {
            lines << last;
            last.clear();
        }
        const CellText t = EndAfterBlank(texts[i].text);
        const QString body = withoutBreaks(t.text), end = withoutBreaks(t.end);
        const QString sep = last.isEmpty() ? QString() : QString(blank);
        if (!body.isEmpty()) {
            QStringList wrapped = report::wrapLine(last + sep + body, l, width);
            if (!last.isEmpty() && wrapped.size() > 1 && wrapped.front().size() <= last.size() + sep.size()) {
                // Nothing of the text goes on the line before: it starts a line of its own,
                // broken as that line's width allows, without the blank that went with the
                // break.
                lines << last;
                last.clear();
                wrapped = report::wrapLine(body, l, width);
            }
            for (qsizetype i = 0; i + 1 < wrapped.size(); ++i) lines << (i == 0 ? wrapped[i] : startOfLine(wrapped[i]));
            last = wrapped.size() > 1 ? startOfLine(wrapped.back()) : wrapped.back();
        } else {
            last += sep;
        }
        if (end.isEmpty()) continue;
        if (report::lineWidth(last + end, l) <= width) {
            last += end;
        } else {
            if (!last.isEmpty()) lines << last;
            last = startOfLine(end);
        }
    }
    if (!last.isEmpty()) lines << last;
    return lines;
}

}  // namespace

void PrintTextsInBand(report::Form& form, const CellBox& band, const std::vector<StackedText>& given)
{
    std::vector<StackedText> texts;
    texts.reserve(given.size());
    for (const StackedText& s : given)
        if (!s.text.whole().isEmpty()) texts.push_back(s);
    if (texts.empty() || band.width <= 0) return;
    const report::Lettering saved = form.font();
    const int n = static_cast<int>(texts.size());
    const int width = band.width, bottom = band.top + band.height;
    auto apart = [](const CellText& t) { return t.endOnOwnLine && !t.end.isEmpty() && !t.text.isEmpty(); };
    // The smallest lettering the texts were given is the block's.
    const StackedText& smallest =
        *std::min_element(texts.begin(), texts.end(),
                          [](const StackedText& a, const StackedText& b) { return a.letterHeight < b.letterHeight; });
    const report::Lettering base = lettering(smallest.letterWidth, smallest.letterHeight);
    const std::vector<report::Lettering> letterings = blockLetterings(base);
    auto draw = [&](const report::Lettering& l, const std::vector<QStringList>& lines) {
        int total = 0;
        for (const QStringList& t : lines) total += static_cast<int>(t.size());
        const int pitch = stackPitch(l.height);
        int y = band.top + (band.height - (l.height + pitch * (total - 1))) / 2;
        for (const QStringList& t : lines)
            for (const QString& line : t) {
                drawLine(form, l, band.x, y, width, line);
                y += pitch;
            }
        form.setFont(saved.width, saved.height, saved.name);
    };

    // Each on its own line, at its own place, while every place lies in the band and one
    // line of the lettering holds every text (an end of its own line only in a band of
    // one line).
    const bool places = std::all_of(texts.begin(), texts.end(), [&](const StackedText& s) {
        return s.y >= band.top && s.y + smallest.letterHeight <= bottom && !apart(s.text);
    });
    if (places) {
        for (const report::Lettering& l : letterings) {
            if (l.height != base.height) break;
            if (std::all_of(texts.begin(), texts.end(),
                            [&](const StackedText& s) { return report::lineWidth(s.text.whole(), l) <= width; })) {
                for (const StackedText& s : texts) drawLine(form, l, band.x, s.y, width, withoutBreaks(s.text.whole()));
                form.setFont(saved.width, saved.height, saved.name);
                return;
            }
        }
    }

    // Stacked, whole: the largest lettering that gives every text the lines it needs, the
    // ends of their own lines joined to their texts from the last text up where the band
    // is short of lines for them.
    std::vector<QStringList> lines(texts.size());
    for (const report::Lettering& l : letterings) {
        const int room = linesRoom(band.height, l.height, stackPitch(l.height));
        int total = 0;
        for (int i = 0; i < n; ++i) {
            lines[size_t(i)] = breakAt(texts[size_t(i)].text, l, width);
            total += static_cast<int>(lines[size_t(i)].size());
        }
        for (int i = n - 1; i >= 0 && total > room; --i) {
            if (!apart(texts[size_t(i)].text)) continue;
            QStringList joined = breakAt(EndAfterBlank(texts[size_t(i)].text), l, width);
            total -= static_cast<int>(lines[size_t(i)].size() - joined.size());
            lines[size_t(i)] = std::move(joined);
        }
        if (total <= room &&
            std::all_of(lines.begin(), lines.end(), [&](const QStringList& t) { return fitsWidth(t, l, width); })) {
            draw(l, lines);
            return;
        }
    }

    // Whole, one after another: a text starts on the line where the one before it ends,
    // but on a line of its own wherever the band still holds them all so, from the top.
    if (n > 1)
        for (const report::Lettering& l : letterings) {
            const int room = linesRoom(band.height, l.height, stackPitch(l.height));
            std::vector<bool> fresh(texts.size(), false);
            QStringList set = runTogether(texts, l, width, fresh);
            if (static_cast<int>(set.size()) > room || !fitsWidth(set, l, width)) continue;
            for (size_t i = 1; i < texts.size(); ++i) {
                fresh[i] = true;
                QStringList tried = runTogether(texts, l, width, fresh);
                if (static_cast<int>(tried.size()) <= room && fitsWidth(tried, l, width)) set = std::move(tried);
                else fresh[i] = false;
            }
            draw(l, {set});
            return;
        }

    // At the floor, narrowest, short of lines for every text whole.
    const report::Lettering floor = letterings.back();
    const int room = linesRoom(band.height, floor.height, stackPitch(floor.height));
    // One after another on the band's lines, their parts giving way in order: the spare
    // parts alike, then the own texts alike; what the lines have left then goes to each
    // text in turn, so that no line keeps room beside a text cut short there. A point's
    // own text and number so stay as long as the band has lines for them.
    std::vector<GivingWay> parts;
    parts.reserve(texts.size());
    for (const StackedText& s : texts) parts.push_back(givingWayOf(s.text));
    std::vector<qsizetype> spareKept(texts.size()), ownKept(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) ownKept[i] = parts[i].own.size();
    auto setOf = [&] {
        std::vector<StackedText> shorter = texts;
        for (size_t i = 0; i < texts.size(); ++i)
            shorter[i].text = keeping(texts[i].text, parts[i], spareKept[i], ownKept[i]);
        return runTogether(shorter, floor, width, {});
    };
    auto fits = [&](const QStringList& set) {
        return static_cast<int>(set.size()) <= room && fitsWidth(set, floor, width);
    };
    // The texts take more of a part by turns, a character each, while the lines still
    // hold them all: what is left goes to them alike, not to the first.
    auto fill = [&](std::vector<qsizetype>& kept, auto whole, auto may) {
        std::vector<bool> done(texts.size(), false);
        for (bool more = true; more;) {
            more = false;
            for (size_t i = 0; i < texts.size(); ++i) {
                if (done[i] || !may(i) || kept[i] >= whole(i)) continue;
                ++kept[i];
                if (fits(setOf())) {
                    more = true;
                } else {
                    --kept[i];
                    done[i] = true;
                }
            }
        }
    };
    auto spareOf = [&](size_t i) { return parts[i].spare.size(); };
    auto ownOf = [&](size_t i) { return parts[i].own.size(); };
    auto always = [](size_t) { return true; };
    qsizetype longestSpare = 0, longestOwn = 0;
    for (const GivingWay& g : parts) {
        longestSpare = std::max(longestSpare, g.spare.size());
        longestOwn = std::max(longestOwn, g.own.size());
    }
    for (qsizetype k = longestSpare; k >= 0; --k) {
        for (size_t i = 0; i < texts.size(); ++i) spareKept[i] = std::min(k, spareOf(i));
        if (!fits(setOf())) continue;
        fill(spareKept, spareOf, always);
        draw(floor, {setOf()});
        return;
    }
    std::fill(spareKept.begin(), spareKept.end(), 0);
    for (qsizetype k = longestOwn - 1; k >= 1; --k) {
        for (size_t i = 0; i < texts.size(); ++i) ownKept[i] = std::min(k, ownOf(i));
        if (!fits(setOf())) continue;
        fill(ownKept, ownOf, always);
        // A text whose own text stays whole takes back of its spare part what the lines
        // still hold.
        fill(spareKept, spareOf, [&](size_t i) { return ownKept[i] >= ownOf(i); });
        draw(floor, {setOf()});
        return;
    }
    // Not even a character of each own text: each keeps its start and its end, shortened
    // alike, several to a line, its spare part left out.
    for (size_t i = 0; i < texts.size(); ++i)
        texts[i].text = CellText{parts[i].before + parts[i].own, texts[i].text.end, texts[i].text.endOnOwnLine};
    qsizetype longest = 0;
    for (const StackedText& s : texts) longest = std::max(longest, s.text.text.size());
    QStringList items;
    for (qsizetype k = longest; k >= 1; --k) {
        items.clear();
        for (const StackedText& s : texts) items << keepingStart(s.text, k);
        const QStringList set = packed(items, floor, width);
        if (set.size() <= room && fitsWidth(set, floor, width)) {
            draw(floor, {set});
            return;
        }
    }
    // Not even a mark and an end each: the lines the band has, the last ending in "…".
    QStringList set = packed(items, floor, width).mid(0, room);
    const QString more = QString(QChar(0x3000)) + kEllipsis;
    while (report::lineWidth(set.back() + more, floor) > width && set.back().contains(QChar(0x3000)))
        set.back().truncate(set.back().lastIndexOf(QChar(0x3000)));
    set.back() += more;
    draw(floor, {set});
}

namespace {

// The height of a row a text of the box may take: from the nearest horizontal rule over
// the box's middle to the nearest under it, across the box's width, and clear of every
// other text and item of its column over and under it, kRowClearance clear of each.
// The box itself where nothing closes it under or over, or where another text stands
// beside it in its lines.
constexpr int kRowClearance = 30;

struct Span {
    int top = 0;
    int height = 0;
};

Span rowAround(const report::Form& form, const report::TextBox& box, const report::TextBox* self)
{
    const int left = box.x, right = box.x + box.w, top = box.y, bottom = box.y + box.h, middle = box.y + box.h / 2;
    const Span own{box.y, box.h};
    if (box.w <= 0 || box.h <= 0) return own;
    int above = INT_MIN, below = INT_MAX;
    auto across = [&](int x1, int x2) { return std::min(x1, x2) < right - 10 && std::max(x1, x2) > left + 10; };
    for (const int y : RulesAcross(form, left + 10, right - 10)) {
        if (y <= middle) above = std::max(above, y);
        else below = std::min(below, y);
    }
    if (above == INT_MIN || below == INT_MAX) return own;
    bool beside = false;
    auto other = [&](int x1, int x2, int y1, int y2) {
        if (!across(x1, x2) || y2 <= above || y1 >= below) return;
        if (y2 <= top + 10) above = std::max(above, y2);
        else if (y1 >= bottom - 10) below = std::min(below, y1);
        else beside = true;
    };
    // A text by its ink (a number set right in a box from the page's edge stands only
    // at the box's end), the place of another item whether filled or not.
    auto ink = [&](const report::TextBox& t) {
        if (t.text.trimmed().isEmpty()) return;
        const report::TextLayout l = report::layoutText(t);
        for (size_t i = 0; i < l.lineLefts.size(); ++i) {
            const int y = static_cast<int>(l.top) + l.font.effLinePitch() * static_cast<int>(i);
            other(static_cast<int>(l.lineLefts[i]), static_cast<int>(l.lineLefts[i]) + l.lineWidths[i], y,
                  y + l.lineFonts[i].height);
        }
    };
    for (const report::TextBox& t : form.fixedTexts()) ink(t);
    for (const report::TextBox& t : form.drawnTexts()) ink(t);
    for (const report::Item& i : form.items())
        if (&i.box != self && i.visible && i.box.h > 0) other(i.box.x, i.box.x + i.box.w, i.box.y, i.box.y + i.box.h);
    if (beside) return own;
    const Span row{above + kRowClearance, below - above - 2 * kRowClearance};
    return row.height > box.h ? row : own;
}

}  // namespace

void SetItemKeepingEnd(report::Form& form, const QString& itemName, const CellText& text, int rowTop, int rowHeight)
{
    report::Item* it = form.item(itemName);
    if (!it) return;
    const QString whole = text.whole();
    // The room of its row: the one given, as far as nothing else of the column stands in it.
    Span row = rowAround(form, it->box, &it->box);
    if (rowHeight > 0) {
        const int bottom = std::min(row.top + row.height, rowTop + rowHeight);
        row.top = std::max(row.top, rowTop);
        row.height = bottom - row.top;
    }
    if (!text.endOnOwnLine && HoldsOnOneLine(whole, it->box.font, it->box.w)) {
        // One line, unless it holds the text only narrower or smaller than the lines of
        // its row would set it: the larger of the two.
        const OneWidthLines set = severalLines(text, it->box.font, it->box.w, row.height);
        if (!set.lines.isEmpty() && sizeOf(set.font) > oneLineSize(whole, it->box.font, it->box.w)) {
            const int pitch = stackPitch(set.font.height);
            const int used = set.font.height + pitch * static_cast<int>(set.lines.size() - 1);
            it->box.y = row.top + (row.height - used) / 2;
            it->box.h = used;
            it->box.font = set.font;
            it->box.font.linePitch = pitch;
            it->box.wrap = false;
            it->box.fit = true;
            const QString value = set.lines.join(QStringLiteral("\r\n"));
            it->setValue(value, endFromIn(value, text.end));
            return;
        }
        it->box.wrap = false;
        it->setValue(whole, endFromIn(whole, text.end));
        return;
    }
    // The lines of the text in the box as large as they go, at the box's own line pitch
    // or, where that leaves one line too few, at the closer pitch of a stacked cell;
    // none when even the floor gives too few.
    const report::Lettering designed = it->box.font;
    auto fitted = [&text, &designed](const report::TextBox& box, report::Lettering& f) {
        for (int h : heightsFrom(designed.height)) {
            f = LetteringAtHeight(designed, h);
            const QStringList l = BreakCellText(text, f, box.w);
            if (l.size() <= linesRoom(box.h, h, f.effLinePitch())) return l;
            if (l.size() <= linesRoom(box.h, h, stackPitch(h))) {
                f.linePitch = stackPitch(h);
                return l;
            }
        }
        return QStringList();
    };
    const report::TextBox given = it->box;
    report::Lettering f = designed;
    QStringList lines = fitted(it->box, f);
    // Lines the box sets smaller than their lettering take the row where it sets them larger.
    if (!lines.isEmpty() && f.height < designed.height && row.height > it->box.h) {
        report::TextBox inRow = it->box;
        inRow.y = row.top;
        inRow.h = row.height;
        report::Lettering larger = designed;
        const QStringList set = fitted(inRow, larger);
        if (!set.isEmpty() && larger.height > f.height) {
            it->box.y = row.top;
            it->box.h = row.height;
            lines = set;
            f = larger;
        }
    }
    if (lines.isEmpty() && rowHeight > it->box.h) {
        it->box.y = rowTop;
        it->box.h = rowHeight;
        lines = fitted(it->box, f);
    }
    // Still too short: the box takes its row's whole height before the text is cut.
    if (lines.isEmpty()) {
        const Span row = rowAround(form, given, &it->box);
        if (row.height > it->box.h) {
            it->box.y = row.top;
            it->box.h = row.height;
            lines = fitted(it->box, f);
        }
    }
    const report::TextBox& box = it->box;
    if (lines.isEmpty()) {
        f.linePitch = stackPitch(f.height);
        lines = BreakCellText(text, f, box.w, linesRoom(box.h, f.height, f.linePitch));
    }
    // The lines are broken here, where the end is known, all in one lettering: the
    // engine only fits them, in the lettering they were broken for.
    const OneWidthLines set = LinesInOneWidth(text, f, box.w, lines);
    lines = set.lines;
    f = set.font;
    it->box.font = f;
    it->box.wrap = false;
    it->box.fit = true;
    const QString value = lines.join(QStringLiteral("\r\n"));
    it->setValue(value, endFromIn(value, text.end));
}

std::vector<int> RulesAcross(const report::Form& form, int left, int right)
{
    std::vector<int> rules;
    auto rule = [&](int y, int x1, int x2) {
        if (std::min(x1, x2) < right && std::max(x1, x2) > left) rules.push_back(y);
    };
    for (const auto* lines : {&form.lines(), &form.drawnLines()})
        for (const report::Line& l : *lines)
            if (l.y1 == l.y2) rule(l.y1, l.x1, l.x2);
    for (const auto* boxes : {&form.boxes(), &form.drawnBoxes()})
        for (const report::Box& b : *boxes) {
            rule(b.y, b.x, b.x + b.w);
            rule(b.y + b.h, b.x, b.x + b.w);
        }
    return rules;
}

CellBox CellInItsRow(const report::Form& form, const CellBox& cell)
{
    report::TextBox box;
    box.x = cell.x;
    box.y = cell.top;
    box.w = cell.width;
    box.h = cell.height;
    const Span row = rowAround(form, box, nullptr);
    return CellBox{cell.x, cell.width, row.top, row.height};
}

void ItemsTakeTheirRows(report::Form& form)
{
    for (report::Item& it : form.items()) {
        if (!it.visible || !it.box.wrap || it.value().trimmed().isEmpty()) continue;
        if (!report::layoutText(it.box).cut) continue;
        SetItemKeepingEnd(form, it.name, CellText{it.value(), {}});
    }
}

void SetNameItemInRow(report::Form& form, const QString& itemName, const QString& text, int top, int height, int width)
{
    report::Item* it = form.item(itemName);
    if (!it) return;
    if (HoldsOnOneLine(text, it->box.font, it->box.w)) {
        it->box.wrap = false;
        it->setValue(text);
        return;
    }
    it->box.y = top;
    it->box.h = height;
    if (width > 0) it->box.w = width;
    // Broken here as every cell of several lines is: as many lines as the stacked pitch
    // gives the row, in one lettering, before any of it is cut.
    SetItemKeepingEnd(form, itemName, CellText{text, {}});
}

void SetNameItemInHead(report::Form& form, const QString& itemName, const QString& text)
{
    const report::Item* it = form.item(itemName);
    if (!it) return;
    const int left = it->box.x, right = it->box.x + it->box.w, top = it->box.y, middle = top + it->box.h / 2;
    // The nearest thing of the form under the item's line and over it, across its width.
    int bottom = INT_MAX, ceiling = INT_MIN;
    auto at = [&](int y1, int y2, int x1, int x2) {
        if (std::min(x1, x2) >= right || std::max(x1, x2) <= left) return;
        if (y1 > middle) bottom = std::min(bottom, y1);
        else if (y2 < top) ceiling = std::max(ceiling, y2);
    };
    for (const report::Line& l : form.lines())
        if (l.y1 == l.y2) at(l.y1, l.y1, l.x1, l.x2);
    for (const report::Box& b : form.boxes()) {
        at(b.y, b.y, b.x, b.x + b.w);
        at(b.y + b.h, b.y + b.h, b.x, b.x + b.w);
    }
    for (const report::TextBox& t : form.fixedTexts()) at(t.y, t.y + t.h, t.x, t.x + t.w);
    for (const report::Item& other : form.items())
        if (&other != it) at(other.box.y, other.box.y + other.box.h, other.box.x, other.box.x + other.box.w);
    if (bottom == INT_MAX) {
        SetNameItem(form, itemName, text);
        return;
    }
    // The head's lines go down from the name's own line; where there is not room for a
    // second line under it, a head with room over its name gives it that room too.
    const int clear = 50;
    // Two lines at the floor, as far apart as the page sets a wrapped name's lines.
    report::Lettering floor;
    floor.height = report::kFloorHeight;
    const int twoLines = floor.height + floor.effLinePitch();
    int from = top;
    if (bottom - clear - top < twoLines && ceiling != INT_MIN && bottom - clear - (ceiling + clear) >= twoLines)
        from = ceiling + clear;
    if (bottom - clear <= from + it->box.h && from == top) {
        SetNameItem(form, itemName, text);
        return;
    }
    SetNameItemInRow(form, itemName, text, from, bottom - clear - from);
}

}  // namespace MduPrint_V7
