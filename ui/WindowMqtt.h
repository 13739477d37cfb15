#pragma once

#include <memory>

#include <QObject>
#include <QString>

#include "mqtt/MqttPublisher.h"
#include "mqtt/MqttSink.h"

class FieldTexts;
struct MqttSettings;

// The window's publishing to an MQTT broker as conf.ini's MQTT says: its live records and the
// alarms and events of its live judge, each record with the orbit the window knows. Told in
// words beside the other states.
class WindowMqtt : public QObject {
    Q_OBJECT
public:
    // How long a broker that is connected is given to take what waits when publishing ends.
    static constexpr int FINISH_WAIT_MS = 1000;

    explicit WindowMqtt(const FieldTexts& texts, QObject* parent = nullptr);
    ~WindowMqtt() override;

    // Publishing as `settings` say from now on: the broker in use before ends (after
    // FINISH_WAIT_MS at most) unless it is the same; none while MQTT is empty. Nothing may
    // hold the sink meanwhile. What the status line should say: why it does not start; empty
    // when it does.
    QString Apply(const MqttSettings& settings);
    // The orbit of the records from the next one on.
    void SetOrbit(const OrbitContext& orbit);

    // The sink of live records, alarms and events; none while nothing is published.
    MqttSink* Sink() { return sink_.get(); }
    // As MqttPublisher::StateText; empty while nothing is published.
    QString StateText() const;

signals:
    // The connection's state changed, or publishing started or ended.
    void StateChanged();

private:
    // The broker is told "offline"; what it has not taken by then is lost.
    void end();

    const FieldTexts& texts_;
    std::shared_ptr<const OrbitContext> orbit_;
    std::unique_ptr<MqttPublisher> publisher_;
    std::unique_ptr<MqttSink> sink_;
};
