#pragma once

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <type_traits>

#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include "support/EventLoop.h"

// Two private network namespaces joined by a veth pair: the client's, which the calling
// thread (the test's main thread, whose event loop runs the client) is in for the
// object's life, and the server's, whose end of the link the test can take down. Packets
// to the server then vanish without a reset, as when its host loses power or a NAT
// forgets the connection. Other threads, and the calling one afterwards, stay in the
// machine's own namespace.
class PrivateNetwork {
public:
    PrivateNetwork()
    {
        origin_ = ownNamespace();
        if (origin_ < 0)
            return;
        if (!enterNewNamespace(server_) || !enterNewNamespace(client_))
            return;
        const QString serverNamespace = QStringLiteral("/proc/%1/fd/%2").arg(getpid()).arg(server_);
        if (!ip({"link", "add", CLIENT_LINK, "type", "veth", "peer", "name", SERVER_LINK, "netns", serverNamespace})
            || !ip({"addr", "add", "10.231.0.1/24", "dev", CLIENT_LINK}) || !ip({"link", "set", CLIENT_LINK, "up"}))
            return;
        InServerNamespace([this] {
            return ip({"addr", "add", ServerAddress().toString() + QStringLiteral("/24"), "dev", SERVER_LINK})
                   && ip({"link", "set", SERVER_LINK, "up"});
        });
    }

    ~PrivateNetwork()
    {
        if (origin_ >= 0)
            setns(origin_, CLONE_NEWNET);
        for (const int ns : {origin_, server_, client_}) {
            if (ns >= 0)
                close(ns);
        }
    }

    PrivateNetwork(const PrivateNetwork&) = delete;
    PrivateNetwork& operator=(const PrivateNetwork&) = delete;

    // Empty when the network is ready; otherwise why it could not be made, for a skip.
    const QString& Problem() const { return problem_; }

    QHostAddress ServerAddress() const { return QHostAddress(QStringLiteral("10.231.0.2")); }

    // Runs `make` in the server's namespace: the sockets it opens, a server's listening
    // one for example, live there.
    template <typename Make>
    std::invoke_result_t<Make> InServerNamespace(Make make)
    {
        enter(server_);
        auto made = make();
        enter(client_);
        return made;
    }

    // The server's end of the link goes down, or up again.
    bool CutLink()
    {
        return InServerNamespace([this] { return ip({"link", "set", SERVER_LINK, "down"}); });
    }
    bool RestoreLink()
    {
        return InServerNamespace([this] { return ip({"link", "set", SERVER_LINK, "up"}); });
    }

private:
    static constexpr char CLIENT_LINK[] = "vornak-client";
    static constexpr char SERVER_LINK[] = "vornak-server";

    bool fail(const QString& what)
    {
        if (problem_.isEmpty())
            problem_ = QStringLiteral("no private network namespaces here: ") + what;
        return false;
    }

    int ownNamespace()
    {
        const int ns = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        if (ns < 0)
            fail(QStringLiteral("/proc/thread-self/ns/net: ") + QString::fromLocal8Bit(std::strerror(errno)));
        return ns;
    }

    bool enterNewNamespace(int& ns)
    {
        if (unshare(CLONE_NEWNET) != 0)
            return fail(QStringLiteral("unshare: ") + QString::fromLocal8Bit(std::strerror(errno)));
        ns = ownNamespace();
        return ns >= 0;
    }

    void enter(int ns)
    {
        if (ns >= 0 && setns(ns, CLONE_NEWNET) != 0)
            fail(QStringLiteral("setns: ") + QString::fromLocal8Bit(std::strerror(errno)));
    }

    // `ip` with `arguments`, in the calling thread's namespace, which the child inherits.
    bool ip(const QStringList& arguments)
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("ip"), {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
        if (program.isEmpty())
            return fail(QStringLiteral("the ip command is missing"));
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(PATIENCE_MS) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return fail(QStringLiteral("ip %1: %2").arg(arguments.join(u' '), QString::fromLocal8Bit(process.readAllStandardError()).trimmed()));
        return true;
    }

    QString problem_;
    int origin_ = -1;
    int server_ = -1;
    int client_ = -1;
};
