#pragma once

#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "support/EventLoop.h"

// A real mosquitto broker on 127.0.0.1, its configuration and persistence in a folder of its
// own: stopped and started again on the same port, it keeps its retained messages and its
// subscribers' sessions. `extra` adds configuration lines (a password file, TLS).
class MosquittoBroker {
public:
    explicit MosquittoBroker(const QByteArray& extra = {}) : extra_(extra), port_(FreePort()) { Start(); }
    ~MosquittoBroker() { Stop(); }

    // A port of 127.0.0.1 nothing listens on, for one more listener.
    static quint16 FreePort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        return probe.serverPort();
    }

    quint16 Port() const { return port_; }
    QString Folder() const { return folder_.path(); }
    QString Url(const QString& prefix = QStringLiteral("vornak")) const
    {
        return QStringLiteral("mqtt://127.0.0.1:%1/%2").arg(port_).arg(prefix);
    }

    // Runs it and waits until it takes connections; false where it did not start.
    bool Start()
    {
        QFile config(folder_.filePath(QStringLiteral("mosquitto.conf")));
        if (!config.open(QIODevice::WriteOnly))
            return false;
        config.write("listener " + QByteArray::number(port_) + " 127.0.0.1\n"
                     "persistence true\npersistence_location " + QFile::encodeName(folder_.path()) + "/\n"
                     "user root\nlog_dest none\nmax_queued_messages 0\n" + (extra_.contains("password_file") ? "" : "allow_anonymous true\n") + extra_);
        config.close();
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(QStringLiteral("/usr/sbin/mosquitto"), {QStringLiteral("-c"), config.fileName()});
        return process_.waitForStarted() && runEventLoopUntil([this] {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, port_);
            return probe.waitForConnected(100);
        }, PATIENCE_MS);
    }
    // Ends it as a service manager would (it saves what it keeps), and waits for its end.
    void Stop()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();
        process_.waitForFinished(PATIENCE_MS);
    }

private:
    QTemporaryDir folder_;
    QByteArray extra_;
    quint16 port_ = 0;
    QProcess process_;
};
