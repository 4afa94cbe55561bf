// LHA archives with level-2 headers: each file is -lh5- compressed, or stored as
// -lh0- when compression would not make it smaller or the file is a zip archive;
// names are code page 932.

#include "platform/outside_headers.h"

#include "platform/archive/lh5.h"
#include "platform/archive/types.h"
#include "platform/fs/path.h"
#include "platform/fs/save_file.h"
#include "platform/text/cp932.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace arckit {

namespace {

constexpr int kBaseSize = 26;  // fixed part of a level-2 header, the first extension size included

void put16(QByteArray& b, int at, std::uint32_t v)
{
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

void put32(QByteArray& b, int at, std::uint32_t v)
{
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

struct HeaderFields {
    QByteArray method;  // "-lh5-", "-lh0-", "-lhd-"
    std::uint32_t packed = 0;
    std::uint32_t original = 0;
    std::uint32_t mtime = 0;
    std::uint16_t crc = 0;
    QByteArray name;    // code page 932
    QByteArray folder;  // code page 932 steps, each ended by 0xFF; empty at the top
};

// A level-2 header: the fixed part, then the extensions (header CRC, file name,
// folder name), each preceded by its size; a size of 0 ends them. The header's
// first byte must not be 0, which marks the end of the archive, so a header whose
// length is a multiple of 256 carries one more extension (the Unix time).
QByteArray level2Header(const HeaderFields& f)
{
    struct Ext {
        char type;
        QByteArray data;
    };
    std::vector<Ext> exts;
    exts.push_back({0x00, QByteArray(2, '\0')});
    exts.push_back({0x01, f.name});
    if (!f.folder.isEmpty()) exts.push_back({0x02, f.folder});
    auto total = [&]() {
        int n = kBaseSize;
        for (const Ext& e : exts) n += 3 + static_cast<int>(e.data.size());
        return n;
    };
    if ((total() & 0xFF) == 0) {
        QByteArray t(4, '\0');
        put32(t, 0, f.mtime);
        exts.push_back({0x54, t});
    }
    const int size = total();

    QByteArray h(size, '\0');
    put16(h, 0, static_cast<std::uint32_t>(size));
    std::memcpy(h.data() + 2, f.method.constData(), 5);
    put32(h, 7, f.packed);
    put32(h, 11, f.original);
    put32(h, 15, f.mtime);
    h[19] = 0x20;
    h[20] = 2;
    put16(h, 21, f.crc);
    h[23] = 'M';
    int at = 24;
    int crcAt = -1;
    for (const Ext& e : exts) {
        put16(h, at, 3 + static_cast<std::uint32_t>(e.data.size()));
        at += 2;
        h[at++] = e.type;
        if (e.type == 0x00) crcAt = at;
        std::memcpy(h.data() + at, e.data.constData(), static_cast<size_t>(e.data.size()));
        at += static_cast<int>(e.data.size());
    }
    put16(h, at, 0);
    const std::uint16_t hcrc = archive::crc16(0, h.constData(), static_cast<size_t>(h.size()));
    put16(h, crcAt, hcrc);
    return h;
}

Result failure(const QString& target, const QString& reason, Cause cause = Cause::Other)
{
    return Result::failure(QStringLiteral("書庫の作成に失敗しました。\n%1\n書庫: %2").arg(reason, target), cause,
                           reason);
}

// The archive could not be written: a full disk says so.
Result writeFailure(const QString& target, const fs::SaveFile& out)
{
    if (out.outOfRoom())
        return failure(target, QStringLiteral("書庫を作成するディスクの空き容量が足りません。"), Cause::NoRoom);
    return failure(target, QStringLiteral("書庫ファイルを書き込めません。"));
}

// A name in code page 932, or false when a character has no place in it.
bool encodeName(const QString& name, QByteArray& out)
{
    out = text::toCp932(name);
    return text::fromCp932(out) == text::mapForCp932(name);
}

}  // namespace

Result writeLha(const QString& archivePath, const std::vector<Item>& items)
{
    const QString target = fs::resolve(archivePath);
    if (items.empty()) return failure(target, QStringLiteral("圧縮するファイルがありません。"));
    fs::SaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) return failure(target, QStringLiteral("書庫ファイルを作成できません。"));

    for (const Item& it : items) {
        HeaderFields f;
        QStringList steps = it.name.split(u'/', Qt::SkipEmptyParts);
        if (steps.isEmpty()) return failure(target, QStringLiteral("ファイル名が空です。"));
        const QString leaf = it.folder ? QString() : steps.takeLast();
        for (const QString& s : steps) {
            QByteArray b;
            if (!encodeName(s, b))
                return failure(target, QStringLiteral("ファイル名を書庫に記録できません: %1").arg(it.name));
            f.folder += b;
            f.folder += '\xFF';
        }
        if (!encodeName(leaf, f.name))
            return failure(target, QStringLiteral("ファイル名を書庫に記録できません: %1").arg(it.name));
        const QFileInfo fi(it.path);
        f.mtime = static_cast<std::uint32_t>(fi.lastModified().toSecsSinceEpoch());

        if (it.folder) {
            f.method = "-lhd-";
            if (out.write(level2Header(f)) < 0) return writeFailure(target, out);
            continue;
        }

        QFile in(it.path);
        if (!in.open(QIODevice::ReadOnly))
            return failure(target, QStringLiteral("ファイルを読めません: %1").arg(it.path));
        const qint64 size = in.size();
        if (size > 0xFFFFFFFFLL)
            return failure(target, QStringLiteral("4 GB を超えるファイルは格納できません: %1").arg(it.path));
        QByteArray owned;
        const uchar* data = nullptr;
        if (size > 0) {
            data = in.map(0, size);
            if (!data) {
                owned = in.readAll();
                if (owned.size() != size)
                    return failure(target, QStringLiteral("ファイルを読めません: %1").arg(it.path));
                data = reinterpret_cast<const uchar*>(owned.constData());
            }
        }
        f.original = static_cast<std::uint32_t>(size);
        f.crc = size > 0 ? archive::crc16(0, data, static_cast<size_t>(size)) : 0;
        f.method = "-lh5-";

        const qint64 headerAt = out.pos();
        const QByteArray placeholder = level2Header(f);
        if (out.write(placeholder) != placeholder.size()) return writeFailure(target, out);
        const qint64 dataAt = out.pos();

        std::int64_t packed = -1;
        bool writeError = false;
        // A zip archive is compressed already: it is stored as it is, whatever a
        // few bytes of its headers would gain.
        const bool zipMember = size >= 4 && std::memcmp(data, "PK\x03\x04", 4) == 0;
        if (size > 0 && !zipMember) {
            const archive::ByteSink sink = [&](const std::uint8_t* p, std::size_t n) {
                if (out.write(reinterpret_cast<const char*>(p), static_cast<qint64>(n)) != static_cast<qint64>(n)) {
                    writeError = true;
                    return false;
                }
                return true;
            };
            packed = archive::lh5Compress(data, static_cast<size_t>(size), sink, static_cast<std::uint64_t>(size - 1));
        }
        if (writeError) return writeFailure(target, out);
        if (packed < 0) {
            // Compression does not pay: store the bytes as they are.
            f.method = "-lh0-";
            if (!out.seek(dataAt) || !out.resize(dataAt)) return writeFailure(target, out);
            if (size > 0 && out.write(reinterpret_cast<const char*>(data), size) != size)
                return writeFailure(target, out);
            packed = size;
        }
        f.packed = static_cast<std::uint32_t>(packed);
        const qint64 endAt = out.pos();
        if (!out.seek(headerAt) || out.write(level2Header(f)) != placeholder.size() || !out.seek(endAt))
            return writeFailure(target, out);
    }
    // The archive's end mark: without it no reader takes the archive as whole.
    if (out.write("\0", 1) != 1 || !out.commit()) return writeFailure(target, out);
    return Result{};
}

}  // namespace arckit
