#pragma once

#include <vector>

#include <QByteArray>
#include <QString>

// Home Assistant's MQTT discovery: one retained message a field,
// homeassistant/sensor/vornak/<column>/config, which makes it a sensor of the device
// "VORNAK" read from PREFIX/state, with its unit and, for voltages, currents and
// temperatures, its device class; available while PREFIX/status says "online".
struct DiscoveryMessage {
    QString topic;
    QByteArray payload;
};

std::vector<DiscoveryMessage> HomeAssistantDiscovery(const QString& prefix);
