/*
 * Maps the live client's connection states, and its wait before reconnecting, to the status text
 * and light colour the window shows.
 */
#include "ui/ConnectionStates.h"

namespace {

const QColor yellow(255, 255, 0);

} // namespace

ConnectionLook LookOfConnectionState(KissTcpClient::ConnectionState state)
{
    switch (state) {
    case KissTcpClient::Closed: return {QStringLiteral("Closed"), QColor(192, 192, 192)};
    case KissTcpClient::ResolvingHost: return {QStringLiteral("Resolving host"), yellow};
    case KissTcpClient::Connecting: return {QStringLiteral("Connecting"), yellow};
    case KissTcpClient::Connected: return {QStringLiteral("Connected"), QColor(0, 255, 0)};
    case KissTcpClient::PeerClosing: return {QStringLiteral("Peer is closing the connection"), yellow};
    // Error breaks out of the switch to the red look. The same return also covers any value
    // outside the listed states.
    case KissTcpClient::Error: break;
    }
    return {QStringLiteral("Error"), QColor(255, 0, 0)};
}

// Yellow, as while connecting: the client is trying, not failed.
ConnectionLook LookOfReconnectWait(int seconds)
{
    return {QStringLiteral("Reconnecting in %1 s").arg(seconds), yellow};
}
