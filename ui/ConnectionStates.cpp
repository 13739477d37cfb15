#include "ui/ConnectionStates.h"

#include <array>

namespace {

const QColor yellow(255, 255, 0);

} // namespace

ConnectionLook LookOfConnectionState(int state)
{
    const QColor grey(192, 192, 192);
    const QColor green(0, 255, 0);
    const QColor red(255, 0, 0);
    const std::array<ConnectionLook, 10> looks = {{
        {QStringLiteral("Closed"), grey},
        {QStringLiteral("Open"), yellow},
        {QStringLiteral("Listening"), yellow},
        {QStringLiteral("Connection pending"), yellow},
        {QStringLiteral("Resolving host"), yellow},
        {QStringLiteral("Host resolved"), yellow},
        {QStringLiteral("Connecting"), yellow},
        {QStringLiteral("Connected"), green},
        {QStringLiteral("Peer is closing the connection"), yellow},
        {QStringLiteral("Error"), red},
    }};
    if (state < 0 || state >= static_cast<int>(looks.size()))
        return {};
    return looks[state];
}

// Yellow, as while connecting: the client is trying, not failed.
ConnectionLook LookOfReconnectWait(int seconds)
{
    return {QStringLiteral("Reconnecting in %1 s").arg(seconds), yellow};
}
