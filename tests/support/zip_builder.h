#pragma once
// Zip files laid out byte by byte, for archives no well-behaved tool writes: code
// page 932 names without the UTF-8 flag, names that climb out of the destination,
// links.

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace zipbuild {

struct Member {
    QByteArray name;    // raw bytes as stored
    QByteArray data;    // stored without compression
    bool utf8 = false;  // general-purpose flag bit 11
    bool link = false;  // a Unix symbolic link whose target is data
};

inline std::uint32_t crc32(const QByteArray& b)
{
    std::uint32_t c = 0xFFFFFFFFu;
    for (char ch : b) {
        c ^= static_cast<unsigned char>(ch);
        for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

inline void le(QByteArray& out, std::uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline QByteArray build(const std::vector<Member>& members)
{
    QByteArray out, central;
    for (const Member& m : members) {
        const std::uint32_t offset = static_cast<std::uint32_t>(out.size());
        const std::uint32_t crc = crc32(m.data);
        const int flags = m.utf8 ? 0x0800 : 0;
        out += "PK\x03\x04";
        le(out, 10, 2);
        le(out, flags, 2);
        le(out, 0, 2);       // stored
        le(out, 0, 2);       // time
        le(out, 0x5A8C, 2);  // date
        le(out, crc, 4);
        le(out, static_cast<std::uint32_t>(m.data.size()), 4);
        le(out, static_cast<std::uint32_t>(m.data.size()), 4);
        le(out, static_cast<std::uint32_t>(m.name.size()), 2);
        le(out, 0, 2);
        out += m.name;
        out += m.data;

        central += "PK\x01\x02";
        le(central, m.link ? 0x0314 : 0x0014, 2);  // made by Unix for the link
        le(central, 10, 2);
        le(central, flags, 2);
        le(central, 0, 2);
        le(central, 0, 2);
        le(central, 0x5A8C, 2);
        le(central, crc, 4);
        le(central, static_cast<std::uint32_t>(m.data.size()), 4);
        le(central, static_cast<std::uint32_t>(m.data.size()), 4);
        le(central, static_cast<std::uint32_t>(m.name.size()), 2);
        le(central, 0, 2);
        le(central, 0, 2);
        le(central, 0, 2);
        le(central, 0, 2);
        le(central, m.link ? (0120777u << 16) : 0x20u, 4);
        le(central, offset, 4);
        central += m.name;
    }
    const std::uint32_t cdOffset = static_cast<std::uint32_t>(out.size());
    out += central;
    out += "PK\x05\x06";
    le(out, 0, 2);
    le(out, 0, 2);
    le(out, static_cast<std::uint32_t>(members.size()), 2);
    le(out, static_cast<std::uint32_t>(members.size()), 2);
    le(out, static_cast<std::uint32_t>(central.size()), 4);
    le(out, cdOffset, 4);
    le(out, 0, 2);
    return out;
}

}  // namespace zipbuild
