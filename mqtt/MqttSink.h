#pragma once

#include <memory>

#include "core/RecordSink.h"
#include "export/JsonRecordLine.h"
#include "limits/AlarmSink.h"

class FieldTexts;
class MqttPublisher;

// Records and alarms to an MQTT broker, as rtl_433 and the like publish: PREFIX/telemetry each
// record as its JSON Lines object, PREFIX/state the newest one (retained), PREFIX/alarm each
// alarm's start, worsening and end and each event as its --alarms line.
class MqttSink final : public RecordSink, public AlarmSink {
public:
    MqttSink(MqttPublisher& publisher, const FieldTexts& texts, std::shared_ptr<const OrbitContext> orbit = nullptr);

    // The orbit the records' objects carry, from the next one on.
    void SetOrbit(std::shared_ptr<const OrbitContext> orbit) { line_.SetOrbit(std::move(orbit)); }

    void Take(const TelemetryRecord& record) override;
    void Alarm(const AlarmChange& change) override;
    void Event(const TelemetryEvent& event) override;

private:
    MqttPublisher& publisher_;
    JsonRecordLine line_;
};
