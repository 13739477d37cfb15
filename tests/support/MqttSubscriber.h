/*
 * Three callbacks are registered with libmosquitto, then the client connects asynchronously and
 * starts its own network thread. The callbacks run on that thread and write under `mutex_`, while
 * the test's thread reads copies through Messages, Payloads and the Wait methods, whose event
 * loops keep the test's own Qt objects working meanwhile.
 */
#pragma once

#include <mutex>
#include <vector>

#include <mosquitto.h>

#include <QByteArray>
#include <QString>

#include "support/EventLoop.h"

// A real MQTT client subscribed to topics of a broker on 127.0.0.1, keeping every message in
// the order it came. With a `clientId` its session outlives a broker's restart (QoS 1).
class MqttSubscriber {
public:
    struct Message {
        QByteArray topic;
        QByteArray payload;
        bool retained = false;
    };

    MqttSubscriber(quint16 port, QByteArray filter, const QByteArray& clientId = {}) : filter_(std::move(filter))
    {
        mosquitto_lib_init();
        // With no id libmosquitto must use a clean session; with one, clean_session is false, so
        // the broker keeps the subscription and queued QoS 1 messages while the client is away.
        client_ = mosquitto_new(clientId.isEmpty() ? nullptr : clientId.constData(), clientId.isEmpty(), this);
        // Subscribing here rather than once after connecting means every reconnect, such as after
        // a broker restart, subscribes again.
        mosquitto_connect_callback_set(client_, [](mosquitto* client, void* self, int code) {
            auto* subscriber = static_cast<MqttSubscriber*>(self);
            if (code == 0)
                mosquitto_subscribe(client, nullptr, subscriber->filter_.constData(), 1);
        });
        mosquitto_subscribe_callback_set(client_, [](mosquitto*, void* self, int, int, const int*) {
            auto* subscriber = static_cast<MqttSubscriber*>(self);
            std::lock_guard lock(subscriber->mutex_);
            subscriber->subscribed_ = true;
        });
        mosquitto_message_callback_set(client_, [](mosquitto*, void* self, const mosquitto_message* message) {
            auto* subscriber = static_cast<MqttSubscriber*>(self);
            std::lock_guard lock(subscriber->mutex_);
            subscriber->messages_.push_back({QByteArray(message->topic),
                                             QByteArray(static_cast<const char*>(message->payload), message->payloadlen), message->retain});
        });
        // A fixed one-second delay without backoff brings the client back quickly once a restarted
        // broker listens again.
        mosquitto_reconnect_delay_set(client_, 1, 1, false);
        mosquitto_connect_async(client_, "127.0.0.1", port, 30);
        mosquitto_loop_start(client_);
    }
    ~MqttSubscriber()
    {
        // Disconnecting first lets the loop thread end cleanly before the forced stop joins it and
        // the client is freed.
        mosquitto_disconnect(client_);
        mosquitto_loop_stop(client_, true);
        mosquitto_destroy(client_);
    }

    bool WaitUntilSubscribed()
    {
        return runEventLoopUntil([this] {
            std::lock_guard lock(mutex_);
            return subscribed_;
        }, PATIENCE_MS);
    }
    std::vector<Message> Messages() const
    {
        std::lock_guard lock(mutex_);
        return messages_;
    }
    // The payloads of `topic`, in order.
    std::vector<QByteArray> Payloads(const QByteArray& topic) const
    {
        std::vector<QByteArray> payloads;
        // Messages() returns a copy taken under the lock, so this loop holds no lock while it
        // filters.
        for (const Message& message : Messages()) {
            if (message.topic == topic)
                payloads.push_back(message.payload);
        }
        return payloads;
    }
    bool WaitForCount(const QByteArray& topic, std::size_t count, int timeoutMs = PATIENCE_MS) const
    {
        // At least `count`: a message beyond it still satisfies the wait.
        return runEventLoopUntil([&] { return Payloads(topic).size() >= count; }, timeoutMs);
    }

private:
    QByteArray filter_;
    mosquitto* client_ = nullptr;
    mutable std::mutex mutex_;
    std::vector<Message> messages_;
    bool subscribed_ = false;
};
