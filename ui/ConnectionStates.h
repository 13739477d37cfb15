#pragma once

#include <optional>

#include <QColor>
#include <QString>

// How a connection state number 0..9 shows: its text and the indicator colour.
// Other numbers show an empty text and leave the colour as it was.
struct ConnectionLook {
    QString text;
    std::optional<QColor> colour;
};

ConnectionLook LookOfConnectionState(int state);

// The live client waiting `seconds` before it connects again.
ConnectionLook LookOfReconnectWait(int seconds);
