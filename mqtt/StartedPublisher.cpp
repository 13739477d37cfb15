/*
 * Makes and starts a publisher, then queues the retained discovery messages under their whole
 * topics ahead of any caller's message, so they go out first.
 */
#include "mqtt/StartedPublisher.h"

#include "mqtt/HomeAssistantDiscovery.h"

std::unique_ptr<MqttPublisher> StartedPublisher(const MqttTarget& target, bool waitsForRoom, QString& why)
{
    auto publisher = std::make_unique<MqttPublisher>(target);
    if (!publisher->Start(why))
        return nullptr;
    publisher->SetWaitsForRoom(waitsForRoom);
    if (target.discovery) {
        for (const DiscoveryMessage& message : HomeAssistantDiscovery(target.prefix))
            publisher->Publish(message.topic, message.payload, true, true);
    }
    return publisher;
}
