#pragma once
// The -lh5- compressor of LHA archives: LZSS over an 8 KiB window (matches of 3 to
// 256 bytes) whose literals, lengths and distance classes are coded with static
// Huffman tables sent at the head of every block.

#include <cstddef>
#include <cstdint>
#include <functional>

namespace archive {

// CRC-16 (polynomial 0x8005, reflected, start 0), the checksum of LHA headers and data.
std::uint16_t crc16(std::uint16_t crc, const void* data, std::size_t size);

// Receives the compressed bytes in order; returns false to stop on a write error.
using ByteSink = std::function<bool(const std::uint8_t* data, std::size_t size)>;

// Compresses data into sink. Stops and returns -1 as soon as the output would grow
// beyond limit bytes (the caller then stores the data instead), and also when the
// sink refuses bytes; otherwise returns the compressed size.
std::int64_t lh5Compress(const std::uint8_t* data, std::size_t size, const ByteSink& sink, std::uint64_t limit);

}  // namespace archive
