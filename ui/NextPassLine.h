#pragma once

#include <memory>

#include <QObject>

#include "core/OwnedThread.h"
#include "core/time/Clock.h"

class QLabel;
class WindowOrbit;

// The status bar's word on the next pass over this station, kept current: found again each
// minute of `clock` and whenever the orbit or the station changes, off the window's thread
// (a week of the orbit is searched). Empty without element sets or without a station.
class NextPassLine : public QObject {
    Q_OBJECT
public:
    NextPassLine(const WindowOrbit& orbit, Clock& clock, QLabel& label);

    void Refresh();

private:
    const WindowOrbit& orbit_;
    Clock& clock_;
    QLabel& label_;
    std::unique_ptr<ClockTimer> everyMinute_;
    // Last: it ends before anything its job uses.
    OwnedThread search_;
};
