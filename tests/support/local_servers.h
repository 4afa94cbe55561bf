/*
 * Gives network tests two servers on loopback ports picked by the kernel. LocalHttpServer answers
 * from its own thread: a test sets answers by path, and the accept loop looks each request up and
 * records its head under one mutex. LocalTlsFileServer runs openssl as a child process, first to
 * make a key and certificate, then to serve the folder put() writes to. Its constructor returns
 * once a probe connection succeeds or a step fails, so a test asks available() first. Both stop
 * their server in the destructor.
 */
#pragma once
// Web servers on 127.0.0.1 for the tests of the network code: a plain HTTP server
// with canned answers per path, and an HTTPS file server (openssl s_server) with a
// certificate made for the test.

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace testsupport {

// A port on 127.0.0.1 that was free a moment ago.
inline int freeLocalPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose an unused port; getsockname() below reads back which one it
    // took.
    addr.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    const int port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

// Answers each request by its path; unknown paths get 404. One connection at a time.
class LocalHttpServer {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        bool stall = false;  // accept, read the request and never answer
    };

    LocalHttpServer()
    {
        listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listenFd_, 8);
        socklen_t len = sizeof addr;
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // Started last, when the socket already listens and port_ is set: a client that connects
        // before the thread reaches accept() waits in the backlog.
        thread_ = std::thread([this] { run(); });
    }

    ~LocalHttpServer()
    {
        // Set before the shutdown, which on Linux wakes a blocked accept() with an error, so the
        // loop ends. The join keeps the members the thread uses alive until it is done.
        stopping_ = true;
        ::shutdown(listenFd_, SHUT_RDWR);
        ::close(listenFd_);
        thread_.join();
    }

    int port() const { return port_; }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/").arg(port_); }

    // The path is compared whole, with its leading slash and any query: a request for base() +
    // "a.txt" is found under "/a.txt". A second call for the same path replaces the answer.
    void set(const QString& path, const Answer& answer)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        answers_[path] = answer;
    }

    // The request heads received so far.
    QStringList requests() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

private:
    void run()
    {
        while (!stopping_) {
            const int fd = ::accept(listenFd_, nullptr, nullptr);
            if (fd < 0) break;
            QByteArray head;
            char buffer[4096];
            // The head may arrive in several pieces, so reading goes on to the blank line that
            // ends it, or until the client closes. Body bytes that come with the last piece stay
            // in head and are recorded with it.
            while (!head.contains("\r\n\r\n")) {
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                head.append(buffer, n);
            }
            // "GET /a.txt HTTP/1.1" splits into three words, of which the second is the path; a
            // request line without one gives an empty path.
            const QList<QByteArray> words = head.left(head.indexOf("\r\n")).split(' ');
            const QString path = words.size() > 1 ? QString::fromUtf8(words[1]) : QString();
            Answer answer;
            answer.status = 404;
            {
                // The answer is copied out under the lock, so set() and requests() need not wait
                // while a reply is sent or a connection is held.
                std::lock_guard<std::mutex> lock(mutex_);
                requests_ << QString::fromUtf8(head);
                auto it = answers_.find(path);
                if (it != answers_.end()) answer = *it;
            }
            if (answer.stall) {
                // Hold the connection until the client gives up or the server stops.
                while (!stopping_ && ::recv(fd, buffer, sizeof buffer, 0) > 0) {
                }
                ::close(fd);
                continue;
            }
            // The loop reads one request per connection, so the reply announces the close and its
            // length in bytes.
            QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status) +
                               " X\r\nContent-Length: " + QByteArray::number(answer.body.size()) +
                               "\r\nConnection: close\r\n\r\n" + answer.body;
            qsizetype sent = 0;
            // send() may take only part of the reply. MSG_NOSIGNAL turns a client that has gone
            // into an error return here instead of a SIGPIPE that would end the test program.
            while (sent < reply.size()) {
                const ssize_t n = ::send(fd, reply.constData() + sent, reply.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += n;
            }
            ::shutdown(fd, SHUT_WR);
            // Reads on until the client closes its side: closing a socket with unread input can
            // reset the connection and cost the client the end of the reply.
            while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
            }
            ::close(fd);
        }
    }

    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    // Guards answers_ and requests_, which the test's thread and the server's thread share;
    // mutable so that the const requests() can lock it.
    mutable std::mutex mutex_;
    QMap<QString, Answer> answers_;
    QStringList requests_;
};

// Serves the files of its folder over HTTPS with a self-made certificate for
// 127.0.0.1 (openssl s_server -WWW). available() is false when openssl is missing.
class LocalTlsFileServer {
public:
    // Each failing step returns early and leaves available_ false.
    LocalTlsFileServer()
    {
        const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        if (openssl.isEmpty() || !dir_.isValid()) return;
        QDir().mkpath(root());
        QProcess req;
        req.setWorkingDirectory(dir_.path());
        // The address is also given as a subjectAltName because clients match an IP address
        // against that entry. With -nodes the key is unencrypted, so s_server starts without
        // asking for a passphrase.
        req.start(openssl, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                            QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                            QStringLiteral("key.pem"), QStringLiteral("-out"), QStringLiteral("cert.pem"),
                            QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                            QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                            QStringLiteral("subjectAltName=IP:127.0.0.1")});
        if (!req.waitForFinished(60000) || req.exitCode() != 0) return;
        port_ = freeLocalPort();
        // With -WWW, s_server finds files relative to its working directory, so it runs in root();
        // the certificate and key lie one level above and are passed by full path.
        server_.setWorkingDirectory(root());
        server_.setProcessChannelMode(QProcess::MergedChannels);
        server_.start(openssl,
                      {QStringLiteral("s_server"), QStringLiteral("-accept"), QStringLiteral("127.0.0.1:%1").arg(port_),
                       QStringLiteral("-cert"), dir_.filePath(QStringLiteral("cert.pem")), QStringLiteral("-key"),
                       dir_.filePath(QStringLiteral("key.pem")), QStringLiteral("-WWW"), QStringLiteral("-quiet")});
        if (!server_.waitForStarted(10000)) return;
        // Ready once the port takes connections.
        QElapsedTimer clock;
        clock.start();
        // A started process need not be listening yet, so the port is probed with a new socket
        // about every 50 ms, for up to ten seconds.
        while (clock.elapsed() < 10000) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            addr.sin_port = htons(static_cast<uint16_t>(port_));
            const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
            ::close(fd);
            if (up) {
                available_ = true;
                return;
            }
            QThread::msleep(50);
        }
    }

    ~LocalTlsFileServer()
    {
        if (server_.state() != QProcess::NotRunning) {
            server_.kill();
            server_.waitForFinished(5000);
        }
    }

    bool available() const { return available_; }
    QString base() const { return QStringLiteral("https://127.0.0.1:%1/").arg(port_); }
    // The certificate is self-signed, so a client that verifies the server has to be given this
    // file as trusted.
    QString certificate() const { return dir_.filePath(QStringLiteral("cert.pem")); }
    // The folder whose files are served.
    QString root() const { return dir_.filePath(QStringLiteral("www")); }

    // Folders missing on the way to the file are made, and a file already there is replaced.
    void put(const QString& relative, const QByteArray& bytes)
    {
        const QString path = root() + u'/' + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
    }

private:
    // Declared before server_ and so destroyed after it: the folder outlasts the process object
    // that works in it.
    QTemporaryDir dir_;
    QProcess server_;
    int port_ = 0;
    bool available_ = false;
};

}  // namespace testsupport
