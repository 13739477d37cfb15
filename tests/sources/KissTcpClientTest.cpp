#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include "sources/KissTcpClient.h"
#include "support/EventLoop.h"
#include "support/LoopbackKissServer.h"

namespace {

int socketOption(qintptr descriptor, int level, int option)
{
    int value = -1;
    socklen_t size = sizeof value;
    if (getsockopt(static_cast<int>(descriptor), level, option, &value, &size) != 0)
        ADD_FAILURE() << "getsockopt " << option << ": " << std::strerror(errno);
    return value;
}

// The system's default waits two hours before it probes a silent connection: the client
// probes after a minute, every 10 s, and gives up after six unanswered probes.
TEST(KissTcpClient, AConnectionIsProbedAfterAMinuteOfSilence)
{
    LoopbackKissServer server;
    KissTcpClient client;
    client.SetServer(QStringLiteral("127.0.0.1"), server.Port());
    ASSERT_TRUE(client.Connect());
    ASSERT_TRUE(server.Accept());
    ASSERT_TRUE(runEventLoopUntil([&] { return client.State() == KissTcpClient::Connected; }, PATIENCE_MS));

    const qintptr socket = client.Socket().socketDescriptor();
    EXPECT_EQ(socketOption(socket, SOL_SOCKET, SO_KEEPALIVE), 1);
    EXPECT_EQ(socketOption(socket, IPPROTO_TCP, TCP_KEEPIDLE), 60);
    EXPECT_EQ(socketOption(socket, IPPROTO_TCP, TCP_KEEPINTVL), 10);
    EXPECT_EQ(socketOption(socket, IPPROTO_TCP, TCP_KEEPCNT), 6);
}

} // namespace
