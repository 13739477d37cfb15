/*
 * Turns each record into one JSON object and hands it to the publisher twice: under telemetry,
 * where each is queued, and as state, where only the newest waits. Alarm changes and events go to
 * alarm as their one-line texts.
 */
#include "mqtt/MqttSink.h"

#include "limits/AlarmLines.h"
#include "mqtt/MqttPublisher.h"

MqttSink::MqttSink(MqttPublisher& publisher, const FieldTexts& texts, std::shared_ptr<const OrbitContext> orbit)
    : publisher_(publisher), line_(texts, std::move(orbit))
{
}

void MqttSink::Take(const TelemetryRecord& record)
{
    QByteArray object;
    line_.Append(object, record);
    publisher_.Publish(QStringLiteral("telemetry"), object);
    publisher_.PublishLatest(QStringLiteral("state"), object);
}

// The lines without their line end: a message is one object.
void MqttSink::Alarm(const AlarmChange& change)
{
    publisher_.Publish(QStringLiteral("alarm"), AlarmLine(change).trimmed());
}

void MqttSink::Event(const TelemetryEvent& event)
{
    publisher_.Publish(QStringLiteral("alarm"), EventLine(event).trimmed());
}
