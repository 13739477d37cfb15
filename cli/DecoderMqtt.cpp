/*
 * Builds the MQTT publishing of a decode run and tells its connection on the error stream. Start
 * picks the broker URL, starts a publisher, builds a sink over it and wires the publisher's state
 * changes to tell(). tell() writes only when the connected flag or the problem differs from what
 * it last told. Finish waits for the broker at the end and turns what was left or dropped into the
 * run's status.
 */
#include "cli/DecoderMqtt.h"

#include <QTextStream>

#include "cli/DecodeArguments.h"
#include "cli/RunSettings.h"
#include "config/Settings.h"
#include "mqtt/StartedPublisher.h"

DecoderMqtt::DecoderMqtt(QTextStream& err) : err_(err)
{
}

std::unique_ptr<DecoderMqtt> DecoderMqtt::Start(const DecodeArguments& arguments, const ProgramPlaces& places, const FieldTexts& texts,
                                                std::shared_ptr<const OrbitContext> orbit, QTextStream& err)
{
    const Settings settings = LoadSettings(SettingsPlacesOfRun(arguments, places));
    const bool following = arguments.action == DecodeArguments::Action::Connect;
    // --mqtt wins; the settings' URL counts only with --connect; otherwise the URL is empty and
    // nothing is published. For example, a file run without --mqtt returns none even when the
    // settings name a broker.
    const QString url = !arguments.mqttUrl.isEmpty() ? arguments.mqttUrl : following ? settings.Mqtt.Url : QString();
    if (url.isEmpty())
        return nullptr;
    std::unique_ptr<DecoderMqtt> mqtt(new DecoderMqtt(err));
    QString why;
    const std::optional<MqttTarget> target = MqttTargetOf(url, settings.Mqtt, why);
    // A file's records can wait for the broker; a live stream's cannot.
    std::unique_ptr<MqttPublisher> publisher = target ? StartedPublisher(*target, !following, why) : nullptr;
    if (!publisher) {
        err << "vornak-decode: MQTT does not start: " << why << Qt::endl;
        // This object has no publisher or sink, so IsRunning() is false; callers check it before
        // Sink() or Publisher(), which dereference those members.
        return mqtt;
    }
    // The sink holds the publisher by reference. Moving the unique_ptr below leaves the object
    // where it is, and sink_, declared after publisher_, is destroyed first.
    mqtt->sink_ = std::make_unique<MqttSink>(*publisher, texts, std::move(orbit));
    mqtt->publisher_ = std::move(publisher);
    // The newest state each time, and once now: a change before the connection was made is
    // told by none.
    QObject::connect(mqtt->publisher_.get(), &MqttPublisher::StateChanged, mqtt.get(), &DecoderMqtt::tell);
    mqtt->tell();
    return mqtt;
}

// Told once a change of connection, not each message acknowledged.
void DecoderMqtt::tell()
{
    const MqttState state = publisher_->State();
    // told_ starts as a default MqttState. Only these two fields are compared, so other changes,
    // such as in the dropped count, write nothing.
    if (state.connected == told_.connected && state.problem == told_.problem)
        return;
    told_ = state;
    const QString name = publisher_->Target().Name();
    // A disconnected state with an empty problem writes nothing but is still kept in told_.
    if (state.connected)
        err_ << "vornak-decode: MQTT: connected to " << name << Qt::endl;
    else if (!state.problem.isEmpty())
        err_ << "vornak-decode: MQTT: " << name << ": " << state.problem << "; connecting again" << Qt::endl;
}

int DecoderMqtt::Finish()
{
    // Start has already told why MQTT did not start.
    if (!publisher_)
        return 1;
    const qint64 left = publisher_->Finish(FINISH_WAIT_MS);
    const MqttState state = publisher_->State();
    // Both must hold. For example, with 0 left and 3 dropped it writes "did not take 0 messages,
    // and 3 made way..." and returns 1.
    if (left == 0 && state.dropped == 0)
        return 0;
    err_ << "vornak-decode: MQTT: " << publisher_->Target().Name() << " did not take " << left << " messages";
    if (state.dropped > 0)
        err_ << ", and " << state.dropped << " made way for newer ones while it was away";
    if (!state.problem.isEmpty())
        err_ << " (" << state.problem << ")";
    err_ << Qt::endl;
    return 1;
}
