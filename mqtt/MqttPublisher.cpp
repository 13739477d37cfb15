/*
 * Publishes to one MQTT broker through libmosquitto at QoS 1, keeping each message until the
 * broker acknowledges it. Publish and PublishLatest queue under mutex_ and call pump, which hands
 * messages to the client while connected and under IN_FLIGHT. The network thread's callbacks take
 * the same lock, drop acknowledged messages and pump again. settled_ wakes callers waiting for
 * room or in Finish. Start sets up the client and starts the thread, and Finish or the destructor
 * stops the thread before the client is destroyed.
 */
#include "mqtt/MqttPublisher.h"

#include <chrono>
#include <cstring>

#include <mosquitto.h>

#include <QFile>

namespace {

const QByteArray ONLINE = "online";
const QByteArray OFFLINE = "offline";

// mosquitto_lib_init runs once for the process, however many publishers start.
void initialiseOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

// Debian's bundle of the certificate authorities the system trusts (ca-certificates).
const char* const SYSTEM_CA_FILE = "/etc/ssl/certs/ca-certificates.crt";

// MOSQ_ERR_ERRNO leaves the reason in errno, so the system's text is used then.
QString problemOf(int code)
{
    return QString::fromUtf8(code == MOSQ_ERR_ERRNO ? std::strerror(errno) : mosquitto_strerror(code));
}

} // namespace

MqttPublisher::MqttPublisher(MqttTarget target, QObject* parent) : QObject(parent), target_(std::move(target))
{
}

MqttPublisher::~MqttPublisher()
{
    // The thread is stopped first, because its loop uses client_ until it ends.
    stopThread();
    if (client_)
        mosquitto_destroy(client_);
}

void MqttPublisher::stopThread()
{
    if (!thread_.joinable())
        return;
    // The stop is asked for before the disconnect. The loop that the disconnect ends then sees it
    // and reports no problem, and the retry wait returns at once.
    thread_.request_stop();
    mosquitto_disconnect(client_);
    thread_.join();
}

void MqttPublisher::run(std::stop_token stop)
{
    int retryMs = FIRST_RETRY_MS;
    // A mutex of this thread alone: the retry wait needs one, and nothing else takes it.
    std::mutex waiting;
    while (!stop.stop_requested()) {
        const int connecting = mosquitto_connect_async(client_, target_.host.toUtf8().constData(), target_.port, KEEPALIVE_S);
        if (connecting == MOSQ_ERR_SUCCESS) {
            // Ends at a disconnection asked for, or where the broker refused the client.
            const int ended = mosquitto_loop_forever(client_, 1000, 1);
            // A refusal ends it without an error, its reason told already; a failed TLS
            // handshake ends it with one, told by nothing else.
            if (ended != MOSQ_ERR_SUCCESS && !stop.stop_requested())
                changed([this, ended](MqttState& state) { state.problem = connectionProblem(ended); });
        } else {
            changed([this, connecting](MqttState& state) { state.problem = connectionProblem(connecting); });
        }
        {
            std::lock_guard lock(mutex_);
            // attempted_ lets a Publish waiting for room stop waiting once a try has ended,
            // whether it connected or not.
            attempted_ = true;
            // A connection that was made and lost is tried again soon; one never made, less
            // and less often.
            if (std::exchange(connectedThisTry_, false))
                retryMs = FIRST_RETRY_MS;
        }
        // Wakes Publish callers waiting for room, now that attempted_ is set.
        settled_.notify_all();
        std::unique_lock lock(waiting);
        // The predicate is always false, so this waits the whole retryMs unless a stop is
        // requested, which wakes the stop_token wait at once.
        retry_.wait_for(lock, stop, std::chrono::milliseconds(retryMs), [] { return false; });
        // From 1000 ms it goes 2000, 4000 and so on up to 32000; then 64000 is capped to 60000.
        retryMs = std::min(2 * retryMs, LONGEST_RETRY_MS);
    }
}

QString MqttPublisher::trustedCertificates() const
{
    return target_.caFile.isEmpty() ? QStringLiteral("the system's certificates (%1)").arg(QLatin1String(SYSTEM_CA_FILE)) : target_.caFile;
}

QString MqttPublisher::connectionProblem(int code) const
{
    if (code == MOSQ_ERR_TLS)
        return QStringLiteral("the TLS handshake failed: the broker speaks no TLS there, or its certificate is not one "
                              "that %1 trusts").arg(trustedCertificates());
    return problemOf(code);
}

QByteArray MqttPublisher::topicOf(const QString& topic) const
{
    return (target_.prefix + u'/' + topic).toUtf8();
}

bool MqttPublisher::Start(QString& why)
{
    initialiseOnce();
    // A random client id (nullptr), a clean session, and this as the user data that each static
    // callback casts back.
    client_ = mosquitto_new(nullptr, true, this);
    if (!client_) {
        why = QStringLiteral("the MQTT client cannot be made");
        return false;
    }
    mosquitto_connect_callback_set(client_, &MqttPublisher::connected);
    mosquitto_disconnect_callback_set(client_, &MqttPublisher::disconnected);
    mosquitto_publish_callback_set(client_, &MqttPublisher::published);
    // libmosquitto's own reconnection inside the loop waits 1 s, doubling, up to 60 s.
    mosquitto_reconnect_delay_set(client_, 1, 60, true);
    mosquitto_int_option(client_, MOSQ_OPT_SEND_MAXIMUM, IN_FLIGHT);
    const QByteArray status = topicOf(QStringLiteral("status"));
    // If the client goes away without disconnecting, the broker publishes a retained offline, at
    // QoS 1, on the status topic.
    mosquitto_will_set(client_, status.constData(), static_cast<int>(OFFLINE.size()), OFFLINE.constData(), 1, true);
    if (!target_.username.isEmpty())
        mosquitto_username_pw_set(client_, target_.username.toUtf8().constData(),
                                  target_.password.isEmpty() ? nullptr : target_.password.toUtf8().constData());
    // The system's bundle rather than MOSQ_OPT_TLS_USE_OS_CERTS, with which this libmosquitto
    // cannot connect again after one failed handshake.
    if (target_.tls) {
        const QByteArray caFile = target_.caFile.isEmpty() ? QByteArray(SYSTEM_CA_FILE) : QFile::encodeName(target_.caFile);
        if (const int tls = mosquitto_tls_set(client_, caFile.constData(), nullptr, nullptr, nullptr, nullptr); tls != MOSQ_ERR_SUCCESS) {
            why = QStringLiteral("TLS cannot be set up with %1: %2").arg(trustedCertificates(), problemOf(tls));
            return false;
        }
    }
    // The client is used from callers' threads and the network thread alike.
    mosquitto_threaded_set(client_, true);
    thread_ = std::jthread([this](std::stop_token stop) { run(std::move(stop)); });
    return true;
}

void MqttPublisher::Publish(const QString& topic, const QByteArray& payload, bool retain, bool absolute)
{
    std::unique_lock lock(mutex_);
    // Waits while the queue is full, unless a try has ended and the broker is away.
    // Acknowledgements and connection changes notify settled_.
    if (waitsForRoom_)
        settled_.wait(lock, [this] { return waiting_.size() < QUEUE_LIMIT || (attempted_ && !connected_); });
    waiting_.push_back({absolute ? topic.toUtf8() : topicOf(topic), payload, retain});
    // When not waiting for room, the 10001st message pushes out the oldest and dropped rises by
    // one.
    if (waiting_.size() > QUEUE_LIMIT) {
        waiting_.pop_front();
        ++state_.dropped;
    }
    pump();
}

void MqttPublisher::PublishLatest(const QString& topic, const QByteArray& payload)
{
    std::lock_guard lock(mutex_);
    // An earlier latest_ not yet handed over is replaced, not queued.
    latest_ = Message{topicOf(topic), payload, true};
    pump();
}

void MqttPublisher::pump()
{
    while (connected_ && static_cast<int>(inFlight_.size()) < IN_FLIGHT && (!waiting_.empty() || latest_)) {
        // latest_ goes only once waiting_ is empty, so it follows everything queued before it.
        const bool newest = waiting_.empty();
        Message message = newest ? *std::exchange(latest_, std::nullopt) : std::move(waiting_.front());
        if (!newest)
            waiting_.pop_front();
        int id = 0;
        if (mosquitto_publish(client_, &id, message.topic.constData(), static_cast<int>(message.payload.size()),
                              message.payload.constData(), 1, message.retain)
            != MOSQ_ERR_SUCCESS) {
            // A refused message goes back first in line and the loop stops rather than spinning.
            // The next Publish, acknowledgement or connection pumps again.
            if (!newest)
                waiting_.push_front(std::move(message));
            else if (!latest_)
                latest_ = std::move(message);
            break;
        }
        inFlight_.emplace(id, std::move(message));
    }
    state_.waiting = unacknowledged();
}

qint64 MqttPublisher::unacknowledged() const
{
    // Three waiting, two in flight and a latest make 6.
    return static_cast<qint64>(waiting_.size() + inFlight_.size()) + (latest_ ? 1 : 0);
}

void MqttPublisher::sayStatus(const QByteArray& word)
{
    const QByteArray topic = topicOf(QStringLiteral("status"));
    // Not kept in inFlight_, so it counts neither as waiting nor as delivered.
    mosquitto_publish(client_, nullptr, topic.constData(), static_cast<int>(word.size()), word.constData(), 1, true);
}

void MqttPublisher::connected(mosquitto*, void* self, int code)
{
    auto* publisher = static_cast<MqttPublisher*>(self);
    // A nonzero code is the broker's refusal: nothing is marked connected, and the reason is kept.
    if (code != 0) {
        publisher->changed([code](MqttState& state) { state.problem = QString::fromUtf8(mosquitto_connack_string(code)); });
        return;
    }
    // Said before pump, so online goes out ahead of the messages queued while the broker was away.
    publisher->sayStatus(ONLINE);
    {
        std::lock_guard lock(publisher->mutex_);
        publisher->connected_ = true;
        publisher->connectedThisTry_ = true;
        publisher->attempted_ = true;
        publisher->pump();
    }
    publisher->settled_.notify_all();
    publisher->changed([](MqttState& state) {
        state.connected = true;
        state.problem.clear();
    });
}

// What was handed over and not acknowledged the client sends again once connected, first
// and with the same ids. A refusal the broker gave stays the reason.
void MqttPublisher::disconnected(mosquitto*, void* self, int code)
{
    auto* publisher = static_cast<MqttPublisher*>(self);
    bool wasConnected = false;
    {
        std::lock_guard lock(publisher->mutex_);
        wasConnected = std::exchange(publisher->connected_, false);
        publisher->attempted_ = true;
    }
    publisher->settled_.notify_all();
    publisher->changed([code, wasConnected](MqttState& state) {
        state.connected = false;
        if (wasConnected || state.problem.isEmpty())
            state.problem = code == 0 ? QString() : QStringLiteral("the broker went away (%1)").arg(problemOf(code));
    });
}

void MqttPublisher::published(mosquitto*, void* self, int id)
{
    auto* publisher = static_cast<MqttPublisher*>(self);
    {
        std::lock_guard lock(publisher->mutex_);
        // An id not in flight, as a status message's would be, is neither counted nor pumped for.
        if (publisher->inFlight_.erase(id) == 0)
            return;
        ++publisher->state_.delivered;
        // An acknowledgement frees one of the IN_FLIGHT slots, so the next message can go out.
        publisher->pump();
    }
    publisher->settled_.notify_all();
}

void MqttPublisher::changed(const std::function<void(MqttState&)>& change)
{
    MqttState now;
    {
        std::lock_guard lock(mutex_);
        // The change and the snapshot happen under the lock and the signal after it, so a directly
        // connected slot can call State without locking mutex_ again.
        change(state_);
        state_.waiting = unacknowledged();
        now = state_;
    }
    emit StateChanged(now);
}

qint64 MqttPublisher::Finish(int timeoutMs)
{
    if (!client_)
        return 0;
    std::unique_lock lock(mutex_);
    // published notifies settled_ as acknowledgements arrive. The wait ends when nothing is left
    // or at the timeout.
    settled_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return unacknowledged() == 0; });
    const qint64 left = unacknowledged();
    if (connected_) {
        sayStatus(OFFLINE);
    }
    // Unlocked before the join, because the network thread's callbacks take mutex_ and it could
    // never end.
    lock.unlock();
    stopThread();
    return left;
}

MqttState MqttPublisher::State() const
{
    std::lock_guard lock(mutex_);
    return state_;
}

QString MqttPublisher::StateText() const
{
    const MqttState state = State();
    if (state.connected)
        return QStringLiteral("MQTT: connected");
    if (state.problem.isEmpty())
        return QStringLiteral("MQTT: connecting to %1").arg(target_.Name());
    return QStringLiteral("MQTT: ") + state.problem;
}
