#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include "limits/AlarmSink.h"

// An alarm change or an event as one JSON object on a line of its own, for monitoring
// scripts: {"kind":"alarm","state":"start","field":"battery_volt","severity":"red",
// "value":6.41,"limit":"red_low","threshold":6.6,"rx_time":"2025-03-01T04:12:30Z",
// "obc_time":"2025-03-01T04:12:29Z"} (a word field's value is its word, with no
// threshold; an end also names the alarm's "start_time"), {"kind":"event",
// "event":"obc_restart","rx_time":"...","obc_time":"...","detail":"on-board clock fell back
// 86400 s"}. Times are UTC; an unknown one is null.
QByteArray AlarmLine(const AlarmChange& change);
QByteArray EventLine(const TelemetryEvent& event);

// The lines written to a device as they come, each whole; a write that fails is told
// once through FirstFailure.
class AlarmLineWriter final : public AlarmSink {
public:
    explicit AlarmLineWriter(QIODevice& device) : device_(device) {}

    void Alarm(const AlarmChange& change) override { write(AlarmLine(change)); }
    void Event(const TelemetryEvent& event) override { write(EventLine(event)); }
    // Why the first line that could not be written was not; empty while all were.
    const QString& FirstFailure() const { return failure_; }

private:
    void write(const QByteArray& line);

    QIODevice& device_;
    QString failure_;
};
