#pragma once
// The texts of a grid's cells, each kept in one 8-byte handle. A large list grid
// holds millions of cells, mostly numbers and a few recurring words, so a text costs
// no allocation of its own:
//
//   - a number in stored form ("-12.5", "3000", "0.25") is packed whole into the
//     handle: sign, decimal places and up to 16 digits;
//   - a text of one to three characters is packed into the handle;
//   - any other text is kept once in a shared pool of character blocks, counted by
//     the cells that hold it; equal texts share one entry.
//
// Handle 0 is the empty text. Equal texts always have equal handles, and a handle
// reads back exactly the text it was made from.

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace grid {

class CellTexts {
public:
    using Handle = std::uint64_t;
    static constexpr Handle kEmpty = 0;

    CellTexts();
    ~CellTexts();
    CellTexts(const CellTexts&) = delete;
    CellTexts& operator=(const CellTexts&) = delete;

    // A handle for the text; a pooled text gains one holder.
    Handle make(QStringView text);
    // A handle for a number rounded to `places` decimals (0..15), written as the
    // grid stores numbers: without trailing zeros of the decimals, "0" for zero. False
    // when the rounded number is too large to be packed (the caller writes its text).
    static bool makeNumber(double v, int places, Handle* out);
    // One more / one less holder of a handle (nothing for packed handles).
    void retain(Handle h);
    void release(Handle h);

    QString text(Handle h) const;
    // The text without a copy: pooled texts where they are kept (valid until the
    // store changes), packed ones written into the buffer.
    using Buffer = std::array<char16_t, 32>;
    QStringView view(Handle h, Buffer& buffer) const;
    static bool isPooled(Handle h) { return (h & 3u) == 3u; }
    static bool isNumber(Handle h) { return (h & 3u) == 1u; }
    // The value of a packed number, as the number text reads; false for other handles.
    static bool numberValue(Handle h, double* out);
    // The parts of a packed number: its digits as one whole number, how many of them
    // are decimals, and its sign.
    static std::uint64_t numberDigits(Handle h) { return h >> 8; }
    static int numberPlaces(Handle h) { return int((h >> 3) & 15u); }
    static bool numberNegative(Handle h) { return (h & 4u) != 0; }
    // Units of pool space held by live texts and by texts no cell holds any more.
    std::size_t liveUnits() const { return live_; }
    std::size_t deadUnits() const { return dead_; }
    // True when dropped texts take more room than the live ones (and enough of it to
    // matter): time to copy the live texts into a fresh pool.
    bool wantsCompaction() const { return dead_ > live_ && dead_ > kCompactionSlack; }
    // Heap bytes the pool takes.
    std::size_t bytes() const;

    // Moves a pooled text of `from` into this store, taking the holder `from` had.
    Handle adopt(const CellTexts& from, Handle h);
    void swap(CellTexts& other) noexcept;

private:
    static constexpr std::size_t kCompactionSlack = std::size_t(1) << 20;
    static constexpr std::uint32_t kBlockUnits = 1u << 16;  // 128 KiB blocks
    static constexpr int kPosBits = 24;

    struct Entry {
        const char16_t* chars;
        std::uint32_t length;
    };
    char16_t* header(std::uint64_t locator) const;
    Entry entry(std::uint64_t locator) const;
    std::uint32_t refs(std::uint64_t locator) const;
    void setRefs(std::uint64_t locator, std::uint32_t n);
    std::uint64_t append(QStringView text);
    void grow();
    static std::size_t entryUnits(std::uint32_t length) { return 4 + length + (length & 1u); }

    std::vector<std::unique_ptr<char16_t[]>> blocks_;
    std::vector<std::uint32_t> blockSizes_;
    std::uint32_t used_ = 0;              // units used in the last regular block
    std::uint32_t current_ = UINT32_MAX;  // index of the regular block being filled
    // Open addressing: 0 free, else (16 bits of the hash << 48) | (locator + 1).
    std::vector<std::uint64_t> slots_;
    std::size_t entries_ = 0;
    std::size_t live_ = 0;
    std::size_t dead_ = 0;
};

}  // namespace grid
