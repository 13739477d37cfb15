/*
 * Starts, replaces and ends the window's MQTT publishing. Apply turns the settings into a target;
 * when it differs from the current one, the old publisher ends and a new one starts with an
 * MqttSink over it. The sink shares orbit_, which SetOrbit replaces with a new shared object.
 */
#include "ui/WindowMqtt.h"

#include "config/Settings.h"
#include "mqtt/StartedPublisher.h"

WindowMqtt::WindowMqtt(const FieldTexts& texts, QObject* parent)
    : QObject(parent), texts_(texts), orbit_(std::make_shared<const OrbitContext>())
{
}

WindowMqtt::~WindowMqtt()
{
    end();
}

QString WindowMqtt::Apply(const MqttSettings& settings)
{
    const bool wanted = !settings.Url.trimmed().isEmpty();
    QString why;
    const std::optional<MqttTarget> target = wanted ? MqttTargetOf(settings.Url, settings, why) : std::nullopt;
    // The same target keeps the running publisher and sink untouched. A target that cannot be made
    // leaves why filled and falls through to end publishing.
    if (target && publisher_ && publisher_->Target() == *target)
        return {};
    end();
    // Live records cannot wait for a broker.
    publisher_ = target ? StartedPublisher(*target, false, why) : nullptr;
    if (publisher_) {
        sink_ = std::make_unique<MqttSink>(*publisher_, texts_, orbit_);
        connect(publisher_.get(), &MqttPublisher::StateChanged, this, &WindowMqtt::StateChanged);
    }
    emit StateChanged();
    return wanted && !publisher_ ? QStringLiteral("MQTT does not start: ") + why : QString();
}

void WindowMqtt::SetOrbit(const OrbitContext& orbit)
{
    orbit_ = std::make_shared<const OrbitContext>(orbit);
    if (sink_)
        sink_->SetOrbit(orbit_);
}

void WindowMqtt::end()
{
    if (!publisher_)
        return;
    sink_.reset();
    // The sink is reset before the publisher it refers to. Only a connected broker is given time
    // to take what is waiting.
    publisher_->Finish(publisher_->State().connected ? FINISH_WAIT_MS : 0);
    publisher_.reset();
}

QString WindowMqtt::StateText() const
{
    return publisher_ ? publisher_->StateText() : QString();
}
