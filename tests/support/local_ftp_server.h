#pragma once
// An FTP server on 127.0.0.1 for the tests of the upload code: the small Python
// server of the fixtures (one account, passive mode, STOR only), started for the
// test and stopped with it. failure() says why it could not start: a test that
// needs it fails on that text instead of passing without a server.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include "kelst_build_paths.h"

namespace testsupport {

class LocalFtpServer {
public:
    // failStor: a file name whose upload the server refuses. tlsCert and tlsKey (PEM
    // files): the server offers explicit TLS with them.
    LocalFtpServer(const QString& user, const QString& password, const QString& failStor = QString(),
                   const QString& tlsCert = QString(), const QString& tlsKey = QString())
    {
        // The system interpreter where there is one: a python3 found first on the path
        // may be a version manager's shim, a shell script that runs a dozen more
        // processes before Python starts, for every server a test starts.
        const QString system = QStringLiteral("/usr/bin/python3");
        const QString python =
            QFileInfo(system).isExecutable() ? system : QStandardPaths::findExecutable(QStringLiteral("python3"));
        const QString script = QStringLiteral(KELST_TEST_FIXTURES) + QStringLiteral("/ftp/ftp_server.py");
        if (python.isEmpty()) {
            failure_ = QStringLiteral("python3 is missing");
            return;
        }
        if (!QFile::exists(script)) {
            failure_ = QStringLiteral("the server script is missing: ") + script;
            return;
        }
        if (!dir_.isValid()) {
            failure_ = QStringLiteral("no temporary folder");
            return;
        }
        QDir().mkpath(root());
        QStringList arguments{script,   QStringLiteral("--root"),     root(),   QStringLiteral("--user"),
                              user,     QStringLiteral("--password"), password, QStringLiteral("--log"),
                              logPath()};
        if (!failStor.isEmpty()) arguments << QStringLiteral("--fail-stor") << failStor;
        if (!tlsCert.isEmpty())
            arguments << QStringLiteral("--tls-cert") << tlsCert << QStringLiteral("--tls-key") << tlsKey;
        server_.start(python, arguments);
        if (!server_.waitForStarted(10000)) {
            failure_ = QStringLiteral("the server did not start: ") + server_.errorString();
            return;
        }
        QByteArray line;
        while (!line.contains('\n') && server_.waitForReadyRead(15000)) line += server_.readAllStandardOutput();
        if (!line.startsWith("PORT ")) {
            failure_ =
                QStringLiteral("the server gave no port: ") + QString::fromUtf8(line + server_.readAllStandardError());
            return;
        }
        port_ = line.mid(5).trimmed().toInt();
        if (port_ <= 0) failure_ = QStringLiteral("the server gave a bad port");
    }

    ~LocalFtpServer()
    {
        if (server_.state() != QProcess::NotRunning) {
            server_.kill();
            server_.waitForFinished(5000);
        }
    }

    bool running() const { return failure_.isEmpty(); }
    QString failure() const { return failure_; }
    int port() const { return port_; }
    // The folder the server shows as "/".
    QString root() const { return dir_.filePath(QStringLiteral("root")); }
    // Makes a folder below the root ("public_html/ZkVmap/data").
    void makeFolder(const QString& relative) const { QDir().mkpath(root() + u'/' + relative); }
    // The bytes of a file that arrived, by its path below the root.
    QByteArray received(const QString& relative) const
    {
        QFile f(root() + u'/' + relative);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool has(const QString& relative) const { return QFile::exists(root() + u'/' + relative); }
    // Every command the server received, one a line.
    QString log() const
    {
        QFile f(logPath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // The files stored, in the order they arrived ("/public_html/x/a.txt").
    QStringList stored() const
    {
        QStringList out;
        for (const QString& line : log().split(u'\n')) {
            if (line.startsWith(QStringLiteral("STORED "))) out << line.section(u' ', 1, 1);
        }
        return out;
    }

private:
    QString logPath() const { return dir_.filePath(QStringLiteral("commands.log")); }

    QTemporaryDir dir_;
    QProcess server_;
    int port_ = 0;
    QString failure_;
};

}  // namespace testsupport
