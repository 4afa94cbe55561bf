/*
 * Builds a zip archive on a QIODevice in one forward pass, without seeking back. An entry goes out
 * as a local header, then for a file the deflated and, with a password, encrypted data and a
 * descriptor, while central_ gathers the directory records until finish writes them. File data
 * runs from write through drain and putData to put, which alone advances offset_, the source of
 * the recorded positions. The order is beginFile, write as often as needed, and finish last;
 * starting another entry or finishing closes an open file.
 */
#include "platform/outside_headers.h"

#include "platform/archive/zip_stream.h"

#include <QDateTime>
#include <QIODevice>
#include <QRandomGenerator>

namespace arckit {

namespace {

constexpr std::uint16_t kVersionNeeded = 20;
constexpr std::uint16_t kMadeBy = (3 << 8) | 20;  // Unix, 2.0: the external attributes hold the mode
constexpr std::uint16_t kFlagEncrypted = 0x0001;
constexpr std::uint16_t kFlagDescriptor = 0x0008;  // CRC and sizes follow the data
constexpr std::uint16_t kFlagUtf8 = 0x0800;
constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;
constexpr int kEncryptionHeader = 12;
constexpr std::uint64_t kLimit = 0xFFFFFFFFu;

void le16(QByteArray& b, std::uint32_t v)
{
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>((v >> 8) & 0xFF);
}

void le32(QByteArray& b, std::uint32_t v)
{
    le16(b, v & 0xFFFF);
    le16(b, v >> 16);
}

// DOS date and time (local time, 2-second steps, from 1980).
std::uint32_t dosDateTime(std::int64_t mtime)
{
    QDateTime t = QDateTime::fromSecsSinceEpoch(mtime);
    if (t.date().year() < 1980) t = QDateTime(QDate(1980, 1, 1), QTime(0, 0));
    if (t.date().year() > 2107) t = QDateTime(QDate(2107, 12, 31), QTime(23, 59, 58));
    const QDate d = t.date();
    const QTime h = t.time();
    // The date fills the upper half and the time the lower, so le32 writes the time first. Local
    // 2024-03-15 10:30:45 gives 44<<9 | 3<<5 | 15 = 0x586F and 10<<11 | 30<<5 | 22 = 0x53D6,
    // together 0x586F53D6.
    const std::uint32_t date = ((d.year() - 1980) << 9) | (d.month() << 5) | d.day();
    const std::uint32_t time = (h.hour() << 11) | (h.minute() << 5) | (h.second() / 2);
    return (date << 16) | time;
}

// The "UT" extra field with the modification time only (the same in the local
// header and the central directory).
QByteArray unixTimeField(std::int64_t mtime)
{
    QByteArray b;
    le16(b, 0x5455);
    le16(b, 5);
    b += '\x01';
    le32(b, static_cast<std::uint32_t>(mtime));
    return b;
}

// Advances a CRC by one byte through zlib's table, without the inversion crc32() applies at start
// and end, which the key schedule does not have.
std::uint32_t crcStep(std::uint32_t crc, std::uint8_t b)
{
    return static_cast<std::uint32_t>(get_crc_table()[(crc ^ b) & 0xFF]) ^ (crc >> 8);
}

}  // namespace

// The order matters: k1 takes the low byte of the new k0, and k2 the top byte of the new k1. A
// reader feeds in the same plain bytes after decrypting them, which keeps both sides in step.
void ZipStream::Keys::update(std::uint8_t plain)
{
    k0 = crcStep(k0, plain);
    k1 = (k1 + (k0 & 0xFF)) * 134775813u + 1;
    k2 = crcStep(k2, static_cast<std::uint8_t>(k1 >> 24));
}

std::uint8_t ZipStream::Keys::stream() const
{
    // Masked to 16 bits, so the product fits in 32. With the starting k2 the low half 0x7890
    // becomes 0x7892, and 0x7892 * 0x7893 = 0x38C9ABD6 gives the byte 0xAB.
    const std::uint32_t t = (k2 | 2) & 0xFFFF;
    return static_cast<std::uint8_t>((t * (t ^ 1)) >> 8);
}

std::uint8_t ZipStream::Keys::encrypt(std::uint8_t plain)
{
    const std::uint8_t c = plain ^ stream();
    update(plain);
    return c;
}

ZipStream::ZipStream(QIODevice& out, QByteArray password) : out_(out), password_(std::move(password)) {}

ZipStream::~ZipStream()
{
    if (zOpen_) deflateEnd(&z_);
}

bool ZipStream::fail(const QString& reason)
{
    // The first reason stays, so a failure that follows from it does not hide the cause.
    if (error_.isEmpty()) error_ = reason;
    return false;
}

bool ZipStream::put(const char* data, std::int64_t size)
{
    if (size == 0) return true;
    if (out_.write(data, size) != size)
        return fail(QStringLiteral("書庫ファイルを書き込めません（ディスクの空きを確かめてください）。"));
    offset_ += static_cast<std::uint64_t>(size);
    return true;
}

// Overwrites the caller's buffer when encrypting, so only scratch data may come in here. packed_
// also counts the 12-byte encryption header, as the compressed size in a zip must.
bool ZipStream::putData(char* data, std::int64_t size)
{
    if (!password_.isEmpty())
        for (std::int64_t i = 0; i < size; ++i)
            data[i] = static_cast<char>(keys_.encrypt(static_cast<std::uint8_t>(data[i])));
    packed_ += static_cast<std::uint64_t>(size);
    return put(data, size);
}

bool ZipStream::startEntry(const QString& name, std::int64_t mtime, bool folder)
{
    // An entry still open is closed first, since its descriptor has to precede the next local
    // header.
    if (open_ && !endFile()) return false;
    if (entries_ == 0xFFFF) return fail(QStringLiteral("書庫に入れるファイルが多すぎます。"));
    if (offset_ > kLimit) return fail(QStringLiteral("書庫が大きすぎます（4 GB まで）。"));
    const QByteArray raw = folder ? (name + u'/').toUtf8() : name.toUtf8();
    if (raw.size() > 0xFFFF) return fail(QStringLiteral("ファイル名が長すぎます: %1").arg(name));
    bool ascii = true;
    for (char c : raw) ascii = ascii && static_cast<unsigned char>(c) < 0x80;

    const bool encrypted = !folder && !password_.isEmpty();
    std::uint16_t flags = ascii ? 0 : kFlagUtf8;
    if (!folder) flags |= kFlagDescriptor;
    if (encrypted) flags |= kFlagEncrypted;
    const std::uint16_t method = folder ? kStored : kDeflated;
    const std::uint32_t when = dosDateTime(mtime);
    const QByteArray extra = unixTimeField(mtime);

    QByteArray local("PK\x03\x04", 4);
    le16(local, kVersionNeeded);
    le16(local, flags);
    le16(local, method);
    le32(local, when);
    le32(local, 0);  // CRC and sizes: 0 for a folder, in the data descriptor for a file
    le32(local, 0);
    le32(local, 0);
    le16(local, static_cast<std::uint32_t>(raw.size()));
    le16(local, static_cast<std::uint32_t>(extra.size()));

    // The directory record is kept in two parts because the CRC and sizes between them are known
    // only in endFile.
    centralHead_ = QByteArray("PK\x01\x02", 4);
    le16(centralHead_, kMadeBy);
    le16(centralHead_, kVersionNeeded);
    le16(centralHead_, flags);
    le16(centralHead_, method);
    le32(centralHead_, when);
    centralTail_.clear();
    le16(centralTail_, static_cast<std::uint32_t>(raw.size()));
    le16(centralTail_, static_cast<std::uint32_t>(extra.size()));
    le16(centralTail_, 0);  // comment
    le16(centralTail_, 0);  // disk
    le16(centralTail_, 0);  // internal attributes
    // The Unix mode sits in the upper 16 bits, directory 0755 or regular file 0644; 0x10 is the
    // DOS directory attribute.
    le32(centralTail_, folder ? ((040755u << 16) | 0x10) : (0100644u << 16));
    // Taken before the local header is written, so it points at that header's first byte.
    le32(centralTail_, static_cast<std::uint32_t>(offset_));
    centralTail_ += raw;
    centralTail_ += extra;

    ++entries_;
    crc_ = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
    packed_ = 0;
    size_ = 0;
    // Headers go through put, not putData, so they stay unencrypted and out of packed_.
    if (!put(local.constData(), local.size()) || !put(raw.constData(), raw.size()) ||
        !put(extra.constData(), extra.size()))
        return false;
    if (folder) {
        QByteArray record = centralHead_;
        le32(record, 0);
        le32(record, 0);
        le32(record, 0);
        central_ += record + centralTail_;
        return true;
    }

    if (encrypted) {
        // The encryption header: random bytes, the last one checks the password.
        // With the CRC in the data descriptor that check byte is the high byte of
        // the DOS time, as the zip tools write it.
        keys_ = Keys{};
        // The fresh keys take in the whole password before the first header byte is encrypted.
        for (char c : password_) keys_.update(static_cast<std::uint8_t>(c));
        std::array<char, kEncryptionHeader> head{};
        for (char& c : head) c = static_cast<char>(QRandomGenerator::system()->bounded(256));
        // For the time 10:30:45, packed as 0x53D6, this byte is 0x53.
        head[kEncryptionHeader - 1] = static_cast<char>((when >> 8) & 0xFF);
        if (!putData(head.data(), kEncryptionHeader)) return false;
    }
    z_ = z_stream{};
    // Negative window bits give raw deflate without zlib's header and checksum, the form zip
    // entries hold.
    if (deflateInit2(&z_, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return fail(QStringLiteral("圧縮の準備ができません。"));
    zOpen_ = true;
    open_ = true;
    return true;
}

bool ZipStream::addFolder(const QString& name, std::int64_t mtime) { return startEntry(name, mtime, true); }

bool ZipStream::beginFile(const QString& name, std::int64_t mtime) { return startEntry(name, mtime, false); }

bool ZipStream::drain(int flush)
{
    // Each round moves deflate's output through buf_ to putData. Z_BUF_ERROR is no failure here:
    // it says nothing was left to do, as when the round before filled the buffer exactly.
    for (;;) {
        z_.next_out = reinterpret_cast<Bytef*>(buf_.data());
        z_.avail_out = static_cast<uInt>(buf_.size());
        const int rc = deflate(&z_, flush);
        if (rc == Z_STREAM_ERROR) return fail(QStringLiteral("圧縮できません。"));
        const std::int64_t n = static_cast<std::int64_t>(buf_.size()) - z_.avail_out;
        if (!putData(buf_.data(), n)) return false;
        // Without finishing, a full buffer may mean that more output waits, so rounds go on until
        // room is left over; finishing ends only at the end of the stream.
        if (flush == Z_FINISH ? rc == Z_STREAM_END : (z_.avail_in == 0 && z_.avail_out != 0)) return true;
    }
}

bool ZipStream::write(const char* data, std::int64_t size)
{
    if (!open_) return fail(QStringLiteral("書庫に書き込むファイルが開かれていません。"));
    while (size > 0) {
        // zlib counts input in a uInt, so large data goes in pieces: 2.5 GiB becomes 1, 1 and 0.5
        // GiB.
        const uInt n = static_cast<uInt>(std::min<std::int64_t>(size, 1 << 30));
        crc_ = static_cast<std::uint32_t>(crc32(crc_, reinterpret_cast<const Bytef*>(data), n));
        size_ += n;
        z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        z_.avail_in = n;
        if (!drain(Z_NO_FLUSH)) return false;
        data += n;
        size -= n;
    }
    return true;
}

bool ZipStream::endFile()
{
    if (!open_) return true;
    open_ = false;
    z_.next_in = nullptr;
    z_.avail_in = 0;
    const bool drained = drain(Z_FINISH);
    // Runs before the result is looked at, so zlib's memory is freed on failure too.
    deflateEnd(&z_);
    zOpen_ = false;
    if (!drained) return false;
    if (size_ > kLimit || packed_ > kLimit) return fail(QStringLiteral("書庫が大きすぎます（4 GB まで）。"));

    // The same twelve bytes serve the descriptor and the directory record. An empty file still has
    // two bytes of deflate data, so packed_ is 2, or 14 with encryption.
    QByteArray sizes;
    le32(sizes, crc_);
    le32(sizes, static_cast<std::uint32_t>(packed_));
    le32(sizes, static_cast<std::uint32_t>(size_));
    const QByteArray descriptor = QByteArray("PK\x07\x08", 4) + sizes;
    central_ += centralHead_ + sizes + centralTail_;
    return put(descriptor.constData(), descriptor.size());
}

bool ZipStream::finish()
{
    if (!endFile()) return false;
    const std::uint64_t start = offset_;
    if (start > kLimit || start + static_cast<std::uint64_t>(central_.size()) > kLimit)
        return fail(QStringLiteral("書庫が大きすぎます（4 GB まで）。"));
    QByteArray end("PK\x05\x06", 4);
    le16(end, 0);
    le16(end, 0);
    // Entries on this disk, then in total. An archive without entries consists of this 22-byte
    // record alone.
    le16(end, entries_);
    le16(end, entries_);
    le32(end, static_cast<std::uint32_t>(central_.size()));
    le32(end, static_cast<std::uint32_t>(start));
    le16(end, 0);
    return put(central_.constData(), central_.size()) && put(end.constData(), end.size());
}

}  // namespace arckit
