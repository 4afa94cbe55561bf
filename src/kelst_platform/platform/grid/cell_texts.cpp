/*
 * Turns cell texts into 64-bit handles and back. The low two bits of a handle tell how to read the
 * rest: 0 is the empty text, 1 a packed number, 2 a few packed characters, 3 a place in the pool.
 * make tries these forms in a fixed order, and text, view and numberValue undo them. Pooled texts
 * lie in character blocks found through a hash table, while retain and release count holders and
 * move sizes between the live and dead totals. A dropped text keeps its place, so room is won back
 * by adopting the live handles into a fresh store and swapping the two.
 */
#include "platform/outside_headers.h"

#include "platform/grid/cell_texts.h"

#include <QHashFunctions>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace grid {

namespace {

constexpr std::uint64_t kTagNumber = 1;
constexpr std::uint64_t kTagShort = 2;
constexpr std::uint64_t kTagPooled = 3;
// The mantissa starts at bit 8 of the handle, which leaves it 56 bits.
constexpr std::uint64_t kMaxMantissa = std::uint64_t(1) << 56;
// A slot keeps the locator plus one in its low 48 bits and a piece of the hash above them.
constexpr std::uint64_t kLocatorMask = (std::uint64_t(1) << 48) - 1;

// Indexed by the number of decimals. Powers of ten this small are exact in a double, which the
// division in numberValue relies on.
constexpr double kScales[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

CellTexts::Handle packNumber(bool negative, int places, std::uint64_t mantissa)
{
    // Bit 2 is the sign, bits 3 to 6 the decimals, bits 8 and up the digits: "-12.5" gives 1 + 4 +
    // 8 + (125 << 8) = 32013.
    return kTagNumber | (std::uint64_t(negative) << 2) | (std::uint64_t(places) << 3) | (mantissa << 8);
}

// A number text that reads back from its parts exactly: an optional minus, a whole
// part without leading zeros, and up to 15 decimals; at most 16 digits in all.
bool parsePacked(QStringView t, CellTexts::Handle* out)
{
    // The text must not be empty, since its first character is read at once; make has dealt with
    // the empty text before.
    const qsizetype n = t.size();
    qsizetype i = 0;
    const bool negative = t[0] == u'-';
    if (negative) ++i;
    const qsizetype start = i;
    std::uint64_t m = 0;
    int digits = 0;
    for (; i < n; ++i) {
        const char16_t c = t[i].unicode();
        if (c < u'0' || c > u'9') break;
        // Stopping at 17 digits keeps m far from overflowing 64 bits; the exact limit is tested at
        // the end.
        if (++digits > 17) return false;
        m = m * 10 + (c - u'0');
    }
    const qsizetype whole = i - start;
    // "007" or ".5" would not be written back the same way, so such texts are left to the other
    // forms.
    if (whole == 0 || (whole > 1 && t[start] == u'0')) return false;
    int places = 0;
    if (i < n) {
        if (t[i] != u'.') return false;
        for (++i; i < n; ++i) {
            const char16_t c = t[i].unicode();
            if (c < u'0' || c > u'9') return false;
            if (++digits > 17) return false;
            m = m * 10 + (c - u'0');
            ++places;
        }
        // "5." is refused because the point would be lost. Trailing zeros are kept: "1.50" packs
        // as 150 with two decimals and differs from "1.5".
        if (places == 0 || places > 15) return false;
    }
    if (m >= kMaxMantissa) return false;
    *out = packNumber(negative, places, m);
    return true;
}

// The text of a packed number, written backwards into the end of buf; returns its start.
char16_t* numberText(CellTexts::Handle h, char16_t* end)
{
    std::uint64_t u = h >> 8;
    const int places = int((h >> 3) & 15u);
    char16_t* p = end;
    for (int k = 0; k < places; ++k) {
        *--p = char16_t(u'0' + u % 10);
        u /= 10;
    }
    if (places > 0) *--p = u'.';
    // Runs at least once, so a number below one gets its leading zero: 5 with two decimals is
    // written as 5, 0, the point, 0 and reads "0.05".
    do {
        *--p = char16_t(u'0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (h & 4u) *--p = u'-';
    return p;
}

}  // namespace

CellTexts::CellTexts() = default;
CellTexts::~CellTexts() = default;

// Scales, rounds to a whole number and strips trailing decimal zeros, which gives the same handle
// as make on the finished text. 2.5 at two places becomes 250, then 25 with one decimal.
bool CellTexts::makeNumber(double v, int places, Handle* out)
{
    places = std::clamp(places, 0, 15);
    const double scaled = std::round(v * kScales[places]);
    // Below 2^52 the rounded value is a whole number of the last decimal place, and its
    // digits are the stored number's.
    if (!(std::fabs(scaled) < 4503599627370496.0)) return false;
    const auto n = static_cast<std::int64_t>(scaled);
    // A small negative value that rounds to nothing, such as -0.004 at two places, becomes plain
    // "0" without a sign.
    if (n == 0) {
        *out = packNumber(false, 0, 0);
        return true;
    }
    std::uint64_t u = n < 0 ? std::uint64_t(-n) : std::uint64_t(n);
    int frac = places;
    while (frac > 0 && u % 10 == 0) {
        u /= 10;
        --frac;
    }
    *out = packNumber(n < 0, frac, u);
    return true;
}

bool CellTexts::numberValue(Handle h, double* out)
{
    if (!isNumber(h)) return false;
    const std::uint64_t m = h >> 8;
    const int places = int((h >> 3) & 15u);
    double v;
    if (m < (std::uint64_t(1) << 53)) {
        // Both exact, so the quotient is the double nearest the decimal, as a text read gives.
        v = double(m) / kScales[places];
    } else {
        // From 2^53 on the digits may not fit a double exactly, and dividing would round twice.
        // The text without its sign is parsed instead, and the sign is put back below.
        char16_t buf[32];
        const char16_t* p = numberText(h & ~std::uint64_t(4), buf + 32);
        char ascii[32];
        const int len = int(buf + 32 - p);
        for (int i = 0; i < len; ++i) ascii[i] = char(p[i]);
        std::from_chars(ascii, ascii + len, v);
    }
    *out = (h & 4u) ? -v : v;
    return true;
}

char16_t* CellTexts::header(std::uint64_t locator) const
{
    // The upper part of a locator is the block index, the low kPosBits bits the unit position
    // inside that block.
    return blocks_[locator >> kPosBits].get() + (locator & ((1u << kPosBits) - 1));
}

CellTexts::Entry CellTexts::entry(std::uint64_t locator) const
{
    // An entry is two units of length, two units of holder count, then the characters. memcpy
    // moves the 32-bit values in and out of the 16-bit units.
    const char16_t* p = header(locator);
    std::uint32_t length;
    std::memcpy(&length, p, sizeof length);
    return {p + 4, length};
}

std::uint32_t CellTexts::refs(std::uint64_t locator) const
{
    std::uint32_t n;
    std::memcpy(&n, header(locator) + 2, sizeof n);
    return n;
}

void CellTexts::setRefs(std::uint64_t locator, std::uint32_t n) { std::memcpy(header(locator) + 2, &n, sizeof n); }

// Writes a new entry with no holders and returns its locator; make then adds the slot and the
// first holder. Adding a block moves only the owning pointers, so characters already stored stay
// where they are.
std::uint64_t CellTexts::append(QStringView text)
{
    const auto length = static_cast<std::uint32_t>(text.size());
    const std::size_t units = entryUnits(length);
    std::uint64_t locator;
    if (units > kBlockUnits / 4) {
        // A long text has a block of its own.
        blocks_.push_back(std::make_unique_for_overwrite<char16_t[]>(units));
        blockSizes_.push_back(static_cast<std::uint32_t>(units));
        locator = std::uint64_t(blocks_.size() - 1) << kPosBits;
    } else {
        // An entry that gets here takes at most a quarter of a block, so it fits a fresh one. The
        // unused tail of the previous block is given up.
        if (current_ == UINT32_MAX || used_ + units > kBlockUnits) {
            blocks_.push_back(std::make_unique_for_overwrite<char16_t[]>(kBlockUnits));
            blockSizes_.push_back(kBlockUnits);
            current_ = static_cast<std::uint32_t>(blocks_.size() - 1);
            used_ = 0;
        }
        locator = (std::uint64_t(current_) << kPosBits) | used_;
        used_ += static_cast<std::uint32_t>(units);
    }
    char16_t* p = header(locator);
    std::memcpy(p, &length, sizeof length);
    const std::uint32_t none = 0;
    std::memcpy(p + 2, &none, sizeof none);
    std::memcpy(p + 4, text.utf16(), length * sizeof(char16_t));
    return locator;
}

void CellTexts::grow()
{
    std::vector<std::uint64_t> old;
    old.swap(slots_);
    // The size stays a power of two, because the probing masks the hash instead of dividing it.
    slots_.assign(old.empty() ? 1024 : old.size() * 2, 0);
    const std::size_t mask = slots_.size() - 1;
    for (const std::uint64_t s : old) {
        if (!s) continue;
        const Entry e = entry((s & kLocatorMask) - 1);
        // A slot holds only 16 bits of the hash, so the place is worked out again from the text,
        // with the same seed as in make.
        const size_t h = qHash(QStringView(e.chars, e.length), 0);
        std::size_t i = h & mask;
        while (slots_[i]) i = (i + 1) & mask;
        slots_[i] = s;
    }
}

CellTexts::Handle CellTexts::make(QStringView text)
{
    const qsizetype n = text.size();
    if (n == 0) return kEmpty;
    Handle packed;
    // Numbers come before short texts: "12" would fit both forms, and a fixed order gives it one
    // handle.
    if (parsePacked(text, &packed)) return packed;
    if (n <= 3) {
        Handle h = kTagShort | (std::uint64_t(n) << 2);
        for (qsizetype i = 0; i < n; ++i) h |= std::uint64_t(text[i].unicode()) << (16 * (i + 1));
        return h;
    }
    if (slots_.empty()) grow();
    const size_t hash = qHash(text, 0);
    const std::uint64_t tag = std::uint64_t(hash >> 48) << 48;
    std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    for (std::uint64_t s; (s = slots_[i]) != 0; i = (i + 1) & mask) {
        // Comparing the hash bits first spares most reads of the pool; a match still needs the
        // full comparison below.
        if ((s & ~kLocatorMask) != tag) continue;
        const std::uint64_t locator = (s & kLocatorMask) - 1;
        const Entry e = entry(locator);
        if (e.length != std::uint32_t(n) || std::memcmp(e.chars, text.utf16(), size_t(n) * sizeof(char16_t)) != 0)
            continue;
        const Handle h = kTagPooled | (locator << 2);
        retain(h);
        return h;
    }
    // Keeps the table at most half full, so a probe ends at a free slot. With 1024 slots the 513th
    // text makes it grow, and the free place found before is then void.
    if ((entries_ + 1) * 2 > slots_.size()) {
        grow();
        mask = slots_.size() - 1;
        i = hash & mask;
        while (slots_[i]) i = (i + 1) & mask;
    }
    const std::uint64_t locator = append(text);
    slots_[i] = tag | (locator + 1);
    ++entries_;
    setRefs(locator, 1);
    live_ += entryUnits(std::uint32_t(n));
    return kTagPooled | (locator << 2);
}

void CellTexts::retain(Handle h)
{
    if (!isPooled(h)) return;
    const std::uint64_t locator = h >> 2;
    const std::uint32_t n = refs(locator);
    if (n == 0) {
        // A text no cell held any more comes back.
        const std::size_t units = entryUnits(entry(locator).length);
        dead_ -= units;
        live_ += units;
    }
    setRefs(locator, n + 1);
}

// The caller must be one of the counted holders. At zero the text stays in its block and in the
// table, where make can find it and retain revives it.
void CellTexts::release(Handle h)
{
    if (!isPooled(h)) return;
    const std::uint64_t locator = h >> 2;
    const std::uint32_t n = refs(locator) - 1;
    setRefs(locator, n);
    if (n == 0) {
        const std::size_t units = entryUnits(entry(locator).length);
        live_ -= units;
        dead_ += units;
    }
}

QString CellTexts::text(Handle h) const
{
    switch (h & 3u) {
    case 0: return QString();
    case kTagNumber: {
        char16_t buf[32];
        const char16_t* p = numberText(h, buf + 32);
        return QString(reinterpret_cast<const QChar*>(p), buf + 32 - p);
    }
    case kTagShort: {
        const int n = int((h >> 2) & 3u);
        char16_t buf[3];
        for (int i = 0; i < n; ++i) buf[i] = char16_t(h >> (16 * (i + 1)));
        return QString(reinterpret_cast<const QChar*>(buf), n);
    }
    default: {
        const Entry e = entry(h >> 2);
        return QString(reinterpret_cast<const QChar*>(e.chars), qsizetype(e.length));
    }
    }
}

// A number sits at the end of the buffer and a short text at its start; such a view lasts only
// until the buffer is used again.
QStringView CellTexts::view(Handle h, Buffer& buffer) const
{
    switch (h & 3u) {
    case 0: return QStringView();
    case kTagNumber: {
        char16_t* end = buffer.data() + buffer.size();
        const char16_t* p = numberText(h, end);
        return QStringView(p, end - p);
    }
    case kTagShort: {
        const int n = int((h >> 2) & 3u);
        for (int i = 0; i < n; ++i) buffer[size_t(i)] = char16_t(h >> (16 * (i + 1)));
        return QStringView(buffer.data(), n);
    }
    default: {
        const Entry e = entry(h >> 2);
        return QStringView(e.chars, qsizetype(e.length));
    }
    }
}

std::size_t CellTexts::bytes() const
{
    std::size_t units = 0;
    // Whole blocks count, including the part not filled yet.
    for (std::uint32_t s : blockSizes_) units += s;
    return units * sizeof(char16_t) + slots_.capacity() * sizeof(std::uint64_t) +
           blocks_.capacity() * sizeof(blocks_[0]) + blockSizes_.capacity() * sizeof(std::uint32_t);
}

CellTexts::Handle CellTexts::adopt(const CellTexts& from, Handle h)
{
    // Packed handles mean the same in any store. A pooled text gets a new locator here and one
    // holder for each call, while the counts in the source stay as they were.
    if (!isPooled(h)) return h;
    const Entry e = from.entry(h >> 2);
    return make(QStringView(e.chars, qsizetype(e.length)));
}

// Handles follow the contents: those made by one store must be read through the other afterwards.
void CellTexts::swap(CellTexts& other) noexcept
{
    blocks_.swap(other.blocks_);
    blockSizes_.swap(other.blockSizes_);
    std::swap(used_, other.used_);
    std::swap(current_, other.current_);
    slots_.swap(other.slots_);
    std::swap(entries_, other.entries_);
    std::swap(live_, other.live_);
    std::swap(dead_, other.dead_);
}

}  // namespace grid
