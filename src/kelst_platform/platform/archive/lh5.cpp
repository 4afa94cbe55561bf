/*
 * Compresses one buffer into an -lh5- bit stream and computes the CRC-16 of LHA data. The parser
 * walks the input, looks up earlier matches through hash chains and queues literals and matches
 * while counting how often each code occurs. A full queue, and the rest at the end, becomes a
 * block: Huffman tables are built from the counts and written ahead of the coded tokens. Bits
 * collect in a buffer that goes to the sink in pieces, so a passed limit or a refused write shows
 * only at a flush, and the parser then stops. The hash chains outlive a block, so a match may
 * reach back into an earlier one.
 */
#include "platform/outside_headers.h"

#include "platform/archive/lh5.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <numeric>
#include <vector>

namespace archive {

namespace {

constexpr int kDicBits = 13;
constexpr int kMaxDistance = (1 << kDicBits) - 1;  // decoders keep an 8 KiB ring
constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 256;
constexpr int kNC = 256 + kMaxMatch - kMinMatch + 1;  // 510 literal and length codes
constexpr int kCBits = 9;
constexpr int kNT = 19;  // code-length codes
constexpr int kTBits = 5;
// The class is the bit length of distance - 1. The largest value, 8190, has 13 bits, so classes
// run from 0 to 13.
constexpr int kNP = kDicBits + 1;  // distance classes
constexpr int kPBits = 4;
constexpr int kMaxCodeLen = 16;
// Must fit the 16-bit token count at the head of a block.
constexpr int kBlockSymbols = 32768;

constexpr int kHashBits = 15;
constexpr int kHashSize = 1 << kHashBits;
// A power of two, because positions are turned into slots of prev_ with a mask.
constexpr int kWindow = 1 << kDicBits;
constexpr int kMaxChain = 256;
constexpr int kNiceMatch = kMaxMatch;
constexpr int kLazyLimit = 64;  // a match this long is taken without looking one byte ahead

struct CrcTable {
    std::array<std::uint16_t, 256> t{};
    CrcTable()
    {
        for (unsigned i = 0; i < 256; ++i) {
            unsigned c = i;
            // 0xA001 is the polynomial 0x8005 with its bits reversed, matching a CRC that shifts
            // right.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xA001u : c >> 1;
            t[i] = static_cast<std::uint16_t>(c);
        }
    }
};

// Bits go out most significant first.
class BitWriter {
public:
    BitWriter(const ByteSink& sink, std::uint64_t limit) : sink_(sink), limit_(limit) { buf_.reserve(kFlushAt + 16); }

    // Appends the low n bits of value and ignores higher ones, which sendBlock relies on for
    // distances. A length of 0 writes nothing: that is how the symbol of a one-symbol table costs
    // no bits. Fewer than 8 bits stay in acc_ between calls; stale bits above them are cut off by
    // the cast to a byte.
    void put(int n, unsigned value)
    {
        if (n == 0) return;
        acc_ = (acc_ << n) | (value & ((1u << n) - 1));
        bits_ += n;
        while (bits_ >= 8) {
            bits_ -= 8;
            buf_.push_back(static_cast<std::uint8_t>(acc_ >> bits_));
        }
        if (buf_.size() >= kFlushAt) flush();
    }

    // Pads the last byte with zero bits and hands everything to the sink.
    bool finish()
    {
        if (bits_ > 0) {
            buf_.push_back(static_cast<std::uint8_t>(acc_ << (8 - bits_)));
            bits_ = 0;
        }
        flush();
        return ok_;
    }

    bool ok() const { return ok_; }
    // Bits not yet making up a whole byte are missing here until finish() has run.
    std::uint64_t written() const { return total_ + buf_.size(); }

private:
    static constexpr std::size_t kFlushAt = 1 << 16;

    // The limit is tested before the sink is called, so the piece that would pass it is not handed
    // over, though earlier pieces already were. Once ok_ is false it stays so, and later bytes are
    // dropped.
    void flush()
    {
        if (!ok_) {
            buf_.clear();
            return;
        }
        total_ += buf_.size();
        if (total_ > limit_ || (!buf_.empty() && !sink_(buf_.data(), buf_.size()))) ok_ = false;
        buf_.clear();
    }

    const ByteSink& sink_;
    std::uint64_t limit_;
    std::vector<std::uint8_t> buf_;
    std::uint64_t acc_ = 0;
    int bits_ = 0;
    std::uint64_t total_ = 0;
    bool ok_ = true;
};

// Huffman code lengths limited to 16 bits, with the canonical codes the decoders
// rebuild from the lengths (shorter codes first, then by symbol).
// Returns the symbol when fewer than two symbols occur (all lengths stay 0), else -1.
int makeCode(int n, const std::uint32_t* freq, std::uint8_t* len, std::uint16_t* code)
{
    std::fill(len, len + n, 0);
    std::fill(code, code + n, 0);
    std::vector<int> syms;
    for (int i = 0; i < n; ++i)
        if (freq[i]) syms.push_back(i);
    if (syms.empty()) return 0;
    if (syms.size() == 1) return syms[0];

    // Two-queue Huffman build over the leaves sorted by frequency.
    std::stable_sort(syms.begin(), syms.end(), [&](int a, int b) { return freq[a] < freq[b]; });
    // Leaves fill the front of weight in rising order and joined nodes follow, also in rising
    // order. The smallest remaining weight is therefore at the head of one of the two queues.
    const int leaves = static_cast<int>(syms.size());
    std::vector<std::uint64_t> weight(2 * leaves);
    std::vector<int> parent(2 * leaves, -1);
    for (int i = 0; i < leaves; ++i) weight[i] = freq[syms[i]];
    int leafNext = 0, nodeNext = leaves, nodeEnd = leaves;
    auto takeMin = [&]() {
        // On equal weights the leaf goes first, which keeps the tree shallow.
        if (leafNext < leaves && (nodeNext >= nodeEnd || weight[leafNext] <= weight[nodeNext])) return leafNext++;
        return nodeNext++;
    };
    for (int k = 0; k < leaves - 1; ++k) {
        const int a = takeMin();
        const int b = takeMin();
        weight[nodeEnd] = weight[a] + weight[b];
        parent[a] = parent[b] = nodeEnd;
        ++nodeEnd;
    }
    std::vector<int> depth(nodeEnd, 0);
    // A parent has a higher index than its children, so going downwards finds its depth already
    // set; the root is nodeEnd - 1.
    for (int i = nodeEnd - 2; i >= 0; --i) depth[i] = depth[parent[i]] + 1;

    std::array<int, kMaxCodeLen + 1> count{};
    for (int i = 0; i < leaves; ++i) count[std::min(depth[i], kMaxCodeLen)]++;
    // Clamping deep leaves to 16 bits overfills the code space: move leaves down
    // until the Kraft sum is exact again.
    std::uint32_t cum = 0;
    // The sum counts in units of 1/65536, so a code of length l adds 2^(16 - l) and a complete
    // code gives exactly 65536.
    for (int i = kMaxCodeLen; i > 0; --i) cum += static_cast<std::uint32_t>(count[i]) << (kMaxCodeLen - i);
    while (cum != (1u << kMaxCodeLen)) {
        // Each round drops one 16-bit code and turns one shorter code into two that are a bit
        // longer. The number of codes stays the same and the sum falls by exactly 1.
        count[kMaxCodeLen]--;
        for (int i = kMaxCodeLen - 1; i > 0; --i) {
            if (count[i] != 0) {
                count[i]--;
                count[i + 1] += 2;
                break;
            }
        }
        cum--;
    }
    // The rarest symbols take the longest codes.
    int s = 0;
    for (int l = kMaxCodeLen; l > 0; --l)
        for (int k = 0; k < count[l]; ++k) len[syms[s++]] = static_cast<std::uint8_t>(l);

    std::array<std::uint16_t, kMaxCodeLen + 2> start{};
    // Lengths 1, 2, 3, 3 give first codes 0, then (0 + 1) * 2 = 2, then (2 + 1) * 2 = 6: the codes
    // 0, 10, 110 and 111. The last round writes start[17], which is why the array has one entry
    // more than the lengths need.
    for (int l = 1; l <= kMaxCodeLen; ++l) start[l + 1] = static_cast<std::uint16_t>((start[l] + count[l]) << 1);
    for (int i = 0; i < n; ++i)
        if (len[i]) code[i] = start[len[i]]++;
    return -1;
}

// Holds the state of one compression. The input and the sink are only referred to, so both must
// outlive the object.
class Encoder {
public:
    Encoder(const std::uint8_t* data, std::size_t size, const ByteSink& sink, std::uint64_t limit)
        : d_(data), n_(size), out_(sink, limit), head_(kHashSize, -1), prev_(kWindow, -1)
    {
        codes_.reserve(kBlockSymbols);
        dists_.reserve(kBlockSymbols);
    }

    std::int64_t run()
    {
        parse();
        if (!codes_.empty()) sendBlock();
        if (!out_.finish()) return -1;
        return static_cast<std::int64_t>(out_.written());
    }

private:
    unsigned hashAt(std::size_t p) const { return ((d_[p] << 10) ^ (d_[p + 1] << 5) ^ d_[p + 2]) & (kHashSize - 1); }

    // Links position p into its hash chain and returns the previous head.
    int insert(std::size_t p)
    {
        // The hash reads three bytes, so the last two positions never enter a chain.
        if (p + kMinMatch > n_) return -1;
        const unsigned h = hashAt(p);
        const int before = head_[h];
        prev_[p & (kWindow - 1)] = before;
        head_[h] = static_cast<int>(p);
        return before;
    }

    // The longest earlier match for position p among the chain that starts at cand.
    int longestMatch(std::size_t p, int cand, int prevLen, int& dist) const
    {
        // Returns a length only if it beats prevLen, else 0, and sets dist only in that case. A
        // match may run on past p itself: in a run of equal bytes, distance 1 serves for up to 256
        // bytes.
        const int maxLen = static_cast<int>(std::min<std::size_t>(kMaxMatch, n_ - p));
        if (maxLen < kMinMatch) return 0;
        int best = std::max(prevLen, kMinMatch - 1);
        if (best >= maxLen) return 0;  // nothing longer fits before the end
        int found = 0;
        // With a good match already in hand, the search for a better one gets a quarter of the
        // effort.
        int chain = prevLen >= 8 ? kMaxChain / 4 : kMaxChain;
        const std::uint8_t* cur = d_ + p;
        while (cand >= 0 && chain-- > 0) {
            const int distance = static_cast<int>(p) - cand;
            // Chains lead to ever earlier positions, so nothing after this one can be near enough.
            if (distance > kMaxDistance) break;
            const std::uint8_t* m = d_ + cand;
            // A longer match must agree at index best, so this test rejects most candidates early.
            // best stays below maxLen, which keeps the read inside the input. The hash may
            // collide, so the bytes themselves are compared.
            if (m[best] == cur[best] && m[0] == cur[0] && m[1] == cur[1]) {
                int l = 2;
                while (l < maxLen && m[l] == cur[l]) ++l;
                if (l > best) {
                    best = l;
                    found = l;
                    dist = distance;
                    if (l >= kNiceMatch || l >= maxLen) break;
                }
            }
            // This link still belongs to cand: only position cand + 8192 reuses the slot, and that
            // lies beyond p.
            const int next = prev_[cand & (kWindow - 1)];
            if (next >= cand) break;
            cand = next;
        }
        return found;
    }

    void literal(std::uint8_t c)
    {
        codes_.push_back(c);
        // A placeholder that keeps codes_ and dists_ in step; it is not read for literals.
        dists_.push_back(0);
        cFreq_[c]++;
        if (codes_.size() >= kBlockSymbols) sendBlock();
    }

    void match(int len, int dist)
    {
        // Length 3 becomes code 256 and length 256 becomes 509.
        const int code = 256 + len - kMinMatch;
        const unsigned p = static_cast<unsigned>(dist - 1);
        codes_.push_back(static_cast<std::uint16_t>(code));
        dists_.push_back(static_cast<std::uint16_t>(p));
        cFreq_[code]++;
        pFreq_[bitLength(p)]++;
        if (codes_.size() >= kBlockSymbols) sendBlock();
    }

    static int bitLength(unsigned p)
    {
        int c = 0;
        while (p) {
            p >>= 1;
            ++c;
        }
        return c;
    }

    // Lazy matching: a match is deferred by one byte when the next position holds a
    // longer one.
    void parse()
    {
        // While pending is set, the byte at p - 1 is still undecided and prevLen is the match
        // found there, 0 if none.
        std::size_t p = 0;
        bool pending = false;
        int prevLen = 0, prevDist = 0;
        while (p < n_) {
            if (!out_.ok()) return;
            const int cand = insert(p);
            int curLen = 0, curDist = 0;
            if (cand >= 0 && prevLen < kLazyLimit) curLen = longestMatch(p, cand, pending ? prevLen : 0, curDist);
            // The match at p - 1 wins ties. One of kLazyLimit or more is taken here too, since the
            // search at p was skipped and curLen is 0.
            if (pending && prevLen >= kMinMatch && curLen <= prevLen) {
                match(prevLen, prevDist);
                // Positions p - 1 and p are already in their chains, so only the rest of the match
                // is added. A match of 5 at position 10 is taken at p = 11: 12 to 14 are inserted
                // and parsing goes on at 15.
                const std::size_t end = p - 1 + prevLen;
                for (std::size_t q = p + 1; q < end; ++q) insert(q);
                p = end;
                pending = false;
                prevLen = 0;
                continue;
            }
            // The match now found at p is longer, or there was none before, so the earlier byte
            // goes out alone.
            if (pending) literal(d_[p - 1]);
            pending = true;
            prevLen = curLen;
            prevDist = curDist;
            ++p;
        }
        // No match of three bytes fits at the last position, so a byte still waiting there is a
        // literal.
        if (pending) literal(d_[n_ - 1]);
    }

    // Counts the symbols writeCLen will send, and must split runs of zeros exactly as it does;
    // otherwise a symbol could be sent that has no code.
    void countTFreq(std::uint32_t* tFreq) const
    {
        std::fill(tFreq, tFreq + kNT, 0);
        int n = kNC;
        while (n > 0 && cLen_[n - 1] == 0) --n;
        int i = 0;
        while (i < n) {
            const int k = cLen_[i++];
            if (k == 0) {
                int count = 1;
                while (i < n && cLen_[i] == 0) {
                    ++i;
                    ++count;
                }
                if (count <= 2) tFreq[0] += count;
                else if (count <= 18) tFreq[1]++;
                else if (count == 19) {
                    tFreq[0]++;
                    tFreq[1]++;
                } else tFreq[2]++;
            } else tFreq[k + 2]++;
        }
    }

    // Sends a table of code lengths without its trailing zeros. Lengths up to 6 take three bits;
    // longer ones are a row of ones closed by a zero, so 7 is 1110 and 8 is 11110.
    void writePtLen(int n, int nbit, int special)
    {
        while (n > 0 && ptLen_[n - 1] == 0) --n;
        out_.put(nbit, n);
        int i = 0;
        while (i < n) {
            const int k = ptLen_[i++];
            if (k <= 6) out_.put(3, k);
            else out_.put(k - 3, (1u << (k - 3)) - 2);
            // After the third length, two bits tell how many zeros follow, at most 3, and these
            // are skipped. Passing -1 turns this off.
            if (i == special) {
                while (i < 6 && ptLen_[i] == 0) ++i;
                out_.put(2, (i - 3) & 3);
            }
        }
    }

    // Needs the code-length code in ptLen_ and ptCode_. If that has a single symbol, as when all
    // 256 byte values have 8-bit codes and there are no matches, the symbols take no bits.
    void writeCLen()
    {
        int n = kNC;
        while (n > 0 && cLen_[n - 1] == 0) --n;
        out_.put(kCBits, n);
        int i = 0;
        while (i < n) {
            const int k = cLen_[i++];
            if (k == 0) {
                int count = 1;
                while (i < n && cLen_[i] == 0) {
                    ++i;
                    ++count;
                }
                if (count <= 2) {
                    for (int j = 0; j < count; ++j) out_.put(ptLen_[0], ptCode_[0]);
                } else if (count <= 18) {
                    out_.put(ptLen_[1], ptCode_[1]);
                    out_.put(4, count - 3);
                } else if (count == 19) {
                    out_.put(ptLen_[0], ptCode_[0]);
                    out_.put(ptLen_[1], ptCode_[1]);
                    // A run of 19 fits neither form: four bits reach 15 + 3 = 18, and the nine-bit
                    // count starts at 20. One zero is sent singly and 18 as a run.
                    out_.put(4, 15);
                } else {
                    out_.put(ptLen_[2], ptCode_[2]);
                    out_.put(kCBits, count - 20);
                }
            } else out_.put(ptLen_[k + 2], ptCode_[k + 2]);
        }
    }

    void sendBlock()
    {
        const int cRoot = makeCode(kNC, cFreq_.data(), cLen_.data(), cCode_.data());
        // The count is of tokens, not of the bytes they expand to.
        out_.put(16, static_cast<unsigned>(codes_.size()));
        if (cRoot < 0) {
            std::array<std::uint32_t, kNT> tFreq{};
            countTFreq(tFreq.data());
            const int tRoot = makeCode(kNT, tFreq.data(), ptLen_.data(), ptCode_.data());
            if (tRoot < 0) {
                writePtLen(kNT, kTBits, 3);
            } else {
                out_.put(kTBits, 0);
                out_.put(kTBits, tRoot);
            }
            writeCLen();
        } else {
            // With one symbol in the whole block, empty tables are sent followed by that symbol,
            // and its tokens then take no bits.
            out_.put(kTBits, 0);
            out_.put(kTBits, 0);
            out_.put(kCBits, 0);
            out_.put(kCBits, cRoot);
        }
        // Reuses the arrays of the code-length code, so it may only run after writeCLen. A block
        // without matches gets root 0 here.
        const int pRoot = makeCode(kNP, pFreq_.data(), ptLen_.data(), ptCode_.data());
        if (pRoot < 0) {
            writePtLen(kNP, kPBits, -1);
        } else {
            out_.put(kPBits, 0);
            out_.put(kPBits, pRoot);
        }
        for (std::size_t i = 0; i < codes_.size(); ++i) {
            const int c = codes_[i];
            out_.put(cLen_[c], cCode_[c]);
            if (c >= 256) {
                const unsigned p = dists_[i];
                const int cls = bitLength(p);
                out_.put(ptLen_[cls], ptCode_[cls]);
                // The class already implies the top bit, so only the bits below it are sent.
                // Distance 100 gives p = 99, class 7, and the six low bits 35. Classes 0 and 1
                // need none.
                if (cls > 1) out_.put(cls - 1, p);
            }
        }
        codes_.clear();
        dists_.clear();
        cFreq_.fill(0);
        pFreq_.fill(0);
    }

    const std::uint8_t* d_;
    std::size_t n_;
    BitWriter out_;
    std::vector<int> head_;
    std::vector<int> prev_;
    std::vector<std::uint16_t> codes_;
    std::vector<std::uint16_t> dists_;
    std::array<std::uint32_t, kNC> cFreq_{};
    std::array<std::uint32_t, kNP> pFreq_{};
    std::array<std::uint8_t, kNC> cLen_{};
    std::array<std::uint16_t, kNC> cCode_{};
    std::array<std::uint8_t, kNT> ptLen_{};
    std::array<std::uint16_t, kNT> ptCode_{};
};

}  // namespace

// Data can be fed in pieces by passing the previous result as crc, starting from 0.
std::uint16_t crc16(std::uint16_t crc, const void* data, std::size_t size)
{
    static const CrcTable table;
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) crc = static_cast<std::uint16_t>(table.t[(crc ^ p[i]) & 0xFF] ^ (crc >> 8));
    return crc;
}

std::int64_t lh5Compress(const std::uint8_t* data, std::size_t size, const ByteSink& sink, std::uint64_t limit)
{
    // Empty input gives 0 without calling the sink. On -1 the sink may already hold part of the
    // output, which the caller has to discard, as writeLha does by cutting its file back.
    if (size == 0) return 0;
    auto enc = std::make_unique<Encoder>(data, size, sink, limit);
    return enc->run();
}

}  // namespace archive
