#pragma once

#include <QColor>
#include <QString>

#include "sources/KissTcpClient.h"

// How a connection state shows: its text and the colour of the connection light.
struct ConnectionLook {
    QString text;
    QColor colour;
};

ConnectionLook LookOfConnectionState(KissTcpClient::ConnectionState state);

// The live client waiting `seconds` before it connects again.
ConnectionLook LookOfReconnectWait(int seconds);
