#pragma once
// Writes a zip archive entry by entry to a device, as every zip tool reads it:
// Deflate at the strongest level, the traditional zip encryption for every file
// (an empty one too) when a password is given, names in UTF-8 (flagged when not
// plain ASCII), the modification time in DOS form and as a Unix time. The archive
// ends at its end record. Sizes and offsets stay below 4 GiB (no Zip64).

#include <QByteArray>
#include <QString>

#include <zlib.h>

#include <array>
#include <cstdint>

class QIODevice;

namespace arckit {

class ZipStream {
public:
    // password: the bytes of the key; empty writes without encryption.
    ZipStream(QIODevice& out, QByteArray password);
    ~ZipStream();
    ZipStream(const ZipStream&) = delete;
    ZipStream& operator=(const ZipStream&) = delete;

    // A folder entry; name without the trailing "/".
    bool addFolder(const QString& name, std::int64_t mtime);
    // Opens a file entry; its data follows through write, then endFile.
    bool beginFile(const QString& name, std::int64_t mtime);
    bool write(const char* data, std::int64_t size);
    bool endFile();
    // The central directory and the end record.
    bool finish();

    // Why the last call failed, for the user.
    const QString& error() const { return error_; }

private:
    struct Keys {
        std::uint32_t k0 = 0x12345678u, k1 = 0x23456789u, k2 = 0x34567890u;
        void update(std::uint8_t plain);
        std::uint8_t stream() const;
        std::uint8_t encrypt(std::uint8_t plain);
    };

    bool startEntry(const QString& name, std::int64_t mtime, bool folder);
    bool put(const char* data, std::int64_t size);
    bool putData(char* data, std::int64_t size);  // encrypts in place when encrypting
    bool drain(int flush);
    bool fail(const QString& reason);

    QIODevice& out_;
    QByteArray password_;
    QString error_;
    QByteArray central_;
    std::uint64_t offset_ = 0;  // bytes written so far
    std::uint32_t entries_ = 0;

    // The open file entry.
    bool open_ = false;
    QByteArray centralHead_;  // its central directory record up to the sizes
    QByteArray centralTail_;  // from the name length on
    std::uint32_t crc_ = 0;
    std::uint64_t packed_ = 0;
    std::uint64_t size_ = 0;
    Keys keys_;
    z_stream z_{};
    bool zOpen_ = false;
    std::array<char, 1 << 16> buf_{};
};

}  // namespace arckit
