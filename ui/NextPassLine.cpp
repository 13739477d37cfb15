/*
 * Keeps the status bar's pass label current. Refresh runs once at construction, on each change of
 * the orbit, and from a one-minute timer. When element sets and a station are known, it hands a
 * pass search to the owned thread, which passes its text back through Tell to set on the label.
 */
#include "ui/NextPassLine.h"

#include <QLabel>

#include "ui/PassOutlook.h"
#include "ui/WindowOrbit.h"

namespace {

constexpr qint64 MINUTE_MS = 60000;

} // namespace

NextPassLine::NextPassLine(const WindowOrbit& orbit, Clock& clock, QLabel& label)
    : orbit_(orbit), clock_(clock), label_(label), everyMinute_(clock.MakeTimer([this] { Refresh(); })), search_(this)
{
    connect(&orbit, &WindowOrbit::Changed, this, &NextPassLine::Refresh);
    Refresh();
}

void NextPassLine::Refresh()
{
    everyMinute_->Start(MINUTE_MS);
    const OrbitContext& context = orbit_.Context();
    if (!context.orbit || !context.ownStation) {
        // Without element sets or a station, a running search is asked to stop before the label is
        // emptied.
        search_.RequestStop();
        label_.clear();
        return;
    }
    const double nowMs = static_cast<double>(clock_.NowUtc().toMSecsSinceEpoch());
    // The orbit, station, minimum elevation and start time are taken now, so the job reads no
    // state of orbit_ itself.
    search_.Start([this, orbit = context.orbit, station = *context.ownStation, minElevation = orbit_.MinElevationDeg(),
                   nowMs](const std::stop_token& stop) {
        const QString text = PassOutlookText(PassOutlookAt(*orbit, station, minElevation, nowMs), nowMs);
        search_.Tell(stop, [this, text] { label_.setText(text); });
    });
}
