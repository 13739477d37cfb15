#pragma once

#include <memory>

#include <QString>

#include "mqtt/MqttPublisher.h"

// A publisher to `target`, connecting, with Home Assistant's discovery messages waiting first
// where the target asks for them. `waitsForRoom` as MqttPublisher::SetWaitsForRoom. None,
// with why, where it cannot start.
std::unique_ptr<MqttPublisher> StartedPublisher(const MqttTarget& target, bool waitsForRoom, QString& why);
