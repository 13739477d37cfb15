#include "sources/TcpKeepAlive.h"

#include <cerrno>
#include <cstring>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

bool EnableKeepAlive(qintptr descriptor, const KeepAliveTimings& timings, QString& why)
{
    const struct {
        int level;
        int option;
        int value;
        const char* name;
    } options[] = {
        {SOL_SOCKET, SO_KEEPALIVE, 1, "SO_KEEPALIVE"},
        {IPPROTO_TCP, TCP_KEEPIDLE, timings.idleSeconds, "TCP_KEEPIDLE"},
        {IPPROTO_TCP, TCP_KEEPINTVL, timings.intervalSeconds, "TCP_KEEPINTVL"},
        {IPPROTO_TCP, TCP_KEEPCNT, timings.probes, "TCP_KEEPCNT"},
    };
    for (const auto& o : options) {
        if (setsockopt(static_cast<int>(descriptor), o.level, o.option, &o.value, sizeof o.value) != 0) {
            why = QStringLiteral("%1: %2").arg(QLatin1String(o.name), QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
    }
    return true;
}
