#pragma once
// Independent archive tools (7z, lha, bsdtar) run from the tests, and the sample
// data they pack.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace tooltest {

struct Run {
    int exitCode = -1;
    QByteArray out;
};

inline Run run(const QString& program, const QStringList& args, const QString& workDir = QString())
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(env);
    if (!workDir.isEmpty()) p.setWorkingDirectory(workDir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    Run r;
    if (!p.waitForStarted(10000)) return r;
    p.closeWriteChannel();
    p.waitForFinished(600000);
    r.out = p.readAll();
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

// Deterministic bytes: noise that does not compress.
inline QByteArray noise(int size, std::uint32_t seed)
{
    QByteArray b(size, '\0');
    std::uint32_t x = seed * 2654435761u + 1;
    for (int i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b[i] = static_cast<char>(x >> 24);
    }
    return b;
}

// Rows that look like a site table: repeated field names, codes and prices.
inline QByteArray records(int size, std::uint32_t seed)
{
    QByteArray b;
    b.reserve(size + 256);
    std::uint32_t x = seed + 12345;
    int row = 0;
    while (b.size() < size) {
        x = x * 1103515245u + 12345u;
        b += "012|";
        b += QByteArray::number(row++);
        b += "|\x93\x8c\x8b\x9e\x93\x73\x90\x7a\x96\x4b|";  // a place name in code page 932
        b += QByteArray::number((x >> 8) % 900000 + 10000);
        b += "|\x8f\x5a\x91\xee|";
        b += QByteArray::number((x >> 4) % 97);
        b += "\r\n";
    }
    b.truncate(size);
    return b;
}

// Every regular file under root by its path relative to root in raw bytes (names
// exactly as the tool wrote them), with its content.
inline std::map<std::string, QByteArray> rawTree(const QString& root)
{
    std::map<std::string, QByteArray> files;
    const std::filesystem::path base(root.toStdString());
    for (const auto& e : std::filesystem::recursive_directory_iterator(base)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        files[std::filesystem::relative(e.path(), base).native()] = QByteArray::fromStdString(content);
    }
    return files;
}

// Removes a tree whose names may not be valid UTF-8 (Qt cannot delete those).
inline void removeTree(const QString& root)
{
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(root.toStdString()), ec);
}

}  // namespace tooltest
