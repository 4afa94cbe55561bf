/*
 * Serves lines, delimited runs and single bytes out of one in-memory buffer that is refilled block
 * by block from a file, or loaded once from given bytes. The read methods share the buffer and a
 * position marking its first unread byte, so calls of different kinds can be mixed and each goes
 * on where the last stopped. They ask for another block when the held bytes do not settle the
 * answer.
 */
#include "platform/outside_headers.h"

#include "common/buffered_line_reader.h"

#include "platform/vb/error.h"

#include <cstdint>
#include <cstring>

namespace textio {

// A block size of 0 would make every read come back empty, which fill() takes for the end of the
// file.
BufferedLineReader::BufferedLineReader(qsizetype blockSize) : blockSize_(blockSize > 0 ? blockSize : 1) {}

bool BufferedLineReader::open(const QString& path)
{
    close();
    file_.setFileName(path);
    return file_.open(QIODevice::ReadOnly);
}

void BufferedLineReader::openBytes(const QByteArray& bytes)
{
    close();
    buf_ = bytes;
}

void BufferedLineReader::close()
{
    if (file_.isOpen()) file_.close();
    buf_.clear();
    pos_ = 0;
}

bool BufferedLineReader::fill()
{
    // With bytes given instead of a file, the buffer is already everything there is.
    if (!file_.isOpen()) return false;
    QByteArray block = file_.read(blockSize_);
    if (block.isEmpty()) {
        if (file_.error() != QFileDevice::NoError)
            throw vb::Error(vb::err::DeviceIO, QStringLiteral("ファイルを読み込めません。"));
        return false;
    }
    // Moving the unread bytes to the front makes absolute indexes and data pointers stale, so
    // callers recompute them after a fill.
    if (pos_ > 0) {
        buf_.remove(0, pos_);
        pos_ = 0;
    }
    buf_.append(block);
    return true;
}

bool BufferedLineReader::atEnd()
{
    if (pos_ < buf_.size()) return false;
    return !fill();
}

bool BufferedLineReader::readLine(QByteArray& line, LineEnd mode, qsizetype limit)
{
    overlong_ = false;
    lineEnded_ = false;
    if (atEnd()) return false;
    // A line of more than limit bytes is cut there, as soon as that many are held.
    auto cut = [&](qsizetype length) {
        // With limit 4 and 7 bytes held, line gets 5 bytes and the other 2 stay unread; exactly 4
        // bytes pass uncut.
        if (limit < 0 || length <= limit) return false;
        line = buf_.mid(pos_, limit + 1);
        pos_ += limit + 1;
        overlong_ = true;
        return true;
    };
    qsizetype scanFrom = 0;  // relative to pos_, since fill() may move the buffer
    for (;;) {
        const qsizetype cr = buf_.indexOf('\r', pos_ + scanFrom);
        if (cr < 0) {
            scanFrom = buf_.size() - pos_;
            if (cut(scanFrom)) return true;
            if (fill()) continue;
            line = buf_.mid(pos_);
            pos_ = buf_.size();
            return true;
        }
        if (cut(cr - pos_)) return true;
        if (cr + 1 >= buf_.size()) {
            // The CR is the last byte we hold: what follows decides.
            const qsizetype rel = cr - pos_;
            // The search resumes at this same CR, now with its following byte in view.
            if (fill()) {
                scanFrom = rel;
                continue;
            }
            if (mode == LineEnd::CrLfOrCr) {
                line = buf_.mid(pos_, rel);
                lineEnded_ = true;
            } else {
                // Here the final CR is data, so it counts towards the limit too.
                if (cut(rel + 1)) return true;
                line = buf_.mid(pos_);
            }
            pos_ = buf_.size();
            return true;
        }
        if (buf_[cr + 1] == '\n') {
            line = buf_.mid(pos_, cr - pos_);
            pos_ = cr + 2;
            lineEnded_ = true;
            return true;
        }
        if (mode == LineEnd::CrLfOrCr) {
            line = buf_.mid(pos_, cr - pos_);
            pos_ = cr + 1;
            lineEnded_ = true;
            return true;
        }
        scanFrom = cr + 1 - pos_;
    }
}

bool BufferedLineReader::readUntil(QByteArray& out, QByteArrayView stops, qsizetype limit, bool keep)
{
    overlong_ = false;
    if (atEnd()) return false;
    bool stop[256] = {};
    // The cast keeps bytes from 0x80 up from becoming negative indexes.
    for (const char c : stops) stop[static_cast<unsigned char>(c)] = true;
    // A value runs on past bytes that are no stop eight at a time where the stops are
    // few (a quote; a comma and the line ends), a single stop found by the library.
    const auto* stopBytes = reinterpret_cast<const unsigned char*>(stops.data());
    const qsizetype stopCount = stops.size();
    constexpr std::uint64_t ones = 0x0101010101010101ULL, high = 0x8080808080808080ULL;
    const auto holds = [&](std::uint64_t w) {
        for (qsizetype k = 0; k < stopCount; ++k) {
            const std::uint64_t x = w ^ (ones * stopBytes[k]);
            // A byte equal to the stop becomes 0 in x; subtracting 1 then sets its high bit, which
            // ~x lets through.
            if (((x - ones) & ~x & high) != 0) return true;
        }
        return false;
    };
    qsizetype taken = 0;
    for (;;) {
        qsizetype end = pos_;
        const qsizetype n = buf_.size();
        const auto* data = reinterpret_cast<const unsigned char*>(buf_.constData());
        if (stopCount == 1) {
            const void* hit = std::memchr(data + end, stopBytes[0], std::size_t(n - end));
            end = hit ? static_cast<const unsigned char*>(hit) - data : n;
        } else {
            if (stopCount <= 3) {
                for (std::uint64_t w; end + 8 <= n; end += 8) {
                    std::memcpy(&w, data + end, sizeof w);
                    if (holds(w)) break;
                }
            }
            while (end < n && !stop[data[end]]) ++end;
        }
        qsizetype length = end - pos_;
        const bool cut = limit >= 0 && taken + length > limit;
        // Limit 10 with 8 taken and 5 more found: 3 are taken, 11 in total.
        if (cut) length = limit + 1 - taken;
        if (keep) out.append(buf_.constData() + pos_, length);
        taken += length;
        pos_ += length;
        if (cut) {
            overlong_ = true;
            return true;
        }
        // A stop was found if end is short of n; the caller must consume it, or the next call
        // returns at once with no bytes.
        if (end < n || !fill()) return true;
    }
}

QByteArray BufferedLineReader::readAll()
{
    while (fill()) {
    }
    QByteArray rest = buf_.mid(pos_);
    pos_ = buf_.size();
    return rest;
}

int BufferedLineReader::peekByte()
{
    if (atEnd()) return -1;
    // Unsigned, so that byte 0xFF gives 255 and not the end mark -1.
    return static_cast<unsigned char>(buf_[pos_]);
}

int BufferedLineReader::getByte()
{
    if (atEnd()) return -1;
    return static_cast<unsigned char>(buf_[pos_++]);
}

}  // namespace textio
