#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

#include <QByteArray>
#include <QObject>
#include <QString>

#include "mqtt/MqttTarget.h"

struct mosquitto;

// How the publisher stands: connected or why not, what the broker has taken, what waits and
// what made way for newer messages while it was away.
struct MqttState {
    bool connected = false;
    QString problem;       // why it is not connected; empty while it is or is connecting
    qint64 delivered = 0;  // acknowledged by the broker
    qint64 waiting = 0;    // not yet acknowledged
    qint64 dropped = 0;    // the oldest, made way for newer ones beyond QUEUE_LIMIT

    bool operator==(const MqttState&) const = default;
};

// Publishes to one broker through libmosquitto, on its network thread. Messages wait in
// memory, in order, until the broker acknowledges them (QoS 1): across a broker that goes
// away, which is connected to again after 1, 2, 4 ... 60 s; beyond QUEUE_LIMIT the oldest
// make way and are counted. The retained status topic is "online" while connected, with
// "offline" as the will and at a clean end. No call waits for the network but Finish.
class MqttPublisher : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t QUEUE_LIMIT = 10000;
    static constexpr int IN_FLIGHT = 500;
    static constexpr int KEEPALIVE_S = 30;
    static constexpr int FIRST_RETRY_MS = 1000;
    static constexpr int LONGEST_RETRY_MS = 60000;

    explicit MqttPublisher(MqttTarget target, QObject* parent = nullptr);
    // Disconnects at once; what waits is dropped.
    ~MqttPublisher() override;

    const MqttTarget& Target() const { return target_; }
    // Starts connecting; false, with why, where the client cannot even be set up (a CA file
    // that cannot be read, say).
    bool Start(QString& why);

    // Whether Publish waits for room while the broker is connected or being connected to for
    // the first time (a file's records, which can wait), rather than letting the oldest make
    // way (live ones). Either way a broker that is away is not waited for.
    void SetWaitsForRoom(bool waits) { waitsForRoom_ = waits; }

    // `topic` below the prefix ("telemetry"), or a whole topic with `absolute`.
    void Publish(const QString& topic, const QByteArray& payload, bool retain = false, bool absolute = false);
    // The newest retained value of `topic`: only the last one given waits, after the others.
    void PublishLatest(const QString& topic, const QByteArray& payload);

    // Waits until the broker has taken everything, or `timeoutMs` passed; then says "offline"
    // and disconnects. What is still waiting.
    qint64 Finish(int timeoutMs);

    MqttState State() const;
    // "MQTT: connected", "MQTT: connecting to mqtts://host:8883/vornak" or "MQTT: " and why
    // not, for beside a program's other states.
    QString StateText() const;

signals:
    // From the network thread.
    void StateChanged(const MqttState& state);

private:
    struct Message {
        QByteArray topic;
        QByteArray payload;
        bool retain = false;
    };

    static void connected(mosquitto*, void* self, int code);
    static void disconnected(mosquitto*, void* self, int code);
    static void published(mosquitto*, void* self, int mid);

    // The network thread: connects, and again after 1, 2, 4 ... 60 s while it cannot; once
    // connected, libmosquitto's loop keeps the connection and makes it again.
    void run(std::stop_token stop);
    void stopThread();
    QByteArray topicOf(const QString& topic) const;
    // The certificates a broker's is checked against, for messages.
    QString trustedCertificates() const;
    // Why a connection ended with `code`.
    QString connectionProblem(int code) const;
    // Hands waiting messages to the client while connected and fewer than IN_FLIGHT are
    // unacknowledged. Under the lock.
    void pump();
    // What is handed over or waits, not yet acknowledged. Under the lock.
    qint64 unacknowledged() const;
    // The retained status topic says `word`.
    void sayStatus(const QByteArray& word);
    void changed(const std::function<void(MqttState&)>& change);

    const MqttTarget target_;
    mosquitto* client_ = nullptr;
    mutable std::mutex mutex_;
    std::condition_variable settled_;
    std::deque<Message> waiting_;       // not yet handed to the client
    std::optional<Message> latest_;
    std::map<int, Message> inFlight_;   // handed over, by message id, until acknowledged
    bool connected_ = false;
    bool attempted_ = false;  // a connection was made or failed
    bool connectedThisTry_ = false;  // since the network thread last tried to connect
    bool waitsForRoom_ = false;
    MqttState state_;
    std::condition_variable_any retry_;
    // Last: it ends before anything it uses.
    std::jthread thread_;
};
