#pragma once

#include <memory>

#include <QObject>
#include <QString>

#include "mqtt/MqttPublisher.h"
#include "mqtt/MqttSink.h"

struct DecodeArguments;
struct ProgramPlaces;
class FieldTexts;
class QTextStream;

// Publishing for vornak-decode: --mqtt URL, or with --connect the --config file's MQTT, with
// the user and password of MQTT_USERNAME/MQTT_PASSWORD (the environment's, else conf.ini's)
// and, with MQTT_DISCOVERY=YES, Home Assistant's discovery messages first. Its connection is
// told on standard error as it changes, never with the password.
class DecoderMqtt : public QObject {
public:
    // How long the end of a run waits for the broker to take what waits.
    static constexpr int FINISH_WAIT_MS = 10000;

    // None when the run publishes nothing; one that IsRunning() not, told, when it cannot.
    static std::unique_ptr<DecoderMqtt> Start(const DecodeArguments& arguments, const ProgramPlaces& places, const FieldTexts& texts,
                                              std::shared_ptr<const OrbitContext> orbit, QTextStream& err);

    bool IsRunning() const { return publisher_ != nullptr; }
    MqttSink& Sink() { return *sink_; }
    const MqttPublisher& Publisher() const { return *publisher_; }
    // Waits for the broker (at most FINISH_WAIT_MS) and tells what it did not take: 0 when it
    // took everything, 1 otherwise.
    int Finish();

private:
    explicit DecoderMqtt(QTextStream& err);
    void tell();

    QTextStream& err_;
    std::unique_ptr<MqttPublisher> publisher_;
    std::unique_ptr<MqttSink> sink_;
    MqttState told_;
};
